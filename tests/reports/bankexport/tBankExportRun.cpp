// The export run and its window on a Firebird database and a dBASE folder: payment orders written
// into the books, the journal's posted and not deleted documents of the chosen account exported,
// every file passed through the independent checker.

#include "reports/bankexport/uBankExportRun.h"
#include "reports/bankexport/uCancellationWriter.h"
#include "reports/bankexport/uCashExpenseWriter.h"
#include "reports/bankexport/uCashWithdrawalWriter.h"
#include "reports/bankexport/uClarificationWriter.h"
#include "reports/bankexport/uRefundWriter.h"
#include "reports/bankexport/uStateContractWriter.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"
#include "windows/bankexport/uExportInBank.h"

#include "tDocumentFixture.h"
#include "tExportCheck.h"
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace BankExport;
using namespace tDocumentFixture;
using namespace tPrintFixture;

namespace {

using ExportCheck::Decoded;

// Fixture shared by both storage kinds: Dbf is handed on to TPrintSuite, and the code here is the
// same for either value. Because the base depends on the template parameter, inherited members
// such as Bank, Write and EntityId must be reached through this->; without it the compiler looks
// the bare name up outside the class and does not find it. SetUp lays down the reference rows,
// Order and Fixture add documents on top of them, and Settings describes a run that selects among
// those documents.
template <bool Dbf>
class BankExportDb : public TPrintSuite<Dbf>
{
protected:
    // Ids of the reference rows, filled by SetUp and used by the document builders as references.
    // Zero means that the row has not been created yet. The value 0 also has a use in the tests: a
    // run whose AccountId is 0, with no office set, is expected to end as Failed.
    int Account = 0, OtherAccount = 0, Supplier = 0, SupplierAccount = 0;
    // Receives the exported files. GoogleTest builds a new fixture object for each test, so each
    // test starts with an empty folder of its own, and QTemporaryDir removes it with its contents
    // when the object is destroyed. Within one test the folder is shared, so a second run that
    // gives the same file name meets the file of the first one. Its path differs from run to run,
    // which is why tests compare bare file names or build full ones with filePath.
    QTemporaryDir Out;

    // Runs before each test. The base part has to come first and must be called by its qualified
    // name: a plain SetUp() here would call this same override again without end. The rows are
    // then added in the order of their references: the bank, the accounts kept in it, the
    // supplier, the supplier's account.
    void SetUp() override
    {
        TPrintSuite<Dbf>::SetUp();
        // One bank serves both own accounts and the supplier's account, so the bank details cannot
        // be what tells the orders apart. Its code 042809679 is looked up in the client-bank file
        // as the payer's bank, in the line ПлательщикБИК=042809679. The correspondent account ends
        // in the same three digits, 679, as the bank code; keep the two in step when changing
        // either.
        const int bank = this->Bank(QStringLiteral("ПАО Банк"), QStringLiteral("г. Тверь"),
                                    QStringLiteral("30101810700000000679"), QStringLiteral("042809679"));
        // The account whose orders are exported. Its full number is searched for in the text of
        // each exported file, so a change here must be repeated in the expectations.
        Account = this->OwnAccount(bank, QStringLiteral("40702810363000001234"), QStringLiteral("6901234567"),
                                   QStringLiteral("690101001"));
        // A second account of the same entity, in the same bank and with the same tax numbers. It
        // differs from the first in its number alone, so order 50, which is paid from it, can be
        // left out of the export only because of the account chosen.
        OtherAccount = this->OwnAccount(bank, QStringLiteral("40702810363000009999"), QStringLiteral("6901234567"),
                                        QStringLiteral("690101001"));
        // The payee of the orders. The number 7712345678 is what the bank format tests search for
        // to see that the other side of the payment reached the file; the refund, clarification
        // and contract tests expect it together with 771201001 or near it.
        Supplier = this->Party(QStringLiteral("АО Поставщик"), QStringLiteral("7712345678"), QStringLiteral("771201001"));
        // The supplier's own account, kept apart from the supplier row. Documents refer to both,
        // _IDKAG_ to the party and _IDKAGLS_ to this account, and the refund test expects the
        // number 40702810000000000555 in the payee line of its file.
        SupplierAccount = this->PartyAccount(Supplier, bank, QStringLiteral("40702810000000000555"),
                                             QStringLiteral("7712345678"), QStringLiteral("771201001"));
    }

    // A payment order written into the books; posted unless said otherwise.
    int Order(const QString& number, const QDate& date, double amount, int account, const QString& purpose,
              const char* posted = "1", const char* deleted = "0")
    {
        // The document is put together in memory, with a journal record and a header that are
        // filled separately, and is stored by the Write call at the end. A field set after that
        // call would not be part of what was written, so new fields belong between the two.
        auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), date, number, this->EntityId);
        // The sum lives on the journal record and not in the header. It also decides whether the
        // order takes part at all: order 49 is written with 0 and is expected to be missing even
        // from the number of counted documents.
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(amount));
        SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
        // The two flags are stored as the texts "1" and "0" rather than as booleans. They are
        // independent of each other: order 47 is not posted and not deleted, order 48 is posted
        // and deleted, and both must stay out of the export.
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QString::fromLatin1(posted)));
        SetValue(doc->JournalRecord, "_DEL_", cds::Value(QString::fromLatin1(deleted)));
        // The paying account, a reference by id to one of the two own accounts. This is the value
        // that the account chosen for the run has to match; the settings row of the window holds
        // its own choice under the same field name.
        SetValue(doc->Header, "_IDLS_", cds::Value(account));
        SetValue(doc->Header, "_IDKAG_", cds::Value(Supplier));
        SetValue(doc->Header, "_IDKAGLS_", cds::Value(SupplierAccount));
        // The payment purpose may hold line breaks. The client-bank file gives its parts as
        // separate numbered lines, so the text after \r\n in order 45 is expected under the key
        // НазначениеПлатежа2.
        SetValue(doc->Header, "_NAZNPL01_", cds::Value(purpose));
        // This value and the one after it are the same for all the orders built here, so they have
        // no part in which orders a run picks.
        SetValue(doc->Header, "_OTERPL_", cds::Value(QStringLiteral("5")));
        SetValue(doc->Header, "_VIDPL_", cds::Value(QStringLiteral("0")));
        return this->Write(*doc);
    }

    // What a choice of the legal entity and the account in the window's frames does; the settings row.
    TDnDataSet* Choose(TExportInBank* form, int account)
    {
        // The dataset belongs to the window. It is returned so that a test can go on editing the
        // same row, as the test that replaces the account with an office does; the pointer must
        // not be used after the window has been destroyed.
        TDnDataSet* row = form->Settings();
        // The fields are changed between Edit and Post, the usual order for a dataset: Edit opens
        // the current record for change and Post completes the change. Entity and account are set
        // within one edit, so the row is not posted with an account but without its entity.
        row->Edit();
        row->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(this->EntityId));
        row->SetFieldValue(QStringLiteral("_IDLS_"), cds::Value(account));
        row->Post();
        // The row was changed directly and not through the frames, so the window has to be told to
        // take the new choice up. The tests rely on this call before they look at which groups are
        // visible or how many formats are offered.
        form->SyncSelection();
        return row;
    }

    // Settings of a run over Account with the files going to Out. The period runs from 1 March
    // 2013 to 31 January 2014 and so crosses the turn of a year: it takes in 12 March 2013 and 20
    // January 2014 and leaves out 4 April 2015. Tests change single fields of the returned copy to
    // get the case they need, and TreasurySettings starts from it as well.
    TRunSettings Settings(const QString& format, const QString& codePage)
    {
        return ExportCheck::RunSettings(this->EntityId, Account, format, codePage, QDir(Out.path()), QDate(2013, 3, 1),
                                        QDate(2014, 1, 31));
    }

    // Seven orders of which two may be exported, 45 and 46. The expected total is therefore
    // 1234.56 + 500 = 1734.56, with 2 counted and 2 written. The other five break one condition
    // each and keep the rest, so that a lost condition shows up as a wrong count. A further order
    // that qualifies changes the count, the total and the message text "Обработано 2 документов"
    // expected from the window.
    void Fixture()
    {
        // The number is stored with leading zeros and expected without them, as Номер=45. The
        // purpose is in two lines and the sum has kopecks, so this one order also covers the
        // splitting of the purpose and the fractional part of the total.
        Order(QStringLiteral("000045"), QDate(2013, 3, 12), 1234.56, Account,
              QStringLiteral("Оплата по счету № 17\r\nв том числе НДС 18%"));
        // The second order that qualifies. Its date lies in the next calendar year but still
        // before the end of the period, 31 January 2014, and its number has no zeros to drop.
        Order(QStringLiteral("46"), QDate(2014, 1, 20), 500, Account, QStringLiteral("Оплата за услуги связи"));
        // Not posted, though the account, the date and the sum would all qualify. The words "не
        // проведена" in its purpose must not turn up in the exported text.
        Order(QStringLiteral("47"), QDate(2013, 4, 1), 700, Account, QStringLiteral("Оплата не проведена"), "0");
        // Posted, but marked as deleted. It shows that the posted flag is not enough by itself;
        // its word "удалена" is searched for in the file as well.
        Order(QStringLiteral("48"), QDate(2013, 4, 2), 800, Account, QStringLiteral("Оплата удалена"), "1", "1");
        // A sum of 0 in an order that is otherwise fit for export. Documents that carry no amount
        // by nature are treated differently: the cancellation and contract tests write no sum and
        // still expect their documents in the files.
        Order(QStringLiteral("49"), QDate(2013, 4, 3), 0, Account, QStringLiteral("Оплата нулевая"));
        // The same entity, bank and supplier, but paid from OtherAccount. The word "другого" in
        // the purpose would give it away in the file.
        Order(QStringLiteral("50"), QDate(2013, 4, 4), 900, OtherAccount, QStringLiteral("Оплата с другого счета"));
        // Dated after the end of the period, and right in all other respects. Its text is not
        // searched for in the file, so it is the expected count of 2 and the total of 1734.56 that
        // would reveal it.
        Order(QStringLiteral("51"), QDate(2015, 4, 4), 900, Account, QStringLiteral("Оплата вне периода"));
    }
};

using BankExportFb = BankExportDb<false>;
using BankExportDbf = BankExportDb<true>;

}  // namespace

// The tests are a macro so that one text can be expanded for each storage suite. The whole body is
// one logical line: each line except the last needs its backslash, and remarks inside must be
// block comments, because // would swallow all that follows. Failures are reported at the line
// that expands the macro, so checks stream a slug or text to show the case. In the window test,
// Escape only schedules the deletion; sendPostedEvents with DeferredDelete carries it out, and the
// later delete of guard.data() then gets a null pointer, which is harmless.
#define BANK_EXPORT_DB_TESTS(Suite)                                                                                    \
    TEST_F(Suite, ExportsPostedOrdersOfTheAccountInEveryBankFormat)                                                   \
    {                                                                                                                  \
        Fixture();                                                                                                     \
        const struct { QString Format; const char* Slug; } formats[] = {                                              \
            {FormatClientBank, "clientbank"}, {FormatSberbank, "sberbank"}, {FormatPlainText, "plain"}};               \
        for (const auto& f : formats)                                                                                  \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                TBankExportRun run;                                                                                    \
                const TRunResult r = run.Execute(Settings(f.Format, page));                                           \
                ASSERT_EQ(r.Outcome, TRunResult::Done) << r.Error.toStdString();                                       \
                EXPECT_EQ(r.Counted, 2);                                                                               \
                EXPECT_EQ(r.Written, 2);                                                                               \
                EXPECT_DOUBLE_EQ(r.Total, 1734.56);                                                                    \
                EXPECT_TRUE(ExportCheck::Passes(QString::fromLatin1(f.Slug), page, r.FileName)) << f.Slug;             \
                const QString text = Decoded(r.FileName, page);                                                        \
                EXPECT_TRUE(text.contains(QStringLiteral("7712345678"))) << text.toStdString();                        \
                EXPECT_TRUE(text.contains(QStringLiteral("40702810363000001234")));                                    \
                EXPECT_FALSE(text.contains(QStringLiteral("не проведена")) || text.contains(QStringLiteral("удалена")) \
                             || text.contains(QStringLiteral("нулевая")) || text.contains(QStringLiteral("другого")));  \
            }                                                                                                          \
        const QString client = Decoded(Out.filePath(QStringLiteral("Client.txt")), CodePageDos);                       \
        EXPECT_TRUE(client.contains(QStringLiteral("\r\nНомер=45\r\n"))) << client.toStdString();                      \
        EXPECT_TRUE(client.contains(QStringLiteral("ПлательщикБИК=042809679")));                                       \
        EXPECT_TRUE(client.contains(QStringLiteral("НазначениеПлатежа2=в том числе НДС 18%")));                         \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, NothingToExportAndARefusedReplacementLeaveTheOldFile)                                                \
    {                                                                                                                  \
        TBankExportRun run;                                                                                            \
        TRunSettings s = Settings(FormatSberbank, CodePageWindows);                                                    \
        s.BeginDate = s.EndDate = QDate(2001, 1, 1);                                                                   \
        EXPECT_EQ(run.Execute(s).Outcome, TRunResult::NoDocuments);                                                    \
        Fixture();                                                                                                     \
        const QString name = Out.filePath(QStringLiteral("CLIENT.EDO"));                                               \
        {                                                                                                              \
            QFile old(name);                                                                                           \
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));                                                               \
            old.write("old");                                                                                          \
        }                                                                                                              \
        run.ConfirmReplace = [](const QString&) { return false; };                                                     \
        EXPECT_EQ(run.Execute(Settings(FormatSberbank, CodePageWindows)).Outcome, TRunResult::Refused);                \
        QFile kept(name);                                                                                              \
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));                                                                   \
        EXPECT_EQ(kept.readAll(), QByteArray("old"));                                                                  \
        TRunSettings missing = Settings(FormatSberbank, CodePageWindows);                                              \
        missing.Folder = Out.filePath(QStringLiteral("no/such"));                                                      \
        const TRunResult r = run.Execute(missing);                                                                     \
        EXPECT_EQ(r.Outcome, TRunResult::Failed);                                                                      \
        EXPECT_TRUE(r.Error.contains(QStringLiteral("не существует"))) << r.Error.toStdString();                       \
        TRunSettings none = Settings(FormatSberbank, CodePageWindows);                                                 \
        none.AccountId = 0;                                                                                            \
        EXPECT_EQ(run.Execute(none).Outcome, TRunResult::Failed);                                                      \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, WindowRunsTheExportThroughItsControls)                                                               \
    {                                                                                                                  \
        Fixture();                                                                                                     \
        auto* form = new TExportInBank(nullptr, QStringLiteral("Экспорт в банк"), 0, QStringLiteral("ExportInBank"),   \
                                       QStringLiteral("ExportInBank"));                                                \
        QPointer<TExportInBank> guard(form);                                                                           \
        ASSERT_TRUE(form->Settings() && form->Settings()->IsReady);                                                    \
        /* what a choice in the frames writes into the settings row */                                              \
        TDnDataSet* row = this->Choose(form, Account);                                                                 \
        EXPECT_EQ(form->ctDateEditBegin->date(), QDate::currentDate());                                                \
        EXPECT_FALSE(form->ctEditPath->text().startsWith(QStringLiteral("A:")));                                       \
        EXPECT_EQ(form->ctComboBoxProgram->count(), 23);                                                               \
        EXPECT_FALSE(form->ctGroupBoxKind->isVisibleTo(form));                                                         \
        form->ctComboBoxFormat->setCurrentText(FormatSberbank);                                                        \
        form->ctComboBoxLang->setCurrentText(CodePageDos);                                                             \
        form->ctDateEditBegin->setDate(QDate(2013, 3, 1));                                                             \
        form->ctDateEditEnd->setDate(QDate(2014, 1, 31));                                                              \
        form->ctEditPath->setText(Out.path());                                                                         \
        form->UpdateControls();                                                                                        \
        ASSERT_TRUE(form->ctBitBtn->isEnabled());                                                                      \
        {                                                                                                              \
            TScriptedMessageBoxes answers({IDOK});                                                                     \
            form->ctBitBtn->click();                                                                                   \
            ASSERT_EQ(answers.Asked().size(), 1u);                                                                     \
            EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Выгрузка завершена!\nОбработано 2 документов"));       \
            EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Экспорт данных"));                                  \
        }                                                                                                              \
        EXPECT_TRUE(ExportCheck::Passes(QStringLiteral("sberbank"), CodePageDos, Out.filePath(QStringLiteral("CLIENT.EDO"))));       \
        EXPECT_EQ(form->ctEditPath->text(), Out.path() + u'/');                                                        \
        {                                                                                                              \
            TScriptedMessageBoxes answers({IDNO});                                                                     \
            form->ctBitBtn->click();                                                                                   \
            ASSERT_EQ(answers.Asked().size(), 1u);                                                                     \
            EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Заменить существующий файл?"));                         \
        }                                                                                                              \
        /* Esc closes the window */                                                                                 \
        QTest::keyClick(form, Qt::Key_Escape);                                                                         \
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);                                           \
        EXPECT_TRUE(guard.isNull());                                                                                   \
        delete guard.data();                                                                                           \
        /* the settings were stored in the row of the key */                                                          \
        TDnDataSet stored(nullptr, QStringLiteral("ЭКСПОРТ_БАНК"), -1);                                                \
        ASSERT_TRUE(stored.AddFieldCondition(QStringLiteral("_IDLS_"), cds::Value(Account), QStringLiteral("="),       \
                                             QStringLiteral("and"), true));                                            \
        ASSERT_EQ(stored.RecordCount(), 1);                                                                            \
        stored.First();                                                                                                \
        EXPECT_EQ(TrimText(stored.GetFieldValue(QStringLiteral("_FORMAT_")).toString()), FormatSberbank);              \
        EXPECT_EQ(TrimText(stored.GetFieldValue(QStringLiteral("_LANGCODE_")).toString()), CodePageDos);               \
        EXPECT_EQ(TrimText(stored.GetFieldValue(QStringLiteral("_DOCUMENT_")).toString()), KindPaymentOrder);          \
    }

// The suites are passed by their alias names because TEST_F pastes its first argument into the
// name of a class. A form such as BankExportDb<false> is not an identifier and could not be used
// there. Each alias thus gives a separate test suite with its own name in the test list, and a
// filter on that name runs one storage kind alone.
BANK_EXPORT_DB_TESTS(BankExportFb)
BANK_EXPORT_DB_TESTS(BankExportDbf)

namespace {

// A Treasury account of a budget institution, its office, payment orders with classification rows
// and cash requests for a person with an identity document.
template <bool Dbf>
class TreasuryExportDb : public BankExportDb<Dbf>
{
protected:
    // Ids of the Treasury rows, filled by SetUp in addition to those of the base class. Kbk and
    // Kosgu are the two classification references that document rows or headers carry. Cashier is
    // the id of a counterparty row and not of the employee or the person behind it.
    int Office = 0, TreasuryAccount = 0, Kbk = 0, Kosgu = 0, Cashier = 0;

    // Adds the Treasury rows on top of the bank, accounts and supplier of the base class, which
    // the documents below still need. No documents are written here; each test adds the ones it
    // wants, so the counts expected by one test do not depend on another.
    void SetUp() override
    {
        BankExportDb<Dbf>::SetUp();
        // Host gives access to the reference books; AddRow stores one row and returns its id.
        // Later rows take these ids as field values, so the order of the calls follows the
        // references: the office before the account, the person and the position before the
        // employee, the employee before the counterparty.
        auto& host = this->Host();
        // The office has a short and a full name, and the files are expected to hold the full one,
        // as in |3600|6905010000|Управление Федерального казначейства. The code 3600 in UFK_ is
        // required: a test adds an office without it, and the run for that office has to fail with
        // a message naming the office and the missing code.
        Office = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                             {{QStringLiteral("DESCR_"), QStringLiteral("УФК по Тверской области")},
                              {QStringLiteral("DESCRFULL_"), QStringLiteral("Управление Федерального казначейства по Тверской области")},
                              {QStringLiteral("UFK_"), QStringLiteral("3600")}, {QStringLiteral("INN_"), QStringLiteral("6905010000")},
                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The account ties the entity to the office through IDKAZN_. Its recipient code 03245 has
        // two uses: it stands in the sender fields of the files and it begins the file names, as
        // in 03245102.PP2. The level "3" comes back as the second field of the line FROM|3|03245|.
        // DESCR_ is the name by which an error message refers to the account.
        TreasuryAccount = host.AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                      {{QStringLiteral("STHET_"), QStringLiteral("20366Ц12340")},
                                       {QStringLiteral("CODE_"), QStringLiteral("ЛС")},
                                       {QStringLiteral("DESCR_"), QStringLiteral("л/с 20366Ц12340 в УФК")},
                                       {QStringLiteral("STHETKAZN_"), QStringLiteral("40701810000001000001")},
                                       {QStringLiteral("IDKAZN_"), Office}, {QStringLiteral("CODERPBS_"), QStringLiteral("03245")},
                                       {QStringLiteral("IDURL_"), this->EntityId}, {QStringLiteral("KPPINPP_"), 1},
                                       {QStringLiteral("BUDGLEVEL_"), QStringLiteral("3")},
                                       {QStringLiteral("MEMOKAG_"), QStringLiteral("УФК по Тверской области (Школа № 5)")},
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The code is stored in groups separated by spaces. The early formats turn the groups into
        // fields, 0702|4219900|001, while the later ones join them without spaces and append the
        // code of Kosgu: 0702 + 4219900 + 001 + 211 gives 07024219900001211.
        Kbk = host.AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{QStringLiteral("CODE_"), QStringLiteral("0702 4219900 001")},
                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The code 211 is kept as a row of its own. It is a separate field in the early cash
        // request line, PPST|0702|4219900|001||211|, and the last three digits of the joined
        // 17-digit code in later formats.
        Kosgu = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{QStringLiteral("CODE_"), QStringLiteral("211")},
                                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The identity document belongs to the person row. Series "28 03" and number "123456" are
        // expected joined by a space as 28 03 123456, followed by the issuing body. No kind and no
        // issue date are given here; the row built in CashWithdrawalRequest has both. The
        // shortened name in DESCR_ is not the one that the files show.
        const int person = host.AddRow(QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"),
                                       {{QStringLiteral("DESCR_"), QStringLiteral("Сидорова М. П.")}, {QStringLiteral("ULSER_"), QStringLiteral("28 03")},
                                        {QStringLiteral("ULNOM_"), QStringLiteral("123456")}, {QStringLiteral("ULUVD_"), QStringLiteral("ОВД Твери")},
                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The position is reached through the employee. In the early cash request file it is
        // expected twice, each time directly before the employee's name.
        const int position = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОЛЖНОСТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Кассир")},
                                                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The middle of the chain: it holds the full name that appears in the files and refers to
        // the person for the identity document and to the position for the job title.
        const int employee = host.AddRow(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),
                                         {{QStringLiteral("DESCR_"), QStringLiteral("Сидорова Мария Петровна")}, {QStringLiteral("IDFIZL_"), person},
                                          {QStringLiteral("IDDOLJN_"), position}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // Documents refer to a counterparty, so the recipient of cash is one too, linked to the
        // employee by IDLK_. The data of a cash request are therefore gathered along Cashier,
        // employee, and then person and position; a broken link anywhere leaves the expected
        // fields empty.
        Cashier = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Сидорова")},
                                                                          {QStringLiteral("IDLK_"), employee},
                                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }

    // Writes a posted order of the Treasury account with two classification rows. With the number
    // "007" and the sums 1000 and 234.56, the early formats are expected to give
    // PP|7|05.02.2007|3| and two PPST lines, and the later ones a PPT line with 1234.56 followed
    // by two PPST lines.
    int TreasuryOrder(const QString& number, double first, double second)
    {
        // The date is fixed inside February 2007, the period of TreasurySettings. Moved out of
        // that month, the order would no longer be found by the runs that use those settings.
        auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2007, 2, 5), number, this->EntityId);
        // The document's sum is derived from the two parts, so the total and the rows agree for
        // whatever values a caller gives. For 1000 and 234.56 it is 1234.56. The call with 100 and
        // 0 still writes a second row, one with a sum of 0.
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(first + second));
        SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
        // The account decides both the selection of the order and, by its link to the office, the
        // recipient named in the file.
        SetValue(doc->Header, "_IDLS_", cds::Value(TreasuryAccount));
        SetValue(doc->Header, "_IDKAG_", cds::Value(this->Supplier));
        SetValue(doc->Header, "_IDKAGLS_", cds::Value(this->SupplierAccount));
        SetValue(doc->Header, "_NAZNPL01_", cds::Value(QStringLiteral("Оплата за продукты питания")));
        SetValue(doc->Header, "_VIDPL_", cds::Value(QStringLiteral("0")));
        // Both rows carry the same classification and differ in number and sum alone. Since the
        // tests expect two PPST lines, rows with equal codes are to be kept apart in the file and
        // not added together.
        this->Row(*doc, 1, {{"_IDANL1BS_", cds::Value(Kbk)}, {"_IDANL2BS_", cds::Value(Kosgu)}, {"_SUM_", cds::Value(first)}});
        this->Row(*doc, 2, {{"_IDANL1BS_", cds::Value(Kbk)}, {"_IDANL2BS_", cds::Value(Kosgu)}, {"_SUM_", cds::Value(second)}});
        return this->Write(*doc);
    }

    // Writes a cash request that has no rows: the classification stands in the header. The early
    // formats still give one line for it, PPST|0702|4219900|001||211||||1|500.00|. In the test of
    // the later formats it adds no ZSCH lines, and all five counted there come from the request
    // with rows.
    int CashRequest(const QString& number, double amount)
    {
        // Dated one day after the payment orders, still inside February 2007. The two kinds of
        // document can lie in the books together, as in the test of the early formats, where each
        // run is nevertheless expected to write 1 document: the kind in the settings separates
        // them.
        auto doc = NewDocument(QStringLiteral("ЗАЯВКА_В_ОФК"), QDate(2007, 2, 6), number, this->EntityId);
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(amount));
        SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
        SetValue(doc->JournalRecord, "_IFIN_", cds::Value(QStringLiteral("БТ")));
        SetValue(doc->Header, "_IDLS_", cds::Value(TreasuryAccount));
        // The recipient is the cashier and not the supplier, since the fields for the position and
        // the identity document are filled through the employee linked to this counterparty.
        SetValue(doc->Header, "_IDKAG_", cds::Value(Cashier));
        // Series and number of the cheque, expected in this order and as separate fields:
        // |АБ|1234567|. The later formats turn them round and put the number before the series.
        SetValue(doc->Header, "_CHKSER_", cds::Value(QStringLiteral("АБ")));
        SetValue(doc->Header, "_CHKNUM_", cds::Value(QStringLiteral("1234567")));
        // With no rows to hold them, the two classification references are set on the header
        // itself, under the same field names that rows use.
        SetValue(doc->Header, "_IDANL1BS_", cds::Value(Kbk));
        SetValue(doc->Header, "_IDANL2BS_", cds::Value(Kosgu));
        return this->Write(*doc);
    }

    // Two payment orders sent as cash-expense requests: a full one with rows, a contract and a
    // basis; a short one without rows, for an advance, identified by its payment identifier.
    void CashExpenseRequests()
    {
        // Prepares the reference rows first and then writes the two orders. Between them the
        // orders cover both ways of giving the classification: the first in its rows, the second
        // in its header. Each export of them is expected to write 2 documents.
        auto& host = this->Host();
        // The contract appears in the file as a basis line, ...|государственный
        // контракт|ГК-12|10.01.2007|Поставка продуктов|, in formats whose number is 7 or higher.
        // The comment is stored with a line break that must come out as a space, because a line
        // break within a field would split the record in two.
        const int contract = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                                         {{QStringLiteral("CODE_"), QStringLiteral("ГК-12")},
                                          {QStringLiteral("DOGDATE_"), QDate(2007, 1, 10)},
                                          {QStringLiteral("GKREESNUM_"), QStringLiteral("0373100000107000012")},
                                          {QStringLiteral("COMMENT_"), QStringLiteral("Поставка\r\nпродуктов")},
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The recipient's code, with its groups separated by spaces as in Kbk. Joined and followed
        // by Kosgu it is expected as 18210102010011000211: 17 digits from 182 101 0201001 1000 and
        // the three of 211.
        const int recipientKbk = host.AddRow(QStringLiteral("СПРАВОЧНИК.КБК_ПОЛУЧАТЕЛИ"),
                                             {{QStringLiteral("CODE_"), QStringLiteral("182 101 0201001 1000")},
                                              {QStringLiteral("VIDKLASS_"), QStringLiteral("2")},
                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // A row of the chart of accounts, referred to by the second order alone. The first order
        // has no such reference, so the two also differ in this respect.
        const int advance = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"),
                                        {{QStringLiteral("CODE_"), QStringLiteral("206.11")},
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // A posted order of the Treasury account to the supplier.
        auto order = [this](const QDate& date, const char* number, double amount, const QString& purpose) {
            // Builds the part that both orders share and returns the document unwritten. The
            // caller adds its own fields and must call Write itself; without that call the order
            // would not be in the books. Capturing this is what gives the lambda the ids and the
            // EntityId of the fixture.
            auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), date, QString::fromLatin1(number), this->EntityId);
            SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(amount));
            SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
            SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
            SetValue(doc->Header, "_IDLS_", cds::Value(TreasuryAccount));
            SetValue(doc->Header, "_IDKAG_", cds::Value(this->Supplier));
            SetValue(doc->Header, "_IDKAGLS_", cds::Value(this->SupplierAccount));
            SetValue(doc->Header, "_NAZNPL01_", cds::Value(purpose));
            return doc;
        };
        {
            // The purpose contains a "$" that must not reach the file: the tests look for "Оплата
            // за продукты питания". The number "007" is expected as 7, and the sum as 1234.56
            // followed by 643.
            auto doc = order(QDate(2007, 2, 5), "007", 1234.56, QStringLiteral("Оплата за продукты$ питания"));
            // The tax contained in the sum at 18 percent: 1234.56 * 18 / 118 = 188.32, rounded to
            // kopecks. Recompute it if the sum of the order changes.
            SetValue(doc->JournalRecord, "_DOCNDS_", cds::Value(188.32));
            SetValue(doc->Header, "_VIDPL_", cds::Value(QStringLiteral("0")));
            SetValue(doc->Header, "_OTERPL_", cds::Value(QStringLiteral("5")));
            SetValue(doc->Header, "_TYPEZR_", cds::Value(QStringLiteral("1")));
            // The kind, number and date of the document on which the payment is based. The second
            // order has a kind too, but no number or date, so the two orders exercise a full and a
            // partial basis.
            SetValue(doc->Header, "_VIDOSN_", cds::Value(QStringLiteral("4")));
            SetValue(doc->Header, "_NOMOSN_", cds::Value(QStringLiteral("Н-31")));
            SetValue(doc->Header, "_DATEOSN_", cds::Value(QDate(2007, 2, 1)));
            // The link to the contract row. From format number 7 on, its code, date and comment
            // are expected in a ZROSN line; below 7 no ZROSN line may occur in the file at all.
            SetValue(doc->Header, "_IDDOG_", cds::Value(contract));
            SetValue(doc->Header, "_DATEISP_", cds::Value(QDate(2007, 2, 9)));
            SetValue(doc->Header, "_KODISTKBK_", cds::Value(QStringLiteral("1")));
            // The full row, from which the tests build
            // ZRST|1|10|07024219900001211|31|18210102010011000211|01-123||1000.00|. The additional
            // code 01-123 is expected twice, as a field and in brackets before the note:
            // (01-123)Молоко пастеризованное. The line break in the note becomes a space. In
            // format number 7 the field after the sum holds 0.00; in the others it is empty.
            this->Row(*doc, 1, {{"_IDANL1BS_", cds::Value(Kbk)}, {"_IDANL2BS_", cds::Value(Kosgu)}, {"_SUM_", cds::Value(1000.0)},
                                {"_IDKBKRCP_", cds::Value(recipientKbk)}, {"_IDKOSGURC_", cds::Value(Kosgu)},
                                {"_PURPOSE_", cds::Value(QStringLiteral("Молоко"))},
                                {"_NOTE_", cds::Value(QStringLiteral("Молоко\r\nпастеризованное"))},
                                {"_ADDKLASSP_", cds::Value(QStringLiteral("01-123"))}});
            // The plain row: classification and sum only, with no recipient code, purpose or note.
            // It completes the total, 1000 + 234.56 = 1234.56.
            this->Row(*doc, 2, {{"_IDANL1BS_", cds::Value(Kbk)}, {"_IDANL2BS_", cds::Value(Kosgu)}, {"_SUM_", cds::Value(234.56)}});
            // The full order is stored before the short one is built. The enclosing block ends its
            // doc here, which lets the same name be used again below.
            this->Write(*doc);
        }
        // The short order is both written second and dated a day later. The tests depend on its
        // place: they require the text of the file to end with its ZRST line. An order added after
        // it, or one with a later date, could break that check. No rows are added, so the row
        // number in that line is empty: ZRST||10|07024219900001211|||||500.00|.
        auto doc = order(QDate(2007, 2, 6), "8", 500, QStringLiteral("Оплата аванса"));
        SetValue(doc->Header, "_VIDPL_", cds::Value(QStringLiteral("3")));
        SetValue(doc->Header, "_TYPEZR_", cds::Value(QStringLiteral("2")));
        SetValue(doc->Header, "_VIDOSN_", cds::Value(QStringLiteral("8")));
        // The payment identifier. In the format УФК (2014.12.2) and in formats numbered 13 and up
        // it is expected as a basis line of its own, ZROSN|2|УИН|77123|||.
        SetValue(doc->Header, "_UIN_", cds::Value(QStringLiteral("77123")));
        // Refers to the chart row created above; this is what makes the order one for an advance.
        // The file is not searched for the code itself.
        SetValue(doc->Header, "_IDACCKS_", cds::Value(advance));
        // The classification comes from the header because the order has no rows. The expected
        // code 07024219900001211 is the same as for the rows of the first order, so the two
        // sources have to be joined in the same way.
        SetValue(doc->Header, "_IDANL1BS_", cds::Value(Kbk));
        SetValue(doc->Header, "_IDANL2BS_", cds::Value(Kosgu));
        this->Write(*doc);
    }

    // A cheque request of a person with a passport: rows with the cash-plan symbols 50, 51, 50.
    void CashWithdrawalRequest()
    {
        // Builds a chain of its own, like that of the cashier but with a kind of identity document
        // and an issue date. The request itself differs from CashRequest in having rows and three
        // further dates.
        auto& host = this->Host();
        // The kind of document is stored under its full title, while the file is expected to hold
        // the single word "Паспорт".
        const int passport = host.AddRow(QStringLiteral("СПРАВОЧНИК.УД_ЛИЧНОСТИ"),
                                         {{QStringLiteral("DESCR_"), QStringLiteral("Паспорт гражданина Российской Федерации")},
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // Series and number are expected as 28 05 654321 and the issue date as 01.06.2005. The
        // name of the issuing body is stored with a line break and has to come out in one line,
        // with a space in its place.
        const int person = host.AddRow(QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"),
                                       {{QStringLiteral("DESCR_"), QStringLiteral("Орлов П. С.")}, {QStringLiteral("IDTUL_"), passport},
                                        {QStringLiteral("ULSER_"), QStringLiteral("28 05")}, {QStringLiteral("ULNOM_"), QStringLiteral("654321")},
                                        {QStringLiteral("ULUVD_"), QStringLiteral("УФМС\r\nпо Тверской области")},
                                        {QStringLiteral("ULDATE_"), QDate(2005, 6, 1)}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The employee has no position, unlike the cashier. The field before the full name is
        // expected to be empty in the exported line.
        const int employee = host.AddRow(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),
                                         {{QStringLiteral("DESCR_"), QStringLiteral("Орлов Петр Сергеевич")}, {QStringLiteral("IDFIZL_"), person},
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The counterparty to which the request refers. As with the cashier, the short name here
        // is not what the file shows; the full name comes from the employee row behind it.
        const int holder = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Орлов")},
                                                                                 {QStringLiteral("IDLK_"), employee},
                                                                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // A day later than the request written by CashRequest, so both fall into the same run and
        // the tests expect 2 documents written.
        auto doc = NewDocument(QStringLiteral("ЗАЯВКА_В_ОФК"), QDate(2007, 2, 7), QStringLiteral("0011"), this->EntityId);
        // The total of the three rows below: 1000 + 200 + 100 = 1300. It is expected as 1300.00 on
        // the line with the recipient's identity document and must be changed along with the rows.
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(1300.0));
        SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
        SetValue(doc->Header, "_IDLS_", cds::Value(TreasuryAccount));
        SetValue(doc->Header, "_IDKAG_", cds::Value(holder));
        // Number and series are repeated on each ZSCH1 line, number first: |7654321|ВГ|.
        SetValue(doc->Header, "_CHKSER_", cds::Value(QStringLiteral("ВГ")));
        SetValue(doc->Header, "_CHKNUM_", cds::Value(QStringLiteral("7654321")));
        // Three dates with different places in the file. The 8th and the 20th of February stand on
        // each ZSCH1 line after the cheque, and the 9th is looked for elsewhere as |09.02.2007||.
        // All three differ from each other and from the document's date, so a mix-up would show.
        SetValue(doc->Header, "_POLDATE_", cds::Value(QDate(2007, 2, 8)));
        SetValue(doc->Header, "_DATELIM_", cds::Value(QDate(2007, 2, 20)));
        SetValue(doc->Header, "_DATEPRED_", cds::Value(QDate(2007, 2, 9)));
        // The rows are chosen to show grouping by symbol. Symbol 50 stands first and last, so
        // adding up neighbours would not be enough: the expected lines are ZSCH1 with 1000 + 100 =
        // 1100.00 for 50 and with 200.00 for 51. Each row also gives a ZSCH2 line of its own, in
        // the original order, which makes five ZSCH lines in all. The rows further cover a note
        // with a target code, a note without one, and neither.
        const struct { double Sum; const char* Symbol; const char* Target; const char* Note; } rows[] = {
            {1000, "50", "01-123", "Зарплата\r\nза январь"}, {200, "51", "", "Пособие"}, {100, "50", "", ""}};
        // Counts the rows from 1: it is increased before each use, so the rows get the numbers 1,
        // 2 and 3.
        int npp = 0;
        // The symbols are plain digits, so Latin-1 is enough for them. The notes are Cyrillic
        // literals and must go through fromUtf8; fromLatin1 would turn each byte into a character
        // of its own, and the expected text would not be found.
        for (const auto& r : rows)
            this->Row(*doc, ++npp, {{"_IDANL1BS_", cds::Value(Kbk)}, {"_IDANL2BS_", cds::Value(Kosgu)}, {"_SUM_", cds::Value(r.Sum)},
                                    {"_CHECKKAS_", cds::Value(QString::fromLatin1(r.Symbol))}, {"_KODIST_", cds::Value(QStringLiteral("1"))},
                                    {"_ADDKLASS_", cds::Value(QString::fromUtf8(r.Target))}, {"_NOTE_", cds::Value(QString::fromUtf8(r.Note))},
                                    {"_DESCR_", cds::Value(QStringLiteral("Выплата"))}});
        this->Write(*doc);
    }

    // Runs the export of the kind in the format and code page, checks the run and its file, and
    // gives the file's text.
    QString Exported(const QString& kind, const QString& format, const QString& page, const char* slug, const char* file,
                     int written)
    {
        // A fresh run object for each call, so that neither results nor the callback are carried
        // over from one format to the next.
        TBankExportRun run;
        // Callers go through many formats and code pages with one and the same expected file name,
        // so from the second run on the file is already there. Agreeing to the replacement lets
        // the run go on; a refusal would end it as Refused, as the bank test shows.
        run.ConfirmReplace = [](const QString&) { return true; };
        const TRunResult r = run.Execute(TreasurySettings(kind, format, page));
        // EXPECT and not ASSERT: the ASSERT macros return from the function without a value and
        // can be used in void functions only, whereas this one returns a text. After a failure the
        // checks below therefore still run, and the first message in the log is the one to read.
        EXPECT_EQ(r.Outcome, TRunResult::Done) << slug << " " << r.Error.toStdString();
        EXPECT_EQ(r.Written, written) << slug;
        // A run can succeed and still give warnings. The documents built here are complete, so
        // none is expected; if there are any, their texts are printed one to a line.
        EXPECT_TRUE(r.Warnings.isEmpty()) << r.Warnings.join(u'\n').toStdString();
        // The folder is temporary and its path changes, so only the last part of the name is
        // compared.
        EXPECT_EQ(QFileInfo(r.FileName).fileName(), QString::fromLatin1(file));
        // The slug names the format for the checker, which is given the file itself rather than
        // the decoded text. The tables in the tests pair each format with its slug, so a new
        // format needs an entry with both.
        EXPECT_TRUE(ExportCheck::Passes(QString::fromLatin1(slug), page, r.FileName)) << slug;
        // The bytes are read back in the code page they were written in. Windows and DOS pages
        // place Cyrillic letters at different codes, so only a matching page gives text in which
        // the callers can search for Russian words.
        return Decoded(r.FileName, page);
    }

    // A contract of the supplier financed over two years, with one subject line; its registration
    // documents and its execution, all at the office.
    int StateContract()
    {
        // Builds what the contract files need: the entity's code, the contract with its financing
        // and subject, two registrations and one execution. The documents refer to an office and
        // not to an account, which is why the contract test sets OfficeId and leaves AccountId at
        // 0.
        auto& host = this->Host();
        {
            // Changes the existing row of the entity. The recipient code of the Treasury account
            // is of no use when a run has no account, yet the contract files are expected to start
            // with FROM|||03245| and to be named 03245102.SK2; so the code is put on the entity
            // too. The block destroys the dataset before further rows are added.
            TDnDataSet entity(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), -1);
            // Limits the dataset to the one row of the entity. Without the condition the edit
            // below would hit whichever row comes first. The check does not stop the function,
            // because a function that returns an int cannot use ASSERT.
            EXPECT_TRUE(entity.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(this->EntityId), QStringLiteral("="),
                                                 QStringLiteral("and"), true));
            // Places the dataset on the row found before it is opened for change.
            entity.First();
            entity.Edit();
            entity.SetFieldValue(QStringLiteral("_CODERPBS_"), cds::Value(QStringLiteral("03245")));
            // Post finishes the change in the dataset; ApplyUpdates is the separate step that
            // passes it on to storage, and its success is checked.
            entity.Post();
            EXPECT_TRUE(entity.ApplyUpdates());
        }
        // Several fields are reshaped on their way to the file. GKNUM_ and GKDESCR_ become one
        // text, № 7,Поставка продуктов. DODATE_, 30 June 2008, is given as 06.2008, and the two
        // years of the contract appear as 07|08. The registry number is expected in the execution
        // file, while the registration files show the code ГК-7.
        const int contract = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                                         {{QStringLiteral("CODE_"), QStringLiteral("ГК-7")},
                                          {QStringLiteral("GKNUM_"), QStringLiteral("7")},
                                          {QStringLiteral("GKDESCR_"), QStringLiteral("Поставка продуктов")},
                                          {QStringLiteral("DOGDATE_"), QDate(2007, 1, 20)},
                                          {QStringLiteral("DODATE_"), QDate(2008, 6, 30)},
                                          {QStringLiteral("DOGSUM_"), 3000.0},
                                          {QStringLiteral("SPOSOBRAZ_"), QStringLiteral("3")},
                                          {QStringLiteral("GKREESNUM_"), QStringLiteral("0373100000107000007")},
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // Two years and two sources, adding up to the contract's sum: 1000 + 1500 + 500 = 3000.
        // The row for 2008 comes first on purpose of the check: the file must still give 2007
        // before 2008, as SKR1 with 1500.00|1000.00. The second source has money for 2007 alone
        // and gives SKR2|211|500.00|0.00, where the year without a row is a zero.
        const struct { const char* Year; const char* Source; double Sum; } financing[] = {
            {"2008", "БТ", 1000}, {"2007", "БТ", 1500}, {"2007", "ВБ", 500}};
        // OWNER_ holds the id of the contract and is what ties a row to it. The year goes into
        // CODE_ as text, and the source needs fromUtf8 because it is Cyrillic.
        for (const auto& f : financing)
            host.AddRow(QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"),
                        {{QStringLiteral("OWNER_"), contract}, {QStringLiteral("CODE_"), QString::fromLatin1(f.Year)},
                         {QStringLiteral("IDKBK_"), Kbk}, {QStringLiteral("IDKOSGU_"), Kosgu},
                         {QStringLiteral("IFIN_"), QString::fromUtf8(f.Source)}, {QStringLiteral("SUM_"), f.Sum},
                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // One subject line with price times quantity equal to the sum of the contract: 50 * 60 =
        // 3000. It is expected as SKR3|1|Молоко|||50.00|60|3000.00|, with the quantity written
        // without decimals.
        host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА"),
                    {{QStringLiteral("OWNER_"), contract}, {QStringLiteral("CODE_"), QStringLiteral("1")},
                     {QStringLiteral("DESCR_"), QStringLiteral("Молоко")}, {QStringLiteral("CENA_"), 50.0},
                     {QStringLiteral("COL_"), 60.0}, {QStringLiteral("SUM_"), 3000.0}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // Two registrations of the same contract that differ in number alone. Each goes into a
        // file of its own, so the names 03245102.SK2 and 03245103.SK2 are expected, with the same
        // contents checked in both. The pair also serves the refusal case: when the replacement of
        // the first file is declined, its document is skipped and the second one is offered the
        // same name.
        for (const char* number : {"1", "2"}) {
            auto doc = NewDocument(QStringLiteral("ГОСКОНТРАКТ_РЕГИСТРАЦИЯ"), QDate(2007, 2, 20), QString::fromLatin1(number),
                                   this->EntityId);
            // No sum is written on the journal record, yet both documents have to be exported.
            // Skipping documents with a sum of 0, as for payment orders, must not apply to this
            // kind.
            SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
            // The office in the header is what a run with OfficeId set can match these documents
            // by; they hold no account reference.
            SetValue(doc->Header, "_IDKAZ_", cds::Value(Office));
            SetValue(doc->Header, "_IDKAG_", cds::Value(this->Supplier));
            // The link through which the contract's data, financing and subject lines reach the
            // file. The registration itself adds little beyond the parties and its kind.
            SetValue(doc->Header, "_IDDOG_", cds::Value(contract));
            SetValue(doc->Header, "_TYPE_", cds::Value(QStringLiteral("0")));
            SetValue(doc->Header, "_VIDBT_", cds::Value(QStringLiteral("1")));
            this->Write(*doc);
        }
        // A document of another type, selected by changing the kind in the settings while entity,
        // office and period stay the same. Being the only one, it gives a single file,
        // 03245102.IU2.
        auto doc = NewDocument(QStringLiteral("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"), QDate(2007, 2, 21), QStringLiteral("5"), this->EntityId);
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
        SetValue(doc->Header, "_IDKAZ_", cds::Value(Office));
        SetValue(doc->Header, "_IDDOG_", cds::Value(contract));
        // The registrations have "0" here and this document "1"; the test reads its file as that
        // of a termination and passes it to the checker under the slug txiu_t.
        SetValue(doc->Header, "_TYPE_", cds::Value(QStringLiteral("1")));
        // The amount and the date stand together in the file as 1200.00|21.02.2007. The amount is
        // less than the contract's 3000, so the two sums cannot be confused in the check.
        SetValue(doc->Header, "_SUMOPL_", cds::Value(1200.0));
        SetValue(doc->Header, "_DATEISP_", cds::Value(QDate(2007, 2, 21)));
        // The reason is expected after a comma, as ,по соглашению сторон, with nothing before the
        // comma.
        SetValue(doc->Header, "_DESCRPR_", cds::Value(QStringLiteral("по соглашению сторон")));
        this->Write(*doc);
        // The id is returned for callers that want to refer to the contract; the present test has
        // no need of it.
        return contract;
    }

    // Starts from the settings of the bank tests, keeps their entity, folder, format and code
    // page, and replaces the account and the period. February 2007 covers the documents written by
    // the Treasury builders and tests, whose dates run from the 5th to the 21st.
    TRunSettings TreasurySettings(const QString& kind, const QString& format, const QString& codePage)
    {
        TRunSettings s = this->Settings(format, codePage);
        // Replaces the bank account that Settings filled in. Tests that work by office set this
        // back to 0 and give OfficeId instead.
        s.AccountId = TreasuryAccount;
        s.Kind = kind;
        // Set directly in the settings, because these runs do not go through the window. The
        // window tests switch the mode of the host instead, and do so just while the window is
        // being created.
        s.BudgetMode = true;
        s.BeginDate = QDate(2007, 2, 1);
        s.EndDate = QDate(2007, 2, 28);
        // Enters the file name: the single-file exports end in 02 before the dot, as in
        // 03245102.ZRE, while the two oldest payment order formats end in a single 2,
        // 03245012.PP2. Where a run writes several files the count goes on from here, 02 and then
        // 03. Changing the digit changes nearly all the expected names.
        s.SequenceDigit = 2;
        return s;
    }
};

using TreasuryExportFb = TreasuryExportDb<false>;
using TreasuryExportDbf = TreasuryExportDb<true>;

}  // namespace

// Each format table is run in both code pages, and the checks branch on the format number where
// the layout differs. The same names recur within a test, so ConfirmReplace agrees to replacement
// unless refusal is the subject. Names ending in E count the month as a letter: January is D, so
// February is E. The window tests turn BudgetModeOn on only while the window is built, since the
// kinds are offered then, and turn it off before documents are read. Screenshots are saved only if
// DN_BANKEXPORT_SCREENSHOT is set.
#define TREASURY_EXPORT_DB_TESTS(Suite)                                                                                \
    TEST_F(Suite, EarlyTreasuryPaymentOrdersAndCashRequests)                                                           \
    {                                                                                                                  \
        TreasuryOrder(QStringLiteral("007"), 1000, 234.56);                                                            \
        CashRequest(QStringLiteral("3"), 500);                                                                         \
        const struct { QString Kind; QString Format; const char* Slug; const char* File; } cases[] = {               \
            {KindPaymentOrder, FormatTreasury200501, "pp200501", "03245012.PP2"},                                      \
            {KindPaymentOrder, FormatTreasury200508, "pp200508", "03245012.PP2"},                                      \
            {KindPaymentOrder, FormatTreasury200512, "pp200512", "03245102.PP2"},                                      \
            {KindPaymentOrder, FormatTreasury200601, "pp200601", "03245102.PP2"},                                      \
            {KindPaymentOrder, FormatTreasury200707, "pp200707", "03245102.PF2"},                                      \
            {KindCashRequest, FormatTreasury200512, "zs200512", "03245102.ZS2"},                                       \
            {KindCashRequest, FormatTreasury200707, "zs200707", "03245102.ZS2"}};                                      \
        for (const auto& c : cases)                                                                                    \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                TBankExportRun run;                                                                                    \
                run.ConfirmReplace = [](const QString&) { return true; };                                              \
                const TRunResult r = run.Execute(TreasurySettings(c.Kind, c.Format, page));                           \
                ASSERT_EQ(r.Outcome, TRunResult::Done) << c.Slug << " " << r.Error.toStdString();                      \
                EXPECT_EQ(r.Written, 1) << c.Slug;                                                                     \
                EXPECT_EQ(QFileInfo(r.FileName).fileName(), QString::fromLatin1(c.File));                              \
                EXPECT_TRUE(ExportCheck::Passes(QString::fromLatin1(c.Slug), page, r.FileName)) << c.Slug;             \
                const QString text = Decoded(r.FileName, page);                                                        \
                EXPECT_TRUE(text.contains(QStringLiteral("|03245|"))) << text.toStdString();                           \
                EXPECT_TRUE(text.contains(QStringLiteral("|3600|6905010000|Управление Федерального казначейства")));  \
                if (c.Kind == KindCashRequest) {                                                                       \
                    EXPECT_TRUE(text.contains(QStringLiteral("|АБ|1234567||Кассир|Сидорова Мария Петровна||28 03 123456|ОВД Твери||"))) \
                        << text.toStdString();                                                                         \
                    /* the position twice: fields 38 and 47 */                                                           \
                    EXPECT_EQ(text.count(QStringLiteral("|Кассир|Сидорова Мария Петровна|")), 2) << text.toStdString();    \
                    EXPECT_TRUE(text.contains(QStringLiteral("PPST|0702|4219900|001||211||||1|500.00|"))) << text.toStdString();          \
                } else {                                                                                               \
                    EXPECT_TRUE(text.contains(QStringLiteral("PP|7|05.02.2007|3|")));                                  \
                    EXPECT_TRUE(text.contains(QStringLiteral("PPST|0702|4219900|001||")));                             \
                    EXPECT_EQ(text.count(QStringLiteral("PPST|")), 2);                                                 \
                }                                                                                                      \
            }                                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, TreasuryPaymentOrdersOf2012And2013)                                                                  \
    {                                                                                                                  \
        TreasuryOrder(QStringLiteral("007"), 1000, 234.56);                                                            \
        const struct { QString Format; const char* Slug; } cases[] = {                                                 \
            {FormatTreasury201208, "txpp120101"}, {FormatTreasury201209, "txpp120701"}, {FormatTreasury201311, "txpp130701"}}; \
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));                            \
        for (const auto& c : cases)                                                                                    \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                TBankExportRun run;                                                                                    \
                run.ConfirmReplace = [](const QString&) { return true; };                                              \
                const TRunResult r = run.Execute(TreasurySettings(KindPaymentOrder, c.Format, page));                  \
                ASSERT_EQ(r.Outcome, TRunResult::Done) << c.Slug << " " << r.Error.toStdString();                      \
                EXPECT_EQ(r.Written, 1) << c.Slug;                                                                     \
                EXPECT_TRUE(r.Warnings.isEmpty()) << r.Warnings.join(u' ').toStdString();                              \
                /* a local budget: the month as a letter from "D" */                                                    \
                EXPECT_EQ(QFileInfo(r.FileName).fileName(), QStringLiteral("03245102.PPE"));                           \
                EXPECT_TRUE(ExportCheck::Passes(QString::fromLatin1(c.Slug), page, r.FileName)) << c.Slug;             \
                const QStringList lines = Decoded(r.FileName, page).split(QStringLiteral("\r\n"));                    \
                ASSERT_EQ(lines.size(), 8) << c.Slug;                                                                  \
                EXPECT_EQ(lines[0], QStringLiteral("FK|") + QString::fromLatin1(c.Slug).toUpper() + QStringLiteral("||||")); \
                EXPECT_TRUE(lines[1].startsWith(QStringLiteral("FROM|3|03245|"))) << lines[1].toStdString();           \
                EXPECT_EQ(lines[2], QStringLiteral("TO|3600|Управление Федерального казначейства по Тверской области|")); \
                EXPECT_EQ(lines[3], QStringLiteral("PP|") + today + QStringLiteral("|1|1234.56|"));                   \
                EXPECT_TRUE(lines[4].startsWith(QStringLiteral("PPT|7|05.02.2007|1234.56|3|"))) << lines[4].toStdString(); \
                EXPECT_TRUE(lines[4].contains(QStringLiteral("|3600|Управление Федерального казначейства по Тверской области|03245|"))) \
                    << lines[4].toStdString();                                                                         \
                EXPECT_EQ(lines[5], QStringLiteral("PPST|07024219900001211|10|||1000.00|1||||"));                      \
                EXPECT_EQ(lines[6], QStringLiteral("PPST|07024219900001211|10|||234.56|1||||"));                       \
                EXPECT_EQ(lines[7], QString());                                                                        \
            }                                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, CancellationRequestsWithoutAnAmountAreExported)                                                      \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ"), QDate(2007, 2, 7), QStringLiteral("0004"), \
                                     this->EntityId);                                                                  \
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));                                     \
        SetValue(doc->Header, "_IDLS_", cds::Value(TreasuryAccount));                                                  \
        SetValue(doc->Header, "_TIPZAV_", cds::Value(QStringLiteral("ZR")));                                           \
        SetValue(doc->Header, "_NUMDOCOSN_", cds::Value(QStringLiteral("17")));                                        \
        SetValue(doc->Header, "_DATEREG_", cds::Value(QDate(2007, 2, 6)));                                             \
        SetValue(doc->Header, "_NOTE_", cds::Value(QStringLiteral("Оплата\r\nпо ошибке")));                           \
        this->Write(*doc);                                                                                             \
        const struct { const char* Format; const char* Slug; const char* Note; } cases[] = {                          \
            {"УФК (2009.1.0)", "txza090101", "|ZR|17|06.02.2007|Оплата по ошибке|"},                                   \
            {"УФК (2009.4.0)", "txza090925", "|ZR|17|06.02.2007|Оплата по ошибке|"},                                   \
            {"УФК (2010.6.0)", "txza100701", "|ZR|17|06.02.2007|Оплата по ошибке|"},                                   \
            {"УФК (2012.8.0)", "txza120101", "|ZR|17|06.02.2007|(ЗКР)Оплата по ошибке|"}};                             \
        for (const auto& c : cases)                                                                                    \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                TBankExportRun run;                                                                                    \
                run.ConfirmReplace = [](const QString&) { return true; };                                              \
                const TRunResult r = run.Execute(TreasurySettings(KindCancellation, QString::fromUtf8(c.Format), page)); \
                ASSERT_EQ(r.Outcome, TRunResult::Done) << c.Slug << " " << r.Error.toStdString();                      \
                EXPECT_EQ(r.Written, 1) << c.Slug;                                                                     \
                EXPECT_EQ(QFileInfo(r.FileName).fileName(), QStringLiteral("03245102.ZAE"));                           \
                EXPECT_TRUE(ExportCheck::Passes(QString::fromLatin1(c.Slug), page, r.FileName)) << c.Slug;             \
                const QString text = Decoded(r.FileName, page);                                                        \
                EXPECT_TRUE(text.contains(QStringLiteral("|4|07.02.2007|"))) << text.toStdString();                    \
                EXPECT_TRUE(text.contains(QString::fromUtf8(c.Note))) << text.toStdString();                           \
                EXPECT_TRUE(text.contains(QStringLiteral("|3600|ZR|"))) << text.toStdString();                         \
            }                                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, CashExpenseRequestsInEveryFormat)                                                                   \
    {                                                                                                                  \
        CashExpenseRequests();                                                                                         \
        const struct { const char* Format; const char* Slug; } cases[] = {                                            \
            {"УФК (2009.1.0)", "txzr090101"}, {"УФК (2009.3.0)", "txzr090810"}, {"УФК (2010.6.0)", "txzr100701"},     \
            {"УФК (2011.7.0)", "txzr110101"}, {"УФК (2012.8.0)", "txzr120101"}, {"УФК (2012.9.0)", "txzr120701"},     \
            {"УФК (2013.11.0)", "txzr130701"}, {"УФК (2014.12.1)", "txzr140101_121"},                                 \
            {"УФК (2014.12.2)", "txzr140101_122"}, {"УФК (2014.13.0)", "txzr140101_130"},                             \
            {"УФК (2014.14.0)", "txzr140101_140"}, {"УФК (2015.16.0)", "txzr150101"}};                                \
        for (const auto& c : cases)                                                                                    \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                const QString format = QString::fromUtf8(c.Format);                                                    \
                ASSERT_TRUE(IsServedPair(KindCashExpense, format, nullptr)) << c.Slug;                                 \
                const QString text = this->Exported(KindCashExpense, format, page, c.Slug, "03245102.ZRE", 2);         \
                const int n = TreasuryFormatNumber(format);                                                            \
                EXPECT_TRUE(text.startsWith(QStringLiteral("FK|") + CashExpenseFormatCode(format) + u'|')) << c.Slug;  \
                EXPECT_TRUE(text.contains(QStringLiteral("|7|05.02.2007|"))) << text.toStdString();                    \
                EXPECT_TRUE(text.contains(QStringLiteral("|1234.56|643|"))) << text.toStdString();                     \
                EXPECT_TRUE(text.contains(QStringLiteral("|Оплата за продукты питания|"))) << text.toStdString();      \
                EXPECT_TRUE(text.contains(QStringLiteral("|3600|Управление Федерального казначейства по Тверской области|"))) \
                    << text.toStdString();                                                                             \
                const QString row = QStringLiteral("ZRST|1|10|07024219900001211|31|18210102010011000211|01-123||1000.00|") \
                                    + (n == 7 ? QStringLiteral("0.00") : QString())                                    \
                                    + QStringLiteral("|Молоко|(01-123)Молоко пастеризованное|\r\n");                  \
                EXPECT_TRUE(text.contains(row)) << text.toStdString();                                                 \
                const QString header = QStringLiteral("ZRST||10|07024219900001211|||||500.00|||")                      \
                                       + (n < 6 ? QStringLiteral("|") : QString()) + QStringLiteral("\r\n");          \
                EXPECT_TRUE(text.endsWith(header)) << text.toStdString();                                              \
                EXPECT_EQ(text.contains(QStringLiteral("ZROSN|")), n >= 7) << c.Slug;                                  \
                if (n >= 7)                                                                                            \
                    EXPECT_TRUE(text.contains(QStringLiteral("|государственный контракт|ГК-12|10.01.2007|Поставка продуктов|"))) \
                        << text.toStdString();                                                                         \
                if (n >= 13 || format == QStringLiteral("УФК (2014.12.2)"))                                            \
                    EXPECT_TRUE(text.contains(QStringLiteral("ZROSN|2|УИН|77123|||"))) << text.toStdString();          \
            }                                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, CashWithdrawalRequestsOf2009On)                                                                     \
    {                                                                                                                  \
        CashWithdrawalRequest();                                                                                       \
        CashRequest(QStringLiteral("3"), 500);                                                                         \
        const struct { const char* Format; const char* Slug; } cases[] = {                                            \
            {"УФК (2009.1.0)", "txzs090101"}, {"УФК (2009.1.0)(Тарен)", "txzs090101_t1"},                             \
            {"УФК (2009.3.0)(Тарен)", "txzs090101_t3"}, {"УФК (2009.3.0)", "txzs090810"},                             \
            {"УФК (2010.6.0)", "txzs100701"}, {"УФК (2012.8.0)", "txzs120101"}, {"УФК (2013.11.0)", "txzs130701"}};   \
        for (const auto& c : cases)                                                                                    \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                const QString format = QString::fromUtf8(c.Format);                                                    \
                const QString text = this->Exported(KindCashRequest, format, page, c.Slug, "03245102.ZSE", 2);         \
                EXPECT_TRUE(text.startsWith(QStringLiteral("FK|") + CashWithdrawalFormatCode(format) + u'|')) << c.Slug; \
                EXPECT_EQ(text.contains(QStringLiteral("\r\nTO|4045||\r\n")), format.contains(QStringLiteral("Тарен"))) \
                    << text.toStdString();                                                                             \
                EXPECT_TRUE(text.contains(QStringLiteral("|07.02.2007||Орлов Петр Сергеевич|Паспорт|28 05 654321|" \
                                                         "УФМС по Тверской области|01.06.2005|1300.00||||||\r\n")))  \
                    << text.toStdString();                                                                             \
                EXPECT_TRUE(text.contains(QStringLiteral("|3|06.02.2007|")));                                          \
                EXPECT_TRUE(text.contains(QStringLiteral("|09.02.2007||")));                                           \
                EXPECT_TRUE(text.contains(QStringLiteral("ZSCH1|1100.00|7654321|ВГ|08.02.2007|20.02.2007|50|\r\n"      \
                                                         "ZSCH1|200.00|7654321|ВГ|08.02.2007|20.02.2007|51|\r\n"       \
                                                         "ZSCH2|1|07024219900001211|10|01-123|1000.00|Выплата|(01-123)Зарплата за январь|\r\n" \
                                                         "ZSCH2|1|07024219900001211|10||200.00|Выплата|Пособие|\r\n"   \
                                                         "ZSCH2|1|07024219900001211|10||100.00|Выплата||\r\n")))       \
                    << text.toStdString();                                                                             \
                EXPECT_EQ(text.count(QStringLiteral("ZSCH")), 5) << text.toStdString();                                \
            }                                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, RefundRequestsInEveryFormat)                                                                        \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ"), QDate(2007, 2, 12), QStringLiteral("0031"),   \
                               this->EntityId);                                                                        \
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(321.5));                                                  \
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));                                     \
        SetValue(doc->Header, "_IDLS_", cds::Value(TreasuryAccount));                                                  \
        SetValue(doc->Header, "_IDKAG_", cds::Value(this->Supplier));                                                  \
        SetValue(doc->Header, "_IDKAGLS_", cds::Value(this->SupplierAccount));                                         \
        SetValue(doc->Header, "_IDKBK_", cds::Value(Kbk));                                                             \
        SetValue(doc->Header, "_IDKOSGU_", cds::Value(Kosgu));                                                         \
        SetValue(doc->Header, "_KODISTKBK_", cds::Value(QStringLiteral("2")));                                         \
        SetValue(doc->Header, "_OKATO_", cds::Value(QStringLiteral("28401000000")));                                   \
        SetValue(doc->Header, "_OTERPL_", cds::Value(QStringLiteral("05")));                                           \
        SetValue(doc->Header, "_VIDPL_", cds::Value(QStringLiteral("3")));                                             \
        SetValue(doc->Header, "_NAZNPL_", cds::Value(QStringLiteral("Возврат\r\nпереплаты")));                        \
        SetValue(doc->Header, "_VIDOSN_", cds::Value(QStringLiteral("3")));                                            \
        SetValue(doc->Header, "_NOMOSN_", cds::Value(QStringLiteral("С-9")));                                          \
        this->Write(*doc);                                                                                             \
        const struct { const char* Format; const char* Slug; } cases[] = {                                            \
            {"УФК (2009.1.0)", "txzv090101"}, {"УФК (2009.3.0)", "txzv090810"}, {"УФК (2010.6.0)", "txzv100701"},     \
            {"УФК (2011.7.0)", "txzv110101"}, {"УФК (2012.8.0)", "txzv120101"}, {"УФК (2012.9.0)", "txzv120701"},     \
            {"УФК (2013.11.0)", "txzv130701"}};                                                                       \
        for (const auto& c : cases)                                                                                    \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                const QString format = QString::fromUtf8(c.Format);                                                    \
                const QString text = this->Exported(KindRefund, format, page, c.Slug, "03245102.ZVE", 1);             \
                EXPECT_TRUE(text.startsWith(QStringLiteral("FK|") + RefundFormatCode(format) + u'|')) << c.Slug;       \
                EXPECT_TRUE(text.contains(QStringLiteral("ZV||31|12.02.2007|"))) << text.toStdString();                \
                const QString target = TreasuryFormatNumber(format) >= 8 ? QStringLiteral("|") : QString();            \
                EXPECT_TRUE(text.contains(QStringLiteral("\r\nZVDOC|10|07024219900001211|") + target                  \
                                          + QStringLiteral("2|28401000000|321.50|643|321.50|05|0|Возврат переплаты\r\n" \
                                                           "ZVDOCOSN|счет|С-9||\r\n"                                  \
                                                           "ZVDOCPOL|АО \"Поставщик\"|7712345678|771201001||40702810000000000555|")))  \
                    << text.toStdString();                                                                             \
            }                                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, PaymentClarificationsInEveryFormat)                                                                 \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"), QDate(2007, 2, 14), QStringLiteral("0041"),      \
                               this->EntityId);                                                                        \
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(1234.56));                                                \
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));                                     \
        SetValue(doc->Header, "_IDLS_", cds::Value(TreasuryAccount));                                                  \
        SetValue(doc->Header, "_IDKAG_", cds::Value(this->Supplier));                                                  \
        SetValue(doc->Header, "_IDKAGLS_", cds::Value(this->SupplierAccount));                                         \
        SetValue(doc->Header, "_TYPEKDOC_", cds::Value(QStringLiteral("Заявка на кассовый расход")));                  \
        SetValue(doc->Header, "_NUMKDOC_", cds::Value(QStringLiteral("007")));                                         \
        SetValue(doc->Header, "_DATEKDOC_", cds::Value(QDate(2007, 2, 5)));                                           \
        SetValue(doc->Header, "_NUMZF_", cds::Value(QStringLiteral("99")));                                            \
        SetValue(doc->Header, "_KPPKAG_", cds::Value(QStringLiteral("771299001")));                                    \
        const struct { const char* Old; double Sum; const char* Purpose; } rows[] = {                                 \
            {"ИСХ", 1000, "Уточнение кода"}, {"ИСХ", 234.56, ""}, {"1", 1000, "Новый код"}};                            \
        int npp = 0;                                                                                                   \
        for (const auto& r : rows)                                                                                     \
            this->Row(*doc, ++npp, {{"_IDKBK_", cds::Value(Kbk)}, {"_IDKOSGU_", cds::Value(Kosgu)},                    \
                                    {"_SUM_", cds::Value(r.Sum)}, {"_NPPOLD_", cds::Value(QString::fromUtf8(r.Old))},  \
                                    {"_PURPOSE_", cds::Value(QString::fromUtf8(r.Purpose))},                           \
                                    {"_OKATO_", cds::Value(QStringLiteral("28401000000"))}});                          \
        this->Write(*doc);                                                                                             \
        const struct { const char* Format; const char* Slug; } cases[] = {                                            \
            {"УФК (2009.1.0)", "txuf090101"}, {"УФК (2009.3.0)", "txuf090810"}, {"УФК (2009.4.0)", "txuf090925"},     \
            {"УФК (2010.6.0)", "txuf100701"}, {"УФК (2012.8.0)", "txuf120101"}};                                       \
        for (const auto& c : cases)                                                                                    \
            for (const QString& page : {CodePageWindows, CodePageDos}) {                                               \
                const QString format = QString::fromUtf8(c.Format);                                                    \
                const QString text = this->Exported(KindClarification, format, page, c.Slug, "03245102.UFE", 1);      \
                EXPECT_TRUE(text.startsWith(QStringLiteral("FK|") + ClarificationFormatCode(format) + u'|')) << c.Slug; \
                const QString account = TreasuryFormatNumber(format) < 8 ? QStringLiteral("|") : QString();            \
                EXPECT_TRUE(text.contains(QStringLiteral("\r\nUFPP|1||ZR|Заявка на кассовый расход|7|05.02.2007|"    \
                                                         "АО \"Поставщик\"|7712345678|771299001|28401000000|")       \
                                          + account + QStringLiteral("07024219900001211|10||1000.00|Уточнение кода|||"))) \
                    << text.toStdString();                                                                             \
                EXPECT_TRUE(text.contains(QStringLiteral("\r\nUFPP|2||ZR|")));                                        \
                EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nUFPP_N|1|||771201001|28401000000||07024219900001211|10||" \
                                                         "1000.00|Новый код||\r\n")))                                 \
                    << text.toStdString();                                                                             \
            }                                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, StateContractsGoOneDocumentToAFile)                                                                 \
    {                                                                                                                  \
        StateContract();                                                                                               \
        for (const QString& page : {CodePageWindows, CodePageDos}) {                                                   \
            TRunSettings s = TreasurySettings(KindContractInformation, FormatStateContract, page);                     \
            s.AccountId = 0;                                                                                           \
            s.OfficeId = Office;                                                                                       \
            TBankExportRun run;                                                                                        \
            run.ConfirmReplace = [](const QString&) { return true; };                                                  \
            TRunResult r = run.Execute(s);                                                                             \
            ASSERT_EQ(r.Outcome, TRunResult::Done) << r.Error.toStdString();                                           \
            EXPECT_EQ(r.Written, 2);                                                                                   \
            EXPECT_TRUE(r.Warnings.isEmpty()) << r.Warnings.join(u'\n').toStdString();                                \
            for (const char* name : {"03245102.SK2", "03245103.SK2"}) {                                                \
                const QString file = this->Out.filePath(QString::fromLatin1(name));                                    \
                EXPECT_TRUE(ExportCheck::Passes(QStringLiteral("txsk"), page, file)) << name;                          \
                const QString text = Decoded(file, page);                                                              \
                EXPECT_TRUE(text.startsWith(QStringLiteral("FK|2008.11||||\r\nFROM|||03245|"))) << text.toStdString(); \
                EXPECT_TRUE(text.contains(QStringLiteral("|федеральный бюджет|01||3|||№ 7,Поставка продуктов|20.01.2007|" \
                                                         "3000.00|06.2008|ГК-7|643||||0|||07|08||||||||")))                  \
                    << text.toStdString();                                                                             \
                EXPECT_TRUE(text.contains(QStringLiteral("\r\nSKR1|0702|4219900|001|211|1500.00|1000.00|||||||||\r\n"    \
                                                         "SKR2|211|500.00|0.00||||||||\r\n"                           \
                                                         "SKR3|1|Молоко|||50.00|60|3000.00|\r\n"                      \
                                                         "SKR4|1||Россия|643||7712345678|771201001|||\r\n")))          \
                    << text.toStdString();                                                                             \
            }                                                                                                          \
            /* the first file kept: its document is skipped and the next one takes its name */                        \
            const QString first = this->Out.filePath(QStringLiteral("03245102.SK2"));                                  \
            QFile::remove(this->Out.filePath(QStringLiteral("03245103.SK2")));                                         \
            {                                                                                                          \
                QFile old(first);                                                                                      \
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));                                                           \
                old.write("old");                                                                                      \
            }                                                                                                          \
            int asked = 0;                                                                                             \
            run.ConfirmReplace = [&asked](const QString&) { return ++asked > 1; };                                     \
            r = run.Execute(s);                                                                                        \
            ASSERT_EQ(r.Outcome, TRunResult::Done) << r.Error.toStdString();                                           \
            EXPECT_EQ(asked, 2);                                                                                       \
            EXPECT_EQ(r.Written, 1);                                                                                   \
            EXPECT_EQ(r.FileName, first);                                                                              \
            EXPECT_TRUE(Decoded(first, page).contains(QStringLiteral("SKR4|")));                                       \
            EXPECT_FALSE(QFileInfo::exists(this->Out.filePath(QStringLiteral("03245103.SK2"))));                       \
            /* the execution, a termination */                                                                        \
            s.Kind = KindContractExecution;                                                                            \
            run.ConfirmReplace = [](const QString&) { return true; };                                                  \
            r = run.Execute(s);                                                                                        \
            ASSERT_EQ(r.Outcome, TRunResult::Done) << r.Error.toStdString();                                           \
            EXPECT_EQ(QFileInfo(r.FileName).fileName(), QStringLiteral("03245102.IU2"));                               \
            EXPECT_TRUE(ExportCheck::Passes(QStringLiteral("txiu_t"), page, r.FileName));                              \
            EXPECT_TRUE(Decoded(r.FileName, page).contains(QStringLiteral("|20.01.2007|ГК-7||0373100000107000007|||1200.00|" \
                                                                          "21.02.2007||||,по соглашению сторон||")))   \
                << Decoded(r.FileName, page).toStdString();                                                            \
        }                                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, TreasuryFilesStopWithoutTheOfficeCodeOrTheBudgetRecipientCode)                                       \
    {                                                                                                                  \
        TreasuryOrder(QStringLiteral("007"), 1000, 234.56);                                                            \
        auto& host = this->Host();                                                                                     \
        const int uncoded = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),                                     \
                                        {{QStringLiteral("DESCR_"), QStringLiteral("ОФК без кода")},                   \
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                          \
        TRunSettings s = TreasurySettings(KindPaymentOrder, FormatTreasury201311, CodePageWindows);                    \
        s.AccountId = 0;                                                                                               \
        s.OfficeId = uncoded;                                                                                          \
        TBankExportRun run;                                                                                            \
        TRunResult r = run.Execute(s);                                                                                 \
        EXPECT_EQ(r.Outcome, TRunResult::Failed);                                                                      \
        EXPECT_TRUE(r.Error.contains(QStringLiteral("\"ОФК без кода\"")) && r.Error.contains(QStringLiteral("код ТОФК"))) \
            << r.Error.toStdString();                                                                                  \
        const int bare = host.AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),                                 \
                                     {{QStringLiteral("DESCR_"), QStringLiteral("л/с без РПБС")},                      \
                                      {QStringLiteral("IDKAZN_"), Office}, {QStringLiteral("IDURL_"), this->EntityId}, \
                                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                             \
        s = TreasurySettings(KindPaymentOrder, FormatTreasury201311, CodePageWindows);                                 \
        s.AccountId = bare;                                                                                            \
        r = run.Execute(s);                                                                                            \
        EXPECT_EQ(r.Outcome, TRunResult::Failed);                                                                      \
        EXPECT_TRUE(r.Error.contains(QStringLiteral("код РПБС"))) << r.Error.toStdString();                            \
        EXPECT_TRUE(QDir(s.Folder).entryList(QDir::Files).isEmpty());                                                  \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, WindowExportsCashExpenseRequestsOf2015)                                                              \
    {                                                                                                                  \
        CashExpenseRequests();                                                                                         \
        this->Host().BudgetModeOn = true;                                                                              \
        auto* form = new TExportInBank(nullptr, QStringLiteral("Экспорт в банк"), 0, QStringLiteral("ExportInBank"),   \
                                       QStringLiteral("ExportInBank"));                                                \
        /* the kinds are offered in budget mode; the documents themselves are read as in the other tests */           \
        this->Host().BudgetModeOn = false;                                                                             \
        this->Choose(form, TreasuryAccount);                                                                           \
        form->ctComboBoxKind->setCurrentText(KindCashExpense);                                                        \
        form->SyncSelection();                                                                                         \
        ASSERT_EQ(form->ctComboBoxFormat->count(), 12);                                                                \
        form->ctComboBoxFormat->setCurrentText(QStringLiteral("УФК (2015.16.0)"));                                     \
        form->ctComboBoxLang->setCurrentText(CodePageWindows);                                                         \
        form->ctDateEditBegin->setDate(QDate(2007, 2, 1));                                                             \
        form->ctDateEditEnd->setDate(QDate(2007, 2, 28));                                                              \
        form->ctEditPath->setText(this->Out.path());                                                                   \
        form->ctMaskEditSession->setText(QStringLiteral("2"));                                                         \
        form->UpdateControls();                                                                                        \
        ASSERT_TRUE(form->ctBitBtn->isEnabled());                                                                      \
        EXPECT_TRUE(form->ctGroupBoxKind->isVisibleTo(form));                                                          \
        EXPECT_TRUE(form->ctPanelSession->isVisibleTo(form));                                                          \
        const QString shot = qEnvironmentVariable("DN_BANKEXPORT_SCREENSHOT");                                         \
        if (!shot.isEmpty()) {                                                                                         \
            form->show();                                                                                              \
            form->grab().save(shot);                                                                                   \
        }                                                                                                              \
        {                                                                                                              \
            TScriptedMessageBoxes answers({IDOK});                                                                     \
            form->ctBitBtn->click();                                                                                   \
            ASSERT_EQ(answers.Asked().size(), 1u) << answers.Asked()[0].Text.toStdString();                           \
            EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Выгрузка завершена!\nОбработано 2 документов"));      \
            EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Экспорт данных"));                                  \
            if (!shot.isEmpty()) {                                                                                     \
                QMessageBox box(QMessageBox::Information, answers.Asked()[0].Caption, answers.Asked()[0].Text);        \
                box.show();                                                                                            \
                box.grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-message.png")));        \
            }                                                                                                          \
        }                                                                                                              \
        const QString file = this->Out.filePath(QStringLiteral("03245102.ZRE"));                                       \
        EXPECT_TRUE(ExportCheck::Passes(QStringLiteral("txzr150101"), CodePageWindows, file));                         \
        EXPECT_TRUE(Decoded(file, CodePageWindows).startsWith(QStringLiteral("FK|TXZR150101|")));                      \
        delete form;                                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, WindowShowsTheKindsForATreasuryAccountAndKeepsAccountAndOfficeApart)                                 \
    {                                                                                                                  \
        this->Host().BudgetModeOn = true;                                                                              \
        auto* form = new TExportInBank(nullptr, QStringLiteral("Экспорт в банк"), 0, QStringLiteral("ExportInBank"),   \
                                       QStringLiteral("ExportInBank"));                                                \
        this->Host().BudgetModeOn = false;                                                                             \
        EXPECT_EQ(form->ctComboBoxKind->count(), 8);                                                                   \
        TDnDataSet* row = this->Choose(form, TreasuryAccount);                                                         \
        EXPECT_TRUE(form->ctGroupBoxKind->isVisibleTo(form));                                                          \
        form->ctComboBoxFormat->setCurrentText(FormatTreasury200601);                                                  \
        form->UpdateControls();                                                                                        \
        EXPECT_TRUE(form->ctPanelSession->isVisibleTo(form));                                                          \
        EXPECT_FALSE(form->ctGroupBoxProgram->isVisibleTo(form));                                                      \
        /* an office chosen clears the account */                                                                     \
        row->Edit();                                                                                                   \
        row->SetFieldValue(QStringLiteral("_IDKAZ_"), cds::Value(Office));                                             \
        row->Post();                                                                                                   \
        form->SyncSelection();                                                                                         \
        EXPECT_EQ(TrimText(row->GetFieldValue(QStringLiteral("_IDLS_")).toString()).toInt(), 0);                       \
        EXPECT_EQ(TrimText(row->GetFieldValue(QStringLiteral("_IDKAZ_")).toString()).toInt(), Office);                 \
        EXPECT_EQ(form->ctDateEditEnd->date(), QDate::currentDate());                                                  \
        if (qEnvironmentVariableIsSet("DN_BANKEXPORT_SCREENSHOT")) {                                                   \
            row->Edit();                                                                                               \
            row->SetFieldValue(QStringLiteral("_IDKAZ_"), cds::Value(0));                                              \
            row->SetFieldValue(QStringLiteral("_IDLS_"), cds::Value(TreasuryAccount));                                 \
            row->Post();                                                                                               \
            form->SyncSelection();                                                                                     \
            form->ctComboBoxFormat->setCurrentText(FormatTreasury200601);                                              \
            form->UpdateControls();                                                                                    \
            form->show();                                                                                              \
            form->grab().save(qEnvironmentVariable("DN_BANKEXPORT_SCREENSHOT"));                                       \
        }                                                                                                              \
        delete form;                                                                                                   \
    }

// The recipient code begins the file name, so a code with separators, such as ../../x, would lead
// out of the chosen folder. The test puts that code on the account with a posted order in the
// period, so that there is something to export, and expects the run to fail. The message has to
// name both the account and the code so that the user can find the row, and no file may appear in
// Out. The change is applied in a block of its own, which destroys the dataset before the run
// starts.
#define TREASURY_EXPORT_REFUSAL_TESTS(Suite)                                                                          \
    TEST_F(Suite, ABudgetRecipientCodeThatCouldSteerThePathIsRefused)                                                  \
    {                                                                                                                  \
        TreasuryOrder(QStringLiteral("8"), 100, 0);                                                                    \
        {                                                                                                              \
            TDnDataSet account(nullptr, QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), -1);                          \
            ASSERT_TRUE(account.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(TreasuryAccount),                 \
                                                  QStringLiteral("="), QStringLiteral("and"), true));                 \
            account.First();                                                                                           \
            account.Edit();                                                                                            \
            account.SetFieldValue(QStringLiteral("_CODERPBS_"), cds::Value(QStringLiteral("../../x")));                \
            account.Post();                                                                                            \
            ASSERT_TRUE(account.ApplyUpdates());                                                                       \
        }                                                                                                              \
        TBankExportRun run;                                                                                            \
        const TRunResult r = run.Execute(TreasurySettings(KindPaymentOrder, FormatTreasury200601, CodePageWindows));  \
        EXPECT_EQ(r.Outcome, TRunResult::Failed);                                                                      \
        EXPECT_TRUE(r.Error.contains(QStringLiteral("л/с 20366Ц12340 в УФК"))) << r.Error.toStdString();               \
        EXPECT_TRUE(r.Error.contains(QStringLiteral("../../x"))) << r.Error.toStdString();                             \
        EXPECT_TRUE(QDir(this->Out.path()).entryList(QDir::Files).isEmpty());                                          \
    }

// Both macros are expanded for the same two suites; this works because the test names in them
// differ. The suites use TreasuryExportDb and not the fixture of the bank tests, and GoogleTest
// does not pass tests on to derived fixtures, so the bank tests are not run a second time here.
TREASURY_EXPORT_DB_TESTS(TreasuryExportFb)
TREASURY_EXPORT_DB_TESTS(TreasuryExportDbf)
TREASURY_EXPORT_REFUSAL_TESTS(TreasuryExportFb)
TREASURY_EXPORT_REFUSAL_TESTS(TreasuryExportDbf)
