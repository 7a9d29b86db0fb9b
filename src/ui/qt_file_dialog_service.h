#pragma once
// The program's file dialogs: Qt's own dialog, so that patterns match without regard to
// case on every desktop (app.qdf shows for *.QDF).

#include "ui/dialog_services.h"

class QFileDialog;

namespace kvr {

// "desc|pat;pat" as a Qt name filter: "desc (pat pat)". A filter without "|" is taken
// as patterns alone.
QString ToQtNameFilter(const QString& filter);

// Suffix a typed name without one gets: the extension of the first pattern when it is a
// plain "*.EXT"; empty otherwise.
QString DefaultSuffixOf(const QString& filter);

// Sets up a dialog the way the service shows it; exposed so that the matching can be
// checked without running the dialog.
void ConfigureOpenDialog(QFileDialog& dialog, const QString& title, const QString& startFolder,
                         const QString& filter);
void ConfigureSaveDialog(QFileDialog& dialog, const QString& title, const QString& startFolder,
                         const QString& presetName, const QString& filter);

class QtFileDialogService : public FileDialogService {
public:
    QString GetOpenFileName(QWidget* parent, const QString& title, const QString& startFolder,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* parent, const QString& title, const QString& startFolder,
                            const QString& presetName, const QString& filter) override;
};

} // namespace kvr
