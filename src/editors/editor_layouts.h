#pragma once
// What each of the four family editors has: its file slots, naming rules, options and
// the note it shows. One form class builds any of them from its row of this table.

#include <QString>

#include <string_view>
#include <vector>

namespace kvr {

enum class SlotKind { App, Os, Boot, Fpga, Fonts };

// How a slot's value label reads the version from the file name.
enum class VersionRule { None, FromName, FromOsgName, FromFontsName };

struct SlotNames {
    SlotKind kind;
    const char* caption;      // "O/S:"
    const char* captionLabel; // lblFile
    const char* valueLabel;   // lblOsPath
    const char* browseButton; // cmdOsBrowse
    const char* clearButton;  // cmdOsClear
};

const SlotNames& NamesOf(SlotKind kind);

struct EditorSlot {
    SlotKind kind;
    VersionRule rule;
};

struct EditorLayout {
    std::string_view name;
    std::vector<SlotKind> shownOrder;  // rows of the Files frame, top to bottom
    std::vector<EditorSlot> fillOrder; // order in which a fill shows the slots
    bool hasBurnAndUpload = false;     // chkBurn, chkUpload
    bool hasDataTables = false;        // chkDT
    bool hasAllowedIds = false;        // cmdSetPlcIds and its lock picture
    bool hasSerialOnlyStep = false;
    std::vector<SlotKind>
        serialOnlySlots; // emptied, in this order, when the design cannot take them
    bool marksOsFontsPair = false;
    bool hasFamily10Rule = false;
    QString exportNote; // empty: the editor has no lblExport
};

// nullptr for names other than "frmDluClr", "frmDluBW", "frmQ6XX_21X", "frmK40_Lark".
const EditorLayout* FindEditorLayout(std::string_view editorName);

} // namespace kvr
