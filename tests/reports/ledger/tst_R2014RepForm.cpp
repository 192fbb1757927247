// The account analysis by dates's parameter form on both storages, opened by its menu command and
// driven through its controls. The suppliers' book gives hand-worked days: the opening balance, a
// line per correspondent (its top-level account, or by sub-accounts each account of its chain), the
// day's turnover and closing balance; an entry between two sub-accounts on both sides; a period
// without entries gets its three rows; "По валюте" with a currency restricts the balance and the
// entries to it. A wrong period and a break build nothing. The lines of a seeded book equal
// hledger's daily balance by correspondent tag.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/ledger/uR2014RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>

#include <map>

using namespace tReports;

namespace {

// The rows in the report's order: date, kind, correspondent, debit and credit (with currency
// amounts when asked).
QStringList DayRows(TDnDataSet& t, bool currency = false)
{
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const int type = t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed().toInt();
        QStringList cells = {t.GetFieldValue(QStringLiteral("_DATE_")).toDate().toString(QStringLiteral("dd.MM")), QString::number(type),
                             t.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed()};
        for (const char* key : {"_SUMDT_", "_SUMCT_"})
            cells << QString::number(t.GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', 2);
        // A correspondent line keeps its currency amounts apart from a balance or turnover row's.
        const QStringList keys = type == 1 ? QStringList{QStringLiteral("_SUMCURDT_"), QStringLiteral("_SUMCURCT_")}
                                           : QStringList{QStringLiteral("_SUMDTCUR_"), QStringLiteral("_SUMCTCUR_")};
        if (currency)
            for (const QString& key : keys)
                cells << QString::number(t.GetFieldValue(key).toDouble(), 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

template <typename B>
class R2014RepForm : public TLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ"), QStringLiteral("АНАЛИЗ_ПО_ДАТАМ")); }

    void PostSuppliers()
    {
        const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
        const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
        const int k3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
        TTotalsBook book;
        book.Entries = SuppliersEntries(k1, k2, k3);
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
    }

    // The form opened by the menu command "Анализ счета по датам".
    TR2014RepForm* Open()
    {
        RunReportByNumber(nullptr, 202, 0, false);
        return qobject_cast<TR2014RepForm*>(OpenReportForm());
    }

    void Choose(TR2014RepForm* form, const QString& account, const QDate& begin, const QDate& end, bool bySubAccounts = false)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(account));
        form->ApplicationEvents1Idle();
        form->ctDBCheckBoxIsSubSh->setChecked(bySubAccounts);
    }

    TR2014RepForm* Run(const QString& account, const QDate& begin, const QDate& end, bool bySubAccounts = false)
    {
        TR2014RepForm* form = Open();
        if (!form)
            return nullptr;
        Choose(form, account, begin, end, bySubAccounts);
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2014RepForm, LedgerStorages);

}  // namespace

TYPED_TEST(R2014RepForm, DaysWithTheirCorrespondentsAsTheOptionsSay)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    // By hand: 60 is active-passive; 300 owed opens the period on the credit side. On 10.02 the
    // advance moved between the sub-accounts is a line on both sides.
    const struct
    {
        const char* Name;
        QDate Begin, End;
        bool BySubAccounts;
        QStringList Rows;
    } cases[] = {
        {"top-level correspondents", QDate(2024, 2, 1), QDate(2024, 3, 31), false,
         {"05.02|0||0.00|300.00", "05.02|1|51|300.00|0.00", "05.02|2||300.00|0.00", "05.02|3||0.00|0.00",
          "10.02|0||0.00|0.00", "10.02|1|51|120.00|0.00", "10.02|1|60|20.00|20.00", "10.02|2||140.00|20.00", "10.02|3||120.00|0.00",
          "01.03|0||120.00|0.00", "01.03|1|41|0.00|50.00", "01.03|2||0.00|50.00", "01.03|3||70.00|0.00",
          "03.03|0||70.00|0.00", "03.03|1|41|0.00|70.00", "03.03|2||0.00|70.00", "03.03|3||0.00|0.00"}},
        {"by sub-accounts", QDate(2024, 2, 10), QDate(2024, 2, 10), true,
         {"10.02|0||0.00|0.00", "10.02|1|51|120.00|0.00", "10.02|1|60|20.00|20.00", "10.02|1|60.01|0.00|20.00",
          "10.02|1|60.02|20.00|0.00", "10.02|2||140.00|20.00", "10.02|3||120.00|0.00"}},
        // no entries: the period's three rows
        {"a period without entries", QDate(2024, 6, 1), QDate(2024, 6, 30), false,
         {"01.06|0||0.00|0.00", "30.06|2||0.00|0.00", "30.06|3||0.00|0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2014RepForm* form = this->Run(QStringLiteral("60"), c.Begin, c.End, c.BySubAccounts);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(DayRows(*form->ReportTable), c.Rows);
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QStringList book = BookRows(editor->Book(), 4);
        EXPECT_TRUE(book.value(0).startsWith(QStringLiteral("Анализ счета 60 по датам"))) << book.value(0).toStdString();
        EXPECT_EQ(XlrdRows(editor->Book(), this->Forms.path(), 4), book);
        CloseReportWindows();
    }
}

// "По валюте" with a currency chosen: the opening balance and the entries of that currency alone,
// with their currency amounts; the roubles moved on the account without a currency are left out.
TYPED_TEST(R2014RepForm, ACurrencyChosenRestrictsTheBalanceAndTheEntries)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int rouble = this->AddElement(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("643"), QStringLiteral("Рубль"));
    const int dollar = this->AddElement(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("840"), QStringLiteral("Доллар США"));
    this->Shell.General[QStringLiteral("_IDCUR_")] = QString::number(rouble);
    TTotalsBook book;
    TBookEntry january = Entry(QDate(2024, 1, 20), QStringLiteral("52"), QStringLiteral("51"), 4400);
    january.Currency = dollar;
    january.AmountCur = MoneyOf(50.0);
    TBookEntry bought = Entry(QDate(2024, 2, 10), QStringLiteral("52"), QStringLiteral("51"), 9000);
    bought.Currency = dollar;
    bought.AmountCur = MoneyOf(100.0);
    TBookEntry sold = Entry(QDate(2024, 2, 20), QStringLiteral("51"), QStringLiteral("52"), 4500);
    sold.Currency = dollar;
    sold.AmountCur = MoneyOf(50.0);
    book.Entries = {january, bought, Entry(QDate(2024, 2, 11), QStringLiteral("52"), QStringLiteral("76"), 500), sold};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2014RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    // Not a currency account: no "По валюте".
    this->Choose(form, QStringLiteral("51"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_FALSE(form->ctDBCheckBoxIsCur->isEnabled());
    this->Choose(form, QStringLiteral("52"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(form->ctDBCheckBoxIsCur->isEnabled());
    EXPECT_FALSE(form->ctEnumChoiceFrameCur->isEnabled());
    form->ctDBCheckBoxIsCur->click();
    EXPECT_TRUE(form->ctEnumChoiceFrameCur->isEnabled());
    form->ctEnumChoiceFrameCur->TakeFoundElement(dollar);
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(DayRows(*form->ReportTable, true),
              (QStringList{"10.02|0||4400.00|0.00|50.00|0.00", "10.02|1|51|9000.00|0.00|100.00|0.00", "10.02|2||9000.00|0.00|100.00|0.00",
                           "10.02|3||13400.00|0.00|150.00|0.00", "20.02|0||13400.00|0.00|150.00|0.00",
                           "20.02|1|51|0.00|4500.00|0.00|50.00", "20.02|2||0.00|4500.00|0.00|50.00",
                           "20.02|3||8900.00|0.00|100.00|0.00"}));
    CloseReportWindows();
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));
}

TYPED_TEST(R2014RepForm, ReportWaitsForAnAccountAndAWrongPeriodOrABreakBuildsNothing)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    TR2014RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    // A period ending before it begins.
    this->Choose(form, QStringLiteral("60"), QDate(2024, 3, 31), QDate(2024, 2, 1));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // Ctrl+C while the run walks.
    this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // The period is kept for the next time.
    form->ctDBEditBDate->setText(QStringLiteral("01.04.2024"));
    form->ctDBEditEDate->setText(QStringLiteral("30.06.2024"));
    CloseReportWindows();
    form = this->Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.04.2024"));
    EXPECT_EQ(form->ctDBEditEDate->text(), QStringLiteral("30.06.2024"));
}

// A seeded year of the suppliers' sub-accounts against others and each other: every correspondent
// line of the analysis of 60 for a half-year is hledger's daily balance of the postings of 60
// pivoted by their correspondent (taken to its top-level account), each side apart.
TYPED_TEST(R2014RepForm, DayLinesOfASeededBookEqualHledgersDailyBalanceByCorrespondent)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    TTotalsBook book;
    QRandomGenerator random(20241220);
    const QStringList accounts = {QStringLiteral("60.01"), QStringLiteral("60.02"), QStringLiteral("51"), QStringLiteral("41"),
                                  QStringLiteral("76")};
    for (int i = 0; i < 300; ++i) {
        const QString own = accounts[random.bounded(2)];
        const QString other = accounts[random.bounded(accounts.size())];
        const double amount = double(1 + random.bounded(2000000)) / 100;
        const QDate date = QDate(2024, 1, 1).addDays(random.bounded(366));
        book.Entries.push_back(random.bounded(2) ? Entry(date, own, other, amount) : Entry(date, other, own, amount));
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/book.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    // hledger: "dd.MM|correspondent's top-level account" -> kopecks of one side: the daily balance
    // of the postings of 60 tagged with each correspondent (its top-level account and below).
    auto daily = [&](bool debit) {
        std::map<QString, qint64> sums;
        for (const char* top : {"41", "51", "60", "76"}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("hledger"),
                    {QStringLiteral("-f"), file, QStringLiteral("balance"), QStringLiteral("^60\\."), QStringLiteral("--daily"),
                     QStringLiteral("tag:corr=^%1(\\..*)?$").arg(QLatin1String(top)), debit ? QStringLiteral("amt:>0") : QStringLiteral("amt:<0"),
                     QStringLiteral("-b"), begin.toString(Qt::ISODate), QStringLiteral("-e"), end.addDays(1).toString(Qt::ISODate),
                     QStringLiteral("cur:^RUB$"), QStringLiteral("-O"), QStringLiteral("csv")});
            if (!p.waitForFinished(600000) || p.exitCode() != 0) {
                ADD_FAILURE() << p.readAllStandardError().toStdString();
                return sums;
            }
            const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const QStringList days = SplitCsvLine(lines.value(0));
            for (int i = 1; i < lines.size(); ++i) {
                const QStringList cells = SplitCsvLine(lines[i]);
                if (cells.value(0) != QLatin1String("total"))
                    continue;
                for (int d = 1; d < cells.size(); ++d)
                    if (const qint64 v = HledgerCents(cells[d]); v != 0)
                        sums[QDate::fromString(days.value(d), Qt::ISODate).toString(QStringLiteral("dd.MM")) + QLatin1Char('|')
                             + QLatin1String(top)] = debit ? v : -v;
            }
        }
        return sums;
    };
    const std::map<QString, qint64> debits = daily(true), credits = daily(false);
    ASSERT_FALSE(debits.empty());
    TR2014RepForm* form = this->Run(QStringLiteral("60"), begin, end);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    std::map<QString, qint64> lineDebits, lineCredits;
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        if (t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed() != QStringLiteral("1"))
            continue;
        const QString key = t.GetFieldValue(QStringLiteral("_DATE_")).toDate().toString(QStringLiteral("dd.MM")) + QLatin1Char('|')
                            + t.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        if (const qint64 v = qRound64(t.GetFieldValue(QStringLiteral("_SUMDT_")).toDouble() * 100))
            lineDebits[key] = v;
        if (const qint64 v = qRound64(t.GetFieldValue(QStringLiteral("_SUMCT_")).toDouble() * 100))
            lineCredits[key] = v;
    }
    EXPECT_EQ(lineDebits, debits);
    EXPECT_EQ(lineCredits, credits);
}
