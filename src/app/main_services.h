#pragma once
// What the main window is given by the program (or by a test): its dialogs, the desktop
// links and the folders it works with.

#include "base/data_folder.h"

#include <filesystem>

namespace kvr {

class CommDialogService;
class DesignFileWork;
class FileDialogService;
class LinkOpener;
class MessageService;
class PassphraseService;

struct MainServices {
    MessageService& messages;
    FileDialogService& files;
    CommDialogService& commDialog;
    LinkOpener& links;
    // Where a make looks for each family's MISC_* folder, in order.
    DataFolders dataFolders;
    // The help page; Help is offered only when it exists.
    std::filesystem::path helpFile;
    // Where the communication settings dialog keeps its settings and favourites files.
    std::filesystem::path commSettingsFolder;
    // Where Open and Save As start before a folder has been used; empty: the desktop's
    // documents folder, else the home folder.
    std::filesystem::path documentsFolder = {};
    // Makes and opens .ZDC files; nullptr: the core does.
    DesignFileWork* designFiles = nullptr;
    // Asks for the signing key's passphrase; nullptr: the program's dialog does.
    PassphraseService* passphrases = nullptr;
    // The designer's per-user configuration: trusted keys and the signing key setting.
    // Empty: no trusted keys, files are made unsigned.
    std::filesystem::path configFolder = {};
};

} // namespace kvr
