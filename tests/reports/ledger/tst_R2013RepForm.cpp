// The account turnover book's parameter form on both storages, opened by its menu command and driven
// through its controls. The suppliers' book gives hand-worked months: the opening balance of the
// first month from the totals, later months opening with the closing of the month before, the debit
// and credit turnovers by correspondent (top-level, or each account of the chain with sub-accounts
// visible), a month without entries and the total row; every account with turnover or balance gets
// its own pages when none is chosen; a wrong period and a break build nothing. The month rows of a
// seeded book equal hledger's monthly balance by correspondent tag.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/fill/uChessboardSheets.h"
#include "reports/fill/uDNReport.h"
#include "reports/ledger/uR2013RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>

#include <map>

using namespace tReports;

namespace {

// What the book's fill step was given, account by account: the caption, the used columns and the
// rows as "month|opening D/C|debit columns|ITOGD|credit columns|ITOGC|closing D/C" (non-zero cells).
struct TBookCatch
{
    QStringList Accounts;
    std::map<QString, QStringList> Used;
    std::map<QString, QStringList> Rows;
};

QString Amount(TDnDataSet& set, const QString& key)
{
    return QString::number(set.GetFieldValue(key).toDouble(), 'f', 2);
}

template <typename B>
class R2013RepForm : public TLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.ОБОРОТЫ_СЧЕТА"), QStringLiteral("ОБОРОТЫ_СЧЕТА")); }

    void PostSuppliers()
    {
        const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
        const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
        const int k3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
        TTotalsBook book;
        book.Entries = SuppliersEntries(k1, k2, k3);
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
    }

    // The form opened by the menu command "Главная книга".
    TR2013RepForm* Open()
    {
        RunReportByNumber(nullptr, 102, 0, false);
        return qobject_cast<TR2013RepForm*>(OpenReportForm());
    }

    void Choose(TR2013RepForm* form, const QString& account, const QDate& begin, const QDate& end, bool visible)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctRefChoiceFrameAcc->TakeFoundElement(account.isEmpty() ? 0 : AccountIdByCode(account));
        form->ctDBCheckBoxSSVisible->setChecked(visible);
        for (QCheckBox* box : {form->ctDBCheckBoxBSaldoD, form->ctDBCheckBoxBSaldoC, form->ctDBCheckBoxOborotD, form->ctDBCheckBoxOborotC,
                               form->ctDBCheckBoxESaldoD, form->ctDBCheckBoxESaldoC, form->ctDBCheckBoxAcOborD, form->ctDBCheckBoxAcOborC})
            box->setChecked(true);
    }

    // One run; the book's rows of each account are read while the fill step takes them.
    TBookCatch Run(TR2013RepForm* form)
    {
        TBookCatch caught;
        const QStringList sections = {QStringLiteral("Заголовок"), QStringLiteral("Шапка"),     QStringLiteral("Таблица"),
                                      QStringLiteral("СальдоДН"),  QStringLiteral("СальдоКН"),  QStringLiteral("Дебет"),
                                      QStringLiteral("ДебетИтог"), QStringLiteral("Кредит"),    QStringLiteral("КредитИтог"),
                                      QStringLiteral("СальдоДК"),  QStringLiteral("СальдоКК")};
        TDNReport::RegisterFillRoutine(QStringLiteral("FillAccountTurnovers"), [&caught](TDNReport& r) {
            if (!r.DataSet3)
                return;
            const QString account = r.ReportText1;
            caught.Accounts << account;
            const QStringList debit = r.ReportList1 ? *r.ReportList1 : QStringList();
            const QStringList credit = r.ReportList2 ? *r.ReportList2 : QStringList();
            caught.Used[account] = {debit.join(QLatin1Char(',')), credit.join(QLatin1Char(','))};
            TDnDataSet& set = *r.DataSet3;
            const int at = set.ctClientDataSet1->RecNo();
            for (; !set.ctClientDataSet1->Eof(); set.Next()) {
                if (set.GetFieldValue(QStringLiteral("_CODEACC_")).toString().trimmed() != account)
                    break;
                const bool total = set.GetFieldValue(QStringLiteral("_TYPE_")).toInt() == 1;
                QStringList cells = {total ? QStringLiteral("Итого")
                                           : QString::number(set.GetFieldValue(QStringLiteral("_MONTH_")).toInt()),
                                     Amount(set, QStringLiteral("_BSALDOD_")) + QLatin1Char('/') + Amount(set, QStringLiteral("_BSALDOC_"))};
                for (const auto& [list, prefix, itog] : {std::tuple{&debit, "D", "_ITOGD_"}, std::tuple{&credit, "C", "_ITOGC_"}}) {
                    QStringList amounts;
                    for (const QString& code : *list)
                        if (const double v = set.GetFieldValue(QStringLiteral("_") + QLatin1String(prefix) + QString(code).remove(QLatin1Char('.'))
                                                               + QLatin1Char('_')).toDouble();
                            v != 0)
                            amounts << code + QLatin1Char('=') + QString::number(v, 'f', 2);
                    cells << amounts.join(QLatin1Char(' ')) << Amount(set, QString::fromLatin1(itog));
                }
                cells << Amount(set, QStringLiteral("_ESALDOD_")) + QLatin1Char('/') + Amount(set, QStringLiteral("_ESALDOC_"));
                caught.Rows[account] << cells.join(QLatin1Char('|'));
            }
            set.ctClientDataSet1->SetRecNo(at);
            FillAccountTurnovers(r);
        }, sections, {});
        form->cmdGetReport->trigger();
        RegisterChessboardSheets();
        return caught;
    }
};
TYPED_TEST_SUITE(R2013RepForm, LedgerStorages);

}  // namespace

TYPED_TEST(R2013RepForm, MonthsOfTheSuppliersAccountByCorrespondent)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    // By hand: 60 opens February owing 300 (credit); in February it is paid 420 from 51 and moves
    // 20 between its sub-accounts, in March 120 of goods arrive, April has no entries.
    const struct
    {
        const char* Name;
        bool Visible;
        QStringList Used, Rows;
    } cases[] = {
        {"top-level correspondents", false, {"51,60", "41,60"},
         {"2|0.00/300.00|51=420.00 60=20.00|440.00|60=20.00|20.00|120.00/0.00", "3|120.00/0.00||0.00|41=120.00|120.00|0.00/0.00",
          "4|0.00/0.00||0.00||0.00|0.00/0.00", "Итого|0.00/300.00|51=420.00 60=20.00|440.00|41=120.00 60=20.00|140.00|0.00/0.00"}},
        {"sub-accounts visible", true, {"51,60,60.02", "41,60,60.01"},
         {"2|0.00/300.00|51=420.00 60=20.00 60.02=20.00|440.00|60=20.00 60.01=20.00|20.00|120.00/0.00",
          "3|120.00/0.00||0.00|41=120.00|120.00|0.00/0.00", "4|0.00/0.00||0.00||0.00|0.00/0.00",
          "Итого|0.00/300.00|51=420.00 60=20.00 60.02=20.00|440.00|41=120.00 60=20.00 60.01=20.00|140.00|0.00/0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2013RepForm* form = this->Open();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->ctBitBtnReset->isHidden());
        this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 4, 30), c.Visible);
        const TBookCatch b = this->Run(form);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(b.Accounts, QStringList{QStringLiteral("60")});
        EXPECT_EQ(b.Used.at(QStringLiteral("60")), c.Used);
        EXPECT_EQ(b.Rows.at(QStringLiteral("60")), c.Rows);
        // The report has given back what was lent to it.
        EXPECT_EQ(form->Report->DataSet3, nullptr);
        EXPECT_EQ(form->Report->ReportList1, nullptr);
        EXPECT_EQ(form->Book(), nullptr);
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QStringList book = BookRows(editor->Book(), 12);
        EXPECT_TRUE(book.value(0).contains(QStringLiteral("60"))) << book.value(0).toStdString();
        EXPECT_EQ(XlrdRows(editor->Book(), this->Forms.path(), 12), book);
        CloseReportWindows();
    }
}

// No account chosen: a book per top-level account with turnover or opening balance, in code order;
// an entry between two accounts is on the debit side of one book and the credit side of the other.
TYPED_TEST(R2013RepForm, EveryAccountConcernedGetsItsOwnBook)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    TR2013RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    // From 15 March to 10 February of the next year: twelve months (March to December, January,
    // February) and the total; every entry falls before the period, so only balances move on.
    this->Choose(form, QString(), QDate(2024, 3, 15), QDate(2025, 2, 10), false);
    TBookCatch b = this->Run(form);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(b.Accounts, (QStringList{"41", "51", "60"}));
    EXPECT_EQ(b.Rows.at(QStringLiteral("41")).size(), 13);
    EXPECT_EQ(b.Rows.at(QStringLiteral("41")).value(11), QStringLiteral("2|420.00/0.00||0.00||0.00|420.00/0.00"));
    EXPECT_EQ(b.Rows.at(QStringLiteral("41")).last(), QStringLiteral("Итого|420.00/0.00||0.00||0.00|420.00/0.00"));
    EXPECT_EQ(b.Rows.at(QStringLiteral("41")).first(), QStringLiteral("3|420.00/0.00||0.00||0.00|420.00/0.00"));
    // 51 is active: paying 420 out of nothing leaves it at -420 on the debit side.
    EXPECT_EQ(b.Rows.at(QStringLiteral("51")).first(), QStringLiteral("3|-420.00/0.00||0.00||0.00|-420.00/0.00"));
    CloseReportWindows();

    // A wrong period: nothing built.
    form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("60"), QDate(2024, 3, 31), QDate(2024, 1, 1), false);
    b = this->Run(form);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_TRUE(b.Accounts.isEmpty());
    // Ctrl+C while the run walks.
    this->Choose(form, QStringLiteral("60"), QDate(2024, 1, 1), QDate(2024, 3, 31), false);
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    b = this->Run(form);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_TRUE(b.Accounts.isEmpty());
    EXPECT_EQ(form->Report->DataSet3, nullptr);
}

// A seeded year: each month row's correspondent cells of the book of 60 are hledger's monthly
// balance of the postings of 60 tagged with that correspondent (its top-level account), each side
// apart.
TYPED_TEST(R2013RepForm, MonthRowsOfASeededBookEqualHledgersMonthlyBalanceByCorrespondent)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    TTotalsBook book;
    QRandomGenerator random(20241218);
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
    // "month|D or C|correspondent" -> kopecks.
    std::map<QString, qint64> expected;
    for (const char* top : {"41", "51", "60", "76"})
        for (const bool debit : {true, false}) {
            QProcess p;
            RunInUtf8Locale(p);
            p.start(QStringLiteral("hledger"),
                    {QStringLiteral("-f"), file, QStringLiteral("balance"), QStringLiteral("^60\\."), QStringLiteral("--monthly"),
                     QStringLiteral("tag:corr=^%1(\\..*)?$").arg(QLatin1String(top)), debit ? QStringLiteral("amt:>0") : QStringLiteral("amt:<0"),
                     QStringLiteral("-b"), begin.toString(Qt::ISODate), QStringLiteral("-e"), end.addDays(1).toString(Qt::ISODate),
                     QStringLiteral("cur:^RUB$"), QStringLiteral("-O"), QStringLiteral("csv")});
            ASSERT_TRUE(p.waitForFinished(60000));
            const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const QStringList months = SplitCsvLine(lines.value(0));
            for (int i = 1; i < lines.size(); ++i) {
                const QStringList cells = SplitCsvLine(lines[i]);
                if (cells.value(0) != QLatin1String("total"))
                    continue;
                for (int m = 1; m < cells.size(); ++m)
                    if (const qint64 v = HledgerCents(cells[m]); v != 0)
                        expected[QString::number(QDate::fromString(months.value(m).left(7) + QStringLiteral("-01"), Qt::ISODate).month())
                                 + (debit ? QStringLiteral("|D|") : QStringLiteral("|C|")) + QLatin1String(top)] = debit ? v : -v;
            }
        }
    ASSERT_FALSE(expected.empty());
    TR2013RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("60"), begin, end, false);
    const TBookCatch b = this->Run(form);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    std::map<QString, qint64> cells;
    for (const QString& row : b.Rows.at(QStringLiteral("60"))) {
        const QStringList parts = row.split(QLatin1Char('|'));
        if (parts[0] == QStringLiteral("Итого"))
            continue;
        for (const auto& [index, side] : {std::pair{2, "D"}, std::pair{4, "C"}})
            for (const QString& cell : parts.value(index).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                cells[parts[0] + QLatin1Char('|') + QLatin1String(side) + QLatin1Char('|') + cell.section(QLatin1Char('='), 0, 0)] =
                    qRound64(cell.section(QLatin1Char('='), 1).toDouble() * 100);
    }
    EXPECT_EQ(cells, expected);
}
