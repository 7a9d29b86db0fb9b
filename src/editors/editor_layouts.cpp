#include "editors/editor_layouts.h"

#include <array>

namespace kvr {

namespace {

const std::array<SlotNames, 5> kSlotNames{{
    {SlotKind::App, "Application:", "Label2", "lblAppFile", "cmdAppBrowse", "cmdClearApp"},
    {SlotKind::Os, "O/S:", "lblFile", "lblOsPath", "cmdOsBrowse", "cmdOsClear"},
    {SlotKind::Boot, "BOOT:", "lblBOOT", "lblBootFile", "cmdBrowseBoot", "cmdClearBoot"},
    {SlotKind::Fpga, "Binary Library:", "lblFpga", "lblFpgaFile", "cmdBrowseFpga", "cmdClearFpga"},
    {SlotKind::Fonts, "Fonts:", "lblFonts", "lblFontsFile", "cmdBrowseFonts", "cmdClearFonts"},
}};

const std::vector<EditorLayout>& Layouts() {
    using enum SlotKind;
    static const std::vector<EditorLayout> layouts = [] {
        std::vector<EditorLayout> all;

        EditorLayout colour;
        colour.name = "frmDluClr";
        colour.shownOrder = {App, Os, Boot, Fpga};
        colour.fillOrder = {{Fpga, VersionRule::FromName},
                            {Boot, VersionRule::FromName},
                            {Os, VersionRule::FromName},
                            {App, VersionRule::None}};
        colour.hasBurnAndUpload = true;
        colour.hasDataTables = true;
        colour.hasAllowedIds = true;
        colour.hasSerialOnlyStep = true;
        colour.serialOnlySlots = {Fpga, Boot};
        colour.exportNote = QStringLiteral(
            "Compatibility Issue: LB44 and LB72\n\nNote that the *.qdf files you create for "
            "LB44 and LB72 are only compatible with O/S 4.1.15, and Boot 2.2.41 or higher.\n");
        all.push_back(colour);

        EditorLayout mono;
        mono.name = "frmDluBW";
        mono.shownOrder = {App, Os, Boot};
        mono.fillOrder = {
            {Boot, VersionRule::FromName}, {Os, VersionRule::FromName}, {App, VersionRule::None}};
        mono.hasBurnAndUpload = true;
        mono.hasDataTables = true;
        mono.hasAllowedIds = true;
        mono.hasSerialOnlyStep = true;
        mono.serialOnlySlots = {Boot};
        mono.hasFamily10Rule = true;
        mono.exportNote = QStringLiteral(
            "Compatibility issue\nNote that the DownLoader files you create are compatible with "
            "RerOvaravuvud 4.0.8 and later.\n Make sure that you have provided your users with "
            "the correct RerOvaravuvud version.\n\n");
        all.push_back(mono);

        EditorLayout classic;
        classic.name = "frmQ6XX_21X";
        classic.shownOrder = {App, Os, Fonts};
        classic.fillOrder = {{Os, VersionRule::FromFontsName},
                             {App, VersionRule::None},
                             {Fonts, VersionRule::FromFontsName}};
        classic.hasDataTables = true;
        classic.hasAllowedIds = true;
        classic.hasSerialOnlyStep = true;
        classic.serialOnlySlots = {Os, Fonts};
        classic.marksOsFontsPair = true;
        classic.exportNote = QStringLiteral(
            "Compatibility issue\nNote that the DownLoader files you create are compatible with "
            "RerOvaravuvud 4.0.0 and later.\n Make sure that you have provided your users with "
            "the correct RerOvaravuvud version.\n\n");
        all.push_back(classic);

        EditorLayout k40;
        k40.name = "frmK40_Lark";
        k40.shownOrder = {App, Os};
        k40.fillOrder = {{Os, VersionRule::FromOsgName}, {App, VersionRule::None}};
        all.push_back(k40);

        return all;
    }();
    return layouts;
}

} // namespace

const SlotNames& NamesOf(SlotKind kind) {
    return kSlotNames.at(static_cast<std::size_t>(kind));
}

const EditorLayout* FindEditorLayout(std::string_view editorName) {
    for (const EditorLayout& layout : Layouts())
        if (layout.name == editorName)
            return &layout;
    return nullptr;
}

} // namespace kvr
