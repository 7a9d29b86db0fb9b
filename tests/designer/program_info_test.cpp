/*
 * Starts the built designer binary as a child process with every display-related variable removed,
 * and checks that the help and version options answer on standard output with exit code 0.
 * RunDesigner waits up to 30 seconds, kills a process that has not finished and then returns the
 * default run, whose exit code is -1, so a hang fails the exit-code expectations instead of
 * blocking the suite. Both help spellings are checked for the usage line and for the family
 * keywords it lists.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct ProcessRun {
    int exitCode = -1;
    QString out, err;
};

// Runs the designer with no display at all: these answers must not need one.
ProcessRun RunDesigner(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(DESIGNER_BINARY), arguments);
    ProcessRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash is reported as -1 rather than whatever exitCode() holds, so only a normal exit can
    // meet the expectation of 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(ProgramInfoTest, HelpAndVersionPrintToStandardOutputAndSucceed) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const ProcessRun run = RunDesigner({QString::fromLatin1(option)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: korvadovava-rozodaze [/t:FAMILY] "
                                                      "[/f:FILE.ZDC]\n")));
        // Every keyword "/t:" takes is listed, and nothing that it refuses.
        for (const char* keyword : {"K40_LARK", "Q870", "NXF_RM15", "LB72-OEM", "Q900"})
            EXPECT_TRUE(run.out.contains(QString::fromLatin1(keyword))) << keyword;
        // The underscore spelling must appear and the hyphenated one must not, so the help shows
        // only the accepted form of that keyword.
        EXPECT_FALSE(run.out.contains(QStringLiteral("NXF-RM15")));
    }
    const ProcessRun version = RunDesigner({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("korvadovava-rozodaze " KVR_TEST_VERSION "\n"));
}

} // namespace
