/*
 * Holds a fixed table of four family editors and answers slot and option questions from it.
 * OfferOf maps a family to its editor name, then to the table entry, and falls back to an offer of
 * the application and O/S slots only. Slot questions search the entry's vectors in order. The
 * connection checks look only at the family number and the settings.
 */
#include "project/family_offer.h"

#include "project/plc_family.h"

#include <algorithm>
#include <array>

namespace kvr {

namespace {

using enum SlotKind;

const std::array<FamilyOffer, 4>& Offers() {
    // A function-local static built once on first use, so the pointers and references handed out
    // into it stay valid for the rest of the program.
    static const std::array<FamilyOffer, 4> offers{{
        {.editorName = "frmDluClr",
         .slots = {App, Os, Boot, Fpga},
         .backupAndUpload = true,
         .dataTables = true,
         .allowedIds = true,
         .serialOnlyStep = true,
         .serialOnly = {Fpga, Boot}},
        {.editorName = "frmDluBW",
         .slots = {App, Os, Boot},
         .backupAndUpload = true,
         .dataTables = true,
         .allowedIds = true,
         .serialOnlyStep = true,
         .serialOnly = {Boot},
         .fixedClockAndBackup = true},
        {.editorName = "frmQ6XX_21X",
         .slots = {App, Os, Fonts},
         .dataTables = true,
         .allowedIds = true,
         .serialOnlyStep = true,
         .serialOnly = {Os, Fonts},
         .marksOsFontsPair = true},
        {.editorName = "frmK40_Lark", .slots = {App, Os}},
    }};
    return offers;
}

bool Contains(const std::vector<SlotKind>& slots, SlotKind slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

} // namespace

const FamilyOffer* OfferOfEditor(std::string_view editorName) {
    for (const FamilyOffer& offer : Offers())
        if (offer.editorName == editorName)
            return &offer;
    return nullptr;
}

const FamilyOffer& OfferOf(std::int32_t family) {
    // Static as well, so the reference returned for an unknown family outlives the call.
    static const FamilyOffer none{.slots = {App, Os}};
    // The lookup goes by editor name: families sharing an editor share one offer, and a name
    // absent from the table gives none.
    const FamilyOffer* offer = OfferOfEditor(EditorNameOf(family));
    return offer ? *offer : none;
}

bool Offers(const FamilyOffer& offer, SlotKind slot) {
    return Contains(offer.slots, slot);
}

bool IsSerialOnly(const FamilyOffer& offer, SlotKind slot) {
    return Contains(offer.serialOnly, slot);
}

bool HasFixedClockAndBackup(std::int32_t family) {
    // Decided by the family number alone, not by the table's fixedClockAndBackup flag.
    return family == ePT_NXF_RM15;
}

bool IsDirectSerialLink(const CommSettings& settings) {
    return settings.ConnectionType == kConnectionSerial && settings.NetworkID == 0;
}

// Example: unforced settings keep the slots whatever they say; forced serial settings with
// NetworkID 3 do not.
bool CanTakeSerialOnlySlots(bool forced, const CommSettings& settings) {
    return !forced || IsDirectSerialLink(settings);
}

Result<void> CheckConnectionType(std::int32_t family, const CommSettings& settings) {
    // TCP/IP listen is refused before the family is looked at.
    if (settings.ConnectionType == kConnectionTcpListen)
        return MakeError(ErrorCode::InvalidArgument, "Invalid Connection Type: 'TCP/IP (Listen)'");
    // Only Ethernet on ePT_Q210_12 or ePT_Q210 is refused here; serial passes for every family.
    if (settings.ConnectionType == kConnectionEthernet &&
        (family == ePT_Q210_12 || family == ePT_Q210))
        return MakeError(ErrorCode::InvalidArgument,
                         "Invalid Connection Type 'TCP/IP (Listen)' for K40 / Lark 10 PLC "
                         "families");
    return {};
}

} // namespace kvr
