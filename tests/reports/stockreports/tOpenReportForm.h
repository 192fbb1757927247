#pragma once
// A report's parameter form opened by its menu command, with no choice left from an earlier run (its
// parameter record is kept from run to run): every chooser but the legal entity's empty, any source
// of finance. Null when the command opens no such form.

#include "reports/workbook/uCustomReportForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QSet>

template <typename TForm>
TForm* OpenReportForm(int command)
{
    // The form this command opens, not one an earlier case left open: the order of
    // QApplication::allWidgets() is not the order the widgets were made in.
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<TForm*>(w))
            before.insert(w);
    RunReportByNumber(nullptr, command, 0, false);
    TForm* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TForm*>(w); f && !before.contains(w))
            form = f;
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
