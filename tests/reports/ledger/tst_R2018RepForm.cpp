// The multi-column card of form 0512026's parameter form on both storages, opened by its menu command
// in budget mode: a small book of income settlements worked out by hand gives a debit column per
// correspondent account and КОСГУ of the credited side and a credit column per correspondent and
// КОСГУ of the debited side ("000" without КОСГУ), the correspondent sub-accounts in one column of
// their top-level account unless "Данные по субсчетам" is ticked, a line per entry or per date with
// the balance after it between the opening and closing balances; off-balance accounts are refused;
// a wrong period and a break give no book; the built card read back from .xls; over a seeded year
// each correspondent-КОСГУ column and the balances equal hledger by the correspondent and КОСГУ tags.

#include "tLedgerForms.h"

#include "tCardValueSums.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/ledger/uR2018RepForm.h"
#include "windows/references/uAnalitFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <map>

using namespace tReports;

namespace {

template <typename B>
class R2018RepForm : public TBudgetLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.КАРТОЧКА_0512026"), QStringLiteral("КАРТОЧКА_0512026")); }

    TR2018RepForm* Open()
    {
        RunReportByNumber(nullptr, 806, 0, false);
        return qobject_cast<TR2018RepForm*>(OpenReportForm());
    }

    void Choose(TR2018RepForm* form, const QString& account, const QDate& begin, const QDate& end)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctAnalitFrame->TypeAccountCode(account);
        form->ApplicationEvents1Idle();
    }
};
TYPED_TEST_SUITE(R2018RepForm, LedgerStorages);

// The card lines in their order: type, date of the entry lines, the non-zero columns by key, the
// totals and the balance.
QStringList CardLines(TR2018RepForm& form)
{
    QStringList lines;
    TDnDataSet* card = form.CardTable();
    if (!card)
        return lines;
    card->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("TYPE_;DATE_;TIME_;IDENT_"));
    for (card->First(); !card->ctClientDataSet1->Eof(); card->Next()) {
        const int type = card->GetFieldValue(QStringLiteral("_TYPE_")).toInt();
        QStringList cells = {QString::number(type)};
        if (type == 1)
            cells << card->GetFieldValue(QStringLiteral("_DATE_")).toDate().toString(QStringLiteral("dd.MM"));
        for (int i = 0; i < card->ctClientDataSet1->FieldCount(); ++i) {
            const QString name = card->ctClientDataSet1->Fields(i)->FieldName();
            if (!(name.startsWith(QLatin1Char('D')) || name.startsWith(QLatin1Char('C'))) || !name.contains(QLatin1Char('_'))
                || name.endsWith(QLatin1Char('_')))
                continue;
            const double v = card->GetFieldValue(QLatin1Char('_') + name).toDouble();
            if (v != 0)
                cells << name + QLatin1Char('=') + QString::number(v, 'f', 2);
        }
        for (const char* key : {"_DITOG_", "_CITOG_", "_ESALDOD_", "_ESALDOC_"})
            cells << QString::number(card->GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', 2);
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

}  // namespace

TYPED_TEST(R2018RepForm, ColumnsPerCorrespondentAndKosguWorkedOutByHand)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int income = this->AddElement(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("130"), QStringLiteral("Доходы от оказания услуг"));
    const int receipt = this->AddElement(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("510"), QStringLiteral("Поступление средств"));
    auto entry = [](const QDate& date, const char* debit, const char* credit, double amount, int dtKosgu, int ctKosgu) {
        TBookEntry e = Entry(date, QString::fromLatin1(debit), QString::fromLatin1(credit), amount);
        e.DtAnl[1] = dtKosgu;
        e.CtAnl[1] = ctKosgu;
        return e;
    };
    TTotalsBook book;
    book.Entries = {entry(QDate(2024, 3, 10), "205.21", "401.10", 100, 0, income),
                    entry(QDate(2024, 4, 5), "205.21", "401.10", 300, 0, income),
                    entry(QDate(2024, 4, 6), "201.11", "205.21", 40, receipt, 0),
                    entry(QDate(2024, 4, 6), "60.01", "205.21", 60, 0, 0),
                    entry(QDate(2024, 4, 7), "60.02", "205.21", 5, 0, 0)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2018RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("01"), QDate(2024, 4, 1), QDate(2024, 4, 30));
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")).toInt(), 0);
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    this->Choose(form, QStringLiteral("205.21"), QDate(2024, 4, 1), QDate(2024, 4, 30));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QString d401 = QStringLiteral("D%1_%2").arg(AccountIdByCode(QStringLiteral("401.10"))).arg(income);
    const QString c201 = QStringLiteral("C%1_%2").arg(AccountIdByCode(QStringLiteral("201.11"))).arg(receipt);
    const QString c60 = QStringLiteral("C%1_0").arg(AccountIdByCode(QStringLiteral("60")));
    EXPECT_EQ(CardLines(*form), (QStringList{"0|0.00|0.00|100.00|0.00", "1|05.04|" + d401 + "=300.00|300.00|0.00|400.00|0.00",
                                              "1|06.04|" + c201 + "=40.00|0.00|40.00|360.00|0.00",
                                              "1|06.04|" + c60 + "=60.00|0.00|60.00|300.00|0.00",
                                              "1|07.04|" + c60 + "=5.00|0.00|5.00|295.00|0.00", "2|0.00|0.00|295.00|0.00"}));
    ASSERT_NE(form->Report->DataSet3, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectXlsReadBack(*form->Report, this->Forms.path(), 10));

    // By sub-accounts and by date: 60.01 and 60.02 apart, the 6th in one line.
    form->ctDBCheckBoxSS->setChecked(true);
    form->ctDBComboBoxDetail->setCurrentText(QStringLiteral("Дата"));
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QString c6001 = QStringLiteral("C%1_0").arg(AccountIdByCode(QStringLiteral("60.01")));
    const QString c6002 = QStringLiteral("C%1_0").arg(AccountIdByCode(QStringLiteral("60.02")));
    EXPECT_EQ(CardLines(*form), (QStringList{"0|0.00|0.00|100.00|0.00", "1|05.04|" + d401 + "=300.00|300.00|0.00|400.00|0.00",
                                              "1|06.04|" + c201 + "=40.00|" + c6001 + "=60.00|0.00|100.00|300.00|0.00",
                                              "1|07.04|" + c6002 + "=5.00|0.00|5.00|295.00|0.00", "2|0.00|0.00|295.00|0.00"}));
    // A wrong period and a break give no book.
    CloseReportWindows();
    form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("205.21"), QDate(2024, 4, 1), QDate(2024, 4, 30));
    form = this->ExpectNoBookForAWrongPeriodOrABreakAndThePeriodKept(form, [this] { return this->Open(); });
    CloseReportWindows();
}

// A seeded year of income settlements in budget mode, exported as the totals tool exports it: the
// КОСГУ of a column is the correspondent side's, so hledger finds a column's postings of the card's
// account by the correspondent tag and the correspondent's КОСГУ tag, on the debit or credit side. Each
// column's total over the period, and the opening and closing balances, equal hledger's, with the
// correspondents by their own accounts and rolled up to the top-level account.
TYPED_TEST(R2018RepForm, EachCorrespondentAndKosguColumnOfASeededYearEqualsHledgerByItsTags)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    QList<int> kosgu;
    for (const char* code : {"130", "510", "610"})
        kosgu << this->AddElement(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QString::fromLatin1(code), QStringLiteral("КОСГУ ") + QString::fromLatin1(code));
    const int payer = this->Counterparty(QStringLiteral("001"), QStringLiteral("Плательщик"));
    // The correspondents; those of the budget chart keep КОСГУ on their second level.
    const QStringList others = {QStringLiteral("401.10"), QStringLiteral("201.11"), QStringLiteral("60.01"), QStringLiteral("60.02")};
    auto keepsKosgu = [](const QString& code) { return !code.startsWith(QStringLiteral("60")); };
    TTotalsBook book;
    QRandomGenerator random(20241217);
    for (int i = 0; i < 300; ++i) {
        const QString other = others[random.bounded(others.size())];
        const bool debit = random.bounded(2) == 0;
        TBookEntry e = Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), debit ? QStringLiteral("205.21") : other,
                             debit ? other : QStringLiteral("205.21"), double(1 + random.bounded(1000000)) / 100);
        std::array<int, 5>& own = debit ? e.DtAnl : e.CtAnl;
        std::array<int, 5>& corr = debit ? e.CtAnl : e.DtAnl;
        own[1] = kosgu[random.bounded(kosgu.size())];
        own[2] = payer;
        if (keepsKosgu(other))
            corr[1] = kosgu[random.bounded(kosgu.size())];
        else
            corr[0] = payer;
        book.Entries.push_back(e);
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/income-kosgu.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    const QDate begin(2024, 4, 1), end(2024, 9, 30);

    for (const bool subAccounts : {false, true}) {
        SCOPED_TRACE(subAccounts ? "by sub-accounts" : "rolled up");
        TR2018RepForm* form = this->Open();
        ASSERT_NE(form, nullptr);
        this->Choose(form, QStringLiteral("205.21"), begin, end);
        form->ctDBCheckBoxSS->setChecked(subAccounts);
        form->ApplicationEvents1Idle();
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        ASSERT_NE(form->CardTable(), nullptr);
        // The card: each column's total over the entry lines (kopecks), the opening and closing
        // balances debit less credit.
        const std::map<QString, qint64> card = CorrespondentColumnSums(*form->CardTable());
        std::map<QString, qint64> ledger;
        // hledger: the account's postings of each correspondent (rolled up: of its top-level account
        // and the sub-accounts under it), debits and credits apart, by the КОСГУ of the other side
        // (every entry of the book has the card's account on one side, so a correspondent's tag
        // finds the card's account's postings alone).
        QString failure;
        auto balances = [&](tJournalBalances::TQuery q) {
            q.End = end.addDays(1);
            const tJournalBalances::TBalances b = tJournalBalances::Balances(QStringLiteral("hledger"), file, q, &failure);
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            return b;
        };
        const QStringList columns = subAccounts ? others : QStringList{QStringLiteral("401.10"), QStringLiteral("201.11"), QStringLiteral("60")};
        for (const QString& corr : columns)
            for (const int side : {1, -1}) {
                tJournalBalances::TQuery q;
                q.Begin = begin;
                q.Side = side;
                q.Tag = QStringLiteral("corr");
                q.Value = QRegularExpression::escape(corr) + (subAccounts ? QString() : QStringLiteral("(\\..*)?"));
                // The correspondent's КОСГУ is the other side's second analytic: the balances by its value.
                if (keepsKosgu(corr))
                    q.Pivot = QStringLiteral("other2");
                for (const auto& [value, sum] : balances(q))
                    ledger[QStringLiteral("%1%2_%3").arg(side > 0 ? QLatin1Char('D') : QLatin1Char('C')).arg(AccountIdByCode(corr)).arg(
                        keepsKosgu(corr) ? value.toInt() : 0)] += side > 0 ? sum : -sum;
            }
        tJournalBalances::TQuery opening;
        opening.End = begin;
        const tJournalBalances::TBalances before = tJournalBalances::Balances(QStringLiteral("hledger"), file, opening, &failure);
        ledger[QStringLiteral("opening")] = before.count(QStringLiteral("205.21")) ? before.at(QStringLiteral("205.21")) : 0;
        const tJournalBalances::TBalances after = balances({});
        ledger[QStringLiteral("closing")] = after.count(QStringLiteral("205.21")) ? after.at(QStringLiteral("205.21")) : 0;
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(card, ledger);
        // Every correspondent and КОСГУ of the seeded year had entries in the half-year.
        EXPECT_EQ(card.size(), size_t(2 + 2 * (2 * kosgu.size() + (subAccounts ? 2 : 1))));
        CloseReportWindows();
    }
}
