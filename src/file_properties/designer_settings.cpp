/*
 * Reads and writes the signing key file name in designer.conf, an INI file under the configuration
 * folder. QSettings is opened afresh on each call, so no settings state is kept between calls.
 */
#include "file_properties/designer_settings.h"

#include <QSettings>

#include <system_error>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

const QString kSigningKey = u"signing/secretKeyFile"_s;

} // namespace

DesignerSettings::DesignerSettings(std::filesystem::path configFolder)
    : configFolder_(std::move(configFolder)) {}

QString DesignerSettings::SettingsFile() const {
    return QString::fromStdString((configFolder_ / "designer.conf").string());
}

QString DesignerSettings::SigningKeyFile() const {
    // With no configuration folder nothing is read and the result is empty.
    if (configFolder_.empty())
        return {};
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    return settings.value(kSigningKey).toString();
}

bool DesignerSettings::SetSigningKeyFile(const QString& path) {
    if (configFolder_.empty())
        return false;
    std::error_code ignored;
    // The folder is created first so QSettings can write into it. A failure here is ignored and
    // surfaces through the status after sync.
    std::filesystem::create_directories(configFolder_, ignored);
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    // An empty path removes the key rather than storing an empty value.
    if (path.isEmpty())
        settings.remove(kSigningKey);
    else
        settings.setValue(kSigningKey, path);
    settings.sync();
    // sync() writes at once, so the returned status reflects this write.
    return settings.status() == QSettings::NoError;
}

} // namespace kvr
