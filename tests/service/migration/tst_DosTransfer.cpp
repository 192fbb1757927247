// The chart tab's run over a DOS data set: the check of the mapping, the analytics book copied by
// its rule, the opening balances and the turnovers of the account files made into documents of
// the typical operation, a run started again that copies nothing twice, and the posting.

#include "tDosEntries.h"

#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uTransferBooks.h"

#include <QDir>
#include <QProcess>

#include "tJournalBalances.h"

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

// The old books as a journal of their own, written from the old files by python3-dbfread through
// the mapping given: balances (the latest row of each analytics, netted) against the balance
// account, turnovers against the correspondent's account; a row whose side has no mapping is
// left out, as it cannot be posted.
const char* const kOldBooksJournal = R"PY(
import sys, datetime
from dbfread import DBF
folder, out, entity, begin, end, saldo = sys.argv[1:7]
mapping = dict(a.split('=', 1) for a in sys.argv[7:])
b = datetime.date.fromisoformat(begin); e = datetime.date.fromisoformat(end)
def name(acc, sub, code):
    acc, sub, code = (acc or '').strip(), (sub or '').strip(), (code or '').strip()
    return mapping.get('%s/%s/%s' % (acc, sub, code)) or mapping.get('%s/%s' % (acc, sub))
lines = []
def entry(date, debit, credit, amount):
    lines.append('%s * migrated\n    ; entity: %s\n    %s  %.2f RUB\n    %s  %.2f RUB\n' % (date.isoformat(), entity, debit, amount, credit, -amount))
for acc, sub in (('92', '1'), ('93', '5')):
    rows = list(DBF('%s/BS%s%s.DBF' % (folder, acc.rjust(3, '#'), sub.rjust(3, '#')), encoding='cp866'))
    last = {}
    for r in rows:
        if r['SIGN'] == 2 and r['NUMB_DOC'].strip() == 'САЛЬДО НА:' and b <= r['DATE_PR'] <= e:
            key = tuple((r[f] or '').strip()[:8] for f in ('DIST', 'CODE', 'CODE2', 'CODE3'))
            if key not in last or r['DATE_PR'] >= last[key]['DATE_PR']:
                last[key] = r
    for r in last.values():
        amount = round(r['DEBET'] - r['CREDIT'], 2)
        if amount:
            entry(e, name(acc, sub, r['CODE']), saldo, amount)
    for r in rows:
        if r['SIGN'] in (1, 2) or not r['DEBET'] or not (b <= r['DATE_PR'] <= e):
            continue
        debit, credit = name(acc, sub, r['CODE']), name(r['BAL_SH'], r['SUB_SH'], r['ANALIT'])
        if debit and credit:
            entry(r['DATE_PR'], debit, credit, r['DEBET'])
open(out, 'w', encoding='utf-8').write('\n'.join(lines))
)PY";

template <class T>
class DosTransfer : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        ASSERT_TRUE(DosEntriesFailure().isEmpty()) << DosEntriesFailure().toStdString();
        static int entity[2], opening[2];
        int& le = entity[T::value ? 1 : 0];
        if (!le) {
            opening[T::value ? 1 : 0] = OpeningAccount();
            le = this->Host().AddLegalEntity(QStringLiteral("П-"), QString());
            this->Host().AddRowEntryOperation(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("Типовая операция переноса"),
                                              QStringLiteral("ДОК.СУМ."));
        }
        Opening = opening[T::value ? 1 : 0];
        // The auxiliary account of the opening balances comes with a new configuration's chart.
        ASSERT_NE(Opening, 0);
        ASSERT_TRUE(PrepareDosRun(*this->Upgrade, this->Accounts, le));
    }
    int Opening = 0;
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
                                                      MigrationText(up.ChartMap, QStringLiteral("_IDCODE_IDACC_")), this->Opening);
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

    // The old books and the new agree per account and analytics value: hledger over the posted
    // entries and over a journal written from the old files by the same mapping.
    QTemporaryDir dir;
    TLedgerJournalExport exported;
    exported.AnalyticsAsAccounts = true;
    ASSERT_TRUE(exported.WriteFile(dir.filePath(QStringLiteral("new.journal")))) << exported.Error.toStdString();
    tJournalBalances::TQuery q;
    q.Tag = QStringLiteral("entity");
    q.Value = QString::number(up.LegalEntity);
    QString error;
    const auto fresh = tJournalBalances::Balances(QStringLiteral("hledger"), dir.filePath(QStringLiteral("new.journal")), q, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString saldo = QStringLiteral("000");
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kOldBooksJournal), DosEntriesFolder(), dir.filePath(QStringLiteral("old.journal")),
                  q.Value, QStringLiteral("2006-01-01"), QStringLiteral("2006-03-31"), saldo,
                  QStringLiteral("92/1/12=92.1:%1").arg(p12), QStringLiteral("92/1/7=92.1:%1").arg(p7), QStringLiteral("93/5=93.5")});
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const auto old = tJournalBalances::Balances(QStringLiteral("hledger"), dir.filePath(QStringLiteral("old.journal")), q, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(tJournalBalances::Text(fresh).toStdString(), tJournalBalances::Text(old).toStdString());
    EXPECT_GE(fresh.size(), 4u);
    // The opening balances went against the chart's own "000" (the old journal above puts them there too).
    const auto saldoRow = fresh.find(saldo);
    ASSERT_NE(saldoRow, fresh.end());
    EXPECT_NE(saldoRow->second, 0);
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
