// The chart tab's run over a DOS data set: the check of the mapping, the analytics book copied by
// its rule, the opening balances and the turnovers of the account files made into documents of
// the typical operation, a run started again that copies nothing twice, and the posting.

#include "tMigrationFixture.h"

#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uTransferBooks.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

const char* const kEntryColumns =
    "DATE_PR D; SIGN N(1,0); NUMB_DOC C(12); DEBET N(15,2); CREDIT N(15,2); DIST C(8); CODE C(7); CODE2 C(7); "
    "CODE3 C(7); BAL_SH C(3); SUB_SH C(3); ANALIT C(7); ANALIT2 C(7); ANALIT3 C(7); ZA_CHTO C(40)";

// The entry files of the set: balances of two dates per analytics, turnovers of three dates, a
// correspondent without a mapping row, rows outside the dates and rows of signs 1 and 2.
struct TDosEntries
{
    QTemporaryDir Dir;
    QString Folder, Failure;
    TDosEntries()
    {
        Folder = Dir.path() + QLatin1Char('/');
        auto row = [](const char* date, int sign, const char* numb, double debet, double credit, const char* code,
                      const char* bal, const char* sub, const char* anl, const char* text) {
            return QStringLiteral("(datetime.date(%1), %2, '%3', %4, %5, '', '%6', '', '', '%7', '%8', '%9', '', '', '%10')")
                .arg(QString::fromLatin1(date)).arg(sign).arg(QString::fromUtf8(numb)).arg(debet).arg(credit)
                .arg(QString::fromLatin1(code), QString::fromLatin1(bal), QString::fromLatin1(sub), QString::fromLatin1(anl),
                     QString::fromUtf8(text));
        };
        Failure = WriteDbf(Folder + QStringLiteral("DBBS0020.DBF"), QStringLiteral("CONNECT C(6); CODE C(7); NAME C(40)"),
                           {QStringLiteral("('0102', '     12', 'ООО Ромашка')"), QStringLiteral("('0102', '      7', 'ЗАО Лютик')")});
        if (!Failure.isEmpty())
            return;
        Failure = WriteDbf(Folder + QStringLiteral("BS#92##1.DBF"), QString::fromLatin1(kEntryColumns),
                           {row("2006, 1, 1", 2, "САЛЬДО НА:", 100, 0, "12", "", "", "", "Сальдо"),
                            row("2006, 1, 31", 2, "САЛЬДО НА:", 150, 20, "12", "", "", "", "Сальдо"),
                            row("2006, 1, 31", 2, "САЛЬДО НА:", 0, 40, "7", "", "", "", "Сальдо"),
                            row("2006, 2, 5", 0, "1", 10, 0, "12", "93", "5", "", "Оплата 1"),
                            row("2006, 2, 5", 0, "2", 20, 0, "7", "93", "5", "", "Оплата 2"),
                            row("2006, 2, 6", 0, "3", 30, 0, "12", "76", "3", "", "Без пары"),
                            row("2006, 2, 6", 1, "4", 99, 0, "12", "93", "5", "", "Знак 1"),
                            row("2005, 12, 6", 0, "5", 77, 0, "12", "93", "5", "", "До периода")});
        if (!Failure.isEmpty())
            return;
        Failure = WriteDbf(Folder + QStringLiteral("BS#93##5.DBF"), QString::fromLatin1(kEntryColumns),
                           {row("2006, 2, 7", 0, "6", 5, 0, "", "92", "1", "12", "Зачет")});
    }
};

TDosEntries& Entries()
{
    static TDosEntries entries;
    return entries;
}

template <class T>
class DosTransfer : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        ASSERT_TRUE(Entries().Failure.isEmpty()) << Entries().Failure.toStdString();
        TUpgrade& up = *this->Upgrade;
        up.SetSourceFormat(true);
        up.SetOldDataFolder(Entries().Folder);
        up.BeginDate = QDate(2006, 1, 1);
        up.EndDate = QDate(2006, 3, 31);
        up.BalancePeriod = TUpgrade::BalancePeriodOf(up.BeginDate);
        static int entity[2];
        static int operation[2];
        int& le = entity[T::value ? 1 : 0];
        if (!le) {
            le = this->Host().AddLegalEntity(QStringLiteral("П-"), QString());
            operation[T::value ? 1 : 0] = this->Host().AddRowEntryOperation(
                QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("Типовая операция переноса"), QStringLiteral("ДОК.СУМ."));
        }
        up.LegalEntity = le;
        Kag = KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
        TDnDataSet* map = up.ChartMap;
        auto add = [&](const char* acc, const char* sub, int account, int sc1, const char* oldsc1) {
            map->Insert();
            map->SetFieldValue(QStringLiteral("_OLDACC_"), cds::Value(QString::fromLatin1(acc)), true);
            map->SetFieldValue(QStringLiteral("_OLDACCSS_"), cds::Value(QString::fromLatin1(sub)), true);
            map->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account), true);
            map->SetFieldValue(QStringLiteral("_IDSC1_"), cds::Value(sc1), true);
            map->SetFieldValue(QStringLiteral("_POSITION1_"), cds::Value(sc1 ? 1 : 0), true);
            map->SetFieldValue(QStringLiteral("_OLDSC1_"), cds::Value(QString::fromLatin1(oldsc1)), true);
            map->SetFieldValue(QStringLiteral("_ISTRANSL_"), cds::Value(QStringLiteral("1")), true);
            map->SetFieldValue(QStringLiteral("_ISENTRIES_"), cds::Value(QStringLiteral("1")), true);
            map->Post();
        };
        add("92", "1", this->Accounts.A921, Kag, "0102");
        add("93", "5", this->Accounts.A935, 0, "");
        ASSERT_TRUE(map->ApplyUpdates(false));
        map->SetFilter(QStringLiteral("ISTRANSL_ = '1' and ISENTRIES_ = '1'"));
        ASSERT_EQ(map->RecordCount(), 2);
    }
    bool SaveRule()
    {
        return CopyRules::SaveRule(*this->Upgrade, CopyRules::RuleKey(QStringLiteral("DBBS0020.DBF"), QStringLiteral("0102"), true),
                                   TUpgrade::DictionaryTableId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")),
                                   {QStringLiteral("NAME"), QStringLiteral("CODE")}, {QStringLiteral("DESCR_"), QStringLiteral("CODE_")});
    }
    // The documents the transfer made: "date|number|sum|description|posted" and their rows
    // "npp|debit|anl1|credit|anl1|sum|text|kinds", in the order of the ids.
    QStringList Documents()
    {
        QStringList out;
        QList<int> ids;
        TDnDataSet map(nullptr, TUpgrade::IdMapKey);
        map.AddCondition(map.TextTerm(QStringLiteral("TABLEKEY_"), TDosTransfer::JournalKey), true);
        map.Open();
        map.First();
        while (map.Fetch())
            if (!ids.contains(MigrationInt(&map, QStringLiteral("_NEWID_"))))
                ids << MigrationInt(&map, QStringLiteral("_NEWID_"));
        std::sort(ids.begin(), ids.end());
        for (int id : ids) {
            TDnDataSet j(nullptr, TDosTransfer::JournalKey);
            j.AddCondition(j.IdTerm(QStringLiteral("ID_"), id), true);
            j.Open();
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(j.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy")),
                            MigrationText(&j, QStringLiteral("_DOCNUM_")))
                       .arg(j.GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble())
                       .arg(MigrationText(&j, QStringLiteral("_DOCDESCR_")), MigrationText(&j, QStringLiteral("_ISPOST_")))
                       .arg(MigrationInt(&j, QStringLiteral("_IDURL_")) == this->Upgrade->LegalEntity ? QStringLiteral("le") : QStringLiteral("?"));
            TDnDataSet r(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"));
            r.AddCondition(r.IdTerm(QStringLiteral("CONNECT_"), id), true);
            r.SetOrderBy(QStringLiteral("_NPP_"));
            r.Open();
            r.First();
            while (r.Fetch())
                out << QStringLiteral("  %1|%2|%3|%4|%5|%6|%7|%8")
                           .arg(MigrationInt(&r, QStringLiteral("_NPP_")))
                           .arg(MigrationInt(&r, QStringLiteral("_IDACCBS_")))
                           .arg(MigrationInt(&r, QStringLiteral("_IDANL1BS_")))
                           .arg(MigrationInt(&r, QStringLiteral("_IDACCKS_")))
                           .arg(MigrationInt(&r, QStringLiteral("_IDANL1KS_")))
                           .arg(r.GetFieldValue(QStringLiteral("_SUM_")).toDouble())
                           .arg(MigrationText(&r, QStringLiteral("_DESCR_")),
                                MigrationText(&r, QStringLiteral("_VIDUCHBS_")) + MigrationText(&r, QStringLiteral("_VIDUCHKS_")));
        }
        return out;
    }
    int Kag = 0;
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
    const int a921 = this->Accounts.A921, a935 = this->Accounts.A935;
    // One balance document dated the end date (only the later balance of analytics 12 counts;
    // a negative balance keeps its sign); turnovers by analytics then date, a new document at
    // every change of date, also back to an earlier one; no mapping row gives credit account 0.
    const QStringList expected{
        QStringLiteral("31.03.2006|П-0|90|92.1 -> %1|0|le").arg(MigrationText(up.ChartMap, QStringLiteral("_IDCODE_IDACC_"))),
        QStringLiteral("  1|%1|%2|1|0|130|Сальдо|ПНПН").arg(a921).arg(p12),
        QStringLiteral("  2|%1|%2|1|0|-40|Сальдо|ПНПН").arg(a921).arg(p7),
        QStringLiteral("05.02.2006|П-1|0||0|le"),
        QStringLiteral("  1|%1|%2|%3|0|10|Оплата 1|ПНПН").arg(a921).arg(p12).arg(a935),
        QStringLiteral("06.02.2006|П-2|0||0|le"),
        QStringLiteral("  1|%1|%2|0|0|30|Без пары|ПНПН").arg(a921).arg(p12),
        QStringLiteral("05.02.2006|П-3|0||0|le"),
        QStringLiteral("  1|%1|%2|%3|0|20|Оплата 2|ПНПН").arg(a921).arg(p7).arg(a935),
        QStringLiteral("07.02.2006|П-4|0||0|le"),
        QStringLiteral("  1|%1|0|%2|%3|5|Зачет|ПНПН").arg(a935).arg(a921).arg(p12),
    };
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
