#pragma once
// The purpose of payment of a payment order: how the memo's text is kept in the three stored parts
// of 250 characters, how its length is measured for the bank, and how "Заполнить" builds it from the
// template of the organisation's own account (one budget line per row with its classification and
// amount, repeated codes masked, the placeholders of the contract, obligation and VAT replaced).

#include <QString>
#include <QStringList>

namespace PaymentPurpose {

constexpr int PartWidth = 250;
constexpr int MaxLength = 750;
constexpr int MaxLines = 6;

// The memo's text from the three stored parts: the first two trimmed and padded to 250 characters,
// the third as it is, the whole trimmed.
QString LoadText(const QString& part1, const QString& part2, const QString& part3);
// The three stored parts of a memo's text (characters 1-250, 251-500, 501-750).
QStringList StoredParts(const QString& text);
// The length the bank sees: without "$" and with each line break (CR LF) one blank.
int MeasuredLength(const QString& text);
// The text with the lines after the sixth removed (true when something was removed).
bool CutExtraLines(QString& text);

// The amount for the purpose: two decimals, no thousand separators; ".00" becomes the kopeck text of
// the account, then "." its decimal sign.
QString FormatAmount(double amount, const QString& vidKop, const QString& decSep);

// What the own account says about the text.
struct TOwnAccount
{
    QString VidKop;        // _VIDKOP_
    QString DecSep;        // _DECSEP_
    QString FullKbk;       // _FULLKBK_: "0" zero-fills the parts of a line
    QString AllKbk;        // _ALLKBK_: "0" masks every repeated part, not only the head code
    QString AccountNumber; // _STHET_
};

// One budget line: head code, an extra code of the DS side, the КОСГУ code, the additional code and
// the amount ("<kbk> [<kbkDs> ]<kosgu> [<dop>][ ]=[<amount>]").
QString BudgetLine(const QString& kbk, const QString& kbkDs, const QString& kosgu, const QString& dopCode, double amount,
                   bool rowLine);

// The six blank-separated parts of a line and its amount.
struct TLineParts
{
    QString Part[6];
    QString Amount;
};
// zeroFill: the parts two to four of a complete line become zeros of their width (unless masked).
TLineParts SplitBudgetLine(const QString& line, const TOwnAccount& account, bool zeroFill);
// Repeated codes of the lines masked by "#": the head code always, parts two to four only when the
// account's _ALLKBK_ is "0".
QStringList MaskRepeatedCodes(const QStringList& lines, const TOwnAccount& account, bool zeroFill = false);
// The row pattern filled for one line.
QString FillRowPattern(const QString& pattern, const TLineParts& parts, QChar separator);

// Everything "Заполнить" needs besides the template.
struct TPurposeData
{
    QString Template;          // _MEMOSH_ padded and _MEMOSH1_, trimmed
    QString KeptTail;          // the memo from its first "$" on
    QStringList Lines;         // the budget lines in row order
    double Total = 0;          // the amounts of the lines together
    bool ZeroFill = false;     // the header's DS frame shows a 3-character КОСГУ
    TOwnAccount Account;
    QString ContractCode, ContractDate, ContractNote, ObligationCode;
    bool IsVat = false;        // ISNDS_
    bool VatIncluded = false;  // ISVTCNDS_
    double Vat = 0;            // DOCNDS_
};
QString VatText(const TPurposeData& data);
QString BuildPurposeFromTemplate(const TPurposeData& data);

}  // namespace PaymentPurpose
