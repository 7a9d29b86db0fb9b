// Files made to cost the reader: each must be refused, with the right reason, while a
// watchdog and an address-space limit stand guard over the process that opens it. The
// containers are assembled here from the documented layout, not with the writer.

#include "dlfile/download_file.h"
#include "dlfile/file_reader.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvr {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kTwoGiB = 1ull << 31;

// One zstd frame of length zero bytes (with its content size), made from a small buffer:
// about 64 KiB for 2 GiB.
const Bytes& ZeroFrame(std::uint64_t length) {
    static std::map<std::uint64_t, Bytes> frames;
    Bytes& frame = frames[length];
    if (!frame.empty())
        return frame;
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 1);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setPledgedSrcSize(cctx, length);
    const Bytes zeros(1u << 20);
    Bytes out(1u << 20);
    for (std::uint64_t fed = 0;;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), length - fed));
        fed += n;
        const ZSTD_EndDirective end = fed == length ? ZSTD_e_end : ZSTD_e_continue;
        ZSTD_inBuffer in{zeros.data(), n, 0};
        std::size_t r = 0;
        do {
            ZSTD_outBuffer o{out.data(), out.size(), 0};
            r = ZSTD_compressStream2(cctx, &o, &in, end);
            EXPECT_FALSE(ZSTD_isError(r));
            frame.insert(frame.end(), out.begin(),
                         out.begin() + static_cast<std::ptrdiff_t>(o.pos));
        } while (end == ZSTD_e_end ? r != 0 : in.pos < in.size);
        if (end == ZSTD_e_end)
            break;
    }
    ZSTD_freeCCtx(cctx);
    return frame;
}

Bytes Header(std::uint16_t flags, std::uint64_t length) {
    Bytes h(16);
    std::memcpy(h.data(), "ZDCP", 4);
    WriteU16(h.data() + 4, 1);
    WriteU16(h.data() + 6, flags);
    WriteU64(h.data() + 8, length);
    return h;
}

Bytes Plain(const Bytes& frame, std::uint64_t length) {
    Bytes c = Header(0, length);
    c.insert(c.end(), frame.begin(), frame.end());
    return c;
}

// Sealed as the format describes: Argon2id(t, m) over the password gives the key,
// XChaCha20-Poly1305 with the 64-byte header as associated data.
Bytes Sealed(const Bytes& frame, std::uint64_t length, const std::string& password,
             std::uint32_t t = 2, std::uint32_t mKiB = 256, bool deriveKey = true) {
    Bytes c = Header(1, length);
    c.resize(64);
    WriteU32(c.data() + 16, t);
    WriteU32(c.data() + 20, mKiB);
    for (std::size_t i = 24; i < 64; ++i)
        c[i] = static_cast<std::uint8_t>(i * 7);
    std::array<std::uint8_t, 64> keys{};
    if (deriveKey) {
        const int derived =
            crypto_pwhash(keys.data(), keys.size(), password.data(), password.size(), c.data() + 24,
                          t, std::size_t{mKiB} * 1024, crypto_pwhash_ALG_ARGON2ID13);
        EXPECT_EQ(derived, 0);
    }
    const std::size_t at = c.size();
    c.resize(at + frame.size() + 16);
    unsigned long long n = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(c.data() + at, &n, frame.data(), frame.size(),
                                               c.data(), 64, nullptr, c.data() + 40, keys.data());
    return c;
}

// Runs open in a child process that may use at most extraMiB of address space above what
// it starts with and is killed after watchdogSeconds; returns what open printed, or why
// the child did not finish.
std::string RunBounded(const std::function<std::string()>& open, std::size_t extraMiB,
                       unsigned watchdogSeconds) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::size_t vmKiB = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                vmKiB = std::stoul(line.substr(7));
        const rlim_t limit = (vmKiB << 10) + (extraMiB << 20);
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
        ::alarm(watchdogSeconds);
        const std::string said = open();
        (void)!::write(pipeFds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) +
               (WTERMSIG(status) == SIGALRM ? " (watchdog)" : "");
    return said;
}

std::string CodeName(ErrorCode code) {
    switch (code) {
    case ErrorCode::BadContainer:
        return "BadContainer";
    case ErrorCode::BadStream:
        return "BadStream";
    case ErrorCode::TooLarge:
        return "TooLarge";
    case ErrorCode::OutOfMemory:
        return "OutOfMemory";
    default:
        return "code " + std::to_string(static_cast<int>(code));
    }
}

struct HostileCase {
    const char* name;
    std::function<Bytes()> make;
    const char* expected; // "<code>: <part of the message>"
};

class HostileDownloadFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDownloadFile, IsRefusedCheaply) {
    ASSERT_GE(sodium_init(), 0);
    test::TempDir root;
    const fs::path path = test::WriteFile(root / "hostile.zdc", GetParam().make());
    const std::string said = RunBounded(
        [&] {
            auto stream = test::ReadWholeStream(path);
            if (stream)
                return std::string("opened");
            return CodeName(stream.error().code) + ": " + stream.error().message;
        },
        48, 5);
    const std::string expected = GetParam().expected;
    const std::string code = expected.substr(0, expected.find(':'));
    EXPECT_EQ(said.rfind(code + ":", 0), 0u) << said;
    EXPECT_NE(said.find(expected.substr(expected.find(':') + 2)), std::string::npos) << said;
}

const std::vector<HostileCase> kHostileCases = {
    // 2 GiB of zeros: the header version byte is zero, visible in the first bytes.
    {"PlainZerosWithBadHeader", [] { return Plain(ZeroFrame(kTwoGiB), kTwoGiB); },
     "BadStream: Unknown header version 0x00"},
    {"SealedZerosWithBadHeader",
     [] { return Sealed(ZeroFrame(kTwoGiB), kTwoGiB, DownloadPassword()); },
     "BadStream: Unknown header version 0x00"},
    // Authentication comes first: a changed tag is refused without unpacking anything.
    {"SealedZerosWithChangedTag",
     [] {
         Bytes c = Sealed(ZeroFrame(kTwoGiB), kTwoGiB, DownloadPassword());
         c.back() ^= 1;
         return c;
     },
     "BadContainer: wrong password"},
    // The largest key cost earlier versions accepted: refused before any key is derived.
    {"KeyCostOfEarlierLimit",
     [] { return Sealed(ZeroFrame(1900), 1900, DownloadPassword(), 64, 256 * 1024, false); },
     "BadContainer: key parameters (64 passes, 262144 KiB)"},
    {"KeyMemoryJustAboveLimit",
     [] { return Sealed(ZeroFrame(1900), 1900, DownloadPassword(), 2, 4097, false); },
     "BadContainer: key parameters"},
    {"KeyPassesJustAboveLimit",
     [] { return Sealed(ZeroFrame(1900), 1900, DownloadPassword(), 5, 256, false); },
     "BadContainer: key parameters"},
    // The largest cost accepted is paid, cheaply, and the wrong key fails the tag.
    {"LargestAcceptedKeyCost",
     [] { return Sealed(ZeroFrame(1900), 1900, DownloadPassword(), 4, 4096, false); },
     "BadContainer: wrong password"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileDownloadFile, ::testing::ValuesIn(kHostileCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The early look at the header applies to download files only: a packed input file's
// content is no inner stream, and the generic unpacker gives it back whole, also when the
// frame is far smaller than what it declares (the result then grows as output arrives).
TEST(HostileDownloadFile, GenericUnpackerTakesAnyContent) {
    for (const std::size_t size : {std::size_t{3} << 20, std::size_t{40} << 20}) {
        const Bytes packed = Plain(ZeroFrame(size), size);
        auto unpacked = Unpack(packed, "");
        ASSERT_TRUE(unpacked) << size << ": " << unpacked.error().message;
        EXPECT_EQ(unpacked->size(), size);
        EXPECT_TRUE(std::all_of(unpacked->begin(), unpacked->end(), [](auto b) { return b == 0; }));
        // One byte more declared than the frame holds.
        Bytes longer = packed;
        WriteU64(longer.data() + 8, size + 1);
        EXPECT_FALSE(Unpack(longer, "")) << size;
    }
}

// Data that does unpack, but not within the memory the process may have: the reader says
// so and does not call the data damaged or too large.
TEST(HostileDownloadFile, UnpackingBeyondTheMemoryAtHandIsOutOfMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator ends the process instead of failing the request";
#endif
    constexpr std::uint64_t kSize = 256u << 20;
    const Bytes packed = Plain(ZeroFrame(kSize), kSize);
    const std::string said = RunBounded(
        [&] {
            auto unpacked = Unpack(packed, "");
            if (unpacked)
                return std::string("unpacked");
            return CodeName(unpacked.error().code) + ": " + unpacked.error().message;
        },
        48, 5);
    EXPECT_EQ(said, "OutOfMemory: Not enough memory to unpack the data.");
}

// A sound header of a stream whose sections lie within the declared length lets the
// rest unpack, and the stream arrives whole.
TEST(HostileDownloadFile, PlausibleHeaderUnpacksToTheEnd) {
    std::array<Bytes, 8> sections{};
    sections[2] = test::PatternBytes(5u << 20, 9);
    const Bytes stream = test::MakeHandStream('f', sections);
    auto packed = Pack(stream, DownloadPassword());
    ASSERT_TRUE(packed);
    test::TempDir root;
    const fs::path path = test::WriteFile(root / "sound.zdc", *packed);
    std::size_t calls = 0;
    double last = 0;
    KeepEverySection sink;
    auto opened = ReadDownloadFile(path, sink, [&](ProgressStep step, double fraction) {
        if (step == ProgressStep::Unpacking) {
            EXPECT_GE(fraction, last);
            last = fraction;
            ++calls;
        }
        return true;
    });
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(opened->digests.contentId, Sha256Hex(stream));
    EXPECT_EQ(opened->parts.sections[2], sections[2]);
    EXPECT_EQ(last, 1.0);
    EXPECT_GE(calls, 1u);
}

// Section ends past the declared length are seen in the header, before the rest.
TEST(HostileDownloadFile, SectionEndBeyondDeclaredLengthIsRefusedFromTheHeader) {
    std::array<Bytes, 8> sections{};
    sections[1] = test::PatternBytes(1000, 4);
    Bytes stream = test::MakeHandStream('f', sections);
    WriteU32(stream.data() + 16, 1u << 30); // the application's end
    test::ResealHeader(stream);
    test::TempDir root;
    const fs::path path = test::WriteFile(root / "far.zdc", *Pack(stream, DownloadPassword()));
    auto opened = test::ReadWholeStream(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, ErrorCode::BadStream);
    EXPECT_NE(opened.error().message.find("beyond the end of the stream"), std::string::npos)
        << opened.error().message;
}

} // namespace
} // namespace kvr
