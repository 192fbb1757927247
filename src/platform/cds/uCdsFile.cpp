/*
 * Turns columns of typed values into an XML packet and back. Writing goes through WritePacketBody,
 * which emits the field list, works out a byte bound for a row and has FormatRows fill an OutBuf
 * through a raw pointer, on several threads when there are many rows. Reading goes through
 * PacketParser over one contiguous block of bytes: Parse takes the metadata first because the rows
 * can only be stored once the columns exist, then tries each row with ReadRowFast and re-reads it
 * from the same position with NextTag and ReadRow when the fast reader declines. Nulls are left
 * out of a written row, so the reader must append a value or a null to every column for each row
 * it keeps, or the columns would fall out of step.
 */
#include "platform/cds/uCdsFile.h"

#include "platform/cds/uCdsStorage.h"

#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QSaveFile>

#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cds {

FileError::FileError(const QString &fileName, const QString &reason)
    : Error(QStringLiteral("Файл «%1»: %2").arg(fileName, reason)), m_fileName(fileName), m_reason(reason) {}

namespace cdsfile {

using detail::Column;
using detail::kMsPerDay;
using detail::CivilFromJulianDay;
using detail::JulianDayFromCivil;
using detail::TextPool;
using detail::ValidCivil;

// ---------------------------------------------------------------------------------------
// writing

const char *TypeName(FieldType t) {
    // A null result means the type has no packet form, and WritePacketBody turns it into an error.
    // Integers go out as "i8" although ReadField also takes the narrower integer names, and
    // "bin.hex" is read back as a Memo only together with the SUBTYPE that WritePacketBody adds.
    switch (t) {
    case FieldType::Boolean: return "boolean";
    case FieldType::Date: return "date";
    case FieldType::DateTime: return "dateTime";
    case FieldType::String: return "string.uni";
    case FieldType::Memo: return "bin.hex";
    case FieldType::Integer: return "i8";
    case FieldType::Float: return "r8";
    default: return nullptr;
    }
}

// An output buffer written to a device in pieces, or, without a device, kept whole (Take).
// Callers reserve room, then put bytes through the cursor unchecked.
class OutBuf {
public:
    // A reused array is stretched to its full capacity, so a buffer that once grew for long texts
    // does not have to grow again. m_p and m_end point into m_buf and must be recomputed after
    // anything that resizes it.
    explicit OutBuf(QIODevice *device, QByteArray reuse = {}) : m_device(device), m_buf(std::move(reuse)) {
        m_buf.resize(std::max<qsizetype>(kChunk, m_buf.capacity()));
        m_p = m_buf.data();
        m_end = m_p + m_buf.size();
    }
    // After this call n bytes can be written at the cursor without further checks. With a device
    // the pending bytes are flushed first, and the buffer grows only when n exceeds its whole
    // size; without one it at least doubles. A pointer copied from Cursor() earlier is stale
    // afterwards, because the cursor may have gone back to the start or the storage may have
    // moved.
    void Reserve(qsizetype n) {
        if (m_end - m_p >= n) return;
        if (m_device) Flush();
        if (m_end - m_p < n) {
            // The fill level is kept as an offset because resize may move the bytes, which would
            // leave m_p pointing into the old storage.
            const qsizetype used = m_p - m_buf.data();
            m_buf.resize(std::max(m_buf.size() * 2, used + n));
            m_p = m_buf.data() + used;
            m_end = m_buf.data() + m_buf.size();
        }
    }
    // Cuts the array down to the bytes written and gives it away. The cursor then points at
    // storage the buffer no longer owns, so the object must not be written to again.
    QByteArray Take() {
        m_buf.resize(m_p - m_buf.data());
        return std::move(m_buf);
    }
    // Does no bounds check: the room must come from an earlier Reserve.
    void Put(const char *s, qsizetype n) {
        std::memcpy(m_p, s, size_t(n));
        m_p += n;
    }
    void PutChecked(const char *s) { PutChecked(s, qsizetype(std::strlen(s))); }
    void PutChecked(const char *s, qsizetype n) {
        Reserve(n);
        Put(s, n);
    }
    void PutChecked(const QByteArray &s) { PutChecked(s.constData(), s.size()); }
    // Returned by reference so that a formatter can work on a local copy of the pointer and store
    // it back. It has to be stored back before Reserve or Flush, which take the fill level from
    // m_p.
    char *&Cursor() { return m_p; }
    // Needs a device; a buffer without one grows in Reserve instead and is emptied through Take. A
    // write that accepts fewer bytes than asked counts as a failure.
    void Flush() {
        const qsizetype used = m_p - m_buf.data();
        if (used > 0 && m_device->write(m_buf.constData(), used) != used) throw Error(m_device->errorString());
        m_p = m_buf.data();
    }
    // Sends a ready block past the buffer. Flushing first keeps the output in order, since bytes
    // put earlier may still be waiting in m_buf.
    void Write(const QByteArray &bytes) {
        Flush();
        if (!bytes.isEmpty() && m_device->write(bytes) != bytes.size()) throw Error(m_device->errorString());
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    QIODevice *m_device;
    QByteArray m_buf;
    char *m_p;
    char *m_end;
};

// Fills the field from its last digit backwards, so short numbers get leading zeros: v = 7 with
// width 2 gives "07". Digits beyond the width are lost and a negative v would not give digits, so
// callers pass values already known to fit.
char *PutDigits(char *p, int v, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

// Writes yyyyMMdd with no separators. The year has exactly four places, which is why years outside
// 1 to 9999 are refused rather than cut.
char *PutDate(char *p, qint64 jd) {
    qint64 y;
    int m, d;
    CivilFromJulianDay(jd, y, m, d);
    if (y < 1 || y > 9999)
        throw Error(QStringLiteral("дата %1 вне 0000-9999").arg(QDate::fromJulianDay(jd).toString()));
    p = PutDigits(p, int(y), 4);
    p = PutDigits(p, m, 2);
    return PutDigits(p, d, 2);
}

// Splits the value into whole days and the milliseconds within the day. Division in C++ rounds
// towards zero, so a negative remainder is moved into the day before: ms = -1 starts as jd 0, rest
// -1 and becomes jd -1, rest kMsPerDay - 1.
char *PutDateTime(char *p, qint64 ms) {
    qint64 jd = ms / kMsPerDay, rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --jd;
    }
    p = PutDate(p, jd);
    *p++ = 'T';
    const int t = int(rest);
    p = PutDigits(p, t / 3600000, 2);
    *p++ = ':';
    p = PutDigits(p, t / 60000 % 60, 2);
    *p++ = ':';
    p = PutDigits(p, t / 1000 % 60, 2);
    // The milliseconds follow the seconds directly, without a dot: 14:07:09.045 is written as
    // T14:07:09045. ReadValue accepts this form and the one with a dot.
    return PutDigits(p, t % 1000, 3);
}

// The shortest text that reads back as the same number, without an exponent.
constexpr qsizetype kFloatMax = 400;
// The test also catches negative zero, which is written as plain "0". Fixed notation can be long,
// 1e-300 alone takes 302 characters, and the error code of to_chars is not looked at, so the
// caller must have kFloatMax bytes reserved.
char *PutFloat(char *p, double v) {
    if (v == 0.0) {
        *p = '0';
        return p + 1;
    }
    return std::to_chars(p, p + kFloatMax, v, std::chars_format::fixed).ptr;
}

// UTF-16 text to UTF-8 attribute text with entities; at most 6 bytes per character.
constexpr qsizetype kEscapedPerChar = 6;
// The caller reserves kEscapedPerChar bytes for each UTF-16 unit, and nothing here checks the
// room. The worst case is a quote, six bytes as &quot;; other units take at most five, and a
// surrogate pair takes four bytes for its two units.
char *PutEscaped(char *p, QStringView s) {
    const char16_t *src = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // eight plain characters (blank to '~' except & < > ") at a time
        while (n - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
            const __m128i low = _mm_cmplt_epi16(v, _mm_set1_epi16(0x20));
            const __m128i high = _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E));  // signed: >= 0x8000 counts as low
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('&')), _mm_cmpeq_epi16(v, _mm_set1_epi16('<'))),
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('>')), _mm_cmpeq_epi16(v, _mm_set1_epi16('"'))));
            // One unusual character anywhere in the eight sends the block to the code below, which
            // handles a single character and then tries eight again from the next position.
            // Nothing has been stored at this point, so no output has to be undone.
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, high), special)) != 0) break;
            // All eight units are below 0x80 here, so packing them to bytes loses nothing and the
            // result is already valid UTF-8.
            _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(v, v));
            p += 8;
            i += 8;
        }
        // The block loop can end exactly at the end of the text, and src[i] below would then read
        // past it.
        if (i >= n) break;
#endif
        const char16_t c = src[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'"') {
                *p++ = char(c);
            } else {
                switch (c) {
                case u'&': std::memcpy(p, "&amp;", 5), p += 5; break;
                case u'<': std::memcpy(p, "&lt;", 4), p += 4; break;
                case u'>': std::memcpy(p, "&gt;", 4), p += 4; break;
                case u'"': std::memcpy(p, "&quot;", 6), p += 6; break;
                // Control characters become decimal references, for example a line feed becomes
                // &#10;. An XML reader turns raw line breaks and tabs in an attribute into blanks,
                // so writing them raw would change the text. The value is below 32, so three
                // places are enough for the digits.
                default:
                    *p++ = '&';
                    *p++ = '#';
                    p = std::to_chars(p, p + 3, int(c)).ptr;
                    *p++ = ';';
                }
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: 0xD83D and 0xDE00 give 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600, written as four bytes. The extra step of i accounts for
            // the second unit; the common step at the end of the loop covers the first.
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            std::memcpy(p, "\xEF\xBF\xBD", 3);  // a lone surrogate cannot be written
            p += 3;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
        ++i;
    }
    return p;
}

// What every ROW line of a packet shares: the attribute openings and a bound of the bytes
// a row takes apart from its longer texts.
struct RowLayout {
    // A longer text makes FormatRows reserve room for it separately, so that one long memo does
    // not inflate the bound of every row.
    static constexpr qsizetype kShortText = 64;  // texts up to this length fit in `bound`
    std::vector<QByteArray> names;               // " NAME=\""
    qsizetype bound = 0;
};

void FormatRows(OutBuf &out, const RowLayout &layout, const std::vector<Column> &cols,
                const std::vector<std::uint32_t> &rows, std::size_t from, std::size_t to);
void WritePacketBody(QIODevice &device, const FieldDefs &defs, const std::vector<Column> &cols,
                     const std::vector<std::uint32_t> &rows);
void WriteRowsInParallel(OutBuf &out, QIODevice &device, const RowLayout &layout, const std::vector<Column> &cols,
                         const std::vector<std::uint32_t> &rows, std::size_t threads);
// Threads worth starting for `items` pieces of work, at least `perWorker` each.
std::size_t WorkerCount(std::size_t items, std::size_t perWorker);
// Runs task(0) .. task(count - 1) side by side (task 0 on this thread, and any for which no
// thread can be started); rethrows the exception of the first task that failed.
void RunSideBySide(std::size_t count, const std::function<void(std::size_t)> &task);

// Field names become attribute names in the rows, so writer and reader both apply this test and a
// name that can be written can also be read. "A1" passes, while "1A", a name with a blank and an
// empty name do not. Characters are tested one UTF-16 unit at a time, so letters stored as
// surrogate pairs are refused.
bool IsXmlName(const QString &name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ok = c.isLetter() || c == u'_' || (i > 0 && (c.isDigit() || c == u'-' || c == u'.'));
        if (!ok) return false;
    }
    return true;
}

}  // namespace cdsfile

// hardware_concurrency may report 0 when it does not know, hence the floor of one. With perWorker
// = 65536, 65535 items give 65535 / 65536 + 1 = 1 worker and 65536 items give 2, up to the number
// of hardware threads and never more than 8.
std::size_t cdsfile::WorkerCount(std::size_t items, std::size_t perWorker) {
    const std::size_t hw = std::max(1u, std::thread::hardware_concurrency());
    return std::min<std::size_t>({hw, 8, items / perWorker + 1});
}

// Each task has its own slot in `errors`, so the threads need no lock, and the failure reported is
// that of the lowest task number, not the one that happened first in time.
void cdsfile::RunSideBySide(std::size_t count, const std::function<void(std::size_t)> &task) {
    std::vector<std::exception_ptr> errors(count);
    // An exception leaving a thread's function would end the program, so it is caught here and
    // carried to the calling thread.
    auto run = [&](std::size_t i) {
        try {
            task(i);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    // With the room reserved, emplace_back can fail only because the thread itself could not be
    // started, so running task i in the handler below cannot run it a second time.
    workers.reserve(count);
    for (std::size_t i = 1; i < count; ++i) {
        try {
            workers.emplace_back(run, i);
        } catch (...) {
            run(i);
        }
    }
    if (count > 0) run(0);
    // All threads are joined before anything is rethrown: the tasks use `errors` and the caller's
    // locals by reference, and these disappear as soon as this function is left.
    for (auto &w : workers) w.join();
    for (auto &e : errors)
        if (e) std::rethrow_exception(e);
}

// Writes the rows numbered from `from` up to but not including `to` in the order of `rows`, whose
// entries are row indexes into the columns. It changes only `out`, so several threads can format
// separate ranges of the same columns as long as each has its own buffer.
void cdsfile::FormatRows(OutBuf &out, const RowLayout &layout, const std::vector<Column> &cols,
                         const std::vector<std::uint32_t> &rows, std::size_t from, std::size_t to) {
    const std::size_t ncols = cols.size();
    detail::TextBuffer textBuffer;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint32_t r = rows[i];
        // One reservation covers a whole row as long as its texts are short; the writes below go
        // through the local pointer p without any check.
        out.Reserve(layout.bound);
        char *p = out.Cursor();
        std::memcpy(p, "  <ROW", 6);
        p += 6;
        for (std::size_t c = 0; c < ncols; ++c) {
            const Column &col = cols[c];
            // A null is written by leaving the attribute out. The reader appends a null for a
            // missing attribute, so an empty text, written as an empty value, stays distinct from
            // it.
            if (col.IsNull(r)) continue;
            const QByteArray &name = layout.names[c];
            std::memcpy(p, name.constData(), size_t(name.size()));
            p += name.size();
            switch (col.type) {
            case FieldType::Boolean:
                if (col.u8[r]) std::memcpy(p, "TRUE", 4), p += 4;
                else std::memcpy(p, "FALSE", 5), p += 5;
                break;
            case FieldType::Date: p = PutDate(p, col.i32[r]); break;
            case FieldType::DateTime: p = PutDateTime(p, col.i64[r]); break;
            case FieldType::Float: p = PutFloat(p, col.f64[r]); break;
            case FieldType::String:
            case FieldType::Memo: {
                const QStringView s = col.Text(r, textBuffer);
                // The local pointer is stored back first so that Reserve knows what has been
                // written, and is fetched again because the buffer may have been flushed or moved.
                // The bound is added once more since the rest of the row still needs its room: a
                // text of 100 characters reserves 600 bytes plus the bound.
                if (s.size() > RowLayout::kShortText) {
                    out.Cursor() = p;
                    out.Reserve(s.size() * kEscapedPerChar + layout.bound);
                    p = out.Cursor();
                }
                p = PutEscaped(p, s);
                break;
            }
            // The longest 64-bit integer, -9223372036854775808, has 20 characters, so 24 places
            // always suffice.
            default: p = std::to_chars(p, p + 24, col.Int(r)).ptr; break;
            }
            *p++ = '"';
        }
        std::memcpy(p, "/>\n", 3);
        out.Cursor() = p + 3;
    }
}

// Pieces of rows formatted by workers side by side while this thread writes the finished
// ones in order; a few pieces at most wait in memory.
void cdsfile::WriteRowsInParallel(OutBuf &out, QIODevice &device, const RowLayout &layout,
                                  const std::vector<Column> &cols, const std::vector<std::uint32_t> &rows,
                                  std::size_t threads) {
    // The number of pieces is rounded up: 70000 rows give (70000 + 4095) / 4096 = 18 pieces, the
    // last holding the remaining 368 rows.
    constexpr std::size_t kPieceRows = 1 << 12;
    const std::size_t pieces = (rows.size() + kPieceRows - 1) / kPieceRows;
    // A piece may be started only while it lies less than `window` pieces beyond the last one
    // taken for writing. This bounds the memory when the device is slower than the formatting: 8
    // threads have at most 32 such pieces.
    const std::size_t window = threads * 4;
    // `done`, `ready`, `spare`, `error`, `stop`, `next` and `written` are shared by the workers
    // and the writing thread and are touched only under `m` while the workers run.
    std::vector<QByteArray> done(pieces);
    std::vector<std::uint8_t> ready(pieces);
    std::vector<QByteArray> spare;  // written buffers, reused
    std::exception_ptr error;
    bool stop = false;
    std::size_t next = 0, written = 0;
    std::mutex m;
    std::condition_variable cv;
    // Takes the next piece, if one may be taken now, and formats it with the lock released.
    auto formatNext = [&](std::unique_lock<std::mutex> &lock) {
        // Returns false, still holding the lock, when there is nothing to take. Otherwise the lock
        // is released for the formatting and held again on return, so callers can go on testing
        // the shared state straight away.
        if (stop || next >= pieces || next >= written + window) return false;
        // The piece is claimed before the lock is released, so no two threads format the same one.
        const std::size_t k = next++;
        QByteArray buf;
        if (!spare.empty()) {
            buf = std::move(spare.back());
            spare.pop_back();
        }
        lock.unlock();
        try {
            // Without a device the piece stays whole in memory and grows as needed; only the
            // writing thread touches the real device.
            OutBuf piece(nullptr, std::move(buf));
            FormatRows(piece, layout, cols, rows, k * kPieceRows, std::min(rows.size(), (k + 1) * kPieceRows));
            QByteArray bytes = piece.Take();
            lock.lock();
            done[k] = std::move(bytes);
            ready[k] = 1;
        } catch (...) {
            // The exception may come from the formatting, with the lock released, or from a step
            // after it was taken again, so ownership is tested first. The first error is kept, and
            // `stop` makes the workers and the writing thread give up.
            if (!lock.owns_lock()) lock.lock();
            if (!error) error = std::current_exception();
            stop = true;
        }
        // Both sides wait on the same condition variable: the writer for the piece that is due,
        // the workers for room in the window or for the stop. Waking only one could wake the wrong
        // one.
        cv.notify_all();
        return true;
    };
    auto work = [&] {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [&] { return stop || next >= pieces || next < written + window; });
            if (stop || next >= pieces) return;
            formatNext(lock);
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads);
    // Has to run on each way out once a worker has started, since destroying a joinable
    // std::thread ends the program. After a complete run the pieces have all been taken, so
    // setting `stop` cuts no work short.
    auto finish = [&] {
        {
            std::lock_guard lock(m);
            stop = true;
        }
        cv.notify_all();
        for (auto &w : workers) w.join();
    };
    try {
        for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    } catch (...) {
        // With no worker started there is nothing to join and the error can simply leave.
        // Otherwise the loop below goes on with fewer workers, and this thread helps to format as
        // well.
        if (workers.empty()) throw;  // the rows are formatted by the workers that did start
    }
    // the written part of the file goes to the disk while the rest is formatted
    QFileDevice *file = qobject_cast<QFileDevice *>(&device);
    // A device that is not a file, such as a memory buffer, gets -1, which turns off the early
    // write-back below.
    const int fd = file ? file->handle() : -1;
    qint64 unsynced = 0;
    try {
        // The header and field list are still in the buffer and must reach the device before the
        // first piece.
        out.Flush();
        for (std::size_t k = 0; k < pieces; ++k) {
            QByteArray bytes;
            {
                // while the piece due is not ready, this thread formats others too
                std::unique_lock lock(m);
                // The lock is held from the failed attempt up to the wait, so a piece finished in
                // between cannot go unnoticed. The wait carries no condition of its own; the loop
                // tests again after each wake-up.
                while (!stop && !ready[k])
                    if (!formatNext(lock)) cv.wait(lock);
                // Reached only after a stop with the piece missing. A piece already finished is
                // still written, and the stored error is rethrown after the join.
                if (!ready[k]) break;
                bytes = std::move(done[k]);
                // Moving `written` on opens the window by one piece, so the workers are notified
                // before the slow device write, which runs without the lock.
                written = k + 1;
            }
            cv.notify_all();
            out.Write(bytes);
#if defined(Q_OS_LINUX)
            unsynced += bytes.size();
            // After about 16 MiB the kernel is asked to start writing the dirty pages, without
            // waiting for them to arrive. It is a hint about timing and gives no assurance that
            // the data is on disk, so its result is not used.
            if (fd >= 0 && unsynced >= (16 << 20)) {
                ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                unsynced = 0;
            }
#endif
            // resize(0) keeps the allocated capacity, which the OutBuf constructor uses in full
            // when the array is taken from `spare`.
            bytes.resize(0);
            std::lock_guard lock(m);
            spare.push_back(std::move(bytes));
        }
    } catch (...) {
        // A failed device write must still stop and join the workers, which refer to the locals of
        // this function.
        finish();
        throw;
    }
    finish();
    // The workers have been joined, so `error` can be read without the lock.
    if (error) std::rethrow_exception(error);
}

// Writes the whole packet or throws. A throw can leave part of it on the device, and discarding
// that is the caller's task, as WritePacketFile does with its temporary file.
void cdsfile::WritePacketBody(QIODevice &device, const FieldDefs &defs, const std::vector<Column> &cols,
                              const std::vector<std::uint32_t> &rows) {
    OutBuf out(&device);
    out.PutChecked("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                   "<DATAPACKET Version=\"2.0\">\n<METADATA>\n<FIELDS>\n");
    RowLayout layout;
    layout.bound = 16;  // "  <ROW" and "/>\n"
    for (const FieldDef &d : defs) {
        const char *type = TypeName(d.type);
        if (!type || !IsXmlName(d.name))
            throw Error(QStringLiteral("поле «%1» (%2) не может быть записано").arg(d.name, FieldTypeName(d.type)));
        const QByteArray nm = d.name.toUtf8();
        layout.names.push_back(" " + nm + "=\"");
        // The allowance for each value must cover the longest output FormatRows can produce
        // unchecked. Short texts get 64 * 6 = 384 bytes, floats kFloatMax, and 32 covers the rest:
        // a date-time takes 20 characters and a 64-bit integer at most 20. A new type or a longer
        // format needs its allowance changed here.
        switch (d.type) {
        case FieldType::String:
        case FieldType::Memo: layout.bound += RowLayout::kShortText * kEscapedPerChar; break;
        case FieldType::Float: layout.bound += kFloatMax; break;
        default: layout.bound += 32; break;
        }
        // Adds the attribute opening and the closing quote. An Integer field named ID adds 32 for
        // the value, 5 for the opening and 1 for the quote, 38 in all.
        layout.bound += layout.names.back().size() + 1;
        out.PutChecked("  <FIELD attrname=\"");
        out.PutChecked(nm);
        out.PutChecked("\" fieldtype=\"");
        out.PutChecked(type);
        out.PutChecked("\"");
        if (d.type == FieldType::Memo) out.PutChecked(" SUBTYPE=\"Text\"");
        // A String without a size gets no WIDTH, and ReadField then leaves its size at 0.
        if (d.type == FieldType::String && d.size > 0) out.PutChecked(" WIDTH=\"" + QByteArray::number(d.size) + "\"");
        if (d.type == FieldType::Float && d.precision != 15)
            out.PutChecked(" DECIMALS=\"" + QByteArray::number(d.precision) + "\"");
        if (d.required) out.PutChecked(" required=\"true\"");
        out.PutChecked("/>\n");
    }
    out.PutChecked("</FIELDS>\n<PARAMS/>\n</METADATA>\n<ROWDATA>\n");
    // Up to 65535 rows are formatted on this thread straight into `out`; from 65536 on the work
    // may be shared, if the machine has more than one hardware thread.
    const std::size_t threads = WorkerCount(rows.size(), 1 << 16);
    if (threads <= 1) FormatRows(out, layout, cols, rows, 0, rows.size());
    else WriteRowsInParallel(out, device, layout, cols, rows, threads);
    out.PutChecked("</ROWDATA>\n</DATAPACKET>\n");
    out.Flush();
}

// ---------------------------------------------------------------------------------------
// reading

namespace cdsfile {

// The names of the columns as the rows carry them (UTF-8), and the column of each name: a row
// whose values come in another order than the fields finds each in constant time.
struct ColumnNames {
    // The keys of the map are views into the bytes of these arrays, so the list is filled
    // completely before the map is built and must not change afterwards.
    std::vector<QByteArray> list;
    std::unordered_map<std::string_view, std::size_t, limits::TKeptHash<std::string_view>, limits::TCountedEqual> column;
    explicit ColumnNames(const FieldDefs &defs) {
        list.reserve(defs.size());
        for (const FieldDef &d : defs) list.push_back(d.name.toUtf8());
        column.reserve(list.size());
        for (std::size_t c = 0; c < list.size(); ++c)
            column.try_emplace(std::string_view(list[c].constData(), std::size_t(list[c].size())), c);
    }
    // The column of a name, list.size() when none.
    std::size_t Find(const char *name, qsizetype n) const {
        const auto it = column.find(std::string_view(name, std::size_t(n)));
        return it == column.end() ? list.size() : it->second;
    }
};

// Works on [m_p, m_end) and moves m_p forward as it reads. Neither the bytes nor the source name
// is copied: both must outlive the parser. An object belongs to one thread, because scratch
// buffers and per-row marks are members; parallel reading creates a parser for each piece.
class PacketParser {
public:
    PacketParser(const char *data, qsizetype size, const QString &source)
        : m_begin(data), m_p(data), m_end(data + size), m_source(source) {}
    // A parser of the rows between `from` and `to` of the file starting at `file`.
    PacketParser(const char *file, const char *from, const char *to, const QString &source)
        : m_begin(file), m_p(from), m_end(to), m_source(source) {}

    void Parse(FieldDefs &defs, std::vector<Column> &cols);
    // ROW elements up to the end of the parser's range (false) or up to </ROWDATA> (true;
    // the parser is left after it).
    bool ReadRows(const FieldDefs &defs, const ColumnNames &names, std::vector<Column> &cols);

private:
    // Points into the parsed bytes, with entities still undecoded; DecodeText or ReadValue
    // resolves them.
    struct Attr {
        const char *name;
        qsizetype nameLen;
        const char *value;
        qsizetype valueLen;
    };
    struct Tag {
        const char *name = nullptr;
        qsizetype nameLen = 0;
        bool closing = false;     // </X>
        bool selfClosing = false; // <X/>
        std::vector<Attr> attrs;
        bool Is(const char *n) const {
            return qsizetype(std::strlen(n)) == nameLen && std::memcmp(name, n, size_t(nameLen)) == 0;
        }
    };

    // The line number is counted only on failure, from the start of the file up to m_p, so normal
    // reading pays nothing for it. The parser of a piece also keeps the start of the file in
    // m_begin, which makes its line numbers right for the whole file.
    [[noreturn]] void Fail(const QString &what) const {
        int line = 1;
        for (const char *p = m_begin; p < m_p && p < m_end; ++p)
            if (*p == '\n') ++line;
        throw FileError(m_source, QStringLiteral("повреждён или не является набором данных: %1 (строка %2)")
                                      .arg(what)
                                      .arg(line));
    }

    void SkipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    }

    // Reads the next tag, skipping comments and processing instructions.
    bool NextTag(Tag &t) {
        // Returns false only when nothing but blanks, comments and processing instructions is left
        // in the range. A tag that is begun but broken ends in Fail.
        for (;;) {
            SkipSpace();
            if (m_p >= m_end) return false;
            if (*m_p != '<') Fail(QStringLiteral("текст вне разметки"));
            if (m_end - m_p >= 4 && std::memcmp(m_p, "<!--", 4) == 0) {
                // The search starts after the four opening characters, so the dashes of "<!--"
                // cannot be taken for part of the end mark.
                const char *e = Find("-->", m_p + 4);
                if (!e) Fail(QStringLiteral("не закрыт комментарий"));
                m_p = e + 3;
                continue;
            }
            if (m_end - m_p >= 2 && m_p[1] == '?') {
                const char *e = Find("?>", m_p + 2);
                if (!e) Fail(QStringLiteral("не закрыто объявление XML"));
                m_p = e + 2;
                continue;
            }
            break;
        }
        ++m_p;
        // Callers reuse one Tag for many elements, so each field must be set anew; clearing the
        // attribute list also keeps its memory for the next row.
        t.closing = false;
        t.selfClosing = false;
        t.attrs.clear();
        if (m_p < m_end && *m_p == '/') {
            t.closing = true;
            ++m_p;
        }
        t.name = m_p;
        while (m_p < m_end && !IsSpace(*m_p) && *m_p != '>' && *m_p != '/' && *m_p != '=') ++m_p;
        t.nameLen = m_p - t.name;
        if (t.nameLen == 0) Fail(QStringLiteral("тег без имени"));
        for (;;) {
            SkipSpace();
            if (m_p >= m_end) Fail(QStringLiteral("файл оборван"));
            if (*m_p == '>') {
                ++m_p;
                return true;
            }
            if (*m_p == '/') {
                if (m_p + 1 >= m_end || m_p[1] != '>') Fail(QStringLiteral("неверное окончание тега"));
                m_p += 2;
                t.selfClosing = true;
                return true;
            }
            if (t.closing) Fail(QStringLiteral("атрибуты в закрывающем теге"));
            Attr a;
            a.name = m_p;
            while (m_p < m_end && !IsSpace(*m_p) && *m_p != '=' && *m_p != '>' && *m_p != '/') ++m_p;
            a.nameLen = m_p - a.name;
            SkipSpace();
            if (a.nameLen == 0 || m_p >= m_end || *m_p != '=') Fail(QStringLiteral("неверный атрибут"));
            ++m_p;
            SkipSpace();
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\'')) Fail(QStringLiteral("значение атрибута без кавычек"));
            // Either kind of quote may open a value, and the same one has to close it; the other
            // kind is ordinary text inside.
            const char q = *m_p++;
            a.value = m_p;
            const char *e = static_cast<const char *>(std::memchr(m_p, q, size_t(m_end - m_p)));
            if (!e) Fail(QStringLiteral("не закрыта кавычка"));
            // Refusing a raw "<" also catches a forgotten closing quote before it swallows the
            // tags that follow. ReadRowsInParallel depends on the same rule when it takes a line
            // beginning with "<ROW" for the start of a row.
            if (std::memchr(m_p, '<', size_t(e - m_p))) Fail(QStringLiteral("символ «<» в значении"));
            a.valueLen = e - m_p;
            m_p = e + 1;
            // Attributes run together, as in A="1"B="2", are refused.
            if (m_p < m_end && !IsSpace(*m_p) && *m_p != '/' && *m_p != '>')
                Fail(QStringLiteral("нет пробела между атрибутами"));
            t.attrs.push_back(a);
        }
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    const char *Find(const char *what, const char *from) const {
        const size_t n = std::strlen(what);
        for (const char *p = from; p + n <= m_end; ++p)
            if (std::memcmp(p, what, n) == 0) return p;
        return nullptr;
    }

    // Blanks, comments and processing instructions before the tag are passed over by NextTag;
    // anything else that is not the expected tag ends the reading.
    void Expect(Tag &t, const char *name, bool closing) {
        if (!NextTag(t)) Fail(QStringLiteral("файл оборван, ожидается <%1%2>").arg(closing ? "/" : "", name));
        if (!t.Is(name) || t.closing != closing)
            Fail(QStringLiteral("ожидается <%1%2>, найдено <%3%4>")
                     .arg(closing ? "/" : "", name, t.closing ? "/" : "",
                          QString::fromUtf8(t.name, t.nameLen)));
    }

    // Skips the content of a non-empty element up to its end tag.
    void SkipElement(const Tag &open) {
        // Only the depth is counted; the names of nested tags are not matched. For <A><B/></A>,
        // with <A> already read, the depth starts at 1, <B/> leaves it there and </A> brings it to
        // 0. A self-closing element has no content, so nothing may be consumed for it.
        if (open.selfClosing) return;
        const QByteArray name(open.name, open.nameLen);
        int depth = 1;
        Tag t;
        while (depth > 0) {
            if (!NextTagOrText(t)) Fail(QStringLiteral("не закрыт элемент <%1>").arg(QString::fromLatin1(name)));
            if (t.closing) --depth;
            else if (!t.selfClosing) ++depth;
        }
    }

    bool NextTagOrText(Tag &t) {
        // element content other than tags is skipped
        while (m_p < m_end && *m_p != '<') ++m_p;
        return NextTag(t);
    }

    QString DecodeString(const char *p, qsizetype n) {
        TextPool buf;
        if (!DecodeText(p, n, buf)) Fail(QStringLiteral("неверный текст"));
        return QString(reinterpret_cast<const QChar *>(buf.data()), qsizetype(buf.size()));
    }

    static QByteArray Latin(const char *p, qsizetype n) { return QByteArray(p, n); }

    // UTF-8 with entities into UTF-16, appended to `out`.
    static bool DecodeText(const char *p, qsizetype n, TextPool &out);

    // The end of an attribute value: the first `quote` or "<" from `p` on (or `end`).
    static const char *ScanValue(const char *p, const char *end, char quote, bool &plain);
    // A ROW written the way this program writes it, straight into the columns. Returns
    // false, having stored nothing, for anything else (the general reader then decides).
    bool ReadRowFast(const FieldDefs &defs, const ColumnNames &names, std::vector<Column> &cols);
    void ReadPlainValue(Column &col, const char *p, qsizetype n, const FieldDef &def);

    void ReadField(const Tag &t, FieldDefs &defs);
    const char *FindLast(const char *what) const;
    void ReadRowsInParallel(const char *rowsEnd, std::size_t threads, const FieldDefs &defs,
                            const ColumnNames &names, std::vector<Column> &cols);
    void ReadRow(const Tag &t, const FieldDefs &defs, std::vector<Column> &cols,
                 const ColumnNames &names, std::vector<std::uint8_t> &seen);
    void ReadValue(Column &col, const char *p, qsizetype n, const FieldDef &def);

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    const QString &m_source;
    TextPool m_scratch;
    std::vector<QByteArray> m_tokens;  // NAME=" of every column
    FieldDefIndex m_fieldNames;        // the fields described so far
    // Set once a column is named RowState. From then on ReadRowFast declines every row, since
    // ReadRow alone weighs that attribute as a row state.
    bool m_generalOnly = false;
    std::vector<std::uint8_t> m_filled;  // columns given a value in the current row
};

bool PacketParser::DecodeText(const char *p, qsizetype n, TextPool &out) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p);
    const unsigned char *e = s + n;
    const std::size_t start = out.size();
    // The output never has more UTF-16 units than the input has bytes: a four-byte sequence gives
    // two units, and even the shortest entity is longer than what it stands for. The writes below
    // therefore need no room checks, and the block stores fit too, as at least as many units as
    // unread bytes remain.
    out.resize(start + std::size_t(n));  // at most one character per byte
    char16_t *d = out.data() + start;
    // Failure restores the original length, which lets ReadValue decode straight into a column's
    // pool without leaving half a text there.
    auto fail = [&] {
        out.resize(start);
        return false;
    };
    while (s < e) {
        const unsigned char c = *s;
        if (c < 0x80) {
            if (c == '&') {
                const unsigned char *semi = static_cast<const unsigned char *>(std::memchr(s, ';', size_t(e - s)));
                // The longest plain references, &#x10FFFF; and &#1114111;, have their semicolon 9
                // bytes after the ampersand, so the limit of 12 leaves a little room for leading
                // zeros. A bare ampersand with no semicolon near it is an error.
                if (!semi || semi - s > 12) return fail();
                const char *name = reinterpret_cast<const char *>(s + 1);
                const qsizetype len = semi - s - 1;
                char32_t u;
                if (len == 3 && std::memcmp(name, "amp", 3) == 0) u = '&';
                else if (len == 2 && std::memcmp(name, "lt", 2) == 0) u = '<';
                else if (len == 2 && std::memcmp(name, "gt", 2) == 0) u = '>';
                else if (len == 4 && std::memcmp(name, "quot", 4) == 0) u = '"';
                else if (len == 4 && std::memcmp(name, "apos", 4) == 0) u = '\'';
                else if (len >= 2 && name[0] == '#') {
                    unsigned v = 0;
                    std::from_chars_result r;
                    if (name[1] == 'x' || name[1] == 'X') r = std::from_chars(name + 2, name + len, v, 16);
                    else r = std::from_chars(name + 1, name + len, v, 10);
                    // The digits must fill the whole reference and stay within Unicode: &#65;
                    // gives "A", while &#6x; fails because the number stops before the semicolon.
                    if (r.ec != std::errc() || r.ptr != name + len || v > 0x10FFFF) return fail();
                    u = v;
                } else {
                    return fail();
                }
                // Code points above 0xFFFF take two units in UTF-16, the first holding the upper
                // ten bits of u - 0x10000 and the second the lower ten.
                if (u >= 0x10000) {
                    *d++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
                    *d++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
                } else {
                    *d++ = char16_t(u);
                }
                s = semi + 1;
                continue;
            }
            *d++ = c;
            ++s;
        } else if ((c & 0xE0) == 0xC0) {
#if defined(__SSE2__)
            // runs of two-byte characters (Cyrillic words), eight or four at a time
            if (e - s >= 8) {
                // With 16 bytes left eight characters are tried, with 8 to 15 bytes four. Fewer
                // than 8 never get here, so the load does not read past the end of the value.
                const bool wide = e - s >= 16;
                const __m128i v = wide ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(s))
                                       : _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
                // In each little-endian 16-bit lane the first byte of a character is the low half
                // and its continuation byte the high half, so a mask and a shift separate them.
                const __m128i lead = _mm_and_si128(v, _mm_set1_epi16(0x00FF)), cont = _mm_srli_epi16(v, 8);
                // A lane passes when the first byte is 110xxxxx and above 0xC1 and the second is
                // 10xxxxxx. The bytes 0xC0 and 0xC1 could only start an overlong form, which the
                // single-character code refuses as well.
                const __m128i ok = _mm_and_si128(
                    _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(lead, _mm_set1_epi16(0xE0)), _mm_set1_epi16(0xC0)),
                                  _mm_cmpgt_epi16(lead, _mm_set1_epi16(0xC1))),
                    _mm_cmpeq_epi16(_mm_and_si128(cont, _mm_set1_epi16(0xC0)), _mm_set1_epi16(0x80)));
                const int mask = _mm_movemask_epi8(ok) & (wide ? 0xFFFF : 0x00FF);
                // Unless every lane passes, nothing is stored and one character is taken by the
                // code below, which also decides whether the input is faulty or merely mixed.
                if (mask == (wide ? 0xFFFF : 0x00FF)) {
                    // Five bits of the first byte and six of the second make the character: D0 96
                    // gives (0x10 << 6) | 0x16 = 0x0416, the letter Ж.
                    const __m128i chars = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, _mm_set1_epi16(0x1F)), 6),
                                                       _mm_and_si128(cont, _mm_set1_epi16(0x3F)));
                    if (wide) {
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), chars);
                        d += 8;
                        s += 16;
                    } else {
                        _mm_storel_epi64(reinterpret_cast<__m128i *>(d), chars);
                        d += 4;
                        s += 8;
                    }
                    continue;
                }
            }
#endif
            if (e - s < 2 || (s[1] & 0xC0) != 0x80 || c < 0xC2) return fail();
            *d++ = char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if ((c & 0xF0) == 0xE0) {
            if (e - s < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80) return fail();
            const char16_t u = char16_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            // A value below 0x800 would have fitted in two bytes; such overlong forms are refused
            // so that a character has one spelling only.
            if (u < 0x800) return fail();
            *d++ = u;
            s += 3;
        } else if ((c & 0xF8) == 0xF0) {
            if (e - s < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80) return fail();
            const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
                               (char32_t(s[2] & 0x3F) << 6) | char32_t(s[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF) return fail();
            *d++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
            *d++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
            s += 4;
        } else {
            return fail();
        }
    }
    // Gives back the unused units that were reserved at the rate of one per byte.
    out.resize(std::size_t(d - out.data()));
    return true;
}

// Collects the attributes in whatever order they stand, ignoring unknown ones, and judges them
// only afterwards, because the meaning of "bin.hex" depends on SUBTYPE, which may come later in
// the tag.
void PacketParser::ReadField(const Tag &t, FieldDefs &defs) {
    QByteArray type, subtype;
    FieldDef def;
    def.size = 0;
    bool hasName = false;
    for (const Attr &a : t.attrs) {
        const QByteArray n = Latin(a.name, a.nameLen);
        if (n == "attrname") {
            def.name = DecodeString(a.value, a.valueLen);
            hasName = true;
        } else if (n == "fieldtype") {
            type = Latin(a.value, a.valueLen);
        } else if (n == "SUBTYPE") {
            subtype = Latin(a.value, a.valueLen);
        } else if (n == "WIDTH" || n == "DECIMALS") {
            int v = 0;
            auto r = std::from_chars(a.value, a.value + a.valueLen, v);
            // The number must fill the whole attribute and not be negative: "20x", an empty value
            // and "-1" are all refused.
            if (r.ec != std::errc() || r.ptr != a.value + a.valueLen || v < 0)
                Fail(QStringLiteral("неверное значение %1").arg(QString::fromLatin1(n)));
            if (n == "WIDTH") def.size = v;
            else def.precision = v;
        } else if (n == "required") {
            def.required = Latin(a.value, a.valueLen).toLower() == "true";
        }
    }
    if (!hasName || def.name.isEmpty()) Fail(QStringLiteral("поле без имени"));
    // rows carry the names as attribute names: a name that cannot be one is not a field
    if (!cdsfile::IsXmlName(def.name)) Fail(QStringLiteral("недопустимое имя поля «%1»").arg(def.name));
    // The index is given the position the field is about to take in `defs`, so this has to come
    // before the push_back below.
    if (!m_fieldNames.Add(def.name, int(defs.size()))) Fail(QStringLiteral("поле %1 описано дважды").arg(def.name));
    if (type == "string.uni" || type == "string") def.type = FieldType::String;
    else if (type == "bin.hex" && (subtype == "Text" || subtype == "WideText")) def.type = FieldType::Memo;
    else if (type == "i8" || type == "i4" || type == "i2" || type == "i1" || type == "ui4" || type == "ui2" ||
             type == "ui1")
        def.type = FieldType::Integer;
    else if (type == "r8" || type == "fixed" || type == "fixedFMT") def.type = FieldType::Float;
    else if (type == "boolean") def.type = FieldType::Boolean;
    else if (type == "date") def.type = FieldType::Date;
    else if (type == "dateTime") def.type = FieldType::DateTime;
    else Fail(QStringLiteral("поле %1 неизвестного типа «%2»").arg(def.name, QString::fromLatin1(type)));
    // A WIDTH on a field other than String, or DECIMALS on one other than Float, is dropped, so
    // that equal fields compare alike whatever the file said.
    if (def.type != FieldType::String) def.size = 0;
    if (def.type != FieldType::Float) def.precision = 15;
    defs.push_back(def);
}

// Compares exactly n bytes without reading beyond them. For n = 11 the loop compares bytes 0 to 7
// and the final word bytes 3 to 10; for n = 8 the loop does not run and the final word covers
// everything. memcpy is used because the addresses need not be aligned.
inline bool SameBytes(const char *a, const char *b, qsizetype n) {
    // whole words; the last one may overlap the one before
    if (n >= 8) {
        std::uint64_t x, y;
        for (qsizetype i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    // Two overlapping halves cover 4 to 7 bytes: for n = 6 they are bytes 0 to 3 and 2 to 5.
    if (n >= 4) {
        std::uint32_t x1, y1, x2, y2;
        std::memcpy(&x1, a, 4);
        std::memcpy(&y1, b, 4);
        std::memcpy(&x2, a + n - 4, 4);
        std::memcpy(&y2, b + n - 4, 4);
        return x1 == y1 && x2 == y2;
    }
    for (; n > 0; --n)
        if (*a++ != *b++) return false;
    return true;
}

// The caller must know that n characters can be read. `out` is set only on success, and no sign or
// blank is accepted, unlike with a general number parser.
bool ParseFixedDigits(const char *p, int n, int &out) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    out = v;
    return true;
}

// Either appends exactly one value to the column or leaves through Fail. ReadRow and ReadRowFast
// count on this when they mark a column as filled.
void PacketParser::ReadValue(Column &col, const char *p, qsizetype n, const FieldDef &def) {
    const QString &name = def.name;
    std::string decoded;
    if (!col.IsText() && std::memchr(p, '&', size_t(n))) {
        // entities in a number or date: decode first
        m_scratch.clear();
        if (!DecodeText(p, n, m_scratch)) Fail(QStringLiteral("неверный текст в поле %1").arg(name));
        // Anything outside ASCII becomes "?", which no number, date or boolean contains, so the
        // value is refused further down. `decoded` is declared outside this block because p goes
        // on pointing into it.
        for (char16_t c : m_scratch) decoded.push_back(c < 0x80 ? char(c) : '?');
        p = decoded.data();
        n = qsizetype(decoded.size());
    }
    // Does not return, since Fail throws, so the code after a bad() call may rely on the condition
    // just tested.
    auto bad = [&]() {
        Fail(QStringLiteral("неверное значение «%1» поля %2").arg(QString::fromUtf8(p, n), name));
    };
    switch (col.type) {
    case FieldType::String:
    case FieldType::Memo: {
        // Columns with `flag` set and those without `wideText` receive the text through AppendText
        // from the scratch buffer. The remaining text columns are decoded directly at the end of
        // their pool, which saves a copy.
        if (col.flag) {
            m_scratch.clear();
            if (!DecodeText(p, n, m_scratch)) Fail(QStringLiteral("неверный текст в поле %1").arg(name));
            col.AppendText(QStringView(m_scratch.data(), qsizetype(m_scratch.size())));
            return;
        }
        if (!col.wideText) {
            m_scratch.clear();
            if (!DecodeText(p, n, m_scratch)) Fail(QStringLiteral("неверный текст в поле %1").arg(name));
            col.AppendText(QStringView(m_scratch.data(), qsizetype(m_scratch.size())));
            return;
        }
        const std::size_t start = col.pool.size();
        if (!DecodeText(p, n, col.pool)) {
            col.pool.resize(start);
            Fail(QStringLiteral("неверный текст в поле %1").arg(name));
        }
        col.EndPooledText(start);
        return;
    }
    case FieldType::Integer: {
        qint64 v = 0;
        auto r = std::from_chars(p, p + n, v);
        // A text that is not a plain 64-bit integer gets a second chance as a whole number in
        // another notation: "12.0" and "1e3" are stored as 12 and 1000, while "12.5" is refused.
        // The range test is written so that NaN fails it too.
        if (r.ec != std::errc() || r.ptr != p + n) {
            double dv = 0;
            auto r2 = std::from_chars(p, p + n, dv);
            // range first: converting a double beyond 64 bits is undefined
            if (r2.ec != std::errc() || r2.ptr != p + n || !(dv >= -0x1p63 && dv < 0x1p63) ||
                dv != std::trunc(dv))
                bad();
            v = qint64(dv);
        }
        col.AppendInt64(v);
        return;
    }
    case FieldType::Float: {
        double v = 0;
        auto r = std::from_chars(p, p + n, v);
        // The whole text must be consumed, so "1.5x" and an empty value are refused. from_chars
        // takes a dot as the decimal mark whatever the locale.
        if (r.ec != std::errc() || r.ptr != p + n) bad();
        col.AppendDouble(v);
        return;
    }
    case FieldType::Boolean: {
        const QByteArrayView s(p, n);
        if (s == "1" || s.compare("TRUE", Qt::CaseInsensitive) == 0) col.AppendBool(true);
        else if (s == "0" || s.compare("FALSE", Qt::CaseInsensitive) == 0) col.AppendBool(false);
        else bad();
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        int y, m, d;
        // The length is tested first, since ParseFixedDigits reads its characters without a check.
        if (n < 8 || !ParseFixedDigits(p, 4, y) || !ParseFixedDigits(p + 4, 2, m) || !ParseFixedDigits(p + 6, 2, d))
            bad();
        if (!ValidCivil(y, m, d)) bad();
        const qint64 jd = JulianDayFromCivil(y, m, d);
        qint64 ms = 0;
        if (n > 8) {
            // "Thh:mm:ss" followed by milliseconds, written directly or after "."
            int hh, mi, ss, zz = 0;
            // The shortest time part ends at the seconds, 17 characters in all, as in
            // 20240305T14:07:09. The length test again has to come before the fixed positions are
            // read.
            if (n < 17 || p[8] != 'T' || p[11] != ':' || p[14] != ':' || !ParseFixedDigits(p + 9, 2, hh) ||
                !ParseFixedDigits(p + 12, 2, mi) || !ParseFixedDigits(p + 15, 2, ss))
                bad();
            const char *z = p + 17;
            qsizetype zn = n - 17;
            if (zn > 0 && *z == '.') {
                ++z;
                --zn;
            }
            if (zn > 3 || (zn > 0 && !ParseFixedDigits(z, int(zn), zz))) bad();
            // Fewer than three digits count as a decimal fraction of a second: "5" becomes 500 and
            // "45" becomes 450, while "045" stays 45.
            for (qsizetype i = zn; i < 3 && zn > 0; ++i) zz *= 10;
            if (hh > 23 || mi > 59 || ss > 59) bad();
            // For 14:07:09045 this is ((14 * 60 + 7) * 60 + 9) * 1000 + 45 = 50829045.
            ms = ((hh * 60 + mi) * 60 + ss) * 1000 + zz;
        }
        // A Date column drops the time part, which has nevertheless been checked and must be well
        // formed.
        if (col.type == FieldType::Date) col.AppendJulianDay(qint32(jd));
        else col.AppendInt64(jd * kMsPerDay + ms);
        return;
    }
    default: bad();
    }
}

void PacketParser::ReadRow(const Tag &t, const FieldDefs &defs, std::vector<Column> &cols,
                           const ColumnNames &names, std::vector<std::uint8_t> &seen) {
    // a packet saved with its change log marks original versions (1) and deleted rows (2):
    // the data as it stands leaves both out
    for (const Attr &a : t.attrs) {
        if (a.nameLen != 8 || std::memcmp(a.name, "RowState", 8) != 0) continue;
        int state = 0;
        auto r = std::from_chars(a.value, a.value + a.valueLen, state);
        if (r.ec != std::errc() || r.ptr != a.value + a.valueLen) Fail(QStringLiteral("неверное RowState"));
        // Only the two lowest bits count: a state of 8 keeps the row, 2 and 6 leave it out. The
        // test runs before any value is stored, so a skipped row adds nothing to any column.
        if (state & 3) return;
    }
    std::fill(seen.begin(), seen.end(), 0);
    // Attributes written in field order are found without a lookup: after column c the guess is c
    // + 1. With fields A, B, C and a null in B, the guess after A is B, which fails, and Find
    // supplies C.
    std::size_t hint = 0;
    for (const Attr &a : t.attrs) {
        std::size_t c = hint;
        auto same = [&](std::size_t i) {
            return names.list[i].size() == a.nameLen && std::memcmp(names.list[i].constData(), a.name, size_t(a.nameLen)) == 0;
        };
        if (c >= names.list.size() || !same(c)) c = names.Find(a.name, a.nameLen);
        if (c == names.list.size()) {
            // Reached only when no field has this name; the attribute has already done its work in
            // the loop above.
            if (a.nameLen == 8 && std::memcmp(a.name, "RowState", 8) == 0) continue;
            Fail(QStringLiteral("в строке неизвестное поле %1").arg(QString::fromUtf8(a.name, a.nameLen)));
        }
        // A second value for one column would make that column longer than the others and shift
        // all its later rows, so repetition is refused before ReadValue appends.
        if (seen[c]) Fail(QStringLiteral("поле %1 задано в строке дважды").arg(defs[c].name));
        seen[c] = 1;
        ReadValue(cols[c], a.value, a.valueLen, defs[c]);
        hint = c + 1;
    }
    // Fields absent from the row are null. This also keeps the columns at equal length, which
    // callers rely on when they take the row count from the first one.
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (!seen[c]) cols[c].AppendNull();
}

// `plain` is only ever cleared, so the caller sets it to true beforehand. It stays true when the
// value holds neither an ampersand nor a byte of 0x80 or more. The caller has to look at the byte
// returned, since a "<" or the end of the range stops the scan as well.
const char *PacketParser::ScanValue(const char *p, const char *end, char quote, bool &plain) {
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi8(quote), lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned stop = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, q), _mm_cmpeq_epi8(v, lt))));
        unsigned special = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, amp), v)));  // & or >= 0x80
        if (stop) {
            const int at = __builtin_ctz(stop);
            // Only bytes before the stop belong to the value. With the quote at position 5 the
            // mask is (1 << 5) - 1 = 31, bits 0 to 4, so an entity in the next attribute does not
            // count.
            if (special & ((1u << at) - 1)) plain = false;
            return p + at;
        }
        if (special) plain = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (c == quote || c == '<') return p;
        if (c == '&' || (c & 0x80)) plain = false;
    }
    return end;
}

// m_p stays at the "<" until the whole row has been taken, so after a false the general reader
// starts the same row afresh. The caller has already checked the four characters of "<ROW" and the
// one after them.
bool PacketParser::ReadRowFast(const FieldDefs &defs, const ColumnNames &names, std::vector<Column> &cols) {
    const char *p = m_p + 4;  // after "<ROW"
    const char *end = m_end;
    const std::size_t ncols = names.list.size();
    // The attribute openings are built on the first row and kept, so a parser has to be given the
    // same names for all its rows.
    if (m_tokens.size() != ncols) {
        m_tokens.clear();
        for (const QByteArray &n : names.list) {
            if (n == "RowState") m_generalOnly = true;  // a column the general reader takes for the row state
            m_tokens.push_back(n + "=\"");
        }
    }
    if (m_generalOnly) return false;
    // values go to their columns as they come; a row that turns out to need the general
    // reader takes them back first
    m_filled.assign(ncols, 0);
    // Drops one value from just those columns that received one in this row, which restores the
    // equal length of all columns.
    auto takeBack = [&] {
        for (std::size_t c = 0; c < ncols; ++c)
            if (m_filled[c]) cols[c].DropLast();
        return false;
    };
    try {
        std::size_t next = 0;  // the column expected next
        for (;;) {
            while (p < end && IsSpace(*p)) ++p;
            if (p >= end) return takeBack();
            if (*p == '/') {
                if (end - p < 2 || p[1] != '>') return takeBack();
                p += 2;
                break;
            }
            std::size_t c = next;
            // Rows written in field order match here with one comparison per value, covering the
            // name, the equals sign and the quote together. After an omitted null the expected
            // column is wrong, and the branch below looks the name up.
            if (c < ncols && end - p > m_tokens[c].size() && SameBytes(p, m_tokens[c].constData(), m_tokens[c].size())) {
                p += m_tokens[c].size();
            } else {
                // another column; RowState, unknown names and other spellings go to the general reader
                const char *name = p;
                while (p < end && *p != '=' && *p != '/' && *p != '>' && !IsSpace(*p)) ++p;
                if (p == name || end - p < 2 || p[0] != '=' || p[1] != '"') return takeBack();
                const qsizetype nameLen = p - name;
                if (nameLen == 8 && std::memcmp(name, "RowState", 8) == 0) return takeBack();
                c = names.Find(name, nameLen);
                if (c == ncols) return takeBack();
                p += 2;
            }
            if (m_filled[c]) return takeBack();
            bool plain = true;
            const char *e = ScanValue(p, end, '"', plain);
            if (e >= end || *e != '"') return takeBack();
            if (plain) ReadPlainValue(cols[c], p, e - p, defs[c]);
            else ReadValue(cols[c], p, e - p, defs[c]);
            // Marked only after the value was appended. If ReadValue throws, the column has gained
            // nothing and takeBack must not drop its previous row.
            m_filled[c] = 1;
            next = c + 1;
            p = e + 1;
            if (p < end && !IsSpace(*p) && *p != '/' && *p != '>') return takeBack();
        }
    } catch (const FileError &) {
        return takeBack();  // the general reader names what is wrong
    }
    // From here on the row counts as read; nothing after this line returns false.
    m_p = p;
    for (std::size_t c = 0; c < ncols; ++c)
        if (!m_filled[c]) cols[c].AppendNull();
    return true;
}

// A value of ASCII characters without entities; the general reader takes whatever is not
// in the form this program writes.
void PacketParser::ReadPlainValue(Column &col, const char *p, qsizetype n, const FieldDef &def) {
    // Nothing is appended before a `break`, so leaving the switch hands an untouched column to
    // ReadValue, which accepts more spellings or names the error.
    const unsigned char *u = reinterpret_cast<const unsigned char *>(p);
    switch (col.type) {
    case FieldType::String:
    case FieldType::Memo:
        if (col.flag) {
            // Such a column takes at most one character here; longer texts go through ReadValue.
            if (n > 1) break;
            const char16_t c = n ? char16_t(u[0]) : u'\0';
            col.AppendText(QStringView(&c, n));
        } else {
            const std::size_t start = col.PoolSize();
            // ASCII bytes have the same codes in Latin-1 and UTF-16, so no decoding is needed.
            col.PutLatin1(u, std::size_t(n));
            col.EndPooledText(start);
        }
        return;
    case FieldType::Integer: {
        const unsigned char *q = u, *e = u + n;
        const bool negative = q < e && *q == '-';
        if (negative) ++q;
        // Eighteen digits reach at most 999999999999999999, well below the 64-bit limit of
        // 9223372036854775807, so the loop needs no overflow test. Longer numbers are left to
        // ReadValue, which does test the range.
        if (q == e || e - q > 18) break;
        qint64 v = 0;
        for (; q < e; ++q) {
            // The subtraction is unsigned, so characters below "0" wrap to a large number and one
            // comparison catches both sides.
            const unsigned d = unsigned(*q) - '0';
            if (d > 9) break;
            v = v * 10 + qint64(d);
        }
        // The `break` inside the loop left only the loop; a remaining character shows that the
        // text was not all digits.
        if (q != e) break;
        col.AppendInt64(negative ? -v : v);
        return;
    }
    case FieldType::Float: {
        double v = 0;
        auto r = std::from_chars(p, p + n, v);
        if (r.ec != std::errc() || r.ptr != p + n) break;
        col.AppendDouble(v);
        return;
    }
    case FieldType::Boolean:
        if (n == 4 && std::memcmp(p, "TRUE", 4) == 0) col.AppendBool(true);
        else if (n == 5 && std::memcmp(p, "FALSE", 5) == 0) col.AppendBool(false);
        else break;
        return;
    case FieldType::Date: {
        int y, m, d;
        if (n != 8 || !ParseFixedDigits(p, 4, y) || !ParseFixedDigits(p + 4, 2, m) || !ParseFixedDigits(p + 6, 2, d) ||
            !ValidCivil(y, m, d))
            break;
        col.AppendJulianDay(qint32(JulianDayFromCivil(y, m, d)));
        return;
    }
    // DateTime values always come this way, as do dates with a time part and numbers in unusual
    // forms.
    default: break;
    }
    ReadValue(col, p, n, def);
}

bool PacketParser::ReadRows(const FieldDefs &defs, const ColumnNames &names, std::vector<Column> &cols) {
    std::vector<std::uint8_t> seen(defs.size());
    // once a sample of rows is read, the columns are reserved for the rows and texts the
    // sample promises for the rest of the range
    constexpr std::size_t kSample = 1024;
    const char *start = m_p;
    std::size_t rows = 0;
    Tag t;
    for (;;) {
        // The count goes up before the row is read, so 1023 rows have been passed here. If they
        // took a hundredth of the range, the scale is 100 * 1.125 = 112.5. Stored rows are used
        // for the forecast rather than passed ones, because rows left out by RowState take no
        // room.
        if (++rows == kSample && m_p > start) {
            const double scale = double(m_end - start) / double(m_p - start) * 1.125;
            if (scale > 4) {
                const std::size_t expected = std::size_t(double(cols.empty() ? 0 : cols.front().rows) * scale) + 64;
                for (auto &c : cols) {
                    c.Reserve(expected);
                    if (c.IsText() && !c.flag) c.ReservePool(std::size_t(double(c.PoolSize()) * scale) + 64);
                }
            }
        }
        SkipSpace();
        if (m_p >= m_end) return false;
        // The character after "<ROW" is tested so that a longer name such as ROWDATA is not
        // mistaken for a row.
        if (m_end - m_p > 5 && std::memcmp(m_p, "<ROW", 4) == 0 && (IsSpace(m_p[4]) || m_p[4] == '/') &&
            ReadRowFast(defs, names, cols))
            continue;
        if (!NextTag(t)) return false;
        // An end tag is taken here, which is why Parse looks for it separately only after parallel
        // reading.
        if (t.Is("ROWDATA") && t.closing) return true;
        if (!t.Is("ROW") || t.closing) Fail(QStringLiteral("ожидается <ROW>"));
        if (!t.selfClosing) Fail(QStringLiteral("вложенные наборы данных не поддерживаются"));
        ReadRow(t, defs, cols, names, seen);
    }
}

// Searches backwards because the closing tag of the rows stands close to the end of the file, and
// so is found without passing over the rows.
const char *PacketParser::FindLast(const char *what) const {
    const size_t n = std::strlen(what);
    for (const char *p = m_end - n; p >= m_p; --p)
        if (std::memcmp(p, what, n) == 0) return p;
    return nullptr;
}

// Splits the rows at line starts that open a ROW (a raw "<" cannot stand inside a value)
// and reads the pieces side by side; the columns are joined in order.
void PacketParser::ReadRowsInParallel(const char *rowsEnd, std::size_t threads, const FieldDefs &defs,
                                      const ColumnNames &names, std::vector<Column> &cols) {
    // a few pieces a thread, so that a thread held up by the rest of the system leaves its
    // share to the others
    constexpr std::size_t kPiecesPerThread = 4;
    // Eight threads aim at 32 pieces. Fewer come out when line starts are rare; a file with all
    // its rows on one line stays a single piece.
    const std::size_t wanted = threads * kPiecesPerThread;
    std::vector<const char *> cuts{m_p};
    const qsizetype piece = (rowsEnd - m_p) / qsizetype(wanted);
    for (std::size_t i = 1; i < wanted; ++i) {
        // A very long row can push the previous cut beyond the next target. Starting no earlier
        // than that cut, and cutting only after a further line feed, keeps the cuts strictly
        // increasing.
        const char *p = std::max(cuts.back(), m_p + piece * qsizetype(i));
        const char *cut = nullptr;
        while (p < rowsEnd) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(rowsEnd - p)));
            if (!nl) break;
            const char *q = nl + 1;
            while (q < rowsEnd && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
            if (rowsEnd - q >= 4 && std::memcmp(q, "<ROW", 4) == 0) {
                cut = nl + 1;
                break;
            }
            p = nl + 1;
        }
        if (!cut) break;
        cuts.push_back(cut);
    }
    cuts.push_back(rowsEnd);
    const std::size_t parts = cuts.size() - 1;
    // Each piece is read into columns of its own, so the threads share only what they read: the
    // file, the fields and the names.
    std::vector<std::vector<Column>> partCols(parts);
    for (auto &pc : partCols)
        for (const FieldDef &d : defs) pc.emplace_back(d.type, d.size);
    std::vector<std::exception_ptr> errors(parts);
    // Pieces are handed out by a counter as threads become free; the task number given by
    // RunSideBySide is not needed.
    std::atomic<std::size_t> nextPiece{0};
    RunSideBySide(std::min(threads, parts), [&](std::size_t) {
        for (std::size_t i; (i = nextPiece++) < parts;) {
            try {
                PacketParser part(m_begin, cuts[i], cuts[i + 1], m_source);
                // The last </ROWDATA> lies outside all pieces, so a true result means that another
                // one stands among the rows, which is an error.
                if (part.ReadRows(defs, names, partCols[i])) part.Fail(QStringLiteral("ожидается <ROW>"));
            } catch (...) {
                errors[i] = std::current_exception();  // the first damaged piece is reported
            }
        }
    });
    for (auto &e : errors)
        if (e) std::rethrow_exception(e);
    // the pieces joined: every column sized at once, then the pieces copied side by side
    const std::size_t ncols = cols.size();
    // Running totals give each piece its first row in the joined column: pieces of 100, 80 and 120
    // rows start at 0, 100 and 180, and the last entry, 300, is the total. poolBase does the same
    // for the text pools, column by column.
    std::vector<std::size_t> rowBase(parts + 1, 0);
    for (std::size_t i = 0; i < parts; ++i) rowBase[i + 1] = rowBase[i] + (ncols ? partCols[i][0].rows : 0);
    std::vector<std::vector<std::size_t>> poolBase(ncols, std::vector<std::size_t>(parts + 1, 0));
    for (std::size_t c = 0; c < ncols; ++c) {
        std::vector<Column *> pieces;
        for (auto &pc : partCols) pieces.push_back(&pc[c]);
        cols[c].PrepareJoin(pieces);
        for (std::size_t i = 0; i < parts; ++i) poolBase[c][i + 1] = poolBase[c][i] + partCols[i][c].PoolSize();
    }
    std::atomic<std::size_t> next{0};
    RunSideBySide(std::min(threads, parts), [&](std::size_t) {
        // One number stands for a pair of column and piece: with 24 pieces, task 50 is column 2,
        // piece 2. Each pair is handed out once, so no piece is joined twice.
        for (std::size_t task; (task = next++) < ncols * parts;) {
            const std::size_t c = task / parts, i = task % parts;
            cols[c].JoinPart(partCols[i][c], rowBase[i], poolBase[c][i]);
            partCols[i][c].Clear();
        }
    });
}

void PacketParser::Parse(FieldDefs &defs, std::vector<Column> &cols) {
    // Some editors put a UTF-8 byte order mark at the start; it is not part of the markup.
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) m_p += 3;
    if (m_p == m_end) Fail(QStringLiteral("файл пуст"));
    Tag t;
    Expect(t, "DATAPACKET", false);
    if (t.selfClosing) Fail(QStringLiteral("пустой пакет"));
    Expect(t, "METADATA", false);
    if (t.selfClosing) Fail(QStringLiteral("нет описания полей"));
    Expect(t, "FIELDS", false);
    m_fieldNames = FieldDefIndex(defs);
    if (!t.selfClosing) {
        for (;;) {
            if (!NextTag(t)) Fail(QStringLiteral("файл оборван в описании полей"));
            if (t.Is("FIELDS") && t.closing) break;
            if (!t.Is("FIELD") || t.closing) Fail(QStringLiteral("ожидается <FIELD>"));
            ReadField(t, defs);
            // A FIELD may have content of its own, which is passed over up to its end tag so that
            // the next tag read is again one of FIELDS.
            if (!t.selfClosing) SkipElement(t);
        }
    }
    // the rest of the metadata (PARAMS and the like) is skipped
    for (;;) {
        if (!NextTag(t)) Fail(QStringLiteral("файл оборван в описании"));
        if (t.Is("METADATA") && t.closing) break;
        // SkipElement consumes the end tags of the elements it skips, so a closing tag seen here
        // has no opening one.
        if (t.closing) Fail(QStringLiteral("лишний закрывающий тег"));
        SkipElement(t);
    }
    cols.clear();
    cols.reserve(defs.size());
    for (const FieldDef &d : defs) cols.emplace_back(d.type, d.size);
    const ColumnNames names(defs);
    Expect(t, "ROWDATA", false);
    if (!t.selfClosing) {
        const char *rowsEnd = FindLast("</ROWDATA>");
        // One more thread is considered for each 4 MiB of rows; 20 MiB allow up to 20 / 4 + 1 = 6.
        // Without an end tag the rows are read in sequence, so the error names the place where the
        // file breaks off.
        const std::size_t threads = rowsEnd ? WorkerCount(std::size_t(rowsEnd - m_p), 4 << 20) : 1;
        if (threads > 1) {
            ReadRowsInParallel(rowsEnd, threads, defs, names, cols);
            // The pieces were read by other parser objects, so this one still stands at the first
            // row and has to be moved to the end tag.
            m_p = rowsEnd;
        } else {
            if (!ReadRows(defs, names, cols)) Fail(QStringLiteral("файл оборван в строках данных"));
        }
        if (threads > 1) {
            if (!NextTag(t) || !t.Is("ROWDATA") || !t.closing) Fail(QStringLiteral("ожидается </ROWDATA>"));
        }
    }
    Expect(t, "DATAPACKET", true);
    SkipSpace();
    // Only blanks may follow the packet.
    if (m_p != m_end) Fail(QStringLiteral("лишние данные после конца пакета"));
}

}  // namespace cdsfile

void detail::ReadPacket(const char *data, qsizetype size, const QString &source, FieldDefs &defs,
                        std::vector<Column> &cols) {
    // Parse empties the columns itself but adds to the fields it is given, so they are cleared
    // here. After an exception both may be partly filled and should be discarded.
    defs.clear();
    cdsfile::PacketParser parser(data, size, source);
    parser.Parse(defs, cols);
}

namespace cdsfile {

// A large file replaced by a save keeps its blocks until its last handle is closed. One
// handle held over the replacement and closed in the background afterwards lets the
// space be given back after the save instead of during it.
class ReplacedFileRelease {
public:
    static constexpr std::size_t kMinRows = 1 << 16;
    ReplacedFileRelease(const QString &fileName, bool wanted) {
#if defined(Q_OS_LINUX)
        // A failed open, for instance because the target does not exist yet, leaves -1, and the
        // destructor then does nothing.
        if (wanted) m_fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
#else
        Q_UNUSED(fileName);
        Q_UNUSED(wanted);
#endif
    }
    ReplacedFileRelease(const ReplacedFileRelease &) = delete;
    ReplacedFileRelease &operator=(const ReplacedFileRelease &) = delete;
    ~ReplacedFileRelease() {
#if defined(Q_OS_LINUX)
        if (m_fd < 0) return;
        const int fd = m_fd;
        try {
            // The descriptor is captured by value, since the object is gone before the detached
            // thread may run. If no thread can be started, the handle is closed on the spot.
            std::thread([fd] { ::close(fd); }).detach();
        } catch (...) {
            ::close(fd);
        }
#endif
    }

private:
    int m_fd = -1;
};

}  // namespace cdsfile

void detail::WritePacketFile(const QString &fileName, const FieldDefs &defs, const std::vector<Column> &cols,
                             const std::vector<std::uint32_t> &rows) {
    // the packet goes to a temporary file that replaces the target only when complete
    cdsfile::ReplacedFileRelease oldFile(fileName, rows.size() >= cdsfile::ReplacedFileRelease::kMinRows);
    // Declared after `oldFile` and therefore destroyed before it, so the handle on the old file is
    // still held while commit replaces it.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(fileName, QStringLiteral("не удалось записать: %1").arg(f.errorString()));
    try {
        cdsfile::WritePacketBody(f, defs, cols, rows);
    } catch (const Error &e) {
        // Drops the temporary file and leaves the target as it was. Other kinds of exception have
        // the same effect, because QSaveFile discards its data when destroyed without a commit.
        f.cancelWriting();
        throw FileError(fileName, QStringLiteral("не удалось записать: %1").arg(e.message()));
    }
    if (!f.commit()) throw FileError(fileName, QStringLiteral("не удалось записать: %1").arg(f.errorString()));
}

void detail::ReadPacketFile(const QString &fileName, FieldDefs &defs, std::vector<Column> &cols) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(fileName, QStringLiteral("не удалось открыть: %1").arg(f.errorString()));
    const qint64 size = f.size();
    // An empty file cannot be mapped; it goes on to the plain read, and Parse then reports it as
    // empty. A mapping that fails for other reasons takes the same way.
    if (size > 0) {
        if (uchar *mapped = f.map(0, size)) {
            // the mapping lives until the file is closed, after parsing
            ReadPacket(reinterpret_cast<const char *>(mapped), qsizetype(size), fileName, defs, cols);
            return;
        }
    }
    const QByteArray bytes = f.readAll();
    // readAll has no error result of its own and may return part of the data, so the state of the
    // file is checked before the bytes are parsed.
    if (f.error() != QFileDevice::NoError)
        throw FileError(fileName, QStringLiteral("не удалось прочитать: %1").arg(f.errorString()));
    ReadPacket(bytes.constData(), bytes.size(), fileName, defs, cols);
}

// ---------------------------------------------------------------------------------------
// whole packets

DataPacket ReadDataPacket(const QString &fileName) {
    DataPacket packet;
    std::vector<detail::Column> cols;
    detail::ReadPacketFile(fileName, packet.fields, cols);
    // Any column would give the row count, as all have the same length. A packet without fields
    // has no column to ask and yields no rows.
    const std::size_t rows = cols.empty() ? 0 : cols.front().rows;
    packet.rows.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        packet.rows[r].reserve(cols.size());
        for (const auto &c : cols) packet.rows[r].push_back(c.Get(r));
    }
    return packet;
}

void WriteDataPacket(const QString &fileName, const DataPacket &p) {
    std::vector<detail::Column> cols;
    for (const FieldDef &d : p.fields) cols.emplace_back(d.type, d.size);
    std::vector<std::uint32_t> order;
    for (std::size_t r = 0; r < p.rows.size(); ++r) {
        const auto &row = p.rows[r];
        // A row of another width would leave the columns at different lengths or index past them,
        // so it is refused before any of its values is stored. The number in the message counts
        // from 1.
        if (row.size() != cols.size())
            throw FileError(fileName, QStringLiteral("строка %1: %2 значений вместо %3")
                                          .arg(r + 1)
                                          .arg(row.size())
                                          .arg(cols.size()));
        for (std::size_t c = 0; c < cols.size(); ++c)
            cols[c].Append(detail::ConvertToType(row[c], cols[c].type, p.fields[c].name));
        // The rows go out in their own order, so `order` is simply 0, 1, 2 and so on, as
        // WritePacketFile expects a list of row indexes.
        order.push_back(std::uint32_t(r));
    }
    detail::WritePacketFile(fileName, p.fields, cols, order);
}

void ReadDataPacket(QIODevice &in, const QString &source, const PacketReadHandler &handler) {
    const QByteArray bytes = in.readAll();
    FieldDefs defs;
    std::vector<detail::Column> cols;
    // The packet is parsed completely before the first callback, so a damaged one throws without
    // the handler having seen any of it.
    detail::ReadPacket(bytes.constData(), bytes.size(), source, defs, cols);
    // Called once before any row, even when there are none. Either callback may be left unset.
    if (handler.onFields) handler.onFields(defs);
    if (!handler.onRow) return;
    const std::size_t rows = cols.empty() ? 0 : cols.front().rows;
    std::vector<Value> row;
    for (std::size_t r = 0; r < rows; ++r) {
        // The same vector is filled again for each row, so a handler has to copy what it wants to
        // keep.
        row.clear();
        for (const auto &c : cols) row.push_back(c.Get(r));
        handler.onRow(row);
    }
}

}  // namespace cds
