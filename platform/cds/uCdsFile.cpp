/*
 * Reads and writes data sets as XML data packets, with a field description followed by one ROW
 * element per record. Writing goes from columns through FormatRows into an OutBuf and on to a
 * temporary file that replaces the target. Reading maps the file, and PacketParser walks it in
 * place and appends each value to its column. Large sets are formatted or parsed in several
 * threads, each with its own buffer or columns, and joined in row order. Broken input ends in a
 * FileError with the source name and line. The DataPacket functions convert between these columns
 * and plain rows of values.
 */
#include "platform/cds/uCdsFile.h"

#include "platform/cds/uCdsStorage.h"

#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QSaveFile>

#include <charconv>
#include <exception>
#include <thread>
#include <cstring>

namespace cds {

// The message joins both parts, while the file name and the reason also stay available separately.
FileError::FileError(const QString &fileName, const QString &reason)
    : Error(QStringLiteral("Файл «%1»: %2").arg(fileName, reason)), m_fileName(fileName), m_reason(reason) {}

namespace cdsfile {

using detail::Column;
using detail::kMsPerDay;

// ---------------------------------------------------------------------------------------
// writing

const char *TypeName(FieldType t) {
    // Null means the type has no form in the packet, and WritePacketBody refuses such a field. A
    // memo is "bin.hex" here but is written as escaped text, which the SUBTYPE attribute tells the
    // reader.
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

// An output buffer written to a device in pieces: callers reserve, then put bytes unchecked.
class OutBuf {
public:
    // Writes to `device` in pieces, or, without one, keeps everything (Take).
    explicit OutBuf(QIODevice *device) : m_device(device) {
        m_buf.resize(kChunk);
        m_p = m_buf.data();
        m_end = m_p + m_buf.size();
    }
    // Makes room for n more bytes. With a device the pending bytes are flushed first, so the
    // buffer grows only for a single piece larger than itself; without one it at least doubles,
    // keeping its content. Every unchecked Put and every write through Cursor relies on an earlier
    // Reserve that covers it.
    void Reserve(qsizetype n) {
        if (m_end - m_p >= n) return;
        if (m_device) Flush();
        if (m_end - m_p < n) {
            // Resizing may move the memory, so the position is kept as an offset and both pointers
            // are set anew.
            const qsizetype used = m_p - m_buf.data();
            m_buf.resize(std::max(m_buf.size() * 2, used + n));
            m_p = m_buf.data() + used;
            m_end = m_buf.data() + m_buf.size();
        }
    }
    QByteArray Take() {
        // Cuts the buffer to the bytes written and gives it away. The pointers are not reset, so
        // nothing may be put afterwards.
        m_buf.resize(m_p - m_buf.data());
        return std::move(m_buf);
    }
    void Put(char c) { *m_p++ = c; }
    void Put(const char *s, qsizetype n) {
        std::memcpy(m_p, s, size_t(n));
        m_p += n;
    }
    void PutChecked(const char *s) {
        const qsizetype n = qsizetype(std::strlen(s));
        Reserve(n);
        Put(s, n);
    }
    void PutChecked(const QByteArray &s) {
        Reserve(s.size());
        Put(s.constData(), s.size());
    }
    // A reference to the write position itself, so whoever writes through it also advances the
    // buffer.
    char *&Cursor() { return m_p; }
    void Flush() {
        // Needs a device. A write that takes fewer bytes than given counts as an error, because
        // the file would have a gap.
        const qsizetype used = m_p - m_buf.data();
        if (used > 0 && m_device->write(m_buf.constData(), used) != used)
            throw Error(m_device->errorString());
        m_p = m_buf.data();
    }
    void Write(const QByteArray &bytes) {
        // Pending bytes go first to keep the order; the block itself then passes to the device
        // without a copy.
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

void AppendInt(OutBuf &out, qint64 v) {
    // The longest 64-bit number has 20 characters with its sign, so 24 suffice.
    out.Reserve(24);
    char *&p = out.Cursor();
    p = std::to_chars(p, p + 24, v).ptr;
}

void AppendFloat(OutBuf &out, double v) {
    // Fixed notation spells out every zero: the largest double has 309 digits, and the smallest
    // need more than 320 characters.
    out.Reserve(400);
    // Negative zero equals 0.0 too and is written without its sign.
    if (v == 0.0) {
        out.Put('0');
        return;
    }
    char *&p = out.Cursor();
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // so 0.1 stays "0.1".
    p = std::to_chars(p, p + 400, v, std::chars_format::fixed).ptr;
}

// Writes exactly width digits, filled from the right: 7 in width 2 gives "07". Higher digits would
// be dropped, and the room must be reserved by the caller.
void AppendDigits(OutBuf &out, int v, int width) {
    char *&p = out.Cursor();
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    p += width;
}

void AppendDate(OutBuf &out, qint64 jd) {
    int y, m, d;
    QDate::fromJulianDay(jd).getDate(&y, &m, &d);
    // The format has four digits for the year and none for a sign, so other years are refused
    // instead of being cut.
    if (y < 0 || y > 9999) throw Error(QStringLiteral("дата %1 вне 0000-9999").arg(QDate::fromJulianDay(jd).toString()));
    out.Reserve(8);
    AppendDigits(out, y, 4);
    AppendDigits(out, m, 2);
    AppendDigits(out, d, 2);
}

void AppendDateTime(OutBuf &out, qint64 ms) {
    qint64 jd = ms / kMsPerDay, rest = ms % kMsPerDay;
    // Division rounds towards zero, so a negative count needs this step to give the day before and
    // a time within 0 to 24 hours.
    if (rest < 0) {
        rest += kMsPerDay;
        --jd;
    }
    AppendDate(out, jd);
    out.Reserve(16);
    out.Put('T');
    // For 13:05:09.250 the rest is 47109250: the divisions give 13, 785 % 60 = 5, 47109 % 60 = 9
    // and 250, written as T13:05:09250 with no point before the milliseconds.
    const int t = int(rest);
    AppendDigits(out, t / 3600000, 2);
    out.Put(':');
    AppendDigits(out, t / 60000 % 60, 2);
    out.Put(':');
    AppendDigits(out, t / 1000 % 60, 2);
    AppendDigits(out, t % 1000, 3);
}

// UTF-16 text to UTF-8 attribute text with entities.
void AppendEscaped(OutBuf &out, QStringView s) {
    const char16_t *src = s.utf16();
    const qsizetype n = s.size();
    // Six bytes per unit is the worst case, reached by &quot;; a control character takes at most
    // five and other characters at most three. The loop can therefore write without checks.
    out.Reserve(n * 6 + 8);
    char *&p = out.Cursor();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'"') {
                *p++ = char(c);
                continue;
            }
            // Control characters become numeric references, such as &#10; for a line feed, since
            // XML readers turn raw line breaks in attributes into spaces. Two digits are enough
            // for values below 32.
            switch (c) {
            case u'&': std::memcpy(p, "&amp;", 5), p += 5; break;
            case u'<': std::memcpy(p, "&lt;", 4), p += 4; break;
            case u'>': std::memcpy(p, "&gt;", 4), p += 4; break;
            case u'"': std::memcpy(p, "&quot;", 6), p += 6; break;
            default:
                *p++ = '&';
                *p++ = '#';
                p = std::to_chars(p, p + 3, int(c)).ptr;
                *p++ = ';';
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // written as four bytes. The low half is consumed here.
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // These bytes are U+FFFD, the replacement character.
            std::memcpy(p, "\xEF\xBF\xBD", 3);  // a lone surrogate cannot be written
            p += 3;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
}

void WritePacketBody(QIODevice &device, const FieldDefs &defs, const std::vector<Column> &cols,
                     const std::vector<std::uint32_t> &rows);
void FormatRows(OutBuf &out, const std::vector<QByteArray> &names, const std::vector<Column> &cols,
                const std::vector<std::uint32_t> &rows, std::size_t from, std::size_t to);
// Threads worth starting for `items` pieces of work, at least `perWorker` each.
std::size_t WorkerCount(std::size_t items, std::size_t perWorker);

// Field names go into the packet unescaped, both as a value and as an attribute name, so only
// letters, "_" and, after the first character, digits, "-" and "." pass. Letters of any script are
// accepted.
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

// One thread for less than perWorker items and one more for each full perWorker, up to the
// processor count and at most 8. With 65536 per worker, 200000 rows give 3 + 1 = 4 threads. An
// unknown processor count, reported as 0, is taken as 1.
std::size_t cdsfile::WorkerCount(std::size_t items, std::size_t perWorker) {
    const std::size_t hw = std::max(1u, std::thread::hardware_concurrency());
    return std::min<std::size_t>({hw, 8, items / perWorker + 1});
}

void cdsfile::FormatRows(OutBuf &out, const std::vector<QByteArray> &names, const std::vector<Column> &cols,
                         const std::vector<std::uint32_t> &rows, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        // rows lists the record numbers in output order; the columns are addressed by that number,
        // not by i.
        const std::uint32_t r = rows[i];
        out.PutChecked("  <ROW");
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const Column &col = cols[c];
            // A null is written by leaving the attribute out, which keeps it distinct from an
            // empty text; ReadRow puts the null back.
            if (col.IsNull(r)) continue;
            out.PutChecked(names[c]);
            switch (col.type) {
            case FieldType::Boolean: out.PutChecked(col.u8[r] ? "TRUE" : "FALSE"); break;
            case FieldType::Date: AppendDate(out, col.i32[r]); break;
            case FieldType::DateTime: AppendDateTime(out, col.i64[r]); break;
            case FieldType::Float: AppendFloat(out, col.f64[r]); break;
            case FieldType::String:
            case FieldType::Memo: AppendEscaped(out, col.Text(r)); break;
            default: AppendInt(out, col.i64[r]); break;
            }
            // names[c] already ends with the opening quote, so only the closing one is added here.
            out.Reserve(1);
            out.Put('"');
        }
        out.PutChecked("/>\n");
    }
}

// Writes the whole packet to the device. It throws on a field that cannot be described or on a
// failed write, possibly after part of the output is gone, so the caller must be able to discard
// the result.
void cdsfile::WritePacketBody(QIODevice &device, const FieldDefs &defs, const std::vector<Column> &cols,
                              const std::vector<std::uint32_t> &rows) {
    OutBuf out(&device);
    out.PutChecked("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                   "<DATAPACKET Version=\"2.0\">\n<METADATA>\n<FIELDS>\n");
    std::vector<QByteArray> names;  // " NAME=\"" as written in every row
    for (const FieldDef &d : defs) {
        const char *type = TypeName(d.type);
        if (!type || !IsXmlName(d.name))
            throw Error(QStringLiteral("поле «%1» (%2) не может быть записано").arg(d.name, FieldTypeName(d.type)));
        const QByteArray nm = d.name.toUtf8();
        names.push_back(" " + nm + "=\"");
        out.PutChecked("  <FIELD attrname=\"");
        out.PutChecked(nm);
        out.PutChecked("\" fieldtype=\"");
        out.PutChecked(type);
        out.PutChecked("\"");
        if (d.type == FieldType::Memo) out.PutChecked(" SUBTYPE=\"Text\"");
        if (d.type == FieldType::String && d.size > 0) {
            out.PutChecked(" WIDTH=\"");
            AppendInt(out, d.size);
            out.PutChecked("\"");
        }
        // 15 is the value ReadField assumes when DECIMALS is absent, so it need not be written.
        if (d.type == FieldType::Float && d.precision != 15) {
            out.PutChecked(" DECIMALS=\"");
            AppendInt(out, d.precision);
            out.PutChecked("\"");
        }
        if (d.required) out.PutChecked(" required=\"true\"");
        out.PutChecked("/>\n");
    }
    out.PutChecked("</FIELDS>\n<PARAMS/>\n</METADATA>\n<ROWDATA>\n");
    // Below 65536 rows one thread formats straight into the output buffer.
    const std::size_t threads = WorkerCount(rows.size(), 1 << 16);
    if (threads <= 1) {
        FormatRows(out, names, cols, rows, 0, rows.size());
    } else {
        // blocks of rows formatted side by side, written in order
        const std::size_t block = 1 << 14;
        std::size_t next = 0;
        while (next < rows.size()) {
            // Each round formats up to one block of 16384 rows per thread and writes them before
            // the next round starts, so at most that many rows are held as text. With 4 threads a
            // round covers 65536 rows.
            std::vector<QByteArray> parts(threads);
            std::vector<std::exception_ptr> errors(threads);
            std::vector<std::thread> workers;
            for (std::size_t t = 0; t < threads && next < rows.size(); ++t) {
                const std::size_t from = next, to = std::min(rows.size(), next + block);
                next = to;
                // t, from and to are copied because the loop changes them while the thread runs;
                // the rest is shared and only read, apart from the thread's own slot in parts and
                // errors.
                workers.emplace_back([&, t, from, to] {
                    try {
                        OutBuf part(nullptr);
                        FormatRows(part, names, cols, rows, from, to);
                        parts[t] = part.Take();
                    } catch (...) {
                        // An exception that leaves a thread function ends the program, so it is
                        // carried over to the calling thread.
                        errors[t] = std::current_exception();
                    }
                });
            }
            // All threads must have ended before a result is read or an error is thrown, as they
            // refer to local variables.
            for (auto &w : workers) w.join();
            // The last round may start fewer threads than there are slots, so the started ones are
            // counted.
            for (std::size_t t = 0; t < workers.size(); ++t) {
                if (errors[t]) std::rethrow_exception(errors[t]);
                out.Write(parts[t]);
            }
        }
    }
    out.PutChecked("</ROWDATA>\n</DATAPACKET>\n");
    // The tail still sits in the buffer, and OutBuf has no destructor that would write it.
    out.Flush();
}

// ---------------------------------------------------------------------------------------
// reading

namespace cdsfile {

// Walks a packet in memory without copying it: tags and attributes point into the data, which must
// outlive the parser, as must the source name kept by reference. Parse handles a whole packet; the
// second constructor makes a parser for a stretch of rows, used by the threads of
// ReadRowsInParallel through ReadRows. Each failure throws, so a returned result means the range
// was well formed for this reader.
class PacketParser {
public:
    PacketParser(const char *data, qsizetype size, const QString &source)
        : m_begin(data), m_p(data), m_end(data + size), m_source(source) {}
    // A parser of the rows between `from` and `to` of the file starting at `file`.
    PacketParser(const char *file, const char *from, const char *to, const QString &source)
        : m_begin(file), m_p(from), m_end(to), m_source(source) {}

    void Parse(FieldDefs &defs, std::vector<Column> &cols);
    // ROW elements up to the end of the parser's range.
    void ReadRows(const FieldDefs &defs, const std::vector<QByteArray> &names, std::vector<Column> &cols);

private:
    // The value is the raw text between the quotes, with entities still in place.
    struct Attr {
        const char *name;
        qsizetype nameLen;
        const char *value;
        qsizetype valueLen;
    };
    // One Tag is refilled for many elements, so the attribute list keeps its memory from row to
    // row. The pointers refer to the parsed data.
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

    [[noreturn]] void Fail(const QString &what) const {
        // Lines are counted only on failure, from the start of the file, so a parser of a later
        // stretch still reports the line of the whole file.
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
        for (;;) {
            SkipSpace();
            // False means the range ended between tags. Whether that is a proper end is for the
            // caller to decide: ReadRows accepts it, Parse does not.
            if (m_p >= m_end) return false;
            if (*m_p != '<') Fail(QStringLiteral("текст вне разметки"));
            if (m_end - m_p >= 4 && std::memcmp(m_p, "<!--", 4) == 0) {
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
            // A slash is accepted here only directly before ">", which closes an empty element.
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
            const char q = *m_p++;
            a.value = m_p;
            // The value ends at the quote character that opened it, so the other kind may stand
            // inside.
            const char *e = static_cast<const char *>(std::memchr(m_p, q, size_t(m_end - m_p)));
            if (!e) Fail(QStringLiteral("не закрыта кавычка"));
            // Refusing a raw "<" in values is what lets ReadRowsInParallel take a "<ROW" at a line
            // start for a real row.
            if (std::memchr(m_p, '<', size_t(e - m_p))) Fail(QStringLiteral("символ «<» в значении"));
            a.valueLen = e - m_p;
            m_p = e + 1;
            if (m_p < m_end && !IsSpace(*m_p) && *m_p != '/' && *m_p != '>')
                Fail(QStringLiteral("нет пробела между атрибутами"));
            t.attrs.push_back(a);
        }
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Returns null when the text does not lie completely before the end of the range.
    const char *Find(const char *what, const char *from) const {
        const size_t n = std::strlen(what);
        for (const char *p = from; p + n <= m_end; ++p)
            if (std::memcmp(p, what, n) == 0) return p;
        return nullptr;
    }

    // Takes the next tag and demands this name and this opening or closing form. Whether the
    // element is empty is left to the caller, who checks selfClosing.
    void Expect(Tag &t, const char *name, bool closing) {
        if (!NextTag(t)) Fail(QStringLiteral("файл оборван, ожидается <%1%2>").arg(closing ? "/" : "", name));
        if (!t.Is(name) || t.closing != closing)
            Fail(QStringLiteral("ожидается <%1%2>, найдено <%3%4>")
                     .arg(closing ? "/" : "", name, t.closing ? "/" : "",
                          QString::fromUtf8(t.name, t.nameLen)));
    }

    // Skips the content of a non-empty element up to its end tag.
    void SkipElement(const Tag &open) {
        // Follows the nesting depth: after <PARAMS> it is 1, a <P/> leaves it, and </PARAMS>
        // brings it to 0. An empty element has no content and returns at once.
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
        // Used for names; row values go through ReadValue, which avoids building a string for
        // each.
        std::vector<char16_t> buf;
        if (!DecodeText(p, n, buf)) Fail(QStringLiteral("неверный текст"));
        return QString(reinterpret_cast<const QChar *>(buf.data()), qsizetype(buf.size()));
    }

    static QByteArray Latin(const char *p, qsizetype n) { return QByteArray(p, n); }

    // UTF-8 with entities into UTF-16, appended to `out`.
    static bool DecodeText(const char *p, qsizetype n, std::vector<char16_t> &out);

    void ReadField(const Tag &t, FieldDefs &defs);
    const char *FindLast(const char *what) const;
    void ReadRowsInParallel(const char *rowsEnd, std::size_t threads, const FieldDefs &defs,
                            const std::vector<QByteArray> &names, std::vector<Column> &cols);
    void ReadRow(const Tag &t, const FieldDefs &defs, std::vector<Column> &cols,
                 const std::vector<QByteArray> &names, std::vector<std::uint8_t> &seen);
    void ReadValue(Column &col, const char *p, qsizetype n, const FieldDef &def);

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    const QString &m_source;
    // Holds decoded text between uses to save allocations; each use clears it first.
    std::vector<char16_t> m_scratch;
};

// Appends to out and returns false at the first malformed byte or entity. The characters decoded
// up to then stay in out, so a caller that goes on using the buffer must cut it back.
bool PacketParser::DecodeText(const char *p, qsizetype n, std::vector<char16_t> &out) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p);
    const unsigned char *e = s + n;
    // Capacity at least doubles, since reserving the exact size for each value appended to a
    // shared pool would move the whole pool again and again.
    if (out.capacity() < out.size() + std::size_t(n))  // at most one character per byte
        out.reserve(std::max(out.capacity() * 2, out.size() + std::size_t(n)));
    while (s < e) {
        const unsigned char c = *s;
        if (c < 0x80) {
            if (c == '&') {
                const unsigned char *semi = static_cast<const unsigned char *>(std::memchr(s, ';', size_t(e - s)));
                // The longest usual reference, &#x10FFFF;, has its semicolon 9 bytes after the
                // "&"; a distance above 12 is refused, as a lone "&" in the text is.
                if (!semi || semi - s > 12) return false;
                const char *name = reinterpret_cast<const char *>(s + 1);
                const qsizetype len = semi - s - 1;
                char32_t u;
                if (len == 3 && std::memcmp(name, "amp", 3) == 0) u = '&';
                else if (len == 2 && std::memcmp(name, "lt", 2) == 0) u = '<';
                else if (len == 2 && std::memcmp(name, "gt", 2) == 0) u = '>';
                else if (len == 4 && std::memcmp(name, "quot", 4) == 0) u = '"';
                else if (len == 4 && std::memcmp(name, "apos", 4) == 0) u = '\'';
                else if (len >= 2 && name[0] == '#') {
                    // Both &#10; and &#xA; give 10. The digits must fill the reference up to the
                    // semicolon and stay within the Unicode range.
                    unsigned v = 0;
                    std::from_chars_result r;
                    if (name[1] == 'x' || name[1] == 'X') r = std::from_chars(name + 2, name + len, v, 16);
                    else r = std::from_chars(name + 1, name + len, v, 10);
                    if (r.ec != std::errc() || r.ptr != name + len || v > 0x10FFFF) return false;
                    u = v;
                } else {
                    return false;
                }
                if (u >= 0x10000) {
                    // Characters above 0xFFFF become two units: 0x1F600 gives D83D and DE00, the
                    // reverse of AppendEscaped.
                    out.push_back(char16_t(0xD800 + ((u - 0x10000) >> 10)));
                    out.push_back(char16_t(0xDC00 + ((u - 0x10000) & 0x3FF)));
                } else {
                    out.push_back(char16_t(u));
                }
                s = semi + 1;
                continue;
            }
            out.push_back(c);
            ++s;
        } else if ((c & 0xE0) == 0xC0) {
            // Lead bytes C0 and C1 could only spell characters that fit in one byte, and UTF-8
            // forbids such long forms.
            if (e - s < 2 || (s[1] & 0xC0) != 0x80 || c < 0xC2) return false;
            out.push_back(char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F)));
            s += 2;
        } else if ((c & 0xF0) == 0xE0) {
            if (e - s < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80) return false;
            const char16_t u = char16_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            // Values below 0x800 fit in two bytes, so three are an invalid long form.
            if (u < 0x800) return false;
            out.push_back(u);
            s += 3;
        } else if ((c & 0xF8) == 0xF0) {
            if (e - s < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80) return false;
            const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
                               (char32_t(s[2] & 0x3F) << 6) | char32_t(s[3] & 0x3F);
            // Rejects long forms of smaller characters and values beyond the last code point.
            if (u < 0x10000 || u > 0x10FFFF) return false;
            out.push_back(char16_t(0xD800 + ((u - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((u - 0x10000) & 0x3FF)));
            s += 4;
        } else {
            // A continuation byte without its lead byte, or a byte that cannot start a character.
            return false;
        }
    }
    return true;
}

// Turns one FIELD tag into a definition and appends it. Attributes it does not know are ignored; a
// missing or repeated name, a bad number or an unknown type fails.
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
            // The number must fill the whole value and not be negative, so "10x" and "-1" fail.
            if (r.ec != std::errc() || r.ptr != a.value + a.valueLen || v < 0)
                Fail(QStringLiteral("неверное значение %1").arg(QString::fromLatin1(n)));
            if (n == "WIDTH") def.size = v;
            else def.precision = v;
        } else if (n == "required") {
            def.required = Latin(a.value, a.valueLen).toLower() == "true";
        }
    }
    if (!hasName || def.name.isEmpty()) Fail(QStringLiteral("поле без имени"));
    if (FindFieldDef(defs, def.name) >= 0) Fail(QStringLiteral("поле %1 описано дважды").arg(def.name));
    // Several packet types fall into one field type: every accepted integer width becomes Integer,
    // and the fixed types become Float. A "bin.hex" field is accepted only with a text subtype.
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
    // Width counts for strings and precision for floats; elsewhere both return to their defaults,
    // whatever the file says.
    if (def.type != FieldType::String) def.size = 0;
    if (def.type != FieldType::Float) def.precision = 15;
    defs.push_back(def);
}

// Reads exactly n digits, without sign or spaces, and leaves out unchanged on failure.
bool ParseFixedDigits(const char *p, int n, int &out) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    out = v;
    return true;
}

// Parses one raw attribute value and appends exactly one entry to the column, or throws.
void PacketParser::ReadValue(Column &col, const char *p, qsizetype n, const FieldDef &def) {
    const QString &name = def.name;
    std::string decoded;
    // Entities are rare in numbers and dates, so the plain bytes are parsed directly unless an "&"
    // occurs. A character outside ASCII becomes "?", which no number or date accepts.
    if (!col.IsText() && std::memchr(p, '&', size_t(n))) {
        // entities in a number or date: decode first
        m_scratch.clear();
        if (!DecodeText(p, n, m_scratch)) Fail(QStringLiteral("неверный текст в поле %1").arg(name));
        for (char16_t c : m_scratch) decoded.push_back(c < 0x80 ? char(c) : '?');
        // From here p points into decoded, which lives until the function returns.
        p = decoded.data();
        n = qsizetype(decoded.size());
    }
    auto bad = [&]() {
        Fail(QStringLiteral("неверное значение «%1» поля %2").arg(QString::fromUtf8(p, n), name));
    };
    switch (col.type) {
    case FieldType::String:
    case FieldType::Memo: {
        // With flag set the text passes through m_scratch to AppendText; otherwise it is decoded
        // straight into the column's pool, which saves a copy.
        if (col.flag) {
            m_scratch.clear();
            if (!DecodeText(p, n, m_scratch)) Fail(QStringLiteral("неверный текст в поле %1").arg(name));
            col.AppendText(QStringView(m_scratch.data(), qsizetype(m_scratch.size())));
            return;
        }
        const std::size_t start = col.pool.size();
        if (!DecodeText(p, n, col.pool)) {
            // Removes the part decoded before the error, so the pool holds only complete texts.
            col.pool.resize(start);
            Fail(QStringLiteral("неверный текст в поле %1").arg(name));
        }
        col.EndPooledText(start);
        return;
    }
    case FieldType::Integer: {
        qint64 v = 0;
        auto r = std::from_chars(p, p + n, v);
        // The integer parse stops at a point or exponent, so the value is tried again as a double
        // and accepted when whole: "5.0" gives 5 and "1e3" gives 1000, while "2.5" fails.
        if (r.ec != std::errc() || r.ptr != p + n) {
            double dv = 0;
            auto r2 = std::from_chars(p, p + n, dv);
            if (r2.ec != std::errc() || r2.ptr != p + n || dv != double(qint64(dv))) bad();
            v = qint64(dv);
        }
        col.Append(Value(v));
        return;
    }
    case FieldType::Float: {
        double v = 0;
        auto r = std::from_chars(p, p + n, v);
        if (r.ec != std::errc() || r.ptr != p + n) bad();
        col.Append(Value(v));
        return;
    }
    case FieldType::Boolean: {
        const QByteArrayView s(p, n);
        if (s == "1" || s.compare("TRUE", Qt::CaseInsensitive) == 0) col.Append(Value(true));
        else if (s == "0" || s.compare("FALSE", Qt::CaseInsensitive) == 0) col.Append(Value(false));
        else bad();
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        int y, m, d;
        // The date is eight digits without separators, such as 20240229. bad() throws, so y, m and
        // d are set on the next step.
        if (n < 8 || !ParseFixedDigits(p, 4, y) || !ParseFixedDigits(p + 4, 2, m) || !ParseFixedDigits(p + 6, 2, d))
            bad();
        const QDate date(y, m, d);
        // Rejects days the calendar lacks, such as 20230229.
        if (!date.isValid()) bad();
        qint64 ms = 0;
        if (n > 8) {
            // "Thh:mm:ss" followed by milliseconds, written directly or after "."
            int hh, mi, ss, zz = 0;
            // 17 is the eight digits of the date plus the nine characters of Thh:mm:ss.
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
            // Short fractions are scaled to milliseconds: ".5" is read as 5 and becomes 500, "25"
            // becomes 250; three digits stay as they are.
            for (qsizetype i = zn; i < 3 && zn > 0; ++i) zz *= 10;
            if (hh > 23 || mi > 59 || ss > 59) bad();
            ms = ((hh * 60 + mi) * 60 + ss) * 1000 + zz;
        }
        // A time given for a date field is checked like any other and then dropped.
        if (col.type == FieldType::Date) col.Append(Value::fromJulianDay(date.toJulianDay()));
        else col.Append(Value::fromDateTimeMs(date.toJulianDay() * kMsPerDay + ms));
        return;
    }
    default: bad();
    }
}

void PacketParser::ReadRow(const Tag &t, const FieldDefs &defs, std::vector<Column> &cols,
                           const std::vector<QByteArray> &names, std::vector<std::uint8_t> &seen) {
    // a packet saved with its change log marks original versions (1) and deleted rows (2):
    // the data as it stands leaves both out
    for (const Attr &a : t.attrs) {
        if (a.nameLen != 8 || std::memcmp(a.name, "RowState", 8) != 0) continue;
        int state = 0;
        auto r = std::from_chars(a.value, a.value + a.valueLen, state);
        if (r.ec != std::errc() || r.ptr != a.value + a.valueLen) Fail(QStringLiteral("неверное RowState"));
        // Only the two lowest bits count: state 4 keeps the row, state 6 drops it. Returning
        // before any append leaves all columns at equal length.
        if (state & 3) return;
    }
    // seen guards the rule that each kept row adds one entry to every column; the columns would
    // otherwise shift against each other.
    std::fill(seen.begin(), seen.end(), 0);
    // Attributes normally follow the field order, so the next field is tried first and the full
    // search runs only on a mismatch. With fields A, B, C and a row holding A and C, the hint
    // after A is B, and the search then finds C.
    std::size_t hint = 0;
    for (const Attr &a : t.attrs) {
        std::size_t c = hint;
        auto same = [&](std::size_t i) {
            return names[i].size() == a.nameLen && std::memcmp(names[i].constData(), a.name, size_t(a.nameLen)) == 0;
        };
        if (c >= names.size() || !same(c)) {
            c = names.size();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (same(i)) {
                    c = i;
                    break;
                }
        }
        if (c == names.size()) {
            // RowState belongs to the change log and needs no field; any other unknown name is an
            // error.
            if (a.nameLen == 8 && std::memcmp(a.name, "RowState", 8) == 0) continue;
            Fail(QStringLiteral("в строке неизвестное поле %1").arg(QString::fromUtf8(a.name, a.nameLen)));
        }
        if (seen[c]) Fail(QStringLiteral("поле %1 задано в строке дважды").arg(defs[c].name));
        seen[c] = 1;
        ReadValue(cols[c], a.value, a.valueLen, defs[c]);
        hint = c + 1;
    }
    // A field absent from the row is null, matching how FormatRows leaves nulls out.
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (!seen[c]) cols[c].AppendNull();
}

void PacketParser::ReadRows(const FieldDefs &defs, const std::vector<QByteArray> &names, std::vector<Column> &cols) {
    std::vector<std::uint8_t> seen(defs.size());
    Tag t;
    // Stops at the end of the range and not at </ROWDATA>, which lies outside the stretch given to
    // a thread.
    while (NextTag(t)) {
        if (!t.Is("ROW") || t.closing) Fail(QStringLiteral("ожидается <ROW>"));
        if (!t.selfClosing) Fail(QStringLiteral("вложенные наборы данных не поддерживаются"));
        ReadRow(t, defs, cols, names, seen);
    }
}

const char *PacketParser::FindLast(const char *what) const {
    const size_t n = std::strlen(what);
    // Searching from the end finds the closing tag after a few bytes instead of passing over all
    // rows. A range shorter than the text gives null.
    for (const char *p = m_end - n; p >= m_p; --p)
        if (std::memcmp(p, what, n) == 0) return p;
    return nullptr;
}

// Splits the rows at line starts that open a ROW (a raw "<" cannot stand inside a value)
// and reads the pieces side by side; the columns are joined in order.
void PacketParser::ReadRowsInParallel(const char *rowsEnd, std::size_t threads, const FieldDefs &defs,
                                      const std::vector<QByteArray> &names, std::vector<Column> &cols) {
    // cuts holds the borders of the pieces in rising order; piece i runs from cuts[i] to cuts[i +
    // 1].
    std::vector<const char *> cuts{m_p};
    const qsizetype piece = (rowsEnd - m_p) / qsizetype(threads);
    for (std::size_t i = 1; i < threads; ++i) {
        // The search starts at the even share, but not before the last cut, which a long row may
        // have pushed past it. For 40 MB and 4 threads the shares begin near 10, 20 and 30 MB.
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
        // No row starts on a line of its own after this point, so fewer pieces than threads are
        // made; with no cut at all one piece holds everything.
        if (!cut) break;
        cuts.push_back(cut);
    }
    cuts.push_back(rowsEnd);
    const std::size_t parts = cuts.size() - 1;
    std::vector<std::vector<Column>> partCols(parts);
    std::vector<std::exception_ptr> errors(parts);
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < parts; ++i) {
        // partCols has its full length before the first thread starts, so adding columns for a
        // later piece does not move those in use.
        for (const FieldDef &d : defs) partCols[i].emplace_back(d.type, d.size);
        workers.emplace_back([&, i] {
            try {
                std::size_t lines = 0;
                for (const char *p = cuts[i];
                     (p = static_cast<const char *>(std::memchr(p, '\n', size_t(cuts[i + 1] - p)))); ++p)
                    ++lines;
                // Rows usually take a line each, and the last may lack its line break, hence one
                // more; the count only sizes the memory.
                for (auto &c : partCols[i]) c.Reserve(lines + 1);
                // The part keeps the start of the whole file, which Fail needs for its line
                // numbers.
                PacketParser part(m_begin, cuts[i], cuts[i + 1], m_source);
                part.ReadRows(defs, names, partCols[i]);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        });
    }
    // Every thread is joined before an error goes on, because they use local variables and
    // destroying a running thread object ends the program.
    for (auto &w : workers) w.join();
    // The error of the earliest piece wins, so the report does not depend on which thread failed
    // first.
    for (auto &e : errors)
        if (e) std::rethrow_exception(e);
    for (std::size_t c = 0; c < cols.size(); ++c) {
        // The total is reserved first, so joining the pieces does not enlarge a column step by
        // step.
        std::size_t total = 0;
        for (auto &pc : partCols) total += pc[c].rows;
        cols[c].Reserve(total);
        for (auto &pc : partCols) cols[c].AppendColumn(std::move(pc[c]));
    }
}

// Checks the fixed order of a packet: DATAPACKET, METADATA with FIELDS first, ROWDATA, then the
// closing tags and nothing more. The fields must be known before the rows, since they give the
// columns and the attribute names. defs is appended to, so the caller passes it empty.
void PacketParser::Parse(FieldDefs &defs, std::vector<Column> &cols) {
    // Skips the UTF-8 byte order mark, which NextTag would take for text outside the markup.
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) m_p += 3;
    if (m_p == m_end) Fail(QStringLiteral("файл пуст"));
    Tag t;
    Expect(t, "DATAPACKET", false);
    if (t.selfClosing) Fail(QStringLiteral("пустой пакет"));
    Expect(t, "METADATA", false);
    if (t.selfClosing) Fail(QStringLiteral("нет описания полей"));
    Expect(t, "FIELDS", false);
    if (!t.selfClosing) {
        for (;;) {
            if (!NextTag(t)) Fail(QStringLiteral("файл оборван в описании полей"));
            if (t.Is("FIELDS") && t.closing) break;
            if (!t.Is("FIELD") || t.closing) Fail(QStringLiteral("ожидается <FIELD>"));
            ReadField(t, defs);
            // Content nested in a field description is passed over.
            if (!t.selfClosing) SkipElement(t);
        }
    }
    // the rest of the metadata (PARAMS and the like) is skipped
    for (;;) {
        if (!NextTag(t)) Fail(QStringLiteral("файл оборван в описании"));
        if (t.Is("METADATA") && t.closing) break;
        if (t.closing) Fail(QStringLiteral("лишний закрывающий тег"));
        SkipElement(t);
    }
    cols.clear();
    for (const FieldDef &d : defs) cols.emplace_back(d.type, d.size);
    std::vector<QByteArray> names;
    for (const FieldDef &d : defs) names.push_back(d.name.toUtf8());
    std::vector<std::uint8_t> seen(defs.size());
    Expect(t, "ROWDATA", false);
    if (!t.selfClosing) {
        const char *rowsEnd = FindLast("</ROWDATA>");
        // One thread for each started 4 MB of rows: 10 MB give 2 + 1 = 3 where the processor
        // allows it. Without a closing tag the sequential way runs and reports where the file
        // breaks off.
        const std::size_t threads = rowsEnd ? WorkerCount(std::size_t(rowsEnd - m_p), 4 << 20) : 1;
        if (threads > 1) {
            ReadRowsInParallel(rowsEnd, threads, defs, names, cols);
            // The pieces were read by parsers of their own, so this one is moved to the closing
            // tag, which is checked below.
            m_p = rowsEnd;
        } else {
            // rows: estimate their number to reserve the columns once
            qsizetype lines = 0;
            for (const char *p = m_p; (p = static_cast<const char *>(std::memchr(p, '\n', size_t(m_end - p)))); ++p)
                ++lines;
            // Lines after the rows are counted as well, so the estimate may be a little high,
            // which costs only memory.
            for (auto &c : cols) c.Reserve(std::size_t(lines));
            for (;;) {
                if (!NextTag(t)) Fail(QStringLiteral("файл оборван в строках данных"));
                if (t.Is("ROWDATA") && t.closing) break;
                if (!t.Is("ROW") || t.closing) Fail(QStringLiteral("ожидается <ROW>"));
                if (!t.selfClosing) Fail(QStringLiteral("вложенные наборы данных не поддерживаются"));
                ReadRow(t, defs, cols, names, seen);
            }
        }
        if (threads > 1) {
            if (!NextTag(t) || !t.Is("ROWDATA") || !t.closing) Fail(QStringLiteral("ожидается </ROWDATA>"));
        }
    }
    Expect(t, "DATAPACKET", true);
    SkipSpace();
    // Only white space may follow the packet; a second packet or stray bytes fail.
    if (m_p != m_end) Fail(QStringLiteral("лишние данные после конца пакета"));
}

}  // namespace cdsfile

void detail::ReadPacket(const char *data, qsizetype size, const QString &source, FieldDefs &defs,
                        std::vector<Column> &cols) {
    // Emptied first because ReadField appends and checks for repeated names. After an exception
    // defs and cols may hold a partial result.
    defs.clear();
    cdsfile::PacketParser parser(data, size, source);
    parser.Parse(defs, cols);
}

void detail::WritePacketFile(const QString &fileName, const FieldDefs &defs, const std::vector<Column> &cols,
                             const std::vector<std::uint32_t> &rows) {
    // the packet goes to a temporary file that replaces the target only when complete
    QSaveFile f(fileName);
    // Without commit() a QSaveFile leaves the existing target as it was, so a failed write does
    // not damage the former data.
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(fileName, QStringLiteral("не удалось записать: %1").arg(f.errorString()));
    try {
        cdsfile::WritePacketBody(f, defs, cols, rows);
    } catch (const Error &e) {
        f.cancelWriting();
        // The errors from formatting and writing know nothing of the file, so its name is added
        // here.
        throw FileError(fileName, QStringLiteral("не удалось записать: %1").arg(e.message()));
    }
    if (!f.commit()) throw FileError(fileName, QStringLiteral("не удалось записать: %1").arg(f.errorString()));
}

void detail::ReadPacketFile(const QString &fileName, FieldDefs &defs, std::vector<Column> &cols) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(fileName, QStringLiteral("не удалось открыть: %1").arg(f.errorString()));
    const qint64 size = f.size();
    // An empty file cannot be mapped; it takes the way below, and Parse reports it as empty.
    if (size > 0) {
        // Mapping saves reading the file into a buffer; when the system refuses it, readAll does
        // the work.
        if (uchar *mapped = f.map(0, size)) {
            // the mapping lives until the file is closed, after parsing
            ReadPacket(reinterpret_cast<const char *>(mapped), qsizetype(size), fileName, defs, cols);
            return;
        }
    }
    const QByteArray bytes = f.readAll();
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
    // All columns have the same length, so the first gives the row count; a packet without fields
    // has no rows.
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
        // Length and type of the values are checked while the columns are built, before the file
        // is opened, so bad input leaves the target alone.
        if (row.size() != cols.size())
            throw FileError(fileName, QStringLiteral("строка %1: %2 значений вместо %3")
                                          .arg(r + 1)
                                          .arg(row.size())
                                          .arg(cols.size()));
        for (std::size_t c = 0; c < cols.size(); ++c)
            cols[c].Append(detail::ConvertToType(row[c], cols[c].type, p.fields[c].name));
        // The rows are written in their given order, so the list is simply 0, 1, 2 and so on.
        order.push_back(std::uint32_t(r));
    }
    detail::WritePacketFile(fileName, p.fields, cols, order);
}

void ReadDataPacket(QIODevice &in, const QString &source, const PacketReadHandler &handler) {
    const QByteArray bytes = in.readAll();
    FieldDefs defs;
    std::vector<detail::Column> cols;
    // The packet is parsed to its end before the first callback, so a broken one throws without
    // the handler having seen any of it.
    detail::ReadPacket(bytes.constData(), bytes.size(), source, defs, cols);
    if (handler.onFields) handler.onFields(defs);
    // Both callbacks are optional; without onRow the rows are parsed but not turned into values.
    if (!handler.onRow) return;
    const std::size_t rows = cols.empty() ? 0 : cols.front().rows;
    std::vector<Value> row;
    for (std::size_t r = 0; r < rows; ++r) {
        row.clear();
        for (const auto &c : cols) row.push_back(c.Get(r));
        handler.onRow(row);
    }
}

}  // namespace cds
