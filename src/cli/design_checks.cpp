/*
 * Checks a loaded design against what its PLC family offers, and returns the first fault as an
 * InvalidArgument error that names the design-file key at fault. The checks run in a fixed order:
 * files for slots the family does not offer, option faults, the O/S and fonts pairing, forced
 * communication settings, and then the reset requirement. Later checks can therefore assume the
 * earlier ones passed. SlotField maps each slot to its key, which depends on whether the design
 * stores only a name, and OptionError maps each option fault to its key and wording.
 */
#include "design_checks.h"

#include "project/design_rules.h"
#include "project/family_offer.h"
#include "project/option_rules.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kvr::cli {

namespace {

// Prefixes the message with the key, for example "options.withUpload: the ... family has no such
// option".
Error KeyError(const std::string& key, const std::string& message) {
    return MakeError(ErrorCode::InvalidArgument, key + ": " + message);
}

// An unknown family value gives its number, for example "family 7". A known one is named by its
// keyword, or by its member name when the keyword is empty.
std::string FamilyName(std::int32_t value) {
    const FamilyInfo* info = FindFamily(value);
    if (info == nullptr)
        return "family " + std::to_string(value);
    if (!info->keyword.empty())
        return "the " + std::string(info->keyword) + " family";
    return "the " + std::string(info->member) + " family";
}

// The design-file key and the design's file name of a slot: an input in files, a name
// stored without a file in embedded.names.
std::pair<std::string, const std::string*> SlotField(const clsProject& p, SlotKind slot) {
    // The returned pointer refers to the project's own string, so the pair is valid only while p
    // lives. The prefix switches to "embedded.names." when only the name is stored.
    const auto field = [](bool nameOnly, const char* key, const std::string& name) {
        return std::pair{std::string(nameOnly ? "embedded.names." : "files.") + key, &name};
    };
    switch (slot) {
    case SlotKind::App:
        return field(p.NameOnly.app, "application", p.AppFileName);
    case SlotKind::Os:
        return field(p.NameOnly.os, "os", p.OsFileName);
    case SlotKind::Boot:
        return field(p.NameOnly.boot, "boot", p.BootFileName);
    case SlotKind::Fpga:
        return field(p.NameOnly.fpga, "binaryLibrary", p.FpgaFileName);
    case SlotKind::Fonts:
        return field(p.NameOnly.fonts, "fonts", p.FontsFileName);
    }
    // Reached only for a slot value outside the listed cases, and falls back to the application
    // name.
    return {"files", &p.AppFileName};
}

// The design-file key at fault and what is wrong with it.
Error OptionError(OptionFault fault, const std::string& familyName) {
    switch (fault) {
    case OptionFault::BackupNotOffered:
        return KeyError("options.backupDlus", familyName + " has no such option");
    case OptionFault::UploadNotOffered:
        return KeyError("options.withUpload", familyName + " has no such option");
    case OptionFault::DataTablesNotOffered:
        return KeyError("options.withDataTables", familyName + " has no such option");
    case OptionFault::UploadWithoutBackup:
        return KeyError("options.backupDlus", "must be true while options.withUpload is true");
    case OptionFault::CommandWithoutPrompt:
        return KeyError("options.afterDownload",
                        "must be \"Do Nothing\" while options.userPrompt is false");
    }
    // Reached only for a fault value outside the listed cases.
    return KeyError("options", "the options do not go together");
}

} // namespace

Result<void> CheckDesignRules(const clsProject& p) {
    const std::int32_t family = p.PlcType();
    const FamilyOffer& offer = OfferOf(family);
    const std::string familyName = FamilyName(family);

    // Only what the family's editor offers can be part of its design.
    if (!Offers(offer, SlotKind::Boot) && !p.BootFileName.empty())
        return KeyError(SlotField(p, SlotKind::Boot).first, familyName + " has no boot file");
    // Only a non-empty name counts as present, so an unoffered slot with an empty name passes.
    if (!Offers(offer, SlotKind::Fpga) && !p.FpgaFileName.empty())
        return KeyError(SlotField(p, SlotKind::Fpga).first,
                        familyName + " has no binary library file");
    // A stored fonts name of a MISC-folder family stands in place of the folder's name.
    const bool storedMiscFontsName = IsEnhancedFamily(family) && p.NameOnly.fonts;
    // An enhanced family's stored-only fonts name is let through here, because it stands for the
    // MISC folder's name rather than for a fonts file.
    if (!Offers(offer, SlotKind::Fonts) && !p.FontsFileName.empty() && !storedMiscFontsName)
        return KeyError(SlotField(p, SlotKind::Fonts).first,
                        IsEnhancedFamily(family)
                            ? familyName + " takes its fonts from its MISC folder"
                            : familyName + " has no fonts file");
    // Only the first fault that FindOptionFault finds is reported.
    if (const std::optional<OptionFault> fault = FindOptionFault(offer, p))
        return OptionError(*fault, familyName);

    // The key blamed depends on which half is missing: an empty O/S name blames the O/S key,
    // otherwise the fonts key is blamed.
    if (!p.IsOsFontsPairValid())
        return p.OsFileName.empty()
                   ? KeyError(SlotField(p, SlotKind::Os).first,
                              familyName + " needs an O/S file with its fonts file")
                   : KeyError(SlotField(p, SlotKind::Fonts).first,
                              familyName + " needs a fonts file with its O/S file");

    // The communication checks run only when DoNotSetComm is set, that is when the design forces
    // its own settings.
    if (p.DoNotSetComm) {
        const CommSettings& c = p.GetCommSettings();
        if (auto accepted = CheckConnectionType(family, c); !accepted)
            return KeyError("communication.connectionType", accepted.error().message);
        if (auto favorites = CheckForcedEthernetFavorites(p); !favorites)
            return KeyError("communication.ethernetFavoritesFile", favorites.error().message);
        // When the forced settings cannot take serial-only slots, the first offered serial-only
        // slot that has a name, in offer.slots order, is rejected.
        if (!CanTakeSerialOnlySlots(p.DoNotSetComm, c))
            for (SlotKind slot : offer.slots) {
                const auto [key, name] = SlotField(p, slot);
                if (IsSerialOnly(offer, slot) && !name->empty())
                    return KeyError(key, "cannot be loaded while the forced communication settings "
                                         "are not a direct serial connection");
            }
    }

    // This check comes last, so a design reaches it only after passing every family and
    // communication check.
    if (!CheckResetRequirement(p))
        return KeyError("options.afterDownload",
                        "You have selected .zdc features that require PLC Reset and/or "
                        "Initialization. Before you can continue, you must select a Reset or "
                        "Initialization action in the section: User Interaction> After Download.");
    // An empty Result means the design passed every check.
    return {};
}

} // namespace kvr::cli
