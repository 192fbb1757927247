/*
 * Gives business objects one interface to their main data set and adds what spans several sets.
 * Navigation, editing and conditions are forwarded to MainDataSet, which must exist before those
 * calls. The current item is the CurrentId of that set, either as last known or asked for anew,
 * and other aggregates use it as a search or filter value. CopyRecordTo moves one record between
 * two sets, while TCustomAggregate::Save sends the changes and then brings the context's cached
 * copies of the saved table up to date.
 */
#include "core/data/uDnCustomAggregate.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/util/uExceptions.h"

TDnCustomAggregate::TDnCustomAggregate(QObject* owner)
    : QObject(owner)
{
}

TDnCustomAggregate::~TDnCustomAggregate() = default;

TDataOwnerKind TDnCustomAggregate::OwnerKind() const
{
    // The meta-object belongs to the most derived class that declares one, so the answer follows
    // the real object. The comparison is exact: a subclass with its own meta-object is reported as
    // Other, unless it has one of the three names.
    QString name = QString::fromLatin1(metaObject()->className());
    // Drops a namespace prefix: in "ns::TDocument" the last colon is at 3, so the text from 4 on
    // is kept. Without a colon the index is -1 and the whole name stays.
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    if (name == QLatin1String("TDocument"))
        return TDataOwnerKind::Document;
    if (name == QLatin1String("TDNReport"))
        return TDataOwnerKind::Report;
    if (name == QLatin1String("TVNOReport"))
        return TDataOwnerKind::ExternalReport;
    return TDataOwnerKind::Other;
}

// ---------------------------------------------------------------------------------------------
// Forwarding

bool TDnCustomAggregate::ApplyUpdates(bool force) { return MainDataSet->ApplyUpdates(force); }
bool TDnCustomAggregate::MarkDeleted(const QString& mark, bool physically) { return MainDataSet->MarkDeleted(mark, physically); }
// Undeleting is marking with "0", never physically.
bool TDnCustomAggregate::Undelete() { return MainDataSet->MarkDeleted(QStringLiteral("0"), false); }
bool TDnCustomAggregate::Edit() { return MainDataSet->Edit(); }
bool TDnCustomAggregate::Insert() { return MainDataSet->Insert(); }
bool TDnCustomAggregate::Post() { return MainDataSet->Post(); }
void TDnCustomAggregate::First() { MainDataSet->First(); }
bool TDnCustomAggregate::Next() { return MainDataSet->Next(); }
bool TDnCustomAggregate::Last() { return MainDataSet->Last(); }
bool TDnCustomAggregate::Prior() { return MainDataSet->Prior(); }
bool TDnCustomAggregate::Fetch(bool stay) { return MainDataSet->Fetch(stay); }

bool TDnCustomAggregate::LocateRecord(const QString& key, const cds::Value& value, bool skipCurrentCheck,
                                      unsigned options, bool noIndexSearch)
{
    return MainDataSet->LocateRecord(key, value, skipCurrentCheck, options, noIndexSearch);
}

cds::Value TDnCustomAggregate::GetFieldValue(const QString& key) { return MainDataSet->GetFieldValue(key, false); }
bool TDnCustomAggregate::SetFieldValue(const QString& key, const cds::Value& value) { return MainDataSet->SetFieldValue(key, value, true); }
void TDnCustomAggregate::SetIndexFields(const QString& key) { MainDataSet->SetIndexFields(key); }
void TDnCustomAggregate::Refresh() { MainDataSet->Refresh(); }
bool TDnCustomAggregate::Open() { return MainDataSet->Open(); }

bool TDnCustomAggregate::AddFieldCondition(const QString& key, const cds::Value& value, const QString& op,
                                           const QString& joiner, bool openNow)
{
    return MainDataSet->AddFieldCondition(key, value, op, joiner, openNow);
}

void TDnCustomAggregate::AddCondition(const QString& text, bool clearFirst, const QString& joiner)
{
    MainDataSet->AddCondition(text, clearFirst, joiner);
}

// ---------------------------------------------------------------------------------------------
// Current item and conditions

int TDnCustomAggregate::GetCurrentItem(bool cached)
{
    // With cached set, the id last held by the main data set is returned without asking it again.
    // Otherwise GetCurrentId runs first, and CurrentId is read after it.
    if (!cached) {
        try {
            MainDataSet->GetCurrentId(false);
        } catch (const std::exception&) {
            // The message is added before Abort, since the original exception is not passed on;
            // without a context only the abort remains.
            if (TDnDataContext* ctx = DnDataContext())
                ctx->AddMessage(QStringLiteral("Abort on CurrentItem!"));
            Abort();
        }
    }
    return MainDataSet->CurrentId;
}

bool TDnCustomAggregate::HasCurrentItem()
{
    // An id of -1 stands for no current item. The cached id is used, so this check does not ask
    // the data set again.
    return GetCurrentItem(true) != -1;
}

void TDnCustomAggregate::SetCondition(const QString& text)
{
    // The text is kept even while there is no main data set; an existing one receives it at once.
    Condition = text;
    if (MainDataSet)
        MainDataSet->AggregateCondition = text;
}

bool TDnCustomAggregate::LocateByItemOf(const QString& key, TDnCustomAggregate* other, bool skipCurrentCheck,
                                        unsigned options, bool noIndexSearch)
{
    // Uses the other aggregate's cached id, so its data set is not asked anew. With no current
    // item there, the search is for -1.
    return LocateRecord(key, cds::Value(other->GetCurrentItem(true)), skipCurrentCheck, options, noIndexSearch);
}

bool TDnCustomAggregate::AddConditionByItemOf(const QString& key, TDnCustomAggregate* other, const QString& op,
                                              const QString& joiner, bool openNow)
{
    return AddFieldCondition(key, cds::Value(other->GetCurrentItem(true)), op, joiner, openNow);
}

// ---------------------------------------------------------------------------------------------
// Named values

void TDnCustomAggregate::CreatePrintValues(const QStringList& names)
{
    // The set is built once; a later call leaves it as it is and ignores the names passed.
    if (PrintValues)
        return;
    const bool report = QLatin1String(metaObject()->className()) == QLatin1String("TDNReport");
    int kindSize = report ? 100 : 30;
    // A report gets 100 characters for KIND and 3000 for VALUE, other classes 30 and 1000. The two
    // table keys below raise VALUE to 20000 whatever the class, and leave KIND alone.
    int valueSize = report ? 3000 : 1000;
    if (TableKey == QStringLiteral("ОТЧЕТ.РСВ_1_2013") || TableKey == QStringLiteral("ОТЧЕТ.РСВ_1_2014"))
        valueSize = 20000;
    // The aggregate is the parent, so Qt destroys the set together with it.
    PrintValues = new cds::ClientDataSet(this);
    PrintValues->setObjectName(QStringLiteral("PrintValues"));
    PrintValues->SetFieldDefs({{QStringLiteral("KIND"), cds::FieldType::String, kindSize},
                               {QStringLiteral("VALUE"), cds::FieldType::String, valueSize}});
    PrintValues->CreateDataSet();
    PrintValues->SetIndexFieldNames(QStringLiteral("KIND"));
    // These are working values, not records to send, so no change log is kept for the rows added
    // below.
    PrintValues->SetLogChanges(false);
    auto add = [this](const QString& kind, const cds::Value& value) {
        PrintValues->Append();
        PrintValues->FieldByName(QStringLiteral("KIND"))->SetValue(cds::Value(kind));
        PrintValues->FieldByName(QStringLiteral("VALUE"))->SetValue(value);
        PrintValues->Post();
    };
    add(QStringLiteral("ДокИсполнитель"), cds::Value(QString()));
    if (report) {
        add(QStringLiteral("Исполнитель"), cds::Value(QString()));
        add(QStringLiteral("ИсполнительДолжность"), cds::Value(QString()));
    }
    // The caller's names start as null, while the fixed rows above start as an empty text.
    for (const QString& name : names)
        add(name, cds::Value());
}

// ---------------------------------------------------------------------------------------------
// Copying a record into another data set

bool TDnCustomAggregate::CopyRecordTo(TDnDataSet* source, TDnDataSet* target, bool doNotApply)
{
    cds::ClientDataSet* src = source->ctClientDataSet1;
    cds::ClientDataSet* dst = target->ctClientDataSet1;
    // This id finds the matching record in the target, both before the copy and after the filter
    // is restored. It is null when the source has no ID_ field.
    const cds::Value sourceId = src->FindField(QStringLiteral("ID_")) ? src->FieldByName(QStringLiteral("ID_"))->AsValue()
                                                                      : cds::Value();
    bool filterOff = false;
    if (dst->Filtered()) {
        // Would the copy stay visible in the target? Try the target's filter on the source.
        const QString srcFilter = src->Filter();
        const bool srcFiltered = src->Filtered();
        // Changing the filter moves the source's cursor, and the record to copy is the current
        // one, so its place is remembered first.
        const cds::Bookmark mark = src->GetBookmark();
        bool passes = true;
        try {
            // The text is replaced while filtering is off, so the source's own filter and the
            // borrowed one are not mixed.
            src->SetFiltered(false);
            src->SetFilter(dst->Filter());
            src->SetFiltered(true);
            passes = !src->IsEmpty();
        } catch (const cds::Error&) {
            // A filter the source cannot evaluate, for example one naming a field it lacks, counts
            // as passed, and the target's filter stays on.
            passes = true;
        }
        // Runs after success and failure alike: filtering off, the old text back, then on again
        // only if it was on before.
        src->SetFiltered(false);
        src->SetFilter(srcFilter);
        if (srcFiltered)
            src->SetFiltered(true);
        // CopyDataFields below reads the current record, so the cursor must be back before the
        // copy.
        if (src->BookmarkValid(mark))
            src->GotoBookmark(mark);
        if (!passes) {
            // Controls are held while the target is unfiltered, so that grids do not show the
            // extra rows; EnableControls at the end is the matching call.
            dst->DisableControls();
            dst->SetFiltered(false);
            filterOff = true;
        }
    }
    bool result = false;
    try {
        // A record with the same id is overwritten and otherwise one is appended, so copying the
        // same record twice updates the first copy.
        if (target->LocateRecord(QStringLiteral("_ID_"), sourceId))
            dst->Edit();
        else
            dst->Append();
        // Every data field the two sets share is written, ID_ included, so an appended row carries
        // the source's id and can be found by it later.
        DataLayer::CopyDataFields(src, dst, [](const QString&) { return true; }, false);
        // Sending happens only after a successful Post. With doNotApply the posted record stays in
        // the target as a pending change and the result reflects Post alone.
        result = target->Post() && (doNotApply || target->ApplyUpdates(false));
    } catch (const cds::Error&) {
        // The error may come before editing starts or after it ends, so Cancel is called only
        // while a record is still open.
        if (dst->State() == cds::DataSetState::Edit || dst->State() == cds::DataSetState::Insert)
            dst->Cancel();
        result = false;
    }
    if (filterOff) {
        // An error while the filter goes back on is swallowed, so that the controls are still
        // enabled and the copy's own result is returned.
        try {
            dst->SetFiltered(true);
        } catch (const cds::Error&) {
        }
        // Filtering moves the cursor, so the copy is looked for again; it may now be hidden by the
        // filter, and the outcome is not checked.
        target->LocateRecord(QStringLiteral("_ID_"), sourceId);
        dst->EnableControls();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// TCustomAggregate

TCustomAggregate::TCustomAggregate(QObject* owner)
    : TDnCustomAggregate(owner)
{
}

bool TCustomAggregate::Save()
{
    const bool result = MainDataSet->ApplyUpdates(false);
    TDnDataContext* ctx = DnDataContext();
    // Cached copies are reloaded only after a successful send, and not while the program is
    // exiting, when nobody would read them. Without a context the call returns at once.
    if (result && !(ctx && ctx->Exiting()))
        RefreshCachedDataSets();
    return result;
}

void TCustomAggregate::RefreshCachedDataSets()
{
    TDnDataContext* ctx = DnDataContext();
    if (!ctx)
        return;
    // A table the context has no cached set for is skipped.
    auto refresh = [ctx](const QString& name) {
        if (TDnDataSet* set = ctx->CachedDataSet(name))
            set->Refresh();
    };
    static const QStringList cachedTables = {
        QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"),
        QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"), QStringLiteral("СПРАВОЧНИК.КОСГУ"),
        QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ"),
        QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
        QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"),
        QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"),
        QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"),
        QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН")};
    // At most one branch runs. The chart of accounts is matched by prefix, so keys with a suffix
    // after ПЛАН_СЧЕТОВ reload it too; a key that matches no branch has nothing to refresh at this
    // step.
    if (TableKey == QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")) {
        refresh(TableKey);
    } else if (TableKey.startsWith(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"))) {
        ctx->RefreshChartOfAccounts();
    } else if (TableKey == QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")) {
        ctx->RefreshDocumentKinds();
    } else if (cachedTables.contains(TableKey)) {
        refresh(TableKey);
        if (TableKey == QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"))
            refresh(TableKey);
    } else if (TableKey == QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ")) {
        ctx->RebuildPriceTypes();
    }
    // Everything below concerns tax accounting only and comes in addition to the branch taken
    // above.
    if (!ctx->TaxAccounting())
        return;
    static const QStringList taxBooks = {
        QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ"), QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"),
        QStringLiteral("СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ"), QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ"),
        QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ")};
    static const QStringList ownAnalytics = {
        QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("СПРАВОЧНИК.ОС"),
        QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")};
    // The two tests are independent. A key such as СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ passes both and
    // triggers both calls, СПРАВОЧНИК.КБК passes only the second, and СПРАВОЧНИК.ОС passes
    // neither, being in ownAnalytics.
    if (taxBooks.contains(TableKey))
        ctx->ReloadTaxAccountingReferences();
    if (TableKey.startsWith(QStringLiteral("СПРАВОЧНИК.")) && !ownAnalytics.contains(TableKey))
        ctx->RefreshTaxAnalytics(TableKey);
}
