// The client data set's editing and change log: Edit, Insert, Post, Cancel and Delete over the
// edit buffer, the original versions of changed records kept copy-on-write, and the change log
// cancelled, merged, sent as a delta and applied through the provider.
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uClientDataSetImpl.h"

#include <algorithm>
#include <optional>

namespace cds {

namespace dsimpl {

QString StateError() {
    return QStringLiteral("Набор данных не в режиме редактирования или вставки");
}

}  // namespace dsimpl

// =========================================================================================
// ClientDataSet::Impl: the view after a post or a deletion

void ClientDataSet::Impl::EraseFromView(std::size_t pos) {
    view.erase(view.begin() + qsizetype(pos));
    // keys not made yet are made from the view as it stands then
    if (sort.active() && !viewKeysStale && pos < viewKeys.size()) viewKeys.erase(viewKeys.begin() + qsizetype(pos));
    samplesStale = true;
}

// =========================================================================================
// ClientDataSet::Impl: editing

void ClientDataSet::Impl::Edit() {
    CheckActive();
    if (Editing()) return;
    CheckWritable();
    if (view.empty()) {
        Insert(false);
        return;
    }
    NeedAll();
    editRecord = view[cur];
    editBuf.resize(cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) editBuf[i] = cols[i].Get(editRecord);
    editModified = false;
    state = DataSetState::Edit;
    InvalidateCalc();
}

void ClientDataSet::Impl::Insert(bool append) {
    CheckActive();
    CheckWritable();
    CheckBrowseMode();
    if (append) FetchAll();
    NeedAll();
    editBuf.assign(cols.size(), Value());
    editModified = false;
    appending = append || view.empty();
    state = DataSetState::Insert;
    eof = bof = false;
    InvalidateCalc();
    if (q->AfterInsert) q->AfterInsert(*q);
}

void ClientDataSet::Impl::CheckRequired() {
    for (const auto &f : fields) {
        if (f->m_kind != FieldKind::Data || !f->required) continue;
        if (editBuf[f->m_column].isNull())
            throw Error(QStringLiteral("Поле «%1» должно быть заполнено")
                            .arg(f->displayLabel.isEmpty() ? f->m_name : f->displayLabel));
    }
}

std::uint32_t ClientDataSet::Impl::NewRow(const std::vector<Value> &values) {
    for (std::size_t i = 0; i < cols.size(); ++i) cols[i].Append(values[i]);
    const std::uint32_t id = std::uint32_t(status.size());
    status.push_back(logChanges ? RecStatus::Inserted : RecStatus::Unchanged);
    return id;
}

void ClientDataSet::Impl::Post() {
    if (!Editing()) throw Error(StateError());
    if (q->BeforePost) q->BeforePost(*q);  // Abort stops here, state unchanged
    if (!Editing()) throw Abort();         // the handler cancelled the edit itself
    CheckRequired();
    bool moved = true;  // views re-read everything unless only the record's values changed
    if (state == DataSetState::Insert) {
        const std::uint32_t id = NewRow(editBuf);
        if (logChanges) log.push_back(id);
        std::size_t hint = view.size();
        if (!appending && !view.empty()) {
            hint = cur;
            const std::uint32_t before = view[cur];
            MaterializeNatural(id);
            auto it = std::find(natural.begin(), natural.end(), before);
            natural.insert(it, id);
        } else if (!naturalIdentity) {
            natural.push_back(id);
        }
        PlaceInView(id, hint);
    } else {
        const std::uint32_t id = editRecord;
        std::size_t first = 0;  // the first column changed (the columns before it are not)
        while (first < cols.size() && cols[first].SameCell(id, editBuf[first])) ++first;
        const bool changed = first < cols.size();
        if (changed) {
            std::uint32_t slot = kNoSlot;
            if (logChanges && status[id] == RecStatus::Unchanged) {
                slot = NewOriginal(id);
                status[id] = RecStatus::Modified;
                log.push_back(id);
            } else if (status[id] == RecStatus::Modified) {
                slot = OriginalSlot(id);
            }
            bool keyChanged = false;
            for (std::size_t i = first; i < cols.size(); ++i) {
                if (i > first && cols[i].SameCell(id, editBuf[i])) continue;
                if (slot != kNoSlot) KeepOriginalCell(slot, i, id);
                cols[i].Set(id, editBuf[i]);
                keyChanged = keyChanged || std::find(sort.cols.begin(), sort.cols.end(), int(i)) != sort.cols.end();
            }
            StorageRow acc(this);
            const bool leavesFilter = HasFilter() && !Passes(id, acc);
            moved = keyChanged || leavesFilter;
            if (moved) {
                // the record moves (or leaves the view): the cursor did not move while editing
                std::size_t at = cur < view.size() && view[cur] == id
                                     ? cur
                                     : std::size_t(std::find(view.begin(), view.end(), id) - view.begin());
                if (at < view.size()) EraseFromView(at);
                PlaceInView(id, at);
            }
        }
        if (!changed) {
            state = DataSetState::Browse;
            editBuf.clear();
            InvalidateCalc();
            if (q->AfterPost) q->AfterPost(*q);
            return;
        }
    }
    state = DataSetState::Browse;
    editBuf.clear();
    editModified = false;
    dataChanged = true;
    eof = view.empty();
    bof = view.empty();
    if (moved) NotifyReset();
    else NotifyRecord(cur);
    if (q->AfterPost) q->AfterPost(*q);
}

void ClientDataSet::Impl::Delete() {
    CheckActive();
    CheckWritable();
    NeedAll();
    if (state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (state == DataSetState::Edit) Cancel();
    if (view.empty()) throw Error(QStringLiteral("Нет записи для удаления"));
    const std::uint32_t id = view[cur];
    switch (status[id]) {
    case RecStatus::Inserted:
        status[id] = RecStatus::Dead;
        log.erase(std::find(log.begin(), log.end(), id));
        break;
    case RecStatus::Unchanged:
        if (logChanges) {
            status[id] = RecStatus::Deleted;
            log.push_back(id);
        } else {
            status[id] = RecStatus::Dead;
        }
        break;
    case RecStatus::Modified: status[id] = RecStatus::Deleted; break;
    default: break;
    }
    EraseFromView(cur);
    if (!view.empty() && cur >= view.size()) cur = view.size() - 1;
    eof = view.empty();
    bof = view.empty();
    dataChanged = true;
    NotifyReset();
}

void ClientDataSet::Impl::SetFieldValue(Field &f, const Value &v) {
    if (f.m_kind == FieldKind::Calculated) {
        if (!inCalc) throw Error(QStringLiteral("Поле %1 вычисляемое: его значение задаёт расчёт").arg(f.m_name));
        calcValues[f.m_index] = detail::ConvertToType(v, f.m_type, f.m_name);
        return;
    }
    if (f.m_kind == FieldKind::Lookup)
        throw Error(QStringLiteral("Поле %1 подстановочное и не изменяется").arg(f.m_name));
    if (!Editing()) throw Error(StateError());
    if (f.readOnly) throw Error(QStringLiteral("Поле %1 только для чтения").arg(f.m_name));
    Value cv = detail::ConvertToType(v, f.m_type, f.m_name);
    const QString label = f.displayLabel.isEmpty() ? f.m_name : f.displayLabel;
    if (f.m_type == FieldType::String && f.m_size > 0 && cv.isText() && cv.rawText().size() > f.m_size)
        throw Error(QStringLiteral("Значение поля «%1» длиннее %2 символов").arg(label).arg(f.m_size));
    if (IsNumericType(f.m_type) && !cv.isNull()) {
        const bool low = !f.minValue.isNull() && CompareValues(cv, f.minValue) < 0;
        const bool high = !f.maxValue.isNull() && CompareValues(cv, f.maxValue) > 0;
        if (low || high)
            throw Error(QStringLiteral("Значение %1 поля «%2» вне допустимых пределов (%3 .. %4)")
                            .arg(cv.toString(), label, f.minValue.toString(), f.maxValue.toString()));
    }
    Value &slot = editBuf[f.m_column];
    if (slot.isNull() == cv.isNull() && (cv.isNull() || slot == cv) && slot.kind() == cv.kind()) return;
    slot = std::move(cv);
    editModified = true;
    NotifyRecord(cur);
}

// The direct write of one cell of the current record (ClientDataSet::WriteCurrentField).
bool ClientDataSet::Impl::WriteCurrent(Field &f, const Value &v) {
    if (!active || state != DataSetState::Browse || view.empty() || cur >= view.size()) return false;
    return WriteCell(cur, f, v, false);
}

// The same for the record at a place of the view, made current first as a move there would make it
// (ClientDataSet::WriteFieldAt): nothing moves where the write is refused.
bool ClientDataSet::Impl::WriteAt(std::size_t pos, Field &f, const Value &v) {
    if (!active || state != DataSetState::Browse || pos >= view.size() || q->AfterScroll) return false;
    return WriteCell(pos, f, v, true);
}

// The write of one cell of the record at `pos` of the view where an edit, the field's set and a
// post would do no more than change the cell; `move`: the record is made current before it
// changes (after every check, so that a refused write leaves the cursor where it was).
bool ClientDataSet::Impl::WriteCell(std::size_t pos, Field &f, const Value &v, bool move) {
    if (readOnly) return false;
    if (f.m_kind != FieldKind::Data || f.readOnly || f.m_set != q) return false;
    NeedAll();
    // what a post would do besides: the change log, a move in the index, the filter, handlers
    const std::uint32_t id = view[pos];
    if (logChanges && status[id] != RecStatus::Inserted) return false;
    if (std::find(sort.cols.begin(), sort.cols.end(), f.m_column) != sort.cols.end()) return false;
    if (HasFilter() || q->BeforePost || q->AfterPost) return false;
    if (disableCount == 0 && q->HasListeners()) return false;
    for (const auto &other : fields)
        if (other->m_kind == FieldKind::Data && other->required) return false;
    // a value the field does not take: the edit and the post give the error (a text into a text
    // field, or a null, is taken as it is, without a copy)
    std::optional<Value> converted;
    const bool asItIs = v.isNull() || (v.isText() && (f.m_type == FieldType::String || f.m_type == FieldType::Memo));
    if (!asItIs) {
        try {
            converted = detail::ConvertToType(v, f.m_type, f.m_name);
        } catch (const Error &) {
            return false;
        }
    }
    const Value &cv = asItIs ? v : *converted;
    if (f.m_type == FieldType::String && f.m_size > 0 && cv.isText() && cv.rawText().size() > f.m_size) return false;
    // (a value taken as it is is a null or a text field's text: no limits apply)
    if (!asItIs && IsNumericType(f.m_type) && !cv.isNull()
        && ((!f.minValue.isNull() && CompareValues(cv, f.minValue) < 0)
            || (!f.maxValue.isNull() && CompareValues(cv, f.maxValue) > 0)))
        return false;
    Column &col = cols[std::size_t(f.m_column)];
    // The edit buffer would hold the record's value: the set of the same value changes nothing,
    // a set of another (even one the column stores alike) tells of a change.
    // (A text or null into a text column: the buffer's value equals it just where the cell does.)
    const bool textCell = col.IsText() && (cv.isNull() || cv.isText());
    const bool text = textCell && !cv.isNull();   // (a text cell told and written as a text)
    // The move and the change told as GoTo and NotifyRecord tell them, knowing what was checked
    // above: nobody follows the signals while they are sent, no handler follows a move.
    const auto moved = [&] {
        if (move) {
            cur = pos;
            eof = bof = false;
            if (disableCount > 0) pendingScroll = true;
        }
        InvalidateCalc();
    };
    if (text) {
        // A text cell is compared with the text as it is written: where it held that text
        // already, nothing changed.
        moved();
        if (!col.ReplaceText(id, cv.rawText())) return true;
        dataChanged = true;
        eof = bof = false;
        Changed();
        if (disableCount > 0) pendingReset = true;
        return true;
    }
    const bool sameCell = col.SameCell(id, cv);
    bool same = textCell && sameCell;
    if (!textCell) {
        const Value held = col.Get(id);
        same = held.isNull() == cv.isNull() && (cv.isNull() || held == cv) && held.kind() == cv.kind();
    }
    moved();
    if (same) return true;
    if (!sameCell) {
        col.Set(id, cv);
        dataChanged = true;
        eof = bof = false;
    }
    Changed();
    if (disableCount > 0) pendingReset = true;
    return true;
}

// =========================================================================================
// ClientDataSet::Impl: change log

std::uint32_t ClientDataSet::Impl::OriginalSlot(std::uint32_t id) const {
    const std::size_t page = id >> kSlotPageBits;
    if (page >= origSlot.size() || !origSlot[page]) return kNoSlot;
    const std::uint32_t s = origSlot[page][id & ((1u << kSlotPageBits) - 1)];
    return s ? s - 1 : kNoSlot;
}

std::uint32_t &ClientDataSet::Impl::SlotEntry(std::uint32_t id) {
    const std::size_t page = id >> kSlotPageBits;
    if (page >= origSlot.size()) origSlot.resize(page + 1);
    if (!origSlot[page]) origSlot[page] = std::make_unique<std::uint32_t[]>(std::size_t(1) << kSlotPageBits);
    return origSlot[page][id & ((1u << kSlotPageBits) - 1)];
}

std::uint32_t ClientDataSet::Impl::NewOriginal(std::uint32_t id) {
    if (origCols.size() != cols.size()) {
        ClearOriginals();
        for (const Column &c : cols) origCols.emplace_back(c.type, c.size);
        origRow.resize(cols.size());
    }
    std::uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = slotCount++;
    }
    SlotEntry(id) = slot + 1;
    return slot;
}

std::uint32_t ClientDataSet::Impl::CellRow(std::size_t c, std::uint32_t slot) const {
    const auto &rows = origRow[c];
    return slot < rows.size() ? rows[slot] : kNoCellRow;
}

// Keeps the cell of column `c` of record `id` before it is first overwritten.
void ClientDataSet::Impl::KeepOriginalCell(std::uint32_t slot, std::size_t c, std::uint32_t id) {
    auto &rows = origRow[c];
    if (rows.size() <= slot) rows.resize(slotCount, kNoCellRow);
    std::uint32_t &e = rows[slot];
    if (e != kNoCellRow && (e & kCellKept)) return;
    if (e == kNoCellRow) {
        e = std::uint32_t(origCols[c].rows);
        origCols[c].AppendCellOf(cols[c], id);
    } else {
        origCols[c].SetCellOf(e, cols[c], id);
    }
    e |= kCellKept;
}

// Where the original value of a cell is: a kept cell, or the record's own.
std::pair<const Column *, std::size_t> ClientDataSet::Impl::OriginalCell(std::uint32_t id, std::size_t c) const {
    const std::uint32_t slot = OriginalSlot(id);
    if (slot != kNoSlot) {
        const std::uint32_t e = CellRow(c, slot);
        if (e != kNoCellRow && (e & kCellKept)) return {&origCols[c], e & ~kCellKept};
    }
    return {&cols[c], id};
}

void ClientDataSet::Impl::ReleaseOriginal(std::uint32_t id) {
    const std::uint32_t slot = OriginalSlot(id);
    if (slot == kNoSlot) return;
    for (auto &rows : origRow)
        if (slot < rows.size() && rows[slot] != kNoCellRow) rows[slot] &= ~kCellKept;
    SlotEntry(id) = 0;
    freeSlots.push_back(slot);
}

void ClientDataSet::Impl::RestoreFromOriginal(std::uint32_t id) {
    const std::uint32_t slot = OriginalSlot(id);
    if (slot == kNoSlot) return;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        const std::uint32_t e = CellRow(c, slot);
        if (e != kNoCellRow && (e & kCellKept)) cols[c].SetCellOf(id, origCols[c], e & ~kCellKept);
    }
    ReleaseOriginal(id);
}

void ClientDataSet::Impl::CancelRecord(std::uint32_t id) {
    switch (status[id]) {
    case RecStatus::Inserted: status[id] = RecStatus::Dead; break;
    case RecStatus::Modified:
    case RecStatus::Deleted:
        RestoreFromOriginal(id);
        status[id] = RecStatus::Unchanged;
        break;
    default: break;
    }
}

void ClientDataSet::Impl::MergeRecord(std::uint32_t id) {
    switch (status[id]) {
    case RecStatus::Inserted:
    case RecStatus::Modified: status[id] = RecStatus::Unchanged; break;
    case RecStatus::Deleted: status[id] = RecStatus::Dead; break;
    default: break;
    }
    ReleaseOriginal(id);
}

void ClientDataSet::Impl::CancelUpdates() {
    CheckActive();
    if (Editing()) Cancel();
    if (log.empty()) return;
    for (std::uint32_t id : log) CancelRecord(id);
    log.clear();
    dataChanged = true;
    RebuildView(true);
    NotifyReset();
}

void ClientDataSet::Impl::MergeChangeLog() {
    for (std::uint32_t id : log) MergeRecord(id);
    log.clear();
}

Delta ClientDataSet::Impl::MakeDelta() const {
    Delta delta;
    delta.fields = defs;
    delta.records.reserve(log.size());
    for (std::uint32_t id : log) {
        DeltaRecord rec;
        rec.recordId = id;
        switch (status[id]) {
        case RecStatus::Inserted:
            rec.kind = UpdateKind::Inserted;
            rec.newValues.reserve(cols.size());
            rec.changed.reserve(cols.size());
            for (std::size_t i = 0; i < cols.size(); ++i) {
                rec.newValues.push_back(cols[i].Get(id));
                rec.changed.push_back(!rec.newValues.back().isNull());
            }
            break;
        case RecStatus::Modified:
            rec.kind = UpdateKind::Modified;
            rec.oldValues.reserve(cols.size());
            rec.newValues.reserve(cols.size());
            rec.changed.reserve(cols.size());
            for (std::size_t i = 0; i < cols.size(); ++i) {
                const auto [oc, orow] = OriginalCell(id, i);
                rec.oldValues.push_back(oc->Get(orow));
                rec.newValues.push_back(cols[i].Get(id));
                rec.changed.push_back(!oc->SameCell(orow, rec.newValues.back()));
            }
            break;
        case RecStatus::Deleted:
            rec.kind = UpdateKind::Deleted;
            for (std::size_t i = 0; i < cols.size(); ++i) {
                const auto [oc, orow] = OriginalCell(id, i);
                rec.oldValues.push_back(oc->Get(orow));
            }
            rec.changed.assign(cols.size(), false);
            break;
        default: continue;
        }
        delta.records.push_back(std::move(rec));
    }
    return delta;
}

ApplyResult ClientDataSet::Impl::ApplyUpdates(int maxErrors) {
    CheckActive();
    CheckBrowseMode();
    NeedAll();
    ApplyResult result;
    if (log.empty()) return result;
    if (!provider) throw Error(QStringLiteral("Набору данных не задан провайдер для записи изменений"));
    const Delta delta = MakeDelta();
    enum : std::uint8_t { kPending, kApplied, kCancel };
    std::vector<std::uint8_t> outcome(delta.records.size(), kPending);
    provider->BeginApply(delta);
    for (std::size_t i = 0; i < delta.records.size(); ++i) {
        const DeltaRecord &rec = delta.records[i];
        ReconcileAction action = ReconcileAction::Skip;
        try {
            provider->ApplyRecord(delta, rec);
            outcome[i] = kApplied;
            ++result.applied;
            continue;
        } catch (const UpdateError &e) {
            ++result.errors;
            if (q->OnReconcileError) action = q->OnReconcileError(rec, e);
        } catch (const Error &e) {
            ++result.errors;
            if (q->OnReconcileError) action = q->OnReconcileError(rec, UpdateError(0, e.message()));
        }
        if (action == ReconcileAction::Cancel) outcome[i] = kCancel;
        if (action == ReconcileAction::Abort || (maxErrors >= 0 && result.errors > maxErrors)) {
            result.aborted = true;
            break;
        }
    }
    provider->EndApply(result);  // a failure here (commit) leaves the log as it was
    std::vector<std::uint32_t> remaining;
    bool cancelled = false;
    for (std::size_t i = 0; i < delta.records.size(); ++i) {
        const std::uint32_t id = std::uint32_t(delta.records[i].recordId);
        if (outcome[i] == kApplied) MergeRecord(id);
        else if (outcome[i] == kCancel) {
            CancelRecord(id);
            cancelled = true;
        } else remaining.push_back(id);
    }
    log = std::move(remaining);
    if (cancelled) {
        dataChanged = true;
        RebuildView(true);
    }
    NotifyReset();
    return result;
}

// =========================================================================================
// ClientDataSet

void ClientDataSet::Edit() { d->Edit(); }
void ClientDataSet::Insert() { d->Insert(false); }
void ClientDataSet::Append() { d->Insert(true); }
void ClientDataSet::Post() { d->Post(); }
void ClientDataSet::Cancel() { d->Cancel(); }
void ClientDataSet::Delete() { d->Delete(); }
bool ClientDataSet::Modified() const { return d->Editing() && d->editModified; }
bool ClientDataSet::WriteCurrentField(Field &f, const Value &v) { return d->WriteCurrent(f, v); }
bool ClientDataSet::WriteFieldAt(int recNo, Field &f, const Value &v) { return recNo >= 1 && d->WriteAt(std::size_t(recNo - 1), f, v); }

bool ClientDataSet::LogChanges() const { return d->logChanges; }
void ClientDataSet::SetLogChanges(bool on) {
    if (!on && d->active) d->MergeChangeLog();
    d->logChanges = on;
}
int ClientDataSet::ChangeCount() const { return int(d->log.size()); }
void ClientDataSet::CancelUpdates() { d->CancelUpdates(); }
void ClientDataSet::MergeChangeLog() {
    d->CheckActive();
    d->CheckBrowseMode();
    d->MergeChangeLog();
}
Delta ClientDataSet::GetDelta() const {
    d->NeedAll();
    return d->MakeDelta();
}
ApplyResult ClientDataSet::ApplyUpdates(int maxErrors) { return d->ApplyUpdates(maxErrors); }

}  // namespace cds
