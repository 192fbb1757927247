// "Заполнить" of a disposal of materials side by side with isql-fb, in one run.
//
// DN_BENCH_FILL_CARDS cards of the materials register (20,000 by default) of one warehouse and
// person, ten movements each (200,000), over 50 materials, on embedded Firebird. Ours: the
// goods form's "Заполнить" (question answered): each card's balance at the document date, one row
// per card written at once. Reference: isql-fb computing the same balances in one grouped query.

#include "tDocumentsHost.h"

#include "bench/uBenchDocForm.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/goods/uD1301DocForm.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/goods/uGoodsRegistration.h"
#include "docforms/goods/uGoodsFills.h"

#include <QAction>
#include <QTemporaryDir>

namespace bGoodsSelectAll {

// Cards are dealt out over the materials by MOD(i, 50), so the default 20,000 cards give each
// material 400.
const int kMaterials = 50;

// The shared test database, filled in the constructor. Dir is declared before Host because members
// are destroyed in reverse order: the host goes first, and only then is the directory with its
// database file removed.
struct TSetUp
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, Warehouse = 0, Person = 0, Operation = 0, Cards = 0;
    // Turns true only on the constructor's last line. Every early return leaves it false, and both
    // benchmarks check it before touching the ids.
    bool Ok = false;

    TSetUp()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("m.fdb")));
        if (!Host->Open(true))
            return;
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Entity = Host->AddLegalEntity(QStringLiteral("ЗП-"), QString());
        Host->DefaultLegalEntityId = Entity;
        // qEnvironmentVariableIntValue gives 0 for an unset or non-numeric variable, so those
        // cases and negative numbers all fall back to the default.
        Cards = qEnvironmentVariableIntValue("DN_BENCH_FILL_CARDS");
        if (Cards <= 0)
            Cards = 20000;
        // The same account id goes into the operation's IDACCFBS_ and into IDACC_ of every card.
        // The leading space is part of the code passed to the lookup.
        const int stock = AccountIdByCode(QStringLiteral(" 10.01"));
        Warehouse = Host->AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Склад")},
                                                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        Person = Host->AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), {{QStringLiteral("DESCR_"), QStringLiteral("Кладовщик")},
                                                                         {QStringLiteral("OWNER_"), Warehouse},
                                                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        Operation = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), Host->KindId(QStringLiteral("ВЫБЫТИЕ_МПЗ"))},
                                                                       {QStringLiteral("DESCR_"), QStringLiteral("Списание")},
                                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                       {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                       {QStringLiteral("IDACCFBS_"), stock}});
        if (stock == 0 || Warehouse == 0 || Person == 0 || Operation == 0)
            return;
        // The materials through the book (so that the console's cached book knows them), numbered in a row.
        int first = 0;
        for (int m = 0; m < kMaterials; ++m) {
            const int id = Host->AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("CODE_"), QStringLiteral("М-%1").arg(m)},
                                                                               {QStringLiteral("DESCR_"), QStringLiteral("Материал %1").arg(m)},
                                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                               {QStringLiteral("DEL_"), QStringLiteral("0")}});
            if (m == 0)
                first = id;
            // The block below computes a card's material as first + MOD(i, 50) and never looks it
            // up, so a gap in the ids would point cards at rows that are not these materials. With
            // first = 101, card 53 gets 101 + 3 = 104.
            if (id == 0 || id != first + m)
                return;
        }
        // Writes the cards and movements in one server-side block. Even k is a debit of 2 and odd
        // k a credit of 1, so ten movements add 5 * 2 - 5 * 1 = 5 to the opening 10, and each card
        // ends at 15. The dates run from 2024-01-10 to 2024-01-19. Movement ids are i * 10 + k
        // above their base, which stays unique only while k is below 10.
        Host->Exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE k INTEGER; BEGIN WHILE (i < %1) DO BEGIN "
                                  "INSERT INTO REG0004 (ID_, IDURL_, IDSCLAD_, IDMOL_, IDNOM_, IDACC_, DEL_, BCOL_, BSUMSEB_, BSUMEDSEB_) "
                                  "VALUES (5000000 + :i, %2, %3, %4, %6 + MOD(:i, %7), %5, '0', 10, 40, 4); k = 0; "
                                  "WHILE (k < 10) DO BEGIN "
                                  "INSERT INTO REGO0004 (ID_, CONNECT_, ISCREDIT_, DOCDATE_, DEBCOL_, CREDCOL_, SUMSEB_) VALUES "
                                  "(70000000 + :i * 10 + :k, 5000000 + :i, IIF(MOD(:k, 2) = 0, '0', '1'), CAST('2024-01-10' AS TIMESTAMP) + :k, "
                                  "IIF(MOD(:k, 2) = 0, 2, 0), IIF(MOD(:k, 2) = 0, 0, 1), 4); k = k + 1; END "
                                  "i = i + 1; END END")
                       .arg(Cards)
                       .arg(Entity)
                       .arg(Warehouse)
                       .arg(Person)
                       .arg(stock)
                       .arg(first)
                       .arg(kMaterials));
        // The cards and movements were inserted by plain SQL and not through AddRow, so the
        // refresh has to follow the block.
        Host->RefreshCachedDataSets();
        RegisterDocumentForms();
        RegisterEntryForms();
        RegisterGoodsForms();
        Ok = true;
    }
};

// The database is built on the first call, before any timed loop, and shared by both benchmarks. A
// failed build is not tried again: later calls return the same object with Ok still false.
TSetUp& SetUp()
{
    static TSetUp s;
    return s;
}

// Times only the SelectAll call. Creating the form, filling its header, adding up the result and
// deleting the form all happen while the timer is paused.
void BM_GoodsSelectAll(benchmark::State& state)
{
    if (!SetUp().Ok) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    double quantity = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD1301DocForm> form = uBenchDocForm::NewDocumentForm<TD1301DocForm>(QStringLiteral("ВЫБЫТИЕ_МПЗ"));
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        // Entity, operation and date belong to the journal record, warehouse and person to the
        // header. All five must be in place before the fill. The date lies after the last movement
        // (2024-01-19), so all ten movements of a card count. Wrapping each value in cds::Value
        // gives the tuples one common type, which the braced list needs.
        for (auto [set, key, value] : {std::tuple{form->Document->JournalRecord, "_IDURL_", cds::Value(SetUp().Entity)},
                                       std::tuple{form->Document->JournalRecord, "_IDHOPER_", cds::Value(SetUp().Operation)},
                                       std::tuple{form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 12, 31))},
                                       std::tuple{form->Document->Header, "_IDSCLAD_", cds::Value(SetUp().Warehouse)},
                                       std::tuple{form->Document->Header, "_IDMOL_", cds::Value(SetUp().Person)}}) {
            set->Edit();
            set->SetFieldValue(QString::fromLatin1(key), value);
            set->Post();
        }
        if (QAction* write = form->Commands->Action(QStringLiteral("cmdWrite")))
            write->setEnabled(false);
        // Holds the single Yes for the fill's question, so it must exist before SelectAll starts.
        // It lives until the end of this pass.
        TScriptedMessageBoxes yes({IDYES});
        state.ResumeTiming();
        GoodsFills::SelectAll(form);
        state.PauseTiming();
        TDnDataSet* r = form->Document->Rows;
        rows = r->RecordCount();
        // Reset on each pass, so that the counter shows one fill and not a running total. It can
        // be compared with the "quantity" that the isql-fb benchmark reports.
        quantity = 0;
        for (r->First(); !r->ctClientDataSet1->Eof(); r->Next())
            quantity += r->GetFieldValue(QStringLiteral("_COL_")).toDouble();
        delete form.data();
        // The library stops the timer itself when the loop ends and expects it to be running then,
        // so each pass must finish with the timer resumed.
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["quantity"] = quantity;
}

// The reference side. The host's connection is closed while isql-fb works on the same database
// file and opened again afterwards, because the fixture is shared.
void BM_Isql_Balances(benchmark::State& state)
{
    if (!SetUp().Ok) {
        state.SkipWithError("no database");
        return;
    }
    const QString db = SetUp().Host->Config()->DBName;
    SetUp().Host->CloseDatabase();
    // The date test stands in ON and not in WHERE, so a card without movements up to that date
    // keeps its row; its SUM is then null and COALESCE makes it 0. HAVING drops cards with a zero
    // balance. With the default data that is 20,000 cards of 15, so the sum is 300,000.
    const QString script = QStringLiteral("SET HEADING OFF;\nSELECT SUM(b) FROM (SELECT c.ID_, c.BCOL_ + COALESCE(SUM(m.DEBCOL_ - m.CREDCOL_), 0) AS b "
                                          "FROM REG0004 c LEFT JOIN REGO0004 m ON m.CONNECT_ = c.ID_ AND m.DOCDATE_ <= '2024-12-31' "
                                          "WHERE c.IDURL_ = %1 AND c.IDSCLAD_ = %2 AND c.IDMOL_ = %3 AND c.DEL_ = '0' GROUP BY c.ID_, c.BCOL_ "
                                          "HAVING c.BCOL_ + COALESCE(SUM(m.DEBCOL_ - m.CREDCOL_), 0) <> 0);\nQUIT;\n")
                               .arg(SetUp().Entity)
                               .arg(SetUp().Warehouse)
                               .arg(SetUp().Person);
    for (auto _ : state) {
        QString out;
        const QString error = RunIsql(db, script, &out);
        if (!error.isEmpty()) {
            state.SkipWithError(("isql-fb: " + error.toStdString()).c_str());
            // Leaves the loop with break and not return, so that the database is still reopened
            // below.
            break;
        }
        // With headings off, the output is the one sum surrounded by white space. Text that is not
        // a number would give 0 here.
        state.counters["quantity"] = out.trimmed().toDouble();
    }
    SetUp().Host->OpenDatabase();
}

// The iteration counts are fixed, so the library does not repeat the slow fill to reach its usual
// minimum time.
BENCHMARK(BM_GoodsSelectAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_Balances)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bGoodsSelectAll

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The benchmarks are named here by plain strings, so renaming one of the functions means
        // changing its string too.
        r.PrintRatio("BM_GoodsSelectAll", "BM_Isql_Balances", "isql-fb grouped balances of the same cards");
    });
}
