// End to end: templates written here are filled from a document-like and a report-like owner;
// the output is read back cell by cell and, saved as .xls, by python3-xlrd. Random cell texts
// and values never crash or hang the filling.
#include "tWorkbookFixture.h"

#include "platform/cds/uClientDataSet.h"
#include "platform/xls/XlsTestUtil.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

using namespace tWorkbook;
using cds::Value;

namespace {

// The printed form of a payment order: title with header fields and a picture, column captions,
// one row per table row with a link list, totals, a settings sheet that removes column E.
void BuildPaymentOrder(TF1Book61& t)
{
    // Sheet 1 is the form itself; sheet 2 holds only the settings entry written at the end. Calls
    // without a sheet number work on the sheet picked by SetSheet(1), so that call has to come
    // before the first SetTextRC.
    t.SetNumSheets(2);
    t.SetSheetName(1, QStringLiteral("Поручение"));
    t.SetSheetName(2, QStringLiteral("Настройка"));
    t.SetSheet(1);
    // The date mask decides the wording: with 05.03.2024 four М give the month as "марта", and the
    // fifth Г adds the trailing "г.", so the title reads "от 05 марта 2024 г.".
    t.SetTextRC(1, 1, QStringLiteral("Платёжное поручение № {<H._DOCNUM_>,НОМЕР} от {<H._DOCDATE_>,ДАТА,ДД.ММММ.ГГГГГ}"));
    t.SetTextRC(2, 1, QStringLiteral("Получатель: <H.КОНТРАГЕНТ> (<H.КОНТРАГЕНТ[ГОРОД]>), &Руководитель&"));
    // Format calls act on the current selection, so each one needs its SetSelection first. Here
    // A1:D1 is merged and made bold; the same range is expected again in the printed book and in
    // the saved file.
    t.SetSelection(1, 1, 1, 4);
    TF1CellFormat merge;
    merge.SetMergeCells(true);
    merge.SetFontBold(true);
    t.SetCellFormat(merge);
    // The explicit length 9 covers \x89 as one byte plus the eight characters after it. The escape
    // ends at P because P is not a hex digit; a text starting with A to F would be swallowed into
    // it.
    t.AddPicture(QByteArray("\x89PNG-logo", 9), 4.1, 0.1, 4.9, 1.8);
    t.SetTextRC(3, 1, QStringLiteral("Наименование"));
    t.SetTextRC(3, 2, QStringLiteral("Кол-во"));
    t.SetTextRC(3, 3, QStringLiteral("Цена"));
    t.SetTextRC(3, 4, QStringLiteral("Сумма"));
    t.SetTextRC(3, 5, QStringLiteral("Лишняя"));
    t.SetTextRC(3, 6, QStringLiteral("Контрагент"));
    t.SetTextRC(4, 1, QStringLiteral("<#_DESCR_>"));
    t.SetTextRC(4, 2, QStringLiteral("<_QTY_>"));
    t.SetTextRC(4, 3, QStringLiteral("{<_PRICE_>,ЧИСЛО}"));
    t.SetTextRC(4, 4, QStringLiteral("<_SUM_>"));
    t.SetTextRC(4, 5, QStringLiteral("x"));
    t.SetTextRC(4, 6, QStringLiteral("<КОНТРАГЕНТ>"));
    t.SetSelection(4, 2, 4, 4);
    t.SetNumberFormat(QStringLiteral("0.00"));
    t.SetSelection(4, 1, 4, 1);
    // The validation text of A4 carries the link list of the row. Its parts are separated by | and
    // their tags are filled per record, so the first table row gives "IDDOC=77|Строка=Бумага" in
    // LinkTable.
    t.SetValidation(QString(), QStringLiteral("(IDDOC=<J._ID_>|Строка=<_DESCR_>)"));
    t.SetTextRC(5, 1, QStringLiteral("Итого"));
    t.SetTextRC(5, 4, QStringLiteral("&Итого&"));
    // The formula refers to the template row 5 and has to follow its section when that is printed
    // lower down. With three table rows the totals land in row 7, so the cell must calculate from
    // D7: 502 * 2 = 1004.
    t.SetFormulaRC(5, 6, QStringLiteral("D5*2"));
    t.SetTextRC(6, 1, QStringLiteral("Сумма прописью: {&Итого&,ДЕНЬГИ,ПРОПИСЬ}"));
    t.SetColWidthTwips(1, 1, 2500);
    // The section names are what OutputSection is called with. Zero columns in SectionRef stand
    // for whole rows, and further down zero rows with 5, 5 stand for the whole of column E.
    t.SetDefinedName(QStringLiteral("Заголовок"), SectionRef(1, 2, 0, 0, QStringLiteral("Поручение")));
    t.SetDefinedName(QStringLiteral("Шапка"), SectionRef(3, 3, 0, 0, QStringLiteral("Поручение")));
    t.SetDefinedName(QStringLiteral("Таблица"), SectionRef(4, 4, 0, 0, QStringLiteral("Поручение")));
    t.SetDefinedName(QStringLiteral("Итог"), SectionRef(5, 6, 0, 0, QStringLiteral("Поручение")));
    t.SetDefinedName(QStringLiteral("Лишняя"), SectionRef(0, 0, 5, 5, QStringLiteral("Поручение")));
    t.AddRowPageBreak(6);   // between the two rows of the totals
    // The settings entry is a pair in row 1: the word "Секция" in A1 and, in B1, the defined name
    // of the column to be removed. The name has to match the one defined above for column E.
    t.SetTextSRC(2, 1, 1, QStringLiteral("Секция"));
    t.SetTextSRC(2, 1, 2, QStringLiteral("Лишняя"));
}

// The parameter is the decimal separator, so each TEST_P here runs once with a point and once with
// a comma. PrintDocument gives the cell test and the .xls test the same filled book, so both check
// one result.
class EndToEndTest : public TDataTest, public ::testing::WithParamInterface<char>
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the separator is already in place for everything the
        // base prepares.
        Separator = QChar::fromLatin1(GetParam());
        TDataTest::SetUp();
    }

    // Fills the payment order in the order a print form would: columns are removed before the
    // first output, values are set before the section that shows them, and the totals come after
    // the loop. Three records give 2 + 1 + 3 + 2 = 8 rows.
    std::unique_ptr<DnF1Book> PrintDocument()
    {
        WriteTemplate(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), BuildPaymentOrder);
        auto book = NewBook(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), Document.get());
        EXPECT_TRUE(book->Created);
        // Only the caption and the table row lose column E; the totals are not listed. The column
        // F texts therefore move to E in rows 3 to 6, while the totals formula stays in F7.
        book->RemoveSettingsColumns({QStringLiteral("Шапка"), QStringLiteral("Таблица")});
        book->SetValue(QStringLiteral("Руководитель"), Value(QStringLiteral("Петров П.П.")));
        // The total needs a numeric start, because the loop adds to it with "+". The amounts 501,
        // 1 and 0 bring it to 502 by the time the last section is printed.
        book->SetValue(QStringLiteral("Итого"), Value(0));
        book->OutputSection(QStringLiteral("Заголовок"));
        book->OutputSection(QStringLiteral("Шапка"), false, true);
        TDnDataSet* rows = Document->MainDataSet;
        rows->First();
        while (rows->Fetch()) {
            book->OutputSection(QStringLiteral("Таблица"));
            book->SetValue(QStringLiteral("Итого"), rows->GetFieldValue(QStringLiteral("_SUM_")), QStringLiteral("+"));
        }
        book->OutputSection(QStringLiteral("Итог"));
        return book;
    }
};

TEST_P(EndToEndTest, DocumentPrintedFormCellByCell)
{
    auto book = PrintDocument();
    EXPECT_TRUE(TakeMessages().isEmpty());
    ASSERT_EQ(book->NumSheets(), 1);
    EXPECT_EQ(book->SheetName(1), QStringLiteral("Поручение"));
    // CurrentRow is the last row filled, not the next free one.
    EXPECT_EQ(book->CurrentRow, 8);
    EXPECT_EQ(book->EntryRC(1, 1), QStringLiteral("Платёжное поручение № 123 от 05 марта 2024 г."));
    // The name contains | and =SUM(1), the city slashes and a backslash. Inside a longer text they
    // must come through as plain characters and start neither a list part nor a formula.
    EXPECT_EQ(book->EntryRC(2, 1), QStringLiteral("Получатель: ИП Иванов | =SUM(1) (Нижний /Новгород\\ / К), Петров П.П."));
    EXPECT_EQ(book->EntryRC(3, 5), QStringLiteral("Контрагент"));
    EXPECT_EQ(book->EntryRC(4, 1), QStringLiteral("Бумага"));
    EXPECT_DOUBLE_EQ(book->NumberRC(4, 2), 2);
    EXPECT_DOUBLE_EQ(book->NumberRC(4, 3), 250.5);
    EXPECT_DOUBLE_EQ(book->NumberRC(5, 3), 0.1);
    EXPECT_DOUBLE_EQ(book->NumberRC(4, 4), 501);
    EXPECT_EQ(book->EntryRC(4, 5), QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(book->EntryRC(6, 1), QStringLiteral("=1+2"));
    // The description "=1+2" is data, so the cell must show it as text and hold no formula. The
    // entry alone would not prove this, since a formula cell could read the same.
    EXPECT_TRUE(book->FormulaRC(6, 1).isEmpty());
    EXPECT_EQ(book->EntryRC(7, 1), QStringLiteral("Итого"));
    // A cell made of nothing but &Итого& must stay a number, or the formula beside it could not
    // calculate. In row 8 the same value is part of a text and is spelled out in words.
    EXPECT_EQ(book->TypeRC(7, 4), F1::ValueKind::Number);
    EXPECT_DOUBLE_EQ(book->NumberRC(7, 4), 502);
    EXPECT_DOUBLE_EQ(book->NumberRC(7, 6), 1004);
    EXPECT_EQ(book->EntryRC(8, 1), QStringLiteral("Сумма прописью: Пятьсот два рубля"));
    EXPECT_EQ(book->GetPageSetup().PrintTitles, QStringLiteral("$3:$3"));
    // The template break before row 6 separates the two totals rows. They are printed as rows 7
    // and 8, so the break moves to 8 and no other follows it.
    EXPECT_EQ(book->NextRowPageBreak(0), 8);
    EXPECT_EQ(book->NextRowPageBreak(8), 0);
    // Activating B1, a cell inside the merged title, must select the whole of A1:D1; this shows
    // that the merge was carried over.
    book->SetActiveCell(1, 2);
    EXPECT_EQ(book->SelectionBlock(), TF1Range(1, 1, 1, 4));
    EXPECT_EQ(book->ObjNextID(book->ObjFirstID()), -1);
    ASSERT_EQ(book->LinkTable->RecordCount(), 3);
    book->LinkTable->First();
    EXPECT_EQ(book->LinkTable->FieldByName(QStringLiteral("VALUE"))->AsString(), QStringLiteral("IDDOC=77|Строка=Бумага"));
}

TEST_P(EndToEndTest, SavedAsXlsAndReadByXlrd)
{
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    auto book = PrintDocument();
    book->FileName = QDir(HandOver.path()).filePath(QStringLiteral("поручение.XLS"));
    book->SaveToFile();
    // Prints the sheet names first, then one line per row with its zero-based number, then the
    // merged ranges and built-in names. So lines[4] is sheet row 4, printed as "3 ...". Values go
    // through repr, which tells the text '2' from the number 2.0. xlrd reports merged cells only
    // with formatting_info=True.
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "print('|'.join(b.sheet_names()))\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    print(r, '|'.join(repr(s.cell_value(r, c)) for c in range(s.ncols)))\n"
        "print('merged', sorted(s.merged_cells))\n"
        "for n in b.name_obj_list:\n"
        "    if n.builtin:\n"
        "        try:\n"
        "            print('name', n.name, n.area2d()[1:])\n"
        "        except Exception as e:\n"
        "            print('name', n.name, 'error', e)\n");
    int rc = -1;
    const QString out = XlsTestUtil::RunPython(py, script, {book->FileName}, &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    if (qEnvironmentVariableIsSet("DN_SHOW_MESSAGES"))
        qWarning().noquote() << out;
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // Ten lines are the sheet names, eight rows and the merged ranges. The assertion must stop the
    // test here, as the indexes below would otherwise run past the list.
    ASSERT_GE(lines.size(), 10) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Поручение"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0 'Платёжное поручение № 123 от 05 марта 2024 г.'"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("3 'Бумага'|2.0|250.5|501.0|'ООО \"Ромашка\"'"))) << lines[4].toStdString();
    // Data that began with "=" is a text in the file too.
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("5 '=1+2'|1.0|0.0|0.0"))) << lines[6].toStdString();
    // xlrd does not calculate formulas but returns the stored result, so 1004.0 shows that the
    // calculated value was written to the file along with the formula.
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("6 'Итого'|''|''|502.0|''|1004.0"))) << lines[7].toStdString();
    // xlrd ranges exclude their upper bounds: rows 0 to 1 and columns 0 to 4 mean A1:D1.
    EXPECT_TRUE(out.contains(QStringLiteral("merged [(0, 1, 0, 4)]"))) << out.toStdString();
    // The print titles: the row of the column captions (zero-based 2 up to 3).
    EXPECT_TRUE(out.contains(QStringLiteral("name Print_Titles (2, 3, 0, "))) << out.toStdString();
}

TEST_P(EndToEndTest, ReportOwnerWithJournalPrefixAndRunningTotals)
{
    WriteTemplate(QStringLiteral("REТЕСТ"), [](TF1Book61& t) {
        t.SetTextRC(1, 1, QStringLiteral("<СТАТЬЯ>"));
        // The last part of the tag is the text for a zero amount: the second record prints "-"
        // instead of "0.00".
        t.SetTextRC(1, 2, QStringLiteral("{<_SUM_>,ДЕНЬГИ,0.00,-}"));
        t.SetTextRC(1, 3, QStringLiteral("{<_DATE_>,ДАТА,МММММ.ГГГГ}"));
        t.SetTextRC(1, 4, QStringLiteral("<КОНТРАГЕНТ[ГОРОД]>"));
        t.SetTextRC(2, 1, QStringLiteral("Всего: &Всего&"));
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
        t.SetDefinedName(QStringLiteral("Итог"), SectionRef(2, 2));
    });
    auto book = NewBook(QStringLiteral("REТЕСТ"), Report.get());
    ASSERT_TRUE(book->Created);
    EXPECT_TRUE(book->OwnsValueTable());
    book->SetValue(QStringLiteral("Всего"), Value(0));
    Report->MainDataSet->First();
    while (Report->MainDataSet->Fetch()) {
        book->OutputSection(QStringLiteral("Строка"));
        book->SetValue(QStringLiteral("Всего"), Report->MainDataSet->GetFieldValue(QStringLiteral("_SUM_")), QStringLiteral("+"));
        book->SetValue(QStringLiteral("Всего"), Value(0.1), QStringLiteral("+"));
    }
    book->OutputSection(QStringLiteral("Итог"));
    EXPECT_EQ(book->EntryRC(1, 1), QStringLiteral("Аренда"));
    // The money text is typed into the cell: a number in the user's notation only.
    if (Separator == u'.')
        EXPECT_DOUBLE_EQ(book->NumberRC(1, 2), 1234.5);
    else
        EXPECT_EQ(book->EntryRC(1, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(book->EntryRC(1, 3), QStringLiteral("Январь 2024"));
    EXPECT_EQ(book->EntryRC(1, 4), QStringLiteral("Москва"));
    EXPECT_EQ(book->EntryRC(2, 2), QStringLiteral("-"));
    EXPECT_EQ(book->EntryRC(2, 3), QStringLiteral("Февраль 2024"));
    // The total is 1234.5 + 0 from the records plus 0.1 for each of the two, which makes 1234.7.
    // Inside a text it is written with the user's separator, unlike the money mask, whose point
    // stays in both runs.
    EXPECT_EQ(book->EntryRC(3, 1), QStringLiteral("Всего: 1234") + QString(Separator) + QStringLiteral("7"));
    EXPECT_TRUE(TakeMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Separators, EndToEndTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

// ---- a reference book printed as a tree ----

class TreeTest : public TDataTest
{
};

TEST_F(TreeTest, GroupsBoldElementsIndentedEmptyGroupsSkipped)
{
    using DataFixture::Col;
    Ctx.AddTable(QStringLiteral("СПРАВОЧНИК.СТАТЬИ"), QStringLiteral("SET0030"), 30);
    Ctx.AddColumns(30, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 5, 0, "КОД"), Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"),
                        Col("PARENT_", "N", 10, 0, "РОДИТЕЛЬ"), Col("ELEMENT_", "L", 1, 0, "ЭЛЕМЕНТ"),
                        Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")});
    // The records are deliberately out of code order, and ELEMENT_ "0" marks a group. Records 2, 3
    // and 4 hang under group 1 through PARENT_; group 3 has no children and is still among the
    // rows expected below.
    Ctx.CreateDbTable(QStringLiteral("SET0030"), 30,
                      {{5, "02", "Услуги", 0, "1", 0}, {1, "01", "Материалы", 0, "0", 0}, {2, "0101", "Бумага", 1, "1", 0},
                       {3, "0102", "Пустая группа", 1, "0", 0}, {4, "0103", "Ручки", 1, "1", 0}});
    TOwner book(TDataOwnerKind::Other);
    book.MainDataSet = new TDnDataSet(&book, QStringLiteral("СПРАВОЧНИК.СТАТЬИ"));
    ASSERT_TRUE(book.MainDataSet->Open());
    WriteTemplate(QStringLiteral("ДЕРЕВО"), [](TF1Book61& t) {
        t.SetTextRC(1, 1, QStringLiteral("Справочник статей"));
        t.SetTextRC(2, 1, QStringLiteral("Код"));
        t.SetTextRC(2, 2, QStringLiteral("Наименование"));
        t.SetTextRC(3, 1, QStringLiteral("<_CODE_>"));
        t.SetTextRC(3, 2, QStringLiteral("<#_DESCR_>"));
        t.SetSelection(3, 1, 3, 1);
        t.SetNumberFormat(QStringLiteral("@"));   // codes keep their leading zeros
        t.SetDefinedName(QStringLiteral("Заголовок"), SectionRef(1, 1));
        t.SetDefinedName(QStringLiteral("Шапка"), SectionRef(2, 2));
        t.SetDefinedName(QStringLiteral("Секция"), SectionRef(3, 3));
    });
    // Declared after its owner, so it is destroyed first and does not outlive the object it was
    // given.
    auto out = NewBook(QStringLiteral("ДЕРЕВО"), &book);
    out->OutputTree(QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Секция"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    // One title row, one caption row and five records.
    ASSERT_EQ(out->CurrentRow, 7);
    QStringList rows;
    for (int r = 3; r <= 7; ++r)
        rows << out->EntryRC(r, 1) + u'|' + out->EntryRC(r, 2) + u'|' + (out->CellFormat(1, r, 1).Font.Bold ? QStringLiteral("b") : QString());
    // Indentation: one blank per tree level; the top level has none.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("01|Материалы|b"), QStringLiteral("0101| Бумага|"),
                                 QStringLiteral("0102| Пустая группа|b"), QStringLiteral("0103| Ручки|"),
                                 QStringLiteral("02|Услуги|")}));
    EXPECT_EQ(out->GetPageSetup().PrintTitles, QStringLiteral("$2:$2"));
    book.MainDataSet->ctClientDataSet1->SetFiltered(false);
}

// ---- bounded fuzz of cell texts and values ----

class FuzzTest : public TDataTest
{
};

TEST_F(FuzzTest, RandomCellTextsAndValuesNeverCrashOrHang)
{
    const QString alphabet = QStringLiteral("<>&{}#,()|=_-+*/ .0123456789HJOG.ДЕНЬГИЧСЛОАТРКМНПabc[]\"'%");
    const QStringList pieces = {QStringLiteral("{<_SUM_>,ДЕНЬГИ,0.00}"), QStringLiteral("<_DESCR_>"), QStringLiteral("&Итого&"),
                                QStringLiteral("{&Итого&,ЧИСЛО,0=00,-}"), QStringLiteral("<H.КОНТРАГЕНТ[ГОРОД]>"),
                                QStringLiteral("#(1+2)"), QStringLiteral("SUM_"), QStringLiteral("{<H._DOCDATE_>,ДАТА,ДД.ММММ.ГГГГ}"),
                                QStringLiteral("<#_DESCR_>"), QStringLiteral("&#Итого&"), QStringLiteral("=")};
    // The fixed seed makes every run produce the same texts, so a failing round can be repeated.
    QRandomGenerator rng(20241214);
    // Joins one to seven parts, each a ready-made tag or one to five random characters, so valid
    // tags end up next to broken brackets and separators. The upper limits of bounded are
    // exclusive, and the text is never empty.
    auto randomText = [&] {
        QString text;
        const int parts = int(rng.bounded(1, 8));
        for (int i = 0; i < parts; ++i) {
            if (rng.bounded(2) == 0)
                text += pieces[int(rng.bounded(int(pieces.size())))];
            else
                for (int k = int(rng.bounded(1, 6)); k > 0; --k)
                    text += alphabet.at(int(rng.bounded(int(alphabet.size()))));
        }
        return text;
    };
    for (int round = 0; round < 30; ++round) {
        WriteTemplate(QStringLiteral("СЛУЧАЙ"), [&](TF1Book61& t) {
            for (int c = 1; c <= 6; ++c)
                t.SetTextRC(1, c, randomText());
            t.SetSelection(1, 1, 1, 3);
            t.SetNumberFormat(QStringLiteral("0.00"));
            t.SetWordWrap(round % 2 == 0);
            t.SetSelection(1, 4, 1, 4);
            // The random text takes the place of a link list, in the same brackets as the list of
            // the payment order.
            t.SetValidation(QString(), u'(' + randomText() + u')');
            t.SetDefinedName(QStringLiteral("С"), SectionRef(1, 1));
        });
        auto book = NewBook(QStringLiteral("СЛУЧАЙ"), Document.get());
        ASSERT_TRUE(book->Created);
        // Even passes give a number from 0 to 999.99 and odd ones a random text, so the same name
        // keeps changing its type.
        for (int i = 0; i < 5; ++i)
            book->SetValue(QStringLiteral("Итого"), i % 2 ? Value(randomText()) : Value(double(rng.bounded(100000)) / 100));
        Document->MainDataSet->First();
        while (Document->MainDataSet->Fetch()) {
            book->TreeLevel = int(rng.bounded(4));
            book->OutputSection(QStringLiteral("С"));
        }
        // The section is one row and there are three records, so whatever the texts hold, exactly
        // three rows must be filled.
        EXPECT_EQ(book->CurrentRow, 3);
        // Random tags may well cause messages. They are not checked here, only dropped so that
        // they do not pile up over the rounds.
        Messages.clear();
    }
}

} // namespace
