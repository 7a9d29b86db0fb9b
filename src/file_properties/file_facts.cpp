/*
 * Produces what the file properties window shows. ReadFileFacts reads a made file through a sink
 * that records its SHA-256, builds the report and its text, and inserts a SHA-256 line.
 * DescribeMakePlan lists the inputs and fixed files a make of the design would take. The two
 * signature functions turn a report's outcome string into a display line and a warning flag.
 */
#include "file_properties/file_facts.h"

#include "base/visible_text.h"
#include "dlfile/design_inputs.h"
#include "report/file_report.h"

namespace kvr {

namespace fs = std::filesystem;

Result<FileFacts> ReadFileFacts(const fs::path& file) {
    WithFileSha256<KeepFieldSections> sink;
    auto opened = ReadFileForReport(file, sink);
    // A failed read returns the reader's error unchanged.
    if (!opened)
        return opened.error();
    FileFacts facts;
    facts.report = DescribeFile(*opened, file.string());
    // The hash comes from the sink after the read has filled it.
    facts.fileSha256 = sink.fileSha256;
    facts.text = DescribeAsText(facts.report);
    // Labels of info's text take 22 columns.
    std::string line = "SHA-256";
    // Padding "SHA-256" with 15 spaces to 22 columns lines its value up under the other labels.
    line.resize(22, ' ');
    line += facts.fileSha256 + "\n";
    const std::size_t firstLineEnd = facts.text.find('\n');
    // The line goes just after the text's first line, or at the end when the text has no newline.
    facts.text.insert(firstLineEnd == std::string::npos ? facts.text.size() : firstLineEnd + 1,
                      line);
    return facts;
}

std::string DescribeMakePlan(const clsProject& project, const DataFolders& dataFolders) {
    std::string text = "This design has not been made into a file yet.\n\nA make would take:\n";
    const MiscFilesOfMake misc = FindMiscFilesOfMake(project, dataFolders);
    bool anyNamed = false;
    for (const CommandInput& input : DesignInputFiles(project, dataFolders)) {
        // The family's fixed files follow below, with where they come from.
        if (!misc.folder.empty() && input.path.parent_path() == misc.folder)
            continue;
        // Drops a leading "the " and capitalises an ASCII lowercase first letter. For example,
        // "the boot file" becomes "Boot file".
        std::string role = input.role.rfind("the ", 0) == 0 ? input.role.substr(4) : input.role;
        if (!role.empty() && role[0] >= 'a' && role[0] <= 'z')
            role[0] = static_cast<char>(role[0] - 'a' + 'A');
        text += "  " + role + ": " + VisibleText(input.path.string()) + "\n";
        anyNamed = true;
    }
    // When every input was skipped or none exist, a placeholder line stands in for them.
    if (!anyNamed)
        text += "  no input file named yet\n";
    // A family with no fixed parts ends after the inputs.
    if (misc.parts.empty())
        return text;
    text += "\nThe family's fixed files (" + std::string(misc.folderName) + "):\n";
    for (const MiscPart& part : misc.parts) {
        text += "  " + std::string(part.kind) + ": ";
        switch (part.source) {
        case MiscSource::Folder:
            text += VisibleText((misc.folder / part.name).string());
            break;
        case MiscSource::Design:
            text += "held by the design";
            break;
        case MiscSource::Missing:
            text += "none (no " + std::string(part.pattern) + " file)";
            break;
        }
        text += "\n";
    }
    if (const std::string note = MissingMiscNote(misc); !note.empty())
        text += "\nThe file would be " + VisibleText(note) + ".\n";
    return text;
}

std::string SignatureStatusText(const SignatureReport& report) {
    // Outcomes are compared as plain strings; any other outcome, including an empty one, gives an
    // empty line.
    if (report.outcome == "good")
        return "Signed by key " + report.keyId + " (" +
               ShortVisibleText(report.publicKey.filename().string()) + ")";
    if (report.outcome == "unknownKey")
        return "Signed by an unknown key " + report.keyId;
    if (report.outcome == "bad")
        return "Warning: bad signature: " + ShortVisibleText(report.reason);
    return {};
}

bool SignatureIsWarning(const SignatureReport& report) {
    return report.outcome == "bad";
}

} // namespace kvr
