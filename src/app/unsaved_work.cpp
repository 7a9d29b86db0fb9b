#include "app/main_window.h"

#include "ui/dialog_services.h"

namespace kvr {

// Asks before a modified design is left: Yes leaves it as it is, No makes its file first,
// Cancel stays. A save the user cancelled leaves the design only where the caller says so.
bool frmMain::MayDropDesign(const QString& question, bool goOnAfterCancelledSave) {
    if (project_->IsEmpty() || !modified_)
        return true;
    const int answer = MsgBoxCentered(question, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        return true;
    if (answer != IDNO)
        return false;
    // A save that could not be made keeps the design open.
    const MakeOutcome outcome = MakeFile(false);
    return outcome == MakeOutcome::Made ||
           (goOnAfterCancelledSave && outcome == MakeOutcome::Cancelled);
}

} // namespace kvr
