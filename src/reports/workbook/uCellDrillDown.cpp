/*
 * Answers a double click or typing in a cell by what is attached to it: a link from LinkTable or
 * the cell's validation rule and text. Links, ids and "[...]" texts are opened through the
 * application console after their checks. A "{...}" tag is parsed into a TCellTag, and the user
 * then picks a reference element or types a value, which goes into single cells or is spread one
 * character per box. Many steps ask the book about its selection and move it on the way, so
 * positions needed later are read first. Two further methods copy and delete the selected rows.
 */
#include "reports/workbook/uCellDrillDown.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnCustomAggregate.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uBookSectionNameForm.h"

#include <QDate>

#include <cmath>
#include <memory>

// When set, this takes the place of the reference window for every TCellDrillDown; when empty,
// DefaultChooseElement runs.
TCellDrillDown::TChooseElement TCellDrillDown::ChooseElementHook;

namespace {

// A positive whole number, else 0.
int PositiveId(const QString& text)
{
    // toInt also refuses a number too large for int, so such an id ends as 0, just like "12a" or
    // "-5".
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

// The keys of fields name the columns wanted, and their values are filled from the chosen row. On
// false the map is left as it came.
bool DefaultChooseElement(QObject* owner, const QString& tableKey, std::map<QString, QString>& fields)
{
    std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(owner, tableKey));
    if (!book || !book->IsReady())
        return false;
    // Taken from its parent, so that the unique_ptr alone deletes it, even if the owner goes away
    // while the window is open.
    book->setParent(nullptr);
    book->IncludeGroups(true);
    if (!book->Execute(true) || !book->MainDataSet)
        return false;
    for (auto& [key, value] : fields)
        value = book->MainDataSet->GetFieldValue(key).toString();
    return true;
}

// The types are compared exactly, so a tag with "date" or an unknown type does nothing.
const QStringList& KnownTypes()
{
    static const QStringList types = {QStringLiteral("STRING"), QStringLiteral("FLOAT"), QStringLiteral("DATE"), QStringLiteral("DATE1")};
    return types;
}

} // namespace

TCellDrillDown::TCellDrillDown(TF1Book61& book) : FBook(book)
{
}

bool TCellDrillDown::ChooseElement(QObject* owner, const QString& tableKey, std::map<QString, QString>& fields)
{
    return ChooseElementHook ? ChooseElementHook(owner, tableKey, fields) : DefaultChooseElement(owner, tableKey, fields);
}

// Row and column are padded to ten digits: row 12, column 3 of "Лист1" gives
// "Лист1|0000000012|0000000003". LinkTable is looked up by this text, so both sides must build it
// alike.
QString TCellDrillDown::CellCode(const QString& sheet, int row, int col)
{
    return QStringLiteral("%1|%2|%3").arg(sheet).arg(row, 10, 10, QLatin1Char('0')).arg(col, 10, 10, QLatin1Char('0'));
}

bool TCellDrillDown::FindLink(int row, int col, QString& value) const
{
    if (!LinkTable || row <= 0 || col <= 0)
        return false;
    const QString sheet = FBook.SheetName(FBook.Sheet());
    // A link of the cell itself wins; otherwise the one stored for column 1 serves the whole row.
    // For column 1 both are the same, hence the break below.
    for (const int c : {col, 1}) {
        const cds::Value v = LinkTable->Lookup(QStringLiteral("CODE"), {cds::Value(CellCode(sheet, row, c))}, QStringLiteral("VALUE"));
        if (!v.isNull()) {
            value = v.toString();
            return true;
        }
        if (col == 1)
            break;
    }
    return false;
}

bool TCellDrillDown::MayOpen(const QString& key)
{
    // Cells of books read from files can carry any tag: the key must be one the data
    // dictionary knows, and the user must be allowed to read it.
    TDnDataContext* context = DnDataContext();
    if (key.isEmpty() || !context || !context->Dictionary().FindTable(key))
        return false;
    TShellServices* services = ShellServices();
    return !services || services->CheckReadAccess(key);
}

// True means that the click was dealt with, even if the user then cancelled the choice. The kinds
// are told apart by the first character of the text or by the rule, with a link coming before the
// cell's validation.
bool TCellDrillDown::DoubleClick(int row, int col, bool editMode)
{
    QString rule, text;
    QString link;
    const bool linked = FindLink(row, col, link);
    if (!linked) {
        FBook.GetValidation(rule, text);
    } else {
        // The bracket only marks the text as a link for the tests below; the link itself is read
        // from link, without it.
        text = QLatin1Char('(') + link;
    }
    if (rule.isEmpty() && text.isEmpty())
        return false;
    TAppConsole* console = AppConsole();
    // While the cell is being edited a link is not opened.
    if (text.startsWith(QLatin1Char('(')) && editMode)
        return false;
    // The size test keeps a lone "[" out. The hook gets the text without its brackets: "[X]" is
    // passed as "X".
    if (text.size() > 1 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) && console
        && console->OpenFormBreakdownHook) {
        auto* owner = qobject_cast<TDnCustomAggregate*>(OwnerAggregate);
        if (owner && !owner->ObjectKey.isEmpty() && ShellServices() && !ShellServices()->CheckReadAccess(owner->ObjectKey))
            return false;
        console->OpenFormBreakdownHook(OwnerAggregate, text.mid(1, text.size() - 2));
        return true;
    }
    if (!text.startsWith(QLatin1Char('('))) {
        // A reference element or a register row: the key after the rule's prefix, the id as text.
        for (const auto& [prefix, hook] : {std::pair{QLatin1String("IDREF="), console ? &console->OpenReferenceElementHook : nullptr},
                                           std::pair{QLatin1String("IDREG="), console ? &console->OpenRegisterElementHook : nullptr}}) {
            if (!rule.startsWith(prefix) || !hook || !*hook)
                continue;
            // Both prefixes are six characters long; a prefix of another length would need its own
            // offset.
            const QString key = rule.mid(6, 100);
            const int id = PositiveId(text);
            if (id == 0 || !MayOpen(key))
                return false;
            (*hook)(key, id);
            return true;
        }
        if (rule == QLatin1String("IDDOC") && console && console->OpenDocumentHook) {
            const int id = PositiveId(text);
            if (id == 0)
                return false;
            console->OpenDocumentHook(id, 2);
            return true;
        }
        // A tag may stand anywhere in the text here, while TypeIntoCell wants it at the start.
        if (text.contains(QLatin1Char('{'))) {
            TCellTag tag;
            if (!ParseTag(text, tag))
                return false;
            ChooseCellFromReference(row, tag, QString());
            return true;
        }
        return false;
    }
    // A link list, read as the book wrote it (its values escaped), never cut at brackets.
    if (!console)
        return false;
    // The whole list is checked before anything opens, so one refused register entry stops the
    // link. A value of "0" is passed over as an empty reference.
    for (const auto& [name, value] : SplitLinkList(link)) {
        const QString n = name.toUpper();
        if (n.startsWith(QLatin1String("IDREG")) && n.endsWith(QLatin1Char('_')) && value != QLatin1String("0")) {
            if (PositiveId(value) == 0)
                return false;
            const QString key = n == QLatin1String("IDREGMAT_")   ? QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")
                                : n == QLatin1String("IDREGNOM_") ? QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА")
                                : n == QLatin1String("IDREGOS_")  ? QStringLiteral("РЕГИСТР.ОС")
                                                                  : QString();
            if (!key.isEmpty() && ShellServices() && !ShellServices()->CheckReadAccess(key))
                return false;
        }
    }
    console->OpenObjectByLink(link);
    return true;
}

// True says that the cell carries a tag, whatever came of the choice, and also when the tag can't
// be parsed.
bool TCellDrillDown::TypeIntoCell(const QString& typed)
{
    QString rule, text;
    FBook.GetValidation(rule, text);
    if (!text.startsWith(QLatin1Char('{')))
        return false;
    TCellTag tag;
    if (ParseTag(text, tag))
        ChooseCellFromReference(FBook.Row(), tag, typed);
    return true;
}

bool TCellDrillDown::ParseTag(const QString& text, TCellTag& tag)
{
    const int open = int(text.indexOf(QLatin1Char('{')));
    const int close = int(text.indexOf(QLatin1Char('}')));
    if (open < 0 || close < open)
        return false;
    // The order of the parts is fixed: "{,,,,,B:K,DATE}" leaves the book, columns and fields
    // empty, sets Range to "B:K" and Type to "DATE". Missing parts are set empty, so nothing of an
    // earlier tag remains, and parts past the eighth are dropped.
    const QStringList f = text.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    QString* parts[] = {&tag.Book, &tag.Col1, &tag.Field1, &tag.Col2, &tag.Field2, &tag.Range, &tag.Type, &tag.Filler};
    for (int i = 0; i < 8; ++i)
        *parts[i] = i < f.size() ? f[i].trimmed() : QString();
    return true;
}

// "C" gives 3 and "AB" gives 1 * 26 + 2 = 28. Small letters, longer names and columns past the
// sheet's last give 0, which callers take as no column.
int TCellDrillDown::ColumnNumberFromLetters(const QString& letters)
{
    auto letter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? c.unicode() - 'A' + 1 : 0; };
    int n = 0;
    if (letters.size() == 1)
        n = letter(letters[0]);
    else if (letters.size() == 2 && letter(letters[0]) && letter(letters[1]))
        n = letter(letters[0]) * 26 + letter(letters[1]);
    return n <= F1::MaxCol ? n : 0;
}

// Moves the selection, although the method is const. With B and C merged, column 2 gives true and
// column 3 false, and width is 2 both times.
bool TCellDrillDown::BoxStart(int row, int col, int& width) const
{
    FBook.SetSelection(row, col, row, col);
    const TF1Range block = FBook.SelectionBlock();
    width = block.Col2 - block.Col1 + 1;
    return block.Col1 == col;
}

void TCellDrillDown::ChooseCellFromReference(int row, const TCellTag& tag, const QString& initialText)
{
    // A type describes how a value is spread over a range, so without a range there is nothing to
    // do.
    if (!tag.Type.isEmpty() && tag.Range.isEmpty())
        return;
    if (!tag.Type.isEmpty() && !KnownTypes().contains(tag.Type))
        return;
    QString value1, value2, value;
    int first = 0, last = 0;
    if (!tag.Range.isEmpty()) {
        first = ColumnNumberFromLetters(tag.Range.section(QLatin1Char(':'), 0, 0));
        last = ColumnNumberFromLetters(tag.Range.section(QLatin1Char(':'), 1, 1));
    }
    // Read before anything else, since BoxStart and FitMergedRowHeight select other cells; the
    // second field would otherwise follow the first one's selection.
    const int startRow = FBook.SelStartRow(), startCol = FBook.SelStartCol();
    if (!tag.Book.isEmpty()) {
        // The short prefix is written out: "П.X" becomes "ПЕРЕЧИСЛЕНИЕ.X". Any other beginning
        // leaves the key empty, and the method ends.
        QString key;
        if (tag.Book.startsWith(QStringLiteral("С.")))
            key = QString(tag.Book).replace(QStringLiteral("С."), QStringLiteral("СПРАВОЧНИК."));
        else if (tag.Book.startsWith(QStringLiteral("П.")))
            key = QString(tag.Book).replace(QStringLiteral("П."), QStringLiteral("ПЕРЕЧИСЛЕНИЕ."));
        TShellServices* services = ShellServices();
        if (key.isEmpty() || !services || services->ReferenceIdByKind(key) == 0 || !services->CheckReadAccess(key))
            return;
        std::map<QString, QString> fields;
        if (!tag.Field1.isEmpty())
            fields[QLatin1Char('_') + tag.Field1] = QString();
        if (!tag.Field2.isEmpty())
            fields[QLatin1Char('_') + tag.Field2] = QString();
        if (!ChooseElement(OwnerAggregate, key, fields))
            return;
        if (!tag.Field1.isEmpty())
            value1 = fields[QLatin1Char('_') + tag.Field1];
        if (!tag.Field2.isEmpty())
            value2 = fields[QLatin1Char('_') + tag.Field2];
        // In the budget chart of accounts the last character moves to the front once the points
        // are gone: "101.34.2" becomes "101342" and then "210134". The value "00" stays as it is.
        if (key == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ") && value1 != QLatin1String("00") && !value1.isEmpty()) {
            value1.remove(QLatin1Char('.'));
            value1 = value1.right(1) + value1.left(value1.size() - 1);
        }
        auto put = [&](const QString& field, const QString& col, const QString& v) {
            if (field.isEmpty())
                return;
            int n = col.isEmpty() ? 0 : ColumnNumberFromLetters(col);
            // Letters that name no column write nothing. Without letters the value goes to the
            // selected column, unless the tag has a range, which then receives it at the end.
            if (n == 0 && (!col.isEmpty() || !tag.Range.isEmpty()))
                return;
            if (n == 0)
                n = startCol;
            FBook.SetTextRC(startRow, n, v);
            FitMergedRowHeight(startRow, n, v);
        };
        put(tag.Field1, tag.Col1, value1);
        put(tag.Field2, tag.Col2, value2);
    } else if (!tag.Type.isEmpty()) {
        const bool date = tag.Type.startsWith(QLatin1String("DATE"));
        const QString hint = date ? QStringLiteral(" в формате дд.мм.гггг") : QString();
        if (first == 0 || last == 0 || last <= first)
            return;
        // Puts together what the range already shows, so that the user edits the present value.
        // For dates only merged areas of two or more columns count, as in SpreadValue.
        for (int c = first; c <= last; ++c) {
            int width = 0;
            if (!date || (BoxStart(row, c, width) && width >= 2))
                value += FBook.TextRC(row, c);
        }
        // The boxes hold bare digits, and the points are put back for the prompt: "05032024"
        // becomes "05.03.2024".
        if (tag.Type == QLatin1String("DATE") && !value.trimmed().isEmpty())
            value = value.mid(0, 2) + QLatin1Char('.') + value.mid(2, 2) + QLatin1Char('.') + value.mid(4, 4);
        value = value.trimmed();
        // The typed character is offered only when the range is empty; an existing value wins over
        // it.
        if (value.isEmpty())
            value = initialText;
        if (ShowBookSectionNameForm(value, QStringLiteral("Введение данных в таблицу"), false,
                                    QStringLiteral("Введите нужное значение") + hint) != 1)
            return;
    }
    if (tag.Range.isEmpty())
        return;
    // With a reference the range gets the first field's value, or the second's when the first is
    // empty.
    if (value.isEmpty())
        value = value1.isEmpty() ? value2 : value1;
    SpreadValue(row, tag, value, first, last);
}

// First brings the value into the form its type needs, then writes it box by box. A wrong date or
// number is reported before any cell has changed.
void TCellDrillDown::SpreadValue(int row, const TCellTag& tag, QString value, int first, int last)
{
    if (first == 0 || last == 0 || last <= first)
        return;
    const int n = last - first + 1;
    if (tag.Type.startsWith(QLatin1String("DATE"))) {
        // The format is strict: "31.02.2024" or "5.3.2024" is refused.
        const QDate d = QDate::fromString(value.trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid()) {
            ShowMessageBox(QStringLiteral("Неверная дата!"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
            return;
        }
        const QString t = d.toString(QStringLiteral("dd.MM.yyyy"));
        // Spaces take the places of the points, giving "05 03 2024"; the two date types below
        // treat them differently.
        value = t.mid(0, 2) + QLatin1Char(' ') + t.mid(3, 2) + QLatin1Char(' ') + t.mid(6, 4);
    } else if (tag.Type == QLatin1String("FLOAT")) {
        bool ok = false;
        const double number = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            ShowMessageBox(QStringLiteral("Неверное число!"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
            return;
        }
        QString text = QString::number(std::round(number * 100) / 100, 'f', 2);
        // Two decimals are always there at this stage, so the zeros stop at the point: "12.50"
        // becomes "12.5", and "100.00" becomes "100." and then "100". Padded for a range of six
        // columns, 12.5 reads "0012.5".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        text = text.left(n).trimmed();
        while (text.size() < n)
            text.prepend(QLatin1Char('0'));
        value = text;
    }
    // The boxes of the range, seen from the row.
    const bool date = tag.Type.startsWith(QLatin1String("DATE"));
    // All boxes are found before the first write. A merged area counts once, at its first column.
    std::vector<int> boxes;
    for (int c = first; c <= last; ++c) {
        int width = 0;
        if (BoxStart(row, c, width) && (!date || width >= 2))
            boxes.push_back(c);
    }
    auto write = [&](int col, const QString& text) {
        FBook.SetActiveCell(row, col);
        FBook.SetTextRC(row, col, text);
    };
    if (tag.Type == QLatin1String("FLOAT")) {
        // Filled from the right, so the last character stands in the last box.
        int i = int(value.size()) - 1;
        for (auto it = boxes.rbegin(); it != boxes.rend() && i >= 0; ++it, --i)
            write(*it, value.mid(i, 1));
    } else if (tag.Type == QLatin1String("DATE")) {
        // One digit per box without gaps: "05 03 2024" needs eight boxes, and boxes after them are
        // emptied.
        const QString digits = QString(value).remove(QLatin1Char(' '));
        for (size_t b = 0; b < boxes.size(); ++b)
            write(boxes[b], b < size_t(digits.size()) ? digits.mid(int(b), 1) : QString());
    } else if (tag.Type == QLatin1String("DATE1")) {
        // Here the separators have boxes of their own. For "05 03 2024" the third and sixth boxes
        // meet a space and keep what the form has there.
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (b >= size_t(value.size()))
                write(boxes[b], QString());
            else if (value[int(b)] != QLatin1Char(' '))
                write(boxes[b], value.mid(int(b), 1));
        }
    } else if (tag.Type == QLatin1String("STRING")) {
        // Boxes past the end of the text get the tag's filler, or are emptied without one;
        // characters past the last box are dropped.
        for (size_t b = 0; b < boxes.size(); ++b)
            write(boxes[b], b < size_t(value.size()) ? value.mid(int(b), 1) : tag.Filler);
    }
}

void TCellDrillDown::FitMergedRowHeight(int row, int col, const QString& text)
{
    FBook.SetSelection(row, col, row, col);
    const TF1Range block = FBook.SelectionBlock();
    // Only a wrapped cell merged across columns needs the measuring below.
    if (block.Col2 <= block.Col1 || !FBook.WordWrap())
        return;
    int width = 0;
    for (int c = block.Col1; c <= block.Col2; ++c)
        width += FBook.ColWidthTwips(c);
    // A scratch book measures the text in a single column as wide as the merged columns together:
    // three columns of 1440 twips make one of 4320. The font is copied over, since it decides
    // where the lines break.
    TF1Book61 scratch;
    scratch.InitializeControl();
    scratch.SetColWidthTwips(1, 1, width);
    scratch.SetActiveCell(1, 1);
    scratch.SetFontName(FBook.FontName());
    // The size is read in twentieths of a point, and the minus sign says that it is set in the
    // same unit.
    scratch.SetFontSize(-FBook.FontSize());
    scratch.SetFontBold(FBook.FontBold());
    scratch.SetFontItalic(FBook.FontItalic());
    scratch.SetFontUnderline(FBook.FontUnderline());
    scratch.SetFontStrikeout(FBook.FontStrikeout());
    scratch.SetFontCharSet(FBook.FontCharSet());
    scratch.SetWordWrap(true);
    scratch.SetTextRC(1, 1, text);
    scratch.Refresh();
    FBook.SetRowHeight(row, scratch.MeasureRowHeight(1));
}

void TCellDrillDown::AddHandTableRow()
{
    const int r1 = FBook.SelStartRow(), r2 = FBook.SelEndRow(), c1 = FBook.SelStartCol();
    if (r1 < 1 || r2 < r1 || r2 >= F1::MaxRow)
        return;
    // The copy goes below the selected rows, so that several selected rows are copied whole.
    const int n = r2 - r1 + 1;
    // Stops when the new rows would push used ones past the end of the sheet.
    if (FBook.LastRow() + n > F1::MaxRow)
        return;
    // Room is made first, so the copy overwrites nothing. With rows 5 and 6 selected, rows 7 and 8
    // are inserted and filled, and the cursor goes to row 7 in the old column.
    FBook.InsertRange(r2 + 1, 1, r2 + n, F1::MaxCol, F1::ShiftRows);
    FBook.CopyRange(r2 + 1, 1, r2 + n, F1::MaxCol, FBook.SS(), r1, 1, r2, F1::MaxCol);
    FBook.SetActiveCell(r2 + 1, c1);
}

void TCellDrillDown::DelHandTableRow()
{
    const int r1 = FBook.SelStartRow(), r2 = FBook.SelEndRow(), c1 = FBook.SelStartCol();
    if (r1 < 1 || r2 < r1)
        return;
    FBook.DeleteRange(r1, 1, r2, F1::MaxCol, F1::ShiftRows);
    // The cursor goes to the row above the deleted ones, or stays in row 1 when there is none.
    FBook.SetActiveCell(std::max(1, r1 - 1), std::max(1, c1));
}
