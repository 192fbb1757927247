/*
 * Keeps the derived values of a contract record in step with what the user types or picks. The
 * constructor finds the controls by name, skips those that are absent and connects the rest: the
 * hours edits lead to CountHours, the month lists to ctDBDnDateComboBoxPeriodClick, and two added
 * buttons to ChooseFile and OpenFile. Totals and months are written to the record inside
 * ChangeRecord, between Edit and Post, whereas a picked path is put in its edit and marked as
 * modified.
 */
#include "windows/elementforms/uR0921RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uSelectPathDialog.h"
#include "shell/mdi/uDnDateComboBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TR0921RefForm::TR0921RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The sector is kept only with its option.
    TDnDataContext* ctx = DnDataContext();
    // Without a data context the sector is hidden too, just as when the option is anything but 1.
    if (QWidget* sector = Control("ctPanelUA"))
        sector->setVisible(ctx && ctx->GeneralOption(QStringLiteral("_ISUA_")).trimmed() == QLatin1String("1"));
    for (const char* name : {"ctDBEditVFC", "ctDBEditVOC"})
        if (auto* edit = Control<QLineEdit>(name))
            edit->setReadOnly(true);
    QStringList hours{QStringLiteral("ctDBEditVDC")};
    // The edits carry two digits, ctDBEditVFC01 to ctDBEditVFC12, while CountHours reads the
    // months as _VFC1_ to _VFC12_.
    for (int i = 1; i <= 12; ++i)
        hours << QStringLiteral("ctDBEditVFC%1").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString& name : hours)
        if (auto* edit = findChild<QLineEdit*>(name))
            connect(edit, &QLineEdit::editingFinished, this, [this] { CountHours(); });
    if (auto* file = Control<QLineEdit>("ctDBEditFile")) {
        QPushButton* choose = AddButtonBeside(file, QStringLiteral("ctSpeedButtonPath"));
        choose->setToolTip(QStringLiteral("Выбрать файл"));
        connect(choose, &QPushButton::clicked, this, [this] { ChooseFile(); });
        QPushButton* open = AddButtonBeside(file, QStringLiteral("ctSpeedButtonOpen"));
        open->setText(QStringLiteral("►"));
        open->setToolTip(QStringLiteral("Открыть файл"));
        connect(open, &QPushButton::clicked, this, [this] { OpenFile(); });
    }
    // The months of the subscription at the head of its group, the control month below it.
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    auto* its = Control<QGroupBox>("ctGroupBoxITS");
    // Gives null when the group has no form layout or the record lacks the column, so the list
    // pointers can stay null and must be tested before use.
    auto month = [this, set, its](const char* name, const char* column, const QString& caption, int row) -> TDBDnDateComboBox* {
        auto* rows = its ? qobject_cast<QFormLayout*>(its->layout()) : nullptr;
        if (!rows || !set || !HasColumn(set, QString::fromLatin1(column)))
            return nullptr;
        auto* combo = new TDBDnDateComboBox(its);
        combo->setObjectName(QString::fromLatin1(name));
        combo->SetDataSource(set->ctClientDataSet1);
        combo->SetDataField(QString::fromLatin1(column));
        combo->setEnabled(!set->ctClientDataSet1->ReadOnly());
        rows->insertRow(row < 0 ? rows->rowCount() : row, caption, combo);
        // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so
        // moving the end list from code does not call the handler again.
        connect(combo, &QComboBox::activated, this, [this, combo] { ctDBDnDateComboBoxPeriodClick(combo); });
        return combo;
    };
    ctDBDnDateComboBoxBPERITS = month("ctDBDnDateComboBoxBPERITS", "BPERITS_", QStringLiteral("Срок  с"), 0);
    // The end goes to row 1, below the start, or to row 0 when the start list was not made.
    ctDBDnDateComboBoxEPerITS = month("ctDBDnDateComboBoxEPerITS", "EPERITS_", QStringLiteral("по"), ctDBDnDateComboBoxBPERITS ? 1 : 0);
    DBDnDateComboBoxDatek = month("DBDnDateComboBoxDatek", "DATEK_", QStringLiteral("Дата контроля"), -1);
    WatchEntering({"ctRefChoiceFrameSotr"});
    FitWhenShown();
    // Cleared last, so that setting up the controls does not count as a change by the user.
    FIsModified = false;
}

bool TR0921RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0921RefForm");
}

double TR0921RefForm::Hours(const QString& text)
{
    QString t = text.trimmed();
    // Both separators end as a point, so 12,5 reads as 12.5; a text such as 1 200 does not convert
    // and gives 0.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

void TR0921RefForm::CountHours()
{
    ChangeRecord([](TDnDataSet* set) {
        if (!HasColumn(set, QStringLiteral("VFC_")) || !HasColumn(set, QStringLiteral("VOC_")))
            return;
        double worked = 0;
        for (int i = 1; i <= 12; ++i)
            worked += Hours(RecordValue(set, QStringLiteral("_VFC%1_").arg(i)).toString());
        // With 100 by contract and months of 10,5 and 20, the hours worked are 30.5 and the hours
        // left 69.5; more worked than agreed gives a negative rest.
        const double left = Hours(RecordValue(set, QStringLiteral("_VDC_")).toString()) - worked;
        // Twelve significant digits drop the binary tail of the sum: 0.1 plus 0.2 is written as
        // 0.3.
        const QString workedText = QString::number(worked, 'g', 12);
        const QString leftText = QString::number(left, 'g', 12);
        set->Edit();
        // The comparison is by text, so a stored 30,5 is replaced by 30.5 although the number is
        // the same.
        if (RecordValue(set, QStringLiteral("_VFC_")).toString().trimmed() != workedText)
            set->SetFieldValue(QStringLiteral("_VFC_"), cds::Value(workedText), true);
        if (RecordValue(set, QStringLiteral("_VOC_")).toString().trimmed() != leftText)
            set->SetFieldValue(QStringLiteral("_VOC_"), cds::Value(leftText), true);
        set->Post();
    });
}

bool TR0921RefForm::ChooseFile()
{
    auto* edit = Control<QLineEdit>("ctDBEditFile");
    if (!edit || !edit->isEnabled())
        return false;
    QString path = edit->text().trimmed();
    if (SelectPathDialog(path, QStringLiteral("Каталог договоров"), true, 1) != 1 || path == edit->text().trimmed())
        return false;
    edit->setText(path);
    // setText resets the modified flag of a QLineEdit, so the flag has to be set after the text.
    edit->setModified(true);
    MarkModified();
    return true;
}

bool TR0921RefForm::OpenFile()
{
    auto* edit = Control<QLineEdit>("ctDBEditFile");
    return edit && OpenLinkedFile(edit->text().trimmed(), QStringLiteral("Файл договора"));
}

void TR0921RefForm::ctDBDnDateComboBoxPeriodClick(TDBDnDateComboBox* combo)
{
    TDnDataSet* record = FReference ? FReference->MainDataSet : nullptr;
    if (!combo || !record || record->ctClientDataSet1->ReadOnly())
        return;
    ChangeRecord([this, combo](TDnDataSet* set) {
        set->Edit();
        combo->UpdateFieldFromText();
        // Both months are written before the one Post. A month that the end list does not contain
        // gives index -1, which clears its selection before its field is updated.
        if (combo == ctDBDnDateComboBoxBPERITS && ctDBDnDateComboBoxEPerITS) {
            ctDBDnDateComboBoxEPerITS->setCurrentIndex(ctDBDnDateComboBoxEPerITS->findText(combo->currentText()));
            ctDBDnDateComboBoxEPerITS->UpdateFieldFromText();
        }
        set->Post();
    });
    MarkModified();
}

void TR0921RefForm::FrameEntered(TRefChoiceFrame* frame)
{
    // The implementer is one of the legal entity's persons (none without a legal entity).
    RestrictToOwner(frame, QStringLiteral("_IDURL_"));
}
