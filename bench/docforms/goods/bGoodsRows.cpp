// A goods disposal of 5,000 rows (DN_BENCH_GOODS_ROWS changes the count) in its form on embedded
// Firebird:
// - ticking "(В т.ч." recalculates every row through the data set, side by side with the same
//   arithmetic over the rows held in memory in a plain loop (the raw limit);
// - the disposal written and posted through the form (its rows, the entry of the operation's
//   template, the rows' amounts of one pair of accounts adding up into one entry, and a register
//   movement per row taking from the item's stock card), side by side with isql-fb inserting the
//   same journal record, header, rows, entry and movements and updating the card in one
//   transaction (the bookkeeping totals that the posting also moves are left out of it).

#include "tDocumentsHost.h"

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "docforms/goods/uD1301DocForm.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/goods/uGoodsRegistration.h"
#include "docforms/goods/uGoodsRowCalc.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTemporaryDir>

#include <vector>

namespace bGoodsRows {

// An unset, unreadable, zero or negative variable falls back to 5,000 rows.
int RowCount()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_GOODS_ROWS");
    return n > 0 ? n : 5000;
}

// Row i: quantity 1..7, price 10.01..99.xx, rate 18 %.
TGoodsRow Row(int i)
{
    TGoodsRow r;
    // For i = 8 the quantity is 2 and the price 10.01 + 8 + 0.08 = 18.09, which gives a sum of
    // 36.18 and a tax of 6.5124, rounded to 6.51. The form and the plain loop both take their rows
    // from here, so they calculate with equal figures.
    r.Col = 1 + i % 7;
    r.SumEd = 10.01 + (i % 90) + (i % 100) / 100.0;
    r.SumBMrg = r.Sum = RoundByFactor(100, r.Col * r.SumEd);
    r.StNds = 18;
    r.Nds = RoundByFactor(100, r.Sum * 0.18);
    return r;
}

// A new document of the kind in the goods form; none when it did not open.
QPointer<TD1301DocForm> NewForm(const QString& kind)
{
    auto* doc = new TDocument(nullptr, kind, 0, true, false);
    // OpenDocumentForm does not return the form, so the windows present beforehand are remembered
    // and the goods form missing from that list is the new one.
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, domNew)) {
        // The document is freed here only when no form was opened for it.
        delete doc;
        return nullptr;
    }
    QPointer<TD1301DocForm> form;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TD1301DocForm*>(w); f && !before.contains(w))
            form = f;
    return form;
}

// Fills a new document with RowCount() rows untimed and times one click on the check box, which
// recalculates them all. It has a database of its own, apart from the one used for posting.
void BM_TickIncluded_Form(benchmark::State& state)
{
    QTemporaryDir dir;
    tDocumentsHost::TDocumentsHost host(QStringLiteral("INTERBASE"), dir.path() + QStringLiteral("/g.fdb"));
    if (!host.Open(true)) {
        state.SkipWithError("no database");
        return;
    }
    host.DefaultLegalEntityId = host.AddLegalEntity(QStringLiteral("ГБ-"), QString());
    host.ReadRightHook = nullptr;
    host.WriteRightHook = nullptr;
    RegisterDocumentForms();
    RegisterEntryForms();
    RegisterGoodsForms();
    const int count = RowCount();
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD1301DocForm> form = NewForm(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        // Tax is switched on in the journal record before the form shows its values; the plain
        // loop says the same with VatOn.
        j->SetFieldValue(QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("1")));
        j->Post();
        TDnDataSet* rows = form->Document->Rows;
        // The rows go in through the data set with the figures of Row(i), numbered from 1.
        for (int i = 0; i < count; ++i) {
            const TGoodsRow r = Row(i);
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(i + 1));
            rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(r.Col));
            rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(r.SumEd));
            rows->SetFieldValue(QStringLiteral("_SUMBMRG_"), cds::Value(r.SumBMrg));
            rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(r.Sum));
            rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(r.StNds));
            rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(r.Nds));
            rows->Post();
        }
        form->show();
        QApplication::setActiveWindow(form);
        // The form's values and its idle handler are run by hand, because control does not return
        // to the event loop between filling the document and the click.
        form->ShowValues();
        form->ApplicationEvents1Idle();
        // Clicking a disabled check box does nothing in Qt, so going on would time an empty click.
        if (!form->ctDBCheckBoxDocNDSVtc->isEnabled()) {
            state.SkipWithError("\"(В т.ч.\" is off");
            delete form.data();
            break;
        }
        // The reply to the question raised by the click, queued before the clock starts.
        TScriptedMessageBoxes answers({IDYES});
        state.ResumeTiming();
        form->ctDBCheckBoxDocNDSVtc->click();
        state.PauseTiming();
        // The data set is taken to stand on its last row. With 5,000 rows that row went in at
        // 10.01 + 49 + 0.99 = 60.00; if the price is unchanged, the click recalculated nothing and
        // the time is worthless.
        const bool recalculated = rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble() != Row(count - 1).SumEd;
        delete form.data();
        if (!recalculated) {
            state.SkipWithError("the rows were not recalculated");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
}

void BM_TickIncluded_PlainLoop(benchmark::State& state)
{
    const int count = RowCount();
    // The flags describe the state the form is in after the click: goods, tax on, tax included,
    // with the change of tax mode as the reason for the recalculation.
    TGoodsRowContext ctx;
    ctx.Goods = true;
    ctx.VatOn = true;
    ctx.VatIncluded = true;
    TGoodsRowOptions options;
    options.VatModeChanged = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Built anew and untimed for each iteration, because the loop below overwrites the rows
        // with their results.
        std::vector<TGoodsRow> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows.push_back(Row(i));
        state.ResumeTiming();
        // The row is passed for both row arguments, and the Row of the result replaces it in
        // place.
        for (TGoodsRow& r : rows)
            r = RecalcGoodsRow(r, r, ctx, options).Row;
        // Keeps the compiler from dropping a calculation whose results nobody reads.
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = count;
}

// ---- writing and posting ----

struct TPostingWorld
{
    QTemporaryDir Dir;
    // Error stays empty while the world is usable; any text in it makes ReadyPostingWorld skip the
    // benchmark.
    QString Db, Error;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    // Ids of the records that both posting benchmarks refer to, 0 until PostingWorld has created
    // them. Disposal is the business operation, not a document.
    int Entity = 0, Party = 0, Warehouse = 0, Person = 0, Item = 0, Card = 0, Disposal = 0;
    int Stock = 0, Expense = 0, Supplier = 0, KindId = 0, KindJournal = 0;
    QString BatchNumber;  // the card's batch, as the choice from the register gives it to a row
    QDate BatchDate;
};

// A business operation of the kind moving the goods register with one entry a row: the stock
// value between the row's accounts.
int StockOperation(tDocumentsHost::TDocumentsHost& host, const QString& kind, const QString& name, bool credit)
{
    // The operation is created first, since its entry template needs the id as owner. REGSCCT_ is
    // 1 for goods going out and 0 for goods coming in.
    const int id = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                               {{QStringLiteral("OWNER_"), host.KindId(kind)}, {QStringLiteral("DESCR_"), name},
                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                                {QStringLiteral("REGSCLAD_"), QStringLiteral("Товары")},
                                {QStringLiteral("REGSCCT_"), credit ? QStringLiteral("1") : QStringLiteral("0")}});
    // СчТЧ stands for the row's own account and КСчТЧ for its counter account, so `credit` swaps
    // the sides. With the accounts FillRow sets, a receipt debits 41.01 and credits 60.01, while a
    // disposal debits 90.02.1 and credits 41.01.
    host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"),
                {{QStringLiteral("OWNER_"), id}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                 {QStringLiteral("DEL_"), QStringLiteral("0")}, {QStringLiteral("DESCR_"), name},
                 {QStringLiteral("ISLOCAL_"), QStringLiteral("1")}, {QStringLiteral("ALGORITM_"), QStringLiteral("СЕБ.СУМ.")},
                 {QStringLiteral("SHACCDT_"), credit ? QStringLiteral("КСчТЧ") : QStringLiteral("СчТЧ")},
                 {QStringLiteral("SHACCCT_"), credit ? QStringLiteral("СчТЧ") : QStringLiteral("КСчТЧ")}});
    return id;
}

// Row i of the disposal: quantity 1..7 at the stock price 10, sold at 15.
void FillRow(TDnDataSet* rows, int i, const TPostingWorld& w, bool disposal)
{
    // The receipt brings in a million at once so that disposals do not run the card dry: 5,000
    // rows take 19,995 of it.
    const double quantity = disposal ? 1 + i % 7 : 1000000;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(i + 1));
    rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(w.Item));
    rows->SetFieldValue(QStringLiteral("_FROMREF_"), cds::Value(QStringLiteral("0")));
    // Only a disposal names a card and its batch; when the receipt is filled in, the card does not
    // exist yet, as posting the receipt is what creates it.
    if (disposal) {
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(w.Card));
        rows->SetFieldValue(QStringLiteral("_POSTNUM_"), cds::Value(w.BatchNumber));
        rows->SetFieldValue(QStringLiteral("_POSTDATE_"), cds::Value(w.BatchDate));
    }
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(quantity));
    rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(disposal ? 15.0 : 10.0));
    // The sale amounts and the stock value are kept apart: disposal row i = 3 has quantity 4, a
    // sum of 60 at the price 15 and a cost of 40 at the price 10. For the receipt both prices are
    // 10.
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(quantity * (disposal ? 15.0 : 10.0)));
    rows->SetFieldValue(QStringLiteral("_SUMFREE_"), cds::Value(quantity * (disposal ? 15.0 : 10.0)));
    rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(10.0));
    rows->SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(quantity * 10.0));
    rows->SetFieldValue(QStringLiteral("_SNUEDSEB_"), cds::Value(10.0));
    rows->SetFieldValue(QStringLiteral("_SNUSEB_"), cds::Value(quantity * 10.0));
    // The stock side is the row's own account, the counter account the other.
    rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(w.Stock));
    rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(disposal ? w.Expense : w.Supplier));
    rows->Post();
}

// A goods document of the kind in its form with the operation, counterparty, warehouse and person
// and its rows filled, not yet written.
QPointer<TD1301DocForm> FilledForm(const TPostingWorld& w, const QString& kind, int operation, int count, bool disposal)
{
    QPointer<TD1301DocForm> form = NewForm(kind);
    if (!form)
        return form;
    // Counts across all calls, so each document gets its own number: Б-1 for the receipt, Б-2 for
    // the first disposal.
    static int serial = 0;
    TDnDataSet* j = form->Document->JournalRecord;
    j->Edit();
    j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
    j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("Б-%1").arg(++serial)));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 6, 20)));
    // Tax is off, so the row sums stay the plain quantity times price that FillRow puts in.
    j->SetFieldValue(QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("0")));
    j->Post();
    // The operation is written straight into the data set, so the form is told of the change by
    // hand. This comes after the journal record is posted and before the header and rows are
    // filled.
    form->HOperChanged(true);
    TDnDataSet* h = form->Document->Header;
    h->Edit();
    h->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(w.Party));
    h->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(w.Warehouse));
    h->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(w.Person));
    h->Post();
    for (int i = 0; i < count; ++i)
        FillRow(form->Document->Rows, i, w, disposal);
    // The form is refreshed last, once the journal record, header and rows all hold their values.
    form->ShowValues();
    return form;
}

// Writes the form's document and posts it with "Провести", every question answered Yes; the
// document's id, 0 when either failed (what was said in `said`).
int WriteAndPost(TD1301DocForm* form, QString* said = nullptr)
{
    // Three replies are queued for writing and posting together; DiscardPending below drops those
    // that were not asked for.
    TScriptedMessageBoxes answers({IDYES, IDYES, IDYES});
    const bool written = form->cmdWriteExecute();
    // Posting is triggered only after a successful write.
    if (written)
        form->cmdCustomMakeActions->trigger();
    answers.DiscardPending();
    // The texts of the questions and messages are collected so that a failed benchmark can report
    // what the form said.
    if (said)
        for (const auto& a : answers.Asked())
            *said += QLatin1Char(' ') + a.Text;
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    // Triggering the action returns nothing, so success is read from the journal record's _ISPOST_
    // flag, trimmed in case the field is padded.
    const bool posted = form->Document->JournalValue(QStringLiteral("_ISPOST_")).toString().trimmed() == QStringLiteral("1");
    return written && posted ? id : 0;
}

// Rows of a table whose column holds the value.
int CountOf(const char* table, const char* key, int value)
{
    TDnDataSet set(nullptr, QString::fromUtf8(table), -1, false, false);
    set.AddFieldCondition(QString::fromLatin1(key), cds::Value(value));
    // A table that does not open gives -1, which can never equal an expected count.
    return set.Open() ? set.RecordCount() : -1;
}

// The quantity left on the card.
double CardStock(int card)
{
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), -1, false, false);
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(card));
    // A missing card gives -1 as well, which makes the stock comparison in the benchmark fail.
    return set.Open() && set.RecordCount() > 0 ? set.GetFieldValue(QStringLiteral("_ECOL_")).toDouble() : -1;
}

// The configuration with a receipt of the item posted: one card of a million at 10.
TPostingWorld* PostingWorld()
{
    // Built on the first call and shared by both posting benchmarks. The object is never deleted,
    // so its host and database stay open until the process ends. When a step fails, the world is
    // still returned, with the reason in Error.
    static TPostingWorld* world = [] {
        auto* w = new TPostingWorld;
        w->Db = w->Dir.path() + QStringLiteral("/p.fdb");
        w->Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), w->Db);
        if (!w->Host->Open(true)) {
            w->Error = w->Host->Error;
            return w;
        }
        auto& host = *w->Host;
        w->Entity = host.AddLegalEntity(QStringLiteral("ПБ-"), QString());
        host.DefaultLegalEntityId = w->Entity;
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        RegisterDocumentForms();
        RegisterEntryForms();
        RegisterGoodsForms();
        // Adds one element to a reference table: the code is the first ten characters of the name,
        // and `more` carries what a table needs besides, such as an owner.
        auto element = [&](const char* table, const QString& name, QVariantMap more = {}) {
            more.insert(QStringLiteral("DESCR_"), name);
            more.insert(QStringLiteral("CODE_"), name.left(10));
            more.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
            more.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
            return host.AddRow(QString::fromUtf8(table), more);
        };
        w->Stock = AccountIdByCode(QStringLiteral(" 41.01"));
        w->Expense = AccountIdByCode(QStringLiteral(" 90.02.1"));
        w->Supplier = AccountIdByCode(QStringLiteral(" 60.01"));
        w->Party = element("СПРАВОЧНИК.КОНТРАГЕНТЫ", QStringLiteral("Покупатель"));
        w->Warehouse = element("СПРАВОЧНИК.СКЛАДЫ", QStringLiteral("Склад"));
        // The storekeeper belongs to the warehouse, which therefore has to exist first.
        w->Person = element("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", QStringLiteral("Кладовщик"), {{QStringLiteral("OWNER_"), w->Warehouse}});
        // The item carries the stock account 41.01, the same one that FillRow puts into its rows.
        w->Item = element("СПРАВОЧНИК.НОМЕНКЛАТУРА", QStringLiteral("Товар"), {{QStringLiteral("IDACCNOM_"), w->Stock}});
        const int receipt = StockOperation(host, QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("Приход"), false);
        w->Disposal = StockOperation(host, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("Продажа"), true);
        // The form finds the kind by its name; the id is kept for the isql-fb script, which has to
        // write it into its records.
        w->KindId = host.KindId(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
        // The receipt must be written and posted before any disposal is filled, since that is what
        // makes the card they take from.
        QPointer<TD1301DocForm> form = FilledForm(*w, QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), receipt, 1, false);
        QString said;
        if (!form || !WriteAndPost(form, &said)) {
            w->Error = QStringLiteral("the receipt was not written and posted:") + said;
            // `form` may be null here, and deleting a null pointer does nothing.
            delete form.data();
            return w;
        }
        // Taken from the receipt's journal record while its form still exists, for use by the
        // isql-fb script.
        w->KindJournal = RefIdOf(form->Document->JournalValue(QStringLiteral("_CONNECT_")));
        delete form.data();
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), -1);
        // The database is new and has just one posted receipt, so the first card found is the one
        // that receipt made.
        if (cards.Open() && cards.RecordCount() > 0) {
            w->Card = RefIdOf(cards.GetFieldValue(QStringLiteral("_ID_")));
            w->BatchNumber = cards.GetFieldValue(QStringLiteral("_POSTNUM_")).toString().trimmed();
            w->BatchDate = cards.GetFieldValue(QStringLiteral("_POSTDATE_")).toDate();
        }
        // A zero id means the receipt was posted without making a card, so there is nothing to
        // sell from.
        if (!w->Card)
            w->Error = QStringLiteral("the receipt made no stock card");
        return w;
    }();
    return world;
}

// The world, or none with the benchmark skipped when it could not be made.
TPostingWorld* ReadyPostingWorld(benchmark::State& state)
{
    TPostingWorld* w = PostingWorld();
    if (w->Error.isEmpty())
        return w;
    state.SkipWithError(w->Error.toUtf8().constData());
    return nullptr;
}

// The form is opened and filled untimed, and only WriteAndPost is measured. Afterwards the tables
// themselves are counted, so a run that left entries, movements or stock wrong gives an error and
// not a time.
void BM_WriteAndPostDisposal_Form(benchmark::State& state)
{
    TPostingWorld* w = ReadyPostingWorld(state);
    if (!w)
        return;
    const int count = RowCount();
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD1301DocForm> form = FilledForm(*w, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), w->Disposal, count, true);
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        // Adds up the quantities by FillRow's formula; the two must stay equal for the stock check
        // below to hold.
        double taken = 0;
        for (int i = 0; i < count; ++i)
            taken += 1 + i % 7;
        // Read just before posting, so the check compares the change in stock and does not depend
        // on how much was there.
        const double stock = CardStock(w->Card);
        state.ResumeTiming();
        QString said;
        const int id = WriteAndPost(form, &said);
        state.PauseTiming();
        delete form.data();
        // A failed write or post returns id 0; the counts are then 0 and the check below fails.
        const int entries = id ? CountOf("ЖУРНАЛ.ПРОВОДКИ", "_CONNECT_", id) : 0;
        const int movements = id ? CountOf("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ", "_IDDOC_", id) : 0;
        // The rows' entries of one pair of accounts add up into one entry; the rows take from the
        // receipt's card, no other card is made.
        const int cards = CountOf("РЕГИСТР.НОМЕНКЛАТУРА", "_IDNOM_", w->Item);
        const double left = CardStock(w->Card);
        // With 5,000 rows a card of 1,000,000 must end at 980,005, with 5,000 movements and one
        // entry. The quantities are doubles, hence the small tolerance in place of an exact
        // comparison.
        if (entries != 1 || movements != count || cards != 1 || qAbs(stock - taken - left) > 1e-6) {
            state.SkipWithError(QStringLiteral("not written and posted: %1 entries, %2 movements, %3 cards, %4 left of %5;%6")
                                    .arg(entries).arg(movements).arg(cards).arg(left).arg(stock).arg(said).toUtf8().constData());
            return;
        }
        state.counters["entries"] = entries;
        state.counters["movements"] = movements;
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
}

// isql-fb: the same journal record, header, rows, entry and register movements inserted and the
// card's stock taken down, in one transaction.
void BM_WriteAndPostDisposal_Isql(benchmark::State& state)
{
    TPostingWorld* w = ReadyPostingWorld(state);
    if (!w)
        return;
    const int count = RowCount();
    // Goes up with every iteration and keeps its value between calls, so the ids and the document
    // number never repeat within a process.
    static int batch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++batch;
        // The journal record takes this id and the header the next one; batches lie ten apart. The
        // first batch uses 8000010 and 8000011.
        const int doc = 8000000 + batch * 10;
        // Each batch owns 3 * count ids: the rows at base + i, the entry at base + count and the
        // movements at base + 2 * count + i. Batch 1 with 5,000 rows has rows from 10015000, the
        // entry at 10020000 and movements from 10025000, and batch 2 begins at 10030000.
        const int base = 10000000 + batch * 3 * count;
        QString script = QStringLiteral("SET AUTODDL OFF;\n");
        // The quantity and the stock value of the whole document, needed by the entry and the card
        // update: 19,995 and 199,950 for 5,000 rows.
        double total = 0, value = 0;
        for (int i = 0; i < count; ++i) {
            const double quantity = 1 + i % 7;
            total += quantity;
            value += quantity * 10;
        }
        // The document's sum is 1.5 times the stock value, because goods held at 10 are sold at
        // 15. The record is inserted as already posted, with ISPOST_ set to 1.
        script += QStringLiteral("INSERT INTO JURN0001 (ID_, CONNECT_, DOCDATE_, DOCTIME_, IDURL_, IDCODE_, DOCNUM_, DOCSUM_, "
                                 "ISPOST_, DEL_, IDUA_, IDHOPER_) VALUES (%1, %2, '20.06.2024', '12:00:00', %3, %4, 'И-%5', %6, "
                                 "'1', '0', 0, %7);\n")
                      .arg(doc).arg(w->KindJournal).arg(w->Entity).arg(w->KindId).arg(batch).arg(value * 1.5, 0, 'f', 2)
                      .arg(w->Disposal);
        // CONNECT_ ties the header to the journal record, as it does for the rows below.
        script += QStringLiteral("INSERT INTO DOCH0502 (ID_, CONNECT_, IDKAG_, IDSCLAD_, IDMOL_) VALUES (%1, %2, %3, %4, %5);\n")
                      .arg(doc + 1).arg(doc).arg(w->Party).arg(w->Warehouse).arg(w->Person);
        for (int i = 0; i < count; ++i) {
            const double quantity = 1 + i % 7;
            // %7 and %8 each appear twice, for the sale sums and the cost sums: row i = 3 gets
            // 60.00 in both SUM_ and SUMFREE_, and 40.00 in both SUMSEB_ and SNUSEB_.
            script += QStringLiteral("INSERT INTO DOCT0502 (ID_, CONNECT_, NPP_, IDNOM_, FROMREF_, IDREG_, COL_, SUMED_, SUM_, "
                                     "SUMFREE_, SUMEDSEB_, SUMSEB_, SNUEDSEB_, SNUSEB_, IDACCBS_, IDACCKS_) VALUES "
                                     "(%1, %2, %3, %4, '0', %5, %6, 15, %7, %7, 10, %8, 10, %8, %9, %10);\n")
                          .arg(base + i).arg(doc).arg(i + 1).arg(w->Item).arg(w->Card).arg(quantity)
                          .arg(quantity * 15, 0, 'f', 2).arg(quantity * 10, 0, 'f', 2).arg(w->Stock).arg(w->Expense);
            // A movement hangs on the stock card through CONNECT_ and points back at its document
            // and row through IDDOC_ and IDDOCITEM_, which is why it uses the row's id base + i.
            script += QStringLiteral("INSERT INTO REGO0005 (ID_, CONNECT_, IDDOC_, IDDOCITEM_, DOCDATE_, DOCTIME_, DOCNUM_, "
                                     "ISCREDIT_, CREDCOL_, SUMEDSEB_, SUMSEB_, SNUEDSEB_, SNUSEB_, IDHOPER_, DEL_) VALUES "
                                     "(%1, %2, %3, %4, '20.06.2024', '12:00:00', 'И-%5', '1', %6, 10, %7, 10, %7, %8, '0');\n")
                          .arg(base + 2 * count + i).arg(w->Card).arg(doc).arg(base + i).arg(batch).arg(quantity)
                          .arg(quantity * 10, 0, 'f', 2).arg(w->Disposal);
        }
        // One entry for the whole document, 90.02.1 against 41.01 for the full stock value, just
        // as the form's posting is expected to leave a single entry.
        script += QStringLiteral("INSERT INTO JURN0002 (ID_, CONNECT_, DOCDATE_, DOCTIME_, DOCNUM_, IDURL_, IDCODE_, IDACCDT_, "
                                 "IDACCCT_, SUM_, COL_, ISPOST_, DEL_, ISHAND_, NPP_, DESCR_) VALUES (%1, %2, '20.06.2024', "
                                 "'12:00:00', 'И-%3', %4, %5, %6, %7, %8, %9, '1', '0', '0', 1, 'Продажа');\n")
                      .arg(base + count).arg(doc).arg(batch).arg(w->Entity).arg(w->KindId).arg(w->Expense).arg(w->Stock)
                      .arg(value, 0, 'f', 2).arg(total);
        // The card is brought down once by the totals and not row by row.
        script += QStringLiteral("UPDATE REG0005 SET ECOL_ = ECOL_ - %1, ESUMSEB_ = ESUMSEB_ - %2 WHERE ID_ = %3;\n")
                      .arg(total).arg(value, 0, 'f', 2).arg(w->Card);
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        // Called with the clock paused and given the state to do the timing itself; the
        // ResumeTiming below counts on the clock being paused again when it returns.
        const QString error = RunIsqlTimed(state, *w->Host, w->Db, script);
        if (!error.isEmpty()) {
            // The error text is cut to 300 characters, as isql-fb may repeat a message for many
            // statements.
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
}

// One iteration, since each needs a new form with all its rows filled in; the plain loop is cheap
// to set up and runs three times.
BENCHMARK(BM_TickIncluded_Form)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TickIncluded_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
// Registered before the isql-fb run and so run before it; both take goods from the same card.
BENCHMARK(BM_WriteAndPostDisposal_Form)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteAndPostDisposal_Isql)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bGoodsRows

int main(int argc, char** argv)
{
    // Each pair sets the form's time against its reference: the click against the plain loop,
    // writing and posting against the isql-fb script.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_TickIncluded_Form", "BM_TickIncluded_PlainLoop",
                            "the same arithmetic over the rows in memory in a plain loop");
        reporter.PrintRatio("BM_WriteAndPostDisposal_Form", "BM_WriteAndPostDisposal_Isql",
                            "isql-fb inserting the same rows, entry and movements in one transaction");
    });
}
