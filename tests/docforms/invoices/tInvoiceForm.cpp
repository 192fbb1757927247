// The invoice form offscreen over the documents configuration (embedded Firebird and dBASE): the
// panels by direction, the row chain quantity → amount → VAT → total with the document's rate for
// a new row, the invoice stamp of the journal record written only when it changed, the supplier's
// number from the document's, the idle rules of the marks, and the fills from a goods document
// and from an earlier invoice (a correction negates the rows), with the counterparty check.

#include "docforms/invoices/uD1401DocForm.h"
#include "docforms/invoices/uInvoiceFormsRegistration.h"
#include "docforms/invoices/uInvoiceRowRules.h"

#include "tCashFormsFixture.h"

#include "docforms/cash/uCashFormKit.h"
#include "core/util/uDates.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;
using tFormsFixture::Type;

namespace {

// Fixture for the tests below, with Dbf passed to the base suite to pick the database. Basis
// writes the earlier document an invoice can be filled from, and Invoice opens a new form of one
// direction. Both are public because the test bodies are free function templates that reach them
// through a reference.
template <bool Dbf>
class InvoiceForms : public TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        // The override hides the base SetUp, so it has to be called by name. The invoice forms are
        // registered after it, before a test body asks for one.
        TCashFormsSuite<Dbf>::SetUp();
        RegisterInvoiceForms();
    }

public:
    // Vat is given on its own and not worked out from Rate, so a test can pass a VAT that does not
    // match the rate and see whether a fill copies it or computes it.
    struct TBasisRow
    {
        double Col, Price, Rate, Vat;
    };
    // A written document of the kind for the counterparty: a goods document keeps the price and the
    // amount without VAT in SUMEDFREE_ and SUMFREE_, an invoice in SUMED_ and SUM_.
    int Basis(const QString& kind, int entity, int counterparty, const QList<TBasisRow>& rows, double curs = 0)
    {
        auto doc = NewDocument(kind, QDate(2024, 5, 6), QStringLiteral("Б-1"), entity);
        // EXPECT and not ASSERT, here and at ApplyDocument: the function returns a value, and the
        // fatal assertions of GoogleTest compile only in functions returning void.
        EXPECT_TRUE(doc->Loaded);
        SetValue(doc->JournalRecord, "_CURS_", cds::Value(curs));
        SetValue(doc->JournalRecord, "_IDKAG_", cds::Value(counterparty));
        // The numbers and dates differ on purpose: the document is Б-1 of 6 May, the journal's
        // invoice fields hold Н-5 of 7 May and the header's hold П-9 of 3 May. The fill tests can
        // then tell which field a value was taken from, so keep them distinct.
        SetValue(doc->JournalRecord, "_SFNUM_", cds::Value(QStringLiteral("Н-5")));
        SetValue(doc->JournalRecord, "_SFDATE_", cds::Value(QDate(2024, 5, 7)));
        SetValue(doc->Header, "_IDKAG_", cds::Value(counterparty));
        SetValue(doc->Header, "_SFPNUM_", cds::Value(QStringLiteral("П-9")));
        SetValue(doc->Header, "_SFPDATE_", cds::Value(QDate(2024, 5, 3)));
        // The prefix of the kind decides which pair of columns takes the price and the amount, and
        // whether a row gets a text. A goods document gets no text, which the fill from a receipt
        // relies on.
        const bool invoice = kind.startsWith(QStringLiteral("СФ_"));
        int npp = 0;
        for (const TBasisRow& b : rows) {
            TDnDataSet* r = doc->Rows;
            r->Insert();
            // Ties the row to its document through the journal record's id. The numbers that
            // follow start at 1, as npp is raised before use.
            r->SetFieldValue(QStringLiteral("_CONNECT_"), doc->JournalValue(QStringLiteral("_ID_")));
            r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
            r->SetFieldValue(QStringLiteral("_COL_"), cds::Value(b.Col));
            r->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(b.Rate));
            r->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(b.Vat));
            r->SetFieldValue(invoice ? QStringLiteral("_SUMED_") : QStringLiteral("_SUMEDFREE_"), cds::Value(b.Price));
            // The amount is price × quantity, so {2, 100, 18, 36} stores 200. The row's total is
            // not set here, so a filled invoice has to show a total this helper did not supply.
            r->SetFieldValue(invoice ? QStringLiteral("_SUM_") : QStringLiteral("_SUMFREE_"), cds::Value(b.Price * b.Col));
            if (invoice)
                r->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Работы")));
            r->Post();
        }
        EXPECT_TRUE(doc->ApplyDocument());
        // The id is read back from the journal record once the document is applied, and the tests
        // use it as the basis reference.
        return RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
    }
    QPointer<TD1401DocForm> Invoice(bool issued, int entity)
    {
        // NewForm is a member template of a base that depends on Dbf, hence this->template. The
        // result is a QPointer, which turns null when the form is destroyed, so callers check it
        // before use.
        return this->template NewForm<TD1401DocForm>(issued ? QStringLiteral("СФ_ВЫДАННЫЙ") : QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), entity);
    }
};
using InvoiceFormsFb = InvoiceForms<false>;
using InvoiceFormsDbf = InvoiceForms<true>;

// Reads the row the dataset stands on. A caller with several rows has to move to the right one
// first.
double RowValue(TDnDataSet* rows, const char* key)
{
    return rows->GetFieldValue(QString::fromLatin1(key)).toDouble();
}

}  // namespace

template <bool Dbf>
void PanelsByDirection(InvoiceForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("СФН"));
    for (const bool issued : {false, true}) {
        QPointer<TD1401DocForm> form = t.Invoice(issued, entity);
        ASSERT_TRUE(form) << issued;
        EXPECT_EQ(form->Issued, issued);
        // isHidden looks at the panel's own flag, while isVisibleTo(form) below also follows the
        // parents up to the form. A control on a hidden panel therefore counts as not visible
        // although nobody hid the control itself.
        EXPECT_EQ(form->ctPanelPrihod->isHidden(), issued);
        EXPECT_EQ(form->ctPanelRashod->isHidden(), !issued);
        for (const char* name : {"ctDBCheckBoxIsGiven", "ctDBEditPDNum", "ctDBEditDateVist"})
            EXPECT_EQ(form->findChild<QWidget*>(QString::fromLatin1(name))->isVisibleTo(form), issued) << name;
        EXPECT_EQ(form->ctDBEditSFPostNum->isVisibleTo(form), !issued);
        EXPECT_EQ(form->ctDocChoiceFrameDocOsn->DocKinds, TD1401DocForm::BasisKinds(issued));
        // The check above compares the frame with the same function that names the kinds. The
        // literal here pins the first kind itself, so a wrong list cannot pass by agreeing with
        // itself.
        EXPECT_EQ(form->ctDocChoiceFrameDocOsn->DocKinds.first(),
                  issued ? QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ=0") : QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ=0"));
        EXPECT_FALSE(form->ctDBCheckBoxDocNDSVtc->isVisibleTo(form));
        EXPECT_FALSE(form->ctPanelCur->isVisibleTo(form));
        // The budget-code side marks: issued credits the header side, received debits it.
        EXPECT_EQ(form->ctAnalitFrameBS->KOSGUSide, issued ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_NE(form->Commands->Action(QStringLiteral("cmdPrintDocument")), nullptr);
        // Closes this direction's form before the next pass opens the other one.
        tFormsFixture::CloseForms();
    }
}
// TEST_F needs a plain fixture class, so each body is a function template called once per alias,
// for Firebird and for dBASE. A failed ASSERT inside leaves that function, which ends the test
// because nothing follows the call.
TEST_F(InvoiceFormsFb, EachDirectionShowsItsOwnPanel) { PanelsByDirection(*this); }
TEST_F(InvoiceFormsDbf, EachDirectionShowsItsOwnPanel) { PanelsByDirection(*this); }

// Walks one form through the row rules in sequence. Later checks build on the rows left by earlier
// ones: the row moved back to and the document totals at the end depend on all three rows, so a
// changed number here shifts the sums below.
template <bool Dbf>
void RowChain(InvoiceForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("РЯД"));
    QPointer<TD1401DocForm> form = t.Invoice(true, entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    // The document's rate is 20 while the first row gets 18, so a row that wrongly took the
    // document's rate would show at once in its VAT.
    SetValue(form->Document->JournalRecord, "_STNDS_", cds::Value(20.0));

    // A row with its own rate: the quantity carries through to the total.
    AddRow(*form->Document, 1, 0, 1, 0);
    SetValue(rows, "_STNDS_", cds::Value(18.0));
    Type(form, "ctDBEditEltSumEd", QStringLiteral("10"));
    // The new row already holds a quantity of 1, so the price alone gives 1 × 10 = 10.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 10);
    Type(form, "ctDBEditEltCol", QStringLiteral("3"));
    // 3 × 10 = 30, VAT at 18 % is 5.40 and the total 35.40. The row's own rate must survive the
    // chain unchanged.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 30);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 5.40);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFULL_"), 35.40);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_STNDS_"), 18);
    EXPECT_EQ(form->ctDBEditEltSumFull->text(), QStringLiteral("35.40"));
    // A typed VAT only brings the total in step.
    Type(form, "ctDBEditEltNDS", QStringLiteral("6"));
    // The amount is not worked back from the typed VAT: it stays 30, and the total becomes 30 + 6
    // = 36. This VAT no longer matches the rate, which the check after moving between rows makes
    // use of.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 30);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFULL_"), 36);

    // A new row without a rate takes the document's, unless it bears no VAT.
    struct TCase
    {
        // Both cases type 2 × 50 = 100. With the document's rate of 20 the VAT is 20 and the total
        // 120; with the mark the rate and VAT stay 0 and the total equals the amount.
        const char* Name;
        bool NoVat;
        double Rate, Vat, Full;
    } cases[] = {{"takes the document's rate", false, 20, 20, 120}, {"marked without VAT keeps none", true, 0, 0, 100}};
    // Row 1 exists already, so the two cases become rows 2 and 3.
    int npp = 1;
    for (const auto& c : cases) {
        AddRow(*form->Document, ++npp, 0, 0, 0);
        // The mark is set before anything is typed, since it has to be in place when the chain
        // decides whether to take the document's rate.
        SetValue(rows, "_ISNONDS_", cds::Value(c.NoVat ? QStringLiteral("1") : QStringLiteral("0")));
        // Here the quantity comes before the price, the other way round from the first row, so the
        // chain has to reach the same result from either field.
        Type(form, "ctDBEditEltCol", QStringLiteral("2"));
        Type(form, "ctDBEditEltSumEd", QStringLiteral("50"));
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 100) << c.Name;
        EXPECT_DOUBLE_EQ(RowValue(rows, "_STNDS_"), c.Rate) << c.Name;
        EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), c.Vat) << c.Name;
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFULL_"), c.Full) << c.Name;
    }
    // A rate typed into a row without VAT clears its mark.
    Type(form, "ctDBEditEltStNDS", QStringLiteral("10"));
    // The current row is still the last case, marked without VAT and with an amount of 100. A rate
    // of 10 gives VAT 10 and a total of 110.
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_ISNONDS_"))), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 10);
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFULL_"), 110);
    // Excise takes part in nothing.
    Type(form, "ctDBEditEltExcise", QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFULL_"), 110);

    // Moving to another row and back runs no rule: the stored values stay.
    rows->ctClientDataSet1->First();
    // The first row has the typed VAT of 6. Had the move run the chain again, the VAT would be
    // back at 5.40 and the total at 35.40 instead of 36.
    EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFULL_"), 36);
    // With rows the document's VAT is their sum, whatever the document's rate.
    SetValue(form->Document->JournalRecord, "_STNDS_", cds::Value(10.0));
    form->RecalcDocumentTotals(true);
    // The amounts are 30 + 100 + 100 = 230. The document's new rate of 10 would give 23, so 36 can
    // only come from adding up the rows' own VAT.
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCNDS_")).toDouble(), 6 + 20 + 10);
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 230);
}
TEST_F(InvoiceFormsFb, TheRowChainRunsFromQuantityToTotal) { RowChain(*this); }
TEST_F(InvoiceFormsDbf, TheRowChainRunsFromQuantityToTotal) { RowChain(*this); }

// Calls the stamp and the date exit directly, with no write between them, so the record's fields
// show what each step did by itself.
template <bool Dbf>
void StampAndSupplierNumber(InvoiceForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ШТМ"));
    for (const bool issued : {true, false}) {
        QPointer<TD1401DocForm> form = t.Invoice(issued, entity);
        ASSERT_TRUE(form);
        TDnDataSet* journal = form->Document->JournalRecord;
        TDnDataSet* header = form->Document->Header;
        SetValue(journal, "_DOCNUM_", cds::Value(QStringLiteral(" 15 ")));
        SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 6, 3)));
        // The return value tells whether the journal record was changed. The number was set with
        // blanks round it and is expected as plain 15.
        EXPECT_TRUE(form->StampInvoice());
        EXPECT_EQ(FormText(journal->GetFieldValue(QStringLiteral("_SFNUM_"))), QStringLiteral("15"));
        EXPECT_EQ(journal->GetFieldValue(QStringLiteral("_SFDATE_")).toDate(), QDate(2024, 6, 3));
        EXPECT_EQ(FormText(journal->GetFieldValue(QStringLiteral("_SFTYPE_"))), TD1401DocForm::InvoiceType(issued));
        // Unchanged, the journal record is left alone.
        EXPECT_FALSE(form->StampInvoice());
        // The date alone is changed, which is enough for the stamp to be written again.
        SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 6, 4)));
        EXPECT_TRUE(form->StampInvoice());
        EXPECT_EQ(journal->GetFieldValue(QStringLiteral("_SFDATE_")).toDate(), QDate(2024, 6, 4));

        // Leaving the date: a received invoice without the supplier's number takes the document's.
        form->ctDBEditDocDateExit();
        // An issued invoice has no supplier's number to fill, so the same call must leave the
        // field empty there.
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_SFPNUM_"))), issued ? QString() : QStringLiteral("15"));
        if (!issued) {
            EXPECT_EQ(header->GetFieldValue(QStringLiteral("_SFPDATE_")).toDate(), QDate(2024, 6, 4));
            // The supplier's number is filled only while it is empty. With 15 already in it, a
            // change of the document's number to 16 must not overwrite it, as the user may have
            // entered the supplier's own.
            SetValue(journal, "_DOCNUM_", cds::Value(QStringLiteral("16")));
            form->ctDBEditDocDateExit();
            EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_SFPNUM_"))), QStringLiteral("15"));
        }
        tFormsFixture::CloseForms();
    }
}
TEST_F(InvoiceFormsFb, TheJournalTakesTheInvoiceStampOnlyWhenItChanged) { StampAndSupplierNumber(*this); }
TEST_F(InvoiceFormsDbf, TheJournalTakesTheInvoiceStampOnlyWhenItChanged) { StampAndSupplierNumber(*this); }

template <bool Dbf>
void WrittenInvoice(InvoiceForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ЗАП"));
    const int buyer = t.Counterparty(QStringLiteral("Покупатель"), QString(), QString());
    QPointer<TD1401DocForm> form = t.Invoice(true, entity);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(journal, "_DOCNUM_", cds::Value(QStringLiteral(" 21 ")));
    // The counterparty is kept in two places, the journal record and the header, and the test sets
    // both because SetValue writes one dataset at a time.
    SetValue(journal, "_IDKAG_", cds::Value(buyer));
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(buyer));
    AddRow(*form->Document, 1, 0, 0, 0);
    Type(form, "ctDBEditEltSumEd", QStringLiteral("100"));
    Type(form, "ctDBEditEltStNDS", QStringLiteral("20"));
    Type(form, "ctDBEditEltCol", QStringLiteral("2"));
    // Neither StampInvoice nor RecalcDocumentTotals is called by this test, so the stamp and
    // totals found below come from the form's own handling of typing and writing.
    ASSERT_TRUE(form->cmdWriteExecute());
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    // A second TDocument loaded by id reads what was stored. The form's datasets would show the
    // values even if the write had lost them.
    TDocument stored(nullptr, QString(), id);
    ASSERT_TRUE(stored.Loaded);
    EXPECT_EQ(FormText(stored.JournalValue(QStringLiteral("_SFNUM_"))), QStringLiteral("21"));
    EXPECT_EQ(FormText(stored.JournalValue(QStringLiteral("_SFTYPE_"))), QStringLiteral("Р"));
    // 2 × 100 = 200 without VAT, and 20 % of it is 40. The document's sum leaves the VAT out,
    // while the row's total of 240 includes it.
    EXPECT_DOUBLE_EQ(stored.JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 200);
    EXPECT_DOUBLE_EQ(stored.JournalValue(QStringLiteral("_DOCNDS_")).toDouble(), 40);
    // Fatal on purpose: the value read next comes from the current row, which means nothing unless
    // the one row is there.
    ASSERT_EQ(stored.Rows->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(RowValue(stored.Rows, "_SUMFULL_"), 240);
}
TEST_F(InvoiceFormsFb, AWrittenInvoiceKeepsItsStampAndRows) { WrittenInvoice(*this); }
TEST_F(InvoiceFormsDbf, AWrittenInvoiceKeepsItsStampAndRows) { WrittenInvoice(*this); }

template <bool Dbf>
void CorrectionNumber(InvoiceForms<Dbf>& t)
{
    // The correction number is a text: a typed number is stored and shown again as typed, on both
    // directions (it was a flag once, which kept any number as 1).
    const int entity = t.Entity(QStringLiteral("ИСП"));
    for (const bool issued : {false, true}) {
        SCOPED_TRACE(issued ? "issued" : "received");
        // 12-к has a letter, so it would not survive a numeric field, and 2 is a number that
        // differs from a flag's 1.
        const QString typed = issued ? QStringLiteral("2") : QStringLiteral("12-к");
        QPointer<TD1401DocForm> form = t.Invoice(issued, entity);
        ASSERT_TRUE(form);
        SetValue(form->Document->JournalRecord, "_DOCNUM_", cds::Value(QStringLiteral("И-1")));
        Type(form, "ctDBEditIspravNum", typed);
        ASSERT_TRUE(form->cmdWriteExecute());
        // The id is taken while the form is open, because its datasets should not be reached
        // through the pointer once it is closed.
        const int id = RefIdOf(form->Document->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
        form->close();
        QPointer<TD1401DocForm> again = t.template OpenForm<TD1401DocForm>(new TDocument(nullptr, QString(), id), domEdit);
        ASSERT_TRUE(again);
        // The stored field and the editor are checked separately: a right value in the header
        // could still be shown wrongly by a control bound as something other than text.
        EXPECT_EQ(FormText(again->Document->Header->GetFieldValue(QStringLiteral("_ISPRAVNUM_"))), typed);
        EXPECT_EQ(again->ctDBEditIspravNum->text().trimmed(), typed);
        again->close();
    }
}
TEST_F(InvoiceFormsFb, ATypedCorrectionNumberIsKeptAsTyped) { CorrectionNumber(*this); }
TEST_F(InvoiceFormsDbf, ATypedCorrectionNumberIsKeptAsTyped) { CorrectionNumber(*this); }

// Calls IdleRules by hand after each change, so the test does not depend on when the event loop
// goes idle. Without the call the controls would still show the state of the step before.
template <bool Dbf>
void IdleMarks(InvoiceForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ИДЛ"));
    QPointer<TD1401DocForm> form = t.Invoice(false, entity);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    // The fix and the correction exclude each other.
    form->ctDBCheckBoxCorect->click();
    form->IdleRules();
    // The ticked mark itself stays enabled, otherwise the user could not untick it to free the
    // other one.
    EXPECT_FALSE(form->ctDBCheckBoxIsIsprav->isEnabled());
    EXPECT_TRUE(form->ctDBCheckBoxCorect->isEnabled());
    form->ctDBCheckBoxCorect->click();
    form->IdleRules();
    EXPECT_TRUE(form->ctDBCheckBoxIsIsprav->isEnabled());
    // Unticked, the additional sheet keeps no date; ticked, it takes the basis invoice's date.
    SetValue(header, "_DLDATE_", cds::Value(QDate(2024, 1, 9)));
    form->IdleRules();
    EXPECT_TRUE(IsZeroDate(header->GetFieldValue(QStringLiteral("_DLDATE_")).toDate()));
    // The date is put in directly here; in use it is set by the fill from a basis document, as the
    // fill test checks.
    form->FDopListDate = QDate(2024, 2, 1);
    form->ctDBCheckBoxDopList->click();
    form->IdleRules();
    EXPECT_EQ(header->GetFieldValue(QStringLiteral("_DLDATE_")).toDate(), QDate(2024, 2, 1));
    // "НДС нет " shows for a row without a rate of a document with VAT.
    SetValue(form->Document->JournalRecord, "_ISNDS_", cds::Value(QStringLiteral("1")));
    // The row is added without a rate and the document is marked as bearing VAT: both conditions
    // hold, so the box shows. Giving the row a rate of 10 breaks one of them and hides it.
    AddRow(*form->Document, 1, 0, 0, 0);
    form->IdleRules();
    EXPECT_FALSE(form->ctDBCheckBoxPrihodEltIsNoNDS->isHidden());
    SetValue(form->Document->Rows, "_STNDS_", cds::Value(10.0));
    form->IdleRules();
    EXPECT_TRUE(form->ctDBCheckBoxPrihodEltIsNoNDS->isHidden());
}
TEST_F(InvoiceFormsFb, TheMarksFollowEachOtherAtIdle) { IdleMarks(*this); }
TEST_F(InvoiceFormsDbf, TheMarksFollowEachOtherAtIdle) { IdleMarks(*this); }

template <bool Dbf>
void ContractOfAnotherParty(InvoiceForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ДОГ"));
    const int first = t.Counterparty(QStringLiteral("Первый"), QString(), QString());
    const int second = t.Counterparty(QStringLiteral("Второй"), QString(), QString());
    // The contract belongs to the first counterparty through OWNER_. That link is what makes it
    // valid for the first and wrong for the second.
    const int contract = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                                         {{QStringLiteral("DESCR_"), QStringLiteral("Договор 1")}, {QStringLiteral("OWNER_"), QString::number(first)}});
    QPointer<TD1401DocForm> form = t.Invoice(true, entity);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    SetValue(header, "_IDKAG_", cds::Value(first));
    SetValue(header, "_IDDOG_", cds::Value(contract));
    // Leaving the counterparty field is what runs the check, so the handler is called after each
    // change of the value. With the owner unchanged the contract has to stay.
    form->ctRefChoiceFrameKAGExit();
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_"))), contract);
    // The consignee of an issued invoice is the counterparty until chosen otherwise.
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDGRP_"))), first);
    SetValue(header, "_IDKAG_", cds::Value(second));
    form->ctRefChoiceFrameKAGExit();
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_"))), 0);
    // The consignee was empty on the first exit and took the counterparty. Now it is filled, so it
    // keeps the first party and does not follow the change to the second.
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDGRP_"))), first);
}
TEST_F(InvoiceFormsFb, AnotherCounterpartyClearsTheContract) { ContractOfAnotherParty(*this); }
TEST_F(InvoiceFormsDbf, AnotherCounterpartyClearsTheContract) { ContractOfAnotherParty(*this); }

// Covers the fill in three parts: a correction of an earlier invoice, a receipt kept at a rate,
// and the answers that stop it. The invoices filled here are not written, so the same receipt can
// serve several forms.
template <bool Dbf>
void FillFromBasis(InvoiceForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ОСН"));
    const int party = t.Counterparty(QStringLiteral("Контрагент"), QString(), QString());
    const int other = t.Counterparty(QStringLiteral("Чужой"), QString(), QString());

    // An issued invoice of 2 × 100.00 at 18 % corrected: the rows come negated.
    const int earlier = t.Basis(QStringLiteral("СФ_ВЫДАННЫЙ"), entity, party, {{2, 100, 18, 36}});
    {
        QPointer<TD1401DocForm> form = t.Invoice(true, entity);
        ASSERT_TRUE(form);
        TDnDataSet* header = form->Document->Header;
        TDnDataSet* rows = form->Document->Rows;
        SetValue(header, "_IDKAG_", cds::Value(party));
        // The correction mark and the counterparty are set before the basis is chosen, since the
        // fill reads them to decide on the sign and on whether the parties agree.
        SetValue(header, "_ISCORECT_", cds::Value(QStringLiteral("1")));
        SetValue(header, "_IDDOCOSN_", cds::Value(earlier));
        // One answer is enough: the invoice has no rows yet, so the question about clearing them
        // does not come up. The object has to exist before DocOsnChosen so that it can answer.
        TScriptedMessageBoxes boxes({IDYES});
        form->DocOsnChosen();
        ASSERT_EQ(rows->RecordCount(), 1);
        // The sign goes to the quantity and not to the price: -2 × 100 = -200, VAT -36, total
        // -236.
        EXPECT_DOUBLE_EQ(RowValue(rows, "_COL_"), -2);
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMED_"), 100);
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), -200);
        EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), -36);
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFULL_"), -236);
        EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_DESCR_"))), QStringLiteral("Работы"));
        // For an issued invoice the basis number and date are the earlier document's own, Б-1 of 6
        // May, and not its П-9 or Н-5.
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_DOCOSNNUM_"))), QStringLiteral("Б-1"));
        EXPECT_EQ(form->FDopListDate, QDate(2024, 5, 6));
        EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), -200);
        tFormsFixture::CloseForms();
    }

    // A goods receipt kept at a rate of 30: the price and amount in roubles; answering No to the
    // clearing keeps the old row and appends.
    const int receipt = t.Basis(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), entity, party, {{5, 10, 20, 300}}, 30);
    {
        QPointer<TD1401DocForm> form = t.Invoice(false, entity);
        ASSERT_TRUE(form);
        TDnDataSet* header = form->Document->Header;
        TDnDataSet* rows = form->Document->Rows;
        SetValue(header, "_IDKAG_", cds::Value(party));
        // A row must be there beforehand, or the second question, whether to clear the rows, would
        // not be asked.
        AddRow(*form->Document, 1, 1, 1, 0);
        SetValue(header, "_IDDOCOSN_", cds::Value(receipt));
        TScriptedMessageBoxes boxes({IDYES, IDNO});
        form->DocOsnChosen();
        EXPECT_EQ(boxes.Asked().size(), 2u);
        ASSERT_EQ(rows->RecordCount(), 2);
        // The kept row stands first and the filled one is appended, so the values are read from
        // the last.
        rows->ctClientDataSet1->Last();
        // Price 10 × 30 = 300, amount 5 × 300 = 1500, VAT 300 × 30 = 9000, total 1500 + 9000 =
        // 10500.
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMED_"), 300);
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUM_"), 1500);
        EXPECT_DOUBLE_EQ(RowValue(rows, "_NDS_"), 9000);
        EXPECT_DOUBLE_EQ(RowValue(rows, "_SUMFULL_"), 10500);
        // The item is not in the book: no name, no unit.
        EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_DESCR_"))), QString());
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDEIZM_"))), 0);
        // A received invoice takes the supplier's invoice of the receipt.
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_DOCOSNNUM_"))), QStringLiteral("П-9"));
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_SFPNUM_"))), QStringLiteral("П-9"));
        // The date comes from the journal's invoice date of 7 May, although the number comes from
        // the header, whose own date is 3 May.
        EXPECT_EQ(form->FDopListDate, QDate(2024, 5, 7));
        tFormsFixture::CloseForms();
    }

    // Refusals: No to the first question, Cancel to the clearing, another counterparty.
    struct TCase
    {
        // Answers lists the replies in the order the boxes appear; BasisLeft and Rows are the
        // basis id and row count expected afterwards. In the last case the third reply closes the
        // mismatch message, so that check comes after both questions, and even then the row
        // already typed stays.
        const char* Name;
        int Party;
        std::vector<int> Answers;
        int BasisLeft;
        int Rows;
    } cases[] = {
        {"No changes nothing", party, {IDNO}, receipt, 1},
        {"Cancel at the clearing changes nothing", party, {IDYES, IDCANCEL}, receipt, 1},
        {"another counterparty is refused and the basis cleared", other, {IDYES, IDNO, IDOK}, 0, 1},
    };
    for (const TCase& c : cases) {
        QPointer<TD1401DocForm> form = t.Invoice(false, entity);
        ASSERT_TRUE(form);
        TDnDataSet* header = form->Document->Header;
        SetValue(header, "_IDKAG_", cds::Value(c.Party));
        AddRow(*form->Document, 1, 1, 1, 0);
        SetValue(header, "_IDDOCOSN_", cds::Value(receipt));
        TScriptedMessageBoxes boxes;
        for (int a : c.Answers)
            boxes.Queue(a);
        form->DocOsnChosen();
        // Nothing pending means that every queued answer was used. A box that failed to appear
        // would leave one over, even if the final values happened to match.
        EXPECT_EQ(boxes.Pending(), 0) << c.Name;
        EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), c.BasisLeft) << c.Name;
        EXPECT_EQ(form->Document->Rows->RecordCount(), c.Rows) << c.Name;
        if (c.Party == other)
            EXPECT_EQ(boxes.Asked().back().Text, CashFormKit::CounterpartyMismatchText()) << c.Name;
        tFormsFixture::CloseForms();
    }
}
TEST_F(InvoiceFormsFb, ABasisDocumentFillsTheInvoice) { FillFromBasis(*this); }
TEST_F(InvoiceFormsDbf, ABasisDocumentFillsTheInvoice) { FillFromBasis(*this); }

// Written through the form, posted by "Провести" (the form closes), then unposted: the journal
// keeps the stamp and follows the posting mark.
template <bool Dbf>
void PostedAndUnposted(InvoiceForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ПРВ"));
    const int seller = t.Counterparty(QStringLiteral("Продавец"), QString(), QString());
    QPointer<TD1401DocForm> form = t.Invoice(false, entity);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(journal, "_DOCNUM_", cds::Value(QStringLiteral("31")));
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 7, 1)));
    SetValue(journal, "_IDKAG_", cds::Value(seller));
    // The operation is owned by the received invoice's document kind and is put into the journal
    // record before the write, so that it is stored with the document to be posted.
    const int operation = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                          {{QStringLiteral("OWNER_"), t.Host().KindId(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"))},
                                           {QStringLiteral("DESCR_"), QStringLiteral("Счет-фактура полученный")},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                           {QStringLiteral("DEL_"), QStringLiteral("0")}});
    SetValue(journal, "_IDHOPER_", cds::Value(operation));
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(seller));
    AddRow(*form->Document, 1, 0, 0, 0);
    Type(form, "ctDBEditEltSumEd", QStringLiteral("50"));
    Type(form, "ctDBEditEltStNDS", QStringLiteral("10"));
    Type(form, "ctDBEditEltCol", QStringLiteral("4"));
    ASSERT_TRUE(form->cmdWriteExecute());
    // Read before posting, because that closes the form and the journal pointer belongs to its
    // document.
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_TRUE(form->cmdCustomMakeActionsExecute());
    // Loads the document afresh on each call, so each check sees the stored state after the latest
    // step. It captures just the id and so does not depend on the form.
    auto stored = [id](const char* key) {
        TDocument doc(nullptr, QString(), id);
        return FormText(doc.JournalValue(QString::fromLatin1(key)));
    };
    EXPECT_EQ(stored("_ISPOST_"), QStringLiteral("1"));
    EXPECT_EQ(stored("_SFTYPE_"), QStringLiteral("П"));
    EXPECT_EQ(stored("_SFNUM_"), QStringLiteral("31"));
    {
        // Unposting goes through a document loaded by id, as the form is closed by now. The block
        // ends its life before the mark is read again.
        TDocument doc(nullptr, QString(), id);
        ASSERT_TRUE(doc.Post(false));
    }
    EXPECT_EQ(stored("_ISPOST_"), QStringLiteral("0"));
    // The sum is 4 × 50 = 200 without the VAT of 20, and taking back the posting must not alter
    // it. It is compared as text, so the format counts as well.
    EXPECT_EQ(stored("_DOCSUM_"), QStringLiteral("200"));
}
TEST_F(InvoiceFormsFb, AnInvoiceIsPostedAndUnposted) { PostedAndUnposted(*this); }
TEST_F(InvoiceFormsDbf, AnInvoiceIsPostedAndUnposted) { PostedAndUnposted(*this); }
