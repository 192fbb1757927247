/*
 * Regroups and range-checks number text as plain strings, so the rules need no widget.
 * FormatNumericInput takes text and caret from a line edit, describes the field through
 * NumericFieldInfo and writes back what FormatNumericText returns. Text becomes a number through
 * one parser in the C locale, once the given separators are translated, so the result does not
 * depend on the system locale.
 */
#include "shell/console/uNumericInput.h"

#include "platform/cds/uClientDataSet.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace uNumericInput {

// The thousand separators go first because they may be points: "1.234,5" becomes "1234,5" and then
// 1234.5. Text that does not parse counts as 0.
double ValueOf(QString text, QChar decimal, QChar thousands)
{
    text.remove(thousands);
    text.replace(decimal, QLatin1Char('.'));
    return QLocale::c().toDouble(text);
}

bool OutOfRange(const QString& text, const TNumericFieldInfo& field, QChar decimal, QChar thousands)
{
    const double v = ValueOf(text, decimal, thousands);
    return (field.Maximum && v > *field.Maximum) || (field.Minimum && v < *field.Minimum);
}

// The length of the maximum written without separators, so 1000 gives 4.
int MaximumWidth(const TNumericFieldInfo& field)
{
    return field.Maximum ? int(QLocale::c().toString(*field.Maximum, 'g', 15).size()) : 0;
}

} // namespace uNumericInput

QString FormatNumberWithSeparators(double value, int decimals, QChar decimal, QChar thousands)
{
    const QString plain = QLocale::c().toString(std::fabs(value), 'f', decimals);
    const int point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    QString grouped;
    // A separator goes before a digit when the count of digits from it to the end is a multiple of
    // three, as before the 2 and the 5 of 1234567.
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += thousands;
        grouped += whole.at(i);
    }
    // The sign is decided on the rounded digits, so -0.001 with two decimals gives "0.00".
    QString text = (value < 0 && plain.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? QStringLiteral("-")
                                                                                            : QString())
                   + grouped;
    if (point >= 0)
        text += decimal + plain.mid(point + 1);
    return text;
}

TNumericInputState FormatNumericText(const TNumericInputState& input, const TNumericFieldInfo& field, QChar decimal,
                                     QChar thousands)
{
    using namespace uNumericInput;
    TNumericInputState out = input;
    if (field.Name.startsWith(QLatin1String("IDACC"), Qt::CaseInsensitive))
        return out;
    const QString blankless = input.Text.trimmed();
    if (field.IsFloat && field.Precision != 15) {
        const int p = field.Precision;
        // The caret moves by the number of separators gained or lost: a 4 typed into "123.50"
        // gives "1234.50" with the caret at 4, then "1 234.50" with the caret at 5.
        int shift = -int(input.Text.count(thousands));
        QString kept;
        bool hasDecimal = false;
        for (const QChar c : input.Text) {
            if (c.isDigit()) {
                kept += c;
            } else if (c == decimal && !hasDecimal) {
                kept += c;
                hasDecimal = true;
            } else if (c == QLatin1Char('-') && kept.isEmpty() && input.Text.startsWith(QLatin1Char('-'))) {
                kept += c;
            }
        }
        QString text = kept;
        // A text that starts with 0 or the separator is not padded, so that "0.0" can be typed on
        // to "0.05".
        if (!text.isEmpty() && text != QLatin1String("-") && !text.startsWith(QLatin1Char('0'))
            && !text.startsWith(decimal)) {
            // The characters after the separator (the whole length when there is none); one too
            // many means a digit was typed into the full decimals, and it is dropped. A field
            // without decimals keeps its digits.
            const int pos = text.indexOf(decimal);
            const int after = pos < 0 ? int(text.size()) : int(text.size()) - (pos + 1);
            if (p > 0 && after > p)
                text.chop(1);
            text = FormatNumberWithSeparators(ValueOf(text, decimal, thousands), p, decimal, thousands).trimmed();
        }
        shift += int(text.count(thousands));
        out.Text = text;
        out.Caret = std::clamp(input.Caret + shift, 0, int(text.size()));
        // With a maximum of 1000, a 9 typed after the nines of "999.00" gives "9 999.00"; the cut
        // at the caret leaves "9 999", still too large, and the cut to four characters leaves "9
        // 99", which reads as 999.
        if (!text.isEmpty() && text != QLatin1String("-") && OutOfRange(text, field, decimal, thousands)) {
            out.Text = text.left(std::max(0, input.Caret + shift));
            if (OutOfRange(out.Text, field, decimal, thousands))
                out.Text = out.Text.left(MaximumWidth(field));
            out.Caret = std::clamp(input.Caret + shift - 1, 0, int(out.Text.size()));
        }
        return out;
    }
    // Fields that are not float, and floats of free precision, are not regrouped but just held to
    // their bounds.
    if (!blankless.isEmpty() && blankless != QLatin1String("-") && OutOfRange(input.Text, field, decimal, thousands)) {
        out.Text = input.Text.left(input.Caret);
        if (OutOfRange(out.Text, field, decimal, thousands))
            out.Text = out.Text.left(MaximumWidth(field));
        out.Caret = std::min(input.Caret, int(out.Text.size()));
    }
    return out;
}

TNumericFieldInfo NumericFieldInfo(const cds::Field& field)
{
    TNumericFieldInfo info;
    info.Name = field.FieldName();
    info.IsFloat = field.DataType() == cds::FieldType::Float;
    info.Precision = field.precision;
    if (!field.minValue.isNull())
        info.Minimum = field.minValue.toDouble();
    if (!field.maxValue.isNull())
        info.Maximum = field.maxValue.toDouble();
    return info;
}

void FormatNumericInput(QLineEdit* edit, const cds::Field* field)
{
    // The data set reads and writes numbers with "." and the program's thousand separator, so
    // the editor keeps to those whatever the system locale says: a text in the locale's
    // separators would not be read back and the value would be lost.
    if (!edit || !field || !edit->isModified())
        return;
    const TNumericInputState in{edit->text(), edit->cursorPosition()};
    const TNumericInputState out = FormatNumericText(in, NumericFieldInfo(*field), QLatin1Char('.'), cds::ThousandSeparator());
    if (out.Text != in.Text) {
        // setText clears the modified flag and moves the caret to the end. Without the flag set
        // again the next call would return early.
        edit->setText(out.Text);
        edit->setModified(true);
    }
    edit->setCursorPosition(out.Caret);
}
