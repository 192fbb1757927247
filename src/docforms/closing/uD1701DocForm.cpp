/*
 * Runs the window of a closing document: the header offers what to close, and one fill command
 * writes the resulting rows into Document->Rows. The constructor reads the console's budget flag
 * into FBudget, and the fill command branches on it between the year-end closing and the
 * month-close engine. Outside budget mode ConfigureMonthClose follows the legal entity and the
 * business operation and makes the engine with its check list, whose ticks live in the header
 * field _ACTIONS_. FFilling marks the moments when code rather than the user changes that list.
 * The idle handler keeps the commands in step with the document.
 */
#include "docforms/closing/uD1701DocForm.h"

#include "docforms/base/uDocumentHeaderCommands.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseHRBU.h"
#include "engine/closing/uMonthCloseUSN.h"
#include "engine/closing/uYearEndClosing.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Values are compared as trimmed text, so a flag that reads "1 " still equals "1".
QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// The factor as the header keeps it; -1 when there is none. A factor out of 0..1 is handed on as
// typed: the step that applies it refuses it with its message.
double FactorOf(const QString& text)
{
    bool ok = false;
    const double factor = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? factor : -1;
}

}  // namespace

// Builds the header controls hidden, binds them, makes the commands, and only at the end shows
// what the mode needs. The order matters: ConfigureMonthClose and ApplicationEvents1Idle use the
// list, the buttons and cmdGetEnvdFactor without null checks, so these must exist before the last
// calls.
TD1701DocForm::TD1701DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Null when the panel's layout is not a form layout. The rows added directly are then skipped,
    // but the widgets are still created as children of the panel, so the later code can use them
    // either way.
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());

    // The factor panel, then the steps of the close with "Заполнить".
    QFormLayout* factor = AddFormPanel(ctPanelHeader, form, "ctPanelENVDFactor", &ctPanelENVDFactor);
    auto* factorRow = new QWidget(ctPanelENVDFactor);
    auto* factorLayout = new QHBoxLayout(factorRow);
    factorLayout->setContentsMargins(0, 0, 0, 0);
    ctDBEditENVDFactor = new QLineEdit(factorRow);
    ctDBEditENVDFactor->setObjectName(QStringLiteral("ctDBEditENVDFactor"));
    ctDnButtonENVDFactor = new QPushButton(QStringLiteral("..."), factorRow);
    ctDnButtonENVDFactor->setObjectName(QStringLiteral("ctDnButtonENVDFactor"));
    factorLayout->addWidget(ctDBEditENVDFactor);
    factorLayout->addWidget(ctDnButtonENVDFactor);
    factor->addRow(QStringLiteral("Коэффициент распределения расходов по ЕНВД:"), factorRow);
    ctPanelENVDFactor->hide();

    // Budget mode: the kinds of the year-end closing, two to a line.
    ctDBRadioGroupVid = new QGroupBox(QStringLiteral(" Вид документа "), ctPanelHeader);
    ctDBRadioGroupVid->setObjectName(QStringLiteral("ctDBRadioGroupVid"));
    auto* kinds = new QGridLayout(ctDBRadioGroupVid);
    VidButtons = new QButtonGroup(ctDBRadioGroupVid);
    // A button's id is its index, and the same number as text is what _VID_ stores, so the order
    // of the captions is part of the stored data. Index 3 goes to row 3 / 2 = 1 and column 3 % 2 =
    // 1.
    for (int i = 0; i < TYearEndClosing::KindCaptions().size(); ++i) {
        auto* r = new QRadioButton(TYearEndClosing::KindCaptions().at(i), ctDBRadioGroupVid);
        r->setObjectName(QStringLiteral("ctDBRadioGroupVid%1").arg(i));
        VidButtons->addButton(r, i);
        kinds->addWidget(r, i / 2, i % 2);
    }
    if (form)
        form->addRow(ctDBRadioGroupVid);
    ctDBRadioGroupVid->hide();
    // A second pointer to the base's account panel, not a panel of its own.
    ctPanelAccount1 = ctPanelAccount;
    // idClicked comes from clicks and not from setChecked, so ShowKind can set the buttons without
    // writing the header again. ShowKind after the click reads the header back, which restores the
    // stored choice when the header is read-only and the click was not written.
    connect(VidButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (!HeaderReadOnly() && Document && Document->Header && Text(Document->Header->GetFieldValue(QStringLiteral("_VID_"))) != QString::number(id))
            WriteHeader(QStringLiteral("_VID_"), QString::number(id));
        ShowKind();
    });

    ctCheckListBoxActions = new QListWidget(ctPanelHeader);
    ctCheckListBoxActions->setObjectName(QStringLiteral("ctCheckListBoxActions"));
    ctBitBtnCountAm = new QPushButton(QStringLiteral("Заполнить"), ctPanelHeader);
    ctBitBtnCountAm->setObjectName(QStringLiteral("ctBitBtnCountAm"));
    if (form) {
        form->addRow(ctCheckListBoxActions);
        form->addRow(ctBitBtnCountAm);
    }
    ctLabelNoSteps = new QLabel(ctPanelHeader);
    ctLabelNoSteps->setObjectName(QStringLiteral("ctLabelNoSteps"));
    ctLabelNoSteps->setWordWrap(true);
    if (form)
        form->addRow(ctLabelNoSteps);
    ctCheckListBoxActions->hide();
    ctBitBtnCountAm->hide();
    ctLabelNoSteps->hide();
    // itemChanged also fires for changes made in code, hence the guard. The excluded step is
    // unticked before the ticks are stored, so _ACTIONS_ receives the list as it stands after the
    // exclusion.
    connect(ctCheckListBoxActions, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (FFilling)
            return;
        UntickExclusiveStep(item);
        ctCheckListBoxActionsClickCheck();
    });

    if (Document && Document->Header)
        BindEdit(ctDBEditENVDFactor, Document->Header, QStringLiteral("_ENVDFCTR_"));
    if (HeaderCommands)
        connect(HeaderCommands, &TDocumentHeaderCommands::LegalEntityLeft, this, [this] { ConfigureMonthClose(); });

    QList<TDocFormCommand> table = StandardTableCommands(this);
    table << StandardCommand(this, "cmdCheckSumInDocument", 3, 0)
          << TDocFormCommand{"cmdFillDocument", QStringLiteral("Заполнить"), QString(), QStringLiteral("TECHNICAL"), 3, 0,
                             [this] { cmdFillDocumentExecute(); }, nullptr}
          << StandardCommand(this, "cmdAbout", 4, 50) << StandardCommand(this, "cmdEntries", 5, 41)
          << StandardCommand(this, "cmdPrintDocument", 5, 30) << StandardCommand(this, "cmdPrintBuhSpravka", 5, 31);
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // Looked up by name, so the text here must match the entry in the table above.
    cmdFillDocument = Commands->Action(QStringLiteral("cmdFillDocument"));
    // The button goes through the action, so a click does nothing while the command is disabled.
    connect(ctBitBtnCountAm, &QPushButton::clicked, this, [this] {
        if (cmdFillDocument && cmdFillDocument->isEnabled())
            cmdFillDocument->trigger();
    });
    cmdGetEnvdFactor = new QAction(this);
    cmdGetEnvdFactor->setObjectName(QStringLiteral("cmdGetEnvdFactor"));
    cmdGetEnvdFactor->setToolTip(QStringLiteral("Получить коэффициент распределения расходов между ЕНВД и УСН(ОСН)"));
    connect(cmdGetEnvdFactor, &QAction::triggered, this, [this] { cmdGetEnvdFactorExecute(); });
    connect(ctDnButtonENVDFactor, &QPushButton::clicked, cmdGetEnvdFactor, &QAction::trigger);

    TAppConsole* console = AppConsole();
    // Kept as a copy for the fill command and the idle handler, whereas ConfigureMonthClose asks
    // the console again. Without a console the form works as a month close.
    FBudget = console && console->BudgetMode();
    if (FBudget) {
        ctDBRadioGroupVid->show();
        ctBitBtnCountAm->show();
    } else {
        ConfigureMonthClose();
    }
    ShowKind();
    ApplicationEvents1Idle();
}

TD1701DocForm::~TD1701DocForm() = default;

// An empty text and zeros are passed, as nothing in this form supplies a counterparty for the
// journal record.
bool TD1701DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

// The base handles the change first; ConfigureMonthClose then reads the operation's description
// through OperationValue.
void TD1701DocForm::HOperChanged(bool force)
{
    TCustomDocumentForm::HOperChanged(force);
    ConfigureMonthClose();
}

// Steps 0 and 2 give "[0][2]"; an empty list gives empty text.
QString TD1701DocForm::ActionsText(const QList<int>& ticked)
{
    QString text;
    for (int i : ticked)
        text += QStringLiteral("[%1]").arg(i);
    return text;
}

// The reverse of ActionsText: "[0][2]" gives 0 and 2, and anything outside the brackets is
// skipped. Order and duplicates are kept as found; CreateEngine only asks whether a number is
// present, so neither affects the ticks.
QList<int> TD1701DocForm::ActionsOf(const QString& text)
{
    QList<int> result;
    static const QRegularExpression item(QStringLiteral("\\[(\\d+)\\]"));
    for (auto it = item.globalMatch(text); it.hasNext();)
        result << it.next().captured(1).toInt();
    return result;
}

// Reads the regime flags of the legal entity, shows the panels they call for, and makes the engine
// when no list exists yet or the list belongs to the other regime. It can be called repeatedly:
// while the regime stays the same, the engine, the list and its ticks are kept. In budget mode it
// does nothing.
void TD1701DocForm::ConfigureMonthClose()
{
    TAppConsole* console = AppConsole();
    if (!Document || !Document->JournalRecord || (console && console->BudgetMode()))
        return;
    // With an entity of 0 both options read as off, so a closing operation without a legal entity
    // gets the steps of the general regime.
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    auto option = [console, entity](const char* key) {
        return entity != 0 && console &&
               Text(console->LegalEntityOptionByKey(entity, QString::fromLatin1(key))) == QLatin1String("1");
    };
    IsUsn = option("_ISRNOUSN_");
    IsEnvd = option("_ISRNOENVD_");
    ctPanelENVDFactor->setVisible(IsEnvd);
    // Decided by the operation's _DESCR_ in upper case: containing the word is enough. For other
    // operations the list and the button are hidden, but an engine already made is kept for when a
    // closing operation is chosen again.
    const bool closing = Text(OperationValue(QStringLiteral("_DESCR_"))).toUpper().contains(QStringLiteral("ЗАКРЫТИЕ"));
    ctCheckListBoxActions->setVisible(closing);
    ctBitBtnCountAm->setVisible(closing);
    if (!closing) {
        ctLabelNoSteps->hide();
        return;
    }
    // FListMade is asked instead of Engine, because a regime without a close leaves Engine null
    // and its list would otherwise be made again at each call.
    if (!FListMade) {
        CreateEngine();
    } else if (FListUsn != IsUsn) {
        // Another regime closes with other steps: the choice made for the former ones goes.
        if (!HeaderReadOnly())
            WriteHeader(QStringLiteral("_ACTIONS_"), QString());
        // Must follow the clearing of the header, because CreateEngine takes its ticks from
        // _ACTIONS_, and a number stored for one regime would tick an unrelated step of the other.
        CreateEngine();
    }
    ctLabelNoSteps->setVisible(!Engine);
}

// Returns a reference to one static function object, so assigning to it changes the maker for
// engines made afterwards. It may also be set empty: CreateEngine then ends up without an engine.
TD1701DocForm::TEngineMaker& TD1701DocForm::EngineMaker()
{
    static TEngineMaker maker = [](bool simplified) -> std::unique_ptr<TCustomMonthClose> {
        if (simplified)
            return std::make_unique<TMonthCloseUSN>(nullptr);
        return std::make_unique<TMonthCloseHRBU>(nullptr);
    };
    return maker;
}

// Replaces the engine and rebuilds the list from its steps. An item's row is the step's number, on
// which TickedSteps, _ACTIONS_ and RunSteps rely, so no step may be left out or moved here.
// Without an engine the list stays empty and the label gets the reason.
void TD1701DocForm::CreateEngine()
{
    FListMade = true;
    FListUsn = IsUsn;
    Engine = EngineMaker() ? EngineMaker()(IsUsn) : nullptr;
    FFilling = true;
    ctCheckListBoxActions->clear();
    FFilling = false;
    if (!Engine) {
        ctLabelNoSteps->setText(
            IsUsn ? QStringLiteral("Закрытие месяца для юридического лица на упрощенной системе налогообложения (УСН) пока не "
                                   "поддерживается: шагов закрытия нет, заполнить документ нельзя. Строки можно ввести вручную.")
                  : QStringLiteral("Для юридического лица нет шагов закрытия месяца: заполнить документ нельзя. "
                                   "Строки можно ввести вручную."));
        return;
    }
    // A stored number with no matching row ticks nothing: with five steps "[0][9]" ticks row 0,
    // and the 9 is dropped the next time the ticks are stored.
    const QList<int> ticked = Document && Document->Header
                                  ? ActionsOf(Text(Document->Header->GetFieldValue(QStringLiteral("_ACTIONS_"))))
                                  : QList<int>{};
    // Setting the flags or the check state of an item already in the list emits itemChanged.
    // Without the guard, ticking row 1 of a stored "[1][3]" would write "[1]" back while row 3 is
    // still to be added.
    FFilling = true;
    const QList<QAction*> steps = Engine->Steps();
    for (int i = 0; i < steps.size(); ++i) {
        auto* item = new QListWidgetItem(steps.at(i)->text(), ctCheckListBoxActions);
        const bool choosable = Engine->StepChoosable(i);
        // A step that cannot be chosen still takes its row, greyed and unticked, so that the
        // numbers of the steps after it do not shift.
        item->setFlags(choosable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable : Qt::NoItemFlags);
        item->setCheckState(choosable && ticked.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
    FFilling = false;
}

// Gives row numbers in ascending order, which is the order RunSteps receives. The flag test leaves
// out rows the user cannot tick.
QList<int> TD1701DocForm::TickedSteps() const
{
    QList<int> ticked;
    for (int i = 0; i < ctCheckListBoxActions->count(); ++i) {
        const QListWidgetItem* item = ctCheckListBoxActions->item(i);
        if (item->checkState() == Qt::Checked && (item->flags() & Qt::ItemIsUserCheckable))
            ticked << i;
    }
    return ticked;
}

// Posts at once and marks the document modified. It does not look at HeaderReadOnly itself; its
// callers test that before they get here.
void TD1701DocForm::WriteHeader(const QString& key, const QString& value)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header)
        return;
    header->Edit();
    header->SetFieldValue(key, cds::Value(value));
    header->Post();
    Modified = true;
}

// Compares with the stored text first, so that unchanged ticks do not mark the document modified.
// A hidden list stores nothing, which keeps the stored choice while the operation is not a closing
// one.
void TD1701DocForm::ctCheckListBoxActionsClickCheck()
{
    if (HeaderReadOnly() || ctCheckListBoxActions->isHidden())
        return;
    const QString text = ActionsText(TickedSteps());
    if (Document && Document->Header && Text(Document->Header->GetFieldValue(QStringLiteral("_ACTIONS_"))) != text)
        WriteHeader(QStringLiteral("_ACTIONS_"), text);
}

// Only ticking excludes; unticking leaves the other step alone. ExclusiveStep gives the other row
// or a negative number for none: if row 2 is ticked and the answer is 5, row 5 is unticked.
void TD1701DocForm::UntickExclusiveStep(QListWidgetItem* item)
{
    if (!Engine || !item || item->checkState() != Qt::Checked)
        return;
    const int index = ctCheckListBoxActions->row(item);
    const int other = Engine->ExclusiveStep(index);
    QListWidgetItem* otherItem = other >= 0 ? ctCheckListBoxActions->item(other) : nullptr;
    if (!otherItem || otherItem->checkState() != Qt::Checked)
        return;
    // Guarded so that this change does not enter the itemChanged handler again; the handler
    // already running stores both changes together.
    FFilling = true;
    otherItem->setCheckState(Qt::Unchecked);
    FFilling = false;
    if (TAppConsole* console = AppConsole())
        console->ShowStatusText(QStringLiteral("Шаг \"%1\" снят: он признает те же расходы, что и шаг \"%2\".")
                                    .arg(otherItem->text(), item->text()));
}

// Checks the button whose id equals the stored _VID_. An exclusive group refuses to uncheck its
// checked button, so exclusivity is lifted meanwhile; a blank or unknown _VID_ then leaves no
// button checked.
void TD1701DocForm::ShowKind()
{
    const QString stored = Document && Document->Header && Document->Header->RecordCount() > 0
                               ? Text(Document->Header->GetFieldValue(QStringLiteral("_VID_")))
                               : QString();
    VidButtons->setExclusive(false);
    for (QAbstractButton* b : VidButtons->buttons())
        b->setChecked(QString::number(VidButtons->id(b)) == stored);
    VidButtons->setExclusive(true);
    ctDBRadioGroupVidChange();
}

// Outside budget mode the account panel is left as the base form set it.
void TD1701DocForm::ctDBRadioGroupVidChange()
{
    if (!FBudget)
        return;
    const int kind = VidButtons->checkedId();
    ctPanelAccount1->setVisible(kind == TYearEndClosing::AllAccounts || kind == TYearEndClosing::OpeningBalances);
}

// The two fills exclude each other. Outside budget mode with the list hidden, the command does
// nothing.
void TD1701DocForm::cmdFillDocumentExecute()
{
    if (FBudget)
        FillYearEndClosing();
    // The list is shown by the header whichever page is in front.
    else if (!ctCheckListBoxActions->isHidden())
        FillByEngine();
}

// Refuses, asks, runs and reports, in that order. When a run fails but fill.Rows is not empty, the
// sum is still recalculated and the document marked modified before the error is shown.
void TD1701DocForm::FillYearEndClosing()
{
    if (!Document || !Document->Rows || HeaderReadOnly())
        return;
    // What cannot be filled is said before anything is asked or cleared.
    {
        TYearEndClosing check(Document);
        const QString refusal = check.Refusal();
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal, QStringLiteral("Обработка"), MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    if (!AskFillTableParts())
        return;
    TYearEndClosing fill(Document);
    ctPageControl->setCurrentIndex(GridPageIndex);
    bool done = false;
    {
        // The block bounds the life of busy, which ends before the sum is recalculated and before
        // a message box can open. Progress holds it by reference, so Run has to be called inside.
        TFillBusy busy(this, Commands.get(),
                       {cmdFillDocument, Commands->Action(QStringLiteral("cmdMakeActions")), cmdCustomElementExit}, Document->Rows,
                       {ctDBGrid, ctDBRadioGroupVid, ctBitBtnCountAm});
        fill.Progress = [&busy](int done, int count) {
            busy.Progress(done, count);
            QApplication::processEvents();
        };
        done = fill.Run();
    }
    TAppConsole* console = AppConsole();
    if (console)
        console->ShowStatusText(QString());
    if (!fill.Rows.isEmpty()) {
        Document->RecalcDocSumFromRows(false);
        Modified = true;
    }
    ShowValues();
    if (!done) {
        ShowMessageBox(fill.Error, QStringLiteral("Контроль документа"), MB_OK | MB_ICONERROR);
        return;
    }
    if (!fill.Messages.isEmpty() && console)
        console->ShowMonitor();
}

// Prepares the engine, asks, runs the ticked steps and reports. After a successful run the header
// factor is rewritten only if it differs from the engine's: an empty header reads as -1, so a
// computed 0.25 is stored as "0.250000", while a typed "0,25" equals it and stays as typed.
void TD1701DocForm::FillByEngine()
{
    if (!Engine || !Document || !Document->Rows || HeaderReadOnly())
        return;
    const QList<int> ticked = TickedSteps();
    if (ticked.isEmpty()) {
        ShowMessageBox(QStringLiteral("Не отмечено ни одного шага закрытия месяца."), QStringLiteral("Контроль документа"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    // The legal entity, the month and its totals first: a document that cannot be closed is told
    // so before anything is asked or written.
    if (IsEnvd)
        Engine->EnvdFactor = FactorOf(Text(Document->Header->GetFieldValue(QStringLiteral("_ENVDFCTR_"))));
    QString error;
    if (!Engine->Prepare(Document, &error)) {
        ShowMessageBox(error, QStringLiteral("Контроль документа"), MB_OK | MB_ICONERROR);
        return;
    }
    if (!AskFillTableParts())
        return;

    ctPageControl->setCurrentIndex(GridPageIndex);
    bool done = false;
    {
        TFillBusy busy(this, Commands.get(),
                       {cmdFillDocument, Commands->Action(QStringLiteral("cmdMakeActions")), cmdCustomElementExit}, Document->Rows,
                       {ctDBGrid, ctCheckListBoxActions, ctBitBtnCountAm});
        // Each report goes to the status line with its number and the total. Events are processed
        // so that the text is painted while the steps still run.
        done = Engine->RunSteps(ticked, &error, [](const QString& caption, int number, int count) {
                   if (TAppConsole* console = AppConsole())
                       console->ShowStatusText(QStringLiteral("%1 (%2 из %3)").arg(caption).arg(number).arg(count));
                   QApplication::processEvents();
               });
    }
    // Done before the result is looked at, since a run that fails at a later step may already have
    // written rows.
    Modified = true;
    Document->RecalcDocSumFromRows(false);
    ShowValues();
    if (!done) {
        ShowMessageBox(error, QStringLiteral("Контроль документа"), MB_OK | MB_ICONERROR);
        return;
    }
    // A factor the run computed goes into the header; one typed there stands.
    if (IsEnvd && Engine->EnvdFactor >= 0 &&
        FactorOf(Text(Document->Header->GetFieldValue(QStringLiteral("_ENVDFCTR_")))) != Engine->EnvdFactor)
        WriteHeader(QStringLiteral("_ENVDFCTR_"), QString::number(Engine->EnvdFactor, 'f', 6));
}

// Computes the factor from the totals of the whole calendar month of the document's date: for 15
// March the period is 1 to 31 March. Without a legal entity or a valid date the header is left
// alone. Six decimals are stored, so one third becomes "0.333333", which FactorOf can read back.
void TD1701DocForm::cmdGetEnvdFactorExecute()
{
    if (!Engine || !Document || HeaderReadOnly())
        return;
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    if (entity == 0 || !date.isValid())
        return;
    TBookkeepingTotals totals(this);
    totals.ClearParams();
    totals.Quiet = true;
    totals.PeriodStart = FirstDayOfMonth(date);
    totals.PeriodEnd = LastDayOfMonth(date);
    totals.LegalEntityId = entity;
    totals.CalculateTotals(false, false);
    WriteHeader(QStringLiteral("_ENVDFCTR_"), QString::number(TCustomMonthClose::CalcEnvdFactor(&totals, 0), 'f', 6));
    ShowValues();
}

void TD1701DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    Commands->Idle(IsActiveWindow(), ctDBGrid);
    Commands->SyncButtons();
    // The steps' list shown without an engine: nothing to fill with.
    const bool noSteps = !FBudget && !ctCheckListBoxActions->isHidden() && !Engine;
    // A held command keeps its state: the fills process events while they run, and an idle pass at
    // that time must not enable the command again.
    if (cmdFillDocument && !Commands->Held(cmdFillDocument))
        cmdFillDocument->setEnabled(!HeaderReadOnly() && !noSteps);
    if (cmdFillDocument)
        ctBitBtnCountAm->setEnabled(cmdFillDocument->isEnabled());
    if (FBudget && cmdFillDocument && !Commands->Held(cmdFillDocument))
        ctDBRadioGroupVid->setEnabled(!HeaderReadOnly());
    // The factor's action, its button and the step list follow the state of cmdMakeActions, so
    // they are closed to the user whenever that command is disabled.
    if (QAction* post = Commands->Action(QStringLiteral("cmdMakeActions"))) {
        cmdGetEnvdFactor->setEnabled(post->isEnabled());
        ctDnButtonENVDFactor->setEnabled(post->isEnabled());
        if (!Commands->Held(cmdFillDocument))
            ctCheckListBoxActions->setEnabled(post->isEnabled() && !noSteps);
    }
}
