// What zdc writes never destroys what it reads: an output that is one of the command's own
// inputs (by identity, whatever the path's text), a device, a FIFO, a socket or a folder is
// refused before any work; a symbolic link is written through and stays a link; keygen
// never writes through a link and changes its pair of files together.

#include "cli_fixtures.h"
#include "project/plc_family.h"
#include "zdc_process.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

// Runs zdc commands whose output path points at something they must not overwrite. Each must be
// refused with exit 2 and one error line, and writing through a symbolic link must leave the link
// in place. Workspace is built fresh in each test that declares one: it holds a design and its
// program folder, one made file and a key pair with no passphrase. Its constructor runs make and
// then keygen. Each OutputIsInput row combines three functions: one picks the file that must
// survive, one builds the command around an output path, and one spells that path. OutputIsNoFile
// aims make, pack and sign at FIFOs, sockets, a device and a folder. The other tests cover extract
// into its own folder, keygen pairs and writes through links.
struct Workspace {
    TempDir root;
    CliDesign d = MakeCliDesign(ePT_Q870, root.path());
    fs::path made = root / "made.ZDC";
    fs::path key = root / "k.key";
    fs::path pub = root / "k.pub";

    Workspace() {
        // Both setup runs use EXPECT, so a failure is recorded and the Workspace is still built.
        EXPECT_EQ(Make(made).exitCode, 0);
        EXPECT_EQ(
            RunZdc({"keygen", "-p", pub.string(), "-s", key.string(), "--no-passphrase"}).exitCode,
            0);
    }
    ZdcRun Make(const fs::path& out) const {
        return RunZdc({"make", d.designFile.string(), "-o", out.string(), "--program-dir",
                       d.full.programDir.string()});
    }
    // Returns the first file met anywhere under the program folder with the given extension; the
    // extension includes the dot, as in ".zpt". If there is none, it records a failure and returns
    // an empty path.
    fs::path MiscFile(const std::string& extension) const {
        for (const auto& entry : fs::recursive_directory_iterator(d.full.programDir))
            if (entry.path().extension() == extension)
                return entry.path();
        ADD_FAILURE() << "no " << extension << " file in the MISC folder";
        return {};
    }
};

struct InputCase {
    const char* name;
    // The file that must survive, and the command's arguments naming it as its output.
    std::function<fs::path(Workspace&)> victim;
    std::function<std::vector<std::string>(Workspace&, const fs::path& output)> command;
    // How the output names the victim: its own path, with "./" parts, a link, a hard link.
    std::function<fs::path(Workspace&, const fs::path& victim)> naming;
};

// This builds the make command. The output is whatever path the naming function produced.
std::vector<std::string> MakeTo(Workspace& w, const fs::path& out) {
    return {"make",       w.d.designFile.string(), "-o",
            out.string(), "--program-dir",         w.d.full.programDir.string()};
}
fs::path Itself(Workspace&, const fs::path& victim) {
    return victim;
}
fs::path WithDotParts(Workspace&, const fs::path& victim) {
    // For /tmp/r/made.ZDC this gives /tmp/r/./../r/made.ZDC: different text for the same file, so
    // comparing path strings would not catch it.
    return victim.parent_path() / "." / ".." / victim.parent_path().filename() / victim.filename();
}
fs::path ThroughLink(Workspace& w, const fs::path& victim) {
    const fs::path link = w.root / "link-to-input";
    // The symbolic link is made in the workspace root and points at the victim's path.
    fs::create_symlink(victim, link);
    return link;
}
fs::path HardLink(Workspace& w, const fs::path& victim) {
    const fs::path link = w.root / "hard-link";
    // A hard link shares the victim's inode, so only a check of file identity can tell that it is
    // the victim.
    fs::create_hard_link(victim, link);
    return link;
}

class OutputIsInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(OutputIsInput, IsRefusedBeforeAnyWorkAndNothingChanges) {
    Workspace w;
    const InputCase& c = GetParam();
    // The victim is chosen before naming runs, because naming may create a link to it.
    const fs::path victim = c.victim(w);
    // The bytes are read before the run so the test can show afterwards that nothing was written.
    const Bytes before = ReadBytes(victim);
    const ZdcRun run = RunZdc(c.command(w, c.naming(w, victim)));
    EXPECT_EQ(run.exitCode, 2) << run.out;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("is the same file as"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(victim), before);
    // The victim must also still be a plain file, not swapped for a link.
    EXPECT_FALSE(fs::is_symlink(victim));
}

// Returns a reference into w, which lives for the whole test; InputCase's function returns it as a
// path.
const fs::path& DesignOf(Workspace& w) {
    return w.d.designFile;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OutputIsInput,
    ::testing::Values(
        InputCase{"MakeOntoTheDesign", DesignOf, MakeTo, Itself},
        InputCase{"MakeOntoTheDesignByAnotherPath", DesignOf, MakeTo, WithDotParts},
        InputCase{"MakeOntoAHardLinkOfTheDesign", DesignOf, MakeTo, HardLink},
        InputCase{"MakeOntoTheOsFile",
                  [](Workspace& w) { return fs::path(w.d.full.project.OsFileName); }, MakeTo,
                  ThroughLink},
        InputCase{"MakeOntoTheApplication",
                  [](Workspace& w) { return fs::path(w.d.full.project.AppFileName); }, MakeTo,
                  Itself},
        InputCase{"MakeOntoTheFavourites",
                  [](Workspace& w) { return w.root / "inputs" / "Eth_Favorites.nfv"; }, MakeTo,
                  WithDotParts},
        InputCase{"MakeOntoAMiscFile", [](Workspace& w) { return w.MiscFile(".zpt"); }, MakeTo,
                  Itself},
        InputCase{"PackOntoItsInput", [](Workspace& w) { return w.made; },
                  [](Workspace& w, const fs::path& out) {
                      return std::vector<std::string>{"pack", w.made.string(), "-o", out.string()};
                  },
                  WithDotParts},
        InputCase{
            "UnpackOntoItsInput", [](Workspace& w) { return w.made; },
            [](Workspace& w, const fs::path& out) {
                return std::vector<std::string>{"unpack", w.made.string(), "-o", out.string()};
            },
            ThroughLink},
        InputCase{"SignatureOntoTheFile", [](Workspace& w) { return w.made; },
                  [](Workspace& w, const fs::path& out) {
                      return std::vector<std::string>{"sign", w.made.string(), "-s", w.key.string(),
                                                      "-x",   out.string()};
                  },
                  Itself},
        InputCase{"SignatureOntoTheSecretKey", [](Workspace& w) { return w.key; },
                  [](Workspace& w, const fs::path& out) {
                      return std::vector<std::string>{"sign", w.made.string(), "-s", w.key.string(),
                                                      "-x",   out.string()};
                  },
                  WithDotParts},
        InputCase{"SignatureOntoThePublicKey", [](Workspace& w) { return w.pub; },
                  [](Workspace& w, const fs::path& out) {
                      return std::vector<std::string>{"sign", w.made.string(), "-s", w.key.string(),
                                                      "-x",   out.string()};
                  },
                  Itself}),
    [](const auto& param) { return std::string(param.param.name); });

// extract writes design.json and <section>.bin: a file lying in the folder under one of
// those names is refused, not replaced by what was extracted from it.
TEST(ExtractInPlace, NeverReplacesTheFileBeingExtracted) {
    Workspace w;
    for (const char* name : {"design.json", "application.bin"}) {
        SCOPED_TRACE(name);
        const fs::path folder = w.root / "x";
        fs::create_directories(folder);
        // A copy of the made file is given one of extract's own output names, so extract would
        // write that same name into its folder.
        fs::copy_file(w.made, folder / name, fs::copy_options::overwrite_existing);
        const ZdcRun run = RunZdc({"extract", (folder / name).string(), "-d", folder.string()});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("is the same file as the file being extracted"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadBytes(folder / name), ReadBytes(w.made));
        // The folder is cleared each pass, so the second name starts from an empty folder.
        fs::remove_all(folder);
    }
}

TEST(KeygenPair, OneFileByTwoNamesIsRefused) {
    TempDir root;
    const fs::path key = root / "k";
    // -s names root/./k, which is the same file as -p root/k.
    const ZdcRun run = RunZdc({"keygen", "-p", key.string(), "-s",
                               (root.path() / "." / "k").string(), "--no-passphrase"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("two different files"), std::string::npos) << run.err;
    // Nothing is written, not even the public key.
    EXPECT_FALSE(fs::exists(key));
}

// A socket bound at path, closed again: the node stays.
fs::path MakeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts the path to fit sun_path, which is kept as a NUL-terminated string.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // bind creates the socket node on disk, and the node stays after close.
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    return path;
}

struct NodeCase {
    const char* name;
    // Creates the node under the workspace root, or returns a fixed path outside it.
    std::function<fs::path(const fs::path& root)> node;
    // Text that the single error line must contain.
    const char* said;
};

class OutputIsNoFile : public ::testing::TestWithParam<NodeCase> {};

TEST_P(OutputIsNoFile, IsRefusedWithoutOpeningIt) {
    Workspace w;
    const NodeCase& c = GetParam();
    const fs::path node = c.node(w.root.path());
    // The same node is given as the output of three commands that write.
    const std::vector<std::vector<std::string>> commands = {
        MakeTo(w, node),
        {"pack", w.made.string(), "-o", node.string()},
        {"sign", w.made.string(), "-s", w.key.string(), "-x", node.string()}};
    for (const auto& command : commands) {
        // A FIFO opened for writing would wait for a reader: the limit turns a hang into a
        // failure.
        const ZdcRun run = RunZdc(command, {}, std::chrono::seconds(30));
        EXPECT_FALSE(run.timedOut) << command[0];
        EXPECT_EQ(run.exitCode, 2) << command[0] << ": " << run.out;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << command[0] << ": " << run.err;
        EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, OutputIsNoFile,
    ::testing::Values(NodeCase{"Fifo",
                               [](const fs::path& root) {
                                   const fs::path p = root / "pipe";
                                   EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
                                   return p;
                               },
                               "is a FIFO, not a regular file"},
                      NodeCase{"Socket",
                               [](const fs::path& root) { return MakeSocket(root / "sock"); },
                               "is a socket, not a regular file"},
                      NodeCase{"Device", [](const fs::path&) { return fs::path("/dev/null"); },
                               "is a device, not a regular file"},
                      NodeCase{"LinkToAFifo",
                               [](const fs::path& root) {
                                   EXPECT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
                                   fs::create_symlink(root / "pipe", root / "to-pipe");
                                   return root / "to-pipe";
                               },
                               "is a FIFO"},
                      NodeCase{"Folder",
                               [](const fs::path& root) {
                                   fs::create_directory(root / "folder");
                                   return root / "folder";
                               },
                               "is a folder; give the path of a file"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OutputLink, IsWrittenThroughAndStaysALink) {
    Workspace w;
    // One link to an existing file, one dangling link to a new file in another folder.
    fs::create_directory(w.root / "elsewhere");
    const fs::path existing = WriteFile(w.root / "elsewhere" / "old.ZDC", Bytes{1, 2, 3});
    fs::create_symlink(existing, w.root / "link.ZDC");
    // The target is relative, so it resolves from the link's folder to root/elsewhere/new.ZDC,
    // which does not exist yet.
    fs::create_symlink("elsewhere/new.ZDC", w.root / "dangling.ZDC");

    for (const char* link : {"link.ZDC", "dangling.ZDC"}) {
        const ZdcRun run = w.Make(w.root / link);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Writing must follow the link and leave the link in place rather than replace it with a
        // file.
        EXPECT_TRUE(fs::is_symlink(w.root / link)) << link;
    }
    // Each target gets exactly the bytes an ordinary make writes, whether it existed before or was
    // new.
    EXPECT_EQ(ReadBytes(existing), ReadBytes(w.made));
    EXPECT_EQ(ReadBytes(w.root / "elsewhere" / "new.ZDC"), ReadBytes(w.made));
    // No temporary file stays beside the link or beside the target.
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(w.root / "elsewhere"))
        entries += entry.path().filename().string().front() == '.' ? 100 : 1;
    EXPECT_EQ(entries, 2u);

    const ZdcRun packed =
        RunZdc({"pack", w.d.designFile.string(), "-o", (w.root / "link.ZDC").string()});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_TRUE(fs::is_symlink(w.root / "link.ZDC"));
    EXPECT_NE(ReadBytes(existing), ReadBytes(w.made));
}

TEST(KeygenForce, ReplacesALinkAndNeverWhatItPointsTo) {
    TempDir root;
    const fs::path victim = WriteFile(root / "victim.txt", Bytes{'k', 'e', 'e', 'p'});
    ::chmod(victim.c_str(), 0644);
    fs::create_symlink(victim, root / "k.key");
    fs::create_symlink(victim, root / "k.pub");
    // Both names are links to one file. --force must replace the links themselves and leave their
    // target alone.
    const ZdcRun run = RunZdc({"keygen", "-p", (root / "k.pub").string(), "-s",
                               (root / "k.key").string(), "--no-passphrase", "--force"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    for (const char* name : {"k.key", "k.pub"})
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / name))) << name;
    ASSERT_EQ(::stat((root / "k.key").c_str(), &st), 0);
    // The new secret key is readable and writable only by its owner (0600).
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(KeygenForce, KeepsBothOldFilesWhenOneCannotBeWritten) {
    TempDir root;
    const fs::path key = root / "k.key", pub = root / "k.pub";
    ASSERT_EQ(
        RunZdc({"keygen", "-p", pub.string(), "-s", key.string(), "--no-passphrase"}).exitCode, 0);
    const Bytes oldKey = ReadBytes(key);
    // The public key's folder does not exist: the secret key must not change either.
    const ZdcRun run = RunZdc({"keygen", "-p", (root / "missing" / "k.pub").string(), "-s",
                               key.string(), "--no-passphrase", "--force"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_EQ(ReadBytes(key), oldKey);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the two old names remain, so no temporary or partial file was left in the folder.
    EXPECT_EQ(names, (std::vector<std::string>{"k.key", "k.pub"}));
}

} // namespace
} // namespace kvr::test
