// The multi-column card of form 0504054's parameter form on both storages, opened by its menu command
// in budget mode: "Отчет" waits for an element account and a detail level (groups and the refused
// off-balance accounts are cleared); a small book of income settlements worked out by hand gives one
// column per counterparty in the order of their texts, the balance lines of all values in one card
// line, a line per entry or per date for each side (an entry between two values on both sides) and
// the turnovers; a value filter keeps its value's column alone; an account without movement gets its
// empty lines; each run gives a new card table to the report; the built card read back from .xls;
// over a seeded year each value column equals hledger by that value's tag.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "tCardValueSums.h"
#include "reports/ledger/uR2019RepForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <map>

using namespace tReports;

namespace {

template <typename B>
class R2019RepForm : public TBudgetLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.КАРТОЧКА_0504054"), QStringLiteral("КАРТОЧКА_0504054")); }

    // The form opened by the menu command "Многографная карточка ф. 0504054".
    TR2019RepForm* Open()
    {
        RunReportByNumber(nullptr, 805, 0, false);
        return qobject_cast<TR2019RepForm*>(OpenReportForm());
    }

    void Choose(TR2019RepForm* form, const QString& account, const QDate& begin, const QDate& end)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctAnalitFrame->TypeAccountCode(account);
        form->ApplicationEvents1Idle();
    }

    // The income settlements with k1..k3 at the third level: k1 owes 100 from March; in April k2 is
    // charged 300, k1 and k2 pay 40 and 60 on the 6th, 10 of k2's debt moves to k3 on the 7th.
    void PostIncome(int k1, int k2, int k3)
    {
        auto income = [](const QDate& date, const QString& debit, const QString& credit, double amount, int dt, int ct) {
            TBookEntry e = Entry(date, debit, credit, amount);
            e.DtAnl[2] = dt;
            e.CtAnl[2] = ct;
            return e;
        };
        const QString settlements = QStringLiteral("205.21"), cash = QStringLiteral("201.11"), income401 = QStringLiteral("401.10");
        TTotalsBook book;
        book.Entries = {income(QDate(2024, 3, 10), settlements, income401, 100, k1, 0),
                        income(QDate(2024, 4, 5), settlements, income401, 300, k2, 0),
                        income(QDate(2024, 4, 6), cash, settlements, 40, 0, k1),
                        income(QDate(2024, 4, 6), cash, settlements, 60, 0, k2),
                        income(QDate(2024, 4, 7), settlements, settlements, 10, k3, k2)};
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
    }
};
TYPED_TEST_SUITE(R2019RepForm, LedgerStorages);

// The card lines, sorted: type, date (of the entry lines), the amounts of the value columns (by
// field name, in the table's order) and the total.
QStringList CardLines(TR2019RepForm& form)
{
    QStringList lines;
    TDnDataSet* card = form.CardTable();
    if (!card)
        return lines;
    for (card->First(); !card->ctClientDataSet1->Eof(); card->Next()) {
        const QString type = card->GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed();
        QStringList cells = {type};
        if (type == QStringLiteral("20") || type == QStringLiteral("40"))
            cells << card->GetFieldValue(QStringLiteral("_DATE_")).toDate().toString(QStringLiteral("dd.MM"));
        for (int i = 0; i < card->ctClientDataSet1->FieldCount(); ++i) {
            const QString name = card->ctClientDataSet1->Fields(i)->FieldName();
            if (!name.startsWith(QLatin1Char('F')))
                continue;
            const double v = card->GetFieldValue(QLatin1Char('_') + name).toDouble();
            if (v != 0)
                cells << name + QLatin1Char('=') + QString::number(v, 'f', 2);
        }
        cells << QString::number(card->GetFieldValue(QStringLiteral("_ITOG_")).toDouble(), 'f', 2);
        lines << cells.join(QLatin1Char('|'));
    }
    lines.sort();
    return lines;
}

}  // namespace

TYPED_TEST(R2019RepForm, ColumnsPerValueWorkedOutByHand)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    // Created in reverse: the columns follow the texts, not the ids.
    const int k3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    ASSERT_NO_FATAL_FAILURE(this->PostIncome(k1, k2, k3));
    TR2019RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    // A group and an off-balance account outside the budget's funds are refused; "Отчет" waits for
    // the account and a detail level.
    for (const char* refused : {"60", "01"}) {
        this->Choose(form, QString::fromLatin1(refused), QDate(2024, 4, 1), QDate(2024, 6, 30));
        EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")).toInt(), 0) << refused;
        EXPECT_FALSE(form->cmdGetReport->isEnabled());
    }
    this->Choose(form, QStringLiteral("205.21"), QDate(2024, 4, 1), QDate(2024, 6, 30));
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    EXPECT_TRUE(form->ctDBCheckBoxIsDetail[1]->isHidden());
    EXPECT_EQ(form->ctDBComboBoxDetail->currentText(), QStringLiteral("Проводка"));
    form->ctDBCheckBoxIsDetail[2]->setChecked(true);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    // One detail level at most.
    EXPECT_FALSE(form->ctDBCheckBoxIsDetail[3]->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_NE(form->CardTable(), nullptr);
    EXPECT_EQ(form->Report->DataSet3, form->CardTable());
    EXPECT_EQ(form->Report->ReportList1, nullptr);
    const QString f1 = QStringLiteral("F") + QString::number(k1), f2 = QStringLiteral("F") + QString::number(k2),
                  f3 = QStringLiteral("F") + QString::number(k3);
    QStringList expected = {"11|" + f1 + "=100.00|100.00",
                            "20|05.04|" + f2 + "=300.00|300.00",
                            "20|07.04|" + f3 + "=10.00|10.00",
                            "30|" + f2 + "=300.00|" + f3 + "=10.00|310.00",
                            "40|06.04|" + f1 + "=40.00|40.00",
                            "40|06.04|" + f2 + "=60.00|60.00",
                            "40|07.04|" + f2 + "=10.00|10.00",
                            "50|" + f1 + "=40.00|" + f2 + "=70.00|110.00",
                            "61|" + f1 + "=60.00|" + f2 + "=230.00|" + f3 + "=10.00|300.00"};
    // The columns in the table's order follow the texts of the values.
    QStringList order;
    for (int i = 0; i < form->CardTable()->ctClientDataSet1->FieldCount(); ++i)
        if (form->CardTable()->ctClientDataSet1->Fields(i)->FieldName().startsWith(QLatin1Char('F')))
            order << form->CardTable()->ctClientDataSet1->Fields(i)->FieldName();
    EXPECT_EQ(order, (QStringList{f1, f2, f3}));
    expected.sort();
    EXPECT_EQ(CardLines(*form), expected);
    TDnDataSet* first = form->CardTable();
    first->First();
    EXPECT_TRUE(first->GetFieldValue(QStringLiteral("_DESCR_")).toString().startsWith(QStringLiteral("Остаток по дебету счета ")));
    ASSERT_NO_FATAL_FAILURE(ExpectXlsReadBack(*form->Report, this->Forms.path(), 9));
    // With DN_SCREENSHOT_DIR set: the parameter form and the built card with its value columns.
    if (const QByteArray dir = qgetenv("DN_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form->resize(760, 420);
        QApplication::processEvents();
        form->grab().save(QString::fromUtf8(dir) + QStringLiteral("/card0504054-parameters.png"));
        if (QWidget* editor = form->Report->LastEditor.data()) {
            editor->resize(1200, 600);
            QApplication::processEvents();
            editor->grab().save(QString::fromUtf8(dir) + QStringLiteral("/card0504054-card.png"));
        }
    }

    // By date: the two payments of the 6th in one line; a new card table for the report.
    form->ctDBComboBoxDetail->setCurrentText(QStringLiteral("Дата"));
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->DataSet3, form->CardTable());
    EXPECT_TRUE(CardLines(*form).contains("40|06.04|" + f1 + "=40.00|" + f2 + "=60.00|100.00"));

    // The value of the third level as a filter: its column alone.
    form->ctAnalitFrame->SetAnalitValue(3, k2);
    form->ctDBCheckBoxFltr[2]->setChecked(true);
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(CardLines(*form), (QStringList{"11|0.00", "20|05.04|" + f2 + "=300.00|300.00", "30|" + f2 + "=300.00|300.00",
                                              "40|06.04|" + f2 + "=60.00|60.00", "40|07.04|" + f2 + "=10.00|10.00",
                                              "50|" + f2 + "=70.00|70.00", "61|" + f2 + "=230.00|230.00"}));
    CloseReportWindows();
}

TYPED_TEST(R2019RepForm, AnAccountWithoutMovementGetsItsEmptyLinesAndAWrongPeriodOrABreakNoBook)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    ASSERT_NO_FATAL_FAILURE(this->PostIncome(k1, k1, k1));
    TR2019RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("205.21"), QDate(2024, 1, 1), QDate(2024, 2, 29));
    form->ctDBCheckBoxIsDetail[2]->setChecked(true);
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(CardLines(*form), (QStringList{"11|0.00", "30|0.00", "50|0.00", "61|0.00"}));
    CloseReportWindows();
    form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("205.21"), QDate(2024, 4, 1), QDate(2024, 6, 30));
    form->ctDBCheckBoxIsDetail[2]->setChecked(true);
    form->ApplicationEvents1Idle();
    form = this->ExpectNoBookForAWrongPeriodOrABreakAndThePeriodKept(form, [this] { return this->Open(); });
    CloseReportWindows();
}

// A seeded year of income settlements with twelve counterparties, posted and exported as the totals
// tool exports them: each value column's opening balance, debit and credit turnover and closing
// balance equal hledger's postings of the account with that counterparty's tag.
TYPED_TEST(R2019RepForm, EachValueColumnOfASeededYearEqualsHledgerByItsTag)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    QList<int> values;
    for (int i = 1; i <= 12; ++i)
        values << this->Counterparty(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Плательщик %1").arg(i));
    TTotalsBook book;
    QRandomGenerator random(20240911);
    const QStringList others = {QStringLiteral("201.11"), QStringLiteral("401.10"), QStringLiteral("205.21")};
    for (int i = 0; i < 400; ++i) {
        const QString other = others[random.bounded(others.size())];
        TBookEntry e = random.bounded(2) == 0 ? Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), QStringLiteral("205.21"), other,
                                                      double(1 + random.bounded(1000000)) / 100)
                                              : Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), other, QStringLiteral("205.21"),
                                                      double(1 + random.bounded(1000000)) / 100);
        e.DtAnl[2] = e.Debit == QStringLiteral("205.21") ? values[random.bounded(values.size())] : 0;
        e.CtAnl[2] = e.Credit == QStringLiteral("205.21") ? values[random.bounded(values.size())] : 0;
        book.Entries.push_back(e);
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/income.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    TR2019RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("205.21"), begin, end);
    form->ctDBCheckBoxIsDetail[2]->setChecked(true);
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_NE(form->CardTable(), nullptr);
    // Per value: opening, debit turnover, credit turnover, closing, in kopecks; balances debit less credit.
    std::map<int, std::array<qint64, 4>> card = CardValueSums(*form->CardTable(), values), ledger;
    QString error;
    ledger = tJournalBalances::PostingsByTag(file, QStringLiteral("^205\\.21$"), QStringLiteral("a3"), begin, end, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // A value with nothing in the period and no balance has no column.
    for (auto it = ledger.begin(); it != ledger.end();)
        it = it->second == std::array<qint64, 4>{} ? ledger.erase(it) : std::next(it);
    EXPECT_EQ(card, ledger);
    EXPECT_EQ(card.size(), size_t(values.size()));
    CloseReportWindows();
}
