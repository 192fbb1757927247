/*
 * Distributes indirect costs in two steps that share the Analysis object. The analysis step fills
 * the amounts table and the base table shown on the analysis page; the distribution step takes the
 * same object and produces the document's result. Both steps write the document if needed, ask the
 * user, prepare the rule again and ask about clearing before they change tables. Between runs,
 * moving in the amounts grid re-filters the base rows; FollowSumRow suspends this while the
 * analysis fills them.
 */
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

// The base constructor runs first, so Document is already set when Analysis is created from it.
// Analysis has to exist before the body runs, because the grids are built on its tables.
TD0504DocForm::TD0504DocForm(const TDocFormParams& params, QWidget* parent)
    : TCostDocumentForm(params, parent), Analysis(std::make_unique<TIndirectCostAnalysis>(Document))
{
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* rule = AddFormPanel(ctPanelHeader, form, "ctPanelRKZ", &ctPanelRKZ);
    ctRefChoiceFrameRKZ = new TRefChoiceFrame(ctPanelRKZ);
    ctRefChoiceFrameRKZ->setObjectName(QStringLiteral("ctRefChoiceFrameRKZ"));
    // The dictionary names no book for this column (see the work-in-progress account's frame).
    ctRefChoiceFrameRKZ->RefTableKey = QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ");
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
        // Picking another rule updates the factor panels at once, without waiting for a command or
        // for the form to be reopened.
        ctRefChoiceFrameRKZ->OnChoose = [this](TRefChoiceFrame*) { ShowRuleFactors(); };
        BindEdit(ctDBEditSumNUKFVD, Document->Header, QStringLiteral("_SUMNUKFVD_"));
        BindEdit(ctDBEditSumKFTR, Document->Header, QStringLiteral("_SUMKFTR_"));
    }

    // The page "Анализ": the amounts, a splitter, the base; under them the way of distributing.
    AddAnalyseGrid(QStringLiteral(" Таблица сумм к распределению "), "ctDBGridOtherDop", &ctDBGridOtherDop, Analysis->SumTable(),
                   {QStringLiteral("IDKBK_"), QStringLiteral("IDPODR_"), QStringLiteral("IDKOSGU_"), QStringLiteral("SPZDESCR_"),
                    QStringLiteral("IDGVR_"), QStringLiteral("VIDUCH_"), QStringLiteral("SUMKZ_")});
    AddAnalyseGrid(QStringLiteral(" Таблица базы распределения косвенных затрат "), "ctDBGridOther", &ctDBGridOther,
                   Analysis->BaseTable(),
                   {QStringLiteral("IDKBK_"), QStringLiteral("IDPODR_"), QStringLiteral("IDVNOM_"), QStringLiteral("IDNOM_"),
                    QStringLiteral("IDSZ_"), QStringLiteral("SUMBAZA_"), QStringLiteral("SUMENVD_"), QStringLiteral("KOEFF_"),
                    QStringLiteral("SUMKZ_"), QStringLiteral("SUMKZENVD_")});
    ctRadioGroupFillKZ = new QGroupBox(QStringLiteral(" Распределять по "), ctTabSheetAnalyse);
    ctRadioGroupFillKZ->setObjectName(QStringLiteral("ctRadioGroupFillKZ"));
    auto* radios = new QHBoxLayout(ctRadioGroupFillKZ);
    ctRadioBase = new QRadioButton(QStringLiteral("Базе распределения"), ctRadioGroupFillKZ);
    ctRadioBase->setObjectName(QStringLiteral("ctRadioBase"));
    ctRadioKoeff = new QRadioButton(QStringLiteral("Коэффициентам"), ctRadioGroupFillKZ);
    ctRadioKoeff->setObjectName(QStringLiteral("ctRadioKoeff"));
    // The base is the starting choice, which the distribution step turns into Mode 0.
    ctRadioBase->setChecked(true);
    radios->addWidget(ctRadioBase);
    radios->addWidget(ctRadioKoeff);
    AddAnalysePage(ctRadioGroupFillKZ);
    // Leaving the last row makes the amounts grid editable again.
    if (ctDBGridOtherDop->selectionModel())
        connect(ctDBGridOtherDop->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { ctDBGridOtherDop->SetReadOnly(HeaderReadOnly()); });
    // A second connection to the same signal: Qt calls slots in the order they were connected, so
    // the grid's read-only state is renewed before the base rows are filtered.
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
                             [this] { cmdCountSumExecute(true); }, nullptr};
    MakeCommands(table, QStringLiteral("Анализировать"), [this] { cmdAnalyseZatratiExecute(); }, QStringLiteral("Распределить"),
                 [this] { cmdFillDocumentExecute(); });
    // The actions are available only after MakeCommands has built the command set from the table.
    cmdCountSum = Commands->Action(QStringLiteral("cmdCountSum"));
    cmdCountSumItog = Commands->Action(QStringLiteral("cmdCountSumItog"));
    Analysis->Progress = [](const QString& text) {
        if (TAppConsole* console = AppConsole())
            console->ShowStatusText(text);
    };
    // The error text is dropped on opening, since a document may not have a usable rule yet. Both
    // commands prepare again and report the failure themselves.
    QString ignored;
    Analysis->PrepareAnalysis(&ignored);
    ShowRuleFactors();
    ApplicationEvents1Idle();
}

// Defined here because the header only forward-declares TIndirectCostAnalysis, and unique_ptr
// needs the complete type to delete it.
TD0504DocForm::~TD0504DocForm() = default;

bool TD0504DocForm::SyncJournalRecord()
{
    // The form passes no counterparty: an empty text and three zeros.
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

// Fills in the description before the base form writes, so the borrowed text is part of the same
// write. A description of blanks counts as empty; any other text is left as it is.
bool TD0504DocForm::cmdWriteExecute()
{
    if (Document && Document->JournalRecord && Document->Header) {
        TAllocationRule rule;
        TDnDataSet* journal = Document->JournalRecord;
        // The order of the tests matters: the rule is loaded only when the description is blank,
        // and its text is used only when loading succeeded and it is not empty.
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
    CostIdle(!HeaderReadOnly());
}

// Reads the rule afresh from the header instead of using Analysis->Rule, so it also works right
// after a choice, before any analysis is prepared. Without a document, a header or a loadable rule
// both panels are hidden.
void TD0504DocForm::ShowRuleFactors()
{
    TAllocationRule rule;
    const bool found = Document && Document->Header
                       && rule.Load(RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDRKZ_"))));
    ctPanelSumNUKFVD->setVisible(found && rule.Flag("ISKFNUVD_"));
    ctPanelSumKFTR->setVisible(found && rule.Flag("ISKFTR_"));
    // ISKFTR_ decides whether the panel shows, ISKOEFF_ only which caption it bears. A rule with
    // ISKOEFF_ set and ISKFTR_ clear changes the caption of a hidden panel.
    ctLabelSumKFTR->setText(found && rule.Flag("ISKOEFF_") ? QStringLiteral("Общий коэфф. распределения")
                                                           : QStringLiteral("Коэф.расп.по транс.расходам:"));
}

void TD0504DocForm::FollowCurrentSumRow()
{
    // Rule id 0 means no rule has been prepared, so there is nothing to filter by.
    if (FollowSumRow && Analysis->Rule.Id != 0)
        Analysis->FilterBaseBySumRow(false);
}

void TD0504DocForm::cmdAnalyseZatratiExecute()
{
    // The document is written before the question, so answering No still leaves it written.
    WriteIfNeeded();
    if (ShowMessageBox(QStringLiteral("Проанализировать косвенные расходы?"), kControl, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QString error;
    // Checked before the clearing question, so a document without a usable rule keeps its tables.
    if (!Analysis->PrepareAnalysis(&error)) {
        ShowMessageBox(error, kControl, MB_OK | MB_ICONERROR);
        return;
    }
    // Following goes off before the tables are cleared and filled; otherwise each change of the
    // current amounts row would filter the base again during the run.
    FollowSumRow = false;
    Analysis->FilterBaseBySumRow(true);
    // Refusing to clear ends the run, so following and the filter of the current row are put back
    // first.
    if (!AskClearTableParts(false)) {
        FollowSumRow = true;
        FollowCurrentSumRow();
        return;
    }
    bool done = false;
    try {
        // The busy object lives inside the try block, so unwinding destroys it before the handler
        // below runs.
        TFillBusy busy(this, Commands.get(), RunCommands(), Document->Rows, ExtraGrids());
        done = Analysis->Run(&error);
    } catch (const EDnError& e) {
        error = e.Message();
    }
    Modified = true;
    // The flag has to be on before the call, which does nothing while it is false. The call makes
    // up for the row moves ignored during the run.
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
    // The analysis supplies its own error text, but here one fixed message about the rule replaces
    // it. The check precedes the clearing question, so the rows survive a missing rule.
    if (!Analysis->PrepareAnalysis(&error)) {
        ShowMessageBox(QStringLiteral("Не определено правило распределения!"), kControl, MB_OK | MB_ICONERROR);
        return;
    }
    if (!AskClearTableParts(true))
        return;
    bool done = false;
    QStringList messages;
    {
        TFillBusy busy(this, Commands.get(), RunCommands(), Document->Rows, ExtraGrids());
        TIndirectCostDistribution distribution(*Analysis);
        // Mode is 1 for coefficients and 0 for the base. It is set before PrepareDistribution, so
        // the preparation already runs with the chosen way.
        distribution.Mode = ctRadioKoeff->isChecked() ? 1 : 0;
        distribution.PrepareDistribution();
        done = distribution.DistributeCosts(&error);
        messages = distribution.Messages;
    }
    Modified = true;
    if (!done)
        ShowMessageBox(error, kControl, MB_OK | MB_ICONERROR);
}

// Sets are told apart by address, so a new row in a table other than the base table is left
// untouched. With no amounts rows there is no current row to copy from, and the new base row keeps
// its fields unset.
void TD0504DocForm::InitExtraRow(TDnDataSet* set)
{
    if (set != Analysis->BaseTable() || Analysis->SumTable()->RecordCount() == 0)
        return;
    const TCostSumRow current = TIndirectCostAnalysis::SumRowOf(Analysis->SumTable());
    set->SetFieldValue(QStringLiteral("_IDPODR_"), cds::Value(current.Podr));
    set->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(current.Kbk));
}

// Kept apart from the window that shows the totals, so the lines can be obtained without opening
// it.
QStringList TD0504DocForm::CountSumLines(bool all)
{
    return Analysis->CountTotals(all).Lines();
}

void TD0504DocForm::cmdCountSumExecute(bool all)
{
    ShowItogSum(CountSumLines(all), all ? QStringLiteral("Итоги анализа") : QStringLiteral("Сумма по выборке"), QString(),
                QString(), 0, 0);
}
