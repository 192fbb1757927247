// The client data set: reading values (calculated fields), the structure, opening from a provider
// or a file and fetching packets, the cursor, and the field objects. Editing and the change log
// are in uClientDataSetEditing.cpp; the filter, the indexes and the searches by key in
// uClientDataSetIndexes.cpp.
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uClientDataSetImpl.h"

#include "platform/cds/uCdsFile.h"

#include <QMetaMethod>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cmath>
#include <exception>
#include <unordered_map>

namespace cds {

Abort::Abort() : Error(QStringLiteral("Операция прервана")) {}

// =========================================================================================
// ClientDataSet::Impl: reading values

qint64 ClientDataSet::Impl::ReadRecord() const {
    if (readOverride != kReadCurrent) return readOverride;
    if (Editing()) return kReadEditBuffer;
    if (!active || view.empty()) return kReadCurrent;
    return view[cur];
}

Value ClientDataSet::Impl::ValueOf(const Field &f, qint64 rec) {
    if (rec == kReadCurrent) return Value();
    switch (f.m_kind) {
    case FieldKind::Data:
        if (rec == kReadEditBuffer) return editBuf[f.m_column];
        NeedColumn(f.m_column);
        NoteRead(f.m_column);
        return cols[f.m_column].Get(std::size_t(rec));
    case FieldKind::Calculated: return CalcValue(f, rec);
    case FieldKind::Lookup: return LookupValue(f, rec);
    }
    return Value();
}

Value ClientDataSet::Impl::CalcValue(const Field &f, qint64 rec) {
    if (inCalc && calcRecord == rec) return calcValues[f.m_index];
    if (calcRecord != rec) {
        if (inCalc) return Value();  // a calculation reading another record
        calcValues.assign(fields.size(), Value());
        calcRecord = rec;
        if (q->OnCalcFields) {
            const qint64 saved = readOverride;
            readOverride = rec;
            inCalc = true;
            try {
                q->OnCalcFields(*q);
            } catch (...) {
                inCalc = false;
                readOverride = saved;
                calcRecord = -100;
                throw;
            }
            inCalc = false;
            readOverride = saved;
        }
    }
    return calcValues[f.m_index];
}

// =========================================================================================
// ClientDataSet::Impl: structure and opening

void ClientDataSet::Impl::ResetRecords() {
    for (auto &c : cols) c.Clear();
    status.clear();
    ClearOriginals();
    log.clear();
    natural.clear();
    naturalIdentity = true;
    view.clear();
    viewKeys.clear();
    viewKeysStale = false;
    samplesStale = true;
    editBuf.clear();
    cur = 0;
    eof = bof = true;
    InvalidateCalc();
    unasked.clear();
    unread.clear();
    restUnread = false;
}

// The set is opened again with the definitions and the declared fields it was last set up
// with (a kept set opened by another key): the fields keep their columns as they are.
bool ClientDataSet::Impl::SameSetup(const FieldDefs &source) const {
    if (setupSource.empty() || source.size() != setupSource.size() || fields.size() != setupFields.size())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].get() != setupFields[i]) return false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const FieldDef &a = source[i], &b = setupSource[i];
        // a provider's names are most often the very ones of the last opening (shared copies)
        if (a.type != b.type || a.size != b.size || a.precision != b.precision || a.required != b.required
            || a.inKey != b.inKey || (a.name.constData() != b.name.constData() && a.name != b.name))
            return false;
    }
    return true;
}

// Whether the columns are those of the definitions, one each, of their type and size.
bool ClientDataSet::Impl::ColumnsOfDefs() const {
    if (cols.size() != defs.size()) return false;
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].type != defs[i].type || cols[i].size != defs[i].size) return false;
    return true;
}

void ClientDataSet::Impl::SetupColumns(FieldDefs source) {
    if (SameSetup(source)) {
        ClearOriginals();
        if (ColumnsOfDefs()) {
            // the columns stay, emptied: a cleared column is a new one of its type and size
            for (auto &c : cols)
                if (!c.IsPristine()) c.Clear();
        } else {
            cols.clear();
            cols.reserve(defs.size());
            for (const auto &d : defs) cols.emplace_back(d.type, d.size);
        }
        for (const auto &f : fields)
            if (f->m_lookupCache) f->m_lookupCache->built = false;
        calcValues.assign(fields.size(), Value());
        return;
    }
    setupSource.clear();
    setupFields.clear();
    FieldDefs original = source;
    // declared data fields decide the type and size of their columns
    bool anyDeclaredData = false;
    // the columns by name: built once, the names stay as they are when the definitions move
    const FieldDefIndex names(source);
    for (const auto &f : fields) {
        if (!f->m_declared || f->m_kind != FieldKind::Data) continue;
        anyDeclaredData = true;
        const int c = names.Find(f->m_name);
        if (c < 0) throw Error(QStringLiteral("Field '%1' not found").arg(f->m_name));
        source[c].type = f->m_type;
        source[c].size = f->m_size;
    }
    defs = std::move(source);
    cols.clear();
    ClearOriginals();
    cols.reserve(defs.size());
    for (const auto &d : defs) cols.emplace_back(d.type, d.size);
    // fields: declared ones as they are; otherwise one per column, then the declared
    // calculated and lookup fields
    std::vector<std::unique_ptr<Field>> kept;
    for (auto &f : fields)
        if (f->m_declared) kept.push_back(std::move(f));
    fields.clear();
    if (!anyDeclaredData) {
        for (std::size_t i = 0; i < defs.size(); ++i) {
            auto f = std::unique_ptr<Field>(new Field());
            f->m_set = q;
            f->m_name = defs[i].name;
            f->m_type = defs[i].type;
            f->m_size = defs[i].size;
            f->precision = defs[i].precision;
            f->required = defs[i].required;
            if (IsNumericType(f->m_type)) f->alignment = Qt::AlignRight | Qt::AlignVCenter;
            fields.push_back(std::move(f));
        }
    }
    for (auto &f : kept) fields.push_back(std::move(f));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Field &f = *fields[i];
        f.m_index = int(i);
        f.m_column = f.m_kind == FieldKind::Data ? names.Find(f.m_name) : -1;
        if (f.m_lookupCache) f.m_lookupCache->built = false;
    }
    IndexFields();
    calcValues.assign(fields.size(), Value());
    if (anyDeclaredData) {
        setupSource = std::move(original);
        for (const auto &f : fields) setupFields.push_back(f.get());
    }
}

bool ClientDataSet::Impl::SameKind(const Column &c, const Value &v) {
    switch (v.kind()) {
    case Value::Kind::Null: return true;
    case Value::Kind::Text: return c.IsText();
    case Value::Kind::Int: return c.type == FieldType::Integer;
    case Value::Kind::Float: return c.type == FieldType::Float;
    case Value::Kind::Bool: return c.type == FieldType::Boolean;
    case Value::Kind::Date: return c.type == FieldType::Date;
    case Value::Kind::DateTime: return c.type == FieldType::DateTime;
    }
    return false;
}

void ClientDataSet::Impl::AddRowFromValues(std::span<const Value> values) {
    const std::size_t n = std::min<std::size_t>(values.size(), cols.size());
    // convert first: a refused value must not leave the columns of unequal length
    bool convert = false;
    for (std::size_t i = 0; i < n && !convert; ++i) convert = !SameKind(cols[i], values[i]);
    if (convert) {
        converted.assign(values.begin(), values.begin() + qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            if (!SameKind(cols[i], converted[i]))
                converted[i] = detail::ConvertToType(converted[i], cols[i].type, defs[i].name);
        values = converted;
    }
    for (std::size_t i = 0; i < n; ++i) cols[i].Append(values[i]);
    for (std::size_t i = n; i < cols.size(); ++i) cols[i].AppendNull();
    const std::uint32_t id = std::uint32_t(status.size());
    status.push_back(RecStatus::Unchanged);
    if (!naturalIdentity) natural.push_back(id);
}

// Rows cell by cell straight into the columns; a cell of another kind goes through the
// conversion of AddRowFromValues.
struct ClientDataSet::Impl::CellSink : ColumnSink {
    Impl *d;
    std::size_t c = 0;  // the column of the next cell
    explicit CellSink(Impl *impl) : d(impl) {}
    Column *Next(FieldType want) {
        if (c >= d->cols.size()) return nullptr;  // cells beyond the columns are dropped
        Column &col = d->cols[c];
        if (col.type != want) return nullptr;
        ++c;
        return &col;
    }
    void Convert(const Value &v) {
        if (c >= d->cols.size()) return;
        try {
            Column &col = d->cols[c];
            col.Append(SameKind(col, v) ? v : detail::ConvertToType(v, col.type, d->defs[c].name));
        } catch (...) {
            Discard();
            throw;
        }
        ++c;
    }
    void PutNull() override {
        if (c < d->cols.size()) d->cols[c++].AppendNull();
    }
    void PutInt(qint64 v) override {
        if (Column *col = Next(FieldType::Integer)) col->AppendInt64(v);
        else Convert(Value(v));
    }
    void PutFloat(double v) override {
        if (Column *col = Next(FieldType::Float)) col->AppendDouble(v);
        else Convert(Value(v));
    }
    void PutJulianDay(qint64 jd) override {
        if (c < d->cols.size() && d->cols[c].type == FieldType::Date && jd == qint64(qint32(jd)))
            d->cols[c++].AppendJulianDay(qint32(jd));
        else
            Convert(Value::fromJulianDay(jd));
    }
    void PutCodedText(const char *bytes, qsizetype n, const char16_t *table) override {
        const auto *u = reinterpret_cast<const std::uint8_t *>(bytes);
        if (c < d->cols.size() && d->cols[c].IsText()) {
            d->cols[c++].AppendCodedText(u, std::size_t(n), table);
            return;
        }
        QString s(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i) s[i] = QChar(table[u[i]]);
        Convert(Value(s));
    }
    void PutValue(const Value &v) override {
        if (v.isNull()) PutNull();
        else Convert(v);
    }
    void ExpectRows(std::size_t rows) override {
        // only for batches at least as large as what the set holds: small packets leave
        // the growth to the columns (an exact room per packet would copy them each time)
        const std::size_t held = d->status.size();
        if (rows < held) return;
        for (Column &col : d->cols) col.Reserve(col.rows + rows);
        // the texts get their room once a sample of the batch shows what they take
        sampleAt = held + kTextSample;
        sampleFrom = held;
        batchEnd = held + rows;
        poolsBefore.clear();
        for (const Column &col : d->cols) poolsBefore.push_back(col.PoolSize());
    }
    static constexpr std::size_t kTextSample = 1024;
    std::size_t sampleAt = 0, sampleFrom = 0, batchEnd = 0;
    std::vector<std::size_t> poolsBefore;
    void ReserveTexts() {
        const double scale = double(batchEnd - sampleFrom) / double(kTextSample) * 1.125;
        for (std::size_t i = 0; i < d->cols.size() && i < poolsBefore.size(); ++i) {
            Column &col = d->cols[i];
            if (!col.IsText() || col.flag) continue;
            const double taken = double(col.PoolSize() - poolsBefore[i]);
            col.ReservePool(poolsBefore[i] + std::size_t(taken * scale) + 64);
        }
        sampleAt = 0;
    }
    // Takes back the cells of a row left unfinished (its reader failed).
    void Discard() {
        for (std::size_t i = 0; i < c; ++i) d->cols[i].DropLast();
        c = 0;
    }
    void EndRow() override {
        for (; c < d->cols.size(); ++c) d->cols[c].AppendNull();
        c = 0;
        const std::uint32_t id = std::uint32_t(d->status.size());
        d->status.push_back(RecStatus::Unchanged);
        if (!d->naturalIdentity) d->natural.push_back(id);
        if (id + 1 == sampleAt && batchEnd > sampleAt + kTextSample) ReserveTexts();
    }
};

struct ClientDataSet::Impl::Sink : RowSink {
    Impl *d;
    CellSink cells;
    explicit Sink(Impl *impl) : d(impl), cells(impl) { d->Changed(); }
    ~Sink() override {
        cells.Discard();
        d->Changed();
    }
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;
    void AddRow(std::span<const Value> values) override { d->AddRowFromValues(values); }
    ColumnSink *Columns() override { return &cells; }
};

void ClientDataSet::Impl::FinishOpen() {
    active = true;
    state = DataSetState::Browse;
    dataChanged = false;
    try {
        // the columns may have changed since the filter and the order were set
        if (filtered && !filterCond.IsEmpty()) {
            StorageRow layout(this);
            filterCond.Bind(layout);
        }
        ResolveOrder();
    } catch (...) {
        active = false;
        state = DataSetState::Inactive;
        sort = SortSpec();
        throw;
    }
    RebuildView(false);
    cur = 0;
    bof = true;
    eof = view.empty();
    NotifyReset();
}

bool ClientDataSet::Impl::ReadsUsedOnly() const {
    if (!readUsed || packetRecords >= 0 || usedColumns.empty() || usedColumns.size() != defs.size()) return false;
    // the rows read again later are matched by their keys
    return std::any_of(defs.cbegin(), defs.cend(), [](const FieldDef &def) { return def.inKey; });
}

void ClientDataSet::Impl::OpenFromProvider() {
    FieldDefs src;
    std::vector<bool> wanted;
    bool narrowed = false;
    if (ReadsUsedOnly()) {
        wanted.resize(defs.size());
        for (std::size_t i = 0; i < defs.size(); ++i) wanted[i] = usedColumns[i] || defs[i].inKey;
        narrowed = provider->OpenStatementColumns(command, wanted, src);
    }
    if (!narrowed) src = provider->OpenStatement(command);
    // what the set was asked for holds while the columns are those it was noted for
    bool sameColumns = src.size() == defs.size();
    for (std::size_t i = 0; sameColumns && i < src.size(); ++i)
        sameColumns = src[i].name == defs[i].name && src[i].inKey == defs[i].inKey;
    if (!sameColumns) {
        usedColumns.clear();
        if (narrowed) {
            narrowed = false;
            provider->CloseStatement();
            src = provider->OpenStatement(command);
        }
    }
    SetupColumns(std::move(src));
    Sink sink(this);
    if (packetRecords < 0) {
        provider->Fetch(-1, sink);
        allFetched = true;
        provider->CloseStatement();
    } else {
        allFetched = !provider->Fetch(packetRecords, sink);
        if (allFetched) provider->CloseStatement();
    }
    if (!readUsed) return;
    usedColumns.resize(cols.size(), 0);
    unasked.assign(cols.size(), 1);
    unread.assign(cols.size(), 0);
    if (narrowed) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            unasked[i] = !wanted[i];
            unread[i] = !wanted[i];
        }
        restUnread = true;
    }
}

void ClientDataSet::Impl::AskedFor(int column) {
    unasked[std::size_t(column)] = 0;
    usedColumns[std::size_t(column)] = 1;
    if (restUnread && unread[std::size_t(column)]) ReadRest();
}

// The columns the opening left unread, from a reading of the same statement whole: the rows come
// in the same order and are matched by their keys (the key columns were read at the opening);
// the cells read before stay as they are, and so does the change stamp (no value anyone saw
// changes). Nothing was changed meanwhile: every change of the rows reads them first.
void ClientDataSet::Impl::ReadRest() {
    restUnread = false;
    std::vector<Column> held = std::move(cols);
    std::vector<RecStatus> heldStatus = std::move(status);
    const std::uint64_t stamp = changeStamp;
    auto restore = [&] {
        cols = std::move(held);
        status = std::move(heldStatus);
        changeStamp = stamp;
        restUnread = true;
    };
    cols.clear();
    cols.reserve(held.size());
    for (const Column &c : held) cols.emplace_back(c.type, c.size);
    status.clear();
    try {
        provider->CloseStatement();
        const FieldDefs whole = provider->OpenStatement(command);
        if (whole.size() != held.size()) throw Error(QStringLiteral("Запись не найдена"));
        {
            Sink sink(this);
            provider->Fetch(-1, sink);
        }
        provider->CloseStatement();
    } catch (...) {
        provider->CloseStatement();
        restore();
        throw;
    }
    std::vector<Column> fresh = std::move(cols);
    const std::size_t freshRows = status.size();
    cols = std::move(held);
    status = std::move(heldStatus);
    changeStamp = stamp;
    std::vector<std::size_t> keys;
    for (std::size_t c = 0; c < defs.size(); ++c)
        if (defs[c].inKey) keys.push_back(c);
    const std::size_t rows = status.size();
    bool inPlace = freshRows == rows;
    for (std::size_t r = 0; inPlace && r < rows; ++r)
        for (std::size_t k : keys)
            if (!(fresh[k].Get(r) == cols[k].Get(r))) {
                inPlace = false;
                break;
            }
    if (inPlace) {
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (unread[c]) cols[c] = std::move(fresh[c]);
        std::fill(unread.begin(), unread.end(), 0);
        return;
    }
    // Stored rows came or went meanwhile: each record takes the cells of the row of its keys.
    auto keyOf = [&keys](const std::vector<Column> &columns, std::size_t r) {
        QString text;
        for (std::size_t k : keys) text += columns[k].Get(r).toString() + QChar(0x1F);
        return text;
    };
    QHash<QString, std::size_t> rowOfKey;
    for (std::size_t r = 0; r < freshRows; ++r) rowOfKey.insert(keyOf(fresh, r), r);
    std::vector<std::size_t> from(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const auto it = rowOfKey.constFind(keyOf(cols, r));
        if (it == rowOfKey.cend()) {
            // a record since deleted from the storage: its other cells are nowhere to be read
            restUnread = true;
            throw Error(QStringLiteral("Запись не найдена"));
        }
        from[r] = it.value();
    }
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (!unread[c]) continue;
        Column column(defs[c].type, defs[c].size);
        column.Reserve(rows);
        for (std::size_t r = 0; r < rows; ++r) column.Append(fresh[c].Get(from[r]));
        cols[c] = std::move(column);
    }
    std::fill(unread.begin(), unread.end(), 0);
}

bool ClientDataSet::Impl::ReadRows(int rows) {
    if (allFetched || !provider) return false;
    const std::size_t before = status.size();
    Sink sink(this);
    try {
        allFetched = !provider->Fetch(rows, sink);
    } catch (...) {
        allFetched = true;
        provider->CloseStatement();
        throw;
    }
    if (allFetched) provider->CloseStatement();
    return status.size() != before;
}

// Reads the next packet; true when rows were added. Views hear of the new rows unless
// the caller tells them itself.
bool ClientDataSet::Impl::FetchPacket(bool notify) {
    if (allFetched || !provider) return false;
    if (ReadingInOrder()) {
        // the packet's rows take their places in the set's order (before those read, from the
        // end): the view is built anew around the cursor
        const std::size_t before = view.size();
        try {
            ReadRows(packetRecords);
        } catch (...) {
            RebuildView(true);
            if (notify) NotifyReset();
            throw;
        }
        RebuildView(true);
        if (notify) NotifyReset();
        return view.size() > before;
    }
    const std::size_t before = status.size();
    Sink sink(this);
    try {
        allFetched = !provider->Fetch(packetRecords > 0 ? packetRecords : -1, sink);
    } catch (...) {
        // a failed read ends the reading; the rows read so far stay visible
        allFetched = true;
        provider->CloseStatement();
        for (std::size_t r = before; r < status.size(); ++r) view.push_back(std::uint32_t(r));
        if (status.size() != before && notify) NotifyReset();
        throw;
    }
    if (allFetched) provider->CloseStatement();
    if (status.size() == before) return false;
    // unordered, unfiltered sets only fetch on demand: new rows go to the end
    for (std::size_t r = before; r < status.size(); ++r) view.push_back(std::uint32_t(r));
    if (notify) NotifyReset();
    return true;
}

void ClientDataSet::Impl::FetchAll() {
    if (allFetched || !provider) return;
    const std::size_t before = status.size();
    Sink sink(this);
    try {
        provider->Fetch(-1, sink);
    } catch (...) {
        allFetched = true;
        provider->CloseStatement();
        if (status.size() != before) {
            RebuildView(true);
            NotifyReset();
        }
        throw;
    }
    allFetched = true;
    provider->CloseStatement();
    if (status.size() != before) {
        RebuildView(true);
        NotifyReset();
    }
}

void ClientDataSet::Impl::LoadFile(const QString &name) {
    FieldDefs src;
    std::vector<Column> loaded;
    detail::ReadPacketFile(name, src, loaded);
    SetupColumns(src);
    // the packet's columns are already typed as the file says; convert when declared
    // fields ask for other types
    const std::size_t rows = loaded.empty() ? 0 : loaded.front().rows;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (loaded[i].type == cols[i].type) {
            const int size = cols[i].size;
            cols[i] = std::move(loaded[i]);
            cols[i].size = size;
        } else {
            cols[i].Reserve(rows);
            for (std::size_t r = 0; r < rows; ++r)
                cols[i].Append(detail::ConvertToType(loaded[i].Get(r), cols[i].type, defs[i].name));
        }
    }
    status.assign(rows, RecStatus::Unchanged);
    allFetched = true;
}

void ClientDataSet::Impl::Open() {
    if (active) return;
    ResetRecords();
    try {
        if (provider) {
            OpenFromProvider();
        } else if (!fileName.isEmpty()) {
            LoadFile(fileName);
        } else {
            throw Error(QStringLiteral("Не задан источник данных набора"));
        }
        FinishOpen();
    } catch (...) {
        if (provider) provider->CloseStatement();
        ResetRecords();
        active = false;
        state = DataSetState::Inactive;
        throw;
    }
}

void ClientDataSet::Impl::CreateDataSet() {
    FieldDefs src = declaredDefs;
    if (src.empty()) {
        for (const auto &f : fields)
            if (f->m_declared && f->m_kind == FieldKind::Data) src.push_back(f->Def());
    }
    if (src.empty()) throw Error(QStringLiteral("Не заданы поля набора данных"));
    if (active) Close(false);
    ResetRecords();
    SetupColumns(src);
    allFetched = true;
    FinishOpen();
    dataChanged = !fileName.isEmpty();  // a new set with a file name is written on close
}

void ClientDataSet::Impl::Close(bool save) {
    if (!active) return;
    if (Editing()) Cancel();
    if (save && !fileName.isEmpty() && dataChanged) SaveFile(fileName);
    if (provider && !allFetched) provider->CloseStatement();
    ResetRecords();
    active = false;
    state = DataSetState::Inactive;
    // forget fields made from the columns; declared ones stay (when every field is declared,
    // the fields, their places and the index of their names stay as they are)
    if (std::all_of(fields.cbegin(), fields.cend(), [](const std::unique_ptr<Field> &f) { return f->m_declared; })) {
        NotifyReset();
        return;
    }
    std::vector<std::unique_ptr<Field>> kept;
    for (auto &f : fields)
        if (f->m_declared) kept.push_back(std::move(f));
    fields = std::move(kept);
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->m_index = int(i);
    IndexFields();
    NotifyReset();
}

void ClientDataSet::Impl::SaveFile(const QString &name) {
    CheckBrowseMode();
    FetchAll();
    NeedAll();
    std::vector<std::uint32_t> rows;
    rows.reserve(status.size());
    ForEachNatural([&](std::uint32_t r) {
        if (Live(r)) rows.push_back(r);
    });
    detail::WritePacketFile(name, defs, cols, rows);
    if (name == fileName) dataChanged = false;
}

// Fetches without rebuilding (the caller rebuilds).
void ClientDataSet::Impl::FetchAllRows() {
    if (allFetched || !provider) return;
    Sink sink(this);
    allFetched = true;  // a failed read ends the reading too
    try {
        provider->Fetch(-1, sink);
    } catch (...) {
        provider->CloseStatement();
        throw;
    }
    provider->CloseStatement();
}

// =========================================================================================
// ClientDataSet::Impl: navigation

void ClientDataSet::Impl::PlanReadAhead() {
    AheadPlan &plan = aheadPlan;
    for (auto *list : {&plan.flags, &plan.bytes, &plan.utf16, &plan.int32, &plan.int64, &plan.floats, &plan.booleans})
        list->clear();
    for (std::size_t w = 0; w < aheadRead.size(); ++w)
        for (std::uint64_t bits = aheadRead[w]; bits; bits &= bits - 1) {
            const std::size_t c = w * 64 + std::size_t(std::countr_zero(bits));
            if (c >= cols.size()) break;
            const Column *column = &cols[c];
            switch (column->CellLayout()) {
            case Column::Layout::Flag: plan.flags.push_back(column); break;
            case Column::Layout::Bytes: plan.bytes.push_back(column); break;
            case Column::Layout::Utf16: plan.utf16.push_back(column); break;
            case Column::Layout::Int32: plan.int32.push_back(column); break;
            case Column::Layout::Int64: plan.int64.push_back(column); break;
            case Column::Layout::Float: plan.floats.push_back(column); break;
            case Column::Layout::Boolean: plan.booleans.push_back(column); break;
            }
        }
    aheadBase = cols.data();
    aheadColumns = cols.size();
    aheadStamp = changeStamp;
}

namespace {

// Asks for the cell `r` of each of the columns kept in `Cells`, and for the word of its null bit.
template <auto Cells>
void PrefetchStored(const std::vector<const detail::Column *> &columns, std::size_t r) {
    for (const detail::Column *c : columns) {
        detail::PrefetchLine((c->*Cells).data() + r);
        detail::PrefetchLine(c->nulls.data() + (r >> 6));
    }
}

}  // namespace

// The cells of the columns read on the row left behind: their places (lengths, offsets, null
// bits, numbers) two rows ahead, the characters of their texts on the next row, whose places
// were asked for a step before. The bits start again for the row reached.
void ClientDataSet::Impl::ReadAhead() {
    // the bits read compared with the plan's, taken over by it and cleared in one pass
    bool differ = readColumns.size() != aheadRead.size();
    if (differ) aheadRead.assign(readColumns.size(), 0);
    for (std::size_t w = 0; w < readColumns.size(); ++w) {
        const std::uint64_t bits = readColumns[w];
        differ |= bits != aheadRead[w];
        aheadRead[w] = bits;
        readColumns[w] = 0;
    }
    if (differ || cols.data() != aheadBase || cols.size() != aheadColumns || changeStamp != aheadStamp) PlanReadAhead();
    const AheadPlan &plan = aheadPlan;
    const std::size_t rows = RowCount();
    const std::uint32_t next = cur + 1 < view.size() ? view[cur + 1] : std::uint32_t(rows);
    const std::uint32_t after = cur + 2 < view.size() ? view[cur + 2] : std::uint32_t(rows);
    if (after < rows) {
        for (const Column *c : plan.flags) detail::PrefetchLine(c->c1.data() + after);
        for (const auto *list : {&plan.bytes, &plan.utf16})
            for (const Column *c : *list) {
                detail::PrefetchLine(c->len16.data() + after);
                detail::PrefetchLine(c->off.data() + after);
            }
        PrefetchStored<&Column::i32>(plan.int32, after);
        PrefetchStored<&Column::i64>(plan.int64, after);
        PrefetchStored<&Column::f64>(plan.floats, after);
        PrefetchStored<&Column::u8>(plan.booleans, after);
    }
    if (next < rows) {
        for (const Column *c : plan.bytes) c->PrefetchTextAs(Column::Layout::Bytes, next);
        for (const Column *c : plan.utf16) c->PrefetchTextAs(Column::Layout::Utf16, next);
    }
}

void ClientDataSet::Impl::First() {
    CheckActive();
    CheckBrowseMode();
    if (ReadingFromEnd()) FetchAll();
    cur = 0;
    bof = true;
    eof = view.empty();
    Scrolled();
}

void ClientDataSet::Impl::Next() {
    CheckActive();
    CheckBrowseMode();
    // A walk down a set reading in order reads every row that remains at once.
    const auto readMore = [this] {
        if (!ReadingInOrder()) return FetchPacket();
        const std::size_t before = view.size();
        FetchAll();
        return view.size() > before;
    };
    if (cur + 1 < view.size() || (!ReadingFromEnd() && readMore() && cur + 1 < view.size())) {
        ++cur;
        eof = false;
        ReadAhead();
    } else {
        eof = true;
    }
    bof = view.empty();
    Scrolled();
}

void ClientDataSet::Impl::Prior() {
    CheckActive();
    CheckBrowseMode();
    // above the first row read: the rows before it are read (the cursor stays on its record)
    if (cur == 0 && ReadingFromEnd()) FetchPacket();
    if (cur > 0 && !view.empty()) {
        --cur;
        bof = false;
    } else {
        bof = true;
    }
    eof = view.empty();
    Scrolled();
}

void ClientDataSet::Impl::Last() {
    CheckActive();
    CheckBrowseMode();
    // a set reading from its end has its last rows already
    if (!ReadingFromEnd()) FetchAll();
    cur = view.empty() ? 0 : view.size() - 1;
    eof = true;
    bof = view.empty();
    Scrolled();
}

// =========================================================================================
// Field

FieldDef Field::Def() const {
    FieldDef d(m_name, m_type, m_size, precision);
    d.required = required;
    return d;
}

void Field::RefreshLookupList() {
    if (!m_lookupCache) return;
    m_lookupCache->values.clear();
    m_lookupCache->built = false;
    m_set->d->InvalidateCalc();
}

Value Field::AsValue() const {
    auto *d = m_set->d.get();
    return d->ValueOf(*this, d->ReadRecord());
}

void ClientDataSet::Impl::PrepareColumn(int column) {
    NeedColumn(column);
    NoteRead(column);
}

// A read made again out of line once the column is made ready: the straight read (ReadCell)
// then is no loop and makes no call.
template <auto Read, typename... A> __attribute__((noinline)) bool Field::ReadAgain(A &&...a) const {
    m_set->d->PrepareColumn(m_column);
    return (this->*Read)(std::forward<A>(a)...);
}

// Made inline here, where the reads of every row ask for it.
template <auto Read, typename F, typename... A> inline bool Field::ReadCell(F read, A &&...a) const {
    if (m_kind != FieldKind::Data) return false;
    auto *d = m_set->d.get();
    const qint64 rec = d->ReadRecord();
    if (rec < 0) return false;
    if (!d->ColumnReady(m_column)) return ReadAgain<Read>(std::forward<A>(a)...);
    return read(d->cols[std::size_t(m_column)], std::size_t(rec));
}

bool Field::ReadFloat(double &value, bool &isNull) const {
    if (m_type != FieldType::Float) return false;
    return ReadCell<&Field::ReadFloat>([&](const Column &column, std::size_t rec) {
        isNull = column.NullBit(rec);
        value = isNull ? 0.0 : column.f64[rec];
        return true;
    }, value, isNull);
}

bool Field::ReadInteger(qint64 &value, bool &isNull) const {
    if (m_type != FieldType::Integer && m_type != FieldType::Date) return false;
    return ReadCell<&Field::ReadInteger>([&](const Column &column, std::size_t rec) {
        isNull = column.NullBit(rec);
        value = isNull ? 0 : column.Int(rec);
        return true;
    }, value, isNull);
}

bool Field::HoldsText(QStringView text) const {
    if (m_type != FieldType::String && m_type != FieldType::Memo) return false;
    return ReadCell<&Field::HoldsText>([&](const Column &column, std::size_t rec) { return column.HoldsText(rec, text); },
                                       text);
}

bool Field::ReadStored(StoredText &cell) const {
    if (m_type != FieldType::String && m_type != FieldType::Memo) return false;
    return ReadCell<&Field::ReadStored>([&](const Column &column, std::size_t rec) {
        cell.bytes = nullptr;
        if (column.flag) {
            const char16_t c = column.c1[rec];
            // an empty text of single characters reads as no characters at all (a null view)
            cell.chars = c >= Column::kFlagEmpty ? nullptr : column.c1.data() + rec;
            cell.size = c >= Column::kFlagEmpty ? 0 : 1;
            cell.isNull = c == Column::kFlagNull;
            return true;
        }
        const std::uint16_t n = column.len16[rec];
        cell.isNull = n == Column::kLen16Null;
        if (cell.isNull) {
            cell.chars = nullptr;
            cell.size = 0;
            return true;
        }
        cell.size = qsizetype(n == Column::kLen16Long ? column.LengthAt(rec) : n);
        if (column.wideText) {
            cell.chars = column.pool.data() + column.off[rec];
        } else {
            cell.chars = nullptr;
            cell.bytes = column.pool8.data() + column.off[rec];
        }
        return true;
    }, cell);
}

char16_t StoredCharOf(std::uint8_t byte) { return detail::CharOfByte(byte); }

int StoredByteOf(char16_t c) { return detail::ByteOfChar(c); }

QStringView StoredView(const StoredText &cell, qsizetype size, detail::TextBuffer &buffer) {
    if (!cell.bytes) return QStringView(cell.chars, size);
    // the buffer only grows: a buffer read into row after row is resized only for a longer text
    if (buffer.size() < size) buffer.resize(size);
    detail::DecodeBytes(cell.bytes, std::size_t(size), buffer.data());
    return QStringView(buffer.data(), size);
}

namespace {

// Whether the character of a byte of the one-byte code is a space (QChar::isSpace), by byte.
const std::array<bool, 256> kSpaceByte = [] {
    std::array<bool, 256> space{};
    for (int b = 0; b < 256; ++b) space[std::size_t(b)] = QChar::isSpace(char32_t(detail::CharOfByte(std::uint8_t(b))));
    return space;
}();

// QChar::isSpace, told at once for the marks, digits and letters of the Latin and Cyrillic
// alphabets (no space among them).
bool IsSpace(char16_t c) {
    if ((c > u' ' && c < 0x80) || (c >= 0x400 && c < 0x530)) return false;
    return QChar::isSpace(char32_t(c));
}

}  // namespace

void StoredTextProbe::Set(const QString &text) {
    // the same characters again: only the text kept is the caller's now
    const bool same = text == m_text;
    m_text = text;
    if (same) return;
    m_bytes.resize(std::size_t(text.size()));
    m_encoded = detail::EncodeBytes(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()),
                                    reinterpret_cast<std::uint8_t *>(m_bytes.data()));
}

bool StoredTextProbe::IsTrimmed(const StoredText &cell, qsizetype size) const {
    const qsizetype length = m_text.size();
    if (size < length) return false;
    qsizetype begin = 0, end = size;
    if (cell.bytes) {
        const auto space = [&](qsizetype i) { return kSpaceByte[cell.bytes[i]]; };
        while (begin < end && space(begin)) ++begin;
        while (end > begin && space(end - 1)) --end;
        // a character with no byte is in no cell kept a byte a character
        if (end - begin != length || !m_encoded) return false;
        const std::uint8_t *b = cell.bytes + begin;
        const char *t = m_bytes.data();
        qsizetype i = 0;
        for (std::uint64_t x, y; i + 8 <= length; i += 8) {
            std::memcpy(&x, b + i, 8);
            std::memcpy(&y, t + i, 8);
            if (x != y) return false;
        }
        for (; i < length; ++i)
            if (b[i] != std::uint8_t(t[i])) return false;
        return true;
    }
    const auto space = [&](qsizetype i) { return IsSpace(cell.chars[i]); };
    while (begin < end && space(begin)) ++begin;
    while (end > begin && space(end - 1)) --end;
    return QStringView(cell.chars + begin, end - begin) == QStringView(m_text);
}

bool StoredTextProbe::Holds(const StoredText &cell, qsizetype size, QChar c) {
    if (!cell.bytes) return QStringView(cell.chars, size).contains(c);
    const int b = detail::ByteOfChar(c.unicode());
    return b >= 0 && size > 0 && std::memchr(cell.bytes, b, std::size_t(size));
}

bool Field::ReadText(QStringView &text, bool &isNull, detail::TextBuffer &buffer) const {
    StoredText cell;
    if (!ReadStored(cell)) return false;
    isNull = cell.isNull;
    text = isNull ? QStringView() : StoredView(cell, cell.size, buffer);
    return true;
}

Value Field::ValueOfRecord(qint64 recordId) const {
    auto *d = m_set->d.get();
    if (d->state == DataSetState::Edit && qint64(d->editRecord) == recordId) return d->ValueOf(*this, dsimpl::kReadEditBuffer);
    return d->ValueOf(*this, recordId);
}

// Runs `f` with the fields reading record `recordId` instead of the current one.
template <typename F> auto Field::WithRecord(qint64 recordId, F f) const {
    auto *d = m_set->d.get();
    const qint64 saved = d->readOverride;
    d->readOverride = (d->state == DataSetState::Edit && qint64(d->editRecord) == recordId) ? dsimpl::kReadEditBuffer
                                                                                          : recordId;
    try {
        auto result = f();
        d->readOverride = saved;
        return result;
    } catch (...) {
        d->readOverride = saved;
        throw;
    }
}

QString Field::DisplayTextOfRecord(qint64 recordId) const {
    return WithRecord(recordId, [this] { return DisplayText(); });
}

QString Field::EditTextOfRecord(qint64 recordId) const {
    return WithRecord(recordId, [this] { return EditText(); });
}

bool Field::IsNull() const { return AsValue().isNull(); }
QString Field::AsString() const { return AsValue().toString(); }
qint64 Field::AsInteger() const { return AsValue().toInt(); }
double Field::AsFloat() const { return AsValue().toDouble(); }
bool Field::AsBoolean() const { return AsValue().toBool(); }
QDate Field::AsDate() const { return AsValue().toDate(); }
QDateTime Field::AsDateTime() const { return AsValue().toDateTime(); }

void Field::SetValue(const Value &v) { m_set->d->SetFieldValue(*this, v); }

bool Field::IsValidChar(QChar c) const { return validChars.isEmpty() || validChars.contains(c); }

QString Field::DisplayText() const {
    if (OnGetText) return OnGetText(*this, true);
    const Value v = AsValue();
    if (v.isNull()) return QString();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float:
        if (!displayFormat.isEmpty()) return FormatNumber(v.toDouble(), displayFormat);
        if (m_type == FieldType::Float && precision >= 0 && precision < 15)
            return FormatNumber(v.toDouble(), precision ? "0." + QString(precision, u'0') : QStringLiteral("0"));
        return v.toString();
    case FieldType::Date:
    case FieldType::DateTime:
        if (!displayFormat.isEmpty()) return v.toDateTime().toString(displayFormat);
        return v.toString();
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    default: return v.toString();
    }
}

QString Field::EditText() const {
    if (OnGetText) return OnGetText(*this, false);
    const Value v = AsValue();
    if (v.isNull()) return QString();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float:
        if (!editFormat.isEmpty()) return FormatNumber(v.toDouble(), editFormat);
        return v.toString();
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    default: return v.toString();
    }
}

void Field::SetText(const QString &text) {
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float: {
        QString t = text.trimmed();
        if (t.isEmpty()) {
            SetValue(Value());
            return;
        }
        t.remove(ThousandSeparator());
        t.remove(u' ');
        t.remove(QChar(0x00A0));
        bool ok = false;
        const double d = Value(t).toDouble(&ok);
        if (!ok) throw Error(QStringLiteral("«%1» не является числом").arg(text));
        if (m_type == FieldType::Integer) {
            if (d != std::floor(d)) throw Error(QStringLiteral("«%1» не является целым числом").arg(text));
            SetValue(Value(qint64(d)));
        } else {
            SetValue(Value(d));
        }
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            SetValue(Value());
            return;
        }
        bool ok = false;
        const QDateTime dt = Value(t).toDateTime(&ok);
        if (!ok) throw Error(QStringLiteral("«%1» не является датой").arg(text));
        SetValue(m_type == FieldType::Date ? Value(dt.date()) : Value(dt));
        return;
    }
    case FieldType::Boolean: {
        bool ok = false;
        const bool b = Value(text).toBool(&ok);
        if (!ok) throw Error(QStringLiteral("«%1» не является логическим значением").arg(text));
        SetValue(Value(b));
        return;
    }
    default: SetValue(Value(text)); return;
    }
}

// =========================================================================================
// ClientDataSet

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

ClientDataSet::~ClientDataSet() {
    if (d->provider && !d->allFetched) d->provider->CloseStatement();
    // a set with a file writes its changes as closing does; a destructor cannot report
    if (d->active && !d->fileName.isEmpty() && d->dataChanged) {
        try {
            d->CheckBrowseMode();
            d->SaveFile(d->fileName);
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
    }
}

void ClientDataSet::SetFieldDefs(const FieldDefs &defs) {
    if (d->active) throw Error(QStringLiteral("Поля открытого набора данных не изменяются"));
    d->declaredDefs = defs;
}

const FieldDefs &ClientDataSet::GetFieldDefs() const { return d->active ? d->defs : d->declaredDefs; }

Field *ClientDataSet::AddDataField(const FieldDef &def) {
    if (d->active) throw Error(QStringLiteral("Поля открытого набора данных не изменяются"));
    if (d->FindField(def.name)) throw Error(QStringLiteral("Поле %1 уже есть в наборе").arg(def.name));
    auto f = std::unique_ptr<Field>(new Field());
    f->m_set = this;
    f->m_name = def.name;
    f->m_type = def.type;
    f->m_size = def.size;
    f->m_kind = FieldKind::Data;
    f->m_declared = true;
    f->precision = def.precision;
    f->required = def.required;
    if (IsNumericType(def.type)) f->alignment = Qt::AlignRight | Qt::AlignVCenter;
    f->m_index = int(d->fields.size());
    d->fieldNames.Add(def.name, f->m_index);
    d->fields.push_back(std::move(f));
    d->FieldsChanged();
    return d->fields.back().get();
}

Field *ClientDataSet::AddCalculatedField(const QString &name, FieldType type, int size) {
    Field *f = AddDataField(FieldDef(name, type, size));
    f->m_kind = FieldKind::Calculated;
    return f;
}

Field *ClientDataSet::AddLookupField(const QString &name, const QString &keyFields, ClientDataSet *lookupSet,
                                     const QString &lookupKeyFields, const QString &resultField, int size) {
    Field *f = AddDataField(FieldDef(name, FieldType::String, size));
    f->m_kind = FieldKind::Lookup;
    f->keyFields = keyFields;
    f->lookupDataSet = lookupSet;
    f->lookupKeyFields = lookupKeyFields;
    f->lookupResultField = resultField;
    f->readOnly = true;
    f->m_lookupCache = std::make_shared<detail::LookupCache>();
    return f;
}

void ClientDataSet::ClearFields() {
    if (d->active) throw Error(QStringLiteral("Поля открытого набора данных не изменяются"));
    d->fields.clear();
    d->fieldNames.Clear();
    d->FieldsChanged();
    // new fields may take the places of the old ones: the next opening sets them up anew
    d->setupSource.clear();
    d->setupFields.clear();
}

int ClientDataSet::FieldCount() const { return int(d->fields.size()); }

bool ClientDataSet::AskListeners() const {
    // the signals' methods found once (a search of the meta object each time costs more than the test)
    static const QMetaMethod changed = QMetaMethod::fromSignal(&ClientDataSet::DataSetChanged);
    static const QMetaMethod record = QMetaMethod::fromSignal(&ClientDataSet::RecordChanged);
    static const QMetaMethod moved = QMetaMethod::fromSignal(&ClientDataSet::CursorMoved);
    const std::uint64_t changes = m_connectionChanges.load(std::memory_order_acquire);
    m_listeners = isSignalConnected(changed) || isSignalConnected(record) || isSignalConnected(moved);
    m_listenersAsked = changes;
    return m_listeners;
}
void ClientDataSet::connectNotify(const QMetaMethod &) { m_connectionChanges.fetch_add(1, std::memory_order_acq_rel); }
void ClientDataSet::disconnectNotify(const QMetaMethod &) { m_connectionChanges.fetch_add(1, std::memory_order_acq_rel); }
Field *ClientDataSet::Fields(int index) const {
    if (index < 0 || index >= int(d->fields.size()))
        throw Error(QStringLiteral("Нет поля с номером %1").arg(index));
    return d->fields[std::size_t(index)].get();
}
Field *ClientDataSet::FindField(QStringView name) const { return d->FindField(name); }
Field *ClientDataSet::FieldByName(QStringView name) const { return d->FieldByName(name); }

void ClientDataSet::CreateDataSet() { d->CreateDataSet(); }
void ClientDataSet::Open() { d->Open(); }
void ClientDataSet::Close() { d->Close(true); }
bool ClientDataSet::Active() const { return d->active; }

Field *ClientDataSet::FieldAt(int index) const noexcept { return d->FieldAt(index); }

Field *ClientDataSet::OpenField(int index) const noexcept { return d->active ? d->FieldAt(index) : nullptr; }
DataSetState ClientDataSet::State() const { return d->state; }

void ClientDataSet::SetProvider(Provider *provider) { d->provider = provider; }
Provider *ClientDataSet::GetProvider() const { return d->provider; }
void ClientDataSet::SetCommandText(const QString &statement) { d->command = statement; }
const QString &ClientDataSet::CommandText() const { return d->command; }
void ClientDataSet::SetPacketRecords(int n) { d->packetRecords = n == 0 ? -1 : n; }
int ClientDataSet::PacketRecords() const { return d->packetRecords; }
bool ClientDataSet::AllFetched() const { return d->allFetched; }
void ClientDataSet::FetchAll() {
    d->CheckActive();
    d->FetchAll();
}

bool ClientDataSet::FetchNextPacket() {
    if (!d->active || d->ReadingFromEnd()) return false;
    return d->FetchPacket(false);
}
void ClientDataSet::SetProviderOrder(const QString &indexFieldNames, bool fromEnd) {
    d->providerOrder = indexFieldNames.trimmed();
    d->providerFromEnd = fromEnd;
}
bool ClientDataSet::ReadingInOrder() const { return d->active && d->ReadingInOrder(); }
bool ClientDataSet::ReadingFromEnd() const { return d->active && d->ReadingFromEnd(); }
bool ClientDataSet::FetchEarlierPacket() {
    if (!d->active || !d->ReadingFromEnd()) return false;
    d->CheckBrowseMode();
    return d->FetchPacket(true);
}
int ClientDataSet::VisibleCount() const { return d->active ? int(d->view.size()) : 0; }

void ClientDataSet::Refresh() {
    d->CheckActive();
    d->CheckBrowseMode();
    if (!d->log.empty())
        throw Error(QStringLiteral("Перед обновлением набора данных нужно записать или отменить изменения"));
    if (d->provider) {
        d->provider->CloseStatement();
        d->ResetRecords();
        try {
            d->OpenFromProvider();
            d->FinishOpen();
        } catch (...) {
            d->provider->CloseStatement();
            d->ResetRecords();
            d->active = false;
            d->state = DataSetState::Inactive;
            d->NotifyReset();
            throw;
        }
        return;
    }
    if (d->fileName.isEmpty()) return;  // an in-memory set has nothing to re-read
    d->Close(true);
    d->Open();
}

void ClientDataSet::SetFileName(const QString &fileName) { d->fileName = fileName; }
const QString &ClientDataSet::FileName() const { return d->fileName; }

void ClientDataSet::LoadFromFile(const QString &fileName) {
    d->Close(true);
    d->ResetRecords();
    try {
        d->LoadFile(fileName);
        d->FinishOpen();
    } catch (...) {
        d->ResetRecords();
        throw;
    }
}

void ClientDataSet::SaveToFile(const QString &fileName) {
    d->CheckActive();
    d->SaveFile(fileName);
}

std::size_t ClientDataSet::MemoryBytes() const {
    std::size_t n = d->status.size() + d->natural.size() * 4 + d->view.size() * 4;
    for (const auto &c : d->cols) n += c.Bytes();
    for (const auto &c : d->origCols) n += c.Bytes();
    for (const auto &page : d->origSlot)
        if (page) n += std::size_t(4) << Impl::kSlotPageBits;
    n += d->freeSlots.size() * 4;
    for (const auto &rows : d->origRow) n += rows.size() * 4;
    return n;
}

void ClientDataSet::SetReadUsedColumns(bool on) { d->readUsed = on; }

bool ClientDataSet::ReadOnly() const { return d->readOnly; }
void ClientDataSet::SetReadOnly(bool readOnly) { d->readOnly = readOnly; }
qint64 ClientDataSet::Tag() const { return d->tag; }
void ClientDataSet::SetTag(qint64 tag) { d->tag = tag; }

void ClientDataSet::First() { d->First(); }
void ClientDataSet::Next() { d->Next(); }
void ClientDataSet::Prior() { d->Prior(); }
void ClientDataSet::Last() { d->Last(); }
bool ClientDataSet::Eof() const { return !d->active || d->eof; }
bool ClientDataSet::Bof() const { return !d->active || d->bof; }
int ClientDataSet::RecordCount() const {
    if (!d->active) return 0;
    d->FetchAll();
    return int(d->view.size());
}
bool ClientDataSet::IsEmpty() const { return !d->active || (d->view.empty() && d->allFetched); }
int ClientDataSet::RecNo() const {
    if (!d->active || d->view.empty() || d->state == DataSetState::Insert) return 0;
    return int(d->cur) + 1;
}
void ClientDataSet::SetRecNo(int recNo) {
    d->CheckActive();
    d->CheckBrowseMode();
    while (std::size_t(recNo) > d->view.size() && !d->ReadingFromEnd() && d->FetchPacket()) {
    }
    if (d->view.empty()) return;
    d->GoTo(std::size_t(std::clamp(recNo, 1, int(d->view.size())) - 1));
}
Bookmark ClientDataSet::GetBookmark() const {
    if (!d->active || d->view.empty()) return {};
    return {qint64(d->view[d->cur])};
}
bool ClientDataSet::BookmarkValid(const Bookmark &b) const {
    return d->active && b.IsValid() && std::size_t(b.recordId) < d->status.size() &&
           d->Live(std::uint32_t(b.recordId)) &&
           std::find(d->view.begin(), d->view.end(), std::uint32_t(b.recordId)) != d->view.end();
}
void ClientDataSet::GotoBookmark(const Bookmark &b) {
    d->CheckActive();
    d->CheckBrowseMode();
    // A view in the order the records came in holds each record at its own place: no search.
    if (b.IsValid() && std::size_t(b.recordId) < d->view.size() && d->view[std::size_t(b.recordId)] == std::uint32_t(b.recordId)) {
        d->GoTo(std::size_t(b.recordId));
        return;
    }
    auto it = b.IsValid() ? std::find(d->view.begin(), d->view.end(), std::uint32_t(b.recordId)) : d->view.end();
    if (it == d->view.end()) throw Error(QStringLiteral("Запись не найдена"));
    d->GoTo(std::size_t(it - d->view.begin()));
}
qint64 ClientDataSet::CurrentRecordId() const {
    if (!d->active || d->view.empty()) return -1;
    return d->view[d->cur];
}
qint64 ClientDataSet::RecordIdAt(int row) const {
    if (!d->active || row < 0 || std::size_t(row) >= d->view.size()) return -1;
    return d->view[std::size_t(row)];
}

void ClientDataSet::DisableControls() {
    if (d->disableCount++ == 0) {
        d->pendingScroll = false;
        d->heldRecord = CurrentRecordId();
    }
}
void ClientDataSet::EnableControls() {
    if (d->disableCount == 0 || --d->disableCount > 0) return;
    // The views learn once of what happened while they were held: a reset re-reads them, and a
    // cursor that ended on another record than the one they show moves them there.
    const bool reset = d->pendingReset;
    const bool moved = (d->pendingScroll || reset) && CurrentRecordId() != d->heldRecord;
    d->pendingReset = false;
    d->pendingScroll = false;
    if (reset) emit DataSetChanged();
    if (moved && d->disableCount == 0 && d->active) emit CursorMoved(int(d->cur));
}
bool ClientDataSet::ControlsDisabled() const { return d->disableCount > 0; }
std::uint64_t ClientDataSet::ChangeStamp() const { return d->changeStamp; }

Value ClientDataSet::GetValue(int fieldIndex) const { return Fields(fieldIndex)->AsValue(); }
void ClientDataSet::SetValue(int fieldIndex, const Value &v) { Fields(fieldIndex)->SetValue(v); }

}  // namespace cds
