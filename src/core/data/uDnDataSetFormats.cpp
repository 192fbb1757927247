// TDnDataSet: field objects built from the column descriptions, entry formats and the text
// handlers of the fields.
#include "core/data/uDnDataSet.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "core/util/uDates.h"

#include <QRegularExpression>

#include <cmath>

using namespace DataLayer;

namespace DnDataSetFormats {

// n digits 9 as a number; none beyond what a 64-bit whole number holds.
cds::Value Nines(int n, bool negative)
{
    // Zero or a negative count gives an empty Value, so callers may subtract positions from a
    // column length without checking it first. 19 nines would no longer fit a qint64, hence the
    // limit of 18.
    if (n <= 0 || n > 18)
        return {};
    qint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + 9;
    return cds::Value(negative ? -v : v);
}

QString Zeros(int n)
{
    return QString(n, QLatin1Char('0'));
}

// "dd.MM.yyyy" -> "!99/99/9999;1; "
QString DateEditMask()
{
    QString mask;
    for (QChar c : DnShortDateFormat) {
        // One letter of the format gives one digit position, so the mask keeps the length of
        // DnShortDateFormat, and a two-digit year would give two nines at the end.
        if (QStringLiteral("dDmMyY").contains(c))
            mask += QLatin1Char('9');
        else if (c == QLatin1Char('.'))
            mask += QLatin1Char('/');
        else
            mask += c;
    }
    return QLatin1Char('!') + mask + QStringLiteral(";1; ");
}

} // namespace DnDataSetFormats

using namespace DnDataSetFormats;

// The length from which a column without decimals becomes a Float field instead of an Integer one.
// With 10, a length of 9 is still Integer (at most 999999999, which fits 32 bits); with 5, a
// length of 5 is already Float.
int TDnDataSet::IntegerThreshold() const
{
    TDnDataContext* ctx = Context();
    if (StorageKind == QLatin1String("INTERBASE"))
        return 10;
    if (ctx && ctx->ChartSnapshotOn() && TableKey.startsWith(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"))
        && InterbaseConfiguration())
        return 10;
    return 5;
}

// Derives the field type from the first letter of Field_Type. An empty or unknown letter falls
// through to String. ApplyColumnSettings calls this again for the same column, so the result must
// depend on the column and the set's storage alone.
cds::FieldDef TDnDataSet::FieldDefOfColumn(const TStructureTableCollectionItem& col) const
{
    cds::FieldDef def;
    def.name = col.Field_Name;
    const QChar letter = col.Field_Type.isEmpty() ? QChar() : col.Field_Type.at(0);
    if (letter == QLatin1Char('B')) {
        def.type = cds::FieldType::Boolean;
    } else if (letter == QLatin1Char('D')) {
        def.type = StorageKind == QLatin1String("INTERBASE") ? cds::FieldType::DateTime : cds::FieldType::Date;
    } else if (letter == QLatin1Char('L')) {
        def.type = cds::FieldType::String;
        // Size 1 matters beyond storage: GetDisplayText recognises a flag by a String field of
        // exactly this size.
        def.size = 1;
    } else if (letter == QLatin1Char('M')) {
        def.type = cds::FieldType::Memo;
    } else if (letter == QLatin1Char('N')) {
        // Decimals or a length that reaches the threshold lead to Float. With a threshold of 5,
        // length 5 and no decimals gives Float with precision 15; length 10 with 2 decimals gives
        // Float with precision 2.
        if (col.Field_Dec != 0 || col.Field_Len >= IntegerThreshold()) {
            def.type = cds::FieldType::Float;
            def.precision = col.Field_Dec > 0 ? col.Field_Dec : 15;
        } else {
            def.type = cds::FieldType::Integer;
        }
    } else {
        def.type = cds::FieldType::String;
        // A length of 987 is replaced by 4096 characters. Other lengths are raised to at least 1,
        // so a column described with length 0 still gets a field of one character.
        def.size = col.Field_Len == 987 ? 4096 : std::max(1, col.Field_Len);
    }
    return def;
}

// Names of the lookup fields that stand for a reference column, code before name. CreateFields
// makes fields under these names and DefaultColumnsText lists them, so both must keep using this
// method to agree.
QStringList TDnDataSet::LookupFieldNames(const TStructureTableCollectionItem& col) const
{
    const QString code = QStringLiteral("IDCODE_") + col.Field_Name;
    const QString name = QStringLiteral("IDDESCR_") + col.Field_Name;
    if (!IsReferenceKind(col.TypeTXT))
        return {name};
    if (col.Field_Name.startsWith(QStringLiteral("IDLVL0")) && TableKey != QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"))
        return {code};
    // PRESENT_ of the catalogue decides: "0" gives the code, "2" the code and the name, and
    // anything else, an empty value included, the name alone.
    const QString present = CatalogueValue(QStringLiteral("KIND_"), col.TypeTXT, QStringLiteral("PRESENT_")).toString().trimmed();
    if (present == QLatin1String("0"))
        return {code};
    if (present == QLatin1String("2"))
        return {code, name};
    return {name};
}

// FLookupTargets describes the lookups of the current fields, so it is emptied together with them
// and does not outlive them.
void TDnDataSet::ClearFieldObjects()
{
    ctClientDataSet1->ClearFields();
    FLookupTargets.clear();
}

// Builds the fields in the order of Columns. Lookup sets are searched for here, not created:
// AddLookupDataSet has to run earlier for a private lookup, otherwise the column stays without
// code and name fields.
void TDnDataSet::CreateFields()
{
    ClearFieldObjects();
    // ApplyColumnSettings fills this again below; without clearing, widths of columns that are
    // gone would still be applied by the padding methods.
    FPaddedSizes.clear();
    cds::FieldDefs defs;
    for (const auto& col : Columns) {
        const cds::FieldDef def = FieldDefOfColumn(col);
        // A calculated column stays out of defs, so it does not enter the structure passed to
        // SetFieldDefs, and it gets no lookup fields either.
        if (col.Field_Name.startsWith(QStringLiteral("CALC_"))) {
            ApplyColumnSettings(ctClientDataSet1->AddCalculatedField(def.name, def.type, def.size), col);
            continue;
        }
        defs.push_back(def);
        ApplyColumnSettings(ctClientDataSet1->AddDataField(def), col);
        if (IsBlank(col.TypeTXT) || !((GridLookups && col.IsColumn == QLatin1String("1")) || AllLookups))
            continue;
        // The reference's code and name, right after the column.
        TDnDataSet* lookup = FindLookupDataSet(col.Field_Name, col.TypeTXT, true);
        if (!lookup)
            continue;
        // The set's own lookup set is read when a value is first looked up in it.
        if (lookup->parent() == this)
            lookup->OpenWhenRead();
        FLookupTargets.push_back({col.Field_Name, col.TypeTXT, lookup->ctClientDataSet1});
        const QStringList names = LookupFieldNames(col);
        for (const QString& fieldName : names) {
            const bool isCode = fieldName.startsWith(QStringLiteral("IDCODE_"));
            cds::Field* f = ctClientDataSet1->AddLookupField(fieldName, col.Field_Name, lookup->ctClientDataSet1,
                                                             QStringLiteral("ID_"),
                                                             isCode ? QStringLiteral("CODE_") : QStringLiteral("DESCR_"), 96);
            // When code and name stand side by side, the code takes its own short caption and the
            // name keeps the column's; a single field of either sort keeps the column's caption.
            f->displayLabel = isCode && names.size() > 1 ? QStringLiteral("Код") : col.Column;
            f->lookupCache = !AllLookups;
            f->componentName = ctClientDataSet1->objectName() + fieldName;
        }
    }
    // A CDS set without a file has no stored structure to take its columns from, so it is given
    // the data columns gathered above.
    if (StorageKind == QLatin1String("CDS") && ctClientDataSet1->FileName().isEmpty())
        ctClientDataSet1->SetFieldDefs(defs);
}

// Sets captions, masks, limits and text handlers of one field, data or calculated. The handlers
// capture this, so the field must not be used after the data set is gone.
void TDnDataSet::ApplyColumnSettings(cds::Field* f, const TStructureTableCollectionItem& col)
{
    const bool referenceBook = parent() && parent()->inherits("TReference");
    {
        const QString& n = col.Field_Name;
        f->displayLabel = col.Column;
        f->componentName = ctClientDataSet1->objectName() + n;
        // Identifiers and owners are numbers by type but are aligned like text; this flag matters
        // in the numeric branch only.
        const bool leftAligned = n.startsWith(QStringLiteral("ID")) || n.startsWith(QStringLiteral("OWNER_"));
        const cds::FieldDef def = FieldDefOfColumn(col);
        const QChar letter = col.Field_Type.isEmpty() ? QChar() : col.Field_Type.at(0);
        if (letter == QLatin1Char('D')) {
            f->editMask = DateEditMask();
            f->displayFormat = DnShortDateFormat;   // a date column holds no time of day
            f->OnSetText = [this](cds::Field& field, const QString& text) { SetPaddedText(field, text); };
            // GetDisplayText repeats this test to decide whether to cut the day off, so a change
            // to the condition has to be made in both places.
            if ((n.contains(QStringLiteral("ZAPERIOD")) && TableKey != QStringLiteral("РЕГИСТР.ПРИКАЗЫ_ПО_КАДРАМ"))
                || (TableKey.startsWith(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")) && n.contains(QStringLiteral("PERIOD_"))))
                f->OnGetText = [this](const cds::Field& field, bool display) { return GetDisplayText(field, display); };
        } else if (letter == QLatin1Char('L')) {
            f->OnGetText = [this](const cds::Field& field, bool display) { return GetDisplayText(field, display); };
        } else if (letter == QLatin1Char('N')) {
            const int L = col.Field_Len, D = col.Field_Dec;
            if (def.type == cds::FieldType::Float && D > 0) {
                f->precision = D;
                f->displayFormat = QStringLiteral("###,###,###,##0.") + Zeros(D);
                f->editFormat = QStringLiteral("###,###,###,###.") + Zeros(D);
                if (L > 1 && D != 15) {
                    // The point takes one position of the length, and a minus sign one more.
                    // Length 10 with 2 decimals gives a maximum of 9999999 and a minimum of
                    // -999999; length 3 with 2 decimals leaves no digits, and Nines returns an
                    // empty Value.
                    f->maxValue = Nines(L - D - 1, false);
                    f->minValue = Nines(L - D - 2, true);
                }
            } else {
                // Also reached by Float columns without decimals. Length 4 allows -999 to 9999,
                // since the minus sign uses a position; with length 1 no minimum is set.
                f->maxValue = Nines(L, false);
                if (L > 1)
                    f->minValue = Nines(L - 1, true);
            }
            // Columns starting with IDACC also accept a point while typing, although they have no
            // decimals.
            if (D == 0)
                f->validChars = n.startsWith(QStringLiteral("IDACC")) ? QStringLiteral("-0123456789.")
                                                                        : QStringLiteral("-0123456789");
            f->OnSetText = [this](cds::Field& field, const QString& text) { SetPaddedText(field, text); };
            f->alignment = (leftAligned ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            // A column of analytics, of a kind of analytics or of a reference book shows the
            // element (or the book) it names; its edit text stays the identifier.
            static const QRegularExpression named(QStringLiteral("^ID(ANL[1-5][A-Z]{0,2}|SC[1-5])_$"));
            // The pattern takes names such as IDANL1_, IDANL3AB_ or IDSC2_, but not IDANL6_.
            // Columns outside it qualify when their TypeTXT is a reference kind.
            if (D == 0 && (named.match(n.toUpper()).hasMatch() || IsReferenceKind(col.TypeTXT)))
                f->OnGetText = [this](const cds::Field& field, bool display) {
                    if (display)
                        return ReferenceColumnText(field);
                    // Edit text has to be the number itself, because SetPaddedText parses it back;
                    // a null gives an empty text, which SetPaddedText turns into null again.
                    return field.IsNull() ? QString() : field.AsValue().toString();
                };
        } else if (letter != QLatin1Char('B') && letter != QLatin1Char('M')) {
            if (n.contains(QStringLiteral("TIME")))
                f->editMask = QStringLiteral("!99:99:99;1; ");
            if (n == QLatin1String("STRNOM_") && TableKey != QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"))
                f->editMask = QStringLiteral("!ccc-ccc-ccc cc;1; ");
            if ((n == QLatin1String("INCODE_") || n == QLatin1String("OUTCODE_")) && TableKey == QStringLiteral("СПРАВОЧНИК.КОДЫ"))
                f->editMask = QStringLiteral("0000\\-0000\\-0000;1;_");
            int size = f->Size() > 0 ? f->Size() : def.size;
            if (referenceBook && n == QLatin1String("CODE_")) {
                // The book's own code length and kind from the reference-book catalogue.
                const bool byId = ConnectId != 0;
                // A book with a ConnectId is found in the catalogue by its identifier, any other
                // by its table key.
                const QString keyColumn = byId ? QStringLiteral("ID_") : QStringLiteral("KIND_");
                const cds::Value key = byId ? cds::Value(ConnectId) : cds::Value(TableKey);
                const qint64 lenCode = CatalogueValue(keyColumn, key, QStringLiteral("LENCODE_")).toInt();
                // The catalogue can shorten the code but not lengthen it: a field of 12 with
                // LENCODE_ 5 gives 5, with LENCODE_ 20 it stays 12. Zero means no limit of its
                // own.
                if (lenCode != 0)
                    size = std::min<qint64>(size, lenCode);
                const cds::Value typeCode = CatalogueValue(keyColumn, key, QStringLiteral("TYPECODE_"));
                // The null test comes first because a missing TYPECODE_ would otherwise read as 0
                // and restrict the code to digits.
                if (!typeCode.isNull() && typeCode.toInt() == 0)
                    f->validChars = QStringLiteral("0123456789");
            }
            if (col.IsPADL == QLatin1String("1")) {
                // Registered after the code length was applied, so that padding uses the shortened
                // width. SetPaddedText, PadFieldValue and PadValue all read it from here.
                FPaddedSizes.insert(n, size);
                f->OnSetText = [this](cds::Field& field, const QString& text) { SetPaddedText(field, text); };
            }
            if (n == QLatin1String("UPRLVL_"))
                f->OnGetText = [this](const cds::Field& field, bool display) { return GetDisplayText(field, display); };
        }
        if (letter != QLatin1Char('N'))
            f->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Turns typed text into a field value by the field's type. It serves number, date and left-padded
// text columns alike, so each branch must deal with empty input itself.
void TDnDataSet::SetPaddedText(cds::Field& field, const QString& text)
{
    switch (field.DataType()) {
    case cds::FieldType::Integer:
    case cds::FieldType::Float: {
        if (IsBlank(text)) {
            field.Clear();
            return;
        }
        QString plain = text;
        // Plain and non-breaking spaces are dropped so that grouped digits can be read: "1 234"
        // becomes 1234. Text that is still no number clears the field without a message.
        plain.remove(QLatin1Char(' '));
        plain.remove(QChar(0x00A0));
        bool ok = false;
        const double v = cds::Value(plain).toDouble(&ok);
        if (!ok)
            field.Clear();
        else if (field.DataType() == cds::FieldType::Integer && std::trunc(v) == v)
            field.SetValue(cds::Value(qint64(v)));
        else
            field.SetValue(cds::Value(v));
        return;
    }
    case cds::FieldType::Date:
    case cds::FieldType::DateTime: {
        const QDate d = QDate::fromString(text.trimmed(), DnShortDateFormat);
        if (d.isValid()) {
            field.SetValue(cds::Value(d));
            return;
        }
        field.Clear();
        // An untouched date mask, with a two- or four-digit year, just clears the field. Other
        // unreadable text is reported after the field has been cleared, so the wrong date is not
        // kept.
        if (text != QLatin1String("  .  .  ") && text != QLatin1String("  .  .    "))
            ShowMessageBox(QStringLiteral("Не верно задана дата!"), QStringLiteral("Ошибка ввода"), MB_ICONERROR);
        return;
    }
    default: {
        // The registered width wins over the field size. With width 5, "7" is stored as four
        // spaces and the digit, which lines codes up by their right end when sorted as text.
        const int size = FPaddedSizes.value(field.FieldName(), field.Size());
        field.SetValue(cds::Value(PadLeft(text.trimmed(), size, QStringLiteral(" "))));
        return;
    }
    }
}

// Text of flag, level and period columns. The checks run in sequence and a later one replaces the
// earlier result, so their order counts.
QString TDnDataSet::GetDisplayText(const cds::Field& field, bool displayText) const
{
    const cds::Value v = field.AsValue();
    QString result = v.toString();
    const QString& n = field.FieldName();
    // A null flag reads "null" in both modes, while the bracketed marks appear for display only
    // and the edit text stays "1" or "0".
    if (field.DataType() == cds::FieldType::String && field.Size() == 1) {
        if (v.isNull())
            result = QStringLiteral("null");
        else if (displayText && v.toString() == QLatin1String("1"))
            result = QStringLiteral("[ x ]");
        else if (displayText && v.toString() == QLatin1String("0"))
            result = QStringLiteral("[   ]");
    }
    if (n == QLatin1String("UPRLVL_")) {
        static const QStringList levels = {QStringLiteral("Подразделение"), QStringLiteral("Отдел"),
                                           QStringLiteral("Участок"), QStringLiteral("Сектор")};
        const QString t = v.toString();
        // This overrides the "null" that the flag check gives when the level field has size 1. A
        // digit from 0 to 3 picks the name at that index, so "2" shows the third one; other text
        // is shown as stored.
        if (v.isNull())
            result = QString();
        else if (t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('3'))
            result = levels.at(t.at(0).digitValue());
        else
            result = t;
    }
    if ((n.contains(QStringLiteral("ZAPERIOD")) && TableKey != QStringLiteral("РЕГИСТР.ПРИКАЗЫ_ПО_КАДРАМ"))
        || (n.contains(QStringLiteral("PERIOD_")) && TableKey.startsWith(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")))) {
        // Periods show month and year: in the dd.MM.yyyy form, 15.03.2024 loses its first three
        // characters and becomes 03.2024. A null is caught first, so no text is made from a
        // missing date.
        if (v.isNull())
            result = QString();
        else
            result = FormatShortDate(v.toDate()).mid(3, 10);
    }
    return result;
}

// Pads the value already in the current record, for columns registered in FPaddedSizes; other keys
// are left untouched. Unlike SetPaddedText, it does not trim the value first.
void TDnDataSet::PadFieldValue(const QString& key)
{
    const QString column = FieldNameByKey(key);
    if (column.isEmpty() || !FPaddedSizes.contains(column))
        return;
    cds::Field* f = ctClientDataSet1->FieldByName(column);
    const int size = FPaddedSizes.value(column);
    f->SetValue(cds::Value(PadLeft(f->AsString(), size, QStringLiteral(" "))));
}

// Applies the same width to a loose value without touching the record, so that it can be compared
// with codes stored in padded form. A column without a registered width gets the value back
// unchanged.
QString TDnDataSet::PadValue(const QString& key, const QString& value)
{
    const QString column = FieldNameByKey(key);
    if (column.isEmpty() || !FPaddedSizes.contains(column))
        return value;
    const int size = FPaddedSizes.value(column);
    return PadLeft(value, size, QStringLiteral(" "));
}
