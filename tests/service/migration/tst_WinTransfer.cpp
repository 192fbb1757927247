// The operations, opening balances and documents of a Windows data set: an operation with its
// sub-operation and entry templates copied once, old balances of the balance period added into
// the totals once, documents within the dates with header and rows, unposted and, when they were
// not posted before, marked deleted; a run started again adds nothing.

#include "tDosEntries.h"
#include "tWinSet.h"

#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "service/migration/uTransferBooks.h"
#include "service/migration/uWinTransfer.h"

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

template <class T>
class WinTransfer : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        static int entity[2];
        int& le = entity[T::value ? 1 : 0];
        if (!le)
            le = this->Host().AddLegalEntity(QStringLiteral("В-"), QString());
        Set = std::make_unique<TWinSet>(le);
        ASSERT_TRUE(Set->Failure.isEmpty()) << Set->Failure.toStdString();
        Kind = this->Host().KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
        ASSERT_TRUE(PrepareWinRun(*this->Upgrade, Set->Folder, this->Accounts, le, Kind));
    }
    void TearDown() override
    {
        this->Upgrade->FreeOldTables();
        EXPECT_TRUE(ClearIdMap(*this->Upgrade));
        TMigrationSuite<T::value>::TearDown();
    }
    // "IDHOPER_|IDPOPER_" of the operation rows, operation first.
    QStringList OperationRows()
    {
        QStringList out;
        TDnDataSet* ops = this->Upgrade->OperationMap;
        ops->SetFilter(QString());
        ops->First();
        while (ops->Fetch())
            out << QStringLiteral("%1|%2").arg(MigrationInt(ops, QStringLiteral("_IDHOPER_"))).arg(MigrationInt(ops, QStringLiteral("_IDPOPER_")));
        out.sort();
        return out;
    }
    std::unique_ptr<TWinSet> Set;
    int Kind = 0;
    TScriptedMessageBoxes Boxes;
};
TYPED_TEST_SUITE(WinTransfer, Storages);

TYPED_TEST(WinTransfer, OperationsBalancesAndDocumentsComeOverOnce)
{
    TUpgrade& up = *this->Upgrade;
    TWinTransfer transfer(up);

    // The operation with its two templates, then its sub-operation in the same pass.
    EXPECT_EQ(transfer.TransferOperations(), 2);
    const int op = up.CopiedId(QStringLiteral("SET0009.DBF"), 1);
    const int sub = up.CopiedId(QStringLiteral("SET0013.DBF"), 1);
    ASSERT_NE(op, 0);
    ASSERT_NE(sub, 0);
    EXPECT_EQ(this->OperationRows(), (QStringList{QStringLiteral("%1|0").arg(op), QStringLiteral("%1|%2").arg(op).arg(sub)}));
    EXPECT_EQ(StoredRows(*this, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {QStringLiteral("OWNER_"), QStringLiteral("DESCR_")},
                         QStringLiteral("OWNER_ = %1").arg(op)),
              (QStringList{QStringLiteral("%1|Вторая").arg(op), QStringLiteral("%1|Первая").arg(op)}));
    EXPECT_EQ(StoredRows(*this, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {QStringLiteral("ID_"), QStringLiteral("IDACCFBS_"), QStringLiteral("IDACCFKS_")},
                         QStringLiteral("ID_ = %1").arg(op)),
              (QStringList{QStringLiteral("%1|%2|%3").arg(op).arg(this->Accounts.A922).arg(this->Accounts.A935)}));
    EXPECT_EQ(transfer.TransferOperations(), 0);

    // Balances: two old rows of one key add up; zero, another period and an unmapped account not.
    up.Messages.clear();
    EXPECT_EQ(transfer.TransferBalances(), 2);
    EXPECT_EQ(up.Messages, QStringList{QStringLiteral("Не скопировано сальдо. ID счета 4")});
    const QString key = MakeTotalsKey(this->Accounts.A922, 0, 0, 0, 0, 0, up.LegalEntity, 0, QStringLiteral("ПН"), true);
    const QStringList totals{QStringLiteral("%1|750.25|01.01.2006|С|%2").arg(key).arg(this->Accounts.A922)};
    auto stored = [&] {
        QStringList rows;
        TDnDataSet t(nullptr, TWinTransfer::Totals);
        t.AddCondition(t.TextTerm(QStringLiteral("MDXKEY_"), key), true);
        t.Open();
        t.First();
        while (t.Fetch())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(MigrationText(&t, QStringLiteral("_MDXKEY_")))
                        .arg(t.GetFieldValue(QStringLiteral("_SALDOB_")).toDouble())
                        .arg(t.GetFieldValue(QStringLiteral("_PERIOD_")).toDate().toString(QStringLiteral("dd.MM.yyyy")),
                             MigrationText(&t, QStringLiteral("_TYPE_")))
                        .arg(MigrationInt(&t, QStringLiteral("_IDACC_")));
        return rows;
    };
    EXPECT_EQ(stored(), totals);
    // Again: every old row is kept with its totals row, nothing is added twice.
    EXPECT_EQ(transfer.TransferBalances(), 0);
    EXPECT_EQ(stored(), totals);

    // Documents within the dates, by date; the unknown operation named.
    up.Messages.clear();
    EXPECT_EQ(transfer.TransferDocuments(), 2);
    EXPECT_TRUE(transfer.Error.isEmpty()) << transfer.Error.toStdString();
    EXPECT_EQ(up.Messages, QStringList{QStringLiteral("Не найдена старая операция в таблице соответствий ( ID документа = 3, ID операции = 99 )")});
    const int d1 = up.CopiedId(QStringLiteral("JURN0001.DBF"), 1);
    const int d2 = up.CopiedId(QStringLiteral("JURN0001.DBF"), 2);
    ASSERT_NE(d1, 0);
    ASSERT_NE(d2, 0);
    EXPECT_LT(d2, d1);   // by date
    EXPECT_EQ(up.CopiedId(QStringLiteral("JURN0001.DBF"), 4), 0);
    auto journal = [&](int id) {
        return StoredRows(*this, TDosTransfer::JournalKey,
                          {QStringLiteral("ID_"), QStringLiteral("DOCNUM_"), QStringLiteral("ISPOST_"), QStringLiteral("DEL_"),
                           QStringLiteral("IDHOPER_"), QStringLiteral("IDCODE_"), QStringLiteral("DOCSUM_")},
                          QStringLiteral("ID_ = %1").arg(id));
    };
    EXPECT_EQ(journal(d1), QStringList{QStringLiteral("%1|В-1|0|0|%2|%3|100").arg(d1).arg(op).arg(this->Kind)});
    EXPECT_EQ(journal(d2), QStringList{QStringLiteral("%1|В-2|0|1|%2|%3|50").arg(d2).arg(op).arg(this->Kind)});
    EXPECT_EQ(StoredRows(*this, QStringLiteral("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"), {QStringLiteral("CONNECT_"), QStringLiteral("DESCR_")},
                         QStringLiteral("CONNECT_ = %1").arg(d1)),
              QStringList{QStringLiteral("%1|Шапка 1").arg(d1)});
    EXPECT_TRUE(StoredRows(*this, QStringLiteral("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"), {QStringLiteral("CONNECT_")},
                           QStringLiteral("CONNECT_ = %1").arg(d2)).isEmpty());
    const QStringList rowColumns{QStringLiteral("CONNECT_"), QStringLiteral("SUM_"), QStringLiteral("IDACCBS_"), QStringLiteral("IDACCKS_"),
                                 QStringLiteral("VIDUCHBS_"), QStringLiteral("DESCR_")};
    EXPECT_EQ(StoredRows(*this, QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"), rowColumns, QStringLiteral("CONNECT_ = %1").arg(d1)),
              QStringList{QStringLiteral("%1|100|%2|%3|ПН|Строка 1").arg(d1).arg(this->Accounts.A922).arg(this->Accounts.A935)});
    EXPECT_EQ(StoredRows(*this, QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"), rowColumns, QStringLiteral("CONNECT_ = %1").arg(d2)),
              QStringList{QStringLiteral("%1|50|%2|%3|ПН|Строка 2").arg(d2).arg(this->Accounts.A935).arg(this->Accounts.A922)});

    // Again: nothing comes twice.
    EXPECT_EQ(transfer.TransferDocuments(), 0);
    EXPECT_EQ(journal(d1).size(), 1);
}

TYPED_TEST(WinTransfer, AnOldAccountToCopyComesOverOnceWithItsEnumerationAndItsValues)
{
    TUpgrade& up = *this->Upgrade;
    TDnDataSet* map = up.ChartMap;
    map->SetFilter(QString());
    map->Insert();
    map->SetFieldValue(QStringLiteral("_IDACCOLD_"), cds::Value(5), true);
    map->SetFieldValue(QStringLiteral("_CODEOLD_"), cds::Value(QStringLiteral("96.7")), true);
    map->SetFieldValue(QStringLiteral("_ISCOPYACC_"), cds::Value(QStringLiteral("1")), true);
    map->SetFieldValue(QStringLiteral("_ISTRANSL_"), cds::Value(QStringLiteral("1")), true);
    map->SetFieldValue(QStringLiteral("_ISENTRIES_"), cds::Value(QStringLiteral("1")), true);
    map->Post();
    ASSERT_TRUE(map->ApplyUpdates(false));
    map->SetFilter(QStringLiteral("ISTRANSL_ = '1' and ISENTRIES_ = '1'"));
    // The account to copy is not checked.
    EXPECT_EQ(TransferBooks::CheckChartMapping(up).Code, 0);
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(TransferBooks::CopyAnalyticsBooks(up)) << run;
    const int account = up.CopiedId(QStringLiteral("SET0002.DBF"), 3);
    const int kind = up.CopiedId(QStringLiteral("SET0001.DBF"), 1);
    ASSERT_NE(account, 0);
    ASSERT_NE(kind, 0);
    EXPECT_EQ(StoredRows(*this, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), {QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("IDSC1_")},
                         QStringLiteral("ID_ = %1").arg(account)),
              QStringList{QStringLiteral("%1|96.7|%2").arg(account).arg(kind)});
    // Its values: the enumeration's own rows, once.
    EXPECT_EQ(StoredRows(*this, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {QStringLiteral("CONNECT_"), QStringLiteral("DESCR_")},
                         QStringLiteral("CONNECT_ = %1").arg(kind)),
              (QStringList{QStringLiteral("%1|Второй").arg(kind), QStringLiteral("%1|Первый").arg(kind)}));
    ASSERT_TRUE(map->LocateRecord(QStringLiteral("_IDACCOLD_"), cds::Value(5), true));
    EXPECT_EQ(MigrationInt(map, QStringLiteral("_IDACC_")), account);
    EXPECT_EQ(MigrationInt(map, QStringLiteral("_IDSC1_")), kind);
}

}  // namespace

// The transferred documents posted as the journal of documents posts them: the posted old
// document gets the entries of its row by the two entry templates of its copied operation (the
// same accounts, so one entry of their sum) in the turnovers of both accounts; the one that came
// over marked deleted has none.
TYPED_TEST(WinTransfer, TransferredDocumentsArePostedIntoTheEntriesAndTheTotals)
{
    TUpgrade& up = *this->Upgrade;
    TWinTransfer transfer(up);
    ASSERT_EQ(transfer.TransferOperations(), 2);
    ASSERT_EQ(transfer.TransferDocuments(), 2);
    const int d1 = up.CopiedId(QStringLiteral("JURN0001.DBF"), 1);
    const int d2 = up.CopiedId(QStringLiteral("JURN0001.DBF"), 2);
    ASSERT_NE(d1, 0);
    ASSERT_NE(d2, 0);

    TDocument doc(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), d1);
    ASSERT_TRUE(doc.Loaded);
    ASSERT_TRUE(doc.Post(true, true, false, false, true));
    EXPECT_EQ(StoredRows(*this, TDosTransfer::JournalKey, {QStringLiteral("ID_"), QStringLiteral("ISPOST_")}, QStringLiteral("ID_ = %1").arg(d1)),
              QStringList{QStringLiteral("%1|1").arg(d1)});
    EXPECT_EQ(StoredRows(*this, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"),
                         {QStringLiteral("CONNECT_"), QStringLiteral("SUM_"), QStringLiteral("IDACCDT_"), QStringLiteral("IDACCCT_"),
                          QStringLiteral("IDURL_")},
                         QStringLiteral("CONNECT_ = %1").arg(d1)),
              QStringList{QStringLiteral("%1|200|%2|%3|%4").arg(d1).arg(this->Accounts.A922).arg(this->Accounts.A935).arg(up.LegalEntity)});
    // The entry is in the February turnovers of both accounts.
    for (const int account : {this->Accounts.A922, this->Accounts.A935}) {
        TDnDataSet t(nullptr, TWinTransfer::Totals);
        t.AddCondition(t.IdTerm(QStringLiteral("IDACC_"), account), true);
        t.Open();
        double debit = 0, credit = 0;
        t.First();
        while (t.Fetch())
            if (MigrationInt(&t, QStringLiteral("_IDURL_")) == up.LegalEntity) {
                debit += t.GetFieldValue(QStringLiteral("_OBDT2_")).toDouble();
                credit += t.GetFieldValue(QStringLiteral("_OBCT2_")).toDouble();
            }
        EXPECT_EQ(account == this->Accounts.A922 ? debit : credit, 200) << account;
    }

    // The document that came over marked deleted has no entries.
    EXPECT_TRUE(StoredRows(*this, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), {QStringLiteral("CONNECT_")}, QStringLiteral("CONNECT_ = %1").arg(d2)).isEmpty());
}
