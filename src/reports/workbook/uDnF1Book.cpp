// DnF1Book: creation, named values, output of sections and trees, sheets, files and template
// queries.
#include "reports/workbook/uDnF1Book.h"

#include "core/data/uDnCustomAggregate.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uKeptTemplates.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <charconv>
#include <cmath>

namespace {

// Whether two names (of sections, of sheets) are the same: a report passes the same text for its
// row section on every row, and a sheet's name kept is a copy of it, so the same characters are
// the same name without comparing them.
bool SameName(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

const QString kSettingsSheet = QStringLiteral("Настройка");
const QString kKind = QStringLiteral("KIND");
const QString kValue = QStringLiteral("VALUE");

cds::ClientDataSet* NewNameValueTable(QObject* owner, const QString& key, int nameSize, int valueSize,
                                      const QString& name)
{
    auto* table = new cds::ClientDataSet(owner);
    table->setObjectName(name);
    table->SetFieldDefs({{key, cds::FieldType::String, nameSize}, {kValue, cds::FieldType::String, valueSize}});
    table->CreateDataSet();
    table->SetIndexFieldNames(key);
    table->SetLogChanges(false);
    return table;
}

// A number read from a stored text in either notation ("." or ",").
double StoredNumber(const cds::Value& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw EDnError(QStringLiteral("\"%1\" не является числом").arg(value.toString()));
    return d;
}

bool IsFloat(const cds::Value& v) { return v.kind() == cds::Value::Kind::Float; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and destruction

DnF1Book::DnF1Book(QObject* owner, const QString& templateName, TDnCustomAggregate* dataOwner, bool setupSheets,
                   bool showGrid)
    : TF1Book61(owner)
    , ShowGrid(showGrid)
{
    InitializeControl();
    SetTableName(templateName);
    SetTitle(templateName);
    ApplySeparators();
    cds::ClientDataSet* ownerValues = nullptr;
    if (dataOwner) {
        if (dataOwner->MainDataSet)
            MainDataSet = dataOwner->MainDataSet;
        ownerValues = dataOwner->PrintValues;
        switch (dataOwner->OwnerKind()) {
        case TDataOwnerKind::Document:
            OwnerKey = dataOwner->ObjectKey;
            DataSet2 = dataOwner->DataSet2;
            DataSet3 = dataOwner->DataSet3;
            DataSet4 = dataOwner->DataSet4;
            if ((OwnerKey == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ") || OwnerKey == QStringLiteral("АКЦЕПТ")
                 || OwnerKey == QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"))
                && DataSet2)
                WithoutKopecks = DataSet2->GetDisplayValue(QStringLiteral("ЛИЦЕВОЙСЧЕТ[БЕЗКОПЕЕК]")).toString().trimmed()
                                 == QLatin1String("1");
            break;
        case TDataOwnerKind::Report:
            OwnerKey = dataOwner->ObjectKey;
            DataSet2 = dataOwner->DataSet2;
            DataSet3 = dataOwner->DataSet3;
            DataSet4 = dataOwner->DataSet4;
            break;
        case TDataOwnerKind::ExternalReport:
            OwnerKey = dataOwner->ObjectKey;
            DataSet3 = dataOwner->DataSet3;
            break;
        case TDataOwnerKind::Other:
            break;
        }
    }
    PrintableHeight = PrintableWidth = TreeLevel = 0;
    CurrentRow = LastRow();
    SettingsSheet = 0;
    if (ownerValues) {
        ValueTable = ownerValues;
        FOwnsValueTable = false;
    } else {
        ValueTable = NewNameValueTable(this, kKind, 100, 3000, QStringLiteral("ValueTable"));
        FOwnsValueTable = true;
    }
    if (!templateName.isEmpty()) {
        FTemplate = std::make_unique<TF1Book61>();
        ConnectTemplate();
        FTemplate->InitializeControl();
        FTemplate->SetTableName(QStringLiteral("SH") + templateName);
        FTemplate->SetTitle(FTemplate->TableName());
        if (!ReadTemplateFile(true))
            return;
        for (int i = 1; i <= FTemplate->NumSheets(); ++i)
            if (FTemplate->SheetName(i) == kSettingsSheet) {
                SettingsSheet = i;
                break;
            }
        FTemplate->SetSheet(1);
        SetPageSetup(FTemplate->GetPageSetup());
        SetDefaultFontName(FTemplate->DefaultFontName());
        SetDefaultFontSize(-FTemplate->DefaultFontSize());
        SetDefaultFontCharSet(FTemplate->DefaultFontCharSet());
        CopyTemplateLayout();
    }
    if (setupSheets) {
        ApplyGrid();
        SetAllowInCellEditing(false);
        if (!LinkTable)
            LinkTable = NewNameValueTable(TDnF1BookEnvironment::Current().LinkTableOwner(), QStringLiteral("CODE"), 100,
                                          1000, QStringLiteral("LinkTable"));
    }
    Created = true;
}

DnF1Book::~DnF1Book()
{
    GiveTemplateBack();
    // The value table is a child of the book when owned; the link table goes when still held.
    delete LinkTable.data();
    if (!FHandOverFile.isEmpty() && FHandOverFile != FSavedFile)
        QFile::remove(FHandOverFile);
}

void DnF1Book::Cleanup(DnF1Book* book)
{
    if (!book)
        return;
    // A template kept for the next book leaves an empty one behind, as a released one is.
    if (book->FTemplate && book->FTemplateKeepable) {
        book->GiveTemplateBack();
        book->FTemplate = std::make_unique<TF1Book61>();
        book->ConnectTemplate();
    }
    if (book->FTemplate)
        book->FTemplate->ReleaseControl();
    book->ReleaseControl();
}

void DnF1Book::ApplySeparators()
{
    const QChar dec = UserDecimalSeparator();
    SetSeparators(dec == u',' ? TF1Separators::Russian() : TF1Separators::C());
}

QChar DnF1Book::UserDecimalSeparator()
{
    const auto& e = TDnF1BookEnvironment::Current();
    return e.DecimalSeparator ? e.DecimalSeparator() : QChar(u'.');
}

QString DnF1Book::TemplatePath(const QString& code)
{
    if (code.isEmpty() || code.contains(u'/') || code.contains(u'\\') || code.contains(QLatin1String(".."))
        || QDir::isAbsolutePath(code) || code.contains(u':'))
        return QString();
    const QString folder = TDnF1BookEnvironment::Current().FormsDir();
    if (folder.isEmpty())
        return QString();
    const QString fileName = code + QStringLiteral(".vts");
    QDir dir(folder);
    if (dir.exists(fileName))
        return dir.filePath(fileName);
    // Templates copied from other systems may differ in the case of their names.
    const QStringList found = dir.entryList({QStringLiteral("*")}, QDir::Files);
    for (const QString& f : found)
        if (f.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return dir.filePath(fileName);
}

void DnF1Book::ShowMissingTemplate(const QString& code)
{
    QString folder = TDnF1BookEnvironment::Current().FormsDir();
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    ShowMessageBox(QStringLiteral("Не найден файл шаблона:\r\n") + folder + code + QStringLiteral(".vts"),
                   TDnF1BookEnvironment::Current().ApplicationTitle(), MB_ICONERROR);
}

void DnF1Book::ConnectTemplate()
{
    // A section's plan holds the template's texts: any change of the template drops them.
    ForgetSections();
    connect(FTemplate.get(), &TF1Book61::Changed, this, [this] { ForgetSections(); });
}

void DnF1Book::ForgetSections()
{
    FSectionPlans.clear();
    FSectionPlaces.clear();
    FLastPlace = TLastPlace();
    FLastSection = TLastSection();
}

namespace {

// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool DnF1Book::ReadTemplateFile(bool mayTakeKept)
{
    const QString code = TableName();
    const QString path = TemplatePath(code);
    FTemplateKeepable = false;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowMissingTemplate(code);
        return false;
    }
    // The file is read on every print: a template kept parsed from the very same bytes stands
    // for it, any other version of the file is parsed.
    const QByteArray bytes = TKeptTemplates::Available() ? FileBytes(path) : QByteArray();
    try {
        ForgetSections();
        std::unique_ptr<TF1Book61> kept = mayTakeKept && !bytes.isEmpty() ? TKeptTemplates::Take(path, bytes) : nullptr;
        bool keepable = !bytes.isEmpty();
        if (kept) {
            FTemplate = std::move(kept);
            ConnectTemplate();
        } else {
            int type = 0;
            FTemplate->ReadEx(path, type);
            // a file written while it was read is not kept under the bytes read before
            keepable = keepable && FileBytes(path) == bytes;
        }
        FTemplate->SetTableName(QStringLiteral("SH") + code);
        FTemplate->SetTitle(FTemplate->TableName());
        if (keepable && !FTemplate->Modified()) {
            FTemplatePath = path;
            FTemplateBytes = bytes;
            FTemplateView = TKeptTemplates::ViewOf(*FTemplate);
            FTemplateKeepable = true;
        }
    } catch (const EF1Error& e) {
        ShowMessageBox(e.Message(), QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    return true;
}

void DnF1Book::GiveTemplateBack()
{
    if (!FTemplate || !FTemplateKeepable)
        return;
    FTemplateKeepable = false;
    disconnect(FTemplate.get(), nullptr, this, nullptr);
    TKeptTemplates::GiveBack(FTemplatePath, FTemplateBytes, std::move(FTemplate), FTemplateView);
}

void DnF1Book::CopyTemplateLayout()
{
    if (!FTemplate)
        return;
    TF1Book61& t = *FTemplate;
    SetColWidthUnits(t.ColWidthUnits());
    const int templateSheets = t.NumSheets();
    int wanted = 0;
    for (int i = 1; i <= templateSheets; ++i)
        wanted += t.SheetName(i) == kSettingsSheet ? 0 : 1;
    SetNumSheets(std::max(1, wanted));
    // Free the names first: a template sheet may carry a name an output sheet has by default.
    for (int o = 1; o <= NumSheets(); ++o)
        SetSheetName(o, QStringLiteral("~%1~").arg(o));
    // The settings sheet is skipped: the output sheets keep the template's order without it.
    int o = 0;
    for (int i = 1; i <= templateSheets; ++i) {
        if (t.SheetName(i) == kSettingsSheet)
            continue;
        ++o;
        SetSheetName(o, t.SheetName(i));
        t.SetSheet(i);
        SetSheet(o);
        SetPageSetup(t.GetPageSetup());
        SetShowZeroValues(t.ShowZeroValues());
        const int last = t.LastCol();
        SetDefaultColWidth(t.ColWidth(std::min(last + 1, F1::MaxCol)));
        for (int b = t.NextColPageBreak(0); b > 0; b = t.NextColPageBreak(b))
            AddColPageBreak(b);
        for (int c = 1; c <= last; ++c) {
            SetColWidthTwips(c, c, t.ColWidthTwips(c));
            SetColHidden(c, c, t.ColHidden(c));
        }
    }
    if (o == 0)
        SetSheetName(1, QStringLiteral("Лист1"));
    t.SetSheet(1);
    SetSheet(1);
    SetActiveCell(2, 2);
}

void DnF1Book::ApplyGrid()
{
    const int current = Sheet();
    for (int i = 1; i <= NumSheets(); ++i) {
        SetSheet(i);
        SetShowGridLines(ShowGrid);
        SetShowRowHeading(ShowGrid);
        SetShowColHeading(ShowGrid);
    }
    SetSheet(current);
}

// ---------------------------------------------------------------------------------------------
// Named values

namespace {

// The slot of the names met last a name's characters' address falls in (the top bits of its
// product with the golden ratio).
inline size_t RecentSlot(const QString& name, size_t count)
{
    return size_t((quint64(quintptr(name.constData())) * 0x9E3779B97F4A7C15ull) >> 58) % count;
}

} // namespace

[[gnu::always_inline]] inline DnF1Book::TNamedValue* DnF1Book::KnownValue(const QString& name) const
{
    // (the same characters are the same name without comparing them; a name is kept in its
    // slot or the one paired with it, so that two names of one slot used in turn both stay)
    if (FNamedValues.size() == FRecentNamesOf) {
        const size_t slot = RecentSlot(name, FRecentNames.size());
        for (const size_t at : {slot, slot ^ 1}) {
            const TRecentName& recent = FRecentNames[at];
            if (recent.Entry && recent.Name.constData() == name.constData() && recent.Name.size() == name.size())
                return recent.Entry;
        }
    }
    return FindValue(name);
}

DnF1Book::TNamedValue* DnF1Book::FindValue(const QString& name) const
{
    if (FNamedValues.size() != FRecentNamesOf) {
        FRecentNames.fill(TRecentName());
        FRecentNamesOf = FNamedValues.size();
    }
    const size_t slot = RecentSlot(name, FRecentNames.size());
    for (const size_t at : {slot, slot ^ 1}) {
        const TRecentName& recent = FRecentNames[at];
        if (recent.Entry && recent.Name.size() == name.size() && (recent.Name.constData() == name.constData() || recent.Name == name))
            return recent.Entry;
    }
    const auto known = FNamedValues.find(name);
    if (known == FNamedValues.end())
        return nullptr;
    // (into the name's own slot unless that holds another name and the paired one is free)
    TRecentName& recent = FRecentNames[FRecentNames[slot].Entry && !FRecentNames[slot ^ 1].Entry ? slot ^ 1 : slot];
    recent = TRecentName{name, &*known};
    return &*known;
}

DnF1Book::TNamedValue& DnF1Book::ValueEntry(const QString& name) const
{
    if (TNamedValue* known = KnownValue(name))
        return *known;
    return FNamedValues[name];
}

DnF1Book::TNamedValue* DnF1Book::LocateValue(const QString& name) const
{
    if (!ValueTable || !ValueTable->Active())
        return nullptr;
    const std::uint64_t stamp = ValueTable->ChangeStamp();
    if (FValuePlacesTable != ValueTable || FValuePlacesStamp != stamp) {
        // Written by another hand, records added or deleted, the order or columns changed: the
        // places found so far no longer count, the columns are found again.
        ++FPlaceGeneration;
        FValuePlacesTable = ValueTable;
        FValuePlacesStamp = stamp;
        FValueField = ValueTable->FindField(kValue);
        FValueOrderByName = !ValueTable->Filtered()
                            && ValueTable->IndexFieldNames().compare(kKind, Qt::CaseInsensitive) == 0;
    }
    TNamedValue* known = KnownValue(name);
    if (known && known->Generation == FPlaceGeneration) {
        ValueTable->SetRecNo(known->Place);
        if (ValueTable->RecNo() == known->Place)
            return known;
    }
    if (!ValueTable->Locate(kKind, {cds::Value(name)}, cds::LocateCaseInsensitive))
        return nullptr;
    TNamedValue& entry = known ? *known : ValueEntry(name);
    entry.Place = ValueTable->RecNo();
    entry.Generation = FPlaceGeneration;
    return &entry;
}

bool DnF1Book::LocateValueByKey(const QString& name) const
{
    return ValueTable && ValueTable->Active() && ValueTable->Locate(kKind, {cds::Value(name)}, cds::LocateDefault);
}

cds::Field* DnF1Book::ValueField() const
{
    if (FValueField && FValuePlacesTable == ValueTable && FValuePlacesStamp == ValueTable->ChangeStamp())
        return FValueField;
    return ValueTable->FieldByName(kValue);
}

inline quint64 DnF1Book::NoteValueWrite(int place)
{
    if (FPlaceWritesGeneration != FPlaceGeneration) {
        FPlaceWrites.clear();
        FPlaceWritesGeneration = FPlaceGeneration;
    }
    ++FValueWrites;
    if (place >= 0) {
        if (size_t(place) >= FPlaceWrites.size())
            FPlaceWrites.resize(size_t(place) + 1, 0);
        FPlaceWrites[size_t(place)] = FValueWrites;
    }
    return FValueWrites;
}

inline const cds::Value* DnF1Book::WrittenValue(const TNamedValue& entry) const
{
    // Good while the places found are (the table shows no change but the book's own writes)
    // and no later write of the book went into the same record under another spelling or by key.
    if (entry.WrittenSerial == 0 || entry.WrittenGeneration != FPlaceGeneration || entry.Generation != FPlaceGeneration
        || FPlaceWritesGeneration != FPlaceGeneration || entry.Place < 0 || size_t(entry.Place) >= FPlaceWrites.size())
        return nullptr;
    return FPlaceWrites[size_t(entry.Place)] == entry.WrittenSerial ? &entry.Written : nullptr;
}

namespace {

// The number kept with a name where the value read is the text it was kept for (the same
// characters, as a whole number's text written and kept, are that text without comparing them).
inline const double* KeptNumber(bool kept, const QString& keptText, const double& number, const cds::Value& v)
{
    if (!kept || !v.isText())
        return nullptr;
    const QString& text = v.rawText();
    return text.size() == keptText.size() && (text.constData() == keptText.constData() || text == keptText) ? &number : nullptr;
}

} // namespace

namespace {

// What a name reads where its record holds nothing: an empty text.
const cds::Value kEmptyText{QString()};

} // namespace

inline const cds::Value& DnF1Book::WrittenOrEmpty(const TNamedValue& entry, const cds::Value& written, const double*& number)
{
    number = KeptNumber(entry.NumberKept, entry.Text, entry.Number, written);
    return written.isNull() ? kEmptyText : written;
}

cds::Value DnF1Book::LocatedValue(const TNamedValue& entry, const double*& number) const
{
    // A value the book wrote in place is what its record holds: taken without reading it back.
    if (const cds::Value* written = WrittenValue(entry))
        return WrittenOrEmpty(entry, *written, number);
    return WrittenOrEmpty(entry, ValueField()->AsValue(), number);
}

cds::Value DnF1Book::ReadValue(const QString& name, const double*& number) const
{
    number = nullptr;
    const TNamedValue* entry = LocateValue(name);
    return entry ? LocatedValue(*entry, number) : cds::Value(QString());
}

const cds::Value& DnF1Book::NamedValueOf(const QString& name, const double*& number, cds::Value& read) const
{
    // A placeholder's value the book wrote in place is read as written without making its record
    // current, while the table shows no change but the book's own writes: the rows of a section
    // read the same few names over and over, and nothing of the fill looks at the cursor.
    if (ValueTable && FValuePlacesTable == ValueTable && ValueTable->Active() && FValuePlacesStamp == ValueTable->ChangeStamp())
        if (const TNamedValue* known = KnownValue(name); known && known->Generation == FPlaceGeneration)
            if (const cds::Value* written = WrittenValue(*known))
                return WrittenOrEmpty(*known, *written, number);
    read = ReadValue(name, number);
    return read;
}

cds::Value DnF1Book::GetValue(const QString& name, const double*& number) const
{
    cds::Value read;
    const cds::Value& value = NamedValueOf(name, number, read);
    if (&value == &read)
        return read;
    return value;
}

void DnF1Book::GetValue(const QString& name, cds::Value& value) const
{
    const double* number = nullptr;
    value = ReadValue(name, number);
}

cds::Value DnF1Book::GetValue(const QString& name) const
{
    const double* number = nullptr;
    return ReadValue(name, number);
}

bool DnF1Book::ValueExists(const QString& name) const { return LocateValue(name) != nullptr; }

int DnF1Book::ValueColumnSize() const
{
    const cds::Field* f = ValueTable ? ValueField() : nullptr;
    return f && f->Size() > 0 ? f->Size() : 3000;
}

namespace {

// The sum or difference of a stored value and a new one, as numbers: whole numbers stay whole.
// knownA, when given, is the number the stored value's text reads.
cds::Value Combine(const cds::Value& a, const cds::Value& b, bool subtract, const double* knownA)
{
    bool okA = false, okB = false;
    const qint64 ia = a.isText() ? a.rawText().trimmed().toLongLong(&okA) : (a.kind() == cds::Value::Kind::Int ? (okA = true, a.rawInt()) : 0);
    const qint64 ib = b.isText() ? b.rawText().trimmed().toLongLong(&okB) : (b.kind() == cds::Value::Kind::Int ? (okB = true, b.rawInt()) : 0);
    if (okA && okB)
        return cds::Value(subtract ? ia - ib : ia + ib);
    const double da = knownA ? *knownA : StoredNumber(a), db = StoredNumber(b);
    return cds::Value(subtract ? da - db : da + db);
}

} // namespace

void DnF1Book::SetValue(const QString& name, const cds::Value& value, const QString& mode, bool byKey)
{
    if (!ValueTable)
        return;
    if (mode.isEmpty() && !byKey && SetKnownValue(name, value))
        return;
    TNamedValue* entry = byKey ? nullptr : LocateValue(name);
    const bool found = byKey ? LocateValueByKey(name) : entry != nullptr;
    cds::Field* valueField = ValueField();
    // The number kept with the name, also for a set by key.
    TNamedValue* kept = entry;
    if (!kept)
        kept = KnownValue(name);
    QString stored;
    std::uint64_t before = 0;   // the table's change stamp before the record's edit
    // The number the stored text reads where it is a floating-point value's own text: a
    // floating-point value is written in the fewest digits that read back as the same number.
    double exact = 0;
    bool exactKnown = false;
    const auto known = [&exactKnown, &exact](const cds::Value& v) {
        exactKnown = IsFloat(v) && std::isfinite(v.rawFloat());
        exact = exactKnown ? v.rawFloat() : 0;
    };
    if (found) {
        // A plain set does not read what was stored before (nor copies the value it sets).
        cds::Value combined;
        const cds::Value* result = &value;
        if (!mode.isEmpty()) {
            const cds::Value old = valueField->AsValue();
            // A running total reads back the text it stored last time: its number is kept with it.
            const double* oldNumber = kept && kept->NumberKept && old.isText() && kept->Text == old.rawText() ? &kept->Number : nullptr;
            if (old.isNull() || old.toString().isEmpty())
                result = &value;
            else if (mode == QLatin1String("+"))
                result = &(combined = value.isNumber() ? Combine(old, value, false, oldNumber) : cds::Value(old.toString() + value.toString()));
            else if (mode == QLatin1String("-"))
                result = &(combined = Combine(old, value, true, oldNumber));
            else
                result = &(combined = old);
        }
        known(*result);
        if (mode.isEmpty() && value.kind() == cds::Value::Kind::Int && entry)
            stored = WholeNumberText(*entry, value.rawInt());
        else
            stored = exactKnown && IsFloat(value) ? QString() : ValueText(*result);
        before = ValueTable->ChangeStamp();
    } else {
        known(value);
        stored = exactKnown ? QString() : ValueText(value);
        ValueTable->Append();
        ValueTable->FieldByName(kKind)->SetValue(cds::Value(name));
    }
    bool rounded = false;
    double number = 0;
    if (IsFloat(value)) {
        // Kept to six decimals, in the user's notation (a text that reads no number stays).
        bool ok = exactKnown;
        const double d = exactKnown ? exact : cds::Value(stored).toDouble(&ok);
        if (ok) {
            number = RoundByFactor(1000000, d);
            stored = ValueText(cds::Value(number));
            rounded = std::isfinite(number);
        }
    } else if (value.kind() == cds::Value::Kind::Int && mode.isEmpty()) {
        // A whole number set as it stands: its text reads the number back.
        number = double(value.rawInt());
        rounded = true;
    }
    const int size = ValueColumnSize();
    if (stored.size() > size) {
        ShowMessageBox(QStringLiteral("Значение \"%1\" длиннее %2 символов и сокращено.").arg(name).arg(size),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        stored = stored.left(size);
        rounded = false;
    }
    if (rounded)
        (kept ? *kept : ValueEntry(name)).KeepNumber(stored, number);
    else if (kept)
        kept->ForgetNumber();
    cds::Value written = value.isNull() && stored.isEmpty() ? cds::Value() : cds::Value(std::move(stored));
    // A record found is written in place where an edit and a post would do no more than that.
    const bool inPlace = found && ValueTable->WriteCurrentField(*valueField, written);
    if (!inPlace) {
        if (found)
            ValueTable->Edit();
        valueField->SetValue(written);
        ValueTable->Post();
    }
    if (found)
        NoteFoundWrite(entry, std::move(written), before, inPlace);
}

bool DnF1Book::SetKnownValue(const QString& name, const cds::Value& value)
{
    // A text, a whole number or a finite floating-point value set under a name whose record was
    // found before, while the table shows no change but the book's own writes: written straight
    // into the record's cell where that is all the road above would do, without finding the
    // record again. A floating-point value is written as the road above writes it: rounded to six
    // decimals, in the user's notation, its number kept with the text.
    const bool whole = value.kind() == cds::Value::Kind::Int;
    const bool fraction = IsFloat(value) && std::isfinite(value.rawFloat());
    if ((!whole && !fraction && !value.isText()) || FValuePlacesTable != ValueTable || !FValueField || !ValueTable->Active()
        || FValuePlacesStamp != ValueTable->ChangeStamp())
        return false;
    TNamedValue* entry = KnownValue(name);
    if (!entry || entry->Generation != FPlaceGeneration)
        return false;
    // (a text longer than the column is cut, and the user told, by the road above)
    const int size = FValueField->Size() > 0 ? FValueField->Size() : 3000;
    double number = 0;
    QString text;
    if (fraction) {
        number = RoundByFactor(1000000, value.rawFloat());
        if (!std::isfinite(number))
            return false;
        text = FractionText(*entry, number);
        if (text.size() > size)
            return false;
    } else if (whole ? size < 20 : value.rawText().size() > size) {
        return false;
    }
    const std::uint64_t before = FValuePlacesStamp;
    if (!whole && !fraction) {
        // A text is written as it is given; the value it was given in is kept as the record's.
        if (!ValueTable->WriteFieldAt(entry->Place, *FValueField, value))
            return false;
        if (entry->NumberKept || !entry->Text.isNull())
            entry->ForgetNumber();
        if (!FValueOrderByName) {
            NoteFoundWrite(entry, cds::Value(value), before, true);
            return true;
        }
        NoteKnownWrite(*entry);
        if (entry->Written.isText())
            entry->Written.rawTextForRefill() = value.rawText();
        else
            entry->Written = value;
        return true;
    }
    cds::Value written(fraction ? std::move(text) : WholeNumberText(*entry, value.rawInt()));
    // Refused (the write would do more, or the set is not browsing): the road above, from the start.
    if (!ValueTable->WriteFieldAt(entry->Place, *FValueField, written))
        return false;
    entry->KeepNumber(written.rawText(), whole ? double(value.rawInt()) : number);
    if (!FValueOrderByName) {
        NoteFoundWrite(entry, std::move(written), before, true);
        return true;
    }
    NoteKnownWrite(*entry);
    entry->Written = std::move(written);
    return true;
}

inline void DnF1Book::NoteKnownWrite(TNamedValue& entry)
{
    // What NoteFoundWrite notes, knowing what the write took: no handlers of the post, the
    // record at the entry's place made current, the places found still good.
    FValuePlacesStamp = ValueTable->ChangeStamp();
    entry.WrittenSerial = NoteValueWrite(entry.Place);
    entry.WrittenGeneration = FPlaceGeneration;
}

void DnF1Book::NoteFoundWrite(TNamedValue* entry, cds::Value&& written, std::uint64_t before, bool inPlace)
{
    // A value written into a record of a table ordered by name, unfiltered, leaves every record
    // where it was: the places found stay good (unless a handler of the post wrote more).
    if (FValueOrderByName && FValuePlacesTable == ValueTable && FValuePlacesStamp == before
        && !ValueTable->BeforePost && !ValueTable->AfterPost)
        FValuePlacesStamp = ValueTable->ChangeStamp();
    // The record holds the value written in place until the next change the book notes.
    const int place = ValueTable->RecNo();
    const quint64 serial = NoteValueWrite(place);
    if (entry && inPlace && entry->Generation == FPlaceGeneration && entry->Place == place
        && FValuePlacesTable == ValueTable && FValuePlacesStamp == ValueTable->ChangeStamp()) {
        entry->Written = std::move(written);
        entry->WrittenSerial = serial;
        entry->WrittenGeneration = FPlaceGeneration;
    }
}

QString DnF1Book::WholeNumberText(TNamedValue& entry, qint64 number)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    if (error != std::errc())
        return ValueText(cds::Value(number));
    return KeptNumberText(entry, digits, qsizetype(end - digits), u'.');
}

QString DnF1Book::FractionText(TNamedValue& entry, double number)
{
    // The text cds::FormatFloat gives: "0" for a zero, and within its bounds the shortest digits
    // that read back as the number, without an exponent, as the standard library writes them;
    // beyond those bounds the general road.
    const double magnitude = std::fabs(number);
    char digits[48] = {'0'};
    qsizetype size = 1;
    if (number != 0) {
        if (!(magnitude >= 1e-4 && magnitude < 1e15))
            return ValueText(cds::Value(number));
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed);
        if (error != std::errc())
            return ValueText(cds::Value(number));
        size = qsizetype(end - digits);
    }
    return KeptNumberText(entry, digits, size, UserDecimalSeparator() == u',' ? u',' : u'.');
}

QString DnF1Book::KeptNumberText(TNamedValue& entry, const char* digits, qsizetype size, char16_t point)
{
    // The value written last holds the same characters as the kept text: it is let go of (the
    // name reads from its record until the next write notes it again) so that the text is the
    // entry's alone.
    entry.Written = cds::Value();
    entry.WrittenSerial = 0;
    QString text = std::move(entry.Text);
    entry.Text = QString();
    if (!text.isDetached() || text.capacity() < size)
        text = QString(size, Qt::Uninitialized);
    else if (text.size() != size)
        text.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = digits[i] == '.' ? point : char16_t(digits[i]);
    return text;
}

QString DnF1Book::ValueText(const cds::Value& value)
{
    if (value.isText())
        return value.rawText();
    if (value.isNull())
        return QString();
    if (IsFloat(value)) {
        QString text = cds::FormatFloat(value.rawFloat());
        if (UserDecimalSeparator() == u',')
            text.replace(u'.', u',');
        return text;
    }
    // A date of the years the short format writes in four digits is written in place (reports
    // write one on many rows); others as the value gives them.
    const auto dateText = [](qint64 julianDay) {
        const QDate date = QDate::fromJulianDay(julianDay);
        return date.isValid() && date.year() >= 1 && date.year() <= 9999 ? FormatShortDate(date)
                                                                         : cds::Value::fromJulianDay(julianDay).toString();
    };
    if (value.kind() == cds::Value::Kind::Date)
        return dateText(value.rawDate());
    if (value.kind() == cds::Value::Kind::DateTime) {
        // A date column of the database comes as a date-time: midnight is written as the date.
        constexpr qint64 msPerDay = 86400000;
        const qint64 ms = value.rawDateTime();
        if (ms % msPerDay == 0)
            return dateText(ms / msPerDay);
    }
    return value.toString();
}

// ---------------------------------------------------------------------------------------------
// Output

bool DnF1Book::SectionRange(const QString& name, TF1Range& range) const
{
    int sheet = 0;
    return SectionRange(name, range, sheet);
}

bool DnF1Book::SectionRange(const QString& name, TF1Range& range, int& sheet) const
{
    sheet = 0;
    if (!FTemplate)
        return false;
    const QString definition = FTemplate->DefinedName(name);
    if (definition.isEmpty())
        return false;
    // A definition is parsed the first time it is met; a section put out row after row reuses it.
    auto parsed = FSectionAreas.constFind(definition);
    if (parsed == FSectionAreas.constEnd()) {
        std::vector<TF1Area> areas;
        TSectionArea area;
        area.Parsed = F1Ref::ParseAreas(definition, areas) && !areas.empty();
        if (area.Parsed)
            area.First = areas.front();
        parsed = FSectionAreas.insert(definition, area);
    }
    if (!parsed->Parsed)
        return false;
    const TF1Area& first = parsed->First;
    if (!first.SheetName.isEmpty()) {
        sheet = FTemplate->SheetByName(first.SheetName);
        if (sheet == 0)
            return false;
        FTemplate->SetSheet(sheet);
    }
    range = first.Range;
    return range.IsValid();
}

bool DnF1Book::OutputRange(const QString& name, TF1Range& range)
{
    if (!FTemplate)
        return false;
    // A section's name and definition change only with a change of the template (which drops
    // the places); its sheet is checked by its name, as sheets may move or be renamed.
    // The place found last is taken again for the same name (a report puts its row section out
    // on every row) without looking it up.
    const TSectionPlace* known = nullptr;
    if (FLastPlace.Known && SameName(FLastPlace.Name, name)) {
        known = &FLastPlace.Place;
    } else if (const auto found = FSectionPlaces.constFind(name); found != FSectionPlaces.constEnd()) {
        FLastPlace = TLastPlace{true, name, *found};
        known = &FLastPlace.Place;
    }
    if (known && (known->Sheet == 0 || (known->Sheet <= FTemplate->NumSheets() && SameName(FTemplate->SheetName(known->Sheet), known->SheetName)))) {
        if (known->Sheet != 0)
            FTemplate->SetSheet(known->Sheet);
        range = known->Range;
        return true;
    }
    int sheet = 0;
    if (!SectionExists(name) || !SectionRange(name, range, sheet))
        return false;
    // The print area and titles are names of the current sheet's page set-up: looked up each time.
    if (name.compare(QLatin1String("Print_Area"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("Print_Titles"), Qt::CaseInsensitive) != 0) {
        const TSectionPlace place{range, sheet, sheet != 0 ? FTemplate->SheetName(sheet) : QString()};
        FSectionPlaces.insert(name, place);
        FLastPlace = TLastPlace{true, name, place};
    }
    return true;
}

int DnF1Book::OutputSection(const QString& name, bool bold, bool printTitles, bool ignored, bool fit)
{
    Q_UNUSED(ignored);
    const int s = CurrentRow;
    const int n = PutSection(name, bold, printTitles, fit);
    int height = 0;
    for (int row = s + 1; row <= s + n; ++row)
        height += RowHeight(row);
    return height;
}

void DnF1Book::OutputSectionRows(const QString& name, bool bold, bool printTitles, bool fit)
{
    PutSection(name, bold, printTitles, fit);
}

int DnF1Book::PutSection(const QString& name, bool bold, bool printTitles, bool fit)
{
    TF1Range r;
    if (!OutputRange(name, r)) {
        ShowMessageBox(QStringLiteral("Секция \"") + name + QStringLiteral("\" отсутствует!"), QStringLiteral("Ошибка"),
                       MB_ICONERROR);
        return 0;
    }
    TF1Book61& t = *FTemplate;
    const int n = r.Rows();
    const int s = CurrentRow;
    if (s + n > F1::MaxRow) {
        if (!FOverflowTold.contains({Sheet(), name})) {
            FOverflowTold.insert({Sheet(), name});
            ShowMessageBox(QStringLiteral("Отчет не помещается на лист: на листе не больше ") + QString::number(F1::MaxRow)
                               + QStringLiteral(" строк. Строки секции \"") + name + QStringLiteral("\" сверх них не выведены."),
                           QStringLiteral("Ошибка"), MB_ICONERROR);
        }
        return 0;
    }
    CopyRange(s + 1, 1, s + n, F1::MaxCol, t.SS(), r.Row1, 1, r.Row2, F1::MaxCol);

    // Drawing objects anchored inside the section go onto the rows it fills.
    for (int id = t.ObjFirstID(); id >= 0; id = t.ObjNextID(id)) {
        const TF1DrawingObject* obj = t.ObjData(id);
        if (!obj)
            break;
        const int anchorRow = int(std::floor(obj->Row1)) + 1;
        const int anchorCol = int(std::floor(obj->Col1)) + 1;
        if (anchorRow < r.Row1 || anchorRow > r.Row2 || anchorCol < r.Col1 || anchorCol > r.Col2)
            continue;
        TF1DrawingObject copy = *obj;
        const double shift = double(s + 1 - r.Row1);
        copy.Row1 += shift;
        copy.Row2 += shift;
        AddObject(copy);
    }

    for (int p = t.NextRowPageBreak(r.Row1 - 1); p > 0 && p <= r.Row2 + 1; p = t.NextRowPageBreak(p))
        AddRowPageBreak(s + 1 + p - r.Row1);

    CurrentRow = s + n;
    // The section put out last again, on the same sheet of the template and its same range: its
    // plan and the sheet's last column are those of last time (a change of the template drops them).
    // Held while the rows are filled: a change of the template on the way only drops it from the book.
    std::shared_ptr<const TSectionPlan> plan;
    int lastCol = 0;
    if (FLastSection.Plan && SameName(FLastSection.Name, name) && FLastSection.TemplateSheet == t.Sheet() && FLastSection.Range == r) {
        plan = FLastSection.Plan;
        lastCol = FLastSection.LastCol;
    } else {
        lastCol = t.LastCol();
        plan = SectionPlan(name, r, s, lastCol);
        FLastSection = TLastSection{name, t.Sheet(), r, lastCol, plan};
    }
    // The user's decimal separator is asked once for the section's rows.
    const bool numbersAsTyped = Separators().Decimal == UserDecimalSeparator();
    for (int row = s + 1; row <= s + n; ++row) {
        FillPlannedRow(row, *plan, plan->Rows[size_t(row - s - 1)], fit, numbersAsTyped);
        StoreCellLinks(row, r.Col1, lastCol);
    }
    if (printTitles || bold) {
        SetSelection(s + 1, r.Col1, CurrentRow, r.Col2);
        if (printTitles)
            SetPrintTitles(Selection());
        if (bold)
            SetFontBold(true);
    }
    return n;
}

std::shared_ptr<const TSectionPlan> DnF1Book::SectionPlan(const QString& name, const TF1Range& range, int s, int lastCol)
{
    const int sheet = FTemplate->Sheet();
    const auto known = FSectionPlans.constFind(name);
    if (known != FSectionPlans.constEnd() && (*known)->Fits(sheet, range, lastCol))
        return *known;
    // The copied rows hold the template's texts as the output reads them.
    auto plan = std::make_shared<TSectionPlan>();
    plan->Sheet = sheet;
    plan->Range = range;
    plan->LastCol = lastCol;
    plan->Rows.resize(size_t(range.Rows()));
    for (int i = 0; i < range.Rows(); ++i) {
        const int row = s + 1 + i;
        for (int c = std::max(1, range.Col1); c <= std::min(lastCol, int(F1::MaxCol)); ++c) {
            QString text = FormulaRC(row, c);
            const bool formula = !text.isEmpty();
            if (!formula)
                text = EntryRC(row, c);
            if (!text.isEmpty())
                plan->Rows[size_t(i)].push_back(TSectionCell::Of(c, text, formula));
        }
    }
    FSectionPlans.insert(name, plan);
    return plan;
}

void DnF1Book::OutputTree(const QString& titleSection, const QString& headerSection, const QString& rowSection)
{
    TreeLevel = 0;
    if (!MainDataSet)
        return;
    TDnDataSet& set = *MainDataSet;
    QString prefix = set.ctClientDataSet1->Filter();
    if (!prefix.isEmpty())
        prefix = QLatin1Char('(') + prefix + QStringLiteral(") and ");
    set.SetIndexFields(QStringLiteral("_PARENT_"));
    set.First();
    const qint64 root = set.GetFieldValue(QStringLiteral("_PARENT_")).toInt();
    set.SetIndexFields(QStringLiteral("_CODE_"));
    auto filterBy = [&](qint64 parent) {
        set.SetFilter(prefix + QStringLiteral("parent_ = ") + QString::number(parent), QStringLiteral("and"));
    };
    filterBy(root);
    set.First();
    const int titleRows = titleSection.isEmpty() ? 0 : SectionRowCount(titleSection);
    const int headerRows = headerSection.isEmpty() ? 0 : SectionRowCount(headerSection);
    if (headerRows > 0)
        SetPrintTitleRows(titleRows + 1, titleRows + headerRows);
    if (!titleSection.isEmpty())
        OutputSection(titleSection, false, false, false, true);
    if (!headerSection.isEmpty())
        OutputSection(headerSection, false, false, false, true);
    qint64 group = 0;
    qint64 last = root;
    // Each level is bounded by the rows of the book: a damaged tree (a group that is its own
    // parent) ends the walk instead of repeating it.
    int steps = 0;
    const int maxSteps = set.ctClientDataSet1->RecordCount() * 4 + F1::MaxRow;
    for (;;) {
        while (set.Fetch()) {
            if (++steps > maxSteps)
                return;
            if (set.GetFieldValue(QStringLiteral("_ELEMENT_")).toString() == QLatin1String("1")) {
                OutputSection(rowSection, false, false, false, true);
                last = set.GetFieldValue(QStringLiteral("_PARENT_")).toInt();
            } else {
                OutputSection(rowSection, true, false, false, true);
                group = last = set.GetFieldValue(QStringLiteral("_ID_")).toInt();
                filterBy(group);
                ++TreeLevel;
                if (set.RecordCount() > 0)
                    set.First();
            }
        }
        if (last == root || ++steps > maxSteps)
            break;
        --TreeLevel;
        set.SetFilter(QString(), QStringLiteral("and"));
        if (!prefix.isEmpty())
            set.SetFilter(prefix.left(prefix.size() - 5), QStringLiteral("and"));
        set.LocateRecord(QStringLiteral("_ID_"), cds::Value(group));
        last = set.GetFieldValue(QStringLiteral("_PARENT_")).toInt();
        filterBy(last);
        set.LocateRecord(QStringLiteral("_ID_"), cds::Value(group));
        group = last;
    }
    SetSelection(1, 1, 1, std::max(1, LastCol()));
    SetHAlign(F1::HAlignCenterAcross);
    SetActiveCell(TopRow(), LeftCol());
}

void DnF1Book::AddPageBreak() { AddRowPageBreak(CurrentRow + 1); }

void DnF1Book::SetCurrentRowHeight(int height)
{
    if (CurrentRow >= 1)
        SetRowHeight(CurrentRow, height);
}

void DnF1Book::AddSheet(int templateSheet)
{
    EditInsertSheets();
    // The engine keeps each sheet's print titles with its page set-up, so they move with the
    // sheets by themselves; the sheets after the new one get the grid settings again.
    const int current = Sheet();
    for (int k = NumSheets(); k > current; --k) {
        SetSheet(k);
        SetShowGridLines(ShowGrid);
        SetShowRowHeading(ShowGrid);
        SetShowColHeading(ShowGrid);
    }
    SetSheet(current);
    if (!FTemplate)
        return;
    TF1Book61& t = *FTemplate;
    SetColWidthUnits(t.ColWidthUnits());
    SetShowGridLines(ShowGrid);
    SetShowRowHeading(ShowGrid);
    SetShowColHeading(ShowGrid);
    if (templateSheet >= 1 && templateSheet <= t.NumSheets())
        t.SetSheet(templateSheet);
    SetPageSetup(t.GetPageSetup());
    SetShowZeroValues(t.ShowZeroValues());
    for (int b = t.NextColPageBreak(0); b > 0; b = t.NextColPageBreak(b))
        AddColPageBreak(b);
    SetHdrWidth(t.HdrWidth());
    for (int c = 1; c <= t.LastCol(); ++c)
        SetColWidthTwips(c, c, t.ColWidthTwips(c));
}

void DnF1Book::SetShowTabs(bool show)
{
    if (!show)
        TF1Book61::SetShowTabs(0);
}

// ---------------------------------------------------------------------------------------------
// Template queries

bool DnF1Book::SectionExists(const QString& name) const
{
    return FTemplate && FTemplate->HasDefinedName(name);
}

int DnF1Book::TemplateNameCount() const { return FTemplate ? FTemplate->DefinedNameCount() : 0; }

void DnF1Book::TemplateNameByIndex(int index, QString& name) const
{
    name = FTemplate && index >= 1 && index <= FTemplate->DefinedNameCount() ? FTemplate->DefinedNameByIndex(index)
                                                                            : QString();
}

void DnF1Book::TemplateNameDefinition(const QString& name, QString& definition) const
{
    definition = FTemplate ? FTemplate->DefinedName(name) : QString();
}

bool DnF1Book::IsTemplateProtected() const { return FTemplate && FTemplate->EnableProtection(); }

void DnF1Book::ReloadTemplate()
{
    if (TableName().isEmpty() || !FTemplate)
        return;
    ReadTemplateFile(false);
}

// ---------------------------------------------------------------------------------------------
// Files

void DnF1Book::SaveToFile()
{
    Refresh();
    QString path = FileName;
    if (path.isEmpty()) {
        // A hand-over file of this book alone: two windows or two programs never share one.
        if (FHandOverFile.isEmpty()) {
            QTemporaryFile file(QDir(TDnF1BookEnvironment::Current().HandOverDir()).filePath(QStringLiteral("BookFile-XXXXXX.vts")));
            file.setAutoRemove(false);
            if (!file.open())
                throw EDnError(QStringLiteral("Не удалось создать файл книги: ") + file.errorString());
            FHandOverFile = file.fileName();
        }
        path = FHandOverFile;
    }
    const bool excel = path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
    if (excel)
        uXlsBinding::RegisterFileFormats();
    const int type = excel ? int(F1::FileExcel97) : int(F1::FileVTS);
    WriteEx(path, type);
    FSavedFile = path;
}
