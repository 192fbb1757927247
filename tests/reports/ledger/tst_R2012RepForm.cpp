// The chessboard sheet's parameter form on both storages, opened by its menu command and driven
// through its controls. The suppliers' book gives a hand-worked matrix with and without sub-accounts
// (parents' cells include their sub-accounts, the row "Кред.Обороты" holds the credit turnovers);
// entries of an off-balance account stay out; a period without entries builds an empty matrix;
// a wrong period and a break build nothing. The cells of a seeded book equal hledger's pair sums.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/ledger/uR2012RepForm.h"
#include "reports/fill/uChessboardSheets.h"
#include "reports/fill/uDNReport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>

#include <map>

using namespace tReports;

namespace {

// The matrix a run lent to the report, caught while the report builds: each row as
// "code|C..=amount ...|ITOG" with the non-zero cells, the credit-turnover row by its label.
struct TMatrixCatch
{
    QStringList Rows;
    QStringList Columns;
    bool Lent = false;
};

template <typename B>
class R2012RepForm : public TLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("ШАХМАТКА")); }

    void PostSuppliers(std::vector<TBookEntry> more = {})
    {
        const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
        const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
        const int k3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
        TTotalsBook book;
        book.Entries = SuppliersEntries(k1, k2, k3);
        book.Entries.insert(book.Entries.end(), more.begin(), more.end());
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
    }

    // The form opened by the menu command "Шахматка".
    TR2012RepForm* Open()
    {
        RunReportByNumber(nullptr, 103, 0, false);
        return qobject_cast<TR2012RepForm*>(OpenReportForm());
    }

    void Choose(TR2012RepForm* form, const QDate& begin, const QDate& end, bool visible)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBCheckBoxSSVisible->setChecked(visible);
    }

    // One run; the matrix is read from the report's third set while the book is built.
    TMatrixCatch Run(TR2012RepForm* form)
    {
        TMatrixCatch caught;
        // The sheet's fill routine, caught before it fills.
        QStringList sections = {QStringLiteral("Заголовок1"), QStringLiteral("Шапка1"), QStringLiteral("Таблица1"),
                                QStringLiteral("Заголовок2"), QStringLiteral("Шапка2"), QStringLiteral("Таблица2"),
                                QStringLiteral("Счет")};
        for (int n = 1; n <= 10; ++n)
            sections << QStringLiteral("Секция_") + QString::number(n);
        TDNReport::RegisterFillRoutine(QStringLiteral("FillChessboardSheet"), [&caught](TDNReport& r) {
            if (!r.DataSet3)
                return;
            caught.Lent = true;
            if (r.ReportList1)
                caught.Columns = *r.ReportList1;
            TDnDataSet& m = *r.DataSet3;
            for (m.First(); !m.ctClientDataSet1->Eof(); m.Next()) {
                QStringList cells;
                const bool credit = m.GetFieldValue(QStringLiteral("_TYPE_")).toInt() == 1;
                cells << (credit ? m.GetFieldValue(QStringLiteral("_BCODEACC_")).toString().trimmed()
                                 : m.GetFieldValue(QStringLiteral("_CODEACC_")).toString().trimmed());
                QStringList amounts;
                for (const QString& code : caught.Columns)
                    if (const double v = m.GetFieldValue(QLatin1Char('_') + TR2012RepForm::MatrixColumnName(code)).toDouble(); v != 0)
                        amounts << code + QLatin1Char('=') + QString::number(v, 'f', 2);
                cells << amounts.join(QLatin1Char(' '))
                      << QString::number(m.GetFieldValue(QStringLiteral("_ITOG_")).toDouble(), 'f', 2);
                caught.Rows << cells.join(QLatin1Char('|'));
            }
            FillChessboardSheet(r);
        }, sections, {QStringLiteral("Страница")});
        form->cmdGetReport->trigger();
        RegisterChessboardSheets();
        caught.Rows.sort();
        return caught;
    }
};
TYPED_TEST_SUITE(R2012RepForm, LedgerStorages);

}  // namespace

TYPED_TEST(R2012RepForm, MatrixOfTheQuarterWithAndWithoutSubAccounts)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    // 01 is off-balance: its entry stays out of every cell and total.
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers({Entry(QDate(2024, 2, 12), QStringLiteral("01"), QStringLiteral("51"), 999)}));
    // By hand over the first quarter: 41 gets 300 + 70 from 60.01 and 50 from 60.02; 60.01 gets
    // 300 from 51 and 20 from 60.02; 60.02 gets 120 from 51. All pairs: 860.
    const struct
    {
        const char* Name;
        bool Visible;
        QStringList Columns, Rows;
    } cases[] = {
        {"top-level accounts", false, {"51", "60"}, {"41|60=420.00|420.00", "60|51=420.00 60=20.00|440.00", "Кред.Обороты|51=420.00 60=440.00|860.00"}},
        {"sub-accounts visible", true, {"51", "60", "60.01", "60.02"},
         {"41|60=420.00 60.01=370.00 60.02=50.00|420.00", "60.01|51=300.00 60=20.00 60.02=20.00|320.00", "60.02|51=120.00|120.00",
          "60|51=420.00 60=20.00 60.02=20.00|440.00", "Кред.Обороты|51=420.00 60=440.00 60.01=370.00 60.02=70.00|860.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2012RepForm* form = this->Open();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->ctBitBtnReset->isHidden());
        this->Choose(form, QDate(2024, 1, 1), QDate(2024, 3, 31), c.Visible);
        const TMatrixCatch m = this->Run(form);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        ASSERT_TRUE(m.Lent);
        EXPECT_EQ(m.Columns, c.Columns);
        EXPECT_EQ(m.Rows, c.Rows);
        // The report has given back what was lent to it.
        EXPECT_EQ(form->Report->DataSet3, nullptr);
        EXPECT_EQ(form->Report->ReportList1, nullptr);
        EXPECT_EQ(form->Matrix(), nullptr);
        // The pair table: one row per pair of accounts.
        EXPECT_EQ(form->ReportTable->RecordCount(), 5);
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QStringList book = BookRows(editor->Book(), 8);
        EXPECT_EQ(XlrdRows(editor->Book(), this->Forms.path(), 8), book);
        // The credit turnovers' row is labelled on the sheet.
        EXPECT_TRUE(book.contains(c.Visible ? QStringLiteral("|Кред.Обороты|420.00|440.00|370.00|70.00|860.00")
                                            : QStringLiteral("|Кред.Обороты|420.00|440.00|860.00")))
            << book.join(QLatin1Char('\n')).toStdString();
        CloseReportWindows();
    }
}

TYPED_TEST(R2012RepForm, APeriodWithoutEntriesAWrongPeriodAndABreak)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    TR2012RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    // No entries: an empty matrix with no account columns, and a book.
    this->Choose(form, QDate(2024, 6, 1), QDate(2024, 6, 30), true);
    TMatrixCatch m = this->Run(form);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_TRUE(m.Lent);
    EXPECT_TRUE(m.Columns.isEmpty());
    EXPECT_TRUE(m.Rows.isEmpty());
    EXPECT_NE(form->Report->LastEditor.data(), nullptr);
    CloseReportWindows();
    // A period ending before it begins: the record is saved, nothing is built.
    form = this->Open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctDBCheckBoxSSVisible->isChecked());
    this->Choose(form, QDate(2024, 3, 31), QDate(2024, 1, 1), false);
    m = this->Run(form);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_FALSE(m.Lent);
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // Ctrl+C while the run walks.
    this->Choose(form, QDate(2024, 1, 1), QDate(2024, 3, 31), false);
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    m = this->Run(form);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    EXPECT_EQ(form->Report->DataSet3, nullptr);
    EXPECT_EQ(form->Matrix(), nullptr);
}

// A seeded year between top-level and sub-accounts: every cell of the top-level matrix is hledger's
// sum of the debit postings of the row's account tagged with a correspondent under the column's
// account, and the credit-turnover row is the sum of its column.
TYPED_TEST(R2012RepForm, CellsOfASeededBookEqualHledgersPairSums)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    TTotalsBook book;
    QRandomGenerator random(20241217);
    const QStringList accounts = {QStringLiteral("60.01"), QStringLiteral("60.02"), QStringLiteral("51"), QStringLiteral("41"),
                                  QStringLiteral("76"), QStringLiteral("80")};
    for (int i = 0; i < 300; ++i) {
        const QString debit = accounts[random.bounded(accounts.size())];
        const QString credit = accounts[random.bounded(accounts.size())];
        const double amount = double(1 + random.bounded(2000000)) / 100;
        book.Entries.push_back(Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), debit, credit, amount));
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/book.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    const QStringList tops = {QStringLiteral("41"), QStringLiteral("51"), QStringLiteral("60"), QStringLiteral("76"), QStringLiteral("80")};
    std::map<QString, qint64> expected, credits;
    qint64 all = 0;
    for (const QString& d : tops)
        for (const QString& c : tops) {
            const auto rows = HledgerCsv({QStringLiteral("-f"), file, QStringLiteral("balance"), QStringLiteral("^%1(\\.|$)").arg(d),
                                          QStringLiteral("tag:corr=^%1(\\..*)?$").arg(c), QStringLiteral("amt:>0"), QStringLiteral("cur:^RUB$"),
                                          QStringLiteral("-b"), begin.toString(Qt::ISODate), QStringLiteral("-e"),
                                          end.addDays(1).toString(Qt::ISODate)});
            for (const QStringList& row : rows)
                if (row.value(0) == QLatin1String("total"))
                    if (const qint64 v = HledgerCents(row.value(1)); v != 0) {
                        expected[d + QLatin1Char('|') + c] = v;
                        credits[c] += v;
                        all += v;
                    }
        }
    ASSERT_FALSE(expected.empty());
    TR2012RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, begin, end, false);
    const TMatrixCatch m = this->Run(form);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    std::map<QString, qint64> cells, creditRow;
    qint64 total = -1;
    for (const QString& row : m.Rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        for (const QString& cell : parts.value(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString code = cell.section(QLatin1Char('='), 0, 0);
            const qint64 v = qRound64(cell.section(QLatin1Char('='), 1).toDouble() * 100);
            if (parts[0] == QStringLiteral("Кред.Обороты"))
                creditRow[code] = v;
            else
                cells[parts[0] + QLatin1Char('|') + code] = v;
        }
        if (parts[0] == QStringLiteral("Кред.Обороты"))
            total = qRound64(parts.value(2).toDouble() * 100);
    }
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(creditRow, credits);
    EXPECT_EQ(total, all);
}
