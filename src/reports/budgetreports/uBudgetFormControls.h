#pragma once

#include "reports/ledger/uAccountParamRecord.h"

#include <QStringList>

#include <functional>

// The controls of the budget report forms: the date of a report on a date; the choice frames,
// each on a panel of its own; a choice frame whose
// book offers only the elements of the legal entity chosen in the report form
// (the children of an institution, its personal accounts): whenever the frame is entered, its book
// is restricted to that entity as owner, or to nothing while no entity is chosen.

class TCustomReportForm;
class TRefChoiceFrame;

// The owner the frame's book is restricted to: the entity's id, or -99 (matches nothing).
int EntityOwnerOf(TCustomReportForm& form);
// Restricts the frame's book now and every time the frame's edit or choice button takes the focus.
void FollowEntityOwner(TCustomReportForm& form, TRefChoiceFrame* frame);
// The same with the owner another choice gives (-99: nothing).
void FollowOwner(TRefChoiceFrame* frame, const std::function<int()>& owner);

class QFrame;
class QString;


class QLabel;

// The form of a report "on a date": the buttons "Сброс" and "Настройка" hidden, the label "На" and
// the end date in the begin date's place, the begin date and the period's labels hidden; the new
// label.
QLabel* ShowEndDateOnly(TCustomReportForm& form);

class TBookkeepingTotals;

// The totals of the year up to the record's end date with the entries collected: cleared, then
// `accounts` sets what they select, then the legal entity and sector of the record and, when
// asked, its source of finance. False when the record has no end date or the run was broken.
bool CollectYearEntries(TCustomReportForm& form, bool bySource, const std::function<void(TBookkeepingTotals&)>& accounts);

class QButtonGroup;
class QGroupBox;

// A radio group of the form bound to a field of its parameter record: its items valued "0", "1",
// ... in their order and laid out in one row, the item of the record's value chosen (the first one
// for another value); a click writes the value, posts the record and runs `changed`. The group box
// is returned in `box`.
QButtonGroup* NewParamRadioGroup(TCustomReportForm& form, QGroupBox*& box, const char* name, const QString& caption,
                                 const QStringList& items, const QString& field, const std::function<void()>& changed);

// The start of a run of a budget report form: the period checked when asked ("Неверно задан
// диапазон дат!" for one that ends before it begins), then the base's step. False when nothing is
// to run: a wrong period, no report, parameter record or report table, or, when asked for, no totals.
bool StartBudgetRun(TCustomReportForm& form, bool checkPeriod, bool needTotals);
