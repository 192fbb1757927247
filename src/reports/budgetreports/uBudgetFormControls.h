#pragma once

#include "reports/ledger/uAccountParamRecord.h"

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
