#pragma once

// Values shared by every bank and Treasury export writer: numbers, amounts, dates, budget
// classification parts and the export file name.

#include <QDate>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace BankExport {

// Format names as the window offers them and the settings row stores them.
// The client-bank exchange text format, version 1.01.
inline const QString FormatClientBank = QStringLiteral("Клиент-банк (формат обмена 1.01)");
inline const QString FormatSberbank = QStringLiteral("Сбербанк (текстовый формат)");
inline const QString FormatPlainText = QStringLiteral("Текстовый формат файла");
inline const QString FormatTreasury200501 = QStringLiteral("УФК (2005.01)");
inline const QString FormatTreasury200508 = QStringLiteral("УФК (2005.08)");
inline const QString FormatTreasury200512 = QStringLiteral("УФК (2005.12)");
inline const QString FormatTreasury200601 = QStringLiteral("УФК (2006.01)");
inline const QString FormatTreasury200707 = QStringLiteral("УФК (2007.07)");
inline const QString FormatStateContract = QStringLiteral("УФК (2008.11) вер. 3.0");

// Kind names of the exported documents.
inline const QString KindPaymentOrder = QStringLiteral("Платежное поручение");
inline const QString KindCashRequest = QStringLiteral("Заявка в ОФК");
inline const QString KindCashExpense = QStringLiteral("Заявка на кассовый расход");

inline const QString CodePageWindows = QStringLiteral("Windows");
inline const QString CodePageDos = QStringLiteral("DOS");

// The trimmed text without its leading zeros and blanks ("000120" gives "120", "0" nothing).
QString StripLeadingZeros(const QString& text);

// The value after the first "=" of the first "name=value" line whose name equals the name exactly.
QString ValueOfName(const QString& name, const QStringList& list);

// CR and LF inside a value become blanks, so that no record spans two lines.
QString OneLine(const QString& text);

// Fields of a Treasury record joined by "|", every field followed by one, none spanning lines.
QString PipeRecord(const QStringList& fields);

// Amounts: roubles with two decimals and "." (no grouping); whole kopecks.
QString AmountRoubles(double amount);
QString AmountKopecks(double amount);

// "dd.mm.yyyy", empty for an empty date; the compact form without dots.
QString DateText(const QDate& date);
QString CompactDate(const QDate& date);

QString KbkKindCode(int classificationKind);
QString FinanceSourceDigit(const QString& financeSource);
QString BasisDocumentKindName(const QString& code);
QString RequestKindSuffix(const QString& code);

// How the account writes budget classification codes (its `_ISNOKBK_`, `_FULLKBK_`).
struct TKbkRules {
    QString NoKbk;       // "1" none, "2" zeros in payment orders, other: as stored
    QString FullKbk;     // "1": the parts of a debit-side line are the code's own
    bool PaymentOrder = true;
};

// The classification code with the account's rules applied, blanks removed, the suffix added.
QString KbkForExport(const QString& code, const QString& suffix, const TKbkRules& rules);

// The parts of a classification code for the early Treasury table records: "|p1|p2|p3|p4" or
// "||||". Codes of classification kinds 1 to 3 go to their text (index kind-1 of texts) instead.
QString SplitKbk(const QString& code, bool zeroTail, int classificationKind, const QString& kosguCode,
                 const TKbkRules& rules, QString texts[3]);

// The day of a date as one character: 1-9 as the digit, 10-31 as "A"-"V".
QChar DayCharacter(int day);
// The month as one character: 1-9, "A"-"C".
QChar MonthCharacter(int month);

struct TFileNameInput {
    QString Format;
    QString Kind = KindPaymentOrder;
    QString CodePage;
    QString Folder;           // the settings row's `EXPPATH_`
    QString RpbsCode;         // the payer's budget-recipient code
    QDate BeginDate;
    int SequenceDigit = 1;
    int FileCounter = 0;      // files of the run so far (state-contract files: one per document)
    QString BudgetLevel;      // the account's `_BUDGLEVEL_`
};

// The Treasury exchange formats of 2008 to 2015 (their file names follow one rule).
bool IsTreasury2008Format(const QString& format);
// A format name and the code its "FK" record carries.
struct TFormatCode {
    const char* Format;
    const char* Code;
};
// The code of the format in the table, empty when the table has no such format.
QString FormatCode(const QString& format, std::initializer_list<TFormatCode> table);

// The format number of a Treasury exchange format of 2008 to 2015: the middle number of its name
// ("УФК (2014.12.2)" gives 12).
int TreasuryFormatNumber(const QString& format);
// The extension of a kind's Treasury exchange file of 2008 to 2015 (".PP", ".ZR" ...), empty if none.
QString TreasuryKindExtension(const QString& kind);

// The export file's full name, or an error text when it cannot be made (empty on success).
QString BuildExportFileName(const TFileNameInput& input, QString& fileName);

// A code page other than "DOS" is "Windows".
QString NormalizedCodePage(const QString& codePage);

}  // namespace BankExport
