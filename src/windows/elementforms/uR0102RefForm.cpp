/*
 * Runs the asset card: fills empty or dependent fields from other fields, narrows the account
 * choices, refuses depreciation methods that do not fit, and asks before closing without a
 * required account. The constructor adds the two method combos and wires focus events and frame
 * choices to the rule methods. Those rules read the current record and write through Put, most of
 * them inside ChangeRecord, and mark the form modified. The record holds the methods and the
 * combos only mirror them, so ShowMethods must run before SetEnabledControls, which reads the
 * combos. MissingAccounts in turn relies on the enabled state that SetEnabledControls leaves.
 */
#include "windows/elementforms/uR0102RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The position in the list is the number stored in _AMSPOSOB_, so the order is part of the data:
// reordering would change the meaning of saved records. MethodRefusal, SetEnabledControls and the
// 0 to 5 range checks use the same numbers.
const QStringList kAccountingMethods = {QStringLiteral("Не начислять"),
                                        QStringLiteral("Линейный способ"),
                                        QStringLiteral("100% при вводе в эксплуатацию"),
                                        QStringLiteral("Списывать при вводе в эксплуатацию"),
                                        QStringLiteral("Начислять износ (1 раз в год)"),
                                        QStringLiteral("Учитывать в составе МПЗ")};
// The positions are the numbers stored in _NAMSPOSOB_, 0 to 3. They match the accounting list only
// up to 2; position 3 has another meaning here, so the two lists cannot be merged.
const QStringList kTaxMethods = {QStringLiteral("Не начислять"), QStringLiteral("Линейный способ"),
                                 QStringLiteral("100% при вводе в эксплуатацию"), QStringLiteral("Включить в состав расходов")};

// The stored method as a number; -1 when the column holds none.
int MethodOf(const cds::Value& v)
{
    // Blanks around the number are tolerated: " 4 " gives 4, while an empty or non-numeric text
    // gives -1, which is no list position and leaves the combo without a selection.
    bool ok = false;
    const int m = v.toString().trimmed().toInt(&ok);
    return ok ? m : -1;
}

// The label is found through the form layout of the field's parent; a field laid out in another
// way keeps its label.
void SetLabel(QWidget* field, const QString& text)
{
    if (!field)
        return;
    if (auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout()))
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
            label->setText(text);
}

}  // namespace

TR0102RefForm::TR0102RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // Without a reference or its data set the form counts as not editable, and the combos made
    // below start disabled.
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const bool editable = set && !set->ctClientDataSet1->ReadOnly();
    SetLabel(ctDBEditCode, QStringLiteral("Инвентарный №:"));
    // The sources of financing, an empty line first.
    if (auto* ifin = Control<QComboBox>("ctDBComboBoxIFin"); ifin && AppConsole()) {
        ifin->clear();
        AppConsole()->FillFinancingSources(ifin, true);
    }
    // The two method combos mirror the stored methods; the read-only radio groups show them too.
    auto addCombo = [this, editable](const char* name, const QStringList& items, const char* group, bool tax) {
        auto* box = Control<QGroupBox>(group);
        // The combo goes into its group box when the form has one, otherwise onto the common tab;
        // only a box with a form layout gets the labelled row on top.
        auto* combo = new QComboBox(box ? static_cast<QWidget*>(box) : ctTabSheetCommonInfo);
        combo->setObjectName(QString::fromLatin1(name));
        combo->addItems(items);
        combo->setEnabled(editable);
        if (box)
            if (auto* rows = qobject_cast<QFormLayout*>(box->layout()))
                rows->insertRow(0, QStringLiteral("Способ амортизации:"), combo);
        // The activated signal comes from a user's choice only, not from setCurrentIndex, so
        // ShowMethods can set the combo without writing the record again.
        connect(combo, &QComboBox::activated, this, [this, tax](int index) { MethodChosen(tax, index); });
        // The filter reports the loss of focus, on which eventFilter runs CheckMethod.
        combo->installEventFilter(this);
        return combo;
    };
    ctComboBoxAmortization = addCombo("ctComboBoxAmortization", kAccountingMethods, "ctGroupBoxBU", false);
    ctComboBoxNalogAmortization = addCombo("ctComboBoxNalogAmortization", kTaxMethods, "ctGroupBoxNU", true);
    for (const char* radio : {"ctDBRadioGroupSposob", "ctDBRadioGroupNalogSposob"})
        if (auto* box = Control<QGroupBox>(radio))
            box->setEnabled(false);
    // The card number's button.
    if (auto* cardNumber = Control<QLineEdit>("ctDBEditCodeDop")) {
        ctSpeedButtonNewNum = AddButtonBeside(cardNumber, QStringLiteral("ctSpeedButtonNewNum"));
        if (ctSpeedButtonNewNum) {
            ctSpeedButtonNewNum->setText(QStringLiteral("№"));
            connect(ctSpeedButtonNewNum, &QPushButton::clicked, this, [this] { ctSpeedButtonNewNumClick(); });
        }
    }
    // These edits have their rules in eventFilter: the code, name and useful life act when focus
    // leaves, the two unit costs when focus arrives. An edit missing from the form is skipped.
    for (QLineEdit* edit : {ctDBEditCode, ctDBEditDescr, Control<QLineEdit>("ctDBEditEdPS"), Control<QLineEdit>("ctDBEditNuEdPS"),
                            Control<QLineEdit>("ctDBEditSrokPI")})
        if (edit)
            edit->installEventFilter(this);
    // Leaving (or choosing in) a frame runs its rule.
    auto onLeave = [this](const char* name, void (TR0102RefForm::*rule)()) {
        auto* frame = Control<TRefChoiceFrame>(name);
        if (!frame)
            return;
        // The form is marked modified before the rule runs, because the choice itself is a change
        // even when the rule finds nothing to write.
        frame->OnChoose = [this, rule](TRefChoiceFrame*) {
            MarkModified();
            (this->*rule)();
        };
    };
    onLeave("ctRefChoiceFrameOKOF", &TR0102RefForm::OkofLeft);
    // The kind of asset shares the classifier's rule; OkofLeft reads the group from the classifier
    // frame whichever of the two was chosen.
    onLeave("ctRefChoiceFrameVidNFA", &TR0102RefForm::OkofLeft);
    onLeave("ctRefChoiceFrameAccNom", &TR0102RefForm::AccountLeft);
    WatchEntering({"ctRefChoiceFrameAccNom", "ctRefChoiceFrameAccAmortization", "ctRefChoiceFrameAccZB",
                   "ctRefChoiceFrameNalogAccAmortization"});
    // The memo holds no more than its column.
    if (auto* memo = Control<QPlainTextEdit>("ctDBMemoCharacteristic"); memo && set)
        if (const cds::Field* f = set->ctClientDataSet1->FindField(QStringLiteral("CHARACT_")))
            connect(memo, &QPlainTextEdit::textChanged, this, [memo, size = f->Def().size] {
                // A column size of 0 means no limit. With a size of 250, pasting text up to 300
                // characters leaves the first 250.
                if (size > 0 && memo->toPlainText().size() > size) {
                    // Replacing the text would emit textChanged again from inside its own handler,
                    // so signals are held back. The cursor is then put at the end, since
                    // setPlainText resets it to the start.
                    const QSignalBlocker block(memo);
                    memo->setPlainText(memo->toPlainText().left(size));
                    memo->moveCursor(QTextCursor::End);
                }
            });
    cmdOpenRefComplectation = new QAction(QStringLiteral("Комплектация"), this);
    cmdOpenRefComplectation->setObjectName(QStringLiteral("cmdOpenRefComplectation"));
    connect(cmdOpenRefComplectation, &QAction::triggered, this, [this] { cmdOpenRefExecute(); });
    AddBottomButton(cmdOpenRefComplectation, QStringLiteral("ctBitBtnComplectation"));
    ctPageControl->setCurrentIndex(0);
    // The order matters: the controls and combos must show the record before SetEnabledControls
    // reads the closed box and the method positions. The modified flag is cleared last, so that
    // filling the form does not count as an edit.
    LoadControls();
    ShowMethods();
    SetEnabledControls();
    FitWhenShown();
    FIsModified = false;
}

bool TR0102RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0102RefForm");
}

bool TR0102RefForm::Budget() const
{
    TDnDataContext* ctx = DnDataContext();
    return ctx && ctx->BudgetMode();
}

// ---- account lists ----

QStringList TR0102RefForm::AssetAccountCodes(bool budget)
{
    // The leading space belongs to the code: " 01" and "001" are different accounts, so these
    // strings must not be trimmed.
    if (budget)
        return {QStringLiteral("101"),    QStringLiteral("102"),    QStringLiteral("103"),    QStringLiteral("108.01"),
                QStringLiteral("108.02"), QStringLiteral("108.03"), QStringLiteral("108.04"), QStringLiteral("108.51"),
                QStringLiteral("108.52"), QStringLiteral("108.53"), QStringLiteral("108.54"), QStringLiteral("А01"),
                QStringLiteral("А02.01"), QStringLiteral("А23"),    QStringLiteral("А22.01"), QStringLiteral(" 01"),
                QStringLiteral(" 02.01"), QStringLiteral(" 13.01"), QStringLiteral(" 22.01"), QStringLiteral(" 23"),
                QStringLiteral(" 25"),    QStringLiteral(" 26")};
    return {QStringLiteral(" 01"), QStringLiteral(" 03"), QStringLiteral(" 04"), QStringLiteral("001"), QStringLiteral("011"),
            QStringLiteral(" 10.09")};
}

// The specific prefixes are tested before the general replacement of "101" by "104". Thus
// "101.09.1" becomes "104.08.1"; the general rule alone would give "104.09.1", under the code that
// "102.01" maps to. An ordinary "101.34.1" becomes "104.34.1", keeping its tail.
QString TR0102RefForm::BudgetAmortizationCode(const QString& assetCode)
{
    if (assetCode.isEmpty())
        return QStringLiteral("104");
    QString code = assetCode;
    const QString six = code.left(6);
    if (six == QLatin1String("108.03"))
        return code.replace(QStringLiteral("108.03"), QStringLiteral("104.12"));
    if (six == QLatin1String("108.51"))
        return code.replace(QStringLiteral("108.51"), QStringLiteral("104.51"));
    if (six == QLatin1String("108.02"))
        return code.replace(QStringLiteral("108.02"), QStringLiteral("104.11"));
    if (six == QLatin1String("108.01"))
        return code.replace(QStringLiteral("108.01"), QStringLiteral("104.10"));
    if (code.left(3) == QLatin1String("102"))
        return code.replace(QStringLiteral("102.01"), QStringLiteral("104.09"));
    if (six == QLatin1String("101.09"))
        return code.replace(QStringLiteral("101.09"), QStringLiteral("104.08"));
    return code.replace(QStringLiteral("101"), QStringLiteral("104"));
}

// In budget mode the list holds one code derived from the chosen asset account; in commercial
// accounting assetCode plays no part.
QStringList TR0102RefForm::AmortizationAccountCodes(bool budget, const QString& assetCode)
{
    if (budget)
        return {BudgetAmortizationCode(assetCode)};
    return {QStringLiteral(" 02"), QStringLiteral(" 05"), QStringLiteral("010")};
}

QStringList TR0102RefForm::TaxAmortizationAccountCodes(bool budget)
{
    if (budget)
        return {QStringLiteral("Н05")};
    return {QStringLiteral("Н05.02"), QStringLiteral("Н05.04")};
}

// With the default "А21", the asset account "101.34" gives "А21.34", so the analytic tail is kept.
// A code without "101" comes back unchanged.
QString TR0102RefForm::BudgetOffBalanceCode(const QString& assetCode, const QString& defaultCode)
{
    if (assetCode.isEmpty())
        return defaultCode;
    QString code = assetCode;
    return code.replace(QStringLiteral("101"), defaultCode);
}

// The chart is opened anew on each call and the candidates are tried in order. The last code is
// returned without a lookup, also when the chart cannot be opened.
QString TR0102RefForm::DefaultOffBalanceCode()
{
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), 0);
    if (chart.IsReady && chart.Open())
        for (const QString& code : {QStringLiteral("А21"), QStringLiteral(" 21")})
            if (chart.LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true))
                return code;
    return QStringLiteral("С01");
}

// Reads the account chosen in the frame rather than the record, so the dependent filters follow
// the current choice.
QString TR0102RefForm::AssetCode() const
{
    auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameAccNom");
    return ChosenField(frame, QStringLiteral("_CODE_"));
}

// Runs on entering a frame rather than once at start, because the depreciation and off-balance
// codes depend on the asset account chosen at that moment.
void TR0102RefForm::FrameEntered(TRefChoiceFrame* frame)
{
    const bool budget = Budget();
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!frame || !set)
        return;
    const QString name = frame->objectName();
    QStringList codes;
    bool withSource = budget;
    if (name == QLatin1String("ctRefChoiceFrameAccNom")) {
        codes = AssetAccountCodes(budget);
    } else if (name == QLatin1String("ctRefChoiceFrameAccAmortization")) {
        codes = AmortizationAccountCodes(budget, AssetCode());
    } else if (name == QLatin1String("ctRefChoiceFrameAccZB")) {
        if (!budget)
            return;  // any account
        codes = {BudgetOffBalanceCode(AssetCode(), DefaultOffBalanceCode())};
    } else if (name == QLatin1String("ctRefChoiceFrameNalogAccAmortization")) {
        codes = TaxAmortizationAccountCodes(budget);
        // The tax accounts are not narrowed by the source of financing, even in budget mode.
        withSource = false;
    } else {
        return;
    }
    frame->IncludeGroup = true;
    // The source is assigned on each pass, also as an empty string, so that one set at an earlier
    // entry does not stay in the frame.
    frame->IFin = withSource ? RecordValue(set, QStringLiteral("_IFIN_")).toString().trimmed() : QString();
    frame->FilterAccountsByCodes(codes);
}

// ---- defaults ----

void TR0102RefForm::Put(const QString& key, const cds::Value& value)
{
    // The callers must have made sure that the reference and its data set exist. Each call is its
    // own edit and post, so a rule that reads the record afterwards finds the new value.
    TDnDataSet* set = FReference->MainDataSet;
    set->Edit();
    set->SetFieldValue(key, value, true);
    set->Post();
}

// Only an empty card number is filled, so correcting the inventory number later leaves the card
// number as it is. HasColumn takes the column name without the leading underscore that the value
// keys carry.
void TR0102RefForm::CodeLeft()
{
    ChangeRecord([this](TDnDataSet* set) {
        const QString code = RecordValue(set, QStringLiteral("_CODE_")).toString().trimmed();
        if (!code.isEmpty() && HasColumn(set, QStringLiteral("CODEDOP_"))
            && RecordValue(set, QStringLiteral("_CODEDOP_")).toString().trimmed().isEmpty())
            Put(QStringLiteral("_CODEDOP_"), cds::Value(code));
    });
}

// Works like CodeLeft: once a full name is there, later changes of the short name do not touch it.
void TR0102RefForm::NameLeft()
{
    ChangeRecord([this](TDnDataSet* set) {
        const QString name = RecordValue(set, QStringLiteral("_DESCR_")).toString().trimmed();
        if (!name.isEmpty() && HasColumn(set, QStringLiteral("FULLDESCR_"))
            && RecordValue(set, QStringLiteral("_FULLDESCR_")).toString().trimmed().isEmpty())
            Put(QStringLiteral("_FULLDESCR_"), cds::Value(name));
    });
}

// Unlike CodeLeft, a new number replaces the one already in the field.
void TR0102RefForm::ctSpeedButtonNewNumClick()
{
    ChangeRecord([this](TDnDataSet* set) {
        if (!HasColumn(set, QStringLiteral("CODEDOP_")))
            return;
        QString code;
        FReference->NextAutoCode(QStringLiteral("CODEDOP_"), code);
        if (code.trimmed().isEmpty())
            return;  // a book without automatic numbering gives none: the number there is kept
        Put(QStringLiteral("_CODEDOP_"), cds::Value(code));
    });
    MarkModified();
    if (auto* edit = Control<QLineEdit>("ctDBEditCodeDop"))
        edit->setFocus();
}

// A zero group, from an empty classifier or one without a group, keeps the present group, and an
// equal one writes nothing. Another group is replaced without a question, unlike in
// UsefulLifeLeft; the group frame is then moved to the new id.
void TR0102RefForm::OkofLeft()
{
    auto* okof = Control<TRefChoiceFrame>("ctRefChoiceFrameOKOF");
    ChangeRecord([this, okof](TDnDataSet* set) {
        const int group = ChosenField(okof, QStringLiteral("_IDAGROUP_")).toInt();
        if (group == 0 || group == RecordValue(set, QStringLiteral("_IDAMGROUP_")).toInt())
            return;
        Put(QStringLiteral("_IDAMGROUP_"), cds::Value(qint64(group)));
        MarkModified();
        if (auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameAmGroup"))
            frame->SyncToID(group);
    });
}

// The method does not test the budget mode itself: it runs where the record has an IFIN_ column.
// An empty source returned for the account also replaces the stored one.
void TR0102RefForm::AccountLeft()
{
    ChangeRecord([this](TDnDataSet* set) {
        const int account = RecordValue(set, QStringLiteral("_IDACCNOM_")).toInt();
        if (account == 0 || !AppConsole() || !HasColumn(set, QStringLiteral("IFIN_")))
            return;
        QString source;
        AppConsole()->AccountFinancingSource(account, source);
        if (source != RecordValue(set, QStringLiteral("_IFIN_")).toString().trimmed()) {
            Put(QStringLiteral("_IFIN_"), cds::Value(source));
            MarkModified();
        }
    });
}

// A cost of 1000 for a quantity of 3 gives 333.33. Each entry into the field recalculates it, so a
// different unit cost there is overwritten; an equal one is left alone, and merely tabbing through
// does not mark the form modified.
void TR0102RefForm::UnitCostEntered(bool tax)
{
    ChangeRecord([this, tax](TDnDataSet* set) {
        const QString cost = tax ? QStringLiteral("_SUMNUPS_") : QStringLiteral("_SUMPS_");
        const QString unit = tax ? QStringLiteral("_SUMNUEDPS_") : QStringLiteral("_SUMEDPS_");
        if (!HasColumn(set, unit.mid(1)))
            return;
        const double quantity = RecordValue(set, QStringLiteral("_COLPS_")).toDouble();
        // A zero or empty quantity gives a unit cost of 0 instead of a division by zero.
        const double value = quantity == 0 ? 0.0 : RoundByFactor(100, RecordValue(set, cost).toDouble() / quantity);
        if (RecordValue(set, unit).toDouble() != value) {
            Put(unit, cds::Value(value));
            MarkModified();
        }
    });
}

int TR0102RefForm::YearsOfLife(int months)
{
    // The 0.49 stays below one half, so full years do not round up: 12 months give 1.49 and 1
    // year. One month more adds about 0.083, so 13 months give 1.57 and 2 years.
    return int(RoundByFactor(1, months / 12.0 + 0.49));
}

void TR0102RefForm::UsefulLifeLeft()
{
    ChangeRecord([this](TDnDataSet* set) {
        const int months = RecordValue(set, QStringLiteral("_SROKPI_")).toInt();
        if (months == 0)
            return;
        // Groups are matched above the lower bound and up to the upper one: 36 months are 3 years
        // and fit a group of 2 to 3, not one of 3 to 5. One year has its own condition, because "1
        // > BYEAR_" would miss a group that begins at 1.
        const int years = YearsOfLife(months);
        TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ"), 0);
        if (!groups.IsReady)
            return;
        // The years are a whole number made here: nothing typed reaches the condition.
        groups.AddCondition(years == 1 ? QStringLiteral("BYEAR_ = 1")
                                       : QStringLiteral("(%1 > BYEAR_)and(%1 <= EYEAR_)").arg(years));
        if (!groups.Open() || groups.ctClientDataSet1->IsEmpty())
            return;  // no group fits
        // If several groups fit, the first row of the opened set is taken.
        const int group = groups.GetFieldValue(QStringLiteral("_ID_")).toInt();
        const int current = RecordValue(set, QStringLiteral("_IDAMGROUP_")).toInt();
        if (group == current)
            return;
        // An empty group is filled without asking; an existing one is replaced only on a Yes, and
        // then the months stay as typed either way.
        if (current != 0
            && ShowMessageBox(QStringLiteral("Амортизационная группа не соответствует сроку полезного использования\r\nЗаменить на \"")
                                  + groups.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QStringLiteral("\" ?"),
                              QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION)
                   != IDYES)
            return;
        Put(QStringLiteral("_IDAMGROUP_"), cds::Value(qint64(group)));
        MarkModified();
        if (auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameAmGroup"))
            frame->SyncToID(group);
    });
}

// ---- depreciation methods ----

QString TR0102RefForm::MethodRefusal(const QString& type, bool budget, bool tax, int method)
{
    // The method numbers are the positions in the two combo lists above; an empty result means the
    // method is allowed.
    const bool intangible = type.trimmed() == QStringLiteral("НМА");
    static const QString forIntangible = QStringLiteral("Выбранный способ амортизации не применяется для НМА!");
    static const QString inBudget = QStringLiteral("Выбранный способ амортизации не применяется в бюджете!");
    static const QString commercial = QStringLiteral("Выбранный способ амортизации не применяется в хозрасчете!");
    if (tax) {
        // For tax only method 2, the full write-off on commissioning, can be refused: for an
        // intangible asset in both modes, for other types only in commercial accounting.
        if (method != 2)
            return {};
        if (intangible)
            return forIntangible;
        return budget ? QString() : commercial;
    }
    // Intangible assets admit only 0 and 1 whatever the mode. A missing method, read as -1, is
    // therefore refused here, while for other types it passes.
    if (intangible)
        return method == 0 || method == 1 ? QString() : forIntangible;
    if (budget)
        return method == 5 ? inBudget : QString();
    return method == 2 || method == 3 ? commercial : QString();
}

// Restores both combos from the record, with their signals blocked. A stored number outside the
// list, such as 7 or the -1 of an empty column, shows as no selection instead of a wrong method.
void TR0102RefForm::ShowMethods()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    const int method = MethodOf(RecordValue(set, QStringLiteral("_AMSPOSOB_")));
    const int taxMethod = MethodOf(RecordValue(set, QStringLiteral("_NAMSPOSOB_")));
    if (ctComboBoxAmortization) {
        const QSignalBlocker block(ctComboBoxAmortization);
        ctComboBoxAmortization->setCurrentIndex(method >= 0 && method <= 5 ? method : -1);
    }
    if (ctComboBoxNalogAmortization) {
        const QSignalBlocker block(ctComboBoxNalogAmortization);
        ctComboBoxNalogAmortization->setCurrentIndex(taxMethod >= 0 && taxMethod <= 3 ? taxMethod : -1);
    }
}

// The choice is stored at once as text, "1" for position 1, without checking whether it applies;
// CheckMethod does that when the combo loses focus. Choosing the same item again writes nothing.
void TR0102RefForm::MethodChosen(bool tax, int index)
{
    const QString key = tax ? QStringLiteral("_NAMSPOSOB_") : QStringLiteral("_AMSPOSOB_");
    if (index < 0 || index > (tax ? 3 : 5))
        return;
    ChangeRecord([this, &key, index](TDnDataSet* set) {
        if (MethodOf(RecordValue(set, key)) == index)
            return;
        Put(key, cds::Value(QString::number(index)));
        MarkModified();
    });
    ShowMethods();
}

// The controls are stored first, so the check sees an asset type just changed on the form. A
// read-only record, or controls that could not be stored, count as passed. False means the method
// was refused and already replaced by 0.
bool TR0102RefForm::CheckMethod(bool tax)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly() || !StoreControls())
        return true;
    const QString key = tax ? QStringLiteral("_NAMSPOSOB_") : QStringLiteral("_AMSPOSOB_");
    const QString refusal =
        MethodRefusal(RecordValue(set, QStringLiteral("_TYPENFA_")).toString(), Budget(), tax, MethodOf(RecordValue(set, key)));
    if (refusal.isEmpty())
        return true;
    ShowMessageBox(refusal, QStringLiteral("Контроль"), MB_OK | MB_ICONERROR);
    Put(key, cds::Value(QStringLiteral("0")));
    MarkModified();
    LoadControls();
    // The two added combos take their position from the record here, so they show the replacement
    // as well.
    ShowMethods();
    return false;
}

// ---- enabling ----

void TR0102RefForm::SetEnabledControls()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    const bool editable = !set->ctClientDataSet1->ReadOnly();
    auto* closedBox = Control<QCheckBox>("ctDBCheckBoxIsClosed");
    // The box as it stands now (a click takes effect before the record is written).
    const bool closed = closedBox ? closedBox->isChecked() : RecordValue(set, QStringLiteral("_ISCLOSED_")).toString().trimmed() == QLatin1String("1");
    // The closed mark locks the fields listed below and both method combos, but not the
    // method-dependent controls further down, which look at editable alone.
    const bool keys = editable && !closed;
    for (const char* name : {"ctDBComboBoxTypeNFA", "ctDBComboBoxIFin", "ctRefChoiceFrameAccNom", "ctRefChoiceFrameKBK", "ctRefChoiceFrameVidNFA",
                             "ctDBEditPS", "ctDBEditNuPS", "ctDBEditCol", "ctDBEditEdPS", "ctDBEditNuEdPS", "ctRefChoiceFrameAmGroup",
                             "ctDBEditSrokPI", "ctDBEditNUSrokPI"})
        if (QWidget* w = Control(name))
            w->setEnabled(keys);
    if (ctComboBoxAmortization)
        ctComboBoxAmortization->setEnabled(keys);
    if (ctComboBoxNalogAmortization)
        ctComboBoxNalogAmortization->setEnabled(keys);
    // The positions come from the combos, not from the record, so they must already mirror it; -1
    // switches off every control that needs a particular method.
    const int method = ctComboBoxAmortization ? ctComboBoxAmortization->currentIndex() : -1;
    const int taxMethod = ctComboBoxNalogAmortization ? ctComboBoxNalogAmortization->currentIndex() : -1;
    if (QWidget* w = Control("ctDBCheckBoxIsColit"))
        w->setEnabled(keys && method != 1);
    auto enable = [this](const char* name, bool on) {
        if (QWidget* w = Control(name))
            w->setEnabled(on);
    };
    // Method 1 or 2 needs a depreciation account, 3 an off-balance account, 4 the yearly wear
    // field and 5 the stock item frame. With method 3, for instance, only the off-balance frame of
    // these is enabled.
    enable("ctRefChoiceFrameAccAmortization", editable && (method == 1 || method == 2));
    enable("ctDBEditYearIznos", editable && method == 4);
    enable("ctRefChoiceFrameAccZB", editable && method == 3);
    enable("ctRefChoiceFrameMPZ", editable && method == 5);
    enable("ctRefChoiceFrameNalogAccAmortization", editable && (taxMethod == 1 || taxMethod == 2));
    enable("ctDBEditNSpecKf", editable && (taxMethod == 1 || taxMethod == 2));
}

// Repeating the enabling when idle lets a click on the closed box or a new method take effect
// without handlers of their own.
void TR0102RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    SetEnabledControls();
}

// ---- closing ----

QStringList TR0102RefForm::MissingAccounts() const
{
    QStringList missing;
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return missing;
    // An id of 0, which an empty column also gives, means that no account is chosen.
    auto none = [set](const char* key) { return RecordValue(set, QString::fromLatin1(key)).toInt() == 0; };
    // An account is required only while its frame is enabled, so the methods decide indirectly
    // what is asked for. A frame absent from the form requires nothing.
    auto enabled = [this](const char* name) {
        QWidget* w = Control(name);
        return w && w->isEnabled();
    };
    // The asset account is required under every method, so its frame's state is not consulted.
    if (none("_IDACCNOM_"))
        missing << QStringLiteral("Cчет учета");  // the first letter is a Latin C, as the users know it
    if (enabled("ctRefChoiceFrameAccAmortization") && none("_IDACCAM_"))
        missing << QStringLiteral("Счет начисления амортизации");
    if (enabled("ctRefChoiceFrameAccZB") && none("_IDACCZB_"))
        missing << QStringLiteral("Счет учета за балансом");
    if (enabled("ctRefChoiceFrameNalogAccAmortization") && none("_IDACCNAM_"))
        missing << QStringLiteral("Счет начисления налоговой амортизации");
    return missing;
}

bool TR0102RefForm::FormCloseQuery()
{
    // MissingAccounts goes by the enabled frames, so their state is brought up to date first;
    // otherwise a method changed just before closing could ask for the wrong accounts.
    SetEnabledControls();
    const QStringList missing = MissingAccounts();
    if (!missing.isEmpty()
        && ShowMessageBox(QStringLiteral("Не выбраны:\r") + missing.join(QLatin1Char('\r')) + QStringLiteral("\rЗакрыть?"),
                          QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION)
               == IDNO)
        return false;
    // Missing accounts do not forbid closing: after the user agrees, the base form still makes its
    // own decision.
    return TDataElementRefForm::FormCloseQuery();
}

void TR0102RefForm::cmdOpenRefExecute()
{
    OpenOwnedBook(QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"));
}

bool TR0102RefForm::eventFilter(QObject* watched, QEvent* e)
{
    // The rules run before the widget handles the event itself, and the event is passed on to the
    // base in each case, so normal focus handling continues. The unit costs are calculated on
    // FocusIn so that the user finds the fresh value on arriving in the field.
    if (e->type() == QEvent::FocusOut) {
        if (watched == ctDBEditCode)
            CodeLeft();
        else if (watched == ctDBEditDescr)
            NameLeft();
        else if (watched == Control("ctDBEditSrokPI"))
            UsefulLifeLeft();
        else if (watched == ctComboBoxAmortization)
            CheckMethod(false);
        else if (watched == ctComboBoxNalogAmortization)
            CheckMethod(true);
    } else if (e->type() == QEvent::FocusIn) {
        if (watched == Control("ctDBEditEdPS"))
            UnitCostEntered(false);
        else if (watched == Control("ctDBEditNuEdPS"))
            UnitCostEntered(true);
    }
    return TDataElementRefForm::eventFilter(watched, e);
}
