// The rebuild of the stored bookkeeping totals through its window on both storages: after a rebuild
// of a year every account's monthly turnovers and opening balance equal hledger over the posted
// entries, and the rows equal those of entry-by-entry posting; a second run changes nothing; a
// rebuild of some months leaves the others as stored (a range inside months is widened to them);
// a failed or broken run leaves the register as it was; an entry on a group account is named and
// left out; the refusals before a run untick their option.

#include "tProcessingFixture.h"
#include "tPostingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "service/processing/uCheckBTotals.h"
#include "service/processing/uCheckBTotalsForm.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace tProcessingFixture;

namespace tCheckBTotals {


// (account id, month 0 = opening balance, 1..12) -> net amount, ten-thousandths.
using TByMonth = std::map<std::pair<int, int>, qint64>;

// hledger over the posted entries: the balance of each account before the year (month 0) and its
// net turnover in each month of the year.
TByMonth HledgerByMonth(const QString& folder, int year, QString* error)
{
    // The journal is written from the posted entries themselves, not from the register, so
    // hledger's figures are independent of the totals under test.
    const QString journal = tPostingFixture::WritePostedJournal(folder);
    TByMonth result;
    // Runs one hledger report and hands its account lines to the callback, already split and
    // without quotes. A program that does not start, takes over a minute or ends with a code other
    // than 0 leaves its text in *error and gives no rows, so the caller must look at the error
    // before using the result.
    auto run = [&](const QStringList& args, const std::function<void(const QList<QByteArray>&)>& row) {
        QProcess p;
        p.start(QStringLiteral("hledger"), QStringList{QStringLiteral("-f"), journal} + args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            *error = QStringLiteral("hledger: ") + QString::fromUtf8(p.readAllStandardError());
            return;
        }
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            QList<QByteArray> cells = line.split(',');
            // Account names in the journal begin with A followed by the account's id, and the csv
            // output quotes them. Anything else, such as the heading and the total, is skipped.
            if (cells.size() < 2 || !cells[0].startsWith("\"A"))
                continue;
            for (QByteArray& c : cells)
                c.replace('"', "");
            row(cells);
        }
    };
    // hledger's end date is exclusive. For 2024 the opening balance takes everything before
    // 2024-01-01, and the turnovers run up to but not including 2025-01-01.
    const QString from = QStringLiteral("%1-01-01").arg(year), to = QStringLiteral("%1-01-01").arg(year + 1);
    run({QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("-O"), QStringLiteral("csv"), QStringLiteral("-e"), from},
        [&](const QList<QByteArray>& c) {
            // Zero balances are not stored, as in RegisterByMonth. For "A15" the key is account
            // 15, month 0.
            if (const qint64 v = MoneyOf(c[1].toDouble()))
                result[{c[0].mid(1).toInt(), 0}] += v;
        });
    run({QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("-M"), QStringLiteral("-O"), QStringLiteral("csv"),
         QStringLiteral("-b"), from, QStringLiteral("-e"), to},
        [&](const QList<QByteArray>& c) {
            // Cell 0 is the account, so cell m is taken as month m. The upper bound leaves out any
            // columns after December.
            for (int m = 1; m < c.size() && m <= 12; ++m)
                if (const qint64 v = MoneyOf(c[m].toDouble()))
                    result[{c[0].mid(1).toInt(), m}] += v;
        });
    return result;
}

// The amount rows of the register for the year, the same way.
TByMonth RegisterByMonth(int year)
{
    TByMonth result;
    EachRow(year, [&](const TRegisterFields& f) {
        if (TotalsFields::Text(f.Type) != QStringLiteral("С"))
            return;
        const int acc = TotalsFields::Int(f.IdAcc);
        // Adds up, because one account can have several rows that differ in their analytics, while
        // hledger knows the account alone.
        result[{acc, 0}] += TotalsFields::Money(f.SaldoB);
        // The arrays count months from 0 and the map from 1: ObDt[0] is January, stored under
        // month 1. Debit less credit gives the same sign as hledger's net amount.
        for (int m = 0; m < 12; ++m)
            result[{acc, m + 1}] += TotalsFields::Money(f.ObDt[m]) - TotalsFields::Money(f.ObCt[m]);
    });
    // The additions above create a key even when the amount is 0, so such keys are removed to
    // match hledger's side. erase returns the next iterator, which keeps the loop valid after a
    // removal.
    for (auto it = result.begin(); it != result.end();)
        it = it->second == 0 ? result.erase(it) : std::next(it);
    return result;
}

// Joins both maps by account and month and lists the pairs that differ; no lines means agreement.
// A key present on one side only is compared with 0, so an account missing from the register is
// reported too. Amounts are in ten-thousandths: 11 appears as 110000.
QString Differences(const TByMonth& hledger, const TByMonth& totals)
{
    std::map<std::pair<int, int>, std::pair<qint64, qint64>> all;
    for (const auto& [k, v] : hledger)
        all[k].first = v;
    for (const auto& [k, v] : totals)
        all[k].second = v;
    QStringList lines;
    for (const auto& [k, v] : all)
        if (v.first != v.second)
            lines << QStringLiteral("A%1 month %2: hledger %3 totals %4").arg(k.first).arg(k.second).arg(v.first).arg(v.second);
    return lines.join(QLatin1Char('\n'));
}

// The rows of the year that are not empty.
QStringList Rows(int year)
{
    QStringList rows;
    EachRow(year, [&](const TRegisterFields& f) {
        // Debit and credit are tested separately, so a row whose turnovers cancel out is still
        // kept. Only a row with no opening balance and no turnover in any month counts as empty.
        bool empty = TotalsFields::Money(f.SaldoB) == 0;
        for (int m = 0; m < 12; ++m)
            empty = empty && TotalsFields::Money(f.ObDt[m]) == 0 && TotalsFields::Money(f.ObCt[m]) == 0;
        if (!empty)
            rows << RowText(f, false);
    });
    // A rebuild may store the rows in another order than posting did, so the order is taken out of
    // the comparison.
    rows.sort();
    return rows;
}

// The tests of one storage share the documents that SetUp writes once, and they pass the register
// on to one another. A test that spoils the register therefore has to end with it in agreement
// with hledger again, usually by a whole-year rebuild that also carries the opening balance.
template <typename T>
class CheckBTotals : public TProcessingSuite<T::value>
{
public:
    void SetUp() override
    {
        TProcessingSuite<T::value>::SetUp();
        // Set for each test, because TearDown empties it. It covers both years: the documents of
        // 2023 make the opening balances of 2024.
        this->SetRange(QDate(2023, 1, 1), QDate(2024, 12, 31));
        // A static inside a class template exists once per instantiation, so the documents are
        // written once for each storage.
        static bool written = false;
        if (written)
            return;
        // Set before the writing, so that a failure halfway does not make the next test write the
        // documents a second time.
        written = true;
        const int op = this->Host().AddRowEntryOperation(QString::fromUtf8(kKind), QStringLiteral("Пересчет итогов"),
                                                         QStringLiteral("ДОК.СУМ."));
        const int e = this->Entity;
        // The first two documents add to the 2024 opening balances: 10.01 gets 100 - 12.5 = 87.5,
        // 41.01 gets 40 + 12.5 = 52.5 and 60.01 gets -140. И6 falls on the last day of March with
        // an amount of 0.01, which tests both the month's edge and the rounding.
        const QList<int> docs{
            WriteDocument(e, op, QStringLiteral("И1"), QDate(2023, 11, 10), {{100, "10.01", "60.01"}, {40, "41.01", "60.01"}}),
            WriteDocument(e, op, QStringLiteral("И2"), QDate(2023, 12, 1), {{12.5, "41.01", "10.01"}}),
            WriteDocument(e, op, QStringLiteral("И3"), QDate(2024, 1, 15), {{100, "10.01", "60.01"}}),
            WriteDocument(e, op, QStringLiteral("И4"), QDate(2024, 2, 10), {{20.5, "41.01", "60.01"}, {7.25, "10.01", "60.01"}}),
            WriteDocument(e, op, QStringLiteral("И5"), QDate(2024, 3, 5), {{50, "10.01", "60.01"}}),
            WriteDocument(e, op, QStringLiteral("И6"), QDate(2024, 3, 31), {{0.01, "60.01", "10.01"}}),
            WriteDocument(e, op, QStringLiteral("И7"), QDate(2024, 4, 20), {{30, "41.01", "10.01"}})};
        for (int d : docs)
            ASSERT_TRUE(PostDocument(d, true));
        GroupDocument = docs[4];
    }
    void TearDown() override
    {
        this->SetRange(QDate(), QDate());
        // The hook is static and may refer to locals of a test that an ASSERT_ left early, so it
        // is dropped here in any case.
        TCheckBTotals::StepHook = nullptr;
        TProcessingSuite<T::value>::TearDown();
    }
    // The id of И5, the document of 5 March 2024. Static, because the documents are written by the
    // first test's SetUp and the id is needed in a later one.
    static inline int GroupDocument = 0;

    std::unique_ptr<TCheckBTotalsForm> Window(const QString& begin, const QString& end)
    {
        auto form = std::make_unique<TCheckBTotalsForm>();
        form->ctInitDateStringFrameBDate->ctMaskEdit->setText(begin);
        form->ctInitDateStringFrameEDate->ctMaskEdit->setText(end);
        return form;
    }
    QStringList Run(TCheckBTotalsForm& form, std::initializer_list<int> answers = {IDOK}) { return RunAnswering(form, answers); }
    QString AgainstHledger(int year)
    {
        QTemporaryDir dir;
        QString error;
        const TByMonth hledger = HledgerByMonth(dir.path(), year, &error);
        // The error text is returned in place of the differences, so a failed hledger run fails
        // the test and is not taken for agreement.
        if (!error.isEmpty())
            return error;
        return Differences(hledger, RegisterByMonth(year));
    }
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(CheckBTotals, Storages);

TYPED_TEST(CheckBTotals, AYearRebuiltEqualsHledgerAndEntryByEntryPostingAndASecondRunChangesNothing)
{
    const QStringList posted = Rows(2024);
    ASSERT_FALSE(posted.isEmpty());
    // The register must agree before it is spoilt; otherwise the agreement after the rebuild could
    // not be credited to the rebuild alone.
    ASSERT_EQ(this->AgainstHledger(2024), QString());
    Spoil(Account("10.01"), 2024, 2, 999);
    // July has no entries among the test's documents, so this turnover has to be removed by the
    // rebuild and not merely recalculated.
    Spoil(Account("60.01"), 2024, 7, -3.5);
    // Proves that the spoiling is visible to the comparison, without which the checks after the
    // run would mean little.
    ASSERT_NE(this->AgainstHledger(2024), QString());

    auto form = this->Window(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    form->ctCheckIsSetSaldo->setChecked(true);
    form->ctCheckIsDouble->setChecked(true);
    form->ctCheckIsObKOSGU->setChecked(true);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Пересчет бухгалтерских итогов произведен!")});
    EXPECT_EQ(this->AgainstHledger(2024), QString());
    EXPECT_EQ(Rows(2024), posted);
    // Two rows were spoilt, one by each call above, so exactly two are changed and the sound ones
    // are not written again.
    EXPECT_EQ(form->ctLabelModify->text(), QStringLiteral("Изменено: [2]"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form->ctCheckListBox->item(i)->checkState(), Qt::Checked) << i;
    // The window after a finished rebuild, for the record.
    if (const QString shot = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !shot.isEmpty() && !TypeParam::value)
        form->grab().save(QDir(shot).filePath(QStringLiteral("totals_rebuild.png")));

    // Nothing left to change.
    const QStringList rebuilt = AllRows(2024);
    // The same window with the same options runs again over a register already in order, so the
    // counter must fall back to 0.
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Пересчет бухгалтерских итогов произведен!")});
    EXPECT_EQ(form->ctLabelModify->text(), QStringLiteral("Изменено: [0]"));
    EXPECT_EQ(AllRows(2024), rebuilt);
}

TYPED_TEST(CheckBTotals, ARebuildOfSomeMonthsWidenedToWholeMonthsLeavesTheOthersAsStored)
{
    ASSERT_EQ(this->AgainstHledger(2024), QString());
    Spoil(Account("10.01"), 2024, 1, 11);   // outside the range: stays
    Spoil(Account("60.01"), 2024, 3, 22);   // inside: rebuilt
    auto form = this->Window(QStringLiteral("15.02.2024"), QStringLiteral("20.03.2024"));
    // The period from 15 February to 20 March is widened to 1 February to 31 March. The user is
    // told first, which takes one answer more than an ordinary run.
    EXPECT_EQ(this->Run(*form, {IDOK, IDOK}),
              (QStringList{TCheckBTotals::WidenedText(QDate(2024, 2, 1), QDate(2024, 3, 31)),
                           QStringLiteral("Пересчет бухгалтерских итогов произведен!")}));
    EXPECT_EQ(form->ctInitDateStringFrameEDate->Date(), QDate(2024, 3, 31));
    // The entry of 31 March counts; January and the opening balances keep what was stored.
    QStringList left = this->AgainstHledger(2024).split(QLatin1Char('\n'));
    left.sort();
    const int a1001 = Account("10.01"), a6001 = Account("60.01");
    // Spoil shifts both the opening balance and the month. Of its four shifts the run mends only
    // March of 60.01; three stay: the opening balances of 10.01 by 110000 and of 60.01 by 220000,
    // and January of 10.01 by 110000. hledger's figure is therefore the register's less the shift,
    // and the text must follow the format of Differences.
    QStringList expected{QStringLiteral("A%1 month 0: hledger %2 totals %3").arg(a1001).arg(RegisterByMonth(2024)[{a1001, 0}] - 110000).arg(RegisterByMonth(2024)[{a1001, 0}]),
                                 QStringLiteral("A%1 month 0: hledger %2 totals %3").arg(a6001).arg(RegisterByMonth(2024)[{a6001, 0}] - 220000).arg(RegisterByMonth(2024)[{a6001, 0}]),
                                 QStringLiteral("A%1 month 1: hledger %2 totals %3").arg(a1001).arg(RegisterByMonth(2024)[{a1001, 1}] - 110000).arg(RegisterByMonth(2024)[{a1001, 1}])};
    expected.sort();
    EXPECT_EQ(left, expected);
    // A whole-year rebuild mends the rest.
    form = this->Window(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    // Without carrying the balance from the year before, the two opening balances would stay
    // wrong, as they did after the partial run.
    form->ctCheckIsSetSaldo->setChecked(true);
    form->ctCheckIsObKOSGU->setChecked(true);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Пересчет бухгалтерских итогов произведен!")});
    EXPECT_EQ(this->AgainstHledger(2024), QString());
}

TYPED_TEST(CheckBTotals, AFailedOrBrokenRunLeavesTheRegisterAsItWas)
{
    // With one row wrong, a run that stored anything before it stopped would show up, since a
    // rebuild would have mended it.
    Spoil(Account("10.01"), 2024, 5, 7);
    const QStringList spoilt = AllRows(2024);
    // One way of stopping a run: the step at which the hook acts, whether it asks for a break or
    // throws, and the message expected last.
    struct TCase
    {
        int Step;
        bool Break;
        const char* Ending;
    };
    const TCase cases[] = {{0, false, "Ошибка при пересчете бухгалтерских итогов!"},
                           {2, false, "Ошибка при пересчете бухгалтерских итогов!"},
                           {3, false, "Ошибка при пересчете бухгалтерских итогов!"},
                           {1, true, "Процесс прерван пользователем!"},
                           {2, true, "Процесс прерван пользователем!"}};
    for (const TCase& c : cases) {
        auto form = this->Window(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
        form->ctCheckIsDouble->setChecked(true);
        // The object belongs to the window, which dies at the end of the loop body, so the hook
        // using it is cleared right after the run.
        TCheckBTotals* rebuild = form->Rebuild;
        TCheckBTotals::StepHook = [&c, rebuild](int step) {
            if (step != c.Step)
                return;
            if (c.Break)
                rebuild->RequestBreak();
            else
                throw std::runtime_error("сбой записи");
        };
        // Only the last message is compared below, so the case does not depend on what may be
        // shown before the ending.
        const QStringList asked = this->Run(*form);
        TCheckBTotals::StepHook = nullptr;
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last(), QString::fromUtf8(c.Ending)) << c.Step;
        // Each case is compared with the same snapshot, so a change left by an earlier case would
        // fail the later ones too.
        EXPECT_EQ(AllRows(2024), spoilt) << c.Step << c.Break;
    }
    // Mends the row spoilt at the start, so that the next test finds the register in agreement.
    auto form = this->Window(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    form->ctCheckIsSetSaldo->setChecked(true);
    form->ctCheckIsObKOSGU->setChecked(true);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Пересчет бухгалтерских итогов произведен!")});
    EXPECT_EQ(this->AgainstHledger(2024), QString());
}

TYPED_TEST(CheckBTotals, AnEntryOnAGroupAccountIsNamedAndLeftOutUnchanged)
{
    // Account 10 is the group above 10.01. Entries belong on accounts below a group, and this one
    // is made to break that rule.
    const int group = Account("10");
    ASSERT_NE(group, 0);
    const int entry = AddManualEntry(this->GroupDocument, this->Entity, "10", "60.01", 5);
    // Writes the posted flag straight into the entry's row, without going through posting. An
    // ASSERT_ that fails in here leaves the lambda only, and the test goes on.
    auto setPosted = [entry](const char* posted) {
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        set.AddCondition(set.IdTerm(QStringLiteral("ID_"), entry), true);
        ASSERT_TRUE(set.Open());
        set.Edit();
        set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QString::fromLatin1(posted)));
        set.Post();
        ASSERT_TRUE(set.ApplyUpdates(false));
    };
    setPosted("1");
    // The document is shared by the suite, so the entry is removed however the test ends. The
    // count is checked first, so that Delete works on exactly the row that was looked for.
    const auto cleanup = qScopeGuard([&] {
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        set.AddCondition(set.IdTerm(QStringLiteral("ID_"), entry), true);
        if (set.Open() && set.RecordCount() == 1) {
            set.ctClientDataSet1->Delete();
            set.ApplyUpdates(false);
        }
    });
    // Runs the rebuild without its window, because the messages and the error can then be read
    // directly from the object.
    TCheckBTotals rebuild;
    rebuild.Begin = QDate(2024, 1, 1);
    rebuild.End = QDate(2024, 12, 31);
    rebuild.CarrySaldo = true;
    ASSERT_TRUE(rebuild.Rebuild()) << rebuild.Error.toStdString();
    ASSERT_EQ(rebuild.Messages.size(), 1);
    EXPECT_TRUE(rebuild.Messages[0].contains(QStringLiteral("№ И5 от 05.03.2024"))) << rebuild.Messages[0].toStdString();
    EXPECT_TRUE(rebuild.Messages[0].contains(QStringLiteral("по групповому счету"))) << rebuild.Messages[0].toStdString();
    // The entry keeps its amount and stays out of the totals.
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.AddCondition(set.IdTerm(QStringLiteral("ID_"), entry), true);
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(set.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 5.0);
    // The hledger journal holds posted entries, so it would count the 5 on account 10 that the
    // register leaves out. With the flag off, both sides leave the entry out.
    setPosted("0");
    EXPECT_EQ(this->AgainstHledger(2024), QString());
}

TYPED_TEST(CheckBTotals, TheChecksBeforeARunRefuseInTheirOrderAndUntickTheirOption)
{
    const QStringList before = AllRows(2024);
    // FirstYear is written to the _BYEAR_ option, 0 meaning that none is set. The last two fields
    // are the ticks expected after the refusal.
    struct TCase
    {
        const char* Begin;
        const char* End;
        bool Carry, Redundancy;
        int FirstYear;
        const char* Message;
        bool CarryAfter, RedundancyAfter;
    };
    // The order of the checks shows in the third case: both options are ticked and both need 1
    // January, but the balance is checked first, so it alone loses its tick and the redundancy
    // check keeps its own. The fourth case then reaches the redundancy check.
    const TCase cases[] = {
        {"01.01.2022", "31.12.2022", false, false, 0, "Дата 01.01.2022 лежит вне диапазона", false, false},
        {"01.12.2023", "31.01.2024", false, false, 0, "Диапазон пересчета должен лежать\rв пределах одного календарного года!", false, false},
        {"01.02.2024", "31.12.2024", true, true, 0, "Для переноса сальдо прошлого года пересчет бух.итогов\rдолжен быть произведен с 1-го января расчетного года!", false, true},
        {"01.02.2024", "31.12.2024", false, true, 0, "Для проверки избыточности пересчет бух.итогов\rдолжен быть произведен с 1-го января расчетного года!", false, false},
        {"01.01.2024", "31.12.2024", true, true, 2024, "Перенос сальдо с прошлого года невозможен, т.к.\rгод начала работы с системой равен году указанного диапазона!", false, true},
    };
    for (const TCase& c : cases) {
        this->SetOption(QStringLiteral("_BYEAR_"), cds::Value(c.FirstYear));
        auto form = this->Window(QString::fromUtf8(c.Begin), QString::fromUtf8(c.End));
        form->ctCheckIsSetSaldo->setChecked(c.Carry);
        form->ctCheckIsDouble->setChecked(c.Redundancy);
        const QStringList asked = this->Run(*form);
        // A refusal before the run gives its own message and no closing one, unlike a run that
        // fails on the way.
        ASSERT_EQ(asked.size(), 1) << c.Message;
        EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8(c.Message))) << asked[0].toStdString();
        EXPECT_EQ(form->ctCheckIsSetSaldo->isChecked(), c.CarryAfter) << c.Message;
        EXPECT_EQ(form->ctCheckIsDouble->isChecked(), c.RedundancyAfter) << c.Message;
    }
    this->SetOption(QStringLiteral("_BYEAR_"), cds::Value(0));
    // No default currency.
    TDnDataSet* options = this->Host().DataSetByName(QStringLiteral("OptionsDataSet"));
    // The currency is remembered and put back right after the click, before any ASSERT_ can leave
    // the test with the option still at 0.
    const cds::Value currency = options->GetFieldValue(QStringLiteral("_IDCUR_"));
    this->SetOption(QStringLiteral("_IDCUR_"), cds::Value(0));
    auto form = this->Window(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    // The boxes are scripted here directly and not through Run, because the caption is checked
    // along with the text.
    TScriptedMessageBoxes boxes({IDOK});
    form->ctBitBtnConvert->click();
    this->SetOption(QStringLiteral("_IDCUR_"), currency);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В системе не задана валюта по умолчанию!"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    // Covers all the refusals at once: none of them may have touched the register.
    EXPECT_EQ(AllRows(2024), before);
}

}  // namespace tCheckBTotals

namespace tCheckBTotals {

TYPED_TEST(CheckBTotals, DefaultAnalyticsFillTheEmptySlotsOfEntriesAndRowsAndTheMissingOnesAreListed)
{
    TTotalsChart chart;
    chart.Load();
    const int account = Account("60.01");
    // Points into the chart, which therefore has to stay alive as long as the account is used.
    const TTotalsChartAccount* acc = chart.Find(account);
    ASSERT_TRUE(acc);
    int filled = -1;
    QStringList missing;
    // The first slot that the account keeps is the one to be filled; the others are expected to be
    // reported as missing. Slots count from 0 here but from 1 in the messages and field names, so
    // slot 0 is [1] and _IDANL1_.
    for (int n = 0; n < 5; ++n)
        if (acc->Kinds[n] != 0) {
            if (filled < 0)
                filled = n;
            else
                missing << QStringLiteral("Проводки; Не заполнена аналитика по счету %1 [%2]").arg(acc->Code.trimmed()).arg(n + 1);
        }
    ASSERT_GE(filled, 0) << "60.01 keeps analytics";
    // The default row: the first slot the account keeps gets an element, the others none.
    TDnDataSet defaults(nullptr, QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"));
    ASSERT_TRUE(defaults.Open());
    defaults.Insert();
    defaults.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
    // The checks below ask only for a value other than 0, so the number itself carries no meaning
    // for the test.
    defaults.SetFieldValue(QStringLiteral("_IDANL%1_").arg(filled + 1), cds::Value(777));
    defaults.Post();
    ASSERT_TRUE(defaults.ApplyUpdates(false));
    // Deletes the current record, so nothing between here and the end may move this data set off
    // the row just inserted.
    const auto cleanup = qScopeGuard([&] {
        defaults.ctClientDataSet1->Delete();
        defaults.ApplyUpdates(false);
    });
    TCheckBTotals rebuild;
    rebuild.Begin = QDate(2024, 1, 1);
    rebuild.End = QDate(2024, 12, 31);
    rebuild.FillDefaultAnalytics = true;
    ASSERT_TRUE(rebuild.Rebuild()) << rebuild.Error.toStdString();
    for (const QString& m : missing)
        EXPECT_TRUE(rebuild.Messages.contains(m)) << m.toStdString() << "\n" << rebuild.Messages.join('\n').toStdString();
    // The posted entries of 2024 on 60.01 carry the default now, and so do the rows.
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    int seen = 0;
    cds::ClientDataSet* c = entries.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (c->FieldByName(QStringLiteral("DOCDATE_"))->AsValue().toDate().year() != 2024)
            continue;
        // An account can stand on either side of an entry, so both are looked at. For slot 0 the
        // fields are IDANL1DT_ and IDANL1CT_.
        for (const char* side : {"DT_", "CT_"})
            if (TotalsFields::Int(c->FindField(QStringLiteral("IDACC") + QLatin1String(side))) == account) {
                ++seen;
                EXPECT_NE(TotalsFields::Int(c->FindField(QStringLiteral("IDANL%1").arg(filled + 1) + QLatin1String(side))), 0);
            }
    }
    // Without an entry on the account the loop would check nothing and still pass.
    EXPECT_GT(seen, 0);
    EachRow(2024, [&](const TRegisterFields& f) {
        // Rows with an opening balance are passed over: that balance comes from before 2024,
        // outside the period in which the defaults are filled in.
        if (TotalsFields::Int(f.IdAcc) == account && TotalsFields::Money(f.SaldoB) == 0)
            EXPECT_NE(TotalsFields::Int(f.IdAnl[filled]), 0) << RowText(f, true).toStdString();
    });
    // Filling in analytics moves amounts between rows of the same account but leaves the account's
    // sum alone, so the agreement with hledger must hold as before.
    EXPECT_EQ(this->AgainstHledger(2024), QString());
}

}  // namespace tCheckBTotals
