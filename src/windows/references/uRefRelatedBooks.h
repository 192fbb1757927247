#pragma once
// The books and windows the reference-book window opens from its current row: the books related
// to particular books (settlement accounts of a legal entity, contracts of a counterparty, entry
// templates of a business operation ...), the books subordinate to an element, the analytics
// books of an account and the book a catalogue row describes. Every such book opens in the window
// "REF_<catalogue id>_": a window of that name already open is brought to the front unchanged.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TReferenceCustom;

namespace RefRelatedBooks {

// One related-book command: its action, caption, the book it opens and the books it is offered for.
struct TRelatedBook
{
    QString Action;
    QString Caption;
    QString Target;
    QStringList OfferedFor;
};
const QList<TRelatedBook>& Commands();
// The book a command opens from a book (the settlement accounts differ for the legal entities).
QString TargetOf(const QString& action, const QString& fromKey);

// Opens a book in its window "REF_<catalogue id>_" with the caption suffix; restrict runs on the
// new book before it opens. The window, or none: when the window was open already (brought to the
// front), the book is unknown or its opening declined (no read right).
QWidget* OpenBookWindow(const QString& tableKey, const QString& captionSuffix,
                        const std::function<void(TReferenceCustom*)>& restrict = {}, const QString& prefix = QStringLiteral("REF"));

// The analytics books of the current account of a chart: the table keys of the books of
// IDSC1_ .. IDSC5_ that are set, in slot order.
QStringList AccountAnalyticsBooks(TReferenceCustom* chart);

}  // namespace RefRelatedBooks
