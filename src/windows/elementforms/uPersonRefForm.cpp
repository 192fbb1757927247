/*
 * Keeps a person's name, person id and personnel number in step between the books that hold copies
 * of them. The constructor remembers the values the record was opened with and connects the form's
 * choice frames to the handlers that fill the record. After a successful write, cmdWriteExecute
 * compares the record with those remembered values and carries a difference into the dependent
 * rows through CarryInto. Rows whose own form is open are skipped there, which is why an
 * employee's form marks its row as open for as long as it exists.
 */
#include "windows/elementforms/uPersonRefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QEvent>
#include <QLineEdit>

namespace {

const QString kPersons = QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА");
const QString kEmployees = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
const QString kDepartmentRows = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД");
const QString kChildren = QStringLiteral("СПРАВОЧНИК.ДЕТИ");

// Whether the record has the column ("_TABN_").
bool Has(TDnDataSet* set, const QString& key)
{
    // Dataset columns are named without the leading underscore of the key, so "_TABN_" is looked
    // up as "TABN_".
    return set && set->ctClientDataSet1->FindField(key.mid(1, key.size() - 1)) != nullptr;
}

// Every row of the book whose column holds the id gets the values that differ; the rows open in
// a form are left alone. The book is saved with its protocol. The rows changed.
int CarryInto(const QString& book, const QString& column, int id, const QList<QPair<QString, cds::Value>>& values)
{
    // The reference is created without a parent, so this function owns it and deletes it on both
    // ways out. A book that cannot be prepared counts as no rows changed.
    TReference* rows = TReference::CreateForTable(nullptr, book);
    if (!rows || !rows->IsReady()) {
        delete rows;
        return 0;
    }
    int changed = 0;
    TDnDataSet* set = rows->MainDataSet;
    // The condition limits the fetch to the rows linked to the id, so the loop below does not test
    // the link again.
    rows->AddFieldCondition(column, cds::Value(qint64(id)), QStringLiteral("="), QStringLiteral("and"), true);
    if (rows->Fetch()) {
        cds::ClientDataSet* data = set->ctClientDataSet1;
        for (data->First(); !data->Eof(); data->Next()) {
            // A row being edited in its own form is passed over, so the form and this loop do not
            // both change it.
            if (IsRowOpen(book, set->GetFieldValue(QStringLiteral("_ID_")).toInt()))
                continue;
            bool edited = false;
            for (const auto& [key, value] : values) {
                // The books differ in their columns; a value whose column this book lacks is
                // skipped and the others are still carried.
                if (!Has(set, key))
                    continue;
                const cds::Value old = set->GetFieldValue(key);
                // Values are compared as trimmed text, so the number 5 equals "5" and a name
                // differing only in trailing blanks does not cause an edit.
                if (old.toString().trimmed() == value.toString().trimmed())
                    continue;
                // Edit is called once per row, at the first value that differs. A row that already
                // agrees is neither edited, posted nor counted.
                if (!edited)
                    set->Edit();
                set->SetFieldValue(key, value, true);
                edited = true;
            }
            if (edited) {
                set->Post();
                ++changed;
            }
        }
        // Posting alone leaves the changes in the dataset; they are applied once for the whole
        // book, and not at all when no row differed.
        if (changed > 0)
            rows->ApplyUpdatesLogged(false);
    }
    delete rows;
    return changed;
}

}  // namespace

TPersonRefForm::TPersonRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // These three fields are the baseline that PropagateName and PropagateToDepartments compare
    // with after a write, so they must be read before the user can change the record.
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    FName = RecordText(set, QStringLiteral("_DESCR_"));
    FPersonId = RecordValue(set, QStringLiteral("_IDFIZL_")).toInt();
    FTabN = RecordText(set, QStringLiteral("_TABN_"));
    if (FormClass == QLatin1String("TR0605RefForm")) {
        if (ctDBEditDescr)
            ctDBEditDescr->installEventFilter(this);
    } else if (FormClass == QLatin1String("TR0606RefForm")) {
        // The employee whose form is open keeps its name while its person is renamed elsewhere.
        FOpenId = RecordValue(set, QStringLiteral("_ID_")).toInt();
        MarkRowOpen(kEmployees, FOpenId, true);
        if (TAppConsole* console = AppConsole())
            console->CurrentEmployeeId = FOpenId;
        // A lambda set on a frame marks the form as modified before running the handler, since the
        // handler writes to the record directly.
        for (const char* name : {"ctRefChoiceFrameTNFIZL", "ctRefChoiceFrameDoljn"})
            if (auto* frame = Control<TRefChoiceFrame>(name))
                frame->OnChoose = [this](TRefChoiceFrame*) {
                    MarkModified();
                    PersonChosen();
                };
    } else {
        // The person follows from the chosen card here, so its frame only displays it; CardChosen
        // fills the value.
        if (auto* person = Control<TRefChoiceFrame>("ctRefChoiceFrameTNFIZL"))
            person->setEnabled(false);
        if (auto* card = Control<TRefChoiceFrame>(FormClass == QLatin1String("TR0607RefForm") ? "ctRefChoiceFrameTNLK" : "ctRefChoiceFrameLK"))
            card->OnChoose = [this](TRefChoiceFrame*) {
                MarkModified();
                CardChosen();
            };
        // Entering one of these frames leads to FrameEntered, which narrows its list at that
        // moment, using the record as it stands then.
        WatchEntering({"ctRefChoiceFrameTnInOtd", "ctRefChoiceFrameTnInBrig", "ctRefChoiceFrameLK"});
    }
    ctPageControl->setCurrentIndex(0);
    // Cleared last, so that nothing done while building the form counts as a change by the user.
    FIsModified = false;
}

TPersonRefForm::~TPersonRefForm()
{
    if (FormClass == QLatin1String("TR0606RefForm")) {
        // Undoes the constructor's mark with the id remembered at opening. A mark left behind
        // would make CarryInto skip this employee from then on.
        MarkRowOpen(kEmployees, FOpenId, false);
        if (TAppConsole* console = AppConsole())
            console->CurrentEmployeeId = 0;
    }
}

bool TPersonRefForm::Serves(const QString& formClass)
{
    return QStringList{"TR0605RefForm", "TR0606RefForm", "TR0607RefForm", "TR0204RefForm"}.contains(formClass);
}

QString TPersonRefForm::PrintName(const QString& name)
{
    // A dot means the name is already abbreviated. Otherwise "Aa Bb Cc" becomes "Aa B.C.", while
    // "Aa Bb" has two parts and "Aa  Bb Cc" with a double blank has four, so both come back
    // unchanged.
    if (name.contains(QLatin1Char('.')))
        return name;
    const QStringList parts = name.split(QLatin1Char(' '));
    if (parts.size() != 3 || parts[1].isEmpty() || parts[2].isEmpty())
        return name;
    return parts[0] + QLatin1Char(' ') + parts[1].left(1) + QLatin1Char('.') + parts[2].left(1) + QLatin1Char('.');
}

void TPersonRefForm::NameLeft()
{
    ChangeRecord([](TDnDataSet* set) {
        // A print name that is already filled is kept, even if the full name has changed since;
        // clearing it makes the next leave derive it again.
        if (!Has(set, QStringLiteral("_DESCRPRNT_")) || !RecordText(set, QStringLiteral("_DESCRPRNT_")).isEmpty())
            return;
        set->Edit();
        set->SetFieldValue(QStringLiteral("_DESCRPRNT_"), cds::Value(PrintName(RecordText(set, QStringLiteral("_DESCR_")))), true);
        set->Post();
    });
}

void TPersonRefForm::PersonChosen()
{
    ChangeRecord([](TDnDataSet* set) {
        const int person = RecordValue(set, QStringLiteral("_IDFIZL_")).toInt();
        if (person == 0)
            return;
        const QString name = ElementValue(kPersons, person, QStringLiteral("_DESCR_"));
        const QString code = ElementValue(kPersons, person, QStringLiteral("_CODE_"));
        set->Edit();
        // The name follows the person, but an empty name from the lookup does not erase the one in
        // the record.
        if (!name.isEmpty() && RecordText(set, QStringLiteral("_DESCR_")) != name)
            set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(name), true);
        // Code and personnel number are filled only when empty. With person code "15" and both
        // fields blank, both become "15"; a number already given by hand stays.
        if (RecordText(set, QStringLiteral("_CODE_")).isEmpty())
            set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
        if (Has(set, QStringLiteral("_TABN_")) && RecordText(set, QStringLiteral("_TABN_")).isEmpty())
            set->SetFieldValue(QStringLiteral("_TABN_"), cds::Value(code), true);
        set->Post();
    });
}

void TPersonRefForm::CardChosen()
{
    // Copied into a local so that the lambda needs no access to the form.
    const bool departmentRow = FormClass == QLatin1String("TR0607RefForm");
    ChangeRecord([departmentRow](TDnDataSet* set) {
        const int card = RecordValue(set, QStringLiteral("_IDLK_")).toInt();
        if (card == 0)
            return;
        const QString name = ElementValue(kEmployees, card, QStringLiteral("_DESCR_"));
        set->Edit();
        if (departmentRow) {
            // A department row mirrors its card, so person, name and code are overwritten on each
            // choice. The row's code is the card's personnel number, not the card's code;
            // PropagateToDepartments uses the same mapping. A card without a person gives 0.
            set->SetFieldValue(QStringLiteral("_IDFIZL_"), cds::Value(qint64(ElementValue(kEmployees, card, QStringLiteral("_IDFIZL_")).toInt())), true);
            set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(name), true);
            set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(ElementValue(kEmployees, card, QStringLiteral("_TABN_"))), true);
        } else if (RecordText(set, QStringLiteral("_DESCR_")).isEmpty()) {
            set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(name), true);
        }
        set->Post();
    });
    // The frame is disabled and its field was changed behind it, so it has to fetch its text anew
    // after the record is posted.
    if (auto* person = Control<TRefChoiceFrame>("ctRefChoiceFrameTNFIZL"))
        person->FieldGetText();
}

int TPersonRefForm::PropagateName()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const QString name = RecordText(set, QStringLiteral("_DESCR_"));
    const int id = RecordValue(set, QStringLiteral("_ID_")).toInt();
    // A record without an id has no rows pointing to it, and an unchanged name needs no pass over
    // three books.
    if (!set || id == 0 || name == FName)
        return 0;
    int changed = 0;
    for (const QString& book : {kEmployees, kDepartmentRows, kChildren})
        changed += CarryInto(book, QStringLiteral("_IDFIZL_"), id, {{QStringLiteral("_DESCR_"), cds::Value(name)}});
    // The written name becomes the new baseline. Opened as "A" and written as "B", the name is
    // carried once; writing again without a change returns 0.
    FName = name;
    return changed;
}

int TPersonRefForm::PropagateToDepartments()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const int id = RecordValue(set, QStringLiteral("_ID_")).toInt();
    const int person = RecordValue(set, QStringLiteral("_IDFIZL_")).toInt();
    const QString tabN = RecordText(set, QStringLiteral("_TABN_"));
    // A change of either the person or the personnel number is enough to go on.
    if (!set || id == 0 || (person == FPersonId && tabN == FTabN))
        return 0;
    // Department rows point to the card through _IDLK_, not through the person, so they are still
    // found after the card has been given another person.
    const int changed = CarryInto(kDepartmentRows, QStringLiteral("_IDLK_"), id,
                                  {{QStringLiteral("_DESCR_"), cds::Value(RecordText(set, QStringLiteral("_DESCR_")))},
                                   {QStringLiteral("_IDFIZL_"), cds::Value(qint64(person))},
                                   {QStringLiteral("_CODE_"), cds::Value(tabN)}});
    // Moves the baseline forward, so a repeated write does not go through the rows again.
    FPersonId = person;
    FTabN = tabN;
    return changed;
}

bool TPersonRefForm::cmdWriteExecute()
{
    // The person or employee is written first: its rows follow only a name that was saved.
    if (!TDataElementRefForm::cmdWriteExecute())
        return false;
    // The other two form classes carry nothing further. The number of changed rows is not used
    // here, and the result reports the form's own write.
    if (FormClass == QLatin1String("TR0605RefForm"))
        PropagateName();
    else if (FormClass == QLatin1String("TR0606RefForm"))
        PropagateToDepartments();
    return true;
}

void TPersonRefForm::FrameEntered(TRefChoiceFrame* frame)
{
    const QString name = frame->objectName();
    if (name == QLatin1String("ctRefChoiceFrameTnInOtd"))
        RestrictToOwner(frame, QStringLiteral("_IDKPP_"));
    else if (name == QLatin1String("ctRefChoiceFrameTnInBrig"))
        RestrictToOwner(frame, QStringLiteral("_IDOTD_"));
    else if (name == QLatin1String("ctRefChoiceFrameLK") && FReference && FReference->TableKey == QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА")
             && frame->Reference)
        // The cards of the department of non-financial assets that owns this person.
        frame->Reference->OwnerId = RecordValue(FReference->MainDataSet, QStringLiteral("_OWNER_")).toInt() != 0
                                        ? ElementValue(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"),
                                                       RecordValue(FReference->MainDataSet, QStringLiteral("_OWNER_")).toInt(),
                                                       QStringLiteral("_OWNER_"))
                                              .toInt()
                                        : -99;
}

bool TPersonRefForm::eventFilter(QObject* watched, QEvent* e)
{
    // The print name is derived when focus leaves the field, once the whole name is typed. The
    // event is still passed to the base class, so normal focus handling goes on.
    if (watched == ctDBEditDescr && e->type() == QEvent::FocusOut && FormClass == QLatin1String("TR0605RefForm"))
        NameLeft();
    return TDataElementRefForm::eventFilter(watched, e);
}
