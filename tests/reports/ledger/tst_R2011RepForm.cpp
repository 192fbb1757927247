// The journal-order form on both storages, opened by its menu command: a seeded year posted and
// exported as the totals tool exports it; the journal-order of 51 by "Дата" equals hledger's
// register day by day and correspondent, and its running balances equal hledger's; 60 by "Счет"
// with full sub-accounts equals hledger by sub-account and correspondent, the parent's row marked
// as not summed; 60.01 by "Аналитика" with the counterparties' groups equals hledger by the
// counterparty tag, group by group; a journal chosen as a group gathers the accounts of its
// sub-journals; the refusals, the parameter record of each (account, detail) and the built book
// read back from .xls by xlrd.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uJournalOrders.h"
#include "reports/ledger/uR2011RepForm.h"
#include "core/references/uReference.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <map>

using namespace tReports;

namespace {

const QString kOrderKey = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР");

// A row of the grouping table the fill step got: its key texts and amounts in kopecks.
struct TGroupRow
{
    QString Key;
    QString NoSum, IsCur;
    std::map<QString, qint64> Amounts;   // "BSALDOD" ..., "D51" (by account code), "C60.01" ...
};

qint64 Cents(const cds::Value& v)
{
    return qRound64((v.isNull() ? 0.0 : v.toDouble()) * 100);
}

// One posting of hledger's register: date, account, correspondent, counterparty (a1), kopecks.
struct TOrderPosting
{
    QDate Date;
    QString Account, Corr;
    int A1 = 0;
    qint64 Cents = 0;
};

std::vector<TOrderPosting> OrderRegister(const QString& file, const QString& accounts, QString* error)
{
    std::vector<TOrderPosting> postings;
    for (const tJournalBalances::TRegisterPosting& p : tJournalBalances::RegisterPostings(file, accounts, QDate(), error)) {
        const auto tag = [&p](const char* name) { return p.Tags.count(QString::fromLatin1(name)) ? p.Tags.at(QString::fromLatin1(name)) : QString(); };
        postings.push_back({p.Date, p.Account, tag("corr"), tag("a1").toInt(), p.Cents});
    }
    return postings;
}

template <typename B>
class R2011RepForm : public TLedgerFormSuite<B>
{
protected:
    static void SetUpTestSuite()
    {
        TLedgerFormSuite<B>::SetUpTestSuite();
        TReportDb* db = TLedgerFormSuite<B>::Db;
        if (db->Failure.isEmpty())
        {
            db->AddCatalogueBook(53, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("Журналы проводок"));
            db->Host->Reload();
        }
    }
    void SetUp() override
    {
        TLedgerFormSuite<B>::SetUp();
        TDNReport::RegisterFillRoutine(QStringLiteral("FillJournalOrder"), [this](TDNReport& r) {
            Take(r);
            FillJournalOrder(r);
        });
    }
    void TearDown() override
    {
        RegisterJournalOrders();
        FormReportFactory().Register(QStringLiteral("TR2011RepForm"), {});
        TLedgerFormSuite<B>::TearDown();
    }

    // What the fill step got: the rows of the grouping table, the element key and the filter.
    void Take(TDNReport& r)
    {
        ++Runs;
        Key = r.ReportKey;
        Filter = r.ReportText1;
        Rows.clear();
        if (!r.DataSet3)
            return;
        std::map<QString, QString> codes;   // column -> account code
        for (const auto& [list, prefix] : {std::pair{r.ReportList1, QStringLiteral("D")}, std::pair{r.ReportList2, QStringLiteral("C")}})
            if (list)
                for (const auto& [code, id] : CorrespondentLines(*list))
                    codes[prefix + id] = prefix + code;
        TDnDataSet& t = *r.DataSet3;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            TGroupRow row;
            QStringList key;
            for (const char* field : {"_CODEACC_", "_CODEANL_", "_CODEANL1_", "_CODEANL2_"})
                if (t.ctClientDataSet1->FindField(QString::fromLatin1(field).mid(1)))
                    key << t.GetFieldValue(QString::fromLatin1(field)).toString().trimmed();
            const QDate date = t.GetFieldValue(QStringLiteral("_DATE_")).toDate();
            key << (date.isValid() ? date.toString(QStringLiteral("dd.MM")) : QString());
            key << t.GetFieldValue(QStringLiteral("_ISITOG_")).toString().trimmed();
            row.Key = key.join(QLatin1Char('|'));
            row.NoSum = t.GetFieldValue(QStringLiteral("_ISNOSUM_")).toString().trimmed();
            row.IsCur = t.GetFieldValue(QStringLiteral("_ISCUR_")).toString().trimmed();
            for (const char* a : {"BSALDOD", "BSALDOC", "DITOG", "CITOG", "ESALDOD", "ESALDOC"})
                row.Amounts[QString::fromLatin1(a)] = Cents(t.GetFieldValue(QLatin1Char('_') + QString::fromLatin1(a) + QLatin1Char('_')));
            for (const auto& [column, code] : codes)
                if (const qint64 v = Cents(t.GetFieldValue(QLatin1Char('_') + column)))
                    row.Amounts[code] = v;
            Rows.push_back(row);
        }
    }

    void Reset()
    {
        TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ"), QStringLiteral("ЖУРНАЛ_ОРДЕР"));
        for (const auto& [key, code] : {std::pair{"ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ", "ЖУРНАЛ_ОРДЕР_ДАТА"},
                                        std::pair{"ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ", "ЖУРНАЛ_ОРДЕР_АН"},
                                        std::pair{"ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ", "ЖУРНАЛ_ОРДЕР_ДОК"}}) {
            this->CopyProgramTemplate(QString::fromUtf8(code));
            this->AddTemplateRow(QString::fromUtf8(key), QString::fromUtf8(code));
        }
        Runs = 0;
        Rows.clear();
    }

    TR2011RepForm* Open()
    {
        RunReportByNumber(nullptr, 701, 0, false);
        return qobject_cast<TR2011RepForm*>(OpenReportForm());
    }

    // The account (or journal), period and detail chosen; every column shown.
    void Choose(TR2011RepForm* form, int account, const QDate& begin, const QDate& end, const QString& detail, int journal = 0)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        if (journal != 0)
            form->ctRefChoiceFrameJe->TakeFoundElement(journal);
        else
            form->ctRefChoiceFrameAcc->TakeFoundElement(account);
        form->ApplicationEvents1Idle();
        form->ctDBComboBoxDetail->setCurrentText(detail);
        form->ApplicationEvents1Idle();
        for (QCheckBox* box : form->ctCheckBoxColumn)
            box->setChecked(true);
    }

    // A seeded year of 51 and 60 against several correspondents, posted and exported.
    QString SeededYear(int k1, int k2, int k3)
    {
        TTotalsBook book;
        QRandomGenerator random(20240311);
        const QStringList others = {QStringLiteral("41"), QStringLiteral("76"), QStringLiteral("80"), QStringLiteral("60.01"),
                                    QStringLiteral("60.02")};
        const int counterparties[3] = {k1, k2, k3};
        for (int i = 0; i < 300; ++i) {
            const QString other = others[random.bounded(others.size())];
            const QString own = random.bounded(3) == 0 ? QStringLiteral("60.01") : QStringLiteral("51");
            if (own == other)
                continue;
            const double amount = double(1 + random.bounded(3000000)) / 100;
            const QDate date = QDate(2024, 1, 1).addDays(random.bounded(366));
            const int k = counterparties[random.bounded(3)];
            auto anl = [k](const QString& code) { return code.startsWith(QStringLiteral("60")) ? k : 0; };
            book.Entries.push_back(random.bounded(2) == 0 ? Entry(date, own, other, amount, anl(own), anl(other))
                                                          : Entry(date, other, own, amount, anl(other), anl(own)));
        }
        EXPECT_NO_FATAL_FAILURE(this->Post(book));
        const QString file = this->Forms.path() + QStringLiteral("/year.journal");
        TLedgerJournalExport exporter;
        EXPECT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
        EXPECT_EQ(exporter.Written, int(book.Entries.size()));
        return file;
    }

    // The seeded year (counterparties 001 and 002 in the group 100 when asked), the form opened on
    // the account by the detail with every column, `prepare` run on it and "Отчет" pressed once
    // without a message. The form, or none.
    TR2011RepForm* RunOnSeededYear(const QString& code, const QString& detail, bool grouped,
                                   const std::function<void(TR2011RepForm*)>& prepare = {})
    {
        const int group = grouped ? this->Counterparty(QStringLiteral("100"), QStringLiteral("Поставщики"), 0, true) : 0;
        K[0] = this->Counterparty(QStringLiteral("001"), QStringLiteral("Бумага"), group);
        K[1] = this->Counterparty(QStringLiteral("002"), QStringLiteral("Краски"), group);
        K[2] = this->Counterparty(QStringLiteral("003"), QStringLiteral("Клей"));
        File = SeededYear(K[0], K[1], K[2]);
        auto* form = Open();
        EXPECT_NE(form, nullptr);
        if (!form)
            return nullptr;
        Choose(form, AccountIdByCode(code), QDate(2024, 4, 1), QDate(2024, 9, 30), detail);
        if (prepare)
            prepare(form);
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        EXPECT_EQ(Runs, 1);
        return Runs == 1 ? form : nullptr;
    }

    std::array<int, 3> K{};
    QString File;
    int Runs = 0;
    QString Key, Filter;
    std::vector<TGroupRow> Rows;
};
TYPED_TEST_SUITE(R2011RepForm, LedgerStorages);

const QDate kOrderBegin(2024, 4, 1), kOrderEnd(2024, 9, 30);

}  // namespace

// 51 by "Дата": each day's row, column by column, equals hledger's postings on 51 that day with
// that correspondent tag on their side; the row's balances chain from the opening balance and
// equal hledger's balance at the day's end; the book read back from .xls by xlrd.
TYPED_TEST(R2011RepForm, ByDateEachDayEqualsHledgersRegisterAndRunningBalance)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    auto* form = this->RunOnSeededYear(QStringLiteral("51"), QStringLiteral("Дата"), false);
    ASSERT_NE(form, nullptr);
    const QString file = this->File;
    EXPECT_EQ(this->Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ"));

    QString error;
    const std::vector<TOrderPosting> postings = OrderRegister(file, QStringLiteral("^51$"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    std::map<QString, qint64> expected, shown;
    std::map<QString, qint64> closing;   // "dd.MM" -> the balance at the day's end
    qint64 balance = 0;
    for (const TOrderPosting& p : postings) {
        balance += p.Cents;
        if (p.Date < kOrderBegin || p.Date > kOrderEnd)
            continue;
        const QString day = p.Date.toString(QStringLiteral("dd.MM"));
        expected[day + (p.Cents > 0 ? QStringLiteral("|D|") : QStringLiteral("|C|")) + p.Corr] += std::abs(p.Cents);
        closing[day] = balance;
    }
    std::map<QString, qint64> balances;
    for (const TGroupRow& row : this->Rows) {
        const QString day = row.Key.section(QLatin1Char('|'), -2, -2);
        for (const auto& [name, cents] : row.Amounts)
            if ((name.startsWith(QLatin1Char('D')) || name.startsWith(QLatin1Char('C'))) && name != QLatin1String("DITOG")
                && name != QLatin1String("CITOG") && cents != 0)
                shown[day + QLatin1Char('|') + name.left(1) + QLatin1Char('|') + name.mid(1)] += cents;
        balances[day] = row.Amounts.at(QStringLiteral("ESALDOD")) - row.Amounts.at(QStringLiteral("ESALDOC"));
    }
    EXPECT_GT(expected.size(), 50u);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(balances, closing);
    // The first row opens with hledger's balance before the period.
    qint64 opening = 0;
    for (const TOrderPosting& p : postings)
        if (p.Date < kOrderBegin)
            opening += p.Cents;
    ASSERT_FALSE(this->Rows.empty());
    EXPECT_EQ(this->Rows.front().Amounts.at(QStringLiteral("BSALDOD")) - this->Rows.front().Amounts.at(QStringLiteral("BSALDOC")), opening);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 12);
    // The lists and the table lent to the report are taken back when the run ends.
    EXPECT_EQ(form->Report->ReportList1, nullptr);
    EXPECT_EQ(form->Report->ReportList2, nullptr);
    EXPECT_EQ(form->Report->DataSet3, nullptr);
    CloseReportWindows();
}

// 60 by "Счет" with full sub-accounts: the rows of 60.01 and 60.02 equal hledger by correspondent,
// their turnovers and balances too; the row of 60 repeats them and is marked as not summed.
TYPED_TEST(R2011RepForm, ByAccountWithSubAccountsEqualsHledgerByCorrespondent)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    auto* form = this->RunOnSeededYear(QStringLiteral("60"), QStringLiteral("Счет"), false,
                                       [](TR2011RepForm* f) { f->DetailOnSsButtons->button(1)->click(); });
    ASSERT_NE(form, nullptr);
    const QString file = this->File;

    QString error;
    const std::vector<TOrderPosting> postings = OrderRegister(file, QStringLiteral("^60"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    std::map<QString, qint64> expected;
    for (const TOrderPosting& p : postings) {
        for (const QString& account : {p.Account, QStringLiteral("60")}) {
            const QString kind = p.Date < kOrderBegin ? QStringLiteral("open") : p.Date > kOrderEnd ? QString() : p.Cents > 0 ? QStringLiteral("D") : QStringLiteral("C");
            if (kind.isEmpty())
                continue;
            if (kind == QLatin1String("open")) {
                expected[account + QStringLiteral("|open")] += p.Cents;
                continue;
            }
            // An entry between the sub-accounts stays on both sides of 60's row.
            expected[account + QLatin1Char('|') + kind + p.Corr] += std::abs(p.Cents);
            expected[account + QStringLiteral("|") + kind + QStringLiteral("ITOG")] += std::abs(p.Cents);
        }
    }
    std::map<QString, qint64> shown;
    for (const TGroupRow& row : this->Rows) {
        const QString account = row.Key.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(row.NoSum, account == QLatin1String("60") ? QStringLiteral("1") : QStringLiteral("0")) << account.toStdString();
        for (const auto& [name, cents] : row.Amounts) {
            if (cents == 0 || name.startsWith(QStringLiteral("BSALDO")) || name.startsWith(QStringLiteral("ESALDO")))
                continue;
            shown[account + QLatin1Char('|') + name] += cents;
        }
        const qint64 open = row.Amounts.at(QStringLiteral("BSALDOD")) - row.Amounts.at(QStringLiteral("BSALDOC"));
        if (open != 0)
            shown[account + QStringLiteral("|open")] += open;
    }
    // Parent rows are written from the sub-accounts' entries and totals, so 60's own balance is the
    // sum of the sub-accounts' netted balances; the sub-accounts here never change sides.
    EXPECT_EQ(shown, expected);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 10);
    // "По группе": the top-level account's row alone, summed, with the same amounts as 60's row above.
    form->DetailOnSsButtons->button(2)->click();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 2);
    std::map<QString, qint64> top;
    for (const TGroupRow& row : this->Rows) {
        EXPECT_EQ(row.Key.section(QLatin1Char('|'), 0, 0), QStringLiteral("60"));
        EXPECT_EQ(row.NoSum, QStringLiteral("0"));
        for (const auto& [name, cents] : row.Amounts)
            if (cents != 0 && !name.startsWith(QStringLiteral("BSALDO")) && !name.startsWith(QStringLiteral("ESALDO")))
                top[QStringLiteral("60|") + name] += cents;
    }
    std::map<QString, qint64> parent;
    for (const auto& [key, cents] : expected)
        if (key.startsWith(QStringLiteral("60|")) && key != QLatin1String("60|open"))
            parent[key] = cents;
    EXPECT_EQ(top, parent);
    CloseReportWindows();
}

// 60.01 by "Аналитика", the counterparties with their groups: every node's turnovers and closing
// balance equal hledger's by the counterparty tag (a group's by its members'), the grand total's too.
TYPED_TEST(R2011RepForm, ByAnalyticsTheTreeWithGroupsEqualsHledgerByCounterparty)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    auto* form = this->RunOnSeededYear(QStringLiteral("60.01"), QStringLiteral("Аналитика"), true, [](TR2011RepForm* f) {
        // A new record of "Аналитика" takes the levels the account keeps.
        EXPECT_TRUE(f->ctCheckBoxOnAnl[0]->isChecked());
        f->ctCheckBoxWithGr[0]->setChecked(true);
    });
    ASSERT_NE(form, nullptr);
    const QString file = this->File;
    const int k1 = this->K[0], k2 = this->K[1], k3 = this->K[2];

    QString error;
    const std::vector<TOrderPosting> postings = OrderRegister(file, QStringLiteral("^60\\.01$"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const std::map<int, QString> nodes = {{k1, QStringLiteral("100\\001")}, {k2, QStringLiteral("100\\002")}, {k3, QStringLiteral("003")}};
    std::map<QString, qint64> expected;
    for (const TOrderPosting& p : postings) {
        if (p.Date > kOrderEnd)
            continue;
        QStringList keys = {QStringLiteral("Итого")};
        keys << nodes.at(p.A1).section(QLatin1Char('\\'), -1);
        if (p.A1 != k3)
            keys << QStringLiteral("100");
        for (const QString& key : keys) {
            expected[key + QStringLiteral("|E")] += p.Cents;
            if (p.Date >= kOrderBegin)
                expected[key + (p.Cents > 0 ? QStringLiteral("|D") : QStringLiteral("|C"))] += std::abs(p.Cents);
        }
    }
    std::map<QString, qint64> shown;
    for (const TGroupRow& row : this->Rows) {
        const bool total = row.Key.endsWith(QStringLiteral("|1"));
        QString key = total ? QStringLiteral("Итого") : row.Key.section(QLatin1Char('|'), 1, 1).trimmed().section(QLatin1Char('\\'), -1);
        key = key.section(QLatin1Char(' '), 0, 0);
        shown[key + QStringLiteral("|E")] += row.Amounts.at(QStringLiteral("ESALDOD")) - row.Amounts.at(QStringLiteral("ESALDOC"));
        for (const auto& [side, name] : {std::pair{"|D", "DITOG"}, std::pair{"|C", "CITOG"}})
            if (const qint64 v = row.Amounts.at(QString::fromLatin1(name)))
                shown[key + QString::fromLatin1(side)] += v;
    }
    for (auto it = expected.begin(); it != expected.end();)
        it = it->second == 0 ? expected.erase(it) : std::next(it);
    for (auto it = shown.begin(); it != shown.end();)
        it = it->second == 0 ? shown.erase(it) : std::next(it);
    EXPECT_EQ(shown, expected);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 8);
    CloseReportWindows();
}

// A journal chosen as a group takes the accounts of its sub-journals; an account whose journal is 0
// is never taken by a journal; choosing the account clears the journal and the other way round.
TYPED_TEST(R2011RepForm, AGroupJournalGathersTheAccountsOfItsSubJournals)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int group = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("10"), QStringLiteral("Расчеты"), 0, true);
    const int j1 = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("1"), QStringLiteral("Касса и банк"), group);
    const int j2 = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("6"), QStringLiteral("Поставщики"), group);
    this->SetAccountField(QStringLiteral("51"), QStringLiteral("IDJE_"), QString::number(j1));
    this->SetAccountField(QStringLiteral("60.01"), QStringLiteral("IDJE_"), QString::number(j2));
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 4, 2), QStringLiteral("51"), QStringLiteral("80"), 1000),
                    Entry(QDate(2024, 4, 3), QStringLiteral("60.01"), QStringLiteral("51"), 300),
                    Entry(QDate(2024, 4, 4), QStringLiteral("41"), QStringLiteral("60.01"), 250),
                    Entry(QDate(2024, 4, 5), QStringLiteral("41"), QStringLiteral("76"), 70)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    auto* form = this->Open();
    ASSERT_NE(form, nullptr);
    // Nothing chosen: "Отчет" waits for a journal or an account.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    const struct
    {
        const char* Name;
        int Journal;
        QStringList Accounts;   // the rows by account: code, debit and credit turnover
    } cases[] = {
        {"the group", group, {"51|1000.00|300.00", "60.01|300.00|250.00"}},
        {"one journal", j1, {"51|1000.00|300.00"}},
        {"the other", j2, {"60.01|300.00|250.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        this->Runs = 0;
        this->Choose(form, 0, kOrderBegin, kOrderEnd, QStringLiteral("Счет"), c.Journal);
        EXPECT_EQ(form->JournalId, c.Journal);
        EXPECT_EQ(form->AccountId, 0);
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        ASSERT_EQ(this->Runs, 1);
        QStringList rows;
        for (const TGroupRow& row : this->Rows)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(row.Key.section(QLatin1Char('|'), 0, 0))
                        .arg(QString::number(row.Amounts.at(QStringLiteral("DITOG")) / 100.0, 'f', 2))
                        .arg(QString::number(row.Amounts.at(QStringLiteral("CITOG")) / 100.0, 'f', 2));
        rows.sort();
        EXPECT_EQ(rows, c.Accounts);
    }
    // The account drops the journal.
    form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral("76")));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->JournalId, 0);
    EXPECT_EQ(form->AccountId, AccountIdByCode(QStringLiteral("76")));
    CloseReportWindows();
}

// The refusals with their messages and no book, the closed list's arrow keys, and the parameter
// record of each (account, detail) kept with its own settings.
TYPED_TEST(R2011RepForm, RefusalsAndARecordPerAccountAndDetail)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 4, 2), QStringLiteral("51"), QStringLiteral("80"), 1000)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    auto* form = this->Open();
    ASSERT_NE(form, nullptr);
    // The journal-order never lists the budget journals.
    EXPECT_EQ(form->ctDBComboBoxDetail->count(), 7);
    // The controls each detail enables: sub-accounts for "Счет" only, the correspondent sub-accounts
    // and the columns for every journal-order, the folding by document for none of them.
    for (const char* detail : {"Счет", "Дата", "Аналитика"}) {
        SCOPED_TRACE(detail);
        this->Choose(form, AccountIdByCode(QStringLiteral("60.01")), kOrderBegin, kOrderEnd, QString::fromUtf8(detail));
        EXPECT_EQ(form->ctDBRadioGroupDetailOnSs->isEnabled(), QString::fromUtf8(detail) == QStringLiteral("Счет"));
        EXPECT_TRUE(form->ctDBRadioGroupDetailOnKSs->isEnabled());
        EXPECT_FALSE(form->ctDBCheckBoxTurnOffOnAccount->isEnabled());
        EXPECT_FALSE(form->ctPanelColumnVisible->isHidden());
        EXPECT_EQ(form->ctCheckBoxWithGr[0]->isEnabled(), QString::fromUtf8(detail) == QStringLiteral("Аналитика"));
    }
    const int acc51 = AccountIdByCode(QStringLiteral("51"));
    this->Choose(form, acc51, kOrderBegin, kOrderEnd, QStringLiteral("Аналитика"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Отчет не сформирован: Не задана аналитика отчета")});
    EXPECT_EQ(this->Runs, 0);
    this->Choose(form, acc51, kOrderBegin, kOrderEnd, QStringLiteral("Дата"));
    form->ctDBCheckBoxInCur->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Отчет не сформирован: Не выбрана валюта отчета")});
    EXPECT_EQ(this->Runs, 0);
    form->ctDBCheckBoxInCur->setChecked(false);
    // Up and Down on the closed list change nothing.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(form->ctDBComboBoxDetail, &down);
    EXPECT_EQ(form->ctDBComboBoxDetail->currentText(), QStringLiteral("Дата"));
    // The columns of 51 by date switched off but one; 60.01 by date gets a record of its own with
    // every column; back on 51 its record is as left.
    for (int k = 1; k < 8; ++k)
        form->ctCheckBoxColumn[size_t(k)]->setChecked(false);
    form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral("60.01")));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")).toInt(), AccountIdByCode(QStringLiteral("60.01")));
    EXPECT_TRUE(form->ctCheckBoxColumn[3]->isChecked());
    // The analytics follow the account: its level of counterparties enabled, the others not.
    EXPECT_EQ(form->ctAnalitFrame->ctAccountFrame->FieldValue(), AccountIdByCode(QStringLiteral("60.01")));
    EXPECT_TRUE(form->ctAnalitFrame->ctAccountFrame->ctDBEdit->text().contains(QStringLiteral("60.01")))
        << form->ctAnalitFrame->ctAccountFrame->ctDBEdit->text().toStdString();
    EXPECT_TRUE(form->ctPanelAnl[0]->isEnabled());
    EXPECT_FALSE(form->ctPanelAnl[1]->isEnabled());
    form->ctRefChoiceFrameAcc->TakeFoundElement(acc51);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctCheckBoxColumn[0]->isChecked());
    EXPECT_FALSE(form->ctCheckBoxColumn[3]->isChecked());
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_DETAIL_")).toString().trimmed(), QStringLiteral("Дата"));
    // The detail text is a bound value: a quote in it selects nothing and breaks nothing.
    form->ctDBComboBoxDetail->addItem(QStringLiteral("Дата' or '1'='1"));
    form->ctDBComboBoxDetail->setCurrentText(QStringLiteral("Дата' or '1'='1"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ParamRecord->RecordCount(), 1);
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_DETAIL_")).toString().trimmed(), QStringLiteral("Дата' or '1'='1"));
    form->ctDBComboBoxDetail->setCurrentText(QStringLiteral("Дата"));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctCheckBoxColumn[3]->isChecked());
    // "По группе" of the correspondent sub-accounts is kept by the record as "2".
    form->DetailOnKSsButtons->button(2)->click();
    form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral("60.01")));
    form->ApplicationEvents1Idle();
    form->ctRefChoiceFrameAcc->TakeFoundElement(acc51);
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->DetailOnKSsButtons->checkedId(), 2);
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_ISONKSS_")).toString().trimmed(), QStringLiteral("2"));
    // A wrong period and a break: a message each and no book; the period kept for the next opening.
    form = this->ExpectNoBookForAWrongPeriodOrABreakAndThePeriodKept(form, [this] { return this->Open(); });
    CloseReportWindows();
}

// The other details over the seeded year, each against hledger: the rows of each detail summed by
// correspondent give hledger's turnovers of the period by correspondent, and "Месяц" splits them by
// month as hledger does.
TYPED_TEST(R2011RepForm, EveryOtherDetailSumsToHledgersTurnoversByCorrespondent)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    auto* form = this->RunOnSeededYear(QStringLiteral("51"), QStringLiteral("Месяц"), false);
    ASSERT_NE(form, nullptr);
    QString error;
    std::map<QString, qint64> byMonth, byCorr;
    for (const TOrderPosting& p : OrderRegister(this->File, QStringLiteral("^51$"), &error)) {
        if (p.Date < kOrderBegin || p.Date > kOrderEnd)
            continue;
        const QString side = p.Cents > 0 ? QStringLiteral("D") : QStringLiteral("C");
        byMonth[p.Date.toString(QStringLiteral("MM")) + QLatin1Char('|') + side + p.Corr] += std::abs(p.Cents);
        byCorr[side + p.Corr] += std::abs(p.Cents);
    }
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const struct
    {
        const char* Detail;
        const char* Key;
    } cases[] = {{"Месяц", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ"},
                 {"Документ", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ"},
                 {"Проводка", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ"},
                 {"Юр. лицо", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Detail);
        if (QString::fromUtf8(c.Detail) != QStringLiteral("Месяц")) {
            this->Runs = 0;
            form->ctDBComboBoxDetail->setCurrentText(QString::fromUtf8(c.Detail));
            form->ApplicationEvents1Idle();
            for (QCheckBox* box : form->ctCheckBoxColumn)
                box->setChecked(true);
            form->cmdGetReport->trigger();
            EXPECT_EQ(this->TakeMessages(), QStringList());
            ASSERT_EQ(this->Runs, 1);
        }
        EXPECT_EQ(this->Key, QString::fromUtf8(c.Key));
        std::map<QString, qint64> months, corr;
        for (const TGroupRow& row : this->Rows)
            for (const auto& [name, cents] : row.Amounts) {
                if (cents == 0 || name.endsWith(QStringLiteral("ITOG")) || name.contains(QStringLiteral("SALDO")))
                    continue;
                corr[name] += cents;
                months[row.Key.section(QLatin1Char('|'), -2, -2).section(QLatin1Char('.'), 1, 1) + QLatin1Char('|') + name] += cents;
            }
        EXPECT_EQ(corr, byCorr);
        if (QString::fromUtf8(c.Detail) == QStringLiteral("Месяц"))
            EXPECT_EQ(months, byMonth);
    }
    CloseReportWindows();
}

// A currency run of 52 over February: the operations in dollars, beside each rouble row a currency
// row with the dollar amounts, each with its own running balance from its own opening balance
// (worked out by hand from the dollar book: $50 and 4400 roubles at the start); the 500 roubles
// taken from 76 without a currency amount are not an operation of the dollar.
TYPED_TEST(R2011RepForm, ACurrencyRunChainsTheRoubleAndTheDollarRowsApart)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int dollar = this->RoubleAndDollar();
    TTotalsBook book;
    book.Entries = DollarEntries(dollar);
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    auto* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, AccountIdByCode(QStringLiteral("52")), QDate(2024, 2, 1), QDate(2024, 2, 29), QStringLiteral("Дата"));
    form->ctDBCheckBoxInCur->setChecked(true);
    form->ctRefChoiceFrameCur->TakeFoundElement(dollar);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    QStringList rows;
    for (const TGroupRow& row : this->Rows) {
        QStringList cells = {row.IsCur, row.Key.section(QLatin1Char('|'), -2, -2)};
        for (const auto& [name, cents] : row.Amounts)
            if (cents != 0)
                cells << name + QLatin1Char('=') + QString::number(cents / 100.0, 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    EXPECT_EQ(rows, (QStringList{
                        "0|10.02|BSALDOD=4400.00|D51=9000.00|DITOG=9000.00|ESALDOD=13400.00",
                        "0|20.02|BSALDOD=13400.00|C51=4500.00|CITOG=4500.00|ESALDOD=8900.00",
                        "1|10.02|BSALDOD=50.00|D51=100.00|DITOG=100.00|ESALDOD=150.00",
                        "1|20.02|BSALDOD=150.00|C51=50.00|CITOG=50.00|ESALDOD=100.00",
                    }));
    EXPECT_EQ(this->Filter, QStringLiteral("Валюта: ") + form->ctRefChoiceFrameCur->ctDBEdit->text().trimmed());
    CloseReportWindows();
}

// Bad input gives no rows, no message and no exception, and the records stay: a journal without
// accounts, a filter value deleted from its book (nothing passes it), a detail level the account has
// no analytic for (its rows under "НЕ ОПРЕДЕЛЕНО").
TYPED_TEST(R2011RepForm, BadInputGivesNoRowsAndKeepsTheRecords)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("Бумага"));
    const int empty = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("9"), QStringLiteral("Без счетов"));
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 4, 2), QStringLiteral("41"), QStringLiteral("60.01"), 250, 0, k1),
                    Entry(QDate(2024, 4, 3), QStringLiteral("60.01"), QStringLiteral("51"), 100, k1, 0)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    auto* form = this->Open();
    ASSERT_NE(form, nullptr);
    // A journal without accounts.
    this->Choose(form, 0, kOrderBegin, kOrderEnd, QStringLiteral("Счет"), empty);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    EXPECT_TRUE(this->Rows.empty());
    // 60.01 filtered by a counterparty that is then deleted from its book.
    this->Runs = 0;
    this->Choose(form, AccountIdByCode(QStringLiteral("60.01")), kOrderBegin, kOrderEnd, QStringLiteral("Дата"));
    const int gone = this->Counterparty(QStringLiteral("002"), QStringLiteral("Удален"));
    form->ctAnalitFrame->SetAnalitValue(1, gone);
    form->ctCheckBoxFilter[0]->setChecked(true);
    this->DeleteById(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), gone);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    EXPECT_TRUE(this->Rows.empty());
    // A journal of 51 and 60.01 whose own account is 60.01, detailed by counterparty: 51 keeps none,
    // its rows gather under "НЕ ОПРЕДЕЛЕНО".
    this->Runs = 0;
    const int both = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"),
                                      {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("8"))},
                                       {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Банк и поставщики"))},
                                       {QStringLiteral("_IDACC_"), cds::Value(AccountIdByCode(QStringLiteral("60.01")))},
                                       {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                       {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
    for (const char* code : {"51", "60.01"})
        this->SetAccountField(QString::fromLatin1(code), QStringLiteral("IDJE_"), QString::number(both));
    this->Choose(form, 0, kOrderBegin, kOrderEnd, QStringLiteral("Счет"), both);
    form->ctCheckBoxFilter[0]->setChecked(false);
    form->ctCheckBoxOnAnl[0]->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    QStringList rows;
    for (const TGroupRow& row : this->Rows)
        rows << row.Key.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + row.Key.section(QLatin1Char('|'), 2, 2) + QLatin1Char('|')
                    + QString::number(row.Amounts.at(QStringLiteral("DITOG")) / 100.0, 'f', 2) + QLatin1Char('|')
                    + QString::number(row.Amounts.at(QStringLiteral("CITOG")) / 100.0, 'f', 2);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"51|НЕ ОПРЕДЕЛЕНО|0.00|100.00", "60.01|001 Бумага|100.00|250.00"}));
    CloseReportWindows();
}
