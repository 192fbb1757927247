/*
 * Stateless text functions that store, measure and compose the purpose of a payment. The main path
 * is BuildPurposeFromTemplate: MaskRepeatedCodes goes over the budget lines in order,
 * SplitBudgetLine cuts each resulting line into parts, FillRowPattern puts them into the braced
 * pattern of the template, and the remaining placeholders are replaced in the joined text.
 * BudgetLine writes the format that SplitBudgetLine reads, so the two have to change together.
 * Between these steps "#" marks a masked code; FillRowPattern takes it out.
 */
#include "docforms/bank/uPaymentPurpose.h"

#include "core/util/uAmounts.h"
#include "core/util/uTextUtils.h"

namespace PaymentPurpose {

namespace {

const QString kPlaceholderPpp = QStringLiteral("<Прямой получатель по ППП>");
// Entry i belongs to Part[i + 1] of TLineParts, so the order is fixed; Part[0] has
// kPlaceholderPpp.
const char* const kPartPlaceholders[5] = {"<Подраздел по ФКР>", "<Целевая статья по КЦСР>", "<Вид расхода по КВР>",
                                          "<Код по ЭКР>", "<Детализация ЭКР>"};

// The text before the delimiter (empty without one) and the rest after it, at most 64 characters.
QString TakePart(QString& rest, QChar delimiter)
{
    // Without the delimiter "at" is -1, so mid(0, 64) leaves the rest in place for the next call
    // and only the part comes out empty.
    const int at = int(rest.indexOf(delimiter));
    const QString part = at < 0 ? QString() : rest.left(at);
    rest = rest.mid(at + 1, 64);
    return part;
}

QString Zeros(const QString& part, int width)
{
    // A part that is "#" over its whole width was masked earlier and has to stay so, or
    // FillRowPattern would print zeros for a repeated code.
    return part == QString(width, QLatin1Char('#')) ? part : QString(width, QLatin1Char('0'));
}

}  // namespace

QString LoadText(const QString& part1, const QString& part2, const QString& part3)
{
    // leftJustified pads but does not cut: a first part "abc" grows to 250 characters, so the
    // second starts at index 250, where StoredParts splits.
    const QString first = TrimText(part1).leftJustified(PartWidth, QLatin1Char(' '));
    const QString second = TrimText(part2).leftJustified(PartWidth, QLatin1Char(' '));
    return TrimText(first + second + part3);
}

QStringList StoredParts(const QString& text)
{
    // Characters past 750 are dropped, and a part beyond the end of the text comes out empty.
    return {text.mid(0, PartWidth), text.mid(PartWidth, PartWidth), text.mid(2 * PartWidth, PartWidth)};
}

int MeasuredLength(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('$'));
    // The pair goes first: replacing the lone line feed before it would leave the carriage return
    // to be counted as well.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return int(t.size());
}

bool CutExtraLines(QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= MaxLines)
        return false;
    lines = lines.mid(0, MaxLines);
    text = lines.join(QLatin1Char('\n'));
    return true;
}

QString FormatAmount(double amount, const QString& vidKop, const QString& decSep)
{
    QString text = FormatNumberPlain(2, false, amount).trimmed();
    // The whole amount has to be handled before the decimal sign: with "=" and "-", 1500.00
    // becomes "1500=" and 1500.50 becomes "1500-50". A point inside vidKop is replaced by decSep
    // too.
    text = ReplaceAll(text, QStringLiteral(".00"), vidKop);
    return ReplaceAll(text, QStringLiteral("."), decSep);
}

QString BudgetLine(const QString& kbk, const QString& kbkDs, const QString& kosgu, const QString& dopCode, double amount,
                   bool rowLine)
{
    QString line = kbk + QLatin1Char(' ');
    if (!kbkDs.isEmpty())
        line += kbkDs + QLatin1Char(' ');
    line += kosgu + QLatin1Char(' ') + dopCode;
    // This blank decides where the additional code lands on splitting: "K 226 D =[5.00]" puts D
    // into Part[2], while "K 226 D=[5.00]" leaves it in front of "=" and so in Part[5].
    if (rowLine)
        line += QLatin1Char(' ');
    return line + QStringLiteral("=[") + FormatNumberPlain(2, false, amount).trimmed() + QLatin1Char(']');
}

TLineParts SplitBudgetLine(const QString& line, const TOwnAccount& account, bool zeroFill)
{
    TLineParts p;
    QString rest = line;
    for (int i = 0; i < 5; ++i)
        p.Part[i] = TakePart(rest, QLatin1Char(' '));
    p.Part[5] = TakePart(rest, QLatin1Char('='));
    // Searched in the whole line, because TakePart has cut rest to 64 characters at most.
    const int open = int(line.indexOf(QLatin1Char('[')));
    QString amount = open < 0 ? QString() : line.mid(open + 1, 64);
    amount.remove(QLatin1Char(']'));
    amount = ReplaceAll(amount, QStringLiteral(".00"), account.VidKop);
    p.Amount = ReplaceAll(amount, QStringLiteral("."), account.DecSep);
    // A line lacking one of the three middle codes keeps its codes as they are.
    if (zeroFill && !p.Part[1].isEmpty() && !p.Part[2].isEmpty() && !p.Part[3].isEmpty() &&
        account.FullKbk == QStringLiteral("0")) {
        p.Part[1] = Zeros(p.Part[1], 4);
        p.Part[2] = Zeros(p.Part[2], 7);
        p.Part[3] = Zeros(p.Part[3], 3);
    }
    return p;
}

QStringList MaskRepeatedCodes(const QStringList& lines, const TOwnAccount& account, bool zeroFill)
{
    QStringList out;
    QString previous[4];
    for (const QString& line : lines) {
        TLineParts p = SplitBudgetLine(line, account, zeroFill);
        for (int i = 0; i < 4; ++i) {
            // Each position is compared with the last different value at that same position: 092,
            // 092, 075 become 092, ###, 075. The mask keeps the length of the code, which lets
            // Zeros recognise it when the rebuilt line is split again.
            if (p.Part[i] == previous[i] && (i == 0 || account.AllKbk == QStringLiteral("0")))
                p.Part[i] = QString(p.Part[i].size(), QLatin1Char('#'));
            else
                previous[i] = p.Part[i];
        }
        QString rebuilt = p.Part[0];
        for (int i = 1; i <= 4; ++i)
            if (!p.Part[i].isEmpty())
                rebuilt += QLatin1Char(' ') + p.Part[i];
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // The amount is copied unformatted and with its brackets, since the second split looks for
        // "[" and applies the account's kopeck text and decimal sign itself.
        rebuilt += QLatin1Char(' ') + p.Part[5] + QLatin1Char('=') + (eq < 0 ? QString() : line.mid(eq + 1));
        out << rebuilt;
    }
    return out;
}

QString FillRowPattern(const QString& pattern, const TLineParts& parts, QChar separator)
{
    QString text = pattern;
    for (int i = 0; i < 5; ++i) {
        const QString placeholder = QString::fromUtf8(kPartPlaceholders[i]);
        if (!parts.Part[i + 1].isEmpty())
            continue;
        int at = int(text.indexOf(placeholder));
        while (at >= 0) {
            // An empty part takes the character before it along: with no value for "<Код по ЭКР>",
            // "A,<Код по ЭКР>;" becomes "A;". A ">" is spared, as it closes another placeholder
            // that is still to be filled.
            const bool takeBefore = at > 0 && text.at(at - 1) != QLatin1Char('>');
            text.remove(takeBefore ? at - 1 : at, int(placeholder.size()) + (takeBefore ? 1 : 0));
            at = int(text.indexOf(placeholder));
        }
    }
    text = ReplaceAll(text, kPlaceholderPpp, parts.Part[0]);
    for (int i = 0; i < 5; ++i)
        text = ReplaceAll(text, QString::fromUtf8(kPartPlaceholders[i]), parts.Part[i + 1]);
    text = ReplaceAll(text, QStringLiteral("<Сумма>"), parts.Amount);
    // A masked code vanishes here but its separator stays: "###,0701" turns into ",0701", and the
    // loop below strips the leading comma.
    text = ReplaceAll(text, QStringLiteral("#"), QString());
    int lead = 0;
    while (lead < text.size() && (text.at(lead) == separator || text.at(lead) == QLatin1Char(' ')))
        ++lead;
    text = text.mid(lead);
    // Removed only after the leading separators, so a "?" at the start shields the separators
    // behind it from being stripped.
    text.remove(QLatin1Char('?'));
    return text;
}

QString VatText(const TPurposeData& data)
{
    if (!data.IsVat)
        return QString();
    const double vat = RoundByFactor(100, data.Vat);
    // The rounded value is tested because it is the one printed: a VAT that rounds to nothing
    // gives the text without VAT, not a zero sum.
    if (vat == 0)
        return QStringLiteral("БЕЗ НДС.");
    return (data.VatIncluded ? QStringLiteral("В т.ч.НДС=") : QStringLiteral("НДС=")) +
           FormatAmount(vat, data.Account.VidKop, data.Account.DecSep);
}

QString BuildPurposeFromTemplate(const TPurposeData& data)
{
    const QString asRead = data.Template;
    QString tmpl = asRead;
    // The user's own words after "$" take the place of the template's part from its "$" on.
    const int dollar = int(tmpl.indexOf(QLatin1Char('$')));
    if (dollar >= 0 && !data.KeptTail.isEmpty())
        tmpl = tmpl.left(dollar) + data.KeptTail;
    QString result = tmpl;
    // The braces are located in the template as read but applied to tmpl. Both are equal up to the
    // first "$", so the positions hold for a pattern that stands before it.
    const int open = int(asRead.indexOf(QLatin1Char('{')));
    const int close = int(asRead.indexOf(QLatin1Char('}')));
    if (open >= 0 && close > open) {
        const QString pattern = tmpl.mid(open + 1, close - open - 1);
        const int gt = int(pattern.indexOf(QLatin1Char('>')));
        // The separator is the character right after the first placeholder of the pattern, or the
        // first character when there is none; FillRowPattern needs it to strip leading separators.
        QString sep = gt >= 0 ? pattern.mid(gt + 1, 1) : pattern.left(1);
        if (sep.isEmpty() || sep == QStringLiteral("0"))
            sep = QStringLiteral(",");
        result = tmpl.left(open);
        for (const QString& line : MaskRepeatedCodes(data.Lines, data.Account, data.ZeroFill))
            result += FillRowPattern(pattern, SplitBudgetLine(line, data.Account, data.ZeroFill), sep.at(0));
        // The separator closing the last row goes. With "{<Сумма>;} итого <Сумма>", lines of
        // 100.50 and 200.00, kopeck text "=" and decimal sign "-", the result is "100-50;200=
        // итого 300-50".
        if (result.endsWith(QLatin1Char(';')))
            result.chop(1);
        result += tmpl.mid(close + 1, 600);
    }
    const TOwnAccount& a = data.Account;
    // Must follow the rows: inside the braces "<Сумма>" has already become the amount of a line,
    // and what is left of it means the total.
    result = ReplaceAll(result, QStringLiteral("<Сумма>"), FormatAmount(data.Total, a.VidKop, a.DecSep));
    result = ReplaceAll(result, QStringLiteral("<Номер лицевого счета>"), a.AccountNumber);
    result = ReplaceAll(result, QStringLiteral("<Номер договора>"), data.ContractCode);
    result = ReplaceAll(result, QStringLiteral("<Дата договора>"), data.ContractDate);
    result = ReplaceAll(result, QStringLiteral("<Примечание договора>"), data.ContractNote);
    result = ReplaceAll(result, QStringLiteral("<№ бюдж. обязательства>"), data.ObligationCode);
    result = ReplaceAll(result, QStringLiteral("<№ счета-фактуры>"), data.ContractCode);
    result = ReplaceAll(result, QStringLiteral("<Дата счета-фактуры>"), data.ContractDate);
    return ReplaceAll(result, QStringLiteral("<Сумма НДС>"), VatText(data));
}

}  // namespace PaymentPurpose
