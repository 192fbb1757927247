#pragma once
// Bodies of the budget-report envelope for the forms 0503710, 0503725, 0503730, 0503738, 0503766
// and 0503768: each writes its report groups through the report writer and adds to its count.
// A tag whose column part is no number (forms 0503730, 0503768) throws EVNOExportError.

class TVNOEnvelopeValues;
class TVNOReportWriter;
struct TVNOEnvelopeForm;
struct TVNOEnvelopeServices;

#include <QString>

// An account cell: its first character the КВД, the rest the account without its dot; the
// account is characters 2 to 4, ".", then the rest (wholeRest) or characters 5 and 6.
QString VNOAccountCellKvd(const QString& cell);
QString VNOAccountCellAccount(const QString& cell, bool wholeRest);

void WriteVNOEnvelope710(const TVNOEnvelopeValues& values, TVNOReportWriter& w);
// From the form data rows of the journal row; a counterparty that is gone is said and its row
// skipped.
void WriteVNOEnvelope725(const TVNOEnvelopeForm& form, TVNOReportWriter& w, const TVNOEnvelopeServices& services);
void WriteVNOEnvelope730(const TVNOEnvelopeValues& values, TVNOReportWriter& w);
void WriteVNOEnvelope738(const TVNOEnvelopeValues& values, TVNOReportWriter& w);
void WriteVNOEnvelope766(const TVNOEnvelopeValues& values, TVNOReportWriter& w);
void WriteVNOEnvelope768(const TVNOEnvelopeValues& values, TVNOReportWriter& w);

// "гр" and the column number.
QString VNOColumnName(int n);

// A number in the general format: up to 15 significant digits, "." as separator, no trailing
// zeros, never an exponent.
QString VNOGeneralNumber(double value);
