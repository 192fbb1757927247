/*
 * Runs a report from a window of parameters. The controls mirror one parameter record of the
 * report: LoadControls fills them from it, StoreControls writes changes back and posts them. A run
 * checks the dates, locks the commands, posts the record and calls the report's BuildReport; a
 * break only raises flags, which ShowProgress passes on to the running code. Further methods serve
 * reports that work by account: their lookups move the current row of one shared chart of
 * accounts, so a row located earlier is lost after the next lookup. The form deletes its report
 * when it is destroyed.
 */
#include "reports/workbook/uCustomReportForm.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "shell/protocol/uJournalProtocol.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace uCustomReportForm {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QString Trimmed(const cds::Value& v)
{
    return v.toString().trimmed();
}

// Takes the bare column name ("BDATE_"), while values are read by key with a leading underscore
// ("_BDATE_"). A null or closed set counts as having no columns, so callers may pass ParamRecord
// unchecked.
bool HasColumn(TDnDataSet* set, const QString& column)
{
    return set && set->ctClientDataSet1 && set->ctClientDataSet1->Active() && set->ctClientDataSet1->FindField(column);
}

// The end of a run: the form closes and runs again; its commands are as before the run.
void RunEnded(TCustomReportForm* form)
{
    form->CanClose = true;
    form->Running = false;
    form->cmdIsBreak->setEnabled(false);
    form->cmdGetReport->setEnabled(!form->HoldReportDisabled);
    form->cmdClose->setEnabled(true);
    form->cmdReset->setEnabled(true);
    form->cmdOpenShowRef->setEnabled(true);
}

} // namespace uCustomReportForm

using namespace uCustomReportForm;

TCustomReportForm::TCustomReportForm(const TMDIFormParams& params, QWidget* parent)
    : TCustomMDIForm(params.Owner, params.Caption, params.ImageIndex, params.WindowName, params.SaveFormName,
                     params.FileName, params.Tag, parent)
{
    LastActiveControlName.clear();
    // The owner passed in is the report itself; with an owner of another class Report stays null,
    // and later uses test for that.
    Report = qobject_cast<TDNReportCustom*>(params.Owner);
    if (Report) {
        if (TAppConsole* console = AppConsole())
            HelpContext = console->HelpContextByKind(Report->ObjectKey);
        ParamRecord = Report->DataSet2;
        ReportTable = Report->MainDataSet;
    }
    // The order matters from here on: BuildControls binds to the ParamRecord set above, InitFrames
    // hands Account to the frames, and LoadControls fills controls that must exist by then.
    BuildControls();
    if (ControlBar1)
        ControlBar1->hide();
    if (Report && Report->BatchRun) {
        // Nothing of a batch run is seen.
        RemoveWindowTab();
        // A batch run loads no settings and the destructor saves none for it, so the zero size
        // does not become the window's stored size.
        resize(0, 0);
    } else if (!LoadFormSettings()) {
        FitToMainPanel();
    }
    Account = new TAccount(this);
    ctPanelUA->setVisible(ShellServices()->GeneralOption(QStringLiteral("_ISUA_")).trimmed() == QStringLiteral("1"));
    Totals = new TBookkeepingTotals(this);
    Totals->Quiet = true;
    InitFrames();
    LoadControls();
}

void TCustomReportForm::InitFrames()
{
    // findChildren searches the whole widget tree. Called from the base constructor, it cannot
    // meet frames that a derived constructor creates later. Choice frames inside an analytics
    // frame are left to that frame.
    for (TRefChoiceFrame* frame : findChildren<TRefChoiceFrame*>()) {
        if (!frame->InAnalitFrame)
            frame->Init();
    }
    for (TAnalitFrame* frame : findChildren<TAnalitFrame*>()) {
        frame->Init();
        frame->BindAccount(Account);
    }
}

void TCustomReportForm::DoneFrames()
{
    for (TAnalitFrame* frame : findChildren<TAnalitFrame*>())
        frame->Done();
    for (TRefChoiceFrame* frame : findChildren<TRefChoiceFrame*>()) {
        if (!frame->InAnalitFrame)
            frame->Done();
    }
    for (TEnumChoiceFrame* frame : findChildren<TEnumChoiceFrame*>())
        frame->CloseReference();
}

TCustomReportForm::~TCustomReportForm()
{
    // The frames are bound to Account, so they are finished before it is deleted, and while they
    // still exist: Qt deletes child widgets only after this destructor body.
    DoneFrames();
    delete Account;
    Account = nullptr;
    delete OtherAccount;
    OtherAccount = nullptr;
    delete EntryJournals;
    EntryJournals = nullptr;
    if (!(Report && Report->BatchRun))
        SaveFormSettings();
    delete VisibilityBook;
    VisibilityBook = nullptr;
    delete Totals;
    Totals = nullptr;
    ParamRecord = nullptr;
    ReportTable = nullptr;
    AuxDataSet = nullptr;
    // The form owns its report.
    delete Report.data();
}

void TCustomReportForm::ShowForm(TCustomReportForm* form)
{
    if (!form)
        return;
    if (form->Report && form->Report->BatchRun)
        return;
    form->ShowInMainWindow();
}

void TCustomReportForm::BuildControls()
{
    auto* main = new QVBoxLayout(ctPanelMain);
    main->setContentsMargins(4, 4, 4, 4);
    ctPanelW = new QFrame(ctPanelMain);
    ctPanelW->setObjectName(QStringLiteral("ctPanelW"));
    ctPanelW->setFixedWidth(380);
    main->addWidget(ctPanelW);
    auto* w = new QVBoxLayout(ctPanelW);
    w->setContentsMargins(0, 0, 0, 0);

    ctPanelURLIFIN = new QFrame(ctPanelW);
    ctPanelURLIFIN->setObjectName(QStringLiteral("ctPanelURLIFIN"));
    auto* urlIfin = new QHBoxLayout(ctPanelURLIFIN);
    urlIfin->setContentsMargins(0, 0, 0, 0);
    ctPanelURL = new QFrame(ctPanelURLIFIN);
    ctPanelURL->setObjectName(QStringLiteral("ctPanelURL"));
    auto* url = new QHBoxLayout(ctPanelURL);
    url->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameURL = new TRefChoiceFrame(ctPanelURL);
    ctRefChoiceFrameURL->setObjectName(QStringLiteral("ctRefChoiceFrameURL"));
    ctRefChoiceFrameURL->ctLabel->setText(QStringLiteral("Юр. лицо:"));
    url->addWidget(ctRefChoiceFrameURL);
    ctPanelIFin = new QFrame(ctPanelURLIFIN);
    ctPanelIFin->setObjectName(QStringLiteral("ctPanelIFin"));
    auto* ifin = new QHBoxLayout(ctPanelIFin);
    ifin->setContentsMargins(0, 0, 0, 0);
    ctDBComboBoxIFin = new QComboBox(ctPanelIFin);
    ctDBComboBoxIFin->setObjectName(QStringLiteral("ctDBComboBoxIFin"));
    ctDBComboBoxIFin->setMaxVisibleItems(12);
    ifin->addWidget(ctDBComboBoxIFin);
    urlIfin->addWidget(ctPanelURL, 1);
    urlIfin->addWidget(ctPanelIFin);
    w->addWidget(ctPanelURLIFIN);

    ctPanelDate = new QFrame(ctPanelW);
    ctPanelDate->setObjectName(QStringLiteral("ctPanelDate"));
    auto* dates = new QHBoxLayout(ctPanelDate);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->addWidget(new QLabel(QStringLiteral("Период с"), ctPanelDate));
    ctDBEditBDate = new QLineEdit(ctPanelDate);
    ctDBEditBDate->setObjectName(QStringLiteral("ctDBEditBDate"));
    // A blank masked edit returns its dots, not an empty string; SetDateField relies on such text
    // failing to parse and stores the zero date for it.
    ctDBEditBDate->setInputMask(QStringLiteral("99.99.9999"));
    dates->addWidget(ctDBEditBDate);
    dates->addWidget(new QLabel(QStringLiteral("по"), ctPanelDate));
    ctDBEditEDate = new QLineEdit(ctPanelDate);
    ctDBEditEDate->setObjectName(QStringLiteral("ctDBEditEDate"));
    ctDBEditEDate->setInputMask(QStringLiteral("99.99.9999"));
    dates->addWidget(ctDBEditEDate);
    w->addWidget(ctPanelDate);
    ctDBEditBDate->installEventFilter(this);
    ctDBEditEDate->installEventFilter(this);
    // Qt emits editingFinished only for text that fills the mask, so a blank or half-typed date
    // reaches the record later, when closing or running calls StoreControls.
    connect(ctDBEditBDate, &QLineEdit::editingFinished, this, [this] { ctDBEditBDateExit(); });
    connect(ctDBEditEDate, &QLineEdit::editingFinished, this, [this] { StoreControls(); });
    // textEdited reports typing only, so LoadControls setting the same edits does not mark the
    // parameters as changed.
    connect(ctDBEditBDate, &QLineEdit::textEdited, this, [this] { ParamsChanged = true; });
    connect(ctDBEditEDate, &QLineEdit::textEdited, this, [this] { ParamsChanged = true; });

    ctPanelUA = new QFrame(ctPanelW);
    ctPanelUA->setObjectName(QStringLiteral("ctPanelUA"));
    auto* ua = new QHBoxLayout(ctPanelUA);
    ua->setContentsMargins(0, 0, 0, 0);
    ctEnumChoiceFrameUA = new TEnumChoiceFrame(ctPanelUA);
    ctEnumChoiceFrameUA->setObjectName(QStringLiteral("ctEnumChoiceFrameUA"));
    ctEnumChoiceFrameUA->ctLabel->setText(QStringLiteral("Сектор:"));
    ua->addWidget(ctEnumChoiceFrameUA);
    w->addWidget(ctPanelUA);
    w->addStretch(1);

    // Source of finance: the installation's codes in budget mode, else the fixed list.
    if (ShellServices()->BudgetMode() && AppConsole()) {
        AppConsole()->FillFinancingSources(ctDBComboBoxIFin, true);
    } else {
        for (const char* code : {"", "ПН", "НП", "РП", "ЕН", "--", "НУ", "ПР", "ВР"})
            ctDBComboBoxIFin->addItem(QString::fromUtf8(code));
    }
    // Connected after the list is filled: adding the first item sets the current index and could
    // start StoreControls while the form is still being built.
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { StoreControls(); });

    // Actions and buttons.
    auto* actions = new QObject(this);
    actions->setObjectName(QStringLiteral("ActionList1"));
    ActionList1 = actions;
    // The action becomes a child of the ActionList1 object, and addAction ties it to the form,
    // without which its shortcut would not work.
    auto action = [&](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setParent(actions);
        addAction(a);
        return a;
    };
    cmdGetReport = action("cmdGetReport", QStringLiteral("Отчет"));
    cmdClose = action("cmdClose", QStringLiteral("Закрыть"));
    cmdReset = action("cmdReset", QStringLiteral("Сброс"));
    cmdOpenShowRef = action("cmdOpenShowRef", QStringLiteral("Настройка"));
    cmdIsBreak = action("cmdIsBreak", QStringLiteral("Прервать"));
    // Ctrl+C is also the usual copy key: the action is enabled only during a run, so copying works
    // otherwise, and the application context lets it fire when another window of the program is
    // active.
    cmdIsBreak->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    cmdIsBreak->setShortcutContext(Qt::ApplicationShortcut);
    cmdIsBreak->setEnabled(false);
    cmdGetHelp = action("cmdGetHelp", QStringLiteral("Помощь"));
    // The run is over when "Отчет" returns: the form can close and run again at once, whichever
    // window (the report's own) is active now.
    // A run the user broke off before the report was built says so in the message list as a
    // broken build does.
    connect(cmdGetReport, &QAction::triggered, this, [this] {
        // Events are processed during a run, so the form may be gone when cmdGetReportClick
        // returns; self is null then and no member is touched.
        const QPointer<TCustomReportForm> self(this);
        // Cleared so that a message found after the run comes from this run; an empty one together
        // with Broken means the report has not announced the break itself.
        if (Report)
            Report->LastRunMessage.clear();
        FInRun = true;
        {
            // The guard clears FInRun on an exception too; left set, it would keep the idle
            // handler from unlocking the commands.
            const auto over = qScopeGuard([self] {
                if (self)
                    self->FInRun = false;
            });
            cmdGetReportClick();
        }
        if (!self)
            return;
        if (Broken && Report && Report->LastRunMessage.isEmpty())
            Report->AddBrokenMessage();
        RunEnded(this);
    });
    connect(cmdClose, &QAction::triggered, this, [this] { cmdCloseExecute(); });
    connect(cmdReset, &QAction::triggered, this, [this] { cmdResetExecute(); });
    connect(cmdOpenShowRef, &QAction::triggered, this, [this] { cmdOpenShowRefExecute(); });
    connect(cmdIsBreak, &QAction::triggered, this, [this] { cmdIsBreakExecute(); });
    connect(cmdGetHelp, &QAction::triggered, this, [this] { cmdGetHelpExecute(); });

    auto* buttons = new QHBoxLayout(ctPanelBottom);
    buttons->setContentsMargins(4, 4, 4, 4);
    auto button = [&](const char* name, QAction* a, int width) {
        auto* b = new QPushButton(a->text(), ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(width);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // The button follows its action's enabled state only through this connection, so a run
        // locks and unlocks the actions alone.
        connect(a, &QAction::changed, b, [b, a] { b->setEnabled(a->isEnabled()); });
        buttons->addWidget(b);
        return b;
    };
    ctBitBtnReport = button("ctBitBtnReport", cmdGetReport, 85);
    ctBitBtnClose = button("ctBitBtnClose", cmdClose, 85);
    ctBitBtnConditions = button("ctBitBtnConditions", cmdOpenShowRef, 104);
    ctBitBtnReset = button("ctBitBtnReset", cmdReset, 85);
    buttons->addStretch(1);
    ctPanelBottom->show();

    if (ParamRecord) {
        ctEnumChoiceFrameUA->Bind(ParamRecord, QStringLiteral("IDUA_"));
        if (HasColumn(ParamRecord, QStringLiteral("IDURL_"))) {
            ctRefChoiceFrameURL->RefTableKey = QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА");
            ctRefChoiceFrameURL->SetDataSource(ParamRecord, QStringLiteral("IDURL_"));
        }
        // The sector's list only where sectors are kept.
        if (HasColumn(ParamRecord, QStringLiteral("IDUA_"))
            && ShellServices()->GeneralOption(QStringLiteral("_ISUA_")).trimmed() == QStringLiteral("1"))
            ctEnumChoiceFrameUA->OpenReference();
    }
    ctPanelIFin->setVisible(HasColumn(ParamRecord, QStringLiteral("IFIN_")));
}

// ---------------------------------------------------------------------------------------------
// The parameter record and the controls

void TCustomReportForm::LoadControls()
{
    if (!ParamRecord)
        return;
    // Without the blockers a change of the combo box would call StoreControls, and merely showing
    // the record could edit and post it.
    const QSignalBlocker b1(ctDBEditBDate), b2(ctDBEditEDate), b3(ctDBComboBoxIFin);
    auto date = [&](const QString& key) {
        const QDate d = ParamRecord->GetFieldValue(key).toDate();
        // The zero date stands for no date and is shown as an empty edit; SetDateField turns the
        // empty edit back into it.
        return d.isValid() && !IsZeroDate(d) ? d.toString(DateFormat) : QString();
    };
    if (HasColumn(ParamRecord, QStringLiteral("BDATE_")))
        ctDBEditBDate->setText(date(QStringLiteral("_BDATE_")));
    if (HasColumn(ParamRecord, QStringLiteral("EDATE_")))
        ctDBEditEDate->setText(date(QStringLiteral("_EDATE_")));
    if (HasColumn(ParamRecord, QStringLiteral("IFIN_"))) {
        const QString ifin = Trimmed(ParamRecord->GetFieldValue(QStringLiteral("_IFIN_")));
        int i = ctDBComboBoxIFin->findText(ifin);
        // A code missing from the list is added, because StoreControls writes the current text
        // back and would otherwise overwrite the stored code.
        if (i < 0) {
            ctDBComboBoxIFin->addItem(ifin);
            i = ctDBComboBoxIFin->count() - 1;
        }
        ctDBComboBoxIFin->setCurrentIndex(i);
    }
    ctRefChoiceFrameURL->FieldGetText();
    ctEnumChoiceFrameUA->FieldGetText();
}

void TCustomReportForm::SetDateField(const QString& key, QLineEdit* edit)
{
    if (!HasColumn(ParamRecord, key.mid(1)))
        return;
    const QString text = edit->text().trimmed();
    const QDate d = QDate::fromString(text, DateFormat);
    const cds::Value value = d.isValid() ? cds::Value(d) : cds::Value(DnZeroDate);
    // An unchanged date opens no edit, so merely leaving the control does not alter the record. A
    // changed one starts an edit unless one is already open, and the posting is left to
    // StoreControls.
    if (ParamRecord->GetFieldValue(key).toDate() == value.toDate())
        return;
    if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
        ParamRecord->Edit();
    ParamRecord->SetFieldValue(key, value);
}

void TCustomReportForm::StoreControls()
{
    if (!ParamRecord || !ParamRecord->ctClientDataSet1 || !ParamRecord->ctClientDataSet1->Active())
        return;
    SetDateField(QStringLiteral("_BDATE_"), ctDBEditBDate);
    SetDateField(QStringLiteral("_EDATE_"), ctDBEditEDate);
    if (HasColumn(ParamRecord, QStringLiteral("IFIN_"))
        && Trimmed(ParamRecord->GetFieldValue(QStringLiteral("_IFIN_"))) != ctDBComboBoxIFin->currentText()) {
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(ctDBComboBoxIFin->currentText()));
    }
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

bool TCustomReportForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in an edit moves on like Tab; Escape closes the form.
    if (event->type() == QEvent::KeyPress && (watched == ctDBEditBDate || watched == ctDBEditEDate)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // Escape does not discard input: cmdCloseExecute stores the controls before closing.
        if (key->key() == Qt::Key_Escape) {
            cmdCloseExecute();
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TCustomReportForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    // The idle timer also ticks inside the event processing of a run's progress lines: the run is
    // not over then, and its Ctrl+C, its held "Закрыть" and "Отчет" stay as the run set them.
    if (FInRun)
        return;
    CanClose = true;
    if (!IsActiveWindow())
        return;
    // Besides unlocking after a run, each idle tick of the active window applies the current
    // HoldReportDisabled to the report command.
    RunEnded(this);
    if (QWidget* focused = QApplication::focusWidget())
        LastActiveControlName = focused->objectName();
}

void TCustomReportForm::ctDBEditBDateExit()
{
    StoreControls();
    if (!HasColumn(ParamRecord, QStringLiteral("BDATE_")))
        return;
    const QDate begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    // An unset date passes; 05.03.1799 is replaced by 01.01.1800. The second StoreControls is
    // needed because setText from code does not emit editingFinished, and the first call has
    // already put the refused date into the record.
    if (begin.isValid() && !IsZeroDate(begin) && begin < QDate(1800, 1, 1)) {
        ShowMessageBox(QStringLiteral("Дата начала отчета не может быть меньше 01.01.1800 г.!"), QStringLiteral("Ошибка"),
                       MB_ICONERROR);
        ctDBEditBDate->setText(QDate(1800, 1, 1).toString(DateFormat));
        StoreControls();
    }
}

bool TCustomReportForm::IsDateRangeWrong()
{
    // The check reads the record, not the edits, so the controls are stored first. Equal dates are
    // a valid one-day period, and a record lacking either column has no range to check.
    StoreControls();
    if (!HasColumn(ParamRecord, QStringLiteral("BDATE_")) || !HasColumn(ParamRecord, QStringLiteral("EDATE_")))
        return false;
    const QDate begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    if (begin > end) {
        ShowMessageBox(QStringLiteral("Неверно задан диапазон дат!"), QStringLiteral("Внимание!"), MB_ICONERROR);
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QString());
        return true;
    }
    return false;
}

void TCustomReportForm::cmdGetReportClick()
{
    // The range is checked before any command is locked. cmdGetReportExecute only prepares; the
    // work itself happens in BuildReport, and the action's handler unlocks the commands
    // afterwards.
    if (IsDateRangeWrong())
        return;
    cmdGetReportExecute();
    if (Report)
        Report->BuildReport(true);
}

void TCustomReportForm::cmdGetReportExecute()
{
    cmdGetReport->setEnabled(false);
    cmdClose->setEnabled(false);
    cmdReset->setEnabled(false);
    cmdOpenShowRef->setEnabled(false);
    Running = true;
    cmdIsBreak->setEnabled(true);
    CanClose = false;
    // The break flags of form, totals and report are lowered together, as cmdIsBreakExecute raises
    // them together; one left raised by the last run could stop this one at once.
    Broken = false;
    if (Totals)
        Totals->Cancelled = false;
    if (!Report)
        return;
    Report->Broken = false;
    Report->ProtocolRowId = -1;
    if (auto* protocol = qobject_cast<TJournalProtocol*>(ShellServices()->SessionProtocol()))
        Report->ProtocolRowId = protocol->LogReportRun(Report, 12, -1);
    StoreControls();
    if (ParamRecord) {
        if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
            ParamRecord->Post();
        // A batch run keeps its parameters in the client data set: they are posted but not applied
        // to the database.
        if (!Report->BatchMode)
            ParamRecord->ApplyUpdates(false);
        ParamRecord->FreeLookupDataSets();
    }
}

void TCustomReportForm::cmdIsBreakExecute()
{
    // Nothing is stopped here: the flags are for the running code to read, for example through
    // ShowProgress, whose next result is false. The run lasts inside one call, so this handler
    // gets its turn only when the run processes events.
    Broken = true;
    if (Totals)
        Totals->Cancelled = true;
    if (Report)
        Report->Broken = true;
    ShowMessageBox(QStringLiteral("Процесс прерван пользователем!"), QStringLiteral("Обработка"), MB_ICONERROR);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

bool TCustomReportForm::ShowProgress(const QString& text)
{
    TDnDataContext* context = DnDataContext();
    if (Broken) {
        if (context)
            context->SetStatusText(QString());
        return false;
    }
    if (context)
        context->SetStatusText(text);
    // Lets a waiting Ctrl+C be handled now, which may set Broken; hence the flag is read again for
    // the result. A caller has to stop when it gets false.
    QCoreApplication::processEvents();
    return !Broken;
}

void TCustomReportForm::cmdResetExecute()
{
    if (!ParamRecord || !ParamRecord->ctClientDataSet1->Active())
        return;
    // Every column but the identity and the selectors takes its default.
    const QStringList keep = {QStringLiteral("ID_"), QStringLiteral("CONNECT_"), QStringLiteral("IDUSER_")};
    std::map<QString, cds::Value> kept;
    // The kept values are read before the defaults go in and written back after them, so the
    // record keeps its identity.
    for (const QString& c : keep)
        if (HasColumn(ParamRecord, c))
            kept[c] = ParamRecord->GetFieldValue(QStringLiteral("_") + c);
    if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
        ParamRecord->Edit();
    ParamRecord->ApplyDefaultValues(false);
    for (const auto& [column, value] : kept)
        ParamRecord->SetFieldValue(QStringLiteral("_") + column, value, true);
    ParamRecord->Post();
    LoadControls();
}

void TCustomReportForm::cmdCloseExecute()
{
    StoreControls();
    CanClose = true;
    close();
}

void TCustomReportForm::cmdGetHelpExecute()
{
    // The help topic of the form; the program has no help viewer of its own.
}

void TCustomReportForm::cmdOpenShowRefExecute()
{
    TReferenceCustom* book =
        TReferenceCustom::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ"), QStringLiteral("SHOWREFERENCE"));
    if (!book)
        return;
    // No owner is passed, so the book is deleted here unless it opened; once Execute succeeds it
    // lives on and this method keeps no pointer to it.
    if (!book->IsReady() || !book->Execute(false))
        delete book;
}

// ---------------------------------------------------------------------------------------------
// Visibility settings

void TCustomReportForm::OpenShowReference()
{
    // The book is created once and refreshed on later calls. The visibility methods below only
    // read it; before the first call they find it null and fall back to no analytics shown and the
    // account unchanged.
    if (!VisibilityBook) {
        // A book of the reference class: the totals' roll-up by shown analytics reads it.
        VisibilityBook =
            TReference::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ"), QStringLiteral("SHOWREFERENCE"));
        if (!VisibilityBook)
            return;
        // Condition and index are set before Open, so the first load already leaves out deleted
        // rows and is ordered for the lookups by account.
        VisibilityBook->AddCondition(QStringLiteral("DEL_ = '0'"), true);
        VisibilityBook->SetIndexFields(QStringLiteral("_IDACC_"));
        VisibilityBook->Open();
    } else {
        VisibilityBook->Refresh();
    }
    VisibilityBookEmpty = !VisibilityBook->MainDataSet || VisibilityBook->MainDataSet->RecordCount() == 0;
}

// Shown needs a row for the account that is not deleted, whose _ISSHOWANL_ is not "0" and whose
// level flag is not "0"; level 3 reads "_ISSHOWAN3_". An empty flag counts as shown, a missing row
// as hidden.
bool TCustomReportForm::IsAnalitShown(int accountId, int level)
{
    if (!VisibilityBook || VisibilityBookEmpty)
        return false;
    if (!VisibilityBook->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(accountId), true, 0))
        return false;
    if (Trimmed(VisibilityBook->GetFieldValue(QStringLiteral("_DEL_"))) == QStringLiteral("1")
        || Trimmed(VisibilityBook->GetFieldValue(QStringLiteral("_ISSHOWANL_"))) == QStringLiteral("0"))
        return false;
    return Trimmed(VisibilityBook->GetFieldValue(QStringLiteral("_ISSHOWAN") + QString::number(level) + QLatin1Char('_')))
           != QStringLiteral("0");
}

bool TCustomReportForm::IsCurrentAnalitShown(int level)
{
    return IsAnalitShown(Account->AccountId, level);
}

// Finds the nearest account, from the current one upward, with an active visibility row. Its own
// row leaves Account alone; a row on a parent moves Account to that parent unless _ISSHOWSS_ is
// "1". If 30 lies under 20 and only 20 has a row, Account becomes 20, or stays 30 with "1". The
// result is true on every path.
bool TCustomReportForm::ApplyAccountVisibility()
{
    if (!VisibilityBook || VisibilityBookEmpty)
        return true;
    auto activeRecord = [this](int id) {
        return VisibilityBook->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(id), true, 0)
               && Trimmed(VisibilityBook->GetFieldValue(QStringLiteral("_DEL_"))) != QStringLiteral("1");
    };
    const int start = Account->AccountId;
    if (activeRecord(start))
        return true;
    int parent = Account->ParentId;
    while (parent != 0) {
        // Besides testing the parent, this puts the chart on its row, from which the next _PARENT_
        // is read at the end of the loop.
        if (!LocateAccount(parent))
            return true;   // a parent missing from the chart stops the walk where it is
        if (activeRecord(parent)) {
            if (Trimmed(VisibilityBook->GetFieldValue(QStringLiteral("_ISSHOWSS_"))) != QStringLiteral("1"))
                Account->SetAccountId(parent);
            else
                Account->SetAccountId(start);
            return true;
        }
        TReference* chart = ReferenceServices()->ChartOfAccounts();
        parent = chart->GetFieldValue(QStringLiteral("_PARENT_")).toInt();
    }
    Account->SetAccountId(start);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Account operations

bool TCustomReportForm::LocateAccount(int accountId)
{
    // True leaves the shared chart on the account's row for the caller to read, and also tells
    // that the chart exists, which is why callers then use it unchecked. Id 0 means no account and
    // is not looked up.
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    return chart && accountId != 0 && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, 0);
}

bool TCustomReportForm::IsTotalsAccountInSelection(bool debit)
{
    if (!Totals || !Totals->MainDataSet)
        return false;
    const int id = Totals->MainDataSet->GetFieldValue(debit ? QStringLiteral("_IDACCDT_") : QStringLiteral("_IDACCCT_")).toInt();
    return Account->ContainsAccount(id);
}

// Lists the accounts that stand for this one under two switches. With 30 under 20 under 10, no
// switch gives 30, WithParents gives 30, 20, 10, and TopLevelOnly gives 10 alone. WithParents wins
// and clears TopLevelOnly for later calls too. An unknown account gives an empty list.
QList<int> TCustomReportForm::CoveredAccounts(int accountId)
{
    if (WithParents)
        TopLevelOnly = false;
    QList<int> ids;
    if (!LocateAccount(accountId))
        return ids;
    TReference* chart = ReferenceServices()->ChartOfAccounts();
    int parent = chart->GetFieldValue(QStringLiteral("_PARENT_")).toInt();
    // An account without a parent is its own top level, so it is listed although its chain stays
    // empty.
    if (!TopLevelOnly || parent == 0)
        ids << accountId;
    if (WithParents || TopLevelOnly) {
        QList<int> chain;
        // LocateAccount moves the chart to the parent before that row's own _PARENT_ is read; the
        // contains test ends the walk if parents form a ring.
        while (parent != 0 && LocateAccount(parent) && !chain.contains(parent)) {
            chain << parent;
            parent = chart->GetFieldValue(QStringLiteral("_PARENT_")).toInt();
        }
        if (WithParents)
            ids << chain;
        else if (!chain.isEmpty())
            ids << chain.last();
    }
    return ids;
}

void TCustomReportForm::AddAccountCodes(int accountId, QStringList& list)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    for (int id : CoveredAccounts(accountId)) {
        const QString tail = QLatin1Char('=') + QString::number(id);
        bool present = false;
        // The equals sign in the tail keeps id 5 from matching a line for id 15.
        for (const QString& line : list)
            if (line.endsWith(tail) && line.section(QLatin1Char('='), -1) == QString::number(id))
                present = true;
        // CoveredAccounts leaves the chart on the last row it visited, so each account is located
        // again before its code is read.
        if (present || !LocateAccount(id))
            continue;
        // Cut or padded to 20 characters, so the id begins at the same place in each line: code
        // "51.1" of id 5 becomes "51.1", 16 blanks and "=5".
        const QString code = Trimmed(chart->GetFieldValue(QStringLiteral("_CODE_"))).left(20).leftJustified(20, QLatin1Char(' '));
        list << code + tail;
    }
}

void TCustomReportForm::AddAmountByAccount(const QString& prefix, int accountId, double amount, TDnDataSet* dataSet)
{
    TDnDataSet* set = dataSet ? dataSet : ReportTable;
    if (!set)
        return;
    // Each covered account has its own column, named from the prefix and the id: prefix "SUM" and
    // id 10 give "_SUM10". Under WithParents the amount is added to the parents' columns as well.
    for (int id : CoveredAccounts(accountId)) {
        const QString key = QStringLiteral("_") + prefix + QString::number(id);
        const double sum = set->GetFieldValue(key).toDouble() + amount;
        set->SetFieldValue(key, cds::Value(sum), true);
    }
}

int TCustomReportForm::FindAnalitLevel(int accountId, int refId)
{
    // 0 stands both for an unknown account and for a reference that none of the five levels uses;
    // with duplicates the lowest level wins.
    if (!LocateAccount(accountId))
        return 0;
    TReference* chart = ReferenceServices()->ChartOfAccounts();
    for (int level = 1; level <= 5; ++level)
        if (chart->GetFieldValue(QStringLiteral("_IDSC") + QString::number(level) + QLatin1Char('_')).toInt() == refId)
            return level;
    return 0;
}

void TCustomReportForm::GetAccountField(int accountId, const QString& fieldKey, cds::Value& value)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    value = cds::Value();
    if (!chart || !chart->MainDataSet)
        return;
    // The default is asked by column name, so the key is translated first. It goes in before the
    // lookup and stays as the answer when the account is not in the chart.
    const QString column = chart->MainDataSet->FieldNameByKey(fieldKey);
    // The dictionary's default as the data layer reads it when it fills defaults.
    value = cds::Value(DataLayer::DefaultValueText(
        chart->MainDataSet->GetFieldProperty(QStringLiteral("DEFVALUE"), column)));
    if (LocateAccount(accountId))
        value = chart->GetFieldValue(fieldKey);
}

void TCustomReportForm::FilterRefFrameByIFin(TRefChoiceFrame* frame, const QString& ifin, const QStringList& codes)
{
    // Skipped while the list of the combo box is open, since the choice is not final yet.
    if (!frame || ctDBComboBoxIFin->view()->isVisible())
        return;
    if (ShellServices()->BudgetMode()) {
        if (frame->IFin == ifin)
            return;
        frame->IFin = ifin;
        if (ifin.isEmpty() && codes.isEmpty()) {
            frame->BaseFilter.clear();
            frame->ApplyBaseFilter();
        }
    }
    frame->FilterAccountsByCodes(codes);
}

void TCustomReportForm::GetEntryJournal(int debitId, int creditId, int& journalId, QString& code)
{
    journalId = 0;
    code.clear();
    if (!EntryJournals) {
        EntryJournals = new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), 0);
        if (EntryJournals->IsReady)
            EntryJournals->Open();
    }
    if (debitId == 0 && creditId == 0)
        return;
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    struct TSide { int Journal = 0; int Priority = 0; bool Balance = false; };
    // Describes one side of the entry. An unknown account stays off balance with no journal, and
    // an off-balance account keeps priority 0, so it cannot beat a side with a positive priority.
    auto side = [&](int id) {
        TSide s;
        if (!chart || !LocateAccount(id))
            return s;
        s.Balance = Trimmed(chart->GetFieldValue(QStringLiteral("_NOBALANCE_"))) != QStringLiteral("1");
        s.Journal = chart->GetFieldValue(QStringLiteral("_IDJE_")).toInt();
        if (s.Balance && s.Journal != 0 && EntryJournals->IsReady
            && EntryJournals->LocateRecord(QStringLiteral("_ID_"), cds::Value(s.Journal), true, 0))
            s.Priority = EntryJournals->GetFieldValue(QStringLiteral("_PRIORITET_")).toInt();
        return s;
    };
    const TSide debit = side(debitId);
    const TSide credit = side(creditId);
    // The higher priority wins and a tie goes to the credit side: 3 against 2 takes debit, 2
    // against 2 takes credit. If the winner is off balance, the journal stays 0 and the code
    // empty.
    const TSide& chosen = debit.Priority > credit.Priority ? debit : credit;
    if (!chosen.Balance)
        return;
    journalId = chosen.Journal;
    // Looking up the sides has moved EntryJournals, possibly to the other side's journal, so the
    // chosen one is located again.
    if (journalId != 0 && EntryJournals->IsReady
        && EntryJournals->LocateRecord(QStringLiteral("_ID_"), cds::Value(journalId), true, 0))
        code = Trimmed(EntryJournals->GetFieldValue(QStringLiteral("_CODE_")));
}

// Reorders values given in the analytics order of the other account into the order of account.
// With kinds (7,3,0,0,0) in account and (3,7,0,0,0) in the other, the values 100, 200 become 200,
// 100, 0, 0, 0.
void TCustomReportForm::MapAnalitValues(TAccount* account, int otherAccountId, int v1, int v2, int v3, int v4, int v5)
{
    if (!account)
        return;
    if (!OtherAccount)
        OtherAccount = new TAccount(this);
    OtherAccount->SetAccountId(otherAccountId);
    const int values[5] = {v1, v2, v3, v4, v5};
    int out[5];
    for (int i = 0; i < 5; ++i) {
        const int kind = account->SubcontoKinds[size_t(i)];
        // 0 marks a position without analytics, -1 a position whose kind the other account lacks
        // or has no value for.
        if (kind == 0) {
            out[i] = 0;
            continue;
        }
        // The same position is tried first, which matters when a kind occurs twice; otherwise the
        // kind is searched for, with positions counted from 1.
        int g = OtherAccount->SubcontoKinds[size_t(i)] == kind ? i + 1 : OtherAccount->SubcontoIndexByKind(kind);
        const int value = g >= 1 && g <= 5 ? values[g - 1] : 0;
        out[i] = value == 0 ? -1 : value;
    }
    account->SetSubcontoValues(out[0], out[1], out[2], out[3], out[4]);
}
