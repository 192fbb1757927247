#pragma once
// Formula texts and their parsed tokens in Excel 5/95 (BIFF5) and Excel 97 (BIFF8) files.

#include "platform/xls/uXlsBook.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>
#include <functional>

namespace uXlsFormula {

struct TFormulaContext {
    bool Biff8 = true;
    // Index of the external sheet entry for a sheet of the book (0-based), or -1 when the
    // file keeps none: 3-D references are then refused.
    std::function<int(int sheet)> ExternIndex;
    std::function<int(const QString& name)> SheetByName;        // -1 when unknown
    // Reading 3-D references: the sheet name of an external sheet entry (BIFF8) or of a
    // sheet number (BIFF5, whose references carry the sheet itself).
    std::function<QString(int externIndex)> SheetOfExtern;
    std::function<QString(int nameIndex)> NameByIndex;          // reading tName (1-based)
    QStringEncoder* Encoder = nullptr;  // BIFF5 texts
    QStringDecoder* Decoder = nullptr;
};

// Compiles a formula text (without "=") into parsed tokens. Supports numbers, texts, logical
// constants, references and ranges (also of another sheet), the arithmetic, comparison and
// text operators, parentheses, and SUM, AVERAGE, MIN, MAX, COUNT, IF, ROUND, ABS, INT,
// AND, OR, NOT. False when the text is outside that language.
bool CompileFormula(const QString& text, const TFormulaContext& ctx, QByteArray& tokens);

// Turns parsed tokens back into a formula text. False for tokens outside the language above
// (the cell then keeps only its value).
bool DecompileFormula(const QByteArray& tokens, const TFormulaContext& ctx, QString& text);

// Ranges named by the 3-D references of a name's tokens (sheet index, range).
std::vector<std::pair<int, uXlsBook::TXlsRange>> FormulaRanges(const QByteArray& tokens,
                                                               const TFormulaContext& ctx);

} // namespace uXlsFormula
