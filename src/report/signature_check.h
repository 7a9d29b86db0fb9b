#pragma once
// Whether a .ZDC file's signature file holds, against a set of trusted public keys: the
// answer zdc verify prints and the designer shows when it opens a file.

#include "base/bytes.h"
#include "base/result.h"
#include "signing/minisign_keys.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvr {

// A trusted public key and the file it was read from, which the answer names.
struct TrustedKey {
    std::filesystem::path file;
    signing::PublicKey key;
};

// The keys of the given files; an unusable key file is an error naming it.
Result<std::vector<TrustedKey>> LoadTrustedKeys(const std::vector<std::filesystem::path>& files);

struct SignatureReport {
    std::string outcome; // "good", "none", "unknownKey", "bad"
    std::filesystem::path signatureFile;
    std::string keyId;
    std::filesystem::path publicKey; // the key file that matched (good and bad)
    std::string trustedComment;
    std::string reason;
};

// FILE.ZDC.minisig, where a signature of the file lies by default.
std::filesystem::path DefaultSignatureFile(const std::filesystem::path& file);

// Reads signatureFile and checks the file's bytes. A missing signature file is the answer
// "none"; a damaged one "bad". An error only when a file exists but cannot be read.
Result<SignatureReport> CheckFileSignature(const std::filesystem::path& file,
                                           const std::filesystem::path& signatureFile,
                                           const std::vector<TrustedKey>& keys);
// The same for the file's bytes as a reading took them.
Result<SignatureReport> CheckFileSignature(ByteView fileBytes,
                                           const std::filesystem::path& signatureFile,
                                           const std::vector<TrustedKey>& keys);

// A reading's sink that also checks the file's signature, on the bytes as they were read and
// before the container is opened: one reading answers both, without a copy of the file.
template <class Sink> class CheckingSignature : public Sink {
public:
    CheckingSignature(std::filesystem::path signatureFile, const std::vector<TrustedKey>& keys)
        : signatureFile_(std::move(signatureFile)), keys_(keys) {}
    Result<void> TakeContainer(ByteView packed) override {
        report.emplace(CheckFileSignature(packed, signatureFile_, keys_));
        return {};
    }
    // Empty when the file could not be read.
    std::optional<Result<SignatureReport>> report;

private:
    std::filesystem::path signatureFile_;
    const std::vector<TrustedKey>& keys_;
};

} // namespace kvr
