// The stock card, the price list and the stores issue sheet on both storages, over the program's
// templates: the cards' breaks (also on warehouse and person for fixed assets) with the running balance,
// the price list's lines in the order of their numbers, and the issue sheet's account pairs and its
// column per material with the material's code and unit from the books; Ctrl+C, a line kind without its
// section and more materials than the sheet has columns.

#include "tStockSheets.h"

#include "platform/workbook/uF1Types.h"
#include "reports/fill/uStockCards.h"

#include <QStandardPaths>

using namespace tReports;

namespace {

// Each test prepares a report's source, builds the report and compares the book's rows with
// literal lists. Cards and price lists take their rows through AddRows. The issue sheet instead
// reads an in-memory table from DataSet3 and two name=value lists, which the report only points to
// while they live in the test. The card and issue sheet tests also read the written file back, and
// the cards are rendered to PDF as well. The typed suite repeats each test for every type in
// LedgerStorages.
template <typename B>
class StockCards : public TStockSuite<B::value>
{
protected:
    // Hides the base's Keyed so that the reports of these tests are set up with the stock cards'
    // registration.
    std::unique_ptr<TDNReport> Keyed(const QString& key, const QString& code, const TFields& params)
    {
        return TStockSuite<B::value>::Keyed(key, code, params, RegisterStockCards);
    }
};
TYPED_TEST_SUITE(StockCards, LedgerStorages);

// A line of a card: its kind (0 opening, 1 movement, 2 closing), card, account, warehouse and person.
TFields CardLine(int type, int card, int account, const char* doc, double inQty, double inSum, double outQty, double outSum,
                 int warehouse = 0, int person = 0)
{
    // The balance fields _ECOL_ and _ESUMSEB_ are filled only on an opening line and are 0 on the
    // others. The balance expected beside a movement can therefore not be read from its row and
    // has to be carried along by the report.
    return {{QStringLiteral("_TYPE_"), S(QString::number(type))},  {QStringLiteral("_CONNECT_"), cds::Value(card)},
            {QStringLiteral("_IDACC_"), cds::Value(account)},       {QStringLiteral("_IDSKLADOS_"), cds::Value(warehouse)},
            {QStringLiteral("_IDMOLOS_"), cds::Value(person)},      {QStringLiteral("_NOM_"), S(QStringLiteral("Материал %1").arg(card))},
            {QStringLiteral("_DOCNUM_"), S(doc)},                   {QStringLiteral("_DEBCOL_"), cds::Value(inQty)},
            {QStringLiteral("_DEBSUM_"), cds::Value(inSum)},        {QStringLiteral("_CREDCOL_"), cds::Value(outQty)},
            {QStringLiteral("_CREDSUM_"), cds::Value(outSum)},      {QStringLiteral("_ECOL_"), cds::Value(type == 0 ? inQty : 0.0)},
            {QStringLiteral("_ESUMSEB_"), cds::Value(type == 0 ? inSum : 0.0)}};
}

// The rows of the cards that show their title, account, lines and footer.
QStringList CardBodies(const QStringList& rows)
{
    // Movements are picked by a second cell that starts with Н-, so test documents need that
    // prefix to be seen. The other lines are known by fixed words of the template, and rows that
    // match none of them are left out of the comparison.
    QStringList out;
    for (const QString& row : rows)
        if (row.startsWith(QStringLiteral("КАРТОЧКА")) || row.startsWith(QStringLiteral("Счет|"))
            || row.contains(QStringLiteral("Остаток на начало")) || row.startsWith(QStringLiteral("||Обороты"))
            || row.startsWith(QStringLiteral("|Н-")) || row.startsWith(QStringLiteral("Карточку заполнил")))
            out << row;
    return out;
}

}  // namespace

TYPED_TEST(StockCards, CardsBreakOnTheCardAndKeepARunningBalance)
{
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА"), QStringLiteral("СКЛАДСКАЯ_КАРТОЧКА"), {});
    // card 1 on account 20.01.01; card 2 on an account the chart does not have
    AddRows(*report, {CardLine(0, 1, Acc200101, "", 10, 100, 0, 0), CardLine(1, 1, Acc200101, "Н-1", 5, 50, 0, 0),
                      CardLine(1, 1, Acc200101, "Н-2", 0, 0, 3, 30), CardLine(2, 1, Acc200101, "", 5, 50, 3, 30),
                      CardLine(0, 2, 999, "", 1, 7, 0, 0), CardLine(1, 2, 999, "Н-3", 0, 0, 1, 7), CardLine(2, 2, 999, "", 0, 0, 1, 7)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillStockCard"));
    // Card 1 opens with 10 and 100.00, receives 5 and 50.00 to reach 15 and 150.00, and issues 3
    // and 30.00 to reach 12 and 120.00. Card 2 starts anew from its own opening: 1 - 1 = 0 and 7 -
    // 7 = 0. The turnover line ends in 0.000 and 0.00 even for card 1, whose last balance was 12,
    // because the closing rows made by CardLine carry a zero balance.
    const QStringList expected = {
        QStringLiteral("КАРТОЧКА УЧЕТА МАТЕРИАЛОВ"),
        QStringLiteral("Счет|20.01.01||Источник финансирования"),
        QStringLiteral("||Остаток на начало|||||10.000|100.00"),
        QStringLiteral("|Н-1||5.000|50.00|0.000|0.00|15.000|150.00"),
        QStringLiteral("|Н-2||0.000|0.00|3.000|30.00|12.000|120.00"),
        QStringLiteral("||Обороты и остаток на конец|5.000|50.00|3.000|30.00|0.000|0.00"),
        QStringLiteral("Карточку заполнил|Бухгалтер||________________|Иванов"),
        QStringLiteral("КАРТОЧКА УЧЕТА МАТЕРИАЛОВ"),
        QStringLiteral("Счет|||Источник финансирования"),   // the missing account: no code, never the last card's
        QStringLiteral("||Остаток на начало|||||1.000|7.00"),
        QStringLiteral("|Н-3||0.000|0.00|1.000|7.00|0.000|0.00"),
        QStringLiteral("||Обороты и остаток на конец|0.000|0.00|1.000|7.00|0.000|0.00"),
        QStringLiteral("Карточку заполнил|Бухгалтер||________________|Иванов")};
    const QStringList rows = BookRows(*report->Book, 9);
    EXPECT_EQ(CardBodies(rows), expected) << rows.join(QLatin1Char('\n')).toStdString();
    // The account missing from the chart leaves its cell blank without a message to the user.
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // read back from the written file
    const QStringList xls = XlrdShownRows(*report->Book, this->Forms.path(), 9);
    // Three lines of the first card are compared in the file: its opening balance and the two
    // movements.
    EXPECT_EQ(CardBodies(xls).mid(2, 3), expected.mid(2, 3)) << xls.join(QLatin1Char('\n')).toStdString();
    // on paper: a page per card, each with its own lines and footer
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    // The paper checks come last because GTEST_SKIP leaves the test at once. Without pdftotext the
    // comparisons of the book and the file have already been made.
    const QString pdf = RenderPdf(*report->Book, this->Forms.path());
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(PdfPages(pdf), 2);
    const QString page1 = PdfPage(pdf, 1), page2 = PdfPage(pdf, 2);
    EXPECT_TRUE(page1.contains(QStringLiteral("Материал 1")) && page1.contains(QStringLiteral("Н-2"))
                && page1.contains(QStringLiteral("Карточку заполнил")))
        << page1.toStdString();
    // Finding the second material here would mean that the page break between the cards was lost.
    EXPECT_FALSE(page1.contains(QStringLiteral("Материал 2")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Материал 2")) && page2.contains(QStringLiteral("Н-3"))
                && page2.contains(QStringLiteral("Карточку заполнил")))
        << page2.toStdString();
}

// The three rows share card and account. The first two differ only in the person (1, then 2), the
// last two only in the warehouse (7, then 8), so each part of the break is tested by itself. A
// report that ignored one of them would give two cards instead of three.
TYPED_TEST(StockCards, FixedAssetCardsBreakAlsoOnWarehouseAndPerson)
{
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА"), QStringLiteral("СКЛАДСКАЯ_КАРТОЧКА"),
                              {{QStringLiteral("_VIDNFA_"), S("2")}});
    // one card (1) kept by two persons in one warehouse, then in another warehouse
    AddRows(*report, {CardLine(0, 1, Acc01, "", 1, 500, 0, 0, 7, 1), CardLine(0, 1, Acc01, "", 2, 900, 0, 0, 7, 2),
                      CardLine(0, 1, Acc01, "", 3, 1200, 0, 0, 8, 2)});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList rows = BookRows(*report->Book, 9);
    EXPECT_EQ(rows.filter(QStringLiteral("КАРТОЧКА КОЛИЧЕСТВЕННО-СУММОВОГО УЧЕТА ОСНОВНЫХ СРЕДСТВ")).size(), 3)
        << rows.join(QLatin1Char('\n')).toStdString();
    // The parameter _VIDNFA_ changes the title of the card. The tests that leave it out get the
    // materials' title, which must not appear here.
    EXPECT_TRUE(rows.filter(QStringLiteral("КАРТОЧКА УЧЕТА МАТЕРИАЛОВ")).isEmpty());
    EXPECT_EQ(rows.filter(QStringLiteral("Карточку заполнил")).size(), 3);
    EXPECT_EQ(rows.filter(QStringLiteral("Счет|01|")).size(), 3);
}

// The footer belongs to the end of a finished card. After a break the rows already output stay in
// the book, but the card is not closed as if it were complete.
TYPED_TEST(StockCards, ABreakEndsTheCardWithoutItsFooter)
{
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА"), QStringLiteral("СКЛАДСКАЯ_КАРТОЧКА"), {});
    AddRows(*report, {CardLine(0, 1, Acc20, "", 1, 1, 0, 0), CardLine(1, 1, Acc20, "Н-1", 1, 1, 0, 0), CardLine(1, 1, Acc20, "Н-2", 1, 1, 0, 0),
                      CardLine(1, 1, Acc20, "Н-3", 1, 1, 0, 0), CardLine(2, 1, Acc20, "", 3, 3, 0, 0)});
    const QStringList seen = this->BrokenRows(*report, QStringLiteral("FillStockCard"), FillStockCard, RegisterStockCards, 2, 9);
    const QStringList bodies = CardBodies(seen);
    // The first movement must be there exactly once and the third not at all. Nothing is asserted
    // about Н-2, which lies between them.
    EXPECT_TRUE(bodies.filter(QStringLiteral("Н-1")).size() == 1) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(bodies.filter(QStringLiteral("Н-3")).isEmpty());
    EXPECT_TRUE(bodies.filter(QStringLiteral("Карточку заполнил")).isEmpty());
}

TYPED_TEST(StockCards, PriceListLinesInTheOrderOfTheirNumbers)
{
    // 30.12.1899 is day zero of the OLE date count, so it serves as an empty date, and the title
    // must then stand without any date.
    const struct
    {
        QDate Date;
        const char* Title;
    } cases[] = {{QDate(2024, 3, 31), "ПРАЙС-ЛИСТ на 31.03.2024"}, {QDate(1899, 12, 30), "ПРАЙС-ЛИСТ"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // Both passes add the same five rows, so the storage is emptied first. Otherwise the
        // second price list would hold each line twice.
        this->Db->Clear();
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ПРАЙС_ЛИСТ"), QStringLiteral("ПРАЙС_ЛИСТ"), {{QStringLiteral("_EDATE_"), cds::Value(c.Date)}});
        // Kind 1 prints the name in the first cell as a category, and kind 7 prints an item with
        // its number and price. The other kinds used here, 3 and 0, print the name one cell
        // further in.
        auto line = [](int npp, int type, const char* nn, const char* name, double cost) {
            return TFields{{QStringLiteral("_NPP_"), cds::Value(npp)}, {QStringLiteral("_TYPE_"), S(QString::number(type))},
                           {QStringLiteral("_NN_"), S(nn)},            {QStringLiteral("_DESCR_"), S(name)},
                           {QStringLiteral("_COST_"), cds::Value(cost)}};
        };
        // written out of order; kind 3 (any other than category and item) is a group
        AddRows(*report, {line(4, 7, "000002", "Гвозди 50 мм", 3.5), line(1, 1, "", "Стройматериалы", 0), line(2, 3, "", "Крепеж", 0),
                          line(3, 7, "000001", "Гвозди 40 мм", 2.25), line(5, 0, "", "Краски", 0)});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillPriceList"));
        const QStringList rows = BookRows(*report->Book, 4);
        // Sorted by _NPP_, the rows added as 4, 1, 2, 3, 5 come out as 1 to 5. The first column
        // shows that same number and does not count the items, so the first item is 3 and not 1.
        const QStringList expected = {QString::fromUtf8(c.Title).trimmed(),
                                      QString(),
                                      QStringLiteral("№ п/п|Номенкл. номер|Наименование|Цена, руб."),
                                      QStringLiteral("Стройматериалы"),
                                      QStringLiteral("|Крепеж"),
                                      QStringLiteral("3|000001|Гвозди 40 мм|2.25"),
                                      QStringLiteral("4|000002|Гвозди 50 мм|3.50"),
                                      QStringLiteral("|Краски"),
                                      QString(),
                                      QStringLiteral("Исполнитель||Иванов")};
        QStringList shown = rows.mid(0, expected.size());
        // Only the title is trimmed, here and in the expected list, so blanks around it do not
        // matter. All other lines have to match to the character.
        shown[0] = shown[0].trimmed();
        EXPECT_EQ(shown, expected) << rows.join(QLatin1Char('\n')).toStdString();
    }
}

namespace {

// The issue table the form builds in memory: the line kind, the recipient and a quantity column per
// material id.
TDnDataSet* IssueTable(TDNReport& report, const std::vector<int>& ids,
                       const std::vector<std::tuple<int, const char*, std::vector<double>>>& lines)
{
    auto* set = new TDnDataSet(&report, QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), -1);
    // The columns are defined without the leading underscore but written with it further down:
    // TYPE_ here is _TYPE_ for SetFieldValue.
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer}, {QStringLiteral("NAMELK_"), cds::FieldType::String, 150}};
    // The material's id is part of its column's name, so id 5 gives the column F5, written as _F5.
    // The ids must be distinct, or two materials would claim the same column.
    for (int id : ids)
        defs.push_back({QStringLiteral("F%1").arg(id), cds::FieldType::Float});
    // The order matters: the structure is loaded from these definitions, and rows can be inserted
    // only once the data set has been created.
    set->ctClientDataSet1->SetFieldDefs(defs);
    set->LoadStructureFromFieldDefs();
    set->ctClientDataSet1->CreateDataSet();
    for (const auto& [type, name, quantities] : lines) {
        set->Insert();
        set->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
        set->SetFieldValue(QStringLiteral("_NAMELK_"), S(name));
        // Stops at the shorter of the two lists, so a line with fewer quantities than materials
        // leaves its remaining columns unset.
        for (size_t k = 0; k < quantities.size() && k < ids.size(); ++k)
            set->SetFieldValue(QStringLiteral("_F%1").arg(ids[k]), cds::Value(quantities[k]));
        set->Post();
    }
    return set;
}

}  // namespace

TYPED_TEST(StockCards, IssueSheetHasAColumnPerMaterialWithItsCodeAndUnit)
{
    // Makes 77 the id of the enumeration of units. The pieces row is connected to 77 and is
    // accepted as a unit, while the kilogram row is connected to 78, so the material that uses it
    // shows neither unit code nor unit name.
    this->Shell.ReferenceIds[QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ")] = 77;
    const int pcs = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                                       {{QStringLiteral("_CONNECT_"), cds::Value(77)}, {QStringLiteral("_CODE_"), S("796")},
                                        {QStringLiteral("_DESCR_"), S("шт")}});
    // a unit of another enumeration: not a unit of measure
    const int other = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                                       {{QStringLiteral("_CONNECT_"), cds::Value(78)}, {QStringLiteral("_CODE_"), S("166")},
                                        {QStringLiteral("_DESCR_"), S("кг")}});
    const int nails = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                       {{QStringLiteral("_CODE_"), S("М-1")}, {QStringLiteral("_DESCR_"), S("Гвозди")},
                                        {QStringLiteral("_IDEIZM_"), cds::Value(pcs)}});
    const int paint = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                       {{QStringLiteral("_CODE_"), S("М-2")}, {QStringLiteral("_DESCR_"), S("Краска")},
                                        {QStringLiteral("_IDEIZM_"), cds::Value(other)}});
    // No material is added under this id. Its column still appears with the name from the list and
    // its quantities, but without code or unit.
    const int missing = 9999;
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), {});
    // Each entry is debit=credit and becomes one line of the first sheet, in the order of the
    // list.
    QStringList pairs = {QStringLiteral("20.01=10111"), QStringLiteral("20=01")};
    // Each entry is name=id, and the id leads to the quantity column and to the material's row in
    // the book. The blanks around the first name are there to be dropped: the heading must read
    // Гвозди without them.
    QStringList materials = {QStringLiteral(" Гвозди =%1").arg(nails), QStringLiteral("Краска=%1").arg(paint),
                             QStringLiteral("Ветошь=%1").arg(missing)};
    report->ReportList2 = &pairs;
    report->ReportList1 = &materials;
    // Kind 0 is a recipient, 1 the total quantity, 2 the price and 3 the amount. All figures come
    // ready in the table and agree with each other: 2 + 1 = 3 issued, at 12.50 each, makes 37.50.
    report->DataSet3 = IssueTable(*report, {nails, paint, missing},
                                  {{0, "Иванов И.И.", {2, 0.5, 1}},
                                   {0, "Петров П.П.", {1, 0, 3}},
                                   {1, "", {3, 0.5, 4}},
                                   {2, "", {12.5, 140, 2.25}},
                                   {3, "", {37.5, 70, 9}}});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillStoresIssueSheet"));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    DnF1Book& book = *report->Book;
    ASSERT_EQ(book.NumSheets(), 2);
    book.SetSheet(1);
    const QStringList first = BookRows(book, 4);
    EXPECT_EQ(RowsFrom(first, QStringLiteral("Дебет|Кредит"), 3),
              (QStringList{QStringLiteral("Дебет|Кредит"), QStringLiteral("20.01|10111"), QStringLiteral("20|01")}));
    book.SetSheet(2);
    // Empty cells at the end of a row are not shown, so the row of codes stops after the second
    // material although the third has a column. The column numbers start at the second column,
    // which gives the three materials 2 to 4 and the receipt column 5.
    const QStringList expected = {
        QStringLiteral("Номер по порядку|Материальные ценности: наименование|Гвозди|Краска|Ветошь|Расписка в получении"),
        QStringLiteral("|номенклатурный номер|М-1|М-2"),                 // Ветошь is not in the book
        QStringLiteral("|единица измерения: код по ОКЕИ|796"),           // Краска's unit is not a unit of measure
        QStringLiteral("|единица измерения: наименование|шт"),
        QStringLiteral("|Получатель (фамилия, инициалы)"),
        QStringLiteral("||Выдано|Выдано|Выдано"),
        QString(),
        QStringLiteral("|1|2|3|4|5"),
        QStringLiteral("1|Иванов И.И.|2.000|0.500|1.000"),
        QStringLiteral("2|Петров П.П.|1.000|0.000|3.000"),
        // the total quantity, the unit price and the amount of each material
        QStringLiteral("|Итого выдано|3.000|0.500|4.000"),
        QStringLiteral("|Цена|12.50|140.00|2.25"),
        QStringLiteral("|Сумма|37.50|70.00|9.00")};
    const QStringList rows = BookRows(book, 6);
    EXPECT_EQ(rows, expected) << rows.join(QLatin1Char('\n')).toStdString();
    // the written file's second sheet
    const QStringList xls = XlrdRows(book, this->Forms.path(), 6, 1);
    // The last argument counts sheets from 0, while SetSheet counts from 1, so both mean the sheet
    // with the materials.
    EXPECT_EQ(xls.mid(0, 2), expected.mid(0, 2)) << xls.join(QLatin1Char('\n')).toStdString();
    // The blank row above the column numbers is kept in the file too, or they would not be at
    // index 7.
    EXPECT_EQ(xls.value(7), QStringLiteral("|1|2|3|4|5"));
    // The report was declared before the lists and so is destroyed after them. Clearing the
    // pointers keeps it from being left with pointers to lists that are already gone.
    report->ReportList1 = nullptr;
    report->ReportList2 = nullptr;
}

TYPED_TEST(StockCards, IssueSheetBadInput)
{
    // a line kind without its section: said, and the rest of the sheet is output
    {
        // The block ends the life of this report and its list before the storage is cleared for
        // the second case.
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), {});
        QStringList materials = {QStringLiteral("Гвозди=5")};
        report->ReportList1 = &materials;
        report->DataSet3 = IssueTable(*report, {5}, {{7, "", {1}}, {0, "Иванов И.И.", {2}}});
        // A missing section does not fail the build: the result is still true, and the user learns
        // of it from the message, which names the section by the line's kind.
        ASSERT_TRUE(report->BuildReport(false));
        const QString said = this->TakeMessages().join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("Секция_7"))) << said.toStdString();
        report->Book->SetSheet(2);
        const QStringList rows = BookRows(*report->Book, 4);
        // One material gives three numbered columns: the recipient, the material and the receipt.
        EXPECT_EQ(rows.value(7), QStringLiteral("|1|2|3"));
        // The line of kind 7 stands first in the table and uses up number 1 although it has no
        // section to print, so the recipient is numbered 2.
        EXPECT_TRUE(rows.contains(QStringLiteral("2|Иванов И.И.|2.000"))) << rows.join(QLatin1Char('\n')).toStdString();
        report->ReportList1 = nullptr;
    }
    // more materials than the sheet has columns: the first ones that fit, and a message
    this->Db->Clear();
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), {});
    QStringList materials;
    std::vector<int> ids;
    std::vector<double> quantities;
    for (int i = 0; i < 300; ++i) {
        ids.push_back(1000 + i);
        // Quantity and name both carry the material's position, so М253 goes with 253 and a
        // shifted column would show in either cell.
        quantities.push_back(i + 1);
        materials << QStringLiteral("М%1=%2").arg(i + 1).arg(1000 + i);
    }
    report->ReportList1 = &materials;
    report->DataSet3 = IssueTable(*report, ids, {{0, "Иванов И.И.", quantities}});
    ASSERT_TRUE(report->BuildReport(false));
    const QString said = this->TakeMessages().join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("первые 253 из 300"))) << said.toStdString();
    DnF1Book& book = *report->Book;
    book.SetSheet(2);
    // Two columns stand before the materials and one after them, so with 256 columns 256 - 3 = 253
    // materials fit. The last of them lands in the column before the last, numbered 254 because
    // the numbering starts at the second column. The receipt column keeps the last place with 255
    // and is not pushed out by the surplus materials.
    const int last = F1::MaxCol;
    EXPECT_EQ(book.TextRC(1, last - 1), QStringLiteral("М253"));
    EXPECT_EQ(book.TextRC(8, last - 1), QStringLiteral("254"));
    EXPECT_EQ(book.TextRC(8, last), QStringLiteral("255"));
    EXPECT_EQ(book.TextRC(1, last), QStringLiteral("Расписка в получении"));
    EXPECT_EQ(book.TextRC(9, last - 1), QStringLiteral("253.000"));
    report->ReportList1 = nullptr;
}

// The menu's commands of the price list, the issue sheet and the stock card open their reports in the
// parameter form base.
TYPED_TEST(StockCards, TheMenuCommandsOpenTheReports)
{
    // The numbers are those of the menu commands, each paired with the key of the report it opens.
    this->ExpectMenuCommandsOpen({{604, "ОТЧЕТ.ПРАЙС_ЛИСТ"}, {605, "ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"}, {1408, "ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА"}});
}
