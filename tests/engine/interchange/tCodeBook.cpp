// A code held by several elements of a book (details of different articles, accounts of different
// counterparties): the loader's book of codes names the same element as the fills from the totals
// do, the first one, whatever order the storage returns the rows in; a live element goes before one
// marked for deletion.

#include "tInterchangeFixture.h"

#include "engine/interchange/uEstimateFill.h"
#include "engine/interchange/uLoadDocument.h"

using namespace tInterchangeFixture;

namespace {

using CodeBookFb = TInterchangeSuite<false>;
using CodeBookDbf = TInterchangeSuite<true>;

const QString kDetails = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");

template <bool Dbf>
void DuplicatedCodes(TInterchangeSuite<Dbf>& t)
{
    auto& host = t.Host();
    // Rows in the order they are written; the ids are given so that the order of writing and the
    // order of the ids can differ.
    const struct
    {
        int Id;
        const char* Code;
        const char* Deleted;
    } rows[] = {{97001, "912", "0"}, {97002, "912", "0"},   // written in the order of their ids
                {97004, "913", "0"}, {97003, "913", "0"},   // the higher id written first
                {97005, "915", "1"}, {97006, "915", "0"},   // the first one marked for deletion
                {97007, "916", "1"}};                       // only one, marked for deletion
    for (const auto& r : rows)
        ASSERT_EQ(host.AddRow(kDetails, {{QStringLiteral("ID_"), r.Id},
                                         {QStringLiteral("CODE_"), QString::fromLatin1(r.Code)},
                                         {QStringLiteral("DESCR_"), QStringLiteral("Детализация ") + QString::fromLatin1(r.Code)},
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                         {QStringLiteral("DEL_"), QString::fromLatin1(r.Deleted)}}),
                  r.Id);

    const Interchange::TCodeBook book(kDetails);
    ASSERT_TRUE(book.Valid);
    const auto columns = Interchange::ReadBookColumns(kDetails, {QStringLiteral("CODE_")});
    const struct
    {
        const char* Code;
        int Expected;
        bool AsTheFills;   // the fills do not look at the deletion mark
    } cases[] = {{"912", 97001, true}, {"913", 97003, true}, {"915", 97006, false}, {"916", 97007, true}, {"999", 0, true}};
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.Code);
        EXPECT_EQ(book.Find(code), c.Expected) << c.Code;
        EXPECT_EQ(book.Find(QStringLiteral(" ") + code + QStringLiteral(" ")), c.Expected) << c.Code << " with blanks";
        if (c.AsTheFills)
            EXPECT_EQ(Interchange::FirstIdWith(columns, QStringLiteral("CODE_"), code), c.Expected) << c.Code;
    }
}

}  // namespace

TEST_F(CodeBookFb, ADuplicatedCodeNamesItsFirstLiveElement) { DuplicatedCodes(*this); }
TEST_F(CodeBookDbf, ADuplicatedCodeNamesItsFirstLiveElement) { DuplicatedCodes(*this); }
