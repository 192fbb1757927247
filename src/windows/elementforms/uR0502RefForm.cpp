/*
 * Fits the contract card to its record and keeps the dependent data in step. The constructor adds
 * the controls that need code and ties their signals to UpdateLayout, which decides the visibility
 * of the groups and buttons; the idle handler calls it again when the delivery box and its group
 * disagree. Focus entering the name field makes a missing name, and focus entering a watched
 * choice frame narrows its list by a key of the current record. Before a write, the supply
 * references are zeroed unless the delivery box is ticked. The contract's file is found by joining
 * a folder kept with the owner counterparty to the name typed here.
 */
#include "windows/elementforms/uR0502RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString kCounterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");

// The order is part of the stored data, because the record keeps the position plus one: "запрос
// котировок" is at index 4 and is saved as "5". Add new items at the end; an insertion or a swap
// would change what saved contracts show.
const char* const kPlacing[] = {"открытый конкурс",
                                "открытый аукцион",
                                "открытый аукцион в электронном виде",
                                "торги на товарных биржах",
                                "запрос котировок",
                                "предварительный отбор и запрос котировок при чрезвычайных ситуациях",
                                "единственный поставщик (исполнитель, подрядчик)",
                                "изменение контракта",
                                "закрытый конкурс",
                                "закрытый аукцион"};

// True needs a data context, the option equal to "1" and an application kind other than "ЛОРТ".
// Without a console the kind is not tested, while without a context the answer is false.
bool SupportOption()
{
    TDnDataContext* ctx = DnDataContext();
    TAppConsole* console = AppConsole();
    return ctx && ctx->GeneralOption(QStringLiteral("_ISSOPR_")).trimmed() == QLatin1String("1")
           && !(console && console->ApplicationKind == QStringLiteral("ЛОРТ"));
}

}  // namespace

TR0502RefForm::TR0502RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const bool editable = set && !set->ctClientDataSet1->ReadOnly();
    // "Способ размещения заказа:": the position in the list is stored, counted from 1.
    if (auto* counterparty = Control<TRefChoiceFrame>("ctRefChoiceFrameKAGGK")) {
        QFormLayout* form = nullptr;
        // The rows are looked for in the first item of the page's layout. If that item holds
        // another kind of layout, the cast gives null and the box is created but gets no row.
        if (QLayout* page = counterparty->parentWidget()->layout())
            form = qobject_cast<QFormLayout*>(page->itemAt(0)->layout());
        ctComboBoxSposobRaz = new QComboBox(counterparty->parentWidget());
        ctComboBoxSposobRaz->setObjectName(QStringLiteral("ctComboBoxSposobRaz"));
        for (const char* item : kPlacing)
            ctComboBoxSposobRaz->addItem(QString::fromUtf8(item));
        // Turns the stored number back into an index: "3" selects index 2. A value read as 0 gives
        // -1, which leaves the box with no choice.
        ctComboBoxSposobRaz->setCurrentIndex(RecordValue(set, QStringLiteral("_SPOSOBRAZ_")).toInt() - 1);
        ctComboBoxSposobRaz->setEnabled(editable);
        if (form)
            form->insertRow(1, QStringLiteral("Способ размещения заказа:"), ctComboBoxSposobRaz);
        // QComboBox::activated comes from a user's choice and not from setCurrentIndex, so loading
        // the stored value above neither marks the form modified nor edits the record.
        connect(ctComboBoxSposobRaz, &QComboBox::activated, this, [this](int index) {
            MarkModified();
            ChangeRecord([index](TDnDataSet* s) {
                s->Edit();
                s->SetFieldValue(QStringLiteral("_SPOSOBRAZ_"), cds::Value(QString::number(index + 1)), true);
            });
        });
    }
    if (editable && FReference) {
        // Opened from one counterparty's contracts, the contract stays that counterparty's; opened
        // for one legal entity, it stays that entity's.
        for (const char* name : {"ctRefChoiceFrameKAG", "ctRefChoiceFrameKAGGK"})
            if (auto* frame = Control<TRefChoiceFrame>(name))
                frame->setEnabled(FReference->OwnerId == 0);
        if (auto* entity = Control<TRefChoiceFrame>("ctRefChoiceFrameURL"))
            entity->setEnabled(FReference->LegalEntityId == 0);
    }
    // A click updates the groups at once. QCheckBox::clicked is not sent when code sets the box,
    // so a change coming from the record is left to the idle handler.
    for (const char* name : {"ctDBCheckBoxIsDogDS", "ctDBCheckBoxIsDogPost"})
        if (auto* box = Control<QCheckBox>(name))
            connect(box, &QCheckBox::clicked, this, [this] {
                MarkModified();
                UpdateLayout();
            });
    if (auto* file = Control<QLineEdit>("ctDBEditFileName"))
        connect(AddButtonBeside(file, QStringLiteral("ctSpeedButtonFile")), &QPushButton::clicked, this, [this] { OpenContractFile(); });
    // These lists are narrowed on entry rather than here, since the key that limits them may
    // change while the form is open.
    WatchEntering({"ctRefChoiceFrameDogPost", "ctRefChoiceFramePodr"});
    if (ctDBEditDescr)
        ctDBEditDescr->installEventFilter(this);

    cmdOpenRefGrafic = new QAction(QStringLiteral("График финансирования"), this);
    cmdOpenRefGrafic->setObjectName(QStringLiteral("cmdOpenRefGrafic"));
    connect(cmdOpenRefGrafic, &QAction::triggered, this,
            [this] { OpenOwnedBook(QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА")); });
    cmdOpenRefPredmet = new QAction(QStringLiteral("Предмет контракта"), this);
    cmdOpenRefPredmet->setObjectName(QStringLiteral("cmdOpenRefPredmet"));
    connect(cmdOpenRefPredmet, &QAction::triggered, this, [this] { OpenOwnedBook(QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА")); });
    AddBottomButton(cmdOpenRefGrafic, QStringLiteral("ctBitBtnGrafic"));
    AddBottomButton(cmdOpenRefPredmet, QStringLiteral("ctBitBtnPredmet"));
    // The financing and subject buttons belong to one page, so each page change has to recompute
    // their visibility.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this] { UpdateLayout(); });

    for (QGroupBox* box : findChildren<QGroupBox*>())
        if (!box->title().isEmpty())
            BoldTitle(box);
    ctPageControl->setCurrentIndex(0);
    FitWhenShown();
    UpdateLayout();
    // Cleared last, so that nothing done while the form was being built counts as the user's edit.
    FIsModified = false;
}

bool TR0502RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0502RefForm");
}

// Number " 15 ", 1 March 2024, advance and no invoice give "Договор (для авансов, технич.) № 15 от
// 01.03.2024". An invalid date drops the whole " от " part.
QString TR0502RefForm::ContractName(const QString& number, const QDate& date, bool advance, bool invoice)
{
    QString name = invoice ? QStringLiteral("Счет ") : QStringLiteral("Договор ");
    if (advance)
        name += QStringLiteral("(для авансов, технич.) ");
    name += QStringLiteral("№ ") + number.trimmed();
    if (date.isValid())
        name += QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy"));
    return name;
}

void TR0502RefForm::GenerateName()
{
    ChangeRecord([](TDnDataSet* set) {
        // A name of spaces alone counts as empty; any other text is kept, so a name typed by the
        // user is not replaced when the field is entered again.
        if (!RecordValue(set, QStringLiteral("_DESCR_")).toString().trimmed().isEmpty())
            return;
        // Without a console the user option can't be read, and the name begins with "Договор ".
        TAppConsole* console = AppConsole();
        const bool invoice = console && console->UserOptionByKey(QStringLiteral("_ISDOGISST_")).toString().trimmed() == QLatin1String("1");
        const QString name =
            ContractName(RecordValue(set, QStringLiteral("_CODE_")).toString(), RecordValue(set, QStringLiteral("_DOGDATE_")).toDate(),
                         RecordValue(set, QStringLiteral("_ISAVANS_")).toString().trimmed() == QLatin1String("1"), invoice);
        set->Edit();
        set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(name), true);
        set->Post();
    });
}

// The first box wins if both exist. The result is null when the form has neither, and the callers
// must test for that.
QCheckBox* TR0502RefForm::DeliveryBox() const
{
    if (auto* box = Control<QCheckBox>("ctDBCheckBoxIsDogDS"))
        return box;
    return Control<QCheckBox>("ctDBCheckBoxIsDogPost");
}

// The supply and support groups exclude each other: a ticked box shows the first and hides the
// second, while an unticked or absent box hides the first and shows the second if SupportOption
// allows it.
void TR0502RefForm::UpdateLayout()
{
    QCheckBox* delivery = DeliveryBox();
    const bool supply = delivery && delivery->isChecked();
    if (QWidget* group = Control("ctGroupBoxPost"))
        group->setVisible(supply);
    if (QWidget* group = Control("ctGroupBoxSopr"))
        group->setVisible(SupportOption() && !supply);
    // The second test matters when the page is absent: a tab widget without pages returns null as
    // its current widget, which would equal the null from Control.
    const bool register_ = ctPageControl->currentWidget() == Control("ctTabSheetGK") && Control("ctTabSheetGK");
    for (const char* name : {"ctBitBtnGrafic", "ctBitBtnPredmet"})
        if (QWidget* button = Control(name))
            button->setVisible(register_);
    // The button needs the same two parts as ContractFilePath, a folder and a file name, so keep
    // both conditions in step.
    if (QWidget* button = Control("ctSpeedButtonFile")) {
        TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
        auto* file = Control<QLineEdit>("ctDBEditFileName");
        const QString folder = set ? ElementValue(kCounterparties, RecordValue(set, QStringLiteral("_OWNER_")).toInt(), QStringLiteral("_DOGDIR_"))
                                   : QString();
        button->setEnabled(file && !file->text().trimmed().isEmpty() && !folder.isEmpty());
    }
}

void TR0502RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    QCheckBox* delivery = DeliveryBox();
    QWidget* group = Control("ctGroupBoxPost");
    // Compares the group with the box first, so the layout is not redone while they agree.
    // isVisibleTo disregards whether the form itself is on screen yet.
    if (delivery && group && group->isVisibleTo(this) != delivery->isChecked())
        UpdateLayout();
}

// Returns an empty string if the record, the file field, the folder or the name is missing. Folder
// "docs/2024" and name "a.pdf" give "docs/2024/a.pdf"; a slash already ending the folder is not
// doubled.
QString TR0502RefForm::ContractFilePath() const
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    auto* file = Control<QLineEdit>("ctDBEditFileName");
    if (!set || !file)
        return QString();
    QString folder = ElementValue(kCounterparties, RecordValue(set, QStringLiteral("_OWNER_")).toInt(), QStringLiteral("_DOGDIR_"));
    const QString name = file->text().trimmed();
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QDir::cleanPath(folder + name);
}

bool TR0502RefForm::OpenContractFile()
{
    return OpenLinkedFile(ContractFilePath(), QStringLiteral("Файл договора"));
}

// With the box ticked the record is left untouched. Unticked or absent, both supply keys become 0,
// so a choice made before the tick was removed is not saved.
void TR0502RefForm::FillBeforeWrite(TDnDataSet* set)
{
    QCheckBox* delivery = DeliveryBox();
    if (delivery && delivery->isChecked())
        return;
    set->Edit();
    for (const char* key : {"_IDKAGPOST_", "_IDDOGPOST_"})
        if (HasColumn(set, QString::fromLatin1(key).mid(1)))
            set->SetFieldValue(QString::fromLatin1(key), cds::Value(qint64(0)), true);
    set->Post();
    // Runs after the zeros are posted, so that the frames do not go on showing the supplier and
    // contract just cleared.
    for (const char* name : {"ctRefChoiceFrameKagPost", "ctRefChoiceFrameDogPost"})
        if (auto* frame = Control<TRefChoiceFrame>(name))
            frame->FieldGetText();
}

// The supply contract is limited by the chosen supplier, and every other watched frame by the
// legal entity. A frame newly added to WatchEntering falls into the second branch unless it gets
// its own.
void TR0502RefForm::FrameEntered(TRefChoiceFrame* frame)
{
    if (frame->objectName() == QLatin1String("ctRefChoiceFrameDogPost"))
        RestrictToOwner(frame, QStringLiteral("_IDKAGPOST_"));
    else
        RestrictToOwner(frame, QStringLiteral("_IDURL_"));
}

// The event is passed on after the name is made, so the field still receives its focus normally.
bool TR0502RefForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctDBEditDescr && e->type() == QEvent::FocusIn)
        GenerateName();
    return TDataElementRefForm::eventFilter(watched, e);
}
