#include "stream_writer.h"

#include "base/text.h"
#include "base/visible_text.h"
#include "dlfile/app_image.h"
#include "dlfile/file_io.h"
#include "dlfile/header_checksum.h"
#include "dlfile/misc_folder.h"
#include "dlfile/stream_layout.h"
#include "dlfile/versions.h"
#include "packing/container.h"
#include "packing/unpacker.h"
#include "project/design_rules.h"
#include "project/plc_family.h"

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <system_error>

namespace kvr {

namespace fs = std::filesystem;
using namespace layout;

namespace {

// Slot names as the user knows them, for reports of inputs that gave nothing.
constexpr const char* kSlotApp = "Application";
constexpr const char* kSlotOs = "O/S";
constexpr const char* kSlotBoot = "BOOT";
constexpr const char* kSlotFpga = "Binary Library";
constexpr const char* kSlotFonts = "Fonts";

// The text after the last "/" or "\": the name part of a path as the design holds it.
std::string NamePart(std::string_view path) {
    const std::size_t pos = path.find_last_of("/\\");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

bool IsExistingFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The name a directory search returns for the path: the file's name when it exists,
// else nothing (so the version of a missing file is unknown).
std::string NameAsFound(const std::string& path) {
    return IsExistingFile(path) ? NamePart(path) : std::string();
}

// Why a packed input file that could not be read as one gives nothing.
std::string WhyNotRead(const Error& e) {
    const bool unreadable = e.code == ErrorCode::ReadFailed || e.code == ErrorCode::NotFound;
    return (unreadable ? "cannot be read: " : "not a valid packed file: ") + e.message;
}

// Why a named file cannot give anything before it is even opened.
std::optional<std::string> MissingOrEmpty(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return "file not found";
    const auto size = fs::file_size(path, ec);
    if (!ec && size == 0)
        return "file is empty";
    return std::nullopt;
}

void WriteVersion(FileHeaderBytes& header, std::size_t at, const FileVersion& v) {
    WriteI16(header.data() + at, v.major);
    WriteI16(header.data() + at + 2, v.minor);
    WriteI16(header.data() + at + 4, v.build);
}

// A name as its 256-byte field holds it: Windows-1252 bytes padded with spaces, or all
// zero for an empty name.
static_assert(kNameFieldSize == kStoredNameLength, "the name rule and the header field agree");

Result<void> WriteNameField(FileHeaderBytes& header, std::size_t at, const std::string& name,
                            const char* fieldLabel) {
    std::uint8_t* field = header.data() + at;
    if (name.empty()) {
        std::fill(field, field + kNameFieldSize, std::uint8_t{0});
        return {};
    }
    // The rule a slot also applies when the name is chosen.
    if (auto storable = CheckStorableName(name, fieldLabel); !storable)
        return storable.error();
    const std::string cp = *Utf8ToCp1252(name);
    std::fill(field, field + kNameFieldSize, std::uint8_t{' '});
    std::copy(cp.begin(), cp.end(), field);
    return {};
}

// Pieces of the stream are handed on at most this large: packed inputs are unpacked
// through a buffer of this size, and contents held whole are handed on in such slices.
constexpr std::size_t kSlice = 256u << 10;

Error Stopped() {
    return MakeError(ErrorCode::Cancelled, "Stopped at the user's request.");
}

// One build: the header being written, the sections taken and the inputs that gave
// nothing. Sections borrow the project's contents and own what was read from disk.
// A packed input unpacked a slice at a time: its prefix (already in the header) set apart,
// the rest handed on slice by slice through one buffer. An error from hand stops the work and
// is kept apart from the unpacking's own.
class SlicesHandedOn : public UnpackTarget {
public:
    SlicesHandedOn(std::span<std::uint8_t> prefix, std::span<std::uint8_t> slice,
                   std::function<Result<void>(ByteView)> hand)
        : prefix_(prefix), slice_(slice), hand_(std::move(hand)) {}

    Result<std::span<std::uint8_t>> Next(std::uint64_t offset) override {
        inPrefix_ = offset < prefix_.size();
        current_ = inPrefix_ ? prefix_.subspan(static_cast<std::size_t>(offset)) : slice_;
        return current_;
    }
    Result<void> Filled(std::size_t n) override {
        if (inPrefix_ || n == 0)
            return {};
        auto handed = hand_(ByteView(current_.data(), n));
        if (!handed)
            stopped = handed.error();
        return handed;
    }

    std::optional<Error> stopped;

private:
    std::span<std::uint8_t> prefix_, slice_, current_;
    std::function<Result<void>(ByteView)> hand_;
    bool inPrefix_ = false;
};

class Builder {
public:
    Builder(const clsProject& project, const DataFolders& dataFolders, const StreamFeed& feed)
        : p_(project), dataFolders_(dataFolders), feed_(feed), header_(StartingHeader(project)) {}

    Result<BuildOutcome> Run();

private:
    using Section = StreamSectionId;
    using enum StreamSectionId;

    void Borrow(Section s, const Bytes& content) { view_[s] = content; }
    void Own(Section s, Bytes bytes) {
        owned_[s] = std::move(bytes);
        view_[s] = owned_[s];
    }
    void Skip(const char* slot, const std::string& path, std::string reason) {
        skipped_.push_back({slot, path, std::move(reason)});
    }
    // A packed input opened and checked, unpacked only when its place in the stream is
    // filled. split: its first four bytes went to the header.
    struct DeferredPackedInput {
        CheckedFrame frame;
        bool split = false;
        const char* slot = "";
        std::string path;
    };
    std::size_t Length(Section s) const {
        if (late_[s])
            return static_cast<std::size_t>(late_[s]->frame.length) - (late_[s]->split ? 4 : 0);
        return view_[s].size();
    }
    // Steps of the build; false when the caller asked to stop.
    bool Report(ProgressStep step, double fraction) const {
        return ReportProgress(feed_.progress, step, fraction);
    }

    Result<void> WriteHeaderFields();
    Result<void> TakeApplication();
    void TakeOs();
    void TakeBoot();
    void TakeFpga();
    void TakeMiscFile(Section s, const Bytes& content, const std::string& name);
    void TakeFonts();
    // Reads a named input whole; nullopt (and the input reported) when it gives nothing.
    std::optional<Bytes> ReadInput(const char* slot, const std::string& path);
    // Opens a packed input, to be unpacked when its place in the stream is filled. With
    // prefixAt, the first four unpacked bytes go to that header field. Reports the input
    // when it gives nothing.
    void TakePacked(Section s, const char* slot, const std::string& path, bool withPassword,
                    std::optional<std::size_t> prefixAt);
    // Waits for the packed inputs being opened and takes what they give.
    void FinishOpening();
    Result<void> TakeInputs();
    Result<void> Assemble();
    // Hands the next piece of the stream to the feed.
    Result<void> Hand(ByteView piece);
    Result<void> Place(Section s);

    const clsProject& p_;
    const DataFolders& dataFolders_;
    const StreamFeed& feed_;
    FileHeaderBytes header_;
    MiscFolderRule rule_;
    fs::path miscFolder_;
    std::string fontsName_, zptName_, zilName_;
    PerSection<Bytes> owned_;
    PerSection<ByteView> view_;
    PerSection<std::optional<DeferredPackedInput>> late_;
    // A packed input being opened on another thread. reportAt: where its report goes in
    // skipped_ if it gives nothing, so that reports keep the order of the inputs.
    struct OpenedPacked {
        CheckedFrame frame;
        Bytes head;
    };
    struct Opening {
        Section section;
        const char* slot;
        std::string path;
        std::optional<std::size_t> prefixAt;
        std::size_t reportAt;
        std::future<Result<OpenedPacked>> opened;
    };
    std::vector<Opening> opening_;
    std::vector<SkippedInput> skipped_;
    std::uint64_t total_ = 0;
    std::uint64_t handed_ = 0;
    Bytes slice_; // packed inputs are unpacked into it, a slice at a time
};

Result<void> Builder::WriteHeaderFields() {
    header_[kBurnApp] = p_.BurnApp ? 1 : 0;
    header_[kDoNotSetComm] = p_.DoNotSetComm ? 1 : 0;
    header_[kSyncRtc] = p_.SyncRTC ? 1 : 0;
    header_[kPromptFlags] = static_cast<std::uint8_t>(
        (p_.UserPrompt ? kPromptUserBit : 0) | (p_.AllowSelectTask ? kPromptSelectTaskBit : 0));
    header_[kVersion] = kVersionF;
    header_[kWithUpload] = p_.WithUpload ? 1 : 0;
    header_[kPlcType] = static_cast<std::uint8_t>(p_.PlcType());
    header_[kAfterDownloadOp] = static_cast<std::uint8_t>(p_.AfterDownloadPlcOp);
    WriteU32(header_.data() + kChecksum, 0);

    struct Name {
        std::size_t at;
        const std::string& text;
        const char* label;
    };
    const Name names[] = {
        {kAppName, p_.AppFileName, "Application file name"},
        {kOsName, p_.OsFileName, "O/S file name"},
        {kFpgaName, p_.FpgaFileName, "Binary Library file name"},
        {kBootName, p_.BootFileName, "Boot file name"},
        {kFontsName, fontsName_, "Fonts file name"},
        {kDtName, p_.DT_FileName, "Data tables file name"},
        {kOprndsName, p_.OprndsFileName, "Operands file name"},
    };
    for (const Name& n : names)
        if (auto ok = WriteNameField(header_, n.at, n.text, n.label); !ok)
            return ok;
    WriteU32(header_.data() + kCommSettingsPos, static_cast<std::uint32_t>(kCommSettingsStart));
    return {};
}

std::optional<Bytes> Builder::ReadInput(const char* slot, const std::string& path) {
    if (auto why = MissingOrEmpty(path)) {
        Skip(slot, path, *why);
        return std::nullopt;
    }
    Result<Bytes> bytes = ReadWholeFile(path);
    if (!bytes) {
        Skip(slot, path, "cannot be read: " + bytes.error().message);
        return std::nullopt;
    }
    if (bytes->empty()) {
        Skip(slot, path, "file is empty");
        return std::nullopt;
    }
    return std::move(bytes).value();
}

Result<void> Builder::TakeApplication() {
    Bytes image;
    ByteView source;
    std::string sourceName;
    if (p_.HasAppData()) {
        source = p_.AppData();
        sourceName = "(embedded in the design)";
    } else if (!p_.AppFileName.empty() && !p_.NameOnly.app) {
        const std::string path = p_.InputPath(p_.AppFileName).string();
        sourceName = path;
        if (IsK40Family(p_.PlcType())) {
            if (auto why = MissingOrEmpty(path)) {
                Skip(kSlotApp, path, *why);
                return {};
            }
            Result<Bytes> text = ReadK40Application(path);
            if (!text) {
                if (text.error().code == ErrorCode::BadInput)
                    return text.error();
                Skip(kSlotApp, path, "cannot be read: " + text.error().message);
                return {};
            }
            image = std::move(text).value();
        } else {
            std::optional<Bytes> read = ReadInput(kSlotApp, path);
            if (!read)
                return {};
            image = std::move(*read);
        }
        source = image;
    } else {
        return {};
    }

    if (IsEnhancedFamily(p_.PlcType())) {
        if (!(p_.WithUpload && p_.WithDataTables)) {
            Result<Bytes> cut =
                CutApplication(source, p_.WithUpload, p_.WithDataTables, sourceName);
            if (!cut)
                return cut.error();
            Own(Application, std::move(cut).value());
            return {};
        }
    } else if (!p_.WithDataTables && !IsK40Family(p_.PlcType())) {
        Own(Application, StripDataTables(source));
        return {};
    }
    if (p_.HasAppData())
        Borrow(Application, p_.AppData());
    else
        Own(Application, std::move(image));
    return {};
}

void Builder::TakePacked(Section s, const char* slot, const std::string& path, bool withPassword,
                         std::optional<std::size_t> prefixAt) {
    // Reading and authenticating a container cost a pass over it each: both are done on
    // its own thread while the other inputs are read. A failure says why the input gives
    // nothing.
    const std::size_t headSize = prefixAt ? kPrefixSize : 0;
    auto open = [path, password = withPassword ? DownloadPassword() : std::string(),
                 headSize]() -> Result<OpenedPacked> {
        const auto unusable = [](const Error& e) {
            return MakeError(e.code, "cannot be unpacked: " + e.message);
        };
        Result<Bytes> container = ReadFileVariant(path);
        if (!container)
            return MakeError(container.error().code, WhyNotRead(container.error()));
        auto checked = OpenContainer(std::move(container).value(), password);
        if (!checked)
            return unusable(checked.error());
        OpenedPacked opened{std::move(checked).value(), {}};
        if (headSize > 0) {
            opened.head.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(opened.frame.length, headSize)));
            IntoBuffer target(opened.head);
            if (auto head = Decompress(opened.frame, target, {.headOnly = headSize}); !head)
                return unusable(head.error());
        }
        return opened;
    };
    std::future<Result<OpenedPacked>> opened;
    try {
        opened = std::async(std::launch::async, open);
    } catch (const std::system_error&) {
        opened = std::async(std::launch::deferred, open); // no thread to be had: here, later
    }
    opening_.push_back(Opening{s, slot, path, prefixAt, skipped_.size(), std::move(opened)});
}

void Builder::FinishOpening() {
    std::size_t reported = 0; // reports put in before later ones
    for (Opening& o : opening_) {
        Result<OpenedPacked> opened = o.opened.get();
        std::optional<std::string> why;
        const bool split = o.prefixAt.has_value();
        if (!opened) {
            why = opened.error().message;
        } else if (split && opened->head.size() < kPrefixSize) {
            why = "cannot be unpacked: The unpacked data holds " +
                  std::to_string(opened->head.size()) +
                  " bytes, fewer than the 4-byte prefix it must start with.";
        } else {
            if (split)
                std::copy(opened->head.begin(), opened->head.end(), header_.begin() + *o.prefixAt);
            if (opened->frame.length == (split ? kPrefixSize : 0))
                why = "unpacks to nothing";
            else
                late_[o.section] =
                    DeferredPackedInput{std::move(opened->frame), split, o.slot, o.path};
        }
        // In the order the inputs were taken, among the reports of the others.
        if (why) {
            skipped_.insert(skipped_.begin() + static_cast<std::ptrdiff_t>(o.reportAt + reported),
                            SkippedInput{o.slot, o.path, std::move(*why)});
            ++reported;
        }
    }
    opening_.clear();
}

void Builder::TakeOs() {
    if (p_.HasOsData()) {
        Borrow(Os, p_.OsData());
        return;
    }
    if (p_.OsFileName.empty() || p_.NameOnly.os)
        return;
    const std::string path = p_.InputPath(p_.OsFileName).string();
    const std::string name = NameAsFound(path);
    const std::int32_t family = p_.PlcType();
    // The version comes from the name even when the file gives nothing.
    if (IsEnhancedFamily(family))
        WriteVersion(header_, kOsVersion, VersionFromName(name));
    else if (IsClassicFamily(family))
        WriteVersion(header_, kOsVersion, VersionFromFontsName(name));
    else if (IsK40Family(family))
        WriteVersion(header_, kOsVersion, VersionFromOsgName(name));
    else {
        Skip(kSlotOs, path, "family " + std::to_string(family) + " takes no O/S file");
        return;
    }
    if (auto why = MissingOrEmpty(path)) {
        Skip(kSlotOs, path, *why);
        return;
    }
    if (IsEnhancedFamily(family))
        TakePacked(Os, kSlotOs, path, true, kOsPrefix);
    else
        TakePacked(Os, kSlotOs, path, false, std::nullopt);
}

void Builder::TakeBoot() {
    if (p_.HasBootData()) {
        Borrow(Boot, p_.BootData());
        return;
    }
    if (p_.BootFileName.empty() || p_.NameOnly.boot)
        return;
    const std::string path = p_.InputPath(p_.BootFileName).string();
    if (auto why = MissingOrEmpty(path)) {
        Skip(kSlotBoot, path, *why);
        return;
    }
    WriteVersion(header_, kBootVersion, VersionFromName(NameAsFound(path)));
    TakePacked(Boot, kSlotBoot, path, true, kBootPrefix);
}

void Builder::TakeFpga() {
    if (p_.HasFpgaData()) {
        Borrow(Fpga, p_.FpgaData());
        return;
    }
    if (p_.FpgaFileName.empty() || p_.NameOnly.fpga)
        return;
    const std::string path = p_.InputPath(p_.FpgaFileName).string();
    const std::string kind = NamePart(path).substr(0, 3);
    if (kind != "QCF" && kind != "MCF") {
        Skip(kSlotFpga, path, "the name starts with neither QCF nor MCF");
        return;
    }
    if (auto why = MissingOrEmpty(path)) {
        Skip(kSlotFpga, path, *why);
        return;
    }
    WriteVersion(header_, kFpgaVersion, VersionFromName(NameAsFound(path)));
    if (kind == "QCF") {
        TakePacked(Fpga, kSlotFpga, path, true, kFpgaPrefix);
    } else if (std::optional<Bytes> bytes = ReadInput(kSlotFpga, path)) {
        Own(Fpga, std::move(*bytes)); // MCF files go in as they are
    }
}

void Builder::TakeMiscFile(Section s, const Bytes& content, const std::string& name) {
    if (IsPresent(content)) {
        Borrow(s, content);
        return;
    }
    if (name.empty())
        return;
    // The program's own files, found by name a moment ago: gone or empty leaves the section
    // empty; one that is there but cannot be read would make a file without it, so it is
    // reported like a named input.
    const fs::path path = miscFolder_ / name;
    Result<Bytes> bytes = ReadNonEmptyFile(path);
    if (bytes)
        Own(s, std::move(bytes).value());
    else if (bytes.error().code != ErrorCode::NotFound &&
             bytes.error().code != ErrorCode::EmptyFile)
        Skip(s == Zpt ? "ZPT" : "ZIL", path.string(), "cannot be read: " + bytes.error().message);
}

void Builder::TakeFonts() {
    if (p_.HasFontsData()) {
        Borrow(Fonts, p_.FontsData());
        return;
    }
    if (fontsName_.empty() || p_.NameOnly.fonts)
        return;
    if (IsEnhancedFamily(p_.PlcType())) {
        const fs::path path = miscFolder_ / fontsName_;
        if (std::optional<Bytes> bytes = ReadInput(kSlotFonts, path.string()))
            Own(Fonts, std::move(*bytes));
        return;
    }
    const std::string path = p_.InputPath(fontsName_).string();
    WriteVersion(header_, kFontsVersion, VersionFromFontsName(NameAsFound(path)));
    if (std::optional<Bytes> bytes = ReadInput(kSlotFonts, path))
        Own(Fonts, std::move(*bytes));
}

Result<void> Builder::Hand(ByteView piece) {
    if (piece.empty())
        return {};
    if (auto taken = feed_.piece(piece); !taken)
        return taken;
    handed_ += piece.size();
    if (!Report(ProgressStep::Packing, static_cast<double>(handed_) / static_cast<double>(total_)))
        return Stopped();
    return {};
}

Result<void> Builder::Place(Section s) {
    if (!late_[s]) {
        // In slices, so that packing starts on the first while the rest is handed on.
        const ByteView v = view_[s];
        for (std::size_t off = 0; off < v.size(); off += kSlice)
            if (auto handed = Hand(v.subspan(off, std::min(kSlice, v.size() - off))); !handed)
                return handed;
        if (!owned_[s].empty()) {
            Bytes().swap(owned_[s]); // handed on: no longer needed
            view_[s] = ByteView();
        }
        return {};
    }
    DeferredPackedInput& late = *late_[s];
    if (slice_.empty())
        slice_ = FreshBytes(kSlice);
    // The prefix already went to the header.
    std::array<std::uint8_t, kPrefixSize> prefix{};
    SlicesHandedOn target(std::span(prefix.data(), late.split ? kPrefixSize : 0), slice_,
                          [this](ByteView piece) { return Hand(piece); });
    // Opening refused an input shorter than its prefix.
    const Result<void> placed = Decompress(late.frame, target);
    if (target.stopped)
        return *target.stopped;
    if (!placed)
        return MakeError(
            ErrorCode::MissingInput,
            DescribeSkipped({SkippedInput{late.slot, late.path,
                                          "cannot be unpacked: " + placed.error().message}}));
    late_[s].reset(); // handed on: its packed bytes are no longer needed
    return {};
}

Result<void> Builder::Assemble() {
    // Every length is known before a byte is placed, so the header goes first.
    std::size_t total = kSectionsStart;
    for (const StreamSectionInfo& s : kStreamSections) {
        total += Length(s.id);
        if (s.endField != 0)
            WriteU32(header_.data() + s.endField, static_cast<std::uint32_t>(total));
    }
    WriteU32(header_.data() + kChecksum, 0);
    WriteU32(header_.data() + kChecksum, HeaderChecksum(header_));

    total_ = total;
    if (auto begun = feed_.begin(total); !begun)
        return begun;
    const auto comm = p_.GetCommSettings().ToBytes();
    if (auto handed = Hand(header_); !handed)
        return handed;
    if (auto handed = Hand(comm); !handed)
        return handed;
    for (const StreamSectionInfo& s : kStreamSections)
        if (auto placed = Place(s.id); !placed)
            return placed;
    return {};
}

Result<void> Builder::TakeInputs() {
    if (p_.EthFavorites().size() > 0) // one byte is enough here, unlike other contents
        Borrow(EthFavorites, p_.EthFavorites());
    const std::function<void()> steps[] = {
        [&] { TakeOs(); },    [&] { TakeBoot(); },
        [&] { TakeFpga(); },  [&] { TakeMiscFile(Zpt, p_.ZptData(), zptName_); },
        [&] { TakeFonts(); }, [&] { TakeMiscFile(Zil, p_.ZilData(), zilName_); },
    };
    constexpr double kSteps = 1 + std::size(steps);
    if (auto ok = TakeApplication(); !ok)
        return ok;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        if (!Report(ProgressStep::ReadingInputs, static_cast<double>(i + 1) / kSteps))
            return Stopped();
        steps[i]();
    }
    FinishOpening();
    if (IsPresent(p_.AllowedPlcIds()))
        Borrow(AllowedPlcIds, p_.AllowedPlcIds());
    if (!Report(ProgressStep::ReadingInputs, 1))
        return Stopped();
    return {};
}

Result<BuildOutcome> Builder::Run() {
    // Values the header's single bytes cannot hold.
    if (p_.PlcType() < 0 || p_.PlcType() > 255)
        return MakeError(ErrorCode::InvalidArgument,
                         "The PLC family value " + std::to_string(p_.PlcType()) +
                             " cannot be stored in a download file (0 to 255)");
    if (p_.AfterDownloadPlcOp < 0 || p_.AfterDownloadPlcOp > 255)
        return MakeError(ErrorCode::InvalidArgument,
                         "The after-download command " + std::to_string(p_.AfterDownloadPlcOp) +
                             " cannot be stored in a download file (0 to 255)");

    MiscFiles misc = FindMiscFiles(p_.PlcType(), dataFolders_, p_.FontsFileName);
    rule_ = misc.rule;
    miscFolder_ = std::move(misc.folder);
    // A fonts name the design stores without its file stays as the design gives it.
    fontsName_ = p_.NameOnly.fonts ? p_.FontsFileName : std::move(misc.names.fonts);
    zptName_ = std::move(misc.names.zpt);
    zilName_ = std::move(misc.names.zil);

    // Every name is checked before any file is read.
    if (auto ok = WriteHeaderFields(); !ok)
        return ok.error();

    if (auto taken = TakeInputs(); !taken)
        return taken.error();

    // Section ends are 32-bit, and a larger stream could never be packed anyway.
    std::uint64_t total = kSectionsStart;
    for (const StreamSectionInfo& s : kStreamSections)
        total += Length(s.id);
    if (total > kMaxUnpackedSize)
        return MakeError(ErrorCode::TooLarge, "The download file would hold " +
                                                  std::to_string(total) +
                                                  " bytes, more than a download file can carry (" +
                                                  std::to_string(kMaxUnpackedSize) + " bytes)");

    BuildOutcome result;
    // A build that lacks an input stops here: nothing would be made of it.
    if (skipped_.empty() || feed_.evenWithoutInputs) {
        if (auto assembled = Assemble(); !assembled)
            return assembled.error();
        result.length = total_;
    }
    result.resolved.header = header_;
    if (rule_.fonts != MiscFonts::Untouched && !p_.NameOnly.fonts)
        result.resolved.fontsName = fontsName_;
    result.skipped = std::move(skipped_);
    return result;
}

} // namespace

std::string DescribeSkipped(const std::vector<SkippedInput>& skipped) {
    std::string message;
    for (const SkippedInput& s : skipped) {
        if (!message.empty())
            message += "\n";
        // A line each: a line feed in a path is shown, not followed.
        message +=
            s.slot + " file \"" + VisibleText(s.path) + "\" contributed nothing: " + s.reason;
    }
    return message;
}

void KeepResolved(clsProject& project, const Resolved& resolved) {
    project.SetFileHeader(resolved.header);
    if (resolved.fontsName)
        project.FontsFileName = *resolved.fontsName;
}

Result<BuildOutcome> BuildStream(const clsProject& project, const DataFolders& dataFolders,
                                 const StreamFeed& feed) {
    return Builder(project, dataFolders, feed).Run();
}

} // namespace kvr
