#include "dialog_fakes.h"

#include "comm/comm_settings_location.h"
#include "support/fixtures.h"

#include <QWidget>

#include <filesystem>

namespace kvr::test {

int FakeMessages::Show(QWidget* owner, const QString& title, const QString& text, int flags) {
    // ownerVisible is false for a null owner as well as for a hidden one, so a test can tell a
    // message raised before its window appeared from one shown over it.
    shown.push_back({title, text, flags, owner && owner->isVisible()});
    lastOwner = owner;
    if (answers.empty())
        return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

QString FakeFiles::GetOpenFileName(QWidget*, const QString& title, const QString& startFolder,
                                   const QString& filter) {
    opens.push_back({title, startFolder, filter});
    if (openAnswers.empty())
        return {};
    const QString answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

std::optional<QString> FakePassphrases::AskPassphrase(QWidget*, const QString& title,
                                                      const QString& prompt) {
    asked.push_back({title, prompt});
    if (answers.empty())
        return std::nullopt;
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
}

QString FakeFiles::GetSaveFileName(QWidget*, const QString& title, const QString& startFolder,
                                   const QString& presetName, const QString& filter) {
    saves.push_back({title, startFolder, presetName, filter});
    if (saveAnswers.empty())
        return {};
    const QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

bool FakeCommDialog::ShowDialog(QWidget*, const CommDialogRequest& request) {
    requests.push_back(request);
    const std::filesystem::path ini =
        request.settingsFolder / CommSettingsLocation::SettingsFileName();
    // Checked before anything is written, so it reports what the code under test left in the
    // folder, not the scripted text.
    settingsFileExistedAtShow = std::filesystem::exists(ini);
    if (cancel)
        return false;
    if (settingsText)
        WriteFile(ini, *settingsText);
    if (favoritesText)
        WriteFile(request.settingsFolder / CommSettingsLocation::FavoritesFileName(),
                  *favoritesText);
    return true;
}

} // namespace kvr::test
