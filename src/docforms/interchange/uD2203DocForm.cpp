/*
 * Puts up a document window whose rows are viewed but not edited one by one, and which can load a
 * file, clear its table and build a report. The constructor sets the base form's switches, lets
 * SetUpFrame build the commands and then takes the row editing away. The idle override turns
 * editing off after the base pass, so whatever the base decided does not last. The report takes
 * its period, institution and form from the document itself.
 */
#include "docforms/interchange/uD2203DocForm.h"

#include "engine/documents/uDocument.h"
#include "windows/journals/uInterchange.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uWindowNames.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QTabWidget>

TD2203DocForm::TD2203DocForm(const TDocFormParams& params, QWidget* parent) : TInterchangeDocForm(params, parent)
{
    LoadNeedsHeadOrganisation = false;
    ShowLoadReason = false;
    PrintRunsReport = true;
    AddInstitutionPanel();
    if (ctPanelKAG)
        ctPanelKAG->show();
    SetUpFrame({LoadCommand(QStringLiteral("Загрузить данные из файла")), ClearTableCommand(), ReportCommand()});
    // The rows are only looked at: the row page's tab is hidden and the grid opens nothing.
    if (ctPageControl && RowPageIndex < ctPageControl->count())
        ctPageControl->setTabVisible(RowPageIndex, false);
    // With nullptr in place of a slot, every connection from this signal to the action is cut; the
    // action itself stays.
    if (ctDBGrid && cmdCustomEdit)
        disconnect(ctDBGrid, &QAbstractItemView::doubleClicked, cmdCustomEdit, nullptr);
    ApplicationEvents1Idle();
}

TD2203DocForm::~TD2203DocForm()
{
    ReleaseFocus(this);
}

void TD2203DocForm::ApplicationEvents1Idle()
{
    TInterchangeDocForm::ApplicationEvents1Idle();
    if (Commands)
        if (QAction* edit = Commands->Action(QStringLiteral("cmdCustomEdit")))
            edit->setEnabled(false);
    if (cmdCustomEdit)
        cmdCustomEdit->setEnabled(false);
}

void TD2203DocForm::cmdGetReportExecute()
{
    if (!Document || !Document->JournalRecord || !IsActiveWindow())
        return;
    if (ActivateOpenWindow(QStringLiteral("VNOREPORT"), QStringLiteral("0"), QString(), QString()).isEmpty())
        return;
    // For a document of kind ДИ_ВНО the last argument reads ОТЧЕТ.ДИ_ВНО.
    TVNOReport report(this, 0, 0, QStringLiteral("REP9001"), QStringLiteral("ОТЧЕТ.") + Document->Kind);
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // Both ends of the period are the document's own date, and a document without rows passes 0 as
    // the form.
    report.Record = {{QStringLiteral("BDATE_"), date},
                     {QStringLiteral("EDATE_"), date},
                     {QStringLiteral("IDKAG_"), RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_")))},
                     {QStringLiteral("IDFORM_"), Document->Rows && Document->Rows->RecordCount() > 0
                                                     ? RefIdOf(Document->Rows->GetFieldValue(QStringLiteral("_IDFORM_")))
                                                     : 0}};
    report.Build9001(Document->JournalRecord, Document->Rows);
}
