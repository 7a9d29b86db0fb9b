#include "file_to_sign.h"

#include "base/visible_text.h"
#include "report/contents_check.h"
#include "report/file_signature.h"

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
    // signature vouches for a file a field tool can load. One reading gives the check, the
    // content ID and the bytes signed.
    WithContainer<KeepFieldSections> sink;
    std::optional<OpenedFile> opened;
    const ContentsCheck contents =
        CheckContents(file, ReadDownloadFile(file, sink), false, &opened);
    if (!contents.ok) {
        std::string problem = contents.problem;
        if (problem.rfind(shown + ": ", 0) == 0)
            problem.erase(0, shown.size() + 2);
        return MakeError(ErrorCode::BadInput,
                         shown + ": not a usable download file, so nothing was signed: " + problem);
    }
    FileToSign result;
    result.contentId = opened->contentId;
    result.fileName = file.filename().string();
    result.bytes = std::move(sink.container);
    return result;
}

Result<std::string> SignatureTextFor(const FileToSign& file, signing::Signer& signer,
                                     const std::string& untrustedComment,
                                     std::optional<std::int64_t> timestamp) {
    return SignDownloadFile(file.bytes, file.fileName, file.contentId, signer, untrustedComment,
                            timestamp);
}

} // namespace kvr
