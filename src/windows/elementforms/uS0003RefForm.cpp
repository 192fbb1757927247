/*
 * Edits one index description, whose _DESCR_ holds column names joined by semicolons. The
 * constructor relabels the name edit, finds the owning table and lists that table's columns; a
 * double click then appends the current list line to the expression and marks the form modified.
 * CheckBeforeWrite first stores the controls in the record, then tests the index code and the
 * columns of the expression, and hands over to the base form's check.
 */
#include "windows/elementforms/uS0003RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "windows/elementforms/uS0001RefForm.h"
#include "platform/cds/uClientDataSet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

TS0003RefForm::TS0003RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    GuardColumns({QStringLiteral("_CODE_"), QStringLiteral("_DESCR_")});
    // The name's edit holds the expression here.
    if (auto* form = qobject_cast<QFormLayout*>(ctDBEditDescr->parentWidget()->layout()))
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(ctDBEditDescr)))
            label->setText(QStringLiteral("Индексное выражение"));
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::clicked, this, [this] { MarkModified(); });
    // The column names of the index's table, in the dictionary's order.
    ctListBoxFieldsName = new QListWidget(ctDBEditDescr->parentWidget());
    ctListBoxFieldsName->setObjectName(QStringLiteral("ctListBoxFieldsName"));
    ctListBoxFieldsName->setFlow(QListView::TopToBottom);
    ctListBoxFieldsName->setWrapping(true);
    ctListBoxFieldsName->setResizeMode(QListView::Adjust);
    if (auto* form = qobject_cast<QFormLayout*>(ctDBEditDescr->parentWidget()->layout()))
        form->addRow(ctListBoxFieldsName);
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // A new index row takes the table of the list it is added to.
    int table = RecordValue(set, QStringLiteral("_OWNER_")).toInt();
    // A stored owner wins; the list's OwnerId fills in for zero, and when neither gives a table
    // the column list stays empty.
    if (table == 0 && FReference && FReference->OwnerId > 0)
        table = FReference->OwnerId;
    if (table != 0) {
        TDnDataSet columns(nullptr, QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ"), 0);
        columns.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(table)));
        columns.SetOrderBy(QStringLiteral("_CODE_"));
        // The loop below has to see the whole column list, not a first portion of it.
        columns.SetFetchAll(true);
        if (columns.IsReady && columns.Open())
            for (columns.First(); !columns.ctClientDataSet1->Eof(); columns.Next())
                ctListBoxFieldsName->addItem(columns.GetFieldValue(QStringLiteral("_FIELD_NAME")).toString().trimmed());
    }
    if (ctListBoxFieldsName->count() > 0)
        ctListBoxFieldsName->setCurrentRow(0);
    connect(ctListBoxFieldsName, &QListWidget::itemDoubleClicked, this, [this] { ctListBoxFieldsNameDblClick(); });
    // Marks the form as unmodified at the end of the set-up, so that opening it does not count as
    // an edit.
    FIsModified = false;
}

bool TS0003RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TS0003RefForm");
}

void TS0003RefForm::ctListBoxFieldsNameDblClick()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    QListWidgetItem* item = ctListBoxFieldsName->currentItem();
    if (!set || set->ctClientDataSet1->ReadOnly() || !item)
        return;
    // With "A" in the edit and "B" current in the list the result is "A;B"; an empty edit takes
    // "B" alone, so no leading semicolon appears.
    const QString expression = ctDBEditDescr->text().trimmed();
    ctDBEditDescr->setText(expression.isEmpty() ? item->text() : expression + QLatin1Char(';') + item->text());
    MarkModified();
}

bool TS0003RefForm::CheckBeforeWrite()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || !GuardedColumnsKept(TS0001RefForm::NoRightsText()) || !StoreControls())
        return false;
    // A read-only row skips both name tests and goes straight to the common check.
    if (!set->ctClientDataSet1->ReadOnly()) {
        const QString code = RecordValue(set, QStringLiteral("_CODE_")).toString().trimmed();
        if (!TS0001RefForm::IsDictionaryName(code)) {
            ShowInvalidValue(QStringLiteral("[Код =") + code + QLatin1Char(']'));
            return false;
        }
        // Every column of the expression must be a name the restructuring can use.
        const QString expression = RecordValue(set, QStringLiteral("_DESCR_")).toString().trimmed();
        // Empty parts are skipped: "A;;B" tests A and B, and a blank expression tests nothing and
        // passes. The parts are not trimmed, so a space after a semicolon is judged as part of the
        // name.
        for (const QString& column : expression.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!TS0001RefForm::IsDictionaryName(column)) {
                ShowInvalidValue(QStringLiteral("[Индексное выражение =") + expression + QLatin1Char(']'));
                return false;
            }
    }
    return TDataElementRefForm::CheckBeforeWrite();
}
