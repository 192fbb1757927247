#pragma once
// The actual quantity of the cards of a register list: FCOL_ of every card the list shows becomes
// the card's end quantity at the end of the day before a date. The balances are recomputed in a
// second register over the same cards whose change log is off, so nothing of the recalculation is
// written; only FCOL_ of the list is, in batches.

#include <QDate>
#include <QString>
#include <functional>

class TRegister;

// The most changes kept pending before they are written.
inline constexpr int ActualQuantityBatch = 60;

// The date typed into the box ("dd.mm.yyyy"); invalid when the text is no date.
QDate ParseActualQuantityDate(const QString& text);

// Fills FCOL_ of the rows of the list register's open data set (its condition and client filter
// select the cards); false when the balances could not be read or the changes not written.
// status receives the progress texts and finally an empty text.
bool FillActualQuantity(TRegister* list, const QDate& date, const std::function<void(const QString&)>& status = {});
