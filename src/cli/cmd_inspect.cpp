#include "commands.h"

#include "design_export.h"

#include "dlfile/download_file.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_sections.h"
#include "file_report.h"

#include <cstdio>
#include <map>
#include <string>

namespace kvr::cli {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

std::string Hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// Field paths and values of a report in its own order; sections by name, with their
// length and hash (where a section starts follows from the ones before it).
void Flatten(const ordered_json& v, const std::string& path,
             std::vector<std::pair<std::string, std::string>>& fields) {
    if (v.is_object()) {
        for (const auto& item : v.items())
            Flatten(item.value(), path + "." + item.key(), fields);
    } else {
        fields.emplace_back(path, v.dump());
    }
}

std::vector<std::pair<std::string, std::string>> ComparableFields(const ordered_json& report) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& item : report.items()) {
        const std::string& key = item.key();
        if (key == "file" || key == "fileSize")
            continue; // where the file lies and how it was packed are not its content
        if (key == "sections") {
            for (const auto& s : item.value()) {
                const std::string name = "sections." + s["name"].get<std::string>();
                fields.emplace_back(name + ".length", s["length"].dump());
                fields.emplace_back(name + ".sha256", s["sha256"].dump());
            }
            continue;
        }
        Flatten(item.value(), key, fields);
    }
    return fields;
}

} // namespace

int RunInfo(const fs::path& file, bool asJson, std::ostream& out, std::ostream& err) {
    auto opened = OpenForInspection(file);
    if (!opened)
        return Fail(err, "info", opened.error().message);
    const ordered_json report = DescribeFile(*opened, file.string());
    if (asJson)
        out << report.dump(2) << '\n';
    else
        out << DescribeAsText(report);
    return kExitOk;
}

int RunVerify(const fs::path& file, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!fs::exists(file, ec))
        return Fail(err, "verify", file.string() + ": file not found");
    // Something other than a file is bad input, not a file that fails the check.
    if (!fs::is_regular_file(file, ec))
        return Fail(err, "verify", file.string() + ": not a file");
    auto stream = ReadDownloadFile(file);
    if (!stream)
        return Fail(err, "verify", "does not unpack: " + stream.error().message, kExitNo);
    auto layout = ReadStreamLayout(*stream);
    if (!layout)
        return Fail(err, "verify",
                    file.string() + ": inner stream does not decode: " + layout.error().message,
                    kExitNo);
    if (!layout->ChecksumHolds())
        return Fail(err, "verify",
                    file.string() + ": header checksum does not hold: stored " +
                        Hex32(layout->storedChecksum) + " at offset 0, computed " +
                        Hex32(layout->computedChecksum) + " over the " +
                        std::to_string(layout->headerLength) + "-byte header",
                    kExitNo);
    const std::size_t streamLength = stream->size();
    auto opened = InspectStream(std::move(stream).value(), 0);
    if (!opened)
        return Fail(err, "verify",
                    file.string() + ": inner stream does not decode: " + opened.error().message,
                    kExitNo);
    // The family decides how every section is read; a value outside the table is no
    // design this program can make or a field tool can place.
    const std::int32_t family = opened->project.PlcType();
    if (FindFamily(family) == nullptr)
        return Fail(err, "verify",
                    file.string() + ": the PLC family value " + std::to_string(family) +
                        " at byte 5 of the inner stream is not a known family",
                    kExitNo);
    out << file.string() << ": ok (header '" << static_cast<char>(layout->version) << "', "
        << streamLength << "-byte inner stream)\n";
    // What extract writes must make again, or the user hears why not before relying on it.
    if (auto why = WhyNotMadeAgain(*opened))
        out << file.string()
            << ": note: zdc make would refuse the design zdc extract writes: " << *why << '\n';
    return kExitOk;
}

int RunDiff(const fs::path& a, const fs::path& b, std::ostream& out, std::ostream& err) {
    auto openedA = OpenForInspection(a);
    if (!openedA)
        return Fail(err, "diff", openedA.error().message);
    auto openedB = OpenForInspection(b);
    if (!openedB)
        return Fail(err, "diff", openedB.error().message);
    const auto fieldsA = ComparableFields(DescribeFile(*openedA, a.string()));
    const auto fieldsB = ComparableFields(DescribeFile(*openedB, b.string()));
    std::map<std::string, std::string> lookupB(fieldsB.begin(), fieldsB.end());
    int differences = 0;
    for (const auto& [path, valueA] : fieldsA) {
        const auto it = lookupB.find(path);
        const std::string valueB = it == lookupB.end() ? "(none)" : it->second;
        if (valueA == valueB)
            continue;
        out << path << ": A " << valueA << ", B " << valueB << '\n';
        ++differences;
    }
    return differences == 0 ? kExitOk : kExitNo;
}

} // namespace kvr::cli
