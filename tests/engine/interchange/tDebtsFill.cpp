// The debts document filled from the books without a window: the correspondence rules matched
// by a table of turnovers (first rule wins, the except lists on the shortened codes, the ",000"
// of the autonomous chart), the correspondences text against its golden file, and on both
// storages a month of entries classified into presented, written-off and debtor write-off sums
// with the opening balances carried from the latest posted debts document of the period.

#include "tInterchangeFixture.h"

#include "engine/documents/uDocument.h"
#include "engine/interchange/uDebtsFill.h"
#include "engine/interchange/uFillProgress.h"

#include <QFile>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;

namespace {

TEST(DebtsRules, TheFirstRuleThatPassesWins)
{
    ASSERT_EQ(Interchange::DebtsRules().size(), 84);
    struct TCase
    {
        const char *D, *d, *C, *c;
        bool Autonomous;
        int Rule;
    } cases[] = {
        {"401.20.2", "211", "302.11.1", "730", false, 0},
        {"302.11.1", "830", "303.01.1", "730", false, 1},
        {"302.11.1", "830", "304.02.1", "730", false, 31},
        {"105.36.1", "", "302.34.1", "", false, 33},
        {"401.20.2", "340", "302.34.1", "730", false, 35},
        // The except list: 302.11 (the credit code less two characters) is listed, so 32-35 pass it by.
        {"401.20.2", "", "302.11.1", "", false, -1},
        {"302.34.1", "", "304.05.1", "", false, 78},
        {"302.11.1", "", "304.05.1", "", false, -1},
        {"206.31.2", "", "304.05.1", "", false, 79},
        {"302.11.1", "830", "201.34.1", "610", false, 41},
        {"302.34.1", "830", "401.10.1", "173", false, 82},
        {"401.20.2", "273", "206.31.2", "660", false, 83},
        // A rule with a КОСГУ pattern never takes a side without КОСГУ.
        {"401.20.2", "", "302.11.1", "730", false, -1},
        // The autonomous chart: ",000" is added to the patterns of accounts other than 401 and 109.
        {"105.36.1", "000", "302.34.1", "000", true, 33},
        {"105.36.1", "", "302.34.1", "", true, -1},
        {"302.11.1", "000", "303.01.1", "000", true, 1},
        {"302.11.1", "000", "303.01.1", "000", false, -1},
        {"401.20.2", "000", "302.11.1", "730", true, -1},
    };
    for (const TCase& k : cases)
        EXPECT_EQ(Interchange::MatchDebtsRule(QString::fromUtf8(k.D), QString::fromUtf8(k.d), QString::fromUtf8(k.C),
                                              QString::fromUtf8(k.c), k.Autonomous),
                  k.Rule)
            << k.D << " " << k.d << " / " << k.C << " " << k.c << (k.Autonomous ? " autonomous" : "");
}

TEST(DebtsRules, TheCorrespondencesTextEqualsTheGoldenFile)
{
    QFile golden(QStringLiteral(DN_SOURCE_DIR "/tests/engine/interchange/golden/dk.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray text = Interchange::DebtsCorrespondencesText().toUtf8();
    EXPECT_EQ(text, golden.readAll());
    EXPECT_EQ(text.count("\n#"), 84) << "84 numbered lines, each after a heading or another line";
    EXPECT_EQ(text.count(":\n"), 4) << "four headings";
    EXPECT_TRUE(text.contains("#01   Дт. 302.11 830 Кт. 303.01 730(211)\n"));
}

template <bool Dbf>
class DebtsFill : public TInterchangeSuite<Dbf>
{
};

using DebtsFillFb = DebtsFill<false>;
using DebtsFillDbf = DebtsFill<true>;

// "counterparty|КОСГУ|SALDOB|SUMMESPRE|SUMMESOPL|SUMSPIS|SUM|SUMJAN1" of every row, sorted.
QStringList DebtsRows(TDocument& doc, const QMap<int, QString>& parties, const QMap<int, QString>& articles)
{
    QStringList out;
    auto m = [&doc](const char* c) { return QString::number(doc.Rows->GetFieldValue(QStringLiteral("_") + QLatin1String(c)).toDouble(), 'f', 2); };
    for (doc.Rows->First(); doc.Rows->Fetch();)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                   .arg(parties.value(RefIdOf(doc.Rows->GetFieldValue(QStringLiteral("_IDKAG_"))), QStringLiteral("-")),
                        articles.value(RefIdOf(doc.Rows->GetFieldValue(QStringLiteral("_IDKOSGU_"))), QStringLiteral("0")), m("SALDOB_"),
                        m("SUMMESPRE_"), m("SUMMESOPL_"), m("SUMSPIS_"), m("SUM_"), m("SUMJAN1_"));
    out.sort();
    return out;
}

void AddDebtsRow(TDocument& doc, int npp, int kag, int kosgu, double sum)
{
    TDnDataSet* rows = doc.Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.ConnectId));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(kag));
    rows->SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(kosgu));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
    rows->Post();
}

// The progress text: the whole part of the share done, never rounded up.
TEST(FillProgress, TheWholePercentOfTheShareDone)
{
    const struct
    {
        qsizetype Position, Count;
        const char* Text;
    } cases[] = {{1, 3, "Обороты - 33%"}, {2, 3, "Обороты - 66%"}, {3, 3, "Обороты - 100%"}, {1, 1000, "Обороты - 0%"},
                 {999, 1000, "Обороты - 99%"}, {5, 0, "Обороты - 0%"}, {7, 5, "Обороты - 100%"}};
    for (const auto& c : cases)
        EXPECT_EQ(Interchange::TFillProgress::Text(QStringLiteral("Обороты - "), c.Position, c.Count), QString::fromUtf8(c.Text))
            << c.Position << "/" << c.Count;
}

template <bool Dbf>
void FillAMonth(DebtsFill<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const QString& kind = kDebts;
    const int entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "Долги"}, {"DESCR_", "Долги"}, {"ELEMENT_", "1"}});
    const int a = host.AddRow(kParties, {{"CODE_", "П1"}, {"DESCR_", "Поставщик"}, {"INN_", "7701000001"}, {"ELEMENT_", "1"}});
    const int b = host.AddRow(kParties, {{"CODE_", "П2"}, {"DESCR_", "Дебитор"}, {"INN_", "7701000002"}, {"ELEMENT_", "1"}});
    const int a273 = host.AddRow(kEkr, {{"CODE_", "273"}, {"DESCR_", "КОСГУ 273"}, {"ELEMENT_", "1"}});
    const int a173 = host.AddRow(kEkr, {{"CODE_", "173"}, {"DESCR_", "КОСГУ 173"}, {"ELEMENT_", "1"}});
    const int a340 = host.BudgetArticle(QStringLiteral("340")), a730 = host.BudgetArticle(QStringLiteral("730")),
              a660 = host.BudgetArticle(QStringLiteral("660")), a830 = host.BudgetArticle(QStringLiteral("830"));
    const int kbk = host.BudgetCode(host.ExpenseCode());
    const int expenses = host.BudgetAccount(QStringLiteral("401.20.2")), supplies = host.BudgetAccount(QStringLiteral("105.36.1")),
              payables = host.BudgetAccount(QStringLiteral("302.34.1")), advances = host.BudgetAccount(QStringLiteral("206.31.2"));
    const QMap<int, QString> names{{a, "A"}, {b, "B"}}, articles{{a340, "340"}, {a273, "273"}, {a173, "173"}};
    PostEntries(entity, {{QDate(2024, 2, 5), expenses, {kbk, a340}, payables, {kbk, a730, a}, 100.00},   // rule 35
                         {QDate(2024, 2, 6), expenses, {kbk, a340}, payables, {kbk, a730, a}, 0.25},     // the same pair
                         {QDate(2024, 2, 7), supplies, {kbk, a340}, payables, {kbk, a730, a}, 50.00},    // rule 33
                         {QDate(2024, 2, 8), expenses, {kbk, a273}, advances, {kbk, a660, b}, 20.00},    // rule 83
                         {QDate(2024, 2, 9), payables, {kbk, a830, a}, expenses, {kbk, a173}, 7.00},     // rule 82
                         {QDate(2024, 3, 1), expenses, {kbk, a340}, payables, {kbk, a730, a}, 900.00}}); // not this month

    // Earlier posted debts documents: of 31 January (the latest) and of 15 January; a row without
    // counterparty comes first and the transfer still goes on.
    for (const auto& [day, sum] : {std::pair{15, 999.0}, std::pair{31, 30.0}}) {
        auto earlier = NewDocument(kind, QDate(2024, 1, day), QStringLiteral("Д-%1").arg(day), entity);
        AddDebtsRow(*earlier, 1, 0, a340, 5.0);
        AddDebtsRow(*earlier, 2, a, a340, sum);
        AddDebtsRow(*earlier, 3, b, 0, 44.0);
        ASSERT_NE(WritePostedDocument(*earlier, {}, {}), 0);
    }
    auto doc = NewDocument(kind, QDate(2024, 2, 29), QStringLiteral("Д-2"), entity);
    QStringList messages;
    TStatusTexts status(host);
    Interchange::TDebtsFillResult r = Interchange::FillDebtsFromBooks(doc.get(), nullptr, [&messages](const QString& m) { messages << m; });
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Turnovers, 4);
    // The status line: the four turnovers of the first pass, then the balances of the four rows,
    // and an empty line at the end.
    EXPECT_EQ(status.Take(), (QStringList{"Обороты - 25%", "Обороты - 50%", "Обороты - 75%", "Обороты - 100%",
                                          "Сальдо на начало - 25%", "Сальдо на начало - 50%", "Сальдо на начало - 75%",
                                          "Сальдо на начало - 100%", "Сальдо на конец - 25%", "Сальдо на конец - 50%",
                                          "Сальдо на конец - 75%", "Сальдо на конец - 100%", "", ""}));
    // Worked out by hand: A 340 presented 100.25 over a balance of 30; A without КОСГУ (the
    // settings of 302.34 name none) presented 50; A 173 written off 7; B 273 debtor write-off −20.
    EXPECT_EQ(DebtsRows(*doc, names, articles), (QStringList{"A|0|0.00|50.00|0.00|0.00|50.00|0.00", "A|173|0.00|0.00|0.00|7.00|-7.00|0.00",
                                                   "A|340|30.00|100.25|0.00|0.00|130.25|0.00",
                                                   "B|273|0.00|0.00|0.00|-20.00|20.00|0.00"}));
    EXPECT_TRUE(messages.contains(QStringLiteral("Предъявлено - 100.25 (#35 401;;302;;;1;;302.11.1,302.12.1,302.13.1,303.01.1;;)")))
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Списана дебиторская задолженность - 20.00 (#83 401;273;206;660;;4;;;;)")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Списана кредиторская задолженность - 7.00 (#82 302;830;401;173;;3;;;;)")));
    EXPECT_EQ(messages.size(), 4);

    // A January document carries the balances of the previous year, also into SUMJAN1_.
    auto december = NewDocument(kind, QDate(2023, 12, 28), QStringLiteral("Д-12"), entity);
    AddDebtsRow(*december, 1, a, a340, 11.0);
    ASSERT_NE(WritePostedDocument(*december, {}, {}), 0);
    auto january = NewDocument(kind, QDate(2024, 1, 20), QStringLiteral("Д-1"), entity);
    AddDebtsRow(*january, 1, a, a340, 0.0);
    EXPECT_NE(Interchange::TransferDebtsBalances(january.get()), 0);
    EXPECT_EQ(status.Take(), (QStringList{"Сальдо на начало - 100%", "Сальдо на конец - 100%", ""}));
    EXPECT_EQ(DebtsRows(*january, names, articles), QStringList{"A|340|11.00|0.00|0.00|0.00|11.00|11.00"});

    // The row formulas.
    doc->Rows->First();
    doc->Rows->Edit();
    for (const auto& [c, v] : {std::pair{"_SUMJANPST_", 100.0}, {"_SUMJANDEC_", 50.0}, {"_SUMJAN1_", 30.0}, {"_SUMMESPRE_", 40.0},
                               {"_SUMMESOPL_", 10.0}, {"_SUMSPIS_", 5.0}})
        doc->Rows->SetFieldValue(QString::fromLatin1(c), cds::Value(v));
    Interchange::RecalcDebtsOpening(doc->Rows);
    Interchange::RecalcDebtsClosing(doc->Rows);
    EXPECT_DOUBLE_EQ(doc->Rows->GetFieldValue(QStringLiteral("_SALDOB_")).toDouble(), 120.0);
    EXPECT_DOUBLE_EQ(doc->Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 145.0);
    doc->Rows->Post();

    // No date: refused.
    SetValue(doc->JournalRecord, "_DOCDATE_", cds::Value());
    r = Interchange::FillDebtsFromBooks(doc.get(), nullptr, {});
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, QStringLiteral("Заполните дату документа, для автоматического заполнения"));
}

// A tax analytic on the payables names the counterparty through the tax's own (_IDKAGUO_): the
// turnover of a tax with one goes to it, the one of a tax without is refused and said so.
template <bool Dbf>
void FillTaxes(DebtsFill<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const int entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "Налоги"}, {"DESCR_", "Налоги"}, {"ELEMENT_", "1"}});
    const int office = host.AddRow(kParties, {{"CODE_", "ФНС"}, {"DESCR_", "Налоговая"}, {"INN_", "7701000009"}, {"ELEMENT_", "1"}});
    const QString taxes = QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ");
    const int named = host.AddRow(taxes, {{"CODE_", "1"}, {"DESCR_", "Налог на имущество"}, {"IDKAGUO_", office}, {"ELEMENT_", "1"}});
    const int unnamed = host.AddRow(taxes, {{"CODE_", "2"}, {"DESCR_", "Транспортный налог"}, {"ELEMENT_", "1"}});
    ASSERT_NE(named, 0);
    ASSERT_NE(unnamed, 0);
    const int a340 = host.BudgetArticle(QStringLiteral("340")), a730 = host.BudgetArticle(QStringLiteral("730"));
    const int kbk = host.BudgetCode(host.ExpenseCode());
    const int expenses = host.BudgetAccount(QStringLiteral("401.20.2")), payables = host.BudgetAccount(QStringLiteral("302.34.1"));
    TAccountAnalyticForAWhile taxLevel(payables, 4, taxes);
    ASSERT_TRUE(taxLevel.Ok);
    PostEntries(entity, {{QDate(2024, 4, 3), expenses, {kbk, a340}, payables, {kbk, a730, 0, named}, 12.00},
                         {QDate(2024, 4, 4), expenses, {kbk, a340}, payables, {kbk, a730, 0, unnamed}, 5.00}});
    auto doc = NewDocument(kDebts, QDate(2024, 4, 30), QStringLiteral("Н-4"), entity);
    QStringList messages;
    Interchange::TDebtsFillResult r = Interchange::FillDebtsFromBooks(doc.get(), nullptr, [&messages](const QString& m) { messages << m; });
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_TRUE(r.ShowMonitor);
    // Only the tax with its counterparty gives a row (КОСГУ from the expense side of 401).
    EXPECT_EQ(DebtsRows(*doc, {{office, "ФНС"}}, {{a340, "340"}}), QStringList{"ФНС|340|0.00|12.00|0.00|0.00|12.00|0.00"});
    const QString rule = QStringLiteral("(#35 401;;302;;;1;;302.11.1,302.12.1,302.13.1,303.01.1;;)");
    EXPECT_TRUE(messages.contains(QStringLiteral("Предъявлено - 12.00 ") + rule + QStringLiteral(" налог \"Налог на имущество\" ")))
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("По налогу \"Транспортный налог\" не задан контрагент. Дт. 401  Кт. 302 ")))
        << messages.join('\n').toStdString();
}

}  // namespace

TEST_F(DebtsFillFb, AMonthOfEntriesByTheRulesWithTheBalancesCarried) { FillAMonth(*this); }
TEST_F(DebtsFillDbf, AMonthOfEntriesByTheRulesWithTheBalancesCarried) { FillAMonth(*this); }
TEST_F(DebtsFillFb, ATaxAnalyticNamesTheCounterpartyThroughTheTax) { FillTaxes(*this); }
TEST_F(DebtsFillDbf, ATaxAnalyticNamesTheCounterpartyThroughTheTax) { FillTaxes(*this); }
