#pragma once
// Number formats in the spreadsheet syntax: "General", "@", "0", "0.00", "#,##0.00",
// "#,##0.00;-[Red]#,##0.00", up to four sections (positive; negative; zero; text),
// scaling commas after the last digit ("#,##0," shows thousands), "%", quoted literals
// "\"руб.\"", "\\x" escapes, "_x" spaces, "*x" fills (one x), colours [Red] [Blue] ...,
// conditions [>100], and dates and times (d dd ddd dddd m mm mmm mmmm yy yyyy h hh mm ss
// AM/PM). The format text is kept verbatim; the separators of the output are passed in,
// never taken from the process locale: in a format "." is the decimal point and "," the
// thousands separator, in the output they become Separators.Decimal and
// Separators.Thousands.

#include "platform/workbook/uF1Types.h"

#include <QString>

#include <memory>

struct TF1Separators {
    QChar Decimal = u'.';
    QChar Thousands = u',';   // QChar() for none
    bool operator==(const TF1Separators& o) const = default;

    static TF1Separators C() { return {u'.', u','}; }
    static TF1Separators Russian() { return {u',', QChar(0x00A0)}; } // "1 234,56" (no-break space)
};

// Result of formatting: the text and the section's colour (ColorAutomatic when none).
struct TF1FormattedText {
    QString Text;
    uint32_t Color = F1::ColorAutomatic;
};

class TF1NumberFormatPrivate;

// A parsed number format; cheap to keep per format id.
class TF1NumberFormat {
public:
    explicit TF1NumberFormat(const QString& format);
    ~TF1NumberFormat();
    TF1NumberFormat(const TF1NumberFormat&) = delete;
    TF1NumberFormat& operator=(const TF1NumberFormat&) = delete;

    const QString& Source() const;
    bool IsGeneral() const;
    bool IsText() const;           // "@"
    bool IsDate() const;           // the first section shows a date or a time

    TF1FormattedText FormatNumber(double value, const TF1Separators& sep) const;
    // What fixes the look of a number's text where the format alone decides it: every number of
    // one key (not 0) is shown with the same characters in the same places, only which digits
    // differs. 0 where the format leaves the look open (General, dates, texts, conditions,
    // exponents, "?" placeholders, "#" among the decimals) or the value lies so near a place
    // where rounding adds a digit or drops the sign that only its text tells.
    uint32_t NumberShape(double value) const;
    // A text value: through the fourth section ("@" stands for the text) when there is one.
    TF1FormattedText FormatText(const QString& text) const;

private:
    std::unique_ptr<TF1NumberFormatPrivate> d;
};

namespace F1Num {
// The "General" display of a number: up to 11 significant characters, no thousands
// separator, exponent form for very large or small magnitudes.
QString FormatGeneral(double value, QChar decimal);
// Shortest text that reads back to the same double, with "." (for files and formulas).
QString ShortestText(double value);
// Day serial (30.12.1899 = 0) <-> date and time.
double DateToSerial(int year, int month, int day);
bool SerialToDate(double serial, int& year, int& month, int& day);
} // namespace F1Num
