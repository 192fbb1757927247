// The checks of the stock accounts on both storages, over the program's templates: the reconciliation of the
// register with the entries (the difference in hundredths summed by item, by account in bold and in all) and
// the write-off analysis (group lines never counted, the totals of the item lines); Ctrl+C.

#include "tStockSheets.h"

#include "reports/fill/uStockAnalyses.h"
#include "reports/fill/uStrictFormsBook.h"

using namespace tReports;

namespace {

// Feeds rows to the stock reports through AddRows, builds each with BuildReport and compares the
// book's rows, read as cells joined with bars, with literal lists. Keyed prepares a report
// together with the stock analyses' registration, and the strict forms test adds a registration of
// its own. Some results are read a second time from the written file. As a typed suite, every test
// runs once for each type in LedgerStorages.
template <typename B>
class StockAnalyses : public TStockSuite<B::value>
{
protected:
    // Hides the base's Keyed and passes this suite's registration as its fourth argument, so the
    // tests give only the key, the code and the parameters.
    std::unique_ptr<TDNReport> Keyed(const QString& key, const QString& code, const TFields& params)
    {
        return TStockSuite<B::value>::Keyed(key, code, params, RegisterStockAnalyses);
    }
};
TYPED_TEST_SUITE(StockAnalyses, LedgerStorages);

TFields Difference(const char* account, int item, const char* number, const char* doc, double byEntries, double byRegister)
{
    // The report shows the first amount less the second as the difference: 100 by the entries
    // against 90 in the register gives 10.00, and 50 against 55 gives -5.00.
    return {{QStringLiteral("_CODEACC_"), S(account)},          {QStringLiteral("_IDNOM_"), cds::Value(item)},
            {QStringLiteral("_NOMNOMER_"), S(number)},          {QStringLiteral("_DOCNUM_"), S(doc)},
            {QStringLiteral("_SUMDOC_"), cds::Value(byEntries)}, {QStringLiteral("_SUMREG_"), cds::Value(byRegister)}};
}

// The document rows and the total lines of the reconciliation.
QStringList Lines(const QStringList& rows)
{
    // A document row is known by a cell that starts with Д, and the heading is kept out by its
    // first cell. Document numbers in the test data must therefore start with Д, or their rows
    // drop out of the comparison unnoticed.
    QStringList out;
    for (const QString& row : rows)
        if ((row.contains(QStringLiteral("|Д")) && !row.startsWith(QStringLiteral("Счет|"))) || row.startsWith(QStringLiteral("Итого по"))
            || row.startsWith(QStringLiteral("ВСЕГО")))
            out << row;
    return out;
}

}  // namespace

TYPED_TEST(StockAnalyses, ReconciliationSumsTheDifferenceByItemAndAccount)
{
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК"), QStringLiteral("СВЕРКА_РЕГИСТРА"), {});
    // written out of order; 10.004 against 10 differs by less than a kopeck
    AddRows(*report, {Difference("10.02", 3, "N3", "Д4", 7.5, 0), Difference("10.01", 2, "N2", "Д3", 50, 55),
                      Difference("10.01", 1, "N1", "Д2", 10.004, 10), Difference("10.01", 1, "N1", "Д1", 100, 90)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillRegisterEntriesReconciliation"));
    // The rows come out by account, item and document although they were added in another order.
    // N1 sums 10.00 and 0.00 to 10.00, N2 gives -5.00, so account 10.01 ends at 5.00. With the
    // 7.50 of 10.02 the grand total is 12.50.
    const QStringList expected = {QStringLiteral("10.01|N1||Д1||100.00|90.00"),
                                  QStringLiteral("10.01|N1||Д2||10.00|10.00"),
                                  QStringLiteral("Итого по N1|||||Расхождение|10.00"),
                                  QStringLiteral("10.01|N2||Д3||50.00|55.00"),
                                  QStringLiteral("Итого по N2|||||Расхождение|-5.00"),
                                  QStringLiteral("Итого по 10.01|||||Расхождение|5.00"),
                                  QStringLiteral("10.02|N3||Д4||7.50|0.00"),
                                  QStringLiteral("Итого по N3|||||Расхождение|7.50"),
                                  QStringLiteral("Итого по 10.02|||||Расхождение|7.50"),
                                  QStringLiteral("ВСЕГО РАСХОЖДЕНИЙ|||||Расхождение|12.50")};
    const QStringList rows = BookRows(*report->Book, 7);
    EXPECT_EQ(Lines(rows), expected) << rows.join(QLatin1Char('\n')).toStdString();
    const QStringList xls = XlrdRows(*report->Book, this->Forms.path(), 7);
    // Only the third line, the total of N1, is compared in the written file.
    EXPECT_EQ(Lines(xls).mid(2, 1), expected.mid(2, 1)) << xls.join(QLatin1Char('\n')).toStdString();
    // Looked up in the unfiltered rows, because Lines drops the signature line.
    EXPECT_TRUE(rows.contains(QStringLiteral("Исполнитель||Иванов")));

    // an empty table: only the grand total
    this->Db->Clear();
    auto empty = this->Keyed(QStringLiteral("ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК"), QStringLiteral("СВЕРКА_РЕГИСТРА"), {});
    ASSERT_TRUE(empty->BuildReport(false));
    // With nothing to sum, the grand total is still printed, as 0.00 and not as a blank, and no
    // item or account total precedes it.
    EXPECT_EQ(Lines(BookRows(*empty->Book, 7)), QStringList{QStringLiteral("ВСЕГО РАСХОЖДЕНИЙ|||||Расхождение|0.00")});

    // Ctrl+C: no totals after the rows walked
    this->Db->Clear();
    auto broken = this->Keyed(QStringLiteral("ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК"), QStringLiteral("СВЕРКА_РЕГИСТРА"), {});
    AddRows(*broken, {Difference("10.01", 1, "N1", "Д1", 100, 90), Difference("10.01", 1, "N1", "Д2", 1, 0), Difference("10.02", 3, "N3", "Д4", 7.5, 0)});
    const QStringList seen = this->BrokenRows(*broken, QStringLiteral("FillRegisterEntriesReconciliation"), FillRegisterEntriesReconciliation,
                                              RegisterStockAnalyses, 2, 7);
    // Д4 belongs to the last account, so its absence shows that the walk stopped before the end.
    // The missing grand total shows that the closing part was skipped too, and not printed over
    // only some of the rows.
    EXPECT_TRUE(seen.filter(QStringLiteral("ВСЕГО")).isEmpty()) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.filter(QStringLiteral("Д4")).isEmpty());
}

TYPED_TEST(StockAnalyses, WriteOffAnalysisTotalsItsItemLines)
{
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СПИСАНИЯ"), QStringLiteral("АНАЛИЗ_СПИСАНИЯ"),
                              {{QStringLiteral("_EDATE_"), cds::Value(QDate(2013, 12, 31))}});
    // Row type "1" is an item line with a code, "0" the heading line of a store and person. Both
    // kinds carry a quantity and a cost, so the report has to tell them apart by the type alone.
    auto line = [](int store, const char* type, const char* code, const char* name, double quantity, double cost) {
        return TFields{{QStringLiteral("_IDSCLAD_"), cds::Value(store)}, {QStringLiteral("_IDMOL_"), cds::Value(1)},
                       {QStringLiteral("_ROWTYPE_"), S(type)},         {QStringLiteral("_CODE_"), S(code)},
                       {QStringLiteral("_DESCR_"), S(name)},           {QStringLiteral("_COL_"), cds::Value(quantity)},
                       {QStringLiteral("_SUMSEB_"), cds::Value(cost)}};
    };
    // the group lines carry amounts that must not be counted
    AddRows(*report, {line(2, "1", "М1", "Гвозди", 3, 30), line(1, "1", "М2", "Краска", 1.5, 45.5), line(1, "0", "", "Склад 1, МОЛ Иванов", 100, 1000),
                      line(1, "1", "М1", "Гвозди", 2, 20), line(2, "0", "", "Склад 2, МОЛ Иванов", 100, 1000)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillWriteOffAnalysis"));
    const QStringList rows = BookRows(*report->Book, 4);
    // The heading of each store comes before its items, and the items follow by code. The total
    // counts 2 + 1.5 + 3 = 6.5 and 20 + 45.5 + 30 = 95.5. With the two headings of 100 and 1000
    // counted it would read 206.5 and 2095.5.
    const QStringList expected = {QStringLiteral("АНАЛИЗ СПИСАНИЯ МАТЕРИАЛОВ"),
                                  QStringLiteral("на 31.12.2013 г."),
                                  QStringLiteral("Код|Наименование|Количество|Сумма"),
                                  QStringLiteral("Склад 1, МОЛ Иванов"),
                                  QStringLiteral("М1|Гвозди|2.000|20.00"),
                                  QStringLiteral("М2|Краска|1.500|45.50"),
                                  QStringLiteral("Склад 2, МОЛ Иванов"),
                                  QStringLiteral("М1|Гвозди|3.000|30.00"),
                                  QStringLiteral("|Итого|6.500|95.50"),
                                  QString(),
                                  QStringLiteral("Исполнитель||Иванов")};
    // Rows after the signature are cut off before comparing. A result with too few rows still
    // fails, as the lists then differ in length.
    EXPECT_EQ(rows.mid(0, expected.size()), expected) << rows.join(QLatin1Char('\n')).toStdString();
    const QStringList xls = XlrdShownRows(*report->Book, this->Forms.path(), 4);
    EXPECT_TRUE(xls.contains(QStringLiteral("|Итого|6.500|95.50"))) << xls.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(StockAnalyses, TheMenuCommandsOpenTheReports)
{
    // Each pair ties the number of a menu command to the key of the report it has to open.
    this->ExpectMenuCommandsOpen({{606, "ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК"}, {607, "ОТЧЕТ.АНАЛИЗ_СПИСАНИЯ"}, {402, "ОТЧЕТ.КНИГА_УЧЕТА_БСО"}});
}

// The book of strict-reporting forms: kinds A and B in this order give the sheets «Титул», B, A; a kind's
// closing line shows its received and issued totals.
TYPED_TEST(StockAnalyses, StrictFormsBookHasASheetPerKindAndATitleSheet)
{
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.КНИГА_УЧЕТА_БСО"), QStringLiteral("КНИГА_БСО"), {});
    // Keyed registers only the stock analyses, so the routine of this report is registered here,
    // before BuildReport runs.
    RegisterStrictFormsBook();
    // Type 0 is the opening balance of a kind, 1 a document and 2 the closing balance. The balance
    // argument matters on types 0 and 2, the received and issued amounts on type 1.
    auto line = [](int kind, const char* name, int type, const char* doc, double received, double issued, double balance) {
        return TFields{{QStringLiteral("_IDVIDBSO_"), cds::Value(kind)}, {QStringLiteral("_VIDBSO_"), S(name)},
                       {QStringLiteral("_TYPE_"), S(QString::number(type))}, {QStringLiteral("_DOCNUM_"), S(doc)},
                       {QStringLiteral("_DTCOL_"), cds::Value(received)},    {QStringLiteral("_CTCOL_"), cds::Value(issued)},
                       {QStringLiteral("_COL_"), cds::Value(balance)}};
    };
    AddRows(*report, {line(1, "Квитанции", 0, "", 0, 0, 10), line(1, "Квитанции", 1, "П-1", 50, 0, 0), line(1, "Квитанции", 1, "Р-1", 0, 20, 0),
                      line(1, "Квитанции", 2, "", 0, 0, 40), line(2, "Трудовые книжки", 0, "", 0, 0, 3),
                      line(2, "Трудовые книжки", 1, "Р-2", 0, 1, 0), line(2, "Трудовые книжки", 2, "", 0, 0, 2)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillStrictFormsBook"));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    DnF1Book& book = *report->Book;
    ASSERT_EQ(book.NumSheets(), 3);
    EXPECT_EQ(book.SheetName(1), QStringLiteral("Титул"));
    EXPECT_EQ(book.SheetName(2), QStringLiteral("Трудовые книжки"));
    EXPECT_EQ(book.SheetName(3), QStringLiteral("Квитанции"));
    // The sheet is selected before each reading, because BookRows reads the current sheet.
    book.SetSheet(1);
    EXPECT_FALSE(BookRows(book, 9).filter(QStringLiteral("учета бланков строгой отчетности")).isEmpty());
    book.SetSheet(3);
    const QStringList rows = BookRows(book, 9);
    // The closing row carries zeros as received and issued, so the 50 and 20 of the total line
    // have to be summed from the documents П-1 and Р-1. The figures agree with the balances: 10 +
    // 50 - 20 = 40. The rows give no form numbers, which leaves only the dash in those cells, and
    // empty cells at the end of a row are not shown.
    const QStringList expected = {QStringLiteral("Наименование бланка: Квитанции"),
                                  QStringLiteral("Дата|Номер документа|От кого получено или кому выдано|Приход|||Расход"),
                                  QStringLiteral("|||кол-во|серия|номера|кол-во|серия|номера"),
                                  QStringLiteral("||Остаток на начало|10"),
                                  QStringLiteral("|П-1||50|| - |0|| - "),
                                  QStringLiteral("|Р-1||0|| - |20|| - "),
                                  QStringLiteral("||Итого|50|||20"),
                                  QStringLiteral("||Остаток на конец|40")};
    EXPECT_EQ(rows.mid(0, expected.size()), expected) << rows.join(QLatin1Char('\n')).toStdString();
    book.SetSheet(2);
    // The second kind has a single document with one form issued, so its total is 0 and 1. Had the
    // sums been carried over from the other kind, 50 and 20 would be mixed in.
    EXPECT_TRUE(BookRows(book, 9).contains(QStringLiteral("||Итого|0|||1"))) << BookRows(book, 9).join(QLatin1Char('\n')).toStdString();
}
