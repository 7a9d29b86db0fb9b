/*
 * Builds the trusted comment from the file name, content ID and an optional timestamp, then signs
 * the packed file's bytes with it through the signing library and returns the formatted .minisig
 * text.
 */
#include "report/file_signature.h"

#include "signing/encoding.h"
#include "signing/minisign_signature.h"

namespace kvr {

// Fields are separated by tabs, with the timestamp first when given; name a.zdc, ID abc and time
// 100 give "timestamp:100", tab, "file:a.zdc", tab, "contentId:abc".
std::string TrustedCommentFor(const std::string& fileName, const std::string& contentId,
                              std::optional<std::int64_t> timestamp) {
    std::string text;
    if (timestamp)
        text = "timestamp:" + std::to_string(*timestamp) + "\t";
    return text + "file:" + fileName + "\tcontentId:" + contentId;
}

Result<std::string> SignDownloadFile(ByteView fileBytes, const std::string& fileName,
                                     const std::string& contentId, signing::Signer& signer,
                                     const std::string& untrustedComment,
                                     std::optional<std::int64_t> timestamp) {
    // The name is a field of the trusted comment; a tab would end the field.
    if (fileName.find('\t') != std::string::npos || !signing::IsPrintableComment(fileName))
        return MakeError(ErrorCode::InvalidArgument,
                         "the file name holds a tab, a control character or bytes that are not "
                         "UTF-8, so it cannot go into the trusted comment; rename the file");
    // An empty untrusted comment becomes a default that names the signer's key ID; a comment that
    // is given is passed on unchanged.
    const std::string comment = untrustedComment.empty()
                                    ? "signature from zdc, key " + signing::KeyIdText(signer.Id())
                                    : untrustedComment;
    auto signature = signing::SignMessage(
        fileBytes, signer, TrustedCommentFor(fileName, contentId, timestamp), comment);
    // The signing library's error is returned as it is.
    if (!signature)
        return signature.error();
    return signing::FormatSignature(*signature);
}

} // namespace kvr
