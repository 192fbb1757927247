/*
 * Builds and checks the editing form of one account on top of the common record form. The
 * constructor rearranges the analytics controls, adds the activity list, fills the financing
 * sources and turns the chart's mask into an input validator. A chosen activity goes straight into
 * the record, and ApplicationEvents1Idle then clears and disables the expanded-balance flags that
 * this activity does not allow. Before a write the code is cleaned and, when it differs from the
 * stored one, tested against AccountMask, which the constructor reads from the catalogue; the base
 * class's check runs last.
 */
#include "windows/elementforms/uR0002RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// Compared with the book's table key exactly, letter case included.
const QString kNewBudgetChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ");

// Trimming lets the callers compare with "0" or "3" even when the column's value is padded with
// blanks.
QString Flag(TDnDataSet* set, const QString& column)
{
    return RecordValue(set, column).toString().trimmed();
}

// A number column ("1.00") reads as its integer text.
bool IsSet(TDnDataSet* set, const QString& column)
{
    const QString v = Flag(set, column);
    return v == QLatin1String("1") || v.toDouble() == 1.0;
}

}  // namespace

// The order matters: the lists and the validator are set up first, then LoadControls runs, and the
// modified flag is cleared last so that building the form does not count as a change by the user.
TR0002RefForm::TR0002RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    TAppConsole* console = AppConsole();
    const bool lort = console && console->ApplicationKind == QStringLiteral("ЛОРТ");
    TDnDataContext* ctx = DnDataContext();
    const bool budget = ctx && ctx->BudgetMode();
    // Without a book the key is empty, so the new budget chart is not recognised and the financing
    // list comes from the console.
    const QString bookKey = FReference ? FReference->TableKey : QString();

    // The analytics: one row per position, the kind and its two flags under the column headings.
    if (auto* group = findChild<QGroupBox*>(QStringLiteral("ctPanelHeader"))) {
        // The cast is unchecked: the group must still have the form layout it was created with.
        auto* old = static_cast<QFormLayout*>(group->layout());
        QList<QWidget*> rows;
        for (int i = 1; i <= 5; ++i)
            for (const QString& name : {QStringLiteral("RefChoiceFrame%1"), QStringLiteral("DBCheckBoxS%1"), QStringLiteral("DBCheckBoxO%1")})
                if (QWidget* w = group->findChild<QWidget*>(name.arg(i))) {
                    // takeRow detaches the row without deleting its widget, so the widget can be
                    // placed again in the grid.
                    old->takeRow(w);
                    rows << w;
                }
        // A widget holds one layout at a time, so the old one must be gone before the grid is
        // created on the group.
        delete old;
        auto* grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("Аналитика счета"), group), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Развернутое сальдо"), group), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral(" Только обороты"), group), 0, 2);
        // Row and column come from the index alone, three widgets to a position: index 7 goes to
        // row 1 + 7 / 3 = 3, column 1, the S flag of position 3. This relies on every position
        // having supplied its three widgets.
        for (int i = 0; i < rows.size(); ++i)
            grid->addWidget(rows.at(i), 1 + i / 3, i % 3, i % 3 ? Qt::AlignHCenter : Qt::Alignment());
        grid->setColumnStretch(0, 1);
    }

    // The activity (not bound: the record takes the chosen item's number).
    ctComboBoxActivity = new QComboBox(ctTabSheetCommonInfo);
    ctComboBoxActivity->setObjectName(QStringLiteral("ctComboBoxActivity"));
    ctComboBoxActivity->addItems({QStringLiteral("1.Активный"), QStringLiteral("2.Пассивный"), QStringLiteral("3.Активно-пассивный")});
    // The form layout is expected as the first item of the tab's layout; row 1 puts the activity
    // second in it.
    if (auto* form = qobject_cast<QFormLayout*>(ctTabSheetCommonInfo->layout()->itemAt(0)->layout()))
        form->insertRow(1, QStringLiteral("Активность:"), ctComboBoxActivity);
    ShowActivity();
    ctComboBoxActivity->setEnabled(!ReadOnly());
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // ShowActivity can set the list without writing to the record.
    connect(ctComboBoxActivity, &QComboBox::activated, this, &TR0002RefForm::ctComboBoxActivityChange);

    // The sources of financing: the fixed list of the new budget chart, else the console's.
    if (auto* ifin = Control<QComboBox>("ctDBComboBoxIFin")) {
        ifin->clear();
        if (bookKey == kNewBudgetChart)
            ifin->addItems({QString(), QStringLiteral("БТ"), QStringLiteral("ВБ"), QStringLiteral("ВР"), QStringLiteral("СГ"),
                            QStringLiteral("СИ"), QStringLiteral("БИ"), QStringLiteral("МС")});
        else if (console)
            console->FillFinancingSources(ifin, true);
        else
            ifin->addItem(QString());
    }
    // The payroll edition shows the codes for the unloading (its cost code disabled in budget
    // mode) and never the budget exclusions.
    if (lort) {
        if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctGroupBoxBTOption")))
            box->hide();
        if (budget)
            if (auto* edit = Control<QLineEdit>("ctDBEditAccInKpz"))
                edit->setEnabled(false);
    }

    // The code through the chart's mask: each "#" one character, "." itself.
    if (console)
        if (TDnDataSet* catalogue = console->DataSetByName(QStringLiteral("RefDataSet")))
            if (catalogue->LocateRecord(QStringLiteral("_KIND_"), cds::Value(bookKey), true, cds::LocateDefault))
                AccountMask = catalogue->GetFieldValue(QStringLiteral("_ACCTMASK_")).toString().trimmed();
    // Without a mask no validator is set, and FitsAccountMask later admits any code.
    if (!AccountMask.isEmpty()) {
        QString pattern;
        const QStringList parts = AccountMask.split(QLatin1Char('.'));
        // Built from the last part back so that the optional groups nest: a part can be typed only
        // after the dot of the one before it. For "##.##" the result is
        // [^\s.]{0,2}(\.[^\s.]{0,2})?, which takes "50", "50." and "50.1" but not "501". Parts may
        // be empty here because typing passes through such states; FitsAccountMask refuses them at
        // the write.
        for (int i = parts.size() - 1; i >= 0; --i) {
            const QString part = QStringLiteral("[^\\s.]{0,%1}").arg(parts.at(i).size());
            pattern = i == 0 ? part + pattern : QStringLiteral("(\\.") + part + pattern + QStringLiteral(")?");
        }
        ctDBEditCode->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), ctDBEditCode));
        ctDBEditCode->setPlaceholderText(AccountMask);
    }
    // Leaving the code (or one of the unloading codes) takes the blanks out of the code.
    for (QLineEdit* edit : {ctDBEditCode, Control<QLineEdit>("ctDBEditAccInKpz"), Control<QLineEdit>("ctDBEditAccForOut"),
                            Control<QLineEdit>("ctDBEditAssForOut")})
        if (edit)
            connect(edit, &QLineEdit::editingFinished, this, [this] {
                // Trailing dots stay at this point; they are dropped in CheckBeforeWrite. The text
                // is set again only when a blank was really removed.
                const QString text = ctDBEditCode->text();
                QString clean = text;
                clean.remove(QLatin1Char(' '));
                if (clean != text)
                    ctDBEditCode->setText(clean);
            });
    LoadControls();
    FIsModified = false;
}

bool TR0002RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0002RefForm");
}

// A missing book or record set counts as read-only, so the callers need no separate test before
// disabling their controls.
bool TR0002RefForm::ReadOnly() const
{
    return !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
}

// Blanks must go first, since a blank after a dot would hide that dot from the loop: "50. . "
// becomes "50.." and then "50". Dots inside the code stay, so "50..1" is returned unchanged.
QString TR0002RefForm::CleanAccountCode(const QString& shown)
{
    QString code = shown;
    code.remove(QLatin1Char(' '));
    while (code.endsWith(QLatin1Char('.')))
        code.chop(1);
    return code;
}

// Only the number and the lengths of the parts are compared. With "##.##" the code "50.1" fits,
// "501" has too long a part and "50.1.2" has too many. "50." fails too, because splitting leaves
// an empty last part, so pass the code through CleanAccountCode first.
bool TR0002RefForm::FitsAccountMask(const QString& code, const QString& mask)
{
    if (mask.trimmed().isEmpty())
        return true;
    if (code.isEmpty())
        return false;
    const QStringList parts = code.split(QLatin1Char('.'));
    const QStringList maskParts = mask.trimmed().split(QLatin1Char('.'));
    if (parts.size() > maskParts.size())
        return false;
    for (int i = 0; i < parts.size(); ++i)
        if (parts.at(i).isEmpty() || parts.at(i).size() > maskParts.at(i).size())
            return false;
    return true;
}

// The list index is the stored number less one: "3" selects index 2. An empty or out-of-range
// value shows the first item, and the record is left as it is.
void TR0002RefForm::ShowActivity()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const int activity = set ? Flag(set, QStringLiteral("_ACTIVITY_")).toInt() : 0;
    ctComboBoxActivity->setCurrentIndex(activity >= 1 && activity <= 3 ? activity - 1 : 0);
}

void TR0002RefForm::ctComboBoxActivityChange(int index)
{
    // An index outside the list, such as -1 for no choice, is written as "1".
    const QString activity = index >= 0 && index <= 2 ? QString::number(index + 1) : QStringLiteral("1");
    ChangeRecord([&activity](TDnDataSet* set) {
        set->Edit();
        set->SetFieldValue(QStringLiteral("_ACTIVITY_"), cds::Value(activity), true);
        set->Post();
    });
    MarkModified();
    // Called directly so that the expanded-balance flags follow the new activity at once: going
    // from "3" to "1" clears their ticks and disables the boxes.
    ApplicationEvents1Idle();
}

void TR0002RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    const bool activePassive = Flag(set, QStringLiteral("_ACTIVITY_")) == QLatin1String("3");
    const bool readOnly = ReadOnly();
    // Only an active-passive account keeps an expanded balance.
    if (!activePassive && !readOnly) {
        // Ticked boxes are gathered first and the record is edited only if there are any, so
        // repeated runs with nothing to clear write nothing. A ticked DBCheckBoxS2 gives the
        // column _SC2S_.
        QStringList ticked;
        for (int i = 1; i <= 5; ++i)
            if (auto* box = findChild<QCheckBox*>(QStringLiteral("DBCheckBoxS%1").arg(i)); box && box->isChecked())
                ticked << QStringLiteral("_SC%1S_").arg(i);
        if (auto* box = Control<QCheckBox>("ctDBCheckBoxRazvSaldo"); box && box->isChecked())
            ticked << QStringLiteral("_RAZVSALDO_");
        if (!ticked.isEmpty())
            ChangeRecord([&ticked](TDnDataSet* record) {
                record->Edit();
                for (const QString& column : ticked)
                    record->SetFieldValue(column, cds::Value(QStringLiteral("0")), true);
                record->Post();
            });
    }
    // The five analytics boxes depend on the activity and the read-only state; the account's own
    // flag below also needs _ELEMENT_ to be "0".
    for (int i = 1; i <= 5; ++i)
        if (auto* box = findChild<QCheckBox*>(QStringLiteral("DBCheckBoxS%1").arg(i)))
            box->setEnabled(activePassive && !readOnly);
    if (auto* box = Control<QCheckBox>("ctDBCheckBoxRazvSaldo"))
        box->setEnabled(activePassive && !readOnly && Flag(set, QStringLiteral("_ELEMENT_")) == QLatin1String("0"));
}

bool TR0002RefForm::CheckBeforeWrite()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return false;
    if (!ReadOnly()) {
        // The cleaned text is compared with the stored code, so blanks or trailing dots alone do
        // not make it a new one. An untouched stored code that breaks the mask therefore passes,
        // unless ElementMode() is above 2, when the mask is tested in any case.
        const QString code = CleanAccountCode(ctDBEditCode->text());
        // A code typed anew must fit the chart's mask; a stored code is kept as it is.
        if (code != Flag(set, QStringLiteral("_CODE_")) || ElementMode() > 2) {
            if (!FitsAccountMask(code, AccountMask)) {
                ShowInvalidValue(QStringLiteral("[Код =") + ctDBEditCode->text() + QLatin1Char(']'));
                ctDBEditCode->setFocus();
                return false;
            }
        }
        // The cleaned code goes back into the field before the base check runs; a refused code
        // stays as the user typed it.
        if (code != ctDBEditCode->text())
            ctDBEditCode->setText(code);
    }
    return TDataElementRefForm::CheckBeforeWrite();
}
