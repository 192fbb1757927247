// The tax-accounting module over a small chart on both storage kinds: the rule walk, the mapping
// of entry sides, expense kinds, direct expenses, the tax entries of a document, accounting-kind
// codes and НПР accounts.

#include "tTaxFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/references/uReference.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include "core/references/uReferenceServices.h"
#include "core/data/uDataContext.h"
#include "shell/console/uAppConsole.h"

#include <functional>

using namespace tTaxFixture;

namespace {

// V wraps a number and T a UTF-8 literal as a field value. T decodes explicitly because most book
// descriptors here are Cyrillic, and the module looks rows up by that text.
cds::Value V(int v) { return cds::Value(v); }
cds::Value T(const char* v) { return cds::Value(QString::fromUtf8(v)); }

// The chart and books every test starts from.
struct TScene
{
    // Identifiers of the inserted rows, with 0 meaning not created. The G accounts are parents: a
    // rule naming G60 is expected to cover 60.01 and 60.02 under it. The A accounts are the ones
    // the entries use; 97 and 91.01 stand without a parent.
    int G20 = 0, A2001 = 0, A2002 = 0, G60 = 0, A6001 = 0, A6002 = 0, G10 = 0, A1001 = 0, A97 = 0, A9101 = 0;
    int Nu20 = 0, Nu30 = 0, Nu40 = 0, Nu50 = 0;
    int GrpNonDed = 0, GrpAdv = 0, ItemNonDed = 0, ItemAdv = 0, ItemPlain = 0;
    int Goods = 0, Service = 0, CondUndef = 0, CondSale = 0, Deferred = 0, DeferredNone = 0;
    int OtherKind1 = 0, OtherKind2 = 0, OtherItem1 = 0, OtherItem2 = 0;
    int LegalEnvd = 0, LegalPlain = 0;
};

// Builds the scene in dependency order: accounts first, then the books whose rows refer to them,
// with groups before cost items and kinds before other income. The identifiers belong to this one
// filling, so a scene kept across Clear must be replaced by a new one.
TScene MakeScene(TTaxDb& db)
{
    TScene s;
    const QString items = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
    const QString kinds = QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ");
    const QString groups = QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ");
    const QString conditions = QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ");
    const QString other = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ");
    const QString deferred = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
    s.G20 = db.AddAccount(QStringLiteral(" 20"), 0, false);
    // The list gives the analytic levels in order: cost item at level 1, nomenclature kind at
    // level 2. Records in the tests pass their analytics in the same order, for example
    // {ItemPlain, Goods}. Swapping the two books here would break the rules that analyse a level
    // by number.
    s.A2001 = db.AddAccount(QStringLiteral(" 20.01"), s.G20, true, {items, kinds});
    s.A2002 = db.AddAccount(QStringLiteral(" 20.02"), s.G20, true, {items});
    s.G60 = db.AddAccount(QStringLiteral(" 60"), 0, false);
    s.A6001 = db.AddAccount(QStringLiteral(" 60.01"), s.G60, true);
    s.A6002 = db.AddAccount(QStringLiteral(" 60.02"), s.G60, true);
    s.G10 = db.AddAccount(QStringLiteral(" 10"), 0, false);
    s.A1001 = db.AddAccount(QStringLiteral(" 10.01"), s.G10, true);
    s.A97 = db.AddAccount(QStringLiteral(" 97"), 0, true, {deferred});
    s.A9101 = db.AddAccount(QStringLiteral(" 91.01"), 0, true, {other});
    // The cost item is level 2 here but level 1 on the 20 accounts, so a correct mapping has to
    // place it by its book and not by its position. Source {ItemAdv, Goods} becomes {group,
    // ItemAdv}, and Goods is dropped because this account has no level for it.
    s.Nu20 = db.AddAccount(QStringLiteral("НУ.20"), 0, true, {groups, items}, true);
    // Its single analytic is a condition, which no accounting account in this chart carries. The
    // value therefore comes from the descriptor passed by the caller, or from the row
    // НЕ_ОПРЕДЕЛЕНО when that descriptor is empty, which is why expectations for this account show
    // CondUndef.
    s.Nu30 = db.AddAccount(QStringLiteral("НУ.30"), 0, true, {conditions}, true);
    // Has no analytics at all, so a mapping to it must leave all five target levels at zero. That
    // makes it a plain marker for which rule was chosen.
    s.Nu40 = db.AddAccount(QStringLiteral("НУ.40"), 0, true, {}, true);
    s.Nu50 = db.AddAccount(QStringLiteral("НУ.50"), 0, true, {items, other}, true);
    s.GrpNonDed = db.Insert(groups, {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("KIND"), T("НЕ_ПРИНИМАЕМЫЕ")}});
    s.GrpAdv = db.Insert(groups, {{QStringLiteral("CODE"), T("2")}, {QStringLiteral("KIND"), T("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ")}});
    // The cost item points to its group of expense kinds. Group rules, direct expenses and the ПР
    // code all reach the group through this link, so the groups must be inserted before the items.
    s.ItemNonDed = db.Insert(items, {{QStringLiteral("CODE"), T("С1")}, {QStringLiteral("IDVIDRASH"), V(s.GrpNonDed)}});
    s.ItemAdv = db.Insert(items, {{QStringLiteral("CODE"), T("С2")}, {QStringLiteral("IDVIDRASH"), V(s.GrpAdv)}});
    // Belongs to no group, so a group analytic derived from this item is expected to be 0.
    s.ItemPlain = db.Insert(items, {{QStringLiteral("CODE"), T("С3")}});
    s.Goods = db.Insert(kinds, {{QStringLiteral("CODE"), T("Т")}, {QStringLiteral("KIND"), T("0")}});
    s.Service = db.Insert(kinds, {{QStringLiteral("CODE"), T("У")}, {QStringLiteral("KIND"), T("5")}});
    s.CondUndef = db.Insert(conditions, {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("KIND"), T("НЕ_ОПРЕДЕЛЕНО")}});
    s.CondSale = db.Insert(conditions, {{QStringLiteral("CODE"), T("2")}, {QStringLiteral("KIND"), T("РЕАЛИЗАЦИЯ")}});
    // Carries its own tax account, 40, while the row after it carries none. The pair covers both
    // outcomes of a rule that takes the account from the analysed element.
    s.Deferred = db.Insert(deferred, {{QStringLiteral("CODE"), T("Р1")}, {QStringLiteral("IDACCNU"), V(s.Nu40)}});
    s.DeferredNone = db.Insert(deferred, {{QStringLiteral("CODE"), T("Р2")}});
    s.OtherKind1 = db.Insert(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ"), {{QStringLiteral("CODE"), T("1")}});
    s.OtherKind2 = db.Insert(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ"), {{QStringLiteral("CODE"), T("2")}});
    // The two items differ in both respects the tests look at: the kind they belong to, and
    // ISPRINNU, which is 1 here and 0 on the second. The flag decides the accounting-kind code and
    // the НПР account of 91.01.
    s.OtherItem1 = db.Insert(other, {{QStringLiteral("CODE"), T("П1")}, {QStringLiteral("IDVPDR"), V(s.OtherKind1)},
                                     {QStringLiteral("ISPRINNU"), T("1")}});
    s.OtherItem2 = db.Insert(other, {{QStringLiteral("CODE"), T("П2")}, {QStringLiteral("IDVPDR"), V(s.OtherKind2)},
                                     {QStringLiteral("IDVIDRASH"), V(s.GrpNonDed)}, {QStringLiteral("ISPRINNU"), T("0")}});
    // The two legal entities have opposite flags. This one answers to ISPLENVD and ISRUOR rules
    // and counts as general regime through ISRNOOB; the other has zeros there and ISRNOUSN set, so
    // it counts as simplified.
    s.LegalEnvd = db.Insert(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("CODE"), T("Е")}, {QStringLiteral("ISRNOENVD"), T("1")},
                                                                 {QStringLiteral("ISRUOR"), T("1")}, {QStringLiteral("ISRNOOB"), T("1")}});
    s.LegalPlain = db.Insert(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("CODE"), T("О")}, {QStringLiteral("ISRNOENVD"), T("0")},
                                                                  {QStringLiteral("ISRUOR"), T("0")}, {QStringLiteral("ISRNOUSN"), T("1")}});
    return s;
}

// A rule of the analysis of accounting accounts: the code, the accounting account and what it gives.
int AddRule(TTaxDb& db, const char* code, int accountBu, int accountNu, TValues more = {})
{
    // The code matters as much as the accounts, since the walk takes rules in code order. The
    // extra columns follow the three fixed ones and switch on the conditions; a rule with no
    // extras matches on the account alone.
    TValues v{{QStringLiteral("CODE"), T(code)}, {QStringLiteral("IDACCBU"), V(accountBu)}, {QStringLiteral("IDACCNU"), V(accountNu)}};
    v += more;
    return db.Insert(QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ"), v);
}

// A record in memory whose debit side is the source, credit side the correspondent and the
// "BS" columns the target.
struct TRecord
{
    TDnDataSet Set{nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")};
    TRecord()
    {
        // The condition keeps stored entries out, so the inserted row is the sole one and stays
        // current. Put relies on that: it edits without positioning first.
        Set.AddCondition(SqlText::Nothing(), true);
        Set.Open();
        Set.Insert();
        Set.Post();
    }
    // Takes the bare column name and adds the underscores the data set expects, so IDACCDT becomes
    // _IDACCDT_. Each call is a full edit and post, so handlers on the record's post run once per
    // column.
    void Put(const QString& column, int value)
    {
        Set.Edit();
        Set.SetFieldValue(QLatin1Char('_') + column + QLatin1Char('_'), cds::Value(value));
        Set.Post();
    }
    // Writes all five analytics and the correspondent even when they are not given, so reusing a
    // record leaves nothing of the former source behind. The BS columns are left alone, which lets
    // a test check what the module itself keeps or clears there.
    void Source(int account, std::array<int, 5> analytics = {}, int corr = 0)
    {
        Put(QStringLiteral("IDACCDT"), account);
        for (int n = 1; n <= 5; ++n)
            Put(QStringLiteral("IDANL%1DT").arg(n), analytics[n - 1]);
        Put(QStringLiteral("IDACCCT"), corr);
    }
    std::array<int, 6> Target()
    {
        // Element 0 is the account and elements 1 to 5 are the analytics by level. The rest of the
        // array starts at zero, and a target that was never written is expected to read as zeros
        // too.
        std::array<int, 6> r{RefIdOf(Set.GetFieldValue(QStringLiteral("_IDACCBS_")))};
        for (int n = 1; n <= 5; ++n)
            r[n] = RefIdOf(Set.GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(n)));
        return r;
    }
};

// Comparing text instead of arrays makes a failure readable: account 7 with a first analytic 3
// prints as 7 [3 0 0 0 0].
std::string Text(const std::array<int, 6>& a)
{
    return QStringLiteral("%1 [%2 %3 %4 %5 %6]").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]).arg(a[4]).arg(a[5]).toStdString();
}

// The flag picks the storage kind, and the two aliases below run the same body on each. Every test
// gets a cleared base with a fresh scene already loaded into the module. Members of the base are
// reached through this-> because the base depends on the template parameter.
template <bool Dbf>
class TaxAccounting : public TTaxSuite<Dbf>
{
public:
    TScene S;
    // Looks the module up at each call instead of keeping a reference, since a test may replace
    // it. After Db->Module is reset, as the console test does, this must not be called.
    TNUchet& M() { return *this->Db->Module; }

protected:
    void SetUp() override
    {
        TTaxSuite<Dbf>::SetUp();
        this->Db->Clear();
        S = MakeScene(*this->Db);
        // Comes after the scene is written, so the module sees these rows. A test that adds rules
        // or books directly to the base has to reload once more before it maps anything.
        this->Db->Reload();
    }
};

using TaxAccountingFb = TaxAccounting<false>;
using TaxAccountingDbf = TaxAccounting<true>;

// ---------------------------------------------------------------------------------------------

struct TWalkCase
{
    const char* Name;
    // Cases hold functions of the scene rather than identifiers, because the scene is rebuilt for
    // each case and its identifiers are known only then. This one runs before the module reloads,
    // the source filler after it.
    std::function<void(TTaxDb&, const TScene&)> Rules;
    std::function<void(TRecord&, const TScene&)> Source;
    int Legal;   // 0 plain, 1 the imputed-income payer
    QDate Date;
    // The account followed by up to five analytics. Levels left out are zero and are compared as
    // such, so a stray analytic fails the case as surely as a wrong account.
    std::function<std::array<int, 6>(const TScene&)> Expected;
};

const std::vector<TWalkCase>& WalkCases()
{
    static const std::vector<TWalkCase> cases = {
        {"the group's rule with the lower code wins over the account's own",
         [](TTaxDb& db, const TScene& s) {
             // The rule with the higher code is inserted first on purpose. If the walk followed
             // insertion order, or preferred the exact account over its group, it would give
             // account 40 instead of 30.
             AddRule(db, "02", s.A6001, s.Nu40);
             AddRule(db, "01", s.G60, s.Nu30);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A6001); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu30, s.CondUndef}; }},
        {"the account's own rule with the lower code wins over its group's",
         [](TTaxDb& db, const TScene& s) {
             AddRule(db, "01", s.A6001, s.Nu40);
             AddRule(db, "02", s.G60, s.Nu30);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A6001); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"a plain rule maps every source of its account, analytics taken by kind",
         [](TTaxDb& db, const TScene& s) { AddRule(db, "01", s.G20, s.Nu50); },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemPlain, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu50, s.ItemPlain}; }},
        {"a deleted rule is not used",
         [](TTaxDb& db, const TScene& s) {
             // The deleted rule has the lower code, so it would win if the walk looked at it.
             // Account 40 in the result shows it was passed over.
             AddRule(db, "01", s.A6001, s.Nu30, {{QStringLiteral("DEL"), T("1")}});
             AddRule(db, "02", s.A6001, s.Nu40);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A6001); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"the analytic value of the analysed level",
         [](TTaxDb& db, const TScene& s) {
             // Rule 01 wants the advertising item at level 1 and the record holds the plain one,
             // so the walk moves on to rule 02. Account 50 then takes the item at its own level 1,
             // while Goods finds no level there.
             AddRule(db, "01", s.A2001, s.Nu40, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISANL"), T("1")},
                                                 {QStringLiteral("IDANL1BU"), V(s.ItemAdv)}});
             AddRule(db, "02", s.A2001, s.Nu50, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISANL"), T("1")},
                                                 {QStringLiteral("IDANL1BU"), V(s.ItemPlain)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemPlain, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu50, s.ItemPlain}; }},
        {"the tax account stored on the analysed element",
         [](TTaxDb& db, const TScene& s) {
             // With ISNUACC the account comes from the analysed element: the result is 40, stored
             // on the deferred expense, and not 30, named by the rule itself. The two are kept
             // different so the source of the answer is visible.
             AddRule(db, "01", s.A97, s.Nu30, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISNUACC"), T("1")}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A97, {s.Deferred}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"an element without a tax account lets the walk go on",
         [](TTaxDb& db, const TScene& s) {
             // The element has no tax account, so rule 01 does not match at all; it must not fall
             // back to its own account 30. Rule 02 then gives 50 without analytics, since a
             // deferred expense fits neither of its levels.
             AddRule(db, "01", s.A97, s.Nu30, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISNUACC"), T("1")}});
             AddRule(db, "02", s.A97, s.Nu50);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A97, {s.DeferredNone}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu50}; }},
        {"the nomenclature type of the analysed element",
         [](TTaxDb& db, const TScene& s) {
             // The analysed level is 2, where the nomenclature kind stands. The record's Service
             // row has KIND 5, so the rule for 0 is skipped and the rule for 5 gives account 40.
             AddRule(db, "01", s.A2001, s.Nu30, {{QStringLiteral("ISANL2"), T("1")}, {QStringLiteral("ISTYPENOM"), T("1")},
                                                 {QStringLiteral("TYPENOM"), T("0")}});
             AddRule(db, "02", s.A2001, s.Nu40, {{QStringLiteral("ISANL2"), T("1")}, {QStringLiteral("ISTYPENOM"), T("1")},
                                                 {QStringLiteral("TYPENOM"), T("5")}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemPlain, s.Service}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"the group of expense kinds fills the group analytics of the tax account",
         [](TTaxDb& db, const TScene& s) {
             // ItemAdv belongs to GrpAdv, so the rule matches, and the group also goes to level 1
             // of account 20. Without ISGVR that level would stay zero, as the target-writing test
             // further down expects.
             AddRule(db, "01", s.A2001, s.Nu20, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISGVR"), T("1")},
                                                 {QStringLiteral("IDGVR"), V(s.GrpAdv)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemAdv, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu20, s.GrpAdv, s.ItemAdv}; }},
        {"another group of expense kinds does not match",
         [](TTaxDb& db, const TScene& s) {
             // The item's group differs from the rule's and no other rule follows, so the walk
             // ends with no account. The expected result is all zeros.
             AddRule(db, "01", s.A2001, s.Nu20, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISGVR"), T("1")},
                                                 {QStringLiteral("IDGVR"), V(s.GrpAdv)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemNonDed, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene&) { return std::array<int, 6>{}; }},
        {"a group rule without a group is plain and takes the element's group",
         [](TTaxDb& db, const TScene& s) {
             // IDGVR is left out, so the rule accepts any item of the account, yet ISGVR still has
             // its second effect: the group is read from the item, here GrpNonDed, and written to
             // the target.
             AddRule(db, "01", s.A2001, s.Nu20, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISGVR"), T("1")}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemNonDed, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu20, s.GrpNonDed, s.ItemNonDed}; }},
        {"the kind of other income and expenses",
         [](TTaxDb& db, const TScene& s) {
             // The item itself is not named in these rules; its IDVPDR is compared. OtherItem2 is
             // of the second kind, so rule 01 fails and rule 02 gives account 40.
             AddRule(db, "01", s.A9101, s.Nu30, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISVPDR"), T("1")},
                                                 {QStringLiteral("IDVPDR"), V(s.OtherKind1)}});
             AddRule(db, "02", s.A9101, s.Nu40, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISVPDR"), T("1")},
                                                 {QStringLiteral("IDVPDR"), V(s.OtherKind2)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A9101, {s.OtherItem2}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"the correspondent account within the rule's group",
         [](TTaxDb& db, const TScene& s) {
             // The correspondent 60.02 is not named by either rule, but it stands under 60. Rule
             // 01 asks for a correspondent under 20 and is skipped; rule 02 names the parent 60
             // and matches.
             AddRule(db, "01", s.A1001, s.Nu30, {{QStringLiteral("IDACCBUKS"), V(s.G20)}});
             AddRule(db, "02", s.A1001, s.Nu40, {{QStringLiteral("IDACCBUKS"), V(s.G60)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A1001, {}, s.A6002); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"the imputed-income payer",
         [](TTaxDb& db, const TScene& s) {
             // The legal entity has ISRNOENVD set, so the restricted rule applies and wins by its
             // code. The next case has the same rules with the other entity, and there the plain
             // rule 02 is reached.
             AddRule(db, "01", s.A1001, s.Nu30, {{QStringLiteral("ISPLENVD"), T("1")}});
             AddRule(db, "02", s.A1001, s.Nu40);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A1001); }, 1, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu30, s.CondUndef}; }},
        {"not an imputed-income payer",
         [](TTaxDb& db, const TScene& s) {
             AddRule(db, "01", s.A1001, s.Nu30, {{QStringLiteral("ISPLENVD"), T("1")}});
             AddRule(db, "02", s.A1001, s.Nu40);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A1001); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"wholesale and retail kept apart",
         [](TTaxDb& db, const TScene& s) {
             AddRule(db, "01", s.A1001, s.Nu40, {{QStringLiteral("ISRUOR"), T("1")}});
             AddRule(db, "02", s.A1001, s.Nu30);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A1001); }, 1, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"a direct expense within its validity",
         [](TTaxDb& db, const TScene& s) {
             // The direct expense is listed by group, not by item. ItemAdv is in GrpAdv and 1
             // March 2024 lies between 1 January and 30 June, so rule 01 applies and gives 40.
             db.Insert(QStringLiteral("СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ"),
                       {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("IDGVR"), V(s.GrpAdv)},
                        {QStringLiteral("BDATE"), cds::Value(QDate(2024, 1, 1))}, {QStringLiteral("EDATE"), cds::Value(QDate(2024, 6, 30))}});
             AddRule(db, "01", s.A2001, s.Nu40, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISPRRASH"), T("1")}});
             AddRule(db, "02", s.A2001, s.Nu30);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemAdv, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"a direct expense whose validity ended before the date does not count",
         [](TTaxDb& db, const TScene& s) {
             // Same setting except that validity ends on 28 February, before the mapping date of 1
             // March. Rule 01 no longer matches and the walk reaches rule 02, giving account 30
             // with the undefined condition.
             db.Insert(QStringLiteral("СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ"),
                       {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("IDGVR"), V(s.GrpAdv)},
                        {QStringLiteral("BDATE"), cds::Value(QDate(2024, 1, 1))}, {QStringLiteral("EDATE"), cds::Value(QDate(2024, 2, 28))}});
             AddRule(db, "01", s.A2001, s.Nu40, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISPRRASH"), T("1")}});
             AddRule(db, "02", s.A2001, s.Nu30);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemAdv, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu30, s.CondUndef}; }},
        {"a rule naming an account that is gone gives no account",
         [](TTaxDb& db, const TScene& s) { AddRule(db, "01", s.A6001, 987654); },
         [](TRecord& r, const TScene& s) { r.Source(s.A6001); }, 0, QDate(2024, 3, 1),
         [](const TScene&) { return std::array<int, 6>{}; }},
        {"a rule without a tax account gives no account",
         [](TTaxDb& db, const TScene& s) { AddRule(db, "01", s.A6001, 0); },
         [](TRecord& r, const TScene& s) { r.Source(s.A6001); }, 0, QDate(2024, 3, 1),
         [](const TScene&) { return std::array<int, 6>{}; }},
        {"an account that is not in the chart",
         [](TTaxDb& db, const TScene& s) { AddRule(db, "01", s.G60, s.Nu40); },
         [](TRecord& r, const TScene&) { r.Source(555555); }, 0, QDate(2024, 3, 1),
         [](const TScene&) { return std::array<int, 6>{}; }},
    };
    return cases;
}

template <typename F>
void RuleWalk(F& t)
{
    for (const TWalkCase& c : WalkCases()) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty base, otherwise rules left by the previous case could
        // match first. The order that follows is needed too: scene, then rules that use its
        // identifiers, then the reload that shows them to the module.
        t.Db->Clear();
        t.S = MakeScene(*t.Db);
        c.Rules(*t.Db, t.S);
        t.Db->Reload();
        TRecord r;
        c.Source(r, t.S);
        // Source, correspondent and target are all sides of one record, told apart by the suffixes
        // DT, CT and BS. The data set after CT is null, and the correspondent cases still expect
        // the credit account of the source record to be used.
        TAccount* result = t.M().SetTaxAccount(QString(), QStringLiteral("DT"), &r.Set, QStringLiteral("CT"), nullptr,
                                                QStringLiteral("BS"), &r.Set, c.Legal ? t.S.LegalEnvd : t.S.LegalPlain, c.Date);
        EXPECT_EQ(Text(r.Target()), Text(c.Expected(t.S)));
        // The returned account must agree with what was written to the record. It is dereferenced
        // even in cases without a match, so the module has to answer with an account whose
        // identifier is 0, not with null.
        EXPECT_EQ(result->AccountId, c.Expected(t.S)[0]);
    }
}

TEST_F(TaxAccountingFb, TheRuleWalkGivesTheTaxAccountOfTheFirstMatchingRule) { RuleWalk(*this); }
TEST_F(TaxAccountingDbf, TheRuleWalkGivesTheTaxAccountOfTheFirstMatchingRule) { RuleWalk(*this); }

// ---------------------------------------------------------------------------------------------
// The module's life

template <typename F>
void ModuleLife(F& t)
{
    // Tax accounting off: nothing opens, nothing is mapped, the record stays as it was.
    t.Db->Clear(false);
    t.S = MakeScene(*t.Db);
    AddRule(*t.Db, "01", t.S.G60, t.S.Nu40);
    t.Db->Reload();
    EXPECT_TRUE(t.M().IsDisabled());
    // With tax accounting off these three calls have to pass without an exception and without
    // switching the module on; the mappings below would show it if they did.
    t.M().Refresh();
    t.M().Deactivate();
    t.M().Activate();
    TRecord off;
    off.Source(t.S.A6001);
    // The target is filled beforehand with values that no mapping here would give: the rule for 60
    // leads to account 40, and a cleared target would be zeros. Either kind of interference
    // therefore shows up in the comparison.
    off.Put(QStringLiteral("IDACCBS"), t.S.Nu30);
    off.Put(QStringLiteral("IDANL1BS"), t.S.CondSale);
    t.M().SetTaxAccount(QString(), QStringLiteral("DT"), &off.Set, QString(), nullptr, QStringLiteral("BS"), &off.Set, 0, QDate(2024, 1, 1));
    t.M().SetTaxAccountByExpenseKind(1, QString(), QStringLiteral("DT"), &off.Set, QStringLiteral("BS"), &off.Set);
    EXPECT_EQ(Text(off.Target()), Text({t.S.Nu30, t.S.CondSale}));
    // The rule for 60 does cover 60.01, so the zero here is due to the module being off. The
    // answer is again an empty account and not null.
    EXPECT_EQ(t.M().MapToTaxAccount({t.S.A6001}, {})->AccountId, 0);

    // On: the books open; the descriptor is found whatever the case of its Cyrillic letters.
    t.Db->Clear(true);
    t.S = MakeScene(*t.Db);
    AddRule(*t.Db, "01", t.S.G60, t.S.Nu40);
    t.Db->Reload();
    ASSERT_FALSE(t.M().IsDisabled());
    EXPECT_EQ(t.M().NonDeductibleGroupId, t.S.GrpNonDed);
    EXPECT_EQ(t.M().GroupIdByKind(QStringLiteral("не_принимаемые")), t.S.GrpNonDed);
    EXPECT_EQ(t.M().GroupIdByKind(QStringLiteral("Расходы_На_Рекламу_Нормируемые")), t.S.GrpAdv);
    // A descriptor that no group carries gives 0, the same value that stands for no reference in
    // the records.
    EXPECT_EQ(t.M().GroupIdByKind(QStringLiteral("ЕСН")), 0);
    EXPECT_EQ(t.M().GroupKindById(t.S.GrpAdv), QStringLiteral("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ"));
    EXPECT_TRUE(TNUchet::IsGeneralRegime(t.S.LegalEnvd));
    EXPECT_FALSE(TNUchet::IsGeneralRegime(t.S.LegalPlain));
    // An identifier without a legal entity behind it must give false rather than fail.
    EXPECT_FALSE(TNUchet::IsGeneralRegime(987654));
    EXPECT_TRUE(TNUchet::IsSimplifiedRegime(t.S.LegalPlain));

    // Closed and opened again around maintenance: the rules still map.
    t.M().Deactivate();
    t.M().Activate();
    EXPECT_EQ(t.M().MapToTaxAccount({t.S.A6001}, {})->AccountId, t.S.Nu40);

    // A rule saved through its book refreshes the module: the next mapping follows it.
    TReference rules(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ"));
    ASSERT_TRUE(rules.IsReady() && rules.Open());
    rules.MainDataSet->Insert();
    // Code 00 sorts before the existing rule 01, so once the module has noticed the new rule it
    // wins for 60.01. With a later code the group's rule would still answer and the test would
    // prove nothing.
    rules.MainDataSet->SetFieldValue(QStringLiteral("_CODE_"), T("00"));
    rules.MainDataSet->SetFieldValue(QStringLiteral("_DEL_"), T("0"));
    rules.MainDataSet->SetFieldValue(QStringLiteral("_ELEMENT_"), T("1"));
    rules.MainDataSet->SetFieldValue(QStringLiteral("_IDACCBU_"), V(t.S.A6001));
    rules.MainDataSet->SetFieldValue(QStringLiteral("_IDACCNU_"), V(t.S.Nu50));
    rules.MainDataSet->Post();
    // Taken after the post and just before the save, so an increase can come only from saving the
    // book. No explicit reload follows; the mapping below depends on the save having triggered it.
    const int reloads = t.Db->Host->Reloads;
    ASSERT_TRUE(rules.Save());
    EXPECT_GT(t.Db->Host->Reloads, reloads);
    EXPECT_EQ(t.M().MapToTaxAccount({t.S.A6001}, {})->AccountId, t.S.Nu50);
}

TEST_F(TaxAccountingFb, TheModuleOpensOnlyWithTaxAccountingAndFollowsSavedRules) { ModuleLife(*this); }
TEST_F(TaxAccountingDbf, TheModuleOpensOnlyWithTaxAccountingAndFollowsSavedRules) { ModuleLife(*this); }

template <typename F>
void TargetWrite(F& t)
{
    AddRule(*t.Db, "01", t.S.G20, t.S.Nu20);
    AddRule(*t.Db, "02", t.S.G60, t.S.Nu30);
    t.Db->Reload();
    TRecord r;
    r.Source(t.S.A2001, {t.S.ItemAdv, t.S.Goods});
    // Maps the same record again with whatever its source and target hold at that moment. The
    // steps below depend on each other, because each starts from the target the previous one left.
    auto map = [&](const QString& condition = QString()) {
        t.M().SetTaxAccount(condition, QStringLiteral("DT"), &r.Set, QString(), nullptr, QStringLiteral("BS"), &r.Set, 0, QDate(2024, 1, 1));
    };
    map();
    // The item goes to level 2 of account 20, where its book stands. Level 1 stays 0 because rule
    // 01 has no ISGVR, and that gap is what the next step fills by hand.
    EXPECT_EQ(Text(r.Target()), Text({t.S.Nu20, 0, t.S.ItemAdv}));
    // The same tax account again keeps an analytic the rules leave empty.
    r.Put(QStringLiteral("IDANL1BS"), t.S.GrpAdv);
    map();
    EXPECT_EQ(Text(r.Target()), Text({t.S.Nu20, t.S.GrpAdv, t.S.ItemAdv}));
    // Another tax account clears the old analytics; the condition given is taken.
    r.Source(t.S.A6001);
    // The condition is given by its descriptor, and the module has to find the row with that KIND,
    // CondSale. The group and item left from account 20 must be gone, since the tax account has
    // changed.
    map(QStringLiteral("РЕАЛИЗАЦИЯ"));
    EXPECT_EQ(Text(r.Target()), Text({t.S.Nu30, t.S.CondSale}));
    // No rule: no account and no analytics.
    r.Source(t.S.A1001);
    map();
    EXPECT_EQ(Text(r.Target()), Text({}));
}

TEST_F(TaxAccountingFb, TheTargetKeepsItsAnalyticsOnlyWhileTheTaxAccountStays) { TargetWrite(*this); }
TEST_F(TaxAccountingDbf, TheTargetKeepsItsAnalyticsOnlyWhileTheTaxAccountStays) { TargetWrite(*this); }

template <typename F>
void ByExpenseKind(F& t)
{
    // The tax account comes straight from the expense kind. No rule is added in this test, so a
    // result cannot come from the rule walk.
    const int kind = t.Db->Insert(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ"), {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("IDACCNU"), V(t.S.Nu20)}});
    t.Db->Reload();
    TRecord r;
    r.Source(t.S.A2001, {t.S.ItemAdv, t.S.Goods});
    t.M().SetTaxAccountByExpenseKind(kind, QString(), QStringLiteral("DT"), &r.Set, QStringLiteral("BS"), &r.Set);
    // The cost item by kind, and its group of expense kinds into the group analytic.
    EXPECT_EQ(Text(r.Target()), Text({t.S.Nu20, t.S.GrpAdv, t.S.ItemAdv}));
    // An unknown expense kind clears the target completely, both the account and the analytics
    // written by the call before.
    t.M().SetTaxAccountByExpenseKind(424242, QString(), QStringLiteral("DT"), &r.Set, QStringLiteral("BS"), &r.Set);
    EXPECT_EQ(Text(r.Target()), Text({}));
}

TEST_F(TaxAccountingFb, AnExpenseKindGivesItsTaxAccountWithTheSourcesAnalytics) { ByExpenseKind(*this); }

// A mapping started while another one is writing its result (here from the target's post, as a
// handler of the record could) is refused: the outer call's result and the other record stand.
TEST_F(TaxAccountingFb, ANestedMappingIsRefusedAndTheOuterResultStands)
{
    const int kind = Db->Insert(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ"), {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("IDACCNU"), V(S.Nu20)}});
    Db->Reload();
    TRecord r, other;
    r.Source(S.A2001, {S.ItemAdv, S.Goods});
    other.Source(S.A2002, {S.ItemPlain});
    QStringList refused;
    cds::ClientDataSet* c = r.Set.ctClientDataSet1;
    // The data set's own handler is kept and still called first from the replacement, so the
    // record goes on behaving as usual while the test listens to its posts.
    auto previous = c->AfterPost;
    c->AfterPost = [&](cds::ClientDataSet& set) {
        if (previous)
            previous(set);
        try {
            // Runs inside the outer call, while it is posting its result. It works on the other
            // record, so a second mapping that slipped through would show there as a non-zero
            // target.
            M().SetTaxAccountByExpenseKind(kind, QString(), QStringLiteral("DT"), &other.Set, QStringLiteral("BS"), &other.Set);
        } catch (const EDnError& e) {
            refused << e.Message();
        }
    };
    M().SetTaxAccountByExpenseKind(kind, QString(), QStringLiteral("DT"), &r.Set, QStringLiteral("BS"), &r.Set);
    // The replacement captures local variables by reference, so it is taken off before anything
    // else can post to the record.
    c->AfterPost = previous;
    // The outer call may post more than once, so refusals are gathered in a list. The check for an
    // empty list has to stop the test, because first() on an empty list is not allowed.
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_EQ(refused.first(), QStringLiteral("Налоговый учет: счет НУ уже определяется, повторный вызов отклонен!"));
    EXPECT_EQ(Text(r.Target()), Text({S.Nu20, S.GrpAdv, S.ItemAdv}));
    EXPECT_EQ(Text(other.Target()), Text({}));
    // Once the outer call has ended the module maps again.
    M().SetTaxAccountByExpenseKind(kind, QString(), QStringLiteral("DT"), &other.Set, QStringLiteral("BS"), &other.Set);
    // The refusal must not leave the module locked. Level 1 is 0 because ItemPlain has no group,
    // while the cost item lands at level 2 as usual.
    EXPECT_EQ(Text(other.Target()), Text({S.Nu20, 0, S.ItemPlain}));
}

// ---------------------------------------------------------------------------------------------
// Entry sides and tax entries

template <typename F>
void MapSides(F& t)
{
    // Rule 01 names a group, but the expected result for the matching side is {Nu20, 0,
    // ItemNonDed}: MapToTaxAccount leaves the group level empty, whereas SetTaxAccount in the
    // rule-walk cases fills it.
    AddRule(*t.Db, "01", t.S.G20, t.S.Nu20, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISGVR"), T("1")},
                                              {QStringLiteral("IDGVR"), V(t.S.GrpNonDed)}});
    AddRule(*t.Db, "02", t.S.G20, t.S.Nu50, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISANL"), T("1")},
                                              {QStringLiteral("IDANL1BU"), V(t.S.ItemAdv)}});
    // Rule 03 names the parent 60 and is reached through the correspondent 60.02; rule 04 names
    // the account 20.02 itself. With no correspondent, or one outside the chart, neither may
    // match.
    AddRule(*t.Db, "03", t.S.A1001, t.S.Nu30, {{QStringLiteral("IDACCBUKS"), V(t.S.G60)}});
    AddRule(*t.Db, "04", t.S.A1001, t.S.Nu40, {{QStringLiteral("IDACCBUKS"), V(t.S.A2002)}});
    AddRule(*t.Db, "05", t.S.A9101, t.S.Nu40, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISVPDR"), T("1")},
                                                {QStringLiteral("IDVPDR"), V(t.S.OtherKind1)}});
    t.Db->Reload();
    struct TCase
    {
        const char* Name;
        // The first element is the account and the rest are its analytics by level, so the list
        // may be shorter than the account has levels. A rule analysing a level that was not passed
        // must simply not match, as the case with A2001 alone checks.
        QList<int> Acc, Corr;
        std::array<int, 4> Expected;
    };
    const TScene& s = t.S;
    const std::vector<TCase> cases = {
        {"the group of expense kinds", {s.A2001, s.ItemNonDed, s.Goods}, {}, {s.Nu20, 0, s.ItemNonDed}},
        {"the analytic value", {s.A2001, s.ItemAdv}, {}, {s.Nu50, s.ItemAdv}},
        {"no matching rule", {s.A2001, s.ItemPlain}, {}, {}},
        {"the analysed level beyond the analytics given", {s.A2001}, {}, {}},
        {"the correspondent within the group", {s.A1001}, {s.A6002}, {s.Nu30}},
        {"the correspondent account itself", {s.A1001}, {s.A2002}, {s.Nu40}},
        {"a correspondent that is not in the chart", {s.A1001}, {777777}, {}},
        {"the kind of other income", {s.A9101, s.OtherItem1}, {}, {s.Nu40}},
        {"an account that is not in the chart", {777777, 1}, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAccount* a = t.M().MapToTaxAccount(c.Acc, c.Corr);
        // SubcontoValues counts from zero, so index 0 is level 1. Three levels are enough, since
        // no account of the scene has more than two.
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(a->AccountId).arg(a->SubcontoValues[0]).arg(a->SubcontoValues[1]).arg(a->SubcontoValues[2]),
                  QStringLiteral("%1 %2 %3 %4").arg(c.Expected[0]).arg(c.Expected[1]).arg(c.Expected[2]).arg(c.Expected[3]));
    }
}

TEST_F(TaxAccountingFb, EntrySidesMapByAnalyticsAndCorrespondent) { MapSides(*this); }
TEST_F(TaxAccountingDbf, EntrySidesMapByAnalyticsAndCorrespondent) { MapSides(*this); }

int AddEntry(TTaxDb& db, int document, int debit, std::array<int, 3> da, int credit, std::array<int, 3> ca, double sum)
{
    // Sum, quantity, tax, description and date are filled on every entry, so a made tax entry has
    // something to copy. The fixed date, 5 March 2024, is what the document test later expects on
    // the new entries as well.
    TValues v{{QStringLiteral("CONNECT"), V(document)}, {QStringLiteral("IDACCDT"), V(debit)}, {QStringLiteral("IDACCCT"), V(credit)},
              {QStringLiteral("SUM"), cds::Value(sum)}, {QStringLiteral("COL"), cds::Value(2.5)}, {QStringLiteral("NDS"), cds::Value(sum / 6)},
              {QStringLiteral("DESCR"), T("Проводка")}, {QStringLiteral("DOCDATE"), cds::Value(QDate(2024, 3, 5))}};
    for (int n = 1; n <= 3; ++n) {
        v.append({QStringLiteral("IDANL%1DT").arg(n), V(da[n - 1])});
        v.append({QStringLiteral("IDANL%1CT").arg(n), V(ca[n - 1])});
    }
    return db.Insert(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), v);
}

// "debit|analytics|kind -> credit|analytics|kind sum" of the document's tax entries, sorted.
QStringList TaxEntries(int document, const QList<int>& accounting)
{
    // Reads through a data set of its own, so the rows come from the stored journal and not from
    // the data set that was handed to the module.
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(document));
    set.Open();
    QStringList rows;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // Tax entries carry the same document number as the accounting ones, so they are
        // recognised by exclusion: whatever is not in the caller's list was made by the module.
        // Every accounting entry of the document has to be in that list.
        if (accounting.contains(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")))))
            continue;
        auto id = [&](const char* k) { return QString::number(RefIdOf(set.GetFieldValue(QString::fromLatin1(k)))); };
        auto text = [&](const char* k) { return set.GetFieldValue(QString::fromLatin1(k)).toString().trimmed(); };
        rows << id("_IDACCDT_") + QLatin1Char('/') + id("_IDANL1DT_") + QLatin1Char('/') + id("_IDANL2DT_") + QLatin1Char('|') + text("_VIDUCHDT_")
                    + QStringLiteral(" -> ") + id("_IDACCCT_") + QLatin1Char('/') + id("_IDANL1CT_") + QLatin1Char('/') + id("_IDANL2CT_")
                    + QLatin1Char('|') + text("_VIDUCHCT_") + QLatin1Char(' ') + QString::number(set.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 'f', 2)
                    + QLatin1Char(' ') + text("_DESCR_");
    }
    // Sorting makes the comparison independent of the order in which the entries were written. The
    // expected list has to be sorted the same way.
    rows.sort();
    return rows;
}

template <typename F>
void TaxEntriesOfDocument(F& t)
{
    const TScene& s = t.S;
    // The rules cover 20, 60.01 and 91.01 and leave 60.02 and 10.01 without a tax account. Pairing
    // covered and uncovered accounts gives entries with both sides, one side or none.
    AddRule(*t.Db, "01", s.G20, s.Nu50);
    AddRule(*t.Db, "02", s.A6001, s.Nu40);
    AddRule(*t.Db, "03", s.A9101, s.Nu50);
    // Supplies a default for level 2 of account 50. Mapped from 20, that level would be empty, so
    // the expected lines show OtherItem1 there; mapped from 91.01 it already holds OtherItem2, and
    // the default must not replace it.
    t.Db->Insert(QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"), {{QStringLiteral("IDACC"), V(s.Nu50)}, {QStringLiteral("IDANL2"), V(s.OtherItem1)}});
    t.Db->Reload();
    const int doc = 501;
    QList<int> accounting;
    // Traced through: debit 20.01 gives account 50 with ItemNonDed and the default OtherItem1, and
    // its kind is ПР because the item's group is not accepted. Credit 60.01 gives account 40,
    // which has no analytics and takes the kind НУ.
    accounting << AddEntry(*t.Db, doc, s.A2001, {s.ItemNonDed, s.Goods}, s.A6001, {}, 100);   // both sides
    accounting << AddEntry(*t.Db, doc, s.A2002, {s.ItemPlain}, s.A6002, {}, 40);             // debit only
    accounting << AddEntry(*t.Db, doc, s.A1001, {}, s.A6001, {}, 7);                          // credit only
    accounting << AddEntry(*t.Db, doc, s.A1001, {}, s.A6002, {}, 3);                          // none
    // The credit 60.01 has a rule, yet nothing may be made from this entry, because its debit
    // already is a tax account.
    accounting << AddEntry(*t.Db, doc, s.Nu40, {}, s.A6001, {}, 9);                           // a tax account: not mapped
    accounting << AddEntry(*t.Db, doc, s.A9101, {s.OtherItem2}, s.A6002, {}, 11);            // other expense not accepted
    AddEntry(*t.Db, doc + 1, s.A2001, {s.ItemPlain}, s.A6001, {}, 1000);                     // another document
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    ASSERT_TRUE(t.M().MakeTaxEntries(&entries, 0, doc));
    const QString nu50 = QString::number(s.Nu50), nu40 = QString::number(s.Nu40);
    // A side without a tax account prints as 0/0/0 with an empty kind. The entry from 10.01 to
    // 60.02 and the one with a tax account have no line at all, so six accounting entries give
    // four tax entries.
    QStringList expected{
        nu50 + QStringLiteral("/%1/%2|ПР -> ").arg(s.ItemNonDed).arg(s.OtherItem1) + nu40 + QStringLiteral("/0/0|НУ 100.00 Проводка"),
        nu50 + QStringLiteral("/%1/%2|НУ -> 0/0/0| 40.00 Проводка").arg(s.ItemPlain).arg(s.OtherItem1),
        QStringLiteral("0/0/0| -> ") + nu40 + QStringLiteral("/0/0|НУ 7.00 Проводка"),
        // The tax account's cost-item analytic decides its kind, not the other income.
        nu50 + QStringLiteral("/0/%1|НУ -> 0/0/0| 11.00 Проводка").arg(s.OtherItem2),
    };
    expected.sort();
    EXPECT_EQ(TaxEntries(doc, accounting).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // Seven accounting entries, six of this document and one of the next, plus the four made. The
    // data set was opened before the call, so the count also shows that it was refreshed.
    EXPECT_EQ(entries.RecordCount(), 7 + 4);   // re-read with the new entries
    // The tax entries stand in the period and the books of the accounting ones.
    TDnDataSet made(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    made.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(doc));
    ASSERT_TRUE(made.Open());
    for (made.ctClientDataSet1->First(); !made.ctClientDataSet1->Eof(); made.ctClientDataSet1->Next())
        EXPECT_EQ(made.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 3, 5));
    // A document without entries gives false and writes nothing.
    EXPECT_FALSE(t.M().MakeTaxEntries(&entries, 0, 999));
    EXPECT_EQ(TaxEntries(999, {}).size(), 0);
}

TEST_F(TaxAccountingFb, ADocumentsTaxEntriesHaveBothSidesOneSideOrNone) { TaxEntriesOfDocument(*this); }
TEST_F(TaxAccountingDbf, ADocumentsTaxEntriesHaveBothSidesOneSideOrNone) { TaxEntriesOfDocument(*this); }

template <typename F>
void VidUch(F& t)
{
    const TScene& s = t.S;
    struct TCase
    {
        const char* Name;
        QList<int> Values;
        const char* Kind;
    };
    // The length of the list matters: {Nu40, 0} gives НУ, while {Nu40} alone gives an empty code.
    // On 91.01 a missing item counts as not accepted, whereas an accepted item gives an empty
    // code, since the account itself is not a tax one.
    const std::vector<TCase> cases = {
        {"a tax account", {s.Nu40, 0}, "НУ"},
        {"a tax account with a cost item not accepted", {s.Nu50, s.ItemNonDed}, "ПР"},
        {"a tax account with an accepted cost item", {s.Nu50, s.ItemAdv}, "НУ"},
        {"an accounting account with a cost item not accepted", {s.A2002, s.ItemNonDed}, "ПР"},
        {"other income not accepted", {s.A9101, s.OtherItem2}, "ПР"},
        {"other income accepted", {s.A9101, s.OtherItem1}, ""},
        {"other income of a missing item", {s.A9101, 0}, "ПР"},
        {"an account without analytics given", {s.Nu40}, ""},
        {"an account that is not in the chart", {777777, 1}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(t.M().GetVidUch(c.Values).toStdString(), std::string(c.Kind));
        // Asking for the code must not leave an account behind in the module's TaxAccount, so this
        // is checked after every case.
        EXPECT_EQ(t.M().TaxAccount->AccountId, 0);
    }
}

TEST_F(TaxAccountingFb, TheAccountingKindCodeOfAnAccountWithAnalytics) { VidUch(*this); }

TEST(TaxAccountCodes, NormalizeAccountCode)
{
    // Spaces go, the first part is padded to two digits with a zero, and later parts lose their
    // leading zero: "  8.01" becomes 08.1. A trailing zero is significant, so 20.10 stays as it is
    // and does not turn into 20.1.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {" 10.01", "10.1"}, {"  8.01", "08.1"}, {" 90.02.1", "90.2.1"}, {"10.11.1", "10.11.1"},
        {" 58.01.2", "58.1.2"}, {" 91", "91"}, {"", ""}, {" 99.01", "99.1"}, {" 20.10", "20.10"}};
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(NormalizeAccountCode(QString::fromUtf8(code)).toStdString(), std::string(expected)) << code;
}

template <typename F>
void Npr(F& t)
{
    TTaxDb& db = *t.Db;
    const TScene& s = t.S;
    const int g90 = db.AddAccount(QStringLiteral(" 90"), 0, false);
    const int g9002 = db.AddAccount(QStringLiteral(" 90.02"), g90, false);
    db.AddAccount(QStringLiteral(" 90.02.1"), g9002, true);
    const int g58 = db.AddAccount(QStringLiteral(" 58"), 0, false);
    const int g5801 = db.AddAccount(QStringLiteral(" 58.01"), g58, false);
    db.AddAccount(QStringLiteral(" 58.01.2"), g5801, true);
    const int g99 = db.AddAccount(QStringLiteral(" 99"), 0, false);
    db.AddAccount(QStringLiteral(" 99.01"), g99, true);
    db.AddAccount(QStringLiteral(" 10.11.1"), s.G10, true);
    const int g26 = db.AddAccount(QStringLiteral(" 26"), 0, false);
    const int a2601 = db.AddAccount(QStringLiteral(" 26.01"), g26, false);
    db.AddAccount(QStringLiteral(" 26.01.5"), a2601, true);
    // The НПР accounts use the normalized form, 10.1 for 10.01. For 20 there are both a general
    // account and 20.1, while 26 has just the general one, so the fallback from a detailed code
    // can be seen.
    const int npr101 = db.AddAccount(QStringLiteral("НПР.10.1"), 0, true);
    const int npr102 = db.AddAccount(QStringLiteral("НПР.10.2"), 0, true);
    const int npr582 = db.AddAccount(QStringLiteral("НПР.58.2"), 0, true);
    const int npr99 = db.AddAccount(QStringLiteral("НПР.99"), 0, true);
    const int npr20 = db.AddAccount(QStringLiteral("НПР.20"), 0, true);
    const int npr2001 = db.AddAccount(QStringLiteral("НПР.20.1"), 0, true);
    const int npr26 = db.AddAccount(QStringLiteral("НПР.26"), 0, true);
    const QString pl = QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ");
    const int sanctions = db.Insert(pl, {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("KIND"), T("НАЛОГОВЫЕ_САНКЦИИ")}});
    const int ordinary = db.Insert(pl, {{QStringLiteral("CODE"), T("2")}, {QStringLiteral("KIND"), T("ПРОЧИЕ")}});
    db.Reload();
    struct TCase
    {
        const char* Code;
        int A1, A3, Expected;
    };
    // Examples: 20.01 finds НПР.20.1, while 20.02 has no account of its own and falls back to
    // НПР.20. 10.11.1 is expected at НПР.10.2, which does not follow from its digits. A service,
    // an item not accepted or a tax sanction gives 0, but an identifier that is not found does not
    // block the account.
    const std::vector<TCase> cases = {
        {" 10.01", 0, 0, npr101},       {" 10.11.1", 0, 0, npr102},      {" 20.01", 0, 0, npr2001},
        {" 20.02", 0, 0, npr20},        {" 20.01", 0, s.Service, 0},     {" 20.01", 0, s.Goods, npr2001},
        {" 20.01", 0, 999999, npr2001}, {" 58.01.2", 0, 0, npr582},      {" 90.02.1", s.Goods, 0, npr99},
        {" 90.02.1", s.Service, 0, 0},  {" 91.01", 0, 0, npr99},         {" 91.01", s.OtherItem1, 0, npr99},
        {" 91.01", s.OtherItem2, 0, 0}, {" 91.01", 999999, 0, npr99},    {" 99.01", sanctions, 0, 0},
        {" 99.01", ordinary, 0, npr99}, {" 60.01", 0, 0, 0},             {" 26.01.5", 0, 0, npr26},
        {" 77.77", 0, 0, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(t.M().GetNprAccount(QString::fromUtf8(c.Code), c.A1, c.A3), c.Expected) << c.Code << " " << c.A1 << " " << c.A3;
}

TEST_F(TaxAccountingFb, NprAccountsByCodeGroupAndAnalytics) { Npr(*this); }
TEST_F(TaxAccountingDbf, NprAccountsByCodeGroupAndAnalytics) { Npr(*this); }

// The console's module: opened by the console's hook at the start, closed and opened with the
// console's cached data sets, refreshed when the console is told a book of the module was saved.
template <typename F>
void ConsoleHooks(F& t)
{
    AddRule(*t.Db, "01", t.S.G60, t.S.Nu40);
    // The fixture's module goes first, so that the one found through Current() below can only be
    // the console's.
    t.Db->Module.reset();
    // A plain pointer; the fixture's database object keeps ownership, so the host outlives the
    // console created in the block below.
    TTaxHost* host = t.Db->Host.get();
    {
        TAppConsole console;
        // Both services are pointed at the test's host after the console is built, and again after
        // it is destroyed. Whatever the console sets up or takes down, the data comes from the
        // test's base.
        SetDnDataContext(host);
        SetReferenceServices(host);
        InstallTaxAccounting(console);
        // The hook is checked before it is called, so a failed installation ends in a test failure
        // and not in a call through an empty function.
        ASSERT_TRUE(console.OpenTaxModuleHook && console.OpenTaxModuleHook(console));
        TNUchet* module = TNUchet::Current();
        // The parent check matters for lifetime: as a Qt child, the module is deleted together
        // with the console. That is why Current() is expected to be null once the block has ended.
        ASSERT_TRUE(module && module->parent() == &console && !module->IsDisabled());
        console.CloseCachedDataSets();
        EXPECT_FALSE(module->AccountRules->ctClientDataSet1->Active());
        console.OpenCachedDataSets();
        ASSERT_TRUE(module->AccountRules->ctClientDataSet1->Active());
        EXPECT_EQ(module->MapToTaxAccount({t.S.A6001}, {})->AccountId, t.S.Nu40);
        // Written straight to the base and not through its book, so no save announces it. The
        // change from account 40 to 50 can then only come from the console's reload call.
        AddRule(*t.Db, "00", t.S.A6001, t.S.Nu50);
        console.ReloadTaxAccountingReferences();
        EXPECT_EQ(module->MapToTaxAccount({t.S.A6001}, {})->AccountId, t.S.Nu50);
    }
    EXPECT_EQ(TNUchet::Current(), nullptr);
    SetDnDataContext(host);
    SetReferenceServices(host);
    t.Db->Reload();
}

TEST_F(TaxAccountingFb, TheConsoleOpensClosesAndRefreshesItsModule) { ConsoleHooks(*this); }

// A sending that the database refuses part-way (a new entry's identifier already taken) leaves
// the entries table as it was: none of the document's tax entries stays written.
TEST_F(TaxAccountingFb, ARefusedSendingWritesNoneOfTheTaxEntries)
{
    AddRule(*Db, "01", S.G20, S.Nu50);
    AddRule(*Db, "02", S.G60, S.Nu40);
    Db->Reload();
    const int doc = 601;
    QList<int> accounting;
    // Four entries, each with a rule for both sides, so four tax entries are attempted. The
    // collision is set on the third, which means two are already on their way when the base
    // refuses.
    for (int i = 0; i < 4; ++i)
        accounting << AddEntry(*Db, doc, S.A2002, {S.ItemPlain}, S.A6001, {}, 10 + i);
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    // The third new entry will draw an identifier that a row already holds.
    const int next = Db->Host->NextTableId(entries.TableNumber, true);
    AddEntry(*Db, 999, S.A1001, {}, S.A6002, {}, 1);
    TDnDataSet taken(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    taken.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(999));
    ASSERT_TRUE(taken.Open());
    // The identifier held by the row just added, so it is occupied. The check that follows makes
    // sure it lies above the counter's earlier value.
    const int free = RefIdOf(taken.GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_GT(free, next);
    // The next identifiers drawn are one above the counter. If the occupied one is 20, the counter
    // becomes 17, and the new entries draw 18, 19 and then 20, which collides.
    Db->Host->SetTableIdCounter(entries.TableNumber, free - 3);
    Db->Boxes.DiscardPending();
    // Answers up to three message boxes with OK, so the refusal does not wait for a user. The
    // number of boxes is not fixed by the test; it asks for at least one and then drops the unused
    // answers.
    TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
    EXPECT_FALSE(M().MakeTaxEntries(&entries, 0, doc));
    EXPECT_FALSE(boxes.Asked().empty());   // the data layer told the user of the refusal
    boxes.DiscardPending();
    // Read from the stored journal again. A count of 2 would mean the entries sent before the
    // collision had stayed.
    EXPECT_EQ(TaxEntries(doc, accounting).size(), 0);
}

// The tax entries of a document, posted to the bookkeeping totals, give the tax accounts the
// month turnovers that hledger computes from the same entries read as the journal reads them.
TEST_F(TaxAccountingFb, TheTotalsOfTaxAccountsAgreeWithHledger)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    AddRule(*Db, "01", S.G20, S.Nu50);
    AddRule(*Db, "02", S.A6001, S.Nu40);
    AddRule(*Db, "03", S.A1001, S.Nu30);
    Db->Reload();
    const int doc = 701;
    QList<int> accounting;
    // With rules for 20, 60.01 and 10.01 but none for 60.02, the five pairs give tax entries with
    // both sides, a debit only and a credit only.
    const int accounts[][2] = {{S.A2001, S.A6001}, {S.A2002, S.A6002}, {S.A1001, S.A6001}, {S.A1001, S.A2002}, {S.A6002, S.A1001}};
    // Ten entries use each pair twice. Months change with a step of three, so the repeats fall
    // apart: the first pair comes at i = 0 in January and at i = 5 in March.
    for (int i = 0; i < 10; ++i) {
        const int id = AddEntry(*Db, doc, accounts[i % 5][0], {S.ItemPlain}, accounts[i % 5][1], {}, 12.34 * (i + 1));
        TDnDataSet one(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        one.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
        one.Open();
        // AddEntry gives every entry the same date and neither the posted mark nor a legal entity,
        // so these are set on the stored row. This must happen before MakeTaxEntries, because the
        // tax entries take their date from the accounting ones.
        one.Edit();
        one.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 1 + i % 3, 10)));
        one.SetFieldValue(QStringLiteral("_ISPOST_"), T("1"));
        one.SetFieldValue(QStringLiteral("_IDURL_"), V(S.LegalPlain));
        one.Post();
        ASSERT_TRUE(one.ApplyUpdates(false));
        accounting << id;
    }
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    ASSERT_TRUE(M().MakeTaxEntries(&entries, 0, doc));
    // The tax entries posted one by one, as a posting does.
    QString journal;
    TDnDataSet made(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    made.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(doc));
    ASSERT_TRUE(made.Open());
    std::vector<int> taxIds;
    for (made.ctClientDataSet1->First(); !made.ctClientDataSet1->Eof(); made.ctClientDataSet1->Next()) {
        const int id = RefIdOf(made.GetFieldValue(QStringLiteral("_ID_")));
        if (accounting.contains(id))
            continue;
        taxIds.push_back(id);
        const int dt = RefIdOf(made.GetFieldValue(QStringLiteral("_IDACCDT_")));
        const int ct = RefIdOf(made.GetFieldValue(QStringLiteral("_IDACCCT_")));
        const QString sum = MoneyText(MoneyOf(made.GetFieldValue(QStringLiteral("_SUM_"))), 2);
        journal += QStringLiteral("%1 e%2\n").arg(made.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(Qt::ISODate)).arg(id);
        // The debit is written as a positive amount and the credit as a negative one. A side
        // without a tax account goes to the name none, because hledger requires each transaction
        // to balance. Real accounts get the prefix A, by which the output is filtered later.
        journal += QStringLiteral("    %1    %2\n    %3    -%2\n\n").arg(dt ? QStringLiteral("A%1").arg(dt) : QStringLiteral("none"), sum,
                                                                       ct ? QStringLiteral("A%1").arg(ct) : QStringLiteral("none"));
    }
    ASSERT_FALSE(taxIds.empty());
    for (const int id : taxIds) {
        // A separate data set is opened for each entry, so the record being posted is the one and
        // only row and therefore current.
        TDnDataSet one(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        one.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
        ASSERT_TRUE(one.Open());
        TBookkeepingTotals totals;
        ASSERT_TRUE(totals.PostEntryRecord(&one, true)) << totals.LastError.toStdString();
    }
    // Debit minus credit in whole money units, keyed by account and month. Integers allow an exact
    // comparison. The year is not part of the key, which is enough because all dates lie in 2024.
    std::map<std::pair<int, int>, qint64> ours;
    TDnDataSet reg(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    ASSERT_TRUE(reg.Open());
    cds::ClientDataSet* c = reg.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (c->FieldByName(QStringLiteral("TYPE_"))->AsValue().toString().trimmed() != QStringLiteral("С"))
            continue;
        const int account = int(c->FieldByName(QStringLiteral("IDACC_"))->AsValue().toInt());
        for (int m = 1; m <= 12; ++m)
            ours[{account, m}] += MoneyOf(c->FieldByName(QStringLiteral("OBDT%1_").arg(m))->AsValue())
                                  - MoneyOf(c->FieldByName(QStringLiteral("OBCT%1_").arg(m))->AsValue());
    }
    // Accounts or months whose turnovers cancel out are removed, since the hledger side skips
    // zeros as well; otherwise the maps would differ by empty entries. The iterator continues from
    // what erase returns, because the erased one is no longer valid.
    for (auto it = ours.begin(); it != ours.end();)
        it = it->second == 0 ? ours.erase(it) : std::next(it);
    QFile f(Db->Dir.path() + QStringLiteral("/tax.journal"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(journal.toUtf8());
    f.close();
    QProcess hledger;
    // The monthly report in tidy layout gives one CSV row per account and period, with six
    // columns. The code below uses the account, the start date of the period and the value, that
    // is columns 0, 2 and 5.
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), f.fileName(), QStringLiteral("balance"), QStringLiteral("-M"),
                                             QStringLiteral("-O"), QStringLiteral("csv"), QStringLiteral("--layout"), QStringLiteral("tidy")});
    ASSERT_TRUE(hledger.waitForFinished(60000) && hledger.exitCode() == 0) << hledger.readAllStandardError().toStdString();
    std::map<std::pair<int, int>, qint64> theirs;
    for (const QByteArray& line : hledger.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.split(',');
        // Keeps the rows of real accounts. The heading starts with a small a, the balancing name
        // none with n, and the last line is empty, so all of them drop out here.
        if (cells.size() != 6 || !cells[0].startsWith("\"A"))
            continue;
        auto text = [&cells](int i) { return QString::fromUtf8(cells[i]).remove(QLatin1Char('"')); };
        const qint64 value = MoneyOf(text(5).toDouble());
        if (value != 0)
            theirs[{text(0).mid(1).toInt(), QDate::fromString(text(2), Qt::ISODate).month()}] += value;
    }
    // Guards the comparison below: if the output could not be read and nothing was posted, two
    // empty maps would agree.
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);
}

}  // namespace
