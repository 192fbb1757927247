/*
 * Turns the line-by-line text of a template source into a spreadsheet book. Build walks the source
 * once, keeping the current sheet, the last row written and the open section as running state, so
 * styling words reach back to rows already written, and a section gets its defined name only when
 * the next section, the next sheet or the end of the source closes it. The first bad line stops
 * the build with Error set. WriteTemplate wraps Build between reading a file and writing the book,
 * and ListTemplateNames separately picks the placeholder names out of a cell text.
 */
#include "reports/workbook/uTemplateLayout.h"

#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Format.h"
#include "platform/workbook/uF1Reference.h"
#include "platform/workbook/uF1Types.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// "<column>" or "<first>-<last>" of a layout line; false when it is not a range of columns.
bool ReadColumns(const QString& text, int& first, int& last)
{
    // "3" gives 3 and 3, "2-5" gives 2 and 5, while "5-2", "0" and "1-2-3" are refused. The
    // outputs are written before the checks, so they mean something only when the result is true.
    const QStringList cols = text.split(QLatin1Char('-'));
    bool ok1 = false, ok2 = false;
    first = cols.value(0).toInt(&ok1);
    last = cols.size() > 1 ? cols.value(1).toInt(&ok2) : first;
    return cols.size() <= 2 && ok1 && (cols.size() == 1 || ok2) && first >= 1 && last >= first && last <= F1::MaxCol;
}

// The frame words of "border": which lines a block of cells gets.
bool ApplyFrame(const QString& word, TF1CellFormat& f)
{
    // The words of a comma list go into the same format in turn: "grid,thick" first sets thin
    // lines everywhere, then medium ones on the four sides.
    static const std::pair<const char*, int> sides[] = {
        {"left", F1::BorderLeft}, {"right", F1::BorderRight}, {"top", F1::BorderTop}, {"bottom", F1::BorderBottom}};
    if (word == QStringLiteral("grid")) {
        f.SetBorderAll(F1::BorderThin);
        return true;
    }
    if (word == QStringLiteral("box")) {
        for (const auto& [name, side] : sides)
            f.SetBorder(side, F1::BorderThin);
        return true;
    }
    if (word == QStringLiteral("thick")) {
        for (const auto& [name, side] : sides)
            f.SetBorder(side, F1::BorderMedium);
        return true;
    }
    for (const auto& [name, side] : sides)
        if (word == QLatin1String(name)) {
            f.SetBorder(side, F1::BorderThin);
            return true;
        }
    return false;
}

// The alignment words of "align".
bool ApplyAlignment(const QString& word, TF1CellFormat& f)
{
    static const std::pair<const char*, int> horizontal[] = {
        {"left", F1::HAlignLeft}, {"center", F1::HAlignCenter}, {"right", F1::HAlignRight}};
    static const std::pair<const char*, int> vertical[] = {
        {"top", F1::VAlignTop}, {"middle", F1::VAlignCenter}, {"bottom", F1::VAlignBottom}};
    for (const auto& [name, value] : horizontal)
        if (word == QLatin1String(name)) {
            f.SetAlignHorizontal(value);
            return true;
        }
    for (const auto& [name, value] : vertical)
        if (word == QLatin1String(name)) {
            f.SetAlignVertical(value);
            return true;
        }
    return false;
}

}  // namespace

bool TTemplateLayout::Build(const QString& source, TF1Book61& book)
{
    // Results of an earlier run are dropped, so one object can build several sources in turn.
    Key.clear();
    Title.clear();
    Sections.clear();
    Documents.clear();
    Error.clear();
    book.InitializeControl();
    int sheet = 1;
    int row = 0;                // the last row written on the sheet
    QString section;
    int sectionStart = 0;
    QString sheetName = book.SheetName(1);
    bool sheetNamed = false;
    // Gives the open section its name over whole rows, from sectionStart to the last row written.
    // With two rows written before the section line and three after it, the section covers rows 3
    // to 5. Having no open section counts as success.
    auto closeSection = [&] {
        if (section.isEmpty())
            return true;
        if (row < sectionStart) {
            Error = QStringLiteral("Секция \"") + section + QStringLiteral("\" без строк");
            return false;
        }
        book.SetDefinedName(section, F1Ref::NameSheetPrefix(sheetName)
                                         + F1Ref::RangeText(TF1Range(sectionStart, 1, row, F1::MaxCol)));
        section.clear();
        return true;
    };
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // Files with Windows line ends leave a carriage return here, which would otherwise end up
        // in the last cell of a row.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString where = QStringLiteral("строка ") + QString::number(n + 1) + QStringLiteral(": ");
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        // The keyword ends at the first space or tab and must begin the line: an indented one
        // gives an empty word and is refused as unknown.
        const QString word = line.section(QRegularExpression(QStringLiteral("[ \t]")), 0, 0);
        const QString rest = line.mid(word.size() + 1);
        if (word == QStringLiteral("key")) {
            Key = rest.trimmed();
        } else if (word == QStringLiteral("title")) {
            Title = rest.trimmed();
        } else if (word == QStringLiteral("doc")) {
            Documents << rest.trimmed();
        } else if (word == QStringLiteral("sheet")) {
            // The open section must be closed before sheetName and row change, since its
            // definition is built from both.
            if (!closeSection())
                return false;
            if (sheetNamed) {
                book.SetNumSheets(book.NumSheets() + 1);
                sheet = book.NumSheets();
                row = 0;
            }
            sheetNamed = true;
            sheetName = rest.trimmed();
            book.SetSheetName(sheet, sheetName);
            book.SetSheet(sheet);
        } else if (word == QStringLiteral("page")) {
            // page portrait|landscape: the orientation of the sheet's printed pages
            const QString how = rest.trimmed();
            if (how != QStringLiteral("portrait") && how != QStringLiteral("landscape")) {
                Error = where + QStringLiteral("ориентация страницы: portrait или landscape");
                return false;
            }
            TF1PageSetup page = book.GetPageSetup(sheet);
            page.Landscape = how == QStringLiteral("landscape");
            book.SetPageSetup(sheet, page);
        } else if (word == QStringLiteral("width")) {
            const QStringList p = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok1 = false, ok2 = false;
            const int col = p.value(0).toInt(&ok1), twips = p.value(1).toInt(&ok2);
            if (!ok1 || !ok2 || col < 1) {
                Error = where + QStringLiteral("ширина столбца задается номером и числом");
                return false;
            }
            book.SetColWidthTwips(col, col, twips);
        } else if (word == QStringLiteral("section")) {
            if (!closeSection())
                return false;
            section = rest.trimmed();
            // Row and column sections share one list for the whole book, so a name used on one
            // sheet is refused on the next as well.
            if (section.isEmpty() || Sections.contains(section)) {
                Error = where + QStringLiteral("секция без имени или повторена: ") + section;
                return false;
            }
            Sections << section;
            sectionStart = row + 1;
        } else if (word == QStringLiteral("row")) {
            // A bare "row" still takes up a blank row. Splitting on tabs alone keeps the spaces
            // inside a cell, and mid(1) drops the word "row" itself, so the text after the first
            // tab lands in column 1.
            ++row;
            const QStringList cells = line.split(QLatin1Char('\t')).mid(1);
            // Digits with a leading zero are codes (form codes "0310001"), kept as written.
            static const QRegularExpression code(QStringLiteral("^0[0-9]+$"));
            for (int c = 0; c < cells.size(); ++c)
                if (cells.at(c).isEmpty())
                    continue;
                else if (code.match(cells.at(c)).hasMatch())
                    book.SetTextRC(row, c + 1, cells.at(c));
                else
                    book.SetEntryRC(row, c + 1, cells.at(c));
        } else if (word == QStringLiteral("format")) {
            // format <column>[-<last column>] <number format>: cells of the last row ("@" keeps
            // what is filled in as text, so that account codes stay codes)
            const int space = int(rest.indexOf(QLatin1Char(' ')));
            int first = 0, last = 0;
            // Only the first space divides the line, so a number format may contain spaces itself:
            // "2-4 # ##0.00" gives columns 2 to 4 and the format "# ##0.00".
            const QString numberFormat = space < 0 ? QString() : rest.mid(space + 1).trimmed();
            if (row < 1 || space < 0 || !ReadColumns(rest.left(space), first, last) || numberFormat.isEmpty()) {
                Error = where + QStringLiteral("формат задается столбцами строки и видом числа");
                return false;
            }
            book.SetSelection(row, first, row, last);
            book.SetNumberFormat(numberFormat);
        } else if (word == QStringLiteral("tag")) {
            // tag <column> <text>: the cell's tag (its validation text) on the last row, which names
            // the value the cell carries to the export of the form
            const int space = int(rest.indexOf(QLatin1Char(' ')));
            int first = 0, last = 0;
            const QString tag = space < 0 ? QString() : rest.mid(space + 1).trimmed();
            if (row < 1 || space < 0 || !ReadColumns(rest.left(space), first, last) || first != last || tag.isEmpty()) {
                Error = where + QStringLiteral("метка задается столбцом строки и текстом");
                return false;
            }
            book.SetSelection(row, first, row, first);
            book.SetValidation(QString(), tag);
        } else if (word == QStringLiteral("merge") || word == QStringLiteral("border") || word == QStringLiteral("align")
                   || word == QStringLiteral("wrap") || word == QStringLiteral("size")
                   || word == QStringLiteral("shade")) {
            // <word> <column>[-<last column>] [<what>] [<rows>]: cells of the last row, or of the
            // last <rows> rows of the current section
            QStringList p = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            int first = 0, last = 0, rows = 1;
            bool ok = row >= 1 && !p.isEmpty() && ReadColumns(p.takeFirst(), first, last);
            // The count is what stands last beyond the words the keyword needs: none for merge and
            // wrap, one for the others. "border 1-4 box 3" leaves "box" and "3" after the columns,
            // so 3 is the count; "merge 1-3 2" leaves only "2", which is the count.
            if (ok && p.size() > (word == QStringLiteral("merge") || word == QStringLiteral("wrap") ? 0 : 1)) {
                rows = p.takeLast().toInt(&ok);
                ok = ok && rows >= 1;
            }
            const bool needsWhat = word == QStringLiteral("border") || word == QStringLiteral("align")
                                   || word == QStringLiteral("size") || word == QStringLiteral("shade");
            // The count is gone by now, so a keyword that needs a look must have exactly one word
            // left; "border 1-3" fails here with nothing left.
            if (ok && needsWhat != (p.size() == 1))
                ok = false;
            if (!ok) {
                Error = where + QStringLiteral("оформление задается столбцами строки: ") + word;
                return false;
            }
            // The top row of the block is row - rows + 1: with 7 rows written, a count of 3 starts
            // at row 5, which is refused if the section began at row 6.
            if (row - rows + 1 < (section.isEmpty() ? 1 : sectionStart)) {
                Error = where + QStringLiteral("оформление выходит за начало секции: ") + word;
                return false;
            }
            // The format is collected first and applied after the last check, so a refused line
            // leaves the cells as they were.
            TF1CellFormat f;
            if (word == QStringLiteral("merge")) {
                // a merged cell shows only its first cell's text: any other would be lost
                for (int r = row - rows + 1; r <= row; ++r)
                    for (int c = first; c <= last; ++c)
                        if ((r != row - rows + 1 || c != first) && !book.EntryRC(r, c).isEmpty()) {
                            Error = where + QStringLiteral("объединение скрыло бы текст: ") + book.EntryRC(r, c);
                            return false;
                        }
                f.SetMergeCells(true);
            } else if (word == QStringLiteral("wrap")) {
                f.SetWordWrap(true);
            } else if (word == QStringLiteral("size")) {
                // Points become twentieths of a point and are passed as a negative number: 10.5
                // points give -210.
                const double points = p.first().toDouble(&ok);
                ok = ok && points >= 4 && points <= 72;
                f.SetFontSize(-int(points * 20 + 0.5));
            } else if (word == QStringLiteral("shade")) {
                const uint colour = p.first().toUInt(&ok, 16);
                ok = ok && p.first().size() == 6;
                f.SetPatternStyle(F1::PatternSolid);
                f.SetPatternFG(colour);
                f.SetPatternBG(colour);
            } else {
                for (const QString& what : p.first().split(QLatin1Char(',')))
                    ok = ok && (word == QStringLiteral("border") ? ApplyFrame(what, f) : ApplyAlignment(what, f));
            }
            if (!ok) {
                Error = where + QStringLiteral("неизвестное оформление: ") + p.join(QLatin1Char(' '));
                return false;
            }
            book.SetSelection(row - rows + 1, first, row, last);
            book.SetCellFormat(f);
        } else if (word == QStringLiteral("colsection")) {
            const QStringList p = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            int first = 0, last = 0;
            // A column section does not close the open row section, so it may stand between its
            // rows. It is defined at once, over the full height of the current sheet.
            if (p.size() != 2 || !ReadColumns(p.value(1), first, last) || Sections.contains(p.value(0))) {
                Error = where + QStringLiteral("секция столбцов задается именем и столбцами");
                return false;
            }
            Sections << p.value(0);
            book.SetDefinedName(p.value(0), F1Ref::NameSheetPrefix(sheetName)
                                                + F1Ref::RangeText(TF1Range(1, first, F1::MaxRow, last)));
        } else if (word == QStringLiteral("bold")) {
            if (row < 1) {
                Error = where + QStringLiteral("нет строки");
                return false;
            }
            book.SetSelection(row, 1, row, F1::MaxCol);
            book.SetFontBold(true);
        } else {
            Error = where + QStringLiteral("неизвестное слово: ") + word;
            return false;
        }
    }
    if (!closeSection())
        return false;
    // The book ends up on the first cell of sheet 1, not on the sheet and block that the last
    // lines happened to select.
    book.SetSheet(1);
    book.SetSelection(1, 1, 1, 1);
    return true;
}

bool TTemplateLayout::WriteTemplate(const QString& sourceFile, const QString& targetFile)
{
    QFile f(sourceFile);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Не могу прочитать ") + sourceFile;
        return false;
    }
    TF1Book61 book;
    if (!Build(QString::fromUtf8(f.readAll()), book)) {
        // Build begins by clearing Error, so the file name can only be put in front afterwards.
        Error = sourceFile + QStringLiteral(": ") + Error;
        return false;
    }
    book.WriteEx(targetFile, F1::FileVTS);
    return true;
}

void ListTemplateNames(const QString& text, QStringList& values, QStringList& fields)
{
    // The captured name leaves out the marks and a leading "#": "{&a&,&b&}" gives a and b, "<#k>"
    // gives k. Braces and commas are excluded so that a match cannot run across a list.
    static const QRegularExpression value(QStringLiteral("&#?([^&<>{},]+)&"));
    static const QRegularExpression field(QStringLiteral("<#?([^<>{},]+)>"));
    for (auto it = value.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Both lists are added to and not emptied, so one pair can collect the names of many cells
        // without repeats.
        if (!values.contains(name))
            values << name;
    }
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!fields.contains(name))
            fields << name;
    }
}
