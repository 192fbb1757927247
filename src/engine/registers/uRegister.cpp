/*
 * Keeps the stock and asset cards of a register in step with the movements documents make on them.
 * Posting walks the document's rows, resolves each row's key into a shared context, finds or
 * creates the matching card, writes a movement and adds it to the card's end balances; unposting
 * takes the movements back one at a time. Options, valuation methods and reference values come
 * through a replaceable services object, whose default reads reference books cached for the
 * process. Movements, and History for assets, must be set before either operation. Both report
 * failure by returning false with the first reason kept in LastError.
 */
#include "engine/registers/uRegister.h"

#include "core/data/uDataContext.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uWindowNames.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "engine/registers/uRegisterContext.h"
#include "engine/registers/uRegisterValues.h"

#include <map>

using namespace uRegisterValues;

namespace {

// One hook for the whole process. Posting calls it with the number of the row, counted from 1,
// before any work on that row, and unposting does the same for each movement, so an exception
// thrown by the hook stops the work between two complete steps.
TRegister::TFaultHook& FaultHook()
{
    static TRegister::TFaultHook hook;
    return hook;
}

// These two keys choose the branches: kAssets sends rows to PostAssetRow, kGoods adds the _SUMPR_
// and _SUMVR_ sums and the goods reference books. A register with another key follows the
// materials path.
const QString kAssets = QStringLiteral("РЕГИСТР.ОС");
const QString kGoods = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");

// Adds nothing of its own, since the base class already implements the services; it is what a
// register uses until another object is put into Services.
class TDefaultRegisterServices : public TRegisterServices
{
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Services

namespace {
// The map is shared by all registers, and creating or destroying one of them empties it. A pointer
// obtained from Book() must therefore not be kept across either event.
std::map<QString, std::unique_ptr<TDnDataSet>>& OpenBooks()
{
    // Books read by the register during one posting; emptied when a register is created, so a
    // posting reads the current rows.
    static std::map<QString, std::unique_ptr<TDnDataSet>> books;
    return books;
}

// Opens a book on first use and returns the same data set afterwards, so its current record is
// wherever the last lookup left it. A book that is not ready or does not open gives null, and its
// slot is left empty, so the next call tries again.
TDnDataSet* Book(const QString& tableKey)
{
    auto& slot = OpenBooks()[tableKey];
    if (!slot) {
        slot = std::make_unique<TDnDataSet>(nullptr, tableKey);
        if (!slot->IsReady || !slot->Open()) {
            slot.reset();
            return nullptr;
        }
    }
    return slot.get();
}
}  // namespace

QString TRegisterServices::GeneralOption(const QString& key)
{
    // Without a data context the option reads as empty, so a comparison with "1" fails and the
    // feature counts as off.
    TDnDataContext* ctx = DnDataContext();
    return ctx ? ctx->GeneralOption(key).trimmed() : QString();
}

QString TRegisterServices::WriteOffMethod(int legalEntityId, int itemId, bool goods)
{
    // The legal entity's own method wins unless it is blank or "0"; then the method of the item's
    // kind decides. For example, an entity with "0" and a kind with "2" give "2", while an entity
    // with "0" and a kind left blank give "0". The result is never empty.
    QString method = BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), legalEntityId,
                               goods ? QStringLiteral("_METODTOV_") : QStringLiteral("_METODTMC_"))
                         .toString()
                         .trimmed();
    if (method.isEmpty())
        method = QStringLiteral("0");
    if (method != QLatin1String("0"))
        return method;
    // Two lookups are chained here: the item's row names its kind, and the kind's row holds the
    // method. Goods and materials keep both in separate books.
    const int kind = RefIdOf(BookValue(goods ? QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") : QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                       itemId, QStringLiteral("_IDVIDNOM_")));
    const QString byKind = BookValue(goods ? QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ") : QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"),
                                     kind, QStringLiteral("_METODSPIS_"))
                               .toString()
                               .trimmed();
    return byKind.isEmpty() ? method : byKind;
}

int TRegisterServices::AccountSubcontoSlot(int accountId, int kindId)
{
    // Kind 0 is turned away first, because it would otherwise match the first slot that is not
    // filled in.
    if (kindId == 0)
        return 0;
    // The first matching slot wins. If _IDSC3_ holds the kind, the result is 3, and the caller
    // builds the analytic's column name from it, such as _IDANL3BS_. A result of 0 means the
    // account does not carry this kind.
    for (int n = 1; n <= 5; ++n)
        if (RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), accountId, QStringLiteral("_IDSC%1_").arg(n))) == kindId)
            return n;
    return 0;
}

QString TRegisterServices::AccountFinancingSource(int accountId)
{
    // Outside budget accounting the source stays empty, which also keeps it out of the card search
    // and of the check of a chosen card.
    if (GeneralOption(QStringLiteral("_ISBUDJET_")) != QLatin1String("1"))
        return {};
    return BookValue(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), accountId, QStringLiteral("_IFIN_")).toString().trimmed();
}

int TRegisterServices::ReferenceIdByKind(const QString& tableKey)
{
    return BookIdByValue(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("_KIND_"), cds::Value(tableKey));
}

cds::Value TRegisterServices::BookValue(const QString& tableKey, int id, const QString& key)
{
    // Id 0, a book that does not open, an unknown column and a row that is not found all give the
    // same empty value, so a caller cannot tell them from a field left blank. The lookup also
    // moves the cached book's current record.
    if (id == 0)
        return {};
    TDnDataSet* book = Book(tableKey);
    if (!book || !HasColumn(book, key)
        || !book->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault))
        return {};
    return book->GetFieldValue(key);
}

int TRegisterServices::BookIdByValue(const QString& tableKey, const QString& key, const cds::Value& value)
{
    // The reverse of BookValue: finds the row by a column's value and returns its id, or 0 when
    // the book, the column or the row is not there.
    TDnDataSet* book = Book(tableKey);
    if (!book || !HasColumn(book, key) || !book->LocateRecord(key, value, true, cds::LocateDefault))
        return 0;
    return RefIdOf(book->GetFieldValue(QStringLiteral("_ID_")));
}

void TRegisterServices::StatusText(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

// ---------------------------------------------------------------------------------------------
// The posting context



// ---------------------------------------------------------------------------------------------
// The aggregate

TRegister::TRegister(QObject* owner, bool gridLookups, bool allLookups, const QString& registerKey)
    : TCustomAggregate(owner), RegisterKey(registerKey), F(std::make_unique<TContext>())
{
    // The cache is shared, so this also drops books read for other registers; they are opened
    // again at their next lookup.
    OpenBooks().clear();
    GridLookups = gridLookups;
    AllLookups = allLookups;
    TableKey = registerKey;
    FAssets = registerKey == kAssets;
    FGoods = registerKey == kGoods;
    // FOwnServices holds ownership while Services is a plain pointer to it. Both are set before
    // the balance date below, which is the first value read through Services.
    FOwnServices = std::make_unique<TDefaultRegisterServices>();
    Services = FOwnServices.get();
    StartBalanceDate = ValueDate(cds::Value(Services->GeneralOption(QStringLiteral("_BDATESCRD_"))));
    Title = TableKey;
    // A key without a code leaves WindowName empty, and ShowForm then skips its search for a
    // window already open.
    const QString code = RegisterCode(TableKey);
    WindowName = code.isEmpty() ? QString() : MakeWindowName(code);
    MainDataSet = new TDnDataSet(this, registerKey, -1, gridLookups, allLookups);
    Loaded = MainDataSet->IsReady;
    if (FAssets) {
        // Asset registers also get a set on the turnover table narrowed to _ID_ = 0. The condition
        // is added only when the set is ready.
        EmptyHistory = new TDnDataSet(this, registerKey + QStringLiteral("_ОБОРОТЫ"));
        if (EmptyHistory->IsReady)
            EmptyHistory->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(0), QStringLiteral("="), QStringLiteral("and"), true);
    }
}

TRegister::~TRegister()
{
    // The data sets are deleted here although they were given this object as owner, so they are
    // gone before the base class is destroyed. Clearing the books affects other live registers
    // only in that they open them again.
    delete MainDataSet;
    MainDataSet = nullptr;
    delete EmptyHistory;
    OpenBooks().clear();
}

QString TRegister::RegisterCode(const QString& tableKey)
{
    if (tableKey == QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"))
        return QStringLiteral("REGISTER_MN01");
    if (tableKey == kGoods)
        return QStringLiteral("REGISTER_MN02");
    if (tableKey == kAssets)
        return QStringLiteral("REGISTER_OS");
    // An empty code is the normal answer for a key outside the three above, not an error.
    return {};
}

TRegister::TFaultHook TRegister::SetFaultHook(TFaultHook hook)
{
    // The previous hook is returned so that the caller can put it back; passing an empty hook
    // turns the calls off.
    TFaultHook previous = std::move(FaultHook());
    FaultHook() = std::move(hook);
    return previous;
}

void TRegister::DefinePrintValues(const QString& printFormKey)
{
    Q_UNUSED(printFormKey);
}

bool TRegister::Fail(const QString& reason)
{
    // The first reason is kept, so the precise message of an inner step survives the general one
    // its caller adds afterwards. This is why posting and unposting clear LastError before they
    // start. The result is always false, which lets callers write "return Fail(...)".
    if (LastError.isEmpty())
        LastError = reason;
    return false;
}

bool TRegister::SelectCards(const QString& condition)
{
    // True means that the cards were read, not that one was found; callers that need a card also
    // check RecordCount or walk the records.
    MainDataSet->AddCondition(condition, true);
    return MainDataSet->Open();
}

bool TRegister::SelectCard(int id)
{
    // The card is not read again when it is already the current record of an open set that is
    // being browsed and holds no unsaved changes. In any other state it is selected by id, and as
    // in SelectCards, true does not yet mean that the card exists.
    TDnDataSet* c = MainDataSet;
    cds::ClientDataSet* cards = c->ctClientDataSet1;
    if (cards->Active() && cards->State() == cds::DataSetState::Browse && !c->HasChanges() && c->RecordCount() > 0
        && IntOf(c, "_ID_") == id)
        return true;
    return SelectCards(c->IdTerm(QStringLiteral("ID_"), id));
}

bool TRegister::SaveCards()
{
    // The card must be posted before this call. The reason recorded here is dropped if an earlier
    // one is already in LastError.
    if (!MainDataSet->ApplyUpdates(false))
        return Fail(QStringLiteral("не записана карточка регистра"));
    return true;
}

QString TRegister::Method(int legalEntityId, int itemId)
{
    // The default services never return an empty method, but Services can point to another object,
    // so a blank answer is turned into "0" here as well.
    QString m = Services->WriteOffMethod(legalEntityId, itemId, FGoods);
    return m.isEmpty() ? QStringLiteral("0") : m;
}

// End unit costs of the current card (edited) by the valuation method of its legal entity and item.
void TRegister::SetEndUnitCosts()
{
    TDnDataSet* c = MainDataSet;
    const QString method = Method(IntOf(c, "_IDURL_"), IntOf(c, "_IDNOM_"));
    // For methods that recompute, the cost is the end sum divided by the end quantity: 300 over 10
    // pieces gives 30. A quantity of 0 gives 0 instead of a division by zero. Under the other
    // methods the end cost repeats the opening cost, so movements do not change it.
    if (RecomputesUnitCost(method)) {
        const double qty = NumOf(c, "_ECOL_");
        c->SetFieldValue(QStringLiteral("_ESUMEDSEB_"), cds::Value(qty == 0 ? 0.0 : R6(NumOf(c, "_ESUMSEB_") / qty)));
        c->SetFieldValue(QStringLiteral("_ESNUEDSEB_"), cds::Value(qty == 0 ? 0.0 : R6(NumOf(c, "_ESNUSEB_") / qty)));
    } else {
        c->SetFieldValue(QStringLiteral("_ESUMEDSEB_"), cds::Value(R6(NumOf(c, "_BSUMEDSEB_"))));
        c->SetFieldValue(QStringLiteral("_ESNUEDSEB_"), cds::Value(R6(NumOf(c, "_BSNUEDSEB_"))));
    }
}

// The card takes a movement (direction +1) or gives it back (-1): quantity and sums by the
// movement's side, the written-off sum whatever the side, then the end unit costs.
void TRegister::ApplyMovementToCard(TDnDataSet* m, double direction)
{
    // MainDataSet must stand on the movement's own card. The card is left in editing, so the
    // caller posts and saves it.
    TDnDataSet* c = MainDataSet;
    c->Edit();
    // The sign combines the movement's side with the direction. Posting an issue of 4 from a card
    // holding 10 gives -1 and leaves 6; taking it back gives -1 times -1, that is +1, and returns
    // the card to 10.
    const bool takes = TakesFromCard(m);
    const double sign = (takes ? -1.0 : 1.0) * direction;
    const double qty = takes ? NumOf(m, "_CREDCOL_") : NumOf(m, "_DEBCOL_");
    c->SetFieldValue(QStringLiteral("_ECOL_"), cds::Value(R4(NumOf(c, "_ECOL_") + sign * qty)));
    c->SetFieldValue(QStringLiteral("_ESUMSEB_"), cds::Value(R2(NumOf(c, "_ESUMSEB_") + sign * NumOf(m, "_SUMSEB_"))));
    c->SetFieldValue(QStringLiteral("_ESNUSEB_"), cds::Value(R2(NumOf(c, "_ESNUSEB_") + sign * NumOf(m, "_SNUSEB_"))));
    if (FGoods) {
        c->SetFieldValue(QStringLiteral("_ESUMPR_"), cds::Value(R2(NumOf(c, "_ESUMPR_") + sign * NumOf(m, "_SUMPR_"))));
        c->SetFieldValue(QStringLiteral("_ESUMVR_"), cds::Value(R2(NumOf(c, "_ESUMVR_") + sign * NumOf(m, "_SUMVR_"))));
    }
    // This sum follows the direction alone, because a movement that lowers it already carries it
    // as a negative number. Using the side's sign here would turn it round a second time.
    c->SetFieldValue(QStringLiteral("_ESUMAM_"), cds::Value(R2(NumOf(c, "_ESUMAM_") + direction * NumOf(m, "_SUMAM_"))));
    // Must come last, as it divides the end sums and quantity that were just written.
    SetEndUnitCosts();
}

// Inserts a card of the row key: legal entity, place, item with its group, name and code, account,
// КБК and source of finance. The caller fills the rest and posts it.
bool TRegister::InsertCard(const QString& itemBook)
{
    // Reads the key from the shared context, so the item, place, account and budget keys have to
    // be resolved before the call. The new card stays unposted.
    const TContext& x = *F;
    TDnDataSet* c = MainDataSet;
    if (!c->Insert())
        return Fail(QStringLiteral("карточка регистра не создана"));
    c->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(x.LegalEntity));
    c->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(x.Warehouse));
    c->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(x.Person));
    c->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(x.Item));
    c->SetFieldValue(QStringLiteral("_IDGROUP_"), cds::Value(RefIdOf(Services->BookValue(itemBook, x.Item, QStringLiteral("_PARENT_")))));
    c->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(x.Account));
    c->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(x.Kbk));
    c->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(x.IFin));
    c->SetFieldValue(QStringLiteral("_SHOTDESCR_"), Services->BookValue(itemBook, x.Item, QStringLiteral("_DESCR_")));
    c->SetFieldValue(QStringLiteral("_SHOTCODE_"), Services->BookValue(itemBook, x.Item, QStringLiteral("_CODE_")));
    return true;
}

// КБК and source of finance of the row in budget accounting; none outside it.
void TRegister::ResolveBudgetKeys()
{
    TContext& x = *F;
    // Both keys are cleared first, so that outside budget accounting a row never inherits them
    // from the row before.
    x.Kbk = 0;
    x.IFin.clear();
    if (Services->GeneralOption(QStringLiteral("_ISBUDJET_")) != QLatin1String("1"))
        return;
    const int kbkBook = Services->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.КБК"));
    // Later sources override earlier ones. The row's _IDKBK_ is the start; if the account in
    // _IDACCBS_ has a slot for this kind, the analytic in that slot replaces it, even when it is
    // 0. For example, _IDKBK_ 5 and slot 2 with _IDANL2BS_ = 7 give 7.
    x.Kbk = RefIdOf(x.R(QStringLiteral("_IDKBK_")));
    if (const int n = Services->AccountSubcontoSlot(RefIdOf(x.R(QStringLiteral("_IDACCBS_"))), kbkBook))
        x.Kbk = RefIdOf(x.R(QStringLiteral("_IDANL%1BS_").arg(n)));
    // On the second pass the analytic of the _IDACCKS_ account takes over, but only when it is
    // filled; with 0 there, the 7 of the first step would stay.
    if (x.SecondPass())
        if (const int m = Services->AccountSubcontoSlot(RefIdOf(x.R(QStringLiteral("_IDACCKS_"))), kbkBook))
            if (const int v = RefIdOf(x.R(QStringLiteral("_IDANL%1KS_").arg(m))))
                x.Kbk = v;
    // Depends on the account already being in the context, so this method must run after the
    // account of the row is chosen.
    x.IFin = Services->AccountFinancingSource(x.Account);
}

// False, naming the row and what it lacks, when item, legal entity, place, person or account is 0.
bool TRegister::CheckRowKey(const QString& itemName, const QString& placeName)
{
    // All gaps are collected before failing, so one message names everything the row lacks. The
    // message begins with "Строка", which PostDocument looks for to avoid adding the row number
    // twice.
    const TContext& x = *F;
    QStringList missing;
    if (!x.Item)
        missing << itemName;
    if (!x.LegalEntity)
        missing << QStringLiteral("юр. лицо");
    if (!x.Warehouse)
        missing << placeName;
    if (!x.Person)
        missing << QStringLiteral("МОЛ");
    if (!x.Account)
        missing << QStringLiteral("счет");
    if (missing.isEmpty())
        return true;
    return Fail(QStringLiteral("Строка %1: не заполнено: %2").arg(x.RowNumber).arg(missing.join(QStringLiteral(", "))));
}

// ---------------------------------------------------------------------------------------------
// Posting and unposting a document

bool TRegister::PostDocument(const TRegisterDocument& document, bool isCredit, bool isTransfer, bool isInExp, bool isOutExp,
                             const QString& kagName, const QString& scladText)
{
    // Fail keeps the first reason, so one left from an earlier operation would hide the reason of
    // this one.
    LastError.clear();
    if (!Movements || (FAssets && !History) || !document.Journal || !document.Rows)
        return Fail(QStringLiteral("регистр не подготовлен к проведению"));
    *F = TContext();
    // The context was just replaced by a fresh one, so nothing of the previous document reaches
    // this one. The flags set here hold for the whole document, except Credit, which is turned for
    // the second half of a transfer.
    F->Doc = document;
    F->DocId = RefIdOf(F->J(QStringLiteral("_ID_")));
    F->Credit = isCredit;
    F->Transfer = isTransfer;
    F->InExp = isInExp;
    F->OutExp = isOutExp;
    F->KagName = kagName;
    F->ScladText = scladText;
    Movements->ConnectId = -1;
    Movements->AddCondition(QString(), true);
    Movements->AddFieldCondition(QStringLiteral("_IDDOC_"), cds::Value(F->DocId), QStringLiteral("="), QStringLiteral("and"), true);
    Services->StatusText(QStringLiteral("[Регистр] Выполнено: 0%"));
    cds::ClientDataSet* rows = document.Rows->ctClientDataSet1;
    const int total = document.Rows->RecordCount();
    bool ok = true;
    try {
        int done = 0;
        // Stops at the first row that fails. The number is raised only inside the body, so after
        // the loop RowNumber still names the failed row.
        for (rows->First(); ok && !rows->Eof(); rows->Next()) {
            ++done;
            F->RowNumber = done;
            // Whole-number percentage: row 1 of 3 shows 33%, row 3 shows 100%. The test of total
            // guards the division.
            Services->StatusText(QStringLiteral("[Регистр] Выполнено: %1%").arg(total ? done * 100 / total : 100));
            // A row without this account makes no movement. It has already been counted, so the
            // numbers in messages still match the row's position in the document.
            if (IntOf(document.Rows, "_IDACCBS_") == 0)
                continue;
            if (FaultHook())
                FaultHook()(done);
            // Cleared for every row, so that neither the link to a first movement nor a request
            // for a second run carries over from the row before.
            F->SourceMovementId = 0;
            F->SecondCall = false;
            if (!FAssets) {
                ok = FindOrCreateStockCard() && WriteStockMovement();
                // A transfer makes two movements on opposite sides. If the first is a credit with
                // id 50, the second runs with Credit off and records 50 in _IDVNRASH_. The side is
                // set back afterwards, otherwise the next row would start on the wrong one.
                if (ok && isTransfer) {
                    F->SourceMovementId = F->LastMovementId;
                    F->Credit = !isCredit;
                    ok = FindOrCreateStockCard() && WriteStockMovement();
                    F->Credit = isCredit;
                }
            } else {
                ok = PostAssetRow();
                // SecondCall was cleared before the first run, so if it is set now it was raised
                // while PostAssetRow ran. In a transfer the second run takes the opposite side and
                // the link to the first movement; otherwise it repeats with the same side.
                if (ok && F->SecondCall) {
                    if (isTransfer) {
                        F->SourceMovementId = F->LastMovementId;
                        F->Credit = !isCredit;
                        ok = PostAssetRow();
                        F->Credit = isCredit;
                    } else {
                        ok = PostAssetRow();
                    }
                }
                F->SecondCall = false;
            }
        }
    } catch (...) {
        // Removes the progress text before passing the same exception on, so the caller still
        // receives the original error.
        Services->StatusText(QString());
        throw;
    }
    Services->StatusText(QString());
    // Adds the row number to reasons that lack it: "не записана карточка регистра" in row 3
    // becomes "Строка 3: не записана карточка регистра". A message from CheckRowKey already starts
    // this way and is left as it is.
    if (!ok && !LastError.startsWith(QStringLiteral("Строка")))
        LastError = QStringLiteral("Строка %1: ").arg(F->RowNumber) + (LastError.isEmpty() ? QStringLiteral("не проведена") : LastError);
    return ok;
}

bool TRegister::UnpostDocument(int documentId)
{
    // Cleared for the same reason as in posting: the first reason given is the one that stays.
    LastError.clear();
    if (!Movements || (FAssets && !History))
        return Fail(QStringLiteral("регистр не подготовлен к отмене проведения"));
    Movements->ConnectId = -1;
    Movements->AddCondition(QString(), true);
    if (!Movements->AddFieldCondition(QStringLiteral("_IDDOC_"), cds::Value(documentId), QStringLiteral("="), QStringLiteral("and"), true))
        return Fail(QStringLiteral("не прочитаны движения документа"));
    Services->StatusText(QStringLiteral("[Регистр] Выполнено: 0%"));
    cds::ClientDataSet* moves = Movements->ctClientDataSet1;
    // Counted once before the loop, because the set shrinks with each deletion. It is both the
    // base of the percentage and the upper bound of the number of steps.
    const int total = Movements->RecordCount();
    // Each movement is deleted once taken back, so the first record is always the next one.
    for (int done = 1; done <= total; ++done) {
        moves->First();
        if (moves->Eof())
            break;
        Services->StatusText(QStringLiteral("[Регистр] Выполнено: %1%").arg(total ? done * 100 / total : 100));
        if (FaultHook())
            FaultHook()(done);
        // _CONNECT_ holds the id of the card the movement was written to. SelectCard can succeed
        // with no record, so the count is checked too before the balances are touched.
        const int card = IntOf(Movements, "_CONNECT_");
        if (!SelectCard(card) || MainDataSet->RecordCount() == 0)
            return Fail(QStringLiteral("Движение %1: карточка регистра %2 не найдена").arg(IntOf(Movements, "_ID_")).arg(card));
        if (!FAssets) {
            TDnDataSet* c = MainDataSet;
            // The balances are taken back from the movement's own sums, so this has to happen
            // while the movement is still the current record, before it is marked deleted.
            ApplyMovementToCard(Movements, -1);
            if (!c->Post() || !SaveCards())
                return false;
            if (!Movements->MarkDeleted(QStringLiteral("1"), true))
                return Fail(QStringLiteral("движение не удалено"));
            continue;
        }
        // Assets go the other way round: the movement's deletion is applied first, and only then
        // is RestoreCardState called and the card saved. No sums are subtracted here.
        if (!Movements->MarkDeleted(QStringLiteral("1"), true) || !Movements->ApplyUpdates(false))
            return Fail(QStringLiteral("движение не удалено"));
        RestoreCardState(QDate::currentDate(), QString(), false);
        if (!SaveCards())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Materials and goods

bool TRegister::FindOrCreateStockCard()
{
    // Resolves the row's whole key into the context, then tries the card named by the row, then
    // searches by the key, and creates a card if neither gives one. On success MainDataSet stands
    // on the card, which is where WriteStockMovement expects it.
    TContext& x = *F;
    const QString kind = x.Doc.Kind;
    const bool taking = x.Credit;
    // Supplier split.
    x.Supplier = x.Contract = 0;
    // Cards are split by supplier only when both the general option and the legal entity's flag
    // are on. Otherwise supplier and contract stay 0, and the search below looks for cards with 0
    // in both.
    if (Services->GeneralOption(QStringLiteral("_ISKAGINSC_")) == QLatin1String("1")
        && RefFlagOf(Services->BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), RefIdOf(x.J(QStringLiteral("_IDURL_"))),
                                         QStringLiteral("_ISRNOUSN_")))) {
        if (IsStockReceipt(kind)) {
            x.Supplier = RefIdOf(x.H(QStringLiteral("_IDKAG_")));
            x.Contract = RefIdOf(x.H(QStringLiteral("_IDDOG_")));
        } else if (IsStockDisposal(kind)) {
            x.Supplier = RefIdOf(x.R(QStringLiteral("_IDKAGIN_")));
            x.Contract = RefIdOf(x.R(QStringLiteral("_IDDOGIN_")));
        }
    }
    const bool issue = kind == QStringLiteral("ВЫБЫТИЕ_МПЗ");
    const bool receipt = kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ");
    const bool wearOff = kind == QStringLiteral("АМОРТИЗАЦИЯ_МПЗ");
    x.ReturnFromUse = issue && RefFlagOf(Services->BookValue(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), RefIdOf(x.J(QStringLiteral("_IDHOPER_"))),
                                                             QStringLiteral("_ISRTNEXP_")));
    // Date put into use.
    const QDate rowInUse = ValueDate(x.R(QStringLiteral("_DEXPIN_")));
    // The date put into use is part of the card's key, so the same item in use from different
    // dates lies on different cards. A receipt takes the row's new date. An issue normally looks
    // for the card by _DEXPKEY_, but when it adds to the receiving card it uses the new date, or
    // none if the items come back from use.
    if (receipt)
        x.InUse = rowInUse;
    else if (issue) {
        if (x.AddingTransferPass() && x.ReturnFromUse)
            x.InUse = QDate();
        else if (x.AddingTransferPass() && rowInUse.isValid())
            x.InUse = rowInUse;
        else
            x.InUse = ValueDate(x.R(QStringLiteral("_DEXPKEY_")));
    } else if (wearOff)
        x.InUse = ValueDate(x.R(QStringLiteral("_DEXPKEY_")));
    else
        x.InUse = QDate();
    // Place.
    if (wearOff) {
        x.Warehouse = RefIdOf(x.R(QStringLiteral("_IDSOSCLAD_")));
        x.Person = RefIdOf(x.R(QStringLiteral("_IDSOMOL_")));
    } else if (x.Transfer) {
        // A transfer starts from the sending place, and the second pass replaces warehouse and
        // person separately, each only when filled. With warehouse 4, person 7, _IDNASCLAD_ 0 and
        // _IDNAMOL_ 9, the receiving card is on warehouse 4 with person 9.
        x.Warehouse = RefIdOf(x.H(QStringLiteral("_IDSCLAD_")));
        x.Person = RefIdOf(x.H(QStringLiteral("_IDMOL_")));
        if (x.SecondPass()) {
            if (const int w = RefIdOf(x.H(QStringLiteral("_IDNASCLAD_"))))
                x.Warehouse = w;
            if (const int p = RefIdOf(x.H(QStringLiteral("_IDNAMOL_"))))
                x.Person = p;
        }
    } else {
        // The row's place counts only as a pair: both columns must exist and both be filled.
        // Otherwise both values come from the fallback, so a warehouse from one source is never
        // joined with a person from the other.
        const int w = RefIdOf(x.R(QStringLiteral("_IDSCLAD_")));
        const int p = RefIdOf(x.R(QStringLiteral("_IDMOL_")));
        const bool rowPlace = HasColumn(x.Doc.Rows, QStringLiteral("_IDSCLAD_")) && HasColumn(x.Doc.Rows, QStringLiteral("_IDMOL_")) && w && p;
        x.Warehouse = rowPlace ? w : RefIdOf(x.H(QStringLiteral("_IDSCLAD_")));
        x.Person = rowPlace ? p : RefIdOf(x.H(QStringLiteral("_IDMOL_")));
    }
    // Item, account, legal entity. A card is kept on the item's stock account: the row's own
    // (_IDACC_), so that a sale whose rows debit the buyer takes from the card its receipt made;
    // a row that names none is on its debit account.
    x.Item = RefIdOf(x.R(QStringLiteral("_IDNOM_")));
    x.Account = RefIdOf(x.R(QStringLiteral("_IDACC_")));
    if (!x.Account)
        x.Account = RefIdOf(x.R(QStringLiteral("_IDACCBS_")));
    // The receiving card of a transfer lies on the _IDACCKS_ account when the row names one;
    // otherwise both cards share the account found above.
    if (x.SecondPass())
        if (const int ks = RefIdOf(x.R(QStringLiteral("_IDACCKS_"))))
            x.Account = ks;
    x.LegalEntity = RefIdOf(x.J(QStringLiteral("_IDURL_")));
    // Budget accounting: КБК and source of finance.
    ResolveBudgetKeys();
    // Batch identity.
    x.UnitCost = R6(ValueNum(x.R(QStringLiteral("_SUMEDSEB_"))));
    // Items that are taken or moved keep the receipt date and number their row carries, so a batch
    // stays recognisable after a transfer. Otherwise the document itself starts the batch, with
    // its own date and number.
    if (taking || x.SecondPass()) {
        x.PostDate = ValueDate(x.R(QStringLiteral("_POSTDATE_")));
        x.PostNum = x.R(QStringLiteral("_POSTNUM_")).toString().trimmed();
    } else {
        x.PostDate = ValueDate(x.J(QStringLiteral("_DOCDATE_")));
        x.PostNum = x.J(QStringLiteral("_DOCNUM_")).toString().trimmed();
    }
    // A row can name its card only for the side that takes; the receiving side is always searched
    // by key.
    x.ChosenCard = taking ? RefIdOf(x.R(QStringLiteral("_IDREG_"))) : 0;
    const QString itemBook = FGoods ? QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") : QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    x.Method = Method(x.LegalEntity, x.Item);
    // Parts of the batch identity that the method does not split by are blanked, so they neither
    // narrow the search nor reach a new card. For example, without a split by receipt number,
    // receipts 12 and 15 with an otherwise equal key share one card.
    if (!SplitsByUnitCost(x.Method))
        x.UnitCost = 0;
    if (!SplitsByReceiptDate(x.Method))
        x.PostDate = QDate();
    if (!SplitsByReceiptNumber(x.Method))
        x.PostNum.clear();
    // Comes before any card is read or created, so a row with an incomplete key leaves no card
    // behind.
    if (!CheckRowKey(QStringLiteral("номенклатура"), QStringLiteral("склад")))
        return false;
    // For these two kinds both values are blanked. _GTD_ belongs to the card's key, so it then
    // matches cards where it is blank; _COUNTRY_ is only stored on a new card and never compared.
    const QString itemKind = Services->BookValue(itemBook, x.Item, QStringLiteral("_KIND_")).toString().trimmed();
    if (itemKind == QLatin1String("1") || itemKind == QLatin1String("2")) {
        x.Gtd.clear();
        x.Country.clear();
    } else {
        x.Gtd = x.R(QStringLiteral("_GTD_")).toString().trimmed();
        x.Country = x.R(QStringLiteral("_COUNTRY_")).toString().trimmed();
    }
    TDnDataSet* c = MainDataSet;
    bool found = false;
    if (x.ChosenCard) {
        if (!SelectCard(x.ChosenCard))
            return Fail(QStringLiteral("не прочитаны карточки регистра"));
        // The named card is used only if it agrees with the resolved key. A mismatch is not an
        // error: the search below takes over. The budget keys are compared only when the row has
        // them, and the batch parts only when the method splits by them.
        found = c->RecordCount() > 0 && IntOf(c, "_IDNOM_") == x.Item && IntOf(c, "_IDURL_") == x.LegalEntity
                && IntOf(c, "_IDSCLAD_") == x.Warehouse && IntOf(c, "_IDMOL_") == x.Person && IntOf(c, "_IDACC_") == x.Account
                && (!x.Kbk || IntOf(c, "_IDKBK_") == x.Kbk) && (x.IFin.isEmpty() || TextOf(c, "_IFIN_") == x.IFin)
                && (!SplitsByUnitCost(x.Method) || SameUnitCost(NumOf(c, "_BSUMEDSEB_"), x.UnitCost))
                && (!SplitsByReceiptNumber(x.Method) || TextOf(c, "_POSTNUM_") == x.PostNum)
                && (!SplitsByReceiptDate(x.Method) || DateOf(c, "_POSTDATE_") == x.PostDate) && DateOf(c, "_DEXPIN_") == x.InUse
                && IntOf(c, "_IDKAGIN_") == x.Supplier && IntOf(c, "_IDDOGIN_") == x.Contract && TextOf(c, "_GTD_") == x.Gtd;
    }
    if (!found) {
        QStringList parts{c->IdTerm(QStringLiteral("IDNOM_"), x.Item), c->IdTerm(QStringLiteral("IDURL_"), x.LegalEntity),
                          c->IdTerm(QStringLiteral("IDSCLAD_"), x.Warehouse), c->IdTerm(QStringLiteral("IDMOL_"), x.Person),
                          c->IdTerm(QStringLiteral("IDACC_"), x.Account)};
        if (x.Kbk)
            parts << c->IdTerm(QStringLiteral("IDKBK_"), x.Kbk);
        if (!x.IFin.isEmpty())
            parts << QStringLiteral("(IFIN_=") + SqlText::Quote(x.IFin) + QLatin1Char(')');
        if (SplitsByReceiptDate(x.Method))
            parts << DateCondition(QStringLiteral("POSTDATE_"), x.PostDate);
        if (SplitsByReceiptNumber(x.Method))
            parts << TextCondition(QStringLiteral("POSTNUM_"), x.PostNum);
        // These terms are added even when the values are 0 or blank, so that a row without a
        // supplier or a date in use does not land on a card that has one.
        parts << c->IdTerm(QStringLiteral("IDKAGIN_"), x.Supplier) << c->IdTerm(QStringLiteral("IDDOGIN_"), x.Contract)
              << DateCondition(QStringLiteral("DEXPIN_"), x.InUse) << TextCondition(QStringLiteral("GTD_"), x.Gtd);
        // The unit cost is compared at 6 decimals here rather than in the condition, so that a
        // recomputed cost never misses its card.
        if (!SelectCards(parts.join(QStringLiteral(" and "))))
            return Fail(QStringLiteral("не прочитаны карточки регистра"));
        cds::ClientDataSet* cl = c->ctClientDataSet1;
        // Stops on the first suitable card and leaves it current, which the steps after this rely
        // on. When the method does not split by unit cost, that is simply the first card read.
        for (cl->First(); !cl->Eof(); cl->Next())
            if (!SplitsByUnitCost(x.Method) || SameUnitCost(NumOf(c, "_BSUMEDSEB_"), x.UnitCost)) {
                found = true;
                break;
            }
    }
    if (!found) {
        // The new card starts with zero quantities and sums, and its opening and end unit cost are
        // the row's cost, or 0 if the method does not split by it. The balances come later from
        // the movement.
        if (!InsertCard(itemBook))
            return false;
        if (x.PostDate.isValid())
            c->SetFieldValue(QStringLiteral("_POSTDATE_"), cds::Value(x.PostDate));
        c->SetFieldValue(QStringLiteral("_POSTNUM_"), cds::Value(x.PostNum));
        c->SetFieldValue(QStringLiteral("_BSUMEDSEB_"), cds::Value(x.UnitCost));
        c->SetFieldValue(QStringLiteral("_ESUMEDSEB_"), cds::Value(x.UnitCost));
        for (const char* zero : {"_BCOL_", "_BSUMSEB_", "_ECOL_", "_ESUMSEB_", "_BSNUSEB_", "_ESNUSEB_", "_BSUMAM_", "_ESUMAM_",
                                 "_BSNUEDSEB_", "_ESNUEDSEB_"})
            c->SetFieldValue(QString::fromLatin1(zero), cds::Value(0.0));
        c->SetFieldValue(QStringLiteral("_IDKAGIN_"), cds::Value(x.Supplier));
        c->SetFieldValue(QStringLiteral("_IDDOGIN_"), cds::Value(x.Contract));
        if (x.InUse.isValid())
            c->SetFieldValue(QStringLiteral("_DEXPIN_"), cds::Value(x.InUse));
        c->SetFieldValue(QStringLiteral("_GTD_"), cds::Value(x.Gtd));
        c->SetFieldValue(QStringLiteral("_COUNTRY_"), cds::Value(x.Country));
        if (FGoods)
            for (const char* zero : {"_ESUMPR_", "_ESUMVR_", "_BSUMPR_", "_BSUMVR_"})
                c->SetFieldValue(QString::fromLatin1(zero), cds::Value(0.0));
        // Saved before the movement is written, because WriteStockMovement copies the card's _ID_
        // into _CONNECT_.
        if (!c->Post() || !SaveCards())
            return Fail(QStringLiteral("карточка регистра не записана"));
    }
    // Items put into use.
    if ((receipt || (issue && x.AddingTransferPass())) && rowInUse.isValid()) {
        bool same = DateOf(c, "_DEXPIN_") == rowInUse && IntOf(c, "_DEXPMONTH_") == RefIdOf(x.R(QStringLiteral("_DEXPMONTH_")))
                    && IntOf(c, "_IDACCZT_") == RefIdOf(x.R(QStringLiteral("_IDACCDS_")));
        for (int n = 1; n <= 3 && same; ++n)
            same = IntOf(c, QStringLiteral("_IDANL%1ZT_").arg(n)) == RefIdOf(x.R(QStringLiteral("_IDANL%1DS_").arg(n)));
        if (!same) {
            c->Edit();
            // Items returned from use leave the card's dates alone; only the account and analytics
            // below are rewritten.
            if (!x.ReturnFromUse) {
                const int months = RefIdOf(x.R(QStringLiteral("_DEXPMONTH_")));
                c->SetFieldValue(QStringLiteral("_DEXPIN_"), cds::Value(rowInUse));
                c->SetFieldValue(QStringLiteral("_DEXPMONTH_"), cds::Value(months));
                // The end of use is the start plus whole months: 15.03.2024 with 18 months gives
                // 15.09.2025. Where the target month is shorter, QDate moves to its last day.
                c->SetFieldValue(QStringLiteral("_DEXPOUT_"), cds::Value(rowInUse.addMonths(months)));
            }
            c->SetFieldValue(QStringLiteral("_IDACCZT_"), cds::Value(RefIdOf(x.R(QStringLiteral("_IDACCDS_")))));
            for (int n = 1; n <= 5; ++n)
                c->SetFieldValue(QStringLiteral("_IDANL%1ZT_").arg(n), cds::Value(RefIdOf(x.R(QStringLiteral("_IDANL%1DS_").arg(n)))));
            if (!c->Post() || !SaveCards())
                return false;
        }
    }
    return true;
}

bool TRegister::WriteStockMovement()
{
    // Expects MainDataSet on the card chosen by FindOrCreateStockCard and the context filled by
    // it. The movement is posted first, then carried into the card, and only then are both saved.
    TContext& x = *F;
    TDnDataSet* m = Movements;
    TDnDataSet* c = MainDataSet;
    const QString kind = x.Doc.Kind;
    if (!m->Insert())
        return Fail(QStringLiteral("движение не добавлено"));
    m->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(IntOf(c, "_ID_")));
    m->SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(x.DocId));
    m->SetFieldValue(QStringLiteral("_IDDOCITEM_"), cds::Value(RefIdOf(x.R(QStringLiteral("_ID_")))));
    m->SetFieldValue(QStringLiteral("_DOCDATE_"), x.J(QStringLiteral("_DOCDATE_")));
    m->SetFieldValue(QStringLiteral("_DOCTIME_"), x.J(QStringLiteral("_DOCTIME_")));
    m->SetFieldValue(QStringLiteral("_DOCNUM_"), x.J(QStringLiteral("_DOCNUM_")));
    m->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(RefIdOf(x.J(QStringLiteral("_IDHOPER_")))));
    // The first filled account wins, ending with the row's _IDACCBS_, which is never 0 here
    // because PostDocument skips rows without it.
    int ks = RefIdOf(x.R(QStringLiteral("_IDACCKS_")));
    if (!ks)
        ks = RefIdOf(x.H(QStringLiteral("_IDACCKS_")));
    if (!ks)
        ks = RefIdOf(x.R(QStringLiteral("_IDACCBS_")));
    m->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(ks));
    // Every sum that ApplyMovementToCard reads starts at zero, so the branches below fill only
    // what concerns them. A wear-off movement thus changes just the card's _ESUMAM_ and leaves
    // quantity and cost as they were.
    for (const char* zero : {"_DEBCOL_", "_CREDCOL_", "_SUMSEB_", "_SNUSEB_", "_SUMAM_"})
        m->SetFieldValue(QString::fromLatin1(zero), cds::Value(0.0));
    if (FGoods) {
        m->SetFieldValue(QStringLiteral("_SUMPR_"), cds::Value(0.0));
        m->SetFieldValue(QStringLiteral("_SUMVR_"), cds::Value(0.0));
    }
    m->SetFieldValue(QStringLiteral("_ISCORR_"), cds::Value(QStringLiteral("0")));
    if (kind == QStringLiteral("АМОРТИЗАЦИЯ_МПЗ")) {
        m->SetFieldValue(QStringLiteral("_SUMAM_"), cds::Value(R2(ValueNum(x.R(QStringLiteral("_SUM_"))))));
        m->SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(QStringLiteral("1")));
    } else {
        m->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(RefIdOf(x.H(QStringLiteral("_IDKAG_")))));
        m->SetFieldValue(QStringLiteral("_IDNASCLAD_"), cds::Value(RefIdOf(x.H(QStringLiteral("_IDNASCLAD_")))));
        m->SetFieldValue(QStringLiteral("_IDNAMOL_"), cds::Value(RefIdOf(x.H(QStringLiteral("_IDNAMOL_")))));
        const double qty = ValueNum(x.R(QStringLiteral("_COL_")));
        // The full sum is the sum without tax plus the tax, and the price is derived from it: 1000
        // and 200 for 10 pieces give 1200 and 120 each. Without a quantity the price is 0.
        const double sum = ValueNum(x.R(QStringLiteral("_SUMFREE_"))) + ValueNum(x.R(QStringLiteral("_NDS_")));
        m->SetFieldValue(QStringLiteral("_SUMEDFREE_"), x.R(QStringLiteral("_SUMEDFREE_")));
        m->SetFieldValue(QStringLiteral("_SUMFREE_"), x.R(QStringLiteral("_SUMFREE_")));
        m->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
        m->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(qty == 0 ? 0.0 : R2(sum / qty)));
        // Only one of the two quantity columns is filled; the other keeps its zero.
        if (x.Credit) {
            m->SetFieldValue(QStringLiteral("_CREDCOL_"), cds::Value(qty));
            m->SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(QStringLiteral("1")));
        } else {
            m->SetFieldValue(QStringLiteral("_DEBCOL_"), cds::Value(qty));
            m->SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(QStringLiteral("0")));
        }
        m->SetFieldValue(QStringLiteral("_SUMEDSEB_"), x.R(QStringLiteral("_SUMEDSEB_")));
        m->SetFieldValue(QStringLiteral("_SUMSEB_"), x.R(QStringLiteral("_SUMSEB_")));
        // Rows of some documents lack these columns; the zeros set above then stand.
        if (FGoods && HasColumn(x.Doc.Rows, QStringLiteral("_SUMPR_"))) {
            m->SetFieldValue(QStringLiteral("_SUMPR_"), x.R(QStringLiteral("_SUMPR_")));
            m->SetFieldValue(QStringLiteral("_SUMVR_"), x.R(QStringLiteral("_SUMVR_")));
        }
        const bool receipt = kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ");
        const bool issueAdding = kind == QStringLiteral("ВЫБЫТИЕ_МПЗ") && x.AddingTransferPass();
        // When the items go into use on this movement, both values are written as 0, so the card's
        // _ESNUSEB_ does not grow by it.
        if (x.InExp && (receipt || issueAdding)) {
            m->SetFieldValue(QStringLiteral("_SNUEDSEB_"), cds::Value(0.0));
            m->SetFieldValue(QStringLiteral("_SNUSEB_"), cds::Value(0.0));
        } else {
            m->SetFieldValue(QStringLiteral("_SNUEDSEB_"), x.R(QStringLiteral("_SNUEDSEB_")));
            m->SetFieldValue(QStringLiteral("_SNUSEB_"), x.R(QStringLiteral("_SNUSEB_")));
        }
        if (x.Transfer)
            m->SetFieldValue(QStringLiteral("_ISVNPER_"), cds::Value(QStringLiteral("1")));
        // Is 0 for a first movement; the second movement of a transfer holds the id of the first,
        // which ties the pair together.
        m->SetFieldValue(QStringLiteral("_IDVNRASH_"), cds::Value(x.SourceMovementId));
        m->SetFieldValue(QStringLiteral("_KAGNAME_"), cds::Value(x.SecondPass() ? x.ScladText : x.KagName));
        if (receipt || issueAdding) {
            m->SetFieldValue(QStringLiteral("_SUMAM_"), cds::Value(R2(ValueNum(x.R(QStringLiteral("_SUMSP_"))))));
            if (RefFlagOf(x.R(QStringLiteral("_ISSPEXP_"))))
                m->SetFieldValue(QStringLiteral("_ISAMFULL_"), cds::Value(QStringLiteral("1")));
            if (x.InExp)
                m->SetFieldValue(QStringLiteral("_ISINEXPL_"), cds::Value(QStringLiteral("1")));
        }
        // Written after the positive value above, so it prevails when both cases apply. The minus
        // is what lowers the card: _ESUMAM_ 500 with _SUMSP_ 300 becomes 200 on posting and 500
        // again on unposting.
        if (kind == QStringLiteral("ВЫБЫТИЕ_МПЗ") && x.OutExp)
            m->SetFieldValue(QStringLiteral("_SUMAM_"), cds::Value(-R2(ValueNum(x.R(QStringLiteral("_SUMSP_"))))));
    }
    if (!m->Post())
        return Fail(QStringLiteral("движение не записано"));
    // The card's end balances.
    ApplyMovementToCard(m, +1);
    if (!c->Post())
        return Fail(QStringLiteral("карточка регистра не записана"));
    if (!m->ApplyUpdates(false))
        return Fail(QStringLiteral("движение не записано"));
    // Read after the movement is saved; PostDocument hands it to the second half of a transfer as
    // the source.
    x.LastMovementId = IntOf(m, "_ID_");
    return SaveCards();
}

bool TRegister::ShowForm(const QString& captionSuffix)
{
    if (!Loaded)
        return false;
    // An empty answer from ActivateOpenWindow ends the call here, before a form is created. False
    // therefore does not always mean that something failed.
    if (!WindowName.isEmpty() && ActivateOpenWindow(QString(), QString(), QString(), QString(), WindowName).isEmpty())
        return false;
    // If the form class is not registered, the user is told that the object is not available.
    // Otherwise the result is true only when the factory really returned a form.
    if (!MDIFormFactory().IsRegistered(QStringLiteral("TRegisterForm"))) {
        ShowObjectNotAvailable(Title);
        return false;
    }
    return MDIFormFactory().CreateForm(QStringLiteral("TRegisterForm"), this, Title + captionSuffix, WindowIcon, WindowName,
                                       RegisterCode(TableKey), QString())
           != nullptr;
}
