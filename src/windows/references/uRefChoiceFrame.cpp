/*
 * Ties an integer id column of the owner's data set to a book object that is narrowed to the one
 * row with that id, and shows that row's text. SetDataSource must come before Init, which creates
 * the book object. From then on, cursor and record signals lead to FieldGetText, which selects the
 * row again when the column has changed. Choices from the book's window, the find list or the
 * Delete key are written by PostFieldValue, with FUpdating holding the frame's own refresh back.
 * Account filters are built as text in BaseFilter, and both the choice window and the find take
 * them over from the book's data set.
 */
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefElementFactory.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <memory>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace uRefChoiceFrame {

// Open choice windows of all frames; while any is open no invalid-reference text is shown.
int gChoicesOpen = 0;

// Counts for as long as it lives, so each early return of ChooseFromReference lowers the counter
// again. A counter rather than a flag lets one choice window end while another is still open.
struct TChoiceOpen
{
    TChoiceOpen() { ++gChoicesOpen; }
    ~TChoiceOpen() { --gChoicesOpen; }
};

// The tests run in this order so that a null book or a closed data set answers false before
// anything is read from it. An id with no row in the book therefore counts as no element.
bool HasElement(TReference* book)
{
    return book && book->MainDataSet && book->MainDataSet->ctClientDataSet1->Active()
           && !book->MainDataSet->ctClientDataSet1->IsEmpty();
}

// Gives 0 when there is no row, the same value FieldValue gives for an empty column, so the two
// can be compared directly.
int CurrentId(TReference* book)
{
    return HasElement(book) ? RefIdOf(book->GetFieldValue(QStringLiteral("_ID_"))) : 0;
}

}  // namespace uRefChoiceFrame

using namespace uRefChoiceFrame;

// The edit and the find box stand side by side in the layout with the same stretch; one of them is
// hidden at a time, so the visible one fills the place.
TRefChoiceFrame::TRefChoiceFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ctRefChoiceFrame"));
    resize(320, 25);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    ctLabel = new QLabel(this);
    ctLabel->setObjectName(QStringLiteral("ctLabel"));
    ctDBEdit = new QLineEdit(this);
    ctDBEdit->setObjectName(QStringLiteral("ctDBEdit"));
    ctDBEdit->setReadOnly(true);
    ctComboBoxFind = new QComboBox(this);
    ctComboBoxFind->setObjectName(QStringLiteral("ctComboBoxFind"));
    ctComboBoxFind->setEditable(true);
    // Without NoInsert, Enter would add the typed text as an item, and the items would no longer
    // match FoundIDs index by index.
    ctComboBoxFind->setInsertPolicy(QComboBox::NoInsert);
    ctComboBoxFind->setMaxVisibleItems(5);
    ctComboBoxFind->hide();
    ctSpeedButton = new TDnButton(this);
    ctSpeedButton->setObjectName(QStringLiteral("ctSpeedButton"));
    ctSpeedButton->setText(QStringLiteral("..."));
    // The buttons take no focus, so a click leaves it in the edit or the find box;
    // ChooseFromReference looks at the find box's focus when it ends.
    ctSpeedButton->setFocusPolicy(Qt::NoFocus);
    ctSpeedButtonRefElement = new TDnButton(this);
    ctSpeedButtonRefElement->setObjectName(QStringLiteral("ctSpeedButtonRefElement"));
    ctSpeedButtonRefElement->setText(QStringLiteral("▸"));
    ctSpeedButtonRefElement->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(ctLabel);
    layout->addWidget(ctDBEdit, 1);
    layout->addWidget(ctComboBoxFind, 1);
    layout->addWidget(ctSpeedButton);
    layout->addWidget(ctSpeedButtonRefElement);
    // The combo box and its inner line edit are both watched, because keys typed in an editable
    // combo box go to the line edit. HandleKey accepts either as the find box.
    ctDBEdit->installEventFilter(this);
    ctComboBoxFind->installEventFilter(this);
    if (ctComboBoxFind->lineEdit())
        ctComboBoxFind->lineEdit()->installEventFilter(this);

    connect(ctSpeedButton, &QPushButton::clicked, this, [this] {
        // FindPending is still set here when a refresh emptied the edit while it already had the
        // focus, as no new focus event came to open the find box.
        if (FindPending)
            ShowFindBox();
        ChooseFromReference(false);
    });
    connect(ctSpeedButtonRefElement, &QPushButton::clicked, this, &TRefChoiceFrame::OpenElementForm);
    // The find reruns on the user's typing only: the text the list itself puts into the edit (the
    // item taken, the list refilled) must leave the matches in place for the activation that follows.
    connect(ctComboBoxFind->lineEdit(), &QLineEdit::textEdited, this, &TRefChoiceFrame::FindTextChanged);
    // Only the user's own pick emits activated; setCurrentIndex in the code does not. The index is
    // checked because FoundIDs is a separate list that may have been cleared.
    connect(ctComboBoxFind, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0 && index < FoundIDs.size())
            TakeFoundElement(FoundIDs.at(index).toInt());
    });
}

// The table key given here keeps Init from reading it from the column's properties. The frame
// still needs SetDataSource and Init before it can choose anything.
TRefChoiceFrame* TRefChoiceFrame::Make(QWidget* parent, const char* name, const QString& caption, const QString& tableKey)
{
    auto* frame = new TRefChoiceFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->ctLabel->setText(caption);
    frame->RefTableKey = tableKey;
    return frame;
}

TRefChoiceFrame::~TRefChoiceFrame()
{
    Done();
}

bool TRefChoiceFrame::InvalidTextAllowed()
{
    return gChoicesOpen == 0;
}

// Dropping the old connections first means that binding the same data set again does not refresh
// twice per signal. A null data set leaves the frame unbound, and the text is not refreshed here
// in either case.
void TRefChoiceFrame::SetDataSource(TDnDataSet* dataSet, const QString& dataField)
{
    if (FDataSet)
        disconnect(FDataSet->ctClientDataSet1, nullptr, this, nullptr);
    FDataSet = dataSet;
    FDataField = dataField;
    if (!dataSet)
        return;
    // FUpdating is set while the frame itself edits and posts, so those signals do not refresh it
    // halfway through a write; the callers refresh afterwards.
    auto refresh = [this] {
        if (!FUpdating)
            FieldGetText();
    };
    connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, refresh);
    connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::RecordChanged, this, refresh);
    connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::DataSetChanged, this, refresh);
}

TDnDataSet* TRefChoiceFrame::DataSet() const
{
    return FDataSet;
}

// Returns 0 alike for an unbound frame, a closed data set, a missing column and an empty
// reference, so callers cannot tell these apart.
int TRefChoiceFrame::FieldValue() const
{
    if (!FDataSet || FDataField.isEmpty() || !FDataSet->ctClientDataSet1->Active())
        return 0;
    cds::Field* f = FDataSet->ctClientDataSet1->FindField(FDataField);
    return f ? RefIdOf(f->AsValue()) : 0;
}

// Does nothing until SetDataSource has given a data set and a column. It resets the filters,
// StartID, IncludeGroup and the placeholder, so an owner sets these after Init; InAnalitFrame must
// be set before it, because the find is switched off here.
void TRefChoiceFrame::Init(const QString& ownerName, bool gridLookups)
{
    if (!FDataSet || FDataField.isEmpty())
        return;
    BaseFilter.clear();
    IDFilter = 0;
    FilterAccountID = 0;
    IFin.clear();
    StartID = 0;
    IncludeGroup = false;
    Placeholder = QStringLiteral("<...>");
    delete FindReference.data();
    FoundIDs.clear();
    if (InAnalitFrame)
        FindEnabled = false;
    // The column's TypeTXT property names the book only when neither Make nor the owner has given
    // a key.
    if (RefTableKey.isEmpty())
        RefTableKey = FDataSet->GetFieldProperty(QStringLiteral("TypeTXT"), FDataField).trimmed();
    QString owner = ownerName;
    QWidget* form = window();
    if (owner.isEmpty())
        owner = form ? form->objectName() : QString();
    if (!Reference && !RefTableKey.isEmpty()) {
        const QString name = MakeWindowName(owner, FDataField);
        Reference = TReference::CreateForTable(this, RefTableKey, name, gridLookups, false);
        // Deleting the book object turns the guarded pointer to null, and the methods that need a
        // book then return early instead of working on one that is not ready.
        if (!Reference->IsReady()) {
            delete Reference.data();
            return;
        }
        BindReference(Reference);
    }
    if (Reference) {
        QString formKey;
        if (auto* mdi = qobject_cast<TCustomMDIForm*>(form))
            formKey = mdi->SaveFormName;
        else if (form)
            formKey = form->objectName();
        // Built from the form and the book, not from the column, so two frames of one form that
        // choose from the same book use the same settings name. The window name above is built
        // from the column instead.
        Reference->WindowSettingsName = MakeWindowName(formKey, QString::number(Reference->BookId));
    }
}

// May run more than once, as the destructor calls it too: the guarded pointers become null with
// their objects, and deleting null does nothing.
void TRefChoiceFrame::Done()
{
    delete FindReference.data();
    delete Reference.data();
    FoundIDs.clear();
}

void TRefChoiceFrame::BindReference(TReference* reference)
{
    Reference = reference;
    if (!Reference)
        return;
    // Inside an account frame the code is typed into the edit; elsewhere the edit only shows text
    // and its keys are commands.
    ctDBEdit->setReadOnly(!InAnalitFrame);
    SelectReference(FieldValue());
    FieldGetText();
    // A read-only data set and the columns IDUSER_ and IDCODE_, in any letter case, lock the edit
    // and the choice button. The button that opens the element's form stays enabled.
    if ((FDataSet && FDataSet->ctClientDataSet1->ReadOnly()) || FDataField.compare(QLatin1String("IDUSER_"), Qt::CaseInsensitive) == 0
        || FDataField.compare(QLatin1String("IDCODE_"), Qt::CaseInsensitive) == 0) {
        ctDBEdit->setEnabled(false);
        ctSpeedButton->setEnabled(false);
    }
}

// Replaces the condition rather than adding to it, since two different ids joined by "and" would
// match no row. The data set's Filter is left alone, so an element outside the base filter comes
// back as no row.
void TRefChoiceFrame::SelectReference(int id)
{
    if (!Reference)
        return;
    Reference->MainDataSet->Condition.clear();
    Reference->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)), QStringLiteral("="), QStringLiteral("and"), true);
}

// Presentation "0" shows the code, "1" the description, and other values both: code "12" with
// description "Paper" gives "12 Paper", or just "12" when the description is empty.
QString TRefChoiceFrame::DisplayText() const
{
    if (!HasElement(Reference))
        return QString();
    const QString code = Reference->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
    const QString descr = Reference->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    if (Reference->Presentation == QLatin1String("0"))
        return code;
    if (Reference->Presentation == QLatin1String("1"))
        return descr;
    return descr.isEmpty() ? code : code + QLatin1Char(' ') + descr;
}

// With no row found, a non-zero value shows the invalid-reference text, or nothing while a choice
// window is open. A zero value shows the placeholder, or an empty text with FindPending set when
// the edit has the focus. While the find box hides the edit, none of these texts is set.
void TRefChoiceFrame::FieldGetText()
{
    if (!FDataSet || FDataField.isEmpty() || !Reference)
        return;
    const int value = FieldValue();
    // The frame follows the column: another record of the owner shows its own element.
    if (value != CurrentId(Reference))
        SelectReference(value);
    QString text = DisplayText();
    if (!HasElement(Reference) && !ctDBEdit->isHidden()) {
        if (value != 0) {
            if (InvalidTextAllowed())
                text = QStringLiteral("<<Неверная ссылка>>");
        } else if (FindEnabled && ctDBEdit->hasFocus() && isEnabled() && !InAnalitFrame) {
            text.clear();
            FindPending = true;
        } else if (!InAnalitFrame) {
            text = Placeholder;
        }
    }
    if (ctDBEdit->text() != text)
        ctDBEdit->setText(text);
    // setText resets the modified mark by itself, but it is skipped when the text is already
    // right, so the mark is cleared here for both cases.
    ctDBEdit->setModified(false);
}

// The refresh is held back from Edit to Post, so the caller must select the new element and call
// FieldGetText itself. It does not call OnChoose either.
void TRefChoiceFrame::PostFieldValue(int id)
{
    if (!FDataSet)
        return;
    cds::ClientDataSet* set = FDataSet->ctClientDataSet1;
    cds::Field* f = set->FindField(FDataField);
    if (!f)
        return;
    FUpdating = true;
    FDataSet->Edit();
    f->SetValue(cds::Value(qint64(id)));
    FDataSet->Post();
    FUpdating = false;
}

// Does not write id to the column: FieldGetText selects by the column's value again, so the column
// must already hold id for the element to stay. OnChoose is called even when the element was
// already current.
void TRefChoiceFrame::SyncToID(int id)
{
    if (CurrentId(Reference) != id) {
        SelectReference(id);
        if (FDataSet) {
            cds::ClientDataSet* set = FDataSet->ctClientDataSet1;
            const bool readOnly = set->ReadOnly();
            // The record is edited and posted with no new value, so the read-only state is lifted
            // just for that and then put back as it was.
            set->SetReadOnly(false);
            FUpdating = true;
            FDataSet->Edit();
            FDataSet->Post();
            FUpdating = false;
            set->SetReadOnly(readOnly);
        }
        FieldGetText();
    }
    if (OnChoose)
        OnChoose(this);
}

void TRefChoiceFrame::ChooseFromReference(bool clearField)
{
    if (!FDataSet || FDataField.isEmpty() || !Reference)
        return;
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = false;
    // Lives until the function returns, so the refresh after the choice also runs with the
    // invalid-reference text held back.
    TChoiceOpen choiceOpen;
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), Reference->WindowName).isEmpty())
        return;
    // Clearing opens no window and does not call OnChoose; the column becomes 0 and the frame goes
    // back to its empty look.
    if (clearField) {
        PostFieldValue(0);
        SelectReference(0);
        FieldGetText();
        return;
    }
    // Execute keeps the window open while other events run, and the frame, its window or the data
    // set may be destroyed meanwhile. The guarded pointers notice that; plain ones would dangle.
    QPointer<TRefChoiceFrame> self(this);
    QPointer<QWidget> owner = OwnerWindowOf(this);
    QPointer<TDnDataSet> data = FDataSet;
    // A second book object is used because the frame's own one is narrowed to a single id.
    // Whatever restricts or describes the choice must be copied below: a new property set on
    // Reference has no effect in the window until it is added here.
    auto* choice = new TReference(nullptr, RefTableKey, Reference->WindowName, true, false);
    if (!choice->IsReady()) {
        delete choice;
        return;
    }
    choice->WindowSettingsName = Reference->WindowSettingsName;
    choice->ChoiceOwner = owner;
    choice->ListModeOnChoice = Reference->ListModeOnChoice;
    choice->OwnerId = Reference->OwnerId;
    // An owner filter of the frame (the operations of one document kind ...) narrows the choice.
    if (choice->OwnerId != 0)
        choice->MainDataSet->AddOwnerCondition(choice->OwnerId);
    choice->RefOwnerId = Reference->RefOwnerId;
    choice->ContractNumber = Reference->ContractNumber;
    choice->ContractDate = Reference->ContractDate;
    choice->IncludeGroupsFlag = Reference->IncludeGroupsFlag;
    choice->NotifyCurrentId = Reference->NotifyCurrentId;
    choice->NotifyWindow = Reference->NotifyWindow;
    choice->CardFilterKind = Reference->CardFilterKind;
    choice->FilterDepartmentId = Reference->FilterDepartmentId;
    choice->FilterWorkKindId = Reference->FilterWorkKindId;
    choice->FilterLegalEntityId = Reference->FilterLegalEntityId;
    choice->FilterPersonId = Reference->FilterPersonId;
    choice->FilterPostId = Reference->FilterPostId;
    choice->FilterCategoryId = Reference->FilterCategoryId;
    choice->FilterArchive = Reference->FilterArchive;
    choice->FilterMonth = Reference->FilterMonth;
    choice->FilterYear = Reference->FilterYear;
    if (Reference->MainDataSet->ctClientDataSet1->ReadOnly())
        choice->MainDataSet->ctClientDataSet1->SetReadOnly(true);
    // A legal entity takes the place of the frame's filter instead of joining it: LegalEntityId 7
    // gives "((IDURL_=7) or (IDURL_=0))", which also lets through rows tied to no entity.
    QString filter = Reference->MainDataSet->Filter;
    if (Reference->LegalEntityId != 0)
        filter = QStringLiteral("((IDURL_=") + QString::number(Reference->LegalEntityId) + QStringLiteral(") or (IDURL_=0))");
    if (!filter.isEmpty())
        choice->MainDataSet->SetFilter(filter, QStringLiteral("and"));
    const int value = FieldValue();
    // The list starts at the column's element, else at StartID, else at -1. A column of 0 with
    // StartID 15 starts at 15.
    const int start = value != 0 ? value : (StartID != 0 ? StartID : -1);
    QPointer<TReference> guard(choice);
    const bool chosen = choice->Execute(true, start);
    // The id is read before the book object is deleted. The guard covers an object destroyed while
    // its window was open; the id is then 0.
    const int id = chosen && guard ? guard->GetCurrentItem(true) : 0;
    delete guard.data();
    // The owner may have gone while the window was open: then nothing is written.
    QCoreApplication::processEvents();
    if (!self || !owner || !data)
        return;
    if (chosen) {
        if (id != FieldValue())
            PostFieldValue(id);
        // Selects by the column, not by id, so the frame shows what the column really holds after
        // the post.
        SelectReference(FieldValue());
        FieldGetText();
        MarkChosenItem();
    }
    // The find box has the focus when the choice was opened from it with Space; the edit then
    // takes its place back.
    if (ctComboBoxFind->hasFocus())
        HideFindBox();
    if (chosen && OnChoose)
        OnChoose(this);
}

void TRefChoiceFrame::MarkChosenItem()
{
    TDnDataContext* ctx = DnDataContext();
    if (!ctx || !Reference || !HasElement(Reference) || Reference->RightsKey != QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"))
        return;
    if (ctx->GeneralOption(QStringLiteral("_ISNMINVIB_")).trimmed() != QLatin1String("1"))
        return;
    // The item's whole record, in a book object of its own (the frame's shows only what it needs).
    std::unique_ptr<TReference> item(TReference::CreateForTable(nullptr, Reference->RightsKey, Reference->WindowName + QStringLiteral("_ISINVIB"),
                                                                false, false));
    if (!item->IsReady())
        return;
    // Narrowed to the one item before fetching, so the rest of the book is not read for a single
    // mark.
    item->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(CurrentId(Reference))), QStringLiteral("="), QStringLiteral("and"), true);
    item->Fetch(true);
    TDnDataSet* set = item->MainDataSet;
    // Nothing is written when the item has no row, the book has no such column, or the mark is
    // already "1", so choosing an item again causes no update.
    if (set->ctClientDataSet1->IsEmpty() || !set->ctClientDataSet1->FindField(QStringLiteral("ISINVIB_"))
        || set->GetFieldValue(QStringLiteral("_ISINVIB_")).toString().trimmed() == QLatin1String("1"))
        return;
    set->ctClientDataSet1->SetReadOnly(false);
    set->Edit();
    set->SetFieldValue(QStringLiteral("_ISINVIB_"), cds::Value(QStringLiteral("1")), true);
    set->Post();
    // The cached copy is touched only after the update has gone through, so it does not show a
    // mark the book lacks.
    if (!item->ApplyUpdatesLogged(false))
        return;
    if (TDnDataSet* cached = ctx->CachedDataSet(QStringLiteral("NomDataSet"))) {
        cached->MergeRecordFrom(set, false, true);
        cached->ctClientDataSet1->MergeChangeLog();
    }
}

// For example, 12 gives the filter "ID_ = 12", and 0 lifts the filter. Unlike the account filters,
// it leaves the column's value as it is.
void TRefChoiceFrame::SetIDFilter(int id)
{
    IDFilter = id;
    BaseFilter = id == 0 ? QString() : QStringLiteral("ID_ = ") + QString::number(id);
    ApplyBaseFilter();
}

// Without a book object, BaseFilter keeps its text but is applied to nothing. FieldGetText follows
// because the current element may have dropped out of the filter or come back into it.
void TRefChoiceFrame::ApplyBaseFilter()
{
    if (!Reference)
        return;
    Reference->MainDataSet->SetFilter(BaseFilter, QStringLiteral("and"));
    FieldGetText();
}

// The chart comes from the reference services and is not the frame's to delete. LocateRecord moves
// its current record, so the fields must be read right after locating.
TReference* TRefChoiceFrame::Chart() const
{
    return ReferenceServices()->ChartOfAccounts();
}

// Runs after a filter was applied: a non-zero value with no row left is set to 0. Unlike
// PostFieldValue it does not post, so the record stays in edit.
void TRefChoiceFrame::ClearFieldIfFiltered()
{
    if (!FDataSet || FDataSet->ctClientDataSet1->ReadOnly() || HasElement(Reference) || FieldValue() == 0)
        return;
    cds::Field* f = FDataSet->ctClientDataSet1->FindField(FDataField);
    if (!f)
        return;
    FUpdating = true;
    FDataSet->Edit();
    f->SetValue(cds::Value(qint64(0)));
    FUpdating = false;
}

// Joins up to three parts with "and": the account or its subtree, the source of financing, and the
// tax mark. For leaf account 40 in a tax column without IFin the result is "(ID_ = 40) and
// (NBNU_='1')".
void TRefChoiceFrame::FilterAccountsUnder(int accountId)
{
    FilterAccountID = accountId;
    static const QStringList taxColumns = {QStringLiteral("IDACCNU_"), QStringLiteral("IDACCNS_"), QStringLiteral("IDACCNZT_")};
    const bool tax = taxColumns.contains(FDataField.toUpper());
    // Tax columns do not leave here, because they need their NBNU_ clause even with no account and
    // no financing.
    if (!tax && accountId == 0 && IFin.isEmpty()) {
        BaseFilter.clear();
        ApplyBaseFilter();
        return;
    }
    QString text;
    TReference* chart = Chart();
    if (accountId != 0 && chart && chart->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(accountId)), true)) {
        // An _ELEMENT_ of "0" marks a group, which is filtered by GroupFilterText; any other
        // account is a single element and is matched by its own id.
        if (chart->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() != QLatin1String("0")) {
            text = QStringLiteral("ID_ = ") + QString::number(accountId);
        } else {
            chart->GroupFilterText(accountId, false, text);
            // The group's filter is asked for without the group itself, so for group 40 "(ID_ =
            // 40) or " is put in front of it. If that filter is empty, only the group remains.
            if (IncludeGroup)
                text = text.isEmpty() ? QStringLiteral("(ID_ = ") + QString::number(accountId) + QLatin1Char(')')
                                      : QStringLiteral("(ID_ = ") + QString::number(accountId) + QStringLiteral(") or ") + text;
        }
    }
    const int account00 = AppConsole() ? AppConsole()->Account00Id : 0;
    // Choosing under account Account00Id skips the financing clause. With no account given, that
    // one is let through beside the matching ones: for id 9 the clause ends in " or (ID_=9))".
    if (!IFin.isEmpty() && (accountId == 0 || accountId != account00)) {
        // The brackets are needed because the text may contain "or", and "and" binds tighter:
        // without them the new clause would limit only the last alternative.
        if (!text.isEmpty())
            text = QLatin1Char('(') + text + QStringLiteral(") and ");
        QString clause = QStringLiteral("(IFIN_=") + SqlText::Quote(IFin) + QLatin1Char(')');
        if (accountId == 0 && account00 != 0)
            clause = QLatin1Char('(') + clause + QStringLiteral(" or (ID_=") + QString::number(account00) + QStringLiteral("))");
        text += clause;
    }
    if (tax) {
        if (!text.isEmpty())
            text = QLatin1Char('(') + text + QStringLiteral(") and ");
        text += QStringLiteral("(NBNU_='1')");
    }
    BaseFilter = text;
    ApplyBaseFilter();
    ClearFieldIfFiltered();
}

// With no codes and no financing the present filter stays as it is, whereas FilterAccountsUnder
// would clear it. Codes not found in the chart are skipped, and the others are joined with "or".
void TRefChoiceFrame::FilterAccountsByCodes(const QStringList& codes)
{
    if (codes.isEmpty() && IFin.isEmpty())
        return;
    QString text;
    TReference* chart = Chart();
    for (const QString& code : codes) {
        if (!chart || !chart->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true))
            continue;
        const int id = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
        QString part;
        if (chart->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() != QLatin1String("0")) {
            part = QStringLiteral("(ID_ = ") + QString::number(id) + QLatin1Char(')');
        } else {
            chart->GroupFilterText(id, false, part);
        }
        if (!part.isEmpty())
            text = text.isEmpty() ? part : text + QStringLiteral(" or ") + part;
        // The group's own id goes to the front of everything gathered so far. Leaf 5 followed by
        // group 8 with filter P gives "(ID_ = 8) or (ID_ = 5) or P".
        if (IncludeGroup && chart->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QLatin1String("0"))
            text = QStringLiteral("(ID_ = ") + QString::number(id) + QStringLiteral(") or ") + text;
    }
    if (!IFin.isEmpty()) {
        if (!text.isEmpty())
            text = QLatin1Char('(') + text + QStringLiteral(") and ");
        // Opens a bracket that is closed after the optional parts. With IncludeGroup all groups
        // pass whatever their financing, and account Account00Id passes too when it is known.
        text += QStringLiteral("((IFIN_=") + SqlText::Quote(IFin) + QLatin1Char(')');
        if (IncludeGroup)
            text += QStringLiteral(" or (ELEMENT_ ='0')");
        const int account00 = AppConsole() ? AppConsole()->Account00Id : 0;
        if (account00 != 0)
            text += QStringLiteral(" or (ID_=") + QString::number(account00) + QLatin1Char(')');
        text += QLatin1Char(')');
    }
    BaseFilter = text;
    ApplyBaseFilter();
    ClearFieldIfFiltered();
}

// Searches the text of BaseFilter instead of running it, so it depends on the exact form in which
// the filter methods write their clauses. A change of that form must be followed here.
bool TRefChoiceFrame::AccountFitsFilter(int accountId, const QString& ifin) const
{
    if (BaseFilter.isEmpty())
        return true;
    QString compact = BaseFilter;
    compact.remove(QLatin1Char(' '));
    // The closing bracket or the end of the text must follow the number, so account 4 is not taken
    // for "ID_=40". An id named outright fits at once, without a look at the other clauses.
    if (compact.contains(QStringLiteral("ID_=") + QString::number(accountId) + QLatin1Char(')'))
        || compact.endsWith(QStringLiteral("ID_=") + QString::number(accountId)))
        return true;
    const bool parentClause = compact.contains(QLatin1String("PARENT_="));
    const bool ifinClause = compact.contains(QLatin1String("IFIN_="));
    if (!parentClause && !ifinClause)
        return false;
    if (parentClause) {
        TReference* chart = Chart();
        if (!chart || !chart->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(accountId)), true))
            return false;
        // Only the direct parent is compared, so the filter text has to name the group that
        // immediately holds the account.
        const int parent = RefIdOf(chart->GetFieldValue(QStringLiteral("_PARENT_")));
        if (!compact.contains(QStringLiteral("PARENT_=") + QString::number(parent) + QLatin1Char(')')))
            return false;
    }
    // The quoted value loses its spaces too, since they were removed from the filter; a source of
    // financing with a space inside would otherwise not match.
    if (ifinClause)
        return compact.contains(QStringLiteral("IFIN_=") + SqlText::Quote(ifin).remove(QLatin1Char(' ')));
    return true;
}

// A read-only data set keeps the state BindReference gave it, so an owner cannot enable a choice
// that could not be written.
void TRefChoiceFrame::EnableChoice(bool enabled)
{
    if (FDataSet && FDataSet->ctClientDataSet1->ReadOnly())
        return;
    ctDBEdit->setEnabled(enabled);
    ctSpeedButton->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// The incremental find

void TRefChoiceFrame::FindTextChanged(const QString& text)
{
    if (!Reference || HasElement(Reference))
        return;
    // Clearing the combo box below also empties its edit, and this copy puts the user's text back.
    const QString search = text;
    if (search.isEmpty()) {
        ctComboBoxFind->clear();
        FoundIDs.clear();
        return;
    }
    // The find has a book object of its own, made at the first typed character and kept for the
    // next ones; the frame's own object holds a single row at most by id.
    if (!FindReference) {
        FindReference = new TReference(nullptr, RefTableKey, Reference->WindowName, true, false);
        if (!FindReference->IsReady()) {
            delete FindReference.data();
            return;
        }
        FindReference->SetIndexFields(QStringLiteral("_CODE_;DESCR_"));
    }
    TDnDataSet* set = FindReference->MainDataSet;
    // Opened again only when it was closed or the owner element has changed. Otherwise each
    // further character just filters the rows already there.
    if (!set->ctClientDataSet1->Active() || FindReference->OwnerId != Reference->OwnerId) {
        FindReference->OwnerId = Reference->OwnerId;
        set->Condition.clear();
        if (FindReference->OwnerId != 0)
            FindReference->AddCondition(QStringLiteral("(owner_ = ") + QString::number(FindReference->OwnerId) + QLatin1Char(')'));
        FindReference->Open();
    }
    // The typed text is compared here, never written into a condition: quotes, "%" and "_" are
    // just characters of the text.
    const QString upper = search.toUpper();
    // A code matches from its start, a description anywhere: "12" finds code "1204" and
    // description "Pipe 12". The trimmed comparison lets "bolt " with a trailing space still find
    // "Bolt".
    set->ctClientDataSet1->OnFilterRecord = [upper](const cds::ClientDataSet& row) {
        const cds::Field* code = row.FindField(QStringLiteral("CODE_"));
        const cds::Field* descr = row.FindField(QStringLiteral("DESCR_"));
        const QString c = code ? code->AsString().trimmed().toUpper() : QString();
        const QString d = descr ? descr->AsString().toUpper() : QString();
        return c.startsWith(upper) || d.contains(upper) || d.trimmed() == upper.trimmed();
    };
    set->SetFilter(Reference->MainDataSet->Filter, QStringLiteral("and"));
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    const int count = rows->RecordCount();
    ctComboBoxFind->clear();
    FoundIDs.clear();
    // With the limit of 20, 19 matches are listed and 20 are not; the user then types on to narrow
    // them.
    if (count > 0 && count < FindListLimit) {
        for (rows->First(); !rows->Eof(); rows->Next()) {
            ctComboBoxFind->addItem(rows->FieldByName(u"CODE_")->AsString().trimmed() + QLatin1Char(' ')
                                    + rows->FieldByName(u"DESCR_")->AsString().trimmed());
            // Added in step with the items, as an item's index is later used to look up its id.
            FoundIDs << QString::number(rows->FieldByName(u"ID_")->AsInteger());
        }
        // The first item added to an empty combo box becomes current and puts its text in the
        // edit. Resetting the index empties the edit, so the typed text has to be restored after
        // it.
        ctComboBoxFind->setCurrentIndex(-1);
        ctComboBoxFind->setEditText(search);
        if (ctComboBoxFind->isVisible())
            ctComboBoxFind->showPopup();
    } else {
        ctComboBoxFind->setEditText(search);
    }
}

void TRefChoiceFrame::TakeFoundElement(int id)
{
    if (id != FieldValue())
        PostFieldValue(id);
    SelectReference(id);
    FieldGetText();
    // The owner hears of the choice before the focus goes back to the edit: an owner that notes
    // the edit's value when the edit takes the focus would else note the new element as the one
    // the user started from, and not fill what a new element brings.
    QPointer<TRefChoiceFrame> self(this);
    if (OnChoose)
        OnChoose(this);
    // The handler may have closed the form and destroyed the frame with it, so no member may be
    // touched before this test.
    if (!self)
        return;
    HideFindBox();
    ctDBEdit->end(false);
}

void TRefChoiceFrame::ShowFindBox()
{
    // Cleared before the test, so a request made while the find box is disabled is dropped, not
    // kept for later.
    FindPending = false;
    if (!ctComboBoxFind->isEnabled())
        return;
    ctComboBoxFind->clear();
    ctComboBoxFind->setEditText(QString());
    ctDBEdit->hide();
    ctComboBoxFind->show();
    ctComboBoxFind->setFocus();
}

// Items and FoundIDs are cleared together, so ids from an old search cannot be taken when the box
// is shown again.
void TRefChoiceFrame::HideFindBox()
{
    FindPending = false;
    if (!ctDBEdit->isEnabled())
        return;
    ctComboBoxFind->hidePopup();
    ctComboBoxFind->hide();
    ctDBEdit->show();
    ctComboBoxFind->clear();
    FoundIDs.clear();
}

bool TRefChoiceFrame::HandleKey(int key, QWidget* target)
{
    if (!FDataSet || FDataField.isEmpty())
        return false;
    const bool inFind = target == ctComboBoxFind || target == ctComboBoxFind->lineEdit();
    if (target == ctDBEdit) {
        if (key == Qt::Key_Space && !InAnalitFrame) {
            ChooseFromReference(false);
            return true;
        }
        if (key == Qt::Key_Delete && !InAnalitFrame) {
            ChooseFromReference(true);
            return true;
        }
    }
    if (inFind) {
        // Space opens the book's window only while nothing is typed; after that it is an ordinary
        // character of the search text.
        if (key == Qt::Key_Space && ctComboBoxFind->currentText().isEmpty()) {
            ChooseFromReference(false);
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !FoundIDs.isEmpty()) {
            // The item whose text equals the edit is preferred, else the row marked in the popup
            // list. If neither gives an index within FoundIDs, the key is left to the combo box.
            int index = ctComboBoxFind->findText(ctComboBoxFind->currentText());
            if (index < 0 && ctComboBoxFind->view() && ctComboBoxFind->view()->currentIndex().isValid())
                index = ctComboBoxFind->view()->currentIndex().row();
            if (index >= 0 && index < FoundIDs.size()) {
                TakeFoundElement(FoundIDs.at(index).toInt());
                return true;
            }
        }
    }
    return false;
}

bool TRefChoiceFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // A used key stops here, so the edit or the combo box does not handle it a second time.
        if (HandleKey(k->key(), qobject_cast<QWidget*>(watched)))
            return true;
    } else if (event->type() == QEvent::FocusIn && watched == ctDBEdit) {
        // The edit already has the focus when this event arrives, so FieldGetText can set
        // FindPending and the find box opens within the same event.
        FieldGetText();
        if (FindPending)
            ShowFindBox();
    } else if (event->type() == QEvent::FocusOut && watched == ctDBEdit) {
        // The text was emptied when the focus came, so the placeholder is put back for an empty
        // column. The cursor then goes to the start, so a long text shows its beginning.
        if (!HasElement(Reference) && !InAnalitFrame && FieldValue() == 0)
            ctDBEdit->setText(Placeholder);
        ctDBEdit->setCursorPosition(0);
    }
    return QFrame::eventFilter(watched, event);
}

void TRefChoiceFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Keeps both buttons square and a little lower than the edit: a height of 21 gives a side of
    // 19, and the side does not fall below 10.
    const int side = std::max(10, ctDBEdit->height() - 2);
    ctSpeedButton->setFixedSize(side, side);
    ctSpeedButtonRefElement->setFixedSize(side, side);
}

// ---------------------------------------------------------------------------------------------
// The element's own form

void TRefChoiceFrame::OpenElementForm()
{
    if (!Reference)
        return;
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), Reference->WindowName).isEmpty())
        return;
    TReferenceServices* services = ReferenceServices();
    if (!services->CheckReadRight(Reference->RightsKey))
        return;
    // The form is given the frame's own book object, so its data set is made read-only before the
    // form is created. The state is not lifted here, and ChooseFromReference passes it on to later
    // choice windows.
    if (!services->HasWriteRight(Reference->RightsKey))
        Reference->MainDataSet->ctClientDataSet1->SetReadOnly(true);
    if (!HasElement(Reference))
        return;
    if (TAppConsole* console = AppConsole())
        console->SyncChoiceFrames = false;
    QString kind;
    Reference->ElementFormName(Reference->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed(), kind);
    // A label "Store" and an element described as "Main" give the caption "Store [Main]".
    const QString caption = ctLabel->text() + QStringLiteral(" [") + Reference->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed()
                            + QLatin1Char(']');
    if (Reference->ReadOnlyOnChoice || (FDataSet && FDataSet->ctClientDataSet1->ReadOnly()))
        Reference->MainDataSet->ctClientDataSet1->SetReadOnly(true);
    QWidget* form = nullptr;
    // An EDnError from the form's creation is shown as a message and leaves form null, so the
    // function ends without showing a window.
    try {
        form = TRefElementFactory::CreateRefElement(kind, Reference, caption, -1, nullptr);
    } catch (const EDnError& e) {
        ShowMessageBox(e.Message(), QStringLiteral("Контроль"), MB_ICONERROR);
    }
    if (!form)
        return;
    if (auto* mdi = qobject_cast<TCustomMDIForm*>(form))
        mdi->ShowInMainWindow();
    else
        form->show();
}
