/*
 * Tells a form that one of its analytic slots holds an advance invoice. TypeForBook turns the key
 * of the slot's book into one of two event types, and TellAdvanceInvoiceChosen posts that event to
 * the form around the frame.
 */
#include "windows/references/uAdvanceInvoiceEvent.h"

#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "windows/references/uAnalitFrame.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QCoreApplication>

QEvent::Type TAdvanceInvoiceChosenEvent::TypeForBook(const QString& bookKey)
{
    if (bookKey == QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ"))
        return IssuedType;
    if (bookKey == QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ"))
        return ReceivedType;
    return QEvent::None;
}

void TellAdvanceInvoiceChosen(TAnalitFrame* frame, int level)
{
    if (!frame || !frame->Account || level < 1 || level > 5 || frame->AnalitValue(level) == 0)
        return;
    TReference* book = frame->Account->GetSubcontoReference(level);
    const QEvent::Type type = book ? TAdvanceInvoiceChosenEvent::TypeForBook(book->RightsKey) : QEvent::None;
    if (type == QEvent::None)
        return;
    // The form the frame sits on, also inside the main window.
    QWidget* owner = frame->window();
    // The nearest enclosing MDI form wins, because for a form embedded in the main window window()
    // would give the main window instead.
    for (QWidget* w = frame->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<TCustomMDIForm*>(w)) {
            owner = w;
            break;
        }
    // Posted, not sent: the form reacts after the current choice has returned. Qt's queue owns the
    // event and deletes it.
    QCoreApplication::postEvent(owner, new TAdvanceInvoiceChosenEvent(type));
}
