/*
 * Connects the reports to the running program. RegisterReports has the report units enter their
 * fill routines, tells the object runner how to create and show a TDNReport, and supplies a
 * general parameter form for reports that have none of their own. A report can also be started
 * from a link: the hook set on the console passes the key and the name=value pairs to
 * OpenReportByLink, which copies the accepted ones into the report's parameters and runs it as a
 * batch.
 */
#include "reports/uReportsRegistration.h"

#include "reports/uAccountAnalyses.h"
#include "reports/uAccountCards.h"
#include "reports/uOperationsJournals.h"
#include "reports/uCashJournals.h"
#include "reports/uChessboardSheets.h"
#include "reports/uDNReport.h"
#include "reports/uGeneralLedgers.h"
#include "reports/uJournalOrders.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "workbook/uCustomReportForm.h"
#include "workbook/uFormReportFactory.h"
#include "core/data/uDnDataSet.h"
#include "shell/console/uAppConsole.h"
#include "reports/uTurnoverBalanceSheets.h"
#include "reports/uStockMovementSheets.h"
#include "reports/uStockSheets.h"
#include "reports/uCashStocktaking.h"
#include "reports/uFixedAssetStatements.h"
#include "reports/uStocktakingLists.h"
#include "shell/mainwindow/uObjectRunner.h"

void RegisterReports()
{
    RegisterTurnoverBalanceSheets();
    RegisterAccountAnalyses();
    RegisterAccountCards();
    RegisterOperationsJournals();
    RegisterCashJournals();
    RegisterChessboardSheets();
    RegisterGeneralLedgers();
    RegisterJournalOrders();
    RegisterStockSheets();
    RegisterStockMovementSheets();
    RegisterStocktakingLists();
    RegisterFixedAssetStatements();
    RegisterCashStocktaking();
    TObjectKind kind;
    // The runner handles plain QObject pointers, so the callbacks below cast back to TDNReport. An
    // object of another class counts as not ready and not shown.
    kind.Create = [](const TOpenRequest& r) -> QObject* {
        return new TDNReport(r.Owner, r.Key, r.Title, r.ConnectId, false);
    };
    kind.IsReady = [](QObject* o) {
        auto* report = qobject_cast<TDNReport*>(o);
        return report && report->Ready;
    };
    kind.WindowName = [](QObject*) { return QString(); };   // the report's Execute looks for its own window
    kind.SetImageIndex = [](QObject* o, int index) {
        if (auto* report = qobject_cast<TDNReport*>(o))
            report->ImageIndex = index;
    };
    // A report whose Execute created no form is freed by the runner.
    kind.Show = [](QObject* o, const TOpenRequest&) {
        auto* report = qobject_cast<TDNReport*>(o);
        return report && report->Execute(QString(), false);
    };
    RegisterObjectKind(QStringLiteral("TDNReport"), kind);
    // A report whose fill routine is installed but whose own parameter form is not opens in the
    // parameter form base: period, legal entity and source, built over its report table.
    FormReportFactory().FallbackCreator = [](TDNReportCustom* report) -> TMDIFormCreator {
        // The empty creator means there is no fallback for this report. The test runs at each
        // request, so it sees routines registered after this point too.
        if (!TDNReport::IsFillRoutineRegistered(TDNReport::FillRoutineOf(report->ReportKey)))
            return {};
        // The returned creator captures nothing, so it does not depend on the report object
        // staying alive.
        return [](const TMDIFormParams& p) -> QWidget* {
            auto* form = new TCustomReportForm(p);
            TCustomReportForm::ShowForm(form);
            return form;
        };
    };
}

bool OpenReportByLink(const QString& reportKey, const QStringList& pairs)
{
    // The pairs are captured by reference, so the callback may be used only while this call is
    // running.
    return TDNReport::RunBatch(reportKey, reportKey, 0, [&pairs](TDnDataSet& params) {
        // Fields are looked up by their bare name, such as IDURL_, but written with a leading
        // underscore, as _IDURL_. Testing first lets one link serve reports with different
        // parameter tables.
        auto has = [&params](const QString& column) { return params.ctClientDataSet1->FindField(column) != nullptr; };
        for (const QString& pair : pairs) {
            // The split is at the first equals sign, so "idacc_=5=6" gives the name IDACC_ and the
            // value "5=6". Names are trimmed and upper-cased; the value is kept as written.
            const QString name = pair.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
            const QString value = pair.section(QLatin1Char('='), 1);
            if (name.startsWith(QStringLiteral("FORM")))
                continue;
            if (name == QStringLiteral("BDATE_") || name == QStringLiteral("EDATE_")) {
                if (has(name))
                    params.SetFieldValue(QLatin1Char('_') + name, cds::Value(QDate::fromString(value.trimmed(), QStringLiteral("dd.MM.yyyy"))));
            } else if (name == QStringLiteral("IDJOURNAL_")) {
                // The link's name for the journal differs from the column's: IDJOURNAL_ is stored
                // in _IDJE_.
                if (has(QStringLiteral("IDJE_")))
                    params.SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(value));
            } else if (name.startsWith(QStringLiteral("IDANL")) && name.size() == 7 && name.at(5) >= u'1' && name.at(5) <= u'5') {
                if (!has(name))
                    continue;
                params.SetFieldValue(QLatin1Char('_') + name, cds::Value(value));
                // An analytic object takes effect together with its filter flag. IDANL3_=42 sets
                // _IDANL3_ to 42 and _ISFILTER3_ to "1", while IDANL3_=0 sets the id and leaves
                // the flag as it was.
                const QString filter = QStringLiteral("ISFILTER") + name.at(5) + QLatin1Char('_');
                if (value.trimmed() != QStringLiteral("0") && has(filter))
                    params.SetFieldValue(QLatin1Char('_') + filter, cds::Value(QStringLiteral("1")));
            } else if (QStringList{QStringLiteral("IDURL_"), QStringLiteral("IDUA_"), QStringLiteral("IFIN_"),
                                   QStringLiteral("IDACC_")}
                           .contains(name)) {
                // Only the four names listed in this branch get here; a name that fits no branch
                // is ignored without a message.
                if (has(name))
                    params.SetFieldValue(QLatin1Char('_') + name, cds::Value(value));
            }
        }
    }, true);
}

void InstallReportLinks(TAppConsole& console)
{
    // The hook returns nothing, so the result of OpenReportByLink is dropped and the console does
    // not learn whether the report ran.
    console.OpenReportByLinkHook = [](const QString& reportKey, const QStringList& pairs) {
        OpenReportByLink(reportKey, pairs);
    };
}
