#pragma once
// The family editor the main window hosts: one per group of families.

#include "project/project.h"

#include <QWidget>

#include <string_view>

namespace kvr {

class EditorHost;

class FamilyEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Fills every control from the project. The host calls it with its filling flag set.
    virtual void pubProjectToGUI(clsProject& project) = 0;

    // The allowed-IDs button's picture: "locked" or "unlocked".
    virtual void SetLockPicture(bool locked) = 0;
};

// Creates and loads the editor form named editorName ("frmDluClr", "frmDluBW",
// "frmQ6XX_21X", "frmK40_Lark"); its objectName is that name. nullptr for other names.
FamilyEditor* CreateFamilyEditor(std::string_view editorName, EditorHost& host, QWidget* parent);

} // namespace kvr
