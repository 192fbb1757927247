// The book's pool of cell texts: one id per distinct text, given in the order texts first come.
#include "platform/workbook/uF1StringPool.h"
#include "platform/workbook/uF1Book.h"

#include <gtest/gtest.h>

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

} // namespace
