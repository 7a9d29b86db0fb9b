#include "file_to_sign.h"

#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "dlfile/packing.h"
#include "report/contents_check.h"
#include "report/file_signature.h"
#include "dlfile/content_hasher.h"

namespace kvr {

namespace fs = std::filesystem;

Result<FileToSign> ReadFileToSign(const fs::path& file) {
    const std::string shown = ShortVisibleText(file.string());
    std::error_code ec;
    if (!fs::exists(file, ec))
        return MakeError(ErrorCode::NotFound, shown + ": file not found");
    if (!fs::is_regular_file(file, ec))
        return MakeError(ErrorCode::BadInput, shown + ": not a file");
    // Only what opens as a download file is signed, by the same check as verify's: a
    // signature vouches for a file a field tool can load.
    const ContentsCheck contents = CheckContents(file, false);
    if (!contents.ok) {
        std::string problem = contents.problem;
        if (problem.rfind(shown + ": ", 0) == 0)
            problem.erase(0, shown.size() + 2);
        return MakeError(ErrorCode::BadInput,
                         shown + ": not a usable download file, so nothing was signed: " + problem);
    }
    auto bytes = ReadWholeFile(file);
    if (!bytes)
        return MakeError(bytes.error().code, shown + ": " + bytes.error().message);
    auto stream = UnpackFile(*bytes, nullptr, false);
    if (!stream)
        return MakeError(ErrorCode::BadInput,
                         shown + ": not a usable download file: " + stream.error().message);
    FileToSign result;
    result.contentId = Sha256Hex(*stream);
    result.fileName = file.filename().string();
    result.bytes = std::move(*bytes);
    return result;
}

Result<std::string> SignatureTextFor(const FileToSign& file, signing::Signer& signer,
                                     const std::string& untrustedComment,
                                     std::optional<std::int64_t> timestamp) {
    return SignDownloadFile(file.bytes, file.fileName, file.contentId, signer, untrustedComment,
                            timestamp);
}

} // namespace kvr
