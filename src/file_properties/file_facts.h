#pragma once
// What the file properties window says, worked out without Qt: the report of a made file
// (zdc info's text and JSON, with the file's SHA-256), what a make of a design not yet made
// would take, and one line for a signature's outcome.

#include "base/data_folder.h"
#include "base/result.h"
#include "project/project.h"
#include "report/signature_check.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace kvr {

struct FileFacts {
    nlohmann::ordered_json report; // exactly what zdc info --json prints for the file
    std::string fileSha256;
    std::string text; // zdc info's text, with the file's SHA-256 below its first line
};

// Reads the .ZDC file as zdc info does; the error names the file.
Result<FileFacts> ReadFileFacts(const std::filesystem::path& file);

// For a design without a file: that it is not made, and the inputs and the family's fixed
// files a make would take.
std::string DescribeMakePlan(const clsProject& project, const DataFolders& dataFolders);

// "Signed by key 1A2B... (alice.pub)", "Signed by an unknown key 1A2B...", "Warning: bad
// signature: <why>" for one that does not hold; empty for no signature.
std::string SignatureStatusText(const SignatureReport& report);
// True when the outcome is one to warn of.
bool SignatureIsWarning(const SignatureReport& report);

} // namespace kvr
