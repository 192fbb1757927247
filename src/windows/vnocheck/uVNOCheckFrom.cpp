/*
 * Runs the control-ratio check and provides the window that starts it. The window keeps its
 * choices in one parameter record, to which the frames are bound; starting a comparison saves that
 * record, reads the ids and dates from it and passes them to CheckVNORatios. That function fills
 * the parameters, runs the check, shows its messages and opens the resulting workbook. While a
 * check runs, FRunning blocks a second start and closing, and FCancel carries the user's cancel
 * request into the check through a pointer.
 */
#include "windows/vnocheck/uVNOCheckFrom.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNORatioCheck.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectOpeners.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uInitDateFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kParams = QStringLiteral("РАБОЧАЯ.КОНТР_СООТНОШЕНИЯ_ВНО");
const QString kRatioBook = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН");

QPushButton* Button(QWidget* parent, const char* name, const QString& text, QAction* action)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    // The click goes through the action, so a button and its shortcut end in the same handler.
    // Disabling the button does not disable the action, which is why the handlers test FRunning
    // themselves.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

int IntOf(TDnDataSet* set, const char* key)
{
    return int(set->GetFieldValue(QString::fromLatin1(key)).toInt());
}

// A date of the record; the zero date (an open end of the period) as none.
QDate DateOf(TDnDataSet* set, const char* key)
{
    const QDate date = set->GetFieldValue(QString::fromLatin1(key)).toDate();
    // Years up to 1900 count as no date: 30.12.1899 and 31.12.1900 both become an invalid QDate,
    // while 01.01.1901 is kept.
    return date.isValid() && date.year() > 1900 ? date : QDate();
}

}  // namespace

// Works without a console: the folder and user name are then empty and status texts are dropped.
// The caller gets the editor window, or null when the run fails or the window cannot be opened.
QWidget* CheckVNORatios(int IDForm1, int IDForm2, int IDURL, int IDKAG, const QDate& BDate, const QDate& EDate,
                        TDnDataSet* DataSet1, TDnDataSet* DataSet2, bool WithSameFormRatios, bool JournalMode,
                        bool PerInstitution, const bool* Cancel)
{
    TAppConsole* console = AppConsole();
    TVNORatioCheck check;
    check.FormValues.OutputDir = console && console->Config() ? console->Config()->FormsOutDir : QString();
    check.FormValues.DecimalSeparator = DnF1Book::UserDecimalSeparator();
    check.FormValues.CheckSheetFile = [](const QString& path) {
        TShellServices* shell = ShellServices();
        // With no shell to ask, the file is accepted.
        return !shell || shell->CheckSheetFile(path);
    };
    check.Executor = console ? console->CurrentUserName : QString();
    check.OnStatus = [console](const QString& text) {
        if (console)
            console->ShowStatusText(text);
    };
    TVNORatioCheckParams params;
    params.IDForm1 = IDForm1;
    params.IDForm2 = IDForm2;
    params.IDURL = IDURL;
    params.IDKAG = IDKAG;
    params.BDate = BDate;
    params.EDate = EDate;
    params.DataSet1 = DataSet1;
    params.DataSet2 = DataSet2;
    params.WithSameFormRatios = WithSameFormRatios;
    params.JournalMode = JournalMode;
    params.PerInstitution = PerInstitution;
    // Passed on as a pointer so that a change made during the run can be seen. It may be null for
    // callers that offer no cancelling; otherwise the flag must outlive Run.
    params.Cancel = Cancel;
    const bool made = check.Run(params);
    // Messages are shown before the outcome is looked at, so they reach the monitor after a failed
    // run too.
    if (!check.Messages.isEmpty() && console) {
        for (const QString& line : check.Messages)
            console->AddMonitorMessage(line);
        console->ShowMonitor();
    }
    if (!made) {
        // A failed run with an empty Error ends without a message box.
        if (!check.Error.isEmpty())
            ShowMessageBox(check.Error, QStringLiteral("Ошибка"), MB_ICONWARNING);
        return nullptr;
    }
    QString error;
    QWidget* window = TTableEditorForm::OpenWithBook(*check.Book, console, check.Caption, QStringLiteral("TableEditorFormVNOCompare"), error);
    // The user hears of it: a comparison that shows nothing must say so.
    if (!window)
        ShowMessageBox(QStringLiteral("Не удалось показать результат контроля соотношений: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    return window;
}

namespace VNOCheck {

// The order matters: BuildControls creates the frames, the parameter record is opened and given a
// row, and only then are the frames bound to it and initialised.
TVNOCheckForm::TVNOCheckForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                             const QString& saveFormName, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    // Closing destroys the window, so outside holders of a pointer to it must not use it after a
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    if (ctActionToolBar)
        ctActionToolBar->hide();
    if (ControlBar1)
        ControlBar1->hide();
    BuildControls();

    // The user's parameter row; the first opening proposes the current month.
    FParams = new TDnDataSet(this, kParams, 0);
    if (FParams->IsReady && FParams->Open()) {
        // Only an empty record set gets a proposal; an existing row keeps its period. Opened on
        // 15.02.2024, the window proposes 01.02.2024 to 29.02.2024, as daysInMonth() takes leap
        // years into account.
        if (FParams->RecordCount() == 0) {
            const QDate today = QDate::currentDate();
            FParams->Insert();
            FParams->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(today.year(), today.month(), 1)));
            FParams->SetFieldValue(QStringLiteral("_EDATE_"),
                                   cds::Value(QDate(today.year(), today.month(), today.daysInMonth())));
            FParams->Post();
        }
        FParams->First();
    }
    ctRefChoiceFrameURL->SetDataSource(FParams, QStringLiteral("IDURL_"));
    ctRefChoiceFrameForm1->SetDataSource(FParams, QStringLiteral("IDFORM1_"));
    ctRefChoiceFrameForm2->SetDataSource(FParams, QStringLiteral("IDFORM2_"));
    ctRefChoiceFrameKAG->SetDataSource(FParams, QStringLiteral("IDKAG_"));
    ctInitDateFrameBegin->SetDataSource(FParams, QStringLiteral("BDATE_"));
    ctInitDateFrameEnd->SetDataSource(FParams, QStringLiteral("EDATE_"));
    // Set before the Init calls below, so the frame already has the setting when it is
    // initialised.
    ctRefChoiceFrameKAG->IncludeGroup = true;
    for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameForm1, ctRefChoiceFrameForm2, ctRefChoiceFrameKAG})
        frame->Init(objectName());
    // The default size is used only when no saved settings could be loaded.
    if (!LoadFormSettings(saveFormName))
        FitToMainPanel();
}

TVNOCheckForm::~TVNOCheckForm()
{
    // Pairs with the Init calls of the constructor. The frames still exist here, because Qt
    // deletes child widgets only after this body has finished.
    for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameForm1, ctRefChoiceFrameForm2, ctRefChoiceFrameKAG})
        if (frame)
            frame->Done();
}

// Creates the actions first, since each button is connected to its action as it is made. The
// constructor relies on all frames existing when this returns.
void TVNOCheckForm::BuildControls()
{
    cmdControl = new QAction(QStringLiteral("Сравнить"), this);
    cmdControl->setObjectName(QStringLiteral("cmdControl"));
    cmdClose = new QAction(QStringLiteral("Закрыть"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setShortcut(QKeySequence(Qt::Key_Escape));
    cmdRatios = new QAction(QStringLiteral("Контр. соотношения"), this);
    cmdRatios->setObjectName(QStringLiteral("cmdRatios"));
    cmdCancel = new QAction(QStringLiteral("Отменить"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdControl, &QAction::triggered, this, &TVNOCheckForm::cmdControlExecute);
    connect(cmdClose, &QAction::triggered, this, &TVNOCheckForm::cmdCloseExecute);
    connect(cmdRatios, &QAction::triggered, this, &TVNOCheckForm::cmdRatiosExecute);
    connect(cmdCancel, &QAction::triggered, this, &TVNOCheckForm::cmdCancelExecute);

    auto* layout = new QVBoxLayout(ctPanelMain);
    ctRefChoiceFrameURL = TRefChoiceFrame::Make(ctPanelMain, "ctRefChoiceFrameURL", QStringLiteral("Юр. лицо:"),
                                      QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    layout->addWidget(ctRefChoiceFrameURL);
    auto* period = new QHBoxLayout;
    ctInitDateFrameBegin = new TInitDateFrame(ctPanelMain);
    ctInitDateFrameBegin->setObjectName(QStringLiteral("ctInitDateFrameBegin"));
    ctInitDateFrameBegin->ctLabel->setText(QStringLiteral("Период с"));
    ctInitDateFrameEnd = new TInitDateFrame(ctPanelMain);
    ctInitDateFrameEnd->setObjectName(QStringLiteral("ctInitDateFrameEnd"));
    ctInitDateFrameEnd->ctLabel->setText(QStringLiteral("по"));
    period->addWidget(ctInitDateFrameBegin);
    period->addWidget(ctInitDateFrameEnd);
    period->addStretch(1);
    layout->addLayout(period);
    const QString forms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
    ctRefChoiceFrameForm1 = TRefChoiceFrame::Make(ctPanelMain, "ctRefChoiceFrameForm1", QStringLiteral("Форма 1:"), forms);
    ctRefChoiceFrameForm2 = TRefChoiceFrame::Make(ctPanelMain, "ctRefChoiceFrameForm2", QStringLiteral("Форма 2:"), forms);
    ctRefChoiceFrameKAG = TRefChoiceFrame::Make(ctPanelMain, "ctRefChoiceFrameKAG", QStringLiteral("Под. уч.:"),
                                      QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    for (QWidget* w : {static_cast<QWidget*>(ctRefChoiceFrameForm1), static_cast<QWidget*>(ctRefChoiceFrameForm2),
                       static_cast<QWidget*>(ctRefChoiceFrameKAG)})
        layout->addWidget(w);
    ctCheckBoxPerInstitution = new QCheckBox(QStringLiteral("В разрезе учреждений"), ctPanelMain);
    ctCheckBoxPerInstitution->setObjectName(QStringLiteral("ctCheckBoxPerInstitution"));
    layout->addWidget(ctCheckBoxPerInstitution);
    layout->addStretch(1);

    // Without a bottom panel the buttons are parented to the main panel and their row goes to the
    // end of its layout.
    auto* bottom = ctPanelBottom ? ctPanelBottom : ctPanelMain;
    auto* buttons = new QHBoxLayout;
    ctButtonControl = Button(bottom, "ctButtonControl", QStringLiteral("Сравнить"), cmdControl);
    ctButtonRatios = Button(bottom, "ctButtonRatios", QStringLiteral("Контр. соотношения"), cmdRatios);
    ctButtonCancel = Button(bottom, "ctButtonCancel", QStringLiteral("Отменить"), cmdCancel);
    ctButtonClose = Button(bottom, "ctButtonClose", QStringLiteral("Закрыть"), cmdClose);
    // Shown only while a comparison runs; cmdControlExecute switches it on and its guard switches
    // it off.
    ctButtonCancel->setVisible(false);
    buttons->addWidget(ctButtonControl);
    buttons->addWidget(ctButtonRatios);
    buttons->addStretch(1);
    buttons->addWidget(ctButtonCancel);
    buttons->addWidget(ctButtonClose);
    if (ctPanelBottom) {
        // A widget can have only one layout, so the row is nested in an existing one instead of
        // replacing it.
        if (!ctPanelBottom->layout())
            ctPanelBottom->setLayout(buttons);
        else
            ctPanelBottom->layout()->addItem(buttons);
        ctPanelBottom->show();
    } else {
        layout->addLayout(buttons);
    }
    // A shortcut works only when its action belongs to a widget. The context set below limits
    // Escape to this window and its children, so it does not fire while the focus is in another
    // window.
    addAction(cmdClose);
    cmdClose->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

// False when there is no ready record set or the updates are not applied. Callers go on regardless
// of the result.
bool TVNOCheckForm::WriteParams()
{
    return FParams && FParams->IsReady && FParams->ApplyUpdates();
}

void TVNOCheckForm::SetCounterparty(int id)
{
    // Edit needs a current record, so without a parameter row the call does nothing.
    if (!FParams || !FParams->IsReady || FParams->RecordCount() == 0)
        return;
    FParams->Edit();
    FParams->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(id), true);
    FParams->Post();
    // The value was written to the record directly, so the frame is told separately to show the
    // new id.
    ctRefChoiceFrameKAG->SyncToID(id);
}

void TVNOCheckForm::cmdControlExecute()
{
    // FRunning covers this window, while VNORatioCheckRunning() also covers a check started
    // elsewhere, such as from a journal.
    if (FRunning || VNORatioCheckRunning())
        return;
    WriteParams();
    // Cleared before each run; a cancel left over from the previous one would otherwise still be
    // set when the check starts.
    FCancel = false;
    FRunning = true;
    ctButtonCancel->setVisible(true);
    for (QPushButton* b : {ctButtonControl, ctButtonRatios, ctButtonClose})
        b->setEnabled(false);
    // Its destructor brings the buttons and FRunning back on every way out of the method, an
    // exception included. It runs after LastEditor has been assigned.
    struct TRestore
    {
        TVNOCheckForm* Form;
        ~TRestore()
        {
            Form->FRunning = false;
            Form->ctButtonCancel->setVisible(false);
            for (QPushButton* b : {Form->ctButtonControl, Form->ctButtonRatios, Form->ctButtonClose})
                b->setEnabled(true);
        }
    } restore{this};
    // The values come from the record in memory, not from the controls; only the institution check
    // box is read directly. No data sets are passed, and both the same-form and journal modes are
    // off. A run without a window sets LastEditor to null.
    LastEditor = CheckVNORatios(IntOf(FParams, "_IDFORM1_"), IntOf(FParams, "_IDFORM2_"), IntOf(FParams, "_IDURL_"),
                                IntOf(FParams, "_IDKAG_"), DateOf(FParams, "_BDATE_"), DateOf(FParams, "_EDATE_"), nullptr,
                                nullptr, false, false, ctCheckBoxPerInstitution->isChecked(), &FCancel);
}

void TVNOCheckForm::cmdCancelExecute()
{
    // Only raises the flag and returns; the running check has to notice it. The click arrives here
    // because the check processes messages.
    FCancel = true;
}

void TVNOCheckForm::cmdCloseExecute()
{
    // Needed although the button is disabled during a run, because the Escape shortcut triggers
    // the action directly.
    if (!FRunning)
        close();
}

void TVNOCheckForm::cmdRatiosExecute()
{
    if (FRunning)
        return;
    OpenReferenceElement(kRatioBook, 0, false);
}

bool TVNOCheckForm::FormCloseQuery()
{
    // A running comparison processes messages: the window stays until it ends.
    if (FRunning)
        return false;
    // Settings and parameters are saved at the first query outside a run; FClosing keeps a
    // repeated query from saving them again.
    if (!FClosing) {
        FClosing = true;
        SaveFormSettings(SaveFormName);
        WriteParams();
    }
    return TCustomMDIForm::FormCloseQuery();
}

void TVNOCheckForm::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed here in either case, so during a run it neither closes the window nor
    // reaches the base class.
    if (event->key() == Qt::Key_Escape) {
        if (!FRunning)
            close();
        return;
    }
    TCustomMDIForm::keyPressEvent(event);
}

void TVNOCheckForm::Register()
{
    // The name given here is the one by which callers ask the factory for this window. The creator
    // also shows it, so the caller receives a window that is already placed.
    MDIFormFactory().Register(QStringLiteral("TVNOCheckForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TVNOCheckForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}

}  // namespace VNOCheck
