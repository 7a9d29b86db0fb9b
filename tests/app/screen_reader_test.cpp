// What a screen reader hears of the labels that carry information: the file slots with
// their versions, the forced settings line and the notes, in every family editor.

#include "designer_fixture.h"
#include "editors/editor_layouts.h"

#include <QAccessible>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

// Name and description as the accessibility interface gives them to a screen reader.
QString Heard(QWidget* widget) {
    // The lookup returns null when Qt has no accessibility interface for the widget; the empty
    // string then heard fails every check with a non-empty text.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return {};
    // Name and description are joined so that a text can be found in either of them.
    return accessible->text(QAccessible::Name) + u'\n' + accessible->text(QAccessible::Description);
}

bool HeardContains(QWidget* widget, const QString& text) {
    // Both sides are simplified, so line breaks and runs of spaces in a wrapped label still match.
    // Containment rather than equality lets the reader hear more than the label shows.
    return Heard(widget).simplified().contains(text.simplified());
}

// One case for each family editor, chosen by the keyword passed to the start argument.
struct EditorCase {
    const char* keyword;
    const char* osFile; // named so that the editor's rule reads version 4.1 (15) from it
    // Object names of labels, each with a text that must be within what is heard once FillEditor
    // has run.
    std::vector<std::pair<const char*, const char*>> heard; // label, what it must say
};

// Makes gtest print a case by its keyword.
void PrintTo(const EditorCase& c, std::ostream* out) {
    *out << c.keyword;
}

class ScreenReaderTest : public DesignerTest, public ::testing::WithParamInterface<EditorCase> {
protected:
    // Every slot of the hosted editor filled, and the settings forced to the dialog's
    // defaults.
    void FillEditor() {
        const EditorCase& c = GetParam();
        // Each slot that the hosted editor offers gets a file. Slots whose browse button is absent
        // are skipped, since not every family has every slot.
        for (SlotKind kind :
             {SlotKind::App, SlotKind::Os, SlotKind::Boot, SlotKind::Fpga, SlotKind::Fonts}) {
            const SlotNames& names = NamesOf(kind);
            const QString button = QString::fromLatin1(names.browseButton);
            if (!W().HostedEditor()->findChild<QWidget*>(button))
                continue;
            // Only the OS slot takes the family's own file. All other slots take the same name, so
            // the boot and FPGA labels of Q870 both expect "QCB200241_1.ZOS v. 2.2 (41)", while
            // the fonts slot of Q6XX expects "v. Unrecognized" for it.
            const std::string name = kind == SlotKind::Os ? c.osFile : "QCB200241_1.ZOS";
            Browse(button, WriteFile(root / "files" / name, "input"));
        }
        // The dialog answers the tick with this text, so it must be set before the click. The
        // expected "COM 1, 9600, Direct Connection" comes from these minimal settings.
        commDialog.settingsText = "[KorComGui2]\n";
        Click(u"chkCommSettings"_s);
        // The tick must pass without a message.
        ASSERT_TRUE(TakeMessages().isEmpty());
    }
};

TEST_P(ScreenReaderTest, EveryLabelIsHeardWithTheTextItShows) {
    Start(u"/t:"_s + QString::fromLatin1(GetParam().keyword));
    FillEditor();
    int labels = 0;
    // isVisibleTo judges each label against the window, so labels hidden in this editor are left
    // out. Labels showing no text are left out as well.
    for (QLabel* label : W().findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&W()) || label->text().trimmed().isEmpty())
            continue;
        ++labels;
        EXPECT_TRUE(HeardContains(label, label->text()))
            << label->objectName().toStdString() << " shows \"" << label->text().toStdString()
            << "\" but is heard as \"" << Heard(label).toStdString() << "\"";
    }
    // Requires more than five labels, so the loop cannot pass with almost nothing checked.
    EXPECT_GT(labels, 5);
    for (const auto& [name, text] : GetParam().heard)
        EXPECT_TRUE(HeardContains(Control(QString::fromLatin1(name)), QString::fromUtf8(text)))
            << name << " is heard as \"" << Heard(Control(QString::fromLatin1(name))).toStdString()
            << "\"";
}

TEST_P(ScreenReaderTest, WhatIsHeardFollowsTheTextWhenItChanges) {
    Start(u"/t:"_s + QString::fromLatin1(GetParam().keyword));
    QWidget* settings = Control(u"lblCommSettings"_s);
    QWidget* os = Control(u"lblOsPath"_s);
    // Checked before FillEditor: an empty slot is heard as having no file.
    EXPECT_TRUE(HeardContains(os, u"No file chosen"_s));
    FillEditor();
    EXPECT_TRUE(HeardContains(settings, u"COM 1, 9600, Direct Connection"_s));
    EXPECT_TRUE(HeardContains(os, u"v. 4.1 (15)"_s));

    // The second click on the box clears the forced settings.
    Click(u"chkCommSettings"_s); // no longer forced
    EXPECT_TRUE(Label(u"lblCommSettings"_s)->text().isEmpty());
    // The old description must leave what is heard, and not only what is shown.
    EXPECT_FALSE(HeardContains(settings, u"COM 1"_s)) << Heard(settings).toStdString();
    Click(u"cmdOsClear"_s);
    EXPECT_TRUE(HeardContains(os, u"No file chosen"_s));
    // Once cleared, the OS label must no longer be heard with the earlier file name.
    EXPECT_FALSE(HeardContains(os, QString::fromLatin1(GetParam().osFile)))
        << Heard(os).toStdString();
}

// The lists vary by family. Q870 alone checks the family label, and K40_LARK checks no export
// line.
INSTANTIATE_TEST_SUITE_P(
    Editors, ScreenReaderTest,
    ::testing::Values(EditorCase{"Q870",
                                 "QCO400115_1.ZOS",
                                 {{"lblPlcFamily", "PLC Family"},
                                  {"lblCommSettings", "COM 1, 9600, Direct Connection"},
                                  {"lblOsPath", "QCO400115_1.ZOS v. 4.1 (15)"},
                                  {"lblBootFile", "QCB200241_1.ZOS v. 2.2 (41)"},
                                  {"lblFpgaFile", "QCB200241_1.ZOS v. 2.2 (41)"},
                                  {"lblAppFile", "QCB200241_1.ZOS"},
                                  {"lblExport", "O/S 4.1.15, and Boot 2.2.41 or higher"}}},
                      EditorCase{"Q315",
                                 "QCO400115_1.ZOS",
                                 {{"lblCommSettings", "COM 1, 9600, Direct Connection"},
                                  {"lblOsPath", "QCO400115_1.ZOS v. 4.1 (15)"},
                                  {"lblBootFile", "QCB200241_1.ZOS v. 2.2 (41)"},
                                  {"lblExport", "compatible with RerOvaravuvud 4.0.8 and later"}}},
                      EditorCase{"Q6XX",
                                 "Q6XXOSFILE40115.ZOS",
                                 {{"lblCommSettings", "COM 1, 9600, Direct Connection"},
                                  {"lblOsPath", "Q6XXOSFILE40115.ZOS v. 4.1 (15)"},
                                  {"lblFontsFile", "QCB200241_1.ZOS v. Unrecognized"},
                                  {"lblExport", "compatible with RerOvaravuvud 4.0.0 and later"}}},
                      EditorCase{"K40_LARK",
                                 "K40O40115.OSG",
                                 {{"lblCommSettings", "COM 1, 9600, Direct Connection"},
                                  {"lblOsPath", "K40O40115.OSG v. 4.1 (15)"},
                                  {"lblAppFile", "QCB200241_1.ZOS"}}}),
    [](const ::testing::TestParamInfo<EditorCase>& param) {
        // Gives each test instance the family keyword as its name.
        return std::string(param.param.keyword);
    });

} // namespace
} // namespace kvr::test
