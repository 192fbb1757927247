// Typed entry, number formats and formula evaluation of the workbook engine.
#include "platform/workbook/uF1Book.h"
#include "fuzz/hostile/HostileText.h"
#include "platform/limits/uNestingDepth.h"
#include "platform/limits/uWorkCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// One row of the typed-entry table. Number is compared only when Kind is Number. Text serves two
// purposes: for a Text row it is the expected cell value, and for another kind a non-null Text is
// the formula expected back without its "=", as in the row "=1+2*3", which checks both the value 7
// and the formula "1+2*3".
struct EntryCase {
    const char* Entry;
    bool Russian;
    F1::ValueKind Kind;
    double Number;
    const char* Text;       // expected text value (Text kind) or formula text (formulas)
};

class F1EntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(F1EntryTest, RecognisesTypedEntry)
{
    const EntryCase& c = GetParam();
    TF1Book61 book;
    // The separators must be in place before the entry, because they decide how it is read:
    // "1234.5" becomes the number 1234.5 under the C separators but stays text under the Russian
    // ones.
    book.SetSeparators(c.Russian ? TF1Separators::Russian() : TF1Separators::C());
    book.SetEntryRC(2, 3, QString::fromUtf8(c.Entry));
    // CellValue takes the sheet first, then row and column, so this reads the cell just entered on
    // sheet 1.
    const TF1CellValue v = book.CellValue(1, 2, 3);
    EXPECT_EQ(v.Kind, c.Kind) << c.Entry;
    // Dates arrive here as day serials with the time as a fraction of a day: 05.03.2024 is 45356,
    // and 10:30 adds 10.5 / 24 = 0.4375.
    if (c.Kind == F1::ValueKind::Number)
        EXPECT_DOUBLE_EQ(v.Number, c.Number) << c.Entry;
    if (c.Kind == F1::ValueKind::Text)
        EXPECT_EQ(v.Text, QString::fromUtf8(c.Text));
    if (c.Text && c.Kind != F1::ValueKind::Text)
        EXPECT_EQ(book.FormulaRC(2, 3), QString::fromUtf8(c.Text));
}

// The date rows pair valid dates with near misses. 29.02.2024 is a leap day and gives 45351, five
// days before 05.03.2024, while 29.02.2023, a zero day, month 13 and year 0000 stay text exactly
// as typed. One-digit days, two-digit years and surrounding spaces are accepted. A leading
// apostrophe forces text and is dropped from the value, so "'123" gives "123".
INSTANTIATE_TEST_SUITE_P(
    Table, F1EntryTest,
    ::testing::Values(
        EntryCase{"1234,5", true, F1::ValueKind::Number, 1234.5, nullptr},
        EntryCase{"1 234,5", true, F1::ValueKind::Number, 1234.5, nullptr},
        EntryCase{"-0,25", true, F1::ValueKind::Number, -0.25, nullptr},
        EntryCase{"1234.5", true, F1::ValueKind::Text, 0, "1234.5"},   // "." is no decimal point for a Russian user
        EntryCase{"1234.5", false, F1::ValueKind::Number, 1234.5, nullptr},
        EntryCase{"1,234.5", false, F1::ValueKind::Number, 1234.5, nullptr},
        EntryCase{"1,23", false, F1::ValueKind::Text, 0, "1,23"},      // a thousands separator needs three digits
        EntryCase{"15%", true, F1::ValueKind::Number, 0.15, nullptr},
        EntryCase{"05.03.2024", true, F1::ValueKind::Number, 45356, nullptr},
        EntryCase{"31.02.2024", true, F1::ValueKind::Text, 0, "31.02.2024"},
        EntryCase{"29.02.2024", true, F1::ValueKind::Number, 45351, nullptr},
        EntryCase{"29.02.2023", true, F1::ValueKind::Text, 0, "29.02.2023"},
        EntryCase{"00.03.2024", true, F1::ValueKind::Text, 0, "00.03.2024"},
        EntryCase{"05.13.2024", true, F1::ValueKind::Text, 0, "05.13.2024"},
        EntryCase{"05.03.0000", true, F1::ValueKind::Text, 0, "05.03.0000"},
        EntryCase{"0a.03.2024", true, F1::ValueKind::Text, 0, "0a.03.2024"},
        EntryCase{"5.3.2024", true, F1::ValueKind::Number, 45356, nullptr},
        EntryCase{"05.03.24", true, F1::ValueKind::Number, 45356, nullptr},
        EntryCase{" 05.03.2024 ", true, F1::ValueKind::Number, 45356, nullptr},
        EntryCase{"05.03.2024 10:30", true, F1::ValueKind::Number, 45356.4375, nullptr},
        EntryCase{"=1+2*3", true, F1::ValueKind::Number, 7, "1+2*3"},
        EntryCase{"'123", true, F1::ValueKind::Text, 0, "123"},
        EntryCase{"Итого", true, F1::ValueKind::Text, 0, "Итого"},
        EntryCase{"12abc", false, F1::ValueKind::Text, 0, "12abc"}));

TEST(F1Entry, DateGetsDateFormatAndEntryRoundTrips)
{
    TF1Book61 book;
    book.SetSeparators(TF1Separators::Russian());
    book.SetEntryRC(1, 1, QStringLiteral("05.03.2024"));
    // The shown text proves that the entry also set a date format on the cell; the bare value
    // would read 45356.
    EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("05.03.2024"));
    EXPECT_EQ(book.EntryRC(1, 1), QStringLiteral("05.03.2024"));
    book.SetEntryRC(1, 2, QStringLiteral("0,1"));
    EXPECT_EQ(book.EntryRC(1, 2), QStringLiteral("0,1"));
    // Feeding a cell's own entry text back must not change its value. This holds only if EntryRC
    // writes with the book's separators: "0.1" typed under the Russian ones would turn into text.
    book.SetEntryRC(1, 2, book.EntryRC(1, 2));
    EXPECT_DOUBLE_EQ(book.NumberRC(1, 2), 0.1);
}

// A typed date takes the date format onto the format of its own cell, whatever cell took one
// before: a wrapped cell stays wrapped, a plain one plain, a time keeps its time format, and a
// changed default font reaches the dates typed after it.
TEST(F1Entry, DatesTakeTheDateFormatOntoTheirOwnCellsFormat)
{
    TF1Book61 book;
    book.SetSeparators(TF1Separators::Russian());
    // Rows 2 and 5 are wrapped before a date is typed, so the entry has an existing format to
    // build on. SetWordWrap works on the current selection, hence the selection first.
    for (const int row : {2, 5}) {
        book.SetSelection(row, 1, row, 1);
        book.SetWordWrap(true);
    }
    struct TCase {
        int Row;
        const char* Entry;
        bool Wrapped;
        const char* Format;
    };
    // Plain and wrapped rows alternate for the same date format: row 2 follows a plain date, row 3
    // a wrapped one, and rows 4 and 5 repeat this with a time. A date format carried over whole
    // from the previous cell would show up as a wrong wrap flag in the next row.
    const TCase cases[] = {{1, "05.03.2024", false, "dd.mm.yyyy"},       {2, "05.03.2024", true, "dd.mm.yyyy"},
                           {3, "06.03.2024", false, "dd.mm.yyyy"},       {4, "05.03.2024 10:30", false, "dd.mm.yyyy hh:mm"},
                           {5, "05.03.2024 10:30", true, "dd.mm.yyyy hh:mm"}, {6, "07.03.2024", false, "dd.mm.yyyy"}};
    for (const TCase& c : cases) {
        book.SetEntryRC(c.Row, 1, QString::fromUtf8(c.Entry));
        // Looked up after the entry, since typing the date is what changes the cell's number
        // format.
        const TF1Format& format = book.CellFormat(book.Sheet(), c.Row, 1);
        EXPECT_EQ(format.NumberFormat, QString::fromUtf8(c.Format)) << c.Entry << " in row " << c.Row;
        EXPECT_EQ(format.WordWrap, c.Wrapped) << c.Entry << " in row " << c.Row;
        EXPECT_EQ(book.EntryRC(c.Row, 1), QString::fromUtf8(c.Entry)) << c.Row;
    }
    const QString before = book.CellFormat(book.Sheet(), 1, 1).Font.Name;
    // Picks whichever name differs from the current one, so the default font really changes
    // whatever the book started with.
    book.SetDefaultFontName(before == QStringLiteral("Courier New") ? QStringLiteral("Arial") : QStringLiteral("Courier New"));
    book.SetEntryRC(7, 1, QStringLiteral("08.03.2024"));
    // Row 8 is never written, so it shows what an untouched cell looks like after the change; the
    // new date in row 7 must have the same font.
    EXPECT_EQ(book.CellFormat(book.Sheet(), 7, 1).Font.Name, book.CellFormat(book.Sheet(), 8, 1).Font.Name);
    EXPECT_EQ(book.CellFormat(book.Sheet(), 7, 1).NumberFormat, QStringLiteral("dd.mm.yyyy"));
}

TEST(F1Entry, TextFormatKeepsDigitsAsText)
{
    TF1Book61 book;
    book.SetSelection(1, 1, 1, 1);
    // The text format has to be on the cell before the entry. It makes "000123" a text, so the
    // leading zeros survive, where a number would keep only the value 123.
    book.SetNumberFormat(QStringLiteral("@"));
    book.SetEntryRC(1, 1, QStringLiteral("000123"));
    EXPECT_EQ(book.TypeRC(1, 1), F1::ValueKind::Text);
    EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("000123"));
}

// One format and value with the text expected under each of the two separator sets. In Ru an
// underscore stands for the no-break space, which could not be told from a plain space in the
// table.
struct FormatCase {
    const char* Format;
    double Value;
    const char* Ru;   // with "," decimal and no-break space thousands
    const char* C;    // with "." decimal and "," thousands
};

class F1NumberFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(F1NumberFormatTest, FormatsWithGivenSeparators)
{
    const FormatCase& c = GetParam();
    TF1NumberFormat f(QString::fromUtf8(c.Format));
    // Only underscores become U+00A0; plain spaces stay as they are. That keeps apart the
    // thousands separator of "1_234_567,89" and the literal space that the format "# ##0" puts
    // into "1 234".
    EXPECT_EQ(f.FormatNumber(c.Value, TF1Separators::Russian()).Text, QString::fromUtf8(c.Ru).replace(u'_', QChar(0x00A0)))
        << c.Format << " " << c.Value;
    EXPECT_EQ(f.FormatNumber(c.Value, TF1Separators::C()).Text, QString::fromUtf8(c.C)) << c.Format << " " << c.Value;
    // Source must give back the format as it was passed in, even after numbers have been formatted
    // with it.
    EXPECT_EQ(f.Source(), QString::fromUtf8(c.Format));
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Each comma at the end of the digits
// divides by a thousand, so "#,##0,," turns 1234567890 into 1234.56789 and shows 1,235. With
// several sections, a negative number takes the second and zero the third: "0.00;(0.00);\"-\";@"
// shows -2 as (2.00) and 0 as a dash. "#.##" drops the zero before the decimal point.
INSTANTIATE_TEST_SUITE_P(
    Table, F1NumberFormatTest,
    ::testing::Values(
        FormatCase{"General", 1234.5, "1234,5", "1234.5"},
        FormatCase{"General", 1.0 / 3, "0,333333333", "0.333333333"},
        FormatCase{"General", 123456789012.0, "1,23457E+11", "1.23457E+11"},
        FormatCase{"0", 2.5, "3", "3"},
        FormatCase{"0", -2.5, "-3", "-3"},
        FormatCase{"0.00", 1234.567, "1234,57", "1234.57"},
        FormatCase{"0.00", 0.005, "0,01", "0.01"},
        FormatCase{"#,##0.00", 1234567.891, "1_234_567,89", "1,234,567.89"},
        FormatCase{"#,##0.00;-[Red]#,##0.00", -1234.5, "-1_234,50", "-1,234.50"},
        FormatCase{"#,##0.00;-[Red]#,##0.00", 0, "0,00", "0.00"},
        FormatCase{"#,##0,", 1234567, "1_235", "1,235"},
        FormatCase{"#,##0,,", 1234567890, "1_235", "1,235"},
        FormatCase{"0.0%", 0.125, "12,5%", "12.5%"},
        FormatCase{"#,##0.00\" руб.\"", 15, "15,00 руб.", "15.00 руб."},
        FormatCase{"0.00;(0.00);\"-\";@", 0, "-", "-"},
        FormatCase{"0.00;(0.00);\"-\";@", -2, "(2,00)", "(2.00)"},
        FormatCase{"# ##0", 1234, "1 234", "1 234"},
        FormatCase{"dd.mm.yyyy", 45356, "05.03.2024", "05.03.2024"},
        FormatCase{"d mmmm yyyy", 45356, "5 Март 2024", "5 Март 2024"},
        FormatCase{"hh:mm", 0.75, "18:00", "18:00"},
        FormatCase{"#.##", 0.5, ",5", ".5"}));

TEST(F1NumberFormat, TextSectionDecoratesTexts)
{
    // The fourth section applies to texts, with "@" replaced by the text itself, so "abc" comes
    // out between the two quoted brackets.
    TF1NumberFormat f(QStringLiteral("0;-0;0;\"<\"@\">\""));
    EXPECT_EQ(f.FormatText(QStringLiteral("abc")).Text, QStringLiteral("<abc>"));
    // The colour belongs to the section that was chosen: -5 takes the second one and so reports
    // red as 0xFF0000.
    TF1NumberFormat red(QStringLiteral("0;[Red]-0"));
    EXPECT_EQ(red.FormatNumber(-5, TF1Separators::C()).Color, 0xFF0000u);
}

// Numbers of one shape are written with the same characters in the same places, their digits
// aside (the widths of a column's numbers are taken by shape): checked for every value of a table
// that holds the steps where rounding adds a digit or drops the sign, in formats that fix the look
// and in formats that leave it open (these give no shape).
TEST(F1NumberFormat, NumbersOfOneShapeDifferOnlyInTheirDigits)
{
    std::vector<double> values = {0, -0.0, 0.001, -0.001, 0.004999, 0.005, -0.005, 0.0051, 0.05, 0.5, -0.5, 0.49999,
                                  0.995, 0.9949, 0.9951, 1, 9.994, 9.995, 9.996, 9.9999, 10, 99.5, 99.49, 99.995,
                                  999.9995, 1000, 99999.995, 123456.789, -123456.789, 1e14, 99999999999999.0, 1e14, 1e15, 1e300,
                                  -1e-300, 0.125, 2.675, 1234.5, -1234.5};
    // A fixed seed makes the 4000 pseudo-random values the same in each run, so a failure can be
    // repeated. The multiplication relies on unsigned arithmetic wrapping around.
    unsigned seed = 12345;
    for (int k = 0; k < 4000; ++k) {
        seed = seed * 1103515245u + 12345u;
        const double mantissa = double(seed % 1000003u) / 1000.0;
        // The mantissa runs from 0 to 1000.002 and the exponent from -6 to 6, which spreads the
        // values over many digit counts. A remainder of 123456 gives 123.456, and an exponent of 1
        // makes it 1234.56.
        double v = mantissa * std::pow(10.0, int(seed >> 20) % 13 - 6);
        values.push_back(seed & 0x10 ? -v : v);
    }
    // Maps the digits 1 to 9 to 0 and leaves signs, separators and literals alone, so texts can be
    // compared by layout: "12.50" becomes "00.00" and "(2.00)" becomes "(0.00)".
    auto digitsAsZero = [](QString text) {
        for (QChar& ch : text)
            if (ch >= u'1' && ch <= u'9')
                ch = u'0';
        return text;
    };
    struct Case {
        const char* format;
        bool shaped;   // the format fixes the look of its numbers
    };
    const Case cases[] = {{"0.00", true},       {"0", true},          {"0.000", true},        {"#,##0.00", true},
                          {"# ##0", true},      {"0.0%", true},       {"#,##0,", true},       {"00000.0", true},
                          {"#,##0.00;-[Red]#,##0.00", true},          {"0.00;(0.00);\"-\";@", true},
                          {"#,##0.00\" руб.\"", true},                {"0-0", true},          {"General", false},
                          {"@", false},         {"#.##", false},      {"0.0?", false},        {"dd.mm.yyyy", false},
                          {"0.00E+00", false},  {"[>100]0;0.0", false}};
    for (const Case& c : cases)
        for (const TF1Separators& sep : {TF1Separators::C(), TF1Separators::Russian()}) {
            SCOPED_TRACE(c.format);
            const TF1NumberFormat f(QString::fromUtf8(c.format));
            // Starts empty for each pair of format and separators. NumberShape is not told the
            // separators, so the same shape legitimately gives different characters under the
            // other set.
            std::map<uint32_t, QString> shapes;
            int shaped = 0;
            for (const double v : values) {
                const uint32_t shape = f.NumberShape(v);
                // Shape 0 means that the format does not fix the look of this number, so there is
                // nothing to compare.
                if (!shape)
                    continue;
                ++shaped;
                const QString text = digitsAsZero(f.FormatNumber(v, sep).Text);
                // The first text seen for a shape is kept, and emplace returns that same element
                // for later numbers of the shape, which must match it. In "0.00" the value 9.994
                // gives "0.00" after the digits are masked, but 9.996 rounds to 10.00 and gives
                // "00.00", so the two need different shapes.
                const auto [first, fresh] = shapes.emplace(shape, text);
                EXPECT_EQ(text, first->second) << v;
            }
            // Without this a NumberShape that returned 0 throughout would pass. A format that
            // fixes the look must give a shape to more than nine tenths of the values; the others
            // must give none at all.
            if (c.shaped)
                EXPECT_GT(shaped, int(values.size()) * 9 / 10);
            else
                EXPECT_EQ(shaped, 0);
        }
}

TEST(F1NumberFormat, DisplayHonoursZeroFlagAndLocalFormat)
{
    TF1Book61 book;
    book.SetSeparators(TF1Separators::Russian());
    book.SetNumberRC(1, 1, 0);
    book.SetNumberRC(1, 2, 1234.5);
    book.SetSelection(1, 2, 1, 2);
    // The local format is written with the user's separators and stored in the neutral form: the
    // space becomes "," and the comma becomes ".". Only the selected cell takes it, so the zero in
    // column 1 keeps its default format.
    book.SetNumberFormatLocal(QStringLiteral("# ##0,00"));
    EXPECT_EQ(book.NumberFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(book.TextRC(1, 2), QStringLiteral("1\u00A0234,50"));
    EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("0"));
    // The flag changes only what is shown: the zero that read "0" a line earlier now gives an
    // empty text.
    book.SetShowZeroValues(false);
    EXPECT_EQ(book.TextRC(1, 1), QString());
}

// One formula with its expected result. Number is compared for numbers and booleans, where 1 is
// true; Text is the displayed text for the other kinds, including error names such as #DIV/0!.
struct FormulaCase {
    const char* Formula;
    F1::ValueKind Kind;
    double Number;
    const char* Text;
};

class F1FormulaTest : public ::testing::TestWithParam<FormulaCase> {};

// A1..A3 = 1, 2, 3; B1 = "x"; B2 = 0; Лист 2!A1 = 10
TEST_P(F1FormulaTest, Evaluates)
{
    const FormulaCase& c = GetParam();
    TF1Book61 book;
    book.SetNumberRC(1, 1, 1);
    book.SetNumberRC(2, 1, 2);
    book.SetNumberRC(3, 1, 3);
    book.SetTextRC(1, 2, QStringLiteral("x"));
    book.SetNumberRC(2, 2, 0);
    book.InsertSheets(2, 1);
    book.SetSheetName(2, QStringLiteral("Лист 2"));
    book.SetNumberSRC(2, 1, 1, 10);
    // The name points at the first sheet by its default name, so these cases also depend on a new
    // book calling that sheet so.
    book.SetDefinedName(QStringLiteral("Итоги"), QStringLiteral("Лист1!$A$1:$A$3"));
    // E5 lies outside the cells filled above and outside column A, so SUM(A:A) does not include
    // its own formula. The case "=E5+1" uses the same cell to refer to itself.
    book.SetFormulaRC(5, 5, QString::fromUtf8(c.Formula));
    const TF1CellValue v = book.CellValue(1, 5, 5);
    // Stops the case on a wrong kind, since comparing the value would then say nothing; the
    // message shows what the cell displays instead.
    ASSERT_EQ(v.Kind, c.Kind) << c.Formula << " -> " << book.TextRC(5, 5).toStdString();
    if (c.Kind == F1::ValueKind::Number || c.Kind == F1::ValueKind::Bool)
        EXPECT_NEAR(v.Number, c.Number, 1e-12) << c.Formula;
    else
        EXPECT_EQ(book.TextRC(5, 5), QString::fromUtf8(c.Text)) << c.Formula;
}

// The sign binds tighter than the power, so -2^2 is (-2)^2 = 4. COUNT(A1:B3) finds 1, 2, 3 and the
// 0 in B2, skipping the text in B1 and the empty B3. ROUND must give 2.68 for 2.675 although the
// nearest double lies slightly below it. INT rounds down, so -1.5 gives -2. Broken syntax yields
// #NAME?, an unknown sheet #REF! and a self-reference #VALUE!.
INSTANTIATE_TEST_SUITE_P(
    Table, F1FormulaTest,
    ::testing::Values(
        FormulaCase{"=SUM(A1:A3)", F1::ValueKind::Number, 6, nullptr},
        FormulaCase{"=SUM(A:A)*2", F1::ValueKind::Number, 12, nullptr},
        FormulaCase{"=SUM(Итоги)", F1::ValueKind::Number, 6, nullptr},
        FormulaCase{"='Лист 2'!A1+$A$1", F1::ValueKind::Number, 11, nullptr},
        FormulaCase{"=-2^2", F1::ValueKind::Number, 4, nullptr},
        FormulaCase{"=2+3*4-6/3", F1::ValueKind::Number, 12, nullptr},
        FormulaCase{"=50%*A2", F1::ValueKind::Number, 1, nullptr},
        FormulaCase{"=ROUND(2.675,2)", F1::ValueKind::Number, 2.68, nullptr},
        FormulaCase{"=ROUND(-1.5,0)", F1::ValueKind::Number, -2, nullptr},
        FormulaCase{"=INT(-1.5)", F1::ValueKind::Number, -2, nullptr},
        FormulaCase{"=ABS(-3)+MIN(A1:A3)+MAX(A1:A3)", F1::ValueKind::Number, 7, nullptr},
        FormulaCase{"=IF(A1>0,\"да\",\"нет\")", F1::ValueKind::Text, 0, "да"},
        FormulaCase{"=IF(AND(A1=1,OR(A2=5,A3=3)),1,0)", F1::ValueKind::Number, 1, nullptr},
        FormulaCase{"=COUNT(A1:B3)", F1::ValueKind::Number, 4, nullptr},
        FormulaCase{"=AVERAGE(A1:A3)", F1::ValueKind::Number, 2, nullptr},
        FormulaCase{"=\"a\"&\"b\"&A1", F1::ValueKind::Text, 0, "ab1"},
        FormulaCase{"=A1<>A2", F1::ValueKind::Bool, 1, nullptr},
        FormulaCase{"=A1/B2", F1::ValueKind::Error, 0, "#DIV/0!"},
        FormulaCase{"=A1+B1", F1::ValueKind::Error, 0, "#VALUE!"},
        FormulaCase{"=НЕТТАКОЙ(A1)", F1::ValueKind::Error, 0, "#NAME?"},
        FormulaCase{"=НетИмени+1", F1::ValueKind::Error, 0, "#NAME?"},
        FormulaCase{"=Нет!A1", F1::ValueKind::Error, 0, "#REF!"},
        FormulaCase{"=SUM(A1:A3", F1::ValueKind::Error, 0, "#NAME?"},
        FormulaCase{"=((((", F1::ValueKind::Error, 0, "#NAME?"},
        FormulaCase{"=1+", F1::ValueKind::Error, 0, "#NAME?"},
        FormulaCase{"=\"abc", F1::ValueKind::Error, 0, "#NAME?"},
        FormulaCase{"=#REF!+1", F1::ValueKind::Error, 0, "#REF!"},
        FormulaCase{"=E5+1", F1::ValueKind::Error, 0, "#VALUE!"}));

TEST(F1Formula, NeverCrashesOnOddTexts)
{
    TF1Book61 book;
    // Besides cut-off references and stray brackets, the list holds 500 open brackets and 3000
    // minus signs, which strain a recursive parser, and 1e999, which exceeds the range of a
    // double.
    const QStringList texts = {QStringLiteral("=)))"), QStringLiteral("=A1:"), QStringLiteral("=$"), QStringLiteral("=ZZZ99999"),
                               QStringLiteral("='"), QStringLiteral("=SUM(,,)"), QString(QStringLiteral("=")).append(QString(500, u'(')),
                               QString(QStringLiteral("=")).append(QString(3000, u'-')).append(u'1'), QStringLiteral("=1e999"),
                               QStringLiteral("=IV65536+A0"), QStringLiteral("=[книга]Лист1!A1")};
    // The same cell is overwritten each time, so replacing one odd formula by the next is
    // exercised too. The results are not compared; getting through the loop is the test.
    for (const QString& t : texts) {
        book.SetEntryRC(1, 1, t);
        (void)book.TextRC(1, 1);
        (void)book.FormulaRC(1, 1);
    }
    SUCCEED();
}

// A formula of many text literals keeps each in its table once, found without comparing it
// with every literal before it (100,000 literals once took 14 s); brackets nest up to the
// readers' one limit, and a formula nested deeper is kept as the text it is.
TEST(F1Formula, ManyLiteralsAreStoredInStepWithTheirNumberAndNestingHasOneLimit)
{
    constexpr int n = 20000;
    TF1Book61 book;
    // The counter runs on from earlier work, so only the difference belongs to this formula.
    const quint64 before = limits::WorkDone(limits::TWork::NameComparisons);
    book.SetFormulaRC(1, 1, hostile::FormulaOfLiterals(n));
    // Allows one comparison per literal on average. Comparing each with those before it would take
    // 20000 * 19999 / 2 = 199,990,000.
    EXPECT_LE(limits::WorkDone(limits::TWork::NameComparisons) - before, quint64(n));
    const QString text = book.TextRC(1, 1);
    // The joined result is the numbers from 0 to 19999 in order; checking both ends shows that the
    // literals kept their places and that the last ones were not lost.
    EXPECT_TRUE(text.startsWith(QStringLiteral("0123456789101112"))) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("1999819999"))) << text.right(40).toStdString();

    const int limit = limits::TNestingDepth::MaxLevels;
    // One bracket fewer than MaxLevels must still evaluate, which guards against a limit that cuts
    // in too early.
    book.SetEntryRC(2, 1, u'=' + QString(limit - 1, u'(') + u'7' + QString(limit - 1, u')'));
    EXPECT_DOUBLE_EQ(book.NumberRC(2, 1), 7);
    // Far beyond the limit the cell must not yield a number, and reading 30000 brackets must not
    // exhaust the stack.
    book.SetEntryRC(3, 1, u'=' + QString(30000, u'(') + u'7' + QString(30000, u')'));
    EXPECT_NE(book.TypeRC(3, 1), F1::ValueKind::Number);
}

TEST(F1Formula, RecalculatesAutomaticallyAndSignalsEnd)
{
    TF1Book61 book;
    int ends = 0;
    QObject::connect(&book, &TF1Book61::EndRecalc, [&ends] { ++ends; });
    book.SetNumberRC(1, 1, 2);
    // SetFormulaRC also takes the formula without its "=". No recalculation is asked for in this
    // test: reading the cell after each change must already give the new result.
    book.SetFormulaRC(2, 1, QStringLiteral("A1*10"));
    EXPECT_DOUBLE_EQ(book.NumberRC(2, 1), 20);
    book.SetNumberRC(1, 1, 3);
    EXPECT_DOUBLE_EQ(book.NumberRC(2, 1), 30);
    // A lower bound, so additional recalculations are allowed, but the signal must have come at
    // least twice.
    EXPECT_GE(ends, 2);
}

TEST(F1Formula, LongChainAndCycleDoNotOverflow)
{
    TF1Book61 book;
    // Each cell refers to the one below it: evaluation must not recurse 20000 deep.
    const int n = 20000;
    book.SetNumberRC(n, 1, 1);
    // Filled from the bottom up, so each formula refers to a cell that already has its content.
    // The chain adds 1 in each of 19999 formulas to the 1 in the last row, which makes A1 equal to
    // 20000.
    for (int r = n - 1; r >= 1; --r)
        book.SetFormulaRC(r, 1, QStringLiteral("A%1+1").arg(r + 1));
    EXPECT_DOUBLE_EQ(book.NumberRC(1, 1), n);
    // The cycle closes only with the second formula. Reading B1 must then end in an error value
    // instead of following the references for ever.
    book.SetFormulaRC(1, 2, QStringLiteral("B2"));
    book.SetFormulaRC(2, 2, QStringLiteral("B1"));
    EXPECT_EQ(book.TypeRC(1, 2), F1::ValueKind::Error);
}

} // namespace

namespace {

// The format table tells whether any of its formats holds a prompt text: a new table does not,
// a format with one makes it so until the table is cleared, and the default format counts too.
TEST(F1Formats, TableKnowsWhetherAFormatHoldsAPromptText)
{
    TF1FormatTable table;
    EXPECT_FALSE(table.HoldsValidationTexts());
    TF1Format plain;
    plain.NumberFormat = QStringLiteral("0.00");
    table.Intern(plain);
    EXPECT_FALSE(table.HoldsValidationTexts());
    TF1Format prompted = plain;
    prompted.ValidationText = QStringLiteral("(ID=<_ID_>)");
    table.Intern(prompted);
    // Interning an equal format again must leave the answer as it was.
    table.Intern(prompted);
    EXPECT_TRUE(table.HoldsValidationTexts());
    table.Clear();
    EXPECT_FALSE(table.HoldsValidationTexts());
    // The table was just cleared, so the default format alone makes the answer true here, and
    // replacing that default makes it false again.
    table.SetDefault(prompted);
    EXPECT_TRUE(table.HoldsValidationTexts());
    table.SetDefault(plain);
    EXPECT_FALSE(table.HoldsValidationTexts());

    TF1Book61 book;
    EXPECT_FALSE(book.Formats().HoldsValidationTexts());
    // SetValidation acts on the selection; the check that follows shows that a prompt set through
    // the book reaches the format table the book uses.
    book.SetSelection(2, 2, 2, 2);
    book.SetValidation(QString(), QStringLiteral("(A=1)"));
    EXPECT_TRUE(book.Formats().HoldsValidationTexts());
}

// A row's cells are found by column whether the row is dense (a cell in every column from its
// first on, as a report's rows are) or has gaps, and cells written out of order keep the row sorted.
TEST(F1Cells, RowsDenseOrWithGapsFindAndPlaceEveryColumn)
{
    TF1Book61 book;
    // Both lists are out of order on purpose. The dense row starts at column 3, so columns 1 and 2
    // must be placed in front of a cell that is already there, and the row only becomes dense once
    // 4 fills the last hole.
    const int dense[] = {3, 1, 2, 5, 4};
    const int gaps[] = {9, 2, 200, 5, 7, 1, 3, 40};
    for (int c : dense)
        book.SetNumberRC(1, c, c);
    for (int c : gaps)
        book.SetNumberRC(2, c, c);
    // Written again: the cells found stay where they are.
    book.SetNumberRC(2, 7, 70);
    book.SetNumberRC(1, 1, 10);
    for (int row = 1; row <= 2; ++row) {
        const auto& written = row == 1 ? std::vector<int>(std::begin(dense), std::end(dense)) : std::vector<int>(std::begin(gaps), std::end(gaps));
        // Runs past the largest written column, 200, so lookups before, between and behind the
        // cells of the row with gaps are covered, as are those far behind the dense row's end.
        for (int c = 1; c <= 210; ++c) {
            const TF1CellValue v = book.CellValue(1, row, c);
            const bool there = std::find(written.begin(), written.end(), c) != written.end();
            ASSERT_EQ(v.Kind, there ? F1::ValueKind::Number : F1::ValueKind::Empty) << row << ' ' << c;
            if (there)
                EXPECT_EQ(v.Number, (row == 1 && c == 1) ? 10 : (row == 2 && c == 7) ? 70 : c) << row << ' ' << c;
        }
        // Sheets and rows are numbered from 1, but the Rows container is indexed from 0.
        const auto& cells = book.SheetData(1).Rows[size_t(row - 1)].Cells;
        // Equal sizes show that writing columns 7 and 1 a second time added no cell, and that
        // reading the empty columns above created none.
        ASSERT_EQ(cells.size(), written.size());
        // The comparison is strict, so it rules out two cells for one column as well as a wrong
        // order.
        for (size_t i = 1; i < cells.size(); ++i)
            EXPECT_LT(cells[i - 1].Col, cells[i].Col) << row;
    }
}

} // namespace
