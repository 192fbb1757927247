/*
 * Builds and shows a reconciliation act for the selection in the filter panel. The constructor
 * sets up the controls, then loads the act's filter and books and shows its lines. Building
 * commits the panel to FilterSet, reloads the act's filter from it and lets the act compute its
 * lines, which the grid shows by position. From the current line the user can open its source
 * document or, after a confirmation, notify the calling document. During idle time the tax,
 * counterparty and account controls are enabled or disabled to suit each other.
 */
#include "windows/settlements/uRegisterKAGSverkaForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "windows/references/uInitDateFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "windows/settlements/uSettlementsPrinting.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shared by Register and ShowForm so that the registered class name and the opened one cannot
// drift apart.
const QString kActFormClass = QStringLiteral("TRegisterKAGSverkaForm");

}  // namespace

TRegisterKAGSverkaForm::TRegisterKAGSverkaForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                               const QString& windowName, const QString& saveFormName,
                                               const QString& fileName, int dnMDITag, QWidget* parent)
    : TSettlementsWindow(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    // Null when the owner is not an act, hence the checks in the handlers. Otherwise the window
    // becomes its parent and deletes it on closing.
    Act = qobject_cast<TRegisterKAGSverka*>(ownerAggregate);
    if (Act)
        Act->setParent(this);
    cmdDocument = MakeAction("cmdDocument", QStringLiteral("Документ"), QKeySequence(Qt::Key_F6), "JURDOC");
    cmdSetFormFilter->setText(QStringLiteral("Сформировать"));
    connect(cmdSetFormFilter, &QAction::triggered, this, [this] { BuildAct(false); });
    connect(cmdClearFormFilter, &QAction::triggered, this, [this] { BuildAct(true); });
    connect(cmdFillDocument, &QAction::triggered, this, &TRegisterKAGSverkaForm::SendToDocument);
    connect(cmdDocument, &QAction::triggered, this, &TRegisterKAGSverkaForm::OpenDocument);
    connect(cmdPrint, &QAction::triggered, this, &TRegisterKAGSverkaForm::Print);
    // A double click takes the same path as the command, including the check of the line and the
    // question to the user.
    connect(ctDBGrid, &QTableWidget::cellDoubleClicked, this, [this] { SendToDocument(); });

    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdDocument, cmdPrint});
    menu->addSeparator();
    menu->addActions({cmdComission, cmdAbout});
    menu->addSeparator();
    menu->addActions({cmdWrite, cmdExit});
    ctActionToolBar->addActions({cmdDocument, cmdPrint, cmdComission});
    ArrangeToolBars();

    ctRefChoiceFrameNalog = AddRefFrame("ctRefChoiceFrameNalog", QStringLiteral("Налог:"),
                                        QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), "IDNALOG_");
    // Moves the tax frame to just below the contract frame. It is taken out first, so the
    // contract's index is read from the final order: with the contract at 5, the tax goes to 6.
    FilterLayout->removeWidget(ctRefChoiceFrameNalog);
    FilterLayout->insertWidget(FilterLayout->indexOf(ctRefChoiceFrameDOG) + 1, ctRefChoiceFrameNalog);
    // Choosing a tax may fix the account. The panel is committed and the filter reloaded first,
    // because TaxAccount is asked with the id held in Act->Filter, which would otherwise still be
    // the earlier one.
    ctRefChoiceFrameNalog->OnChoose = [this](TRefChoiceFrame*) {
        if (!Act || !FilterSet)
            return;
        CommitFilter();
        Act->LoadFilter();
        const int account = Act->TaxAccount(Act->Filter.IdNalog);
        // Zero means the tax has no account of its own; the account chosen before is then left
        // alone. Otherwise the account is written together with its flag, so that the filter by
        // account is switched on as well.
        if (account != 0) {
            FilterSet->Edit();
            FilterSet->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
            FilterSet->SetFieldValue(QStringLiteral("_ISFLTRACC_"), cds::Value(QStringLiteral("1")));
            FilterSet->Post();
            SyncFrames();
        }
    };
    auto* flags = new QGroupBox(QStringLiteral(" # "), ctPanelFilter);
    auto* flagsLayout = new QVBoxLayout(flags);
    ctDBCheckBoxSogl = AddFlag(flags, "ctDBCheckBoxSogl", QStringLiteral("Согласовано с контрагентом"), "ISSOGL_");
    ctDBCheckBoxSvOborot = AddFlag(flags, "ctDBCheckBoxSvOborot", QStringLiteral("Свернуть обороты по документу"), "ISSVOBOR_");
    flagsLayout->addWidget(ctDBCheckBoxSogl);
    flagsLayout->addWidget(ctDBCheckBoxSvOborot);
    FilterLayout->addWidget(flags);
    auto* buttons = new QHBoxLayout;
    ctButtonFilter = new TDnButton(ctPanelFilter);
    ctButtonFilter->setObjectName(QStringLiteral("ctButtonFilter"));
    ctButtonFilter->setText(QStringLiteral("Сформировать"));
    connect(ctButtonFilter, &QPushButton::clicked, cmdSetFormFilter, &QAction::trigger);
    // Copies the action's enabled state to the button, which is otherwise connected only by its
    // click.
    connect(cmdSetFormFilter, &QAction::changed, ctButtonFilter, [this] { ctButtonFilter->setEnabled(cmdSetFormFilter->isEnabled()); });
    ctButtonClear = new TDnButton(ctPanelFilter);
    ctButtonClear->setObjectName(QStringLiteral("ctButtonClear"));
    ctButtonClear->setText(QStringLiteral("Сброс"));
    connect(ctButtonClear, &QPushButton::clicked, cmdClearFormFilter, &QAction::trigger);
    buttons->addWidget(ctButtonFilter);
    buttons->addWidget(ctButtonClear);
    FilterLayout->addLayout(buttons);
    // The signers of the act and the place and date of signing.
    AddComissionFrame("ctRefChoiceFrameComItem0", QStringLiteral("От организации:"), "IDLK0_");
    ctInitDateFrameAktDate = new TInitDateFrame(ctPanelComission);
    ctInitDateFrameAktDate->setObjectName(QStringLiteral("ctInitDateFrameAktDate"));
    ctInitDateFrameAktDate->ctLabel->setText(QStringLiteral("Дата подписания:"));
    // This frame is created directly and not by one of the Add helpers, so its filter field is
    // attached here as a dynamic property and it is added to the layout by hand.
    ctInitDateFrameAktDate->setProperty("FilterField", QStringLiteral("AKTDATE_"));
    ctPanelComission->layout()->addWidget(ctInitDateFrameAktDate);
    ctDBEditAktPlace = AddTextEdit(ctPanelComission, "ctDBEditAktPlace", QStringLiteral("Место подп.:"), "AKTPLACE_");
    ctDBEditOtKagFio = AddTextEdit(ctPanelComission, "ctDBEditOtKagFio", QStringLiteral("От контрагента:"), "OTKAGFIO_");
    ctDBEditOtKagDlj = AddTextEdit(ctPanelComission, "ctDBEditOtKagDlj", QStringLiteral("Должность:"), "OTKAGDLJ_");
    for (QAction* a : {cmdWrite, cmdExit, cmdFillDocument})
        AddBottomButton(a);

    // The five columns have no name list; ShowRows fills them by position, so the labels and its
    // texts must keep the same order.
    ctDBGrid->setColumnCount(5);
    ctDBGrid->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Содержание"), QStringLiteral("Дебет"),
                                         QStringLiteral("Кредит"), QStringLiteral("Счет-фактура")});
    // With editing off a double click opens no cell editor and is free to send the line.
    ctDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Without an act the controls exist but no filter is opened.
    if (!Act)
        return;
    Act->LoadFilter();
    OpenFilter(QString::fromUtf8(TRegisterKAGSverka::kFilterTable), Act->FltrType, Act->UserId);
    // Loaded before FillAccountList and EnableByOptions, which both take the books as an argument.
    Act->Books.Load();
    FillAccountList(Act->Books, Act->Filter);
    // The calling document can be answered only when the act was opened for choosing a line.
    cmdFillDocument->setEnabled(Act->ChooseMode);
    EnableByOptions(Act->Books, Act->Filter.IdCur);
    ctRefChoiceFrameKAG->IncludeGroup = false;
    FormChanged = true;
    ShowRows();
}

// Gives the shell one factory for the window and one for the act. The act is created with a null
// owner and is taken over by the window's constructor.
void TRegisterKAGSverkaForm::Register()
{
    RegisterSettlementWindow(
        kActFormClass,
        QStringLiteral("TRegisterKAGSverka"),
        [](const TMDIFormParams& p) {
            return new TRegisterKAGSverkaForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName, p.FileName, p.Tag);
        },
        [](const QString& tableKey) { return new TRegisterKAGSverka(nullptr, tableKey); });
}

bool TRegisterKAGSverkaForm::ShowForm(TRegisterKAGSverka* act, const QString& suffix, int imageIndex)
{
    return ShowSettlementWindow(kActFormClass, act, suffix, imageIndex);
}

void TRegisterKAGSverkaForm::Print()
{
    if (!Act || !FilterSet || Filling)
        return;
    // The commit comes before printing so that FilterSet, which is passed on, holds the current
    // state of the panel. The two names are taken from the frames as displayed, and a missing
    // frame gives an empty name.
    CommitFilter();
    PrintReconciliationAct(*Act, *FilterSet, ctRefChoiceFrameURL ? ctRefChoiceFrameURL->DisplayText() : QString(),
                           ctRefChoiceFrameKAG ? ctRefChoiceFrameKAG->DisplayText() : QString(), true);
}

void TRegisterKAGSverkaForm::ApplicationEvents1Idle()
{
    // The base class goes first, so the states set below have the last word.
    TSettlementsWindow::ApplicationEvents1Idle();
    if (!Act || !FilterSet)
        return;
    const int kag = RefIdOf(FilterSet->GetFieldValue(QStringLiteral("_IDKAG_")));
    const int tax = RefIdOf(FilterSet->GetFieldValue(QStringLiteral("_IDNALOG_")));
    // A tax and a counterparty exclude each other. With tax 7 and no counterparty, the
    // counterparty and contract frames are disabled and the tax frame stays enabled; clearing the
    // tax frees them on the next idle pass.
    ctRefChoiceFrameKAG->setEnabled(tax == 0);
    ctRefChoiceFrameDOG->setEnabled(tax == 0);
    ctRefChoiceFrameNalog->setEnabled(kag == 0);
    // An account that follows from the tax must not be changed by hand, so the account and its
    // check box are enabled only when the tax gives none.
    const bool accountFree = Act->TaxAccount(tax) == 0;
    ctRefChoiceFrameAcc->setEnabled(accountFree);
    ctDBCheckBoxAcc->setEnabled(accountFree);
}

// Builds the act or, with clear, resets the selection without building. Both start from the
// committed panel and a reloaded filter.
void TRegisterKAGSverkaForm::BuildAct(bool clear)
{
    if (!Act)
        return;
    TRegisterKAGSverka* act = Act;
    // Captured by reference and read after RunLocked returns, so the work has to finish within
    // that call.
    QString control;
    RunLocked([this, act, clear, &control](QString& message) {
        CommitFilter();
        act->LoadFilter();
        if (clear) {
            for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameKBK, ctRefChoiceFrameKAG, ctRefChoiceFrameDOG})
                frame->SyncToID(0);
            // The reset is made in the act; the dataset is then reread and the frames
            // synchronised, so that the panel shows the new selection.
            act->ResetFilter();
            FilterSet->Refresh();
            SyncFrames();
            return true;
        }
        const bool ok = act->BuildAct();
        message = act->LastMessage;
        // Kept apart from the ordinary message: it is taken whether or not the build succeeded, so
        // an act that was built can still report a control error.
        control = act->ControlMessage;
        return ok;
    });
    if (clear)
        FormChanged = true;
    // Shown only after RunLocked has returned, so the message box does not wait for the user
    // inside the locked work.
    if (!control.isEmpty())
        ShowMessageBox(control, QStringLiteral("Ошибка"), MB_ICONERROR);
}

// The parameters are taken first, then the dataset and the frames follow them, and the build comes
// last because it commits the panel before reading the filter.
void TRegisterKAGSverkaForm::FillFromDocument()
{
    if (!Act)
        return;
    Act->TakeParameters();
    FilterSet->Refresh();
    SyncFrames();
    BuildAct(false);
}

void TRegisterKAGSverkaForm::SendToDocument()
{
    if (!Act)
        return;
    const int row = ctDBGrid->currentRow();
    // The act judges the line. With no current cell the row is -1, and that value is passed to the
    // check too.
    if (!Act->CanSendToDocument(row))
        return;
    if (ShowMessageBox(QStringLiteral("Перенести информацию в документ?"), QStringLiteral("Контроль"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The message carries this form and no row number, so the current line must still be selected
    // when the receiver handles it.
    PostSettlementMessage(Act->CallerWindow, kMsgSettlementsActLine, this);
}

void TRegisterKAGSverkaForm::OpenDocument()
{
    if (!Act)
        return;
    const int row = ctDBGrid->currentRow();
    // The bounds are tested before the line is read, so an empty grid or no current row ends here.
    // An IdDoc of 0 marks a line with no document to open.
    if (row < 0 || row >= int(Act->Lines.size()) || Act->Lines[size_t(row)].IdDoc == 0)
        return;
    OpenDocumentById(Act->Lines[size_t(row)].IdDoc, 2);
}

// Fills the grid from the act's lines, keeping grid row r equal to Lines[r], which OpenDocument
// and SendToDocument depend on.
void TRegisterKAGSverkaForm::ShowRows()
{
    if (!Act)
        return;
    ctDBGrid->setRowCount(int(Act->Lines.size()));
    for (int r = 0; r < int(Act->Lines.size()); ++r) {
        const TActLine& l = Act->Lines[size_t(r)];
        // Type '1' is an ordinary line; any other type is treated as a total, shown in bold and
        // with its amounts formatted with the opposite flag.
        const bool total = l.TypeRec != QLatin1Char('1');
        // An invalid date formats as an empty string, so a line without a date leaves the first
        // cell blank.
        const QStringList texts = {l.EntrDate.toString(QStringLiteral("dd.MM.yyyy")), l.Descr, GridAmount(l.SumDt, !total),
                                   GridAmount(l.SumCt, !total), l.SfDescr};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == 2 || c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (total) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            ctDBGrid->setItem(r, c, item);
        }
    }
    ctDBGrid->resizeColumnsToContents();
}
