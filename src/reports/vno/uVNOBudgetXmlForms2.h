#pragma once
// Bodies of the budget-report envelope for the forms 0503769 (debtor and creditor debts, up to two
// report groups), 0503773, 0503779 and 0521298.

class TVNOEnvelopeValues;
class TVNOReportWriter;
struct TVNOEnvelopeForm;

void WriteVNOEnvelope769(const TVNOEnvelopeValues& values, TVNOReportWriter& w);
void WriteVNOEnvelope773(const TVNOEnvelopeForm& form, const TVNOEnvelopeValues& values, TVNOReportWriter& w);
void WriteVNOEnvelope779(const TVNOEnvelopeForm& form, const TVNOEnvelopeValues& values, TVNOReportWriter& w);
void WriteVNOEnvelope298(const TVNOEnvelopeValues& values, TVNOReportWriter& w);
