#pragma once
// Page header and footer texts with their &-codes: &L, &C, &R (left, centre and right
// sections), &P page number, &N number of pages, &D date, &T time, &F the book's title,
// &A the sheet's name, &B bold, &I italic, &U underline, &S strike-out, &nn font size in
// points, &"name" or &"name,style" font, && an ampersand.

#include <QDateTime>
#include <QFont>
#include <QString>
#include <vector>

class QPainter;
class QRectF;

namespace uSheetHeaderFooter {

struct TRun {
    QString Text;
    bool Bold = false, Italic = false, Underline = false, Strikeout = false;
    double Size = 0;       // points; 0: the default size
    QString FontName;      // empty: the default font
};

// Runs of the three sections: [0] left, [1] centre, [2] right.
struct TSections {
    std::vector<TRun> Part[3];
    QString PlainText(int part) const;
};

struct TFields {
    int Page = 1;
    int Pages = 1;
    QDateTime Now;
    QString Title;
    QString SheetName;
};

// Expands the codes of a header or footer text.
TSections Expand(const QString& text, const TFields& fields);

// Draws a header (top true: its top at rect's top) or footer (its bottom at rect's bottom)
// inside rect, in a painter whose units are twips; the font sizes are in points.
void Draw(QPainter& painter, const QRectF& rect, const TSections& sections, bool top, const QFont& defaultFont);

} // namespace uSheetHeaderFooter
