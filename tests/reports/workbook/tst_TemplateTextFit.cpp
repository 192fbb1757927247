// Every heading and label of the program's templates is whole on the printed form: its text, at the
// cell's font, is no wider than its cell or merged range (a wrapped text: none of its words or
// hyphenated parts, and its lines fit the height of a block of several rows). The widths are
// measured as the workbook fits a column: the text alone in a scratch column of the cell's font,
// widened to it. And the tables of the reports are drawn in a grid under a heading with its lines.
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Format.h"
#include "platform/workbook/uF1Reference.h"
#include "platform/workbook/uF1Types.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The scratch cell of the text at the font of a template cell: its width as the workbook fits a
// column to it, and the height of its lines wrapped in a column of the given width.
struct TScratchMeasure
{
    static TF1CellFormat FontOf(const TF1Format& f, bool wrap)
    {
        TF1CellFormat out;
        out.SetFontName(f.Font.Name);
        out.SetFontSize(-f.Font.Size20);
        out.SetFontBold(f.Font.Bold);
        out.SetFontItalic(f.Font.Italic);
        out.SetFontCharSet(204);
        out.SetWordWrap(wrap);
        return out;
    }
    static int Width(const TF1Format& f, const QString& text)
    {
        TF1Book61 scratch;
        scratch.InitializeControl();
        scratch.SetColWidthTwips(1, 1, 1);
        scratch.SetTextRC(1, 1, text);
        scratch.SetSelection(1, 1, 1, 1);
        scratch.SetCellFormat(FontOf(f, false));
        scratch.SetColWidthAuto(1, 1, 1, 1);
        return scratch.ColWidthTwips(1);
    }
    static int Height(const TF1Format& f, const QString& text, int width)
    {
        TF1Book61 scratch;
        scratch.InitializeControl();
        scratch.SetColWidthTwips(1, 1, std::max(1, width));
        scratch.SetTextRC(1, 1, text);
        scratch.SetSelection(1, 1, 1, 1);
        scratch.SetCellFormat(FontOf(f, true));
        return scratch.RowHeight(1);
    }
};

// The labels of one template that do not fit their cells: "sheet!R<row>C<col> «text»: need/have".
QStringList CutLabels(const QString& name, TF1Book61& book)
{
    QStringList faults;
    for (int s = 1; s <= book.NumSheets(); ++s) {
        book.SetSheet(s);
        for (int r = 1; r <= book.LastRow(); ++r) {
            for (int c = 1; c <= book.LastColForRow(r); ++c) {
                const QString text = book.DisplayText(s, r, c);
                if (text.trimmed().isEmpty())
                    continue;
                // Placeholders and named values are the document's data, not the form's labels.
                QStringList values, fields;
                ListTemplateNames(book.EntrySRC(s, r, c), values, fields);
                if (!values.isEmpty() || !fields.isEmpty() || text.contains(u'{') || text.contains(u'<'))
                    continue;
                const TF1Format& f = book.CellFormat(s, r, c);
                if (f.Rotation != 0)
                    continue;
                book.SetSelection(r, c, r, c);
                const TF1Range block = book.SelectionBlock();
                int width = 0, height = 0;
                for (int k = block.Col1; k <= block.Col2; ++k)
                    width += book.ColWidthTwips(k);
                for (int k = block.Row1; k <= block.Row2; ++k)
                    height += book.RowHeight(k);
                const QString where = QStringLiteral("%1 %2!R%3C%4 «%5»: ").arg(name, book.SheetName(s)).arg(r).arg(c).arg(text);
                if (!f.WordWrap && !text.contains(u'\n')) {
                    const int need = TScratchMeasure::Width(f, text);
                    if (need > width)
                        faults << where + QStringLiteral("ширина %1 > %2").arg(need).arg(width);
                    continue;
                }
                // A wrapped line breaks between words and after a hyphen ("Коли-чество").
                QStringList words;
                for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                    const QStringList parts = word.split(u'-');
                    for (int k = 0; k < parts.size(); ++k)
                        if (!parts[k].isEmpty())
                            words << parts[k] + (k + 1 < parts.size() ? QStringLiteral("-") : QString());
                }
                for (const QString& word : words) {
                    const int need = TScratchMeasure::Width(f, word);
                    if (need > width)
                        faults << where + QStringLiteral("слово «%1» %2 > %3").arg(word).arg(need).arg(width);
                }
                const int need = TScratchMeasure::Height(f, text, width);
                if (block.Row2 > block.Row1 && need > height)
                    faults << where + QStringLiteral("высота %1 > %2").arg(need).arg(height);
            }
        }
    }
    return faults;
}

// Every template of the program built from its source, with its name.
void ForEachTemplate(const std::function<void(const QString& name, const TTemplateLayout& layout, TF1Book61& book)>& check)
{
    const QDir sources(QStringLiteral(DN_SOURCE_DIR "/data/templates/src"));
    const QStringList files = sources.entryList({QStringLiteral("*.layout")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        QFile f(sources.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        TF1Book61 book;
        book.InitializeControl();
        TTemplateLayout layout;
        ASSERT_TRUE(layout.Build(QString::fromUtf8(f.readAll()), book)) << file.toStdString() << ": " << layout.Error.toStdString();
        check(file.chopped(7), layout, book);
    }
}

TEST(TemplateTextFit, EveryLabelOfEveryTemplateFitsItsCell)
{
    QStringList faults;
    ForEachTemplate([&](const QString& name, const TTemplateLayout&, TF1Book61& book) { faults << CutLabels(name, book); });
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << "\n" << faults.join(u'\n').toStdString();
}

// The check itself: a label wider than its cell is found, the same label in a merged range wide
// enough is not, a wrapped word longer than its column is and the same word hyphenated is not.
TEST(TemplateTextFit, ALabelWiderThanItsCellIsFoundAndAMergedRangeWideEnoughIsNot)
{
    const struct
    {
        const char* Source;
        bool Cut;
    } cases[] = {
        {"key Т\nsheet Лист1\nwidth 1 600\nwidth 2 3000\nrow\tГлавный бухгалтер\tподпись\n", true},
        {"key Т\nsheet Лист1\nwidth 1 600\nwidth 2 3000\nrow\tГлавный бухгалтер\nmerge 1-2\n", false},
        {"key Т\nsheet Лист1\nwidth 1 1100\nrow\tкорреспондирующий счет\nwrap 1\nsize 1 7\n", true},
        {"key Т\nsheet Лист1\nwidth 1 1100\nrow\t&СчетДебета&\n", false},
        {"key Т\nsheet Лист1\nwidth 1 1100\nrow\tкорреспонди-рующий счет\nwrap 1\nsize 1 7\n", false},
    };
    for (const auto& c : cases) {
        TF1Book61 book;
        book.InitializeControl();
        TTemplateLayout layout;
        ASSERT_TRUE(layout.Build(QString::fromUtf8(c.Source), book)) << c.Source << layout.Error.toStdString();
        EXPECT_EQ(!CutLabels(QStringLiteral("Т"), book).isEmpty(), c.Cut) << c.Source;
    }
}

// A report's tables are drawn in a grid, as the official registers are. A table row is a row of a
// report template's section holding placeholders in three cells or more (the form's title and
// footer sections aside): each of its cells from the first to the last that holds anything is
// framed on every side, by its own lines or its neighbours'. The heading over the tables (the
// sections "Шапка...") has its lines too: each heading row of column captions (texts in two cells
// or more; a part's title over the table is one text) has a framed cell.
// "sheet!R<row>C<col> (section)" of each cell or heading row that is not.
bool HasLine(TF1Book61& book, int s, int r, int c, int side)
{
    return r >= 1 && c >= 1 && book.CellFormat(s, r, c).Borders[side].Style != F1::BorderNone;
}

bool Framed(TF1Book61& book, int s, int r, int c)
{
    return (HasLine(book, s, r, c, F1::BorderLeft) || HasLine(book, s, r, c - 1, F1::BorderRight))
           && (HasLine(book, s, r, c, F1::BorderRight) || HasLine(book, s, r, c + 1, F1::BorderLeft))
           && (HasLine(book, s, r, c, F1::BorderTop) || HasLine(book, s, r - 1, c, F1::BorderBottom))
           && (HasLine(book, s, r, c, F1::BorderBottom) || HasLine(book, s, r + 1, c, F1::BorderTop));
}

QStringList UnframedTables(const QString& name, const TTemplateLayout& layout, TF1Book61& book)
{
    QStringList faults;
    if (!layout.Documents.isEmpty())
        return faults;
    struct TSection
    {
        QString Name;
        int Sheet = 0;
        TF1Range Rows;
    };
    std::vector<TSection> sections;
    for (const QString& section : layout.Sections) {
        std::vector<TF1Area> areas;
        if (!F1Ref::ParseAreas(book.DefinedName(section), areas) || areas.empty() || areas.front().Range.Row2 == F1::MaxRow)
            continue;   // a column section
        sections.push_back({section, book.SheetByName(areas.front().SheetName), areas.front().Range});
    }
    auto filled = [&](int s, int r, int c) { return !book.EntrySRC(s, r, c).trimmed().isEmpty(); };
    auto placeholder = [&](int s, int r, int c) {
        QStringList values, fields;
        ListTemplateNames(book.EntrySRC(s, r, c), values, fields);
        return !values.isEmpty() || !fields.isEmpty();
    };
    bool hasTable = false;
    for (const TSection& sec : sections) {
        if (sec.Name.startsWith(QStringLiteral("Заголовок")) || sec.Name.startsWith(QStringLiteral("Подвал"))
            || sec.Name == QStringLiteral("ДокИсполнитель") || sec.Name.startsWith(QStringLiteral("Шапка")))
            continue;
        book.SetSheet(sec.Sheet);
        bool table = false;
        for (int r = sec.Rows.Row1; r <= sec.Rows.Row2 && !table; ++r) {
            int count = 0;
            for (int c = 1; c <= book.LastColForRow(r); ++c)
                count += placeholder(sec.Sheet, r, c) ? 1 : 0;
            table = count >= 3;
        }
        if (!table)
            continue;
        hasTable = true;
        for (int r = sec.Rows.Row1; r <= sec.Rows.Row2; ++r) {
            int first = 0, last = 0;
            for (int c = 1; c <= book.LastColForRow(r); ++c)
                if (filled(sec.Sheet, r, c)) {
                    first = first ? first : c;
                    last = c;
                }
            for (int c = first; first && c <= last; ++c)
                if (!Framed(book, sec.Sheet, r, c))
                    faults << QStringLiteral("%1 %2!R%3C%4 (%5)").arg(name, book.SheetName(sec.Sheet)).arg(r).arg(c).arg(sec.Name);
        }
    }
    for (const TSection& sec : sections) {
        if (!hasTable || !sec.Name.startsWith(QStringLiteral("Шапка")))
            continue;
        book.SetSheet(sec.Sheet);
        for (int r = sec.Rows.Row1; r <= sec.Rows.Row2; ++r) {
            int texts = 0;
            bool framed = false;
            for (int c = 1; c <= book.LastColForRow(r); ++c) {
                texts += filled(sec.Sheet, r, c) ? 1 : 0;
                framed = framed || (filled(sec.Sheet, r, c) && Framed(book, sec.Sheet, r, c));
            }
            if (texts >= 2 && !framed)
                faults << QStringLiteral("%1 %2!R%3 (%4)").arg(name, book.SheetName(sec.Sheet)).arg(r).arg(sec.Name);
        }
    }
    return faults;
}

TEST(TemplateTables, EveryReportTableAndItsHeadingIsDrawnInAGrid)
{
    QStringList faults;
    ForEachTemplate([&](const QString& name, const TTemplateLayout& layout, TF1Book61& book) {
        faults << UnframedTables(name, layout, book);
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << "\n" << faults.join(u'\n').toStdString();
}

// The check itself: a table row without lines is found, one in a grid is not, nor one framed by its
// neighbours' lines; a heading without lines is found; a document's form is left to its own layout.
TEST(TemplateTables, ATableWithoutLinesIsFoundAndOneInAGridIsNot)
{
    const QString head = QStringLiteral("key Т\nsheet Лист1\nsection Шапка\nrow\tДата\tСчет\tСумма\n");
    const QString table = QStringLiteral("section Таблица\nrow\t<_DATE_>\t&Счет&\t<_SUM_>\n");
    const struct
    {
        QString Source;
        bool Faulty;
    } cases[] = {
        {head + QStringLiteral("border 1-3 grid\n") + table, true},
        {head + QStringLiteral("border 1-3 grid\n") + table + QStringLiteral("border 1-3 grid\n"), false},
        {head + QStringLiteral("border 1-3 grid\n") + table + QStringLiteral("border 1 box\nborder 3 box\nborder 2 top,bottom\n"), false},
        {head + table + QStringLiteral("border 1-3 grid\n"), true},
        {QStringLiteral("doc РАСХОДНАЯ_НАКЛАДНАЯ\n") + head + table, false},
        {head + QStringLiteral("section Подвал\nrow\t&А&\t&Б&\t&В&\n"), false},
    };
    for (const auto& c : cases) {
        TF1Book61 book;
        book.InitializeControl();
        TTemplateLayout layout;
        ASSERT_TRUE(layout.Build(c.Source, book)) << c.Source.toStdString() << layout.Error.toStdString();
        EXPECT_EQ(!UnframedTables(QStringLiteral("Т"), layout, book).isEmpty(), c.Faulty) << c.Source.toStdString();
    }
}

}  // namespace
