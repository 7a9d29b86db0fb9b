#pragma once
// The after-download command list every editor shows.

#include <cstdint>

class QComboBox;

namespace kvr {

// Empties the list and adds "Do Nothing", "PLC Run", "PLC Reset" and "PLC Init" with
// their commands 0..3 as item data. Selects nothing.
void FillPlcCmdList(QComboBox& combo);

// Selects the first entry whose item data equals value and raises the list's
// activated() signal for it, even when that entry was already selected, so that a
// selection made by the program reaches the design like a user's choice. No match:
// the selection stays as it was and nothing is raised.
void SelectByItemData(QComboBox& combo, std::int32_t value);

// Selects the entry at index and raises activated() for it (see SelectByItemData).
void SelectEntry(QComboBox& combo, int index);

} // namespace kvr
