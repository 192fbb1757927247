// The spreadsheet editor window, offscreen: a filled book handed over with its link table, files
// opened at creation (damaged ones refused), view and edit mode, freezing, Save As in the four
// types (read back by python3-xlrd and xmllint), "Сохранить" after Save As, the overwrite and
// closing questions, failures to write, preview and printing, and the slots the main window
// calls by name.
#include "reports/workbook/tWorkbookFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/sheetview/uPreviewForm.h"
#include "platform/sheetview/uSheetWidget.h"
#include "platform/xls/XlsTestUtil.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tWorkbook;

namespace {

// Each test works on real windows and on files kept under the HandOver folder. Dialogs, preview
// and printing are replaced through static hooks on TTableEditorForm, and the message texts are
// collected with TakeMessages, so no test waits for a user.
class TableEditorTest : public TWorkbookTest
{
protected:
    // The Excel and HTML writers, as the program registers them at start: a test may write an
    // .xls before any window is made.
    static void SetUpTestSuite() { uXlsBinding::RegisterFileFormats(); }

    // The hooks are static, so they would outlive the test that set them. Some of their lambdas
    // capture locals of the test by reference, and a later window calling such a hook would touch
    // dead variables. They are therefore cleared before the base class cleans up.
    void TearDown() override
    {
        TTableEditorForm::ChooseSaveFileHook = nullptr;
        TTableEditorForm::PreviewHook = nullptr;
        TTableEditorForm::PrintHook = nullptr;
        TWorkbookTest::TearDown();
    }

    // The default caption matters to the callers: the closing question and the preview source are
    // both expected to carry "Отчет", and Save As builds its default name from the caption.
    std::unique_ptr<TTableEditorForm> NewWindow(const QString& fileName = QString(), const QString& caption = QStringLiteral("Отчет"))
    {
        return NewEditorWindow(fileName, caption);
    }

    // A small filled book: two sheets, a number, a text, a Cyrillic sheet name.
    static void Fill(TF1Book61& book)
    {
        book.SetSheetName(1, QStringLiteral("Отчёт"));
        book.SetEntryRC(1, 1, QStringLiteral("Наименование"));
        book.SetEntryRC(1, 2, QStringLiteral("Сумма"));
        // The angle brackets are there for the HTML writer, which has to turn them into &lt; and
        // &gt;; the HTML check in the Save As test looks for exactly that.
        book.SetEntryRC(2, 1, QStringLiteral("Бумага <A4>"));
        book.SetNumberRC(2, 2, 250.5);
        // The second sheet has to exist before SetSheet(2) can select it. It gets no name here, so
        // it keeps the default one, which the xlrd check later reads as "Лист2".
        book.SetNumSheets(2);
        book.SetSheet(2);
        book.SetEntryRC(1, 1, QStringLiteral("Второй"));
        // Cell calls without a sheet number go to the current sheet. Going back to the first one
        // lets the tests read "Наименование" at (1, 1) and not "Второй".
        book.SetSheet(1);
    }

    // Writes the filled book as type 12, the type a window reports for a .vts file, and returns
    // the full path, ready to be passed to NewWindow.
    QString WriteVts(const QString& name)
    {
        TF1Book61 book;
        Fill(book);
        const QString path = QDir(HandOver.path()).filePath(name);
        book.WriteEx(path, 12);
        return path;
    }

    // Chooses the name and filter of the next Save As dialog.
    void ChooseOnSave(const QString& name, int filterIndex)
    {
        // The name and index are captured by value because the hook runs after this method has
        // returned. The hook stays in place until it is replaced or TearDown clears it, so
        // repeated Save As calls get the same answer. Returning true stands for a confirmed
        // dialog; false would stand for a cancelled one.
        TTableEditorForm::ChooseSaveFileHook = [name, filterIndex](QString& fileName, int& index, const QString&) {
            fileName = name;
            index = filterIndex;
            return true;
        };
    }

    QString Dir(const QString& name) const { return QDir(HandOver.path()).filePath(name); }

};

TEST_F(TableEditorTest, FilledBookHandedOverWithItsLinkTable)
{
    DnF1Book book(nullptr, QString(), nullptr, true, false);
    Fill(book);
    ASSERT_TRUE(book.LinkTable);
    // One posted record is enough to follow the table through the hand-over: RecordCount is still
    // expected to be 1 once the window holds it.
    book.LinkTable->Append();
    book.LinkTable->FieldByName(QStringLiteral("CODE"))->SetValue(QStringLiteral("Отчёт|0000000002|0000000002"));
    book.LinkTable->FieldByName(QStringLiteral("VALUE"))->SetValue(QStringLiteral("IDDOC=7"));
    book.LinkTable->Post();
    // A QPointer turns null when its object is destroyed, so the test can watch the table's
    // lifetime without owning it.
    QPointer<cds::ClientDataSet> links = book.LinkTable.data();

    auto window = NewWindow();
    window->ShowBook(book);
    // ShowBook passes the cells through a file whose name the source book remembers. The name must
    // still be known afterwards, though the file itself is gone.
    const QString handOver = book.SavedFile();
    ASSERT_FALSE(handOver.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(handOver)) << "the hand-over file is read and removed";
    // A book handed over has no file of its own, which is why "Сохранить" on such a window has to
    // ask for a name.
    EXPECT_TRUE(window->FileName.isEmpty());
    EXPECT_EQ(window->Book().NumSheets(), 2);
    EXPECT_EQ(window->Book().SheetName(1), QStringLiteral("Отчёт"));
    EXPECT_EQ(window->Book().EntryRC(2, 1), QStringLiteral("Бумага <A4>"));
    EXPECT_DOUBLE_EQ(window->Book().NumberRC(2, 2), 250.5);
    EXPECT_FALSE(window->EditMode());
    // The table itself moves, not a copy: the window holds the same pointer and the source book's
    // pointer is emptied. The source book is still alive when the window is reset below, so the
    // table's end can come from the window alone.
    ASSERT_EQ(window->LinkTable.data(), links.data());
    EXPECT_FALSE(book.LinkTable);
    EXPECT_EQ(links->RecordCount(), 1);
    // The window owns the link table: it goes with the window, not with the book.
    window.reset();
    EXPECT_TRUE(links.isNull());
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(TableEditorTest, FileOpenedAtCreation)
{
    const QString path = WriteVts(QStringLiteral("книга.vts"));
    auto window = NewWindow(path);
    EXPECT_EQ(window->FileName, path);
    EXPECT_EQ(window->FileType, 12);
    EXPECT_EQ(window->Book().EntryRC(1, 2), QStringLiteral("Сумма"));
    EXPECT_EQ(window->Tag(), 900000);
    EXPECT_TRUE(TakeMessages().isEmpty());

    // An Excel file reports its type.
    TF1Book61 book;
    Fill(book);
    const QString xls = Dir(QStringLiteral("книга.xls"));
    // Types 4 and 11 are both written to .xls files, so the extension does not tell which one a
    // file holds; the window has to report the right number by itself.
    book.WriteEx(xls, 4);
    auto excel = NewWindow(xls);
    EXPECT_EQ(excel->FileType, 4);
    EXPECT_EQ(excel->Book().SheetName(1), QStringLiteral("Отчёт"));
}

TEST_F(TableEditorTest, DamagedFilesGiveTheMessageAndAnEmptyWindow)
{
    const QString good = WriteVts(QStringLiteral("good.vts"));
    QByteArray vts;
    {
        // The inner scope closes the file before its bytes are cut up and written back under other
        // names.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        vts = f.readAll();
    }
    TF1Book61 book;
    Fill(book);
    const QString goodXls = Dir(QStringLiteral("good.xls"));
    book.WriteEx(goodXls, 11);
    QByteArray xls;
    {
        QFile f(goodXls);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        xls = f.readAll();
    }
    // The damage starts at byte 512, past the header of the compound file that Excel 97 books are
    // stored in, so the file still looks like a workbook at its start. From there each seventh
    // byte (512, 519, 526 and so on) is changed; XOR with a non-zero value guarantees that it
    // really differs.
    QByteArray flipped = xls;
    for (int i = 512; i < flipped.size(); i += 7)
        flipped[i] = char(flipped[i] ^ 0x5A);
    struct TCase { const char* Name; QByteArray Data; };
    // The garbage case passes its length, 3 control bytes plus 17 characters, because the data
    // begins with a zero byte: without the length the QByteArray would end there and repeat the
    // empty case. The last case is plain text under an .xls name.
    const std::vector<TCase> cases = {
        {"empty.vts", QByteArray()},
        {"garbage.vts", QByteArray("\x00\x01\x02not a book at all", 20)},
        {"truncated.vts", vts.left(vts.size() / 2)},
        {"truncated.xls", xls.left(xls.size() / 3)},
        {"flipped.xls", flipped},
        {"text.xls", QByteArray("Наименование;Сумма\n")},
    };
    for (const TCase& c : cases) {
        const QString path = Dir(QString::fromLatin1(c.Name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Data);
        // Closing flushes the data to disk; the window made next opens the same path.
        f.close();
        auto window = NewWindow(path);
        // Comparing the whole list demands exactly one message per file. TakeMessages also empties
        // the collection, otherwise the second case would already see two.
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка вывода: Не могу открыть файл!")}) << c.Name;
        EXPECT_TRUE(window->FileName.isEmpty()) << c.Name;
        EXPECT_TRUE(window->Book().EntryRC(1, 1).isEmpty()) << c.Name;
        EXPECT_EQ(window->Book().LastRow(), 0) << c.Name;
    }
}

TEST_F(TableEditorTest, ViewAndEditModeEnableTheCellCommands)
{
    auto window = NewWindow(WriteVts(QStringLiteral("mode.vts")));
    // The commands are enabled and disabled in the idle pass. The test calls it by hand, since no
    // event loop runs between these lines, and it has to be called again after each change of
    // mode.
    window->ApplicationEvents1Idle();
    EXPECT_FALSE(window->EditMode());
    EXPECT_FALSE(window->Book().AllowInCellEditing());
    // findChild searches by object name, so these strings are part of what the tests rely on:
    // renaming an action makes the lookup return null.
    for (const char* name : {"cmdCut", "cmdCopy", "cmdClear", "cmdInsertSheet", "cmdGridVisible"})
        EXPECT_FALSE(window->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("cmdPreview"))->isEnabled());

    // cmdCanEdit is a toggle: this trigger switches editing on, and the same command at the end of
    // the test switches it off again.
    window->findChild<QAction*>(QStringLiteral("cmdCanEdit"))->trigger();
    window->ApplicationEvents1Idle();
    EXPECT_TRUE(window->EditMode());
    EXPECT_TRUE(window->Book().AllowInCellEditing());
    EXPECT_TRUE(window->Book().ShowGridLines());
    for (const char* name : {"cmdCut", "cmdCopy", "cmdClear", "cmdInsertSheet", "cmdGridVisible"})
        EXPECT_TRUE(window->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;

    // A change made in edit mode is collected by the idle pass.
    EXPECT_FALSE(window->BookChanged);
    // Switching to edit mode has not marked the book as changed; clearing the selected cell is
    // what does it.
    window->Book().SetSelection(2, 1, 2, 1);
    window->findChild<QAction*>(QStringLiteral("cmdClear"))->trigger();
    window->ApplicationEvents1Idle();
    EXPECT_TRUE(window->BookChanged);
    EXPECT_TRUE(window->Book().EntryRC(2, 1).isEmpty());

    // Appending a sheet shows the tabs; deleting down to one sheet hides them.
    window->Book().SetShowTabs(0);
    // The tabs were hidden by hand just before, so ShowTabs() being 1 afterwards shows that the
    // command turned them on. The book goes from 2 sheets to 3.
    window->findChild<QAction*>(QStringLiteral("cmdInsertSheet"))->trigger();
    EXPECT_EQ(window->Book().NumSheets(), 3);
    EXPECT_EQ(window->Book().ShowTabs(), 1);
    // Two deletions take the book from 3 sheets to 1, the count at which the tabs disappear.
    window->findChild<QAction*>(QStringLiteral("cmdDeleteSheet"))->trigger();
    window->findChild<QAction*>(QStringLiteral("cmdDeleteSheet"))->trigger();
    EXPECT_EQ(window->Book().NumSheets(), 1);
    EXPECT_EQ(window->Book().ShowTabs(), 0);

    window->findChild<QAction*>(QStringLiteral("cmdCanEdit"))->trigger();
    EXPECT_FALSE(window->EditMode());
}

TEST_F(TableEditorTest, ActionsMenuRowsAndTheControlDialogs)
{
    auto window = NewWindow(WriteVts(QStringLiteral("menu.vts")));
    // The menu is flattened into one string with "-" for separators, so the comparison covers the
    // order and grouping of the commands as well as their texts.
    QStringList items;
    for (QAction* a : window->ctMenuActions->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items.join(u'|'),
              QStringLiteral("Вырезать|Копировать|Вставить|Специальная вставка|Очистить|-|Добавить|Удалить|-|"
                             "Высота строки|Ширина колонки|-|Формат ячеек|-|Вставить страницу|Добавить страницу|"
                             "Удалить страницу|-|Задать диапазон печати|Удалить диапазон печати|-|Шрифт по умолчанию"));
    EXPECT_EQ(window->ctPopupMenu->actions().size(), window->ctMenuActions->actions().size());
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("cmdFormatCells"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));

    // Whole rows selected: "Добавить" inserts rows, "Удалить" removes them.
    TF1Book61& book = window->Book();
    // A selection from column 1 to MaxCol() counts as whole rows, so the commands act at once
    // without asking. With a single cell selected, cmdInsert opens a dialog instead, which is why
    // it is also in the list of dialog commands below.
    book.SetSelection(1, 1, 1, TF1Book61::MaxCol());
    window->findChild<QAction*>(QStringLiteral("cmdInsert"))->trigger();
    EXPECT_TRUE(book.EntryRC(1, 1).isEmpty());
    EXPECT_EQ(book.EntryRC(2, 1), QStringLiteral("Наименование"));
    window->findChild<QAction*>(QStringLiteral("cmdDelete"))->trigger();
    EXPECT_EQ(book.EntryRC(1, 1), QStringLiteral("Наименование"));

    // The control's dialogs open on their commands; closed unanswered, the book is unchanged.
    for (const char* name : {"cmdRowHeigth", "cmdColWidth", "cmdFormatCells", "cmdDefaultFont", "cmdInsert"}) {
        book.SetSelection(2, 1, 2, 1);
        bool opened = false;
        // The timer has to be set before trigger(). A modal dialog runs its own event loop inside
        // trigger(), and the call does not return until the dialog is closed; the timer fires
        // within that loop and closes it.
        QTimer::singleShot(0, [&opened] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                opened = true;
                dialog->close();
            }
        });
        window->findChild<QAction*>(QString::fromLatin1(name))->trigger();
        EXPECT_TRUE(opened) << name;
        EXPECT_EQ(book.EntryRC(2, 1), QStringLiteral("Бумага <A4>")) << name;
    }
}

TEST_F(TableEditorTest, WheelAndHandFillMode)
{
    auto window = NewWindow(WriteVts(QStringLiteral("wheel.vts")));
    TF1Book61& book = window->Book();
    struct TCase { int Top; int Delta; int Expected; };
    // One wheel notch is 120 and moves 6 rows: down from 1 gives 7, up from 10 gives 4. Two
    // notches up from row 3 would give -9, so the top row stops at 1, as it does for one notch up
    // from row 1.
    for (const TCase& c : {TCase{1, 120, 1}, TCase{1, -120, 7}, TCase{10, 120, 4}, TCase{3, 240, 1}}) {
        book.SetTopRow(c.Top);
        bool handled = false;
        window->FormMouseWheel(c.Delta, Qt::NoModifier, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(book.TopRow(), c.Expected) << c.Top << " " << c.Delta;
        // The row heading is a sheet with a book of its own, so its top row has to be moved
        // together with the main one or the row numbers would no longer match the cells.
        EXPECT_EQ(window->ctF1BookRow->Book()->TopRow(), c.Expected);
    }

    // Hand-fill mode without the tools: "Добавить" and "Удалить" are off even in edit mode, and
    // pasting takes the values only.
    window->findChild<QAction*>(QStringLiteral("cmdCanEdit"))->trigger();
    window->SetHandTableMode(true);
    window->ApplicationEvents1Idle();
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("cmdInsert"))->isEnabled());
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("cmdDelete"))->isEnabled());
    // B2 holds 250.5, so the formula gives 501. Pasting must carry that number over and leave the
    // target without a formula.
    book.SetFormulaRC(4, 1, QStringLiteral("B2*2"));
    book.SetSelection(4, 1, 4, 1);
    window->findChild<QAction*>(QStringLiteral("cmdCopy"))->trigger();
    book.SetSelection(5, 1, 5, 1);
    book.SetActiveCell(5, 1);
    // cmdPaste depends on what has been copied, so its state is refreshed by another idle pass
    // before it is triggered; triggering a disabled action does nothing.
    window->ApplicationEvents1Idle();
    ASSERT_TRUE(window->findChild<QAction*>(QStringLiteral("cmdPaste"))->isEnabled());
    window->findChild<QAction*>(QStringLiteral("cmdPaste"))->trigger();
    EXPECT_TRUE(book.FormulaRC(5, 1).isEmpty());
    EXPECT_DOUBLE_EQ(book.NumberRC(5, 1), 501);
    // Hand-fill mode stays on here. Showing the tools is enough to bring "Добавить" back.
    window->SetToolsVisible(true);
    window->ApplicationEvents1Idle();
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("cmdInsert"))->isEnabled());
}

TEST_F(TableEditorTest, FreezingAtTheCurrentCellAndBack)
{
    auto window = NewWindow(WriteVts(QStringLiteral("fixed.vts")));
    TF1Book61& book = window->Book();
    book.SetTopRow(2);
    book.SetLeftCol(1);
    // What gets frozen is the part between the top left visible cell and the active one, which
    // itself stays scrollable. With top row 2 and active row 5, rows 2 to 4 are fixed (5 - 2 = 3);
    // with left column 1 and active column 3, columns 1 and 2 are fixed (3 - 1 = 2).
    book.SetActiveCell(5, 3);
    window->findChild<QAction*>(QStringLiteral("cmdFixed"))->trigger();
    EXPECT_EQ(book.FixedRow(), 2);
    EXPECT_EQ(book.FixedRows(), 3);
    EXPECT_EQ(book.FixedCol(), 1);
    EXPECT_EQ(book.FixedCols(), 2);
    // The row heading takes over the fixed rows and the column heading the fixed columns, so that
    // both scroll in step with the main sheet.
    EXPECT_EQ(window->ctF1BookRow->Book()->FixedRows(), 3);
    EXPECT_EQ(window->ctF1BookCol->Book()->FixedCols(), 2);
    // The same command releases the panes when some are frozen.
    window->findChild<QAction*>(QStringLiteral("cmdFixed"))->trigger();
    EXPECT_EQ(book.FixedRows(), 0);
    EXPECT_EQ(book.FixedCols(), 0);
}

TEST_F(TableEditorTest, SaveAsDefaultNameAndFilter)
{
    QString name;
    int index = 0;
    auto window = NewWindow(QString(), QStringLiteral("Отчет: касса/январь"));
    // Both arguments are filled in by the call. The name comes from the caption, with the colon
    // and slash, which file names cannot hold, replaced by underscores; the space stays.
    window->cmdFileSaveAsBeforeExecute(name, index);
    EXPECT_EQ(name, QStringLiteral("Отчет_ касса_январь"));
    EXPECT_EQ(index, 1);
    window->setWindowTitle(QString());
    // An empty caption falls back to "Таблица_", and the filter follows the current type: 11 is
    // the third entry, Excel 97.
    window->FileType = 11;
    window->cmdFileSaveAsBeforeExecute(name, index);
    EXPECT_EQ(name, QStringLiteral("Таблица_"));
    EXPECT_EQ(index, 3);
    // The filter index is the 1-based position in this string, so the order is binding: moving an
    // entry would make the same index save another type.
    EXPECT_EQ(TTableEditorForm::SaveAsFilter(),
              QStringLiteral("Файл отчета (*.vts)|*.vts|Файл Excel 5/95 (*.xls)|*.xls|Файл Excel 97 (*.xls)|*.xls|HTML (*.htm)|*.htm"));

    // Only the last extension of the file name itself is replaced. A folder named "a.xls.d" and
    // the middle part of "отчет.2024.vts" stay untouched, and the leading dot of ".hidden" does
    // not start an extension, so ".vts" is added there.
    struct TCase { const char* Chosen; const char* Ext; const char* Target; };
    const std::vector<TCase> cases = {
        {"/d/a.xls.d/отчет.vts", ".xls", "/d/a.xls.d/отчет.xls"},
        {"/d/a.xls.d/отчет", ".xls", "/d/a.xls.d/отчет.xls"},
        {"/d/отчет.2024.vts", ".htm", "/d/отчет.2024.htm"},
        {"/d/vts.vts", ".vts", "/d/vts.vts"},
        {"/d/.hidden", ".vts", "/d/.hidden.vts"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TTableEditorForm::SaveAsTarget(QString::fromUtf8(c.Chosen), QString::fromLatin1(c.Ext)),
                  QString::fromUtf8(c.Target));
}

TEST_F(TableEditorTest, SaveAsWritesEachTypeAndSaveFollowsIt)
{
    auto window = NewWindow(WriteVts(QStringLiteral("source.vts")));
    ASSERT_TRUE(QDir(HandOver.path()).mkpath(QStringLiteral("a.xls.d")));

    // Excel 97, typed with the wrong extension, into a folder whose name holds ".xls".
    ChooseOnSave(Dir(QStringLiteral("a.xls.d/итог.vts")), 3);
    // The flag is set by hand, so that finding it cleared below shows the save did it.
    window->BookChanged = true;
    window->cmdFileSaveAsExecute();
    const QString xls97 = Dir(QStringLiteral("a.xls.d/итог.xls"));
    ASSERT_TRUE(QFileInfo::exists(xls97));
    EXPECT_EQ(window->FileName, xls97);
    EXPECT_EQ(window->FileType, 11);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("итог"));
    EXPECT_FALSE(window->BookChanged);

    // "Сохранить" now writes the file just chosen, in its type.
    QFile::remove(xls97);
    // The first copy has just been removed, so the file existing again can only come from
    // cmdSaveExecute. The added row also tells the later checks that the new content was written.
    window->Book().SetEntryRC(3, 1, QStringLiteral("Добавлено"));
    window->ApplicationEvents1Idle();
    EXPECT_TRUE(window->BookChanged);
    // The slot is called by name, as the main window does it. A wrong name would compile and fail
    // at run time, leaving the file missing.
    QMetaObject::invokeMethod(window.get(), "cmdSaveExecute");
    ASSERT_TRUE(QFileInfo::exists(xls97));
    EXPECT_FALSE(window->BookChanged);

    // This name has no extension; the chosen filter supplies ".xls".
    ChooseOnSave(Dir(QStringLiteral("итог95")), 2);
    window->cmdFileSaveAsExecute();
    const QString xls95 = Dir(QStringLiteral("итог95.xls"));
    ChooseOnSave(Dir(QStringLiteral("итог.htm")), 4);
    window->cmdFileSaveAsExecute();
    const QString htm = Dir(QStringLiteral("итог.htm"));
    EXPECT_EQ(window->FileType, 9);
    ASSERT_TRUE(QFileInfo::exists(xls95));
    ASSERT_TRUE(QFileInfo::exists(htm));
    EXPECT_TRUE(TakeMessages().isEmpty());

    // Without a Python that has xlrd this part is left out and the test can still pass; the same
    // goes for xmllint below.
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (!py.isEmpty()) {
        // The script prints the BIFF version, then the sheet names, then one line per row of the
        // first sheet. With three filled rows that makes at least 5 lines, and the indexes used
        // below follow this order.
        const QString script = QStringLiteral(
            "import sys, xlrd\n"
            "b = xlrd.open_workbook(sys.argv[1])\n"
            "print(b.biff_version)\n"
            "print('|'.join(b.sheet_names()))\n"
            "s = b.sheet_by_index(0)\n"
            "for r in range(s.nrows):\n"
            "    print('|'.join(str(s.cell_value(r, c)) for c in range(s.ncols)))\n");
        // Excel 97 is BIFF8; Excel 5/95 is BIFF5 or BIFF7 as xlrd tells them.
        struct TXls { QString Path; QStringList Biff; };
        for (const TXls& x : {TXls{xls97, {QStringLiteral("80")}}, TXls{xls95, {QStringLiteral("50"), QStringLiteral("70")}}}) {
            int rc = -1;
            const QString out = XlsTestUtil::RunPython(py, script, {x.Path}, &rc);
            ASSERT_EQ(rc, 0) << out.toStdString();
            const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
            ASSERT_GE(lines.size(), 5) << out.toStdString();
            EXPECT_TRUE(x.Biff.contains(lines[0])) << out.toStdString();
            EXPECT_EQ(lines[1], QStringLiteral("Отчёт|Лист2")) << out.toStdString();
            EXPECT_EQ(lines[2], QStringLiteral("Наименование|Сумма"));
            EXPECT_EQ(lines[3], QStringLiteral("Бумага <A4>|250.5"));
            // The second cell of the added row is empty, hence the bar with nothing after it.
            EXPECT_EQ(lines[4], QStringLiteral("Добавлено|"));
        }
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        QProcess lint;
        // With --noout the parsed document is not printed, so anything in the output is a
        // complaint about the markup.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), htm});
        ASSERT_TRUE(lint.waitForFinished(20000));
        // The text streamed into the check is evaluated only if the check fails. On success
        // standard error has not been read yet, and the next line still sees all of it.
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        EXPECT_TRUE(lint.readAllStandardError().isEmpty());
        QFile f(htm);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (const QString& text : {QStringLiteral("Наименование"), QStringLiteral("Бумага &lt;A4&gt;"), QStringLiteral("Добавлено")})
            EXPECT_TRUE(html.contains(text)) << text.toStdString();
    }
}

TEST_F(TableEditorTest, VtsWrittenAgainGivesTheSameBytes)
{
    // The second and third files are compared, not the first: both were written by a window's Save
    // As, while the first came straight from a TF1Book61. The third is made from the second, so
    // equal bytes mean that reading and writing again changes nothing.
    auto window = NewWindow(WriteVts(QStringLiteral("first.vts")));
    ChooseOnSave(Dir(QStringLiteral("second.vts")), 1);
    window->cmdFileSaveAsExecute();
    auto again = NewWindow(Dir(QStringLiteral("second.vts")));
    ChooseOnSave(Dir(QStringLiteral("third.vts")), 1);
    again->cmdFileSaveAsExecute();
    QFile a(Dir(QStringLiteral("second.vts"))), b(Dir(QStringLiteral("third.vts")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    // Two empty files would also compare equal.
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, b.readAll());
}

TEST_F(TableEditorTest, OverwriteQuestionAndFailedWrites)
{
    auto window = NewWindow(WriteVts(QStringLiteral("over.vts")));
    const QString target = Dir(QStringLiteral("занят.vts"));
    {
        // The target must exist before Save As for the question to appear. Its 4 bytes also serve
        // as a marker for what happens to it.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    window->BookChanged = true;
    ChooseOnSave(target, 1);
    {
        // The scripted answers replace the message boxes within this scope and record what was
        // asked. After "No" the old file, the changed flag and the window's file name all have to
        // stay as they were.
        TScriptedMessageBoxes answers({IDNO});
        window->cmdFileSaveAsExecute();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Файл ") + target + QStringLiteral("\r уже существует! Перезаписать?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Сохранить как"));
        EXPECT_EQ(answers.Asked()[0].Flags, MB_YESNO | MB_ICONWARNING);
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    kept.close();
    EXPECT_TRUE(window->BookChanged);
    EXPECT_NE(window->FileName, target);
    {
        TScriptedMessageBoxes answers({IDYES});
        window->cmdFileSaveAsExecute();
    }
    // "keep" is 4 bytes long, so a larger file means the book has replaced it.
    EXPECT_GT(QFileInfo(target).size(), 4);
    EXPECT_FALSE(window->BookChanged);

    // A folder that cannot hold the file: the message, and the book stays changed.
    window->BookChanged = true;
    // "занят.vts" is a file, not a folder, so nothing can be created below it, whatever rights the
    // test runs with.
    const QString blocked = Dir(QStringLiteral("занят.vts/внутри.xls"));
    ChooseOnSave(blocked, 3);
    window->cmdFileSaveAsExecute();
    const QStringList messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Ошибка: Не удалось сохранить файл "))) << messages[0].toStdString();
    EXPECT_TRUE(window->BookChanged);
    // A failed write must not leave the window pointing at the new name: the file and type stay
    // those of the last successful save, otherwise "Сохранить" would go on to the wrong place.
    EXPECT_EQ(window->FileName, target);
    EXPECT_EQ(window->FileType, 12);
}

TEST_F(TableEditorTest, SaveWithoutFileAsksForOne)
{
    DnF1Book book(nullptr, QString(), nullptr, true, false);
    Fill(book);
    auto window = NewWindow(QString(), QStringLiteral("Оборотка"));
    window->ShowBook(book);
    QString offered;
    // Returning false plays a cancelled dialog. The name is noted first, to show that the caption
    // was offered, and FileName must stay empty afterwards.
    TTableEditorForm::ChooseSaveFileHook = [&](QString& fileName, int&, const QString&) {
        offered = fileName;
        return false;
    };
    QMetaObject::invokeMethod(window.get(), "cmdSaveExecute");
    EXPECT_EQ(offered, QStringLiteral("Оборотка"));
    EXPECT_TRUE(window->FileName.isEmpty());
}

TEST_F(TableEditorTest, ClosingQuestion)
{
    auto window = NewWindow(WriteVts(QStringLiteral("close.vts")));
    window->show();
    // No idle pass is called after this edit, so the closing code has to notice the change by
    // itself.
    window->Book().SetEntryRC(1, 1, QStringLiteral("Правка"));
    {
        TScriptedMessageBoxes answers({IDCANCEL});
        EXPECT_FALSE(window->close());
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Отчет"));
        // The third button of Yes/No/Cancel is the default, so a careless Enter keeps the window
        // open.
        EXPECT_EQ(answers.Asked()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    }
    EXPECT_TRUE(window->isVisible());
    {
        TScriptedMessageBoxes answers({IDYES});
        EXPECT_TRUE(window->close());
    }
    // The file is read into a fresh book, so the check sees what is on disk and not what the
    // window holds.
    TF1Book61 saved;
    saved.Read(Dir(QStringLiteral("close.vts")));
    EXPECT_EQ(saved.EntryRC(1, 1), QStringLiteral("Правка"));

    // Unchanged: no question.
    auto clean = NewWindow(Dir(QStringLiteral("close.vts")));
    clean->show();
    EXPECT_TRUE(clean->close());
}

TEST_F(TableEditorTest, EscClosesWithTheQuestionWhenChanged)
{
    auto window = NewWindow(WriteVts(QStringLiteral("esc.vts")));
    window->show();
    window->Book().SetEntryRC(1, 1, QStringLiteral("Правка"));
    {
        TScriptedMessageBoxes answers({IDCANCEL});
        // The key goes to the sheet, which has the focus in normal use, and not to the window; it
        // must still lead to closing, with the same question as close().
        QTest::keyClick(window->ctF1Book, Qt::Key_Escape);
        EXPECT_EQ(answers.Asked().size(), 1u);
    }
    EXPECT_TRUE(window->isVisible());
    {
        // "No" closes the window, dropping the change.
        TScriptedMessageBoxes answers({IDNO});
        QTest::keyClick(window->ctF1Book, Qt::Key_Escape);
    }
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TableEditorTest, InCellEditsOnlyInEditModeAndFormulasByOrganisationType)
{
    auto window = NewWindow(WriteVts(QStringLiteral("edit.vts")));
    window->show();
    TF1Book61& book = window->Book();
    book.SetFormulaRC(3, 1, QStringLiteral("B2*2"));
    book.SetActiveCell(2, 1);
    // EditStart tells by its result whether editing began; in view mode it refuses.
    EXPECT_FALSE(window->ctF1Book->EditStart()) << "view mode";
    window->findChild<QAction*>(QStringLiteral("cmdCanEdit"))->trigger();
    ASSERT_TRUE(window->ctF1Book->EditStart());
    EXPECT_TRUE(window->CellEditing);
    window->ctF1Book->CellEditor()->setText(QStringLiteral("Картон"));
    // EditEnd is what puts the editor's text into the book; CellEditing has to follow both the
    // start and the end of the edit.
    window->ctF1Book->EditEnd();
    EXPECT_FALSE(window->CellEditing);
    EXPECT_EQ(book.EntryRC(2, 1), QStringLiteral("Картон"));
    // Organisation type 2 blocks in-cell editing of formulas. Cell (3, 1) holds one and is
    // refused, while the text in (2, 1) can still be edited.
    window->OrgType = 2;
    book.SetActiveCell(3, 1);
    EXPECT_FALSE(window->ctF1Book->EditStart()) << "formula cells of organisation type 2";
    EXPECT_FALSE(window->CellEditing);
    book.SetActiveCell(2, 1);
    EXPECT_TRUE(window->ctF1Book->EditStart());
    window->ctF1Book->CancelEdit();
}

TEST_F(TableEditorTest, PreviewPrintsOnItsResult)
{
    auto window = NewWindow(WriteVts(QStringLiteral("preview.vts")));
    int pages = 0, printed = 0;
    // The preview's result decides what follows: 1 asks for printing, another value such as 2 does
    // not. The first call returns 1 because nothing has been printed yet, the second returns 2, so
    // the counter stays at 1 until cmdPrintExecute raises it to 2.
    TTableEditorForm::PreviewHook = [&](TPreviewSource& source) {
        EXPECT_EQ(source.Caption(), QStringLiteral("Отчет"));
        pages = source.RenderPage(nullptr, QRect(0, 0, 600, 800), 0.03, 1);
        return printed == 0 ? 1 : 2;
    };
    TTableEditorForm::PrintHook = [&](TF1Book61& book, QWidget*) {
        // Addresses are compared because the window's own book has to be printed, not a copy.
        EXPECT_EQ(&book, &window->Book());
        ++printed;
        return true;
    };
    QMetaObject::invokeMethod(window.get(), "cmdPreviewExecute");
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(printed, 1);
    QMetaObject::invokeMethod(window.get(), "cmdPreviewExecute");
    EXPECT_EQ(printed, 1);
    QMetaObject::invokeMethod(window.get(), "cmdPrintExecute");
    EXPECT_EQ(printed, 2);
}

TEST_F(TableEditorTest, DefaultPrintWithoutPrinterSaysSo)
{
    // On a machine with a default printer the message would not appear and the command could print
    // for real, so the test is skipped there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed";
    auto window = NewWindow(WriteVts(QStringLiteral("print.vts")));
    window->findChild<QAction*>(QStringLiteral("cmdPrintDef"))->trigger();
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Печать: В системе не установлен принтер.")});
}

TEST_F(TableEditorTest, RegisteredWithTheFactoryAndReachedBySlotNames)
{
    // Registration has to come first: the factory finds the window by its class name as a string.
    TTableEditorForm::Register();
    TMDIFormParams params;
    params.Caption = QStringLiteral("Новая");
    params.WindowName = QStringLiteral("B900");
    params.Tag = 900000;
    QPointer<QWidget> made = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params);
    ASSERT_TRUE(made);
    auto* window = qobject_cast<TTableEditorForm*>(made.data());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->property("Tag").toInt(), 900000);
    // The main window's file commands call these by name.
    const QMetaObject* meta = window->metaObject();
    // indexOfMethod wants the normalised signature, in which a const reference parameter is
    // written as the plain type. It gives -1 for an unknown name.
    for (const char* slot : {"cmdSaveExecute()", "cmdFileSaveAsExecute()", "cmdPreviewExecute()", "cmdPrintExecute()",
                             "cmdPageSetupExecute()", "LoadFromFile(QString)", "SetToolsVisible(bool)"})
        EXPECT_GE(meta->indexOfMethod(slot), 0) << slot;
    // Page set-up through the shared dialog: cancelled, the book is unchanged.
    const TF1PageSetup before = window->Book().GetPageSetup();
    // As with the other dialogs, the closing timer is queued before the call that blocks in the
    // modal loop.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    QMetaObject::invokeMethod(window, "cmdPageSetupExecute");
    EXPECT_EQ(window->Book().GetPageSetup().Landscape, before.Landscape);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    // The factory is shared by all tests of the process, so the entry is replaced by an empty one.
    MDIFormFactory().Register(QStringLiteral("TTableEditorForm"), {});
}

TEST_F(TableEditorTest, EscInACellCancelsTheEditAndKeepsTheWindow)
{
    auto window = NewWindow(WriteVts(QStringLiteral("esc-edit.vts")));
    window->show();
    window->findChild<QAction*>(QStringLiteral("cmdCanEdit"))->trigger();
    window->Book().SetActiveCell(2, 1);
    ASSERT_TRUE(window->ctF1Book->EditStart());
    ASSERT_TRUE(window->CellEditing);
    window->ctF1Book->CellEditor()->setText(QStringLiteral("Отменено"));
    // The key is sent to the cell editor, not to the sheet. The edit takes it and the closing
    // command must not see it, unlike Esc on a sheet with no cell open.
    QTest::keyClick(window->ctF1Book->CellEditor(), Qt::Key_Escape);
    window->ApplicationEvents1Idle();
    EXPECT_FALSE(window->ctF1Book->IsEditing());
    EXPECT_FALSE(window->CellEditing);
    EXPECT_TRUE(window->isVisible()) << "Esc in a cell cancels the edit only";
    // The text typed into the editor was never committed, so the cell keeps its old value.
    EXPECT_EQ(window->Book().EntryRC(2, 1), QStringLiteral("Бумага <A4>"));
}

} // namespace
