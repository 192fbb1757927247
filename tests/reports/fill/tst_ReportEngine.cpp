// The report engine and its base on both storages: parameter sets and records, the form factory,
// Execute, BuildReport and ShowBook, the common values and the dispatch, the shared fill routines.

#include "tReportFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/fill/uAccountCards.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>

#include <type_traits>

using namespace tReports;

namespace {

// A report made by a test; freed at the end unless a form took it.
std::unique_ptr<TDNReport> NewReport(const QString& key, int connectId = 0, const QString& title = QStringLiteral("Отчет"))
{
    // The last argument is the preset flag: with false the constructor builds the data sets and
    // sets Ready, with true it builds nothing. The parent is null, so the returned pointer is the
    // owner until a test releases it to a form.
    return std::make_unique<TDNReport>(nullptr, key, title, connectId, false);
}

// A fill routine installed for the life of the object.
class TRoutineScope
{
public:
    // The name is a routine name such as "FillTurnoverBalanceSheet", not a report key. Keys that
    // dispatch to the same routine therefore share the one installed here.
    TRoutineScope(const QString& name, TDNReport::TFillRoutine routine) : FName(name)
    {
        TDNReport::RegisterFillRoutine(name, std::move(routine));
    }
    // An empty function takes the routine out of the registry. What was registered under the name
    // before is not put back, unlike in TFormScope, so after the scope the name has no routine.
    ~TRoutineScope() { TDNReport::RegisterFillRoutine(FName, {}); }

private:
    QString FName;
};

// A parameter form of the test: the base with its own "Отчет" (the base's run).
class TTestReportForm : public TCustomReportForm
{
public:
    using TCustomReportForm::TCustomReportForm;
    // Counts the runs, so that a test can tell a form that was merely created from one that built
    // its report.
    int Runs = 0;
    void cmdGetReportClick() override
    {
        ++Runs;
        TCustomReportForm::cmdGetReportClick();
    }
};

// The test form registered under a class of the factory for the life of the object.
class TFormScope
{
public:
    // Takes over one class name of the factory. The creator captures this object, so the
    // registration must not outlive it; the destructor sees to that.
    explicit TFormScope(const QString& className) : FClass(className)
    {
        // Register returns the creator that was there before, which is kept to be restored at the
        // end.
        FPrevious = FormReportFactory().Register(className, [this](const TMDIFormParams& p) -> QWidget* {
            auto* form = new TTestReportForm(p);
            // Remembered before the form is shown, so Last already points at it while ShowForm
            // works.
            Last = form;
            TCustomReportForm::ShowForm(form);
            return form;
        });
    }
    ~TFormScope()
    {
        // Deleting a null pointer does nothing, so a test may have deleted the form itself, or
        // never have opened one.
        delete Last.data();
        FormReportFactory().Register(FClass, FPrevious);
    }
    // A QPointer turns null when its form dies, whoever deletes it. The tests read it both to
    // reach the form and to see that it is gone.
    QPointer<TTestReportForm> Last;

private:
    QString FClass;
    TMDIFormCreator FPrevious;
};

// Joins the first cells of a row with "|", counting columns from 1. Empty cells keep their
// separator: a row with 20 and 100 in three columns reads "20|100|".
QString Row(DnF1Book& book, int row, int cols = 3)
{
    QStringList cells;
    for (int c = 1; c <= cols; ++c)
        cells << book.EntryRC(row, c);
    return cells.join(QLatin1Char('|'));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The engine's tables (no storage)

TEST(ReportTables, ReportKeysMapToTheirParameterSets)
{
    // Most of these keys share a set with others, and the set's name need not resemble the key:
    // РЕГИСТР.ФОРМА_ИНВ_17 belongs to РЕГИСТР.КОНТРАГЕНТЫ. A key without an entry is its own set,
    // as the last two rows show.
    const std::vector<std::pair<QString, QString>> cases = {
        {"ОТЧЕТ.КНИГА_ПРОДАЖ", "ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ"},
        {"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ", "ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ"},
        {"ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ", "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ"},
        {"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР"},
        {"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС", "ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС"},
        {"РЕГИСТР.ФОРМА_ИНВ_17", "РЕГИСТР.КОНТРАГЕНТЫ"},
        {"РЕГИСТР.АКТ_СВЕРКИ", "РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"},
        {"ОТЧЕТ.НР_ДОХОДЫ", "ОТЧЕТ.НР_ОТЧЕТНЫХ_ДАННЫХ"},
        {"ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА", "ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК"},
        {"ОТЧЕТ.КУДИР_2013", "ОТЧЕТ.КУДИР"},
        {"ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ", "ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"},
        {"отчет.кудир_2013", "отчет.кудир_2013"},   // keys are compared exactly
    };
    for (const auto& [key, set] : cases)
        EXPECT_EQ(TDNReport::ParamSetOf(key), set) << key.toStdString();
    // The table's key is formed from the report's: the prefix "ОТЧЕТ." gives way to "ОТЧ.ТАБЛИЦА."
    // and the rest is kept.
    EXPECT_EQ(TDNReportCustom::ReportTableKey(QStringLiteral("ОТЧЕТ.КУДИР")), QStringLiteral("ОТЧ.ТАБЛИЦА.КУДИР"));
}

// Reports that share a parameter set find their own record in it by a condition: by connect id, by
// report kind or by zero ids, depending on the set. An empty condition means that the set needs no
// selection.
TEST(ReportTables, RecordSelectionQuotesTheReportKey)
{
    struct TCase { QString Key; int Connect; QString Condition; };
    const std::vector<TCase> cases = {
        {"ОТЧЕТ.КАРТОЧКА_СЧЕТА", 0, "IDACC_ = 0"},
        {"ОТЧЕТ.ЖУРНАЛ_ОРДЕР", 0, "(IDJE_ = 0) and (IDACC_ = 0)"},
        {"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ", 1, "CONNECT_ = 1"},
        {"ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ", 0, "CONNECT_ = 0"},
        {"ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА", 1, "CONNECT_ = 1"},
        {"ОТЧЕТ.НР_РБП", 0, "REPKIND_ = 'ОТЧЕТ.НР_РБП'"},
        {"ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ", 0, ""},
    };
    // The set is derived from the key just as a report would do it, so a wrong mapping in
    // ParamSetOf shows up here as well as a wrong condition.
    for (const TCase& c : cases)
        EXPECT_EQ(TDNReport::RecordCondition(c.Key, TDNReport::ParamSetOf(c.Key), c.Connect), c.Condition)
            << c.Key.toStdString();
    // A key that carries a quote cannot end the value early.
    EXPECT_EQ(TDNReport::RecordCondition(QStringLiteral("X' or '1'='1"), QStringLiteral("ОТЧЕТ.НР_СОСТОЯНИЕ_ЕД_НУ"), 0),
              QStringLiteral("REPKIND_ = 'X'' or ''1''=''1'"));
}

// Keeps the dispatch table consistent: a key listed twice, or listed without a routine name, fails
// the test. A name is enough here; whether a routine is installed under it is another matter.
TEST(ReportTables, EveryDispatchKeyHasOneRoutine)
{
    const QStringList keys = TDNReport::DispatchKeys();
    // The set drops duplicates, so the sizes agree just when no key is repeated.
    EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    for (const QString& key : keys)
        EXPECT_FALSE(TDNReport::FillRoutineOf(key).isEmpty()) << key.toStdString();
    // Two kinds of key give an empty name: one known to the engine but without a routine, and one
    // unknown to it. Callers cannot tell them apart by this result.
    const std::vector<std::pair<QString, QString>> cases = {
        {"ОТЧЕТ.КУДИР_2013", "FillIncomeExpenseBook"},
        {"ОТЧЕТ.КУДИР", "FillIncomeExpenseBook"},
        {"ОТЧЕТ.АКТ_0504835", "FillStocktakingList"},
        {"ОТЧЕТ.НР_ПРОЧИЕ_РАСХОДЫ", "FillTaxRegister"},
        {"РЕГИСТР.ФОРМА_0504089", "FillSettlementsInventory"},
        {"ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ДС", ""},   // a value list and no routine
        {"ОТЧЕТ.НЕТ_ТАКОГО", ""},
    };
    for (const auto& [key, routine] : cases)
        EXPECT_EQ(TDNReport::FillRoutineOf(key), routine) << key.toStdString();
}

TEST(ReportTables, HandlerKeysGiveTheirFormClasses)
{
    // The class number is not a plain copy of the handler's: 0001 gives TR2001 and 0040 gives
    // TR2040, yet 7001 stays 7001, and 9001 and 9002 share TR9000. Unlisted numbers, a different
    // case and a key without a number give an empty class.
    const std::vector<std::pair<QString, QString>> cases = {
        {"etREPH0001RepForm", "TR2001RepForm"}, {"etREPH0040RepForm", "TR2040RepForm"},
        {"etREPH0068RepForm", "TR2068RepForm"}, {"etREPH7001RepForm", "TR7001RepForm"},
        {"etREPH9001RepForm", "TR9000RepForm"}, {"etREPH9002RepForm", "TR9000RepForm"},
        {"etREPH9999RepForm", "TR9999RepForm"}, {"etREPH0007RepForm", ""},
        {"etREPH9003RepForm", ""},              {"etreph0001RepForm", ""},
        {"etRepForm", ""},
    };
    for (const auto& [key, cls] : cases)
        EXPECT_EQ(TFormReportFactory::ClassOfKey(key), cls) << key.toStdString();
    // Ties the list of keys to the mapping: a handler key added to one and not to the other is
    // found here.
    for (const QString& key : TFormReportFactory::HandlerKeys())
        EXPECT_FALSE(TFormReportFactory::ClassOfKey(key).isEmpty()) << key.toStdString();
}

// ---------------------------------------------------------------------------------------------
// On both storages

template <typename B>
class Reports : public TReportSuite<B::value>
{
};
using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(Reports, Storages);

// Two reports over one parameter set must not overwrite each other's dates. The test saves both,
// closes them and reads them back through new objects, so that nothing is taken from memory.
TYPED_TEST(Reports, SharedParameterSetKeepsOneRecordPerConnectId)
{
    const QString set = QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ");
    {
        // Connect ids 1 and 0 are what separates the two records; the set's key is the same for
        // both.
        auto balance = NewReport(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"), 1);
        auto turnover = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ"), 0);
        ASSERT_TRUE(balance->Ready);
        ASSERT_TRUE(turnover->Ready);
        EXPECT_EQ(balance->ParamSetKey, set);
        EXPECT_EQ(balance->WindowName, QStringLiteral("REPH0030"));
        EXPECT_EQ(balance->FormKey(), QStringLiteral("etREPH0030RepForm"));
        EXPECT_EQ(balance->MainDataSet->TableKey, QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ"));
        // A new record: the accounting period of the options; nothing written before a run.
        EXPECT_EQ(balance->DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(2024, 1, 1));
        EXPECT_EQ(balance->DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), QDate(2024, 12, 31));
        // Creating a report fills its record in memory alone. A row in the storage at this point
        // would mean that opening a form already saves something.
        EXPECT_EQ(this->Db->RowCount(set), 0);
        // The report table's working rows are never logged for saving.
        EXPECT_FALSE(balance->MainDataSet->ctClientDataSet1->LogChanges());
        // The change goes through Edit and Post into the data set, and ApplyUpdates then carries
        // it to the storage.
        balance->DataSet2->Edit();
        balance->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 3, 31)));
        balance->DataSet2->Post();
        ASSERT_TRUE(balance->DataSet2->ApplyUpdates(false));
        // Turnover was not edited, yet it is saved too: its new record is still pending from the
        // constructor, which is why a row with CONNECT_ = 0 is found below.
        ASSERT_TRUE(turnover->DataSet2->ApplyUpdates(false));
    }
    EXPECT_EQ(this->Db->RowCount(set, QStringLiteral("CONNECT_ = 1")), 1);
    EXPECT_EQ(this->Db->RowCount(set, QStringLiteral("CONNECT_ = 0")), 1);
    // Each keeps its own dates.
    auto balance = NewReport(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"), 1);
    // Had the reports shared a record, this one would now show the end date 31.03.2024 written by
    // the other.
    auto turnover = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ"), 0);
    EXPECT_EQ(balance->DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), QDate(2024, 3, 31));
    EXPECT_EQ(turnover->DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), QDate(2024, 12, 31));
    // Reading the records back found the stored rows and added no third one.
    EXPECT_EQ(this->Db->RowCount(set), 2);
}

// The options' accounting period, written for one test and put back.
class TOptionsPeriodScope
{
public:
    // The options are shared by the tests of this suite, so a changed period has to be undone when
    // the scope ends, also when an assertion leaves the test early.
    TOptionsPeriodScope(const QDate& begin, const QDate& end) { Write(begin, end); }
    // Puts back fixed dates, not values read beforehand: the year 2024 that the other tests expect
    // of a new record.
    ~TOptionsPeriodScope() { Write(QDate(2024, 1, 1), QDate(2024, 12, 31)); }

private:
    static void Write(const QDate& begin, const QDate& end)
    {
        TDnDataSet options(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
        // The assertion macros return from the current function, which must therefore be void. A
        // failure here marks the test as failed and leaves Write, while the calling test goes on.
        ASSERT_TRUE(options.IsReady && options.Open() && options.RecordCount() > 0);
        options.First();
        options.Edit();
        options.SetFieldValue(QStringLiteral("_BDATEITOG_"), cds::Value(begin));
        options.SetFieldValue(QStringLiteral("_EDATEITOG_"), cds::Value(end));
        ASSERT_TRUE(options.Post() && options.ApplyUpdates(false));
    }
};

// Covers the order in which a report gets its dates: from its stored record, then from the
// options, and where these hold the zero date, from the current month. Start and end are settled
// separately.
TYPED_TEST(Reports, ARecordWithoutAPeriodTakesTheCurrentMonth)
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // One month on and one day back gives the last day for any month length: from 1 February 2024
    // through 1 March to 29 February.
    const QDate last = first.addMonths(1).addDays(-1);
    const QString month = FormatPeriodText(first, last);
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("&Период&")}}}});
    // The routine writes the heading alone, so cell 1 of row 1 holds the period text as the
    // template received it.
    TRoutineScope routine(QStringLiteral("FillTurnoverBalanceSheet"),
                          [](TDNReport& r) { r.Book->OutputSection(QStringLiteral("Заголовок")); });
    const QString set = QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ");
    {
        // Options whose period was never set: the zero date in both.
        TOptionsPeriodScope options(DnZeroDate, DnZeroDate);
        auto report = NewReport(set);
        ASSERT_TRUE(report->Ready);
        EXPECT_EQ(report->DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), first);
        EXPECT_EQ(report->DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), last);
        // The month was put into the record in memory, not stored; a stored one would still name
        // the old month when the next month begins.
        EXPECT_EQ(this->Db->RowCount(set), 0);
        report->TemplateName = QStringLiteral("ОСВ");
        ASSERT_TRUE(report->BuildReport(false));
        // The same text is checked twice, in the report's field and in the printed cell, since the
        // template reads the book's value and not the field.
        EXPECT_EQ(report->PeriodText, QStringLiteral("за ") + month);
        EXPECT_EQ(Row(*report->Book, 1).section(QLatin1Char('|'), 0, 0), QStringLiteral("за ") + month);
        EXPECT_FALSE(report->PeriodText.contains(QStringLiteral("1899")));
        // A stored record with only its end missing keeps its start.
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2023, 4, 1)));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(DnZeroDate));
        report->DataSet2->Post();
        // Saves a start with no end while the options still have no period; the report is read
        // back after the options have their dates again.
        ASSERT_TRUE(report->DataSet2->ApplyUpdates(false));
    }
    EXPECT_EQ(this->Db->RowCount(set), 1);
    // The options now end on 31.12.2024, but the expected end is that of the current month. A
    // stored record whose end is missing is completed from the month, not from the options.
    auto again = NewReport(set);
    EXPECT_EQ(again->DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(2023, 4, 1));
    EXPECT_EQ(again->DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), last);
    // With the options' period set, a new record takes it as before.
    auto other = NewReport(QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"));
    // This key has no stored record yet, so it shows what a new one takes once the options have
    // their period back.
    ASSERT_TRUE(other->Ready);
    EXPECT_EQ(other->DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(other->DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), QDate(2024, 12, 31));
}

TYPED_TEST(Reports, TaxRegistersKeepOneRecordPerReportKind)
{
    const QString set = QStringLiteral("ОТЧЕТ.НР_ХОЗОПЕРАЦИИ");
    // The first key comes again as the third: it must find the record stored in the first pass, so
    // three reports leave two rows.
    for (const char* key : {"ОТЧЕТ.НР_ОПЛАТА_ТРУДА", "ОТЧЕТ.НР_ВЫБЫТИЕ_ДС", "ОТЧЕТ.НР_ОПЛАТА_ТРУДА"}) {
        auto report = NewReport(QString::fromUtf8(key));
        ASSERT_TRUE(report->Ready);
        // The report writes its own key into the new record, and this is the field the selection
        // condition compares. Trimming makes the check indifferent to padding.
        EXPECT_EQ(report->DataSet2->GetFieldValue(QStringLiteral("_REPKIND_")).toString().trimmed(), QString::fromUtf8(key));
        report->DataSet2->ApplyUpdates(false);
    }
    // Three rows would mean that the repeated key was not found, one row that the two kinds share
    // a record.
    EXPECT_EQ(this->Db->RowCount(set), 2);
}

TYPED_TEST(Reports, AKeyMissingFromTheDictionaryLeavesTheReportNotReady)
{
    auto report = NewReport(QStringLiteral("ОТЧЕТ.НЕТ_ТАКОГО"));
    // A key the dictionary does not know raises no exception. The constructor reports it, leaves
    // DataSet2 null and Ready false, so callers have to test Ready before they touch the
    // parameters.
    EXPECT_FALSE(report->Ready);
    EXPECT_EQ(report->DataSet2, nullptr);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Неверный идентификатор БД!: ОТЧЕТ.НЕТ_ТАКОГО")});
    // A preset report builds nothing and is ready at once.
    auto preset = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.НЕТ_ТАКОГО"), QString(), 0, true);
    // The same unknown key gives no message here, because a preset does not look it up. Ready does
    // not promise a DataSet2 in that case.
    EXPECT_TRUE(preset->Ready);
    EXPECT_EQ(preset->DataSet2, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
}

// Goes through the ways Execute can end. While it returns false the report stays with the caller,
// so the unique pointers here free it; once it succeeds, the form owns it.
TYPED_TEST(Reports, ExecuteCreatesTheFormOrSaysWhyNot)
{
    // A listed form that no subsystem has installed yet.
    {
        auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), 0, QStringLiteral("ОСВ"));
        EXPECT_FALSE(report->Execute(QString(), false));
        EXPECT_EQ(this->TakeMessages(),
                  QStringList{QStringLiteral("Внимание!: Объект \"ОСВ\" недоступен: эта часть программы не установлена.")});
    }
    // A handler code outside the table.
    {
        auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
        // The form key is put together from "et", the window name and "RepForm". With an empty
        // window name "etRepForm" is left, which no class answers to.
        report->WindowName.clear();
        EXPECT_FALSE(report->Execute(QStringLiteral("w1"), false));
        EXPECT_EQ(this->TakeMessages(),
                  QStringList{QStringLiteral("Ошибка: TFormReportFactory.CreateReportForm [etRepForm] : не определен класс "
                                             "для инстанцирования формы элемента (uFormReportFactory, line 123)")});
    }
    // No read right.
    TFormScope forms(QStringLiteral("TR2001RepForm"));
    // The form's class is installed by now, so the refusal below can come only from the missing
    // right.
    this->Shell.ReadRight = false;
    {
        auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
        EXPECT_FALSE(report->Execute(QString(), false));
        // The right is checked before the form is created, not by closing a form already made.
        EXPECT_TRUE(forms.Last.isNull());
    }
    this->Shell.ReadRight = true;
    // The form takes the report over and frees it with itself.
    auto* report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ")).release();
    QPointer<TDNReport> watch = report;
    // An empty window name makes Execute use the report's own, hence the object name REPH0001
    // checked below.
    ASSERT_TRUE(report->Execute(QString(), false));
    ASSERT_FALSE(forms.Last.isNull());
    EXPECT_EQ(forms.Last->Report.data(), report);
    EXPECT_EQ(forms.Last->objectName(), QStringLiteral("REPH0001"));
    // Deleting the form must take the report with it, and the watch pointer turning null proves
    // it.
    delete forms.Last.data();
    EXPECT_TRUE(watch.isNull());
}

// A batch run goes through the same form as an ordinary one, but hidden: the form is created, runs
// once and goes away, while the editor with the finished book remains.
TYPED_TEST(Reports, ABatchRunBuildsAtOnceAndWritesNoParametersBack)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("Итоги &Период&")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    TFormScope forms(QStringLiteral("TR2001RepForm"));
    auto* report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ")).release();
    QPointer<TDNReport> watch = report;
    // The dates are posted to the data set without ApplyUpdates. The run uses them from there, and
    // the storage must still be empty at the end.
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 4, 1)));
    report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 6, 30)));
    report->DataSet2->Post();
    // The time in milliseconds keeps the window name different from one run to the next.
    const QString window = QStringLiteral("osva") + QString::number(QDateTime::currentMSecsSinceEpoch());
    ASSERT_TRUE(report->Execute(window, true));
    ASSERT_FALSE(forms.Last.isNull());
    // The run has already happened inside Execute, so there is no need to process events before
    // looking at the results.
    EXPECT_EQ(forms.Last->Runs, 1);
    EXPECT_FALSE(forms.Last->isVisible());
    // The report can still be read here, although its form is on the way out: the deletion is
    // deferred until the events are sent below.
    EXPECT_EQ(report->UsedTemplateName, QStringLiteral("ОСВ"));
    // From 1 April to 30 June is exactly the second quarter, so the text names the quarter and not
    // the two dates.
    EXPECT_EQ(report->PeriodText, QStringLiteral("за II Квартал 2024 г."));
    // The form was marked with a deferred delete. Without an event loop in the test, these events
    // have to be sent by hand before the form and its report are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(this->Db->RowCount(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ")), 0);
    // The drill-down's book is shown.
    QList<QPointer<TTableEditorForm>> editors;
    // The editors are collected first and deleted afterwards, and the QPointers guard against one
    // that has died in between.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* editor = qobject_cast<TTableEditorForm*>(w))
            editors << editor;
    EXPECT_EQ(editors.size(), 1);
    for (const auto& editor : editors)
        delete editor.data();
}

// Follows the choice of a template: none, one, several, and a name set by the caller. BuildReport
// returns true in each of these cases, so the book and the used name have to be looked at to know
// what happened.
TYPED_TEST(Reports, TemplateLookupInTheCatalogue)
{
    this->WriteTemplate(QStringLiteral("A"), {{QStringLiteral("Заголовок"), {{QStringLiteral("A")}}}});
    this->WriteTemplate(QStringLiteral("B"), {{QStringLiteral("Заголовок"), {{QStringLiteral("B")}}}});
    const QString key = QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ");
    auto report = NewReport(key);
    // None registered.
    EXPECT_TRUE(report->BuildReport(false));
    // No template is a message to the user and not a failure: the result above was true, but there
    // is no book.
    EXPECT_EQ(report->Book, nullptr);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Ошибка: Шаблон отсутствует")});
    // One row.
    this->AddTemplateRow(key, QStringLiteral("A"), QStringLiteral("Шаблон А"));
    EXPECT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    EXPECT_EQ(report->UsedTemplateName, QStringLiteral("A"));
    EXPECT_TRUE(report->BookCreatedNow);
    // A second build reuses the book.
    EXPECT_TRUE(report->BuildReport(false));
    // The flag tells a book made in this build from one kept from an earlier build.
    EXPECT_FALSE(report->BookCreatedNow);
    // A book left after BuildReport(false) belongs to the report, and a new build reuses it. To
    // start afresh the test cleans it up, deletes it and sets the pointer to null, in this order.
    DnF1Book::Cleanup(report->Book);
    delete report->Book;
    report->Book = nullptr;
    // Several: the user chooses; a cancelled choice builds nothing and says nothing.
    this->AddTemplateRow(key, QStringLiteral("B"), QStringLiteral("Шаблон Б"));
    // The shell answers with the code, the part after "=" in the offered line; "Шаблон Б=B"
    // therefore gives "B".
    this->Shell.Choice = QStringLiteral("B");
    EXPECT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->UsedTemplateName, QStringLiteral("B"));
    EXPECT_EQ(this->Shell.ChoiceLines, (QStringList{QStringLiteral("Шаблон А=A"), QStringLiteral("Шаблон Б=B")}));
    DnF1Book::Cleanup(report->Book);
    delete report->Book;
    report->Book = nullptr;
    this->Shell.Choice.clear();
    // Emptied by hand, since the name from the build before would otherwise still be there and
    // hide whether the cancelled choice set one.
    report->UsedTemplateName.clear();
    EXPECT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->Book, nullptr);
    EXPECT_TRUE(report->UsedTemplateName.isEmpty());
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // A one-shot name is used once.
    report->TemplateName = QStringLiteral("A");
    EXPECT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->UsedTemplateName, QStringLiteral("A"));
    // The name was used up by the build, so the next one goes back to the catalogue instead of
    // silently repeating the caller's template.
    EXPECT_TRUE(report->TemplateName.isEmpty());
}

TYPED_TEST(Reports, ATemplateThatIsNoPlainFileOrIsMissingFillsNothing)
{
    // A missing file, a relative path and an absolute path must end alike: with the message that
    // the template file was not found.
    for (const char* code : {"НЕТ_ФАЙЛА", "../ОСВ", "/etc/passwd"}) {
        int runs = 0;
        // The lambda holds a reference to the counter. The scope is declared after it and so is
        // gone before it at the end of each pass.
        TRoutineScope routine(QStringLiteral("FillTurnoverBalanceSheet"), [&runs](TDNReport&) { ++runs; });
        auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
        report->TemplateName = QString::fromUtf8(code);
        EXPECT_TRUE(report->BuildReport(true));
        // The file is checked before the routine is called, so no routine can start without a book
        // to write to.
        EXPECT_EQ(runs, 0) << code;
        EXPECT_EQ(report->Book, nullptr);
        const QStringList messages = this->TakeMessages();
        ASSERT_EQ(messages.size(), 1) << code;
        EXPECT_TRUE(messages.first().contains(QStringLiteral("Не найден файл шаблона"))) << messages.first().toStdString();
    }
}

TYPED_TEST(Reports, FillSetsTheCommonValuesRunsTheRoutineAndPutsTheExecutorLast)
{
    // The entity the report is made for. Its mark _ISPINDOC_ is set to 1, and the run is expected
    // to end with the executor's section of the template.
    const int url = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                     {{QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("ООО Тест"))},
                                      {QStringLiteral("_ISPINDOC_"), cds::Value(QStringLiteral("1"))}});
    // Two kinds of placeholder are used: &Name& takes a value set in the book, <_FIELD_> takes the
    // field of the current row in the report table. Text around them, such as the square brackets,
    // stays.
    this->WriteTemplate(QStringLiteral("ОСВ"), {
        {QStringLiteral("Заголовок"), {{QStringLiteral("&Период&"), QStringLiteral("[&Источник&]"), QStringLiteral("&Исполнитель&")}}},
        {QStringLiteral("Строка"), {{QStringLiteral("<_CODEACC_>"), QStringLiteral("<_BSALDODT_>")}}},
        {QStringLiteral("ДокИсполнитель"), {{QStringLiteral("&ДокИсполнитель&")}}},
    });
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(url));
    report->DataSet2->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(QStringLiteral("БТ")));
    report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 1, 1)));
    report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 3, 31)));
    report->DataSet2->Post();
    // The rows go straight into the report table in memory, so the routine can work without a
    // calculation having filled it.
    for (const auto& [code, amount] : std::vector<std::pair<QString, double>>{{"20", 100}, {"51", 2.5}}) {
        report->MainDataSet->Insert();
        report->MainDataSet->SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(code));
        report->MainDataSet->SetFieldValue(QStringLiteral("_BSALDODT_"), cds::Value(amount));
        report->MainDataSet->Post();
    }
    TRoutineScope routine(QStringLiteral("FillTurnoverBalanceSheet"), [](TDNReport& r) {
        r.Book->OutputSection(QStringLiteral("Заголовок"));
        // The total has to be known before the first step: StepProgress shows nothing while it is
        // zero.
        r.ProgressTotal = r.MainDataSet->RecordCount();
        r.MainDataSet->First();
        // After First, Fetch moves through the rows one by one and ends the loop after the last.
        // Broken is tested as well, so a stopped report leaves the loop early.
        while (r.MainDataSet->Fetch() && !r.Broken) {
            r.Book->OutputSection(QStringLiteral("Строка"));
            r.StepProgress();
        }
    });
    EXPECT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillTurnoverBalanceSheet"));
    DnF1Book& book = *report->Book;
    // Outside budget mode the source of finance is empty whatever the record says.
    EXPECT_EQ(Row(book, 1), QStringLiteral("за I Квартал 2024 г.|[]|Иванов"));
    // The third cell has no placeholder in the row section, so it stays empty and shows as the
    // closing separator.
    EXPECT_EQ(Row(book, 2), QStringLiteral("20|100|"));
    EXPECT_EQ(Row(book, 3), QStringLiteral("51|2.5|"));
    EXPECT_EQ(Row(book, 4), QStringLiteral("Исполнитель  ______________________  Иванов||"));
    // The executor's line comes once, after the routine's output, and nothing follows it.
    EXPECT_TRUE(Row(book, 5).remove(QLatin1Char('|')).isEmpty());
    // Two rows with a total of 2 give 50% and then 100%.
    EXPECT_TRUE(this->Db->Host->StatusTexts.contains(QStringLiteral("Печатная форма - 100%")));
    // In budget mode the code's name.
    DnF1Book::Cleanup(report->Book);
    delete report->Book;
    report->Book = nullptr;
    // The record still holds the code БТ. Budget mode alone turns the empty brackets of the first
    // build into "[Бюджет]".
    this->Shell.Budget = true;
    EXPECT_TRUE(report->BuildReport(false));
    EXPECT_EQ(Row(*report->Book, 1).section(QLatin1Char('|'), 1, 1), QStringLiteral("[Бюджет]"));
}

TYPED_TEST(Reports, AKeyWithoutRoutineShowsTheTemplateWithTheCommonValues)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("&Период&")}}}});
    auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
    report->TemplateName = QStringLiteral("ОСВ");
    // The key as it was before its routine was installed.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTurnoverBalanceSheet"), {});
    // Makes sure that the key really has no routine before the build, since another test may have
    // installed one.
    ASSERT_FALSE(TDNReport::IsFillRoutineRegistered(QStringLiteral("FillTurnoverBalanceSheet")));
    EXPECT_TRUE(report->BuildReport(false));
    // LastRoutine stays empty when nothing was dispatched, though the build succeeds and leaves a
    // book.
    EXPECT_TRUE(report->LastRoutine.isEmpty());
    ASSERT_NE(report->Book, nullptr);
    // The common values are set before the dispatch and do not depend on a routine. The new record
    // runs from 1 January to 31 December 2024, so the text is the year.
    EXPECT_EQ(report->Book->GetValue(QStringLiteral("Период")).toString(), QStringLiteral("за 2024 г."));
}

TYPED_TEST(Reports, AFailureWhileFillingIsShownAndTheBookFreed)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("x")}}}});
    // Stands for an error in the middle of a fill, when the book already exists. BuildReport has
    // to catch it, free the book and tell the user.
    TRoutineScope routine(QStringLiteral("FillTurnoverBalanceSheet"),
                          [](TDNReport&) { throw EDnError(QStringLiteral("Поле не найдено")); });
    auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), 0, QStringLiteral("ОСВ"));
    report->TemplateName = QStringLiteral("ОСВ");
    // Any number other than -1 will do: it shows that the failure resets the row id instead of
    // leaving it for the next run.
    report->ProtocolRowId = 7;
    EXPECT_FALSE(report->BuildReport(true));
    EXPECT_EQ(report->Book, nullptr);
    EXPECT_EQ(report->ProtocolRowId, -1);
    // LastFailure keeps the bare text of the exception, while the message to the user adds the
    // report's title in front.
    EXPECT_EQ(report->LastFailure, QStringLiteral("Поле не найдено"));
    EXPECT_EQ(this->TakeMessages(),
              QStringList{QStringLiteral("Ошибка: Ошибка при построении отчета \"ОСВ\":\r\nПоле не найдено")});
    // The build was asked to show the book, but a failed one must not open an editor.
    EXPECT_TRUE(report->LastEditor.isNull());
}

// With true, BuildReport passes the finished book on. From then on the editor owns it, and the
// report's pointer has to be null so that the book is not freed twice.
TYPED_TEST(Reports, ShowBookHandsTheBookAndItsLinksToTheEditor)
{
    this->WriteTemplate(QStringLiteral("К"), {{QStringLiteral("Заголовок"), {{QStringLiteral("Книга")}}}});
    TRoutineScope routine(QStringLiteral("FillIncomeExpenseBook"),
                          [](TDNReport& r) { r.Book->OutputSection(QStringLiteral("Заголовок")); });
    // Both keys run the same routine, so the difference in the editor's mode comes from the report
    // key and not from the fill.
    for (const auto& [key, hand] : std::vector<std::pair<QString, bool>>{{"ОТЧЕТ.КУДИР", false}, {"ОТЧЕТ.КУДИР_2013", true}}) {
        auto report = NewReport(key, 0, QStringLiteral("Книга"));
        ASSERT_TRUE(report->Ready);
        report->TemplateName = QStringLiteral("К");
        EXPECT_TRUE(report->BuildReport(true));
        EXPECT_EQ(report->Book, nullptr);
        // The cast gives null both for no editor and for a window of another class, and the
        // assertion stops the test before it is used.
        auto* editor = qobject_cast<TTableEditorForm*>(report->LastEditor.data());
        ASSERT_NE(editor, nullptr) << key.toStdString();
        EXPECT_EQ(editor->HandTableMode, hand) << key.toStdString();
        EXPECT_EQ(editor->Book().EntryRC(1, 1), QStringLiteral("Книга"));
        EXPECT_TRUE(editor->objectName().startsWith(QLatin1Char('B')));
        // The report does not delete the editor it opened, so the test has to, or the window would
        // be found by later tests that count them.
        delete editor;
    }
}

TYPED_TEST(Reports, ThePayrollSheetGoesToTheSpreadsheetProgramWhenAsked)
{
    this->WriteTemplate(QStringLiteral("РЛ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("Листок")}}}});
    QList<QUrl> opened;
    bool answer = true;
    // The hook is static and shared by the reports, so the old one is kept and put back at the end
    // of the test.
    auto previous = TDNReportCustom::OpenFileHook;
    // Replaces the desktop's opening of the file: it records the address and returns the answer
    // wanted by the test. It refers to local variables, so it must not stay installed after they
    // are gone.
    TDNReportCustom::OpenFileHook = [&](const QUrl& url) {
        opened << url;
        return answer;
    };
    // The flag _ISTOEXCEL_ decides between two ways to show the same book: 1 saves it as a file
    // and opens that, 0 opens the editor.
    for (const char* flag : {"1", "0"}) {
        auto report = NewReport(QStringLiteral("ОТЧЕТ.РЛ"));
        ASSERT_TRUE(report->Ready);
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_ISTOEXCEL_"), cds::Value(QString::fromLatin1(flag)));
        report->DataSet2->Post();
        report->TemplateName = QStringLiteral("РЛ");
        EXPECT_TRUE(report->BuildReport(true));
        if (QLatin1String(flag) == QLatin1String("1")) {
            ASSERT_EQ(opened.size(), 1);
            const QString file = opened.first().toLocalFile();
            // The name is "bookfile_" with 14 digits and the extension xls; the match covers the
            // whole name, so nothing may stand before or after it.
            EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression(QStringLiteral("^bookfile_\\d{14}\\.xls$"))))
                << file.toStdString();
            // Both sides are made absolute, so that two spellings of the same directory compare as
            // equal.
            EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(this->Forms.path() + QStringLiteral("/out")).absoluteFilePath());
            EXPECT_TRUE(QFileInfo(file).size() > 0);
            EXPECT_TRUE(report->LastEditor.isNull());
        } else {
            // The count is carried over from the first pass: still 1 means that this pass opened
            // no file.
            EXPECT_EQ(opened.size(), 1);
            ASSERT_FALSE(report->LastEditor.isNull());
            delete report->LastEditor.data();
        }
    }
    // The desktop cannot open it: the message; the file stays.
    answer = false;
    // With the hook now answering false, the file is written as before but nothing can open it.
    auto report = NewReport(QStringLiteral("ОТЧЕТ.РЛ"));
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_ISTOEXCEL_"), cds::Value(QStringLiteral("1")));
    report->DataSet2->Post();
    report->TemplateName = QStringLiteral("РЛ");
    // Failing to open the file is no failure of the build: the result is true, and the user gets
    // the message and keeps the file.
    EXPECT_TRUE(report->BuildReport(true));
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Контроль: Ошибка! Не удалось запустить табличный редактор Excel!")});
    EXPECT_TRUE(QFile::exists(report->LastSpreadsheetFile));
    // Must come before the test ends, because the installed hook still refers to its local
    // variables.
    TDNReportCustom::OpenFileHook = previous;
}

TYPED_TEST(Reports, ProgressShowsTheWholePercentage)
{
    auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
    // With a total of zero the step is counted but no percentage is shown, as there is nothing to
    // divide by.
    report->StepProgress();
    EXPECT_EQ(report->ProgressCount, 1);
    EXPECT_TRUE(this->Db->Host->StatusTexts.isEmpty());
    report->ProgressCount = 0;
    report->ProgressTotal = 8;
    // Three steps of 8 are 37.5 percent; the line shows 37, so the fraction is cut off and not
    // rounded up.
    for (int i = 0; i < 3; ++i)
        report->StepProgress();
    ASSERT_FALSE(this->Db->Host->StatusTexts.isEmpty());
    EXPECT_EQ(this->Db->Host->StatusTexts.last(), QStringLiteral("Печатная форма - 37%"));
}

// The line of a percentage met before is the one of the caption shown now: a caption changed
// between pages, the same percentages again, and a count past the total.
TYPED_TEST(Reports, ProgressLinesFollowTheirCaption)
{
    auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
    // The count is the one before the step. StepProgress adds 1 first, so a count of 0 with a
    // total of 4 gives 25%.
    struct Step { const char* caption; int count; const char* line; };
    // The order matters: captions alternate and percentages return under another caption, so a
    // line remembered for a percentage alone would show the wrong caption. A count of 4 becomes 5
    // of 4 and gives 125%, which is not capped.
    const Step steps[] = {
        {"Печатная форма", 0, "Печатная форма - 25%"}, {"Печатная форма", 3, "Печатная форма - 100%"},
        {"Шахматка", 0, "Шахматка - 25%"},             {"Шахматка", 1, "Шахматка - 50%"},
        {"Печатная форма", 2, "Печатная форма - 75%"}, {"Шахматка", 4, "Шахматка - 125%"},
        {"", 0, " - 25%"},                             {"", 3, " - 100%"},
    };
    report->ProgressTotal = 4;
    for (const Step& step : steps) {
        report->ProgressCaption = QString::fromUtf8(step.caption);
        report->ProgressCount = step.count;
        report->StepProgress();
        ASSERT_FALSE(this->Db->Host->StatusTexts.isEmpty());
        EXPECT_EQ(this->Db->Host->StatusTexts.last(), QString::fromUtf8(step.line)) << step.caption << " " << step.count;
    }
}

TYPED_TEST(Reports, BudgetAccountCodesInTheirPrintedForm)
{
    auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
    // The printed form puts one digit and a dot in front. Without its dots 401.20.211 is 40120211;
    // the sixth digit, 2, moves to the front and gives 2.4012011. A short code is filled with
    // zeros first: 2052 becomes 20520, and with no sixth digit the front is 0.
    const std::vector<std::pair<QString, QString>> cases = {
        {"10111.1", "1.10111"}, {"2052", "0.20520"}, {"401.20.211", "2.4012011"}, {"", "0.00000"},
        {"01", "01"},   // off-balance: never reformatted
        {"10111", "0.10111"},
    };
    QString text;
    for (const auto& [code, printed] : cases) {
        // The result is written into the caller's string, which is reused here, so the code must
        // be copied there even when nothing is to be reformatted.
        report->FormatBudgetAccountCode(code, text);
        EXPECT_EQ(text, code) << "outside budget mode: " << code.toStdString();
    }
    this->Shell.Budget = true;
    for (const auto& [code, printed] : cases) {
        // FormatBudgetAccountCode asks for budget mode alone, while AccountCodeText also needs the
        // user's option. That is why the two give different texts for the same code below.
        report->FormatBudgetAccountCode(code, text);
        EXPECT_EQ(text, printed) << code.toStdString();
        // Only with the user's option the routines print them so.
        report->AccountCodeText(code, text);
        EXPECT_EQ(text, code) << code.toStdString();
    }
    // Now budget mode and the option are both on, and AccountCodeText gives the same text as the
    // formatter.
    report->UseBudgetAccountCodes = true;
    report->AccountCodeText(QStringLiteral("2052"), text);
    EXPECT_EQ(text, QStringLiteral("0.20520"));
}

TYPED_TEST(Reports, SharedRoutinesWriteTheirValues)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("x")}}}});
    // The entity's INN has 10 digits, as a company's has, while the person's below has 12. The
    // signatures are expected to differ accordingly.
    const int company = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                         {{QStringLiteral("_INN_"), cds::Value(QStringLiteral("7701234567"))},
                                          {QStringLiteral("_FIODIR_"), cds::Value(QStringLiteral("Петров"))},
                                          {QStringLiteral("_FIOBUH_"), cds::Value(QStringLiteral("Сидорова"))}});
    const int person = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                        {{QStringLiteral("_INN_"), cds::Value(QStringLiteral("770123456789"))},
                                         {QStringLiteral("_FIODIR_"), cds::Value(QStringLiteral("Кузнецов"))},
                                         {QStringLiteral("_SVID01_"), cds::Value(QStringLiteral("серия 77 № 1"))},
                                         {QStringLiteral("_SVID02_"), cds::Value(QDate(2010, 5, 4))}});
    auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
    report->TemplateName = QStringLiteral("ОСВ");
    // The build is needed first, because the shared routines write into the book and it does not
    // exist before.
    ASSERT_TRUE(report->BuildReport(false));
    auto value = [&](const char* name) { return report->Book->GetValue(QString::fromUtf8(name)).toString(); };
    // For a company the director and the accountant are filled and the entrepreneur's two values
    // are empty.
    report->SetSignatures(company);
    EXPECT_EQ(QStringList({value("ИП"), value("Реквизит"), value("Директор"), value("Бухгалтер")}),
              (QStringList{"", "", "Петров", "Сидорова"}));
    // The values of the company must be cleared, not just left alone, since the same book is used
    // for both. The certificate's number and date are joined into one text: "серия 77 № 1 от
    // 04.05.2010".
    report->SetSignatures(person);
    EXPECT_EQ(QStringList({value("ИП"), value("Реквизит"), value("Директор"), value("Бухгалтер")}),
              (QStringList{"Кузнецов", "серия 77 № 1 от 04.05.2010", "", ""}));
    // With the flag on, the text is indented: the code 1.2.3, with two dots, gets two leading
    // spaces. Without the flag it is written as it is.
    report->SetCellText(QStringLiteral("Счет"), QStringLiteral("1.2.3"), true);
    EXPECT_EQ(value("Счет"), QStringLiteral("  1.2.3"));
    report->SetCellText(QStringLiteral("Счет"), QStringLiteral("1.2.3"), false);
    EXPECT_EQ(value("Счет"), QStringLiteral("1.2.3"));
    QString code;
    // The parent is the code one level up. A top account, a zero id and an unknown id give an
    // empty text, which also has to replace what the string held from the pass before.
    for (const auto& [id, parent] : std::vector<std::pair<int, QString>>{{Acc200101, "20.01"}, {Acc2001, "20"}, {Acc20, ""}, {0, ""}, {999, ""}}) {
        report->ParentAccountCode(id, code);
        EXPECT_EQ(code, parent) << id;
    }
    this->Shell.Budget = true;
    // With this option set the sources have their detailed names. An empty code means every
    // source, while an unknown code gives an empty name.
    this->Shell.General[QStringLiteral("_ISIFIN05_")] = QStringLiteral("1");
    const std::vector<std::pair<QString, QString>> sources = {
        {"", "По всем источникам"}, {"БТ", "Бюджет"}, {"ВБ", "Внебюджет"}, {"СИ", "Субсидии на иные цели"}, {"ZZ", ""}};
    for (const auto& [c, name] : sources) {
        report->SetSourceName(c);
        EXPECT_EQ(value("Источник"), name) << c.toStdString();
    }
    // Without the option the name for ВБ is a different one, so the name depends on the code and
    // the option together.
    this->Shell.General.clear();
    report->SetSourceName(QStringLiteral("ВБ"));
    EXPECT_EQ(value("Источник"), QStringLiteral("Приносящая доход деятельность"));
    // Outside budget mode the value is emptied even for a known code, so a name from an earlier
    // call does not stay in the book.
    this->Shell.Budget = false;
    report->SetSourceName(QStringLiteral("БТ"));
    EXPECT_EQ(value("Источник"), QString());
}

TYPED_TEST(Reports, CurrencyAdministratorAndSettlementAccountValues)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("x")}}}});
    const auto currency = [&](const char* code, const char* descr, const char* okei) {
        return this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"),
                                {{QStringLiteral("_CODE_"), cds::Value(QString::fromUtf8(code))},
                                 {QStringLiteral("_DESCR_"), cds::Value(QString::fromUtf8(descr))},
                                 {QStringLiteral("_CODEOKEI_"), cds::Value(QString::fromUtf8(okei))}});
    };
    // AddRow returns the new row's id. The cases below refer to the currencies by these ids, so no
    // fixed numbers are needed.
    const int rouble = currency("руб", "Российский рубль", "643");
    const int dollar = currency("USD", "Доллар США", "840");
    auto report = NewReport(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
    report->TemplateName = QStringLiteral("ОСВ");
    ASSERT_TRUE(report->BuildReport(false));
    auto values = [&](const QStringList& names) {
        QStringList out;
        for (const QString& name : names)
            out << report->Book->GetValue(name).toString();
        return out;
    };
    const QStringList currencyNames = {"СимволВалюты", "Валюта", "КлассификаторВалют", "КодВалюты"};
    // Option is the accounting currency from the general settings, Id the one passed to the call.
    // A zero Id means that the option's currency is taken.
    const struct
    {
        int Option, Id;
        QStringList Want;
    } cases[] = {
        // the accounting currency in roubles: no symbol, counted by the units classifier
        {rouble, 0, {"", "руб", "по ОКЕИ", "383"}},
        // the rouble chosen by id is a currency like any other
        {rouble, rouble, {"руб", "Российский рубль", "по ОКВ", "643"}},
        {rouble, dollar, {"USD", "Доллар США", "по ОКВ", "840"}},
        {dollar, 0, {"USD", "Доллар США", "по ОКВ", "840"}},
        // a currency missing from the book: empty texts, never a crash
        {rouble, 999, {"", "", "по ОКВ", ""}},
    };
    for (const auto& c : cases) {
        // The setting is a text in the shell, so the id is converted before it is stored.
        this->Shell.General[QStringLiteral("_IDCUR_")] = QString::number(c.Option);
        report->SetCurrencyValues(c.Id);
        // The four values are compared in the order of the names above. One book serves the five
        // cases, so a value not written in a case would show the text of the one before.
        EXPECT_EQ(values(currencyNames), c.Want) << c.Option << ' ' << c.Id;
    }

    const int ppp = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ППП"),
                                     {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("075"))},
                                      {QStringLiteral("_FULLDESCR_"), cds::Value(QStringLiteral("Министерство науки"))}});
    // The entity holds a reference to its administrator; the code and the full name are read from
    // the row it points to.
    const int entity = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("_IDPPP_"), cds::Value(ppp)}});
    const QStringList adminNames = {"АдминистраторКод", "АдминистраторНаименование"};
    report->SetAdministratorValues(entity);
    EXPECT_EQ(values(adminNames), (QStringList{"075", "Министерство науки"}));
    // none: the values stay as they were
    report->Book->SetValue(QStringLiteral("АдминистраторКод"), cds::Value(QStringLiteral("прежний")));
    // A zero id is no entity, and the call returns with the book untouched. This differs from an
    // entity without an administrator, tested below, where both values are emptied.
    report->SetAdministratorValues(0);
    EXPECT_EQ(report->Book->GetValue(QStringLiteral("АдминистраторКод")).toString(), QStringLiteral("прежний"));
    // an entity without an administrator
    const int bare = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {});
    report->SetAdministratorValues(bare);
    EXPECT_EQ(values(adminNames), (QStringList{"", ""}));

    // The settlement account line of a personal-account journal's parameters: the bank's name and
    // place through the account's reference; an account without a bank still gives the line's frame.
    const int bank = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.БАНКИ"),
                                      {{QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("ПАО Сбербанк"))},
                                       {QStringLiteral("_TOWN_"), cds::Value(QStringLiteral("г. Москва"))}});
    const int account = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                         {{QStringLiteral("_STHET_"), cds::Value(QStringLiteral("40702810900000000001"))},
                                          {QStringLiteral("_IDBANK_"), cds::Value(bank)}});
    // This account has neither a number nor a bank, so the words of the line remain with gaps
    // between them.
    const int noBank = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), {});
    auto journal = NewReport(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ"));
    ASSERT_TRUE(journal->Ready);
    const struct
    {
        int Id;
        QString Head, Tail;
    } lines[] = {
        {account, QStringLiteral("р/с № "), QStringLiteral(" в ПАО Сбербанк г. Москва")},
        {noBank, QStringLiteral("р/с №  в  "), QString()},
    };
    // The test compares how the line begins and ends. For the account without a bank the expected
    // end is empty, which fits any text, so there the beginning decides.
    for (const auto& l : lines) {
        journal->DataSet2->Edit();
        journal->DataSet2->SetFieldValue(QStringLiteral("_IDLS_"), cds::Value(l.Id));
        journal->DataSet2->Post();
        // The text given in must be replaced as a whole; a routine that appended or left it alone
        // would keep this word.
        QString line = QStringLiteral("прежняя");
        journal->AccountLineText(QStringLiteral("_IDLS_"), line);
        EXPECT_TRUE(line.startsWith(l.Head) && line.endsWith(l.Tail)) << l.Id << ' ' << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("прежняя")));
    }
    this->TakeMessages();
}

// Goes the way of a menu command: the number leads to the report, its connect id and title, and
// from there to the form.
TYPED_TEST(Reports, TheRunnerOpensReportsByCommandWithTheirConnectIds)
{
    RegisterReports();
    // Neither its form nor its routine installed: the user is told so and nothing stays behind.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStockBalanceSheet"), {});
    RunReportByNumber(nullptr, 602, 0, false);
    EXPECT_EQ(this->TakeMessages(),
              QStringList{QStringLiteral("Внимание!: Объект \"Ведомость остатков\" недоступен: эта часть программы не установлена.")});
    // Installing the form class is enough for the same command to work, even though the fill
    // routine is still missing.
    TFormScope forms(QStringLiteral("TR2030RepForm"));
    RunReportByNumber(nullptr, 602, 0, false);
    ASSERT_FALSE(forms.Last.isNull());
    TDNReportCustom* report = forms.Last->Report;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->ReportKey, QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"));
    // The connect id comes from the command and reaches both the object and its new record. It
    // selects the record in the set shared with the turnover sheet.
    EXPECT_EQ(report->ConnectId, 1);
    EXPECT_EQ(report->DataSet2->GetFieldValue(QStringLiteral("_CONNECT_")).toInt(), 1);
    EXPECT_EQ(report->Title, QStringLiteral("Ведомость остатков"));
    // The form frees the report, so the pointer taken from it must not be used after this.
    delete forms.Last.data();
    // Empties the global registration made at the start, as the next test expects to begin without
    // it.
    RegisterObjectKind(QStringLiteral("TDNReport"), {});
}

TYPED_TEST(Reports, AReportWithItsRoutineButNoFormOfItsOwnOpensInTheFormBase)
{
    RegisterReports();
    RegisterAccountCards();
    // The account card's command: its own parameter form is not installed, its routine is.
    RunReportByNumber(nullptr, 205, 0, false);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    TCustomReportForm* form = nullptr;
    // The runner does not return the form, so it is searched for among the widgets of the
    // application by its report's key.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TCustomReportForm*>(w); f && f->Report && f->Report->ReportKey == QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"))
            form = f;
    ASSERT_NE(form, nullptr);
    // Has to be gone before the command is run again.
    delete form;
    // Without the routine the report is not available, as before.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillAccountCard"), {});
    // With neither a form of its own nor a routine, the base form would have nothing to run, and
    // the user gets the message instead.
    RunReportByNumber(nullptr, 205, 0, false);
    EXPECT_EQ(this->TakeMessages(),
              QStringList{QStringLiteral("Внимание!: Объект \"Карточка счета\" недоступен: эта часть программы не установлена.")});
    // The fallback creator is what opened the base form here; left in place, it would change the
    // result of tests that expect no form.
    FormReportFactory().FallbackCreator = nullptr;
    RegisterObjectKind(QStringLiteral("TDNReport"), {});
}

TYPED_TEST(Reports, ADrillDownRunsTheOtherReportHidden)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("&Период&")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    QString period;
    // The period is copied out during the fill, because the report is not within the test's reach
    // after RunBatch.
    TRoutineScope routine(QStringLiteral("FillTurnoverBalanceSheet"), [&period](TDNReport& r) {
        r.Book->OutputSection(QStringLiteral("Заголовок"));
        period = r.PeriodText;
    });
    TFormScope forms(QStringLiteral("TR2001RepForm"));
    // The callback changes the parameters between their creation and the run. It just sets fields
    // and calls neither Edit nor Post, unlike the tests that change a report's record themselves.
    EXPECT_TRUE(TDNReport::RunBatch(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"), 0,
                                    [](TDnDataSet& p) {
                                        p.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 2, 1)));
                                        p.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 2, 29)));
                                    }));
    // 2024 is a leap year, so 1 to 29 February is a whole month and the text names it as such.
    EXPECT_EQ(period, QStringLiteral("за Февраль 2024 г."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Neither the hidden form nor a stored record may remain of a drill-down; the one thing left
    // is the editor with the book, counted below.
    EXPECT_TRUE(forms.Last.isNull());
    EXPECT_EQ(this->Db->RowCount(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ")), 0);
    QList<QPointer<QWidget>> editors;
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("TTableEditorForm"))
            editors << w;
    EXPECT_EQ(editors.size(), 1);
    for (const auto& editor : editors)
        delete editor.data();
    // A key missing from the dictionary runs nothing.
    EXPECT_FALSE(TDNReport::RunBatch(QStringLiteral("ОТЧЕТ.НЕТ_ТАКОГО"), QString(), 0, {}));
    // The false result comes with the same message as for a report made directly, and the empty
    // callback is not a problem because it is not reached.
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Неверный идентификатор БД!: ОТЧЕТ.НЕТ_ТАКОГО")});
}

// The link's parameters arrive as NAME=value texts. They are carried into the hidden run's record
// and must not change the stored one.
TYPED_TEST(Reports, AReportLinkRunsTheReportWithTheLinksParameters)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("&Период&")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    QString period;
    // Starts at -1, a value that can be neither the id in the link nor an empty field's zero, so a
    // routine that never ran is noticed.
    int account = -1;
    TRoutineScope routine(QStringLiteral("FillTurnoverBalanceSheet"), [&](TDNReport& r) {
        period = r.PeriodText;
        account = r.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt();
    });
    TFormScope forms(QStringLiteral("TR2001RepForm"));
    // The names come without the leading underscore of the fields and in either case: idacc_=3
    // sets _IDACC_. Dates are written as day.month.year. FORMS describes something other than a
    // date or an id here and must not stop the run.
    EXPECT_TRUE(OpenReportByLink(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"),
                                 {QStringLiteral("BDATE_=01.03.2024"), QStringLiteral("EDATE_=31.03.2024"),
                                  QStringLiteral("idacc_=3"), QStringLiteral("FORMS=Журнал!ЖУРНАЛ_ПРОВОДКИ"),
                                  QStringLiteral("IDANL1_=7")}));
    // 1 to 31 March 2024 is a whole month, so both dates must have arrived for this text to
    // appear.
    EXPECT_EQ(period, QStringLiteral("за Март 2024 г."));
    EXPECT_EQ(account, 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The link's dates and account served this one run; no parameter record was written.
    EXPECT_EQ(this->Db->RowCount(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ")), 0);
    // The run has left an editor with the book. It is marked for deletion here, and the call after
    // the loop carries that out, so later tests do not count it.
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("TTableEditorForm"))
            w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
