#include "editors/serial_only_slots.h"

#include <QWidget>

namespace kvr {

QStringList SerialOnlySlotControls(const QString& editorName) {
    const QStringList boot{QStringLiteral("lblBOOT"), QStringLiteral("lblBootFile"),
                           QStringLiteral("cmdBrowseBoot"), QStringLiteral("cmdClearBoot")};
    if (editorName == QLatin1String("frmDluClr"))
        return QStringList{QStringLiteral("lblFpga"), QStringLiteral("lblFpgaFile"),
                           QStringLiteral("cmdBrowseFpga"), QStringLiteral("cmdClearFpga")} +
               boot;
    if (editorName == QLatin1String("frmDluBW"))
        return boot;
    if (editorName == QLatin1String("frmQ6XX_21X"))
        return {QStringLiteral("lblFile"),        QStringLiteral("lblOsPath"),
                QStringLiteral("cmdOsBrowse"),    QStringLiteral("cmdOsClear"),
                QStringLiteral("lblFonts"),       QStringLiteral("lblFontsFile"),
                QStringLiteral("cmdBrowseFonts"), QStringLiteral("cmdClearFonts")};
    return {};
}

void EnableSerialOnlySlotControls(QWidget& editor, bool enabled) {
    for (const QString& name : SerialOnlySlotControls(editor.objectName()))
        if (auto* control = editor.findChild<QWidget*>(name))
            control->setEnabled(enabled);
}

} // namespace kvr
