#include "commands.h"

#include "design_export.h"

#include "base/visible_text.h"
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

std::string Hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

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

// Whether the file unpacks, its header checksum holds and it decodes.
struct ContentsCheck {
    bool ok = false;
    char version = 0;
    std::size_t streamLength = 0;
    std::string problem; // when not ok
    std::string note;    // why zdc make would refuse the design extract writes; empty: it would not
};

ContentsCheck CheckContents(const fs::path& file) {
    ContentsCheck check;
    // Unpacked in parts: the design check below takes each section as a buffer of its own,
    // and so gets them without a copy.
    auto parts = ReadDownloadFileParts(file);
    if (!parts) {
        check.problem = "does not unpack: " + parts.error().message;
        return check;
    }
    const StreamLayout& layout = parts->layout;
    check.streamLength = layout.sections.back().end;
    check.version = static_cast<char>(layout.version);
    if (!layout.ChecksumHolds()) {
        check.problem = ShortVisibleText(file.string()) +
                        ": header checksum does not hold: stored " + Hex32(layout.storedChecksum) +
                        " at offset 0, computed " + Hex32(layout.computedChecksum) + " over the " +
                        std::to_string(layout.headerLength) + "-byte header";
        return check;
    }
    // The report's design: its fields; the sections stay in the parts.
    OpenedFile opened;
    opened.layout = layout;
    opened.project.Reset();
    if (auto loaded = LoadStreamFields(opened.project, parts->head, parts->prefix, parts->contents);
        !loaded) {
        check.problem = ShortVisibleText(file.string()) +
                        ": inner stream does not decode: " + loaded.error().message;
        return check;
    }
    // The family decides how every section is read; a value outside the table is no
    // design this program can make or a field tool can place.
    const std::int32_t family = opened.project.PlcType();
    if (FindFamily(family) == nullptr) {
        check.problem = ShortVisibleText(file.string()) + ": the PLC family value " +
                        std::to_string(family) +
                        " at byte 5 of the inner stream is not a known family";
        return check;
    }
    // What extract writes must make again, or the user hears why not before relying on it.
    if (auto why = WhyNotMadeAgain(opened, &parts->contents))
        check.note = *why;
    check.ok = true;
    return check;
}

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
