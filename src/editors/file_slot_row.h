#pragma once
// One file slot of an editor: caption, white value label, "..." and "Clear" buttons on
// one row of the Files frame's grid.

#include "editors/clickable_label.h"
#include "editors/editor_layouts.h"

#include <QColor>
#include <QObject>

#include <string>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace kvr {

class FileSlotRow : public QObject {
    Q_OBJECT
public:
    // Adds the slot's controls, named as the slot's table says, to row of grid.
    FileSlotRow(SlotKind kind, QWidget* frame, QGridLayout& grid, int row);

    SlotKind Kind() const { return kind_; }

    // Empty path: empty caption and the browse tool tip. Otherwise the file name,
    // followed by its version unless rule is None, with the full path as tool tip.
    void ShowPath(const std::string& path, VersionRule rule);
    void Blank();
    void SetBackground(const QColor& colour);

    ClickableLabel* ValueLabel() const { return value_; }

Q_SIGNALS:
    void browseRequested(); // the "..." button or the value label
    void clearRequested();

private:
    SlotKind kind_;
    QLabel* caption_;
    ClickableLabel* value_;
    QPushButton* browse_;
    QPushButton* clear_;
};

// "Click to Browse for a file".
QString BrowseToolTip();

// The value label's caption for a path: file name, then "    v. " and the version.
QString SlotCaption(const std::string& path, VersionRule rule);

// What a screen reader hears of a filled slot beside its name: the caption as shown, with
// the folder the file is in, which the label itself has no room for.
QString SlotDescription(const std::string& path, VersionRule rule);

} // namespace kvr
