// Column storage: texts kept one byte a character and numbers in 32 bits answer every
// accessor exactly as the UTF-16 and 64-bit layouts do, and move to those layouts on the
// first value that does not fit, keeping every row already stored.
#include "CdsTestUtil.h"

#include "platform/cds/uCdsStorage.h"

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

using namespace cdstest;
using Col = cds::detail::Column;
using cds::detail::ColumnVector;
using cds::detail::TextBuffer;

namespace {

using Cell = std::optional<QString>;  // nullopt: null

// Every accessor of two columns holding the same cells gives the same answers.
void ExpectSameAnswers(const Col &a, const Col &b, const std::vector<Value> &cells) {
    ASSERT_EQ(a.rows, cells.size());
    ASSERT_EQ(b.rows, cells.size());
    TextBuffer ba, bb;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(a.IsNull(r), cells[r].isNull());
        EXPECT_EQ(a.Get(r), cells[r]);
        EXPECT_EQ(b.Get(r), cells[r]);
        EXPECT_TRUE(a.SameCell(r, cells[r]));
        if (a.IsText()) {
            EXPECT_EQ(a.Text(r, ba).toString(), b.Text(r, bb).toString());
        } else if (!a.IsNull(r)) {
            EXPECT_EQ(a.Int(r), cells[r].rawInt());
        }
        EXPECT_EQ(a.KeyOf(r), b.KeyOf(r));
        for (std::size_t o = 0; o < cells.size(); ++o)
            for (unsigned flags : {0u, unsigned(CompareCaseInsensitive)}) {
                EXPECT_EQ(a.CompareCells(r, o, flags), b.CompareCells(r, o, flags)) << o;
                EXPECT_EQ(a.CompareCellValue(r, cells[o], flags), b.CompareCellValue(r, cells[o], flags)) << o;
                // a text cell is the same as a value exactly where the texts are (or both are null)
                if (a.IsText()) {
                    const bool same = cells[r].isNull() || cells[o].isNull() ? cells[r].isNull() == cells[o].isNull()
                                                                             : cells[r].rawText() == cells[o].rawText();
                    EXPECT_EQ(a.SameCell(r, cells[o]), same) << o;
                    EXPECT_EQ(b.SameCell(r, cells[o]), same) << o;
                }
                ColumnVector<std::uint8_t> ka, kb;
                a.AppendSortKey(r, flags, false, ka);
                b.AppendSortKey(r, flags, false, kb);
                EXPECT_TRUE(std::equal(ka.begin(), ka.end(), kb.begin(), kb.end()));
            }
    }
}

Value TextValue(const Cell &c) { return c ? Value(*c) : Value(); }

}  // namespace

TEST(CdsStorage, OneByteCodeIsItsOwnInverse) {
    for (int b = 0; b < 256; ++b) EXPECT_EQ(cds::detail::ByteOfChar(cds::detail::CharOfByte(std::uint8_t(b))), b) << b;
    int encodable = 0;
    for (int c = 0; c < 0x10000; ++c) {
        const int b = cds::detail::ByteOfChar(char16_t(c));
        if (b < 0) continue;
        ++encodable;
        EXPECT_EQ(int(cds::detail::CharOfByte(std::uint8_t(b))), c) << c;
    }
    EXPECT_EQ(encodable, 256);
    // the Cyrillic of windows-1251
    EXPECT_EQ(cds::detail::ByteOfChar(u'Ё'), 0xA8);
    EXPECT_EQ(cds::detail::ByteOfChar(u'ё'), 0xB8);
    EXPECT_EQ(cds::detail::ByteOfChar(u'№'), 0xB9);
    EXPECT_EQ(cds::detail::ByteOfChar(u'А'), 0xC0);
    EXPECT_EQ(cds::detail::ByteOfChar(u'я'), 0xFF);
    EXPECT_EQ(cds::detail::ByteOfChar(u'é'), -1);
    EXPECT_EQ(cds::detail::ByteOfChar(u'€'), 0x88);
}

// A text kept one byte a character reads back as the characters written, whatever its
// length (around the blocks the decoding takes at once, and between them) and wherever in it a
// character of the code page's other half stands among the plain and the Cyrillic letters.
TEST(CdsStorage, OneByteTextsOfEveryLengthReadBackAsWritten) {
    struct Alphabet {
        const char *name;
        QString chars;
    };
    const std::vector<Alphabet> alphabets = {
        {"ascii", QStringLiteral("0123456789 abcxyzABCXYZ~!\"/\u007F\u0001")},
        {"cyrillic letters", QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя")},
        {"yo", QStringLiteral("ёЁ")},
        {"the code page's other characters",
         QStringLiteral("\u0402\u0403\u201A\u0453\u20AC\u2030\u0409\u0098\u2122\u00A0\u040E\u0490\u00A7\u00A9\u00AB\u00BB\u2116\u0457")},
        {"mixed", QStringLiteral("Счёт 10/01 «Товары» № 5, ЁЛКА-ель")},
    };
    const QString others = QStringLiteral("ёЁ№\u0098\u00A0\u0457\u0402");
    for (const Alphabet &a : alphabets) {
        SCOPED_TRACE(a.name);
        std::vector<QString> texts;
        for (int n = 0; n <= 50; ++n) {
            QString t;
            for (int i = 0; i < n; ++i) t += a.chars[(i * 7 + n) % a.chars.size()];
            texts.push_back(t);
            // one character of the other half at every place
            for (int k = 0; k < n; ++k) {
                QString odd = t;
                odd[k] = others[(k + n) % others.size()];
                texts.push_back(odd);
            }
        }
        for (FieldType type : {FieldType::String, FieldType::Memo}) {
            Col col(type, 60);
            for (const QString &t : texts) col.Append(Value(t));
            ASSERT_FALSE(col.wideText);
            TextBuffer buf;
            const auto sign = [](int v) { return (v > 0) - (v < 0); };
            const auto expectTexts = [&] {
                for (std::size_t r = 0; r < texts.size(); ++r) {
                    ASSERT_EQ(col.Text(r, buf).toString(), texts[r]) << r;
                    ASSERT_EQ(col.Get(r).toString(), texts[r]) << r;
                    // compared past a common beginning with the next text
                    if (r + 1 < texts.size())
                        ASSERT_EQ(sign(col.CompareCells(r, r + 1, 0)), sign(cds::CompareText(texts[r], texts[r + 1], 0))) << r;
                }
            };
            expectTexts();
            col.WidenText();
            expectTexts();
        }
    }
}

TEST(CdsStorage, TextsOfOneByteAnswerAsUtf16AndWidenKeepingEveryRow) {
    struct Case {
        const char *name;
        std::vector<Cell> cells;
        bool wide;  // after all the cells
    };
    const std::vector<Case> cases = {
        {"cyrillic and ascii", {QStringLiteral("Поставка Ёлки"), QStringLiteral("ёлка"), std::nullopt, QStringLiteral(""), QStringLiteral("abc «№5» — €"), QStringLiteral("Е")}, false},
        {"a wide text last", {QStringLiteral("счёт"), std::nullopt, QStringLiteral("Счёт"), QStringLiteral("日本 счёт")}, true},
        {"a wide text first", {QStringLiteral("Ω"), QStringLiteral("омега"), QStringLiteral("")}, true},
        {"widened by a character beyond the code in the middle", {QStringLiteral("а"), QStringLiteral("aé"), QStringLiteral("я"), std::nullopt}, true},
        {"control characters and the unassigned byte's character", {QString(QChar(0x98)) + QStringLiteral("x\u0001"), QStringLiteral("\u00A0")}, false},
        {"texts differing in their last character, in length, in case", {QStringLiteral("счёт"), QStringLiteral("счёс"), QStringLiteral("счё"), QStringLiteral("счётт"), QStringLiteral("СЧЁТ"), QStringLiteral("счёт"), QStringLiteral("")}, false},
        {"texts sharing a beginning, differing after it in case or marks before a later letter",
         {QStringLiteral("Счёт 10"), QStringLiteral("Счет 2"), QStringLiteral("Счёт 1"), QStringLiteral("счёт 1"), QStringLiteral("Счёт"),
          QStringLiteral("Счёт 10а"), QStringLiteral("Счёт 10А"), QStringLiteral("Счет 10б"), QStringLiteral("000120"), QStringLiteral("000119"),
          QStringLiteral("0001200")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (FieldType type : {FieldType::String, FieldType::Memo}) {
            Col narrow(type, 40), wide(type, 40);
            wide.WidenText();
            std::vector<Value> cells;
            for (const Cell &cell : c.cells) {
                narrow.Append(TextValue(cell));
                wide.Append(TextValue(cell));
                cells.push_back(TextValue(cell));
                ExpectSameAnswers(narrow, wide, cells);  // after every row: widening keeps the rows before
            }
            EXPECT_EQ(narrow.wideText, c.wide);
            if (!c.wide) EXPECT_LT(narrow.Bytes(), wide.Bytes());
        }
    }
}

// A cell holds a text exactly where the text the column gives of it is that text, and a null
// cell holds none, in each layout a text column takes: one character a row, a byte a
// character, UTF-16.
// Texts of every length around the blocks encoded at once (and past the short texts compared
// before they are written), with a character of the code page's other half, one without a byte
// or "ё" at every place, written over cells of longer, equal and shorter texts, empty and null
// ones, in the one-byte, the UTF-16 and the one-character layouts: a replacement says it changed
// the cell exactly where the cell did not hold the text, and leaves the column as a compare and
// a set of the text leave it (its texts, its layout, the characters it counts as dropped).
TEST(CdsStorage, ATextWrittenOverACellSaysWhetherItChangedAndLeavesTheColumnAsASetWould) {
    // (Latin-1 letters the code has no byte for among plain ASCII, and among Cyrillic letters)
    const QStringList plains = {QStringLiteral("0123456789 dateDATE.,;"), QStringLiteral("0123456789 dateDATE.,;АБВГабвгяЯ")};
    const QString others = QStringLiteral("ё\u0098\u00A0№\u0402\u20ACé日\u0080\u00FF");   // the last four have no byte
    std::vector<QString> texts;
    for (const QString &plain : plains)
        for (int n = 0; n <= 70; ++n) {
            QString t;
            for (int i = 0; i < n; ++i) t += plain[(i * 5 + n) % plain.size()];
            texts.push_back(t);
            for (int k = 0; k < n; k += (n > 20 ? 7 : 1)) {
                QString odd = t;
                odd[k] = others[(k + n) % others.size()];
                texts.push_back(odd);
            }
        }
    // every encoding says whether each character has a byte and gives the bytes where all have
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        std::vector<std::uint8_t> bytes(std::size_t(t.size()) + 1, 0xEE);
        bool all = true;
        for (QChar c : t) all = all && cds::detail::ByteOfChar(c.unicode()) >= 0;
        ASSERT_EQ(cds::detail::EncodeBytes(QStringView(t).utf16(), std::size_t(t.size()), bytes.data()), all);
        EXPECT_EQ(bytes.back(), 0xEE);   // nothing past the text
        if (all)
            for (qsizetype i = 0; i < t.size(); ++i) ASSERT_EQ(int(bytes[std::size_t(i)]), cds::detail::ByteOfChar(t[i].unicode())) << i;
    }
    struct Layout {
        const char *name;
        int size;
        bool wide;
    };
    const std::vector<Layout> layouts = {{"a byte a character", 80, false}, {"utf-16", 80, true}, {"flags", 1, false}};
    const std::vector<Cell> first = {QStringLiteral("12.03.2024"), QString(70, u'ж'), QStringLiteral("ко"), QStringLiteral(""),
                                     std::nullopt, QStringLiteral("дата поступления 01.02.2024")};
    // The texts with a byte for every character, longer and longer and then shorter and shorter
    // (the one-byte layout keeps its layout), and then every text (a character without a byte
    // moves the column to UTF-16).
    std::vector<QString> encodable;
    for (const QString &t : texts)
        if (std::all_of(t.begin(), t.end(), [](QChar c) { return cds::detail::ByteOfChar(c.unicode()) >= 0; })) encodable.push_back(t);
    std::vector<QString> sequence = encodable;
    sequence.insert(sequence.end(), encodable.rbegin(), encodable.rend());
    const std::size_t narrowSteps = sequence.size();
    sequence.insert(sequence.end(), texts.begin(), texts.end());
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        for (std::size_t start = 0; start < first.size(); ++start) {
            SCOPED_TRACE(start);
            Col replaced(FieldType::String, layout.size), set(FieldType::String, layout.size);
            for (Col *c : {&replaced, &set}) {
                if (layout.wide) c->WidenText();
                for (const Cell &cell : first) c->Append(layout.size == 1 && cell && cell->size() > 1 ? Value(cell->left(1)) : TextValue(cell));
            }
            // each text twice in a row: the second finds it held
            for (std::size_t step = 0; step < sequence.size(); ++step)
                for (int twice = 0; twice < 2; ++twice) {
                    const QString text = layout.size == 1 ? sequence[step].left(1) : sequence[step];
                    if (step < narrowSteps) ASSERT_EQ(replaced.wideText, layout.wide);
                    SCOPED_TRACE(text.toStdString());
                    const bool held = set.HoldsText(start, text);
                    if (!held) set.SetText(start, text);
                    ASSERT_EQ(replaced.ReplaceText(start, text), !held);
                    ASSERT_EQ(replaced.wideText, set.wideText);
                    ASSERT_EQ(replaced.flag, set.flag);
                    ASSERT_EQ(replaced.garbage, set.garbage);
                    TextBuffer a, b;
                    for (std::size_t r = 0; r < first.size(); ++r) {
                        ASSERT_EQ(replaced.IsNull(r), set.IsNull(r)) << r;
                        ASSERT_EQ(replaced.Text(r, a).toString(), set.Text(r, b).toString()) << r;
                    }
                    ASSERT_TRUE(replaced.HoldsText(start, text));
                }
        }
    }
}

TEST(CdsStorage, ACellHoldsATextExactlyWhereItsTextIsThatTextInEveryLayout) {
    struct Case {
        const char *name;
        int size;
        std::vector<Cell> cells;
    };
    const std::vector<Case> cases = {
        {"flags", 1, {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral(""), std::nullopt, QStringLiteral("я")}},
        {"a byte a character", 12, {QStringLiteral("код"), QStringLiteral("кот"), QStringLiteral("ко"), QStringLiteral("код "), QStringLiteral(""), std::nullopt, QStringLiteral("1")}},
        {"utf-16", 12, {QStringLiteral("Ωмега"), QStringLiteral("код"), QStringLiteral("Ωмег"), QStringLiteral(""), std::nullopt, QStringLiteral("0")}},
    };
    const QStringList texts = {QStringLiteral("1"), QStringLiteral("0"), QString(), QStringLiteral("10"), QStringLiteral("я"),
                               QStringLiteral("код"), QStringLiteral("Код"), QStringLiteral("код "), QStringLiteral("ко"),
                               QStringLiteral("Ωмега"), QStringLiteral("Ωмег")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Col column(FieldType::String, c.size);
        for (const Cell &cell : c.cells) column.Append(TextValue(cell));
        TextBuffer buf;
        for (std::size_t r = 0; r < c.cells.size(); ++r)
            for (const QString &text : texts) {
                SCOPED_TRACE(text.toStdString());
                const bool holds = c.cells[r] && column.Text(r, buf) == QStringView(text);
                EXPECT_EQ(holds, c.cells[r] && *c.cells[r] == text) << r;
                EXPECT_EQ(column.HoldsText(r, text), holds) << r;
                EXPECT_EQ(column.SameCell(r, Value(text)), holds) << r;
            }
    }
}

TEST(CdsStorage, TextsReplacedInPlaceOrAtTheEndWidenWhenNeeded) {
    // (row, new text): shorter texts are written over the old one, longer ones at the end
    const std::vector<std::pair<std::size_t, Cell>> edits = {
        {0, QStringLiteral("аб")},       {1, QStringLiteral("длинный текст")}, {2, std::nullopt}, {3, QStringLiteral("ок")},
        {0, QStringLiteral("a日b")},     // in place, a character beyond the code after one that fits
        {1, QStringLiteral("ещё")},       {2, QStringLiteral("вновь")},
    };
    Col narrow(FieldType::String, 40), wide(FieldType::String, 40);
    wide.WidenText();
    std::vector<Value> cells;
    for (const QString &s : {QStringLiteral("абвгд"), QStringLiteral("x"), QStringLiteral("ёж"), QStringLiteral("")}) {
        narrow.Append(Value(s));
        wide.Append(Value(s));
        cells.push_back(Value(s));
    }
    for (const auto &[row, text] : edits) {
        SCOPED_TRACE(row);
        narrow.Set(row, TextValue(text));
        wide.Set(row, TextValue(text));
        cells[row] = TextValue(text);
        ExpectSameAnswers(narrow, wide, cells);
    }
    EXPECT_TRUE(narrow.wideText);
    narrow.CompactPool();
    ExpectSameAnswers(narrow, wide, cells);

    // compacting a one-byte pool, and cells copied between the layouts
    Col small(FieldType::String, 40);
    for (int i = 0; i < 3000; ++i) small.Append(Value(QStringLiteral("строка %1").arg(i)));
    for (int i = 0; i < 3000; ++i) small.Set(std::size_t(i), Value(QStringLiteral("новая строка номер %1").arg(i)));
    EXPECT_FALSE(small.wideText);
    Col copy(FieldType::String, 40);
    copy.WidenText();
    for (std::size_t r = 0; r < small.rows; ++r) copy.AppendCellOf(small, r);
    Col back(FieldType::String, 40), same(FieldType::String, 40);
    for (std::size_t r = 0; r < copy.rows; ++r) back.AppendCellOf(copy, r), same.AppendCellOf(small, r);
    same.AppendNull();
    EXPECT_FALSE(back.wideText);
    EXPECT_FALSE(same.wideText);
    TextBuffer b1, b2;
    for (std::size_t r = 0; r < small.rows; ++r) {
        ASSERT_EQ(small.Text(r, b1).toString(), QStringLiteral("новая строка номер %1").arg(r));
        ASSERT_EQ(copy.Text(r, b1).toString(), back.Text(r, b2).toString());
        ASSERT_EQ(same.Text(r, b1).toString(), back.Text(r, b2).toString());
    }
    EXPECT_TRUE(same.IsNull(small.rows));
}

TEST(CdsStorage, IntegersOf32BitsWidenOnTheFirstLargerNumber) {
    constexpr qint64 kMax = std::numeric_limits<qint32>::max(), kMin = std::numeric_limits<qint32>::min();
    struct Case {
        const char *name;
        std::vector<std::optional<qint64>> values;
        bool wide;
    };
    const std::vector<Case> cases = {
        {"within 32 bits", {0, -1, kMax, kMin, std::nullopt, 7}, false},
        {"one above", {5, std::nullopt, kMax + 1, -3}, true},
        {"one below first", {kMin - 1, 1, std::nullopt}, true},
        {"64-bit extremes", {2, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Col narrow(FieldType::Integer), wide(FieldType::Integer);
        wide.WidenInt();
        std::vector<Value> cells;
        for (const auto &v : c.values) {
            const Value value = v ? Value(*v) : Value();
            narrow.Append(value);
            wide.Append(value);
            cells.push_back(value);
            ExpectSameAnswers(narrow, wide, cells);
        }
        EXPECT_EQ(narrow.wideInt, c.wide);
    }
    // a larger number written over a row, and copied from another column
    Col col(FieldType::Integer), ref(FieldType::Integer);
    ref.WidenInt();
    std::vector<Value> cells;
    for (int i = 0; i < 100; ++i) {
        const Value v = i % 9 ? Value(qint64(i) * 1000) : Value();
        col.Append(v), ref.Append(v), cells.push_back(v);
    }
    col.Set(50, Value(qint64(1) << 40));
    ref.Set(50, Value(qint64(1) << 40));
    cells[50] = Value(qint64(1) << 40);
    EXPECT_TRUE(col.wideInt);
    ExpectSameAnswers(col, ref, cells);
    Col copy(FieldType::Integer);
    for (std::size_t r = 0; r < ref.rows; ++r) copy.AppendCellOf(ref, r);
    ExpectSameAnswers(copy, ref, cells);
    Col into(FieldType::Integer);
    for (int i = 0; i < 100; ++i) into.Append(Value(0));
    for (std::size_t r = 0; r < ref.rows; ++r) into.SetCellOf(r, ref, r);
    ExpectSameAnswers(into, ref, cells);
    // a column dropping its last row keeps the others
    col.DropLast(), cells.pop_back();
    EXPECT_EQ(col.Get(98), cells[98]);
    EXPECT_EQ(col.Get(50), cells[50]);
}

TEST(CdsStorage, SetsWriteTheSameFileWhicheverLayoutTheirColumnsTook) {
    // two sets of the same rows: the second one took a text beyond the code and a number
    // beyond 32 bits (then dropped them), so its columns are UTF-16 and 64-bit
    QTemporaryDir dir;
    const FieldDefs defs = {{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 30},
                            {"NOTE_", FieldType::Memo}, {"F_", FieldType::String, 1}};
    auto fill = [&](ClientDataSet &set, bool widen) {
        set.SetFieldDefs(defs);
        set.CreateDataSet();
        for (int i = 0; i < 50; ++i) {
            set.Append();
            set.SetValue(0, i % 3 ? Value(i * 1000) : Value());
            if (i % 4) set.SetValue(1, QStringLiteral("Запись «%1» & <ещё> ё").arg(i));
            set.SetValue(2, QStringLiteral("строка\nвторая %1\tконец").arg(i));
            set.SetValue(3, i % 2 ? "1" : "0");
            set.Post();
            if (widen && i == 20) {
                set.Append();
                set.SetValue(0, qint64(1) << 40);
                set.SetValue(1, QStringLiteral("日本"));
                set.SetValue(2, QStringLiteral("Ω"));
                set.Post();
                set.Delete();
            }
        }
        set.MergeChangeLog();
    };
    ClientDataSet narrow, wide;
    fill(narrow, false);
    fill(wide, true);
    ASSERT_EQ(narrow.RecordCount(), wide.RecordCount());
    EXPECT_LT(narrow.MemoryBytes(), wide.MemoryBytes());
    narrow.SaveToFile(dir.filePath("a.cds"));
    wide.SaveToFile(dir.filePath("b.cds"));
    const QByteArray bytes = ReadBytes(dir.filePath("a.cds"));
    EXPECT_TRUE(bytes == ReadBytes(dir.filePath("b.cds")));
    ClientDataSet loaded;
    loaded.LoadFromFile(dir.filePath("b.cds"));
    loaded.SaveToFile(dir.filePath("c.cds"));
    EXPECT_TRUE(bytes == ReadBytes(dir.filePath("c.cds")));
    // filters, searches and orders over one-byte texts
    loaded.SetFilter(QStringLiteral("NAME_ = \"Запись «13» & <ещё> ё\""));
    loaded.SetFiltered(true);
    EXPECT_EQ(Column(loaded, "ID_"), QStringList{"13000"});
    loaded.SetFiltered(false);
    EXPECT_TRUE(loaded.Locate(QStringLiteral("NAME_"), {Value(QStringLiteral("запись «7» & <ЕЩЁ> Ё"))}, LocateCaseInsensitive));
    EXPECT_EQ(loaded.FieldByName(u"ID_")->AsString(), QStringLiteral("7000"));
    loaded.SetIndexFieldNames(QStringLiteral("NAME_"));
    EXPECT_TRUE(loaded.FindKey({Value(QStringLiteral("Запись «10» & <ещё> ё"))}));
    EXPECT_EQ(loaded.FieldByName(u"ID_")->AsString(), QStringLiteral("10000"));
}

namespace {

// Rows given cell by cell: the first packet whole, the second fails in the middle of a row,
// by a cell that does not convert or by the reader's own error.
class CellProvider : public Provider {
public:
    explicit CellProvider(bool readerFails) : m_readerFails(readerFails) {}
    FieldDefs OpenStatement(const QString &) override {
        m_packet = 0;
        return {{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 20}, {"D_", FieldType::Date},
                {"S_", FieldType::Float}};
    }
    bool Fetch(int, RowSink &sink) override {
        ColumnSink *cells = sink.Columns();
        if (!cells) throw Error(QStringLiteral("no cells"));
        static const auto table = [] {
            std::array<char16_t, 256> t{};
            for (int i = 0; i < 256; ++i) t[std::size_t(i)] = char16_t(i);
            return t;
        }();
        if (m_packet++ == 0) {
            cells->PutInt(1), cells->PutCodedText("caf\xE9", 4, table.data()), cells->PutJulianDay(2460000),
                cells->PutInt(7);  // an integer into the float column: converted
            cells->EndRow();
            cells->PutValue(Value(qint64(1) << 40)), cells->PutNull();  // the rest of the row null
            cells->EndRow();
            return true;
        }
        cells->PutInt(3), cells->PutCodedText("abc", 3, table.data());
        if (m_readerFails) throw Error(QStringLiteral("чтение прервано"));
        cells->PutCodedText("x", 1, table.data());  // a text for the date column: refused
        cells->EndRow();
        return false;
    }
    void ApplyRecord(const Delta &, const DeltaRecord &) override {}

private:
    bool m_readerFails;
    int m_packet = 0;
};

}  // namespace

TEST(CdsStorage, RowsGivenCellByCellLeaveNoHalfRowWhenTheyFail) {
    for (const bool readerFails : {false, true}) {
        SCOPED_TRACE(readerFails);
        CellProvider provider(readerFails);
        ClientDataSet set;
        set.SetProvider(&provider);
        set.SetPacketRecords(2);
        set.Open();
        EXPECT_THROW(set.Last(), Error);
        ASSERT_EQ(set.RecordCount(), 2);
        set.First();
        EXPECT_EQ(set.GetValue(0), Value(1));
        EXPECT_EQ(set.GetValue(1), Value(QStringLiteral("café")));
        EXPECT_EQ(set.GetValue(2), Value::fromJulianDay(2460000));
        EXPECT_EQ(set.GetValue(3), Value(7.0));
        set.Next();
        EXPECT_EQ(set.GetValue(0), Value(qint64(1) << 40));
        for (int c = 1; c < 4; ++c) EXPECT_TRUE(set.GetValue(c).isNull()) << c;
        // the columns stay of one length: a new record gets its own cells
        set.Append();
        set.SetValue(0, 5), set.SetValue(1, QStringLiteral("новая")), set.SetValue(3, 2.5);
        set.Post();
        set.Last();
        EXPECT_EQ(set.GetValue(0), Value(5));
        EXPECT_EQ(set.GetValue(1), Value(QStringLiteral("новая")));
        EXPECT_TRUE(set.GetValue(2).isNull());
        EXPECT_EQ(set.GetValue(3), Value(2.5));
    }
}
