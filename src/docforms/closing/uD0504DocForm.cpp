#include "docforms/closing/uD0504DocForm.h"

#include "engine/closing/uIndirectCostAnalysis.h"
#include "engine/closing/uIndirectCostDistribution.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/journals/uItogSumForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kControl = QStringLiteral("Контроль документа");

}  // namespace

TD0504DocForm::TD0504DocForm(const TDocFormParams& params, QWidget* parent)
    : TCustomDocumentForm(params, parent), Analysis(std::make_unique<TIndirectCostAnalysis>(Document))
{
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* rule = AddFormPanel(ctPanelHeader, form, "ctPanelRKZ", &ctPanelRKZ);
    ctRefChoiceFrameRKZ = new TRefChoiceFrame(ctPanelRKZ);
    ctRefChoiceFrameRKZ->setObjectName(QStringLiteral("ctRefChoiceFrameRKZ"));
    rule->addRow(QStringLiteral("Правило распределения:"), ctRefChoiceFrameRKZ);
    QFormLayout* nu = AddFormPanel(ctPanelHeader, form, "ctPanelSumNUKFVD", &ctPanelSumNUKFVD);
    ctDBEditSumNUKFVD = new QLineEdit(ctPanelSumNUKFVD);
    ctDBEditSumNUKFVD->setObjectName(QStringLiteral("ctDBEditSumNUKFVD"));
    nu->addRow(QStringLiteral("Коэф.распр.по в/д (не ЕНВД):"), ctDBEditSumNUKFVD);
    QFormLayout* tr = AddFormPanel(ctPanelHeader, form, "ctPanelSumKFTR", &ctPanelSumKFTR);
    ctDBEditSumKFTR = new QLineEdit(ctPanelSumKFTR);
    ctDBEditSumKFTR->setObjectName(QStringLiteral("ctDBEditSumKFTR"));
    ctLabelSumKFTR = new QLabel(QStringLiteral("Коэф.расп.по транс.расходам:"), ctPanelSumKFTR);
    ctLabelSumKFTR->setObjectName(QStringLiteral("ctLabelSumKFTR"));
    tr->addRow(ctLabelSumKFTR, ctDBEditSumKFTR);
    if (Document && Document->Header) {
        ctRefChoiceFrameRKZ->SetDataSource(Document->Header, QStringLiteral("IDRKZ_"));
        ctRefChoiceFrameRKZ->Init();
        ctRefChoiceFrameRKZ->OnChoose = [this](TRefChoiceFrame*) { ShowRuleFactors(); };
        BindEdit(ctDBEditSumNUKFVD, Document->Header, QStringLiteral("_SUMNUKFVD_"));
        BindEdit(ctDBEditSumKFTR, Document->Header, QStringLiteral("_SUMKFTR_"));
    }

    // The page "Анализ": the amounts, a splitter, the base; under them the way of distributing.
    ctTabSheetAnalyse = new QWidget;
    ctTabSheetAnalyse->setObjectName(QStringLiteral("ctTabSheetAnalyse"));
    auto* page = new QVBoxLayout(ctTabSheetAnalyse);
    ctSplitter = new QSplitter(Qt::Horizontal, ctTabSheetAnalyse);
    ctSplitter->setObjectName(QStringLiteral("ctSplitter"));
    auto box = [this](const QString& caption, const char* name, TDnDBGrid** grid, TDnDataSet* set) {
        auto* group = new QGroupBox(caption, ctSplitter);
        auto* layout = new QVBoxLayout(group);
        *grid = new TDnDBGrid(group);
        (*grid)->setObjectName(QString::fromLatin1(name));
        layout->addWidget(*grid);
        if (set)
            (*grid)->SetDataSet(set->ctClientDataSet1);
        ctSplitter->addWidget(group);
    };
    // The columns: the text of a reference in place of its id, then the figures.
    auto columns = [](TDnDBGrid* grid, const QStringList& names) {
        if (!grid->Model())
            return;
        grid->ClearColumns();
        for (const QString& name : names)
            if (!(name.startsWith(QLatin1String("ID")) && grid->AddColumn(QStringLiteral("IDDESCR_") + name, 160)))
                grid->AddColumn(name, 0);
    };
    box(QStringLiteral(" Таблица сумм к распределению "), "ctDBGridOtherDop", &ctDBGridOtherDop, Analysis->SumTable());
    box(QStringLiteral(" Таблица базы распределения косвенных затрат "), "ctDBGridOther", &ctDBGridOther,
        Analysis->BaseTable());
    columns(ctDBGridOtherDop, {QStringLiteral("IDKBK_"), QStringLiteral("IDPODR_"), QStringLiteral("IDKOSGU_"),
                               QStringLiteral("SPZDESCR_"), QStringLiteral("IDGVR_"), QStringLiteral("VIDUCH_"),
                               QStringLiteral("SUMKZ_")});
    columns(ctDBGridOther, {QStringLiteral("IDKBK_"), QStringLiteral("IDPODR_"), QStringLiteral("IDVNOM_"),
                            QStringLiteral("IDNOM_"), QStringLiteral("IDSZ_"), QStringLiteral("SUMBAZA_"),
                            QStringLiteral("SUMENVD_"), QStringLiteral("KOEFF_"), QStringLiteral("SUMKZ_"),
                            QStringLiteral("SUMKZENVD_")});
    ctSplitter->setStretchFactor(1, 1);
    page->addWidget(ctSplitter, 1);
    ctRadioGroupFillKZ = new QGroupBox(QStringLiteral(" Распределять по "), ctTabSheetAnalyse);
    ctRadioGroupFillKZ->setObjectName(QStringLiteral("ctRadioGroupFillKZ"));
    auto* radios = new QHBoxLayout(ctRadioGroupFillKZ);
    ctRadioBase = new QRadioButton(QStringLiteral("Базе распределения"), ctRadioGroupFillKZ);
    ctRadioBase->setObjectName(QStringLiteral("ctRadioBase"));
    ctRadioKoeff = new QRadioButton(QStringLiteral("Коэффициентам"), ctRadioGroupFillKZ);
    ctRadioKoeff->setObjectName(QStringLiteral("ctRadioKoeff"));
    ctRadioBase->setChecked(true);
    radios->addWidget(ctRadioBase);
    radios->addWidget(ctRadioKoeff);
    page->addWidget(ctRadioGroupFillKZ);
    if (ctPageControl)
        ctPageControl->addTab(ctTabSheetAnalyse, QStringLiteral("Анализ"));
    ctDBGridOther->installEventFilter(this);
    ctDBGridOtherDop->installEventFilter(this);
    // Leaving the last row makes the amounts grid editable again.
    if (ctDBGridOtherDop->selectionModel())
        connect(ctDBGridOtherDop->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { ctDBGridOtherDop->SetReadOnly(HeaderReadOnly()); });
    if (ctDBGridOtherDop->selectionModel())
        connect(ctDBGridOtherDop->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { FollowCurrentSumRow(); });

    QList<TDocFormCommand> table = StandardTableCommands(this);
    table << StandardCommand(this, "cmdCheckSumInDocument", 3, 0) << StandardCommand(this, "cmdPrintDocument", 4, 30)
          << StandardCommand(this, "cmdAbout", 4, 50) << StandardCommand(this, "cmdEntries", 5, 41)
          << StandardCommand(this, "cmdPrintBuhSpravka", 5, 31)
          << TDocFormCommand{"cmdCountSum", QStringLiteral("Сумма по выборке"), QString(), QStringLiteral("ITOGSUM"), 6, 60,
                             [this] { cmdCountSumExecute(false); }, nullptr}
          << TDocFormCommand{"cmdCountSumItog", QStringLiteral("Итоги анализа"), QString(), QStringLiteral("ITOG2SUM"), 6, 61,
                             [this] { cmdCountSumExecute(true); }, nullptr}
          << TDocFormCommand{"cmdAnalyseZatrati", QStringLiteral("Анализировать"), QString(), QString(), -1, 0,
                             [this] { cmdAnalyseZatratiExecute(); }, nullptr}
          << TDocFormCommand{"cmdFillDocument", QStringLiteral("Распределить"), QString(), QString(), -1, 0,
                             [this] { cmdFillDocumentExecute(); }, nullptr};
    // "Новая строка" and "Удалить" act on the extra grid that has the focus: a new base row is
    // linked to the current amounts row, a row of either grid goes without a question (it leaves
    // the database when the document is written).
    for (TDocFormCommand& c : table) {
        if (qstrcmp(c.Name, "cmdAddElement") == 0) {
            std::function<void()> base = c.Handler;
            c.Handler = [this, base] {
                if (!AddExtraRow())
                    base();
            };
        } else if (qstrcmp(c.Name, "cmdDelete") == 0) {
            std::function<void()> base = c.Handler;
            c.Handler = [this, base] {
                if (!DeleteExtraRow())
                    base();
            };
        }
    }
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    cmdAnalyseZatrati = Commands->Action(QStringLiteral("cmdAnalyseZatrati"));
    cmdFillDocument = Commands->Action(QStringLiteral("cmdFillDocument"));
    cmdCountSum = Commands->Action(QStringLiteral("cmdCountSum"));
    cmdCountSumItog = Commands->Action(QStringLiteral("cmdCountSumItog"));
    ctBitBtnAnalyse = new QPushButton(QStringLiteral("Анализировать"), this);
    ctBitBtnAnalyse->setObjectName(QStringLiteral("ctBitBtnAnalyse"));
    ctBitBtnFillDocument = new QPushButton(QStringLiteral("Распределить"), this);
    ctBitBtnFillDocument->setObjectName(QStringLiteral("ctBitBtnFillDocument"));
    if (form) {
        form->addRow(ctBitBtnAnalyse);
        form->addRow(ctBitBtnFillDocument);
    }
    connect(ctBitBtnAnalyse, &QPushButton::clicked, this, [this] {
        if (cmdAnalyseZatrati && cmdAnalyseZatrati->isEnabled())
            cmdAnalyseZatrati->trigger();
    });
    connect(ctBitBtnFillDocument, &QPushButton::clicked, this, [this] {
        if (cmdFillDocument && cmdFillDocument->isEnabled())
            cmdFillDocument->trigger();
    });
    Analysis->Progress = [](const QString& text) {
        if (TAppConsole* console = AppConsole())
            console->ShowStatusText(text);
    };
    QString ignored;
    Analysis->PrepareAnalysis(&ignored);
    ShowRuleFactors();
    ApplicationEvents1Idle();
}

TD0504DocForm::~TD0504DocForm() = default;

bool TD0504DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

bool TD0504DocForm::cmdWriteExecute()
{
    if (Document && Document->JournalRecord && Document->Header) {
        TAllocationRule rule;
        TDnDataSet* journal = Document->JournalRecord;
        if (journal->GetFieldValue(QStringLiteral("_DOCDESCR_")).toString().trimmed().isEmpty()
            && rule.Load(RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDRKZ_")))) && !rule.Description.isEmpty()) {
            journal->Edit();
            journal->SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(rule.Description));
            journal->Post();
        }
    }
    return TCustomDocumentForm::cmdWriteExecute();
}

void TD0504DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    const bool active = isActiveWindow();
    Commands->Idle(active, {ctDBGrid, ctDBGridOther, ctDBGridOtherDop});
    const bool editable = !HeaderReadOnly();
    for (QAction* a : {cmdAnalyseZatrati, cmdFillDocument})
        if (a)
            a->setEnabled(editable && !Commands->Held(a));
    // The base grid can be edited again after a key made it read-only.
    if (ctDBGridOther->ReadOnly() == editable)
        ctDBGridOther->SetReadOnly(!editable);
    if (!active)
        return;
    // "Новая строка" and "Удалить" also serve the extra grids; no posting from the base grid.
    QWidget* focus = QApplication::focusWidget();
    auto within = [focus](QWidget* w) { return focus && w && (focus == w || w->isAncestorOf(focus)); };
    const bool analysePage = ctPageControl && ctPageControl->currentWidget() == ctTabSheetAnalyse;
    if (QAction* add = Commands->Action(QStringLiteral("cmdAddElement")); add && !add->isEnabled() && !Commands->Held(add))
        add->setEnabled(within(ctDBGridOther) || within(ctDBGridOtherDop));
    if (QAction* del = Commands->Action(QStringLiteral("cmdDelete")); del && !del->isEnabled() && !Commands->Held(del))
        del->setEnabled(analysePage);
    if (QAction* post = Commands->Action(QStringLiteral("cmdMakeActions")); post && within(ctDBGridOther))
        post->setEnabled(false);
}

bool TD0504DocForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* grid = qobject_cast<TDnDBGrid*>(watched);
    if (event->type() == QEvent::KeyPress && grid && (grid == ctDBGridOther || grid == ctDBGridOtherDop))
        if (ExtraGridKeyDown(grid, static_cast<QKeyEvent*>(event)))
            return true;
    return TCustomDocumentForm::eventFilter(watched, event);
}

bool TD0504DocForm::ExtraGridKeyDown(TDnDBGrid* grid, QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    cds::ClientDataSet* set = grid->DataSet();
    switch (event->key()) {
    case Qt::Key_Down:
        // Down on the last row adds no row: the grid is read-only there.
        if (set && set->Active() && (set->RecordCount() == 0 || set->RecNo() >= set->RecordCount()))
            grid->SetReadOnly(true);
        return false;
    case Qt::Key_Delete:
        return ctrl;   // Ctrl+Del deletes nothing here
    case Qt::Key_Tab:
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Tab leaves the grid: from the base to "Закрыть" past its last column, else to the
        // amounts; from the amounts to the base.
        grid->SetReadOnly(true);
        if (grid == ctDBGridOther) {
            if (grid->SelectedIndex() >= grid->ColumnCount() && ctBitBtnCancel)
                ctBitBtnCancel->setFocus(Qt::TabFocusReason);
            else
                ctDBGridOtherDop->setFocus(Qt::TabFocusReason);
        } else {
            ctDBGridOther->setFocus(Qt::TabFocusReason);
        }
        return true;
    default:
        return false;
    }
}

void TD0504DocForm::ShowRuleFactors()
{
    TAllocationRule rule;
    const bool found = Document && Document->Header
                       && rule.Load(RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDRKZ_"))));
    ctPanelSumNUKFVD->setVisible(found && rule.Flag("ISKFNUVD_"));
    ctPanelSumKFTR->setVisible(found && rule.Flag("ISKFTR_"));
    ctLabelSumKFTR->setText(found && rule.Flag("ISKOEFF_") ? QStringLiteral("Общий коэфф. распределения")
                                                           : QStringLiteral("Коэф.расп.по транс.расходам:"));
}

void TD0504DocForm::FollowCurrentSumRow()
{
    if (FollowSumRow && Analysis->Rule.Id != 0)
        Analysis->FilterBaseBySumRow(false);
}

void TD0504DocForm::WriteIfNeeded()
{
    if (QAction* write = Commands->Action(QStringLiteral("cmdWrite")); write && write->isEnabled() && Modified)
        write->trigger();
}

void TD0504DocForm::cmdAnalyseZatratiExecute()
{
    WriteIfNeeded();
    if (ShowMessageBox(QStringLiteral("Проанализировать косвенные расходы?"), kControl, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QString error;
    if (!Analysis->PrepareAnalysis(&error)) {
        ShowMessageBox(error, kControl, MB_OK | MB_ICONERROR);
        return;
    }
    FollowSumRow = false;
    Analysis->FilterBaseBySumRow(true);
    if (!AskClearTableParts(false)) {
        FollowSumRow = true;
        FollowCurrentSumRow();
        return;
    }
    bool done = false;
    try {
        TFillBusy busy(this, Commands.get(), {cmdAnalyseZatrati, cmdFillDocument, Commands->Action(QStringLiteral("cmdMakeActions"))},
                       Document->Rows, {ctDBGridOther, ctDBGridOtherDop});
        done = Analysis->Run(&error);
    } catch (const EDnError& e) {
        error = e.Message();
    }
    Modified = true;
    FollowSumRow = true;
    FollowCurrentSumRow();
    if (!done)
        ShowMessageBox(error, kControl, MB_OK | MB_ICONERROR);
}

void TD0504DocForm::cmdFillDocumentExecute()
{
    WriteIfNeeded();
    if (ShowMessageBox(QStringLiteral("Сформировать проводки документа?"), kControl, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QString error;
    if (!Analysis->PrepareAnalysis(&error)) {
        ShowMessageBox(QStringLiteral("Не определено правило распределения!"), kControl, MB_OK | MB_ICONERROR);
        return;
    }
    if (!AskClearTableParts(true))
        return;
    bool done = false;
    QStringList messages;
    {
        TFillBusy busy(this, Commands.get(), {cmdAnalyseZatrati, cmdFillDocument, Commands->Action(QStringLiteral("cmdMakeActions"))},
                       Document->Rows, {ctDBGridOther, ctDBGridOtherDop});
        TIndirectCostDistribution distribution(*Analysis);
        distribution.Mode = ctRadioKoeff->isChecked() ? 1 : 0;
        distribution.PrepareDistribution();
        done = distribution.DistributeCosts(&error);
        messages = distribution.Messages;
    }
    Modified = true;
    if (!done)
        ShowMessageBox(error, kControl, MB_OK | MB_ICONERROR);
}

TDnDataSet* TD0504DocForm::FocusedExtraTable(bool& focused) const
{
    QWidget* focus = QApplication::focusWidget();
    const bool base = focus && (focus == ctDBGridOther || ctDBGridOther->isAncestorOf(focus));
    const bool sums = focus && (focus == ctDBGridOtherDop || ctDBGridOtherDop->isAncestorOf(focus));
    focused = base || sums;
    if (!focused || HeaderReadOnly())
        return nullptr;
    return base ? Analysis->BaseTable() : Analysis->SumTable();
}

bool TD0504DocForm::AddExtraRow()
{
    bool focused = false;
    TDnDataSet* set = FocusedExtraTable(focused);
    if (!set)
        return focused;
    const bool base = set == Analysis->BaseTable();
    TCostSumRow current;
    if (base && Analysis->SumTable()->RecordCount() > 0)
        current = TIndirectCostAnalysis::SumRowOf(Analysis->SumTable());
    set->Insert();
    set->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(RefIdOf(Document->JournalValue(QStringLiteral("_ID_")))));
    if (base) {
        set->SetFieldValue(QStringLiteral("_IDPODR_"), cds::Value(current.Podr));
        set->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(current.Kbk));
    }
    Modified = true;
    return true;
}

bool TD0504DocForm::DeleteExtraRow()
{
    bool focused = false;
    TDnDataSet* set = FocusedExtraTable(focused);
    if (!set)
        return focused;
    if (set->RecordCount() > 0) {
        set->ctClientDataSet1->Delete();
        Modified = true;
    }
    return true;
}

QStringList TD0504DocForm::CountSumLines(bool all)
{
    return Analysis->CountTotals(all).Lines();
}

void TD0504DocForm::cmdCountSumExecute(bool all)
{
    ShowItogSum(CountSumLines(all), all ? QStringLiteral("Итоги анализа") : QStringLiteral("Сумма по выборке"), QString(),
                QString(), 0, 0);
}
