#include "allowed_ids/allowed_ids_window.h"
#include "app/main_window.h"
#include "editors/family_editor.h"
#include "ui/window_fit.h"

namespace kvr {

void frmMain::EditAllowedIds() {
    // One window per design: Escape only hides it, and the next opening shows the grid as
    // it was left; another design starts with a fresh one.
    if (!allowedIdsWindow_) {
        allowedIdsWindow_ =
            new frmAllowedPlcIds(allowedPlcIds_, services_.messages, services_.files, this);
        FitWindowToScreen(*allowedIdsWindow_);
    }
    const Bytes before = allowedPlcIds_;
    allowedIdsWindow_->ShowModal();
    // The list is part of the design: a changed one is work to save.
    if (allowedPlcIds_ != before)
        modified_ = true;
    if (hosted_)
        hosted_->SetLockPicture(allowedPlcIds_.size() >= 2);
    UpdateCommandState();
}

} // namespace kvr
