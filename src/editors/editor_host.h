#pragma once
// What a family editor asks of the main window. Editors hold no design state of their
// own: every user action goes through one of these operations, which change the
// project and then refill the editor.

#include "base/data_folder.h"
#include "project/option_rules.h"

#include <cstdint>

class QWidget;

namespace kvr {

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // Re-entrancy guards: set while the editor is filled from the project / exchanged.
    virtual bool IsFilling() const = 0;
    virtual bool IsSwitching() const = 0;

    // File slots.
    virtual void BrowseAppFile() = 0;
    virtual void BrowseOsFile() = 0;
    virtual void BrowseBootFile() = 0;
    virtual void BrowseFpgaFile() = 0;
    virtual void BrowseFontsFile() = 0;
    virtual void ClearAppSlot() = 0;
    virtual void ClearOsSlot(bool refresh) = 0;
    virtual void ClearBootSlot(bool refresh) = 0;
    virtual void ClearFpgaSlot(bool refresh) = 0;
    virtual void ClearFontsSlot(bool refresh) = 0;

    // Options; a check box value other than 0 is True.
    virtual void SetSyncRTC(std::int16_t value) = 0;
    virtual void SetAllowSelectTask(std::int16_t value) = 0;
    virtual void SetWithUpload(std::int16_t value) = 0;
    virtual void SetWithDataTables(std::int16_t value) = 0;
    virtual void SetUserPrompt(std::int16_t value) = 0;
    virtual void SetBurnApp(bool& value) = 0;
    virtual void SetAfterDownloadCommand(std::int32_t command) = 0;

    // Communication settings: value is the check box's new value; when not 0 it receives
    // the resulting DoNotSetComm (0 or -1).
    virtual void EditCommSettings(std::int16_t& value) = 0;
    virtual void EnableSerialOnlySlots(bool enabled) = 0;

    // Allowed PLC unique IDs.
    virtual void EditAllowedIds() = 0;

    // Options the editor keeps out of reach while the design's application image is
    // the one its file was opened with.
    virtual OptionsOutOfReach OptionsKeptOutOfReach() const { return {}; }

    // Gives every control of the form the program's fonts.
    virtual void ApplyEditorFonts(QWidget* form) = 0;

    // Where a make looks for the family's MISC_* folder, so the editor can show what it
    // will take.
    virtual const DataFolders& MiscDataFolders() const = 0;
};

} // namespace kvr
