/*
 * Loads trusted public keys and checks a file's minisign signature against them, turning the
 * outcome into a SignatureReport. Both CheckFileSignature overloads go through CheckSignatureOf.
 * It reads and parses the signature file first and asks for the file's bytes through a callback
 * only afterwards, so a missing or damaged signature file needs no read of the signed file.
 */
#include "signature_check.h"

#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "key_files.h"
#include "signing/minisign_signature.h"

#include <functional>

namespace kvr {

namespace fs = std::filesystem;

Result<std::vector<TrustedKey>> LoadTrustedKeys(const std::vector<fs::path>& files) {
    std::vector<TrustedKey> keys;
    for (const fs::path& file : files) {
        auto key = LoadPublicKey(file);
        // The first unusable key file ends the load with its error, and the keys already read are
        // dropped.
        if (!key)
            return key.error();
        keys.push_back({file, *key});
    }
    return keys;
}

fs::path DefaultSignatureFile(const fs::path& file) {
    // This appends to the whole name rather than replacing the extension: a.zdc gives
    // a.zdc.minisig.
    return fs::path(file.string() + ".minisig");
}

namespace {

// The check with the file's bytes read only once a signature is there to check them against.
Result<SignatureReport> CheckSignatureOf(const std::function<Result<ByteView>()>& fileBytes,
                                         const fs::path& signatureFile,
                                         const std::vector<TrustedKey>& keys) {
    SignatureReport report;
    report.signatureFile = signatureFile;
    auto text = ReadSmallTextFile(signatureFile);
    // Only NotFound becomes the answer "none"; other read errors, such as a path that is not a
    // regular file, are returned as errors.
    if (!text && text.error().code == ErrorCode::NotFound) {
        report.outcome = "none";
        report.reason = "no signature file " + ShortVisibleText(signatureFile.string());
        return report;
    }
    if (!text)
        return text.error();
    // A damaged signature file is an answer about the file, not a usage mistake.
    auto signature = signing::ParseSignature(*text, ShortVisibleText(signatureFile.string()));
    if (!signature) {
        report.outcome = "bad";
        report.reason = signature.error().message;
        return report;
    }
    // The file is read only here, after the signature has parsed; a read failure is an error, not
    // an answer.
    auto bytes = fileBytes();
    if (!bytes)
        return bytes.error();
    // publicKeys keeps the order of keys, so check.keyIndex also indexes keys and names the key
    // file.
    std::vector<signing::PublicKey> publicKeys;
    for (const TrustedKey& key : keys)
        publicKeys.push_back(key.key);
    const signing::SignatureCheck check = signing::CheckSignature(*bytes, *signature, publicKeys);
    report.keyId = signing::KeyIdText(signature->keyId);
    report.trustedComment = signature->trustedComment;
    report.reason = check.reason;
    switch (check.outcome) {
    case signing::SignatureOutcome::Good:
        report.outcome = "good";
        // Good and Bad both name the matched key file; UnknownKey leaves publicKey empty.
        report.publicKey = keys[check.keyIndex].file;
        break;
    case signing::SignatureOutcome::UnknownKey:
        report.outcome = "unknownKey";
        break;
    case signing::SignatureOutcome::Bad:
        report.outcome = "bad";
        report.publicKey = keys[check.keyIndex].file;
        break;
    }
    return report;
}

} // namespace

Result<SignatureReport> CheckFileSignature(const fs::path& file, const fs::path& signatureFile,
                                           const std::vector<TrustedKey>& keys) {
    // held outlives the callback's call inside CheckSignatureOf, so the view the callback returns
    // stays valid through the check.
    Bytes held;
    return CheckSignatureOf(
        [&]() -> Result<ByteView> {
            auto bytes = ReadWholeFile(file);
            if (!bytes)
                return bytes.error();
            held = std::move(bytes).value();
            return ByteView(held);
        },
        signatureFile, keys);
}

Result<SignatureReport> CheckFileSignature(ByteView fileBytes, const fs::path& signatureFile,
                                           const std::vector<TrustedKey>& keys) {
    // Only the view is captured; the bytes stay with the caller.
    return CheckSignatureOf([fileBytes]() -> Result<ByteView> { return fileBytes; }, signatureFile,
                            keys);
}

} // namespace kvr
