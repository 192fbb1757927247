// The debts of an institution from a month of wage, tax, accountable-person and utilities entries
// on both storages, built once per storage: the fill classifies them by the wage rules (salary
// presented to the employees by the rule's INN, personal income tax presented to the tax office
// named by the tax and deducted from the employees, transfers to a third party by its INN, salary
// paid in cash), the accountable persons' purchase of the third pass, a tax without its office
// refused and said so, and utilities presented and paid by detail; the rows equal the values
// worked out by hand and, per account pair, hledger's turnovers over the entries exported as a
// journal. The debts document is posted and feeds the utilities document ("Сальдо" from the
// February one), which is posted, written as a "KZ" exchange file and loaded by a head
// organisation on the other storage; the rows each side stored, read by isql-fb and
// python3-dbfread, are the same.

#include "tInterchangeFixture.h"

#include "core/references/uAccount.h"
#include "core/util/uTextUtils.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uDebtsFill.h"
#include "engine/interchange/uUpLoadDocument.h"
#include "engine/interchange/uUtilityDebtsFill.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <map>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;
using Interchange::TUpLoadDocument;

namespace {

const QString kChainUtilities = QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ");
const QString kBudgetChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
const QString kTaxes = QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ");
const QString kChainDetailBook = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");
const QString kKbk = QStringLiteral("СПРАВОЧНИК.КБК");

// The institution's books and its month of entries on one storage.
struct TWorld
{
    int Entity = 0;
    QString Code;   // the institution's reporting code
    int Employees = 0, Office = 0, Union = 0, Accountable = 0, Heat = 0, Water = 0;
    int IncomeTax = 0, NoOfficeTax = 0;
    int K211 = 0, K223 = 0, K340 = 0, D001 = 0, D003 = 0;
    TAppropriationBooks Limits;
    std::map<QString, int> Accounts;   // the added accounts by code
    QString Journal;                    // the entries exported for hledger
    QString Failure;
};

QTemporaryDir& Outbox()
{
    static QTemporaryDir dir;
    return dir;
}

// The counterparty of the INN the rules name: the one the fill finds (the first with it), added
// when the book has none.
int PartyWithInn(tDocumentsHost::TDocumentsHost& host, const char* inn, const char* name)
{
    TDnDataSet parties(nullptr, kParties, -1);
    parties.AddFieldCondition(QStringLiteral("_INN_"), cds::Value(QString::fromLatin1(inn)));
    int first = 0;
    if (parties.IsReady && parties.Open())
        for (parties.First(); parties.Fetch();) {
            const int id = RefIdOf(parties.GetFieldValue(QStringLiteral("_ID_")));
            if (first == 0 || id < first)
                first = id;
        }
    if (first != 0)
        return first;
    return host.AddRow(kParties, {{"CODE_", QString::fromLatin1(inn)}, {"DESCR_", QString::fromUtf8(name)}, {"INN_", QString::fromLatin1(inn)},
                                  {"ELEMENT_", "1"}});
}

template <bool Dbf>
class DebtsChain : public TInterchangeSuite<Dbf>
{
public:
    static inline std::map<QString, TWorld> Worlds;
    static inline std::map<QString, int> Heads;
    tDocumentFixture::TDocumentsDb& Database() { return *this->Db; }

    // The world of this storage, made at the first call (in budget mode, which the caller holds).
    const TWorld& World()
    {
        auto& host = this->Host();
        TWorld& w = Worlds[host.Kind];
        if (w.Entity != 0 || !w.Failure.isEmpty())
            return w;
        w.Failure = QStringLiteral("the world was not made");
        w.Code = Dbf ? QStringLiteral("УЧР2") : QStringLiteral("УЧР1");
        w.Entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                               {{"CODE_", "Школа-ЖКХ"}, {"DESCR_", "Школа-ЖКХ"}, {"CODEVSO_", w.Code}, {"ELEMENT_", "1"}});
        const int other = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "Сосед"}, {"DESCR_", "Сосед"}, {"ELEMENT_", "1"}});
        w.Employees = PartyWithInn(host, "1230201001", "Работники учреждения");
        w.Union = PartyWithInn(host, "1230201023", "Профсоюз");
        w.Accountable = PartyWithInn(host, "1220801030", "Подотчетные лица");
        w.Office = host.AddRow(kParties, {{"CODE_", "ИФНС-7"}, {"DESCR_", "Инспекция № 7"}, {"INN_", "7707000007"}, {"ELEMENT_", "1"}});
        // The suppliers as a head organisation of this storage may have added them already.
        w.Heat = PartyWithInn(host, "7702000001", "Городская теплосеть");
        w.Water = PartyWithInn(host, "7702000003", "Водоканал");
        w.IncomeTax = host.AddRow(kTaxes, {{"CODE_", "13"}, {"DESCR_", "НДФЛ"}, {"IDKAGUO_", w.Office}, {"ELEMENT_", "1"}});
        w.NoOfficeTax = host.AddRow(kTaxes, {{"CODE_", "99"}, {"DESCR_", "Налог без инспекции"}, {"ELEMENT_", "1"}});
        w.Limits = PrepareAppropriationBooks(host);
        w.K211 = CodeOrAdd(host, kEkr, "211", "Заработная плата");
        w.K223 = CodeOrAdd(host, kEkr, "223", "Коммунальные услуги");
        w.K340 = host.BudgetArticle(QStringLiteral("340"));
        w.D001 = CodeOrAdd(host, kChainDetailBook, "001", "Теплоснабжение");
        w.D003 = CodeOrAdd(host, kChainDetailBook, "003", "Водоснабжение");
        const int k610 = host.BudgetArticle(QStringLiteral("610")), k660 = host.BudgetArticle(QStringLiteral("660")),
                  k730 = host.BudgetArticle(QStringLiteral("730")), k830 = host.BudgetArticle(QStringLiteral("830"));
        const int kbk = host.BudgetCode(host.ExpenseCode());

        // The settlement accounts the wage and utilities rules name, beside the fixture's chart
        // (ids of their own range); their analytics: КБК, КОСГУ and the third book.
        int nextId = 96001;
        auto account = [&](const char* code, const char* activity, std::initializer_list<QString> books) {
            const QString c = QString::fromLatin1(code);
            const QString parent = c.section(QLatin1Char('.'), 0, -2);
            const int parentId = w.Accounts.count(parent) ? w.Accounts[parent] : host.BudgetAccount(parent);
            QVariantMap row{{"ID_", nextId}, {"CODE_", c}, {"DESCR_", c}, {"PARENT_", parentId}, {"LVL_", int(c.count(QLatin1Char('.'))) + 1},
                            {"ELEMENT_", books.size() ? "1" : "0"}, {"DEL_", "0"}, {"IFIN_", books.size() ? "ВБ" : ""},
                            {"ACTIVITY_", QString::fromLatin1(activity)}};
            int n = 0;
            for (const QString& book : books)
                row.insert(QStringLiteral("IDSC%1_").arg(++n), CatalogueIdOfKey(book));
            EXPECT_EQ(host.AddRow(kBudgetChart, row), nextId) << code;
            w.Accounts[c] = nextId;
            return nextId++;
        };
        account("302.11", "2", {});
        const int wages = account("302.11.2", "2", {kKbk, kEkr, kParties});
        account("302.23", "2", {});
        const int utilities = account("302.23.2", "2", {kKbk, kEkr, kParties});
        account("303.01", "2", {});
        const int incomeTax = account("303.01.2", "2", {kKbk, kEkr, kTaxes});
        account("304", "2", {});
        account("304.02", "2", {});
        const int thirdParties = account("304.02.2", "2", {kKbk, kEkr, kParties});
        account("304.05", "2", {});
        const int treasury = account("304.05.2", "2", {kKbk, kEkr, kChainDetailBook});
        account("201.34", "1", {});
        const int cash = account("201.34.2", "1", {kKbk, kEkr});
        account("208", "1", {});
        account("208.34", "1", {});
        const int accountable = account("208.34.2", "1", {kKbk, kEkr, kParties});
        const int utilityCosts = account("401.20.3", "1", {kKbk, kEkr, kChainDetailBook});
        // The КОСГУ of the rows whose rule names none and whose correspondent side is no 401 or 304.05.
        for (const auto& [group, article] : {std::pair{"302.11", w.K211}, std::pair{"208.34", w.K340}})
            host.AddRow(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"),
                        {{"CODE_", QString::fromLatin1(group)}, {"IDACC_", w.Accounts[QString::fromLatin1(group)]}, {"IDRKOSGU_", article},
                         {"ELEMENT_", "1"}, {"DEL_", "0"}});
        host.RefreshChartOfAccounts();
        if (TAppConsole* console = AppConsole())
            console->RefreshCachedDataSets();

        const int expenses = host.BudgetAccount(QStringLiteral("401.20.2")), supplies = host.BudgetAccount(QStringLiteral("105.36.2"));
        auto a = [kbk](int kosgu, int third = 0) { return std::array<int, 5>{kbk, kosgu, third, 0, 0}; };
        PostEntries(w.Entity, {
            {QDate(2024, 3, 5), expenses, a(w.K211), wages, a(k730, w.Employees), 1000.00},        // #0 salary
            {QDate(2024, 3, 6), wages, a(k830, w.Employees), incomeTax, a(k730, w.IncomeTax), 130.00},   // #1 the tax, deducted
            {QDate(2024, 3, 6), wages, a(k830, w.Employees), incomeTax, a(k730, w.NoOfficeTax), 3.00},   // #1 no office: refused
            {QDate(2024, 3, 7), wages, a(k830, w.Employees), thirdParties, a(k730, w.Union), 10.00},     // #31
            {QDate(2024, 3, 8), wages, a(k830, w.Employees), cash, a(k610), 860.00},                      // #41 paid
            {QDate(2024, 3, 12), supplies, a(w.K340), accountable, a(k660, w.Accountable), 25.50},       // #36, third pass
            {QDate(2024, 3, 15), utilityCosts, a(w.K223, w.D001), utilities, a(k730, w.Heat), 400.00},   // #35 heat
            {QDate(2024, 3, 15), utilityCosts, a(w.K223, w.D003), utilities, a(k730, w.Water), 120.00},  // #35 water
            {QDate(2024, 3, 20), utilities, a(k830, w.Heat), treasury, a(w.K223, w.D001), 300.00},       // #78 heat paid
            {QDate(2024, 4, 2), expenses, a(w.K211), wages, a(k730, w.Employees), 999.00},          // after the month
        });
        PostEntries(other, {{QDate(2024, 3, 5), expenses, a(w.K211), wages, a(k730, w.Employees), 555.00}});   // another entity

        // February's utilities document: the heat supplier's figures since January.
        auto february = NewDocument(kChainUtilities, QDate(2024, 2, 29), QStringLiteral("К-2"), w.Entity);
        february->Rows->Insert();
        february->Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(february->ConnectId));
        for (const auto& [column, value] : {std::pair{"_NPP_", 1.0}, {"_IDKAG_", double(w.Heat)}, {"_IDLIMKIND_", double(w.Limits.Heat)},
                                           {"_SUMTAX_", 2.0}, {"_SUMP_", 50.0}, {"_SUMOCUR_", 20.0}, {"_SUMJAN_", 5.0}, {"_SUMZCUR_", 35.0}})
            february->Rows->SetFieldValue(QString::fromLatin1(column), cds::Value(value));
        february->Rows->Post();
        if (WritePostedDocument(*february, {}, {}) == 0)
            return w;

        // The entries as hledger reads them (the export the totals tool runs).
        w.Journal = QDir(Outbox().path()).filePath(QStringLiteral("entries-%1.journal").arg(host.Kind));
        TLedgerJournalExport exporter;
        if (!exporter.WriteFile(w.Journal)) {
            w.Failure = exporter.Error;
            return w;
        }
        w.Failure.clear();
        return w;
    }

    // hledger's balance of the account's postings of the institution in March, by the value of
    // the tag (pivot), in kopecks; `query` narrows the postings further.
    std::map<QString, qint64> Hledger(const TWorld& w, const QString& account, const QString& pivot, const QString& query = {})
    {
        QStringList args{QStringLiteral("-f"), w.Journal, QStringLiteral("balance"), QStringLiteral("acct:^%1$").arg(QRegularExpression::escape(account)),
                         QStringLiteral("tag:entity=^%1$").arg(w.Entity), QStringLiteral("-b"), QStringLiteral("2024-03-01"),
                         QStringLiteral("-e"), QStringLiteral("2024-04-01"), QStringLiteral("--pivot"), pivot, QStringLiteral("--flat"),
                         QStringLiteral("-N"), QStringLiteral("-O"), QStringLiteral("csv")};
        if (!query.isEmpty())
            args << query;
        QProcess p;
        // hledger reads the journal by the locale: UTF-8 whatever the caller's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("hledger"), args);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        std::map<QString, qint64> out;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char(','));
            if (f.size() < 2 || f[0] == QLatin1String("\"account\""))
                continue;
            QString amount = f[1];
            amount.remove(QLatin1Char('"')).remove(TLedgerJournalExport::kNationalCommodity).remove(QLatin1Char(' '));
            out[f[0].mid(1, f[0].size() - 2)] += qRound64(amount.toDouble() * 100);
        }
        return out;
    }
};

using DebtsChainFb = DebtsChain<false>;
using DebtsChainDbf = DebtsChain<true>;

QString Money(qint64 kopecks)
{
    return QString::number(kopecks / 100.0, 'f', 2);
}

// "party|КОСГУ|detail|SUMMESPRE|SUMMESOPL|SUMSPIS|SUM" of every row, sorted.
QStringList DebtsRowsOf(TDocument& doc, const TWorld& w)
{
    const std::map<int, QString> parties{{w.Employees, "работники"}, {w.Office, "инспекция"}, {w.Union, "профсоюз"},
                                         {w.Accountable, "подотчетные"}, {w.Heat, "тепло"}, {w.Water, "вода"}};
    const std::map<int, QString> articles{{w.K211, "211"}, {w.K223, "223"}, {w.K340, "340"}}, details{{w.D001, "001"}, {w.D003, "003"}};
    auto name = [](const std::map<int, QString>& m, const cds::Value& v) {
        const int id = RefIdOf(v);
        return id == 0 ? QString() : m.count(id) ? m.at(id) : QStringLiteral("?%1").arg(id);
    };
    auto sum = [&doc](const char* c) { return QString::number(doc.Rows->GetFieldValue(QStringLiteral("_") + QLatin1String(c)).toDouble(), 'f', 2); };
    QStringList out;
    for (doc.Rows->First(); doc.Rows->Fetch();)
        out << QStringList{name(parties, doc.Rows->GetFieldValue(QStringLiteral("_IDKAG_"))),
                           name(articles, doc.Rows->GetFieldValue(QStringLiteral("_IDKOSGU_"))),
                           name(details, doc.Rows->GetFieldValue(QStringLiteral("_IDDKOSGU_"))), sum("SUMMESPRE_"), sum("SUMMESOPL_"),
                           sum("SUMSPIS_"), sum("SUM_")}
                   .join(QLatin1Char('|'));
    out.sort();
    return out;
}

// The month's debts document of the institution, filled from the books.
template <bool Dbf>
std::unique_ptr<TDocument> FilledDebts(DebtsChain<Dbf>& t, const TWorld& w, QStringList& messages)
{
    auto doc = NewDocument(kDebts, QDate(2024, 3, 31), QStringLiteral("Д-3"), w.Entity);
    const Interchange::TDebtsFillResult r =
        Interchange::FillDebtsFromBooks(doc.get(), nullptr, [&messages](const QString& m) { messages << m; });
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_TRUE(r.ShowMonitor) << "the tax without its office is said";
    return doc;
}

template <bool Dbf>
void WagesTaxesAndUtilities(DebtsChain<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    const TWorld& w = t.World();
    ASSERT_TRUE(w.Failure.isEmpty()) << w.Failure.toStdString();
    QStringList messages;
    auto doc = FilledDebts(t, w, messages);
    const QString said = messages.join('\n');
    // Worked out by hand: the employees were presented 1000.00 of salary less the tax of 130.00
    // the office was presented, and paid 860.00 in cash; the union 10.00 by its INN; the
    // accountable persons 25.50 (КОСГУ of the settings of 208.34); heat 400.00 presented and
    // 300.00 paid, water 120.00. The tax without office (3.00), April's salary and the other
    // entity's count nowhere.
    const QStringList byHand{"вода|223|003|120.00|0.00|0.00|120.00",        "инспекция|211||130.00|0.00|0.00|130.00",
                             "подотчетные|340||25.50|0.00|0.00|25.50",       "профсоюз|211||10.00|0.00|0.00|10.00",
                             "работники|211||870.00|860.00|0.00|10.00",      "тепло|223|001|400.00|300.00|0.00|100.00"};
    EXPECT_EQ(DebtsRowsOf(*doc, w), byHand) << said.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Вычтен НДФЛ - 130.00, КОСГУ 211"))) << said.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Предъявлено - 130.00 (#1 302.11;830;303.01;730;;1;211;;1230201001;) налог \"НДФЛ\" ")))
        << said.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("По налогу \"Налог без инспекции\" не задан контрагент. Дт. 302.11 830 Кт. 303.01 730")))
        << said.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Предъявлено - 10.00 (#31 302.11;830;304.02;730;1230201023;1;211;;;)"))) << said.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Оплачено - 860.00 (#41 302.11;830;201.34;610;1230201001;2;;;;)"))) << said.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Предъявлено - 25.50 (#36 105;340;208;660;1220801030;1;;;;)"))) << said.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Оплачено - 300.00 (#78 302;;304.05;;;2;;302.11.1,302.12.1,302.13.1,303.01.1;;)")))
        << said.toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("(#0 401.20;211;302.11;730;1230201001;1;;;;)")).size(), 1) << said.toStdString();

    // The same rows from hledger's turnovers per account pair over the exported entries.
    const QString tax = QString::number(w.IncomeTax), heat = QString::number(w.Heat), water = QString::number(w.Water);
    std::map<QString, qint64> wages = t.Hledger(w, QStringLiteral("302.11.2"), QStringLiteral("corr"));
    std::map<QString, qint64> taxes = t.Hledger(w, QStringLiteral("303.01.2"), QStringLiteral("a3"));
    std::map<QString, qint64> accountable = t.Hledger(w, QStringLiteral("208.34.2"), QStringLiteral("corr"));
    std::map<QString, qint64> presented = t.Hledger(w, QStringLiteral("302.23.2"), QStringLiteral("a3"), QStringLiteral("tag:corr=^401"));
    std::map<QString, qint64> paid = t.Hledger(w, QStringLiteral("302.23.2"), QStringLiteral("a3"), QStringLiteral("tag:corr=^304.05"));
    EXPECT_EQ(wages[QStringLiteral("303.01.2")], -taxes[tax] - taxes[QString::number(w.NoOfficeTax)]) << "both taxes were withheld";
    const QStringList fromHledger{
        "вода|223|003|" + Money(-presented[water]) + "|0.00|0.00|" + Money(-presented[water]),
        "инспекция|211||" + Money(-taxes[tax]) + "|0.00|0.00|" + Money(-taxes[tax]),
        "подотчетные|340||" + Money(-accountable[QStringLiteral("105.36.2")]) + "|0.00|0.00|" + Money(-accountable[QStringLiteral("105.36.2")]),
        "профсоюз|211||" + Money(wages[QStringLiteral("304.02.2")]) + "|0.00|0.00|" + Money(wages[QStringLiteral("304.02.2")]),
        "работники|211||" + Money(-wages[QStringLiteral("401.20.2")] + taxes[tax]) + '|' + Money(wages[QStringLiteral("201.34.2")]) +
            "|0.00|" + Money(-wages[QStringLiteral("401.20.2")] + taxes[tax] - wages[QStringLiteral("201.34.2")]),
        "тепло|223|001|" + Money(-presented[heat]) + '|' + Money(paid[heat]) + "|0.00|" + Money(-presented[heat] - paid[heat]),
    };
    EXPECT_EQ(fromHledger, byHand) << "the fixture's turnovers as hledger sees them";
}

// Stored utilities rows with the limit kind (the second column) named as the test names it: each
// storage has ids of its own.
QStringList UtilityRowsAsSent(const QStringList& stored, const std::map<int, QString>& kinds)
{
    QStringList out;
    for (const QString& row : stored) {
        QStringList f = row.split(QLatin1Char('|'));
        if (f.size() > 1)
            f[1] = kinds.count(f[1].toInt()) ? kinds.at(f[1].toInt()) : QStringLiteral("?") + f[1];
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

const QStringList kUtilityColumns{"NPP_",     "IDLIMKIND_", "FORMID_", "SUMTAX_", "SUMPM_",   "SUMOCURM_",
                                  "SUMPS_",   "SUMOCURS_",  "SUMJAN_", "SUMP_",   "SUMOCUR_", "SUMZCUR_"};

template <bool Dbf>
void DebtsToUtilitiesToTheOtherStorage(DebtsChain<Dbf>& t)
{
    auto& host = t.Host();
    QString file;
    QStringList sent;
    {
        TBudgetMode budget(host);
        ASSERT_TRUE(budget.Ok);
        const TWorld& w = t.World();
        ASSERT_TRUE(w.Failure.isEmpty()) << w.Failure.toStdString();
        QStringList messages;
        auto debts = FilledDebts(t, w, messages);
        const int debtsId = WritePostedDocument(*debts, {}, {});
        ASSERT_NE(debtsId, 0);
        // Taken back once the utilities are filled, so that the month's debts of the other test
        // carry no balance from it whichever runs first.
        const auto unposted = qScopeGuard([&debts] {
            SetValue(debts->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("0")));
            EXPECT_TRUE(debts->ApplyDocument(false));
        });

        // The utilities document of the month: one row per utilities row of the debts, then the
        // opening figures of February.
        auto doc = NewDocument(kChainUtilities, QDate(2024, 3, 31), QStringLiteral("К-3"), w.Entity);
        const Interchange::TUtilityFillResult r = Interchange::FillUtilityDebtsFromDebts(doc.get());
        EXPECT_EQ(r.Source, debtsId);
        EXPECT_EQ(r.RowsAdded, 2);
        EXPECT_NE(Interchange::TransferUtilityBalances(doc.get()), 0) << "February's document is the source";
        // Heat: 400.00 presented and 300.00 paid in March over 50.00 and 20.00 since January and
        // a debt of 5.00 at its start: 5 + 450 − 320 = 135; the tariff 2.00 carried gives 200
        // units. Water: 120.00 presented, nothing before.
        EXPECT_DOUBLE_EQ(doc->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 255.0);
        const int id = WritePostedDocument(*doc, {}, {});
        ASSERT_NE(id, 0);
        sent = UtilityRowsAsSent(StoredColumns(host, t.Database(), QStringLiteral("DOCT2207"), id, kUtilityColumns),
                                 {{w.Limits.Heat, "heat"}, {w.Limits.Water, "water"}});
        EXPECT_EQ(sent, (QStringList{"1|heat|2207|2.00|400.00|300.00|50.00|20.00|5.00|450.00|320.00|135.00",
                                     "2|water|2207|0.00|120.00|0.00|0.00|0.00|0.00|120.00|0.00|120.00"}));

        // Written out as an institution does.
        SetOrgType(host, 1);
        TUpLoadDocument::ChooseFolderRoute() = [](const QString&, const QString&, bool* cancelled) {
            *cancelled = false;
            return Outbox().path();
        };
        const auto route = qScopeGuard([] { TUpLoadDocument::ChooseFolderRoute() = nullptr; });
        TUpLoadDocument writer;
        ASSERT_TRUE(writer.Upload(doc.get())) << writer.FErrorText.toStdString();
        EXPECT_EQ(writer.FFileName, QStringLiteral("KZ240331.") + w.Code);
        file = QDir(writer.FFolder).filePath(writer.FFileName);
        QProcess check;
        check.start(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/engine/interchange/check_exchange_file.py"), file});
        check.waitForFinished(60000);
        EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = Win1251ToStr(f.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nКодУчр=") + w.Code + QStringLiteral("\r\n"))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("\r\nИДФОРМЫ=2207\r\n")), 2) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nНАИМЕНОВАНИЕ_КОНТРАГЕНТА=Городская теплосеть\r\n"))) << text.toStdString();
    }

    // The head organisation of the other storage loads the file into its utilities document of
    // the institution.
    const QString own = host.Kind, otherKind = Dbf ? QStringLiteral("INTERBASE") : QStringLiteral("DBF");
    const auto back = qScopeGuard([own] { SharedDb(own); });
    TDocumentsDb* other = SharedDb(otherKind);
    ASSERT_TRUE(other->Failure.isEmpty()) << other->Failure.toStdString();
    auto& head = *other->Host;
    PrepareBooksOnce(head);
    const TAppropriationBooks limits = PrepareAppropriationBooks(head);
    // The head knows the suppliers by their INN.
    const int heat = PartyWithInn(head, "7702000001", "Городская теплосеть"), water = PartyWithInn(head, "7702000003", "Водоканал");
    const QString code = file.section(QLatin1Char('.'), -1);
    const int institution = CodeOrAdd(head, kParties, code.toUtf8().constData(), "Школа-ЖКХ");
    int& headEntity = DebtsChain<Dbf>::Heads[otherKind];
    if (headEntity == 0)
        headEntity = head.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "Управление ЖКХ"}, {"DESCR_", "Управление ЖКХ"}, {"ELEMENT_", "1"}});
    SetOrgType(head, 0);
    const auto institutionAgain = qScopeGuard([&head] { SetOrgType(head, 1); });
    auto received = NewDocument(kChainUtilities, QDate(2024, 4, 2), QStringLiteral("Г-3"), headEntity);
    ASSERT_TRUE(received->ApplyDocument(false));
    const int id = RefIdOf(received->JournalValue(QStringLiteral("_ID_")));
    {
        TScriptedMessageBoxes none;
        TLoadDocument loader;
        ASSERT_TRUE(loader.LoadFromFile(received.get(), file, QString())) << loader.LastError.toStdString();
    }
    ASSERT_TRUE(received->ApplyDocument(false));
    EXPECT_EQ(received->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 3, 31)) << "dated by the file";
    EXPECT_EQ(RefIdOf(received->JournalValue(QStringLiteral("_IDKAG_"))), institution) << "the institution by its code";
    // Read back by the other storage's reader: the rows sent, the limit kinds found by code.
    EXPECT_EQ(UtilityRowsAsSent(StoredColumns(head, *other, QStringLiteral("DOCT2207"), id, kUtilityColumns),
                                {{limits.Heat, "heat"}, {limits.Water, "water"}}),
              sent);
    // The suppliers travel by INN and name; the head's own supplier of the INN is linked.
    EXPECT_EQ(StoredColumns(head, *other, QStringLiteral("DOCT2207"), id, {"NPP_", "CODEKAG_", "DESCRKAG_", "IDKAG_"}),
              (QStringList{"1|7702000001|Городская теплосеть|" + QString::number(heat), "2|7702000003|Водоканал|" + QString::number(water)}));
}

}  // namespace

TEST_F(DebtsChainFb, WagesTaxesAndUtilitiesByTheRulesEqualHledgersTurnovers) { WagesTaxesAndUtilities(*this); }
TEST_F(DebtsChainDbf, WagesTaxesAndUtilitiesByTheRulesEqualHledgersTurnovers) { WagesTaxesAndUtilities(*this); }
TEST_F(DebtsChainFb, DebtsFeedUtilitiesLoadedByADbaseHeadOrganisation) { DebtsToUtilitiesToTheOtherStorage(*this); }
TEST_F(DebtsChainDbf, DebtsFeedUtilitiesLoadedByAFirebirdHeadOrganisation) { DebtsToUtilitiesToTheOtherStorage(*this); }
