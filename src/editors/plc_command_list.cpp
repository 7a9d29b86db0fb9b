/*
 * Fills the after-download command list and selects its entries so that activated() fires just as
 * it does for a user's choice.
 */
#include "editors/plc_command_list.h"

#include <QComboBox>

namespace kvr {

void FillPlcCmdList(QComboBox& combo) {
    combo.clear();
    // Each entry's item data is its command number, and the entries are added in command order, so
    // index and command coincide.
    combo.addItem(QStringLiteral("Do Nothing"), 0);
    combo.addItem(QStringLiteral("PLC Run"), 1);
    combo.addItem(QStringLiteral("PLC Reset"), 2);
    combo.addItem(QStringLiteral("PLC Init"), 3);
}

void SelectEntry(QComboBox& combo, int index) {
    // An out-of-range index, including -1, does nothing.
    if (index < 0 || index >= combo.count())
        return;
    combo.setCurrentIndex(index);
    // activated() is emitted by hand because setCurrentIndex raises only currentIndexChanged, and
    // raises nothing when the index is unchanged.
    Q_EMIT combo.activated(index);
}

void SelectByItemData(QComboBox& combo, std::int32_t value) {
    for (int i = 0; i < combo.count(); ++i) {
        bool ok = false;
        const int data = combo.itemData(i).toInt(&ok);
        if (ok && data == value) {
            SelectEntry(combo, i);
            return;
        }
    }
}

} // namespace kvr
