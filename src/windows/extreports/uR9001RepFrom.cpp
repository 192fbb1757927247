/*
 * Collects the parameters of a consolidated report, builds it and shows the workbook in the
 * spreadsheet editor. The window keeps its parameters in a row set holding one row, filled from
 * the report's record when the window opens and turned back into a record by RowRecord before a
 * build. ShowReport9001 is the step that runs the build from such a record and passes on its
 * messages, its error or its book. During a build FInRun makes the idle step leave the held
 * commands alone, and a scope guard gives them back at the end.
 */
#include "windows/extreports/uR9001RepFrom.h"

#include "reports/consolidated/uR9001Report.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"
#include "windows/journals/uInterchange.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The key under which the right to read this report is asked.
const QString kReportKey = QStringLiteral("ОТЧЕТ.ДИ_ВНО");

}  // namespace

// Gives access to one shared hook, empty until somebody assigns it. ShowReport9001 calls it with
// the finished book and its title before the editor opens.
std::function<void(DnF1Book&, const QString&)>& Report9001BookHook()
{
    static std::function<void(DnF1Book&, const QString&)> hook;
    return hook;
}

// Returns true only when the book was built and the editor opened it. The console may be null: the
// build then runs without status texts, messages or an executor's name.
bool ShowReport9001(TVNOReport& report, TDnDataSet* docJournal, TDnDataSet* docRows)
{
    // The report engine asks the right to the report's key: so does this report, from every road.
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckReadAccess(kReportKey))
        return false;
    TAppConsole* console = AppConsole();
    // The parameters come from the report's record, so the caller has to fill it beforehand.
    Consolidated::TReport9001 build(Consolidated::TReport9001Params::FromRecord(report.Record));
    build.Executor = console ? console->CurrentUserName : QString();
    build.OnStatus = [console](const QString& text) {
        if (console)
            console->ShowStatusText(text);
    };
    const bool made = build.Run(docJournal, docRows);
    // The status line is cleared and the messages are handed over before the result is looked at,
    // so the lines of a failed build are shown too.
    if (console) {
        console->ShowStatusText(QString());
        for (const QString& line : build.Messages)
            console->AddMonitorMessage(line);
        if (!build.Messages.isEmpty())
            console->ShowMonitor();
    }
    if (!made) {
        // A build can fail without an error text; the function then returns false without a
        // message box.
        if (!build.Error.isEmpty())
            ShowMessageBox(build.Error, QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    if (Report9001BookHook())
        Report9001BookHook()(*build.Book, build.Title);
    QString error;
    if (!TTableEditorForm::OpenWithBook(*build.Book, console, build.Title, QStringLiteral("TableEditorForm"), error)) {
        ShowMessageBox(QStringLiteral("Не удалось показать сводный отчет: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    return true;
}

// The row has to exist before the frames are made, because they are bound to its columns and the
// controls are loaded from it.
TR9001RepFrom::TR9001RepFrom(TVNOReport* report, const QString& caption, int imageIndex, const QString& windowName,
                             const QString& saveFormName, QWidget* parent)
    : TCustomVNOReportForm(report, caption, imageIndex, windowName, saveFormName, parent)
{
    // The row of this report lives in the window only: made from the report's parameters.
    if (JournalRowSet && JournalRowSet->IsReady && JournalRowSet->RecordCount() == 0) {
        JournalRowSet->Insert();
        if (report)
            for (auto it = report->Record.cbegin(); it != report->Record.cend(); ++it) {
                // Dates and strings keep their type and the rest is stored as an integer. A key
                // gets a leading underscore, so IDFORM_ goes to the field _IDFORM_; RowRecord
                // takes it off again.
                const QVariant& v = it.value();
                cds::Value value;
                if (v.typeId() == QMetaType::QDate)
                    value = cds::Value(v.toDate());
                else if (v.typeId() == QMetaType::QString)
                    value = cds::Value(v.toString());
                else
                    value = cds::Value(v.toInt());
                JournalRowSet->SetFieldValue(QLatin1Char('_') + it.key(), value);
            }
        JournalRowSet->Post();
    }
    ctPanelKAG = new QWidget(ctPanelMain);
    ctPanelKAG->setObjectName(QStringLiteral("ctPanelKAG"));
    auto* kag = new QFormLayout(ctPanelKAG);
    kag->setContentsMargins(0, 0, 0, 0);
    // Makes one reference choice bound to a column of the row. The data source is set before Init,
    // which also receives the window's object name.
    auto frame = [this](QWidget* parent, QFormLayout* layout, const char* name, const QString& caption, const QString& column) {
        auto* f = new TRefChoiceFrame(parent);
        f->setObjectName(QString::fromLatin1(name));
        f->SetDataSource(JournalRowSet, column);
        layout->addRow(caption, f);
        f->Init(objectName());
        return f;
    };
    ctRefChoiceFrameKAG = frame(ctPanelKAG, kag, "ctRefChoiceFrameKAG", QStringLiteral("Под. уч.:"), QStringLiteral("IDKAG_"));
    ctRefChoiceFrameKAG->ctDBEdit->installEventFilter(this);
    AddRow(QString(), ctPanelKAG);
    ctPanelKBK = new QWidget(ctPanelMain);
    ctPanelKBK->setObjectName(QStringLiteral("ctPanelKBK"));
    auto* kbk = new QFormLayout(ctPanelKBK);
    kbk->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameFKR = frame(ctPanelKBK, kbk, "ctRefChoiceFrameFKR", QStringLiteral("ФКР:"), QStringLiteral("IDFKR_"));
    ctRefChoiceFrameKCSR = frame(ctPanelKBK, kbk, "ctRefChoiceFrameKCSR", QStringLiteral("КЦСР:"), QStringLiteral("IDKCSR_"));
    ctRefChoiceFrameKD = frame(ctPanelKBK, kbk, "ctRefChoiceFrameKD", QStringLiteral("Код дохода:"), QStringLiteral("IDKD_"));
    ctRefChoiceFrameKVR = frame(ctPanelKBK, kbk, "ctRefChoiceFrameKVR", QStringLiteral("КВР:"), QStringLiteral("IDKVR_"));
    ctRefChoiceFrameEKR = frame(ctPanelKBK, kbk, "ctRefChoiceFrameEKR", QStringLiteral("КОСГУ Расх.:"), QStringLiteral("IDKOSGUR_"));
    ctDBCheckBoxIsPodr = new QCheckBox(QStringLiteral("В разрезе учреждений"), ctPanelKBK);
    ctDBCheckBoxIsPodr->setObjectName(QStringLiteral("ctDBCheckBoxIsPodr"));
    kbk->addRow(QString(), ctDBCheckBoxIsPodr);
    ctRefChoiceFrameKosguD = frame(ctPanelKBK, kbk, "ctRefChoiceFrameKosguD", QStringLiteral("КОСГУ Дох.:"), QStringLiteral("IDKOSGUD_"));
    ctRefChoiceFrameAcc = frame(ctPanelKBK, kbk, "ctRefChoiceFrameAcc", QStringLiteral("Cчет:"), QStringLiteral("IDACC_"));
    AddRow(QString(), ctPanelKBK);
    // Hidden until the idle step finds a form code that calls for the classification.
    ctPanelKBK->hide();
    // The box is set before its signal is connected, so showing the stored value does not write it
    // back to the row.
    if (JournalRowSet && JournalRowSet->RecordCount() > 0)
        ctDBCheckBoxIsPodr->setChecked(JournalRowSet->GetFieldValue(QStringLiteral("_ISPODR_")).toString().trimmed() == QLatin1String("1"));
    // The box has no bound column, so each toggle is put into the row by hand as "1" or "0";
    // RowRecord reads it from there.
    connect(ctDBCheckBoxIsPodr, &QCheckBox::toggled, this, [this](bool on) {
        if (!JournalRowSet || JournalRowSet->RecordCount() == 0)
            return;
        JournalRowSet->Edit();
        JournalRowSet->SetFieldValue(QStringLiteral("_ISPODR_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        JournalRowSet->Post();
    });
    // No comment and no write of the row; "Отчет" is the default button.
    ctDBEditComment->hide();
    if (auto* label = ctPanelMainLayout->labelForField(ctDBEditComment))
        label->hide();
    ctBitBtnReport->hide();
    cmdGetReport = AddWindowAction(this, "cmdGetReport", QStringLiteral("Отчет"), QString(), nullptr);
    connect(cmdGetReport, &QAction::triggered, this, [this] { cmdGetReportExecute(); });
    ctBitBtnGetReport = new TDnButton(ctPanelBottom);
    ctBitBtnGetReport->setObjectName(QStringLiteral("ctBitBtnGetReport"));
    ctBitBtnGetReport->setText(cmdGetReport->text());
    ctBitBtnGetReport->setDefault(true);
    connect(ctBitBtnGetReport, &QPushButton::clicked, cmdGetReport, &QAction::trigger);
    // In a box layout "Отчет" becomes the first button; another kind of layout takes it at the
    // end.
    if (auto* bottom = ctPanelBottom->layout()) {
        auto* box = qobject_cast<QBoxLayout*>(bottom);
        if (box)
            box->insertWidget(0, ctBitBtnGetReport);
        else
            bottom->addWidget(ctBitBtnGetReport);
    }
    if (ControlBar1)
        ControlBar1->hide();
    LoadControls();
    // One idle step is run by hand so that the commands and the classification panel suit the
    // chosen form before the first tick of the timer.
    ApplicationEvents1Idle();
    ctBitBtnGetReport->setFocus();
}

// Calls the step of TCustomMDIForm and passes over that of TCustomVNOReportForm, whose rules do
// not fit a row that is not written.
void TR9001RepFrom::ApplicationEvents1Idle()
{
    // In place of the base's step: a form can always be chosen; the classification for the forms
    // that are restricted by it; groups of accounts may be chosen; the row is never written.
    TCustomMDIForm::ApplicationEvents1Idle();
    // The idle timer also ticks inside the event processing of the build's status lines: the run
    // is not over then, and "Отчет" and "Закрыть" stay held as it set them.
    if (FInRun)
        return;
    // This also ends the hold set by cmdGetReportExecute: once FInRun is cleared, this step allows
    // closing and enables the commands and buttons again.
    CanClose = true;
    ctRefChoiceFrameForm->EnableChoice(true);
    ctRefChoiceFrameForm->ctDBEdit->setEnabled(true);
    const QString code = FormField(QStringLiteral("_CODE_"));
    // The mark may stand anywhere in the code. Choosing another form shows or hides the panel at
    // the next idle step.
    ctPanelKBK->setVisible(code.contains(QLatin1String("F127")) || code.contains(QLatin1String("F137")) ||
                           code.contains(QLatin1String("F169")));
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->Reference->IncludeGroups(true);
    // The base's write, build and open commands stay off here; the window's own cmdGetReport does
    // the work.
    cmdCustomElementWrite->setEnabled(false);
    cmdCustomGetReport->setEnabled(false);
    cmdCustomOpenForm->setEnabled(false);
    cmdCustomClose->setEnabled(true);
    cmdGetReport->setEnabled(true);
    ctBitBtnClose->setEnabled(true);
    ctBitBtnGetReport->setEnabled(true);
}

// Turns the row back into the record that the report's parameters are read from, with the field
// names stripped of their leading underscore. Without a row the record is empty.
QVariantMap TR9001RepFrom::RowRecord() const
{
    QVariantMap record;
    if (!JournalRowSet || JournalRowSet->RecordCount() == 0)
        return record;
    for (const char* column : {"BDATE_", "EDATE_", "IDFORM_", "IDKAG_", "IFIN_", "ISPODR_", "IDFKR_", "IDKCSR_", "IDKVR_",
                               "IDKOSGUR_", "IDKD_", "IDKOSGUD_", "IDACC_"}) {
        const QString key = QString::fromLatin1(column);
        const cds::Value v = JournalRowSet->GetFieldValue(QLatin1Char('_') + key);
        // The ending picks out BDATE_ and EDATE_. The two text columns are trimmed, and the
        // remaining ones are ids stored as integers. A new column that is neither a date nor an id
        // needs its own branch, or it would be turned into a number.
        if (key.endsWith(QLatin1String("DATE_")))
            record.insert(key, v.toDate());
        else if (key == QLatin1String("IFIN_") || key == QLatin1String("ISPODR_"))
            record.insert(key, v.toString().trimmed());
        else
            record.insert(key, int(v.toDouble()));
    }
    return record;
}

bool TR9001RepFrom::cmdGetReportExecute()
{
    // StoreControls stands last, so it is not run during a build or without a report; if it
    // returns false, nothing is built.
    if (FInRun || !Report || !StoreControls())
        return false;
    // While it builds the window cannot close and runs no second build; both come back when it
    // returns, however it ends.
    FInRun = true;
    // Events are processed while the build reports its status, so closing and a second start have
    // to be barred here and not left to the call's duration.
    CanClose = false;
    for (QAction* a : {cmdGetReport, cmdCustomClose})
        a->setEnabled(false);
    for (QWidget* b : {static_cast<QWidget*>(ctBitBtnGetReport), static_cast<QWidget*>(ctBitBtnClose)})
        b->setEnabled(false);
    // The window could be destroyed while the build processes events. The guard holds a QPointer
    // and leaves a window that is gone untouched.
    const QPointer<TR9001RepFrom> self(this);
    const auto over = qScopeGuard([self] {
        if (!self)
            return;
        // The flag has to fall before the idle step is called, because that step returns early
        // while it is set and would leave the buttons disabled.
        self->FInRun = false;
        self->ApplicationEvents1Idle();
    });
    // The record is replaced as a whole, after the controls have been stored, so the build gets
    // the values of this run and none from an earlier one.
    Report->Record = RowRecord();
    return Report->Build9001();
}
