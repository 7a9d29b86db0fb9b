#pragma once
// The designer's own per-user settings, in its configuration folder. Only names of files
// are kept here; never a passphrase.

#include <QString>

#include <filesystem>

namespace kvr {

class DesignerSettings {
public:
    // configFolder empty: nothing is kept and every setting reads empty.
    explicit DesignerSettings(std::filesystem::path configFolder);

    // The minisign secret key Make File signs with; empty: files are made unsigned.
    QString SigningKeyFile() const;
    // False when the settings file cannot be written.
    bool SetSigningKeyFile(const QString& path);

    // Where they are kept.
    QString SettingsFile() const;

private:
    std::filesystem::path configFolder_;
};

} // namespace kvr
