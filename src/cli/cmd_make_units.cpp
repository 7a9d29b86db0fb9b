// zdc make --units: one file per unit. The design is built once (its inputs read and
// unpacked once); each unit's stream is that stream with the unit's allowed IDs, packed
// by one of several jobs running at once. Everything goes to a hidden folder beside the
// target that is renamed into place at the end, so the target folder appears whole or not
// at all.

#include "commands.h"

#include "base/data_folder.h"
#include "base/visible_text.h"

#include "design_json/design_json.h"
#include "dlfile/content_hasher.h"
#include "dlfile/design_inputs.h"
#include "dlfile/file_io.h"
#include "dlfile/file_maker.h"
#include "dlfile/stream_sections.h"
#include "dlfile/stream_units.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "password_hints.h"
#include "report/file_signature.h"
#include "secret_keys.h"
#include "signing_keys.h"
#include "unit_files.h"
#include "unit_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kvr::cli {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Compression threads of each unit's packer. With one, the job's own thread keeps polling
// the compressor whenever that thread is busy (about a quarter of a unit's CPU time); with
// two it mostly sleeps, and the jobs keep the cores busy between them.
constexpr int kUnitPackWorkers = 2;

// More jobs than this per core only add memory: each job already keeps a core busy.
constexpr unsigned kMostJobsPerCore = 2;

struct MadeUnit {
    std::string contentId;
    std::string sha256;
    bool signedFile = false;
};

ByteView TextBytes(const std::string& text) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Shown(const fs::path& path) {
    return VisibleText(path.string());
}

// The staging folders of a target: ".<name>.partial-" and six letters or digits, beside it.
std::string StagingPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".partial-";
}
constexpr std::size_t kStagingSuffixLength = 6;

bool IsStagingName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kStagingSuffixLength || !name.starts_with(prefix))
        return false;
    return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c); });
}

// An open staging folder, locked for as long as it is open: a run holds the lock on its own
// folder from before its first file to its rename or removal, so a folder whose lock can be
// taken belongs to no live run.
class LockedFolder {
public:
    LockedFolder() = default;
    explicit LockedFolder(int fd) : fd_(fd) {}
    LockedFolder(LockedFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    LockedFolder& operator=(LockedFolder&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    ~LockedFolder() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

    // The folder at path (not a link), locked; blocking waits for another holder.
    static std::optional<LockedFolder> Open(const fs::path& path, bool blocking) {
        LockedFolder folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.fd_ < 0)
            return std::nullopt;
        int locked;
        do
            locked = ::flock(folder.fd_, LOCK_EX | (blocking ? 0 : LOCK_NB));
        while (locked != 0 && errno == EINTR);
        if (locked != 0)
            return std::nullopt;
        return folder;
    }

    // Still the folder at path: a run that removed an abandoned folder of the same name
    // held its lock until the folder was gone.
    bool StillAt(const fs::path& path) const {
        struct stat own {};
        struct stat named {};
        return ::fstat(fd_, &own) == 0 && own.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
               own.st_dev == named.st_dev && own.st_ino == named.st_ino;
    }

private:
    int fd_ = -1;
};

// Removes the staging folders of target that runs killed outright (SIGKILL, a power loss)
// left behind, saying so on err. A folder locked by a live run is left to it.
void RemoveAbandonedStaging(const fs::path& target, std::ostream& err) {
    const std::string prefix = StagingPrefix(target);
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (IsStagingName(it->path().filename().string(), prefix))
            found.push_back(it->path());
    for (const fs::path& path : found) {
        const auto folder = LockedFolder::Open(path, false);
        if (!folder)
            continue; // a live run's, or not a folder
        // The lock is kept until the folder is gone.
        if (fs::remove_all(path, ec); ec)
            err << "zdc make: cannot remove the staging folder " << Shown(path)
                << " left by an interrupted run: " << ec.message() << '\n';
        else
            err << "zdc make: removed the staging folder " << Shown(path)
                << " left by an interrupted run\n";
    }
}

// The hidden folder the batch is made in, beside the target so that the final rename
// stays on one file system. Made by mkdir with mode 0777, so it gets the umask's mode (and
// a default ACL) as any new folder; locked while the batch runs. Removed on failure.
class StagingFolder {
public:
    static Result<StagingFolder> Create(const fs::path& target) {
        const std::string prefix = (target.parent_path() / StagingPrefix(target)).string();
        static constexpr std::string_view kLetters =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            unsigned char random[kStagingSuffixLength];
            if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
                return Failed(target);
            std::string name = prefix;
            for (unsigned char r : random)
                name += kLetters[r % kLetters.size()];
            if (::mkdir(name.c_str(), 0777) != 0) {
                if (errno == EEXIST)
                    continue;
                return Failed(target);
            }
            auto lock = LockedFolder::Open(name, true);
            if (!lock)
                return Failed(target);
            if (!lock->StillAt(name))
                continue; // taken for abandoned and removed by another run before the lock
            return StagingFolder(name, std::move(*lock));
        }
        errno = EEXIST;
        return Failed(target);
    }
    StagingFolder(StagingFolder&& other) noexcept
        : path_(std::move(other.path_)), lock_(std::move(other.lock_)) {
        other.path_.clear();
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    const fs::path& path() const { return path_; }
    // Renames the folder to target (absent, or an empty folder).
    Result<void> MoveTo(const fs::path& target) {
        ::fsync(lock_.fd());
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return MakeError(ErrorCode::WriteFailed, "Cannot move the made files to " +
                                                         Shown(target) + ": " +
                                                         std::strerror(errno) + ".");
        path_.clear();
        return {};
    }

private:
    StagingFolder(fs::path path, LockedFolder lock)
        : path_(std::move(path)), lock_(std::move(lock)) {}
    static Error Failed(const fs::path& target) {
        return MakeError(ErrorCode::WriteFailed, "Cannot make a folder beside " + Shown(target) +
                                                     ": " + std::strerror(errno) + ".");
    }
    fs::path path_;
    LockedFolder lock_;
};

// The target folder must be new or empty: the batch owns what it holds. A link is refused
// too: the rename would put the folder in the link's place, not into the folder it names.
Result<fs::path> CheckOutputFolder(const fs::path& given) {
    fs::path target = fs::absolute(given).lexically_normal();
    if (target.filename().empty())
        target = target.parent_path();
    const std::string shown = "-o " + Shown(given);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec)))
        return MakeError(ErrorCode::InvalidArgument,
                         shown + ": is a symbolic link; give a new or empty folder itself");
    if (fs::exists(target, ec)) {
        if (!fs::is_directory(target, ec))
            return MakeError(ErrorCode::InvalidArgument, shown + ": exists and is not a folder");
        if (!fs::is_empty(target, ec))
            return MakeError(ErrorCode::InvalidArgument,
                             shown + ": the folder is not empty; give a new or empty folder");
    } else if (!fs::is_directory(target.parent_path(), ec)) {
        return MakeError(ErrorCode::InvalidArgument,
                         shown + ": the folder " + Shown(target.parent_path()) + " does not exist");
    }
    return target;
}

// Shown on standard error while the batch runs, when it is a terminal.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool shown, std::size_t total)
        : err_(err), shown_(shown), total_(total) {}
    void Step() {
        std::lock_guard lock(mutex_);
        ++done_;
        if (shown_)
            err_ << "\rzdc make: " << done_ << " of " << total_ << " units" << std::flush;
    }
    void End() {
        if (shown_ && done_ > 0)
            err_ << '\n';
    }

private:
    std::ostream& err_;
    bool shown_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::mutex mutex_;
};

// Signs one unit's written file, whose SHA-256 is known. A token's key is shared by the jobs;
// it signs one message at a time.
Result<MadeUnit> FinishUnit(std::string contentId, std::string sha256, ByteView packed,
                            const fs::path& folder, const UnitRow& row, signing::Signer* key) {
    MadeUnit made;
    made.contentId = std::move(contentId);
    made.sha256 = std::move(sha256);
    const std::string fileName = row.name + ".ZDC";
    if (key != nullptr) {
        auto text = SignDownloadFile(packed, fileName, made.contentId, *key, {});
        if (!text)
            return MakeError(text.error().code, fileName + ": " + text.error().message);
        if (auto written = WriteUnitFile(folder / (fileName + ".minisig"), TextBytes(*text));
            !written)
            return written.error();
        made.signedFile = true;
    }
    return made;
}

// Every file of the batch on disk, before the folder is moved into place.
Result<void> SyncBatchFiles(const fs::path& folder, const std::vector<UnitRow>& rows,
                            const std::vector<MadeUnit>& made) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (auto synced = SyncUnitFile(folder / (rows[i].name + ".ZDC")); !synced)
            return synced;
        if (made[i].signedFile)
            if (auto synced = SyncUnitFile(folder / (rows[i].name + ".ZDC.minisig")); !synced)
                return synced;
    }
    return {};
}

ordered_json Manifest(const UnitsArgs& args, const std::vector<UnitRow>& rows,
                      const std::vector<MadeUnit>& made) {
    ordered_json files = ordered_json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ordered_json e;
        e["row"] = rows[i].row;
        e["unit"] = rows[i].name;
        e["file"] = rows[i].name + ".ZDC";
        e["plcIds"] = rows[i].ids;
        e["contentId"] = made[i].contentId;
        e["sha256"] = made[i].sha256;
        e["signature"] =
            made[i].signedFile ? ordered_json(rows[i].name + ".ZDC.minisig") : ordered_json();
        files.push_back(std::move(e));
    }
    ordered_json doc;
    // Paths as given may be any bytes; the manifest stays valid JSON.
    doc["design"] = JsonSafeText(args.design.string());
    doc["units"] = JsonSafeText(args.units.string());
    doc["rows"] = std::to_string(rows.front().row) + "-" + std::to_string(rows.back().row);
    doc["files"] = std::move(files);
    return doc;
}

// An interrupt, a closed terminal or a stop from a job runner ends the batch like a failure: the
// units in flight finish, then the half-made folder is removed.
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void RequestStop(int) {
    gStopRequested = true;
}

class StopOnSignals {
public:
    StopOnSignals() {
        gStopRequested = false;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        // A signal ignored when zdc started (nohup, a background job) stays ignored.
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            if (::sigaction(kSignals[i], nullptr, &saved_[i]) == 0 &&
                saved_[i].sa_handler != SIG_IGN)
                ::sigaction(kSignals[i], &action, nullptr);
    }
    ~StopOnSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &saved_[i], nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
    bool Requested() const { return gStopRequested; }

private:
    static constexpr std::array<int, 3> kSignals = {SIGHUP, SIGINT, SIGTERM};
    std::array<struct sigaction, kSignals.size()> saved_{};
};

// Jobs: one per core unless asked; more than the machine runs at once are capped, once said.
unsigned JobCount(unsigned asked, std::size_t units, std::ostream& err) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    unsigned jobs = asked == 0 ? cores : asked;
    if (jobs > cores * kMostJobsPerCore) {
        jobs = cores * kMostJobsPerCore;
        err << "zdc make: --jobs " << asked << " is more than this machine runs at once (" << cores
            << (cores == 1 ? " core" : " cores") << "); making at most " << jobs
            << " units at a time\n";
    }
    return static_cast<unsigned>(std::min<std::size_t>(jobs, units));
}

} // namespace

int RunMakeUnits(const UnitsArgs& args, std::ostream& out, std::ostream& err) {
    const auto fail = [&](const std::string& message) { return Fail(err, "make", message); };
    std::error_code ec;
    if (args.programDir && !fs::is_directory(*args.programDir, ec))
        return fail("--program-dir " + Shown(*args.programDir) + ": not a folder");
    const DataFolders dataFolders =
        args.programDir ? DataFolders(*args.programDir) : ProgramDataFolders();

    // Everything is checked before anything is made or written.
    auto table = ReadWholeFile(args.units);
    if (!table)
        return fail("--units: " + table.error().message);
    auto allRows = ParseUnitTable(
        std::string_view(reinterpret_cast<const char*>(table->data()), table->size()),
        args.units.string());
    if (!allRows)
        return fail(allRows.error().message);
    auto range = ParseRowRange(args.rows, allRows->size());
    if (!range)
        return fail(range.error().message);
    const std::vector<UnitRow> rows(allRows->begin() + static_cast<long>(range->first - 1),
                                    allRows->begin() + static_cast<long>(range->last));
    auto target = CheckOutputFolder(args.outputDir);
    if (!target)
        return fail(target.error().message);
    auto project = LoadDesignFile(args.design);
    if (!project)
        return fail(project.error().message);
    // A token is logged in once here, before anything is made; every unit signs with it.
    std::unique_ptr<signing::Signer> key;
    if (!args.signKey.key.empty()) {
        auto opened = OpenSigningKey(args.signKey,
                                     [&] { AnnounceKeyDerivation(err, args.verbosity, "make"); });
        if (!opened)
            return fail(opened.error().message);
        key = std::move(opened->signer);
    }

    const unsigned jobs = JobCount(args.jobs, rows.size() - 1, err);
    const StopOnSignals stop;
    RemoveAbandonedStaging(*target, err);
    auto staging = StagingFolder::Create(*target);
    if (!staging)
        return fail(staging.error().message);
    const fs::path folder = staging->path();
    ProgressLine progress(err, args.progress, rows.size());
    std::vector<MadeUnit> made(rows.size());

    // The first unit is an ordinary make: it reads the inputs, applies every rule of a
    // make, and keeps the part of its stream the other units share.
    const Bytes firstIds = AllowedIdSection(rows[0].ids);
    project->LetAllowedPlcIds(firstIds);
    const fs::path firstFile = folder / (rows[0].name + ".ZDC");
    const std::string missing = MissingMiscNote(FindMiscFilesOfMake(*project, dataFolders));
    SharedPartKeeper keeper;
    StreamTap keep;
    keep.begin = [&](std::uint64_t length) { return keeper.Begin(length); };
    keep.piece = [&](ByteView piece) { return keeper.Add(piece); };
    auto base = MakeDownloadFile(
        *project, dataFolders, firstFile, [&](ProgressStep, double) { return !stop.Requested(); },
        keep);
    if (!base)
        return fail(WithInputPasswordHints(base.error().message));
    auto kept = keeper.Take();
    if (!kept)
        return fail(kept.error().message);
    const Bytes sharedBytes = std::move(kept).value();
    const ByteView shared(sharedBytes);
    // The content IDs of the units go on from one hash of the shared part.
    auto layout = ReadStreamLayout(shared, std::uint64_t{shared.size()} + firstIds.size());
    if (!layout)
        return fail(layout.error().message);
    ContentHasher sharedHash(*layout);
    sharedHash.Add(shared);
    const auto contentIdWith = [&sharedHash](ByteView ids) {
        ContentHasher unit(sharedHash);
        unit.Add(ids);
        return unit.Digests().contentId;
    };
    {
        auto packed = ReadWholeFile(firstFile);
        if (!packed)
            return fail(packed.error().message);
        auto first = FinishUnit(contentIdWith(firstIds), Sha256Hex(*packed), *packed, folder,
                                rows[0], key.get());
        if (!first)
            return fail(first.error().message);
        made[0] = std::move(*first);
        progress.Step();
    }

    const std::string password = DownloadPassword();
    std::atomic<std::size_t> next{1};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::string firstError;
    // Each job holds one packer (its container's memory and the compressor's buffers,
    // kept from unit to unit): memory grows with the jobs, not with the units. A unit's
    // stream is the shared part and its ID section, handed over as two pieces.
    const auto work = [&] {
        try {
            Packer packer(password, kUnitPackWorkers);
            for (std::size_t i = next++; i < rows.size() && !failed; i = next++) {
                if (stop.Requested()) {
                    std::lock_guard lock(errorMutex);
                    if (!failed.exchange(true))
                        firstError = "stopped at the user's request";
                    return;
                }
                Result<MadeUnit> unit = [&]() -> Result<MadeUnit> {
                    const Bytes ids = AllowedIdSection(rows[i].ids);
                    if (auto fits = FitsWithIds(shared.size(), ids); !fits)
                        return fits.error();
                    const ByteView pieces[] = {shared, ids};
                    auto packed = packer.PackPieces(pieces);
                    if (!packed)
                        return packed.error();
                    auto sha256 = WriteUnitFile(folder / (rows[i].name + ".ZDC"), *packed);
                    if (!sha256)
                        return sha256.error();
                    return FinishUnit(contentIdWith(ids), std::move(*sha256), *packed, folder,
                                      rows[i], key.get());
                }();
                if (!unit) {
                    std::lock_guard lock(errorMutex);
                    if (!failed.exchange(true))
                        firstError = "row " + std::to_string(rows[i].row) + " (" + rows[i].name +
                                     "): " + unit.error().message;
                    return;
                }
                made[i] = std::move(*unit);
                progress.Step();
            }
        } catch (const std::exception& e) {
            std::lock_guard lock(errorMutex);
            if (!failed.exchange(true))
                firstError = e.what();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    progress.End();
    if (failed)
        return fail(firstError + "; nothing was written to " + Shown(*target));
    if (auto synced = SyncBatchFiles(folder, rows, made); !synced)
        return fail(synced.error().message);

    if (stop.Requested())
        return fail("stopped at the user's request; nothing was written to " + Shown(*target));
    const std::string manifest = Manifest(args, rows, made).dump(2) + "\n";
    if (auto written = WriteFileBytes(folder / "manifest.json", TextBytes(manifest)); !written)
        return fail(written.error().message);
    // The rename replaces an empty target folder.
    if (auto moved = staging->MoveTo(*target); !moved)
        return fail(moved.error().message);
    out << "made " << rows.size() << (rows.size() == 1 ? " file" : " files")
        << (key ? ", signed," : "") << " in " << Shown(args.outputDir) << " (rows "
        << rows.front().row << "-" << rows.back().row << ", manifest.json)\n";
    if (!missing.empty())
        err << "zdc make: warning: the files were " << VisibleText(missing) << "\n";
    return kExitOk;
}

} // namespace kvr::cli
