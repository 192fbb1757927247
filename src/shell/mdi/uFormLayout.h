#pragma once
// The texts of a saved window layout: item lists "[Name=Value][Name=Value]" for the position
// (Top, Left, Height, Width and the extra panel sizes of the window's kind) and for the columns of
// a grid (field name = width in pixels, 0 sized to the content).

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace FormLayout {

// The items between "[" and "]"; an item cut off without its "]" is not read.
QStringList ParseItems(const QString& text);
// The value of the first item of that name (names compared without regard to case); none when
// missing or empty.
std::optional<QString> ItemValue(const QStringList& items, const QString& name);
// An integer item; none when missing, empty or not a decimal integer.
std::optional<int> IntItem(const QStringList& items, const QString& name);
QString JoinItems(const QStringList& items);

// Fits a rectangle into the usable area of the main window (height uh, width uw).
QRect FitRect(QRect r, int uh, int uw);

struct TExtraItem
{
    QString Item;        // the name in the position text
    QString Component;   // the component whose width it keeps
};
// The extra items of a window's kind (its Tag); `hasGroupBoxTSR` adds the document item of tag 3.
QList<TExtraItem> ExtraItems(int tag, bool hasGroupBoxTSR);

// Column items: field name and width. The name "INDEX" is read as "INDX" for InterBase.
struct TColumnItem
{
    QString Field;
    int Width = 0;
};
QList<TColumnItem> ParseColumns(const QString& text, bool interbase);
QString JoinColumns(const QList<TColumnItem>& columns);

// A text cut to a column's width.
QString CutToWidth(const QString& text, int width);

} // namespace FormLayout
