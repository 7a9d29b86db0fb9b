#include "allowed_ids/allowed_ids_window.h"
#include "app/main_window.h"
#include "editors/family_editor.h"
#include "project/family_offer.h"

#include <QWidget>

using namespace Qt::StringLiterals;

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
}

// An editor without the allowed-IDs button cannot show a list: its design carries none.
void frmMain::DropIdsTheEditorHides() {
    if (hosted_ && !hosted_->findChild<QWidget*>(u"cmdSetPlcIds"_s))
        allowedPlcIds_.clear();
}

// A file made from a cut application image holds no upload data or data tables: the
// options that would send them stay out of reach while that image is the design's.
void frmMain::KeepImageOptionsOutOfReach() {
    if (!hosted_)
        return;
    const FamilyOffer* offer = OfferOfEditor(frnCurrentForm().toStdString());
    if (offer == nullptr)
        return;
    if (!project_->WithUpload && offer->backupAndUpload)
        if (auto* upload = hosted_->findChild<QWidget*>(u"chkUpload"_s))
            upload->setEnabled(false);
    if (!project_->WithDataTables && offer->dataTables)
        if (auto* dataTables = hosted_->findChild<QWidget*>(u"chkDT"_s))
            dataTables->setEnabled(false);
}

// A newly chosen application file is whole again.
void frmMain::BringImageOptionsBack() {
    if (!hosted_)
        return;
    for (const QString& name : {u"chkUpload"_s, u"chkDT"_s})
        if (auto* option = hosted_->findChild<QWidget*>(name))
            option->setEnabled(true);
}

} // namespace kvr
