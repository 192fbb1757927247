// Formula texts: any text compiles (a text that does not parse is kept as written); a formula
// that parses decompiles to a text that compiles to the same program; a formula in a book
// calculates and the book saves and reads back.
#include "FuzzTargets.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Formula.h"

namespace fuzz {

void CheckVtsRoundTrip(const TF1Book61& book, const char* what);

void FuzzFormula(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto program = F1Formula::Compile(text, 5, 3);
    if (!program)
        FuzzFail(QStringLiteral("formula: no program"));
    if (program->IsValid()) {
        const QString shown = F1Formula::Decompile(*program, 5, 3);
        const auto again = F1Formula::Compile(shown, 5, 3);
        if (!again || !again->IsValid())
            FuzzFail(QStringLiteral("formula: the decompiled text does not compile: ") + shown);
        if (again->Key() != program->Key())
            FuzzFail(QStringLiteral("formula: the decompiled text compiles to another program: ") + shown);
    }
    TF1Book61 book;
    book.SetNumberRC(1, 1, 2);
    book.SetTextRC(1, 2, QStringLiteral("текст"));
    try {
        book.SetFormulaRC(5, 3, text);
    } catch (const EF1Error&) {
        return;
    }
    book.Recalc();
    (void)book.NumberRC(5, 3);
    CheckVtsRoundTrip(book, "formula");
}

} // namespace fuzz
