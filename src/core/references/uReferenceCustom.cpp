/*
 * Runs one reference book from construction to destruction. The constructor finds the book in the
 * catalogue and creates MainDataSet; until both succeed Valid stays false and Execute shows no
 * window. Questions about the hierarchy go to a second data set, GroupTree, which OpenGroupTree
 * creates on first need and which the climbing loops search while MainDataSet stays on its row.
 * Filters, id lists and codes are built on these two, and several of those methods move the main
 * cursor or replace its filter. The free look-up functions create a temporary book for a single
 * call.
 */
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uSqlText.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uExceptions.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"

#include <QCoreApplication>
#include <QMap>
#include <QThread>
#include <algorithm>

namespace uReferenceCustom {

// Serves as an exact key when the constructor picks the budget chart and as a prefix in
// IsChartKey, so "СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ" counts as a chart as well.
const QString kChartKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");



// Switches the console's chart snapshot off while a data set over the live chart is created.
class TSnapshotOff
{
public:
    // With active false the object does nothing at either end of its life, so CreateSiblingDataSet
    // can declare it without a branch of its own.
    explicit TSnapshotOff(bool active) : FActive(active)
    {
        if (!FActive)
            return;
        TDnDataContext* ctx = DnDataContext();
        // Read before the switch below, because the destructor puts this state back; without a
        // data context it counts as off.
        FPrevious = ctx && ctx->ChartSnapshotOn();
        ReferenceServices()->SetChartSnapshotOn(false);
    }
    // Also runs when creating the data set throws, so an error cannot leave the snapshot switched
    // off for the rest of the console.
    ~TSnapshotOff()
    {
        if (FActive)
            ReferenceServices()->SetChartSnapshotOn(FPrevious);
    }

private:
    bool FActive;
    bool FPrevious = false;
};

// The choices a window waits for, and whether it is to close once they have ended (properties of
// the window).
const char* const kChoicesWaiting = "dnChoicesWaiting";
// Set by CloseAfterChoices and read in two places: the waiting loop of Execute, which then closes
// the choice window, and the last TChoiceWait to end, which closes the owner.
const char* const kCloseAfterChoices = "dnCloseAfterChoices";

// One choice waiting for the owner window for its lifetime; the last one to end closes an owner
// that was asked to close meanwhile.
class TChoiceWait
{
public:
    // A null owner is allowed: the wait then counts nothing and closes nothing.
    explicit TChoiceWait(QWidget* owner) : FOwner(owner)
    {
        // A counter rather than a flag, since a second choice can start for the same owner while
        // the first is still processing events. The property then goes 0, 1, 2 and back, and the
        // owner is closed at 0, not at 1. A property not yet set reads as 0.
        if (FOwner)
            FOwner->setProperty(kChoicesWaiting, FOwner->property(kChoicesWaiting).toInt() + 1);
    }
    ~TChoiceWait()
    {
        // The QPointer has become null if the owner was destroyed during the wait, and then there
        // is no counter left to lower.
        if (!FOwner)
            return;
        const int left = FOwner->property(kChoicesWaiting).toInt() - 1;
        FOwner->setProperty(kChoicesWaiting, left);
        if (left <= 0 && FOwner->property(kCloseAfterChoices).toBool()) {
            // The request is used up here, so a later choice of the same window does not start
            // with an old order to close.
            FOwner->setProperty(kCloseAfterChoices, false);
            // After the caller's code of this choice has returned.
            QMetaObject::invokeMethod(FOwner.data(), &QWidget::close, Qt::QueuedConnection);
        }
    }
    // Polled by the loop in Execute, so that a request made during the wait also ends the choice
    // window.
    bool OwnerClosing() const { return FOwner && FOwner->property(kCloseAfterChoices).toBool(); }
    // A copy would lower the counter a second time on its destruction and let the owner close
    // while a choice still runs.
    TChoiceWait(const TChoiceWait&) = delete;
    TChoiceWait& operator=(const TChoiceWait&) = delete;

private:
    QPointer<QWidget> FOwner;
};

} // namespace uReferenceCustom

using namespace uReferenceCustom;

// Answers from the counter kept by TChoiceWait; a null window, or one for which no choice has been
// started, gives false.
bool TReferenceCustom::ChoicesWaitFor(const QWidget* owner)
{
    return owner && owner->property(kChoicesWaiting).toInt() > 0;
}

// Only records the request. The closing is done by the choices that are waiting, so it belongs
// after ChoicesWaitFor has answered true for the same window.
void TReferenceCustom::CloseAfterChoices(QWidget* owner)
{
    if (owner)
        owner->setProperty(kCloseAfterChoices, true);
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

TReferenceCustom::TReferenceCustom(QObject* owner, const QString& tableKey, const QString& windowName,
                                   bool gridLookups, bool allLookups)
    : TCustomAggregate(ReferenceServices()->MainWindow() ? ReferenceServices()->MainWindow() : owner)
{
    QString key = tableKey;
    TDnDataContext* ctx = DnDataContext();
    // In budget mode the plain chart key is exchanged for the budget chart before it is stored, so
    // rights, catalogue row and table below all follow the budget book.
    if (key == kChartKey && ctx && ctx->BudgetMode())
        key = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
    TableKey = key;
    // Equal to TableKey at first, but DataModuleCreate may replace TableKey with a shared kind.
    // RightsKey keeps the book's own key, which is why rights checks and special cases of single
    // books test it.
    RightsKey = key;
    ConnectId = 0;
    // DataModuleCreate sets it to true in its last step; an early return there leaves the book
    // invalid but still safe to destroy.
    Valid = false;
    Condition.clear();
    // "REF" is a placeholder that DataModuleCreate replaces once the id of the book is known.
    WindowName = windowName.isEmpty() ? QStringLiteral("REF") : windowName;
    GridLookups = gridLookups;
    AllLookups = allLookups;
    // Comes last because it reads the key, the window name and the look-up flags set above.
    DataModuleCreate();
}

// The book is returned even if its key was not found in the catalogue, so the caller has to check
// it before use. Its parent is the main window when there is one, and owner otherwise.
TReferenceCustom* TReferenceCustom::CreateForTable(QObject* owner, const QString& tableKey, const QString& windowName,
                                                   bool gridLookups, bool allLookups)
{
    return new TReferenceCustom(owner, tableKey, windowName, gridLookups, allLookups);
}

TReferenceCustom::~TReferenceCustom()
{
    DataModuleDestroy();
}

// Copies the book's properties from its catalogue row, then creates the main data set. A missing
// catalogue row or a data set that is not ready ends it early with Valid still false.
void TReferenceCustom::DataModuleCreate()
{
    WindowIcon = ImageIndexByName(QStringLiteral("REFERENCE"));
    TDnDataSet* catalogue = DataLayer::Catalogue();
    if (!catalogue || !catalogue->ctClientDataSet1->Active()
        || !catalogue->LocateRecord(QStringLiteral("_KIND_"), cds::Value(TableKey), true, cds::LocateDefault)) {
        ShowMessageBox(TableKey, QStringLiteral("Нет такого справочника!"), MB_ICONERROR);
        return;
    }
    Title = catalogue->GetFieldValue(QStringLiteral("_DESCR_")).toString();
    BookId = RefIdOf(catalogue->GetFieldValue(QStringLiteral("_ID_")));
    GroupLevels = RefIdOf(catalogue->GetFieldValue(QStringLiteral("_LEVEL_")));
    ListModeOnChoice = RefFlagOf(catalogue->GetFieldValue(QStringLiteral("_LISTMODE_")));
    Presentation = catalogue->GetFieldValue(QStringLiteral("_PRESENT_")).toString().trimmed();
    AutoNumbering = catalogue->GetFieldValue(QStringLiteral("_AUTONUM_")).toString().trimmed();
    UniqueCodes = catalogue->GetFieldValue(QStringLiteral("_UNICODE_")).toString().trimmed();
    CodeType = catalogue->GetFieldValue(QStringLiteral("_TYPECODE_")).toString().trimmed();
    CodeLength = RefIdOf(catalogue->GetFieldValue(QStringLiteral("_LENCODE_")));
    ReadOnlyOnChoice = RefFlagOf(catalogue->GetFieldValue(QStringLiteral("_ROCHOOSE_")));
    OwnerBookId = RefIdOf(catalogue->GetFieldValue(QStringLiteral("_OWNER_")));
    // The last value needed from the catalogue row: LoadSubordinateBooks below moves the
    // catalogue's cursor, so further properties have to be read before that call.
    const QString sharedKind = catalogue->GetFieldValue(QStringLiteral("_SKIND_")).toString().trimmed();

    if (TableKey == QStringLiteral("СПРАВОЧНИК.СУБКОНТО"))
        ConnectId = -1;
    // A book with a shared kind works on the table of that kind, with its own id as ConnectId.
    // This runs after the fixed -1 above and so overrides it when both apply.
    if (!sharedKind.isEmpty()) {
        TableKey = sharedKind;
        ConnectId = BookId;
    }
    // Gives windows of different books different names: book 12 gets "REF_12_". A name passed by
    // the caller stays as it is.
    if (WindowName == QLatin1String("REF"))
        WindowName = QStringLiteral("REF_") + QString::number(BookId) + QLatin1Char('_');

    MainDataSet = new TDnDataSet(this, TableKey, ConnectId, GridLookups, AllLookups);
    // The unusable data set is deleted at once and the pointer cleared, because other methods take
    // a non-null MainDataSet as one they can work with.
    if (!MainDataSet->IsReady) {
        delete MainDataSet;
        MainDataSet = nullptr;
        return;
    }
    MainDataSet->AggregateCondition = Condition;
    // The result is ignored on purpose: a book without subordinate books is just as valid.
    LoadSubordinateBooks();
    Valid = true;
}

// Works in two stages: first the console is brought up to date while the data sets still exist,
// then they are freed. An exception in the first stage must not leave the destructor, so it is
// swallowed and the freeing goes on.
void TReferenceCustom::DataModuleDestroy()
{
    TDnDataContext* ctx = DnDataContext();
    try {
        // While the console is exiting there is no one left to use refreshed copies, so the whole
        // stage is skipped.
        if (!(ctx && ctx->Exiting())) {
            // The dictionary reload and the rights refresh below depend on the key alone and run
            // even if nothing was changed; the Changed flag matters just for the cached copies.
            if (RightsKey == QStringLiteral("СТРУКТУРА.БД") || RightsKey == QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ")
                || RightsKey == QStringLiteral("СТРУКТУРА.ИНДЕКСЫ"))
                ReferenceServices()->ReloadDictionaryTable(RightsKey);
            if (RightsKey == QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА")
                || RightsKey == QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_К_ПОДРАЗД"))
                ReferenceServices()->RefreshUserRights();
            // Has to come before the freeing below, since the refresh needs the main data set.
            if (Changed && MainDataSet)
                RefreshCachedDataSets();
        }
    } catch (const std::exception&) {
        // the data sets are freed below whatever happened
    }
    // A main data set lent by the console (a cached copy) is not the book's to free.
    if (MainDataSet && MainDataSet->parent() == this)
        delete MainDataSet;
    // Cleared for a lent data set too, so that nothing reaches it through this book afterwards.
    MainDataSet = nullptr;
    delete GroupTree;
    GroupTree = nullptr;
    delete SubordinateBooks;
    SubordinateBooks = nullptr;
    delete PrintValues;
    PrintValues = nullptr;
    // A filter data set that the book does not own is merely forgotten, not deleted.
    if (OwnsFilterDataSet)
        delete FilterDataSet;
    FilterDataSet = nullptr;
}

// The form key makes no difference here: whichever form is printed, the print values consist of
// the heading.
void TReferenceCustom::DefinePrintValues(const QString& printFormKey)
{
    Q_UNUSED(printFormKey);
    CreatePrintValues({QStringLiteral("Заголовок")});
}

void TReferenceCustom::ModifyOpenDataSets()
{
    // Only books by kind know which cached copies they keep: a plain book fails as an abstract
    // operation does, with an error the caller can catch.
    throw EDnError(QStringLiteral("Abstract Error"));
}

bool TReferenceCustom::IsChartKey() const
{
    return TableKey.startsWith(kChartKey);
}

// Makes a second, unopened data set over the same table and ConnectId, with a cursor and
// conditions of its own, so searches and MAX queries leave the main rows alone. MainDataSet must
// exist. With a null owner the caller has to free the result, which the callers here do through
// unique_ptr.
TDnDataSet* TReferenceCustom::CreateSiblingDataSet(QObject* owner)
{
    // A chart that the main data set reads live must be read live by the sibling as well; for a
    // main set with StorageKind "CDS" the snapshot setting is left alone.
    const bool live = IsChartKey() && MainDataSet && MainDataSet->StorageKind != QLatin1String("CDS");
    TSnapshotOff off(live);
    return new TDnDataSet(owner, MainDataSet->TableKey, ConnectId);
}

// ---------------------------------------------------------------------------------------------
// Opening

bool TReferenceCustom::OpenGroupTree()
{
    // The tree is built once and kept, with the OwnerId, RefOwnerId and Condition of that moment.
    // Changing them later does not alter an open tree, so they should be settled before the first
    // call.
    if (GroupTree)
        return true;
    if (!Valid || !MainDataSet)
        return false;
    try {
        // Held by unique_ptr so that the failing exits below free it; it becomes the member
        // GroupTree only after a successful opening.
        std::unique_ptr<TDnDataSet> tree(CreateSiblingDataSet(this));
        if (!tree->IsReady)
            return false;
        QString fields = QStringLiteral("ID_,PARENT_,OWNER_,CODE_,DESCR_,LVL_");
        if (RefOwnerId != -1)
            fields += QStringLiteral(",REFOWNER_");
        if (RightsKey == QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") || RightsKey == QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"))
            fields += QStringLiteral(",IDVIDNOM_,IDACCNOM_");
        // Just the columns needed for climbing and showing groups are read; code that asks the
        // tree for another field has to add it here.
        tree->FieldList = fields;
        if (GroupLevels != 0) {
            tree->SetIndexFields(QStringLiteral("_CODE_"));
            // Rows with _ELEMENT_ equal to 0 are the groups, so the tree holds no elements and a
            // climb has to start from the parent of a row, not from the row itself.
            tree->AddFieldCondition(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("0")));
            if (OwnerId != 0)
                tree->AddOwnerCondition(OwnerId);
            if (RefOwnerId != -1)
                tree->AddRefOwnerCondition(RefOwnerId);
            tree->AggregateCondition = Condition;
        } else {
            // A book without group levels still gets a data set, so callers need no special case.
            // Id 0 stands for "no parent" in the climbing loops, which makes this a condition that
            // matches no group.
            tree->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(0));
        }
        if (!tree->Open())
            return false;
        GroupTree = tree.release();
        return true;
    } catch (const std::exception&) {
        // Errors of the data layer end as false, which callers treat as "no hierarchy available".
        return false;
    }
}

bool TReferenceCustom::LoadSubordinateBooks()
{
    static const QStringList without = {
        QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
        QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
        QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"),
        QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ")};
    // For these books the list is not looked for at all, whatever the catalogue says.
    if (without.contains(TableKey))
        return false;
    TDnDataSet* catalogue = DataLayer::Catalogue();
    if (!catalogue || !catalogue->ctClientDataSet1->Active())
        return false;
    try {
        // A cheap test in the loaded catalogue first: a book that owns no other is spared the
        // query below. It moves the catalogue's cursor and does not put it back.
        if (!catalogue->ctClientDataSet1->Locate(QStringLiteral("OWNER_"), {cds::Value(BookId)}))
            return false;
        if (SubordinateBooks)
            return true;
        auto* books = new TDnDataSet(this, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), -1);
        books->FieldList = QStringLiteral("ID_,DESCR_,KIND_");
        books->SetIndexFields(QStringLiteral("_DESCR_"));
        books->AddCondition(QStringLiteral("owner_ = ") + QString::number(BookId));
        // Opening and finding rows are judged apart: an empty list is deleted and SubordinateBooks
        // stays null, yet the result is true if the opening succeeded.
        const bool ok = books->Open();
        if (books->RecordCount() == 0)
            delete books;
        else
            SubordinateBooks = books;
        return ok;
    } catch (const std::exception&) {
        return false;
    }
}

void TReferenceCustom::RefreshAll()
{
    if (!MainDataSet)
        return;
    MainDataSet->Refresh();
    // A tree that cannot be opened is no error here; the main rows have been refreshed all the
    // same.
    if (OpenGroupTree())
        GroupTree->Refresh();
}

// Shows the window of the book. For browsing it returns true once the window is shown; for a
// choice it processes events until the window is gone and returns whether the book then has a
// current item. Rights, owner and group tree are dealt with before the window is created, so a
// refusal leaves no window behind.
bool TReferenceCustom::Execute(bool selectMode, int selectedId, const QString& captionSuffix, const QString& initialCode)
{
    if (!Valid)
        return false;
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), WindowName).isEmpty())
        return false;
    TReferenceServices* services = ReferenceServices();
    if (!services->CheckReadRight(RightsKey))
        return false;
    bool readOnly = !services->HasWriteRight(RightsKey);
    static const QStringList adminBooks = {
        QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"),
        QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"), QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА"),
        QStringLiteral("СПРАВОЧНИК.ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ"), QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ")};
    // Without full rights the structure tables and the administrative books open read-only even
    // where the user holds the write right for the key.
    if (!services->HasFullRights() && (TableKey.startsWith(QStringLiteral("СТРУКТУРА.")) || adminBooks.contains(TableKey)))
        readOnly = true;
    if (readOnly)
        MainDataSet->ctClientDataSet1->SetReadOnly(true);

    // Set before the factory is called, since it receives this book and can read the mode and the
    // starting row from it.
    ChoiceMode = selectMode;
    SelectedId = selectedId;
    InitialCode = initialCode;

    static const QStringList entityBooks = {
        QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.ДЕТИ"), QStringLiteral("СПРАВОЧНИК.СМЕТА"),
        QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"),
        QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"),
        QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"), QStringLiteral("СПРАВОЧНИК.ПЛАТЕЖИ_НДФЛ"),
        QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ")};
    TDnDataContext* ctx = DnDataContext();
    // These books belong to a legal entity. When the caller has set none, the user is asked for
    // one; an empty answer leaves OwnerId at 0, and the tree is opened without an owner condition.
    if (OwnerId == 0 && entityBooks.contains(RightsKey) && ctx) {
        if (TDnDataSet* entities = ctx->CachedDataSet(QStringLiteral("URLDataSet"))) {
            cds::ClientDataSet* set = entities->ctClientDataSet1;
            // Keyed by code, so the list comes out in the order of codes; the value is a list
            // because entities sharing a code must not overwrite each other.
            QMap<QString, QStringList> byCode;
            if (set->Active()) {
                // The data set belongs to the console and others may rely on its current row, so
                // the cursor is put back after the walk.
                const cds::Bookmark mark = set->GetBookmark();
                for (set->First(); !set->Eof(); set->Next()) {
                    if (!RefFlagOf(entities->GetFieldValue(QStringLiteral("_ELEMENT_"))))
                        continue;
                    if (set->FindField(QStringLiteral("DEL_")) && RefFlagOf(entities->GetFieldValue(QStringLiteral("_DEL_"))))
                        continue;
                    // A line has the form description=id. The answer is read as a number below, so
                    // what has to come back is the part after the sign: for a line ending in "=7"
                    // OwnerId becomes 7.
                    byCode[entities->GetFieldValue(QStringLiteral("_CODE_")).toString()]
                        << entities->GetFieldValue(QStringLiteral("_DESCR_")).toString() + QLatin1Char('=')
                               + QString::number(RefIdOf(entities->GetFieldValue(QStringLiteral("_ID_"))));
                }
                if (set->BookmarkValid(mark))
                    set->GotoBookmark(mark);
            }
            QStringList lines;
            for (const QStringList& l : std::as_const(byCode))
                lines << l;
            const QString chosen = services->ChooseValueFromList(lines, QStringLiteral("Выберите юридическое лицо"));
            if (!chosen.isEmpty())
                OwnerId = chosen.toInt();
        }
    }
    // The task journal is opened for the current user unless the caller has named another owner.
    if (OwnerId == 0 && RightsKey == QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ЗАДАЧ") && ctx)
        OwnerId = ctx->CurrentUserId();
    // Must follow the choice of the owner, since the tree takes its owner condition once, when it
    // is first opened.
    if (!OpenGroupTree())
        return false;

    QString caption = Title + captionSuffix;
    if (selectMode)
        caption += QStringLiteral(" [выберите элемент]");
    const TReferenceFormFactory& factory = ReferenceFormFactory();
    if (!factory)
        return false;
    // A guarded pointer, because the window can be destroyed while events are processed below.
    QPointer<QWidget> window = factory(this, caption);
    if (!window)
        return false;
    // The catalogue can ask for a read-only book during a choice, even for a user who may write to
    // it.
    if (selectMode && !MainDataSet->ctClientDataSet1->ReadOnly() && ReadOnlyOnChoice)
        MainDataSet->ctClientDataSet1->SetReadOnly(true);
    // Remembered for the waiting loop, which ends when the window is destroyed and also when it no
    // longer bears this name.
    const QString name = window->objectName();
    window->show();
    if (!selectMode)
        return true;

    services->SelectionWindows.append(name);
    // The caller may free this book while the window is open (its form closed meanwhile): the
    // wait then ends without touching it again. The window that waits stays until the wait ends;
    // when it is asked to close meanwhile, the choice window closes.
    QPointer<TReferenceCustom> self(this);
    // Keeps a guarded pointer of its own to the owner window, so its destructor works even if this
    // book has been freed during the wait.
    const TChoiceWait wait(ChoiceOwner);
    bool closeAsked = false;
    while (self && window && window->objectName() == name) {
        // closeAsked makes sure the window is told to close once, although the loop may run
        // several more times before it is gone.
        if (wait.OwnerClosing() && !closeAsked) {
            closeAsked = true;
            window->close();
        }
        // While the user is still choosing, a pause of 20 ms keeps the loop from loading the
        // processor. Once the choice is made the remaining passes run without it, so the window
        // goes without delay.
        if (!ChoiceDone)
            QThread::msleep(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents does not carry out deleteLater requests issued at this loop level. Without
        // this call a window closed that way would stay alive and the wait would not end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window takes its name off the list when it goes; a window that failed to leaves no trace.
    services->SelectionWindows.removeAll(name);
    // From here on no member may be touched if the book is gone; services and name are locals for
    // that reason.
    if (!self) {
        if (window)
            window->close();
        return false;
    }
    // Reset so that the next choice with the same book waits again.
    ChoiceDone = false;
    return HasCurrentItem();
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

bool TReferenceCustom::IsCurrentGroup()
{
    return !RefFlagOf(MainDataSet->GetFieldValue(QStringLiteral("_ELEMENT_")));
}

// Climbs from the parent of the current row, so a group is not counted as lying in itself. For a
// row in group 7, itself in group 3, the question about 3 compares 7, moves the tree to 7, reads 3
// and answers true. Group 0 is met by a row whose chain reaches the root.
bool TReferenceCustom::IsCurrentInGroup(int groupId)
{
    if (!OpenGroupTree())
        return false;
    int parent = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
    int steps = 0;
    while (parent != groupId) {
        // Reaching the root, or a parent missing from the tree, means the group does not lie above
        // the row.
        if (parent == 0 || !GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(parent), true, cds::LocateDefault, true))
            return false;
        parent = RefIdOf(GroupTree->GetFieldValue(QStringLiteral("_PARENT_")));
        if (++steps > 100000)   // a cycle of groups in damaged data
            return false;
    }
    return true;
}

// Counts the groups above the current row: 0 at the root, 2 for a row in group 7 that lies in
// group 3. A result of -1 means there is no current row, no tree, or a chain that is broken or
// does not end.
int TReferenceCustom::CurrentLevel()
{
    if (!HasCurrentItem() || !OpenGroupTree())
        return -1;
    int parent = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
    int level = 0;
    while (parent != 0) {
        if (!GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(parent), true, cds::LocateDefault, true)
            || level > 100000)
            return -1;
        parent = RefIdOf(GroupTree->GetFieldValue(QStringLiteral("_PARENT_")));
        ++level;
    }
    return level;
}

// Moves on until a row passes both tests: groups need IncludeGroupsFlag, and a set GroupFilterId
// asks for direct children or, if recursive, for rows at greater depth as well. Callers pass stay
// as true for the first call after First() and false from then on; passing true throughout would
// not advance the walk.
bool TReferenceCustom::NextInGroup(bool stay)
{
    bool ok = Fetch(stay);
    while (ok) {
        bool passes = true;
        if (IsCurrentGroup() && !IncludeGroupsFlag)
            passes = false;
        else if (GroupFilterId != 0)
            passes = RecursiveGroupFilter
                         ? IsCurrentInGroup(GroupFilterId)
                         : RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_PARENT_"))) == GroupFilterId;
        if (passes)
            return true;
        ok = MainDataSet->Fetch(false);
    }
    return false;
}

// Returns the earlier setting, so a caller can change it for one walk and put it back; with
// queryOnly the setting is read and left alone.
bool TReferenceCustom::IncludeGroups(bool value, bool queryOnly)
{
    const bool previous = IncludeGroupsFlag;
    if (!queryOnly)
        IncludeGroupsFlag = value;
    return previous;
}

// The earlier filter is returned for restoring. An id of 0 lifts the filter, since NextInGroup
// takes 0 as no group.
int TReferenceCustom::SetGroupFrom(TDnCustomAggregate* aggregate)
{
    const int previous = GroupFilterId;
    GroupFilterId = aggregate->GetCurrentItem(true);
    return previous;
}

void TReferenceCustom::SetOwnerFilter(int ownerId)
{
    OwnerId = ownerId;
    if (!MainDataSet)
        return;
    // Owner 0 empties the main set's whole Condition, not just the owner's part of it.
    if (ownerId != 0)
        MainDataSet->AddOwnerCondition(ownerId);
    else
        MainDataSet->Condition.clear();
}

void TReferenceCustom::SetOwnerFrom(TDnCustomAggregate* aggregate)
{
    SetOwnerFilter(aggregate->GetCurrentItem(true));
}

// Adds the groups above a row to the main data set when its condition has left them out, so the
// path to the root is there. A "CDS" set is reopened with a wider condition; another set gets the
// missing rows appended in memory.
void TReferenceCustom::IncludeParentGroups(int groupId)
{
    if (RightsKey == QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ") || RightsKey == QStringLiteral("СТРУКТУРА.ТЕХНИЧЕСКАЯ_ТАБЛИЦА"))
        return;
    if (!MainDataSet || !OpenGroupTree())
        return;
    // Taken before the rows are changed, since appending or reopening moves the cursor; the last
    // step uses it to return to the row.
    const int current = MainDataSet->GetCurrentId(false);
    // Group 0 means: start from the parent of the current row.
    int id = groupId != 0 ? groupId : RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
    cds::ClientDataSet* set = MainDataSet->ctClientDataSet1;
    const bool cdsTable = MainDataSet->StorageKind == QLatin1String("CDS");
    // The appended groups exist in the database already. With the change log on they would count
    // as new records and be sent there with the next update.
    const bool logChanges = set->LogChanges();
    set->SetLogChanges(false);
    QStringList terms;
    try {
        int guard = 0;
        while (id != 0 && ++guard < 100000) {
            if (cdsTable) {
                terms << QStringLiteral("( ID_=") + QString::number(id) + QLatin1Char(')');
            } else if (!set->Lookup(QStringLiteral("ID_"), {cds::Value(id)}, QStringLiteral("ID_")).isNull()) {
                // already there
            } else {
                // Reads the missing group by its id through a separate data set, leaving the main
                // one's condition as it is.
                std::unique_ptr<TDnDataSet> temp(CreateSiblingDataSet(nullptr));
                if (temp->IsReady && temp->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="),
                                                             QStringLiteral("and"), true)
                    && temp->RecordCount() > 0) {
                    set->Append();
                    DataLayer::CopyDataFields(temp->ctClientDataSet1, set, [](const QString&) { return true; }, false);
                    set->Post();
                }
            }
            // The next step up comes from the tree, so the climb also continues past a group that
            // was already present; a group unknown to the tree ends it.
            if (!GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault, true))
                break;
            id = RefIdOf(GroupTree->GetFieldValue(QStringLiteral("_PARENT_")));
        }
        if (cdsTable && !terms.isEmpty()) {
            // Joined by "or", so rows that met the old condition stay and the groups come in
            // addition, for example "( ID_=7) or ( ID_=3)".
            MainDataSet->AddCondition(terms.join(QStringLiteral(" or ")), false, QStringLiteral("or"));
            MainDataSet->Open();
        }
    } catch (...) {
        // The change log has to come back on the error path too, or later edits by the user would
        // not be recorded.
        set->SetLogChanges(logChanges);
        throw;
    }
    set->SetLogChanges(logChanges);
    if (current != -1)
        MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(current));
}

// Lists a group and the groups below it, level by level. If 5 holds 7 and 9, and 7 holds 8, the
// result is 5, 7, 9, 8. GroupTree must be open; GroupFilterText sees to that.
void TReferenceCustom::CollectGroupsBreadthFirst(int groupId, QList<int>& ids)
{
    // One pass over the tree collects the children of all groups, so the search below needs no
    // further reading of the data set.
    QMultiMap<int, int> children;
    cds::ClientDataSet* set = GroupTree->ctClientDataSet1;
    const cds::Bookmark mark = set->GetBookmark();
    for (set->First(); !set->Eof(); set->Next())
        children.insert(RefIdOf(GroupTree->GetFieldValue(QStringLiteral("_PARENT_"))),
                        RefIdOf(GroupTree->GetFieldValue(QStringLiteral("_ID_"))));
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    ids << groupId;
    // The list is also the queue: groups appended in the loop are visited by it later. Leaving out
    // ids already listed keeps a cycle of groups from running on.
    for (int i = 0; i < ids.size() && ids.size() < 1000000; ++i) {
        QList<int> kids = children.values(ids.at(i));
        std::reverse(kids.begin(), kids.end());   // QMultiMap gives the latest insertion first
        for (int k : kids)
            if (!ids.contains(k))
                ids << k;
    }
}

// Builds a condition on the parent, which catches direct rows and those of nested groups: for
// group 5 holding 7 it is "(PARENT_=5) or (PARENT_=7)". The text stays empty if the tree cannot be
// opened.
void TReferenceCustom::GroupFilterText(int groupId, bool includeGroup, QString& text)
{
    text.clear();
    if (!OpenGroupTree())
        return;
    QList<int> ids;
    CollectGroupsBreadthFirst(groupId, ids);
    QStringList terms;
    for (int id : ids)
        terms << QStringLiteral("(PARENT_=") + QString::number(id) + QLatin1Char(')');
    text = terms.join(QStringLiteral(" or "));
    // The group's own row has its parent outside the set, so it needs a term by id; nested groups
    // are matched through their parent already.
    if (includeGroup)
        text += QStringLiteral(" or (ID_=") + QString::number(groupId) + QLatin1Char(')');
}

// Turns an id into a list of the rows it stands for: an element gives itself, a group gives what
// lies below it. Without a column the form is "[5][7]", with column ID_ it is "((ID_=5) or
// (ID_=7))". An unknown id gives empty text.
void TReferenceCustom::GroupElementsFilter(int id, bool includeGroups, const QString& columnName, QString& text)
{
    text.clear();
    bool openedOnId = false;
    // A closed data set is opened on this one row, which is enough to tell an element from a
    // group.
    if (!MainDataSet->ctClientDataSet1->Active()) {
        MainDataSet->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
        openedOnId = true;
    }
    if (!MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)))
        return;
    auto term = [&columnName](int value) {
        return columnName.isEmpty() ? QLatin1Char('[') + QString::number(value) + QLatin1Char(']')
                                    : QLatin1Char('(') + columnName + QLatin1Char('=') + QString::number(value) + QLatin1Char(')');
    };
    if (!IsCurrentGroup()) {
        text = term(id);
        return;
    }
    // The condition on the one row would hide the contents of the group, so it is dropped and the
    // book opened in full.
    if (openedOnId) {
        MainDataSet->Condition.clear();
        MainDataSet->Open();
    }
    QString groupText;
    GroupFilterText(id, includeGroups, groupText);
    // The filter and the flag are borrowed for the walk and put back after it; the current row is
    // not.
    const QString previousFilter = MainDataSet->Filter;
    const bool previousFlag = IncludeGroupsFlag;
    MainDataSet->SetFilter(groupText);
    IncludeGroupsFlag = includeGroups;
    QStringList terms;
    First();
    bool stay = true;
    while (NextInGroup(stay)) {
        stay = false;
        terms << term(RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_ID_"))));
    }
    IncludeGroupsFlag = previousFlag;
    MainDataSet->SetFilter(previousFilter);
    // A group without rows leaves the text empty in both forms, instead of a pair of empty
    // brackets.
    if (columnName.isEmpty())
        text = terms.join(QString());
    else if (!terms.isEmpty())
        text = QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// Builds a condition for a row and the groups above it: for row 8 in group 7 in group 3 and column
// ID_ it is "(ID_=8) or (ID_=7) or (ID_=3)". Without a tree just the row's own term remains, and a
// missing group ends the chain with what has been gathered.
void TReferenceCustom::AncestorsFilter(int id, const QString& columnName, QString& text)
{
    text.clear();
    if (!MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)))
        return;
    auto term = [&columnName](int value) {
        return QLatin1Char('(') + columnName + QLatin1Char('=') + QString::number(value) + QLatin1Char(')');
    };
    text = term(id);
    if (!OpenGroupTree())
        return;
    int parent = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
    int guard = 0;
    while (parent != 0 && ++guard < 100000
           && GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(parent), true, cds::LocateDefault, true)) {
        text += QStringLiteral(" or ") + term(parent);
        parent = RefIdOf(GroupTree->GetFieldValue(QStringLiteral("_PARENT_")));
    }
}

void TReferenceCustom::TopGroupField(const QString& fieldKey, QString& text)
{
    text.clear();
    if (IsCurrentGroup()) {
        text = MainDataSet->GetFieldValue(QStringLiteral("_DESCR_")).toString();
        return;
    }
    if (!OpenGroupTree())
        return;
    int parent = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
    bool found = false;
    int guard = 0;
    while (parent != 0 && ++guard < 100000) {
        // With a parent missing from the tree the top is unknown, so the text stays empty.
        if (!GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(parent), true, cds::LocateDefault, true))
            return;
        found = true;
        // When this reads 0 the tree's cursor stands on the topmost group, and the field is taken
        // from there after the loop.
        parent = RefIdOf(GroupTree->GetFieldValue(QStringLiteral("_PARENT_")));
    }
    // A row lying directly at the root has no group above it and gives empty text.
    if (found)
        text = GroupTree->GetFieldValue(fieldKey).toString();
}

// ---------------------------------------------------------------------------------------------
// Id lists

void TReferenceCustom::AppendGroupElementIds(int groupId, QString& list, bool elementsOnly, const QString& extraCondition)
{
    // Adds ",id" for the rows below the group, so the caller has to strip the leading comma. The
    // main data set is left without a filter, whatever it had before.
    QString groupText;
    GroupFilterText(groupId, true, groupText);
    // The brackets are needed because "and" binds more tightly than "or": without them the extra
    // condition would apply to the last term of the group text alone.
    if (!extraCondition.isEmpty())
        groupText = QLatin1Char('(') + groupText + QStringLiteral(") and (") + extraCondition + QLatin1Char(')');
    MainDataSet->SetFilter(groupText);
    First();
    bool stay = true;
    while (NextInGroup(stay)) {
        stay = false;
        if (elementsOnly && IsCurrentGroup())
            continue;
        list += QLatin1Char(',') + QString::number(RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_ID_"))));
    }
    MainDataSet->SetFilter(QString());
}

// Codes of groups are replaced by the elements below them and unknown codes are skipped. An
// element named by its own code and also through its group is listed twice.
void TReferenceCustom::ElementIdsByCodes(const QStringList& codes, bool keepDelimiters, QString& list)
{
    list.clear();
    for (const QString& code : codes) {
        if (!MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, cds::LocateDefault))
            continue;
        const int id = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_ID_")));
        if (!IsCurrentGroup())
            list += QLatin1Char(',') + QString::number(id);
        else
            AppendGroupElementIds(id, list, true, QString());
    }
    // Element 12 and a group with 15 and 16 have given ",12,15,16". With delimiters kept it
    // becomes ",12,15,16,", where a search for ",15," hits a whole id; otherwise it is "12,15,16".
    if (list.startsWith(QLatin1Char(','))) {
        if (keepDelimiters)
            list += QLatin1Char(',');
        else
            list.remove(0, 1);
    }
}

void TReferenceCustom::ElementIdsByIds(const QList<int>& ids, const QString& extraCondition, QString& list)
{
    list.clear();
    for (int id : ids) {
        // Clears what the previous round may have left, since a filter could hide the row being
        // located.
        MainDataSet->SetFilter(QString());
        if (!MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true))
            continue;
        if (!IsCurrentGroup()) {
            if (!extraCondition.isEmpty()) {
                // Tests the extra condition on a single element by narrowing the set to that row:
                // no record left means it fails the condition and is skipped.
                MainDataSet->SetFilter(QStringLiteral("(ID_=") + QString::number(id) + QStringLiteral(") and (")
                                       + extraCondition + QLatin1Char(')'));
                const bool kept = MainDataSet->RecordCount() > 0;
                MainDataSet->SetFilter(QString());
                if (!kept)
                    continue;
            }
            list += QLatin1Char(',') + QString::number(id);
        } else {
            // For a group the condition is passed on and applied to its contents, not to the group
            // itself.
            AppendGroupElementIds(id, list, true, extraCondition);
        }
    }
    if (list.startsWith(QLatin1Char(',')))
        list.remove(0, 1);
    MainDataSet->SetFilter(QString());
}

// ---------------------------------------------------------------------------------------------
// Codes

QString IncrementCode(const QString& code)
{
    // Finds where the trailing digits begin; the part before them is kept unchanged, so "А09"
    // becomes "А10" with its width preserved. Plain 0 to 9 are accepted, because the carry below
    // compares with 9 and adds one to the character.
    int start = code.size();
    while (start > 0 && code.at(start - 1) >= QLatin1Char('0') && code.at(start - 1) <= QLatin1Char('9'))
        --start;
    const QString prefix = code.left(start);
    const QString digits = code.mid(start);
    // A code without trailing digits gets a 0: "АБ" becomes "АБ0", and an empty code becomes "0",
    // the first number of an empty book.
    if (digits.isEmpty())
        return code + QLatin1Char('0');
    // Codes longer than a 64-bit number are counted up digit by digit.
    QString next = digits;
    // Carries from the right: a 9 turns into 0 until a smaller digit can take the one, so "Б199"
    // passes through "Б100" to "Б200".
    int i = next.size() - 1;
    while (i >= 0 && next.at(i) == QLatin1Char('9')) {
        next[i] = QLatin1Char('0');
        --i;
    }
    if (i >= 0) {
        next[i] = QChar(next.at(i).unicode() + 1);
        return prefix + next;
    }
    // Every digit was 9: the number needs one digit more ("99" "100", "Б99" "Б100").
    return prefix + QLatin1Char('1') + next;
}

// Finds the greatest value in use and counts it up with IncrementCode. The code stays empty if the
// book is not numbered automatically, is a "CDS" set, or cannot be queried.
void TReferenceCustom::NextAutoCode(const QString& fieldName, QString& code)
{
    code.clear();
    if (!MainDataSet || (AutoNumbering != QLatin1String("1") && AutoNumbering != QLatin1String("2"))
        || MainDataSet->StorageKind == QLatin1String("CDS"))
        return;
    // Mode "1" numbers within the parent group of the current row, mode "2" without regard to
    // groups. A field other than CODE_ is numbered by mode "2" whatever the book's own setting is.
    const QString mode = fieldName.compare(QLatin1String("CODE_"), Qt::CaseInsensitive) == 0 ? AutoNumbering
                                                                                              : QStringLiteral("2");
    const int parent = mode == QLatin1String("1") ? RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_PARENT_"))) : 0;
    std::unique_ptr<TDnDataSet> temp(CreateSiblingDataSet(nullptr));
    if (!temp->IsReady)
        return;
    temp->FieldList = QStringLiteral("MAX(") + fieldName + QLatin1Char(')');
    temp->AddOwnerCondition(OwnerId);
    if (RefOwnerId != -1)
        temp->AddRefOwnerCondition(RefOwnerId);
    temp->AggregateCondition = Condition;
    if (mode == QLatin1String("1"))
        temp->AddCondition(QStringLiteral("PARENT_=") + QString::number(parent));
    if (!temp->Open())
        return;
    QString max;
    cds::ClientDataSet* set = temp->ctClientDataSet1;
    if (!set->IsEmpty() && set->FieldCount() > 0) {
        set->First();
        // Read by position, since the column is an expression and has no field name of its own
        // here. A null maximum, as in an empty book, leaves max empty and yields "0"; a numeric 41
        // yields "42".
        const cds::Value v = set->Fields(0)->AsValue();
        if (!v.isNull())
            max = v.isNumber() ? QString::number(v.toInt()) : v.toString().trimmed();
    }
    code = IncrementCode(max);
}

// Setting "1" asks for unique codes within the parent group, "2" beyond it; with another setting,
// or when the query cannot be run, the answer is true and the code is not held back.
bool TReferenceCustom::IsCodeUnique(const QString& code)
{
    if (!MainDataSet || (UniqueCodes != QLatin1String("1") && UniqueCodes != QLatin1String("2")))
        return true;
    std::unique_ptr<TDnDataSet> temp(CreateSiblingDataSet(nullptr));
    if (!temp->IsReady)
        return true;
    temp->FieldList = QStringLiteral("ID_,CODE_");
    if (UniqueCodes == QLatin1String("1"))
        temp->AddCondition(QStringLiteral("PARENT_=")
                           + QString::number(RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")))));
    temp->AddCondition(QStringLiteral("CODE_=") + SqlText::Quote(code));
    // Leaves out the row being edited, which would otherwise clash with its own stored code.
    temp->AddCondition(QStringLiteral("ID_<>") + QString::number(RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_ID_")))));
    // Owner and second owner come from the row itself and not from the book's current filter, so
    // the row is compared with those it will stand among.
    temp->AddOwnerCondition(RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_OWNER_"))));
    if (RefOwnerId != -1)
        temp->AddRefOwnerCondition(RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_REFOWNER_"))));
    temp->AggregateCondition = Condition;
    if (!temp->Open())
        return true;
    return temp->RecordCount() == 0;
}

// ---------------------------------------------------------------------------------------------
// Look-ups

void TReferenceCustom::LookupField(const cds::Value& keyValue, const QString& keyField, const QString& resultFieldKey,
                                   cds::Value& result)
{
    QString key = keyField.trimmed();
    // Without a key field the search follows the book's presentation: "0" means by code, anything
    // else by description.
    if (key.isEmpty())
        key = Presentation == QLatin1String("0") ? QStringLiteral("_CODE_") : QStringLiteral("_DESCR_");
    // On a miss the result keeps what the caller put in it; on a hit the main cursor has moved to
    // the row found.
    if (MainDataSet->LocateRecord(key, keyValue))
        result = MainDataSet->GetFieldValue(resultFieldKey);
}

// Looks among the rows already loaded; a closed data set, an unknown id or a null code gives empty
// text.
void TReferenceCustom::CodeById(int id, QString& code)
{
    code.clear();
    const cds::Value v = MainDataSet->ctClientDataSet1->Active()
                             ? MainDataSet->ctClientDataSet1->Lookup(QStringLiteral("ID_"), {cds::Value(id)}, QStringLiteral("CODE_"))
                             : cds::Value();
    if (!v.isNull())
        code = v.toString().trimmed();
}

// Reads a field from a book that exists for this call alone. With single it gives the value of the
// first row, otherwise the values of the rows joined by commas, such as "5,7". If the book, a
// field or the query fails, the result is the empty text set at the start.
void LookupReferenceField(const QString& tableKey, const QString& resultFieldKey, const QString& filterFieldKey,
                          const QVariant& filterValue, bool single, cds::Value& result)
{
    result = cds::Value(QString());
    // The constructor may make the main window the parent, so without unique_ptr the book would
    // live on until that window is destroyed.
    std::unique_ptr<TReferenceCustom> book(new TReferenceCustom(nullptr, tableKey));
    if (!book->IsReady())
        return;
    TDnDataSet* set = book->MainDataSet;
    // A null filter value means no condition, so the whole book is read.
    if (!filterValue.isNull()) {
        const QString column = set->FieldNameByKey(filterFieldKey);
        if (column.isEmpty())
            return;
        QString condition;
        // A list of values becomes an in-list over the column; a single value takes the branch
        // below, where a string is compared with "=".
        if (filterValue.typeId() == QMetaType::QVariantList || filterValue.typeId() == QMetaType::QStringList) {
            QList<cds::Value> values;
            for (const QVariant& v : filterValue.toList())
                values << cds::Value::fromVariant(v);
            condition = SqlText::InList(column, values);
        } else {
            // every value, text or not, is written by the quoting helper
            condition = column + QStringLiteral(" in (") + SqlText::Value(cds::Value::fromVariant(filterValue)) + QLatin1Char(')');
            if (filterValue.typeId() == QMetaType::QString)
                condition = column + QStringLiteral(" = ") + SqlText::Value(cds::Value::fromVariant(filterValue));
        }
        set->AddCondition(condition, true);
    }
    if (!set->Open())
        return;
    const QString column = set->FieldNameByKey(resultFieldKey);
    if (column.isEmpty())
        return;
    if (single) {
        // No matching row gives the default of the column's type, which lets the caller tell it
        // from the empty text of a failure if that type is not text.
        if (set->RecordCount() == 0) {
            result = set->TypeDefault(column);
            return;
        }
        set->First();
        result = set->GetFieldValue(resultFieldKey);
        return;
    }
    QStringList values;
    for (set->First(); !set->ctClientDataSet1->Eof(); set->ctClientDataSet1->Next())
        values << DataLayer::ValueText(set->GetFieldValue(resultFieldKey));
    result = cds::Value(values.join(QLatin1Char(',')));
}

// Replaces groups by the elements below them: if 5 is a group with 8 and 9, the ids 5 and 12 give
// "8,9,12". The list is empty if the book cannot be opened.
void ExpandReferenceIds(const QString& tableKey, const QList<int>& ids, QString& list)
{
    list.clear();
    std::unique_ptr<TReferenceCustom> book(new TReferenceCustom(nullptr, tableKey));
    if (!book->IsReady() || !book->Open())
        return;
    book->ElementIdsByIds(ids, QString(), list);
}

// ---------------------------------------------------------------------------------------------
// Writing

bool TReferenceCustom::ApplyUpdatesLogged(bool force)
{
    // The log is called with 0 before the write and with 1 after it. The second call does not
    // depend on the result, so a write that returned false is logged as well.
    if (LogEdits)
        ReferenceServices()->LogReferenceEdit(this, 0);
    const bool result = ApplyUpdates(force);
    if (LogEdits)
        ReferenceServices()->LogReferenceEdit(this, 1);
    // The tree is a data set of its own and does not see groups just added, moved or renamed until
    // it is read again.
    if (GroupTree)
        GroupTree->Refresh();
    return result;
}

// Logs regardless of LogEdits, unlike ApplyUpdatesLogged, and does not re-read the group tree. An
// exception from Save skips the second log call.
bool TReferenceCustom::SaveLogged()
{
    ReferenceServices()->LogReferenceEdit(this, 0);
    const bool result = Save();
    ReferenceServices()->LogReferenceEdit(this, 1);
    return result;
}
