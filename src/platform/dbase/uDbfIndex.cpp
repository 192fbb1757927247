/*
 * Turns index expressions into sorted keys, keeps them in step with the table's records and stores
 * them in a checksummed file. An expression is parsed into a tree, evaluated on a record and
 * encoded as bytes whose plain comparison gives the key order. Entries are sorted ascending by key
 * bytes and then by record number, and the binary searches and merges depend on that order.
 * Rebuild fills the tags from a scan, Replace moves the keys of changed records, and Save and Load
 * write and read the file. The count and stamp kept beside the tags name the table state that the
 * entries belong to.
 */
#include "platform/dbase/uDbfIndex.h"

#include "platform/dbase/uDbfCodePage.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfOfdLock.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/limits/uNestingDepth.h"
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace dbase {

namespace dbfindex {

// Result of evaluating an expression or a part of it. Kind names the member that counts; a
// function that reads another one gets its default, an empty text, 0 or an invalid date.
struct TKeyValue
{
    enum TKind { kText, kNumber, kDate } Kind = kText;
    QByteArray Text;  // cp866 bytes, blanks kept
    double Number = 0;
    QDate Date;
};

// Eight bytes that compare like the number itself. A positive number gets its sign bit set, a
// negative one has all bits inverted, so that a larger magnitude sorts lower: -2 begins with 3F
// FF, -1 with 40 0F and 1 with BF F0.
QByteArray SortableNumber(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    QByteArray out(8, Qt::Uninitialized);
    // The highest byte goes first because keys are compared from their first byte on.
    for (int i = 0; i < 8; ++i)
        out[i] = char(bits >> (56 - 8 * i));
    return out;
}

// An invalid date becomes eight blanks, which sort before digits and keep the width of the key
// part.
QByteArray DateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray(8, ' ');
}

// Texts go in without padding or a length, so only their own width separates them from a following
// part.
QByteArray Encode(const TKeyValue& v)
{
    switch (v.Kind) {
    case TKeyValue::kText: return v.Text;
    case TKeyValue::kNumber: return SortableNumber(v.Number);
    case TKeyValue::kDate: return DateText(v.Date);
    }
    return {};
}

// Checksum of the index file, eight bytes at a time.
uint64_t Checksum(const char* p, qsizetype n)
{
    // The length seeds the sum, and the tail that does not fill a word is mixed in byte by byte:
    // 20 bytes are two words and four single bytes.
    uint64_t h = 1469598103934665603ULL ^ uint64_t(n);
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    for (; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ULL;
    return h;
}

} // namespace dbfindex

using dbfindex::TKeyValue;

// One node of a parsed key expression; Op decides which of the other members are used. The tree
// holds no record data, so it can be evaluated on one record after another.
struct TDbfKeyExpr::TNode
{
    enum TOp { opField, opText, opNumber, opPlus, opFunc } Op = opField;
    // Position in the table's field list, so the tree fits only the field layout it was parsed
    // against.
    int Field = -1;
    QByteArray Text;
    double Number = 0;
    QString Func;
    std::vector<std::unique_ptr<TNode>> Args;

    TKeyValue Eval(const TDbfTable& t, const TDbfRecord& r) const
    {
        TKeyValue v;
        switch (Op) {
        case opField: {
            const TDbfFieldDef& f = t.Fields()[size_t(Field)];
            // The full field width is taken from the record with its blanks, so the keys of a
            // plain text field are all equally long.
            if (f.Type == 'C') {
                v.Text = QByteArray(r.Raw() + f.Offset, f.Length);
            } else if (f.Type == 'D' || f.Type == '@') {
                v.Kind = TKeyValue::kDate;
                v.Date = r.Date(Field);
            } else if (f.Type == 'L') {
                v.Text = QByteArray(1, r.Raw()[f.Offset]);
            } else {
                v.Kind = TKeyValue::kNumber;
                v.Number = r.Number(Field);
            }
            return v;
        }
        case opText: v.Text = Text; return v;
        case opNumber: v.Kind = TKeyValue::kNumber; v.Number = Number; return v;
        case opPlus: {
            // The terms of a chain "a + b + c" in one node, added from the left: a chain of any
            // length is evaluated without descending into itself.
            TKeyValue a = Args[0]->Eval(t, r);
            for (size_t i = 1; i < Args.size(); ++i) {
                const TKeyValue b = Args[i]->Eval(t, r);
                // The kind of the first term decides the result. A date moves by whole days, the
                // fraction of the number being cut off; an invalid date or a number of 1e9 and
                // more gives an invalid date and so a blank key. A number followed by a date is an
                // error, as are the other mixed pairs.
                if (a.Kind == TKeyValue::kText && b.Kind == TKeyValue::kText)
                    a.Text += b.Text;
                else if (a.Kind == TKeyValue::kNumber && b.Kind == TKeyValue::kNumber)
                    a.Number += b.Number;
                else if (a.Kind == TKeyValue::kDate && b.Kind == TKeyValue::kNumber)
                    a.Date = a.Date.isValid() && std::fabs(b.Number) < 1e9 ? a.Date.addDays(qint64(b.Number)) : QDate();
                else
                    throw EDbfError(dbeSyntax, QStringLiteral("Несовместимые типы в выражении индекса"), t.Path());
            }
            return a;
        }
        case opFunc: break;
        }
        // The parser refuses empty brackets, so a[0] exists for every function; further arguments
        // may be absent and take the defaults given to num.
        std::vector<TKeyValue> a;
        for (const auto& n : Args)
            a.push_back(n->Eval(t, r));
        // Counts and positions: whole numbers within what a key can be (a damaged
        // expression gives a short key, never undefined arithmetic).
        auto num = [&](size_t i, double def) {
            const double v = i < a.size() ? a[i].Number : def;
            return v >= -65536.0 && v <= 65536.0 ? v : 0.0;
        };
        if (Func == QLatin1String("DTOS")) {
            v.Text = dbfindex::DateText(a[0].Date);
        } else if (Func == QLatin1String("STR")) {
            // Right-aligned text, ten wide without decimals by default: STR(12.5, 6, 2) gives one
            // blank and 12.50. A number that does not fit is shown as asterisks, so STR(12345, 4)
            // gives four of them.
            const int len = std::max(0, int(num(1, 10)));
            const int dec = std::clamp(int(num(2, 0)), 0, 99);
            QByteArray s = QByteArray::number(a[0].Number, 'f', dec);
            if (s.size() > len)
                s = QByteArray(len, '*');
            v.Text = QByteArray(len - s.size(), ' ') + s;
        } else if (Func == QLatin1String("UPPER")) {
            // The case is changed on decoded text, so the letters of cp866 outside ASCII are
            // covered as well.
            v.Text = DbfEncode(DbfDecode(a[0].Text.constData(), int(a[0].Text.size()), TDbfCodePage::cp866, false).toUpper());
        } else if (Func == QLatin1String("LEFT")) {
            // A count beyond the text gives the whole text, and a missing count gives an empty
            // one.
            v.Text = a[0].Text.left(qsizetype(num(1, 0)));
        } else if (Func == QLatin1String("RIGHT")) {
            v.Text = a[0].Text.right(qsizetype(num(1, 0)));
        } else if (Func == QLatin1String("SUBSTR")) {
            // Positions count from 1 in the expression and from 0 in mid: SUBSTR("ABCDE", 2, 3)
            // becomes mid(1, 3) and gives BCD. Without a length the rest of the text is taken.
            const qsizetype start = qsizetype(num(1, 1)) - 1;
            v.Text = a.size() > 2 ? a[0].Text.mid(start, qsizetype(num(2, 0))) : a[0].Text.mid(start);
        } else if (Func == QLatin1String("TRIM") || Func == QLatin1String("RTRIM")) {
            // Trimming makes the key length vary from record to record, unlike a plain field.
            QByteArray s = a[0].Text;
            while (!s.isEmpty() && s.endsWith(' '))
                s.chop(1);
            v.Text = s;
        } else if (Func == QLatin1String("LTRIM")) {
            QByteArray s = a[0].Text;
            qsizetype i = 0;
            while (i < s.size() && s[i] == ' ')
                ++i;
            v.Text = s.mid(i);
        }
        return v;
    }
};

namespace dbfindex {

// Recursive descent over one key part: Sum reads terms joined by plus signs, and Term reads a
// quoted text, a number, a bracketed sum, a function call or a field. Table and text are held by
// reference and must outlive the parser.
class TParser
{
public:
    TParser(const TDbfTable& t, const QString& s) : T(t), S(s) {}
    std::unique_ptr<TDbfKeyExpr::TNode> Parse()
    {
        // Text left over after a complete sum is an error, as in "A B", where the second name has
        // no plus before it.
        auto n = Sum();
        Skip();
        if (P < S.size())
            Fail();
        return n;
    }

private:
    using TNode = TDbfKeyExpr::TNode;
    const TDbfTable& T;
    const QString& S;
    // Next character to read; it only moves forward.
    qsizetype P = 0;

    [[noreturn]] void Fail() const
    {
        throw EDbfError(dbeSyntax, QStringLiteral("Неверное выражение индекса \"%1\"").arg(S), T.Path());
    }
    void Skip() { while (P < S.size() && S[P].isSpace()) ++P; }
    // Brackets and function arguments nest by recursion (of the parser, of the evaluation of
    // every key and of the tree's destruction): the depth is limited.
    limits::TNestingDepth Depth;
    [[noreturn]] void TooDeep() const
    {
        throw EDbfError(dbeSyntax,
                        limits::TNestingDepth::TooDeepText(QStringLiteral("Выражение индекса \"%1\"").arg(S.left(60))),
                        T.Path());
    }
    std::unique_ptr<TNode> Sum()
    {
        // Brackets and function arguments come back here and add a level, while a long chain of
        // pluses stays in the loop below and adds none.
        const limits::TNestingGuard level(Depth, [this] { TooDeep(); });
        auto first = Term();
        std::unique_ptr<TNode> chain;
        for (;;) {
            Skip();
            // A single term is returned as it is, without a plus node around it; the constructor
            // of TDbfKeyExpr relies on this to recognise a plain field.
            if (P >= S.size() || S[P] != QLatin1Char('+'))
                return chain ? std::move(chain) : std::move(first);
            ++P;
            // The first plus turns the term already read into the first argument of the chain, so
            // A+B+C ends as one node with three arguments.
            if (!chain) {
                chain = std::make_unique<TNode>();
                chain->Op = TNode::opPlus;
                chain->Args.push_back(std::move(first));
            }
            chain->Args.push_back(Term());
        }
    }
    std::unique_ptr<TNode> Term()
    {
        Skip();
        if (P >= S.size())
            Fail();
        auto n = std::make_unique<TNode>();
        const QChar c = S[P];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // The text runs to the next quote of the same kind; the other kind may stand inside
            // it, and there is no escape for the quote itself.
            const qsizetype end = S.indexOf(c, P + 1);
            if (end < 0)
                Fail();
            n->Op = TNode::opText;
            n->Text = DbfEncode(S.mid(P + 1, end - P - 1));
            P = end + 1;
            return n;
        }
        if (c.isDigit()) {
            qsizetype e = P;
            while (e < S.size() && (S[e].isDigit() || S[e] == QLatin1Char('.')))
                ++e;
            n->Op = TNode::opNumber;
            n->Number = S.mid(P, e - P).toDouble();
            P = e;
            return n;
        }
        if (c == QLatin1Char('(')) {
            ++P;
            // Brackets leave no node of their own, so "(NAME)" still counts as a plain field.
            auto inner = Sum();
            Skip();
            if (P >= S.size() || S[P] != QLatin1Char(')'))
                Fail();
            ++P;
            return inner;
        }
        qsizetype e = P;
        while (e < S.size() && (S[e].isLetterOrNumber() || S[e] == QLatin1Char('_')))
            ++e;
        if (e == P)
            Fail();
        const QString name = S.mid(P, e - P).toUpper();
        P = e;
        Skip();
        // Only an opening bracket makes the name a function, so a field may be called LEFT or STR.
        // A name with a bracket that is not in the list is an error.
        if (P < S.size() && S[P] == QLatin1Char('(')) {
            static const QStringList funcs = {"DTOS", "STR", "UPPER", "LEFT", "RIGHT", "SUBSTR", "TRIM", "RTRIM", "LTRIM"};
            if (!funcs.contains(name))
                Fail();
            ++P;
            n->Op = TNode::opFunc;
            n->Func = name;
            for (;;) {
                // Each argument is a whole sum, so calls and pluses may nest inside it.
                n->Args.push_back(Sum());
                Skip();
                if (P < S.size() && S[P] == QLatin1Char(',')) { ++P; continue; }
                if (P < S.size() && S[P] == QLatin1Char(')')) { ++P; break; }
                Fail();
            }
            return n;
        }
        n->Op = TNode::opField;
        n->Field = T.FieldIndex(name);
        if (n->Field < 0)
            throw EDbfError(dbeField, QStringLiteral("Поле %1 из выражения индекса не найдено").arg(name), T.Path());
        return n;
    }
};

} // namespace dbfindex

// Semicolons separate the parts of a composite key; empty parts are dropped, so "A;;B" has two. A
// part that cannot be parsed or names an unknown field throws.
TDbfKeyExpr::TDbfKeyExpr(const TDbfTable& table, const QString& text) : FText(text.trimmed())
{
    const QStringList parts = FText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        throw EDbfError(dbeSyntax, QStringLiteral("Пустое выражение индекса"), table.Path());
    for (const QString& p : parts) {
        dbfindex::TParser parser(table, p);
        FParts.push_back(parser.Parse());
    }
    // Only the address is kept, and Key evaluates against it, so the table must outlive the
    // expression.
    FTable = &table;
    // FFields lists the fields of the key only when every part is a plain field. "A;B" gives two
    // positions, while "UPPER(A);B" leaves the list empty.
    for (const auto& p : FParts)
        FFields.push_back(p->Op == TNode::opField ? p->Field : -1);
    if (std::find(FFields.begin(), FFields.end(), -1) != FFields.end())
        FFields.clear();
}

// Defined here because deleting the parts needs the complete TNode.
TDbfKeyExpr::~TDbfKeyExpr() = default;

// The parts are joined without a separator. The order goes part by part as long as each part
// before the last has a fixed width: a three-character field holding "AB" and a number give "AB",
// a blank and eight bytes.
QByteArray TDbfKeyExpr::Key(const TDbfRecord& rec) const
{
    if (FParts.size() == 1)
        return dbfindex::Encode(FParts[0]->Eval(*FTable, rec));
    QByteArray k;
    for (const auto& p : FParts)
        k += dbfindex::Encode(p->Eval(*FTable, rec));
    return k;
}

// ---------------------------------------------------------------- the set

int TDbfIndexSet::FindTag(const QString& name) const
{
    for (size_t i = 0; i < FTags.size(); ++i)
        if (FTags[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Adds a tag or replaces the one of the same name. The new tag has no entries until Rebuild fills
// it.
void TDbfIndexSet::AddTag(const TDbfTable& table, const QString& name, const QString& expression, bool descending, bool unique)
{
    TDbfIndexTag tag;
    tag.Name = name.trimmed().toUpper();
    tag.Expression = expression.trimmed().toUpper();
    tag.Descending = descending;
    tag.Unique = unique;
    // A faulty expression throws here, before the set is changed.
    tag.Expr = std::make_shared<TDbfKeyExpr>(table, tag.Expression);
    const int at = FindTag(tag.Name);
    if (at >= 0)
        FTags[size_t(at)] = std::move(tag);
    else
        FTags.push_back(std::move(tag));
    // The entries no longer stand for the table state recorded before, so it is dropped until
    // Rebuild sets it again.
    FCount = FStamp = 0xFFFFFFFF;
}

// Fills all tags, or just one when onlyTag is not negative. The count and stamp set at the end
// speak for the whole set, so with a single tag the others must already match the table.
void TDbfIndexSet::Rebuild(TDbfTable& table, int onlyTag)
{
    auto wanted = [&](size_t i) { return onlyTag < 0 || size_t(onlyTag) == i; };
    for (size_t i = 0; i < FTags.size(); ++i)
        if (wanted(i))
            FTags[i].Clear();
    // One scan serves all wanted tags, with keys appended in scan order and sorted afterwards.
    table.Scan([&](const TDbfRecord& r) {
        for (size_t i = 0; i < FTags.size(); ++i) {
            if (!wanted(i))
                continue;
            TDbfIndexTag& t = FTags[i];
            const QByteArray key = t.Expr->Key(r);
            // The pool size before the append is the key's offset, so the entry has to be made
            // first: with 20 bytes in the pool, a key of 5 gets offset 20.
            t.Entries.push_back({uint32_t(t.Pool.size()), uint32_t(key.size()), r.RecNo()});
            t.Pool.append(key);
        }
        return true;
    });
    for (size_t i = 0; i < FTags.size(); ++i) {
        if (!wanted(i))
            continue;
        TDbfIndexTag& t = FTags[i];
        // Ascending for descending tags too; Order does the turning. LowerBound, Range and Move
        // need exactly this comparison.
        std::sort(t.Entries.begin(), t.Entries.end(), [&](const TDbfIndexEntry& a, const TDbfIndexEntry& b) {
            const int c = t.KeyOf(a).compare(t.KeyOf(b));
            return c != 0 ? c < 0 : a.RecNo < b.RecNo;
        });
    }
    FCount = table.RecordCount();
    FStamp = table.ChangeStamp();
}

// Carries record changes into every tag. A change without Old is a new record, one without New a
// removed record. The count and stamp stay as they were until MarkCurrent is called, and
// duplicates in a unique tag are not looked for.
void TDbfIndexSet::Replace(const TDbfTable& table, const std::vector<TChange>& changes)
{
    std::vector<std::pair<QByteArray, uint32_t>> gone, added;
    for (auto& tag : FTags) {
        gone.clear();
        added.clear();
        for (const TChange& c : changes) {
            QByteArray before, after;
            if (c.Old)
                before = tag.Expr->Key(TDbfRecord(&table, c.Old->constData(), c.RecNo));
            if (c.New)
                after = tag.Expr->Key(TDbfRecord(&table, c.New->constData(), c.RecNo));
            // An edit that leaves this tag's key alone needs no move, since the record number is
            // the same.
            if (c.Old && c.New && before == after)
                continue;
            if (c.Old)
                gone.emplace_back(std::move(before), c.RecNo);
            if (c.New)
                added.emplace_back(std::move(after), c.RecNo);
        }
        tag.Move(gone, added);
    }
}

// Position of the first entry not below the pair of key and record number, or the entry count when
// there is none. Record number 0 finds the first entry of a key.
size_t TDbfIndexTag::LowerBound(QByteArrayView key, uint32_t recNo) const
{
    const auto it = std::lower_bound(Entries.begin(), Entries.end(), recNo, [&](const TDbfIndexEntry& e, uint32_t r) {
        const int c = KeyOf(e).compare(key);
        return c != 0 ? c < 0 : e.RecNo < r;
    });
    return size_t(it - Entries.begin());
}

// Half-open span of positions in ascending order. Low is compared in full, High only over its own
// length, so it works as a prefix: High "AB" lets "AB" and "ABC" in and keeps "AC" out. An empty
// High leaves the span open upwards.
std::pair<size_t, size_t> TDbfIndexTag::Range(const TDbfKeyRange& range) const
{
    if (range.Empty)
        return {0, 0};
    const size_t first = LowerBound(range.Low, 0);
    const QByteArrayView high(range.High);
    const auto end = std::partition_point(Entries.begin() + qsizetype(first), Entries.end(), [&](const TDbfIndexEntry& e) {
        const QByteArrayView key = KeyOf(e);
        return key.first(std::min(key.size(), high.size())).compare(high) <= 0;
    });
    return {first, size_t(end - Entries.begin())};
}

// Takes out the gone pairs, then puts in the added ones, keeping the entries sorted. A gone pair
// that is not in the index is passed over. The bytes of removed keys stay in the pool until
// Compact. The caller's added list may come back reordered.
void TDbfIndexTag::Move(std::vector<std::pair<QByteArray, uint32_t>>& gone, std::vector<std::pair<QByteArray, uint32_t>>& added)
{
    // A few keys are moved where they belong one by one; more in one pass over the entries.
    constexpr size_t kFew = 16;
    // The exact pair, or the entry count when it is absent; LowerBound lands on the pair if it
    // exists, so one check is enough.
    auto find = [&](const QByteArray& key, uint32_t recNo) {
        const size_t at = LowerBound(key, recNo);
        return at < Entries.size() && Entries[at].RecNo == recNo && KeyOf(Entries[at]) == key ? at : Entries.size();
    };
    if (gone.size() <= kFew) {
        for (const auto& [key, recNo] : gone)
            if (const size_t at = find(key, recNo); at < Entries.size())
                Entries.erase(Entries.begin() + qsizetype(at));
    } else {
        // Positions are only marked first, because erasing at once would shift those found later.
        // The survivors then close up in their old order.
        std::vector<char> drop(Entries.size(), 0);
        for (const auto& [key, recNo] : gone)
            if (const size_t at = find(key, recNo); at < Entries.size())
                drop[at] = 1;
        size_t kept = 0;
        for (size_t i = 0; i < Entries.size(); ++i)
            if (!drop[i])
                Entries[kept++] = Entries[i];
        Entries.resize(kept);
    }
    if (added.size() <= kFew) {
        // Each insertion searches the entries anew, as the ones before it have shifted positions.
        for (const auto& [key, recNo] : added) {
            const size_t at = LowerBound(key, recNo);
            Entries.insert(Entries.begin() + qsizetype(at), {uint32_t(Pool.size()), uint32_t(key.size()), recNo});
            Pool.append(key);
        }
        return;
    }
    // The merge below needs both lists in the order of the entries.
    std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    std::vector<TDbfIndexEntry> fresh;
    fresh.reserve(added.size());
    // The new keys must be in the pool before the merge, because its comparison reads them there
    // through KeyOf.
    for (const auto& [key, recNo] : added) {
        fresh.push_back({uint32_t(Pool.size()), uint32_t(key.size()), recNo});
        Pool.append(key);
    }
    std::vector<TDbfIndexEntry> merged(Entries.size() + fresh.size());
    std::merge(Entries.begin(), Entries.end(), fresh.begin(), fresh.end(), merged.begin(),
               [&](const TDbfIndexEntry& a, const TDbfIndexEntry& b) {
                   const int c = KeyOf(a).compare(KeyOf(b));
                   return c != 0 ? c < 0 : a.RecNo < b.RecNo;
               });
    Entries = std::move(merged);
}

void TDbfIndexTag::Clear()
{
    Pool.clear();
    Entries.clear();
}

// Bytes of the pool still used by entries. The pool can be larger, through removed keys or because
// it is a loaded file with everything else in it.
qsizetype TDbfIndexTag::LiveBytes() const
{
    qsizetype n = 0;
    for (const auto& e : Entries)
        n += e.Length;
    return n;
}

// Copies the used keys into a new pool in entry order, which leaves the sorting as it is.
void TDbfIndexTag::Compact()
{
    QByteArray pool;
    pool.reserve(LiveBytes());
    for (auto& e : Entries) {
        // The old offset is needed for the copy, so it is replaced only after the append.
        const uint32_t at = uint32_t(pool.size());
        pool.append(Pool.constData() + e.Offset, e.Length);
        e.Offset = at;
    }
    Pool = std::move(pool);
}

// Compares the whole expression with the name, so a tag on UPPER(NAME) or on "NAME;CODE" is not
// found for NAME. The first match wins; -1 means none.
int TDbfIndexSet::TagOfField(const QString& field) const
{
    for (size_t i = 0; i < FTags.size(); ++i)
        if (FTags[i].Expression.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Record numbers, ascending, whose key equals that of the given record image. An unknown tag gives
// an empty list, the same as no match.
std::vector<uint32_t> TDbfIndexSet::Find(const TDbfTable& table, int tag, const QByteArray& image) const
{
    std::vector<uint32_t> out;
    if (tag < 0 || size_t(tag) >= FTags.size())
        return out;
    const auto& t = FTags[size_t(tag)];
    const QByteArray key = t.Expr->Key(TDbfRecord(&table, image.constData(), 0));
    // Equal keys lie side by side, so the walk ends at the first different one.
    for (size_t i = t.LowerBound(key, 0); i < t.Entries.size() && t.KeyOf(t.Entries[i]) == key; ++i)
        out.push_back(t.Entries[i].RecNo);
    return out;
}

// All record numbers in the tag's order. With entries A/1, A/3 and B/2 a descending tag gives 2,
// 1, 3: the groups of equal keys are turned around, not the records inside them.
std::vector<uint32_t> TDbfIndexSet::Order(int tag) const
{
    std::vector<uint32_t> out;
    if (tag < 0 || size_t(tag) >= FTags.size())
        return out;
    const auto& t = FTags[size_t(tag)];
    out.reserve(t.Entries.size());
    if (t.Descending) {
        // Largest key first; equal keys keep record order.
        size_t end = t.Entries.size();
        while (end > 0) {
            size_t start = end - 1;
            while (start > 0 && t.KeyOf(t.Entries[start - 1]) == t.KeyOf(t.Entries[start]))
                --start;
            for (size_t i = start; i < end; ++i)
                out.push_back(t.Entries[i].RecNo);
            end = start;
        }
    } else {
        for (const auto& e : t.Entries)
            out.push_back(e.RecNo);
    }
    return out;
}

namespace dbfindex {
// The first eight bytes of the file; the closing zero of the array is not written.
constexpr char Magic[] = "DNIDX001";
// Lowest byte first on any machine, as U32 of the reader expects.
void PutU32(QByteArray& b, uint32_t v)
{
    const char t[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    b.append(t, 4);
}
// Little-endian 32 bits into a buffer being filled.
char* PutRaw32(char* p, uint32_t v)
{
    p[0] = char(v); p[1] = char(v >> 8); p[2] = char(v >> 16); p[3] = char(v >> 24);
    return p + 4;
}
// The length in front counts UTF-8 bytes, not characters.
void PutStr(QByteArray& b, const QString& s) { const QByteArray u = s.toUtf8(); PutU32(b, uint32_t(u.size())); b.append(u); }
// Reads the file's bytes in sequence, starting behind the eight bytes of Magic. A read past the
// end gives 0 or nothing and clears Ok, which never returns to true, so one check after several
// reads is enough.
struct TReader
{
    const QByteArray& B;
    qsizetype P = 8;
    bool Ok = true;
    uint32_t U32()
    {
        if (P + 4 > B.size()) { Ok = false; return 0; }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(B[P + i])) << (8 * i);
        P += 4;
        return v;
    }
    QByteArray Bytes(uint32_t n)
    {
        if (!Ok || P + qsizetype(n) > B.size()) { Ok = false; return {}; }
        QByteArray r = B.mid(P, qsizetype(n));
        P += n;
        return r;
    }
};
} // namespace dbfindex

// Writes the header, then each tag with its entries in sorted order, then a checksum over
// everything before it. The data goes to a file beside the target that takes its name at the end,
// so an error while writing leaves the previous index in place.
void TDbfIndexSet::Save(const QString& path, uint32_t count, uint32_t stamp)
{
    QByteArray b(dbfindex::Magic, 8);
    dbfindex::PutU32(b, count);
    dbfindex::PutU32(b, stamp);
    dbfindex::PutU32(b, uint32_t(FTags.size()));
    for (const auto& t : FTags) {
        dbfindex::PutStr(b, t.Name);
        dbfindex::PutStr(b, t.Expression);
        b.append(char(t.Descending ? 1 : 0));
        b.append(char(t.Unique ? 1 : 0));
        dbfindex::PutU32(b, uint32_t(t.Entries.size()));
        const qsizetype at = b.size();
        // Exact room for the entries, each taking its key and two 32-bit numbers: three keys of 10
        // bytes need 30 + 24 = 54 bytes.
        b.resize(at + t.LiveBytes() + 8 * qsizetype(t.Entries.size()));
        char* p = b.data() + at;
        for (const auto& e : t.Entries) {
            p = dbfindex::PutRaw32(p, e.Length);
            std::memcpy(p, t.Pool.constData() + e.Offset, e.Length);
            p = dbfindex::PutRaw32(p + e.Length, e.RecNo);
        }
    }
    const uint64_t sum = dbfindex::Checksum(b.constData(), b.size());
    dbfindex::PutU32(b, uint32_t(sum));
    dbfindex::PutU32(b, uint32_t(sum >> 32));
    const QString tmp = path + QStringLiteral(".new");
    TDbfFile f;
    // Truncating drops what a leftover file of that name may hold, and the sync comes before the
    // rename so that the real name does not get unwritten data.
    if (!f.Open(tmp, TDbfFile::omReadWriteCreate) || !f.Truncate(0) || !f.WriteAt(0, b.constData(), b.size()) || !f.Sync())
        throw EDbfError(dbeIo, QStringLiteral("Ошибка записи индекса: ") + DbfSystemErrorText(f.LastError()), path);
    f.Close();
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0)
        throw EDbfError(dbeIo, QStringLiteral("Ошибка записи индекса: ") + DbfSystemErrorText(errno), path);
    // Reached only after the rename, so after a failed save the unsaved changes still count.
    FCount = count;
    FStamp = stamp;
    FUnsaved = 0;
    // A pool is rebuilt once it is over twice its used bytes plus 4096: with 10000 bytes in use,
    // from 24097 on.
    for (auto& t : FTags)
        if (t.Pool.size() > 2 * t.LiveBytes() + 4096)
            t.Compact();
}

// Records the table state that the entries now match and adds to the changes not yet in the file.
void TDbfIndexSet::MarkCurrent(uint32_t count, uint32_t stamp, size_t changes)
{
    FCount = count;
    FStamp = stamp;
    FUnsaved += changes;
}

// Spares a large index a full rewrite after every small change. Below 1024 keys in the largest tag
// any change is enough; with 8000 keys it takes 1000 changes.
bool TDbfIndexSet::SaveDue() const
{
    if (FUnsaved == 0)
        return false;
    size_t keys = 0;
    for (const auto& t : FTags)
        keys = std::max(keys, t.Entries.size());
    return keys < 1024 || FUnsaved >= keys / 8;
}

// The same bytes that number and date parts have inside keys, so search bounds made with them
// compare correctly.
QByteArray DbfNumberKey(double v) { return dbfindex::SortableNumber(v); }
QByteArray DbfDateKey(const QDate& d) { return dbfindex::DateText(d); }

uint64_t DbfIndexChecksum(const char* p, qsizetype n) { return dbfindex::Checksum(p, n); }

// Reads an index file and parses its expressions against the table. A file that cannot be opened
// counts as a missing index, damaged content as corrupt. The count and stamp are taken over
// without comparing them with the table.
std::unique_ptr<TDbfIndexSet> TDbfIndexSet::Load(const TDbfTable& table, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDbfError(dbeIndexMissing, QString::fromLatin1(DbfMsgIndexMissing), path);
    const QByteArray b = f.readAll();
    auto bad = [&]() { return EDbfError(dbeCorrupt, QStringLiteral("Файл индекса повреждён; выполните переиндексацию"), path); };
    // 28 bytes are the smallest file, one without tags: 8 for Magic, 12 for three numbers and 8
    // for the checksum.
    if (b.size() < 28 || !b.startsWith(dbfindex::Magic))
        throw bad();
    const qsizetype body = b.size() - 8;
    const uint64_t sum = dbfindex::Checksum(b.constData(), body);
    dbfindex::TReader tail{b, body};
    const uint64_t stored = uint64_t(tail.U32()) | uint64_t(tail.U32()) << 32;
    if (sum != stored)
        throw bad();
    auto set = std::make_unique<TDbfIndexSet>();
    dbfindex::TReader r{b};
    set->FCount = r.U32();
    set->FStamp = r.U32();
    const uint32_t tags = r.U32();
    for (uint32_t i = 0; i < tags && r.Ok; ++i) {
        TDbfIndexTag t;
        t.Name = QString::fromUtf8(r.Bytes(r.U32()));
        t.Expression = QString::fromUtf8(r.Bytes(r.U32()));
        const QByteArray flags = r.Bytes(2);
        if (!r.Ok)
            break;
        t.Descending = flags[0] != 0;
        t.Unique = flags[1] != 0;
        // Each key takes eight bytes at least (its length and its record).
        const uint32_t n = r.U32();
        // Checked before the reserve, so a wrong count cannot ask for more memory than the file
        // justifies: with 80 bytes left, at most 10 entries.
        if (!r.Ok || qsizetype(n) > (body - r.P) / 8)
            throw bad();
        // The keys stay where they are in the file's bytes: the file is the pool.
        t.Pool = b;
        // The tags share the file's bytes by reference count until one of them appends a key and
        // gets its own copy.
        t.Entries.reserve(n);
        // Entries are taken in file order and not sorted again, since Save writes them sorted.
        for (uint32_t k = 0; k < n && r.Ok; ++k) {
            const uint32_t len = r.U32();
            // The key and the record number behind it must both end before the checksum.
            if (r.P + qsizetype(len) + 4 > body) {
                r.Ok = false;
                break;
            }
            const uint32_t offset = uint32_t(r.P);
            r.P += len;
            const uint32_t rec = r.U32();
            t.Entries.push_back({offset, len, rec});
        }
        // Throws when the expression names a field that the table does not have.
        t.Expr = std::make_shared<TDbfKeyExpr>(table, t.Expression);
        set->FTags.push_back(std::move(t));
    }
    // The tags must fill the body exactly; bytes left over count as damage too.
    if (!r.Ok || r.P != body)
        throw bad();
    return set;
}

} // namespace dbase
