// TDnDataSet: reading and writing fields by key, walking, locating and value lists.
#include "core/data/uDnDataSet.h"

#include "core/data/uDataLayerCommon.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"

#include <QTimer>
#include <cmath>

using namespace DataLayer;

namespace DnDataSetAccess {

// Anything up to U+0020 counts as a blank, so trailing tabs, line breaks and control characters go
// too, while leading blanks stay. "60.01  " becomes "60.01", and a text of blanks alone becomes
// empty.
QString TrimRightBlanks(const QString& text)
{
    int end = int(text.size());
    while (end > 0 && text.at(end - 1) <= QLatin1Char(' '))
        --end;
    return end == text.size() ? text : text.left(end);
}

bool IsTextField(const cds::Field* f)
{
    return f->DataType() == cds::FieldType::String || f->DataType() == cds::FieldType::Memo;
}

// Tells SetFieldValue which values mean "no date": the number 0, the zero date at midnight, or a
// text that reads as 0, such as "0". A zero date with another time of day does not count, nor does
// a null, which falls to the default branch.
bool EqualsZero(const cds::Value& v)
{
    switch (v.kind()) {
    case cds::Value::Kind::Int:
    case cds::Value::Kind::Float:
        return v.toDouble() == 0;
    case cds::Value::Kind::Date:
    case cds::Value::Kind::DateTime:
        return v.toDate() == DnZeroDate && v.toDateTime().time() == QTime(0, 0);
    case cds::Value::Kind::Text: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok && d == 0;
    }
    default:
        return false;
    }
}

// Disables the controls of a set for one step unless they already are.
class ControlsGuard
{
public:
    // FOwn is settled before the controls are disabled, so a guard made during a walk, when they
    // are already off, leaves the walk's hold in place when it goes out of scope.
    explicit ControlsGuard(cds::ClientDataSet* set)
        : FSet(set)
        , FOwn(!set->ControlsDisabled())
    {
        if (FOwn)
            FSet->DisableControls();
    }
    ~ControlsGuard()
    {
        if (FOwn)
            FSet->EnableControls();
    }

private:
    cds::ClientDataSet* FSet;
    bool FOwn;
};

} // namespace DnDataSetAccess

using namespace DnDataSetAccess;

cds::Value TDnDataSet::TypeDefault(const QString& columnName) const
{
    // Uses FindField, so an unknown column gives a null value.
    const cds::Field* f = ctClientDataSet1->FindField(columnName);
    return f ? TypeDefaultOf(*f) : cds::Value();
}

cds::Value TDnDataSet::TypeDefaultOf(const cds::Field& field)
{
    const cds::Field* f = &field;
    switch (f->DataType()) {
    case cds::FieldType::Integer:
        return cds::Value(0);
    case cds::FieldType::Float:
        return cds::Value(0.0);
    case cds::FieldType::Date:
        return cds::Value(DnZeroDate);
    case cds::FieldType::DateTime: {
        // The value keeps the wall-clock date and time only: made once, not through the
        // local time of every empty date-time read.
        static const cds::Value zero(QDateTime(DnZeroDate, QTime(0, 0)));
        return zero;
    }
    case cds::FieldType::Boolean:
        return cds::Value(QStringLiteral("0"));
    case cds::FieldType::String:
        // A text column of size 1 defaults to "0" as a Boolean does, so a null in it reads like a
        // flag that is not set; longer texts default to the empty text.
        return f->Size() == 1 ? cds::Value(QStringLiteral("0")) : cds::Value(QString());
    case cds::FieldType::Memo:
        return cds::Value(QString());
    default:
        return {};
    }
}

cds::Field* TDnDataSet::FieldOfKey(const QString& key)
{
    // A key "_NAME" names its column itself: the field is found by the rest of the key as it
    // stands, as the dictionary would give it, without a copy of the name on every read.
    if (key.size() > 1 && key.front() == u'_')
        return ctClientDataSet1->FieldByName(QStringView(key).mid(1));
    const QString column = FieldNameByKey(key);
    return column.isEmpty() ? nullptr : ctClientDataSet1->FieldByName(column);
}

// A key that names no field gives a null value, whereas a null cell gives the default of its type.
// With typeDefaultOnly the record is not read at all, which is how LookupFieldValue answers when
// its search fails.
cds::Value TDnDataSet::GetFieldValue(const QString& key, bool typeDefaultOnly)
{
    const cds::Field* f = FieldOfKey(key);
    if (!f)
        return {};
    if (typeDefaultOnly)
        return TypeDefaultOf(*f);
    return FieldValue(*f);
}

cds::Value TDnDataSet::FieldValue(const cds::Field& field)
{
    // a stored number straight from its cells (a report reads thousands of them)
    double number = 0;
    bool isNull = false;
    // When this read succeeds, a number that is not null comes back as a floating value; when it
    // fails, the general read below takes over.
    if (field.ReadFloat(number, isNull))
        return isNull ? TypeDefaultOf(field) : cds::Value(number);
    cds::Value v = field.AsValue();
    // Flags leave as the texts "1" and "0", the form SetFieldValue takes back for a Boolean field,
    // so a value read from one set can be written to another unchanged.
    if (v.kind() == cds::Value::Kind::Bool)
        v = cds::Value(v.rawBool() ? QStringLiteral("1") : QStringLiteral("0"));
    if (v.isNull())
        return TypeDefaultOf(field);
    if (IsTextField(&field) && v.isText()) {
        const QString& text = v.rawText();
        if (!text.isEmpty() && text.back() <= QLatin1Char(' '))
            return cds::Value(TrimRightBlanks(text));
    }
    return v;
}

bool TDnDataSet::FieldText(const cds::Field& field, QStringView& text, QVarLengthArray<char16_t, 128>& buffer)
{
    cds::StoredText cell;
    // A null is refused because its replacement depends on the field's type and size ("0" or an
    // empty text), which TypeDefaultOf decides through FieldValue.
    if (!field.ReadStored(cell) || cell.isNull)
        return false;
    // without the trailing blanks FieldValue drops (a blank is a byte of the one-byte code as
    // it is a character), so that they are not decoded
    text = cds::StoredView(cell, StoredTextEnd(cell), buffer);
    return true;
}

// False means only that the key names no field; true does not tell whether anything was written.
// Apart from Boolean fields, a value equal to the stored one is not written again.
bool TDnDataSet::SetFieldValue(const QString& key, const cds::Value& value, bool writeWhenEmpty)
{
    cds::Field* f = FieldOfKey(key);
    if (!f)
        return false;
    switch (f->DataType()) {
    case cds::FieldType::Boolean:
        // Only a value whose text is "1" stores true; every other value stores false.
        f->SetValue(cds::Value(value.toString() == QLatin1String("1")));
        return true;
    case cds::FieldType::Date:
    case cds::FieldType::DateTime:
        // An empty date is kept as null, the reverse of reading, where TypeDefaultOf turns null
        // into the zero date. Other dates leave the switch and are compared as text below.
        if (EqualsZero(value)) {
            if (!f->IsNull())
                f->Clear();
            return true;
        }
        break;
    case cds::FieldType::Float: {
        bool ok = false;
        double d = value.toDouble(&ok);
        // A value that cannot be read as a number is stored as 0 and not refused.
        if (!ok)
            d = 0;
        const int p = f->precision;
        // The field's precision gives the rounding factor: precision 2 gives 100, so amounts are
        // rounded to hundredths. A precision outside 1 to 6, 0 included, leaves the number
        // unrounded.
        if (p >= 1 && p <= 6)
            d = RoundByFactor(int(std::lround(std::pow(10.0, p))), d);
        // The comparison comes after the rounding, so an amount that differs only beyond the
        // precision is not written. A null field takes even a 0 here, whatever writeWhenEmpty
        // says.
        if (f->IsNull() || f->AsFloat() != d)
            f->SetValue(cds::Value(d));
        return true;
    }
    default:
        break;
    }
    // A null field counts as an empty text, so giving it an empty value changes nothing unless
    // writeWhenEmpty asks for the write.
    const QString stored = f->IsNull() ? QString() : ValueText(f->AsValue());
    const QString given = ValueText(value);
    if (stored != given)
        f->SetValue(value);
    else if (f->IsNull() && writeWhenEmpty)
        f->SetValue(value);
    return true;
}

// On false CurrentId keeps its old value; Fetch then sets it to 0, while Next, Last and Prior
// leave it as it was.
bool TDnDataSet::ReadCurrentId()
{
    // The field found before while it still stands at its place under its name (a set opened
    // again on other fields has it looked up anew).
    static const QString kId = QStringLiteral("ID_");
    if (FNoId && !FIdField && FNoIdStamp == ctClientDataSet1->FieldsStamp())
        return false;
    // The remembered pointer is compared with the field now at that place before it is read
    // through, since the object may be gone after the fields were rebuilt. The name is tested as
    // well, because another field may stand there at the same address.
    const bool known = FIdField && ctClientDataSet1->FieldAt(FIdIndex) == FIdField
                       && FIdField->FieldName().compare(kId, Qt::CaseInsensitive) == 0;
    const cds::Field* f = known ? FIdField : ctClientDataSet1->FindField(kId);
    FIdField = f;
    FIdIndex = f ? f->Index() : -1;
    FNoId = !f;
    FNoIdStamp = ctClientDataSet1->FieldsStamp();
    if (!f)
        return false;
    CurrentId = int(f->AsInteger());
    return true;
}

void TDnDataSet::DisableControlsForWalk()
{
    // A walk keeps the bound views still from its first step on; they catch up once, when the
    // program is back in its event loop, instead of after every record.
    if (ctClientDataSet1->ControlsDisabled())
        return;
    ctClientDataSet1->DisableControls();
    FWalkDisabledControls = true;
    // A zero timer fires once control returns to the event loop, and with this object as its
    // context it is dropped if the set is destroyed first. Further steps of the walk find the
    // controls disabled and start no more timers.
    QTimer::singleShot(0, this, [this] {
        if (ctClientDataSet1)
            EndWalk();
    });
}

void TDnDataSet::EndWalk()
{
    // Only a hold made by a walk is released, so controls that a caller disabled stay disabled,
    // and the timer finds nothing to do after an earlier EndWalk.
    if (FWalkDisabledControls) {
        FWalkDisabledControls = false;
        ctClientDataSet1->EnableControls();
    }
}

void TDnDataSet::First()
{
    DisableControlsForWalk();
    ctClientDataSet1->First();
    // Both marks are reset so that the next Fetch reads the first record instead of stepping past
    // it.
    CurrentId = -1;
    FWalkStarted = false;
}

// Meant for First() followed by while (Fetch()). With identifiers 5 and 8, the first call stays on
// the first row and reads 5, the second moves and reads 8, and the third runs into the end and
// returns false. With stay the current record's identifier is read without moving.
bool TDnDataSet::Fetch(bool stay)
{
    DisableControlsForWalk();
    if (!stay) {
        // The walk goes on from the record it read last; a record whose identifier is -1
        // does not send it back to the first record.
        if (CurrentId != -1 || FWalkStarted)
            ctClientDataSet1->Next();
        else if (!ctClientDataSet1->Bof())
            ctClientDataSet1->First();
        FWalkStarted = true;
    }
    if (!ReadCurrentId())
        CurrentId = 0;
    return !ctClientDataSet1->Eof();
}

// Unlike Fetch, this moves on every call and holds the views only for the one step.
bool TDnDataSet::Next()
{
    ControlsGuard guard(ctClientDataSet1);
    ctClientDataSet1->Next();
    ReadCurrentId();
    return !ctClientDataSet1->Eof();
}

bool TDnDataSet::Last()
{
    ControlsGuard guard(ctClientDataSet1);
    ctClientDataSet1->Last();
    ReadCurrentId();
    return false;
}

bool TDnDataSet::Prior()
{
    ctClientDataSet1->Prior();
    ReadCurrentId();
    return !ctClientDataSet1->Bof();
}

// With cached the identifier read last is returned without touching the rows, even on a closed
// set; otherwise a closed set throws.
int TDnDataSet::GetCurrentId(bool cached)
{
    if (!cached) {
        if (!ctClientDataSet1->Active())
            throw cds::Error(QStringLiteral("Набор данных закрыт: ") + TableKey);
        ReadCurrentId();
    }
    return CurrentId;
}

void TDnDataSet::SetControlsEnabled(bool enabled)
{
    if (!enabled) {
        ctClientDataSet1->DisableControls();
        return;
    }
    // The walk's hold goes first; controls still disabled after that are held by someone else, and
    // one enable is given for them.
    EndWalk();
    if (ctClientDataSet1->ControlsDisabled())
        ctClientDataSet1->EnableControls();
}

int TDnDataSet::RecordCount() const
{
    return ctClientDataSet1->Active() ? ctClientDataSet1->RecordCount() : 0;
}

// Tries the current record, then an index or a scan. A failed search goes back to the starting
// record, and a match on the current record returns at once without reading CurrentId again. Where
// several records match, skipCurrentCheck makes the search run even if the current one would do.
bool TDnDataSet::LocateRecord(const QString& key, const cds::Value& value, bool skipCurrentCheck,
                              unsigned options, bool noIndexSearch)
{
    if (!ctClientDataSet1->Active() || ctClientDataSet1->IsEmpty())
        return false;
    const QString column = FieldNameByKey(key);
    if (!skipCurrentCheck && !column.isEmpty()) {
        if (const cds::Field* f = ctClientDataSet1->FindField(column))
            if (!f->IsNull() && cds::CompareValues(f->AsValue(), value, options) == 0)
                return true;
    }
    const cds::Bookmark mark = ctClientDataSet1->GetBookmark();
    bool found = false;
    if (!column.isEmpty()) {
        try {
            const QStringList indexFields = ctClientDataSet1->IndexFieldNames().split(QLatin1Char(';'));
            const QStringList current = ctClientDataSet1->CurrentIndexFields();
            // The index serves when the column leads the index fields, or is the single field of a
            // named index. With "CODE_;DESCR_" a search on CODE_ uses FindKey and one on DESCR_
            // uses Locate. FindKey is not given the options, so a caller that depends on them sets
            // noIndexSearch.
            const bool byIndex = !noIndexSearch
                                 && ((!ctClientDataSet1->IndexFieldNames().isEmpty()
                                      && indexFields.first().compare(column, Qt::CaseInsensitive) == 0)
                                     || (!ctClientDataSet1->IndexName().isEmpty() && current.size() == 1
                                         && current.first().compare(column, Qt::CaseInsensitive) == 0));
            found = byIndex ? ctClientDataSet1->FindKey({value})
                            : ctClientDataSet1->Locate(column, {value}, options);
        } catch (const cds::Error&) {
            // An error in the search counts as not found, so the position is still restored below.
            found = false;
        }
    }
    if (!found) {
        if (ctClientDataSet1->BookmarkValid(mark))
            ctClientDataSet1->GotoBookmark(mark);
        return false;
    }
    ReadCurrentId();
    return true;
}

// The second attempt turns empty texts into nulls, for rows whose key column was never filled:
// {"41", ""} is tried again as {"41", null}. CurrentId is not updated here, unlike in
// LocateRecord.
bool TDnDataSet::FindKey(const std::vector<cds::Value>& values, bool emptyAsNull)
{
    if (ctClientDataSet1->FindKey(values))
        return true;
    if (!emptyAsNull)
        return false;
    std::vector<cds::Value> nulls = values;
    for (auto& v : nulls)
        if (v.isText() && v.rawText().isEmpty())
            v = cds::Value();
    return ctClientDataSet1->FindKey(nulls);
}

// A successful search leaves the set on the record found. A failed one returns the type default of
// the result column, so a missing record and a null cell look alike to the caller.
cds::Value TDnDataSet::LookupFieldValue(const QString& resultKey, const QString& searchKey,
                                        const cds::Value& searchValue)
{
    if (searchKey.isEmpty())
        return {};
    if (LocateRecord(searchKey, searchValue, false, cds::LocateCaseInsensitive, false))
        return GetFieldValue(resultKey);
    return GetFieldValue(resultKey, true);
}

// Walks the set itself, so its position and CurrentId change. Each line is the value of key, or
// "value=second" with a second key, such as "01=15".
QStringList TDnDataSet::GetValueList(const QString& key, const QString& filter, const QString& secondKey)
{
    QStringList list;
    const QString indexNames = ctClientDataSet1->IndexFieldNames();
    if (ctClientDataSet1->FindField(QStringLiteral("CODE_")))
        ctClientDataSet1->SetIndexFieldNames(QStringLiteral("CODE_"));
    bool secondIsText = false;
    if (!secondKey.isEmpty()) {
        const QString second = FieldNameByKey(secondKey);
        if (const cds::Field* f = second.isEmpty() ? nullptr : ctClientDataSet1->FindField(second))
            secondIsText = IsTextField(f);
    }
    if (!filter.isEmpty())
        SetFilter(filter, QStringLiteral("and"));
    // The columns are looked for once before the walk, because GetFieldValue on a column the set
    // lacks would tell the user so on every row.
    const bool hasDel = ctClientDataSet1->FindField(QStringLiteral("DEL_")) != nullptr;
    const bool documents = TableKey == QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")
                           && ctClientDataSet1->FindField(QStringLiteral("ISTURNOFF_"));
    First();
    while (Fetch()) {
        if (hasDel && GetFieldValue(QStringLiteral("_DEL_")).toString() == QLatin1String("1"))
            continue;
        if (documents && GetFieldValue(QStringLiteral("_ISTURNOFF_")).toString() == QLatin1String("1"))
            continue;
        QString line = ValueText(GetFieldValue(key));
        if (!secondKey.isEmpty()) {
            const cds::Value second = GetFieldValue(secondKey);
            // A second value that is not text is written as a whole number, and a null number
            // appears as 0.
            line += QLatin1Char('=') + (secondIsText ? ValueText(second) : QString::number(second.toInt()));
        }
        list << line;
    }
    SetFilter(QString());
    // Puts back the index fields saved at the start, since the walk ordered the rows by CODE_
    // where that column exists.
    ctClientDataSet1->SetIndexFieldNames(indexNames);
    return list;
}

// Takes column names, not keys, and appends to the list without clearing it, in the order given.
// Empty parts are skipped, so "CODE_;;DESCR_" adds two fields.
void TDnDataSet::CollectFields(const QString& columnNames, QList<cds::Field*>& list) const
{
    for (const QString& name : columnNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list << ctClientDataSet1->FieldByName(name);
}
