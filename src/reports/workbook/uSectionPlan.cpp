/*
 * Turns the text of a template cell into a plan of what must be filled in, so that it need not be
 * parsed at each output. TSectionCell::Of sorts a cell: a formula first, then a text that
 * SinglePlaceholder finds to be one placeholder, then a text with marker characters, which
 * TMixedText::Of splits into parts. The parts point by index into lists that hold each placeholder
 * once. A null result of TMixedText::Of leaves the cell Mixed, but without parts.
 */
#include "reports/workbook/uSectionPlan.h"

namespace {

bool IsMark(QChar ch)
{
    return ch == u'<' || ch == u'>' || ch == u'&' || ch == u'{' || ch == u'}';
}

// The index of a token in its list, added at the end when new.
int TokenIndex(std::vector<TMixedText::TToken>& tokens, const QString& token, bool keyed)
{
    // Equal tokens share one entry: the fields of "<a> <b> <a>" get the indexes 0, 1, 0.
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].Token == token)
            return int(i);
    TMixedText::TToken t;
    t.Token = token;
    if (keyed) {
        // "<#sum>" gets the key "sum" and the indent flag, but Token keeps the "#", so it stands
        // apart from "<sum>".
        t.Indented = token.startsWith(u'#');
        t.Key = t.Indented ? token.mid(1) : token;
    }
    tokens.push_back(t);
    return int(tokens.size() - 1);
}

} // namespace

TPlainPlaceholder SinglePlaceholder(const QString& text)
{
    // Three characters are the least: two marks and a key of one. A text over the upper limit is
    // not dropped; TSectionCell::Of takes it as Mixed.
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
    // "<a><b>" begins and ends like one field, but its inner part "a><b" holds marks, so it is no
    // single placeholder.
    for (const QChar ch : inner)
        if (IsMark(ch))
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
    // This comes before the marker tests, since a formula may use "<", ">" and "&" as operators.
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
    // One marker character anywhere is enough to make the cell Mixed.
    for (const QChar ch : text)
        if (IsMark(ch)) {
            cell.What = Kind::Mixed;
            cell.Parts = TMixedText::Of(text);
            break;
        }
    return cell;
}

std::shared_ptr<const TMixedText> TMixedText::Of(const QString& text)
{
    using Kind = TPart::Kind;
    auto mixed = std::make_shared<TMixedText>();
    QString literal;
    // Pending fixed text must become a part before the next placeholder does, or the parts would
    // lose their order in the text.
    const auto closeLiteral = [&] {
        if (literal.isEmpty())
            return;
        TPart part;
        part.Literal = literal;
        mixed->Parts.push_back(part);
        literal.clear();
    };
    const auto addToken = [&](Kind kind, const QString& token) {
        closeLiteral();
        TPart part;
        part.What = kind;
        part.Token = kind == Kind::Formatted ? TokenIndex(mixed->Formatted, token, false)
                     : kind == Kind::Field   ? TokenIndex(mixed->Fields, token, true)
                                             : TokenIndex(mixed->Named, token, true);
        mixed->Parts.push_back(part);
    };
    const int size = int(text.size());
    // One scan from left to right; i moves past a whole placeholder at a time, so a mark met here
    // opens a new one or belongs to none.
    for (int i = 0; i < size;) {
        const QChar ch = text.at(i);
        if (!IsMark(ch)) {
            literal += ch;
            ++i;
            continue;
        }
        if (ch == u'{') {
            // "{<...}" or "{&...}" up to the first "}", with no other brace inside.
            if (i + 1 >= size || (text.at(i + 1) != u'<' && text.at(i + 1) != u'&'))
                return nullptr;
            const int close = int(text.indexOf(u'}', i + 1));
            if (close < 0)
                return nullptr;
            // The inner marks stay in the token: "{<a>:0}" gives "<a>:0".
            const QString token = text.mid(i + 1, close - i - 1);
            const QString trimmed = token.trimmed();
            if (token.contains(u'{') || trimmed == QLatin1String("<") || trimmed == QLatin1String("&"))
                return nullptr;
            addToken(Kind::Formatted, token);
            i = close + 1;
            continue;
        }
        if (ch == u'<' || ch == u'&') {
            const QChar closing = ch == u'<' ? u'>' : u'&';
            const int close = int(text.indexOf(closing, i + 1));
            if (close < 0)
                return nullptr;
            const QString token = text.mid(i + 1, close - i - 1);
            for (const QChar c : token)
                if (IsMark(c))
                    return nullptr;
            const QString trimmed = token.trimmed();
            // The named-value pass looks for the closing mark within 2048 characters.
            if (trimmed.isEmpty() || trimmed == QLatin1String("#") || (ch == u'&' && token.size() >= 2048))
                return nullptr;
            addToken(ch == u'<' ? Kind::Field : Kind::Named, token);
            i = close + 1;
            continue;
        }
        return nullptr;   // a ">" or "}" of no placeholder
    }
    closeLiteral();
    if (mixed->Formatted.empty() && mixed->Fields.empty() && mixed->Named.empty())
        return nullptr;
    // Between two named values the pass would also read "&" + what lies between + "&" as a
    // placeholder when that equals a name it replaces: only fixed texts that are no name.
    int previousNamed = -1;
    for (int p = 0; p < int(mixed->Parts.size()); ++p) {
        if (mixed->Parts[size_t(p)].What != Kind::Named)
            continue;
        if (previousNamed >= 0) {
            QString gap;
            for (int q = previousNamed + 1; q < p; ++q) {
                // The value of a field or formatted part is not known yet, so the gap cannot be
                // compared with the names and the split is given up.
                if (mixed->Parts[size_t(q)].What != Kind::Literal)
                    return nullptr;
                gap += mixed->Parts[size_t(q)].Literal;
            }
            // In "&a&b&c& &b&" the gap between the first two names is "b", itself a name, so the
            // text is refused. Adjacent named values have an empty gap, which matches no token.
            for (const TToken& named : mixed->Named)
                if (named.Token == gap)
                    return nullptr;
        }
        previousNamed = p;
    }
    // Which parts stand again, and whether the parts read in the passes' order.
    std::vector<bool> fieldSeen(mixed->Fields.size()), namedSeen(mixed->Named.size());
    bool namedMet = false;
    // "<a>&n&<a>" stays in order, because the second "<a>" is a copy; "&n&<a>" does not, because
    // the field is first met after a named value.
    mixed->InReadOrder = mixed->Formatted.empty();
    for (TPart& part : mixed->Parts) {
        if (part.What == Kind::Field) {
            part.Again = fieldSeen[size_t(part.Token)];
            if (!part.Again && namedMet)
                mixed->InReadOrder = false;
            fieldSeen[size_t(part.Token)] = true;
        } else if (part.What == Kind::Named) {
            part.Again = namedSeen[size_t(part.Token)];
            namedSeen[size_t(part.Token)] = true;
            namedMet = true;
        } else if (part.What == Kind::Formatted) {
            mixed->InReadOrder = false;
        }
    }
    return mixed;
}
