// TCustomDocumentForm: construction and layout (the pages, the header panels, the account frames
// and the commands), the edits bound to the document's columns and their key hooks, the form's
// keys and event filter, the read-only states and the idle step. The form's other parts are in
// uCustomDocumentFormOperation.cpp, uCustomDocumentFormHeaderPanels.cpp,
// uCustomDocumentFormTablePart.cpp, uCustomDocumentFormRowPage.cpp and
// uCustomDocumentFormWriting.cpp.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocumentHeaderCommands.h"

#include "docforms/base/uColumnRange.h"
#include "docforms/base/uDocFormColumns.h"

#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uNumericInput.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"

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
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

using namespace DocFormColumns;

namespace {

// A refusal of typed text is being said (the message is modal: one at a time).
bool gRefusing = false;

// Document dates are dates in dBASE tables and timestamps in Firebird ones.
bool IsDateField(const cds::Field* f)
{
    return f->DataType() == cds::FieldType::Date || f->DataType() == cds::FieldType::DateTime;
}

// The object name is more than a label: the idle step reads the name of the focused control back
// from it.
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
    // Keeps no copies. Each getter reads the form at the moment of the call, so the frames get the
    // form's current sets, and null or an empty kind when it has no document.
    explicit TFormAnalitContext(TCustomDocumentForm* form) : Form(form) {}
    TCustomDocumentForm* Form;
    TAccount* AnalitAccount() override { return Form->AnalitAccount; }
    TDnDataSet* Journal() override { return Form->Document ? Form->Document->JournalRecord : nullptr; }
    TDnDataSet* Header() override { return Form->Document ? Form->Document->Header : nullptr; }
    TDnDataSet* Rows() override { return Form->Document ? Form->Document->Rows : nullptr; }
    QString DocumentKind() override { return Form->Document ? Form->Document->Kind : QString(); }
};

}  // namespace

// The order of the steps matters. BuildLayout creates the controls and their bindings, ShowValues
// fills them, the operation then adjusts the account frames, and only after that is the analytics
// context taken from those frames and handed to them.
TCustomDocumentForm::TCustomDocumentForm(const TDocFormParams& params, QWidget* parent)
    : TCustomMDIForm(params.Document, params.Caption, params.ImageIndex, params.WindowName, params.SaveFormName, QString(),
                     0, parent)
{
    // The cast gives null for an absent object or one of another class, so the steps below test
    // Document before they use it.
    Document = qobject_cast<TDocument*>(params.Document);
    FormKey = params.FormKey;
    SetListLink(qobject_cast<TJournalDoc*>(params.List));
    SetTag(3);
    BuildLayout();
    HeaderCommands = new TDocumentHeaderCommands(this);
    ShowValues();
    // The operation's frames and account filters (nothing proposed: the document stays as read).
    if (Document && Document->JournalRecord) {
        // An id of 0 stands for no operation here; the VAT test below asks for a nonzero id before
        // it reads a value of the operation.
        FOperationId = RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_")));
        SetupAnalitFrames(false);
        ApplyHOperAccounts(true, false, false, false, false, false);
        // A read-only header counts as VAT by operation too, which keeps the VAT amount edit
        // disabled in the idle step. Otherwise the operation decides, by the text "1" in
        // _ISCNTNDS_.
        VATByOperation = HeaderReadOnly() || (FOperationId != 0 && OperationValue(QStringLiteral("_ISCNTNDS_")).toString().trimmed() == QStringLiteral("1"));
    }
    // The shared analytics context starts from the debit frame, else the credit frame.
    AnalitAccount = new TAccount(this);
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS})
        if (f->DataSet()) {
            // The account is set before the frame stores its analytics into the same object. The
            // loop stops at the first frame that has a data set, so the credit frame is read only
            // when the debit frame has none.
            AnalitAccount->SetAccountId(f->ctAccountFrame->FieldValue());
            f->StoreAnalits(AnalitAccount, false, false);
            break;
        }
    FAnalitContext = std::make_unique<TFormAnalitContext>(this);
    // The frames get a plain pointer while the form keeps the ownership, so the context must live
    // as long as any frame may still ask it. findChildren also reaches frames nested in the pages
    // and panels.
    for (TAnalitFrame* f : findChildren<TAnalitFrame*>())
        f->Document = FAnalitContext.get();
    // The sender is the application object, which outlives the form; the destructor therefore cuts
    // this connection itself.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { FocusMoved(old, now); });
    // Called once by hand, because the connection made in BuildLayout answers only later cursor
    // moves and the current row would otherwise go unnoticed.
    if (Document && Document->Rows)
        ctGridDataSourceDataChange();
    FCreated = true;
    // Settles the states of the commands and the VAT controls once without waiting for the event
    // loop. It has to come before the loop below, which would otherwise be undone by it.
    ApplicationEvents1Idle();
    // The first commands stay off until the first idle step.
    for (QAction* a : {cmdCustomElementWrite, cmdCustomAddElement, cmdCustomDelete, cmdCustomMakeActions})
        a->setEnabled(false);
}

// Takes the focus out of the form quietly. Clearing the focus of an edit normally raises
// editingFinished, and that would run CommitEdit, possibly with a modal message, for a form that
// is going away; with the signals of the focused widget blocked it does not. A focus outside the
// form is left alone.
void TCustomDocumentForm::ReleaseFocus(QWidget* form)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !form->isAncestorOf(focused))
        return;
    const QSignalBlocker quiet(focused);
    focused->clearFocus();
}

// Tears down in a fixed order: the flag, the focus, the connections, the frames and at last the
// document. The frames are bound to the document's sets, so they are told to finish before the
// document is deleted.
TCustomDocumentForm::~TCustomDocumentForm()
{
    // Raised first, because eventFilter and the cursor handler of the bound edits test it and then
    // leave the form's members alone.
    FDestroying = true;
    ReleaseFocus(this);
    // Qt would drop this connection only in the QObject destructor, after this class's members are
    // gone. The child widgets are deleted before that, and a focus change they cause must not
    // reach FocusMoved.
    disconnect(qApp, nullptr, this, nullptr);
    if (Document && Document->Rows)
        disconnect(Document->Rows->ctClientDataSet1, nullptr, this, nullptr);
    for (TRefChoiceFrame* f : findChildren<TRefChoiceFrame*>())
        f->Done();
    for (TAnalitFrame* f : findChildren<TAnalitFrame*>())
        f->Done();
    for (TEnumChoiceFrame* f : findChildren<TEnumChoiceFrame*>())
        f->CloseReference();
    // The flag lives in the console, shared by the program's windows, and the idle step turns it
    // on for the row page. A form closed on that page must not leave it on.
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = false;
    // A document still being posted goes once the posting has returned.
    if (Document) {
        // The form owns the document. During posting, code of the document is still on the call
        // stack, so the object has to stay valid until that code has returned.
        if (FPosting)
            Document->deleteLater();
        else
            delete Document;
    }
}

// Works in three passes: create the controls of all pages, connect the commands, then bind the
// controls to the columns the document really has. A control whose column is missing ends up
// disabled or hidden, so one layout serves documents with different tables.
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
    // The order of these four calls fixes the page numbers. GridPageIndex, RowPageIndex and the
    // Alt keys address pages by position, so a page put in between shifts them.
    ctTabSheetHeader = page("ctTabSheetHeader", QStringLiteral("Заголовок"));
    ctTabSheetGrid = page("ctTabSheetGrid", QStringLiteral("Таблица"));
    ctTabSheetGridElement = page("ctTabSheetGridElement", QStringLiteral("Элемент"));
    ctTabSheetInfo = page("ctTabSheetInfo", QStringLiteral("Информация"));

    // Each of the three sets may be null. The pages are built all the same, and the tests further
    // down decide what is bound, disabled or hidden.
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;

    // Header page: the journal record's fields on the left, the account frames on the right.
    auto* headerLayout = new QHBoxLayout(ctTabSheetHeader);
    ctPanelHeader = new QWidget(ctTabSheetHeader);
    ctPanelHeader->setObjectName(QStringLiteral("ctPanelHeader"));
    auto* form = new QFormLayout(ctPanelHeader);
    // Adds its rows to the form layout first, so the description lines made below come under the
    // header panels.
    BuildHeaderPanels(ctPanelHeader, form);
    // The two description edits, each in a line of its own that the choice button joins.
    for (auto [edit, name, caption] : {std::tuple{&ctDBEditDocDescr, "ctDBEditDocDescr", "Описание:"},
                                       std::tuple{&ctDBEditDocDescrInJournal, "ctDBEditDocDescrInJournal", "Комментарий:"}}) {
        // The parent of the edit is this line and not ctPanelHeader. That is why the code that
        // hides an unused description works on parentWidget().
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
    // Makes one account frame and ties it to the columns of a side. For side "BS" the account
    // column is IDACCBS_ and the analytics are IDANL1BS_ to IDANL5BS_. When the account column is
    // not found, the frame is hidden and gets no data set, and later loops skip it by testing
    // DataSet(); the pointer itself is still valid, so callers may use the frame either way.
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
    // Created for a document without rows as well, since the event filter, the key handling and
    // the idle step use the grid without asking; its page is hidden further down.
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
    // Stays hidden; the idle step writes into it the object name of the control that has the
    // focus.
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
    // The buttons trigger the commands instead of calling the handlers, so a button and the
    // command of the same purpose run the same code.
    connect(ctBitBtnOK, &QPushButton::clicked, cmdCustomElementWrite, &QAction::trigger);
    connect(ctBitBtnPost, &QPushButton::clicked, cmdCustomMakeActions, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdCustomElementExit, &QAction::trigger);

    if (const QString key = DocumentDescriptionKey(Document, false); header && !key.isEmpty())
        BindEdit(ctDBEditDocDescr, header, key);
    else {
        // Without a header set or a description key for this kind of document the whole line goes,
        // caption included. The label is asked for by the line widget, because that widget and not
        // the edit is the field of the form row.
        if (QWidget* label = form->labelForField(ctDBEditDocDescr->parentWidget()))
            label->hide();
        ctDBEditDocDescr->parentWidget()->hide();
    }
    if (journal) {
        ctRefChoiceFrameURL->SetDataSource(journal, QStringLiteral("IDURL_"));
        // BindEdit disables an edit whose column the journal lacks, so the list below needs no
        // test of its own for each column.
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
        // Shown for information only: both frames are disabled whether or not the journal has
        // their column.
        for (auto [frame, column] : {std::pair{ctRefChoiceFrameUser, "IDUSER_"}, std::pair{ctRefChoiceFrameDocType, "IDCODE_"}}) {
            if (HasColumn(journal, QString::fromLatin1(column)))
                frame->SetDataSource(journal, QString::fromLatin1(column));
            frame->setEnabled(false);
        }
        if (HasColumn(journal, QStringLiteral("IFIN_"))) {
            ctDBComboBoxIFin->setEnabled(!journal->ctClientDataSet1->ReadOnly());
            // This box is not among FBindings, so its choice is written to the journal record at
            // once instead of when the focus leaves. The activated signal comes only from the
            // user's choice, so setting the current text from code does not write anything back.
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
        // A missing column leaves these two frames visible but disabled, unlike the operation
        // frame below, which is hidden in that case.
        for (auto [frame, column] : {std::pair{ctEnumChoiceFrameUA, "IDUA_"}, std::pair{ctEnumChoiceFrameCur, "IDCUR_"}}) {
            if (!HasColumn(journal, QString::fromLatin1(column))) {
                frame->setEnabled(false);
                continue;
            }
            // Bound to its column first, then the reference is opened, and only then is the text
            // of the stored value asked for.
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
            // Written at once, as with IFIN_, but no further handler runs after the value is
            // posted.
            connect(ctDBComboBoxVidUch, QOverload<int>::of(&QComboBox::activated), this, [this] {
                TDnDataSet* j = Document->JournalRecord;
                j->Edit();
                j->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(j->PadValue(QStringLiteral("_VIDUCH_"), ctDBComboBoxVidUch->currentText())));
                j->Post();
            });
        }
        if (HasColumn(journal, QStringLiteral("IDHOPER_"))) {
            ctEnumChoiceFrameHOper->Bind(journal, QStringLiteral("IDHOPER_"));
            ctEnumChoiceFrameHOper->OpenReference();
            // The operations of the document's kind.
            if (Document->Kind != QStringLiteral("ПРОВОДКА"))
                ctEnumChoiceFrameHOper->SetOwnerId(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCODE_"))));
            // Asked for after the reference is open and narrowed to the kind of document. For the
            // kind "ПРОВОДКА" no owner is set, so there the list is not narrowed here.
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
        // Covers the header and the row frames alike; those hidden for want of an account column
        // have no data set and are skipped. When the document has a DocAccount, every frame that
        // is left is bound to that same object.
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
        // The tabs are hidden and not removed, so the numbers of the pages after them stay the
        // same.
        ctPageControl->setTabVisible(GridPageIndex, false);
        ctPageControl->setTabVisible(RowPageIndex, false);
    }
    ctPageControl->setCurrentIndex(0);
    // The header decides for all bound edits, those of the journal record included, even if the
    // journal set itself could be written. HeaderReadOnly is also true when the document has no
    // header set.
    if (HeaderReadOnly())
        for (const TBinding& b : FBindings)
            b.Edit->setEnabled(false);
    SetupHeaderPanelsByOptions();
    // Connected after the first page has been selected, so building the form does not run the
    // handlers of a page change.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            RefreshHeaderTotalsEditable();
        if (index == RowPageIndex)
            ctTabSheetGridElementEnter();
    });
    // The marker column of the rows: the icon "ENUMERATOR" 2 pixels from its left edge.
    MarkerImageIndex = ImageIndexByName(QStringLiteral("ENUMERATOR"));
    // A picture that cannot be loaded leaves the cell without a marker; one that can is scaled to
    // fit 16 by 16 pixels with its proportions kept.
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
    // Both objects are watched because their events differ: key presses arrive at the grid itself,
    // while mouse presses and the creation of cell editors are seen at the viewport.
    ctDBGrid->installEventFilter(this);
    ctDBGrid->viewport()->installEventFilter(this);
    // The choice writes into the current row, so it needs a writable header, a document in
    // grid-edit mode and a set of rows; otherwise the button does nothing.
    connect(ctDBGrid, &TDnDBGrid::EditButtonClicked, this, [this] {
        if (!HeaderReadOnly() && Document && Document->GridEditMode && Document->Rows)
            ChooseGridCellReference(ctDBGrid, Document->Rows, false);
    });
}

// Creates the header controls line by line and binds none of them; BuildLayout does that
// afterwards. Every group sits in a panel of its own, so one can be hidden without its neighbours,
// as ctPanelVidUch is here.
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
    auto put = [](QWidget* p, const QString& caption, QWidget* field, int stretch = 1) {
        // The cast holds because the panels given to put come from the panel lambda above, which
        // gives each a QHBoxLayout. A panel made another way must not be passed here.
        auto* layout = static_cast<QHBoxLayout*>(p->layout());
        if (!caption.isEmpty())
            layout->addWidget(new QLabel(caption, p));
        layout->addWidget(field, stretch);
    };
    auto line = [parent, form](std::initializer_list<QWidget*> panels) {
        auto* w = new QWidget(parent);
        auto* layout = new QHBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        // A panel with a capped width gets no stretch and the others share the rest: ctPanelVidUch
        // keeps its 58 pixels while its neighbours grow with the window.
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
    // Starts disabled, and BuildLayout enables it only when the journal has the column and may be
    // written. The same goes for ctDBComboBoxIFin below.
    ctDBComboBoxVidUch->setEnabled(false);
    put(ctPanelVidUch, QString(), ctDBComboBoxVidUch);
    // Has to come before the call of line, which reads the maximum width to decide on the stretch.
    ctPanelVidUch->setFixedWidth(58);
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
    // Off until the idle step finds the VAT box ticked and the other conditions for typing the
    // amount met.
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
    // Closes the bracket opened in the caption of the check box, so that the line reads "(В т.ч."
    // rate "%)".
    static_cast<QHBoxLayout*>(ctPanelDocNalog->layout())->addWidget(new QLabel(QStringLiteral("%)"), ctPanelDocNalog));
    line({ctPanelDocNalog});
}

// Ties an edit to one column of a set: shown by ShowBoundValues, written by CommitEdit, with its
// keys watched by eventFilter. An edit whose column is missing is disabled and never enters
// FBindings, so showing, writing and the idle step pass it by. The method only ever disables an
// edit; it does not enable one.
void TCustomDocumentForm::BindEdit(QLineEdit* edit, TDnDataSet* set, const QString& key)
{
    // The key "_DOCNUM_" becomes the column "DOCNUM_": the first and the last character are cut
    // off and one underscore is put back at the end.
    const QString column = key.mid(1, key.size() - 2) + QLatin1Char('_');
    if (!HasColumn(set, column)) {
        edit->setEnabled(false);
        return;
    }
    // The edits of a set follow its cursor: another row shows its own values at once.
    const bool followed = std::any_of(FBindings.cbegin(), FBindings.cend(), [set](const TBinding& b) { return b.Set == set; });
    // The test above must come before this line. Once appended, the new binding itself would be
    // found for the set, and the cursor connection, made once per set, would never be made.
    FBindings.append({edit, set, key});
    if (!followed)
        connect(set->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this, set] {
            if (!FDestroying)
                ShowBoundValues(set);
        });
    edit->installEventFilter(this);
    if (set->ctClientDataSet1->ReadOnly())
        edit->setEnabled(false);
    // Runs when the user ends the editing. EditExited follows only a successful CommitEdit, which
    // also means an edit with nothing to write; after a refusal it is not called.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        for (const TBinding& b : FBindings)
            if (b.Edit == edit && CommitEdit(b))
                EditExited(edit);
    });
}

// Copies the values of the current record into the bound edits, for one set or, given null, for
// all sets.
void TCustomDocumentForm::ShowBoundValues(const TDnDataSet* only)
{
    for (const TBinding& b : FBindings) {
        // An edit with typing not yet written is left as it is, so a cursor move or a refresh
        // cannot wipe it out. To show the stored value over the typing, the caller clears the
        // modified flag first, as Escape does in eventFilter. A set without records leaves the
        // texts unchanged.
        if ((only && b.Set != only) || b.Edit->isModified() || b.Set->RecordCount() == 0)
            continue;
        const cds::Value v = b.Set->GetFieldValue(b.Key);
        cds::Field* f = b.Set->ctClientDataSet1->FindField(b.Key.mid(1));
        QString text;
        if (f && IsDateField(f)) {
            // A date column without a value holds the zero date: shown empty.
            text = FormatDateText(true, v.toDate());
        } else if (f && f->DataType() == cds::FieldType::Float) {
            // Shown with two decimals whatever the column holds: 12.5 appears as "12.50" and
            // 1.2345 as "1.23". The stored number is not touched by this, since an edit left
            // unmodified is not written back.
            text = QString::number(v.toDouble(), 'f', 2);
        } else {
            text = DataLayer::ValueText(v).trimmed();
        }
        b.Edit->setText(text);
        b.Edit->setModified(false);
    }
}

// Adds to the bound edits the controls kept outside FBindings. These read from the journal record,
// so without one, or with an empty set, only the edits are refreshed.
void TCustomDocumentForm::ShowValues()
{
    ShowBoundValues(nullptr);
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!journal || journal->RecordCount() == 0)
        return;
    for (auto it = FChecks.cbegin(); it != FChecks.cend(); ++it) {
        // Ticked means the text "1" after trimming; any other content, an empty value included,
        // shows the box unticked.
        const bool on = DataLayer::ValueText(journal->GetFieldValue(it.value())).trimmed() == QStringLiteral("1");
        if (it.key()->isChecked() != on)
            it.key()->setChecked(on);
    }
    if (HasColumn(journal, QStringLiteral("VIDUCH_")))
        ctDBComboBoxVidUch->setCurrentText(DataLayer::ValueText(journal->GetFieldValue(QStringLiteral("_VIDUCH_"))).trimmed());
    for (TEnumChoiceFrame* f : {ctEnumChoiceFrameUA, ctEnumChoiceFrameCur})
        if (f->DataSet())
            f->FieldGetText();
}

// Turns the typed text into a value of the column's type, checks it and writes it to the set. True
// means that nothing is left to write, also for an edit that was not changed. False means a
// refusal: the set is untouched and the edit keeps both its text and its modified flag, so the
// next attempt checks it again.
bool TCustomDocumentForm::CommitEdit(const TBinding& b)
{
    if (!b.Edit->isModified())
        return true;
    cds::Field* f = b.Set->ctClientDataSet1->FindField(b.Key.mid(1));
    const QString text = b.Edit->text().trimmed();
    cds::Value value;
    // The refusal is said once: the edit losing the focus to the message (which ends its editing
    // again) is not a second attempt. Escape in the edit then brings its stored value back.
    if (gRefusing)
        return false;
    auto refuse = [&](const QString& message) {
        gRefusing = true;
        ShowMessageBox(message, QStringLiteral("Контроль документа"), MB_ICONERROR);
        // Lowered before the focus goes back, so that the next time the edit is left its text is
        // checked anew. The text is then selected, and typing replaces it.
        gRefusing = false;
        b.Edit->setFocus();
        b.Edit->selectAll();
        return false;
    };
    if (f && IsDateField(f)) {
        // An empty text leaves the value empty, and that is what gets written: clearing the edit
        // clears the date.
        if (!text.isEmpty()) {
            const QDate d = QDate::fromString(text, DnShortDateFormat);
            if (!d.isValid())
                return refuse(QStringLiteral("Неверная дата: \"") + text + QStringLiteral("\"!"));
            value = cds::Value(d);
        }
    } else if (f && IsNumericType(f->DataType())) {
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
        // For an Integer column the number is rounded to the nearest whole, halves away from zero:
        // 2.4 is stored as 2 and 2.5 as 3.
        value = f->DataType() == cds::FieldType::Integer ? cds::Value(qint64(std::llround(d))) : cds::Value(d);
    } else {
        // A size of 0 means there is no length to check. The count is taken on the trimmed text,
        // so blanks at the ends do not use up the width.
        if (f && f->Size() > 0 && text.size() > f->Size())
            return refuse(QStringLiteral("Слишком длинный текст: не более %1 знаков!").arg(f->Size()));
        value = cds::Value(b.Set->PadValue(b.Key, text));
    }
    // This changes the set only. The document counts as unwritten until its own writing, and
    // HasUnwrittenChanges sees the difference through HasChanges.
    b.Set->Edit();
    b.Set->SetFieldValue(b.Key, value);
    b.Set->Post();
    // Cleared only after the value is in the set. From here on ShowBoundValues may replace the
    // text again.
    b.Edit->setModified(false);
    // A form over a manual entry has no document of its own to name the window.
    if (Document && (b.Key == QStringLiteral("_DOCNUM_") || b.Key == QStringLiteral("_DOCDATE_")))
        setWindowTitle(DocumentCaption(Document));
    return true;
}

// Stops at the first refusal, so the user gets one message and the focus stays on the edit it is
// about. Edits earlier in the list have been put into their sets by then, and that is not undone.
bool TCustomDocumentForm::CommitEdits()
{
    for (const TBinding& b : FBindings)
        if (!CommitEdit(b))
            return false;
    return true;
}

// Gives null for an edit that is not bound, which eventFilter uses to tell bound edits from
// others. The field belongs to the data set and must not be kept or deleted by the caller.
const cds::Field* TCustomDocumentForm::BoundField(QLineEdit* edit) const
{
    for (const TBinding& b : FBindings)
        if (b.Edit == edit)
            return b.Set->ctClientDataSet1->FindField(b.Key.mid(1));
    return nullptr;
}

// Called on the release of a key, when the character is already in the edit. It raises the form's
// Modified flag, which the idle step turns into an enabled write command while the typing goes on,
// and regroups the digits of a Float column.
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

// Returns true when the key is used up and must not reach the edit. Keys that give no single
// character, such as the arrows, and keys in a read-only or unbound edit pass through.
bool TCustomDocumentForm::EditKeyPress(QLineEdit* edit, QKeyEvent* key)
{
    const cds::Field* f = BoundField(edit);
    const QString text = key->text();
    if (!f || text.size() != 1 || edit->isReadOnly())
        return false;
    // An edit with a date mask supplies the separator itself.
    if (IsDateField(f) && !edit->inputMask().isEmpty() && !text.at(0).isDigit() && !text.at(0).isSpace())
        return true;
    // The decimal comma is entered as a point, so the edit holds the same sign that
    // ShowBoundValues writes: typing "12,5" gives "12.5".
    if (f->DataType() == cds::FieldType::Float && text == QStringLiteral(",")) {
        edit->insert(QStringLiteral("."));
        return true;
    }
    return false;
}

// The base class gets only the keys that HandleKey returns false for.
void TCustomDocumentForm::keyPressEvent(QKeyEvent* e)
{
    if (!HandleKey(e->key(), e->modifiers()))
        TCustomMDIForm::keyPressEvent(e);
}

// Returns true when the key has been dealt with. The keys without Alt come first, and after them
// only Alt with a function key is looked at. The keypad flag is masked out of the comparisons, so
// it does not keep a key from matching.
bool TCustomDocumentForm::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool hasRows = Document && Document->Rows;
    const int pages = ctPageControl->count();
    // A page that does not exist or is hidden gives false, and the key then counts as not handled
    // and goes on.
    auto page = [this](int index) {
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
    // Escape closes the form (its closing asks about what is not written), unless a cell of the
    // grid is being edited: there it ends the cell's editing.
    if (key == Qt::Key_Escape && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (ctDBGrid->IsEditing())
            return false;
        cmdCustomElementExitExecute();
        return true;
    }
    // Page Up and Page Down step through the rows only on the row page; on the other pages they
    // keep their usual meaning.
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier &&
        ctPageControl->currentIndex() == RowPageIndex) {
        if (key == Qt::Key_PageUp)
            cmdCustomPriorExecute();
        else
            cmdCustomNextExecute();
        return true;
    }
    // Alt has to be the only modifier: Alt together with Shift or Ctrl ends here as not handled.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    // With rows the keys follow the pages: F1 the header, F2 the table, F3 the row, F4 the
    // information page and F5 a fifth page if the form has one. Without rows F4 is not handled
    // here, so the combination keeps its usual effect on the window.
    switch (key) {
    case Qt::Key_F1:
        return page(0);
    case Qt::Key_F2:
        if (hasRows) {
            page(GridPageIndex);
            ctDBGrid->setFocus();
            return true;
        }
        // Hidden tabs still count. A form without rows that has just the four pages built here
        // therefore finds the information page at index 3.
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

// One filter for the bound edits, the grid, its viewport and the cell editors. The branches are
// tried from the most specific to the general one, and true stops the event there, so the order
// decides who gets a key: giving up typed text comes before the key hooks, and the grid's keys
// before the handling of Enter.
bool TCustomDocumentForm::eventFilter(QObject* watched, QEvent* e)
{
    // The code below uses the grid without further tests, so without a grid, and during the
    // destruction, events go straight to the base class.
    if (!ctDBGrid || FDestroying)
        return TCustomMDIForm::eventFilter(watched, e);
    // The grid's cell editor is watched as well.
    if (watched == ctDBGrid->viewport() && e->type() == QEvent::ChildAdded) {
        // Only isWidgetType is asked, because a child may still be under construction when
        // ChildAdded arrives and a cast to its final class could fail then.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
        return false;
    }
    // Noted at the press, because the press itself may give the grid the focus; by the time the
    // click is reported, the earlier state is lost.
    if (watched == ctDBGrid->viewport() && e->type() == QEvent::MouseButtonPress)
        FGridFocusedAtPress = ctDBGrid->hasFocus();
    // Escape in an edit whose typing is not written yet (a refused text stays there until then)
    // gives the typing up: the edit shows the stored value again. Elsewhere Escape closes the form.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && e->type() == QEvent::KeyPress && edit->isModified() &&
                                                       static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        for (const TBinding& b : FBindings)
            if (b.Edit == edit) {
                // The flag goes first, since ShowBoundValues skips modified edits and would leave
                // the typed text in place. Returning true keeps this Escape from HandleKey, which
                // would close the form; a second Escape finds the edit unmodified and gets
                // through.
                edit->setModified(false);
                ShowBoundValues(b.Set);
                edit->selectAll();
                return true;
            }
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
                                                       BoundField(edit)) {
        // A release is never stopped here: the text is regrouped and the event goes on. Only a
        // press can be used up, by EditKeyPress.
        if (e->type() == QEvent::KeyRelease)
            EditKeyUp(edit);
        else if (EditKeyPress(edit, static_cast<QKeyEvent*>(e)))
            return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // The editor of a cell is a child of the viewport, and its parent is the only thing that
        // identifies it here.
        const bool cellEditor = watched->parent() == ctDBGrid->viewport();
        if (watched == ctDBGrid || cellEditor) {
            // Asked for the grid and for an open cell editor alike, while ctDBGridKeyDown below
            // sees only keys pressed on the grid itself.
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
            // Leaves before the handling of Enter further down. A cell editor may be a QLineEdit
            // too, and its Enter must not move the focus on as in the header.
            return TCustomMDIForm::eventFilter(watched, e);
        }
        // Ctrl+Space chooses a description for the description edits of a document with rows.
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier) && HeaderCommands && Document && Document->Rows &&
            (watched == ctDBEditDocDescr || watched == ctDBEditDocDescrInJournal)) {
            // The argument tells which edit the choice is for: true for the comment kept in the
            // journal, false for the document's own description.
            HeaderCommands->ctSpeedButtonDocDescrClick(watched == ctDBEditDocDescrInJournal);
            return true;
        }
    }
    // Enter in an edit moves the focus on, as Tab does.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(watched)) {
            // The text is written before the focus moves, so a refusal keeps the user in the edit
            // and the key is used up. When the focus of a changed edit then leaves,
            // editingFinished finds nothing more to write and goes straight to EditExited.
            for (const TBinding& b : FBindings)
                if (b.Edit == watched && !CommitEdit(b))
                    return true;
            focusNextChild();
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

// The pointer and the object name are set together, so they always speak of the same list; null
// clears both. The constructor passes null when its parameter is not a TJournalDoc.
void TCustomDocumentForm::SetListLink(TJournalDoc* list)
{
    ListLink = list;
    ListName = list ? list->objectName() : QString();
}

// Rows count as closed when they are missing, when their own set is read-only or when the header
// is. A closed header closes the rows whatever their set says.
bool TCustomDocumentForm::RowsReadOnly() const
{
    return !Document || !Document->Rows || Document->Rows->ctClientDataSet1->ReadOnly() || HeaderReadOnly();
}

// A missing document or header counts as read-only. After a false result the caller may therefore
// use Document and Document->Header without testing them again.
bool TCustomDocumentForm::HeaderReadOnly() const
{
    return !Document || !Document->Header || Document->Header->ctClientDataSet1->ReadOnly();
}

// Looks in three places, because a change may be visible in only one of them: the Modified flag (a
// new sector raises just that), text typed into an edit but not yet put into its set, and sets
// holding changes. It only reads, so the idle step can call it as often as needed.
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

// Works out the state of the commands and controls afresh each time from the document, the page
// and the bindings. Other methods therefore need not switch commands themselves, and a state they
// set by hand lasts only until the next run.
void TCustomDocumentForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    const bool readOnly = HeaderReadOnly();
    const bool tablePage = ctPageControl->currentIndex() == GridPageIndex;
    const bool rowPage = ctPageControl->currentIndex() == RowPageIndex;
    const bool rowsWritable = !readOnly && Document && Document->Rows;
    cmdCustomElementWrite->setEnabled(!readOnly && HasUnwrittenChanges());
    // A new row may be added from every page of a form that shows its rows.
    cmdCustomAddElement->setEnabled(rowsWritable && ctPageControl->isTabVisible(GridPageIndex));
    cmdCustomDelete->setEnabled(tablePage && rowsWritable);
    cmdCustomDefNpp->setEnabled(tablePage && rowsWritable);
    const bool hasRows = Document && Document->Rows && Document->Rows->RecordCount() > 0;
    // Opening a row asks only that there is one, so it stays possible in a read-only document;
    // copying adds a row and needs the rows writable.
    cmdCustomEdit->setEnabled(tablePage && hasRows);
    cmdCustomCopy->setEnabled(tablePage && rowsWritable && hasRows);
    // Needs a journal record with a nonzero _ID_ and nothing left unwritten, so that a new
    // document is based on what is stored and not on what is merely on the screen.
    cmdCustomDocOsn->setEnabled(!IsEntriesForm && !rowPage && Document && Document->JournalRecord &&
                                RefIdOf(Document->JournalValue(QStringLiteral("_ID_"))) != 0 && !HasUnwrittenChanges());
    const bool deleted = Document && Document->JournalRecord &&
                         DataLayer::ValueText(Document->JournalValue(QStringLiteral("_DEL_"))).trimmed() == QStringLiteral("1");
    // The test of FPosting prevents a second start: the idle step can run while a posting is still
    // in progress. Posting is also off on the row page and for a record whose _DEL_ is "1".
    cmdCustomMakeActions->setEnabled(!readOnly && !rowPage && !deleted && !FPosting);
    cmdCustomCheckSumInDocument->setEnabled(!readOnly);
    // The buttons copy the state of their commands, so these lines must stay after the ones that
    // set it.
    ctBitBtnOK->setEnabled(cmdCustomElementWrite->isEnabled());
    ctBitBtnPost->setEnabled(cmdCustomMakeActions->isEnabled());
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = rowPage;
    const QWidget* page = ctPageControl->currentWidget();
    // The extra row page is recognised by its object name, because this class does not create it
    // and has no index for it.
    RowPageActive = rowPage || (page && page->objectName() == QStringLiteral("ctTabSheetDopGridElement"));
    SettleRowOnRowPage();
    if (HOperForcePending) {
        // Lowered before the call. If HOperChanged lets events be processed, a nested idle step
        // then finds nothing pending and does not run it a second time.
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
    // Tells whether a control is tied to a column, as an edit in FBindings or a box in FChecks.
    // For an edit that is not bound the cast gives null, which is no key of FChecks. Controls
    // without a column are skipped below and so are not enabled by mistake.
    auto bound = [this](QWidget* w) {
        for (const TBinding& b : FBindings)
            if (b.Edit == w)
                return true;
        return FChecks.contains(qobject_cast<QCheckBox*>(w));
    };
    if (bound(ctDBCheckBoxDocNDS))
        ctDBCheckBoxDocNDS->setEnabled(!readOnly);
    // The amount can be typed only when all four hold: the operation does not settle the VAT, the
    // sum edit is enabled, the box is ticked and the header is writable. The state of the sum edit
    // is read as it stands, so whatever closes the sum closes the VAT amount too.
    if (bound(ctDBEditDocNDS))
        ctDBEditDocNDS->setEnabled(!VATByOperation && ctDBEditDocSum->isEnabled() && vatTicked && !readOnly);
    if (bound(ctDBCheckBoxDocNDSVtc))
        ctDBCheckBoxDocNDSVtc->setEnabled(vatTicked && !readOnly);
    if (bound(ctDBEditDocNDSSt))
        ctDBEditDocNDSSt->setEnabled(vatTicked && !readOnly);
    // A focus in another window is ignored, and the label then keeps the last name from this form.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        ctLabelActiveControlNotVisible->setText(focused->objectName());
}
