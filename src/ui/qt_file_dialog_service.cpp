/*
 * Turns the program's "description|pattern;pattern" filters into Qt name filters and sets up Qt's
 * own, non-native file dialog from them. ConfigureCommon holds what both modes share, and
 * ConfigureOpenDialog and ConfigureSaveDialog add the accept mode and file mode. Each service
 * method builds a dialog on the stack, configures it, runs it modally and returns the first
 * selected path. Cancel and an empty selection both give an empty string.
 */
#include "ui/qt_file_dialog_service.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Takes the text after the first bar, or all of it when there is none, split on semicolons with
// empty pieces dropped: "Data|*.qdf;;*.bak" gives ["*.qdf", "*.bak"].
QStringList PatternsOf(const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    const QString patterns = bar < 0 ? filter : filter.mid(bar + 1);
    return patterns.split(u';', Qt::SkipEmptyParts);
}

void ConfigureCommon(QFileDialog& dialog, const QString& title, const QString& startFolder,
                     const QString& filter) {
    dialog.setObjectName(u"CmnDlg"_s);
    dialog.setWindowTitle(title);
    // Qt's own dialog: native ones match patterns with case on some desktops.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The description already names the extension; the patterns stay behind it.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!startFolder.isEmpty() && QDir(startFolder).exists())
        dialog.setDirectory(startFolder);
    dialog.setNameFilter(ToQtNameFilter(filter));
    // AllDirs keeps folders listed whatever the name filter says, and clearing CaseSensitive lets
    // *.qdf match APP.QDF.
    dialog.setFilter((dialog.filter() | QDir::AllDirs) & ~QDir::CaseSensitive);
}

} // namespace

QString ToQtNameFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    const QString description = bar < 0 ? QString() : filter.left(bar);
    const QString patterns = PatternsOf(filter).join(u' ');
    // A filter with no description, such as "*.qdf;*.txt", becomes just "*.qdf *.txt".
    if (description.isEmpty())
        return patterns;
    return description + u" ("_s + patterns + u')';
}

QString DefaultSuffixOf(const QString& filter) {
    const QStringList patterns = PatternsOf(filter);
    if (patterns.isEmpty())
        return {};
    // Only a star, a dot and then letters, digits or underscores qualify: "*.qdf" gives "qdf",
    // while "*.*" or "data*.qdf" gives empty, so typed names stay as they are.
    static const QRegularExpression plain(u"^\\*\\.([A-Za-z0-9_]+)$"_s);
    const QRegularExpressionMatch match = plain.match(patterns.first());
    return match.hasMatch() ? match.captured(1) : QString();
}

void ConfigureOpenDialog(QFileDialog& dialog, const QString& title, const QString& startFolder,
                         const QString& filter) {
    ConfigureCommon(dialog, title, startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
}

void ConfigureSaveDialog(QFileDialog& dialog, const QString& title, const QString& startFolder,
                         const QString& presetName, const QString& filter) {
    ConfigureCommon(dialog, title, startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's dialog asks before an existing file is chosen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDefaultSuffix(DefaultSuffixOf(filter));
    dialog.selectFile(presetName);
}

QString QtFileDialogService::GetOpenFileName(QWidget* parent, const QString& title,
                                             const QString& startFolder, const QString& filter) {
    QFileDialog dialog(parent);
    ConfigureOpenDialog(dialog, title, startFolder, filter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when nothing is selected instead of indexing past the list.
    return dialog.selectedFiles().value(0);
}

QString QtFileDialogService::GetSaveFileName(QWidget* parent, const QString& title,
                                             const QString& startFolder, const QString& presetName,
                                             const QString& filter) {
    QFileDialog dialog(parent);
    ConfigureSaveDialog(dialog, title, startFolder, presetName, filter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace kvr
