// The turnover-balance sheet by account's parameter form on both storages, opened by its menu command
// and driven through its controls: the account typed into the analytic frame, the level switches and
// the visibility ticked. A small book of suppliers, two of them in a group, gives hand-worked rows:
// the grand total "Итого", rows per sub-account, per counterparty, per group ("По группам"), values
// filtered by a group ("Фильтр") and replaced by it ("Свернуть"), a level not counted, expanded
// balances, currency and quantity rows; each account keeps its own settings and the period is carried
// from one to the next and remembered for the next time; no visibility, a wrong period and a break by
// the user build no book; the counterparty rows of a seeded book equal hledger's balance by tag.

#include "tLedgerForms.h"

#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/ledger/uR2002RepForm.h"
#include "windows/references/uAnalitFrame.h"
#include "platform/workbook/uF1Book.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>

#include <map>

using namespace tReports;

namespace {

// The switches of level 1 by their column captions.
struct TLevel1
{
    bool NotCounted = false, Filter = false, ByGroups = false, Collapse = false;
};

template <typename B>
class R2002RepForm : public TLedgerFormSuite<B>
{
protected:
    void Reset()
    {
        TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"), QStringLiteral("ОСВ_СЧЕТ"));
    }

    // The form opened by the menu command "Оборотно-сальдовая ведомость по счету".
    TR2002RepForm* Open()
    {
        RunReportByNumber(nullptr, 204, 0, false);
        return qobject_cast<TR2002RepForm*>(OpenReportForm());
    }

    // The account typed, its record taken up, the period and the switches set as the user does.
    void Choose(TR2002RepForm* form, const QString& account, const QDate& begin, const QDate& end)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctAnalitFrame->TypeAccountCode(account);
        form->ApplicationEvents1Idle();
    }

    // One run of "Отчет" for an account over the period with the switches given; a filter value
    // for level 1 (0: none).
    TR2002RepForm* Run(const QString& account, const QDate& begin, const QDate& end, const TLevel1& level = {},
                       const QStringList& ticked = {QStringLiteral("ctDBCheckBoxSum")}, int filter = 0)
    {
        TR2002RepForm* form = Open();
        if (!form)
            return nullptr;
        Choose(form, account, begin, end);
        form->ctDBCheckBoxIsNoSubc[0]->setChecked(level.NotCounted);
        form->ctDBCheckBoxIsFilter[0]->setChecked(level.Filter);
        form->ctDBCheckBoxIsGr[0]->setChecked(level.ByGroups);
        form->ctDBCheckBoxIsNoAnl[0]->setChecked(level.Collapse);
        for (QCheckBox* box : {form->ctDBCheckBoxIsSS, form->ctDBCheckBoxIsRSaldo, form->ctDBCheckBoxSum, form->ctDBCheckBoxCol})
            box->setChecked(ticked.contains(box->objectName()));
        form->ctAnalitFrame->SetAnalitValue(1, filter);
        form->ApplicationEvents1Idle();
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2002RepForm, LedgerStorages);

}  // namespace

TYPED_TEST(R2002RepForm, RowsPerLevelGroupFilterAndCollapseAsTheSwitchesSay)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int suppliers = this->Counterparty(QStringLiteral("100"), QStringLiteral("Поставщики"), 0, true);
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"), suppliers);
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"), suppliers);
    const int k3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
    TTotalsBook book;
    // January: goods owed to 001; February and March: 001 paid, an advance to 002 half offset by
    // goods, goods owed to 003.
    book.Entries = {Entry(QDate(2024, 1, 15), QStringLiteral("41"), QStringLiteral("60.01"), 300, 0, k1),
                    Entry(QDate(2024, 2, 5), QStringLiteral("60.01"), QStringLiteral("51"), 300, k1, 0),
                    Entry(QDate(2024, 2, 10), QStringLiteral("60.02"), QStringLiteral("51"), 120, k2, 0),
                    Entry(QDate(2024, 3, 1), QStringLiteral("41"), QStringLiteral("60.02"), 50, 0, k2),
                    Entry(QDate(2024, 3, 3), QStringLiteral("41"), QStringLiteral("60.01"), 70, 0, k3)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    // By hand, per counterparty: 001 owed 300 and paid; 002 owes back 70 of its advance; 003 is owed 70.
    const QString total = QStringLiteral("Итого||0.00|300.00|420.00|120.00|0.00|0.00");
    const QString c1 = QStringLiteral("60|ООО Бумага|0.00|300.00|300.00|0.00|0.00|0.00");
    const QString c2 = QStringLiteral("60|АО Техника|0.00|0.00|120.00|50.00|70.00|0.00");
    const QString c3 = QStringLiteral("60|ИП Сидоров|0.00|0.00|0.00|70.00|0.00|70.00");
    const QString group = QStringLiteral("60|[Группа] Поставщики|0.00|300.00|420.00|50.00|70.00|0.00");
    const struct
    {
        const char* Name;
        TLevel1 Level;
        QStringList Ticked;
        int Filter;
        QStringList Rows;
    } cases[] = {
        {"counterparties", {}, {"ctDBCheckBoxSum"}, 0, {total, c1, c2, c3}},
        {"level not counted", {true}, {"ctDBCheckBoxSum"}, 0, {total}},
        {"by groups", {false, false, true}, {"ctDBCheckBoxSum"}, 0, {total, c1, c2, c3, group}},
        // the group's values only, the total of them
        {"filter by the group",
         {false, true},
         {"ctDBCheckBoxSum"},
         suppliers,
         {"Итого||0.00|300.00|420.00|50.00|70.00|0.00", c1, c2}},
        {"filter collapsed", {false, true, false, true}, {"ctDBCheckBoxSum"}, suppliers,
         {"Итого||0.00|300.00|420.00|50.00|70.00|0.00", group}},
        {"filter by one value", {false, true}, {"ctDBCheckBoxSum"}, k3, {"Итого||0.00|0.00|0.00|70.00|0.00|70.00", c3}},
        // values replaced by their group; 003 has none and is counted in the total only
        {"by groups collapsed", {false, false, true, true}, {"ctDBCheckBoxSum"}, 0, {total, group}},
        // a group among the sub-accounts has its own row only
        {"by sub-accounts",
         {},
         {"ctDBCheckBoxSum", "ctDBCheckBoxIsSS"},
         0,
         {total, "60.01||0.00|300.00|300.00|70.00|0.00|70.00", "60.01|ООО Бумага|0.00|300.00|300.00|0.00|0.00|0.00",
          "60.01|ИП Сидоров|0.00|0.00|0.00|70.00|0.00|70.00", "60.02||0.00|0.00|120.00|50.00|70.00|0.00",
          "60.02|АО Техника|0.00|0.00|120.00|50.00|70.00|0.00"}},
        // the balances of the counterparties side by side
        {"expanded balance",
         {},
         {"ctDBCheckBoxSum", "ctDBCheckBoxIsRSaldo"},
         0,
         {"Итого||0.00|300.00|420.00|120.00|70.00|70.00", c1, c2, c3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2002RepForm* form = this->Run(QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31), c.Level, c.Ticked, c.Filter);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"));
        QStringList rows = TableRows(*form->ReportTable);
        for (QString& row : rows)   // the analytic value without its code
            for (const char* code : {"001 ", "002 ", "003 ", "100 "})
                row.replace(QLatin1Char('|') + QString::fromLatin1(code), QStringLiteral("|"))
                    .replace(QStringLiteral("] ") + QString::fromLatin1(code), QStringLiteral("] "));
        rows.sort();
        QStringList expected = c.Rows;
        expected.sort();
        EXPECT_EQ(rows, expected);
        // The sheet: the account in the header, the total line from the total row.
        EXPECT_EQ(form->Report->ReportText2, QStringLiteral("60"));
        const QStringList totals = c.Rows.first().split(QLatin1Char('|')).mid(2);
        EXPECT_EQ(SheetLine(*form->Report, QStringLiteral("Итого")), QStringLiteral("Итого|") + totals.join(QLatin1Char('|')));
        ExpectXlsReadBack(*form->Report, this->Forms.path());
        CloseReportWindows();
    }
}

TYPED_TEST(R2002RepForm, EachAccountKeepsItsSettingsAndThePeriodIsCarried)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    TR2002RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    // Nothing chosen: no run.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    this->Choose(form, QStringLiteral("60.01"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    // 60.01 keeps counterparties at level 1 only: the others are not counted.
    EXPECT_FALSE(form->ctDBCheckBoxIsNoSubc[0]->isChecked());
    EXPECT_TRUE(form->ctPanelAnl[0]->isEnabled());
    for (int i = 1; i < 5; ++i) {
        EXPECT_TRUE(form->ctDBCheckBoxIsNoSubc[size_t(i)]->isChecked()) << i;
        EXPECT_FALSE(form->ctPanelAnl[size_t(i)]->isEnabled()) << i;
    }
    form->ctDBCheckBoxIsGr[0]->setChecked(true);
    // A counterparty to filter by.
    form->ctAnalitFrame->SetAnalitValue(1, k1);
    form->ctDBCheckBoxIsFilter[0]->setChecked(true);
    form->ApplicationEvents1Idle();
    // Another account: its own record, the period carried over.
    this->Choose(form, QStringLiteral("41"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_FALSE(form->ctDBCheckBoxIsGr[0]->isChecked());
    EXPECT_FALSE(form->ctDBCheckBoxIsFilter[0]->isChecked());
    EXPECT_EQ(form->ctAnalitFrame->AnalitValue(1), 0);
    EXPECT_TRUE(form->ctDBCheckBoxIsNoSubc[0]->isChecked());
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(form->ctDBEditEDate->text(), QStringLiteral("31.03.2024"));
    // Back to 60.01: what was set for it, its filter value among it.
    form->ctAnalitFrame->TypeAccountCode(QStringLiteral("60.01"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctDBCheckBoxIsGr[0]->isChecked());
    EXPECT_FALSE(form->ctDBCheckBoxIsNoSubc[0]->isChecked());
    EXPECT_TRUE(form->ctDBCheckBoxIsFilter[0]->isChecked());
    EXPECT_EQ(form->ctAnalitFrame->AnalitValue(1), k1);
    EXPECT_EQ(form->ctAnalitFrame->ctDBEdit[0]->text().trimmed(), QStringLiteral("001 ООО Бумага"));
    // Neither amounts nor quantities: "Отчет" is held, and a run says why.
    form->ctDBCheckBoxSum->setChecked(false);
    form->ctDBCheckBoxCol->setChecked(false);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->cmdGetReportExecute();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Не задана видимость отчета!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // A period ending before it begins.
    form->ctDBCheckBoxSum->setChecked(true);
    form->ApplicationEvents1Idle();
    form->ctDBEditBDate->setText(QStringLiteral("31.03.2024"));
    form->ctDBEditEDate->setText(QStringLiteral("01.02.2024"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // The period is remembered for the next time the form opens.
    form->ctDBEditBDate->setText(QStringLiteral("01.04.2024"));
    form->ctDBEditEDate->setText(QStringLiteral("30.06.2024"));
    form->StoreControls();
    CloseReportWindows();
    form = this->Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.04.2024"));
    EXPECT_EQ(form->ctDBEditEDate->text(), QStringLiteral("30.06.2024"));
}

TYPED_TEST(R2002RepForm, CurrencyAndQuantityRows)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    this->Shell.General[QStringLiteral("_IDCUR_")] = QStringLiteral("1");
    // 100 dollars (currency 2) bought for 9,000 roubles and 500 roubles moved on the same account;
    // 40 kg of material for 2,000 and 10 kg written off for 500.
    TTotalsBook book;
    TBookEntry dollars = Entry(QDate(2024, 2, 10), QStringLiteral("52"), QStringLiteral("51"), 9000);
    dollars.Currency = 2;
    dollars.AmountCur = MoneyOf(100.0);
    TBookEntry received = Entry(QDate(2024, 2, 12), QStringLiteral("10"), QStringLiteral("60.01"), 2000);
    received.Quantity = MoneyOf(40.0);
    TBookEntry written = Entry(QDate(2024, 2, 20), QStringLiteral("76"), QStringLiteral("10"), 500);
    written.Quantity = MoneyOf(10.0);
    book.Entries = {Entry(QDate(2024, 1, 10), QStringLiteral("51"), QStringLiteral("80"), 20000), dollars,
                    Entry(QDate(2024, 2, 11), QStringLiteral("52"), QStringLiteral("51"), 500), received, written};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    // The total, the roubles of the dollars and the dollars themselves.
    TR2002RepForm* form = this->Run(QStringLiteral("52"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(TableRows(*form->ReportTable),
              (QStringList{"Итого|@2/0|0.00|0.00|9000.00|0.00|9000.00|0.00", "Итого|@2/1|0.00|0.00|100.00|0.00|100.00|0.00",
                           "Итого||0.00|0.00|9500.00|0.00|9500.00|0.00"}));
    CloseReportWindows();
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));
    const QString amounts = QStringLiteral("Итого||0.00|0.00|2000.00|500.00|1500.00|0.00");
    const QString quantities = QStringLiteral("Итого|@0/2|0.00|0.00|40.00|10.00|30.00|0.00");
    const struct
    {
        QStringList Ticked, Rows;
    } cases[] = {
        {{"ctDBCheckBoxSum"}, {amounts}},
        {{"ctDBCheckBoxCol"}, {quantities}},
        {{"ctDBCheckBoxSum", "ctDBCheckBoxCol"}, {quantities, amounts}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ticked.join(QLatin1Char(' ')).toStdString());
        form = this->Run(QStringLiteral("10"), QDate(2024, 2, 1), QDate(2024, 2, 29), {}, c.Ticked);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(TableRows(*form->ReportTable), c.Rows);
        CloseReportWindows();
    }
}

TYPED_TEST(R2002RepForm, ABreakByTheUserBuildsNoBook)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 2, 10), QStringLiteral("41"), QStringLiteral("60.01"), 300)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2002RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    // Ctrl+C pressed while the run shows its progress: the break is the next event the run lets through.
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}

TYPED_TEST(R2002RepForm, LevelsAreNamedByTheirBooksAndALongContractNameIsShownWhole)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    // Other settlements (76) kept by counterparty and contract for this test, the chart put back after it.
    const QString ledgerChart = this->Db->Dir.path() + QStringLiteral("/ledger-chart.csv");
    const QString chart = this->Db->Dir.path() + QStringLiteral("/contracts-chart.csv");
    {
        QFile f(chart);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString::fromUtf8(kLedgerChart)
                    .replace(QStringLiteral("76,Прочие расчеты,,0,3,0,0,0,0,0,"), QStringLiteral("76,Прочие расчеты,,0,3,0,0,0,40,41,"))
                    .toUtf8());
    }
    this->Db->AddCatalogueBook(41, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("Договоры"));
    ASSERT_TRUE(this->Db->ReplaceChart(chart)) << this->Db->Failure.toStdString();
    struct TPutBack
    {
        TReportDb* Db;
        QString Chart;
        ~TPutBack() { Db->ReplaceChart(Chart); }
    } putBack{this->Db, ledgerChart};
    const QString longName = QStringLiteral("Договор поставки № 17/2024-П от 15 января 2024 года на канцелярские товары, "
                                            "офисную бумагу и расходные материалы для оргтехники");
    ASSERT_GT(longName.size(), 100);
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    const int d1 = this->AddElement(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("Д-1"), longName);
    const int d2 = this->AddElement(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("Д-2"), QStringLiteral("Аренда"));
    TTotalsBook book;
    TBookEntry paper = Entry(QDate(2024, 2, 5), QStringLiteral("76"), QStringLiteral("51"), 300, k1);
    paper.DtAnl[1] = d1;
    TBookEntry rent = Entry(QDate(2024, 2, 10), QStringLiteral("76"), QStringLiteral("51"), 120, k2);
    rent.DtAnl[1] = d2;
    book.Entries = {paper, rent};
    ASSERT_NO_FATAL_FAILURE(this->Post(book, chart));

    // The counterparties filtered by 001, the contracts counted.
    TR2002RepForm* form = this->Run(QStringLiteral("76"), QDate(2024, 2, 1), QDate(2024, 2, 29), {false, true}, {"ctDBCheckBoxSum"}, k1);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // The form's analytic rows name their books.
    EXPECT_EQ(form->ctAnalitFrame->ctLabel[0]->text(), QStringLiteral("Контрагенты"));
    EXPECT_EQ(form->ctAnalitFrame->ctLabel[1]->text(), QStringLiteral("Договоры"));
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    TF1Book61& sheet = editor->Book();
    const QStringList lines = BookRows(sheet);
    // The settings under the heading, by the books' names.
    EXPECT_TRUE(lines.contains(QStringLiteral("Контрагенты (001 ООО Бумага); Договоры"))) << lines.join(QLatin1Char('\n')).toStdString();
    // The contract's row: its whole name, wrapped in the first column, the row as high as its lines.
    int contractRow = 0, counterpartyRow = 0;
    for (int r = 1; r <= sheet.LastRow(); ++r) {
        const QString text = sheet.TextRC(r, 1).trimmed();
        if (text.startsWith(QStringLiteral("Д-1")))
            contractRow = r;
        if (text == QStringLiteral("001 ООО Бумага"))
            counterpartyRow = r;
    }
    ASSERT_NE(contractRow, 0) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(counterpartyRow, 0);
    EXPECT_EQ(sheet.TextRC(contractRow, 1).trimmed(), QStringLiteral("Д-1 ") + longName);
    EXPECT_EQ(sheet.TextRC(contractRow, 4), sheet.TextRC(counterpartyRow, 4));
    EXPECT_TRUE(sheet.CellFormat(sheet.Sheet(), contractRow, 1).WordWrap);
    EXPECT_GT(sheet.RowHeight(contractRow), 2 * sheet.RowHeight(counterpartyRow));
    ExpectXlsReadBack(*form->Report, this->Forms.path());
}

TYPED_TEST(R2002RepForm, CounterpartyRowsOfASeededBookEqualHledgerByTag)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    std::vector<int> counterparties;
    for (int i = 1; i <= 6; ++i)
        counterparties.push_back(this->Counterparty(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Поставщик %1").arg(i)));
    // A seeded year of entries between the suppliers' accounts and others, posted and exported as
    // the totals tool exports them, the analytics as levels below the account.
    TTotalsBook book;
    QRandomGenerator random(20241218);
    const QStringList others = {QStringLiteral("41"), QStringLiteral("51"), QStringLiteral("76")};
    for (int i = 0; i < 300; ++i) {
        const QString supplier = i % 3 ? QStringLiteral("60.01") : QStringLiteral("60.02");
        const QString other = others[random.bounded(others.size())];
        const int k = random.bounded(int(counterparties.size()));
        const bool debit = random.bounded(2) == 0;
        const qint64 cents = 1 + random.bounded(2000000);
        book.Entries.push_back(debit ? Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), supplier, other, double(cents) / 100,
                                             counterparties[size_t(k)], 0)
                                     : Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), other, supplier, double(cents) / 100, 0,
                                             counterparties[size_t(k)]));
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/book.journal");
    TLedgerJournalExport exporter;
    exporter.AnalyticsAsAccounts = true;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    ASSERT_EQ(exporter.Written, int(book.Entries.size()));
    // hledger's balance of the suppliers' accounts per counterparty id in cents: postings dated
    // begin <= d < end (no begin: all before end), of one side when asked.
    QString error;
    auto hledger = [&file, &error](const QDate& begin, const QDate& end, int side) {
        tJournalBalances::TQuery q;
        q.Begin = begin;
        q.End = end;
        q.Side = side;
        std::map<QString, qint64> sums;
        for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), file, q, &error))
            if (account.startsWith(QLatin1String("60.")))
                sums[account.section(QLatin1Char(':'), 1, 1)] += kopecks;
        return sums;
    };
    const QDate begin(2024, 4, 1), end(2024, 9, 30), after = end.addDays(1);
    const auto opening = hledger(QDate(), begin, 0);
    const auto debit = hledger(begin, after, 1);
    const auto credit = hledger(begin, after, -1);
    const auto closing = hledger(QDate(), after, 0);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    TR2002RepForm* form = this->Run(QStringLiteral("60"), begin, end);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    int rows = 0;
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const QString text = t.GetFieldValue(QStringLiteral("_CODEANL1_")).toString().trimmed();
        if (text.isEmpty())
            continue;
        const QString code = QString::number(RefIdOf(t.GetFieldValue(QStringLiteral("_IDANL1_"))));
        SCOPED_TRACE(text.toStdString());
        ++rows;
        auto cents = [&t](const char* key) { return qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 100); };
        auto at = [](const std::map<QString, qint64>& m, const QString& k) { return m.count(k) ? m.at(k) : qint64(0); };
        EXPECT_EQ(cents("_BSALDODT_") - cents("_BSALDOCT_"), at(opening, code));
        EXPECT_EQ(cents("_OBOROTDT_"), at(debit, code));
        EXPECT_EQ(cents("_OBOROTCT_"), -at(credit, code));
        EXPECT_EQ(cents("_ESALDODT_") - cents("_ESALDOCT_"), at(closing, code));
    }
    EXPECT_EQ(rows, int(counterparties.size()));
}
