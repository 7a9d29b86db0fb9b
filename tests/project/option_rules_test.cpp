/*
 * Tests how design options are shown and changed for a family. ViewOptions combines the family's
 * offer, a clsProject and the options an opened image keeps out of reach into one OptionView per
 * check box, each enabled or not and checked or not. SetDesignOption changes one option and keeps
 * upload and backup coupled. FindOptionFault names the first option the family cannot take, and
 * OptionsOutOfReachOfOpenedImage decides which options an opened image disables. Designs are built
 * from an Options value, so each case states only what differs from a new design.
 */
#include "project/option_rules.h"

#include "project/plc_family.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kvr {

// Makes failure messages print each view in words rather than raw fields.
void PrintTo(const OptionView& v, std::ostream* os) {
    *os << (v.checked ? "checked" : "unchecked") << (v.enabled ? "" : " out of reach");
}

void PrintTo(const OptionsView& v, std::ostream* os) {
    // Pairs each check box name with its view, so the printout follows one fixed order.
    const std::pair<const char*, const OptionView*> options[] = {
        {"backup", &v.backup},
        {"upload", &v.upload},
        {"dataTables", &v.dataTables},
        {"userPrompt", &v.userPrompt},
        {"taskSelection", &v.taskSelection},
        {"forcedComm", &v.forcedComm},
        {"syncClock", &v.syncClock}};
    for (const auto& [name, option] : options) {
        *os << name << " ";
        PrintTo(*option, os);
        *os << ", ";
    }
    *os << "command " << (v.commandChoosable ? "choosable" : "out of reach")
        << ", serial-only slots " << (v.serialOnlySlotsEnabled ? "enabled" : "disabled");
}

namespace {

// The option values of a design, as a user or a file leaves them.
struct Options {
    // prompt defaults to true, so a default Options is a new design: user prompt on, every other
    // option off, connection type 0, network ID 0 and command 0.
    bool burn = false, upload = false, dataTables = false, prompt = true, task = false,
         forced = false, sync = false;
    int connectionType = 0, networkId = 0;
    int command = 0;
};

// Copies every option onto a fresh project of the family. The casts to std::uint8_t wrap values
// above 255, so cases keep connection type and network ID within 0 to 255.
clsProject Design(std::int32_t family, const Options& o) {
    clsProject p;
    p.SetPlcType(family);
    p.BurnApp = o.burn;
    p.WithUpload = o.upload;
    p.WithDataTables = o.dataTables;
    p.UserPrompt = o.prompt;
    p.AllowSelectTask = o.task;
    p.DoNotSetComm = o.forced;
    p.SyncRTC = o.sync;
    p.AfterDownloadPlcOp = o.command;
    CommSettings settings{};
    settings.ConnectionType = static_cast<std::uint8_t>(o.connectionType);
    settings.NetworkID = static_cast<std::uint8_t>(o.networkId);
    p.SetCommSettings(settings);
    return p;
}

// The four states a check box can show: enabled or out of reach, each checked or not.
constexpr OptionView kOn{.enabled = true, .checked = true};
constexpr OptionView kOff{.enabled = true, .checked = false};
constexpr OptionView kOnOutOfReach{.enabled = false, .checked = true};
constexpr OptionView kOffOutOfReach{.enabled = false, .checked = false};

struct ViewCase {
    const char* name;
    std::int32_t family;
    Options design;
    OptionsOutOfReach outOfReach;
    OptionsView shown;
};

// Builds the view most cases expect: prompt on, task selection and forced settings off, with the
// command choosable and the serial-only slots enabled unless the last two arguments say otherwise.
OptionsView View(OptionView backup, OptionView upload, OptionView dataTables, OptionView sync,
                 bool commandChoosable = true, bool serialOnly = true) {
    return {.backup = backup,
            .upload = upload,
            .dataTables = dataTables,
            .userPrompt = kOn,
            .taskSelection = kOff,
            .forcedComm = kOff,
            .syncClock = sync,
            .commandChoosable = commandChoosable,
            .serialOnlySlotsEnabled = serialOnly};
}

class OptionsViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(OptionsViewTest, ShowsWhatTheDesignHoldsWithinTheRulesReach) {
    const ViewCase& c = GetParam();
    const clsProject design = Design(c.family, c.design);
    // Each case passes the offer of the design's own family.
    EXPECT_EQ(ViewOptions(OfferOf(c.family), design, c.outOfReach), c.shown);
}

// Family 5 shares family 10's editor but shows the design's own clock and backup. An opened
// image's out-of-reach set disables upload and data tables while they keep the checked state the
// design holds.
INSTANTIATE_TEST_SUITE_P(
    Designs, OptionsViewTest,
    ::testing::Values(ViewCase{"NewDesign", ePT_Q870, {}, {}, View(kOff, kOff, kOff, kOff)},
                      ViewCase{"OptionsOn",
                               ePT_Q870,
                               {.burn = true, .upload = true, .dataTables = true, .sync = true},
                               {},
                               View(kOn, kOn, kOn, kOn)},
                      ViewCase{"WithoutPromptTheCommandIsOutOfReach",
                               ePT_Q870,
                               {.prompt = false, .command = 2},
                               {},
                               [] {
                                   // Passing false marks the command out of reach, and the prompt
                                   // box itself shows unchecked but stays enabled.
                                   OptionsView v = View(kOff, kOff, kOff, kOff, false);
                                   v.userPrompt = kOff;
                                   return v;
                               }()},
                      ViewCase{"TaskSelectionAndForcedSettingsShowAsHeld",
                               ePT_Q6XX,
                               {.task = true, .forced = true, .connectionType = 0},
                               {},
                               [] {
                                   // Task selection and forced settings are shown exactly as the
                                   // design holds them, checked and enabled.
                                   OptionsView v = View(kOff, kOff, kOff, kOff);
                                   v.taskSelection = kOn;
                                   v.forcedComm = kOn;
                                   return v;
                               }()},
                      // Family 10 shows its clock off and its backup on whatever the design holds.
                      ViewCase{"Family10FixesClockAndBackup",
                               ePT_NXF_RM15,
                               {.burn = false, .sync = true},
                               {},
                               View(kOnOutOfReach, kOff, kOff, kOffOutOfReach)},
                      ViewCase{"OtherMonochromeFamilyShowsItsOwnValues",
                               ePT_Q315,
                               {.burn = false, .sync = true},
                               {},
                               View(kOff, kOff, kOff, kOn)},
                      ViewCase{"OpenedImageKeepsUploadAndDataTablesAway",
                               ePT_Q870,
                               {.burn = true},
                               {.upload = true, .dataTables = true},
                               View(kOn, kOffOutOfReach, kOffOutOfReach, kOff)},
                      ViewCase{"ForcedEthernetTakesTheSerialOnlySlots",
                               ePT_Q870,
                               {.forced = true, .connectionType = 1},
                               {},
                               [] {
                                   // Forced Ethernet disables the serial-only slots while
                                   // everything else stays as in a new design.
                                   OptionsView v = View(kOff, kOff, kOff, kOff, true, false);
                                   v.forcedComm = kOn;
                                   return v;
                               }()},
                      ViewCase{"ForcedSerialWithNetworkIdTakesThem",
                               ePT_Q870,
                               {.forced = true, .connectionType = 0, .networkId = 5},
                               {},
                               [] {
                                   // A forced serial link with network ID 5 is not direct, so the
                                   // slots are disabled just as they are with Ethernet.
                                   OptionsView v = View(kOff, kOff, kOff, kOff, true, false);
                                   v.forcedComm = kOn;
                                   return v;
                               }()},
                      ViewCase{"EthernetNotForcedLeavesThem",
                               ePT_Q870,
                               {.forced = false, .connectionType = 1},
                               {},
                               View(kOff, kOff, kOff, kOff)}),
    [](const auto& p) { return std::string(p.param.name); });

// bool clsProject::* of each option a check box sets.
struct OptionField {
    // Pairs each option with its member pointer, so one loop can write and read any field.
    DesignOption option;
    bool clsProject::*field;
};

// Upload is left out of the table because setting it also moves the backup; it is only compared to
// confirm it stayed unchanged.
TEST(SetDesignOptionTest, EachOptionStoresItsOwnField) {
    const OptionField fields[] = {{DesignOption::SyncClock, &clsProject::SyncRTC},
                                  {DesignOption::TaskSelection, &clsProject::AllowSelectTask},
                                  {DesignOption::DataTables, &clsProject::WithDataTables},
                                  {DesignOption::UserPrompt, &clsProject::UserPrompt},
                                  {DesignOption::Backup, &clsProject::BurnApp}};
    for (const OptionField& f : fields) {
        for (const bool value : {true, false}) {
            clsProject p;
            // Starts from the opposite value so that the change is visible.
            p.*f.field = !value;
            // The copy is taken after the field is set, so it differs from the result only in the
            // option under test.
            const clsProject before = p;
            EXPECT_TRUE(SetDesignOption(p, f.option, value));
            EXPECT_EQ(p.*f.field, value) << static_cast<int>(f.option);
            // Nothing else moved.
            p.*f.field = !value;
            EXPECT_EQ(p.WithUpload, before.WithUpload);
            for (const OptionField& other : fields)
                EXPECT_EQ(p.*other.field, before.*other.field) << static_cast<int>(f.option);
        }
    }
}

// taken is what SetDesignOption returns; uploadAfter and burnAfter are the two fields afterwards.
struct CouplingCase {
    const char* name;
    bool upload, burn; // before
    DesignOption option;
    bool value;
    bool taken;
    bool uploadAfter, burnAfter;
};

class UploadAndBackupTest : public ::testing::TestWithParam<CouplingCase> {};

TEST_P(UploadAndBackupTest, GoTogether) {
    const CouplingCase& c = GetParam();
    clsProject p;
    p.WithUpload = c.upload;
    p.BurnApp = c.burn;
    EXPECT_EQ(SetDesignOption(p, c.option, c.value), c.taken);
    EXPECT_EQ(p.WithUpload, c.uploadAfter);
    EXPECT_EQ(p.BurnApp, c.burnAfter);
}

// Turning upload on also turns the backup on, and turning it off leaves the backup alone. The
// backup cannot be turned off while upload is on, and the call then returns false. When a file
// holds upload without backup, a refused request to turn the backup off still turns it on.
INSTANTIATE_TEST_SUITE_P(
    Changes, UploadAndBackupTest,
    ::testing::Values(
        CouplingCase{"UploadBringsTheBackup", false, false, DesignOption::Upload, true, true, true,
                     true},
        CouplingCase{"UploadOffKeepsTheBackup", true, true, DesignOption::Upload, false, true,
                     false, true},
        CouplingCase{"BackupStaysWhileUploadIsOn", true, true, DesignOption::Backup, false, false,
                     true, true},
        CouplingCase{"BackupGoesWithoutUpload", false, true, DesignOption::Backup, false, true,
                     false, false},
        // A file may hold upload data without the backup; only touching either mends it.
        CouplingCase{"OtherOptionLeavesAnOpenedDesignAlone", true, false, DesignOption::SyncClock,
                     true, true, true, false},
        CouplingCase{"BackupOffOnAnOpenedDesignTurnsItOn", true, false, DesignOption::Backup, false,
                     false, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

struct FaultCase {
    const char* name;
    std::int32_t family;
    Options design;
    std::optional<OptionFault> fault;
};

class OptionFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Only one fault is compared, so a design with several faults must name the one the rule order
// puts first.
TEST_P(OptionFaultTest, FindsTheFirstFault) {
    const FaultCase& c = GetParam();
    EXPECT_EQ(FindOptionFault(OfferOf(c.family), Design(c.family, c.design)), c.fault);
}

// The Q6XX case holds both backup and upload, neither of which its editor offers, and expects the
// backup fault. The Q6XX editor offers data tables but K40 does not. Command 0 without the prompt
// is no fault; only another command is.
INSTANTIATE_TEST_SUITE_P(
    Designs, OptionFaultTest,
    ::testing::Values(
        FaultCase{"ColourWithEveryOption",
                  ePT_Q870,
                  {.burn = true, .upload = true, .dataTables = true, .command = 3},
                  std::nullopt},
        FaultCase{"K40WithBackup", ePT_K40_LARK, {.burn = true}, OptionFault::BackupNotOffered},
        FaultCase{
            "K40WithUploadOnly", ePT_K40_LARK, {.upload = true}, OptionFault::UploadNotOffered},
        FaultCase{"Q6XXWithBothNamesTheBackupFirst",
                  ePT_Q6XX,
                  {.burn = true, .upload = true},
                  OptionFault::BackupNotOffered},
        FaultCase{"K40WithDataTables",
                  ePT_K40_LARK,
                  {.dataTables = true},
                  OptionFault::DataTablesNotOffered},
        FaultCase{"Q6XXWithDataTables", ePT_Q6XX, {.dataTables = true}, std::nullopt},
        FaultCase{
            "UploadWithoutBackup", ePT_Q315, {.upload = true}, OptionFault::UploadWithoutBackup},
        FaultCase{"CommandWithoutPrompt",
                  ePT_Q870,
                  {.prompt = false, .command = 2},
                  OptionFault::CommandWithoutPrompt},
        FaultCase{
            "DoNothingWithoutPrompt", ePT_Q870, {.prompt = false, .command = 0}, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(OpenedImageTest, KeepsAwayTheOffOptionsItsEditorOffers) {
    struct Case {
        std::int32_t family;
        bool upload, dataTables;
        OptionsOutOfReach away;
    };
    // An option is kept away only when the family's editor offers it and the image holds it off.
    // The colour editor keeps away both options. Family 5 keeps away only data tables, because
    // upload is on. The Q6XX editor offers only data tables, and K40 offers neither.
    const Case cases[] = {
        {ePT_Q870, false, false, {.upload = true, .dataTables = true}},
        {ePT_Q315, true, false, {.upload = false, .dataTables = true}},
        {ePT_Q870, true, true, {}},
        {ePT_Q6XX, false, false, {.upload = false, .dataTables = true}},
        {ePT_K40_LARK, false, false, {}},
    };
    for (const Case& c : cases) {
        clsProject p;
        p.SetPlcType(c.family);
        p.WithUpload = c.upload;
        // Backup follows upload, so no image is in the upload-without-backup state.
        p.BurnApp = c.upload;
        p.WithDataTables = c.dataTables;
        EXPECT_EQ(OptionsOutOfReachOfOpenedImage(OfferOf(c.family), p), c.away) << c.family;
    }
}

} // namespace
} // namespace kvr
