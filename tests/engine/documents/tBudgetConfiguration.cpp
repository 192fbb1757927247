// The documents configuration switched into budget mode for a while, as other suites use it: the
// budget chart in place of the ordinary one (read from the database, its copy in the user's folder
// written anew), its accounts by source of finance, the КОСГУ each group gives its accounts, the
// budget codes allowed; and the ordinary chart back afterwards.
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"

#include <QFile>

namespace tBudgetConfiguration {

using namespace tDocumentFixture;

using BudgetConfigurationFb = TDocumentsSuite<false>;
using BudgetConfigurationDbf = TDocumentsSuite<true>;

// The accounts of the chart the console reads, by code.
QStringList ChartCodes(tDocumentsHost::TDocumentsHost& host)
{
    QStringList codes;
    TDnDataSet* chart = host.CachedDataSet(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    if (!chart)
        return codes;
    cds::ClientDataSet* c = chart->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        codes << chart->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
    return codes;
}

template <typename T>
void BudgetModeForAWhile(T& t)
{
    auto& host = t.Host();
    ASSERT_FALSE(host.BudgetModeOn);
    ASSERT_GT(AccountIdByCode(QStringLiteral(" 84.02")), 0);
    const QString copy = host.Config()->UserDir + QStringLiteral("SET0011.cds");
    int stock = 0;
    {
        TBudgetMode budget(host);
        ASSERT_TRUE(budget.Ok);
        EXPECT_TRUE(host.BudgetModeOn);
        EXPECT_TRUE(host.ChartSnapshotOn());
        EXPECT_TRUE(QFile::exists(copy)) << "the budget chart's copy in the user's folder";
        host.RefreshCachedDataSets();
        EXPECT_EQ(host.GeneralOption(QStringLiteral("_ISBUDJET_")).trimmed(), QStringLiteral("1"))
            << "the option is the database's, not lost by a refresh";

        // The console reads the budget chart, not the ordinary one.
        const QStringList codes = ChartCodes(host);
        EXPECT_TRUE(codes.contains(QStringLiteral("302.34.2")));
        EXPECT_FALSE(codes.contains(QStringLiteral("84.02")));
        stock = host.BudgetAccount(QStringLiteral("105.36.1"));
        const int payableBt = host.BudgetAccount(QStringLiteral("302.34.1")), payableVb = host.BudgetAccount(QStringLiteral("302.34.2"));
        ASSERT_GT(stock, 0);
        ASSERT_GT(payableVb, 0);
        EXPECT_EQ(AccountIdByCode(QStringLiteral("302.34.2")), payableVb);

        // Sources of finance: each account's own, and the group's or a sibling's account by source.
        struct TSource
        {
            const char* Account;
            const char* Source;
            const char* Found;
        };
        for (const TSource& c : {TSource{"302.34.2", "ВБ", "302.34.2"}, TSource{"302.34.2", "БТ", "302.34.1"},
                                 TSource{"302.34", "БТ", "302.34.1"}, TSource{"105.36", "ВБ", "105.36.2"}}) {
            const int account = host.BudgetAccount(QString::fromLatin1(c.Account));
            EXPECT_EQ(host.AccountForFinancingSourceId(account, QString::fromUtf8(c.Source)),
                      host.BudgetAccount(QString::fromLatin1(c.Found)))
                << c.Account << " " << c.Source;
        }
        QString source;
        host.AccountFinancingSource(payableBt, source);
        EXPECT_EQ(source, QStringLiteral("БТ"));

        // The chart keeps its accounts under groups: the accounts of a group are those of every
        // level below it, not only its direct children.
        {
            TReference chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
            ASSERT_TRUE(chart.IsReady());
            ASSERT_TRUE(chart.Open());
            EXPECT_GT(chart.GroupLevels, 0);
            QString text;
            chart.GroupElementsFilter(host.BudgetAccount(QStringLiteral("105")), false, QString(), text);
            EXPECT_EQ(text, QStringLiteral("[%1][%2]").arg(host.BudgetAccount(QStringLiteral("105.36.1")))
                                .arg(host.BudgetAccount(QStringLiteral("105.36.2"))));
        }

        // КОСГУ of each side from the account's group; КБК and КОСГУ the first two analytics.
        struct TArticle
        {
            const char* Account;
            bool Debit;
            const char* Article;
        };
        for (const TArticle& c : {TArticle{"302.34.2", true, "834"}, TArticle{"302.34.2", false, "734"},
                                  TArticle{"201.11.2", true, "510"}, TArticle{"105.36.1", false, "440"}}) {
            int slot = -1, article = 0;   // -1: the settings alone, no exception by code
            host.DefaultKOSGUForAccount(host.BudgetAccount(QString::fromLatin1(c.Account)), c.Debit, slot, article);
            EXPECT_EQ(slot, 2) << c.Account;
            EXPECT_EQ(article, host.BudgetArticle(QString::fromLatin1(c.Article))) << c.Account << " " << c.Debit;
        }
        int allowed = 0;
        EXPECT_TRUE(host.IsKOSGUAllowedForAccount(host.BudgetAccount(QStringLiteral("401.20.2")), true,
                                                  host.BudgetArticle(QStringLiteral("226")), allowed));
        EXPECT_FALSE(host.IsKOSGUAllowedForAccount(host.BudgetAccount(QStringLiteral("401.20.2")), true,
                                                   host.BudgetArticle(QStringLiteral("510")), allowed));
        // The budget codes for the accounts of every source.
        for (const char* account : {"105.36.1", "105.36.2", "302.34.2"})
            EXPECT_TRUE(host.IsKBKAllowedForAccount(host.BudgetAccount(QString::fromLatin1(account)),
                                                    host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode())))
                << account;

        // A budget account added while the chart is read from its copy: in the database and in the
        // console's chart at once.
        const int added = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"),
                                      {{QStringLiteral("CODE_"), QStringLiteral("105.36.%1").arg(host.Kind == QLatin1String("DBF") ? 7 : 6)},
                                       {QStringLiteral("DESCR_"), QStringLiteral("Добавленный счет")},
                                       {QStringLiteral("PARENT_"), host.BudgetAccount(QStringLiteral("105.36"))},
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                       {QStringLiteral("IFIN_"), QStringLiteral("СИ")}});
        ASSERT_GT(added, 0);
        EXPECT_EQ(host.AccountForFinancingSourceId(host.BudgetAccount(QStringLiteral("105.36")), QStringLiteral("СИ")), added);
        host.SetChartSnapshotOn(false);
        TDnDataSet live(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
        host.SetChartSnapshotOn(true);
        live.AddCondition(QStringLiteral("ID_ = %1").arg(added), true);
        ASSERT_TRUE(live.Open());
        EXPECT_EQ(live.RecordCount(), 1);
    }

    // The ordinary chart again.
    EXPECT_FALSE(host.BudgetModeOn);
    EXPECT_EQ(host.GeneralOption(QStringLiteral("_ISBUDJET_")).trimmed(), QStringLiteral("0"));
    const QStringList codes = ChartCodes(host);
    EXPECT_TRUE(codes.contains(QStringLiteral("84.02")));
    EXPECT_FALSE(codes.contains(QStringLiteral("302.34.2")));
    QString source;
    host.AccountFinancingSource(stock, source);
    EXPECT_TRUE(source.isEmpty());

    // A second time the same configuration, made once.
    TBudgetMode again(host);
    ASSERT_TRUE(again.Ok);
    EXPECT_EQ(host.BudgetAccount(QStringLiteral("105.36.1")), stock);
    EXPECT_EQ(AccountIdByCode(QStringLiteral("105.36.1")), stock);
    EXPECT_EQ(ChartCodes(host).count(QStringLiteral("105.36.1")), 1);
}

TEST_F(BudgetConfigurationFb, TheBudgetChartStandsInForTheOrdinaryOneForAWhile) { BudgetModeForAWhile(*this); }
TEST_F(BudgetConfigurationDbf, TheBudgetChartStandsInForTheOrdinaryOneForAWhile) { BudgetModeForAWhile(*this); }

}  // namespace tBudgetConfiguration
