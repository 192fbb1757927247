/*
 * Lets the user pick a month, a year and optionally a child or a group, then fills a monthly sheet
 * from the book of children. The choice of month and year sits in FMonth and FYear, and the change
 * handlers pass it through StoreMonth into the parameter record as a first and a last day.
 * FormCreate opens the book and puts its set in place of the report's table; the destructor undoes
 * that. A run turns the chosen element into a list of ids, filters the shared set by it, builds
 * the report and lifts the filter again.
 */
#include "reports/budgetreports/uR2080RepForm.h"

#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const char* const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

// The day count comes from the date's own month, so leap years need no special case: any day of
// February 2024 gives 29 February 2024.
QDate LastDayOf(const QDate& d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

}  // namespace

TR2080RepForm::TR2080RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

// FReportOwnSet and FHandedSet are QPointers and turn null when their set is deleted, which is how
// the branches tell what is still alive. If the report is gone while its own table remains,
// nothing else here holds that table, so it is deleted.
TR2080RepForm::~TR2080RepForm()
{
    // The report gets its own table back before it is freed, whichever goes first; the book of
    // children keeps no pointer to a set the report freed.
    if (Report && FHandedSet && Report->MainDataSet == FHandedSet.data())
        Report->MainDataSet = FReportOwnSet.data();
    else if (!Report && FReportOwnSet)
        delete FReportOwnSet.data();
    if (FChildren) {
        if (!FHandedSet)
            FChildren->MainDataSet = nullptr;
        delete FChildren;
        FChildren = nullptr;
    }
}

void TR2080RepForm::FormCreate()
{
    ctPanelIFin->hide();
    ctPanelUA->hide();
    ctPanelDate->hide();
    const bool ready = ParamRecordReady(ParamRecord);

    ctPanelPeriod = new QFrame(ctPanelMain);
    ctPanelPeriod->setObjectName(QStringLiteral("ctPanelPeriod"));
    auto* period = new QHBoxLayout(ctPanelPeriod);
    period->setContentsMargins(0, 0, 0, 0);
    ctLabelMonth = new QLabel(QStringLiteral("Месяц:"), ctPanelPeriod);
    ctLabelMonth->setObjectName(QStringLiteral("ctLabelMonth"));
    ctComboBoxMonth = new QComboBox(ctPanelPeriod);
    ctComboBoxMonth->setObjectName(QStringLiteral("ctComboBoxMonth"));
    ctComboBoxMonth->setEditable(false);
    for (const char* month : kMonths)
        ctComboBoxMonth->addItem(QString::fromUtf8(month));
    ctLabelYear = new QLabel(QStringLiteral("Год:"), ctPanelPeriod);
    ctLabelYear->setObjectName(QStringLiteral("ctLabelYear"));
    ctUpDownYear = new QSpinBox(ctPanelPeriod);
    ctUpDownYear->setObjectName(QStringLiteral("ctUpDownYear"));
    ctUpDownYear->setGroupSeparatorShown(false);
    ctUpDownYear->setRange(0, 0);
    ctEditYear = ctUpDownYear->findChild<QLineEdit*>();
    if (ctEditYear)
        ctEditYear->setObjectName(QStringLiteral("ctEditYear"));
    period->addWidget(ctLabelMonth);
    period->addWidget(ctComboBoxMonth, 1);
    period->addWidget(ctLabelYear);
    period->addWidget(ctUpDownYear);

    ctRefChoiceFrameDety = NewPanelChoiceFrame(*this, ctPanelDety, "ctPanelDety", "ctRefChoiceFrameDety", QStringLiteral("Подразделение:"),
                                               QStringLiteral("IDDETY_"), QStringLiteral("СПРАВОЧНИК.ДЕТИ"), true);
    if (ctRefChoiceFrameDety->Reference)
        ctRefChoiceFrameDety->Reference->IncludeGroups(true);
    FollowEntityOwner(*this, ctRefChoiceFrameDety);

    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelPeriod);
        main->addWidget(ctPanelDety);
        main->addStretch(1);
    }

    // The period on whole months: a record without a begin date takes the current month.
    if (ready) {
        QDate begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
        // A date before 1800 counts as missing, just like an invalid one.
        if (!begin.isValid() || begin < QDate(1800, 1, 1)) {
            begin = QDate::currentDate();
            begin = QDate(begin.year(), begin.month(), 1);
            ParamRecord->Edit();
            ParamRecord->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(begin));
            ParamRecord->Post();
        }
        // The end date is compared first, so a record that already ends on the month's last day is
        // not edited and posted again.
        if (ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate() != LastDayOf(begin)) {
            ParamRecord->Edit();
            ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(LastDayOf(begin)));
            ParamRecord->Post();
        }
        FMonth = begin.month();
        FYear = begin.year();
        LoadControls();
    }
    // The controls get their values before the signals are connected, so opening the form does not
    // run the change handlers. The years offered reach ten either side of the stored one: 2024
    // gives 2014 to 2034. Without a ready record FMonth is still 0, and index -1 leaves no month
    // selected.
    ctComboBoxMonth->setCurrentIndex(FMonth - 1);
    ctUpDownYear->setRange(FYear - 10, FYear + 10);
    ctUpDownYear->setValue(FYear);
    connect(ctComboBoxMonth, &QComboBox::currentIndexChanged, this, [this] { ctComboBoxMonthChange(); });
    connect(ctUpDownYear, &QSpinBox::valueChanged, this, [this](int value) { ctUpDownYearChangingEx(value); });

    // The children, by name, stand in for the report's table.
    FChildren = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ДЕТИ"));
    if (FChildren->MainDataSet && Report) {
        TDnDataSet* children = FChildren->MainDataSet;
        if (children->Open()) {
            children->SetIndexFields(QStringLiteral("_DESCR_"));
            // The report's own table must be remembered before MainDataSet is overwritten, since
            // the destructor puts it back from this pointer. If the book does not open, FHandedSet
            // stays null and a run builds nothing.
            FReportOwnSet = Report->MainDataSet;
            FHandedSet = children;
            Report->MainDataSet = children;
        }
    }
}

void TR2080RepForm::ctComboBoxMonthChange()
{
    // The list counts from 0 and months from 1; an empty selection (-1) becomes 0 and is ignored.
    const int month = ctComboBoxMonth->currentIndex() + 1;
    if (month < 1 || month == FMonth)
        return;
    FMonth = month;
    StoreMonth();
}

void TR2080RepForm::ctUpDownYearChangingEx(int value)
{
    if (value == FYear)
        return;
    FYear = value;
    StoreMonth();
}

// Both dates go into the record in one edit, so it never holds the start of one month with the end
// of another. Month 2 of 2024 is stored as 1 and 29 February. Nothing is written when the record
// already begins on that first day.
void TR2080RepForm::StoreMonth()
{
    if (!ParamRecordReady(ParamRecord) || FMonth < 1 || FMonth > 12)
        return;
    const QDate first(FYear, FMonth, 1);
    if (!first.isValid() || ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate() == first)
        return;
    ParamRecord->Edit();
    ParamRecord->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(first));
    ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(LastDayOf(first)));
    ParamRecord->Post();
    // The hidden period edits follow, so that the start of a run writes back the same period.
    LoadControls();
}

void TR2080RepForm::ctRefChoiceFrameDetyEnter()
{
    if (ctRefChoiceFrameDety->Reference)
        ctRefChoiceFrameDety->Reference->SetOwnerFilter(EntityOwnerOf(*this));
}

// An empty result means no restriction, a single id means one child, and a list means the children
// found at any depth under a group. The caller puts the text straight into an "in (...)" filter.
QString TR2080RepForm::ChildCondition()
{
    if (!ParamRecordReady(ParamRecord) || !FHandedSet)
        return QString();
    const int chosen = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDDETY_")));
    if (chosen == 0)
        return QString();
    // The book's rows: each one's group and whether it is a group.
    TDnDataSet& set = *FHandedSet;
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    QHash<int, int> parentOf;
    QSet<int> groups;
    // The hash and the set have no stable order, so the ids are also kept in the order of the
    // book's rows.
    QList<int> order;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        parentOf.insert(id, RefIdOf(set.GetFieldValue(QStringLiteral("_PARENT_"))));
        if (set.GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QStringLiteral("0"))
            groups.insert(id);
        order.append(id);
    }
    // An element not marked as a group, or not found among the rows, stands for itself.
    if (!groups.contains(chosen))
        return QString::number(chosen);
    QStringList ids;
    for (int id : order) {
        if (groups.contains(id))
            continue;
        // Up the groups, never round a loop of bad data.
        QSet<int> seen;
        // Each child climbs from its parent towards the root, where an absent parent reads as 0
        // and ends the climb. With group 12 inside group 10, child 31 in 12 and child 40 in 10,
        // choosing 10 gives "31,40": 31 passes 12 and then meets 10, 40 meets it at once.
        for (int p = parentOf.value(id); p != 0 && !seen.contains(p); p = parentOf.value(p)) {
            if (p == chosen) {
                ids.append(QString::number(id));
                break;
            }
            seen.insert(p);
        }
    }
    // A group without children selects none.
    return ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(','));
}

void TR2080RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// The base run comes first, and the report is checked only after it. ChildCondition must read the
// book before the filter is set, because it needs the rows of groups as well as those of children.
void TR2080RepForm::cmdGetReportExecute()
{
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !FHandedSet)
        return;
    const QString condition = ChildCondition();
    if (!condition.isEmpty())
        FHandedSet->SetFilter(QStringLiteral("(ID_ in (") + condition + QStringLiteral("))"));
    Report->BuildReport(true);
    // The set outlives the run, so the filter is lifted for the next one. The pointer is tested
    // again because the set may have been deleted during the build.
    if (FHandedSet)
        FHandedSet->SetFilter(QString());
}
