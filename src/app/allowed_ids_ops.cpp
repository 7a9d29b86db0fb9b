#include "allowed_ids/allowed_ids_window.h"
#include "app/main_window.h"
#include "editors/family_editor.h"

namespace kvr {

void frmMain::EditAllowedIds() {
    // One window for the whole run: Escape only hides it, and the next opening shows
    // the grid as it was left.
    if (!allowedIdsWindow_)
        allowedIdsWindow_ = new frmAllowedPlcIds(allowedPlcIds_, services_.messages, this);
    allowedIdsWindow_->ShowModal();
    if (hosted_)
        hosted_->SetLockPicture(allowedPlcIds_.size() >= 2);
    UpdateCommandState();
}

} // namespace kvr
