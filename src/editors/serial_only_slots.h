#pragma once
// The slot controls that only a direct serial line can load, per editor.

#include "project/family_offer.h"

#include <QStringList>

#include <vector>

class QWidget;

namespace kvr {

class clsProject;

// Object names of the serial-only slot controls of the editor named editorName (none for
// "frmK40_Lark" and for unknown names).
QStringList SerialOnlySlotControls(const QString& editorName);

// Enables or disables those controls of editor (found by its objectName); the files
// chosen stay in the design.
void EnableSerialOnlySlotControls(QWidget& editor, bool enabled);

// The serial-only slots of the project's family that hold a file name or its contents.
std::vector<SlotKind> FilledSerialOnlySlots(const clsProject& project);

// What the user is told when forcing a connection that is no direct serial line emptied
// the slots removed; empty when nothing was removed.
QString RemovedSlotsMessage(const std::vector<SlotKind>& removed, bool ethernet);

} // namespace kvr
