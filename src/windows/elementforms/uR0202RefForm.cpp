/*
 * Builds the editing window for one record of the nomenclature or materials book, on top of
 * TDataElementRefForm, whose controls are found by object name. The constructor adds the price
 * grid first, then connects the type buttons, narrows the choice of kinds, names the price rows,
 * loads the controls and ends by clearing FIsModified. Later a click on a type button goes through
 * ctDBRadioGroupKindExit to ApplyKindFilter, which can also change the kind stored in the record.
 * The methods share the record in the main data set of FReference, and they leave quietly or take
 * a default where that set or a control is absent.
 */
#include "windows/elementforms/uR0202RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Materials() compares the book's TableKey with this text exactly; the label of the kind choice
// and the chosen-items flag depend on the match.
const QString kMaterials = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");

}  // namespace

TR0202RefForm::TR0202RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The price rows have to exist before ShowPriceTypeNames, which finds their captions by object
    // name and skips a row it cannot find.
    BuildPrices();
    if (auto* type = Control<QGroupBox>("ctDBRadioGroupKind"))
        for (QRadioButton* button : type->findChildren<QRadioButton*>()) {
            // The clicked signal comes from the user and not from setChecked, so putting the
            // record's type into the buttons does not run the kind filter again.
            connect(button, &QRadioButton::clicked, this, [this] { ctDBRadioGroupKindExit(); });
        }
    if (auto* group = Control<QGroupBox>("ctDBRadioGroupGrupImu"))
        for (QRadioButton* button : group->findChildren<QRadioButton*>())
            connect(button, &QRadioButton::clicked, this, [this] { MarkModified(); });
    // The chosen-items flag only where the program keeps a chosen part of the nomenclature.
    TDnDataContext* ctx = DnDataContext();
    if (auto* inVib = Control<QCheckBox>("ctDBCheckBoxIsInVib"))
        inVib->setVisible(!Materials() && ctx && ctx->GeneralOption(QStringLiteral("_ISNMINVIB_")).trimmed() == QLatin1String("1"));
    if (auto* vidNom = Control<TRefChoiceFrame>("ctRefChoiceFrameVidNom"); vidNom && Materials())
        vidNom->ctLabel->setText(QStringLiteral("Вид материала:"));
    // Groups of the chart may be chosen as the item's account.
    if (auto* account = Control<TRefChoiceFrame>("ctRefChoiceFrameAccNom")) {
        // The flag goes to the frame and, where its reference already exists, to that reference as
        // well; a frame without one keeps just its own flag.
        account->IncludeGroup = true;
        if (account->Reference)
            account->Reference->IncludeGroups(true);
    }
    ApplyKindFilter();
    ShowPriceTypeNames();
    ctPageControl->setCurrentIndex(0);
    LoadControls();
    FIsModified = false;
}

bool TR0202RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0202RefForm");
}

bool TR0202RefForm::Materials() const
{
    // Without a reference the answer is false, so the form then behaves as for nomenclature.
    return FReference && FReference->TableKey == kMaterials;
}

void TR0202RefForm::BuildPrices()
{
    // One row is laid out for each n from 1 to 6, and a cell is made only where the data set has
    // its column, so a book without margins simply leaves that place empty. Control names end in
    // the row number, which is how PriceCaption finds a row again.
    QWidget* page = findChild<QWidget*>(QStringLiteral("ctTabSheetPrices"));
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!page || !set)
        return;
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("ctGridPrices"));
    static const char* titles[] = {"Тип", "Цена", "Валюта", "Наценка (%)", "На скл.цену", "НДС в т.ч."};
    for (int c = 0; c < 6; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(titles[c]), page), 0, c);
    // The currency frames are bound through their own Bind and not the form's, so their enabled
    // state is set here from the data set.
    const bool editable = !set->ctClientDataSet1->ReadOnly();
    // The kind of binding a column takes: its text, or its number where the column holds one.
    auto numberOrText = [set](const QString& column) {
        // A column that is not found counts as text, the same as a column of another type.
        const cds::Field* f = set->ctClientDataSet1->FindField(column);
        return f && (f->DataType() == cds::FieldType::Integer || f->DataType() == cds::FieldType::Float) ? TBindKind::Number
                                                                                                           : TBindKind::Text;
    };
    for (int n = 1; n <= 6; ++n) {
        const QString s = QString::number(n);
        auto* title = new QLabel(page);
        title->setObjectName(QStringLiteral("ctStaticTextPrice") + s);
        grid->addWidget(title, n, 0);
        // The row number sits between prefix and underscore: for n = 2 this gives P_SUM2_, and the
        // other columns of the row are built the same way.
        const QString sum = QStringLiteral("P_SUM") + s + QLatin1Char('_');
        if (HasColumn(set, sum)) {
            auto* edit = new QLineEdit(page);
            edit->setObjectName(QStringLiteral("ctDBEditSum") + s);
            grid->addWidget(edit, n, 1);
            Bind(edit, sum, TBindKind::Number);
        }
        const QString currency = QStringLiteral("IDP_CUR") + s + QLatin1Char('_');
        if (HasColumn(set, currency)) {
            auto* frame = new TEnumChoiceFrame(page);
            frame->setObjectName(QStringLiteral("ctEnumChoiceFrameCur") + s);
            frame->ctLabel->hide();
            // The currencies, where the dictionary names no book for the column.
            frame->TableKey = set->GetFieldProperty(QStringLiteral("TypeTXT"), currency).trimmed();
            if (frame->TableKey.isEmpty())
                frame->TableKey = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
            frame->Bind(set, currency);
            frame->OpenReference();
            frame->FieldGetText();
            frame->setEnabled(editable);
            // The combo box sends activated for a choice by the user, even of the item already
            // shown, so picking the same currency again also marks the form modified.
            connect(frame->ctDBComboBox, &QComboBox::activated, this, [this] { MarkModified(); });
            grid->addWidget(frame, n, 2);
        }
        const QString margin = QStringLiteral("P_MARG") + s + QLatin1Char('_');
        if (HasColumn(set, margin)) {
            auto* edit = new QLineEdit(page);
            edit->setObjectName(QStringLiteral("ctDBEditMargin") + s);
            grid->addWidget(edit, n, 3);
            Bind(edit, margin, numberOrText(margin));
        }
        const QString onSc = QStringLiteral("P_ONSC") + s + QLatin1Char('_');
        if (HasColumn(set, onSc)) {
            auto* check = new QCheckBox(page);
            check->setObjectName(QStringLiteral("ctDBCheckBoxOnSC") + s);
            grid->addWidget(check, n, 4);
            Bind(check, onSc, TBindKind::Check);
        }
        const QString vat = QStringLiteral("P_NDSVTC") + s + QLatin1Char('_');
        if (HasColumn(set, vat)) {
            auto* check = new QCheckBox(page);
            check->setObjectName(QStringLiteral("ctDBCheckBoxNDSVtc") + s);
            grid->addWidget(check, n, 5);
            Bind(check, vat, TBindKind::Check);
        }
    }
    // Index 0 puts the grid above whatever the page already holds. The page must have a box
    // layout, because the cast does not check it.
    static_cast<QBoxLayout*>(page->layout())->insertLayout(0, grid);
}

QLabel* TR0202RefForm::PriceCaption(int n) const
{
    return findChild<QLabel*>(QStringLiteral("ctStaticTextPrice") + QString::number(n));
}

void TR0202RefForm::ShowPriceTypeNames()
{
    TAppConsole* console = AppConsole();
    // The list is loaded only while it holds fewer than six names, so a console that already has
    // them is not asked again.
    if (console && console->PriceTypes.size() < 6)
        console->LoadPriceTypes();
    static const char* defaults[] = {"Базовая", "Мелкооптовая", "Оптовая", "Розничная", "Специальная 1", "Специальная 2"};
    for (int n = 1; n <= 6; ++n) {
        QLabel* caption = PriceCaption(n);
        if (!caption)
            continue;
        QString name = QString::fromUtf8(defaults[n - 1]);
        // The list may still be short after loading: with four names, rows 1 to 4 take them and
        // rows 5 and 6 keep the built-in defaults.
        if (console && console->PriceTypes.size() >= n) {
            const QString line = console->PriceTypes.at(n - 1);
            // Only the part before "=" is shown: "Оптовая=3" gives "Оптовая". Without "=" indexOf
            // returns -1, and left(-1) returns the whole line.
            name = line.left(line.indexOf(QLatin1Char('='))).trimmed();
        }
        caption->setText(name);
    }
}

void TR0202RefForm::ApplyKindFilter()
{
    auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameVidNom");
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!frame || !set || frame->RefTableKey.isEmpty())
        return;
    // The record's type as a whole number (a materials item has none: 0).
    const QString type = QString::number(RecordText(set, QStringLiteral("_KIND_")).toInt());
    // This set first serves only to look at the columns of the book; it is opened further down,
    // once it has a condition for the one chosen id.
    TDnDataSet kinds(nullptr, frame->RefTableKey, 0);
    if (!kinds.IsReady || !kinds.Columns.FindByName(QStringLiteral("KIND_")))
        return;  // a book of kinds without types: every kind fits
    // For type 2 the filter reads (ELEMENT_='0') or (KIND_='2'): groups pass whatever their type,
    // so the tree above the admitted kinds stays reachable.
    frame->BaseFilter = QStringLiteral("(ELEMENT_='0') or (KIND_='") + type + QStringLiteral("')");
    frame->ApplyBaseFilter();
    // A read-only record still gets the narrowed choice, but from here on the method may write, so
    // it stops.
    if (set->ctClientDataSet1->ReadOnly())
        return;
    const int chosen = RecordValue(set, QStringLiteral("_IDVIDNOM_")).toInt();
    if (chosen == 0)
        return;  // no kind chosen yet: none is imposed
    kinds.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(chosen)));
    if (!kinds.Open() || kinds.ctClientDataSet1->IsEmpty() || RecordText(&kinds, QStringLiteral("_KIND_")) == type)
        return;  // still among the admitted kinds (or no longer in the book: left to the user)
    // A kind of another type gives way to the first kind of this type by code (none: no kind); a
    // group of kinds is never taken for a kind.
    int now = 0;
    TDnDataSet ofType(nullptr, frame->RefTableKey, 0);
    ofType.AddFieldCondition(QStringLiteral("_KIND_"), cds::Value(type));
    if (ofType.Open())
        for (ofType.First(); !ofType.ctClientDataSet1->Eof(); ofType.Next())
            if (const QString element = RecordText(&ofType, QStringLiteral("_ELEMENT_"));
                element == QLatin1String("1") || element.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                const int id = RecordValue(&ofType, QStringLiteral("_ID_")).toInt();
                // The smallest code wins: for codes "020", "010", "030" the id of "010" is kept.
                // Codes are compared as text, so "10" comes before "9", and of two equal codes the
                // first one read stays.
                if (now == 0 || RecordText(&ofType, QStringLiteral("_CODE_")) < ElementValue(frame->RefTableKey, now, QStringLiteral("_CODE_")))
                    now = id;
            }
    set->Edit();
    set->SetFieldValue(QStringLiteral("_IDVIDNOM_"), cds::Value(qint64(now)), true);
    set->Post();
    // The kind was changed in the record and not through the frame, so the frame has to read its
    // text again.
    frame->FieldGetText();
    MarkModified();
}

void TR0202RefForm::ctDBRadioGroupKindExit()
{
    MarkModified();
    // ApplyKindFilter takes the type from the record, not from the buttons, and finds the data set
    // through FReference itself, which is why the lambda's argument has no name.
    ChangeRecord([this](TDnDataSet*) { ApplyKindFilter(); });
}
