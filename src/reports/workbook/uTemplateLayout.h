#pragma once
// Report templates are written from layout sources of ours: plain UTF-8 text that says, row by
// row, what each template sheet holds. One line each:
//
//   # a comment
//   key <report key>            the report the template belongs to
//   title <text>                its name in the print-form catalogue
//   doc <document kind>         a document kind that prints with it (one line per kind; the
//                               key is then the print-form key of the document templates)
//   sheet <name>                the sheet that the following lines fill (the first names sheet 1)
//   page portrait|landscape     the orientation of the sheet's printed pages (portrait unless said)
//   width <column> <twips>      a column's width
//   section <name>              the rows that follow form a named section of whole rows
//   row<TAB><cell><TAB><cell>   one row; cells in columns 1, 2, ... (an empty text leaves a cell empty)
//   bold                        the cells of the last row are bold
//   format <col>[-<col>] <fmt>  the number format of cells of the last row ("@": kept as text)
//   colsection <name> <col>[-<col>]  a named column section (whole columns of the sheet)
//   tag <col> <text>            the tag of a cell of the last row (its validation text): "[name]"
//                               or "[…]<name, C1:C2, kind>", the value it carries to an export
//
// The form's look, on the cells of the last row, or of the last <rows> rows when the count is
// given (never reaching above the start of the current section):
//   merge <col>-<col> [<rows>]          one merged cell
//   border <col>[-<col>] <lines> [<rows>]  frame lines, a comma list of: grid (every cell, thin),
//                                       box (around the block, thin), thick (around, medium),
//                                       left, right, top, bottom (that side of the block)
//   align <col>[-<col>] <how> [<rows>]  a comma list of left, center, right, top, middle, bottom
//   wrap <col>[-<col>] [<rows>]         texts wrap within the cell
//   size <col>[-<col>] <points> [<rows>]  the font size
//   shade <col>[-<col>] <rrggbb> [<rows>]  a solid fill of that colour (hexadecimal red, green, blue)
//
// Cells hold the template language as it stands (placeholders, named values, link lists). The
// same builder serves the command that writes the stored templates and the check that they are
// what it writes.

#include <QString>
#include <QStringList>

class TF1Book61;

struct TTemplateLayout
{
    QString Key;                  // the report key
    QString Title;                // the catalogue's description
    QStringList Sections;         // in order of appearance (column sections too)
    QStringList Documents;        // the document kinds of a document template
    QString Error;                // why the source was refused (with its line number)

    // Builds the template book from the source; false with Error set.
    bool Build(const QString& source, TF1Book61& book);
    // Builds the book of a source file and writes it as .vts; false with Error set.
    bool WriteTemplate(const QString& sourceFile, const QString& targetFile);
};

// The named values (&name&, &#name&, {&name&,...}) and field keys (<key>, <#key>, {<key>,...})
// that a cell text uses, in order, without repeats.
void ListTemplateNames(const QString& text, QStringList& values, QStringList& fields);
