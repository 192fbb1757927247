/*
 * Turns a plain text description of a report template into a workbook. Build reads the text line
 * by line, the first word of a line choosing what is done with the rest, and keeps a current
 * sheet, last row and open section as it goes; sections end up as defined names of row or column
 * ranges. WriteTemplate wraps it to go from a source file to a saved template. ListTemplateNames
 * stands apart and collects the placeholder names found in a text.
 */
#include "workbook/uTemplateLayout.h"

#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Reference.h"
#include "platform/workbook/uF1Types.h"

#include <QFile>
#include <QRegularExpression>

// Stops at the first bad line and returns false with the reason in Error; the book then holds
// whatever was built up to that line. The results of an earlier call are cleared first, so one
// object can build several templates.
bool TTemplateLayout::Build(const QString& source, TF1Book61& book)
{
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
    // The book starts with a sheet of its own, so the first "sheet" line renames it and later ones
    // add a sheet.
    bool sheetNamed = false;
    // Gives the open section its defined name once its last row is known; with no section open it
    // does nothing and succeeds. With two rows already written, a section of two more starts at 3
    // and ends at 4, so the name covers rows 3 to 4 in full width. A section without rows is
    // refused, as its range would end before it starts.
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
        // Splitting at the line feed leaves the carriage return of a Windows line ending, which
        // would otherwise get into the last cell of a row.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString where = QStringLiteral("строка ") + QString::number(n + 1) + QStringLiteral(": ");
        // Skipped lines still count in n, so the number in an error message matches the source
        // file.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QString word = line.section(QRegularExpression(QStringLiteral("[ \t]")), 0, 0);
        const QString rest = line.mid(word.size() + 1);
        if (word == QStringLiteral("key")) {
            Key = rest.trimmed();
        } else if (word == QStringLiteral("title")) {
            Title = rest.trimmed();
        } else if (word == QStringLiteral("doc")) {
            Documents << rest.trimmed();
        } else if (word == QStringLiteral("sheet")) {
            // Must come before sheetName changes, since the range of the open section is written
            // with the name of the sheet it stands on.
            if (!closeSection())
                return false;
            if (sheetNamed) {
                book.SetNumSheets(book.NumSheets() + 1);
                sheet = book.NumSheets();
                // Rows are counted per sheet. With 0 here, "format" and "bold" are refused until
                // the new sheet has a row.
                row = 0;
            }
            sheetNamed = true;
            sheetName = rest.trimmed();
            book.SetSheetName(sheet, sheetName);
            book.SetSheet(sheet);
        } else if (word == QStringLiteral("width")) {
            const QStringList p = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok1 = false, ok2 = false;
            // value() gives an empty string for a missing part and toInt then fails, so a short
            // line ends in the same error as a wrong number.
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
            // Sections also holds the names of column sections, so a name can be used once in the
            // whole template, whichever kind it is.
            if (section.isEmpty() || Sections.contains(section)) {
                Error = where + QStringLiteral("секция без имени или повторена: ") + section;
                return false;
            }
            Sections << section;
            sectionStart = row + 1;
        } else if (word == QStringLiteral("row")) {
            ++row;
            // The untrimmed line is split at tabs and part 0, the word itself, is dropped. An
            // empty part leaves its cell untouched but keeps its place: "row", "A", "", "B" puts A
            // in column 1 and B in column 3. A row line without cells still takes up a row.
            const QStringList cells = line.split(QLatin1Char('\t')).mid(1);
            for (int c = 0; c < cells.size(); ++c)
                if (!cells.at(c).isEmpty())
                    book.SetEntryRC(row, c + 1, cells.at(c));
        } else if (word == QStringLiteral("format")) {
            // format <column>[-<last column>] <number format>: cells of the last row ("@" keeps
            // what is filled in as text, so that account codes stay codes)
            const int space = int(rest.indexOf(QLatin1Char(' ')));
            const QStringList cols = rest.left(space).split(QLatin1Char('-'));
            bool ok1 = false, ok2 = false;
            const int first = cols.value(0).toInt(&ok1);
            const int last = cols.size() > 1 ? cols.value(1).toInt(&ok2) : first;
            // Everything after the first space belongs to the format, spaces included: "2-4 # ##0"
            // gives columns 2 to 4 and "# ##0".
            const QString numberFormat = space < 0 ? QString() : rest.mid(space + 1).trimmed();
            if (row < 1 || space < 0 || !ok1 || (cols.size() > 1 && !ok2) || first < 1 || last < first
                || numberFormat.isEmpty()) {
                Error = where + QStringLiteral("формат задается столбцами строки и видом числа");
                return false;
            }
            book.SetSelection(row, first, row, last);
            book.SetNumberFormat(numberFormat);
        } else if (word == QStringLiteral("colsection")) {
            // Column sections get their name at once, over all rows of the sheet, and leave an
            // open row section open. "Q 2-4" names columns 2 to 4, and "Q 2" column 2 alone.
            const QStringList p = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList cols = p.value(1).split(QLatin1Char('-'));
            bool ok1 = false, ok2 = false;
            const int first = cols.value(0).toInt(&ok1);
            const int last = cols.size() > 1 ? cols.value(1).toInt(&ok2) : first;
            if (p.size() != 2 || !ok1 || (cols.size() > 1 && !ok2) || first < 1 || last < first || last > F1::MaxCol
                || Sections.contains(p.value(0))) {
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
    // The last section has no following "section" or "sheet" line to close it.
    if (!closeSection())
        return false;
    // Building leaves the last sheet and the last formatted cells selected; this puts the book
    // back to the first cell of the first sheet.
    book.SetSheet(1);
    book.SetSelection(1, 1, 1, 1);
    return true;
}

// If the source cannot be opened, Build is not reached, so Key, Sections and the rest keep the
// values of the previous call.
bool TTemplateLayout::WriteTemplate(const QString& sourceFile, const QString& targetFile)
{
    QFile f(sourceFile);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Не могу прочитать ") + sourceFile;
        return false;
    }
    TF1Book61 book;
    if (!Build(QString::fromUtf8(f.readAll()), book)) {
        Error = sourceFile + QStringLiteral(": ") + Error;
        return false;
    }
    book.WriteEx(targetFile, F1::FileVTS);
    return true;
}

// Adds to the lists without clearing them, so the names of several texts can be gathered; each
// name is added once, in order of first appearance.
void ListTemplateNames(const QString& text, QStringList& values, QStringList& fields)
{
    // An optional "#" after the opening sign is left out of the name: "&#Sum&" and "&Sum&" both
    // give "Sum". A match uses up its closing "&", so "&A&B&" gives just "A".
    static const QRegularExpression value(QStringLiteral("&#?([^&<>{},]+)&"));
    static const QRegularExpression field(QStringLiteral("<#?([^<>{},]+)>"));
    for (auto it = value.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!values.contains(name))
            values << name;
    }
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!fields.contains(name))
            fields << name;
    }
}
