#pragma once
// The revaluation of fixed assets: the revaluation sheet (assets with their book and replacement values
// grouped by account, budget classification code and asset group, with totals), the act (a section per
// account of the form, chosen by the row's account) and the summary sheet with its budget and
// extra-budget totals.

#include <QString>

class TDNReport;

void FillRevaluationSheet(TDNReport& report);
void FillRevaluationAct(TDNReport& report);
void FillRevaluationSummary(TDNReport& report);

// The act's section of an account row: "АМ" for a depreciation account (104...), "БС" otherwise,
// followed by the code without its points.
QString RevaluationActSection(const QString& accountCode);

// Registers the three routines with the report engine, with their sections and values.
void RegisterRevaluationReports();
