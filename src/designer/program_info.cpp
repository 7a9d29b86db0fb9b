/*
 * Answers a lone --help, -h or --version argument on the given stream, so the designer can reply
 * before any window opens; the help text lists the PLC families by keyword, wrapped to stay within
 * 78 columns.
 */
#include "program_info.h"

#include "project/plc_family.h"

#include <string_view>

namespace kvr {

namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: korvadovava-rozodaze [/t:FAMILY] [/f:FILE.ZDC]\n"
           "       korvadovava-rozodaze --help | --version\n"
           "\n"
           "Designs download configuration files (.ZDC) for PLCs.\n"
           "\n"
           "  /t:FAMILY    start with a blank design of this PLC family, one of:\n"
           "              ";
    // Column 14 is where the indented family list starts; each keyword adds its length plus two,
    // for the space before it and the comma after it.
    int column = 14;
    bool first = true;
    for (const FamilyInfo& family : FamilyTable()) {
        if (family.keyword.empty())
            continue;
        if (!first)
            out << ',';
        // With column at 70, a seven-letter keyword gives 79 and moves to a new line.
        if (column + family.keyword.size() + 2 > 78) {
            out << "\n              ";
            column = 14;
        }
        out << ' ' << family.keyword;
        column += static_cast<int>(family.keyword.size()) + 2;
        first = false;
    }
    out << "\n"
           "  /f:FILE.ZDC  open this design file; the name ends with .ZDC and may hold\n"
           "               spaces. A design that opens brings its own family.\n"
           "  --help       show this help and exit\n"
           "  --version    show the version and exit\n"
           "\n"
           "Parameters are separated by a space and may come in any order.\n";
}

} // namespace

bool AnswerInfoOption(int argc, const char* const* argv, std::ostream& out) {
    // Any other argument count leaves the command line to the designer.
    if (argc != 2)
        return false;
    const std::string_view option = argv[1];
    if (option == "--help" || option == "-h") {
        PrintUsage(out);
        return true;
    }
    if (option == "--version") {
        out << "korvadovava-rozodaze " << KVR_VERSION << '\n';
        return true;
    }
    return false;
}

} // namespace kvr
