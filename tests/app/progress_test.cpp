// Make File and Open on the worker thread: the busy cursor, the progress window, Cancel,
// and no other command while the work runs.

#include "app/design_file_work.h"
#include "designer_fixture.h"
#include "dlfile/download_file.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

// The core's make and open, held at the first report of each chosen step until the test
// lets it go: a make or an open as slow as the test needs.
std::string ReadText(const std::filesystem::path& path) {
    const Bytes bytes = ReadFileOrFail(path);
    return std::string(bytes.begin(), bytes.end());
}

class HeldWork : public DesignFileWork {
public:
    Result<MadeFile> Make(const clsProject& project, const DataFolders& dataFolders,
                          const std::filesystem::path& target,
                          const ProgressFn& progress) override {
        return core_.Make(project, dataFolders, target, Held(progress));
    }
    Result<void> Open(const std::filesystem::path& path, clsProject& project,
                      const ProgressFn& progress) override {
        return core_.Open(path, project, Held(progress));
    }

    void HoldAt(std::set<ProgressStep> steps) { holdAt_ = std::move(steps); }
    // Lets the work go on from the step it is held at.
    void Release() {
        const std::lock_guard lock(mutex_);
        ++released_;
        wake_.notify_all();
    }
    // Lets it run to its end, whatever a failed check left held.
    void ReleaseAll() {
        const std::lock_guard lock(mutex_);
        released_ = 1 << 20;
        wake_.notify_all();
    }

private:
    ProgressFn Held(const ProgressFn& progress) {
        return [this, progress](ProgressStep step, double fraction) {
            if (holdAt_.erase(step) > 0) {
                // Shown first, then held; the answer after the hold carries a Cancel.
                progress(step, fraction);
                std::unique_lock lock(mutex_);
                const int ticket = ++held_;
                wake_.wait(lock, [&] { return released_ >= ticket; });
            }
            return progress(step, fraction);
        };
    }

    CoreDesignFileWork core_;
    std::set<ProgressStep> holdAt_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int held_ = 0;
    int released_ = 0;
};

class ProgressTest : public DesignerTest {
protected:
    ProgressTest() { designFiles = &work; }

    QDialog* ProgressWindow() { return window->findChild<QDialog*>(u"frmProgress"_s); }
    QString StepShown() {
        auto* label = ProgressWindow()->findChild<QLabel*>(u"lblProgressStep"_s);
        return label ? label->text() : QString();
    }
    int BarShown() {
        auto* bar = ProgressWindow()->findChild<QProgressBar*>(u"prgProgress"_s);
        return bar ? bar->value() : -1;
    }
    // Waits until the progress window shows step.
    bool WaitForStep(const QString& step) {
        return QTest::qWaitFor([&] {
            return ProgressWindow() && ProgressWindow()->isVisible() && StepShown() == step;
        });
    }
    void ClickCancel() {
        auto* cancel = ProgressWindow()->findChild<QPushButton*>(u"cmdCancel"_s);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    // Runs steps inside the work's own event loop, once the command has started the work
    // (the progress window exists from then on, hidden for a moment).
    void WhileWorking(std::function<void()> steps) {
        auto* poll = new QTimer(qApp);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, qApp, [this, poll, steps = std::move(steps)] {
            if (!window || !ProgressWindow())
                return;
            poll->stop();
            poll->deleteLater();
            steps();
            work.ReleaseAll();
        });
        poll->start();
    }
    // A design with an application file, untitled and modified.
    void StartWithApplication() {
        Start();
        app = WriteFile(root / "files" / "PROGRAM.QDF", MakeEnhancedAppImage());
        Browse(u"cmdAppBrowse"_s, app);
        ASSERT_TRUE(W().IsModified());
    }
    std::set<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
        std::set<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename());
        return names;
    }

    HeldWork work;
    std::filesystem::path app;
};

TEST_F(ProgressTest, MakeShowsItsStepsAndCancelLeavesTheOldFileAndTheDesign) {
    StartWithApplication();
    const auto out = root / "out";
    const auto target = WriteFile(out / "line.ZDC", "the file made last week");
    const auto before = FilesIn(out);
    work.HoldAt({ProgressStep::ReadingInputs, ProgressStep::Writing});

    int firstBar = -1;
    bool busyCursor = false;
    WhileWorking([&] {
        ASSERT_TRUE(WaitForStep(u"Reading inputs"_s));
        busyCursor = QApplication::overrideCursor() &&
                     QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        firstBar = BarShown();
        work.Release();
        ASSERT_TRUE(WaitForStep(u"Writing"_s));
        EXPECT_GT(BarShown(), firstBar);
        // The window takes no other command meanwhile: no second Save As, no exit.
        QTest::mouseClick(Control(u"cmdSaveFile"_s), Qt::LeftButton);
        QTest::mouseClick(Control(u"cmdExit"_s), Qt::LeftButton);
        QTest::keyClick(&W(), Qt::Key_S, Qt::ControlModifier);
        W().close();
        EXPECT_TRUE(W().isVisible());
        ClickCancel();
        work.Release();
    });
    EXPECT_EQ(MakeFileAs(target), MakeOutcome::Stopped);

    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(files.saves.size(), 1u);
    EXPECT_EQ(ReadText(target), "the file made last week");
    EXPECT_EQ(FilesIn(out), before);
    // Only the compatibility note: a stop is not a failure to report.
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(W().DesignFileName(), u"Untitled.ZDC"_s);
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - Untitled.ZDC"_s);
    EXPECT_TRUE(W().IsModified());
    EXPECT_EQ(W().Project().AppFileName, app.string());
    EXPECT_TRUE(W().isVisible());

    // Made again without a stop, the file is written.
    EXPECT_EQ(MakeFileAs(target), MakeOutcome::Made);
    clsProject reopened;
    ASSERT_TRUE(OpenDownloadFile(target, reopened).ok());
    EXPECT_EQ(reopened.AppFileName, app.string());
}

TEST_F(ProgressTest, OpenStoppedLeavesTheDesignThatWasOpen) {
    clsProject other;
    other.SetPlcType(ePT_Q315);
    other.SyncRTC = true;
    const auto path = MakeDesignFile(other, programDir, root / "designs" / "other.ZDC");
    StartWithApplication();
    work.HoldAt({ProgressStep::Reading});
    WhileWorking([&] {
        ASSERT_TRUE(WaitForStep(u"Reading the file"_s));
        EXPECT_EQ(ProgressWindow()->windowTitle(), u"Opening other.ZDC"_s);
        ClickCancel();
        work.Release();
    });
    files.openAnswers.push_back(Q(path));
    // Leaving the modified design is answered "discard"; the open is then stopped.
    messages.answers = {IDDONTSAVE};
    Trigger(u"ID_Open"_s);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown.front().text.startsWith(u"Save changes to "_s));
    EXPECT_EQ(W().Project().PlcType(), ePT_Q870);
    EXPECT_EQ(W().Project().AppFileName, app.string());
    EXPECT_FALSE(W().Project().SyncRTC);
    EXPECT_EQ(W().frnCurrentForm(), u"frmDluClr"_s);
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - Untitled.ZDC"_s);
    EXPECT_TRUE(W().IsModified());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressTest, ExitKeepsTheWindowWhenItsSaveIsStopped) {
    StartWithApplication();
    messages.answers = {IDNO}; // "Exit without save changes?" No: save first
    files.saveAnswers.push_back(Q(root / "exit.ZDC"));
    work.HoldAt({ProgressStep::Packing});
    WhileWorking([&] {
        ASSERT_TRUE(WaitForStep(u"Packing"_s));
        ClickCancel();
        work.Release();
    });
    Click(u"cmdExit"_s);
    EXPECT_TRUE(W().isVisible());
    EXPECT_FALSE(std::filesystem::exists(root / "exit.ZDC"));
    EXPECT_TRUE(W().IsModified());
}

} // namespace
} // namespace kvr::test
