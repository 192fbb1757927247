// The chart tab's run over a DOS data set: the check of the mapping, the analytics book copied by
// its rule, the opening balances and the turnovers of the account files made into documents of
// the typical operation, a run started again that copies nothing twice, and the posting.

#include "tDosEntries.h"

#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uTransferBooks.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

template <class T>
class DosTransfer : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        ASSERT_TRUE(DosEntriesFailure().isEmpty()) << DosEntriesFailure().toStdString();
        static int entity[2];
        int& le = entity[T::value ? 1 : 0];
        if (!le) {
            le = this->Host().AddLegalEntity(QStringLiteral("П-"), QString());
            this->Host().AddRowEntryOperation(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("Типовая операция переноса"),
                                              QStringLiteral("ДОК.СУМ."));
        }
        ASSERT_TRUE(PrepareDosRun(*this->Upgrade, this->Accounts, le));
    }
    void TearDown() override
    {
        EXPECT_TRUE(ClearIdMap(*this->Upgrade));
        TMigrationSuite<T::value>::TearDown();
    }
    bool SaveRule() { return SaveDosRule(*this->Upgrade); }
    QStringList Documents() { return TransferredDocuments(this->Upgrade->LegalEntity); }
    // A box the test did not expect fails it instead of waiting for an answer.
    TScriptedMessageBoxes Boxes;
};
TYPED_TEST_SUITE(DosTransfer, Storages);

TYPED_TEST(DosTransfer, TheCheckNamesTheFirstFaultAndStopsBeforeAnythingIsCopied)
{
    TUpgrade& up = *this->Upgrade;
    // No copy rule for the counterparties of connect 0102.
    auto r = TransferBooks::CheckChartMapping(up);
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Position, 1);
    EXPECT_EQ(r.RuleFile, QStringLiteral("DBBS0020.DBF"));
    EXPECT_EQ(r.RuleConnect, QStringLiteral("0102"));
    EXPECT_EQ(r.RuleBook, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    EXPECT_TRUE(r.Text.startsWith(QStringLiteral("Не задано правило копирования для:\r\nАналитика 1 счета "))) << r.Text.toStdString();
    EXPECT_TRUE(r.Text.endsWith(QStringLiteral("\r\n(Аналитика 0102 счет 92.1)\r\nЗадать правило?"))) << r.Text.toStdString();
    ASSERT_TRUE(this->SaveRule());
    EXPECT_EQ(TransferBooks::CheckChartMapping(up).Code, 0);

    // An old position out of 1..3, an empty old code, a group account.
    struct TCase { const char* Column; cds::Value Value; int Code; };
    for (const TCase& c : {TCase{"_POSITION1_", cds::Value(4), 1}, TCase{"_OLDSC1_", cds::Value(QString()), 1},
                           TCase{"_IDACC_", cds::Value(this->Accounts.G92), 5}}) {
        TDnDataSet* map = up.ChartMap;
        ASSERT_TRUE(map->LocateRecord(QStringLiteral("_OLDACC_"), cds::Value(QStringLiteral("92")), true));
        const cds::Value before = map->GetFieldValue(QString::fromLatin1(c.Column));
        map->Edit();
        map->SetFieldValue(QString::fromLatin1(c.Column), c.Value, true);
        map->Post();
        r = TransferBooks::CheckChartMapping(up);
        EXPECT_EQ(r.Code, c.Code) << c.Column;
        EXPECT_EQ(r.Text.section(QStringLiteral("\r\n"), 0, 0),
                  c.Code == 1 ? QStringLiteral("Не задано соответствие аналитик для:") : QStringLiteral("Недопускается задание счета группы"));
        map->LocateRecord(QStringLiteral("_OLDACC_"), cds::Value(QStringLiteral("92")), true);
        map->Edit();
        map->SetFieldValue(QString::fromLatin1(c.Column), before, true);
        map->Post();
    }
    up.ChartMap->CancelUpdates();
}

TYPED_TEST(DosTransfer, BalancesAndTurnoversBecomeDocumentsOnceAndArePosted)
{
    TUpgrade& up = *this->Upgrade;
    ASSERT_TRUE(this->SaveRule());
    ASSERT_TRUE(TransferBooks::CopyAnalyticsBooks(up));
    const int p12 = up.CopiedId(QStringLiteral("DBBS0020.DBF"), 1);
    const int p7 = up.CopiedId(QStringLiteral("DBBS0020.DBF"), 2);
    ASSERT_NE(p12, 0);
    ASSERT_NE(p7, 0);
    // A second copy of the books copies nothing more.
    ASSERT_TRUE(TransferBooks::CopyAnalyticsBooks(up));
    EXPECT_EQ(up.CopiedId(QStringLiteral("DBBS0020.DBF"), 1), p12);

    TTransferOptions o;
    o.CopyEntries = o.CopySaldo = true;
    TDosTransfer transfer(up, o);
    int calls = 0;
    transfer.OnCounters = [&] { ++calls; };
    ASSERT_TRUE(transfer.Run()) << transfer.Error.toStdString();
    EXPECT_EQ(transfer.Total, 4);
    EXPECT_EQ(transfer.Written, 6);
    EXPECT_EQ(transfer.Documents, 5);
    EXPECT_EQ(calls, 6);
    // One balance document dated the end date, then the turnovers.
    const QStringList expected = ExpectedDosDocuments(this->Accounts.A921, this->Accounts.A935, p12, p7,
                                                      MigrationText(up.ChartMap, QStringLiteral("_IDCODE_IDACC_")));
    EXPECT_EQ(this->Documents(), expected);

    // Started again: everything has its living copy, nothing comes twice.
    TDosTransfer again(up, o);
    ASSERT_TRUE(again.Run()) << again.Error.toStdString();
    EXPECT_EQ(again.Documents, 0);
    EXPECT_EQ(this->Documents(), expected);

    // Posted once each; the document whose entry has no credit account stays unposted and is named.
    o.PostDocuments = true;
    TDosTransfer post(up, o);
    up.Messages.clear();
    EXPECT_EQ(post.PostTransferred(), 4);
    for (const QString& line : this->Documents())
        if (!line.startsWith(QLatin1Char(' ')))
            EXPECT_EQ(line.section(QLatin1Char('|'), 4, 4), line.startsWith(QStringLiteral("06.02")) ? QStringLiteral("0") : QStringLiteral("1"))
                << line.toStdString();
    EXPECT_TRUE(up.Messages.contains(QStringLiteral("Документ № П-2 от 06.02.2006 не проведен."))) << up.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(post.PostTransferred(), 0);
}

TYPED_TEST(DosTransfer, AMissingAccountFileStopsTheRunWithItsNameAndWhatIsWrittenStays)
{
    TUpgrade& up = *this->Upgrade;
    TDnDataSet* map = up.ChartMap;
    ASSERT_TRUE(map->LocateRecord(QStringLiteral("_OLDACC_"), cds::Value(QStringLiteral("93")), true));
    map->Edit();
    map->SetFieldValue(QStringLiteral("_OLDACCSS_"), cds::Value(QStringLiteral("7")), true);
    map->Post();
    ASSERT_TRUE(map->ApplyUpdates(false));
    ASSERT_TRUE(this->SaveRule());
    ASSERT_TRUE(TransferBooks::CopyAnalyticsBooks(up));
    TTransferOptions o;
    o.CopyEntries = true;
    const QStringList before = this->Documents();
    TDosTransfer transfer(up, o);
    EXPECT_FALSE(transfer.Run());
    EXPECT_TRUE(transfer.Error.contains(QStringLiteral("BS#93##7.DBF"))) << transfer.Error.toStdString();
    // The file of 92.1 went through before the missing one was met.
    EXPECT_GE(this->Documents().size(), before.size());
    EXPECT_GE(transfer.Documents + before.size(), 3);
}

}  // namespace
