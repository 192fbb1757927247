/*
 * Gives accounting list windows their common filters, actions and side panel. Two filters work
 * together on the grid's data set: a text filter, which SetClientFilter builds from the legal
 * entity, the sector and an optional extra condition, and a record filter on accounts and their
 * analytics. The second starts with the dialog opened by cmdSetSubcontoExecute;
 * ApplySubcontoFilter then reads the dialog's table into id lists, and InstallRecordFilter hangs
 * SubcontoFilterRecord on the set. The id lists are members shared by these steps, so they have to
 * be filled before the record filter is switched on.
 */
#include "windows/journals/uAccountingListForm.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uImages.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uAnaliticFilterForm.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QTimer>

namespace uAccountingListForm {

// "DESCR_=ID_" lines of the element rows of a cached book.
QStringList ChoiceLines(const QString& setName)
{
    QStringList lines;
    TAppConsole* console = AppConsole();
    TDnDataSet* set = console ? console->DataSetByName(setName) : nullptr;
    // A book that is missing or not open gives an empty list; callers then offer only their own
    // fixed lines.
    if (!set || !set->ctClientDataSet1 || !set->ctClientDataSet1->Active())
        return lines;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    if (c->IsEmpty())
        return lines;
    // The cached book is shared through the console, so its current record is remembered and put
    // back after the walk.
    const cds::Bookmark mark = c->GetBookmark();
    cds::Field* element = c->FindField(u"ELEMENT_");
    cds::Field* descr = c->FindField(u"DESCR_");
    cds::Field* id = c->FindField(u"ID_");
    for (c->First(); !c->Eof(); c->Next()) {
        // Group rows are skipped: a row stays when ELEMENT_ reads as a non-zero number or as the
        // text "1". A book without that column gives all its rows.
        if (element && RefIdOf(element->AsValue()) == 0 && element->AsString().trimmed() != QLatin1String("1"))
            continue;
        if (!descr || !id)
            continue;
        // A row named "Склад" with ID_ 7 becomes "Склад=7".
        lines << descr->AsString().trimmed() + QLatin1Char('=') + QString::number(RefIdOf(id->AsValue()));
    }
    c->GotoBookmark(mark);
    return lines;
}

QString LegalEntityName(int id)
{
    TAppConsole* console = AppConsole();
    TDnDataSet* set = console ? console->DataSetByName(QStringLiteral("URLDataSet")) : nullptr;
    // The special choices -1 and -2 and the unset 0 have no name, so no lookup is made for them.
    if (!set || id <= 0)
        return QString();
    const cds::Value v = set->LookupFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("_ID_"), cds::Value(id));
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool LegalEntityKnown(int id)
{
    TAppConsole* console = AppConsole();
    TDnDataSet* set = console ? console->DataSetByName(QStringLiteral("URLDataSet")) : nullptr;
    // Looks the id up by itself, so an entity whose name is empty still counts as known.
    return set && id > 0 && !set->LookupFieldValue(QStringLiteral("_ID_"), QStringLiteral("_ID_"), cds::Value(id)).isNull();
}

int ChooseId(const QStringList& lines, const QString& caption)
{
    TAppConsole* console = AppConsole();
    const QString value = console ? console->ChooseValueFromList(lines, caption) : QString();
    bool ok = false;
    // An empty or non-numeric answer fails to parse and gives -1, the same value as the "all"
    // line, so the condition is dropped. The text "-2" parses and stays -2.
    const int id = value.trimmed().toInt(&ok);
    return ok ? id : -1;
}

}  // namespace uAccountingListForm

using namespace uAccountingListForm;

TAccountingListForm::TAccountingListForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                         const QString& windowName, const QString& saveFormName, const QString& fileName,
                                         int dnMDITag, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent),
      BaseCaption(caption)
{
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    ctPopupMenu = CreateGridPopupMenu();
    // The rows are for viewing; the grid itself takes no typing.
    SetGridReadOnlyDesign(true);
}

TAccountingListForm::~TAccountingListForm() = default;

// The action belongs to ctActionManager, which is how EnableAllActions and
// DisableActionsWhileFinding find it later. An empty or null icon name leaves it without a
// picture.
QAction* TAccountingListForm::MakeAction(const char* name, const QString& caption, const QKeySequence& key,
                                         const char* icon, const QString& hint)
{
    auto* a = new QAction(caption, ctActionManager);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    // The key works only while the focus is in this window or its children, so several open lists
    // can use the same keys without a clash.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setStatusTip(hint.isEmpty() ? caption : hint);
    if (icon && icon[0])
        a->setIcon(QIcon(LoadGraphicsImage(QString::fromLatin1(icon), true)));
    // A shortcut of this context needs the action added to the widget; without this line the key
    // would do nothing.
    addAction(a);
    return a;
}

// A positive id asks for that id, -2 asks for rows where the column is 0, and -1 or 0 add no
// condition. Legal entity 5 with sector -2 gives "(IDURL_=5) and (IDUA_=0)"; -1 for both gives an
// empty text.
QString TAccountingListForm::LegalEntityConditions(int legalEntity, int sector)
{
    QStringList parts;
    if (legalEntity > 0)
        parts << QStringLiteral("(IDURL_=%1)").arg(legalEntity);
    if (sector > 0)
        parts << QStringLiteral("(IDUA_=%1)").arg(sector);
    if (legalEntity == -2)
        parts << QStringLiteral("(IDURL_=0)");
    if (sector == -2)
        parts << QStringLiteral("(IDUA_=0)");
    return parts.join(QStringLiteral(" and "));
}

QString TAccountingListForm::CaptionForLegalEntity(const QString& caption, int legalEntity)
{
    QString text = caption;
    // An earlier suffix is cut off first, so a caption taken from the window title does not
    // collect one suffix per choice: "Журнал [Юр.лицо: А]" becomes "Журнал [Юр.лицо: Б]", or plain
    // "Журнал" when no known entity is chosen.
    const int at = int(text.indexOf(QStringLiteral(" [Юр.лицо: ")));
    if (at >= 0)
        text = text.left(at);
    if (LegalEntityKnown(legalEntity))
        text += QStringLiteral(" [Юр.лицо: ") + LegalEntityName(legalEntity) + QLatin1Char(']');
    return text;
}

// Besides returning the condition it rewrites the window title, so the title follows each
// rebuilding of the filter.
QString TAccountingListForm::BuildLegalEntityFilter()
{
    setWindowTitle(CaptionForLegalEntity(windowTitle(), LegalEntity()));
    return LegalEntityConditions(LegalEntity(), Sector());
}

QStringList TAccountingListForm::LegalEntityChoices()
{
    QStringList lines = ChoiceLines(QStringLiteral("URLDataSet"));
    // The numbers after the equals sign are the special values LegalEntityConditions understands;
    // the two have to change together.
    lines.prepend(QStringLiteral("ВСЕ ЮРИДИЧЕСКИЕ ЛИЦА=-1"));
    lines << QStringLiteral("ЮР.ЛИЦА НЕ ОПРЕДЕЛЕНЫ=-2");
    return lines;
}

QStringList TAccountingListForm::SectorChoices()
{
    QStringList lines = ChoiceLines(QStringLiteral("UADataSet"));
    lines.prepend(QStringLiteral("ВСЕ СЕКТОРЫ=-1"));
    lines << QStringLiteral("СЕКТОР НЕ ОПРЕДЕЛЕН=-2");
    return lines;
}

// Replaces the whole text filter: the given condition first, then the entity and the sector.
// "(SUMMA_=5)" with legal entity 3 becomes "(SUMMA_=5) and (IDURL_=3)". Any earlier extra
// condition is lost, so quick filters do not pile up.
void TAccountingListForm::SetClientFilter(const QString& before)
{
    if (!GridDataSet)
        return;
    const QString entity = BuildLegalEntityFilter();
    QString text = before;
    if (!entity.isEmpty())
        text = text.isEmpty() ? entity : text + QStringLiteral(" and ") + entity;
    GridDataSet->SetFilter(text, QStringLiteral("and"));
}

void TAccountingListForm::cmdGetURLExecute()
{
    LegalEntity() = ChooseId(LegalEntityChoices(), QStringLiteral("Выбрать юридическое лицо"));
    // The choice is also left on the console, outside this window; the sector is kept without such
    // a copy.
    if (TAppConsole* console = AppConsole())
        console->JournalLegalEntityId = LegalEntity();
    SetClientFilter();
}

void TAccountingListForm::cmdGetUAExecute()
{
    Sector() = ChooseId(SectorChoices(), QStringLiteral("Выбрать сектор"));
    SetClientFilter();
}

void TAccountingListForm::cmdFilterExecute()
{
    // Set before the filter window opens, so that it starts from the entity and sector chosen now.
    BaseFilter = BuildLegalEntityFilter();
    ShowFilterForm();
}

// Turns a lookup column into the id column behind it: IDDESCR_IDKAG_ and IDCODE_IDKAG_ both give
// IDKAG_. The numbers 7 and 8 are the lengths of the two prefixes; other names come back
// unchanged.
QString TAccountingListForm::IdColumnOf(const QString& fieldName)
{
    if (fieldName.startsWith(QLatin1String("IDCODE_"), Qt::CaseInsensitive))
        return fieldName.mid(7);
    if (fieldName.startsWith(QLatin1String("IDDESCR_"), Qt::CaseInsensitive))
        return fieldName.mid(8);
    return fieldName;
}

// Filters by the stored id and not by the text the cell shows, so two entries with the same
// description stay apart. An empty result means that no condition can be made for this column.
QString TAccountingListForm::QuickFilterCondition(TDnDataSet* set, const QString& fieldName)
{
    if (!set)
        return QString();
    const QString name = IdColumnOf(fieldName);
    cds::Field* data = set->ctClientDataSet1->FindField(name);
    // A field that is not stored data has no column to compare with.
    if (!data || data->Kind() != cds::FieldKind::Data)
        return QString();
    // The value is written as the filter language needs it: null as a bare word, text in quotes
    // with inner quotes doubled (Д'Арк becomes 'Д''Арк'), dates quoted as dd.MM.yyyy, and the rest
    // as it reads.
    QString value;
    if (data->IsNull())
        value = QStringLiteral("null");
    else if (cds::IsTextType(data->DataType()))
        value = QLatin1Char('\'') + data->AsString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    else if (cds::IsDateType(data->DataType()))
        value = QLatin1Char('\'') + data->AsDate().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
    else
        value = data->AsString();
    return QLatin1Char('(') + data->FieldName() + QLatin1Char('=') + value + QLatin1Char(')');
}

void TAccountingListForm::cmdFilterQuickExecute()
{
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || !GridDataSet)
        return;
    const QString condition = QuickFilterCondition(GridDataSet, f->FieldName());
    if (condition.isEmpty())
        return;
    // The entity and sector conditions are joined on again here, so the quick filter narrows the
    // rows within them.
    SetClientFilter(condition);
}

void TAccountingListForm::cmdClearFilterExecute()
{
    // Only the extra condition goes; the entity and the sector stay in force, and the record
    // filter has its own command.
    SetClientFilter();
}

void TAccountingListForm::cmdFindExecute()
{
    ShowFindDialog(false);
}

void TAccountingListForm::cmdFindCustomExecute()
{
    ShowFindDialog(true);
}

void TAccountingListForm::cmdFindNextExecute()
{
    FindNextOrAsk();
}

// Fills the lists from the dialog's work table. False means there is no table, row or account to
// filter by, and the lists are then empty. True with empty analytics lists means a filter by
// account alone.
bool TAccountingListForm::ReadSubcontoLists(const QString& tableKey, bool anyPosition)
{
    // Cleared before anything can fail, so no list of an earlier filter survives an early return.
    SubcontoAccountList.clear();
    for (QString& l : SubcontoAnalyticsLists)
        l.clear();
    TDnDataSet work(nullptr, tableKey);
    if (!work.IsReady || !work.Open() || work.ctClientDataSet1->IsEmpty())
        return false;
    const int account =
        RefIdOf(work.GetFieldValue(QLatin1Char('_') + TSetFilterOnSubcontoForm::AccountColumn(tableKey)));
    if (account == 0)
        return false;
    SubcontoAccountList = TJournalEntries::AccountIdList(account, QString());
    // The chosen account has to be in the list itself; it is added only when absent, so it does
    // not appear twice.
    if (!IdListHas(SubcontoAccountList, account))
        SubcontoAccountList += IdListItem(account);
    std::array<int, 5> values{};
    bool any = false;
    for (int n = 0; n < 5; ++n) {
        values[size_t(n)] = RefIdOf(
            work.GetFieldValue(QLatin1Char('_') + TSetFilterOnSubcontoForm::AnalyticsColumn(tableKey, n + 1)));
        any = any || values[size_t(n)] != 0;
    }
    // Without any analytics value there is no need to build the account object below.
    if (!any)
        return true;
    // A local account object, set up for the chosen account so that it can tell which kind of
    // analytics stands at each position.
    TAccount temporary;
    temporary.SetAccountId(account);
    temporary.CreateSubcontoReferences(account, objectName());
    for (int n = 0; n < 5; ++n) {
        const int value = values[size_t(n)];
        if (value == 0)
            continue;
        // Kind 0 means the account has no analytics at this position. The value is then matched as
        // a single id when anyPosition is set, and otherwise ignored, which leaves the list empty
        // and the position unrestricted.
        if (temporary.GetSubcontoKind(n + 1) == 0) {
            if (anyPosition)
                SubcontoAnalyticsLists[size_t(n)] = IdListItem(value);
            continue;
        }
        // The list is built by the kind of analytics, so it may hold more ids than the chosen one.
        // With values 0, 42, 0, 0, 0 only the second list is filled.
        SubcontoAnalyticsLists[size_t(n)] = uJournalEntries::AnalyticsIdList(&temporary, n + 1, value);
    }
    return true;
}

void TAccountingListForm::RereadKeepingRow()
{
    if (!GridDataSet)
        return;
    // The id is taken before the refresh, which may move the cursor. A row that is gone by then is
    // simply not found, and without a valid id no search is made.
    const int id = GridDataSet->GetCurrentId();
    GridDataSet->Refresh();
    if (id > 0)
        GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id));
}

// Takes a plain QObject so that the caller need not know the list's class; any other object, or
// null, is ignored.
void PostSubcontoFilterApply(QObject* window)
{
    auto* list = qobject_cast<TAccountingListForm*>(window);
    if (!list)
        return;
    QPointer<TAccountingListForm> target(list);
    // The filter is applied from the event loop, after the caller's own handler has returned. The
    // window may be closed in between, which the guarded pointer checks.
    QTimer::singleShot(0, list, [target] {
        if (target)
            target->ApplySubcontoFilter();
    });
}

void TAccountingListForm::cmdSetSubcontoExecute(const QString& caption)
{
    // The lists stay as they are until the dialog is applied: closing it keeps the filter shown.
    auto* dialog = new TSetFilterOnSubcontoForm(this, caption);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->ShowInMainWindow();
}

// Meant to be called once, after the base window has laid out its grid: the grid is taken out of
// the main layout and put into a splitter beside a scrolling panel. That layout has to be a
// QVBoxLayout, since the cast is not checked.
void TAccountingListForm::SetUpSidePanel(int width)
{
    auto* layout = static_cast<QVBoxLayout*>(ctPanelMain->layout());
    layout->removeWidget(ctDBGrid);
    ctSplitter = new QSplitter(Qt::Horizontal, ctPanelMain);
    ctSplitter->setObjectName(QStringLiteral("ctSplitter"));
    ctSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: grey; }"));
    ctSplitter->addWidget(ctDBGrid);
    // The panel scrolls rather than squeezing its lines into each other when the window is lower
    // than the panel (a window inside the main window gets no minimum size from its layout).
    auto* scroll = new QScrollArea(ctSplitter);
    scroll->setObjectName(QStringLiteral("ctScrollBoxEntries"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ctPanelEntries = new QFrame(scroll);
    ctPanelEntries->setObjectName(QStringLiteral("ctPanelEntries"));
    ctPanelEntries->setMinimumWidth(width);
    scroll->setWidget(ctPanelEntries);
    // Room for the vertical scroll bar is added to the panel's width; with horizontal scrolling
    // off, the bar would otherwise hide the panel's right edge.
    scroll->setMinimumWidth(width + scroll->verticalScrollBar()->sizeHint().width());
    ctSplitter->addWidget(scroll);
    // Extra width goes to the grid at index 0, while the panel keeps its own.
    ctSplitter->setStretchFactor(0, 1);
    layout->addWidget(ctSplitter);
}

QLabel* TAccountingListForm::MakeText(QWidget* parent, const QString& name, const QString& text, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// Run again for another row, it rewrites all five labels. Without an account the texts become
// empty, so nothing of the previous row is left standing.
void TAccountingListForm::ShowAnalyticsTexts(TAccount* account, int accountId, const std::array<int, 5>& values,
                                             const std::array<QLabel*, 5>& labels)
{
    for (int n = 0; n < 5; ++n) {
        QString text;
        if (account && accountId)
            account->GetSubcontoText(accountId, n + 1, values[size_t(n)], true, false, false, false, 0, text);
        QLabel* label = labels[size_t(n)];
        label->setText(text);
        label->setToolTip(text);
        QPalette palette = label->palette();
        // A text starting with "<" is shown in red. The normal colour is set explicitly for the
        // others, because the same label may still be red from the row before.
        palette.setColor(QPalette::WindowText, text.startsWith(QLatin1Char('<')) ? QColor(Qt::red)
                                                                                  : QApplication::palette().color(QPalette::WindowText));
        label->setPalette(palette);
    }
}

// Callers pass the keys and the dialog caption for the analytics filter; the other shortcuts are
// the same for each list. It needs ctActionManager, the grid and cmdCustomGridExit to exist
// already.
void TAccountingListForm::MakeSharedActions(const QKeySequence& setSubcontoKey, const QKeySequence& clearSubcontoKey,
                                            const QString& subcontoCaption)
{
    cmdRefresh = MakeAction("cmdRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F12), "REFRESH");
    cmdSetSubconto = MakeAction("cmdSetSubconto", QStringLiteral("Установить фильтр субконто"), setSubcontoKey, "FILTERSUB");
    cmdClearSubconto = MakeAction("cmdClearSubconto", QStringLiteral("Отменить фильтр субконто"), clearSubcontoKey, "FILTERSUBCLEAR");
    cmdFilter = MakeAction("cmdFilter", QStringLiteral("Установить фильтр"), QKeySequence(), "FILTERSET");
    cmdFilterQuick = MakeAction("cmdFilterQuick", QStringLiteral("Быстрый фильтр"), QKeySequence(), "FILTERFAST");
    cmdGetURL = MakeAction("cmdGetURL", QStringLiteral("Выбрать юридическое лицо"), QKeySequence(), "FLTRURL");
    cmdGetUA = MakeAction("cmdGetUA", QStringLiteral("Выбрать сектор"), QKeySequence(), "FLTRUA");
    cmdClearFilter = MakeAction("cmdClearFilter", QStringLiteral("Отменить фильтр"), QKeySequence(), "FILTERCLEAR");
    cmdSorting = MakeAction("cmdSorting", QStringLiteral("Сортировать"), QKeySequence(), "");
    cmdColumnsSetup = MakeAction("cmdColumnsSetup", QStringLiteral("Настроить колонки"), QKeySequence(), "");
    cmdFind = MakeAction("cmdFind", QStringLiteral("Искать"), QKeySequence(Qt::CTRL | Qt::Key_F7), "FIND");
    cmdFindNext = MakeAction("cmdFindNext", QStringLiteral("Повторить поиск"), QKeySequence(Qt::Key_F7), "FINDFORWARD");
    cmdFindCustom = MakeAction("cmdFindCustom", QStringLiteral("Искать с продолжением"), QKeySequence(Qt::SHIFT | Qt::Key_F7), "");
    cmdWrite = MakeAction("cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2), "");
    cmdExit = MakeAction("cmdExit", QStringLiteral("Закрыть"), QKeySequence(), "");
    connect(cmdRefresh, &QAction::triggered, this, [this] { cmdRefreshExecute(); });
    connect(cmdSetSubconto, &QAction::triggered, this, [this, subcontoCaption] { cmdSetSubcontoExecute(subcontoCaption); });
    connect(cmdClearSubconto, &QAction::triggered, this, &TAccountingListForm::cmdClearSubcontoExecute);
    connect(cmdFilter, &QAction::triggered, this, &TAccountingListForm::cmdFilterExecute);
    connect(cmdFilterQuick, &QAction::triggered, this, &TAccountingListForm::cmdFilterQuickExecute);
    connect(cmdGetURL, &QAction::triggered, this, &TAccountingListForm::cmdGetURLExecute);
    connect(cmdGetUA, &QAction::triggered, this, &TAccountingListForm::cmdGetUAExecute);
    connect(cmdClearFilter, &QAction::triggered, this, &TAccountingListForm::cmdClearFilterExecute);
    // Sorts by the column the cursor is in, while a click on a title further down sorts by the
    // clicked one.
    connect(cmdSorting, &QAction::triggered, this, [this] { SortByColumn(ctDBGrid->SelectedIndex()); });
    connect(cmdColumnsSetup, &QAction::triggered, this, &TCustomMDIGridForm::SetupGridColumns);
    connect(cmdFind, &QAction::triggered, this, &TAccountingListForm::cmdFindExecute);
    connect(cmdFindNext, &QAction::triggered, this, &TAccountingListForm::cmdFindNextExecute);
    connect(cmdFindCustom, &QAction::triggered, this, &TAccountingListForm::cmdFindCustomExecute);
    connect(cmdExit, &QAction::triggered, cmdCustomGridExit, &QAction::trigger);
    connect(ctDBGrid, &TDnDBGrid::TitleClicked, this, [this](int index) { SortByColumn(index); });
}

void TAccountingListForm::EnableAllActions()
{
    for (QAction* a : ctActionManager->findChildren<QAction*>())
        a->setEnabled(true);
}

// Has to follow EnableAllActions when both are used in one pass, or its effect is undone. Disabled
// actions also ignore their shortcuts, so keys typed into the search do not start commands.
void TAccountingListForm::DisableActionsWhileFinding()
{
    if (!IsFindShown)
        return;
    for (QAction* a : ctActionManager->findChildren<QAction*>())
        a->setEnabled(false);
}

void TAccountingListForm::InstallRecordFilter(bool subconto)
{
    if (!GridDataSet)
        return;
    cds::ClientDataSet* c = GridDataSet->ctClientDataSet1;
    const bool was = c->Filtered();
    // Filtering is off while the handler and the text change, so the rows are not filtered by a
    // half-changed state.
    c->SetFiltered(false);
    // The handler holds this window's pointer and may be called only while the window lives.
    if (subconto)
        c->OnFilterRecord = [this](const cds::ClientDataSet&) { return SubcontoFilterRecord(); };
    else
        c->OnFilterRecord = nullptr;
    // The legal-entity and sector conditions keep narrowing the rows.
    SetClientFilter();
    // A new record filter is always switched on. After its removal filtering resumes only if it
    // was on and a text condition remains: with "(IDURL_=5)" left the rows stay narrowed, with an
    // empty text all of them show.
    if (subconto || (was && !c->Filter().isEmpty()))
        c->SetFiltered(true);
    ctDBGrid->SyncFromDataSet();
}

void TAccountingListForm::cmdClearSubcontoExecute()
{
    SubcontoAccountList.clear();
    for (QString& l : SubcontoAnalyticsLists)
        l.clear();
    InstallRecordFilter(false);
}

void TAccountingListForm::ApplySubcontoFilter()
{
    // Events already waiting, such as repaints, are handled before the tables are read.
    QApplication::processEvents();
    if (!ReadSubcontoLists(SubcontoTableKey, SubcontoAnyPosition)) {
        // Without an account to filter by, the earlier filter is removed as well.
        cmdClearSubcontoExecute();
        return;
    }
    InstallRecordFilter(true);
}

// Tests one side of the current row. The analytics column comes from the pattern with the position
// put in: "AN%1_" gives AN1_ to AN5_. The account must be in the account list, and each filled
// analytics list must hold the row's id at the same position.
bool TAccountingListForm::SubcontoSideAdmits(const QString& accountColumn, const QString& analyticsPattern) const
{
    if (!GridDataSet)
        return true;
    cds::ClientDataSet* c = GridDataSet->ctClientDataSet1;
    auto id = [c](const QString& name) {
        cds::Field* f = c->FindField(name);
        // A column the set does not have counts as id 0.
        return f ? RefIdOf(f->AsValue()) : 0;
    };
    if (!IdListHas(SubcontoAccountList, id(accountColumn)))
        return false;
    for (int n = 0; n < 5; ++n) {
        const QString& list = SubcontoAnalyticsLists[size_t(n)];
        // An empty list sets no condition for its position, so a filter by account alone passes
        // all five turns.
        if (!list.isEmpty() && !IdListHas(list, id(analyticsPattern.arg(n + 1))))
            return false;
    }
    return true;
}

int TAccountingListForm::MaxAnalyticsLevel()
{
    return DataLayer::AnalyticLevels(AppConsole());
}
