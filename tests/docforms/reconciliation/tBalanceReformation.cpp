// The balance reformation without a screen, on embedded Firebird and on a dBASE folder: a year's
// accounts moved onto new accounts by the settings of the operation, by both methods. "САЛЬДО_ВД"
// carries the balances at the beginning of the year through the transit account; "СТОРНО_ВД"
// reverses the year's entries up to the document's month and enters them on the new accounts, equal
// pairs summed. The rows are worked out by hand; after posting, hledger over the exported journal
// finds the old accounts empty and the new ones holding what moved. What cannot be carried (a
// transit account missing from the chart) writes nothing and says so; an empty book of settings
// writes nothing.

#include "tReconciliationWorld.h"
#include "tJournalBalances.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/reconciliation/uBalanceReformation.h"
#include "engine/reconciliation/uReconciliationBooks.h"
#include "core/util/uExceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tReconciliationWorld;
using tDocumentFixture::TDocumentsSuite;

namespace {

const QString kReformationKind = QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА");

// The accounts of the reformation: old 50 (no analytics) and 51 (by warehouse), new 150 and 151,
// the transit 99 and the counter account.
struct TAccounts
{
    int Old50 = 0, Old51 = 0, New150 = 0, New151 = 0, Transit = 0, Counter = 0, Warehouse = 0;
};

const TAccounts& Accounts(tDocumentsHost::TDocumentsHost& host)
{
    static QHash<QString, TAccounts> all;
    auto found = all.find(host.Kind);
    if (found != all.end())
        return found.value();
    TAccounts& a = all[host.Kind];
    const QStringList byWarehouse{QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")};
    a.Old50 = AddAccount(host, QStringLiteral(" Р50"), 0, {});
    a.Old51 = AddAccount(host, QStringLiteral(" Р51"), 0, byWarehouse);
    a.New150 = AddAccount(host, QStringLiteral(" Р150"), 0, {});
    a.New151 = AddAccount(host, QStringLiteral(" Р151"), 0, byWarehouse);
    a.Transit = AddAccount(host, QStringLiteral(" Р99"), 0, {});
    a.Counter = AddAccount(host, QStringLiteral(" Р60"), 0, {});
    a.Warehouse = World(host).Warehouse;
    return a;
}

template <typename T>
class BalanceReformation : public T
{
public:
    // An operation of the type with its settings (old account, old first analytic, new account,
    // transit account).
    int Operation(const QString& type, const QList<std::array<int, 4>>& settings)
    {
        const int op = AddOperation(this->Host(), kReformationKind, {{QStringLiteral("TYPEOPER_"), type}}, QStringLiteral("ДОК.СУМ."),
                                    QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ"));
        for (const auto& s : settings)
            this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ"),
                                {{QStringLiteral("OWNER_"), op},
                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                 {QStringLiteral("DEL_"), QStringLiteral("0")},
                                 {QStringLiteral("IDACCOLD_"), s[0]},
                                 {QStringLiteral("IDANL1OLD_"), s[1]},
                                 {QStringLiteral("IDACCNEW_"), s[2]},
                                 {QStringLiteral("IDACCTR_"), s[3]}});
        return op;
    }
    // Entries of a day posted for the legal entity: (debit account, its first analytic, credit
    // account, sum).
    void Entries(int entity, const QDate& date, const QList<std::tuple<int, int, int, double>>& entries)
    {
        static int manual = 0;
        if (!manual)
            manual = AddOperation(this->Host(), QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), {}, QStringLiteral("ДОК.СУМ."),
                                  QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ"));
        QList<QVariantMap> rows;
        for (const auto& [debit, analytic, credit, sum] : entries)
            rows << QVariantMap{{QStringLiteral("IDACCBS"), debit}, {QStringLiteral("IDANL1BS"), analytic},
                                {QStringLiteral("IDACCKS"), credit}, {QStringLiteral("SUM"), sum}};
        ASSERT_GT(PostDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), manual, date, entity, {}, rows), 0);
    }
    // Posts the stored document.
    bool Post(int id)
    {
        TDocument stored(nullptr, kReformationKind, id);
        TScriptedMessageBoxes boxes({IDYES, IDYES, IDYES});
        const bool done = stored.Loaded && stored.Post(true);
        for (const auto& a : boxes.Asked())
            ADD_FAILURE() << a.Caption.toStdString() << ": " << a.Text.toStdString();
        boxes.DiscardPending();
        return done;
    }
    // hledger's balances of the legal entity's accounts at the end of the year, kopecks.
    tJournalBalances::TBalances Balances(int entity)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("entries.journal"));
        const QString exported = tDocumentFixture::ExportJournal(this->Host(), file);
        EXPECT_TRUE(exported.isEmpty()) << exported.toStdString();
        QString error;
        tJournalBalances::TQuery q;
        q.Tag = QStringLiteral("entity");
        q.Value = QString::number(entity);
        const auto balances = tJournalBalances::Balances(QStringLiteral("hledger"), file, q, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return tJournalBalances::WithoutZeros(balances);
    }
    static QStringList Sorted(QStringList lines)
    {
        for (QString& l : lines)
            l = l.section(QLatin1Char(' '), 1);
        lines.sort();
        return lines;
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(BalanceReformation, Suites);

}  // namespace

// "САЛЬДО_ВД": a debit balance of 1000 on 50 and a credit balance of 500 on 51 go through the
// transit account to 150 and to 151; the counter account, without
// a setting, stays. Rows kept from before are followed by the new ones.
TYPED_TEST(BalanceReformation, BalancesMoveThroughTheTransitAccount)
{
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    const TAccounts& a = Accounts(this->Host());
    const int entity = this->Host().AddLegalEntity(QStringLiteral("РС-"), QString());
    this->Entries(entity, QDate(2023, 12, 15), {{a.Old50, 0, a.Counter, 1000}});
    this->Entries(entity, QDate(2023, 12, 16), {{a.Counter, 0, a.Old51, 500}});
    const int op = this->Operation(QStringLiteral("САЛЬДО_ВД"), {{a.Old50, 0, a.New150, a.Transit}, {a.Old51, 0, a.New151, a.Transit}});
    auto doc = NewDocument(kReformationKind, op, QDate(2024, 1, 10), entity, {});
    // A row typed before the fill stays first.
    doc->Rows->Insert();
    doc->Rows->SetFieldValue(QStringLiteral("_CONNECT_"), doc->JournalValue(QStringLiteral("_ID_")));
    doc->Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    doc->Rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(a.Counter));
    doc->Rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(a.Transit));
    doc->Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(1.0));
    doc->Rows->Post();
    ASSERT_TRUE(doc->Rows->ApplyUpdates());
    TBalanceReformation r(doc.get());
    QString error;
    int written = 0;
    ASSERT_TRUE(r.FillBalances(&error, &written)) << error.toStdString();
    EXPECT_EQ(written, 4);
    const QStringList lines = RowLines(*doc, false);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.first(), QStringLiteral("1 Р60[]>Р99[]:1.00"));
    EXPECT_EQ(this->Sorted(lines.mid(1)), (QStringList{QStringLiteral("Р150[]>Р99[]:1000.00"), QStringLiteral("Р51[]>Р99[]:500.00"),
                                                       QStringLiteral("Р99[]>Р151[]:500.00"), QStringLiteral("Р99[]>Р50[]:1000.00")}));
    // Numbered on after the row kept.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("5 ")));
    const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
    ASSERT_TRUE(doc->RecalcDocSumFromRows(true));
    doc.reset();
    ASSERT_TRUE(this->Post(id));
    // The old accounts are empty, the new ones hold the balances; the transit account only the typed row.
    EXPECT_EQ(this->Balances(entity), (tJournalBalances::TBalances{{QStringLiteral("Р150"), 100000},
                                                                    {QStringLiteral("Р151"), -50000},
                                                                    {QStringLiteral("Р60"), -49900},
                                                                    {QStringLiteral("Р99"), -100}}));
}

// "СТОРНО_ВД": two equal entries on 50 are one reversal row and one new row of their sum; an entry
// on 51 at the warehouse moves to 151 at the warehouse; an entry after the document's month and
// one of another legal entity stay. After posting the old accounts keep only the later entry.
TYPED_TEST(BalanceReformation, TheYearsEntriesAreReversedAndEnteredOnTheNewAccounts)
{
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    const TAccounts& a = Accounts(this->Host());
    const int entity = this->Host().AddLegalEntity(QStringLiteral("РС-"), QString());
    const int other = this->Host().AddLegalEntity(QStringLiteral("РД-"), QString());
    this->Entries(entity, QDate(2024, 1, 15), {{a.Old50, 0, a.Counter, 200}, {a.Old50, 0, a.Counter, 200}});
    this->Entries(entity, QDate(2024, 2, 10), {{a.Old51, a.Warehouse, a.Counter, 70}});
    this->Entries(entity, QDate(2024, 3, 1), {{a.Old50, 0, a.Counter, 5}});
    this->Entries(other, QDate(2024, 1, 15), {{a.Old50, 0, a.Counter, 9}});
    const int op = this->Operation(QStringLiteral("СТОРНО_ВД"), {{a.Old50, 0, a.New150, a.Transit}, {a.Old51, a.Warehouse, a.New151, a.Transit}});
    auto doc = NewDocument(kReformationKind, op, QDate(2024, 2, 20), entity, {});
    TBalanceReformation r(doc.get());
    QString error;
    ASSERT_TRUE(r.FillStorno(&error)) << error.toStdString();
    const QString w = QString::number(a.Warehouse);
    EXPECT_EQ(this->Sorted(RowLines(*doc, false)),
              (QStringList{QStringLiteral("Р150[]>Р60[]:400.00"), QStringLiteral("Р151[%1]>Р60[]:70.00").arg(w),
                           QStringLiteral("Р50[]>Р60[]:-400.00"), QStringLiteral("Р51[%1]>Р60[]:-70.00").arg(w)}));
    const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
    ASSERT_TRUE(doc->RecalcDocSumFromRows(true));
    doc.reset();
    ASSERT_TRUE(this->Post(id));
    EXPECT_EQ(this->Balances(entity), (tJournalBalances::TBalances{{QStringLiteral("Р150"), 40000},
                                                                    {QStringLiteral("Р151"), 7000},
                                                                    {QStringLiteral("Р50"), 500},
                                                                    {QStringLiteral("Р60"), -47500}}));
}

// What cannot be reformed: an empty book of settings writes nothing and says so; a transit account
// missing from the chart writes no row with an empty side and names the balance.
TYPED_TEST(BalanceReformation, NothingIsWrittenWithoutSettingsOrWithoutTheTransitAccount)
{
    const TAccounts& a = Accounts(this->Host());
    const int entity = this->Host().AddLegalEntity(QStringLiteral("РС-"), QString());
    this->Entries(entity, QDate(2023, 12, 15), {{a.Old50, 0, a.Counter, 300}});
    {
        auto doc = NewDocument(kReformationKind, this->Operation(QStringLiteral("САЛЬДО_ВД"), {}), QDate(2024, 1, 10), entity, {});
        TBalanceReformation r(doc.get());
        QString error;
        EXPECT_FALSE(r.FillBalances(&error));
        EXPECT_EQ(error, QStringLiteral("Не заполнен настроечный справочник!"));
        EXPECT_FALSE(r.FillStorno(&error));
        EXPECT_EQ(error, QStringLiteral("Не заполнен настроечный справочник!"));
        EXPECT_EQ(doc->Rows->RecordCount(), 0);
    }
    auto doc = NewDocument(kReformationKind, this->Operation(QStringLiteral("САЛЬДО_ВД"), {{a.Old50, 0, a.New150, 999999}}), QDate(2024, 1, 10),
                           entity, {});
    TBalanceReformation r(doc.get());
    QString error;
    ASSERT_TRUE(r.FillBalances(&error)) << error.toStdString();
    EXPECT_EQ(doc->Rows->RecordCount(), 0);
    EXPECT_EQ(r.Messages, QStringList{QStringLiteral("Реформация баланса: сальдо счета Р50 (300.00) не перенесено - нет транзитного "
                                                     "счета настройки в плане счетов.")});
}

// In budget mode the setting of a group of old accounts names a group of new ones: an entry moves
// to the new group's account of its own source of finance; an entry of a source the new group has
// no account for is left alone.
TYPED_TEST(BalanceReformation, InBudgetModeAGroupTakesTheAccountOfTheSourceOfFinance)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = this->Host();
    const int entity = host.AddLegalEntity(QStringLiteral("РБ-"), QString());
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int a340 = host.BudgetArticle(QStringLiteral("340")), a510 = host.BudgetArticle(QStringLiteral("510"));
    const int stockBT = host.BudgetAccount(QStringLiteral("105.36.1")), stockVB = host.BudgetAccount(QStringLiteral("105.36.2"));
    const int cash = host.BudgetAccount(QStringLiteral("201.11.2"));
    ASSERT_TRUE(kbk && a340 && a510 && stockBT && stockVB && cash);
    const int manual = AddOperation(host, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), {}, QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"),
                                    QStringLiteral("КСчТЧ"));
    auto entry = [&](int debit, double sum) {
        return QVariantMap{{QStringLiteral("IDACCBS"), debit}, {QStringLiteral("IDANL1BS"), kbk}, {QStringLiteral("IDANL2BS"), a340},
                           {QStringLiteral("IDACCKS"), cash},  {QStringLiteral("IDANL1KS"), kbk}, {QStringLiteral("IDANL2KS"), a510},
                           {QStringLiteral("SUM"), sum}};
    };
    ASSERT_GT(PostDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), manual, QDate(2024, 2, 5), entity, {}, {entry(stockVB, 100), entry(stockBT, 50)}), 0);
    const int op = this->Operation(QStringLiteral("СТОРНО_ВД"), {{host.BudgetAccount(QStringLiteral("105.36")), 0,
                                                                  host.BudgetAccount(QStringLiteral("206.31")), 0}});
    auto doc = NewDocument(kReformationKind, op, QDate(2024, 2, 20), entity, {});
    TBalanceReformation r(doc.get());
    QString error;
    ASSERT_TRUE(r.FillStorno(&error)) << error.toStdString();
    // The credit side's КОСГУ as the posting made it (the account's default).
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    entries.AddCondition(entries.IdTerm(QStringLiteral("IDURL_"), entity), true);
    entries.AddCondition(entries.IdTerm(QStringLiteral("IDACCDT_"), stockVB));
    ASSERT_TRUE(entries.Open());
    ASSERT_EQ(entries.RecordCount(), 1);
    const int creditArticle = RefIdOf(entries.GetFieldValue(QStringLiteral("_IDANL2CT_")));
    const QString k = QString::number(kbk), debit = QStringLiteral("[%1,%2]").arg(k).arg(a340),
                  credit = QStringLiteral("201.11.2[%1,%2]").arg(k).arg(creditArticle);
    EXPECT_EQ(this->Sorted(RowLines(*doc, false)),
              (QStringList{QStringLiteral("105.36.2%1>%2:-100.00").arg(debit, credit), QStringLiteral("206.31.2%1>%2:100.00").arg(debit, credit)}));
}

// "САЛЬДО_ВД" in budget mode, by settings of groups: a debit balance of 100.00 on 105.36.2 (КОСГУ
// 340) and the credit balance it made on 201.11.2 move through 401.20.2 to 206.31.2, the account of
// their source under the new group 206.31. Each side's КОСГУ is the default of its account's group
// for that side, the exception of stock accounts not applying (105.36 credits with 440, 201.11
// debits with 510, 206.31 gives 560 to the debit and 660 to the credit); 401.20 has no default, so
// the transit rows have none; the КБК comes from the balance.
TYPED_TEST(BalanceReformation, InBudgetModeBalancesTakeTheDefaultKosguOfEachSide)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = this->Host();
    const int entity = host.AddLegalEntity(QStringLiteral("РБ-"), QString());
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int a340 = host.BudgetArticle(QStringLiteral("340")), a440 = host.BudgetArticle(QStringLiteral("440")),
              a510 = host.BudgetArticle(QStringLiteral("510")), a560 = host.BudgetArticle(QStringLiteral("560")),
              a660 = host.BudgetArticle(QStringLiteral("660"));
    const int stock = host.BudgetAccount(QStringLiteral("105.36.2")), cash = host.BudgetAccount(QStringLiteral("201.11.2"));
    const int transit = host.BudgetAccount(QStringLiteral("401.20.2"));
    ASSERT_TRUE(kbk && a340 && a440 && a510 && a560 && a660 && stock && cash && transit);
    const int manual = AddOperation(host, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), {}, QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"),
                                    QStringLiteral("КСчТЧ"));
    ASSERT_GT(PostDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), manual, QDate(2023, 12, 5), entity, {},
                           {{{QStringLiteral("IDACCBS"), stock},
                             {QStringLiteral("IDANL1BS"), kbk},
                             {QStringLiteral("IDANL2BS"), a340},
                             {QStringLiteral("IDACCKS"), cash},
                             {QStringLiteral("IDANL1KS"), kbk},
                             {QStringLiteral("IDANL2KS"), a510},
                             {QStringLiteral("SUM"), 100.0}}}),
              0);
    const int advances = host.BudgetAccount(QStringLiteral("206.31"));
    const int op = this->Operation(QStringLiteral("САЛЬДО_ВД"), {{host.BudgetAccount(QStringLiteral("105.36")), 0, advances, transit},
                                                                 {host.BudgetAccount(QStringLiteral("201.11")), 0, advances, transit}});
    auto doc = NewDocument(kReformationKind, op, QDate(2024, 1, 10), entity, {});
    TBalanceReformation r(doc.get());
    QString error;
    ASSERT_TRUE(r.FillBalances(&error)) << error.toStdString();
    EXPECT_EQ(r.Messages, QStringList{});
    const QString k = QString::number(kbk);
    auto side = [&k](const char* code, int kosgu) {
        return QString::fromLatin1(code) + (kosgu ? QStringLiteral("[%1,%2]").arg(k).arg(kosgu) : QStringLiteral("[%1]").arg(k));
    };
    EXPECT_EQ(this->Sorted(RowLines(*doc, false)),
              (QStringList{side("201.11.2", a510) + QLatin1Char('>') + side("401.20.2", 0) + QStringLiteral(":100.00"),
                           side("206.31.2", a560) + QLatin1Char('>') + side("401.20.2", 0) + QStringLiteral(":100.00"),
                           side("401.20.2", 0) + QLatin1Char('>') + side("105.36.2", a440) + QStringLiteral(":100.00"),
                           side("401.20.2", 0) + QLatin1Char('>') + side("206.31.2", a660) + QStringLiteral(":100.00")}));
}

// A fill that fails half-way (after the rows were cleared and new ones made) leaves the document's
// rows as they were, in memory and in the database.
TYPED_TEST(BalanceReformation, AFillThatFailsLeavesTheRowsAsTheyWere)
{
    const TAccounts& a = Accounts(this->Host());
    auto doc = NewDocument(kReformationKind, this->Operation(QStringLiteral("САЛЬДО_ВД"), {}), QDate(2024, 1, 10),
                           World(this->Host()).Entity, {});
    const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
    TDnDataSet* rows = doc->Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(a.Old50));
    rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(a.Counter));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(7.0));
    rows->Post();
    ASSERT_TRUE(rows->ApplyUpdates());
    const QStringList before = RowLines(*doc, false);
    // "Очистить табличную часть?" answered Yes: the row goes in memory.
    rows->ctClientDataSet1->First();
    rows->ctClientDataSet1->Delete();
    QString error;
    int written = -1;
    const bool done = ReconciliationBooks::WriteDocumentRows(
        doc.get(),
        [&](TDnDataSet* set, int& made) {
            for (int i = 0; i < 2; ++i) {
                set->Insert();
                set->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
                set->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(10 + i));
                set->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(1.0));
                set->Post();
                ++made;
            }
            throw EDnError(QStringLiteral("Строка документа не записана."));
            return true;
        },
        &error, &written);
    EXPECT_FALSE(done);
    EXPECT_EQ(error, QStringLiteral("Строка документа не записана."));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(RowLines(*doc, false), before);
    TDocument stored(nullptr, kReformationKind, id);
    ASSERT_TRUE(stored.Loaded);
    EXPECT_EQ(RowLines(stored, false), before);
}
