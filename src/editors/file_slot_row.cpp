/*
 * Builds one file-slot row of an editor's Files grid and keeps its value label in step with a
 * chosen path. The constructor puts the caption, value label, "..." and "Clear" on one grid row.
 * It sends both the button and a click on the label to browseRequested, then starts the row blank.
 * ShowPath turns a path into the caption through SlotCaption, which reads a version from the file
 * name by the slot's VersionRule, and SlotDescription adds the folder for screen readers. Blank
 * restores the browse tool tip, and SetBackground recolours only the value label.
 */
#include "editors/file_slot_row.h"

#include "base/text.h"
#include "dlfile/versions.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace kvr {

QString BrowseToolTip() {
    return QStringLiteral("Click to Browse for a file");
}

namespace {

// Picks the version parser the slot's rule names. None, and any value outside the enum, give a
// default FileVersion.
FileVersion VersionByRule(VersionRule rule, std::string_view fileName) {
    switch (rule) {
    case VersionRule::FromName:
        return VersionFromName(fileName);
    case VersionRule::FromOsgName:
        return VersionFromOsgName(fileName);
    case VersionRule::FromFontsName:
        return VersionFromFontsName(fileName);
    case VersionRule::None:
        break;
    }
    return {};
}

// What the slot holds, as a screen reader names its controls: "O/S" in "O/S file".
QString SlotNoun(SlotKind kind) {
    switch (kind) {
    case SlotKind::App:
        return QStringLiteral("application");
    case SlotKind::Os:
        return QStringLiteral("O/S");
    case SlotKind::Boot:
        return QStringLiteral("boot");
    case SlotKind::Fpga:
        return QStringLiteral("binary library");
    case SlotKind::Fonts:
        return QStringLiteral("fonts");
    }
    return {};
}

} // namespace

// The caption is built from the file name alone. With a version rule the name is followed by four
// spaces, "v. " and the formatted version; with None it is the bare name.
QString SlotCaption(const std::string& path, VersionRule rule) {
    const PathParts parts = SplitPath(path);
    QString caption = QString::fromStdString(parts.fileName);
    if (rule != VersionRule::None)
        caption += QStringLiteral("    v. ") +
                   QString::fromStdString(FormatVersion(VersionByRule(rule, parts.fileName)));
    return caption;
}

// There are three cases. A caption that is blank after simplified() falls back to the whole path.
// A path with no folder adds the full path after a comma. Otherwise the folder follows ", in ".
QString SlotDescription(const std::string& path, VersionRule rule) {
    const QString fullPath = QString::fromStdString(path);
    const QString shown = SlotCaption(path, rule).simplified();
    if (shown.isEmpty())
        return fullPath;
    const PathParts parts = SplitPath(path);
    if (parts.folder.empty())
        return shown + QStringLiteral(", ") + fullPath;
    return shown + QStringLiteral(", in ") + QString::fromStdString(parts.folder);
}

// The row is a child of frame, so it lives as long as the frame. It takes columns 0 to 3 of the
// given grid row.
FileSlotRow::FileSlotRow(SlotKind kind, QWidget* frame, QGridLayout& grid, int row)
    : QObject(frame), kind_(kind) {
    const SlotNames& names = NamesOf(kind);

    caption_ = new QLabel(QString::fromLatin1(names.caption), frame);
    caption_->setObjectName(QString::fromLatin1(names.captionLabel));

    value_ = new ClickableLabel(frame);
    value_->setObjectName(QString::fromLatin1(names.valueLabel));
    value_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    value_->setAutoFillBackground(true);
    value_->setTextFormat(Qt::PlainText);
    value_->setCursor(Qt::PointingHandCursor);
    // A long path must not widen the window; the tool tip carries it whole.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Forty average characters give the label a usable floor, since its Ignored policy would
    // otherwise let the layout shrink it freely. The height is the font height plus 8 pixels.
    value_->setMinimumWidth(value_->fontMetrics().averageCharWidth() * 40);
    value_->setMinimumHeight(value_->fontMetrics().height() + 8);
    value_->setIndent(4);
    // The buddy lets a mnemonic in the caption move focus to the value label.
    caption_->setBuddy(value_);
    // The label starts white; SetBackground can recolour it later.
    SetBackground(Qt::white);

    browse_ = new QPushButton(QStringLiteral("..."), frame);
    browse_->setObjectName(QString::fromLatin1(names.browseButton));
    browse_->setToolTip(BrowseToolTip());
    // The fixed width is the width of "..." plus 24 pixels, so the button does not stretch with
    // its column.
    browse_->setFixedWidth(browse_->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    clear_ = new QPushButton(QStringLiteral("Clear"), frame);
    clear_->setObjectName(QString::fromLatin1(names.clearButton));

    // "..." and "Clear" say nothing without the row they stand in.
    const QString noun = SlotNoun(kind);
    QString fileName = noun + QStringLiteral(" file");
    // Only the first letter is raised, so "O/S file" stays as it is while "application file"
    // becomes "Application file".
    fileName[0] = fileName[0].toUpper();
    value_->setAccessibleName(fileName);
    browse_->setAccessibleName(QStringLiteral("Browse for the ") + noun + QStringLiteral(" file"));
    clear_->setAccessibleName(QStringLiteral("Clear the ") + noun + QStringLiteral(" file"));

    grid.addWidget(caption_, row, 0);
    grid.addWidget(value_, row, 1);
    grid.addWidget(browse_, row, 2);
    grid.addWidget(clear_, row, 3);

    // The clicks are forwarded to this row's own signals, so the form connects once per row
    // whichever control was clicked.
    connect(browse_, &QPushButton::clicked, this, &FileSlotRow::browseRequested);
    connect(value_, &ClickableLabel::clicked, this, &FileSlotRow::browseRequested);
    connect(clear_, &QPushButton::clicked, this, &FileSlotRow::clearRequested);

    // Starting blank gives the empty label the browse tool tip and the "No file chosen"
    // description before any path is shown.
    Blank();
}

void FileSlotRow::ShowPath(const std::string& path, VersionRule rule) {
    // An empty path is handled exactly as Blank, so a cleared slot and a slot the design never
    // filled look the same.
    if (path.empty()) {
        Blank();
        return;
    }
    value_->setText(SlotCaption(path, rule));
    value_->setToolTip(QString::fromStdString(path));
    value_->setAccessibleDescription(SlotDescription(path, rule));
}

void FileSlotRow::Blank() {
    value_->clear();
    value_->setToolTip(BrowseToolTip());
    value_->setAccessibleDescription(QStringLiteral("No file chosen"));
}

// Only the Window role changes here, which the label paints because autoFillBackground is on. The
// text colour is pinned for the active and inactive states.
void FileSlotRow::SetBackground(const QColor& colour) {
    QPalette palette = value_->palette();
    palette.setColor(QPalette::Window, colour);
    // Keep the text readable on the white and red backgrounds whatever the desktop theme.
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    value_->setPalette(palette);
}

} // namespace kvr
