#pragma once
// The files on the disk a make of a design reads: so that nothing written for the design
// (its download file, a saved copy) ever lands on one of them, and so that the user can be
// told which of the family's fixed files the make takes.

#include "base/data_folder.h"
#include "base/output_target.h"
#include "project/project.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kvr {

// Every input file the design names (application, O/S, boot, binary library, fonts) and
// the family's fonts, ZPT and ZIL files a make would take from its MISC_* folder, each
// with its role ("the O/S file"). Names are listed whether or not the design holds their
// contents already: the user named them as their files.
std::vector<CommandInput> DesignInputFiles(const clsProject& project,
                                           const DataFolders& dataFolders);

// Where a make takes one of the family's fixed files from.
enum class MiscSource {
    Folder,  // the file name of the family's MISC_* folder
    Design,  // the design holds it already (opened from a download file)
    Missing, // neither: the section stays empty
};

struct MiscPart {
    std::string_view kind;    // "fonts", "ZPT", "ZIL"
    std::string_view pattern; // "*.zft"
    MiscSource source = MiscSource::Missing;
    std::string name; // the file's name in the folder, for MiscSource::Folder
};

// The fixed files a make of the design takes, one part for each kind its family takes;
// no parts for a family that takes none.
struct MiscFilesOfMake {
    std::string_view folderName;                 // "MISC_Q870"
    std::filesystem::path folder;                // the folder found; empty when none was
    std::vector<std::filesystem::path> searched; // the data folders looked through, in order
    std::vector<MiscPart> parts;

    bool AnyMissing() const;
};
MiscFilesOfMake FindMiscFilesOfMake(const clsProject& project, const DataFolders& dataFolders);

// What a make with files missing lacks and why, to be said once after it:
// "made without the family's ZPT and ZIL files: /d/MISC_Q870 holds no *.zpt or *.zil file".
// Empty when nothing is missing.
std::string MissingMiscNote(const MiscFilesOfMake& files);

} // namespace kvr
