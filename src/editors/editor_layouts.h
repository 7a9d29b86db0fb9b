#pragma once
// How each of the four family editors shows what its family offers: the naming rule of
// each slot and the note it shows. One form class builds any of them from its row.

#include "project/family_offer.h"

#include <QString>

#include <string_view>
#include <vector>

namespace kvr {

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
    const FamilyOffer* offer = nullptr; // slots and options; its editorName is the form's name
    std::vector<EditorSlot> fillOrder;  // order in which a fill shows the slots
    QString exportNote;                 // empty: the editor has no lblExport
    bool miscFiles = false;             // lblMiscFiles: what the family's MISC_* folder gives
};

// nullptr for names other than "frmDluClr", "frmDluBW", "frmQ6XX_21X", "frmK40_Lark".
const EditorLayout* FindEditorLayout(std::string_view editorName);

} // namespace kvr
