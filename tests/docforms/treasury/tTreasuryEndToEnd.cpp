// The Treasury documents end to end in a budget configuration, on embedded Firebird and on a dBASE
// folder: a budget
// obligation and a personal-account line typed into their forms and written, posted from the
// journal of documents (the entries written out below by hand), printed — the obligation through
// its information form, the line through the personal-account header form — with the printed cells
// read back, the obligation's balances by budget code and КОСГУ equal to hledger's over the same entries,
// and unposted again with no entry left; a state-contract execution, which has no business
// operation, posts none and prints its register form.

#include "docforms/treasury/uD1101DocForm.h"
#include "docforms/treasury/uD1103DocForm.h"
#include "docforms/treasury/uD2301DocForm.h"
#include "docforms/treasury/uD2302DocForm.h"
#include "docforms/treasury/uD2601DocForm.h"
#include "docforms/treasury/uTreasuryFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tFormsPosting.h"

#include "docforms/cash/uCashFormKit.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "tScreenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QTabWidget>

using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;

namespace {

// Carries the Treasury documents from a filled form to posting, printing and unposting. A scenario
// enters budget mode, adds the accounts and reference rows it needs, fills a form and writes it
// with WriteFromTable, whose id goes to PostAndUnpost together with the expected entries and a
// callback that prints. An entry is written as debit account, credit account, sum and text, and an
// empty list stands for no entry. The scenario of the new obligation row is the exception: it
// stops at the open form and compares the row there.
template <bool Dbf>
class TreasuryEndToEnd : public TEndToEndSuite<Dbf>
{
protected:
    // An override replaces the base set-up, so that one is called explicitly and first; the
    // Treasury forms are registered on top of it for this suite.
    void SetUp() override
    {
        TEndToEndSuite<Dbf>::SetUp();
        RegisterTreasuryForms();
    }
};
using TreasuryEndToEndFb = TreasuryEndToEnd<false>;
using TreasuryEndToEndDbf = TreasuryEndToEnd<true>;

// Written with "OK" from the table page (where the form has one).
int WriteFromTable(TCustomDocumentForm* form)
{
    // Rows may be null, and such a document has no table page to switch to. The page change comes
    // before the write, so that the form is closed from there.
    if (form->Document->Rows)
        form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    return WriteAndClose(form);
}

// A plain search for part of the text: 950.50 would also be found inside 1950.50, so the text
// looked for should be distinctive. The rows are joined by line breaks, and a text split over two
// rows is not found.
bool Printed(const QStringList& rows, const QString& text)
{
    return rows.join(QLatin1Char('\n')).contains(text);
}

}  // namespace

template <bool Dbf>
void Obligation(TreasuryEndToEnd<Dbf>& t)
{
    // A local of the whole scenario, declared before the others and therefore destroyed after
    // them. Ok is asserted before any account is looked up.
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const int debit = host.BudgetAccount(QStringLiteral("401.20.2")), credit = host.BudgetAccount(QStringLiteral("302.34.2"));
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int services = host.BudgetArticle(QStringLiteral("226")), stock = host.BudgetArticle(QStringLiteral("340"));
    // An id of 0 means that the account, code or article was not obtained; going on would fill the
    // rows with empty references.
    ASSERT_TRUE(debit && credit && kbk && services && stock);
    const int supplier = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик БО")}});
    // The operation makes its entries by rows: two rows are expected to give two entries further
    // down.
    const int operation = host.AddRowEntryOperation(QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), QStringLiteral("Принятие обязательства"),
                                                    QStringLiteral("ДОК.СУМ."));
    // The operation's id makes the number distinct. The Treasury number below uses it too, so that
    // the command makes an element of its own instead of finding one with the same code.
    const QString number = QStringLiteral("БО-") + QString::number(operation);
    QPointer<TD1101DocForm> form = NewForm<TD1101DocForm>(t, QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), number, operation);
    ASSERT_TRUE(form);
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(supplier));
    Type(form, "ctDBEditBONum", QStringLiteral("0300-") + QString::number(operation));
    form->cmdInsertBOExecute();
    const int element = RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDBO_")));
    ASSERT_NE(element, 0);
    TDnDataSet* rows = form->Document->Rows;
    // Services get 400 in March and 300 in June, 700 together; stock gets 250.50 in March alone.
    // The document sum is therefore 950.50.
    for (auto [article, march, june] : {std::tuple{services, 400.0, 300.0}, std::tuple{stock, 250.5, 0.0}}) {
        NewRow(form);
        rows->Edit();
        // BS is filled as the debit side and KS as the credit side. The field names differ only in
        // these two letters, so one loop serves both.
        for (auto [side, account] : {std::pair{"BS", debit}, std::pair{"KS", credit}}) {
            rows->SetFieldValue(QStringLiteral("_IDACC%1_").arg(QLatin1String(side)), cds::Value(account));
            rows->SetFieldValue(QStringLiteral("_IDANL1%1_").arg(QLatin1String(side)), cds::Value(kbk));
            rows->SetFieldValue(QStringLiteral("_IDANL2%1_").arg(QLatin1String(side)), cds::Value(article));
        }
        // The supplier is given on the credit side alone, as its third analytic.
        rows->SetFieldValue(QStringLiteral("_IDANL3KS_"), cds::Value(supplier));
        // The row is posted before ShowValues, so the edits show its stored fields, and the month
        // sums are then typed through the form itself.
        rows->Post();
        form->ShowValues();
        Type(form, "ctDBEditSum03", QString::number(march, 'f', 2));
        Type(form, "ctDBEditSum06", QString::number(june, 'f', 2));
        // Entering the year total is what adds the months into the row's sum; without this call
        // the row would keep no total to post.
        form->ctDBEditSumEnter();
    }
    // Adds the two row totals into the document sum. It must run before the write, because that
    // sum is also what the book element receives.
    form->RecalcDocumentTotals(false);
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 950.5);
    const int id = WriteFromTable(form);
    ASSERT_GT(id, 0);
    // The book element follows the written document.
    EXPECT_DOUBLE_EQ(CashFormKit::BookValue(QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"), element, QStringLiteral("_BOSUM_")).toDouble(), 950.5);

    // One entry per row with its year total, not one per month: the 400 and 300 of services appear
    // as 700.00.
    QStringList entries = {QStringLiteral("401.20.2>302.34.2:700.00:P:По строке"), QStringLiteral("401.20.2>302.34.2:250.50:P:По строке")};
    // The sort is by text, which puts the 250.50 entry before the 700.00 one.
    entries.sort();
    // The callback runs while the entries exist, so the balances compared inside it are those of
    // the posted obligation. It captures by reference, which works because it is used within this
    // call.
    PostAndUnpost(id, entries, [&] {
        const QStringList printed = PrintFromForm<TD1101DocForm>(t, QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), id, QStringLiteral("Печать документа"), QStringLiteral("СВЕДЕНИЯ_О_БО"));
        EXPECT_TRUE(Printed(printed, QStringLiteral("950.50"))) << printed.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Printed(printed, QStringLiteral("ООО Поставщик БО"))) << printed.join(QLatin1Char('\n')).toStdString();
        // The obligations by budget code and КОСГУ article as the register keeps them and as hledger
        // sums the entries.
        QString error;
        // The 2 limits the balances to the first two analytics, here the budget code and the
        // article, so the supplier does not split them.
        const TAnalyticsBalances ledger = HledgerAnalyticsBalances(t.Forms.path(), {debit, credit}, 2, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The register is compared with hledger first and hledger with figures worked out by hand
        // after that, so an error common to both would still show.
        EXPECT_EQ(RegisterAnalyticsBalances({debit, credit}, 2), ledger);
        // The debit keeps each row's article; the credit of 302.34 takes the article its КОСГУ
        // setting gives that side (734), whatever the row holds.
        const int payable = host.BudgetArticle(QStringLiteral("734"));
        // Amounts are whole numbers of ten-thousandths: 700.00 is 7000000 and 250.50 is 2505000.
        // Both credits fall under the one article 734 and add up to -9505000, so the three amounts
        // together give zero.
        const TAnalyticsBalances expected = {{{debit, kbk, services}, {7000000, 0}},
                                             {{debit, kbk, stock}, {2505000, 0}},
                                             {{credit, kbk, payable}, {-9505000, 0}}};
        EXPECT_EQ(ledger, expected);
    });
}
TEST_F(TreasuryEndToEndFb, ABudgetObligationIsWrittenPostedPrintedAndUnposted) { Obligation(*this); }
TEST_F(TreasuryEndToEndDbf, ABudgetObligationIsWrittenPostedPrintedAndUnposted) { Obligation(*this); }

// A new row of an obligation takes its accounts from the business operation, the contract from the
// header and the budget code and КОСГУ from the obligation's book element, on both sides.
template <bool Dbf>
void NewObligationRow(TreasuryEndToEnd<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    // This scenario gives budget code and article to the book element alone and the contract to
    // the header alone. Finding them in the new row then shows where the form took them from.
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const int debit = host.BudgetAccount(QStringLiteral("401.20.2")), credit = host.BudgetAccount(QStringLiteral("302.34.2"));
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int article = host.BudgetArticle(QStringLiteral("226"));
    ASSERT_TRUE(debit && credit && kbk && article);
    const int supplier = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Строка БО")}});
    // The contract belongs to the supplier that the header will name; the book element below
    // belongs to the entity.
    const int contract = t.Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("Д-7"), QStringLiteral("Договор 7"),
                                   {{QStringLiteral("OWNER_"), supplier}});
    const int element = host.AddRow(QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"),
                                     {{QStringLiteral("CODE_"), QStringLiteral("0300-77")}, {QStringLiteral("DESCR_"), QStringLiteral("БО № 0300-77")},
                                      {QStringLiteral("OWNER_"), t.Entity}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                      {QStringLiteral("IDKBK_"), kbk}, {QStringLiteral("IDKOSGU_"), article}});
    // For the picture the account frames show their analytics rows (five levels in use); the
    // option is put back afterwards.
    const QString shots = Dbf ? QString() : ScreenshotFolder();
    // Holds the option's earlier value and puts it back in the destructor, so it is restored even
    // when an ASSERT leaves the function early. While Options is null nothing was changed and the
    // destructor does nothing.
    struct TLevels
    {
        TDnDataSet* Options = nullptr;
        cds::Value Before;
        void Set(const cds::Value& v)
        {
            Options->Edit();
            Options->SetFieldValue(QStringLiteral("_MAXLEVEL_"), v);
            Options->Post();
            // Posting changes the dataset only; ApplyUpdates passes the change on from there.
            Options->ApplyUpdates(false);
        }
        ~TLevels()
        {
            if (Options)
                Set(Before);
        }
    } levels;
    // The folder is left empty for dBASE, so at most the Firebird run changes the option and saves
    // a picture.
    if (!shots.isEmpty()) {
        if (TDnDataSet* options = host.DataSetByName(QStringLiteral("OptionsDataSet")); options && options->RecordCount() > 0) {
            levels.Options = options;
            // The old value has to be read before Set overwrites it, otherwise the destructor
            // would put back the 5.
            levels.Before = options->GetFieldValue(QStringLiteral("_MAXLEVEL_"));
            levels.Set(cds::Value(5));
        }
    }
    // Unlike the operations of the other scenarios, this one is given the two accounts itself,
    // since the new row is expected to take them from it.
    const int operation = AddOperation(host, QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), QStringLiteral("Принятие обязательства по строкам"),
                                       {{QStringLiteral("IDACCBS_"), debit}, {QStringLiteral("IDACCKS_"), credit}, {QStringLiteral("ISCORGVIS_"), QStringLiteral("1")}},
                                       "ДОК.СУМ.", "СчТЧ", "КСчТЧ");
    QPointer<TD1101DocForm> form = NewForm<TD1101DocForm>(t, QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), QStringLiteral("БО-С"), operation);
    ASSERT_TRUE(form);
    form->HOperChanged(true);   // as choosing it in its frame does
    // The supplier, the contract and the element must be in the header before the row is added,
    // because the row takes its values at the moment it is made.
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(supplier));
    SetValue(form->Document->Header, "_IDDOG_", cds::Value(contract));
    SetValue(form->Document->Header, "_IDBO_", cds::Value(element));
    // "Новая строка" of the form's menu.
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    // The idle handler brings the commands' state up to date and is called by hand after the page
    // change. A disabled QAction ignores trigger, so the state is asserted before the action is
    // used.
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->Commands->Action(QStringLiteral("cmdAddElement"))->isEnabled());
    form->Commands->Action(QStringLiteral("cmdAddElement"))->trigger();
    TDnDataSet* rows = form->Document->Rows;
    ASSERT_EQ(rows->RecordCount(), 1);
    // Reads an id from the current row, which is the one just added, as the count of 1 confirms.
    auto id = [rows](const char* key) { return RefIdOf(rows->GetFieldValue(QString::fromLatin1(key))); };
    EXPECT_EQ(id("_IDACCBS_"), debit);
    EXPECT_EQ(id("_IDACCKS_"), credit);
    for (const char* side : {"BS", "KS"}) {
        // The temporary byte array behind constData lives until the end of the full expression,
        // long enough for the lookup by key.
        EXPECT_EQ(id(QStringLiteral("_IDANL1%1_").arg(QLatin1String(side)).toLatin1().constData()), kbk) << side;
        EXPECT_EQ(id(QStringLiteral("_IDANL2%1_").arg(QLatin1String(side)).toLatin1().constData()), article) << side;
    }
    // The contract is expected as the fourth analytic of the credit side.
    EXPECT_EQ(id("_IDANL4KS_"), contract);
    // Its monthly schedule; the row page as a picture when asked for.
    form->ShowValues();
    Type(form, "ctDBEditSum02", QStringLiteral("1200"));
    Type(form, "ctDBEditSum05", QStringLiteral("800.50"));
    Type(form, "ctDBEditSum09", QStringLiteral("2000"));
    form->ctDBEditSumEnter();
    // 1200 + 800.50 + 2000, three months that are not adjacent, so the total covers the whole
    // schedule.
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 4000.5);
    // Only the picture needs the form on show, with the row's page in front and a fixed size; the
    // checks above work on a form that was not shown.
    if (!shots.isEmpty()) {
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);
        form->ShowValues();
        form->resize(980, 900);
        form->show();
        EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("treasury-obligation-schedule.png")));
    }
}
TEST_F(TreasuryEndToEndFb, ANewObligationRowTakesTheContractAndTheElementsBudgetCodes) { NewObligationRow(*this); }
TEST_F(TreasuryEndToEndDbf, ANewObligationRowTakesTheContractAndTheElementsBudgetCodes) { NewObligationRow(*this); }

template <bool Dbf>
void PersonalAccountLines(TreasuryEndToEnd<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const int debit = host.BudgetAccount(QStringLiteral("201.11.2")), credit = host.BudgetAccount(QStringLiteral("401.20.2"));
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int article = host.BudgetArticle(QStringLiteral("226"));
    ASSERT_TRUE(debit && credit && kbk && article);
    // The account's name is printed later as a cell of the personal-account header, so its wording
    // is part of the expected text.
    const int ls = t.Element(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("20"), QStringLiteral("Лицевой счет 20736Ц"),
                             {{QStringLiteral("OWNER_"), t.Entity}});
    // Each kind prints its own form where the Treasury has one, else the personal-account header.
    const struct
    {
        const char* Kind;
        const char* Template;
        const char* Title;
    } kinds[] = {{"ПОЛУЧЕННЫЕ_ЛБО", "ЗАГОЛОВОК_ЛС", "ДОКУМЕНТ № "},
                 {"ПЕРЕДАННЫЕ_ЛБО", "ЗАГОЛОВОК_ЛС", "ДОКУМЕНТ № "},
                 {"ПОЛУЧЕННЫЕ_ОФР", "ЗАГОЛОВОК_ЛС", "ДОКУМЕНТ № "},
                 {"ПОЛУЧЕННЫЕ_АССИГНОВАНИЯ", "ЗАГОЛОВОК_ЛС", "ДОКУМЕНТ № "},
                 {"СМЕТНЫЕ_НАЗНАЧЕНИЯ", "СМЕТНЫЕ_НАЗНАЧЕНИЯ", "СМЕТНЫЕ НАЗНАЧЕНИЯ № "}};
    for (const auto& k : kinds) {
        const QString kind = QString::fromUtf8(k.Kind);
        // Each kind needs an operation of its own, and its id makes the document number distinct
        // as well.
        const int operation = host.AddRowEntryOperation(kind, QStringLiteral("Лицевой счет: ") + kind, QStringLiteral("ДОК.СУМ."));
        const QString number = QStringLiteral("ЛС-") + QString::number(operation);
        QPointer<TD1103DocForm> form = NewForm<TD1103DocForm>(t, kind, number, operation);
        ASSERT_TRUE(form) << k.Kind;
        SetValue(form->Document->Header, "_IDLS_", cds::Value(ls));
        SetValue(form->Document->JournalRecord, "_DOCDESCR_", cds::Value(QStringLiteral("Лимиты на 2024 год")));
        TDnDataSet* rows = form->Document->Rows;
        NewRow(form);
        rows->Edit();
        for (auto [side, account] : {std::pair{"BS", debit}, std::pair{"KS", credit}}) {
            rows->SetFieldValue(QStringLiteral("_IDACC%1_").arg(QLatin1String(side)), cds::Value(account));
            rows->SetFieldValue(QStringLiteral("_IDANL1%1_").arg(QLatin1String(side)), cds::Value(kbk));
            rows->SetFieldValue(QStringLiteral("_IDANL2%1_").arg(QLatin1String(side)), cds::Value(article));
        }
        rows->Post();
        form->ShowValues();
        // This form has a single sum per row and no monthly schedule, so the amount is typed
        // directly and the totals are recalculated from it.
        Type(form, "ctDBEditEltSum", QStringLiteral("12000"));
        form->RecalcDocumentTotals(false);
        const int id = WriteFromTable(form);
        ASSERT_GT(id, 0) << k.Kind;
        PostAndUnpost(id, {QStringLiteral("201.11.2>401.20.2:12000.00:P:По строке")}, [&] {
            const QStringList printed = PrintFromForm<TD1103DocForm>(t, kind, id, QStringLiteral("Печать документа"), QString::fromUtf8(k.Template));
            const QString text = printed.join(QLatin1Char('\n'));
            // Title and number are looked for as one text, which ties the printout to this
            // document and not merely to its kind.
            EXPECT_TRUE(text.contains(QString::fromUtf8(k.Title) + number)) << k.Kind << "\n" << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("12000.00"))) << k.Kind << "\n" << text.toStdString();
            // Wrapping the pointer in a QByteArray compares the characters; comparing two const
            // char pointers would compare addresses. The cells that follow belong to the header
            // template and are not looked for in the estimate's own form.
            if (QByteArray(k.Template) == "ЗАГОЛОВОК_ЛС") {
                // A bar separates neighbouring cells, so the label and its value must stand side
                // by side in one row.
                EXPECT_TRUE(text.contains(QStringLiteral("Лицевой счет|Лицевой счет 20736Ц"))) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("Содержание|Лимиты на 2024 год"))) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("Сумма прописью|Двенадцать тысяч рублей 00 копеек"))) << text.toStdString();
            }
        });
    }
}
TEST_F(TreasuryEndToEndFb, PersonalAccountLinesArePostedAndPrinted) { PersonalAccountLines(*this); }
TEST_F(TreasuryEndToEndDbf, PersonalAccountLinesArePostedAndPrinted) { PersonalAccountLines(*this); }

template <bool Dbf>
void Requests(TreasuryEndToEnd<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    // The same recipient serves the contract registration and the refund; the annulment is left
    // without a counterparty.
    const int party = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Получатель")}});
    // None of the three has a business operation: each is posted (the refund and annulment requests
    // are sent to the Treasury once posted) and gives no entry.
    const struct
    {
        const char* Kind;
        const char* Template;
        const char* Title;
    } kinds[] = {{"ГОСКОНТРАКТ_РЕГИСТРАЦИЯ", "ГОСКОНТРАКТ_РЕГИСТРАЦИЯ", "СВЕДЕНИЯ О ГОСУДАРСТВЕННОМ КОНТРАКТЕ № "},
                 {"ФК_ЗАЯВКА_НА_ВОЗВРАТ", "ФК_ЗАЯВКА_НА_ВОЗВРАТ", "ЗАЯВКА НА ВОЗВРАТ № "},
                 {"ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ", "ЗАГОЛОВОК_ЛС", "ДОКУМЕНТ № "}};
    int n = 0;
    for (const auto& k : kinds) {
        const QString kind = QString::fromUtf8(k.Kind);
        const QString number = QStringLiteral("ФК-%1").arg(++n);
        // The 0 passed as the operation means that the document has none, which is why the list of
        // entries below is empty.
        QPointer<TD2301DocForm> form = NewForm<TD2301DocForm>(t, kind, number, 0);
        ASSERT_TRUE(form) << k.Kind;
        // The form sets Kind from the document kind, and the scenario fills only what that kind
        // takes: no counterparty for an annulment, and a typed sum for a refund alone.
        if (form->Kind != TD2301DocForm::TKind::Annulment)
            SetValue(form->Document->Header, "_IDKAG_", cds::Value(party));
        if (form->Kind == TD2301DocForm::TKind::Refund)
            Type(form, "ctDBEditDocSum", QStringLiteral("1500"));
        const int id = WriteFromTable(form);
        ASSERT_GT(id, 0) << k.Kind;
        // The empty list is itself an expectation: posting must succeed and leave no entry behind.
        PostAndUnpost(id, {}, [&] {
            const QStringList printed = PrintFromForm<TD2301DocForm>(t, kind, id, QStringLiteral("Печать документа"), QString::fromUtf8(k.Template));
            const QString text = printed.join(QLatin1Char('\n'));
            EXPECT_TRUE(text.contains(QString::fromUtf8(k.Title) + number)) << k.Kind << "\n" << text.toStdString();
            // Only the refund was given a sum, so only its printout can be asked for 1500.00.
            if (QByteArray(k.Kind) == "ФК_ЗАЯВКА_НА_ВОЗВРАТ")
                EXPECT_TRUE(text.contains(QStringLiteral("1500.00"))) << text.toStdString();
        });
    }
}
TEST_F(TreasuryEndToEndFb, TreasuryRequestsPostNoEntryAndPrintTheirForms) { Requests(*this); }
TEST_F(TreasuryEndToEndDbf, TreasuryRequestsPostNoEntryAndPrintTheirForms) { Requests(*this); }

template <bool Dbf>
void BreakdownAndClarification(TreasuryEndToEnd<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const int debit = host.BudgetAccount(QStringLiteral("401.20.2")), credit = host.BudgetAccount(QStringLiteral("302.34.2"));
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int article = host.BudgetArticle(QStringLiteral("340"));
    ASSERT_TRUE(debit && credit && kbk && article);
    const int party = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Исполнитель")}});
    // Fills both sides of the current row and posts it. The breakdown and the clarification share
    // it, so each must have added its row first.
    auto sides = [&](TDnDataSet* rows) {
        rows->Edit();
        for (auto [side, account] : {std::pair{"BS", debit}, std::pair{"KS", credit}}) {
            rows->SetFieldValue(QStringLiteral("_IDACC%1_").arg(QLatin1String(side)), cds::Value(account));
            rows->SetFieldValue(QStringLiteral("_IDANL1%1_").arg(QLatin1String(side)), cds::Value(kbk));
            rows->SetFieldValue(QStringLiteral("_IDANL2%1_").arg(QLatin1String(side)), cds::Value(article));
        }
        rows->SetFieldValue(QStringLiteral("_IDANL3KS_"), cds::Value(party));
        rows->Post();
    };
    // A contract breakdown: one row of a monthly schedule.
    {
        const int operation = host.AddRowEntryOperation(QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), QStringLiteral("Расшифровка"),
                                                        QStringLiteral("ДОК.СУМ."));
        const QString number = QStringLiteral("РД-") + QString::number(operation);
        QPointer<TD1101DocForm> form = NewForm<TD1101DocForm>(t, QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), number, operation);
        ASSERT_TRUE(form);
        SetValue(form->Document->Header, "_IDKAG_", cds::Value(party));
        NewRow(form);
        sides(form->Document->Rows);
        form->ShowValues();
        // A single month carries the whole amount, so the year total and the one entry are both
        // 800.00.
        Type(form, "ctDBEditSum04", QStringLiteral("800"));
        Type(form, "ctDBEditLotNum", QStringLiteral("Лот 3"));
        // The year total has to be entered before the recalculation, which takes the row's sum and
        // not its months.
        form->ctDBEditSumEnter();
        form->RecalcDocumentTotals(false);
        const int id = WriteFromTable(form);
        ASSERT_GT(id, 0);
        PostAndUnpost(id, {QStringLiteral("401.20.2>302.34.2:800.00:P:По строке")}, [&] {
            const QStringList printed = PrintFromForm<TD1101DocForm>(t, QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), id,
                                                                     QStringLiteral("Печать документа"), QStringLiteral("РАСШ_К_ДОГОВОРУ"));
            const QString text = printed.join(QLatin1Char('\n'));
            EXPECT_TRUE(text.contains(QStringLiteral("РАСШИФРОВКА К ДОГОВОРУ № ") + number)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("ООО Исполнитель"))) << text.toStdString();
        });
    }
    // A clarification: one source row typed by hand.
    {
        const int operation = host.AddRowEntryOperation(QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"), QStringLiteral("Уточнение"),
                                                        QStringLiteral("ДОК.СУМ."));
        const QString number = QStringLiteral("УВ-") + QString::number(operation);
        QPointer<TD2601DocForm> form = NewForm<TD2601DocForm>(t, QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"), number, operation);
        ASSERT_TRUE(form);
        SetValue(form->Document->Header, "_IDKAG_", cds::Value(party));
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
        // The row is added by the form's own command from the table page, because that command is
        // what marks it as a source row, which is checked after the write.
        form->cmdAddElementExecute();
        TDnDataSet* rows = form->Document->Rows;
        ASSERT_EQ(rows->RecordCount(), 1);
        sides(rows);
        // The sum is written straight into the row, past the edits, so the document total needs
        // the recalculation that follows.
        SetValue(rows, "_SUM_", cds::Value(640.0));
        form->RecalcDocumentTotals(false);
        const int id = WriteFromTable(form);
        ASSERT_GT(id, 0);
        {
            // The document is opened again by its id, so the mark is read from what was stored and
            // not from the form's memory. The block ends the reading before the document is
            // posted.
            TDocument stored(nullptr, QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"), id, true, false);
            ASSERT_TRUE(stored.Loaded);
            EXPECT_EQ(FormText(stored.Rows->GetFieldValue(QStringLiteral("_NPPOLD_"))), QStringLiteral("ИСХ"));
        }
        PostAndUnpost(id, {QStringLiteral("401.20.2>302.34.2:640.00:P:По строке")}, [&] {
            const QStringList printed = PrintFromForm<TD2601DocForm>(t, QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"), id, QStringLiteral("Печать документа"), QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"));
            const QString text = printed.join(QLatin1Char('\n'));
            // The source row stands among the details to be clarified.
            const qsizetype source = text.indexOf(QStringLiteral("Реквизиты платежа, подлежащие уточнению"));
            const qsizetype clarified = text.indexOf(QStringLiteral("Уточненные реквизиты платежа"));
            // The bar in front ties the search to the start of a cell, so a longer number ending
            // in 640.00 is not taken for it.
            const qsizetype row = text.indexOf(QStringLiteral("|640.00"));
            // indexOf gives -1 for a missing text. With the first heading at 0 or later and the
            // positions rising strictly, the row and the second heading are proved to be present
            // as well.
            EXPECT_TRUE(source >= 0 && source < row && row < clarified) << text.toStdString();
        });
    }
}
TEST_F(TreasuryEndToEndFb, ABreakdownAndAClarificationArePostedAndPrinted) { BreakdownAndClarification(*this); }
TEST_F(TreasuryEndToEndDbf, ABreakdownAndAClarificationArePostedAndPrinted) { BreakdownAndClarification(*this); }

template <bool Dbf>
void Execution(TreasuryEndToEnd<Dbf>& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    const int party = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Подрядчик ГК")}});
    // No operation is given here either, the last argument being 0.
    QPointer<TD2302DocForm> form = NewForm<TD2302DocForm>(t, QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"), QStringLiteral("ГК-1"), 0);
    ASSERT_TRUE(form);
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(party));
    // The type is chosen by a real click on the button with id 1, so the form reacts as it does
    // for a user. The idle handler then runs by hand, before anything is typed into the edits.
    form->TypeButtons->button(1)->click();
    form->ApplicationEvents1Idle();
    Type(form, "CtDBEditSumOPL", QStringLiteral("4321.00"));
    Type(form, "ctDBEditNumOS", QStringLiteral("17"));
    const int id = WriteFromTable(form);
    ASSERT_GT(id, 0);
    // No business operation: posting gives no entry.
    PostAndUnpost(id, {}, [&] {
        const QStringList printed = PrintFromForm<TD2302DocForm>(t, QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"), id, QStringLiteral("Печать документа"), QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"));
        // Only the title is looked for: it shows that the document printed with its own form. The
        // sum and the number typed above are not compared with the printout.
        EXPECT_TRUE(Printed(printed, QStringLiteral("СВЕДЕНИЯ ОБ ИСПОЛНЕНИИ (РАСТОРЖЕНИИ) КОНТРАКТА"))) << printed.join(QLatin1Char('\n')).toStdString();
    });
}
TEST_F(TreasuryEndToEndFb, AStateContractExecutionPostsNoEntryAndPrintsItsRegisterForm) { Execution(*this); }
TEST_F(TreasuryEndToEndDbf, AStateContractExecutionPostsNoEntryAndPrintsItsRegisterForm) { Execution(*this); }
