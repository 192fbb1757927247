#pragma once
// The comparison of printed and reporting forms with reference copies: the list of the form files
// of two folders with what differs between them, and the comparison of two workbooks (sheets,
// sections, cell texts and input restrictions) that marks the differing cells of the current one.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TF1Book61;

struct TFormListRow
{
    QString Name;          // the file's path inside its folder (the reference copy's spelling first)
    QString Status;        // "Изменено", "Дата", "Новая", "Пользовательская"
    QString CurrentName;   // the path inside each folder as spelt there; empty where it is missing
    QString PatternName;
};

// The forms of the two folders (".xls" and ".vts", subfolders included, names matched without
// regard to case) that differ, sorted by name. A folder that is missing or cannot be read gives
// false with the message in error. progress gets the whole-number percentage of reference forms
// handled.
bool MakeFormList(const QString& currentFolder, const QString& patternFolder, QList<TFormListRow>& rows, QString& error,
                  const std::function<void(int percent)>& progress = {});

// The palette indexes of the marks: a different text, a different input restriction.
constexpr int kTextMarkColor = 3;
constexpr int kRestrictionMarkColor = 4;
// The colour of a palette index of the spreadsheet (1 black, 2 white, 3 red, 4 green, 5 blue, ...).
uint32_t PaletteColor(int index);

// Compares the current workbook with the template one; the lines of what differs, the differing
// cells of the current workbook filled with the mark colours. rowDone gets a line per compared
// row ("Лист <n> - <p>%"); a set break flag ends the comparison at once.
QStringList CompareBooks(TF1Book61& current, const TF1Book61& pattern, const std::function<void(const QString&)>& rowDone = {},
                         const bool* breakFlag = nullptr);
// The section lines of the comparison alone.
QStringList CompareSections(const TF1Book61& current, const TF1Book61& pattern);

// Writes the workbook over the file in the format its name says (".vts" or Excel 97): into a
// temporary file beside it first, which then replaces it whole. False with the message in error.
bool SaveBookReplacing(const TF1Book61& book, const QString& fileName, QString& error);
