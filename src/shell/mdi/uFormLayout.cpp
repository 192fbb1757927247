/*
 * Reads and writes the bracketed texts that keep a window's position and a grid's columns, and
 * fits a restored rectangle into the space there is. ItemValue, IntItem and ParseColumns work on
 * the items that ParseItems cuts out. The functions hold no state, and unreadable input yields no
 * value or a width of 0 instead of an error.
 */
#include "shell/mdi/uFormLayout.h"

#include "core/util/uTextUtils.h"

#include <cstdlib>

namespace FormLayout {

QStringList ParseItems(const QString& text)
{
    QStringList list;
    ExtractEnclosedStrings(text, QLatin1Char('['), QLatin1Char(']'), list);
    return list;
}

std::optional<QString> ItemValue(const QStringList& items, const QString& name)
{
    for (const QString& item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString n = eq < 0 ? item : item.left(eq);
        if (n.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The first item of the name decides, even when it is empty: "[Top=][Top=5]" gives none.
        // The value may itself contain "=", as the split is at the first one.
        const QString v = eq < 0 ? QString() : item.mid(eq + 1);
        if (v.isEmpty())
            return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::optional<int> IntItem(const QStringList& items, const QString& name)
{
    const auto v = ItemValue(items, name);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const int n = v->trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString JoinItems(const QStringList& items)
{
    return JoinStringList(QStringLiteral("["), QStringLiteral("]"), items);
}

QRect FitRect(QRect r, int uh, int uw)
{
    int top = r.top(), left = r.left(), height = r.height(), width = r.width();
    // A rectangle that is too low takes the full height: with uh 600, top 300 and height 400
    // become 0 and 600. Through abs a negative offset counts like a positive one.
    if (uh < std::abs(top) + height) {
        top = 0;
        height = uh;
    }
    // Sideways it is moved first and narrowed only if that is not enough. With uw 1000, left 500
    // and width 700 become 300 and 700; a width of 1200 becomes 0 and 1000.
    if (uw < std::abs(left) + width) {
        left = std::max(0, uw - width);
        if (uw < std::abs(left) + width)
            width = uw - std::abs(left);
    }
    return QRect(left, top, width, height);
}

QList<TExtraItem> ExtraItems(int tag, bool hasGroupBoxTSR)
{
    switch (tag) {
    case 1:
        return {{QStringLiteral("TreeWidth"), QStringLiteral("ctTreeView")},
                {QStringLiteral("PanelCDSFilter"), QStringLiteral("ctPanelCDSFilter")},
                {QStringLiteral("PanelCoP"), QStringLiteral("ctPanelCoP")}};
    case 3:
        if (hasGroupBoxTSR)
            return {{QStringLiteral("ctGroupBoxWidth"), QStringLiteral("ctGroupBoxTSR")}};
        return {};
    case 5:
    case 6:
        return {{QStringLiteral("PanelWidth"), QStringLiteral("ctPanelEntries")}};
    case 8:
        return {{QStringLiteral("DBGridWidth"), QStringLiteral("ctDBGrid")}};
    case 11:
        return {{QStringLiteral("ctPanelWBLeftWidth"), QStringLiteral("ctPanelWBLeft")}};
    default:
        return {};
    }
}

QList<TColumnItem> ParseColumns(const QString& text, bool interbase)
{
    QList<TColumnItem> list;
    for (const QString& item : ParseItems(text)) {
        const int eq = item.indexOf(QLatin1Char('='));
        TColumnItem c;
        c.Field = (eq < 0 ? item : item.left(eq)).trimmed();
        if (c.Field.isEmpty())
            continue;
        if (interbase && c.Field.compare(QLatin1String("INDEX"), Qt::CaseInsensitive) == 0)
            c.Field = QStringLiteral("INDX");
        bool ok = false;
        const int w = eq < 0 ? 0 : item.mid(eq + 1).trimmed().toInt(&ok);
        // A missing, unreadable or negative width becomes 0, so "[Name]" is read like "[Name=0]",
        // which is how JoinColumns writes it back.
        c.Width = ok && w > 0 ? w : 0;
        list << c;
    }
    return list;
}

QString JoinColumns(const QList<TColumnItem>& columns)
{
    QStringList items;
    for (const TColumnItem& c : columns)
        items << c.Field + QLatin1Char('=') + QString::number(c.Width);
    return JoinItems(items);
}

QString CutToWidth(const QString& text, int width)
{
    // Here the width counts characters: "abcdef" at 4 gives "abcd", and at 0 or less the text
    // stays whole.
    return width > 0 && text.size() > width ? text.left(width) : text;
}

} // namespace FormLayout
