// The bank documents end to end, on embedded Firebird and on a dBASE folder, in the commercial and
// in the budget configuration. A payment order to the tax office, a payment request, an acceptance
// and a bank statement with money coming in and going out are each typed into the form the
// document form factory makes, written, posted from the journal of documents (the entries are the
// ones written out below by hand: the header's for the orders, one per row for the statement, in
// the direction of the row; in the budget configuration with their budget codes and КОСГУ),
// printed (the filled book read back with xlrd) and unposted from the journal again.

#include "docforms/bank/uBankFormsRegistration.h"
#include "docforms/bank/uD0601DocForm.h"
#include "docforms/bank/uD0602DocForm.h"
#include "docforms/bank/uD0603DocForm.h"
#include "docforms/bank/uD0701DocForm.h"
#include "docforms/bank/uSetKBKForm.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tFormsPosting.h"
#include "tScreenshots.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "windows/settlements/uRegisterKAGSverkaForm.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;

namespace {

using TSide = TPostingSide;

template <bool Dbf>
class BankEndToEnd : public TEndToEndSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TEndToEndSuite<Dbf>::SetUp();
        RegisterBankForms();
    }

public:
    // A business operation of the kind with its entry templates: (level, formula, debit, credit).
    struct TTemplate
    {
        const char* Level;
        const char* Formula;
        const char* Debit;
        const char* Credit;
    };
    // `more`: further columns of the operation.
    int Operation(const QString& kind, const QString& name, std::initializer_list<TTemplate> templates, QVariantMap more = {})
    {
        auto& host = this->Host();
        more.insert(QStringLiteral("OWNER_"), host.KindId(kind));
        more.insert(QStringLiteral("DESCR_"), name);
        more.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
        more.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        // An operation of the mode in use: budget mode offers only its own.
        if (!more.contains(QStringLiteral("ISBUDJET_")))
            more.insert(QStringLiteral("ISBUDJET_"), host.BudgetModeOn ? QStringLiteral("1") : QStringLiteral("0"));
        const int id = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), more);
        for (const TTemplate& t : templates)
            host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), id},
                                                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                {QStringLiteral("DESCR_"), name},
                                                                {QStringLiteral("ISLOCAL_"), QString::fromLatin1(t.Level)},
                                                                {QStringLiteral("ALGORITM_"), QString::fromUtf8(t.Formula)},
                                                                {QStringLiteral("SHACCDT_"), QString::fromUtf8(t.Debit)},
                                                                {QStringLiteral("SHACCCT_"), QString::fromUtf8(t.Credit)}});
        return id;
    }
    int Bank()
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.БАНКИ"), {{QStringLiteral("DESCR_"), QStringLiteral("ПАО Банк")},
                                                                       {QStringLiteral("TOWN_"), QStringLiteral("г. Тверь")},
                                                                       {QStringLiteral("CORRST_"), QStringLiteral("30101810000000000700")},
                                                                       {QStringLiteral("BIK_"), QStringLiteral("042809700")},
                                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // The organisation's account with its number and the payer's block.
    int OwnAccount(const QString& number)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                   {{QStringLiteral("STHET_"), number}, {QStringLiteral("IDBANK_"), Bank()},
                                    {QStringLiteral("INN_"), QStringLiteral("6900000001")}, {QStringLiteral("KPP_"), QStringLiteral("690001001")},
                                    {QStringLiteral("IDURL_"), this->Entity}, {QStringLiteral("DESCR_"), QStringLiteral("Основной р/с ") + number},
                                    {QStringLiteral("MEMOKAG_"), QStringLiteral("ООО \"Ромашка\"")},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // An item of the cash flow (the second analytic of the bank account).
    int CashFlowItem()
    {
        return this->Element(QStringLiteral("СПРАВОЧНИК.ДВИЖЕНИЕ_ДЕН_СРЕДСТВ"), QStringLiteral("ДДС"), QStringLiteral("Расчеты с контрагентами"));
    }
    int Contract(int party)
    {
        return this->Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("Д-%1").arg(party), QStringLiteral("Договор %1").arg(party),
                             {{QStringLiteral("IDKAG_"), party}, {QStringLiteral("IDURL_"), this->Entity}});
    }
    // The bank side and the counter side of a document in the configuration's mode: in the
    // commercial chart the bank account 51 with the own account and the cash-flow item, the
    // counter account with its two analytics; in the budget chart the bank account 201.11.2 with
    // its КБК and КОСГУ, the counter account with КБК, КОСГУ, counterparty and contract.
    void Accounts(TDnDataSet* set, const TSide& bank, const TSide& counter)
    {
        SetSide(set, "BS", bank);
        SetSide(set, "KS", counter);
    }
    TSide BankSide(int own) { return {QStringLiteral("51"), {own, CashFlowItem()}}; }
    // A side in the budget chart (BudgetSide).
    TSide Budget(const char* code, bool debit, int kbk, QList<int> rest = {})
    {
        return BudgetSide(this->Host(), code, debit, kbk, std::move(rest));
    }
    // A counterparty and its account (number, the recipient's block).
    int Party(const QString& name, const QString& inn, int* account, const QString& number)
    {
        const int party = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                              {{QStringLiteral("DESCR_"), name}, {QStringLiteral("INN_"), inn},
                                               {QStringLiteral("KPP_"), QStringLiteral("770101001")},
                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        *account = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"),
                                       {{QStringLiteral("STHET_"), number}, {QStringLiteral("IDBANK_"), Bank()},
                                        {QStringLiteral("IDKAG_"), party}, {QStringLiteral("DESCR_"), QStringLiteral("р/с ") + number},
                                        {QStringLiteral("MEMOKAG_"), name}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        return party;
    }
};

using BankEndToEndFb = BankEndToEnd<false>;
using BankEndToEndDbf = BankEndToEnd<true>;

// A document of the kind made by the document form factory, typed by `type` after the number,
// the date, the legal entity and the operation, and written with "OK"; the journal record's id.
template <typename Form, typename T>
int TypeAndWrite(T& t, const QString& kind, const QString& number, int operation, const std::function<void(Form*)>& type)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    {
        TScriptedMessageBoxes unexpected;
        const bool opened = OpenDocumentForm(new TDocument(nullptr, kind, 0, true, false), domNew);
        for (const auto& a : unexpected.Asked())
            ADD_FAILURE() << "asked: " << a.Text.toStdString();
        if (!opened) {
            ADD_FAILURE() << "the form did not open";
            return 0;
        }
    }
    QPointer<Form> form = LastOf<Form>(before);
    if (!form) {
        ADD_FAILURE() << "not the kind's form";
        return 0;
    }
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(journal, "_IDURL_", cds::Value(t.Entity));
    Type(form, "ctDBEditDocNum", number);
    Type(form, "ctDBEditDocDate", QStringLiteral("14.05.2024"));
    SetValue(journal, "_IDHOPER_", cds::Value(operation));
    form->ApplicationEvents1Idle();
    type(form);
    form->ApplicationEvents1Idle();
    if (!Press(form, "ctBitBtnOK")) {
        ADD_FAILURE() << "not written";
        return 0;
    }
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    delete form.data();
    return id;
}

// The document printed through the template chosen: from the form's "Печать документа", or, for
// the statement whose form has no print command, from the journal of documents; the printed
// sheet's rows.
template <typename T>
QStringList PrintDocument(T& t, const QString& kind, int id, const char* templateName, bool fromJournal)
{
    t.PrintTemplate = QString::fromUtf8(templateName);
    QPointer<TCustomDocumentForm> form;
    QPointer<TJournalDocForm> journal;
    QAction* print = nullptr;
    if (fromJournal) {
        journal = JournalOn(id);
        if (!journal)
            return {QStringLiteral("the journal did not open on the document")};
        print = journal->cmdPrint;
    } else {
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(new TDocument(nullptr, kind, id, true, false), domEdit))
            return {QStringLiteral("the form did not open")};
        form = LastOf<TCustomDocumentForm>(before);
        if (!form)
            return {QStringLiteral("no document form")};
        form->ApplicationEvents1Idle();
        for (QAction* a : form->findChildren<QAction*>())
            if (a->text() == QStringLiteral("Печать документа"))
                print = a;
    }
    const QStringList rows = PrintedRows(print, t.Forms.path(), QString::fromUtf8(templateName), t.Offered);
    delete form.data();
    delete journal.data();
    return rows;
}

// The printed lines that contain none of the expected texts are left out; the expected texts
// that no printed line contains are listed.
QStringList Missing(const QStringList& printed, const QStringList& expected)
{
    QStringList missing;
    for (const QString& e : expected) {
        bool found = false;
        for (const QString& line : printed)
            found = found || line.contains(e);
        if (!found)
            missing << e;
    }
    return missing;
}

// Posted from the journal with the entries expected (with their analytics in the budget
// configuration), printed with the lines expected, unposted.
template <typename T>
void PostPrintUnpost(T& t, const QString& kind, int id, const QStringList& entries, const char* templateName, bool fromJournal,
                     const QStringList& printedTexts)
{
    ASSERT_GT(id, 0);
    EXPECT_TRUE(EntriesOf(id).isEmpty()) << "no entries before posting";
    PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
    EXPECT_EQ((t.Host().BudgetModeOn ? EntriesWithIdsOf(id) : EntriesOf(id)).join(QLatin1Char('\n')).toStdString(), entries.join(QLatin1Char('\n')).toStdString());
    const QStringList printed = PrintDocument(t, kind, id, templateName, fromJournal);
    EXPECT_EQ(Missing(printed, printedTexts).join(QLatin1Char('\n')).toStdString(), "") << printed.join(QLatin1Char('\n')).toStdString();
    PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
    EXPECT_TRUE(EntriesOf(id).isEmpty()) << EntriesOf(id).join(QLatin1Char('\n')).toStdString();
}

// A tax payment order: the recipient and his account, the own account, the sum, the tax block and
// the purpose typed; stored as typed (the empty tax requisites as "0"). Outside budget mode the
// budget obligation, the extra classification and the cash-expense request page are not shown; in
// budget mode the obligation gives the bank side its КБК and КОСГУ, a financing month out of range
// is refused with the rest kept, and the cash-expense request page takes the contract.
template <bool Dbf>
void TaxPaymentOrder(BankEndToEnd<Dbf>& t, bool budget)
{
    const auto mode = BudgetModeIf(budget, t.Host());
    ASSERT_TRUE(!mode || mode->Ok);
    auto& host = t.Host();
    static int serial = 0;
    const QString n = QString::number(++serial) + (Dbf ? QStringLiteral("д") : QStringLiteral("ф")) + (budget ? QStringLiteral("б") : QString());
    int partyAccount = 0;
    const int party = t.Party(QStringLiteral("УФК по Тверской области (ИФНС ") + n + QLatin1Char(')'), QStringLiteral("6950000001"),
                              &partyAccount, QStringLiteral("03100643000000013600"));
    const int own = t.OwnAccount(QStringLiteral("40702810000000000001"));
    const int contract = t.Contract(party);
    const QString name = QStringLiteral("Уплата налога ") + n;
    const int operation = t.Operation(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), name, {{"0", "ДОК.СУМ.", "КСчЗЧ", "СчЗЧ"}});
    const int tax = t.Element(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), QStringLiteral("НП-") + n, QStringLiteral("Налог на прибыль ") + n);
    const int kbk = budget ? host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode()) : 0;
    // The bank side: in budget mode its КБК and КОСГУ come from the budget obligation.
    const TSide bank = budget ? t.Budget("201.11.2", false, kbk) : t.BankSide(own);
    const TSide counter = budget ? t.Budget("303.04.2", true, kbk) : TSide{QStringLiteral("68.04"), {tax}};
    const int obligation = budget ? t.Element(QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"), QStringLiteral("БО-") + n,
                                              QStringLiteral("Обязательство ") + n,
                                              {{QStringLiteral("IDKBK_"), kbk}, {QStringLiteral("IDKOSGU_"), bank.Analytics.value(1)},
                                               {QStringLiteral("OWNER_"), t.Entity}})
                                  : 0;
    const int extra = budget ? host.BudgetArticle(QStringLiteral("226")) : 0;
    const QString purpose = budget ? QStringLiteral("НДС за 1 квартал 2024 г.") : QStringLiteral("Налог на прибыль за 1 квартал 2024 г.");
    const QString taxCode = budget ? QStringLiteral("18210301000011000110") : QStringLiteral("18210101011011000110");
    const int id = TypeAndWrite<TD0601DocForm>(t, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("ПП-") + n, operation, [&](TD0601DocForm* form) {
        TDnDataSet* header = form->Document->Header;
        form->ctRefChoiceFrameKAG->TakeFoundElement(party);
        form->ctRefChoiceFrameKAGExit();
        form->ctRefChoiceFrameKAGLS->TakeFoundElement(partyAccount);
        SetValue(header, "_IDLS_", cds::Value(own));
        SetValue(header, "_IDDOG_", cds::Value(contract));
        t.Accounts(header, budget ? TSide{bank.Code, {}} : bank, counter);
        SetValue(header, "_VIDPL_", cds::Value(QStringLiteral("0")));
        SetValue(form->Document->JournalRecord, "_DOCSUM_", cds::Value(12500.75));
        SetValue(form->Document->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
        form->ShowValues();
        form->ctPageControl->setCurrentWidget(form->ctTabSheetPP);
        form->ApplicationEvents1Idle();
        if (!form->ctDBCheckBoxIsNalog->isChecked())
            form->ctDBCheckBoxIsNalog->click();
        form->ApplicationEvents1Idle();
        EXPECT_TRUE(form->ctGroupBoxNalog->isEnabled());
        Type(form, "ctDBEditStatus", QStringLiteral("01"));
        Type(form, "ctDBEditKBK", taxCode);
        Type(form, "ctDBEditOKTMO", QStringLiteral("28701000"));
        Type(form, "ctDBEditOsnovan", QStringLiteral("ТП"));
        Type(form, "ctDBEditPeriodDay", QStringLiteral("КВ"));
        Type(form, "ctDBEditPeriodMonth", QStringLiteral("01"));
        Type(form, "ctDBEditPeriodYear", QStringLiteral("2024"));
        form->ctMemoNaznPl->setPlainText(purpose);
        form->ctMemoNaznPlExit();
        // A declaration date not given shows empty, not as the zero date.
        form->ShowValues();
        EXPECT_EQ(form->ctDBEditDeclDate->text(), QString());
        // Where pictures are asked for: the order's requisites and the code builder beside them.
        if (!budget && !Dbf && !ScreenshotFolder().isEmpty()) {
            form->resize(900, 640);
            form->cmdSetKBKExecute();
            QPointer<TSetKBKForm> builder = form->KbkBuilder;
            EXPECT_TRUE(builder);
            if (builder) {
                EXPECT_TRUE(SaveScreenshot({form, builder.data()}, QStringLiteral("bankforms-tax-order-and-code-builder.png")));
                builder->cmdCloseExecute();
                QApplication::processEvents();
            }
            EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_KBK_"))), taxCode) << "the builder closed hands nothing";
        }
        form->ctPageControl->setCurrentIndex(0);
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->ctGroupBoxBO->isVisibleTo(form), budget);
        EXPECT_EQ(form->ctPanelDopKOSGU->isVisibleTo(form), budget);
        EXPECT_EQ(form->ctTabSheetBudg != nullptr, budget) << "the cash-expense request page";
        if (!budget)
            return;
        // The obligation gives the bank side its budget code and КОСГУ.
        form->ctRefChoiceFrameBO->TakeFoundElement(obligation);
        form->ctRefChoiceFrameBOExit();
        EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL1BS_"))), kbk);
        EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL2BS_"))), bank.Analytics.value(1));
        // A month out of range is refused and emptied; nothing else typed is lost.
        Type(form, "ctDBEditBOMonth", QStringLiteral("13"));
        {
            TScriptedMessageBoxes answers({IDOK});
            EXPECT_FALSE(form->ctDBEditBOMonthExit());
            ASSERT_EQ(answers.Asked().size(), 1u);
            EXPECT_EQ(answers.Asked().front().Text, QStringLiteral("Неверно указан месяц!"));
        }
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_BOMONTH_"))), QStringLiteral("0"));
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_KBK_"))), taxCode);
        EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDBO_"))), obligation);
        Type(form, "ctDBEditBOMonth", QStringLiteral("05"));
        EXPECT_TRUE(form->ctDBEditBOMonthExit());
        SetValue(header, "_IDDOPCODE_", cds::Value(extra));
        // The cash-expense request page takes the limit date and the contract as its basis.
        form->ctPageControl->setCurrentWidget(form->ctTabSheetBudg);
        form->ApplicationEvents1Idle();
        form->ctPageControl->setCurrentIndex(0);
    });
    ASSERT_GT(id, 0);
    {
        TDocument stored(nullptr, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), id, false, false);
        ASSERT_TRUE(stored.Loaded);
        auto h = [&](const char* key) { return FormText(stored.HeaderValue(QString::fromLatin1(key))); };
        EXPECT_EQ(RefIdOf(stored.HeaderValue(QStringLiteral("_IDKAG_"))), party);
        EXPECT_EQ(RefIdOf(stored.HeaderValue(QStringLiteral("_IDKAGLS_"))), partyAccount);
        EXPECT_EQ(h("_KBK_"), taxCode);
        EXPECT_EQ(h("_STATUS_"), QStringLiteral("01"));
        EXPECT_EQ(h("_OKTMO_"), QStringLiteral("28701000"));
        EXPECT_EQ(h("_OKATO_"), QStringLiteral("0")) << "an empty tax requisite is stored as 0";
        EXPECT_EQ(h("_DECLNUM_"), QStringLiteral("0"));
        EXPECT_EQ(h("_NAZNPL01_"), purpose);
        if (budget) {
            EXPECT_EQ(RefIdOf(stored.HeaderValue(QStringLiteral("_IDBO_"))), obligation);
            EXPECT_EQ(h("_BOMONTH_"), QStringLiteral("05"));
            EXPECT_EQ(RefIdOf(stored.HeaderValue(QStringLiteral("_IDDOPCODE_"))), extra);
            EXPECT_EQ(stored.HeaderValue(QStringLiteral("_DATEISP_")).toDate(), QDate(2024, 5, 14));
            EXPECT_EQ(h("_VIDOSN_"), QStringLiteral("2")) << "a contract not in the register of state contracts";
            EXPECT_EQ(h("_NOMOSN_"), QStringLiteral("Д-%1").arg(party));
        }
    }
    const QString sum = QStringLiteral("12500.75");
    PostPrintUnpost(t, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), id, {EntryText(budget, counter, bank, sum, name)}, "ПП_0401060", false,
                    {QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № ПП-") + n, QStringLiteral("Двенадцать тысяч пятьсот рублей 75 копеек"),
                     QStringLiteral("12500-75"), QStringLiteral("ИНН 6900000001"), QStringLiteral("ООО \"Ромашка\""),
                     QStringLiteral("УФК по Тверской области (ИФНС ") + n, QStringLiteral("03100643000000013600"),
                     taxCode + QStringLiteral("|28701000|ТП|"), QStringLiteral("КВ.01.2024"), purpose});
}
TEST_F(BankEndToEndFb, ATaxPaymentOrderIsTypedPostedPrintedAndUnposted) { TaxPaymentOrder(*this, false); }
TEST_F(BankEndToEndDbf, ATaxPaymentOrderIsTypedPostedPrintedAndUnposted) { TaxPaymentOrder(*this, false); }
TEST_F(BankEndToEndFb, ABudgetTaxPaymentOrderIsTypedPostedPrintedAndUnposted) { TaxPaymentOrder(*this, true); }
TEST_F(BankEndToEndDbf, ABudgetTaxPaymentOrderIsTypedPostedPrintedAndUnposted) { TaxPaymentOrder(*this, true); }

// A payment request with acceptance: the payer and his account, the own account, the sum, the
// acceptance term and the purpose in its parts.
template <bool Dbf>
void PaymentRequest(BankEndToEnd<Dbf>& t, bool budget)
{
    const auto mode = BudgetModeIf(budget, t.Host());
    ASSERT_TRUE(!mode || mode->Ok);
    static int serial = 0;
    const QString n = QString::number(++serial) + (Dbf ? QStringLiteral("д") : QStringLiteral("ф")) + (budget ? QStringLiteral("б") : QString());
    int partyAccount = 0;
    const int party = t.Party(QStringLiteral("АО \"Покупатель ") + n + QLatin1Char('"'), QStringLiteral("7700000002"), &partyAccount,
                              QStringLiteral("40702810000000000002"));
    const int own = t.OwnAccount(QStringLiteral("40702810000000000001"));
    const QString name = QStringLiteral("Требование покупателю ") + n;
    const int operation = t.Operation(QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"), name, {{"0", "ДОК.СУМ.", "СчЗЧ", "КСчЗЧ"}});
    const int contract = t.Contract(party);
    // Money in: the bank against the buyer's debt (in budget mode under the income code).
    const int kbk = budget ? t.Host().BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode()) : 0;
    const TSide bank = budget ? t.Budget("201.11.2", true, kbk) : t.BankSide(own);
    const TSide counter = budget ? t.Budget("205.31.2", false, kbk, {party, contract}) : TSide{QStringLiteral("62.01"), {party, contract}};
    const int id = TypeAndWrite<TD0602DocForm>(t, QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"), QStringLiteral("ТР-") + n, operation,
                                               [&](TD0602DocForm* form) {
        TDnDataSet* header = form->Document->Header;
        SetValue(header, "_IDKAG_", cds::Value(party));
        SetValue(header, "_IDKAGLS_", cds::Value(partyAccount));
        SetValue(header, "_IDLS_", cds::Value(own));
        t.Accounts(header, bank, counter);
        SetValue(form->Document->JournalRecord, "_DOCSUM_", cds::Value(3400.0));
        form->ShowValues();
        form->ApplicationEvents1Idle();
        form->ctDBCheckBoxAccept->click();
        form->ApplicationEvents1Idle();
        EXPECT_TRUE(form->ctDBEditAcceptSr->isEnabled());
        Type(form, "ctDBEditAcceptSr", QStringLiteral("5"));
        form->ctMemoNaznPl->setPlainText(QStringLiteral("Оплата поставленного товара по накладной 14"));
        form->ctMemoNaznPlExit();
    });
    ASSERT_GT(id, 0);
    {
        TDocument stored(nullptr, QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"), id, false, false);
        ASSERT_TRUE(stored.Loaded);
        EXPECT_EQ(FormText(stored.HeaderValue(QStringLiteral("_ACCEPT_"))), QStringLiteral("1"));
        EXPECT_EQ(FormText(stored.HeaderValue(QStringLiteral("_ACCEPTSR_"))).toDouble(), 5);
        EXPECT_EQ(FormText(stored.HeaderValue(QStringLiteral("_NAZNPL01_"))), QStringLiteral("Оплата поставленного товара по накладной 14"));
    }
    PostPrintUnpost(t, QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"), id, {EntryText(budget, bank, counter, QStringLiteral("3400.00"), name)}, "ПТ_0401061",
                    false,
                    {QStringLiteral("ТР-") + n, QStringLiteral("Три тысячи четыреста рублей 00 копеек"), QStringLiteral("С акцептом"),
                     QStringLiteral("Покупатель ") + n, QStringLiteral("40702810000000000002"), QStringLiteral("ООО \"Ромашка\""),
                     QStringLiteral("Оплата поставленного товара по накладной 14")});
}
TEST_F(BankEndToEndFb, APaymentRequestIsTypedPostedPrintedAndUnposted) { PaymentRequest(*this, false); }
TEST_F(BankEndToEndDbf, APaymentRequestIsTypedPostedPrintedAndUnposted) { PaymentRequest(*this, false); }
TEST_F(BankEndToEndFb, ABudgetPaymentRequestIsTypedPostedPrintedAndUnposted) { PaymentRequest(*this, true); }
TEST_F(BankEndToEndDbf, ABudgetPaymentRequestIsTypedPostedPrintedAndUnposted) { PaymentRequest(*this, true); }

// An acceptance in part: the request's number and sum, the accepted sum; the refused sum and the
// document's sum follow.
template <bool Dbf>
void Acceptance(BankEndToEnd<Dbf>& t, bool budget)
{
    const auto mode = BudgetModeIf(budget, t.Host());
    ASSERT_TRUE(!mode || mode->Ok);
    static int serial = 0;
    const QString n = QString::number(++serial) + (Dbf ? QStringLiteral("д") : QStringLiteral("ф")) + (budget ? QStringLiteral("б") : QString());
    int partyAccount = 0;
    const int party = t.Party(QStringLiteral("ООО \"Энергосбыт ") + n + QLatin1Char('"'), QStringLiteral("6900000077"), &partyAccount,
                              QStringLiteral("40702810000000000077"));
    const int own = t.OwnAccount(QStringLiteral("40702810000000000001"));
    const QString name = QStringLiteral("Акцепт требования ") + n;
    const int operation = t.Operation(QStringLiteral("АКЦЕПТ"), name, {{"0", "ДОК.СУМ.", "КСчЗЧ", "СчЗЧ"}});
    const int contract = t.Contract(party);
    // Money out: the supplier's claim against the bank (in budget mode under the expense code).
    const int kbk = budget ? t.Host().BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode()) : 0;
    const TSide bank = budget ? t.Budget("201.11.2", false, kbk) : t.BankSide(own);
    const TSide counter = budget ? t.Budget("302.34.2", true, kbk, {party, contract}) : TSide{QStringLiteral("60.01"), {party, contract}};
    const int id = TypeAndWrite<TD0603DocForm>(t, QStringLiteral("АКЦЕПТ"), QStringLiteral("А-") + n, operation, [&](TD0603DocForm* form) {
        TDnDataSet* header = form->Document->Header;
        SetValue(header, "_IDKAG_", cds::Value(party));
        SetValue(header, "_IDKAGLS_", cds::Value(partyAccount));
        SetValue(header, "_IDLS_", cds::Value(own));
        t.Accounts(header, bank, counter);
        SetValue(header, "_ISACCEPT_", cds::Value(QStringLiteral("0")));
        SetValue(header, "_NOMOSN_", cds::Value(QStringLiteral("77")));
        SetValue(header, "_PPSUM_", cds::Value(1000.0));
        SetValue(header, "_YESSUM_", cds::Value(640.0));
        form->ShowValues();
        form->ctDBEditYesSumExit();
    });
    ASSERT_GT(id, 0);
    {
        TDocument stored(nullptr, QStringLiteral("АКЦЕПТ"), id, false, false);
        ASSERT_TRUE(stored.Loaded);
        EXPECT_DOUBLE_EQ(stored.HeaderValue(QStringLiteral("_NOSUM_")).toDouble(), 360);
        EXPECT_DOUBLE_EQ(stored.JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 640);
    }
    PostPrintUnpost(t, QStringLiteral("АКЦЕПТ"), id, {EntryText(budget, counter, bank, QStringLiteral("640.00"), name)}, "АКЦЕПТ", false,
                    {QStringLiteral("ЗАЯВЛЕНИЕ № А-") + n, QStringLiteral("По требованию № 77"), QStringLiteral("Акцептуем сумму|640.00"),
                     QStringLiteral("Энергосбыт ") + n, QStringLiteral("ООО \"Ромашка\"")});
}
TEST_F(BankEndToEndFb, AnAcceptanceIsTypedPostedPrintedAndUnposted) { Acceptance(*this, false); }
TEST_F(BankEndToEndDbf, AnAcceptanceIsTypedPostedPrintedAndUnposted) { Acceptance(*this, false); }
TEST_F(BankEndToEndFb, ABudgetAcceptanceIsTypedPostedPrintedAndUnposted) { Acceptance(*this, true); }
TEST_F(BankEndToEndDbf, ABudgetAcceptanceIsTypedPostedPrintedAndUnposted) { Acceptance(*this, true); }

// A statement of one day: money in from a buyer and out to a supplier, each row typed on the row
// page with its sub-operation; the header's totals from the rows; each row posts in its own
// direction; the statement prints its "Заголовок".
template <bool Dbf>
void Statement(BankEndToEnd<Dbf>& t, bool budget)
{
    const auto mode = BudgetModeIf(budget, t.Host());
    ASSERT_TRUE(!mode || mode->Ok);
    static int serial = 0;
    const QString n = QString::number(++serial) + (Dbf ? QStringLiteral("д") : QStringLiteral("ф")) + (budget ? QStringLiteral("б") : QString());
    int buyerAccount = 0, supplierAccount = 0;
    const int buyer = t.Party(QStringLiteral("АО \"Покупатель ") + n + QLatin1Char('"'), QStringLiteral("7700000002"), &buyerAccount,
                              QStringLiteral("40702810000000000002"));
    const int supplier = t.Party(QStringLiteral("ООО \"Поставщик ") + n + QLatin1Char('"'), QStringLiteral("7700000003"), &supplierAccount,
                                 QStringLiteral("40702810000000000003"));
    const int own = t.OwnAccount(QStringLiteral("40702810000000000009"));
    const QString name = QStringLiteral("Выписка ") + n;
    // Money in: the bank (the row's account) against the buyer; money out: the supplier against the bank.
    const int operation = t.Operation(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), name,
                                      {{"1", "IIF(КРЕДИТ.,0,ДОК.СУМ.)", "СчТЧ", "КСчТЧ"}, {"1", "IIF(КРЕДИТ.,ДОК.СУМ.,0)", "КСчТЧ", "СчТЧ"}});
    auto sub = [&](const QString& descr, bool outgoing) {
        return t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"),
                               {{QStringLiteral("OWNER_"), operation}, {QStringLiteral("DESCR_"), descr},
                                {QStringLiteral("ISCREDIT_"), outgoing ? QStringLiteral("1") : QStringLiteral("0")}});
    };
    const int incoming = sub(QStringLiteral("Поступление от покупателя"), false);
    const int outgoing = sub(QStringLiteral("Оплата поставщику"), true);
    const int buyerContract = t.Contract(buyer), supplierContract = t.Contract(supplier);
    auto& host = t.Host();
    const int income = budget ? host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode()) : 0;
    const int expense = budget ? host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode()) : 0;
    const TSide bankIn = budget ? t.Budget("201.11.2", true, income) : t.BankSide(own);
    const TSide bankOut = budget ? t.Budget("201.11.2", false, expense) : t.BankSide(own);
    const TSide fromBuyer = budget ? t.Budget("205.31.2", false, income, {buyer, buyerContract})
                                   : TSide{QStringLiteral("62.01"), {buyer, buyerContract}};
    const TSide toSupplier = budget ? t.Budget("302.34.2", true, expense, {supplier, supplierContract})
                                    : TSide{QStringLiteral("60.01"), {supplier, supplierContract}};
    const int id = TypeAndWrite<TD0701DocForm>(t, QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QStringLiteral("В-") + n, operation,
                                               [&](TD0701DocForm* form) {
        SetValue(form->Document->Header, "_IDLS_", cds::Value(own));
        TDnDataSet* rows = form->Document->Rows;
        struct
        {
            int Sub, Party;
            const char* Sum;
            const TSide& Bank;
            const TSide& Counter;
        } typed[] = {{incoming, buyer, "15000.40", bankIn, fromBuyer}, {outgoing, supplier, "4200", bankOut, toSupplier}};
        for (const auto& r : typed) {
            NewRow(form);
            form->ctPageControl->setCurrentIndex(form->RowPageIndex);
            form->ApplicationEvents1Idle();
            SetValue(rows, "_IDPOPER_", cds::Value(r.Sub));
            form->POperChanged(false);
            form->ctRefChoiceFrameKAG->TakeFoundElement(r.Party);
            t.Accounts(rows, r.Bank, r.Counter);
            Type(form, "ctDBEditEltSum", QString::fromLatin1(r.Sum));
        }
        // Moving between rows re-applies each row's sub-operation (the КОСГУ sides of the row's
        // frames follow its direction) once the move has settled.
        form->cmdCustomPriorExecute();
        static_cast<void>(QTest::qWaitFor([&] { return form->ctAnalitFrameEltKS->KOSGUSide == QStringLiteral("0"); }, 5000));
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_"))), incoming);
        EXPECT_EQ(form->ctAnalitFrameEltKS->KOSGUSide, QStringLiteral("0"));
        form->cmdCustomNextExecute();
        static_cast<void>(QTest::qWaitFor([&] { return form->ctAnalitFrameEltKS->KOSGUSide == QStringLiteral("1"); }, 5000));
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_"))), outgoing);
        EXPECT_EQ(form->ctAnalitFrameEltKS->KOSGUSide, QStringLiteral("1"));
        form->ctPageControl->setCurrentIndex(form->GridPageIndex);
        form->ApplicationEvents1Idle();
        form->cmdCheckSumInDocumentExecute();
        EXPECT_EQ(form->RowIconAt(0), QStringLiteral("ENTRIES"));
        EXPECT_EQ(form->RowIconAt(1), QStringLiteral("ENTRIESBYHAND"));
    });
    ASSERT_GT(id, 0);
    {
        TDocument stored(nullptr, QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), id, false, false);
        ASSERT_TRUE(stored.Loaded);
        EXPECT_DOUBLE_EQ(stored.HeaderValue(QStringLiteral("_DTSUM_")).toDouble(), 15000.40);
        EXPECT_DOUBLE_EQ(stored.HeaderValue(QStringLiteral("_CTSUM_")).toDouble(), 4200);
        EXPECT_EQ(RefIdOf(stored.JournalValue(QStringLiteral("_IDKAG_"))), buyer) << "the journal's counterparty from the rows";
        ASSERT_EQ(stored.Rows->RecordCount(), 2);
    }
    PostPrintUnpost(t, QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), id,
                    {EntryText(budget, bankIn, fromBuyer, QStringLiteral("15000.40"), name),
                     EntryText(budget, toSupplier, bankOut, QStringLiteral("4200.00"), name)},
                    "БАНКОВСКАЯ_ВЫПИСКА",
                    true,
                    {QStringLiteral("ВЫПИСКА ИЗ ЛИЦЕВОГО СЧЕТА № В-") + n, QStringLiteral("за 14 мая 2024"),
                     QStringLiteral("Счет №|40702810000000000009"), QStringLiteral("Владелец счета|ООО \"Ромашка\""),
                     QStringLiteral("Итого обороты за день||15000.40|4200.00"),
                     QStringLiteral("Поступило прописью|Пятнадцать тысяч рублей 40 копеек"),
                     QStringLiteral("Списано прописью|Четыре тысячи двести рублей 00 копеек")});
}
TEST_F(BankEndToEndFb, AStatementIsTypedPostedByRowPrintedAndUnposted) { Statement(*this, false); }
TEST_F(BankEndToEndDbf, AStatementIsTypedPostedByRowPrintedAndUnposted) { Statement(*this, false); }
TEST_F(BankEndToEndFb, ABudgetStatementIsTypedPostedByRowPrintedAndUnposted) { Statement(*this, true); }
TEST_F(BankEndToEndDbf, ABudgetStatementIsTypedPostedByRowPrintedAndUnposted) { Statement(*this, true); }

// A delivery from the supplier, its rows under the contracts given, written and posted from the
// journal (41.01 > 60.01 by counterparty and contract per row); the journal record's id (0 with a
// failure).
template <bool Dbf>
int PostedDelivery(BankEndToEnd<Dbf>& t, const QString& n, int supplier, const QList<QPair<int, double>>& rows)
{
    const int delivery = t.Host().AddRowEntryOperation(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("Поставка ") + n,
                                                       QStringLiteral("ДОК.СУМ."));
    auto receipt = NewDocument(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QDate(2024, 5, 2), QStringLiteral("Н-") + n, t.Entity);
    if (!receipt->Loaded) {
        ADD_FAILURE() << "the delivery did not load";
        return 0;
    }
    double total = 0;
    for (const auto& r : rows)
        total += r.second;
    SetValue(receipt->JournalRecord, "_IDHOPER_", cds::Value(delivery));
    SetValue(receipt->JournalRecord, "_IDKAG_", cds::Value(supplier));
    SetValue(receipt->JournalRecord, "_DOCSUM_", cds::Value(total));
    SetValue(receipt->Header, "_IDKAG_", cds::Value(supplier));
    SetValue(receipt->Header, "_IDSCLAD_", cds::Value(t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("С-") + n,
                                                                QStringLiteral("Склад ") + n)));
    // The header names the supplier's account and the first contract (what a payment order takes).
    SetSide(receipt->Header, "KS", {QStringLiteral("60.01"), {supplier, rows.value(0).first}});
    SetValue(receipt->Header, "_IDDOG_", cds::Value(rows.value(0).first));
    int npp = 0;
    for (const auto& [contract, sum] : rows) {
        AddRow(*receipt, ++npp, sum, 1, 0);
        SetSide(receipt->Rows, "BS", {QStringLiteral("41.01"), {}});
        SetSide(receipt->Rows, "KS", {QStringLiteral("60.01"), {supplier, contract}});
    }
    if (!receipt->ApplyDocument()) {
        ADD_FAILURE() << "the delivery was not written";
        return 0;
    }
    const int id = RefIdOf(receipt->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    receipt.reset();
    PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
    EXPECT_EQ(EntriesOf(id).size(), rows.size()) << EntriesOf(id).join(QLatin1Char('\n')).toStdString();
    return id;
}

// What the organisation owes a supplier under two contracts, posted; a statement row paying the
// supplier opens the reconciliation act ("Акт сверки") and the register of settlements ("Расчеты"), the amounts to pay are typed there and
// "В документ" sends them back: the row takes the first settlement and a row like it is added for
// the second, each with its contract; written, the statement posts one entry per row.
template <bool Dbf>
void StatementFromSettlements(BankEndToEnd<Dbf>& t)
{
    TRegisterKAGForm::Register();
    TRegisterKAGSverkaForm::Register();
    static int serial = 0;
    const QString n = QString::number(++serial) + (Dbf ? QStringLiteral("д") : QStringLiteral("ф"));
    int supplierAccount = 0;
    const int supplier = t.Party(QStringLiteral("ООО \"Поставщик по договорам ") + n + QLatin1Char('"'), QStringLiteral("7700000004"),
                                 &supplierAccount, QStringLiteral("40702810000000000004"));
    const int own = t.OwnAccount(QStringLiteral("40702810000000000019"));
    const int first = t.Contract(supplier);
    const int second = t.Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("Д2-%1").arg(supplier), QStringLiteral("Договор 2"),
                                 {{QStringLiteral("IDKAG_"), supplier}, {QStringLiteral("IDURL_"), t.Entity}});
    // Two deliveries under the two contracts, posted: the debts to pay.
    const int receiptId = PostedDelivery(t, n, supplier, {{first, 500.0}, {second, 250.5}});
    ASSERT_GT(receiptId, 0);

    const QString name = QStringLiteral("Оплата по договорам ") + n;
    // The rows show both accounts: the register fills the counter account.
    const int operation = t.Operation(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), name, {{"1", "IIF(КРЕДИТ.,ДОК.СУМ.,0)", "КСчТЧ", "СчТЧ"}},
                                      {{QStringLiteral("ISBALGVIS_"), QStringLiteral("1")}, {QStringLiteral("ISCORGVIS_"), QStringLiteral("1")}});
    const int outgoing = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"),
                                         {{QStringLiteral("OWNER_"), operation}, {QStringLiteral("DESCR_"), QStringLiteral("Оплата поставщику")},
                                          {QStringLiteral("ISCREDIT_"), QStringLiteral("1")}});
    const TSide bank = t.BankSide(own);
    const QWidgetList before = QApplication::topLevelWidgets();
    const int id = TypeAndWrite<TD0701DocForm>(t, QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QStringLiteral("ВР-") + n, operation,
                                               [&](TD0701DocForm* form) {
        SetValue(form->Document->Header, "_IDLS_", cds::Value(own));
        // The operation chosen as its frame chooses it: the rows' frames follow its flags.
        form->HOperChanged(true);
        TDnDataSet* rows = form->Document->Rows;
        NewRow(form);
        form->ctPageControl->setCurrentIndex(form->RowPageIndex);
        form->ApplicationEvents1Idle();
        SetValue(rows, "_IDPOPER_", cds::Value(outgoing));
        form->POperChanged(false);
        form->ctRefChoiceFrameKAG->TakeFoundElement(supplier);
        t.Accounts(rows, bank, {QStringLiteral("60.01"), {supplier}});
        Type(form, "ctDBEditEltSum", QStringLiteral("750.50"));
        // "Акт сверки" from the row: the act of the supplier's account from the start of the year
        // lists both deliveries.
        form->cmdRegisterKAGSverkaExecute();
        QApplication::processEvents();
        QPointer<TRegisterKAGSverkaForm> act = LastOf<TRegisterKAGSverkaForm>(before);
        ASSERT_TRUE(act && act->Act) << "the reconciliation act did not open";
        QApplication::processEvents();
        EXPECT_EQ(act->objectName(), form->objectName() + QStringLiteral("_REGISTER_KAGSVERKA"));
        EXPECT_EQ(act->Act->IdKag, supplier);
        EXPECT_EQ(Code(act->Act->IdAcc), QStringLiteral("60.01"));
        EXPECT_EQ(act->Act->BDate, QDate(2024, 1, 1));
        QStringList lines;
        for (const TActLine& l : act->Act->Lines)
            if (l.TypeRec == QLatin1Char('1'))
                lines << QStringLiteral("%1:%2").arg(l.IdDoc).arg(MoneyToDouble(l.SumCt), 0, 'f', 2);
        EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(),
                  QStringLiteral("%1:500.00 %1:250.50").arg(receiptId).toStdString());
        delete act.data();
        form->ctPageControl->setCurrentIndex(form->GridPageIndex);
        form->ApplicationEvents1Idle();
        form->cmdRegisterKAGExecute();
        QApplication::processEvents();
        QPointer<TRegisterKAGForm> window = qobject_cast<TRegisterKAGForm*>(form->RegisterKAG.Window());
        ASSERT_TRUE(window) << "the register of settlements did not open";
        QApplication::processEvents();
        // One row per contract; what is owed is typed as the amount to pay.
        const int pay = int(TRegisterKAGForm::Columns().indexOf(QStringLiteral("SUMPAY_")));
        ASSERT_EQ(window->ctDBGrid->rowCount(), 2);
        ASSERT_TRUE(window->Register_);
        for (int r = 0; r < window->ctDBGrid->rowCount(); ++r) {
            const TKagRow& row = window->Register_->Rows.at(size_t(r));
            EXPECT_EQ(row.IdKag, supplier);
            window->ctDBGrid->item(r, pay)->setText(row.IdDog == first ? QStringLiteral("500") : QStringLiteral("250.50"));
        }
        window->cmdFillDocument->trigger();
        QApplication::processEvents();
        ASSERT_EQ(rows->RecordCount(), 2);
        QStringList got;
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
            got << QStringLiteral("%1:%2:%3:%4")
                       .arg(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_"))))
                       .arg(Code(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_")))))
                       .arg(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2KS_"))))
                       .arg(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0, 'f', 2);
        got.sort();
        QStringList expected = {QStringLiteral("%1:60.01:%2:500.00").arg(outgoing).arg(first),
                                QStringLiteral("%1:60.01:%2:250.50").arg(outgoing).arg(second)};
        expected.sort();
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        EXPECT_DOUBLE_EQ(form->Document->HeaderValue(QStringLiteral("_CTSUM_")).toDouble(), 750.5);
        // The register window closed; the user is back in the statement (its commands follow the
        // active window).
        delete window.data();
        QApplication::setActiveWindow(form);
        form->activateWindow();
        QApplication::processEvents();
    });
    ASSERT_GT(id, 0);
    {
        TDocument stored(nullptr, QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), id, false, false);
        ASSERT_TRUE(stored.Loaded);
        EXPECT_EQ(stored.Rows->RecordCount(), 2) << "both rows written";
        EXPECT_DOUBLE_EQ(stored.HeaderValue(QStringLiteral("_CTSUM_")).toDouble(), 750.5);
    }
    QStringList entries = {EntryText(true, {QStringLiteral("60.01"), {supplier, first}}, bank, QStringLiteral("500.00"), name),
                           EntryText(true, {QStringLiteral("60.01"), {supplier, second}}, bank, QStringLiteral("250.50"), name)};
    entries.sort();
    PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
    EXPECT_EQ(EntriesWithIdsOf(id).join(QLatin1Char('\n')).toStdString(), entries.join(QLatin1Char('\n')).toStdString());
    PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
    EXPECT_TRUE(EntriesOf(id).isEmpty());
}
TEST_F(BankEndToEndFb, AStatementRowTakesSeveralSettlementsFromTheRegister) { StatementFromSettlements(*this); }
TEST_F(BankEndToEndDbf, AStatementRowTakesSeveralSettlementsFromTheRegister) { StatementFromSettlements(*this); }

// A payment order's delivery document ("Док.поставки"): one of another counterparty is refused and
// its link removed, the sum untouched; the recipient's own delivery gives the order its contract,
// its counter account with the analytics and the sum.
template <bool Dbf>
void OrderDeliveryDocument(BankEndToEnd<Dbf>& t)
{
    static int serial = 0;
    const QString n = QStringLiteral("о") + QString::number(++serial) + (Dbf ? QStringLiteral("д") : QStringLiteral("ф"));
    int supplierAccount = 0, otherAccount = 0;
    const int supplier = t.Party(QStringLiteral("ООО \"Поставщик накладной ") + n + QLatin1Char('"'), QStringLiteral("7700000005"),
                                 &supplierAccount, QStringLiteral("40702810000000000005"));
    const int other = t.Party(QStringLiteral("ООО \"Другой ") + n + QLatin1Char('"'), QStringLiteral("7700000006"), &otherAccount,
                              QStringLiteral("40702810000000000006"));
    const int contract = t.Contract(supplier);
    const int receipt = PostedDelivery(t, n, supplier, {{contract, 1200.0}});
    ASSERT_GT(receipt, 0);
    const int operation = t.Operation(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("Оплата поставки ") + n,
                                      {{"0", "ДОК.СУМ.", "КСчЗЧ", "СчЗЧ"}});
    QPointer<TD0601DocForm> form = NewForm<TD0601DocForm>(t, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("ПП-") + n, operation);
    ASSERT_TRUE(form);
    form->HOperChanged(true);
    TDnDataSet* journal = form->Document->JournalRecord;
    TDnDataSet* header = form->Document->Header;
    auto sum = [&] { return journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(); };
    form->ctRefChoiceFrameKAG->TakeFoundElement(other);
    form->ctRefChoiceFrameKAGExit();
    SetValue(journal, "_IDDOCOSN_", cds::Value(receipt));
    {
        TScriptedMessageBoxes answers({IDOK});
        form->DocOsnChosen();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked().front().Text.endsWith(QStringLiteral("Несовпадение реквизита 'контрагент!'")))
            << answers.Asked().front().Text.toStdString();
    }
    EXPECT_EQ(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), 0);
    EXPECT_DOUBLE_EQ(sum(), 0);
    form->ctRefChoiceFrameKAG->TakeFoundElement(supplier);
    form->ctRefChoiceFrameKAGExit();
    SetValue(journal, "_IDDOCOSN_", cds::Value(receipt));
    {
        TScriptedMessageBoxes none;
        form->DocOsnChosen();
        for (const auto& a : none.Asked())
            ADD_FAILURE() << "asked: " << a.Text.toStdString();
    }
    EXPECT_EQ(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), receipt);
    EXPECT_DOUBLE_EQ(sum(), 1200);
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_"))), contract);
    EXPECT_EQ(Code(RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCKS_")))), QStringLiteral("60.01"));
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL1KS_"))), supplier);
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL2KS_"))), contract);
}
TEST_F(BankEndToEndFb, AnOrderTakesTheDeliveryDocumentOfItsRecipientOnly) { OrderDeliveryDocument(*this); }
TEST_F(BankEndToEndDbf, AnOrderTakesTheDeliveryDocumentOfItsRecipientOnly) { OrderDeliveryDocument(*this); }

}  // namespace
