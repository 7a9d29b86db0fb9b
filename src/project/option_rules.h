#pragma once
// The rules of a design's options: which options go together, what an editor shows for
// each option (checked, within reach) and what a design must not combine. The designer's
// editors and zdc's design checks both ask these functions.

#include "project/family_offer.h"
#include "project/project.h"

#include <cstdint>
#include <optional>

namespace kvr {

// The options a user sets with a check box.
enum class DesignOption { SyncClock, TaskSelection, Upload, DataTables, UserPrompt, Backup };

// Stores value into option, keeping the options that go together: upload data brings the
// backup with it, and the backup stays on while upload data is sent. False when the
// design kept another value than the one given.
bool SetDesignOption(clsProject& project, DesignOption option, bool value);

// The command the field tool runs after the download: none without the user prompt.
std::int32_t AfterDownloadCommandSent(const clsProject& project);

// Options an editor keeps out of the user's reach because the application image of an
// opened file cannot carry what they would send. They stay so until another application
// file is chosen or another editor is hosted.
struct OptionsOutOfReach {
    bool upload = false;
    bool dataTables = false;
    bool operator==(const OptionsOutOfReach&) const = default;
};

// What a design opened from a file keeps out of reach: the options it has off.
OptionsOutOfReach OptionsOutOfReachOfOpenedImage(const FamilyOffer& offer,
                                                 const clsProject& project);

struct OptionView {
    bool enabled = true;
    bool checked = false;
    bool operator==(const OptionView&) const = default;
};

// How an editor with offer shows the options of a design. Options the offer lacks are
// filled all the same; the editor has no control for them.
struct OptionsView {
    OptionView backup;                  // "Backup DLUs"
    OptionView upload;                  // "Download Data for Upload"
    OptionView dataTables;              // "Download Data Tables (RAM)"
    OptionView userPrompt;              // "Allow user prompt"
    OptionView taskSelection;           // "Allow task selection"
    OptionView forcedComm;              // "Force RerOvaravuvud Communication Settings"
    OptionView syncClock;               // "Synchronize PLC Real Time Clock with PC time"
    bool commandChoosable = true;       // the after-download list and its label
    bool serialOnlySlotsEnabled = true; // the slots only a direct serial link can load
    bool operator==(const OptionsView&) const = default;
};

OptionsView ViewOptions(const FamilyOffer& offer, const clsProject& project,
                        OptionsOutOfReach outOfReach);

// Options a design may not hold together, in the order they are checked.
enum class OptionFault {
    BackupNotOffered,     // BurnApp on a family without "Backup DLUs"
    UploadNotOffered,     // WithUpload on a family without upload data
    DataTablesNotOffered, // WithDataTables on a family without data tables
    UploadWithoutBackup,  // WithUpload without BurnApp
    CommandWithoutPrompt, // an after-download command other than 0 without the prompt
};

// The first fault of the design's options for a family with offer; none when they hold.
std::optional<OptionFault> FindOptionFault(const FamilyOffer& offer, const clsProject& project);

} // namespace kvr
