// The settlement forms offscreen over the documents configuration (embedded Firebird and dBASE):
// the VAT book line's panels by kind, the VAT of its rate columns and its totals, the refusal of a
// rate outside 0-100 %, the fill from a goods receipt with its counterparty check; the offset
// form's "Заполнить" that asks first; the fee's child check and its terms from the child's card.

#include "docforms/settlements/uD1601DocForm.h"
#include "docforms/settlements/uD2001DocForm.h"
#include "docforms/settlements/uD2401DocForm.h"
#include "docforms/settlements/uSettleFormsRegistration.h"

#include "tCashFormsFixture.h"

#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;
using tFormsFixture::Type;

namespace {

// Drives the settlement document forms without user input: a test opens a form, writes fields or
// types into its edits, calls the form's handlers and reads the results back from the document's
// data sets. The scenarios are free function templates taking the fixture, so a Firebird and a
// dBASE test run the same steps. Message boxes are answered from a scripted queue set up before
// the action that raises them. GoodsReceipt supplies the written documents that a VAT book line is
// filled from, and is public because the scenarios call it from outside the class. Steps share one
// form and row, so their order matters.
template <bool Dbf>
class SettleForms : public TCashFormsSuite<Dbf>
{
protected:
    // The base set-up has to be called by name, since GoogleTest runs just the most derived SetUp.
    // The forms are registered after it and before the test body, where NewForm opens them by
    // document kind.
    void SetUp() override
    {
        TCashFormsSuite<Dbf>::SetUp();
        RegisterSettleForms();
    }

public:
    // A written goods receipt of the counterparty with rows (rate, amount without VAT, VAT).
    int GoodsReceipt(int entity, int counterparty, const QList<std::tuple<double, double, double>>& rows, double rate = 0,
                     bool countsVat = true, const QString& kind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"))
    {
        // The date and number are the same for each document made here, so callers tell their
        // documents apart by the returned id alone.
        auto doc = NewDocument(kind, QDate(2024, 4, 2), QStringLiteral("П-1"), entity);
        // EXPECT is used and not ASSERT, because a fatal assertion returns without a value and
        // cannot stand in a function that returns int.
        EXPECT_TRUE(doc->Loaded);
        // The rate of exchange multiplies the amounts when a line is filled: 1000 at rate 2
        // arrives as 2000. The default of 0 leaves them unconverted, so an invoice row of 500
        // stays 500.
        SetValue(doc->JournalRecord, "_CURS_", cds::Value(rate));
        SetValue(doc->JournalRecord, "_ISNDS_", cds::Value(countsVat ? QStringLiteral("1") : QStringLiteral("0")));
        // The counterparty goes into both the journal record and the header, so the two copies
        // agree whichever one is read during the fill's comparison.
        SetValue(doc->JournalRecord, "_IDKAG_", cds::Value(counterparty));
        SetValue(doc->Header, "_IDKAG_", cds::Value(counterparty));
        SetValue(doc->Header, "_SFPNUM_", cds::Value(QStringLiteral("СФ-77")));
        int npp = 0;
        for (const auto& [st, free, vat] : rows) {
            TDnDataSet* r = doc->Rows;
            r->Insert();
            // _CONNECT_ carries the journal record's id and ties the row to this document. The id
            // can therefore be read before ApplyDocument is called.
            r->SetFieldValue(QStringLiteral("_CONNECT_"), doc->JournalValue(QStringLiteral("_ID_")));
            r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
            r->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(st));
            // An invoice keeps the amount without VAT in SUM_, another document in SUMFREE_; the other
            // column holds the amount with VAT, so that taking the wrong one shows.
            const bool invoice = kind.startsWith(QStringLiteral("СФ_"));
            // For a receipt row of 1000 with VAT 180, _SUMFREE_ gets 1000 and _SUM_ 1180. For an
            // invoice row of 500 with VAT 90 it is the reverse: _SUMFREE_ gets 590 and _SUM_ 500.
            r->SetFieldValue(QStringLiteral("_SUMFREE_"), cds::Value(invoice ? free + vat : free));
            r->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(invoice ? free : free + vat));
            r->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(vat));
            r->Post();
        }
        EXPECT_TRUE(doc->ApplyDocument());
        return RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
    }
};
using SettleFormsFb = SettleForms<false>;
using SettleFormsDbf = SettleForms<true>;

// Reads the record the data set stands on, so the caller must already be on the line it means to
// check.
double RowValue(TDnDataSet* rows, const char* key)
{
    return rows->GetFieldValue(QString::fromLatin1(key)).toDouble();
}

}  // namespace

template <bool Dbf>
void VatBookPanelsByKind(SettleForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("КНГ"));
    // DebitMark is not simply the purchase flag: the storno kind is a purchase and still expects
    // "0", while the other two purchase kinds expect "1".
    const struct
    {
        const char* Kind;
        bool Purchase, AvSF, DopList;
        const char* Flag;
        const char* DebitMark;
    } cases[] = {
        {"КНИГА_ПОКУПОК", true, false, false, "Авансовая запись", "1"},
        {"КНИГА_ПОКУПОК_СТОРНО", true, true, false, "Сторнировочная запись", "0"},
        {"КНИГА_ПОКУПОК_ДОП_ЛИСТ", true, false, true, "Сторнировочная запись", "1"},
        {"КНИГА_ПРОДАЖ", false, false, false, "Авансовая запись", "0"},
        {"КНИГА_ПРОДАЖ_ДОП_ЛИСТ", false, false, true, "Авансовая запись", "0"},
    };
    for (const auto& c : cases) {
        // The word "template" is required because t depends on Dbf; without it the compiler would
        // read the angle bracket as a comparison.
        QPointer<TD2001DocForm> form = t.template NewForm<TD2001DocForm>(QString::fromUtf8(c.Kind), entity);
        ASSERT_TRUE(form) << c.Kind;
        // isHidden reports the panel's own state. isVisible would be false for any panel whose
        // window or tab page is not on show, and would say nothing about the kind.
        EXPECT_EQ(!form->ctPanelPrihod->isHidden(), c.Purchase) << c.Kind;
        EXPECT_EQ(!form->ctPanelRashod->isHidden(), !c.Purchase) << c.Kind;
        EXPECT_EQ(!form->ctPanelAvSF->isHidden(), c.AvSF) << c.Kind;
        EXPECT_EQ(!form->ctPanelDopList->isHidden(), c.DopList) << c.Kind;
        // Purchases and sales have separate check boxes, and the box's name does not settle its
        // meaning: on a plain purchase line ctDBCheckBoxIsStorno is captioned as the advance flag.
        QCheckBox* flag = c.Purchase ? form->ctDBCheckBoxIsStorno : form->ctDBCheckBoxIsAvans;
        EXPECT_EQ(flag->text(), QString::fromUtf8(c.Flag)) << c.Kind;
        EXPECT_EQ(form->ctAnalitFrameEltBS->KOSGUSide, QString::fromUtf8(c.DebitMark)) << c.Kind;
        // isVisibleTo also takes the parents below the form into account, so this holds when the
        // panel itself or something containing it is hidden.
        EXPECT_FALSE(form->ctPanelAccount->isVisibleTo(form)) << c.Kind;
        EXPECT_FALSE(form->ctDBEditDocNDSSt->isVisibleTo(form)) << c.Kind;
        // No print command: the accounting certificate is the document's printout.
        EXPECT_EQ(form->Commands->Action(QStringLiteral("cmdPrintDocument")), nullptr) << c.Kind;
        EXPECT_NE(form->Commands->Action(QStringLiteral("cmdPrintBuhSpravka")), nullptr) << c.Kind;
        EXPECT_EQ(form->ctDocChoiceFrameDocOsn->DocKinds.size(), 4) << c.Kind;
        // The form is closed before the next kind is opened, so a round does not start with the
        // previous form still there.
        tFormsFixture::CloseForms();
    }
}
TEST_F(SettleFormsFb, AVatBookLineShowsThePanelsAndCaptionsOfItsKind) { VatBookPanelsByKind(*this); }
TEST_F(SettleFormsDbf, AVatBookLineShowsThePanelsAndCaptionsOfItsKind) { VatBookPanelsByKind(*this); }

template <bool Dbf>
void VatBookRateColumns(SettleForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("НДС"));
    QPointer<TD2001DocForm> form = t.template NewForm<TD2001DocForm>(QStringLiteral("КНИГА_ПОКУПОК"), entity);
    ASSERT_TRUE(form);
    // The rows belong to the form's document, so this pointer is good only while the form exists.
    TDnDataSet* rows = form->Document->Rows;
    AddRow(*form->Document, 1, 0, 0, 0);
    // The row was put into the data set behind the form's back, so the form is told to show it
    // before anything is typed into its edits.
    form->ShowValues();
    // The VAT of a column follows its amount; the totals wait for a VAT edit to be left.
    Type(form, "ctDBEditSumFree18", QStringLiteral("1000"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMNDS18_"), 180);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 0);
    Type(form, "ctDBEditSumFree10", QStringLiteral("200"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMNDS10_"), 20);
    // The rate goes in before the amount, so that the VAT computed for 50 already uses it: 50 * 12
    // / 100 = 6.
    Type(form, "ctDBEditStNDSDop", QStringLiteral("12"));
    Type(form, "ctDBEditSumFreeDop", QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMNDSD_"), 6);
    Type(form, "ctDBEditSumFree0", QStringLiteral("7"));
    // 1000 + 200 + 50 + 7 = 1257 without VAT, and the VAT is 180 + 20 + 6 = 206. The column at 0 %
    // adds to the first total only.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 1257);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 206);
    // A typed VAT stays and the totals follow it.
    Type(form, "ctDBEditSumNDS18", QStringLiteral("181"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMNDS18_"), 181);
    // 181 + 20 + 6 = 207: the typed 181 is summed as it stands and is not recomputed from the
    // 1000.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 207);
    // A rate outside 0-100 % is refused and the rate kept.
    for (const char* bad : {"150", "-5", "десять"}) {
        TScriptedMessageBoxes boxes({IDOK});
        Type(form, "ctDBEditStNDSDop", QString::fromUtf8(bad));
        // This check is fatal because the next line takes the first message, which would not exist
        // if none had been shown.
        ASSERT_EQ(boxes.Asked().size(), 1u) << bad;
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль документа")) << bad;
        EXPECT_DOUBLE_EQ(RowValue(rows, "_STNDSDOP_"), 12) << bad;
    }
    // The flags write "1"/"0" into the line; the line's icon follows the advance flag.
    form->ctDBCheckBoxIsStorno->click();
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_ISAVANS_"))), QStringLiteral("1"));
    form->ctDBCheckBoxIsMakeEntPrihod->click();
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_ISMAKEENT_"))), QStringLiteral("1"));
    form->ctDBCheckBoxIsStorno->click();
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_ISAVANS_"))), QStringLiteral("0"));
}
TEST_F(SettleFormsFb, AVatBookLineComputesTheVatOfEachRateColumnAndRefusesABadRate) { VatBookRateColumns(*this); }
TEST_F(SettleFormsDbf, AVatBookLineComputesTheVatOfEachRateColumnAndRefusesABadRate) { VatBookRateColumns(*this); }

template <bool Dbf>
void VatBookBasisFill(SettleForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ОСН"));
    const int supplier = t.Counterparty(QStringLiteral("ООО Поставщик НДС"), QString(), QString());
    const int other = t.Counterparty(QStringLiteral("ООО Другой"), QString(), QString());
    const int receipt = t.GoodsReceipt(entity, supplier, {{18, 1000, 180}, {10, 300, 30}, {0, 40, 0}, {20, 100, 20}}, 2);
    ASSERT_NE(receipt, 0);
    QPointer<TD2001DocForm> form = t.template NewForm<TD2001DocForm>(QStringLiteral("КНИГА_ПОКУПОК"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    AddRow(*form->Document, 1, 0, 0, 0);
    // Choosing a basis takes two steps: the field is set directly, as the choice frame would leave
    // it, and then the handler that asks, checks and fills is called. Setting the field alone
    // starts none of that.
    auto choose = [&](int basis) {
        SetValue(rows, "_IDDOCOSN_", cds::Value(basis));
        form->DocOsnChosen();
    };

    struct TCase
    {
        const char* Name;
        int Party;
        int Basis;
        std::vector<int> Answers;
        int BasisLeft;
        double Free18, Vat18, Sum;
    };
    // The cases run on one line without resetting its amounts, so the order is part of the test.
    // The three that must change no amount come first and expect zeros; the one that fills comes
    // last, and the checks after the loop read what it left.
    const TCase cases[] = {
        {"No keeps the basis and changes no amount", supplier, receipt, {IDNO}, receipt, 0, 0, 0},
        {"a basis that cannot be opened changes nothing", supplier, 987654, {IDYES}, 987654, 0, 0, 0},
        {"another counterparty is refused and the basis cleared", other, receipt, {IDYES, IDOK}, 0, 0, 0, 0},
        {"the same counterparty fills the columns at the rate of exchange", supplier, receipt, {IDYES}, receipt, 2000, 360,
         2880},
    };
    for (const TCase& c : cases) {
        // The party is set again for each case because the fill compares it with the basis
        // document's counterparty. The third case puts a different one here to provoke the
        // refusal.
        SetValue(rows, "_IDKAG_", cds::Value(c.Party));
        TScriptedMessageBoxes boxes;
        for (int a : c.Answers)
            boxes.Queue(a);
        choose(c.Basis);
        // An answer left in the queue means a question was not asked. The refusal case needs both
        // of its answers: Yes to the fill, then OK to the message.
        EXPECT_EQ(boxes.Pending(), 0) << c.Name;
        // BasisLeft separates the outcomes: a refusal for the wrong counterparty clears the field
        // to 0, while No or a basis that cannot be opened leaves the chosen id in place.
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), c.BasisLeft) << c.Name;
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREE18_"), c.Free18) << c.Name;
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMNDS18_"), c.Vat18) << c.Name;
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), c.Sum) << c.Name;
    }
    // At rate 2 the 10 % row of 300 and 30 becomes 600 and 60, and the 0 % row of 40 becomes 80.
    // With 2000 and 200 from the other rows the sum is 2880.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREE10_"), 600);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMNDS10_"), 60);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREE0_"), 80);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREED_"), 200);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMNDSD_"), 40);
    // The 20 % row has no column of its own, so it lands in the free-rate column and brings its
    // rate along. The rate is a percentage and is not multiplied by the rate of exchange.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_STNDSDOP_"), 20);
    // 360 + 60 + 40 = 460.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 460);
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_SFPNUM_"))), QStringLiteral("СФ-77"));

    // An invoice as the basis of a new line: its rows' SUM_ without VAT; exempt without VAT counted.
    const int invoice = t.GoodsReceipt(entity, supplier, {{18, 500, 90}, {0, 25, 0}}, 0, false, QStringLiteral("СФ_ПОЛУЧЕННЫЙ"));
    ASSERT_NE(invoice, 0);
    AddRow(*form->Document, 2, 0, 0, 0);
    SetValue(rows, "_IDKAG_", cds::Value(supplier));
    {
        TScriptedMessageBoxes boxes({IDYES});
        choose(invoice);
    }
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREE18_"), 500);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMNDS18_"), 90);
    // With _ISNDS_ at "0" the 0 % row of 25 goes to the exempt column _SUMFREE_, and _SUMFREE0_
    // stays at 0. It still counts in the sum: 500 + 25 = 525.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREE_"), 25);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFREE0_"), 0);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 525);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 90);
}
TEST_F(SettleFormsFb, AVatBookLineIsFilledFromItsBasisOfTheSameCounterparty) { VatBookBasisFill(*this); }
TEST_F(SettleFormsDbf, AVatBookLineIsFilledFromItsBasisOfTheSameCounterparty) { VatBookBasisFill(*this); }

template <bool Dbf>
void OffsetFillAsksFirst(SettleForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ЗАЧ"));
    for (const char* kind : {"ЗАЧЕТ_АВАНСОВ_ПОЛУЧЕННЫХ", "ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ"}) {
        QPointer<TD1601DocForm> form = t.template NewForm<TD1601DocForm>(QString::fromUtf8(kind), entity);
        ASSERT_TRUE(form) << kind;
        EXPECT_FALSE(form->ctPanelDocNalog->isVisibleTo(form)) << kind;
        // The idle handler sets the enabled state of the controls. It is called by hand so the
        // test need not wait for the event loop to become idle.
        form->ApplicationEvents1Idle();
        ASSERT_TRUE(form->ctBitBtnCountAm->isEnabled()) << kind;
        AddRow(*form->Document, 1, 500, 0, 0);
        {
            // No to the question: the typed row stays.
            TScriptedMessageBoxes boxes({IDNO});
            // The fill asks two questions here: whether to fill at all, then whether to clear the
            // rows. No to the first ends it, so a single answer is enough.
            form->cmdFillDocumentExecute();
            EXPECT_EQ(form->Document->Rows->RecordCount(), 1) << kind;
        }
        {
            // Cancel to clearing the rows: nothing changes either.
            TScriptedMessageBoxes boxes({IDYES, IDCANCEL});
            form->cmdFillDocumentExecute();
            EXPECT_EQ(form->Document->Rows->RecordCount(), 1) << kind;
        }
        {
            // Without balances the table is emptied and nothing added; the commands come back.
            TScriptedMessageBoxes boxes({IDYES, IDYES});
            form->cmdFillDocumentExecute();
            // The row is gone although no balance replaces it: clearing comes before the search
            // for balances and is not undone when nothing is found.
            EXPECT_EQ(form->Document->Rows->RecordCount(), 0) << kind;
            form->ApplicationEvents1Idle();
            EXPECT_TRUE(form->ctBitBtnCountAm->isEnabled()) << kind;
            // CanClose must be true again after the fill, or the form would go on refusing to
            // close.
            EXPECT_TRUE(form->CanClose) << kind;
        }
        tFormsFixture::CloseForms();
    }
}
TEST_F(SettleFormsFb, AnOffsetFillAsksBeforeItReplacesTheRows) { OffsetFillAsksFirst(*this); }
TEST_F(SettleFormsDbf, AnOffsetFillAsksBeforeItReplacesTheRows) { OffsetFillAsksFirst(*this); }

template <bool Dbf>
void FeeChildAndTerms(SettleForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("РП"));
    // Makes two linked records, the child's card with the payment terms and a counterparty
    // pointing to it through _IDDETI_. It returns the counterparty's id, since that is what a fee
    // row holds in _IDKAG_.
    auto child = [&](const char* name, const char* variant, double percent, double fixed, double daily) {
        const int card = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДЕТИ"),
                                         {{QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                          {QStringLiteral("VAROPL_"), QString::fromUtf8(variant)},
                                          {QStringLiteral("PROPL_"), percent},
                                          {QStringLiteral("FIXSTAVKA_"), fixed},
                                          {QStringLiteral("DAYSTAVKA_"), daily}});
        return t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                                                          {QStringLiteral("IDDETI_"), card},
                                                                          {QStringLiteral("TYPEKAG_"), QStringLiteral("5")}});
    };
    // Each child has just the one term his variant uses: "0" a percentage, "1" a fixed sum, "2" a
    // daily rate.
    const int half = child("Иванов Ваня", "0", 50, 0, 0);
    const int fixed = child("Петров Петя", "1", 0, 900, 0);
    const int daily = child("Сидоров Сеня", "2", 0, 0, 85);
    const int firm = t.Counterparty(QStringLiteral("ООО Не ребенок"), QString(), QString());
    // The contract belongs to the first child through OWNER_, which is what makes it foreign to
    // the others later on.
    const int contract = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                                         {{QStringLiteral("DESCR_"), QStringLiteral("Договор Ивановых")}, {QStringLiteral("OWNER_"), half}});

    QPointer<TD2401DocForm> form = t.template NewForm<TD2401DocForm>(QStringLiteral("НАЧИСЛЕНИЕ_РП"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    TDnDataSet* rows = form->Document->Rows;
    // The basic fee is written as padded text and not as a number. The shares below are taken from
    // it: 50 % of 1200 is 600.
    SetValue(header, "_OSNSTAVKA_", cds::Value(header->PadValue(QStringLiteral("_OSNSTAVKA_"), QStringLiteral("1200"))));
    AddRow(*form->Document, 1, 0, 0, 0);
    // Twenty days give the daily rate something to multiply: 85 * 20 = 1700. The other two
    // variants must not react to them.
    SetValue(rows, "_COLDAY_", cds::Value(20.0));

    const struct
    {
        const char* Name;
        int Child;
        double Share, Sum;
    } cases[] = {{"half of the basic fee", half, 600, 600}, {"a fixed sum", fixed, 0, 900}, {"a daily rate", daily, 0, 1700}};
    // The children follow one another on the same row, so each case also shows that the previous
    // terms are dropped. If the fixed 900 stayed, the daily child would give 2600 and not 1700.
    for (const auto& c : cases) {
        SetValue(rows, "_IDKAG_", cds::Value(c.Child));
        // Writing the field does not run the form's check, so the handler for leaving the
        // counterparty frame is called directly. It finds the child's card and takes the terms
        // from it.
        form->ctRefChoiceFrameKAGExit();
        EXPECT_DOUBLE_EQ(RowValue(rows, "_STAVKAOPL_"), c.Share) << c.Name;
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), c.Sum) << c.Name;
        EXPECT_NE(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDETI_"))), 0) << c.Name;
    }
    // A later share of 10 % adds 120 to the fixed sum.
    SetValue(rows, "_IDKAG_", cds::Value(fixed));
    form->ctRefChoiceFrameKAGExit();
    Type(form, "ctDBEditPrOpl", QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_STAVKAOPL_"), 120);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 1020);

    // Another child drops a contract that is not his.
    SetValue(rows, "_IDKAG_", cds::Value(half));
    form->ctRefChoiceFrameKAGExit();
    // The contract is set after its owner has been chosen, so it is valid at that moment and is
    // dropped by the change of child alone.
    SetValue(rows, "_IDDOG_", cds::Value(contract));
    SetValue(rows, "_IDKAG_", cds::Value(daily));
    form->ctRefChoiceFrameKAGExit();
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDOG_"))), 0);

    // A counterparty that is not a child is refused and the row keeps its child and terms.
    {
        TScriptedMessageBoxes boxes({IDOK});
        SetValue(rows, "_IDKAG_", cds::Value(firm));
        form->ctRefChoiceFrameKAGExit();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Данный контрагент не является ребенком!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Внимание"));
    }
    // The field held the firm's id when the handler ran, so the handler has to put the former
    // child back and not merely stop. That child is the one left by the contract step above.
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))), daily);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 1700);

    // "Оплата через банк" follows the personal account.
    const int account = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"),
                                        {{QStringLiteral("DESCR_"), QStringLiteral("40702")}, {QStringLiteral("OWNER_"), entity}});
    SetValue(header, "_IDLS_", cds::Value(account));
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->ctDBCheckBoxIsBank->isEnabled());
    form->ctDBCheckBoxIsBank->click();
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_ISBANK_"))), QStringLiteral("1"));
    // Clearing the account does more than disable the box: the next idle pass also unticks it and
    // writes "0" to the header, so a stale "1" is not kept.
    SetValue(header, "_IDLS_", cds::Value(0));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctDBCheckBoxIsBank->isEnabled());
    EXPECT_FALSE(form->ctDBCheckBoxIsBank->isChecked());
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_ISBANK_"))), QStringLiteral("0"));

    // Insert adds rows from the table page only.
    QAction* add = form->Commands->Action(QStringLiteral("cmdAddElement"));
    ASSERT_TRUE(add);
    // The shortcut is assigned during the idle pass according to the current page, so each change
    // of page is followed by a call to the handler before it is read.
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->ApplicationEvents1Idle();
    EXPECT_EQ(add->shortcut(), QKeySequence(Qt::Key_Insert));
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(add->shortcut().isEmpty());
}
TEST_F(SettleFormsFb, AFeeRowTakesTheTermsOfTheChildsCardAndRefusesOthers) { FeeChildAndTerms(*this); }
TEST_F(SettleFormsDbf, AFeeRowTakesTheTermsOfTheChildsCardAndRefusesOthers) { FeeChildAndTerms(*this); }
