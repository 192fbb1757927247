/*
 * Walks the cells of a spreadsheet book to change formats or fonts, or rebuilds the whole book.
 * The two unit passes share one walk, which makes a cell active and calls back where a merged area
 * wider than one column begins; the callback works on that active cell. A changed combo enters
 * through ApplyUnitCombos, which compares it with the value its caller keeps and picks the pass by
 * the combo's name. Compaction fills a second book sheet by sheet and takes its workbook over as
 * the last step, so until then the old workbook stays in place.
 */
#include "reports/workbook/uBookPasses.h"

#include "core/data/uDataContext.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Book.h"

#include <QCoreApplication>

#include <memory>

namespace uBookPasses {

namespace {

constexpr int ComboBoxObject = 10;

// Lets repaints and timers run during a long pass. Key presses and mouse clicks stay queued
// meanwhile, so they can't change the book halfway through.
void ProcessPending()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShowStatus(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

// Every merged area of more than one column that begins in its column, on every sheet; the
// last sheet stays current and selected.
void ForEachWideMergedCell(TF1Book61& book, bool processEachCell, const std::function<void()>& visit)
{
    const int sheets = book.NumSheets();
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        book.SetSheet(sheet);
        ProcessPending();
        const int lastRow = book.LastRow(), lastCol = book.LastCol();
        for (int row = 1; row <= lastRow; ++row) {
            int col = 1;
            while (col <= lastCol) {
                if (processEachCell)
                    ProcessPending();
                // SelectionBlock answers for the selection, so the cell has to be active first;
                // visit then relies on the same active cell.
                book.SetActiveCell(row, col);
                const TF1Range area = book.SelectionBlock();
                // An area that spans several rows is visited once in each of them, because it
                // begins at the same column in all. A visit must therefore bear being repeated.
                if (area.Col1 == col && area.Col2 > area.Col1)
                    visit();
                // Jumps past the area: from column 3 with an area of columns 3 to 5 the next
                // column is 6. The max keeps the walk moving forward whatever block comes back.
                col = std::max(col, area.Col2) + 1;
            }
        }
    }
    book.SetSheetSelected(book.Sheet(), true);
}

} // namespace

QString UnitFormat(bool accounting, int item, QChar separator)
{
    const QString s(separator);
    if (item <= 0)
        return QStringLiteral("#,##0.00;-[Red]#,##0.00");
    if (!accounting || item == 1)
        return QStringLiteral("#,##0;-[Red]#,##0");
    // The separator at the end of each half scales the number. With "," item 2 gives
    // "#,##0,;-[Red]#,##0,", which shows 1234567 as 1,235; item 3 puts it twice.
    if (item == 2)
        return QStringLiteral("#,##0") + s + QStringLiteral(";-[Red]#,##0") + s;
    if (item == 3)
        return QStringLiteral("#,##0") + s + s + QStringLiteral(";-[Red]#,##0") + s + s;
    return QString();
}

int UnitComboItem(const TF1Book61& book)
{
    // The ids end with a negative one. A combo standing at item 0 gives the same answer as a sheet
    // without the combo.
    for (int id = book.ObjFirstID(); id >= 0; id = book.ObjNextID(id))
        if (book.ObjType(id) == ComboBoxObject && book.ObjName(id) == UnitComboName)
            return book.ObjValue(id);
    return 0;
}

void ChangeAmountUnit(TF1Book61& book, int item)
{
    const QString format = UnitFormat(false, item, QLatin1Char(','));
    // The formats written here hold "##" themselves, so the next change of unit finds the same
    // cells again.
    ForEachWideMergedCell(book, false, [&] {
        if (book.NumberFormat().contains(QLatin1String("##")))
            book.SetNumberFormat(format);
    });
}

void ChangeAccountingAmountUnit(TF1Book61& book, int item, QChar separator)
{
    const QString format = UnitFormat(true, item, separator);
    // Items past the table have no format of their own: the cells keep theirs.
    if (format.isEmpty())
        return;
    // The status text is set after the early return, so it is shown only when a pass runs and is
    // cleared after it.
    ShowStatus(QStringLiteral("Обработка..."));
    ForEachWideMergedCell(book, true, [&] {
        QString rule, text;
        book.GetValidation(rule, text);
        if (text.contains(QLatin1Char('[')) || text.contains(QLatin1Char(']')))
            book.SetNumberFormat(format);
    });
    ShowStatus(QString());
}

void ApplyUnitCombos(TF1Book61& book, int& unitComboValue, QChar separator)
{
    // The combos are copied out first: a pass switches sheets, and the object ids would then be
    // looked up on another sheet.
    QList<std::pair<QString, int>> combos;
    for (int id = book.ObjFirstID(); id >= 0; id = book.ObjNextID(id))
        if (book.ObjType(id) == ComboBoxObject)
            combos.append({book.ObjName(id), book.ObjValue(id)});
    for (const auto& [name, item] : combos) {
        const bool plain = name == UnitComboName;
        if ((!plain && name != AccountingUnitComboName) || item == unitComboValue)
            continue;
        // Stored before the question, so that after a No the same item doesn't bring the question
        // up again at the next call.
        unitComboValue = item;
        if (!plain) {
            ChangeAccountingAmountUnit(book, item, separator);
            continue;
        }
        if (ShowMessageBox(QStringLiteral("Изменить единицу измерения?\n\rЭто операция может занять много времени!"),
                           QStringLiteral("Состояние изменилось "), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            continue;
        ChangeAmountUnit(book, item);
        if (book.NumSheets() > 1)
            ShowMessageBox(QStringLiteral("Единица измерения изменена!"), QStringLiteral("Сообщение"),
                           MB_OK | MB_ICONINFORMATION);
    }
}

bool SetDefaultFont(TF1Book61& book, const QString& caption)
{
    if (ShowMessageBox(QStringLiteral("Изменить шрифт формы на шрифт по умолчанию?"), caption,
                       MB_YESNOCANCEL | MB_ICONQUESTION)
        != IDYES)
        return false;
    const QString name = book.DefaultFontName();
    const int lastRow = book.LastRow(), lastCol = book.LastCol();
    for (int row = 1; row <= lastRow; ++row) {
        ProcessPending();
        for (int col = 1; col <= lastCol; ++col) {
            book.SetActiveCell(row, col);
            const TF1Range area = book.SelectionBlock();
            // For a merged area the size and style are read from its top left cell; they are
            // written back at (row, col).
            if (area.Row1 != area.Row2 || area.Col1 != area.Col2)
                book.SetActiveCell(area.Row1, area.Col1);
            // Size, bold and italic are read before the name changes and set again after it, so
            // that the new font keeps the cell's look.
            const int size = book.FontSize();
            const bool bold = book.FontBold();
            const bool italic = book.FontItalic();
            book.SetActiveCell(row, col);
            book.SetFontName(name);
            // The size is read in twentieths of a point and set in whole points: 240 becomes 12,
            // and 210 becomes 10. Below 20 the division would give 0, so the size is left alone.
            if (size >= 20)
                book.SetFontSize(size / 20);
            book.SetFontBold(bold);
            book.SetFontItalic(italic);
        }
    }
    return true;
}

void ApplyFixedFormat(TF1Book61& book)
{
    book.SetFontSize(12);
    // The four parts are for positive numbers, negative numbers, zero (a dash) and text as it
    // stands. They use local notation, with a space between the groups, hence the local setter.
    book.SetNumberFormatLocal(FixedNumberFormat);
    book.SetWordWrap(false);
}

bool CompactBook(TF1Book61& book, QString* error)
{
    auto fresh = std::make_unique<TF1Book61>();
    // The loop below switches the old book's sheets, so the current one is remembered for both
    // ways out.
    const int current = book.Sheet();
    try {
        fresh->InitializeControl();
        fresh->SetTableName(book.TableName());
        fresh->SetTitle(book.Title());
        fresh->SetShowTabs(book.ShowTabs());
        fresh->SetShowHScrollBar(book.ShowHScrollBar());
        fresh->SetShowVScrollBar(book.ShowVScrollBar());
        fresh->SetDefaultFontName(book.DefaultFontName());
        fresh->SetDefaultFontSize(-book.DefaultFontSize());   // read and set in twentieths of a point
        fresh->SetDefaultFontCharSet(book.DefaultFontCharSet());
        fresh->SetColWidthUnits(book.ColWidthUnits());
        fresh->SetNumSheets(book.NumSheets());
        for (int j = 1; j <= book.NumSheets(); ++j) {
            // Both books must stand on the same sheet: many of the properties below are read from
            // and written to the current sheet without naming it.
            book.SetSheet(j);
            fresh->SetSheet(j);
            fresh->SetSheetName(j, book.SheetName(j));
            fresh->SetPageSetup(j, book.GetPageSetup(j));
            fresh->SetHdrHeight(book.HdrHeight());
            fresh->SetHdrWidth(book.HdrWidth());
            fresh->SetShowGridLines(book.ShowGridLines());
            fresh->SetShowRowHeading(book.ShowRowHeading());
            fresh->SetShowColHeading(book.ShowColHeading());
            // The default width: that of the column after the last one used.
            const int nextCol = std::min(book.LastCol() + 1, TF1Book61::MaxCol());
            fresh->SetDefaultColWidth(book.ColWidth(nextCol));
            fresh->SetShowZeroValues(book.ShowZeroValues());
            fresh->CopyRange(1, 1, TF1Book61::MaxRow(), TF1Book61::MaxCol(), book.SS(), 1, 1, TF1Book61::MaxRow(),
                             TF1Book61::MaxCol());
            // Drawing objects through the clipboard, each at its own place.
            for (int id = book.ObjFirstID(); id >= 0; id = book.ObjNextID(id)) {
                book.ObjSelect(id);
                double x1, y1, x2, y2;
                book.ObjGetPos(id, x1, y1, x2, y2);
                // With the clipboard emptied before each copy, an object that can't be copied
                // leaves nothing to paste and is skipped; otherwise the previous object would be
                // pasted a second time.
                TF1Book61::ClearClipboard();
                book.ObjCopySelected();
                if (!fresh->ObjCanPaste())
                    continue;
                fresh->ObjPaste();
                if (fresh->ObjSelectionCount() > 0)
                    fresh->ObjSetPos(fresh->ObjSelection(0), x1, y1, x2, y2);
            }
            TF1Book61::ClearClipboard();
            // Each search starts one past the last break found, and a result of 0 or less ends the
            // list.
            for (int col = book.NextColPageBreak(1); col > 0; col = book.NextColPageBreak(col + 1))
                fresh->AddColPageBreak(col);
            for (int row = book.NextRowPageBreak(1); row > 0; row = book.NextRowPageBreak(row + 1))
                fresh->AddRowPageBreak(row);
            // The copied range tells which cells hold a formula; its text is then taken again from
            // the old book.
            const int lastRow = fresh->LastRow(), lastCol = fresh->LastCol();
            for (int r = 1; r <= lastRow; ++r)
                for (int c = 1; c <= lastCol; ++c)
                    if (!fresh->FormulaRC(r, c).isEmpty())
                        fresh->SetFormulaRC(r, c, book.FormulaRC(r, c));
        }
        // The names come after the loop, when each sheet they may refer to exists under its own
        // name.
        for (int i = 1; i <= book.DefinedNameCount(); ++i) {
            const QString name = book.DefinedNameByIndex(i);
            fresh->SetDefinedName(name, book.DefinedName(name));
        }
        fresh->SetSheet(std::clamp(current, 1, fresh->NumSheets()));
    } catch (const std::exception& e) {
        // The loop only moved the old book from sheet to sheet, so going back to the remembered
        // sheet is enough.
        book.SetSheet(std::clamp(current, 1, book.NumSheets()));
        if (error)
            *error = dynamic_cast<const EDnError*>(&e) ? static_cast<const EDnError&>(e).Message()
                                                        : QString::fromUtf8(e.what());
        fresh->ReleaseControl();
        return false;
    }
    // The workbook is handed over while the fresh book still holds it; after ReleaseControl there
    // would be no SS to take it from.
    book.AttachToSS(fresh->SS());
    fresh->ReleaseControl();
    return true;
}

} // namespace uBookPasses
