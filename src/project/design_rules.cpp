/*
 * Checks a design before a download file is made from it. The checks are whether its system files
 * and after-download command agree, whether a forced Ethernet connection has its favourites list,
 * and whether a name fits a stored name field. Each check only reads the project. The two Result
 * checks report a refusal as InvalidArgument, with a message meant for the user.
 */
#include "design_rules.h"

#include "base/text.h"
#include "project/family_offer.h"
#include "project/option_rules.h"

namespace kvr {

bool CheckResetRequirement(const clsProject& project) {
    const std::int32_t command = AfterDownloadCommandSent(project);
    // Reset or Init restarts the PLC, so any set of files passes whatever the family.
    if (command == 2 || command == 3)
        return true;
    const FamilyOffer& offer = OfferOf(project.PlcType());
    // The O/S name always counts; boot and FPGA names count only when the family's editor offers
    // those slots, so a name left in a slot the family lacks does not demand a restart.
    bool loadsSystemFiles = !project.OsFileName.empty();
    if (Offers(offer, SlotKind::Boot))
        loadsSystemFiles = loadsSystemFiles || !project.BootFileName.empty();
    if (Offers(offer, SlotKind::Fpga))
        loadsSystemFiles = loadsSystemFiles || !project.FpgaFileName.empty();
    // With any command other than 2 or 3, a design with an O/S file name gives false, and one
    // loading only an application gives true.
    return !loadsSystemFiles;
}

Result<void> CheckForcedEthernetFavorites(const clsProject& project) {
    // One byte is a list the writer carries; only none at all leaves the entry unresolved.
    if (project.DoNotSetComm && project.GetCommSettings().ConnectionType == 1 &&
        project.EthFavorites().empty())
        return MakeError(ErrorCode::InvalidArgument,
                         "Ethernet connection (connection type 1) forced without an Ethernet "
                         "favourites list: the field tool could not find the PLC by its "
                         "favourites entry");
    return {};
}

Result<void> CheckStorableName(const std::string& name, std::string_view fieldLabel) {
    // The length is measured after conversion to Windows-1252, one byte per character. A
    // 256-character name with accents such as é therefore fits, although its UTF-8 form is longer.
    const std::optional<std::string> stored = Utf8ToCp1252(name);
    if (!stored)
        return MakeError(ErrorCode::InvalidArgument, std::string(fieldLabel) +
                                                         " cannot be stored: it holds characters " +
                                                         "outside Windows-1252 (" + name + ")");
    // Exactly kStoredNameLength bytes is still accepted.
    if (stored->size() > kStoredNameLength)
        return MakeError(ErrorCode::InvalidArgument,
                         std::string(fieldLabel) + " is too long to be stored: " +
                             std::to_string(stored->size()) + " characters, at most " +
                             std::to_string(kStoredNameLength) + " fit (" + name + ")");
    return {};
}

} // namespace kvr
