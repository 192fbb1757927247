// Printing entries: the list of what the journal window shows and the accounting certificate of a
// document, written as .xls and read back with xlrd; the templates' names; the balance transfer
// journal's refusal without its template.

#include "tJournalsFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "windows/journals/uNewChartOpeningEntries.h"
#include "windows/journals/uPrintEntries.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>

using namespace tJournals;

namespace {

class PrintEntriesTest : public JournalsSuite
{
protected:
    // The book's rows as xlrd reads them from the .xls it is written to.
    QStringList Rows(DnF1Book* book, int cols = 8)
    {
        // One file name serves each call, so a test must take the returned strings before it
        // writes another book. XlrdRows gives one string per sheet row with the cells joined by
        // '|', which is why the tests split on that sign.
        const QString path = QDir(Forms->path()).filePath(QStringLiteral("проводки.xls"));
        uXlsBinding::WriteBookFile(*book, path, F1::FileExcel97);
        return XlrdRows(path, cols);
    }
    static void Free(DnF1Book* book)
    {
        // The caller owns the book that FillEntriesBook returns. Cleanup needs the live object, so
        // it comes before delete, and the rows have to be read before either of them.
        DnF1Book::Cleanup(book);
        delete book;
    }
};

}  // namespace

TEST_F(PrintEntriesTest, TheListPrintsTheFilteredEntriesInTheWindowsOrderWithTheirTotal)
{
    // The pointer goes to the form and is not deleted in the test. The same journal is passed to
    // FillEntriesBook further down while the form still lives, so the printing sees the filter the
    // window has set.
    auto* journal = new TJournalEntries(nullptr, -1, true, false);
    TJournalEntriesForm form(journal, QStringLiteral("Журнал проводок"), 0, QStringLiteral("JURENTRIES_0"), QString(), QString(), 0);
    // Chosen holds the scripted answer of the next choice, so it has to be set before
    // cmdGetURLExecute asks for the legal entity.
    Chosen = {QString::number(D.L1)};
    form.cmdGetURLExecute();
    // Other suites add entries of their own: the list is compared with what the window shows.
    QList<int> shown = ShownIds(form.GridDataSet);
    double total = 0;
    QStringList expected;
    int number = 0;
    for (int id : shown) {
        form.GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id));
        total += form.GridDataSet->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        expected << QString::number(++number) + QStringLiteral(".00|") +
                        form.GridDataSet->GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed();
    }
    // Guards the indexOf below: with the entry absent it would give -1, and rows[2 - 1] would
    // compare the header with the entry's accounts.
    ASSERT_TRUE(shown.contains(D.AutoPosted));
    QString title;
    DnF1Book* book = FillEntriesBook(journal, false, &title);
    ASSERT_TRUE(book);
    EXPECT_EQ(title, QStringLiteral("Журнал проводок"));
    const QStringList rows = Rows(book);
    Free(book);
    // Title, header and total row make the 3. The indexes below reach up to 2 + shown.size(), so a
    // shorter sheet has to stop the test here.
    ASSERT_GE(rows.size(), 3 + shown.size()) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("|Журнал проводок"));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("№ п/п|Дата|Номер|Дебет|Кредит|Сумма")));
    QStringList printed;
    for (int i = 0; i < shown.size(); ++i) {
        // Entry rows begin at index 2, after title and header. Cell 0 is the running number and
        // cell 2 the document number; the date in cell 1 is left out of the comparison.
        const QStringList cells = rows[2 + i].split(QLatin1Char('|'));
        printed << cells.value(0) + QLatin1Char('|') + cells.value(2);
    }
    EXPECT_EQ(printed, expected);
    // The first row of the fixture's entries: 10.01 against 60.01, 100.00.
    const int first = int(shown.indexOf(D.AutoPosted));
    const QStringList cells = rows[2 + first].split(QLatin1Char('|'));
    EXPECT_EQ(cells.value(3), QStringLiteral("10.01"));
    EXPECT_EQ(cells.value(4), QStringLiteral("60.01"));
    EXPECT_EQ(cells.value(5), QStringLiteral("100.00"));
    // The total stands directly under the last entry: with two entries it would be rows[4]. Its
    // label is in the fifth cell and the sum in the sixth, under the entries' sums.
    EXPECT_EQ(rows[2 + shown.size()], QStringLiteral("||||Итого:|%1").arg(total, 0, 'f', 2));
}

TEST_F(PrintEntriesTest, TheCertificateTotalsEachCurrencyApart)
{
    // The number ties the three entries below to the journal built for the same document, which
    // keeps entries of other tests out of the totals.
    const int document = 9001;
    AddEntry(QDate(2024, 4, 1), D.A10, D.A6001, 10, D.L1, false, true, QStringLiteral("С1"), document);
    // The 3 near the end is the amount in the entry's currency and is what the second total shows.
    // The 300 must appear in neither total: added to the roubles it would give 330.
    AddEntry(QDate(2024, 4, 1), D.A50, D.A6001, 300, D.L1, false, true, QStringLiteral("С1"), document, 3, 77);
    AddEntry(QDate(2024, 4, 1), D.A10, D.A50, 20, D.L1, false, true, QStringLiteral("С1"), document);
    TJournalEntries journal(nullptr, document, true, true);
    Chosen = {QStringLiteral("JURENT10")};
    DnF1Book* book = FillEntriesBook(&journal, true);
    ASSERT_TRUE(book);
    EXPECT_EQ(ChooserLines.size(), 2) << ChooserLines.join(QLatin1Char(',')).toStdString();
    const QStringList rows = Rows(book);
    Free(book);
    // The last cell of each total row is taken in sheet order, so the comparison also fixes that
    // the rouble total comes before the currency total.
    QStringList totals;
    for (const QString& r : rows)
        if (r.contains(QStringLiteral("Итого:")))
            totals << r.section(QLatin1Char('|'), -1);
    // Roubles: 10 + 20; the currency entry: its own currency amount, not added to the roubles.
    EXPECT_EQ(totals, (QStringList{QStringLiteral("30.00"), QStringLiteral("3.00")})) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("|Бухгалтерская справка"));
}

TEST_F(PrintEntriesTest, ACertificateWithoutEntriesOrTemplateChoice)
{
    // No entry is added under this document number, so the certificate has nothing to list. The
    // same empty journal serves the cancelled choice below.
    TJournalEntries empty(nullptr, 9002, true, true);
    Chosen = {QStringLiteral("JURENT10")};
    DnF1Book* book = FillEntriesBook(&empty, true);
    ASSERT_TRUE(book);
    const QStringList rows = Rows(book);
    Free(book);
    // Title, currency line, header, footer: no entry rows, the total unset.
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[2].section(QLatin1Char('|'), 0, 0), QStringLiteral("№ п/п"));
    // Five empty cells precede the label, one more than in the list. Nothing follows it, so the
    // sum is an empty cell here and not "0.00".
    EXPECT_EQ(rows[3], QStringLiteral("|||||Итого:"));
    // The user cancelling the choice of the template prints nothing, without a message.
    Chosen = {QString()};
    TScriptedMessageBoxes none;
    EXPECT_FALSE(FillEntriesBook(&empty, true));
}

TEST_F(PrintEntriesTest, AMissingTemplateIsReportedAndNothingIsPrinted)
{
    // The false passed to PrintEntries asks for the list, whose template is this file. It has to
    // be gone before the call, so that the printing ends at the missing template.
    QFile::remove(Forms->filePath(QStringLiteral("JURENT20.vts")));
    TJournalEntries journal(nullptr, -1, true, false);
    // No window opens the entries here, so the test does it itself; the refusal then comes from
    // the template and not from an unopened set.
    ASSERT_TRUE(journal.MainDataSet->Open());
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(PrintEntries(&journal, false));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Не найден файл шаблона:"))) << boxes.Asked()[0].Text.toStdString();
}

TEST(EntryTemplates, UseOnlyTheNamesTheJournalDeclaresAndColumnsOfTheEntries)
{
    const QStringList common = {QStringLiteral("Исполнитель"), QStringLiteral("Должность"), QStringLiteral("ДокИсполнитель")};
    const QStringList entryColumns = {QStringLiteral("_DOCDATE_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_SUM_"),
                                      QStringLiteral("_SUMCUR_"), QStringLiteral("_COL_"), QStringLiteral("_DESCR_")};
    for (const char* code : {"JURENT10", "JURENT11", "JURENT20", "JURENT30"}) {
        // The layouts are read from the source tree and not from the fixture's directory of forms,
        // so the check covers the texts the templates are built from.
        QFile f(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/") + QString::fromLatin1(code) + QStringLiteral(".layout"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << code;
        const QString source = QString::fromUtf8(f.readAll());
        TF1Book61 book;
        TTemplateLayout layout;
        ASSERT_TRUE(layout.Build(source, book)) << code << layout.Error.toStdString();
        for (const char* section : {"Заголовок", "Шапка", "Таблица", "Подвал"})
            EXPECT_TRUE(layout.Sections.contains(QString::fromUtf8(section))) << code << section;
        QStringList values, fields;
        // Fills both lists from the layout text: values are names the journal has to supply,
        // fields are columns of the entries. A name outside the declared ones fails below with its
        // template's code.
        ListTemplateNames(source, values, fields);
        // The list and the certificate are filled by one routine: each row's names serve both.
        QStringList declared = TJournalEntries::PrintValueNames(QString::fromLatin1(code)) + common;
        // The three other templates may also use the names of JURENT10; JURENT30 has to do with
        // its own and the common ones. For JURENT10 itself this adds the same names twice, which
        // does not matter to contains().
        if (QString::fromLatin1(code) != QStringLiteral("JURENT30"))
            declared += TJournalEntries::PrintValueNames(QStringLiteral("JURENT10"));
        for (const QString& v : values)
            EXPECT_TRUE(declared.contains(v)) << code << " " << v.toStdString();
        for (const QString& field : fields)
            EXPECT_TRUE(entryColumns.contains(field)) << code << " " << field.toStdString();
    }
    // The certificate's names must not leak into the list's own declaration, and a code that is no
    // entry template gives an empty list.
    EXPECT_EQ(TJournalEntries::PrintValueNames(QStringLiteral("JURENT20")), QStringList{QStringLiteral("СуммаИтого")});
    EXPECT_TRUE(TJournalEntries::PrintValueNames(QStringLiteral("JURDOC10")).isEmpty());
}
