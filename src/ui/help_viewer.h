#pragma once
// The help page beside the program, shown in a help window of the program.

#include <QPointer>
#include <QTextBrowser>

#include <filesystem>

namespace kvr {

class HelpViewer {
public:
    explicit HelpViewer(std::filesystem::path helpFile);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    const std::filesystem::path& HelpFile() const { return helpFile_; }

    // True when the help page is there.
    bool HelpFileExists() const;
    // Opens the help window (or raises it) on the page's index.
    void ShowHelpIndex();
    // Closes the help window, if any, and lets it go away before returning.
    void CloseAllHelp();

    // The open help window; nullptr when none.
    QTextBrowser* Window() const { return window_; }

private:
    std::filesystem::path helpFile_;
    QPointer<QTextBrowser> window_;
};

} // namespace kvr
