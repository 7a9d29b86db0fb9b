#pragma once
// What each family's editor offers (file slots and options), which of its slots only a
// direct serial link can load, and the connection types a family refuses. The designer's
// editors and zdc's design checks both ask these functions.

#include "base/result.h"
#include "project/comm_settings.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kvr {

enum class SlotKind { App, Os, Boot, Fpga, Fonts };

struct FamilyOffer {
    std::string_view editorName{};      // "frmDluClr"; empty for values outside the family table
    std::vector<SlotKind> slots{};      // top to bottom, as the editor shows them
    bool backupAndUpload = false;       // "Backup DLUs" and "Download Data for Upload"
    bool dataTables = false;            // "Download Data Tables (RAM)"
    bool allowedIds = false;            // the allowed PLC unique IDs
    bool serialOnlyStep = false;        // the editor empties serial-only slots on a fill
    std::vector<SlotKind> serialOnly{}; // emptied in this order when the line is not direct
    bool marksOsFontsPair = false;      // an O/S or fonts file without the other is marked
    bool fixedClockAndBackup = false;   // the editor applies HasFixedClockAndBackup
};

// The offer of the editor of family; for values outside the table, the application and
// O/S slots only.
const FamilyOffer& OfferOf(std::int32_t family);

// The offer of the editor named editorName; nullptr for names no family uses.
const FamilyOffer* OfferOfEditor(std::string_view editorName);

bool Offers(const FamilyOffer& offer, SlotKind slot);
bool IsSerialOnly(const FamilyOffer& offer, SlotKind slot);

// True when family shows its clock synchronisation off and its backup on, out of reach.
bool HasFixedClockAndBackup(std::int32_t family);

// A serial connection without a network ID.
bool IsDirectSerialLink(const CommSettings& settings);

// Whether a design can keep its serial-only slots: settings not forced, or forced on a
// direct serial link.
bool CanTakeSerialOnlySlots(bool forced, const CommSettings& settings);

// Refuses a connection type family cannot be forced to: TCP/IP listen for every family,
// Ethernet for the two Q210 families. The message is the one the user sees.
Result<void> CheckConnectionType(std::int32_t family, const CommSettings& settings);

} // namespace kvr
