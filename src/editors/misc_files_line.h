#pragma once
// The line under an enhanced family's files: which fonts, ZPT and ZIL files a make will take
// and from which data folder, or that the family's MISC_* folder gives none.

#include "dlfile/design_inputs.h"

#include <QString>

namespace kvr {

struct MiscFilesLine {
    bool shown = false; // the family takes such files
    QString text;       // short: the folder under home as "~/..."
    QString toolTip;    // every full path, and where the folder was looked for
};

// home: the user's home folder, shown as "~" in the short line.
MiscFilesLine DescribeMiscFiles(const MiscFilesOfMake& files, const QString& home);

} // namespace kvr
