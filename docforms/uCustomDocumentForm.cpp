#include "docforms/uCustomDocumentForm.h"
#include "docforms/uDocumentHeaderCommands.h"

#include "documents/uDocNumbering.h"
#include "documents/uDocument.h"
#include "documents/uJournalDoc.h"
#include "references/uAnalitFrame.h"
#include "references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uWindowNames.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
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
    ctDBEditDocDescrInJournal = MakeEdit(ctPanelHeader, "ctDBEditDocDescrInJournal");
    form->addRow(QStringLiteral("Комментарий:"), ctDBEditDocDescrInJournal);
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

    if (journal) {
        ctRefChoiceFrameURL->SetDataSource(journal, QStringLiteral("IDURL_"));
        BindEdit(ctDBEditDocNum, journal, QStringLiteral("_DOCNUM_"));
        BindEdit(ctDBEditDocDate, journal, QStringLiteral("_DOCDATE_"));
        BindEdit(ctDBEditDocSum, journal, QStringLiteral("_DOCSUM_"));
        BindEdit(ctDBEditDocDescrInJournal, journal, QStringLiteral("_DOCDESCR_"));
        BindEdit(ctDBEditJInfo, journal, QStringLiteral("_JINFO_"));
    }
    // The frames work over the running program's reference books.
    if (AppConsole() && AppConsole()->ChartOfAccounts()) {
        ctRefChoiceFrameURL->Init();
        for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS, ctAnalitFrameEltBS, ctAnalitFrameEltKS})
            if (!f->isHidden()) {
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
    if (b.Key == QStringLiteral("_DOCNUM_") || b.Key == QStringLiteral("_DOCDATE_"))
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

void TCustomDocumentForm::RecalcDocumentTotals(bool fromVatChange)
{
    Q_UNUSED(fromVatChange);
    if (!Document || HeaderReadOnly() || !Document->Rows || Document->Rows->RecordCount() == 0)
        return;
    Document->RecalcDocSumFromRows(false);
    ShowValues();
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

void TCustomDocumentForm::cmdCustomAddElementExecute()
{
    if (!Document || !Document->Rows || HeaderReadOnly())
        return;
    const int npp = Document->NextRowNpp();
    Document->Rows->Insert();
    Document->Rows->SetFieldValue(QStringLiteral("_CONNECT_"), Document->JournalValue(QStringLiteral("_ID_")));
    if (HasColumn(Document->Rows, QStringLiteral("NPP_")))
        Document->Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
}

void TCustomDocumentForm::cmdCustomDeleteExecute()
{
    if (!Document || !Document->Rows || HeaderReadOnly() || Document->Rows->RecordCount() == 0)
        return;
    if (ShowMessageBox(QStringLiteral("Удалить строку?"), windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Document->Rows->ctClientDataSet1->Delete();
    RecalcDocumentTotals(false);
}

void TCustomDocumentForm::cmdCustomDefNppExecute()
{
    if (!Document || !Document->Rows || HeaderReadOnly() || !HasColumn(Document->Rows, QStringLiteral("NPP_")))
        return;
    cds::ClientDataSet* c = Document->Rows->ctClientDataSet1;
    int npp = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        ++npp;
        if (Document->Rows->GetFieldValue(QStringLiteral("_NPP_")).toInt() != npp) {
            Document->Rows->Edit();
            Document->Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
            Document->Rows->Post();
        }
    }
    c->First();
}

bool TCustomDocumentForm::FormCloseQuery()
{
    // A document being posted keeps its form.
    if (FPosting || !TCustomMDIForm::FormCloseQuery())
        return false;
    ApplicationEvents1Idle();
    return AskToSaveChanges(cmdCustomElementWrite->isEnabled(), [this] { return cmdWriteExecute(); });
}
