/*
 * Builds a small set of old account files, prepares a migration run over it, and turns the
 * documents of a transfer into text lines that can be compared with a fixed list. The files are
 * written once per process, on the first request for the folder or the failure, and are shared by
 * the later callers. PrepareDosRun then sets the folder, dates and mapping rows in the run. After
 * the transfer, TransferredDocuments finds the new documents through the id map, so clearing that
 * map also hides them from it. ExpectedDosDocuments spells out the same lines by hand.
 */
#include "tDosEntries.h"

#include "core/references/uAccount.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uDosTransfer.h"

#include <algorithm>

namespace tMigration {

namespace {

// The rows are positional tuples, so these 15 columns and the 15 values of OldEntryRow must stay
// in the same order.
const char* const kEntryColumns =
    "DATE_PR D; SIGN N(1,0); NUMB_DOC C(12); DEBET N(15,2); CREDIT N(15,2); DIST C(8); CODE C(7); CODE2 C(7); "
    "CODE3 C(7); BAL_SH C(3); SUB_SH C(3); ANALIT C(7); ANALIT2 C(7); ANALIT3 C(7); ZA_CHTO C(40)";

}  // namespace

// The result is the source of a Python tuple, which WriteDbf evaluates; a quote or a backslash in
// an argument would break it. The date is pasted into the call: "2006, 2, 5" becomes
// datetime.date(2006, 2, 5). DIST, the second and third analytics codes and the second and third
// analytics of the correspondent are left empty.
QString OldEntryRow(const char* date, int sign, const char* numb, double debet, double credit, const char* code, const char* bal,
                    const char* sub, const char* anl, const char* text)
{
    // The last arg call fills %6 to %10 in one pass, so a percent sign in one of those texts is
    // not taken for a place marker. Number and text may be Cyrillic and are read as UTF-8; the
    // other strings are plain codes.
    return QStringLiteral("(datetime.date(%1), %2, '%3', %4, %5, '', '%6', '', '', '%7', '%8', '%9', '', '', '%10')")
        .arg(QString::fromLatin1(date)).arg(sign).arg(QString::fromUtf8(numb)).arg(debet).arg(credit)
        .arg(QString::fromLatin1(code), QString::fromLatin1(bal), QString::fromLatin1(sub), QString::fromLatin1(anl),
             QString::fromUtf8(text));
}

QString WriteEntryFile(const QString& path, const QStringList& rows)
{
    return WriteDbf(path, QString::fromLatin1(kEntryColumns), rows);
}

// The codes are padded on the left to the 7 characters of the column, while the entry rows carry
// the same codes bare, as "12" and "7".
QString WriteDosAnalytics(const QString& folder)
{
    return WriteDbf(folder + QStringLiteral("DBBS0020.DBF"), QStringLiteral("CONNECT C(6); CODE C(7); NAME C(40)"),
                    {QStringLiteral("('0102', '     12', 'ООО Ромашка')"), QStringLiteral("('0102', '      7', 'ЗАО Лютик')")});
}

namespace {

// The entry files of the set: balances of two dates per analytics, turnovers of three dates, a
// correspondent without a mapping row, rows outside the dates and rows of signs 1 and 2.
struct TDosEntries
{
    QTemporaryDir Dir;
    QString Folder, Failure;
    // Stops at the first file that can't be written and keeps its error in Failure; an empty
    // Failure means that the whole set is there.
    TDosEntries()
    {
        // The closing slash is part of the folder, because file names are appended to it directly.
        Folder = Dir.path() + QLatin1Char('/');
        const auto row = OldEntryRow;
        Failure = WriteDosAnalytics(Folder);
        if (!Failure.isEmpty())
            return;
        // Rows of sign 2 hold balances and rows of sign 0 turnovers. The row of sign 1 and the one
        // of December 2005 have amounts of their own, 99 and 77, so they would stand out if a
        // transfer took them.
        Failure = WriteEntryFile(Folder + QStringLiteral("BS#92##1.DBF"),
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
        // This account has no analytics itself; code 12 belongs to the correspondent 92/1 and must
        // come out on the credit side.
        Failure = WriteEntryFile(Folder + QStringLiteral("BS#93##5.DBF"),
                                 {row("2006, 2, 7", 0, "6", 5, 0, "", "92", "1", "12", "Зачет")});
    }
};

// Built on the first call and removed with its temporary folder when the process ends, so a test
// that changes the files changes them for the tests after it.
TDosEntries& Entries()
{
    static TDosEntries entries;
    return entries;
}


}  // namespace

QString DosEntriesFolder()
{
    return Entries().Failure.isEmpty() ? Entries().Folder : QString();
}

QString DosEntriesFailure()
{
    return Entries().Failure;
}

int OpeningAccount()
{
    // Stored behind a space, as the codes of accounting accounts are.
    return AccountIdByCode(QStringLiteral(" 000"));
}

// Can be called again over the same storage: the mapping rows are added only when they are not
// there yet. True means that exactly two rows pass the filter, so a further row with both marks
// also makes it false.
bool PrepareDosRun(TUpgrade& up, const TAccounts& accounts, int legalEntity)
{
    up.SetSourceFormat(true);
    up.SetOldDataFolder(DosEntriesFolder());
    up.BeginDate = QDate(2006, 1, 1);
    up.EndDate = QDate(2006, 3, 31);
    // Derived from BeginDate, which therefore has to be set first.
    up.BalancePeriod = TUpgrade::BalancePeriodOf(up.BeginDate);
    up.LegalEntity = legalEntity;
    const int kag = KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    TDnDataSet* map = up.ChartMap;
    // A filter left by an earlier call could hide the rows looked for, and they would be added
    // twice.
    map->SetFilter(QString());
    bool there = false;
    map->First();
    // Both rows are saved by one ApplyUpdates, so finding account 93 stands for the pair.
    while (map->Fetch())
        there = there || MigrationText(map, QStringLiteral("_OLDACC_")) == QLatin1String("93");
    if (!there) {
        // The position follows from the kind: with a kind given it is 1, with 0 it is 0, meaning
        // no analytics.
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
        add("92", "1", accounts.A921, kag, "0102");
        add("93", "5", accounts.A935, 0, "");
        if (!map->ApplyUpdates(false))
            return false;
    }
    // The filter names the columns without the leading underscore that the field calls use.
    map->SetFilter(QStringLiteral("ISTRANSL_ = '1' and ISENTRIES_ = '1'"));
    up.OrderChartMap();
    return map->RecordCount() == 2;
}

// The two lists are paired by position: NAME goes to DESCR_ and CODE to CODE_.
bool SaveDosRule(TUpgrade& up)
{
    return CopyRules::SaveRule(up, CopyRules::RuleKey(QStringLiteral("DBBS0020.DBF"), QStringLiteral("0102"), true),
                               TUpgrade::DictionaryTableId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")),
                               {QStringLiteral("NAME"), QStringLiteral("CODE")}, {QStringLiteral("DESCR_"), QStringLiteral("CODE_")});
}

bool ClearIdMap(TUpgrade& up, const QString& oldFile)
{
    TDnDataSet set(nullptr, TUpgrade::IdMapKey);
    // Without a file name no condition is added, and the whole map is emptied.
    if (!oldFile.isEmpty())
        set.AddCondition(set.TextTerm(QStringLiteral("OLDFILE_"), oldFile), true);
    if (!set.IsReady || !set.Open())
        return false;
    set.First();
    // There is no step to a next record: the loop counts on a marked record leaving the set, and a
    // failed mark returns at once instead of looping forever.
    while (set.RecordCount() > 0)
        if (!set.MarkDeleted(QStringLiteral("1"), true))
            return false;
    // The run keeps ids in memory too and could go on using ones whose rows are gone.
    up.ForgetCachedIds();
    return !set.HasChanges() || set.ApplyUpdates(false);
}

QStringList TransferredDocuments(int legalEntity, int analytics)
{
    QStringList out;
    QList<int> ids;
    TDnDataSet map(nullptr, TUpgrade::IdMapKey);
    map.AddCondition(map.TextTerm(QStringLiteral("TABLEKEY_"), TDosTransfer::JournalKey), true);
    map.Open();
    map.First();
    // Several old rows can lead to one new document, so an id is taken only once; files whose
    // names don't begin with "BS" are passed over.
    while (map.Fetch())
        if (MigrationText(&map, QStringLiteral("_OLDFILE_")).startsWith(QStringLiteral("BS"))
            && !ids.contains(MigrationInt(&map, QStringLiteral("_NEWID_"))))
            ids << MigrationInt(&map, QStringLiteral("_NEWID_"));
    // The order of the map rows is not relied on; the expected list is in order of id.
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        TDnDataSet j(nullptr, TDosTransfer::JournalKey);
        j.AddCondition(j.IdTerm(QStringLiteral("ID_"), id), true);
        j.Open();
        // Sums pass through a double, so 90.00 is printed as 90, the form the expected list uses.
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(j.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy")),
                        MigrationText(&j, QStringLiteral("_DOCNUM_")))
                   .arg(j.GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble())
                   .arg(MigrationText(&j, QStringLiteral("_DOCDESCR_")), MigrationText(&j, QStringLiteral("_ISPOST_")))
                   .arg(MigrationInt(&j, QStringLiteral("_IDURL_")) == legalEntity ? QStringLiteral("le") : QStringLiteral("?"));
        TDnDataSet r(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"));
        r.AddCondition(r.IdTerm(QStringLiteral("CONNECT_"), id), true);
        r.SetOrderBy(QStringLiteral("_NPP_"));
        r.Open();
        r.First();
        while (r.Fetch()) {
            // Builds one side of an entry as the account followed by its analytics. For "BS" and
            // one analytics it reads _IDACCBS_ and _IDANL1BS_.
            auto side = [&](const char* s) {
                QString key = QString::number(MigrationInt(&r, QStringLiteral("_IDACC%1_").arg(QLatin1String(s))));
                for (int n = 1; n <= analytics; ++n)
                    key += QLatin1Char('|') + QString::number(MigrationInt(&r, QStringLiteral("_IDANL%1%2_").arg(n).arg(QLatin1String(s))));
                return key;
            };
            // The last part joins the kinds of both sides without a separator, which gives "ПНПН"
            // for two times "ПН".
            out << QStringLiteral("  %1|%2|%3|%4|%5|%6")
                       .arg(MigrationInt(&r, QStringLiteral("_NPP_")))
                       .arg(side("BS"), side("KS"))
                       .arg(r.GetFieldValue(QStringLiteral("_SUM_")).toDouble())
                       .arg(MigrationText(&r, QStringLiteral("_DESCR_")),
                            MigrationText(&r, QStringLiteral("_VIDUCHBS_")) + MigrationText(&r, QStringLiteral("_VIDUCHKS_")));
        }
    }
    return out;
}

// Fits TransferredDocuments with one analytics per side. The balances are 150 - 20 = 130 and 0 -
// 40 = -40, so the first document has the sum 90. The turnovers of code 12 come before those of
// code 7, which is why 5 February follows 6 February.
QStringList ExpectedDosDocuments(int a921, int a935, int p12, int p7, const QString& newCode, int opening)
{
    // One balance document dated the end date (only the later balance of analytics 12 counts;
    // a negative balance keeps its sign); turnovers by analytics then date, a new document at
    // every change of date, also back to an earlier one; no mapping row gives credit account 0.
    return {
        QStringLiteral("31.03.2006|П-0|90|92.1 -> %1|0|le").arg(newCode),
        QStringLiteral("  1|%1|%2|%3|0|130|Сальдо|ПНПН").arg(a921).arg(p12).arg(opening),
        QStringLiteral("  2|%1|%2|%3|0|-40|Сальдо|ПНПН").arg(a921).arg(p7).arg(opening),
        QStringLiteral("05.02.2006|П-1|0||0|le"),
        QStringLiteral("  1|%1|%2|%3|0|10|Оплата 1|ПНПН").arg(a921).arg(p12).arg(a935),
        QStringLiteral("06.02.2006|П-2|0||0|le"),
        QStringLiteral("  1|%1|%2|0|0|30|Без пары|ПНПН").arg(a921).arg(p12),
        QStringLiteral("05.02.2006|П-3|0||0|le"),
        QStringLiteral("  1|%1|%2|%3|0|20|Оплата 2|ПНПН").arg(a921).arg(p7).arg(a935),
        QStringLiteral("07.02.2006|П-4|0||0|le"),
        QStringLiteral("  1|%1|0|%2|%3|5|Зачет|ПНПН").arg(a935).arg(a921).arg(p12),
    };
}

}  // namespace tMigration
