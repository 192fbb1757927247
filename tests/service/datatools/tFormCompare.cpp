// The comparison of printed and reporting forms with reference copies: two folders with planned
// differences (copies of the program's templates, ".xls" workbooks made by python3-xlwt): one
// changed cell text, one changed input restriction, one resized section, one file only re-dated,
// one new file and one user's own file; the list with its statuses, the comparison's lines and
// marks, and the saved form read back by python3-xlrd (texts and background colour indexes). The
// window is driven offscreen.

#include "tDataTools.h"

#include "core/util/uMessageBox.h"
#include "platform/sheetview/uSheetWidget.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "service/datatools/uCheckFormForm.h"
#include "service/datatools/uFormCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>


namespace tFormCompare {

// Prefers the system interpreter by its full path and falls back to a PATH lookup. Whichever is
// chosen must be able to import xlwt and xlrd, which the scripts below need.
QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Runs a python3 script with arguments; its standard output.
QString RunPython(const QString& script, const QStringList& args)
{
    QProcess p;
    // Starts from the system environment because the set given to the process replaces the
    // inherited one. The UTF-8 setting matches the fromUtf8 decoding below; without it the
    // encoding of printed Cyrillic text would depend on the locale.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    // With "-c" Python puts "-c" itself in sys.argv[0], so the first element of args reaches the
    // script as sys.argv[1].
    p.start(Python(), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    // EXPECT is used because a fatal ASSERT contains a plain return and can't stand in a function
    // that returns a value. After a script failure the caller still gets whatever was printed.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An Excel 97 workbook made by xlwt: one sheet, the cells "row,col,text" (from 0).
void MakeXls(const QString& path, const QStringList& cells)
{
    // The split stops after two commas, so the text of a cell may itself contain commas. xlwt
    // counts from 0: "1,1,Сумма" lands in B2, which the comparison reports as row 2, column 2. The
    // target folder must already exist, as the script doesn't create it.
    RunPython(QStringLiteral("import sys, xlwt\n"
                             "b = xlwt.Workbook(encoding='utf-8')\n"
                             "s = b.add_sheet('Лист1')\n"
                             "for c in sys.argv[2:]:\n"
                             "    r, k, t = c.split(',', 2)\n"
                             "    s.write(int(r), int(k), t)\n"
                             "b.save(sys.argv[1])\n"),
              QStringList{path} + cells);
}

QString TemplatePath(const QString& name)
{
    // The path is joined from adjacent literals at compile time, so DN_SOURCE_DIR has to be
    // defined as a quoted string.
    return QStringLiteral(DN_SOURCE_DIR "/data/templates/") + name;
}

// Creates the missing parent folders first. QFile::copy doesn't overwrite, so an existing target
// fails the assertion; that failure leaves this helper, while the calling function goes on.
void Copy(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

void SetDate(const QString& path, const QDateTime& when)
{
    // Qt sets file times through an open file, hence the open before setFileTime although no
    // content is written.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Gives each test its own temporary folder with "cur" for the current forms and "pat" for the
// reference copies. MakeFolders fills them on request, so the test that builds its workbooks in
// memory leaves them empty.
class FormCompare : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the file formats are registered before any
    // workbook is read or written.
    static void SetUpTestSuite() { uXlsBinding::RegisterFileFormats(); }
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test works with paths
        // inside a folder that wasn't created.
        ASSERT_TRUE(Dir.isValid());
        Cur = Dir.filePath(QStringLiteral("cur"));
        Pat = Dir.filePath(QStringLiteral("pat"));
        QDir().mkpath(Cur);
        QDir().mkpath(Pat);
    }
    // The two folders with the planned differences.
    void MakeFolders()
    {
        // One fixed moment serves two cases: given to both copies of F125 it makes their dates
        // equal, given to one copy of F725 it makes the dates differ while the content stays the
        // same.
        const QDateTime old(QDate(2024, 1, 10), QTime(12, 0));
        for (const char* name : {"F125.vts", "F169R.vts", "F725.vts", "JURDOC10.vts"})
            Copy(TemplatePath(QString::fromLatin1(name)), Pat + QLatin1Char('/') + QString::fromLatin1(name));
        // The same file with the same date: not listed.
        Copy(TemplatePath(QStringLiteral("F125.vts")), Cur + QStringLiteral("/F125.vts"));
        // The two copies are made at different moments, so both dates are set explicitly;
        // otherwise the pair could be listed as re-dated.
        SetDate(Cur + QStringLiteral("/F125.vts"), old);
        SetDate(Pat + QStringLiteral("/F125.vts"), old);
        // Only re-dated.
        Copy(TemplatePath(QStringLiteral("F725.vts")), Cur + QStringLiteral("/f725.VTS"));
        // The name differs from the reference F725.vts in case as well, so the pair also checks
        // that files are matched without regard to case.
        SetDate(Cur + QStringLiteral("/f725.VTS"), old);
        // A changed input restriction and a resized section.
        TF1Book61 book;
        int type = 0;
        book.ReadEx(TemplatePath(QStringLiteral("F169R.vts")), type);
        // The restriction is applied to the selection on the current sheet, so both are set first.
        // The cell is B2 of sheet 1, which the window test later expects as "[1,2,2]".
        book.SetSheet(1);
        book.SetSelection(2, 2, 2, 2);
        book.SetValidation(QStringLiteral("B2>0"), QStringLiteral("Только положительные"));
        // A section is a defined name over whole rows. Here it spans rows 3 to 5, three rows; in
        // the reference copy it spans 3 to 7, five rows, so its size differs.
        book.SetDefinedName(QStringLiteral("Секция"), QStringLiteral("Лист1!$3:$5"));
        book.WriteEx(Cur + QStringLiteral("/F169R.vts"), F1::FileVTS);
        TF1Book61 pattern;
        // Starts from the same template as the current form, so the planned differences are the
        // section size and the restriction. The result replaces the plain copy put into the
        // reference folder by the loop above.
        pattern.ReadEx(TemplatePath(QStringLiteral("F169R.vts")), type);
        pattern.SetDefinedName(QStringLiteral("Секция"), QStringLiteral("Лист1!$3:$7"));
        pattern.WriteEx(Pat + QStringLiteral("/F169R.vts"), F1::FileVTS);
        // A changed cell text, in a subfolder, the name in another case.
        MakeXls(Pat + QStringLiteral("/sub/book.xls"), {QStringLiteral("0,0,Итого"), QStringLiteral("1,1,Сумма")});
        MakeXls(Cur + QStringLiteral("/sub/BOOK.xls"), {QStringLiteral("0,0,Итого"), QStringLiteral("1,1,Сумма всего")});
        // New and the user's own.
        MakeXls(Pat + QStringLiteral("/new.xls"), {QStringLiteral("0,0,Новая форма")});
        // The reference folder holds the same template as JURDOC10.vts. Equal content under
        // different names must still give two rows, one new and one the user's own.
        Copy(TemplatePath(QStringLiteral("JURDOC10.vts")), Cur + QStringLiteral("/mine.vts"));
    }
    // Removes the folder and everything in it when the fixture is destroyed at the end of the
    // test.
    QTemporaryDir Dir;
    QString Cur, Pat;
};

TEST_F(FormCompare, ListHasTheStatusesOfThePlannedDifferences)
{
    // The "sub" folders must exist before MakeFolders runs, because the workbooks saved into them
    // come from MakeXls, which doesn't create folders.
    QDir().mkpath(Pat + QStringLiteral("/sub"));
    QDir().mkpath(Cur + QStringLiteral("/sub"));
    MakeFolders();
    QList<TFormListRow> rows;
    QString error;
    QList<int> percents;
    ASSERT_TRUE(MakeFormList(Cur, Pat, rows, error, [&](int p) { percents << p; })) << error.toStdString();
    QStringList text;
    for (const TFormListRow& r : rows)
        text << r.Name + QLatin1Char('=') + r.Status;
    // One comparison checks names, statuses and order. F125.vts is absent because its content and
    // date agree. Where the case differs, the row carries the reference name: "sub/book.xls",
    // though the current file is BOOK.xls.
    EXPECT_EQ(text, (QStringList{QStringLiteral("F169R.vts=Изменено"), QStringLiteral("F725.vts=Дата"), QStringLiteral("JURDOC10.vts=Новая"),
                                 QStringLiteral("mine.vts=Пользовательская"), QStringLiteral("new.xls=Новая"),
                                 QStringLiteral("sub/book.xls=Изменено")}));
    EXPECT_EQ(percents.last(), 100);
    // Two identical folders.
    ASSERT_TRUE(MakeFormList(Pat, Pat, rows, error));
    // The list still held six rows from the first call, so this also shows that a new call clears
    // the old result.
    EXPECT_TRUE(rows.isEmpty());
    // A missing folder.
    EXPECT_FALSE(MakeFormList(Dir.filePath(QStringLiteral("нет")), Pat, rows, error));
    EXPECT_EQ(error, QStringLiteral("Каталог текущих форм \"%1\" не найден или нет доступа.").arg(Dir.filePath(QStringLiteral("нет"))));
    // The current folder exists this time, so the check gets as far as the reference folder and
    // the message names that one.
    EXPECT_FALSE(MakeFormList(Cur, Dir.filePath(QStringLiteral("нет")), rows, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Каталог шаблонов форм \"")));
}

TEST_F(FormCompare, BooksDifferInSheetsSectionsTextsAndRestrictions)
{
    TF1Book61 current, pattern;
    // Two sheets against three gives the "(2;3)" line, the current form's count first.
    current.SetNumSheets(2);
    pattern.SetNumSheets(3);
    for (TF1Book61* b : {&current, &pattern})
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 3; ++c)
                b->SetTextSRC(1, r, c, QStringLiteral("т%1.%2").arg(r).arg(c));
    // The grids were identical up to here, so the changes made from now on account for all the
    // expected cell lines.
    current.SetTextSRC(1, 2, 3, QStringLiteral("другое"));
    // Text and restriction both differ in one cell: only the text is reported.
    current.SetTextSRC(1, 3, 1, QStringLiteral("иное"));
    current.SetSheet(1);
    // The restriction covers A3 and A4. A3 already differs in text, so it gives the text line
    // alone, while A4 has equal text and gives the restriction line.
    current.SetSelection(3, 1, 4, 1);
    current.SetValidation(QStringLiteral("A3>0"), QStringLiteral("Больше нуля"));
    current.SetSelection(1, 1, 1, 1);
    // This sheet exists in the reference only. No line for cell [3,50,50] is expected: the extra
    // sheet shows up in the sheet count and its cells aren't compared.
    pattern.SetTextSRC(3, 50, 50, QStringLiteral("лишний лист"));
    // The names cover three cases: "Шапка" is in both books with two rows against three, "Подвал"
    // is in the current one only, "Итоги" in the reference only.
    current.SetDefinedName(QStringLiteral("Шапка"), QStringLiteral("Лист1!$1:$2"));
    pattern.SetDefinedName(QStringLiteral("Шапка"), QStringLiteral("Лист1!$1:$3"));
    current.SetDefinedName(QStringLiteral("Подвал"), QStringLiteral("Лист1!$4:$4"));
    pattern.SetDefinedName(QStringLiteral("Итоги"), QStringLiteral("Лист1!$4:$4"));
    QStringList progress;
    const QStringList lines = CompareBooks(current, pattern, [&](const QString& l) { progress << l; });
    QStringList expected = {QStringLiteral("Отличается количество листов (2;3)"), QStringLiteral("Не найдена секция \"Подвал\""),
                            QStringLiteral("Отличаются размеры секции \"Шапка\""), QStringLiteral("Не найдена секция \"Итоги\""),
                            QStringLiteral("[1,2,3] - отличается текст"), QStringLiteral("[1,3,1] - отличается текст"),
                            QStringLiteral("[1,4,1] - отличается отграничение")};
    // The sections of one workbook come in the order of its names.
    QStringList sectionLines = CompareSections(current, pattern);
    EXPECT_EQ(sectionLines.size(), 3);
    for (const QString& l : sectionLines)
        EXPECT_TRUE(expected.contains(l)) << l.toStdString();
    // Keeps the sheet count line at index 0, takes the three section lines in the order actually
    // returned, and appends the cell lines from index 4 on. The full comparison is thus checked in
    // exact order without fixing the order of the names.
    expected = QStringList{expected[0]} + sectionLines + expected.mid(4);
    EXPECT_EQ(lines, expected);
    // Sheet 1 has four filled rows, so each row adds 25%. The empty second sheet reports no
    // progress.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Лист 1 - 25%"), QStringLiteral("Лист 1 - 50%"), QStringLiteral("Лист 1 - 75%"),
                                     QStringLiteral("Лист 1 - 100%")}));
    // CompareBooks marks the differences in the current workbook itself, with one colour for text
    // and another for restrictions. Cell A1 is equal in both and must stay without a fill.
    EXPECT_EQ(current.CellFormat(1, 2, 3).PatternFG, PaletteColor(kTextMarkColor));
    EXPECT_EQ(current.CellFormat(1, 4, 1).PatternFG, PaletteColor(kRestrictionMarkColor));
    EXPECT_EQ(current.CellFormat(1, 1, 1).PatternStyle, 0);
    bool stop = true;
    // With the stop flag already set the cells are skipped: the sheet count line and three section
    // lines make four. The empty progress callback is accepted too.
    EXPECT_EQ(CompareBooks(current, pattern, {}, &stop).size(), 4);
}

TEST_F(FormCompare, WindowListsOpensComparesAndSavesTheMarkedForm)
{
    QDir().mkpath(Pat + QStringLiteral("/sub"));
    QDir().mkpath(Cur + QStringLiteral("/sub"));
    MakeFolders();
    TCheckFormForm window(nullptr, QStringLiteral("Проверка форм отчетности"), 0, QStringLiteral("CheckFormForm"));
    window.SetFolders(Cur, Pat);
    {
        // The scripted answer closes the message box that would otherwise wait for a user. The
        // block ends this script before the one for the missing folder is created below.
        TScriptedMessageBoxes answers({IDOK});
        ASSERT_TRUE(window.cmdMakeFormListExecute());
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Имеются расхождения"));
    }
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("ctStringGrid"));
    ASSERT_EQ(grid->rowCount(), 6);
    // Rows are found by name, so the steps below don't depend on the sort order; -1 means the name
    // isn't listed.
    auto rowOf = [&](const QString& name) {
        for (int i = 0; i < grid->rowCount(); ++i)
            if (grid->item(i, 0)->text() == name)
                return i;
        return -1;
    };
    window.OpenRow(rowOf(QStringLiteral("new.xls")));
    EXPECT_EQ(window.PatternFormFile(), QDir(Pat).filePath(QStringLiteral("new.xls")));
    EXPECT_TRUE(window.CurrentFormFile().isEmpty());
    window.OpenRow(rowOf(QStringLiteral("mine.vts")));
    EXPECT_TRUE(window.PatternFormFile().isEmpty());
    EXPECT_FALSE(window.CurrentFormFile().isEmpty());
    // The user's own file has no reference copy, so there is nothing to compare it with and the
    // command stays disabled.
    EXPECT_FALSE(window.cmdCompare->isEnabled());

    window.OpenRow(rowOf(QStringLiteral("sub/book.xls")));
    ASSERT_TRUE(window.cmdCompare->isEnabled());
    // Synchronous view: the template's active cell follows the current one's, and not once it is off.
    auto* current = window.findChild<TSheetWidget*>(QStringLiteral("ctBookCurrent"));
    auto* patternView = window.findChild<TSheetWidget*>(QStringLiteral("ctBookPattern"));
    current->setFocus();
    // From A1, one step down and one to the right lead to row 2, column 2, counted from 1. With
    // the synchronous view off, the next step down must leave the template's cell there.
    QTest::keyClick(current, Qt::Key_Down);
    QTest::keyClick(current, Qt::Key_Right);
    int row = 0, col = 0;
    patternView->Book()->GetActiveCell(row, col);
    EXPECT_EQ(std::pair(row, col), std::pair(2, 2));
    window.ctCheckBoxSyncView->setChecked(false);
    QTest::keyClick(current, Qt::Key_Down);
    patternView->Book()->GetActiveCell(row, col);
    EXPECT_EQ(std::pair(row, col), std::pair(2, 2));
    window.ctCheckBoxSyncView->setChecked(true);
    // Saving becomes available only once a comparison has been made; it is checked again as
    // enabled after the command has run.
    EXPECT_FALSE(window.cmdSaveEdit->isEnabled());
    window.cmdCompareExecute();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("ctListBoxDifferences"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("[1,2,2] - отличается текст"));
    tDataTools::SavePicture(&window, QStringLiteral("CheckFormForm"));
    ASSERT_TRUE(window.cmdSaveEdit->isEnabled());
    ASSERT_TRUE(window.cmdSaveEditExecute());
    // The saved form read back by xlrd: its texts and the red mark of the changed cell (colour 3 of
    // the spreadsheet, index 10 of the Excel palette).
    const QString out = RunPython(QStringLiteral("import sys, xlrd\n"
                                                 "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                                                 "s = b.sheet_by_index(0)\n"
                                                 "for r in range(s.nrows):\n"
                                                 "    for c in range(s.ncols):\n"
                                                 "        v = s.cell_value(r, c)\n"
                                                 "        if v != '':\n"
                                                 "            x = b.xf_list[s.cell_xf_index(r, c)]\n"
                                                 "            print(r, c, v, x.background.fill_pattern, x.background.pattern_colour_index)\n"),
                                  {window.CurrentFormFile()});
    // xlrd counts from 0, so "1 1" is the cell listed as [1,2,2]. It keeps the current form's text
    // and has a solid fill, pattern 1, in colour 10. The equal cell has pattern 0, no fill, with
    // the default colour index 64.
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("0 0 Итого 0 64"), QStringLiteral("1 1 Сумма всего 1 10")}));
    // Nothing is left beside the saved form.
    EXPECT_EQ(QDir(Cur + QStringLiteral("/sub")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("BOOK.xls")});

    // The template with a changed input restriction and a resized section.
    window.OpenRow(rowOf(QStringLiteral("F169R.vts")));
    window.cmdCompareExecute();
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    // The two planned differences are looked up separately, so neither their order nor other lines
    // in the list matter.
    EXPECT_TRUE(lines.contains(QStringLiteral("Отличаются размеры секции \"Секция\""))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("[1,2,2] - отличается отграничение"))) << lines.join(QLatin1Char('\n')).toStdString();

    // A missing folder.
    window.SetFolders(Dir.filePath(QStringLiteral("нет")), Pat);
    // The command reports the missing folder in a message box and returns false, so an answer has
    // to be ready before it runs.
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(window.cmdMakeFormListExecute());
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Каталог текущих форм \"%1\" не найден или нет доступа.").arg(Dir.filePath(QStringLiteral("нет"))));
}

}  // namespace tFormCompare
