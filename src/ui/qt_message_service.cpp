/*
 * Maps MessageService flag values onto a QMessageBox and maps the clicked button back to an answer
 * code. Show builds a modal box on the stack with plain text, takes the icon from the high flag
 * bits and the buttons from the low ones, widens the box so the title fits, and centres it over
 * the owner's top-level window as it is shown. The three mapping functions keep no state and can
 * be checked without any box.
 */
#include "ui/qt_message_service.h"

#include "ui/message_box_placement.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Moves itself over its owner once its final size is known and before it is mapped, so
// the box never appears elsewhere first.
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(QWidget* owner) : QMessageBox(owner), owner_(owner) {}

protected:
    // The base showEvent runs first so the box has its final size; an owner that is hidden, or
    // destroyed (the QPointer is then null), leaves Qt's own placement.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (owner_ && owner_->isVisible())
            move(CenteredOverWindow(owner_->window()->frameGeometry(), frameGeometry().size()));
    }

private:
    QPointer<QWidget> owner_;
};

// The box sizes itself to its text; a spacer as wide as the title keeps the title bar from
// eliding it. Room is left for the title bar's icon and buttons; never wider than the screen.
void KeepTitleWhole(QMessageBox& box) {
    // QMessageBox lays itself out in a grid; any other layout leaves the box as it is.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QFontMetrics metrics(box.font());
    // Six line heights of slack leave room for the title bar's icon and buttons; the cap is 90% of
    // the screen, so 2000 px on a 1920 px wide screen becomes 1728.
    int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    // The spacer takes a new row below all the others and spans every column, so it sets a minimum
    // width without moving the content.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

QMessageBox::StandardButtons ButtonsOfFlags(int flags) {
    // The low four bits pick the buttons; values 2 and 5 have no MsgFlags name but still map to
    // button sets, and MB_OK and unknown values get a single OK.
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case 2:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case 5:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MB_SAVEDONTSAVECANCEL:
        return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOfFlags(int flags) {
    // The high four bits pick the icon: MB_YESNO | MB_ICONQUESTION = 36 gives Question here and
    // Yes and No from the low bits.
    switch (flags & 0xF0) {
    case MB_ICONCRITICAL:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int AnswerOfButton(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // Abort, Retry and Ignore give 3, 4 and 5, codes that have no MsgAnswer name.
    case QMessageBox::Abort:
        return 3;
    case QMessageBox::Retry:
        return 4;
    case QMessageBox::Ignore:
        return 5;
    case QMessageBox::Save:
        return IDSAVE;
    case QMessageBox::Discard:
        return IDDONTSAVE;
    // Cancel, and any button not listed above, reads as IDCANCEL.
    default:
        return IDCANCEL;
    }
}

int QtMessageService::Show(QWidget* owner, const QString& title, const QString& text, int flags) {
    CentredMessageBox box(owner);
    box.setObjectName(u"msgBox"_s);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    // Windows line ends become plain newlines, so the plain-text box shows no extra carriage
    // returns.
    shown.replace(u"\r\n"_s, u"\n"_s);
    box.setText(shown);
    box.setIcon(IconOfFlags(flags));
    box.setStandardButtons(ButtonsOfFlags(flags));
    // Discard takes the place of Don't Save, so its caption is replaced; only
    // MB_SAVEDONTSAVECANCEL puts it in the box.
    if (QAbstractButton* discard = box.button(QMessageBox::Discard))
        discard->setText(u"Don't Save"_s);
    // Called after the buttons are set, so the spacer row is added below the finished grid.
    KeepTitleWhole(box);
    box.exec();
    // A clicked button that is not a standard one, or no button at all, gives NoButton, which maps
    // to IDCANCEL.
    return AnswerOfButton(box.standardButton(box.clickedButton()));
}

} // namespace kvr
