// Damaged input never crashes the engine: mutated book files are loaded or refused with
// EF1Error, random formula texts are kept and give a value or an error.
#include "platform/workbook/uF1Book.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One valid book is saved once, then 400 damaged copies of it are loaded, each into a fresh book
// so no state carries over. Only EF1Error is caught, so an exception of another type fails the
// test.
TEST(F1Robustness, MutatedFilesAreLoadedOrRefused)
{
    TF1Book61 book;
    book.SetSheetName(1, QStringLiteral("Лист А"));
    for (int r = 1; r <= 20; ++r) {
        book.SetNumberRC(r, 1, r * 1.5);
        book.SetTextRC(r, 2, QStringLiteral("строка %1").arg(r));
        // Row 3 holds A3*2+SUM($A$1:A3), that is 4.5*2 + (1.5+3+4.5) = 18.
        book.SetFormulaRC(r, 3, QStringLiteral("A%1*2+SUM($A$1:A%1)").arg(r));
    }
    // The format set below goes to this selection, D1:F2, clear of the filled columns 1 to 3.
    book.SetSelection(1, 4, 2, 6);
    TF1CellFormat f;
    f.SetMergeCells(true);
    f.SetValidation(QStringLiteral("r"), QStringLiteral("(IDDOC=1|)"));
    book.SetCellFormat(f);
    book.SetDefinedName(QStringLiteral("Таблица"), QStringLiteral("$1:$20"));
    book.AddComboBox({QStringLiteral("a"), QStringLiteral("b")}, 0, 0, 1, 1);
    const QByteArray good = book.SaveToVts();

    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    const char alphabet[] = "<>\"=/ !$:;,&#0123456789abcxyzAIV-.'";
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        QByteArray bad = good;
        const int edits = 1 + int(rng() % 4);
        for (int k = 0; k < edits; ++k) {
            // The size is read anew for each edit because the edits before it may have changed the
            // length. A round removes at most 4*20 = 80 bytes.
            const int at = int(rng() % uint32_t(bad.size()));
            switch (rng() % 3) {
            // The -1 leaves out the literal's closing NUL.
            case 0: bad[at] = alphabet[rng() % (sizeof(alphabet) - 1)]; break;
            case 1: bad.remove(at, 1 + int(rng() % 20)); break;
            default: bad.insert(at, alphabet[rng() % (sizeof(alphabet) - 1)]); break;
            }
        }
        TF1Book61 target;
        try {
            target.LoadFromVts(bad);
            // Whatever was accepted must be usable.
            for (int s = 1; s <= target.NumSheets(); ++s) {
                target.SetSheet(s);
                // The caps keep a damaged file that claims a huge extent to 240 reads a sheet.
                for (int r = 1; r <= std::min(target.LastRow(), 30); ++r)
                    for (int c = 1; c <= std::min(target.LastCol(), 8); ++c)
                        (void)target.TextRC(r, c);
            }
            (void)target.SaveToVts();
        } catch (const EF1Error&) {
            // Reading and saving sit in the same try, so an EF1Error from them counts here too.
            ++refused;
        }
    }
    // Shows that the edits do reach what the loader checks; the exact count is left open.
    EXPECT_GT(refused, 0);
}

TEST(F1Robustness, RandomFormulaTextsNeverCrash)
{
    std::mt19937 rng(777);
    const QStringList pieces = {QStringLiteral("A1"), QStringLiteral("$B$2"), QStringLiteral("C:C"), QStringLiteral("3:4"),
                                QStringLiteral("Лист1!A1"), QStringLiteral("'Лист 2'!B1:B3"), QStringLiteral("SUM("),
                                QStringLiteral("IF("), QStringLiteral("ROUND("), QStringLiteral(")"), QStringLiteral(","),
                                QStringLiteral(";"), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                                QStringLiteral("/"), QStringLiteral("^"), QStringLiteral("&"), QStringLiteral("%"),
                                QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("\""), QStringLiteral("1.5"),
                                QStringLiteral("0"), QStringLiteral("Имя"), QStringLiteral("#DIV/0!"), QStringLiteral("("),
                                QStringLiteral("TRUE"), QStringLiteral("'"), QStringLiteral("!"), QStringLiteral(":")};
    TF1Book61 book;
    // Gives the quoted piece 'Лист 2'!B1:B3 a sheet to refer to.
    book.InsertSheets(2, 1);
    book.SetSheetName(2, QStringLiteral("Лист 2"));
    book.SetDefinedName(QStringLiteral("Имя"), QStringLiteral("$A$1:$A$3"));
    for (int r = 1; r <= 5; ++r)
        book.SetNumberRC(r, 1, r);
    for (int i = 0; i < 3000; ++i) {
        QString f = QStringLiteral("=");
        const int n = 1 + int(rng() % 12);
        for (int k = 0; k < n; ++k)
            f += pieces[int(rng() % uint32_t(pieces.size()))];
        // Rows 10 to 29 and columns 2 to 6 spare the numbers in A1:A5. C:C can take in the
        // formula's own cell.
        const int row = 10 + int(rng() % 20), col = 2 + int(rng() % 5);
        book.SetEntryRC(row, col, f);
        (void)book.TextRC(row, col);
        const QString back = book.EntryRC(row, col);
        ASSERT_FALSE(back.isEmpty()) << f.toStdString();
        // What the book shows as the formula reads back to the same formula.
        book.SetEntryRC(row, col, back);
        // Compared with back, not f, since the book may spell the formula its own way.
        EXPECT_EQ(book.EntryRC(row, col), back) << f.toStdString();
    }
    // Shifts the references of the formulas left in the book, then deletes the columns many point
    // to. Getting through without an exception is the check.
    book.InsertRange(2, -1, 3, -1, F1::ShiftRows);
    book.DeleteRange(-1, 1, -1, 2, F1::ShiftCols);
    book.Recalc();
}

} // namespace
