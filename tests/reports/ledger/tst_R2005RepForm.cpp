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
class R2005RepForm : public TBudgetLedgerFormSuite<B>
{
protected:
    void SetUp() override
    {
        TBudgetLedgerFormSuite<B>::SetUp();
        // The fill step looked into before it fills the journal.
        TDNReport::RegisterFillRoutine(QStringLiteral("FillCashOperationsJournal"), [this](TDNReport& r) {
            Take(r);
            FillCashOperationsJournal(r);
        });
    }
    void TearDown() override
    {
        RegisterCashJournals();
        TBudgetLedgerFormSuite<B>::TearDown();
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

// A foreign currency chosen: the currency line and the national line of each day and number, the
// roubles moved on the account left out, also as columns; the sums of both kinds.
TYPED_TEST(R2005RepForm, AForeignCurrencyGivesTheNationalLineBesideTheCurrencyLine)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int dollar = this->RoubleAndDollar();
    TTotalsBook book;
    book.Entries = CashEntries(dollar);
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    ASSERT_NO_FATAL_FAILURE(this->Number({{9000, QStringLiteral("1")}, {500, QStringLiteral("1")}, {4600, QStringLiteral("2")}}));
    auto* form = this->template Open<TR2005RepForm>(901);
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("201.34"), QDate(2024, 4, 1), QDate(2024, 6, 30), dollar);
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(this->Seen.Debit, QStringList{Item(QStringLiteral("201.11"))});
    EXPECT_EQ(this->Seen.Credit, QStringList{Item(QStringLiteral("76"))});
    EXPECT_EQ(this->Seen.Lines, (QStringList{"05.04|1|0|D201.11=100.00|100.00|0.00", "05.04|1|1|D201.11=9000.00|9000.00|0.00",
                                             "08.04|2|0|0.00|C76=50.00|50.00", "08.04|2|1|0.00|C76=4600.00|4600.00"}));
    EXPECT_EQ(this->Seen.Sums, (std::array<double, 6>{4400, 50, 8800, 100, 4600, 50}));
    ASSERT_NO_FATAL_FAILURE(ExpectXlsReadBack(*form->Report, this->Forms.path(), 16));
    CloseReportWindows();
}

// No entry on the account: the refusal box and no book; a wrong period and a break give no book either.
TYPED_TEST(R2005RepForm, NoEntriesAWrongPeriodOrABreakGiveNoBook)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 3, 15), QStringLiteral("201.34"), QStringLiteral("80"), 200),
                    Entry(QDate(2024, 4, 10), QStringLiteral("201.34"), QStringLiteral("201.11"), 1000)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    auto* form = this->template Open<TR2005RepForm>(901);
    ASSERT_NE(form, nullptr);
    // A balance but no entry in June.
    this->Choose(form, QStringLiteral("201.34"), QDate(2024, 6, 1), QDate(2024, 6, 30));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Отчет не сформирован: Нет данных для отчета!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    EXPECT_EQ(this->Seen.Runs, 0);
    EXPECT_FALSE(form->ReportTable->ctClientDataSet1->Active());
    this->Choose(form, QStringLiteral("201.34"), QDate(2024, 4, 1), QDate(2024, 4, 30));
    form = this->ExpectNoBookForAWrongPeriodOrABreakAndThePeriodKept(form, [this] { return this->template Open<TR2005RepForm>(901); });
    EXPECT_EQ(this->Seen.Runs, 0);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ReportTable->ctClientDataSet1->Active());
    EXPECT_EQ(form->Report->ReportList1, nullptr);
    CloseReportWindows();
}

// The personal accounts' journal: the personal accounts of the legal entity offered, one of them
// filtering the run; the correspondents by their top-level accounts; a personal account on an account
// without that analytic filters nothing.
TYPED_TEST(R2005RepForm, PersonalAccountsOfTheLegalEntityFilterTheJournal)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset(true);
    const QString entities = QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), accounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");
    const int school = this->AddElement(entities, QStringLiteral("1"), QStringLiteral("Школа"));
    const int library = this->AddElement(entities, QStringLiteral("2"), QStringLiteral("Библиотека"));
    auto personal = [&](const char* code, int owner) {
        return this->Db->AddRow(accounts, {{QStringLiteral("_CODE_"), cds::Value(QString::fromLatin1(code))},
                                           {QStringLiteral("_DESCR_"), cds::Value(QString::fromLatin1(code))},
                                           {QStringLiteral("_OWNER_"), cds::Value(owner)},
                                           {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                           {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
    };
    const int ls1 = personal("20736X00010", school), ls2 = personal("21736X00010", school);
    const int other = personal("20736Y00020", library);
    auto ofSchool = [school](TBookEntry e) {
        e.LegalEntity = school;
        return e;
    };
    TTotalsBook book;
    book.Entries = {ofSchool(Entry(QDate(2024, 4, 3), QStringLiteral("201.01"), QStringLiteral("401.10"), 700, ls1)),
                    ofSchool(Entry(QDate(2024, 4, 3), QStringLiteral("201.01"), QStringLiteral("401.10"), 300, ls2)),
                    ofSchool(Entry(QDate(2024, 4, 4), QStringLiteral("60.01"), QStringLiteral("201.01"), 100, 0, ls1)),
                    ofSchool(Entry(QDate(2024, 4, 4), QStringLiteral("60.02"), QStringLiteral("60.01"), 100))};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    auto* form = this->template Open<TR2006RepForm>(902);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctRefChoiceFrameAcc->AccountFitsFilter(AccountIdByCode(QStringLiteral("201.01")), QString()));
    EXPECT_FALSE(form->ctRefChoiceFrameAcc->AccountFitsFilter(AccountIdByCode(QStringLiteral("201.34")), QString()));
    // Without a legal entity nothing is offered, with one its own personal accounts.
    auto offered = [form] {
        form->ctRefChoiceFrameLSEnter();
        QList<int> ids;
        TReference* book = form->ctRefChoiceFrameLS->Reference;
        if (!book || !book->MainDataSet || !book->MainDataSet->Open())
            return ids;
        for (book->MainDataSet->First(); !book->MainDataSet->ctClientDataSet1->Eof(); book->MainDataSet->Next())
            ids << book->MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    form->ctRefChoiceFrameURL->TakeFoundElement(0);
    form->ParamRecord->Edit();
    form->ParamRecord->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(0));
    form->ParamRecord->Post();
    EXPECT_EQ(offered(), QList<int>());
    form->ctRefChoiceFrameURL->TakeFoundElement(library);
    EXPECT_EQ(offered(), QList<int>{other});
    form->ctRefChoiceFrameURL->TakeFoundElement(school);
    EXPECT_EQ(offered(), (QList<int>{ls1, ls2}));
    const struct
    {
        const char* Name;
        const char* Account;
        int Personal;
        QStringList Lines;
    } cases[] = {
        {"all personal accounts", "201.01", 0, {"03.04|0|D401.10=1000.00|1000.00|0.00", "04.04|0|0.00|C60=100.00|100.00"}},
        {"one personal account", "201.01", ls1, {"03.04|0|D401.10=700.00|700.00|0.00", "04.04|0|0.00|C60=100.00|100.00"}},
        {"the other one", "201.01", ls2, {"03.04|0|D401.10=300.00|300.00|0.00"}},
        // 60 keeps no personal accounts: the value filters nothing
        {"an account without personal accounts", "60", ls1, {"04.04|0|D201.01=100.00|D60=100.00|200.00|C60=100.00|100.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        this->Seen = {};
        this->Choose(form, QString::fromLatin1(c.Account), QDate(2024, 4, 1), QDate(2024, 4, 30));
        form->ctRefChoiceFrameLS->TakeFoundElement(c.Personal);
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(this->Seen.Lines, c.Lines);
    }
    CloseReportWindows();
}

// A seeded year of cash entries against several correspondents, posted and exported as the totals
// tool exports them: every day's column of the journal equals the postings hledger registers on the
// cash account that day with that correspondent tag, on their side; the balances and the credit
// turnover equal hledger's.
TYPED_TEST(R2005RepForm, ASeededYearEqualsHledgerDayByDayAndCorrespondent)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    TTotalsBook book;
    QRandomGenerator random(20240105);
    const QStringList others = {QStringLiteral("201.11"), QStringLiteral("401.10"), QStringLiteral("76"), QStringLiteral("60.01"),
                                QStringLiteral("60.02"), QStringLiteral("80")};
    for (int i = 0; i < 400; ++i) {
        const QString other = others[random.bounded(others.size())];
        const double amount = double(1 + random.bounded(5000000)) / 100;
        const QDate date = QDate(2024, 1, 1).addDays(random.bounded(366));
        book.Entries.push_back(random.bounded(2) == 0 ? Entry(date, QStringLiteral("201.34"), other, amount)
                                                      : Entry(date, other, QStringLiteral("201.34"), amount));
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/cash.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    ASSERT_EQ(exporter.Written, int(book.Entries.size()));
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    auto* form = this->template Open<TR2005RepForm>(901);
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("201.34"), begin, end);
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    ASSERT_EQ(this->Seen.Runs, 1);

    // The journal's cells, in kopecks: "dd.MM|D|code" (or C) for each column amount of a line.
    std::map<QString, qint64> journal;
    for (const QString& line : this->Seen.Lines) {
        const QStringList cells = line.split(QLatin1Char('|'));
        for (const QString& cell : cells.mid(3)) {
            if (!cell.contains(QLatin1Char('=')))
                continue;
            journal[cells[0] + QLatin1Char('|') + cell.left(1) + QLatin1Char('|') + cell.mid(1).section(QLatin1Char('='), 0, 0)] +=
                qRound64(cell.section(QLatin1Char('='), 1).toDouble() * 100);
        }
    }
    // hledger's register of the cash account in the period, its postings summed by day, side and
    // correspondent tag.
    QString error;
    const QByteArray output = tJournalBalances::Output(
        QStringLiteral("hledger"),
        {QStringLiteral("-f"), file, QStringLiteral("register"), QStringLiteral("^201\\.34$"), QStringLiteral("cur:RUB"), QStringLiteral("-b"),
         begin.toString(Qt::ISODate), QStringLiteral("-e"), end.addDays(1).toString(Qt::ISODate), QStringLiteral("-O"), QStringLiteral("json")},
        &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(output).array();
    ASSERT_FALSE(rows.isEmpty());
    std::map<QString, qint64> registered;
    qint64 creditTurnover = 0;
    QDate date;
    for (const QJsonValue& value : rows) {
        const QJsonArray row = value.toArray();
        if (!row.at(0).isNull())
            date = QDate::fromString(row.at(0).toString(), Qt::ISODate);
        const QJsonObject posting = row.at(3).toObject();
        QString corr;
        for (const QJsonValue& tag : posting.value(QStringLiteral("ptags")).toArray())
            if (tag.toArray().at(0).toString() == QLatin1String("corr"))
                corr = tag.toArray().at(1).toString();
        for (const QJsonValue& amount : posting.value(QStringLiteral("pamount")).toArray()) {
            const QJsonObject quantity = amount.toObject().value(QStringLiteral("aquantity")).toObject();
            qint64 cents = qint64(quantity.value(QStringLiteral("decimalMantissa")).toDouble()) * 100;
            for (int places = quantity.value(QStringLiteral("decimalPlaces")).toInt(); places > 0; --places)
                cents /= 10;
            const QString key = date.toString(QStringLiteral("dd.MM")) + (cents > 0 ? QStringLiteral("|D|") : QStringLiteral("|C|")) + corr;
            registered[key] += cents > 0 ? cents : -cents;
            if (cents < 0)
                creditTurnover -= cents;
        }
    }
    EXPECT_GT(journal.size(), 100u);
    EXPECT_EQ(journal, registered);
    // The balances before and after the period.
    auto balance = [&file](const QDate& before) {
        const auto rows = HledgerCsv({QStringLiteral("-f"), file, QStringLiteral("balance"), QStringLiteral("^201\\.34$"), QStringLiteral("cur:RUB"),
                                      QStringLiteral("-e"), before.toString(Qt::ISODate)});
        return rows.empty() ? 0 : HledgerCents(rows.front().value(1));
    };
    EXPECT_EQ(qRound64(this->Seen.Sums[0] * 100), balance(begin));
    EXPECT_EQ(qRound64(this->Seen.Sums[2] * 100), balance(end.addDays(1)));
    EXPECT_EQ(qRound64(this->Seen.Sums[4] * 100), creditTurnover);
    CloseReportWindows();
}
