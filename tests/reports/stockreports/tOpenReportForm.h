#pragma once
// A report's parameter form opened by its menu command, with no choice left from an earlier run (its
// parameter record is kept from run to run): every chooser but the legal entity's empty, any source
// of finance. Null when the command opens no such form.

#include "reports/fill/tOpenedForm.h"
#include "reports/workbook/uCustomReportForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QComboBox>

template <typename TForm>
TForm* OpenReportForm(int command)
{
    TForm* form = OpenedForm<TForm>([command] { RunReportByNumber(nullptr, command, 0, false); });
    if (!form)
        return nullptr;
    for (TRefChoiceFrame* frame : form->template findChildren<TRefChoiceFrame*>())
        if (frame != form->ctRefChoiceFrameURL && frame->DataSet())
            frame->TakeFoundElement(0);
    const int any = form->ctDBComboBoxIFin->findText(QString());
    if (any >= 0)
        form->ctDBComboBoxIFin->setCurrentIndex(any);
    return form;
}
