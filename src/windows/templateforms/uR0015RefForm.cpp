/*
 * Keeps the visibility flags of one chart account in line with what that account can have.
 * SetVisibleAnalytics reads the chosen account's stored row, shows a pair of check boxes for each
 * analytics kind it carries and writes "0" into flags that do not apply. It runs once when the
 * form is built and again after each choice of an account. FillBeforeWrite then copies the
 * account's code and description into the record, because the form hides the code panel.
 */
#include "windows/templateforms/uR0015RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/templateforms/uTemplateForms.h"

#include <QCheckBox>
#include <QFont>

using K = TCustomElementRefForm::TBindKind;

namespace {

// Must name the same book that Describe gives to the account frame, since the frame's value is
// looked up here as a row id.
const QString kVisibilityChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");

}  // namespace

TR0015RefForm::TR0015RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The element is named by its account.
    ctPanelCode->hide();
    ctDBCheckBoxShowSS = Control<QCheckBox>("ctDBCheckBoxShowSS");
    ctDBCheckBoxVisibleSubconto = Control<QCheckBox>("ctDBCheckBoxVisibleSubconto");
    // Control names count from 1 and the arrays from 0, so ctDBCheckBoxVisibleAn1 sits at index 0.
    // A control that is not found leaves null, which SetVisibleAnalytics tests for.
    for (int n = 1; n <= 5; ++n) {
        ctDBCheckBoxVisibleAn[n - 1] = findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxVisibleAn%1").arg(n));
        ctDBCheckBoxOnlyGr[n - 1] = findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxOnlyGr%1").arg(n));
    }
    for (QCheckBox* box : {ctDBCheckBoxShowSS, ctDBCheckBoxVisibleSubconto})
        if (box) {
            QFont f = box->font();
            f.setBold(true);
            box->setFont(f);
        }
    if (auto* account = Control<TRefChoiceFrame>("ctRefChoiceFrameAccount")) {
        // A synthetic account may be chosen as well as a leaf account.
        account->IncludeGroup = true;
        // A reference the frame already holds is told about groups as well, in addition to the
        // frame's own flag.
        if (account->Reference)
            account->Reference->IncludeGroups(true);
        // A new account can have other analytics, so the check boxes and flags are brought up to
        // date right after the choice.
        account->OnChoose = [this](TRefChoiceFrame*) {
            MarkModified();
            SetVisibleAnalytics();
        };
    }
    SetVisibleAnalytics();
    // SetVisibleAnalytics may just have written zeros into the record. That is not a user's edit,
    // so the form starts as unmodified.
    FIsModified = false;
}

bool TR0015RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0015RefForm");
}

// The five ISSHOWAN boxes have no caption here because SetVisibleAnalytics gives each the
// description of its analytics kind.
void TR0015RefForm::Describe()
{
    AddElementFormFields(QStringLiteral("TR0015RefForm"),
                         {{"IDACC_", K::Ref, "ctRefChoiceFrameAccount", "Счет", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ"},
                          {"ISSHOWSS_", K::Check, "ctDBCheckBoxShowSS", "[Видимость субсчетов]"},
                          {"ISSHOWANL_", K::Check, "ctDBCheckBoxVisibleSubconto", "[Видимость субконто]"},
                          {"ISSHOWAN1_", K::Check, "ctDBCheckBoxVisibleAn1", ""},
                          {"ISSHOWAN2_", K::Check, "ctDBCheckBoxVisibleAn2", ""},
                          {"ISSHOWAN3_", K::Check, "ctDBCheckBoxVisibleAn3", ""},
                          {"ISSHOWAN4_", K::Check, "ctDBCheckBoxVisibleAn4", ""},
                          {"ISSHOWAN5_", K::Check, "ctDBCheckBoxVisibleAn5", ""},
                          {"ISONLYG1_", K::Check, "ctDBCheckBoxOnlyGr1", "Только группы"},
                          {"ISONLYG2_", K::Check, "ctDBCheckBoxOnlyGr2", "Только группы"},
                          {"ISONLYG3_", K::Check, "ctDBCheckBoxOnlyGr3", "Только группы"},
                          {"ISONLYG4_", K::Check, "ctDBCheckBoxOnlyGr4", "Только группы"},
                          {"ISONLYG5_", K::Check, "ctDBCheckBoxOnlyGr5", "Только группы"}});
}

// Works in two passes: it first sets the controls and collects the fields that must be off, then
// writes only those that are not "0" yet. Flags that do apply are left as the user set them.
void TR0015RefForm::SetVisibleAnalytics()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameAccount");
    // The frame's value is preferred, and the record is read only when the form has no account
    // frame.
    const int accountId = frame ? frame->FieldValue() : RecordValue(set, QStringLiteral("_IDACC_")).toInt();
    const QStringList keys = {QStringLiteral("_ELEMENT_"), QStringLiteral("_IDSC1_"), QStringLiteral("_IDSC2_"), QStringLiteral("_IDSC3_"),
                              QStringLiteral("_IDSC4_"), QStringLiteral("_IDSC5_")};
    const QHash<QString, cds::Value> account = StoredRow(kVisibilityChart, accountId, keys);
    // No account counts as an element without analytics.
    const bool element = account.isEmpty() || account.value(QStringLiteral("_ELEMENT_")).toString() != QLatin1String("0");
    QStringList cleared;
    // Subaccounts make sense only for a group account, one whose _ELEMENT_ is "0". For any other
    // account the box is disabled and its flag goes to the list to be cleared.
    if (ctDBCheckBoxShowSS)
        ctDBCheckBoxShowSS->setEnabled(!element);
    if (element)
        cleared << QStringLiteral("_ISSHOWSS_");
    for (int n = 1; n <= 5; ++n) {
        // A kind of 0 or less means the slot is unused. With _IDSC1_ = 7 and _IDSC2_ = 0 the first
        // pair is shown under the name of book row 7, while the second is hidden and _ISSHOWAN2_
        // and _ISONLYG2_ are queued for clearing.
        const int kind = account.value(QStringLiteral("_IDSC%1_").arg(n)).toInt();
        QCheckBox* box = ctDBCheckBoxVisibleAn[n - 1];
        const QString name = kind > 0 ? StoredRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), kind, {QStringLiteral("_DESCR_")})
                                            .value(QStringLiteral("_DESCR_"))
                                            .toString()
                                            .trimmed()
                                      : QString();
        if (box) {
            box->setVisible(kind > 0);
            box->setText(name);
        }
        if (QCheckBox* groups = ctDBCheckBoxOnlyGr[n - 1])
            groups->setVisible(kind > 0);
        if (kind <= 0)
            cleared << QStringLiteral("_ISSHOWAN%1_").arg(n) << QStringLiteral("_ISONLYG%1_").arg(n);
        // The first slot stands for analytics as a whole: when it is empty, the general flag
        // _ISSHOWANL_ is disabled and cleared too.
        if (n == 1) {
            if (ctDBCheckBoxVisibleSubconto)
                ctDBCheckBoxVisibleSubconto->setEnabled(kind > 0);
            if (kind <= 0)
                cleared << QStringLiteral("_ISSHOWANL_");
        }
    }
    // The flags this account cannot have are written "0" (only in an editable record).
    QStringList changed;
    for (const QString& key : cleared)
        if (RecordValue(set, key).toString() != QLatin1String("0"))
            changed << key;
    // When nothing differs the record is not touched, so showing an entry whose flags already fit
    // causes no edit.
    if (!changed.isEmpty())
        ChangeRecord([&changed](TDnDataSet* s) {
            s->Edit();
            for (const QString& key : changed)
                s->SetFieldValue(key, cds::Value(QStringLiteral("0")), true);
            s->Post();
        });
}

// Takes the account from the record being written, not from the frame. If its row is not found,
// the method returns early and the code and description stay as they were.
void TR0015RefForm::FillBeforeWrite(TDnDataSet* set)
{
    const QHash<QString, cds::Value> account =
        StoredRow(kVisibilityChart, RecordValue(set, QStringLiteral("_IDACC_")).toInt(), {QStringLiteral("_CODE_"), QStringLiteral("_DESCR_")});
    if (account.isEmpty())
        return;
    set->Edit();
    set->SetFieldValue(QStringLiteral("_CODE_"), account.value(QStringLiteral("_CODE_")), true);
    set->SetFieldValue(QStringLiteral("_DESCR_"), account.value(QStringLiteral("_DESCR_")), true);
    set->Post();
    // The controls show what is written.
    LoadControls();
}
