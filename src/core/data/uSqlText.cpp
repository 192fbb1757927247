/*
 * Turns single values into pieces of condition text. Value chooses the form by the value's kind
 * and leaves the writing to Number and Quote; InList joins what Value gives.
 */
#include "core/data/uSqlText.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace SqlText {

QString Quote(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString Number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Below 1e15 a whole double converts to qint64 exactly and is written without a point.
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 12);
    // 0.1 is written as 0.100000000000 and cut back to 0.1. For a whole value of 1e15 or more the
    // point stops the cutting, so the zeros before it stay.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString Value(const cds::Value& value, bool* isNull)
{
    if (isNull)
        *isNull = value.isNull();
    switch (value.kind()) {
    case cds::Value::Kind::Null:
        return {};
    case cds::Value::Kind::Int:
        return QString::number(value.rawInt());
    case cds::Value::Kind::Float:
        return Number(value.rawFloat());
    case cds::Value::Kind::Bool:
        return Quote(value.rawBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case cds::Value::Kind::Date:
    case cds::Value::Kind::DateTime:
        return Quote(value.toDate().toString(QStringLiteral("dd.MM.yyyy")));
    case cds::Value::Kind::Text:
        break;
    }
    return Quote(value.toString());
}

QString Nothing()
{
    return QStringLiteral("(1=0)");
}

QString InList(const QString& column, const QList<cds::Value>& values)
{
    QStringList items;
    for (const cds::Value& v : values) {
        // Nulls are left out, and a list of nothing but nulls ends as the condition that selects
        // no row.
        bool isNull = false;
        const QString text = Value(v, &isNull);
        if (!isNull)
            items << text;
    }
    if (items.isEmpty())
        return Nothing();
    return QStringLiteral("(") + column + QStringLiteral(" in (") + items.join(QLatin1Char(','))
           + QStringLiteral("))");
}

} // namespace SqlText
