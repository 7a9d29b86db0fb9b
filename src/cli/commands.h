#pragma once
// The commands of zdc. Each writes its answer to out, and on failure one line to err, and
// returns the exit code (exit_codes.h). Nothing is written to disk on failure.

#include "exit_codes.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace kvr::cli {

struct MakeArgs {
    std::filesystem::path design;
    std::filesystem::path output;
    std::optional<std::filesystem::path> programDir; // default: the folder of zdc itself
};
int RunMake(const MakeArgs& args, std::ostream& out, std::ostream& err);

int RunInfo(const std::filesystem::path& file, bool asJson, std::ostream& out, std::ostream& err);
int RunVerify(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
int RunDiff(const std::filesystem::path& a, const std::filesystem::path& b, std::ostream& out,
            std::ostream& err);
int RunExtract(const std::filesystem::path& file, const std::filesystem::path& dir,
               std::ostream& out, std::ostream& err);

struct PackArgs {
    std::filesystem::path input;
    std::filesystem::path output;
    bool noPassword = false;
    bool inputFile = false; // the serialised-variant form of packed input files
};
int RunPack(const PackArgs& args, std::ostream& out, std::ostream& err);
int RunUnpack(const PackArgs& args, std::ostream& out, std::ostream& err);

// Prints "zdc <command>: <message>" as one line and returns code.
int Fail(std::ostream& err, const std::string& command, const std::string& message,
         int code = kExitBad);

} // namespace kvr::cli
