// Every heading and label of the program's templates is whole on the printed form: its text, at the
// cell's font, is no wider than its cell or merged range (a wrapped text: none of its words or
// hyphenated parts, and its lines fit the height of a block of several rows). The widths are
// measured as the workbook fits a column: the text alone in a scratch column of the cell's font,
// widened to it. The templates still to be laid out are named, and must cut a label until they are.
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Format.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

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

// The templates whose layout is still to be redone like the official form: each still cuts a
// label. A template leaves the list when its labels fit; the check then fails until it is taken off.
const QStringList& NotYetLaidOut()
{
    static const QStringList names = {"КНИГА_БСО", "ТОРГ_12"};
    return names;
}

TEST(TemplateTextFit, EveryLabelOfEveryTemplateFitsItsCell)
{
    const QDir sources(QStringLiteral(DN_SOURCE_DIR "/data/templates/src"));
    const QStringList files = sources.entryList({QStringLiteral("*.layout")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    QStringList faults;
    for (const QString& file : files) {
        QFile f(sources.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        TF1Book61 book;
        book.InitializeControl();
        TTemplateLayout layout;
        ASSERT_TRUE(layout.Build(QString::fromUtf8(f.readAll()), book)) << file.toStdString() << ": " << layout.Error.toStdString();
        const QString name = file.chopped(7);
        const QStringList cut = CutLabels(name, book);
        if (NotYetLaidOut().contains(name))
            EXPECT_FALSE(cut.isEmpty()) << name.toStdString() << ": every label fits, take it off the list";
        else
            faults << cut;
    }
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

}  // namespace
