#pragma once
// Find and replace in a book: the walk over the cells of the current sheet (by rows or by
// columns, forwards or backwards) or of every sheet, the test of a cell's entry text and
// formula, and the replacement at a hit (with or without asking). "Повторить поиск" goes on
// from the cell after the last hit with the request of that hit.

#include <QString>

#include <functional>

class TF1Book61;

// The request the find dialog fills.
struct TFindStructure
{
    QString FindText;
    QString ReplaceText;
    bool CaseSensitive = false;
    bool Backwards = false;
    bool AllSheets = false;
    bool ByColumns = false;
    bool InText = true;
    bool InFormula = false;
    bool AskOnReplace = true;
    int Action = 3;   // 0 find, 1 replace, 2 replace all, 3 close
};

class TBookSearch
{
public:
    // The request of the last hit and whether the next search goes on from it.
    TFindStructure SavedSearch;
    bool SearchContinues = false;
    // Set by the first hit ("Повторить поиск" is enabled from then on).
    bool HadHit = false;

    // One search: a continuing search takes the saved request, otherwise askRequest fills a
    // fresh one (the dialog). Returns true when a cell was found.
    bool FindNext(TF1Book61& book, const std::function<void(TFindStructure&)>& askRequest);

    // 0 no match, 1 in the entry text, 2 in the formula, 3 in both.
    static int CellMatches(const TF1Book61& book, const TFindStructure& request, int row, int col);
    // Replaces the first (or every) occurrence of the find text in a text; the case is
    // compared as the request says.
    static QString ReplaceIn(const QString& text, const TFindStructure& request, bool all);

private:
    // A hit at (row, col); true when the walk stops.
    bool OnSearchHit(TF1Book61& book, const TFindStructure& request, int kind, int row, int col);
    bool FStop = false;
    bool FFound = false;
};
