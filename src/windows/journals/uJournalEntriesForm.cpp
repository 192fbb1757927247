/*
 * Runs the list window of accounting entries: a grid over the journal's main data set at the left,
 * and at the right a panel with the accounts and analytics of the current entry. A cursor move
 * calls RowChanged, which adjusts two commands and raises DescriptionPending; the idle step then
 * settles the command states and fills the panel. The legal entity and sector filters are kept in
 * the Journal object, which the window deletes when it closes. Commands that show an entry go
 * through OpenEntry, while deleting and posting act on the current row, after a check of the
 * entry's date against the period.
 */
#include "windows/journals/uJournalEntriesForm.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uEntries.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uAnaliticFilterForm.h"
#include "windows/journals/uItogSumForm.h"
#include "windows/journals/uPrintEntries.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace uJournalEntriesForm {

// Gives an empty string for a null set, so comparisons with "1" simply fail instead of needing a
// check of their own. Keys passed here carry the leading underscore of the TDnDataSet field names.
QString FieldText(TDnDataSet* set, const char* key)
{
    return set ? set->GetFieldValue(QString::fromLatin1(key)).toString().trimmed() : QString();
}

// "1 234 567.89" with the given decimals: thousands separated, "." as the decimal point.
QString ThousandsText(double value, int decimals)
{
    QLocale locale(QLocale::C);
    // The C locale leaves out group separators unless its number options are reset. With them
    // 1234567.891 at two decimals becomes "1,234,567.89", and replacing the commas cannot touch
    // the decimal point.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(value, 'f', decimals).replace(QLatin1Char(','), QLatin1Char(' '));
}

}  // namespace uJournalEntriesForm

using namespace uJournalEntriesForm;

// The factory creates the window by its class name. The owner in the parameters has to be the
// TJournalEntries object, because the constructor takes its journal from there.
void TJournalEntriesForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TJournalEntriesForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TJournalEntriesForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName, p.FileName, p.Tag);
        form->ShowInMainWindow();
        return form;
    });
}

// The order of the steps matters: the rights come first, then the side panel, the data set and the
// commands. RowChanged and the idle step close the constructor because they use the panel labels
// and the actions.
TJournalEntriesForm::TJournalEntriesForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                         const QString& windowName, const QString& saveFormName, const QString& fileName,
                                         int dnMDITag, QWidget* parent)
    : TAccountingListForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    DescriptionPending = false;
    // An owner of another class leaves Journal null. The window is then built without data, which
    // is why the methods below test Journal before they use it.
    Journal = qobject_cast<TJournalEntries*>(ownerAggregate);
    // A DocumentId of -1 selects the rights of the whole journal; any other id, or no journal,
    // selects those of the entries of one document.
    RightsKey = Journal && Journal->DocumentId == -1 ? QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")
                                                     : QStringLiteral("ЖУРНАЛ.ПРОВОДКИ_ДОКУМЕНТА");
    TReferenceServices* services = ReferenceServices();
    // Without the reference services nothing restricts writing.
    WriteAllowed = !services || services->HasWriteRight(RightsKey);
    // A list narrowed by a link is for reading only, whatever rights the user has.
    if (Journal && Journal->LinkFiltered)
        WriteAllowed = false;

    SubcontoTableKey = QStringLiteral("РАБОЧАЯ.ФИЛЬТР_СУБКОНТО");
    // The grid at the left, the panel of the current entry at the right.
    SetUpSidePanel(217);
    auto* side = new QVBoxLayout(ctPanelEntries);
    side->setContentsMargins(2, 2, 2, 2);
    // Builds the frame of one side: a heading and five analytics labels. Element n of the array
    // holds the label named with n + 1, so texts[0] of the debit side is ctStaticTextDTSc1.
    // ShowEntryDescription later fills the same arrays.
    auto sidePanel = [this, side](const char* panel, const char* caption, const QString& captionText, const char* prefix,
                                  std::array<QLabel*, 5>& texts) {
        auto* frame = new QFrame(ctPanelEntries);
        frame->setObjectName(QString::fromLatin1(panel));
        frame->setFrameShape(QFrame::StyledPanel);
        auto* v = new QVBoxLayout(frame);
        v->setContentsMargins(2, 2, 2, 2);
        QLabel* head = MakeText(frame, QString::fromLatin1(caption), captionText, true);
        v->addWidget(head);
        for (int n = 0; n < 5; ++n) {
            texts[size_t(n)] = MakeText(frame, QString::fromLatin1(prefix) + QString::number(n + 1),
                                        QStringLiteral("Аналитика %1").arg(n + 1));
            v->addWidget(texts[size_t(n)]);
        }
        side->addWidget(frame);
        return std::make_pair(frame, head);
    };
    std::tie(ctPanelDebet, ctStaticTextDTCaption) =
        sidePanel("ctPanelDebet", "ctStaticTextDTCaption", QStringLiteral(" Дебет"), "ctStaticTextDTSc", ctStaticTextDTSc);
    std::tie(ctPanelCredit, ctStaticTextCTCaption) =
        sidePanel("ctPanelCredit", "ctStaticTextCTCaption", QStringLiteral(" Кредит"), "ctStaticTextCTSc", ctStaticTextCTSc);
    ctStaticTextDescrCaption = MakeText(ctPanelEntries, QStringLiteral("ctStaticTextDescrCaption"), QStringLiteral(" Описание"), true);
    side->addWidget(ctStaticTextDescrCaption);
    // Builds the frame of an account description and hands the label back through the reference.
    // The text "[]" stands there until the first entry is described.
    auto descrPanel = [this, side](const char* panel, const char* label, QLabel*& text) {
        auto* frame = new QFrame(ctPanelEntries);
        frame->setObjectName(QString::fromLatin1(panel));
        auto* v = new QVBoxLayout(frame);
        v->setContentsMargins(2, 2, 2, 2);
        text = MakeText(frame, QString::fromLatin1(label), QStringLiteral("[]"));
        text->setWordWrap(true);
        v->addWidget(text);
        side->addWidget(frame);
        return frame;
    };
    ctPanelDebetDescr = descrPanel("ctPanelDebetDescr", "ctLabelDebetDescr", ctLabelDebetDescr);
    ctPanelCreditDescr = descrPanel("ctPanelCreditDescr", "ctLabelCreditDescr", ctLabelCreditDescr);
    side->addStretch();

    // The state icon of a row in the marker column.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        cds::ClientDataSet* set = ctDBGrid->DataSet();
        if (!set || !set->Active())
            return;
        // The painted row is turned into a record id and the values are read by that id, because
        // the row being painted is usually not the current one.
        const qint64 id = set->RecordIdAt(row);
        // The inner client data set names its fields without the leading underscore: ISHAND_ here
        // is _ISHAND_ in GetFieldValue.
        cds::Field* hand = set->FindField(u"ISHAND_");
        cds::Field* posted = set->FindField(u"ISPOST_");
        cds::Field* deleted = set->FindField(u"DEL_");
        if (id < 0 || !hand || !posted)
            return;
        // A set without the DEL_ field still gets its icons; the row then counts as not deleted.
        // ISHAND_ and ISPOST_ are required.
        const QString name = StateIconName(hand->ValueOfRecord(id).toString().trimmed(),
                                           posted->ValueOfRecord(id).toString().trimmed(),
                                           deleted ? deleted->ValueOfRecord(id).toString().trimmed() : QString());
        const QPixmap pixmap = LoadGraphicsImage(name, true);
        if (!pixmap.isNull())
            painter->drawPixmap(rect.left() + 2, rect.top(), pixmap.scaled(16, 16, Qt::KeepAspectRatio));
    };

    if (Journal && Journal->MainDataSet) {
        TDnDataSet* set = Journal->MainDataSet;
        // The order is set before the list is opened, so that the last rows are the latest by
        // date, then time, number and NPP_. Only the first key of the string has the leading
        // underscore.
        set->SetIndexFields(QStringLiteral("_DOCDATE_;DOCTIME_;DOCNUM_;NPP_"));
        // The window opens on the last entries: they are read first, earlier ones as needed.
        set->OpenListOn(TDnDataSet::TListStart::LastRows);
        if (!set->ctClientDataSet1->Active())
            set->Open();
        SetGridDataSet(set);
        TAppConsole* console = AppConsole();
        // The user's default legal entity and sector apply to the whole journal only. In the list
        // of one document, or in one narrowed by a link, they could hide entries the window was
        // opened to show.
        if (Journal->DocumentId == -1 && !Journal->LinkFiltered && console) {
            Journal->LegalEntityId = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFURL_")));
            Journal->SectorId = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFUA_")));
        }
        // Zero is turned into -1, the value LegalEntity() and Sector() also give when there is no
        // journal.
        if (Journal->LegalEntityId == 0)
            Journal->LegalEntityId = -1;
        if (Journal->SectorId == 0)
            Journal->SectorId = -1;
        // The console holds a copy of the legal entity while the window lives; the destructor sets
        // it back to 0.
        if (console)
            console->JournalLegalEntityId = Journal->LegalEntityId;
        // The filter is set once both ids are final, and Last() follows it because the filter can
        // change which row is the last.
        SetClientFilter();
        set->Last();
        // Connected only after Last(): RowChanged uses cmdDelete and cmdMakeActions, which are
        // created further down. The first row is therefore handled by the explicit call at the end
        // of the constructor.
        connect(set->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { RowChanged(); });
    }
    if (!LoadFormSettings())
        FitToMainPanel();
    ctPanelBottom->setFixedHeight(30);

    // Analytics deeper than the books use are not shown.
    const int maxLevel = MaxAnalyticsLevel();
    // With a depth of 3, for example, labels 4 and 5 (elements 3 and 4) are hidden on both sides.
    for (int n = 1; n <= 5; ++n)
        if (n > maxLevel) {
            ctStaticTextDTSc[size_t(n - 1)]->hide();
            ctStaticTextCTSc[size_t(n - 1)]->hide();
        }

    cmdAddElement = MakeAction("cmdAddElement", QStringLiteral("Новая проводка"), QKeySequence(Qt::Key_Insert), "ELTINSERT");
    cmdEdit = MakeAction("cmdEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4), "ELTEDIT");
    cmdView = MakeAction("cmdView", QStringLiteral("Просмотр"), QKeySequence(), "");
    cmdCopy = MakeAction("cmdCopy", QStringLiteral("Копировать проводку"), QKeySequence(Qt::Key_F9), "ELTCOPY");
    cmdDelete = MakeAction("cmdDelete", QStringLiteral("Удалить/отменить удаление"), QKeySequence(Qt::Key_Delete),
                           "ELTDELETE", QStringLiteral("Удалить / отменить удаление"));
    cmdMakeActions = MakeAction("cmdMakeActions", QStringLiteral("Провести/отменить проведение"), QKeySequence(Qt::Key_F3),
                                "TECHNICAL");
    cmdDocument = MakeAction("cmdDocument", QStringLiteral("Документ"), QKeySequence(Qt::Key_F6), "JURDOC");
    cmdCountSumEntries = MakeAction("cmdCountSumEntries", QStringLiteral("Сумма по журналу"),
                                    QKeySequence(Qt::SHIFT | Qt::Key_F2), "ITOGSUM", QStringLiteral("Суммы по журналу"));
    cmdPrint = MakeAction("cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5), "PRINTER");
    MakeSharedActions(QKeySequence(Qt::Key_F8), QKeySequence(Qt::SHIFT | Qt::Key_F8), QStringLiteral("Установка фильтра"));
    // cmdWrite saves nothing itself but triggers the grid's own write command, whose enabled state
    // also serves as the sign of unsaved changes.
    connect(cmdWrite, &QAction::triggered, cmdCustomGridWrite, &QAction::trigger);

    // The first argument is the mode: 1 edit, 2 view, 4 new, 5 copy. New and copy both pass the id
    // 0, so the mode alone tells them apart.
    connect(cmdAddElement, &QAction::triggered, this, [this] { OpenEntry(4, 0); });
    connect(cmdEdit, &QAction::triggered, this, &TJournalEntriesForm::EditCurrentRow);
    connect(cmdView, &QAction::triggered, this, [this] {
        if (GridDataSet)
            OpenEntry(2, RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_ID_"))));
    });
    connect(cmdCopy, &QAction::triggered, this, [this] { OpenEntry(5, 0); });
    connect(cmdDelete, &QAction::triggered, this, &TJournalEntriesForm::cmdDeleteExecute);
    connect(cmdMakeActions, &QAction::triggered, this, &TJournalEntriesForm::cmdMakeActionsExecute);
    connect(cmdDocument, &QAction::triggered, this, &TJournalEntriesForm::cmdDocumentExecute);
    connect(cmdCountSumEntries, &QAction::triggered, this, &TJournalEntriesForm::cmdCountSumEntriesExecute);
    connect(cmdPrint, &QAction::triggered, this, &TJournalEntriesForm::cmdPrintExecute);
    connect(ctDBGrid, &QAbstractItemView::doubleClicked, this, &TJournalEntriesForm::EditCurrentRow);

    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdAddElement, cmdEdit, cmdView, cmdCopy, cmdDelete, cmdRefresh});
    menu->addSeparator();
    menu->addActions({cmdMakeActions, cmdDocument, cmdCountSumEntries});
    menu->addSeparator();
    menu->addAction(cmdPrint);
    menu->addSeparator();
    menu->addActions({cmdSetSubconto, cmdClearSubconto});
    menu->addSeparator();
    menu->addActions({cmdFilter, cmdFilterQuick, cmdGetURL, cmdGetUA, cmdClearFilter, cmdSorting, cmdColumnsSetup});
    menu->addSeparator();
    menu->addActions({cmdFind, cmdFindNext, cmdFindCustom});
    // The popup menu takes its items from the finished "Действия" menu, so a command added to that
    // menu above this line appears in both.
    TWindowServices::FillPopupMenu(ctPopupMenu, menu->actions());
    ctActionToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ctActionToolBar->addActions({cmdAddElement, cmdEdit, cmdCopy, cmdDelete});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addAction(cmdRefresh);
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdFind, cmdFindNext});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addAction(cmdPrint);
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdFilter, cmdFilterQuick, cmdClearFilter});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdSetSubconto, cmdClearSubconto});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdMakeActions, cmdDocument});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdGetURL, cmdGetUA});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addAction(cmdCountSumEntries);
    ArrangeToolBars();
    // No cursor signal has come for the row selected above, so the command states and the side
    // panel are brought up to date by hand.
    RowChanged();
    ApplicationEvents1Idle();
}

// The settings are saved while the journal and its data set still exist. The window owns the
// journal it was given, so the journal is deleted here.
TJournalEntriesForm::~TJournalEntriesForm()
{
    if (TAppConsole* console = AppConsole())
        console->JournalLegalEntityId = 0;
    SaveFormSettings();
    if (Journal) {
        // Cut the link first, so that cursor moves while the data set is being destroyed do not
        // reach a window that is itself half destroyed.
        if (Journal->MainDataSet)
            Journal->MainDataSet->ctClientDataSet1->disconnect(this);
        delete Journal.data();
    }
}

// Returns a reference, so a caller that assigns to it changes the filter kept in the journal. The
// static variable only gives the reference something to refer to when there is no journal.
int& TJournalEntriesForm::LegalEntity()
{
    static int none = -1;
    return Journal ? Journal->LegalEntityId : none;
}

int& TJournalEntriesForm::Sector()
{
    static int none = -1;
    return Journal ? Journal->SectorId : none;
}

void TJournalEntriesForm::showEvent(QShowEvent* e)
{
    // The base class handles the event first; then both frames are fitted to their contents, in
    // which the labels hidden by the constructor take no room.
    TAccountingListForm::showEvent(e);
    ctPanelDebet->adjustSize();
    ctPanelCredit->adjustSize();
}

// Only the exact text "1" means yes; an empty value counts as no. Callers trim the values before
// passing them.
QString TJournalEntriesForm::StateIconName(const QString& hand, const QString& posted, const QString& deleted)
{
    if (hand != QLatin1String("1")) {
        if (deleted == QLatin1String("1"))
            return QStringLiteral("ENUMERATORDEL");
        return posted == QLatin1String("1") ? QStringLiteral("ENTPOST") : QStringLiteral("ENTHANDNPOST");
    }
    return posted == QLatin1String("1") ? QStringLiteral("ENTHANDPOST") : QStringLiteral("ENTHANDNPOST");
}

// Does the light part of a row change at once and leaves the account texts to the idle step, so
// scrolling quickly through the list does not load the accounts of each row passed.
void TJournalEntriesForm::RowChanged()
{
    if (!GridDataSet)
        return;
    const bool any = GridDataSet->ctClientDataSet1->Active() && !GridDataSet->ctClientDataSet1->IsEmpty();
    // With an empty or closed list both flags are false, which switches off deleting and posting.
    const bool manual = any && FieldText(GridDataSet, "_ISHAND_") == QLatin1String("1");
    const bool posted = any && FieldText(GridDataSet, "_ISPOST_") == QLatin1String("1");
    cmdDelete->setEnabled(manual && !posted && !IsFindShown);
    cmdMakeActions->setEnabled(manual && WriteAllowed && !IsFindShown);
    DescriptionPending = true;
    if (Journal && any)
        Journal->MainDataSet->GetCurrentId();
}

void TJournalEntriesForm::ApplicationEvents1Idle()
{
    TAccountingListForm::ApplicationEvents1Idle();
    // The idle step can come before the constructor has created the actions.
    if (!cmdWrite)
        return;
    const bool unsaved = cmdCustomGridWrite->isEnabled();
    cmdWrite->setEnabled(unsaved);
    ctBitBtnOK->setEnabled(unsaved);
    // While a cell is being edited the Delete key must reach the editor, so the command gives up
    // its shortcut for that time.
    cmdDelete->setShortcut(ctDBGrid->IsEditing() ? QKeySequence() : QKeySequence(Qt::Key_Delete));
    const bool linked = Journal && Journal->LinkFiltered;
    // The commands without a rule are always on (the search dialog switches all of them off below).
    EnableAllActions();
    cmdAddElement->setEnabled(!unsaved && WriteAllowed);
    // Editing stays enabled without the write right, because OpenEntry then opens the entry for
    // viewing.
    cmdEdit->setEnabled(!unsaved);
    cmdCopy->setEnabled(!unsaved && WriteAllowed);
    const bool any = GridDataSet && GridDataSet->ctClientDataSet1->Active() && !GridDataSet->ctClientDataSet1->IsEmpty();
    const bool manual = any && FieldText(GridDataSet, "_ISHAND_") == QLatin1String("1");
    const bool posted = any && FieldText(GridDataSet, "_ISPOST_") == QLatin1String("1");
    cmdDelete->setEnabled(manual && !posted);
    cmdMakeActions->setEnabled(manual && WriteAllowed && !unsaved);
    // The commands that would change the narrowing are off in a list opened through a link.
    cmdSetSubconto->setEnabled(!linked);
    cmdClearSubconto->setEnabled(!linked);
    cmdFilter->setEnabled(!linked);
    // Has to follow the rules above, since any of them could switch a command back on while the
    // search dialog is shown.
    DisableActionsWhileFinding();
    if (DescriptionPending)
        ShowEntryDescription();
}

void TJournalEntriesForm::ShowEntryDescription()
{
    // Cleared before the checks, so that a window without data does not try again at each idle
    // step.
    DescriptionPending = false;
    if (!Journal || !GridDataSet || !GridDataSet->ctClientDataSet1->Active())
        return;
    const bool any = !GridDataSet->ctClientDataSet1->IsEmpty();
    // One account object serves both sides in turn. Its code, description and analytics must be
    // put into the labels before the second call loads the credit account into it.
    TAccount* account = Journal->Account;
    auto side = [&](const char* accountKey, const char* anlPrefix, QLabel* caption, const QString& captionText,
                    std::array<QLabel*, 5>& texts, QLabel* descr) {
        // An empty list gives the account id 0; the code and the description then stay empty and
        // the label shows only the brackets.
        const int accountId = any ? RefIdOf(GridDataSet->GetFieldValue(QString::fromLatin1(accountKey))) : 0;
        account->SetAccountId(accountId);
        account->CreateSubcontoReferences(accountId, objectName());
        const QString code = accountId ? account->Code.trimmed() : QString();
        descr->setText(code + QStringLiteral(" [") + (accountId ? account->Description.trimmed() : QString()) + QLatin1Char(']'));
        caption->setText(captionText + QStringLiteral(": ") + code);
        std::array<int, 5> values{};
        // The key is made of the level and the side: n = 0 with "DT" reads _IDANL1DT_. Without an
        // account the five values stay 0.
        for (int n = 0; n < 5; ++n)
            if (accountId)
                values[size_t(n)] = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_IDANL%1%2_").arg(n + 1).arg(QLatin1String(anlPrefix))));
        ShowAnalyticsTexts(account, accountId, values, texts);
    };
    side("_IDACCDT_", "DT", ctStaticTextDTCaption, QStringLiteral(" Дебет"), ctStaticTextDTSc, ctLabelDebetDescr);
    side("_IDACCCT_", "CT", ctStaticTextCTCaption, QStringLiteral(" Кредит"), ctStaticTextCTSc, ctLabelCreditDescr);
}

// Each named column brings further keys that order equal values: by date, entries of one day
// follow time, number and NPP_, as when the window opens. The account columns sort by the account
// ids, and other columns by the single field IdColumnOf gives.
void TJournalEntriesForm::SortByColumn(int index)
{
    cds::Field* f = ctDBGrid->FieldOfIndex(index);
    if (!f || !GridDataSet)
        return;
    const QString name = f->FieldName().toUpper();
    QString order;
    if (name == QLatin1String("DOCDATE_"))
        order = QStringLiteral("_DOCDATE_;DOCTIME_;DOCNUM_;NPP_");
    else if (name == QLatin1String("DOCNUM_"))
        order = QStringLiteral("_DOCNUM_;DOCDATE_;DOCTIME_;NPP_");
    else if (name == QLatin1String("INPDATE_"))
        order = QStringLiteral("_INPDATE_;INPTIME_");
    else if (name == QLatin1String("IDCODE_IDACCDT_"))
        order = QStringLiteral("_IDACCDT_;IDACCCT_;DOCDATE_;DOCTIME_;DOCNUM_;NPP_");
    else if (name == QLatin1String("IDCODE_IDACCCT_"))
        order = QStringLiteral("_IDACCCT_;IDACCDT_;DOCDATE_;DOCTIME_;DOCNUM_;NPP_");
    else
        order = QLatin1Char('_') + IdColumnOf(name);
    GridDataSet->SetIndexFields(order);
    // The grid is matched to the new order before the title click is handled for the column.
    ctDBGrid->SyncFromDataSet();
    ctDBGridTitleClick(index);
}

// Reads the current row without checks of its own, so callers must first make sure that the data
// set exists and is not empty. Without a console each date is accepted.
bool TJournalEntriesForm::EntryDateInPeriod()
{
    TAppConsole* console = AppConsole();
    return !console || console->CheckDateInPeriod(true, false, GridDataSet->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), false);
}

// On an empty list there is nothing to edit, so the command, like a double click, starts a new
// entry.
void TJournalEntriesForm::EditCurrentRow()
{
    if (!GridDataSet)
        return;
    const int id = GridDataSet->ctClientDataSet1->IsEmpty() ? 0 : RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_ID_")));
    if (id == 0)
        OpenEntry(4, 0);
    else
        OpenEntry(1, id);
}

// Returns true only when a new form was opened; bringing an already open window forward gives
// false.
bool TJournalEntriesForm::OpenEntry(int mode, int entryId)
{
    if (!Journal || !GridDataSet)
        return false;
    const bool any = !GridDataSet->ctClientDataSet1->IsEmpty();
    // Editing turns into viewing when the user may not write or the entry's date fails the period
    // check. Other modes are left as they are.
    if (mode == 1 && (!WriteAllowed || (any && !EntryDateInPeriod())))
        mode = 2;
    const QString current = any ? QString::number(RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_ID_")))) : QStringLiteral("0");
    const QString name = MakeWindowName(objectName(), QStringLiteral("ENTRIES"), current);
    if (IsMDIChildOpen(name)) {
        ActivateOpenWindow(objectName(), QStringLiteral("ENTRIES"), current, QString());
        return false;
    }
    auto* entry = new TEntries(Journal, entryId, Journal->DocumentId);
    // The entry is deleted here only if it did not load or its form did not open. After a
    // successful OpenForm it must stay alive, because the open form works with it.
    if (!entry->Loaded || !entry->OpenForm(mode)) {
        delete entry;
        return false;
    }
    return true;
}

void TJournalEntriesForm::cmdDeleteExecute()
{
    // The enabled state of the command carries the rule that only manual entries that are not
    // posted can be deleted, so it is tested here as well.
    if (!GridDataSet || GridDataSet->ctClientDataSet1->IsEmpty() || !cmdDelete->isEnabled())
        return;
    if (!EntryDateInPeriod())
        return;
    if (ShowMessageBox(QStringLiteral("Удалить информацию?"), QStringLiteral("Режим удаления"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    bool ok = false;
    // An exception and a plain false end in the same error message.
    try {
        ok = GridDataSet->MarkDeleted(QStringLiteral("1"), true);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), QStringLiteral("Режим удаления"), MB_ICONERROR);
}

// Posts the current manual entry, or takes its posting back, depending on _ISPOST_. Needs the
// right to "ПРОВОДКА" in addition to the journal's own right, which is already part of the
// command's enabled state.
void TJournalEntriesForm::cmdMakeActionsExecute()
{
    if (!Journal || !GridDataSet || GridDataSet->ctClientDataSet1->IsEmpty() || !cmdMakeActions->isEnabled())
        return;
    if (!EntryDateInPeriod())
        return;
    TReferenceServices* services = ReferenceServices();
    if (services && !services->HasWriteRight(QStringLiteral("ПРОВОДКА"))) {
        ShowMessageBoxStr(QStringLiteral("Вы не имеете прав изменения информации!"), QStringLiteral("Контроль прав доступа"),
                          MB_ICONERROR);
        return;
    }
    const bool posted = FieldText(GridDataSet, "_ISPOST_") == QLatin1String("1");
    const int answer = posted ? ShowMessageBox(QStringLiteral("Отменить проведение проводки?"), QStringLiteral("Режим отмены проведения"),
                                               MB_YESNO | MB_ICONQUESTION)
                              : ShowMessageBox(QStringLiteral("Провести проводку?"), QStringLiteral("Режим проведения"),
                                               MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    const int id = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_ID_")));
    const int document = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_CONNECT_")));
    // The entry is loaded as a separate object by its id and the document id from _CONNECT_; the
    // unique_ptr frees it on each of the returns below.
    std::unique_ptr<TEntries> entry(new TEntries(Journal, id, document));
    if (!entry->Loaded || !entry->EntrySet || entry->EntrySet->ctClientDataSet1->IsEmpty())
        return;
    // The new state is the opposite of the one read above: an entry with "1" is passed false. On
    // failure the row in the list stays untouched.
    if (!entry->Post(!posted))
        return;
    // The row shows the entry's new state without a change waiting to be written.
    cds::ClientDataSet* c = GridDataSet->ctClientDataSet1;
    // The entry is read again after posting, so the copy carries the stored state. Logging is off
    // only during the copy; otherwise the row would count as unsaved and the idle step would
    // disable adding and editing.
    entry->EntrySet->Refresh();
    c->SetLogChanges(false);
    GridDataSet->CopyRecordFrom(entry->EntrySet, false, true, false, false, false, false, false, true);
    c->SetLogChanges(true);
    // Copying the values does not move the cursor, so the commands are updated by a direct call.
    RowChanged();
}

// Opens the document the entry belongs to, for viewing only (mode 2). If its window is already
// open, that window is brought forward and no second document object is created.
void TJournalEntriesForm::cmdDocumentExecute()
{
    if (!Journal || !GridDataSet || GridDataSet->ctClientDataSet1->IsEmpty())
        return;
    const int id = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_CONNECT_")));
    const QString name = MakeWindowName(QStringLiteral("DOCUMENT"), QString::number(id));
    if (IsMDIChildOpen(name)) {
        ActivateOpenWindow(QStringLiteral("DOCUMENT"), QString::number(id), QString(), QString());
        return;
    }
    TAppConsole* console = AppConsole();
    TDnDataSet* kinds = console ? console->DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")) : nullptr;
    const int kindId = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_IDCODE_")));
    QString kind;
    // The row holds only the id of the document kind; the text the document needs is looked up in
    // the cached book. Without the book it stays empty.
    if (kinds)
        kind = kinds->LookupFieldValue(QStringLiteral("_KIND_"), QStringLiteral("_ID_"), cds::Value(kindId)).toString().trimmed();
    auto* document = new TDocument(Journal, kind, id, true, false);
    // The document is deleted here only when it did not load or no form opened for it.
    if (!document->Loaded || !OpenDocumentForm(document, 2))
        delete document;
}

// Adds up the rows by moving the data set's own cursor, with the controls disabled so that the
// grid does not follow. The cursor ends on the last row, so a caller that needs the earlier row
// has to find it again. A missing field adds 0. The lines have the form "name=value": a sum of
// 1500.5 gives "Сумма=1 500.50", a quantity of 2 gives "Количество=2.0000".
QStringList TJournalEntriesForm::CountSumLines()
{
    double sum = 0, sumCur = 0, quantity = 0;
    if (GridDataSet && GridDataSet->ctClientDataSet1->Active()) {
        cds::ClientDataSet* c = GridDataSet->ctClientDataSet1;
        c->DisableControls();
        cds::Field* s = c->FindField(u"SUM_");
        cds::Field* sc = c->FindField(u"SUMCUR_");
        cds::Field* q = c->FindField(u"COL_");
        for (c->First(); !c->Eof(); c->Next()) {
            sum += s ? s->AsFloat() : 0;
            sumCur += sc ? sc->AsFloat() : 0;
            quantity += q ? q->AsFloat() : 0;
        }
        c->Last();
        c->EnableControls();
    }
    return {QStringLiteral("Сумма=") + ThousandsText(sum, 2), QStringLiteral("Сумма (вал.)=") + ThousandsText(sumCur, 2),
            QStringLiteral("Количество=") + ThousandsText(quantity, 4)};
}

void TJournalEntriesForm::cmdCountSumEntriesExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList lines = CountSumLines();
    // The normal cursor returns before the totals are shown, so the user does not meet the wait
    // cursor in that window.
    QApplication::restoreOverrideCursor();
    ShowItogSum(lines, QString(), QString(), QString(), 0, 0);
}

void TJournalEntriesForm::cmdPrintExecute()
{
    if (!Journal || !GridDataSet)
        return;
    // The id is remembered because printing may move the cursor; afterwards the row is found again
    // while the controls are still disabled, so the grid does not show the moves between. On an
    // empty list the id is 0 and nothing is looked up.
    const int id = GridDataSet->ctClientDataSet1->IsEmpty() ? 0 : GridDataSet->GetCurrentId();
    GridDataSet->ctClientDataSet1->DisableControls();
    PrintEntries(Journal, false);
    if (id > 0)
        GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id));
    GridDataSet->ctClientDataSet1->EnableControls();
}

void TJournalEntriesForm::cmdRefreshExecute()
{
    // Skipped while changes wait to be written, since reading the list again could lose them.
    if (GridDataSet && !cmdCustomGridWrite->isEnabled())
        RereadKeepingRow();
}

// A row passes when either side fits the analytics filter, so an entry whose credit side alone
// matches is still shown. In the patterns %1 is the place of the analytics level, as in IDANL2CT_.
bool TJournalEntriesForm::SubcontoFilterRecord() const
{
    return SubcontoSideAdmits(QStringLiteral("IDACCDT_"), QStringLiteral("IDANL%1DT_")) ||
           SubcontoSideAdmits(QStringLiteral("IDACCCT_"), QStringLiteral("IDANL%1CT_"));
}
