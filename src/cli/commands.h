#pragma once
// The commands of zdc. Each writes its answer to out, and on failure a line per fault to
// err, and returns the exit code (exit_codes.h). Nothing is written to disk on failure.

#include "exit_codes.h"
#include "passphrase.h"
#include "signing_keys.h"
#include "verbosity.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kvr::cli {

struct MakeArgs {
    std::filesystem::path design;
    std::filesystem::path output;
    std::optional<std::filesystem::path> programDir; // the only folder; default: data folders
    bool json = false; // the made file as a JSON object (docs/json.md)
    Verbosity verbosity;
};
int RunMake(const MakeArgs& args, std::ostream& out, std::ostream& err);

// One file per unit: the design with each row's allowed IDs, a manifest, all or nothing.
struct UnitsArgs {
    std::filesystem::path design;
    std::filesystem::path units;     // CSV: header line, then name and IDs per row
    std::filesystem::path outputDir; // must not exist, or be empty
    std::optional<std::filesystem::path> programDir;
    unsigned jobs = 0;         // 0: one per core
    SigningKeyOptions signKey; // an empty key: the files are not signed
    std::string rows;          // "A-B" or "A", 1-based data rows; empty: all
    bool progress = false;
    Verbosity verbosity;
};
int RunMakeUnits(const UnitsArgs& args, std::ostream& out, std::ostream& err);

struct KeygenArgs {
    std::filesystem::path publicKey;
    std::filesystem::path secretKey;
    // Instead of a new pair: the public key of the token key this pkcs11: URI names.
    std::optional<std::string> exportPublic;
    std::optional<std::filesystem::path> pkcs11Module;
    PassphraseSource pin = PassphraseSource::ForPin();
    bool force = false;
    bool noPassphrase = false;
    PassphraseSource passphrase;
    Verbosity verbosity;
};
int RunKeygen(const KeygenArgs& args, std::ostream& out, std::ostream& err);

struct SignArgs {
    std::filesystem::path file;
    SigningKeyOptions key;
    std::optional<std::filesystem::path> signature; // default FILE.minisig
    std::string comment;                            // the untrusted comment
    bool timestamp = false;
    Verbosity verbosity;
};
int RunSign(const SignArgs& args, std::ostream& out, std::ostream& err);

// Each of several files gets its own answer; the exit code is the worst of them (2 over 1
// over 0). With json, one object for one file, an array for more (docs/json.md).
struct VerifyArgs {
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> publicKeys; // none: the contents alone
    std::optional<std::filesystem::path> signature;
    // The unit that would take the file, as the ID field reads it: the file's allowed-ID
    // list must be empty or hold it.
    std::optional<std::string> unitId;
    bool json = false;
};
int RunVerify(const VerifyArgs& args, std::ostream& out, std::ostream& err);

int RunInfo(const std::vector<std::filesystem::path>& files, bool asJson, std::ostream& out,
            std::ostream& err);
int RunDiff(const std::filesystem::path& a, const std::filesystem::path& b, bool asJson,
            std::ostream& out, std::ostream& err);
int RunExtract(const std::filesystem::path& file, const std::filesystem::path& dir, bool asJson,
               std::ostream& out, std::ostream& err);

// The exit code of several answers: the worst of them (bad input over no over yes), which
// the codes' order gives.
inline int WorstExitCode(int a, int b) {
    return a > b ? a : b;
}

struct PackArgs {
    std::filesystem::path input;
    std::filesystem::path output;
    bool noPassword = false;
    bool inputFile = false; // the serialised-variant form of packed input files
    Verbosity verbosity;
};
int RunPack(const PackArgs& args, std::ostream& out, std::ostream& err);
int RunUnpack(const PackArgs& args, std::ostream& out, std::ostream& err);

// Prints "zdc <command>: <line>" for each line of the message (each line one fault) and
// returns code; any control character in a line is shown visibly (VisibleText).
int Fail(std::ostream& err, const std::string& command, const std::string& message,
         int code = kExitBad);

// "Run 'zdc <command> --help' for usage."
std::string UsageHint(const std::string& command);

// A usage error: Fail with the message and UsageHint on its line.
int FailUsage(std::ostream& err, const std::string& command, const std::string& message);

} // namespace kvr::cli
