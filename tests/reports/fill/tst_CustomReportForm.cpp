// The report parameter form base, offscreen, through a test form derived from it: controls bound to
// the parameter record, the commands, date checks, the break, account and entry-journal operations.

#include "tReportFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/protocol/uJournalProtocol.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uFormReportFactory.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <type_traits>

using namespace tReports;

namespace {

// The test's parameter form: the base's run plus a routine that can break itself.
class TSampleReportForm : public TCustomReportForm
{
public:
    using TCustomReportForm::TCustomReportForm;
};

// Opening a report creates its parameter form through the form factory. The suite replaces the
// factory's entry with one that builds the test form and remembers it, so the tests can drive the
// form that the report opened by itself.
template <typename B>
class ReportForm : public TReportSuite<B::value>
{
protected:
    void SetUp() override
    {
        TReportSuite<B::value>::SetUp();
        // Register returns the creator that was there before. It is kept so that TearDown can put
        // it back, since the factory is shared beyond this suite.
        FPrevious = FormReportFactory().Register(QStringLiteral("TR2001RepForm"), [this](const TMDIFormParams& p) -> QWidget* {
            auto* form = new TSampleReportForm(p);
            Form = form;
            TCustomReportForm::ShowForm(form);
            return form;
        });
    }
    // The form goes first, while the database and shell of the base suite still exist. If a test
    // has already closed it, the QPointer is null and the delete does nothing. The creator
    // registered in SetUp captures this, so it must be replaced before the fixture is gone.
    void TearDown() override
    {
        delete Form.data();
        FormReportFactory().Register(QStringLiteral("TR2001RepForm"), FPrevious);
        TReportSuite<B::value>::TearDown();
    }
    // Opens the turnover sheet's form.
    TSampleReportForm* Open()
    {
        // When Execute fails the report is deleted here. When it succeeds the report must stay
        // alive, because the open form works with it through Form->Report.
        auto* report = new TDNReport(nullptr, QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"), 0, false);
        if (!report->Execute(QString(), false)) {
            delete report;
            return nullptr;
        }
        return Form.data();
    }
    template <typename T>
    T* Control(const char* name)
    {
        // Controls are found by object name and type together, so a wrong type gives null just as
        // a wrong name does. With no form open the result is null as well.
        return Form ? Form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // A QPointer, because the form may be deleted by its own closing. It then turns null instead
    // of dangling.
    QPointer<TSampleReportForm> Form;
    TMDIFormCreator FPrevious;
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
// Each test runs twice, with the base suite's argument false and then true.
TYPED_TEST_SUITE(ReportForm, Storages);

}  // namespace

TYPED_TEST(ReportForm, ControlsShowTheParameterRecord)
{
    ASSERT_NE(this->Open(), nullptr);
    auto* ifin = this->template Control<QComboBox>("ctDBComboBoxIFin");
    ASSERT_NE(ifin, nullptr);
    QStringList lines;
    for (int i = 0; i < ifin->count(); ++i)
        lines << ifin->itemText(i);
    // The first entry is empty, so the parameter can be left unchosen. The reset test relies on
    // that empty choice too.
    EXPECT_EQ(lines, (QStringList{"", "ПН", "НП", "РП", "ЕН", "--", "НУ", "ПР", "ВР"}));
    EXPECT_EQ(this->template Control<QLineEdit>("ctDBEditBDate")->text(), QStringLiteral("01.01.2024"));
    EXPECT_EQ(this->template Control<QLineEdit>("ctDBEditEDate")->text(), QStringLiteral("31.12.2024"));
    // The sector only with the option.
    EXPECT_TRUE(this->template Control<QFrame>("ctPanelUA")->isHidden());
    for (const char* name : {"ctBitBtnReport", "ctBitBtnClose", "ctBitBtnConditions", "ctBitBtnReset"})
        EXPECT_NE(this->Form->template findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The legal entity is the reference choice frame over the legal entities, bound to IDURL_.
    auto* url = this->template Control<TRefChoiceFrame>("ctRefChoiceFrameURL");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->DataField(), QStringLiteral("IDURL_"));
    ASSERT_NE(url->Reference.data(), nullptr);
    EXPECT_EQ(url->ctLabel->text(), QStringLiteral("Юр. лицо:"));
    const int entity = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                        {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("7"))},
                                         {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("ООО Ромашка"))},
                                         {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                         {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
    // The choice frame was opened before the entity was added, so its reference has to be read
    // again before the new element can be taken.
    url->Reference->Refresh();
    url->TakeFoundElement(entity);
    // The frame is bound to IDURL_, while the record is read with a leading underscore as _IDURL_.
    // Both name the same field.
    EXPECT_EQ(this->Form->ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")).toInt(), entity);
    EXPECT_TRUE(url->ctDBEdit->text().contains(QStringLiteral("Ромашка"))) << url->ctDBEdit->text().toStdString();
    // The option is read when a form opens, so the form is deleted and opened anew after the
    // setting changes. Pointers to the old controls, such as url, are no longer valid.
    delete this->Form.data();
    this->Shell.General[QStringLiteral("_ISUA_")] = QStringLiteral("1");
    ASSERT_NE(this->Open(), nullptr);
    EXPECT_FALSE(this->template Control<QFrame>("ctPanelUA")->isHidden());
    // What the user types reaches the record.
    this->template Control<QLineEdit>("ctDBEditEDate")->setText(QStringLiteral("30.06.2024"));
    this->template Control<QComboBox>("ctDBComboBoxIFin")->setCurrentText(QStringLiteral("НП"));
    // The control values are stored before the record is read. The dates must come back as dates
    // and not as the typed text.
    this->Form->StoreControls();
    EXPECT_EQ(this->Form->ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), QDate(2024, 6, 30));
    EXPECT_EQ(this->Form->ParamRecord->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed(), QStringLiteral("НП"));
    // When the variable holds a path, a picture of the form is saved there for looking at. Nothing
    // is checked, and normal runs skip it.
    if (qEnvironmentVariableIsSet("DN_REPORT_FORM_SHOT")) {
        this->Form->resize(420, 200);
        this->Form->grab().save(qEnvironmentVariable("DN_REPORT_FORM_SHOT"));
    }
}

TYPED_TEST(ReportForm, ARunIsAProtocolRowWithItsBeginAndEnd)
{
    // The smallest template that builds: one section with one placeholder cell. AddTemplateRow
    // then ties it to the report's key so that the run can find it.
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("&Период&")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    TJournalProtocol protocol(nullptr, false, false, true);
    ASSERT_TRUE(protocol.IsOpened());
    this->Shell.Protocol = &protocol;
    // The shell holds a pointer to a local object. The guard clears it on every way out, including
    // a failed ASSERT, and being declared after the protocol it is destroyed before it.
    struct TReset { TTestShell& Shell; ~TReset() { Shell.Protocol = nullptr; } } reset{this->Shell};
    ASSERT_NE(this->Open(), nullptr);
    const QString kind = this->Form->Report->TableKey;
    // The run is finished when trigger returns, so the checks can follow at once.
    this->Form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // A run leaves its result window open. deleteLater is used because deleting at once could also
    // destroy child widgets that are still in the list being walked. The class is matched by name,
    // so its header isn't needed.
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("TTableEditorForm"))
            w->deleteLater();
    // The protocol is read back through a separate data set, so the checks see what was stored and
    // not what the protocol object remembers.
    TDnDataSet rows(nullptr, ProtocolText::ProtocolKey, -1);
    ASSERT_TRUE(rows.IsReady && rows.Open());
    ASSERT_EQ(rows.RecordCount(), 1);
    rows.First();
    EXPECT_EQ(rows.GetFieldValue(QStringLiteral("_OBJTYPE_")).toString().trimmed(), ProtocolText::TypeReport);
    EXPECT_EQ(rows.GetFieldValue(QStringLiteral("_EVENT_")).toString().trimmed(), ProtocolText::EventRun);
    EXPECT_EQ(rows.GetFieldValue(QStringLiteral("_OBJKIND_")).toString().trimmed(), kind);
    EXPECT_EQ(rows.GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate::currentDate());
    EXPECT_FALSE(rows.GetFieldValue(QStringLiteral("_BTIME_")).toString().trimmed().isEmpty());
    // the build closed the row it was given
    EXPECT_FALSE(rows.GetFieldValue(QStringLiteral("_ETIME_")).toString().trimmed().isEmpty());
    // A row left open would still be listed here, so this confirms from the protocol's side what
    // the filled end time shows in the table.
    EXPECT_TRUE(protocol.OpenRowIds().isEmpty());
}

// A run ends with the report's own window in front: the parameter form is ready again at once (not
// at its next idle step as the active window), so that closing it, or the program's end, closes it.
TYPED_TEST(ReportForm, AfterARunTheFormClosesAndRunsAgain)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("&Период&")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    ASSERT_NE(this->Open(), nullptr);
    this->Form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("TTableEditorForm"))
            w->deleteLater();
    // The run must not have destroyed the form, or the next lines would use a null pointer.
    ASSERT_TRUE(this->Form);
    // No events are processed between the run and these checks. If the commands were made ready
    // only at the next idle step, they would still be held here.
    EXPECT_TRUE(this->Form->cmdGetReport->isEnabled());
    EXPECT_TRUE(this->Form->cmdClose->isEnabled());
    EXPECT_FALSE(this->Form->cmdIsBreak->isEnabled());
    // Closed as the program's end closes its windows (not by its own "Закрыть").
    this->Form->close();
    QApplication::processEvents();
    // Deferred deletes posted outside a running event loop aren't delivered by processEvents, so
    // they are sent explicitly. Without this the form could still exist at the check below, even
    // though it has closed properly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(this->Form.isNull()) << "the form closes after its run";
}

TYPED_TEST(ReportForm, DatesAreCheckedBeforeARun)
{
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("&Период&")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    ASSERT_NE(this->Open(), nullptr);
    TDNReportCustom* report = this->Form->Report;
    auto* begin = this->template Control<QLineEdit>("ctDBEditBDate");
    auto* end = this->template Control<QLineEdit>("ctDBEditEDate");
    // Reversed: the message and no run.
    begin->setText(QStringLiteral("01.07.2024"));
    end->setText(QStringLiteral("30.06.2024"));
    this->Form->cmdGetReport->trigger();
    // TakeMessages also empties the list, so each check sees just the messages since the previous
    // one. That is why the successful run below can expect none.
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_TRUE(report->UsedTemplateName.isEmpty());
    // No parameter row is stored by opening the form or by a refused run. The first one appears
    // after the run that succeeds.
    EXPECT_EQ(this->Db->RowCount(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ")), 0);
    // Equal dates are a valid period; the run writes the parameters back.
    end->setText(QStringLiteral("01.07.2024"));
    this->Form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(report->UsedTemplateName, QStringLiteral("ОСВ"));
    EXPECT_EQ(this->Db->RowCount(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ")), 1);
    // The run is over: nothing is left to break.
    EXPECT_FALSE(this->Form->Running);
    EXPECT_FALSE(this->Form->cmdIsBreak->isEnabled());
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("TTableEditorForm"))
            w->deleteLater();
    // Before 1800: corrected after the message.
    begin->setText(QStringLiteral("31.12.1799"));
    // Setting the text from code doesn't move the focus, so the exit handler is called directly.
    this->Form->ctDBEditBDateExit();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Ошибка: Дата начала отчета не может быть меньше 01.01.1800 г.!")});
    EXPECT_EQ(begin->text(), QStringLiteral("01.01.1800"));
    // The correction has to reach the record as well as the control, or a run would still use
    // 1799. The limit itself, 01.01.1800, is a permitted date.
    EXPECT_EQ(this->Form->ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(1800, 1, 1));
}

TYPED_TEST(ReportForm, ResetKeepsTheSelectorsAndCtrlCBreaksTheRun)
{
    ASSERT_NE(this->Open(), nullptr);
    TDnDataSet* record = this->Form->ParamRecord;
    // The id is remembered because a reset has to empty the fields of the same record and not
    // replace it with a new one.
    const qint64 id = record->GetFieldValue(QStringLiteral("_ID_")).toInt();
    this->template Control<QComboBox>("ctDBComboBoxIFin")->setCurrentText(QStringLiteral("НП"));
    // The choice is stored in the record first, so the check after the reset shows that the stored
    // value was cleared and not just the control.
    this->Form->StoreControls();
    this->Form->cmdReset->trigger();
    EXPECT_EQ(record->GetFieldValue(QStringLiteral("_ID_")).toInt(), id);
    EXPECT_EQ(record->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed(), QString());
    EXPECT_EQ(this->template Control<QComboBox>("ctDBComboBoxIFin")->currentText(), QString());
    // The break during a run: the report's loops stop and nothing is shown.
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Строка"), {{QStringLiteral("x")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    int rows = 0;
    QPointer<TSampleReportForm> form = this->Form;
    // A routine of the test takes the place of the real one. It counts its rows and triggers the
    // break in the middle of its own loop, as a user would during a long run.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTurnoverBalanceSheet"), [&](TDNReport& r) {
        for (int i = 0; i < 10 && !r.Broken; ++i) {
            r.Book->OutputSection(QStringLiteral("Строка"));
            ++rows;
            if (i == 2)
                form->cmdIsBreak->trigger();
        }
    });
    this->Form->cmdGetReport->trigger();
    // An empty routine replaces the test's one, whose captures refer to local variables that end
    // with this test.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTurnoverBalanceSheet"), {});
    // The break comes after the third row, at i == 2. The loop condition sees Broken before a
    // fourth row is written.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_TRUE(this->Form->Report->Broken);
    EXPECT_TRUE(this->Form->Report->LastEditor.isNull());
    // A broken run shows no result window and keeps no half-filled book. Broken itself stays set
    // after the run.
    EXPECT_EQ(this->Form->Report->Book, nullptr);
    // The false result is how a loop that reports its progress learns that it has to stop.
    EXPECT_FALSE(this->Form->ShowProgress(QStringLiteral("шаг")));
}

// The idle timer ticks inside the event processing of a long run's progress lines: such a tick
// leaves the run as it is (Ctrl+C still breaks it, "Закрыть" and "Отчет" stay held); the tick after
// the run finds the form ready.
TYPED_TEST(ReportForm, AnIdleTickDuringARunLeavesItsBreakAndItsHeldCommands)
{
    ASSERT_NE(this->Open(), nullptr);
    this->WriteTemplate(QStringLiteral("ОСВ"), {{QStringLiteral("Строка"), {{QStringLiteral("x")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    QPointer<TSampleReportForm> form = this->Form;
    // the idle step readies only the active window
    form->activateWindow();
    // The activation takes effect through events. The ASSERT that follows is needed because in an
    // inactive window the idle step would do nothing, and the test would pass without testing
    // anything.
    QApplication::processEvents();
    ASSERT_TRUE(form->IsActiveWindow());
    // The states are noted as text inside the routine and compared after the run, so one
    // comparison shows all five when something differs.
    QStringList during;
    int rows = 0;
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTurnoverBalanceSheet"), [&](TDNReport& r) {
        for (int i = 0; i < 10 && !r.Broken; ++i) {
            r.Book->OutputSection(QStringLiteral("Строка"));
            ++rows;
            if (i == 1) {
                // The idle handler is called directly at i == 1, while the run is in progress, one
                // row before the break is triggered.
                form->ApplicationEvents1Idle();
                during << QStringLiteral("break %1").arg(form->cmdIsBreak->isEnabled())
                       << QStringLiteral("close %1").arg(form->cmdClose->isEnabled())
                       << QStringLiteral("report %1").arg(form->cmdGetReport->isEnabled())
                       << QStringLiteral("may close %1").arg(form->CanClose) << QStringLiteral("running %1").arg(form->Running);
            }
            // The break comes one row after the idle tick, so it works only if the tick left the
            // command enabled. The three rows counted below confirm it.
            if (i == 2)
                form->cmdIsBreak->trigger();
        }
    });
    this->Form->cmdGetReport->trigger();
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTurnoverBalanceSheet"), {});
    // arg() writes a bool as 1 or 0. During the run the break is available, while closing and
    // starting another report are not.
    EXPECT_EQ(during, (QStringList{QStringLiteral("break 1"), QStringLiteral("close 0"), QStringLiteral("report 0"),
                                   QStringLiteral("may close 0"), QStringLiteral("running 1")}));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_TRUE(this->Form->Report->LastEditor.isNull());
    // the run is over: the next tick has nothing to hold
    this->Form->ApplicationEvents1Idle();
    // The same handler that changed nothing during the run now leaves the form free to close,
    // because Running is no longer set.
    EXPECT_TRUE(this->Form->CanClose);
    EXPECT_TRUE(this->Form->cmdClose->isEnabled());
    EXPECT_FALSE(this->Form->cmdIsBreak->isEnabled());
}

TYPED_TEST(ReportForm, AccountCodesOnceEachWithTheChosenParents)
{
    ASSERT_NE(this->Open(), nullptr);
    QStringList list;
    this->Form->AddAccountCodes(Acc200101, list);
    this->Form->AddAccountCodes(Acc200101, list);
    // Each entry is the code padded to 20 characters, then "=" and the account's level in the
    // chart: 20.01.01 is at level 3. The second call with the same account adds nothing.
    EXPECT_EQ(list, QStringList{QStringLiteral("20.01.01            =3")});
    list.clear();
    this->Form->TopLevelOnly = true;
    this->Form->AddAccountCodes(Acc200101, list);
    // With TopLevelOnly the account itself is left out and its topmost parent, 20 at level 1, is
    // listed in its place.
    EXPECT_EQ(list, QStringList{QStringLiteral("20                  =1")});
    list.clear();
    this->Form->WithParents = true;   // clears TopLevelOnly
    this->Form->AddAccountCodes(Acc200101, list);
    EXPECT_FALSE(this->Form->TopLevelOnly);
    // The account comes first and its parents follow from the nearest to the topmost.
    EXPECT_EQ(list, (QStringList{QStringLiteral("20.01.01            =3"), QStringLiteral("20.01               =2"),
                                 QStringLiteral("20                  =1")}));
    list.clear();
    // An account that isn't in the chart adds no line, not even an empty one.
    this->Form->AddAccountCodes(999, list);
    EXPECT_TRUE(list.isEmpty());
}

TYPED_TEST(ReportForm, AmountsAddUpUnderTheAccountAndTheChosenParents)
{
    ASSERT_NE(this->Open(), nullptr);
    // A report table with one amount column per account, as the forms build it.
    TDnDataSet table(nullptr, QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), -1);
    // The column is the prefix plus the account's level: with "D", an amount for 20.01.01 at level
    // 3 goes to D3 and one for 20 goes to D1. The fields are defined without underscores and read
    // as _D1, _D2 and _D3.
    table.ctClientDataSet1->SetFieldDefs({{QStringLiteral("D1"), cds::FieldType::Float},
                                          {QStringLiteral("D2"), cds::FieldType::Float},
                                          {QStringLiteral("D3"), cds::FieldType::Float}});
    // The structure is taken from the field definitions, so they have to be set before this call,
    // and the data set is created before a record can be inserted.
    table.LoadStructureFromFieldDefs();
    table.ctClientDataSet1->CreateDataSet();
    // The record stays in insert state for the whole test, so the amounts of the steps pile up in
    // it.
    table.Insert();
    auto amounts = [&] {
        return std::vector<double>{table.GetFieldValue(QStringLiteral("_D1")).toDouble(),
                                   table.GetFieldValue(QStringLiteral("_D2")).toDouble(),
                                   table.GetFieldValue(QStringLiteral("_D3")).toDouble()};
    };
    // The steps depend on their order, since Want holds running totals. After 10 + 5.25 = 15.25 in
    // D3, the step with parents adds 2 to all three columns, giving 2, 2 and 17.25. The two
    // top-level steps then raise D1 alone, to 3 and 4.
    const struct
    {
        bool WithParents, TopLevelOnly;
        int Account;
        double Amount;
        std::vector<double> Want;
    } steps[] = {
        {false, false, Acc200101, 10, {0, 0, 10}},
        {false, false, Acc200101, 5.25, {0, 0, 15.25}},   // added to what is there
        {true, false, Acc200101, 2, {2, 2, 17.25}},       // the account and every parent
        {false, true, Acc200101, 1, {3, 2, 17.25}},       // only the top-level account
        {false, true, Acc20, 1, {4, 2, 17.25}},           // a top-level account is its own top
        {false, false, 999, 7, {4, 2, 17.25}},            // outside the chart: nothing
    };
    for (const auto& s : steps) {
        // Setting WithParents to true clears TopLevelOnly, so TopLevelOnly is assigned after it.
        // No step asks for both.
        this->Form->WithParents = s.WithParents;
        this->Form->TopLevelOnly = s.TopLevelOnly;
        this->Form->AddAmountByAccount(QStringLiteral("D"), s.Account, s.Amount, &table);
        // The doubles can be compared exactly because the amounts are whole numbers and quarters,
        // which binary fractions hold without rounding.
        EXPECT_EQ(amounts(), s.Want) << s.Account << ' ' << s.Amount;
    }
}

TYPED_TEST(ReportForm, AccountFieldsOrTheColumnDefault)
{
    ASSERT_NE(this->Open(), nullptr);
    cds::Value value;
    const struct
    {
        int Account;
        QString Key, Want;
    } cases[] = {
        {Acc200101, QStringLiteral("_CODE_"), QStringLiteral("20.01.01")},
        {Acc51, QStringLiteral("_DESCR_"), QStringLiteral("Расчетный счет")},
        {Acc01, QStringLiteral("_NOBALANCE_"), QStringLiteral("1")},
        {Acc2001, QStringLiteral("_PARENT_"), QString::number(Acc20)},
        // an account outside the chart gives the column's default
        {999, QStringLiteral("_PARENT_"), QStringLiteral("0")},
        {0, QStringLiteral("_CODE_"), QString()},
    };
    for (const auto& c : cases) {
        // The output starts with an old text, so a call that leaves it untouched fails, above all
        // in the cases that expect an empty string or 0.
        value = cds::Value(QStringLiteral("прежнее"));
        this->Form->GetAccountField(c.Account, c.Key, value);
        // The values are compared as text because the fields differ in type: a parent is a number
        // and a code is a string that may be padded.
        EXPECT_EQ(value.toString().trimmed(), c.Want) << c.Account << ' ' << c.Key.toStdString();
    }
}

TYPED_TEST(ReportForm, EntryJournalOfTheHigherPriorityBalanceAccount)
{
    const int j1 = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"),
                                    {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("Ж1"))}, {QStringLiteral("_PRIORITET_"), cds::Value(1)}});
    const int j2 = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"),
                                    {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("Ж2"))}, {QStringLiteral("_PRIORITET_"), cds::Value(1)}});
    const int j3 = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"),
                                    {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("Ж3"))}, {QStringLiteral("_PRIORITET_"), cds::Value(5)}});
    // This is the chart that the reference services share, not a copy made for the test, which is
    // why the edits are undone at the end.
    TReference* chart = ReferenceServices()->ChartOfAccounts();
    for (const auto& [account, journal] : std::vector<std::pair<int, int>>{{Acc20, j1}, {Acc51, j2}, {Acc01, j3}, {Acc10111, j3}}) {
        // The chart must stand on the account before Edit, as the change goes to the current
        // record. A failed search stops the test instead of changing another account.
        ASSERT_TRUE(chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), true, 0));
        chart->Edit();
        chart->SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(journal));
        chart->Post();
    }
    ASSERT_NE(this->Open(), nullptr);
    struct TCase { int Debit, Credit, Journal; QString Code; };
    // The priorities are 1 for Ж1 and Ж2 and 5 for Ж3. Account 01 has Ж3 but is off-balance, so
    // its 5 doesn't count and 01 against 51 gives Ж2. Account 10111 has Ж3 and is on the balance,
    // so there 5 beats 1.
    const std::vector<TCase> cases = {
        {Acc20, Acc51, j2, "Ж2"},      // equal priorities: the credit side
        {Acc51, Acc20, j1, "Ж1"},
        {Acc01, Acc51, j2, "Ж2"},      // an off-balance debit has no priority
        {Acc10111, Acc51, j3, "Ж3"},   // the higher priority wins
        {Acc51, Acc01, j2, "Ж2"},      // the off-balance credit has none
        {Acc01, Acc01, 0, ""},         // the chosen side is off-balance
        {0, 0, 0, ""},
    };
    for (const TCase& c : cases) {
        // Both outputs start with values that no case expects, so the cases without a journal pass
        // only if the call really sets 0 and an empty code.
        int journal = -1;
        QString code = QStringLiteral("?");
        this->Form->GetEntryJournal(c.Debit, c.Credit, journal, code);
        EXPECT_EQ(journal, c.Journal) << c.Debit << "/" << c.Credit;
        EXPECT_EQ(code, c.Code) << c.Debit << "/" << c.Credit;
    }
    // Drops the journals set above, so that they don't stay in the shared chart for whatever uses
    // it next.
    chart->MainDataSet->CancelUpdates();
}

TYPED_TEST(ReportForm, VisibilitySettingsDecideAnalyticsAndRollUps)
{
    // Adds one visibility record in which level 1 is hidden and level 2 shown. Level 3 is left out
    // on purpose, so that the column's default is tested. showSub decides whether sub-accounts are
    // shown or roll up to this account.
    auto visibility = [this](int account, const char* showSub) {
        this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ"),
                         {{QStringLiteral("_IDACC_"), cds::Value(account)}, {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))},
                          {QStringLiteral("_ISSHOWANL_"), cds::Value(QStringLiteral("1"))},
                          {QStringLiteral("_ISSHOWAN1_"), cds::Value(QStringLiteral("0"))},
                          {QStringLiteral("_ISSHOWAN2_"), cds::Value(QStringLiteral("1"))},
                          {QStringLiteral("_ISSHOWSS_"), cds::Value(QString::fromLatin1(showSub))}});
    };
    ASSERT_NE(this->Open(), nullptr);
    // An empty book: nothing is shown and nothing rolls up.
    this->Form->OpenShowReference();
    EXPECT_TRUE(this->Form->VisibilityBookEmpty);
    EXPECT_FALSE(this->Form->IsAnalitShown(Acc2001, 2));
    visibility(Acc2001, "0");
    // The settings are read when the reference is opened, so it is opened again after the record
    // is added.
    this->Form->OpenShowReference();
    ASSERT_FALSE(this->Form->VisibilityBookEmpty);
    // Account 51 has no record, and in a book that isn't empty this also means that its analytics
    // are hidden.
    const std::vector<std::tuple<int, int, bool>> cases = {{Acc2001, 1, false}, {Acc2001, 2, true}, {Acc2001, 3, false}, {Acc51, 2, false}};   // level 3 keeps its default "0"
    for (const auto& [account, level, shown] : cases)
        EXPECT_EQ(this->Form->IsAnalitShown(account, level), shown) << account << "/" << level;
    // A sub-account without a record rolls up to the parent whose record hides sub-accounts.
    this->Form->Account->SetAccountId(Acc200101);
    // The call replaces the account held by the form: 20.01.01 becomes 20.01, whose record has "0"
    // in _ISSHOWSS_. True reports that visibility was applied.
    EXPECT_TRUE(this->Form->ApplyAccountVisibility());
    EXPECT_EQ(this->Form->Account->AccountId, Acc2001);
    // An account with its own record stays.
    this->Form->Account->SetAccountId(Acc2001);
    // Account 20.01 hides its sub-accounts but has a record of its own, so it must not move on to
    // its parent 20.
    this->Form->ApplyAccountVisibility();
    EXPECT_EQ(this->Form->Account->AccountId, Acc2001);
}

TYPED_TEST(ReportForm, AnalyticsMapByKindBetweenAccounts)
{
    ASSERT_NE(this->Open(), nullptr);
    // Levels count from 1, so 0 is free to mean that the account has no such kind or that there is
    // no such account.
    EXPECT_EQ(this->Form->FindAnalitLevel(Acc200101, 9), 2);
    EXPECT_EQ(this->Form->FindAnalitLevel(Acc51, 5), 3);
    EXPECT_EQ(this->Form->FindAnalitLevel(Acc51, 7), 0);
    EXPECT_EQ(this->Form->FindAnalitLevel(999, 5), 0);
    // 20.01.01 carries kinds 5 and 9 at levels 1 and 2; 51 carries 9 at 1 and 5 at 3.
    TAccount account;
    account.SetAccountId(Acc200101);
    // The five values are given in the order of 51's levels and are matched by kind, not by
    // position. Level 1 of 51 is kind 9, so 11 goes to level 2 of 20.01.01. Level 3 of 51 is kind
    // 5, so 33 goes to its level 1.
    this->Form->MapAnalitValues(&account, Acc51, 11, 0, 33, 0, 0);
    EXPECT_EQ(account.SubcontoValues, (std::array<int, 5>{33, 11, 0, 0, 0}));
    this->Form->MapAnalitValues(&account, Acc51, 0, 0, 33, 0, 0);
    // Kind 9 now has the value 0 on the side of 51, and the level that expects it gets -1. The
    // levels that 20.01.01 doesn't have stay 0, so -1 marks a kind that is present but has no
    // value.
    EXPECT_EQ(account.SubcontoValues, (std::array<int, 5>{33, -1, 0, 0, 0}));
    // Empties the list of messages collected during the test without checking them.
    this->TakeMessages();
}
