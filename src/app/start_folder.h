#pragma once
// Where the design dialogs start before the user has used a folder.

#include <QString>

namespace kvr {

// The desktop's documents folder when it exists, else the home folder. Never the
// program's own folder, which an installed copy cannot write.
QString DesktopDocumentsFolder();

} // namespace kvr
