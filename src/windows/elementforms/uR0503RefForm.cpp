/*
 * Edits a settlement account and switches the form between an ordinary bank account and a treasury
 * one. The treasury flag drives the rows, the group title and the account label, and the idle
 * handler repeats that layout when title and flag disagree. The payee text can be composed from
 * the owner, treasury body, branch and bank once its tick box is set. The payment-purpose template
 * is edited as one text but stored in two fields: it is joined on loading, split when focus leaves
 * it, and stored again before the write, which is refused if the text is too long.
 */
#include "windows/elementforms/uR0503RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Tells the accounts of legal entities from those of counterparties by the table key; FillPayee
// relies on it to pick the directory in which the owner is looked up.
const QString kLegalAccounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");
// Both texts are written to the record and later compared with it. If they are reworded, values
// saved earlier no longer match and stay in place when the level stops being federal.
const QString kFederalBudget = QStringLiteral("Федеральный бюджет");
const QString kFederalBody = QStringLiteral("Министерство финансов Российской Федерации");

// The row of a form layout that holds the widget (directly or in a row's layout); -1 when none.
int RowOf(QFormLayout* form, QWidget* w)
{
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(w, &row, &role);
    return row;
}

}  // namespace

TR0503RefForm::TR0503RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const bool editable = set && !set->ctClientDataSet1->ReadOnly();
    TDnDataContext* ctx = DnDataContext();
    const bool budget = ctx && ctx->BudgetMode();

    // The payee text is typed only while "Редактировать реквизит" is ticked; "Заполнить" makes it.
    if (auto* memo = Control<QPlainTextEdit>("ctDBMemoKAG"))
        if (auto* form = qobject_cast<QFormLayout*>(memo->parentWidget()->layout())) {
            // The tick is not kept in the record. It starts unticked each time the form is built,
            // so the payee text is locked until the user asks to edit it.
            ctCheckBoxEditKAG = new QCheckBox(QStringLiteral("Редактировать реквизит"), memo->parentWidget());
            ctCheckBoxEditKAG->setObjectName(QStringLiteral("ctCheckBoxEditKAG"));
            ctCheckBoxEditKAG->setEnabled(editable);
            ctButtonFill = new QPushButton(QStringLiteral("Заполнить"), memo->parentWidget());
            ctButtonFill->setObjectName(QStringLiteral("ctButtonFill"));
            connect(ctButtonFill, &QPushButton::clicked, this, [this] { FillPayee(); });
            form->addRow(ctCheckBoxEditKAG, ctButtonFill);
            memo->setMaximumHeight(80);
        }

    // The payment-purpose template of the legal entities' accounts.
    if (QWidget* page = Control("ctTabSheetPurpose")) {
        // The cast is unchecked: this page must have a vertical layout, because the two groups are
        // inserted at its top, above what it already holds.
        auto* column = static_cast<QVBoxLayout*>(page->layout());
        auto* placeholders = new QGroupBox(QStringLiteral(" Реквизиты платежа "), page);
        ctListBoxRekv = new QListWidget(placeholders);
        ctListBoxRekv->setObjectName(QStringLiteral("ctListBoxRekv"));
        ctListBoxRekv->addItems(Placeholders(budget));
        (new QVBoxLayout(placeholders))->addWidget(ctListBoxRekv);
        auto* templ = new QGroupBox(QStringLiteral(" Шаблон назначения платежа "), page);
        ctMemoSH = new QPlainTextEdit(templ);
        ctMemoSH->setObjectName(QStringLiteral("ctMemoSH"));
        ctMemoSH->setFont(QFont(QStringLiteral("Times New Roman"), 10));
        // The text is loaded before textChanged is connected; in the reverse order, opening the
        // card would already mark it modified.
        ctMemoSH->setPlainText(JoinTemplate(RecordValue(set, QStringLiteral("_MEMOSH_")).toString(),
                                            RecordValue(set, QStringLiteral("_MEMOSH1_")).toString()));
        ctMemoSH->setReadOnly(!editable);
        ctMemoSH->installEventFilter(this);
        connect(ctMemoSH, &QPlainTextEdit::textChanged, this, [this] { MarkModified(); });
        (new QVBoxLayout(templ))->addWidget(ctMemoSH);
        column->insertWidget(0, placeholders);
        column->insertWidget(1, templ);
        connect(ctListBoxRekv, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { AppendPlaceholder(item->text()); });
    }
    // The idle handler is called directly so that the groups follow the click at once instead of
    // at the next idle moment.
    for (const char* name : {"ctDBCheckBoxIsKazn", "ctDBCheckBoxIsBankDop"})
        if (auto* box = Control<QCheckBox>(name))
            connect(box, &QCheckBox::clicked, this, [this] {
                MarkModified();
                ApplicationEvents1Idle();
            });
    if (auto* level = Control<QGroupBox>("ctDBRadioGroupBudgLevel"))
        for (QRadioButton* b : level->findChildren<QRadioButton*>())
            connect(b, &QRadioButton::clicked, this, [this] {
                MarkModified();
                BudgetLevelLeft();
            });
    for (QGroupBox* box : findChildren<QGroupBox*>())
        if (!box->title().isEmpty())
            BoldTitle(box);
    ctPageControl->setCurrentIndex(0);
    FitWhenShown();
    LayoutByTreasury();
    ApplicationEvents1Idle();
    // Must stay after the layout calls, so that the form opens as unmodified.
    FIsModified = false;
}

bool TR0503RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0503RefForm");
}

// Without a reference the answer is false, and the account is then treated as a counterparty's.
bool TR0503RefForm::IsLegalEntityAccount() const
{
    return FReference && FReference->TableKey == kLegalAccounts;
}

// Budget mode puts its eight names ahead of the seven common ones, giving 15. The wording goes
// into the template text between angle brackets, so renaming an entry does not change templates
// already saved.
QStringList TR0503RefForm::Placeholders(bool budget)
{
    QStringList list;
    if (budget)
        list << QStringLiteral("Прямой получатель по ППП") << QStringLiteral("Подраздел по ФКР") << QStringLiteral("Целевая статья по КЦСР")
             << QStringLiteral("Вид расхода по КВР") << QStringLiteral("Код по ЭКР") << QStringLiteral("№ бюдж. обязательства")
             << QStringLiteral("Номер лицевого счета") << QStringLiteral("Детализация ЭКР");
    list << QStringLiteral("Дата договора") << QStringLiteral("Номер договора") << QStringLiteral("Примечание договора")
         << QStringLiteral("№ счета-фактуры") << QStringLiteral("Дата счета-фактуры") << QStringLiteral("Сумма") << QStringLiteral("Сумма НДС");
    return list;
}

// Padding restores the place where the text was cut. If TemplatePart were 10, "оплата по договору"
// would be split after the space; should the first field come back without it, as "оплата по",
// padding to 10 puts it back before "договору". The outer trim removes the padding when the second
// part is empty.
QString TR0503RefForm::JoinTemplate(const QString& first, const QString& second)
{
    return (first.trimmed().leftJustified(TemplatePart, QLatin1Char(' ')) + second).trimmed();
}

// Leaves the form alone if the bank group is absent or has no form layout. The title set here also
// serves as the mark of the last layout, which ApplicationEvents1Idle reads.
void TR0503RefForm::LayoutByTreasury()
{
    auto* group = Control<QGroupBox>("ctGroupBoxBank");
    auto* form = group ? qobject_cast<QFormLayout*>(group->layout()) : nullptr;
    auto* flag = Control<QCheckBox>("ctDBCheckBoxIsKazn");
    if (!form)
        return;
    const bool treasury = flag && flag->isChecked();
    group->setTitle(treasury ? QStringLiteral(" Казначейство (обсл.орган) ") : QStringLiteral(" Расчетный счет "));
    // A control that is absent or not placed in this form is skipped, since setRowVisible needs a
    // real row index.
    auto show = [form, this](const char* name, bool shown) {
        if (QWidget* w = Control(name); w && RowOf(form, w) >= 0)
            form->setRowVisible(RowOf(form, w), shown);
    };
    show("ctRefChoiceFrameKazn", treasury);
    show("ctRefChoiceFrameBank", true);
    show("ctDBEditSthetKazn", treasury);
    show("ctDBEditSthet", true);
    show("ctRefChoiceFrameVidLS", treasury);
    show("ctDBEditCodeRPBS", treasury);
    // One field serves both kinds of account, so only its label changes: "Л/С:" for the treasury,
    // "Р/С:" for a bank.
    if (QWidget* account = Control("ctDBEditSthet"))
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(account)))
            label->setText(treasury ? QStringLiteral("Л/С:") : QStringLiteral("Р/С:"));
}

void TR0503RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    // The text and the fill button are enabled by the same tick, which is also what FillPayee
    // tests.
    if (auto* memo = Control<QPlainTextEdit>("ctDBMemoKAG"))
        memo->setEnabled(ctCheckBoxEditKAG && ctCheckBoxEditKAG->isChecked());
    if (ctButtonFill)
        ctButtonFill->setEnabled(ctCheckBoxEditKAG && ctCheckBoxEditKAG->isChecked());
    if (QWidget* extra = Control("ctGroupBoxBankDop")) {
        auto* box = Control<QCheckBox>("ctDBCheckBoxIsBankDop");
        extra->setVisible(box && box->isChecked());
    }
    auto* flag = Control<QCheckBox>("ctDBCheckBoxIsKazn");
    auto* group = Control<QGroupBox>("ctGroupBoxBank");
    // The title must match the one set in LayoutByTreasury to the character, spaces included. If
    // they differed, a ticked flag would rebuild the layout at every idle call.
    if (flag && group && (group->title() == QStringLiteral(" Казначейство (обсл.орган) ")) != flag->isChecked())
        LayoutByTreasury();
}

void TR0503RefForm::showEvent(QShowEvent* e)
{
    TDataElementRefForm::showEvent(e);
    LayoutByTreasury();
}

// Returns true if the text was put into the record, replacing whatever payee text was there. It
// returns false when the tick is missing or when ChangeRecord does not run the change.
bool TR0503RefForm::FillPayee()
{
    if (!ctCheckBoxEditKAG || !ctCheckBoxEditKAG->isChecked())
        return false;
    bool written = false;
    ChangeRecord([this, &written](TDnDataSet* set) {
        const int owner = RecordValue(set, QStringLiteral("_OWNER_")).toInt();
        QString text = ElementValue(IsLegalEntityAccount() ? QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА") : QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), owner,
                                    QStringLiteral("_DESCR_"));
        // Gives the directory a choice frame works with, so that names are looked up where the
        // frame's key was chosen; the key is empty if the form has no such frame.
        auto book = [this](const char* frame) {
            auto* f = Control<TRefChoiceFrame>(frame);
            return f ? f->RefTableKey : QString();
        };
        // With a treasury body the owner moves into brackets: owner "A" and body "B" give "B (A)".
        // With key 0 the text stays "A".
        if (const int body = RecordValue(set, QStringLiteral("_IDKAZN_")).toInt(); body != 0)
            text = ElementValue(book("ctRefChoiceFrameKazn"), body, QStringLiteral("_DESCR_")) + QStringLiteral(" (") + text + QLatin1Char(')');
        // The second branch field is added only along with the first: "F" and "V" append " F V",
        // while an empty first field drops both.
        if (!RecordText(set, "_FILIAL_").isEmpty())
            text += QLatin1Char(' ') + RecordText(set, "_FILIAL_") + QLatin1Char(' ') + RecordText(set, "_FILIALV_");
        if (RecordValue(set, QStringLiteral("_IDBANKCOR_")).toInt() != 0) {
            const int bank = RecordValue(set, QStringLiteral("_IDBANK_")).toInt();
            const QString banks = book("ctRefChoiceFrameBank");
            text += QStringLiteral(" р/с ") + RecordText(set, "_STHET_") + QStringLiteral(" в ") + ElementValue(banks, bank, QStringLiteral("_DESCR_"))
                    + QLatin1Char(' ') + ElementValue(banks, bank, QStringLiteral("_TOWN_"));
        }
        set->Edit();
        set->SetFieldValue(QStringLiteral("_MEMOKAG_"), cds::Value(text), true);
        set->Post();
        written = true;
    });
    if (written)
        MarkModified();
    return written;
}

// Adds the name at the end of the template, wherever the cursor stands: "Оплата " and "Сумма" give
// "Оплата <Сумма>". A read-only template is left unchanged.
bool TR0503RefForm::AppendPlaceholder(const QString& name)
{
    if (!ctMemoSH || ctMemoSH->isReadOnly())
        return false;
    const QString text = ctMemoSH->toPlainText() + QLatin1Char('<') + name + QLatin1Char('>');
    // Two fields of TemplatePart characters hold the template, hence the limit. It is tested on
    // the new text before the editor changes, so a refusal keeps the old text.
    if (text.size() > 2 * TemplatePart) {
        ShowMessageBox(QStringLiteral("Шаблон назначения платежа не может быть длиннее %1 символов!").arg(2 * TemplatePart),
                       QStringLiteral("Контроль данных"), MB_ICONERROR);
        return false;
    }
    // Replacing the text fires textChanged, which marks the form modified, and moves the cursor to
    // the start, so it is sent back to the end.
    ctMemoSH->setPlainText(text);
    ctMemoSH->moveCursor(QTextCursor::End);
    ctMemoSH->setFocus();
    return true;
}

// False means one thing, a template that is too long. A form without the template, a read-only
// record and an unchanged text all return true, so they do not hold up the write.
bool TR0503RefForm::StoreTemplate()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!ctMemoSH || !set || set->ctClientDataSet1->ReadOnly())
        return true;
    const QString text = ctMemoSH->toPlainText();
    const QString first = RecordValue(set, QStringLiteral("_MEMOSH_")).toString();
    const QString second = RecordValue(set, QStringLiteral("_MEMOSH1_")).toString();
    // Compares with the joined form that was loaded into the editor, so leaving the field without
    // typing does not edit the record.
    if (text == JoinTemplate(first, second))
        return true;
    if (text.size() > 2 * TemplatePart) {
        ShowMessageBox(QStringLiteral("Шаблон назначения платежа не может быть длиннее %1 символов!").arg(2 * TemplatePart),
                       QStringLiteral("Контроль данных"), MB_ICONERROR);
        return false;
    }
    ChangeRecord([&text](TDnDataSet* s) {
        s->Edit();
        // With a TemplatePart of 10, a text of 13 characters is stored as 10 and 3. For a text of
        // 10 or fewer, mid gives an empty string, which clears what the second field held before.
        s->SetFieldValue(QStringLiteral("_MEMOSH_"), cds::Value(text.left(TemplatePart)), true);
        s->SetFieldValue(QStringLiteral("_MEMOSH1_"), cds::Value(text.mid(TemplatePart)), true);
        s->Post();
    });
    return true;
}

// The federal level overwrites both the budget and the finance body with the fixed names. Another
// level clears each of them only if it still holds its fixed name, so a name typed by the user
// survives.
void TR0503RefForm::BudgetLevelLeft()
{
    ChangeRecord([](TDnDataSet* set) {
        // Tables without this column are left alone; the name is given without the leading
        // underscore used for field access.
        if (!HasColumn(set, QStringLiteral("BUDGLEVEL_")))
            return;
        const bool federal = RecordText(set, "_BUDGLEVEL_") == QLatin1String("1");
        set->Edit();
        if (federal) {
            set->SetFieldValue(QStringLiteral("_BUDGET_"), cds::Value(kFederalBudget), true);
            set->SetFieldValue(QStringLiteral("_NAMEFO_"), cds::Value(kFederalBody), true);
        } else {
            if (RecordText(set, "_BUDGET_") == kFederalBudget)
                set->SetFieldValue(QStringLiteral("_BUDGET_"), cds::Value(QString()), true);
            if (RecordText(set, "_NAMEFO_") == kFederalBody)
                set->SetFieldValue(QStringLiteral("_NAMEFO_"), cds::Value(QString()), true);
        }
        set->Post();
    });
}

// The template is stored before the base checks, so they run on a record that already contains it.
// On refusal its page is opened first, and then the editor takes focus. The editor exists at that
// point, because StoreTemplate returns true without one.
bool TR0503RefForm::CheckBeforeWrite()
{
    if (!StoreTemplate()) {
        ctPageControl->setCurrentWidget(Control("ctTabSheetPurpose"));
        ctMemoSH->setFocus();
        return false;
    }
    return TDataElementRefForm::CheckBeforeWrite();
}

// The comparison with ctMemoSH comes first for a reason: if the editor was never created, no
// watched object equals null and its text is not read. The event is passed on in either case.
bool TR0503RefForm::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving the template puts it into the record; one too long waits for the write's refusal.
    if (watched == ctMemoSH && e->type() == QEvent::FocusOut && ctMemoSH->toPlainText().size() <= 2 * TemplatePart)
        StoreTemplate();
    return TDataElementRefForm::eventFilter(watched, e);
}
