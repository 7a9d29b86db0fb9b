/*
 * Turns the designer's command-line text into a request: an optional family from "/t:", an
 * optional design file from "/f:", and whether the line is accepted or the help must be shown.
 * Markers are found in an upper-case copy, but the keyword and file name are cut from the original
 * text, so a file keeps its typed case. An empty line is accepted with nothing set. A non-empty
 * line with neither marker is rejected.
 */
#include "app/command_line.h"

#include "base/text.h"
#include "project/plc_family.h"

using namespace Qt::StringLiterals;

namespace kvr {

CommandLineRequest ParseCommandLineText(std::string_view line) {
    CommandLineRequest request;
    // The desktop's launcher leaves a bare "/f:" when it starts the designer without a file.
    if (const std::string upperLine = ToUpperAscii(line);
        upperLine == "/F:" || upperLine.ends_with(" /F:")) {
        // For "/t:Q315 /f:" this leaves "/t:Q315 ", and the loop below trims it to "/t:Q315". A
        // line of just "/f:" becomes empty.
        line.remove_suffix(3);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
    }
    if (line.empty())
        return request;
    const std::string upper = ToUpperAscii(line);
    const std::size_t typeAt = upper.rfind("/T:");
    const std::size_t fileAt = upper.rfind("/F:");
    const bool hasType = typeAt != std::string::npos;
    const bool hasFile = fileAt != std::string::npos;

    if (hasType) {
        const std::size_t keywordAt = typeAt + 3;
        std::size_t keywordEnd = line.size();
        if (hasFile && fileAt > typeAt) {
            // A file follows: the keyword ends at the space between the two.
            keywordEnd = line.find(' ', typeAt);
            if (keywordEnd == std::string_view::npos) {
                request.accepted = false;
                return request;
            }
        }
        const std::optional<ePlcType> family =
            FamilyFromKeyword(line.substr(keywordAt, keywordEnd - keywordAt));
        request.family = family.value_or(kDefaultFamily);
        if (!family)
            request.accepted = false;
    }

    if (hasFile && request.accepted) {
        // The first ".ZDC" after the marker ends the name. In "/t:Q210 /f:/a b.zdc" the keyword is
        // "Q210" and the file is "/a b.zdc", with its space kept.
        const std::size_t extensionAt = upper.find(".ZDC", fileAt);
        if (extensionAt == std::string::npos)
            request.accepted = false;
        else
            request.file = std::string(line.substr(fileAt + 3, extensionAt + 4 - (fileAt + 3)));
    }

    request.accepted = request.accepted && (hasType || hasFile);
    return request;
}

QString CommandLineHelpText() {
    return u"Command line parameters:\r\n"
           "\r\n"
           "       1. PLC Type to start with, usage: '/t:type', where type is one of the "
           "following: K40_LARK, Q210, Q6XX, Q870, Q455, Q315, NXF-RM15, Q1150, Q1320, LB36-J, "
           "LB44-J, LB72-J, Q475\r\n"
           "       2. File to open, usage: '/f:filename', where filename is full path to the "
           "file.\r\n"
           "Space is a delimiter between parameters."_s;
}

} // namespace kvr
