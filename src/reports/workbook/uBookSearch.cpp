/*
 * Searches a book cell by cell and replaces text at the hits. FindNext settles the request, saved
 * or freshly asked, picks the order of the walk and tests each cell with CellMatches; OnSearchHit
 * moves the selection to a hit, replaces if asked to and says whether to stop. A hit saves its
 * request and sets SearchContinues, so the next call steps on from the active cell without asking.
 * A search without a hit clears that flag, and the next one asks again.
 */
#include "reports/workbook/uBookSearch.h"

#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Book.h"

namespace {

bool Contains(const QString& text, const TFindStructure& request)
{
    const Qt::CaseSensitivity cs = request.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return text.contains(request.FindText, cs);
}

} // namespace

int TBookSearch::CellMatches(const TF1Book61& book, const TFindStructure& request, int row, int col)
{
    bool text = false;
    if (request.InText)
        text = Contains(book.EntryRC(row, col), request);
    // A match in the formula returns at once with 2 or 3, so the last line is reached only when
    // the formula is not searched or does not match.
    if (request.InFormula) {
        const QString formula = book.FormulaRC(row, col);
        if (!formula.isEmpty() && Contains(formula, request))
            return text ? 3 : 2;
    }
    return text ? 1 : 0;
}

QString TBookSearch::ReplaceIn(const QString& text, const TFindStructure& request, bool all)
{
    const Qt::CaseSensitivity cs = request.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result = text;
    // Inserted text is not searched again, so replacing "a" by "aa" in "aba" gives "aabaa" and
    // comes to an end.
    if (all)
        return result.replace(request.FindText, request.ReplaceText, cs);
    const qsizetype at = result.indexOf(request.FindText, 0, cs);
    if (at >= 0)
        result.replace(at, request.FindText.size(), request.ReplaceText);
    return result;
}

bool TBookSearch::OnSearchHit(TF1Book61& book, const TFindStructure& request, int kind, int row, int col)
{
    book.SetLeftCol(col);
    book.SetTopRow(row);
    // Saved before the question, so the search can go on from this cell even after No or Cancel.
    SavedSearch = request;
    HadHit = true;
    SearchContinues = true;
    book.SetSelection(row, col, row, col);
    book.SetActiveCell(row, col);
    FFound = true;
    if (request.Action == 1 || request.Action == 2) {
        // Without a question the answer counts as Yes. No leaves the cell alone, and replace all
        // then goes on; Cancel ends the walk.
        int answer = IDYES;
        if (request.AskOnReplace)
            answer = ShowMessageBox(QStringLiteral("Заменить \"") + request.FindText + QStringLiteral("\" на \"")
                                        + request.ReplaceText + QStringLiteral("\" ?"),
                                    QStringLiteral("Замена"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            const bool all = request.Action == 2;
            if (kind == 1 || kind == 3)
                book.SetTextRC(row, col, ReplaceIn(book.EntryRC(row, col), request, all));
            if (kind == 2 || kind == 3)
                book.SetFormulaRC(row, col, ReplaceIn(book.FormulaRC(row, col), request, all));
        } else if (answer == IDCANCEL) {
            return true;
        }
    }
    return request.Action != 2;
}

bool TBookSearch::FindNext(TF1Book61& book, const std::function<void(TFindStructure&)>& askRequest)
{
    TFindStructure request;
    // Kept in a local because the walk below changes SearchContinues, while the start of the walk
    // still depends on its value at entry.
    const bool continuing = SearchContinues;
    int startRow = book.Row(), startCol = book.Col();
    if (continuing) {
        request = SavedSearch;
        // Steps past the last hit, which would otherwise be found again. From row 5, column 3, a
        // forward search by rows starts at column 4. The walk over all sheets runs forwards by
        // rows whatever the request says.
        const int step = request.Backwards && !request.AllSheets ? -1 : 1;
        if (request.ByColumns && !request.AllSheets)
            startRow += step;
        else
            startCol += step;
    } else {
        // The default Action is 3 (close), so a dialog that fills nothing ends the search below
        // without a message.
        request = TFindStructure();
        if (askRequest)
            askRequest(request);
    }
    FFound = false;
    // Nothing to do for a closed dialog or an empty text.
    if (request.Action == 3 || request.FindText.isEmpty())
        return false;
    const int originalSheet = book.Sheet();
    bool stop = false;
    // True breaks the inner loop; the outer loops watch stop themselves.
    auto test = [&](int r, int c) {
        const int kind = CellMatches(book, request, r, c);
        if (kind != 0 && OnSearchHit(book, request, kind, r, c))
            stop = true;
        return stop;
    };
    if (request.AllSheets) {
        int sheet = continuing ? book.Sheet() : 1;
        bool first = continuing;
        for (; sheet <= book.NumSheets() && !stop; ++sheet) {
            book.SetSheet(sheet);
            const int lastRow = book.LastRow(), lastCol = book.LastCol();
            for (int r = first ? startRow : 1; r <= lastRow && !stop; ++r) {
                // The start column holds for the first row of a continued search; later rows begin
                // at column 1.
                const int c1 = first ? startCol : 1;
                first = false;
                SearchContinues = false;
                for (int c = c1; c <= lastCol; ++c)
                    if (test(r, c))
                        break;
            }
            // Needed when the start row lies below the sheet's last row: the row loop didn't run,
            // and the next sheet must still begin at its first cell.
            first = false;
        }
        if (!FFound)
            book.SetSheet(originalSheet);
    } else {
        const int lastRow = book.LastRow(), lastCol = book.LastCol();
        // The start position holds for the first column or row walked, the others are taken whole.
        // A start outside the used cells is drawn in or gives an empty first pass: stepping back
        // from column 1 gives column 0, and the walk goes on at the end of the row above.
        if (request.ByColumns && request.Backwards) {
            for (int c = std::min(startCol, lastCol); c >= 1 && !stop; --c)
                for (int r = c == startCol ? std::min(startRow, lastRow) : lastRow; r >= 1; --r)
                    if (test(r, c))
                        break;
        } else if (request.ByColumns) {
            for (int c = std::max(startCol, 1); c <= lastCol && !stop; ++c)
                for (int r = c == startCol ? std::max(startRow, 1) : 1; r <= lastRow; ++r)
                    if (test(r, c))
                        break;
        } else if (request.Backwards) {
            for (int r = std::min(startRow, lastRow); r >= 1 && !stop; --r)
                for (int c = r == startRow ? std::min(startCol, lastCol) : lastCol; c >= 1; --c)
                    if (test(r, c))
                        break;
        } else {
            for (int r = std::max(startRow, 1); r <= lastRow && !stop; ++r)
                for (int c = r == startRow ? std::max(startCol, 1) : 1; c <= lastCol; ++c)
                    if (test(r, c))
                        break;
        }
    }
    if (!FFound) {
        ShowMessageBox(QStringLiteral("Выражение \"") + request.FindText + QStringLiteral("\" не найдено."),
                       QStringLiteral("Сообщение"), MB_OK | MB_ICONINFORMATION);
        SearchContinues = false;
    }
    if (request.Action == 0)
        book.SetModified(false);
    return FFound;
}
