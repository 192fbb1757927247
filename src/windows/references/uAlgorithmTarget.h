#pragma once
// The algorithm form that takes references picked in a book's window: while such a form is the
// target, a double click in the first column of the variables' or the algorithms' list puts
// "[code]" or "<code>" into the insertion text and posts the insertion event to the form. The
// target is held weakly: an event for a form that has been closed is never delivered.

#include <QEvent>
#include <QPointer>
#include <QString>

namespace AlgorithmTarget {

inline constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 1224);

// The form that is the insertion target (none: no target).
QPointer<QObject>& Window();
// The text waiting to be inserted.
QString& InsertText();

// The reference a picked row of a book gives: "[code]" for a variable, "<code>" for an algorithm;
// empty for any other book.
QString ReferenceText(const QString& tableKey, const QString& code);

// Puts the reference of the picked row into the insertion text and posts the event to the target;
// false (nothing posted) when there is no target or the book holds neither variables nor algorithms.
bool Pick(const QString& tableKey, const QString& code);

}  // namespace AlgorithmTarget
