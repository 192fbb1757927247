// The book's pool of cell texts: one id per distinct text, given in the order texts first come.
#include "platform/workbook/uF1StringPool.h"
#include "platform/workbook/uF1Book.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace {

// Texts alike in length and in all but one character: codes, names with a running number.
QString Code(int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); }
QString Name(int i) { return QStringLiteral("Материал ") + Code(i); }

TEST(F1StringPool, EqualTextsShareOneIdGivenInTheOrderTheyFirstCame)
{
    TF1StringPool pool;
    EXPECT_EQ(pool.Intern(QString()), 0u);
    EXPECT_EQ(pool.Intern(QStringLiteral("")), 0u);
    EXPECT_EQ(pool.size(), 1u);
    // Enough texts to grow the table many times; each seen again at once, and every one of them
    // again after the table has grown past it.
    const int count = 70000;
    std::vector<uint32_t> ids;
    for (int i = 0; i < count; ++i) {
        const QString text = i % 2 ? Name(i / 2) : Code(i / 2);
        const uint32_t id = pool.Intern(text);
        ASSERT_EQ(id, uint32_t(i + 1)) << qPrintable(text);
        ASSERT_EQ(pool.Intern(QString(text.constData(), text.size())), id) << qPrintable(text);
        ids.push_back(id);
    }
    ASSERT_EQ(pool.size(), size_t(count + 1));
    for (int i = 0; i < count; ++i) {
        const QString text = i % 2 ? Name(i / 2) : Code(i / 2);
        ASSERT_EQ(pool.Intern(text), ids[size_t(i)]) << qPrintable(text);
        ASSERT_EQ(pool[ids[size_t(i)]], text);
    }
    EXPECT_EQ(pool.size(), size_t(count + 1));
}

TEST(F1StringPool, TextsDifferingInOneCharacterOrInLengthAreKeptApart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"000001", "000002"}, {"А", "а"}, {"abc", "abc "}, {"abc", "ab"}, {"x\tz", "x z"},
        {"Счет 20.01", "Счет 20.10"}, {"1", "1.0"}, {"ё", "е"},
    };
    for (const auto& [a, b] : cases) {
        TF1StringPool pool;
        const uint32_t ia = pool.Intern(QString::fromUtf8(a));
        const uint32_t ib = pool.Intern(QString::fromUtf8(b));
        EXPECT_NE(ia, ib) << a << " / " << b;
        EXPECT_EQ(pool[ia], QString::fromUtf8(a));
        EXPECT_EQ(pool[ib], QString::fromUtf8(b));
        EXPECT_EQ(pool.Intern(QString::fromUtf8(b)), ib);
        EXPECT_EQ(pool.Intern(QString::fromUtf8(a)), ia);
    }
}

TEST(F1StringPool, KeepsItsOwnCopyOfEachTextHoweverTheCallerChangesItsOwn)
{
    TF1StringPool pool;
    QString text = QStringLiteral("Склад 1");
    text.detach();
    const uint32_t id = pool.Intern(text);
    text[6] = u'2';
    EXPECT_EQ(pool[id], QStringLiteral("Склад 1"));
    EXPECT_EQ(pool.Intern(QStringLiteral("Склад 1")), id);
    EXPECT_NE(pool.Intern(text), id);

    QString moved = QStringLiteral("Отпущено");
    const uint32_t movedId = pool.Intern(std::move(moved));
    EXPECT_EQ(pool[movedId], QStringLiteral("Отпущено"));
    EXPECT_EQ(pool.Intern(QStringLiteral("Отпущено")), movedId);

    pool.Clear();
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.Intern(QStringLiteral("Отпущено")), 1u);
}

// Texts given as views of characters the caller then overwrites (a data set's storage reused row
// after row), as QStrings and by move alike: new and already pooled, equal texts from different
// sources, empty, longer than a block of the pool's characters, read before and after more texts
// came, and all of it again after the pool was started anew.
TEST(F1StringPool, TextsGivenAsViewsAreKeptApartFromTheCharactersTheyWereReadFrom)
{
    const QString huge = QString(40000, u'я') + u'1';
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"short", QStringLiteral("000001")},
        {"one character", QStringLiteral("ж")},
        {"a name", QStringLiteral("Материал 000001")},
        {"long", QString(70, u'ф') + u'2'},
        {"longer than a block", huge},
        {"the long one less a character", huge.left(huge.size() - 1)},
        {"empty", QString()},
    };
    TF1StringPool pool;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<uint32_t> ids;
        QString storage;   // overwritten in place for each text, as a reused buffer is
        for (int i = 0; i < 3000; ++i) {
            const Case& c = cases[size_t(i) % std::size(cases)];
            const QString text = c.text + (i < int(std::size(cases)) ? QString() : QString::number(i / 7));
            storage.fill(u'?', text.size() + 3);
            std::copy(text.begin(), text.end(), storage.begin() + 1);
            const QStringView view = QStringView(storage).mid(1, text.size());
            uint32_t id = 0;
            switch (i % 3) {
            case 0: id = pool.Intern(view); break;
            case 1: id = pool.Intern(QString(view.toString())); break;
            default: {
                uint32_t last = ids.empty() ? 0 : ids.back();
                id = pool.InternAfter(view, last);
            }
            }
            storage.fill(u'#');
            ASSERT_EQ(id == 0, text.isEmpty()) << c.name;
            // The same text again, from a QString, a moved one and a view of other characters.
            QString again = text;
            again.detach();
            ASSERT_EQ(pool.Intern(text), id) << c.name << " " << i;
            ASSERT_EQ(pool.Intern(QStringView(again)), id) << c.name << " " << i;
            ASSERT_EQ(pool.Intern(std::move(again)), id) << c.name << " " << i;
            if (i % 5 == 0)
                ASSERT_EQ(pool[id], text) << c.name << " " << i;
            ids.push_back(id);
        }
        for (int i = 0; i < 3000; ++i) {
            const Case& c = cases[size_t(i) % std::size(cases)];
            const QString text = c.text + (i < int(std::size(cases)) ? QString() : QString::number(i / 7));
            ASSERT_EQ(pool[ids[size_t(i)]], text) << c.name << " " << i;
            ASSERT_EQ(pool.Intern(QStringView(text)), ids[size_t(i)]) << c.name << " " << i;
        }
        EXPECT_TRUE(pool[0].isEmpty());
        pool.Clear();
        EXPECT_EQ(pool.size(), 1u);
    }
}

// Texts repeated over many rows, as a report stores its codes and names, read back from the
// book and from its saved file as they were written.
TEST(F1StringPool, TextsOfManyRowsReadBackAndSaveAsWritten)
{
    TF1Book61 book;
    const int rows = 20000;
    for (int r = 1; r <= rows; ++r) {
        book.SetTextRC(r, 1, Code(r / 3));
        book.SetTextRC(r, 2, Name(r % 5000));
        book.SetTextRC(r, 3, r % 2 ? QStringLiteral("шт") : QStringLiteral("кг"));
    }
    auto check = [&](const TF1Book61& b) {
        for (int r = 1; r <= rows; ++r) {
            ASSERT_EQ(b.TextRC(r, 1), Code(r / 3)) << r;
            ASSERT_EQ(b.TextRC(r, 2), Name(r % 5000)) << r;
            ASSERT_EQ(b.TextRC(r, 3), r % 2 ? QStringLiteral("шт") : QStringLiteral("кг")) << r;
        }
    };
    check(book);
    const QByteArray saved = book.SaveToVts();
    TF1Book61 loaded;
    loaded.LoadFromVts(saved);
    check(loaded);
    EXPECT_EQ(loaded.SaveToVts(), saved);
}

// Texts written in streams (InternAfter, a cursor each) get the ids a plain look-up gives them, in
// the same pool state: runs coming again in order, a run with a text missing or one more, a text
// repeated, texts of one length differing in their first or last character, a text and the same
// with a trailing blank or a character less, long texts differing only past their first 64
// characters, empty texts between, and cursors kept across the pool started anew.
TEST(F1StringPool, TextsWrittenInStreamsGetTheIdsOfAPlainLookUp)
{
    const QString longText = QString(70, u'ж');
    struct Case {
        const char* name;
        std::vector<std::pair<int, QString>> writes;   // stream, text
    };
    auto run = [](std::initializer_list<const char*> texts, int stream = 0) {
        std::vector<std::pair<int, QString>> out;
        for (const char* t : texts)
            out.emplace_back(stream, QString::fromUtf8(t));
        return out;
    };
    auto join = [](std::initializer_list<std::vector<std::pair<int, QString>>> parts) {
        std::vector<std::pair<int, QString>> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<Case> cases = {
        {"the same run again", join({run({"000001", "000002", "000003"}), run({"000001", "000002", "000003"})})},
        {"a text missing, then the whole run",
         join({run({"a1", "a2", "a3", "a4"}), run({"a1", "a3", "a4"}), run({"a1", "a2", "a3", "a4"}), run({"a1", "a2", "a4"})})},
        {"one text more", join({run({"a1", "a3"}), run({"a1", "a2", "a3"}), run({"a1", "a3"})})},
        {"a text repeated", run({"шт", "шт", "шт", "кг", "кг", "шт", "шт"})},
        {"last character", join({run({"000001", "000002"}), run({"000001", "000003"}), run({"000001", "000002"})})},
        {"first character", join({run({"x", "Б12"}), run({"x", "В12"}), run({"x", "Б12"})})},
        {"trailing blank and shorter", join({run({"x", "abc"}), run({"x", "abc "}), run({"x", "ab"}), run({"x", "abc"})})},
        {"empty texts between", join({run({"x", "", "y"}), run({"x", "", "", "y"}), run({"", "x", "y"})})},
        {"long texts", {{0, QStringLiteral("x")}, {0, longText + u'1'}, {0, QStringLiteral("x")}, {0, longText + u'2'},
                        {0, QStringLiteral("x")}, {0, longText + u'1'}, {0, QStringLiteral("x")}, {0, longText}}},
        {"two streams sharing texts",
         join({run({"a", "b", "c"}, 0), run({"b", "a", "c"}, 1), run({"a", "b", "c"}, 0), run({"a", "c", "b"}, 1)})},
        {"started anew between", join({run({"p", "q", "r"}), run({"", "clear"}), run({"r", "q", "p"}), run({"p", "q", "r"})})},
        // Texts of every length up to past two eight-byte words, each after the text that followed
        // the same one before and differing from it in one character, at every place in turn.
        {"one character changed at each place", [] {
             std::vector<std::pair<int, QString>> out;
             for (int n = 1; n <= 20; ++n) {
                 QString base;
                 for (int i = 0; i < n; ++i)
                     base += QChar(u'а' + i % 20);
                 for (int at = 0; at < n; ++at) {
                     QString other = base;
                     other[at] = QChar(other[at].unicode() ^ (at % 2 ? 0x0100 : 0x0001));
                     for (const QString& t : {QStringLiteral("x"), base, QStringLiteral("x"), other})
                         out.emplace_back(0, t);
                 }
             }
             return out;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF1StringPool plain, streamed;
        uint32_t cursors[2] = {0, 0};
        // A cursor from a larger pool: its id stands for nothing here.
        if (std::string_view(c.name) == "started anew between")
            cursors[0] = 12345;
        int step = 0;
        for (const auto& [stream, text] : c.writes) {
            SCOPED_TRACE(testing::Message() << "write " << step << " \"" << qPrintable(text) << "\"");
            if (text == QStringLiteral("clear")) {
                plain.Clear();
                streamed.Clear();
                continue;
            }
            const uint32_t expected = plain.Intern(text);
            // Strings and views of another's characters alike.
            const uint32_t id = step++ % 2 ? streamed.InternAfter(text, cursors[stream])
                                           : streamed.InternAfter(QStringView(text), cursors[stream]);
            ASSERT_EQ(id, expected);
            ASSERT_EQ(streamed[id], text);
            ASSERT_EQ(streamed.size(), plain.size());
            if (!text.isEmpty())
                ASSERT_EQ(cursors[stream], id);
        }
    }
}

// Report texts written down columns (FillTextRC, FillTextInto) leave the book as SetTextRC leaves
// it, also after the book was loaded from another's file between the fills: the ids the columns
// remember then stand for other texts or for none.
TEST(F1StringPool, TextsFilledDownColumnsSaveAsTextsSetOneByOne)
{
    TF1Book61 other;
    for (int r = 1; r <= 300; ++r)
        other.SetTextRC(r, 1, Name(300 - r));
    const QByteArray otherFile = other.SaveToVts();

    auto fill = [](TF1Book61& book, int first, bool filled) {
        // Groups listing the same items in the same order, some groups without every fifth item.
        int row = first;
        for (int group = 0; group < 6; ++group)
            for (int item = 0; item < 200; ++item, ++row) {
                if (group % 2 && item % 5 == 0)
                    continue;
                const QString texts[] = {Code(item), Name(item), QString::number((item * 12 + group) % 97),
                                         item % 7 ? QStringLiteral("шт") : QStringLiteral("шт ")};
                for (int c = 0; c < 4; ++c) {
                    if (!filled)
                        book.SetTextRC(row, c + 1, texts[c]);
                    else if (c % 2 == 0)
                        book.FillTextRC(row, c + 1, QStringView(texts[c]), false);
                    else if (TF1Cell* held = (book.SetNumberRC(row, c + 1, 0), book.HeldCellRC(row, c + 1)))
                        book.FillTextInto(*held, row, c + 1, texts[c], false);
                }
            }
        return row;
    };
    TF1Book61 written, filled;
    for (TF1Book61* book : {&written, &filled}) {
        const int next = fill(*book, 1, book == &filled);
        book->LoadFromVts(otherFile);
        fill(*book, next, book == &filled);
    }
    for (int r = 1; r <= 2400; r += 7)
        for (int c = 1; c <= 4; ++c)
            ASSERT_EQ(filled.TextRC(r, c), written.TextRC(r, c)) << r << ", " << c;
    EXPECT_EQ(filled.SaveToVts(), written.SaveToVts());
}

} // namespace
