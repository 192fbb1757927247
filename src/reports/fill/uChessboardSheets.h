#pragma once
// The chessboard sheet (turnovers of debit accounts by credit accounts, the credit accounts spread
// over pages of ten columns with the debit-turnover total after the last) and the monthly turnovers
// of an account by correspondent account. Both shape the template's column sections to the accounts
// of their lists before the rows are output; the amounts come from the in-memory table the parameter
// form hands over as the report's third data set.

#include <QString>

class TDNReport;

// The column of a credit account in the chessboard's table: "C" + the code without points + "_".
QString ChessboardFieldName(const QString& code);

// The id of an account of the chart by its code; 0 when the chart has no such account.
int ChartAccountId(const QString& code);

void FillChessboardSheet(TDNReport& report);
void FillAccountTurnovers(TDNReport& report);

// Registers the routines with the report engine, with their sections and values.
void RegisterChessboardSheets();
