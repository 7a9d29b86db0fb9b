/*
 * Makes repeatable pseudo-random bytes that mix instruction-like words, fixed-size records, word
 * text and incompressible noise, then writes a benchmark design's inputs from them.
 * FirmwareLikeBytes picks a size and a kind for each block from one Rng, and each Append function
 * draws from that same generator, so one seed fixes the whole output. MakeBenchDesign writes the
 * application image as it is, three inputs packed with the download password, and three files
 * under the program folder. It then fills the project with their paths and totals their unpacked
 * sizes.
 */
#include "bench_data.h"

#include "dlfile/file_io.h"
#include "packing/container.h"
#include "packing/packer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace kvr::bench {

namespace {

namespace fs = std::filesystem;

// SplitMix64: small, fast and the same everywhere (std distributions are not).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    // Each call advances the state by a fixed step and mixes it, so one seed gives the same
    // sequence on every platform.
    std::uint64_t Next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns a value in [0, n) by modulo, so n must be above zero; every caller here passes a
    // positive constant.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
    // Small values far more often than large ones, as in registers and immediates.
    std::uint32_t Skewed(std::uint32_t n) { return std::min(Below(n), Below(n)); }

private:
    std::uint64_t s_;
};

// Little-endian, low byte first: 0x11223344 is written as 44 33 22 11.
void PutU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Code: instruction words from a skewed opcode set, with routines repeated now and then.
void AppendCode(Bytes& out, std::size_t n, Rng& rng) {
    static constexpr std::array<std::uint32_t, 24> kOps = {
        0xE5900000, 0xE5800000, 0xE1A00000, 0xE2800000, 0xE3500000, 0x0A000000,
        0x1A000000, 0xEB000000, 0xE12FFF1E, 0xE92D4000, 0xE8BD8000, 0xE0800000,
        0xE0400000, 0xE3A00000, 0xE1500000, 0xE2400000, 0xE0000000, 0xE1800000,
        0xE5D00000, 0xE5C00000, 0xEA000000, 0xE59F0000, 0xE3100000, 0xE1A0F00E};
    const std::size_t end = out.size() + n;
    // Whole words are appended while one still fits; resize then pads the 0 to 3 remaining bytes
    // with zeros, so n = 10 gives two words and two zero bytes.
    while (out.size() + 4 <= end) {
        // A repeat is only made once the buffer already holds more than 4096 bytes, so the window
        // behind the end exists; it happens on about one step in 40.
        if (out.size() > 4096 && rng.Below(40) == 0) {
            // A routine that already appeared (inlined helpers, copied handlers).
            const std::size_t len = std::min<std::size_t>(64 + rng.Below(448), end - out.size());
            // from lies between 4096 and 513 bytes behind the end, and len is at most 511, so
            // every copied byte already exists before the copy starts.
            const std::size_t from = out.size() - 4096 + rng.Below(4096 - 512);
            for (std::size_t i = 0; i < len; ++i)
                out.push_back(out[from + i]);
            continue;
        }
        // Skewed takes the smaller of two draws: for 24 opcodes, index 0 comes up with chance 1 -
        // (23/24)^2, about 8%, and index 23 only 1 in 576.
        std::uint32_t word = kOps[rng.Skewed(kOps.size())];
        word |= rng.Skewed(16) << 16 | rng.Skewed(16) << 12;
        // One word in four gets a 12-bit low field; the rest get a skewed value below 64.
        word |= (rng.Below(4) == 0) ? rng.Below(1u << 12) : rng.Skewed(64);
        PutU32(out, word);
    }
    out.resize(end, 0);
}

// Tables: fixed-size records with rising addresses, small fields and padding.
void AppendTable(Bytes& out, std::size_t n, Rng& rng) {
    const std::size_t end = out.size() + n;
    // Starting addresses are multiples of 16 apart, and the stride is 4, 8, 16 or 32, so with
    // stride 8 the records read A, A+8, A+16 and so on.
    std::uint32_t address = 0x08000000 + rng.Below(1u << 20) * 16;
    const std::uint32_t stride = 4u << rng.Below(4);
    while (out.size() + 16 <= end) {
        PutU32(out, address);
        address += stride;
        PutU32(out, rng.Skewed(256) | rng.Skewed(8) << 16);
        // The third field is nonzero in one record of three, and the fourth is all ones except in
        // one record of eight, where it is random.
        PutU32(out, rng.Below(3) == 0 ? rng.Below(1u << 16) : 0);
        PutU32(out, rng.Below(8) == 0 ? static_cast<std::uint32_t>(rng.Next()) : 0xFFFFFFFF);
    }
    out.resize(end, 0);
}

// Text: identifiers and messages built from a small vocabulary.
void AppendText(Bytes& out, std::size_t n, Rng& rng) {
    static constexpr std::array<const char*, 16> kWords = {
        "Timer",  "Counter", "Input", "Output", "Error", "Module", "Comm", "Port",
        "Status", "Init",    "Reset", "Value",  "Alarm", "Config", "Slot", "Data"};
    const std::size_t end = out.size() + n;
    // Strings of 1 to 4 words, about a third of them followed by a digit, each ended by a zero
    // byte. The last string can run past end, and resize cuts it back, so a block may end in the
    // middle of a word.
    while (out.size() < end) {
        const int words = 1 + static_cast<int>(rng.Below(4));
        for (int w = 0; w < words; ++w) {
            for (const char* c = kWords[rng.Skewed(kWords.size())]; *c != '\0'; ++c)
                out.push_back(static_cast<std::uint8_t>(*c));
            if (rng.Below(3) == 0)
                out.push_back(static_cast<std::uint8_t>('0' + rng.Below(10)));
        }
        out.push_back(0);
    }
    out.resize(end);
}

// Already packed resources (images, compressed fonts): no redundancy left.
void AppendNoise(Bytes& out, std::size_t n, Rng& rng) {
    const std::size_t end = out.size() + n;
    // Eight bytes per draw; resize pads a tail of up to 7 bytes with zeros.
    while (out.size() + 8 <= end) {
        const std::uint64_t v = rng.Next();
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    out.resize(end, 0);
}

fs::path Write(const fs::path& path, ByteView bytes) {
    // Creates any missing folders, throws with the writer's message on failure, and returns the
    // path so that callers can take its string.
    fs::create_directories(path.parent_path());
    if (auto w = WriteFileBytes(path, bytes); !w)
        throw std::runtime_error(w.error().message);
    return path;
}

fs::path WritePacked(const fs::path& path, ByteView unpacked) {
    // Packed with the download password, then passed through MakeFileVariant before it is written.
    auto packed = Pack(unpacked, DownloadPassword());
    if (!packed)
        throw std::runtime_error(packed.error().message);
    return Write(path, MakeFileVariant(*packed));
}

} // namespace

Bytes FirmwareLikeBytes(std::size_t size, std::uint64_t seed) {
    Rng rng(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        // Blocks are 4096 to 64095 bytes, cut to what remains. Every appender fills exactly block
        // bytes, so the loop ends at exactly size.
        const std::size_t block = std::min<std::size_t>(size - out.size(), 4096 + rng.Below(60000));
        // The kinds split 55, 20, 10 and 15 percent: code, tables, text and noise.
        const std::uint32_t kind = rng.Below(100);
        if (kind < 55)
            AppendCode(out, block, rng);
        else if (kind < 75)
            AppendTable(out, block, rng);
        else if (kind < 85)
            AppendText(out, block, rng);
        else
            AppendNoise(out, block, rng);
    }
    return out;
}

BenchDesign MakeBenchDesign(const fs::path& root) {
    constexpr std::size_t MiB = 1u << 20;
    BenchDesign d;
    d.programDir = root / "program";
    const fs::path inputs = root / "inputs";
    clsProject& p = d.project;
    // DesignIn in bench_make_memory repeats these settings and input paths, so the two must change
    // together.
    p.SetPlcType(4);
    p.WithUpload = true;
    p.WithDataTables = true;
    p.BurnApp = true;
    p.AfterDownloadPlcOp = 3;

    // An application image with its own header: kind 3, program length, upload end.
    Bytes app = FirmwareLikeBytes(16 * MiB, 1);
    app[4] = 3;
    WriteU32(app.data() + 20, static_cast<std::uint32_t>(12 * MiB));
    // Both lengths lie inside the 16 MiB image.
    WriteU32(app.data() + 32, static_cast<std::uint32_t>(14 * MiB));
    p.AppFileName = Write(inputs / "PROGRAM1.QDF", app).string();

    // Each input has its own seed, 1 to 7, so no two files share content.
    const Bytes os = FirmwareLikeBytes(28 * MiB, 2);
    p.OsFileName = WritePacked(inputs / "Q87_OS_v1_20315.ZOS", os).string();
    const Bytes boot = FirmwareLikeBytes(4 * MiB, 3);
    p.BootFileName = WritePacked(inputs / "QCB102003_BT.ZOS", boot).string();
    const Bytes fpga = FirmwareLikeBytes(10 * MiB, 4);
    p.FpgaFileName = WritePacked(inputs / "QCF200104_FP.ZOS", fpga).string();

    // These files go under the program folder rather than inputs, and the project does not name
    // them.
    const fs::path misc = d.programDir / "MISC_Q870";
    const Bytes fonts = FirmwareLikeBytes(4 * MiB, 5);
    const Bytes zpt = FirmwareLikeBytes(1 * MiB, 6);
    const Bytes zil = FirmwareLikeBytes(1 * MiB, 7);
    Write(misc / "Fonts_A.zft", fonts);
    Write(misc / "panel.zpt", zpt);
    Write(misc / "list.zil", zil);

    // 16 + 28 + 4 + 10 + 4 + 1 + 1 = 64 MiB of unpacked input.
    d.inputBytes =
        app.size() + os.size() + boot.size() + fpga.size() + fonts.size() + zpt.size() + zil.size();
    return d;
}

} // namespace kvr::bench
