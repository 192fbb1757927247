/*
 * Edits the formulas of a reference record through three plain line edits, since each formula is
 * stored in two columns, FORMULAn_ and DFORMULAn_. The constructor detaches the edits from the
 * usual field binding and fills them with the joined parts. Typing passes the whole text to
 * StoreFormula, which splits it and writes both columns, and leaving an edit posts a record that
 * is in the Edit state. Ctrl+R takes the same storing path after raising the column numbers in the
 * focused formula.
 */
#include "windows/templateforms/uR0031RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

using K = TCustomElementRefForm::TBindKind;

namespace {
const QString kTooLong = QStringLiteral("Формула длиннее %1 символов не помещается в справочник.\rФормула не изменена.");
}

TR0031RefForm::TR0031RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    for (int n = 1; n <= 3; ++n) {
        QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("ctEditFormula%1").arg(n));
        ctEditFormula[n - 1] = edit;
        // An edit that is not found stays null in ctEditFormula, so later code has to test the
        // pointer.
        if (!edit)
            continue;
        // Plain edits over the two columns.
        Unbind(edit);
        edit->setText(StoredFormula(n));
        edit->setModified(false);
        // textEdited fires only for the user's input, so the setText calls that restore a stored
        // formula do not run the handler again.
        connect(edit, &QLineEdit::textEdited, this, [this, n] { ctEditFormulaChange(n); });
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
            // Only the Edit state is posted here; a record still being inserted stays open.
            if (set && set->ctClientDataSet1->State() == cds::DataSetState::Edit)
                set->Post();
        });
    }
    cmdIncColumns = new QAction(QStringLiteral("Увеличить столбцы"), this);
    cmdIncColumns->setObjectName(QStringLiteral("cmdIncColumns"));
    cmdIncColumns->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // The shortcut works while the focus is on the form or any widget inside it, so the handler
    // must itself check which edit has the focus.
    cmdIncColumns->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(cmdIncColumns);
    connect(cmdIncColumns, &QAction::triggered, this,
            [this] { cmdIncColumnsExecute(qobject_cast<QLineEdit*>(QApplication::focusWidget())); });
    connect(cmdWrite, &QAction::triggered, this, [this] {
        for (QLineEdit* edit : ctEditFormula)
            if (edit)
                edit->setModified(false);
    });
}

bool TR0031RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0031RefForm");
}

void TR0031RefForm::Describe()
{
    const char* forms = "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ";
    // The object names given for the FORMULAn_ rows are the ones the constructor searches for, so
    // the two must change together.
    AddElementFormFields(
        QStringLiteral("TR0031RefForm"),
        {{"IFIN_", K::Combo, "ctDBComboBoxIFin", "Источник Финансирования:", ";БТ;ВБ;ВР"},
         {"IDFORM1_", K::Ref, "ctRefChoiceFrameForm1", "Форма 1:", forms},
         {"FORMULA1_", K::Text, "ctEditFormula1", "Формула 1:"},
         {"DESCR1_", K::Text, "ctDBEditDescr1", "Описание 1:"},
         {"FILTER1_", K::Text, "ctDBEditFilter1", "Фильтр 1:"},
         {"ISIFIN1_", K::Check, "ctDBCheckBoxIsIfin1", "Контроль источника финансирования 1", "", "", "", "", "", "", "budget"},
         {"IDFORM2_", K::Ref, "ctRefChoiceFrameForm2", "Форма 2:", forms},
         {"FORMULA2_", K::Text, "ctEditFormula2", "Формула 2:"},
         {"DESCR2_", K::Text, "ctDBEditDescr2", "Описание 2:"},
         {"FILTER2_", K::Text, "ctDBEditFilter2", "Фильтр 2:"},
         {"ISIFIN2_", K::Check, "ctDBCheckBoxIsIfin2", "Контроль источника финансирования 2", "", "", "", "", "", "", "budget"},
         {"ZNAK_", K::Combo, "ctDBComboBoxZnak", "Знак операции", ";+;-"},
         {"IDFORM3_", K::Ref, "ctRefChoiceFrameForm3", "Форма 3:", forms},
         {"FORMULA3_", K::Text, "ctEditFormula3", "Формула 3:"},
         {"FILTER3_", K::Text, "ctDBEditFilter3", "Фильтр 3:"}});
}

bool TR0031RefForm::SplitFormula(const QString& formula, QString& first, QString& second)
{
    if (formula.size() > FormulaLimit)
        return false;
    // A formula no longer than FirstPartLength leaves the second part empty.
    first = formula.left(FirstPartLength);
    second = formula.mid(FirstPartLength);
    return true;
}

bool TR0031RefForm::RenumberColumns(QString& formula)
{
    // Works on a copy, so the caller's formula is untouched when the result is too long.
    QString t = formula;
    int from = 2;  // a "]" from the third character on
    for (;;) {
        const int p = t.indexOf(QLatin1Char(']'), from);
        if (p < 0)
            break;
        const QChar a = t.at(p - 2), b = t.at(p - 1);
        // Only two ASCII digits directly before the bracket count: "[09]" becomes "[10]", while
        // "[5]" stays as it is because "[" is not a digit.
        if (a.isDigit() && b.isDigit() && a.unicode() < 128 && b.unicode() < 128) {
            const int number = t.mid(p - 2, 2).toInt() + 1;
            t.replace(p - 2, 2, QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')));
        }
        // With 99 the number grows to 100 and the bracket moves to p + 1; continuing at p + 2
        // passes it in either case, so no number is raised twice.
        from = p + 2;
    }
    // Checked after the loop because each 99 that turns into 100 lengthens the text by one
    // character.
    if (t.size() > FormulaLimit)
        return false;
    formula = t;
    return true;
}

QString TR0031RefForm::StoredFormula(int n) const
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return QString();
    return RecordValue(set, QStringLiteral("_FORMULA%1_").arg(n)).toString()
           + RecordValue(set, QStringLiteral("_DFORMULA%1_").arg(n)).toString();
}

bool TR0031RefForm::StoreFormula(int n, const QString& formula)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    QString first, second;
    if (!set || set->ctClientDataSet1->ReadOnly() || !SplitFormula(formula, first, second))
        return false;
    // The column widths of older configurations may be narrower than the parts.
    const cds::Field* f1 = set->ctClientDataSet1->FindField(QStringLiteral("FORMULA%1_").arg(n));
    const cds::Field* f2 = set->ctClientDataSet1->FindField(QStringLiteral("DFORMULA%1_").arg(n));
    // A Size of zero or less is taken as no width limit. Both parts are checked before anything is
    // written, so a refusal never leaves half a formula in the record.
    if (!f1 || !f2 || (f1->Size() > 0 && first.size() > f1->Size()) || (f2->Size() > 0 && second.size() > f2->Size()))
        return false;
    // A record already being edited or inserted keeps its state.
    if (set->ctClientDataSet1->State() == cds::DataSetState::Browse)
        set->Edit();
    set->SetFieldValue(QStringLiteral("_FORMULA%1_").arg(n), cds::Value(first));
    // Written even when empty, otherwise the tail of a longer earlier formula would be joined to
    // the new one.
    set->SetFieldValue(QStringLiteral("_DFORMULA%1_").arg(n), cds::Value(second));
    MarkModified();
    return true;
}

void TR0031RefForm::ctEditFormulaChange(int n)
{
    QLineEdit* edit = ctEditFormula[n - 1];
    // Unchanged text returns early, so the record is not put into the Edit state for nothing.
    if (!edit || edit->text() == StoredFormula(n))
        return;
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly()) {
        edit->setText(StoredFormula(n));
        return;
    }
    if (!StoreFormula(n, edit->text())) {
        ShowMessageBox(kTooLong.arg(FormulaLimit), QStringLiteral("Контроль данных"), MB_ICONERROR);
        // Returns to the last text that was stored, so the edit and the record agree again.
        edit->setText(StoredFormula(n));
    }
}

void TR0031RefForm::cmdIncColumnsExecute(QLineEdit* focused)
{
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (focused && ctEditFormula[i] == focused)
            n = i + 1;
    // Zero means that the focus is not on a formula edit, which includes the null pointer left by
    // the failed cast.
    if (!n)
        return;
    QString text = focused->text();
    if (!RenumberColumns(text) || !StoreFormula(n, text)) {
        ShowMessageBox(kTooLong.arg(FormulaLimit), QStringLiteral("Контроль данных"), MB_ICONERROR);
        return;
    }
    // The record already holds this text, and setText does not emit textEdited, so it is not
    // stored a second time.
    focused->setText(text);
    focused->setCursorPosition(text.size());
}
