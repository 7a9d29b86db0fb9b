#include "app/main_window.h"

#include "ui/dialog_services.h"

using namespace Qt::StringLiterals;

namespace kvr {

bool frmMain::HasUnsavedWork() const {
    return !project_->IsEmpty() && modified_;
}

// New and Open ask in plain words: Save makes the design's file first (an untitled design
// asks for a name; cancelling that, or a make that fails, stays), Don't Save drops the
// work, Cancel stays.
bool frmMain::MayDropDesign(const QString& beforeWhat) {
    if (!HasUnsavedWork())
        return true;
    const int answer =
        MsgBoxCentered(u"Save changes to "_s + designFileName_ + u" before "_s + beforeWhat + u'?',
                       MB_SAVEDONTSAVECANCEL | MB_ICONQUESTION);
    if (answer == IDDONTSAVE)
        return true;
    if (answer != IDSAVE)
        return false;
    return MakeFile(false) == MakeOutcome::Made;
}

// Exit asks as it always has: Yes leaves the work, No makes the file first, Cancel stays.
// A make that could not be done keeps the window; cancelling the Save As still closes it.
bool frmMain::MayLeave() {
    if (!HasUnsavedWork())
        return true;
    const int answer =
        MsgBoxCentered(u"Exit without save changes?"_s, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        return true;
    if (answer != IDNO)
        return false;
    const MakeOutcome outcome = MakeFile(false);
    return outcome == MakeOutcome::Made || outcome == MakeOutcome::Cancelled;
}

} // namespace kvr
