// The tax-accounting registers on both storages with the program's templates: the list registers
// by row kind with the totals of the quantity, the amount and exactly the further amount columns
// their table has (a gap in the numbering too), a missing row section reported and the walk going on,
// a template without totals, an empty table, a break; the information registers in seven blocks;
// the register of the movement of stores by its variant. Read back from the book and by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uTaxRegisters.h"

using namespace tReports;

namespace {

// The literals are UTF-8, and fromUtf8 keeps the Cyrillic text intact.
cds::Value TaxText(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

template <typename B>
class TaxRegisters : public TLedgerSuite<B::value>
{
protected:
    // With no code given, the template's name is the key without its prefix:
    // "ОТЧЕТ.НР_АМОРТИЗАЦИЯ_НМА" gives "НР_АМОРТИЗАЦИЯ_НМА". The fill routines are registered anew
    // on each call, so a test that replaces one has to do so after calling this.
    std::unique_ptr<TDNReport> Register(const QString& key, const QString& code = QString(), const TFields& params = {})
    {
        RegisterTaxRegisters();
        return this->ReportWith(key, code.isEmpty() ? key.mid(QStringLiteral("ОТЧЕТ.").size()) : code, params);
    }
    // The rows after the title block of four rows.
    static QStringList Body(const DnF1Book& book, int cols) { return BookRows(book, cols).mid(4); }
};
TYPED_TEST_SUITE(TaxRegisters, LedgerStorages);

// A row of the intermediate calculations' table: kind, number, name, date, amounts 1–8, amount, quantity.
TFields TaxRow(const char* kind, int number, const char* descr, QDate date, std::array<double, 8> sums, double sum, double quantity)
{
    TFields row = {{QStringLiteral("_ROWTYPE_"), TaxText(kind)},   {QStringLiteral("_NPP_"), cds::Value(number)},
                   {QStringLiteral("_DESCR_"), TaxText(descr)},    {QStringLiteral("_DOPDATE_"), cds::Value(date)},
                   {QStringLiteral("_SUM_"), cds::Value(sum)}, {QStringLiteral("_COL_"), cds::Value(quantity)}};
    // The array counts from 0 and the fields from 1: sums[0] becomes _SUM1_ and sums[7] becomes
    // _SUM8_.
    for (int n = 1; n <= 8; ++n)
        row.push_back({QStringLiteral("_SUM") + QString::number(n) + QLatin1Char('_'), cds::Value(sums[size_t(n - 1)])});
    return row;
}

QString TaxMoney(double v)
{
    // Two decimals with no grouping of thousands, as the template prints them: 1200 gives
    // "1200.00".
    return QString::number(v, 'f', 2);
}

}  // namespace

// Checks both what is printed and the totals left in the book as named values. The template prints
// only the total of the amount, so the others can be seen only through GetValue.
TYPED_TEST(TaxRegisters, AListRegisterPrintsEachRowByItsKindAndTotalsEveryAmountColumnOfItsTable)
{
    auto report = this->Register(QStringLiteral("ОТЧЕТ.НР_АМОРТИЗАЦИЯ_НМА"));
    const std::vector<TFields> rows = {
        TaxRow("0", 1, "Программа для ЭВМ", QDate(2024, 2, 1), {1200, 12, 8.33, 100, 1, 2, 3, 4}, 300, 1),
        TaxRow("1", 0, "Итого по группе 2", QDate(), {0, 0, 0, 0, 0, 0, 0, 0.5}, 300, 0),
        TaxRow("0", 2, "Товарный знак", QDate(2024, 3, 1), {600, 60, 1.67, 10, 0, 0, 0, 0}, 20, 2),
        // a kind the template has no section for: reported, still totalled
        TaxRow("3", 3, "Прочее", QDate(2024, 3, 5), {5, 0, 0, 0, 0, 0, 0, 0}, 7, 4),
    };
    AddRows(*report, rows);
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillTaxRegister"));
    // A missing section gives one message and does not stop the build, which still returns true.
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Ошибка: Секция \"Строка3\" отсутствует!")});
    const DnF1Book& book = *report->Book;
    // The expected totals are summed from the source rows, whatever their kind. The group line and
    // the row that could not be printed count too: 300 + 300 + 20 + 7 = 627, while the visible
    // rows add up to 620.
    std::array<double, 8> sums{};
    double sum = 0, quantity = 0;
    for (const TFields& row : rows)
        for (const auto& [key, value] : row) {
            // The exact names are tested before the prefix, because "_SUM_" also begins with
            // "_SUM" and has no digit to take. For "_SUM3_" the fifth character is 3, which gives
            // the index 2.
            if (key == QStringLiteral("_SUM_"))
                sum += value.toDouble();
            else if (key == QStringLiteral("_COL_"))
                quantity += value.toDouble();
            else if (key.startsWith(QStringLiteral("_SUM")))
                sums[size_t(key.mid(4, 1).toInt() - 1)] += value.toDouble();
        }
    // The last four cells are _SUM1_, _SUM2_, the quantity and _SUM_. The group line has no number
    // because its section prints none, although the field holds 0.
    const QStringList expected = {
        QStringLiteral("№ п/п|Наименование НМА|Дата|Способ начисления|Специальный коэффициент|Стоимость|Месяцев до конца "
                       "срока|Сумма амортизации"),
        QStringLiteral("1|2|3|4|5|6|7|8"),
        QStringLiteral("1|Программа для ЭВМ|||1200.00|12.00|1|300.00"),
        QStringLiteral("|Итого по группе 2|||0.00|0.00|0|300.00"),
        QStringLiteral("2|Товарный знак|||600.00|60.00|2|20.00"),
        QStringLiteral("Итого|||||||") + TaxMoney(sum),
    };
    EXPECT_EQ(this->Body(book, 8).mid(0, 6), expected);
    EXPECT_EQ(XlrdRows(book, this->Forms.path(), 8).mid(4, 6), this->Body(book, 8).mid(0, 6));
    // every further column the table has is totalled, the quantity under both names
    EXPECT_DOUBLE_EQ(book.GetValue(QStringLiteral("ИтогоСумма")).toDouble(), 627);
    for (int n = 1; n <= 8; ++n)
        EXPECT_DOUBLE_EQ(book.GetValue(QStringLiteral("ИтогоСумма") + QString::number(n)).toDouble(), sums[size_t(n - 1)]) << n;
    // The table has eight further amounts, so a ninth total must not even exist; a zero value
    // would be a failure as well.
    EXPECT_FALSE(book.ValueExists(QStringLiteral("ИтогоСумма9")));
    EXPECT_DOUBLE_EQ(book.GetValue(QStringLiteral("ИтогоКоличество")).toDouble(), quantity);
    EXPECT_DOUBLE_EQ(book.GetValue(QStringLiteral("ИтогоКолво")).toDouble(), quantity);
    EXPECT_EQ(BookRows(book, 3).value(BookRows(book, 3).size() - 1).section(QLatin1Char('|'), 0, 0),
              QStringLiteral("Ответственный за составление"));
}

// The reporting-data table numbers its further amounts 1–4 and 6: each of them is totalled, no
// column 5 is read or set. The depreciation register prints the totals of its three expense
// columns and of the amount (column 6), not those of the tax cost and the coefficient.
TYPED_TEST(TaxRegisters, AGapInTheAmountColumnsIsNeitherReadNorSet)
{
    auto report = this->Register(QStringLiteral("ОТЧЕТ.НР_АМОРТИЗАЦИЯ_ОС"));
    // The rows are 1, 2 and 3 times the same figures, so each total is six times the first row: 50
    // gives 300, 30 gives 180 and 100 gives 600.
    for (int i = 1; i <= 3; ++i)
        AddRows(*report, {{{QStringLiteral("_ROWTYPE_"), TaxText("0")}, {QStringLiteral("_DESCR_"), TaxText("Станок")},
                           {QStringLiteral("_SUM_"), cds::Value(10.0 * i)}, {QStringLiteral("_SUM1_"), cds::Value(50.0 * i)},
                           {QStringLiteral("_SUM2_"), cds::Value(30.0 * i)}, {QStringLiteral("_SUM3_"), cds::Value(20.0 * i)},
                           {QStringLiteral("_SUM4_"), cds::Value(1.0 * i)}, {QStringLiteral("_SUM6_"), cds::Value(100.0 * i)}}});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const DnF1Book& book = *report->Book;
    const struct
    {
        const char* Name;
        double Total;
    } totals[] = {{"ИтогоСумма", 60}, {"ИтогоСумма1", 300}, {"ИтогоСумма2", 180}, {"ИтогоСумма3", 120}, {"ИтогоСумма4", 6}, {"ИтогоСумма6", 600}};
    for (const auto& t : totals)
        EXPECT_DOUBLE_EQ(book.GetValue(QString::fromUtf8(t.Name)).toDouble(), t.Total) << t.Name;
    // Existence is tested rather than the value, since a missing value and a total of nothing
    // could both read as zero.
    EXPECT_FALSE(book.ValueExists(QStringLiteral("ИтогоСумма5")));
    const QStringList body = this->Body(book, 11);
    ASSERT_GE(body.size(), 6);
    // The first row follows the headings and the column numbers, hence index 2. From the fifth
    // cell on it shows _SUM_, _SUM4_, the quantity (not given, so 0), then _SUM1_, _SUM2_, _SUM3_
    // and _SUM6_.
    EXPECT_EQ(body[2].section(QLatin1Char('|'), 4), QStringLiteral("10.00|1.00|0|50.00|30.00|20.00|100.00"));
    EXPECT_EQ(body[5], QStringLiteral("Итого|||||||300.00|180.00|120.00|600.00"));
    // The xlrd rows still include the four title lines that Body cuts off, so body[5] is row 9
    // there.
    EXPECT_EQ(XlrdRows(book, this->Forms.path(), 11).value(9), body[5]);
}

// Builds small templates of its own, because the two cases depend on whether the section "Итого"
// is present. Rows without that section must set no totals; the section without rows must show
// zeros.
TYPED_TEST(TaxRegisters, WithoutATotalSectionNoTotalsAreSetAndAnEmptyTableStillHasItsFrame)
{
    // The routines are registered directly here, as the reports are created without the helper
    // Register.
    RegisterTaxRegisters();
    const struct
    {
        bool Totals;
        int Rows;
    } cases[] = {{false, 2}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Totals);
        this->Db->Clear();
        std::vector<std::pair<QString, std::vector<QStringList>>> sections = {
            {QStringLiteral("Заголовок"), {{QStringLiteral("Регистр")}}},
            {QStringLiteral("Шапка"), {{QStringLiteral("Наименование"), QStringLiteral("Сумма")}}},
            {QStringLiteral("Таблица"), {{QStringLiteral("<_DESCR_>"), QStringLiteral("<_SUM_>")}}},
            {QStringLiteral("Подвал"), {{QStringLiteral("Конец")}}}};
        // Position 3 puts the totals between the table and the footer, in the order in which the
        // sections are to be printed.
        if (c.Totals)
            sections.insert(sections.begin() + 3,
                            {QStringLiteral("Итого"), {{QStringLiteral("Итого"), QStringLiteral("&ИтогоСумма&"), QStringLiteral("&ИтогоКолво&")}}});
        this->WriteTemplate(QStringLiteral("НР_ТЕСТ"), sections);
        // Ties the existing report key to the test template, so the usual fill routine runs over
        // the sections written above.
        this->AddTemplateRow(QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ДС"), QStringLiteral("НР_ТЕСТ"));
        auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ДС"), QStringLiteral("Отчет"), 0, false);
        // These rows have no _ROWTYPE_, and the template has a single "Таблица" section for them
        // instead of one for each kind.
        for (int i = 0; i < c.Rows; ++i)
            AddRows(*report, {{{QStringLiteral("_DESCR_"), TaxText("Оплата")}, {QStringLiteral("_SUM_"), cds::Value(5.0)}}});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        // The amount is expected as "5" and not "5.00", since the test template gives its cells no
        // number format.
        QStringList expected = {QStringLiteral("Регистр"), QStringLiteral("Наименование|Сумма")};
        for (int i = 0; i < c.Rows; ++i)
            expected << QStringLiteral("Оплата|5");
        if (c.Totals)
            expected << QStringLiteral("Итого|0|0");
        expected << QStringLiteral("Конец");
        EXPECT_EQ(BookRows(*report->Book, 3), expected);
        // Without the section the named value must be absent, and reading it gives an empty text.
        // With the section and no rows it exists and reads "0".
        EXPECT_EQ(report->Book->ValueExists(QStringLiteral("ИтогоКолво")), c.Totals);
        EXPECT_EQ(report->Book->GetValue(QStringLiteral("ИтогоСумма")).toString(), c.Totals ? QStringLiteral("0") : QString());
    }
}

TYPED_TEST(TaxRegisters, ABreakLeavesOutTheTotalsAndTheFooter)
{
    auto report = this->Register(QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ДС"));
    for (int i = 0; i < 3; ++i)
        AddRows(*report, {{{QStringLiteral("_ROWTYPE_"), TaxText("0")}, {QStringLiteral("_DESCR_"), TaxText("Оплата")}, {QStringLiteral("_SUM_"), cds::Value(5.0)}}});
    QStringList seen;
    // The break is set before the real routine starts, so the header is printed but no row follows
    // it. The rows are read inside the routine, right after it returns. The replacement is made
    // after Register, which would otherwise put the original back.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTaxRegister"), [&](TDNReport& r) {
        r.Broken = true;
        FillTaxRegister(r);
        seen = BookRows(*r.Book, 6);
    });
    report->BuildReport(false);
    // The replacement refers to the local "seen", so the original routine is registered again
    // before the test ends.
    RegisterTaxRegisters();
    ASSERT_FALSE(seen.isEmpty());
    // The line of column numbers is the last one: no rows, totals or footer come after it.
    EXPECT_EQ(seen.last(), QStringLiteral("1|2|3|4|5|6"));
}

// Seven blocks, one per row kind: a block's header whether or not it has rows, rows of a kind above
// seven never; a row's cells carry its drill-down link.
TYPED_TEST(TaxRegisters, TheInformationRegisterPrintsSevenBlocksByRowKind)
{
    auto report = this->Register(QStringLiteral("ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС"));
    // A document number other than 0 gives the row a link parameter; with 0 the parameter is empty
    // and no link is expected.
    const auto row = [](const char* kind, int number, const char* reason, double sum, int document) {
        return TFields{{QStringLiteral("_ROWTYPE_"), TaxText(kind)}, {QStringLiteral("_NPP_"), cds::Value(number)},
                       {QStringLiteral("_REASON_"), TaxText(reason)}, {QStringLiteral("_SUM_"), cds::Value(sum)},
                       {QStringLiteral("_FORMPARAM_"), TaxText(document ? "IDDOC" : "")}, {QStringLiteral("_FORMVALUE_"), cds::Value(document)}};
    };
    // The rows are written out of order, with kind 4 before kind 1, to show that the block decides
    // the place in the register. Kind 9 belongs to no block and is passed over without a message.
    AddRows(*report, {row("4", 1, "Документ №М-1", 30000, 77), row("1", 1, "Документ №АКТ-1", 0, 0), row("9", 1, "Лишнее", 1, 0),
                      row("1", 2, "Документ №АКТ-2", 0, 0)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillTaxAssetInformation"));
    const QStringList body = this->Body(*report->Book, 4);
    const QString heads = QStringLiteral("№ п/п|");
    QStringList expected = {QStringLiteral("1. Принятие к учету и выбытие"), heads + QStringLiteral("Дата принятия к учету|Дата выбытия|Документ выбытия"),
                            QStringLiteral("1|||Документ №АКТ-1"), QStringLiteral("2|||Документ №АКТ-2")};
    EXPECT_EQ(body.mid(0, 4), expected);
    QStringList captions;
    // A caption starts with a digit and a point, while a data row has "|" after its number, so
    // only the captions are collected. Rows exist for blocks 1 and 4 alone, yet all seven captions
    // must appear in order.
    for (const QString& line : body)
        if (line.size() > 2 && line.at(0).isDigit() && line.at(1) == u'.')
            captions << line.left(2);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3."), QStringLiteral("4."),
                                     QStringLiteral("5."), QStringLiteral("6."), QStringLiteral("7.")}));
    const int fourth = int(body.indexOf(QStringLiteral("4. Изменение стоимости для целей налогообложения")));
    ASSERT_GT(fourth, 0);
    // The caption and the column heads come first in a block, so its first row is two lines below
    // the caption.
    EXPECT_EQ(body.value(fourth + 2), QStringLiteral("1||Документ №М-1|30000.00"));
    EXPECT_FALSE(body.join(QLatin1Char('\n')).contains(QStringLiteral("Лишнее")));
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 4).mid(4), BookRows(*report->Book, 4).mid(4));
    // The row of kind 4 carries the link to its document, the others none.
    QStringList links;
    // The link is stored as the validation of a cell, which is read for the current selection; the
    // first cell of each row is therefore selected in turn. The rule holds the parameter's name
    // and the text its value, giving "IDDOC=77".
    for (int r = 1; r <= report->Book->LastRow(); ++r) {
        report->Book->SetSelection(r, 1, r, 1);
        QString rule, text;
        report->Book->GetValidation(rule, text);
        if (!rule.isEmpty())
            links << rule + QLatin1Char('=') + text;
    }
    EXPECT_EQ(links, QStringList{QStringLiteral("IDDOC=77")});
}

// The variant is the kind of register (in stock, shipped, in processing): its block alone is
// printed. A group line is an item with its opening balance, left out of the period's totals; the
// unit cost (amount 5) is not totalled.
TYPED_TEST(TaxRegisters, TheStoresRegisterPrintsTheChosenVariantWithGroupsLeftOutOfTheTotals)
{
    // The order follows the values of _REPTYPE_, so the variant serves directly as the index: 0 is
    // stock, 1 shipped, 2 in processing.
    const QStringList captions = {QStringLiteral("МПЗ на складе"), QStringLiteral("МПЗ отгруженные"), QStringLiteral("МПЗ в переработке")};
    for (const int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        // The rows of the previous variant would otherwise be printed and totalled again.
        this->Db->Clear();
        auto report = this->Register(QStringLiteral("ОТЧЕТ.НР_ДВИЖЕНИЕ_МПЗ"), QString(), {{QStringLiteral("_REPTYPE_"), cds::Value(variant)}});
        const auto row = [](const char* kind, const char* descr, const char* reason, std::array<double, 6> s) {
            TFields r = {{QStringLiteral("_ROWTYPE_"), TaxText(kind)}, {QStringLiteral("_DESCR_"), TaxText(descr)},
                         {QStringLiteral("_REASON_"), TaxText(reason)}, {QStringLiteral("_DATE_"), cds::Value(QDate(2025, 7, 5))},
                         {QStringLiteral("_COL_"), cds::Value(2.0)}, {QStringLiteral("_SUM_"), cds::Value(s[0])}};
            // The first figure has gone to _SUM_, so here s[1] to s[5] fill _SUM1_ to _SUM5_. The
            // quantity is 2 in every row.
            for (int n = 1; n <= 5; ++n)
                r.push_back({QStringLiteral("_SUM") + QString::number(n) + QLatin1Char('_'), cds::Value(s[size_t(n)])});
            return r;
        };
        // The group line has 999 in every amount, so if any of them got into the totals it would
        // be seen at once.
        AddRows(*report, {row("0", "Краска", "", {999, 999, 999, 999, 999, 999}),
                          row("1", "Краска", "Поступление №1", {100, 50, 30, 30, 120, 7}),
                          row("3", "Краска", "Списание №2", {10, 5, 15, 15, 0, 7})});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList body = this->Body(*report->Book, 13);
        ASSERT_GE(body.size(), 8);
        EXPECT_EQ(body[0], captions[variant]);
        for (const QString& other : captions)
            EXPECT_EQ(body.count(other), other == captions[variant] ? 1 : 0) << other.toStdString();
        EXPECT_EQ(body[3], QStringLiteral("1|2|3|4|5|6|7|8|9|10|11|12|13"));
        EXPECT_EQ(body[4].section(QLatin1Char('|'), 0, 0), QStringLiteral("Краска"));
        // The group line shows only the quantity and _SUM_ as its balance; its other amounts are
        // not printed, though they are filled in the table.
        EXPECT_EQ(body[4].section(QLatin1Char('|'), 2), QStringLiteral("2.000|999.00"));
        EXPECT_EQ(body[5], QStringLiteral("05.07.2025|Поступление №1|2.000|100.00|0.000|50.00|0.000|30.00|0.000|30.00|0.000|120.00|7.00"));
        // Only the two movements are added: 100 + 10 = 110, 50 + 5 = 55, 30 + 15 = 45 twice, and
        // 120 + 0 = 120. The line ends there, since the unit cost of 7 in the last column has no
        // total, and the quantity columns stay empty.
        EXPECT_EQ(body[7], QStringLiteral("Итого за период|||110.00||55.00||45.00||45.00||120.00"));
        // Index 11 is the four title lines plus the seven lines before the total.
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 13).value(11), body[7]);
    }
}
