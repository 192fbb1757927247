#include "windows/extreports/uJournalFormForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNOBuild.h"
#include "reports/vno/uVNOJournalRows.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/protocol/uJournalProtocol.h"
#include "windows/extreports/uJournalForm.h"
#include "windows/journals/uInterchange.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>

namespace {

const QString kForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");

bool BudgetMode()
{
    return VNOGeneralOption(QStringLiteral("_ISBUDJET_")) == QLatin1String("1");
}

void StatusText(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

void AddMessage(const QString& line)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->AddMessage(line);
}

QIcon IconByName(const char* name)
{
    TAppConsole* console = AppConsole();
    return console ? console->AppIcons.Icon(ImageIndexByName(QString::fromLatin1(name))) : QIcon();
}

}  // namespace

QString VNOGeneralOption(const QString& key)
{
    TDnDataContext* ctx = DnDataContext();
    return ctx ? ctx->GeneralOption(key).trimmed() : QString();
}

QString VNOOutputFormsDir()
{
    auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext());
    return console && console->Config() ? console->Config()->FormsOutDir : QString();
}

std::function<int()>& TJournalFormForm::ChooseFormHook()
{
    static std::function<int()> hook;
    return hook;
}

TJournalFormForm::TJournalFormForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                   const QString& windowName, const QString& saveFormName, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Journal = qobject_cast<TJournalForm*>(ownerAggregate);
    ToggleFields = QStringLiteral("[ISOUT_][ISCHECK_]");
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    auto make = [this](const char* name, const QString& text, const QKeySequence& key, const char* icon = nullptr) {
        auto* a = new QAction(text, ctActionManager);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (icon)
            a->setIcon(IconByName(icon));
        addAction(a);
        return a;
    };
    cmdAddElement = make("cmdAddElement", QStringLiteral("Новый отчет"), QKeySequence(Qt::Key_Insert), "ELTINSERT");
    cmdEdit = make("cmdEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4), "ELTEDIT");
    cmdCopy = make("cmdCopy", QStringLiteral("Копировать документ"), QKeySequence(Qt::Key_F9), "ELTCOPY");
    cmdRefresh = make("cmdRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F12), "REFRESH");
    cmdGetReport = make("cmdGetReport", QStringLiteral("Сформировать отчет"), QKeySequence(Qt::Key_F11));
    cmdOpenForm = make("cmdOpenForm", QStringLiteral("Открыть отчет"), QKeySequence(Qt::Key_F6));
    cmdOutFile = make("cmdOutFile", QStringLiteral("Выгрузка"), QKeySequence(Qt::Key_F8));
    cmdPrint = make("cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5), "PRINTER");
    cmdColumnsSetup = make("cmdColumnsSetup", QStringLiteral("Настроить колонки"), QKeySequence());
    cmdWrite = make("cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2));
    cmdExit = make("cmdExit", QStringLiteral("Закрыть"), QKeySequence());
    cmdIsBreak = make("cmdIsBreak", QStringLiteral("Отмена"), QKeySequence(Qt::CTRL | Qt::Key_C));
    // Ctrl+C reaches the running calculation from anywhere in the window.
    cmdIsBreak->setShortcutContext(Qt::WindowShortcut);
    FMenu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    FMenu->addActions({cmdAddElement, cmdEdit, cmdCopy});
    FMenu->addSeparator();
    FMenu->addActions({cmdRefresh, cmdGetReport, cmdOpenForm, cmdOutFile, cmdPrint, cmdColumnsSetup});
    FMenu->addSeparator();
    FMenu->addActions({cmdWrite, cmdExit, cmdIsBreak});
    ctActionToolBar->addActions({cmdAddElement, cmdEdit, cmdCopy});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addAction(cmdRefresh);
    ctActionToolBar->addSeparator();
    ctActionToolBar->addAction(cmdPrint);
    ctPopupMenu = CreateGridPopupMenu();
    TWindowServices::FillPopupMenu(ctPopupMenu, FMenu->actions());

    auto button = [this](const char* name, const QString& text, QAction* action) {
        auto* b = new TDnButton(ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        return b;
    };
    ctBitBtnGetReport = button("ctBitBtnGetReport", QStringLiteral("Сформировать"), cmdGetReport);
    ctBitBtnOpenForm = button("ctBitBtnOpenForm", QStringLiteral("Открыть"), cmdOpenForm);
    ctBitBtnOutFile = button("ctBitBtnOutFile", QStringLiteral("Выгрузка"), cmdOutFile);
    if (auto* row = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout())) {
        row->insertWidget(0, ctBitBtnGetReport);
        row->insertWidget(1, ctBitBtnOpenForm);
        row->insertWidget(2, ctBitBtnOutFile);
    }
    ctBitBtnOK->setText(QStringLiteral("Записать"));
    connect(ctBitBtnOK, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);

    connect(cmdAddElement, &QAction::triggered, this, &TJournalFormForm::cmdAddElementExecute);
    connect(cmdEdit, &QAction::triggered, this, &TJournalFormForm::cmdEditExecute);
    connect(cmdCopy, &QAction::triggered, this, &TJournalFormForm::cmdCopyExecute);
    connect(cmdGetReport, &QAction::triggered, this, &TJournalFormForm::cmdGetReportExecute);
    connect(cmdIsBreak, &QAction::triggered, this, &TJournalFormForm::cmdIsBreakExecute);
    connect(cmdOpenForm, &QAction::triggered, this, &TJournalFormForm::cmdOpenFormExecute);
    connect(cmdOutFile, &QAction::triggered, this, &TJournalFormForm::cmdOutFileExecute);
    connect(cmdPrint, &QAction::triggered, this, [this] {
        if (GridPrintHook())
            GridPrintHook()(this);
    });
    connect(cmdColumnsSetup, &QAction::triggered, this, &TCustomMDIGridForm::SetupGridColumns);
    connect(cmdRefresh, &QAction::triggered, this, [this] {
        if (GridDataSet && !GridDataSet->HasChanges())
            ShowRow(CurrentRowId());
    });
    connect(cmdWrite, &QAction::triggered, this, &TCustomMDIGridForm::cmdCustomGridWriteExecute);
    connect(cmdExit, &QAction::triggered, this, &TCustomMDIGridForm::cmdCustomGridExitExecute);

    OrgType = VNOGeneralOption(QStringLiteral("_ORGTYPE_")).toInt();
    if (!Journal || !Journal->MainDataSet || !Journal->MainDataSet->IsReady)
        return;
    TDnDataSet* rows = Journal->MainDataSet;
    if (!rows->ctClientDataSet1->Active() && !rows->Open())
        return;
    rows->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("FORMDATE_;FORMTIME_;FORMNUM_;ID_"));
    SetGridDataSet(rows);
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        cds::TableModel* model = ctDBGrid->Model();
        TAppConsole* console = AppConsole();
        if (!model || !GridDataSet || !console)
            return;
        const int column = model->ColumnOfField(GridDataSet->ctClientDataSet1->FindField(QStringLiteral("DEL_")));
        const QString del =
            column < 0 ? QString() : model->data(model->index(row, column), Qt::EditRole).toString().trimmed();
        const QString icon = del == QLatin1String("1") || del == QLatin1String("true") ? QStringLiteral("DOCDEL")
                                                                                         : QStringLiteral("DOCPOST");
        console->AppIcons.Icon(ImageIndexByName(icon)).paint(painter, rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop);
    };
    if (Journal->SelectedID == -1)
        rows->Last();
    else
        rows->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(Journal->SelectedID)));
    if (!LoadFormSettings())
        FitToMainPanel();
    ctDBGrid->SyncFromDataSet();
}

TJournalFormForm::~TJournalFormForm()
{
    SaveFormSettings();
    if (Journal)
        delete Journal.data();
}

int TJournalFormForm::CurrentRowId() const
{
    if (!GridDataSet || !GridDataSet->ctClientDataSet1->Active() || GridDataSet->ctClientDataSet1->IsEmpty())
        return 0;
    return GridDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt();
}

QString TJournalFormForm::WorkbookPath() const
{
    if (CurrentRowId() == 0)
        return {};
    const QString name = GridDataSet->GetFieldValue(QStringLiteral("_FILENAME_")).toString().trimmed();
    if (name.isEmpty() || !IsPlainFileName(name))
        return {};
    return VNOOutputFormsDir() + name + QStringLiteral(".VTS");
}

bool TJournalFormForm::WorkbookExists() const
{
    const QString path = WorkbookPath();
    return !path.isEmpty() && QFile::exists(path);
}

void TJournalFormForm::ShowRow(int rowId)
{
    if (!GridDataSet)
        return;
    GridDataSet->Refresh();
    if (rowId <= 0 || !GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(rowId))))
        GridDataSet->Last();
    ctDBGrid->SyncFromDataSet();
}

bool TJournalFormForm::OpenReportForRow(int mode, int formId, int rowId)
{
    const QString name = objectName() + QStringLiteral("_VNOREPORT_") + QString::number(mode == 5 ? 0 : rowId) +
                         QLatin1Char('_');
    if (mode != 5 && rowId > 0 && ActivateOpenWindow(QString(), QString(), QString(), QString(), name).isEmpty())
        return false;
    TVNOFormRow form;
    QString error;
    if (!LoadVNOFormRow(formId, form, error)) {
        ShowMessageBox(error, QStringLiteral("Отчет"), MB_ICONERROR);
        return false;
    }
    // The report belongs to the journal while it is opened; a shown one to its window. A copy names
    // its source row.
    QPointer<TVNOReport> report =
        new TVNOReport(Journal.data(), rowId, formId, form.Code, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"));
    report->WindowName = name;
    const bool shown = report->ShowForm(mode);
    const int madeRow = report ? report->JournalRowId : 0;
    if (report && (!shown || !report->WindowHandle))
        delete report.data();
    if (shown && (mode == 4 || mode == 5))
        ShowRow(madeRow);
    return shown;
}

void TJournalFormForm::cmdAddElementExecute()
{
    if (Calculating() || (GridDataSet && GridDataSet->HasChanges()))
        return;
    int formId = 0;
    if (ChooseFormHook()) {
        formId = ChooseFormHook()();
    } else {
        QPointer<TReferenceCustom> book = TReferenceCustom::CreateForTable(this, kForms);
        if (book && book->IsReady() && book->Execute(true) && book)
            formId = book->GetCurrentItem(true);
        delete book.data();
    }
    if (formId > 0)
        OpenReportForRow(4, formId, 0);
}

void TJournalFormForm::cmdEditExecute()
{
    const int id = CurrentRowId();
    if (id == 0 || Calculating() || GridDataSet->HasChanges())
        return;
    OpenReportForRow(1, GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), id);
}

void TJournalFormForm::cmdCopyExecute()
{
    const int id = CurrentRowId();
    if (id == 0 || Calculating() || GridDataSet->HasChanges())
        return;
    OpenReportForRow(5, GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), id);
}

void TJournalFormForm::cmdGetReportExecute()
{
    const int rowId = CurrentRowId();
    if (rowId == 0 || Calculating() || GridDataSet->HasChanges())
        return;
    TVNOFormRow form;
    QString error;
    if (!LoadVNOFormRow(GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), form, error)) {
        ShowMessageBox(QStringLiteral("Ошибка доступа к отчету!\r") + error, QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    if (BudgetMode() && form.IsIFin &&
        GridDataSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Не выбран источник финансирования!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    if (VNOAsksBeforeRebuild(form.Code) && WorkbookExists() &&
        ShowMessageBox(QStringLiteral("Отчет уже сформирован. Данные отчета буду потеряны. Продожить?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TVNOBuild build;
    QPointer<TJournalFormForm> self(this);
    FBuild = &build;
    cmdGetReport->setEnabled(false);
    cmdIsBreak->setEnabled(true);
    const bool done = RunVNOBuild(build, rowId, Journal.data());
    if (!self)
        return;
    FBuild = nullptr;
    cmdGetReport->setEnabled(true);
    cmdIsBreak->setEnabled(false);
    if (!done)
        return;
    ShowRow(rowId);
    OpenWorkbook(build.SavedPath, build.FormTitle, VNOHandTableModeOfKind(build.FormKind, build.HandFilled));
}

bool RunVNOBuild(TVNOBuild& build, int rowId, TDnCustomAggregate* journal)
{
    const QString outputDir = VNOOutputFormsDir();
    if (outputDir.isEmpty()) {
        ShowMessageBox(QStringLiteral("Не задан каталог выходных форм"), QStringLiteral("Контроль"), MB_ICONERROR);
        return false;
    }
    build.OutputDir = outputDir;
    build.BudgetMode = BudgetMode();
    build.Executor = ShellServices()->UserField(QStringLiteral("_DESCR_")).trimmed();
    build.ExecutorPosition = ShellServices()->UserField(QStringLiteral("_DLJ_")).trimmed();
    QPointer<TDnCustomAggregate> owner = journal;
    build.Protocol = [owner](int event, int row) {
        auto* protocol = qobject_cast<TJournalProtocol*>(ShellServices()->SessionProtocol());
        return protocol && owner ? protocol->LogExternalReportRun(owner.data(), event, row) : -1;
    };
    // The status line lets the window's messages through: "Отмена" and Ctrl+C reach the run here.
    build.OnStatus = [](const QString& text) {
        StatusText(text);
        QCoreApplication::processEvents();
    };
    build.OnMessage = AddMessage;
    const bool done = build.Build(rowId);
    StatusText(QString());
    for (const QString& line : build.Messages)
        AddMessage(line);
    // A break was told when the user asked for it.
    if (!done && build.Error != QStringLiteral("Процесс прерван пользователем!"))
        ShowMessageBox(build.Error, QStringLiteral("Сформировать отчет"), MB_ICONERROR);
    return done;
}

void TJournalFormForm::cmdIsBreakExecute()
{
    if (!FBuild || !FBuild->IsRunning())
        return;
    FBuild->Cancel();
    ShowMessageBox(QStringLiteral("Процесс прерван пользователем!"), QStringLiteral("Обработка"), MB_ICONERROR);
    StatusText(QString());
}

void TJournalFormForm::cmdOpenFormExecute()
{
    if (!WorkbookExists())
        return;
    TVNOFormRow form;
    QString error;
    LoadVNOFormRow(GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), form, error);
    const QString path = WorkbookPath();
    if (!ShellServices()->CheckSheetFile(path))
        return;
    OpenWorkbook(path, form.Descr, VNOHandTableMode(form.Code, form.IsHand));
}

void TJournalFormForm::OpenWorkbook(const QString& path, const QString& caption, bool handTable)
{
    LastEditor = OpenVNOWorkbook(this, path, caption, handTable);
}

QWidget* OpenVNOWorkbook(QObject* owner, const QString& path, const QString& caption, bool handTable)
{
    TMDIFormParams params;
    params.Owner = owner;
    params.Caption = caption;
    params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    params.FileName = path;
    QWidget* window = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params);
    if (auto* editor = qobject_cast<TTableEditorForm*>(window))
        editor->SetHandTableMode(handTable);
    return window;
}

void TJournalFormForm::cmdOutFileExecute()
{
    if (Calculating())
        return;
    if (GridDataSet && GridDataSet->HasChanges())
        cmdCustomGridWriteExecute();
    // The export window of the marked rows is its own subsystem's; it plugs in by its class name.
    const QString className = QStringLiteral("TVNOUploadForm");
    if (!MDIFormFactory().IsRegistered(className)) {
        ShowObjectNotAvailable(QStringLiteral("Выгрузка форм отчетности"));
        return;
    }
    const QString index = GridDataSet ? GridDataSet->ctClientDataSet1->IndexFieldNames() : QString();
    const int row = CurrentRowId();
    MDIFormFactory().CreateForm(className, Journal.data(), QStringLiteral("Выгрузка"), -1, QString(), QString(),
                                QString());
    if (GridDataSet && !index.isEmpty())
        GridDataSet->ctClientDataSet1->SetIndexFieldNames(index);
    ShowRow(row);
}

bool TJournalFormForm::ToggleFlagField()
{
    if (!GridDataSet || GridDataSet->ctClientDataSet1->ReadOnly())
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || !ToggleFields.contains(QLatin1Char('[') + f->FieldName() + QLatin1Char(']')))
        return false;
    // Turning a mark on needs a live row with its workbook (the forms 125 and 169R export their
    // data rows, with or without one).
    if (f->AsString().trimmed() != QLatin1String("1")) {
        const QString name = GridDataSet->GetFieldValue(QStringLiteral("_FILENAME_")).toString();
        const bool present = WorkbookExists() || (f->FieldName() == QLatin1String("ISOUT_") &&
                                                  (name.contains(QLatin1String("125")) || name.contains(QLatin1String("169R"))));
        if (GridDataSet->GetFieldValue(QStringLiteral("_DEL_")).toString() == QLatin1String("1")) {
            ShowMessageBox(QStringLiteral("Форма помечена на удаление!"), QStringLiteral("Выгружать нельзя"), MB_ICONWARNING);
            return false;
        }
        if (!present) {
            ShowMessageBox(QStringLiteral("Для этой формы нет сформированного файла!"), QStringLiteral("Выгружать нельзя"),
                           MB_ICONWARNING);
            return false;
        }
    }
    return TCustomMDIGridForm::ToggleFlagField();
}

void TJournalFormForm::ApplicationEvents1Idle()
{
    TCustomMDIGridForm::ApplicationEvents1Idle();
    const bool changes = GridDataSet && GridDataSet->HasChanges();
    const bool row = CurrentRowId() != 0;
    const bool free = !changes && !Calculating();
    cmdWrite->setEnabled(cmdCustomGridWrite->isEnabled() && !Calculating());
    cmdAddElement->setEnabled(free);
    cmdEdit->setEnabled(free && row);
    cmdCopy->setEnabled(free && row);
    cmdOpenForm->setEnabled(WorkbookExists());
    cmdOutFile->setEnabled(!Calculating());
    bool build = free && row;
    if (build && OrgType == 2 && WorkbookExists()) {
        TVNOFormRow form;
        QString error;
        build = LoadVNOFormRow(GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), form, error) &&
                !VNOAsksBeforeRebuild(form.Code);
    }
    cmdGetReport->setEnabled(build);
    cmdIsBreak->setEnabled(Calculating());
}

bool TJournalFormForm::FormCloseQuery()
{
    // A running calculation keeps its window.
    return !Calculating() && TCustomMDIGridForm::FormCloseQuery();
}

void TJournalFormForm::Install()
{
    MDIFormFactory().Register(QStringLiteral("TJournalFormForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TJournalFormForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
