/*
 * Shows the document whose id is held in a bound field and lets the user choose, clear or open it.
 * The frame keeps a journal of its own narrowed to that one document and builds the text from its
 * row, following the bound record as it moves. Choosing asks for a document kind, opens a second,
 * temporary journal as the chooser and writes the picked id back to the field. The data source,
 * field and owner names must be set before Init; the kinds and the extra condition come after it,
 * because Init clears them.
 */
#include "windows/journals/uDocChoiceFrame.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uWindowNames.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace uDocChoiceFrame {

QString DcText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// An invalid date and the program's zero date both give an empty string, so no placeholder date
// gets into the text.
QString DcDate(const cds::Value& v)
{
    const QDate d = v.toDate();
    return d.isValid() && !IsZeroDate(d) ? d.toString(DnShortDateFormat) : QString();
}

// Clears a flag on the console that all choice frames share; nothing in this frame sets it again.
void DcSyncOff()
{
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = false;
}

}  // namespace uDocChoiceFrame

using namespace uDocChoiceFrame;

TDocChoiceFrame::TDocChoiceFrame(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("TDocChoiceFrame"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    ctLabel = new QLabel(this);
    ctLabel->setObjectName(QStringLiteral("ctLabel"));
    ctDBEdit = new QLineEdit(this);
    ctDBEdit->setObjectName(QStringLiteral("ctDBEdit"));
    // The text is derived from the journal, so it cannot be typed over; the field changes through
    // the chooser or the Delete key, which the event filter catches.
    ctDBEdit->setReadOnly(true);
    ctSpeedButton = new QToolButton(this);
    ctSpeedButton->setObjectName(QStringLiteral("ctSpeedButton"));
    ctSpeedButton->setText(QStringLiteral("..."));
    ctSpeedButtonRefElement = new QToolButton(this);
    ctSpeedButtonRefElement->setObjectName(QStringLiteral("ctSpeedButtonRefElement"));
    ctSpeedButtonRefElement->setText(QStringLiteral(">"));
    layout->addWidget(ctLabel);
    layout->addWidget(ctDBEdit, 1);
    layout->addWidget(ctSpeedButton);
    layout->addWidget(ctSpeedButtonRefElement);
    connect(ctSpeedButton, &QToolButton::clicked, this, &TDocChoiceFrame::ctSpeedButtonClick);
    connect(ctSpeedButtonRefElement, &QToolButton::clicked, this, &TDocChoiceFrame::OpenChosenDocument);
    // Puts the cursor back at the start, so that a text longer than the edit shows its beginning.
    connect(ctDBEdit, &QLineEdit::editingFinished, this, [this] { ctDBEdit->setCursorPosition(0); });
    ctDBEdit->installEventFilter(this);
}

TDocChoiceFrame::~TDocChoiceFrame()
{
    Done();
}

bool TDocChoiceFrame::Bound() const
{
    return DataSource && !DataField.isEmpty();
}

// Returns 0 both for an unbound frame and for a field without a document, so callers can treat the
// two alike.
int TDocChoiceFrame::FieldValue() const
{
    return Bound() ? RefIdOf(DataSource->GetFieldValue(QLatin1Char('_') + DataField)) : 0;
}

// Does nothing until the data source and field are set. The order inside matters: the saved
// settings' name is built from the journal's ConnectId, so the journal has to exist first. A
// ConnectId of -1 is spelled MINUS1 in that name.
void TDocChoiceFrame::Init(const QString& journalKey, const QString& ownerName, bool allLookups)
{
    if (!Bound())
        return;
    Condition.clear();
    ConditionNotForPayments = false;
    InvoiceMode = false;
    ChosenKindIndex = -1;
    const QString owner = ownerName.isEmpty() && parentWidget() ? parentWidget()->objectName() : ownerName;
    BindJournal(new TJournalDoc(this, journalKey, false, allLookups));
    FWindowName = MakeWindowName(owner, DataField);
    FSaveName = MakeWindowName(OwnerSaveFormName, Journal->ConnectId == -1 ? QStringLiteral("MINUS1")
                                                                          : QString::number(Journal->ConnectId));
    Journal->WindowName = FWindowName;
    Journal->SaveFormName = FSaveName;
    DocKinds.clear();
}

// Disconnects before deleting, so the bound set can no longer call into this frame. A follow-up
// already queued finds Journal null and returns. The frame can be initialised again afterwards.
void TDocChoiceFrame::Done()
{
    if (DataSource)
        disconnect(DataSource->ctClientDataSet1, nullptr, this, nullptr);
    delete Journal;
    Journal = nullptr;
    DocKinds.clear();
}

void TDocChoiceFrame::BindJournal(TJournalDoc* journal)
{
    Journal = journal;
    if (!Journal || !Bound())
        return;
    ctDBEdit->setReadOnly(true);
    cds::ClientDataSet* set = DataSource->ctClientDataSet1;
    // The text follows the bound record as the form moves between records, once the operation
    // that moved it is over: the record tells of its opening while its table is still held (on a
    // dBASE folder, the journal's table, which this frame's own journal reads), and reading it
    // there would wait for the program's own lock. A close and a reopen (writing the document
    // loads its record again) make one look-up.
    auto follow = [this] {
        if (FFollowPending)
            return;
        FFollowPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the look-up, so a record move that happens during it queues a new
                // follow-up and is not lost.
                FFollowPending = false;
                if (!Journal || !Bound())
                    return;
                // The journal is read again only when it stands on another document; the text is
                // rebuilt either way.
                if (Journal->GetCurrentItem(true) != FieldValue())
                    RestrictTo(FieldValue());
                Redraw();
            },
            Qt::QueuedConnection);
    };
    connect(set, &cds::ClientDataSet::CursorMoved, this, follow);
    connect(set, &cds::ClientDataSet::DataSetChanged, this, follow);
    // The first look-up is made at once and not queued, so the text is there as soon as binding
    // ends.
    RestrictTo(FieldValue());
    Redraw();
    // The read-only state is taken once, at binding. It disables the edit and the choice button,
    // while the ">" button stays usable for viewing the document.
    const bool readOnly = set->ReadOnly();
    ctDBEdit->setEnabled(!readOnly);
    ctSpeedButton->setEnabled(!readOnly);
}

// Narrows the frame's own journal to the document with this id and fetches it. For an id of 0,
// used for a cleared field, DisplayText then gives an empty text.
void TDocChoiceFrame::RestrictTo(int id)
{
    if (!Journal || !Journal->MainDataSet)
        return;
    Journal->MainDataSet->AddCondition(QString(), true);
    Journal->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
    Journal->GetCurrentItem(false);
}

// Builds the text from the journal's current row; a closed or empty set, or an id of 0, gives an
// empty string. Number 15 of a kind described as "Счет" reads "№ 15 от <date> [Счет]". In invoice
// mode with invoice number 7 it reads "СФ № 7 от <date> [Счет](№ 15 от <date>)". A kind that is
// not found leaves the brackets empty.
QString TDocChoiceFrame::DisplayText()
{
    if (!Journal || !Journal->MainDataSet || !Journal->MainDataSet->ctClientDataSet1->Active()
        || Journal->MainDataSet->ctClientDataSet1->IsEmpty())
        return QString();
    TDnDataSet* j = Journal->MainDataSet;
    if (RefIdOf(j->GetFieldValue(QStringLiteral("_ID_"))) == 0)
        return QString();
    QString title;
    const int kind = RefIdOf(j->GetFieldValue(QStringLiteral("_IDCODE_")));
    if (TDnDataSet* kinds = DocumentKinds(); kinds && kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kind), true))
        title = DcText(kinds->GetFieldValue(QStringLiteral("_DESCR_")));
    const QString number = DcText(j->GetFieldValue(QStringLiteral("_DOCNUM_")));
    const QString date = DcDate(j->GetFieldValue(QStringLiteral("_DOCDATE_")));
    if (InvoiceMode)
        return QStringLiteral("СФ № ") + DcText(j->GetFieldValue(QStringLiteral("_SFNUM_"))) + QStringLiteral(" от ") +
               DcDate(j->GetFieldValue(QStringLiteral("_SFDATE_"))) + QStringLiteral(" [") + title + QStringLiteral("]") +
               QStringLiteral("(№ ") + number + QStringLiteral(" от ") + date + QLatin1Char(')');
    return QStringLiteral("№ ") + number + QStringLiteral(" от ") + date + QStringLiteral(" [") + title + QLatin1Char(']');
}

void TDocChoiceFrame::Redraw()
{
    ctDBEdit->setText(DisplayText());
    ctDBEdit->setModified(false);
}

// Callers must have checked Bound() first, as DataSource is used here without a test. The record
// is posted in the data set; ApplyUpdates is not called here.
void TDocChoiceFrame::WriteField(int id)
{
    DataSource->Edit();
    DataSource->SetFieldValue(QLatin1Char('_') + DataField, cds::Value(id));
    DataSource->Post();
}

void TDocChoiceFrame::ChooseDocument(bool clearField)
{
    if (!Bound() || !Journal)
        return;
    ChosenKindIndex = -1;
    DcSyncOff();
    // The chooser below is given this same FWindowName, so the call looks for one already open. An
    // empty answer ends the command before anything is written, and that holds for clearing too.
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), FWindowName).isEmpty())
        return;
    // Clearing leaves ChosenKindIndex at -1 and posts no event to the owner, unlike a choice from
    // the journal.
    if (clearField) {
        WriteField(0);
        RestrictTo(0);
        Redraw();
        return;
    }
    // The kind to choose from.
    QStringList lines;
    // An entry has the form "KIND=Title". The list shows the title and carries the entry's index
    // as the value: "СЧЕТ=Счет" at index 2 becomes "Счет=2", and the "2" that comes back leads to
    // the kind again.
    for (int i = 0; i < DocKinds.size(); ++i)
        lines << DocKinds[i].section(QLatin1Char('='), 1) + QLatin1Char('=') + QString::number(i);
    const QString picked = ReferenceServices()->ChooseValueFromList(lines, QStringLiteral("Выбор вида документа"));
    if (picked.isEmpty())
        return;
    const int line = picked.toInt();
    QString kind = DocKinds.value(line).section(QLatin1Char('='), 0, 0).trimmed();
    // Cash expense requests are looked up as payment orders. ChosenKindIndex still takes the line
    // picked, so the owner can tell the two apart.
    if (kind == QStringLiteral("ЗАЯВКА_НА_КАССОВЫЙ_РАСХОД"))
        kind = QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
    // Stays 0 when the kind is not found, and the chooser is then limited to IDCODE_=0.
    int kindId = 0;
    if (TDnDataSet* kinds = DocumentKinds(); kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), true))
        kindId = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    // A separate journal is used so that the chooser's conditions do not disturb the one that
    // feeds the text. It has no parent, and the unique_ptr frees it on every return.
    auto choice = std::make_unique<TJournalDoc>(nullptr, Journal->JournalKey, false, true);
    choice->WindowName = FWindowName;
    choice->SaveFormName = FSaveName;
    choice->AddCondition(QStringLiteral("IDCODE_=") + QString::number(kindId));
    // The test comes after the kind was replaced, so with ConditionNotForPayments set, cash
    // expense requests escape the extra condition as well as payment orders.
    if (!Condition.isEmpty() && !(ConditionNotForPayments && kind == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")))
        choice->AddCondition(Condition);
    choice->KindFilter = kindId;
    // The chooser starts from the legal entity and sector of the owner's record. In budget mode
    // the source of funds narrows it too, unless the record has none.
    if (OwnerJournalRecord) {
        choice->LegalEntityFilter = RefIdOf(OwnerJournalRecord->GetFieldValue(QStringLiteral("_IDURL_")));
        choice->SectorFilter = RefIdOf(OwnerJournalRecord->GetFieldValue(QStringLiteral("_IDUA_")));
        const QString source = DcText(OwnerJournalRecord->GetFieldValue(QStringLiteral("_IFIN_")));
        if (TDnDataContext* ctx = DnDataContext(); ctx && ctx->BudgetMode() && !source.isEmpty())
            choice->AddCondition(QStringLiteral("IFIN_=") + SqlText::Quote(source));
    }
    // The chooser and processEvents both run events, during which the form and this frame may be
    // destroyed. Members are therefore touched again only after self has been tested.
    QPointer<TDocChoiceFrame> self(this);
    const int current = FieldValue();
    // A field without a document is passed as -1, not 0, for the row to start from.
    if (choice->ShowForm(true, current == 0 ? -1 : current, QString())) {
        QCoreApplication::processEvents();
        if (!self)
            return;
        const int id = choice->GetCurrentItem(true);
        // Picking the same document again writes nothing and sends no event. Otherwise the field
        // is written before the event is posted, so the owner finds the new id in the record. The
        // event's last argument is 0 for the field IDDOCOSN_, in any letter case, and 1 for other
        // fields.
        if (id != current) {
            ChosenKindIndex = line;
            WriteField(id);
            if (QWidget* owner = parentWidget())
                QCoreApplication::postEvent(owner,
                                            new TDocBasisChosenEvent(0, DataField.toUpper() == QLatin1String("IDDOCOSN_") ? 0 : 1));
        }
    }
    QCoreApplication::processEvents();
    if (!self)
        return;
    // Reached after a cancelled choice too; it brings the journal and text back in line with
    // whatever the field now holds.
    if (Journal->GetCurrentItem(true) != FieldValue())
        RestrictTo(FieldValue());
    Redraw();
    if (ctDBEdit->isEnabled() && !ctDBEdit->hasFocus())
        ctDBEdit->setFocus();
}

// Shows a document without writing the field. The next move or change of the bound record puts the
// field's own document back.
void TDocChoiceFrame::ShowDocument(int documentId)
{
    if (!Journal)
        return;
    if (Journal->GetCurrentItem(true) != documentId)
        RestrictTo(documentId);
    Redraw();
}

// Opens the document the journal stands on, which after ShowDocument may differ from the one in
// the field. An empty answer from ActivateOpenWindow means no new form is made.
void TDocChoiceFrame::OpenChosenDocument()
{
    if (!Journal || Journal->MainDataSet->ctClientDataSet1->IsEmpty())
        return;
    const int id = RefIdOf(Journal->GetFieldValue(QStringLiteral("_ID_")));
    if (id == 0)
        return;
    DcSyncOff();
    if (ActivateOpenWindow(QStringLiteral("DOCUMENT"), QString::number(id), QString(), QString()).isEmpty())
        return;
    auto* document = new TDocument(nullptr, QString(), id, true, false);
    // A document that did not load never reaches OpenDocumentForm. It is deleted here in that case
    // and when the form fails to open; after a successful opening this method leaves it alone.
    if (!document->Loaded || !OpenDocumentForm(document, domView))
        delete document;
}

void TDocChoiceFrame::ctSpeedButtonClick()
{
    if (!isEnabled() || !isVisible())
        return;
    // A QToolButton does not take the focus on a click by default, so the edit is given it
    // explicitly before the choice starts.
    if (ctDBEdit->isEnabled() && ctDBEdit->isVisible())
        ctDBEdit->setFocus();
    ChooseDocument(false);
}

// Space starts a choice and Delete clears the field. Both keys are swallowed while the frame is
// bound, even with the edit disabled; other keys go on to the base class.
bool TDocChoiceFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctDBEdit && event->type() == QEvent::KeyPress && Bound()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Delete) {
            if (ctDBEdit->isEnabled())
                ChooseDocument(key == Qt::Key_Delete);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TDocChoiceFrame::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // Square buttons 2 pixels lower than the edit.
    const int side = qMax(8, ctDBEdit->height() - 2);
    ctSpeedButton->setFixedSize(side, side);
    ctSpeedButtonRefElement->setFixedSize(side, side);
}
