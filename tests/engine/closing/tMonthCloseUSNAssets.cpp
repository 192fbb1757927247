// The month close under the simplified tax system on embedded Firebird and on a dBASE folder: the
// procurement costs of materials on 10.12 written off to where the month's issues went, with the
// memo-account and VAT corrections of the part outside production, and the recognition of fixed
// and intangible assets at a quarter's end by their payments on У07.02. The rows are worked out by
// hand.

#include "tMonthCloseFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseUSN.h"

#include <gtest/gtest.h>


using namespace tMonthCloseFixture;
using tDocumentFixture::TDocumentsSuite;

namespace tMonthCloseUSNAssets {

QString L(const char* dt, const QStringList& dtAnl, const char* ct, const QStringList& ctAnl, double sum, const QString& text)
{
    return TMonth::Line({QString::fromUtf8(dt), dtAnl}, {QString::fromUtf8(ct), ctAnl}, sum, text);
}

template <typename T>
class MonthCloseUSNAssets : public T
{
protected:
    // Runs the steps (list positions) for the month ending on `closing`; the rows and the monitor.
    QStringList Run(TMonth& m, const QDate& closing, const QList<int>& steps, QStringList* said = nullptr,
                    std::unique_ptr<TDocument>* keep = nullptr, double* left1012 = nullptr)
    {
        auto doc = m.CloseDocument(closing);
        TMonthCloseUSN engine;
        QString error;
        EXPECT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
        TMessages messages(this->Host());
        EXPECT_TRUE(engine.RunSteps(steps, &error)) << error.toStdString();
        if (said)
            *said = messages.Lines;
        if (left1012)
            *left1012 = engine.Totals->ValueByIndicator(QStringLiteral("СКД"), {QStringLiteral(" 10.12")}, {}, false, 0, QString());
        const QStringList rows = WithoutKinds(m.Rows(*doc));
        if (keep)
            *keep = std::move(doc);
        return rows;
    }

    // ---- procurement costs ----
    // A transport company T whose contract DT names the supplier S and its contract DS; material
    // M with ТЗР of 1000.00 of the kind on 10.12, received on У07.03 with 200.00 VAT; a card of M
    // from S under DS of that kind holding 100 at the start of December, 100 more received in
    // December, 50 issued to production (20) and 30 to selling (44.01) by a document of an issue
    // operation. An internal transfer and January's issue do not count.
    void Materials(TMonth& m, const QString& kind, bool costObjectNotAccepted)
    {
        const QString p = QString::number(m.LegalEntity);
        auto element = [&](const char* label, const char* book, QVariantMap values = {}) {
            values.insert(QStringLiteral("CODE_"), QStringLiteral("Т%1-").arg(p) + QString::fromUtf8(label));
            return m.Element(QString::fromUtf8(label), QString::fromUtf8(book), values);
        };
        element("M", "СПРАВОЧНИК.МАТЕРИАЛЫ");
        element("S", "СПРАВОЧНИК.КОНТРАГЕНТЫ");
        element("T", "СПРАВОЧНИК.КОНТРАГЕНТЫ");
        element("DS", "СПРАВОЧНИК.ДОГОВОРЫ");
        element("DT", "СПРАВОЧНИК.ДОГОВОРЫ", {{QStringLiteral("IDKAGPOST_"), m.Id(QStringLiteral("S"))},
                                                {QStringLiteral("IDDOGPOST_"), m.Id(QStringLiteral("DS"))}});
        element("P", "СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ");
        const int notAccepted = GroupOfExpenses(QStringLiteral("НЕ_ПРИНИМАЕМЫЕ"));
        ASSERT_NE(notAccepted, 0);
        element("C", "СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО", {{QStringLiteral("IDVIDRASH_"), costObjectNotAccepted ? notAccepted : 0}});
        const QStringList mtd = {QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("DT")},
                          td = {QStringLiteral("T"), QStringLiteral("DT")};
        const TSide none;
        ASSERT_TRUE(m.Post({2024, 11, 20}, {{{QStringLiteral("10.12"), mtd}, {QStringLiteral("60.01"), td}, 1000, kind},
                                            {{QStringLiteral("У07.03"), td}, none, 1000},
                                            {{QStringLiteral("НДС"), td}, none, 200}}));
        const int card = this->Host().AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                                             {{QStringLiteral("IDURL_"), m.LegalEntity}, {QStringLiteral("IDNOM_"), m.Id(QStringLiteral("M"))},
                                              {QStringLiteral("IDKAGIN_"), m.Id(QStringLiteral("S"))},
                                              {QStringLiteral("IDDOGIN_"), m.Id(QStringLiteral("DS"))},
                                              {QStringLiteral("VIDUCH_"), kind}, {QStringLiteral("BCOL_"), 100.0}});
        ASSERT_GT(card, 0);
        const int operation = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                                  {{QStringLiteral("OWNER_"), this->Host().KindId(QStringLiteral("ВЫБЫТИЕ_МПЗ"))},
                                                   {QStringLiteral("DESCR_"), QStringLiteral("Списание материалов")},
                                                   {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        const int document = 700000 + m.LegalEntity;
        auto row = [&](const char* account, const QList<int>& analytics) {
            QVariantMap values = {{QStringLiteral("CONNECT_"), document},
                                  {QStringLiteral("IDACCKS_"), AccountIdByCode(QLatin1Char(' ') + QString::fromUtf8(account))}};
            for (int i = 0; i < analytics.size(); ++i)
                values.insert(QStringLiteral("IDANL%1KS_").arg(i + 1), analytics.at(i));
            return this->Host().AddRow(QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ"), values);
        };
        const int toProduction = row("20", {m.Id(QStringLiteral("P")), m.Id(QStringLiteral("C"))});
        const int toSelling = row("44.01", {m.Id(QStringLiteral("P"))});
        auto move = [&](QDate date, double in, double out, int documentRow, bool transfer = false) {
            EXPECT_GT(this->Host().AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                                          {{QStringLiteral("CONNECT_"), card}, {QStringLiteral("DOCDATE_"), date},
                                           {QStringLiteral("DEBCOL_"), in}, {QStringLiteral("CREDCOL_"), out},
                                           {QStringLiteral("ISCREDIT_"), out > 0 ? QStringLiteral("1") : QStringLiteral("0")},
                                           {QStringLiteral("ISVNPER_"), transfer ? QStringLiteral("1") : QStringLiteral("0")},
                                           {QStringLiteral("IDDOC_"), document}, {QStringLiteral("IDHOPER_"), operation},
                                           {QStringLiteral("IDDOCITEM_"), documentRow}}),
                      0);
        };
        move({2024, 12, 2}, 100, 0, 0);
        move({2024, 12, 3}, 500, 0, 0, true);
        move({2024, 12, 10}, 0, 50, toProduction);
        move({2024, 12, 12}, 0, 30, toSelling);
        move({2025, 1, 10}, 0, 20, toProduction);
    }
    int GroupOfExpenses(const QString& kind)
    {
        TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
        EXPECT_TRUE(groups.Open());
        for (groups.ctClientDataSet1->First(); !groups.ctClientDataSet1->Eof(); groups.ctClientDataSet1->Next())
            if (groups.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == kind)
                return RefIdOf(groups.GetFieldValue(QStringLiteral("_ID_")));
        return 0;
    }

    // ---- fixed and intangible assets ----
    // An asset of the book with its card and the state the card took when it was put into service:
    // the account, acquisition and service dates, cost and residual value in tax accounting, its
    // supplier K and contract D. The write-off method and useful life are the item's.
    void Asset(TMonth& m, const char* label, const char* account, const char* method, int life, QDate acquired, QDate service,
               double taxCost = 0, double residual = 0, bool supplier = true)
    {
        const QString name = QString::fromUtf8(label);
        const int item = m.Element(name, QStringLiteral("СПРАВОЧНИК.ОС"),
                                   {{QStringLiteral("CODE_"), QStringLiteral("ОС%1-").arg(m.LegalEntity) + name},
                                    {QStringLiteral("NAMSPOSOB_"), QString::fromLatin1(method)},
                                    {QStringLiteral("SROKPI_"), life}});
        const QVariantMap state = {{QStringLiteral("IDURL_"), m.LegalEntity},
                                   {QStringLiteral("IDNOM_"), item},
                                   {QStringLiteral("IDACC_"), AccountIdByCode(QLatin1Char(' ') + QString::fromLatin1(account))},
                                   {QStringLiteral("SROKPI_"), life},
                                   {QStringLiteral("DOCDATE0_"), acquired},
                                   {QStringLiteral("DOCDATE1_"), service},
                                   {QStringLiteral("SUMBS_"), taxCost},
                                   {QStringLiteral("SUMNUBS_"), taxCost},
                                   {QStringLiteral("SUMNUOS_"), residual},
                                   {QStringLiteral("IDKAGIN_"), supplier ? m.Id(QStringLiteral("K")) : 0},
                                   {QStringLiteral("IDDOGIN_"), supplier ? m.Id(QStringLiteral("D")) : 0}};
        QVariantMap card = state;
        card.insert(QStringLiteral("SHOTDESCR_"), name);
        const int id = this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС"), card);
        ASSERT_GT(id, 0);
        QVariantMap history = state;
        history.insert(QStringLiteral("CONNECT_"), id);
        history.insert(QStringLiteral("DOCDATE_"), acquired);
        EXPECT_GT(this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), history), 0);
    }
    // A payment for an asset: a debit of У07.02 by supplier, contract and asset.
    void Pay(TMonth& m, QDate date, const char* asset, double sum)
    {
        ASSERT_TRUE(m.Post(date, {{{QStringLiteral("У07.02"), {QStringLiteral("K"), QStringLiteral("D"), QString::fromUtf8(asset)}},
                                   TSide{},
                                   sum}}));
    }
    std::unique_ptr<TMonth> AssetEntity(QDate transition, const char* usnType = "1")
    {
        auto m = SimplifiedTaxEntity(this->Host(), usnType, transition);
        const QString p = QString::number(m->LegalEntity);
        m->Element(QStringLiteral("K"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("ОК") + p}});
        m->Element(QStringLiteral("D"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("CODE_"), QStringLiteral("ОД") + p}});
        return m;
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(MonthCloseUSNAssets, Suites);

const int kProcurement = 0, kAssets = 6;

// Q = 100 + 100 = 200 (the transfer and January left out): 50 / 200 and 30 / 200 of 1000.00. Of
// kind "ПН" the 150.00 gone to selling is outside production (and all 400.00 when the production
// cost object is of the group not accepted): what is left is taken off У07.03, the part outside
// is corrected on У07.01 and У07.03 and its VAT share taken off "НДС" — in proportion to what
// waits on У07.03 after the corrections (1000 - 250 - 150 = 600: 150 × 200 / 600 = 50.00; 1000 -
// 400 = 600: 400 × 200 / 600 = 133.33), reversed on У02.02 too when the VAT is a separate expense.
// Of kind "НП" only the write-off.
TYPED_TEST(MonthCloseUSNAssets, ProcurementCostsGoWhereTheMaterialsWentInProportionToQuantity)
{
    const QStringList mtd = {QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("DT")}, td = {QStringLiteral("T"), QStringLiteral("DT")},
                      pc = {QStringLiteral("P"), QStringLiteral("C")}, p = {QStringLiteral("P")};
    const QString off = QStringLiteral("Закрытие счетов ТЗР");
    const QStringList writeOff = {L("20", pc, "10.12", mtd, 250, off), L("44.01", p, "10.12", mtd, 150, off)};
    struct TCase
    {
        const char* Kind;
        bool NotAccepted, VatApart;
        QStringList Corrections;
    };
    const TCase cases[] = {
        {"ПН", false, false,
         {L("-", {}, "У07.03", td, 250, off), L("У07.01", td, "-", {}, -150, QStringLiteral("Корректировка задолженности ТЗР")),
          L("У07.03", td, "-", {}, -150, QStringLiteral("Корректировка остатков ТЗР")),
          L("НДС", td, "-", {}, -50, QStringLiteral("Корректировка входного НДС ТЗР"))}},
        {"ПН", false, true,
         {L("-", {}, "У07.03", td, 250, off), L("У07.01", td, "-", {}, -150, QStringLiteral("Корректировка задолженности ТЗР")),
          L("У07.03", td, "-", {}, -150, QStringLiteral("Корректировка остатков ТЗР")),
          L("НДС", td, "-", {}, -50, QStringLiteral("Корректировка входного НДС ТЗР")),
          L("У02.02", {}, "-", {}, -50, QStringLiteral("Сторнирован входящий НДС"))}},
        {"ПН", true, false,
         {L("У07.01", td, "-", {}, -400, QStringLiteral("Корректировка задолженности ТЗР")),
          L("У07.03", td, "-", {}, -400, QStringLiteral("Корректировка остатков ТЗР")),
          L("НДС", td, "-", {}, -133.33, QStringLiteral("Корректировка входного НДС ТЗР"))}},
        {"НП", false, true, {}},
    };
    for (const TCase& c : cases) {
        auto m = SimplifiedTaxEntity(this->Host(), "1", {2023, 1, 1},
                                     {{QStringLiteral("ISUSNVNDS_"), c.VatApart ? QStringLiteral("1") : QStringLiteral("0")}});
        this->Materials(*m, QString::fromUtf8(c.Kind), c.NotAccepted);
        QStringList said;
        double left = 0;
        const QStringList rows = this->Run(*m, {2024, 12, 31}, {kProcurement}, &said, nullptr, &left);
        EXPECT_EQ(rows.join('\n').toStdString(), (writeOff + c.Corrections).join('\n').toStdString()) << c.Kind << c.NotAccepted;
        EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        // Applied: 10.12 keeps what waits for the 120 still in stock.
        EXPECT_NEAR(left, 600, 0.001);
    }
}

// A group whose third analytic is not a contract, one whose contract names no supplier and one
// whose cards hold nothing are each named with their balance in the monitor and left on 10.12;
// the group after them is written off all the same.
TYPED_TEST(MonthCloseUSNAssets, ProcurementGroupsThatCannotBeWrittenOffAreNamedAndTheOthersGoOn)
{
    auto m = SimplifiedTaxEntity(this->Host(), "1", {2023, 1, 1});
    this->Materials(*m, QStringLiteral("НП"), false);
    const QString p = QString::number(m->LegalEntity);
    m->Element(QStringLiteral("DX"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
               {{QStringLiteral("CODE_"), QStringLiteral("ТX") + p}, {QStringLiteral("DESCR_"), QStringLiteral("Перевозка без поставщика")}});
    m->Element(QStringLiteral("M2"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
               {{QStringLiteral("CODE_"), QStringLiteral("ТМ2") + p}, {QStringLiteral("DESCR_"), QStringLiteral("Краска")}});
    const QStringList td = {QStringLiteral("T"), QStringLiteral("DT")};
    ASSERT_TRUE(m->Post({2024, 11, 21}, {{{QStringLiteral("10.12"), {QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("DX")}},
                                          {QStringLiteral("60.01"), td}, 70, "НП"},
                                         {{QStringLiteral("10.12"), {QStringLiteral("M2"), QStringLiteral("T"), QStringLiteral("DT")}},
                                          {QStringLiteral("60.01"), td}, 30, "НП"},
                                         {{QStringLiteral("10.12"), {QStringLiteral("M"), QStringLiteral("T")}},
                                          {QStringLiteral("60.01"), td}, 10, "НП"}}));
    QStringList said;
    const QStringList rows = this->Run(*m, {2024, 12, 31}, {kProcurement}, &said);
    const QStringList mtd = {QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("DT")};
    EXPECT_EQ(rows.join('\n').toStdString(), (QStringList{L("20", {"P", "C"}, "10.12", mtd, 250, QStringLiteral("Закрытие счетов ТЗР")),
                                                          L("44.01", {"P"}, "10.12", mtd, 150, QStringLiteral("Закрытие счетов ТЗР"))})
                                                 .join('\n')
                                                 .toStdString());
    const QString head = QStringLiteral("Закрытие месяца УСН, шаг \"Списание ТЗР на приобретение материалов\": ");
    QStringList expected = {
        head + QStringLiteral("по материалу \"M\" третья аналитика не договор; остаток 10.00 на счете 10.12 не списан."),
        head + QStringLiteral("в договоре \"Перевозка без поставщика\" не указан поставщик или договор поставщика; остаток 70.00 на счете 10.12 не "
                              "списан."),
        head + QStringLiteral("у материала \"Краска\" по договору \"DT\" нет количества в карточках регистра; остаток 30.00 на счете 10.12 не "
                              "списан."),
    };
    std::sort(said.begin(), said.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(said.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(MonthCloseUSNQuarters, QuartersAndYearlyPercentages)
{
    struct TQuarter
    {
        QDate X, ClosingEnd;
        int ToYearEnd, Elapsed;
    };
    const TQuarter quarters[] = {
        {{2024, 5, 20}, {2024, 6, 30}, 3, 1},  {{2024, 5, 20}, {2024, 9, 30}, 3, 2},  {{2024, 5, 20}, {2024, 12, 31}, 3, 3},
        {{2023, 6, 10}, {2024, 6, 30}, 4, 2},  {{2024, 7, 1}, {2024, 6, 30}, 0, 0},   {{2024, 3, 31}, {2024, 3, 31}, 4, 1},
        // Before 2006 a payment in a quarter's last month is spread from the next quarter.
        {{2005, 3, 15}, {2005, 6, 30}, 3, 1},  {{2005, 2, 15}, {2005, 6, 30}, 4, 2},
    };
    for (const TQuarter& q : quarters) {
        EXPECT_EQ(TMonthCloseUSN::QuarterCount(true, q.X, q.ClosingEnd), q.ToYearEnd) << q.X.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(TMonthCloseUSN::QuarterCount(false, q.X, q.ClosingEnd), q.Elapsed) << q.X.toString(Qt::ISODate).toStdString();
    }
    struct TPercent
    {
        int Life, Year, Transition, Percent;
    };
    const TPercent percents[] = {{0, 2024, 2024, 0},   {24, 2024, 2024, 100}, {24, 2025, 2024, 10}, {36, 2024, 2024, 100},
                                 {60, 2024, 2024, 50}, {60, 2025, 2024, 30},  {60, 2026, 2024, 20}, {60, 2027, 2024, 10},
                                 {181, 2024, 2024, 10}, {180, 2024, 2024, 50}};
    for (const TPercent& p : percents)
        EXPECT_EQ(TMonthCloseUSN::YearPercent(p.Life, p.Year, p.Transition), p.Percent) << p.Life << " " << p.Year;
}

// Assets put into service after the transition (1 January 2023): A1, a fixed asset in service
// since 10 May and paid 120000.00 on 20 May, is spread over the three quarters left (40000.00 in
// June, September and December, nothing in May); N1, an intangible asset in service since 20
// January, paid 60000.00 on 15 February, goes to У02.04 by quarters (15000.00); W1, written off
// like materials and in service before the quarter, is recognised for what was paid in it
// (5000.00 of June; 2000.00 of March was March's). A5 has no supplier and is named; Z1, with no
// write-off method, is passed over.
TYPED_TEST(MonthCloseUSNAssets, AssetsPutIntoServiceAfterTheTransitionAreSpreadOverTheQuartersLeft)
{
    auto m = this->AssetEntity({2023, 1, 1});
    this->Asset(*m, "A1", "01.01", "1", 60, {2024, 5, 10}, {2024, 5, 10});
    this->Asset(*m, "N1", "04.01", "1", 60, {2024, 1, 20}, {2024, 1, 20});
    this->Asset(*m, "W1", "01.01", "3", 12, {2024, 1, 15}, {2024, 1, 15});
    this->Asset(*m, "A5", "01.01", "1", 60, {2024, 4, 1}, {2024, 4, 1}, 0, 0, false);
    this->Asset(*m, "Z1", "01.01", "0", 60, {2024, 4, 1}, {2024, 4, 1});
    this->Pay(*m, {2024, 5, 20}, "A1", 120000);
    this->Pay(*m, {2024, 2, 15}, "N1", 60000);
    this->Pay(*m, {2024, 3, 5}, "W1", 2000);
    this->Pay(*m, {2024, 6, 5}, "W1", 5000);
    this->Pay(*m, {2024, 6, 6}, "Z1", 700);
    const QString part = QStringLiteral("Списана часть стоимости ОС");
    struct TCase
    {
        QDate Closing;
        QStringList Rows;
    };
    const TCase cases[] = {
        {{2024, 5, 31}, {}},
        {{2024, 6, 30},
         {L("У02.01", {"A1"}, "-", {}, 40000, part), L("У02.04", {"N1"}, "-", {}, 15000, part),
          L("У02.02", {}, "-", {}, 5000, QStringLiteral("Признан расход по МПЗ"))}},
        {{2024, 9, 30}, {L("У02.01", {"A1"}, "-", {}, 40000, part), L("У02.04", {"N1"}, "-", {}, 15000, part)}},
    };
    for (const TCase& c : cases) {
        QStringList said;
        std::unique_ptr<TDocument> doc;
        const QStringList rows = this->Run(*m, c.Closing, {kAssets}, &said, &doc);
        QStringList sorted = rows, expected = c.Rows;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted.join('\n').toStdString(), expected.join('\n').toStdString()) << c.Closing.toString(Qt::ISODate).toStdString();
        if (c.Rows.isEmpty())
            continue;
        EXPECT_EQ(said.join('\n').toStdString(),
                  "Закрытие месяца УСН, шаг \"Признание расходов на приобретение ОС и НМА\": основное средство \"A5\": не указан поставщик "
                  "или договор, расходы по нему не признаны.");
        // The source rows are numbered across the step.
        TDnDataSet* r = doc->Rows;
        QList<int> grids;
        for (r->ctClientDataSet1->First(); !r->ctClientDataSet1->Eof(); r->ctClientDataSet1->Next())
            grids << RefIdOf(r->GetFieldValue(QStringLiteral("_IDGRID_")));
        std::sort(grids.begin(), grids.end());
        QList<int> numbered;
        for (int i = 1; i <= grids.size(); ++i)
            numbered << i;
        EXPECT_EQ(grids, numbered);
    }
    // The object of taxation "income" recognises nothing.
    auto income = this->AssetEntity({2023, 1, 1}, "0");
    this->Asset(*income, "A1", "01.01", "1", 60, {2024, 5, 10}, {2024, 5, 10});
    this->Pay(*income, {2024, 5, 20}, "A1", 120000);
    EXPECT_TRUE(this->Run(*income, {2024, 6, 30}, {kAssets}).isEmpty());
}

// An asset acquired before the transition (1 January 2024), life 60 months: 50 % of its residual
// value in the year of the transition, spread over the year. B1 (residual 100000.00 of a tax cost
// of 100000.00) was paid in full before it: March recognises 1 × 100000 × 50 / 4 / 100 =
// 12500.00; with March's close posted, June recognises 2 × 12500.00 less those 12500.00. B2
// (residual 40000.00 of 80000.00) was paid 20000.00 before and 70000.00 after the transition:
// before, 20000 / 80000 × 40000 = 10000.00 attributed (March: 1250.00); after, 90000 / 80000 of
// it is more than the residual value, so the share is cut to the 30000.00 left (March: 3750.00).
// C1 has no residual value and is named.
TYPED_TEST(MonthCloseUSNAssets, AssetsAcquiredBeforeTheTransitionAreRecognisedByTheYearlyPercentage)
{
    auto m = this->AssetEntity({2024, 1, 1});
    this->Asset(*m, "B1", "01.01", "1", 60, {2022, 3, 1}, {2022, 3, 1}, 100000, 100000);
    this->Asset(*m, "B2", "01.01", "1", 60, {2023, 5, 1}, {2023, 5, 1}, 80000, 40000);
    this->Asset(*m, "C1", "01.01", "1", 60, {2023, 5, 1}, {2023, 5, 1}, 80000, 0);
    this->Pay(*m, {2022, 6, 10}, "B1", 100000);
    this->Pay(*m, {2023, 6, 10}, "B2", 20000);
    this->Pay(*m, {2024, 2, 10}, "B2", 70000);
    this->Pay(*m, {2023, 6, 10}, "C1", 80000);
    const QString text = QStringLiteral("Признан расход на приобретение ОС");
    QStringList said;
    std::unique_ptr<TDocument> march;
    QStringList rows = this->Run(*m, {2024, 3, 31}, {kAssets}, &said, &march);
    std::sort(rows.begin(), rows.end());
    QStringList expected = {L("У02.01", {"B1"}, "-", {}, 12500, text), L("У02.01", {"B2"}, "-", {}, 1250, text),
                            L("У02.01", {"B2"}, "-", {}, 3750, text)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(said.join('\n').toStdString(),
              "Закрытие месяца УСН, шаг \"Признание расходов на приобретение ОС и НМА\": основное средство \"C1\": приобретено до перехода "
              "на УСН, а стоимость или остаточная стоимость в налоговом учете не указана, расходы по нему не признаны.");
    ASSERT_TRUE(m->PostClose(*march));
    // June: 2 × the yearly quarter less what March recognised for the same paying document.
    rows = this->Run(*m, {2024, 6, 30}, {kAssets});
    std::sort(rows.begin(), rows.end());
    expected = {L("У02.01", {"B1"}, "-", {}, 12500, text), L("У02.01", {"B2"}, "-", {}, 1250, text),
                L("У02.01", {"B2"}, "-", {}, 3750, text)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows.join('\n').toStdString(), expected.join('\n').toStdString());
}

// A legal entity without a transition date gets a line and nothing else.
TYPED_TEST(MonthCloseUSNAssets, WithoutATransitionDateNothingIsRecognisedAndTheMonitorSaysWhy)
{
    TMonth m(this->Host(), false, {{QStringLiteral("ISRNOUSN_"), QStringLiteral("1")}, {QStringLiteral("USNTYPE_"), QStringLiteral("1")}});
    QStringList said;
    EXPECT_TRUE(this->Run(m, {2024, 6, 30}, {kAssets}, &said).isEmpty());
    EXPECT_EQ(said.join('\n').toStdString(),
              "Закрытие месяца УСН, шаг \"Признание расходов на приобретение ОС и НМА\": у юридического лица не указана дата перехода на "
              "УСН, расходы на приобретение ОС и НМА не признаны.");
}

}  // namespace tMonthCloseUSNAssets
