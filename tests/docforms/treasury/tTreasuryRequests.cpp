// The Treasury request forms offscreen over the documents configuration: the personal-account lines
// of the five kinds in one layout; the refund request's source of funds set once and its basis
// taken from the contract; the annulled document's number and type code; the registration's change
// panel; the execution's reason and paid sum by the type of information.

#include "docforms/treasury/uD1103DocForm.h"
#include "docforms/treasury/uD2301DocForm.h"
#include "docforms/treasury/uD2302DocForm.h"

#include "tTreasuryFormsFixture.h"

#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace tTreasuryFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;
using tFormsFixture::Type;

namespace {

// Each scenario below is written once as a function template over this fixture and run twice,
// through the two aliases. The inherited SetUp prepares the cash suite and then registers the
// Treasury forms, so a scenario can ask for a form by its kind straight away. The scenarios are
// free functions, so whatever they call on the fixture has to be public.
template <bool Dbf>
class TreasuryRequests : public TTreasuryFormsSuite<Dbf>
{
};
using TreasuryRequestsFb = TreasuryRequests<false>;
using TreasuryRequestsDbf = TreasuryRequests<true>;

// Reads the value from the document, not from the widget, so a check through it shows that an edit
// or a click got as far as the header. The key goes through fromLatin1 and so must be a plain
// Latin column name.
QString HeaderText(TCustomDocumentForm* form, const char* key)
{
    return FormText(form->Document->HeaderValue(QString::fromLatin1(key)));
}

// The title must match exactly, and the first tab that has it decides. False means either a hidden
// tab or no tab of that title, so a title renamed in the form has to be renamed here too, or the
// checks for a hidden tab lose their meaning.
bool TabShown(TCustomDocumentForm* form, const QString& title)
{
    for (int i = 0; i < form->ctPageControl->count(); ++i)
        if (form->ctPageControl->tabText(i) == title)
            return form->ctPageControl->isTabVisible(i);
    return false;
}

}  // namespace

template <bool Dbf>
void PersonalAccountLines(TreasuryRequests<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ЛБО"));
    // The kinds are Cyrillic literals and need fromUtf8, unlike the Latin column keys. The kind is
    // streamed into the checks to tell which pass failed; a failed ASSERT_TRUE leaves the
    // function, so the kinds after it are not tried.
    for (const char* kind : {"ПОЛУЧЕННЫЕ_ЛБО", "ПЕРЕДАННЫЕ_ЛБО", "ПОЛУЧЕННЫЕ_ОФР", "СМЕТНЫЕ_НАЗНАЧЕНИЯ", "ПОЛУЧЕННЫЕ_АССИГНОВАНИЯ"}) {
        QPointer<TD1103DocForm> form = t.template NewForm<TD1103DocForm>(QString::fromUtf8(kind), entity);
        ASSERT_TRUE(form) << kind;
        EXPECT_TRUE(form->ctRefChoiceFrameLS->isEnabled()) << kind;
        // The two analytics frames must hold opposite КОСГУ sides, "0" and "1"; giving both the
        // same side would fail one of these checks.
        EXPECT_EQ(form->ctAnalitFrameEltBS->KOSGUSide, QStringLiteral("0")) << kind;
        EXPECT_EQ(form->ctAnalitFrameEltKS->KOSGUSide, QStringLiteral("1")) << kind;
        // These look only for the presence of the commands in this layout; neither command is run.
        EXPECT_TRUE(form->Commands->Action(QStringLiteral("cmdAddElement"))) << kind;
        EXPECT_TRUE(form->Commands->Action(QStringLiteral("cmdEntries"))) << kind;
        // A line's sum is typed on the row page and written with the document.
        AddRow(*form->Document, 1, 0, 0, 0);
        // The row was added to the document directly, past the form, so the form is refreshed
        // before anything is typed into the row's field.
        form->ShowValues();
        Type(form, "ctDBEditEltSum", QStringLiteral("1250.50"));
        EXPECT_DOUBLE_EQ(form->Document->Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 1250.5) << kind;
        // The document has one row, so the journal total must equal that row's 1250.5. Totals are
        // recalculated before the write, and the journal is read after it.
        form->RecalcDocumentTotals(false);
        EXPECT_TRUE(form->cmdWriteExecute()) << kind;
        EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 1250.5) << kind;
        // Closes this kind's form before the next pass opens another; the form is not used after
        // this call.
        tFormsFixture::CloseForms();
    }
}
// The test body's class derives from the fixture alias, so passing *this is enough for the
// compiler to deduce Dbf.
TEST_F(TreasuryRequestsFb, ThePersonalAccountLinesOfTheFiveKindsShareOneLayout) { PersonalAccountLines(*this); }
TEST_F(TreasuryRequestsDbf, ThePersonalAccountLinesOfTheFiveKindsShareOneLayout) { PersonalAccountLines(*this); }

// The steps share one form and depend on their order: the second contract is tried while the basis
// from the first still stands, and the last step clears just the kind.
template <bool Dbf>
void RefundRequest(TreasuryRequests<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ВОЗ"));
    const int kag = t.Counterparty(QStringLiteral("Получатель ВОЗ"), QString(), QString());
    // Both contracts belong to the same counterparty. What matters between them is GKREESNUM_:
    // this one has it and the next does not, which decides whether the basis kind becomes "1" or
    // "2".
    const int registered = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                                           {{QStringLiteral("CODE_"), QStringLiteral("Д-7")}, {QStringLiteral("DESCR_"), QStringLiteral("Договор 7")},
                                            {QStringLiteral("ELEMENT_"), 1}, {QStringLiteral("OWNER_"), kag},
                                            {QStringLiteral("DOGDATE_"), QDate(2024, 2, 5)},
                                            {QStringLiteral("GKREESNUM_"), QStringLiteral("0312300000124000001")}});
    const int plain = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                                      {{QStringLiteral("CODE_"), QStringLiteral("Д-8")}, {QStringLiteral("DESCR_"), QStringLiteral("Договор 8")},
                                       {QStringLiteral("ELEMENT_"), 1}, {QStringLiteral("OWNER_"), kag},
                                       {QStringLiteral("DOGDATE_"), QDate(2024, 3, 6)}});
    QPointer<TD2301DocForm> form = t.template NewForm<TD2301DocForm>(QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ"), entity);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Kind, TD2301DocForm::TKind::Refund);
    EXPECT_TRUE(TabShown(form, QStringLiteral("Реквизиты заявки")));
    EXPECT_FALSE(TabShown(form, QStringLiteral("Таблица")));
    // isHidden tells the panel's own state, while isVisible would also be false whenever a parent
    // window is not shown, as can happen offscreen.
    EXPECT_TRUE(!form->ctPanelFKV->isHidden());
    EXPECT_TRUE(form->ctPanelFKA->isHidden());
    // The source of finance sets the source of funds once.
    SetValue(form->Document->JournalRecord, "_IFIN_", cds::Value(QStringLiteral("ВР")));
    // No handler is called here: setting the journal field must itself fill the header. The code
    // "5" corresponds to button 4 because the button ids count from zero.
    EXPECT_EQ(HeaderText(form, "_KODISTKBK_"), QStringLiteral("5"));
    EXPECT_TRUE(form->KodIstButtons->button(4)->isChecked());
    SetValue(form->Document->JournalRecord, "_IFIN_", cds::Value(QStringLiteral("БТ")));
    // БТ on its own maps to "1" in RefundSourceOfFunds, so a "5" still standing shows that the
    // second change of source left the header alone.
    EXPECT_EQ(HeaderText(form, "_KODISTKBK_"), QStringLiteral("5"));
    // A contract with a register number: the state contract and its number.
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(kag));
    SetValue(form->Document->Header, "_IDDOG_", cds::Value(registered));
    // The exit handler is called by hand, as though the user had left the contract field; the
    // basis is checked after it, not after the id is set.
    form->ctRefChoiceFrameDogVExit();
    EXPECT_EQ(HeaderText(form, "_VIDOSN_"), QStringLiteral("1"));
    EXPECT_EQ(HeaderText(form, "_NOMOSN_"), QStringLiteral("0312300000124000001"));
    EXPECT_EQ(form->Document->HeaderValue(QStringLiteral("_DATEOSN_")).toDate(), QDate(2024, 2, 5));
    // A kind already chosen is not overwritten.
    SetValue(form->Document->Header, "_IDDOG_", cds::Value(plain));
    form->ctRefChoiceFrameDogVExit();
    EXPECT_EQ(HeaderText(form, "_VIDOSN_"), QStringLiteral("1"));
    EXPECT_EQ(HeaderText(form, "_NOMOSN_"), QStringLiteral("0312300000124000001"));
    // A fresh request: a contract without a register number gives "договор" with its code.
    SetValue(form->Document->Header, "_VIDOSN_", cds::Value(QStringLiteral("0")));
    form->ctRefChoiceFrameDogVExit();
    EXPECT_EQ(HeaderText(form, "_VIDOSN_"), QStringLiteral("2"));
    EXPECT_EQ(HeaderText(form, "_NOMOSN_"), QStringLiteral("Д-8"));
    EXPECT_TRUE(form->VidOsnButtons->button(1)->isChecked());
}
TEST_F(TreasuryRequestsFb, TheRefundRequestTakesItsSourceOfFundsOnceAndItsBasisFromTheContract) { RefundRequest(*this); }
TEST_F(TreasuryRequestsDbf, TheRefundRequestTakesItsSourceOfFundsOnceAndItsBasisFromTheContract) { RefundRequest(*this); }

template <bool Dbf>
void Annulment(TreasuryRequests<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("АНН"));
    const int ls = t.Element(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("05"), QStringLiteral("Л/с 05"), entity);
    auto order = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 4, 1), QStringLiteral("314"), entity);
    SetValue(order->Header, "_IDLS_", cds::Value(ls));
    // The order has to be stored before its _ID_ is read, since the annulment refers to it by that
    // id.
    ASSERT_TRUE(order->ApplyDocument());
    const int orderId = RefIdOf(order->JournalValue(QStringLiteral("_ID_")));
    QPointer<TD2301DocForm> form = t.template NewForm<TD2301DocForm>(QStringLiteral("ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ"), entity);
    ASSERT_TRUE(form);
    EXPECT_FALSE(TabShown(form, QStringLiteral("Реквизиты заявки")));
    EXPECT_EQ(form->ctDocChoiceFrameDocOsn->DocKinds.size(), 3);
    SetValue(form->Document->JournalRecord, "_IDDOCOSN_", cds::Value(orderId));
    {
        // Answers the question raised by DocOsnChosen with No. The braces end this script before
        // the next one begins, so the two answers cannot mix.
        TScriptedMessageBoxes boxes({IDNO});
        form->DocOsnChosen();
    }
    // After No the type code stays empty although the order's id is already set in the journal.
    // The same call answered Yes then fills the type code, the number and the account.
    EXPECT_EQ(HeaderText(form, "_TIPZAV_"), QString());
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->DocOsnChosen();
    }
    EXPECT_EQ(HeaderText(form, "_TIPZAV_"), QStringLiteral("ZR"));
    EXPECT_EQ(HeaderText(form, "_NUMDOCOSN_"), QStringLiteral("314"));
    EXPECT_EQ(HeaderText(form, "_IDLS_"), QString::number(ls));
    // The annulment names no counterparty of its own.
    EXPECT_FALSE(form->SyncJournalRecord());
}
TEST_F(TreasuryRequestsFb, TheAnnulmentTakesTheAnnulledDocumentsNumberAndTypeCode) { Annulment(*this); }
TEST_F(TreasuryRequestsDbf, TheAnnulmentTakesTheAnnulledDocumentsNumberAndTypeCode) { Annulment(*this); }

template <bool Dbf>
void Registration(TreasuryRequests<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("РЕГ"));
    QPointer<TD2301DocForm> form = t.template NewForm<TD2301DocForm>(QStringLiteral("ГОСКОНТРАКТ_РЕГИСТРАЦИЯ"), entity);
    ASSERT_TRUE(form);
    EXPECT_FALSE(TabShown(form, QStringLiteral("Реквизиты заявки")));
    EXPECT_TRUE(!form->ctPanelGK->isHidden());
    // The panel is switched in the idle handler, so the test calls that handler itself instead of
    // waiting for the event loop. The click writes _TYPE_ at once, but the panel must not be
    // checked before this call.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctPanelIzm->isHidden());
    // "измененные" shows the change panel at the next idle moment; "первичные" hides it.
    form->TypeButtons->button(1)->click();
    EXPECT_EQ(HeaderText(form, "_TYPE_"), QStringLiteral("1"));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctPanelIzm->isHidden());
    form->TypeButtons->button(0)->click();
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctPanelIzm->isHidden());
    // The stored code is not the button's position: button 2 gives "14", whereas in the type group
    // button 1 gives "1".
    form->VidVbButtons->button(2)->click();
    EXPECT_EQ(HeaderText(form, "_VIDVB_"), QStringLiteral("14"));
}
TEST_F(TreasuryRequestsFb, TheRegistrationShowsTheChangePanelForChangedInformation) { Registration(*this); }
TEST_F(TreasuryRequestsDbf, TheRegistrationShowsTheChangePanelForChangedInformation) { Registration(*this); }

template <bool Dbf>
void Execution(TreasuryRequests<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ИСП"));
    QPointer<TD2302DocForm> form = t.template NewForm<TD2302DocForm>(QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"), entity);
    ASSERT_TRUE(form);
    EXPECT_FALSE(TabShown(form, QStringLiteral("Таблица")));
    // Both states are set by a click and then an idle call, beginning with the disabled one, so
    // the second pair of checks proves that the fields are really switched on.
    form->TypeButtons->button(0)->click();
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctDBMemoDescrPr->isEnabled());
    EXPECT_FALSE(form->CtDBEditSumOPL->isEnabled());
    form->TypeButtons->button(1)->click();
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctDBMemoDescrPr->isEnabled());
    EXPECT_TRUE(form->CtDBEditSumOPL->isEnabled());
    // The reason cannot run past its column.
    form->ctDBMemoDescrPr->setPlainText(QString(400, QLatin1Char('x')));
    // Of the 400 characters at most 250 may remain, and the header must equal what the editor
    // shows, so the text is cut in both places alike.
    EXPECT_LE(form->ctDBMemoDescrPr->toPlainText().size(), 250);
    EXPECT_EQ(HeaderText(form, "_DESCRPR_"), form->ctDBMemoDescrPr->toPlainText());
    // Typed while button 1 is still chosen, the state in which the sum field is enabled.
    Type(form, "CtDBEditSumOPL", QStringLiteral("5000"));
    EXPECT_DOUBLE_EQ(form->Document->HeaderValue(QStringLiteral("_SUMOPL_")).toDouble(), 5000);
}
TEST_F(TreasuryRequestsFb, TheExecutionTakesAReasonAndPaidSumOnlyForATermination) { Execution(*this); }
TEST_F(TreasuryRequestsDbf, TheExecutionTakesAReasonAndPaidSumOnlyForATermination) { Execution(*this); }
