#include "design_checks.h"

#include "project/design_rules.h"

#include <string>
#include <string_view>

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

struct EditorOffer {
    bool boot = false;
    bool binaryLibrary = false;
    bool fonts = false;
    bool backupAndUpload = false;
    bool dataTables = false;
};

EditorOffer OfferOf(std::string_view editor) {
    if (editor == "frmDluClr")
        return {true, true, false, true, true};
    if (editor == "frmDluBW")
        return {true, false, false, true, true};
    if (editor == "frmQ6XX_21X")
        return {false, false, true, false, true};
    return {};
}

// The slots the editor empties while the forced settings are not a direct serial link.
std::vector<std::pair<std::string_view, const std::string*>>
SerialOnlySlots(const clsProject& p, std::string_view editor) {
    if (editor == "frmDluClr")
        return {{"files.boot", &p.BootFileName}, {"files.binaryLibrary", &p.FpgaFileName}};
    if (editor == "frmDluBW")
        return {{"files.boot", &p.BootFileName}};
    if (editor == "frmQ6XX_21X")
        return {{"files.os", &p.OsFileName}, {"files.fonts", &p.FontsFileName}};
    return {};
}

} // namespace

Result<void> CheckDesignRules(const clsProject& p) {
    const std::int32_t family = p.PlcType();
    const std::string_view editor = EditorNameOf(family);
    const EditorOffer offer = OfferOf(editor);
    const std::string familyName = FamilyName(family);

    // Only what the family's editor offers can be part of its design.
    if (!offer.boot && !p.BootFileName.empty())
        return KeyError("files.boot", familyName + " has no boot file");
    if (!offer.binaryLibrary && !p.FpgaFileName.empty())
        return KeyError("files.binaryLibrary", familyName + " has no binary library file");
    if (!offer.fonts && !p.FontsFileName.empty())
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
        if (c.ConnectionType == 2)
            return KeyError("communication.connectionType",
                            "Invalid Connection Type: 'TCP/IP (Listen)'");
        if (c.ConnectionType == 1 && (family == ePT_Q210_12 || family == ePT_Q210))
            return KeyError("communication.connectionType",
                            "Invalid Connection Type 'TCP/IP (Listen)' for K40 / Lark 10 PLC "
                            "families");
        if (auto favorites = CheckForcedEthernetFavorites(p); !favorites)
            return KeyError("communication.ethernetFavoritesFile", favorites.error().message);
        if (p.GetCommDescription().find("Direct") == std::string::npos)
            for (const auto& [key, name] : SerialOnlySlots(p, editor))
                if (!name->empty())
                    return KeyError(std::string(key),
                                    "cannot be loaded while the forced communication settings "
                                    "are not a direct serial connection");
    }

    if (!CheckResetRequirement(p))
        return KeyError("options.afterDownload",
                        "You have selected .zdc features that require PLC Reset and/or "
                        "Initialization. Before you can continue, you must select a Reset or "
                        "Initialization action in the section: User Interaction> After Download.");
    return {};
}

} // namespace kvr::cli
