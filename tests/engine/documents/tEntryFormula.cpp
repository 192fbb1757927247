// Amount formulas of entry templates: the texts prepared for each level and what they evaluate to.

#include "engine/documents/uEntryFormula.h"
#include "shell/console/uAppConsole.h"
#include "core/util/uMessageBox.h"

#include "tEntryServices.h"

#include <gtest/gtest.h>

using tEntryServices::Rec;

namespace {

// Checks the path of an amount formula in two steps: PrepareFormulaTexts puts the document's
// figures in place of the variables, giving separate texts for amount, currency and quantity, and
// EvaluateEntryAlgorithm computes each text. One table drives both steps for the journal, row and
// extra-row levels, including formulas that must fail with a message. Two further tests take the
// parts of the preparation alone: the replacement of account comparisons and the writing of
// numbers.
struct TFormulaCase
{
    const char* Name;
    QString Level;
    QString Algorithm;
    double Rate;
    bool DefaultCurrency;
    TEntryRecord Row;
    TEntryRecord Journal;
    bool Evaluates;
    double Amount, Currency, Quantity;
};

QHash<int, QString> Codes()
{
    // The leading blank of " 62" is part of the code. Comparisons are exact, so a formula asking
    // for "62" must not match it.
    return {{1, QStringLiteral("60.01")}, {2, QStringLiteral(" 62")}, {3, QStringLiteral("41")}};
}

}  // namespace

TEST(EntryFormula, VariablesOfEveryLevelEvaluateToTheDocumentsFigures)
{
    const TEntryRecord header = Rec({{"IDACCBS_", 3}, {"IDACCKS_", 1}});
    // NDS_ is present here so that "ДОК.НДС." at level 2 fails because the name is not known at
    // that level, and not because the figure is missing.
    const TEntryRecord extra = Rec({{"SUM_", 7.5}, {"NDS_", 2}});
    // A row sum of 10 at rate 30 gives amount 300 and currency 10; in the default currency the
    // currency amount is 0. With sum 100 and VAT 20, the amount with VAT is 120 or 100 and without
    // it 100 or 80, depending on whether VAT is included. "НУ.СУМ." is the tail of "СЕБНУ.СУМ.",
    // so the longer name must be replaced first; otherwise "СЕБ4" would be left, which cannot be
    // evaluated.
    const std::vector<TFormulaCase> cases = {
        {"row amount in a foreign currency", "1", "ДОК.СУМ.", 30, false, Rec({{"SUM_", 10.0}}), {}, true, 300, 10, 0},
        {"row amount in the default currency", "1", "ДОК.СУМ.", 1, true, Rec({{"SUM_", 10.0}}), {}, true, 10, 0, 0},
        {"amount with VAT added", "1", "ДОК.СУМСНДС.", 1, true, Rec({{"SUM_", 100}, {"NDS_", 20}}),
         Rec({{"ISVTCNDS_", "0"}}), true, 120, 0, 0},
        {"amount with VAT included", "1", "ДОК.СУМСНДС.", 1, true, Rec({{"SUM_", 100}, {"NDS_", 20}}),
         Rec({{"ISVTCNDS_", "1"}}), true, 100, 0, 0},
        {"amount without VAT, not included", "1", "ДОК.СУМБНДС.", 1, true, Rec({{"SUM_", 100}, {"NDS_", 20}}),
         Rec({{"ISVTCNDS_", "0"}}), true, 100, 0, 0},
        {"amount without VAT, included", "1", "ДОК.СУМБНДС.", 1, true, Rec({{"SUM_", 100}, {"NDS_", 20}}),
         Rec({{"ISVTCNDS_", "1"}}), true, 80, 0, 0},
        {"VAT at a rate", "1", "ДОК.НДС.", 2, false, Rec({{"SUM_", 100}, {"NDS_", 20}}), {}, true, 40, 20, 0},
        {"quantity of the row", "1", "ДОК.СУМ.", 1, true, Rec({{"SUM_", 100}, {"COL_", 5}}), {}, true, 100, 0, 5},
        {"no quantity without one in the row", "1", "ДОК.СУМ.*2", 1, true, Rec({{"SUM_", 100}, {"COL_", 0}}), {}, true,
         200, 0, 0},
        {"source of finance БТ is minus one", "1", "ЕСЛИ(ИФ.БТ.,ДОК.СУМ.,0)", 1, true, Rec({{"SUM_", 9}}),
         Rec({{"IFIN_", "БТ"}}), true, 9, 0, 0},
        {"another source of finance is zero", "1", "ЕСЛИ(ИФ.БТ.,ДОК.СУМ.,1)", 1, true, Rec({{"SUM_", 9}}),
         Rec({{"IFIN_", "ВБ"}}), true, 1, 0, 0},
        {"accounting kind of the row", "1", "ЕСЛИ(ВИД.УЧ.=\"НУ\",ДОК.СУМ.,0)", 1, true,
         Rec({{"SUM_", 5}, {"VIDUCH_", "НУ"}}), Rec({{"VIDUCH_", "БУ"}}), true, 5, 0, 0},
        {"accounting kind of the journal at document level", "0", "ЕСЛИ(ВИД.УЧ.=\"НУ\",ДОК.СУМ.,0)", 1, true,
         Rec({{"VIDUCH_", "НУ"}}), Rec({{"VIDUCH_", "БУ"}, {"DOCSUMRUR_", 50}}), true, 0, 0, 0},
        {"document sums in both currencies", "0", "ДОК.СУМ.", 40, false, {},
         Rec({{"DOCSUMRUR_", 400}, {"DOCSUM_", 10}, {"DOCCOL_", 3}}), true, 400, 10, 3},
        {"longer names before their tails", "1", "СЕБНУ.СУМ.+НУ.СУМ.", 1, true,
         Rec({{"SNUSEB_", 3}, {"SUMNU_", 4}}), {}, true, 7, 0, 0},
        {"side code of the row, exact code", "1", "ЕСЛИ(КСЧТЧ=\" 62\",ДОК.СУМ.,0)", 1, true,
         Rec({{"SUM_", 8}, {"IDACCKS_", 2}}), {}, true, 8, 0, 0},
        {"side code without the blank does not match", "1", "ЕСЛИ(КСЧТЧ=\"62\",ДОК.СУМ.,0)", 1, true,
         Rec({{"SUM_", 8}, {"IDACCKS_", 2}}), {}, true, 0, 0, 0},
        {"row and correspondent side evaluated apart", "1", "ЕСЛИ(СЧТЧ=\"41\",1,0)+ЕСЛИ(КСЧТЧ=\"60.01\",10,0)", 1,
         true, Rec({{"IDACCBS_", 3}, {"IDACCKS_", 1}}), {}, true, 11, 0, 0},
        {"header side code", "1", "ЕСЛИ(КСЧЗЧ=\"60.01\",2,3)", 1, true, Rec({{"SUM_", 1}}), {}, true, 2, 0, 0},
        {"a second code for one name stays and fails", "1", "ЕСЛИ(СЧТЧ=\"41\",ДОК.СУМ.,0)+СЧТЧ=\"10\"", 1, true,
         Rec({{"IDACCBS_", 3}, {"SUM_", 8}}), {}, false, 0, 0, 0},
        {"extra row amount", "2", "ДОК.СУМ.", 3, false, {}, {}, true, 22.5, 7.5, 0},
        {"extra row knows no other variable", "2", "ДОК.НДС.", 1, true, {}, {}, false, 0, 0, 0},
        {"unknown variable fails", "1", "ДОК.ЧТОТО.", 1, true, Rec({{"SUM_", 1}}), {}, false, 0, 0, 0},
        {"empty formula fails", "1", "", 1, true, Rec({{"SUM_", 1}}), {}, false, 0, 0, 0},
    };
    for (const TFormulaCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFormulaSources src;
        src.TemplateLevel = c.Level;
        src.Journal = &c.Journal;
        src.Header = &header;
        src.Row = &c.Row;
        src.Extra = &extra;
        // Tells the preparation whether rows have an accounting kind of their own. At level 1 that
        // kind is used; at level 0 the journal's counts even if the row has one.
        src.RowsHaveVidUch = c.Row.Has(QStringLiteral("VIDUCH_"));
        // The flag goes into the formula as a word, so it is given as the text true or false.
        src.Flags.insert(QStringLiteral("ВТЧ.НДС."), c.Journal.Flag(QStringLiteral("ISVTCNDS_")) ? QStringLiteral("true")
                                                                                                 : QStringLiteral("false"));
        const QHash<int, QString> codes = Codes();
        src.AccountCode = [codes](int id) { return codes.value(id); };
        const TFormulaTexts t = PrepareFormulaTexts(src, c.Algorithm, c.Rate, c.DefaultCurrency);
        // One answer for each of the three evaluations, since each may raise a message.
        TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
        // No case expects -1, so a result that was never written shows up in the comparison.
        double amount = -1, currency = -1, quantity = -1;
        // Stops at the first text that fails. The quantity is evaluated only when the preparation
        // asks for it, and is compared below on the same condition.
        const bool ok = EvaluateEntryAlgorithm(t.Amount, amount) && EvaluateEntryAlgorithm(t.Currency, currency) &&
                        (!t.EvaluateQuantity || EvaluateEntryAlgorithm(t.Quantity, quantity));
        boxes.DiscardPending();
        ASSERT_EQ(ok, c.Evaluates) << t.Amount.toStdString();
        if (!ok) {
            ASSERT_FALSE(boxes.Asked().empty());
            EXPECT_EQ(boxes.Asked().front().Caption, QStringLiteral("Ошибка в синтаксисе алгоритма проводки!"));
            continue;
        }
        EXPECT_DOUBLE_EQ(amount, c.Amount) << t.Amount.toStdString();
        EXPECT_DOUBLE_EQ(currency, c.Currency) << t.Currency.toStdString();
        if (t.EvaluateQuantity)
            EXPECT_DOUBLE_EQ(quantity, c.Quantity) << t.Quantity.toStdString();
    }
}

TEST(EntryFormula, AccountPredicateReplacesOnlyItsOwnWholeName)
{
    struct TCase
    {
        QString Name, Code, Text, Expected;
    };
    // "СЧТЧ" is also the tail of "КСЧТЧ" and must not be replaced inside it. Repeated comparisons
    // with the same code are all replaced, but one with a second code stays in the text, which is
    // why such a formula fails to evaluate in the table above. A code without its closing quote
    // leaves the text unchanged.
    const std::vector<TCase> cases = {
        {"СЧТЧ", "41", "СЧТЧ=\"41\" И КСЧТЧ=\"41\"", "true И КСЧТЧ=\"41\""},
        {"СЧТЧ", "41", "КСЧТЧ=\"41\"", "КСЧТЧ=\"41\""},
        {"СЧТЧ", "10", "СЧТЧ=\"41\"+СЧТЧ=\"41\"", "false+false"},
        {"СЧТЧ", "41", "СЧТЧ=\"41\"+СЧТЧ=\"10\"", "true+СЧТЧ=\"10\""},
        {"НУСЧТЧ", "91", "ЗНУСЧТЧ=\"91\"+НУСЧТЧ=\"91\"", "ЗНУСЧТЧ=\"91\"+true"},
        {"СЧДЧ", "41", "СЧДЧ=\"41", "СЧДЧ=\"41"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(EvaluateAccountPredicate(c.Name, c.Code, c.Text), c.Expected) << c.Text.toStdString();
}

TEST(EntryFormula, NumbersDoNotDependOnTheLocale)
{
    EXPECT_EQ(FormulaNumber(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(FormulaNumber(-0.0), QStringLiteral("0"));
    // As a double the sum is 0.30000000000000004, so 17 significant digits would be too many. The
    // next number needs 14 of them to keep its .25, which leaves 14 to 16.
    EXPECT_EQ(FormulaNumber(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(FormulaNumber(123456789012.25), QStringLiteral("123456789012.25"));
}
