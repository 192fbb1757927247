#pragma once
// TDNReport: the one concrete report. It maps every report key to its stored parameter set and
// selects the key's record in it, declares the key's named values, fills the common values of
// every report (source of finance, executor, period) and dispatches to the fill routine of the
// key. The fill routines of the report families register themselves by name; the table of which
// key runs which routine is fixed here. A key whose routine has not been registered shows the
// template with the common values only.

#include "reports/workbook/uDNReportCustom.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TDNReport : public TDNReportCustom
{
    Q_OBJECT
public:
    TDNReport(QObject* owner, const QString& reportKey, const QString& title, int connectId, bool preset);

    void DefinePrintValues(const QString& printFormKey) override;
    void FillReport() override;

    // A drill-down into another report: the report is created, setParams writes its parameter
    // record in memory, and it runs hidden at once under a window name of its own; its parameters
    // are never written back. True when the report ran (its hidden form then frees it).
    // With newRecord the parameters are written into a new record (defaults elsewhere) instead of
    // the report's stored one.
    static bool RunBatch(const QString& reportKey, const QString& title, int connectId,
                         const std::function<void(TDnDataSet& params)>& setParams, bool newRecord = false);

    // ---- the tables of the engine ----
    // The parameter set of a report key (the key itself when it shares none).
    static QString ParamSetOf(const QString& reportKey);
    // The selection condition of the parameter record; empty for none.
    static QString RecordCondition(const QString& reportKey, const QString& paramSetKey, int connectId);
    // The fill routine of a report key; empty when the key has none.
    static QString FillRoutineOf(const QString& reportKey);
    // Every report key of the dispatch table.
    static QStringList DispatchKeys();

    // ---- registration by the report families ----
    using TFillRoutine = std::function<void(TDNReport&)>;
    // The routine comes with the template sections it outputs and the named values it sets besides
    // its keys' value lists (what the check of stored templates allows).
    static void RegisterFillRoutine(const QString& routineName, TFillRoutine routine,
                                    const QStringList& sections = {}, const QStringList& values = {});
    static bool IsFillRoutineRegistered(const QString& routineName);
    // The sections and the named values a template of the key may use.
    static QStringList TemplateSectionsOf(const QString& reportKey);
    // The report key whose routine opens a template by its fixed name (a second book of the
    // report); any other key is its own.
    static QString HostReportKey(const QString& templateKey);
    static QStringList TemplateValuesOf(const QString& reportKey);
    // The named values of report keys (the first list that reaches a report's table wins).
    static void RegisterPrintValues(const QStringList& reportKeys, const QStringList& names);
    static QStringList PrintValueNames(const QString& reportKey, bool* listed = nullptr);

    // ---- the shared fill routines ----
    void SetCellText(const QString& name, const QString& code, bool indent);
    void AccountLineText(const QString& fieldKey, QString& line);
    void SetSourceName(const QString& code);
    void SetCurrencyValues(int currencyId);
    void SetAdministratorValues(int legalEntityId);
    void AccountCodeText(const QString& code, QString& text);
    void FormatBudgetAccountCode(const QString& code, QString& text);
    void ParentAccountCode(int accountId, QString& code);
    void SetSignatures(int legalEntityId);

    // The balances and turnover of a journal's account that its parameter form computes (in the
    // accounting currency and in the journal's currency).
    double OpeningBalance = 0, OpeningBalanceCur = 0, ClosingBalance = 0, ClosingBalanceCur = 0, Turnover = 0,
           TurnoverCur = 0;

    // The fill routine that ran in the last FillReport (empty for none).
    QString LastRoutine;

protected:
    void OpenParameterRecord();
    // A record without a period (the zero date) gets the current month.
    void ProposeCurrentMonth();
    // A field of a reference record by id; the type default when the record is missing.
    cds::Value ReferenceField(const QString& tableKey, int id, const QString& fieldKey);
    // Writes a named value into the book.
    void Put(const QString& name, const QString& value, const QString& mode = QString());
};
