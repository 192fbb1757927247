/*
 * Runs the window in which one document is shown and edited: it builds the pages, binds their
 * controls to the document's journal record, header and rows, and carries out writing, posting,
 * row commands and totals. Typed text stays in an edit until CommitEdit checks it and stores it in
 * a data set; the write command then sends the data sets to the database. ApplicationEvents1Idle
 * decides which commands are enabled, so several handlers call it before they act. A new operation
 * reshapes the account frames through SetupAnalitFrames and ApplyHOperAccounts, in that order.
 */
#include "docforms/uCustomDocumentForm.h"
#include "docforms/uDocumentHeaderCommands.h"

#include "docforms/uColumnRange.h"
#include "docforms/uDocBasis.h"

#include "documents/uDocNumbering.h"
#include "documents/uDocument.h"
#include "documents/uJournalDoc.h"
#include "references/uAnalitFrame.h"
#include "references/uRefChoiceFrame.h"
#include "shell/dialogs/uDnButton.h"
#include "registers/uNUchet.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uImages.h"
#include "core/util/uWindowNames.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uNumericInput.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "shell/protocol/uJournalProtocol.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QApplication>
#include <QSignalBlocker>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace {

const QString kPostingTitle = QStringLiteral("Режим проведения");

// Takes the column name without the leading underscore that field keys carry, which is why callers
// cut it with mid(1): the key _DOCNUM_ is looked up as DOCNUM_. A null set gives false, so a part
// the document does not have can be asked about without a check of its own.
bool HasColumn(TDnDataSet* set, const QString& column)
{
    return set && set->Columns.FindByName(column);
}

// Document dates are dates in dBASE tables and timestamps in Firebird ones.
bool IsDateField(const cds::Field* f)
{
    return f->DataType() == cds::FieldType::Date || f->DataType() == cds::FieldType::DateTime;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// What the account frames read of the form: its analytics context and the document's parts.
class TFormAnalitContext : public TAnalitDocumentContext
{
public:
    // The context keeps only the form and reads its Document and account at each call, so the
    // frames see the current ones even after they change. The form holds this object in
    // FAnalitContext and hands raw pointers to it to the frames.
    explicit TFormAnalitContext(TCustomDocumentForm* form) : Form(form) {}
    TCustomDocumentForm* Form;
    TAccount* AnalitAccount() override { return Form->AnalitAccount; }
    TDnDataSet* Journal() override { return Form->Document ? Form->Document->JournalRecord : nullptr; }
    TDnDataSet* Header() override { return Form->Document ? Form->Document->Header : nullptr; }
    TDnDataSet* Rows() override { return Form->Document ? Form->Document->Rows : nullptr; }
    QString DocumentKind() override { return Form->Document ? Form->Document->Kind : QString(); }
};

}  // namespace

// The order of the steps matters. The layout makes the controls that the header commands and
// ShowValues work on, and the shared account exists before the frames get the context that hands
// it out. FCreated goes up near the end, so that a change of the legal entity during construction
// does not set up the account frames from ctRefChoiceFrameURLctDBEditChange.
TCustomDocumentForm::TCustomDocumentForm(const TDocFormParams& params, QWidget* parent)
    : TCustomMDIForm(params.Document, params.Caption, params.ImageIndex, params.WindowName, params.SaveFormName, QString(),
                     0, parent)
{
    Document = qobject_cast<TDocument*>(params.Document);
    FormKey = params.FormKey;
    SetListLink(qobject_cast<TJournalDoc*>(params.List));
    SetTag(3);
    BuildLayout();
    HeaderCommands = new TDocumentHeaderCommands(this);
    ShowValues();
    // The operation's frames and account filters (nothing proposed: the document stays as read).
    if (Document && Document->JournalRecord) {
        // The stored operation is remembered without loading its values. HOperChanged later
        // compares with this id, so a document opened with operation 7 sees a choice of 7 as no
        // change and a choice of 9 as one.
        FOperationId = RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_")));
        SetupAnalitFrames(false);
        ApplyHOperAccounts(true, false, false, false, false, false);
        // A header that cannot be written counts as VAT by operation, which keeps the VAT amount
        // disabled in the idle step. Otherwise the operation's _ISCNTNDS_ decides, and a document
        // without an operation leaves the amount free to type.
        VATByOperation = HeaderReadOnly() || (FOperationId != 0 && OperationValue(QStringLiteral("_ISCNTNDS_")).toString().trimmed() == QStringLiteral("1"));
    }
    // The shared analytics context starts from the debit frame, else the credit frame.
    AnalitAccount = new TAccount(this);
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS})
        if (f->DataSet()) {
            AnalitAccount->SetAccountId(f->ctAccountFrame->FieldValue());
            f->StoreAnalits(AnalitAccount, false, false);
            break;
        }
    FAnalitContext = std::make_unique<TFormAnalitContext>(this);
    for (TAnalitFrame* f : findChildren<TAnalitFrame*>())
        f->Document = FAnalitContext.get();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { FocusMoved(old, now); });
    if (Document && Document->Rows)
        ctGridDataSourceDataChange();
    FCreated = true;
    ApplicationEvents1Idle();
    // The first commands stay off until the first idle step.
    for (QAction* a : {cmdCustomElementWrite, cmdCustomAddElement, cmdCustomDelete, cmdCustomMakeActions})
        a->setEnabled(false);
}

// Blocks the signals of the focused widget while it loses the focus, so that an edit does not
// report the end of editing and start CommitEdit on a form that is going away. A focus outside the
// given form is left where it is.
void TCustomDocumentForm::ReleaseFocus(QWidget* form)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !form->isAncestorOf(focused))
        return;
    const QSignalBlocker quiet(focused);
    focused->clearFocus();
}

// FDestroying goes up first, because losing the focus and closing the frames can still call back
// into handlers of this form, which test it and return. The signals of the application and of the
// rows are cut and the frames closed before the document is deleted, since the frames are bound to
// its data sets.
TCustomDocumentForm::~TCustomDocumentForm()
{
    FDestroying = true;
    ReleaseFocus(this);
    disconnect(qApp, nullptr, this, nullptr);
    if (Document && Document->Rows)
        disconnect(Document->Rows->ctClientDataSet1, nullptr, this, nullptr);
    for (TRefChoiceFrame* f : findChildren<TRefChoiceFrame*>())
        f->Done();
    for (TAnalitFrame* f : findChildren<TAnalitFrame*>())
        f->Done();
    for (TEnumChoiceFrame* f : findChildren<TEnumChoiceFrame*>())
        f->CloseReference();
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = false;
    // A document still being posted goes once the posting has returned.
    if (Document) {
        // With FPosting set the form is going while Document->Post is still on the call stack.
        // Deleting the document here would pull it away from under that call, so deleteLater
        // leaves it to the event loop.
        if (FPosting)
            Document->deleteLater();
        else
            delete Document;
    }
}

// Makes the pages, controls and commands first and binds them afterwards, as the bindings need
// widgets that exist. The tabs are added as heading, table, row and information, and GridPageIndex
// and RowPageIndex count on this order. Journal, header and rows can each be null; the blocks that
// bind them are then skipped or, for the rows, the two pages are hidden.
void TCustomDocumentForm::BuildLayout()
{
    auto* main = new QVBoxLayout(ctPanelMain);
    main->setContentsMargins(0, 0, 0, 0);
    ctPageControl = new QTabWidget(ctPanelMain);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    main->addWidget(ctPageControl);
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget(ctPageControl);
        w->setObjectName(QString::fromLatin1(name));
        ctPageControl->addTab(w, caption);
        return w;
    };
    ctTabSheetHeader = page("ctTabSheetHeader", QStringLiteral("Заголовок"));
    ctTabSheetGrid = page("ctTabSheetGrid", QStringLiteral("Таблица"));
    ctTabSheetGridElement = page("ctTabSheetGridElement", QStringLiteral("Элемент"));
    ctTabSheetInfo = page("ctTabSheetInfo", QStringLiteral("Информация"));

    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;

    // Header page: the journal record's fields on the left, the account frames on the right.
    auto* headerLayout = new QHBoxLayout(ctTabSheetHeader);
    ctPanelHeader = new QWidget(ctTabSheetHeader);
    ctPanelHeader->setObjectName(QStringLiteral("ctPanelHeader"));
    auto* form = new QFormLayout(ctPanelHeader);
    BuildHeaderPanels(ctPanelHeader, form);
    // The two description edits, each in a line of its own that the choice button joins.
    for (auto [edit, name, caption] : {std::tuple{&ctDBEditDocDescr, "ctDBEditDocDescr", "Описание:"},
                                       std::tuple{&ctDBEditDocDescrInJournal, "ctDBEditDocDescrInJournal", "Комментарий:"}}) {
        auto* line = new QWidget(ctPanelHeader);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(2);
        *edit = MakeEdit(line, name);
        lineLayout->addWidget(*edit, 1);
        form->addRow(QString::fromUtf8(caption), line);
    }
    headerLayout->addWidget(ctPanelHeader, 1);
    ctPanelAccount = new QWidget(ctTabSheetHeader);
    ctPanelAccount->setObjectName(QStringLiteral("ctPanelAccount"));
    auto* accounts = new QVBoxLayout(ctPanelAccount);
    // Makes the account frame of one side and binds it when the set has the account column. Side
    // BS uses IDACCBS_ for the account and IDANL1BS_ to IDANL5BS_ for the analytics. Without the
    // column the frame is still returned, but hidden and unbound, so code that uses a frame later
    // has to test DataSet() and not just the pointer.
    auto analit = [](QWidget* parent, QVBoxLayout* layout, const char* name, TDnDataSet* set, const QString& side) {
        auto* frame = new TAnalitFrame(parent);
        frame->setObjectName(QString::fromLatin1(name));
        layout->addWidget(frame);
        const QString account = QStringLiteral("IDACC") + side + QLatin1Char('_');
        if (HasColumn(set, account)) {
            QStringList analits;
            for (int i = 1; i <= 5; ++i)
                analits << QStringLiteral("IDANL%1%2_").arg(i).arg(side);
            frame->SetDataSource(set, account, analits);
        } else {
            frame->hide();
        }
        return frame;
    };
    ctAnalitFrameBS = analit(ctPanelAccount, accounts, "ctAnalitFrameBS", header, QStringLiteral("BS"));
    ctAnalitFrameKS = analit(ctPanelAccount, accounts, "ctAnalitFrameKS", header, QStringLiteral("KS"));
    ctAnalitFrameDS = analit(ctPanelAccount, accounts, "ctAnalitFrameDS", header, QStringLiteral("DS"));
    ctAnalitFrameNS = analit(ctPanelAccount, accounts, "ctAnalitFrameNS", header, QStringLiteral("NS"));
    ctAnalitFrameKS->ctAccountFrame->ctLabel->setText(QStringLiteral("К.сч."));
    ctAnalitFrameDS->ctAccountFrame->ctLabel->setText(QStringLiteral("Дп.сч."));
    ctAnalitFrameNS->ctAccountFrame->ctLabel->setText(QStringLiteral("НУ.сч."));
    ctPanelAccount->setMinimumWidth(360);
    accounts->addStretch(1);
    headerLayout->addWidget(ctPanelAccount);

    // Table page: the rows' grid.
    auto* gridLayout = new QVBoxLayout(ctTabSheetGrid);
    ctDBGrid = new TDnDBGrid(ctTabSheetGrid);
    ctDBGrid->setObjectName(QStringLiteral("ctDBGrid"));
    gridLayout->addWidget(ctDBGrid);
    if (rows)
        ctDBGrid->SetDataSet(rows->ctClientDataSet1);

    // Row page: the current row's account frames.
    auto* rowLayout = new QVBoxLayout(ctTabSheetGridElement);
    ctAnalitFrameEltBS = analit(ctTabSheetGridElement, rowLayout, "ctAnalitFrameEltBS", rows, QStringLiteral("BS"));
    ctAnalitFrameEltKS = analit(ctTabSheetGridElement, rowLayout, "ctAnalitFrameEltKS", rows, QStringLiteral("KS"));
    ctAnalitFrameEltDS = analit(ctTabSheetGridElement, rowLayout, "ctAnalitFrameEltDS", rows, QStringLiteral("DS"));
    ctAnalitFrameEltNS = analit(ctTabSheetGridElement, rowLayout, "ctAnalitFrameEltNS", rows, QStringLiteral("NS"));
    ctAnalitFrameEltKS->ctAccountFrame->ctLabel->setText(QStringLiteral("К.сч."));
    ctAnalitFrameEltDS->ctAccountFrame->ctLabel->setText(QStringLiteral("Дп.сч."));
    ctAnalitFrameEltNS->ctAccountFrame->ctLabel->setText(QStringLiteral("НУ.сч."));
    rowLayout->addStretch(1);

    // Information page: when and by whom the document was entered, its kind.
    auto* info = new QFormLayout(ctTabSheetInfo);
    ctDBEditInputDate = MakeEdit(ctTabSheetInfo, "ctDBEditInputDate");
    ctDBEditInputTime = MakeEdit(ctTabSheetInfo, "ctDBEditInputTime");
    info->addRow(QStringLiteral("Дата ввода"), ctDBEditInputDate);
    info->addRow(QStringLiteral("Время ввода"), ctDBEditInputTime);
    for (auto [frame, name, caption] : {std::tuple{&ctRefChoiceFrameUser, "ctRefChoiceFrameUser", "Пользователь"},
                                        std::tuple{&ctRefChoiceFrameDocType, "ctRefChoiceFrameDocType", "Тип документа"}}) {
        *frame = new TRefChoiceFrame(ctTabSheetInfo);
        (*frame)->setObjectName(QString::fromLatin1(name));
        info->addRow(QString::fromUtf8(caption), *frame);
    }
    ctDBEditJInfo = MakeEdit(ctTabSheetInfo, "ctDBEditJInfo");
    ctDBEditJInfo->setReadOnly(true);
    ctDBEditJInfo->setEnabled(false);
    info->addRow(QStringLiteral("Информация:"), ctDBEditJInfo);
    ctDBEditDocSumRur = MakeEdit(ctTabSheetInfo, "ctDBEditDocSumRur");
    ctDBEditDocNDSRur = MakeEdit(ctTabSheetInfo, "ctDBEditDocNDSRur");
    info->addRow(QStringLiteral(" В рублях "), new QWidget(ctTabSheetInfo));
    info->addRow(QStringLiteral("Сумма:"), ctDBEditDocSumRur);
    info->addRow(QStringLiteral("НДС:"), ctDBEditDocNDSRur);
    for (QLineEdit* e : {ctDBEditDocSumRur, ctDBEditDocNDSRur}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }

    // Bottom panel.
    auto* bottom = new QHBoxLayout(ctPanelBottom);
    bottom->setContentsMargins(2, 2, 2, 2);
    auto button = [this, bottom](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        bottom->addWidget(b);
        return b;
    };
    ctBitBtnOK = button("ctBitBtnOK", QStringLiteral("Записать"));
    ctBitBtnPost = button("ctBitBtnPost", QStringLiteral("Провести"));
    ctBitBtnCancel = button("ctBitBtnCancel", QStringLiteral("Закрыть"));
    bottom->addStretch(1);
    ctLabelActiveControlNotVisible = new QLabel(ctPanelBottom);
    ctLabelActiveControlNotVisible->setObjectName(QStringLiteral("ctLabelActiveControlNotVisible"));
    ctLabelActiveControlNotVisible->hide();

    // Commands.
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    cmdCustomElementExit = AddWindowAction(ActionList1, "cmdCustomElementExit", QStringLiteral("Закрыть"), QString(), nullptr);
    cmdCustomElementWrite = AddWindowAction(ActionList1, "cmdCustomElementWrite", QStringLiteral("Записать"),
                                            QStringLiteral("F2"), nullptr);
    cmdCustomRefresh = AddWindowAction(ActionList1, "cmdCustomRefresh", QStringLiteral("Обновить"), QString(), nullptr);
    cmdCustomAddElement = AddWindowAction(ActionList1, "cmdCustomAddElement", QStringLiteral("Новая строка"), QString(), nullptr);
    cmdCustomDelete = AddWindowAction(ActionList1, "cmdCustomDelete", QStringLiteral("Удалить"), QString(), nullptr);
    cmdCustomDefNpp = AddWindowAction(ActionList1, "cmdCustomDefNpp", QStringLiteral("cmdCustomDefNpp"), QString(), nullptr);
    cmdCustomMakeActions = AddWindowAction(ActionList1, "cmdCustomMakeActions", QStringLiteral("Провести"), QString(), nullptr);
    cmdCustomCheckSumInDocument = AddWindowAction(ActionList1, "cmdCustomCheckSumInDocument",
                                                  QStringLiteral("Пересчитать сумму"), QString(), nullptr);
    cmdCustomEdit = AddWindowAction(ActionList1, "cmdCustomEdit", QStringLiteral("Изменить"), QString(), nullptr);
    cmdCustomCopy = AddWindowAction(ActionList1, "cmdCustomCopy", QStringLiteral("Копировать строку"), QString(), nullptr);
    connect(cmdCustomEdit, &QAction::triggered, this, [this] { cmdCustomEditExecute(); });
    connect(cmdCustomCopy, &QAction::triggered, this, [this] { cmdCustomCopyExecute(); });
    cmdCustomPrior = AddWindowAction(ActionList1, "cmdCustomPrior", QString(), QString(), nullptr);
    cmdCustomNext = AddWindowAction(ActionList1, "cmdCustomNext", QString(), QString(), nullptr);
    connect(cmdCustomPrior, &QAction::triggered, this, [this] { cmdCustomPriorExecute(); });
    connect(cmdCustomNext, &QAction::triggered, this, [this] { cmdCustomNextExecute(); });
    cmdCustomDocOsn = AddWindowAction(ActionList1, "cmdCustomDocOsn", QStringLiteral("Ввести на основании"), QString(), nullptr);
    connect(cmdCustomDocOsn, &QAction::triggered, this, [this] { cmdCustomDocOsnExecute(); });
    connect(ctDBGrid, &QAbstractItemView::doubleClicked, cmdCustomEdit, &QAction::trigger);
    connect(cmdCustomElementExit, &QAction::triggered, this, [this] { cmdCustomElementExitExecute(); });
    connect(cmdCustomElementWrite, &QAction::triggered, this, [this] { cmdWriteExecute(); });
    connect(cmdCustomRefresh, &QAction::triggered, this, [this] { cmdCustomRefreshExecute(); });
    connect(cmdCustomAddElement, &QAction::triggered, this, [this] { cmdCustomAddElementExecute(); });
    connect(cmdCustomDelete, &QAction::triggered, this, [this] { cmdCustomDeleteExecute(); });
    connect(cmdCustomDefNpp, &QAction::triggered, this, [this] { cmdCustomDefNppExecute(); });
    connect(cmdCustomMakeActions, &QAction::triggered, this, [this] { cmdCustomMakeActionsExecute(); });
    connect(cmdCustomCheckSumInDocument, &QAction::triggered, this, [this] { RecalcDocumentTotals(false); });
    connect(ctBitBtnOK, &QPushButton::clicked, cmdCustomElementWrite, &QAction::trigger);
    connect(ctBitBtnPost, &QPushButton::clicked, cmdCustomMakeActions, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdCustomElementExit, &QAction::trigger);

    // Without a header or a description key the whole line goes, caption included. The caption is
    // asked for by the edit's parent, because the line widget and not the edit was added to the
    // form layout.
    if (const QString key = DocumentDescriptionKey(Document, false); header && !key.isEmpty())
        BindEdit(ctDBEditDocDescr, header, key);
    else {
        if (QWidget* label = form->labelForField(ctDBEditDocDescr->parentWidget()))
            label->hide();
        ctDBEditDocDescr->parentWidget()->hide();
    }
    if (journal) {
        ctRefChoiceFrameURL->SetDataSource(journal, QStringLiteral("IDURL_"));
        BindEdit(ctDBEditDocNum, journal, QStringLiteral("_DOCNUM_"));
        BindEdit(ctDBEditDocDate, journal, QStringLiteral("_DOCDATE_"));
        BindEdit(ctDBEditDocSum, journal, QStringLiteral("_DOCSUM_"));
        BindEdit(ctDBEditDocDescrInJournal, journal, DocumentDescriptionKey(Document, true));
        BindEdit(ctDBEditJInfo, journal, QStringLiteral("_JINFO_"));
        BindEdit(ctDBEditInputDate, journal, QStringLiteral("_INPDATE_"));
        BindEdit(ctDBEditInputTime, journal, QStringLiteral("_INPTIME_"));
        // The entering stamps are the program's: shown, never typed.
        for (QLineEdit* e : {ctDBEditInputDate, ctDBEditInputTime})
            e->setReadOnly(true);
        // These two are for information only: they are disabled whether or not the journal has
        // their column.
        for (auto [frame, column] : {std::pair{ctRefChoiceFrameUser, "IDUSER_"}, std::pair{ctRefChoiceFrameDocType, "IDCODE_"}}) {
            if (HasColumn(journal, QString::fromLatin1(column)))
                frame->SetDataSource(journal, QString::fromLatin1(column));
            frame->setEnabled(false);
        }
        if (HasColumn(journal, QStringLiteral("IFIN_"))) {
            ctDBComboBoxIFin->setEnabled(!journal->ctClientDataSet1->ReadOnly());
            // The activated signal comes only from a choice by the user and not from
            // setCurrentText, so showing the stored value in the box does not write it back to the
            // journal record.
            connect(ctDBComboBoxIFin, QOverload<int>::of(&QComboBox::activated), this, [this] {
                TDnDataSet* j = Document->JournalRecord;
                j->Edit();
                j->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(j->PadValue(QStringLiteral("_IFIN_"), ctDBComboBoxIFin->currentText())));
                j->Post();
                ctDBComboBoxIFinChange();
            });
        }
        BindEdit(ctDBEditDocTime, journal, QStringLiteral("_DOCTIME_"));
        BindEdit(ctDBEditDocCol, journal, QStringLiteral("_DOCCOL_"));
        BindEdit(ctDBEditCurCurs, journal, QStringLiteral("_CURS_"));
        BindEdit(ctDBEditDocNDS, journal, QStringLiteral("_DOCNDS_"));
        BindEdit(ctDBEditDocNDSSt, journal, QStringLiteral("_STNDS_"));
        BindEdit(ctDBEditDocSumRur, journal, QStringLiteral("_DOCSUMRUR_"));
        BindEdit(ctDBEditDocNDSRur, journal, QStringLiteral("_DOCNDSRUR_"));
        ctDBEditDocSumRur->setEnabled(false);
        ctDBEditDocNDSRur->setEnabled(false);
        BindCheck(ctDBCheckBoxDocNDS, journal, QStringLiteral("_ISNDS_"));
        BindCheck(ctDBCheckBoxDocNDSVtc, journal, QStringLiteral("_ISVTCNDS_"));
        const bool journalReadOnly = journal->ctClientDataSet1->ReadOnly();
        // A journal table may lack the sector or the currency. The frame is then disabled and
        // skipped before Bind, and ShowValues passes it over by testing its data set.
        for (auto [frame, column] : {std::pair{ctEnumChoiceFrameUA, "IDUA_"}, std::pair{ctEnumChoiceFrameCur, "IDCUR_"}}) {
            if (!HasColumn(journal, QString::fromLatin1(column))) {
                frame->setEnabled(false);
                continue;
            }
            frame->Bind(journal, QString::fromLatin1(column));
            frame->OpenReference();
            frame->FieldGetText();
            frame->setEnabled(!journalReadOnly);
        }
        // A new sector is a change that no data set shows until it is written.
        connect(ctEnumChoiceFrameUA->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] { Modified = true; });
        connect(ctEnumChoiceFrameCur->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this,
                [this] { ctEnumChoiceFrameCurctDBComboBoxExit(); });
        if (HasColumn(journal, QStringLiteral("VIDUCH_"))) {
            ctDBComboBoxVidUch->setEnabled(!journalReadOnly);
            // The choice is stored and posted at once, so this box, unlike the bound edits, has no
            // typed state that CommitEdits would have to collect.
            connect(ctDBComboBoxVidUch, QOverload<int>::of(&QComboBox::activated), this, [this] {
                TDnDataSet* j = Document->JournalRecord;
                j->Edit();
                j->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(j->PadValue(QStringLiteral("_VIDUCH_"), ctDBComboBoxVidUch->currentText())));
                j->Post();
            });
        }
        if (HasColumn(journal, QStringLiteral("IDHOPER_"))) {
            ctEnumChoiceFrameHOper->Bind(journal, QStringLiteral("IDHOPER_"));
            // The book is opened before the owner is set, and the text is read last, when the list
            // is already limited to the operations of the document's kind.
            ctEnumChoiceFrameHOper->OpenReference();
            // The operations of the document's kind.
            if (Document->Kind != QStringLiteral("ПРОВОДКА"))
                ctEnumChoiceFrameHOper->SetOwnerId(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCODE_"))));
            ctEnumChoiceFrameHOper->FieldGetText();
            ctEnumChoiceFrameHOper->setEnabled(!journal->ctClientDataSet1->ReadOnly());
            // After the frame has written the choice.
            connect(ctEnumChoiceFrameHOper->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this,
                    [this] { HOperChanged(false); });
        } else {
            ctEnumChoiceFrameHOper->hide();
        }
    }
    // The frames work over the running program's reference books.
    if (AppConsole() && AppConsole()->ChartOfAccounts()) {
        ctRefChoiceFrameURL->Init();
        for (TRefChoiceFrame* f : {ctRefChoiceFrameUser, ctRefChoiceFrameDocType})
            if (f->DataSet()) {
                f->Init();
                f->FieldGetText();
            }
        for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS, ctAnalitFrameDS, ctAnalitFrameNS, ctAnalitFrameEltBS,
                                ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS})
            if (f->DataSet()) {
                f->Init();
                if (Document && Document->DocAccount)
                    f->BindAccount(Document->DocAccount);
            }
    }
    // Without rows the table and row pages are hidden.
    if (!rows) {
        ctPageControl->setTabVisible(GridPageIndex, false);
        ctPageControl->setTabVisible(RowPageIndex, false);
    }
    ctPageControl->setCurrentIndex(0);
    // A read-only header locks the bound edits of the journal record too, even if the journal set
    // itself could be written.
    if (HeaderReadOnly())
        for (const TBinding& b : FBindings)
            b.Edit->setEnabled(false);
    // Runs after the journal controls are bound, because its switching off has to have the last
    // word: the loop above enables the currency frame, and an option _ISCUR_ of 0 disables it here
    // again and hides its panel.
    SetupHeaderPanelsByOptions();
    // Returning to the heading checks the totals again, since rows may have been added or removed
    // meanwhile and their number decides whether the sums can be typed.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            RefreshHeaderTotalsEditable();
        if (index == RowPageIndex)
            ctTabSheetGridElementEnter();
    });
    // The marker column of the rows: the icon "ENUMERATOR" 2 pixels from its left edge.
    MarkerImageIndex = ImageIndexByName(QStringLiteral("ENUMERATOR"));
    ctDBGrid->MarkerPainter = [](QPainter* painter, const QRect& rect, int) {
        const QPixmap pixmap = LoadGraphicsImage(QStringLiteral("ENUMERATOR"), true);
        if (!pixmap.isNull())
            painter->drawPixmap(rect.left() + 2, rect.top(), pixmap.scaled(16, 16, Qt::KeepAspectRatio));
    };
    connect(ctDBGrid, &QAbstractItemView::clicked, this, [this] { ctDBGridCellClick(); });
    RefreshHeaderTotalsEditable();
    // The grid's own handlers.
    connect(ctDBGrid, &TDnDBGrid::TitleClicked, this, [this](int column) { ctDBGridTitleClick(column); });
    if (rows)
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] { ctGridDataSourceDataChange(); });
    // Both objects need the filter: keys arrive at the grid itself, while mouse presses and newly
    // made cell editors are seen at its viewport, the parent of those editors.
    ctDBGrid->installEventFilter(this);
    ctDBGrid->viewport()->installEventFilter(this);
    connect(ctDBGrid, &TDnDBGrid::EditButtonClicked, this, [this] {
        if (!HeaderReadOnly() && Document && Document->GridEditMode && Document->Rows)
            ChooseGridCellReference(ctDBGrid, Document->Rows, false);
    });
}

// Ties an edit to one field of a set. The key _DOCSUM_ loses its first and last character and gets
// the underscore back, which gives the column DOCSUM_. If the set lacks the column, the edit is
// disabled and gets no binding, so it takes no part in showing, committing or the search for
// unwritten changes.
void TCustomDocumentForm::BindEdit(QLineEdit* edit, TDnDataSet* set, const QString& key)
{
    const QString column = key.mid(1, key.size() - 2) + QLatin1Char('_');
    if (!HasColumn(set, column)) {
        edit->setEnabled(false);
        return;
    }
    // The edits of a set follow its cursor: another row shows its own values at once.
    const bool followed = std::any_of(FBindings.cbegin(), FBindings.cend(), [set](const TBinding& b) { return b.Set == set; });
    // The test for an earlier binding ran before this append, so only the first edit of a set
    // connects to its cursor. Later edits of the same set are refreshed through that one
    // connection, not once more each.
    FBindings.append({edit, set, key});
    if (!followed)
        connect(set->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this, set] {
            if (!FDestroying)
                ShowBoundValues(set);
        });
    edit->installEventFilter(this);
    if (set->ctClientDataSet1->ReadOnly())
        edit->setEnabled(false);
    // The dependent calculations start only when the text was accepted. CommitEdit also returns
    // true for an edit that was not touched, so merely passing through the sum edit runs its
    // calculation as well.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        for (const TBinding& b : FBindings)
            if (b.Edit == edit && CommitEdit(b))
                EditExited(edit);
    });
}

// Copies field values into the edits, for one set or, with null, for the lot. An edit the user has
// typed in is passed over, so a refresh does not destroy text that is not stored yet. Edits of a
// set without records keep their old text.
void TCustomDocumentForm::ShowBoundValues(const TDnDataSet* only)
{
    for (const TBinding& b : FBindings) {
        if ((only && b.Set != only) || b.Edit->isModified() || b.Set->RecordCount() == 0)
            continue;
        const cds::Value v = b.Set->GetFieldValue(b.Key);
        cds::Field* f = b.Set->ctClientDataSet1->FindField(b.Key.mid(1));
        QString text;
        if (f && IsDateField(f)) {
            // A date column without a value holds the zero date: shown empty.
            text = FormatDateText(true, v.toDate());
        } else if (f && f->DataType() == cds::FieldType::Float) {
            // Amounts and rates appear with two decimals and a point, so 1234.5 reads 1234.50 and
            // 1.239 reads 1.24. Only the display is rounded: the modified mark is off afterwards,
            // and CommitEdit writes nothing for such an edit.
            text = QString::number(v.toDouble(), 'f', 2);
        } else {
            text = DataLayer::ValueText(v).trimmed();
        }
        b.Edit->setText(text);
        b.Edit->setModified(false);
    }
}

void TCustomDocumentForm::ShowValues()
{
    ShowBoundValues(nullptr);
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!journal || journal->RecordCount() == 0)
        return;
    for (auto it = FChecks.cbegin(); it != FChecks.cend(); ++it) {
        const bool on = DataLayer::ValueText(journal->GetFieldValue(it.value())).trimmed() == QStringLiteral("1");
        // BindCheck listens to clicked, which setChecked does not emit, so refreshing a box does
        // not write to the journal record.
        if (it.key()->isChecked() != on)
            it.key()->setChecked(on);
    }
    if (HasColumn(journal, QStringLiteral("VIDUCH_")))
        ctDBComboBoxVidUch->setCurrentText(DataLayer::ValueText(journal->GetFieldValue(QStringLiteral("_VIDUCH_"))).trimmed());
    for (TEnumChoiceFrame* f : {ctEnumChoiceFrameUA, ctEnumChoiceFrameCur})
        if (f->DataSet())
            f->FieldGetText();
}

// Checks the text against the type of its column and stores it in the data set in memory; the
// database is reached only by the write command. An untouched edit passes at once. A refused text
// stays in the edit, still marked as modified, the focus goes back there, and false tells the
// caller to stop its writing, posting or change of row.
bool TCustomDocumentForm::CommitEdit(const TBinding& b)
{
    if (!b.Edit->isModified())
        return true;
    cds::Field* f = b.Set->ctClientDataSet1->FindField(b.Key.mid(1));
    const QString text = b.Edit->text().trimmed();
    cds::Value value;
    auto refuse = [&](const QString& message) {
        ShowMessageBox(message, QStringLiteral("Контроль документа"), MB_ICONERROR);
        b.Edit->setFocus();
        b.Edit->selectAll();
        return false;
    };
    if (f && IsDateField(f)) {
        // An empty text leaves the value null, so clearing the edit clears the date instead of
        // being refused.
        if (!text.isEmpty()) {
            const QDate d = QDate::fromString(text, DnShortDateFormat);
            if (!d.isValid())
                return refuse(QStringLiteral("Неверная дата: \"") + text + QStringLiteral("\"!"));
            value = cds::Value(d);
        }
    } else if (f && IsNumericType(f->DataType())) {
        // Spaces and thousand separators go before a comma becomes the decimal point; the other
        // way round a comma used as separator would turn into a point. So 1 234,50 becomes
        // 1234.50. An empty text passes as 0.
        QString t = text;
        t.remove(QLatin1Char(' '));
        t.remove(cds::ThousandSeparator());   // as the typing hook shows the number
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = t.isEmpty();
        const double d = t.isEmpty() ? 0.0 : t.toDouble(&ok);
        if (!ok)
            return refuse(QStringLiteral("Неверное число: \"") + text + QStringLiteral("\"!"));
        // Fifteen significant digits are what a stored amount keeps exactly.
        if (!std::isfinite(d) || std::fabs(d) >= 1e13)
            return refuse(QStringLiteral("Слишком большое число: \"") + text + QStringLiteral("\"!"));
        // The data set allows the column no number beyond the bounds of its width.
        if (const QString refusal = ColumnRange::Refusal(b.Set, b.Key, text, d); !refusal.isEmpty())
            return refuse(refusal);
        // A fraction that gets this far for an integer column is rounded, with halves going away
        // from zero: 2.5 is stored as 3 and -2.5 as -3.
        value = f->DataType() == cds::FieldType::Integer ? cds::Value(qint64(std::llround(d))) : cds::Value(d);
    } else {
        if (f && f->Size() > 0 && text.size() > f->Size())
            return refuse(QStringLiteral("Слишком длинный текст: не более %1 знаков!").arg(f->Size()));
        value = cds::Value(b.Set->PadValue(b.Key, text));
    }
    b.Set->Edit();
    b.Set->SetFieldValue(b.Key, value);
    b.Set->Post();
    // The mark is dropped only now that the value is stored. If it stayed, ShowBoundValues would
    // go on passing the edit over and its formatted value would not appear.
    b.Edit->setModified(false);
    // A form over a manual entry has no document of its own to name the window.
    if (Document && (b.Key == QStringLiteral("_DOCNUM_") || b.Key == QStringLiteral("_DOCDATE_")))
        setWindowTitle(DocumentCaption(Document));
    return true;
}

// Stops at the first refused edit, so the user gets one message at a time. Edits before it in the
// list are stored already, which is harmless, as a second call finds them unmodified.
bool TCustomDocumentForm::CommitEdits()
{
    for (const TBinding& b : FBindings)
        if (!CommitEdit(b))
            return false;
    return true;
}

void TCustomDocumentForm::keyPressEvent(QKeyEvent* e)
{
    if (!HandleKey(e->key(), e->modifiers()))
        TCustomMDIForm::keyPressEvent(e);
}

// Returns true when the key has been used; otherwise keyPressEvent hands it to the base class. The
// keypad mark is left out when the modifiers are compared. Page keys without a modifier change the
// row, but only on the row page; what follows needs Alt alone.
bool TCustomDocumentForm::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool hasRows = Document && Document->Rows;
    const int pages = ctPageControl->count();
    auto page = [this](int index) {
        // A hidden or missing tab gives false, so the key for a page this document does not show
        // counts as not handled.
        if (index < 0 || index >= ctPageControl->count() || !ctPageControl->isTabVisible(index))
            return false;
        ctPageControl->setCurrentIndex(index);
        return true;
    };
    // The grid's editor mode by the keypad's plus.
    if (key == Qt::Key_Plus && (modifiers & Qt::KeypadModifier) && ctDBGrid->hasFocus()) {
        ctDBGrid->edit(ctDBGrid->currentIndex());
        return true;
    }
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier &&
        ctPageControl->currentIndex() == RowPageIndex) {
        if (key == Qt::Key_PageUp)
            cmdCustomPriorExecute();
        else
            cmdCustomNextExecute();
        return true;
    }
    if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    switch (key) {
    case Qt::Key_F1:
        return page(0);
    case Qt::Key_F2:
        if (hasRows) {
            page(GridPageIndex);
            ctDBGrid->setFocus();
            return true;
        }
        // Without rows the numbers depend on how many tabs there are: with exactly four, Alt+F2
        // opens index 3, the information page; with another number it tries index 1. Hidden tabs
        // count too, since count() includes them.
        return page(pages == 4 ? 3 : 1);
    case Qt::Key_F3:
        return hasRows ? page(RowPageIndex) : (pages > 4 && page(4));
    case Qt::Key_F4:
        // Handled with rows: the window stays open.
        return hasRows && (page(ctPageControl->indexOf(ctTabSheetInfo)) || true);
    case Qt::Key_F5:
        return hasRows && pages > 4 && page(4);
    default:
        return false;
    }
}

// Sees the events of the bound edits, of the grid with its viewport and of the cell editors.
// Returning true swallows an event. The test at the top comes first because the code below uses
// the grid without asking again, and because handlers must not run while the destructor takes the
// form apart.
bool TCustomDocumentForm::eventFilter(QObject* watched, QEvent* e)
{
    if (!ctDBGrid || FDestroying)
        return TCustomMDIForm::eventFilter(watched, e);
    // The grid's cell editor is watched as well.
    if (watched == ctDBGrid->viewport() && e->type() == QEvent::ChildAdded) {
        // ChildAdded arrives while the child is still being constructed, so it is asked only
        // whether it is a widget. A cast to the concrete editor class could fail at this moment.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
        return false;
    }
    if (watched == ctDBGrid->viewport() && e->type() == QEvent::MouseButtonPress)
        FGridFocusedAtPress = ctDBGrid->hasFocus();
    // A press is looked at before the edit gets it, so that EditKeyPress can drop or replace the
    // character. A release comes after the edit has taken the character, which is when EditKeyUp
    // can reformat the number.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
                                                       BoundField(edit)) {
        if (e->type() == QEvent::KeyRelease)
            EditKeyUp(edit);
        else if (EditKeyPress(edit, static_cast<QKeyEvent*>(e)))
            return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool cellEditor = watched->parent() == ctDBGrid->viewport();
        // Keys of the grid and of its cell editor are both tried as reference keys. Only keys on
        // the grid itself go on to ctDBGridKeyDown and to the Enter shortcut, because within a
        // cell editor Tab, Down and Enter belong to the editing.
        if (watched == ctDBGrid || cellEditor) {
            if (HandleGridCellKey(key->key(), key->modifiers()))
                return true;
            if (watched == ctDBGrid) {
                if (ctDBGridKeyDown(key->key()))
                    return true;
                // Enter on the grid outside grid-edit mode edits the row on its page.
                if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !ctDBGrid->IsEditing() && Document &&
                    !Document->GridEditMode) {
                    cmdCustomEditExecute();
                    return true;
                }
            }
            return TCustomMDIForm::eventFilter(watched, e);
        }
        // Ctrl+Space chooses a description for the description edits of a document with rows.
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier) && HeaderCommands && Document && Document->Rows &&
            (watched == ctDBEditDocDescr || watched == ctDBEditDocDescrInJournal)) {
            HeaderCommands->ctSpeedButtonDocDescrClick(watched == ctDBEditDocDescrInJournal);
            return true;
        }
    }
    // Enter in an edit moves the focus on, as Tab does.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(watched)) {
            // The text is committed before the focus moves, so a refused value keeps the focus in
            // its edit. Enter is swallowed in both cases and does not reach the form.
            for (const TBinding& b : FBindings)
                if (b.Edit == watched && !CommitEdit(b))
                    return true;
            focusNextChild();
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

void TCustomDocumentForm::SetListLink(TJournalDoc* list)
{
    ListLink = list;
    ListName = list ? list->objectName() : QString();
}

// The rows follow the header: when that is read-only they count as read-only too, even if their
// own set could be written. A document without rows gives true as well.
bool TCustomDocumentForm::RowsReadOnly() const
{
    return !Document || !Document->Rows || Document->Rows->ctClientDataSet1->ReadOnly() || HeaderReadOnly();
}

bool TCustomDocumentForm::EditChangedSums(TDnDataSet* set, const TSumChanges& changes, double (*round)(const char*, double))
{
    bool edited = false;
    for (const auto& [key, values] : changes) {
        const QByteArray column = QByteArray(key).mid(1);
        if (!set->Columns.FindByName(QString::fromLatin1(column)) ||
            round(column.constData(), values.first) == round(column.constData(), values.second))
            continue;
        if (!edited)
            set->Edit();
        edited = true;
        set->SetFieldValue(QString::fromLatin1(key), cds::Value(round(column.constData(), values.second)));
    }
    return edited;
}

// Calls eachRow on the rows one after the other with the bound controls switched off, then goes
// back to the row number that was current. The callback must leave the cursor where it is, because
// Next goes on from there. If given, the walking flag is true during the walk, so handlers can
// tell it from a move by the user.
void TCustomDocumentForm::WalkRows(const std::function<void()>& eachRow, bool* walking)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows)
        return;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const int current = c->RecNo();
    {
        // The destructor of this guard turns the controls on again and lowers the flag even when
        // eachRow throws. It runs at the end of the inner block, so the return to the old row
        // happens with live controls and the bound views follow it.
        struct TWalk
        {
            cds::ClientDataSet* Set;
            bool* Flag;
            ~TWalk()
            {
                Set->EnableControls();
                if (Flag)
                    *Flag = false;
            }
        } walk{c, walking};
        if (walking)
            *walking = true;
        c->DisableControls();
        for (c->First(); !c->Eof(); c->Next())
            eachRow();
    }
    c->SetRecNo(current);
}

// A missing document or header counts as read-only. Callers that get false may therefore use both
// pointers without testing them again.
bool TCustomDocumentForm::HeaderReadOnly() const
{
    return !Document || !Document->Header || Document->Header->ctClientDataSet1->ReadOnly();
}

// A change can sit in three places: in the Modified mark, which covers changes that no data set
// shows yet, in an edit whose text is not committed, and in the change log of a data set. The form
// counts as written only when the three are clear.
bool TCustomDocumentForm::HasUnwrittenChanges() const
{
    if (Modified)
        return true;
    for (const TBinding& b : FBindings)
        if (b.Edit->isModified())
            return true;
    if (!Document)
        return false;
    for (TDnDataSet* set : {Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3, Document->Header,
                            Document->JournalRecord})
        if (set && set->HasChanges())
            return true;
    return false;
}

// Works out the state of the commands from the current page, the write protection and the
// unwritten changes. Command handlers call it before they test isEnabled, so a command is judged
// by the present state and not by the last idle step. It also does postponed work: settling the
// row on the row page and the pending change of the operation.
void TCustomDocumentForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    const bool readOnly = HeaderReadOnly();
    const bool tablePage = ctPageControl->currentIndex() == GridPageIndex;
    const bool rowPage = ctPageControl->currentIndex() == RowPageIndex;
    const bool rowsWritable = !readOnly && Document && Document->Rows;
    cmdCustomElementWrite->setEnabled(!readOnly && HasUnwrittenChanges());
    cmdCustomAddElement->setEnabled(tablePage && rowsWritable);
    cmdCustomDelete->setEnabled(tablePage && rowsWritable);
    cmdCustomDefNpp->setEnabled(tablePage && rowsWritable);
    const bool hasRows = Document && Document->Rows && Document->Rows->RecordCount() > 0;
    cmdCustomEdit->setEnabled(tablePage && hasRows);
    cmdCustomCopy->setEnabled(tablePage && rowsWritable && hasRows);
    // The document has to be stored completely before it can serve as a basis: an id of 0 marks a
    // new one, and unwritten changes switch the command off as well.
    cmdCustomDocOsn->setEnabled(!IsEntriesForm && !rowPage && Document && Document->JournalRecord &&
                                RefIdOf(Document->JournalValue(QStringLiteral("_ID_"))) != 0 && !HasUnwrittenChanges());
    const bool deleted = Document && Document->JournalRecord &&
                         DataLayer::ValueText(Document->JournalValue(QStringLiteral("_DEL_"))).trimmed() == QStringLiteral("1");
    // A document marked with _DEL_ cannot be posted. FPosting keeps the command off while a
    // posting is under way, so that a second one cannot start from the event loop.
    cmdCustomMakeActions->setEnabled(!readOnly && !rowPage && !deleted && !FPosting);
    cmdCustomCheckSumInDocument->setEnabled(!readOnly);
    ctBitBtnOK->setEnabled(cmdCustomElementWrite->isEnabled());
    ctBitBtnPost->setEnabled(cmdCustomMakeActions->isEnabled());
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = rowPage;
    const QWidget* page = ctPageControl->currentWidget();
    // A form may have a further page named ctTabSheetDopGridElement; it counts as a row page here,
    // though not for the commands above, which look at RowPageIndex alone.
    RowPageActive = rowPage || (page && page->objectName() == QStringLiteral("ctTabSheetDopGridElement"));
    SettleRowOnRowPage();
    // The flag is lowered before the call. HOperChanged may show a question box, whose event loop
    // can bring another idle step, and a flag still up would start the same change a second time.
    if (HOperForcePending) {
        HOperForcePending = false;
        HOperChanged(true);
    }
    // The grid's editing follows the selected column; the bottom panel hands the focus to the grid.
    if (!ctDBGrid->IsEditing())
        ctDBGrid->SetReadOnly(!GridEditingAllowed());
    if (tablePage && ctPanelBottom->hasFocus())
        ctDBGrid->setFocus();
    // The VAT controls follow the VAT box.
    const bool vatTicked = ctDBCheckBoxDocNDS->isChecked();
    // Tells whether a control has a binding as an edit or as a box. Controls without a column were
    // disabled by BindEdit or BindCheck, and the lines below must not enable them again.
    auto bound = [this](QWidget* w) {
        for (const TBinding& b : FBindings)
            if (b.Edit == w)
                return true;
        return FChecks.contains(qobject_cast<QCheckBox*>(w));
    };
    if (bound(ctDBCheckBoxDocNDS))
        ctDBCheckBoxDocNDS->setEnabled(!readOnly);
    // The VAT amount follows the sum edit, which RefreshHeaderTotalsEditable disables once the
    // table has rows; both are then totals of the rows and not typed.
    if (bound(ctDBEditDocNDS))
        ctDBEditDocNDS->setEnabled(!VATByOperation && ctDBEditDocSum->isEnabled() && vatTicked && !readOnly);
    if (bound(ctDBCheckBoxDocNDSVtc))
        ctDBCheckBoxDocNDSVtc->setEnabled(vatTicked && !readOnly);
    if (bound(ctDBEditDocNDSSt))
        ctDBEditDocNDSSt->setEnabled(vatTicked && !readOnly);
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        ctLabelActiveControlNotVisible->setText(focused->objectName());
}


bool TCustomDocumentForm::cmdWriteExecute()
{
    return cmdCustomElementWriteExecute();
}

// Writes the document: commits the edits, checks period, state and analytics, renews totals,
// stamps and links, and stores the parts in one transaction. Returns true only after a complete
// write. It is false not just for a refusal but also when there was nothing to write, so a caller
// who needs to know whether data is left has to look at the change logs, as the posting does.
bool TCustomDocumentForm::cmdCustomElementWriteExecute()
{
    if (!Document || HeaderReadOnly())
        return false;
    // Taking the focus away makes the edit in use finish, which commits its text through
    // editingFinished. CommitEdits below then deals with what is still typed but not stored.
    if (ctPanelBottom->isVisible())
        ctPanelBottom->setFocus();
    if (!CommitEdits())
        return false;
    if (!HasUnwrittenChanges())
        return false;
    TDnDataSet* journal = Document->JournalRecord;
    TAppConsole* console = AppConsole();
    if (console && !console->CheckDateInPeriod(true, false, journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), false))
        return false;
    IsWriteProcess = true;
    // Several returns follow, so the flag is lowered by the destructor of a local object instead
    // of by a line before each return.
    struct TWriteEnd
    {
        TCustomDocumentForm* Form;
        ~TWriteEnd() { Form->IsWriteProcess = false; }
    } writeEnd{this};
    // The list may stand on another document. The comparison below is skipped then, because its
    // current record says nothing about this one.
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    // Another user posted or deleted the document meanwhile: the list shows another state.
    if (ListLink && ListLink->MainDataSet && ListLink->MainDataSet->RecordCount() > 0 &&
        RefIdOf(ListLink->MainDataSet->GetFieldValue(QStringLiteral("_ID_"))) == id) {
        for (const char* flag : {"_ISPOST_", "_DEL_"}) {
            const QString key = QString::fromLatin1(flag);
            if (DataLayer::ValueText(ListLink->MainDataSet->GetFieldValue(key)).trimmed() !=
                DataLayer::ValueText(journal->GetFieldValue(key)).trimmed()) {
                ShowMessageBox(QStringLiteral("Состояние документа изменено другим пользователем!"), kPostingTitle,
                               MB_ICONERROR);
                return false;
            }
        }
    }
    if (!AgreesWithAccountPanels())
        return false;
    if (console)
        console->SyncChoiceFrames = false;
    // The totals are renewed before the change logs are read, as this step may itself change the
    // header and the journal record and has to end up in the same write.
    RecalcDocumentTotals(false);
    TDnDataSet* header = Document->Header;
    const QList<TDnDataSet*> parts = {journal, header, Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3};
    // The information text is derived from the header and stored only when it differs. Writing it
    // each time would leave a change in the journal record of a document that has none.
    if (HasColumn(journal, QStringLiteral("JINFO_")) && header->RecordCount() > 0) {
        const QString info = header->JournalInfoText();
        if (info != DataLayer::ValueText(journal->GetFieldValue(QStringLiteral("_JINFO_"))).trimmed()) {
            journal->Edit();
            journal->SetFieldValue(QStringLiteral("_JINFO_"), cds::Value(journal->PadValue(QStringLiteral("_JINFO_"), info)));
            journal->Post();
        }
    }
    for (TDnDataSet* set : parts)
        if (set && set->ctClientDataSet1->State() != cds::DataSetState::Browse)
            set->Post();
    // Link and kind are kept for the failure branch, which puts them back after CancelUpdates.
    const cds::Value connect = journal->GetFieldValue(QStringLiteral("_CONNECT_"));
    const cds::Value code = journal->GetFieldValue(QStringLiteral("_IDCODE_"));
    bool journalChanged = !journal->ctClientDataSet1->ReadOnly() && SyncJournalRecord();
    bool anyLog = false;
    for (TDnDataSet* set : parts)
        anyLog = anyLog || (set && set->HasChanges(true));
    // Date, time and user of entry are renewed only if some part has a logged change. Stamping in
    // each case would itself create the change that the next test on the journal record looks for.
    if (anyLog) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(QDate::currentDate()));
        journal->SetFieldValue(QStringLiteral("_INPTIME_"),
                               cds::Value(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
        if (console)
            journal->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(console->CurrentUserId()));
        journal->Post();
    }
    if (journal->HasChanges(true)) {
        journalChanged = true;
        // Only an empty time is filled in, so a time that was typed or stored by an earlier write
        // stays.
        if (DataLayer::ValueText(journal->GetFieldValue(QStringLiteral("_DOCTIME_"))).trimmed().isEmpty()) {
            journal->Edit();
            journal->SetFieldValue(QStringLiteral("_DOCTIME_"),
                                   cds::Value(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
            journal->Post();
        }
    }
    // Every part points at the journal record.
    const cds::Value journalId = journal->GetFieldValue(QStringLiteral("_ID_"));
    // Further parts are walked only if they have changes, the header in each case. Records that
    // already carry the right id are left alone, which keeps them out of the change log.
    for (TDnDataSet* set : {header, Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3}) {
        if (!set || (!set->HasChanges(true) && set != header) || !HasColumn(set, QStringLiteral("CONNECT_")))
            continue;
        cds::ClientDataSet* c = set->ctClientDataSet1;
        const cds::Bookmark mark = c->GetBookmark();
        // The set's own First keeps the bound views still through the walk.
        for (set->First(); !c->Eof(); c->Next())
            if (RefIdOf(set->GetFieldValue(QStringLiteral("_CONNECT_"))) != RefIdOf(journalId)) {
                set->Edit();
                set->SetFieldValue(QStringLiteral("_CONNECT_"), journalId);
                set->Post();
            }
        if (c->BookmarkValid(mark))
            c->GotoBookmark(mark);
    }
    // Under the numbering lock: the number checked, the numerator advanced and every part written
    // in one transaction. A refused number writes nothing and leaves a new proposal in the field.
    QList<int> before;
    for (TDnDataSet* set : parts)
        before << (set ? set->ChangeCount() : 0);
    const bool written = WriteNumberedDocument(Document);
    if (!written) {
        QList<int> after;
        for (TDnDataSet* set : parts)
            after << (set ? set->ChangeCount() : 0);
        // Equal counts mean that the write stopped before a log was merged, so the changes stay
        // for another try. If the counts 1, 1, 3 for journal, header and rows have become 0, 1, 3,
        // the journal's log was merged and the branch below has to undo it. Missing parts count as
        // 0 in both lists, so the positions match.
        if (after != before) {
            // The database refused a part: the transaction took everything back, and the change
            // logs that were already merged no longer tell what is stored; the link and kind of the
            // journal record come back as they were.
            for (TDnDataSet* set : parts)
                if (set)
                    set->CancelUpdates();
            if (journal->RecordCount() > 0) {
                journal->Edit();
                journal->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
                journal->SetFieldValue(QStringLiteral("_IDCODE_"), code);
                journal->Post();
            }
        }
        // Without the mark ShowValues may replace the typed number with the one now in the field;
        // an edit still marked as modified would be passed over.
        ctDBEditDocNum->setModified(false);
        ShowValues();
        if (ctDBEditDocNum->isEnabled())
            ctDBEditDocNum->setFocus();
        return false;
    }
    Modified = false;
    for (const TBinding& b : FBindings)
        b.Edit->setModified(false);
    const int writtenId = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    if (writtenId != 0)
        Document->LoadDocumentById(writtenId);
    Document->ConnectId = writtenId;
    if (journalChanged)
        UpdateListRow();
    // Only a document that was opened for editing and whose journal record changed brings its
    // entries into line with the header.
    if (Document->OpenMode == domEdit && journalChanged)
        Document->SyncEntriesWithHeader();
    ShowValues();
    setWindowTitle(DocumentCaption(Document));
    // A new document written is known by its id from now on: opening another new document makes a
    // window of its own instead of bringing this one to the front.
    if (writtenId != 0) {
        const QString id = QString::number(writtenId);
        Document->WindowName = Document->JournalDoc
                                   ? MakeWindowName(Document->JournalDoc->WindowName, QStringLiteral("DOCUMENT"), id)
                                   : MakeWindowName(QStringLiteral("DOCUMENT"), id);
        RenameWindow(Document->WindowName);
    }
    return true;
}

void TCustomDocumentForm::UpdateListRow()
{
    // The list shows the document's journal record without writing it again.
    if (!ListLink || !ListLink->MainDataSet || !Document)
        return;
    TDnDataSet* list = ListLink->MainDataSet;
    const int id = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    // A document that the list does not hold is left out: this step renews a row and does not add
    // one.
    if (!list->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault))
        return;
    // Logging is off for the copy only. With it on, the list would count the row as a change of
    // its own that still has to be written. The two calls have to stay a pair around the copy.
    list->ctClientDataSet1->SetLogChanges(false);
    list->CopyRecordFrom(Document->JournalRecord, false, true, false, false, false, false, false, true);
    list->ctClientDataSet1->SetLogChanges(true);
}

// The argument works against the name: false locks the list's window and true gives it back, as
// IsLocked takes the opposite of enable. A form over entries or without a list has no window to
// lock and returns at once.
void TCustomDocumentForm::SetListWindowBusy(bool enable)
{
    if (IsEntriesForm || !ListLink)
        return;
    if (QWidget* list = FindMDIChildHandle(ListLink->WindowName, false))
        if (auto* window = qobject_cast<TCustomMDIForm*>(list)) {
            window->IsLocked = !enable;
            QueueWindowStateMessage(window, enable, !enable);
        }
    WindowServices()->PostWindowStateMessages(true);
}

// Posting works on the stored document, so open changes are written first. Whether that succeeded
// is read from the change logs of the parts: a log that still holds something stops the posting
// with a message. A document whose id is still 0 afterwards is not posted either.
bool TCustomDocumentForm::cmdCustomMakeActionsExecute()
{
    ApplicationEvents1Idle();
    if (!Document || !cmdCustomMakeActions->isEnabled())
        return false;
    if (!CommitEdits())
        return false;
    TDnDataSet* journal = Document->JournalRecord;
    TAppConsole* console = AppConsole();
    if (console && !console->CheckDateInPeriod(true, false, journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), false))
        return false;
    if (HasUnwrittenChanges())
        cmdWriteExecute();
    for (TDnDataSet* set : {Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3, Document->Header, journal})
        if (set && set->HasChanges(true)) {
            ShowMessageBox(QStringLiteral("Документ не проведен - не удалось записать информацию!"), kPostingTitle,
                           MB_ICONERROR);
            return false;
        }
    if (RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))) == 0)
        return false;
    // The form can be destroyed while Post runs. The pointer turns null then and no member may be
    // touched any more, which is also why the document is kept in a local variable for the call.
    QPointer<TCustomDocumentForm> self(this);
    // As long as this is set, FormCloseQuery refuses to close, the idle step keeps the posting
    // command off and the destructor leaves the document's deletion to the event loop.
    FPosting = true;
    QueueWindowStateMessage(this, false, true);
    WindowServices()->PostWindowStateMessages(true);
    SetListWindowBusy(false);
    auto* protocol = dynamic_cast<TJournalProtocol*>(ShellServices()->SessionProtocol());
    // The row of this entry is passed to the entry made after a successful posting and links the
    // two. Without a protocol it stays at -1.
    const int protocolRow =
        protocol ? protocol->LogDocumentEvent({journal, Document->Kind, -1}, 6, 1, -1) : -1;
    TDocument* document = Document;
    const bool posted = document->Post(true, true, false, false, true);
    if (posted && protocol)
        protocol->LogDocumentEvent({}, 7, 1, protocolRow);
    if (!self) {
        // The form went while the document was being posted; the document goes with it now.
        return posted;
    }
    // The locks come off after a failed posting too; only a successful one goes on to renew the
    // list and close the form.
    FPosting = false;
    SetListWindowBusy(true);
    QueueWindowStateMessage(this, true, true);
    WindowServices()->PostWindowStateMessages(true);
    if (!posted)
        return false;
    UpdateListRow();
    cmdCustomElementExitExecute();
    return true;
}

void TCustomDocumentForm::cmdCustomElementExitExecute()
{
    ApplicationEvents1Idle();
    close();
}

void TCustomDocumentForm::cmdCustomRefreshExecute()
{
    ApplicationEvents1Idle();
    // The write command is enabled exactly when a writable document has unwritten changes, and
    // reading the document again would lose them. The idle step just above has brought that state
    // up to date.
    if (!Document || cmdCustomElementWrite->isEnabled())
        return;
    Document->RefreshDocument();
    ShowValues();
}




bool TCustomDocumentForm::FormCloseQuery()
{
    // A document being posted keeps its form.
    if (FPosting || !TCustomMDIForm::FormCloseQuery())
        return false;
    // The state of the write command answers whether there is something to save, so it is renewed
    // before it is passed on. With a read-only header it is off.
    ApplicationEvents1Idle();
    return AskToSaveChanges(cmdCustomElementWrite->isEnabled(), [this] { return cmdWriteExecute(); });
}

// ---------------------------------------------------------------------------------------------
// Business operation, accounts and analytics

namespace {

// Column suffixes of the account sides. The order is used: mid(0, 4) takes the sides without XS,
// which ApplyHOperAccounts adds by itself for tables that have IDACCXS_.
const QStringList kSides = {QStringLiteral("BS"), QStringLiteral("KS"), QStringLiteral("DS"), QStringLiteral("NS"),
                            QStringLiteral("XS")};

QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

bool IsOne(const cds::Value& v)
{
    return Text(v) == QStringLiteral("1");
}

// A null value counts as 0, so sums can be built over fields that were not filled in.
double Amount(const cds::Value& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// The columns of a side: the account and its five analytics.
QString AccountKey(const QString& side)
{
    return QStringLiteral("_IDACC") + side + QLatin1Char('_');
}

// Builds the key of one analytic, for example _IDANL3KS_ for level 3 of side KS.
QString AnalitKey(int level, const QString& side)
{
    return QStringLiteral("_IDANL%1%2_").arg(level).arg(side);
}

// The values of one element of a book by its id, keyed "_COLUMN_"; empty when there is none.
QHash<QString, cds::Value> ElementValues(const QString& tableKey, int id)
{
    QHash<QString, cds::Value> values;
    if (id == 0)
        return values;
    // The book is opened for this one element, so each call may cost a query. OperationValue keeps
    // the result for the operation, whose values are asked for many times.
    TDnDataSet book(nullptr, tableKey);
    if (!book.IsReady)
        return values;
    book.AddCondition(QStringLiteral("ID_ = %1").arg(id), true);
    if (book.Open() && book.RecordCount() > 0) {
        cds::ClientDataSet* c = book.ctClientDataSet1;
        for (int i = 0; i < c->FieldCount(); ++i)
            values.insert(QLatin1Char('_') + c->Fields(i)->FieldName().toUpper(), c->Fields(i)->AsValue());
    }
    return values;
}

}  // namespace

// Reads a column of the journal record's operation through a cache of one element. The cache is
// filled again when the id differs from FOperationId, and also while it is empty, because the
// constructor sets the id without loading values. Without an operation the result is a null value.
// A call may move FOperationId, which HOperChanged has to allow for.
cds::Value TCustomDocumentForm::OperationValue(const QString& key)
{
    const int id = Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))) : 0;
    if (id != FOperationId || (id != 0 && FOperation.isEmpty())) {
        FOperation.clear();
        FOperationId = id;
        FOperation = ElementValues(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), id);
    }
    return FOperation.value(key);
}

// Finds a frame by its object name: side BS means ctAnalitFrameBS in the heading and
// ctAnalitFrameEltBS on the row page. A frame with another name is not reached by the code that
// goes through the sides. The result is null when the form has no frame for the side.
TAnalitFrame* TCustomDocumentForm::SideFrame(const QString& side, bool isRow) const
{
    return findChild<TAnalitFrame*>((isRow ? QStringLiteral("ctAnalitFrameElt") : QStringLiteral("ctAnalitFrame")) + side);
}

// Follows a choice in the operation box. The default account, the VAT rule and the owner of the
// sub-operation box are renewed in each case. Clearing the table and filling the accounts need a
// different operation or force, which is how a changed source of financing gets its accounts
// although the operation stayed the same.
void TCustomDocumentForm::HOperChanged(bool force)
{
    if (!Document || !Document->JournalRecord)
        return;
    TDnDataSet* journal = Document->JournalRecord;
    // Has to be taken before OperationValue is called below: that call moves FOperationId to the
    // new operation, and the comparison further down would then find no difference.
    const int before = FOperationId;
    if (journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDHOPER_")));
    const bool writable = !journal->ctClientDataSet1->ReadOnly();
    const int defaultAccount = RefIdOf(OperationValue(QStringLiteral("_IDACCFKS_")));
    if (writable && HasColumn(journal, QStringLiteral("IDACCOPER_")) &&
        RefIdOf(journal->GetFieldValue(QStringLiteral("_IDACCOPER_"))) != defaultAccount) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_IDACCOPER_"), cds::Value(defaultAccount));
        journal->Post();
    }
    // A journal record that cannot be written counts as VAT by operation, as in the constructor,
    // so the amount stays closed for typing.
    VATByOperation = !writable || (id != 0 && IsOne(OperationValue(QStringLiteral("_ISCNTNDS_"))));
    if (auto* sub = findChild<TEnumChoiceFrame*>(QStringLiteral("ctEnumChoiceFramePOper")))
        sub->SetOwnerId(id);
    if (!force && id == before)
        return;
    Modified = true;
    // The rows stay with No and Cancel alike; the operation's sides apply either way.
    AskClearTableParts(false);
    // The frames are shown or hidden before the accounts are applied, because ApplyHOperAccounts
    // passes hidden frames over. It is then called for the heading first and for the current row
    // second.
    SetupAnalitFrames(false);
    ApplyHOperAccounts(false, true, false, false, false, false);
    ApplyHOperAccounts(false, true, true, false, false, false);
}

// Shows the account frames that the operation's flags ask for and records the result in the Check
// fields of the document. With isRow only the row frames are settled; without it the heading is
// done as well, after its Check fields have been reset.
void TCustomDocumentForm::SetupAnalitFrames(bool isRow)
{
    if (!Document)
        return;
    TDocument* d = Document;
    if (!isRow)
        d->CheckHeaderKS = d->CheckHeaderBS = d->CheckHeaderDS = d->CheckHeaderNS = d->CheckHeaderXS = false;
    d->CheckRowsKS = d->CheckRowsBS = d->CheckRowsDS = d->CheckRowsNS = false;
    d->CheckRowsZT = findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameEltZt")) != nullptr;
    d->CheckRowsNZT = findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameEltNUZt")) != nullptr;
    const int hoper = RefIdOf(d->JournalValue(QStringLiteral("_IDHOPER_")));
    const bool taxAccounting = AppConsole() && AppConsole()->GeneralOption(QStringLiteral("_ISNU_")).trimmed() == QStringLiteral("1");
    // The operation of the table: the sub-operation of the current row on the row page.
    bool chosen = hoper != 0;
    auto flag = [this](const char* key) { return IsOne(OperationValue(QString::fromLatin1(key))); };
    const bool simplified = taxAccounting && TNUchet::IsSimplifiedRegime(RefIdOf(d->JournalValue(QStringLiteral("_IDURL_"))));
    // Where the rows have a sub-operation column, a row without one shows none of the four row
    // frames even if the heading has an operation. Which frames a row with a sub-operation shows
    // is still read from the operation of the heading.
    if (isRow && d->Rows && d->Rows->RecordCount() > 0 && HasColumn(d->Rows, QStringLiteral("IDPOPER_")))
        chosen = RefIdOf(d->Rows->GetFieldValue(QStringLiteral("_IDPOPER_"))) != 0;
    // A frame that is missing or has no data set counts as not shown, whatever the flag says, so
    // the Check fields do not claim a side that the form cannot display.
    auto show = [](TAnalitFrame* f, bool on) {
        if (!f || !f->DataSet())
            return false;
        f->setHidden(!on);
        return on;
    };
    d->CheckRowsBS = show(ctAnalitFrameEltBS, chosen && flag("_ISBALGVIS_"));
    d->CheckRowsKS = show(ctAnalitFrameEltKS, chosen && flag("_ISCORGVIS_"));
    d->CheckRowsDS = show(ctAnalitFrameEltDS, chosen && flag("_ISDOPGVIS_"));
    d->CheckRowsNS = show(ctAnalitFrameEltNS, taxAccounting && !simplified && chosen && flag("_ISNUGVIS_"));
    if (isRow)
        return;
    // Entries show the first two sides even without an operation; documents of another kind need
    // one for it.
    const bool entries = d->Kind == QStringLiteral("ПРОВОДКА");
    d->CheckHeaderBS = show(ctAnalitFrameBS, entries || hoper != 0);
    d->CheckHeaderKS = show(ctAnalitFrameKS, entries || hoper != 0);
    d->CheckHeaderDS = show(ctAnalitFrameDS, hoper != 0 && flag("_ISDOPVIS_"));
    d->CheckHeaderNS = show(ctAnalitFrameNS, taxAccounting && hoper != 0 && flag("_ISNUVIS_"));
    if (TAnalitFrame* xs = SideFrame(QStringLiteral("XS"), false))
        d->CheckHeaderXS = !xs->isHidden();
}

// Narrows the account choice of the frames and fills in the operation's accounts, for the heading
// or the current row. With setupOnly or filterOnly it stops after the filters. Without replace
// only empty sides are filled; with it an account already there gives way. With
// skipSidesWithAccount a side that has an account is left alone, filter included. A read-only
// journal record ends the method, and so does a missing operation unless the document is an entry.
void TCustomDocumentForm::ApplyHOperAccounts(bool setupOnly, bool replace, bool isRow, bool fromSubOperation,
                                             bool filterOnly, bool skipSidesWithAccount)
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    const bool entries = Document->Kind == QStringLiteral("ПРОВОДКА");
    if (RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))) == 0 && !entries)
        return;
    TDnDataSet* target = isRow ? Document->Rows : Document->Header;
    if (!target)
        return;
    TAppConsole* console = AppConsole();
    // Entries work with two sides, other kinds with four, and XS joins where the table has its
    // column. NS drops out again unless _ISNU_ is 1, also when there is no console to ask.
    QStringList sides = entries ? QStringList{QStringLiteral("BS"), QStringLiteral("KS")} : kSides.mid(0, 4);
    if (HasColumn(target, QStringLiteral("IDACCXS_")))
        sides << QStringLiteral("XS");
    if (!console || console->GeneralOption(QStringLiteral("_ISNU_")).trimmed() != QStringLiteral("1"))
        sides.removeAll(QStringLiteral("NS"));
    QString ifin = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    const bool dropIfin = console && console->GeneralOption(QStringLiteral("_ONLYBTAKT_")).trimmed() == QStringLiteral("1") &&
                          IsOne(OperationValue(QStringLiteral("_NOIFINBS_")));
    // The sub-operation of the current row, when asked for.
    QHash<QString, cds::Value> sub;
    if (fromSubOperation && isRow && target->RecordCount() > 0 && HasColumn(target, QStringLiteral("IDPOPER_")))
        sub = ElementValues(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), RefIdOf(target->GetFieldValue(QStringLiteral("_IDPOPER_"))));
    bool touched = false;
    for (const QString& side : sides) {
        if (side == QStringLiteral("BS") && dropIfin)
            ifin.clear();
        // The template values of the side.
        int account = 0, limit = 0;
        QString codes;
        std::array<int, 5> analits{};
        if (!entries) {
            // Takes the way of reading as an argument, so one piece of code serves the operation
            // and the sub-operation. It sets the account and the five analytics together.
            auto fill = [&](auto value) {
                account = RefIdOf(value(AccountKey(side)));
                for (int n = 1; n <= 5; ++n)
                    analits[n - 1] = RefIdOf(value(AnalitKey(n, side)));
            };
            auto ofOperation = [this](const QString& key) { return OperationValue(key); };
            auto ofSub = [&sub](const QString& key) { return sub.value(key); };
            // A sub-operation counts for a side only if it names an account there. Its empty
            // analytics are then filled level by level from the operation: 12, 0, 0 from the
            // sub-operation and 5, 8, 0 from the operation give 12, 8, 0. Without such an account
            // the side comes from the operation alone.
            if (!sub.isEmpty() && RefIdOf(sub.value(AccountKey(side))) != 0) {
                fill(ofSub);
                for (int n = 1; n <= 5; ++n)
                    if (analits[n - 1] == 0)
                        analits[n - 1] = RefIdOf(OperationValue(AnalitKey(n, side)));
            } else {
                fill(ofOperation);
            }
            const QString limitKey = QStringLiteral("_IDACCF") + side + QLatin1Char('_');
            const QString codesKey = QStringLiteral("_ACCDO") + side + QLatin1Char('_');
            // Limit and code list fall back to the operation separately, so one may come from the
            // sub-operation and the other from the operation.
            limit = RefIdOf(sub.value(limitKey));
            if (limit == 0)
                limit = RefIdOf(OperationValue(limitKey));
            codes = Text(sub.value(codesKey));
            if (codes.isEmpty())
                codes = Text(OperationValue(codesKey));
            // The template account is exchanged for the one that belongs to the document's source
            // of financing. The XS side of this one kind is exempt and keeps the account as the
            // template names it.
            const bool assetSale = side == QStringLiteral("XS") && Document->Kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС");
            if (!assetSale && account != 0 && console && !ifin.isEmpty())
                account = console->AccountForFinancingSourceId(account, ifin);
        }
        TAnalitFrame* frame = SideFrame(side, isRow);
        if (!frame || frame->isHidden() || !frame->DataSet())
            continue;
        if (skipSidesWithAccount && frame->ctAccountFrame->FieldValue() != 0)
            continue;
        if (setupOnly || replace || filterOnly) {
            // The source of financing normally narrows the filter as well. It is left out in two
            // cases: for XS of РЕАЛИЗАЦИЯ_ОС, and for BS in rows of АВАНСОВЫЙ_ОТЧЕТ whose
            // _TYPEOPER_ is 4.
            bool noIfin = side == QStringLiteral("XS") && Document->Kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС");
            noIfin = noIfin || (side == QStringLiteral("BS") && Document->Kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ") && isRow &&
                                target->RecordCount() > 0 && HasColumn(target, QStringLiteral("TYPEOPER_")) &&
                                Text(target->GetFieldValue(QStringLiteral("_TYPEOPER_"))) == QStringLiteral("4"));
            // A list of account codes takes precedence; the limit account is used only when there
            // is no list.
            if (!codes.isEmpty())
                frame->FilterAccountsByCodes(codes, noIfin ? QString() : ifin);
            else
                frame->FilterAccountsUnder(limit, noIfin ? QString() : ifin);
        }
        if (entries || setupOnly || filterOnly)
            continue;
        // With replace and no sub-operation asked for, a side for which the template names nothing
        // is emptied, as account 0 is then written. A limit or a code list without an account
        // leads to 0 in the same way, but only with replace; otherwise the next test leaves the
        // side as it is.
        const bool anyTemplate = account != 0 || limit != 0 || !codes.isEmpty();
        if (!anyTemplate && (fromSubOperation || !replace))
            continue;
        if (account == 0 && !replace)
            continue;
        if (target->RecordCount() == 0 && target->ctClientDataSet1->State() != cds::DataSetState::Insert)
            continue;
        // A row whose number is still 0 gets no accounts. cmdCustomAddElementExecute therefore
        // gives a new row its number before it calls this method.
        if (isRow && HasColumn(target, QStringLiteral("NPP_")) && RefIdOf(target->GetFieldValue(QStringLiteral("_NPP_"))) == 0)
            continue;
        const int current = RefIdOf(target->GetFieldValue(AccountKey(side)));
        if (current != 0 && (!replace || current == account))
            continue;
        // The new account is stored and taken over by the frame first, and the template's
        // analytics are written last, so they are what remains in the record. A level at 0 in the
        // template is not written and keeps what the frame left there.
        target->Edit();
        target->SetFieldValue(AccountKey(side), cds::Value(account));
        frame->ClearChangedAnalits(current, account);
        frame->KeepAnalitsOnce = true;
        frame->AccountChanged();
        frame->ctAccountFrame->SyncToID(account);
        for (int n = 1; n <= 5; ++n)
            if (analits[n - 1] != 0 && HasColumn(target, AnalitKey(n, side).mid(1)))
                target->SetFieldValue(AnalitKey(n, side), cds::Value(analits[n - 1]));
        touched = true;
    }
    if (filterOnly && touched && target->ctClientDataSet1->State() == cds::DataSetState::Browse)
        target->Edit();
    // One Post serves the sides together. It also closes an edit that was already open on the set
    // when the method was called.
    if (target->ctClientDataSet1->State() != cds::DataSetState::Browse)
        target->Post();
}

namespace {

// The book whose elements a reference field of the document holds; empty for other fields.
QString BookOfField(const QString& key, const QString& nomKind)
{
    static const QHash<QString, QString> books = {
        {QStringLiteral("_IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ")},
        {QStringLiteral("_IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")},
        {QStringLiteral("_IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")},
        {QStringLiteral("_IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")},
        {QStringLiteral("_IDMOL_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ")},
        {QStringLiteral("_IDLK_"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ")},
        {QStringLiteral("_IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК")},
        {QStringLiteral("_IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ")},
        {QStringLiteral("_IDBO_"), QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА")},
        {QStringLiteral("_IDVIDBSO_"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_БЛАНКОВ_СТР_ОТЧ")},
        {QStringLiteral("_IDBSO_"), QStringLiteral("СПРАВОЧНИК.БСО")},
        {QStringLiteral("_IDVNA_"), QStringLiteral("СПРАВОЧНИК.ВНА")},
        {QStringLiteral("_IDMAT_"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")},
        {QStringLiteral("_IDOS_"), QStringLiteral("СПРАВОЧНИК.ОС")},
        {QStringLiteral("_IDDOPCODE_"), QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ")}};
    // These fields have no fixed book: the kind of item picks it, and an unknown or empty kind
    // falls back to the general one. So _IDNOM_ with ОС means СПРАВОЧНИК.ОС, and with an empty
    // kind СПРАВОЧНИК.НОМЕНКЛАТУРА.
    if (key == QStringLiteral("_IDNOM_")) {
        static const QHash<QString, QString> byKind = {{QStringLiteral("Материалы"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")},
                                                       {QStringLiteral("ОС"), QStringLiteral("СПРАВОЧНИК.ОС")},
                                                       {QStringLiteral("ВНА"), QStringLiteral("СПРАВОЧНИК.ВНА")}};
        return byKind.value(nomKind, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    }
    if (key == QStringLiteral("_IDVNOM_")) {
        static const QHash<QString, QString> byKind = {{QStringLiteral("Материалы"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ")},
                                                       {QStringLiteral("ОС"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА")}};
        return byKind.value(nomKind, QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    }
    return books.value(key);
}

// The first analytics level of the frame's account whose book is the given one; 0 when none.
int LevelOfBook(TAnalitFrame* frame, const QString& side, const QString& book)
{
    // An account describes its levels by catalogue ids, so the book's key is turned into its id
    // first. If levels 1 to 3 hold 14, 20 and 31 and the book has id 20, the result is 2. An
    // unknown book or an empty account gives 0, since an id of 0 could otherwise match an unused
    // level.
    const int catalogueId = CatalogueIdOfKey(book);
    const int account = RefIdOf(frame->DataSet()->GetFieldValue(AccountKey(side)));
    if (catalogueId == 0 || account == 0)
        return 0;
    for (int level = 1; level <= 5; ++level)
        if (AccountSubcontoKind(account, level) == catalogueId)
            return level;
    return 0;
}

}  // namespace

// Carries the value of a reference field into the matching analytic of the visible account frames,
// or with checkOnly merely compares them. A value of -1 stands for what the field holds now. With
// bsOnly only side BS is visited; with onlyEmptyBS an analytic already chosen there is kept. A
// field without a book and a set that is read-only or empty give true, as there is nothing to
// disagree with.
bool TCustomDocumentForm::SyncAnalyticsWithField(const QString& fieldKey, bool isRow, const QString& nomKind,
                                                 bool onlyEmptyBS, bool checkOnly, bool stopAtFirst, int value, bool bsOnly)
{
    const QString book = BookOfField(fieldKey, nomKind);
    if (!Document || book.isEmpty())
        return true;
    TDnDataSet* set = nullptr;
    const QString column = fieldKey.mid(1);
    if (isRow) {
        // These fields are read from the header even when the row frames are brought into line,
        // and for two kinds of document the contract is as well.
        static const QStringList headerKeys = {QStringLiteral("_IDSCLAD_"), QStringLiteral("_IDMOL_"), QStringLiteral("_IDBO_"),
                                               QStringLiteral("_IDLS_")};
        const bool contractOfHeader = fieldKey == QStringLiteral("_IDDOG_") &&
                                      (Document->Kind == QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО") ||
                                       Document->Kind == QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"));
        set = headerKeys.contains(fieldKey) || contractOfHeader ? Document->Header : Document->Rows;
    } else {
        set = HasColumn(Document->Header, column) ? Document->Header : Document->JournalRecord;
    }
    if (!set || set->ctClientDataSet1->ReadOnly() || set->RecordCount() == 0)
        return true;
    // A set without the column gives 0, which then empties the analytic or, in a check, agrees
    // with whatever stands there.
    if (value == -1)
        value = HasColumn(set, column) ? RefIdOf(set->GetFieldValue(fieldKey)) : 0;
    bool result = true;
    for (const QString& side : bsOnly ? QStringList{QStringLiteral("BS")} : kSides) {
        TAnalitFrame* frame = SideFrame(side, isRow);
        if (!frame || frame->isHidden() || !frame->DataSet() || frame->DataSet()->RecordCount() == 0)
            continue;
        const int level = LevelOfBook(frame, side, book);
        if (level == 0)
            continue;
        const int current = frame->AnalitValue(level);
        const bool keep = side == QStringLiteral("BS") && onlyEmptyBS && current != 0;
        if (!keep && current != value) {
            // In a check an empty field agrees with anything, but a filled one has to match: 0
            // against 15 passes, while 9 against 15 and 9 against an empty analytic do not.
            if (checkOnly)
                result = result && value == 0;
            else
                frame->SetAnalitValue(level, value);
        }
        // Ends the loop at the first side whose account keeps this book, whether or not its value
        // had to be changed. Sides without such a level were passed by the continue above.
        if (stopAtFirst)
            break;
    }
    return result;
}

// Answers for the fields _IDLS_ and _IDKAG_ only; another field gives false even if the account
// keeps its book.
bool TCustomDocumentForm::SideHasAnalyticFor(const QString& fieldKey, const QString& side, bool isRow)
{
    if (fieldKey != QStringLiteral("_IDLS_") && fieldKey != QStringLiteral("_IDKAG_"))
        return false;
    TAnalitFrame* frame = SideFrame(side, isRow);
    return frame && !frame->isHidden() && frame->DataSet() && frame->DataSet()->RecordCount() > 0 &&
           LevelOfBook(frame, side, BookOfField(fieldKey, QString())) != 0;
}

// ---------------------------------------------------------------------------------------------
// The table part

void TCustomDocumentForm::cmdCustomAddElementExecute()
{
    ApplicationEvents1Idle();
    if (!Document || !Document->Rows || !cmdCustomAddElement->isEnabled())
        return;
    TDnDataSet* rows = Document->Rows;
    // The number is asked for before Insert, so the new and still empty row has no influence on
    // it.
    const int npp = Document->NextRowNpp();
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), Document->JournalValue(QStringLiteral("_ID_")));
    if (HasColumn(rows, QStringLiteral("NPP_")))
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    // The header's accounts and analytics go to the new row side by side.
    for (const QString& side : kSides.mid(0, 4)) {
        TAnalitFrame* head = SideFrame(side, false);
        TAnalitFrame* row = SideFrame(side, true);
        const QString column = AccountKey(side).mid(1);
        if (!head || !row || !head->DataSet() || !row->DataSet() || !HasColumn(rows, column) ||
            !HasColumn(Document->Header, column))
            continue;
        rows->SetFieldValue(AccountKey(side), Document->HeaderValue(AccountKey(side)));
        // The levels are tested one by one, since header and rows need not have the same analytic
        // columns. A level missing on either side is left out without stopping the rest.
        for (int n = 1; n <= 5; ++n)
            if (HasColumn(rows, AnalitKey(n, side).mid(1)) && HasColumn(Document->Header, AnalitKey(n, side).mid(1)))
                rows->SetFieldValue(AnalitKey(n, side), Document->HeaderValue(AnalitKey(n, side)));
    }
    rows->Post();
    // The operation fills the sides still empty.
    ApplyHOperAccounts(false, false, true, false, false, false);
    // In grid-edit mode the new row is filled in within the table, so the page stays; otherwise
    // the row page opens for it.
    if (!Document->GridEditMode && ctPageControl->isTabVisible(RowPageIndex))
        ctPageControl->setCurrentIndex(RowPageIndex);
}

void TCustomDocumentForm::cmdCustomEditExecute()
{
    if (!Document || !Document->Rows || Document->Rows->RecordCount() == 0)
        return;
    if (!Document->GridEditMode && ctPageControl->isTabVisible(RowPageIndex))
        ctPageControl->setCurrentIndex(RowPageIndex);
}

void TCustomDocumentForm::cmdCustomCopyExecute()
{
    ApplicationEvents1Idle();
    if (!Document || !Document->Rows || !cmdCustomCopy->isEnabled())
        return;
    TDnDataSet* rows = Document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // The values are read out before Insert, because the cursor stands on the new, empty row after
    // it. They are stored as pairs of key and value, with the underscore that SetFieldValue
    // expects in front of the column name.
    QList<std::pair<QString, cds::Value>> values;
    for (int i = 0; i < c->FieldCount(); ++i)
        values.append({QLatin1Char('_') + c->Fields(i)->FieldName().toUpper(), c->Fields(i)->AsValue()});
    const int npp = Document->NextRowNpp();
    rows->Insert();
    for (const auto& [key, value] : values)
        rows->SetFieldValue(key, value);
    // The copy took over the id of its source too. It is set back to 0, so the copy counts as a
    // new row and not as the same stored one, and its number is replaced as well.
    rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
    if (HasColumn(rows, QStringLiteral("NPP_")))
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    rows->Post();
    RecalcDocumentTotals(false);
    if (!Document->GridEditMode && ctPageControl->isTabVisible(RowPageIndex))
        ctPageControl->setCurrentIndex(RowPageIndex);
}

void TCustomDocumentForm::cmdCustomDeleteExecute()
{
    ApplicationEvents1Idle();
    if (!Document || !Document->Rows || !cmdCustomDelete->isEnabled() || Document->Rows->RecordCount() == 0)
        return;
    const QString title = QStringLiteral("Режим удаления");
    if (ShowMessageBox(QStringLiteral("Удалить информацию?"), title, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try {
        Document->Rows->ctClientDataSet1->Delete();
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), title, MB_ICONERROR);
        return;
    }
    // Reached only when the deletion succeeded; the totals still contain the deleted row until
    // now.
    RecalcDocumentTotals(false);
}

// Numbers the rows 1, 2, 3 and so on in the order they are shown in. Only rows with another number
// are edited: the numbers 1, 2, 4 lead to a single change, of the third row. An open edit is
// posted first, so that it is not mixed up with the renumbering.
void TCustomDocumentForm::cmdCustomDefNppExecute()
{
    if (!Document || !Document->Rows || HeaderReadOnly() || !HasColumn(Document->Rows, QStringLiteral("NPP_")))
        return;
    TDnDataSet* rows = Document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    if (c->State() != cds::DataSetState::Browse)
        rows->Post();
    rows->SetControlsEnabled(false);
    const cds::Bookmark mark = c->GetBookmark();
    int npp = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        ++npp;
        if (rows->GetFieldValue(QStringLiteral("_NPP_")).toInt() != npp) {
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
            rows->Post();
        }
    }
    // Ordered by the number the rows moved under the cursor: the first row is shown then.
    const bool byNumber = c->IndexFieldNames().trimmed().toUpper().startsWith(QStringLiteral("NPP_"));
    if (!byNumber && c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    else
        c->First();
    rows->SetControlsEnabled(true);
}

// The result tells the caller whether to go on: false means Cancel, while No gives true and keeps
// the rows. The question is asked only if the table or Extra1 has records; without them records in
// Extra2 and Extra3 go without a question, unless keepExtraTables is set.
bool TCustomDocumentForm::AskClearTableParts(bool keepExtraTables)
{
    if (!Document)
        return true;
    TDnDataSet* rows = Document->Rows;
    const bool any = (rows && rows->RecordCount() > 0) || (Document->Extra1 && Document->Extra1->RecordCount() > 0);
    if (any) {
        QWidget* focused = QApplication::focusWidget();
        const int answer = ShowMessageBox(QStringLiteral("Очистить табличную часть?"), windowTitle(),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        // The box takes the focus away, so it is put back on the widget that had it, before the
        // answer is looked at.
        if (focused)
            focused->setFocus();
        if (answer == IDCANCEL)
            return false;
        if (answer == IDNO)
            return true;
    }
    // The rows leave memory only: the write deletes them in the database.
    QList<TDnDataSet*> sets;
    if (!keepExtraTables)
        sets << Document->Extra1 << Document->Extra2 << Document->Extra3;
    sets << rows;
    for (TDnDataSet* set : sets) {
        if (!set || set->RecordCount() == 0)
            continue;
        cds::ClientDataSet* c = set->ctClientDataSet1;
        // A half-entered record is dropped first. Otherwise the following move to the first record
        // would try to post it.
        if (c->State() != cds::DataSetState::Browse)
            c->Cancel();
        set->SetControlsEnabled(false);
        c->First();
        // There is no Next in this loop, because Delete brings the following record under the
        // cursor; a further step would leave out each second row.
        while (!c->Eof())
            c->Delete();
        set->SetControlsEnabled(true);
    }
    if (any)
        RecalcDocumentTotals(false);
    return true;
}

// Adds up the rows and stores the totals in the journal record. If the table is empty or its page
// hidden, the typed sum stays and only the VAT and the converted amounts are worked out. With
// fromVatChange the VAT of each row is renewed first; such a call is ignored when the operation
// does not compute VAT.
void TCustomDocumentForm::RecalcDocumentTotals(bool fromVatChange)
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    if (fromVatChange && !VATByOperation)
        return;
    TDnDataSet* rows = Document->Rows;
    TDnDataSet* journal = Document->JournalRecord;
    if (!rows || !ctPageControl->isTabVisible(GridPageIndex) || rows->RecordCount() == 0) {
        RecalcVAT(false, false);
        RecalcCurrencySums();
        ShowValues();
        return;
    }
    const double rate = Document->DocCurrencyRate(true);
    const bool defaultCurrency = Document->IsDocDefaultCurrency();
    if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
        rows->Post();
    const bool credit = HasColumn(rows, QStringLiteral("ISCREDIT_"));
    const bool advance = Document->Kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ");
    const bool allSums = Document->Kind == QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ") ||
                         Document->Kind == QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО");
    // A column the table lacks counts as 0, so the same loop serves tables with different columns.
    auto value = [rows](const char* column) {
        const QString c = QString::fromLatin1(column);
        return HasColumn(rows, c) ? Amount(rows->GetFieldValue(QLatin1Char('_') + c)) : 0.0;
    };
    double sum = 0, sumRub = 0, vat = 0, vatRub = 0, quantity = 0, additional = 0, debit = 0, creditSum = 0;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    rows->SetControlsEnabled(false);
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof(); c->Next()) {
        // The factor s decides how a row enters sum, quantity and VAT, the factor a how it enters
        // DOCSUMDOP_. For АВАНСОВЫЙ_ОТЧЕТ a row of type 0 with 500 and one of type 1 with 420 give
        // a sum of 420 and an additional sum of 500 - 420 = 80. A type not listed counts in
        // neither.
        int s = 1, a = 0;
        if (advance) {
            const QString type = Text(rows->GetFieldValue(QStringLiteral("_TYPEOPER_")));
            if (type == QStringLiteral("0")) {
                s = 0, a = 1;
                debit += value("SUM_");
            } else if (type == QStringLiteral("1") || type == QStringLiteral("5")) {
                s = 1, a = -1;
                creditSum += value("SUM_");
            } else if (type == QStringLiteral("2")) {
                s = 0, a = -1;
            } else if (type == QStringLiteral("3") || type == QStringLiteral("4")) {
                s = 0, a = 1;
            } else {
                s = 0, a = 0;
            }
        } else if (credit) {
            // A credit row is subtracted from the document's sum but collected with a plus for the
            // header: a debit row of 300 and a credit row of 100 give a sum of 200, and 300 and
            // 100 for DTSUM_ and CTSUM_.
            if (IsOne(rows->GetFieldValue(QStringLiteral("_ISCREDIT_")))) {
                s = -1;
                creditSum += value("SUM_");
            } else {
                debit += value("SUM_");
            }
        }
        // The row's VAT is renewed before it is added below. RecalcVAT leaves a changed row in
        // edit state; moving on posts it, and the test after the loop takes care of a record that
        // is still open.
        if (fromVatChange)
            RecalcVAT(true, false);
        sum += s * value("SUM_");
        quantity += s * value("COL_");
        vat += s * value("NDS_");
        additional += allSums ? value("SUMALL_") : a * value("SUM_");
        if (!defaultCurrency) {
            // Each row is converted and rounded before it is added, so the total matches the
            // converted rows and can differ from the converted total. Two rows of 0.01 at a rate
            // of 1.6 give 0.02 + 0.02 = 0.04, while 0.02 converted at once would give 0.03.
            sumRub += RoundByFactor(100, s * value("SUM_") * rate);
            vatRub += RoundByFactor(100, s * value("NDS_") * rate);
        }
    }
    if (c->State() != cds::DataSetState::Browse)
        rows->Post();
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    rows->SetControlsEnabled(true);
    if (defaultCurrency) {
        sumRub = sum;
        vatRub = vat;
    }
    TDnDataSet* header = Document->Header;
    // The header takes debit and credit sums only if it has both columns, and is edited only if
    // one of the rounded sums differs from the stored one.
    if ((credit || advance) && header && HasColumn(header, QStringLiteral("DTSUM_")) && HasColumn(header, QStringLiteral("CTSUM_")) &&
        (RoundByFactor(100, debit) != Amount(header->GetFieldValue(QStringLiteral("_DTSUM_"))) ||
         RoundByFactor(100, creditSum) != Amount(header->GetFieldValue(QStringLiteral("_CTSUM_"))))) {
        header->Edit();
        header->SetFieldValue(QStringLiteral("_DTSUM_"), cds::Value(RoundByFactor(100, debit)));
        header->SetFieldValue(QStringLiteral("_CTSUM_"), cds::Value(RoundByFactor(100, creditSum)));
        header->Post();
    }
    const std::pair<const char*, double> totals[] = {{"DOCSUM_", sum},      {"DOCSUMRUR_", sumRub}, {"DOCNDS_", vat},
                                                     {"DOCNDSRUR_", vatRub}, {"DOCCOL_", quantity}, {"DOCSUMDOP_", additional}};
    // The journal record is edited only for a real difference. The stored value is compared with
    // four decimals and the new one with two, so a stored 12.345 differs from a total of 12.34 and
    // is replaced by it.
    bool differs = false;
    for (const auto& [column, total] : totals)
        differs = differs || (HasColumn(journal, QString::fromLatin1(column)) &&
                              RoundByFactor(10000, Amount(journal->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)))) !=
                                  RoundByFactor(100, total));
    if (differs) {
        journal->Edit();
        for (const auto& [column, total] : totals)
            if (HasColumn(journal, QString::fromLatin1(column)))
                journal->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(column), cds::Value(RoundByFactor(100, total)));
        journal->Post();
    }
    ShowValues();
}

// Works out the VAT of the current row or, without isRow, of the journal record. When the
// operation computes VAT, a differing amount is overwritten. With force alone only an amount of 0
// is filled in, so one that was typed stays. The record is left in edit state:
// RecalcDocumentTotals posts the row, RecalcCurrencySums or Settle the journal record.
void TCustomDocumentForm::RecalcVAT(bool isRow, bool force)
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    if ((!VATByOperation && !force) || IsEntriesForm)
        return;
    TDnDataSet* journal = Document->JournalRecord;
    TDnDataSet* target = isRow ? Document->Rows : journal;
    const QString sumKey = isRow ? QStringLiteral("_SUM_") : QStringLiteral("_DOCSUM_");
    const QString vatKey = isRow ? QStringLiteral("_NDS_") : QStringLiteral("_DOCNDS_");
    if (!target || target->RecordCount() == 0 || !HasColumn(target, vatKey.mid(1)) || !HasColumn(target, sumKey.mid(1)))
        return;
    const double rate = Amount(journal->GetFieldValue(QStringLiteral("_STNDS_")));
    const double sum = Amount(target->GetFieldValue(sumKey));
    // With _ISVTCNDS_ set the tax is contained in the sum: 120 at a rate of 20 gives 120 / 120 *
    // 20 = 20. Otherwise it comes on top of it: 120 * 20 / 100 = 24.
    double vat = IsOne(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))) ? sum / (100 + rate) * rate : sum * rate / 100;
    vat = RoundByFactor(100, vat);
    // The result is set to 0 instead of returning early, so that switching the VAT off also
    // removes an amount stored before.
    if (!IsOne(journal->GetFieldValue(QStringLiteral("_ISNDS_"))))
        vat = 0;
    const double stored = Amount(target->GetFieldValue(vatKey));
    if ((VATByOperation && stored != vat) || (force && stored == 0 && vat != 0)) {
        target->Edit();
        target->SetFieldValue(vatKey, cds::Value(vat));
    }
}

// Converts in opposite directions. A document keeps its sum in its own currency and multiplies it
// by the rate to get DOCSUMRUR_; an entry keeps _SUM_ and divides it to get _SUMCUR_. At a rate of
// 90 a document sum of 10 becomes 900, and an entry of 900 becomes 10. An open edit is posted
// first, so VAT just left there by RecalcVAT is included.
void TCustomDocumentForm::RecalcCurrencySums()
{
    if (!Document)
        return;
    TDnDataSet* journal = Document->JournalRecord;
    TDnDataSet* set = IsEntriesForm ? Document->Header : journal;
    if (!set || set->RecordCount() == 0 || set->ctClientDataSet1->ReadOnly())
        return;
    const double rate = Document->DocCurrencyRate(true);
    const bool defaultCurrency = Document->IsDocDefaultCurrency();
    if (set->ctClientDataSet1->State() != cds::DataSetState::Browse)
        set->Post();
    if (IsEntriesForm) {
        if (!HasColumn(set, QStringLiteral("SUMCUR_")) || !HasColumn(set, QStringLiteral("SUM_")))
            return;
        const double sum = Amount(set->GetFieldValue(QStringLiteral("_SUM_")));
        // A rate of 0 would mean a division by zero, so the sum is then taken over unchanged, as
        // it is for the default currency.
        const double sumCur = defaultCurrency || rate == 0 ? sum : RoundByFactor(100, sum / rate);
        if (Amount(set->GetFieldValue(QStringLiteral("_SUMCUR_"))) != sumCur) {
            set->Edit();
            set->SetFieldValue(QStringLiteral("_SUMCUR_"), cds::Value(sumCur));
            set->Post();
        }
        return;
    }
    if (!HasColumn(set, QStringLiteral("DOCSUMRUR_")) || !HasColumn(set, QStringLiteral("DOCNDSRUR_")))
        return;
    double sumRub = Amount(set->GetFieldValue(QStringLiteral("_DOCSUM_")));
    double vatRub = Amount(set->GetFieldValue(QStringLiteral("_DOCNDS_")));
    if (!defaultCurrency) {
        sumRub = RoundByFactor(100, sumRub * rate);
        vatRub = RoundByFactor(100, vatRub * rate);
    }
    // One differing amount is enough to store both, and no difference leaves the record out of its
    // change log.
    if (Amount(set->GetFieldValue(QStringLiteral("_DOCSUMRUR_"))) != sumRub ||
        Amount(set->GetFieldValue(QStringLiteral("_DOCNDSRUR_"))) != vatRub) {
        set->Edit();
        set->SetFieldValue(QStringLiteral("_DOCSUMRUR_"), cds::Value(sumRub));
        set->SetFieldValue(QStringLiteral("_DOCNDSRUR_"), cds::Value(vatRub));
        set->Post();
    }
}

void TCustomDocumentForm::TakeCurrencyRate()
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    TDnDataSet* journal = Document->JournalRecord;
    const double rate = Document->DocCurrencyRate(false);
    const double stored = Amount(journal->GetFieldValue(QStringLiteral("_CURS_")));
    // In the default currency an empty rate stays empty instead of becoming 1; the two mean the
    // same, and storing it would only add a change to the document.
    if (Document->IsDocDefaultCurrency() && stored == 0 && rate == 1)
        return;
    if (stored != rate && HasColumn(journal, QStringLiteral("CURS_"))) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_CURS_"), cds::Value(rate));
        journal->Post();
    }
}

// ---------------------------------------------------------------------------------------------
// Entering on the basis

void TCustomDocumentForm::cmdCustomDocOsnExecute()
{
    ApplicationEvents1Idle();
    if (!cmdCustomDocOsn->isEnabled())
        return;
    EnterDocOsn(Document, Document->Kind == QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
}

// Completes a document that was entered on the basis of another one. Sides without an account get
// the operation's, then the budget analytics and the settlement account are filled in, each only
// where its field is still 0. The values go to the data sets and not to the edits, which is why
// both ways out end with ShowValues.
void TCustomDocumentForm::FillFromBasisMessage()
{
    // The sides the source left empty take the operation's accounts.
    SetupAnalitFrames(false);
    ApplyHOperAccounts(false, false, false, false, false, true);
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || header->RecordCount() == 0 || header->ctClientDataSet1->ReadOnly()) {
        ShowValues();
        return;
    }
    // In budget mode the first analytic of the credit side is the budget classification the debit
    // side, and an additional side that asks for one, take.
    TAppConsole* console = AppConsole();
    if (console && console->GeneralOption(QStringLiteral("_ISBUDJET_")) == QStringLiteral("1") &&
        Document->Kind != QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО") && HasColumn(header, QStringLiteral("IDANL1KS_"))) {
        const cds::Value code = header->GetFieldValue(QStringLiteral("_IDANL1KS_"));
        // True for a column that exists and holds no reference. A missing column gives false, so
        // it is not mistaken for one to be filled.
        auto empty = [header](const char* column) {
            return HasColumn(header, QString::fromLatin1(column)) &&
                   RefIdOf(header->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column))) == 0;
        };
        const bool toBS = empty("IDANL1BS_");
        const bool toDS = empty("IDANL1DS_") && ctAnalitFrameDS->DataSet() && !ctAnalitFrameDS->isHidden() &&
                          ctAnalitFrameDS->AnalitRefID(1) != 0 &&
                          ctAnalitFrameDS->AnalitRefID(1) == CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК")) &&
                          ctAnalitFrameDS->AnalitValue(1) == 0;
        if (toBS || toDS) {
            header->Edit();
            if (toBS)
                header->SetFieldValue(QStringLiteral("_IDANL1BS_"), code);
            if (toDS)
                header->SetFieldValue(QStringLiteral("_IDANL1DS_"), code);
            header->Post();
        }
    }
    // The counterparty's default settlement account.
    auto* party = findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameKAG"));
    // The account comes from the element chosen in the counterparty frame. Without a default
    // account there, 0 is stored again and the field stays empty.
    if (party && HasColumn(header, QStringLiteral("IDKAGLS_")) && RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAGLS_"))) == 0) {
        const int account = RefIdOf(ElementValues(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), party->FieldValue())
                                        .value(QStringLiteral("_IDDEFLS_")));
        header->Edit();
        header->SetFieldValue(QStringLiteral("_IDKAGLS_"), cds::Value(account));
        header->Post();
        if (auto* accounts = findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameKAGLS")))
            accounts->SyncToID(account);
    }
    ShowValues();
}

// Turns the focus changes of the application into entering and leaving a whole frame. A move
// between two controls of the same frame has both ends inside it and triggers nothing. Going from
// one frame to another leaves the first and enters the second, in the order in which the loop
// meets them.
void TCustomDocumentForm::FocusMoved(QWidget* old, QWidget* now)
{
    if (FDestroying)
        return;
    auto inside = [](QWidget* frame, QWidget* w) { return w && frame && (w == frame || frame->isAncestorOf(w)); };
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS, ctAnalitFrameEltBS, ctAnalitFrameEltKS}) {
        if (!f->DataSet())
            continue;
        if (inside(f, now) && !inside(f, old))
            ctAnalitFrameBSEnter(f);
        else if (inside(f, old) && !inside(f, now))
            ctAnalitFrameBSExit(f);
    }
    // The tax side fills when its account edit takes the focus.
    if (now && now == ctAnalitFrameNS->ctAccountFrame->ctDBEdit && ctAnalitFrameNS->DataSet())
        ctAnalitFrameNSEnter(false);
    else if (now && now == ctAnalitFrameEltNS->ctAccountFrame->ctDBEdit && ctAnalitFrameEltNS->DataSet())
        ctAnalitFrameNSEnter(true);
}

// Compares counterparty, contract and settlement account with the analytics of the account frames
// before a write. The first two are looked for in the header and, if it has no such column, in the
// current row. The first disagreement ends the check, so the message names one field at a time.
// Forms over entries are not checked.
bool TCustomDocumentForm::AgreesWithAccountPanels()
{
    if (IsEntriesForm || !Document)
        return true;
    TDnDataSet* header = Document->Header;
    TDnDataSet* rows = Document->Rows;
    auto check = [&](const QString& key) {
        if (HasColumn(header, key.mid(1)))
            return SyncAnalyticsWithField(key, false, QString(), false, true);
        if (HasColumn(rows, key.mid(1)) && rows->RecordCount() > 0 && RefIdOf(rows->GetFieldValue(key)) != 0)
            return SyncAnalyticsWithField(key, true, QString(), false, true);
        return true;
    };
    QString failed;
    if (!check(QStringLiteral("_IDKAG_")))
        failed = QStringLiteral("КОНТРАГЕНТ");
    else if (!check(QStringLiteral("_IDDOG_")))
        failed = QStringLiteral("ДОГОВОР");
    else if (HasColumn(header, QStringLiteral("IDLS_"))) {
        // The header's settlement account is compared with the BS side of the heading and of the
        // current row. Its value is passed on explicitly, so both checks use the same one.
        const int value = RefIdOf(header->GetFieldValue(QStringLiteral("_IDLS_")));
        bool agrees = SyncAnalyticsWithField(QStringLiteral("_IDLS_"), false, QString(), false, true, false, value, true);
        if (rows && rows->RecordCount() > 0)
            agrees = SyncAnalyticsWithField(QStringLiteral("_IDLS_"), true, QString(), false, true, false, value, true) && agrees;
        if (!agrees)
            failed = QStringLiteral("РАСЧЕТНЫЙ СЧЕТ");
    }
    if (failed.isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("Не совпадают реквизиты в документе и панели счетов (") + failed + QStringLiteral(")!"),
                   QStringLiteral("Контроль документа"), MB_ICONERROR);
    return false;
}

// Copies the counterparty's name and references, and where the header has one the warehouse with
// its person, into the journal record, and tells whether something changed. The KS frame is asked
// first, the BS frame fills in what is missing, and the default arguments serve where both leave
// 0. Each group is stored only if it differs.
bool TCustomDocumentForm::UpdateJournalCounterparty(const QString& name, int defaultKag, int defaultDog, int defaultAcc)
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return false;
    TDnDataSet* journal = Document->JournalRecord;
    bool changed = false;
    auto bound = [](TAnalitFrame* f) { return f && f->DataSet() && f->DataSet()->RecordCount() > 0; };
    QString text = name;
    // Only an empty name is looked up, through the account on the KS side; a name passed in by the
    // caller is kept.
    if (text.isEmpty() && bound(ctAnalitFrameKS))
        ctAnalitFrameKS->CounterpartyName(RefIdOf(ctAnalitFrameKS->DataSet()->GetFieldValue(AccountKey(QStringLiteral("KS")))), text);
    if (HasColumn(journal, QStringLiteral("KAGNAME_")) && text != Text(journal->GetFieldValue(QStringLiteral("_KAGNAME_")))) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_KAGNAME_"), cds::Value(journal->PadValue(QStringLiteral("_KAGNAME_"), text)));
        journal->Post();
        changed = true;
    }
    int kag = 0, dog = 0, acc = 0;
    if (bound(ctAnalitFrameKS))
        ctAnalitFrameKS->GetCounterpartyAndContract(kag, dog, acc);
    if ((kag == 0 || dog == 0) && bound(ctAnalitFrameBS)) {
        int k = 0, d = 0, a = 0;
        ctAnalitFrameBS->GetCounterpartyAndContract(k, d, a);
        // The account from the BS side is used only along with the counterparty from there, since
        // the two belong together. The contract is filled in separately from this.
        if (kag == 0) {
            kag = k;
            acc = acc == 0 ? a : acc;
        }
        dog = dog == 0 ? d : dog;
    }
    kag = kag == 0 ? defaultKag : kag;
    dog = dog == 0 ? defaultDog : dog;
    acc = acc == 0 ? defaultAcc : acc;
    const std::pair<const char*, int> parties[] = {{"_IDKAG_", kag}, {"_IDDOG_", dog}, {"_IDACCKAG_", acc}};
    bool differs = false;
    for (const auto& [key, id] : parties)
        differs = differs || RefIdOf(journal->GetFieldValue(QString::fromLatin1(key))) != id;
    if (differs) {
        journal->Edit();
        for (const auto& [key, id] : parties)
            journal->SetFieldValue(QString::fromLatin1(key), cds::Value(id));
        journal->Post();
        changed = true;
    }
    TDnDataSet* header = Document->Header;
    if (HasColumn(header, QStringLiteral("IDSCLAD_")) && header->RecordCount() > 0) {
        static const QStringList stock = {QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
                                          QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")};
        // The four stock kinds store warehouse and person under _IDSCLAD_ and _IDMOL_ of the
        // journal record, other kinds under _IDOSSCLAD_ and _IDOSMOL_. In the header the source
        // columns have the same names in both cases.
        const bool goods = stock.contains(Document->Kind);
        const QString warehouseKey = goods ? QStringLiteral("_IDSCLAD_") : QStringLiteral("_IDOSSCLAD_");
        const QString personKey = goods ? QStringLiteral("_IDMOL_") : QStringLiteral("_IDOSMOL_");
        const int warehouse = RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_")));
        const int person = HasColumn(header, QStringLiteral("IDMOL_")) ? RefIdOf(header->GetFieldValue(QStringLiteral("_IDMOL_"))) : 0;
        if (RefIdOf(journal->GetFieldValue(warehouseKey)) != warehouse || RefIdOf(journal->GetFieldValue(personKey)) != person) {
            journal->Edit();
            journal->SetFieldValue(warehouseKey, cds::Value(warehouse));
            journal->SetFieldValue(personKey, cds::Value(person));
            journal->Post();
            changed = true;
        }
    }
    return changed;
}

// ---------------------------------------------------------------------------------------------
// Header panels: legal entity, sector and accounting kind; sums, currency and VAT

void TCustomDocumentForm::BuildHeaderPanels(QWidget* parent, QFormLayout* form)
{
    auto panel = [parent](const char* name) {
        auto* w = new QWidget(parent);
        w->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        return w;
    };
    // Works only with a widget made by the panel helper: the cast of its layout to QHBoxLayout is
    // not checked at run time.
    auto put = [](QWidget* p, const QString& caption, QWidget* field, int stretch = 1) {
        auto* layout = static_cast<QHBoxLayout*>(p->layout());
        if (!caption.isEmpty())
            layout->addWidget(new QLabel(caption, p));
        layout->addWidget(field, stretch);
    };
    // A panel of fixed width has a maximum below QWIDGETSIZE_MAX and gets no stretch, so the
    // others share the free space. This is why setFixedWidth has to be called on a panel before it
    // is put into a line.
    auto line = [parent, form](std::initializer_list<QWidget*> panels) {
        auto* w = new QWidget(parent);
        auto* layout = new QHBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        for (QWidget* p : panels)
            layout->addWidget(p, p->maximumWidth() < QWIDGETSIZE_MAX ? 0 : 1);
        form->addRow(w);
    };
    // (1) legal entity, sector, accounting kind
    ctPanelUrl = panel("ctPanelUrl");
    ctRefChoiceFrameURL = new TRefChoiceFrame(ctPanelUrl);
    ctRefChoiceFrameURL->setObjectName(QStringLiteral("ctRefChoiceFrameURL"));
    put(ctPanelUrl, QStringLiteral("Юр.лицо:"), ctRefChoiceFrameURL);
    ctPanelUA = panel("ctPanelUA");
    ctEnumChoiceFrameUA = new TEnumChoiceFrame(ctPanelUA);
    ctEnumChoiceFrameUA->setObjectName(QStringLiteral("ctEnumChoiceFrameUA"));
    ctEnumChoiceFrameUA->ctLabel->setText(QStringLiteral("Сектор:"));
    ctEnumChoiceFrameUA->TableKey = QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА");
    put(ctPanelUA, QString(), ctEnumChoiceFrameUA);
    ctPanelVidUch = panel("ctPanelVidUch");
    ctDBComboBoxVidUch = new QComboBox(ctPanelVidUch);
    ctDBComboBoxVidUch->setObjectName(QStringLiteral("ctDBComboBoxVidUch"));
    ctDBComboBoxVidUch->setEnabled(false);
    put(ctPanelVidUch, QString(), ctDBComboBoxVidUch);
    ctPanelVidUch->setFixedWidth(58);
    // Stays hidden until ctRefChoiceFrameURLctDBEditChange finds a legal entity under the
    // simplified regime.
    ctPanelVidUch->hide();
    ctPanelIFin = panel("ctPanelIFin");
    ctDBComboBoxIFin = new QComboBox(ctPanelIFin);
    ctDBComboBoxIFin->setObjectName(QStringLiteral("ctDBComboBoxIFin"));
    ctDBComboBoxIFin->setMaxVisibleItems(12);
    ctDBComboBoxIFin->setEnabled(false);
    put(ctPanelIFin, QString(), ctDBComboBoxIFin);
    line({ctPanelUrl, ctPanelUA, ctPanelIFin, ctPanelVidUch});
    // (2) number, date, time
    ctPanelNumDoc = panel("ctPanelNumDoc");
    ctDBEditDocNum = MakeEdit(ctPanelNumDoc, "ctDBEditDocNum");
    ctDBEditDocDate = MakeEdit(ctPanelNumDoc, "ctDBEditDocDate");
    ctDBEditDocTime = MakeEdit(ctPanelNumDoc, "ctDBEditDocTime");
    put(ctPanelNumDoc, QStringLiteral("№ документа: "), ctDBEditDocNum);
    put(ctPanelNumDoc, QStringLiteral("дата"), ctDBEditDocDate);
    put(ctPanelNumDoc, QStringLiteral("время"), ctDBEditDocTime);
    line({ctPanelNumDoc});
    // (3) business operation
    ctEnumChoiceFrameHOper = new TEnumChoiceFrame(parent);
    ctEnumChoiceFrameHOper->setObjectName(QStringLiteral("ctEnumChoiceFrameHOper"));
    ctEnumChoiceFrameHOper->ctLabel->setText(QStringLiteral("Хоз.операция"));
    ctEnumChoiceFrameHOper->TableKey = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ");
    ctEnumChoiceFrameHOper->setMinimumHeight(ctEnumChoiceFrameHOper->ctDBComboBox->sizeHint().height() + 12);
    form->addRow(ctEnumChoiceFrameHOper);
    // (4) sum and quantity, currency and rate
    ctPanelDocSum = panel("ctPanelDocSum");
    ctDBEditDocSum = MakeEdit(ctPanelDocSum, "ctDBEditDocSum");
    ctDBEditDocCol = MakeEdit(ctPanelDocSum, "ctDBEditDocCol");
    put(ctPanelDocSum, QStringLiteral("Сумма:"), ctDBEditDocSum);
    put(ctPanelDocSum, QStringLiteral("Кол-во:"), ctDBEditDocCol);
    ctPanelCur = panel("ctPanelCur");
    ctEnumChoiceFrameCur = new TEnumChoiceFrame(ctPanelCur);
    ctEnumChoiceFrameCur->setObjectName(QStringLiteral("ctEnumChoiceFrameCur"));
    ctEnumChoiceFrameCur->ctLabel->setText(QStringLiteral("Валюта:"));
    ctEnumChoiceFrameCur->TableKey = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    ctDBEditCurCurs = MakeEdit(ctPanelCur, "ctDBEditCurCurs");
    put(ctPanelCur, QString(), ctEnumChoiceFrameCur);
    put(ctPanelCur, QStringLiteral("Курс:"), ctDBEditCurCurs);
    line({ctPanelDocSum, ctPanelCur});
    // (5) VAT: amount, charged, included, rate
    ctPanelDocNalog = panel("ctPanelDocNalog");
    ctDBEditDocNDS = MakeEdit(ctPanelDocNalog, "ctDBEditDocNDS");
    // Starts disabled; once the edit is bound, the idle step enables it as soon as the VAT box is
    // ticked and nothing else speaks against it.
    ctDBEditDocNDS->setEnabled(false);
    ctDBCheckBoxDocNDS = new QCheckBox(ctPanelDocNalog);
    ctDBCheckBoxDocNDS->setObjectName(QStringLiteral("ctDBCheckBoxDocNDS"));
    ctDBCheckBoxDocNDSVtc = new QCheckBox(QStringLiteral("(В т.ч."), ctPanelDocNalog);
    ctDBCheckBoxDocNDSVtc->setObjectName(QStringLiteral("ctDBCheckBoxDocNDSVtc"));
    ctDBEditDocNDSSt = MakeEdit(ctPanelDocNalog, "ctDBEditDocNDSSt");
    put(ctPanelDocNalog, QStringLiteral("НДС:"), ctDBEditDocNDS);
    put(ctPanelDocNalog, QString(), ctDBCheckBoxDocNDS, 0);
    put(ctPanelDocNalog, QString(), ctDBCheckBoxDocNDSVtc, 0);
    put(ctPanelDocNalog, QString(), ctDBEditDocNDSSt);
    static_cast<QHBoxLayout*>(ctPanelDocNalog->layout())->addWidget(new QLabel(QStringLiteral("%)"), ctPanelDocNalog));
    line({ctPanelDocNalog});
}

// Ties a box to a column that holds 1 or 0. A click is stored and posted at once, and then the
// totals are worked out again, because the boxes bound here decide whether and how VAT is
// computed. The stored key in FChecks lets ShowValues refresh the box.
void TCustomDocumentForm::BindCheck(QCheckBox* box, TDnDataSet* set, const QString& key)
{
    if (!HasColumn(set, key.mid(1))) {
        box->setEnabled(false);
        return;
    }
    FChecks.insert(box, key);
    box->setEnabled(!set->ctClientDataSet1->ReadOnly());
    connect(box, &QCheckBox::clicked, this, [this, set, key](bool on) {
        set->Edit();
        set->SetFieldValue(key, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        set->Post();
        ctDBCheckBoxDocNDSExit();
    });
}

// Hides what the program's options switch off. Without a console the option texts are empty, and
// the comparisons are chosen with that effect: currency and sector go only on an explicit 0,
// whereas the source of financing stays only on an explicit 1.
void TCustomDocumentForm::SetupHeaderPanelsByOptions()
{
    TAppConsole* console = AppConsole();
    auto option = [console](const char* name) {
        return console ? console->GeneralOption(QString::fromLatin1(name)) : QString();
    };
    const QString kind = Document ? Document->Kind : QString();
    // The accounting kind of a document whose rows do not keep one follows its legal entity.
    FVidUchFollowsEntity = false;
    if (Document && Document->JournalRecord && option("_ISBUDJET_") != QStringLiteral("1") &&
        kind != QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ") && !kind.endsWith(QStringLiteral("_ОС"))) {
        TDnDataSet* rows = Document->Rows;
        const bool rowsKeepKind = HasColumn(rows, QStringLiteral("VIDUCH_")) || HasColumn(rows, QStringLiteral("VIDUCHBS_")) ||
                                  HasColumn(rows, QStringLiteral("VIDUCHKS_"));
        // Rows with one of the three VIDUCH columns keep the accounting kind themselves, so the
        // heading does not offer it. The two kinds named here offer it in either case.
        FVidUchFollowsEntity = kind == QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР") ||
                               kind == QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ") || !rows || !rowsKeepKind;
    }
    if (FVidUchFollowsEntity) {
        ctDBComboBoxVidUch->clear();
        ctDBComboBoxVidUch->addItems(VidUchItems());
        connect(ctRefChoiceFrameURL->ctDBEdit, &QLineEdit::textChanged, this, [this] { ctRefChoiceFrameURLctDBEditChange(); });
        // Called once by hand, because the entity's text is already in place and the signal just
        // connected will not come for it.
        ctRefChoiceFrameURLctDBEditChange();
    }
    static const QStringList ownCurrency = {QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), QStringLiteral("СФ_ВЫДАННЫЙ"),
                                            QStringLiteral("ПРОВОДКА"), QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ")};
    // The listed kinds, and those whose names begin as tested here, keep their currency panel even
    // when the option turns currencies off.
    if (option("_ISCUR_") == QStringLiteral("0") && !ownCurrency.contains(kind) && !kind.startsWith(QStringLiteral("КНИГА_ПОКУПОК")) &&
        !kind.startsWith(QStringLiteral("КНИГА_ПРОДАЖ"))) {
        ctDBEditCurCurs->setEnabled(false);
        ctEnumChoiceFrameCur->setEnabled(false);
        ctPanelCur->hide();
    }
    // The source of financing is the budget's.
    if (ctDBComboBoxIFin->count() == 0 && console)
        console->FillFinancingSources(ctDBComboBoxIFin, false);
    if (Document && Document->JournalRecord && HasColumn(Document->JournalRecord, QStringLiteral("IFIN_")))
        ctDBComboBoxIFin->setCurrentText(DataLayer::ValueText(Document->JournalValue(QStringLiteral("_IFIN_"))).trimmed());
    if (option("_ISBUDJET_") != QStringLiteral("1")) {
        ctDBComboBoxIFin->setEnabled(false);
        ctPanelIFin->hide();
    }
    if (option("_ISUA_") == QStringLiteral("0")) {
        ctEnumChoiceFrameUA->setEnabled(false);
        ctPanelUA->hide();
    }
}

const QStringList& TCustomDocumentForm::VidUchItems()
{
    // The first item is empty, so a document can go without an accounting kind.
    static const QStringList items = {QString(), QStringLiteral("ПН"), QStringLiteral("НП"), QStringLiteral("РП"),
                                      QStringLiteral("ЕН")};
    return items;
}

void TCustomDocumentForm::ctRefChoiceFrameURLctDBEditChange()
{
    if (!FVidUchFollowsEntity || FDestroying || !Document || !Document->JournalRecord)
        return;
    const bool show = TNUchet::IsSimplifiedRegime(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
    // isHidden gives the panel's own state. isVisible would be false as long as the window is not
    // shown, and during construction each call would then look like a change.
    if (show == !ctPanelVidUch->isHidden())
        return;
    ctPanelVidUch->setHidden(!show);
    // During construction the frames are set up by the constructor itself, so this is done only
    // for later changes of the entity.
    if (FCreated)
        SetupAnalitFrames(false);
}

// With rows in the table the sum, VAT and quantity are totals of those rows and their edits are
// closed; with an empty table they can be typed. A document without rows or one that cannot be
// written is left as it is.
void TCustomDocumentForm::RefreshHeaderTotalsEditable()
{
    if (!Document || !Document->Rows || Document->Rows->ctClientDataSet1->ReadOnly() || HeaderReadOnly())
        return;
    const bool empty = Document->Rows->RecordCount() == 0;
    for (const TBinding& b : FBindings)
        if (b.Edit == ctDBEditDocSum || b.Edit == ctDBEditDocNDS || b.Edit == ctDBEditDocCol)
            b.Edit->setEnabled(empty);
}

// Runs after CommitEdit has stored the text, so the handlers read the new value from the data set
// and not from the edit. Other edits have nothing that depends on them here.
void TCustomDocumentForm::EditExited(QLineEdit* edit)
{
    if (edit == ctDBEditDocSum)
        ctDBEditDocSumExit();
    else if (edit == ctDBEditDocNDS)
        ctDBEditDocNDSExit();
    else if (edit == ctDBEditCurCurs)
        ctDBEditCurCursExit();
    else if (edit == ctDBEditDocNDSSt)
        ctDBEditDocNDSStExit();
}

namespace {

// The journal record a computation left in edit state is posted and the edits shown again.
void Settle(TCustomDocumentForm* form)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    if (journal && journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    form->ShowValues();
}

}  // namespace

// The VAT has to come first, since RecalcCurrencySums converts the VAT amount along with the sum.
// Force lets an amount of 0 be filled in even if the operation does not compute VAT.
void TCustomDocumentForm::ctDBEditDocSumExit()
{
    RecalcVAT(false, true);
    RecalcCurrencySums();
    Settle(this);
}

void TCustomDocumentForm::ctDBEditDocNDSExit()
{
    RecalcCurrencySums();
    Settle(this);
}

// The first Settle posts a journal record that the choice left in edit state, so the rate is taken
// for a posted currency. The rate edit loses its modified mark, because the last Settle would
// otherwise leave an older typed rate on the screen in place of the new one.
void TCustomDocumentForm::ctEnumChoiceFrameCurctDBComboBoxExit()
{
    Settle(this);
    TakeCurrencyRate();
    RecalcCurrencySums();
    ctDBEditCurCurs->setModified(false);
    Settle(this);
}

void TCustomDocumentForm::ctDBEditCurCursExit()
{
    RecalcCurrencySums();
    Settle(this);
}

// Serves both VAT boxes. The rows get their VAT anew here only if the operation computes it;
// otherwise the call returns at once and just the display is renewed.
void TCustomDocumentForm::ctDBCheckBoxDocNDSExit()
{
    RecalcDocumentTotals(true);
    Settle(this);
}

// The first call deals with the journal record and also works without a VAT rule in the operation.
// The second renews the rows and their totals, but does nothing unless the operation computes VAT.
void TCustomDocumentForm::ctDBEditDocNDSStExit()
{
    RecalcVAT(false, true);
    RecalcDocumentTotals(true);
    Settle(this);
}

// ---------------------------------------------------------------------------------------------
// The grid's own handlers

bool TCustomDocumentForm::GridEditingAllowed() const
{
    if (!Document || !Document->Rows || !Document->GridEditMode || HeaderReadOnly() ||
        Document->Rows->ctClientDataSet1->ReadOnly())
        return false;
    // Grid columns count from 1, so an index of 0 or less is no column to type in. Analytics
    // columns, whose names begin with IDANL, are refused further down.
    if (ctDBGrid->SelectedIndex() <= 0)
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    return f && !f->FieldName().startsWith(QLatin1String("IDANL"), Qt::CaseInsensitive);
}

void TCustomDocumentForm::ctDBGridTitleClick(int column)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    cds::Field* f = ctDBGrid->FieldOfIndex(column);
    if (!rows || !f)
        return;
    const QString name = f->FieldName().toUpper();
    QString order;
    // Columns with these prefixes are sorted by the field whose name follows: IDDESCR_IDMAT_ gives
    // the order IDMAT_;NPP_, with the row number deciding between equal references. A name without
    // a prefix is used as it stands.
    for (const QString prefix : {QStringLiteral("IDCODE_"), QStringLiteral("IDDESCR_")})
        if (name.startsWith(prefix))
            order = name.mid(prefix.size());
    if (!order.isEmpty()) {
        if (!HasColumn(rows, order))
            return;
        if (HasColumn(rows, QStringLiteral("NPP_")))
            order += QStringLiteral(";NPP_");
    } else {
        order = name;
    }
    rows->ctClientDataSet1->SetIndexFieldNames(order);
    // Square brackets mark the sorted column. They are taken off the titles first; otherwise a
    // second click on the same column would add another pair.
    for (int i = 1; i <= ctDBGrid->ColumnCount(); ++i) {
        const QString t = ctDBGrid->ColumnTitle(i);
        if (t.startsWith(QLatin1Char('[')))
            ctDBGrid->SetColumnTitle(i, t.mid(1, t.size() - 2));
    }
    ctDBGrid->SetColumnTitle(column, QLatin1Char('[') + ctDBGrid->ColumnTitle(column) + QLatin1Char(']'));
    FSortedColumn = column;
}

bool TCustomDocumentForm::ctDBGridKeyDown(int key)
{
    // Tab on the last column leaves the grid for the first button that can be used. Column 1 is
    // selected before that, so a later return starts at the beginning of the row. Without a usable
    // button the grid handles the key itself.
    if (key == Qt::Key_Tab && ctDBGrid->SelectedIndex() == ctDBGrid->ColumnCount()) {
        for (QPushButton* b : {ctBitBtnOK, ctBitBtnPost, ctBitBtnCancel})
            if (b->isVisible() && b->isEnabled()) {
                ctDBGrid->SetSelectedIndex(1);
                b->setFocus();
                return true;
            }
        return false;
    }
    // Down only closes the grid for editing and still returns false, so the grid goes on to move
    // the cursor. The idle step opens it again where typing is allowed.
    if (key == Qt::Key_Down)
        ctDBGrid->SetReadOnly(true);
    return false;
}

void TCustomDocumentForm::ctGridDataSourceDataChange()
{
    if (FDestroying || !Document || !Document->Rows)
        return;
    if (!Document->GridEditMode)
        ctDBGrid->SetReadOnly(true);
    // Remembers the sub-operation of the row the cursor has come to. POperChanged compares with it
    // and can thus tell a new choice within a row from a mere move to a row with another
    // sub-operation.
    FRowPOperId = HasColumn(Document->Rows, QStringLiteral("IDPOPER_")) && Document->Rows->RecordCount() > 0
                      ? RefIdOf(Document->Rows->GetFieldValue(QStringLiteral("_IDPOPER_")))
                      : 0;
}

bool TCustomDocumentForm::HandleGridCellKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Space chooses and Delete clears the reference of a cell in grid-edit mode.
    if ((key != Qt::Key_Space && key != Qt::Key_Delete) || (modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly() || HeaderReadOnly() || !Document->GridEditMode)
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || !f->FieldName().startsWith(QLatin1String("ID"), Qt::CaseInsensitive) ||
        f->FieldName().startsWith(QLatin1String("IDANL"), Qt::CaseInsensitive))
        return false;
    ChooseGridCellReference(ctDBGrid, rows, key == Qt::Key_Delete);
    // The choice may have changed the row, so the totals are brought up to date before the key is
    // reported as handled.
    RecalcDocumentTotals(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sub-operation, the accounts a basis may bring, the analytics context and the tax side

void TCustomDocumentForm::POperChanged(bool force)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || !HasColumn(rows, QStringLiteral("IDPOPER_")) || rows->RecordCount() == 0)
        return;
    // The old sub-operation is taken before the row is posted, since posting can bring a data
    // event that overwrites the remembered value.
    const int before = FRowPOperId;
    if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
        rows->Post();
    const int now = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_")));
    FRowPOperId = now;
    const bool changed = now != before;
    if (changed)
        Modified = true;
    // Force is passed on as filterOnly. The forced call from SettleRowOnRowPage thus renews only
    // the filters and leaves the accounts of the row alone, while a real change without force also
    // puts in the accounts of the new sub-operation.
    if (force || changed)
        ApplyHOperAccounts(false, true, true, true, force, false);
}

namespace {

// The account passes a choice filter of "PARENT_=<id>" and "ID_=<id>" terms: its parent or the
// account itself stands in it. An empty filter, or an account the chart does not know, passes.
bool AccountPassesFilter(int account, QString filter)
{
    // The search below looks for terms without blanks, so a filter written with blanks around the
    // equals sign has to lose them first.
    filter.remove(QLatin1Char(' '));
    if (filter.isEmpty())
        return true;
    TReference* chart = AppConsole() ? AppConsole()->ChartOfAccounts() : nullptr;
    if (!chart || !chart->MainDataSet || account == 0 ||
        !chart->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(account)), true))
        return true;
    const int parent = RefIdOf(chart->MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
    auto stands = [&filter](const QString& term) {
        // A term has to stand on its own. For account 12 the term ID_=12 is not accepted within
        // ID_=123, where a digit follows, nor within PARENT_ID_=12, where an underscore stands
        // before it; the search then goes on behind that place.
        for (int at = filter.indexOf(term); at >= 0; at = filter.indexOf(term, at + 1)) {
            const bool startOk = at == 0 || !(filter.at(at - 1).isLetterOrNumber() || filter.at(at - 1) == QLatin1Char('_'));
            const int end = at + int(term.size());
            const bool endOk = end >= filter.size() || !filter.at(end).isDigit();
            if (startOk && endOk)
                return true;
        }
        return false;
    };
    return stands(QStringLiteral("PARENT_=") + QString::number(parent)) || stands(QStringLiteral("ID_=") + QString::number(account));
}

}  // namespace

// Walks through the set and tests its accounts against the choice filters of the frames, without
// changing a record. With an empty columnSide the sides BS, KS and DS are tested, and NS where its
// column exists. A separate frameSide lets a column be judged by the frame of another side. The
// first account refused ends the walk and, unless silent is set, brings a message. An empty set
// passes.
bool TCustomDocumentForm::CheckAccountsAllowed(bool isRow, const QString& columnSide, const QString& frameSide,
                                               TDnDataSet* dataSet, bool silent)
{
    if (!dataSet || dataSet->RecordCount() == 0)
        return true;
    QList<std::pair<QString, QString>> pairs;  // column side, frame side
    if (!columnSide.isEmpty()) {
        pairs.append({columnSide, frameSide.isEmpty() ? columnSide : frameSide});
    } else {
        for (const char* s : {"BS", "KS", "DS"})
            pairs.append({QString::fromLatin1(s), QString::fromLatin1(s)});
        if (HasColumn(dataSet, QStringLiteral("IDACCNS_")))
            pairs.append({QStringLiteral("NS"), QStringLiteral("NS")});
    }
    bool allowed = true;
    cds::ClientDataSet* c = dataSet->ctClientDataSet1;
    const cds::Bookmark mark = c->GetBookmark();
    dataSet->SetControlsEnabled(false);
    for (c->First(); !c->Eof() && allowed; c->Next())
        for (const auto& [column, side] : pairs) {
            TAnalitFrame* frame = SideFrame(side, isRow);
            if (!frame || !HasColumn(dataSet, AccountKey(column).mid(1)))
                continue;
            if (!AccountPassesFilter(RefIdOf(dataSet->GetFieldValue(AccountKey(column))), frame->ctAccountFrame->BaseFilter)) {
                allowed = false;
                break;
            }
        }
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    dataSet->SetControlsEnabled(true);
    if (!allowed && !silent) {
        const QString head = QStringLiteral("Импорт из документа невозможен!");
        // Centres the heading in 40 characters. It has 31, so 4 blanks go in front and
        // leftJustified adds 5 at the end.
        const int left = (40 - int(head.size())) / 2;
        const QString centred = (QString(left, QLatin1Char(' ')) + head).leftJustified(40, QLatin1Char(' '));
        ShowMessageBox(centred + QLatin1Char('\r') + QStringLiteral("Недопустимое значение реквизита 'Корр.счет!'"),
                       QStringLiteral("Режим ввода на основании"), MB_ICONERROR);
    }
    return allowed;
}

// The order of the list decides which frame may start the shared context anew: a frame of the
// heading comes before one of the row page.
TAnalitFrame* TCustomDocumentForm::FirstContextFrame() const
{
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS, ctAnalitFrameEltBS, ctAnalitFrameEltKS})
        if (f->DataSet())
            return f;
    return nullptr;
}

// Only the first frame with a data set clears the shared account when it is entered. Entering
// another one leaves the context that the last exit stored.
void TCustomDocumentForm::ctAnalitFrameBSEnter(TAnalitFrame* frame)
{
    if (!frame || !AnalitAccount || frame != FirstContextFrame())
        return;
    AnalitAccount->SetAccountId(0);
    frame->StoreAnalits(AnalitAccount, true, false);
}

// Hands the account and analytics of the frame just left to the shared account, where other frames
// find them through TFormAnalitContext.
void TCustomDocumentForm::ctAnalitFrameBSExit(TAnalitFrame* frame)
{
    if (!frame || !AnalitAccount || !frame->DataSet())
        return;
    AnalitAccount->SetAccountId(frame->ctAccountFrame->FieldValue());
    frame->StoreAnalits(AnalitAccount, false, false);
}

// Returns a reference to one function object kept for the whole program, so assigning to it
// replaces the rule for each form. The default passes the call on to the current tax-accounting
// module, with the same data set given both for the source side and for the side to be filled.
std::function<void(const QString&, const QString&, const QDate&, int, TDnDataSet*, const QString&)>&
TCustomDocumentForm::TaxAccountHook()
{
    static std::function<void(const QString&, const QString&, const QDate&, int, TDnDataSet*, const QString&)> hook =
        [](const QString& ruleKind, const QString& sourceSide, const QDate& date, int legalEntityId, TDnDataSet* target,
           const QString& targetSide) {
            // The console's module; none (or disabled) while tax accounting is off.
            TNUchet* module = TNUchet::Current();
            if (!module || module->IsDisabled())
                return;
            module->SetTaxAccount(ruleKind, sourceSide, target, QString(), nullptr, targetSide, target, legalEntityId, date);
        };
    return hook;
}

// Fills the NS side by the tax rule of the operation. The rule needs the source named in _NU01_;
// without it nothing is done. It works only with _ISNU_ at 1 and on a record that can be written,
// and read-only rows stop it for the heading as well.
void TCustomDocumentForm::ctAnalitFrameNSEnter(bool isRow)
{
    TAppConsole* console = AppConsole();
    if (!console || console->GeneralOption(QStringLiteral("_ISNU_")) != QStringLiteral("1") || !Document ||
        !Document->JournalRecord)
        return;
    if (Document->Rows && Document->Rows->ctClientDataSet1->ReadOnly())
        return;
    TDnDataSet* target = isRow ? Document->Rows : Document->Header;
    if (!target || target->RecordCount() == 0 || target->ctClientDataSet1->ReadOnly())
        return;
    const QString source = Text(OperationValue(QStringLiteral("_NU01_")));
    if (source.isEmpty())
        return;
    // The operation's kind of tax-accounting rule.
    QString ruleKind = QStringLiteral("НЕ_ОПРЕДЕЛЕНО");
    const QString kindText = Text(ElementValues(QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ"),
                                                RefIdOf(OperationValue(QStringLiteral("_IDUPIV_"))))
                                      .value(QStringLiteral("_KIND_")));
    // Without a rule element, or with an empty kind in it, the text set above goes to the hook as
    // it is.
    if (!kindText.isEmpty())
        ruleKind = kindText;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    // The flag is raised only around the call for the heading. On the row page the idle step holds
    // it up already, and lowering it here would undo that.
    if (!isRow)
        console->SyncChoiceFrames = true;
    TaxAccountHook()(ruleKind, source, date, entity, target, QStringLiteral("NS"));
    if (!isRow)
        console->SyncChoiceFrames = false;
    if (TAnalitFrame* frame = SideFrame(QStringLiteral("NS"), isRow))
        frame->ctAccountFrame->SyncToID(RefIdOf(target->GetFieldValue(AccountKey(QStringLiteral("NS")))));
}

// ---------------------------------------------------------------------------------------------
// Advance invoices

void TCustomDocumentForm::MakeAdvanceInvoice(bool received)
{
    if (!Document || !Document->JournalRecord)
        return;
    const QString book = received ? QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ")
                                  : QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ");
    const QString targetKind = received ? QStringLiteral("СФ_ПОЛУЧЕННЫЙ") : QStringLiteral("СФ_ВЫДАННЫЙ");
    const QString kind = Document->Kind;
    const bool cashOrder = kind.startsWith(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")) ||
                           kind.startsWith(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
    const bool statement = kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА");
    const QString title = QStringLiteral("Контроль документа");
    TAnalitFrame* frame = nullptr;
    // On the row page the KS frame of the current row is the source, elsewhere that of the
    // heading. A bank statement is served from the row page only: on another page the frame stays
    // null and the method ends without a message. RowBasis records which of the two was taken.
    if ((cashOrder || statement) && ctPageControl->currentIndex() == RowPageIndex && ctPageControl->isTabVisible(RowPageIndex)) {
        frame = ctAnalitFrameEltKS;
        Document->RowBasis = true;
    } else if (cashOrder) {
        frame = ctAnalitFrameKS;
        Document->RowBasis = false;
    }
    if (!frame || !frame->DataSet())
        return;
    // The account must keep the book of advance invoices on one of its levels; the element chosen
    // there supplies number and date.
    const int level = frame->AnalitLevelOf(book, frame->ctAccountFrame->FieldValue());
    if (level == 0) {
        ShowMessageBox(QStringLiteral("Нет данных для формирования авансовой СФ!"), title, MB_ICONERROR);
        return;
    }
    TDnDataSet invoices(nullptr, book);
    const int element = frame->AnalitValue(level);
    QString number;
    QDate date;
    if (invoices.IsReady) {
        invoices.AddCondition(QStringLiteral("ID_ = %1").arg(element), true);
        if (element != 0 && invoices.Open() && invoices.RecordCount() > 0) {
            // An element with _ISNOSF_ at 1 ends the method without a message, before number and
            // date are looked at.
            if (HasColumn(&invoices, QStringLiteral("ISNOSF_")) &&
                Text(invoices.GetFieldValue(QStringLiteral("_ISNOSF_"))) == QStringLiteral("1"))
                return;
            number = Text(invoices.GetFieldValue(QStringLiteral("_CODE_")));
            if (!number.isEmpty())
                number = Document->JournalRecord->PadValue(QStringLiteral("_DOCNUM_"), number);
            if (HasColumn(&invoices, QStringLiteral("DATESF_")))
                date = invoices.GetFieldValue(QStringLiteral("_DATESF_")).toDate();
        }
    }
    // An empty date column reads as DnZeroDate, which is a valid QDate, so isValid alone would let
    // it pass.
    if (number.trimmed().isEmpty() || !date.isValid() || date == DnZeroDate) {
        ShowMessageBox(QStringLiteral("Не определена авансовая СФ!"), title, MB_ICONERROR);
        return;
    }
    // The invoice knows the document it was made for.
    const int documentId = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    if (HasColumn(&invoices, QStringLiteral("IDDOCOSN_")) && RefIdOf(invoices.GetFieldValue(QStringLiteral("_IDDOCOSN_"))) != documentId) {
        invoices.Edit();
        invoices.SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(documentId));
        invoices.Post();
        invoices.ApplyUpdates();
    }
    // The contract travels with number and date as the third of three texts in HandOverValues.
    // AdvanceInvoiceDataMessage reads them by position, so the order must stay the same in both
    // places.
    const int contract = frame->AnalitValueOf(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    if (TAppConsole* console = AppConsole())
        console->HandOverValues = {number, date.toString(DnShortDateFormat), QString::number(contract)};
    if (FindAdvanceInvoice(number, targetKind, date))
        return;
    if (ShowMessageBox(QStringLiteral("Сформировать авансовую СФ?"), title, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The call is queued, so it runs from the event loop after the present call chain has
    // returned, and replaces number, date and contract in the new form. The method is named by a
    // string, so renaming it has to be repeated here.
    if (QWidget* form = EnterDocOsn(Document, true, targetKind))
        QMetaObject::invokeMethod(form, "AdvanceInvoiceDataMessage", Qt::QueuedConnection);
}

// Looks for an invoice by the basis document and the kind alone; number and date are not compared.
// Returns true as soon as one exists, even if the user does not want to open it, so the caller
// does not go on to offer a second one.
bool TCustomDocumentForm::FindAdvanceInvoice(const QString& number, const QString& targetKind, const QDate& date)
{
    Q_UNUSED(number);
    Q_UNUSED(date);
    if (!Document || !Document->JournalRecord)
        return false;
    const int documentId = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    // The value -1 stays in the condition when the kind is not found, so that a document of some
    // other kind is not taken for the invoice.
    int kindId = -1;
    if (TDnDataSet* kinds = DocumentKinds();
        kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(targetKind), false, cds::LocateDefault))
        kindId = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    if (!journal.IsReady)
        return false;
    journal.AddCondition(QStringLiteral("(IDDOCOSN_=%1)").arg(documentId), true);
    journal.AddCondition(QStringLiteral("(IDCODE_=%1)").arg(kindId));
    if (!journal.Open() || journal.RecordCount() == 0)
        return false;
    const int invoiceId = RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_")));
    if (ShowMessageBox(QStringLiteral("Открыть документ авансовая СФ?"), QStringLiteral("Контроль документа"),
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
        OpenDocumentById(invoiceId, domEdit);
    return true;
}

void TCustomDocumentForm::AdvanceInvoiceDataMessage()
{
    TAppConsole* console = AppConsole();
    if (!console || !Document || !Document->JournalRecord)
        return;
    // The values are taken out and cleared at once, so a form opened later does not find them. A
    // missing entry reads as an empty text, which leads to an empty number, a null date and
    // contract 0.
    const QStringList values = console->HandOverValues;
    console->HandOverValues.clear();
    const QString number = values.value(0);
    const QDate date = QDate::fromString(values.value(1).trimmed(), DnShortDateFormat);
    bool ok = false;
    int contract = values.value(2).trimmed().toInt(&ok);
    if (!ok)
        contract = 0;
    TDnDataSet* journal = Document->JournalRecord;
    journal->Edit();
    journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(journal->PadValue(QStringLiteral("_DOCNUM_"), number)));
    journal->SetFieldValue(QStringLiteral("_DOCDATE_"), date.isValid() ? cds::Value(date) : cds::Value());
    journal->Post();
    if (TDnDataSet* header = Document->Header; header && HasColumn(header, QStringLiteral("IDDOG_")) && header->RecordCount() > 0) {
        header->Edit();
        header->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(contract));
        header->Post();
    }
    // The header was changed behind the contract frame's back, so the frame is told the new id
    // directly.
    if (auto* frame = findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameDog")))
        frame->SyncToID(contract);
    ShowValues();
    setWindowTitle(DocumentCaption(Document));
}

// ---------------------------------------------------------------------------------------------
// The row page, row navigation, the grid's click and the edits' key hooks

void TCustomDocumentForm::MoveRow(bool next)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return;
    // Typed text and the open row both have to be accepted before the cursor moves. If either is
    // refused, the form stays on the present row, where the user can correct it.
    if (!CommitEdits())
        return;
    if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse && !rows->Post())
        return;
    // A row frame's find box gives up the focus first, so that it does not search in the next row.
    if (QWidget* focused = QApplication::focusWidget())
        for (TAnalitFrame* f : {ctAnalitFrameEltBS, ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS})
            if (f->ctAccountFrame->ctComboBoxFind->isAncestorOf(focused) || f->ctAccountFrame->ctComboBoxFind == focused)
                ctPanelBottom->setFocus();
    // Set ahead of the move, because the data events of the new row come during it; the idle step
    // would raise the same flags only afterwards.
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = true;
    RowPageActive = true;
    if (next)
        rows->Next();
    else
        rows->Prior();
}

void TCustomDocumentForm::cmdCustomPriorExecute()
{
    MoveRow(false);
}

void TCustomDocumentForm::cmdCustomNextExecute()
{
    MoveRow(true);
}

void TCustomDocumentForm::ctTabSheetGridElementEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->ctClientDataSet1->ReadOnly())
        return;
    // A row just being inserted counts as a row even if the record count is still 0. Without one
    // the page is disabled until a later visit finds a row.
    const bool row = rows->RecordCount() > 0 || rows->ctClientDataSet1->State() == cds::DataSetState::Insert;
    ctTabSheetGridElement->setEnabled(row);
    if (row)
        return;
    // The focus is moved off the disabled page, and then the visible frames are cleared, as they
    // could still show the last deleted row.
    ctPanelBottom->setFocus();
    for (TAnalitFrame* f : {ctAnalitFrameEltBS, ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS})
        if (f->isVisibleTo(ctTabSheetGridElement) && f->DataSet())
            f->ClearValues();
}

// Does its work once for each visit to the row page, although the idle step calls it again and
// again. RowPageFresh goes up while the page is not active and comes down when a row has been
// settled. A row being inserted or one with id 0 leaves it up, so that row is settled later, once
// it is stored.
void TCustomDocumentForm::SettleRowOnRowPage()
{
    if (!RowPageActive) {
        RowPageFresh = true;
        return;
    }
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!RowPageFresh || !rows || rows->RecordCount() == 0 ||
        rows->ctClientDataSet1->State() == cds::DataSetState::Insert || RefIdOf(rows->GetFieldValue(QStringLiteral("_ID_"))) == 0)
        return;
    RowPageFresh = false;
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = true;
    // The frames and filters of the row follow its data events; an unchanged row records nothing.
    if (!rows->ctClientDataSet1->ReadOnly()) {
        ctDBGrid->setUpdatesEnabled(false);
        // Going through edit state brings the data events the frames listen to. A row that was
        // already being edited is not posted here, since that would end an edit the user has not
        // finished.
        const bool editing = rows->ctClientDataSet1->State() != cds::DataSetState::Browse;
        rows->Edit();
        if (!editing)
            rows->Post();
        ctDBGrid->setUpdatesEnabled(true);
    }
    // Rows of their own sub-operation: the row's account filters are those of its sub-operation.
    const QString kind = Document->Kind;
    if (kind != QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА") && kind != QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"))
        return;
    for (TAnalitFrame* f : {ctAnalitFrameEltBS, ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS})
        if (f->DataSet()) {
            // The filters of the previous row are dropped on hidden frames too.
            // ApplyHOperAccounts, reached through POperChanged, passes hidden frames over, so they
            // would otherwise keep a filter of another sub-operation.
            f->ctAccountFrame->BaseFilter.clear();
            if (f->ctAccountFrame->Reference)
                f->ctAccountFrame->ApplyBaseFilter();
        }
    POperChanged(true);
}

void TCustomDocumentForm::ctDBGridCellClick()
{
    // The recorded state serves one click and goes back to true. A click without a recorded press
    // before it therefore does not move the focus.
    const bool gridHadFocus = FGridFocusedAtPress;
    FGridFocusedAtPress = true;
    if (!IsActiveWindow() || ctPageControl->currentIndex() != GridPageIndex || gridHadFocus)
        return;
    // The idle step hands the focus on to the grid.
    ctPanelBottom->setFocus();
}

// Gives null for an edit without a binding, which is how the event filter leaves other line edits
// alone.
const cds::Field* TCustomDocumentForm::BoundField(QLineEdit* edit) const
{
    for (const TBinding& b : FBindings)
        if (b.Edit == edit)
            return b.Set->ctClientDataSet1->FindField(b.Key.mid(1));
    return nullptr;
}

void TCustomDocumentForm::EditKeyUp(QLineEdit* edit)
{
    if (!edit->isModified())
        return;
    Modified = true;
    const cds::Field* f = BoundField(edit);
    if (f && f->DataType() == cds::FieldType::Float)
        FormatNumericInput(edit, f);
    // The edit keeps its modified state: its text is written when it is left.
}

bool TCustomDocumentForm::EditKeyPress(QLineEdit* edit, QKeyEvent* key)
{
    const cds::Field* f = BoundField(edit);
    const QString text = key->text();
    // Arrows, function keys and the like have no text of one character and go through untouched,
    // as does a key in an edit that has no field or is read-only.
    if (!f || text.size() != 1 || edit->isReadOnly())
        return false;
    // An edit with a date mask supplies the separator itself.
    if (IsDateField(f) && !edit->inputMask().isEmpty() && !text.at(0).isDigit() && !text.at(0).isSpace())
        return true;
    // Amounts are shown with a point, so a typed comma enters as one. The key itself is swallowed,
    // or the comma would follow the inserted point.
    if (f->DataType() == cds::FieldType::Float && text == QStringLiteral(",")) {
        edit->insert(QStringLiteral("."));
        return true;
    }
    return false;
}

// Opens or closes the debit account of the row and tells whether the state changed. The caller
// keeps savedFilter, where -1 means nothing is saved. With a limit of 40, opening for any account
// saves 40 and sets the limit to 0; closing puts 40 back and resets savedFilter to -1. If a limit
// other than 0 was set in between, that one stays.
bool TCustomDocumentForm::SetRowDebitAccountEditable(bool editable, bool anyAccount, int& savedFilter)
{
    TAnalitFrame* frame = ctAnalitFrameEltBS;
    if (!Document || !frame || !frame->ctAccountFrame)
        return false;
    TRefChoiceFrame* account = frame->ctAccountFrame;
    if (editable == account->ctDBEdit->isEnabled())
        return false;
    account->ctDBEdit->setEnabled(editable);
    account->ctSpeedButton->setEnabled(editable);
    // The account object follows the row's account (UpdateAnalitControls loads it).
    frame->AccountID = account->FieldValue();
    frame->UpdateAnalitControls();
    const QString ifin = DataLayer::ValueText(Document->JournalValue(QStringLiteral("_IFIN_"))).trimmed();
    if (editable && anyAccount) {
        savedFilter = account->FilterAccountID;
        frame->FilterAccountsUnder(0, ifin);
    } else if (!editable && account->FilterAccountID == 0 && savedFilter != -1) {
        frame->FilterAccountsUnder(savedFilter, ifin);
        savedFilter = -1;
    }
    return true;
}

void TCustomDocumentForm::BindInvoiceAccountFrame(TAnalitFrame* frame)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    for (int i = 0; i < 5; ++i)
        frame->ctLabel[i]->setText(QStringLiteral("Ан.%1").arg(i + 1));
    if (!HasColumn(header, QStringLiteral("IDACCXS_"))) {
        frame->hide();
        return;
    }
    QStringList analits;
    for (int i = 1; i <= 5; ++i)
        analits << QStringLiteral("IDANL%1XS_").arg(i);
    frame->SetDataSource(header, QStringLiteral("IDACCXS_"), analits);
    // The constructor gives the shared context only to frames that exist at that time. A frame
    // bound here may have been made later, so it takes the context from ctAnalitFrameBS, before
    // Init is called.
    frame->Document = ctAnalitFrameBS->Document;
    frame->Init();
}

// In budget mode fills levels 3 and 4 of the XS account. A level is filled only if it is still
// empty and the account keeps exactly the expected book there, so another account structure is
// left untouched. The frame may be null; the header is filled all the same.
void TCustomDocumentForm::FillInvoiceTaxAnalytics(TAnalitFrame* invoiceFrame)
{
    TAppConsole* console = AppConsole();
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!console || !console->BudgetMode() || !header || header->RecordCount() == 0 || HeaderReadOnly() ||
        !HasColumn(header, QStringLiteral("IDACCXS_")))
        return;
    const int account = RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCXS_")));
    if (account == 0)
        return;
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    // Level, its book, the owner the book is restricted to (0: none), the text the code holds.
    const struct
    {
        int Level;
        const char* Book;
        int Owner;
        const char* Code;
    } levels[] = {{3, "СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ", entity, "НДС"},
                  {4, "ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ", 0, "01"}};
    for (const auto& l : levels) {
        const QString key = QStringLiteral("_IDANL%1XS_").arg(l.Level);
        const QString book = QString::fromUtf8(l.Book);
        if (RefIdOf(header->GetFieldValue(key)) != 0 || AccountSubcontoKind(account, l.Level) != CatalogueIdOfKey(book))
            continue;
        if (invoiceFrame)
            invoiceFrame->KeepAnalitsOnce = true;
        TReference reference(nullptr, book);
        if (!reference.IsReady())
            continue;
        if (l.Owner != 0)
            reference.SetOwnerFilter(l.Owner);
        if (!reference.Open())
            continue;
        reference.First();
        int found = 0;
        const QString code = QString::fromUtf8(l.Code);
        // The first element whose code contains the text wins, in the order of the book.
        // Containing is enough: the text 01 would also be found in a code 101.
        while (found == 0 && reference.NextInGroup(false))
            if (DataLayer::ValueText(reference.GetFieldValue(QStringLiteral("_CODE_"))).trimmed().contains(code))
                found = RefIdOf(reference.GetFieldValue(QStringLiteral("_ID_")));
        if (found != 0) {
            header->Edit();
            header->SetFieldValue(key, cds::Value(found));
            header->Post();
        }
    }
    if (invoiceFrame && invoiceFrame->DataSet())
        invoiceFrame->RefreshAnalitTexts();
}

void TCustomDocumentForm::ctDBComboBoxIFinChange()
{
    // Only marks the change. The next idle step calls HOperChanged with force, so its question box
    // and the refilled accounts do not run within the signal of the combo box.
    HOperForcePending = true;
}

// Replaces the marker painter set in BuildLayout. The callback is moved into the painter and is
// called at each painting of a row, so what it refers to has to live as long as the painter does.
// An empty name paints the background only, and without a valid form colour not even that.
void TCustomDocumentForm::ShowRowIcons(std::function<QString(int row)> iconOfRow)
{
    if (!ctDBGrid)
        return;
    ctDBGrid->MarkerPainter = [iconOfRow = std::move(iconOfRow)](QPainter* painter, const QRect& rect, int row) {
        if (TAppConsole* console = AppConsole(); console && console->FormColor().isValid())
            painter->fillRect(rect, console->FormColor());
        const QString name = iconOfRow(row);
        const QPixmap icon = name.isEmpty() ? QPixmap() : LoadGraphicsImage(name, true);
        if (!icon.isNull())
            painter->drawPixmap(rect.left() + 2, rect.top(), icon.scaled(16, 16, Qt::KeepAspectRatio));
    };
}
