/*
 * Builds the year of data that the closing tests share and holds the results they are compared
 * with. The constructor adds accounts, refreshes what is cached of them, gathers the analytics ids
 * and posts the entries: Results serves kinds 0 to 3, All serves kinds 4 and 5. Closing then makes
 * a new document of one kind over either set, while Expected and ExpectedNotes give the rows and
 * the message fragments for that kind. Accounts, posted sums and expected rows hang together, so a
 * change to one entry means working the expected rows out again. World hands the same instance to
 * every caller with the same host.
 */
#include "tYearEndWorld.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <gtest/gtest.h>

#include <QHash>

namespace tYearEndWorld {

using tMonthCloseFixture::SideOf;
using tMonthCloseFixture::TLine;

namespace {

const QString kChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
const QString kKbk = QStringLiteral("СПРАВОЧНИК.КБК");
const QString kKosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ");

// The accounts the closing reads, beside those of the budget configuration. Ids of their own.
struct TAccountSpec
{
    const char* Code;
    const char* Parent;   // a code of the configuration's chart or of this list; empty: top level
    // Decides where the balance goes in kind 0 through TargetOfSource: without the option of the
    // newer sources "БТ" leads to 401.30.1, "ВБ" to 401.30.2, "ВР" to 401.30.3, and "НО" to no
    // account.
    const char* Source;
    const char* Activity;
    bool Group;
    int Books;            // КБК and КОСГУ; 3: and the fixed asset
    // Marks the second analytics, КОСГУ, as kept in turnovers only; it becomes SC2O_ in the chart
    // row.
    bool TurnoverOnly2;
};
// A parent from this list must stand above its children, because the constructor looks it up among
// the ids added so far. The order also fixes the ids: the first account gets 96001, the next
// 96002, and so on.
const TAccountSpec kAccounts[] = {
    {"401.10.1", "401.10", "БТ", "2", false, 2, false},
    {"401.30", "401", "", "2", true, 0, false},
    {"401.30.1", "401.30", "БТ", "2", false, 2, false},
    {"401.30.2", "401.30", "ВБ", "2", false, 2, false},
    {"210.02", "210", "", "1", true, 0, false},
    {"210.02.2", "210.02", "ВБ", "1", false, 2, false},
    {"304", "", "", "2", true, 0, false},
    {"304.04", "304", "", "2", true, 0, false},
    {"304.04.2", "304.04", "ВБ", "2", false, 2, false},
    // A source whose target the chart lacks (401.30.3), and one the closing has no target for.
    {"304.04.3", "304.04", "ВР", "2", false, 2, false},
    {"304.04.9", "304.04", "НО", "2", false, 2, false},
    {"501", "", "", "1", true, 0, false},
    {"501.10", "501", "", "1", true, 0, false},
    {"501.13.2", "501.10", "ВБ", "1", false, 2, false},
    {"502", "", "", "2", true, 0, false},
    {"502.10", "502", "", "2", true, 0, false},
    {"502.10.2", "502.10", "ВБ", "2", false, 2, false},
    // The next year's obligations kept under the current year's group: closed to its stage.
    {"502.20.2", "502.10", "ВБ", "2", false, 2, false},
    {"00", "", "", "1", false, 0, false},
    {"17", "", "", "1", false, 0, false},
    {"18", "", "", "1", false, 0, false},
    {"СМТ", "", "", "1", false, 0, false},
    {"РОФ", "", "", "2", false, 0, false},
    {"999", "", "", "1", false, 2, false},
    {"101", "", "", "1", true, 0, false},
    {"101.34", "101", "", "1", true, 0, false},
    {"101.34.2", "101.34", "ВБ", "1", false, 3, false},
    // КОСГУ kept in turnovers only: the group 303.04 gives 830 to the debit, 730 to the credit.
    {"303.04.1", "303.04", "БТ", "2", false, 2, true},
};

QString Utf(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns the id of the row whose trimmed code matches and adds a row only when there is none, so
// a code the host already has is not doubled. If the catalogue does not open, the search is
// skipped and the row is added.
int CodeOrAdd(tDocumentsHost::TDocumentsHost& host, const QString& book, const QString& code, const QVariantMap& more = {})
{
    TDnDataSet set(nullptr, book);
    if (set.Open())
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            if (set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == code)
                return RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    QVariantMap row{{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), code}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                    {QStringLiteral("DEL_"), QStringLiteral("0")}};
    // Comes after the defaults so that the caller's fields replace those of the same name.
    row.insert(more);
    return host.AddRow(book, row);
}

// The analytics labels of a legal entity's month: the КБК and КОСГУ by code.
void Remember(TMonth& m, const QHash<QString, int>& kbk, const QHash<QString, int>& kosgu)
{
    // Ties the short labels to ids, so that sides can be written as "E,221" both in the entries
    // and in the expected rows. Each month needs its own labels, hence the two calls from the
    // constructor.
    for (auto it = kbk.constBegin(); it != kbk.constEnd(); ++it)
        m.Remember(it.key(), kKbk, it.value());
    for (auto it = kosgu.constBegin(); it != kosgu.constEnd(); ++it)
        m.Remember(it.key(), kKosgu, it.value());
}

}  // namespace

TYearEnd::TYearEnd(tDocumentsHost::TDocumentsHost& host) : Host(host)
{
    TScriptedMessageBoxes boxes;
    QHash<QString, int> ids;
    int next = 96001;
    for (const TAccountSpec& a : kAccounts) {
        const QString code = Utf(a.Code), parentCode = Utf(a.Parent);
        // The second argument is evaluated even when the parent is in ids, so the host is asked
        // for every non-empty parent code. For 401.30.1 the id 96002 of 401.30, added one step
        // earlier, wins; for 401.10.1 the parent 401.10 is not in this list and comes from the
        // host.
        const int parent = parentCode.isEmpty() ? 0 : ids.value(parentCode, host.BudgetAccount(parentCode));
        QVariantMap row{{QStringLiteral("ID_"), next},
                        {QStringLiteral("CODE_"), code},
                        {QStringLiteral("DESCR_"), QStringLiteral("Счет ") + code},
                        {QStringLiteral("PARENT_"), parent},
                        {QStringLiteral("LVL_"), int(code.count(QLatin1Char('.'))) + 1},
                        {QStringLiteral("ELEMENT_"), a.Group ? QStringLiteral("0") : QStringLiteral("1")},
                        {QStringLiteral("DEL_"), QStringLiteral("0")},
                        {QStringLiteral("IFIN_"), Utf(a.Source)},
                        {QStringLiteral("ACTIVITY_"), Utf(a.Activity)}};
        const QStringList books{kKbk, kKosgu, QStringLiteral("СПРАВОЧНИК.ОС")};
        // Takes the first Books catalogues in the fixed order of the list: with 2, IDSC1_ is КБК
        // and IDSC2_ is КОСГУ; with 3, IDSC3_ is the fixed asset as well. With 0 the account has
        // no analytics.
        for (int n = 0; n < a.Books; ++n)
            row.insert(QStringLiteral("IDSC%1_").arg(n + 1), CatalogueIdOfKey(books[n]));
        if (a.TurnoverOnly2)
            row.insert(QStringLiteral("SC2O_"), QStringLiteral("1"));
        // The off-balance accounts take one-sided entries.
        if (QStringList{"00", "17", "18", "СМТ", "РОФ"}.contains(code))
            row.insert(QStringLiteral("NOBALANCE_"), QStringLiteral("1"));
        // The children refer to the id chosen here, so a row stored under another id would break
        // the tree. Returning at this point leaves Results and All unset, and the assignment to Ok
        // is never reached.
        if (host.AddRow(kChart, row) != next) {
            ADD_FAILURE() << "the account " << code.toStdString() << " is not added";
            return;
        }
        ids.insert(code, next++);
    }
    Header = ids.value(QStringLiteral("999"));
    // Has to follow the last added account and precede the postings, which name the new accounts
    // by code.
    host.RefreshChartOfAccounts();
    if (TAppConsole* console = AppConsole())
        console->RefreshCachedDataSets();

    // The labels used in the entries and expected rows: "E" and "I" are the host's expense and
    // income codes, "K0" is the code of twenty zeros that 401.30 is closed with.
    QHash<QString, int> kbk{{QStringLiteral("E"), host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode())},
                            {QStringLiteral("I"), host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode())},
                            {QStringLiteral("K0"), CodeOrAdd(host, kKbk, QString(20, QLatin1Char('0')), {{QStringLiteral("VIDKLASS_"), QStringLiteral("0")}})}};
    QHash<QString, int> kosgu{{QStringLiteral("000"), CodeOrAdd(host, kKosgu, QStringLiteral("000"))}};
    for (const char* code : {"130", "221", "226", "340", "440", "510", "560", "610", "660", "730", "731", "734", "830"})
        kosgu.insert(Utf(code), host.BudgetArticle(Utf(code)));
    HeaderKosgu = kosgu.value(QStringLiteral("226"));
    // Reports a missing article by its code here, where the cause is plain, instead of as a wrong
    // row in some later comparison.
    for (auto it = kosgu.constBegin(); it != kosgu.constEnd(); ++it)
        EXPECT_NE(it.value(), 0) << it.key().toStdString();

    Operation = host.AddRowEntryOperation(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), QStringLiteral("Закрытие года"), QStringLiteral("ДОК.СУМ."));
    // Two sets of entries, so that the balances closed by kinds 4 and 5 do not include those
    // posted for kinds 0 to 3.
    Results = std::make_unique<TMonth>(host, QVariantMap{});
    All = std::make_unique<TMonth>(host, QVariantMap{});
    Remember(*Results, kbk, kosgu);
    Remember(*All, kbk, kosgu);

    const QDate march(2024, 3, 15), june(2024, 6, 20);
    // Each line is debit, credit, sum. The && chain stops at the first entry that is not posted,
    // and Ok then stays false. The two lines on 501.13.2 share their analytics, so they add up to
    // one balance of 460, while their credits stay apart as 400 and 60.
    const bool results =
        Results->Post(march, {{SideOf("401.20.2", "E,221"), SideOf("201.11.2", "E,610"), 1000},
                              {SideOf("401.20.2", "E,340"), SideOf("105.36.2", "E,440"), 250.50},
                              {SideOf("205.31.2", "I,560"), SideOf("401.10.2", "I,130"), 5000},
                              {SideOf("205.31.2", "I,560"), SideOf("401.10.1", "I,130"), 700},
                              {SideOf("210.02.2", "E,560"), SideOf("201.11.2", "E,610"), 300},
                              {SideOf("201.11.2", "E,510"), SideOf("304.04.2", "E,730"), 80},
                              {SideOf("201.11.2", "E,510"), SideOf("304.04.3", "E,730"), 40},
                              {SideOf("201.11.2", "E,510"), SideOf("304.04.9", "E,730"), 15}})
        && Results->Post(june, {{SideOf("501.13.2", "E,226"), SideOf("502.10.2", "E,226"), 400},
                                {SideOf("501.13.2", "E,226"), SideOf("502.20.2", "E,226"), 60},
                                {SideOf("17"), SideOf(""), 900},
                                {SideOf("18"), SideOf(""), 120},
                                {SideOf("СМТ"), SideOf(""), 2000},
                                {SideOf(""), SideOf("РОФ"), 500}})
        // After the date of the closing: not closed.
        && Results->Post({2025, 1, 10}, {{SideOf("401.20.2", "E,221"), SideOf("201.11.2", "E,610"), 999}});
    // 303.04.1 is debited twice under different КОСГУ, 70 on 830 and 30 on 730, to show that its
    // balance is formed without regard to КОСГУ: one row of 100.
    const bool all = All->Post(june, {{SideOf("105.36.2", "E,340"), SideOf("302.34.2", "E,734"), 1200},
                                      {SideOf("201.11.2", "E,510"), SideOf("205.31.2", "I,660"), 3000},
                                      {SideOf("101.34.2", "E,340"), SideOf("302.31.2", "E,731"), 5000},
                                      {SideOf("303.04.1", "E,830"), SideOf("201.11.2", "E,610"), 70},
                                      {SideOf("303.04.1", "E,730"), SideOf("201.11.2", "E,610"), 30}});
    Ok = results && all && Header != 0 && Operation != 0;
}

// Makes a new document on each call, so tests can fill, clear or spoil its rows without touching
// another test's. Returns null after recording a failure when the document cannot be written;
// callers check for that before using it.
std::unique_ptr<TDocument> TYearEnd::Closing(TMonth& m, int kind, bool headerAccount)
{
    auto doc = m.CloseDocument(Date());
    tDocumentFixture::SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(Operation));
    tDocumentFixture::SetValue(doc->Header, "_VID_", cds::Value(QString::number(kind)));
    // Only kinds 4 and 5 use the write-off account in the header. Passing headerAccount as false
    // leaves it empty, which is how the refusal for a missing account is reached.
    if (headerAccount && kind >= 4) {
        tDocumentFixture::SetValue(doc->Header, "_IDACCBS_", cds::Value(Header));
        tDocumentFixture::SetValue(doc->Header, "_IDANL2BS_", cds::Value(HeaderKosgu));
    }
    if (!doc->ApplyDocument()) {
        ADD_FAILURE() << "the closing document is not written";
        return nullptr;
    }
    return doc;
}

// Puts both sides of a comparison in the same order, since the order of the rows is not what is
// being checked. Duplicates stay, so a row written twice still shows up.
QStringList TYearEnd::Sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

QStringList TYearEnd::Expected(int kind)
{
    // A null analytics argument is for an account that keeps none; the side "-" is a row with no
    // account there.
    auto L = [](const char* dt, const char* dtAnl, const char* kt, const char* ktAnl, double sum) {
        return TMonth::Line(SideOf(dt, dtAnl), SideOf(kt, ktAnl), sum, QString());
    };
    switch (kind) {
    // The side is chosen by account and КОСГУ and not by the sign, so a balance on the opposite
    // side gives a negative sum: the debit of 250.50 on 340 is written from the debit side as
    // -250.50.
    case 0:
        // Income on КОСГУ 130 and the expense on 340 go to the debit; the expense on 221 (group 2)
        // and 210.02 to the credit; 304.04 with a credit balance to the debit. Budget into
        // 401.30.1, income-bearing into 401.30.2, with the zero КБК and КОСГУ.
        return Sorted({L("401.10.2", "I,130", "401.30.2", "K0,000", 5000), L("401.10.1", "I,130", "401.30.1", "K0,000", 700),
                       L("401.30.2", "K0,000", "401.20.2", "E,221", 1000), L("401.20.2", "E,340", "401.30.2", "K0,000", -250.50),
                       L("401.30.2", "K0,000", "210.02.2", "E,560", 300), L("304.04.2", "E,730", "401.30.2", "K0,000", 80)});
    // The debit of 460 on 501.13.2 goes to 00, as does the credit of 400 on 502.10.2. The 60 on
    // 502.20.2 moves one stage back, to 502.10.2, and is not added to the 400.
    case 1:
        return Sorted({L("00", nullptr, "501.13.2", "E,226", 460), L("502.10.2", "E,226", "00", nullptr, 400),
                       L("502.20.2", "E,226", "502.10.2", "E,226", 60)});
    // Both accounts hold debit balances, yet 18 is written on the debit side, so its 120 turns
    // negative while the 900 of 17 stays positive.
    case 2:
        return Sorted({L("18", nullptr, "00", nullptr, -120), L("00", nullptr, "17", nullptr, 900)});
    // One-sided rows: the debit balance of СМТ is credited and the credit balance of РОФ debited,
    // each with the other side empty.
    case 3:
        return Sorted({L("-", nullptr, "СМТ", nullptr, 2000), L("РОФ", nullptr, "-", nullptr, 500)});
    // 201.11.2 keeps КОСГУ in its balances, so 3000 on 510 and 70 + 30 = 100 on 610 are closed
    // separately, not as 2900. The header account takes the КБК of the closed account and the
    // КОСГУ of the header, hence "I,226" against 205.31.2.
    case 4:
        // The fixed asset 101.34.2 keeps its balance; 303.04.1 takes the credit КОСГУ of its group.
        return Sorted({L("999", "E,226", "105.36.2", "E,340", 1200), L("302.34.2", "E,734", "999", "E,226", 1200),
                       L("999", "E,226", "201.11.2", "E,510", 3000), L("201.11.2", "E,610", "999", "E,226", 100),
                       L("205.31.2", "I,660", "999", "I,226", 3000), L("302.31.2", "E,731", "999", "E,226", 5000),
                       L("999", "E,226", "303.04.1", "E,730", 100)});
    // The rows of kind 4 with debit and credit exchanged. Only 303.04.1 also changes its КОСГУ,
    // from 730 to 830, because it now stands on the debit side.
    case 5:
        return Sorted({L("105.36.2", "E,340", "999", "E,226", 1200), L("999", "E,226", "302.34.2", "E,734", 1200),
                       L("201.11.2", "E,510", "999", "E,226", 3000), L("999", "E,226", "201.11.2", "E,610", 100),
                       L("999", "I,226", "205.31.2", "I,660", 3000), L("999", "E,226", "302.31.2", "E,731", 5000),
                       L("303.04.1", "E,830", "999", "E,226", 100)});
    default:
        return {};
    }
}

// Fragments, not whole lines: the test wants each to occur in exactly one message and the number
// of messages to equal the number of fragments. A fragment must therefore be long enough to match
// a single line.
QStringList TYearEnd::ExpectedNotes(int kind)
{
    switch (kind) {
    case 0:
        // The balance in the message is debit less credit, so the 40 credited to 304.04.3 reads
        // -40.00.
        return {QStringLiteral("счет 304.04.9: для источника финансирования \"НО\" нет счета закрытия"),
                QStringLiteral("нет счета 401.30.3, сальдо -40.00 счета 304.04.3 не закрыто"),
                QStringLiteral("в плане счетов нет счета 304.05, он пропущен")};
    case 1:
        return {QStringLiteral("нет счета 503.10"), QStringLiteral("нет счета 504.10"), QStringLiteral("нет счета 506.10"),
                QStringLiteral("нет счета 507.10"), QStringLiteral("нет счета 508.10")};
    case 3:
        return {QStringLiteral("нет счета СОФ"), QStringLiteral("нет счета ИДФ"), QStringLiteral("нет счета ДПИ")};
    default:
        return {};
    }
}

TYearEnd& World(tDocumentsHost::TDocumentsHost& host)
{
    // Keyed by the host's address and kept for the rest of the run, because the accounts are added
    // under fixed ids and belong in each database once. A world whose construction failed is kept
    // too, so Ok has to be checked.
    static QHash<tDocumentsHost::TDocumentsHost*, TYearEnd*> worlds;
    // A reference into the hash, held while the constructor runs; the constructor must not lead
    // back to World, as an insertion there could move the entry.
    TYearEnd*& world = worlds[&host];
    if (!world)
        world = new TYearEnd(host);
    return *world;
}

}  // namespace tYearEndWorld
