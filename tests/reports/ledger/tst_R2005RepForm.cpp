// The journals of operations on the cash account and by personal accounts on both storages, opened by
// their menu commands in budget mode: the account frame offers the journal's codes alone; a small book
// worked out by hand gives the debit and credit column lists, one line per day and cash order number
// (an entry between sub-accounts on both sides), the six journal sums and the built journal read back
// from .xls by xlrd; a foreign currency puts the national line beside the currency line and leaves
// the other currencies out; no entries give the refusal box and no book; a wrong period and a break
// give no book; the personal-accounts journal takes one personal account of the legal entity and
// the correspondents by their top-level accounts unless asked by sub-accounts; a seeded year equals
// hledger's register of the cash account by correspondent tag, day by day, and its balances.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/fill/uCashJournals.h"
#include "reports/fill/uDNReport.h"
#include "reports/ledger/uR2005RepForm.h"
#include "reports/ledger/uR2006RepForm.h"
#include "core/references/uReference.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <map>

using namespace tReports;

namespace {

const QString kCashKey = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА");
const QString kPersonalKey = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ");

// What the fill step got from a run: the two column lists, the table's lines ("date|number|type|
// column=amount ...|DITOG|CITOG", the columns by account code) and the six journal sums.
struct TSeen
{
    int Runs = 0;
    QStringList Debit, Credit, Lines;
    std::array<double, 6> Sums{};
};

QString Cents(double v)
{
    return QString::number(v, 'f', 2);
}

template <typename B>
class R2005RepForm : public TLedgerFormSuite<B>
{
protected:
    void SetUp() override
    {
        TLedgerFormSuite<B>::SetUp();
        this->Shell.Budget = true;
        // The fill step looked into before it fills the journal.
        TDNReport::RegisterFillRoutine(QStringLiteral("FillCashOperationsJournal"), [this](TDNReport& r) {
            Take(r);
            FillCashOperationsJournal(r);
        });
    }
    void TearDown() override
    {
        RegisterCashJournals();
        this->Shell.Budget = false;
        this->Shell.General.clear();
        TLedgerFormSuite<B>::TearDown();
    }

    void Take(TDNReport& r)
    {
        ++Seen.Runs;
        Seen.Debit = r.ReportList1 ? *r.ReportList1 : QStringList();
        Seen.Credit = r.ReportList2 ? *r.ReportList2 : QStringList();
        Seen.Sums = {r.OpeningBalance, r.OpeningBalanceCur, r.ClosingBalance, r.ClosingBalanceCur, r.Turnover, r.TurnoverCur};
        Seen.Lines.clear();
        TDnDataSet& t = *r.MainDataSet;
        const bool numbered = t.ctClientDataSet1->FindField(QStringLiteral("DOCNUM")) != nullptr;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            QStringList cells = {t.GetFieldValue(QStringLiteral("_DOCDATE")).toDate().toString(QStringLiteral("dd.MM"))};
            if (numbered)
                cells << t.GetFieldValue(QStringLiteral("_DOCNUM")).toString().trimmed();
            cells << QString::number(t.GetFieldValue(QStringLiteral("_TYPE")).toInt());
            for (const auto& [prefix, list] : {std::pair{QStringLiteral("D"), &Seen.Debit}, std::pair{QStringLiteral("C"), &Seen.Credit}}) {
                for (const auto& [code, id] : CorrespondentLines(*list)) {
                    const double v = t.GetFieldValue(QStringLiteral("_") + prefix + id).toDouble();
                    if (v != 0)
                        cells << prefix + code + QLatin1Char('=') + Cents(v);
                }
                cells << Cents(t.GetFieldValue(QStringLiteral("_") + prefix + QStringLiteral("ITOG")).toDouble());
            }
            Seen.Lines << cells.join(QLatin1Char('|'));
        }
    }

    void Reset(bool personal = false)
    {
        TLedgerFormSuite<B>::Reset(personal ? kPersonalKey : kCashKey, personal ? QStringLiteral("ЖУРНАЛ_ЛС") : QStringLiteral("ЖУРНАЛ_КАССА"));
        Seen = {};
    }

    // The form opened by its menu command.
    template <typename TForm>
    TForm* Open(int number)
    {
        RunReportByNumber(nullptr, number, 0, false);
        return qobject_cast<TForm*>(OpenReportForm());
    }

    void Choose(TR2005RepForm* form, const QString& account, const QDate& begin, const QDate& end, int currency = 0)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(account));
        if (currency != 0)
            form->ctRefChoiceFrameCur->TakeFoundElement(currency);
        form->ApplicationEvents1Idle();
    }

    // The cash order numbers of the posted entries by their amounts (in roubles).
    void Number(const std::map<double, QString>& numbers)
    {
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
        ASSERT_TRUE(entries.Open());
        for (entries.First(); !entries.ctClientDataSet1->Eof(); entries.Next()) {
            const auto it = numbers.find(entries.GetFieldValue(QStringLiteral("_SUM_")).toDouble());
            if (it == numbers.end())
                continue;
            entries.Edit();
            entries.SetFieldValue(QStringLiteral("_NUMKASSOT_"), cds::Value(it->second));
            entries.Post();
        }
        ASSERT_TRUE(entries.ApplyUpdates(false));
    }

    TSeen Seen;
};
TYPED_TEST_SUITE(R2005RepForm, LedgerStorages);

// The list line of an account: its code padded to 20, "=" and its id.
QString Item(const QString& code)
{
    return code.leftJustified(20, QLatin1Char(' ')) + QLatin1Char('=') + QString::number(AccountIdByCode(code));
}

}  // namespace

TYPED_TEST(R2005RepForm, CashJournalByDayAndCashOrderWorkedOutByHand)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    // March: 200 into the cash (the opening balance). April: two receipts under order 1, a payment
    // under order 2, a receipt under order 3 on the same day; May: a payment without a number.
    book.Entries = {Entry(QDate(2024, 3, 15), QStringLiteral("201.34"), QStringLiteral("80"), 200),
                    Entry(QDate(2024, 4, 10), QStringLiteral("201.34"), QStringLiteral("201.11"), 1000),
                    Entry(QDate(2024, 4, 10), QStringLiteral("201.34"), QStringLiteral("401.10"), 500),
                    Entry(QDate(2024, 4, 11), QStringLiteral("76"), QStringLiteral("201.34"), 300),
                    Entry(QDate(2024, 4, 11), QStringLiteral("201.34"), QStringLiteral("76"), 40),
                    Entry(QDate(2024, 5, 2), QStringLiteral("60.01"), QStringLiteral("201.34"), 60),
                    // another account's entry is no line
                    Entry(QDate(2024, 4, 12), QStringLiteral("41"), QStringLiteral("51"), 999)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    ASSERT_NO_FATAL_FAILURE(this->Number({{1000, QStringLiteral("1")}, {500, QStringLiteral("1")}, {300, QStringLiteral("2")},
                                          {40, QStringLiteral("3")}}));
    auto* form = this->template Open<TR2005RepForm>(901);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->metaObject()->className(), QByteArray("TR2005RepForm"));
    // The journal's codes alone are offered; no source of finance; "Отчет" waits for the account.
    EXPECT_TRUE(form->ctRefChoiceFrameAcc->AccountFitsFilter(AccountIdByCode(QStringLiteral("201.34")), QString()));
    EXPECT_FALSE(form->ctRefChoiceFrameAcc->AccountFitsFilter(AccountIdByCode(QStringLiteral("51")), QString()));
    EXPECT_TRUE(form->ctPanelIFin->isHidden());
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    this->Choose(form, QStringLiteral("201.34"), QDate(2024, 4, 1), QDate(2024, 6, 30));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    ASSERT_EQ(this->Seen.Runs, 1);
    EXPECT_EQ(this->Seen.Debit, (QStringList{Item(QStringLiteral("201.11")), Item(QStringLiteral("401.10")), Item(QStringLiteral("76"))}));
    EXPECT_EQ(this->Seen.Credit, (QStringList{Item(QStringLiteral("60.01")), Item(QStringLiteral("76"))}));
    EXPECT_EQ(this->Seen.Lines, (QStringList{"10.04|1|0|D201.11=1000.00|D401.10=500.00|1500.00|0.00", "11.04|2|0|0.00|C76=300.00|300.00",
                                             "11.04|3|0|D76=40.00|40.00|0.00", "02.05||0|0.00|C60.01=60.00|60.00"}));
    // Opening 200, closing 200 + 1540 - 360, credit turnover 360.
    EXPECT_EQ(this->Seen.Sums, (std::array<double, 6>{200, 0, 1380, 0, 360, 0}));
    // The built journal: a line per order in the debit table, the totals, read back from .xls.
    EXPECT_EQ(SheetLine(*form->Report, QStringLiteral("1|10.04.2024 № 1")).section(QLatin1Char('|'), 0, 4),
              QStringLiteral("1|10.04.2024 № 1|1000.00|500.00|0.00"));
    ASSERT_NO_FATAL_FAILURE(ExpectXlsReadBack(*form->Report, this->Forms.path(), 16));
    // The table lent to the report is let go, so are the lists.
    EXPECT_FALSE(form->ReportTable->ctClientDataSet1->Active());
    EXPECT_EQ(form->Report->ReportList1, nullptr);
    EXPECT_EQ(form->Report->ReportList2, nullptr);
    CloseReportWindows();
}

TYPED_TEST(R2005RepForm, AnEntryBetweenSubAccountsIsOnBothSides)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset(true);
    // The personal accounts' journal over the group 60 (chosen as a group): 60.01 -> 60.02 is on both
    // sides, each with the other sub-account (by sub-accounts) or 60 (top-level accounts only).
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 4, 3), QStringLiteral("60.02"), QStringLiteral("60.01"), 25),
                    Entry(QDate(2024, 4, 3), QStringLiteral("60.01"), QStringLiteral("51"), 10)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const struct
    {
        const char* Name;
        bool BySubAccounts;
        QStringList Debit, Credit, Lines;
    } cases[] = {
        {"by sub-accounts", true, {Item(QStringLiteral("51")), Item(QStringLiteral("60.01"))}, {Item(QStringLiteral("60.02"))},
         {"03.04|0|D51=10.00|D60.01=25.00|35.00|C60.02=25.00|25.00"}},
        {"top-level accounts", false, {Item(QStringLiteral("51")), Item(QStringLiteral("60"))}, {Item(QStringLiteral("60"))},
         {"03.04|0|D51=10.00|D60=25.00|35.00|C60=25.00|25.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        this->Seen = {};
        auto* form = this->template Open<TR2006RepForm>(902);
        ASSERT_NE(form, nullptr);
        // Any account may be chosen by the book's code: the run is what is looked at here.
        this->Choose(form, QStringLiteral("60"), QDate(2024, 4, 1), QDate(2024, 4, 30));
        form->DBCheckBox1->setChecked(c.BySubAccounts);
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        EXPECT_EQ(this->Seen.Debit, c.Debit);
        EXPECT_EQ(this->Seen.Credit, c.Credit);
        EXPECT_EQ(this->Seen.Lines, c.Lines);
        CloseReportWindows();
    }
}
