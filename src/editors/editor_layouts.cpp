/*
 * Holds two fixed tables. The first gives each slot kind its caption and the object names of its
 * widgets; the second gives the four family editors' layouts and is built once, on first use.
 * FindEditorLayout compares a name with the editorName of each layout's offer. NamesOf looks a
 * slot kind up by its numeric value.
 */
#include "editors/editor_layouts.h"

#include <array>

namespace kvr {

namespace {

// NamesOf indexes this array by the enum's numeric value, so row i must be the kind whose value is
// i; reordering the rows or the enum breaks that lookup.
const std::array<SlotNames, 5> kSlotNames{{
    {SlotKind::App, "Application:", "Label2", "lblAppFile", "cmdAppBrowse", "cmdClearApp"},
    {SlotKind::Os, "O/S:", "lblFile", "lblOsPath", "cmdOsBrowse", "cmdOsClear"},
    {SlotKind::Boot, "BOOT:", "lblBOOT", "lblBootFile", "cmdBrowseBoot", "cmdClearBoot"},
    {SlotKind::Fpga, "Binary Library:", "lblFpga", "lblFpgaFile", "cmdBrowseFpga", "cmdClearFpga"},
    {SlotKind::Fonts, "Fonts:", "lblFonts", "lblFontsFile", "cmdBrowseFonts", "cmdClearFonts"},
}};

const std::vector<EditorLayout>& Layouts() {
    using enum SlotKind;
    // Built on the first call and kept for the program's lifetime, so the pointers
    // FindEditorLayout returns into it stay valid.
    static const std::vector<EditorLayout> layouts = [] {
        std::vector<EditorLayout> all;
        // Each row holds the offer named after the form, the order in which a fill shows the
        // slots, the export note, and whether the MISC_* line is shown.
        all.push_back({OfferOfEditor("frmDluClr"),
                       {{Fpga, VersionRule::FromName},
                        {Boot, VersionRule::FromName},
                        {Os, VersionRule::FromName},
                        {App, VersionRule::None}},
                       QStringLiteral("Compatibility Issue: LB44 and LB72\n\nNote that the *.qdf "
                                      "files you create for LB44 and LB72 are only compatible with "
                                      "O/S 4.1.15, and Boot 2.2.41 or higher.\n"),
                       true});
        all.push_back(
            {OfferOfEditor("frmDluBW"),
             {{Boot, VersionRule::FromName}, {Os, VersionRule::FromName}, {App, VersionRule::None}},
             QStringLiteral("Compatibility issue\nNote that the DownLoader files you "
                            "create are compatible with RerOvaravuvud 4.0.8 and later.\n "
                            "Make sure that you have provided your users with the "
                            "correct RerOvaravuvud version.\n\n"),
             true});
        // Both slots of this family use the fonts-name rule, and the row leaves miscFiles false,
        // so this editor shows no MISC_* line.
        all.push_back({OfferOfEditor("frmQ6XX_21X"),
                       {{Os, VersionRule::FromFontsName},
                        {App, VersionRule::None},
                        {Fonts, VersionRule::FromFontsName}},
                       QStringLiteral("Compatibility issue\nNote that the DownLoader files you "
                                      "create are compatible with RerOvaravuvud 4.0.0 and later.\n "
                                      "Make sure that you have provided your users with the "
                                      "correct RerOvaravuvud version.\n\n")});
        // An empty note means this editor gets no lblExport.
        all.push_back({OfferOfEditor("frmK40_Lark"),
                       {{Os, VersionRule::FromOsgName}, {App, VersionRule::None}},
                       QString()});
        return all;
    }();
    return layouts;
}

} // namespace

const SlotNames& NamesOf(SlotKind kind) {
    // at() throws std::out_of_range for a value past the five rows instead of reading outside the
    // table.
    return kSlotNames.at(static_cast<std::size_t>(kind));
}

const EditorLayout* FindEditorLayout(std::string_view editorName) {
    // Rows whose offer is nullptr are skipped, so a name matches only a row that has an offer.
    for (const EditorLayout& layout : Layouts())
        if (layout.offer != nullptr && layout.offer->editorName == editorName)
            return &layout;
    return nullptr;
}

} // namespace kvr
