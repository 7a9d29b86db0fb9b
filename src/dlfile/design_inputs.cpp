/*
 * Lists the disk files a make of a design reads, and reports where the family's fixed fonts, ZPT
 * and ZIL files come from. DesignInputFiles turns the design's names and the names FindMiscFiles
 * returns into path and role pairs. FindMiscFilesOfMake records for each kind the family takes
 * whether the design holds it, the folder has it, or it is missing. MissingMiscNote turns the
 * missing kinds into one sentence, with Listed joining words.
 */
#include "dlfile/design_inputs.h"

#include "dlfile/misc_folder.h"
#include "project/plc_family.h"

#include <algorithm>

namespace kvr {

namespace {

// "a", "a and b", "a, b and c" (with "or" for word).
std::string Listed(const std::vector<std::string>& items, std::string_view word = "and") {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last item is preceded by the word and the others by a comma: {a, b, c} gives "a, b
        // and c", and one item gives just "a".
        if (i > 0)
            text += i + 1 == items.size() ? " " + std::string(word) + " " : ", ";
        text += items[i];
    }
    return text;
}

} // namespace

std::vector<CommandInput> DesignInputFiles(const clsProject& project,
                                           const DataFolders& dataFolders) {
    std::vector<CommandInput> inputs;
    const auto add = [&](const std::filesystem::path& path, const char* role,
                         bool nameOnly = false) {
        // A name stored without its file names nothing on this disk.
        if (!path.empty() && !nameOnly)
            inputs.push_back({path, role});
    };
    // A relative name is the file of that name in the design's folder.
    const auto named = [&](const std::string& name, const char* role, bool nameOnly) {
        if (!name.empty())
            add(project.InputPath(name), role, nameOnly);
    };
    const clsProject::NamesOnly& stored = project.NameOnly;
    named(project.AppFileName, "the application file", stored.app);
    named(project.OsFileName, "the O/S file", stored.os);
    named(project.BootFileName, "the BOOT file", stored.boot);
    named(project.FpgaFileName, "the Binary Library file", stored.fpga);
    // FindMiscFiles gets the design's own fonts name. For an enhanced family the fonts name it
    // returns is joined to the misc folder; otherwise it is resolved like the design's other
    // names.
    const MiscFiles misc = FindMiscFiles(project.PlcType(), dataFolders, project.FontsFileName);
    // A stored fonts name: neither it nor the folder's fonts file is read.
    if (IsEnhancedFamily(project.PlcType()) && !misc.names.fonts.empty())
        add(misc.folder / misc.names.fonts, "the fonts file", stored.fonts);
    else
        named(misc.names.fonts, "the fonts file", stored.fonts);
    // ZPT and ZIL are added only when a name was found, and always as folder files, with no
    // name-only flag.
    if (!misc.names.zpt.empty())
        add(misc.folder / misc.names.zpt, "the ZPT file");
    if (!misc.names.zil.empty())
        add(misc.folder / misc.names.zil, "the ZIL file");
    return inputs;
}

bool MiscFilesOfMake::AnyMissing() const {
    return std::any_of(parts.begin(), parts.end(),
                       [](const MiscPart& part) { return part.source == MiscSource::Missing; });
}

MiscFilesOfMake FindMiscFilesOfMake(const clsProject& project, const DataFolders& dataFolders) {
    const MiscFiles found = FindMiscFiles(project.PlcType(), dataFolders, project.FontsFileName);
    // The rule's folder name and the folder found come first; searched lists every data folder,
    // and parts starts empty.
    MiscFilesOfMake files{found.rule.folder, found.folder, dataFolders.List(), {}};
    // The contents a design opened from a download file holds go in instead of the folder's.
    const auto add = [&files](std::string_view kind, std::string_view pattern, bool held,
                              const std::string& name) {
        // A part starts Missing. Held contents make it Design even when the folder also has a
        // file, and only otherwise does a found name make it Folder.
        MiscPart part{kind, pattern, MiscSource::Missing, {}};
        if (held)
            part.source = MiscSource::Design;
        else if (!name.empty())
            part = {kind, pattern, MiscSource::Folder, name};
        files.parts.push_back(std::move(part));
    };
    // Fonts count as held when the design has fonts data or stored only the fonts name.
    if (found.rule.fonts == MiscFonts::Taken)
        add("fonts", "*.zft", project.HasFontsData() || project.NameOnly.fonts, found.names.fonts);
    if (found.rule.zpt)
        add("ZPT", "*.zpt", IsPresent(project.ZptData()), found.names.zpt);
    if (found.rule.zil)
        add("ZIL", "*.zil", IsPresent(project.ZilData()), found.names.zil);
    return files;
}

std::string MissingMiscNote(const MiscFilesOfMake& files) {
    std::vector<std::string> kinds, patterns;
    for (const MiscPart& part : files.parts) {
        if (part.source != MiscSource::Missing)
            continue;
        kinds.emplace_back(part.kind);
        patterns.emplace_back(part.pattern);
    }
    if (kinds.empty())
        return {};
    std::string note =
        "made without the family's " + Listed(kinds) + (kinds.size() == 1 ? " file: " : " files: ");
    const std::string folderName(files.folderName);
    // Three cases: a folder was found but lacks the patterns; one data folder was searched without
    // the MISC folder; or several or none were searched, listed in parentheses when any were.
    if (!files.folder.empty())
        return note + files.folder.string() + " holds no " + Listed(patterns, "or") + " file";
    if (files.searched.size() == 1)
        return note + files.searched.front().string() + " holds no " + folderName + " folder";
    std::vector<std::string> searched;
    for (const std::filesystem::path& folder : files.searched)
        searched.push_back(folder.string());
    note += "no data folder holds " + folderName;
    return searched.empty() ? note : note + " (looked in " + Listed(searched) + ")";
}

} // namespace kvr
