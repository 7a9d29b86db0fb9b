/*
 * Works out from the family offer table which file slots only a direct serial line can load, and
 * acts on them. SerialOnlySlotControls maps an editor's object name to the object names of each
 * such slot's four controls. EnableSerialOnlySlotControls finds those controls by name under the
 * editor. FilledSerialOnlySlots reports which of the project family's slots hold something, and
 * RemovedSlotsMessage names the removed slots for the user.
 */
#include "editors/serial_only_slots.h"

#include "editors/editor_layouts.h"
#include "project/family_offer.h"
#include "project/project.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace kvr {

QStringList SerialOnlySlotControls(const QString& editorName) {
    // The editor's object name is its key into the offer table; no offer means no controls.
    const FamilyOffer* offer = OfferOfEditor(editorName.toStdString());
    if (offer == nullptr)
        return {};
    QStringList controls;
    for (SlotKind kind : offer->serialOnly) {
        const SlotNames& names = NamesOf(kind);
        // Each serial-only slot contributes four names, in caption, value, browse, clear order,
        // all from that slot's names table.
        for (const char* name :
             {names.captionLabel, names.valueLabel, names.browseButton, names.clearButton})
            controls.append(QString::fromLatin1(name));
    }
    return controls;
}

void EnableSerialOnlySlotControls(QWidget& editor, bool enabled) {
    // Names with no matching child under the editor are skipped without complaint.
    for (const QString& name : SerialOnlySlotControls(editor.objectName()))
        if (auto* control = editor.findChild<QWidget*>(name))
            control->setEnabled(enabled);
}

std::vector<SlotKind> FilledSerialOnlySlots(const clsProject& project) {
    std::vector<SlotKind> filled;
    for (SlotKind kind : OfferOf(project.PlcType()).serialOnly) {
        bool holds = false;
        switch (kind) {
        case SlotKind::Os:
            // A slot counts as filled when it has either a file name or data held in the project.
            // A slot with no name but stored data is therefore still reported.
            holds = !project.OsFileName.empty() || project.HasOsData();
            break;
        case SlotKind::Boot:
            holds = !project.BootFileName.empty() || project.HasBootData();
            break;
        case SlotKind::Fpga:
            holds = !project.FpgaFileName.empty() || project.HasFpgaData();
            break;
        case SlotKind::Fonts:
            holds = !project.FontsFileName.empty() || project.HasFontsData();
            break;
        // App is never counted, even if an offer lists it.
        case SlotKind::App:
            break;
        }
        if (holds)
            filled.push_back(kind);
    }
    return filled;
}

QString RemovedSlotsMessage(const std::vector<SlotKind>& removed, bool ethernet) {
    // Named in the order the editors show the firmware.
    static const std::pair<SlotKind, const char*> kNames[] = {{SlotKind::Boot, "BOOT"},
                                                              {SlotKind::Fpga, "Binary Library"},
                                                              {SlotKind::Os, "O/S"},
                                                              {SlotKind::Fonts, "Fonts"}};
    QStringList names;
    // Walking the fixed table rather than removed gives a set order, ignores duplicates and skips
    // App. For example, {Os, Boot, Fonts} gives "BOOT, O/S and Fonts files are not downloaded
    // ...".
    for (const auto& [kind, name] : kNames)
        if (std::find(removed.begin(), removed.end(), kind) != removed.end())
            names.append(QString::fromLatin1(name));
    if (names.isEmpty())
        return {};
    QString list = names.takeLast();
    if (!names.isEmpty())
        list = names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + list;
    return list + QStringLiteral(" files are not downloaded ") +
           (ethernet ? QStringLiteral("over Ethernet") : QStringLiteral("through a PLC network")) +
           QStringLiteral(" and were removed");
}

} // namespace kvr
