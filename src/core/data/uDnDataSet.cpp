// TDnDataSet: creation, the dictionary operations, opening, refresh, filters and the table lock.
#include "core/data/uDnDataSet.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDataStorage.h"
#include "core/data/uLastRowsReader.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfOfdLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <memory>
#include <utility>

using namespace DataLayer;

namespace {

// Rows a list reads at a time: a screen of rows and more.
constexpr int kListPacketRows = 100;

// Whether the record being posted is a new record of a file-kept set that the post numbers.
bool NumberedByPost(TDnDataSet* set)
{
    // The answer depends on ID_ before the post fills it in. A null or zero ID_ on an inserted
    // record counts as not yet numbered; a record that already carries a number, or a set without
    // an ID_ column, gives false.
    const cds::Field* id = set->ctClientDataSet1->FindField(QStringLiteral("ID_"));
    return id && set->StorageKind == QLatin1String("CDS") && set->ctClientDataSet1->State() == cds::DataSetState::Insert
           && (id->IsNull() || id->AsInteger() == 0);
}

// A new record of a file-kept set that the set's filter does not pass (a list of another owner,
// an element form's selection by "ID_ = 0") stays in the set as its current record until the set
// is opened again: it is the record being edited, and an edit of a set that shows no record
// would insert another one instead.
void KeepPostedRecordInView(TDnDataSet* set, qint64 numbered)
{
    // A zero number means the post numbered nothing. Without an active filter that has text, the
    // new record cannot be hidden, so both cases leave early.
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    if (numbered == 0 || !rows->Filtered() || IsBlank(rows->Filter()))
        return;
    // If the current row already is the posted record, the filter passes it and stays as it was.
    // An empty view or another current row means the record was filtered out.
    const cds::Field* id = rows->FindField(QStringLiteral("ID_"));
    if (!id || (!rows->IsEmpty() && id->AsInteger() == numbered))
        return;
    // The old filter goes into parentheses so that the added "or" applies to it as a whole: OWNER_
    // = 5 with record 17 becomes (OWNER_ = 5) or (ID_ = 17). Only the rows' filter is widened, not
    // the Filter or Condition members, so the next PrepareSelect sets the plain filter again.
    rows->SetFilter(QLatin1Char('(') + rows->Filter() + QStringLiteral(") or (ID_ = ") + QString::number(numbered)
                    + QLatin1Char(')'));
    rows->Locate(QStringLiteral("ID_"), {cds::Value(numbered)}, cds::LocateDefault);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDnDataSetCollection, TDnTimer

TDnDataSet* TDnDataSetCollection::Find(const QString& name) const
{
    // Names are compared exactly and the first match wins. The result is null both for an unknown
    // name and for an entry whose data set pointer is empty.
    for (const auto& item : *this)
        if (item.Name == name)
            return item.DataSet.data();
    return nullptr;
}

// Polls every 100 ms for the end of busy work. The constructor does not start the timer; whoever
// needs the cursor restored later has to start it.
TDnTimer::TDnTimer(QObject* parent)
    : QTimer(parent)
{
    setObjectName(QStringLiteral("tmpTimerCursorSemaphor"));
    setInterval(100);
    connect(this, &QTimer::timeout, this, &TDnTimer::RestoreCursor);
}

// The application object owns the timer and deletes it. The QPointer then turns null, so no
// dangling pointer is returned. Without an application object the result is null, and callers must
// allow for that.
TDnTimer* TDnTimer::Instance()
{
    static QPointer<TDnTimer> timer;
    if (!timer && QCoreApplication::instance())
        timer = new TDnTimer(QCoreApplication::instance());
    return timer.data();
}

// While work is still going on, the timer keeps running and asks again at the next tick. The first
// idle tick restores the cursor and stops the timer.
void TDnTimer::RestoreCursor()
{
    if (Busy())
        return;
    RestoreDefaultCursor();
    stop();
}

// ---------------------------------------------------------------------------------------------
// Creation

TDnDataSet::TDnDataSet(QObject* owner, const QString& tableKey, int connectId, bool gridLookups,
                       bool allLookups)
    : QObject(owner)
    , ConnectId(connectId)
    , GridLookups(gridLookups)
    , AllLookups(allLookups)
{
    // Created before anything can fail, so the pointer is valid even when the constructor returns
    // early below.
    ctClientDataSet1 = new cds::ClientDataSet(this);
    ctClientDataSet1->setObjectName(QStringLiteral("ctClientDataSet1"));

    TDnDataContext* ctx = Context();
    // The key is substituted before the dictionary lookup, so TableKey holds the key in use, which
    // may differ from the one passed in.
    TableKey = DataDictionary::SubstituteTableKey(tableKey, ctx && ctx->BudgetMode());
    const TDictTableRow* row = ctx ? ctx->Dictionary().FindTable(TableKey) : nullptr;
    // Reached for an unknown key and also when there is no data context. IsReady then stays false,
    // which makes OpenRows refuse to open the set.
    if (!row) {
        ShowMessageBox(TableKey, QStringLiteral("Неверный идентификатор БД!"), MB_ICONERROR);
        return;
    }
    TableName = row->CODE_;
    TableNumber = row->ID_;
    PerUser = row->TABLETYPE_ == 3;

    TStorageSwitches sw;
    sw.DatabaseKind = ctx->DatabaseKind();
    sw.ProgramFolder = ctx->ProgramFolder();
    sw.UserFolder = ctx->UserFolder();
    sw.BudgetMode = ctx->BudgetMode();
    sw.ChartSnapshotOn = ctx->ChartSnapshotOn();
    sw.FileMode = ctx->FileMode();
    // The place of the rows follows from the table key, its dictionary row and the switches
    // collected above. StorageKind, taken from the result, decides in most methods below between a
    // file-kept set ("CDS") and one read through a provider.
    const TTableStorage storage = DataDictionary::ResolveStorage(TableKey, *row, sw);
    StorageKind = storage.StorageKind;
    Connection = storage.Connection;
    FileMode = storage.FileMode;
    ChartSnapshot = storage.ChartSnapshot;

    FSelectText = QStringLiteral("SELECT * FROM ") + TableName;
    // A file-kept set without a file name lives in memory only: OpenClientDataSet creates it
    // empty, and Refresh leaves its rows alone.
    if (StorageKind == QLatin1String("CDS"))
        ctClientDataSet1->SetFileName(storage.FileName.isEmpty() ? QString() : ExistingFileName(storage.FileName));
    else
        ctClientDataSet1->SetCommandText(FSelectText);

    // The column descriptions must be there first, since the lookup sets are created from their
    // references.
    Columns = ctx->Dictionary().BuildDescriptions(TableNumber, InterbaseConfiguration());
    CreateLookupDataSetsAtCreation();

    LockFile = ctx->DataFolder() + TableName + QStringLiteral(".LCK");
    ctClientDataSet1->AfterInsert = [this](cds::ClientDataSet&) { ctClientDataSet1AfterInsert(); };
    // The identifier a file-kept set's new record takes while it is posted (0 for other posts).
    auto numbered = std::make_shared<qint64>(0);
    // Both handlers share the number through the shared pointer: BeforePost writes it and
    // AfterPost consumes it.
    ctClientDataSet1->BeforePost = [this, numbered](cds::ClientDataSet&) {
        *numbered = 0;
        // Asked before ctClientDataSet1BeforePost runs, because that call gives the record its
        // ID_. Asked afterwards, the record would no longer look unnumbered and the number would
        // be lost.
        const bool numbering = NumberedByPost(this);
        ctClientDataSet1BeforePost();
        if (numbering)
            *numbered = ctClientDataSet1->FieldByName(QStringLiteral("ID_"))->AsInteger();
    };
    ctClientDataSet1->AfterPost = [this, numbered](cds::ClientDataSet&) {
        // The exchange resets the number to zero, so it is used for one post only.
        KeepPostedRecordInView(this, std::exchange(*numbered, 0));
    };
    ctClientDataSet1->OnReconcileError = [this](const cds::DeltaRecord& r, const cds::UpdateError& e) {
        return ctClientDataSet1ReconcileError(r, e);
    };
    // Set last, so that it is true only for a set whose table was found and whose columns and
    // handlers are in place.
    IsReady = true;
}

TDnDataSet* TDnDataSet::CreateForTable(QObject* owner, const QString& tableKey, int connectId,
                                       bool gridLookups, bool allLookups)
{
    return new TDnDataSet(owner, tableKey, connectId, gridLookups, allLookups);
}

// Releases the lock, then the rows, then the lookup sets. The client data set is deleted here by
// hand, because as a child object it would otherwise outlive the providers and other members it
// reads through.
TDnDataSet::~TDnDataSet()
{
    UnlockTable();
    // The rows go first: the client data set still reads through its provider and looks up in
    // the lookup sets while it closes (a file set writes its file).
    if (ctClientDataSet1) {
        // An error while closing is dropped, since an exception leaving a destructor would end the
        // program.
        try {
            ctClientDataSet1->Close();
        } catch (const cds::Error&) {
        }
        delete ctClientDataSet1;
        ctClientDataSet1 = nullptr;
    }
    FreeLookupDataSets();
}

void TDnDataSet::CreateLookupDataSetsAtCreation()
{
    const bool interbase = InterbaseConfiguration();
    for (const auto& col : Columns) {
        if (IsBlank(col.TypeTXT))
            continue;
        // Lookup sets are made for every referencing column with AllLookups, but with GridLookups
        // alone only for those marked as grid columns.
        if (!((GridLookups && col.IsColumn == QLatin1String("1")) || AllLookups))
            continue;
        QString refKey = col.TypeTXT;
        int connect = 0;
        const cds::Value skind = CatalogueValue(QStringLiteral("KIND_"), refKey, QStringLiteral("SKIND_"));
        // A reference with a non-blank SKIND_ is served by the table of that other key, and its
        // own ID_ becomes the connection number. For example, a reference A with SKIND_ B and ID_
        // 7 gives a set for table B with ConnectId 7.
        if (!IsBlank(skind.toString())) {
            connect = int(CatalogueValue(QStringLiteral("KIND_"), refKey, QStringLiteral("ID_")).toInt());
            refKey = skind.toString().trimmed();
        }
        if (!LookupDataSets)
            LookupDataSets = std::make_unique<TDnDataSetCollection>();
        // Both lookup switches are off, so a lookup set creates no lookup sets of its own. This
        // ends the recursion even where tables refer to each other.
        auto* lookup = CreateForTable(this, refKey, connect, false, false);
        LookupDataSets->append({col.Field_Name, lookup});
        // On InterBase these sets read one row per packet instead of the whole table; the key
        // named here is exempt.
        if (interbase && refKey != QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"))
            lookup->SetFetchAll(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Dictionary operations

void TDnDataSet::ShowUnresolved(const QString& key) const
{
    ShowMessageBox(key + QStringLiteral(" [") + TableKey + QLatin1Char(']'),
                   QStringLiteral("Идентификатор не определен!"), MB_ICONERROR);
}

// An unresolved key is reported to the user here, so callers only test the returned name for
// emptiness and show no message of their own.
QString TDnDataSet::FieldNameByKey(const QString& key)
{
    bool unresolved = false;
    const QString name = DataDictionary::ResolveFieldKey(Columns, key, &unresolved);
    if (unresolved)
        ShowUnresolved(key);
    return name;
}

// The pointer leads into Columns and must not be kept across LoadStructureFromFieldDefs, which
// replaces the collection.
const TStructureTableCollectionItem* TDnDataSet::ColumnOfKey(const QString& key)
{
    const QString name = FieldNameByKey(key);
    return name.isEmpty() ? nullptr : Columns.FindByName(name);
}

// The property name is matched without regard to case. An unknown column, an unknown property and
// an empty value all give an empty string, so the caller cannot tell them apart.
QString TDnDataSet::GetFieldProperty(const QString& property, const QString& columnName) const
{
    const auto* item = Columns.FindByName(columnName);
    if (!item)
        return {};
    const QString p = property.toUpper();
    if (p == QLatin1String("KIND"))
        return item->KIND;
    if (p == QLatin1String("COLUMN"))
        return item->Column;
    if (p == QLatin1String("TYPETXT"))
        return item->TypeTXT;
    if (p == QLatin1String("DEFVALUE"))
        return item->DefValue;
    if (p == QLatin1String("FIELD_NAME"))
        return item->Field_Name;
    if (p == QLatin1String("FIELD_DEC"))
        return QString::number(item->Field_Dec);
    if (p == QLatin1String("ISCOLUMNEDITINGRID"))
        return item->IsColumnEditInGrid;
    if (p == QLatin1String("ISDEFCOL"))
        return item->IsDefCol;
    return {};
}

// Changes the description in memory only; lookup sets already created are not touched. Removing
// the reference also clears the grid column mark, while setting one leaves that mark as it is.
bool TDnDataSet::SetFieldReference(const QString& columnName, const QString& tableKey)
{
    auto* item = Columns.FindByName(columnName);
    if (!item)
        return false;
    item->TypeTXT = tableKey;
    if (tableKey.isEmpty())
        item->IsColumn = QStringLiteral("0");
    return true;
}

// Builds the column descriptions from the fields of the data set instead of the dictionary. What
// the dictionary alone supplies, such as references to other tables, is gone afterwards.
void TDnDataSet::LoadStructureFromFieldDefs()
{
    TStructureTableCollection result;
    auto& defs = const_cast<cds::FieldDefs&>(ctClientDataSet1->GetFieldDefs());
    cds::FieldDefs changed = defs;
    bool precisionChanged = false;
    for (auto& def : changed) {
        TStructureTableCollectionItem item;
        item.Field_Name = def.name.toUpper();
        switch (def.type) {
        case cds::FieldType::String:
            item.Field_Type = QStringLiteral("C");
            item.Field_Len = def.size;
            break;
        case cds::FieldType::Integer:
            item.Field_Type = QStringLiteral("N");
            item.Field_Len = 15;
            item.DefValue = QStringLiteral("0");
            break;
        case cds::FieldType::Float:
            item.Field_Type = QStringLiteral("N");
            item.Field_Len = 15;
            // A precision of 15 is replaced by two decimals, and other values are kept: 15 gives
            // Field_Dec 2, while 4 stays 4. The change is made in the copy and carried to the data
            // set further down.
            if (def.precision == 15) {
                def.precision = 2;
                precisionChanged = true;
            }
            item.Field_Dec = def.precision;
            item.DefValue = QStringLiteral("0");
            break;
        case cds::FieldType::Date:
        case cds::FieldType::DateTime:
            item.Field_Type = QStringLiteral("D");
            item.Field_Len = 8;
            break;
        // Fields of other types are still added, with their name but without a type, length or
        // default set here.
        default:
            break;
        }
        result.append(item);
    }
    // The definitions are replaced only while the set is closed. Field objects that already exist
    // keep their own precision, so they are updated one by one in either state.
    if (precisionChanged) {
        if (!ctClientDataSet1->Active())
            ctClientDataSet1->SetFieldDefs(changed);
        for (const auto& def : changed)
            if (cds::Field* f = ctClientDataSet1->FindField(def.name))
                if (f->DataType() == cds::FieldType::Float)
                    f->precision = def.precision;
    }
    Columns = result;
}

// ---------------------------------------------------------------------------------------------
// The selection

TSelectionResult TDnDataSet::PrepareSelect()
{
    // Gathers the set's state and the user's options, lets Selection::Prepare build the statement
    // or filter, and hands the result to the client data set. It runs at each opening, so changes
    // to Condition, Filter or the order made in between take effect then.
    TDnDataContext* ctx = Context();
    TSelectionState state;
    state.TableKey = TableKey;
    state.TableName = TableName;
    state.StorageKind = StorageKind;
    state.FieldList = FieldList;
    state.OrderColumns = OrderColumns;
    state.GroupColumns = GroupColumns;
    // The database orders the rows only by columns of the table.
    QStringList ascending, descending;
    // IndexFields "DATE_;ID_" gives "DATE_, ID_" ascending and "DATE_ DESC, ID_ DESC" descending.
    // A name that is no column of the table leaves an empty entry as a mark.
    for (const QString& column : IndexFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const bool known = Columns.FindByName(column.trimmed().toUpper());
        ascending << (known ? column.trimmed() : QString());
        descending << (known ? column.trimmed() + QStringLiteral(" DESC") : QString());
    }
    // Reading in packets needs an order the database itself can produce. One empty entry in the
    // list, no order at all or a file-kept set means the rows are read whole.
    const bool inPackets = FListStart != TListStart::AllRows && StorageKind != QLatin1String("CDS")
                           && !ascending.isEmpty() && !ascending.contains(QString());
    const bool lastRowsFirst = inPackets && FListStart == TListStart::LastRows;
    FOrderFromEnd = descending.join(QStringLiteral(", "));
    // In packets this order replaces the one given by SetOrderBy, because the rows must arrive in
    // the order the client set keeps them in.
    if (inPackets)
        state.OrderColumns = lastRowsFirst ? FOrderFromEnd : ascending.join(QStringLiteral(", "));
    // A Firebird list ordered by a date first is read by date windows through the date's index.
    FLastRowsDateColumn.clear();
    if (lastRowsFirst && StorageKind == QLatin1String("INTERBASE")) {
        const QString first = IndexFields.section(QLatin1Char(';'), 0, 0).trimmed().toUpper();
        const TStructureTableCollectionItem* column = Columns.FindByName(first);
        if (column && column->Field_Type == QLatin1String("D"))
            FLastRowsDateColumn = first;
    }
    state.Condition = Condition;
    state.AggregateCondition = AggregateCondition;
    state.Filter = Filter;
    state.ConnectId = ConnectId;
    state.PerUser = PerUser;
    TSelectionEnv env;
    if (ctx) {
        env.Restrictions = !ctx->NoRestrictions();
        env.BudgetMode = ctx->BudgetMode();
        env.IsBT = ctx->GeneralOption(QStringLiteral("_ISBT_"));
        env.IsBU = ctx->GeneralOption(QStringLiteral("_ISBU_"));
        env.IsAU = ctx->GeneralOption(QStringLiteral("_ISAU_"));
        env.BeginDate = ctx->UserOptionDate(QStringLiteral("_BDATEJUR_"));
        env.EndDate = ctx->UserOptionDate(QStringLiteral("_EDATEJUR_"));
        env.UserId = ctx->CurrentUserId();
    }
    TSelectionResult r = Selection::Prepare(state, env);
    // The condition is taken back from the state, so whatever Prepare leaves there is also what
    // later calls add to.
    Condition = state.Condition;
    // The filter is only stored here and stays switched off; OpenRows turns it on once the rows
    // are open, if the selection asks for it.
    if (StorageKind == QLatin1String("CDS")) {
        ctClientDataSet1->SetFiltered(false);
        ctClientDataSet1->SetFilter(r.ClientFilter);
    } else {
        FSelectText = r.Statement;
        if (!r.ConnectTerm.Literal.isEmpty())
            AddBoundTerm(QStringLiteral("CONNECT_"), r.ConnectTerm.Literal, r.ConnectTerm.Bound, r.ConnectTerm.Value);
        // Terms no longer in the condition are forgotten.
        std::vector<TBoundTerm> used;
        // Produces a second statement in which known terms are replaced by parameters, along with
        // their values. The literal statement is kept as well, since BindSelectParams falls back
        // to it.
        FBoundSelectText = Selection::BindTerms(r.Statement, FBoundTerms, &FBoundParams, &used);
        FBoundTerms = std::move(used);
        ctClientDataSet1->SetCommandText(r.Statement);
    }
    ctClientDataSet1->SetProviderOrder(inPackets ? IndexFields : QString(), lastRowsFirst);
    // For a list opened with AllRows the packet size is left alone, so an earlier SetFetchAll
    // still holds. Other lists get packets of 100 rows, or all rows (-1) if packets are not
    // possible.
    if (FListStart != TListStart::AllRows)
        ctClientDataSet1->SetPacketRecords(inPackets ? kListPacketRows : -1);
    ctClientDataSet1->SetIndexFieldNames(IndexFields);
    return r;
}

void TDnDataSet::AddCondition(const QString& text, bool clearFirst, const QString& joiner)
{
    if (clearFirst)
        Condition.clear();
    Condition = Selection::AppendCondition(Condition, text, joiner);
}

bool TDnDataSet::AddFieldCondition(const QString& key, const cds::Value& value, const QString& op,
                                   const QString& joiner, bool openNow)
{
    const QString column = FieldNameByKey(key);
    if (column.isEmpty())
        return false;
    // A null value cannot be compared in this way, so it is reported and the condition stays
    // unchanged.
    bool isNull = false;
    const QString text = SqlText::Value(value, &isNull);
    if (isNull) {
        ShowMessageBox(QStringLiteral("Тип variant = null!"), QStringLiteral("Выборка не сформирована"),
                       MB_ICONERROR);
        return false;
    }
    // With column OWNER_, the operator "=" and the number 12, the condition gains OWNER_=12. The
    // term recorded below pairs (OWNER_=12) with (OWNER_=?) and the value 12.
    AddCondition(column + op + text, false, joiner);
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                         QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")};
    // Only integers and dates with a plain comparison are bound here. Text values and other
    // operators stay as literals in the statement.
    const bool typed = value.kind() == cds::Value::Kind::Int || value.kind() == cds::Value::Kind::Date;
    if (typed && comparisons.contains(op.trimmed()))
        AddBoundTerm(column, QLatin1Char('(') + column + op + text + QLatin1Char(')'),
                     QLatin1Char('(') + column + op + QStringLiteral("?)"), value);
    // The result is that of the opening. Without openNow it is false even though the condition has
    // been added, so it does not tell whether the key was resolved.
    return openNow ? Open() : false;
}

// Returns the literal term for the caller to place in a condition and records its bound form:
// OWNER_ and 12 give (OWNER_=12) and (OWNER_=?). The text must go into the condition unchanged,
// because terms are recognised by their literal.
QString TDnDataSet::IdTerm(const QString& column, qint64 id)
{
    const QString literal = QLatin1Char('(') + column + QLatin1Char('=') + QString::number(id) + QLatin1Char(')');
    AddBoundTerm(column, literal, QLatin1Char('(') + column + QStringLiteral("=?)"), cds::Value(id));
    return literal;
}

// Works like IdTerm for a text value, which SqlText::Quote turns into a literal while the bound
// form carries the raw text.
QString TDnDataSet::TextTerm(const QString& column, const QString& text)
{
    const QString literal = QLatin1Char('(') + column + QLatin1Char('=') + SqlText::Quote(text) + QLatin1Char(')');
    AddBoundTerm(column, literal, QLatin1Char('(') + column + QStringLiteral("=?)"), cds::Value(text));
    return literal;
}

void TDnDataSet::AddBoundTerm(const QString& column, const QString& literal, const QString& bound,
                              const cds::Value& value)
{
    // Bound only where the value is of the column's kind: a number of a number column (a text
    // column compares a written number otherwise than a bound one), a text of a text column, a
    // date of a date column (the database then reads the day itself, not a text in one format).
    const TStructureTableCollectionItem* item = Columns.FindByName(column.toUpper());
    // Leaving without recording a term is no error: the condition still holds the literal, and the
    // database reads that instead.
    if (!item)
        return;
    const cds::Value::Kind kind = value.kind();
    // Kinds other than date and text are treated as numbers and need a column of type "N".
    const QLatin1String type = kind == cds::Value::Kind::Date   ? QLatin1String("D")
                               : kind == cds::Value::Kind::Text ? QLatin1String("C")
                                                                : QLatin1String("N");
    if (item->Field_Type != type)
        return;
    // The literal contains the value, so two values of one column are two terms, while repeating
    // the same one adds nothing.
    for (const TBoundTerm& term : FBoundTerms)
        if (term.Literal == literal)
            return;
    FBoundTerms.push_back({literal, bound, value});
}

void TDnDataSet::BindSelectParams(cds::Provider* provider)
{
    // Parameters are used only if there are some and the provider accepts them. Otherwise the
    // literal statement is sent, which selects by the same conditions.
    const bool bound = !FBoundParams.empty() && provider->BindParams(FBoundSelectText, FBoundParams);
    ctClientDataSet1->SetCommandText(bound ? FBoundSelectText : FSelectText);
}

void TDnDataSet::AddOwnerCondition(int id)
{
    AddCondition(QStringLiteral("(owner_ = ") + QString::number(id) + QLatin1Char(')'), false,
                 QStringLiteral("and"));
}

void TDnDataSet::AddRefOwnerCondition(int id)
{
    AddCondition(QStringLiteral("(refowner_ = ") + QString::number(id) + QLatin1Char(')'), false,
                 QStringLiteral("and"));
}

// ---------------------------------------------------------------------------------------------
// Opening

std::unique_ptr<TDnStorageProvider> TDnDataSet::NewStorageProvider() const
{
    // A missing context or storage raises cds::Error. During an opening OpenRows catches it and
    // shows its message; other callers have to expect it.
    TDnDataContext* ctx = Context();
    TDnStorage* storage = ctx ? ctx->Storage() : nullptr;
    if (!storage)
        throw cds::Error(QStringLiteral("Нет соединения с базой данных"));
    return storage->BoundProvider(TableName);
}

cds::Provider* TDnDataSet::EnsureProvider()
{
    // A file-kept set has no provider, so callers must be ready for null.
    if (StorageKind == QLatin1String("CDS"))
        return nullptr;
    // A provider left behind by a storage that has since been replaced is made anew.
    if (!FProvider || !FProvider->Attached()) {
        FProvider = NewStorageProvider();
        ctClientDataSet1->SetProvider(FProvider.get());
    }
    return FProvider.get();
}

cds::Provider* TDnDataSet::WritingProvider()
{
    // A table read from a chart snapshot is written through a provider of its own; for other
    // tables reading and writing share one.
    if (!ChartSnapshot)
        return EnsureProvider();
    // Not bound to the rows: they keep being read from the copy.
    if (!FSnapshotWriter || !FSnapshotWriter->Attached())
        FSnapshotWriter = NewStorageProvider();
    return FSnapshotWriter.get();
}

bool TDnDataSet::SavesToDatabase() const
{
    // True for a snapshot even though its rows come from a copy, because its changes go to the
    // database through WritingProvider.
    return (Connection == QLatin1String("COMMON") && StorageKind != QLatin1String("CDS")) || ChartSnapshot;
}

namespace {
// Counts the living TReadUsedColumns objects of this thread. With two nested, the end of the inner
// one lowers the count from 2 to 1 and the mode stays on until the outer one ends.
thread_local int gReadUsedColumns = 0;
}

TDnDataSet::TReadUsedColumns::TReadUsedColumns() { ++gReadUsedColumns; }
TDnDataSet::TReadUsedColumns::~TReadUsedColumns() { --gReadUsedColumns; }
bool TDnDataSet::TReadUsedColumns::Held() { return gReadUsedColumns > 0; }

bool TDnDataSet::OpenClientDataSet()
{
    // The result is not checked: if the lock cannot be had, the opening goes on without it. The
    // guard below releases the lock on return and also when opening throws.
    LockTable();
    struct Unlocker {
        TDnDataSet* set;
        ~Unlocker() { set->UnlockTable(); }
    } unlocker{this};
    if (StorageKind == QLatin1String("CDS")) {
        if (ctClientDataSet1->FileName().isEmpty()) {
            ctClientDataSet1->CreateDataSet();
        } else {
            ctClientDataSet1->Open();
        }
    } else {
        cds::Provider* provider = EnsureProvider();
        // The choice between the bound and the literal statement has to be made before Open, which
        // sends the command text.
        BindSelectParams(provider);
        FLastRowsReader.reset();
        // The reader works on top of the provider and holds a reference to it, so it must not be
        // used after that provider is replaced. It is made anew for each opening because the
        // condition or order may have changed.
        if (!FLastRowsDateColumn.isEmpty())
            FLastRowsReader = std::make_unique<TLastRowsReader>(*provider, TableName, FieldList, Condition,
                                                                FLastRowsDateColumn, FOrderFromEnd);
        ctClientDataSet1->SetProvider(FLastRowsReader ? static_cast<cds::Provider*>(FLastRowsReader.get()) : provider);
        ctClientDataSet1->SetReadUsedColumns(TReadUsedColumns::Held());
        ctClientDataSet1->Open();
    }
    return true;
}

bool TDnDataSet::Open()
{
    return OpenRows(false);
}

bool TDnDataSet::Reopen()
{
    // A file-kept set takes its field definitions from the fields it makes; a set of chosen
    // columns has no field objects of its own.
    return OpenRows(FieldList == QLatin1String("*") && StorageKind != QLatin1String("CDS")
                    && ctClientDataSet1->FieldCount() > 0);
}

bool TDnDataSet::StorageAttached() const
{
    // False also while the rows are read through FLastRowsReader, since the client set's provider
    // is then the reader and not FProvider.
    return FProvider && FProvider->Attached() && ctClientDataSet1->GetProvider() == FProvider.get();
}

void TDnDataSet::OpenWhenRead()
{
    // Defers the opening until the rows are first asked for. An open set needs nothing, and a
    // handler already set on OnOpenNeeded is kept.
    if (ctClientDataSet1->Active())
        return;
    FOpenWhenRead = true;
    if (!ctClientDataSet1->OnOpenNeeded)
        ctClientDataSet1->OnOpenNeeded = [this](cds::ClientDataSet&) { OpenIfPending(); };
}

void TDnDataSet::OpenIfPending()
{
    // Open clears the flag itself before it starts. Clearing it again here covers a set that was
    // opened some other way in the meantime.
    if (FOpenWhenRead && !ctClientDataSet1->Active())
        Open();
    FOpenWhenRead = false;
}

void TDnDataSet::ForgetLookupRows()
{
    if (LookupDataSets)
        for (const auto& item : *LookupDataSets) {
            TDnDataSet* lookup = item.DataSet.data();
            // Lookup sets that belong to another owner are left alone; only those created as
            // children of this set are closed.
            if (!lookup || lookup->parent() != this)
                continue;
            // Read whole again, as when it was made.
            lookup->ctClientDataSet1->Close();
            // Clearing the condition and the remembered identifier removes any narrowing to a
            // single record, so the next read fetches the table as a whole.
            lookup->Condition.clear();
            lookup->FLookupOpenedForId = -1;
            lookup->OpenWhenRead();
        }
    RefreshLookups();
}

bool TDnDataSet::LookupsCurrent()
{
    // Each lookup field's recorded target is compared with the set that would be found now. A
    // vanished or different set means the fields have to be built again; with no targets the
    // answer is true.
    for (const TLookupTarget& target : FLookupTargets) {
        if (!target.Set)
            return false;
        const TDnDataSet* now = FindLookupDataSet(target.Column, target.TableKey, true);
        if (!now || now->ctClientDataSet1 != target.Set)
            return false;
    }
    return true;
}

bool TDnDataSet::OpenRows(bool keepFields)
{
    // Stops here when the constructor did not find the table, since there is neither a statement
    // nor a column list to open.
    if (!IsReady) {
        ShowMessageBox(TableKey, QStringLiteral("Невозможно открыть выборку!"), MB_ICONERROR);
        return false;
    }
    // Cleared first, so that a read made during the opening cannot start a second one through
    // OpenIfPending.
    FOpenWhenRead = false;
    const TSelectionResult selection = PrepareSelect();
    CurrentId = -1;
    FWalkStarted = false;
    ctClientDataSet1->Close();
    // With all columns selected the field objects are built from the descriptions. A chosen list
    // of columns has none of its own, so old ones are removed.
    if (!keepFields) {
        if (FieldList == QLatin1String("*")) {
            CreateFields();
        } else {
            ClearFieldObjects();
        }
    }

    BeginBusy();
    bool ok = false;
    try {
        // The inner block deals with a missing dBASE index and tries once more. Whatever it
        // rethrows, and a failure of the second attempt, ends up in the outer handlers.
        try {
            OpenClientDataSet();
            ok = true;
        } catch (const cds::Error& e) {
            if (StorageKind == QLatin1String("DBF") && e.message().contains(QLatin1String("Index does not exist."))) {
                // The user is told about reindexing once, not for each table; the retry takes
                // place either way.
                if (!ReindexMessageShown()) {
                    ShowMessageBox(QStringLiteral("Требуется переиндексация системы!"), QStringLiteral("Внимание!"),
                                   MB_ICONERROR);
                    SetReindexMessageShown(true);
                }
                // The table then opens without its production index until the system is
                // reindexed; the table's header is not touched.
                if (TDnStorage* storage = Context()->Storage())
                    storage->OpenWithoutMissingIndexes();
                OpenClientDataSet();
                ok = true;
            } else {
                throw;
            }
        }
        // Turned on inside the outer block, so an error in the filter is reported like a failed
        // opening.
        if (ok && StorageKind == QLatin1String("CDS") && selection.Filtered)
            ctClientDataSet1->SetFiltered(true);
    } catch (const cds::Error& e) {
        ok = false;
        const QString& m = e.message();
        // An error about a missing field suggests that the table's structure is out of date, so
        // the user is asked to restructure the databases.
        if (m.contains(QLatin1String("Field")) && m.contains(QLatin1String("not found")))
            ShowMessageBox(QStringLiteral("Произведите реструктуризацию баз данных!\r\n(") + TableKey + QLatin1Char(')'),
                           QStringLiteral("Невозможно открыть выборку!"), MB_ICONERROR);
        else
            ShowMessageBox(TableKey, QStringLiteral("Невозможно открыть выборку!"), MB_ICONERROR);
    } catch (const std::exception&) {
        ok = false;
        ShowMessageBox(TableKey, QStringLiteral("Невозможно открыть выборку!"), MB_ICONERROR);
    }
    EndBusy();
    return ok;
}

void TDnDataSet::Refresh()
{
    if (!ctClientDataSet1 || !ctClientDataSet1->Active())
        return;
    // Remembered now, since reading the rows again can move the current record and change
    // CurrentId.
    const int rememberedId = CurrentId;
    BeginBusy();
    try {
        if (StorageKind != QLatin1String("CDS")) {
            if (!AllLookups)
                RefreshLookups();
            cds::Provider* provider = EnsureProvider();
            // A provider made anew (the storage was replaced) takes the bound values again.
            if (!FBoundParams.empty() && ctClientDataSet1->CommandText() == FBoundSelectText)
                BindSelectParams(provider);
            ctClientDataSet1->Refresh();
        } else if (!ctClientDataSet1->FileName().isEmpty()) {
            // Closing a file-kept set rereads its file. Whether it was filtered is noted first and
            // restored after the opening.
            const bool filtered = ctClientDataSet1->Filtered();
            ctClientDataSet1->Close();
            OpenClientDataSet();
            if (filtered)
                ctClientDataSet1->SetFiltered(true);
        }
        // An in-memory set has nothing to read again: closing it would lose its rows.
    } catch (...) {
        EndBusy();
        throw;
    }
    EndBusy();
    // Goes back to the record that was current before, provided the set has an ID_ column.
    if (ctClientDataSet1->FindField(QStringLiteral("ID_")))
        LocateRecord(QStringLiteral("_ID_"), cds::Value(rememberedId));
}

void TDnDataSet::RefreshLookups()
{
    for (int i = 0; i < ctClientDataSet1->FieldCount(); ++i) {
        cds::Field* f = ctClientDataSet1->Fields(i);
        if (f->Kind() == cds::FieldKind::Lookup)
            f->RefreshLookupList();
    }
}

void TDnDataSet::SetFilter(const QString& filter, const QString& joiner)
{
    QString f = filter;
    // Text without a leading parenthesis is wrapped, so ID_ = 5 becomes (ID_ = 5) and can be
    // joined to the condition as one term.
    if (!f.isEmpty() && !f.startsWith(QLatin1Char('(')))
        f = QLatin1Char('(') + f + QLatin1Char(')');
    Filter = f;
    ctClientDataSet1->SetFiltered(false);

    TSelectionState state;
    state.StorageKind = StorageKind;
    state.Condition = Condition;
    state.Filter = Filter;
    const QString text = Selection::ClientFilter(state, joiner);
    // With nothing to filter, a database set stays unfiltered. A handler on OnFilterRecord is the
    // exception: filtering must be on for it to be called, even with empty text.
    if (StorageKind != QLatin1String("CDS") && IsBlank(text) && !ctClientDataSet1->OnFilterRecord) {
        ctClientDataSet1->SetFilter(QString());
        return;
    }
    ctClientDataSet1->SetFilter(text);
    try {
        // A wrong expression shows itself only when filtering is turned on. The user is told and
        // sees the rows unfiltered, but the Filter member keeps the text.
        ctClientDataSet1->SetFiltered(true);
    } catch (const cds::Error&) {
        ShowMessageBox(QStringLiteral("Неверно заданы условия фильтрации ") + text + QLatin1Char('!'),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        ctClientDataSet1->SetFiltered(false);
    }
}

// Sorts the rows already loaded at once, and PrepareSelect uses the same fields again at the next
// opening.
void TDnDataSet::SetIndexFields(const QString& key)
{
    IndexFields = FieldNameByKey(key);
    ctClientDataSet1->SetIndexFieldNames(IndexFields);
}

// Takes effect only at the next opening, and not for a list read in packets, where PrepareSelect
// orders by the index fields instead.
void TDnDataSet::SetOrderBy(const QString& key)
{
    OrderColumns = FieldNameByKey(key);
}

// Replaces all earlier definitions. The names follow the position, Index0, Index1 and so on, and
// the list of descending fields may be shorter than the first.
void TDnDataSet::DefineIndexes(const QStringList& fieldLists, const QStringList& descFieldLists)
{
    auto& defs = ctClientDataSet1->IndexDefs();
    defs.clear();
    for (int i = 0; i < fieldLists.size(); ++i) {
        cds::IndexDef def;
        def.name = QStringLiteral("Index") + QString::number(i);
        def.fields = fieldLists.at(i);
        if (i < descFieldLists.size())
            def.descFields = descFieldLists.at(i);
        defs.push_back(def);
    }
}

// Takes the position in the lists given to DefineIndexes. -1 switches the named index off, and
// other numbers outside the range change nothing.
void TDnDataSet::SelectIndex(int number)
{
    if (number == -1) {
        ctClientDataSet1->SetIndexName(QString());
        return;
    }
    const auto& defs = ctClientDataSet1->IndexDefs();
    if (number < 0 || number >= int(defs.size()))
        return;
    ctClientDataSet1->SetIndexName(defs.at(number).name);
}

void TDnDataSet::SetFetchAll(bool all)
{
    // -1 reads all rows at once, 1 fetches them singly as they are needed. A list start other than
    // AllRows replaces this setting at the next opening.
    ctClientDataSet1->SetPacketRecords(all ? -1 : 1);
}

void TDnDataSet::OpenListOn(TListStart start)
{
    // Only remembered here; PrepareSelect acts on it at the next opening.
    FListStart = start;
}

void TDnDataSet::SetCdsFolder(const QString& folder, const QString& fileName)
{
    FileFolder = folder;
    // A given file name replaces TableName itself, so whatever later uses TableName sees the new
    // name. LockFile was built in the constructor and keeps the old one.
    if (!fileName.isEmpty())
        TableName = fileName;
    ctClientDataSet1->SetFileName(ExistingFileName(folder + TableName + QStringLiteral(".CDS")));
    if (!LookupDataSets)
        return;
    TDnDataContext* ctx = Context();
    for (const auto& item : *LookupDataSets) {
        TDnDataSet* lookup = item.DataSet.data();
        if (!lookup)
            continue;
        const QString file = ExistingFileName(folder + lookup->TableName + QStringLiteral(".CDS"));
        // A lookup set is redirected only if its file exists in the folder. Otherwise it keeps its
        // previous file, and a message is added to the context.
        if (QFileInfo::exists(file))
            lookup->ctClientDataSet1->SetFileName(file);
        else if (ctx)
            ctx->AddMessage(QLatin1Char('[') + TableKey + QStringLiteral("] Не существует файла для коллекции ")
                            + lookup->TableName + QStringLiteral(".CDS"));
    }
}

// ---------------------------------------------------------------------------------------------
// The table lock of dBASE configurations

bool TDnDataSet::LockTable()
{
    TDnDataContext* ctx = Context();
    // True here means that no lock is needed: InterBase controls access itself, and without a
    // context there is nothing to lock.
    if (!ctx || ctx->DatabaseKind() == QLatin1String("INTERBASE"))
        return true;
    // A lock this set already holds is released first, so it has one at most and does not wait for
    // itself.
    UnlockTable();
    // The file stays in a local pointer until the lock is won, so each failed attempt closes it on
    // return and FLock remains empty.
    auto file = std::make_unique<dbase::TDbfFile>();
    if (!file->Open(LockFile, dbase::TDbfFile::omReadWriteCreate))
        return false;
    // Another workstation holds the table while it opens, saves or deletes; wait for it as long
    // as the dBASE layer waits for any lock, then go on without it.
    if (file->Lock(0, 0, true, dbase::DbfLockTimeoutMs()) != 0)
        return false;
    FLock = std::move(file);
    return true;
}

void TDnDataSet::UnlockTable()
{
    // Destroying the file object closes it and with that gives up the lock. With no lock held this
    // does nothing, so it may be called repeatedly.
    FLock.reset();
}
