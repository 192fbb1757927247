// "Заполнить" of an offset of advances issued over posted entries: the balances of the advance
// account 60.02 and the settlement account 60.01 by counterparty and contract are paired (first
// under the same contract, then a contract that allows it lends what is left of its advance to the
// counterparty's other contracts); the document is written and posted by its operation's template,
// and afterwards the balances by counterparty and contract equal hledger's over the same entries.

#include "docforms/settlements/uD1601DocForm.h"
#include "docforms/settlements/uSettleFormsRegistration.h"

#include "tCashFormsFixture.h"
#include "tPrintFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uAccount.h"
#include "core/util/uAmounts.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

namespace {

// The flag is only handed down to the base suite, so one test body can run on both variants.
// TEST_F pastes the suite name into identifiers and can't take a template with arguments, hence
// the plain aliases below.
template <bool Dbf>
class OffsetFill : public TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        // This override replaces the base set-up, so the base has to be called explicitly; the
        // settlement forms are registered once it has run.
        TCashFormsSuite<Dbf>::SetUp();
        RegisterSettleForms();
    }
};
using OffsetFillFb = OffsetFill<false>;
using OffsetFillDbf = OffsetFill<true>;

// One side of an entry. Counterparty and contract are 0 for accounts that the test keeps without
// analytics, such as 51 and 41.
struct TSide
{
    int Account;
    int Party, Contract;
};

// Writes one posted entry straight to the journal and then carries it into the totals, so that
// both sources compared later hold the same data. It returns void because the ASSERT macros need
// that; a failed one leaves only this function, not the calling test.
void PostEntry(int entity, const QDate& date, const TSide& debit, const TSide& credit, double sum)
{
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    // The set is opened only to insert a row, so the condition asks for id -1 instead of loading
    // the journal.
    entries.AddCondition(QStringLiteral("ID_ = -1"), true);
    ASSERT_TRUE(entries.Open());
    entries.Insert();
    // Field names are put together from a stem and a side: "_IDACC" and "DT_" give "_IDACCDT_".
    // The same three fields are thus filled for the debit and the credit.
    for (auto [side, s] : {std::pair{QStringLiteral("DT_"), debit}, std::pair{QStringLiteral("CT_"), credit}}) {
        entries.SetFieldValue(QStringLiteral("_IDACC") + side, cds::Value(s.Account));
        entries.SetFieldValue(QStringLiteral("_IDANL1") + side, cds::Value(s.Party));
        entries.SetFieldValue(QStringLiteral("_IDANL2") + side, cds::Value(s.Contract));
    }
    entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
    entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    // The legal entity and the posted flag are what HledgerBalances selects by; an entry without
    // either would be left out of its journal.
    entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
    entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    // Post ends the editing of the row in memory, and ApplyUpdates then sends it to the database.
    // Both come before the totals are touched.
    entries.Post();
    ASSERT_TRUE(entries.ApplyUpdates());
    TBookkeepingTotals totals;
    // Storing the row and updating the totals are separate calls here; the balances read by
    // TotalsBalances depend on the second.
    ASSERT_TRUE(totals.PostEntryRecord(&entries, true)) << totals.LastError.toStdString();
}

// "A<account>:k<counterparty>:d<contract>" of a side of a stored entry.
QString LedgerAccount(cds::ClientDataSet* c, const QString& side)
{
    // Names carry no leading underscore here because the fields are read from the client data set
    // itself, whereas SetFieldValue above takes them with one. For account 5, counterparty 7 and
    // contract 9 the result is "A5:k7:d9", the same form of key that TotalsBalances builds.
    auto id = [c](const QString& n) { return RefIdOf(c->FieldByName(n)->AsValue()); };
    return QStringLiteral("A%1:k%2:d%3").arg(id(QStringLiteral("IDACC") + side)).arg(id(QStringLiteral("IDANL1") + side)).arg(id(QStringLiteral("IDANL2") + side));
}

// hledger's balances of the legal entity's posted entries by account, counterparty and contract, in kopecks.
std::map<QString, qint64> HledgerBalances(int entity, const QDate& endExclusive, const QString& folder, QString* error)
{
    // The entries are written out as a plain text journal, hledger is run on it as a separate
    // program, and its report is parsed back into a map. The balances are therefore computed
    // without the program's own totals code.
    QString journal;
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    // The set is opened without a condition, so the loop has to choose the rows itself.
    set.Open();
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        // An entry counts only if it is posted, belongs to this legal entity and isn't marked
        // deleted. The entity matters because each run adds its own entries to the same journal.
        if (FormText(v("ISPOST_")) != QLatin1String("1") || RefIdOf(v("IDURL_")) != entity || FormText(v("DEL_")) == QLatin1String("1"))
            continue;
        // The sum is formatted once and used for both postings, so every transaction balances to
        // the last digit.
        const QString sum = MoneyText(MoneyOf(v("SUM_")), 2);
        // An entry of 600 becomes a debit posting of 600.00 and a credit posting of -600.00, which
        // makes debit balances positive. The run of spaces between account and amount is required:
        // hledger ends an account name only at two or more spaces.
        journal += QStringLiteral("%1 entry\n    %2    %3\n    %4    -%3\n\n")
                       .arg(v("DOCDATE_").toDate().toString(Qt::ISODate), LedgerAccount(c, QStringLiteral("DT_")), sum,
                            LedgerAccount(c, QStringLiteral("CT_")));
    }
    QFile f(folder + QStringLiteral("/offsets.journal"));
    f.open(QIODevice::WriteOnly);
    f.write(journal.toUtf8());
    // Closing flushes the buffered text to disk; hledger opens the file by name and must find it
    // complete.
    f.close();
    QProcess hledger;
    // The flat list prints full account names, which serve as map keys. The bare layout keeps a
    // commodity out of the amount, so the first word of a line is a plain number. The date after
    // -e is itself excluded from the report.
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), f.fileName(), QStringLiteral("balance"), QStringLiteral("--flat"),
                                              QStringLiteral("--no-total"), QStringLiteral("--layout=bare"), QStringLiteral("-e"),
                                              endExclusive.toString(Qt::ISODate)});
    std::map<QString, qint64> result;
    // The wait is limited to 60 seconds. A run that fails returns an empty map and passes on what
    // hledger wrote to its error stream.
    if (!hledger.waitForFinished(60000) || hledger.exitCode() != 0) {
        *error = QString::fromUtf8(hledger.readAllStandardError());
        return result;
    }
    for (const QByteArray& line : hledger.readAllStandardOutput().split('\n')) {
        // Runs of spaces are collapsed before splitting, so the amount is the first part and the
        // account the last, whatever the column widths.
        const QStringList parts = QString::fromUtf8(line).simplified().split(QLatin1Char(' '));
        // Account names made by LedgerAccount start with "A", which tells balance lines from blank
        // and heading lines.
        if (parts.size() < 2 || !parts.last().startsWith(QLatin1Char('A')))
            continue;
        // The text is parsed as a double, so it is rounded to whole kopecks rather than cut:
        // "-300.00" gives -30000. Integers can then be compared exactly.
        const qint64 kop = std::llround(parts.first().toDouble() * 100);
        // Zero balances are left out here and in TotalsBalances alike; otherwise an account closed
        // by an offset could appear in one map and not in the other.
        if (kop != 0)
            result[parts.last()] = kop;
    }
    return result;
}

// The closing balances of an account by counterparty and contract from the totals, in kopecks.
std::map<QString, qint64> TotalsBalances(int entity, int account, const QDate& date)
{
    TBookkeepingTotals totals;
    totals.Quiet = true;
    // Parameters are cleared before the account, legal entity and end date are set, and the
    // calculation has to precede the roll-up whose result is read below.
    totals.ClearParams();
    totals.SetAccountById(account);
    totals.LegalEntityId = entity;
    totals.TotalsType = QString();
    totals.PeriodEnd = date;
    totals.CalculateTotals(false, false);
    totals.RollUp(true, true, true, true, true, true, false);
    std::map<QString, qint64> result;
    TDnDataSet* r = totals.RollUpResult;
    // With no roll-up result, or one that isn't open, the account is taken to have no balances and
    // the map stays empty.
    if (!r || !r->ctClientDataSet1->Active())
        return result;
    cds::ClientDataSet* c = r->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // Closing debit less closing credit gives one signed number, with the same sign as
        // hledger's. A credit of 300 and no debit gives -30000. The difference is rounded to
        // hundredths first, then turned into whole kopecks.
        const qint64 kop = std::llround(RoundByFactor(100, r->GetFieldValue(QStringLiteral("_RSALDOEDT_")).toDouble() -
                                                               r->GetFieldValue(QStringLiteral("_RSALDOECT_")).toDouble()) *
                                        100);
        if (kop != 0)
            result[QStringLiteral("A%1:k%2:d%3")
                       .arg(RefIdOf(r->GetFieldValue(QStringLiteral("_IDACC_"))))
                       .arg(RefIdOf(r->GetFieldValue(QStringLiteral("_IDANL1_"))))
                       .arg(RefIdOf(r->GetFieldValue(QStringLiteral("_IDANL2_"))))] = kop;
    }
    return result;
}

// Renders a row as debit side, credit side and sum, for example "60.01/7/21>60.02/7/21:600.00".
// The BS fields hold the debit side and the KS fields the credit side. Codes are trimmed because
// they are stored with a leading blank.
QString RowText(TDnDataSet* rows)
{
    auto id = [rows](const char* k) { return RefIdOf(rows->GetFieldValue(QString::fromLatin1(k))); };
    return QStringLiteral("%1/%2/%3>%4/%5/%6:%7")
        .arg(AccountCodeById(id("_IDACCBS_")).trimmed())
        .arg(id("_IDANL1BS_"))
        .arg(id("_IDANL2BS_"))
        .arg(AccountCodeById(id("_IDACCKS_")).trimmed())
        .arg(id("_IDANL1KS_"))
        .arg(id("_IDANL2KS_"))
        .arg(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0, 'f', 2);
}

}  // namespace

// The common body of both tests, run as a free function on the fixture. It enters balances, fills
// the document and checks its rows, then posts it and checks the entries, the totals and finally
// hledger's figures. Later steps rely on earlier ones, so failed preconditions use ASSERT, which
// returns from here.
template <bool Dbf>
void IssuedAdvancesOffset(OffsetFill<Dbf>& t)
{
    // Looked up at the start but acted on only near the end, so a machine without hledger still
    // runs the other checks.
    const bool ledger = !QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty();
    // A legal entity of each run, the settings of the advance entries once per database.
    static int run = 0;
    // A fresh legal entity keeps the balances of one run apart from those of another.
    const int entity = t.Entity(QStringLiteral("АВЗ") + QString::number(++run));
    // Static locals of a function template exist once per instantiation, so the two variants each
    // have their own flag and counter.
    static bool settings = false;
    // The codes are looked up with their leading blank; the row texts below show them trimmed.
    const int a6001 = AccountIdByCode(QStringLiteral(" 60.01")), a6002 = AccountIdByCode(QStringLiteral(" 60.02")),
              a51 = AccountIdByCode(QStringLiteral(" 51")), a41 = AccountIdByCode(QStringLiteral(" 41"));
    ASSERT_GT(a6001, 0);
    ASSERT_GT(a6002, 0);
    ASSERT_GT(a51, 0);
    ASSERT_GT(a41, 0);
    const int k1 = t.Counterparty(QStringLiteral("ООО Аванс-1"), QString(), QString());
    const int k2 = t.Counterparty(QStringLiteral("ООО Аванс-2"), QString(), QString());
    // The last argument is the contract's consent to lend its advance to other contracts of the
    // counterparty.
    auto contract = [&](const char* name, int owner, const char* across) {
        return t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                                                       {QStringLiteral("OWNER_"), owner},
                                                                       {QStringLiteral("ISAVANS_"), QString::fromLatin1(across)}});
    };
    // Only Д-11 may lend. Д-12 has no advance of its own, so its settlement can be offset only
    // from Д-11.
    const int d11 = contract("Д-11", k1, "1"), d12 = contract("Д-12", k1, "0"), d21 = contract("Д-21", k2, "0");
    // std::exchange returns the old value while setting the flag, so the setting is added on the
    // first run only. It names 60.01 as debit and 60.02 as credit, the direction that the offset
    // rows must take.
    if (!std::exchange(settings, true))
        ASSERT_GT(t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"),
                              {{QStringLiteral("CODE_"), QStringLiteral("01")},
                               {QStringLiteral("DESCR_"), QStringLiteral("Авансы поставщикам")},
                               {QStringLiteral("IDDEBET_"), a6001},
                               {QStringLiteral("IDCREDIT_"), a6002},
                               {QStringLiteral("ISBUYER_"), QStringLiteral("0")},
                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                               {QStringLiteral("DEL_"), QStringLiteral("0")}}),
              0);
    const QDate day(2024, 5, 10);
    // Up to the document's date this gives Д-11 an advance of 1000 and a settlement of -600, Д-12
    // a settlement of -300, and Д-21 an advance of 500 against -800. Each case is covered: advance
    // larger, no advance, advance smaller.
    PostEntry(entity, day, {a6002, k1, d11}, {a51, 0, 0}, 1000);
    PostEntry(entity, day, {a41, 0, 0}, {a6001, k1, d11}, 600);
    PostEntry(entity, day, {a41, 0, 0}, {a6001, k1, d12}, 300);
    PostEntry(entity, day, {a6002, k2, d21}, {a51, 0, 0}, 500);
    PostEntry(entity, day, {a41, 0, 0}, {a6001, k2, d21}, 800);
    // After the document's date: not offset.
    PostEntry(entity, QDate(2024, 6, 3), {a41, 0, 0}, {a6001, k2, d21}, 50);

    // The operation of the offset: one entry per row from its debit side to its credit side.
    const int operation = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                          {{QStringLiteral("OWNER_"), t.Host().KindId(QStringLiteral("ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ"))},
                                           {QStringLiteral("DESCR_"), QStringLiteral("Зачет авансов")},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                           {QStringLiteral("DEL_"), QStringLiteral("0")}});
    // The template names no fixed accounts of its own. The entries checked further down must carry
    // the accounts, analytics and sum of each row.
    ASSERT_GT(t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), operation},
                                                                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                      {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                      {QStringLiteral("DESCR_"), QStringLiteral("Зачет")},
                                                                      {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                                      {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                                      {QStringLiteral("SHACCDT_"), QStringLiteral("СчТЧ")},
                                                                      {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}}),
              0);

    // The pointer turns null if the form is destroyed. The word "template" is needed because the
    // type of t depends on the parameter, and the compiler would otherwise read the angle bracket
    // as a comparison.
    QPointer<TD1601DocForm> form = t.template NewForm<TD1601DocForm>(QStringLiteral("ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    // The date bounds the balances that the fill may use: entries of 10 May count and the one of 3
    // June doesn't.
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 5, 31)));
    SetValue(journal, "_DOCNUM_", cds::Value(QStringLiteral("З-1")));
    // The operation must be set before posting, since its template produces the entries.
    SetValue(journal, "_IDHOPER_", cds::Value(operation));
    {
        // Answers the question with Yes in place of a user. The inner block limits the scripted
        // answer to the fill.
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdFillDocumentExecute();
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        EXPECT_EQ(asked, QStringList{QStringLiteral("Сформировать табличную часть документа?")});
    }
    TDnDataSet* rows = form->Document->Rows;
    QStringList got;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
        got << RowText(rows);
    // Debit the settlement account, credit the advance account; the first pass by contract, then the
    // advance left under Д-11 against Д-12 of the same counterparty.
    const QStringList expected = {
        QStringLiteral("60.01/%1/%2>60.02/%1/%2:600.00").arg(k1).arg(d11),
        QStringLiteral("60.01/%1/%2>60.02/%1/%2:500.00").arg(k2).arg(d21),
        QStringLiteral("60.01/%1/%2>60.02/%1/%3:300.00").arg(k1).arg(d12).arg(d11),
    };
    // Order matters here. Д-11 takes 600 of its 1000 and Д-21 takes all 500 towards its 800. Then
    // 300 of the 400 left under Д-11 goes to Д-12, so in the last row the debit contract differs
    // from the credit one.
    EXPECT_EQ(got, expected);

    // Written and posted: the totals follow the offsets and agree with hledger.
    ASSERT_TRUE(form->cmdCustomMakeActionsExecute());
    // The id is read after the document is written; a value above zero shows that it was stored,
    // and the entries are then found by it.
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    // The entries are the template's, one per row, written out by hand.
    {
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), id);
        ASSERT_TRUE(entries.Open());
        QStringList posted;
        cds::ClientDataSet* c = entries.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
            if (FormText(v("DEL_")) == QLatin1String("1"))
                continue;
            // The same text as RowText gives, followed by the posted flag, so entries and rows can
            // be compared as strings.
            posted << QStringLiteral("%1/%2/%3>%4/%5/%6:%7:%8")
                          .arg(AccountCodeById(RefIdOf(v("IDACCDT_"))).trimmed())
                          .arg(RefIdOf(v("IDANL1DT_")))
                          .arg(RefIdOf(v("IDANL2DT_")))
                          .arg(AccountCodeById(RefIdOf(v("IDACCCT_"))).trimmed())
                          .arg(RefIdOf(v("IDANL1CT_")))
                          .arg(RefIdOf(v("IDANL2CT_")))
                          .arg(v("SUM_").toDouble(), 0, 'f', 2)
                          .arg(FormText(v("ISPOST_")));
        }
        // Both lists are sorted because the order of entries in the journal isn't part of what is
        // checked, only their content and number.
        posted.sort();
        QStringList want;
        for (const QString& e : expected)
            want << e + QStringLiteral(":1");
        want.sort();
        EXPECT_EQ(posted, want);
    }
    const QDate end(2024, 5, 31);
    // The two maps can be joined without loss: every key starts with the account id, so 60.01 and
    // 60.02 never share one.
    std::map<QString, qint64> totals = TotalsBalances(entity, a6001, end);
    for (const auto& [k, v] : TotalsBalances(entity, a6002, end))
        totals[k] = v;
    // Д-11 keeps 1000 - 600 - 300 = 100 of its advance, a debit of 10000 kopecks. Д-21 still owes
    // 800 - 500 = 300, a credit and so -30000. The other three balances are closed and must be
    // absent, and the 50 of June must not show.
    const std::map<QString, qint64> expectedBalances = {
        {QStringLiteral("A%1:k%2:d%3").arg(a6002).arg(k1).arg(d11), 10000},
        {QStringLiteral("A%1:k%2:d%3").arg(a6001).arg(k2).arg(d21), -30000},
    };
    EXPECT_EQ(totals, expectedBalances);
    // The skip returns from this function, and the checks above have already run by then.
    if (!ledger)
        GTEST_SKIP() << "hledger is not installed";
    QTemporaryDir dir;
    QString error;
    // The report's end date is exclusive, so the day after is passed: offsets dated 31 May are
    // counted, the June entry is not.
    std::map<QString, qint64> hledger = HledgerBalances(entity, end.addDays(1), dir.path(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The settlement and advance accounts up to the document's date.
    std::map<QString, qint64> wanted;
    // The report also covers accounts 51 and 41, which the totals map lacks. The colon after the
    // id is part of the prefix, so that account 12 doesn't also match 123.
    for (const auto& [k, v] : hledger)
        if (k.startsWith(QStringLiteral("A%1:").arg(a6001)) || k.startsWith(QStringLiteral("A%1:").arg(a6002)))
            wanted[k] = v;
    EXPECT_EQ(totals, wanted);
}
TEST_F(OffsetFillFb, IssuedAdvancesAreOffsetAndTheBalancesAgreeWithHledger) { IssuedAdvancesOffset(*this); }
TEST_F(OffsetFillDbf, IssuedAdvancesAreOffsetAndTheBalancesAgreeWithHledger) { IssuedAdvancesOffset(*this); }

// Budget mode, in the budget configuration: the advance account 206.31.2 and the settlement
// account 302.31.2 keep the КБК, the КОСГУ, the counterparty and the contract as analytics 1 to 4.
// The balances are paired without the КОСГУ (an advance under one article offsets a settlement
// under another), and each side of a row takes the КОСГУ its account's group sets for that side.
namespace {

// The budget suite puts the printing suite beneath the cash forms suite. The using declarations
// bring two of its members into the public section, because BudgetOffset is a free function and
// not a member.
template <bool Dbf>
class OffsetFillBudget : public TCashFormsSuite<Dbf, tPrintFixture::TPrintSuite<Dbf>>
{
protected:
    void SetUp() override
    {
        TCashFormsSuite<Dbf, tPrintFixture::TPrintSuite<Dbf>>::SetUp();
        RegisterSettleForms();
    }

public:
    using tPrintFixture::TPrintSuite<Dbf>::PostedEntry;
    using tPrintFixture::TPrintSuite<Dbf>::EntityId;
};
using OffsetFillBudgetFb = OffsetFillBudget<false>;
using OffsetFillBudgetDbf = OffsetFillBudget<true>;

// Like RowText, but with four analytics a side, since in budget mode the contract is the fourth.
// For the debit side and n = 2 the field name comes out as "_IDANL2BS_".
QString BudgetRowText(TDnDataSet* rows)
{
    auto side = [rows](const QString& s) {
        QStringList parts{AccountCodeById(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC%1_").arg(s)))).trimmed()};
        for (int n = 1; n <= 4; ++n)
            parts << QString::number(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1%2_").arg(n).arg(s))));
        return parts.join(QLatin1Char('/'));
    };
    return QStringLiteral("%1>%2:%3").arg(side(QStringLiteral("BS")), side(QStringLiteral("KS")))
        .arg(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0, 'f', 2);
}

}  // namespace

template <bool Dbf>
void BudgetOffset(OffsetFillBudget<Dbf>& t)
{
    // Held as a local so that the object lives through the whole body, including the closing of
    // the form at the end.
    TBudgetMode mode(t.Host());
    ASSERT_TRUE(mode.Ok);
    auto& host = t.Host();
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int advance = host.BudgetAccount(QStringLiteral("206.31.2")), settlement = host.BudgetAccount(QStringLiteral("302.31.2"));
    const int bank = host.BudgetAccount(QStringLiteral("201.11.2")), stock = host.BudgetAccount(QStringLiteral("105.36.2"));
    auto article = [&](const char* code) { return host.BudgetArticle(QString::fromLatin1(code)); };
    // The articles the entries were made under, and those the groups set: 206.31 debit 560,
    // credit 660; 302.31 debit 831, credit 731.
    const int k226 = article("226"), k340 = article("340"), k660 = article("660"), k831 = article("831");
    // An id of 0 means that something wasn't found; stopping here avoids comparing rows built from
    // empty references.
    ASSERT_TRUE(kbk && advance && settlement && bank && stock && k226 && k340 && k660 && k831);
    // A setting of budget mode (the entry books keep their mode flag the other way round: "0").
    host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"), {{QStringLiteral("CODE_"), QStringLiteral("31")},
                                                               {QStringLiteral("DESCR_"), QStringLiteral("Авансы по работам")},
                                                               {QStringLiteral("ISBUDJET_"), QStringLiteral("0")},
                                                               {QStringLiteral("IDDEBET_"), settlement},
                                                               {QStringLiteral("IDCREDIT_"), advance},
                                                               {QStringLiteral("ISBUYER_"), QStringLiteral("0")},
                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                               {QStringLiteral("DEL_"), QStringLiteral("0")}});
    const int party = t.Counterparty(QStringLiteral("ООО Подрядчик"), QString(), QString());
    // The contract doesn't allow lending, so a row can come only from the first pass. That makes
    // the test show that differing articles don't prevent a match under the same contract.
    const int contract = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Д-31")},
                                                                           {QStringLiteral("OWNER_"), party},
                                                                           {QStringLiteral("ISAVANS_"), QStringLiteral("0")}});
    // Enters one posted entry. Analytics are filled only on a side whose account is the advance or
    // the settlement one, so the article of 0 passed for the bank and stock sides is never used.
    auto entry = [&](int debit, int credit, int debitArticle, int creditArticle, double sum) {
        QVariantMap v{{QStringLiteral("DOCDATE_"), QDate(2024, 5, 10)}, {QStringLiteral("IFIN_"), QStringLiteral("ВБ")},
                      {QStringLiteral("IDACCDT_"), debit},          {QStringLiteral("IDACCCT_"), credit},
                      {QStringLiteral("SUM_"), sum}};
        for (const auto& [account, s, a] : {std::tuple{debit, "DT", debitArticle}, std::tuple{credit, "CT", creditArticle}})
            if (account == advance || account == settlement) {
                const QString side = QString::fromLatin1(s);
                v.insert(QStringLiteral("IDANL1%1_").arg(side), kbk);
                // The article is the only analytic that differs between the two entries; budget
                // code, counterparty and contract are shared.
                v.insert(QStringLiteral("IDANL2%1_").arg(side), a);
                v.insert(QStringLiteral("IDANL3%1_").arg(side), party);
                v.insert(QStringLiteral("IDANL4%1_").arg(side), contract);
            }
        t.PostedEntry(v);
    };
    entry(advance, bank, k226, 0, 1000);        // the advance paid under one article
    // With an advance of 1000 and a settlement of -600, the offset is the smaller, 600.
    entry(stock, settlement, 0, k340, 600);     // the work accepted under another

    QPointer<TD1601DocForm> form = t.template NewForm<TD1601DocForm>(QStringLiteral("ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ"), t.EntityId);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 5, 31)));
    // The same value as in both entries above.
    SetValue(journal, "_IFIN_", cds::Value(QStringLiteral("ВБ")));
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdFillDocumentExecute();
        // Only the number of questions is checked here; the wording is compared in
        // IssuedAdvancesOffset.
        ASSERT_EQ(boxes.Asked().size(), 1u);
    }
    TDnDataSet* rows = form->Document->Rows;
    QStringList got;
    // One row is expected. Articles 226 and 340 of the entries must not appear in it: the debit of
    // 302.31.2 takes 831 and the credit of 206.31.2 takes 660.
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
        got << BudgetRowText(rows);
    // Debit the settlement with its group's debit article, credit the advance with its group's
    // credit article.
    EXPECT_EQ(got, QStringList{QStringLiteral("302.31.2/%1/%2/%3/%4>206.31.2/%1/%5/%3/%4:600.00")
                                   .arg(kbk).arg(k831).arg(party).arg(contract).arg(k660)})
        << got.join(QLatin1Char('\n')).toStdString();
    // The form is deleted by hand while the budget mode object still exists; locals are destroyed
    // only after this line.
    delete form.data();
}
TEST_F(OffsetFillBudgetFb, BudgetBalancesPairWithoutTheArticleAndTheRowsTakeTheAccountsArticles) { BudgetOffset(*this); }
TEST_F(OffsetFillBudgetDbf, BudgetBalancesPairWithoutTheArticleAndTheRowsTakeTheAccountsArticles) { BudgetOffset(*this); }
