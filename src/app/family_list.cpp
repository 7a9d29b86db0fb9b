#include "app/main_window.h"

#include "app/editor_scroll_area.h"

#include "editors/family_editor.h"
#include "project/plc_family.h"
#include "ui/dialog_services.h"
#include "ui/window_fit.h"

#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

void frmMain::FillFamilyList() {
    cboPlcFamily_->clear();
    for (const FamilyInfo& family : FamilyListEntries())
        cboPlcFamily_->addItem(
            QString::fromUtf8(family.listText.data(), qsizetype(family.listText.size())),
            static_cast<int>(family.value));
}

bool frmMain::ShowFamilyInList(std::int32_t family) {
    for (int i = 0; i < cboPlcFamily_->count(); ++i) {
        if (cboPlcFamily_->itemData(i).toInt() == family) {
            cboPlcFamily_->setCurrentIndex(i);
            familyListIndex_ = i;
            return true;
        }
    }
    return false;
}

void frmMain::ChangeFamily(int listIndex) {
    const std::int32_t family = cboPlcFamily_->itemData(listIndex).toInt();
    if (family == project_->PlcType())
        return;
    if (!project_->IsEmpty() && modified_) {
        const int answer = MsgBoxCentered(u"This will Reset your Configuration. Procced?"_s,
                                          MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            // A family without a list entry leaves the entry shown before the pick.
            if (!ShowFamilyInList(project_->PlcType()))
                cboPlcFamily_->setCurrentIndex(familyListIndex_);
            return;
        }
    }
    familyListIndex_ = listIndex;
    project_->Reset();
    project_->ForgetFileHeader();
    project_->SetPlcType(family);
    modified_ = false;
    ForgetEarlierDesign();
    UpdateCommandState();
    HostFamilyEditor();
    DropIdsTheEditorHides();
    ShowProject();
}

void frmMain::HostFamilyEditor() {
    const std::string_view editorName = EditorNameOf(project_->PlcType());
    switching_ = true;
    // A fresh editor every time, even for the same form.
    if (hosted_) {
        currFormLayout_->removeWidget(hosted_);
        delete hosted_.data();
    }
    // A fresh editor offers every option again.
    optionsOutOfReach_ = {};
    hosted_ = CreateFamilyEditor(editorName, *this, idCurrForm_);
    if (hosted_) {
        currFormLayout_->addWidget(hosted_);
        hosted_->show();
        KeepButtonsAfterEditor();
    }
    switching_ = false;
    FitToEditor();
}

void frmMain::KeepButtonsAfterEditor() {
    // A new editor joins the end of the window's tab chain, behind "Make File" and "Exit";
    // the buttons belong after it.
    QWidget* last = nullptr;
    for (QWidget* w = hosted_->nextInFocusChain(); hosted_->isAncestorOf(w);
         w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            last = w;
    if (!last)
        return;
    QWidget::setTabOrder(last, cmdSaveFile_);
    QWidget::setTabOrder(cmdSaveFile_, cmdExit_);
}

void frmMain::FitToEditor() {
    if (isMaximized() || isFullScreen())
        return;
    // The exchange of editors is laid out at once, not on the next event, so that the
    // window takes the new editor's size right away.
    if (hosted_)
        hosted_->updateGeometry();
    idCurrForm_->updateGeometry();
    editorArea_->updateGeometry();
    centralWidget()->updateGeometry();
    for (QLayout* level :
         {static_cast<QLayout*>(currFormLayout_), centralWidget()->layout(), layout()}) {
        level->invalidate();
        level->activate();
    }
    // Never taller or wider than the screen: the editor scrolls instead, and the buttons
    // below it stay in reach.
    resize(SizeWithinScreen(*this, sizeHint().expandedTo(minimumSizeHint())));
    if (isVisible())
        FitWindowToScreen(*this);
}

} // namespace kvr
