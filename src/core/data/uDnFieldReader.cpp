#include "core/data/uDnFieldReader.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"

const cds::Field* TDnFieldReader::FindField(TKnown& known)
{
    known.Field = FSet.FieldOfKey(known.Name);
    known.Stamp = known.Field ? known.Field->DataSet().FieldsStamp() : 0;
    return known.Field;
}

// Made inline in this file, where every read asks for it.
inline const cds::Field* TDnFieldReader::FieldOf(TKnown& known)
{
    const cds::ClientDataSet* data = FSet.ctClientDataSet1;
    // A field found before stands while the set's fields stay as they were: a set opened again
    // on other fields (or another set) has the key looked up anew.
    if (known.Field && data && data->FieldsStamp() == known.Stamp)
        return known.Field;
    return FindField(known);
}

cds::Value TDnFieldReader::Read(TKnown& known)
{
    const cds::Field* field = FieldOf(known);
    return field ? TDnDataSet::FieldValue(*field) : cds::Value();
}

TDnFieldReader::TKey TDnFieldReader::Key(const QString& key)
{
    if (const auto it = FByText.constFind(key); it != FByText.cend())
        return TKey{*it};
    FByText.insert(key, FKnown.size());
    FKnown.push_back({nullptr, key, 0, nullptr});
    return TKey{FKnown.size() - 1};
}

double TDnFieldReader::Number(TKey key)
{
    TKnown& known = FKnown[key.Place];
    const cds::Field* field = FieldOf(known);
    if (!field)
        return 0;
    double number = 0;
    bool isNull = false;
    // a null number reads as the type's default, zero
    if (field->ReadFloat(number, isNull))
        return number;
    return TDnDataSet::FieldValue(*field).toDouble();
}

qint64 TDnFieldReader::Integer(TKey key)
{
    TKnown& known = FKnown[key.Place];
    const cds::Field* field = FieldOf(known);
    qint64 number = 0;
    bool isNull = false;
    // a null number reads as the type's default, zero
    if (field && field->DataType() == cds::FieldType::Integer && field->ReadInteger(number, isNull))
        return number;
    return Read(known).toInt();
}

QDate TDnFieldReader::Date(TKey key)
{
    TKnown& known = FKnown[key.Place];
    const cds::Field* field = FieldOf(known);
    qint64 day = 0;
    bool isNull = false;
    // a null day reads as the type's default, as the set gives it
    if (field && field->DataType() == cds::FieldType::Date && field->ReadInteger(day, isNull) && !isNull)
        return QDate::fromJulianDay(day);
    return Read(known).toDate();
}

const QString& TDnFieldReader::DefaultText(TKnown& known, const cds::Field& field)
{
    if (known.DefaultType != field.DataType() || known.DefaultSize != field.Size()) {
        known.DefaultText = TDnDataSet::TypeDefaultOf(field).toString().trimmed();
        known.DefaultType = field.DataType();
        known.DefaultSize = field.Size();
    }
    return known.DefaultText;
}

cds::Value TDnFieldReader::Value(const char* key)
{
    for (TKnown& known : FKnown)
        if (known.Key == key)
            return Read(known);
    FKnown.push_back({key, QString::fromLatin1(key), 0, nullptr});
    return Read(FKnown.back());
}

cds::Value TDnFieldReader::Value(const QString& key)
{
    return Value(Key(key));
}

// Made inline in this file, where TextIs asks for it on every row.
inline const cds::StoredTextProbe& TDnFieldReader::ProbeOf(TKnown& known, const QString& text)
{
    // A text kept in the probe has its characters where they were while the probe holds it:
    // the caller's text at the same place and of the same length is the same text. Another
    // object of the same text is taken as the one kept, so that the next row finds it in place.
    const QString& kept = known.Probe.Text();
    if (text.size() != kept.size() || text.constData() != kept.constData())
        known.Probe.Set(text);
    return known.Probe;
}

bool TDnFieldReader::TextIs(TKey key, const QString& text)
{
    TKnown& known = FKnown[key.Place];
    const cds::Field* field = FieldOf(known);
    if (!field)
        return text.isEmpty();
    // a stored cell compared where it is kept: its value as FieldValue gives it (without the
    // blanks at its end), trimmed
    cds::StoredText cell;
    if (!field->ReadStored(cell))
        return TDnDataSet::FieldValue(*field).toString().trimmed() == text;
    if (cell.isNull)
        return DefaultText(known, *field) == text;
    return ProbeOf(known, text).IsTrimmed(cell, TDnDataSet::StoredTextEnd(cell));
}

bool TDnFieldReader::Contains(TKey key, QChar c)
{
    const cds::Field* field = FieldOf(FKnown[key.Place]);
    if (!field)
        return false;
    // a stored text as FieldValue gives it (without its blanks at the end), where it is kept
    cds::StoredText cell;
    if (field->ReadStored(cell) && !cell.isNull)
        return cds::StoredTextProbe::Holds(cell, TDnDataSet::StoredTextEnd(cell), c);
    return TDnDataSet::FieldValue(*field).toString().contains(c);
}
