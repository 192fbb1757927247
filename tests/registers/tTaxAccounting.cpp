// The tax-accounting module over a small chart on both storage kinds: the rule walk, the mapping
// of entry sides, expense kinds, direct expenses, the tax entries of a document, accounting-kind
// codes and НПР accounts.

#include "tTaxFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"

#include <functional>

using namespace tTaxFixture;

namespace {

// V and T keep the insert lists short. T decodes its literal as UTF-8, so Cyrillic codes and kinds
// reach the storage as text and not as raw bytes.
cds::Value V(int v) { return cds::Value(v); }
cds::Value T(const char* v) { return cds::Value(QString::fromUtf8(v)); }

// The chart and books every test starts from.
struct TScene
{
    // Identifiers of the accounting chart. They are 0 until MakeScene fills them and hold only for
    // the rows of that call, so a Clear followed by a new scene makes older copies stale.
    int G20 = 0, A2001 = 0, A2002 = 0, G60 = 0, A6001 = 0, A6002 = 0, G10 = 0, A1001 = 0, A97 = 0, A9101 = 0;
    int Nu20 = 0, Nu30 = 0, Nu40 = 0, Nu50 = 0;
    int GrpNonDed = 0, GrpAdv = 0, ItemNonDed = 0, ItemAdv = 0, ItemPlain = 0;
    int Goods = 0, Service = 0, CondUndef = 0, CondSale = 0, Deferred = 0, DeferredNone = 0;
    int OtherKind1 = 0, OtherKind2 = 0, OtherItem1 = 0, OtherItem2 = 0;
    int LegalEnvd = 0, LegalPlain = 0;
};

// Fills the emptied storage and returns the new identifiers. The order matters: a row can name
// another only after that one has been inserted, as items name their expense group, deferred
// expenses their tax account and other items their kind. Callers Reload the module afterwards.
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
    // Level 1 is the item and level 2 the nomenclature kind. A source array for this account must
    // keep that order, as in {ItemPlain, Goods}.
    s.A2001 = db.AddAccount(QStringLiteral(" 20.01"), s.G20, true, {items, kinds});
    s.A2002 = db.AddAccount(QStringLiteral(" 20.02"), s.G20, true, {items});
    s.G60 = db.AddAccount(QStringLiteral(" 60"), 0, false);
    s.A6001 = db.AddAccount(QStringLiteral(" 60.01"), s.G60, true);
    s.A6002 = db.AddAccount(QStringLiteral(" 60.02"), s.G60, true);
    s.G10 = db.AddAccount(QStringLiteral(" 10"), 0, false);
    s.A1001 = db.AddAccount(QStringLiteral(" 10.01"), s.G10, true);
    s.A97 = db.AddAccount(QStringLiteral(" 97"), 0, true, {deferred});
    s.A9101 = db.AddAccount(QStringLiteral(" 91.01"), 0, true, {other});
    // The group stands before the item here, while 20.01 has the item first. The target levels
    // therefore can't be a plain copy of the source levels: {ItemAdv, Goods} must come out as
    // {GrpAdv, ItemAdv}.
    s.Nu20 = db.AddAccount(QStringLiteral("НУ.20"), 0, true, {groups, items}, true);
    // No source in the walk carries a condition, so cases that end on this account expect
    // CondUndef, the row of kind НЕ_ОПРЕДЕЛЕНО, at level 1 and not 0.
    s.Nu30 = db.AddAccount(QStringLiteral("НУ.30"), 0, true, {conditions}, true);
    s.Nu40 = db.AddAccount(QStringLiteral("НУ.40"), 0, true, {}, true);
    // From 20.01 only the item fits. The nomenclature kind has no level to go to, and level 2
    // stays 0 because the source has no element of the other-income book.
    s.Nu50 = db.AddAccount(QStringLiteral("НУ.50"), 0, true, {items, other}, true);
    s.GrpNonDed = db.Insert(groups, {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("KIND"), T("НЕ_ПРИНИМАЕМЫЕ")}});
    s.GrpAdv = db.Insert(groups, {{QStringLiteral("CODE"), T("2")}, {QStringLiteral("KIND"), T("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ")}});
    s.ItemNonDed = db.Insert(items, {{QStringLiteral("CODE"), T("С1")}, {QStringLiteral("IDVIDRASH"), V(s.GrpNonDed)}});
    s.ItemAdv = db.Insert(items, {{QStringLiteral("CODE"), T("С2")}, {QStringLiteral("IDVIDRASH"), V(s.GrpAdv)}});
    s.ItemPlain = db.Insert(items, {{QStringLiteral("CODE"), T("С3")}});
    s.Goods = db.Insert(kinds, {{QStringLiteral("CODE"), T("Т")}, {QStringLiteral("KIND"), T("0")}});
    s.Service = db.Insert(kinds, {{QStringLiteral("CODE"), T("У")}, {QStringLiteral("KIND"), T("5")}});
    s.CondUndef = db.Insert(conditions, {{QStringLiteral("CODE"), T("1")}, {QStringLiteral("KIND"), T("НЕ_ОПРЕДЕЛЕНО")}});
    s.CondSale = db.Insert(conditions, {{QStringLiteral("CODE"), T("2")}, {QStringLiteral("KIND"), T("РЕАЛИЗАЦИЯ")}});
    s.Deferred = db.Insert(deferred, {{QStringLiteral("CODE"), T("Р1")}, {QStringLiteral("IDACCNU"), V(s.Nu40)}});
    s.DeferredNone = db.Insert(deferred, {{QStringLiteral("CODE"), T("Р2")}});
    s.OtherKind1 = db.Insert(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ"), {{QStringLiteral("CODE"), T("1")}});
    s.OtherKind2 = db.Insert(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ"), {{QStringLiteral("CODE"), T("2")}});
    s.OtherItem1 = db.Insert(other, {{QStringLiteral("CODE"), T("П1")}, {QStringLiteral("IDVPDR"), V(s.OtherKind1)},
                                     {QStringLiteral("ISPRINNU"), T("1")}});
    s.OtherItem2 = db.Insert(other, {{QStringLiteral("CODE"), T("П2")}, {QStringLiteral("IDVPDR"), V(s.OtherKind2)},
                                     {QStringLiteral("IDVIDRASH"), V(s.GrpNonDed)}, {QStringLiteral("ISPRINNU"), T("0")}});
    // Both ISRNOENVD and ISRUOR are set, so the same legal entity serves the imputed-income case
    // and the one that keeps wholesale and retail apart. LegalPlain has both at "0".
    s.LegalEnvd = db.Insert(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("CODE"), T("Е")}, {QStringLiteral("ISRNOENVD"), T("1")},
                                                                 {QStringLiteral("ISRUOR"), T("1")}, {QStringLiteral("ISRNOOB"), T("1")}});
    s.LegalPlain = db.Insert(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("CODE"), T("О")}, {QStringLiteral("ISRNOENVD"), T("0")},
                                                                  {QStringLiteral("ISRUOR"), T("0")}, {QStringLiteral("ISRNOUSN"), T("1")}});
    return s;
}

// A rule of the analysis of accounting accounts: the code, the accounting account and what it gives.
int AddRule(TTaxDb& db, const char* code, int accountBu, int accountNu, TValues more = {})
{
    // The three columns every rule has. An accountNu of 0 or of an account that does not exist is
    // written as it is, which the last cases on 60.01 rely on.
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
        // The condition selects no rows, so no stored posting is loaded and the one inserted below
        // is the current record for each later Edit.
        Set.AddCondition(SqlText::Nothing(), true);
        Set.Open();
        Set.Insert();
        Set.Post();
    }
    // Takes the bare column name and adds the underscores of the field name: IDACCDT becomes
    // _IDACCDT_. Edit and Post enclose each single write, so the record is posted again before the
    // next call.
    void Put(const QString& column, int value)
    {
        Set.Edit();
        Set.SetFieldValue(QLatin1Char('_') + column + QLatin1Char('_'), cds::Value(value));
        Set.Post();
    }
    // Writes all levels even when fewer are given: missing analytics and a missing correspondent
    // become 0, so nothing from an earlier call lingers.
    void Source(int account, std::array<int, 5> analytics = {}, int corr = 0)
    {
        Put(QStringLiteral("IDACCDT"), account);
        for (int n = 1; n <= 5; ++n)
            Put(QStringLiteral("IDANL%1DT").arg(n), analytics[n - 1]);
        Put(QStringLiteral("IDACCCT"), corr);
    }
    // Slot 0 is the account and slots 1 to 5 the analytic levels, the same layout the Expected
    // functions return.
    std::array<int, 6> Target()
    {
        std::array<int, 6> r{RefIdOf(Set.GetFieldValue(QStringLiteral("_IDACCBS_")))};
        for (int n = 1; n <= 5; ++n)
            r[n] = RefIdOf(Set.GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(n)));
        return r;
    }
};

// Turns the six numbers into one string so that a failed comparison shows both sides whole. {12,
// 7} reads "12 [7 0 0 0 0]".
std::string Text(const std::array<int, 6>& a)
{
    return QStringLiteral("%1 [%2 %3 %4 %5 %6]").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]).arg(a[4]).arg(a[5]).toStdString();
}

template <bool Dbf>
class TaxAccounting : public TTaxSuite<Dbf>
{
public:
    TScene S;
    // The explicit this-> is required: Db comes from a base that depends on the template
    // parameter, and the bare name would not be looked up there.
    TNUchet& M() { return *this->Db->Module; }

protected:
    void SetUp() override
    {
        TTaxSuite<Dbf>::SetUp();
        this->Db->Clear();
        S = MakeScene(*this->Db);
        this->Db->Reload();
    }
};

using TaxAccountingFb = TaxAccounting<false>;
using TaxAccountingDbf = TaxAccounting<true>;

// ---------------------------------------------------------------------------------------------

struct TWalkCase
{
    // One row of the walk table. Rules, Source and Expected are functions and not values because
    // the identifiers they need exist only after the scene of that case is built.
    const char* Name;
    std::function<void(TTaxDb&, const TScene&)> Rules;
    std::function<void(TRecord&, const TScene&)> Source;
    int Legal;   // 0 plain, 1 the imputed-income payer
    QDate Date;
    // Slots left out of the returned list are 0, so {Nu40} also demands that all five analytic
    // levels are empty.
    std::function<std::array<int, 6>(const TScene&)> Expected;
};

const std::vector<TWalkCase>& WalkCases()
{
    // Built once and shared by both storage kinds. That works because the lambdas capture nothing
    // and receive the database and the scene on each call.
    static const std::vector<TWalkCase> cases = {
        {"the group's rule with the lower code wins over the account's own",
         [](TTaxDb& db, const TScene& s) {
             // Code "02" is inserted before "01", so insertion order cannot explain the result.
             // The winning rule names only the group 60, which is the parent of 60.01.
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
             AddRule(db, "01", s.A6001, s.Nu30, {{QStringLiteral("DEL"), T("1")}});
             AddRule(db, "02", s.A6001, s.Nu40);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A6001); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"the analytic value of the analysed level",
         [](TTaxDb& db, const TScene& s) {
             AddRule(db, "01", s.A2001, s.Nu40, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISANL"), T("1")},
                                                 {QStringLiteral("IDANL1BU"), V(s.ItemAdv)}});
             AddRule(db, "02", s.A2001, s.Nu50, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISANL"), T("1")},
                                                 {QStringLiteral("IDANL1BU"), V(s.ItemPlain)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemPlain, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu50, s.ItemPlain}; }},
        {"the tax account stored on the analysed element",
         [](TTaxDb& db, const TScene& s) {
             // The rule itself names НУ.30, but with ISNUACC the account comes from the element:
             // Deferred stores НУ.40, and that is expected.
             AddRule(db, "01", s.A97, s.Nu30, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISNUACC"), T("1")}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A97, {s.Deferred}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"an element without a tax account lets the walk go on",
         [](TTaxDb& db, const TScene& s) {
             // DeferredNone has no tax account. The rule's own НУ.30 is not used as a fallback;
             // the walk moves on to "02". НУ.50 gets no analytics, since a deferred expense fits
             // neither of its levels.
             AddRule(db, "01", s.A97, s.Nu30, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISNUACC"), T("1")}});
             AddRule(db, "02", s.A97, s.Nu50);
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A97, {s.DeferredNone}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu50}; }},
        {"the nomenclature type of the analysed element",
         [](TTaxDb& db, const TScene& s) {
             // ISANL2 points the test at level 2. Service has KIND "5" there, so "01" with TYPENOM
             // "0" fails and "02" matches.
             AddRule(db, "01", s.A2001, s.Nu30, {{QStringLiteral("ISANL2"), T("1")}, {QStringLiteral("ISTYPENOM"), T("1")},
                                                 {QStringLiteral("TYPENOM"), T("0")}});
             AddRule(db, "02", s.A2001, s.Nu40, {{QStringLiteral("ISANL2"), T("1")}, {QStringLiteral("ISTYPENOM"), T("1")},
                                                 {QStringLiteral("TYPENOM"), T("5")}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemPlain, s.Service}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"the group of expense kinds fills the group analytics of the tax account",
         [](TTaxDb& db, const TScene& s) {
             AddRule(db, "01", s.A2001, s.Nu20, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISGVR"), T("1")},
                                                 {QStringLiteral("IDGVR"), V(s.GrpAdv)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemAdv, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu20, s.GrpAdv, s.ItemAdv}; }},
        {"another group of expense kinds does not match",
         [](TTaxDb& db, const TScene& s) {
             // The item's group is GrpNonDed and no other rule follows, so the walk ends without a
             // match: account 0 and five zeros.
             AddRule(db, "01", s.A2001, s.Nu20, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISGVR"), T("1")},
                                                 {QStringLiteral("IDGVR"), V(s.GrpAdv)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemNonDed, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene&) { return std::array<int, 6>{}; }},
        {"a group rule without a group is plain and takes the element's group",
         [](TTaxDb& db, const TScene& s) {
             // With IDGVR left out there is no group to compare, so the rule accepts the item as
             // it is. The group written to the target is the item's own, GrpNonDed.
             AddRule(db, "01", s.A2001, s.Nu20, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISGVR"), T("1")}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A2001, {s.ItemNonDed, s.Goods}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu20, s.GrpNonDed, s.ItemNonDed}; }},
        {"the kind of other income and expenses",
         [](TTaxDb& db, const TScene& s) {
             AddRule(db, "01", s.A9101, s.Nu30, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISVPDR"), T("1")},
                                                 {QStringLiteral("IDVPDR"), V(s.OtherKind1)}});
             AddRule(db, "02", s.A9101, s.Nu40, {{QStringLiteral("ISANL1"), T("1")}, {QStringLiteral("ISVPDR"), T("1")},
                                                 {QStringLiteral("IDVPDR"), V(s.OtherKind2)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A9101, {s.OtherItem2}); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"the correspondent account within the rule's group",
         [](TTaxDb& db, const TScene& s) {
             // IDACCBUKS limits the correspondent account. 60.02 lies under 60 and not under 20,
             // so "01" fails and "02" matches although it names only the group.
             AddRule(db, "01", s.A1001, s.Nu30, {{QStringLiteral("IDACCBUKS"), V(s.G20)}});
             AddRule(db, "02", s.A1001, s.Nu40, {{QStringLiteral("IDACCBUKS"), V(s.G60)}});
         },
         [](TRecord& r, const TScene& s) { r.Source(s.A1001, {}, s.A6002); }, 0, QDate(2024, 3, 1),
         [](const TScene& s) { return std::array<int, 6>{s.Nu40}; }},
        {"the imputed-income payer",
         [](TTaxDb& db, const TScene& s) {
             // Legal 1 passes LegalEnvd, whose ISRNOENVD is "1", so the narrowed rule holds. The
             // next case has the same rules with LegalPlain and falls to "02".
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
             // The check date 1 March 2024 lies between 1 January and 30 June, and ItemAdv belongs
             // to the listed group GrpAdv, so the rule marked ISPRRASH holds.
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
             // Same as the case above, but the period ends on 28 February, before 1 March. The
             // item no longer counts as a direct expense, and rule "02" applies.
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

// A template because the two fixtures are different types with the same members. It replaces the
// scene that SetUp made, once for each case.
template <typename F>
void RuleWalk(F& t)
{
    for (const TWalkCase& c : WalkCases()) {
        SCOPED_TRACE(c.Name);
        // Rules left from the previous case would take part in this one's walk, so everything is
        // removed and the scene is made anew.
        t.Db->Clear();
        t.S = MakeScene(*t.Db);
        c.Rules(*t.Db, t.S);
        t.Db->Reload();
        TRecord r;
        c.Source(r, t.S);
        // Source, correspondent and target are sides of one record, told apart only by the
        // suffixes DT, CT and BS. Reading the target back shows that the account and its levels
        // were written.
        TAccount* result = t.M().SetTaxAccount(QString(), QStringLiteral("DT"), &r.Set, QStringLiteral("CT"), nullptr,
                                                QStringLiteral("BS"), &r.Set, c.Legal ? t.S.LegalEnvd : t.S.LegalPlain, c.Date);
        EXPECT_EQ(Text(r.Target()), Text(c.Expected(t.S)));
        // The returned pointer is read without a check, so a walk that finds nothing must still
        // return an account object, with AccountId 0.
        EXPECT_EQ(result->AccountId, c.Expected(t.S)[0]);
    }
}

TEST_F(TaxAccountingFb, TheRuleWalkGivesTheTaxAccountOfTheFirstMatchingRule) { RuleWalk(*this); }
TEST_F(TaxAccountingDbf, TheRuleWalkGivesTheTaxAccountOfTheFirstMatchingRule) { RuleWalk(*this); }

}  // namespace
