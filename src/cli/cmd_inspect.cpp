#include "commands.h"

#include "design_export.h"

#include "base/visible_text.h"
#include "contents_check.h"
#include "dlfile/download_file.h"
#include "dlfile/file_io.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_sections.h"
#include "file_report.h"
#include "key_files.h"
#include "signing/minisign_signature.h"

#include <cstdio>
#include <map>
#include <string>

namespace kvr::cli {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Field paths and values of a report in its own order; sections by name, with their
// length and hash (where a section starts follows from the ones before it).
void Flatten(const ordered_json& v, const std::string& path,
             std::vector<std::pair<std::string, std::string>>& fields) {
    if (v.is_object()) {
        for (const auto& item : v.items())
            Flatten(item.value(), path + "." + item.key(), fields);
    } else {
        fields.emplace_back(path, v.dump());
    }
}

std::vector<std::pair<std::string, std::string>> ComparableFields(const ordered_json& report) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& item : report.items()) {
        const std::string& key = item.key();
        if (key == "file" || key == "fileSize")
            continue; // where the file lies and how it was packed are not its content
        if (key == "sections") {
            for (const auto& s : item.value()) {
                const std::string name = "sections." + s["name"].get<std::string>();
                fields.emplace_back(name + ".length", s["length"].dump());
                fields.emplace_back(name + ".sha256", s["sha256"].dump());
            }
            continue;
        }
        Flatten(item.value(), key, fields);
    }
    return fields;
}

} // namespace

int RunInfo(const fs::path& file, bool asJson, std::ostream& out, std::ostream& err) {
    auto opened = OpenForReport(file);
    if (!opened)
        return Fail(err, "info", opened.error().message);
    const ordered_json report = DescribeFile(*opened, file.string());
    if (asJson)
        out << report.dump(2) << '\n';
    else
        out << DescribeAsText(report);
    return kExitOk;
}

namespace {

struct SignatureReport {
    std::string outcome; // "good", "none", "unknownKey", "bad"
    fs::path signatureFile;
    std::string keyId;
    std::string publicKey; // the key file that matched
    std::string trustedComment;
    std::string reason;
};

// Reads the keys and the signature and checks the file's bytes. An unusable key file, or a
// signature file that cannot be read, is bad input (nullopt and the error set).
std::optional<SignatureReport> CheckFileSignature(const VerifyArgs& args, Error& error) {
    std::vector<signing::PublicKey> keys;
    for (const fs::path& path : args.publicKeys) {
        auto key = LoadPublicKey(path);
        if (!key) {
            error = key.error();
            return std::nullopt;
        }
        keys.push_back(*key);
    }
    SignatureReport report;
    report.signatureFile = args.signature.value_or(fs::path(args.file.string() + ".minisig"));
    auto text = ReadSmallTextFile(report.signatureFile);
    if (!text && text.error().code == ErrorCode::NotFound) {
        report.outcome = "none";
        report.reason = "no signature file " + ShortVisibleText(report.signatureFile.string());
        return report;
    }
    if (!text) {
        error = text.error();
        return std::nullopt;
    }
    // A damaged signature file is an answer about the file, not a usage mistake.
    auto signature =
        signing::ParseSignature(*text, ShortVisibleText(report.signatureFile.string()));
    if (!signature) {
        report.outcome = "bad";
        report.reason = signature.error().message;
        return report;
    }
    auto bytes = ReadWholeFile(args.file);
    if (!bytes) {
        error = bytes.error();
        return std::nullopt;
    }
    const signing::SignatureCheck check = signing::CheckSignature(*bytes, *signature, keys);
    report.keyId = signing::KeyIdText(signature->keyId);
    report.trustedComment = signature->trustedComment;
    report.reason = check.reason;
    switch (check.outcome) {
    case signing::SignatureOutcome::Good:
        report.outcome = "good";
        report.publicKey = args.publicKeys[check.keyIndex].string();
        break;
    case signing::SignatureOutcome::UnknownKey:
        report.outcome = "unknownKey";
        break;
    case signing::SignatureOutcome::Bad:
        report.outcome = "bad";
        report.publicKey = args.publicKeys[check.keyIndex].string();
        break;
    }
    return report;
}

ordered_json VerifyJson(const VerifyArgs& args, const ContentsCheck& contents,
                        const std::optional<SignatureReport>& signature, bool ok) {
    ordered_json doc;
    // Paths, names and messages may hold any bytes; JsonSafeText keeps the document valid.
    doc["file"] = JsonSafeText(args.file.string());
    doc["ok"] = ok;
    ordered_json c;
    c["ok"] = contents.ok;
    c["header"] = contents.version ? std::string(1, contents.version) : std::string();
    c["streamLength"] = contents.streamLength;
    c["problem"] = JsonSafeText(contents.problem);
    c["note"] = JsonSafeText(contents.note);
    doc["contents"] = c;
    if (!signature) {
        doc["signature"] = nullptr;
        return doc;
    }
    ordered_json s;
    s["outcome"] = signature->outcome;
    s["signatureFile"] = JsonSafeText(signature->signatureFile.string());
    s["keyId"] = signature->keyId;
    s["publicKey"] = JsonSafeText(signature->publicKey);
    s["trustedComment"] = JsonSafeText(signature->trustedComment);
    s["reason"] = JsonSafeText(signature->reason);
    doc["signature"] = s;
    return doc;
}

} // namespace

int RunVerify(const VerifyArgs& args, std::ostream& out, std::ostream& err) {
    const fs::path& file = args.file;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return Fail(err, "verify", ShortVisibleText(file.string()) + ": file not found");
    // Something other than a file is bad input, not a file that fails the check.
    if (!fs::is_regular_file(file, ec))
        return Fail(err, "verify", ShortVisibleText(file.string()) + ": not a file");
    if (args.signature && args.publicKeys.empty())
        return Fail(err, "verify", "--sig needs at least one --pubkey to check it against");

    std::optional<SignatureReport> signature;
    if (!args.publicKeys.empty()) {
        Error error{ErrorCode::BadInput, {}};
        signature = CheckFileSignature(args, error);
        if (!signature)
            return Fail(err, "verify", error.message);
    }
    const ContentsCheck contents = CheckContents(file);
    const bool ok = contents.ok && (!signature || signature->outcome == "good");

    if (args.json) {
        out << VerifyJson(args, contents, signature, ok).dump(2) << '\n';
        return ok ? kExitOk : kExitNo;
    }
    // Each answer is one line, whatever the path, the note or the comments hold.
    const auto say = [&](const std::string& line) { out << VisibleText(line) << '\n'; };
    const std::string shown = ShortVisibleText(file.string());
    if (contents.ok)
        say(file.string() + ": ok (header '" + contents.version + "', " +
            std::to_string(contents.streamLength) + "-byte inner stream)");
    else
        Fail(err, "verify", contents.problem);
    if (!contents.note.empty())
        say(file.string() +
            ": note: zdc make would refuse the design zdc extract writes: " + contents.note);
    if (signature) {
        const SignatureReport& s = *signature;
        if (s.outcome == "good")
            say(file.string() + ": good signature by key " + s.keyId + " (" + s.publicKey +
                "); trusted comment: " + s.trustedComment);
        else if (s.outcome == "none")
            Fail(err, "verify", shown + ": no signature: " + s.reason);
        else if (s.outcome == "unknownKey")
            Fail(err, "verify", shown + ": signature by an unknown key: " + s.reason);
        else
            Fail(err, "verify", shown + ": bad signature: " + s.reason);
    }
    return ok ? kExitOk : kExitNo;
}

int RunDiff(const fs::path& a, const fs::path& b, std::ostream& out, std::ostream& err) {
    auto openedA = OpenForInspection(a);
    if (!openedA)
        return Fail(err, "diff", openedA.error().message);
    auto openedB = OpenForInspection(b);
    if (!openedB)
        return Fail(err, "diff", openedB.error().message);
    const auto fieldsA = ComparableFields(DescribeFile(*openedA, a.string()));
    const auto fieldsB = ComparableFields(DescribeFile(*openedB, b.string()));
    std::map<std::string, std::string> lookupB(fieldsB.begin(), fieldsB.end());
    int differences = 0;
    for (const auto& [path, valueA] : fieldsA) {
        const auto it = lookupB.find(path);
        const std::string valueB = it == lookupB.end() ? "(none)" : it->second;
        if (valueA == valueB)
            continue;
        // The values are JSON, but JSON keeps C1 controls as they are.
        out << VisibleText(path + ": A " + valueA + ", B " + valueB) << '\n';
        ++differences;
    }
    return differences == 0 ? kExitOk : kExitNo;
}

} // namespace kvr::cli
