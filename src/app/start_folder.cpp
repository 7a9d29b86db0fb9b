/*
 * Picks the folder where a file dialog starts, from Qt's standard locations and the folders
 * remembered from earlier choices.
 */
#include "app/start_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvr {

QString DesktopDocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can come back empty or name a folder that does not exist, so both
    // cases fall back to home.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString FolderOfFile(const QString& path) {
    return QFileInfo(path).absolutePath();
}

QString SlotStartFolder(const QString& currentFile, const QString& lastSlotFolder,
                        const QString& lastDesignFolder, const QString& fallback) {
    if (!currentFile.isEmpty()) {
        const QString folder = FolderOfFile(currentFile);
        // Only this folder is checked for existence; the remembered folders below are taken as
        // they are.
        if (QFileInfo(folder).isDir())
            return folder;
    }
    for (const QString& folder : {lastSlotFolder, lastDesignFolder})
        if (!folder.isEmpty())
            return folder;
    return fallback;
}

} // namespace kvr
