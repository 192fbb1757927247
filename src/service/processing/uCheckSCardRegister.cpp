/*
 * Rebuilds a register of cards in stages: duplicates are merged, movements that lost their card,
 * document or operation are deleted, balances and copied attributes are refreshed, and goods in
 * use can be marked. RegisterType picks the tables and the path; fixed assets (2) skip the merge
 * and have their own stages 1 and 2. Prepare has to run first, because it supplies Services and
 * checks the end date that assets need. Writes are committed in small units, such as one merge,
 * one movement or one batch of cards, so a break keeps the finished work. Later stages read what
 * earlier ones wrote.
 */
#include "service/processing/uCheckSCardRegister.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterValues.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using namespace uRegisterValues;

namespace {
// Keeps the hook in a function-local static, so it is built on first use and shared by CallHook
// and SetUnitHook.
TCheckSCardRegister::TUnitHook& UnitHook()
{
    static TCheckSCardRegister::TUnitHook hook;
    return hook;
}

// Called just before a write with the id of the record or card concerned; with no hook set it does
// nothing.
void CallHook(int id)
{
    if (UnitHook())
        UnitHook()(id);
}

// The identifiers of every row of a table.
bool ReadIds(const QString& key, std::set<int>& ids)
{
    TDnDataSet set(nullptr, key);
    set.FieldList = QStringLiteral("ID_");
    // A failed open must not pass for an empty table: the callers delete movements whose card is
    // not in this set, so an empty set would condemn them all.
    if (!set.Open())
        return false;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        ids.insert(IntOf(&set, "_ID_"));
    return true;
}

// A name compared as the card keeps it: its first 12 characters, padded.
QString Cut12(const QString& text)
{
    // Names that differ after the 12th character count as equal: "Paint white matt" and "Paint
    // white gloss" both become "Paint white ". The padding makes a short name equal to the same
    // name stored with trailing spaces.
    return text.left(12).leftJustified(12, QLatin1Char(' '));
}

// What decides whether two cards are one.
struct TCardKey
{
    // Id is carried along to name the card and to settle the sort order; it takes no part in the
    // duplicate test.
    int Id = 0, Item = 0, Entity = 0, Warehouse = 0, Person = 0, Counterparty = 0, Contract = 0, Account = 0, Kbk = 0;
    QString Fin, Gtd, BatchNumber;
    QDate Expiry, BatchDate;
    double Cost = 0;
    auto Order() const
    {
        // Id comes last, so among cards that agree in the other fields the lowest id sorts first
        // and becomes the one kept. std::tie refers to the fields in place, which spares copying
        // the strings at each comparison, but the result must not outlive its key.
        return std::tie(Item, Entity, Warehouse, Person, Counterparty, Contract, Account, Kbk, Fin, Gtd, BatchDate,
                        BatchNumber, Expiry, Cost, Id);
    }
};
}  // namespace

// The cards a stage changes, written in batches of just over 30, each batch one transaction
// together with the other sets the cards' changes go with (a fixed-asset card's state records); a
// batch that fails is forgotten by every set. A failure or a kill leaves every card before or after.
class TCheckSCardRegister::TCardBatches
{
public:
    // The sets are borrowed and have to outlive the batches. Their order here is the order in
    // which they are written within a transaction.
    explicit TCardBatches(std::vector<TDnDataSet*> sets) : FSets(std::move(sets)) {}
    bool Flush()
    {
        // Nothing pending counts as success, so the closing call after a walk without changes
        // starts no transaction.
        if (FPending == 0)
            return true;
        const bool ok = RunInOneTransaction([&] {
            for (TDnDataSet* set : FSets) {
                CallHook(FLastId);
                if (!set->ApplyUpdates(false))
                    return false;
            }
            return true;
        });
        // Rows of a failed batch would otherwise stay pending and go out with a later write.
        // Dropping them in every set keeps a card and its state record in step.
        if (!ok)
            for (TDnDataSet* set : FSets)
                set->CancelUpdates();
        FPending = 0;
        return ok;
    }
    // One more card changed; false when the batch it closed could not be written.
    bool Add(int id)
    {
        // Counts cards and not rows, so the rows of one card in several sets go into the same
        // transaction. The batch closes on the card that passes the limit: with a limit of 30,
        // cards 1 to 30 wait and the 31st writes all 31.
        ++FPending;
        FLastId = id;
        return FPending <= TProcessing::kPendingChangesLimit || Flush();
    }

private:
    std::vector<TDnDataSet*> FSets;
    int FPending = 0, FLastId = 0;
};

// Puts a hook in place and returns the one it replaces, so that the caller can restore it
// afterwards.
TCheckSCardRegister::TUnitHook TCheckSCardRegister::SetUnitHook(TUnitHook hook)
{
    return std::exchange(UnitHook(), std::move(hook));
}

TCheckSCardRegister::TCheckSCardRegister(QObject* owner) : TProcessing(owner)
{
    // The list without the activity stage stands until Prepare builds it again from the options.
    Stages = StageNames(false);
}

TCheckSCardRegister::~TCheckSCardRegister() = default;

// The place of a name in the list matches the number of its RunStage method, so the order must not
// change and the optional stage has to come last.
QStringList TCheckSCardRegister::StageNames(bool withActivity)
{
    QStringList names{QStringLiteral("Проверка избыточности карточек"), QStringLiteral("Пересчет оборотов"),
                      QStringLiteral("Пересчет складских карточек")};
    if (withActivity)
        names << QStringLiteral("Проверка активности карточек");
    return names;
}

// Types other than 1 and 2 fall to materials. The stages build the key of the movements table by
// adding _ОБОРОТЫ to this one, so the two keys have to stay paired.
QString TCheckSCardRegister::RegisterKey() const
{
    switch (RegisterType) {
    case 1:
        return QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
    case 2:
        return QStringLiteral("РЕГИСТР.ОС");
    default:
        return QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    }
}

// Splits the types as RegisterKey does. A new type has to be added to both, or it would run under
// the materials right.
QString TCheckSCardRegister::RightKey(int registerType)
{
    switch (registerType) {
    case 1:
        return QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_НОМЕНКЛАТУРА");
    case 2:
        return QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_ОС");
    default:
        return QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_МАТЕРИАЛЫ");
    }
}

bool TCheckSCardRegister::Prepare()
{
    MergedCards = DeletedMovements = DeletedCards = RecomputedCards = MarkedItems = RestoredCards = 0;
    // Services set by the caller are used as they are. Otherwise FOwnServices owns the object made
    // here and Services merely points to it; while that pointer stays set, a later Prepare makes
    // no new one.
    if (!Services) {
        FOwnServices = std::make_unique<TRegisterServices>();
        Services = FOwnServices.get();
    }
    // Fixed-asset cards are restored to their state at the end date: without it nothing is touched.
    if (RegisterType == 2 && !FEndDate.isValid()) {
        ShowMessageBox(QStringLiteral("Не указана дата окончания периода пересчета!"), QStringLiteral("Ошибка"),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    // RunStage3 tests the same condition, so the fourth name appears exactly when that stage has
    // work to do. The two have to be changed together.
    Stages = StageNames(CheckActivity && RegisterType == 1);
    ShowOperation(QStringLiteral("[Идет настройка выборок]"));
    return true;
}

// Counts one change in two places: in the counter of its kind, passed by reference, and in the
// total that is shown to the user.
bool TCheckSCardRegister::Step(int& counter)
{
    ++counter;
    ++FModifiedCount;
    ShowModifiedCounter(FModifiedCount);
    return true;
}

// ---- stage 0: redundant cards ------------------------------------------------------------------

bool TCheckSCardRegister::RunStage0()
{
    // Fixed-asset cards are never merged.
    if (!CheckRedundancy || RegisterType == 2)
        return true;
    ShowOperation(QStringLiteral("[Открывается регистр складских карточек]"));
    TDnDataSet cards(nullptr, RegisterKey());
    if (!cards.Open())
        return false;
    const bool goods = RegisterType == 1;
    // The cards are read into memory as keys and sorted, so that possible duplicates stand side by
    // side; the loop below then compares a card with the last one kept. The cards set itself is
    // not edited here, since MergeCard opens its own.
    std::vector<TCardKey> keys;
    cds::ClientDataSet* c = cards.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        TCardKey k;
        k.Id = IntOf(&cards, "_ID_");
        k.Item = IntOf(&cards, "_IDNOM_");
        k.Entity = IntOf(&cards, "_IDURL_");
        k.Warehouse = IntOf(&cards, "_IDSCLAD_");
        k.Person = IntOf(&cards, "_IDMOL_");
        k.Counterparty = IntOf(&cards, "_IDKAGIN_");
        k.Contract = IntOf(&cards, "_IDDOGIN_");
        k.Account = IntOf(&cards, "_IDACC_");
        k.Kbk = IntOf(&cards, "_IDKBK_");
        k.Fin = TextOf(&cards, "_IFIN_");
        k.Gtd = TextOf(&cards, "_GTD_");
        k.BatchNumber = TextOf(&cards, "_POSTNUM_");
        k.BatchDate = DateOf(&cards, "_POSTDATE_");
        k.Expiry = DateOf(&cards, "_DEXPIN_");
        k.Cost = NumOf(&cards, "_BSUMEDSEB_");
        // Goods that are products or semi-finished keep no customs number apart.
        if (goods && !k.Gtd.isEmpty()) {
            // The number is cleared in the key and not on the stored card. Two cards of an item of
            // kind 1 or 2 that differ in nothing but this number can therefore still be merged.
            const int kind = int(Services->BookValue(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), k.Item, QStringLiteral("_KIND_")).toInt());
            if (kind == 1 || kind == 2)
                k.Gtd.clear();
        }
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end(), [](const TCardKey& a, const TCardKey& b) { return a.Order() < b.Order(); });
    const bool partnerOption = Services->GeneralOption(QStringLiteral("_ISKAGINSC_")) == QLatin1String("1");
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    if (View)
        View->SetGaugeMaximum(int(keys.size()));
    ResetProgress();
    int found = 0;
    // Points into keys, which no longer changes size, so the pointer stays valid through the loop.
    const TCardKey* kept = nullptr;
    for (const TCardKey& k : keys) {
        // Merges made before a break stay, because each was committed in its own transaction.
        if (FBreak)
            return false;
        AdvanceProgress();
        bool duplicate = false;
        if (kept && kept->Item == k.Item && kept->Entity == k.Entity && kept->Warehouse == k.Warehouse && kept->Person == k.Person
            && kept->Account == k.Account && kept->Kbk == k.Kbk && kept->Fin == k.Fin && kept->Gtd == k.Gtd && kept->Expiry == k.Expiry) {
            // The write-off method decides what else has to agree: "1" and "2" add cost and batch
            // date, "3" cost alone, "4" cost, batch date and batch number, and another value adds
            // nothing. Two cards of equal cost with batch dates 1 March and 5 March are thus one
            // card under "3" but two under "1".
            const QString method = Services->WriteOffMethod(kept->Entity, k.Item, goods);
            const bool cost = method == QLatin1String("1") || method == QLatin1String("2") || method == QLatin1String("3")
                              || method == QLatin1String("4");
            const bool batchDate = method == QLatin1String("1") || method == QLatin1String("2") || method == QLatin1String("4");
            const bool batchNumber = method == QLatin1String("4");
            // Counterparty and contract matter when the general option and the flag of the legal
            // entity are both "1"; with either one off, cards from different counterparties may be
            // merged.
            const bool partner = partnerOption
                                 && Services->BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), k.Entity, QStringLiteral("_ISRNOUSN_"))
                                            .toString()
                                            .trimmed()
                                        == QLatin1String("1");
            // A condition the method does not ask for passes by itself. Cost is a double, so it is
            // compared with a small tolerance and not for exact equality.
            duplicate = (!cost || std::fabs(kept->Cost - k.Cost) < 1e-9) && (!batchDate || kept->BatchDate == k.BatchDate)
                        && (!batchNumber || kept->BatchNumber == k.BatchNumber)
                        && (!partner || (kept->Counterparty == k.Counterparty && kept->Contract == k.Contract));
        }
        if (!duplicate) {
            // Kept moves on at a card that is no duplicate and stays put otherwise, so of three
            // equal cards 5, 8 and 9 both 8 and 9 are merged into 5.
            kept = &k;
            continue;
        }
        ++found;
        ShowState(QStringLiteral("Обнаружено избыточных карточек: [%1]").arg(found));
        const int keptId = kept->Id, duplicateId = k.Id;
        if (!RunInOneTransaction([&] { return MergeCard(keptId, duplicateId); }))
            return false;
        Step(MergedCards);
    }
    ShowOperation(QString());
    ShowState(QString());
    return true;
}

// Marks the duplicate deleted, adds its quantity and sums to the kept card when the quantity is
// not zero, points its movements at the kept card and folds corrections that now coincide. It
// writes three sets one after another, so it has to be called inside a transaction; on false the
// caller must not commit.
bool TCheckSCardRegister::MergeCard(int keptId, int duplicateId)
{
    TDnDataSet cards(nullptr, RegisterKey());
    cards.AddCondition(QStringLiteral("(ID_ in (%1,%2))").arg(keptId).arg(duplicateId), true);
    if (!cards.Open())
        return false;
    if (!cards.LocateRecord(QStringLiteral("_ID_"), cds::Value(duplicateId)))
        return false;
    // Read before the row is marked deleted and the cursor goes to the kept card, because NumOf
    // takes its value from the current row.
    const double qty = NumOf(&cards, "_BCOL_"), sum = NumOf(&cards, "_BSUMSEB_"), tax = NumOf(&cards, "_BSNUSEB_"),
                 am = NumOf(&cards, "_BSUMAM_");
    if (!cards.MarkDeleted(QStringLiteral("1"), true))
        return false;
    if (qty != 0) {
        if (!cards.LocateRecord(QStringLiteral("_ID_"), cds::Value(keptId)))
            return false;
        cards.Edit();
        // Rounded after the addition, quantity to four decimals and money to two, so that 0.1 +
        // 0.2 is stored as 0.3 without the tail a double leaves.
        cards.SetFieldValue(QStringLiteral("_BCOL_"), cds::Value(RoundByFactor(10000, NumOf(&cards, "_BCOL_") + qty)));
        cards.SetFieldValue(QStringLiteral("_BSUMSEB_"), cds::Value(RoundByFactor(100, NumOf(&cards, "_BSUMSEB_") + sum)));
        cards.SetFieldValue(QStringLiteral("_BSNUSEB_"), cds::Value(RoundByFactor(100, NumOf(&cards, "_BSNUSEB_") + tax)));
        cards.SetFieldValue(QStringLiteral("_BSUMAM_"), cds::Value(RoundByFactor(100, NumOf(&cards, "_BSUMAM_") + am)));
        cards.Post();
    }
    const QString movementsKey = RegisterKey() + QStringLiteral("_ОБОРОТЫ");
    TDnDataSet moves(nullptr, movementsKey);
    moves.AddCondition(QStringLiteral("(CONNECT_ = %1)").arg(duplicateId), true);
    if (!moves.Open())
        return false;
    // The ids are listed first and each movement is found again by its id, so the edits do not
    // depend on where the cursor stands after a Post.
    std::vector<int> ids;
    cds::ClientDataSet* m = moves.ctClientDataSet1;
    for (m->First(); !m->Eof(); m->Next())
        ids.push_back(IntOf(&moves, "_ID_"));
    for (int id : ids) {
        if (!moves.LocateRecord(QStringLiteral("_ID_"), cds::Value(id)))
            return false;
        moves.Edit();
        moves.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(keptId));
        moves.Post();
    }
    CallHook(duplicateId);
    if (!moves.ApplyUpdates(false))
        return false;
    CallHook(duplicateId);
    if (!cards.ApplyUpdates(false))
        return false;
    // Opened after the movements were written, so that its condition on the kept card also finds
    // the corrections just taken over from the duplicate.
    TDnDataSet corrections(nullptr, movementsKey);
    corrections.AddCondition(QStringLiteral("(CONNECT_ = %1)and(ISCORR_ = '1')").arg(keptId), true);
    if (!corrections.Open() || !FoldCorrections(corrections))
        return false;
    CallHook(duplicateId);
    return corrections.ApplyUpdates(false);
}

// Leaves its changes pending in the set; the caller applies them. The set has to hold the
// corrections of a single card, because the groups are formed by date and time without looking at
// the card.
bool TCheckSCardRegister::FoldCorrections(TDnDataSet& corrections)
{
    // The records of one date and time become the first of them, with the amounts summed; one
    // that comes to nothing goes.
    std::map<std::pair<QDate, QString>, std::vector<int>> groups;
    cds::ClientDataSet* c = corrections.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        groups[{DateOf(&corrections, "_DOCDATE_"), TextOf(&corrections, "_DOCTIME_")}].push_back(IntOf(&corrections, "_ID_"));
    for (auto& [when, ids] : groups) {
        // A lone record is left as it is, even if its amounts are zero.
        if (ids.size() < 2)
            continue;
        // The lowest id survives. With ids 12, 7 and 9 holding 5.00, 10.00 and -15.00, the loop
        // gathers -15.00 + 5.00 = -10.00 and deletes 9 and 12. Record 7 then comes to 10.00 -
        // 10.00 = 0.00 and is deleted as well if its _SNUSEB_ total is also zero.
        std::sort(ids.begin(), ids.end());
        double sum = 0, tax = 0;
        for (size_t i = 1; i < ids.size(); ++i) {
            if (!corrections.LocateRecord(QStringLiteral("_ID_"), cds::Value(ids[i])))
                return false;
            sum += NumOf(&corrections, "_SUMSEB_");
            tax += NumOf(&corrections, "_SNUSEB_");
            if (!corrections.MarkDeleted(QStringLiteral("1"), true))
                return false;
        }
        if (!corrections.LocateRecord(QStringLiteral("_ID_"), cds::Value(ids[0])))
            return false;
        const double newSum = RoundByFactor(100, NumOf(&corrections, "_SUMSEB_") + sum);
        const double newTax = RoundByFactor(100, NumOf(&corrections, "_SNUSEB_") + tax);
        if (newSum != 0 || newTax != 0) {
            corrections.Edit();
            corrections.SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(newSum));
            corrections.SetFieldValue(QStringLiteral("_SNUSEB_"), cds::Value(newTax));
            corrections.Post();
        } else if (!corrections.MarkDeleted(QStringLiteral("1"), true)) {
            return false;
        }
    }
    return true;
}

// ---- stage 1: movements without their card, document or operation ---------------------------

bool TCheckSCardRegister::RunStage1()
{
    if (RegisterType == 2)
        return RunAssetStage1();
    ShowOperation(QStringLiteral("[Открывается справочник операций]"));
    // Operations and documents are loaded into maps first, so a movement can be judged in memory
    // without a query for each row. The braces let go of each set as soon as its map is filled.
    std::map<int, QString> operations;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        if (!set.Open())
            return false;
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            operations[IntOf(&set, "_ID_")] = TextOf(&set, "_REGSCLAD_");
    }
    ShowOperation(QStringLiteral("[Открывается журнал документов]"));
    std::map<int, int> documents;
    {
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        set.FieldList = QStringLiteral("ID_,IDHOPER_");
        if (!set.Open())
            return false;
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            documents[IntOf(&set, "_ID_")] = IntOf(&set, "_IDHOPER_");
    }
    std::set<int> cards;
    if (!ReadIds(RegisterKey(), cards))
        return false;
    ShowOperation(QStringLiteral("[Открывается оборотный регистр]"));
    const QString movementsKey = RegisterKey() + QStringLiteral("_ОБОРОТЫ");
    const QString ownRegister = RegisterType == 1 ? QStringLiteral("Товары") : QStringLiteral("Материалы");
    std::vector<int> orphans;
    {
        TDnDataSet set(nullptr, movementsKey);
        set.FieldList = QStringLiteral("ID_,CONNECT_,ISCORR_,ISINBT_,IDDOC_");
        if (!set.Open())
            return false;
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            // A missing card is enough to lose a movement. One flagged _ISCORR_ or _ISINBT_ needs
            // no document; the others must lead through their document to an operation of this
            // register. If document 40 has operation 7 and that operation says Товары, the
            // movement stays in the goods register but would be lost in the materials one.
            bool lost = !cards.count(IntOf(&set, "_CONNECT_"));
            if (!lost && TextOf(&set, "_ISCORR_") != QLatin1String("1") && TextOf(&set, "_ISINBT_") != QLatin1String("1")) {
                const auto doc = documents.find(IntOf(&set, "_IDDOC_"));
                // A missing document yields the end iterator of operations, so the test below
                // covers a lost document and a lost operation alike.
                const auto op = doc == documents.end() ? operations.end() : operations.find(doc->second);
                lost = op == operations.end() || op->second != ownRegister;
            }
            if (lost)
                orphans.push_back(IntOf(&set, "_ID_"));
        }
    }
    return DeleteLostMovements(orphans, movementsKey);
}

// Deletes the listed movements, each in its own transaction, for both versions of stage 1. A break
// or a failure ends the list but keeps the deletions already made; the stage builds its list anew,
// so the next run takes up the rest.
bool TCheckSCardRegister::DeleteLostMovements(const std::vector<int>& ids, const QString& movementsKey)
{
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    if (View)
        View->SetGaugeMaximum(int(ids.size()));
    ResetProgress();
    for (int id : ids) {
        if (FBreak)
            return false;
        const bool ok = RunInOneTransaction([&] {
            TDnDataSet set(nullptr, movementsKey);
            set.AddCondition(QStringLiteral("(ID_ = %1)").arg(id), true);
            // A row that can no longer be found stops the stage and is not counted as deleted.
            if (!set.Open() || set.RecordCount() != 1)
                return false;
            CallHook(id);
            return set.MarkDeleted(QStringLiteral("1"), true) && set.ApplyUpdates(false);
        });
        if (!ok)
            return false;
        Step(DeletedMovements);
        AdvanceProgress();
    }
    ShowOperation(QString());
    return true;
}

// ---- stage 2: balances and attributes ----------------------------------------------------------

bool TCheckSCardRegister::RunStage2()
{
    if (RegisterType == 2)
        return RunAssetStage2();
    ShowOperation(QStringLiteral("[Открывается оборотный регистр]"));
    TRegister reg(nullptr, false, false, RegisterKey());
    reg.Services = Services;
    TRegisterOb moves(nullptr, false, false, -1, RegisterKey());
    // The movements belong to moves, which has to live as long as reg uses them.
    reg.Movements = moves.MainDataSet;
    if (!reg.Movements->Open() || !reg.MainDataSet->Open())
        return false;
    // Movements are looked up card by card, so they are ordered by the card they belong to.
    reg.Movements->SetIndexFields(QStringLiteral("_CONNECT_"));
    TDnDataSet* cards = reg.MainDataSet;
    const QString itemBook = RegisterType == 1 ? QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") : QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    // A card's recomputation is one row written whole.
    TCardBatches batches({cards});
    return WalkCards(cards, batches, [&](int id) {
        // Kept for the removal test at the end: a card whose two quantities are zero still stays
        // while it has movements.
        const bool noMovements = !reg.FindCardMovements(true);
        bool changed = reg.CalcCardBalances(true, false, QDate(), QDate());
        const int item = IntOf(cards, "_IDNOM_");
        const cds::Value code = Services->BookValue(itemBook, item, QStringLiteral("_CODE_"));
        // With a null code the card keeps its copies of code, name and group, and they are not
        // overwritten with blanks.
        if (!code.isNull()) {
            const QString name = Services->BookValue(itemBook, item, QStringLiteral("_DESCR_")).toString().trimmed();
            const int parent = int(Services->BookValue(itemBook, item, QStringLiteral("_PARENT_")).toInt());
            // The name is compared by its first 12 characters but written whole, so a difference
            // further on does not by itself cause a write.
            if (code.toString().trimmed() != TextOf(cards, "_SHOTCODE_") || Cut12(name) != Cut12(TextOf(cards, "_SHOTDESCR_"))
                || parent != IntOf(cards, "_IDGROUP_")) {
                cards->Edit();
                cards->SetFieldValue(QStringLiteral("_SHOTCODE_"), cds::Value(code.toString().trimmed()));
                cards->SetFieldValue(QStringLiteral("_SHOTDESCR_"), cds::Value(name));
                cards->SetFieldValue(QStringLiteral("_IDGROUP_"), cds::Value(parent));
                cards->Post();
                changed = true;
            }
        }
        // The account's source of finance; empty for an account missing from the chart.
        const QString source = Services->AccountFinancingSource(IntOf(cards, "_IDACC_"));
        if (TextOf(cards, "_IFIN_") != source) {
            cards->Edit();
            cards->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(source));
            cards->Post();
            changed = true;
        }
        const bool remove = DeleteEmptyCards && NumOf(cards, "_BCOL_") == 0 && NumOf(cards, "_ECOL_") == 0 && noMovements;
        return CloseCard(batches, cards, id, remove, changed, RecomputedCards);
    });
}

// Calls card for one card after another with the cursor placed on it; both versions of stage 2 use
// it. The ids are listed beforehand, so edits and deletions on the way cannot upset the walk. The
// callback must finish its card's changes before it hands the card to the batch, as that may write
// at once.
bool TCheckSCardRegister::WalkCards(TDnDataSet* cards, TCardBatches& batches, const std::function<bool(int id)>& card)
{
    cards->SetIndexFields(QStringLiteral("_ID_"));
    std::vector<int> ids;
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        ids.push_back(IntOf(cards, "_ID_"));
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    if (View)
        View->SetGaugeMaximum(int(ids.size()));
    ResetProgress();
    for (int id : ids) {
        if (FBreak) {
            // Cards finished before the break are still written. The result is not looked at,
            // since the stage ends with false either way.
            batches.Flush();
            return false;
        }
        AdvanceProgress();
        // A failure leaves without a flush, so cards still waiting in the batch are not written.
        if (!cards->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)) || !card(id))
            return false;
    }
    // The last batch may not have reached the limit, so without this call its cards would stay
    // unwritten.
    if (!batches.Flush())
        return false;
    ShowOperation(QString());
    return true;
}

// Settles the outcome for one card. Removal goes before change, so a card that is both changed and
// empty counts as deleted alone, and an untouched card does not enter a batch. The counter passed
// in is the calling stage's own.
bool TCheckSCardRegister::CloseCard(TCardBatches& batches, TDnDataSet* cards, int id, bool remove, bool changed,
                                    int& changedCounter)
{
    if (remove) {
        if (!cards->MarkDeleted(QStringLiteral("1"), true))
            return false;
        Step(DeletedCards);
    } else if (changed) {
        Step(changedCounter);
    } else {
        return true;
    }
    return batches.Add(id);
}

// ---- stage 3: goods in use ---------------------------------------------------------------------

bool TCheckSCardRegister::RunStage3()
{
    if (!(CheckActivity && RegisterType == 1))
        return true;
    ShowOperation(QStringLiteral("[Открывается номенклатурный справочник]"));
    // An item counts as in use if a card of the register or a row of either document table names
    // it; the set removes repeats.
    std::set<int> used;
    for (const QString& key : {RegisterKey(), QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_ТОВАРОВ")}) {
        TDnDataSet set(nullptr, key);
        set.FieldList = QStringLiteral("ID_,IDNOM_");
        if (!set.Open())
            return false;
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            used.insert(IntOf(&set, "_IDNOM_"));
    }
    TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    if (!items.Open())
        return false;
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    cds::ClientDataSet* c = items.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // Items already flagged are passed over, so a repeated run has nothing to write for them.
        // The flag is set here but not taken off items that have gone out of use.
        if (!used.count(IntOf(&items, "_ID_")) || TextOf(&items, "_ISINVIB_") == QLatin1String("1"))
            continue;
        items.Edit();
        items.SetFieldValue(QStringLiteral("_ISINVIB_"), cds::Value(QStringLiteral("1")));
        items.Post();
        Step(MarkedItems);
    }
    // The marks stay pending until this point and are written together, so a failed write leaves
    // none of them in the table.
    return RunInOneTransaction([&] { return items.ApplyUpdates(false); });
}

// ---- fixed assets ------------------------------------------------------------------------------

bool TCheckSCardRegister::LatestAssetMovementDate(QDate& date)
{
    // Cleared first, so that a failed query cannot leave the caller with an old date. True means
    // that the query ran, not that it found a date, so the caller has to check the date as well.
    date = QDate();
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    if (!set.IsReady || !set.ExecSQL(QStringLiteral("select max(docdate_) from ") + set.TableName))
        return false;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    if (!c->IsEmpty())
        date = ValueDate(c->Fields(0)->AsValue());
    return true;
}

// The asset counterpart of the checks in RunStage1: a movement is lost here for a missing card
// alone, and documents and operations are not consulted.
bool TCheckSCardRegister::RunAssetStage1()
{
    ShowOperation(QStringLiteral("[Открывается оборотный регистр]"));
    std::set<int> cards;
    if (!ReadIds(RegisterKey(), cards))
        return false;
    // The period's movements and state records whose card is gone.
    const QString movementsKey = RegisterKey() + QStringLiteral("_ОБОРОТЫ");
    std::vector<int> orphans;
    {
        TDnDataSet set(nullptr, movementsKey);
        set.FieldList = QStringLiteral("ID_,CONNECT_");
        const QString period = PeriodCondition();
        // An empty period turns into a condition that holds for every row, so without a period the
        // whole table is examined.
        set.AddCondition(period.isEmpty() ? QStringLiteral("(1=1)") : period, true);
        if (!set.Open())
            return false;
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            if (!cards.count(IntOf(&set, "_CONNECT_")))
                orphans.push_back(IntOf(&set, "_ID_"));
    }
    return DeleteLostMovements(orphans, movementsKey);
}

namespace {
// A card's columns as they stand, to see whether restoring its state changed anything.
std::vector<cds::Value> CardValues(TDnDataSet* cards)
{
    // The values stand in column order, so two lists taken from the same set can be compared place
    // by place.
    std::vector<cds::Value> values;
    values.reserve(cards->Columns.size());
    for (const TStructureTableCollectionItem& col : cards->Columns)
        values.push_back(Field(cards, col.Field_Name));
    return values;
}

bool SameValues(const std::vector<cds::Value>& a, const std::vector<cds::Value>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].isNull() != b[i].isNull() || a[i] != b[i])
            return false;
    return true;
}
}  // namespace

// The steps for a card have a fixed order: restore its state at the end date, refresh it from the
// book, correct residuals and the month's depreciation, then compare it with what was first read.
// The refresh has to follow the restore, which could otherwise bring older copies back over it.
bool TCheckSCardRegister::RunAssetStage2()
{
    ShowOperation(QStringLiteral("[Открывается регистр складских карточек]"));
    TRegister reg(nullptr, false, false, RegisterKey());
    reg.Services = Services;
    TRegisterOSOb history(nullptr, false, false, -1, RegisterKey());
    if (!history.MainDataSet || !history.MainDataSet->Open() || !reg.MainDataSet->Open())
        return false;
    // The state records belong to history, which has to stay alive while reg works with them.
    reg.History = history.MainDataSet;
    TDnDataSet* cards = reg.MainDataSet;
    TDnDataSet* states = history.MainDataSet;
    const QString book = QStringLiteral("СПРАВОЧНИК.ОС");
    auto bookText = [&](int asset, const char* key) {
        const cds::Value v = Services->BookValue(book, asset, QString::fromLatin1(key));
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    auto bookInt = [&](int asset, const char* key) { return int(Services->BookValue(book, asset, QString::fromLatin1(key)).toInt()); };
    // Writes to the current card, so calls to it have to stand between Edit and Post.
    auto set = [&](const char* key, const cds::Value& v) { cards->SetFieldValue(QString::fromLatin1(key), v); };
    // A card and its state record go in the same batch.
    TCardBatches batches({states, cards});
    return WalkCards(cards, batches, [&](int id) {
        // The card as it stood at the end date.
        const std::vector<cds::Value> before = CardValues(cards);
        reg.RestoreCardState(FEndDate, QString(), true);
        // Set directly when a new state is saved; the other edits are picked up by the comparison
        // with the first reading.
        bool changed = false;
        // What the card copies from the asset's book.
        const int asset = IntOf(cards, "_IDNOM_");
        // An asset that cannot be found in the book leaves the card's copies as the restored state
        // gave them.
        if (!Services->BookValue(book, asset, QStringLiteral("_ID_")).isNull()) {
            const QString am = bookText(asset, "_AMSPOSOB_"), nam = bookText(asset, "_NAMSPOSOB_");
            const QString code = bookText(asset, "_CODE_"), name = bookText(asset, "_DESCR_");
            const int parent = bookInt(asset, "_PARENT_");
            const int kbk = bookInt(asset, "_IDKBK_"), account = bookInt(asset, "_IDACCNOM_");
            const QString fin = bookText(asset, "_IFIN_");
            bool differs = am != TextOf(cards, "_AMSPOSOB_") || nam != TextOf(cards, "_NAMSPOSOB_")
                           || code != TextOf(cards, "_SHOTCODE_") || Cut12(name) != Cut12(TextOf(cards, "_SHOTDESCR_"))
                           || parent != IntOf(cards, "_IDGROUP_");
            // These three fields are compared and written under the same option. Comparing them
            // without writing them would find the same difference on each run.
            if (CheckAccountKbk)
                differs = differs || kbk != IntOf(cards, "_IDKBK_") || fin != TextOf(cards, "_IFIN_")
                          || account != IntOf(cards, "_IDACC_");
            if (differs) {
                cards->Edit();
                set("_AMSPOSOB_", cds::Value(am));
                set("_NAMSPOSOB_", cds::Value(nam));
                set("_SHOTCODE_", cds::Value(code));
                set("_SHOTDESCR_", cds::Value(name));
                set("_IDGROUP_", cds::Value(parent));
                if (CheckAccountKbk) {
                    set("_IDKBK_", cds::Value(kbk));
                    set("_IFIN_", cds::Value(fin));
                    set("_IDACC_", cds::Value(account));
                }
                cards->Post();
            }
        }
        if (ZeroMonthDepreciation) {
            bool stateChanged = false;
            // With 1000.00 in _SUMBS_, 400.00 in _SUMAM_ and 100.00 in _SUMSP_ the residual is
            // 500.00. The second figure is built the same way from its own columns and also takes
            // off _SUMNUKZ_.
            const double residual = R2(NumOf(cards, "_SUMBS_") - NumOf(cards, "_SUMAM_") - NumOf(cards, "_SUMSP_"));
            const double taxResidual = R2(NumOf(cards, "_SUMNUBS_") - NumOf(cards, "_SUMNUAM_") - NumOf(cards, "_SUMNUSP_")
                                          - NumOf(cards, "_SUMNUKZ_"));
            if (residual != NumOf(cards, "_SUMOS_") || taxResidual != NumOf(cards, "_SUMNUOS_")) {
                cards->Edit();
                set("_SUMOS_", cds::Value(residual));
                set("_SUMNUOS_", cds::Value(taxResidual));
                cards->Post();
                stateChanged = true;
            }
            // The month's depreciation stays only for a straight-line asset in use with a residual
            // value and a useful life.
            const bool inUse = TextOf(cards, "_CONDITION_") == QLatin1String("1");
            const bool keep = TextOf(cards, "_AMSPOSOB_") == QLatin1String("1") && residual > 0 && NumOf(cards, "_SROKPI_") != 0 && inUse;
            // The second set of figures is judged by its own method, residual and life, so one
            // month's amount may be kept while the other is cleared; the condition of the asset is
            // common to both.
            const bool keepTax = TextOf(cards, "_NAMSPOSOB_") == QLatin1String("1") && taxResidual > 0
                                 && NumOf(cards, "_NSROKPI_") != 0 && inUse;
            // An amount that is already zero asks for no edit, so a corrected card does not get
            // another state record on the next run for this reason.
            const bool zero = !keep && NumOf(cards, "_SUMAMM_") != 0, zeroTax = !keepTax && NumOf(cards, "_SUMNUAMM_") != 0;
            if (zero || zeroTax) {
                cards->Edit();
                if (zero)
                    set("_SUMAMM_", cds::Value(0.0));
                if (zeroTax)
                    set("_SUMNUAMM_", cds::Value(0.0));
                cards->Post();
                stateChanged = true;
            }
            if (stateChanged) {
                // The corrected figures are saved as a state of the end date, early in that day;
                // without this, the next restore to the date would bring the old figures back.
                reg.SaveCardState(FEndDate, QStringLiteral("00:00:01"), true);
                // The card now stands as that record, its date and time included, so that a second
                // run finds it as it leaves it.
                reg.RestoreCardState(FEndDate, QString(), true);
                changed = true;
            }
        }
        // Changed is what differs from the card as it was read: a state restored and then refreshed
        // from the book back to what the card held is no change.
        changed = changed || !SameValues(before, CardValues(cards));
        // An asset card goes when its closing quantity and residual are zero and no state record
        // is found under its id, so a card with recorded states is kept even when nothing is left
        // on it.
        const bool remove = DeleteEmptyCards && NumOf(cards, "_ECOL_") == 0 && NumOf(cards, "_SUMOS_") == 0
                            && !states->FindKey({cds::Value(id)});
        return CloseCard(batches, cards, id, remove, changed, RestoredCards);
    });
}
