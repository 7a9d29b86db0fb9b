#pragma once
// The designer's command line: "/t:" with a family keyword, "/f:" with a design file.

#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace kvr {

struct CommandLineRequest {
    bool accepted = true;               // false: show the command-line help
    std::optional<std::int32_t> family; // set when "/t:" was taken (unknown keyword: Q870)
    std::optional<std::string> file;    // the design to open, as typed
};

// Reads the trimmed command line. Parameters are found without regard to case, the last
// of each counts; a file name ends with its ".ZDC", so it may hold spaces.
CommandLineRequest ParseCommandLineText(std::string_view line);

// The help the start-up timer shows for a rejected command line.
QString CommandLineHelpText();

} // namespace kvr
