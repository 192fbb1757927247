/*
 * Fills an MDI window with a month calendar set to today's date and sized to fit it. The factory
 * callback builds the form and shows it in the main window, and Escape, caught by an event filter,
 * closes and so frees it.
 */
#include "service/settings/uMonthCalendar.h"

#include "shell/mainwindow/uMDIFormFactory.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

TMonthCalendarForm::TMonthCalendarForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                       QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QString(), QString(), 0, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (ControlBar1)
        ControlBar1->hide();
    ctPanelBottom->hide();
    auto* layout = new QVBoxLayout(ctPanelMain);
    layout->setContentsMargins(0, 0, 0, 0);
    MonthCalendar1 = new QCalendarWidget(ctPanelMain);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setGridVisible(true);
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    MonthCalendar1->installEventFilter(this);
    layout->addWidget(MonthCalendar1);
    // The width grows to the calendar's hint if that is larger: 200 against a hint of 260 gives
    // 260. The height is set to 270 regardless.
    resize(qMax(width(), MonthCalendar1->sizeHint().width()), 270);
}

bool TMonthCalendarForm::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true ends the key's delivery here. The form outlives this call, since
    // delete-on-close is deferred to the event loop.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

void TMonthCalendarForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TMonthCalendarForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TMonthCalendarForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        return form;
    });
}
