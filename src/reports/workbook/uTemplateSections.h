#pragma once
// TTemplateSections: the sections of a template while it is designed in the spreadsheet
// editor. A section is a defined name of the book covering whole rows or whole columns of a
// sheet; the editor shows the sections of the current sheet as labelled, framed spans in its
// two narrow header books (row sections in the row header book, column sections in the column
// header book), where each span is also a defined name of the header book whose text is the
// span ("00005-00010" for rows 5 to 10). Marking joins a new range with the sections it
// touches, deleting trims them, and the settings sheet "Настройка" lists the column sections
// that are not printed.

#include <QString>
#include <QStringList>

#include <vector>

class TF1Book61;

class TTemplateSections
{
public:
    TTemplateSections(TF1Book61& book, TF1Book61& colBook, TF1Book61& rowBook);

    // The operation at hand works on row sections (true) or column sections (false).
    bool SectionRowMode = true;
    // Names of the sections that meet the range being processed, in the header book's order.
    QStringList SectionList;
    // The highest n of a section "Секция_" + n seen or made; it only grows.
    int SectionCounter = 0;

    static QString SettingsSheetName();            // "Настройка"
    static QString SpanText(int first, int last);  // 5, 10 -> "00005-00010"
    // First and last of a span text; false when the text is no span.
    static bool ParseSpan(const QString& text, int& first, int& last);

    // Empties both header books (their spans and names).
    void ClearHeaderBooks();
    // Reads the sections of the current sheet from the book's defined names into the header
    // books (after ClearHeaderBooks). Names of other shapes stay in the book, not shown.
    void ReadSections();

    // Defines a section over whole rows/columns first..last: the book's name (unless
    // bookNameKept), the header book's span name and the drawn span; counts "Секция_" + n.
    void DefineSection(int first, int last, const QString& name, bool bookNameKept = false);
    // Removes a section from the book and the header book and redraws the other spans. With
    // dropSettingsRow its line on the settings sheet goes too (a section that lives on under
    // the same name keeps its line).
    void RemoveSection(const QString& name, bool dropSettingsRow = true);
    void DrawSectionSpan(int first, int last, const QString& name);
    // The span of a section of the header book at hand; false (first, last unchanged) when
    // there is none.
    bool GetSectionSpan(const QString& name, int& first, int& last) const;
    void CollectSectionsInRange(int a, int b);
    bool CheckSectionRange(int first, int last, bool adding);
    // Asks for a name until it is unused in the book; false when the prompt was cancelled.
    bool AskSectionName(QString& name);

    // The commands; each returns true when it changed the book.
    bool AddSection();
    bool DeleteSection();
    // Double click in a header book: the section containing the row (row header book) or
    // column (column header book) is selected in the book.
    bool SelectSectionAt(bool rowBook, int index);
    // "Настройка формы": the column sections not printed, kept on the settings sheet.
    bool FormSettings();

    // Enabling: the selection consists of whole rows or whole columns.
    bool CanMarkSelection() const;
    // Number of the settings sheet (0 when the book has none).
    int SettingsSheet() const;
    // The column-2 names of the settings sheet's "Секция" lines.
    QStringList NoPrintSections() const;
    // The sections of a header book, by its name order, with their spans.
    struct TSpan { QString Name; int First = 0; int Last = 0; };
    std::vector<TSpan> Spans(bool rowBook) const;

private:
    TF1Book61& Header() const;
    bool ReadSelection(int& first, int& last);
    void SelectWhole(int first, int last);
    void ReselectOld(int r1, int c1, int r2, int c2);
    void DeleteSettingsRow(const QString& name);

    TF1Book61& FBook;
    TF1Book61& FCol;
    TF1Book61& FRow;
};
