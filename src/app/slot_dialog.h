#pragma once
// Title and filter of the file selection dialog of a file slot.

#include <QString>

namespace kvr {

struct SlotDialog {
    QString title;
    QString filter; // "description|pattern;pattern"
};

// namePart: a name part ("QCB"), a comma-separated pair ("QCF,MCF") or empty.
SlotDialog MakeSlotDialog(const QString& namePart, const QString& extension,
                          const QString& kindName);

} // namespace kvr
