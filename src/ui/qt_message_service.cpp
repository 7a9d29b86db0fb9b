#include "ui/qt_message_service.h"

#include "ui/message_box_placement.h"

#include <QPointer>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Moves itself over its owner once its final size is known and before it is mapped, so
// the box never appears elsewhere first.
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(QWidget* owner) : QMessageBox(owner), owner_(owner) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (owner_ && owner_->isVisible())
            move(CenteredOverWindow(owner_->window()->frameGeometry(), frameGeometry().size()));
    }

private:
    QPointer<QWidget> owner_;
};

} // namespace

QMessageBox::StandardButtons ButtonsOfFlags(int flags) {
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
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOfFlags(int flags) {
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
    case QMessageBox::Abort:
        return 3;
    case QMessageBox::Retry:
        return 4;
    case QMessageBox::Ignore:
        return 5;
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
    shown.replace(u"\r\n"_s, u"\n"_s);
    box.setText(shown);
    box.setIcon(IconOfFlags(flags));
    box.setStandardButtons(ButtonsOfFlags(flags));
    box.exec();
    return AnswerOfButton(box.standardButton(box.clickedButton()));
}

} // namespace kvr
