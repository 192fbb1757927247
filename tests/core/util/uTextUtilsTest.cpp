/*
 * Tests the text helpers with small inputs and exact results: replacing, padding, wrapping,
 * splitting, comparing, code pages, reversible encodings and link lists. The tests are independent
 * of each other, and many walk a table of cases and print the failing one. Positions and field
 * numbers count from 1, and a field or substring that is not there gives an empty text or 0. The
 * encodings are checked by a round trip and, beside that, by at least one fixed result.
 */
#include "core/util/uExceptions.h"
#include "core/util/uTextUtils.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(TextUtils, ReplaceAll)
{
    // Replacing goes on until the search text is gone, so even four spaces shrink to one.
    EXPECT_EQ(ReplaceAll(U("a  b   c    d"), U("  "), U(" ")), U("a b c d"));
    // The replacement contains the search text, so repeating would never end; the text is returned
    // unchanged, as it is for an empty search text.
    EXPECT_EQ(ReplaceAll(U("banana"), U("a"), U("aa")), U("banana"));
    EXPECT_EQ(ReplaceAll(U("banana"), U(""), U("x")), U("banana"));
    // A match that arises from a replacement counts too: "aab" becomes "ab" and then "b".
    EXPECT_EQ(ReplaceAll(U("aab"), U("ab"), U("b")), U("b"));
    EXPECT_EQ(ReplaceAll(U("x-y-z"), U("-"), U("+")), U("x+y+z"));
    EXPECT_EQ(ReplaceAll(QString(100000, u' '), U("  "), U(" ")), U(" "));
}

TEST(TextUtils, RepeatJoinAndLastPos)
{
    EXPECT_EQ(RepeatString(U("ab"), 3), U("ababab"));
    EXPECT_EQ(RepeatString(U("ab"), 0), QString());
    EXPECT_EQ(RepeatString(U("ab"), -2), QString());
    // The second argument follows each item, the last one included, so a comma remains at the end.
    EXPECT_EQ(JoinStringList(U("'"), U("',"), {U("a"), U("b")}), U("'a','b',"));
    // The last "ab" starts at the fifth character, counted from 1; 0 means not found.
    EXPECT_EQ(LastPos(U("ab"), U("xabyab")), 5);
    EXPECT_EQ(LastPos(U("q"), U("xabyab")), 0);
    const QStringList list{U("Один"), U("два")};
    EXPECT_TRUE(IsStringInList(U("два"), &list));
    EXPECT_FALSE(IsStringInList(U("один"), &list));
    EXPECT_FALSE(IsStringInList(U("два"), nullptr));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_FALSE(IntToBool(0));
    EXPECT_TRUE(IntToBool(-3));
}

TEST(TextUtils, ExtractEnclosedStrings)
{
    struct Case { const char* Text; QStringList Items; };
    // An inner opening bracket is dropped and the first closing one ends the item, so "[a[b]c]"
    // gives "ab" and the "c" lies outside. An item that is never closed is lost, while "[]" gives
    // an empty one.
    const Case cases[] = {
        {"[Top=10][Left=20]", {U("Top=10"), U("Left=20")}},
        {"x[a]y[b", {U("a")}},
        {"[a[b]c]", {U("ab")}},
        {"[]", {U("")}},
        {"  ", {}},
        {"]a]", {}},
    };
    for (const Case& c : cases) {
        // The old entry shows that the list is emptied first, even when nothing is found.
        QStringList list{U("old")};
        ExtractEnclosedStrings(U(c.Text), u'[', u']', list);
        EXPECT_EQ(list, c.Items) << c.Text;
    }
}

TEST(TextUtils, Padding)
{
    // The leading space is removed before the width is measured: "12" needs three zeros.
    EXPECT_EQ(PadLeft(U(" 12"), 5, U("0")), U("00012"));
    EXPECT_EQ(PadLeft(U("123456"), 3, U("0")), U("123"));
    // The fill is added in whole copies, so the result may exceed the width: one copy gives 3
    // characters, the second gives 5 instead of 4.
    EXPECT_EQ(PadLeft(U("1"), 4, U("ab")), U("abab1"));
    // An empty fill could never reach the width, so the text stays as it is.
    EXPECT_EQ(PadLeft(U("1"), 4, U("")), U("1"));
    EXPECT_EQ(PadRight(U(" ab "), 5, U("."), true), U("ab..."));
    // With false the leading space stays but the trailing one still goes: three characters and two
    // dots.
    EXPECT_EQ(PadRight(U(" ab "), 5, U("."), false), U(" ab.."));
    // Of three fill characters the odd one goes to the left.
    EXPECT_EQ(PadCenter(U("ab"), 5, U("*")), U("**ab*"));
    EXPECT_EQ(PadCenter(U("abcdef"), 4, U("*")), U("abcd"));
}

TEST(TextUtils, WrapText)
{
    // The first line with its comma is exactly 13 characters long, and the space at the break is
    // dropped.
    EXPECT_EQ(WrapText(U("Первая фраза, вторая фраза"), 13), U("Первая фраза,\nвторая фраза"));
    EXPECT_EQ(WrapText(U("  "), 5), QString());
    EXPECT_EQ(WrapText(U("abcdef"), 1), U("a\nb\nc\nd\ne\nf"));
    // A break after the hyphen is preferred even when it leaves a line of one character; the rest
    // has no break and is cut at the width.
    EXPECT_EQ(WrapText(U("-abcdef"), 3), U("-\nabc\ndef"));
    EXPECT_EQ(WrapText(U("abcdefgh"), 3), U("abc\ndef\ngh"));
    EXPECT_EQ(WrapText(U("short"), 10), U("short"));
    EXPECT_EQ(WrapText(U(" abc def "), 0), U("abc def"));
}

TEST(TextUtils, DelimitedFields)
{
    struct Case { const char* Text; int Index; const char* Field; };
    // The last field needs no closing delimiter, but a text without a delimiter has no fields at
    // all, so "abc" gives nothing even for index 1.
    const Case cases[] = {
        {"a;b;c;", 1, "a"}, {"a;b;c;", 2, "b"}, {"a;b;c;", 3, "c"}, {"a;b;c;", 4, ""},
        {"a;b;c", 3, "c"},  {"a;", 2, ""},      {";b", 1, ""},      {";b", 2, "b"},
        {"abc", 1, ""},     {"", 1, ""},        {"a;b", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDelimitedField(U(c.Text), c.Index, u';'), U(c.Field)) << c.Text << " " << c.Index;

    TDnStringArray array{U("old")};
    // This splitter stops at the first empty field, so "b" is lost, yet it returns true.
    // SplitToStringList below keeps empty fields in the middle.
    EXPECT_TRUE(SplitToStringArray(U("a;;b"), array, u';'));
    EXPECT_EQ(array, QStringList{U("a")});
    EXPECT_TRUE(SplitToStringArray(U("a;b;c;"), array, u';'));
    EXPECT_EQ(array, (QStringList{U("a"), U("b"), U("c")}));

    // A blank text gives no value rather than an empty list, so callers must check before they
    // dereference.
    EXPECT_FALSE(SplitToStringList(U("   "), u';').has_value());
    EXPECT_EQ(*SplitToStringList(U("a;b;"), u';'), (QStringList{U("a"), U("b")}));
    EXPECT_EQ(*SplitToStringList(U("a;;b"), u';'), (QStringList{U("a"), U(""), U("b")}));

    // With true a run of separators counts as one; with false the second word is the empty one
    // between the two spaces.
    EXPECT_EQ(ExtractSeparatedWord(U("a  b"), 2, u' ', true), U("b"));
    EXPECT_EQ(ExtractSeparatedWord(U("a  b"), 2, u' ', false), QString());
    EXPECT_EQ(ExtractSeparatedWord(U("a,b,c"), 3, u',', false), U("c"));
    EXPECT_EQ(ExtractSeparatedWord(U("a,b,c"), 4, u',', false), QString());
    EXPECT_EQ(ExtractSeparatedWord(U("a,b,c"), 0, u',', false), QString());
}

TEST(TextUtils, CompareByValueInRussianOrder)
{
    // Only the part after "=" is compared. By plain character codes the capital "Я" would come
    // before "а" and "ё" after "ж"; the expected results follow the alphabet instead.
    const QStringList list{U("1=Яблоко"), U("2=арбуз"), U("3=Арбуз"), U("4=арбуз"), U("5=ёж"), U("6=жук")};
    EXPECT_EQ(CompareByValue(list, 0, 1), 1);
    EXPECT_EQ(CompareByValue(list, 1, 0), -1);
    EXPECT_EQ(CompareByValue(list, 1, 3), 0);
    EXPECT_NE(CompareByValue(list, 1, 2), 0);
    EXPECT_EQ(CompareByValue(list, 4, 5), -1);
}

TEST(TextUtils, SpreadsheetColumnNames)
{
    // The letters count from 1 to 26 without a zero: 702 is 26 * 26 + 26, "ZZ", and 703 is 676 +
    // 26 + 1, "AAA".
    const std::pair<int, const char*> cases[] = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {78, "BZ"}, {702, "ZZ"}, {703, "AAA"}, {0, ""}};
    for (const auto& [column, name] : cases)
        EXPECT_EQ(SpreadsheetColumnName(column), U(name)) << column;
}

TEST(TextUtils, VersionComparison)
{
    struct Case { const char* A; const char* B; bool Newer; };
    // Parts are compared as numbers, so 10 is above 9 although its text sorts lower, and missing
    // parts count as zero. A text that is no version, "abc", counts as newer than 1.0.0.0.
    const Case cases[] = {
        {"1.0.10.0", "1.0.9.0", true}, {"1.0.9.0", "1.0.10.0", false}, {"1.0.9.0", "1.0.9.0", false},
        {"2", "1.9.9.9", true},        {"1.0", "1.0.0.0", false},       {"abc", "1.0.0.0", true},
        {"", "0.0.0.1", false},        {"1.0.0.1", "", true},           {"1.0.1000.0", "1.0.99.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionNewer(U(c.A), U(c.B)), c.Newer) << c.A << " " << c.B;
}

TEST(TextUtils, CodePages)
{
    // "Ё", "ё" and "№" lie outside the main run of Cyrillic letters in both code pages, so they
    // are checked along with ordinary letters.
    const QString text = U("Привет, мир! Ёё №");
    bool ok = false;
    const QByteArray ansi = StrToWin1251(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ansi.toHex(), QByteArray("cff0e8e2e5f22c20ece8f02120a8b820b9"));
    EXPECT_EQ(Win1251ToStr(ansi), text);
    const QByteArray oem = StrToOem(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(oem.toHex(), QByteArray("8fe0a8a2a5e22c20aca8e02120f0f120fc"));
    EXPECT_EQ(OemToStr(oem), text);
    // Characters the code page lacks become "?".
    EXPECT_EQ(StrToOem(U("a€b"), &ok), QByteArray("a?b"));
    // A "?" in the result could also come from the text itself; only the flag tells that a
    // character was lost.
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToWin1251(U("日本"), &ok), QByteArray("??"));
    EXPECT_FALSE(ok);
    // Every byte decodes and encodes back, the undefined 0x98 of windows-1251 included.
    QByteArray all;
    // An int counter is needed, because a byte would wrap around before it reached 256.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(StrToWin1251(Win1251ToStr(all), &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToOem(OemToStr(all), &ok), all);
    EXPECT_TRUE(ok);
}

TEST(TextUtils, ShiftTextCodesIsReversible)
{
    const QString texts[] = {U("ШАБЛОН-2008"), U("яяя\xD1\x8F ~~~"), QString(), U("0123456789")};
    for (const QString& text : texts)
        for (bool withPosition : {false, true})
            for (int amount : {1, 17, 200, 300}) {
                // Undoing the shift takes the same amount and position setting; 200 and 300 check
                // that large shifts can be undone too.
                const QString shifted = ShiftTextCodes(text, true, amount, withPosition);
                if (!text.isEmpty())
                    EXPECT_NE(shifted, text);
                EXPECT_EQ(ShiftTextCodes(shifted, false, amount, withPosition), text);
            }
    // The position counts from 1 and is added to the amount: "A" moves by 1 + 1 to "C", "B" by 1 +
    // 2 to "E".
    EXPECT_EQ(ShiftTextCodes(U("AB"), true, 1, true), U("CE"));
}

TEST(TextUtils, EncodeTextCodes)
{
    EXPECT_EQ(EncodeTextCodes(QString(), true), QString());
    EXPECT_EQ(EncodeTextCodes(QString(), false), QString());
    // Each character becomes "$" and its decimal code plus 71: "A" is 65, giving 136.
    EXPECT_EQ(EncodeTextCodes(U("AB"), true), U("$136$137"));
    const QString password = U("Пароль123");
    EXPECT_EQ(EncodeTextCodes(EncodeTextCodes(password, true), false), password);
    // Without any "$" there is nothing to decode, and the result is empty, not an error.
    EXPECT_EQ(EncodeTextCodes(U("no dollar"), false), QString());
    try {
        // One bad code fails the whole call, although the code before it is valid.
        EncodeTextCodes(U("$136$xyz"), false);
        ADD_FAILURE() << "no error";
    } catch (const EDnError& e) {
        EXPECT_EQ(e.Message(), U("\"xyz\" не является допустимым кодом символа"));
    }
    EXPECT_THROW(EncodeTextCodes(U("$9999"), false), EDnError);
}

TEST(TextUtils, FreeAndNil)
{
    auto* list = new QStringList;
    EXPECT_TRUE(FreeAndNilObject(list));
    EXPECT_EQ(list, nullptr);
    // A second call finds a null pointer and still succeeds.
    EXPECT_TRUE(FreeAndNilObject(list));
    auto owned = std::make_unique<int>(5);
    EXPECT_TRUE(FreeAndNilObject(owned));
    EXPECT_FALSE(owned);
}

} // namespace

TEST(TextUtils, LinkValuesKeepTheListWhole)
{
    const QString nasty = QStringLiteral("a|b=c (d) 100%");
    const QString escaped = EscapeLinkValue(nasty);
    // The "%" itself is escaped as well, otherwise a value that already holds something like "%7C"
    // would change on reading back.
    EXPECT_EQ(escaped, QStringLiteral("a%7Cb%3Dc %28d%29 100%25"));
    EXPECT_EQ(UnescapeLinkValue(escaped), nasty);
    EXPECT_EQ(EscapeLinkValue(QStringLiteral("12345")), QStringLiteral("12345"));
    // Texts that were never escaped read back as they are (a "%" not followed by a code).
    EXPECT_EQ(UnescapeLinkValue(QStringLiteral("50% и %ZZ")), QStringLiteral("50% и %ZZ"));
    // The list must be split before its values are unescaped, or the "|" and "=" inside the second
    // value would cut it apart. An entry without "=" is a name with an empty value.
    const auto entries = SplitLinkList(QStringLiteral("IDDOC=7|Имя=") + escaped + QStringLiteral("|ПУСТО"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], (std::pair<QString, QString>{QStringLiteral("IDDOC"), QStringLiteral("7")}));
    EXPECT_EQ(entries[1].second, nasty);
    EXPECT_EQ(entries[2], (std::pair<QString, QString>{QStringLiteral("ПУСТО"), QString()}));
    EXPECT_TRUE(SplitLinkList(QString()).isEmpty());
}
