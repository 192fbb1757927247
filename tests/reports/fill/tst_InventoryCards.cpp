// The inventory cards on both storages, over the program's templates. The card of one asset (forms
// 0504031 and 0511106): cost, norms and the last month of depreciation from the asset's book, the
// disposal that ends the service term, the six earliest modernisations and repairs and three
// revaluations (shown the day after), the lines of the cost's changes with their notes, the components
// in pieces of at most 1000 characters, the places up to the report date with the block's empty
// lines; the depreciation methods without norms, an asset missing from its book and Ctrl+C. The group
// card (form 0504032): a card per group (a group without a responsible person gets no footer), the
// running quantity and amount of its receipts and disposals, the norms and the monthly and yearly
// amounts from the group's amount and useful life, the revaluations numbered from the start in every
// group; a useful life of 0 months and Ctrl+C.

#include "tStockSheets.h"

#include "core/util/uDates.h"
#include "reports/fill/uInventoryCards.h"

#include <QRegularExpression>

using namespace tReports;

namespace {

template <typename B>
class InventoryCards : public TStockSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Card(int months)
    {
        return this->Keyed(QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032"), QStringLiteral("ИНВ_КАРТОЧКА_0504032"),
                           {{QStringLiteral("_SROKPI_"), cds::Value(months)}}, RegisterInventoryCards);
    }
};
TYPED_TEST_SUITE(InventoryCards, LedgerStorages);

// A line of a group (place 5, the person given): its kind, date, quantity and amount. A balance line shows
// its date and the balance only.
TFields GroupLine(int person, int type, QDate date, double quantity, double sum)
{
    return {{QStringLiteral("_IDURL_"), cds::Value(1)},          {QStringLiteral("_IDACC_"), cds::Value(Acc01)},
            {QStringLiteral("_IDSCLAD_"), cds::Value(5)},        {QStringLiteral("_IDMOL_"), cds::Value(person)},
            {QStringLiteral("_TYPE_"), S(QString::number(type))}, {QStringLiteral("_DOCDATE_"), cds::Value(date)},
            {QStringLiteral("_COL_"), cds::Value(quantity)},     {QStringLiteral("_SUM_"), cds::Value(sum)}};
}

// Group of person 7: taken on, a receipt, a revaluation, a disposal; person 8: a revaluation before its
// balance; person 0: a balance only.
std::vector<TFields> GroupLines()
{
    return {GroupLine(7, -2, QDate(2024, 1, 10), 0, 0),   GroupLine(7, 2, QDate(2024, 1, 10), 3, 300),
            GroupLine(7, 0, QDate(2024, 2, 29), 0, 50),   GroupLine(7, 3, QDate(2024, 3, 5), 1, 100),
            GroupLine(8, 1, QDate(2024, 1, 1), 2, 1000),  GroupLine(8, 0, QDate(2023, 12, 31), 0, 20),
            GroupLine(0, 1, QDate(2024, 1, 1), 1, 10)};
}

// The books, the register row and the turnovers of one asset: a computer taken on in March 2005 (place
// 1, person 1), modernised in June 2006, revalued in December 2006 (coefficient 1.5 × 1.2) under person
// 2, moved to place 2 in February 2023 and disposed of twice (the second disposal is the one shown); a
// move in June 2024 lies after the report date. Rows of another register row are never read.
struct TAssetCard
{
    int Asset = 0, Register = 0, Modernisation = 0, Revaluation = 0;
};

TAssetCard WriteAsset(TReportDb& db, const TFields& assetBook, const TFields& revaluation = {}, bool inBook = true)
{
    TAssetCard a;
    a.Asset = inBook ? db.AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), assetBook) : 999999;
    const int kbk = db.AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{QStringLiteral("_CODE_"), S("90101")}});
    const int place1 = db.AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("_DESCR_"), S("Бухгалтерия")}});
    const int place2 = db.AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("_DESCR_"), S("Склад")}});
    const int person1 = db.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), {{QStringLiteral("_DESCR_"), S("Иванов И.И.")}});
    const int person2 = db.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), {{QStringLiteral("_DESCR_"), S("Петров П.П.")}});
    a.Register = db.AddRow(QStringLiteral("РЕГИСТР.ОС"),
                           {{QStringLiteral("_IDNOM_"), cds::Value(a.Asset)},           {QStringLiteral("_IDACC_"), cds::Value(Acc01)},
                            {QStringLiteral("_IDKBK_"), cds::Value(kbk)},               {QStringLiteral("_SUMBS_"), cds::Value(120000.0)},
                            {QStringLiteral("_DOCDATE0_"), cds::Value(QDate(2005, 3, 10))}, {QStringLiteral("_DOCDATE1_"), cds::Value(QDate(2005, 3, 15))},
                            {QStringLiteral("_DOCDATE7_"), cds::Value(QDate(2023, 2, 20))}, {QStringLiteral("_DOCCODE7_"), S("С-7")},
                            {QStringLiteral("_DOCDATE5_"), cds::Value(QDate(2023, 2, 1))},  {QStringLiteral("_DOCCODE5_"), S("С-5")},
                            {QStringLiteral("_DESCR_"), S("Компьютер")},                {QStringLiteral("_CODE_"), S("000123")},
                            {QStringLiteral("_IDMOL_"), cds::Value(person2)},           {QStringLiteral("_IDSCLAD_"), cds::Value(place2)}});
    auto turnover = [&](int connect, QDate date, int person, int place, TFields more = {}) {
        return db.AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), With({{QStringLiteral("_CONNECT_"), cds::Value(connect)},
                                                                   {QStringLiteral("_DOCDATE_"), cds::Value(date)},
                                                                   {QStringLiteral("_IDMOL_"), cds::Value(person)},
                                                                   {QStringLiteral("_IDSCLAD_"), cds::Value(place)}},
                                                                  more));
    };
    turnover(a.Register, QDate(2005, 3, 10), person1, place1, {{QStringLiteral("_DOCNUM_"), S("П-1")}});
    a.Modernisation = turnover(a.Register, QDate(2006, 6, 1), person1, place1,
                               {{QStringLiteral("_DOCNUM_"), S("М-2")}, {QStringLiteral("_SUMBS_"), cds::Value(130000.0)},
                                {QStringLiteral("_SROKPI_"), cds::Value(65)}});
    a.Revaluation = turnover(a.Register, QDate(2006, 12, 15), person2, place1,
                             revaluation.empty() ? TFields{{QStringLiteral("_DOCNUM_"), S("ПО-3")}, {QStringLiteral("_SUMVS_"), cds::Value(150000.0)},
                                                           {QStringLiteral("_SUMBS_"), cds::Value(130000.0)}, {QStringLiteral("_MARKER_"), S("1")},
                                                           {QStringLiteral("_KOEFF1_"), cds::Value(1.5)}, {QStringLiteral("_KOEFF2_"), cds::Value(1.2)}}
                                                 : revaluation);
    turnover(a.Register, QDate(2023, 2, 1), person2, place2, {{QStringLiteral("_DOCNUM_"), S("ВП-4")}});
    turnover(a.Register, QDate(2024, 6, 1), person1, place1, {{QStringLiteral("_DOCNUM_"), S("ВП-5")}});
    turnover(a.Register + 1000, QDate(2005, 1, 1), person1, place2, {{QStringLiteral("_DOCNUM_"), S("ЧУЖОЙ")}});
    return a;
}

// A history row of the report table.
TFields History(int connect, int type, QDate date, double sum, double depreciation = 0)
{
    return {{QStringLiteral("_CONNECT_"), cds::Value(connect)}, {QStringLiteral("_TYPE_"), S(QString::number(type))},
            {QStringLiteral("_DOCDATE_"), cds::Value(date)},   {QStringLiteral("_SUM_"), cds::Value(sum)},
            {QStringLiteral("_SUMAM_"), cds::Value(depreciation)}};
}

TFields AssetBook(const char* method, int months = 60)
{
    return {{QStringLiteral("_CODE_"), S("000123")},          {QStringLiteral("_DESCR_"), S("Компьютер")},
            {QStringLiteral("_SROKPI_"), cds::Value(months)}, {QStringLiteral("_SUMPS_"), cds::Value(120000.0)},
            {QStringLiteral("_AMSPOSOB_"), S(method)}};
}

}  // namespace

template <typename B>
class AssetCards : public InventoryCards<B>
{
protected:
    // The card of the asset over the program's template of the form; the register and the turnovers
    // opened as the parameter form leaves them.
    std::unique_ptr<TDNReport> AssetCard(const char* form, const TAssetCard& a, double before = 0)
    {
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_") + QString::fromUtf8(form),
                                  QStringLiteral("ИНВ_КАРТОЧКА_") + QString::fromUtf8(form),
                                  {{QStringLiteral("_IDNOM_"), cds::Value(a.Asset)}, {QStringLiteral("_BSUMAM_"), cds::Value(before)}},
                                  RegisterInventoryCards);
        report->DataSet3->AddFieldCondition(QStringLiteral("_IDNOM_"), cds::Value(a.Asset));
        EXPECT_TRUE(report->DataSet3->Open());
        EXPECT_TRUE(report->DataSet4->Open());
        report->ExtraNumber = a.Modernisation;
        report->ExtraObjectNumber = a.Revaluation;
        return report;
    }
};
TYPED_TEST_SUITE(AssetCards, LedgerStorages);

TYPED_TEST(AssetCards, CardOfOneAssetWithItsHistoryMovementsAndPlaces)
{
    const TAssetCard a = WriteAsset(*this->Db, AssetBook("1"));
    this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"), {{QStringLiteral("_OWNER_"), cds::Value(a.Asset)},
                                                                   {QStringLiteral("_DESCR_"), S("Монитор")},
                                                                   {QStringLiteral("_SUM_"), cds::Value(15000.5)},
                                                                   {QStringLiteral("_COL_"), cds::Value(1.0)}});
    this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"), {{QStringLiteral("_OWNER_"), cds::Value(a.Asset)},
                                                                   {QStringLiteral("_DESCR_"), S("Клавиатура")}});
    this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"), {{QStringLiteral("_OWNER_"), cds::Value(a.Asset + 1)},
                                                                   {QStringLiteral("_DESCR_"), S("Чужая мышь")}});
    auto report = this->AssetCard("0504031", a, 4500);
    // seven modernisations written out of order: the six earliest are shown; a major repair; two
    // revaluations; a row of another register row
    std::vector<TFields> rows;
    for (int month : {7, 1, 3, 2, 6, 5, 4})
        rows.push_back(History(a.Register, 1, QDate(2010, month, 1), 100.0 * month));
    rows.push_back(History(a.Register, 2, QDate(2012, 5, 5), 777));
    rows.push_back(History(a.Register, 3, QDate(2007, 12, 31), 2000, 300));
    rows.push_back(History(a.Register, 3, QDate(2006, 12, 31), 5000, 1000));
    rows.push_back(History(a.Register + 1000, 2, QDate(2011, 1, 1), 999));
    AddRows(*report, rows);
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillInventoryCard"));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList shown = BookRows(*report->Book, 8);
    const QString all = shown.join(QLatin1Char('\n'));
    const QString term = FormatTermYearsMonths(0, QDate(2005, 3, 15), QDate(2023, 2, 20));
    EXPECT_NE(term, FormatTermYearsMonths(0, QDate(2005, 3, 15), QDate(2024, 1, 1)));
    const QStringList expected = {
        QStringLiteral("||||||Форма по ОКУД|0504031"),
        QStringLiteral("Структурное подразделение|||Склад"),
        QStringLiteral("Материально ответственное лицо|||Петров П.П."),
        QStringLiteral("Наименование объекта|||Компьютер"),
        QStringLiteral("Инвентарный номер|||000123"),
        QStringLiteral("Счет|||90101.01.000"),
        // received, commissioned, term up to the second disposal, its date and number, the cost from the
        // book, the last month of depreciation 61 months after commissioning
        QStringLiteral("10.03.2005|15.03.2005|") + term + QStringLiteral("|20.02.2023|С-7|120000.00|Апрель 2010 г."),
        QStringLiteral("Амортизация на||01.01.2024|4500.00|Текущая стоимость||120000.00"),
        // the card's norms from the book: 120000 over 60 months
        QStringLiteral("Норма амортизации, %:||месячная|1.67|годовая|20.00"),
        QStringLiteral("Сумма амортизации, руб.:||месячная|2000.00|годовая|24000.00"),
        // the lines of the cost's changes: the modernisation with its own useful life, then the
        // revaluation of 2006 (no useful life: the norms stay)
        QStringLiteral("130000.00|1.54|18.46|2000.00|24000.00|Модернизация, доработка М-2 от 01.06.2006"),
        QStringLiteral("150000.00|1.54|18.46|2000.00|24000.00|Переоценка по состоянию на 01.01.2003 коэффициент 1.8"),
    };
    QStringList picked;
    for (const QString& line : expected)
        picked << (shown.contains(line) ? line : QStringLiteral("(нет) ") + line);
    EXPECT_EQ(picked, expected) << all.toStdString();
    // the history: six earliest modernisations, the repair, the revaluations the day after their documents
    EXPECT_EQ(RowsFrom(shown, QStringLiteral("дата|сумма, руб.|дата|сумма, руб."), 8),
              (QStringList{QStringLiteral("дата|сумма, руб.|дата|сумма, руб."), QStringLiteral("01.01.2010|100.00|05.05.2012|777.00"),
                           QStringLiteral("01.02.2010|200.00"), QStringLiteral("01.03.2010|300.00"), QStringLiteral("01.04.2010|400.00"),
                           QStringLiteral("01.05.2010|500.00"), QStringLiteral("01.06.2010|600.00"), QString()}));
    EXPECT_EQ(RowsFrom(shown, QStringLiteral("01.01.2007|бал.стоимость|5000.00|амортизация|1000.00"), 3),
              (QStringList{QStringLiteral("01.01.2007|бал.стоимость|5000.00|амортизация|1000.00"),
                           QStringLiteral("01.01.2008|бал.стоимость|2000.00|амортизация|300.00"), QString()}));
    EXPECT_FALSE(all.contains(QStringLiteral("999.00")));
    // the components of the asset only
    const QChar g = cds::ThousandSeparator();
    EXPECT_TRUE(shown.contains(QStringLiteral("Монитор; Сумма - 15") + g + QStringLiteral("000.50; Кол-во - 1.0000\r\nКлавиатура")))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Чужая")));
    // the places up to the report date: taken on, two moves (the modernisation's turnover keeps the
    // pair), eight empty lines to fill the block, the footer
    const QStringList places = RowsFrom(shown, QStringLiteral("принят к учету|10.03.2005|П-1|Бухгалтерия||Иванов И.И."), 13);
    EXPECT_EQ(places.mid(0, 3), (QStringList{QStringLiteral("принят к учету|10.03.2005|П-1|Бухгалтерия||Иванов И.И."),
                                             QStringLiteral("перемещен|15.12.2006|ПО-3|Бухгалтерия||Петров П.П."),
                                             QStringLiteral("перемещен|01.02.2023|ВП-4|Склад||Петров П.П.")}))
        << all.toStdString();
    EXPECT_EQ(places.mid(3, 9), QStringList(9, QString()));   // eight empty lines and the footer's blank row
    EXPECT_TRUE(places.value(12).startsWith(QStringLiteral("Ответственный исполнитель"))) << places.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("ВП-5")));
    EXPECT_FALSE(all.contains(QStringLiteral("ЧУЖОЙ")));
    const QStringList xls = XlrdShownRows(*report->Book, this->Forms.path(), 8);
    EXPECT_TRUE(xls.contains(QStringLiteral("130000.00|1.54|18.46|2000.00|24000.00|Модернизация, доработка М-2 от 01.06.2006")))
        << xls.join(QLatin1Char('\n')).toStdString();
    // On paper the form's columns fit across a portrait page: the form's code stands beside its
    // caption, a place's person beside its date, the signatures end the last page.
    const QString pdf = RenderPdf(*report->Book, this->Forms.path());
    ASSERT_FALSE(pdf.isEmpty());
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 1);
    const QString first = PdfPage(pdf, 1);
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("Форма по ОКУД +0504031")))) << first.toStdString();
    QString paper;
    for (int page = 1; page <= pages; ++page)
        paper += PdfPage(pdf, page);
    EXPECT_TRUE(paper.contains(QRegularExpression(QStringLiteral("01\\.02\\.2023 +ВП-4 +Склад +Петров П\\.П\\.")))) << paper.toStdString();
    EXPECT_TRUE(PdfPage(pdf, pages).contains(QStringLiteral("Ответственный исполнитель"))) << PdfPage(pdf, pages).toStdString();
}

TYPED_TEST(AssetCards, CardOfForm0511106HasNoPlaces)
{
    const TAssetCard a = WriteAsset(*this->Db, AssetBook("1"));
    auto report = this->AssetCard("0511106", a);
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList shown = BookRows(*report->Book, 8);
    const QString all = shown.join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("||||||Форма по ОКУД|0511106"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("принят к учету")));
    EXPECT_FALSE(all.contains(QStringLiteral("перемещен")));
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Ответственный исполнитель"))) << all.toStdString();
    // no depreciation written off before the year: no date beside it
    EXPECT_TRUE(shown.contains(QStringLiteral("Амортизация на||||Текущая стоимость||120000.00"))) << all.toStdString();
}

TYPED_TEST(AssetCards, DepreciationMethodsMissingAssetAndRevaluationNotes)
{
    const struct
    {
        const char* Method;
        bool InBook;
        TFields Revaluation;
        const char* Head;       // the row of the object's data from the receipt's date on
        const char* Norms;      // the card's norms
        const char* Revalued;   // the revaluation's line
    } cases[] = {
        // method 3: no norms and no last month; a revaluation of 2006 without the marker: as of 2007
        {"3", true,
         {{QStringLiteral("_SUMBS_"), cds::Value(90000.0)}, {QStringLiteral("_DOCDATE_"), cds::Value(QDate(2006, 3, 1))},
          {QStringLiteral("_KOEFF1_"), cds::Value(2.0)}, {QStringLiteral("_KOEFF2_"), cds::Value(1.25)}},
         "|120000.00", "", "90000.00|1.54|18.46|2000.00|24000.00|Переоценка по состоянию на 01.01.2007 коэффициент 2.5"},
        // method 2: all at commissioning; a revaluation of another year has no note
        {"2", true, {{QStringLiteral("_SUMVS_"), cds::Value(80000.0)}, {QStringLiteral("_DOCDATE_"), cds::Value(QDate(2008, 1, 1))}},
         "|120000.00|100 % при вводе в эксплуатацию", "", "80000.00|1.54|18.46|2000.00|24000.00"},
        // an asset missing from its book: no cost, norms or last month
        {"1", false, {{QStringLiteral("_SUMVS_"), cds::Value(70000.0)}, {QStringLiteral("_DOCDATE_"), cds::Value(QDate(2007, 1, 1))}},
         "", "", "70000.00|1.54|18.46|2000.00|24000.00"},
        // the usual method: the norms of the book's useful life
        {"1", true, {{QStringLiteral("_SUMVS_"), cds::Value(60000.0)}, {QStringLiteral("_DOCDATE_"), cds::Value(QDate(2007, 1, 1))}},
         "|120000.00|Апрель 2010 г.", "|1.67|годовая|20.00",
         "60000.00|1.54|18.46|2000.00|24000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        this->Db->Clear();
        const TAssetCard a = WriteAsset(*this->Db, AssetBook(c.Method), c.Revaluation, c.InBook);
        auto report = this->AssetCard("0511106", a);
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList shown = BookRows(*report->Book, 8);
        const QString all = shown.join(QLatin1Char('\n'));
        const QString head = QStringLiteral("10.03.2005|15.03.2005|") + FormatTermYearsMonths(0, QDate(2005, 3, 15), QDate(2023, 2, 20))
                             + QStringLiteral("|20.02.2023|С-7") + QString::fromUtf8(c.Head);
        EXPECT_TRUE(shown.contains(head)) << head.toStdString() << "\n" << all.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.Revalued))) << all.toStdString();
        const QString norms = QStringLiteral("Норма амортизации, %:||месячная") + (*c.Norms ? QString::fromUtf8(c.Norms) : QStringLiteral("||годовая"));
        EXPECT_TRUE(shown.contains(norms)) << norms.toStdString() << "\n" << all.toStdString();
    }
}

TYPED_TEST(AssetCards, ComponentsInPiecesOfAtMost1000Characters)
{
    const TAssetCard a = WriteAsset(*this->Db, AssetBook("1"));
    // 25 lines of 100 characters: 9, 9 and 7 lines (9 lines and their breaks make 916 characters, a tenth
    // would pass 1000)
    for (int n = 0; n < 25; ++n)
        this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"),
                         {{QStringLiteral("_OWNER_"), cds::Value(a.Asset)}, {QStringLiteral("_CODE_"), S(QString::number(100 + n))},
                          {QStringLiteral("_DESCR_"), S(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + QString(98, QLatin1Char('x')))}});
    auto report = this->AssetCard("0504031", a);
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList pieces = {report->Book->GetValue(QStringLiteral("Комплектация")).toString(),
                                report->Book->GetValue(QStringLiteral("Комплектация1")).toString(),
                                report->Book->GetValue(QStringLiteral("Комплектация2")).toString()};
    const QStringList lineCounts = {QString::number(pieces[0].split(QStringLiteral("\r\n")).size()),
                                    QString::number(pieces[1].split(QStringLiteral("\r\n")).size()),
                                    QString::number(pieces[2].split(QStringLiteral("\r\n")).size())};
    EXPECT_EQ(lineCounts, (QStringList{QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("7")}));
    EXPECT_EQ(pieces[0].size(), 916);
    EXPECT_TRUE(pieces[1].startsWith(QStringLiteral("09x")));
    EXPECT_TRUE(pieces[2].endsWith(QStringLiteral("xx")));
    EXPECT_TRUE(pieces[2].startsWith(QStringLiteral("18x")));
    EXPECT_FALSE(report->Book->ValueExists(QStringLiteral("Комплектация3")));
    // the pieces stand on the sheet one below the other
    const QStringList shown = BookRows(*report->Book, 8);
    EXPECT_EQ(RowsFrom(shown, pieces[0], 3), pieces);

    // a text of at most 1000 characters stays in one piece
    this->Db->Clear();
    const TAssetCard b = WriteAsset(*this->Db, AssetBook("1"));
    for (int n = 0; n < 3; ++n)
        this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"), {{QStringLiteral("_OWNER_"), cds::Value(b.Asset)},
                                                                       {QStringLiteral("_CODE_"), S(QString::number(n))},
                                                                       {QStringLiteral("_DESCR_"), S(QString(100, QLatin1Char('y')))}});
    auto second = this->AssetCard("0504031", b);
    ASSERT_TRUE(second->BuildReport(false));
    EXPECT_EQ(second->Book->GetValue(QStringLiteral("Комплектация")).toString().size(), 304);
    EXPECT_TRUE(second->Book->GetValue(QStringLiteral("Комплектация1")).toString().isEmpty());
}

TYPED_TEST(AssetCards, FormOpenedWithoutTheRegisterAndABreak)
{
    const TAssetCard a = WriteAsset(*this->Db, AssetBook("1"));
    {
        // the parameter form left the register and the turnovers closed: the routine reads the asset's rows
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031"), QStringLiteral("ИНВ_КАРТОЧКА_0504031"),
                                  {{QStringLiteral("_IDNOM_"), cds::Value(a.Asset)}}, RegisterInventoryCards);
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList shown = BookRows(*report->Book, 8);
        EXPECT_TRUE(shown.contains(QStringLiteral("Наименование объекта|||Компьютер"))) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("перемещен|01.02.2023|ВП-4|Склад||Петров П.П.")));
        EXPECT_FALSE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("Модернизация, доработка")));   // no turnover chosen
    }
    // a second register row of the asset; Ctrl+C on the walk leaves the sheet empty
    this->Db->AddRow(QStringLiteral("РЕГИСТР.ОС"), {{QStringLiteral("_IDNOM_"), cds::Value(a.Asset)}, {QStringLiteral("_DESCR_"), S("Компьютер")}});
    auto report = this->AssetCard("0504031", a);
    const QStringList seen = this->BrokenRows(*report, QStringLiteral("FillInventoryCard"), FillInventoryCard, RegisterInventoryCards, 1, 8);
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА"))) << seen.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(InventoryCards, GroupCardPerGroupWithItsAmountsAndRevaluations)
{
    auto report = this->Card(60);
    AddRows(*report, GroupLines());
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillGroupInventoryCard"));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = BookRows(*report->Book, 8);
    const QString all = rows.join(QLatin1Char('\n'));
    // person 0 sorts first and gets no footer; then 7 and 8 with theirs
    const QStringList expected = {
        QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА"),
        QStringLiteral("01.01.2024||||||1|10.00"),
        QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА"),
        QStringLiteral("Дата принятия к учету|10.01.2024"),
        QStringLiteral("10.01.2024|3|300.00||||3|300.00"),
        QStringLiteral("|||05.03.2024|1|100.00|2|200.00"),
        QStringLiteral("Норма амортизации, %: месячная|1.67|годовая|20.00"),
        QStringLiteral("Сумма амортизации: месячная|3.33|годовая|40.00"),
        QStringLiteral("01.03.2024|50.00"),   // the day after the revaluation's document
        QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА"),
        QStringLiteral("01.01.2024||||||2|1000.00"),
        QStringLiteral("Норма амортизации, %: месячная|1.67|годовая|20.00"),
        QStringLiteral("Сумма амортизации: месячная|16.67|годовая|200.00"),
        QStringLiteral("01.01.2024|20.00")};   // numbered from the start in this group
    QStringList shown;
    for (const QString& row : rows)
        if (row == QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА") || row.startsWith(QStringLiteral("Дата принятия к учету|1"))
            || row.contains(QStringLiteral(".20")) || row.startsWith(QStringLiteral("Норма")) || row.startsWith(QStringLiteral("Сумма амортизации")))
            shown << row;
    EXPECT_EQ(shown, expected) << all.toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("Сведения о переоценке")).size(), 2);
    const QStringList xls = XlrdShownRows(*report->Book, this->Forms.path(), 8);
    EXPECT_TRUE(xls.contains(QStringLiteral("|||05.03.2024|1|100.00|2|200.00"))) << xls.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(InventoryCards, NoUsefulLifeAndABreak)
{
    {
        auto report = this->Card(0);
        AddRows(*report, GroupLines());
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList rows = BookRows(*report->Book, 8);
        EXPECT_EQ(rows.filter(QStringLiteral("Норма амортизации, %: месячная||годовая")).size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rows.filter(QStringLiteral("Сумма амортизации: месячная||годовая")).size(), 2);
    }
    this->Db->Clear();
    auto report = this->Card(60);
    AddRows(*report, GroupLines());
    const QStringList seen =
        this->BrokenRows(*report, QStringLiteral("FillGroupInventoryCard"), FillGroupInventoryCard, RegisterInventoryCards, 3, 8);
    EXPECT_TRUE(seen.filter(QStringLiteral("Сведения о переоценке")).isEmpty()) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.filter(QStringLiteral("05.03.2024")).isEmpty());
}

// The menu's command «Инвентарная карточка» opens the parameter form base with the card the user picks;
// built from there, the card reads the register rows of the asset the parameter record names.
TYPED_TEST(AssetCards, TheMenuCommandOpensThePickedCard)
{
    const TAssetCard a = WriteAsset(*this->Db, AssetBook("1"));
    const QString key = QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031");
    this->CopyProgramTemplate(QStringLiteral("ИНВ_КАРТОЧКА_0504031"));
    this->AddTemplateRow(key, QStringLiteral("ИНВ_КАРТОЧКА_0504031"));
    RegisterReports();
    this->Shell.Choice = QStringLiteral("Инвентарная карточка (ф. 0504031)");
    RunReportByNumber(nullptr, 1407, 0, false);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    TCustomReportForm* form = ReportFormOf(key);
    ASSERT_NE(form, nullptr);
    TDNReportCustom& report = *form->Report;
    report.DataSet2->Edit();
    report.DataSet2->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(a.Asset));
    report.DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 1, 1)));
    report.DataSet2->Post();
    ASSERT_TRUE(report.BuildReport(false));
    ASSERT_NE(report.Book, nullptr);
    const QStringList shown = BookRows(*report.Book, 8);
    EXPECT_TRUE(shown.contains(QStringLiteral("Наименование объекта|||Компьютер"))) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("перемещен|01.02.2023|ВП-4|Склад||Петров П.П.")));
    delete form;
    FormReportFactory().FallbackCreator = nullptr;
    RegisterObjectKind(QStringLiteral("TDNReport"), {});
}
