/*
 * Builds a file dialog's title and a filter of the form "description|pattern;pattern" from a name
 * part, an extension and a kind name.
 */
#include "app/slot_dialog.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kvr {

SlotDialog MakeSlotDialog(const QString& namePart, const QString& extension,
                          const QString& kindName) {
    SlotDialog dialog;
    dialog.title = kindName.isEmpty() ? u"Select File"_s : u"Select "_s + kindName + u" file"_s;
    const QString description = kindName + u" file (*."_s + extension + u")|"_s;
    if (namePart.contains(u',')) {
        // Two name parts, each at the start of the name; a third is ignored.
        const QStringList pieces = namePart.split(u',');
        // Example: "QCF,MCF" with extension "bin" gives the patterns "QCF*.bin;MCF*.bin", which
        // match only at the start of the name.
        dialog.filter = description + pieces.value(0) + u"*."_s + extension + u';' +
                        pieces.value(1) + u"*."_s + extension;
    } else {
        // A single part may stand anywhere in the name: "QCB" gives "*QCB*.bin", and an empty part
        // gives "*.bin".
        const QString prefix = namePart.isEmpty() ? QString() : u"*"_s + namePart;
        dialog.filter = description + prefix + u"*."_s + extension;
    }
    return dialog;
}

} // namespace kvr
