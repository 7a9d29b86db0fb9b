#pragma once
// Where the design and file slot dialogs start.

#include <QString>

namespace kvr {

// The desktop's documents folder when it exists, else the home folder. Never the
// program's own folder, which an installed copy cannot write.
QString DesktopDocumentsFolder();

// Where a slot's file dialog starts: the folder of the slot's current file when that folder
// exists (an opened design may name files of another computer), else the folder any slot
// took a file from last, else the folder a design was last opened from or saved to, else
// fallback. Empty texts are skipped.
QString SlotStartFolder(const QString& currentFile, const QString& lastSlotFolder,
                        const QString& lastDesignFolder, const QString& fallback);

// The folder of a chosen file's full path.
QString FolderOfFile(const QString& path);

} // namespace kvr
