#include "service/processing/uCheckSCardRegister.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterValues.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using namespace uRegisterValues;

namespace {
TCheckSCardRegister::TUnitHook& UnitHook()
{
    static TCheckSCardRegister::TUnitHook hook;
    return hook;
}

void CallHook(int id)
{
    if (UnitHook())
        UnitHook()(id);
}

// What decides whether two cards are one.
struct TCardKey
{
    int Id = 0, Item = 0, Entity = 0, Warehouse = 0, Person = 0, Counterparty = 0, Contract = 0, Account = 0, Kbk = 0;
    QString Fin, Gtd, BatchNumber;
    QDate Expiry, BatchDate;
    double Cost = 0;
    auto Order() const
    {
        return std::tie(Item, Entity, Warehouse, Person, Counterparty, Contract, Account, Kbk, Fin, Gtd, BatchDate,
                        BatchNumber, Expiry, Cost, Id);
    }
};
}  // namespace

TCheckSCardRegister::TUnitHook TCheckSCardRegister::SetUnitHook(TUnitHook hook)
{
    return std::exchange(UnitHook(), std::move(hook));
}

TCheckSCardRegister::TCheckSCardRegister(QObject* owner) : TProcessing(owner)
{
    Stages = StageNames(false);
}

TCheckSCardRegister::~TCheckSCardRegister() = default;

QStringList TCheckSCardRegister::StageNames(bool withActivity)
{
    QStringList names{QStringLiteral("Проверка избыточности карточек"), QStringLiteral("Пересчет оборотов"),
                      QStringLiteral("Пересчет складских карточек")};
    if (withActivity)
        names << QStringLiteral("Проверка активности карточек");
    return names;
}

QString TCheckSCardRegister::RegisterKey() const
{
    return RegisterType == 1 ? QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА") : QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
}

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
    MergedCards = DeletedMovements = DeletedCards = RecomputedCards = MarkedItems = 0;
    if (!Services) {
        FOwnServices = std::make_unique<TRegisterServices>();
        Services = FOwnServices.get();
    }
    Stages = StageNames(CheckActivity && RegisterType == 1);
    ShowOperation(QStringLiteral("[Идет настройка выборок]"));
    return true;
}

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
    if (!CheckRedundancy)
        return true;
    ShowOperation(QStringLiteral("[Открывается регистр складских карточек]"));
    TDnDataSet cards(nullptr, RegisterKey());
    if (!cards.Open())
        return false;
    const bool goods = RegisterType == 1;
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
    const TCardKey* kept = nullptr;
    for (const TCardKey& k : keys) {
        if (FBreak)
            return false;
        AdvanceProgress();
        bool duplicate = false;
        if (kept && kept->Item == k.Item && kept->Entity == k.Entity && kept->Warehouse == k.Warehouse && kept->Person == k.Person
            && kept->Account == k.Account && kept->Kbk == k.Kbk && kept->Fin == k.Fin && kept->Gtd == k.Gtd && kept->Expiry == k.Expiry) {
            const QString method = Services->WriteOffMethod(kept->Entity, k.Item, goods);
            const bool cost = method == QLatin1String("1") || method == QLatin1String("2") || method == QLatin1String("3")
                              || method == QLatin1String("4");
            const bool batchDate = method == QLatin1String("1") || method == QLatin1String("2") || method == QLatin1String("4");
            const bool batchNumber = method == QLatin1String("4");
            const bool partner = partnerOption
                                 && Services->BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), k.Entity, QStringLiteral("_ISRNOUSN_"))
                                            .toString()
                                            .trimmed()
                                        == QLatin1String("1");
            duplicate = (!cost || std::fabs(kept->Cost - k.Cost) < 1e-9) && (!batchDate || kept->BatchDate == k.BatchDate)
                        && (!batchNumber || kept->BatchNumber == k.BatchNumber)
                        && (!partner || (kept->Counterparty == k.Counterparty && kept->Contract == k.Contract));
        }
        if (!duplicate) {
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

bool TCheckSCardRegister::MergeCard(int keptId, int duplicateId)
{
    TDnDataSet cards(nullptr, RegisterKey());
    cards.AddCondition(QStringLiteral("(ID_ in (%1,%2))").arg(keptId).arg(duplicateId), true);
    if (!cards.Open())
        return false;
    if (!cards.LocateRecord(QStringLiteral("_ID_"), cds::Value(duplicateId)))
        return false;
    const double qty = NumOf(&cards, "_BCOL_"), sum = NumOf(&cards, "_BSUMSEB_"), tax = NumOf(&cards, "_BSNUSEB_"),
                 am = NumOf(&cards, "_BSUMAM_");
    if (!cards.MarkDeleted(QStringLiteral("1"), true))
        return false;
    if (qty != 0) {
        if (!cards.LocateRecord(QStringLiteral("_ID_"), cds::Value(keptId)))
            return false;
        cards.Edit();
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
    if (!moves.ApplyUpdates(false) || !cards.ApplyUpdates(false))
        return false;
    TDnDataSet corrections(nullptr, movementsKey);
    corrections.AddCondition(QStringLiteral("(CONNECT_ = %1)and(ISCORR_ = '1')").arg(keptId), true);
    if (!corrections.Open())
        return false;
    return FoldCorrections(corrections) && corrections.ApplyUpdates(false);
}

bool TCheckSCardRegister::FoldCorrections(TDnDataSet& corrections)
{
    // The records of one date and time become the first of them, with the amounts summed; one
    // that comes to nothing goes.
    std::map<std::pair<QDate, QString>, std::vector<int>> groups;
    cds::ClientDataSet* c = corrections.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        groups[{DateOf(&corrections, "_DOCDATE_"), TextOf(&corrections, "_DOCTIME_")}].push_back(IntOf(&corrections, "_ID_"));
    for (auto& [when, ids] : groups) {
        if (ids.size() < 2)
            continue;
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
    ShowOperation(QStringLiteral("[Открывается справочник операций]"));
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
    {
        TDnDataSet set(nullptr, RegisterKey());
        set.FieldList = QStringLiteral("ID_");
        if (!set.Open())
            return false;
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            cards.insert(IntOf(&set, "_ID_"));
    }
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
            bool lost = !cards.count(IntOf(&set, "_CONNECT_"));
            if (!lost && TextOf(&set, "_ISCORR_") != QLatin1String("1") && TextOf(&set, "_ISINBT_") != QLatin1String("1")) {
                const auto doc = documents.find(IntOf(&set, "_IDDOC_"));
                const auto op = doc == documents.end() ? operations.end() : operations.find(doc->second);
                lost = op == operations.end() || op->second != ownRegister;
            }
            if (lost)
                orphans.push_back(IntOf(&set, "_ID_"));
        }
    }
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    if (View)
        View->SetGaugeMaximum(int(orphans.size()));
    ResetProgress();
    for (int id : orphans) {
        if (FBreak)
            return false;
        const bool ok = RunInOneTransaction([&] {
            TDnDataSet set(nullptr, movementsKey);
            set.AddCondition(QStringLiteral("(ID_ = %1)").arg(id), true);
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
    ShowOperation(QStringLiteral("[Открывается оборотный регистр]"));
    TRegister reg(nullptr, false, false, RegisterKey());
    reg.Services = Services;
    TRegisterOb moves(nullptr, false, false, -1, RegisterKey());
    reg.Movements = moves.MainDataSet;
    if (!reg.Movements->Open() || !reg.MainDataSet->Open())
        return false;
    reg.Movements->SetIndexFields(QStringLiteral("_CONNECT_"));
    reg.MainDataSet->SetIndexFields(QStringLiteral("_ID_"));
    TDnDataSet* cards = reg.MainDataSet;
    std::vector<int> ids;
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        ids.push_back(IntOf(cards, "_ID_"));
    const QString itemBook = RegisterType == 1 ? QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") : QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    if (View)
        View->SetGaugeMaximum(int(ids.size()));
    ResetProgress();
    // A card's recomputation is one row written whole; the written rows go in batches, each batch
    // one transaction, so a failure or a kill leaves every card either before or after.
    int pending = 0, lastId = 0;
    auto flush = [&] {
        if (pending == 0)
            return true;
        const bool ok = RunInOneTransaction([&] {
            CallHook(lastId);
            return cards->ApplyUpdates(false);
        });
        if (!ok)
            cards->CancelUpdates();   // the set forgets what the batch changed
        pending = 0;
        return ok;
    };
    for (int id : ids) {
        if (FBreak) {
            flush();
            return false;
        }
        AdvanceProgress();
        if (!cards->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)))
            return false;
        const bool noMovements = !reg.FindCardMovements(true);
        bool changed = reg.CalcCardBalances(true, false, QDate(), QDate());
        const int item = IntOf(cards, "_IDNOM_");
        const cds::Value code = Services->BookValue(itemBook, item, QStringLiteral("_CODE_"));
        if (!code.isNull()) {
            const QString name = Services->BookValue(itemBook, item, QStringLiteral("_DESCR_")).toString().trimmed();
            const int parent = int(Services->BookValue(itemBook, item, QStringLiteral("_PARENT_")).toInt());
            auto cut = [](const QString& text) { return text.left(12).leftJustified(12, QLatin1Char(' ')); };
            if (code.toString().trimmed() != TextOf(cards, "_SHOTCODE_") || cut(name) != cut(TextOf(cards, "_SHOTDESCR_"))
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
        if (DeleteEmptyCards && NumOf(cards, "_BCOL_") == 0 && NumOf(cards, "_ECOL_") == 0 && noMovements) {
            if (!cards->MarkDeleted(QStringLiteral("1"), true))
                return false;
            Step(DeletedCards);
        } else if (changed) {
            Step(RecomputedCards);
        } else {
            continue;
        }
        ++pending;
        lastId = id;
        if (pending > kPendingChangesLimit && !flush())
            return false;
    }
    if (!flush())
        return false;
    ShowOperation(QString());
    return true;
}

// ---- stage 3: goods in use ---------------------------------------------------------------------

bool TCheckSCardRegister::RunStage3()
{
    if (!(CheckActivity && RegisterType == 1))
        return true;
    ShowOperation(QStringLiteral("[Открывается номенклатурный справочник]"));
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
        if (!used.count(IntOf(&items, "_ID_")) || TextOf(&items, "_ISINVIB_") == QLatin1String("1"))
            continue;
        items.Edit();
        items.SetFieldValue(QStringLiteral("_ISINVIB_"), cds::Value(QStringLiteral("1")));
        items.Post();
        Step(MarkedItems);
    }
    return RunInOneTransaction([&] { return items.ApplyUpdates(false); });
}
