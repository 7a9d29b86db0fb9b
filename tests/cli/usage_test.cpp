// zdc's command line: help on every command, the version, and usage errors in one line.

#include "zdc_process.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

// Every subcommand's --help exits 0 with its usage on standard output and nothing on standard
// error. Top-level help must list extract among the commands.
TEST(Usage, HelpOnEveryCommand) {
    // Binding each literal to a std::string lets "Usage: zdc " + command build a string.
    for (const std::string command :
         {"make", "info", "verify", "extract", "diff", "pack", "unpack"}) {
        const ZdcRun run = RunZdc({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_NE(run.out.find("Usage: zdc " + command), std::string::npos) << run.out;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    const ZdcRun top = RunZdc({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_NE(top.out.find("extract"), std::string::npos);
}

TEST(Usage, Version) {
    const ZdcRun run = RunZdc({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // rfind from position 0 matches only at the start, so the output must begin with "zdc ".
    EXPECT_EQ(run.out.rfind("zdc ", 0), 0u);
    EXPECT_EQ(run.out.back(), '\n');
}

TEST(Usage, ErrorsAreOneLineAndExitTwo) {
    // The cases are: no arguments, an unknown command, make with a design but no -o, info with no
    // file, diff with one file, and an unknown option on pack.
    const std::vector<std::vector<std::string>> kCases = {
        {},       {"frobnicate"},    {"make", "design.json"},
        {"info"}, {"diff", "a.ZDC"}, {"pack", "in", "-o", "out", "--bogus"},
    };
    for (const auto& args : kCases) {
        const ZdcRun run = RunZdc(args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
        // A usage error writes nothing to standard output, so scripts reading it get no partial
        // result.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST(Usage, MistypedCommandIsNamed) {
    // "mkae" is a transposed "make". The error must name the word as typed and list the commands,
    // starting with make, info, verify.
    const ZdcRun run = RunZdc({"mkae", "design.json", "-o", "out.ZDC"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("\"mkae\" is not a command"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("make, info, verify"), std::string::npos) << run.err;
}

} // namespace
} // namespace kvr::test
