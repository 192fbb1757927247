// Templates kept parsed between books: the next book of the same file takes the kept template and
// fills exactly as from a fresh read; a file changed on disk is read again; a template a book
// changed, or whose selection it moved, is not kept; two books at once never share one.
#include "tWorkbookFixture.h"

#include "reports/workbook/uKeptTemplates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tWorkbook;
using cds::Value;

namespace {

class KeptTemplatesTest : public TWorkbookTest
{
public:
    QString Path() const { return QDir(Forms.path()).filePath(QStringLiteral("ФОРМА.vts")); }

    // A template of one section "Заголовок": "<version> &Имя&" over a number, on two sheets.
    void Write(const QString& version)
    {
        WriteTemplate(QStringLiteral("ФОРМА"), [&version](TF1Book61& t) {
            t.SetNumSheets(2);
            t.SetSheet(1);
            t.SetTextRC(1, 1, version + QStringLiteral(" &Имя&"));
            t.SetNumberRC(2, 1, 12.5);
            t.SetColWidthTwips(1, 1, 3000);
            t.SetDefinedName(QStringLiteral("Заголовок"), SectionRef(1, 2));
            t.SetSheet(2);
            t.SetTextRC(1, 1, QStringLiteral("Второй"));
            t.SetSelection(3, 2, 4, 3);
            t.SetSheet(1);
        });
    }

    // A book of the template filled with its section; its saved text.
    QByteArray Fill(DnF1Book& book)
    {
        book.SetValue(QStringLiteral("Имя"), Value(QStringLiteral("Ромашка")));
        book.OutputSection(QStringLiteral("Заголовок"));
        return book.SaveToVts();
    }
};

TEST_F(KeptTemplatesTest, TheNextBookTakesTheKeptTemplateAndFillsAlike)
{
    ASSERT_TRUE(TKeptTemplates::Available());
    Write(QStringLiteral("Версия 1"));
    TF1Book61* first = nullptr;
    QByteArray fresh;
    {
        auto book = NewBook(QStringLiteral("ФОРМА"));
        first = book->Template();
        fresh = Fill(*book);
        DnF1Book::Cleanup(book.get());
    }
    std::vector<int> view;
    for (int round = 0; round < 3; ++round) {
        auto book = NewBook(QStringLiteral("ФОРМА"));
        ASSERT_TRUE(book->Created);
        EXPECT_EQ(book->Template(), first) << round;   // not parsed again
        if (round == 0)
            view = TKeptTemplates::ViewOf(*book->Template());
        EXPECT_EQ(TKeptTemplates::ViewOf(*book->Template()), view) << round;
        EXPECT_EQ(Fill(*book), fresh) << round;
        EXPECT_EQ(book->EntryRC(1, 1), QStringLiteral("Версия 1 Ромашка"));
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// The file changed between two books: other text of the same size with its old modification
// time put back, other text of another size, the file removed.
TEST_F(KeptTemplatesTest, ATemplateChangedOnDiskIsReadAgain)
{
    struct Case {
        const char* What;
        std::function<void(KeptTemplatesTest&)> Change;
        const char* Shown;   // the first cell after the next book's fill; null: no template
    };
    const std::vector<Case> cases = {
        {"same size, same time", [](KeptTemplatesTest& t) {
             const QDateTime time = QFileInfo(t.Path()).lastModified();
             const qint64 size = QFileInfo(t.Path()).size();
             t.Write(QStringLiteral("Версия 2"));
             ASSERT_EQ(QFileInfo(t.Path()).size(), size);
             QFile file(t.Path());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
         }, "Версия 2 Ромашка"},
        {"another size", [](KeptTemplatesTest& t) { t.Write(QStringLiteral("Новая версия")); }, "Новая версия Ромашка"},
        {"removed", [](KeptTemplatesTest& t) { ASSERT_TRUE(QFile::remove(t.Path())); }, nullptr},
    };
    for (const Case& c : cases) {
        Write(QStringLiteral("Версия 1"));
        NewBook(QStringLiteral("ФОРМА"));   // read and kept
        c.Change(*this);
        auto book = NewBook(QStringLiteral("ФОРМА"));
        if (!c.Shown) {
            EXPECT_FALSE(book->Created) << c.What;
            EXPECT_EQ(TakeMessages().size(), 1) << c.What;
            continue;
        }
        Fill(*book);
        EXPECT_EQ(book->EntryRC(1, 1), QString::fromUtf8(c.Shown)) << c.What;
        EXPECT_TRUE(TakeMessages().isEmpty()) << c.What;
    }
}

// A template its book wrote into, or whose selection or view it moved, goes with the book: the
// next book reads the file.
TEST_F(KeptTemplatesTest, ATemplateTheBookChangedIsNotKept)
{
    struct Case {
        const char* What;
        std::function<void(TF1Book61&)> Change;
    };
    const std::vector<Case> cases = {
        {"a cell written", [](TF1Book61& t) { t.SetTextRC(1, 1, QStringLiteral("Чужой &Имя&")); }},
        {"a row height", [](TF1Book61& t) { t.SetRowHeight(1, 1, 900); }},
        {"a selection", [](TF1Book61& t) { t.SetSelection(5, 5, 6, 6); }},
        {"the second sheet's selection", [](TF1Book61& t) {
             t.SetSheet(2);
             t.SetActiveCell(1, 1);
         }},
        {"scrolled", [](TF1Book61& t) { t.SetTopRow(7); }},
    };
    for (const Case& c : cases) {
        Write(QStringLiteral("Версия 1"));
        std::vector<int> view;
        {
            auto book = NewBook(QStringLiteral("ФОРМА"));
            view = TKeptTemplates::ViewOf(*book->Template());
            c.Change(*book->Template());
        }
        auto book = NewBook(QStringLiteral("ФОРМА"));
        EXPECT_EQ(TKeptTemplates::ViewOf(*book->Template()), view) << c.What;
        EXPECT_NE(book->Template()->RowHeight(1), 900) << c.What;
        Fill(*book);
        EXPECT_EQ(book->EntryRC(1, 1), QStringLiteral("Версия 1 Ромашка")) << c.What;
    }
}

TEST_F(KeptTemplatesTest, TwoBooksAtOnceHaveTemplatesOfTheirOwn)
{
    Write(QStringLiteral("Версия 1"));
    NewBook(QStringLiteral("ФОРМА"));   // read and kept
    auto one = NewBook(QStringLiteral("ФОРМА"));
    auto two = NewBook(QStringLiteral("ФОРМА"));
    ASSERT_NE(one->Template(), two->Template());
    one->Template()->SetTextRC(1, 1, QStringLiteral("Чужой &Имя&"));
    Fill(*two);
    EXPECT_EQ(two->EntryRC(1, 1), QStringLiteral("Версия 1 Ромашка"));
}

} // namespace
