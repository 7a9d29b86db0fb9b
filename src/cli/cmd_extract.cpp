/*
 * Implements extract. It reads a file keeping every section, writes each section and a design.json
 * into a scratch folder beside the destination, then moves them into place. Every output name is
 * checked with CheckOutputFile against the file being read before anything is written. The scratch
 * folder is made in the destination's parent so that the final renames stay on one file system.
 * Its destructor removes whatever is left, including the files MoveIntoPlace set aside.
 */
#include "commands.h"

#include "base/output_target.h"

#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "report/design_export.h"
#include "report/file_report.h"

#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kvr::cli {

namespace fs = std::filesystem;

namespace {

// A scratch folder beside the target, removed again whatever happens.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& parent) {
        // mkdtemp replaces the X's in place and creates the folder with mode 0700. On failure
        // path_ stays empty, which RunExtract tests.
        std::string pattern = (parent / ".zdc-extract-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::error_code ec;
            // After the scratch folder has been renamed to the target, nothing is left here to
            // remove. After a replacement it still holds .replaced, so the old files are deleted
            // here.
            fs::remove_all(path_, ec);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Puts the finished files of scratch into target, all or nothing. A missing target is
// the scratch folder renamed; otherwise the files it holds under the same names are moved
// aside first and put back should any move fail.
Result<void> MoveIntoPlace(const fs::path& scratch, const fs::path& target,
                           const std::vector<std::string>& names) {
    const auto failed = [](const fs::path& path, const std::error_code& ec) {
        return MakeError(ErrorCode::WriteFailed, ShortVisibleText(path.string()) + ": " +
                                                     ec.message() + "; the folder is as it was");
    };
    std::error_code ec;
    if (!fs::exists(target, ec)) {
        // umask can only be read by setting it, so it is set to 0 and restored at once. With umask
        // 022 the new folder gets 0755 instead of mkdtemp's 0700.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        fs::permissions(scratch, static_cast<fs::perms>(0777 & ~mask), ec);
        fs::rename(scratch, target, ec);
        if (ec)
            return failed(target, ec);
        return {};
    }

    // Only files are replaced: a folder of the same name is the user's, not ours to move.
    for (const std::string& name : names)
        if (fs::is_directory(fs::symlink_status(target / name, ec)))
            return MakeError(ErrorCode::WriteFailed, ShortVisibleText((target / name).string()) +
                                                         ": is a folder; the folder is as it was");
    const fs::path aside = scratch / ".replaced";
    fs::create_directory(aside, ec);
    if (ec)
        return failed(aside, ec);
    std::vector<std::string> movedAside, movedIn;
    const auto undo = [&] {
        // Undo removes every file moved in and renames every set-aside file back. Errors at this
        // stage are ignored.
        std::error_code ignored;
        for (const std::string& name : movedIn)
            fs::remove(target / name, ignored);
        for (const std::string& name : movedAside)
            fs::rename(aside / name, target / name, ignored);
    };
    for (const std::string& name : names) {
        // Example: take names a.bin, b.bin and design.json with a.bin already present. The old
        // a.bin goes to .replaced and the new one comes in. If b.bin then fails, undo removes the
        // new a.bin and brings the old one back.
        if (fs::exists(fs::symlink_status(target / name, ec))) {
            fs::rename(target / name, aside / name, ec);
            if (ec) {
                undo();
                return failed(target / name, ec);
            }
            movedAside.push_back(name);
        }
        fs::rename(scratch / name, target / name, ec);
        if (ec) {
            undo();
            return failed(target / name, ec);
        }
        movedIn.push_back(name);
    }
    return {};
}

std::vector<std::string>
ExtractedNames(const std::map<StreamSectionId, std::string>& sectionFiles) {
    // design.json comes first here but last in the names RunExtract moves. The order only decides
    // which refusal is reported first.
    std::vector<std::string> names{"design.json"};
    for (const auto& entry : sectionFiles)
        names.push_back(entry.second);
    return names;
}

} // namespace

int RunExtract(const fs::path& file, const fs::path& dir, bool asJson, std::ostream& out,
               std::ostream& err) {
    KeepEverySection sink;
    auto opened = ReadFileForReport(file, sink);
    if (!opened)
        return Fail(err, "extract", opened.error().message);

    std::error_code ec;
    // lexically_normal keeps a trailing separator, so "out/" run in /home/u gives /home/u/out/,
    // which has no filename. Its parent is then two steps up, at /home/u.
    const fs::path target = fs::absolute(dir, ec).lexically_normal();
    const fs::path parent =
        target.has_filename() ? target.parent_path() : target.parent_path().parent_path();
    if (fs::exists(target, ec) && !fs::is_directory(target, ec))
        return Fail(err, "extract",
                    ShortVisibleText(dir.string()) + ": exists and is not a folder");
    if (!fs::is_directory(parent, ec))
        return Fail(err, "extract", ShortVisibleText(parent.string()) + ": folder not found");

    // Everything is written into a scratch folder first, so a failure leaves dir alone.
    ScratchFolder scratch(parent);
    if (scratch.path().empty())
        return Fail(err, "extract",
                    ShortVisibleText(parent.string()) + ": cannot create a scratch folder");

    const std::map<StreamSectionId, std::string> sectionFiles =
        ExtractedSectionFiles(opened->layout);
    // The file being extracted may lie in the folder under a name extract writes.
    std::vector<CommandInput> inputs{{file, "the file being extracted"}};
    for (const std::string& name : ExtractedNames(sectionFiles))
        if (auto checked = CheckOutputFile(target / name, inputs); !checked)
            return Fail(err, "extract", checked.error().message);
    std::vector<std::string> names;
    for (const auto& [id, name] : sectionFiles) {
        auto written = WriteFileBytes(scratch.path() / name, opened->sections[IndexOf(id)]);
        if (!written)
            return Fail(err, "extract", written.error().message);
        names.push_back(name);
    }
    const std::string design = ExportDesign(*opened, sectionFiles).dump(2) + "\n";
    auto written = WriteFileBytes(
        scratch.path() / "design.json",
        ByteView(reinterpret_cast<const std::uint8_t*>(design.data()), design.size()));
    if (!written)
        return Fail(err, "extract", written.error().message);
    names.push_back("design.json");

    if (auto placed = MoveIntoPlace(scratch.path(), target, names); !placed)
        return Fail(err, "extract", placed.error().message);
    if (asJson) {
        nlohmann::ordered_json doc;
        doc["file"] = JsonSafeText(file.string());
        doc["folder"] = JsonSafeText(target.string());
        nlohmann::ordered_json paths = nlohmann::ordered_json::array();
        for (const std::string& name : names)
            paths.push_back(JsonSafeText((target / name).string()));
        doc["files"] = paths;
        out << doc.dump(2) << '\n';
        return kExitOk;
    }
    // names.size() - 1 leaves design.json out of the count of sections.
    out << "extracted " << names.size() - 1 << " sections and design.json into "
        << VisibleText(target.string()) << '\n';
    return kExitOk;
}

} // namespace kvr::cli
