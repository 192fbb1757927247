/*
 * Lets the user choose two elements of a reference book and replaces the first by the second
 * through TAnalitReplacement. The two choice frames write into one in-memory row of FWork,
 * ChosenIn and ChosenOut read the ids back, and ApplicationEvents1Idle enables the run once they
 * are nonzero and different. FCode names the book and decides which columns of that row the frames
 * use. The run happens on the window's own thread and handles pending events in between, so
 * FRunning blocks a second start, the idle refresh and the close command meanwhile.
 */
#include "service/datatools/uCheckAnalitForm.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "service/datatools/uAnalitReplacement.h"
#include "service/datatools/uVerifiedCopy.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace uCheckAnalitForm {

const QString kReplaceTitle = QStringLiteral("Замена аналитики");

}  // namespace uCheckAnalitForm

using namespace uCheckAnalitForm;

TCheckAnalitForm::TCheckAnalitForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName, QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("CheckAnalitForm"), QString(), 0, parent)
{
    if (!ctPanelMain->layout())
        new QVBoxLayout(ctPanelMain);
    // The cast is unchecked: a layout that the panel already has must be a QVBoxLayout.
    auto* main = static_cast<QVBoxLayout*>(ctPanelMain->layout());
    auto* refRow = new QHBoxLayout;
    refRow->addWidget(new QLabel(QStringLiteral("Объект замены"), ctPanelMain));
    ctComboBoxRef = new QComboBox(ctPanelMain);
    ctComboBoxRef->setObjectName(QStringLiteral("ctComboBoxRef"));
    ctComboBoxRef->addItem(QStringLiteral("Спрвочник контрагентов"));
    TAppConsole* console = AppConsole();
    // The order of the entries matters: ctComboBoxRefChange reads index 0 as "KAG" and any other
    // index as "KBK".
    if (console && console->BudgetMode())
        ctComboBoxRef->addItem(QStringLiteral("Спрвочник КБК"));
    ctComboBoxRef->setCurrentIndex(0);
    refRow->addWidget(ctComboBoxRef, 1);
    main->addLayout(refRow);

    auto* values = new QGroupBox(QStringLiteral(" Значения для замены "), ctPanelMain);
    auto* valuesLayout = new QVBoxLayout(values);
    ctRefChoiceFrameIn = new TRefChoiceFrame(values);
    ctRefChoiceFrameIn->setObjectName(QStringLiteral("ctRefChoiceFrameIn"));
    ctRefChoiceFrameIn->ctLabel->setText(QStringLiteral("Входящее"));
    ctRefChoiceFrameOut = new TRefChoiceFrame(values);
    ctRefChoiceFrameOut->setObjectName(QStringLiteral("ctRefChoiceFrameOut"));
    ctRefChoiceFrameOut->ctLabel->setText(QStringLiteral("Исходящее"));
    valuesLayout->addWidget(ctRefChoiceFrameIn);
    valuesLayout->addWidget(ctRefChoiceFrameOut);
    main->addWidget(values);

    ctLabelTable = new QLabel(ctPanelMain);
    ctLabelTable->setObjectName(QStringLiteral("ctLabelTable"));
    ctLabelPrces = new QLabel(ctPanelMain);
    ctLabelPrces->setObjectName(QStringLiteral("ctLabelPrces"));
    ctGaugeProcessBD = new QProgressBar(ctPanelMain);
    ctGaugeProcessBD->setObjectName(QStringLiteral("ctGaugeProcessBD"));
    ctGaugeProcessTable = new QProgressBar(ctPanelMain);
    ctGaugeProcessTable->setObjectName(QStringLiteral("ctGaugeProcessTable"));
    main->addWidget(ctLabelTable);
    main->addWidget(ctGaugeProcessBD);
    main->addWidget(ctLabelPrces);
    main->addWidget(ctGaugeProcessTable);
    main->addStretch();

    cmdRunProces = new QAction(QStringLiteral("Заменить"), this);
    cmdRunProces->setObjectName(QStringLiteral("cmdRunProces"));
    cmdClose = new QAction(QStringLiteral("Закрыть"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setShortcut(QKeySequence(Qt::Key_Escape));
    // Limits Escape to the time when the focus is in this window or one of its children. The
    // shortcut works only because the action is also added to the form below.
    cmdClose->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(cmdRunProces);
    addAction(cmdClose);
    connect(cmdRunProces, &QAction::triggered, this, [this] { cmdRunProcesExecute(); });
    connect(cmdClose, &QAction::triggered, this, &TCheckAnalitForm::cmdCloseExecute);
    if (!ctPanelBottom->layout())
        new QHBoxLayout(ctPanelBottom);
    ctBitBtnRun = new TDnButton(ctPanelBottom);
    ctBitBtnRun->setObjectName(QStringLiteral("ctBitBtnRun"));
    ctBitBtnRun->setText(QStringLiteral("Заменить"));
    ctBitBtnClose = new TDnButton(ctPanelBottom);
    ctBitBtnClose->setObjectName(QStringLiteral("ctBitBtnClose"));
    ctBitBtnClose->setText(QStringLiteral("Закрыть"));
    if (auto* bottom = qobject_cast<QBoxLayout*>(ctPanelBottom->layout()))
        bottom->addStretch();
    ctPanelBottom->layout()->addWidget(ctBitBtnRun);
    ctPanelBottom->layout()->addWidget(ctBitBtnClose);
    // The buttons only trigger the actions, so button and shortcut end in the same handler.
    connect(ctBitBtnRun, &QPushButton::clicked, cmdRunProces, &QAction::trigger);
    connect(ctBitBtnClose, &QPushButton::clicked, cmdClose, &QAction::trigger);

    // The working row the frames write into (never saved).
    FWork = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ЗАМЕНА_АНАЛИТИК"));
    // The condition has to be set before Open. Insert and Post then create the row, which must
    // exist before BindChoiceFrames ties the frames to it.
    FWork->AddCondition(QStringLiteral("ID_ = 0"), true);
    if (FWork->IsReady && FWork->Open()) {
        FWork->UseTableIds = false;
        FWork->Insert();
        FWork->Post();
    }
    BindChoiceFrames();
    // Connected only now, after the first index was set and the frames were bound, so building the
    // window does not run the change handler.
    connect(ctComboBoxRef, &QComboBox::currentIndexChanged, this, [this](int) { ctComboBoxRefChange(); });
    auto refresh = [this](TRefChoiceFrame*) { ApplicationEvents1Idle(); };
    ctRefChoiceFrameIn->OnChoose = refresh;
    ctRefChoiceFrameOut->OnChoose = refresh;
    // The size is fitted to the panel only when LoadFormSettings reports that it loaded nothing.
    if (!LoadFormSettings())
        FitToMainPanel();
    ApplicationEvents1Idle();
}

// The frames must let go of FWork here. The body runs before the members are destroyed, while the
// frames, being child widgets, are deleted only later by the base class and would outlive the data
// set they point to.
TCheckAnalitForm::~TCheckAnalitForm()
{
    SaveFormSettings();
    ctRefChoiceFrameIn->Done();
    ctRefChoiceFrameOut->Done();
}

void TCheckAnalitForm::ctComboBoxRefChange()
{
    if (ctComboBoxRef->view() && ctComboBoxRef->view()->isVisible())
        return;
    const QString code = ctComboBoxRef->currentIndex() == 0 ? QStringLiteral("KAG") : QStringLiteral("KBK");
    // Choosing the book already in use leaves the frames and their values untouched.
    if (code == FCode)
        return;
    FCode = code;
    BindChoiceFrames();
    ApplicationEvents1Idle();
}

// Ties both frames to the columns of the current book. Called once while the window is built and
// again after each change of book.
void TCheckAnalitForm::BindChoiceFrames()
{
    const bool kag = FCode == QLatin1String("KAG");
    // Each book has its own pair of columns, so the choice for one book does not overwrite that of
    // the other.
    for (auto [frame, column] : {std::pair{ctRefChoiceFrameIn, kag ? "IDKAGIN_" : "IDKBKIN_"},
                                 std::pair{ctRefChoiceFrameOut, kag ? "IDKAGOUT_" : "IDKBKOUT_"}}) {
        // The old binding is undone completely, including the table key of the previous book,
        // before the new column is set. When FWork is not ready the frames stay without a source.
        frame->Done();
        frame->SetDataSource(nullptr, QString());
        frame->RefTableKey.clear();
        if (!FWork || !FWork->IsReady)
            continue;
        frame->SetDataSource(FWork.get(), QString::fromLatin1(column));
        frame->Init(objectName());
    }
}

// 0 stands for "nothing chosen", also when the frame has no data set; the run refuses it.
qint64 TCheckAnalitForm::ChosenIn() const
{
    return ctRefChoiceFrameIn->DataSet() ? ctRefChoiceFrameIn->FieldValue() : 0;
}

qint64 TCheckAnalitForm::ChosenOut() const
{
    return ctRefChoiceFrameOut->DataSet() ? ctRefChoiceFrameOut->FieldValue() : 0;
}

// Besides idle time it is called directly after a choice, after a change of book and at the end of
// a run.
void TCheckAnalitForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    // During a run this would enable the commands again and wipe the gauges and labels that the
    // callbacks are filling.
    if (FRunning)
        return;
    const qint64 in = ChosenIn(), out = ChosenOut();
    cmdRunProces->setEnabled(in != 0 && out != 0 && in != out);
    ctBitBtnRun->setEnabled(cmdRunProces->isEnabled());
    cmdClose->setEnabled(true);
    ctBitBtnClose->setEnabled(true);
    ctGaugeProcessBD->setValue(0);
    ctGaugeProcessTable->setValue(0);
    ctLabelTable->clear();
    ctLabelPrces->clear();
}

// Returns true only when the whole replacement went through. The conditions are tested again here,
// so the method does not depend on the action having been disabled.
bool TCheckAnalitForm::cmdRunProcesExecute()
{
    TAppConsole* console = AppConsole();
    const qint64 in = ChosenIn(), out = ChosenOut();
    if (FRunning || !console || in == 0 || out == 0 || in == out)
        return false;
    FRunning = true;
    cmdRunProces->setEnabled(false);
    ctBitBtnRun->setEnabled(false);
    cmdClose->setEnabled(false);
    ctBitBtnClose->setEnabled(false);
    // Runs on each return below. FRunning must be cleared first, because ApplicationEvents1Idle
    // returns at once while it is set and the commands would stay disabled.
    auto done = qScopeGuard([&] {
        FRunning = false;
        ApplicationEvents1Idle();
    });
    // The copy is taken before anything is changed; without it the method ends and no table has
    // been touched.
    if (!TakeVerifiedCopy(*console, kReplaceTitle, [this](const QString& text) {
            ctLabelPrces->setText(text);
            QCoreApplication::processEvents();
        }))
        return false;
    // The incoming element is the old id that gets replaced, the outgoing one is the new id.
    TAnalitReplacement replacement(*console, FCode, in, out);
    console->ShowMonitor();
    TShellServices* services = ShellServices();
    auto* protocol = services ? dynamic_cast<TJournalProtocol*>(services->SessionProtocol()) : nullptr;
    // The value returned for the start entry is handed to the closing entry after the run; without
    // a protocol it stays -1 and both entries are left out.
    const int row = protocol ? protocol->LogEvent(QStringLiteral("Запуск"), replacement.Title(), 14, -1, QString()) : -1;
    // The callbacks capture local variables by reference. That holds because Run finishes before
    // this method returns and replacement ends with it.
    replacement.OnMessage = [&](const QString& line) { console->AddMonitorMessage(line); };
    replacement.OnTable = [&](const QString& description, int position, int maximum) {
        ctLabelTable->setText(description);
        ctLabelPrces->setText(QStringLiteral("Анализ структуры"));
        // The maximum is kept at 1 or more, since a QProgressBar with the range 0 to 0 shows a
        // busy indicator instead of progress.
        ctGaugeProcessBD->setMaximum(std::max(1, maximum));
        ctGaugeProcessBD->setValue(position);
        QCoreApplication::processEvents();
    };
    // Called only where ReplaceInTable walks the rows itself; tables changed by statements do not
    // move this gauge. The final call with 0 and 0 sets the range to 1 and the value to 0, which
    // empties the bar.
    replacement.OnRows = [&](int position, int maximum) {
        ctLabelPrces->setText(QStringLiteral("Анализ данных"));
        ctGaugeProcessTable->setMaximum(std::max(1, maximum));
        ctGaugeProcessTable->setValue(position);
    };
    const bool ok = replacement.Run();
    // An empty text in the closing entry stands for success, otherwise it carries the reason of
    // the failure.
    if (protocol)
        protocol->LogEvent(QStringLiteral("Запуск"), replacement.Title(), 15, row, ok ? QString() : replacement.Error);
    if (!ok) {
        // The guard has not run yet while the message is open, so the labels and gauges still show
        // where the run stopped.
        ShowMessageBox(QStringLiteral("Замена прервана!\r\n") + replacement.Error, kReplaceTitle, MB_ICONERROR);
        return false;
    }
    ShowMessageBox(QStringLiteral("Замена произведена!"), kReplaceTitle, MB_ICONINFORMATION);
    ShowMessageBox(QStringLiteral("Произведите пересчет бухгалтерских итогов\rи регисторов с проверкой избыточности!"), kReplaceTitle,
                   MB_ICONWARNING);
    return true;
}

void TCheckAnalitForm::cmdCloseExecute()
{
    // Events are processed during a run, so a close request can arrive while the callbacks still
    // use this window's widgets; it is ignored then.
    if (!FRunning)
        close();
}

// Must be called before the factory is asked for this window. The registered function creates the
// form, shows it in the main window and returns it to the caller.
void RegisterCheckAnalitForm()
{
    MDIFormFactory().Register(QStringLiteral("TCheckAnalitForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TCheckAnalitForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        return form;
    });
}
