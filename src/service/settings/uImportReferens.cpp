/*
 * Lists the reference books found in a folder and loads the ticked ones through TClassifierImport.
 * Each change of folder, typed or picked, ends in SetFolder, which stores it and has FillFileList
 * rebuild the list. A run turns each ticked line back into its book with ResolveBook and stops at
 * the first failure. FRunning marks a run in progress: ApplicationEvents1Idle turns it into the
 * state of the actions and buttons, and the close command checks it. The constructor must create
 * the edit, list, actions and buttons before it sets the first folder, because filling the list
 * uses them all.
 */
#include "service/settings/uImportReferens.h"

#include "core/util/uMessageBox.h"
#include "service/settings/uClassifierImport.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/dialogs/uSelectPathDialog.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

TImportReferens::TImportReferens(QObject* owner, const QString& caption, int imageIndex, const QString& windowName, QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("ImportReferens"), QString(), 0, parent)
{
    // A widget takes only one layout, so one is made only if the panel has none. The cast below is
    // unchecked: a layout already there has to be a QVBoxLayout.
    if (!ctPanelMain->layout())
        new QVBoxLayout(ctPanelMain);
    auto* main = static_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctGroupBoxPath = new QGroupBox(QStringLiteral(" Каталог шаблонов "), ctPanelMain);
    ctGroupBoxPath->setObjectName(QStringLiteral("ctGroupBoxPath"));
    auto* pathRow = new QHBoxLayout(ctGroupBoxPath);
    ctEditPath = new QLineEdit(ctGroupBoxPath);
    ctEditPath->setObjectName(QStringLiteral("ctEditPath"));
    ctSpeedButtonPath = new QToolButton(ctGroupBoxPath);
    ctSpeedButtonPath->setObjectName(QStringLiteral("ctSpeedButtonPath"));
    ctSpeedButtonPath->setText(QStringLiteral("..."));
    pathRow->addWidget(ctEditPath, 1);
    pathRow->addWidget(ctSpeedButtonPath);
    main->addWidget(ctGroupBoxPath);
    ctCheckListBoxRef = new QListWidget(ctPanelMain);
    ctCheckListBoxRef->setObjectName(QStringLiteral("ctCheckListBoxRef"));
    main->addWidget(ctCheckListBoxRef, 1);

    cmdRef = new QAction(QStringLiteral("Загрузить"), this);
    cmdRef->setObjectName(QStringLiteral("cmdRef"));
    cmdClose = new QAction(QStringLiteral("Закрыть"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setShortcut(QKeySequence(Qt::Key_Escape));
    // With this context Escape works while the focus is anywhere inside the window. It needs the
    // action to be added to the form, as done below.
    cmdClose->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(cmdRef);
    addAction(cmdClose);
    connect(cmdRef, &QAction::triggered, this, [this] { cmdRefExecute(); });
    connect(cmdClose, &QAction::triggered, this, &TImportReferens::cmdCloseExecute);
    if (!ctPanelBottom->layout())
        new QHBoxLayout(ctPanelBottom);
    ctBitBtn = new TDnButton(ctPanelBottom);
    ctBitBtn->setObjectName(QStringLiteral("ctBitBtn"));
    ctBitBtn->setText(QStringLiteral("Загрузить"));
    ctBitBtn->setDefault(true);
    ctBitBtnCancel = new TDnButton(ctPanelBottom);
    ctBitBtnCancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    ctBitBtnCancel->setText(QStringLiteral("Закрыть"));
    if (auto* bottom = qobject_cast<QBoxLayout*>(ctPanelBottom->layout()))
        bottom->addStretch();
    ctPanelBottom->layout()->addWidget(ctBitBtn);
    ctPanelBottom->layout()->addWidget(ctBitBtnCancel);
    // The buttons only trigger the actions, so a click and the shortcut take the same path, and a
    // disabled action ignores both.
    connect(ctBitBtn, &QPushButton::clicked, cmdRef, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdClose, &QAction::trigger);
    connect(ctSpeedButtonPath, &QToolButton::clicked, this, &TImportReferens::ctSpeedButtonPathClick);
    // SetFolder stores FFolder before it changes the edit, so the signal its own setText raises
    // finds equal texts and ends here. Typing refills the list at each changed character.
    connect(ctEditPath, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != FFolder)
            SetFolder(text);
    });

    TAppConsole* console = AppConsole();
    if (console)
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("СЕРВИС.ИМПОРТ_КЛАССИФИКАТОРОВ_БТ"))));
    // The user's option wins when it is not blank. Otherwise the folder lies beside the program,
    // whose place comes from the console's configuration or, without one, from the running
    // executable.
    QString folder = console ? console->UserOptionByKey(QStringLiteral("_PATHRDIST_")).toString().trimmed() : QString();
    if (folder.isEmpty()) {
        const QString programDir = console && console->Config() ? console->Config()->ProgramDir : QCoreApplication::applicationDirPath();
        folder = QDir(programDir).filePath(QStringLiteral("RefDist"));
    }
    SetFolder(folder);
    if (!LoadFormSettings())
        FitToMainPanel();
    ApplicationEvents1Idle();
}

TImportReferens::~TImportReferens()
{
    // Done here, while the child widgets still exist; the base destructors delete them later.
    SaveFormSettings();
}

void TImportReferens::SetFolder(const QString& folder)
{
    FFolder = folder;
    if (ctEditPath->text() != folder)
        ctEditPath->setText(folder);
    FillFileList();
}

void TImportReferens::FillFileList()
{
    // The ticks go with the old items, so any refill returns to the preset ones below.
    ctCheckListBoxRef->clear();
    TAppConsole* console = AppConsole();
    if (console)
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("СЕРВИС.ИМПОРТ_КЛАССИФИКАТОРОВ_БТ"))));
    QString folder = FFolder;
    // Both kinds of trailing separator are cut, however many there are, but one character is left:
    // "C:\RefDist\\" becomes "C:\RefDist", while "/" stays "/".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    for (const QString& line : AvailableBookLines(folder, console ? console->ApplicationKind : QString())) {
        auto* item = new QListWidgetItem(line, ctCheckListBoxRef);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const TImportBook* book = ResolveBook(line);
        // Supplier books start ticked and all others wait for the user. A line that resolves to no
        // book stays unticked, and the run skips it even if it is ticked by hand.
        item->setCheckState(book && book->Format == TImportBook::Suppliers ? Qt::Checked : Qt::Unchecked);
    }
    ApplicationEvents1Idle();
}

void TImportReferens::ctSpeedButtonPathClick()
{
    QString path = FFolder;
    // The dialog works on a copy, so FFolder and the ticks survive unless the result is 1 and the
    // folder differs.
    if (SelectPathDialog(path, QStringLiteral("Каталог шаблонов"), true, 0) == 1 && path != FFolder)
        SetFolder(path);
}

void TImportReferens::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    // The rows are counted, not the ticks: with nothing ticked a run can still be started, loads
    // nothing and reports completion.
    const bool enabled = !FRunning && ctCheckListBoxRef->count() > 0;
    cmdRef->setEnabled(enabled);
    ctBitBtn->setEnabled(enabled);
    cmdClose->setEnabled(!FRunning);
    ctBitBtnCancel->setEnabled(!FRunning);
}

bool TImportReferens::cmdRefExecute()
{
    TAppConsole* console = AppConsole();
    if (FRunning || !console)
        return false;
    // Set before the first book and shown at once through the direct idle call, so that during the
    // run neither a second run nor a close can be started from the buttons.
    FRunning = true;
    CanClose = false;
    ApplicationEvents1Idle();
    QString folder = FFolder;
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    TClassifierImport loader(*console);
    bool first = true, ok = true;
    const int count = ctCheckListBoxRef->count();
    // The loop ends at the first book that fails. With three ticked and the second failing, the
    // first is unticked and the other two stay ticked, so the next run resumes at the second.
    for (int i = 0; i < count && ok; ++i) {
        QListWidgetItem* item = ctCheckListBoxRef->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const TImportBook* book = ResolveBook(item->text());
        if (!book)
            continue;
        // The monitor is opened by the first book really loaded; each later one is set off from
        // the one before by an empty message.
        if (first)
            console->ShowMonitor();
        else
            console->AddMonitorMessage(QString());
        first = false;
        console->AddMonitorMessage(item->text());
        ok = loader.LoadBook(*book, folder);
        if (ok)
            item->setCheckState(Qt::Unchecked);
    }
    if (ok) {
        console->AddMonitorMessage(QStringLiteral("Анализ завершен"));
    } else {
        console->AddMonitorMessage(loader.Error);
    }
    console->ShowStatusText(QString());
    FRunning = false;
    CanClose = true;
    ApplicationEvents1Idle();
    // Shown after the flags are restored, so the window is already back in its idle state while
    // the message waits.
    if (!ok)
        ShowMessageBox(loader.Error, QStringLiteral("Ошибка"), MB_ICONERROR);
    return ok;
}

void TImportReferens::cmdCloseExecute()
{
    if (!FRunning)
        close();
}

void TImportReferens::Register()
{
    // The factory makes a new window for each request and shows it before handing it over.
    MDIFormFactory().Register(QStringLiteral("TImportReferens"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TImportReferens(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        return form;
    });
}
