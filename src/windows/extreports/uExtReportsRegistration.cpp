#include "windows/extreports/uExtReportsRegistration.h"

#include "core/data/uDataContext.h"
#include "core/util/uMessageBox.h"
#include "reports/vno/uVNOJournalRows.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/extreports/uJournalForm.h"
#include "windows/extreports/uR2130RepForm.h"
#include "windows/extreports/uR9001RepFrom.h"
#include "windows/extreports/uVNODataForm.h"
#include "windows/extreports/uJournalFormForm.h"
#include "windows/journals/uInterchange.h"

namespace {


// TVNOReport.ShowForm: modes 1 and 2 need the row; 4 makes a new row of the form and 5 a copy of
// the row, with the journal's legal entity and sector (the user's default one when it shows all).
bool ShowExternalReport(TVNOReport& report, int mode)
{
    auto* journal = qobject_cast<TJournalForm*>(report.parent());
    if (report.ReportName == QLatin1String("REP9001")) {
        // The consolidated report's row lives in its window only: made from the report's parameters.
        if (TShellServices* shell = ShellServices(); shell && !shell->CheckReadAccess(QStringLiteral("ОТЧЕТ.ДИ_ВНО")))
            return false;
        report.JournalRowId = 0;
    } else if (mode == 1 || mode == 2) {
        TVNOJournalRow row;
        if (report.JournalRowId == 0 || !LoadVNOJournalRow(report.JournalRowId, row)) {
            ShowMessageBox(QStringLiteral("Ошибка доступа к отчету!\rОбновите выборку!"), QStringLiteral("Отчет"),
                           MB_ICONERROR);
            return false;
        }
    } else if (mode == 4 || mode == 5) {
        TDnDataContext* ctx = DnDataContext();
        TVNOJournalRows rows;
        rows.OutputDir = VNOOutputFormsDir();
        const int legalEntity = journal ? journal->LegalEntityFilter : -1;
        const int sector = journal ? journal->SectorFilter : -1;
        rows.LegalEntity = legalEntity > 0 ? legalEntity : (ctx ? ctx->DefaultLegalEntity() : 0);
        rows.Sector = sector > 0 ? sector : 0;
        const int id = mode == 4 ? rows.Insert(report.FormId) : rows.Copy(report.JournalRowId);
        if (id == 0) {
            ShowMessageBox(rows.Error, QStringLiteral("Отчет"), MB_ICONERROR);
            return false;
        }
        report.JournalRowId = id;
    } else {
        return false;
    }
    const QString windowClass = TFormVNOReportFactory::ClassOfKey(QStringLiteral("et") + report.ReportName +
                                                                 QStringLiteral("RepForm"));
    if (!MDIFormFactory().IsRegistered(windowClass)) {
        // Without the form's window a new or copied row stays in the journal for the user to fill
        // in there; an existing one cannot be opened.
        if (mode == 4 || mode == 5)
            return true;
        ShowObjectNotAvailable(QStringLiteral("Окно формы отчетности"));
        return false;
    }
    QWidget* window = MDIFormFactory().CreateForm(windowClass, &report, report.ReportName, report.WindowIcon,
                                                  report.WindowName, QStringLiteral("VNO_"), QString());
    report.WindowHandle = window;
    if (auto* form = qobject_cast<TCustomVNOReportForm*>(window)) {
        form->OwnerJournal = journal;
        // An opened row keeps its form: only the form's own card can be opened from the chooser.
        if (mode == 1) {
            form->FormLocked = true;
            form->ApplicationEvents1Idle();
        }
    }
    return window != nullptr;
}

}  // namespace

void RegisterExternalReporting()
{
    TJournalFormForm::Install();
    TVNODataForm::Install();
    MDIFormFactory().Register(QStringLiteral("TR2130RepForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* report = qobject_cast<TVNOReport*>(p.Owner);
        if (!report)
            return nullptr;
        auto* form = new TR2130RepForm(report, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
    MDIFormFactory().Register(QStringLiteral("TR9001RepFrom"), [](const TMDIFormParams& p) -> QWidget* {
        auto* report = qobject_cast<TVNOReport*>(p.Owner);
        if (!report)
            return nullptr;
        auto* form = new TR9001RepFrom(report, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
    TVNOReport::Route() = ShowExternalReport;
    TVNOReport::Build9001Route() = ShowReport9001;
    TObjectKind kind;
    kind.Create = [](const TOpenRequest& r) -> QObject* {
        // The journal opens for a user who may read it.
        if (!ShellServices()->CheckReadAccess(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ")))
            return nullptr;
        return new TJournalForm(r.Owner, true, false);
    };
    kind.IsReady = [](QObject* o) {
        auto* journal = qobject_cast<TJournalForm*>(o);
        return journal && journal->Loaded;
    };
    kind.WindowName = [](QObject* o) {
        auto* journal = qobject_cast<TJournalForm*>(o);
        return journal ? journal->Code : QString();
    };
    kind.SetImageIndex = [](QObject* o, int index) {
        if (auto* journal = qobject_cast<TJournalForm*>(o))
            journal->WindowIcon = index;
    };
    kind.Show = [](QObject* o, const TOpenRequest&) {
        auto* journal = qobject_cast<TJournalForm*>(o);
        return journal && journal->ShowForm(-1);
    };
    RegisterObjectKind(QStringLiteral("TJournalForm"), kind);
}
