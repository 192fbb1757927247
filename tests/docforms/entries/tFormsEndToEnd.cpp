// A user's day with the entry forms, on embedded Firebird and on a dBASE folder: an operation, a
// manual entry in it and a typical operation are typed into their forms and written; the manual
// entry is posted and unposted from the journal of entries, the documents from the journal of
// documents; the typical operation's accounting certificate is printed and read back with xlrd;
// the entries are the ones written out below by hand, and the bookkeeping totals equal
// `hledger balance` over the posted entries; after unposting only the manual entry is left,
// unposted, and the totals are back where they were.

#include "docforms/entries/uD1801DocForm.h"
#include "docforms/entries/uD1901DocForm.h"
#include "docforms/entries/uEntriesDocForm.h"
#include "docforms/entries/uFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tFormsPosting.h"
#include "tPostingFixture.h"

#include "platform/xls/XlsTestUtil.h"

#include "docforms/cash/uCashFormKit.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uEntries.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "windows/journals/uJournalsRegistration.h"
#include "platform/sheetview/uSheetWidget.h"
#include "platform/xls/uXlsBinding.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;

namespace {

constexpr const char* kCertificateTemplate = "JURENT10";

template <bool Dbf>
class FormsEndToEnd : public TEndToEndSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TEndToEndSuite<Dbf>::SetUp();
        // The choice of the print form takes the roubles certificate.
        this->PrintTemplate = QString::fromLatin1(kCertificateTemplate);
    }
};

using FormsEndToEndFb = FormsEndToEnd<false>;
using FormsEndToEndDbf = FormsEndToEnd<true>;

// A business operation of the typical operation named so, of the configuration's mode: one entry
// per row, the row's accounts.
int TypicalOperationKind(tDocumentsHost::TDocumentsHost& host, const QString& name)
{
    const int operation = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), host.KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"))},
                                                                               {QStringLiteral("DESCR_"), name},
                                                                               {QStringLiteral("ISBUDJET_"), host.BudgetModeOn ? QStringLiteral("1") : QStringLiteral("0")},
                                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                               {QStringLiteral("DEL_"), QStringLiteral("0")}});
    EXPECT_GT(host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), operation},
                                                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                 {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                 {QStringLiteral("DESCR_"), QStringLiteral("По строке")},
                                                                 {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                                 {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                                 {QStringLiteral("SHACCDT_"), QStringLiteral("СчТЧ")},
                                                                 {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}}),
              0);
    return operation;
}

// An operation typed into its form (number, date, description, a row added to its table) and
// written; its id (0, with a failure, when it was not).
int WriteOperation(const QString& number, const QString& date)
{
    auto* doc = new TDocument(nullptr, QStringLiteral("ОПЕРАЦИЯ"), 0, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, domNew)) {
        ADD_FAILURE() << "the operation's form did not open";
        return 0;
    }
    QPointer<TD1801DocForm> form = LastOf<TD1801DocForm>(before);
    if (!form) {
        ADD_FAILURE() << "no operation form";
        return 0;
    }
    Type(form, "ctDBEditDocNum", number);
    Type(form, "ctDBEditDocDate", date);
    Type(form, "ctDBEditDocDescr", QStringLiteral("Операция дня"));
    NewRow(form);
    EXPECT_EQ(form->ctDBGrid->model()->rowCount(), 1);
    EXPECT_TRUE(Press(form, "ctBitBtnOK"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    delete form.data();
    EXPECT_GT(id, 0);
    std::unique_ptr<TDocument> stored(new TDocument(nullptr, QStringLiteral("ОПЕРАЦИЯ"), id, true, false));
    EXPECT_EQ(stored->Rows->RecordCount(), 1);
    EXPECT_EQ(RefIdOf(stored->Rows->GetFieldValue(QStringLiteral("_CONNECT_"))), id);
    EXPECT_EQ(FormText(stored->HeaderValue(QStringLiteral("_DESCR_"))), QStringLiteral("Операция дня"));
    return id;
}

// A manual entry of the operation typed into its form: sum and description, then `accounts` fills
// the accounts and analytics through the form's frames; written. The entry's id.
int WriteManualEntry(int operationDoc, const std::function<void(TEntriesDocForm*)>& accounts)
{
    auto* entries = new TEntries(nullptr, 0, operationDoc);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!entries->OpenForm(4)) {
        ADD_FAILURE() << "the entry's form did not open";
        return 0;
    }
    QPointer<TEntriesDocForm> form = LastOf<TEntriesDocForm>(before);
    if (!form) {
        ADD_FAILURE() << "no entry form";
        return 0;
    }
    Type(form, "ctDBEditDocSum", QStringLiteral("150.50"));
    Type(form, "ctDBEditDocDescr", QStringLiteral("Ручная проводка"));
    accounts(form);
    EXPECT_TRUE(Press(form, "ctBitBtnOK"));
    const int id = RefIdOf(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_ID_")));
    delete form.data();
    EXPECT_GT(id, 0);
    return id;
}

// A typical operation typed into its form: number, date, the business operation found by its name;
// each of `rows` added with "Новая строка" and filled on the row page; written. Its id.
int WriteTypicalOperation(const QString& number, const QString& date, const QString& operationName,
                          const QList<std::function<void(TD1901DocForm*)>>& rows)
{
    auto* doc = new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), 0, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, domNew)) {
        ADD_FAILURE() << "the typical operation's form did not open";
        return 0;
    }
    QPointer<TD1901DocForm> form = LastOf<TD1901DocForm>(before);
    if (!form) {
        ADD_FAILURE() << "no typical operation form";
        return 0;
    }
    Type(form, "ctDBEditDocNum", number);
    Type(form, "ctDBEditDocDate", date);
    TRefChoiceFrame* choice = form->ctRefChoiceFrameSmartHOper;
    choice->ShowFindBox();
    choice->FindTextChanged(operationName);
    EXPECT_EQ(choice->FoundIDs.size(), 1);
    if (!choice->FoundIDs.isEmpty())
        choice->TakeFoundElement(choice->FoundIDs.first().toInt());
    for (const auto& row : rows) {
        NewRow(form);
        form->ctPageControl->setCurrentIndex(form->RowPageIndex);
        row(form);
    }
    EXPECT_TRUE(Press(form, "ctBitBtnOK"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    delete form.data();
    EXPECT_GT(id, 0);
    return id;
}

template <typename T>
void UsersDay(T& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const int a8402 = AccountIdByCode(QStringLiteral(" 84.02")), a8401 = AccountIdByCode(QStringLiteral(" 84.01")),
              a1001 = AccountIdByCode(QStringLiteral(" 10.01"));
    ASSERT_GT(a8402, 0);
    ASSERT_GT(a8401, 0);
    ASSERT_GT(a1001, 0);
    const QList<int> accounts = {a8402, a8401, a1001};
    const std::map<int, qint64> before = Totals(accounts);
    static int serial = 0;
    const QString suffix = QString::number(++serial);

    // The typical operation's business operation: one entry per row, the row's accounts.
    const QString operationName = QStringLiteral("Типовая проводка ") + suffix;
    const int operation = TypicalOperationKind(t.Host(), operationName);
    ASSERT_GT(operation, 0);

    // 1. The operation: header typed, a row added to its table, written.
    const int operationDoc = WriteOperation(QStringLiteral("ОП-") + suffix, QStringLiteral("13.06.2024"));
    ASSERT_GT(operationDoc, 0);

    // 2. A manual entry in the operation: number, date, sum, description and both accounts typed.
    const int entryId = WriteManualEntry(operationDoc, [&](TEntriesDocForm* form) {
        // The accounts typed as the user types them, without the stored leading blank.
        form->ctAnalitFrameBS->TypeAccountCode(QStringLiteral("84.02"));
        form->ctAnalitFrameKS->TypeAccountCode(QStringLiteral("84.01"));
        EXPECT_EQ(RefIdOf(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_IDACCDT_"))), a8402);
        EXPECT_EQ(RefIdOf(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_IDACCCT_"))), a8401);
    });
    ASSERT_GT(entryId, 0);
    const QString manual = QStringLiteral("84.02>84.01:150.50:%1H:Ручная проводка");
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('-'))});

    // 3. The manual entry posted and unposted from the journal of entries.
    PostEntryFromJournal(entryId, QStringLiteral("Провести проводку?"));
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('P'))});
    {
        const std::map<int, qint64> now = Totals(accounts);
        EXPECT_EQ(now.at(a8402) - before.at(a8402), 1505000);
        EXPECT_EQ(now.at(a8401) - before.at(a8401), -1505000);
    }
    PostEntryFromJournal(entryId, QStringLiteral("Отменить проведение проводки?"));
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('-'))});
    EXPECT_EQ(Totals(accounts), before);

    // 4. The typical operation: header typed, the business operation found by its name, two rows
    // typed on the row page.
    struct TRow
    {
        const char* Debit;
        const char* Credit;
        const char* Sum;
        const char* Descr;
    };
    QList<std::function<void(TD1901DocForm*)>> typed;
    for (const TRow& r : {TRow{"84.02", "84.01", "100.00", "Строка 1"}, TRow{"10.01", "84.02", "25.25", "Строка 2"}})
        typed << [r](TD1901DocForm* form) {
            form->ctAnalitFrameEltBS->TypeAccountCode(QString::fromLatin1(r.Debit));
            form->ctAnalitFrameEltKS->TypeAccountCode(QString::fromLatin1(r.Credit));
            Type(form, "ctDBEditEltSum", QString::fromLatin1(r.Sum));
            Type(form, "ctDBEditGridDescr", QString::fromUtf8(r.Descr));
        };
    const int typical = WriteTypicalOperation(QStringLiteral("ТО-") + suffix, QStringLiteral("14.06.2024"), operationName, typed);
    ASSERT_GT(typical, 0);
    {
        std::unique_ptr<TDocument> stored(new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), typical, true, false));
        EXPECT_EQ(stored->Rows->RecordCount(), 2);
        EXPECT_DOUBLE_EQ(stored->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 125.25);
    }
    EXPECT_TRUE(EntriesOf(typical).isEmpty()) << "no entries before posting";

    // 5. Both documents posted from the journal of documents: one entry per row of the typical
    // operation; the operation's manual entry posted with it.
    PostFromJournal(typical, {IDYES}, {QStringLiteral("Провести документ?")});
    PostFromJournal(operationDoc, {IDYES}, {QStringLiteral("Провести документ?")});
    EXPECT_EQ(EntriesOf(typical), (QStringList{QStringLiteral("10.01>84.02:25.25:P:Строка 2"),
                                               QStringLiteral("84.02>84.01:100.00:P:Строка 1")}));
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('P'))});
    {
        const std::map<int, qint64> now = Totals(accounts);
        EXPECT_EQ(now.at(a8402) - before.at(a8402), 1505000 + 1000000 - 252500);
        EXPECT_EQ(now.at(a8401) - before.at(a8401), -1505000 - 1000000);
        EXPECT_EQ(now.at(a1001) - before.at(a1001), 252500);
        // The totals of every account equal hledger's balances of the posted entries.
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(t.Forms.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        std::map<int, qint64> all = tPostingFixture::RegisterNetTurnovers();
        EXPECT_EQ(all, hledger);
    }

    // 6. The typical operation's accounting certificate, printed from its form and read back.
    {
        auto* doc = new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), typical, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        ASSERT_TRUE(OpenDocumentForm(doc, domEdit));
        QPointer<TD1901DocForm> form = LastOf<TD1901DocForm>(before);
        ASSERT_TRUE(form);
        form->ApplicationEvents1Idle();
        QAction* certificate = CommandOf(form->Commands.get(), QStringLiteral("Бухгалтерская справка"));
        ASSERT_TRUE(certificate);
        const QWidgetList beforePrint = QApplication::topLevelWidgets();
        TScriptedMessageBoxes unexpected;   // printing asks nothing
        certificate->trigger();
        QPointer<TTableEditorForm> editor = LastOf<TTableEditorForm>(beforePrint);
        ASSERT_TRUE(editor) << "the certificate's editor window";
        const QStringList rows = BookRows(editor, t.Forms.path(), QStringLiteral("справка.xls"));
        const QString text = rows.join(QLatin1Char('\n'));
        EXPECT_EQ(rows.value(0), QStringLiteral("|Бухгалтерская справка")) << text.toStdString();
        // Columns: number, date, debit, its analytics, credit, its analytics, sum, description.
        QStringList printed;
        QString total;
        for (const QString& r : rows) {
            const QStringList c = r.split(QLatin1Char('|'));
            if (c.value(5) == QStringLiteral("Итого:"))
                total = c.value(6);
            else if (c.value(2) == QStringLiteral("84.02") || c.value(2) == QStringLiteral("10.01"))
                printed << c.value(2) + QLatin1Char('>') + c.value(4) + QLatin1Char(':') + c.value(6) + QLatin1Char(':') + c.value(7);
        }
        printed.sort();
        EXPECT_EQ(printed, (QStringList{QStringLiteral("10.01>84.02:25.25:Строка 2"), QStringLiteral("84.02>84.01:100.00:Строка 1")}))
            << text.toStdString();
        EXPECT_EQ(total, QStringLiteral("125.25")) << text.toStdString();
        delete editor.data();
        delete form.data();
    }

    // 7. Both unposted from the journal of documents (the manual entry kept): only the manual entry
    // is left, unposted, and the totals are back.
    PostFromJournal(typical, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
    // Both storages ask whether the manual entries go too: No keeps them.
    PostFromJournal(operationDoc, {IDYES, IDNO},
                    {QStringLiteral("Отменить проведение документа?"), QStringLiteral("Удалять проводки, введенные вручную?")});
    EXPECT_TRUE(EntriesOf(typical).isEmpty()) << EntriesOf(typical).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('-'))});
    EXPECT_EQ(Totals(accounts), before);
}

TEST_F(FormsEndToEndFb, AnOperationAManualEntryAndATypicalOperationArePostedPrintedAndUnposted) { UsersDay(*this); }
TEST_F(FormsEndToEndDbf, AnOperationAManualEntryAndATypicalOperationArePostedPrintedAndUnposted) { UsersDay(*this); }

// The same day in a budget configuration: the accounts of the budget chart typed into the frames,
// the budget code and, where the account's group gives none, the КОСГУ chosen in the frames, the
// counterparty and contract of the supplier's account; the entries carry the budget code and the
// КОСГУ of each side as written out below by hand (the group's КОСГУ of the side where it has one),
// the manual entry its "Характеристика проводки", and unposting leaves only the manual entry.
template <typename T>
void BudgetDay(T& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const int expense = host.BudgetAccount(QStringLiteral("401.20.2")), cash = host.BudgetAccount(QStringLiteral("201.11.2")),
              stock = host.BudgetAccount(QStringLiteral("105.36.2")), supplier = host.BudgetAccount(QStringLiteral("302.34.2"));
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int services = host.BudgetArticle(QStringLiteral("226")), stores = host.BudgetArticle(QStringLiteral("340"));
    ASSERT_TRUE(expense && cash && stock && supplier && kbk && services && stores);
    const QList<int> accounts = {expense, cash, stock, supplier};
    const std::map<int, qint64> before = Totals(accounts);
    static int serial = 0;
    const QString suffix = QString::number(++serial);
    const int party = t.Element(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("БК-") + suffix, QStringLiteral("Поставщик ") + suffix);
    const int contract = t.Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("БД-") + suffix, QStringLiteral("Договор ") + suffix,
                                   {{QStringLiteral("OWNER_"), party}});
    ASSERT_TRUE(party && contract);
    const QString operationName = QStringLiteral("Типовая бюджетная проводка ") + suffix;
    ASSERT_GT(TypicalOperationKind(host, operationName), 0);
    const QString code = tDocumentsHost::TDocumentsHost::ExpenseCode();

    const int operationDoc = WriteOperation(QStringLiteral("БОП-") + suffix, QStringLiteral("13.06.2024"));
    ASSERT_GT(operationDoc, 0);
    const int entryId = WriteManualEntry(operationDoc, [&](TEntriesDocForm* form) {
        EXPECT_FALSE(form->ctPanelKOSGU->isHidden()) << "the entry's КОСГУ is offered in budget mode";
        form->ctRefChoiceFrameKOSGU->TakeFoundElement(services);
        form->ctAnalitFrameBS->TypeAccountCode(QStringLiteral("401.20.2"));
        form->ctAnalitFrameKS->TypeAccountCode(QStringLiteral("201.11.2"));
        // The expense account's group names the КОСГУ allowed, not one: it is chosen.
        form->ctAnalitFrameBS->SetAnalitValue(1, kbk);
        form->ctAnalitFrameBS->SetAnalitValue(2, services);
        form->ctAnalitFrameKS->SetAnalitValue(1, kbk);
    });
    ASSERT_GT(entryId, 0);
    const QString manual = QStringLiteral("401.20.2[%1/226]>201.11.2[%1/610]:150.50:%2H:Ручная проводка").arg(code);
    EXPECT_EQ(EntriesOf(operationDoc, 2), QStringList{manual.arg(QLatin1Char('-'))});
    EXPECT_EQ(RefIdOf(CashFormKit::BookValue(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), entryId, QStringLiteral("_IDKOSGU_"))), services);
    PostEntryFromJournal(entryId, QStringLiteral("Провести проводку?"));
    EXPECT_EQ(EntriesOf(operationDoc, 2), QStringList{manual.arg(QLatin1Char('P'))});
    PostEntryFromJournal(entryId, QStringLiteral("Отменить проведение проводки?"));
    EXPECT_EQ(Totals(accounts), before);

    // The receipt of stores from the supplier and their use; the stores' КОСГУ comes from the group.
    QList<std::function<void(TD1901DocForm*)>> rows;
    rows << [&](TD1901DocForm* form) {
        form->ctAnalitFrameEltBS->TypeAccountCode(QStringLiteral("105.36.2"));
        form->ctAnalitFrameEltKS->TypeAccountCode(QStringLiteral("302.34.2"));
        form->ctAnalitFrameEltBS->SetAnalitValue(1, kbk);
        for (auto [level, value] : {std::pair{1, kbk}, std::pair{3, party}, std::pair{4, contract}})
            form->ctAnalitFrameEltKS->SetAnalitValue(level, value);
        Type(form, "ctDBEditEltSum", QStringLiteral("100.00"));
        Type(form, "ctDBEditGridDescr", QStringLiteral("Поступление"));
    };
    rows << [&](TD1901DocForm* form) {
        form->ctAnalitFrameEltBS->TypeAccountCode(QStringLiteral("401.20.2"));
        form->ctAnalitFrameEltKS->TypeAccountCode(QStringLiteral("105.36.2"));
        form->ctAnalitFrameEltBS->SetAnalitValue(1, kbk);
        form->ctAnalitFrameEltBS->SetAnalitValue(2, stores);
        form->ctAnalitFrameEltKS->SetAnalitValue(1, kbk);
        Type(form, "ctDBEditEltSum", QStringLiteral("25.25"));
        Type(form, "ctDBEditGridDescr", QStringLiteral("Списание"));
    };
    const int typical = WriteTypicalOperation(QStringLiteral("БТО-") + suffix, QStringLiteral("14.06.2024"), operationName, rows);
    ASSERT_GT(typical, 0);
    EXPECT_TRUE(EntriesOf(typical).isEmpty()) << "no entries before posting";

    PostFromJournal(typical, {IDYES}, {QStringLiteral("Провести документ?")});
    PostFromJournal(operationDoc, {IDYES}, {QStringLiteral("Провести документ?")});
    EXPECT_EQ(EntriesOf(typical, 4),
              (QStringList{QStringLiteral("105.36.2[%1/340//]>302.34.2[%1/734/БК-%2/БД-%2]:100.00:P:Поступление").arg(code, suffix),
                           QStringLiteral("401.20.2[%1/340//]>105.36.2[%1/440//]:25.25:P:Списание").arg(code)}));
    EXPECT_EQ(EntriesOf(operationDoc, 2), QStringList{manual.arg(QLatin1Char('P'))});
    {
        const std::map<int, qint64> now = Totals(accounts);
        EXPECT_EQ(now.at(expense) - before.at(expense), 1505000 + 252500);
        EXPECT_EQ(now.at(cash) - before.at(cash), -1505000);
        EXPECT_EQ(now.at(stock) - before.at(stock), 1000000 - 252500);
        EXPECT_EQ(now.at(supplier) - before.at(supplier), -1000000);
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(t.Forms.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(tPostingFixture::RegisterNetTurnovers(), hledger);
        // By budget code, as the register keeps them and as hledger sums the entries.
        const TItemBalances ledger = HledgerItemBalances(t.Forms.path(), accounts, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(RegisterItemBalances(accounts), ledger);
    }

    PostFromJournal(typical, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
    PostFromJournal(operationDoc, {IDYES, IDNO},
                    {QStringLiteral("Отменить проведение документа?"), QStringLiteral("Удалять проводки, введенные вручную?")});
    EXPECT_TRUE(EntriesOf(typical).isEmpty()) << EntriesOf(typical).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(EntriesOf(operationDoc, 2), QStringList{manual.arg(QLatin1Char('-'))});
    EXPECT_EQ(Totals(accounts), before);
}

TEST_F(FormsEndToEndFb, InABudgetConfigurationTheEntriesCarryTheirBudgetCodeAndKOSGU) { BudgetDay(*this); }
TEST_F(FormsEndToEndDbf, InABudgetConfigurationTheEntriesCarryTheirBudgetCodeAndKOSGU) { BudgetDay(*this); }

}  // namespace
