#include "allowed_ids/allowed_ids_window.h"
#include "app/main_window.h"
#include "editors/family_editor.h"

namespace kvr {

// What the window holds for the design it had: none of it may reach the next design's file
// unseen. The rows left in the allowed-IDs window by Escape go with the window; the
// favourites taken from the settings dialog go too, so the next file carries the
// favourites of the design it is made from.
void frmMain::ForgetEarlierDesign() {
    delete allowedIdsWindow_;
    allowedIdsWindow_ = nullptr;
    ethFavorites_.clear();
    favoritesTaken_ = false;
    ShowSignatureOf({});
}

// An editor without the allowed-IDs button cannot show a list: its design carries none.
void frmMain::DropIdsTheEditorHides() {
    if (hosted_ && !OfferOf(project_->PlcType()).allowedIds)
        allowedPlcIds_.clear();
}

} // namespace kvr
