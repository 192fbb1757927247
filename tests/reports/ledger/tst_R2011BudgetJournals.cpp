// The budget journals of operations of the journal-order form on both storages in budget mode,
// opened by their menu commands: "Журнал операций" fixes the detail to "Журнал (ф. 0511802)" and
// "Журналы прочие" to "Журнал прочие"; a generated budget year of 201.11, 205.21 and 401.10 with
// КБК and КОСГУ, journal 2 keeping 201.11 and 205.21: each entry of the journal is one row with the
// budget account numbers and codes of its sides, their sums by codes equal hledger's postings, and
// the opening and closing balance rows per account and КБК equal hledger's balances; the form type
// "0504071" takes the other template; the journal of other operations folds a document's entries
// between the same accounts and analytics into one row; each book read back from .xls by xlrd.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uOperationsJournals.h"
#include "reports/ledger/uR2011RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <map>

using namespace tReports;

namespace {

qint64 Kopecks(const cds::Value& v)
{
    return qRound64((v.isNull() ? 0.0 : v.toDouble()) * 100);
}

template <typename B>
class R2011BudgetJournals : public TBudgetLedgerFormSuite<B>
{
protected:
    static void SetUpTestSuite()
    {
        TBudgetLedgerFormSuite<B>::SetUpTestSuite();
        TReportDb* db = TBudgetLedgerFormSuite<B>::Db;
        if (db->Failure.isEmpty()) {
            db->AddCatalogueBook(53, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("Журналы проводок"));
            db->Host->Reload();
        }
    }
    void SetUp() override
    {
        TBudgetLedgerFormSuite<B>::SetUp();
        for (const char* routine : {"FillOperationsJournalForm", "FillOtherOperationsJournal"}) {
            const QString name = QString::fromLatin1(routine);
            TDNReport::RegisterFillRoutine(name, [this, name](TDNReport& r) {
                Take(r);
                if (name == QLatin1String("FillOperationsJournalForm"))
                    FillOperationsJournalForm(r);
                else
                    FillOtherOperationsJournal(r);
            });
        }
    }
    void TearDown() override
    {
        RegisterOperationsJournals();
        FormReportFactory().Register(QStringLiteral("TR2011RepForm"), {});
        TBudgetLedgerFormSuite<B>::TearDown();
    }

    // The report table's rows the fill step got: "type|debit number|КБК|КОСГУ|credit number|КБК|КОСГУ" -> kopecks.
    void Take(TDNReport& r)
    {
        ++Runs;
        Key = r.ReportKey;
        PageText = r.ReportText2;
        Rows.clear();
        Entries = 0;
        TDnDataSet& t = *r.MainDataSet;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            QStringList cells = {t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed()};
            for (const char* f : {"_CODEACCDT_", "_CODANLDT1_", "_CODANLDT2_", "_CODEACCCT_", "_CODANLCT1_", "_CODANLCT2_"})
                cells << t.GetFieldValue(QString::fromLatin1(f)).toString().trimmed();
            Rows[cells.join(QLatin1Char('|'))] += Kopecks(t.GetFieldValue(QStringLiteral("_SUM_")));
            if (cells[0] == QLatin1String("1"))
                ++Entries;
        }
    }

    std::map<int, QString> Kbk, Kosgu;
    int Journal = 0;

    // A generated budget year between 201.11, 205.21 and 401.10, each side with one of three КБК and
    // three КОСГУ codes; journal 2 keeps 201.11 and 205.21, journal 4 keeps 401.10. The exported journal.
    QString PostBudgetYear()
    {
        this->Db->Clear();
        for (const auto& [key, code] : {std::pair{"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802", "ЖУРНАЛ_0511802"},
                                        std::pair{"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072", "ЖУРНАЛ_0504072"},
                                        std::pair{"ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ", "ЖУРНАЛ_ПРОЧИЕ"}}) {
            this->CopyProgramTemplate(QString::fromUtf8(code));
            this->AddTemplateRow(QString::fromUtf8(key), QString::fromUtf8(code));
        }
        Kbk.clear();
        Kosgu.clear();
        for (const char* code : {"000 11302 99404 130", "000 11800 00000 440", "000 07010 00000 244"})
            Kbk[this->AddElement(QStringLiteral("СПРАВОЧНИК.КБК"), QString::fromLatin1(code), QString::fromLatin1(code))] =
                QString::fromLatin1(code).remove(QLatin1Char(' '));
        for (const char* code : {"130", "510", "610"})
            Kosgu[this->AddElement(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QString::fromLatin1(code), QString::fromLatin1(code))] = QString::fromLatin1(code);
        Journal = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("2"), QStringLiteral("Журнал операций с безналичными денежными средствами"));
        const int incomes = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("4"), QStringLiteral("Журнал операций расчетов с дебиторами"));
        for (const char* code : {"201.11", "205.21"})
            this->SetAccountField(QString::fromLatin1(code), QStringLiteral("IDJE_"), QString::number(Journal));
        this->SetAccountField(QStringLiteral("401.10"), QStringLiteral("IDJE_"), QString::number(incomes));
        QList<int> kbk, kosgu;
        for (const auto& [id, code] : Kbk)
            kbk << id;
        for (const auto& [id, code] : Kosgu)
            kosgu << id;
        const std::pair<const char*, const char*> pairs[] = {{"201.11", "401.10"}, {"205.21", "401.10"}, {"201.11", "205.21"}, {"401.10", "201.11"}};
        TTotalsBook book;
        QRandomGenerator random(20241220);
        for (int i = 0; i < 200; ++i) {
            const auto& [debit, credit] = pairs[random.bounded(4)];
            const int k = kbk[random.bounded(3)];
            book.Entries.push_back(BudgetEntry(QDate(2024, 1, 1).addDays(random.bounded(366)), QString::fromLatin1(debit), QString::fromLatin1(credit),
                                               double(1 + random.bounded(500000)) / 100, {k, kosgu[random.bounded(3)]},
                                               {k, kosgu[random.bounded(3)]}));
        }
        EXPECT_NO_FATAL_FAILURE(this->Post(book));
        const QString file = this->Forms.path() + QStringLiteral("/budget.journal");
        TLedgerJournalExport exporter;
        EXPECT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
        return file;
    }

    TR2011RepForm* Open(int number)
    {
        RunReportByNumber(nullptr, number, 0, false);
        return qobject_cast<TR2011RepForm*>(OpenReportForm());
    }

    void Choose(TR2011RepForm* form, const QDate& begin, const QDate& end)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctRefChoiceFrameJe->TakeFoundElement(Journal);
        form->ApplicationEvents1Idle();
    }

    int Runs = 0, Entries = 0;
    QString Key, PageText;
    std::map<QString, qint64> Rows;
};
TYPED_TEST_SUITE(R2011BudgetJournals, LedgerStorages);

const QDate kJournalBegin(2024, 4, 1), kJournalEnd(2024, 9, 30);

}  // namespace

TYPED_TEST(R2011BudgetJournals, Form0511802OfAGeneratedYearEqualsHledger)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const QString file = this->PostBudgetYear();
    auto* form = this->Open(802);
    ASSERT_NE(form, nullptr);
    // The detail is fixed to the journal of form 0511802; its box hidden, the form type shown.
    EXPECT_EQ(form->ctDBComboBoxDetail->currentText(), QStringLiteral("Журнал (ф. 0511802)"));
    EXPECT_FALSE(form->ctDBComboBoxDetail->isEnabled());
    EXPECT_TRUE(form->ctGroupBoxDetail->isHidden());
    EXPECT_FALSE(form->ctDBRadioGroupFormTyp->isHidden());
    this->Choose(form, kJournalBegin, kJournalEnd);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    EXPECT_EQ(this->Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802"));
    EXPECT_TRUE(this->PageText.endsWith(QStringLiteral("  Журнал операций № 2  лист &P листов &N"))) << this->PageText.toStdString();

    // hledger's postings of the journal's accounts: an entry counted once, by its credit side when
    // both sides are the journal's; the balances by account and КБК before and after the period.
    QString error;
    const auto postings = tJournalBalances::RegisterPostings(file, QStringLiteral("^(201\\.11|205\\.21)$"), kJournalEnd, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The accounts as the journal numbers them.
    auto number = [](const QString& code) {
        TAccount account;
        QString text;
        account.GetBudgetAccountNumber(AccountIdByCode(code), 0, 0, false, text);
        return text;
    };
    std::map<QString, qint64> expected;
    int entries = 0;
    for (const tJournalBalances::TRegisterPosting& p : postings) {
        std::map<QString, QString> tags = p.Tags;
        const QString own = QStringLiteral("%1|%2|%3").arg(number(p.Account), this->Kbk[tags["a1"].toInt()], this->Kosgu[tags["a2"].toInt()]);
        const QString other =
            QStringLiteral("%1|%2|%3").arg(number(tags["corr"]), this->Kbk[tags["other1"].toInt()], this->Kosgu[tags["other2"].toInt()]);
        const QString balance = QStringLiteral("|%1|%2|000|||").arg(number(p.Account), this->Kbk[tags["a1"].toInt()]);
        const qint64 cents = p.Cents;
        if (p.Date < kJournalBegin)
            expected[QStringLiteral("0") + balance] += cents;
        expected[QStringLiteral("2") + balance] += cents;
        if (p.Date < kJournalBegin)
            continue;
        const bool otherInJournal = tags["corr"] == QLatin1String("201.11") || tags["corr"] == QLatin1String("205.21");
        if (cents > 0 && otherInJournal)
            continue;
        ++entries;
        expected[QStringLiteral("1|") + (cents > 0 ? own + QLatin1Char('|') + other : other + QLatin1Char('|') + own)] += std::abs(cents);
    }
    for (auto it = expected.begin(); it != expected.end();)
        it = it->second == 0 ? expected.erase(it) : std::next(it);
    EXPECT_GT(entries, 50);
    EXPECT_EQ(this->Entries, entries);
    EXPECT_EQ(this->Rows, expected);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 10);

    // The form type "0504071" takes the template of form 0504072.
    form->FormTypButtons->button(1)->click();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(this->Runs, 2);
    EXPECT_EQ(this->Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072"));
    CloseReportWindows();
}

TYPED_TEST(R2011BudgetJournals, OtherOperationsFoldADocumentsEntriesBetweenTheSameAccounts)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->PostBudgetYear();
    auto* form = this->Open(903);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctDBComboBoxDetail->currentText(), QStringLiteral("Журнал прочие"));
    EXPECT_FALSE(form->ctDBComboBoxDetail->isEnabled());
    this->Choose(form, kJournalBegin, kJournalEnd);
    ASSERT_TRUE(form->ctDBCheckBoxTurnOffOnAccount->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    EXPECT_EQ(this->Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"));
    EXPECT_EQ(this->PageText, QStringLiteral("2"));
    const int rows = this->Entries;
    const std::map<QString, qint64> sums = this->Rows;
    // The generated entries belong to no document: folded, entries of the same accounts and codes
    // are one row with their sum.
    form->ctDBCheckBoxTurnOffOnAccount->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 2);
    EXPECT_LT(this->Entries, rows);
    EXPECT_EQ(this->Entries, int(this->Rows.size()));
    EXPECT_EQ(this->Rows, sums);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 10);
    CloseReportWindows();
}

// The journals book's report command: the form opens with the journal chosen, its panel disabled.
TYPED_TEST(R2011BudgetJournals, TheJournalsBookOpensTheFormWithItsJournalChosen)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->PostBudgetYear();
    ASSERT_TRUE(RunReportForObject(nullptr, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ"), QStringLiteral("Журнал операций"), this->Journal));
    auto* form = qobject_cast<TR2011RepForm*>(OpenReportForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->JournalId, this->Journal);
    EXPECT_EQ(form->ctRefChoiceFrameJe->FieldValue(), this->Journal);
    EXPECT_FALSE(form->ctRefChoiceFrameJe->isEnabled());
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_IDJE_")).toInt(), this->Journal);
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_DETAIL_")).toString().trimmed(), QStringLiteral("Журнал (ф. 0511802)"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    CloseReportWindows();
}
