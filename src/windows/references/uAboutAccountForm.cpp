/*
 * Shows and edits the text description of one account at a time, keeping one table row per account
 * code. The account comes from the window's tooltip: a change of it, or an idle pass while the
 * window is active, leads to ShowAccount, which first stores the text typed for the previous
 * account and then loads or creates the row of the new one. Edits travel in two stages: CommitMemo
 * posts the memo into the data set, and cmdWriteExecute applies the posted rows to storage. FCode
 * and FShowing tie these steps together.
 */
#include "windows/references/uAboutAccountForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAboutAccountForm::TAboutAccountForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                                     const QString& saveFormName, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName,
                     saveFormName.isEmpty() ? QStringLiteral("AboutAccount") : saveFormName, QString(), 0, parent)
{
    // Closing destroys the window, and the destructor then saves its settings, so a pointer to the
    // form is good only while the window is open.
    setAttribute(Qt::WA_DeleteOnClose);
    DataSet = new TDnDataSet(this, QStringLiteral("СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ"), -1, false, false);
    if (DataSet->IsReady && DataSet->Open()) {
        // New rows of the table kept in a file are numbered on from its last one.
        DataSet->SetIndexFields(QStringLiteral("_ID_"));
        // With the set ordered by _ID_, the last row holds the greatest number: if that is 41, the
        // tag becomes 41. An empty table leaves the tag as it was.
        if (DataSet->Last())
            DataSet->ctClientDataSet1->SetTag(RefIdOf(DataSet->GetFieldValue(QStringLiteral("_ID_"))));
    }
    auto* layout = new QVBoxLayout(ctPanelMain);
    layout->setContentsMargins(0, 0, 0, 0);
    ctGroupBoxAbout = new QGroupBox(QStringLiteral(" Описание "), ctPanelMain);
    ctGroupBoxAbout->setObjectName(QStringLiteral("ctGroupBoxAbout"));
    auto* inside = new QVBoxLayout(ctGroupBoxAbout);
    ctDBMemoAboutAccount = new QPlainTextEdit(ctGroupBoxAbout);
    ctDBMemoAboutAccount->setObjectName(QStringLiteral("ctDBMemoAboutAccount"));
    ctDBMemoAboutAccount->setReadOnly(true);
    ctDBMemoAboutAccount->installEventFilter(this);
    inside->addWidget(ctDBMemoAboutAccount);
    layout->addWidget(ctGroupBoxAbout);

    cmdWrite = AddWindowAction(this, "cmdWrite", QStringLiteral("Записать"), QStringLiteral("F2"), "SAVE");
    cmdExit = AddWindowAction(this, "cmdExit", QStringLiteral("Закрыть"), QString(), "EXIT");
    if (QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"))) {
        menu->addAction(cmdWrite);
        menu->addAction(cmdExit);
    }
    ctBitBtnWrite = new QPushButton(QStringLiteral("Записать"), ctPanelBottom);
    ctBitBtnWrite->setObjectName(QStringLiteral("ctBitBtnWrite"));
    ctBitBtnExit = new QPushButton(QStringLiteral("Закрыть"), ctPanelBottom);
    ctBitBtnExit->setObjectName(QStringLiteral("ctBitBtnExit"));
    auto* buttons = qobject_cast<QBoxLayout*>(ctPanelBottom->layout());
    if (!buttons)
        buttons = new QHBoxLayout(ctPanelBottom);
    buttons->addStretch(1);
    buttons->addWidget(ctBitBtnWrite);
    buttons->addWidget(ctBitBtnExit);
    connect(cmdWrite, &QAction::triggered, this, [this] { cmdWriteExecute(); });
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    // The buttons only trigger the actions, so the button and the menu share one handler.
    connect(ctBitBtnWrite, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnExit, &QPushButton::clicked, cmdExit, &QAction::trigger);
    if (!LoadFormSettings())
        resize(500, 400);
    cmdWrite->setEnabled(false);
    ctBitBtnWrite->setEnabled(false);
}

TAboutAccountForm::~TAboutAccountForm()
{
    SaveFormSettings();
}

// Posts the typed text into the data set's current row, which must still be the row of FCode. That
// is why ShowAccount calls it before moving the cursor. Nothing happens while a text is being
// loaded, when the memo is unmodified or when no account is shown.
void TAboutAccountForm::CommitMemo()
{
    if (FShowing || !DataSet || !ctDBMemoAboutAccount->document()->isModified() || FCode.isEmpty())
        return;
    DataSet->Edit();
    DataSet->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(ctDBMemoAboutAccount->toPlainText()), true);
    DataSet->Post();
    ctDBMemoAboutAccount->document()->setModified(false);
}

void TAboutAccountForm::ShowAccount(const QString& code)
{
    // Typed text stays with the account it was typed for (pending until written).
    CommitMemo();
    FCode = code;
    // While this is set, tooltip events, idle passes and CommitMemo do nothing, so a half-loaded
    // account can neither be replaced nor written to.
    FShowing = true;
    const bool usable = DataSet && DataSet->ctClientDataSet1->Active();
    QString text;
    if (!code.isEmpty() && usable) {
        // The code is matched without regard to case, so a row is added only when no spelling of
        // the code exists.
        if (!DataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, cds::LocateCaseInsensitive)) {
            DataSet->Insert();
            DataSet->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
            DataSet->SetFieldValue(QStringLiteral("_DESCR_"),
                                   cds::Value(QStringLiteral("По счету ") + code + QStringLiteral(" описание отсутствует!")), true);
            DataSet->Post();
        }
        text = DataSet->GetFieldValue(QStringLiteral("_DESCR_")).toString();
    }
    ctDBMemoAboutAccount->setPlainText(text);
    ctDBMemoAboutAccount->document()->setModified(false);
    // Typing needs both an account and an open table, since otherwise there is no row to take the
    // text.
    ctDBMemoAboutAccount->setReadOnly(code.isEmpty() || !usable);
    FShowing = false;
    ApplicationEvents1Idle();
}

// Changes may sit in two places: rows already posted but not applied, and memo text that
// CommitMemo has not yet taken over. Both count.
bool TAboutAccountForm::CanWriteChanges() const
{
    return DataSet && (DataSet->HasChanges() || ctDBMemoAboutAccount->document()->isModified());
}

bool TAboutAccountForm::cmdWriteExecute()
{
    if (!DataSet)
        return false;
    // The text on screen goes into its row first, or ApplyUpdates would miss what was typed since
    // the last commit.
    CommitMemo();
    const bool written = DataSet->ApplyUpdates();
    ctPanelBottom->setFocus();
    ApplicationEvents1Idle();
    return written;
}

void TAboutAccountForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    // Only the active window follows the tooltip here, and FCode remembers the last one taken, so
    // an unchanged tooltip does not reload the text on each idle pass.
    if (!FShowing && IsActiveWindow() && toolTip() != FCode)
        ShowAccount(toolTip());
    cmdWrite->setEnabled(CanWriteChanges());
    ctBitBtnWrite->setEnabled(cmdWrite->isEnabled());
}

bool TAboutAccountForm::FormCloseQuery()
{
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    // Taken before the question, because a successful write clears the state and the cancel below
    // is meant only for edits that were pending and remain so.
    const bool changed = CanWriteChanges();
    if (!AskToSaveChanges(changed, [this] { return cmdWriteExecute(); }))
        return false;
    // Answered No: nothing of the edits reaches the file.
    if (changed && DataSet && DataSet->HasChanges())
        DataSet->CancelUpdates();
    return true;
}

bool TAboutAccountForm::event(QEvent* e)
{
    const bool result = TCustomMDIForm::event(e);
    // An inactive window accepts a tooltip only while it shows no account yet, which lets the
    // first account be set before activation. Later changes wait for the idle pass of the active
    // window.
    if (e->type() == QEvent::ToolTipChange && !FShowing && (IsActiveWindow() || FCode.isEmpty()))
        ShowAccount(toolTip().trimmed());
    return result;
}

bool TAboutAccountForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctDBMemoAboutAccount) {
        // Leaving the memo posts its text, so it is pending in the data set even if the user goes
        // on to another control.
        if (e->type() == QEvent::FocusOut)
            CommitMemo();
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            close();
            // The key is consumed, as the form is already closing and should not handle it
            // further.
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

void TAboutAccountForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TAboutAccountForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TAboutAccountForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
