/*
 * Shows a modal About dialog with the application's icon, name and version and three clickable
 * address labels. clsAbout creates and runs the dialog, and turns a chosen link into a call on
 * links_. frmAbout builds the widgets and tracks which label the pointer is over, through an event
 * filter on each label and through its own mouse moves. It switches each label between a rest font
 * and a hover font. The dialog sizes and places itself once, at its first show.
 */
#include "ui/about_window.h"

#include "ui/link_opener.h"
#include "ui/message_box_placement.h"
#include "ui/window_fit.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

// Blocks in exec() until the dialog closes; the dialog lives on the stack and is gone on return.
// The fonts are read from the desktop on each call.
void clsAbout::InitAboutScreen(const QString& applicationName, const QIcon& icon, QWidget* parent) {
    frmAbout window(*this, applicationName, icon, FontTable::FromDesktop(), parent);
    window.exec();
}

void clsAbout::OpenVeltraneWebSite() {
    links_.Open(QUrl(QString::fromLatin1(kMakerWebAddress)));
}

// Only 0 and 1 have an effect: 0 writes to the export address and 1 to support; any other value
// does nothing.
void clsAbout::SendMailTo(int index) {
    if (index == 0)
        links_.Open(QUrl(u"mailto:"_s + QString::fromLatin1(kExportMailAddress)));
    else if (index == 1)
        links_.Open(QUrl(u"mailto:"_s + QString::fromLatin1(kSupportMailAddress)));
}

// The three fonts are copied once here, so HoverUpdate compares labels against fixed values.
frmAbout::frmAbout(clsAbout& about, const QString& applicationName, const QIcon& icon,
                   const FontTable& fonts, QWidget* parent)
    : QDialog(parent), about_(about), linkRestFont_(fonts.Font(kFontLinkRest)),
      linkHoverFont_(fonts.Font(kFontLinkHover)), titleFont_(fonts.Font(kFontTitle)) {
    setObjectName(u"frmAbout"_s);
    setWindowTitle(u"About "_s + applicationName);
    setWindowIcon(icon);
    setFont(fonts.Font(kFontStandard));
    // Must run before the lines after it, which set fonts and text on widgets that BuildControls
    // creates.
    BuildControls(applicationName, icon);
    cmdOK_->setFont(fonts.Font(kFontStandard));
    lblVersion_->setFont(titleFont_);
    lbMainCaption_->setFont(titleFont_);
    lblVersion_->setText(u"Version "_s + about_.VersionSettings());
    setMouseTracking(true);
    // Puts the labels in the font matching linkIndex_ before the first show.
    HoverUpdate();
}

void frmAbout::showEvent(QShowEvent* event) {
    // Sized once the style's fonts apply: the whole text when the screen has room for it,
    // centred on the screen and inside its available area.
    QDialog::showEvent(event);
    // placed_ keeps a later show, after the dialog was hidden, from resizing or re-centring it.
    if (placed_)
        return;
    placed_ = true;
    FitWindowToContent(*this);
    const QRect area = AvailableArea(*this);
    const QPoint centred = CenteredOnScreen(area, frameGeometry().size());
    move(PlacedInside(area, QRect(centred, frameGeometry().size())));
}

void frmAbout::BuildControls(const QString& applicationName, const QIcon& icon) {
    auto* image = new QLabel(this);
    image->setObjectName(u"imgAppIcon"_s);
    image->setPixmap(icon.pixmap(64, 64));
    image->setAlignment(Qt::AlignTop);

    lbMainCaption_ = new QLabel(u"Veltrane "_s + applicationName, this);
    lbMainCaption_->setObjectName(u"lbMainCaption"_s);
    lblVersion_ = new QLabel(this);
    lblVersion_->setObjectName(u"lblVersion"_s);

    auto* shape = new QFrame(this);
    shape->setObjectName(u"Shape1"_s);
    shape->setFrameShape(QFrame::StyledPanel);
    // Mouse tracking on the frame, the labels and the content delivers moves with no button held,
    // which the hover logic needs.
    shape->setMouseTracking(true);
    auto* links = new QVBoxLayout(shape);
    const std::array<QString, 3> captions = {QString::fromLatin1(kMakerWebAddress),
                                             QString::fromLatin1(kExportMailAddress),
                                             QString::fromLatin1(kSupportMailAddress)};
    const std::array<QString, 3> tips = {u"Visit the maker's web site"_s,
                                         u"Write to the export department"_s,
                                         u"Write to technical support"_s};
    for (int i = 0; i < 3; ++i) {
        auto* link = new QLabel(captions[static_cast<std::size_t>(i)], shape);
        link->setObjectName(u"lblAddresses_"_s + QString::number(i));
        link->setToolTip(tips[static_cast<std::size_t>(i)]);
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        // Each label's text takes the palette's link colour, so it reads as a link without rich
        // text.
        QPalette palette = link->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
        link->setPalette(palette);
        // The dialog filters each label's events; eventFilter tells the labels apart by comparing
        // against lblAddresses_.
        link->installEventFilter(this);
        links->addWidget(link);
        // Stored by position: index i is the index LinkClicked maps to an action.
        lblAddresses_[static_cast<std::size_t>(i)] = link;
    }

    cmdOK_ = new QPushButton(u"OK"_s, this);
    cmdOK_->setObjectName(u"cmdOK"_s);
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(lbMainCaption_);
    text->addWidget(lblVersion_);
    text->addSpacing(8);
    text->addWidget(shape);
    // On a screen too small for it the text scrolls; OK stays in reach.
    auto* content = new QWidget;
    content->setObjectName(u"aboutContent"_s);
    content->setMouseTracking(true);
    auto* top = new QHBoxLayout(content);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(image);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* scroll = new WholeContentScrollArea(this);
    scroll->setObjectName(u"aboutScroll"_s);
    // setWidget gives content to the scroll area, which is itself a child of the dialog, so both
    // are deleted with the dialog.
    scroll->setWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 3; ++i) {
        // Events of any object other than the three labels fall through to QDialog.
        if (watched != lblAddresses_[static_cast<std::size_t>(i)])
            continue;
        // Enter sets the hover as well as MouseMove does, so a label changes font before the first
        // move over it.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            linkIndex_ = i;
            HoverUpdate();
            // Kept from the window, whose own moves put every link at rest.
            return event->type() == QEvent::MouseMove;
        } else if (event->type() == QEvent::Leave) {
            // Leaving a label puts every label at rest, not only this one.
            linkIndex_ = -1;
            HoverUpdate();
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A left-button release on a label opens that label's address and is consumed;
            // releases of other buttons pass on.
            LinkClicked(i);
            return true;
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::mouseMoveEvent(QMouseEvent* event) {
    // A move over the dialog itself means the pointer is on no label.
    linkIndex_ = -1;
    HoverUpdate();
    QDialog::mouseMoveEvent(event);
}

// Label order differs from SendMailTo's: label 0 opens the web address, label 1 calls
// SendMailTo(0) and label 2 calls SendMailTo(1).
void frmAbout::LinkClicked(int index) {
    if (index == 0)
        about_.OpenVeltraneWebSite();
    else if (index == 1)
        about_.SendMailTo(0);
    else if (index == 2)
        about_.SendMailTo(1);
}

void frmAbout::HoverUpdate() {
    // With a label hovered, only that label is changed; with linkIndex_ at -1, all three go to
    // rest. Each font is compared first, so a label that already has it is not given it again.
    if (linkIndex_ != -1) {
        QLabel* link = lblAddresses_[static_cast<std::size_t>(linkIndex_)];
        if (link->font() != linkHoverFont_)
            link->setFont(linkHoverFont_);
        return;
    }
    for (QLabel* link : lblAddresses_)
        if (link->font() != linkRestFont_)
            link->setFont(linkRestFont_);
}

} // namespace kvr
