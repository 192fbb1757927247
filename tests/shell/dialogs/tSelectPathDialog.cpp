// The file and folder picker: where it starts, what each mode returns, and that a cancelled or
// unfitting choice leaves the caller's path alone. The modal run goes through the dialogs' runner.

#include "shell/dialogs/uSelectPathDialog.h"

#include "shell/dialogs/uChoiceDialogs.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListView>
#include <QToolButton>
#include <QTreeView>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TPickerFolder
{
    QTemporaryDir Dir;
    QString Sub, File;
    TPickerFolder()
    {
        QDir(Dir.path()).mkpath(QStringLiteral("Выгрузка/2024"));
        Sub = QDir(Dir.path()).filePath(QStringLiteral("Выгрузка"));
        File = QDir(Sub).filePath(QStringLiteral("классификатор.txt"));
        QFile f(File);
        f.open(QIODevice::WriteOnly);
        f.write("1");
    }
};

// Runs the picker, choosing `pick` (none: as it starts) and pressing OK or Отмена.
int Pick(QString& path, int mode, const QString& pick, bool ok, QString* shown = nullptr, bool* okEnabled = nullptr)
{
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto& form = static_cast<TSelectPathForm&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Файлы и папки"));
        if (!pick.isEmpty())
            form.SelectPath(pick);
        if (shown)
            *shown = form.ctEditPath->text();
        if (okEnabled)
            *okEnabled = form.ctBitBtnOK->isEnabled();
        (ok ? form.ctBitBtnOK : form.ctBitBtnCancel)->click();
        return dialog.result();
    });
    const int result = SelectPathDialog(path, QStringLiteral("Папка выгрузки"), true, mode);
    SetModalRunner(previous);
    return result;
}

}  // namespace

TEST(SelectPathDialog, StartsAtTheFolderOfThePath)
{
    TPickerFolder f;
    const struct
    {
        QString Path, Start;
    } cases[] = {
        {f.Sub, f.Sub},
        {f.File, f.Sub},
        {QDir(f.Sub).filePath(QStringLiteral("нет.txt")), f.Sub},
        {QDir(f.Sub).filePath(QStringLiteral("нет/и/этой")), f.Sub},
        {QString(), QDir::homePath()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSelectPathForm::StartFolder(c.Path), c.Start) << c.Path.toStdString();
    // The picker shows where it starts.
    QString path = f.File, shown;
    EXPECT_EQ(Pick(path, 0, QString(), false, &shown), 2);
    EXPECT_EQ(shown, f.Sub);
}

TEST(SelectPathDialog, EachModeReturnsItsKindAndWritesThePathOnlyOnOK)
{
    TPickerFolder f;
    const QString inner = QDir(f.Sub).filePath(QStringLiteral("2024"));
    const struct
    {
        int Mode;
        QString Pick;
        bool Ok;
        int Result;
        QString Path;  // the caller's path afterwards
        bool OkEnabled;
    } cases[] = {
        {0, inner, true, 1, inner, true},         // a folder in folder mode
        {1, f.File, true, 1, f.File, true},       // a file in file mode
        {0, f.File, true, 2, f.Dir.path(), false},  // a file does not answer a folder picker
        {1, inner, true, 2, f.Dir.path(), false},   // nor a folder a file picker
        {0, inner, false, 2, f.Dir.path(), true},   // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pick.toStdString() + " mode " + std::to_string(c.Mode));
        QString path = f.Dir.path();
        bool okEnabled = false;
        EXPECT_EQ(Pick(path, c.Mode, c.Pick, c.Ok, nullptr, &okEnabled), c.Result);
        EXPECT_EQ(path, c.Path);
        EXPECT_EQ(okEnabled, c.OkEnabled);
    }
    // A file given to a file picker is chosen at the start.
    QString path = f.File;
    EXPECT_EQ(Pick(path, 1, QString(), true), 1);
    EXPECT_EQ(path, f.File);
}

// The list beside the tree: the folder's files (and its folders when asked); a file clicked in a
// folder picker gives its folder, in a file picker the file; the four view styles; up one level;
// Enter chooses and Esc cancels.
TEST(SelectPathDialog, FolderListBesideTheTree)
{
    TPickerFolder f;
    TSelectPathForm form(f.Sub, QStringLiteral("Папка"), true, 0);
    EXPECT_EQ(form.TreeFolder(), f.Sub);
    const QModelIndex file = form.ListIndexOf(f.File);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(form.ListCount(), 2);   // the file and the folder "2024"
    form.ShellListView1Click(file);
    EXPECT_EQ(form.ChosenPath(), QDir::toNativeSeparators(f.Sub));
    EXPECT_EQ(form.ctEditPath->text(), QDir::toNativeSeparators(f.Sub));
    // Folders are listed when asked.
    EXPECT_TRUE(form.ListIndexOf(QDir(f.Sub).filePath(QStringLiteral("2024"))).isValid());

    TSelectPathForm files(f.Sub, QString(), false, 1);
    EXPECT_FALSE(files.ListShowsFolders());
    EXPECT_EQ(files.ListCount(), 1);   // files only
    files.ShellListView1Click(files.ListIndexOf(f.File));
    EXPECT_EQ(files.ChosenPath(), QDir::toNativeSeparators(f.File));

    const struct
    {
        QToolButton* Button;
        int Style;
        QListView::ViewMode Mode;
        bool Report;
    } styles[] = {{form.ToolButton1, 1, QListView::IconMode, false}, {form.ToolButton2, 2, QListView::IconMode, false},
                  {form.ToolButton4, 4, QListView::ListMode, true}, {form.ToolButton3, 3, QListView::ListMode, false}};
    for (const auto& s : styles) {
        s.Button->click();
        EXPECT_EQ(form.ViewStyle(), s.Style);
        EXPECT_TRUE(s.Button->isChecked());
        EXPECT_EQ(form.ShellListView1Report->isVisibleTo(&form), s.Report);
        if (!s.Report)
            EXPECT_EQ(form.ShellListView1->viewMode(), s.Mode);
    }
    EXPECT_EQ(form.ShellListView1->iconSize(), QSize(16, 16));

    form.ToolButton6->click();
    EXPECT_EQ(form.TreeFolder(), f.Dir.path());
    EXPECT_EQ(form.ChosenPath(), QDir::toNativeSeparators(f.Dir.path()));

    // Enter ends with 1 and the folder; Esc with 2 and the path untouched.
    for (const auto& [key, result] : {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Escape, 2}}) {
        QString path = f.Sub;
        const TModalRunner previous = SetModalRunner([key = key](QDialog& dialog) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &press);
            return dialog.result();
        });
        EXPECT_EQ(SelectPathDialog(path, QString(), false, 0), result);
        SetModalRunner(previous);
        EXPECT_EQ(path, f.Sub);
    }
}
