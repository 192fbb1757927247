/*
 * Adds account and operation rules to the data element form for a fixed set of form classes.
 * Differences between the classes are decided by comparing FormClass, not by subclasses. The
 * constructor names the frames to watch, FrameEntered adjusts what such a frame offers, and
 * FillBeforeWrite completes the row with account codes and the accounting mark.
 */
#include "windows/elementforms/uAccountRuleRefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uReferenceServices.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/console/uAppConsole.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// Serves accepts only these names. A class added here gets the shared frame handling, but the
// branches on FormClass below must be extended separately.
const QStringList kAccountRuleClasses = {QStringLiteral("TR0014RefForm"), QStringLiteral("TR0017RefForm"), QStringLiteral("TR0018RefForm"),
                              QStringLiteral("TR0007RefForm"), QStringLiteral("TR0016RefForm"), QStringLiteral("TR0019RefForm")};


}  // namespace

// The watch list is the same for all classes, while the two adjustments after it apply to one
// class each. Controls are looked up by name, and one that is not found is skipped.
TAccountRuleRefForm::TAccountRuleRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption,
                                         int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    WatchEntering({"ctRefChoiceFrameDebetAccount", "ctRefChoiceFrameCreditAccount", "ctRefChoiceFrameOperSr",
                   "ctRefChoiceFrameOperDst", "ctRefChoiceFrameHOper"});
    // The journal's template account may be a group.
    if (FormClass == QLatin1String("TR0007RefForm"))
        if (auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameAcc")) {
            // The permission is set on the frame and, where there is one, on its reference as
            // well, as FrameEntered does for the other account frames.
            frame->IncludeGroup = true;
            if (frame->Reference)
                frame->Reference->IncludeGroups(true);
        }
    // The payroll edition has no business operations in the basis documents.
    if (FormClass == QLatin1String("TR0016RefForm") && IsLort())
        for (const char* name : {"ctRefChoiceFrameOperSr", "ctRefChoiceFrameOperDst"})
            if (auto* frame = Control<TRefChoiceFrame>(name))
                frame->hide();
}

bool TAccountRuleRefForm::Serves(const QString& formClass)
{
    return kAccountRuleClasses.contains(formClass);
}

// Without a console the answer is false, so the form behaves as in the other editions.
bool TAccountRuleRefForm::IsLort() const
{
    TAppConsole* console = AppConsole();
    return console && console->ApplicationKind == QStringLiteral("ЛОРТ");
}

QString TAccountRuleRefForm::AccountCode(int accountId)
{
    return AccountValue(accountId, QStringLiteral("_CODE_"));
}

// Reads one column of one account by opening the chart of accounts filtered to its id. The fixed
// book name is used when the services give no chart. An id of 0 or less, a failed opening and an
// unknown account all return an empty string.
QString TAccountRuleRefForm::AccountValue(int accountId, const QString& key)
{
    if (accountId <= 0)
        return QString();
    TReference* chart = ReferenceServices()->ChartOfAccounts();
    const QString book = chart ? chart->TableKey : QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    TDnDataSet set(nullptr, book, 0);
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(accountId)));
    if (!set.Open() || set.ctClientDataSet1->IsEmpty())
        return QString();
    return set.GetFieldValue(key).toString();
}

void TAccountRuleRefForm::RestrictOperations(TRefChoiceFrame* operations, const QString& documentColumn)
{
    if (!operations || !operations->Reference || !FReference || !FReference->MainDataSet)
        return;
    // FindField takes the name without the leading underscore, so mid(1) turns "_IDDOCSR_" into
    // "IDDOCSR_". A form without that column counts as having no document.
    const int document = FReference->MainDataSet->ctClientDataSet1->FindField(documentColumn.mid(1))
                             ? FReference->MainDataSet->GetFieldValue(documentColumn).toInt()
                             : 0;
    // No document chosen: an owner no operation has, so that the choice lists nothing.
    operations->Reference->OwnerId = document != 0 ? document : -99;
}

// The restriction is renewed on each entry because the document in the row may have changed since
// the last one. Each operation frame depends on its own document column.
void TAccountRuleRefForm::FrameEntered(TRefChoiceFrame* frame)
{
    const QString name = frame->objectName();
    if (name == QLatin1String("ctRefChoiceFrameOperSr"))
        RestrictOperations(frame, QStringLiteral("_IDDOCSR_"));
    else if (name == QLatin1String("ctRefChoiceFrameOperDst"))
        RestrictOperations(frame, QStringLiteral("_IDDOCDST_"));
    else if (name == QLatin1String("ctRefChoiceFrameHOper"))
        RestrictOperations(frame, QStringLiteral("_IDDOC_"));
    else if (frame->Reference) {
        // The account frames: a group account may be chosen.
        frame->IncludeGroup = true;
        frame->Reference->IncludeGroups(true);
    }
}

void TAccountRuleRefForm::FillBeforeWrite(TDnDataSet* set)
{
    // The codes of the chosen accounts are kept beside their ids.
    const bool debit = FormClass == QLatin1String("TR0014RefForm") || FormClass == QLatin1String("TR0017RefForm")
                       || FormClass == QLatin1String("TR0018RefForm");
    // TR0018RefForm keeps a debit code only, while TR0014RefForm and TR0017RefForm keep both.
    const bool credit = FormClass == QLatin1String("TR0014RefForm") || FormClass == QLatin1String("TR0017RefForm");
    auto has = [set](const char* column) { return set->ctClientDataSet1->FindField(QString::fromLatin1(column)) != nullptr; };
    // Checked first so that a row with no code column to fill is not put into edit and posted for
    // nothing.
    if ((debit && has("DEBST_")) || (credit && has("CREDST_"))) {
        set->Edit();
        // A missing or zero account id yields an empty code, so clearing the account also clears
        // the code left from the former one.
        if (debit && has("DEBST_"))
            set->SetFieldValue(QStringLiteral("_DEBST_"), cds::Value(AccountCode(has("IDDEBET_") ? set->GetFieldValue(QStringLiteral("_IDDEBET_")).toInt() : 0)), true);
        if (credit && has("CREDST_"))
            set->SetFieldValue(QStringLiteral("_CREDST_"), cds::Value(AccountCode(has("IDCREDIT_") ? set->GetFieldValue(QStringLiteral("_IDCREDIT_")).toInt() : 0)), true);
        set->Post();
    }
    // Outside budget mode the row belongs to commercial accounting; the journals and the basis
    // documents carry no such mark in the payroll edition.
    const bool marks = !(FormClass == QLatin1String("TR0007RefForm") || FormClass == QLatin1String("TR0016RefForm")) || !IsLort();
    TDnDataContext* ctx = DnDataContext();
    // A missing data context counts as being outside budget mode. In budget mode the column is
    // left as it is, not reset.
    if (marks && !(ctx && ctx->BudgetMode()) && has("ISBUDJET_")) {
        set->Edit();
        set->SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(QStringLiteral("1")), true);
        set->Post();
    }
}
