#pragma once
// The slot controls that only a direct serial line can load, per editor.

#include <QStringList>

class QWidget;

namespace kvr {

// Object names of the serial-only slot controls of the editor named editorName (none for
// "frmK40_Lark" and for unknown names).
QStringList SerialOnlySlotControls(const QString& editorName);

// Enables or disables those controls of editor (found by its objectName); the files
// chosen stay in the design.
void EnableSerialOnlySlotControls(QWidget& editor, bool enabled);

} // namespace kvr
