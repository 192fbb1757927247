#pragma once
// What a form receives from an analytics frame after a choice left an element of one of the two
// advance-invoice books in a slot: the issued invoices' book ("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ")
// or the received ones' ("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ"). The form makes or opens the invoice.

#include <QEvent>
#include <QString>

class TAnalitFrame;

class TAdvanceInvoiceChosenEvent : public QEvent
{
public:
    static constexpr QEvent::Type IssuedType = QEvent::Type(QEvent::User + 1131);
    static constexpr QEvent::Type ReceivedType = QEvent::Type(QEvent::User + 1134);
    explicit TAdvanceInvoiceChosenEvent(QEvent::Type type) : QEvent(type) {}
    // The event type for an element of the book; QEvent::None for any other book.
    static QEvent::Type TypeForBook(const QString& bookKey);
};

// Tells the frame's form that the level holds an advance invoice (nothing for another book or an
// empty value).
void TellAdvanceInvoiceChosen(TAnalitFrame* frame, int level);
