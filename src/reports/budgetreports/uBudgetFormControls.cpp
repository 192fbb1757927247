/*
 * Supplies report forms with shared controls and the first steps of a run, all working on the form
 * handed in and mostly through its ParamRecord. Choice frames get an event filter that asks for
 * the current owner whenever the user enters them, so a changed entity needs no notification.
 * Radio groups go the other way: a click writes the parameter field and posts the record. The
 * year's totals are read from that same record, so it must be ready before they can be collected.
 */
#include "reports/budgetreports/uBudgetFormControls.h"

#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"

#include "core/data/uDnDataSet.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>

namespace {

// Pulls the owner at the moment of use. Between a change of owner and the next focus or press, the
// book keeps its former restriction. The frame is the parent, so the filter is deleted with it.
class TOwnerFilter : public QObject
{
public:
    TOwnerFilter(TRefChoiceFrame* frame, std::function<int()> owner) : QObject(frame), FFrame(frame), FOwner(std::move(owner)) {}

    void Apply()
    {
        // An empty std::function throws when called, so FOwner is tested along with the pointers.
        if (!FFrame || !FFrame->Reference || !FOwner)
            return;
        FFrame->Reference->SetOwnerFilter(FOwner());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A press counts besides focus because clicking a widget that already has the focus brings
        // no FocusIn. The filter runs before the widget handles the event, so the book is
        // restricted first, and the event is then passed on.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<TRefChoiceFrame> FFrame;
    std::function<int()> FOwner;
};

}  // namespace

int EntityOwnerOf(TCustomReportForm& form)
{
    if (!ParamRecordReady(form.ParamRecord))
        return -99;
    // An id of 0 is turned into -99 as well, so an empty choice never reaches the filter as owner
    // 0.
    const int entity = RefIdOf(form.ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    return entity != 0 ? entity : -99;
}

void FollowEntityOwner(TCustomReportForm& form, TRefChoiceFrame* frame)
{
    // The lambda lives as long as the frame's filter, so it holds a QPointer and answers -99 once
    // the form is gone.
    QPointer<TCustomReportForm> f(&form);
    FollowOwner(frame, [f] { return f ? EntityOwnerOf(*f) : -99; });
}

void FollowOwner(TRefChoiceFrame* frame, const std::function<int()>& owner)
{
    if (!frame)
        return;
    auto* filter = new TOwnerFilter(frame, owner);
    frame->installEventFilter(filter);
    if (frame->ctDBEdit)
        frame->ctDBEdit->installEventFilter(filter);
    // The edit is skipped because it has the filter already. The isWidgetType test leaves out
    // layouts and the filter object itself, which is a direct child of the frame too.
    for (QObject* button : frame->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly))
        if (button != frame->ctDBEdit && button->isWidgetType())
            button->installEventFilter(filter);
    // Restricts the book at once, before the first focus event.
    filter->Apply();
}

QLabel* ShowEndDateOnly(TCustomReportForm& form)
{
    form.ctBitBtnReset->hide();
    form.ctBitBtnConditions->hide();
    auto* dates = qobject_cast<QHBoxLayout*>(form.ctPanelDate->layout());
    // The two buttons are already hidden by now, so a null result still leaves the form partly
    // changed.
    if (!dates)
        return nullptr;
    // Must run before the new label is created: that one is a direct child of the same panel and
    // would be hidden too.
    for (QLabel* label : form.ctPanelDate->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        label->hide();
    form.ctDBEditBDate->hide();
    auto* label = new QLabel(QStringLiteral("На"), form.ctPanelDate);
    label->setObjectName(QStringLiteral("ctLabelDate"));
    dates->insertWidget(0, label);
    // The edit is taken out of its old place first, so the row then begins with the label at 0 and
    // the end date at 1.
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
    // Runs after ClearParams, which would otherwise drop its settings, and before the assignments
    // below, which overwrite any entity, sector or period it sets.
    accounts(totals);
    if (bySource)
        totals.SetIFinFilter(p.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed());
    totals.LegalEntityId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDURL_")));
    totals.SectorId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDUA_")));
    // An end date of 20.05.2024 gives the period 01.01.2024 to 20.05.2024.
    totals.PeriodStart = QDate(end.year(), 1, 1);
    totals.PeriodEnd = end;
    totals.CalculateTotals(false, true);
    // Totals belongs to the form and is used again, so a condition set by the callback must not
    // reach the next calculation.
    totals.ExtraCondition.clear();
    return !form.Broken && !totals.Cancelled;
}

// The button id is the item's index, and that id as text is the stored value, so reordering items
// changes the meaning of saved records. The box is not put into the panel's layout here; the
// caller places it.
QButtonGroup* NewParamRadioGroup(TCustomReportForm& form, QGroupBox*& box, const char* name, const QString& caption,
                                 const QStringList& items, const QString& field, const std::function<void()>& changed)
{
    box = new QGroupBox(caption, form.ctPanelMain);
    box->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(box);
    auto* buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        button->setObjectName(QString::fromLatin1(name) + QString::number(i));
        buttons->addButton(button, i);
        row->addWidget(button);
    }
    // Text that is not a number reads as 0. With three items, "2" checks the third and "7" falls
    // back to the first; with no items there is no button to check.
    const int stored = ParamText(form.ParamRecord, field).toInt();
    if (QAbstractButton* chosen = buttons->button(stored >= 0 && stored < items.size() ? stored : 0))
        chosen->setChecked(true);
    TCustomReportForm* f = &form;
    QObject::connect(buttons, &QButtonGroup::idClicked, box, [f, field, changed](int id) {
        if (!ParamRecordReady(f->ParamRecord))
            return;
        WriteParam(f->ParamRecord, field, QString::number(id));
        // Posted before the callback, so that `changed` sees the record with the new value.
        f->ParamRecord->Post();
        if (changed)
            changed();
    });
    return buttons;
}

bool StartBudgetRun(TCustomReportForm& form, bool checkPeriod, bool needTotals)
{
    if (checkPeriod && form.IsDateRangeWrong())
        return false;
    // Readiness is tested only after this step, so the result describes the state it leaves
    // behind.
    form.cmdGetReportExecute();
    return form.Report && ParamRecordReady(form.ParamRecord) && form.ReportTable && (!needTotals || form.Totals);
}
