// The cheque, the cash contribution and the power of attorney offscreen over the documents
// configuration: the source of funds of a new row, the date of receipt, the depositors of the legal
// entity only, the validity date proposed when entered empty, the printed names filled once and the
// payer's frames following "Да".

#include "docforms/cash/uD0803DocForm.h"
#include "docforms/cash/uD0804DocForm.h"
#include "docforms/cash/uD1001DocForm.h"

#include "tCashFormsFixture.h"

#include "core/references/uReference.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

template <bool Dbf>
class CashDeskForms : public TCashFormsSuite<Dbf>
{
};
using CashDeskFormsFb = CashDeskForms<false>;
using CashDeskFormsDbf = CashDeskForms<true>;

TEST(CashDeskRules, AChequesSourceOfFundsFollowsTheSourceOfFinance)
{
    const struct
    {
        const char* IFin;
        const char* Source;
    } cases[] = {{"БТ", "1"}, {"ВБ", "2"}, {"ВР", "5"}, {"", ""}, {"СД", ""}, {"бт", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TD0803DocForm::SourceOfFinance(QString::fromUtf8(c.IFin)), QString::fromUtf8(c.Source)) << c.IFin;
    EXPECT_EQ(TD0803DocForm::SourceItems().size(), 6);
    EXPECT_EQ(TD0803DocForm::SourceItems().at(1), QStringLiteral("приносящая доход деятельность"));
}

template <bool Dbf>
void ChequeRowsAndDates(CashDeskForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ЧЕК"));
    QPointer<TD0803DocForm> form = t.template NewForm<TD0803DocForm>(QStringLiteral("ЗАЯВКА_В_ОФК"), entity);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Commands->Actions->actions().size() > 0);
    QStringList captions;
    for (QAction* a : form->Commands->Actions->actions())
        captions << a->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Печать документов")));
    EXPECT_FALSE(form->ctPanelDopKOSGU->isVisibleTo(form)) << "outside budget mode";
    TDnDataSet* journal = form->Document->JournalRecord;
    TDnDataSet* header = form->Document->Header;
    TDnDataSet* rows = form->Document->Rows;
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 5, 14)));
    SetValue(journal, "_IFIN_", cds::Value(QStringLiteral("ВБ")));
    // A new row takes the source from the source of finance; a chosen source stays.
    AddRow(*form->Document, 1, 100, 0, 0);
    form->ctTabSheetGridElementEnter();
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_KODIST_"))), QStringLiteral("2"));
    EXPECT_TRUE(form->IstKBKButtons->button(2)->isChecked());
    SetValue(rows, "_KODIST_", cds::Value(QStringLiteral("3")));
    form->ctTabSheetGridElementEnter();
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_KODIST_"))), QStringLiteral("3"));
    // Entering the validity date of a new cheque fills the date of receipt, not the validity.
    form->ctDBEditPolDateEnter();
    EXPECT_EQ(header->GetFieldValue(QStringLiteral("_POLDATE_")).toDate(), QDate(2024, 5, 14));
    const QDate limit = header->GetFieldValue(QStringLiteral("_DATELIM_")).toDate();
    EXPECT_TRUE(!limit.isValid() || limit == QDate(1899, 12, 30)) << limit.toString().toStdString();
    // A date of receipt already there stays.
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 5, 20)));
    form->ctDBEditPolDateEnter();
    EXPECT_EQ(header->GetFieldValue(QStringLiteral("_POLDATE_")).toDate(), QDate(2024, 5, 14));
}
TEST_F(CashDeskFormsFb, AChequeRowTakesItsSourceAndTheDateOfReceiptTheDocumentsDate) { ChequeRowsAndDates(*this); }
TEST_F(CashDeskFormsDbf, AChequeRowTakesItsSourceAndTheDateOfReceiptTheDocumentsDate) { ChequeRowsAndDates(*this); }

TEST_F(CashDeskFormsFb, AContributionOffersTheDepositorsOfItsLegalEntityOnly)
{
    const int entity = Entity(QStringLiteral("ВЗН"));
    QPointer<TD0804DocForm> form = NewForm<TD0804DocForm>(QStringLiteral("ОБЪЯВЛЕНИЕ_В_БАНК"), entity);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->ctRefChoiceFrameLK->Reference) << "the depositors' book";
    EXPECT_EQ(form->ctRefChoiceFrameLK->RefTableKey, TD0804DocForm::DepositorsBook());
    form->RestrictToLegalEntity(form->ctRefChoiceFrameLK);
    EXPECT_EQ(form->ctRefChoiceFrameLK->Reference->OwnerId, entity);
    // Without a legal entity nothing is offered.
    SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(0));
    form->RestrictToLegalEntity(form->ctRefChoiceFrameLK);
    EXPECT_EQ(form->ctRefChoiceFrameLK->Reference->OwnerId, -99);
    EXPECT_FALSE(form->ctAnalitFrameEltDS->isVisibleTo(form));
}

template <bool Dbf>
void PowerOfAttorneyFields(CashDeskForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ДОВ"));
    const int person = t.Counterparty(QStringLiteral("Петров П.П."), QString(), QString());
    const int supplier = t.Counterparty(QStringLiteral("ООО Поставщик"), QString(), QString());
    QPointer<TD1001DocForm> form = t.template NewForm<TD1001DocForm>(QStringLiteral("ДОВЕРЕННОСТЬ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    TDnDataSet* header = form->Document->Header;
    EXPECT_FALSE(form->ctPanelAccount->isVisibleTo(form));
    EXPECT_FALSE(form->ctEnumChoiceFrameHOper->isVisibleTo(form));
    // Validity: the document's date plus ten days when entered empty; a date already there stays.
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 3, 1)));
    form->ctDBEditEDateEnter();
    EXPECT_EQ(header->GetFieldValue(QStringLiteral("_DOVEDATE_")).toDate(), QDate(2024, 3, 11));
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 3, 5)));
    form->ctDBEditEDateEnter();
    EXPECT_EQ(header->GetFieldValue(QStringLiteral("_DOVEDATE_")).toDate(), QDate(2024, 3, 11));
    // Printed names: taken once from the chosen elements, a typed name is not replaced.
    SetValue(header, "_IDKAG_", cds::Value(person));
    SetValue(header, "_IDPOST_", cds::Value(supplier));
    form->ctRefChoiceFrameLKExit();
    form->FillPrintedName(false);
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_DESCRLK_"))), QStringLiteral("Петров П.П."));
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_DESCRKAG_"))), QStringLiteral("ООО Поставщик"));
    SetValue(header, "_DESCRLK_", cds::Value(QStringLiteral("Петрову Петру Петровичу")));
    form->ctRefChoiceFrameLKExit();
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_DESCRLK_"))), QStringLiteral("Петрову Петру Петровичу"));
    // "Да": the payer's frames follow it and keep their values.
    SetValue(header, "_IDPL_", cds::Value(supplier));
    form->ctDBCheckBoxOtherPl->click();
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_ISOTHERPL_"))), QStringLiteral("1"));
    EXPECT_TRUE(form->ctRefChoiceFrameOtherPl->ctDBEdit->isEnabled());
    EXPECT_TRUE(form->ctRefChoiceFrameOtherPlLS->ctSpeedButton->isEnabled());
    form->ctDBCheckBoxOtherPl->click();
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_ISOTHERPL_"))), QStringLiteral("0"));
    EXPECT_FALSE(form->ctRefChoiceFrameOtherPl->ctDBEdit->isEnabled());
    EXPECT_FALSE(form->ctRefChoiceFrameOtherPlLS->ctSpeedButton->isEnabled());
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDPL_"))), supplier);
    // The journal shows the supplier and files the power under the person.
    form->SyncJournalRecord();
    EXPECT_EQ(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDKAG_"))), person);
    EXPECT_EQ(FormText(journal->GetFieldValue(QStringLiteral("_KAGNAME_"))), QStringLiteral("ООО Поставщик"));
}
TEST_F(CashDeskFormsFb, APowerOfAttorneyProposesItsValidityAndPrintedNames) { PowerOfAttorneyFields(*this); }
TEST_F(CashDeskFormsDbf, APowerOfAttorneyProposesItsValidityAndPrintedNames) { PowerOfAttorneyFields(*this); }
