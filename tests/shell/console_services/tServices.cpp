// The console's services: sources of financing, accounts of a source, amounts in words, document
// numbers, bank details, entry algorithms, print templates, the open period, currency rates,
// stock valuation, prices, object links.
#include "tServicesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/formula/FormulUtil.h"
#include "core/references/uReference.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

namespace tServices {

using tServicesFixture::TStartedSuite;

// Gives the tests two helpers over the running console: one changes the organisation's options,
// the other stands on a stock item. The tests compare what the console answers with rows of the
// test database, so the numbers in their tables (700, 501, 1403 and so on) are ids of that data.
class Services : public TStartedSuite<false>
{
protected:
    // Takes the raw SET list of an UPDATE without a WHERE, so each row of PARM0001 gets the
    // values. What a test sets stays in the table until another call sets it back.
    void SetOptions(const QString& assignments)
    {
        Config->Exec({QStringLiteral("UPDATE PARM0001 SET ") + assignments});
        // The UPDATE goes past the data set straight to the database, so the console's loaded copy
        // has to be read again before a service can see the new options.
        Console().DataSetByName(QStringLiteral("OptionsDataSet"))->Refresh();
    }
    // Moves the cursor of the console's own item data set and returns that same data set, not a
    // copy: a second call moves the record under the pointer the first one gave. A missing id
    // fails the test but does not stop it.
    TDnDataSet* Item(int id)
    {
        TDnDataSet* nom = Console().DataSetByName(QStringLiteral("NomDataSet"));
        EXPECT_TRUE(nom->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)));
        return nom;
    }
};

TEST_F(Services, SourcesOfFinancingByKindOfOrganisation)
{
    struct TCase { const char* Options; bool Empty; QStringList Expected; };
    // ISBT_ keeps "БТ" and drops "СГ", "СИ" and "БИ"; ISAU_ drops "БТ" and "БИ"; ISBU_ drops just
    // "БТ". With the three flags at 0 the full list comes back. Empty puts a blank entry in front.
    // The order of the codes is part of the expectation.
    const TCase cases[] = {
        {"ISBT_='0', ISBU_='0', ISAU_='0'", false, {"БТ", "ВБ", "ВР", "СГ", "СИ", "БИ", "МС"}},
        {"ISBT_='1', ISBU_='0', ISAU_='0'", false, {"БТ", "ВБ", "ВР", "МС"}},
        {"ISBT_='0', ISBU_='0', ISAU_='1'", false, {"ВБ", "ВР", "СГ", "СИ", "МС"}},
        {"ISBT_='0', ISBU_='1', ISAU_='0'", true, {"", "ВБ", "ВР", "СГ", "СИ", "БИ", "МС"}},
    };
    for (const TCase& c : cases) {
        SetOptions(QString::fromUtf8(c.Options));
        EXPECT_EQ(Console().FinancingSourceList(c.Empty), c.Expected) << c.Options;
    }
    // The combo starts with a foreign entry to show that filling replaces the contents. The last
    // case listed seven entries including the blank one; without the blank, six must remain and
    // "ВБ" comes first.
    QComboBox combo;
    combo.addItem(QStringLiteral("старое"));
    Console().FillFinancingSources(&combo, false);   // still the last kind: no "БТ"
    EXPECT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("ВБ"));
    // Back to the flags of the first case, because the UPDATE would otherwise stay in force for
    // whatever reads the options next.
    SetOptions(QStringLiteral("ISBT_='0', ISBU_='0', ISAU_='0'"));
}

TEST_F(Services, AccountOfASourceOfFinancing)
{
    TDnDataSet* chart = Console().ChartOfAccountsBook->MainDataSet;
    struct TCase { int Account; const char* Source; int Expected; };
    // Two outcomes look like failures but differ: 0 means that no account of that source was
    // found, while an account missing from the chart comes back unchanged, as 999 does. A group
    // such as 10 is resolved to an element, 12, and not to another group.
    const TCase cases[] = {
        {11, "ВР", 12},   // the eighth character becomes the source's digit
        {11, "БТ", 11},   // the account's own source
        {10, "ВР", 12},   // a group: its first element of that source
        {10, "СГ", 0},
        {11, "ЦС", 0},    // no digit
        {11, "", 0},
        {1, "ВР", 1},     // the auxiliary account
        {999, "ВР", 999}, // not in the chart
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Console().FindAccountForSource(chart, c.Account, QString::fromUtf8(c.Source)), c.Expected)
            << c.Account << " " << c.Source;
    // The chart is the console's shared data set, so after these searches it must still be ordered
    // by ID_, or later lookups by id would meet another index.
    EXPECT_EQ(chart->ctClientDataSet1->IndexFieldNames(), QStringLiteral("ID_"));
}

TEST_F(Services, AmountsInWordsInTheCurrency)
{
    QString text;
    // Currency 0 is counted in roubles. The whole part is spelled out and the fraction stays in
    // digits: 1234.56 ends in "56 копеек".
    Console().AmountInWords(0, text, 1234.56);
    EXPECT_EQ(text, QStringLiteral("Одна тысяча двести тридцать четыре рубля 56 копеек"));
    // Checks the gender and number agreement of another currency's name; the text after "Две
    // марки" is left open.
    Console().AmountInWords(3, text, 2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Две марки"))) << text.toStdString();
    // The variable still holds the text in marks, so the empty result shows that an unknown
    // currency clears the output.
    Console().AmountInWords(77, text, 2);
    EXPECT_EQ(text, QString());
}

TEST_F(Services, DocumentNumbersWithPrefixAndSuffix)
{
    struct TCase { int Entity; const char* Number; const char* Prefix; const char* Suffix; const char* Expected; };
    // Entity 700 has a mask with the head "АБ-", three digit places and the tail "/К". The number
    // 12 fills the places from the right and gives 012. A given prefix replaces the head together
    // with the zero padding (XY12/К), a given suffix replaces just the tail (АБ-012-2024), and a
    // number too long for the mask pushes the head out. Entity 799 gives the number back as it is.
    const TCase cases[] = {
        {700, "12", "", "", "АБ-012/К"},      // a mask filled from its tail
        {700, "1234567", "", "", "1234567/К"},  // longer than the mask
        {700, "12", "XY", "", "XY12/К"},
        {700, "12", "", "-2024", "АБ-012-2024"},
        {701, "5", "", "", "Н5"},
        {799, "5", "", "", "5"},
    };
    for (const TCase& c : cases) {
        QString result;
        Console().MakeDocumentNumber(c.Entity, QString::fromUtf8(c.Number), QString::fromUtf8(c.Prefix),
                                     QString::fromUtf8(c.Suffix), result);
        EXPECT_EQ(result, QString::fromUtf8(c.Expected)) << c.Number;
    }
}

TEST_F(Services, BankDetailsLines)
{
    // The old line tells two behaviours apart: with neither an account nor an owner the list is
    // left alone, while a call that finds an account replaces the contents.
    QStringList list{QStringLiteral("прежнее")};
    Console().GetBankDetails(0, 0, list, true);
    EXPECT_EQ(list, QStringList{QStringLiteral("прежнее")});
    // Arguments are the account id, the owner id, the list, and whether the owner is a legal
    // entity (true) or a counterparty (false). Account 0 means that the owner's default is looked
    // up.
    Console().GetBankDetails(0, 700, list, true);   // the legal entity's default account
    EXPECT_EQ(list, (QStringList{QStringLiteral("Рсчет=40702810000000000001"), QStringLiteral("Банк=Банк А"),
                                 QStringLiteral("БанкМесто=Москва"), QStringLiteral("БанкКсчет=30101810000000000225"),
                                 QStringLiteral("БанкБИК=044525225")}));
    Console().GetBankDetails(0, 1001, list, false);   // a counterparty's account kept at a treasury
    // For a treasury account the personal account comes first and the treasury is named before the
    // bank. The second bank follows under keys beginning with "К"; its missing correspondent
    // account still gets a line, with nothing after the equals sign.
    EXPECT_EQ(list, (QStringList{QStringLiteral("Лсчет=03100643000000010000"), QStringLiteral("Рсчет=40102810000000000003"),
                                 QStringLiteral("Казначейство=УФК по г. Москве"), QStringLiteral("Банк=Банк А"),
                                 QStringLiteral("БанкМесто=Москва"), QStringLiteral("БанкКсчет=30101810000000000225"),
                                 QStringLiteral("БанкБИК=044525225"), QStringLiteral("КБанк=Банк Б"),
                                 QStringLiteral("КБанкМесто=Тула"), QStringLiteral("КБанкКсчет="),
                                 QStringLiteral("КБанкБИК=047003001")}));
    // A bank id that names no bank leaves the bank out instead of copying another bank's details.
    Console().GetBankDetails(801, 700, list, true);
    // The account asked for by id, ending in 2, is used instead of the default of entity 700,
    // which ends in 1. Its number is still reported although the bank lines are left out.
    EXPECT_EQ(list, QStringList{QStringLiteral("Рсчет=40702810000000000002")});
}

TEST_F(Services, BankDetailsTextsForPaymentDocuments)
{
    QString bank, bik, account, corr, full;
    // At a treasury the separate fields and the full text name different banks first. The fields
    // take the second bank, Банк Б with BIC 047003001, and an empty correspondent account, while
    // the full text runs through the personal account, the treasury, Банк А and then Банк Б.
    Console().GetBankDetailsText(0, 1001, false, bank, bik, account, corr, full);
    EXPECT_EQ(bank, QStringLiteral("Банк Б Тула"));
    EXPECT_EQ(bik, QStringLiteral("047003001"));
    EXPECT_EQ(account, QStringLiteral("40102810000000000003"));
    EXPECT_EQ(corr, QString());
    EXPECT_EQ(full, QStringLiteral("л/с № 03100643000000010000 в УФК по г. Москве счет № 40102810000000000003 в Банк А Москва, "
                                   "БИК 044525225, корр.счет № 30101810000000000225 в Банк Б Тула, БИК 047003001"));
    // With an ordinary account the fields and the full text describe the same bank, and the
    // correspondent account, empty in the call before, is filled again.
    Console().GetBankDetailsText(800, 700, true, bank, bik, account, corr, full);
    EXPECT_EQ(bank, QStringLiteral("Банк А Москва"));
    EXPECT_EQ(account, QStringLiteral("40702810000000000001"));
    EXPECT_EQ(corr, QStringLiteral("30101810000000000225"));
    EXPECT_EQ(full, QStringLiteral("счет № 40702810000000000001 в Банк А Москва, БИК 044525225, корр.счет № 30101810000000000225"));
    // The output strings still hold the details of account 800, so the empty bank name shows that
    // old values are wiped. The full text then ends after the account number, with no dangling "в"
    // or "БИК".
    Console().GetBankDetailsText(801, 700, true, bank, bik, account, corr, full);
    EXPECT_EQ(bank, QString());
    EXPECT_EQ(full, QStringLiteral("счет № 40702810000000000002"));
}

TEST_F(Services, EntryAlgorithmsWithConditionals)
{
    struct TCase { QString Text; bool Ok; double Value; };
    // The conditional is accepted as IIF or ЕСЛИ, also in lower case, and the rest of the
    // expression is applied to the branch it picks: ЕСЛИ(TRUE,5,7)+1 becomes 5+1. In the nested
    // case 1<2 selects the inner IIF, where 2>3 is false, so the result is 8. A bare comparison
    // yields 1 when it is true.
    const TCase cases[] = {
        {QStringLiteral("IIF(1>2,10,20)"), true, 20},
        {QStringLiteral("ЕСЛИ(TRUE,5,7)+1"), true, 6},
        {QStringLiteral("если(FALSE,5,7)*2"), true, 14},
        {QStringLiteral("IIF(1<2,IIF(2>3,7,8),9)"), true, 8},
        {QStringLiteral("2*(3+4)"), true, 14},
        {QStringLiteral("1<2"), true, 1},
        // the text after a conditional is kept whole, however long
        {QStringLiteral("IIF(TRUE,1,0)+") + QString(1200, QLatin1Char(' ')) + QStringLiteral("5"), true, 6},
    };
    for (const TCase& c : cases) {
        // No answer is queued, since a correct algorithm must not ask or report anything; the
        // check after the evaluation confirms that no box came up.
        TScriptedMessageBoxes boxes;
        // Starts at a value that is not among the expected results, so an untouched output would
        // show.
        double value = -1;
        EXPECT_EQ(Console().EvaluateAlgorithm(c.Text, value), c.Ok) << c.Text.left(40).toStdString();
        EXPECT_DOUBLE_EQ(value, c.Value) << c.Text.left(40).toStdString();
        EXPECT_TRUE(boxes.Asked().empty());
    }
}

TEST_F(Services, FaultyAlgorithmsAreRefusedWithTheirMessage)
{
    {
        // A condition wrapped in its own brackets is refused by the check of the conditional's
        // syntax, which has its own text and caption. The value must drop from 5 to 0, so that a
        // caller who ignores the return value does not carry on with an old amount.
        TScriptedMessageBoxes boxes({IDOK});
        double value = 5;
        EXPECT_FALSE(Console().EvaluateAlgorithm(QStringLiteral("IIF((1>2),1,2)"), value));
        EXPECT_DOUBLE_EQ(value, 0);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Неверное описание алгоритма!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка в синтаксисе алгоритма проводки!"));
    }
    {
        // Here there is no conditional, and the unclosed bracket is reported by the formula
        // evaluator: the text is its error 5, followed by the place of the error. The block has
        // its own box script, so the message counted here is not mixed with the one before.
        TScriptedMessageBoxes boxes({IDOK});
        double value = 5;
        EXPECT_FALSE(Console().EvaluateAlgorithm(QStringLiteral("2+(3"), value));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(TFormula::ErrorText(5) + QStringLiteral("\rМесто ошибки - [")))
            << boxes.Asked()[0].Text.toStdString();
        EXPECT_EQ(boxes.Asked()[0].Flags, MB_ICONERROR);
    }
}

TEST_F(Services, PrintTemplatesByKind)
{
    QStringList offered;
    QString pick;
    // Stands in for the selection dialog. It captures pick by reference, so each case sets its
    // answer by changing the variable, and it keeps the last list that was offered for the check
    // after the loop.
    Console().ChooseValueHook = [&](const QStringList& lines, const QString&, int) {
        offered = lines;
        return pick;
    };
    struct TCase { int Id; int Operation; const char* Kind; const char* Key; const char* Code; const char* OutKey;
                   const char* Pick; const char* Message; };
    // Key goes in for "REP" and is kept; for the other kinds it starts empty and is filled with
    // the template's key where there is one. A single matching template is taken directly, the
    // dialog is for several. Id 52 has no links at all and is reported, whereas 51 has links that
    // do not fit the operation and stays silent.
    const TCase cases[] = {
        {3, 0, "REF", "", "Ref003", "СПР.3", "", nullptr},
        {99, 0, "ref", "", "Set0000", "", "", nullptr},             // a book without templates of its own
        {0, 0, "REP", "ОТЧЕТ.А", "Rep001", "ОТЧЕТ.А", "", nullptr}, // the deleted one is not offered
        {0, 0, "REP", "ОТЧЕТ.Б", "", "ОТЧЕТ.Б", "", "Шаблон отсутствует"},
        {50, 0, "DOC", "", "Doc1", "ДОК.1", "", nullptr},          // operation 0: links for all operations only
        {50, 7, "DOC", "", "Doc2", "ДОК.2", "Doc2", nullptr},      // two templates: the user picks
        {50, 7, "DOC", "", "", "", "", nullptr},                   // the user cancels: no message
        {52, 0, "DOC", "", "", "", "", "Отсутствует шаблон документа"},
        {51, 0, "DOC", "", "", "", "", nullptr},                   // links, but none for the operation
    };
    for (const TCase& c : cases) {
        TScriptedMessageBoxes boxes;
        // The answer is queued just for the cases that must show a message; the others are checked
        // for having asked nothing.
        if (c.Message)
            boxes.Queue(IDOK);
        pick = QString::fromUtf8(c.Pick);
        // The code starts as "x", so a case expecting an empty code shows that the service clears
        // it.
        QString key = QString::fromUtf8(c.Key), code = QStringLiteral("x");
        Console().ChoosePrintTemplate(c.Id, c.Operation, QString::fromLatin1(c.Kind), key, code);
        EXPECT_EQ(code, QString::fromUtf8(c.Code)) << c.Id << " " << c.Kind;
        EXPECT_EQ(key, QString::fromUtf8(c.OutKey)) << c.Id << " " << c.Kind;
        if (c.Message) {
            ASSERT_EQ(boxes.Asked().size(), 1u) << c.Id;
            EXPECT_EQ(boxes.Asked()[0].Text, QString::fromUtf8(c.Message));
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
        } else {
            EXPECT_TRUE(boxes.Asked().empty()) << c.Id << " " << c.Kind;
        }
    }
    // Lines are made as description=code and the part after the equals sign is what the choice
    // returns. The list has both the link for all operations and the one for operation 7.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Накладная=Doc1"), QStringLiteral("Накладная с НДС=Doc2")}));
    // The hook refers to local variables of this test and must not outlive them.
    Console().ChooseValueHook = nullptr;
}

TEST_F(Services, DatesInTheOpenPeriod)
{
    struct TCase { QDate Date; bool Show; bool Range; bool Inside; bool Message; };
    // The period runs from 01.01.2024 to 31.12.2024. The return value depends on the date alone:
    // Show merely decides whether a date outside is also reported, as the two rows for 01.01.2025
    // show.
    const TCase cases[] = {
        {QDate(2024, 12, 31), true, false, true, false},   // the period's end is inside
        {QDate(2025, 1, 1), true, false, false, true},
        {QDate(2025, 1, 1), false, false, false, false},
        {QDate(2023, 12, 31), true, false, false, true},
        {QDate(2024, 6, 1), false, true, true, true},      // the range message is always shown
    };
    for (const TCase& c : cases) {
        TScriptedMessageBoxes boxes;
        if (c.Message)
            boxes.Queue(IDOK);
        EXPECT_EQ(Console().CheckDateInPeriod(c.Show, c.Range, c.Date, false), c.Inside) << c.Date.toString().toStdString();
        EXPECT_EQ(boxes.Asked().size(), c.Message ? 1u : 0u);
    }
    // Two answers for the two calls below; the boxes are recorded in the order they appear, so
    // index 0 is the document's message and index 1 the range message.
    TScriptedMessageBoxes boxes({IDOK, IDOK});
    Console().CheckDateInPeriod(true, false, QDate(2025, 1, 1), false);
    const QString line = QStringLiteral("01.01.2024 - 31.12.2024");
    // The second line is centred with spaces: it has 23 characters, so (86 - 23 + 1) / 2 gives 32
    // spaces in front.
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Дата документа должна лежать в пределах диапазона бух.итогов!\r")
                                         + QString((86 - line.size() + 1) / 2, QLatin1Char(' ')) + line);
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль"));
    Console().SetFormColor(QColor(200, 220, 200));   // the user's own colour: the line as it stands
    Console().CheckDateInPeriod(true, true, QDate(2025, 1, 1), true);
    EXPECT_EQ(boxes.Asked()[1].Text, QStringLiteral("Диапазон дат должнен лежать в пределах диапазона бух.итогов!\r") + line);
    // Back to the standard colour, on which the padding of the message depends.
    Console().SetFormColor(StandardButtonFaceColor());
    // Without an end date the period is open upwards, so even a date in 2099 is inside.
    SetOptions(QStringLiteral("EDATEITOG_=NULL"));
    EXPECT_TRUE(Console().CheckDateInPeriod(true, false, QDate(2099, 1, 1), false));
    // Closes the period again at the date the table above is built on.
    SetOptions(QStringLiteral("EDATEITOG_='31.12.2024'"));
}

TEST_F(Services, CurrencyRatesOnADate)
{
    struct TCase { int Currency; bool ZeroForDefault; QDate Date; double Rate; };
    // For currency 2 there are rates from 10.01 (90.5) and 20.01 (91): 15.01 takes the first, and
    // 09.01 finds nothing and gives 0. So 0 means no rate, and callers have to expect it. Currency
    // 0 needs no rate and counts as 1; for currency 1 the second argument asks for 0 instead.
    const TCase cases[] = {
        {0, false, QDate(2024, 1, 1), 1},
        {1, true, QDate(2024, 1, 1), 0},
        {2, false, QDate(2024, 1, 10), 90.5},   // exact date
        {2, false, QDate(2024, 1, 15), 90.5},   // the latest earlier rate
        {2, false, QDate(2024, 1, 20), 91},
        {2, false, QDate(2024, 1, 9), 0},       // a later row is never used
        {3, false, QDate(2024, 2, 2), 100},     // rate times multiple
        {3, false, QDate(2024, 1, 31), 100},
        {9, false, QDate(2024, 1, 31), 0},
    };
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(Console().CurrencyRate(c.Currency, c.ZeroForDefault, c.Date), c.Rate)
            << c.Currency << " " << c.Date.toString().toStdString();
    // The rates are read from a shared data set. A filter by currency or date left behind would
    // hide rows from its other users, so the full count must be visible after the last lookup.
    TDnDataSet* rates = Console().DataSetByName(QStringLiteral("CurCursDataSet"));
    EXPECT_EQ(rates->RecordCount(), 4);   // the filter is gone
}

TEST_F(Services, CurrencyClassifierData)
{
    struct TCase { int Id; const char* Name; const char* Classifier; const char* Words; const char* Code; };
    // Ids 0 and 1 are both the rouble but are described differently: 0 as a unit of measure from
    // ОКЕИ with no letter code, 1 as a currency from ОКВ. An id that is not in the book gives four
    // empty strings.
    const TCase cases[] = {
        {0, "РУБ", "383", "по ОКЕИ", ""},
        {1, "Российский рубль", "643", "по ОКВ", "РУБ"},
        {2, "Доллар США", "840", "по ОКВ", "USD"},
        {77, "", "", "", ""},
    };
    for (const TCase& c : cases) {
        QString name, classifier, words, code;
        Console().CurrencyInfo(c.Id, name, classifier, words, code);
        EXPECT_EQ(name, QString::fromUtf8(c.Name)) << c.Id;
        EXPECT_EQ(classifier, QString::fromUtf8(c.Classifier)) << c.Id;
        EXPECT_EQ(words, QString::fromUtf8(c.Words)) << c.Id;
        EXPECT_EQ(code, QString::fromUtf8(c.Code)) << c.Id;
    }
}

TEST_F(Services, PriceTypesAndPrices)
{
    QString suffix;
    // The suffix is built from the type's number in the enumeration, not from its id: 1403 stands
    // for type 3. An unknown type falls back to the base type's "1_", which matches the last price
    // case below.
    Console().PriceTypeSuffixText(1403, suffix);
    EXPECT_EQ(suffix, QStringLiteral("3_"));
    Console().PriceTypeSuffixText(777, suffix);
    EXPECT_EQ(suffix, QStringLiteral("1_"));
    struct TCase { int Item; int Type; int Target; double Rate; bool WithVat; double Vat; double Cost; bool UseCost;
                   double Price; };
    // Prices are rounded to five decimals. Type 2 is 100 + 10 % = 110, and without VAT 110 / 1.2 =
    // 91.66667. Type 1403 starts from the cost: 200 + 50 % = 300, without VAT 250, at 90 roubles
    // to the dollar 2.77778. Vat is -1 there, yet the result is the one for 20 %, so the rate is
    // found by the service. For item 503 the base comes to 10000 roubles, and 10000 / 90 =
    // 111.11111.
    const TCase cases[] = {
        {501, 0, 0, 0, true, 20, 123.4567891, true, 123.45679},   // the cost, rounded
        {501, 2, 0, 0, true, 20, 0, false, 110},                  // base 100 +10 %, VAT out and back in
        {501, 2, 0, 0, false, 20, 0, false, 91.66667},
        {501, 1403, 2, 90, false, -1, 200, false, 2.77778},       // on cost +50 %, in dollars, without VAT
        {501, 1403, 2, 0, false, 20, 200, false, 0},              // no rate: no price
        {502, 2, 0, 0, true, 20, 0, false, 12000},                // stored euro price at the latest euro rate
        {503, 2, 2, 90, false, 20, 0, false, 111.11111},          // euro base to a dollar price through the rouble
        {501, 777, 0, 0, true, 20, 0, false, 100},                // an unknown type prices by the base type
    };
    for (const TCase& c : cases) {
        const double price = Console().ItemPriceOf(Item(c.Item), c.Type, c.Target, c.Rate, c.WithVat, c.Vat, c.Cost, c.UseCost);
        // The tolerance is far below the fifth decimal, so an unrounded 91.666666... would fail.
        EXPECT_NEAR(price, c.Price, 1e-9) << c.Item << " " << c.Type;
    }
    // The book itself must price like the console. Its methods work on the current record, so item
    // 501 has to be located first; the arguments repeat the second case of the table and give the
    // same 110.
    auto nom = std::make_unique<TReference>(nullptr, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    ASSERT_TRUE(nom->Open());
    ASSERT_TRUE(nom->LocateRecord(QStringLiteral("_ID_"), cds::Value(501)));
    QString prefix;
    nom->PriceKindPrefix(1403, prefix);
    EXPECT_EQ(prefix, QStringLiteral("3_"));
    EXPECT_DOUBLE_EQ(nom->ItemPrice(2, 0, 0, true, 20, 0, false), 110);
}

TEST_F(Services, WriteOffMethodFromTheEntityOrTheItemKind)
{
    struct TCase { int Entity; int Item; bool Goods; const char* Method; };
    // For the goods of entity 700 the answer changes with the item, 5 for 501 and 0 for 502, so
    // the item's kind decides. With Goods off the same item gives 1. The method is handed over as
    // a digit in a string.
    const TCase cases[] = {{700, 501, true, "5"}, {700, 502, true, "0"}, {700, 501, false, "1"}, {799, 501, true, "5"}};   // an unknown entity reads as 0: the kind decides
    for (const TCase& c : cases) {
        QString method;
        Console().WriteOffMethod(c.Entity, c.Item, c.Goods, method);
        EXPECT_EQ(method, QString::fromLatin1(c.Method)) << c.Entity << " " << c.Item;
    }
}

TEST_F(Services, SmallAccountQuestions)
{
    QString code, name;
    Console().LegalEntityPPP(700, code, name);
    EXPECT_EQ(code, QStringLiteral("12345"));
    EXPECT_EQ(name, QStringLiteral("Получатель полный"));
    // The strings still hold the data of entity 700, so the blanks show that an entity without
    // such data clears them.
    Console().LegalEntityPPP(701, code, name);
    EXPECT_TRUE(code.isEmpty() && name.isEmpty());
    // One off-balance account on either side is enough, and the other side need not be in the
    // chart. Account 30 is the off-balance one here.
    EXPECT_TRUE(Console().IsOffBalanceEntry(30, 11));
    EXPECT_TRUE(Console().IsOffBalanceEntry(11, 30));
    EXPECT_TRUE(Console().IsOffBalanceEntry(999, 30));
    EXPECT_FALSE(Console().IsOffBalanceEntry(11, 12));
    // Slots are counted from 1; 0 means that the account does not keep this kind of analytics, and
    // an unknown account gives the same 0.
    EXPECT_EQ(Console().AccountSubcontoSlot(21, 3), 2);
    EXPECT_EQ(Console().AccountSubcontoSlot(21, 99), 0);
    EXPECT_EQ(Console().AccountSubcontoSlot(999, 3), 0);
    // Begins as "x" to show that the source is emptied and not merely left alone.
    QString source = QStringLiteral("x");
    Console().AccountFinancingSource(11, source);
    EXPECT_EQ(source, QString());   // outside budget mode
    // Outside budget mode every КБК and КОСГУ is allowed.
    EXPECT_TRUE(Console().IsKBKAllowedForAccount(12, 300));
    // Begins at -5 to show that the default is set to 0 even when the check allows everything.
    int defaultKosgu = -5;
    EXPECT_TRUE(Console().IsKOSGUAllowedForAccount(11, true, 402, defaultKosgu));
    EXPECT_EQ(defaultKosgu, 0);
}

TEST_F(Services, LinksOfReportCellsOpenTheirObjects)
{
    QStringList opened;
    // The hooks write down what would be opened instead of opening it, so a case can compare the
    // target, the id and the mode as one text.
    Console().OpenEntriesJournalHook = [&](const QStringList&) { opened << QStringLiteral("journal"); };
    Console().OpenDocumentHook = [&](int id, int mode) { opened << QStringLiteral("doc %1 %2").arg(id).arg(mode); };
    Console().OpenRegisterElementHook = [&](const QString& key, int id) { opened << key + QLatin1Char(' ') + QString::number(id); };
    Console().OpenReportByLinkHook = [&](const QString& key, const QStringList&) { opened << key; };
    QString pick;
    Console().ChooseValueHook = [&](const QStringList&, const QString&, int) { return pick; };
    struct TCase { const char* Link; const char* Pick; const char* Opened; };
    // A link is an id field, then after "|" the FORM list, whose entries are caption!key separated
    // by ";". With IDDOC_=17 both forms are possible, so the user is asked and a cancel opens
    // nothing. With IDACC_=0 the journal opens without a choice. A link with IDENT_ goes to the
    // journal even though its list names just the document. Field names are read without regard to
    // case, and ids of 0 without a FORM open nothing.
    const TCase cases[] = {
        {"", "", ""},
        {"IDACC_=0|FORM=Документ!ДОКУМЕНТ;Проводки!ЖУРНАЛ_ПРОВОДКИ", "", "journal"},
        {"IDDOC_=17|FORM=Документ!ДОКУМЕНТ;Проводки!ЖУРНАЛ_ПРОВОДКИ", "ДОКУМЕНТ", "doc 17 1"},
        {"IDDOC_=17|FORM=Документ!ДОКУМЕНТ;Проводки!ЖУРНАЛ_ПРОВОДКИ", "", ""},
        {"IDENT_=5|FORM=Документ!ДОКУМЕНТ", "", "journal"},
        {"idregnom_=9", "", "РЕГИСТР.НОМЕНКЛАТУРА 9"},
        {"IDACC_=3|FORM=Отчет!ОТЧЕТ.ОСВ", "", "ОТЧЕТ.ОСВ"},
        {"IDACC_=0|IDENT_=0", "", ""},
    };
    for (const TCase& c : cases) {
        // Cleared per case, so an object opened by one link cannot count for the next.
        opened.clear();
        pick = QString::fromUtf8(c.Pick);
        Console().OpenObjectByLink(QString::fromUtf8(c.Link));
        EXPECT_EQ(opened.join(QLatin1Char(',')), QString::fromUtf8(c.Opened)) << c.Link;
    }
    Console().ChooseValueHook = nullptr;
}

TEST_F(Services, AnalyticsOfAnEntryAreFilledForEveryKindOfItsAccount)
{
    TDnDataSet entries(nullptr, QStringLiteral("ТАБЛИЦА.ПРОВОДКИ_ТЕСТ"), -1);
    ASSERT_TRUE(entries.Open());
    const std::pair<int, bool> cases[] = {{1, false}, {2, true}, {3, true}, {4, false}};
    for (const auto& [id, filled] : cases) {
        // The check is given no entry id: it looks at the record the data set stands on, so
        // locating comes first, and a missing row stops the test instead of judging another entry.
        ASSERT_TRUE(entries.LocateRecord(QStringLiteral("_ID_"), cds::Value(id)));
        EXPECT_EQ(Console().AreAccountAnalyticsFilled(&entries, QStringLiteral("DT_")), filled) << id;
    }
}

TEST_F(Services, PriceTypesFallBackToTheDefaultLines)
{
    // The statement bypasses the console, whose price types stay as loaded until LoadPriceTypes
    // reads the now empty table and puts in the default lines, written as name = id.
    Config->Exec({QStringLiteral("DELETE FROM ENUM0001")});
    Console().LoadPriceTypes();
    EXPECT_EQ(Console().PriceTypes,
              (QStringList{QStringLiteral("Базовая = 1"), QStringLiteral("Мелкооптовая = 2"), QStringLiteral("Оптовая = 3"),
                           QStringLiteral("Розничная = 4"), QStringLiteral("Специальная 1 = 5"),
                           QStringLiteral("Специальная 2 = 6")}));
    // One row is enough to show the mapping: its value 3 puts it on the third line, where its id
    // 1403 takes the place of the default 3.
    Config->Exec({QStringLiteral("INSERT INTO ENUM0001 (ID_, CODE_, DESCR_, ELEMENT_, VALUE_) VALUES (1403, '3', 'Оптовая', '1', '3')")});
    Console().RebuildPriceTypes();   // the data layer's call after the enumerations are saved
    EXPECT_EQ(Console().PriceTypes.at(2), QStringLiteral("Оптовая = 1403"));
}

TEST_F(Services, ChangedBooksRefreshTheCachedCopiesWhenTheyGo)
{
    TDnDataSet* entities = Console().DataSetByName(QStringLiteral("URLDataSet"));
    const int before = entities->RecordCount();
    // Written directly to the database, so the console's copy of the legal entities does not know
    // of the new row yet.
    Config->Exec({QStringLiteral("INSERT INTO SET0153 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (703, '3', 'ООО Третье', '1')")});
    {
        TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        ASSERT_TRUE(book.Open());
    }
    EXPECT_EQ(entities->RecordCount(), before);   // unchanged books leave the copies alone
    {
        TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        ASSERT_TRUE(book.Open());
        // Set by hand in place of a real edit. The refresh happens when the book is destroyed at
        // the end of the block, which is why the count is checked after it.
        book.Changed = true;
    }
    EXPECT_EQ(entities->RecordCount(), before + 1);
    // Removes the row again behind the console's back; this time no book is involved and the copy
    // is refreshed by an explicit call.
    Config->Exec({QStringLiteral("DELETE FROM SET0153 WHERE ID_ = 703")});
    Console().RefreshCachedDataSets();
    EXPECT_EQ(entities->RecordCount(), before);
}

TEST_F(Services, SavingsOfBooksAreLoggedAroundTheApply)
{
    QStringList steps;
    // Step 0 is logged before the changes are applied and step 1 after. The three saves below must
    // leave two such pairs, because the second runs with LogEdits off, a switch that SaveLogged
    // does not heed.
    Console().LogReferenceEditHook = [&](TReferenceCustom* book, int step) {
        steps << book->RightsKey + QLatin1Char(' ') + QString::number(step);
    };
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"));
    ASSERT_TRUE(book.Open());
    ASSERT_TRUE(book.OpenGroupTree());
    EXPECT_TRUE(book.ApplyUpdatesLogged());
    book.LogEdits = false;
    EXPECT_TRUE(book.ApplyUpdatesLogged());
    EXPECT_TRUE(book.SaveLogged());   // always logged
    EXPECT_EQ(steps, (QStringList{QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ 0"), QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ 1"),
                                  QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ 0"), QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ 1")}));
    Console().LogReferenceEditHook = nullptr;
}

TEST_F(Services, RightsDecideWhetherABookOpensAndWhetherItIsWritable)
{
    QStringList windows;
    // Replaces the forms by bare widgets and notes the window name each time one is made. The
    // former factory is kept, to be put back at the end.
    const auto previous = SetReferenceFormFactory([&](TReferenceCustom* book, const QString&) -> QWidget* {
        windows << book->WindowName;
        auto* form = new QWidget;
        form->setObjectName(book->WindowName);
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
    // Banks may not be read, currencies may be read but not written; other keys are allowed in
    // both hooks.
    Console().ReadRightHook = [](const QString& key) { return key != QStringLiteral("СПРАВОЧНИК.БАНКИ"); };
    Console().WriteRightHook = [](const QString& key) { return key != QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"); };
    TReference banks(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"));
    // The book lives on the stack, so it must have no Qt parent that would delete it as its child.
    banks.setParent(nullptr);
    EXPECT_FALSE(banks.Execute(false));
    auto* currencies = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"));
    ASSERT_TRUE(currencies->Open());
    EXPECT_TRUE(currencies->Execute(false));
    // A missing write right does not stop the book from opening; it makes the data read-only
    // instead.
    EXPECT_TRUE(currencies->MainDataSet->ctClientDataSet1->ReadOnly());
    // A single window was made: the refused bank book did not get as far as the factory.
    EXPECT_EQ(windows, QStringList{QStringLiteral("REF_4_")});
    Console().ReadRightHook = nullptr;
    Console().WriteRightHook = nullptr;
    SetReferenceFormFactory(previous);
    delete currencies;
    // The widgets were made without a parent, so they are found among the top-level ones by object
    // name. The list is fetched after the book is deleted and is a copy, so deleting a widget does
    // not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("REF_4_"))
            delete w;
}

}  // namespace tServices
