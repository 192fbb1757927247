// The journal of operations on the cash account in a budget institution's own configuration, on
// both storages: the documents configuration in budget mode with its budget chart (the cash account
// "201.34" kept by КБК and КОСГУ beside the chart's settlement accounts), two months of cash
// received from payers and paid to suppliers posted into the bookkeeping totals, the journal opened
// by its menu command. One line per day however many entries it holds; each day's debit and credit
// totals, the opening and closing balances and the turnover it hands to the fill equal hledger's over
// the exported entries; the journal is built from the program's template. The multi-column card
// 0504054 of the same account by its КОСГУ: each article's column equals hledger by that article's
// tag; the card 0512026 of the same account by correspondent and КОСГУ equals hledger by the
// correspondent's tag and the other side's КОСГУ. A foreign-currency account beside it: the card of
// funds and settlements' running balance per currency line equals hledger's register per commodity,
// and its journal with the dollar chosen gives the currency line and the national line per day. The
// treasury account kept by personal account: the journal of operations by personal accounts, for all
// of them and for one, equals hledger by the personal account's tag.

#include "tPrintFixture.h"

#include "core/references/uAccount.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/fill/tBookXls.h"
#include "reports/fill/tOpenedForm.h"
#include "reports/fill/uCashJournals.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/tCardValueSums.h"
#include "reports/ledger/uR2005RepForm.h"
#include "reports/ledger/uR2006RepForm.h"
#include "reports/ledger/uR2016RepForm.h"
#include "reports/ledger/uR2018RepForm.h"
#include "reports/ledger/uR2019RepForm.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>

#include <array>

namespace {

// What the fill step got: a line per day (date, line type: 0 currency or national, 1 national beside
// a currency's; debit and credit totals) and the six journal sums.
struct TSeen
{
    int Runs = 0;
    std::vector<std::tuple<QDate, int, qint64, qint64>> Days;
    std::array<double, 6> Sums{};
};

qint64 Kopecks(double v)
{
    return qRound64(v * 100);
}

template <typename B>
class CashJournalOnBudgetDocuments : public tPrintFixture::TPrintSuite<B::value>
{
protected:
    void SetUp() override
    {
        tPrintFixture::TPrintSuite<B::value>::SetUp();
        RegisterReports();
        RegisterLedgerReports();
        TTableEditorForm::Register();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        TDNReport::RegisterFillRoutine(QStringLiteral("FillCashOperationsJournal"), [this](TDNReport& r) {
            ++Seen.Runs;
            Seen.Sums = {r.OpeningBalance, r.OpeningBalanceCur, r.ClosingBalance, r.ClosingBalanceCur, r.Turnover, r.TurnoverCur};
            Seen.Days.clear();
            TDnDataSet& t = *r.MainDataSet;
            for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
                Seen.Days.emplace_back(t.GetFieldValue(QStringLiteral("_DOCDATE")).toDate(), t.GetFieldValue(QStringLiteral("_TYPE")).toInt(),
                                       Kopecks(t.GetFieldValue(QStringLiteral("_DITOG")).toDouble()),
                                       Kopecks(t.GetFieldValue(QStringLiteral("_CITOG")).toDouble()));
            }
            FillCashOperationsJournal(r);
        });
    }
    void TearDown() override
    {
        RegisterCashJournals();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TCustomReportForm*>(w))
                delete w;
        FormReportFactory().FallbackCreator = nullptr;
        for (const char* form : {"TR2005RepForm", "TR2006RepForm", "TR2016RepForm", "TR2018RepForm", "TR2019RepForm"})
            FormReportFactory().Register(QString::fromLatin1(form), {});
        RegisterObjectKind(QStringLiteral("TDNReport"), {});
        MDIFormFactory().Register(QStringLiteral("TTableEditorForm"), {});
        tPrintFixture::TPrintSuite<B::value>::TearDown();
    }

    // The cash account and its entries of the legal entity, written once per storage in budget mode:
    // receipts from payers (205.31.2, КОСГУ 130) and payments to suppliers (302.34.2, КОСГУ 340) on
    // working days of February and March 2025, a few a day, amounts that differ from day to day. The
    // foreign-currency account beside it (see Dollars) is written with it, so that the chart every
    // form reads holds both.
    int Cash()
    {
        static int entity = 0;
        static int cash = [this] {
            auto& host = this->Host();
            entity = this->EntityId = this->LegalEntity();
            // Ids of their own apart from the ordinary chart's, as the budget chart's accounts have; both
            // kept by КБК and КОСГУ.
            auto add = [&host](int id, const QString& code, const QString& name, bool currency, const QString& third = QString()) {
                return host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"),
                                   {{QStringLiteral("ID_"), id},
                                    {QStringLiteral("CODE_"), code},
                                    {QStringLiteral("DESCR_"), name},
                                    {QStringLiteral("LVL_"), 2},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                    {QStringLiteral("DEL_"), QStringLiteral("0")},
                                    {QStringLiteral("IFIN_"), QStringLiteral("ВБ")},
                                    {QStringLiteral("ACTIVITY_"), QStringLiteral("1")},
                                    {QStringLiteral("VALUTA_"), currency ? QStringLiteral("1") : QStringLiteral("0")},
                                    {QStringLiteral("IDSC1_"), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК"))},
                                    {QStringLiteral("IDSC2_"), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"))},
                                    {QStringLiteral("IDSC3_"), third.isEmpty() ? 0 : CatalogueIdOfKey(third)}});
            };
            const int account = add(95101, QStringLiteral("201.34"), QStringLiteral("Касса"), false);
            const int foreign = add(95102, QStringLiteral("201.27"), QStringLiteral("Денежные средства в иностранной валюте"), true);
            const int treasury = add(95103, QStringLiteral("201.01"), QStringLiteral("Денежные средства на лицевых счетах в органе казначейства"),
                                     false, QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
            // The chart read again, as a start of the program in budget mode reads it.
            if (account != 95101 || foreign != 95102 || treasury != 95103 || !host.SetBudgetMode(true))
                return 0;
            const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode());
            const int expense = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
            const int income = host.BudgetArticle(QStringLiteral("130")), supplies = host.BudgetArticle(QStringLiteral("340"));
            const int payers = host.BudgetAccount(QStringLiteral("205.31.2")), suppliers = host.BudgetAccount(QStringLiteral("302.34.2"));
            int n = 0;
            for (QDate d(2025, 2, 3); d <= QDate(2025, 3, 28); d = d.addDays(1)) {
                if (d.dayOfWeek() > 5)
                    continue;
                for (int k = 0; k < 1 + d.day() % 3; ++k, ++n) {
                    const bool in = (n % 3) != 2;
                    const double amount = 1000 + (n * 137) % 5000 + (n % 7) * 0.25;
                    this->PostedEntry({{QStringLiteral("DOCDATE_"), d},
                                       {QStringLiteral("DOCNUM_"), QString::number(n + 1)},
                                       {QStringLiteral("IDACCDT_"), in ? account : suppliers},
                                       {QStringLiteral("IDANL1DT_"), in ? kbk : expense},
                                       {QStringLiteral("IDANL2DT_"), in ? income : supplies},
                                       {QStringLiteral("IDACCCT_"), in ? payers : account},
                                       {QStringLiteral("IDANL1CT_"), in ? kbk : expense},
                                       {QStringLiteral("IDANL2CT_"), in ? income : supplies},
                                       {QStringLiteral("SUM_"), amount},
                                       {QStringLiteral("IFIN_"), QStringLiteral("ВБ")}});
                }
            }
            PostDollars(foreign, kbk, expense, income, supplies, payers, suppliers);
            PostPersonal(treasury, kbk, expense, income, supplies, payers, suppliers);
            return account;
        }();
        Entity = entity;
        return cash;
    }
    int Entity = 0;

    // The account of the legal entity's foreign-currency funds ("201.27", kept in currency, by КБК and
    // КОСГУ) and its entries, written once per storage in budget mode beside the cash account: dollars
    // received from payers (205.31.2, КОСГУ 130) and paid to suppliers (302.34.2, КОСГУ 340) at a rate
    // that moves, and now and then a revaluation in roubles alone (401.10.2).
    struct TDollars
    {
        int Account = 0, Dollar = 0;
        QString Code;
    };
    TDollars Dollars()
    {
        Cash();
        return FDollars();
    }
    static TDollars& FDollars()
    {
        static TDollars d;
        return d;
    }

    // The foreign-currency account's entries (the chart's and the budget codes' ids as for the cash).
    void PostDollars(int account, int kbk, int expense, int income, int supplies, int payers, int suppliers)
    {
        auto& host = this->Host();
        TDollars& r = FDollars();
        // The configuration's own US dollar; its rouble is the national currency.
        r.Dollar = 840;
        const int revenue = host.BudgetAccount(QStringLiteral("401.10.2"));
        int n = 0;
        for (QDate day(2025, 2, 4); day <= QDate(2025, 3, 27); day = day.addDays(2), ++n) {
            if (day.dayOfWeek() > 5)
                continue;
            const int kind = n % 4;   // 0, 1 receipts, 2 a payment, 3 a revaluation
            const qint64 cents = 10000 + (n * 731) % 50000;
            const double rate = 90 + (n % 5) * 0.5;
            const bool in = kind != 2;
            QVariantMap e = {{QStringLiteral("DOCDATE_"), day},
                             {QStringLiteral("DOCNUM_"), QString::number(1000 + n)},
                             {QStringLiteral("IDACCDT_"), in ? account : suppliers},
                             {QStringLiteral("IDANL1DT_"), in ? kbk : expense},
                             {QStringLiteral("IDANL2DT_"), in ? income : supplies},
                             {QStringLiteral("IDACCCT_"), kind == 3 ? revenue : in ? payers : account},
                             {QStringLiteral("IDANL1CT_"), in ? kbk : expense},
                             {QStringLiteral("IDANL2CT_"), in ? income : supplies},
                             {QStringLiteral("IFIN_"), QStringLiteral("ВБ")}};
            if (kind == 3) {
                e.insert(QStringLiteral("IDCUR_"), 0);
                e.insert(QStringLiteral("SUM_"), double(cents) / 100);
            } else {
                e.insert(QStringLiteral("IDCUR_"), r.Dollar);
                e.insert(QStringLiteral("SUMCUR_"), double(cents) / 100);
                e.insert(QStringLiteral("SUM_"), double(qRound64(cents * rate)) / 100);
            }
            this->PostedEntry(e);
        }
        r.Account = account;
        r.Code = AccountCodeById(account).trimmed();
    }

    // The account of the legal entity's funds on its personal accounts in the treasury ("201.01", by КБК,
    // КОСГУ and personal account) and its entries, written with the cash account: two personal
    // accounts of the legal entity (one of another legal entity beside them), each receiving from
    // payers and paying suppliers on its own days.
    struct TPersonal
    {
        int Account = 0, First = 0, Second = 0;
        QString Code;
    };
    TPersonal Personal()
    {
        Cash();
        return FPersonal();
    }
    static TPersonal& FPersonal()
    {
        static TPersonal p;
        return p;
    }
    void PostPersonal(int account, int kbk, int expense, int income, int supplies, int payers, int suppliers)
    {
        auto& host = this->Host();
        TPersonal& r = FPersonal();
        auto personal = [&host](const char* code, int owner) {
            return host.AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), {{QStringLiteral("CODE_"), QString::fromLatin1(code)},
                                                                              {QStringLiteral("DESCR_"), QString::fromLatin1(code)},
                                                                              {QStringLiteral("OWNER_"), owner},
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                              {QStringLiteral("DEL_"), QStringLiteral("0")}});
        };
        r.First = personal("20736X00010", this->EntityId);
        r.Second = personal("21736X00010", this->EntityId);
        personal("20736Y00020", this->EntityId + 1000);
        int n = 0;
        for (QDate day(2025, 2, 3); day <= QDate(2025, 3, 28); day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            for (int k = 0; k < 1 + day.day() % 2; ++k, ++n) {
                const bool in = n % 3 != 1;
                const int ls = (n + day.day()) % 2 == 0 ? r.First : r.Second;
                this->PostedEntry({{QStringLiteral("DOCDATE_"), day},
                                   {QStringLiteral("DOCNUM_"), QString::number(2000 + n)},
                                   {QStringLiteral("IDACCDT_"), in ? account : suppliers},
                                   {QStringLiteral("IDANL1DT_"), in ? kbk : expense},
                                   {QStringLiteral("IDANL2DT_"), in ? income : supplies},
                                   {QStringLiteral("IDANL3DT_"), in ? ls : 0},
                                   {QStringLiteral("IDACCCT_"), in ? payers : account},
                                   {QStringLiteral("IDANL1CT_"), in ? kbk : expense},
                                   {QStringLiteral("IDANL2CT_"), in ? income : supplies},
                                   {QStringLiteral("IDANL3CT_"), in ? 0 : ls},
                                   {QStringLiteral("SUM_"), 500 + (n * 293) % 7000 + (n % 4) * 0.5},
                                   {QStringLiteral("IFIN_"), QStringLiteral("ВБ")}});
            }
        }
        r.Account = account;
        r.Code = AccountCodeById(account).trimmed();
    }

    // The balance of the account in the journal for the query, in kopecks.
    static qint64 Balance(const QString& journal, const QString& code, const tJournalBalances::TQuery& q)
    {
        QString error;
        const tJournalBalances::TBalances b = tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        const auto it = b.find(code);
        return it == b.end() ? qint64(0) : it->second;
    }

    // The form of a menu command on the legal entity over March 2025.
    template <typename TForm>
    TForm* Open(int command)
    {
        TForm* form = OpenedForm<TForm>([command] { RunReportByNumber(nullptr, command, 0, false); });
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameURL->TakeFoundElement(Entity);
        form->ctDBEditBDate->setText(QStringLiteral("01.03.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        return form;
    }

    // "Отчет" of a form whose parameters are chosen: true when it was enabled and ran without a word.
    bool Build(TCustomReportForm* form)
    {
        form->ApplicationEvents1Idle();
        if (!form->cmdGetReport->isEnabled()) {
            ADD_FAILURE() << "\"Отчет\" is disabled";
            return false;
        }
        form->cmdGetReport->trigger();
        const QStringList said = this->TakeMessages();
        EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
        return said.isEmpty();
    }

    // The book built in its window, written as .xls and read back by xlrd, holds what the window shows.
    void ExpectBookReadBack(TCustomReportForm* form)
    {
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QStringList shown = BookRows(editor->Book(), 16);
        EXPECT_GT(shown.size(), 5);
        EXPECT_EQ(XlrdRows(editor->Book(), this->Out(), 16), shown);
    }

    // The entries exported to a journal of the test's folder; empty when the export failed.
    QString Exported(const QString& name)
    {
        const QString journal = QDir(this->Out()).filePath(name);
        TLedgerJournalExport exporter;
        const bool written = exporter.WriteFile(journal);
        EXPECT_TRUE(written) << exporter.Error.toStdString();
        return written ? journal : QString();
    }

    TSeen Seen;
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(CashJournalOnBudgetDocuments, Storages);

}  // namespace

// The multi-column card 0504054 of the cash account by its КОСГУ in the same configuration: each
// article's column holds the opening balance, the debit and credit turnovers and the closing
// balance hledger gives for the account's postings with that article's tag.
TYPED_TEST(CashJournalOnBudgetDocuments, TheCardsArticleColumnsEqualHledgerByTheirTag)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    const int cash = this->Cash();
    ASSERT_NE(cash, 0);
    auto* form = this->template Open<TR2019RepForm>(805);
    ASSERT_NE(form, nullptr);
    form->ctAnalitFrame->TypeAccountCode(AccountCodeById(cash).trimmed());
    form->ApplicationEvents1Idle();
    form->ctDBCheckBoxIsDetail[1]->setChecked(true);   // the КОСГУ's level
    ASSERT_TRUE(this->Build(form));
    ASSERT_NO_FATAL_FAILURE(this->ExpectBookReadBack(form));
    ASSERT_NE(form->CardTable(), nullptr);
    ASSERT_NE(qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data()), nullptr);
    const QList<int> articles = {this->Host().BudgetArticle(QStringLiteral("130")), this->Host().BudgetArticle(QStringLiteral("340"))};
    const auto card = CardValueSums(*form->CardTable(), articles);
    EXPECT_EQ(card.size(), size_t(2));

    const QString journal = this->Exported(QStringLiteral("budget-card.journal"));
    ASSERT_FALSE(journal.isEmpty());
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger missing";
    QString error;
    const QString code = QRegularExpression::escape(AccountCodeById(cash).trimmed());
    const auto ledger = tJournalBalances::PostingsByTag(journal, QLatin1Char('^') + code + QLatin1Char('$'), QStringLiteral("a2"),
                                                        QDate(2025, 3, 1), QDate(2025, 3, 31), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(card, ledger);
    delete form;
}

TYPED_TEST(CashJournalOnBudgetDocuments, EachDaysTotalsAndTheJournalSumsEqualHledgers)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    const int cash = this->Cash();
    ASSERT_NE(cash, 0);
    auto* form = this->template Open<TR2005RepForm>(901);
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameAcc->TakeFoundElement(cash);
    ASSERT_TRUE(this->Build(form));
    ASSERT_NO_FATAL_FAILURE(this->ExpectBookReadBack(form));
    ASSERT_EQ(this->Seen.Runs, 1);
    // The journal built from the program's template in its window.
    ASSERT_NE(qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data()), nullptr);
    ASSERT_FALSE(this->Seen.Days.empty());

    const QString journal = this->Exported(QStringLiteral("budget-cash.journal"));
    ASSERT_FALSE(journal.isEmpty());
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger missing";
    const QString code = AccountCodeById(cash).trimmed();
    auto hledger = [&](const QDate& begin, const QDate& end, int side) {
        tJournalBalances::TQuery q;
        q.Begin = begin;
        q.End = end;
        q.Side = side;
        return this->Balance(journal, code, q);
    };
    // One line per day, however many entries without a cash order number it holds; each day's
    // totals are hledger's debit and credit of the day, and together the month's.
    QString error;
    const auto ledger = tJournalBalances::DailyTurnovers(journal, QLatin1Char('^') + QRegularExpression::escape(code) + QLatin1Char('$'),
                                                         QStringLiteral("RUB"), QDate(2025, 3, 1), QDate(2025, 3, 31), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    std::map<QDate, std::pair<qint64, qint64>> days;
    qint64 debits = 0, credits = 0;
    for (const auto& [day, type, debit, credit] : this->Seen.Days) {
        EXPECT_EQ(type, 0);
        EXPECT_TRUE(days.emplace(day, std::pair{debit, credit}).second) << day.toString(Qt::ISODate).toStdString();
        debits += debit;
        credits += credit;
    }
    EXPECT_EQ(days, ledger);
    EXPECT_EQ(debits, hledger(QDate(2025, 3, 1), QDate(2025, 4, 1), 1));
    EXPECT_EQ(credits, -hledger(QDate(2025, 3, 1), QDate(2025, 4, 1), -1));
    // The opening balance is February's, the closing one February's and March's; the turnover is
    // March's credit.
    const qint64 opening = hledger(QDate(), QDate(2025, 3, 1), 0), closing = hledger(QDate(), QDate(2025, 4, 1), 0);
    EXPECT_NE(opening, 0);
    EXPECT_EQ(Kopecks(this->Seen.Sums[0]), opening);
    EXPECT_EQ(Kopecks(this->Seen.Sums[2]), closing);
    EXPECT_EQ(Kopecks(this->Seen.Sums[4]), -hledger(QDate(2025, 3, 1), QDate(2025, 4, 1), -1));
    delete form;
}

// The multi-column card 0512026 of the cash account by its own sub-accounts: each correspondent and
// КОСГУ column (the correspondent side's КОСГУ) holds what hledger finds of the cash account's postings
// with that correspondent's tag and that КОСГУ as the other side's second analytic, on its side; the
// opening and closing balances are hledger's.
TYPED_TEST(CashJournalOnBudgetDocuments, TheCard0512026sCorrespondentColumnsEqualHledgerByTheirTags)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    const int cash = this->Cash();
    ASSERT_NE(cash, 0);
    auto* form = this->template Open<TR2018RepForm>(806);
    ASSERT_NE(form, nullptr);
    const QString code = AccountCodeById(cash).trimmed();
    form->ctAnalitFrame->TypeAccountCode(code);
    form->ctDBCheckBoxSS->setChecked(true);
    ASSERT_TRUE(this->Build(form));
    ASSERT_NO_FATAL_FAILURE(this->ExpectBookReadBack(form));
    ASSERT_NE(form->CardTable(), nullptr);
    const std::map<QString, qint64> card = CorrespondentColumnSums(*form->CardTable());

    const QString journal = this->Exported(QStringLiteral("budget-0512026.journal"));
    ASSERT_FALSE(journal.isEmpty());
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger missing";
    QString error;
    auto balances = [&](tJournalBalances::TQuery q) {
        const tJournalBalances::TBalances b = tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return b;
    };
    // The cash account's postings (the foreign-currency account's are tagged alike) by correspondent
    // and the other side's КОСГУ.
    std::map<QString, qint64> ledger;
    for (const QString& corr : {QStringLiteral("205.31.2"), QStringLiteral("302.34.2")})
        for (const char* article : {"130", "340"})
            for (const int side : {1, -1}) {
                tJournalBalances::TQuery q;
                q.Begin = QDate(2025, 3, 1);
                q.End = QDate(2025, 4, 1);
                q.Side = side;
                q.Tag = QStringLiteral("corr");
                q.Value = QRegularExpression::escape(corr);
                const int kosgu = this->Host().BudgetArticle(QString::fromLatin1(article));
                q.Tag2 = QStringLiteral("other2");
                q.Value2 = QString::number(kosgu);
                const tJournalBalances::TBalances b = balances(q);
                if (b.count(code))
                    ledger[QStringLiteral("%1%2_%3").arg(side > 0 ? QLatin1Char('D') : QLatin1Char('C')).arg(this->Host().BudgetAccount(corr)).arg(
                        kosgu)] += side > 0 ? b.at(code) : -b.at(code);
            }
    for (const auto& [name, end] : {std::pair{QStringLiteral("opening"), QDate(2025, 3, 1)}, std::pair{QStringLiteral("closing"), QDate(2025, 4, 1)}}) {
        tJournalBalances::TQuery q;
        q.End = end;
        const tJournalBalances::TBalances b = balances(q);
        ledger[name] = b.count(code) ? b.at(code) : 0;
    }
    EXPECT_NE(ledger[QStringLiteral("opening")], 0);
    // Receipts from payers under 130 on the debit, payments to suppliers under 340 on the credit.
    EXPECT_EQ(card.size(), size_t(4));
    EXPECT_EQ(card, ledger);
    delete form;
}

// The card of funds and settlements of the foreign-currency account over March: the running balance of
// the national line and of the dollar's line at the end of each day with entries equals hledger's
// register of that commodity, and each line closes on its running balance.
TYPED_TEST(CashJournalOnBudgetDocuments, TheCardOfFundsRunningBalancesEqualHledgersRegisterPerCommodity)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    const auto dollars = this->Dollars();
    ASSERT_NE(dollars.Account, 0);
    auto* form = this->template Open<TR2016RepForm>(804);
    ASSERT_NE(form, nullptr);
    form->ctAnalitFrame->TypeAccountCode(dollars.Code);
    ASSERT_TRUE(this->Build(form));
    ASSERT_NO_FATAL_FAILURE(this->ExpectBookReadBack(form));
    const TFundsCardBalances card = FundsCardBalances(*form->ReportTable);
    EXPECT_EQ(card.Closing, card.Running);

    const QString journal = this->Exported(QStringLiteral("budget-funds.journal"));
    ASSERT_FALSE(journal.isEmpty());
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger missing";
    const QString commodity = tJournalBalances::CurrencyCommodity(journal, dollars.Code);
    ASSERT_FALSE(commodity.isEmpty());
    const QString account = QLatin1Char('^') + QRegularExpression::escape(dollars.Code) + QLatin1Char('$');
    QString error;
    const auto national = tJournalBalances::RegisterByDay(journal, account, QStringLiteral("RUB"), QDate(2025, 3, 1), QDate(2025, 3, 31), &error);
    const auto foreign = tJournalBalances::RegisterByDay(journal, account, commodity, QDate(2025, 3, 1), QDate(2025, 3, 31), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GT(foreign.size(), size_t(5));
    ASSERT_EQ(card.Days.size(), size_t(2));
    EXPECT_EQ(card.Days.at(0), national);
    EXPECT_EQ(card.Days.at(dollars.Dollar), foreign);
    delete form;
}

// The journal of the foreign-currency account with the dollar chosen: each day's currency line holds
// hledger's dollar debit and credit of the day, the national line beside it the roubles of those same
// entries; the revaluations in roubles alone are left out; the currency's journal sums are hledger's.
TYPED_TEST(CashJournalOnBudgetDocuments, AForeignCurrencysJournalLinesEqualHledgerPerCommodity)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    const auto dollars = this->Dollars();
    ASSERT_NE(dollars.Account, 0);
    auto* form = this->template Open<TR2005RepForm>(901);
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameAcc->TakeFoundElement(dollars.Account);
    form->ctRefChoiceFrameCur->TakeFoundElement(dollars.Dollar);
    ASSERT_TRUE(this->Build(form));
    ASSERT_NO_FATAL_FAILURE(this->ExpectBookReadBack(form));
    ASSERT_EQ(this->Seen.Runs, 1);

    const QString journal = this->Exported(QStringLiteral("budget-currency.journal"));
    ASSERT_FALSE(journal.isEmpty());
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger missing";
    const QString commodity = tJournalBalances::CurrencyCommodity(journal, dollars.Code);
    ASSERT_FALSE(commodity.isEmpty());
    // The account's postings in one commodity over [begin, end), on a side (0 both), with the
    // correspondents matching the pattern (empty: any).
    auto hledger = [&](const QString& currency, const QDate& begin, const QDate& end, int side, const QString& corr = QString()) {
        tJournalBalances::TQuery q;
        q.Commodity = currency;
        q.Begin = begin;
        q.End = end;
        q.Side = side;
        if (!corr.isEmpty()) {
            q.Tag = QStringLiteral("corr");
            q.Value = corr;
        }
        return this->Balance(journal, dollars.Code, q);
    };
    const QString traded = QStringLiteral("(205\\.31\\.2|302\\.34\\.2)");
    // Each line type's days (0 the currency's, 1 the national one) against the register of its commodity.
    std::map<int, std::map<QDate, std::pair<qint64, qint64>>> days;
    qint64 nationalDebits = 0;
    for (const auto& [day, type, debit, credit] : this->Seen.Days) {
        EXPECT_TRUE(days[type].emplace(day, std::pair{debit, credit}).second) << day.toString(Qt::ISODate).toStdString() << " " << type;
        if (type == 1)
            nationalDebits += debit;
    }
    QString error;
    const QString account = QLatin1Char('^') + QRegularExpression::escape(dollars.Code) + QLatin1Char('$');
    EXPECT_EQ(days[0], tJournalBalances::DailyTurnovers(journal, account, commodity, QDate(2025, 3, 1), QDate(2025, 3, 31), &error,
                                                        QStringLiteral("corr"), traded));
    EXPECT_EQ(days[1], tJournalBalances::DailyTurnovers(journal, account, QStringLiteral("RUB"), QDate(2025, 3, 1), QDate(2025, 3, 31), &error,
                                                        QStringLiteral("corr"), traded));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(days.size(), size_t(2));
    EXPECT_GT(days[0].size(), size_t(5));
    // What the national lines leave out is the revaluations.
    const QDate begin(2025, 3, 1), end(2025, 4, 1);
    const qint64 revaluations = hledger(QStringLiteral("RUB"), begin, end, 1, QStringLiteral("401\\.10\\.2"));
    EXPECT_GT(revaluations, 0);
    EXPECT_EQ(nationalDebits + revaluations, hledger(QStringLiteral("RUB"), begin, end, 1));
    EXPECT_EQ(Kopecks(this->Seen.Sums[1]), hledger(commodity, QDate(), begin, 0));
    EXPECT_EQ(Kopecks(this->Seen.Sums[3]), hledger(commodity, QDate(), end, 0));
    EXPECT_EQ(Kopecks(this->Seen.Sums[5]), -hledger(commodity, begin, end, -1));
    delete form;
}

// The journal of operations by personal accounts on the treasury account, by its menu command: for all
// the legal entity's personal accounts and for each one, one line per day whose debit and credit
// totals are hledger's of the day for the account (and that personal account's tag), and the opening
// and closing balances and the turnover it hands to the fill are hledger's.
TYPED_TEST(CashJournalOnBudgetDocuments, ThePersonalAccountsJournalEqualsHledgerByThePersonalAccountsTag)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    const auto personal = this->Personal();
    ASSERT_NE(personal.Account, 0);
    ASSERT_NE(personal.First, 0);
    const QString journal = this->Exported(QStringLiteral("budget-personal.journal"));
    ASSERT_FALSE(journal.isEmpty());
    const bool hledger = tJournalBalances::Installed(QStringLiteral("hledger"));
    for (const int ls : {0, personal.First, personal.Second}) {
        SCOPED_TRACE(ls);
        this->Seen = {};
        auto* form = this->template Open<TR2006RepForm>(902);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->ctRefChoiceFrameAcc->AccountFitsFilter(personal.Account, QString()));
        form->ctRefChoiceFrameAcc->TakeFoundElement(personal.Account);
        form->ctRefChoiceFrameLS->TakeFoundElement(ls);
        ASSERT_TRUE(this->Build(form));
        ASSERT_NO_FATAL_FAILURE(this->ExpectBookReadBack(form));
    ASSERT_NO_FATAL_FAILURE(this->ExpectBookReadBack(form));
        ASSERT_EQ(this->Seen.Runs, 1);
        EXPECT_GT(this->Seen.Days.size(), size_t(10));
        delete form;
        if (!hledger)
            continue;
        auto balance = [&](const QDate& begin, const QDate& end, int side) {
            tJournalBalances::TQuery q;
            q.Begin = begin;
            q.End = end;
            q.Side = side;
            if (ls != 0) {
                q.Tag = QStringLiteral("a3");
                q.Value = QString::number(ls);
            }
            return this->Balance(journal, personal.Code, q);
        };
        QString error;
        const auto ledger = tJournalBalances::DailyTurnovers(journal, QLatin1Char('^') + QRegularExpression::escape(personal.Code) + QLatin1Char('$'),
                                                             QStringLiteral("RUB"), QDate(2025, 3, 1), QDate(2025, 3, 31), &error,
                                                             ls != 0 ? QStringLiteral("a3") : QString(), QString::number(ls));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        std::map<QDate, std::pair<qint64, qint64>> days;
        for (const auto& [day, type, debit, credit] : this->Seen.Days) {
            EXPECT_EQ(type, 0);
            EXPECT_TRUE(days.emplace(day, std::pair{debit, credit}).second) << day.toString(Qt::ISODate).toStdString();
        }
        EXPECT_EQ(days, ledger);
        const QDate begin(2025, 3, 1), end(2025, 4, 1);
        EXPECT_NE(balance(QDate(), begin, 0), 0);
        EXPECT_EQ(Kopecks(this->Seen.Sums[0]), balance(QDate(), begin, 0));
        EXPECT_EQ(Kopecks(this->Seen.Sums[2]), balance(QDate(), end, 0));
        EXPECT_EQ(Kopecks(this->Seen.Sums[4]), -balance(begin, end, -1));
    }
    if (!hledger)
        GTEST_SKIP() << "hledger missing";
}
