/*
 * Checks a built project against the designer's rules and gathers every fault instead of stopping
 * at the first. CheckDesignRules looks up the family's offer and its readable name. It then tests
 * the slots, the option combinations, the O/S and fonts pair, the forced communication settings
 * and the reset requirement. Each failure goes into a Faults collector under the design-file key
 * it names, which SlotField, OptionPath or AfterDownloadPath build. The collected lines become one
 * InvalidArgument error, or success when nothing was added.
 */
#include "design_json/design_checks.h"

#include "design_json/design_keys.h"
#include "project/design_rules.h"
#include "project/family_offer.h"
#include "project/option_rules.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kvr {

namespace {

namespace keys = design_keys;
using keys::KeyPath;

// Every fault of a design, a line each: "<key>: <what is wrong>".
class Faults {
public:
    // Joins messages with '\n' so the first line has no leading break; Outcome gives success only
    // when nothing was added.
    void Add(const std::string& key, const std::string& message) {
        lines_ += (lines_.empty() ? "" : "\n") + key + ": " + message;
    }
    Result<void> Outcome() const {
        if (lines_.empty())
            return {};
        return MakeError(ErrorCode::InvalidArgument, lines_);
    }

private:
    std::string lines_;
};

// Prefers the family's keyword, then its member name; an unknown value reads like "family 7".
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
std::pair<std::string, const std::string*> SlotField(const clsProject& p, SlotKind kind) {
    // The outer key depends on the project's NameOnly flag for this slot, so a message points
    // where the design put the name, under embedded.names or files. The pointer refers into p and
    // is valid only while p lives.
    const keys::SlotKey& slot = keys::SlotOf(kind);
    const std::string outer = p.NameOnly.*slot.nameOnly ? KeyPath(keys::kEmbedded, keys::kNames)
                                                        : std::string(keys::kFiles);
    return {KeyPath(outer, slot.key), &(p.*slot.name)};
}

std::string AfterDownloadPath() {
    return KeyPath(keys::kOptions, keys::kAfterDownload);
}

// The key of a check box, as messages name it: "options.backupDlus".
template <bool clsProject::*flag> std::string OptionPath() {
    // The static_assert makes a flag without an options-table key fail to compile, so each message
    // names a key that exists.
    static_assert(!keys::OptionKeyOf(flag).empty(), "a check box of the options table");
    return KeyPath(keys::kOptions, keys::OptionKeyOf(flag));
}

// The design-file key at fault and what is wrong with it.
void AddOptionFault(Faults& faults, OptionFault fault, const std::string& familyName) {
    // Each case names the key the user has to change: the backup box for upload without backup,
    // and the after-download command for a command without the prompt.
    switch (fault) {
    case OptionFault::BackupNotOffered:
        return faults.Add(OptionPath<&clsProject::BurnApp>(), familyName + " has no such option");
    case OptionFault::UploadNotOffered:
        return faults.Add(OptionPath<&clsProject::WithUpload>(),
                          familyName + " has no such option");
    case OptionFault::DataTablesNotOffered:
        return faults.Add(OptionPath<&clsProject::WithDataTables>(),
                          familyName + " has no such option");
    case OptionFault::UploadWithoutBackup:
        return faults.Add(OptionPath<&clsProject::BurnApp>(),
                          "must be true while " + OptionPath<&clsProject::WithUpload>() +
                              " is true");
    case OptionFault::CommandWithoutPrompt:
        return faults.Add(AfterDownloadPath(), "must be \"Do Nothing\" while " +
                                                   OptionPath<&clsProject::UserPrompt>() +
                                                   " is false");
    }
    // Reached only for an OptionFault value that no case handles, so such a fault still yields a
    // message.
    faults.Add(std::string(keys::kOptions), "the options do not go together");
}

} // namespace

Result<void> CheckDesignRules(const clsProject& p) {
    const std::int32_t family = p.PlcType();
    const FamilyOffer& offer = OfferOf(family);
    const std::string familyName = FamilyName(family);

    Faults faults;
    // Only what the family's editor offers can be part of its design.
    if (!Offers(offer, SlotKind::Boot) && !p.BootFileName.empty())
        faults.Add(SlotField(p, SlotKind::Boot).first, familyName + " has no boot file");
    if (!Offers(offer, SlotKind::Fpga) && !p.FpgaFileName.empty())
        faults.Add(SlotField(p, SlotKind::Fpga).first, familyName + " has no binary library file");
    // A stored fonts name of a MISC-folder family stands in place of the folder's name.
    const bool storedMiscFontsName = IsEnhancedFamily(family) && p.NameOnly.fonts;
    if (!Offers(offer, SlotKind::Fonts) && !p.FontsFileName.empty() && !storedMiscFontsName)
        faults.Add(SlotField(p, SlotKind::Fonts).first,
                   IsEnhancedFamily(family) ? familyName + " takes its fonts from its MISC folder"
                                            : familyName + " has no fonts file");
    if (const std::optional<OptionFault> fault = FindOptionFault(offer, p))
        AddOptionFault(faults, *fault, familyName);

    // The blamed slot depends on which name is present: with no O/S name the O/S key is named,
    // otherwise the fonts key.
    if (!p.IsOsFontsPairValid()) {
        if (p.OsFileName.empty())
            faults.Add(SlotField(p, SlotKind::Os).first,
                       familyName + " needs an O/S file with its fonts file");
        else
            faults.Add(SlotField(p, SlotKind::Fonts).first,
                       familyName + " needs a fonts file with its O/S file");
    }

    // Communication checks run only when the design forces its settings; messages from the called
    // checks are kept as they are, under the communication keys.
    if (p.DoNotSetComm) {
        const CommSettings& c = p.GetCommSettings();
        if (auto accepted = CheckConnectionType(family, c); !accepted)
            faults.Add(KeyPath(keys::kCommunication, keys::kConnectionType),
                       accepted.error().message);
        if (auto favorites = CheckForcedEthernetFavorites(p); !favorites)
            faults.Add(KeyPath(keys::kCommunication, keys::kFavoritesFile),
                       favorites.error().message);
        // When serial-only slots cannot be taken, each offered slot that is serial-only and has a
        // name is reported on its own line under its own key.
        if (!CanTakeSerialOnlySlots(p.DoNotSetComm, c))
            for (SlotKind slot : offer.slots) {
                const auto [key, name] = SlotField(p, slot);
                if (IsSerialOnly(offer, slot) && !name->empty())
                    faults.Add(key, "cannot be loaded while the forced communication settings "
                                    "are not a direct serial connection");
            }
    }

    // The designer asks for a reset or init action in its window; a design file sets it.
    if (!CheckResetRequirement(p))
        faults.Add(
            AfterDownloadPath(),
            "set " + AfterDownloadPath() + " to \"PLC Reset\" or \"PLC Init\"" +
                (p.UserPrompt ? "" : " and " + OptionPath<&clsProject::UserPrompt>() + " to true") +
                ": the PLC must restart to take the O/S, boot or binary library file "
                "the design loads");
    // Every check above runs whatever the earlier ones found, so the one error lists every fault.
    return faults.Outcome();
}

} // namespace kvr
