#pragma once
// The journal of the entries that carry the 2009 opening balances of the bookkeeping totals over to
// the accounts of the new chart ("JURENT30"): two entry lines per balance, shown in the spreadsheet
// editor. Nothing is posted or stored.

class DnF1Book;
class TBookkeepingTotals;

// Fills the workbook from the register rows the totals object holds; none when the template is
// missing or an account has no operation-code setting (the operation then stops without a book).
DnF1Book* FillNewChartOpeningEntries(TBookkeepingTotals* totals);
// Fills and shows the workbook ("Журнал проводок").
void BuildNewChartOpeningEntries(TBookkeepingTotals* totals);
