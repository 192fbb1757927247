// Payment documents typed into their forms, written with "OK" and posted from the journal
// of documents, then exported, on embedded Firebird and on a dBASE folder:
// - commercial: an order with a leading-zero number and a purpose of two lines, in the client-bank
//   exchange file (windows-1251) and the plain text (cp866); both files pass the independent
//   checker and carry what was typed;
// - budget: an order from a Treasury personal account with its budget code and КОСГУ, in the
//   Treasury file "2006.01", read back by the interchange loader into a payment-documents
//   interchange document whose stored rows (read with isql-fb or python3-dbfread) hold the exported
//   number, date, personal account, recipient, classification and amount;
// - budget: a cash request typed into the cash cheque's form with its row, for an accountable
//   person whose employee card names a position, in the early Treasury cash-request file (both code
//   pages): the person, the position twice, the cheque and the classification line; and in the
//   withdrawal request file of 2013, with the row's source, cash-plan symbol and description;
// - budget: an order from the Treasury account in the Treasury file of 2013 (both code pages): the
//   summary, the order's record and its header-built classification line;
// - budget: the same order typed as a cash-expense request on its request page (a full request, the
//   basis the page takes from a registered contract, the limit date and the note), in the
//   cash-expense request file of 2015 (both code pages);
// - budget: a refund request typed into its form (account, recipient and its account, sum, payment
//   kind and priority, and on its request page the source, the basis, the code, КОСГУ, ОКАТО and the
//   purpose), posted without entries, in the refund request file of 2013 (both code pages);
// - budget: a state contract's registration and its termination typed into their forms and posted,
//   each in its own file of the state-contract register (both code pages): the contract with its
//   years, financing and subject lines, and the termination with the sum paid and the reason;
// - budget: an annulment of a typed order, the order chosen in its form, in the cancellation file
//   of 2012 (both code pages);
// - budget: a clarification of a typed order (its request page with a note and a purpose code), the
//   order chosen as the basis in the clarification's form, which takes it over as the source row,
//   and a correcting row made from that row with its ОКАТО, КОСГУ and purpose typed; posted without
//   a business operation, in the notice file of each of its five formats (both code pages): the
//   source row as the order gave it and the correcting row with only what it changes.

#include "reports/bankexport/uBankExportRun.h"
#include "reports/bankexport/uCancellationWriter.h"
#include "reports/bankexport/uClarificationWriter.h"
#include "reports/bankexport/uRefundWriter.h"
#include "reports/bankexport/uStateContractWriter.h"
#include "windows/bankexport/uExportInBank.h"
#include "docforms/bank/uBankFormsRegistration.h"
#include "docforms/bank/uD0601DocForm.h"
#include "docforms/cash/uD0803DocForm.h"
#include "docforms/cash/uCashFormsRegistration.h"
#include "docforms/treasury/uD2301DocForm.h"
#include "docforms/treasury/uD2302DocForm.h"
#include "docforms/treasury/uD2601DocForm.h"
#include "docforms/treasury/uTreasuryFormsRegistration.h"

#include "tExportCheck.h"
#include "tFormsPosting.h"
#include "tInterchangeFixture.h"

#include "core/util/uTextUtils.h"
#include "engine/interchange/uLoadDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace BankExport;
using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;

namespace {

// The fixture behind both suites: the aliases after the class give Dbf as false for the Firebird
// suite and true for the dBASE one. A test adds its reference rows, types a document into its
// form, posts it and then exports into Out, so the helpers are called in that order: rows,
// TypeAndPost or TypeAndPostWithoutEntries, then Export or ExportedLines. The base class depends
// on Dbf, so inside the template its members (Host, Entity) are found only through this-> or a
// qualified name.
template <bool Dbf>
class TypedDocumentsExport : public TEndToEndSuite<Dbf>
{
protected:
    // Runs before each test on a newly built fixture object, so a test finds the forms registered,
    // Out empty and Office at 0, whichever tests ran earlier in the process.
    void SetUp() override
    {
        // This override replaces the base's SetUp, so the base's has to be called by its full
        // name; without the call the suite's own preparation would be skipped. It stands first, so
        // the form registrations run on a suite that is already set up.
        TEndToEndSuite<Dbf>::SetUp();
        // The tests open forms of three groups: the payment order (TD0601DocForm) belongs to the
        // bank forms, the cash cheque (TD0803DocForm) to the cash forms, and the refund,
        // annulment, state-contract and clarification documents to the treasury forms. NewForm is
        // given the document kind as text, so a test for a kind from another group needs that
        // group registered here as well.
        RegisterBankForms();
        // Needed for the one test that types a ЗАЯВКА_В_ОФК document; the others would run without
        // it.
        RegisterCashForms();
        // Covers TD2301DocForm, TD2302DocForm and TD2601DocForm. The first of them serves three
        // document kinds in these tests: the refund request, the annulment and the registration of
        // a state contract.
        RegisterTreasuryForms();
    }

public:
    // The folder the runs write to. A test exports several times into the same folder, and the
    // files of the two code pages can share one name: both state-contract registrations are
    // expected as 03245101.SK5. The later run then replaces the earlier file, so a file has to be
    // read before the next run. The folder and its files go when the fixture is destroyed, at the
    // end of the test.
    QTemporaryDir Out;
    // The id of the Treasury office's row among the counterparties. It stays 0 until
    // TreasuryAccount has run, which BudgetPayment does for the budget tests. The state-contract
    // test reads it twice over: as the office chosen in its forms and as OfficeId of the run, so
    // BudgetPayment has to come before both.
    int Office = 0;

    // Adds a new row at each call and gives its id; it does not look for an earlier one. The
    // commercial order's test therefore holds two banks with the same details, one for the
    // entity's own account and one for the recipient's, and nothing there looks a bank up by its
    // number.
    int Bank()
    {
        // AddRow names the fields without the leading underscore ("BIK_"), while SetValue and the
        // datasets use it ("_IDLS_"). The expected lines spell these values out: the name and the
        // town are joined as "ПАО Банк г. Тверь", followed in the order record of 2013 by
        // 30101810000000000700. A changed value here has to be changed in those expectations too.
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.БАНКИ"),
                                   {{QStringLiteral("DESCR_"), QStringLiteral("ПАО Банк")}, {QStringLiteral("TOWN_"), QStringLiteral("г. Тверь")},
                                    {QStringLiteral("CORRST_"), QStringLiteral("30101810000000000700")},
                                    {QStringLiteral("BIK_"), QStringLiteral("042809700")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // The recipient and its account.
    int Party(const QString& name, int* account)
    {
        // The qualification with this-> is required: an unqualified Host() would not be looked up
        // in a base class that depends on the template parameter.
        auto& host = this->Host();
        // The INN and KPP are fixed whatever the name, and the tests rely on them: the loaded-back
        // order finds its recipient by the INN 7712345678, and the refund and cash-expense lines
        // expect "7712345678|771201001". Each call adds another counterparty, so two calls in one
        // test would leave two rows under one INN and make that search ambiguous.
        const int party = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), name},
                                                                                {QStringLiteral("INN_"), QStringLiteral("7712345678")},
                                                                                {QStringLiteral("KPP_"), QStringLiteral("771201001")},
                                                                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        *account = host.AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"),
                               {{QStringLiteral("STHET_"), QStringLiteral("40702810000000000555")}, {QStringLiteral("IDBANK_"), Bank()},
                                {QStringLiteral("IDKAG_"), party}, {QStringLiteral("DESCR_"), QStringLiteral("р/с поставщика")},
                                {QStringLiteral("MEMOKAG_"), name}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The two ids travel separately because a form chooses them in separate frames: the
        // payment order in ctRefChoiceFrameKAG and ctRefChoiceFrameKAGLS, the refund request in
        // ctRefChoiceFrameKAGV and ctRefChoiceFrameKAGLS.
        return party;
    }
    // An order typed into its form (recipient, own account, the two sides, amount, purpose, then
    // what `more` types), written with "OK" and posted from the journal; its id.
    int TypeAndPost(const QString& number, int own, const TPostingSide& bank, const TPostingSide& counter, double amount,
                    const QString& purpose, const std::function<void(TD0601DocForm*)>& more = {})
    {
        // Filled by Party on the next line; the 0 is only a defined start value.
        int partyAccount = 0;
        // The recipient is made here and not passed in, so a test that calls TypeAndPost must not
        // add the same one through Party again. Its name is part of the expected lines ("АО
        // Поставщик" in the 2013 and 2015 files).
        const int party = Party(QStringLiteral("АО Поставщик"), &partyAccount);
        // The number is part of the operation's name, so orders of different numbers typed in one
        // test get operations of different names: "0077" gives "Оплата поставщику 0077".
        const QString name = QStringLiteral("Оплата поставщику ") + number;
        // The business operation is what makes posting give an entry: one operation with one entry
        // template leads to the single entry expected at the end of this method. It has to exist
        // before the form opens, because NewForm takes its id. The cash request's test passes
        // "СчТЧ" and "КСчТЧ" here instead and sets its two sides on the row, not on the header.
        const int operation =
            AddOperation(this->Host(), QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), name, {}, "ДОК.СУМ.", "КСчЗЧ", "СчЗЧ", "0");
        // Opens the form for a new document of the kind under the given number. The number is kept
        // as typed, leading zeros included; dropping them is left to the export, which the tests
        // check ("0078" is written as 78). QPointer turns null by itself once the form object is
        // deleted, so it does not dangle after the form is closed.
        QPointer<TD0601DocForm> form = NewForm<TD0601DocForm>(*this, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), number, operation);
        // A null pointer means there is no form to type into; every step below would dereference
        // it.
        if (!form) {
            // ASSERT_* returns without a value and so cannot be used in a function that gives an
            // int. The failure is recorded by hand and 0 is returned instead; the test then stops
            // at its own ASSERT_GT(id, 0).
            ADD_FAILURE() << "the payment order's form did not open";
            return 0;
        }
        // Holds no scripted answers, unlike the one in TakeBasis with its single IDYES: typing and
        // writing an order is meant to ask nothing. It is created before the first typed value and
        // handed to WriteAndClose, so it covers the whole life of the form.
        TScriptedMessageBoxes unexpected;
        // The idle handler is called directly because the test does not wait in an event loop for
        // it to fire. It runs once on the freshly opened form and once more after the typing, as
        // it would between a user's actions.
        form->ApplicationEvents1Idle();
        // A shortcut to a dataset reached through the form's document. It is used only while the
        // form is open; nothing may touch it after WriteAndClose.
        TDnDataSet* header = form->Document->Header;
        // The recipient is chosen before its account, in the order in which the account belongs to
        // it: the account row carries the party's id in IDKAG_.
        form->ctRefChoiceFrameKAG->TakeFoundElement(party);
        // Choosing an element from code moves no focus, so the handler for leaving the field is
        // called by hand. It runs before the account is chosen, as it would for a user going from
        // one field to the next; the `more` step of the cash-expense test does the same for the
        // contract.
        form->ctRefChoiceFrameKAGExit();
        // This is the account row made together with the party, so the exported recipient, account
        // and bank belong to one another: 40702810000000000555 at the bank with the number
        // 042809700.
        form->ctRefChoiceFrameKAGLS->TakeFoundElement(partyAccount);
        // The entity's own account goes straight into the header's field and not through a choice
        // frame, which is one reason for the ShowValues call below. `own` must be the id of a row
        // in СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ, and the same id is later given to Export to select the
        // account's documents.
        SetValue(header, "_IDLS_", cds::Value(own));
        // Here BS takes the bank side and KS the counterparty's. For the commercial order that is
        // 51 with the account and the cash-flow item against 68.04 with the tax; for a budget
        // order it is 201.11.2 against 303.04.2. The rows of the cash request are filled the other
        // way round: BS gets b.Counter and KS gets b.Bank.
        SetSide(header, "BS", bank);
        // In a budget order both sides carry the same classification code but not the same КОСГУ.
        // The files of 2013 and 2015 expect the bank side's, "610", at the end of
        // 07024219900001610, so swapping the two sides would change the exported classification.
        SetSide(header, "KS", counter);
        // The payment kind is stored as "0" and exchanged on export: the order's record of 2013 is
        // expected to start "PPT|78|20.05.2024|1234.56|3|", with 3 as its fifth field.
        SetValue(header, "_VIDPL_", cds::Value(QStringLiteral("0")));
        // The sum belongs to the journal record, not to the header. The tests choose sums with a
        // purpose: 21474836.48 is 2147483648 in kopecks, one more than a signed 32-bit integer
        // holds, and 1500.5 has to come out as "1500.50" with two decimals.
        SetValue(form->Document->JournalRecord, "_DOCSUM_", cds::Value(amount));
        // Set on the journal record like the sum, and the same for every order typed here; a test
        // has no parameter for it, but its `more` step could set another value before the document
        // is written.
        SetValue(form->Document->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
        // The values above went into the datasets behind the controls. This call brings the form
        // up to date with them before the purpose is typed into a control itself.
        form->ShowValues();
        // The purpose may hold a line break, and the formats treat it differently. "Оплата по
        // счету № 15\nза канцтовары" becomes НазначениеПлатежа1 and НазначениеПлатежа2 in the
        // client-bank file but also appears there, and in the plain text, as one line with a
        // blank; the Treasury file of 2013 joins its two lines with a blank as well.
        form->ctMemoNaznPl->setPlainText(purpose);
        // Setting the text from code does not make the memo lose focus, so its exit handler is
        // called by hand before the document is written.
        form->ctMemoNaznPlExit();
        // The second idle pass sees the document with all the common values in place, and comes
        // before `more`, so the extra typing starts from a settled form.
        form->ApplicationEvents1Idle();
        // An empty function, the default, converts to false and is skipped; calling it would
        // throw. The step runs last, so it can add to or replace what was typed above. An ASSERT_*
        // inside such a lambda leaves only the lambda: the failure is recorded, but the document
        // is still written and posted.
        if (more)
            more(form);
        // Ends the life of the form: `form` and `header` are not used from here on. Only an id
        // above 0 counts as a written document.
        const int id = WriteAndClose(form, unexpected);
        // A document that was not written cannot be posted, so the journal is left alone for an id
        // of 0 or less. The two lists go together: the answer given, and the question that is
        // expected to be asked.
        if (id > 0)
            PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
        // One entry shows that the document was posted and that its operation was applied exactly
        // once. The check also runs when the write failed and then adds a second failure. It is an
        // EXPECT because the method returns a value; the id is still handed back, so the test goes
        // on to its export.
        EXPECT_EQ(EntriesOf(id).size(), 1) << "posted";
        // The id serves the tests as the mark of success, and for the annulment and the
        // clarification also as the basis document chosen through TakeBasis.
        return id;
    }
    // A document of the kind typed into its form by `type` (after the number and the date), written
    // with "OK" and posted from the journal; posted, it gives no entry (it has no business
    // operation). Its id.
    template <typename Form>
    int TypeAndPostWithoutEntries(const QString& kind, const QString& number, const std::function<void(Form*)>& type)
    {
        // The last argument is the business operation; 0 means none, which is why posting gives no
        // entry. The form type cannot be deduced from a lambda, so the caller names it, and it
        // does not determine the kind: TD2301DocForm is opened for a refund request, an annulment
        // and a contract's registration. The kind is therefore passed beside it.
        QPointer<Form> form = NewForm<Form>(*this, kind, number, 0);
        // The same guard as in TypeAndPost: without a form neither the idle handler nor `type` has
        // anything to work on.
        if (!form) {
            // Names the kind because this line serves several documents, and one test calls the
            // method twice, for the registration and the termination of a contract.
            ADD_FAILURE() << "the form of " << kind.toStdString() << " did not open";
            // Stops the calling test at its ASSERT_GT on the id.
            return 0;
        }
        // Answers nothing itself. When `type` calls TakeBasis, a second object with an IDYES is
        // created for the time of that one question, inside the life of this one.
        TScriptedMessageBoxes unexpected;
        // Runs on the open form before the caller's typing, so `type` finds it in the state a user
        // would see first.
        form->ApplicationEvents1Idle();
        // Called without a check, so `type` must hold a function: an empty std::function would
        // throw here. All the details beyond the number and the date come from it, since the kinds
        // have no common fields to fill. The pointer is valid for this call only; the lambda must
        // not keep it.
        type(form);
        // Unlike TypeAndPost, where the idle pass comes before the extra typing, this one follows
        // all of it, so the form has handled the last typed value before the document is written.
        form->ApplicationEvents1Idle();
        // The form is finished with here, whatever the outcome; the id is the only thing carried
        // on.
        const int id = WriteAndClose(form, unexpected);
        // The posting question is the same as for an order, although no entry will follow from it.
        if (id > 0)
            PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
        // The absence of entries proves nothing by itself: a document that was never posted has
        // none either. The posting mark in the journal tells the two cases apart, so both checks
        // are needed. If nothing was written, the mark reads as an empty string and the check
        // fails.
        EXPECT_EQ(JournalPosted(id), QStringLiteral("1")) << kind.toStdString();
        // A document posted with an entry would mean that an operation had been attached to it,
        // although the form was opened with 0.
        EXPECT_TRUE(EntriesOf(id).isEmpty()) << kind.toStdString();
        // Returned even after a failed check above, so the test can still export and show what the
        // file holds.
        return id;
    }
    // The document chosen as the basis in the form, its details taken over when asked.
    template <typename Form>
    static void TakeBasis(Form* form, int basis)
    {
        // The basis has to be in the journal record first: DocOsnChosen gets no argument and works
        // on what the record holds. `basis` is the id of a document already written, in these
        // tests the order that TypeAndPost gave back.
        SetValue(form->Document->JournalRecord, "_IDDOCOSN_", cds::Value(basis));
        // The answer must be in place before the handler asks whether to take the details over.
        // The object lives to the end of this method, so its one IDYES is tied to this question
        // and not to any raised by later typing.
        TScriptedMessageBoxes take({IDYES});
        // Takes the details over from the basis: the number and type code for an annulment, the
        // whole source row for a clarification. Both callers do this before typing their own
        // values, so that what is typed afterwards stands beside, or replaces, what was taken
        // over.
        form->DocOsnChosen();
    }
    // The Treasury personal account of the legal entity at its office.
    int TreasuryAccount()
    {
        // The rows added below are linked by id, so the office has to be added before the account.
        auto& host = this->Host();
        // The id goes into the fixture's Office for the tests and into a local for the account
        // row. The exported "TO" line takes its code and name from this row: UFK_ gives 3600 and
        // DESCRFULL_ the long name, while the short DESCR_ does not appear in the expected lines.
        // Calling the method again would add a second office and move Office to it.
        const int office = Office = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                       {{QStringLiteral("DESCR_"), QStringLiteral("УФК по Тверской области")},
                                        {QStringLiteral("DESCRFULL_"), QStringLiteral("Управление Федерального казначейства по Тверской области")},
                                        {QStringLiteral("UFK_"), QStringLiteral("3600")}, {QStringLiteral("INN_"), QStringLiteral("6905010000")},
                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The account has no IDBANK_; it is tied to the Treasury through IDKAZN_ instead. Its
        // CODERPBS_ is expected as 03245 in the "FROM" line. The contract files are run for an
        // office with account 0, so their test writes the same 03245 into the legal entity's own
        // row to get it. No KPP is given, and the order's record of 2013 accordingly has an empty
        // field right after the INN 6900000001.
        return host.AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                           {{QStringLiteral("STHET_"), kPersonalAccount}, {QStringLiteral("CODE_"), QStringLiteral("ЛС")},
                            {QStringLiteral("DESCR_"), QStringLiteral("л/с в УФК")},
                            {QStringLiteral("STHETKAZN_"), QStringLiteral("40701810000001000001")},
                            {QStringLiteral("IDKAZN_"), office}, {QStringLiteral("CODERPBS_"), QStringLiteral("03245")},
                            {QStringLiteral("IDURL_"), this->Entity}, {QStringLiteral("INN_"), QStringLiteral("6900000001")},
                            {QStringLiteral("BUDGLEVEL_"), QStringLiteral("3")},
                            {QStringLiteral("MEMOKAG_"), QStringLiteral("УФК по Тверской области (Школа № 5)")},
                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // A classification code kept with its parts apart, as the early Treasury files split it.
    static inline const QString kSplitCode = QStringLiteral("975 0709 4529901 011");
    // A classification code of the later Treasury files: section, target article and kind of expense.
    static inline const QString kCode20 = QStringLiteral("0702 4219900 001");
    // Budget mode, the Treasury account, the classification code and an order's two sides paid
    // from the account under the code (the bank's credit, the counterparty's debit).
    struct TBudgetPayment
    {
        // Owns the budget mode, so the mode object lives as long as the struct; a test keeps `b`
        // to its end for that reason. The pointer also makes the struct movable but not copyable.
        // It may be null or not Ok, and a test has to check both before it uses the other members.
        std::unique_ptr<TBudgetMode> Mode;
        // The ids of the Treasury account and of the classification code. Both stay 0 when the
        // budget mode could not be set up.
        int Own = 0, Kbk = 0;
        // The two sides as TypeAndPost takes them. The second analytic of the bank side,
        // Bank.Analytics.value(1), is its КОСГУ: the refund test chooses that element in the form,
        // and the loading test expects it back in the stored row.
        TPostingSide Bank, Counter;
    };
    // Prepares all that a budget document needs before a form is opened. The spaces in `code`
    // separate its parts, which the older formats write apart ("975|0709|4529901|011") and the
    // later ones join with the КОСГУ: "0702 4219900 001" with 610 gives 07024219900001610, 17
    // characters, and "975 0709 4529901 011" with 830 gives 97507094529901011830, 20 characters.
    TBudgetPayment BudgetPayment(const QString& code)
    {
        // The same host serves the mode, the rows and the sides, so all of them end up in one
        // database.
        auto& host = this->Host();
        // Starts with no mode and zero ids, the state a caller gets back if the next step fails.
        TBudgetPayment b;
        // The mode is switched on before any budget row, account side or form is made, so that
        // everything after it is created in budget mode.
        b.Mode = BudgetModeIf(true, host);
        // A function with a result cannot use ASSERT_*, so failure is reported through the struct:
        // the early return leaves Own and Kbk at 0. Each budget test begins with
        // ASSERT_TRUE(b.Mode && b.Mode->Ok) and stops there.
        if (!b.Mode || !b.Mode->Ok)
            return b;
        // Also sets the fixture's Office as a side effect, which is how the state-contract test
        // gets the office although it does not use the account.
        b.Own = TreasuryAccount();
        // One row for the code, shared by both sides below, by the refund request's own choice of
        // a code and by the financing rows of the state contract. Only the code itself is stored,
        // with its spaces.
        b.Kbk = host.AddRow(QStringLiteral("СПРАВОЧНИК.КБК"),
                            {{QStringLiteral("CODE_"), code}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The flag tells debit from credit: false here for the bank's credit, true below for the
        // counterparty's debit. The order's files take their КОСГУ from this side.
        b.Bank = BudgetSide(host, "201.11.2", false, b.Kbk);
        // The debit side. The cash request sets it on its row, and the withdrawal file of 2013
        // takes the КОСГУ from it: the code field there ends in 830, not in the 610 of the bank
        // side.
        b.Counter = BudgetSide(host, "303.04.2", true, b.Kbk);
        // The unique_ptr inside rules out a copy, so the struct leaves by move or is built in
        // place, and the budget mode passes to the caller with it.
        return b;
    }
    // The journal record's posting mark.
    QString JournalPosted(int id)
    {
        // Reads the record through a new dataset and not through a form's: by the time this is
        // called the form is closed and the posting was done from the journal, so the mark has to
        // come from what was stored.
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        // Limits the dataset to the one document; the record count below is then 1 or 0 for a
        // unique id. The field name carries the leading underscore here, unlike the names given to
        // AddRow.
        journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
        // If there is not exactly one such record, the result is an empty string, which differs
        // from the "1" the callers expect. A document that was not written (id 0) is thus reported
        // as not posted, and no field is read from an empty dataset.
        return journal.RecordCount() == 1 ? FormText(journal.GetFieldValue(QStringLiteral("_ISPOST_"))) : QString();
    }
    // Holds a Cyrillic letter, so it is part of what the two code pages have to carry:
    // windows-1251 and cp866 give that letter different bytes. Several expected lines spell the
    // account out instead of using the constant, so a change here has to be made there too.
    static inline const QString kPersonalAccount = QStringLiteral("20366Ц12340");

    // Runs one export of the test's documents and returns the result unchecked, so a caller can
    // test the outcome in its own way. `kind` chooses among the documents of the account: one
    // posted order is exported as a payment order by default and as a cash-expense request under
    // KindCashExpense. The state-contract test builds its settings itself, because it runs by
    // OfficeId with account 0.
    TRunResult Export(int account, const QString& format, const QString& codePage, bool budget,
                      const QString& kind = KindPaymentOrder)
    {
        // The period is the whole of May 2024, and the typed documents are expected with the date
        // 20.05.2024, inside it. A document dated in another month would not belong to the period,
        // and the count of one written document would fail.
        TRunSettings s = ExportCheck::RunSettings(this->Entity, account, format, codePage, QDir(Out.path()), QDate(2024, 5, 1),
                                                  QDate(2024, 5, 31));
        // Separate from the budget mode held in TBudgetPayment: that one is in force while the
        // documents are typed, this flag tells the run. The two have to agree, so the commercial
        // test passes false and creates no mode, and the budget tests pass true.
        s.BudgetMode = budget;
        // Where a test holds two documents, the kind keeps them apart: with an order and its
        // annulment both posted, KindCancellation is expected to write one document, not two.
        s.Kind = kind;
        // A new run object for each export, so no count or warning from an earlier file can reach
        // the next one.
        TBankExportRun run;
        // Agrees to every replacement without a window. Without the consent, the second code page
        // could not be written over the first where both files have the same name in Out.
        run.ConfirmReplace = [](const QString&) { return true; };
        // The result carries what the tests look at: the outcome and error, the number of
        // documents written, the warnings and the full name of the file, which depends on the
        // format (Client.txt, 03245101.SK5).
        return run.Execute(s);
    }
    // The lines of the budget file the run writes for the account, once it wrote one document with
    // no warning and the independent checker passed the file as the format of the slug.
    QStringList ExportedLines(int account, const QString& format, const QString& page, const QString& kind, const QString& slug)
    {
        // Always a budget run; the commercial test calls Export itself. `slug` does not influence
        // the run: it only tells the checker which format to expect, such as "txpp130701" for a
        // file that begins "FK|TXPP130701".
        const TRunResult r = Export(account, format, page, true, kind);
        // All four checks are EXPECTs, since the method returns a value. After a failed run it
        // still goes on and returns whatever the file gave; the caller's ASSERT on the number of
        // lines then stops the test before it indexes into them.
        EXPECT_EQ(r.Outcome, TRunResult::Done) << r.Error.toStdString();
        // Guards both ways: 0 would mean that the typed document was not found for the account,
        // kind or period, and 2 that another document of the test got into the file, for instance
        // the basis order beside its clarification.
        EXPECT_EQ(r.Written, 1);
        // A gap in the data, such as a classification line without its КОСГУ, leaves fields empty
        // and adds a warning without stopping the run. An empty list shows that the references
        // typed into the form were all resolved; the texts are printed if not.
        EXPECT_TRUE(r.Warnings.isEmpty()) << r.Warnings.join(u' ').toStdString();
        // The checker reads the file from the disk, so this has to happen before the next export
        // replaces it. It needs the code page because the bytes of the Cyrillic text differ
        // between the two.
        EXPECT_TRUE(ExportCheck::Passes(slug, page, r.FileName)) << slug.toStdString();
        // Empty parts are kept, so a file that ends with a line break gives one empty string after
        // its last record. The expected sizes count it: 7 lines are the 6 records FK, FROM, TO,
        // PP, PPT and PPST and the empty end. A missing final line break would make the list one
        // shorter and fail that count.
        return ExportCheck::Decoded(r.FileName, page).split(QStringLiteral("\r\n"));
    }
};

using TypedDocumentsExportFb = TypedDocumentsExport<false>;
using TypedDocumentsExportDbf = TypedDocumentsExport<true>;

}  // namespace

// TEST_F binds a test to one fixture class, so the tests are written once here and expanded for
// each suite below. Line splicing joins the body into one line before comments are removed: a
// comment inside must use the block form, as a line comment would swallow the rest, and each line
// but the last needs its backslash. Failures inside all report the line of the expansion, so the
// loops print the slug, the text or a trace to tell which case failed.
#define TYPED_DOCUMENTS_EXPORT_TESTS(Suite)                                                                               \
    TEST_F(Suite, ACommercialOrderTypedAndPostedIsExportedAsTyped)                                                     \
    {                                                                                                                  \
        auto& host = this->Host();                                                                                     \
        const int own = host.AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),                                    \
                                    {{QStringLiteral("STHET_"), QStringLiteral("40702810000000000001")},               \
                                     {QStringLiteral("IDBANK_"), this->Bank()}, {QStringLiteral("INN_"), QStringLiteral("6900000001")}, \
                                     {QStringLiteral("KPP_"), QStringLiteral("690001001")}, {QStringLiteral("IDURL_"), this->Entity}, \
                                     {QStringLiteral("DESCR_"), QStringLiteral("Основной р/с")},                       \
                                     {QStringLiteral("MEMOKAG_"), QStringLiteral("ООО \"Ромашка\"")},                  \
                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                              \
        const int item = this->Element(QStringLiteral("СПРАВОЧНИК.ДВИЖЕНИЕ_ДЕН_СРЕДСТВ"), QStringLiteral("ДДС"),       \
                                       QStringLiteral("Расчеты с поставщиками"));                                      \
        const int tax = this->Element(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), QStringLiteral("НДС-Э"), QStringLiteral("НДС")); \
        const int id = this->TypeAndPost(QStringLiteral("000123"), own, {QStringLiteral("51"), {own, item}},          \
                                         {QStringLiteral("68.04"), {tax}}, 1500.5,                                      \
                                         QStringLiteral("Оплата по счету № 15\nза канцтовары"));                        \
        ASSERT_GT(id, 0);                                                                                              \
        const struct { QString Format; const char* Slug; QString Page; } cases[] = {                                   \
            {FormatClientBank, "clientbank", CodePageWindows}, {FormatPlainText, "plain", CodePageDos}};               \
        for (const auto& c : cases) {                                                                                  \
            const TRunResult r = this->Export(own, c.Format, c.Page, false);                                           \
            ASSERT_EQ(r.Outcome, TRunResult::Done) << c.Slug << " " << r.Error.toStdString();                          \
            EXPECT_EQ(r.Written, 1) << c.Slug;                                                                         \
            EXPECT_TRUE(ExportCheck::Passes(QString::fromLatin1(c.Slug), c.Page, r.FileName)) << c.Slug;               \
            const QString text = ExportCheck::Decoded(r.FileName, c.Page);                                                    \
            EXPECT_TRUE(text.contains(QStringLiteral("Оплата по счету № 15 за канцтовары"))) << text.toStdString();    \
            EXPECT_TRUE(text.contains(QStringLiteral("1500.50"))) << text.toStdString();                               \
            EXPECT_TRUE(text.contains(QStringLiteral("40702810000000000555"))) << text.toStdString();                  \
            EXPECT_TRUE(text.contains(QStringLiteral("7712345678"))) << text.toStdString();                            \
            EXPECT_TRUE(text.contains(QStringLiteral("40702810000000000001"))) << text.toStdString();                  \
            EXPECT_TRUE(text.contains(QStringLiteral("20.05.2024"))) << text.toStdString();                            \
            EXPECT_FALSE(text.contains(QStringLiteral("000123"))) << "the number without its leading zeros" << text.toStdString(); \
        }                                                                                                              \
        const QString client = ExportCheck::Decoded(this->Out.filePath(QStringLiteral("Client.txt")), CodePageWindows);       \
        EXPECT_TRUE(client.contains(QStringLiteral("\r\nНомер=123\r\n")));                                              \
        EXPECT_TRUE(client.contains(QStringLiteral("\r\nНазначениеПлатежа1=Оплата по счету № 15\r\n"                   \
                                                   "НазначениеПлатежа2=за канцтовары\r\n")));                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, ABudgetOrderTypedAndPostedGoesToTheTreasuryFileAndLoadsBack)                                         \
    {                                                                                                                  \
        auto& host = this->Host();                                                                                     \
        const QString personal = this->kPersonalAccount;                                                               \
        const auto b = this->BudgetPayment(this->kSplitCode);                                                          \
        ASSERT_TRUE(b.Mode && b.Mode->Ok);                                                                             \
        const int id = this->TypeAndPost(QStringLiteral("0077"), b.Own, b.Bank, b.Counter, 21474836.48,                \
                                         QStringLiteral("Оплата за продукты питания"));                                \
        ASSERT_GT(id, 0);                                                                                              \
        const TRunResult r = this->Export(b.Own, FormatTreasury200601, CodePageWindows, true);                         \
        ASSERT_EQ(r.Outcome, TRunResult::Done) << r.Error.toStdString();                                               \
        EXPECT_EQ(r.Written, 1);                                                                                       \
        EXPECT_TRUE(ExportCheck::Passes(QStringLiteral("pp200601"), CodePageWindows, r.FileName));                     \
        const QString text = ExportCheck::Decoded(r.FileName, CodePageWindows);                                               \
        /* the classification parts of the code typed, each put into its book for the loader */                      \
        const QStringList lines = text.split(QStringLiteral("\r\n"));                                                  \
        const QStringList st = lines.filter(QRegularExpression(QStringLiteral("^PPST\\|"))).value(0).split(u'|');      \
        ASSERT_GE(st.size(), 13) << text.toStdString();                                                                \
        EXPECT_EQ(st.mid(1, 4), (QStringList{"975", "0709", "4529901", "011"})) << text.toStdString();                 \
        EXPECT_EQ(st.value(12), QStringLiteral("2147483648")) << "kopecks";                                            \
        const struct { const QString& Book; int Field; } books[] = {                                                   \
            {tInterchangeFixture::kPpp, 1}, {tInterchangeFixture::kFkr, 2}, {tInterchangeFixture::kKcsr, 3},           \
            {tInterchangeFixture::kKvr, 4}};                                                                           \
        QStringList ids;                                                                                               \
        for (const auto& b : books) {                                                                                  \
            const QString code = st.value(b.Field);                                                                    \
            ASSERT_FALSE(code.isEmpty()) << text.toStdString();                                                        \
            int found = Interchange::TCodeBook(b.Book).Find(code);                                                     \
            if (!found)                                                                                                \
                found = host.AddRow(b.Book, {{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), code},        \
                                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                      \
            ids << QString::number(found);                                                                             \
        }                                                                                                              \
        /* the КОСГУ typed on the bank side comes back as itself */                                                    \
        ids << QString::number(b.Bank.Analytics.value(1));                                                             \
        Interchange::TLoadDocument loader;                                                                             \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, r.FileName, tInterchangeFixture::kPayments)) << loader.LastError.toStdString(); \
        const int recipient = Interchange::TCodeBook(tInterchangeFixture::kRecipients).Find(QStringLiteral("7712345678")); \
        ASSERT_GT(recipient, 0);                                                                                       \
        EXPECT_EQ(tInterchangeFixture::StoredPaymentRowsOf(host, *this->Db, loader.LoadedDocumentId),                  \
                  QStringList{"1|77|20.5.2024|" + personal + "|" + QString::number(recipient) + "|21474836.48|" + ids.join(u'|')}) \
            << text.toStdString();                                                                                     \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, ABudgetCashRequestTypedAndPostedGoesToTheTreasuryFileWithItsPersonAndPosition)                       \
    {                                                                                                                  \
        auto& host = this->Host();                                                                                     \
        const auto b = this->BudgetPayment(this->kSplitCode);                                                          \
        ASSERT_TRUE(b.Mode && b.Mode->Ok);                                                                             \
        const int operation = AddOperation(host, QStringLiteral("ЗАЯВКА_В_ОФК"), QStringLiteral("Получение наличных"), {}, \
                                           "ДОК.СУМ.", "СчТЧ", "КСчТЧ");                                               \
        const int person = host.AddRow(QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"),                                   \
                                       {{QStringLiteral("DESCR_"), QStringLiteral("Сидорова М. П.")},                  \
                                        {QStringLiteral("ULSER_"), QStringLiteral("28 03")}, {QStringLiteral("ULNOM_"), QStringLiteral("123456")}, \
                                        {QStringLiteral("ULUVD_"), QStringLiteral("ОВД Твери")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        const int position = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОЛЖНОСТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Кассир")}, \
                                                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        const int employee = host.AddRow(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),                                      \
                                         {{QStringLiteral("DESCR_"), QStringLiteral("Сидорова Мария Петровна")},       \
                                          {QStringLiteral("IDFIZL_"), person}, {QStringLiteral("IDDOLJN_"), position}, \
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                         \
        const int cashier = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Сидорова")}, \
                                                                                  {QStringLiteral("IDLK_"), employee}, \
                                                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        QPointer<TD0803DocForm> form = NewForm<TD0803DocForm>(*this, QStringLiteral("ЗАЯВКА_В_ОФК"), QStringLiteral("0005"), operation); \
        ASSERT_TRUE(form) << "the cash cheque's form did not open";                                                    \
        TScriptedMessageBoxes unexpected;                                                                              \
        form->ApplicationEvents1Idle();                                                                                \
        SetValue(form->Document->Header, "_IDLS_", cds::Value(b.Own));                                                 \
        form->ctRefChoiceFrameLK->TakeFoundElement(cashier);                                                           \
        form->ShowValues();                                                                                            \
        Type(form, "ctDBEditChkSer", QStringLiteral("АБ"));                                                            \
        Type(form, "ctDBEditChkNum", QStringLiteral("1234567"));                                                       \
        form->ctPageControl->setCurrentIndex(form->GridPageIndex);                                                     \
        form->ApplicationEvents1Idle();                                                                                \
        ASSERT_TRUE(form->cmdCustomAddElement->isEnabled());                                                           \
        form->cmdCustomAddElement->trigger();                                                                          \
        TDnDataSet* rows = form->Document->Rows;                                                                       \
        ASSERT_EQ(rows->RecordCount(), 1);                                                                             \
        SetValue(rows, "_SUM_", cds::Value(500.0));                                                                    \
        SetSide(rows, "BS", b.Counter);                                                                                \
        SetSide(rows, "KS", b.Bank);                                                                                   \
        /* the row's source of funds, cash-plan symbol and description, typed on its page */                           \
        form->ShowValues();                                                                                            \
        auto* budget = form->findChild<QRadioButton*>(QStringLiteral("ctRadioIstKBK1"));                               \
        ASSERT_TRUE(budget);                                                                                           \
        budget->click();                                                                                               \
        Type(form, "DBEdit1", QStringLiteral("40"));                                                                   \
        Type(form, "ctDBEditDescr", QStringLiteral("Хозяйственные расходы"));                                          \
        form->RecalcDocumentTotals(false);                                                                             \
        const int id = WriteAndClose(form, unexpected);                                                                \
        ASSERT_GT(id, 0);                                                                                              \
        PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});                                          \
        EXPECT_EQ(this->JournalPosted(id), QStringLiteral("1"));                                                       \
        EXPECT_EQ(EntriesOf(id).size(), 1);                                                                            \
        for (const QString& page : {CodePageWindows, CodePageDos}) {                                                   \
            const TRunResult r = this->Export(b.Own, FormatTreasury200707, page, true, KindCashRequest);               \
            ASSERT_EQ(r.Outcome, TRunResult::Done) << r.Error.toStdString();                                           \
            EXPECT_EQ(r.Written, 1);                                                                                   \
            EXPECT_TRUE(ExportCheck::Passes(QStringLiteral("zs200707"), page, r.FileName));                            \
            const QString text = ExportCheck::Decoded(r.FileName, page);                                               \
            EXPECT_TRUE(text.contains(QStringLiteral("PP|5|20.05.2024||500.00|"))) << text.toStdString();              \
            EXPECT_TRUE(text.contains(QStringLiteral("|АБ|1234567||Кассир|Сидорова Мария Петровна||28 03 123456|ОВД Твери||"))) \
                << text.toStdString();                                                                                 \
            EXPECT_EQ(text.count(QStringLiteral("|Кассир|Сидорова Мария Петровна|")), 2) << text.toStdString();        \
            EXPECT_TRUE(text.contains(QStringLiteral("PPST|975|0709|4529901|011|"))) << text.toStdString();            \
        }                                                                                                              \
        /* the same request in the withdrawal request file of 2013 */                                                  \
        for (const QString& page : {CodePageWindows, CodePageDos}) {                                                   \
            const QStringList lines = this->ExportedLines(b.Own, QStringLiteral("УФК (2013.11.0)"), page, KindCashRequest, \
                                                          QStringLiteral("txzs130701"));                               \
            ASSERT_EQ(lines.size(), 7) << lines.join(u'\n').toStdString();                                             \
            EXPECT_EQ(lines[0], QStringLiteral("FK|TXZS130701||||"));                                                  \
            EXPECT_TRUE(lines[3].startsWith(QStringLiteral("ZS||5|20.05.2024|"))) << lines[3].toStdString();           \
            EXPECT_TRUE(lines[3].contains(QStringLiteral("|20.05.2024|Кассир|Сидорова Мария Петровна||28 03 123456|ОВД Твери||" \
                                                         "500.00|"))) << lines[3].toStdString();                       \
            /* no receipt or limit date typed: empty fields */                                                         \
            EXPECT_EQ(lines[4], QStringLiteral("ZSCH1|500.00|1234567|АБ|||40|"));                                      \
            /* the code and the КОСГУ of the row's debit in one 20-character field */                                  \
            EXPECT_EQ(lines[5], QStringLiteral("ZSCH2|1|97507094529901011830|10||500.00|Хозяйственные расходы||"));    \
            EXPECT_EQ(lines[6], QString());                                                                            \
        }                                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, ABudgetOrderTypedAndPostedGoesToTheTreasuryFileOf2013)                                               \
    {                                                                                                                  \
        auto& host = this->Host();                                                                                     \
        const auto b = this->BudgetPayment(this->kCode20);                                                             \
        ASSERT_TRUE(b.Mode && b.Mode->Ok);                                                                             \
        const int id = this->TypeAndPost(QStringLiteral("0078"), b.Own, b.Bank, b.Counter, 1234.56,                    \
                                         QStringLiteral("Оплата за продукты\nпитания"));                               \
        ASSERT_GT(id, 0);                                                                                              \
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));                             \
        for (const QString& page : {CodePageWindows, CodePageDos}) {                                                   \
            const QStringList lines = this->ExportedLines(b.Own, FormatTreasury201311, page, KindPaymentOrder,         \
                                                  QStringLiteral("txpp130701"));                                       \
            ASSERT_EQ(lines.size(), 7) << lines.join(u'\n').toStdString();                                             \
            EXPECT_EQ(lines[0], QStringLiteral("FK|TXPP130701||||"));                                                  \
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("FROM|3|03245|"))) << lines[1].toStdString();               \
            EXPECT_EQ(lines[2], QStringLiteral("TO|3600|Управление Федерального казначейства по Тверской области|"));  \
            EXPECT_EQ(lines[3], QStringLiteral("PP|") + today + QStringLiteral("|1|1234.56|"));                        \
            /* the number without its leading zeros, the purpose of two lines as one */                                \
            EXPECT_TRUE(lines[4].startsWith(QStringLiteral("PPT|78|20.05.2024|1234.56|3||6900000001||"))) << lines[4].toStdString(); \
            EXPECT_TRUE(lines[4].contains(QStringLiteral("|7712345678||АО Поставщик|40702810000000000555|042809700|"   \
                                                         "ПАО Банк г. Тверь|30101810000000000700|||Оплата за продукты питания|"))) \
                << lines[4].toStdString();                                                                             \
            EXPECT_TRUE(lines[4].contains(QStringLiteral("|3600|Управление Федерального казначейства по Тверской области|" \
                                                         "03245||20366Ц12340|"))) << lines[4].toStdString();           \
            /* the code typed and the КОСГУ of the bank side's credit ("610"), without the separators */               \
            EXPECT_EQ(lines[5], QStringLiteral("PPST|07024219900001610|10|||1234.56|1||||"));                          \
            EXPECT_EQ(lines[6], QString());                                                                            \
        }                                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, ACashExpenseRequestTypedOnTheOrdersRequestPageGoesToTheTreasuryFileOf2015)                           \
    {                                                                                                                  \
        auto& host = this->Host();                                                                                     \
        const auto b = this->BudgetPayment(this->kCode20);                                                             \
        ASSERT_TRUE(b.Mode && b.Mode->Ok);                                                                             \
        const int contract = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),                                        \
                                         {{QStringLiteral("CODE_"), QStringLiteral("ГК-12")},                          \
                                          {QStringLiteral("DOGDATE_"), QDate(2024, 1, 10)},                            \
                                          {QStringLiteral("GKREESNUM_"), QStringLiteral("0373100000124000012")},       \
                                          {QStringLiteral("COMMENT_"), QStringLiteral("Поставка\nпродуктов")},         \
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                         \
        const int id = this->TypeAndPost(QStringLiteral("0079"), b.Own, b.Bank, b.Counter, 1234.56,                    \
                                         QStringLiteral("Оплата за продукты питания"), [&](TD0601DocForm* form) {      \
            form->ctRefChoiceFrameDog->TakeFoundElement(contract);                                                     \
            form->ctRefChoiceFrameDogExit();                                                                           \
            /* the request's page takes the basis from the registered contract */                                      \
            ASSERT_TRUE(form->ctTabSheetBudg);                                                                         \
            form->ctPageControl->setCurrentWidget(form->ctTabSheetBudg);                                               \
            auto* full = form->findChild<QRadioButton*>(QStringLiteral("ctDBRadioGroupTypeZR0"));                      \
            ASSERT_TRUE(full);                                                                                         \
            full->click();                                                                                             \
            Type(form, "ctDBMemoNote", QStringLiteral("Поставка по графику"));                                         \
            Type(form, "ctDBEditDateIsp", QStringLiteral("24.05.2024"));                                               \
        });                                                                                                            \
        ASSERT_GT(id, 0);                                                                                              \
        for (const QString& page : {CodePageWindows, CodePageDos}) {                                                   \
            const QStringList lines = this->ExportedLines(b.Own, QStringLiteral("УФК (2015.16.0)"), page, KindCashExpense, \
                                                  QStringLiteral("txzr150101"));                                       \
            ASSERT_EQ(lines.size(), 7) << lines.join(u'\n').toStdString();                                             \
            EXPECT_EQ(lines[0], QStringLiteral("FK|TXZR150101||||"));                                                  \
            EXPECT_EQ(lines[2], QStringLiteral("TO|3600|Управление Федерального казначейства по Тверской области|"));  \
            /* a full request, the number without its leading zeros, the limit date typed on the page */               \
            EXPECT_TRUE(lines[3].startsWith(QStringLiteral("ZR||1|79|20.05.2024|||20366Ц12340|"))) << lines[3].toStdString(); \
            EXPECT_TRUE(lines[3].contains(QStringLiteral("|3600|Управление Федерального казначейства по Тверской области|" \
                                                         "24.05.2024|"))) << lines[3].toStdString();                   \
            EXPECT_TRUE(lines[3].contains(QStringLiteral("|1234.56|643|0.00|0||3|Оплата за продукты питания|АО Поставщик|" \
                                                         "7712345678|771201001||40702810000000000555|ПАО Банк г. Тверь|" \
                                                         "042809700|30101810000000000700|")))                          \
                << lines[3].toStdString();                                                                             \
            EXPECT_TRUE(lines[3].endsWith(QStringLiteral("|20.05.2024||||||"))) << lines[3].toStdString();             \
            /* the basis the page took from the registered contract, its line break a blank */                         \
            EXPECT_EQ(lines[4], QStringLiteral("ZROSN||государственный контракт|0373100000124000012|10.01.2024|Поставка продуктов|")); \
            /* no rows: the short line built from the header, with the note typed */                                   \
            EXPECT_EQ(lines[5], QStringLiteral("ZRST||10|07024219900001610|||||1234.56|||Поставка по графику|"));      \
            EXPECT_EQ(lines[6], QString());                                                                            \
        }                                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, ARefundRequestTypedAndPostedGoesToTheTreasuryFileOf2013)                                             \
    {                                                                                                                  \
        const auto b = this->BudgetPayment(this->kCode20);                                                             \
        ASSERT_TRUE(b.Mode && b.Mode->Ok);                                                                             \
        int partyAccount = 0;                                                                                          \
        const int party = this->Party(QStringLiteral("АО Поставщик"), &partyAccount);                                  \
        /* no business operation: posted, the request gives no entry */                                                \
        const int id = this->TypeAndPostWithoutEntries<TD2301DocForm>(QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ"), QStringLiteral("0031"), \
                                                                       [&](TD2301DocForm* form) {                      \
            form->ctRefChoiceFrameLSV->TakeFoundElement(b.Own);                                                        \
            form->ctRefChoiceFrameKAGV->TakeFoundElement(party);                                                       \
            form->ctRefChoiceFrameKAGLS->TakeFoundElement(partyAccount);                                               \
            Type(form, "ctDBEditDocSum", QStringLiteral("321.50"));                                                    \
            /* "Электронно": the payment kind "0", which the file writes as "3" */                                     \
            form->VidPlButtons->button(0)->click();                                                                    \
            Type(form, "ctDBEditOterPl", QStringLiteral("05"));                                                        \
            form->ctPageControl->setCurrentWidget(form->ctTabSheetBudg);                                               \
            form->KodIstButtons->button(1)->click();                                                                   \
            form->VidOsnButtons->button(2)->click();                                                                   \
            Type(form, "ctDBEditNomOsn", QStringLiteral("С-9"));                                                       \
            Type(form, "ctDBEditDateOsn", QStringLiteral("15.05.2024"));                                               \
            form->ctRefChoiceFrameKBK->TakeFoundElement(b.Kbk);                                                        \
            form->ctRefChoiceFrameKOSGU->TakeFoundElement(b.Bank.Analytics.value(1));                                  \
            Type(form, "ctDBEditOKATO", QStringLiteral("28401000000"));                                                \
            Type(form, "ctDBMemoNaznPl", QStringLiteral("Возврат переплаты"));                                         \
        });                                                                                                            \
        ASSERT_GT(id, 0);                                                                                              \
        for (const QString& page : {CodePageWindows, CodePageDos}) {                                                   \
            const QStringList lines = this->ExportedLines(b.Own, FormatTreasury201311, page, KindRefund,               \
                                                  QStringLiteral("txzv130701"));                                       \
            ASSERT_EQ(lines.size(), 8) << lines.join(u'\n').toStdString();                                             \
            EXPECT_EQ(lines[0], QStringLiteral("FK|TXZV130701||||"));                                                  \
            EXPECT_EQ(lines[2], QStringLiteral("TO|3600|Управление Федерального казначейства по Тверской области|"));  \
            EXPECT_TRUE(lines[3].startsWith(QStringLiteral("ZV||31|20.05.2024|||20366Ц12340|6900000001|"))) << lines[3].toStdString(); \
            /* the code and КОСГУ chosen on the request page, the target slot of 2013, the source "2", the             \
               sum typed, the payment kind exchanged; no separator after the purpose */                                \
            EXPECT_EQ(lines[4], QStringLiteral("ZVDOC|10|07024219900001610||2|28401000000|321.50|643|321.50|05|3|Возврат переплаты")); \
            EXPECT_EQ(lines[5], QStringLiteral("ZVDOCOSN|счет|С-9|15.05.2024|"));                                      \
            EXPECT_EQ(lines[6], QStringLiteral("ZVDOCPOL|АО Поставщик|7712345678|771201001||40702810000000000555|ПАО Банк г. Тверь|" \
                                               "042809700|30101810000000000700|"));                                    \
            EXPECT_EQ(lines[7], QString());                                                                            \
        }                                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AStateContractRegisteredAndTerminatedThroughTheFormsGoesToItsFiles)                                  \
    {                                                                                                                  \
        auto& host = this->Host();                                                                                     \
        const auto b = this->BudgetPayment(this->kCode20);                                                             \
        ASSERT_TRUE(b.Mode && b.Mode->Ok);                                                                             \
        {                                                                                                              \
            TDnDataSet entity(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), -1);                                       \
            ASSERT_TRUE(entity.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(this->Entity), QStringLiteral("="), \
                                                 QStringLiteral("and"), true));                                        \
            entity.First();                                                                                            \
            entity.Edit();                                                                                             \
            entity.SetFieldValue(QStringLiteral("_CODERPBS_"), cds::Value(QStringLiteral("03245")));                   \
            entity.Post();                                                                                             \
            ASSERT_TRUE(entity.ApplyUpdates());                                                                        \
        }                                                                                                              \
        int partyAccount = 0;                                                                                          \
        const int party = this->Party(QStringLiteral("АО Поставщик"), &partyAccount);                                  \
        const int article = host.BudgetArticle(QStringLiteral("226"));                                                 \
        ASSERT_GT(article, 0);                                                                                         \
        const int contract = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),                                        \
                                         {{QStringLiteral("CODE_"), QStringLiteral("ГК-7")}, {QStringLiteral("GKNUM_"), QStringLiteral("7")}, \
                                          {QStringLiteral("GKDESCR_"), QStringLiteral("Ремонт кровли")},               \
                                          {QStringLiteral("DOGDATE_"), QDate(2024, 1, 20)}, {QStringLiteral("DODATE_"), QDate(2025, 6, 30)}, \
                                          {QStringLiteral("DOGSUM_"), 3000.0}, {QStringLiteral("SPOSOBRAZ_"), QStringLiteral("3")}, \
                                          {QStringLiteral("GKREESNUM_"), QStringLiteral("0373100000124000007")},       \
                                          {QStringLiteral("OWNER_"), party}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        const struct { const char* Year; const char* Source; double Sum; } financing[] = {                             \
            {"2025", "БТ", 1000}, {"2024", "БТ", 1500}, {"2024", "ВБ", 500}};                                          \
        for (const auto& f : financing)                                                                                \
            host.AddRow(QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"),                                      \
                        {{QStringLiteral("OWNER_"), contract}, {QStringLiteral("CODE_"), QString::fromLatin1(f.Year)}, \
                         {QStringLiteral("IDKBK_"), b.Kbk}, {QStringLiteral("IDKOSGU_"), article},                     \
                         {QStringLiteral("IFIN_"), QString::fromUtf8(f.Source)}, {QStringLiteral("SUM_"), f.Sum},      \
                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                                          \
        host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА"),                                                 \
                    {{QStringLiteral("OWNER_"), contract}, {QStringLiteral("CODE_"), QStringLiteral("1")},             \
                     {QStringLiteral("DESCR_"), QStringLiteral("Ремонт")}, {QStringLiteral("CENA_"), 1500.0},          \
                     {QStringLiteral("COL_"), 2.0}, {QStringLiteral("SUM_"), 3000.0}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        /* the registration: the office, the supplier and the contract, first information, federal budget */           \
        const int registration = this->TypeAndPostWithoutEntries<TD2301DocForm>(QStringLiteral("ГОСКОНТРАКТ_РЕГИСТРАЦИЯ"), \
                                                                                 QStringLiteral("0001"), [&](TD2301DocForm* form) { \
            form->ctRefChoiceFrameKAZ->TakeFoundElement(this->Office);                                                 \
            form->ctRefChoiceFrameKAG->TakeFoundElement(party);                                                        \
            form->ctRefChoiceFrameDog->TakeFoundElement(contract);                                                     \
            form->TypeButtons->button(0)->click();                                                                     \
            form->VidBtButtons->button(1)->click();                                                                    \
        });                                                                                                            \
        ASSERT_GT(registration, 0);                                                                                    \
        /* the termination: the sum paid and a reason of two lines */                                                  \
        const int termination = this->TypeAndPostWithoutEntries<TD2302DocForm>(QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"), \
                                                                                QStringLiteral("0005"), [&](TD2302DocForm* end) { \
            end->ctRefChoiceFrameKAZ->TakeFoundElement(this->Office);                                                  \
            end->ctRefChoiceFrameKAG->TakeFoundElement(party);                                                         \
            end->ctRefChoiceFrameDog->TakeFoundElement(contract);                                                      \
            end->TypeButtons->button(1)->click();                                                                      \
            end->ApplicationEvents1Idle();                                                                             \
            Type(end, "ctDBEditDateIsp", QStringLiteral("21.05.2024"));                                                \
            Type(end, "CtDBEditSumOPL", QStringLiteral("1200"));                                                       \
            end->ctDBMemoDescrPr->setPlainText(QStringLiteral("по соглашению\nсторон"));                               \
        });                                                                                                            \
        ASSERT_GT(termination, 0);                                                                                     \
        for (const QString& page : {CodePageWindows, CodePageDos}) {                                                   \
            TRunSettings s = ExportCheck::RunSettings(this->Entity, 0, FormatStateContract, page, QDir(this->Out.path()), \
                                                      QDate(2024, 5, 1), QDate(2024, 5, 31));                          \
            s.BudgetMode = true;                                                                                       \
            s.OfficeId = this->Office;                                                                                 \
            for (const QString& kind : {KindContractInformation, KindContractExecution}) {                             \
                s.Kind = kind;                                                                                         \
                TBankExportRun run;                                                                                    \
                run.ConfirmReplace = [](const QString&) { return true; };                                              \
                const TRunResult r = run.Execute(s);                                                                   \
                ASSERT_EQ(r.Outcome, TRunResult::Done) << r.Error.toStdString();                                       \
                EXPECT_EQ(r.Written, 1);                                                                               \
                EXPECT_TRUE(r.Warnings.isEmpty()) << r.Warnings.join(u' ').toStdString();                              \
                const QString slug = kind == KindContractExecution ? QStringLiteral("txiu_t") : QStringLiteral("txsk"); \
                EXPECT_TRUE(ExportCheck::Passes(slug, page, r.FileName)) << slug.toStdString();                  \
                const QString text = ExportCheck::Decoded(r.FileName, page);                                           \
                if (kind == KindContractInformation) {                                                                 \
                    EXPECT_EQ(QFileInfo(r.FileName).fileName(), QStringLiteral("03245101.SK5"));                       \
                    EXPECT_TRUE(text.startsWith(QStringLiteral("FK|2008.11||||\r\nFROM|||03245||\r\n"))) << text.toStdString(); \
                    /* the federal budget chosen, the contract's details, its two years in the order of its financing */ \
                    EXPECT_TRUE(text.contains(QStringLiteral("|федеральный бюджет|01||3|||№ 7,Ремонт кровли|20.01.2024|3000.00|" \
                                                             "06.2025|ГК-7|643||||0|||24|25|")))                       \
                        << text.toStdString();                                                                         \
                    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nSKR1|0702|4219900|001|226|1500.00|1000.00|||||||||\r\n" \
                                                             "SKR2|226|500.00|0.00||||||||\r\n"                        \
                                                             "SKR3|1|Ремонт|||1500.00|2|3000.00|\r\n"                  \
                                                             "SKR4|1||Россия|643||7712345678|771201001|||\r\n")))      \
                        << text.toStdString();                                                                         \
                } else {                                                                                               \
                    EXPECT_EQ(QFileInfo(r.FileName).fileName(), QStringLiteral("03245101.IU5"));                       \
                    /* the termination typed: the sum paid, its date, the reason's line break a blank */               \
                    EXPECT_TRUE(text.contains(QStringLiteral("\r\nIU||20.05.2024||03245|||3600|Управление Федерального казначейства " \
                                                             "по Тверской области|20.01.2024|ГК-7||0373100000124000007|||1200.00|" \
                                                             "21.05.2024||||,по соглашению сторон|||20.05.2024|||||||\r\n"))) \
                        << text.toStdString();                                                                         \
                }                                                                                                      \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AnAnnulmentOfATypedOrderTypedAndPostedGoesToTheCancellationFileOf2012)                               \
    {                                                                                                                  \
        const auto b = this->BudgetPayment(this->kCode20);                                                             \
        ASSERT_TRUE(b.Mode && b.Mode->Ok);                                                                             \
        const int order = this->TypeAndPost(QStringLiteral("0017"), b.Own, b.Bank, b.Counter, 700, QStringLiteral("Оплата услуг")); \
        ASSERT_GT(order, 0);                                                                                           \
        /* the order chosen as the document annulled: its number and type code taken over, when asked */               \
        const int id = this->TypeAndPostWithoutEntries<TD2301DocForm>(QStringLiteral("ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ"), QStringLiteral("0004"), \
                                                                       [&](TD2301DocForm* form) {                      \
            TakeBasis(form, order);                                                                                    \
            form->ctRefChoiceFrameLSA->TakeFoundElement(b.Own);                                                        \
            Type(form, "ctDBEditDateReg", QStringLiteral("21.05.2024"));                                               \
            Type(form, "ctDBEditNote", QStringLiteral("Оплата по ошибке"));                                            \
        });                                                                                                            \
        ASSERT_GT(id, 0);                                                                                              \
        for (const QString& page : {CodePageWindows, CodePageDos}) {                                                   \
            const QStringList lines = this->ExportedLines(b.Own, QStringLiteral("УФК (2012.8.0)"), page, KindCancellation, \
                                                          QStringLiteral("txza120101"));                               \
            ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();                                             \
            EXPECT_EQ(lines[0], QStringLiteral("FK|TXZA120101||||"));                                                  \
            const QStringList za = lines[3].split(u'|');                                                               \
            ASSERT_GE(za.size(), 18) << lines[3].toStdString();                                                        \
            EXPECT_EQ(za.mid(0, 8), (QStringList{"ZA", "", "", "4", "20.05.2024", "", "", this->kPersonalAccount}));   \
            /* the kind and number taken over from the order, the registration date and the note typed, with           \
               the kind's prefix of 2012 */                                                                            \
            EXPECT_EQ(za.value(13), QStringLiteral("3600"));                                                           \
            EXPECT_EQ(za.value(14), QStringLiteral("ZR"));                                                             \
            EXPECT_EQ(za.value(15).toInt(), 17) << za.value(15).toStdString();                                         \
            EXPECT_EQ(za.mid(16, 2), (QStringList{"21.05.2024", "(ЗКР)Оплата по ошибке"}));                            \
            EXPECT_EQ(lines[4], QString());                                                                            \
        }                                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AClarificationOfATypedOrderTypedThroughItsFormGoesToTheNoticeFilesOfEveryFormat)                             \
    {                                                                                                                  \
        const auto b = this->BudgetPayment(this->kCode20);                                                             \
        ASSERT_TRUE(b.Mode && b.Mode->Ok);                                                                             \
        /* the order with its request page typed: the note and the purpose code the source row takes over */           \
        const int order = this->TypeAndPost(QStringLiteral("0018"), b.Own, b.Bank, b.Counter, 900, QStringLiteral("Оплата услуг связи"),\
                                            [](TD0601DocForm* form) {                                                  \
            ASSERT_TRUE(form->ctTabSheetBudg);                                                                         \
            form->ctPageControl->setCurrentWidget(form->ctTabSheetBudg);                                               \
            Type(form, "ctDBMemoNote", QStringLiteral("Связь за апрель"));                                             \
            Type(form, "ctDBEditAddKlassP", QStringLiteral("1234567"));                                                \
        });                                                                                                            \
        ASSERT_GT(order, 0);                                                                                           \
        const int article = this->Host().BudgetArticle(QStringLiteral("221"));                                         \
        ASSERT_GT(article, 0);                                                                                         \
        /* the order chosen as the basis gives the source row; a correcting row made from it is typed */               \
        const int id = this->TypeAndPostWithoutEntries<TD2601DocForm>(QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"), QStringLiteral("0006"),\
                                                                       [&](TD2601DocForm* form) {                      \
            TakeBasis(form, order);                                                                                    \
            Type(form, "ctDBEditNumZF", QStringLiteral("15"));                                                         \
            Type(form, "ctDBEditDateZF", QStringLiteral("21.05.2024"));                                                \
            form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);                                               \
            form->ApplicationEvents1Idle();                                                                            \
            form->cmdAddKorElementExecute();                                                                           \
            ASSERT_EQ(form->Document->Rows->RecordCount(), 2);                                                         \
            form->ctPageControl->setCurrentWidget(form->ctTabSheetGridElement);                                        \
            form->ctTabSheetGridElementEnter();                                                                        \
            ASSERT_TRUE(form->ctTabSheetGridElement->isEnabled());                                                     \
            form->ctRefChoiceFrameKOSGU->TakeFoundElement(article);                                                    \
            Type(form, "ctDBEditOKATO", QStringLiteral("28401000000"));                                                \
            Type(form, "ctDBMemoPurpose", QStringLiteral("Уточнение: услуги связи за май"));                           \
        });                                                                                                            \
        ASSERT_GT(id, 0);                                                                                              \
        /* every format of the notice, each with its number N: the slot of the Treasury's request from N = 6,          \
           the personal account slot of the source row before N = 8 */                                                 \
        const struct { const char* Format; const char* Code; int N; } formats[] = {                                    \
            {"УФК (2009.1.0)", "TXUF090101", 1}, {"УФК (2009.3.0)", "TXUF090810", 3}, {"УФК (2009.4.0)", "TXUF090925", 4},\
            {"УФК (2010.6.0)", "TXUF100701", 6}, {"УФК (2012.8.0)", "TXUF120101", 8}};                                 \
        for (const auto& f : formats)                                                                                  \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                const QString code = QString::fromLatin1(f.Code);                                                      \
                SCOPED_TRACE(code.toStdString() + " " + page.toStdString());                                           \
                const QStringList lines = this->ExportedLines(b.Own, QString::fromUtf8(f.Format), page, KindClarification, code.toLower());\
                ASSERT_EQ(lines.size(), 7) << lines.join(u'\n').toStdString();                                         \
                EXPECT_EQ(lines[0], "FK|" + code + "||||");                                                            \
                EXPECT_EQ(lines[2], QStringLiteral("TO|3600|Управление Федерального казначейства по Тверской области|"));\
                /* the notice's number without its leading zeros, the Treasury's request typed */                      \
                const QStringList uf = lines[3].split(u'|');                                                           \
                ASSERT_GE(uf.size(), 17) << lines[3].toStdString();                                                    \
                EXPECT_EQ(uf.mid(0, 7), (QStringList{"UF", "", "6", "20.05.2024", "", "03245", this->kPersonalAccount}));\
                EXPECT_EQ(uf.mid(13, f.N >= 6 ? 4 : 3),                                                                \
                          (f.N >= 6 ? QStringList{"3600", "", "15", "21.05.2024"} : QStringList{"3600", "15", "21.05.2024"}));\
                /* the source row as the form took it from the order: the order's kind, number and date, the           \
                   recipient, no ОКАТО (the order pays no tax), the personal account slot (empty: the recipient's      \
                   account is at a bank) before N = 8, the code and the bank side's КОСГУ, the purpose code, sum,      \
                   purpose and note */                                                                                 \
                EXPECT_EQ(lines[4], QStringLiteral("UFPP|1||ZR|Заявка на кассовый расход|18|20.05.2024|АО Поставщик|7712345678|771201001||")\
                                        + (f.N < 8 ? QStringLiteral("|") : QString())                                  \
                                        + QStringLiteral("07024219900001610|10|1234567|900.00|Оплата услуг связи|||Связь за апрель|"))\
                    << lines[4].toStdString();                                                                         \
                /* the correcting row: only the details it changes, the ОКАТО, КОСГУ and purpose typed */              \
                EXPECT_EQ(lines[5], QStringLiteral("UFPP_N|1||||28401000000||07024219900001221|10|1234567|900.00|"     \
                                                   "Уточнение: услуги связи за май||"))                                \
                    << lines[5].toStdString();                                                                         \
                EXPECT_EQ(lines[6], QString());                                                                        \
            }                                                                                                          \
    }

TYPED_DOCUMENTS_EXPORT_TESTS(TypedDocumentsExportFb)
TYPED_DOCUMENTS_EXPORT_TESTS(TypedDocumentsExportDbf)
