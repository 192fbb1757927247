// The field reader: a key taken once reads on every row what GetFieldValue reads there, numbers
// straight from their cells and texts compared where they are kept included (null cells, fields of other types, a record being edited, a
// set opened again on other fields).
#include "DataFixture.h"

#include "core/data/uDnFieldReader.h"
#include "core/util/uMessageBox.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DataFixture;
using cds::Value;

namespace tDnFieldReader {

const QString kTable = QStringLiteral("ОТЧ.ТАБЛИЦА.ЧТЕНИЕ");
const QStringList kKeys = {QStringLiteral("_S_"), QStringLiteral("_N_"), QStringLiteral("_T_"), QStringLiteral("_F_")};

class DnFieldReader : public ::testing::Test
{
protected:
    void SetUp() override { ctx.AddTable(kTable, QStringLiteral("WORK0001"), 30); }
    void Structure(TDnDataSet& set, cds::FieldType amount, int textSize = 12)
    {
        set.ctClientDataSet1->Close();
        set.ctClientDataSet1->SetFieldDefs({{QStringLiteral("S_"), amount, amount == cds::FieldType::String ? textSize : 0},
                                            {QStringLiteral("N_"), cds::FieldType::Integer},
                                            {QStringLiteral("T_"), cds::FieldType::String, 12},
                                            {QStringLiteral("F_"), cds::FieldType::String, 1}});
        set.LoadStructureFromFieldDefs();
        set.ctClientDataSet1->CreateDataSet();
    }
    void Row(TDnDataSet& set, const Value& s, const Value& n, const Value& t, const Value& f)
    {
        set.Insert();
        const Value values[] = {s, n, t, f};
        for (int i = 0; i < 4; ++i)
            if (!values[i].isNull())
                set.SetFieldValue(kKeys[i], values[i]);
    }
    // Every key read by the reader as the set reads it on the current row.
    void ExpectAsTheSet(TDnDataSet& set, TDnFieldReader& reader, const char* where)
    {
        for (const QString& key : kKeys) {
            SCOPED_TRACE(std::string(where) + " " + key.toStdString());
            const TDnFieldReader::TKey k = reader.Key(key);
            const Value expected = set.GetFieldValue(key);
            const double number = reader.Number(k);
            EXPECT_EQ(std::signbit(number), std::signbit(expected.toDouble()));
            EXPECT_EQ(number, expected.toDouble());
            EXPECT_EQ(reader.Integer(k), expected.toInt());
            EXPECT_EQ(reader.Date(k), expected.toDate());
            const Value read = reader.Value(k);
            EXPECT_EQ(read.kind(), expected.kind());
            EXPECT_EQ(read.toString(), expected.toString());
            const QString text = expected.toString().trimmed();
            EXPECT_TRUE(reader.TextIs(k, text));
            EXPECT_FALSE(reader.TextIs(k, text + u'x'));
            EXPECT_EQ(reader.TextIs(k, QString()), text.isEmpty());
            for (const QChar c : {u',', u'.', u'-', u'0', u'т', u'\x01', u' ', u'ё', u'Ё', u'Ω', u'\x00A0'})
                EXPECT_EQ(reader.Contains(k, c), expected.toString().contains(c)) << QString(c).toStdString();
        }
    }
    // A row of each cell in the text column, walked with the reader's key of that column: `check`
    // gets the text the set gives on every row.
    template <class TCheck>
    void ForEachTextRow(const QList<Value>& cells, TCheck check)
    {
        TDnDataSet set(nullptr, kTable);
        Structure(set, cds::FieldType::Float);
        for (const Value& cell : cells) {
            Row(set, Value(), Value(), cell, Value());
            set.Post();
        }
        TDnFieldReader reader(set);
        const TDnFieldReader::TKey key = reader.Key(QStringLiteral("_T_"));
        set.First();
        int rows = 0;
        while (set.Fetch()) {
            ++rows;
            check(reader, key, set.GetFieldValue(QStringLiteral("_T_")).toString());
        }
        EXPECT_EQ(rows, cells.size());
    }
    void TearDown() override
    {
        for (const auto& asked : boxes->Asked())
            ADD_FAILURE() << asked.Text.toStdString();
        boxes.reset();
    }
    TTestContext ctx;
    TContextScope scope{&ctx};
    std::unique_ptr<TScriptedMessageBoxes> boxes = NewMessageBoxes();
};

TEST_F(DnFieldReader, KeysTakenOnceReadAsTheSetOnEveryRow)
{
    TDnDataSet set(nullptr, kTable);
    Structure(set, cds::FieldType::Float);
    Row(set, Value(1.25), Value(3), Value(QStringLiteral(" 2,5\x01 ")), Value(QStringLiteral("1")));
    set.Post();
    Row(set, Value(), Value(), Value(), Value());
    set.Post();
    Row(set, Value(-0.0), Value(-7), Value(QStringLiteral("текст")), Value(QStringLiteral("0")));
    set.Post();
    Row(set, Value(0.5), Value(0), Value(QString()), Value(QString()));
    set.Post();
    TDnFieldReader reader(set);
    set.First();
    int rows = 0;
    while (set.Fetch()) {
        ++rows;
        ExpectAsTheSet(set, reader, "stored row");
    }
    EXPECT_EQ(rows, 4);
    // a record being inserted is read from its edit buffer
    Row(set, Value(7.5), Value(2), Value(QStringLiteral("8")), Value());
    ExpectAsTheSet(set, reader, "inserted row");
    EXPECT_EQ(reader.Number(reader.Key(QStringLiteral("_S_"))), 7.5);
    set.Post();
    ExpectAsTheSet(set, reader, "posted row");
}

TEST_F(DnFieldReader, ASetOpenedAgainOnOtherFieldsHasItsKeysFoundAnew)
{
    TDnDataSet set(nullptr, kTable);
    Structure(set, cds::FieldType::Float);
    Row(set, Value(4.75), Value(1), Value(), Value());
    set.Post();
    TDnFieldReader reader(set);
    const TDnFieldReader::TKey amount = reader.Key(QStringLiteral("_S_"));
    set.First();
    EXPECT_EQ(reader.Number(amount), 4.75);
    // the amount now a text column: the number of its text
    Structure(set, cds::FieldType::String);
    Row(set, Value(QStringLiteral("12.5")), Value(1), Value(), Value());
    set.Post();
    set.First();
    ExpectAsTheSet(set, reader, "text amount");
    EXPECT_EQ(reader.Number(amount), 12.5);
}

// Days and whole numbers read straight from their cells as the set gives them: a day, a null day
// (the type's default day), whole numbers beyond 32 bits; and a null cell's text compared as the
// default of the field's type and size of the moment, the set opened again on a number, a day, a
// text and a text of one character in the same column.
TEST_F(DnFieldReader, DaysWholeNumbersAndNullTextsReadAsTheSetGivesThem)
{
    TDnDataSet set(nullptr, kTable);
    TDnFieldReader reader(set);
    const std::pair<cds::FieldType, int> amounts[] = {
        {cds::FieldType::Float, 0}, {cds::FieldType::Date, 0}, {cds::FieldType::String, 12}, {cds::FieldType::String, 1}};
    for (const auto& [amount, size] : amounts) {
        SCOPED_TRACE(int(amount) * 100 + size);
        Structure(set, amount, size);
        const Value day = amount == cds::FieldType::Date ? Value(QDate(2024, 2, 29)) : Value();
        Row(set, day, Value(qint64(5000000000)), Value(), Value());
        set.Post();
        Row(set, Value(), Value(qint64(-3000000000)), Value(QStringLiteral("т")), Value(QStringLiteral("1")));
        set.Post();
        Row(set, amount == cds::FieldType::Date ? Value(QDate(1900, 1, 1)) : Value(), Value(), Value(), Value());
        set.Post();
        set.First();
        int rows = 0;
        while (set.Fetch()) {
            ++rows;
            ExpectAsTheSet(set, reader, "row");
        }
        EXPECT_EQ(rows, 3);
    }
}

// A text compared where it is kept is compared as the set gives it, without blanks at its end
// and trimmed: spaces of other kinds (no-break, tab) at either end, a space inside, as many or
// fewer characters, a letter's case, characters of no byte in the column.
TEST_F(DnFieldReader, ATextComparedWhereItIsKeptIsTheSetsTrimmedText)
{
    const QString nbsp(QChar(0x00A0));
    const QStringList cells = {QStringLiteral("  код"), QStringLiteral("код  "), nbsp + QStringLiteral("код") + nbsp,
                               QStringLiteral("\tкод"), QStringLiteral("ко д"), QStringLiteral("Код"), QStringLiteral("код"),
                               QStringLiteral("ко"), QStringLiteral("Ωмега "), QStringLiteral(" 60.1"), QStringLiteral(" ко"),
                               QStringLiteral("ко") + nbsp};
    const QStringList texts = {QStringLiteral("код"), QStringLiteral("ко"), QStringLiteral("ко д"), QStringLiteral("Код"),
                               QStringLiteral("Ωмега"), QStringLiteral("60.1"), QStringLiteral("кодх"), QString(),
                               QStringLiteral(" ко"), QStringLiteral("ко") + nbsp};
    QList<Value> values;
    for (const QString& cell : cells)
        values << Value(cell);
    ForEachTextRow(values, [&](TDnFieldReader& reader, TDnFieldReader::TKey key, const QString& stored) {
        for (const QString& text : texts) {
            SCOPED_TRACE((stored.trimmed() + QStringLiteral(" / ") + text).toStdString());
            EXPECT_EQ(reader.TextIs(key, text), stored.trimmed() == text);
        }
    });
}

// The same where the column keeps a character a byte (every cell of it in windows-1251): a cell
// holding the text exactly is the text unless the text itself has a blank or a space at either
// end, which the set's text of the cell never has.
TEST_F(DnFieldReader, ATextOfOneByteCellsIsTheSetsTrimmedTextAlsoWhereTheCellHoldsItExactly)
{
    const QString tail = QStringLiteral("код") + QChar(0x01), nbsp(QChar(0x00A0));
    const QList<Value> cells = {Value(QStringLiteral("код")), Value(tail), Value(QStringLiteral("код ")), Value(QStringLiteral(" код")),
                                Value(QStringLiteral("ко")), Value(QStringLiteral("кот")), Value(nbsp + QStringLiteral("код")),
                                Value(QString()), Value()};
    const QStringList texts = {QStringLiteral("код"), tail, QStringLiteral("код "), QStringLiteral(" код"), QStringLiteral("ко"),
                               nbsp + QStringLiteral("код"), QString()};
    ForEachTextRow(cells, [&](TDnFieldReader& reader, TDnFieldReader::TKey key, const QString& stored) {
        for (const QString& text : texts) {
            SCOPED_TRACE((stored + QStringLiteral(" / ") + text).toStdString());
            EXPECT_EQ(reader.TextIs(key, text), stored.trimmed() == text);
        }
    });
}

// A character looked for where a text is kept is found as in the text the set gives: blanks at
// the end dropped, spaces inside and at the start kept, a null cell, characters of no byte.
TEST_F(DnFieldReader, ACharacterIsLookedForInTheSetsTextOfTheCell)
{
    const QList<Value> cells = {Value(QStringLiteral("Г\\000012")), Value(QStringLiteral("000012  ")), Value(QStringLiteral(" \\ ")),
                                Value(QStringLiteral("ко д  ")), Value(QStringLiteral("Ωмега\\")), Value(QString()), Value()};
    ForEachTextRow(cells, [](TDnFieldReader& reader, TDnFieldReader::TKey key, const QString& stored) {
        for (const QChar c : {u'\\', u'Г', u' ', u'Ω', u'д'}) {
            SCOPED_TRACE((stored + QStringLiteral(" / ") + c).toStdString());
            EXPECT_EQ(reader.Contains(key, c), stored.contains(c));
        }
    });
}

// Texts read in every state of the set as the set gives them: a record being edited (its new
// text not yet posted) and after the post, a record inserted, the rows changed in between, no
// record, a closed set (no fields); in a column keeping a character a byte and in one kept in UTF-16 (a
// character of no byte in it), with "ё", "Ё" and spaces of other kinds. The texts asked for are
// the same object asked again, the same object changed in place, another text of the same
// length, the text of another row.
TEST_F(DnFieldReader, TextsAreReadAsTheSetGivesThemInEveryState)
{
    enum class Act { Browse, Edit, Posted, Insert, Changed, Empty, Closed };
    const QString nbsp(QChar(0x00A0));
    const QString texts[] = {QStringLiteral("ёлка"), QStringLiteral("Ёлка"), QStringLiteral("ЁЖ"), QStringLiteral("ёж"),
                             QStringLiteral("Ωмега"), QStringLiteral("омега"), QStringLiteral("1"), QString()};
    for (const bool wide : {false, true}) {
        for (const Act act : {Act::Browse, Act::Edit, Act::Posted, Act::Insert, Act::Changed, Act::Empty, Act::Closed}) {
            SCOPED_TRACE(int(act) + (wide ? 100 : 0));
            TDnDataSet set(nullptr, kTable);
            Structure(set, cds::FieldType::String, 12);
            if (act != Act::Empty) {
                Row(set, Value(QStringLiteral("ёлка")), Value(1), Value(QStringLiteral(" ЁЖ") + nbsp), Value(QStringLiteral("1")));
                set.Post();
                Row(set, Value(wide ? QStringLiteral("Ωмега ") : QStringLiteral("омега ")), Value(2),
                    Value(nbsp + QStringLiteral("ёж")), Value(QStringLiteral("0")));
                set.Post();
            }
            TDnFieldReader reader(set);
            // the keys read on the first row (their texts kept), then the state changed
            set.First();
            ExpectAsTheSet(set, reader, "first row");
            QString asked = QString::fromUtf8("ёлка");
            const TDnFieldReader::TKey key = reader.Key(QStringLiteral("_S_"));
            EXPECT_EQ(reader.TextIs(key, asked), act != Act::Empty);
            switch (act) {
            case Act::Browse: set.Next(); break;
            case Act::Edit:
            case Act::Posted:
                set.Edit();
                set.SetFieldValue(QStringLiteral("_S_"), Value(QStringLiteral("Ёлка")));
                set.SetFieldValue(QStringLiteral("_T_"), Value(QStringLiteral("ёж ")));
                if (act == Act::Posted)
                    set.Post();
                break;
            case Act::Insert: Row(set, Value(QStringLiteral(" ЁЖ")), Value(3), Value(QStringLiteral("омега")), Value()); break;
            case Act::Changed:
                // the row read before changed and posted, the cursor where it was
                set.Edit();
                set.SetFieldValue(QStringLiteral("_S_"), Value(QStringLiteral("ёж")));
                set.Post();
                break;
            case Act::Empty: break;
            case Act::Closed: set.ctClientDataSet1->Close(); break;
            }
            if (act == Act::Closed) {
                // a closed set has no fields: the key is not found, as the set finds none
                EXPECT_ANY_THROW(set.GetFieldValue(QStringLiteral("_S_")));
                EXPECT_ANY_THROW(reader.TextIs(key, asked));
                EXPECT_ANY_THROW(reader.Contains(key, u'ё'));
                continue;
            }
            ExpectAsTheSet(set, reader, "after");
            for (const QString& k : kKeys) {
                const TDnFieldReader::TKey field = reader.Key(k);
                const QString value = set.GetFieldValue(k).toString().trimmed();
                for (const QString& text : texts) {
                    SCOPED_TRACE((k + QStringLiteral(": ") + value + QStringLiteral(" / ") + text).toStdString());
                    EXPECT_EQ(reader.TextIs(field, text), value == text);
                }
            }
            // the text asked for before, changed in place, and another of as many characters
            const QString value = set.GetFieldValue(QStringLiteral("_S_")).toString().trimmed();
            asked[0] = QChar(u'Ё');
            EXPECT_EQ(reader.TextIs(key, asked), value == asked);
            EXPECT_EQ(reader.TextIs(key, QString::fromUtf8("ёлкб")), value == QString::fromUtf8("ёлкб"));
            asked[0] = QChar(u'ё');
            EXPECT_EQ(reader.TextIs(key, asked), value == asked);
        }
    }
}

// Texts padded to their column's width (spaces, eight and more of them, a tab before them) are
// read as the set gives them, without the blanks at their end: compared, looked into, written.
TEST_F(DnFieldReader, TextsPaddedToTheirWidthAreReadWithoutTheirBlanks)
{
    const QString spaces(17, u' ');
    const QStringList cells = {QStringLiteral("ёлка") + spaces, QStringLiteral("ёлка\t") + spaces,
                               QStringLiteral("ёлка ёлка ёлка ёлка") + QString(8, u' '), QStringLiteral(" ") + spaces + spaces,
                               QStringLiteral("\x01") + spaces, QStringLiteral("ёлка ёлка ёлка ёлк\x01") + QString(7, u' ')};
    const QStringList texts = {QStringLiteral("ёлка"), QStringLiteral("ёлка ёлка ёлка ёлка"), QStringLiteral("ёлка ёлка ёлка ёлкб"),
                               QString(), QStringLiteral("ёлка ёлка ёлка ёлк")};
    TDnDataSet set(nullptr, kTable);
    Structure(set, cds::FieldType::String, 40);
    for (const QString& cell : cells) {
        Row(set, Value(cell), Value(), Value(), Value());
        set.Post();
    }
    TDnFieldReader reader(set);
    const TDnFieldReader::TKey key = reader.Key(QStringLiteral("_S_"));
    const cds::Field* field = set.ctClientDataSet1->FieldByName(QStringLiteral("S_"));
    set.First();
    int rows = 0;
    while (set.Fetch()) {
        ++rows;
        const QString value = set.GetFieldValue(QStringLiteral("_S_")).toString();
        SCOPED_TRACE(value.toStdString());
        for (const QString& text : texts)
            EXPECT_EQ(reader.TextIs(key, text), value.trimmed() == text) << text.toStdString();
        for (const QChar c : {u' ', u'\t', u'\x01', u'б'})
            EXPECT_EQ(reader.Contains(key, c), value.contains(c));
        QStringView text;
        QVarLengthArray<char16_t, 128> buffer;
        ASSERT_TRUE(TDnDataSet::FieldText(*field, text, buffer));
        EXPECT_EQ(text.toString(), value);
    }
    EXPECT_EQ(rows, cells.size());
}

} // namespace tDnFieldReader
