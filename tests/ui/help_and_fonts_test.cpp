/*
 * Tests two UI helpers through what callers can see. FontTable derives every font kind from one
 * base font, including pixel-sized ones. HelpViewer reports whether its help page exists and
 * manages one help window. That window is opened by ShowHelpIndex, reused on a second request, and
 * closed by CloseAllHelp. Each help test writes its page into a QTemporaryDir, so the file goes
 * away when the test ends.
 */
#include "ui/font_table.h"
#include "ui/help_viewer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

TEST(FontTableTest, KindsDeriveFromTheBaseFont) {
    QFont base(u"DejaVu Sans"_s, 10);
    const FontTable fonts(base);
    EXPECT_EQ(fonts.Font(kFontStandard), base);
    EXPECT_TRUE(fonts.Font(kFontSelected).bold());
    EXPECT_TRUE(fonts.Font(kFontLinkHover).underline());
    EXPECT_FALSE(fonts.Font(kFontLinkRest).underline());
    EXPECT_NE(fonts.Font(kFontLinkHover), fonts.Font(kFontLinkRest));
    EXPECT_TRUE(fonts.Font(kFontTitle).bold());
    EXPECT_GT(fonts.Font(kFontTitle).pointSizeF(), base.pointSizeF());
    // A kind number that matches none of the named kinds falls back to the base font unchanged.
    EXPECT_EQ(fonts.Font(42), base);
    // Pixel-sized desktop fonts still get a larger title.
    QFont pixels(u"DejaVu Sans"_s);
    pixels.setPixelSize(20);
    // The title still grows when the base font has a pixel size instead of a point size. With 20
    // pixels the test expects 28, which is 1.4 times the base.
    EXPECT_EQ(FontTable(pixels).Font(kFontTitle).pixelSize(), 28);
}

TEST(HelpViewerTest, OffersHelpOnlyWhenThePageIsThere) {
    QTemporaryDir dir;
    const std::filesystem::path page = dir.filePath(u"help.html"_s).toStdString();
    // The page path is built but the file is not written yet, so HelpFileExists must be false. It
    // must also be false for an empty path and for a path that names a directory.
    EXPECT_FALSE(HelpViewer(page).HelpFileExists());
    EXPECT_FALSE(HelpViewer({}).HelpFileExists());
    EXPECT_FALSE(HelpViewer(dir.path().toStdString()).HelpFileExists()); // a folder
    QFile file(QString::fromStdString(page.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h1 id=\"index\">Contents</h1></body></html>");
    file.close();
    EXPECT_TRUE(HelpViewer(page).HelpFileExists());
}

TEST(HelpViewerTest, ShowsThePageInAWindowAndClosesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"help.html"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Designer help</title></head><body>"
               "<h1 id=\"index\">Contents</h1><p>Making a design.</p></body></html>");
    file.close();

    HelpViewer help(path.toStdString());
    // No window exists before the first ShowHelpIndex, so Window() returns null until then.
    EXPECT_EQ(help.Window(), nullptr);
    help.ShowHelpIndex();
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->isVisible());
    // Checking the plain text proves that the body of the written HTML file was loaded into the
    // browser, not just its title.
    EXPECT_TRUE(help.Window()->toPlainText().contains(u"Making a design."_s));
    QTextBrowser* first = help.Window();
    help.ShowHelpIndex(); // a second request reuses the window
    EXPECT_EQ(help.Window(), first);
    help.CloseAllHelp();
    EXPECT_EQ(help.Window(), nullptr);
    help.CloseAllHelp(); // nothing open: nothing happens
}

} // namespace
} // namespace kvr
