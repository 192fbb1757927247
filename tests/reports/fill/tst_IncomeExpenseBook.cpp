// The book of income and expenses on both storages with the program's templates of both editions:
// the title page with the taxpayer's numbers and settlement accounts, section I by quarter with the
// period and year totals, the income cell with its imputed-tax part and the VAT within the expenses,
// the narrow form without columns 4 and 6, section II with its running totals, the parts chosen by
// the mask on their own sheets (the others deleted, the sheet shown restored) and a break. Read back
// from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uIncomeExpenseBook.h"

#include <QLocale>
#include <QRegularExpression>

using namespace tReports;

namespace {

cds::Value BookText(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

cds::Value BookDate(int y, int m, int d)
{
    return cds::Value(QDate(y, m, d));
}

// An operation (or, with total, a quarter's total row) of section I; amounts as the parameter form
// writes them, texts.
TFields BookOperation(int quarter, bool total, QDate date, const char* number, const char* descr, const char* income,
                  const char* incomeForTax, const char* imputed, const char* expenses, const char* expensesForTax,
                  double vat, const char* descr1 = "")
{
    return {{QStringLiteral("_KVARTAL_"), cds::Value(quarter)},       {QStringLiteral("_ITOG_"), cds::Value(total ? 1 : 0)},
            {QStringLiteral("_DOCDATE_"), cds::Value(date)},          {QStringLiteral("_DOCNUM_"), BookText(number)},
            {QStringLiteral("_DOCDESCR_"), BookText(descr)},                 {QStringLiteral("_DOCDESCR1_"), BookText(descr1)},
            {QStringLiteral("_DOHOD_"), BookText(income)},                   {QStringLiteral("_DOHODNU_"), BookText(incomeForTax)},
            {QStringLiteral("_DOHODENVD_"), BookText(imputed)},              {QStringLiteral("_RASHOD_"), BookText(expenses)},
            {QStringLiteral("_RASHODNU_"), BookText(expensesForTax)},        {QStringLiteral("_NDS_"), cds::Value(vat)}};
}

// Three quarters: income in the first, a purchase with VAT in the second, income partly under the
// imputed tax and a purchase whose tax-accounted expenses exceed it in the third; written out of order.
std::vector<TFields> BookThreeQuarters()
{
    return {
        BookOperation(3, true, QDate(), "", "", "1000.00", "600.00", "0", "1200.00", "2400.00", 0),
        BookOperation(3, false, QDate(2024, 7, 6), "4", "Закупка 2", "0", "0", "0", "1200.00", "2400.00", 200, "у поставщика"),
        BookOperation(3, false, QDate(2024, 7, 5), "3", "Выручка ЕНВД", "1000.00", "600.00", "400.00", "0", "0", 0),
        BookOperation(1, false, QDate(2024, 1, 15), "1", "Выручка", "1000.00", "1000.00", "0", "0", "0", 0),
        BookOperation(1, true, QDate(), "", "", "1000.00", "1000.00", "0", "0", "0", 0),
        BookOperation(2, false, QDate(2024, 4, 10), "2", "Закупка", "0", "0", "0", "1200.00", "1200.00", 200),
        BookOperation(2, true, QDate(), "", "", "0", "0", "0", "1200.00", "1200.00", 0),
    };
}

template <typename B>
class IncomeExpenseBook : public TLedgerSuite<B::value>
{
protected:
    int LegalEntity = 0;

    // A legal entity with a ten-digit taxpayer number, its bank and accounts: two at the bank (one
    // entered twice), one at a bank that is not in the book, and another entity's account.
    void AddLegalEntity(const char* inn = "7701234567")
    {
        LegalEntity = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                       {{QStringLiteral("_DESCR_"), BookText("Ромашка")}, {QStringLiteral("_DESCRPRNT_"), BookText("ООО Ромашка")},
                                        {QStringLiteral("_INN_"), BookText(inn)}, {QStringLiteral("_KPP_"), BookText("770101001")},
                                        {QStringLiteral("_USNTYPE_"), BookText("1")}, {QStringLiteral("_OKPO_"), BookText("12345678")},
                                        {QStringLiteral("_ADRURL_"), BookText("г. Москва, ул. Лесная, 1")}});
        const int bank = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.БАНКИ"), {{QStringLiteral("_DESCR_"), BookText("ПАО Банк")}});
        const auto account = [this](int owner, int bankId, const char* number) {
            this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                             {{QStringLiteral("_OWNER_"), cds::Value(owner)}, {QStringLiteral("_IDBANK_"), cds::Value(bankId)},
                              {QStringLiteral("_STHET_"), BookText(number)}});
        };
        account(LegalEntity, bank, "40702810000000000002");
        account(LegalEntity, bank, "40702810000000000001");
        account(LegalEntity, bank, "40702810000000000001");
        account(LegalEntity, bank + 100, "40702810000000000003");
        account(LegalEntity + 100, bank, "40702810000000000009");
    }

    std::unique_ptr<TDNReport> Book(const QString& key, const QString& mask, const TFields& params = {})
    {
        RegisterIncomeExpenseBook();
        const QString code = key.mid(QStringLiteral("ОТЧЕТ.").size());
        auto report = this->Report(key, code);
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(LegalEntity));
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), BookDate(2024, 7, 1));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), BookDate(2024, 9, 30));
        for (const auto& [field, value] : params)
            report->DataSet2->SetFieldValue(field, value);
        report->DataSet2->Post();
        report->ReportText2 = mask;
        report->ReportText1 = QStringLiteral("за 9 месяцев 2024 г.");
        return report;
    }

    // The section II table the parameter form hands over: two assets.
    static TDnDataSet* Assets(TDNReport& report)
    {
        auto* set = new TDnDataSet(&report, QStringLiteral("ОТЧЕТ.КУДИР"), -1);
        cds::FieldDefs defs = {{QStringLiteral("IDOS_"), cds::FieldType::Integer}, {QStringLiteral("NAMEOS_"), cds::FieldType::String, 150},
                               {QStringLiteral("DATEOPL_"), cds::FieldType::Date}, {QStringLiteral("DATEEX_"), cds::FieldType::Date}};
        for (const char* f : {"SUMPS_", "SUMOST_", "SUMKV_", "SUMPER_", "SUMBPER_", "SUMNOT_"})
            defs.push_back({QString::fromLatin1(f), cds::FieldType::Float});
        set->ctClientDataSet1->SetFieldDefs(defs);
        set->LoadStructureFromFieldDefs();
        set->ctClientDataSet1->CreateDataSet();
        const auto add = [set](int id, const char* name, QDate paid, QDate used, std::array<double, 6> sums) {
            set->Insert();
            set->SetFieldValue(QStringLiteral("_IDOS_"), cds::Value(id));
            set->SetFieldValue(QStringLiteral("_NAMEOS_"), BookText(name));
            set->SetFieldValue(QStringLiteral("_DATEOPL_"), cds::Value(paid));
            set->SetFieldValue(QStringLiteral("_DATEEX_"), cds::Value(used));
            const char* fields[] = {"_SUMPS_", "_SUMOST_", "_SUMKV_", "_SUMPER_", "_SUMBPER_", "_SUMNOT_"};
            for (size_t i = 0; i < 6; ++i)
                set->SetFieldValue(QString::fromLatin1(fields[i]), cds::Value(sums[i]));
            set->Post();
        };
        add(1, "Станок токарный", QDate(2024, 2, 1), QDate(2024, 3, 1), {120000, 120000, 30000, 90000, 60000, 30000});
        add(2, "Ноутбук", QDate(2024, 7, 1), QDate(2024, 7, 10), {60000, 60000, 15000, 15000, 0, 45000});
        return set;
    }

    QStringList SheetNames(TF1Book61& book)
    {
        QStringList names;
        for (int s = 1; s <= book.NumSheets(); ++s)
            names << book.SheetName(s);
        return names;
    }

    // The rows of one sheet of the book (the current sheet kept).
    QStringList SheetRows(TF1Book61& book, int sheet, int cols)
    {
        const int current = book.Sheet();
        book.SetSheet(sheet);
        const QStringList rows = BookRows(book, cols);
        book.SetSheet(current);
        return rows;
    }
};
TYPED_TEST_SUITE(IncomeExpenseBook, LedgerStorages);

QString BookContent(const QString& first, const QString& second)
{
    return (first.leftJustified(250, QLatin1Char(' ')) + second).trimmed();
}

}  // namespace

// The income cell and the amounts the routine writes itself: the cases in the order they are told
// apart, in the user's notation whatever the process locale.
TEST(IncomeExpenseBookTexts, TheIncomeCellShowsTheImputedPartInTheUsersNotation)
{
    const struct
    {
        double Income, IncomeForTax, Imputed;
        const char* Text;
    } cases[] = {
        {1000, 1000, 0, "1 000.00"},
        {1000, 600, 400, "1 000.00\nв т.ч. ЕНВД\n400.00"},
        {1000, 0, 1000, "1 000.00\n(ЕНВД)"},
        {0, -50, 400, "- 400.00\n400.00\n(ЕНВД)"},
        {0, 0, -400, "- -400.00\n-400.00\n(ЕНВД)"},
        {1234567.5, 0, 0, "1 234 567.50"},
        {0.004, 0, 0, "0.00"},
        {-0.004, 0, 0, "0.00"},
    };
    for (const QLocale& process : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        QLocale::setDefault(process);
        for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
            TDnF1BookEnvironment e;
            e.DecimalSeparator = [separator] { return separator; };
            TDnF1BookEnvironmentScope scope(e);
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.Text) + " " + process.name().toStdString());
                QString expected = QString::fromUtf8(c.Text);
                expected.replace(QRegularExpression(QStringLiteral("(\\d)\\.(\\d)")), QStringLiteral("\\1") + separator + QStringLiteral("\\2"));
                EXPECT_EQ(IncomeCellText(c.Income, c.IncomeForTax, c.Imputed), expected);
            }
        }
    }
    QLocale::setDefault(QLocale::c());
}

TYPED_TEST(IncomeExpenseBook, TheThirdQuarterShowsItsOperationsWithTheTotalsFromTheStartOfTheYear)
{
    this->AddLegalEntity();
    auto report = this->Book(QStringLiteral("ОТЧЕТ.КУДИР_2013"), QStringLiteral("11111"));
    AddRows(*report, BookThreeQuarters());
    report->DataSet3 = this->Assets(*report);
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillIncomeExpenseBook"));
    DnF1Book& book = *report->Book;
    ASSERT_EQ(this->SheetNames(book),
              (QStringList{QStringLiteral("Титульный лист"), QStringLiteral("Раздел I"), QStringLiteral("Раздел II"),
                           QStringLiteral("Раздел III"), QStringLiteral("Раздел IV")}));
    // section II with a table is the last part that moved the sheet shown
    EXPECT_EQ(book.Sheet(), 3);
    const QString period = report->PeriodText;

    // The title page: a ten-digit number padded to twelve, the accounts once each and by number.
    const QStringList title = this->SheetRows(book, 1, 4);
    EXPECT_TRUE(title.contains(QStringLiteral("Налогоплательщик (наименование организации / фамилия, имя, отчество "
                                              "индивидуального предпринимателя)|ООО Ромашка|по ОКПО|12345678")))
        << title.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("Идентификационный номер налогоплательщика — организации / код причины постановки на "
                                              "учет в налоговом органе (ИНН / КПП)|007701234567 / 770101001")));
    EXPECT_TRUE(title.contains(QStringLiteral("Объект налогообложения|Доходы, уменьшенные на величину расходов")));
    EXPECT_TRUE(title.contains(QStringLiteral("Номера расчетных и иных счетов, открытых в учреждениях банков|"
                                              "N 40702810000000000001 в ПАО Банк; N 40702810000000000002 в ПАО Банк")));
    EXPECT_EQ(book.SheetName(1), QStringLiteral("Титульный лист"));

    // Section I: the third quarter only; the VAT prorated to the expenses; the period total from
    // the start of the year.
    const QStringList sectionOne = {
        QStringLiteral("I. Доходы и расходы"),
        period,
        QStringLiteral("Регистрация|||Сумма"),
        QStringLiteral("№ п/п|Дата и номер первичного документа|Содержание операции|Доходы, учитываемые при исчислении "
                       "налоговой базы|Расходы, учитываемые при исчислении налоговой базы"),
        QStringLiteral("1|2|3|4|5"),
        QStringLiteral("1|3 от 05.07.2024|Выручка ЕНВД|600.00|0.00"),
        QStringLiteral("2|4 от 06.07.2024|") + BookContent(QStringLiteral("Закупка 2"), QStringLiteral("у поставщика"))
            + QStringLiteral("|0.00|2200.00"),
        QStringLiteral("||в т.ч. НДС||100.00"),
        QStringLiteral("||Итого за III квартал|600.00|2400.00"),
        QStringLiteral("||Итого за 9 месяцев|1600.00|3600.00"),
    };
    EXPECT_EQ(this->SheetRows(book, 2, 5), sectionOne);
    EXPECT_EQ(XlrdRows(book, this->Forms.path(), 5, 1), sectionOne);

    // Section II: each asset from its row, the totals the sums of the rows.
    const QStringList sectionTwo = this->SheetRows(book, 3, 11);
    ASSERT_GE(sectionTwo.size(), 6);
    EXPECT_EQ(sectionTwo[1], QStringLiteral("за 9 месяцев 2024 г."));
    const QStringList assets = {
        QStringLiteral("1|Станок токарный|01.02.2024|01.03.2024|120000.00|120000.00|30000.00|90000.00|60000.00|30000.00"),
        QStringLiteral("2|Ноутбук|01.07.2024|10.07.2024|60000.00|60000.00|15000.00|15000.00|0.00|45000.00"),
        QStringLiteral("|Итого за отчетный (налоговый) период|||180000.00|180000.00|45000.00|105000.00|60000.00|75000.00")};
    EXPECT_EQ(sectionTwo.mid(sectionTwo.size() - 3), assets);
    const QStringList xlsTwo = XlrdRows(book, this->Forms.path(), 11, 2);
    EXPECT_EQ(xlsTwo.mid(xlsTwo.size() - 3), assets);

    // Sections III and IV: their headings with the period of the form.
    EXPECT_EQ(this->SheetRows(book, 4, 3).value(1), QStringLiteral("за 9 месяцев 2024 г."));
    EXPECT_EQ(this->SheetRows(book, 5, 10).value(1), QStringLiteral("за 9 месяцев 2024 г."));
    EXPECT_EQ(XlrdRows(book, this->Forms.path(), 3, 3).value(1), QStringLiteral("за 9 месяцев 2024 г."));
}

TYPED_TEST(IncomeExpenseBook, TheWholeYearStartsEachQuarterOnANewPageAndEndsWithTheReference)
{
    this->AddLegalEntity("773456789012");
    auto report = this->Book(QStringLiteral("ОТЧЕТ.КУДИР"), QStringLiteral("11000"),
                             {{QStringLiteral("_ISBYEAR_"), BookText("1")}, {QStringLiteral("_EDATE_"), BookDate(2024, 12, 31)}});
    std::vector<TFields> rows = BookThreeQuarters();
    rows.push_back(BookOperation(4, false, QDate(2024, 10, 1), "5", "Выручка", "500.00", "500.00", "0", "0", "0", 0));
    rows.push_back(BookOperation(4, true, QDate(), "", "", "500.00", "500.00", "0", "0", "0", 0));
    AddRows(*report, rows);
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    DnF1Book& book = *report->Book;
    // the title and section I printed; sections II and III deleted (no fourth part in this edition)
    EXPECT_EQ(this->SheetNames(book), (QStringList{QStringLiteral("Титульный лист"), QStringLiteral("Раздел I")}));
    EXPECT_EQ(book.Sheet(), 2);
    // an individual entrepreneur's number: in its own line, none for an organisation
    EXPECT_EQ(book.GetValue(QStringLiteral("ИНН_ЧП")).toString(), QStringLiteral("773456789012"));
    EXPECT_EQ(book.GetValue(QStringLiteral("ИНН")).toString(), QString());
    EXPECT_EQ(book.GetValue(QStringLiteral("КПП")).toString(), QString());
    EXPECT_EQ(book.GetValue(QStringLiteral("Редакция")).toString(), QString());

    const QStringList rowsShown = this->SheetRows(book, 2, 7);
    const QStringList body = rowsShown.mid(5);
    const QStringList expected = {
        QStringLiteral("1|1 от 15.01.2024|Выручка|1 000.00|1000.00|0.00|0.00"),
        QStringLiteral("||Итого за I квартал|1000.00|1000.00|0.00|0.00"),
        QStringLiteral("2|2 от 10.04.2024|Закупка|0.00|0.00|1000.00|1000.00"),
        QStringLiteral("||в т.ч. НДС||||200.00"),
        QStringLiteral("||Итого за II квартал|0.00|0.00|1200.00|1200.00"),
        QStringLiteral("||Итого за полугодие|1000.00|1000.00|1200.00|1200.00"),
        QStringLiteral("3|3 от 05.07.2024|Выручка ЕНВД|1 000.00\nв т.ч. ЕНВД\n400.00|600.00|0.00|0.00"),
        QStringLiteral("4|4 от 06.07.2024|") + BookContent(QStringLiteral("Закупка 2"), QStringLiteral("у поставщика"))
            + QStringLiteral("|0.00|0.00|1100.00|2200.00"),
        QStringLiteral("||в т.ч. НДС||||100.00"),
        QStringLiteral("||Итого за III квартал|1000.00|600.00|1200.00|2400.00"),
        QStringLiteral("||Итого за 9 месяцев|2000.00|1600.00|2400.00|3600.00"),
        QStringLiteral("5|5 от 01.10.2024|Выручка|500.00|500.00|0.00|0.00"),
        QStringLiteral("||Итого за IV квартал|500.00|500.00|0.00|0.00"),
        QStringLiteral("||Итого за год|2500.00|2100.00|2400.00|3600.00"),
        QStringLiteral("Справка к разделу I"),
        QStringLiteral("010|Доходы, учитываемые при исчислении налоговой базы за налоговый период|||2100.00"),
        QStringLiteral("020|Расходы, учитываемые при исчислении налоговой базы за налоговый период|||3600.00"),
    };
    EXPECT_EQ(body, expected);
    // each quarter after the first starts on a new page: a break above its first operation
    book.SetSheet(2);
    QList<int> breaks;
    for (int p = book.NextRowPageBreak(0); p > 0; p = book.NextRowPageBreak(p))
        breaks << p;
    EXPECT_EQ(breaks, (QList<int>{5 + 3, 5 + 7, 5 + 12})) << rowsShown.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(IncomeExpenseBook, TheNarrowFormLeavesOutTheColumnsOfAllIncomeAndExpensesOnlyInTheOlderEdition)
{
    this->AddLegalEntity();
    const TFields narrow = {{QStringLiteral("_VIDFORM_"), BookText("Не включать в бланк отчета")}};
    for (const QString key : {QStringLiteral("ОТЧЕТ.КУДИР"), QStringLiteral("ОТЧЕТ.КУДИР_2013")}) {
        SCOPED_TRACE(key.toStdString());
        this->Db->Clear();
        this->AddLegalEntity();
        auto report = this->Book(key, QStringLiteral("11000"), narrow);
        AddRows(*report, BookThreeQuarters());
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        DnF1Book& book = *report->Book;
        EXPECT_EQ(this->SheetNames(book), (QStringList{QStringLiteral("Титульный лист"), QStringLiteral("Раздел I")}));
        const bool older = key == QStringLiteral("ОТЧЕТ.КУДИР");
        const QStringList rows = this->SheetRows(book, 2, 7);
        // five columns either way: the older edition lost "Доходы — всего" and "Расходы — всего" (graphs 4 and 6)
        ASSERT_GE(rows.size(), 6);
        EXPECT_EQ(rows[4], older ? QStringLiteral("1|2|3|5|7") : QStringLiteral("1|2|3|4|5"));
        EXPECT_EQ(rows[5], QStringLiteral("1|3 от 05.07.2024|Выручка ЕНВД|600.00|0.00"));
        EXPECT_EQ(rows.last(), QStringLiteral("||Итого за 9 месяцев|1600.00|3600.00"));
        EXPECT_EQ(XlrdRows(book, this->Forms.path(), 7, 1).value(5), rows[5]);
        EXPECT_EQ(book.GetValue(QStringLiteral("Редакция")).toString(),
                  older ? QStringLiteral("(в ред. Приказа Минфина РФ от 27.11.2006 N 152н)") : QString());
    }
}

// The parts the mask leaves out lose their sheets; the sheet shown is the last one filled with rows.
TYPED_TEST(IncomeExpenseBook, TheMaskChoosesThePartsOnTheirOwnSheets)
{
    const QString title = QStringLiteral("Титульный лист"), one = QStringLiteral("Раздел I"), two = QStringLiteral("Раздел II"),
                  three = QStringLiteral("Раздел III"), four = QStringLiteral("Раздел IV");
    const struct
    {
        const char* Key;
        const char* Mask;
        bool Assets;
        QStringList Sheets;
        int Shown;
    } cases[] = {
        {"ОТЧЕТ.КУДИР_2013", "11111", false, {title, one, two, three, four}, 2},
        {"ОТЧЕТ.КУДИР_2013", "", true, {title, one, two, three, four}, 3},
        {"ОТЧЕТ.КУДИР_2013", "10000", true, {title}, 1},
        {"ОТЧЕТ.КУДИР_2013", "01010", true, {one, three}, 1},
        {"ОТЧЕТ.КУДИР_2013", "00101", true, {two, four}, 1},
        {"ОТЧЕТ.КУДИР", "11111", true, {title, one, two, three}, 3},
        {"ОТЧЕТ.КУДИР", "10001", true, {title}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + c.Mask);
        this->Db->Clear();
        this->AddLegalEntity();
        auto report = this->Book(QString::fromUtf8(c.Key), QString::fromUtf8(c.Mask));
        AddRows(*report, BookThreeQuarters());
        if (c.Assets)
            report->DataSet3 = this->Assets(*report);
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        DnF1Book& book = *report->Book;
        EXPECT_EQ(this->SheetNames(book), c.Sheets);
        EXPECT_EQ(book.Sheet(), c.Shown);
        // every sheet kept holds its part, read back from the .xls by name and first row
        for (int s = 1; s <= book.NumSheets(); ++s) {
            const QStringList rows = XlrdRows(book, this->Forms.path(), 1, s - 1);
            ASSERT_FALSE(rows.isEmpty());
            const QString first = rows.first();
            const QString& name = c.Sheets[s - 1];
            if (name == title)
                EXPECT_TRUE(first == QStringLiteral("КНИГА") || rows.value(1) == QStringLiteral("КНИГА")) << first.toStdString();
            else
                EXPECT_TRUE(first.startsWith(name.mid(QStringLiteral("Раздел ").size()) + QStringLiteral(". "))) << first.toStdString();
        }
        // without the table of section II its part shows the headings and a zero total
        if (!c.Assets && c.Sheets.contains(two)) {
            const QStringList rows = this->SheetRows(book, int(c.Sheets.indexOf(two)) + 1, 11);
            EXPECT_EQ(rows.last(), QStringLiteral("|Итого за отчетный (налоговый) период|||0.00|0.00|0.00|0.00|0.00|0.00"));
        }
    }
}

// Ctrl+C in section I: what is filled stays, the sheets of the parts left out are not deleted.
TYPED_TEST(IncomeExpenseBook, ABreakKeepsTheFilledRowsAndTheRemainingSheets)
{
    this->AddLegalEntity();
    auto report = this->Book(QStringLiteral("ОТЧЕТ.КУДИР_2013"), QStringLiteral("11000"), {{QStringLiteral("_ISBYEAR_"), BookText("1")}});
    AddRows(*report, BookThreeQuarters());
    TDNReport* r = report.get();
    this->Db->Host->OnStatusText = [r](const QString& text) {
        if (text.contains(QStringLiteral(": Раздел 1")))
            r->Broken = true;
    };
    QStringList sheets, rows;
    TDNReport::RegisterFillRoutine(QStringLiteral("FillIncomeExpenseBook"), [&](TDNReport& rep) {
        FillIncomeExpenseBook(rep);
        for (int s = 1; s <= rep.Book->NumSheets(); ++s)
            sheets << rep.Book->SheetName(s);
        rows = BookRows(*rep.Book, 5);
    });
    report->BuildReport(false);
    this->Db->Host->OnStatusText = nullptr;
    RegisterIncomeExpenseBook();
    EXPECT_EQ(sheets.size(), 5);
    // the first operation was output before the break was seen; no total after it
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last(), QStringLiteral("1|1 от 15.01.2024|Выручка|1000.00|0.00"));
}

TYPED_TEST(IncomeExpenseBook, TheAccountsLineAndTheTaxpayerNumbersOfAnEntityWithoutThem)
{
    this->AddLegalEntity();
    EXPECT_EQ(LegalEntityAccountsText(this->LegalEntity),
              QStringLiteral("N 40702810000000000001 в ПАО Банк; N 40702810000000000002 в ПАО Банк"));
    // an entity without numbers or accounts: empty values, the book still printed
    const int bare = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("_DESCR_"), BookText("Без реквизитов")},
                                                                          {QStringLiteral("_USNTYPE_"), BookText("0")}});
    EXPECT_EQ(LegalEntityAccountsText(bare), QString());
    this->LegalEntity = bare;
    auto report = this->Book(QStringLiteral("ОТЧЕТ.КУДИР_2013"), QStringLiteral("10000"));
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    for (const char* name : {"ИНН", "КПП", "ИНН_ЧП", "Счета"})
        EXPECT_EQ(report->Book->GetValue(QString::fromUtf8(name)).toString(), QString()) << name;
    EXPECT_EQ(report->Book->GetValue(QStringLiteral("Тип_УСН")).toString(), QStringLiteral("Доходы"));
}
