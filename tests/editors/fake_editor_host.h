#pragma once
// A host that records every call an editor makes and, like the main window, changes its
// project and refills the editor, honouring the filling and switching flags.

#include "editors/editor_host.h"
#include "editors/family_editor.h"
#include "project/project.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvr::test {

class FakeEditorHost : public EditorHost {
public:
    FakeEditorHost();
    ~FakeEditorHost() override;

    // Creates the editor as the main window hosts it: switching flag set meanwhile.
    FamilyEditor& Host(std::string_view editorName);
    // ShowProject: the editor filled under the filling flag.
    void ShowProject();

    template <typename T> T* Find(const char* name) const {
        return editor_->findChild<T*>(QString::fromLatin1(name));
    }

    clsProject project;
    std::vector<std::string> calls; // "SetSyncRTC -1", "ClearBootSlot false", ...
    bool modified = false;

    // What EditCommSettings takes from the settings dialog when the box is checked.
    CommSettings dialogSettings;
    bool dialogForces = true;

    // Calls made while the filling flag was set.
    std::vector<std::string> callsWhileFilling;

    bool IsFilling() const override { return filling_; }
    bool IsSwitching() const override { return switching_; }

    void BrowseAppFile() override { Record("BrowseAppFile"); }
    void BrowseOsFile() override { Record("BrowseOsFile"); }
    void BrowseBootFile() override { Record("BrowseBootFile"); }
    void BrowseFpgaFile() override { Record("BrowseFpgaFile"); }
    void BrowseFontsFile() override { Record("BrowseFontsFile"); }
    void ClearAppSlot() override;
    void ClearOsSlot(bool refresh) override;
    void ClearBootSlot(bool refresh) override;
    void ClearFpgaSlot(bool refresh) override;
    void ClearFontsSlot(bool refresh) override;

    void SetSyncRTC(std::int16_t value) override;
    void SetAllowSelectTask(std::int16_t value) override;
    void SetWithUpload(std::int16_t value) override;
    void SetWithDataTables(std::int16_t value) override;
    void SetUserPrompt(std::int16_t value) override;
    void SetBurnApp(bool& value) override;
    void SetAfterDownloadCommand(std::int32_t command) override;

    void EditCommSettings(std::int16_t& value) override;
    void EnableSerialOnlySlots(bool enabled) override;
    void EditAllowedIds() override { Record("EditAllowedIds"); }
    void ApplyEditorFonts(QWidget* form) override;
    const DataFolders& MiscDataFolders() const override { return dataFolders; }

    // Where the editor looks for the family's MISC_* folder.
    DataFolders dataFolders;

private:
    void Record(std::string call);
    void SetOption(const char* name, bool& field, std::int16_t value);
    void ClearSlot(const char* name, void (clsProject::*clear)(), bool refresh);

    std::unique_ptr<FamilyEditor> editor_;
    bool filling_ = false;
    bool switching_ = false;
};

// Test names for tables of editor names.
inline std::string EditorParamName(const ::testing::TestParamInfo<const char*>& param) {
    return param.param;
}

} // namespace kvr::test
