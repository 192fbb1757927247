/*
 * Holds a typed number to the minimum and maximum that its data set field carries. Accept turns
 * the text of a changed edit into a number, Refusal compares it and words the message, and both
 * rest on Bounds, which reads the limits from the field. Nothing here writes to the data set: a
 * refused edit is only marked unmodified and shown again through the caller's callback.
 */
#include "docforms/base/uColumnRange.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"

#include <QLineEdit>

namespace ColumnRange {

namespace {

cds::Field* NumericField(TDnDataSet* set, const QString& key)
{
    // The key has a leading underscore that the field name lacks: "_DOCSUM_" is looked up as
    // "DOCSUM_".
    cds::Field* f = set ? set->ctClientDataSet1->FindField(key.mid(1)) : nullptr;
    return f && cds::IsNumericType(f->DataType()) ? f : nullptr;
}

}  // namespace

bool Bounds(TDnDataSet* set, const QString& key, double& low, double& high)
{
    const cds::Field* f = NumericField(set, key);
    if (!f || (f->minValue.isNull() && f->maxValue.isNull()))
        return false;
    // A side without a limit gets 1e300, so a caller compares both sides without asking which one
    // is set.
    low = f->minValue.isNull() ? -1e300 : f->minValue.toDouble();
    high = f->maxValue.isNull() ? 1e300 : f->maxValue.toDouble();
    return true;
}

QString Refusal(TDnDataSet* set, const QString& key, const QString& typed, double value)
{
    double low = 0, high = 0;
    if (!Bounds(set, key, low, high) || (value >= low && value <= high))
        return QString();
    const cds::Field* f = NumericField(set, key);
    // A Float field of precision 2 quotes its bound as 99.99; a precision of 15 or more, or
    // another type, quotes it without decimals.
    const int decimals = f->DataType() == cds::FieldType::Float && f->precision < 15 ? f->precision : 0;
    const QString bound = value > high ? QStringLiteral("не более ") + QString::number(high, 'f', decimals)
                                       : QStringLiteral("не менее ") + QString::number(low, 'f', decimals);
    return QStringLiteral("Число вне допустимого диапазона: \"") + typed + QStringLiteral("\" (") + bound + QStringLiteral(")!");
}

bool Accept(QLineEdit* edit, TDnDataSet* set, const QString& key, const std::function<void()>& showStored)
{
    if (!edit->isModified())
        return true;
    QString t = edit->text().trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return true;
    const QString refusal = Refusal(set, key, edit->text().trimmed(), value);
    if (refusal.isEmpty())
        return true;
    ShowMessageBox(refusal, QStringLiteral("Контроль документа"), MB_ICONERROR);
    edit->setModified(false);
    if (showStored)
        showStored();
    return false;
}

}  // namespace ColumnRange
