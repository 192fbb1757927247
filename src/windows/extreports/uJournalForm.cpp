/*
 * Holds the journal's dataset and opens its one window. The constructor creates the dataset and
 * sets Loaded, which ShowForm tests before anything else; the window then takes the rows, the
 * filters and SelectedID from here.
 */
#include "windows/extreports/uJournalForm.h"

#include "core/util/uWindowNames.h"
#include "shell/mainwindow/uMDIFormFactory.h"

TJournalForm::TJournalForm(QObject* owner, bool gridLookups, bool allLookups) : TCustomAggregate(owner)
{
    GridLookups = gridLookups;
    AllLookups = allLookups;
    TableKey = QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ");
    WindowName = Code;
    MainDataSet = new TDnDataSet(this, TableKey, -1, gridLookups, allLookups);
    Loaded = MainDataSet->IsReady;
}

TJournalForm::~TJournalForm()
{
    delete MainDataSet;
    MainDataSet = nullptr;
}

bool TJournalForm::ShowForm(int selectedId, const QString& captionSuffix)
{
    if (!Loaded)
        return false;
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), Code).isEmpty())
        return false;
    const QString className = QStringLiteral("TJournalFormForm");
    if (!MDIFormFactory().IsRegistered(className)) {
        ShowObjectNotAvailable(Title);
        return false;
    }
    // Set before the window is created, because the window's constructor reads it to choose the
    // row it opens on.
    SelectedID = selectedId;
    return MDIFormFactory().CreateForm(className, this, Title + captionSuffix, WindowIcon, Code, Code, QString()) !=
           nullptr;
}
