#include "reports/budgetreports/uBudgetFormControls.h"

#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"

#include "core/data/uDnDataSet.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>

namespace {

class TEntityOwnerFilter : public QObject
{
public:
    TEntityOwnerFilter(TCustomReportForm& form, TRefChoiceFrame* frame) : QObject(frame), FForm(&form), FFrame(frame) {}

    void Apply()
    {
        if (!FForm || !FFrame || !FFrame->Reference)
            return;
        FFrame->Reference->SetOwnerFilter(EntityOwnerOf(*FForm));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<TCustomReportForm> FForm;
    QPointer<TRefChoiceFrame> FFrame;
};

}  // namespace

int EntityOwnerOf(TCustomReportForm& form)
{
    if (!ParamRecordReady(form.ParamRecord))
        return -99;
    const int entity = RefIdOf(form.ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    return entity != 0 ? entity : -99;
}

void FollowEntityOwner(TCustomReportForm& form, TRefChoiceFrame* frame)
{
    if (!frame)
        return;
    auto* filter = new TEntityOwnerFilter(form, frame);
    frame->installEventFilter(filter);
    if (frame->ctDBEdit)
        frame->ctDBEdit->installEventFilter(filter);
    for (QObject* button : frame->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly))
        if (button != frame->ctDBEdit && button->isWidgetType())
            button->installEventFilter(filter);
    filter->Apply();
}

QLabel* ShowEndDateOnly(TCustomReportForm& form)
{
    form.ctBitBtnReset->hide();
    form.ctBitBtnConditions->hide();
    auto* dates = qobject_cast<QHBoxLayout*>(form.ctPanelDate->layout());
    if (!dates)
        return nullptr;
    for (QLabel* label : form.ctPanelDate->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        label->hide();
    form.ctDBEditBDate->hide();
    auto* label = new QLabel(QStringLiteral("На"), form.ctPanelDate);
    label->setObjectName(QStringLiteral("ctLabelDate"));
    dates->insertWidget(0, label);
    dates->removeWidget(form.ctDBEditEDate);
    dates->insertWidget(1, form.ctDBEditEDate);
    return label;
}

bool CollectYearEntries(TCustomReportForm& form, bool bySource, const std::function<void(TBookkeepingTotals&)>& accounts)
{
    if (!ParamRecordReady(form.ParamRecord) || !form.Totals)
        return false;
    TDnDataSet& p = *form.ParamRecord;
    TBookkeepingTotals& totals = *form.Totals;
    const QDate end = p.GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    if (!end.isValid())
        return false;
    totals.ClearParams();
    accounts(totals);
    if (bySource)
        totals.SetIFinFilter(p.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed());
    totals.LegalEntityId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDURL_")));
    totals.SectorId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDUA_")));
    totals.PeriodStart = QDate(end.year(), 1, 1);
    totals.PeriodEnd = end;
    totals.CalculateTotals(false, true);
    totals.ExtraCondition.clear();
    return !form.Broken && !totals.Cancelled;
}
