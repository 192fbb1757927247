// The register of documents in both layouts: the book written as .xls and read back with
// python3-xlrd, its lines and sums compared with the listed documents; the period of the list's
// filter; the print values the journal declares.

#include "tJournalDocFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/references/uRefValues.h"
#include "windows/journals/uDocRegister.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/xls/uXlsBinding.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tJournalDocFixture;
using namespace tDocumentFixture;

namespace {

using RegisterFb = TJournalSuite<false>;

// The macro must expand to a string literal, because it is joined to the path at compile time. The
// tests thus read the templates of the source tree.
const QString kTemplates = QStringLiteral(DN_SOURCE_DIR "/data/templates/");

// The non-empty cells of the first sheet: "row|column|value" (numbers as xlrd gives them).
QStringList XlsCells(DnF1Book& book)
{
    // The directory and the workbook in it are removed when the function returns, so the script
    // has to finish before that.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("register.xls"));
    // The file formats are registered before WriteEx is asked for an Excel 97 file.
    uXlsBinding::RegisterFileFormats();
    book.WriteEx(file, F1::FileExcel97);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The cells hold Cyrillic text. Without this the encoding of Python's piped output would
    // follow the system locale, while the result is decoded as UTF-8 below.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    // Rows and columns are counted from 0. xlrd returns numbers as floats, so even a line number
    // is printed with two decimals: 1 becomes "1.00".
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "        v = s.cell_value(r, c)\n"
        "        if v != '':\n"
        "            print('%d|%d|%s' % (r, c, ('%.2f' % v) if isinstance(v, float) else v))\n");
    // The fixed path is preferred; the search through PATH is the fallback.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    p.start(python, {QStringLiteral("-c"), script, file});
    p.waitForFinished(60000);
    // The error output goes into the failure text, so a Python without xlrd shows up as its import
    // error.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The cells of one sheet row, in column order.
QStringList RowOf(const QStringList& cells, int row)
{
    // Empty cells were never printed, so an index into the result counts the filled cells of the
    // row and is not a column number.
    QStringList values;
    for (const QString& cell : cells)
        if (cell.section(QLatin1Char('|'), 0, 0).toInt() == row)
            values << cell.section(QLatin1Char('|'), 2);
    return values;
}

// Compares the whole cell value and returns the first matching row, counted from 0. Row 0 is a
// valid answer, so "not found" must be tested against -1.
int RowWith(const QStringList& cells, const QString& text)
{
    for (const QString& cell : cells)
        if (cell.section(QLatin1Char('|'), 2) == text)
            return cell.section(QLatin1Char('|'), 0, 0).toInt();
    return -1;
}

}  // namespace

// Checks two rules that need no database: which print values belong to a layout code, and how the
// period is taken from the text of a filter.
TEST(DocumentRegisterRules, PrintValuesAndThePeriodOfTheFilter)
{
    EXPECT_EQ(TJournalDoc::PrintValueNames(QStringLiteral("JURDOC10")),
              (QStringList{QStringLiteral("СуммаИтого"), QStringLiteral("Номер_пп"), QStringLiteral("Примечание"),
                           QStringLiteral("Сумма"), QStringLiteral("Информация"), QStringLiteral("Период")}));
    EXPECT_EQ(TJournalDoc::PrintValueNames(QStringLiteral("JURDOC11")).size(), 7);
    // A code that is not one of the register's layouts gets an empty list.
    EXPECT_TRUE(TJournalDoc::PrintValueNames(QStringLiteral("JURENT10")).isEmpty());
    const struct
    {
        // The rows cover no date at all, both bounds, one bound, an unquoted date, and an equality
        // that sets both ends to the same day.
        const char* Filter;
        QDate Start, End;
    } cases[] = {
        {"(IDURL_=3)", {2024, 1, 1}, {2024, 12, 31}},
        {"(DOCDATE_>='01.03.2024') and (DOCDATE_<='31.03.2024') and (IDURL_=3)", {2024, 3, 1}, {2024, 3, 31}},
        {"(DOCDATE_>=01.02.2024)", {2024, 2, 1}, {2024, 12, 31}},
        {"(DOCDATE_='05.03.2024')", {2024, 3, 5}, {2024, 3, 5}},
        {"(DOCDATE_<='10.04.2024')", {2024, 1, 1}, {2024, 4, 10}},
    };
    for (const auto& c : cases) {
        // The dates go in as defaults and are replaced only where the filter has a bound: with
        // just "(DOCDATE_<='10.04.2024')" the start remains 01.01.2024.
        QDate start(2024, 1, 1), end(2024, 12, 31);
        FilterPeriodOf(QString::fromLatin1(c.Filter), start, end);
        EXPECT_EQ(start, c.Start) << c.Filter;
        EXPECT_EQ(end, c.End) << c.Filter;
    }
}

// Guards the agreement between the template files and the code that fills them. The check runs one
// way: a template may use nothing the register does not supply, but a supplied value may go
// unused.
TEST(DocumentRegisterRules, TheTemplatesUseTheRegistersSectionsAndValuesOnly)
{
    TDnF1BookEnvironment e;
    e.FormsDir = [] { return kTemplates; };
    // The scope is set up before a book is created, so that templates are looked for in the folder
    // given above.
    TDnF1BookEnvironmentScope scope(e);
    for (const QString& code : {QStringLiteral("JURDOC10"), QStringLiteral("JURDOC11")}) {
        DnF1Book book(nullptr, code, nullptr, false, false);
        // Without a created book there is no template to examine, so the test stops before
        // Template() is dereferenced.
        ASSERT_TRUE(book.Created) << code.toStdString();
        QStringList allowed = TJournalDoc::PrintValueNames(code) << QStringLiteral("ДокИсполнитель");
        // Template names are numbered from 1, so the count itself is a valid index.
        for (int i = 1; i <= book.TemplateNameCount(); ++i) {
            QString name;
            book.TemplateNameByIndex(i, name);
            // Names with a leading underscore or "Print", such as Print_Area, are not sections of
            // the register and are skipped.
            if (!name.startsWith(QLatin1Char('_')) && !name.startsWith(QStringLiteral("Print"), Qt::CaseInsensitive))
                EXPECT_TRUE(DocumentRegisterSections().contains(name) || name == QStringLiteral("Велорс"))
                    << code.toStdString() << ": " << name.toStdString();
        }
        QStringList values, fields;
        TF1Book61& t = *book.Template();
        for (int s = 1; s <= t.NumSheets(); ++s) {
            // LastRow and LastCol take no sheet argument, so the sheet has to be selected before
            // they are asked.
            t.SetSheet(s);
            for (int r = 1; r <= t.LastRow(); ++r)
                for (int c = 1; c <= t.LastCol(); ++c)
                    ListTemplateNames(t.EntrySRC(s, r, c), values, fields);
        }
        for (const QString& v : values)
            EXPECT_TRUE(allowed.contains(v)) << code.toStdString() << ": " << v.toStdString();
        // The register's templates may refer to values, but not to fields.
        EXPECT_TRUE(fields.isEmpty()) << code.toStdString();
        QString definition;
        book.TemplateNameDefinition(QStringLiteral("Велорс"), definition);
        // The definition must be empty for JURDOC10 and filled for JURDOC11.
        EXPECT_EQ(definition.isEmpty(), code == QStringLiteral("JURDOC10")) << "the debts layout is told by Велорс";
    }
}

// Builds the ordinary layout from three documents that differ in VAT, posting and deletion, then
// repeats it over an empty list.
TEST_F(RegisterFb, TheOrdinaryRegisterListsTheDocumentsAndTheirSum)
{
    const int entity = NewEntity(QStringLiteral("ЖДР-"));
    const int party = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("К-1")},
                                                                              {QStringLiteral("DESCR_"), QStringLiteral("ООО Ромашка")},
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    // The counterparty was added directly to the table, so the cached sets are reloaded for its
    // name to be found.
    Console().RefreshCachedDataSets();
    TStoredDoc a{kGoods, QStringLiteral("Р-1"), {2024, 3, 1}, entity};
    a.Sum = 100;
    a.Vat = 18;
    // VAT is not part of the sum here, so the line must show 100 + 18 = 118.
    a.IncludesVat = QStringLiteral("0");
    a.Info = QStringLiteral("Поставка");
    a.Party = party;
    TStoredDoc b{kGoods, QStringLiteral("Р-2"), {2024, 3, 2}, entity};
    b.Sum = 200.55;
    b.Vat = 30;
    b.Posted = QStringLiteral("1");
    b.Info = QStringLiteral("Оплата");
    TStoredDoc c{kGoods, QStringLiteral("Р-3"), {2024, 3, 3}, entity};
    c.Sum = 50.1;
    // Deleted documents stay in this layout and in its total, unlike in the debts layout.
    c.Deleted = QStringLiteral("1");
    Store(a);
    Store(b);
    Store(c);
    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    // The bounds span exactly one calendar month, which is why the heading below reads as a month
    // and not as two dates.
    form->Journal->MainDataSet->SetFilter(QStringLiteral("(DOCDATE_>='01.03.2024') and (DOCDATE_<='31.03.2024') and (IDURL_=%1)")
                                              .arg(entity));

    TDnF1BookEnvironment e;
    e.FormsDir = [] { return kTemplates; };
    TDnF1BookEnvironmentScope scope(e);
    std::unique_ptr<DnF1Book> book = BuildDocumentRegister(*form->Journal, QStringLiteral("JURDOC10"));
    ASSERT_TRUE(book);
    const QStringList cells = XlsCells(*book);
    EXPECT_EQ(RowOf(cells, 0), QStringList{QStringLiteral("Реестр документов")});
    EXPECT_EQ(RowOf(cells, 1), QStringList{QStringLiteral("Март 2024 г.")});
    EXPECT_EQ(RowOf(cells, 2)[0], QStringLiteral("№ п/п"));
    // The information text and the counterparty's name share one cell. The next cell holds the
    // state, which a posted document such as Р-2 does not have.
    EXPECT_EQ(RowOf(cells, 3), (QStringList{QStringLiteral("1.00"), QStringLiteral("Поставка ООО Ромашка"),
                                            QStringLiteral("не проведен"), QStringLiteral("118.00")}));
    EXPECT_EQ(RowOf(cells, 4), (QStringList{QStringLiteral("2.00"), QStringLiteral("Оплата"), QStringLiteral("200.55")}))
        << "VAT inside the sum is not added again";
    // This document is unposted as well, but only the deletion is reported.
    EXPECT_EQ(RowOf(cells, 5), (QStringList{QStringLiteral("3.00"), QStringLiteral("удален"), QStringLiteral("50.10")}));
    // 118 + 200.55 + 50.10 = 368.65.
    EXPECT_EQ(RowOf(cells, 6), (QStringList{QStringLiteral("Итого"), QStringLiteral("368.65")}));
    // Building the register must leave the journal's list with its three records.
    EXPECT_EQ(form->Journal->MainDataSet->ctClientDataSet1->RecordCount(), 3);

    // An empty list: the headings and the total 0.
    form->Journal->MainDataSet->SetFilter(QStringLiteral("(IDURL_=-77)"));
    book = BuildDocumentRegister(*form->Journal, QStringLiteral("JURDOC10"));
    ASSERT_TRUE(book);
    const QStringList empty = XlsCells(*book);
    // With no document lines the total moves up to the row right below the headings.
    EXPECT_EQ(RowOf(empty, 3), (QStringList{QStringLiteral("Итого"), QStringLiteral("0.00")}));
}

// Covers the rules for what counts as debt: a posted document takes the balance of its settlement,
// an unposted one its own sum, and a paid one nothing. It also checks which documents are left
// out.
TEST_F(RegisterFb, TheDebtsRegisterTakesEachDocumentsOwnLegalEntityAndSubtotalsBySector)
{
    const int entity = NewEntity(QStringLiteral("ЖДЗ-"));
    const int second = NewEntity(QStringLiteral("ЖДЗ2-"));
    const int s1 = NewSector(QStringLiteral("Первый участок"));
    const int s2 = NewSector(QStringLiteral("Второй участок"));
    const int party = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("К-9")},
                                                                              {QStringLiteral("DESCR_"), QStringLiteral("ЗАО Лютик")},
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    Console().RefreshCachedDataSets();
    const int active = AccountId(QStringLiteral("62.01"));
    // The second legal entity owes 70 under the contract; the first owes nothing there.
    PostEntry(second, active, party, 8801, true, 70, s2);
    // The sum 999 of З-3 is unlike any expected figure. Using the document's sum would show 999,
    // and using the first entity's balance would not show 70.
    auto doc = [&](const char* number, int url, int sector, double sum, const char* posted, const char* paid,
                   const char* act, const char* deleted) {
        TStoredDoc s{kGoods, QString::fromUtf8(number), QDate::currentDate(), url, sector, sum};
        s.Party = party;
        s.Posted = QString::fromLatin1(posted);
        s.Paid = QString::fromLatin1(paid);
        s.Deleted = QString::fromLatin1(deleted);
        // Account and contract are filled in for posted documents alone, as the others need no
        // settlement.
        if (QString::fromLatin1(posted) == QLatin1String("1")) {
            s.Account = active;
            s.Contract = 8801;
        }
        const int id = Store(s);
        // The act mark is written by a separate update, which needs the id that Store returns.
        Host().Exec(QStringLiteral("UPDATE JURN0001 SET ISAKTPOL_ = '%1' WHERE ID_ = %2").arg(QString::fromLatin1(act)).arg(id));
        return id;
    };
    doc("З-1", entity, s1, 10, "0", "0", "1", "0");
    doc("З-2", entity, s1, 20, "0", "0", "0", "0");
    doc("З-3", second, s2, 999, "1", "0", "0", "0");   // posted: the debt of its own legal entity, 70
    doc("З-4", entity, s2, 40, "0", "1", "1", "0");    // paid with its act: left out
    doc("З-5", entity, s2, 50, "0", "0", "0", "1");    // deleted: left out
    doc("З-6", entity, s2, 5, "0", "1", "0", "0");     // paid without the act: listed, no debt
    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    // The list spans both entities while the default stays the first one, so a register that
    // relied on the default would look in the wrong place for З-3.
    form->Journal->MainDataSet->SetFilter(QStringLiteral("(IDURL_=%1) or (IDURL_=%2)").arg(entity).arg(second));

    TDnF1BookEnvironment e;
    e.FormsDir = [] { return kTemplates; };
    TDnF1BookEnvironmentScope scope(e);
    TScriptedMessageBoxes boxes;
    std::unique_ptr<DnF1Book> book = BuildDocumentRegister(*form->Journal, QStringLiteral("JURDOC11"));
    ASSERT_TRUE(book);
    // No box is expected; one that appears is reported as a failure together with its text.
    for (const auto& asked : boxes.Asked())
        ADD_FAILURE() << asked.Text.toStdString();
    const QStringList cells = XlsCells(*book);
    QStringList debts, subtotals;
    // The rows are searched by content, because headings and subtotals between the documents shift
    // their positions.
    for (int r = 0; r < 40; ++r) {
        const QStringList row = RowOf(cells, r);
        // The size check covers the indexes up to 4. The sixth cell is read with value(), which
        // gives an empty string if it is absent.
        if (row.size() >= 5 && row[2].startsWith(QStringLiteral("З-")))
            debts << row[2] + QLatin1Char('=') + row[3] + QLatin1Char('=') + row[4] + QLatin1Char('=') + row.value(5);
        if (!row.isEmpty() && row[0] == QStringLiteral("Итого по сектору"))
            subtotals << row.mid(1).join(QLatin1Char('='));
    }
    // Ordered by manager, counterparty and sector: "Второй" before "Первый".
    EXPECT_EQ(debts, (QStringList{QStringLiteral("З-3=Второй участок=70.00=НЕТ"), QStringLiteral("З-6=Второй участок=0.00=НЕТ"),
                                  QStringLiteral("З-1=Первый участок=10.00=ДА"), QStringLiteral("З-2=Первый участок=20.00=НЕТ")}))
        << cells.join(QStringLiteral(" ; ")).toStdString();
    // The second sector has 70 + 0 and the first 10 + 20; the documents left out, with 40 and 50,
    // must not appear in the sums.
    EXPECT_EQ(subtotals, (QStringList{QStringLiteral("Второй участок=70.00"), QStringLiteral("Первый участок=30.00")}))
        << cells.join(QStringLiteral(" ; ")).toStdString();
    EXPECT_NE(RowWith(cells, QStringLiteral("Менеджер: ")), -1);
}
