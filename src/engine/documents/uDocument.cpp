/*
 * Holds one document as a group of data sets: a journal record, a header and up to four optional
 * tables, whose keys are built from the document's kind. Construction opens them through
 * CreateDataSets and sets Loaded at the very end, so a caller tests Loaded before using the
 * object. LoadDocumentById points the same sets at another document. Edits wait in the sets'
 * change logs until ApplyDocument sends them in one transaction; RecalcDocSumFromRows and
 * UpdateJournalRecord first bring the journal record in line with rows and header. Lookups of
 * kinds share one cached data set whose current row moves with them.
 */
#include "engine/documents/uDocument.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocumentSetPool.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uPrintDocument.h"
#include "shell/console/uAppConsole.h"

#include <QHash>

namespace uDocument {

const QString kJournalKey = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");

// Windows message-box flags: OK with the error icon.
constexpr int kErrorIcon = 0x10;

// Without a data context the answer is false as well, so CreateOptional then treats the table as
// one the kind does not have.
bool HasTable(const QString& key)
{
    TDnDataContext* ctx = DnDataContext();
    return ctx && ctx->Dictionary().FindTable(key) != nullptr;
}

// A value that does not convert counts as 0, so the sums below can add empty columns without a
// check of their own.
double Number(const cds::Value& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

}  // namespace uDocument

using namespace uDocument;

// ---------------------------------------------------------------------------------------------
// Kinds and form codes

QString DocumentFormCode(const QString& kind)
{
    // The hash is built on the first call and kept for later ones. The literals are read as UTF-8,
    // so the source has to stay in that encoding for the Cyrillic keys to match.
    static const QHash<QString, QString> codes = [] {
        const char* const table[][2] = {
            {"ПОСТУПЛЕНИЕ_ОС", "D0101"}, {"ПРИНЯТИЕ_К_УЧЕТУ_ОС", "D0102"}, {"ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", "D0103"},
            {"МОДЕРНИЗАЦИЯ_ОС", "D0104"}, {"СПИСАНИЕ_ОС", "D0105"}, {"РЕАЛИЗАЦИЯ_ОС", "D0106"},
            {"АМОРТИЗАЦИЯ_ОС", "D0107"}, {"ПЕРЕОЦЕНКА_ОС", "D0108"}, {"КОРРЕКТИРОВКА_ОС", "D0109"},
            {"ПОСТУПЛЕНИЕ_МПЗ", "D0401"}, {"ВЫБЫТИЕ_МПЗ", "D0402"}, {"АМОРТИЗАЦИЯ_МПЗ", "D0403"},
            {"МЕНЮ_ТРЕБОВАНИЕ", "D0404"}, {"ПОСТУПЛЕНИЕ_ТОВАРОВ", "D0501"}, {"ВЫБЫТИЕ_ТОВАРОВ", "D0502"},
            {"НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО", "D0503"}, {"РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ", "D0504"},
            {"СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ", "D0505"}, {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "D0601"}, {"ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ", "D0602"},
            {"АКЦЕПТ", "D0603"}, {"РАЗАССИГНОВКИ", "D0604"}, {"БАНКОВСКАЯ_ВЫПИСКА", "D0701"},
            {"ФИНАНСИРОВАНИЕ", "D0702"}, {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "D0801"}, {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "D0802"},
            {"ЗАЯВКА_В_ОФК", "D0803"}, {"ОБЪЯВЛЕНИЕ_В_БАНК", "D0804"}, {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", "D0805"},
            {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", "D0806"}, {"КАССОВАЯ_КНИГА", "D0807"}, {"АВАНСОВЫЙ_ОТЧЕТ", "D0901"},
            {"ГОСКОНТРАКТ_РЕГИСТРАЦИЯ", "D2301"}, {"ГОСКОНТРАКТ_ИСПОЛНЕНИЕ", "D2302"}, {"НАЧИСЛЕНИЕ_РП", "D2401"},
            {"ПОСТУПЛЕНИЕ_БСО", "D2501"}, {"ПЕРЕМЕЩЕНИЕ_БСО", "D2502"}, {"СПИСАНИЕ_БСО", "D2503"},
            {"ФК_УТОЧНЕНИЕ_ВИДА", "D2601"}, {"ФК_ЗАЯВКА_НА_ВОЗВРАТ", "D2603"}, {"ДОВЕРЕННОСТЬ", "D1001"},
            {"РАСШИФРОВКА_К_ДОГОВОРУ", "D1101"}, {"БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО", "D1102"}, {"ПОЛУЧЕННЫЕ_ЛБО", "D1103"},
            {"ПЕРЕДАННЫЕ_ЛБО", "D1104"}, {"ПОЛУЧЕННЫЕ_ОФР", "D1105"}, {"СМЕТНЫЕ_НАЗНАЧЕНИЯ", "D1106"},
            {"ПОЛУЧЕННЫЕ_АССИГНОВАНИЯ", "D1107"}, {"СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ", "D1201"},
            {"СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ", "D1202"}, {"СЧЕТ_ПОЛУЧЕННЫЙ_ОС", "D1203"}, {"СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ", "D1301"},
            {"СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ", "D1302"}, {"СЧЕТ_ВЫДАННЫЙ_ОС", "D1303"}, {"СФ_ПОЛУЧЕННЫЙ", "D1401"},
            {"СФ_ВЫДАННЫЙ", "D1501"}, {"ЗАЧЕТ_АВАНСОВ_ПОЛУЧЕННЫХ", "D1601"}, {"ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ", "D1602"},
            {"ЗАКРЫТИЕ_ПЕРИОДА", "D1701"}, {"СВЕРКА_РЕГИСТРОВ_И_БИ", "D1702"}, {"ЗАКРЫТИЕ_МЕСЯЦА_ХР_БУ", "D1703"},
            {"РЕФОРМАЦИЯ_БАЛАНСА", "D1704"}, {"ОПЕРАЦИЯ", "D1801"}, {"ТИПОВАЯ_ОПЕРАЦИЯ", "D1901"},
            {"КНИГА_ПОКУПОК", "D2001"}, {"КНИГА_ПОКУПОК_СТОРНО", "D2002"}, {"КНИГА_ПОКУПОК_ДОП_ЛИСТ", "D2003"},
            {"КНИГА_ПРОДАЖ", "D2101"}, {"КНИГА_ПРОДАЖ_ДОП_ЛИСТ", "D2102"}, {"КНИГА_ПРОДАЖ_СТОРНО", "D2103"},
            {"ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА", "D2201"}, {"ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ", "D2202"}, {"ДИ_ВНО", "D2203"},
            {"ДИ_ФР_СМЕТА", "D2204"}, {"ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "D2205"}, {"ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", "D2206"},
            {"ДИ_КХ_ЗАДОЛЖЕННОСТЬ", "D2207"}, {"ДИ_АССИГНОВАНИЯ", "D2208"}, {"ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ", "D2602"},
        };
        QHash<QString, QString> h;
        for (const auto& row : table)
            h.insert(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
        return h;
    }();
    // A kind missing from the table gives an empty string.
    return codes.value(kind);
}

// The set is shared, and a lookup moves its current row for everybody. Read the needed fields
// straight after LocateRecord, before calling anything that may locate again. Null without a data
// context, so callers test the result.
TDnDataSet* DocumentKinds()
{
    TDnDataContext* ctx = DnDataContext();
    return ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TCustomDocument

TCustomDocument::TCustomDocument(QObject* owner) : TCustomAggregate(owner) {}

// ---------------------------------------------------------------------------------------------
// Creation

TDocument::TDocument(QObject* owner, const QString& kind, int documentId, bool gridLookups, bool allLookups)
    : TCustomDocument(owner)
{
    Kind = kind.trimmed();
    ConnectId = documentId;
    Loaded = false;
    GridLookups = gridLookups;
    AllLookups = allLookups;
    WindowName = QStringLiteral("DOCUMENT");
    // Null when the owner is not a journal; the document then makes an account object of its own.
    // The result of CreateDataSets is not kept here: Loaded carries it.
    JournalDoc = qobject_cast<TJournalDoc*>(owner);
    CreateDataSets();
}

TDocument* TDocument::CreateByKindId(QObject* owner, int kindId, int documentId, bool gridLookups, bool allLookups)
{
    QString kind;
    // The id is translated into the kind's text because the constructor and the table keys work
    // with the text. The lookup also leaves the shared set on the right row, which CreateDataSets
    // can then use without searching again.
    if (TDnDataSet* kinds = DocumentKinds())
        if (kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), false, cds::LocateDefault))
            kind = Text(kinds->GetFieldValue(QStringLiteral("_KIND_")));
    if (kind.isEmpty()) {
        // Unknown id: the creation answers with its message for an empty kind.
        return new TDocument(owner, QString(), -1, gridLookups, allLookups);
    }
    return new TDocument(owner, kind, documentId, gridLookups, allLookups);
}

TDocument::~TDocument()
{
    delete PrintValues;
    PrintValues = nullptr;
    // The sets serve the next document of the kind when they are as they were prepared.
    for (TDnDataSet* set : {Rows, Header, JournalRecord, Extra1, Extra2, Extra3})
        TDocumentSetPool::Give(set);
    // An account taken from the owning journal belongs to that journal and must outlive this
    // document; FOwnAccount marks the one created here.
    if (FOwnAccount)
        delete DocAccount;
}

// A set of the table for this document: one an earlier document of the table prepared, or a new
// one; opened by the caller.
TDnDataSet* TDocument::PreparedSet(const QString& tableKey, int connectId, bool gridLookups, bool allLookups)
{
    TDnDataSet* set = nullptr;
    if (TDocumentSetPool* pool = TDocumentSetPool::Instance())
        set = pool->Take(tableKey, gridLookups, allLookups, this);
    if (!set)
        return new TDnDataSet(this, tableKey, connectId, gridLookups, allLookups);
    // The pool is asked by table key and lookup flags alone, so a set taken from it may still
    // carry the id of an earlier document. The new id must be in place before the caller opens the
    // set.
    set->ConnectId = connectId;
    return set;
}

bool TDocument::CreateDataSets()
{
    // The journal record comes first because the kind may have to be read from it, and the keys of
    // the other tables depend on the kind.
    JournalRecord = PreparedSet(kJournalKey, -1, false, true);
    if (!JournalRecord->IsReady)
        return false;
    JournalRecord->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(ConnectId), QStringLiteral("="),
                                     QStringLiteral("and"), false);
    if (!JournalRecord->Reopen())
        return false;
    ThirdDataSet = JournalRecord;

    TDnDataSet* kinds = DocumentKinds();
    // With no kind given, the journal record's _IDCODE_ is looked up among the kinds. If that
    // fails too, Kind stays empty and the creation ends below with the message.
    if (Kind.isEmpty() && kinds && JournalRecord->RecordCount() > 0) {
        const int code = RefIdOf(JournalRecord->GetFieldValue(QStringLiteral("_IDCODE_")));
        if (kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(code), false, cds::LocateDefault))
            Kind = Text(kinds->GetFieldValue(QStringLiteral("_KIND_")));
    }
    // The current row is compared first, since an earlier lookup has often left the set there
    // already. Either way the set must stand on the kind's row afterwards: KindId, KindJournalId,
    // KindTitle and GridEditMode are read from it without another search.
    bool found = false;
    if (kinds && !Kind.isEmpty()) {
        found = Text(kinds->GetFieldValue(QStringLiteral("_KIND_"))) == Kind
                || kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(Kind), true, cds::LocateDefault);
    }
    if (!found || Kind.isEmpty()) {
        ShowMessageBox(Kind, QStringLiteral("Идентификатор документа не определен!"), kErrorIcon);
        // Both pointers to the deleted set are cleared, because the destructor hands JournalRecord
        // to the pool and JournalValue tests it for null.
        delete JournalRecord;
        JournalRecord = nullptr;
        ThirdDataSet = nullptr;
        return false;
    }
    KindId = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    KindJournalId = RefIdOf(kinds->GetFieldValue(QStringLiteral("_IDJURDOC_")));
    KindTitle = Text(kinds->GetFieldValue(QStringLiteral("_DESCR_")));
    GridEditMode = RefFlagOf(kinds->GetFieldValue(QStringLiteral("_TYPEEDIT_")));
    ObjectKey = Kind;
    TableKey = QStringLiteral("ДОКУМЕНТ.") + Kind;

    Header = PreparedSet(QStringLiteral("ДОКУМЕНТ.") + Kind, ConnectId, false, true);
    if (!Header->IsReady || !Header->Reopen())
        return false;
    SecondDataSet = Header;

    Rows = CreateOptional(QStringLiteral("ДОК.ТАБЛИЦА."));
    // CreateOptional has three outcomes: a set, null for a table the kind lacks, and the marker -1
    // for a failure. The marker must become null before leaving, as the destructor and the loops
    // over the sets would take it for a real pointer. The same holds for the three extra sets
    // below.
    if (Rows == reinterpret_cast<TDnDataSet*>(-1))
        return Rows = nullptr, false;
    Extra1 = CreateOptional(QStringLiteral("ДОК.ДОП."));
    if (Extra1 == reinterpret_cast<TDnDataSet*>(-1))
        return Extra1 = nullptr, false;
    Extra2 = CreateOptional(QStringLiteral("ДОК.ДОПДОП."));
    if (Extra2 == reinterpret_cast<TDnDataSet*>(-1))
        return Extra2 = nullptr, false;
    Extra3 = CreateOptional(QStringLiteral("ДОК.ДОПДП."));
    if (Extra3 == reinterpret_cast<TDnDataSet*>(-1))
        return Extra3 = nullptr, false;
    // A kind without rows works on its header, so that the aggregate's own operations always
    // have a data set to act on.
    MainDataSet = Rows ? Rows : Header;
    DataSet4 = Extra1;

    // A document opened from a journal shares the journal's account object, so setting an account
    // id here changes it for the journal too.
    if (JournalDoc)
        DocAccount = JournalDoc->Account;
    if (!DocAccount) {
        DocAccount = new TAccount(this);
        FOwnAccount = true;
    }
    // Done after the sets are opened and indexed, so that the state noted is the one a later
    // document can start from. The destructor's return to the pool relies on it.
    for (TDnDataSet* set : {JournalRecord, Header, Rows, Extra1, Extra2, Extra3})
        TDocumentSetPool::NotePrepared(set);
    // Set at this single point. The early returns above leave it false, and LoadDocumentById,
    // ApplyDocument and UpdateJournalRecord then refuse to work.
    Loaded = true;
    return true;
}

// A data set of an optional table; none when the dictionary lacks the key, the marker -1 when
// the table is known but cannot be opened.
TDnDataSet* TDocument::CreateOptional(const QString& prefix)
{
    // The key is the prefix followed by the kind: "ДОК.ТАБЛИЦА." with the kind "АКЦЕПТ" gives
    // "ДОК.ТАБЛИЦА.АКЦЕПТ".
    const QString key = prefix + Kind;
    if (!HasTable(key))
        return nullptr;
    TDnDataSet* set = PreparedSet(key, ConnectId, GridLookups, AllLookups);
    // The table of rows is kept in the order of the row number _NPP_, on which NextRowNpp also
    // depends; the extra tables get no index here.
    if (prefix == QStringLiteral("ДОК.ТАБЛИЦА."))
        set->SetIndexFields(QStringLiteral("_NPP_"));
    if (!set->IsReady || !set->Reopen()) {
        delete set;
        return reinterpret_cast<TDnDataSet*>(-1);
    }
    if (prefix == QStringLiteral("ДОК.ТАБЛИЦА."))
        set->SetIndexFields(QStringLiteral("_NPP_"));
    return set;
}

// ---------------------------------------------------------------------------------------------
// Loading

bool TDocument::LoadDocumentById(int id, int journalId)
{
    if (!Loaded)
        return false;
    // Two ways to name a document. With journalId 0, id is the journal record's ID_, and the
    // header is found through its ConnectId with no condition of its own. Otherwise id is the
    // header's own ID_ and journalId names the journal record, so both are selected by condition.
    if (journalId == 0) {
        JournalRecord->AddCondition(QStringLiteral("ID_=") + QString::number(id), true);
        Header->AddCondition(QString(), true);
        Header->ConnectId = id;
    } else {
        Header->AddCondition(QStringLiteral("ID_=") + QString::number(id), true);
        JournalRecord->AddCondition(QStringLiteral("ID_=") + QString::number(journalId), true);
    }
    ConnectId = id;
    bool ok = JournalRecord->Open() && Header->Open();
    for (TDnDataSet* set : {Rows, Extra1, Extra2, Extra3}) {
        if (!set)
            continue;
        set->AddCondition(QString(), true);
        set->ConnectId = id;
        // Open stands before "&& ok" on purpose: the remaining sets are still opened after one has
        // failed, and the failure is kept in the result. The other way round, a first failure
        // would leave the later sets unopened.
        ok = set->Open() && ok;
    }
    if (Rows)
        Rows->SetIndexFields(QStringLiteral("_NPP_"));
    return ok;
}

void TDocument::RefreshDocument()
{
    // Kinds differ in which optional sets they have, hence the null test; the same six sets are
    // written by ApplyDocument.
    for (TDnDataSet* set : {JournalRecord, Header, Rows, Extra1, Extra2, Extra3})
        if (set)
            set->Refresh();
}

// ---------------------------------------------------------------------------------------------
// Writing

bool TDocument::ApplyDocument(bool force)
{
    if (!Loaded)
        return false;
    TDnDataContext* ctx = DnDataContext();
    // True only when this call started the transaction. Inside a transaction begun by a caller it
    // stays false, and finishing is then left to that caller.
    bool own = false;
    try {
        own = ctx && ctx->StartTransaction();
    } catch (const EDnError&) {
        return false;
    }
    bool ok = true;
    // What each part sent, so that a rolled-back write leaves the parts as unsaved as before.
    std::vector<std::pair<TDnDataSet*, cds::Delta>> sent;
    // The parts go in a fixed order, journal record first, and the first refusal stops the
    // sending. A part that failed is not added to sent, so only parts that were really sent are
    // put back later.
    for (TDnDataSet* set : {JournalRecord, Header, Rows, Extra1, Extra2, Extra3}) {
        if (!set)
            continue;
        cds::Delta delta;
        if (!set->ApplyUpdates(force, &delta)) {
            ok = false;
            break;
        }
        sent.emplace_back(set, std::move(delta));
    }
    // The mark is set even when the transaction belongs to a caller, so that the outer level
    // learns of the failure.
    if (!ok && ctx)
        ctx->MarkTransactionFailed();
    // FinishTransaction is called before ok is looked at, because a transaction started here must
    // be ended after a failed sending as well. A failed finish turns a good sending into false.
    if (own)
        ok = ctx->FinishTransaction() && ok;
    // Sending empties the change logs, while the rollback removes the data from the database.
    // Without this step the user's edits would look saved and a second attempt would have nothing
    // to send. In a caller's transaction nothing is put back here, since its end is not decided
    // yet.
    if (!ok && own)
        for (const auto& [set, delta] : sent)
            RestoreChangeLog(set, delta);
    return ok;
}

// Puts the changes a sending took out of the change log back into it, after the transaction that
// wrote them was rolled back: inserted rows are logged as inserted again, modified rows as
// modified from their stored version, deleted rows as deleted.
void TDocument::RestoreChangeLog(TDnDataSet* set, const cds::Delta& delta)
{
    // The method replays each change: logging is switched off to bring the set to the stored
    // state, then on again to repeat the change so that it is logged anew. The order of these
    // switches is what makes the result right.
    cds::ClientDataSet* c = set->ctClientDataSet1;
    if (!c->Active() || delta.records.empty())
        return;
    const int idColumn = delta.FieldIndex(u"ID_");
    // Values are matched to fields by the names in the delta, not by position in the set. Fields
    // that are not of the Data kind are passed over, as they hold no stored value to assign.
    auto assign = [c, &delta](const std::vector<cds::Value>& values) {
        for (std::size_t i = 0; i < delta.fields.size() && i < values.size(); ++i)
            if (cds::Field* f = c->FindField(delta.fields[i].name))
                if (f->Kind() == cds::FieldKind::Data)
                    f->SetValue(values[i]);
    };
    // Without an ID_ column in the delta no row can be found, and inserted and modified records
    // are then skipped rather than applied to a wrong row.
    auto locate = [c, idColumn](const cds::DeltaRecord& r) {
        return idColumn >= 0 && c->Locate(QStringLiteral("ID_"), {r.keyValue(idColumn)});
    };
    // Attached controls are held off while the cursor jumps and rows vanish and return; every path
    // below leads to the line that switches them on again.
    set->SetControlsEnabled(false);
    try {
        for (const cds::DeltaRecord& r : delta.records) {
            if (r.kind == cds::UpdateKind::Inserted) {
                if (!locate(r))
                    continue;
                // The row is present but counts as stored. It is deleted with logging off, so no
                // deletion is recorded, and appended with logging on, so the next sending inserts
                // it again.
                c->SetLogChanges(false);
                c->Delete();
                c->SetLogChanges(true);
                c->Append();
                assign(r.newValues);
                c->Post();
            } else if (r.kind == cds::UpdateKind::Modified) {
                if (!locate(r))
                    continue;
                // The silent edit restores the old values as the stored version and the logged
                // edit repeats the change. Example: a sum went from 100 to 150, so the set holds
                // 150; it is silently set to 100, then edited to 150, and the log again holds 100
                // to 150.
                c->SetLogChanges(false);
                c->Edit();
                assign(r.oldValues);
                c->Post();
                c->SetLogChanges(true);
                c->Edit();
                assign(r.newValues);
                c->Post();
            } else {
                // The row is already gone from the set. It is brought back silently with its old
                // values, and the logged Delete then acts on it, as it is the current row after
                // Post.
                c->SetLogChanges(false);
                c->Append();
                assign(r.oldValues);
                c->Post();
                c->SetLogChanges(true);
                c->Delete();
            }
        }
    } catch (const std::exception&) {
        // The exception may come while logging is off. Left so, later edits of the user would not
        // reach the change log and would never be sent.
        c->SetLogChanges(true);
    }
    set->SetControlsEnabled(true);
}

bool TDocument::Save()
{
    return ApplyDocument(false);
}

// ---------------------------------------------------------------------------------------------
// Rows and sums

int TDocument::NextRowNpp()
{
    // Gives the highest number plus one, not the count plus one: rows numbered 1, 2 and 5 give 6,
    // and gaps are not filled. Without a table of rows, or with an empty one, the answer is 1. The
    // cursor is left on the last row.
    if (!Rows)
        return 1;
    Rows->SetControlsEnabled(false);
    int next = 1;
    if (Rows->RecordCount() > 0) {
        Rows->SetIndexFields(QStringLiteral("_NPP_"));
        Rows->Last();
        next = int(Rows->GetFieldValue(QStringLiteral("_NPP_")).toInt()) + 1;
    }
    Rows->SetControlsEnabled(true);
    return next;
}

// With storedFirst a rate written in the journal record wins unless it is 0; otherwise the
// console's rate for the document's date is taken. Without a console the rate is 1 for a document
// with no currency and 0 for one with a currency, as nothing is known about it.
double TDocument::DocCurrencyRate(bool storedFirst)
{
    const double stored = Number(JournalValue(QStringLiteral("_CURS_")));
    if (storedFirst && stored != 0)
        return stored;
    const int currency = RefIdOf(JournalValue(QStringLiteral("_IDCUR_")));
    TAppConsole* console = AppConsole();
    if (!console)
        return currency == 0 ? 1.0 : 0.0;
    return console->CurrencyRate(currency, false, JournalValue(QStringLiteral("_DOCDATE_")).toDate());
}

// A document without a currency counts as one in the default currency. Without a data context a
// set currency cannot be compared and gives false.
bool TDocument::IsDocDefaultCurrency()
{
    const int currency = RefIdOf(JournalValue(QStringLiteral("_IDCUR_")));
    if (currency == 0)
        return true;
    TDnDataContext* ctx = DnDataContext();
    return ctx && currency == ctx->GeneralOption(QStringLiteral("_IDCUR_")).toInt();
}

bool TDocument::RecalcDocSumFromRows(bool apply)
{
    // No rows means nothing to add up: the journal's sums stay as they are instead of being set to
    // 0.
    if (!Rows || Rows->RecordCount() == 0)
        return true;
    const double rate = DocCurrencyRate(true);
    const bool defaultCurrency = IsDocDefaultCurrency();
    double sum = 0, quantity = 0, vat = 0, sumDefault = 0, vatDefault = 0;
    Rows->SetControlsEnabled(false);
    cds::ClientDataSet* c = Rows->ctClientDataSet1;
    // The loop moves the cursor, so the current row is remembered and restored for whoever is
    // working on it.
    const cds::Bookmark mark = c->GetBookmark();
    // Not every kind's table has these columns, and a missing one counts as 0. Columns are looked
    // up by the bare name, while GetFieldValue takes the name with a leading underscore.
    const bool hasSum = Rows->Columns.FindByName(QStringLiteral("SUM_"));
    const bool hasQty = Rows->Columns.FindByName(QStringLiteral("COL_"));
    const bool hasVat = Rows->Columns.FindByName(QStringLiteral("NDS_"));
    for (c->First(); !c->Eof(); c->Next()) {
        const double rowSum = hasSum ? Number(Rows->GetFieldValue(QStringLiteral("_SUM_"))) : 0;
        const double rowVat = hasVat ? Number(Rows->GetFieldValue(QStringLiteral("_NDS_"))) : 0;
        sum += rowSum;
        vat += rowVat;
        if (hasQty)
            quantity += Number(Rows->GetFieldValue(QStringLiteral("_COL_")));
        // Converted amounts are rounded row by row, so the total equals the sum of the converted
        // rows. Two rows of 1.00 at a rate of 30.126 give 30.13 each and 60.26 together;
        // converting the total would give 60.25.
        if (!defaultCurrency) {
            sumDefault += RoundByFactor(100, rowSum * rate);
            vatDefault += RoundByFactor(100, rowVat * rate);
        }
    }
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    Rows->SetControlsEnabled(true);
    // In the default currency no conversion took place in the loop, so the sums are simply taken
    // over.
    if (defaultCurrency) {
        sumDefault = sum;
        vatDefault = vat;
    }
    sum = RoundByFactor(100, sum);
    vat = RoundByFactor(100, vat);
    sumDefault = RoundByFactor(100, sumDefault);
    vatDefault = RoundByFactor(100, vatDefault);
    // The quantity keeps the four decimals its column holds.
    quantity = RoundByFactor(10000, quantity);
    // Both sides are rounded to four decimals before the comparison, so binary noise such as 0.1 +
    // 0.2 against 0.3 does not count as a change.
    auto same = [this](const char* key, double value) {
        return RoundByFactor(10000, Number(JournalValue(QString::fromLatin1(key)))) == RoundByFactor(10000, value);
    };
    // When the five values agree, the record is not touched: an Edit here would put a change into
    // the log and make an unchanged document look modified.
    if (same("_DOCSUM_", sum) && same("_DOCSUMRUR_", sumDefault) && same("_DOCNDS_", vat)
        && same("_DOCNDSRUR_", vatDefault) && same("_DOCCOL_", quantity))
        return true;
    JournalRecord->Edit();
    JournalRecord->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(sum));
    JournalRecord->SetFieldValue(QStringLiteral("_DOCCOL_"), cds::Value(quantity));
    JournalRecord->SetFieldValue(QStringLiteral("_DOCNDS_"), cds::Value(vat));
    JournalRecord->SetFieldValue(QStringLiteral("_DOCSUMRUR_"), cds::Value(sumDefault));
    JournalRecord->SetFieldValue(QStringLiteral("_DOCNDSRUR_"), cds::Value(vatDefault));
    if (!JournalRecord->Post())
        return false;
    // Without apply the new sums are only posted into the set and wait there for ApplyDocument.
    if (apply)
        return JournalRecord->ApplyUpdates(false);
    return true;
}

// An empty value stands for a missing journal record, so callers can read a field without first
// asking whether a document is there. HeaderValue does the same for the header.
cds::Value TDocument::JournalValue(const QString& key)
{
    if (!JournalRecord || JournalRecord->RecordCount() == 0)
        return {};
    return JournalRecord->GetFieldValue(key);
}

cds::Value TDocument::HeaderValue(const QString& key)
{
    if (!Header || Header->RecordCount() == 0)
        return {};
    return Header->GetFieldValue(key);
}

// Expects the bare column name, such as "IDKAG_", whereas HeaderValue takes "_IDKAG_".
bool TDocument::HeaderHas(const QString& columnName) const
{
    return Header && Header->Columns.FindByName(columnName) != nullptr;
}

// The side is the tail of the column names: "KS_" reads the account from _IDACCKS_ and its
// analytics from _IDANL1KS_ to _IDANL5KS_. The account's setup tells what each level holds; if
// level 2 is the catalogue of СПРАВОЧНИК.КОНТРАГЕНТЫ, the party is _IDANL2KS_. The outputs change
// only on a match, so results of an earlier call survive where this side has nothing.
void TDocument::FindPartyOnSide(const QString& side, int& party, int& contract, int& settlement)
{
    const int account = RefIdOf(HeaderValue(QStringLiteral("_IDACC") + side));
    if (account == 0 || !DocAccount)
        return;
    DocAccount->SetAccountId(account);
    const int kagBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    const int dogBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    for (int level = 1; level <= 5; ++level) {
        // A level with no kind set is skipped, so it can never be taken for one of the two
        // catalogues.
        const int kind = DocAccount->GetSubcontoKind(level);
        if (kind == 0)
            continue;
        const int value = RefIdOf(HeaderValue(QStringLiteral("_IDANL%1").arg(level) + side));
        if (kind == kagBook) {
            settlement = account;
            party = value;
        } else if (kind == dogBook) {
            settlement = account;
            contract = value;
        }
    }
}

bool TDocument::UpdateJournalRecord()
{
    if (!Loaded || JournalRecord->RecordCount() == 0)
        return false;
    const QString info = Header->JournalInfoText();
    // Each group of journal fields is compared before it is edited. This keeps HasChanges at the
    // end meaningful: an up-to-date journal record causes no writing.
    if (Text(JournalValue(QStringLiteral("_JINFO_"))) != info.trimmed()) {
        JournalRecord->Edit();
        JournalRecord->SetFieldValue(QStringLiteral("_JINFO_"), cds::Value(info));
        JournalRecord->Post();
    }
    int party = 0, contract = 0, settlement = 0;
    if (HeaderHas(QStringLiteral("IDACCKS_")))
        FindPartyOnSide(QStringLiteral("KS_"), party, contract, settlement);
    // The second side is searched when either value is still missing. It may replace a party found
    // on the first side if it has one of its own.
    if ((party == 0 || contract == 0) && HeaderHas(QStringLiteral("IDACCBS_")))
        FindPartyOnSide(QStringLiteral("BS_"), party, contract, settlement);
    // When the accounts name no party, the header's own column decides, even if it holds 0; the
    // journal's present value is kept for kinds whose header lacks the column. The contract
    // follows the same rule below.
    if (party == 0) {
        party = RefIdOf(JournalValue(QStringLiteral("_IDKAG_")));
        if (HeaderHas(QStringLiteral("IDKAG_")))
            party = RefIdOf(HeaderValue(QStringLiteral("_IDKAG_")));
    }
    if (contract == 0) {
        contract = RefIdOf(JournalValue(QStringLiteral("_IDDOG_")));
        if (HeaderHas(QStringLiteral("IDDOG_")))
            contract = RefIdOf(HeaderValue(QStringLiteral("_IDDOG_")));
    }
    if (settlement == 0)
        settlement = RefIdOf(JournalValue(QStringLiteral("_IDACCKAG_")));
    const bool bank = Kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА");
    // For these two kinds the first row of operation type "1" or "5" decides. A bank statement
    // takes party and settlement account from it, an advance report only the account, from the
    // other side's column. If no row qualifies, the values from the row are 0 and replace what was
    // found above.
    if ((bank || Kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ")) && Rows) {
        cds::ClientDataSet* c = Rows->ctClientDataSet1;
        const cds::Bookmark mark = c->GetBookmark();
        int rowParty = 0, rowAccount = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            const QString type = Text(Rows->GetFieldValue(QStringLiteral("_TYPEOPER_")));
            if (type == QLatin1String("1") || type == QLatin1String("5")) {
                rowParty = RefIdOf(Rows->GetFieldValue(QStringLiteral("_IDKAG_")));
                rowAccount = RefIdOf(Rows->GetFieldValue(bank ? QStringLiteral("_IDACCKS_") : QStringLiteral("_IDACCBS_")));
                break;
            }
        }
        if (c->BookmarkValid(mark))
            c->GotoBookmark(mark);
        if (bank)
            party = rowParty;
        settlement = rowAccount;
    }
    if (RefIdOf(JournalValue(QStringLiteral("_IDKAG_"))) != party || RefIdOf(JournalValue(QStringLiteral("_IDDOG_"))) != contract
        || RefIdOf(JournalValue(QStringLiteral("_IDACCKAG_"))) != settlement) {
        JournalRecord->Edit();
        JournalRecord->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(party));
        JournalRecord->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(contract));
        JournalRecord->SetFieldValue(QStringLiteral("_IDACCKAG_"), cds::Value(settlement));
        JournalRecord->Post();
    }
    if (HeaderHas(QStringLiteral("IDSCLAD_"))) {
        static const QStringList stock = {QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
                                          QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")};
        // The four stock kinds keep store and person in _IDSCLAD_ and _IDMOL_ of the journal;
        // other kinds with a store column use the separate pair _IDOSSCLAD_ and _IDOSMOL_, though
        // the header columns read are the same.
        const bool isStock = stock.contains(Kind);
        const QString store = isStock ? QStringLiteral("_IDSCLAD_") : QStringLiteral("_IDOSSCLAD_");
        const QString person = isStock ? QStringLiteral("_IDMOL_") : QStringLiteral("_IDOSMOL_");
        const int s = RefIdOf(HeaderValue(QStringLiteral("_IDSCLAD_")));
        const int m = HeaderHas(QStringLiteral("IDMOL_")) ? RefIdOf(HeaderValue(QStringLiteral("_IDMOL_"))) : 0;
        if (RefIdOf(JournalValue(store)) != s || RefIdOf(JournalValue(person)) != m) {
            JournalRecord->Edit();
            JournalRecord->SetFieldValue(store, cds::Value(s));
            JournalRecord->SetFieldValue(person, cds::Value(m));
            JournalRecord->Post();
        }
    }
    // Sends the whole document, so pending changes of header and rows go along with the journal
    // record. The return value says that there was something to send.
    if (JournalRecord->HasChanges()) {
        ApplyDocument(false);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Print values, journals, printing: their own units complete these.

void TDocument::PrintDocument()
{
    TPrintDocument printer;
    printer.Print(RefIdOf(JournalValue(QStringLiteral("_ID_"))), KindId, RefIdOf(JournalValue(QStringLiteral("_IDHOPER_"))));
}

// Returns a reference, so another unit installs its function by assigning to the result. The
// function-local static exists from the first call on, which makes the order of static
// initialisation between units irrelevant. While nothing is installed, PrintEntriesCertificate
// does nothing.
std::function<void(TDocument*)>& TDocument::EntriesCertificateHook()
{
    static std::function<void(TDocument*)> hook;
    return hook;
}

void TDocument::PrintEntriesCertificate()
{
    if (EntriesCertificateHook())
        EntriesCertificateHook()(this);
}


// ---------------------------------------------------------------------------------------------
// Checks and posting

// Posting, building entries and carrying journal values into them: uDocumentPosting.cpp.

double TDocument::ContractVatRate(bool isReceipt, int contractId, int& lastDocumentId)
{
    // The list version answers for each id it was asked about, so a contract without documents
    // comes back with rate 0 and last document 0.
    const TContractVat answer = ContractVatRates(isReceipt, {contractId}).value(contractId);
    lastDocumentId = answer.LastDocumentId;
    return answer.Rate;
}

QHash<int, TDocument::TContractVat> TDocument::ContractVatRates(bool isReceipt, const QList<int>& contractIds)
{
    static const QStringList receipts = {QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
                                         QStringLiteral("ПОСТУПЛЕНИЕ_ОС")};
    static const QStringList disposals = {QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
                                          QStringLiteral("РЕАЛИЗАЦИЯ_ОС")};
    struct TSums
    {
        double Net = 0, Vat = 0;
        int Last = 0;
    };
    QHash<int, TSums> sums;
    QList<cds::Value> ids;
    // Repeated ids are dropped, and each contract gets a zero entry at once. That entry both
    // guarantees an answer and serves as the filter for the journal rows below.
    for (int id : contractIds)
        if (!sums.contains(id)) {
            sums.insert(id, TSums());
            ids << cds::Value(id);
        }
    TDnDataSet* kinds = DocumentKinds();
    const QStringList& wanted = isReceipt ? receipts : disposals;
    // The engine takes a limited list in one condition: the contracts go in parts.
    constexpr int kPart = 1000;
    // With 2500 contracts the parts are 1000, 1000 and 500, as mid stops at the end of the list. A
    // contract falls into exactly one part, so its sums and its last document come from a single
    // pass. Without the data set of kinds the loop does not run and the rates stay 0.
    for (qsizetype from = 0; kinds && from < ids.size(); from += kPart) {
        TJournalDoc journal(this, QString());
        if (!journal.Loaded)
            break;
        journal.MainDataSet->AddCondition(SqlText::InList(QStringLiteral("IDDOG_"), ids.mid(from, kPart)), true);
        if (!journal.MainDataSet->Open())
            break;
        // The order by document date matters for Last: it is overwritten by each matching
        // document, so the latest one remains.
        journal.MainDataSet->SetIndexFields(QStringLiteral("_docdate_;doctime_;docnum_"));
        TDnDataSet* set = journal.MainDataSet;
        cds::ClientDataSet* c = set->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            if (!kinds->LocateRecord(QStringLiteral("_ID_"), set->GetFieldValue(QStringLiteral("_IDCODE_")), false,
                                     cds::LocateDefault))
                continue;
            // The condition selects by contract alone; the kind is checked here, so that receipts
            // and disposals of one contract do not mix.
            if (!wanted.contains(Text(kinds->GetFieldValue(QStringLiteral("_KIND_")))))
                continue;
            auto it = sums.find(RefIdOf(set->GetFieldValue(QStringLiteral("_IDDOG_"))));
            if (it == sums.end())
                continue;
            it->Last = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
            const double sum = Number(set->GetFieldValue(QStringLiteral("_DOCSUM_")));
            const double tax = Number(set->GetFieldValue(QStringLiteral("_DOCNDS_")));
            it->Net += sum;
            // The flag marks a document sum that includes the tax, which is then taken out of the
            // net. A sum of 120 with tax 20 adds 100 to Net and 20 to Vat, and the rate comes out
            // as 20.
            if (RefFlagOf(set->GetFieldValue(QStringLiteral("_ISVTCNDS_"))))
                it->Net -= tax;
            it->Vat += tax;
        }
    }
    QHash<int, TContractVat> answer;
    // The rate is the average over the contract's documents, weighted by their sums. A net that
    // rounds to 0.00 gives the rate 0, which also avoids dividing by zero.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        answer.insert(it.key(), {RoundByFactor(100, it->Net) != 0 ? RoundByFactor(100, it->Vat / it->Net * 100) : 0,
                                 it->Last});
    return answer;
}

void SetInvoiceCorrAccount(TDocument* invoice, TDocument* source, bool toRows)
{
    if (!invoice || !source || !invoice->Loaded || !source->Loaded)
        return;
    // The invoice's header or the current row of its table is filled; the caller places the cursor
    // on the intended row beforehand.
    TDnDataSet* target = toRows ? invoice->Rows : invoice->Header;
    if (!target)
        return;
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    auto fromHeader = [source](const char* key) { return source->HeaderValue(QString::fromLatin1(key)); };
    // Reads the source's current row, not a search over its rows. Without rows it gives 0, which
    // leaves the analytic field unset rather than failing.
    auto fromRow = [source](const char* key) {
        return source->Rows && source->Rows->RecordCount() > 0 ? source->Rows->GetFieldValue(QString::fromLatin1(key)) : cds::Value(0);
    };
    // The leading space is part of the code searched for. A result of 0 is treated below as the
    // account being absent, and Account9102Id is used instead.
    const int account9103 = AccountIdByCode(QStringLiteral(" 91.03"));
    std::vector<std::pair<QString, cds::Value>> values;
    const QString& kind = source->Kind;
    if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ")) {
        values = {{QStringLiteral("_IDACCKS_"), cds::Value(console->Account1903Id)}, {QStringLiteral("_IDANL1KS_"), fromHeader("_IDANL1KS_")}};
    } else if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ОС")) {
        values = {{QStringLiteral("_IDACCKS_"), cds::Value(console->Account1901Id)}, {QStringLiteral("_IDANL1KS_"), fromHeader("_IDANL1KS_")}};
    } else if (kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС") || kind == QStringLiteral("ВЫБЫТИЕ_МПЗ")) {
        if (account9103 != 0)
            values = {{QStringLiteral("_IDACCKS_"), cds::Value(account9103)}, {QStringLiteral("_IDANL1KS_"), fromRow("_IDANL1DS_")}};
        else
            values = {{QStringLiteral("_IDACCKS_"), cds::Value(console->Account9102Id)}, {QStringLiteral("_IDANL1KS_"), fromHeader("_IDANL1DS_")}};
    } else if (kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")) {
        const int rowAccount = RefIdOf(fromRow("_IDACCBS_"));
        // The test for 0 comes first, so that a row without an account cannot match a console
        // account whose id is 0 as well.
        if (rowAccount != 0 && rowAccount == console->Account9101Id) {
            values = {{QStringLiteral("_IDACCKS_"), cds::Value(account9103 != 0 ? account9103 : console->Account9102Id)},
                      {QStringLiteral("_IDANL1KS_"), fromRow("_IDANL1BS_")}};
        } else if (rowAccount != 0 && rowAccount == console->Account900101Id) {
            values = {{QStringLiteral("_IDACCKS_"), cds::Value(console->Account9003Id)},
                      {QStringLiteral("_IDANL1KS_"), fromRow("_IDANL1BS_")},
                      {QStringLiteral("_IDANL2KS_"), fromRow("_IDANL2BS_")}};
        } else {
            values = {{QStringLiteral("_IDACCKS_"), cds::Value(console->Account9003Id)},
                      {QStringLiteral("_IDANL1KS_"), fromRow("_IDANL1DS_")},
                      {QStringLiteral("_IDANL2KS_"), fromRow("_IDANL2DS_")}};
        }
    }
    // Source kinds not handled above leave the invoice untouched, without an Edit that would mark
    // it as changed.
    if (values.empty())
        return;
    target->Edit();
    for (const auto& [key, value] : values)
        target->SetFieldValue(key, value);
    // The values are posted into the set but not sent to the database; that is left to a later
    // write of the invoice.
    target->Post();
}
