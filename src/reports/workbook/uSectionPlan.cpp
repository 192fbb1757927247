#include "reports/workbook/uSectionPlan.h"

TPlainPlaceholder SinglePlaceholder(const QString& text)
{
    if (text.size() < 3 || text.size() > 2048)
        return TPlainPlaceholder::None;
    const QChar open = text.front(), close = text.back();
    TPlainPlaceholder kind = TPlainPlaceholder::None;
    if (open == u'<' && close == u'>')
        kind = TPlainPlaceholder::Field;
    else if (open == u'&' && close == u'&')
        kind = TPlainPlaceholder::Named;
    else
        return TPlainPlaceholder::None;
    const QStringView inner = QStringView(text).mid(1, text.size() - 2);
    for (const QChar ch : inner)
        if (ch == u'<' || ch == u'>' || ch == u'&' || ch == u'{' || ch == u'}')
            return TPlainPlaceholder::None;
    const QStringView trimmed = inner.trimmed();
    if (trimmed.isEmpty() || trimmed == u"#")
        return TPlainPlaceholder::None;
    return kind;
}

TSectionCell TSectionCell::Of(int col, const QString& text, bool formula)
{
    TSectionCell cell;
    cell.Col = col;
    cell.Text = text;
    if (formula) {
        cell.What = Kind::Formula;
        return cell;
    }
    if (const TPlainPlaceholder single = SinglePlaceholder(text); single != TPlainPlaceholder::None) {
        cell.What = single == TPlainPlaceholder::Field ? Kind::Field : Kind::Named;
        const QString token = text.mid(1, text.size() - 2);
        cell.Indented = token.startsWith(u'#');
        cell.Key = cell.Indented ? token.mid(1) : token;
        return cell;
    }
    for (const QChar ch : text)
        if (ch == u'<' || ch == u'>' || ch == u'&' || ch == u'{' || ch == u'}') {
            cell.What = Kind::Mixed;
            break;
        }
    return cell;
}
