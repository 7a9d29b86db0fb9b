#include "modal_helper.h"
#include "qt_printers.h"
#include "ui/qt_file_dialog_service.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

struct FilterCase {
    QString filter;
    QString qtFilter;
    QString suffix;
};

TEST(FileDialogFilterTest, TurnsDescriptionAndPatternsIntoAQtNameFilter) {
    const FilterCase cases[] = {
        {u"Application file (*.QDF)|*.QDF"_s, u"Application file (*.QDF) (*.QDF)"_s, u"QDF"_s},
        {u"Binary Library file (*.ZOS)|QCF*.ZOS;MCF*.ZOS"_s,
         u"Binary Library file (*.ZOS) (QCF*.ZOS MCF*.ZOS)"_s, QString()},
        {u"BOOT file (*.ZOS)|*QCB*.ZOS"_s, u"BOOT file (*.ZOS) (*QCB*.ZOS)"_s, QString()},
        {u" file (*.ZOS)|*.ZOS"_s, u" file (*.ZOS) (*.ZOS)"_s, u"ZOS"_s},
        {u"*.ZDC"_s, u"*.ZDC"_s, u"ZDC"_s},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(ToQtNameFilter(c.filter), c.qtFilter);
        EXPECT_EQ(DefaultSuffixOf(c.filter), c.suffix);
    }
}

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Names the dialog's file list shows as choosable.
QStringList ShownFiles(QFileDialog& dialog) {
    QStringList names;
    auto* view = dialog.findChild<QAbstractItemView*>(u"listView"_s);
    if (!view || !view->model())
        return names;
    QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        if (model->flags(index) & Qt::ItemIsEnabled)
            names << index.data().toString();
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Shows the dialog and waits until its model has read folder, so that every file of the
// folder has reached the list and the filter had its say on each.
bool ShowAndWaitForFolder(QFileDialog& dialog, const QString& folder) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return false;
    bool loaded = false;
    const QString wanted = QDir(folder).absolutePath();
    const auto connection =
        QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& path) {
            loaded = loaded || QDir(path).absolutePath() == wanted;
        });
    dialog.show();
    const bool done = QTest::qWaitFor([&] { return loaded; });
    QObject::disconnect(connection);
    return done;
}

struct ShownFilesCase {
    QString title;
    QString filter;
    QStringList files;
    QStringList shown;
};

// Whole-name and name-part patterns alike match whatever the case of the name.
TEST(FileDialogTest, PatternsMatchWithoutRegardToCase) {
    const ShownFilesCase cases[] = {
        {u"Select Application file"_s,
         u"Application file (*.QDF)|*.QDF"_s,
         {u"app.qdf"_s, u"OTHER.QDF"_s, u"notes.txt"_s},
         {u"app.qdf"_s, u"OTHER.QDF"_s}},
        {u"Select Binary Library file"_s,
         u"Binary Library file (*.ZOS)|QCF*.ZOS;MCF*.ZOS"_s,
         {u"qcf1234_5.zos"_s, u"MCF2000_1.ZOS"_s, u"QCB1000_1.ZOS"_s},
         {u"MCF2000_1.ZOS"_s, u"qcf1234_5.zos"_s}},
    };
    for (const ShownFilesCase& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        QTemporaryDir dir;
        for (const QString& name : c.files)
            Touch(dir.filePath(name));
        QFileDialog dialog;
        ConfigureOpenDialog(dialog, c.title, dir.path(), c.filter);
        ASSERT_TRUE(ShowAndWaitForFolder(dialog, dir.path()));
        EXPECT_EQ(ShownFiles(dialog), c.shown);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
    }
}

TEST(FileDialogTest, OpenReturnsTheChosenPathAndEmptyOnCancel) {
    QTemporaryDir dir;
    Touch(dir.filePath(u"app.qdf"_s));
    QtFileDialogService service;

    test::WhenModalShows([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_NE(edit, nullptr);
        edit->setText(u"app.qdf"_s);
        static_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(service.GetOpenFileName(nullptr, u"Select Application file"_s, dir.path(),
                                      u"Application file (*.QDF)|*.QDF"_s),
              dir.filePath(u"app.qdf"_s));

    test::WhenModalShows([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_TRUE(service
                    .GetOpenFileName(nullptr, u"Select Application file"_s, dir.path(),
                                     u"Application file (*.QDF)|*.QDF"_s)
                    .isEmpty());
}

TEST(FileDialogTest, SavePresetsTheNameAndAddsTheExtensionToATypedName) {
    QTemporaryDir dir;
    QtFileDialogService service;
    QString preset;
    test::WhenModalShows([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_NE(edit, nullptr);
        preset = edit->text();
        edit->setText(u"mydesign"_s);
        static_cast<QDialog*>(modal)->accept();
    });
    const QString chosen =
        service.GetSaveFileName(nullptr, u"Save Design As"_s, dir.path(), u"Untitled.ZDC"_s,
                                u"KorVadovava Rozodaze file (*.ZDC)|*.ZDC"_s);
    EXPECT_EQ(preset, u"Untitled.ZDC"_s);
    EXPECT_EQ(chosen, dir.filePath(u"mydesign.ZDC"_s));
}

} // namespace
} // namespace kvr
