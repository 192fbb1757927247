#include "docforms/uCustomDocumentForm.h"
#include "docforms/uDocumentHeaderCommands.h"

#include "docforms/uDocBasis.h"

#include "documents/uDocNumbering.h"
#include "documents/uDocument.h"
#include "documents/uJournalDoc.h"
#include "references/uAnalitFrame.h"
#include "references/uRefChoiceFrame.h"
#include "registers/uNUchet.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uWindowNames.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace {

const QString kPostingTitle = QStringLiteral("Режим проведения");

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

}  // namespace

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
        FOperationId = RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_")));
        SetupAnalitFrames(false);
        ApplyHOperAccounts(true, false, false, false, false, false);
        VATByOperation = HeaderReadOnly() || (FOperationId != 0 && OperationValue(QStringLiteral("_ISCNTNDS_")).toString().trimmed() == QStringLiteral("1"));
    }
    ApplicationEvents1Idle();
    // The first commands stay off until the first idle step.
    for (QAction* a : {cmdCustomElementWrite, cmdCustomAddElement, cmdCustomDelete, cmdCustomMakeActions})
        a->setEnabled(false);
}

TCustomDocumentForm::~TCustomDocumentForm()
{
    for (TRefChoiceFrame* f : findChildren<TRefChoiceFrame*>())
        f->Done();
    for (TAnalitFrame* f : findChildren<TAnalitFrame*>())
        f->Done();
    ctEnumChoiceFrameHOper->CloseReference();
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = false;
    // A document still being posted goes once the posting has returned.
    if (Document) {
        if (FPosting)
            Document->deleteLater();
        else
            delete Document;
    }
}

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
    ctRefChoiceFrameURL = new TRefChoiceFrame(ctPanelHeader);
    ctRefChoiceFrameURL->setObjectName(QStringLiteral("ctRefChoiceFrameURL"));
    form->addRow(QStringLiteral("Юр.лицо:"), ctRefChoiceFrameURL);
    ctDBEditDocNum = MakeEdit(ctPanelHeader, "ctDBEditDocNum");
    form->addRow(QStringLiteral("№ документа: "), ctDBEditDocNum);
    ctDBEditDocDate = MakeEdit(ctPanelHeader, "ctDBEditDocDate");
    form->addRow(QStringLiteral("дата"), ctDBEditDocDate);
    ctDBEditDocSum = MakeEdit(ctPanelHeader, "ctDBEditDocSum");
    form->addRow(QStringLiteral("Сумма:"), ctDBEditDocSum);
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
    ctEnumChoiceFrameHOper = new TEnumChoiceFrame(ctPanelHeader);
    ctEnumChoiceFrameHOper->setObjectName(QStringLiteral("ctEnumChoiceFrameHOper"));
    ctEnumChoiceFrameHOper->ctLabel->setText(QStringLiteral("Хоз.операция"));
    ctEnumChoiceFrameHOper->TableKey = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ");
    ctEnumChoiceFrameHOper->setMinimumHeight(ctEnumChoiceFrameHOper->ctDBComboBox->sizeHint().height() + 12);
    form->addRow(ctEnumChoiceFrameHOper);
    headerLayout->addWidget(ctPanelHeader, 1);
    ctPanelAccount = new QWidget(ctTabSheetHeader);
    ctPanelAccount->setObjectName(QStringLiteral("ctPanelAccount"));
    auto* accounts = new QVBoxLayout(ctPanelAccount);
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
    rowLayout->addStretch(1);

    // Information page.
    auto* info = new QFormLayout(ctTabSheetInfo);
    ctDBEditJInfo = MakeEdit(ctTabSheetInfo, "ctDBEditJInfo");
    ctDBEditJInfo->setReadOnly(true);
    ctDBEditJInfo->setEnabled(false);
    info->addRow(QStringLiteral("Информация:"), ctDBEditJInfo);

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
        if (HasColumn(journal, QStringLiteral("IDHOPER_"))) {
            ctEnumChoiceFrameHOper->Bind(journal, QStringLiteral("IDHOPER_"));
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
    if (HeaderReadOnly())
        for (const TBinding& b : FBindings)
            b.Edit->setEnabled(false);
}

void TCustomDocumentForm::BindEdit(QLineEdit* edit, TDnDataSet* set, const QString& key)
{
    const QString column = key.mid(1, key.size() - 2) + QLatin1Char('_');
    if (!HasColumn(set, column)) {
        edit->setEnabled(false);
        return;
    }
    FBindings.append({edit, set, key});
    edit->installEventFilter(this);
    if (set->ctClientDataSet1->ReadOnly())
        edit->setEnabled(false);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        for (const TBinding& b : FBindings)
            if (b.Edit == edit)
                CommitEdit(b);
    });
}

void TCustomDocumentForm::ShowValues()
{
    for (const TBinding& b : FBindings) {
        if (b.Edit->isModified() || b.Set->RecordCount() == 0)
            continue;
        const cds::Value v = b.Set->GetFieldValue(b.Key);
        cds::Field* f = b.Set->ctClientDataSet1->FindField(b.Key.mid(1));
        QString text;
        if (f && IsDateField(f)) {
            const QDate d = v.toDate();
            text = d.isValid() ? d.toString(DnShortDateFormat) : QString();
        } else if (f && f->DataType() == cds::FieldType::Float) {
            text = QString::number(v.toDouble(), 'f', 2);
        } else {
            text = DataLayer::ValueText(v).trimmed();
        }
        b.Edit->setText(text);
        b.Edit->setModified(false);
    }
}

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
        if (!text.isEmpty()) {
            const QDate d = QDate::fromString(text, DnShortDateFormat);
            if (!d.isValid())
                return refuse(QStringLiteral("Неверная дата: \"") + text + QStringLiteral("\"!"));
            value = cds::Value(d);
        }
    } else if (f && IsNumericType(f->DataType())) {
        QString t = text;
        t.remove(QLatin1Char(' '));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = t.isEmpty();
        const double d = t.isEmpty() ? 0.0 : t.toDouble(&ok);
        if (!ok)
            return refuse(QStringLiteral("Неверное число: \"") + text + QStringLiteral("\"!"));
        // Fifteen significant digits are what a stored amount keeps exactly.
        if (!std::isfinite(d) || std::fabs(d) >= 1e13)
            return refuse(QStringLiteral("Слишком большое число: \"") + text + QStringLiteral("\"!"));
        value = f->DataType() == cds::FieldType::Integer ? cds::Value(qint64(std::llround(d))) : cds::Value(d);
    } else {
        if (f && f->Size() > 0 && text.size() > f->Size())
            return refuse(QStringLiteral("Слишком длинный текст: не более %1 знаков!").arg(f->Size()));
        value = cds::Value(b.Set->PadValue(b.Key, text));
    }
    b.Set->Edit();
    b.Set->SetFieldValue(b.Key, value);
    b.Set->Post();
    b.Edit->setModified(false);
    // A form over a manual entry has no document of its own to name the window.
    if (Document && (b.Key == QStringLiteral("_DOCNUM_") || b.Key == QStringLiteral("_DOCDATE_")))
        setWindowTitle(DocumentCaption(Document));
    return true;
}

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

bool TCustomDocumentForm::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool hasRows = Document && Document->Rows;
    const int pages = ctPageControl->count();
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

bool TCustomDocumentForm::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in an edit moves the focus on, as Tab does.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(watched)) {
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

bool TCustomDocumentForm::HeaderReadOnly() const
{
    return !Document || !Document->Header || Document->Header->ctClientDataSet1->ReadOnly();
}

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
    cmdCustomDocOsn->setEnabled(!IsEntriesForm && !rowPage && Document && Document->JournalRecord &&
                                RefIdOf(Document->JournalValue(QStringLiteral("_ID_"))) != 0 && !HasUnwrittenChanges());
    const bool deleted = Document && Document->JournalRecord &&
                         DataLayer::ValueText(Document->JournalValue(QStringLiteral("_DEL_"))).trimmed() == QStringLiteral("1");
    cmdCustomMakeActions->setEnabled(!readOnly && !rowPage && !deleted && !FPosting);
    cmdCustomCheckSumInDocument->setEnabled(!readOnly);
    ctBitBtnOK->setEnabled(cmdCustomElementWrite->isEnabled());
    ctBitBtnPost->setEnabled(cmdCustomMakeActions->isEnabled());
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = rowPage;
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        ctLabelActiveControlNotVisible->setText(focused->objectName());
}


bool TCustomDocumentForm::cmdWriteExecute()
{
    return cmdCustomElementWriteExecute();
}

bool TCustomDocumentForm::cmdCustomElementWriteExecute()
{
    if (!Document || HeaderReadOnly())
        return false;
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
    struct TWriteEnd
    {
        TCustomDocumentForm* Form;
        ~TWriteEnd() { Form->IsWriteProcess = false; }
    } writeEnd{this};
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
    RecalcDocumentTotals(false);
    TDnDataSet* header = Document->Header;
    const QList<TDnDataSet*> parts = {journal, header, Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3};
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
    const cds::Value connect = journal->GetFieldValue(QStringLiteral("_CONNECT_"));
    const cds::Value code = journal->GetFieldValue(QStringLiteral("_IDCODE_"));
    bool journalChanged = !journal->ctClientDataSet1->ReadOnly() && SyncJournalRecord();
    bool anyLog = false;
    for (TDnDataSet* set : parts)
        anyLog = anyLog || (set && set->HasChanges(true));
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
        if (DataLayer::ValueText(journal->GetFieldValue(QStringLiteral("_DOCTIME_"))).trimmed().isEmpty()) {
            journal->Edit();
            journal->SetFieldValue(QStringLiteral("_DOCTIME_"),
                                   cds::Value(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
            journal->Post();
        }
    }
    // Every part points at the journal record.
    const cds::Value journalId = journal->GetFieldValue(QStringLiteral("_ID_"));
    for (TDnDataSet* set : {header, Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3}) {
        if (!set || (!set->HasChanges(true) && set != header) || !HasColumn(set, QStringLiteral("CONNECT_")))
            continue;
        cds::ClientDataSet* c = set->ctClientDataSet1;
        const cds::Bookmark mark = c->GetBookmark();
        for (c->First(); !c->Eof(); c->Next())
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
    if (!list->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault))
        return;
    list->ctClientDataSet1->SetLogChanges(false);
    list->CopyRecordFrom(Document->JournalRecord, false, true, false, false, false, false, false, true);
    list->ctClientDataSet1->SetLogChanges(true);
}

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
    QPointer<TCustomDocumentForm> self(this);
    FPosting = true;
    QueueWindowStateMessage(this, false, true);
    WindowServices()->PostWindowStateMessages(true);
    SetListWindowBusy(false);
    auto* protocol = dynamic_cast<TJournalProtocol*>(ShellServices()->SessionProtocol());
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
    ApplicationEvents1Idle();
    return AskToSaveChanges(cmdCustomElementWrite->isEnabled(), [this] { return cmdWriteExecute(); });
}

// ---------------------------------------------------------------------------------------------
// Business operation, accounts and analytics

namespace {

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

double Amount(const cds::Value& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// The columns of a side: the account and its five analytics.
QString AccountKey(const QString& side)
{
    return QStringLiteral("_IDACC") + side + QLatin1Char('_');
}

QString AnalitKey(int level, const QString& side)
{
    return QStringLiteral("_IDANL%1%2_").arg(level).arg(side);
}

}  // namespace

cds::Value TCustomDocumentForm::OperationValue(const QString& key)
{
    const int id = Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))) : 0;
    if (id != FOperationId || (id != 0 && FOperation.isEmpty())) {
        FOperation.clear();
        FOperationId = id;
        if (id != 0) {
            TDnDataSet operations(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
            operations.AddCondition(QStringLiteral("ID_ = %1").arg(id), true);
            if (operations.IsReady && operations.Open() && operations.RecordCount() > 0) {
                cds::ClientDataSet* c = operations.ctClientDataSet1;
                for (int i = 0; i < c->FieldCount(); ++i)
                    FOperation.insert(QLatin1Char('_') + c->Fields(i)->FieldName().toUpper(), c->Fields(i)->AsValue());
            }
        }
    }
    return FOperation.value(key);
}

TAnalitFrame* TCustomDocumentForm::SideFrame(const QString& side, bool isRow) const
{
    return findChild<TAnalitFrame*>((isRow ? QStringLiteral("ctAnalitFrameElt") : QStringLiteral("ctAnalitFrame")) + side);
}

void TCustomDocumentForm::HOperChanged(bool force)
{
    if (!Document || !Document->JournalRecord)
        return;
    TDnDataSet* journal = Document->JournalRecord;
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
    VATByOperation = !writable || (id != 0 && IsOne(OperationValue(QStringLiteral("_ISCNTNDS_"))));
    if (!force && id == before)
        return;
    Modified = true;
    // The rows stay with No and Cancel alike; the operation's sides apply either way.
    AskClearTableParts(false);
    SetupAnalitFrames(false);
    ApplyHOperAccounts(false, true, false, false, false, false);
    ApplyHOperAccounts(false, true, true, false, false, false);
}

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
    if (isRow && d->Rows && d->Rows->RecordCount() > 0 && HasColumn(d->Rows, QStringLiteral("IDPOPER_")))
        chosen = RefIdOf(d->Rows->GetFieldValue(QStringLiteral("_IDPOPER_"))) != 0;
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
    const bool entries = d->Kind == QStringLiteral("ПРОВОДКА");
    d->CheckHeaderBS = show(ctAnalitFrameBS, entries || hoper != 0);
    d->CheckHeaderKS = show(ctAnalitFrameKS, entries || hoper != 0);
    d->CheckHeaderDS = show(ctAnalitFrameDS, hoper != 0 && flag("_ISDOPVIS_"));
    d->CheckHeaderNS = show(ctAnalitFrameNS, taxAccounting && hoper != 0 && flag("_ISNUVIS_"));
    if (TAnalitFrame* xs = SideFrame(QStringLiteral("XS"), false))
        d->CheckHeaderXS = !xs->isHidden();
}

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
    if (fromSubOperation && isRow && target->RecordCount() > 0 && HasColumn(target, QStringLiteral("IDPOPER_"))) {
        const int subId = RefIdOf(target->GetFieldValue(QStringLiteral("_IDPOPER_")));
        TDnDataSet operations(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        operations.AddCondition(QStringLiteral("ID_ = %1").arg(subId), true);
        if (subId != 0 && operations.IsReady && operations.Open() && operations.RecordCount() > 0)
            for (int i = 0; i < operations.ctClientDataSet1->FieldCount(); ++i) {
                const cds::Field* f = operations.ctClientDataSet1->Fields(i);
                sub.insert(QLatin1Char('_') + f->FieldName().toUpper(), f->AsValue());
            }
    }
    bool touched = false;
    for (const QString& side : sides) {
        if (side == QStringLiteral("BS") && dropIfin)
            ifin.clear();
        // The template values of the side.
        int account = 0, limit = 0;
        QString codes;
        std::array<int, 5> analits{};
        if (!entries) {
            auto fill = [&](auto value) {
                account = RefIdOf(value(AccountKey(side)));
                for (int n = 1; n <= 5; ++n)
                    analits[n - 1] = RefIdOf(value(AnalitKey(n, side)));
            };
            auto ofOperation = [this](const QString& key) { return OperationValue(key); };
            auto ofSub = [&sub](const QString& key) { return sub.value(key); };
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
            limit = RefIdOf(sub.value(limitKey));
            if (limit == 0)
                limit = RefIdOf(OperationValue(limitKey));
            codes = Text(sub.value(codesKey));
            if (codes.isEmpty())
                codes = Text(OperationValue(codesKey));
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
            bool noIfin = side == QStringLiteral("XS") && Document->Kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС");
            noIfin = noIfin || (side == QStringLiteral("BS") && Document->Kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ") && isRow &&
                                target->RecordCount() > 0 && HasColumn(target, QStringLiteral("TYPEOPER_")) &&
                                Text(target->GetFieldValue(QStringLiteral("_TYPEOPER_"))) == QStringLiteral("4"));
            if (!codes.isEmpty())
                frame->FilterAccountsByCodes(codes, noIfin ? QString() : ifin);
            else
                frame->FilterAccountsUnder(limit, noIfin ? QString() : ifin);
        }
        if (entries || setupOnly || filterOnly)
            continue;
        const bool anyTemplate = account != 0 || limit != 0 || !codes.isEmpty();
        if (!anyTemplate && (fromSubOperation || !replace))
            continue;
        if (account == 0 && !replace)
            continue;
        if (target->RecordCount() == 0 && target->ctClientDataSet1->State() != cds::DataSetState::Insert)
            continue;
        if (isRow && HasColumn(target, QStringLiteral("NPP_")) && RefIdOf(target->GetFieldValue(QStringLiteral("_NPP_"))) == 0)
            continue;
        const int current = RefIdOf(target->GetFieldValue(AccountKey(side)));
        if (current != 0 && (!replace || current == account))
            continue;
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

bool TCustomDocumentForm::SyncAnalyticsWithField(const QString& fieldKey, bool isRow, const QString& nomKind,
                                                 bool onlyEmptyBS, bool checkOnly, bool stopAtFirst, int value, bool bsOnly)
{
    const QString book = BookOfField(fieldKey, nomKind);
    if (!Document || book.isEmpty())
        return true;
    TDnDataSet* set = nullptr;
    const QString column = fieldKey.mid(1);
    if (isRow) {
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
            if (checkOnly)
                result = result && value == 0;
            else
                frame->SetAnalitValue(level, value);
        }
        if (stopAtFirst)
            break;
    }
    return result;
}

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
        for (int n = 1; n <= 5; ++n)
            if (HasColumn(rows, AnalitKey(n, side).mid(1)) && HasColumn(Document->Header, AnalitKey(n, side).mid(1)))
                rows->SetFieldValue(AnalitKey(n, side), Document->HeaderValue(AnalitKey(n, side)));
    }
    rows->Post();
    // The operation fills the sides still empty.
    ApplyHOperAccounts(false, false, true, false, false, false);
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
    QList<std::pair<QString, cds::Value>> values;
    for (int i = 0; i < c->FieldCount(); ++i)
        values.append({QLatin1Char('_') + c->Fields(i)->FieldName().toUpper(), c->Fields(i)->AsValue()});
    const int npp = Document->NextRowNpp();
    rows->Insert();
    for (const auto& [key, value] : values)
        rows->SetFieldValue(key, value);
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
    RecalcDocumentTotals(false);
}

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
        if (c->State() != cds::DataSetState::Browse)
            c->Cancel();
        set->SetControlsEnabled(false);
        c->First();
        while (!c->Eof())
            c->Delete();
        set->SetControlsEnabled(true);
    }
    if (any)
        RecalcDocumentTotals(false);
    return true;
}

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
    auto value = [rows](const char* column) {
        const QString c = QString::fromLatin1(column);
        return HasColumn(rows, c) ? Amount(rows->GetFieldValue(QLatin1Char('_') + c)) : 0.0;
    };
    double sum = 0, sumRub = 0, vat = 0, vatRub = 0, quantity = 0, additional = 0, debit = 0, creditSum = 0;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    rows->SetControlsEnabled(false);
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof(); c->Next()) {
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
            if (IsOne(rows->GetFieldValue(QStringLiteral("_ISCREDIT_")))) {
                s = -1;
                creditSum += value("SUM_");
            } else {
                debit += value("SUM_");
            }
        }
        if (fromVatChange)
            RecalcVAT(true, false);
        sum += s * value("SUM_");
        quantity += s * value("COL_");
        vat += s * value("NDS_");
        additional += allSums ? value("SUMALL_") : a * value("SUM_");
        if (!defaultCurrency) {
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
    double vat = IsOne(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))) ? sum / (100 + rate) * rate : sum * rate / 100;
    vat = RoundByFactor(100, vat);
    if (!IsOne(journal->GetFieldValue(QStringLiteral("_ISNDS_"))))
        vat = 0;
    const double stored = Amount(target->GetFieldValue(vatKey));
    if ((VATByOperation && stored != vat) || (force && stored == 0 && vat != 0)) {
        target->Edit();
        target->SetFieldValue(vatKey, cds::Value(vat));
    }
}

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

void TCustomDocumentForm::FillFromBasisMessage()
{
    // The sides the source left empty take the operation's accounts.
    SetupAnalitFrames(false);
    ApplyHOperAccounts(false, false, false, false, false, true);
    ShowValues();
}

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

bool TCustomDocumentForm::UpdateJournalCounterparty(const QString& name, int defaultKag, int defaultDog, int defaultAcc)
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return false;
    TDnDataSet* journal = Document->JournalRecord;
    bool changed = false;
    auto bound = [](TAnalitFrame* f) { return f && f->DataSet() && f->DataSet()->RecordCount() > 0; };
    QString text = name;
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
