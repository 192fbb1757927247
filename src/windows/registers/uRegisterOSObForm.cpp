/*
 * Lets the user delete rows from the movement list of a fixed-asset card. The constructor settles
 * the write right once, the idle step combines it with the current row to enable or disable
 * cmdDelete, and the command marks the row, applies the change and brings the grid back in line
 * with the rows.
 */
#include "windows/registers/uRegisterOSObForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "engine/registers/uRegisterOb.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>

TRegisterOSObForm::TRegisterOSObForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                     const QString& windowName, const QString& saveFormName, QWidget* parent)
    : TRegisterObForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, parent)
{
    TReferenceServices* services = ReferenceServices();
    // Without reference services the right counts as granted. It is asked only here, so a right
    // changed later does not reach a window already open.
    WriteRight = !services || services->HasWriteRight(QStringLiteral("РЕГИСТР.ОС"));
    connect(cmdDelete, &QAction::triggered, this, &TRegisterOSObForm::cmdDeleteExecute);
    ApplicationEvents1Idle();
}

bool TRegisterOSObForm::CanDeleteCurrent() const
{
    if (!WriteRight || !GridDataSet || !GridDataSet->ctClientDataSet1->Active() || GridDataSet->ctClientDataSet1->IsEmpty())
        return false;
    // An id of 0 marks a state record: a row with _IDDOC_ 0 may go, one with 57 may not.
    return RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_IDDOC_"))) == 0;
}

void TRegisterOSObForm::ApplicationEvents1Idle()
{
    TRegisterObForm::ApplicationEvents1Idle();
    if (cmdDelete)
        cmdDelete->setEnabled(CanDeleteCurrent());
}

void TRegisterOSObForm::cmdDeleteExecute()
{
    // The rule is checked again here: the command may come before the idle step has run.
    if (!CanDeleteCurrent())
        return;
    if (ShowMessageBox(QStringLiteral("Удалить информацию?"), QStringLiteral("Режим удаления"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    cds::ClientDataSet* rows = GridDataSet->ctClientDataSet1;
    bool ok = false;
    try {
        // The rows are kept read-only, so the lock is lifted just for this change. An exception
        // only clears ok, which lets the lines below lock the rows again in either case.
        rows->SetReadOnly(false);
        ok = GridDataSet->MarkDeleted(QStringLiteral("1"), true) && GridDataSet->ApplyUpdates();
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        GridDataSet->CancelUpdates();
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), QStringLiteral("Режим удаления"), MB_ICONERROR);
    }
    rows->SetReadOnly(true);
    ctDBGrid->SyncFromDataSet();
}
