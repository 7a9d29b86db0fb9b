#include "support/soft_token.h"

#include "signing/encoding.h"
#include "support/fixtures.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kvr::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPkcs11Tool = "/usr/bin/pkcs11-tool";
constexpr const char* kSoftHsmUtil = "/usr/bin/softhsm2-util";

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

} // namespace

bool SoftTokenToolsPresent() {
    return fs::exists(kSoftTokenModule) && fs::exists(kPkcs11Tool) && fs::exists(kSoftHsmUtil);
}

SoftToken::SoftToken(const fs::path& dir) : dir_(dir), conf_(dir / "softhsm2.conf") {
    fs::create_directories(dir_ / "tokens");
    WriteFile(conf_, "directories.tokendir = " + (dir_ / "tokens").string() +
                         "\nobjectstore.backend = file\nlog.level = ERROR\n");
    const ProcessRun init = Tool(std::string(kSoftHsmUtil) + " --init-token --free --label " +
                                 kSoftTokenLabel + " --so-pin 31415926 --pin " + kSoftTokenPin);
    EXPECT_EQ(init.exitCode, 0) << init.out << init.err;
}

std::vector<std::pair<std::string, std::string>> SoftToken::Env() const {
    std::vector<std::pair<std::string, std::string>> env = {{"SOFTHSM2_CONF", conf_.string()}};
    if (const char* leakOptions = std::getenv("LSAN_OPTIONS"))
        env.emplace_back("LSAN_OPTIONS", std::string(leakOptions) + ":fast_unwind_on_malloc=0");
    return env;
}

ProcessRun SoftToken::Tool(const std::string& commandLine) const {
    return RunShell("SOFTHSM2_CONF=" + Quote(conf_.string()) + " " + commandLine);
}

void SoftToken::MakeKey(const std::string& label, const std::string& keyType) const {
    const ProcessRun made =
        Tool(std::string(kPkcs11Tool) + " --module " + kSoftTokenModule + " --token-label " +
             kSoftTokenLabel + " --login --pin " + kSoftTokenPin + " --keypairgen --key-type " +
             keyType + " --label " + Quote(label));
    EXPECT_EQ(made.exitCode, 0) << made.out << made.err;
}

void SoftToken::ImportEd25519Seed(const std::string& label,
                                  const std::array<std::uint8_t, 32>& seed) const {
    // PKCS#8 of an Ed25519 key: a fixed prefix, then the 32-byte seed.
    std::vector<std::uint8_t> der = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                     0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
    der.insert(der.end(), seed.begin(), seed.end());
    const fs::path pem = WriteFile(dir_ / (label + ".pem"), "-----BEGIN PRIVATE KEY-----\n" +
                                                                signing::ToBase64(der) +
                                                                "\n-----END PRIVATE KEY-----\n");
    const ProcessRun imported =
        Tool(std::string(kSoftHsmUtil) + " --import " + Quote(pem.string()) + " --token " +
             kSoftTokenLabel + " --label " + Quote(label) + " --id 0a --pin " + kSoftTokenPin);
    EXPECT_EQ(imported.exitCode, 0) << imported.out << imported.err;
}

std::string SoftToken::Uri(const std::string& label) {
    return std::string("pkcs11:token=") + kSoftTokenLabel + ";object=" + label;
}

} // namespace kvr::test
