#pragma once
// Reading the same keys of a data set row after row: each key's field is found once, as
// GetFieldValue finds it, and read straight away on the rows after it.

#include "platform/cds/uClientDataSet.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

class TDnDataSet;

class TDnFieldReader
{
public:
    explicit TDnFieldReader(TDnDataSet& set) : FSet(set) {}
    // The value of a key on the current row, as GetFieldValue gives it. A key given as a literal
    // is known by its address (a text that lives as long as the reader); one given as a text, by
    // the text.
    cds::Value Value(const char* key);
    cds::Value Value(const QString& key);

    // A key taken once, read by its place on every row after it without finding it by name.
    struct TKey {
        size_t Place = 0;
    };
    TKey Key(const QString& key);
    cds::Value Value(TKey key) { return Read(FKnown[key.Place]); }
    // Value(key).toDouble(); a number column is read straight from its cells.
    double Number(TKey key);
    // Value(key).toInt(); an integer column is read straight from its cells.
    qint64 Integer(TKey key);
    // Value(key).toDate(); a date column's day is read straight from its cells.
    QDate Date(TKey key);
    // Whether Value(key).toString().trimmed() is `text`; a text column's cell is compared where
    // it is kept, no value made of it.
    bool TextIs(TKey key, const QString& text);
    // Whether Value(key).toString() holds `c`; a text column's cell is looked at where it is
    // kept, no value made of it.
    bool Contains(TKey key, QChar c);

private:
    struct TKnown {
        const char* Key;  // null for a key given as a text
        QString Name;
        std::uint64_t Stamp;  // the set's fields (FieldsStamp) when Field was found
        const cds::Field* Field;
        // The trimmed text of the type's default (what a null cell reads as), for the type and
        // size it was made for.
        QString DefaultText;
        cds::FieldType DefaultType = cds::FieldType::Unknown;
        int DefaultSize = -1;
        // The text TextIs last compared the key's cells with (the same text asked again row
        // after row).
        cds::StoredTextProbe Probe;
    };
    // The probe of `text` for the known key: the one made last while the text is the same.
    const cds::StoredTextProbe& ProbeOf(TKnown& known, const QString& text);
    // The trimmed text a null cell of the known key's field reads as.
    const QString& DefaultText(TKnown& known, const cds::Field& field);
    // The value of the known key, the field found again where the set no longer holds it there.
    cds::Value Read(TKnown& known);
    // The field of the known key (null where the set has none), found again as Read finds it.
    const cds::Field* FieldOf(TKnown& known);
    // Looks the known key up in the set (again).
    const cds::Field* FindField(TKnown& known);
    TDnDataSet& FSet;
    std::vector<TKnown> FKnown;
    // The keys given as texts, by their text (a report reads dozens of them on every row).
    QHash<QString, size_t> FByText;
};
