/*
 * Runs the signing on a worker inside a progress window with the single step Signing, which
 * reports at 0, at one half and at 1. A report that returns false ends the work with a Cancelled
 * error, but only before the key is opened and before the file is read; after that the signature
 * text is produced without another check.
 */
#include "app/signing_in_background.h"

#include "app/background_work.h"
#include "report/file_to_sign.h"

using namespace Qt::StringLiterals;

namespace kvr {

namespace fs = std::filesystem;

namespace {

Error Stopped() {
    return MakeError(ErrorCode::Cancelled, "signing was stopped");
}

Result<std::string> SignOnWorker(const fs::path& file, const SignerOpener& open,
                                 const ProgressFn& progress) {
    if (!ReportProgress(progress, ProgressStep::Signing, 0))
        return Stopped();
    auto signer = open();
    if (!signer)
        return signer.error();
    if (!ReportProgress(progress, ProgressStep::Signing, 0.5))
        return Stopped();
    auto toSign = ReadFileToSign(file);
    if (!toSign)
        return toSign.error();
    auto text = SignatureTextFor(*toSign, **signer);
    ReportProgress(progress, ProgressStep::Signing, 1);
    return text;
}

} // namespace

Result<std::string> SignInBackground(QWidget* owner, const QString& designName,
                                     const fs::path& file, const SignerOpener& open) {
    // This stays the Stopped error unless the worker body assigns the result of SignOnWorker.
    Result<std::string> text = Stopped();
    RunInBackground(owner, u"Signing "_s + designName, {ProgressStep::Signing},
                    [&](const ProgressFn& progress) { text = SignOnWorker(file, open, progress); });
    return text;
}

} // namespace kvr
