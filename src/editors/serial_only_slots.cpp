#include "editors/serial_only_slots.h"

#include "editors/editor_layouts.h"
#include "project/family_offer.h"

#include <QWidget>

namespace kvr {

QStringList SerialOnlySlotControls(const QString& editorName) {
    const FamilyOffer* offer = OfferOfEditor(editorName.toStdString());
    if (offer == nullptr)
        return {};
    QStringList controls;
    for (SlotKind kind : offer->serialOnly) {
        const SlotNames& names = NamesOf(kind);
        for (const char* name :
             {names.captionLabel, names.valueLabel, names.browseButton, names.clearButton})
            controls.append(QString::fromLatin1(name));
    }
    return controls;
}

void EnableSerialOnlySlotControls(QWidget& editor, bool enabled) {
    for (const QString& name : SerialOnlySlotControls(editor.objectName()))
        if (auto* control = editor.findChild<QWidget*>(name))
            control->setEnabled(enabled);
}

} // namespace kvr
