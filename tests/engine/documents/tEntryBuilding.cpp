// Building entries from templates: levels, merging, storno, after-entries, sides and analytics,
// accounting kinds, budget mode and the portions in which entries are written.

#include "engine/documents/uEntryBuilder.h"
#include "core/util/uMessageBox.h"

#include "tEntryServices.h"

#include <gtest/gtest.h>

using tEntryServices::Rec;
using tEntryServices::TTestServices;

namespace {

// Runs TEntryBuilder over a document held in memory and checks the accounting entries it hands to
// a sink. The fixture fills a small chart of accounts and a document with one header, and each
// test then adds rows and templates, builds, and compares accounts, analytics, amounts and flags.
// Amounts and quantities are compared as whole ten-thousandths. Table tests reuse one fixture for
// all their cases, so whatever a case changes in the services, the document or the templates stays
// for the next case unless it is set again.
enum : int { KindKag = 66, KindDog = 67, KindNom = 202, KindKosgu = 1009 };
// Ids under which the accounts stand in the test chart and in the IDACC columns. Numbering starts
// at 1 because an account id of 0 means that the side has no account.
enum : int { A41 = 1, A6001 = 2, A60 = 3, A001 = 4, A10 = 5, A62 = 6, A6002 = 7, A91 = 8, A9101 = 9, A006 = 10 };

class EntryBuilding : public ::testing::Test
{
protected:
    TTestServices S;
    TEntryBuildDocument Doc;
    std::vector<TEntryTemplate> Templates;
    // Answers the message boxes a build raises from a queue and remembers what was asked, so a
    // test can check the caption of a formula error without a user.
    TScriptedMessageBoxes Boxes;

    void SetUp() override
    {
        // The five numbers are the kinds of analytics the account keeps, by position, with 0 for a
        // position not used.
        S.Add(A41, QStringLiteral("41"), {KindNom, 0, 0, 0, 0});
        S.Add(A6001, QStringLiteral("60.01"), {KindKag, KindDog, 0, 0, 0});
        // The false makes 60 a group account. An entry cannot be made on it directly; a template
        // fixed on it needs a sub-account found by the source of finance.
        S.Add(A60, QStringLiteral("60"), {}, false);
        S.Add(A001, QStringLiteral("001"));
        S.Chart[A001].OffBalance = true;
        S.Add(A10, QStringLiteral("10"), {KindNom, 0, 0, 0, 0});
        S.Chart[A10].Quantity = true;
        // The same two kinds as 60.01 but in the opposite order, so that analytics matched by kind
        // can be told from analytics copied by position: 70, 71 on 60.01 must arrive here as 71,
        // 70.
        S.Add(A62, QStringLiteral("62"), {KindDog, KindKag, 0, 0, 0});
        S.Add(A6002, QStringLiteral("60.02"), {KindKag, KindDog, 0, 0, 0});
        S.Add(A91, QStringLiteral("91"));
        S.Add(A9101, QStringLiteral("91.01"));
        // The КОСГУ kind stands second here, which is why the budget test puts its article into
        // IDANL2DS_ and not into the first analytic.
        S.Add(A006, QStringLiteral("006"), {0, KindKosgu, 0, 0, 0});
        S.Chart[A006].OffBalance = true;
        // Position of the counterparty and contract books among the account's analytics. It must
        // agree with the kinds given above: first and second on 60.01, second and first on 62.
        S.BookPositions[A6001] = {{QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), 1}, {QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), 2}};
        S.BookPositions[A62] = {{QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), 2}, {QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), 1}};

        Doc.Kind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");
        Doc.Journal = Rec({{"ID_", 500}, {"DOCDATE_", QDate(2024, 5, 1)}, {"DOCNUM_", "П-1"}, {"IDCODE_", 12},
                           {"IDURL_", 1}, {"IDUA_", 3}, {"IDCUR_", 0}, {"VIDUCH_", "БУ"}, {"DOCSUMRUR_", 300}});
        // The credit side of most tests: account 60.01 with analytics 70 and 71. IDKAG_ and IDDOG_
        // repeat the same ids for sides built from the counterparty and contract, so both ways can
        // be expected to give equal analytics.
        Doc.Headers = {Rec({{"IDACCKS_", A6001}, {"IDANL1KS_", 70}, {"IDANL2KS_", 71}, {"IDKAG_", 70}, {"IDDOG_", 71},
                            {"IDCORUA_", 9}})};
        Doc.HasRows = true;
        Doc.RowColumns = {QStringLiteral("ID_"), QStringLiteral("SUM_"), QStringLiteral("COL_"), QStringLiteral("IDACCBS_"),
                          QStringLiteral("IDANL1BS_")};
        Doc.OperationFound = true;
    }

    void AddRow(int id, double sum, double quantity, int account = A41, int item = 800)
    {
        // A row carries only its debit side (IDACCBS_ and its first analytic). The credit has to
        // come from the header or from the template.
        Doc.Rows.push_back(Rec({{"ID_", id}, {"SUM_", sum}, {"COL_", quantity}, {"IDACCBS_", account}, {"IDANL1BS_", item}}));
    }

    // Of the side codes used with it, "СчТЧ" on the debit reads the row's IDACCBS_, "КСчЗЧ" on the
    // credit reads the header's IDACCKS_, and an empty code takes nothing from the document.
    static TEntryTemplate Template(const QString& level, const QString& formula, const QString& debitCode,
                                   const QString& creditCode)
    {
        TEntryTemplate t;
        t.Level = level;
        t.Algorithm = formula;
        t.Description = QStringLiteral("Поступление");
        t.Debit.SideCode = debitCode;
        t.Credit.SideCode = creditCode;
        return t;
    }

    TMemoryEntrySink Build(bool afterOnly = false, bool allowAfter = true, bool* result = nullptr)
    {
        TMemoryEntrySink sink;
        // A new builder for every call, so changes made to the services, the document or the
        // templates since the last call take effect. Without a result pointer the build itself
        // must succeed, even where no entry is expected: a zero amount or a formula that cannot be
        // evaluated drops the entry but does not fail the build.
        TEntryBuilder builder(S, Doc, Templates);
        const bool ok = builder.Build(sink, afterOnly, allowAfter);
        if (result)
            *result = ok;
        else
            EXPECT_TRUE(ok);
        Boxes.DiscardPending();
        return sink;
    }

    // Fixed-point form of an amount, four decimals: 100.25 becomes 1002500. The cast cuts towards
    // zero, so half a unit is added away from zero first; otherwise a product that falls just
    // below a whole number would lose one unit.
    static qint64 Money(double value) { return qint64(value * 10000 + (value < 0 ? -0.5 : 0.5)); }
};

}  // namespace

TEST_F(EntryBuilding, EqualEntriesAreMergedAndTheirAmountsAreTheRowSums)
{
    AddRow(1, 100.25, 2);
    AddRow(2, 50.10, 1);
    AddRow(3, 7, 0, A10);
    AddRow(4, 0.005, 0, A41, 801);
    Templates = {Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ")};
    TMemoryEntrySink sink = Build();
    // Rows 1 and 2 share the item and the accounts; row 3 is another account, row 4 another item.
    ASSERT_EQ(sink.Entries.size(), 3u);
    const TBuiltEntry& first = sink.Entries[0];
    EXPECT_EQ(first.Npp, 1);
    EXPECT_EQ(first.Values.Id(QStringLiteral("IDACCDT_")), A41);
    EXPECT_EQ(first.Values.Id(QStringLiteral("IDANL1DT_")), 800);
    EXPECT_EQ(first.Values.Id(QStringLiteral("IDACCCT_")), A6001);
    EXPECT_EQ(first.Values.Id(QStringLiteral("IDANL1CT_")), 70);
    EXPECT_EQ(first.Values.Id(QStringLiteral("IDANL2CT_")), 71);
    // Each row is converted before the sums are added: 1002500 + 501000 = 1503500, that is 150.35.
    EXPECT_EQ(first.Sum, Money(100.25) + Money(50.10));
    EXPECT_EQ(first.Quantity, Money(3));
    EXPECT_EQ(sink.Entries[1].Npp, 2);
    EXPECT_EQ(sink.Entries[1].Sum, Money(7));
    // Row 4's half kopeck is rounded as the column keeps it.
    EXPECT_EQ(sink.Entries[2].Npp, 3);
    EXPECT_EQ(sink.Entries[2].Sum, Money(0.01));
    qint64 total = 0;
    for (const TBuiltEntry& e : sink.Entries)
        total += e.Sum;
    // Merging must not change the total: 1503500 + 70000 + 100 = 1573600, the rows' sums with row
    // 4 already rounded.
    EXPECT_EQ(total, Money(100.25 + 50.10 + 7 + 0.01));
    // The journal record's values are carried into every entry.
    EXPECT_EQ(first.Values.Id(QStringLiteral("CONNECT_")), 500);
    EXPECT_EQ(first.Values.Text(QStringLiteral("DOCNUM_")), QStringLiteral("П-1"));
    EXPECT_EQ(first.Values.Id(QStringLiteral("IDUA_")), 3);
    // 102 is built on the credit account's id 2. The debit's id 1 would give 101, so this also
    // fixes which side decides the value.
    EXPECT_EQ(first.Values.Id(QStringLiteral("IDJE_")), 100 + A6001);
    EXPECT_EQ(first.Values.Text(QStringLiteral("ISPOST_")), QStringLiteral("0"));
    EXPECT_EQ(first.Values.Text(QStringLiteral("ISHAND_")), QStringLiteral("0"));
    EXPECT_EQ(first.Values.Text(QStringLiteral("INPTIME_")), QStringLiteral("09:05:00"));
}

TEST_F(EntryBuilding, LevelsStornoAndAfterEntries)
{
    struct TCase
    {
        const char* Name;
        bool WithRows;
        bool Storno;
        bool AfterTemplate;
        bool AfterOnly, AllowAfter;
        QString AfterAmounts;   // _ISAFTEREN_
        // Expected: number of entries, sum of all amounts.
        int Count;
        double Sum;
    };
    // The amounts show which template made an entry: the rows give 15 + 25 = 40, the extra row 30
    // and the document sum 300. An ordinary build makes an after-entry only when it is allowed and
    // the option is "1"; a build of after-entries alone makes it with both switched off.
    const std::vector<TCase> cases = {
        {"rows, header template ignored", true, false, false, false, true, "0", 3, 40 + 30},
        {"no rows, header template applies", false, false, false, false, true, "0", 2, 300 + 30},
        {"storno negates", true, true, false, false, true, "0", 3, -(40 + 30)},
        {"after-entry refused without allow", true, false, true, false, false, "0", 2, 40},
        {"after-entry without amounts makes none", true, false, true, false, true, "0", 2, 40},
        {"after-entry with amounts", true, false, true, false, true, "1", 3, 40 + 30},
        {"after-only build takes only after-entries", true, false, true, true, false, "0", 1, 30},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.Rows.clear();
        if (c.WithRows) {
            AddRow(1, 15, 0);
            // Debits another account than row 1. With the same account and item the two rows would
            // merge into one entry and the expected counts would be one less.
            AddRow(2, 25, 0, A10);
        }
        Doc.HasExtra = true;
        // Account 91 is debited by the extra row alone, which lets the check of ISAFTER_ below
        // recognise the extra template's entry.
        Doc.Extra = {Rec({{"SUM_", 30}, {"IDACCBS_", A91}})};
        Doc.Storno = c.Storno;
        S.Options[QStringLiteral("_ISAFTEREN_")] = c.AfterAmounts;
        TEntryTemplate header = Template("0", "ДОК.СУМ.", "", "КСчЗЧ");
        // The header record has no debit account, so the template fixes one itself.
        header.Debit.FixedAccount = A41;
        // HasRows stays true from SetUp even when a case adds no rows, so this condition has to be
        // decided by the rows themselves: with none the 300 is taken, with two it is left out.
        header.OnlyWithoutRows = true;
        TEntryTemplate extra = Template("2", "ДОК.СУМ.", "СчДЧ", "КСчЗЧ");
        extra.After = c.AfterTemplate;
        Templates = {header, Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ"), extra};
        TMemoryEntrySink sink = Build(c.AfterOnly, c.AllowAfter);
        EXPECT_EQ(int(sink.Entries.size()), c.Count);
        qint64 sum = 0;
        for (const TBuiltEntry& e : sink.Entries)
            sum += e.Sum;
        EXPECT_EQ(sum, Money(c.Sum));
        for (const TBuiltEntry& e : sink.Entries)
            EXPECT_EQ(e.Values.Text(QStringLiteral("ISAFTER_")),
                      e.Values.Id(QStringLiteral("IDACCDT_")) == A91 && c.AfterTemplate ? QStringLiteral("1")
                                                                                        : QStringLiteral("0"));
    }
}

TEST_F(EntryBuilding, EntriesThatMustNotBeMade)
{
    struct TCase
    {
        const char* Name;
        QString Formula;
        int FixedDebit;
        int RowAccount;
        QString CreditCode;
        bool Made;
    };
    // The quantity comes from the same formula with the row's quantity in place of its sum, so
    // "ДОК.СУМ.*0" turns the quantity 3 into 0 as well and nothing is left to enter on account 10.
    // A missing side is accepted only when the other side is off balance.
    const std::vector<TCase> cases = {
        {"zero amount", "0", 0, A41, "КСчЗЧ", false},
        {"zero amount and zero quantity on a quantity account", "ДОК.СУМ.*0", 0, A10, "КСчЗЧ", false},
        {"group account", "ДОК.СУМ.", A60, A41, "КСчЗЧ", false},
        {"one side only, on balance", "ДОК.СУМ.", 0, A41, "", false},
        {"one side only, off balance", "ДОК.СУМ.", A001, A41, "", true},
        {"formula that does not evaluate", "ДОК.СУМ.+", 0, A41, "КСчЗЧ", false},
        {"ordinary", "ДОК.СУМ.", 0, A41, "КСчЗЧ", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.Rows.clear();
        AddRow(1, 15, 3, c.RowAccount);
        TEntryTemplate t = Template("1", c.Formula, "СчТЧ", c.CreditCode);
        // 0 leaves the debit to the side code and so to the row's account. Any other id takes
        // precedence over the row, as the group account case shows: the row's 41 would have made
        // an entry.
        t.Debit.FixedAccount = c.FixedDebit;
        Templates = {t};
        // The evaluator reports a formula that breaks off after the plus in a message box, so its
        // answer has to be queued before the build starts.
        if (c.Formula.endsWith(QLatin1Char('+')))
            Boxes.Queue(IDOK);   // the evaluator's message
        TMemoryEntrySink sink = Build();
        EXPECT_EQ(sink.Entries.size(), c.Made ? 1u : 0u);
        if (c.Formula.endsWith(QLatin1Char('+'))) {
            ASSERT_FALSE(Boxes.Asked().empty());
            EXPECT_EQ(Boxes.Asked().back().Caption, QStringLiteral("Ошибка в синтаксисе алгоритма проводки!"));
        }
    }
}

// An entry that an empty account of the document keeps from being made is named and fails the
// build; an entry the template never expects (no amount, an off-balance side, a side the
// template does not take from the document, a kind that makes none) is not.
TEST_F(EntryBuilding, EntriesAnEmptyAccountKeepsFromBeingMadeFailTheBuild)
{
    struct TCase
    {
        const char* Name;
        double Sum;
        int RowAccount;
        int FixedDebit;
        QString CreditCode;
        bool HeaderCreditEmpty;
        QStringList Shortfalls;   // "debit|credit source npp column"
    };
    // A shortfall of the row has source 1 and the row's number, one of the header has source 0 and
    // no number, which leaves two blanks in the expected text. When both sides are empty both are
    // named, the debit first.
    const std::vector<TCase> cases = {
        {"row's debit account empty", 15, 0, 0, "КСчЗЧ", false, {"debit 1 7 IDACCBS_"}},
        {"header's credit account empty", 15, A41, 0, "КСчЗЧ", true, {"credit 0  IDACCKS_"}},
        {"both empty", 15, 0, 0, "КСчЗЧ", true, {"debit 1 7 IDACCBS_", "credit 0  IDACCKS_"}},
        {"no amount", 0, 0, 0, "КСчЗЧ", false, {}},
        {"off-balance fixed debit", 15, 0, A001, "", false, {}},
        {"credit the template does not take", 15, A41, 0, "", false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.Rows.clear();
        AddRow(1, c.Sum, 0, c.RowAccount);
        // Differs from the row's id 1 and from its place in the list, so the 7 in a shortfall can
        // only come from NPP_.
        Doc.Rows[0].Set(QStringLiteral("NPP_"), cds::Value(7));
        // Set in every case because the header is shared: an account emptied by one case would
        // otherwise stay empty in the next.
        Doc.Headers[0].Set(QStringLiteral("IDACCKS_"), cds::Value(c.HeaderCreditEmpty ? 0 : A6001));
        TEntryTemplate t = Template("1", "ДОК.СУМ.", "СчТЧ", c.CreditCode);
        t.Debit.FixedAccount = c.FixedDebit;
        Templates = {t};
        TMemoryEntrySink sink;
        // Built here and not through the fixture's Build, which expects success and does not give
        // access to the builder's Shortfalls.
        TEntryBuilder builder(S, Doc, Templates);
        EXPECT_EQ(builder.Build(sink, false, true), c.Shortfalls.isEmpty());
        QStringList named;
        for (const TEntryShortfall& f : builder.Shortfalls) {
            EXPECT_EQ(f.Template, QStringLiteral("Поступление"));
            named << QStringLiteral("%1 %2 %3 %4").arg(f.Debit ? "debit" : "credit").arg(f.Source).arg(f.Npp, f.Column);
        }
        EXPECT_EQ(named, c.Shortfalls);
        // A build that lacks an account must fail before its first save, so that no part of the
        // entries is written.
        if (!c.Shortfalls.isEmpty())
            EXPECT_EQ(sink.Saves, 0);
    }
}

TEST_F(EntryBuilding, QuantityAloneMakesAnEntryOnAQuantityAccount)
{
    // Account 10 keeps quantities, so 4 pieces without a sum still make an entry. The same row on
    // 41, which does not keep them, makes none.
    AddRow(1, 0, 4, A10);
    AddRow(2, 0, 4, A41);
    Templates = {Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ")};
    TMemoryEntrySink sink = Build();
    ASSERT_EQ(sink.Entries.size(), 1u);
    EXPECT_EQ(sink.Entries[0].Values.Id(QStringLiteral("IDACCDT_")), A10);
    EXPECT_EQ(sink.Entries[0].Sum, 0);
    EXPECT_EQ(sink.Entries[0].Quantity, Money(4));
}

TEST_F(EntryBuilding, SidesFromFixedAccountsDocumentColumnsAndCounterparties)
{
    AddRow(1, 10, 0);
    struct TCase
    {
        const char* Name;
        TEntryTemplateSide Credit;
        bool ClearHeaderCounterparty;
        int Account;
        std::array<int, 5> Analytics;
    };
    TEntryTemplateSide fixedOwn;   // 62 fixed: its analytics by kind from the header's 60.01 side
    fixedOwn.FixedAccount = A62;
    fixedOwn.SideCode = QStringLiteral("КСчЗЧ");
    TEntryTemplateSide fixedWithAnalytic = fixedOwn;
    // Only the second position is fixed. The first is still matched by kind from the header,
    // giving 71, 999 instead of 71, 70.
    fixedWithAnalytic.FixedAnalytics = {0, 999, 0, 0, 0};
    TEntryTemplateSide frame = fixedOwn;
    // Here the header's account replaces the fixed 62, and the analytics come in the order of
    // 60.01.
    frame.TakeFromDocument = true;
    TEntryTemplateSide group;
    group.FixedAccount = A60;
    group.SideCode = QStringLiteral("КСчЗЧ");
    TEntryTemplateSide kdp;
    kdp.FixedAccount = A6002;
    kdp.CounterpartyAndContract = true;
    // The last case empties the shared header's counterparty and contract and nothing puts them
    // back, so a case that needs them must stand before it.
    const std::vector<TCase> cases = {
        {"fixed account, analytics matched by kind", fixedOwn, false, A62, {71, 70, 0, 0, 0}},
        {"template analytic wins", fixedWithAnalytic, false, A62, {71, 999, 0, 0, 0}},
        {"document account taken", frame, false, A6001, {70, 71, 0, 0, 0}},
        {"group takes the sub-account of the source", group, false, A6002, {70, 71, 0, 0, 0}},
        {"counterparty and contract from the header", kdp, false, A6002, {70, 71, 0, 0, 0}},
        {"no counterparty and no contract empties the side", kdp, true, 0, {0, 0, 0, 0, 0}},
    };
    // The sub-account is looked up by the group's id and the journal's source of finance, here
    // "3/ВБ". Both this entry and IFIN_ below are needed for the group case.
    S.AccountBySource[QStringLiteral("%1/ВБ").arg(A60)] = A6002;
    Doc.Journal.Set(QStringLiteral("IFIN_"), cds::Value(QStringLiteral("ВБ")));
    // SetUp gives book positions for 60.01 and 62 only. The counterparty and contract case is
    // fixed on 60.02 and needs to know where to put the two ids.
    S.BookPositions[A6002] = S.BookPositions[A6001];
    S.Chart[A001].OffBalance = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEntryTemplate t = Template("1", "ДОК.СУМ.", "СчТЧ", "");
        t.Credit = c.Credit;
        if (c.ClearHeaderCounterparty) {
            Doc.Headers[0].Set(QStringLiteral("IDKAG_"), cds::Value(0));
            Doc.Headers[0].Set(QStringLiteral("IDDOG_"), cds::Value(0));
        }
        TEntryBuilder builder(S, Doc, Templates);
        // The side is resolved directly, without Build going through the document, so the current
        // header and row have to be set by hand.
        builder.Header = &Doc.Headers[0];
        builder.Row = &Doc.Rows[0];
        TEntrySideValue side;
        // The false asks for the credit side. The result is true even when a missing counterparty
        // and contract empty the side, so a caller must look at Account too; false is expected
        // below, where the side code names nothing.
        EXPECT_TRUE(builder.ResolveEntrySide(t, false, side));
        EXPECT_EQ(side.Account, c.Account);
        EXPECT_EQ(side.Analytics, c.Analytics);
    }
    // A side whose code names nothing and no fixed account: no account.
    TEntryBuilder builder(S, Doc, Templates);
    TEntrySideValue side;
    EXPECT_FALSE(builder.ResolveEntrySide(Template("1", "1", "Прочее", "Прочее"), true, side));
    EXPECT_EQ(side.Account, 0);
}

TEST_F(EntryBuilding, AccountingKindsOfTheSides)
{
    AddRow(1, 10, 0);
    S.Chart[A41].TaxAccounting = true;
    S.Chart[A6001].TaxAccounting = true;
    S.TaxKinds[A41] = QStringLiteral("ПР");
    struct TCase
    {
        const char* Name;
        QString DebitKind;
        bool FromRules;
        QString Expected;
    };
    // The rule for account 41 gives ПР. It replaces ВР and an empty kind but leaves НУ alone.
    // Without the rules an empty kind falls back to the journal's БУ, while "--" asks for no kind
    // at all. The credit side, left as it is, shows БУ throughout.
    const std::vector<TCase> cases = {
        {"ВР becomes ПР by the rules", "ВР", true, "ПР"},
        {"empty takes the rules", "", true, "ПР"},
        {"НУ stays with the rules", "НУ", true, "НУ"},
        {"empty takes the journal's", "", false, "БУ"},
        {"-- is empty", "--", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEntryTemplate t = Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ");
        t.Debit.Kind = c.DebitKind;
        t.Debit.KindFromTaxRules = c.FromRules;
        Templates = {t};
        TMemoryEntrySink sink = Build();
        ASSERT_EQ(sink.Entries.size(), 1u);
        EXPECT_EQ(sink.Entries[0].Values.Text(QStringLiteral("VIDUCHDT_")), c.Expected);
        EXPECT_EQ(sink.Entries[0].Values.Text(QStringLiteral("VIDUCHCT_")), QStringLiteral("БУ"));
    }
    // An account not kept in tax accounting carries no kind.
    S.Chart[A6001].TaxAccounting = false;
    Templates = {Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ")};
    TMemoryEntrySink sink = Build();
    ASSERT_EQ(sink.Entries.size(), 1u);
    EXPECT_EQ(sink.Entries[0].Values.Text(QStringLiteral("VIDUCHCT_")), QString());
    // A tax mapping without a rule empties the side: on balance there is no entry.
    TEntryTemplate mapped = Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ");
    mapped.Credit.MapToTax = true;
    Templates = {mapped};
    // The build still succeeds here: a side emptied by the tax mapping is not reported as an
    // account missing from the document.
    EXPECT_TRUE(Build().Entries.empty());
}

TEST_F(EntryBuilding, BudgetModeSourceOfFinanceAndKosgu)
{
    S.Budget = true;
    S.KosguKind = KindKosgu;
    S.Chart[A41].IFin = QStringLiteral("ВБ");
    Doc.Journal.Set(QStringLiteral("IFIN_"), cds::Value(QStringLiteral("БТ")));
    struct TCase
    {
        const char* Name;
        int HeaderDs;
        QString Expected;
        int Kosgu;
    };
    // 555 is taken as the КОСГУ article only from an off-balance DS account that keeps this kind,
    // as 006 does in its second position. In both cases ВБ of account 41 wins over the journal's
    // БТ.
    const std::vector<TCase> cases = {
        {"off-balance DS account with КОСГУ", A006, "ВБ", 555},
        {"DS account that is on balance", A91, "ВБ", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.Headers[0].Set(QStringLiteral("IDACCDS_"), cds::Value(c.HeaderDs));
        Doc.Headers[0].Set(QStringLiteral("IDANL2DS_"), cds::Value(555));
        Doc.Headers[0].Set(QStringLiteral("IDACCBS_"), cds::Value(A41));
        TEntryTemplate t = Template("0", "ДОК.СУМ.", "СчЗЧ", "КСчЗЧ");
        Templates = {t};
        Doc.Rows.clear();
        TMemoryEntrySink sink = Build();
        ASSERT_EQ(sink.Entries.size(), 1u);
        EXPECT_EQ(sink.Entries[0].Values.Text(QStringLiteral("IFIN_")), c.Expected);
        EXPECT_EQ(sink.Entries[0].Values.Id(QStringLiteral("IDKOSGU_")), c.Kosgu);
    }
    // Without a source on the accounts the journal's is taken.
    S.Chart[A41].IFin.clear();
    // Uses the template and the header left by the last case above; only the source of finance on
    // account 41 has changed.
    TMemoryEntrySink sink = Build();
    ASSERT_EQ(sink.Entries.size(), 1u);
    EXPECT_EQ(sink.Entries[0].Values.Text(QStringLiteral("IFIN_")), QStringLiteral("БТ"));
}

TEST_F(EntryBuilding, EntriesAreWrittenInPortionsAndAFailedPortionFailsTheBuild)
{
    // Every row has its own item, 1001 to 2000, so nothing merges and 1000 rows stay 1000 entries.
    for (int i = 1; i <= 1000; ++i)
        AddRow(i, i, 0, A41, 1000 + i);
    Templates = {Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ")};
    TMemoryEntrySink sink = Build();
    ASSERT_EQ(sink.Entries.size(), 1000u);
    // 91 changes per portion: ten portions and the final save.
    EXPECT_EQ(sink.Saves, 1000 / 91 + 1);
    qint64 total = 0;
    for (const TBuiltEntry& e : sink.Entries)
        total += e.Sum;
    EXPECT_EQ(total, Money(1000.0 * 1001 / 2));

    TMemoryEntrySink failing;
    failing.FailSave = true;
    TEntryBuilder builder(S, Doc, Templates);
    EXPECT_FALSE(builder.Build(failing, false, true));
    EXPECT_EQ(failing.Saves, 1);
    // The build stops at the first failed save: only the first portion has reached the sink and
    // the other 909 rows are not tried.
    EXPECT_EQ(failing.Entries.size(), 91u);
}

TEST_F(EntryBuilding, BankStatementRowsOfCreditAreSkippedByTheOption)
{
    Doc.Kind = QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА");
    // The two columns are also added to the list of row columns, besides being set in the rows.
    Doc.RowColumns << QStringLiteral("ISCREDIT_") << QStringLiteral("PLDOCPRIH_");
    AddRow(1, 10, 0);
    AddRow(2, 20, 0, A10);
    Doc.Rows[1].Set(QStringLiteral("ISCREDIT_"), cds::Value(QStringLiteral("1")));
    Doc.Rows[0].Set(QStringLiteral("PLDOCPRIH_"), cds::Value(QStringLiteral("п/п 7")));
    Templates = {Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ")};
    QStringList statuses;
    for (const QString& option : {QStringLiteral("0"), QStringLiteral("1")}) {
        S.Options[QStringLiteral("_ISENTINBV_")] = option;
        TMemoryEntrySink sink;
        TEntryBuilder builder(S, Doc, Templates);
        statuses.clear();
        builder.Status = [&statuses](const QString& text) { statuses << text; };
        ASSERT_TRUE(builder.Build(sink, false, true));
        EXPECT_EQ(sink.Entries.size(), option == QLatin1String("1") ? 1u : 2u);
        // The payment document named in the row takes the place of the template's description, in
        // square brackets.
        EXPECT_EQ(sink.Entries[0].Values.Text(QStringLiteral("DESCR_")), QStringLiteral("[п/п 7]"));
        // Progress counts rows, not entries: two rows give 0, 50 and 100 percent even when the
        // option skips the second one. The empty text at the end clears the status.
        EXPECT_EQ(statuses, (QStringList{QStringLiteral("[Проводки] Выполнено: 0%"), QStringLiteral("[Проводки] Выполнено: 50%"),
                                         QStringLiteral("[Проводки] Выполнено: 100%"), QString()}));
    }
}

TEST_F(EntryBuilding, OperationNotFoundBuildsNothing)
{
    AddRow(1, 10, 0);
    Doc.OperationFound = false;
    Templates = {Template("1", "ДОК.СУМ.", "СчТЧ", "КСчЗЧ")};
    TMemoryEntrySink sink = Build();
    EXPECT_TRUE(sink.Entries.empty());
    // An operation that was not found is not an error: the build succeeds and still makes its
    // final save, with nothing in it.
    EXPECT_EQ(sink.Saves, 1);
}
