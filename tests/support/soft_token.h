#pragma once
// A software token (SoftHSM2) in a folder of its own, set up with the token tools as a plant
// would set up its token: `softhsm2-util --init-token`, keys made by `pkcs11-tool`. zdc and
// the designer reach it through SOFTHSM2_CONF.

#include "support/process_run.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kvr::test {

inline constexpr const char* kSoftTokenModule = "/usr/lib/softhsm/libsofthsm2.so";
inline constexpr const char* kSoftTokenLabel = "plant";
inline constexpr const char* kSoftTokenPin = "27182818";

// False when SoftHSM2 or the token tools are not installed (scripts/install-deps installs them).
bool SoftTokenToolsPresent();

class SoftToken {
public:
    // An initialized token labelled "plant" with the user PIN kSoftTokenPin, under dir.
    explicit SoftToken(const std::filesystem::path& dir);

    // The environment entries a run needs to see this token. Under the leak checker
    // every allocation's whole stack is kept, so that leaks inside the token's libraries
    // match their entries in cmake/lsan.supp and leaks of the program's own still fail.
    std::vector<std::pair<std::string, std::string>> Env() const;

    // A new key pair on the token, made by pkcs11-tool; keyType as pkcs11-tool takes it.
    void MakeKey(const std::string& label, const std::string& keyType = "EC:edwards25519") const;
    // The Ed25519 key of seed, imported as a PKCS#8 file by softhsm2-util.
    void ImportEd25519Seed(const std::string& label,
                           const std::array<std::uint8_t, 32>& seed) const;

    // pkcs11:token=plant;object=<label>
    static std::string Uri(const std::string& label);

private:
    ProcessRun Tool(const std::string& commandLine) const;
    std::filesystem::path dir_;
    std::filesystem::path conf_;
};

} // namespace kvr::test
