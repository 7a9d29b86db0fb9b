#include "app/command_line.h"
#include "app/main_window.h"

namespace kvr {

bool frmMain::ParseCommandLine(const QString& line) {
    const std::string text = line.toStdString();
    const CommandLineRequest request = ParseCommandLineText(text);
    if (request.family) {
        project_->SetPlcType(*request.family);
        ShowFamilyInList(*request.family);
    }
    // The family is set first, whatever the order on the line; a file that opens
    // brings its own.
    if (request.file)
        LoadDesign(QString::fromStdString(*request.file));
    return request.accepted;
}

} // namespace kvr
