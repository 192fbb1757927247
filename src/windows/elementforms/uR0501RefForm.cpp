/*
 * Runs the editing window of one counterparty, whose controls and visible rows follow the type
 * chosen by radio button. A choice in the card, child or person frame marks the form modified and
 * goes through CardChosen, ChildChosen or PersonChosen into ChangeRecord, where FillFromPerson
 * completes empty fields; the frames and code edits are then redrawn from the record. Leaving a
 * name edit spreads the name to empty name fields in a similar way. The bottom buttons open books
 * belonging to the counterparty, and OpenAdditionalData writes a new or changed counterparty
 * first, because the additional record needs its id as owner.
 */
#include "windows/elementforms/uR0501RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/references/uRefElementFactory.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uSelectPathDialog.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

const QString kPersons = QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА");
const QString kAdditional = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП");

int Id(TDnDataSet* set, const char* key)
{
    // A value that is empty or not a number gives 0, which callers here read as "nothing chosen"
    // or "not written yet".
    return RecordValue(set, QString::fromLatin1(key)).toInt();
}

void SetText(TDnDataSet* set, const char* key, const QString& value)
{
    // The record is put into edit state and not posted here, so several fields can be set one
    // after another before a single Post.
    set->Edit();
    set->SetFieldValue(QString::fromLatin1(key), cds::Value(value), true);
}

// A read-only edit put right of a frame, in the frame's row.
QLineEdit* AddCodeBeside(QWidget* frame, const QString& objectName, const QString& caption)
{
    auto* form = qobject_cast<QFormLayout*>(frame->parentWidget()->layout());
    auto* edit = new QLineEdit(frame->parentWidget());
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    edit->setPlaceholderText(caption);
    edit->setMaximumWidth(120);
    if (form) {
        int row = -1;
        QFormLayout::ItemRole role;
        // The position is read before the frame is taken out, since the layout no longer knows it
        // afterwards. The role is kept too, so the pair returns to the same column or span.
        form->getWidgetPosition(frame, &row, &role);
        auto* line = new QHBoxLayout;
        // Taking the frame out of the layout does not delete it; it only frees the cell, which
        // must be empty before setLayout can fill it with the pair.
        form->removeWidget(frame);
        line->addWidget(frame, 1);
        line->addWidget(edit);
        form->setLayout(row, role, line);
    }
    return edit;
}

}  // namespace

TR0501RefForm::TR0501RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    TDnDataContext* ctx = DnDataContext();
    const bool budget = ctx && ctx->BudgetMode();
    TAppConsole* console = AppConsole();
    const bool lort = console && console->ApplicationKind == QStringLiteral("ЛОРТ");
    // "Дети" is a type of counterparty only in budget mode outside the payroll edition.
    if (auto* type = Control<QGroupBox>("ctDBRadioGroupTypeKAG")) {
        // findChildren returns a list of its own, so a button can be deleted inside the loop;
        // continue then keeps the deleted one from being connected.
        for (QRadioButton* b : type->findChildren<QRadioButton*>()) {
            if (b->property("Value").toString() == QLatin1String("5") && (!budget || lort)) {
                delete b;
                continue;
            }
            // Switching from one type to another sends toggled twice, off for the old button and
            // on for the new. Only the second is acted on, so the layout runs once, when the new
            // type is already checked.
            connect(b, &QRadioButton::toggled, this, [this](bool on) {
                if (!on)
                    return;
                MarkModified();
                LayoutByType();
            });
        }
        LoadControls();
    }
    if (auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameLK")) {
        ctEditLKCode = AddCodeBeside(frame, QStringLiteral("ctEditLKCode"), QStringLiteral("Код: "));
        frame->OnChoose = [this](TRefChoiceFrame*) {
            MarkModified();
            CardChosen();
        };
    }
    if (auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameFizL"))
        frame->OnChoose = [this](TRefChoiceFrame*) {
            MarkModified();
            PersonChosen();
        };
    if (auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameDeti")) {
        ctEditDetiCode = AddCodeBeside(frame, QStringLiteral("ctEditDetiCode"), QStringLiteral("Л/С: "));
        frame->OnChoose = [this](TRefChoiceFrame*) {
            MarkModified();
            ChildChosen();
        };
    }
    WatchEntering({"ctRefChoiceFrameDefLS", "ctRefChoiceFrameDefDog"});
    // The filter on the two name edits lets eventFilter see them lose focus, which is the moment
    // their text is spread to other fields.
    if (ctDBEditDescr)
        ctDBEditDescr->installEventFilter(this);
    if (auto* full = Control<QLineEdit>("ctDBEditDescrFull"))
        full->installEventFilter(this);
    if (auto* folder = Control<QLineEdit>("ctDBEditDogDir"))
        connect(AddButtonBeside(folder, QStringLiteral("ctSpeedButtonDogDir")), &QPushButton::clicked, this,
                [this] { ChooseContractFolder(); });

    cmdOpenRefLS = new QAction(QStringLiteral("Лицевые счета"), this);
    cmdOpenRefLS->setObjectName(QStringLiteral("cmdOpenRefLS"));
    connect(cmdOpenRefLS, &QAction::triggered, this, [this] { OpenOwnedBook(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА")); });
    cmdOpenRefDogovor = new QAction(QStringLiteral("Договоры"), this);
    cmdOpenRefDogovor->setObjectName(QStringLiteral("cmdOpenRefDogovor"));
    connect(cmdOpenRefDogovor, &QAction::triggered, this, [this] { OpenOwnedBook(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")); });
    cmdOpenRefKAGDop = new QAction(QStringLiteral("Дополнительно"), this);
    cmdOpenRefKAGDop->setObjectName(QStringLiteral("cmdOpenRefKAGDop"));
    connect(cmdOpenRefKAGDop, &QAction::triggered, this, [this] { OpenAdditionalData(); });
    AddBottomButton(cmdOpenRefLS, QStringLiteral("ctBitBtnLS"));
    AddBottomButton(cmdOpenRefDogovor, QStringLiteral("ctBitBtnDogovor"));
    QPushButton* additional = AddBottomButton(cmdOpenRefKAGDop, QStringLiteral("ctBitBtnKAGDop"));
    if (lort) {
        cmdOpenRefKAGDop->setEnabled(false);
        cmdOpenRefKAGDop->setVisible(false);
        if (additional)
            additional->hide();
    }

    for (QGroupBox* box : findChildren<QGroupBox*>())
        if (!box->title().isEmpty())
            BoldTitle(box);
    // Called by hand because toggled is not sent when loading leaves the checked button as it was,
    // and the rows must match the type in that case too.
    LayoutByType();
    ShowChosenCodes();
    ctPageControl->setCurrentIndex(0);
    FitWhenShown();
    // Cleared last, since loading the controls can switch a type button, whose handler marks the
    // form modified.
    FIsModified = false;
}

bool TR0501RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0501RefForm");
}

QString TR0501RefForm::TypeKag() const
{
    // The type is read from the checked button's Value property and not from the record, so it is
    // current even before the choice is stored. With no group or no checked button it is empty.
    if (auto* type = Control<QGroupBox>("ctDBRadioGroupTypeKAG"))
        for (QRadioButton* b : type->findChildren<QRadioButton*>())
            if (b->isChecked())
                return b->property("Value").toString();
    return QString();
}

void TR0501RefForm::LayoutByType()
{
    const QString type = TypeKag();
    QWidget* page = Control("ctTabSheetFizL");
    // The page appears for types 2 to 5; another value, or no type at all, hides it.
    if (page)
        ctPageControl->setTabVisible(ctPageControl->indexOf(page), QStringList{"2", "3", "4", "5"}.contains(type));
    auto* group = Control<QGroupBox>("ctGroupBoxTN");
    if (!group)
        return;
    group->setTitle(type == QLatin1String("4")   ? QStringLiteral(" Сотрудник ")
                    : type == QLatin1String("5") ? QStringLiteral(" Ребенок ")
                                                 : QStringLiteral(" Физическое лицо "));
    auto* form = qobject_cast<QFormLayout*>(group->layout());
    // Hides a whole form row, so that its label goes with the control. Where there is no form
    // layout, or the control is in none of its rows, only the control itself is shown or hidden.
    auto showRow = [form](QWidget* w, bool shown) {
        if (!w)
            return;
        if (form) {
            // The frame sits in a row of its own or beside its code edit.
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem* item = form->itemAt(row, QFormLayout::SpanningRole);
                if (!item)
                    item = form->itemAt(row, QFormLayout::FieldRole);
                // AddCodeBeside moves a frame into a nested line, so the row's item may be a
                // layout and not the frame. Testing the widget alone would miss such a row and
                // leave its label and code edit visible.
                if (item && (item->widget() == w || (item->layout() && item->layout()->indexOf(w) >= 0))) {
                    form->setRowVisible(row, shown);
                    return;
                }
            }
        }
        w->setVisible(shown);
    };
    // Type 4 shows the card row, type 5 the child row, and the other types hide both.
    showRow(Control("ctRefChoiceFrameLK"), type == QLatin1String("4"));
    showRow(Control("ctRefChoiceFrameDeti"), type == QLatin1String("5"));
}

void TR0501RefForm::NameLeft()
{
    ChangeRecord([](TDnDataSet* s) {
        const QString name = RecordText(s, "_DESCR_");
        if (name.isEmpty())
            return;
        // Record keys carry a leading underscore that column names lack: mid(1) turns
        // "_DESCRFULL_" into "DESCRFULL_" for HasColumn. A field that already has text keeps it,
        // so a later change of the name does not overwrite what was entered by hand.
        for (const char* key : {"_DESCRFULL_", "_DESCRV_", "_DESCRP_"})
            if (TDataElementRefForm::HasColumn(s, QString::fromLatin1(key).mid(1)) && RecordText(s, key).isEmpty())
                SetText(s, key, name);
    });
}

void TR0501RefForm::FullNameLeft()
{
    ChangeRecord([](TDnDataSet* s) {
        const QString full = RecordText(s, "_DESCRFULL_");
        // Only an empty print name is filled. NameLeft does not touch that field, so after typing
        // just the short name it stays empty until the full name edit is left or a person fills
        // it.
        if (!full.isEmpty() && HasColumn(s, QStringLiteral("DESCRPRNT_")) && RecordText(s, "_DESCRPRNT_").isEmpty())
            SetText(s, "_DESCRPRNT_", full);
    });
}

void TR0501RefForm::FillFromPerson(TDnDataSet* set, int personId)
{
    // Person 0 means none and changes nothing. Otherwise each field is judged on its own: a
    // counterparty that has a name but no print name keeps the first and gets the second from the
    // person. Posting is left to the caller.
    if (personId == 0)
        return;
    const QString name = ElementValue(kPersons, personId, QStringLiteral("_DESCR_"));
    for (const char* key : {"_DESCR_", "_DESCRFULL_", "_DESCRPRNT_"})
        if (HasColumn(set, QString::fromLatin1(key).mid(1)) && RecordText(set, key).isEmpty() && !name.isEmpty())
            SetText(set, key, name);
    const QString inn = ElementValue(kPersons, personId, QStringLiteral("_INN_"));
    if (HasColumn(set, QStringLiteral("INN_")) && RecordText(set, "_INN_").isEmpty() && !inn.isEmpty())
        SetText(set, "_INN_", inn);
}

void TR0501RefForm::CardChosen()
{
    auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameLK");
    if (!frame)
        return;
    ChangeRecord([this, frame](TDnDataSet* set) {
        // Clearing the card gives 0 here and leaves the person and the names as they were.
        const int card = Id(set, "_IDLK_");
        if (card == 0)
            return;
        // A card without a person gives 0: the person in the record is then cleared, and
        // FillFromPerson does nothing.
        const int person = ElementValue(frame->RefTableKey, card, QStringLiteral("_IDFIZL_")).toInt();
        set->Edit();
        set->SetFieldValue(QStringLiteral("_IDFIZL_"), cds::Value(qint64(person)), true);
        // This has to be read before FillFromPerson, which may fill the name; comparing before and
        // after tells whether the name came from this very choice.
        const bool unnamed = RecordText(set, "_DESCR_").isEmpty();
        FillFromPerson(set, person);
        const bool named = unnamed && !RecordText(set, "_DESCR_").isEmpty();
        const QString cardCode = ElementValue(frame->RefTableKey, card, QStringLiteral("_CODE_"));
        const QString code = RecordText(set, "_CODE_");
        // An empty code takes the card's code without a question. Otherwise the question comes
        // only if the name was just filled and the codes differ: with code "005" and card code
        // "117", Yes stores "117", while No or Cancel keeps "005". A counterparty that was already
        // named keeps its code unasked.
        if (code.isEmpty())
            SetText(set, "_CODE_", cardCode);
        else if (named && code != cardCode
                 && ShowMessageBox(QStringLiteral("Заменить код контрагента кодом личной карточки?"), QStringLiteral("Контроль"),
                                   MB_YESNOCANCEL | MB_ICONQUESTION)
                        == IDYES)
            SetText(set, "_CODE_", cardCode);
        set->Post();
    });
    // The person was set in the record and not through its own frame, so that frame must read its
    // text again.
    if (auto* person = Control<TRefChoiceFrame>("ctRefChoiceFrameFizL"))
        person->FieldGetText();
    ShowChosenCodes();
}

void TR0501RefForm::ChildChosen()
{
    auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameDeti");
    if (!frame)
        return;
    // Follows the same path as CardChosen, from child to person to empty fields, but leaves the
    // counterparty's code alone; the child's code is only displayed.
    ChangeRecord([this, frame](TDnDataSet* set) {
        const int child = Id(set, "_IDDETI_");
        if (child == 0)
            return;
        const int person = ElementValue(frame->RefTableKey, child, QStringLiteral("_IDFIZL_")).toInt();
        set->Edit();
        set->SetFieldValue(QStringLiteral("_IDFIZL_"), cds::Value(qint64(person)), true);
        FillFromPerson(set, person);
        set->Post();
    });
    if (auto* person = Control<TRefChoiceFrame>("ctRefChoiceFrameFizL"))
        person->FieldGetText();
    ShowChosenCodes();
}

void TR0501RefForm::PersonChosen()
{
    ChangeRecord([this](TDnDataSet* set) {
        // A chosen card or child decides the person.
        int person = Id(set, "_IDFIZL_");
        auto* card = Control<TRefChoiceFrame>("ctRefChoiceFrameLK");
        auto* child = Control<TRefChoiceFrame>("ctRefChoiceFrameDeti");
        // The card is asked first and the child only when no card is set, and then only if its
        // frame is marked Initialised. If the card belongs to person 12 and the user picks person
        // 30, the record goes back to 12.
        if (card && Id(set, "_IDLK_") != 0)
            person = ElementValue(card->RefTableKey, Id(set, "_IDLK_"), QStringLiteral("_IDFIZL_")).toInt();
        else if (child && child->property("Initialised").toBool() && Id(set, "_IDDETI_") != 0)
            person = ElementValue(child->RefTableKey, Id(set, "_IDDETI_"), QStringLiteral("_IDFIZL_")).toInt();
        set->Edit();
        // The picked person is normally in the record already, so the field is written only when
        // the card or child has overruled it.
        if (person != Id(set, "_IDFIZL_"))
            set->SetFieldValue(QStringLiteral("_IDFIZL_"), cds::Value(qint64(person)), true);
        FillFromPerson(set, person);
        set->Post();
    });
    // Needed when the pick was overruled: the frame would otherwise go on showing the person the
    // user chose.
    if (auto* person = Control<TRefChoiceFrame>("ctRefChoiceFrameFizL"))
        person->FieldGetText();
}

void TR0501RefForm::ShowChosenCodes()
{
    // The ids come from the record and not from the frames, so this has to run after the record
    // has been changed.
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    if (auto* card = Control<TRefChoiceFrame>("ctRefChoiceFrameLK"); card && ctEditLKCode)
        ctEditLKCode->setText(ElementValue(card->RefTableKey, Id(set, "_IDLK_"), QStringLiteral("_CODE_")));
    if (auto* child = Control<TRefChoiceFrame>("ctRefChoiceFrameDeti"); child && ctEditDetiCode)
        ctEditDetiCode->setText(ElementValue(child->RefTableKey, Id(set, "_IDDETI_"), QStringLiteral("_CODE_")));
}

bool TR0501RefForm::ChooseContractFolder()
{
    auto* edit = Control<QLineEdit>("ctDBEditDogDir");
    if (!edit || !edit->isEnabled())
        return false;
    QString path = edit->text().trimmed();
    // The path goes in as the starting folder and comes back as the chosen one. A result other
    // than 1 leaves the edit untouched.
    if (SelectPathDialog(path, QStringLiteral("Каталог договоров"), false, 0) != 1)
        return false;
    // The folder is kept with a closing slash: "/docs/contracts" becomes "/docs/contracts/". It is
    // added before the comparison below, so choosing a folder already stored in that form is no
    // change.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (path != edit->text().trimmed()) {
        edit->setText(path);
        // setText resets the edit's modified flag, so it is set again by hand to make the new path
        // count as typed.
        edit->setModified(true);
        MarkModified();
    }
    return true;
}

QWidget* TR0501RefForm::OpenAdditionalData()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // Only an element has additional data; for a group, or without a data set, the command ends
    // with no window.
    if (!set || RecordText(set, "_ELEMENT_") != QLatin1String("1"))
        return nullptr;
    const bool readOnly = set->ctClientDataSet1->ReadOnly();
    // What was typed goes into the record; the additional data belongs to a written counterparty:
    // a new or changed one is written first.
    if (!readOnly) {
        if (!StoreControls())
            return nullptr;
        set->Post();
        // The write runs only if the id is still 0, the form is marked modified or the set holds
        // changes; an untouched counterparty goes straight on. A failed write stops the command,
        // as there would be no owner to rely on.
        if ((Id(set, "_ID_") == 0 || FIsModified || set->HasChanges(false)) && !cmdWriteExecute())
            return nullptr;
    }
    // Read after the write, because a new counterparty has id 0 until then, and this id goes into
    // both the condition and the new record below.
    const int owner = Id(set, "_ID_");
    if (owner == 0)
        return nullptr;
    const QString name = ActivateOpenWindow(QStringLiteral("REF"), QString::number(CatalogueIdOfKey(kAdditional)), QString(), QString());
    if (name.isEmpty())
        return nullptr;  // already open: brought to the front
    // Until a window exists this method owns the reference, so each early return below has to
    // delete it.
    auto* data = new TReference(nullptr, kAdditional, name, false, false);
    if (!data->IsReady()) {
        delete data;
        return nullptr;
    }
    data->OwnerId = owner;
    // The condition must be set before Fetch: it limits the set to this owner, so that IsEmpty
    // below means this counterparty has no additional record yet.
    data->AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(owner)), QStringLiteral("="), QStringLiteral("and"), true);
    data->Fetch(true);
    TDnDataSet* extra = data->MainDataSet;
    const QString code = RecordText(set, "_CODE_");
    const QString descr = RecordText(set, "_DESCR_");
    if (!readOnly) {
        const bool created = extra->ctClientDataSet1->IsEmpty();
        if (created) {
            extra->Insert();
            // Id 0 marks the row as new; the real one is read back after SaveLogged for the link
            // from the counterparty.
            extra->SetFieldValue(QStringLiteral("_ID_"), cds::Value(qint64(0)));
            extra->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(qint64(data->ConnectId)));
            extra->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(owner)));
            extra->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(qint64(0)));
            extra->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
            extra->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
        }
        // The additional record repeats the code and name of its owner. After the counterparty is
        // renamed, the next opening brings the copy up to date; when both match nothing is
        // written.
        if (created || RecordText(extra, "_CODE_") != code || RecordText(extra, "_DESCR_") != descr) {
            extra->Edit();
            extra->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
            extra->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(descr));
            extra->Post();
            if (!data->SaveLogged()) {
                ShowMessageBox(QStringLiteral("Ошибка записи информации!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
                delete data;
                return nullptr;
            }
        }
        // The counterparty points at its additional data where the book keeps the link.
        const int extraId = Id(extra, "_ID_");
        // The link is set only for a record made just now and only if it differs. The counterparty
        // was written before the new id was known, so it is written a second time below.
        if (created && HasColumn(set, QStringLiteral("IDDOP_")) && Id(set, "_IDDOP_") != extraId) {
            ChangeRecord([extraId](TDnDataSet* s) {
                s->Edit();
                s->SetFieldValue(QStringLiteral("_IDDOP_"), cds::Value(qint64(extraId)), true);
                s->Post();
            });
            cmdWriteExecute();
        }
    }
    // A read-only counterparty makes its additional data read-only too, even if that book could be
    // edited on its own.
    const bool protectedBook = readOnly || extra->ctClientDataSet1->ReadOnly();
    // Both modes take the same value, 2 for a protected record and 1 for an editable one, so the
    // reference and its form agree.
    data->OpenMode = data->ElementFormMode = protectedBook ? 2 : 1;
    if (protectedBook)
        extra->ctClientDataSet1->SetReadOnly(true);
    QString formCode;
    data->RefFormCode(formCode);
    QWidget* form = nullptr;
    try {
        // The class name is put together from the form code: a code of "R0001" would ask for
        // "etR0001RefForm". A class the factory does not know arrives as an exception and is
        // turned into a null form, handled together with other failures below.
        form = TRefElementFactory::CreateRefElement(QStringLiteral("et") + formCode + QStringLiteral("RefForm"), data, windowTitle());
    } catch (const ERefElementUnknown&) {
        form = nullptr;
    }
    if (!form) {
        delete data;
        return nullptr;
    }
    // From here the window decides how long the reference lives. deleteLater puts the deletion off
    // until control is back in the event loop, after the window's own destruction has finished.
    connect(form, &QObject::destroyed, data, &QObject::deleteLater);
    if (auto* mdi = qobject_cast<TCustomMDIForm*>(form))
        mdi->ShowInMainWindow();
    else
        form->show();
    return form;
}

bool TR0501RefForm::eventFilter(QObject* watched, QEvent* e)
{
    // The event is only observed: it is always passed on to the base class, so the edits still
    // handle the loss of focus themselves. An edit that does not exist on the form never matches.
    if (e->type() == QEvent::FocusOut) {
        if (watched == ctDBEditDescr)
            NameLeft();
        else if (watched == Control("ctDBEditDescrFull"))
            FullNameLeft();
    }
    return TDataElementRefForm::eventFilter(watched, e);
}

// The restriction is applied on entry and not in the constructor, because the id may go from 0 to
// a real one when the counterparty is written while the window is open.
void TR0501RefForm::FrameEntered(TRefChoiceFrame* frame)
{
    // The counterparty's own accounts and contracts (none while it is not written).
    RestrictToOwner(frame, QStringLiteral("_ID_"));
}
