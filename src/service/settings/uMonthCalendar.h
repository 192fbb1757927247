#pragma once
// TMonthCalendarForm: "Календарь", a month calendar on today's date filling the window.

#include "shell/mdi/uCustomMDIForm.h"

class QCalendarWidget;

class TMonthCalendarForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TMonthCalendarForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                       QWidget* parent = nullptr);

    QCalendarWidget* MonthCalendar1 = nullptr;

    static void Register();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
