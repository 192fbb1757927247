/*
 * Runs the window of one report: it edits a single row of the report journal, has the workbook
 * calculated and opens it. AddEdit registers edits in FEdits, and loading, storing, the change
 * test and the key filter all walk that list. Writing goes from StoreControls through a stamp of
 * date, time and user to ApplyUpdates; calculation writes first and then builds by the row's id.
 * ApplicationEvents1Idle turns this state into enabled commands, and FBuild points to the running
 * build so that it can be cancelled.
 */
#include "windows/extreports/uCustomVNOReportForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNOBuild.h"
#include "reports/vno/uVNOFormData.h"
#include "reports/vno/uVNOJournalRows.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/extreports/uJournalForm.h"
#include "windows/extreports/uJournalFormForm.h"
#include "windows/journals/uInterchange.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTime>
#include <QVBoxLayout>

namespace {

const QString kJournal = QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Decides by the ending of the bare column name: BDATE_ and EDATE_ are dates. The answer selects
// the input mask, the parsing, the comparison and the key handling of an edit, so a new date
// column needs this ending.
bool IsDateColumn(const QString& column)
{
    return column.endsWith(QLatin1String("DATE_"));
}

}  // namespace

// One key has a class of its own; whatever else is passed, an empty key included, gets the other
// class.
QString TFormVNOReportFactory::ClassOfKey(const QString& key)
{
    return key == QLatin1String("etREP9001RepForm") ? QStringLiteral("TR9001RepFrom") : QStringLiteral("TR2130RepForm");
}

// A template name containing 779 or 773 replaces the book by three fixed codes, with no blank
// line, but just for a budget or autonomous institution. Otherwise the book follows a blank line,
// so a source can be left unset.
QStringList TCustomVNOReportForm::FinancingSources(const QString& templateName, bool budgetOrAutonomous,
                                                   const QStringList& book)
{
    if ((templateName.contains(QLatin1String("779")) || templateName.contains(QLatin1String("773"))) &&
        budgetOrAutonomous)
        return {QStringLiteral("УС"), QStringLiteral("ЦС"), QStringLiteral("ВР")};
    return QStringList{QString()} + book;
}

TCustomVNOReportForm::TCustomVNOReportForm(TVNOReport* report, const QString& caption, int imageIndex,
                                           const QString& windowName, const QString& saveFormName, QWidget* parent)
    : TCustomMDIForm(report, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    Report = report;
    // Qt parentage hands the report to the window, which deletes it along with its other children.
    if (report)
        report->setParent(this);
    JournalRowSet = new TDnDataSet(this, kJournal);
    JournalRowSet->setObjectName(QStringLiteral("JournalRowSet"));
    if (JournalRowSet->IsReady) {
        JournalRowSet->AddCondition(JournalRowSet->IdTerm(QStringLiteral("ID_"), report ? report->JournalRowId : -1));
        JournalRowSet->Open();
    }
    if (ControlBar1)
        ControlBar1->hide();

    cmdCustomGetReport = AddWindowAction(this, "cmdCustomGetReport", QStringLiteral("Отчет"), QString(), nullptr);
    cmdCustomClose = AddWindowAction(this, "cmdCustomClose", QStringLiteral("Закрыть"), QString(), nullptr);
    cmdCustomElementWrite = AddWindowAction(this, "cmdCustomElementWrite", QStringLiteral("Записать"), QStringLiteral("F2"), nullptr);
    cmdCustomOpenForm = AddWindowAction(this, "cmdCustomOpenForm", QStringLiteral("Просмотр"), QString(), nullptr);
    cmdIsBreak = AddWindowAction(this, "cmdIsBreak", QStringLiteral("cmdIsBreak"), QStringLiteral("Ctrl+C"), nullptr);
    connect(cmdCustomGetReport, &QAction::triggered, this, [this] { cmdCustomGetReportExecute(); });
    connect(cmdCustomClose, &QAction::triggered, this, [this] { close(); });
    connect(cmdCustomElementWrite, &QAction::triggered, this, [this] { cmdCustomElementWriteExecute(); });
    connect(cmdCustomOpenForm, &QAction::triggered, this, &TCustomVNOReportForm::cmdCustomOpenFormExecute);
    connect(cmdIsBreak, &QAction::triggered, this, &TCustomVNOReportForm::cmdIsBreakExecute);

    auto* mainLayout = ctPanelMain->layout() ? qobject_cast<QVBoxLayout*>(ctPanelMain->layout()) : nullptr;
    if (!mainLayout)
        mainLayout = new QVBoxLayout(ctPanelMain);
    ctPanelMainLayout = new QFormLayout;
    mainLayout->addLayout(ctPanelMainLayout);

    ctRefChoiceFrameURL = new TRefChoiceFrame(ctPanelMain);
    ctRefChoiceFrameURL->setObjectName(QStringLiteral("ctRefChoiceFrameURL"));
    ctRefChoiceFrameURL->SetDataSource(JournalRowSet, QStringLiteral("IDURL_"));
    AddRow(QStringLiteral("Юр. лицо:"), ctRefChoiceFrameURL);

    const bool budget = VNOGeneralOption(QStringLiteral("_ISBUDJET_")) == QLatin1String("1");
    ctPanelIFin = new QWidget(ctPanelMain);
    ctPanelIFin->setObjectName(QStringLiteral("ctPanelIFin"));
    auto* ifinLayout = new QHBoxLayout(ctPanelIFin);
    ifinLayout->setContentsMargins(0, 0, 0, 0);
    // Lines of one height, twelve of them dropped down, the list opening as the user types.
    ctDBComboBoxIFin = new TDnComboBox(ctPanelIFin, 16, 12);
    ctDBComboBoxIFin->setObjectName(QStringLiteral("ctDBComboBoxIFin"));
    ifinLayout->addWidget(ctDBComboBoxIFin);
    if (budget) {
        QStringList book;
        if (auto* console = AppConsole()) {
            QComboBox sources;
            console->FillFinancingSources(&sources, false);
            for (int i = 0; i < sources.count(); ++i)
                book << sources.itemText(i);
        }
        const bool institution = VNOGeneralOption(QStringLiteral("_ISBU_")) == QLatin1String("1") ||
                                 VNOGeneralOption(QStringLiteral("_ISAU_")) == QLatin1String("1");
        ctDBComboBoxIFin->addItems(FinancingSources(report ? report->ReportName : QString(), institution, book));
    }
    AddRow(QStringLiteral("Источник:"), ctPanelIFin);
    // The visibility matters beyond looks: StoreControls writes IFIN_ when this panel is visible
    // and leaves the column alone otherwise.
    ctPanelIFin->setVisible(budget);
    if (auto* label = ctPanelMainLayout->labelForField(ctPanelIFin))
        label->setVisible(budget);
    // Connected after the items are added, since adding the first one changes the current text and
    // would mark the window as modified.
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { cmdSetIsModifiedExecute(); });

    ctPanelDate = new QWidget(ctPanelMain);
    ctPanelDate->setObjectName(QStringLiteral("ctPanelDate"));
    auto* dates = new QHBoxLayout(ctPanelDate);
    dates->setContentsMargins(0, 0, 0, 0);
    ctDBEditBDate = AddEdit("ctDBEditBDate", QStringLiteral("BDATE_"));
    ctDBEditEDate = AddEdit("ctDBEditEDate", QStringLiteral("EDATE_"));
    dates->addWidget(ctDBEditBDate);
    dates->addWidget(new QLabel(QStringLiteral("по"), ctPanelDate));
    dates->addWidget(ctDBEditEDate);
    dates->addStretch();
    AddRow(QStringLiteral("Период с"), ctPanelDate);

    ctRefChoiceFrameForm = new TRefChoiceFrame(ctPanelMain);
    ctRefChoiceFrameForm->setObjectName(QStringLiteral("ctRefChoiceFrameForm"));
    ctRefChoiceFrameForm->SetDataSource(JournalRowSet, QStringLiteral("IDFORM_"));
    AddRow(QStringLiteral("Форма:"), ctRefChoiceFrameForm);
    // The form frame can be entered through its edit or its button, so both are watched;
    // eventFilter then sets the year and month filter on the way in.
    ctRefChoiceFrameForm->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameForm->ctSpeedButton->installEventFilter(this);

    ctPanelUA = new QWidget(ctPanelMain);
    ctPanelUA->setObjectName(QStringLiteral("ctPanelUA"));
    auto* uaLayout = new QHBoxLayout(ctPanelUA);
    uaLayout->setContentsMargins(0, 0, 0, 0);
    ctEnumChoiceFrameUA = new TEnumChoiceFrame(ctPanelUA);
    ctEnumChoiceFrameUA->setObjectName(QStringLiteral("ctEnumChoiceFrameUA"));
    uaLayout->addWidget(ctEnumChoiceFrameUA);
    const bool sectors = VNOGeneralOption(QStringLiteral("_ISUA_")) == QLatin1String("1");
    AddRow(QStringLiteral("Сектор:"), ctPanelUA);
    ctPanelUA->setVisible(sectors);
    if (auto* label = ctPanelMainLayout->labelForField(ctPanelUA))
        label->setVisible(sectors);
    if (sectors) {
        ctEnumChoiceFrameUA->Bind(JournalRowSet, QStringLiteral("IDUA_"));
        ctEnumChoiceFrameUA->OpenReference();
    }

    ctDBEditComment = AddEdit("ctDBEditComment", QStringLiteral("COMMENT_"), 64);
    AddRow(QStringLiteral("Коммент.:"), ctDBEditComment);

    auto* bottom = ctPanelBottom->layout() ? ctPanelBottom->layout() : new QHBoxLayout(ctPanelBottom);
    ctBitBtnReport = new TDnButton(ctPanelBottom);
    ctBitBtnReport->setObjectName(QStringLiteral("ctBitBtnReport"));
    ctBitBtnReport->setText(cmdCustomElementWrite->text());
    connect(ctBitBtnReport, &QPushButton::clicked, cmdCustomElementWrite, &QAction::trigger);
    ctBitBtnClose = new TDnButton(ctPanelBottom);
    ctBitBtnClose->setObjectName(QStringLiteral("ctBitBtnClose"));
    ctBitBtnClose->setText(cmdCustomClose->text());
    connect(ctBitBtnClose, &QPushButton::clicked, cmdCustomClose, &QAction::trigger);
    bottom->addWidget(ctBitBtnReport);
    bottom->addWidget(ctBitBtnClose);

    for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameForm})
        frame->Init(objectName());
    // Only forms, never their groups, are chosen.
    if (ctRefChoiceFrameForm->Reference)
        ctRefChoiceFrameForm->Reference->IncludeGroups(false);
    // Comes after all edits and frames exist, because it walks FEdits and asks both frames for
    // their texts.
    LoadControls();
    if (!LoadFormSettings(saveFormName))
        FitToMainPanel();
}

TCustomVNOReportForm::~TCustomVNOReportForm()
{
    SaveFormSettings(SaveFormName);
    if (ctEnumChoiceFrameUA)
        ctEnumChoiceFrameUA->CloseReference();
    for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameForm})
        if (frame)
            frame->Done();
}

void TCustomVNOReportForm::AddRow(const QString& caption, QWidget* control)
{
    ctPanelMainLayout->addRow(caption, control);
}

// Creates an edit and binds it to a column by adding the pair to FEdits, which is what makes the
// other methods see it. The column is given without its leading underscore; a maxLength of zero or
// less sets no limit.
QLineEdit* TCustomVNOReportForm::AddEdit(const char* name, const QString& column, int maxLength)
{
    auto* edit = new QLineEdit(ctPanelMain);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (IsDateColumn(column))
        edit->setInputMask(QStringLiteral("99.99.9999"));
    edit->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText, so LoadControls does not set
    // the flag.
    connect(edit, &QLineEdit::textEdited, this, [this] { IsModified = true; });
    FEdits.append({edit, column});
    return edit;
}

int TCustomVNOReportForm::RowId() const
{
    return JournalRowSet && JournalRowSet->RecordCount() > 0
               ? int(JournalRowSet->GetFieldValue(QStringLiteral("_ID_")).toInt())
               : 0;
}

void TCustomVNOReportForm::LoadControls()
{
    if (!JournalRowSet || JournalRowSet->RecordCount() == 0)
        return;
    for (const TEditBinding& b : FEdits) {
        const cds::Value v = JournalRowSet->GetFieldValue(QLatin1Char('_') + b.Column);
        QString text;
        if (IsDateColumn(b.Column)) {
            const QDate d = v.toDate();
            // Dates up to the end of 1900 stand for no date: 30.12.1899 shows as an empty edit.
            text = d.isValid() && d.year() > 1900 ? d.toString(kDateFormat) : QString();
        } else {
            text = v.toString().trimmed();
        }
        b.Edit->setText(text);
        b.Edit->setModified(false);
    }
    const QString ifin = JournalRowSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed();
    // Setting the list from the record would otherwise run the handler that marks the window as
    // modified.
    const QSignalBlocker block(ctDBComboBoxIFin);
    // A stored source that the list lacks is added, so that showing and storing the row does not
    // lose it.
    if (ctDBComboBoxIFin->findText(ifin) < 0 && !ifin.isEmpty())
        ctDBComboBoxIFin->addItem(ifin);
    ctDBComboBoxIFin->setCurrentIndex(ctDBComboBoxIFin->findText(ifin));
    ctRefChoiceFrameURL->FieldGetText();
    ctRefChoiceFrameForm->FieldGetText();
    ShowValues();
}

// Works in two passes. The first checks and collects the values and returns on a bad one with the
// row untouched; the second writes the values that differ. True means the values were taken, even
// if nothing had to be changed.
bool TCustomVNOReportForm::StoreControls()
{
    if (!JournalRowSet || JournalRowSet->RecordCount() == 0)
        return false;
    QList<QPair<QString, cds::Value>> values;
    for (const TEditBinding& b : FEdits) {
        QString text = b.Edit->text().trimmed();
        if (IsDateColumn(b.Column)) {
            // With the mask an empty edit still returns its dots, "..", so the dots are removed
            // before the test for emptiness. A partly filled date keeps its digits and is refused
            // below.
            if (QString(text).remove(QLatin1Char('.')).trimmed().isEmpty())
                text.clear();
            const QDate d = QDate::fromString(text, kDateFormat);
            if (!text.isEmpty() && !d.isValid()) {
                ShowMessageBox(QStringLiteral("Неверная дата: ") + text, QStringLiteral("Контроль данных"), MB_ICONERROR);
                b.Edit->setFocus();
                return false;
            }
            values.append({b.Column, cds::Value(d)});
        } else if (b.Column == QLatin1String("DELTA_")) {
            bool ok = true;
            // "1,5" is turned into "1.5" and tested as a number, but stored as text; an empty edit
            // passes.
            text.replace(QLatin1Char(','), QLatin1Char('.'));
            if (!text.isEmpty())
                text.toDouble(&ok);
            if (!ok) {
                ShowMessageBox(QStringLiteral("Неверное число: ") + text, QStringLiteral("Контроль данных"), MB_ICONERROR);
                b.Edit->setFocus();
                return false;
            }
            values.append({b.Column, cds::Value(text)});
        } else {
            values.append({b.Column, cds::Value(text)});
        }
    }
    if (ctPanelIFin->isVisibleTo(this))
        values.append({QStringLiteral("IFIN_"), cds::Value(ctDBComboBoxIFin->currentText())});
    CollectValues(values);
    bool changed = false;
    for (const auto& [column, value] : values) {
        const QString key = QLatin1Char('_') + column;
        const cds::Value old = JournalRowSet->GetFieldValue(key);
        // An invalid date has year 0, so a null new date equals both a missing old one and one of
        // 1900 or earlier; clearing an already empty date is no change.
        const bool same = IsDateColumn(column) ? old.toDate() == value.toDate() || (value.isNull() && old.toDate().year() <= 1900)
                                                : old.toString().trimmed() == value.toString().trimmed();
        if (same)
            continue;
        if (!changed)
            JournalRowSet->Edit();
        changed = true;
        JournalRowSet->SetFieldValue(key, value);
    }
    if (changed)
        JournalRowSet->Post();
    return true;
}

// Three signs of an unwritten change are asked: the window's flag, pending changes in the row set,
// and edits the user has typed in but that are not stored yet.
bool TCustomVNOReportForm::WriteNeeded() const
{
    if (IsModified || (JournalRowSet && JournalRowSet->HasChanges()))
        return true;
    for (const TEditBinding& b : FEdits)
        if (b.Edit->isModified())
            return true;
    return false;
}

// Loads the form row on each call that has a form chosen and returns one of four properties as
// text, flags as "1" or "0". No form chosen, a failed load and an unknown key all give an empty
// string, which callers cannot tell apart.
QString TCustomVNOReportForm::FormField(const QString& key) const
{
    const int formId = JournalRowSet && JournalRowSet->RecordCount() > 0
                           ? int(JournalRowSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt())
                           : 0;
    if (formId <= 0)
        return QString();
    TVNOFormRow form;
    QString error;
    if (!LoadVNOFormRow(formId, form, error))
        return QString();
    if (key == QLatin1String("_CODE_"))
        return form.Code;
    if (key == QLatin1String("_ISHAND_"))
        return form.IsHand ? QStringLiteral("1") : QStringLiteral("0");
    if (key == QLatin1String("_ISIFIN_"))
        return form.IsIFin ? QStringLiteral("1") : QStringLiteral("0");
    if (key == QLatin1String("_DESCR_"))
        return form.Descr;
    return QString();
}

QString TCustomVNOReportForm::WorkbookPath() const
{
    const QString name = JournalRowSet && JournalRowSet->RecordCount() > 0
                             ? JournalRowSet->GetFieldValue(QStringLiteral("_FILENAME_")).toString().trimmed()
                             : QString();
    // The directory is joined to the name without a separator, so it has to end with one: the name
    // "R12" becomes the directory followed by "R12.VTS". A name with a slash or two dots in a row
    // gives no path.
    const QString dir = VNOOutputFormsDir();
    if (name.isEmpty() || dir.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return QString();
    return dir + name + QStringLiteral(".VTS");
}

bool TCustomVNOReportForm::WorkbookExists() const
{
    const QString path = WorkbookPath();
    return !path.isEmpty() && QFile::exists(path);
}

bool TCustomVNOReportForm::cmdCustomElementWriteExecute()
{
    IsWriteProcess = true;
    const auto done = qScopeGuard([this] { IsWriteProcess = false; });
    if (!JournalRowSet || RowId() == 0)
        return false;
    if (!StoreControls())
        return false;
    // Nothing differs, so no stamp is set and nothing goes to the database; the result is still
    // true, which lets the calculation go on.
    if (!JournalRowSet->HasChanges()) {
        IsModified = false;
        return true;
    }
    TDnDataContext* ctx = DnDataContext();
    JournalRowSet->Edit();
    JournalRowSet->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(QDate::currentDate()));
    JournalRowSet->SetFieldValue(QStringLiteral("_INPTIME_"), cds::Value(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
    JournalRowSet->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(ctx ? ctx->CurrentUserId() : 0));
    if (JournalRowSet->GetFieldValue(QStringLiteral("_FORMTIME_")).toString().trimmed().isEmpty())
        JournalRowSet->SetFieldValue(QStringLiteral("_FORMTIME_"), cds::Value(QString()));
    // The name is made from the form's code and the row's id, after StoreControls, so it belongs
    // to the form now in the row. When none comes back the stored name stays.
    const QString fileName = VNOJournalFileName(FormField(QStringLiteral("_CODE_")), RowId());
    if (!fileName.isEmpty())
        JournalRowSet->SetFieldValue(QStringLiteral("_FILENAME_"), cds::Value(fileName));
    JournalRowSet->Post();
    if (!JournalRowSet->ApplyUpdates()) {
        // The database refused the row: what the user typed stays in the window to be corrected.
        return false;
    }
    // The marks are cleared after the database has accepted the row; on a refusal above they are
    // left as they were.
    for (const TEditBinding& b : FEdits)
        b.Edit->setModified(false);
    IsModified = false;
    JournalRowSet->Refresh();
    if (OwnerJournal && OwnerJournal->MainDataSet)
        OwnerJournal->MainDataSet->Refresh();
    return true;
}

// The build gets the row's id, not the controls' values, so the row is written before it starts; a
// failed write stops the run.
bool TCustomVNOReportForm::cmdCustomGetReportExecute()
{
    if (Calculating() || !cmdCustomElementWriteExecute())
        return false;
    TVNOBuild build;
    // The window may be destroyed while the build runs, so members are not touched after it until
    // this pointer has been checked. The build itself is a local object, which is why FBuild must
    // be reset before the method ends.
    QPointer<TCustomVNOReportForm> self(this);
    FBuild = &build;
    CanClose = false;
    for (QAction* a : {cmdCustomGetReport, cmdCustomClose, cmdCustomOpenForm, cmdCustomElementWrite})
        a->setEnabled(false);
    // A descendant's own commands follow these in its idle step: held from the start of the run.
    ApplicationEvents1Idle();
    const bool done = RunVNOBuild(build, RowId(), OwnerJournal.data());
    if (!self)
        return false;
    FBuild = nullptr;
    CanClose = true;
    ApplicationEvents1Idle();
    if (done)
        LastEditor = OpenVNOWorkbook(this, build.SavedPath, build.FormTitle,
                                     VNOHandTableModeOfKind(build.FormKind, build.HandFilled));
    return done;
}

void TCustomVNOReportForm::cmdCustomOpenFormExecute()
{
    if (!WorkbookExists())
        return;
    const QString path = WorkbookPath();
    if (!ShellServices()->CheckSheetFile(path))
        return;
    LastEditor = OpenVNOWorkbook(this, path, ctRefChoiceFrameForm->ctDBEdit->text(),
                                 VNOHandTableMode(FormField(QStringLiteral("_CODE_")),
                                                  FormField(QStringLiteral("_ISHAND_")) == QLatin1String("1")));
}

void TCustomVNOReportForm::cmdIsBreakExecute()
{
    // Without a running build the key does nothing; the message and the cleared status line belong
    // to a real cancellation.
    if (!FBuild || !FBuild->IsRunning())
        return;
    FBuild->Cancel();
    ShowMessageBox(QStringLiteral("Процесс прерван пользователем!"), QStringLiteral("Обработка"), MB_ICONERROR);
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(QString());
}

void TCustomVNOReportForm::ctRefChoiceFrameFormEnter()
{
    if (!ctRefChoiceFrameForm->Reference || !JournalRowSet || JournalRowSet->RecordCount() == 0)
        return;
    // A form date of 15.03.2024 filters the forms by 2024 and the name of March. A missing date,
    // or one of 1900 or earlier, is replaced by today.
    QDate date = JournalRowSet->GetFieldValue(QStringLiteral("_FORMDATE_")).toDate();
    if (!date.isValid() || date.year() <= 1900)
        date = QDate::currentDate();
    ctRefChoiceFrameForm->Reference->FilterYear = QString::number(date.year());
    ctRefChoiceFrameForm->Reference->FilterMonth = MonthName(date.month(), true);
    ctRefChoiceFrameForm->Reference->CardFilterKind = QStringLiteral("1");
}

void TCustomVNOReportForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    // The early return leaves the other commands as cmdCustomGetReportExecute disabled them; going
    // on would enable some of them again during the run.
    if (Calculating()) {
        cmdIsBreak->setEnabled(true);
        return;
    }
    CanClose = true;
    // Writing and calculating exclude each other here: pending changes enable the write command
    // and disable the report command, which comes back once they are written.
    const bool write = WriteNeeded();
    cmdCustomElementWrite->setEnabled(write);
    cmdCustomGetReport->setEnabled(!write);
    const bool view = WorkbookExists();
    cmdCustomOpenForm->setEnabled(view);
    cmdCustomClose->setEnabled(true);
    // Once the workbook exists, the form of the row stays.
    ctRefChoiceFrameForm->EnableChoice(!view && !FormLocked);
    ctRefChoiceFrameForm->ctDBEdit->setEnabled(!view && !FormLocked);
    QWidget* focus = focusWidget();
    const QString name = focus ? focus->objectName() : QString();
    // The text is selected once, when focus reaches a control of another name. Doing it on each
    // idle pass would reselect while the user types, and the next key would replace the text.
    if (name != FLastControlName) {
        FLastControlName = name;
        if (auto* edit = qobject_cast<QLineEdit*>(focus); edit && name != QLatin1String("ctDBEdit"))
            edit->selectAll();
    }
}

bool TCustomVNOReportForm::FormCloseQuery()
{
    // A running build was started from a method of this window that has not returned yet, so
    // closing is refused until it has.
    return !Calculating() && TCustomMDIForm::FormCloseQuery();
}

bool TCustomVNOReportForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn &&
        (watched == ctRefChoiceFrameForm->ctDBEdit || watched == ctRefChoiceFrameForm->ctSpeedButton))
        ctRefChoiceFrameFormEnter();
    if (e->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(e);
        for (const TEditBinding& b : FEdits) {
            if (b.Edit != edit)
                continue;
            // The date edits take digits only and put the separators themselves.
            if (IsDateColumn(b.Column) && (key->text() == QLatin1String(".") || key->text() == QLatin1String("/")))
                return true;
            if (b.Column == QLatin1String("DELTA_") && key->text() == QLatin1String(",")) {
                // A typed comma is replaced by a point at the cursor and the key is swallowed, so
                // "1,5" appears as "1.5". StoreControls repeats the replacement for text that was
                // pasted.
                edit->insert(QStringLiteral("."));
                return true;
            }
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}
