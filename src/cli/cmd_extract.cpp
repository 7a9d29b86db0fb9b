#include "commands.h"

#include "design_export.h"
#include "dlfile/file_io.h"
#include "file_report.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace kvr::cli {

namespace fs = std::filesystem;

namespace {

// A scratch folder beside the target, removed again whatever happens.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& parent) {
        std::string pattern = (parent / ".zdc-extract-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

int RunExtract(const fs::path& file, const fs::path& dir, std::ostream& out, std::ostream& err) {
    auto opened = OpenForInspection(file);
    if (!opened)
        return Fail(err, "extract", opened.error().message);

    std::error_code ec;
    const fs::path target = fs::absolute(dir, ec).lexically_normal();
    const fs::path parent =
        target.has_filename() ? target.parent_path() : target.parent_path().parent_path();
    if (fs::exists(target, ec) && !fs::is_directory(target, ec))
        return Fail(err, "extract", dir.string() + ": exists and is not a folder");
    if (!fs::is_directory(parent, ec))
        return Fail(err, "extract", parent.string() + ": folder not found");

    // Everything is written into a scratch folder first, so a failure leaves dir alone.
    ScratchFolder scratch(parent);
    if (scratch.path().empty())
        return Fail(err, "extract", parent.string() + ": cannot create a scratch folder");

    std::map<StreamSectionId, std::string> sectionFiles;
    std::vector<std::string> names;
    for (const StreamSection& s : opened->layout.sections) {
        if (s.length() == 0)
            continue;
        const std::string name = std::string(StreamSectionKey(s.id)) + ".bin";
        const ByteView bytes = ByteView(opened->stream).subspan(s.start, s.length());
        auto written = WriteFileBytes(scratch.path() / name, bytes);
        if (!written)
            return Fail(err, "extract", written.error().message);
        sectionFiles[s.id] = name;
        names.push_back(name);
    }
    const std::string design = ExportDesign(*opened, sectionFiles).dump(2) + "\n";
    auto written = WriteFileBytes(
        scratch.path() / "design.json",
        ByteView(reinterpret_cast<const std::uint8_t*>(design.data()), design.size()));
    if (!written)
        return Fail(err, "extract", written.error().message);
    names.push_back("design.json");

    fs::create_directories(target, ec);
    if (ec)
        return Fail(err, "extract", target.string() + ": " + ec.message());
    for (const std::string& name : names) {
        fs::rename(scratch.path() / name, target / name, ec);
        if (ec)
            return Fail(err, "extract", (target / name).string() + ": " + ec.message());
    }
    out << "extracted " << names.size() - 1 << " sections and design.json into " << target.string()
        << '\n';
    return kExitOk;
}

} // namespace kvr::cli
