#include "design_checks.h"

#include "project/design_rules.h"
#include "project/family_offer.h"

#include <string>
#include <string_view>
#include <utility>

namespace kvr::cli {

namespace {

Error KeyError(const std::string& key, const std::string& message) {
    return MakeError(ErrorCode::InvalidArgument, key + ": " + message);
}

std::string FamilyName(std::int32_t value) {
    const FamilyInfo* info = FindFamily(value);
    if (info == nullptr)
        return "family " + std::to_string(value);
    if (!info->keyword.empty())
        return "the " + std::string(info->keyword) + " family";
    return "the " + std::string(info->member) + " family";
}

// The design-file key and the design's file name of a slot.
std::pair<std::string, const std::string*> SlotField(const clsProject& p, SlotKind slot) {
    switch (slot) {
    case SlotKind::App:
        return {"files.application", &p.AppFileName};
    case SlotKind::Os:
        return {"files.os", &p.OsFileName};
    case SlotKind::Boot:
        return {"files.boot", &p.BootFileName};
    case SlotKind::Fpga:
        return {"files.binaryLibrary", &p.FpgaFileName};
    case SlotKind::Fonts:
        return {"files.fonts", &p.FontsFileName};
    }
    return {"files", &p.AppFileName};
}

} // namespace

Result<void> CheckDesignRules(const clsProject& p) {
    const std::int32_t family = p.PlcType();
    const FamilyOffer& offer = OfferOf(family);
    const std::string familyName = FamilyName(family);

    // Only what the family's editor offers can be part of its design.
    if (!Offers(offer, SlotKind::Boot) && !p.BootFileName.empty())
        return KeyError("files.boot", familyName + " has no boot file");
    if (!Offers(offer, SlotKind::Fpga) && !p.FpgaFileName.empty())
        return KeyError("files.binaryLibrary", familyName + " has no binary library file");
    if (!Offers(offer, SlotKind::Fonts) && !p.FontsFileName.empty())
        return KeyError("files.fonts", IsEnhancedFamily(family)
                                           ? familyName + " takes its fonts from its MISC folder"
                                           : familyName + " has no fonts file");
    if (!offer.backupAndUpload && p.BurnApp)
        return KeyError("options.backupDlus", familyName + " has no such option");
    if (!offer.backupAndUpload && p.WithUpload)
        return KeyError("options.withUpload", familyName + " has no such option");
    if (!offer.dataTables && p.WithDataTables)
        return KeyError("options.withDataTables", familyName + " has no such option");

    // The data for upload is only kept together with the backup.
    if (p.WithUpload && !p.BurnApp)
        return KeyError("options.backupDlus", "must be true while options.withUpload is true");
    // Without the user prompt the field tool is sent no command.
    if (!p.UserPrompt && p.AfterDownloadPlcOp != 0)
        return KeyError("options.afterDownload",
                        "must be \"Do Nothing\" while options.userPrompt is false");

    if (!p.IsOsFontsPairValid())
        return p.OsFileName.empty()
                   ? KeyError("files.os", familyName + " needs an O/S file with its fonts file")
                   : KeyError("files.fonts", familyName + " needs a fonts file with its O/S file");

    if (p.DoNotSetComm) {
        const CommSettings& c = p.GetCommSettings();
        if (auto accepted = CheckConnectionType(family, c); !accepted)
            return KeyError("communication.connectionType", accepted.error().message);
        if (auto favorites = CheckForcedEthernetFavorites(p); !favorites)
            return KeyError("communication.ethernetFavoritesFile", favorites.error().message);
        if (!CanTakeSerialOnlySlots(p.DoNotSetComm, c))
            for (SlotKind slot : offer.slots) {
                const auto [key, name] = SlotField(p, slot);
                if (IsSerialOnly(offer, slot) && !name->empty())
                    return KeyError(key, "cannot be loaded while the forced communication settings "
                                         "are not a direct serial connection");
            }
    }

    if (!CheckResetRequirement(p))
        return KeyError("options.afterDownload",
                        "You have selected .zdc features that require PLC Reset and/or "
                        "Initialization. Before you can continue, you must select a Reset or "
                        "Initialization action in the section: User Interaction> After Download.");
    return {};
}

} // namespace kvr::cli
