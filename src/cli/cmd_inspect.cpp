/*
 * Implements the info, verify and diff commands over one or more files. Each command reads files
 * through the report readers and reports a file that fails through Fail, while the other files go
 * on. Exit codes of several files are combined with WorstExitCode. In JSON, several files give one
 * array and one file gives its single object, and the paths and messages added here go through
 * JsonSafeText. Text lines go through VisibleText, so no value can break a line. verify reads each
 * file once and answers contents, signature and unit from that one reading.
 */
#include "commands.h"

#include "base/visible_text.h"
#include "dlfile/file_reader.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_sections.h"
#include "project/id_list_text.h"
#include "report/contents_check.h"
#include "report/design_export.h"
#include "report/file_diff.h"
#include "report/file_report.h"
#include "report/signature_check.h"
#include "report/unit_acceptance.h"
#include "signing/minisign_signature.h"

#include <cstdio>
#include <map>
#include <string>

namespace kvr::cli {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// The entry of a file that could not be used, in the array of several files' answers:
// the file, for verify its "ok" (false), and why.
ordered_json UnusableFileJson(const fs::path& file, const std::string& message,
                              bool withOk = false) {
    ordered_json j;
    j["file"] = JsonSafeText(file.string());
    // ok is added only for verify's entries, where every other entry carries one.
    if (withOk)
        j["ok"] = false;
    j["error"] = JsonSafeText(message);
    return j;
}

} // namespace

int RunInfo(const std::vector<fs::path>& files, bool asJson, std::ostream& out, std::ostream& err) {
    // One answer per file: a file that cannot be read is said on err and the others go on.
    int code = kExitOk;
    ordered_json reports = ordered_json::array();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path& file = files[i];
        KeepFieldSections sink;
        auto opened = ReadFileForReport(file, sink);
        if (!opened) {
            code = WorstExitCode(code, Fail(err, "info", opened.error().message));
            // With a single file the failure goes to err only. A lone object is printed only for a
            // file that opened, so out gets nothing.
            if (files.size() > 1)
                reports.push_back(UnusableFileJson(file, opened.error().message));
            continue;
        }
        const ordered_json report = DescribeFile(*opened, file.string());
        if (asJson)
            reports.push_back(report);
        else
            out << (i > 0 ? "\n" : "") << DescribeAsText(report);
    }
    if (asJson && files.size() > 1)
        out << reports.dump(2) << '\n';
    else if (asJson && !reports.empty())
        out << reports.front().dump(2) << '\n';
    return code;
}

namespace {

// The unit answer: asked for unit, and the file's allowed IDs when it opens.
struct UnitAnswer {
    std::uint32_t unitId = 0;
    std::optional<UnitAcceptance> acceptance; // nullopt: the file does not open
    std::string reason;

    // A file that did not open has no acceptance, so it is never allowed.
    bool Allowed() const { return acceptance && acceptance->allowed; }
};

ordered_json VerifyJson(const fs::path& file, const ContentsCheck& contents,
                        const std::optional<SignatureReport>& signature,
                        const std::optional<UnitAnswer>& unit, bool ok) {
    ordered_json doc;
    // Paths, names and messages may hold any bytes; JsonSafeText keeps the document valid.
    doc["file"] = JsonSafeText(file.string());
    doc["ok"] = ok;
    ordered_json c;
    c["ok"] = contents.ok;
    // A version of 0 is shown as an empty string.
    c["header"] = contents.version ? std::string(1, contents.version) : std::string();
    c["streamLength"] = contents.streamLength;
    c["problem"] = JsonSafeText(contents.problem);
    c["note"] = JsonSafeText(contents.note);
    doc["contents"] = c;
    if (!unit) {
        doc["unit"] = nullptr;
    } else {
        ordered_json u;
        u["id"] = unit->unitId;
        u["ok"] = unit->Allowed();
        u["allowedIds"] =
            unit->acceptance ? ordered_json(unit->acceptance->allowedIds) : ordered_json(nullptr);
        u["reason"] = JsonSafeText(unit->reason);
        doc["unit"] = u;
    }
    if (!signature) {
        // With no --pubkey given, signature is null rather than an object.
        doc["signature"] = nullptr;
        return doc;
    }
    ordered_json s;
    s["outcome"] = signature->outcome;
    s["signatureFile"] = JsonSafeText(signature->signatureFile.string());
    s["keyId"] = signature->keyId;
    s["publicKey"] = JsonSafeText(signature->publicKey.string());
    s["trustedComment"] = JsonSafeText(signature->trustedComment);
    s["reason"] = JsonSafeText(signature->reason);
    doc["signature"] = s;
    return doc;
}

} // namespace

namespace {

// One file's answer: its lines on out and err, or its object added to answers.
int VerifyOne(const fs::path& file, const VerifyArgs& args, const std::vector<TrustedKey>& keys,
              std::optional<std::uint32_t> unitId, bool many, ordered_json& answers,
              std::ostream& out, std::ostream& err) {
    const auto unusable = [&](const std::string& message) {
        // Only a JSON run over several files gets an entry here. A lone file's failure goes to err
        // alone, as in info.
        if (args.json && many)
            answers.push_back(UnusableFileJson(file, message, true));
        return Fail(err, "verify", message);
    };
    std::error_code ec;
    // Both tests follow links, and an error in ec makes them false, so a path that cannot be
    // examined is reported as not found or not a file.
    if (!fs::exists(file, ec))
        return unusable(ShortVisibleText(file.string()) + ": file not found");
    // Something other than a file is bad input, not a file that fails the check.
    if (!fs::is_regular_file(file, ec))
        return unusable(ShortVisibleText(file.string()) + ": not a file");

    // One reading answers all three: the contents, the signature over the bytes as read, and
    // the unit by the allowed IDs decoded.
    const bool checkSignature = !args.publicKeys.empty();
    const fs::path signatureFile = args.signature.value_or(DefaultSignatureFile(file));
    KeepEverySectionUnhashed contentsOnly;
    // Only the sink that is passed is used: contentsOnly when there are no keys, withSignature
    // when there are.
    CheckingSignature<KeepEverySectionUnhashed> withSignature(signatureFile, keys);
    Result<FileReading> reading = ReadDownloadFile(
        file, checkSignature ? static_cast<StreamSink&>(withSignature) : contentsOnly);
    std::optional<SignatureReport> signature;
    if (checkSignature) {
        // A file that could not be read is still answered for: its signature says so.
        auto checked = withSignature.report ? *withSignature.report
                                            : CheckFileSignature(file, signatureFile, keys);
        if (!checked)
            return unusable(checked.error().message);
        signature = *checked;
    }
    std::optional<OpenedFile> opened;
    // CheckContents takes the reading. opened is read below only when contents.ok.
    const ContentsCheck contents = CheckContents(file, std::move(reading), true, &opened);
    std::optional<UnitAnswer> unit;
    if (unitId) {
        unit = UnitAnswer{*unitId, std::nullopt, {}};
        if (!contents.ok) {
            unit->reason = "the file does not open, so no unit may take it";
        } else {
            unit->acceptance = CheckUnitAcceptance(opened->project, *unitId);
            unit->reason = unit->acceptance->reason;
        }
    }
    const bool ok =
        contents.ok && (!signature || signature->outcome == "good") && (!unit || unit->Allowed());

    if (args.json) {
        answers.push_back(VerifyJson(file, contents, signature, unit, ok));
        return ok ? kExitOk : kExitNo;
    }
    // Each answer is one line, whatever the path, the note or the comments hold.
    const auto say = [&](const std::string& line) { out << VisibleText(line) << '\n'; };
    const std::string shown = ShortVisibleText(file.string());
    // Lines on out carry the full path through say's VisibleText. Messages to err use the
    // shortened shown.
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
            say(file.string() + ": good signature by key " + s.keyId + " (" + s.publicKey.string() +
                "); trusted comment: " + s.trustedComment);
        else if (s.outcome == "none")
            Fail(err, "verify", shown + ": no signature: " + s.reason);
        else if (s.outcome == "unknownKey")
            Fail(err, "verify", shown + ": signature by an unknown key: " + s.reason);
        else
            Fail(err, "verify", shown + ": bad signature: " + s.reason);
    }
    if (unit && unit->Allowed()) {
        const auto& ids = unit->acceptance->allowedIds;
        say(file.string() + ": unit " + std::to_string(unit->unitId) + " may take it (" +
            (ids.empty() ? std::string("the allowed-ID list is empty")
                         : "its ID is in the allowed-ID list") +
            ")");
    } else if (unit && contents.ok) {
        Fail(err, "verify", shown + ": not for this unit: " + unit->reason);
    }
    // kExitNo marks a file that was read and checked but failed a check.
    return ok ? kExitOk : kExitNo;
}

} // namespace

int RunVerify(const VerifyArgs& args, std::ostream& out, std::ostream& err) {
    if (args.signature && args.publicKeys.empty())
        return Fail(err, "verify", "--sig needs at least one --pubkey to check it against");
    // One signature file cannot stand for several files, so this combination is refused before
    // anything is read.
    if (args.signature && args.files.size() > 1)
        return Fail(err, "verify",
                    "--sig names the signature of one file; with several files leave it out "
                    "(each FILE.ZDC.minisig is checked)");
    std::optional<std::uint32_t> unitId;
    if (args.unitId) {
        // A --unit-id that WholeIdValue cannot read is a usage error, reported through FailUsage.
        unitId = WholeIdValue(*args.unitId);
        if (!unitId)
            return FailUsage(err, "verify",
                             "--unit-id " + QuotedValue(*args.unitId) +
                                 ": not a unit ID (a whole number from 0 to 4294967295)");
    }
    // Keys are loaded once and shared by every file.
    auto keys = LoadTrustedKeys(args.publicKeys);
    if (!keys)
        return Fail(err, "verify", keys.error().message);

    const bool many = args.files.size() > 1;
    int code = kExitOk;
    ordered_json answers = ordered_json::array();
    for (const fs::path& file : args.files)
        code = WorstExitCode(code, VerifyOne(file, args, *keys, unitId, many, answers, out, err));
    if (args.json && many)
        out << answers.dump(2) << '\n';
    else if (args.json && !answers.empty())
        out << answers.front().dump(2) << '\n';
    return code;
}

int RunDiff(const fs::path& a, const fs::path& b, bool asJson, std::ostream& out,
            std::ostream& err) {
    // One sink object serves both reads.
    KeepFieldSections sink;
    auto openedA = ReadFileForReport(a, sink);
    if (!openedA)
        return Fail(err, "diff", openedA.error().message);
    auto openedB = ReadFileForReport(b, sink);
    if (!openedB)
        return Fail(err, "diff", openedB.error().message);
    ordered_json differences = ordered_json::array();
    for (const FieldDifference& d :
         CompareReports(DescribeFile(*openedA, a.string()), DescribeFile(*openedB, b.string()))) {
        if (asJson) {
            differences.push_back({{"field", d.field}, {"a", d.a}, {"b", d.b}});
            continue;
        }
        // The values are JSON, but JSON keeps C1 controls as they are.
        const std::string shownB = d.inB ? d.b.dump() : "(none)";
        out << VisibleText(d.field + ": A " + d.a.dump() + ", B " + shownB) << '\n';
        // In text mode only the field names are kept, so the emptiness test below still decides
        // the exit code.
        differences.push_back(d.field);
    }
    if (asJson) {
        ordered_json doc;
        doc["a"] = JsonSafeText(a.string());
        doc["b"] = JsonSafeText(b.string());
        doc["same"] = differences.empty();
        doc["differences"] = differences;
        out << doc.dump(2) << '\n';
    }
    // kExitNo whenever any field differs, in either mode.
    return differences.empty() ? kExitOk : kExitNo;
}

} // namespace kvr::cli
