// The VAT registers on both storages: the purchase book as the book and as the register of invoices,
// sorted by the row date or the purchase invoice date; the sales book's additional sheets of the
// current and of a corrected period (sheet numbers, brought-forward totals, running or restarted
// totals); the older layout's invoice details by invoice kind and reversal; the journal of invoices
// by parts with its corrections and currencies; a break. Read back from the book and, written as
// .xls, by xlrd; the sales book's totals against the sums of its own columns read by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uVatBooks.h"

#include <QRandomGenerator>

#include <map>

using namespace tReports;

namespace {

// These keys serve as the fill key that picks the routine and template row, and in several tests
// also as the key the report is created with. The two roles are separate: the first test creates a
// report under another key and still fills it with kPurchase.
const QString kPurchase = QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК");
const QString kSales = QStringLiteral("ОТЧЕТ.КНИГА_ПРОДАЖ");

// Holds what the tests share: one legal entity, two counterparties and a factory for a prepared
// report. The base depends on the template parameter, so its members have to be reached through
// this->, or the names are not found when the template is compiled.
template <typename B>
class VatBooks : public TLedgerSuite<B::value>
{
protected:
    // Row ids returned by AddRow. AddEntities assigns them again after a Restart, so a test must
    // read them after that call; ids copied earlier belong to rows that have been cleared.
    int Entity = 0, Alpha = 0, Beta = 0;

    void SetUp() override
    {
        // The base goes first because AddEntities writes through the inherited Db.
        TLedgerSuite<B::value>::SetUp();
        AddEntities();
    }
    // The tables emptied, the legal entity and two counterparties written anew.
    void Restart()
    {
        // Needed by tests that loop over several cases inside one body, where SetUp runs just
        // once. Clearing also removes rows a test added itself, such as currencies, so those must
        // be written again after this call.
        this->Db->Clear();
        AddEntities();
    }
    // The short and the printed names of the entity differ on purpose: the books are expected to
    // show "ООО Покупатель", which proves that _DESCRPRNT_ is printed and not _DESCR_. The two
    // officers' names come back in kSignatures, so a change here must be made there too.
    void AddEntities()
    {
        Entity = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                  {{QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Покупатель"))},
                                   {QStringLiteral("_DESCRPRNT_"), cds::Value(QStringLiteral("ООО Покупатель"))},
                                   {QStringLiteral("_INN_"), cds::Value(QStringLiteral("7701000001"))},
                                   {QStringLiteral("_KPP_"), cds::Value(QStringLiteral("770101001"))},
                                   {QStringLiteral("_FIODIR_"), cds::Value(QStringLiteral("Петров П.П."))},
                                   {QStringLiteral("_FIOBUH_"), cds::Value(QStringLiteral("Сидорова С.С."))}});
        Alpha = Counterparty(QStringLiteral("ООО Альфа"), QStringLiteral("5001000002"), QStringLiteral("500101001"));
        // Beta has a twelve-digit INN and an empty KPP, so its rows check that a missing KPP
        // leaves an empty cell.
        Beta = Counterparty(QStringLiteral("ИП Бета"), QStringLiteral("500200000003"), QString());
    }
    // Writes the same name as the short and the printed one, so rows with a counterparty do not
    // tell which of the two fields was read.
    int Counterparty(const QString& name, const QString& inn, const QString& kpp)
    {
        return this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                {{QStringLiteral("_DESCR_"), cds::Value(name)}, {QStringLiteral("_DESCRPRNT_"), cds::Value(name)},
                                 {QStringLiteral("_INN_"), cds::Value(inn)}, {QStringLiteral("_KPP_"), cds::Value(kpp)}});
    }
    // A report created as createdAs whose form chose the fill key; the template is the program's
    // stored one unless the test wrote its own.
    std::unique_ptr<TDNReport> Book(const QString& createdAs, const QString& fillKey, const QString& code, bool programTemplate = true)
    {
        // Registered on every call, so the report starts from the real routines even if a test has
        // put its own in their place. A test that wants a substitute must therefore register it
        // after calling Book.
        RegisterVatBooks();
        // With false the caller must already have written a template under this code, as the older
        // layout's test does; the row added next ties the fill key to that code.
        if (programTemplate)
            this->CopyProgramTemplate(code);
        this->AddTemplateRow(fillKey, code);
        auto report = std::make_unique<TDNReport>(nullptr, createdAs, QStringLiteral("Отчет"), 0, false);
        // The key chosen by the form is set apart from createdAs. The fill can look at both: the
        // first test gets a book or a register from the same ReportKey by changing createdAs
        // alone.
        report->ReportKey = fillKey;
        // The parameters are written as one edit and posted before the caller gets the report. The
        // dates 1 January to 31 March 2024 make a whole quarter, which is why the headers are
        // expected to read "за I Квартал 2024 г.".
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 1, 1)));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 3, 31)));
        report->DataSet2->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
        report->DataSet2->Post();
        return report;
    }
};
TYPED_TEST_SUITE(VatBooks, LedgerStorages);

// Decodes as UTF-8 because the tests pass Cyrillic literals. An empty literal gives a value
// holding an empty string, which is not the same as leaving the field out of the row.
cds::Value T(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}
cds::Value D(int y, int m, int d)
{
    return cds::Value(QDate(y, m, d));
}

// The rows of a sheet after the one that starts with the given text (the column numbers).
QStringList After(const QStringList& rows, const QString& start)
{
    // indexOf compares whole strings, so the start text must be the complete joined row; the first
    // match wins. If there is none, the result is a single "no row ..." line, which makes the
    // comparison fail with the missing row named in the message.
    const int at = int(rows.indexOf(start));
    return at < 0 ? QStringList{QStringLiteral("no row ") + start} : rows.mid(at + 1);
}

// The closing rows below a book's total. The first, empty string is the blank row between the
// total and the signatures; in the others the cells are joined by bars, so "|||" means two empty
// cells between filled ones.
const QStringList kSignatures = {QString(), QStringLiteral("Руководитель организации|||______________|Петров П.П.||Главный бухгалтер||______________|Сидорова С.С."),
                                 QStringLiteral("Индивидуальный предприниматель|||______________"),
                                 QStringLiteral("Реквизиты свидетельства о государственной регистрации индивидуального предпринимателя")};

}  // namespace

TYPED_TEST(VatBooks, PurchaseBookAsTheBookOrTheRegisterSortedByDateOrByInvoiceDate)
{
    // By row date the rows are 20, 10 and 20 January, giving 1, 0, 2: rows 0 and 2 share a date
    // and keep the order they were added in. By purchase invoice date they are 18, 25 and 5
    // January, giving 2, 0, 1.
    const struct
    {
        const char* CreatedAs;
        const char* SortByInvoice;
        std::vector<int> Order;   // of the three rows below
    } cases[] = {
        {"ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ", "0", {1, 0, 2}},
        {"ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ", "1", {2, 0, 1}},
        {"ОТЧЕТ.РЕЕСТР_СЧЕТОВ_ФАКТУР", "0", {1, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.CreatedAs) + c.SortByInvoice);
        this->Restart();
        auto report = this->Book(QString::fromUtf8(c.CreatedAs), kPurchase, QStringLiteral("КНИГА_ПОКУПОК"));
        // Book has already posted its parameters, so the sort flag needs an edit of its own,
        // posted before BuildReport reads it.
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_SORTBP_"), T(c.SortByInvoice));
        report->DataSet2->Post();
        // Each row fills a different group of optional cells: the first the operation date, the
        // second the change and the payment document, the third the customs declaration number. A
        // value that slips into a neighbouring column or row then shows up in the comparison.
        AddRows(*report, {{{QStringLiteral("_ITEMDATE_"), D(2024, 1, 20)}, {QStringLiteral("_SFPNUM_"), T("15")},
                           {QStringLiteral("_SFPDATE_"), D(2024, 1, 18)}, {QStringLiteral("_NDSCODE_"), cds::Value(1.0)},
                           {QStringLiteral("_IDKAG_"), cds::Value(this->Alpha)}, {QStringLiteral("_OPRDATE_"), D(2024, 1, 20)},
                           {QStringLiteral("_SUM_"), cds::Value(1200.0)}, {QStringLiteral("_NDS_"), cds::Value(200.0)}},
                          {{QStringLiteral("_ITEMDATE_"), D(2024, 1, 10)}, {QStringLiteral("_SFPNUM_"), T("7")},
                           {QStringLiteral("_SFPDATE_"), D(2024, 1, 25)}, {QStringLiteral("_NDSCODE_"), cds::Value(2.0)},
                           {QStringLiteral("_IDKAG_"), cds::Value(this->Beta)}, {QStringLiteral("_NUMISM_"), T("1")},
                           {QStringLiteral("_DATEISM_"), D(2024, 1, 26)}, {QStringLiteral("_PDNUM_"), T("п/п 44")},
                           {QStringLiteral("_PDDATE_"), D(2024, 1, 9)}, {QStringLiteral("_OPLDATE_"), D(2024, 1, 9)},
                           {QStringLiteral("_SUM_"), cds::Value(600.0)}, {QStringLiteral("_NDS_"), cds::Value(100.0)}},
                          {{QStringLiteral("_ITEMDATE_"), D(2024, 1, 20)}, {QStringLiteral("_SFPNUM_"), T("3")},
                           {QStringLiteral("_SFPDATE_"), D(2024, 1, 5)}, {QStringLiteral("_NDSCODE_"), cds::Value(1.0)},
                           {QStringLiteral("_IDKAG_"), cds::Value(this->Alpha)}, {QStringLiteral("_GTD_"), T("10702070/050124/0000001")},
                           {QStringLiteral("_SUM_"), cds::Value(360.0)}, {QStringLiteral("_NDS_"), cds::Value(60.0)}}});
        ASSERT_TRUE(report->BuildReport(false));
        // The same routine is expected in all three cases, so the register of invoices is a
        // variant inside it and not a fill of its own.
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillPurchaseSalesBook"));
        // Taken from the creation key, since the fill key is kPurchase in every case here.
        const bool registerOfInvoices = QString::fromUtf8(c.CreatedAs) == QStringLiteral("ОТЧЕТ.РЕЕСТР_СЧЕТОВ_ФАКТУР");
        // the template's 22 columns of each row; the book keeps its columns 11-13, the register its 14
        const std::vector<std::map<int, QString>> lines = {
            {{2, QStringLiteral("1")}, {3, QStringLiteral("15")}, {4, QStringLiteral("18.01.2024")}, {13, QStringLiteral("20.01.2024")},
             {15, QStringLiteral("ООО Альфа")}, {16, QStringLiteral("5001000002")}, {17, QStringLiteral("500101001")},
             {21, QStringLiteral("1200.00")}, {22, QStringLiteral("200.00")}},
            {{2, QStringLiteral("2")}, {3, QStringLiteral("7")}, {4, QStringLiteral("25.01.2024")}, {5, QStringLiteral("1")},
             {6, QStringLiteral("26.01.2024")}, {11, QStringLiteral("п/п 44")}, {12, QStringLiteral("09.01.2024")},
             {14, QStringLiteral("09.01.2024")}, {15, QStringLiteral("ИП Бета")}, {16, QStringLiteral("500200000003")},
             {21, QStringLiteral("600.00")}, {22, QStringLiteral("100.00")}},
            {{2, QStringLiteral("1")}, {3, QStringLiteral("3")}, {4, QStringLiteral("05.01.2024")}, {15, QStringLiteral("ООО Альфа")},
             {16, QStringLiteral("5001000002")}, {17, QStringLiteral("500101001")}, {19, QStringLiteral("10702070/050124/0000001")},
             {21, QStringLiteral("360.00")}, {22, QStringLiteral("60.00")}}};
        // Builds the expected row by leaving out the columns the variant does not show, so the
        // later ones move left. For the row of "ИП Бета" the book keeps "п/п 44" and its date from
        // columns 11 and 12, while the register drops 11 to 13 and shows the payment date from
        // column 14. The map is taken by value because operator[] adds an empty string for a
        // column that is not listed.
        const auto shownRow = [registerOfInvoices](std::map<int, QString> cells) {
            QStringList row;
            for (int col = 1; col <= 22; ++col)
                if (registerOfInvoices ? col < 11 || col > 13 : col != 14)
                    row << cells[col];
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
            return row.join(QLatin1Char('|'));
        };
        QStringList expected;
        int n = 0;
        for (int i : c.Order) {
            // Works on a copy, as column 1 is the position after sorting and not a property of the
            // row. In the first case lines[1] gets number 1 and lines[0] gets number 2.
            std::map<int, QString> cells = lines[size_t(i)];
            cells[1] = QString::number(++n);
            expected << shownRow(cells);
        }
        // The totals do not depend on the order: 1200 + 600 + 360 = 2160 and 200 + 100 + 60 = 360.
        expected << shownRow({{1, QStringLiteral("Всего")}, {21, QStringLiteral("2160.00")}, {22, QStringLiteral("360.00")}});
        expected << kSignatures;
        // The row of column numbers is the last header row, so everything after it is data. It
        // differs between the variants because the register lacks columns 11 to 13, and the cell
        // of its column 14 carries no number.
        const QString numbers = registerOfInvoices ? QStringLiteral("1|2|3||4||5||6|||9|10|10|11|13|14|15|16")
                                                   : QStringLiteral("1|2|3||4||5||6||7||8|9|10|10|11|13|14|15|16");
        // Reads 24 columns although the template has 22, so a stray value just to the right of the
        // table would be noticed.
        const QStringList shown = BookRows(*report->Book, 24);
        // Stops before the indexed checks below, which would read past the end of a shorter list.
        ASSERT_GE(shown.size(), 8);
        EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Приложение № 4 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137")));
        EXPECT_EQ(shown[1], registerOfInvoices ? QStringLiteral("РЕЕСТР ПОЛУЧЕННЫХ СЧЕТОВ-ФАКТУР") : QStringLiteral("КНИГА ПОКУПОК"));
        EXPECT_EQ(shown[2], QStringLiteral("Покупатель||||ООО Покупатель"));
        EXPECT_EQ(shown[3], QStringLiteral("ИНН/КПП покупателя||||7701000001|770101001"));
        EXPECT_EQ(shown[4], QStringLiteral("Покупка||||за I Квартал 2024 г."));
        EXPECT_EQ(After(shown, numbers), expected);
        EXPECT_EQ(After(XlrdRows(*report->Book, this->Forms.path(), 24), numbers), expected);
    }
}

TYPED_TEST(VatBooks, AnEmptyBookHasItsHeadersAZeroTotalAndTheSignatures)
{
    auto report = this->Book(kSales, kSales, QStringLiteral("КНИГА_ПРОДАЖ"));
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList shown = BookRows(*report->Book, 30);
    const QString numbers = QStringLiteral("1|2|3||3а|4||5||6||7|8|8|9|11||12|13а|13б|14|14а|15|16|17|17а|18|19");
    // "Всего" stands in column 1; the 18 bars and the one before the first amount put the nine
    // zeros in columns 20 to 28. The zeros must be printed and not left blank, even though nothing
    // was added up.
    QStringList expected = {QStringLiteral("Всего") + QString(18, QLatin1Char('|')) + QStringLiteral("|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00")};
    expected << kSignatures;
    EXPECT_EQ(shown[1], QStringLiteral("КНИГА ПРОДАЖ"));
    // The same legal entity is labelled as the seller here and as the buyer in the purchase book.
    EXPECT_EQ(shown[2], QStringLiteral("Продавец||||ООО Покупатель"));
    EXPECT_EQ(After(shown, numbers), expected);
    EXPECT_EQ(After(XlrdRows(*report->Book, this->Forms.path(), 30), numbers), expected);
}

TYPED_TEST(VatBooks, AdditionalSheetsStartPerSheetDateWithTheirBroughtForwardTotals)
{
    // Each kind takes the sheet date from its own field. For the current period the second sheet
    // starts from the first one's closing totals, 1000 + 120 = 1120 and so on; for a corrected
    // period it starts from zero again.
    const struct
    {
        const char* Kind;
        const char* DateField;
        const char* SecondSheetStart;   // the totals the second sheet starts from
    } cases[] = {
        {"Текущий", "_DLDATE_", "1120.00|900.00|180.00|40.00"},
        {"Корректируемый", "_OFDATE_", "0.00|0.00|0.00|0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        this->Restart();
        auto report = this->Book(kSales, kSales, QStringLiteral("КНИГА_ПРОДАЖ"));
        // The kind of additional sheets reaches the fill through this text, so it has to be set
        // before BuildReport.
        report->ReportText2 = QString::fromUtf8(c.Kind);
        const QString date = QString::fromLatin1(c.DateField);
        // All rows share one _ITEMDATE_, so the expected order can only come from the sheet date
        // and the row type. The captured field name makes the same rows serve both kinds.
        const auto row = [&](const char* type, const QDate& sheet, const char* number, double sum, double base, double vat, double free) {
            TFields f = {{QStringLiteral("_TYPE_"), T(type)}, {QStringLiteral("_SFNUM_"), T(number)},
                         {QStringLiteral("_ITEMDATE_"), D(2024, 2, 5)}, {QStringLiteral("_SUM_"), cds::Value(sum)},
                         {QStringLiteral("_SUMFREED_"), cds::Value(base)}, {QStringLiteral("_SUMNDSD_"), cds::Value(vat)},
                         {QStringLiteral("_SUMFREE_"), cds::Value(free)}};
            // An invalid date means the field is left out altogether. Such a row belongs to the
            // main book: "11" is listed before the first sheet's title, and its 50.00 does not
            // enter any brought-forward total.
            if (sheet.isValid())
                f.push_back({date, cds::Value(sheet)});
            return f;
        };
        // written out of order; the first row has no sheet date, the last sheet's row no type
        AddRows(*report, {row("", QDate(2024, 6, 30), "31", 240, 200, 40, 0), row("1", QDate(2024, 3, 31), "21", 120, 100, 20, 0),
                          row("0", QDate(2024, 3, 31), "", 1000, 800, 160, 40), row("1", QDate(), "11", 50, 0, 0, 50)});
        ASSERT_TRUE(report->BuildReport(false));
        // what the sheet shows: sheet titles, brought-forward and total rows, listed rows, signatures
        QStringList trace;
        // The trace cuts each sheet down to the rows that matter, so that titles, totals, listed
        // rows and signatures are compared as one sequence, including where one sheet ends and the
        // next begins.
        for (const QString& line : BookRows(*report->Book, 30)) {
            const QStringList cells = line.split(QLatin1Char('|'));
            // Column numbers are counted from 1, hence col - 1. value() gives an empty string past
            // the end of a short row, so no length check is needed.
            const auto amounts = [&cells] {
                QStringList a;
                for (int col : {20, 21, 25, 28})
                    a << cells.value(col - 1);
                return a.join(QLatin1Char('|'));
            };
            // Both the closing total and the brought-forward row begin with "Всего"; the full
            // first cell kept in the trace tells them apart. The row of column numbers also starts
            // with a 1, so the last branch excludes it by the "3а" in its fifth cell.
            if (line.startsWith(QStringLiteral("ДОПОЛНИТЕЛЬНЫЙ")) || line.startsWith(QStringLiteral("Руководитель")))
                trace << cells.first();
            else if (line.startsWith(QStringLiteral("Всего")))
                trace << cells.first() + QLatin1Char(':') + amounts();
            else if (cells.size() > 4 && cells[0].toInt() > 0 && cells[4] != QStringLiteral("3а"))
                trace << cells[0] + QLatin1Char(' ') + cells[2] + QLatin1Char(':') + amounts();
        }
        // The row of type "0" is not listed: it supplies the first sheet's brought-forward
        // amounts, 1000, 800, 160 and 40. The sheets follow their dates, March before June, and
        // the numbering of listed rows starts from 1 on each.
        const QStringList expected = {
            QStringLiteral("1 11:50.00|0.00|0.00|50.00"),
            QStringLiteral("ДОПОЛНИТЕЛЬНЫЙ ЛИСТ КНИГИ ПРОДАЖ № 1"),
            QStringLiteral("Всего по книге продаж до составления дополнительного листа:1000.00|800.00|160.00|40.00"),
            QStringLiteral("1 21:120.00|100.00|20.00|0.00"),
            QStringLiteral("Всего:1120.00|900.00|180.00|40.00"),
            QStringLiteral("Руководитель организации"),
            QStringLiteral("ДОПОЛНИТЕЛЬНЫЙ ЛИСТ КНИГИ ПРОДАЖ № 2"),
            QStringLiteral("Всего по книге продаж до составления дополнительного листа:") + QString::fromLatin1(c.SecondSheetStart),
            QStringLiteral("1 31:240.00|200.00|40.00|0.00"),
        };
        // The second sheet's closing total is its start plus its one row. For the current period
        // that is 1120 + 240 = 1360, 900 + 200 = 1100, 180 + 40 = 220 and 40 + 0 = 40; for a
        // corrected one it is the row itself.
        QStringList last = QString::fromLatin1(c.SecondSheetStart).split(QLatin1Char('|'));
        const double add[] = {240, 200, 40, 0};
        for (int i = 0; i < 4; ++i)
            last[i] = QString::number(last[i].toDouble() + add[i], 'f', 2);
        const QStringList closing = {QStringLiteral("Всего:") + last.join(QLatin1Char('|')), QStringLiteral("Руководитель организации")};
        EXPECT_EQ(trace, expected + closing);
    }
}

TYPED_TEST(VatBooks, TheSalesBooksTotalsAreTheSumsOfItsColumns)
{
    auto report = this->Book(kSales, kSales, QStringLiteral("КНИГА_ПРОДАЖ"));
    // A fixed seed makes the amounts the same on every run, so a failure can be repeated.
    QRandomGenerator rng(33);
    std::vector<TFields> rows;
    const char* const fields[] = {"_SUMFREED_", "_SUMFREE18_", "_SUMFREE10_", "_SUMFREE0_", "_SUMNDSD_", "_SUMNDS18_", "_SUMNDS10_", "_SUMFREE_"};
    for (int i = 0; i < 40; ++i) {
        // Offsets of 0 to 89 days end at 30 March 2024, so every date lies inside the report's
        // period.
        TFields f = {{QStringLiteral("_ITEMDATE_"), cds::Value(QDate(2024, 1, 1).addDays(rng.bounded(90)))},
                     {QStringLiteral("_SFNUM_"), cds::Value(QString::number(100 + i))}};
        double sum = 0;
        for (const char* field : fields) {
            // About half of the amounts are zero, which mixes empty and filled cells in a column.
            // The rest are whole kopecks up to 9999.99, so two decimals are enough to compare the
            // sums.
            const double v = rng.bounded(2) ? rng.bounded(1000000) / 100.0 : 0;
            sum += v;
            f.push_back({QString::fromLatin1(field), cds::Value(v)});
        }
        // Must stay the last field of the row: the check at the end of the test takes the amount
        // from f.back().
        f.push_back({QStringLiteral("_SUM_"), cds::Value(sum)});
        rows.push_back(f);
    }
    AddRows(*report, rows);
    ASSERT_TRUE(report->BuildReport(false));
    const QString py = XlsTestUtil::PythonWithXlrd();
    // A missing Python with xlrd fails the test instead of skipping it.
    ASSERT_FALSE(py.isEmpty());
    const QString path = QDir(this->Forms.path()).filePath(QStringLiteral("книга.xls"));
    // The file has to exist before the script opens it. The script counts from zero, so its
    // range(19, 28) means columns 20 to 28. It starts adding after the row with "3а" in the fifth
    // cell and stops at "Всего"; an empty cell is read as text and counts as 0.
    uXlsBinding::WriteBookFile(*report->Book, path, F1::FileExcel97);
    // xlrd adds the listed rows' columns 13б-19 and prints them beside the total row's
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "sums = [0] * 9; total = None; n = 0; listed = False\n"
        "for r in range(s.nrows):\n"
        "    first = s.cell_value(r, 0)\n"
        "    if first == 'Всего':\n"
        "        total = [s.cell_value(r, c) for c in range(19, 28)]; listed = False\n"
        "    elif listed:\n"
        "        n += 1\n"
        "        for c in range(19, 28):\n"
        "            v = s.cell_value(r, c)\n"
        "            sums[c - 19] += v if isinstance(v, float) else 0\n"
        "    elif s.cell_value(r, 4) == '3а': listed = True\n"
        "print(n)\n"
        "print(' '.join('%.2f' % v for v in sums))\n"
        "print(' '.join('%.2f' % v for v in total))\n");
    // Starts at a failing value, so a run that never sets it cannot pass the check below.
    int rc = -1;
    const QStringList out = XlsTestUtil::RunPython(py, script, {path}, &rc).split(QLatin1Char('\n'));
    ASSERT_EQ(rc, 0) << out.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(out.size(), 3);
    EXPECT_EQ(out[0], QStringLiteral("40"));
    // Both lines are printed with two decimals, so the rounding noise of adding doubles does not
    // matter in the text comparison.
    EXPECT_EQ(out[1], out[2]);
    // and the routine's totals are the fixture's sums
    double sum = 0;
    // Closes a gap in the check above: column sums and totals would also agree if an amount had
    // been lost from both. The first printed total is column 20, the full amount.
    for (const TFields& f : rows)
        sum += f.back().second.toDouble();
    EXPECT_EQ(out[2].section(QLatin1Char(' '), 0, 0), QString::number(sum, 'f', 2));
}

TYPED_TEST(VatBooks, TheOlderLayoutNamesTheInvoiceByItsKindAndAReversalTheOwnEntity)
{
    const QString code = QStringLiteral("КНИГА_СТАРАЯ");
    // A small template with the older placeholders, one section per part of the book. The sections
    // for additional sheets, "Заголовок_2дл", "Заголовок_4дл" and "Начало", are present but must
    // not show up in the output, as no row has a sheet date.
    this->WriteTemplate(code, {
        {QStringLiteral("Заголовок_1"), {{QStringLiteral("Книга")}}},
        {QStringLiteral("Заголовок_2"), {{QStringLiteral("&Период&")}}},
        {QStringLiteral("Заголовок_3"), {{QStringLiteral("Покупатель")}}},
        {QStringLiteral("Заголовок_4"), {{QStringLiteral("ИНН")}}},
        {QStringLiteral("Заголовок_2дл"), {{QStringLiteral("Доп. лист &Номер_лист&")}}},
        {QStringLiteral("Заголовок_4дл"), {{QStringLiteral("ИНН доп.")}}},
        {QStringLiteral("Шапка"), {{QStringLiteral("№")}}},
        {QStringLiteral("Начало"), {{QStringLiteral("Начало"), QStringLiteral("&Итог&")}}},
        {QStringLiteral("Таблица"), {{QStringLiteral("&Номер_п_п&"), QStringLiteral("&НомерСФ&"), QStringLiteral("&ДатаСФ&"),
                                      QStringLiteral("&НомерИзменения&"), QStringLiteral("&ДатаИзменения&"),
                                      QStringLiteral("&НомерКорректировки&"), QStringLiteral("&ДатаКорректировки&"),
                                      QStringLiteral("&Контрагент&"), QStringLiteral("&ИНН&"), QStringLiteral("&КПП&")}}},
        {QStringLiteral("Итог"), {{QStringLiteral("Всего"), QStringLiteral("&Итог&"), QStringLiteral("&ИтогНДС&")}}},
        {QStringLiteral("Подвал"), {{QStringLiteral("&Директор&"), QStringLiteral("&Бухгалтер&")}}},
    });
    // kind, reversal -> what each book shows
    const struct
    {
        // Kind 0 shows the book's own invoice number, П-1 for purchases and П-2 for sales. Kind 1
        // shows И-1 with the change И-2. Kind 2 shows И-1 and moves the invoice to the correction
        // cells; with a reversal the two books swap invoices and the legal entity replaces the
        // counterparty. An unlisted kind such as 7 leaves all number and date cells empty.
        int Kind;
        const char* Reversal;
        const char* Purchase;
        const char* Sales;
    } cases[] = {
        {0, "0", "П-1|01.02.2024|||||ООО Альфа|5001000002|500101001", "П-2|02.02.2024|||||ООО Альфа|5001000002|500101001"},
        {1, "0", "И-1|03.02.2024|И-2|04.02.2024|||ООО Альфа|5001000002|500101001",
         "И-1|03.02.2024|И-2|04.02.2024|||ООО Альфа|5001000002|500101001"},
        {2, "0", "И-1|03.02.2024|||П-1|01.02.2024|ООО Альфа|5001000002|500101001",
         "И-1|03.02.2024|||П-2|02.02.2024|ООО Альфа|5001000002|500101001"},
        {2, "1", "И-1|03.02.2024|||П-2|02.02.2024|ООО Покупатель|7701000001|770101001",
         "И-1|03.02.2024|||П-1|01.02.2024|ООО Покупатель|7701000001|770101001"},
        {7, "0", "||||||ООО Альфа|5001000002|500101001", "||||||ООО Альфа|5001000002|500101001"},
    };
    for (const QString& key : {kPurchase, kSales}) {
        SCOPED_TRACE(key.toStdString());
        this->Restart();
        // The last argument keeps the template written above; otherwise the program's stored one
        // would be copied in for this code.
        auto report = this->Book(key, key, code, false);
        std::vector<TFields> rows;
        // Every row carries all the numbers and dates, so what is printed depends on the kind and
        // the reversal alone. The row date grows with rows.size(), 1 to 5 February, so sorting
        // keeps the order of the cases.
        for (const auto& c : cases)
            rows.push_back({{QStringLiteral("_ITEMDATE_"), D(2024, 2, 1 + int(rows.size()))}, {QStringLiteral("_SFTYPE_"), cds::Value(c.Kind)},
                            {QStringLiteral("_ISSTORNO_"), T(c.Reversal)}, {QStringLiteral("_IDKAG_"), cds::Value(this->Alpha)},
                            {QStringLiteral("_SFPNUM_"), T("П-1")}, {QStringLiteral("_SFPDATE_"), D(2024, 2, 1)},
                            {QStringLiteral("_SFNUM_"), T("П-2")}, {QStringLiteral("_SFDATE_"), D(2024, 2, 2)},
                            {QStringLiteral("_NUMCOR_"), T("И-1")}, {QStringLiteral("_DATECOR_"), D(2024, 2, 3)},
                            {QStringLiteral("_NUMISM_"), T("И-2")}, {QStringLiteral("_DATEISM_"), D(2024, 2, 4)},
                            {QStringLiteral("_SUM_"), cds::Value(10.0)}, {QStringLiteral("_NDS_"), cds::Value(1.0)}});
        AddRows(*report, rows);
        ASSERT_TRUE(report->BuildReport(false));
        QStringList expected = {QStringLiteral("Книга"), QStringLiteral("за I Квартал 2024 г."), QStringLiteral("Покупатель"),
                                QStringLiteral("ИНН"), QStringLiteral("№")};
        int n = 0;
        for (const auto& c : cases)
            expected << QString::number(++n) + QLatin1Char('|') + QString::fromUtf8(key == kPurchase ? c.Purchase : c.Sales);
        // Five rows of 10 and 1 give 50 and 5. The reversed row is added like the others and not
        // subtracted.
        expected << QStringLiteral("Всего|50|5") << QStringLiteral("Петров П.П.|Сидорова С.С.");
        EXPECT_EQ(BookRows(*report->Book, 10), expected);
        // xlrd reads the test template's INN and KPP as numbers: the first eight columns
        QStringList first8;
        // The first eight cells end with the counterparty's name; INN and KPP are the ninth and
        // tenth.
        for (const QString& line : expected)
            first8 << line.section(QLatin1Char('|'), 0, 7);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 8), first8);
    }
}

TYPED_TEST(VatBooks, ABreakOutputsNoTotalAndNoFooter)
{
    auto report = this->Book(kPurchase, kPurchase, QStringLiteral("КНИГА_ПОКУПОК"));
    AddRows(*report, {{{QStringLiteral("_ITEMDATE_"), D(2024, 1, 20)}, {QStringLiteral("_SUM_"), cds::Value(10.0)}}});
    QStringList seen;
    // Takes the place of the real routine under the same name, raises the break flag and then
    // calls the real one. The rows are read inside the routine, so they show the book exactly as
    // the fill left it. This must come after Book, which registers the real routines.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillPurchaseSalesBook"), [&](TDNReport& r) {
        r.Broken = true;
        FillPurchaseSalesBook(r);
        seen = BookRows(*r.Book, 24);
    });
    report->BuildReport(false);
    // Put back before the first assertion, because a failed ASSERT leaves the test at once and the
    // registry would keep a lambda that refers to the local variable seen.
    RegisterVatBooks();
    ASSERT_FALSE(seen.isEmpty());
    // The header's last row is also the last row of the book: besides the total and the
    // signatures, the one data row is missing too.
    EXPECT_EQ(seen.last(), QStringLiteral("1|2|3||4||5||6||7||8|9|10|10|11|13|14|15|16"));
}

TYPED_TEST(VatBooks, TheInvoiceJournalNumbersEachPartAndShowsCorrectionsAndCurrencies)
{
    for (const bool currencies : {false, true}) {
        SCOPED_TRACE(currencies);
        this->Restart();
        // Added after Restart, which would clear them, and inside the loop, since their ids are
        // needed for the rows of this pass.
        const int dollar = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), {{QStringLiteral("_CODE_"), T("USD")},
                                                                                {QStringLiteral("_DESCR_"), T("Доллар США")},
                                                                                {QStringLiteral("_CODEOKEI_"), T("840")}});
        const int rouble = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), {{QStringLiteral("_CODE_"), T("РУБ")},
                                                                                {QStringLiteral("_DESCR_"), T("Рубль")},
                                                                                {QStringLiteral("_CODEOKEI_"), T("810")}});
        // A program-wide setting and not a report parameter. It decides whether an invoice's own
        // currency is shown; when it is off, the dollar invoice is printed with the rouble text as
        // well.
        this->Shell.General[QStringLiteral("_ISCUR_")] = currencies ? QStringLiteral("1") : QStringLiteral("0");
        auto report = this->Book(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_СФ"), QStringLiteral("ОТЧЕТ.ЖУРНАЛ_СФ"), QStringLiteral("ЖУРНАЛ_СФ"));
        // Every row has the number К-9, so the kind decides where it goes: nowhere for 0, the
        // change cells for 1, the correction cells for 2. The operation code is kind + 1, which
        // makes column 3 show 1, 2 and 3.
        const auto row = [&](const char* part, int day, const char* number, int kind, double sum, double vat, double sumCor, double vatCor,
                             int currency) {
            return TFields{{QStringLiteral("_TYPE_"), T(part)},          {QStringLiteral("_ITEMDATE_"), D(2024, 2, day)},
                           {QStringLiteral("_SFNUM_"), T(number)},       {QStringLiteral("_SFDATE_"), D(2024, 2, day)},
                           {QStringLiteral("_SFTYPE_"), cds::Value(kind)}, {QStringLiteral("_SUM_"), cds::Value(sum)},
                           {QStringLiteral("_NDS_"), cds::Value(vat)},    {QStringLiteral("_SUMCOR_"), cds::Value(sumCor)},
                           {QStringLiteral("_NDSCOR_"), cds::Value(vatCor)}, {QStringLiteral("_NUMISM_"), T("К-9")},
                           {QStringLiteral("_DATEISM_"), D(2024, 2, 28)}, {QStringLiteral("_IDKAG_"), cds::Value(this->Alpha)},
                           {QStringLiteral("_IDCUR_"), cds::Value(currency)}, {QStringLiteral("_NDSCODE_"), cds::Value(double(kind + 1))}};
        };
        // The parts and days are mixed up, so the journal has to group by part and sort by date,
        // numbering each part from 1. The second invoice of part 1 has zero amounts and no
        // currency: its amount cells stay empty and the currency falls back to the rouble.
        AddRows(*report, {row("2", 12, "В-7", 2, 0, 0, -100, 20, rouble), row("1", 10, "1", 0, 1200, 200, 0, 0, 0),
                          row("2", 11, "В-5", 1, 600, 100, 0, 0, dollar), row("1", 11, "2", 0, 0, 0, 0, 0, 0)});
        ASSERT_TRUE(report->BuildReport(false));
        // The rouble has a fixed text. The currency row written above with "Рубль" and 810 must
        // not be printed in its place, even when currencies are shown.
        const QString rub = QStringLiteral("Российский рубль, 643");
        // The heading is the same for both parts apart from %1, which names the buyer for issued
        // invoices and the seller for received ones.
        const QString head = QStringLiteral("№ п/п|Дата|Код вида операции|Номер и дата счета-фактуры||Номер и дата исправления счета-фактуры||"
                                            "Номер и дата корректировочного счета-фактуры||%1|ИНН|КПП|Наименование и код валюты|"
                                            "Стоимость товаров (работ, услуг), имущественных прав по счету-фактуре|"
                                            "в том числе сумма НДС по счету-фактуре|"
                                            "Разница стоимости по корректировочному счету-фактуре: уменьшение|увеличение|"
                                            "Разница НДС по корректировочному счету-фактуре: уменьшение|увеличение");
        const QString numbers = QStringLiteral("1|2|3|4||5||6||7|8|8|9|10|11|12|13|14|15");
        const QString alpha = QStringLiteral("ООО Альфа|5001000002|500101001|");
        const QStringList expected = {
            QStringLiteral("Часть 1. Выставленные счета-фактуры"), head.arg(QStringLiteral("Наименование покупателя")), numbers,
            QStringLiteral("1|10.02.2024|1|1|10.02.2024|||||") + alpha + rub + QStringLiteral("|1200.00|200.00"),
            QStringLiteral("2|11.02.2024|1|2|11.02.2024|||||") + alpha + rub,
            QString(),
            QStringLiteral("Часть 2. Полученные счета-фактуры"), head.arg(QStringLiteral("Наименование продавца")), numbers,
            QStringLiteral("1|11.02.2024|2|В-5|11.02.2024|К-9|28.02.2024|||") + alpha
                + (currencies ? QStringLiteral("Доллар США, 840") : rub) + QStringLiteral("|600.00|100.00"),
            // a decrease of the amount printed positive, an increase of the VAT
            QStringLiteral("2|12.02.2024|3|В-7|12.02.2024|||К-9|28.02.2024|") + alpha + rub + QStringLiteral("|||100.00|||20.00"),
            QString(),
            QStringLiteral("Руководитель организации|||______________|Петров П.П.||Главный бухгалтер||______________|Сидорова С.С."),
            QStringLiteral("Индивидуальный предприниматель|||______________"),
        };
        const QStringList shown = BookRows(*report->Book, 19);
        ASSERT_GE(shown.size(), 5);
        EXPECT_EQ(shown[1], QStringLiteral("ЖУРНАЛ УЧЕТА ПОЛУЧЕННЫХ И ВЫСТАВЛЕННЫХ СЧЕТОВ-ФАКТУР"));
        // The five rows skipped are the journal's own heading; from there on the whole sheet is
        // compared, blank rows between the parts and signatures included.
        EXPECT_EQ(shown.mid(5), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 19).mid(5), expected);
    }
}

TYPED_TEST(VatBooks, AnInvoiceWithoutDatesIsListedWithEmptyDateCells)
{
    auto report = this->Book(kSales, kSales, QStringLiteral("КНИГА_ПРОДАЖ"));
    // Even _ITEMDATE_ is left out, so neither the choice of rows by period nor the sorting may
    // drop the invoice.
    AddRows(*report, {{{QStringLiteral("_SFNUM_"), T("б/н")}, {QStringLiteral("_SUM_"), cds::Value(10.0)}}});
    ASSERT_TRUE(report->BuildReport(false));
    const QString numbers = QStringLiteral("1|2|3||3а|4||5||6||7|8|8|9|11||12|13а|13б|14|14а|15|16|17|17а|18|19");
    for (const QStringList& sheet : {BookRows(*report->Book, 30), XlrdRows(*report->Book, this->Forms.path(), 30)}) {
        const QStringList rows = After(sheet, numbers);
        ASSERT_FALSE(rows.isEmpty());
        const QStringList cells = rows.first().split(QLatin1Char('|'));
        // Ensures that index 19, the amount in column 20, can be read; the date columns checked
        // below lie before it.
        ASSERT_GE(cells.size(), 20);
        EXPECT_EQ(cells[0], QStringLiteral("1"));
        EXPECT_EQ(cells[2], QStringLiteral("б/н"));
        // the invoice date, the change's, the correction's and the payment document's
        for (int col : {4, 7, 9, 17})
            EXPECT_TRUE(cells[col - 1].isEmpty()) << col;
        EXPECT_EQ(cells[19], QStringLiteral("10.00"));
        // The total follows directly, so the undated invoice is listed once and nothing else comes
        // with it.
        EXPECT_TRUE(rows.value(1).startsWith(QStringLiteral("Всего"))) << rows.value(1).toStdString();
    }
}
