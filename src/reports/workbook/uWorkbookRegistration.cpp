/*
 * Hands both editor windows to their own static Register, table editor first.
 */
#include "reports/workbook/uWorkbookRegistration.h"

#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTextEditorForm.h"

void RegisterWorkbookWindows()
{
    TTableEditorForm::Register();
    TTextEditorForm::Register();
}
