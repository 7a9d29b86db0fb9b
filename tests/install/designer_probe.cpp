// Loaded into the installed designer with LD_PRELOAD: once the start-up is over (the
// start-up timer has fired) or a message box is up, writes what the window shows to the
// file named by KVR_PROBE_REPORT and ends the process. Lets a test look at the real,
// installed program without anything in it made for tests.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

namespace {

[[noreturn]] void Report(const QString& text) {
    QFile file(QString::fromLocal8Bit(std::getenv("KVR_PROBE_REPORT")));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    file.close();
    ::_exit(written ? 0 : 3);
}

void Look() {
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            Report(QStringLiteral("message=%1\n").arg(box->text()));
        if (w->objectName() == QLatin1String("frmMain") && w->isVisible())
            main = w;
    }
    if (!main)
        return;
    const auto* startup = main->findChild<QTimer*>(QStringLiteral("tmrOnLoad"));
    if (!startup || startup->isActive())
        return; // a command-line help would come with the start-up timer
    const auto* help = main->findChild<QAction*>(QStringLiteral("ID_Help"));
    const auto* family = main->findChild<QComboBox*>(QStringLiteral("cboPlcFamily"));
    Report(QStringLiteral("title=%1\nhelp=%2\nfamily=%3\n")
               .arg(main->windowTitle())
               .arg(help && help->isVisible() && help->isEnabled() ? 1 : 0)
               .arg(family ? family->currentData().toInt() : -1));
}

void Start() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &Look);
    timer->start(20);
}

struct StartWithTheApplication {
    StartWithTheApplication() { qAddPreRoutine(&Start); }
} startWithTheApplication;

} // namespace
