// The shared print helpers on stored documents, in commercial and in budget mode: amounts,
// dates, taxpayer numbers, bank details, account numbers, budget codes and signatures.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Stores payment and cash documents through the print fixture, opens them as print objects and
// checks what the shared helpers return or write into the book. PaymentOrder writes the rows and
// gives back an id; Open turns an id and a form key into a TPrint that holds the document, the
// book and the printing object, and the tests call the helpers on it directly, without running a
// whole form. Budget mode is a flag on the shared host: a test that turns it on has to turn it off
// before later steps that expect commercial results. The pure test at the end needs no stored
// document.
template <bool Dbf>
class PrintHelpers : public TPrintSuite<Dbf>
{
protected:
    // A print object over a stored document with an empty book that knows the declared names.
    struct TPrint
    {
        // Declared first so that it is destroyed last: the book is created with this document's
        // address, and members are destroyed in the reverse order of their declaration.
        std::unique_ptr<TDocument> Doc;
        // Owned here, while Printing is only handed the address. The tests read the named values,
        // such as СчетПлательщика, back from this book after a helper has run.
        std::unique_ptr<DnF1Book> Book;
        // Declared last, so it is destroyed first, while the book and the document it worked on
        // still exist.
        TDocumentPrinting Printing;
        // The body runs before any member is destroyed. With both pointers cleared, the
        // destruction of Printing cannot reach objects that the two unique_ptr members own and
        // delete themselves. Keep this when adding another pointer to Printing that refers to
        // something owned by TPrint.
        ~TPrint()
        {
            Printing.Book = nullptr;
            Printing.Document = nullptr;
        }
    };
    // The kind names the stored document and the key names the form, and the two may differ: the
    // bank details test opens one payment order under the keys of an order, a request and a power
    // of attorney. The result lives on the heap because TPrint, with its own destructor and
    // unique_ptr members, can be neither copied nor moved out of this function.
    std::unique_ptr<TPrint> Open(const QString& kind, int id, const QString& key)
    {
        auto p = std::make_unique<TPrint>();
        // The id has to belong to a document that is already written, so the tests pass the result
        // of PaymentOrder or Write. The document is read anew here and shares nothing with the
        // object that was stored.
        p->Doc.reset(new TDocument(nullptr, kind, id, true, false));
        // Runs before the book is created from this document below, so that the names declared for
        // the form key are already in place when Create1 receives it.
        p->Doc->DefinePrintValues(key);
        p->Printing.Document = p->Doc.get();
        // The key chooses the branch inside the helpers. For the organisation's account,
        // BankDetailsText fills the payer values under the order's key and the recipient values
        // under the request's key, and under the key of the power of attorney it returns one line
        // with account, bank, БИК and correspondent account.
        p->Printing.PrintFormKey = key;
        // Takes no argument and so works from what Printing already holds; the document must be
        // assigned before this call.
        p->Printing.ReadDocumentCurrency();
        p->Book.reset(DnF1Book::Create1(nullptr, QString(), p->Doc.get(), false, false));
        // Must be set before a test calls a helper that writes named values, as BankDetailsText
        // and SetSignatures do: the tests look for their results in this very book.
        p->Printing.Book = p->Book.get();
        return p;
    }
    // A payment order from the organisation's account to a counterparty's.
    int PaymentOrder(bool tax, bool kppAlways, const QString& partyKpp)
    {
        // One bank serves both accounts, so its БИК and correspondent account are the same for
        // payer and recipient. What tells the two sides apart in the tests is the account number,
        // ending in 1 for the organisation and in 2 for the counterparty.
        const int bank = this->Bank(QStringLiteral("ПАО Банк"), QStringLiteral("г. Тверь"), QStringLiteral("30101810000000000700"),
                                    QStringLiteral("042809700"));
        // The INN and KPP stand on the account row itself, and INNText returns this 6900000001 for
        // the organisation. KPPINPP_ decides whether the KPP is printed in an ordinary payment:
        // with "0" KPPText gives an empty string although 690001001 is stored, with "1" it gives
        // 690001001.
        const int own = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                            {{QStringLiteral("STHET_"), QStringLiteral("40702810000000000001")},
                                             {QStringLiteral("IDBANK_"), bank},
                                             {QStringLiteral("INN_"), QStringLiteral("6900000001")},
                                             {QStringLiteral("KPP_"), QStringLiteral("690001001")},
                                             {QStringLiteral("KPPINPP_"), QString::fromLatin1(kppAlways ? "1" : "0")},
                                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The same KPP goes to the counterparty and, below, to its account. An empty argument
        // therefore leaves no KPP in either place, which is what the empty result and the "0" of a
        // tax payment rest on.
        const int party = this->Party(QStringLiteral("АО \"Поставщик\""), QStringLiteral("7700000002"), partyKpp);
        // The account is stored with an empty INN, so that INNText has to fall back on the
        // counterparty's own 7700000002.
        const int partyAccount = this->PartyAccount(party, bank, QStringLiteral("40702810000000000002"),
                                                    QStringLiteral(""), partyKpp);
        auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 3, 5), QStringLiteral("12"), this->EntityId);
        // These three references are what the helpers reach by name: ЛИЦЕВОЙСЧЕТ leads to the
        // organisation's account, КОНТРАГЕНТ to the counterparty and ЛСКОНТРАГЕНТА to the
        // counterparty's account. A document without the last one gives an empty bank details
        // text.
        SetValue(doc->Header, "_IDLS_", Value(own));
        SetValue(doc->Header, "_IDKAG_", Value(party));
        SetValue(doc->Header, "_IDKAGLS_", Value(partyAccount));
        // With "1" a blank KPP and a blank DECLDATE print as "0" instead of nothing, and the tax
        // period gets a text. The flag alone is not enough: KPPText called with false as its third
        // argument treats the same document as an ordinary payment and returns an empty string.
        SetValue(doc->Header, "_ISNALOG_", Value(QString::fromLatin1(tax ? "1" : "0")));
        // The three parts are joined with points into КВ.01.2024 for a tax payment. They are
        // stored for ordinary payments too, so the empty TaxPeriodText there comes from the flag
        // above and not from missing data.
        SetValue(doc->Header, "_PERIODD_", Value(QStringLiteral("КВ")));
        SetValue(doc->Header, "_PERIODM_", Value(QStringLiteral("01")));
        SetValue(doc->Header, "_PERIODY_", Value(QStringLiteral("2024")));
        // The journal sum is net here: with _ISVTCNDS_ at "0" the tax is added on top, and
        // DocumentSum for DOC gives 1000 + 180 = 1180.
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(1000.0));
        SetValue(doc->JournalRecord, "_DOCNDS_", Value(180.0));
        SetValue(doc->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("0")));
        return this->Write(*doc);
    }
};

using HelpersFb = PrintHelpers<false>;
using HelpersDbf = PrintHelpers<true>;

// Covers the helpers that depend on their arguments and the currency code alone, so it is a plain
// TEST without the fixture and runs once, not once per storage kind.
TEST(PrintHelpersPure, AmountsSourcesAndSupportingDocuments)
{
    // Neither a document nor a book is assigned: AmountText is expected to work from CurrencyCode
    // and its two arguments. One object serves all the cases below.
    TDocumentPrinting p;
    struct TCase { bool Split; double Amount; const char* Code; const char* Text; };
    // Kopecks are padded to two digits, so 1234.5 ends in 50. A currency code overrides Split:
    // with USD both settings give "1234-50 USD". Zero still prints both parts, as 0руб.00коп., and
    // 999999999999.99 checks that a long amount neither turns into an exponent nor rounds up to
    // the next rouble.
    const TCase cases[] = {
        {false, 1234.5, "", "1234-50"},
        {true, 1234.5, "", "1234руб.50коп."},
        {false, 1234.5, "USD", "1234-50 USD"},
        {true, 1234.5, "USD", "1234-50 USD"},
        {true, 0, "", "0руб.00коп."},
        {false, 999999999999.99, "", "999999999999-99"},
    };
    for (const TCase& c : cases) {
        // Assigned in every round, the empty code included; otherwise the USD of the fourth case
        // would carry over into the zero amount that follows it.
        p.CurrencyCode = QString::fromUtf8(c.Code);
        EXPECT_EQ(p.AmountText(c.Split, c.Amount), QString::fromUtf8(c.Text)) << c.Amount << c.Code;
    }
    // A known code gives its text, while "7" and an empty code give an empty string rather than an
    // error.
    EXPECT_EQ(TDocumentPrinting::FundsSourceText(QStringLiteral("1")), QStringLiteral("средства бюджета"));
    EXPECT_EQ(TDocumentPrinting::FundsSourceText(QStringLiteral("6")), QStringLiteral("средства юридического лица"));
    EXPECT_EQ(TDocumentPrinting::FundsSourceText(QStringLiteral("7")), QString());
    EXPECT_EQ(TDocumentPrinting::FundsSourceText(QStringLiteral("")), QString());
    // This list of kinds runs further than the funds sources: "7" still has a text here, and "8"
    // is the first value tried that gives an empty string.
    EXPECT_EQ(SupportingDocumentKind(QStringLiteral("1")), QStringLiteral("государственный контракт"));
    EXPECT_EQ(SupportingDocumentKind(QStringLiteral("7")), QStringLiteral("другое"));
    EXPECT_EQ(SupportingDocumentKind(QStringLiteral("8")), QString());
    // The digit reappears in account numbers in budget mode: the cash order below is stored with
    // ВБ, and its account 51 then prints as 2.51. An unknown code gives an empty string, not a
    // zero.
    EXPECT_EQ(FinancingDigit(QStringLiteral("ВБ")), QStringLiteral("2"));
    EXPECT_EQ(FinancingDigit(QStringLiteral("МС")), QStringLiteral("7"));
    EXPECT_EQ(FinancingDigit(QStringLiteral("XX")), QString());
}

// The bodies are written once and expanded for each concrete suite, so inherited members such as
// Host and EntityId need no this-> here, unlike in the class template above. Every line but the
// last must end in a backslash, and comments inside must use the block form: the joined lines
// would let a line comment swallow the rest of the test. In the last test ZeroLastThree turns
// 1.20111 into 1.20000 with the budget flag on and returns it unchanged with the flag off.
#define HELPER_TESTS(Suite)                                                                                            \
    TEST_F(Suite, TaxpayerNumbersDependOnTaxPaymentAndTheAlwaysFlag)                                                  \
    {                                                                                                                  \
        const QString own = QStringLiteral("ЛИЦЕВОЙСЧЕТ"), party = QStringLiteral("ЛСКОНТРАГЕНТА");                    \
        const QString partyBook = QStringLiteral("КОНТРАГЕНТ");                                                        \
        {                                                                                                              \
            auto p = Open(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), PaymentOrder(false, false, QString()),               \
                          QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));                                                      \
            EXPECT_EQ(p->Printing.KPPText(party, partyBook, true, false), QString());                                  \
            EXPECT_EQ(p->Printing.KPPText(own, QString(), true, true), QString());                                     \
            EXPECT_EQ(p->Printing.INNText(own, QString(), true, true), QStringLiteral("6900000001"));                 \
            /* The account has no INN: the counterparty's own. */                                                     \
            EXPECT_EQ(p->Printing.INNText(party, partyBook, true, false), QStringLiteral("7700000002"));              \
            EXPECT_EQ(p->Printing.DocumentDateText(QStringLiteral("DECLDATE"), true), QString());                     \
            EXPECT_EQ(p->Printing.TaxPeriodText(), QString());                                                        \
            EXPECT_DOUBLE_EQ(p->Printing.DocumentSum(QStringLiteral("DOC")), 1180);                                   \
        }                                                                                                              \
        {                                                                                                              \
            auto p = Open(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), PaymentOrder(false, true, QStringLiteral("770201001")), \
                          QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));                                                      \
            EXPECT_EQ(p->Printing.KPPText(party, partyBook, true, false), QStringLiteral("770201001"));              \
            EXPECT_EQ(p->Printing.KPPText(own, QString(), true, true), QStringLiteral("690001001"));                 \
        }                                                                                                              \
        {                                                                                                              \
            auto p = Open(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), PaymentOrder(true, false, QString()),                \
                          QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));                                                      \
            EXPECT_EQ(p->Printing.KPPText(party, partyBook, true, false), QStringLiteral("0"));                      \
            EXPECT_EQ(p->Printing.DocumentDateText(QStringLiteral("DECLDATE"), true), QStringLiteral("0"));          \
            EXPECT_EQ(p->Printing.TaxPeriodText(), QStringLiteral("КВ.01.2024"));                                    \
            /* Outside tax mode the same payment is an ordinary one. */                                              \
            EXPECT_EQ(p->Printing.KPPText(party, partyBook, false, false), QString());                                \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, BankDetailsFillThePayerAndRecipientValuesAndSwapForARequest)                                       \
    {                                                                                                                  \
        const int id = PaymentOrder(false, false, QString());                                                         \
        auto order = Open(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), id, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));          \
        EXPECT_EQ(order->Printing.BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ")), QStringLiteral("ПАО Банк г. Тверь")); \
        order->Printing.BankDetailsText(QStringLiteral("ЛСКОНТРАГЕНТА"));                                              \
        DnF1Book& b = *order->Book;                                                                                    \
        EXPECT_EQ(b.GetValue(QStringLiteral("СчетПлательщика")).toString(), QStringLiteral("40702810000000000001"));   \
        EXPECT_EQ(b.GetValue(QStringLiteral("БИКБанкаПлательщика")).toString(), QStringLiteral("042809700"));         \
        EXPECT_EQ(b.GetValue(QStringLiteral("КорСчетБанкаПлательщика")).toString(), QStringLiteral("30101810000000000700")); \
        EXPECT_EQ(b.GetValue(QStringLiteral("СчетПолучателя")).toString(), QStringLiteral("40702810000000000002"));    \
        EXPECT_EQ(b.GetValue(QStringLiteral("ЛСчетПолучателя")).toString(), QString());                               \
        /* The same document as a request: the organisation's account fills the recipient. */                       \
        auto request = Open(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), id, QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"));        \
        request->Printing.BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ"));                                              \
        request->Printing.BankDetailsText(QStringLiteral("ЛСКОНТРАГЕНТА"));                                            \
        EXPECT_EQ(request->Book->GetValue(QStringLiteral("СчетПолучателя")).toString(), QStringLiteral("40702810000000000001")); \
        EXPECT_EQ(request->Book->GetValue(QStringLiteral("СчетПлательщика")).toString(), QStringLiteral("40702810000000000002")); \
        /* The power of attorney's one line; no correspondent account when blank. */                                 \
        auto power = Open(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), id, QStringLiteral("ДОВЕРЕННОСТЬ"));                  \
        EXPECT_EQ(power->Printing.BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ")),                                      \
                  QStringLiteral("счет № 40702810000000000001 в ПАО Банк г. Тверь, БИК 042809700, корр.счет № 30101810000000000700")); \
        const int bare = Bank(QStringLiteral("Банк 2"), QStringLiteral("г. Клин"), QString(), QStringLiteral("044525000")); \
        const int acc = OwnAccount(bare, QStringLiteral("40702810000000000009"), QString(), QString());              \
        auto doc = NewDocument(QStringLiteral("ДОВЕРЕННОСТЬ"), QDate(2024, 3, 5), QStringLiteral("2"), EntityId);     \
        SetValue(doc->Header, "_IDLS_", Value(acc));                                                                   \
        const int powerId = Write(*doc);                                                                              \
        auto line = Open(QStringLiteral("ДОВЕРЕННОСТЬ"), powerId, QStringLiteral("ДОВЕРЕННОСТЬ"));                     \
        EXPECT_EQ(line->Printing.BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ")),                                       \
                  QStringLiteral("счет № 40702810000000000009 в Банк 2 г. Клин, БИК 044525000"));                     \
        /* Not set: empty. */                                                                                         \
        EXPECT_EQ(line->Printing.BankDetailsText(QStringLiteral("ЛСКОНТРАГЕНТА")), QString());                        \
        EXPECT_TRUE(TakeMessages().isEmpty());                                                                         \
    }                                                                                                                  \
    TEST_F(Suite, AccountNumbersCodesAndSignaturesInBothModes)                                                        \
    {                                                                                                                  \
        const int chart201 = AccountId(QStringLiteral("50.01"));                                                \
        const int chart101 = AccountId(QStringLiteral("51"));                                                   \
        ASSERT_NE(chart201, 0);                                                                                        \
        const int kbk = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{QStringLiteral("CODE_"), QStringLiteral("07507020000000000130")}, \
                                                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        auto doc = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 5), QStringLiteral("5"), EntityId); \
        SetValue(doc->Header, "_IDACCBS_", Value(chart201));                                                           \
        SetValue(doc->Header, "_IDACCKS_", Value(chart101));                                                           \
        SetValue(doc->JournalRecord, "_IFIN_", Value(QStringLiteral("ВБ")));                                           \
        const int id = Write(*doc);                                                                                    \
        auto p = Open(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));    \
        EXPECT_EQ(p->Printing.AccountText(1, false, false), QStringLiteral("50.01"));                                \
        EXPECT_EQ(p->Printing.AccountText(2, false, false), QStringLiteral("51"));                                    \
        EXPECT_EQ(p->Printing.ZeroLastThree(QStringLiteral("1.20111")), QStringLiteral("1.20111"));                   \
        EXPECT_EQ(p->Printing.KBKCode(kbk), QStringLiteral("07507020000000000130"));                                   \
        EXPECT_EQ(p->Printing.KBKCode(kbk + 1000), QString());                                                         \
        EXPECT_EQ(p->Printing.KOSGUCode(0), QString());                                                                \
        Host().BudgetModeOn = true;                                                                                    \
        EXPECT_EQ(p->Printing.AccountText(1, false, false), QStringLiteral(".5001"));                                \
        EXPECT_EQ(p->Printing.AccountText(2, false, false), QStringLiteral("2.51"));                                  \
        EXPECT_EQ(p->Printing.ZeroLastThree(QStringLiteral("1.20111")), QStringLiteral("1.20000"));                   \
        Host().BudgetModeOn = false;                                                                                   \
        /* Signatures: a 10-digit INN names the director and the bookkeeper. */                                      \
        p->Printing.SetSignatures(EntityId);                                                                           \
        EXPECT_EQ(p->Book->GetValue(QStringLiteral("Директор")).toString(), QStringLiteral("Иванов И.И."));          \
        EXPECT_EQ(p->Book->GetValue(QStringLiteral("Бухгалтер")).toString(), QStringLiteral("Петрова П.П."));        \
        EXPECT_EQ(p->Book->GetValue(QStringLiteral("ИП")).toString(), QString());                                      \
        const int trader = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),                                         \
                                         {{QStringLiteral("DESCR_"), QStringLiteral("ИП Сидоров")},                     \
                                          {QStringLiteral("INN_"), QStringLiteral("690123456789")},                     \
                                          {QStringLiteral("FIODIR_"), QStringLiteral("Сидоров С.С.")},                  \
                                          {QStringLiteral("SVID01_"), QStringLiteral("Свидетельство 69 № 1")},          \
                                          {QStringLiteral("SVID02_"), QDate(2010, 4, 1)},                               \
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                          \
        p->Printing.SetSignatures(trader);                                                                             \
        EXPECT_EQ(p->Book->GetValue(QStringLiteral("ИП")).toString(), QStringLiteral("Сидоров С.С."));                \
        EXPECT_EQ(p->Book->GetValue(QStringLiteral("Реквизит")).toString(), QStringLiteral("Свидетельство 69 № 1 от 01.04.2010")); \
        EXPECT_EQ(p->Book->GetValue(QStringLiteral("Директор")).toString(), QString());                                \
        /* Service life: a start after the document date gives nothing. */                                            \
        EXPECT_EQ(p->Printing.ServiceLifeText(QDate(2025, 1, 1), QDate(), QDate()), QString());                       \
        EXPECT_FALSE(p->Printing.ServiceLifeText(QDate(2022, 1, 1), QDate(), QDate()).isEmpty());                     \
    }

// Expands the three tests for both storage kinds with the same expected texts. The whole body
// counts as this one source line, so a failure is located by the printed expression and values,
// not by the line number.
HELPER_TESTS(HelpersFb)
HELPER_TESTS(HelpersDbf)
