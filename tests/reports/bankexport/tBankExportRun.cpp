// The export run and its window on a Firebird database and a dBASE folder: payment orders written
// into the books, the journal's posted and not deleted documents of the chosen account exported,
// every file passed through the independent checker.

#include "reports/bankexport/uBankExportRun.h"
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
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BankExport;
using namespace tDocumentFixture;
using namespace tPrintFixture;

namespace {

QString Decoded(const QString& file, const QString& codePage)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return codePage == CodePageDos ? OemToStr(bytes) : Win1251ToStr(bytes);
}

template <bool Dbf>
class BankExportDb : public TPrintSuite<Dbf>
{
protected:
    int Account = 0, OtherAccount = 0, Supplier = 0, SupplierAccount = 0;
    QTemporaryDir Out;

    void SetUp() override
    {
        TPrintSuite<Dbf>::SetUp();
        const int bank = this->Bank(QStringLiteral("ПАО Банк"), QStringLiteral("г. Тверь"),
                                    QStringLiteral("30101810700000000679"), QStringLiteral("042809679"));
        Account = this->OwnAccount(bank, QStringLiteral("40702810363000001234"), QStringLiteral("6901234567"),
                                   QStringLiteral("690101001"));
        OtherAccount = this->OwnAccount(bank, QStringLiteral("40702810363000009999"), QStringLiteral("6901234567"),
                                        QStringLiteral("690101001"));
        Supplier = this->Party(QStringLiteral("АО Поставщик"), QStringLiteral("7712345678"), QStringLiteral("771201001"));
        SupplierAccount = this->PartyAccount(Supplier, bank, QStringLiteral("40702810000000000555"),
                                             QStringLiteral("7712345678"), QStringLiteral("771201001"));
    }

    // A payment order written into the books; posted unless said otherwise.
    int Order(const QString& number, const QDate& date, double amount, int account, const QString& purpose,
              const char* posted = "1", const char* deleted = "0")
    {
        auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), date, number, this->EntityId);
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(amount));
        SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
        SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QString::fromLatin1(posted)));
        SetValue(doc->JournalRecord, "_DEL_", cds::Value(QString::fromLatin1(deleted)));
        SetValue(doc->Header, "_IDLS_", cds::Value(account));
        SetValue(doc->Header, "_IDKAG_", cds::Value(Supplier));
        SetValue(doc->Header, "_IDKAGLS_", cds::Value(SupplierAccount));
        SetValue(doc->Header, "_NAZNPL01_", cds::Value(purpose));
        SetValue(doc->Header, "_OTERPL_", cds::Value(QStringLiteral("5")));
        SetValue(doc->Header, "_VIDPL_", cds::Value(QStringLiteral("0")));
        return this->Write(*doc);
    }

    TRunSettings Settings(const QString& format, const QString& codePage)
    {
        TRunSettings s;
        s.LegalEntityId = this->EntityId;
        s.AccountId = Account;
        s.Format = format;
        s.CodePage = codePage;
        s.Folder = format == FormatClientBank ? Out.filePath(QStringLiteral("Client.txt")) : Out.path() + u'/';
        s.ReceivingProgram = TExportInBank::ReceivingPrograms().value(18);
        s.BeginDate = QDate(2013, 3, 1);
        s.EndDate = QDate(2014, 1, 31);
        return s;
    }

    void Fixture()
    {
        Order(QStringLiteral("000045"), QDate(2013, 3, 12), 1234.56, Account,
              QStringLiteral("Оплата по счету № 17\r\nв том числе НДС 18%"));
        Order(QStringLiteral("46"), QDate(2014, 1, 20), 500, Account, QStringLiteral("Оплата за услуги связи"));
        Order(QStringLiteral("47"), QDate(2013, 4, 1), 700, Account, QStringLiteral("Оплата не проведена"), "0");
        Order(QStringLiteral("48"), QDate(2013, 4, 2), 800, Account, QStringLiteral("Оплата удалена"), "1", "1");
        Order(QStringLiteral("49"), QDate(2013, 4, 3), 0, Account, QStringLiteral("Оплата нулевая"));
        Order(QStringLiteral("50"), QDate(2013, 4, 4), 900, OtherAccount, QStringLiteral("Оплата с другого счета"));
        Order(QStringLiteral("51"), QDate(2015, 4, 4), 900, Account, QStringLiteral("Оплата вне периода"));
    }
};

using BankExportFb = BankExportDb<false>;
using BankExportDbf = BankExportDb<true>;

}  // namespace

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
                EXPECT_EQ(ExportCheck::Run(QString::fromLatin1(f.Slug), page, r.FileName), QString()) << f.Slug;                  \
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
        TDnDataSet* row = form->Settings();                                                                            \
        row->Edit();                                                                                                   \
        row->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(this->EntityId));                                     \
        row->SetFieldValue(QStringLiteral("_IDLS_"), cds::Value(Account));                                             \
        row->Post();                                                                                                   \
        form->SyncSelection();                                                                                         \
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
        EXPECT_EQ(ExportCheck::Run(QStringLiteral("sberbank"), CodePageDos, Out.filePath(QStringLiteral("CLIENT.EDO"))), QString()); \
        EXPECT_EQ(form->ctEditPath->text(), Out.path() + u'/');                                                        \
        {                                                                                                              \
            TScriptedMessageBoxes answers({IDNO});                                                                     \
            form->ctBitBtn->click();                                                                                   \
            ASSERT_EQ(answers.Asked().size(), 1u);                                                                     \
            EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Заменить существующий файл?"));                         \
        }                                                                                                              \
        /* the settings were stored: a new window of the same key shows them, the period reset to today */            \
        delete form;                                                                                                   \
        TDnDataSet stored(nullptr, QStringLiteral("ЭКСПОРТ_БАНК"), -1);                                                \
        ASSERT_TRUE(stored.AddFieldCondition(QStringLiteral("_IDLS_"), cds::Value(Account), QStringLiteral("="),       \
                                             QStringLiteral("and"), true));                                            \
        ASSERT_EQ(stored.RecordCount(), 1);                                                                            \
        stored.First();                                                                                                \
        EXPECT_EQ(TrimText(stored.GetFieldValue(QStringLiteral("_FORMAT_")).toString()), FormatSberbank);              \
        EXPECT_EQ(TrimText(stored.GetFieldValue(QStringLiteral("_LANGCODE_")).toString()), CodePageDos);               \
        EXPECT_EQ(TrimText(stored.GetFieldValue(QStringLiteral("_DOCUMENT_")).toString()), KindPaymentOrder);          \
    }

BANK_EXPORT_DB_TESTS(BankExportFb)
BANK_EXPORT_DB_TESTS(BankExportDbf)
