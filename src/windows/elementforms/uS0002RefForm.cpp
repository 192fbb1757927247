/*
 * Edits one column description of the data dictionary and keeps its controls in step with the
 * chosen type. The constructor fills the book list, loads the record into the controls and hooks
 * boxes and buttons to the modified flag; ApplicationEvents1Idle then recomputes which controls
 * are enabled. CheckBeforeWrite stores the controls in the record before it judges the field name,
 * and the common check of the base form comes last.
 */
#include "windows/elementforms/uS0002RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "windows/elementforms/uS0001RefForm.h"
#include "platform/cds/uClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

TS0002RefForm::TS0002RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    GuardColumns({QStringLiteral("_KIND_"), QStringLiteral("_FIELD_NAME")});
    if (auto* books = Control<QComboBox>("ctDBComboBoxTypeTxt")) {
        // Clearing and refilling the list would otherwise signal a change of choice. LoadControls
        // follows because clear() has dropped the shown value, which has to be found again among
        // the new lines.
        const QSignalBlocker quiet(books);
        books->clear();
        books->addItems(ReferableBooks());
        LoadControls();
    }
    // Every flag and the type count as a change at once.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::clicked, this, [this] { MarkModified(); });
    for (QRadioButton* button : findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, [this] {
            MarkModified();
            ApplicationEvents1Idle();
        });
    connect(Control<QCheckBox>("ctDBCheckBoxIsColumn"), &QCheckBox::toggled, this, [this] { ApplicationEvents1Idle(); });
    FIsModified = false;
    ApplicationEvents1Idle();
}

bool TS0002RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TS0002RefForm");
}

QStringList TS0002RefForm::ReferableBooks()
{
    QStringList books{QString()};
    TDnDataContext* ctx = DnDataContext();
    TDnDataSet* catalogue = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")) : nullptr;
    if (!catalogue)
        return books;
    // The catalogue is a cached set that other code may be reading, so its current row is marked
    // before the walk and restored after it.
    cds::ClientDataSet* rows = catalogue->ctClientDataSet1;
    const auto mark = rows->GetBookmark();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (catalogue->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() != QLatin1String("1"))
            continue;
        const QString key = catalogue->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
        const bool shared = !catalogue->GetFieldValue(QStringLiteral("_SKIND_")).toString().trimmed().isEmpty();
        // A blank _SKIND_ lets the book in at once; a filled one needs one of the two key
        // prefixes, so "СУБКОНТО.X" passes with it and "СПРАВОЧНИК.X" does not.
        if (!shared || key.startsWith(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.")) || key.startsWith(QStringLiteral("СУБКОНТО.")))
            books << key;
    }
    if (rows->BookmarkValid(mark))
        rows->GotoBookmark(mark);
    return books;
}

void TS0002RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    // The type stays empty while no button is checked, and then neither length nor decimals is
    // enabled; "C" enables length alone, "N" both.
    QString type;
    if (auto* group = Control<QGroupBox>("ctDBRadioGroupFieldType"))
        for (QRadioButton* button : group->findChildren<QRadioButton*>())
            if (button->isChecked())
                type = button->property("Value").toString();
    if (auto* length = Control<QLineEdit>("ctDBEditFieldLen"))
        length->setEnabled(type == QLatin1String("C") || type == QLatin1String("N"));
    if (auto* decimals = Control<QLineEdit>("ctDBEditFieldDec"))
        decimals->setEnabled(type == QLatin1String("N"));
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    auto* visible = Control<QCheckBox>("ctDBCheckBoxIsColumn");
    if (auto* byDefault = Control<QCheckBox>("ctDBCheckBoxIsDefCol"))
        byDefault->setEnabled(visible && visible->isChecked() && set && !set->ctClientDataSet1->ReadOnly());
}

bool TS0002RefForm::CheckBeforeWrite()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || !GuardedColumnsKept(TS0001RefForm::NoRightsText()) || !StoreControls())
        return false;
    const QString name = RecordValue(set, QStringLiteral("_FIELD_NAME")).toString().trimmed();
    // Anything but "0" counts as an element, a blank value too, so a row is exempt from the name
    // check just when it says so.
    const bool element = RecordValue(set, QStringLiteral("_ELEMENT_")).toString().trimmed() != QLatin1String("0");
    if (element && !set->ctClientDataSet1->ReadOnly() && !TS0001RefForm::IsDictionaryName(name)) {
        ShowInvalidValue(QStringLiteral("[Имя поля =") + name + QLatin1Char(']'));
        return false;
    }
    return TDataElementRefForm::CheckBeforeWrite();
}
