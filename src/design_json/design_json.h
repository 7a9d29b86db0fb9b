#pragma once
// The design file of zdc make: one JSON object that fills a new design as the designer's
// editors would. The format is described in docs/design-json.md.

#include "base/result.h"
#include "project/project.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

namespace kvr {

// Reads a design file into a new design and checks it against the designer's rules.
// Relative paths are read from the design file's folder; the names of input files are
// stored as the design file writes them, that folder becoming the design's NamesFolder.
// InvalidArgument, with a message that names the key, for unknown keys, wrong types,
// values out of range, inputs that cannot be read and designs the designer would refuse.
// filesRead, when given, hears of every other file the design file made it read.
Result<clsProject> LoadDesignFile(const std::filesystem::path& designFile,
                                  std::vector<std::filesystem::path>* filesRead = nullptr);

// The same for a parsed document whose relative paths start at designDir.
Result<clsProject> DesignFromJson(const nlohmann::json& doc,
                                  const std::filesystem::path& designDir);

// Where the contents a design names come from: the disk, or the sections of a file.
using DesignFileReader = std::function<Result<Bytes>(const std::string& path)>;
Result<clsProject> DesignFromJson(const nlohmann::json& doc, const std::filesystem::path& designDir,
                                  const DesignFileReader& read);

} // namespace kvr
