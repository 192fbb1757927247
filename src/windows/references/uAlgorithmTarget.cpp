/*
 * Holds one insertion target and one pending text for the whole program. Pick forms the bracketed
 * reference, stores it and posts an event to the target.
 */
#include "windows/references/uAlgorithmTarget.h"

#include <QCoreApplication>

namespace AlgorithmTarget {

QPointer<QObject>& Window()
{
    static QPointer<QObject> window;
    return window;
}

QString& InsertText()
{
    static QString text;
    return text;
}

QString ReferenceText(const QString& tableKey, const QString& code)
{
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"))
        return QLatin1Char('[') + code + QLatin1Char(']');
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"))
        return QLatin1Char('<') + code + QLatin1Char('>');
    return QString();
}

bool Pick(const QString& tableKey, const QString& code)
{
    QObject* target = Window();
    const QString text = ReferenceText(tableKey, code);
    if (!target || text.isEmpty())
        return false;
    // The event carries no text, so the text must be in place before posting; a later pick
    // overwrites it.
    InsertText() = text;
    QCoreApplication::postEvent(target, new QEvent(EventType));
    return true;
}

}  // namespace AlgorithmTarget
