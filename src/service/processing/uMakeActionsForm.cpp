/*
 * Lets the user choose what a TBatchPosting is to work on, starts it and shows its report. The
 * three id lists run parallel to the combo box and the two tick lists, headings included, so a row
 * number leads straight to its id. A user's tick arrives through itemChanged and is carried over
 * to the other list, while ticks set by code go through SetTick, which raises FCoupling so that
 * the handlers do not answer each other. Only the ticked operations are passed to the run; the
 * kinds serve to tick them in groups. Report changes come back through OnReportChanged.
 */
#include "service/processing/uMakeActionsForm.h"

#include "service/processing/uBatchPosting.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace uMakeActionsForm {

// Appends a row to the list, which owns the item from then on. A heading differs from an ordinary
// row by the missing ItemIsUserCheckable flag, and IsHeader relies on exactly that, so the flags
// are more than a matter of looks.
QListWidgetItem* AddItem(QListWidget* list, const QString& text, bool header)
{
    auto* item = new QListWidgetItem(text, list);
    if (header) {
        // A heading has no tick of its own.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The flag alone draws no box; the box appears once a check state is set.
        item->setCheckState(Qt::Unchecked);
    }
    return item;
}

}  // namespace uMakeActionsForm

using namespace uMakeActionsForm;

TMakeActionsForm::TMakeActionsForm(QWidget* owner) : TProcessingForm(new TBatchPosting, owner)
{
    Posting = static_cast<TBatchPosting*>(Processing);
    setObjectName(QStringLiteral("MakeActionsForm"));
    setWindowTitle(QStringLiteral("Проведение документов"));
    resize(546, 511);
    FLogRuns = true;
    FillStages();
    if (TAppConsole* console = AppConsole())
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.ПРОВЕДЕНИЕ_ДОКУМЕНТОВ"))));

    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());

    ctPanelURL = new QWidget(ctPanelExtra);
    ctPanelURL->setObjectName(QStringLiteral("ctPanelURL"));
    auto* url = new QHBoxLayout(ctPanelURL);
    url->setContentsMargins(0, 0, 0, 0);
    ctLabelURL = new QLabel(QStringLiteral("Юр.лицо:"), ctPanelURL);
    ctLabelURL->setObjectName(QStringLiteral("ctLabelURL"));
    ctComboBoxURL = new QComboBox(ctPanelURL);
    ctComboBoxURL->setObjectName(QStringLiteral("ctComboBoxURL"));
    url->addWidget(ctLabelURL);
    url->addWidget(ctComboBoxURL, 1);
    extra->addWidget(ctPanelURL);

    ctRadioGroupAction = new QGroupBox(QStringLiteral("Действие"), ctPanelExtra);
    ctRadioGroupAction->setObjectName(QStringLiteral("ctRadioGroupAction"));
    auto* actions = new QHBoxLayout(ctRadioGroupAction);
    const QStringList captions = TBatchPosting::ActionCaptions();
    // The place of a caption is the number of its action: ActionIndex later returns the same
    // index, and the first action is chosen at the start.
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i], ctRadioGroupAction);
        radio->setObjectName(QStringLiteral("ctRadioAction%1").arg(i));
        radio->setChecked(i == 0);
        actions->addWidget(radio);
    }
    extra->addWidget(ctRadioGroupAction);

    ctPageControl = new QTabWidget(ctPanelExtra);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    // The pages are made without a parent; addTab below gives them to the tab widget.
    ctCheckListBoxDocumentKind = new QListWidget;
    ctCheckListBoxDocumentKind->setObjectName(QStringLiteral("ctCheckListBoxDocumentKind"));
    ctCheckListBoxDocOper = new QListWidget;
    ctCheckListBoxDocOper->setObjectName(QStringLiteral("ctCheckListBoxDocOper"));
    ctValueListEditorReport = new QTableWidget(0, 2);
    ctValueListEditorReport->setObjectName(QStringLiteral("ctValueListEditorReport"));
    ctValueListEditorReport->setHorizontalHeaderLabels({QStringLiteral("Документ"), QStringLiteral("Статус")});
    ctValueListEditorReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctValueListEditorReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctValueListEditorReport->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ctValueListEditorReport->horizontalHeader()->setStretchLastSection(true);
    ctValueListEditorReport->setWordWrap(false);
    ctValueListEditorReport->verticalHeader()->hide();
    // The order of the tabs matters: ctApplicationEventsIdle knows the report page by its index,
    // 2.
    ctPageControl->addTab(ctCheckListBoxDocumentKind, QStringLiteral("Документы"));
    ctPageControl->addTab(ctCheckListBoxDocOper, QStringLiteral("Операции"));
    ctPageControl->addTab(ctValueListEditorReport, QStringLiteral("Отчет"));
    extra->addWidget(ctPageControl, 1);

    // The counters: posted and not posted, and the number selected; no record counter.
    auto* counters = static_cast<QHBoxLayout*>(ctPanelCounters->layout());
    ctLabelCounter1->setText(QStringLiteral("Проведено документов:"));
    ctLabelCounter2->hide();
    ctLabelCounterRecords->hide();
    ctLabelCounter3 = new QLabel(QStringLiteral("Не проведено:"), ctPanelCounters);
    ctLabelCounter3->setObjectName(QStringLiteral("ctLabelCounter3"));
    ctLabelCounterNotModify = new QLabel(QStringLiteral("[0]"), ctPanelCounters);
    ctLabelCounterNotModify->setObjectName(QStringLiteral("ctLabelCounterNotModify"));
    ctLabelCounter4 = new QLabel(QStringLiteral("Всего:"), ctPanelCounters);
    ctLabelCounter4->setObjectName(QStringLiteral("ctLabelCounter4"));
    ctLabelCounterTotal = new QLabel(QStringLiteral("[0]"), ctPanelCounters);
    ctLabelCounterTotal->setObjectName(QStringLiteral("ctLabelCounterTotal"));
    // The new labels go in where the hidden ctLabelCounter2 stands, each one place further, so
    // they keep the order of the list. If it stands at 2, they take 2 to 5 and the hidden label
    // moves to 6.
    int at = counters->indexOf(ctLabelCounter2);
    for (QLabel* l : {ctLabelCounter3, ctLabelCounterNotModify, ctLabelCounter4, ctLabelCounterTotal})
        counters->insertWidget(at++, l);

    auto* bottom = static_cast<QHBoxLayout*>(ctPanelBottom->layout());
    cmdBreak = new QAction(QStringLiteral("Прервать"), this);
    cmdBreak->setObjectName(QStringLiteral("cmdBreak"));
    connect(cmdBreak, &QAction::triggered, this, &TMakeActionsForm::cmdBreakExecute);
    ctBitBtnBreak = new TDnButton(ctPanelBottom);
    ctBitBtnBreak->setObjectName(QStringLiteral("ctBitBtnBreak"));
    ctBitBtnBreak->setText(cmdBreak->text());
    ctBitBtnBreak->setAutoDefault(false);
    connect(ctBitBtnBreak, &QPushButton::clicked, cmdBreak, &QAction::trigger);
    cmdActionSaveReport = new QAction(QStringLiteral("Сохранить отчет"), this);
    cmdActionSaveReport->setObjectName(QStringLiteral("cmdActionSaveReport"));
    connect(cmdActionSaveReport, &QAction::triggered, this, &TMakeActionsForm::cmdActionSaveReportExecute);
    ctDnButtonSaveReport = new TDnButton(ctPanelBottom);
    ctDnButtonSaveReport->setObjectName(QStringLiteral("ctDnButtonSaveReport"));
    ctDnButtonSaveReport->setText(cmdActionSaveReport->text());
    ctDnButtonSaveReport->setAutoDefault(false);
    connect(ctDnButtonSaveReport, &QPushButton::clicked, cmdActionSaveReport, &QAction::trigger);
    bottom->insertWidget(1, ctBitBtnBreak);
    bottom->insertWidget(2, ctDnButtonSaveReport);

    // The legal entities, the kinds and the operations.
    for (const TBatchPosting::TChoiceItem& item : TBatchPosting::LegalEntities()) {
        // Text and id are added in the same step, here and in the two loops below. Adding, sorting
        // or removing rows on one side only would attach wrong ids to the choices.
        ctComboBoxURL->addItem(item.Text);
        FLegalEntityIds << item.Id;
    }
    ctComboBoxURL->setCurrentIndex(0);
    QList<TBatchPosting::TChoiceItem> kinds, operations;
    TBatchPosting::KindsAndOperations(kinds, operations);
    for (const auto& item : kinds) {
        // Headings get an id too, otherwise every row after the first heading would be shifted
        // against its id.
        AddItem(ctCheckListBoxDocumentKind, item.Text, item.Header);
        FKindIds << item.Id;
    }
    for (const auto& item : operations) {
        AddItem(ctCheckListBoxDocOper, item.Text, item.Header);
        FOperationIds << item.Id;
    }
    ctCheckListBoxDocumentKind->setCurrentRow(0);
    ctCheckListBoxDocOper->setCurrentRow(0);
    ctPageControl->setCurrentIndex(0);

    // Connected only after the lists are filled, since setting the first check states would
    // already fire itemChanged. The FCoupling test lets through the user's ticks and stops those
    // made by SetTick.
    connect(ctCheckListBoxDocOper, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!FCoupling)
            ctCheckListBoxDocOperClickCheck(ctCheckListBoxDocOper->row(item));
    });
    connect(ctCheckListBoxDocumentKind, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!FCoupling)
            ctCheckListBoxDocumentKindClickCheck(ctCheckListBoxDocumentKind->row(item));
    });
    connect(ctCheckListBoxDocOper, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ctCheckListBoxDocOperDblClick(ctCheckListBoxDocOper->row(item)); });
    connect(ctCheckListBoxDocumentKind, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ctCheckListBoxDocumentKindDblClick(ctCheckListBoxDocumentKind->row(item)); });
    // Changing the page updates the save button at once, as it is shown on the report page only.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this] { ctApplicationEventsIdle(); });

    Posting->OnReportChanged = [this](int row) { ShowReport(row); };
    ctApplicationEventsIdle();
}

TMakeActionsForm::~TMakeActionsForm()
{
    // The callback captures this window, so it must not stay behind in the processing.
    if (Posting)
        Posting->OnReportChanged = nullptr;
}

// Relies on findChildren returning the radio buttons in the order they were created, which is the
// order of the captions. Returns -1 when none is checked.
int TMakeActionsForm::ActionIndex() const
{
    const auto radios = ctRadioGroupAction->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            return i;
    return -1;
}

// An index out of range leaves the choice as it is. Checking one button unchecks the others,
// because radio buttons with one parent exclude each other.
void TMakeActionsForm::SetActionIndex(int index)
{
    const auto radios = ctRadioGroupAction->findChildren<QRadioButton*>();
    if (index >= 0 && index < radios.size())
        radios[index]->setChecked(true);
}

void TMakeActionsForm::ctApplicationEventsIdle()
{
    TProcessingForm::ctApplicationEventsIdle();
    const bool running = Processing && Processing->FRunning;
    cmdBreak->setEnabled(running);
    ctBitBtnBreak->setEnabled(running);
    ctDnButtonSaveReport->setVisible(ctPageControl->currentIndex() == 2);
    cmdActionSaveReport->setEnabled(!running);
    ctDnButtonSaveReport->setEnabled(!running);
}

// ---- the lists ------------------------------------------------------------------------------

bool TMakeActionsForm::IsHeader(QListWidget* list, int index)
{
    // A row out of range has no item and so counts as no heading; callers that need a real row
    // test the bounds themselves.
    QListWidgetItem* item = list->item(index);
    return item && !(item->flags() & Qt::ItemIsUserCheckable);
}

// Walks back to the nearest heading. With headings in rows 1 and 4, row 6 gives 4 and row 3 gives
// 1. Row 0 is not examined but returned as the fallback, so the caller has to check whether the
// result is a heading.
int TMakeActionsForm::GroupHeaderIndex(QListWidget* list, int index)
{
    for (int i = index; i >= 1; --i)
        if (IsHeader(list, i))
            return i;
    return 0;
}

// False for headings and for rows that do not exist, so loops over a list can ask about every row.
bool TMakeActionsForm::Ticked(QListWidget* list, int index) const
{
    QListWidgetItem* item = list->item(index);
    return item && !IsHeader(list, index) && item->checkState() == Qt::Checked;
}

void TMakeActionsForm::SetTick(QListWidget* list, int index, bool ticked)
{
    QListWidgetItem* item = list->item(index);
    // Also covers the -1 of a failed indexOf, so callers can pass the result of a search without
    // testing it.
    if (!item || IsHeader(list, index))
        return;
    // itemChanged is emitted inside setCheckState, so raising the flag around that one call is
    // enough to keep the click handlers quiet.
    FCoupling = true;
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    FCoupling = false;
}

QList<int> TMakeActionsForm::OperationsOfKind(const QString& kindId) const
{
    QList<int> result;
    // The heading of a kind's group carries the kind's id after an underscore, and the group runs
    // to the next heading or the end of the list. With the ids "_7", "31", "32", "_9" the kind "7"
    // gives rows 1 and 2. A kind without a heading gives an empty list.
    const int heading = int(FOperationIds.indexOf(QStringLiteral("_") + kindId));
    if (heading < 0)
        return result;
    for (int i = heading + 1; i < ctCheckListBoxDocOper->count() && !IsHeader(ctCheckListBoxDocOper, i); ++i)
        result << i;
    return result;
}

// Carries an operation's tick up to its kind: the kind is ticked while at least one of its
// operations is.
void TMakeActionsForm::ctCheckListBoxDocOperClickCheck(int index)
{
    if (index < 0 || IsHeader(ctCheckListBoxDocOper, index))
        return;
    const int heading = GroupHeaderIndex(ctCheckListBoxDocOper, index);
    // GroupHeaderIndex may have fallen back to row 0, which need not be a heading; then there is
    // no kind to update.
    if (!IsHeader(ctCheckListBoxDocOper, heading))
        return;
    const QString kindId = FOperationIds.value(heading).mid(1).left(20);
    bool any = false;
    for (int i : OperationsOfKind(kindId))
        any = any || Ticked(ctCheckListBoxDocOper, i);
    // SetTick keeps the kind's own handler from running. Otherwise ticking one operation would
    // tick its kind, and the kind would then tick all its operations.
    SetTick(ctCheckListBoxDocumentKind, int(FKindIds.indexOf(kindId)), any);
}

void TMakeActionsForm::ctCheckListBoxDocOperDblClick(int index)
{
    // Only a heading that has a row after it can switch a group; a double click on an ordinary row
    // does nothing here.
    if (!IsHeader(ctCheckListBoxDocOper, index) || index + 1 >= ctCheckListBoxDocOper->count())
        return;
    const QString kindId = FOperationIds.value(index).mid(1);
    const QList<int> group = OperationsOfKind(kindId);
    if (group.isEmpty())
        return;
    // The first operation decides for the whole group, so a mixed group becomes uniform: on, off,
    // off turns all off, and off, on, on turns all on.
    const bool state = !Ticked(ctCheckListBoxDocOper, group.first());
    for (int i : group)
        SetTick(ctCheckListBoxDocOper, i, state);
    SetTick(ctCheckListBoxDocumentKind, int(FKindIds.indexOf(kindId)), state);
}

// Carries a kind's tick down to all its operations, replacing whatever was chosen among them one
// by one.
void TMakeActionsForm::ctCheckListBoxDocumentKindClickCheck(int index)
{
    if (index < 0 || IsHeader(ctCheckListBoxDocumentKind, index))
        return;
    const bool state = Ticked(ctCheckListBoxDocumentKind, index);
    for (int i : OperationsOfKind(FKindIds.value(index)))
        SetTick(ctCheckListBoxDocOper, i, state);
}

void TMakeActionsForm::ctCheckListBoxDocumentKindDblClick(int index)
{
    if (!IsHeader(ctCheckListBoxDocumentKind, index) || index + 1 >= ctCheckListBoxDocumentKind->count())
        return;
    QList<int> group;
    for (int i = index + 1; i < ctCheckListBoxDocumentKind->count() && !IsHeader(ctCheckListBoxDocumentKind, i); ++i)
        group << i;
    if (group.isEmpty())
        return;
    // The same rule as in the operations list: the new state is the opposite of the first kind's.
    const bool state = !Ticked(ctCheckListBoxDocumentKind, group.first());
    for (int i : group) {
        SetTick(ctCheckListBoxDocumentKind, i, state);
        // SetTick silences the kinds' handler, so the operations of each kind have to be set here
        // explicitly.
        for (int op : OperationsOfKind(FKindIds.value(i)))
            SetTick(ctCheckListBoxDocOper, op, state);
    }
}

// ---- the run --------------------------------------------------------------------------------

void TMakeActionsForm::cmdProcessingExecute()
{
    if (Processing->FRunning)
        return;
    // With no radio button checked ActionIndex gives -1, which becomes the first action.
    Posting->Action = std::max(ActionIndex(), 0);
    // Without a current entry value() gives an empty string, and toInt makes it 0, the id used for
    // all legal entities.
    Posting->LegalEntityId = FLegalEntityIds.value(ctComboBoxURL->currentIndex()).toInt();
    // Posting lives as long as the window, so the operations of the previous run must be dropped
    // first. Headings never get in, because Ticked is false for them.
    Posting->OperationIds.clear();
    for (int i = 0; i < ctCheckListBoxDocOper->count(); ++i)
        if (Ticked(ctCheckListBoxDocOper, i))
            Posting->OperationIds << FOperationIds.value(i);
    const QStringList captions = TBatchPosting::CounterCaptions(Posting->Action);
    // The captions depend on the action, so they are set anew for each run; one missing from the
    // list leaves its label empty.
    ctLabelCounter1->setText(captions.value(0));
    ctLabelCounter3->setText(captions.value(1));
    TProcessingForm::cmdProcessingExecute();
}

void TMakeActionsForm::cmdBreakExecute()
{
    Processing->RequestBreak();
}

void TMakeActionsForm::ShowReport(int row)
{
    // A negative row asks for the whole table to be rebuilt together with the total; any other row
    // only has its status replaced. Setting the row count to 0 first drops the old items.
    if (row < 0) {
        ctValueListEditorReport->setRowCount(0);
        ctValueListEditorReport->setRowCount(int(Posting->Report.size()));
        for (int i = 0; i < Posting->Report.size(); ++i) {
            ctValueListEditorReport->setItem(i, 0, new QTableWidgetItem(Posting->Report[i].Document));
            ctValueListEditorReport->setItem(i, 1, new QTableWidgetItem(Posting->Report[i].Status));
        }
        ctLabelCounterTotal->setText(QLatin1Char('[') + QString::number(Posting->Total) + QLatin1Char(']'));
        return;
    }
    // Both sizes are tested, since the table is as long as the report was at the last rebuild,
    // which need not be its length now.
    if (row < ctValueListEditorReport->rowCount() && row < Posting->Report.size())
        ctValueListEditorReport->setItem(row, 1, new QTableWidgetItem(Posting->Report[row].Status));
}

void TMakeActionsForm::cmdActionSaveReportExecute()
{
    // The text is taken from the report itself and not from the table cells.
    const QString file = SaveTextAs(QStringLiteral("documents.txt"), QStringLiteral("Текстовые файлы (*.txt)"), Posting->ReportText());
    if (file.isEmpty())
        return;
    SavedReportFile = file;
    TMDIFormParams params;
    params.Owner = AppConsole();
    params.Caption = QFileInfo(file).fileName();
    // The serial number keeps the window names apart: serial 12 gives "T12".
    params.WindowName = QStringLiteral("T") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TextEditorForm");
    params.FileName = file;
    params.Tag = 4;
    MDIFormFactory().CreateWindow(QStringLiteral("TTextEditorForm"), params);
}
