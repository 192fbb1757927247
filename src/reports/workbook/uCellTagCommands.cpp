/*
 * Edits the tags kept in the validation texts of a workbook's cells. Commands on the selection
 * read rule and text together, change the text and write both back. Whole-sheet commands hand a
 * step to Pass, which shows progress and asks whether to go on after an exception. Commands for
 * tags in braces build that part and let WriteTagOverRange merge it into each cell's own text.
 * Validation is written to the book's current selection, so a cell has to be selected first.
 */
#include "reports/workbook/uCellTagCommands.h"

#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Reference.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uBookSectionNameForm.h"
#include "reports/workbook/uCellDrillDown.h"

#include <algorithm>
#include <map>

TCellTagCommands::TCellTagCommands(TF1Book61& book) : FBook(book)
{
}

QString TCellTagCommands::SelectionTag() const
{
    QString rule, text;
    FBook.GetValidation(rule, text);
    return text;
}

bool TCellTagCommands::FormatCellsValid()
{
    QString rule, text;
    FBook.GetValidation(rule, text);
    // The input box edits text in place and 1 is its accepting result; on any other result nothing
    // is written, and on acceptance the rule goes back as it was read.
    if (ShowBookSectionNameForm(text, QStringLiteral("Введение данных в Validation"), false, QStringLiteral("Введите нужное значение")) != 1)
        return false;
    FBook.SetValidation(rule, text);
    return true;
}

void TCellTagCommands::CellToValid()
{
    FBook.SetValidation(QString(), FBook.EntryRC(FBook.SelStartRow(), FBook.SelStartCol()));
}

// Finds the number by its place from the end of the tag: three digits for the row before the last
// three characters, one digit for the column before the closing bracket. From "[010.3]" a copy
// down takes "010" and gives "[011.3]", a copy right takes "3" and gives "[010.4]". The row is
// padded with zeros so that the next copy finds it at the same place.
bool TCellTagCommands::CopyVal(bool down)
{
    QString rule, text;
    FBook.GetValidation(rule, text);
    if (text.isEmpty())
        return false;
    const int n = int(text.size());
    bool ok = false;
    if (down) {
        const int number = n >= 6 ? text.mid(n - 6, 3).toInt(&ok) : 0;
        if (!ok || number < 0) {
            ShowMessageBox(QStringLiteral("В ограничении \"%1\" нет номера строки").arg(text), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
            return false;
        }
        text.replace(n - 6, 3, QStringLiteral("%1").arg(number + 1, 3, 10, QLatin1Char('0')));
    } else {
        const int number = n >= 2 ? text.mid(n - 2, 1).toInt(&ok) : 0;
        if (!ok) {
            ShowMessageBox(QStringLiteral("В ограничении \"%1\" нет номера графы").arg(text), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
            return false;
        }
        const QString replacement = QString::number(number + 1) + QLatin1Char(']');
        text = text.left(std::max(0, n - int(replacement.size()))) + replacement;
    }
    const int r1 = FBook.SelStartRow(), c1 = FBook.SelStartCol(), r2 = FBook.SelEndRow(), c2 = FBook.SelEndCol();
    // The sheet edge is tested before the selection moves, so at the last row or column nothing
    // changes. After a copy the selection stays on the new cells, and repeating the command goes
    // on from there.
    if (down ? r2 >= F1::MaxRow : c2 >= F1::MaxCol)
        return false;
    if (down)
        FBook.SetSelection(r1 + 1, c1, r2 + 1, c2);
    else
        FBook.SetSelection(r1, c1 + 1, r2, c2 + 1);
    FBook.SetValidation(rule, text);
    return true;
}

bool TCellTagCommands::CopyValDown()
{
    return CopyVal(true);
}

bool TCellTagCommands::CopyValRight()
{
    return CopyVal(false);
}

// Both limits are read once before the loop, so cells a step fills do not lengthen the pass. With
// 10 rows and 4 columns, cell (3,2) shows (2*4+2)*100/40 = 25 percent.
template <class Step> void TCellTagCommands::Pass(const QString& statusFormat, Step step)
{
    const int lastRow = FBook.LastRow(), lastCol = FBook.LastCol();
    const double total = double(lastRow) * lastCol;
    TAppConsole* console = AppConsole();
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= lastCol; ++c) {
            if (console)
                console->ShowStatusText(QString::asprintf(statusFormat.toUtf8().constData(), ((r - 1) * lastCol + c) * 100.0 / total));
            // Cells done before a failure stay done: OK goes on with the next cell, another answer
            // ends the pass there.
            try {
                step(r, c);
            } catch (const std::exception&) {
                if (ShowMessageBox(QStringLiteral("Ошибка при обработке ячейки [%1,%2], продолжить?").arg(r).arg(c),
                                   QStringLiteral("Ошибка"), MB_OKCANCEL | MB_ICONQUESTION)
                    != IDOK)
                    return;
            }
        }
}

void TCellTagCommands::CellToValidation()
{
    Pass(QStringLiteral("Запись - %2.0f %%"), [&](int r, int c) {
        const QString text = FBook.EntryRC(r, c);
        if (!text.startsWith(QLatin1Char('&')))
            return;
        if (TShellServices* s = ShellServices())
            s->AddMonitorMessage(QString::asprintf("[%d,%d] = ", r, c) + text);
        FBook.SetSelection(r, c, r, c);
        // Cuts the first and last character by position, so "&S1&" becomes "[S1]"; the rule is
        // emptied and the cell's own text stays.
        FBook.SetValidation(QString(), QLatin1Char('[') + text.mid(1, text.size() - 2) + QLatin1Char(']'));
    });
}

bool TCellTagCommands::ValidationToCell()
{
    if (ShowMessageBox(QStringLiteral("После выполнения этого действия некоторые формулы могут быть испорчены\r\nПродолжить?"),
                       QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return false;
    const int sheet = FBook.Sheet();
    Pass(QStringLiteral("Запись - %2.0f %%"), [&](int r, int c) {
        QString tag = FBook.CellFormat(sheet, r, c).ValidationText;
        if (tag.isEmpty() || !(tag.contains(QLatin1Char('[')) || tag.contains(QLatin1Char('<'))))
            return;
        // Both brackets turn into "&", so "[S1]" is written as "&S1&", the form CellToValidation
        // reads.
        tag.replace(QLatin1Char('['), QLatin1Char('&')).replace(QLatin1Char(']'), QLatin1Char('&'));
        FBook.SetTextRC(r, c, tag);
    });
    return true;
}

void TCellTagCommands::FillValidationNumbers()
{
    const int sheet = FBook.Sheet();
    int counter = 0;
    Pass(QStringLiteral("%2.0f %%"), [&](int r, int c) {
        const QString tag = FBook.CellFormat(sheet, r, c).ValidationText;
        if (tag.isEmpty() || !(tag.contains(QLatin1Char('[')) || tag.contains(QLatin1Char('<'))) || !FBook.FormulaRC(r, c).isEmpty())
            return;
        FBook.SetSelection(r, c, r, c);
        // Only the cell at the top left of its block is numbered, so a block of several cells
        // takes one number. The counter moves only on a write, and skipped cells leave no gaps.
        const TF1Range block = FBook.SelectionBlock();
        if (block.Row1 != r || block.Col1 != c)
            return;
        FBook.SetEntryRC(r, c, QString::number(++counter));
    });
}

// Cuts the first part in braces and puts the new one at the end: "[010.3]{a}" with "{b}" gives
// "[010.3]{b}". Unless the first "}" stands after the first "{", nothing is cut.
QString TCellTagCommands::WithBraces(const QString& tag, const QString& braces)
{
    QString text = tag;
    const int open = int(text.indexOf(QLatin1Char('{')));
    const int close = int(text.indexOf(QLatin1Char('}')));
    if (open >= 0 && close > open)
        text.remove(open, close - open + 1);
    return text + braces;
}

// r2 and c2 are lowered in place, so callers pass copies and keep the originals for putting the
// selection back.
void TCellTagCommands::UsedPart(int r1, int c1, int& r2, int& c2) const
{
    // Whole rows or columns end at the last used row and column (at least the first one).
    if (r1 == 1 && r2 == F1::MaxRow)
        r2 = std::max(r1, FBook.LastRow());
    if (c1 == 1 && c2 == F1::MaxCol)
        c2 = std::max(c1, FBook.LastCol());
}

void TCellTagCommands::WriteTagOverRange(const QString& braces)
{
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    FBook.GetSelection(0, r1, c1, r2, c2);
    int lastRow = r2, lastCol = c2;
    UsedPart(r1, c1, lastRow, lastCol);
    for (int r = r1; r <= lastRow; ++r)
        for (int c = c1; c <= lastCol; ++c) {
            // Each cell is made active in turn so that its own rule and text are read and kept;
            // one write over the whole range would give all its cells the same tag.
            FBook.SetActiveCell(r, c);
            QString rule, text;
            FBook.GetValidation(rule, text);
            FBook.SetValidation(rule, WithBraces(text, braces));
        }
    FBook.SetSelection(r1, c1, r2, c2);
}

bool TCellTagCommands::AddCellDialog()
{
    TShellServices* s = ShellServices();
    const QString type = s ? s->ChooseValueFromList({QStringLiteral("Строка=STRING"), QStringLiteral("Число=FLOAT"),
                                                     QStringLiteral("Дата=DATE")}, QString())
                           : QString();
    if (type.isEmpty())
        return false;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    FBook.GetSelection(0, r1, c1, r2, c2);
    // Five commas leave Book to Field2 empty, so the columns land in Range and the type in Type:
    // "{,,,,,B:D,FLOAT}" for columns B to D.
    WriteTagOverRange(QStringLiteral("{,,,,,") + F1Ref::ColumnName(c1) + QLatin1Char(':') + F1Ref::ColumnName(c2) + QLatin1Char(',')
                      + type + QLatin1Char('}'));
    return true;
}

bool TCellTagCommands::AddReference(QObject* owner)
{
    std::map<QString, QString> fields{{QStringLiteral("_KIND_"), QString()}};
    if (!TCellDrillDown::ChooseElement(owner, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), fields))
        return false;
    QString key = fields[QStringLiteral("_KIND_")];
    if (key.isEmpty())
        return false;
    key.replace(QStringLiteral("СПРАВОЧНИК."), QStringLiteral("С.")).replace(QStringLiteral("ПЕРЕЧИСЛЕНИЕ"), QStringLiteral("П"));
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    FBook.GetSelection(0, r1, c1, r2, c2);
    // One column goes into Col1 with CODE_ as Field1, as in "{С.БАНКИ, B, CODE_}"; several columns
    // leave Col1 empty and go into Range, as in "{С.БАНКИ,,CODE_,,,B:D}".
    const QString tag = c1 == c2 ? QLatin1Char('{') + key + QStringLiteral(", ") + F1Ref::ColumnName(c1) + QStringLiteral(", CODE_}")
                                 : QLatin1Char('{') + key + QStringLiteral(",,CODE_,,,") + F1Ref::ColumnName(c1) + QLatin1Char(':')
                                       + F1Ref::ColumnName(c2) + QLatin1Char('}');
    WriteTagOverRange(tag);
    return true;
}

void TCellTagCommands::TextToFormula()
{
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    FBook.GetSelection(0, r1, c1, r2, c2);
    int lastRow = r2, lastCol = c2;
    UsedPart(r1, c1, lastRow, lastCol);
    for (int r = r1; r <= lastRow; ++r)
        for (int c = c1; c <= lastCol; ++c) {
            if (!FBook.FormulaRC(r, c).isEmpty())
                continue;
            FBook.SetActiveCell(r, c);
            // The text is read before the cell is cleared. General is set for the entry because a
            // cell in the text format "@" would take a formula as text; "@" follows afterwards, on
            // empty cells too.
            const QString text = FBook.TextRC(r, c);
            FBook.SetText(QString());
            FBook.SetNumberFormat(QStringLiteral("General"));
            // The first character is taken to be the equals sign and cut, and ";" becomes ",":
            // "=SUM(A1;B1)" is entered as "SUM(A1,B1)".
            if (!text.isEmpty())
                FBook.SetFormulaRC(r, c, text.mid(1).replace(QLatin1Char(';'), QLatin1Char(',')));
            FBook.SetNumberFormat(QStringLiteral("@"));
        }
    FBook.SetSelection(r1, c1, r2, c2);
}

void TCellTagCommands::DropOnCell(int row, int col, const QString& dropped)
{
    FBook.SetActiveCell(row, col);
    QString text = dropped;
    const QString current = FBook.TextRC(row, col);
    // Blanks alone count as an empty cell and raise no question. Yes appends after a space, "12"
    // and "AB" giving "12 AB"; No replaces the cell's text.
    if (!current.trimmed().isEmpty()
        && ShowMessageBox(QStringLiteral("В ячейке уже имеется информация\rДобавить новую информацию к имеющейся?"),
                          QStringLiteral("Предупреждение"), MB_YESNO | MB_ICONQUESTION)
               == IDYES)
        text = current + QLatin1Char(' ') + text;
    FBook.SetTextRC(row, col, text);
}
