/*
 * Adapts one common element card to a fixed list of form classes, told apart by the FormClass
 * string. The constructor adjusts the controls of the class at hand and hooks its handlers. From
 * then on, choices in frames, radio buttons and edits refresh dependent controls, and some also
 * write straight into the current record of the reference's main data set. FillBeforeWrite derives
 * names and related columns from what the card shows at that moment, and puts them in the name
 * edits or the record. A value kept in both the record and an edit has to be changed in both.
 */
#include "windows/elementforms/uNamedRowRefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "windows/elementforms/uAccountRuleRefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uSelectPathDialog.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/console/uAppConsole.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QFileInfo>
#include <QDate>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Serves answers from this list, while the constructor and FillBeforeWrite compare FormClass with
// the same literals. A class added here without a branch there gets the plain card.
const QStringList kNamedRowClasses = {QStringLiteral("TR1015RefForm"), QStringLiteral("TR1017RefForm"), QStringLiteral("TR1018RefForm"),
                              QStringLiteral("TR0023RefForm"), QStringLiteral("TR0024RefForm"), QStringLiteral("TR0612RefForm"),
                              QStringLiteral("TR2001RefForm"), QStringLiteral("TR2003RefForm"), QStringLiteral("TR2004RefForm"),
                              QStringLiteral("TR0599RefForm"), QStringLiteral("TR0028RefForm"), QStringLiteral("TR0701RefForm"),
                              QStringLiteral("TR0030RefForm"), QStringLiteral("TR0109RefForm"), QStringLiteral("TR0613RefForm")};

// The subject's item frames by kind, with their columns.
struct TSubjectKind
{
    // Compared with the "Value" property of the checked radio button, so it is text and not an
    // index.
    const char* Kind;
    const char* Frame;
    // A record key with its leading underscore. The field itself is looked up without it:
    // "_IDMAT_" is field "IDMAT_".
    const char* Column;
};
// Shared by SubjectFrame, ShowSubjectFrame and FillBeforeWrite, so showing a frame and clearing
// its column stay in step. A new kind needs one row here plus its radio button and frame.
const TSubjectKind kSubjectKindsOfItems[] = {
    {"0", "ctRefChoiceFrameMAT", "_IDMAT_"}, {"1", "ctRefChoiceFrameNOM", "_IDNOM_"}, {"2", "ctRefChoiceFrameOS", "_IDOS_"}};

// Reads a typed number with either decimal sign and with spaces between thousands: "1 234,5"
// becomes "1234.5". Empty or unreadable text gives 0, so callers can't tell it from a typed zero.
double Number(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    return t.toDouble();
}

}  // namespace

// Runs one block per form class after the base class has built the card. Signals report later
// changes only, so the show and bind methods are also called once here to set the opening state.
TNamedRowRefForm::TNamedRowRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // Without a reference or data set the card counts as read-only, so a false readOnly also
    // proves that set is not null.
    const bool readOnly = !set || set->ctClientDataSet1->ReadOnly();
    // Rows named by their choice: the code and the name are not typed.
    if (QStringList{"TR0023RefForm", "TR0024RefForm", "TR0612RefForm", "TR2003RefForm", "TR2004RefForm", "TR0599RefForm"}.contains(FormClass)) {
        ctDBEditCode->setEnabled(false);
        ctDBEditDescr->setEnabled(false);
    }
    if (FormClass == QLatin1String("TR1017RefForm") || FormClass == QLatin1String("TR1018RefForm"))
        ctDBEditDescr->hide();
    if (FormClass == QLatin1String("TR0028RefForm"))
        if (auto* file = Control<QLineEdit>("ctDBEditileName")) {
            // The file is chosen with the picker, beside its name.
            QPushButton* button = AddButtonBeside(file, QStringLiteral("ctSpeedButtonRefDist"));
            connect(button, &QPushButton::clicked, this, [this] { ChooseInformationFile(); });
            // QComboBox emits activated when the user picks an item and not on setCurrentIndex,
            // which is why ChooseInformationFile marks the card modified itself.
            if (auto* type = Control<QComboBox>("ctDBComboBoxFileType"))
                connect(type, &QComboBox::activated, this, [this] { MarkModified(); });
        }
    // The filter rebuilds the blank's name each time the name edit gets the focus; see
    // eventFilter.
    if (FormClass == QLatin1String("TR0701RefForm"))
        ctDBEditDescr->installEventFilter(this);
    if (FormClass == QLatin1String("TR0030RefForm")) {
        // The group is found by its title, which has to match to the letter, and is given an
        // object name here. ShowTariffPercents looks it up by that name, so the renaming comes
        // before the first call.
        if (QWidget* percent = GroupOf(QStringLiteral("Процент выставлений по рыночному тарифу элетроэнергии")))
            percent->setObjectName(QStringLiteral("ctGroupBoxPercent"));
        ShowTariffPercents();
        if (auto* type = Control<QGroupBox>("ctDBRadioGroupTaxType"))
            for (QRadioButton* button : type->findChildren<QRadioButton*>())
                connect(button, &QRadioButton::toggled, this, [this] { ShowTariffPercents(); });
        // editingFinished comes on Enter or when the edit loses the focus, so the forecast is
        // worked out from a finished number and not at each keystroke.
        for (const char* name : {"ctDBEditTaxExist", "ctDBEditProgIndex"})
            if (auto* edit = Control<QLineEdit>(name))
                connect(edit, &QLineEdit::editingFinished, this, [this] { ForecastTariff(); });
    }
    if (FormClass == QLatin1String("TR0599RefForm")) {
        // Group titles in bold, their contents in the regular font; the first page shown.
        for (QGroupBox* box : findChildren<QGroupBox*>())
            BoldTitle(box);
        ctPageControl->setCurrentIndex(0);
    }

    if (FormClass == QLatin1String("TR1015RefForm")) {
        // The legal entity the obligation belongs to is not changed here.
        if (auto* url = Control<TRefChoiceFrame>("ctRefChoiceFrameURL"))
            url->setEnabled(false);
        // The names passed here have to be those FrameEntered compares with, or entering the frame
        // sets no filter.
        WatchEntering({"ctRefChoiceFrameDog"});
        if (auto* kag = Control<TRefChoiceFrame>("ctRefChoiceFrameKAG"))
            kag->OnChoose = [this](TRefChoiceFrame*) {
                // The handler counts on the record already holding the new counterparty, as it
                // reads _IDKAG_ from there and not from the frame.
                MarkModified();
                // A contract of another counterparty is dropped.
                auto* dog = Control<TRefChoiceFrame>("ctRefChoiceFrameDog");
                TDnDataSet* data = FReference->MainDataSet;
                const int contract = data->GetFieldValue(QStringLiteral("_IDDOG_")).toInt();
                if (!dog || contract == 0)
                    return;
                // If the chosen contract has _OWNER_ 12 and the record now has _IDKAG_ 15, the
                // contract is dropped. An empty owner reads as 0 and so differs from any real
                // counterparty.
                const QString owner = ChosenField(dog, QStringLiteral("_OWNER_"));
                if (owner.toInt() != data->GetFieldValue(QStringLiteral("_IDKAG_")).toInt()) {
                    // The record and the frame are cleared together; otherwise the card would go
                    // on showing a contract the record no longer has.
                    SetRecordValue(QStringLiteral("_IDDOG_"), 0);
                    dog->SyncToID(0);
                }
            };
    }
    if (FormClass == QLatin1String("TR1017RefForm") && !readOnly) {
        // A line without a source or a year gets "БТ" and the current year, not yet posted.
        auto* ifin = Control<QComboBox>("ctDBComboBoxIfin");
        // The field is looked up as "IFIN_" but read by the key "_IFIN_". The default is taken
        // when the list has items, as index 0 means nothing in an empty one.
        if (set->ctClientDataSet1->FindField(QStringLiteral("IFIN_")) && set->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed().isEmpty()
            && ifin && ifin->count() > 0) {
            ifin->setCurrentIndex(0);
            MarkModified();
        }
        if (set->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed().isEmpty()) {
            ctDBEditCode->setText(QString::number(QDate::currentDate().year()));
            MarkModified();
        }
        // Installed for a writable card, so a reader leaving the year field gets no message about
        // it.
        ctDBEditCode->installEventFilter(this);
    }
    if (FormClass == QLatin1String("TR1018RefForm")) {
        ShowSubjectFrame();
        if (auto* kind = Control<QGroupBox>("ctDBRadioGroupVidNom"))
            for (QRadioButton* button : kind->findChildren<QRadioButton*>())
                connect(button, &QRadioButton::toggled, this, [this](bool on) {
                    // A switch toggles two buttons, one off and one on. Acting on the one that
                    // goes on refreshes the frames once per switch.
                    if (on)
                        ShowSubjectFrame();
                });
        for (const char* name : {"ctDBEditCena", "ctDBEditCol"})
            if (auto* edit = Control<QLineEdit>(name))
                connect(edit, &QLineEdit::editingFinished, this, [this] { RecomputeSubjectSum(); });
    }
    if (FormClass == QLatin1String("TR0612RefForm"))
        if (auto* sclad = Control<TRefChoiceFrame>("ctRefChoiceFrameSclad"))
            sclad->OnChoose = [this](TRefChoiceFrame* frame) {
                MarkModified();
                TakeNameFrom(frame);
            };
    if (FormClass == QLatin1String("TR0023RefForm") || FormClass == QLatin1String("TR0024RefForm")) {
        if (auto* frame = Control<TAnalitFrame>("ctAnalitFrameAcc")) {
            frame->SetAllowGroups(true);
            if (frame->ctAccountFrame)
                frame->ctAccountFrame->OnChoose = [this](TRefChoiceFrame*) {
                    MarkModified();
                    // The account is taken from the record, so the frame has to have stored its
                    // choice before this handler runs.
                    const int account = FReference->MainDataSet->GetFieldValue(QStringLiteral("_IDACC_")).toInt();
                    const QString code = TAccountRuleRefForm::AccountCode(account);
                    // An account without a code leaves the row's code and name as they were.
                    if (code.isEmpty())
                        return;
                    const QString descr = TAccountRuleRefForm::AccountValue(account, QStringLiteral("_DESCR_"));
                    SetRecordValue(QStringLiteral("_CODE_"), code);
                    SetRecordValue(QStringLiteral("_DESCR_"), descr);
                    // Both edits are disabled for these classes, so nobody can type the new code
                    // and name: they are put in the edits here as well as in the record.
                    ctDBEditCode->setText(code.trimmed());
                    ctDBEditDescr->setText(descr.trimmed());
                };
        }
        if (FormClass == QLatin1String("TR0023RefForm")) {
            // Positions are typed only for the levels the mode reads by position: 3 to 5 in
            // budget mode, none outside it.
            TDnDataContext* ctx = DnDataContext();
            // Budget mode gives 3, which opens levels 3, 4 and 5. Otherwise, or without a context,
            // 6 lies beyond the last level, and the loop disables all five.
            const int from = ctx && ctx->BudgetMode() ? 3 : 6;
            for (int level = 1; level <= 5; ++level)
                if (auto* edit = findChild<QLineEdit*>(QStringLiteral("ctDBEditPos%1").arg(level)))
                    edit->setEnabled(!readOnly && level >= from);
        }
    }
    if (FormClass == QLatin1String("TR2001RefForm")) {
        WatchEntering({"ctRefChoiceFrameNFASclad", "ctRefChoiceFrameNFAMol", "ctRefChoiceFrameMPZMol"});
        // The name is built from the chosen warehouse and person together; see TakePersonName.
        if (auto* mol = Control<TRefChoiceFrame>("ctRefChoiceFrameNFAMol"))
            mol->OnChoose = [this](TRefChoiceFrame*) {
                MarkModified();
                TakePersonName();
            };
    }
    if (FormClass == QLatin1String("TR2003RefForm")) {
        if (auto* frame = Control<TAnalitFrame>("ctAnalitFrameSource"))
            frame->SetAllowGroups(true);
        if (auto* dest = Control<TRefChoiceFrame>("ctRefChoiceFrameAccDest")) {
            dest->IncludeGroup = true;
            if (dest->Reference)
                dest->Reference->IncludeGroups(true);
        }
    }
    if (FormClass == QLatin1String("TR0109RefForm")) {
        // Lowering coefficients are marked "-", raising ones "+".
        if (auto* down = Control<QCheckBox>("ctDBCheckoxDown"))
            SetCheckValues(down, QStringLiteral("-"), QStringLiteral("+"));
        // The year is not bound to a column here. It picks which set of columns the seven edits
        // below show.
        auto* year = new QComboBox(ctTabSheetCommonInfo);
        year->setObjectName(QStringLiteral("ctComboBoxYear"));
        year->addItems({QStringLiteral("2003"), QStringLiteral("2007")});
        auto* rows = new QFormLayout;
        rows->addRow(QStringLiteral("Год:"), year);
        // Seven pairs are made once, enough for the longer set, and BindCoefficientColumns hides
        // those the year doesn't use. It finds them by the names "ctLabel1" to "ctLabel7" and
        // "ctDBEdit1" to "ctDBEdit7".
        for (int i = 1; i <= 7; ++i) {
            auto* label = new QLabel(ctTabSheetCommonInfo);
            label->setObjectName(QStringLiteral("ctLabel%1").arg(i));
            auto* edit = new QLineEdit(ctTabSheetCommonInfo);
            edit->setObjectName(QStringLiteral("ctDBEdit%1").arg(i));
            edit->setEnabled(!readOnly);
            // textEdited comes from typing and not from setText, so loading another year's values
            // doesn't mark the card modified.
            connect(edit, &QLineEdit::textEdited, this, [this] { MarkModified(); });
            rows->addRow(label, edit);
        }
        // Inserted before the last item of the sheet's layout: with three items the rows go in at
        // index 2 and the third item stays last.
        if (auto* sheet = qobject_cast<QBoxLayout*>(ctTabSheetCommonInfo->layout()))
            sheet->insertLayout(sheet->count() - 1, rows);
        // The last year is selected before the signal is connected, so the handler stays quiet and
        // the first binding is made by the explicit call that follows.
        year->setCurrentIndex(year->count() - 1);
        BindCoefficientColumns(year->currentText());
        // A change is passed over while the drop-down list is open, and so is the year already
        // bound, which saves a needless store and reload.
        connect(year, &QComboBox::currentTextChanged, this, [this, year](const QString& text) {
            if (!year->view()->isVisible() && text != FBoundYear)
                BindCoefficientColumns(text);
        });
    }
    if (FormClass == QLatin1String("TR0613RefForm")) {
        // The personal account number is the code; the name is the chosen person's.
        ctDBEditCode->setObjectName(QStringLiteral("ctDBEditLS"));
        if (auto* form = qobject_cast<QFormLayout*>(ctDBEditCode->parentWidget()->layout()))
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(ctDBEditCode)))
                label->setText(QStringLiteral("N лицевого счета:"));
        // The edit is hidden but still in use: FillBeforeWrite puts the chosen person's name in
        // it.
        ctDBEditDescr->hide();
        if (auto* form = qobject_cast<QFormLayout*>(ctDBEditDescr->parentWidget()->layout()))
            if (QWidget* label = form->labelForField(ctDBEditDescr))
                label->hide();
        // The spaces around the title are part of the match. The labels added below are not bound
        // to columns; ShowPersonInfo fills them by their object names.
        if (QWidget* personal = GroupOf(QStringLiteral(" Личные данные ребенка ")))
            if (auto* rows = qobject_cast<QFormLayout*>(personal->layout())) {
                for (const auto& [name, caption] : {std::pair{"ctDBTextDateRojd", "Дата рождения:"}, std::pair{"ctDBTextINN", "ИНН:"}}) {
                    auto* text = new QLabel(personal);
                    text->setObjectName(QLatin1String(name));
                    rows->addRow(QString::fromUtf8(caption), text);
                }
                auto* address = new QGroupBox(QStringLiteral(" Адрес "), personal);
                auto* text = new QLabel(address);
                text->setObjectName(QStringLiteral("ctDBTextAdres"));
                text->setWordWrap(true);
                (new QVBoxLayout(address))->addWidget(text);
                rows->addRow(address);
            }
        // Kept out of any layout and hidden: it just holds the person's name that ShowPersonInfo
        // writes.
        auto* descr = new QLabel(this);
        descr->setObjectName(QStringLiteral("ctDBTextDescr"));
        descr->hide();
        // Both frames share a handler, but ShowPersonInfo looks at ctRefChoiceFrameFIZL alone. A
        // choice in the other frame marks the card modified and leaves the personal data as it is.
        for (const char* name : {"ctRefChoiceFrameFIZL", "RefChoiceFrame1"})
            if (auto* frame = Control<TRefChoiceFrame>(name))
                frame->OnChoose = [this](TRefChoiceFrame*) {
                    MarkModified();
                    ShowPersonInfo();
                };
        if (auto* variant = Control<QGroupBox>("ctDBRadioGroupVarOpl"))
            for (QRadioButton* button : variant->findChildren<QRadioButton*>())
                connect(button, &QRadioButton::toggled, this, [this] { ShowFeeTerms(); });
        ShowFeeTerms();
        ShowPersonInfo();
        if (TAppConsole* console = AppConsole(); console && set)
            console->CurrentEmployeeId = set->GetFieldValue(QStringLiteral("_ID_")).toInt();
        // A child whose form is open keeps its name while its person is renamed elsewhere.
        FOpenChildId = set ? set->GetFieldValue(QStringLiteral("_ID_")).toInt() : 0;
        // Paired with the call in the destructor. The id is kept in FOpenChildId so that the same
        // row is released there, whatever row the data set stands on by then.
        MarkRowOpen(QStringLiteral("СПРАВОЧНИК.ДЕТИ"), FOpenChildId, true);
    }
    if (FormClass == QLatin1String("TR2004RefForm")) {
        for (const char* name : {"ctAnalitFrameOld", "ctAnalitFrameNew", "ctAnalitFrameTr"})
            if (auto* frame = Control<TAnalitFrame>(name))
                frame->SetAllowGroups(true);
        // The transit account belongs to the operations that move a balance.
        if (QWidget* transit = GroupOf(QStringLiteral(" Транзитный счет "))) {
            // Hidden first and shown only once the owning operation proves to be of type
            // "САЛЬДО_ВД". With no owner, no record found or no type column it stays hidden, and
            // FillBeforeWrite then leaves the transit account out of the name.
            transit->hide();
            if (FReference && FReference->OwnerId > 0) {
                TDnDataSet operation(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 0);
                operation.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(FReference->OwnerId)));
                if (operation.Open() && !operation.ctClientDataSet1->IsEmpty() && operation.ctClientDataSet1->FindField(QStringLiteral("TYPEOPER_")))
                    transit->setVisible(operation.GetFieldValue(QStringLiteral("_TYPEOPER_")).toString().trimmed()
                                        == QStringLiteral("САЛЬДО_ВД"));
            }
        }
    }
}

// Undoes what the constructor registered for a child's card: the open-row mark and the console's
// current employee. The condition has to stay the same as in the constructor.
TNamedRowRefForm::~TNamedRowRefForm()
{
    if (FormClass == QLatin1String("TR0613RefForm")) {
        MarkRowOpen(QStringLiteral("СПРАВОЧНИК.ДЕТИ"), FOpenChildId, false);
        if (TAppConsole* console = AppConsole())
            console->CurrentEmployeeId = 0;
    }
}

// Points the seven edits at the columns of the given year. "2003" uses F2002_1_ to F2002_7_, and
// any other year F2006_1_ to F2006_5_. The order matters: store under the old bindings, rebind,
// then load under the new ones.
void TNamedRowRefForm::BindCoefficientColumns(const QString& year)
{
    StoreControls();  // what was typed for the year shown stays in the record
    const bool older = year == QLatin1String("2003");
    const int shown = older ? 7 : 5;
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    for (int i = 1; i <= 7; ++i) {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("ctDBEdit%1").arg(i));
        auto* label = findChild<QLabel*>(QStringLiteral("ctLabel%1").arg(i));
        if (!edit || !label)
            continue;
        // The old binding is removed before the visibility test, so an edit about to be hidden and
        // cleared is no longer tied to the previous year's column.
        Unbind(edit);
        const bool visible = i <= shown;
        edit->setVisible(visible);
        label->setVisible(visible);
        if (!visible) {
            edit->clear();
            continue;
        }
        const QString column = (older ? QStringLiteral("F2002_%1_") : QStringLiteral("F2006_%1_")).arg(i);
        Bind(edit, column, TBindKind::Text);
        // The dictionary's caption of the column, else its name.
        const QString caption = set ? set->GetFieldProperty(QStringLiteral("COLUMN"), column).trimmed() : QString();
        // The fallback drops the closing underscore: column "F2006_3_" is shown as "F2006_3".
        label->setText(caption.isEmpty() ? column.chopped(1) : caption);
    }
    // Remembered so that the year list's handler can tell a real change from a repeat.
    FBoundYear = year;
    LoadControls();
}

// Enables the one rate edit that belongs to the checked payment variant: "1" opens
// ctDBEditFixStavka and locks the other two. With no variant checked, or on a read-only card, all
// three are locked. What the edits contain is not touched.
void TNamedRowRefForm::ShowFeeTerms()
{
    QString variant;
    if (auto* group = Control<QGroupBox>("ctDBRadioGroupVarOpl"))
        for (QRadioButton* button : group->findChildren<QRadioButton*>())
            if (button->isChecked())
                variant = button->property("Value").toString();
    const bool readOnly = !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
    const std::pair<const char*, const char*> rates[] = {{"ctDBEditPrOpl", "0"}, {"ctDBEditFixStavka", "1"}, {"ctDBEditDayStavka_", "2"}};
    for (const auto& [name, value] : rates)
        if (auto* edit = Control<QLineEdit>(name))
            edit->setEnabled(!readOnly && variant == QLatin1String(value));
}

// Fills the personal data labels from the record of the person chosen in ctRefChoiceFrameFIZL.
// FShownPerson holds the last person shown, so repeated calls for the same one don't read the
// database again.
void TNamedRowRefForm::ShowPersonInfo()
{
    auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameFIZL");
    if (!frame)
        return;
    const int person = frame->FieldValue();
    if (person == FShownPerson)
        return;
    FShownPerson = person;
    // The person's record read whole (the frame reads only the columns it shows).
    QString born, inn, address;
    if (person) {
        // The frame's own table is preferred, and the general directory of persons is used when
        // the frame names none.
        TDnDataSet card(nullptr, frame->RefTableKey.isEmpty() ? QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА") : frame->RefTableKey, 0);
        card.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(person)));
        if (card.Open() && !card.ctClientDataSet1->IsEmpty()) {
            // A column the table lacks gives an empty text instead of being read: "_INN_" is first
            // looked up as field "INN_".
            auto text = [&card](const char* column) {
                return card.ctClientDataSet1->FindField(QString::fromLatin1(column).mid(1))
                           ? card.GetFieldValue(QString::fromLatin1(column)).toString().trimmed()
                           : QString();
            };
            if (card.ctClientDataSet1->FindField(QStringLiteral("DATEROJD_"))) {
                const QDate date = card.GetFieldValue(QStringLiteral("_DATEROJD_")).toDate();
                // Years up to 1900 count as no date, so 30.12.1899 is shown as blank, while 5
                // March 2011 appears as "05.03.2011".
                born = date.isValid() && date.year() > 1900 ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
            }
            inn = text("_INN_");
            address = text("_ADRES_");
        }
    }
    // The labels are set even when no person is chosen or the read fails; otherwise the data of
    // the person shown before would remain.
    const std::pair<const char*, QString> texts[] = {{"ctDBTextDateRojd", born}, {"ctDBTextINN", inn}, {"ctDBTextAdres", address}};
    for (const auto& [name, text] : texts)
        if (auto* label = Control<QLabel>(name))
            label->setText(text);
    if (auto* descr = Control<QLabel>("ctDBTextDescr"))
        descr->setText(person ? frame->ctDBEdit->text().trimmed() : QString());
}

// Builds the name from the series and the numbers: "AB", "100" and "200" give "AB, 100 - 200", and
// without an end number "AB, 100". The comma stays even when the parts are empty.
QString TNamedRowRefForm::BlankDescription() const
{
    auto text = [this](const char* name) {
        auto* edit = Control<QLineEdit>(name);
        return edit ? edit->text().trimmed() : QString();
    };
    QString t = text("ctDBEditSerie") + QStringLiteral(", ") + text("ctDBEditBNum");
    if (!text("ctDBEditENum").isEmpty())
        t += QStringLiteral(" - ") + text("ctDBEditENum");
    return t;
}

// Derives the file type from the extension in any letter case: "a.xls" gives "XLS". "a.txt" keeps
// a current "TXTDOS" but turns "RTF" into "TXT". With an unlisted extension the current type
// stays.
QString TNamedRowRefForm::FileTypeOf(const QString& fileName, const QString& type)
{
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("VTS") || ext == QLatin1String("XLS") || ext == QLatin1String("RTF"))
        return ext;
    // A text file keeps "TXTDOS" when it has it.
    if (ext == QLatin1String("TXT"))
        return type.startsWith(QLatin1String("TXT")) ? type : QStringLiteral("TXT");
    return type;
}

// Returns true once a path is accepted, even if it is the same as before, and false on cancel or
// when a control is absent. The card is marked modified just when the name or the type really
// changes.
bool TNamedRowRefForm::ChooseInformationFile()
{
    auto* file = Control<QLineEdit>("ctDBEditileName");
    auto* type = Control<QComboBox>("ctDBComboBoxFileType");
    if (!file || !type)
        return false;
    QString path = file->text().trimmed();
    // The dialog starts from the current name and hands the choice back in path. Any result but 1
    // leaves both controls alone.
    if (SelectPathDialog(path, QStringLiteral("Каталог"), true, 1) != 1)
        return false;
    if (path != file->text().trimmed()) {
        file->setText(path);
        MarkModified();
    }
    const QString newType = FileTypeOf(path, type->currentText());
    if (newType != type->currentText()) {
        type->setCurrentIndex(type->findText(newType));
        MarkModified();
    }
    return true;
}

// Shows the percent group when the checked tariff type has the value "3". The group is just hidden
// otherwise, so its fields keep what they hold.
void TNamedRowRefForm::ShowTariffPercents()
{
    QWidget* percent = Control<QWidget>("ctGroupBoxPercent");
    if (!percent)
        return;
    bool market = false;
    if (auto* type = Control<QGroupBox>("ctDBRadioGroupTaxType"))
        for (QRadioButton* button : type->findChildren<QRadioButton*>())
            if (button->isChecked() && button->property("Value").toString() == QLatin1String("3"))
                market = true;
    percent->setVisible(market);
}

// Fills the forecast as existing tariff times index: "2,5" and "1,08" give "2.7". It acts only
// while the forecast is empty or zero, so a figure typed or stored earlier is not overwritten.
void TNamedRowRefForm::ForecastTariff()
{
    auto* exist = Control<QLineEdit>("ctDBEditTaxExist");
    auto* index = Control<QLineEdit>("ctDBEditProgIndex");
    auto* forecast = Control<QLineEdit>("ctDBEditTaxProg");
    if (!exist || !index || !forecast || !forecast->isEnabled() || Number(forecast->text()) != 0)
        return;
    // Twelve significant digits keep binary rounding noise out of the text. setText doesn't count
    // as typing, hence the explicit mark.
    forecast->setText(QString::number(Number(exist->text()) * Number(index->text()), 'g', 12));
    MarkModified();
}

// The focus is set after the base class has handled the event, so that its own handling can't take
// it away again. A disabled edit is passed over.
void TNamedRowRefForm::showEvent(QShowEvent* e)
{
    TDataElementRefForm::showEvent(e);
    if (FormClass == QLatin1String("TR0599RefForm"))
        if (auto* okved = Control<QLineEdit>("ctDBEditOKVED"); okved && okved->isEnabled())
            okved->setFocus();
}

bool TNamedRowRefForm::Serves(const QString& formClass)
{
    return kNamedRowClasses.contains(formClass);
}

// Finds a group by its whole title, surrounding spaces included, and returns the first match. A
// changed caption makes it return null, which the callers take as "no such group" and quietly skip
// their step.
QWidget* TNamedRowRefForm::GroupOf(const QString& title) const
{
    for (QGroupBox* box : findChildren<QGroupBox*>())
        if (box->title() == title)
            return box;
    return nullptr;
}

// Writes one value to the current record, first putting it into edit state; posting is left to the
// caller. The key has its leading underscore, and a column the table lacks is skipped in silence.
// An int is stored as a number and anything else as text, so ids have to be passed as int.
// FReference must not be null.
void TNamedRowRefForm::SetRecordValue(const QString& key, const QVariant& value)
{
    TDnDataSet* set = FReference->MainDataSet;
    if (!set->ctClientDataSet1->FindField(key.mid(1)))
        return;
    set->Edit();
    set->SetFieldValue(key, value.typeId() == QMetaType::Int ? cds::Value(qint64(value.toInt())) : cds::Value(value.toString()), true);
}

// Serves the two edits the constructor watches: leaving the year checks it, entering the blank's
// name rebuilds it. The event always goes on to the base class, so the edits keep their normal
// focus behaviour.
bool TNamedRowRefForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctDBEditCode && e->type() == QEvent::FocusOut && FormClass == QLatin1String("TR1017RefForm"))
        CheckFinancingYear();
    if (watched == ctDBEditDescr && e->type() == QEvent::FocusIn && FormClass == QLatin1String("TR0701RefForm"))
        ctDBEditDescr->setText(BlankDescription());
    return TDataElementRefForm::eventFilter(watched, e);
}

// Narrows a frame's choice when the user enters it, and not when the card opens, so the filter
// follows an owner changed in the meantime. Each name is tied to the record key of its owner:
// contracts to the counterparty, responsible persons to their warehouse.
void TNamedRowRefForm::FrameEntered(TRefChoiceFrame* frame)
{
    const QString name = frame->objectName();
    if (name == QLatin1String("ctRefChoiceFrameDog")) {
        RestrictToOwner(frame, QStringLiteral("_IDKAG_"));
        // A contract is also limited by the legal entity of the obligation, which the card shows
        // but doesn't let the user change.
        if (frame->Reference)
            frame->Reference->FilterLegalEntityId = FReference->MainDataSet->GetFieldValue(QStringLiteral("_OWNER_")).toInt();
    } else if (name == QLatin1String("ctRefChoiceFrameNFASclad")) {
        RestrictToOwner(frame, QStringLiteral("_IDURLNFA_"));
    } else if (name == QLatin1String("ctRefChoiceFrameNFAMol")) {
        RestrictToOwner(frame, QStringLiteral("_IDSCLDNFA_"));
    } else if (name == QLatin1String("ctRefChoiceFrameMPZMol")) {
        RestrictToOwner(frame, QStringLiteral("_IDSCLDMPZ_"));
    }
}

// Joins source, two classification codes and sum with dashes, for example "БТ-0702-226-1500". A
// missing part leaves its place empty but keeps its dash, so a source alone gives "БТ---".
QString TNamedRowRefForm::FinancingDescription() const
{
    auto text = [this](const char* name) {
        auto* frame = Control<TRefChoiceFrame>(name);
        return frame && frame->ctDBEdit ? frame->ctDBEdit->text().trimmed() : QString();
    };
    auto* ifin = Control<QComboBox>("ctDBComboBoxIfin");
    auto* sum = Control<QLineEdit>("ctDBEditSum");
    return (ifin ? ifin->currentText() : QString()) + QLatin1Char('-') + text("ctRefChoiceFrameKBK") + QLatin1Char('-')
           + text("ctRefChoiceFrameKOSGU") + QLatin1Char('-') + (sum ? sum->text().trimmed() : QString());
}

// Tests the length of the year: "2024" passes, "24" brings the message and puts the focus back in
// the field. It runs from eventFilter, which doesn't use the result.
bool TNamedRowRefForm::CheckFinancingYear()
{
    if (ctDBEditCode->text().length() == 4)
        return true;
    ShowMessageBox(QStringLiteral("Неверно указан год финансирования"), QStringLiteral("Ошибка"), MB_ICONERROR);
    ctDBEditCode->setFocus();
    return false;
}

// Returns null for an empty or unknown kind, as when no radio button is checked, so callers have
// to test the result.
TRefChoiceFrame* TNamedRowRefForm::SubjectFrame(const QString& kind) const
{
    for (const TSubjectKind& k : kSubjectKindsOfItems)
        if (kind == QLatin1String(k.Kind))
            return Control<TRefChoiceFrame>(k.Frame);
    return nullptr;
}

// Shows the frame of the checked kind and hides the others; with nothing checked all are hidden.
// Items already chosen in hidden frames stay in the record until FillBeforeWrite drops them.
void TNamedRowRefForm::ShowSubjectFrame()
{
    QString kind;
    if (auto* group = Control<QGroupBox>("ctDBRadioGroupVidNom"))
        for (QRadioButton* button : group->findChildren<QRadioButton*>())
            if (button->isChecked())
                kind = button->property("Value").toString();
    for (const TSubjectKind& k : kSubjectKindsOfItems)
        if (auto* frame = Control<TRefChoiceFrame>(k.Frame))
            frame->setVisible(kind == QLatin1String(k.Kind));
}

// Sets the sum to price times count when either edit is finished: "12,50" and "3" give "37.5". A
// sum edit that is disabled is left alone.
void TNamedRowRefForm::RecomputeSubjectSum()
{
    auto* price = Control<QLineEdit>("ctDBEditCena");
    auto* count = Control<QLineEdit>("ctDBEditCol");
    auto* sum = Control<QLineEdit>("ctDBEditSum");
    if (!price || !count || !sum || !sum->isEnabled())
        return;
    const double p = Number(price->text()) * Number(count->text());
    // An equal sum is not rewritten, so merely leaving the edit doesn't mark the card modified. A
    // blank sum also reads as 0, hence the second test: a product of 0 still replaces a blank with
    // "0".
    if (std::abs(Number(sum->text()) - p) < 1e-9 && !sum->text().trimmed().isEmpty())
        return;
    // The two fixed decimals protect whole numbers: "100.00" is cut to "100", whereas a plain
    // "100" would lose its own zeros and become "1".
    sum->setText(QString::number(p, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
    MarkModified();
}

// Copies the code and name of the chosen item to the record and to the edits, which are disabled
// for this class and can't be filled by typing.
void TNamedRowRefForm::TakeNameFrom(TRefChoiceFrame* frame)
{
    const QString code = ChosenField(frame, QStringLiteral("_CODE_"));
    const QString descr = ChosenField(frame, QStringLiteral("_DESCR_"));
    SetRecordValue(QStringLiteral("_DESCR_"), descr);
    SetRecordValue(QStringLiteral("_CODE_"), code);
    ctDBEditCode->setText(code);
    ctDBEditDescr->setText(descr);
}

// Builds the name as warehouse and person in brackets, for example "Store 1 [Keeper]". It goes to
// the record and the edit alike, as the user may go on to change the edit by hand.
void TNamedRowRefForm::TakePersonName()
{
    const QString warehouse = ChosenField(Control<TRefChoiceFrame>("ctRefChoiceFrameNFASclad"), QStringLiteral("_DESCR_"));
    const QString person = ChosenField(Control<TRefChoiceFrame>("ctRefChoiceFrameNFAMol"), QStringLiteral("_DESCR_"));
    const QString descr = warehouse + QStringLiteral(" [") + person + QLatin1Char(']');
    SetRecordValue(QStringLiteral("_DESCR_"), descr);
    ctDBEditDescr->setText(descr);
}

// Derives the row's name and dependent columns for each class just before the record is stored. A
// class without a branch keeps what was typed. A child's card with no person chosen keeps its
// present name, while a subject with no item gets an empty one.
void TNamedRowRefForm::FillBeforeWrite(TDnDataSet* set)
{
    // The name goes through the bound name edit, so that the common write stores it with the rest.
    auto name = [this](const QString& code, const QString& descr) {
        // A null string means "leave the code alone", which is what QString() passes. An empty
        // string that isn't null would clear the code.
        if (!code.isNull())
            ctDBEditCode->setText(code);
        ctDBEditDescr->setText(descr);
    };
    auto accountCode = [set](const char* column) {
        // A missing column gives a null string, so the account is left blank in the name.
        if (!set->ctClientDataSet1->FindField(QString::fromLatin1(column).mid(1)))
            return QString();
        return TAccountRuleRefForm::AccountCode(set->GetFieldValue(QString::fromLatin1(column)).toInt()).trimmed();
    };
    if (FormClass == QLatin1String("TR1017RefForm")) {
        // Built before the one write: the line is never saved without its description.
        name(QString(), FinancingDescription());
    } else if (FormClass == QLatin1String("TR1018RefForm")) {
        QString kind;
        if (auto* group = Control<QGroupBox>("ctDBRadioGroupVidNom"))
            for (QRadioButton* button : group->findChildren<QRadioButton*>())
                if (button->isChecked())
                    kind = button->property("Value").toString();
        TRefChoiceFrame* shown = SubjectFrame(kind);
        // The name comes from the item of the checked kind alone; a leftover choice in a hidden
        // frame doesn't count.
        const QString text = shown && shown->FieldValue() != 0 && shown->ctDBEdit ? shown->ctDBEdit->text().trimmed() : QString();
        name(QString(), text);
        // The items of the other kinds are dropped.
        for (const TSubjectKind& k : kSubjectKindsOfItems) {
            // The checked kind's column is skipped. With no kind checked nothing is skipped, so
            // the items of all kinds are dropped.
            if (kind == QLatin1String(k.Kind) || !set->ctClientDataSet1->FindField(QString::fromLatin1(k.Column).mid(1)))
                continue;
            if (set->GetFieldValue(QString::fromLatin1(k.Column)).toInt() != 0) {  // the column exists (above)
                // The column and its frame are reset together, so the hidden frame can't go on
                // holding an item the record has lost.
                SetRecordValue(QString::fromLatin1(k.Column), 0);
                if (auto* frame = Control<TRefChoiceFrame>(k.Frame))
                    frame->SyncToID(0);
            }
        }
        set->Post();
    } else if (FormClass == QLatin1String("TR0701RefForm")) {
        name(QString(), BlankDescription());
    } else if (FormClass == QLatin1String("TR0613RefForm")) {
        // The child is named as the chosen person.
        if (auto* person = Control<TRefChoiceFrame>("ctRefChoiceFrameFIZL"); person && person->FieldValue() != 0)
            name(QString(), person->ctDBEdit->text().trimmed());
    } else if (FormClass == QLatin1String("TR0030RefForm")) {
        // The tariff type's caption is kept beside its value.
        if (auto* type = Control<QGroupBox>("ctDBRadioGroupTaxType"))
            for (QRadioButton* button : type->findChildren<QRadioButton*>())
                if (button->isChecked())
                    SetRecordValue(QStringLiteral("_TAXDESCR_"), button->text());
        // SetRecordValue puts the set into edit state only if a button is checked and the column
        // exists, so the state is tested before posting.
        if (set->ctClientDataSet1->State() != cds::DataSetState::Browse)
            set->Post();
    } else if (FormClass == QLatin1String("TR2003RefForm")) {
        // The codes are looked up afresh from the account ids, so the stored codes and the name
        // follow the accounts chosen now. Accounts "101" and "401" give the name "101 -> 401",
        // with "101" as the row's code.
        const QString source = accountCode("_IDACCSR_");
        const QString dest = accountCode("_IDACCDT_");
        SetRecordValue(QStringLiteral("_ACCSR_"), source);
        SetRecordValue(QStringLiteral("_ACCDT_"), dest);
        set->Post();
        name(source, source + QStringLiteral(" -> ") + dest);
    } else if (FormClass == QLatin1String("TR2004RefForm")) {
        const QString old = accountCode("_IDACCOLD_");
        QString text = old + QStringLiteral("->");
        QWidget* transit = GroupOf(QStringLiteral(" Транзитный счет "));
        // isHidden tells whether the group itself was hidden. isVisible would also be false
        // whenever its page isn't showing, and the transit account would drop out of the name.
        if (transit && !transit->isHidden())
            text += accountCode("_IDACCTR_") + QStringLiteral("->");
        // Accounts "101" and "401" give "101->401", or "101->304->401" with the transit account
        // "304" between them. The old account's code becomes the row's code.
        text += accountCode("_IDACCNEW_");
        name(old, text);
    }
}
