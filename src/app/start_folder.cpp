#include "app/start_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvr {

QString DesktopDocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace kvr
