// The rules of the bank forms that need no database: the purpose text's storage, length, amounts,
// masking and template filling, the code builder's composition, the tax period and month checks
// and the acceptance sums.

#include "docforms/bank/uD0601DocForm.h"
#include "docforms/bank/uD0603DocForm.h"
#include "docforms/bank/uPaymentPurpose.h"
#include "docforms/bank/uSetKBKForm.h"

#include <gtest/gtest.h>

using namespace PaymentPurpose;

// The purpose is kept in three stored parts. The first two hold 250 characters each, and loading
// pads a shorter one back to that width so that the next part starts where it was typed.
TEST(PaymentPurposeText, TheStoredPartsLoadBackAsTyped)
{
    // A blank at the end of the first part stays; leading blanks of the later parts do not.
    const QString first = QString(249, QLatin1Char('a')) + QLatin1Char(' ');
    // The first part is exactly 250 characters with its final blank, so nothing is padded and "b"
    // lands right behind that blank. Trimming the part would lose a blank between two words.
    EXPECT_EQ(LoadText(first, QStringLiteral("b"), QString()), first + QLatin1Char('b'));
    // "x" is padded to 250. The second part loses its three leading blanks and is padded to 250 as
    // well, while the third is appended with its two blanks, 503 characters in all.
    EXPECT_EQ(LoadText(QStringLiteral("x"), QStringLiteral("   y"), QStringLiteral("  z")),
              QStringLiteral("x") + QString(249, QLatin1Char(' ')) + QStringLiteral("y") + QString(249, QLatin1Char(' ')) + QStringLiteral("  z"));
    const QString text = QString(250, QLatin1Char('c'));
    // A text of exactly 250 must not spill into the second part. The list still has three entries,
    // the unused ones empty, so callers can index all of them.
    const QStringList parts = StoredParts(text);
    EXPECT_EQ(parts.at(0), text);
    EXPECT_TRUE(parts.at(1).isEmpty());
    EXPECT_TRUE(parts.at(2).isEmpty());
    // 600 characters split as 250 + 250 + 100.
    const QStringList long3 = StoredParts(QString(600, QLatin1Char('d')));
    EXPECT_EQ(long3.at(1).size(), 250);
    EXPECT_EQ(long3.at(2).size(), 100);
}

TEST(PaymentPurposeText, LengthAndLines)
{
    // "$" is not counted and a line break counts as one character whether it is "\r\n" or "\n", so
    // "a\r\nb" and "a\nb" both measure 3.
    const struct
    {
        const char* Text;
        int Length;
    } cases[] = {{"", 0}, {"abc", 3}, {"a$b", 2}, {"a\r\nb", 3}, {"a\nb", 3}, {"$$", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MeasuredLength(QString::fromUtf8(c.Text)), c.Length) << c.Text;
    QString seven = QStringLiteral("1\n2\n3\n4\n5\n6\n7");
    // The text is cut in place to six lines and the result tells whether anything was removed, so
    // a second call on the cut text returns false.
    EXPECT_TRUE(CutExtraLines(seven));
    EXPECT_EQ(seven, QStringLiteral("1\n2\n3\n4\n5\n6"));
    EXPECT_FALSE(CutExtraLines(seven));
}

TEST(PaymentPurposeText, AmountsTakeTheAccountsKopeckAndDecimalSigns)
{
    // A whole amount is followed by VidKop instead of its kopecks (1500 gives "1500-00", or a bare
    // "1500" when it is empty). Any other amount ignores VidKop and takes DecSep and two digits,
    // so 1234567.8 gives "1234567,80" without " руб.".
    const struct
    {
        double Amount;
        const char* VidKop;
        const char* DecSep;
        const char* Text;
    } cases[] = {{1500.00, "-00", "-", "1500-00"}, {1500.50, "-00", "-", "1500-50"}, {1500.00, "", "", "1500"},
                 {1234567.8, " руб.", ",", "1234567,80"}, {0, "=", ".", "0="}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatAmount(c.Amount, QString::fromUtf8(c.VidKop), QString::fromUtf8(c.DecSep)), QString::fromUtf8(c.Text)) << c.Amount;
}

TEST(PaymentPurposeText, RepeatedCodesAreMasked)
{
    const QStringList lines = {BudgetLine(QStringLiteral("182"), QString(), QStringLiteral("226"), QStringLiteral("01"), 100, true),
                               BudgetLine(QStringLiteral("182"), QString(), QStringLiteral("226"), QStringLiteral("01"), 50, true)};
    TOwnAccount some;
    // With "1" only the leading code is masked when it repeats the line above; "226 01" stays
    // readable.
    some.AllKbk = QStringLiteral("1");
    const QStringList headOnly = MaskRepeatedCodes(lines, some);
    EXPECT_TRUE(headOnly.at(0).startsWith(QStringLiteral("182 226 01")));
    EXPECT_TRUE(headOnly.at(1).startsWith(QStringLiteral("### 226 01"))) << headOnly.at(1).toStdString();
    TOwnAccount all;
    // With "0" every code that repeats is masked, one "#" per character, so "01" becomes "##". The
    // amount is never masked, as each line has its own.
    all.AllKbk = QStringLiteral("0");
    const QStringList masked = MaskRepeatedCodes(lines, all);
    EXPECT_TRUE(masked.at(1).startsWith(QStringLiteral("### ### ##"))) << masked.at(1).toStdString();
    EXPECT_TRUE(masked.at(1).endsWith(QStringLiteral("=[50.00]")));
}

TEST(PaymentPurposeText, TheTemplateIsFilledPerRowAndTheUsersTailIsKept)
{
    TPurposeData d;
    d.Account.VidKop = QStringLiteral("-00");
    d.Account.DecSep = QStringLiteral("-");
    d.Account.AllKbk = QStringLiteral("1");
    d.Account.AccountNumber = QStringLiteral("40702810000000000001");
    // The part in braces is repeated for each line with that line's amount, and the ";" after the
    // last one is dropped. Outside the braces the sum is Total, here 150.5 shown as "150-50".
    d.Template = QStringLiteral("Оплата по дог.<Номер договора> от <Дата договора> {<Прямой получатель по ППП> <Сумма>;} итого <Сумма> <Сумма НДС> $ примечание");
    d.Lines = {BudgetLine(QStringLiteral("182"), QString(), QStringLiteral("226"), QString(), 100, true),
               BudgetLine(QStringLiteral("183"), QString(), QStringLiteral("226"), QString(), 50.5, true)};
    d.Total = 150.5;
    d.ContractCode = QStringLiteral("Д-7");
    d.ContractDate = QStringLiteral("01.02.2024");
    d.IsVat = true;
    d.Vat = 0;
    EXPECT_EQ(BuildPurposeFromTemplate(d),
              QStringLiteral("Оплата по дог.Д-7 от 01.02.2024 182 100-00;183 50-50 итого 150-50 БЕЗ НДС. $ примечание"));
    // The user's words after "$" replace the template's from its "$" on.
    d.KeptTail = QStringLiteral("$ по счету 15");
    EXPECT_TRUE(BuildPurposeFromTemplate(d).endsWith(QStringLiteral("БЕЗ НДС. $ по счету 15")));
    // Without braces the template is taken as it is, its placeholders replaced.
    d.Template = QStringLiteral("<Номер лицевого счета>: <Сумма>");
    // The kept tail is still set here but does not appear, since this template has no "$" for it
    // to replace.
    EXPECT_EQ(BuildPurposeFromTemplate(d), QStringLiteral("40702810000000000001: 150-50"));
}

TEST(PaymentPurposeText, TheVatText)
{
    // IsVat false gives an empty text whatever the sum, and a zero sum with IsVat true gives "БЕЗ
    // НДС.". VatIncluded only changes the wording before the amount.
    const struct
    {
        bool IsVat, Included;
        double Vat;
        const char* Text;
    } cases[] = {{true, false, 0, "БЕЗ НДС."}, {false, false, 18, ""}, {true, false, 18, "НДС=18.00"},
                 {true, true, 18.004, "В т.ч.НДС=18.00"}, {false, true, 0, ""}};
    for (const auto& c : cases) {
        TPurposeData d;
        d.IsVat = c.IsVat;
        d.VatIncluded = c.Included;
        d.Vat = c.Vat;
        d.Account.VidKop = QStringLiteral(".00");
        d.Account.DecSep = QStringLiteral(".");
        EXPECT_EQ(VatText(d), QString::fromUtf8(c.Text)) << c.Vat;
    }
}

TEST(PaymentPurposeText, AnEmptyPartTakesItsSeparatorAlong)
{
    TLineParts p;
    // Part 0 fills the first placeholder and part 4 the third. The part behind the middle one
    // stays empty, so the "." before it disappears and the blank after it remains.
    p.Part[0] = QStringLiteral("182");
    p.Part[4] = QStringLiteral("226");
    p.Amount = QStringLiteral("10-00");
    EXPECT_EQ(FillRowPattern(QStringLiteral("<Прямой получатель по ППП>.<Подраздел по ФКР> <Код по ЭКР>?=<Сумма>;"), p, QLatin1Char(',')),
              QStringLiteral("182 226=10-00;"));
}

TEST(BudgetCodeBuilder, PartsJoinByKindAndUnchosenPartsAreZeros)
{
    using F = TSetKBKForm;
    // A part nobody chose holds its placeholder, not an empty string; that is what the code turns
    // into zeros.
    QStringList unchosen;
    for (int p = 0; p < F::PartCount; ++p)
        unchosen << F::PartPlaceholder(F::TPart(p));
    QStringList chosen = unchosen;
    chosen[F::Ppp] = QStringLiteral("182");
    chosen[F::Razdel] = QStringLiteral("0106");
    chosen[F::CelSt] = QStringLiteral("0012345");
    chosen[F::VidR] = QStringLiteral("244");
    chosen[F::Kosgu] = QStringLiteral("226");
    QStringList onlyKosgu = unchosen;
    onlyKosgu[F::Kosgu] = QStringLiteral("130");
    QStringList typed = unchosen;
    typed[F::Ppp] = QStringLiteral("18x");
    // The chosen parts join as 3 + 4 + 7 + 3 + 3 = 20 digits, and a lone "130" gets 17 zeros
    // before it. Typed parts are not checked for digits ("18x" stays), an empty kind gives no
    // code, and a list that is too short is joined as it is, without zeros.
    const struct
    {
        const char* Kind;
        QStringList Parts;
        const char* Code;
    } cases[] = {{"0", chosen, "18201060012345244226"},
                 {"1", onlyKosgu, "00000000000000000130"},
                 {"0", unchosen, "00000000000000000000"},
                 {"2", typed, "18x00000000000000000"},
                 {"", chosen, ""},
                 {"0", {QStringLiteral("182")}, "182"}};
    for (const auto& c : cases)
        EXPECT_EQ(F::ComposeCode(QString::fromLatin1(c.Kind), c.Parts), QString::fromLatin1(c.Code)) << c.Kind;
}

TEST(PaymentOrderRules, PeriodIndicatorMonthAndAcceptanceSums)
{
    const char* const periods[] = {"МС", "КВ", "ПЛ", "ГД", "", ""};
    // Values outside 0 to 3 give an empty indicator rather than a default period.
    const int values[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TD0601DocForm::PeriodIndicator(values[i]), QString::fromUtf8(periods[i])) << values[i];
    // An empty month and "0" are accepted; 13, a negative number and a word are not.
    const struct
    {
        const char* Month;
        bool Valid;
    } months[] = {{"12", true}, {"0", true}, {"", true}, {"13", false}, {"-1", false}, {"май", false}};
    for (const auto& m : months)
        EXPECT_EQ(TD0601DocForm::FinancingMonthValid(QString::fromUtf8(m.Month)), m.Valid) << m.Month;
    EXPECT_DOUBLE_EQ(TD0603DocForm::RefusedSum(1000, 600), 400);
    // The refused sum is a plain difference, not held at zero: accepting 1200 of 1000 gives -200.
    EXPECT_DOUBLE_EQ(TD0603DocForm::RefusedSum(1000, 1200), -200);
    // The flag picks which sum the document carries: the second argument when false, the third
    // when true.
    EXPECT_DOUBLE_EQ(TD0603DocForm::DocumentSum(false, 600, 400), 600);
    EXPECT_DOUBLE_EQ(TD0603DocForm::DocumentSum(true, 600, 400), 400);
}
