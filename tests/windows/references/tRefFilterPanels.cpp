// The filter panels of the reference-book window: the selection a book's filter row puts on its
// list, the employees panel (department as the selection, section, brigade and dismissed
// employees as the list's filter, the cascade that clears section and brigade, the reset) and the
// reporting-forms panel (the forms valid at the end of the chosen month).
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uCdsCondition.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefFilterPanel.h"
#include "windows/references/uRefListFilters.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

TEST(RefListFilters, FilterRowsSelectTheirBooksRows)
{
    using TRow = QHash<QString, cds::Value>;
    const QDate today(2024, 2, 10);
    struct TCase
    {
        QString Book;
        TRow Row;
        QStringList Conditions;
    };
    const QList<TCase> cases = {
        {QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"), {{QStringLiteral("IDKPP_"), cds::Value(qint64(1800))}},
         {QStringLiteral("(IDKPP_ = 1800)")}},
        {QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"), {{QStringLiteral("IDKPP_"), cds::Value(qint64(0))}}, {}},
        {QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"),
         {{QStringLiteral("IDURL_"), cds::Value(qint64(700))}, {QStringLiteral("IDPODR_"), cds::Value(qint64(0))},
          {QStringLiteral("IDFIZL_"), cds::Value(qint64(5))}, {QStringLiteral("ISARCHIVE_"), cds::Value(QStringLiteral("0"))}},
         {QStringLiteral("(OWNER_=700)"), QStringLiteral("(IDFIZL_=5)"), QStringLiteral("((ISARCHIVE_='0') or (ISREGACT_='1'))")}},
        {QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"),
         {{QStringLiteral("IDVRABOT_"), cds::Value(qint64(3))}, {QStringLiteral("ISARCHIVE_"), cds::Value(QStringLiteral("1"))}},
         {QStringLiteral("(IDVRABOT_=3)"), QStringLiteral("(ISARCHIVE_='1')")}},
        {QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"), {{QStringLiteral("ISARCHIVE_"), cds::Value(QStringLiteral("2"))}}, {}},
        {QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ"),
         {{QStringLiteral("IDDLJ_"), cds::Value(qint64(8))}, {QStringLiteral("IDKP_"), cds::Value(qint64(9))},
          {QStringLiteral("ISARCHIVE_"), cds::Value(QStringLiteral("3"))}},
         {QStringLiteral("(IDDLJ_=8)"), QStringLiteral("(IDKP_=9)"), QStringLiteral("(VAKF_>0)")}},
        {QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ"), {{QStringLiteral("ISARCHIVE_"), cds::Value(QStringLiteral("0"))}},
         {QStringLiteral("(ISARCHIVE_='0')")}},
        // Valid contracts: chosen by their period texts in the list (ValidContractsPeriod).
        {QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ"),
         {{QStringLiteral("IDKAG_"), cds::Value(qint64(1001))}, {QStringLiteral("ISACTIVE_"), cds::Value(QStringLiteral("1"))},
          {QStringLiteral("BPERIOD_"), cds::Value(QDate(2008, 3, 15))}},
         {QStringLiteral("(IDKAG_=1001)")}},
        {QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ"), {{QStringLiteral("ISACTIVE_"), cds::Value(QStringLiteral("1"))}}, {}},
        {QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ"), {{QStringLiteral("ISACTIVE_"), cds::Value(QStringLiteral("0"))}}, {}},
        {QStringLiteral("СПРАВОЧНИК.ТЕСТ"), {{QStringLiteral("IDKPP_"), cds::Value(qint64(1))}}, {}},
    };
    for (const TCase& c : cases) {
        const QStringList conditions = RefListFilters::PanelSelection(c.Book, c.Row, today);
        EXPECT_EQ(conditions, c.Conditions) << c.Book.toStdString();
        for (const QString& text : conditions)
            EXPECT_NO_THROW(cds::Condition::Parse(text)) << text.toStdString();
    }
}

TEST(RefListFilters, ValidContractsAreThoseWhosePeriodMeetsTheMonthOfThePeriodDate)
{
    using TRow = QHash<QString, cds::Value>;
    const QDate today(2024, 2, 10);
    const QString book = QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ");
    RefListFilters::TContractPeriod period;
    // The period date of the row, else today; up to the last day of its month.
    ASSERT_TRUE(RefListFilters::ValidContractsPeriod(
        book, TRow{{QStringLiteral("ISACTIVE_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("BPERIOD_"), cds::Value(QDate(2025, 1, 10))}},
        today, &period));
    EXPECT_EQ(period.From, QDate(2025, 1, 10));
    EXPECT_EQ(period.To, QDate(2025, 1, 31));
    ASSERT_TRUE(RefListFilters::ValidContractsPeriod(book, TRow{{QStringLiteral("ISACTIVE_"), cds::Value(QStringLiteral("1"))}}, today, &period));
    EXPECT_EQ(period.From, today);
    EXPECT_EQ(period.To, QDate(2024, 2, 29));
    EXPECT_FALSE(RefListFilters::ValidContractsPeriod(book, TRow{{QStringLiteral("ISACTIVE_"), cds::Value(QStringLiteral("0"))}}, today, &period));
    EXPECT_FALSE(RefListFilters::ValidContractsPeriod(QStringLiteral("СПРАВОЧНИК.ТЕСТ"),
                                                      TRow{{QStringLiteral("ISACTIVE_"), cds::Value(QStringLiteral("1"))}}, today, &period));

    const RefListFilters::TContractPeriod january{QDate(2025, 1, 10), QDate(2025, 1, 31)};
    const struct
    {
        const char *Begins, *Ends;
        bool Valid;
    } cases[] = {
        {"01.01.2024", "31.12.2025", true},    // spans the month
        {"01.01.2024", "31.12.2024", false},   // ended before (compared as texts it seemed to last)
        {"01.02.2025", "31.12.2025", false},   // begins after
        {"31.01.2025", "31.01.2026", true},    // begins on the month's last day
        {"01.12.2024", "10.01.2025", true},    // ends on the period date
        {"01.12.2024", "09.01.2025", false},   // ends the day before
        {"1.1.2025", "", true},                // short day and month; no end: open
        {"", "", true},
        {"01/01/2024", "31/12/2025", true},
        {"с января", "31.12.2025", false},     // not a date: the period is unknown
        {"01.01.2024", "31.02.2025", false},
        {"01.01.24", "31.12.2025", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefListFilters::ContractValidIn(QString::fromUtf8(c.Begins), QString::fromUtf8(c.Ends), january), c.Valid)
            << c.Begins << " - " << c.Ends;
}

namespace {

class RefFilterPanels : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        TReferencesSuite::SetUp();
        Config->Exec({QStringLiteral("DELETE FROM WORK0028"), QStringLiteral("DELETE FROM WORK0011")});
    }

    // The employees of the legal entity 700 in their window.
    static TReferenceForm* OpenStaff()
    {
        return OpenBook(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"), [](TReference* book) { book->OwnerId = 700; });
    }

    static void Choose(TEnumChoiceFrame* frame, const QString& text)
    {
        const int at = frame->ctDBComboBox->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        frame->ctDBComboBox->setCurrentIndex(at);
        emit frame->ctDBComboBox->activated(at);
    }

    static QList<int> Sorted(QList<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static bool Enabled(TReferenceForm* form, const char* button)
    {
        form->ApplicationEvents1Idle();
        auto* b = form->findChild<QPushButton*>(QString::fromLatin1(button));
        return b && b->isEnabled();
    }
};

}  // namespace

TEST_F(RefFilterPanels, TheEmployeesPanelSelectsByDepartmentAndFiltersBySectionBrigadeAndDismissal)
{
    TReferenceForm* form = OpenStaff();
    ASSERT_NE(form, nullptr);
    auto* panel = form->findChild<TRefFilterPanel*>(QStringLiteral("ctPanelCDSFilter"));
    ASSERT_NE(panel, nullptr);
    auto* kpp = panel->findChild<TEnumChoiceFrame*>(QStringLiteral("ctEnumChoiceFrameKpp"));
    auto* otd = panel->findChild<TEnumChoiceFrame*>(QStringLiteral("ctEnumChoiceFrameOtd"));
    auto* notWork = panel->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxNotWork"));
    ASSERT_TRUE(kpp && otd && notWork);
    // The panel stands at the right of the list with its width.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisibleTo(form));
    EXPECT_EQ(panel->width(), 215);
    // At the start: the employees at work of the legal entity, "Фильтр" waits for a change.
    EXPECT_EQ(ShownIds(form), (QList<int>{2000, 2001}));
    EXPECT_FALSE(Enabled(form, "ctDnButtonSetFormFilter"));
    // The departments of the legal entity only.
    EXPECT_NE(kpp->ctDBComboBox->findText(QStringLiteral("Бухгалтерия")), -1);
    EXPECT_EQ(kpp->ctDBComboBox->findText(QStringLiteral("Склад")), -1);

    // Department, then a section of it, dismissed only.
    panel->DepartmentEntered();
    Choose(kpp, QStringLiteral("Бухгалтерия"));
    panel->DepartmentLeft();
    EXPECT_TRUE(Enabled(form, "ctDnButtonSetFormFilter"));
    panel->SectionEntered();
    Choose(otd, QStringLiteral("Кассовый отдел"));
    panel->SectionLeft();
    notWork->setChecked(true);
    form->findChild<QPushButton*>(QStringLiteral("ctDnButtonSetFormFilter"))->click();
    EXPECT_EQ(ShownIds(form), QList<int>{2002});
    EXPECT_TRUE(form->Book->MainDataSet->Condition.contains(QStringLiteral("(IDKPP_ = 1800)")));
    EXPECT_EQ(form->QuickFilter, QStringLiteral("(IDOTD_=1901)and (ISNOTWORK_='1')"));
    EXPECT_FALSE(Enabled(form, "ctDnButtonSetFormFilter"));
    // A picture of the window with its panel set, when DN_SCREENSHOT_DIR names a folder.
    if (const QString folder = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !folder.isEmpty()) {
        form->FrameWidget()->resize(860, 420);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->grab().save(folder + QStringLiteral("/employees_filter_panel.png")));
    }
    {
        TDnDataSet row(nullptr, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_СОТРУДНИКИ_В_ПОДРАЗД"), 0);
        ASSERT_TRUE(row.Open());
        ASSERT_EQ(row.ctClientDataSet1->RecordCount(), 1);
        EXPECT_EQ(row.GetFieldValue(QStringLiteral("_OWNER_")).toInt(), 700);
        EXPECT_EQ(row.GetFieldValue(QStringLiteral("_IDKPP_")).toInt(), 1800);
        EXPECT_EQ(row.GetFieldValue(QStringLiteral("_IDOTD_")).toInt(), 1901);
        EXPECT_EQ(row.GetFieldValue(QStringLiteral("_ISNOTWORK_")).toString().trimmed(), QStringLiteral("1"));
    }

    // Another department clears section and brigade when the department combo is left.
    panel->SetValue(QStringLiteral("IDBRIG_"), 1950);
    panel->DepartmentEntered();
    Choose(kpp, QString());
    panel->DepartmentLeft();
    EXPECT_EQ(panel->Id(QStringLiteral("IDKPP_")), 0);
    EXPECT_EQ(panel->Id(QStringLiteral("IDOTD_")), 0);
    EXPECT_EQ(panel->Id(QStringLiteral("IDBRIG_")), 0);
    // The same department again leaves the section alone.
    panel->SetValue(QStringLiteral("IDOTD_"), 1900);
    panel->DepartmentEntered();
    panel->DepartmentLeft();
    EXPECT_EQ(panel->Id(QStringLiteral("IDOTD_")), 1900);

    // The reset shows everything again and clears the stored row.
    form->findChild<QPushButton*>(QStringLiteral("ctDnButtonClearFormFilter"))->click();
    EXPECT_EQ(ShownIds(form), (QList<int>{2000, 2001, 2002}));
    EXPECT_FALSE(notWork->isChecked());
    EXPECT_EQ(Stored(QStringLiteral("РАБОЧАЯ.ФИЛЬТР_СОТРУДНИКИ_В_ПОДРАЗД"), int(panel->Record()->GetFieldValue(QStringLiteral("_ID_")).toInt()),
                     QStringLiteral("IDKPP_,IDOTD_,IDBRIG_,ISNOTWORK_")),
              QStringLiteral("0|0|0|0"));
    form->close();
    Flush();
}

TEST_F(RefFilterPanels, TheReportingFormsPanelShowsTheFormsValidAtTheEndOfTheChosenMonth)
{
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"));
    ASSERT_NE(form, nullptr);
    auto* panel = form->findChild<TRefFilterPanel*>(QStringLiteral("ctPanelVNOFilter"));
    ASSERT_NE(panel, nullptr);
    auto* month = panel->findChild<QComboBox*>(QStringLiteral("ctComboBoxMonth"));
    auto* year = panel->findChild<QComboBox*>(QStringLiteral("ctComboBoxYear"));
    ASSERT_TRUE(month && year);
    // A new filter row starts on this month of this year; the years run from five back to the next.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(month->currentIndex(), today.month());
    EXPECT_EQ(year->currentText(), QString::number(today.year()));
    EXPECT_EQ(year->itemText(1), QString::number(today.year() - 5));
    EXPECT_EQ(year->itemText(year->count() - 1), QString::number(today.year() + 1));
    EXPECT_EQ(month->count(), 13);
    form->cmdListMode->setChecked(true);
    form->cmdListModeExecute();
    form->ApplyReportFormFilter(false, false);
    EXPECT_EQ(Sorted(ShownIds(form)), (QList<int>{2100, 2101, 2103}));

    struct TCase
    {
        QString Month, Year;
        QList<int> Shown;
    };
    const QList<TCase> cases = {
        {QStringLiteral("Март"), QStringLiteral("2007"), {2100, 2101, 2102}},
        {QStringLiteral("Март"), QStringLiteral("2008"), {2100, 2101}},        // valid from April 2008: not yet
        {QString(), QStringLiteral("2008"), {2100, 2101, 2103}},                // a blank month: December
        {QStringLiteral("Май"), QString(), {2100, 2101, 2102, 2103}},           // a blank year: no filter
    };
    year->addItem(QStringLiteral("2007"));
    year->addItem(QStringLiteral("2008"));
    for (const TCase& c : cases) {
        month->setCurrentIndex(month->findText(c.Month));
        year->setCurrentIndex(year->findText(c.Year));
        EXPECT_TRUE(Enabled(form, "ctBitBtnVNOSetFilter")) << c.Month.toStdString();
        form->findChild<QPushButton*>(QStringLiteral("ctBitBtnVNOSetFilter"))->click();
        EXPECT_EQ(Sorted(ShownIds(form)), c.Shown) << c.Month.toStdString() << " " << c.Year.toStdString();
        EXPECT_FALSE(Enabled(form, "ctBitBtnVNOSetFilter"));
    }
    // The choice is kept in the filter row.
    TDnDataSet row(nullptr, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_ВНО"), 0);
    ASSERT_TRUE(row.Open());
    EXPECT_EQ(row.GetFieldValue(QStringLiteral("_MONTH_")).toString().trimmed(), QStringLiteral("Май"));
    EXPECT_EQ(row.GetFieldValue(QStringLiteral("_YEAR_")).toString().trimmed(), QString());
    form->close();
    Flush();
}

TEST_F(RefFilterPanels, TheSelectionOfARegisterWindowIsReappliedAndGoesWithTheFilter)
{
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ФИЗ_ЛИЦА"));
    ASSERT_NE(form, nullptr);
    form->cmdListMode->setChecked(true);
    form->cmdListModeExecute();
    ASSERT_NE(form->SelectionDataSet, nullptr);
    EXPECT_EQ(form->SelectionDataSet->ctClientDataSet1->RecordCount(), 0);
    const QList<int> all = ShownIds(form);
    EXPECT_EQ(all.size(), 4);
    auto select = [form](const QList<int>& ids) {
        form->SelectionDataSet->CancelUpdates();
        for (int id : ids) {
            form->SelectionDataSet->Insert();
            form->SelectionDataSet->SetFieldValue(QStringLiteral("_ID_"), cds::Value(qint64(id)));
            form->SelectionDataSet->Post();
        }
    };
    // The selected persons and every folder.
    select({2602});
    form->WMReload();
    EXPECT_EQ(ShownIds(form), (QList<int>{2600, 2602}));
    // -1: no restriction.
    select({-1, 2602});
    form->WMReload();
    EXPECT_EQ(ShownIds(form), all);
    // Removing the filter drops the selection too.
    select({2601});
    form->WMReload();
    EXPECT_EQ(ShownIds(form), (QList<int>{2600, 2601}));
    form->cmdClearFilterExecute();
    EXPECT_EQ(ShownIds(form), all);
    EXPECT_EQ(form->SelectionDataSet->ctClientDataSet1->RecordCount(), 0);
    // Esc removes a selection first; the window stays.
    select({2601});
    form->WMReload();
    EXPECT_TRUE(form->HandleReferenceKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(ShownIds(form), all);
    EXPECT_TRUE(form->isVisible());
    // Nothing of it was written.
    TDnDataSet stored(nullptr, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_КАРТОЧЕК_РАСЧЕТА"), 0);
    ASSERT_TRUE(stored.Open());
    EXPECT_EQ(stored.ctClientDataSet1->RecordCount(), 0);
    form->close();
    Flush();
}

namespace {

// The contract register's panel: the row's legal entity as the selection, and "valid only"
// comparing the period texts as dates, on either storage.
template <class TSuite>
class ContractPanelOf : public TSuite
{
protected:
    void SetUp() override
    {
        TSuite::SetUp();
        TSuite::Config->Exec({QStringLiteral("DELETE FROM WORK0027 WHERE ID_ > 0"), QStringLiteral("DELETE FROM SET0155 WHERE ID_ > 2702")});
    }
    void TearDown() override
    {
        TSuite::Config->Exec({QStringLiteral("DELETE FROM SET0155 WHERE ID_ > 2702")});
        TSuite::TearDown();
    }

public:
    void Run();
};
using ContractPanelFb = ContractPanelOf<TReferencesSuite>;
using ContractPanelDbf = ContractPanelOf<TDbfReferencesSuite>;

template <class TSuite>
void ContractPanelOf<TSuite>::Run()
{
    // Contracts of the second legal entity around January 2025: spanning it, ended before (its end
    // text sorts after the period date), begun after, without an end, and one with a period typed
    // as no date.
    TSuite::Config->Exec({
        QStringLiteral("INSERT INTO SET0155 (ID_, CODE_, DESCR_, ELEMENT_, IDURL_, BPERDOG_, EPERDOG_) VALUES "
                       "(2710, '10', 'Аренда', '1', 701, '01.06.2024', '31.05.2025')"),
        QStringLiteral("INSERT INTO SET0155 (ID_, CODE_, DESCR_, ELEMENT_, IDURL_, BPERDOG_, EPERDOG_) VALUES "
                       "(2711, '11', 'Уборка', '1', 701, '01.01.2024', '31.12.2024')"),
        QStringLiteral("INSERT INTO SET0155 (ID_, CODE_, DESCR_, ELEMENT_, IDURL_, BPERDOG_, EPERDOG_) VALUES "
                       "(2712, '12', 'Охрана', '1', 701, '01.02.2025', '31.12.2025')"),
        QStringLiteral("INSERT INTO SET0155 (ID_, CODE_, DESCR_, ELEMENT_, IDURL_, BPERDOG_, EPERDOG_) VALUES "
                       "(2713, '13', 'Связь', '1', 701, '15.01.2025', '')"),
        QStringLiteral("INSERT INTO SET0155 (ID_, CODE_, DESCR_, ELEMENT_, IDURL_, BPERDOG_, EPERDOG_) VALUES "
                       "(2714, '14', 'Вывоз', '1', 701, 'с января', 'бессрочно')"),
    });
    TReferenceForm* form = TSuite::OpenBook(QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ"));
    ASSERT_NE(form, nullptr);
    auto* panel = form->findChild<TRefFilterPanel*>(QStringLiteral("ctPanelRD"));
    ASSERT_NE(panel, nullptr);
    auto* active = panel->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxActive"));
    ASSERT_NE(active, nullptr);
    ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameURL")), nullptr);
    auto sorted = [form] {
        QList<int> ids = ShownIds(form);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto apply = [form] {
        form->ApplicationEvents1Idle();
        auto* button = form->findChild<QPushButton*>(QStringLiteral("ctDnButtonRDSetFilter"));
        EXPECT_TRUE(button->isEnabled());
        button->click();
    };
    EXPECT_EQ(sorted(), (QList<int>{2700, 2701, 2702, 2710, 2711, 2712, 2713, 2714}));
    // The legal entity chosen in its frame.
    panel->SetValue(QStringLiteral("IDURL_"), 700);
    apply();
    EXPECT_EQ(sorted(), (QList<int>{2700, 2701}));
    // Valid in April 2024.
    active->setChecked(true);
    panel->Record()->SetFieldValue(QStringLiteral("_BPERIOD_"), cds::Value(QDate(2024, 4, 10)));
    apply();
    EXPECT_EQ(ShownIds(form), QList<int>{2701});
    EXPECT_EQ(TSuite::Stored(QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕЕСТР_ДОГОВОРОВ"), panel->Id(QStringLiteral("ID_")),
                             QStringLiteral("IDURL_,ISACTIVE_")),
              QStringLiteral("700|1"));
    // Valid in January 2025, from the 10th: dates compared as dates, whatever their texts sort as.
    panel->SetValue(QStringLiteral("IDURL_"), 701);
    panel->Record()->SetFieldValue(QStringLiteral("_BPERIOD_"), cds::Value(QDate(2025, 1, 10)));
    apply();
    EXPECT_EQ(sorted(), (QList<int>{2710, 2713}));
    // The reset shows every contract again.
    form->findChild<QPushButton*>(QStringLiteral("ctDnButtonClearRDFilter"))->click();
    EXPECT_EQ(sorted(), (QList<int>{2700, 2701, 2702, 2710, 2711, 2712, 2713, 2714}));
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(TSuite::Stored(QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕЕСТР_ДОГОВОРОВ"), panel->Id(QStringLiteral("ID_")),
                             QStringLiteral("IDURL_,ISACTIVE_")),
              QStringLiteral("0|0"));
    form->close();
    TSuite::Flush();
}

}  // namespace

TEST_F(ContractPanelFb, TheContractRegisterPanelSelectsByItsRowAndTheValidContractsOfAPeriod)
{
    Run();
}

TEST_F(ContractPanelDbf, TheContractRegisterPanelSelectsByItsRowAndTheValidContractsOfAPeriod)
{
    Run();
}

TEST_F(RefFilterPanels, ThePayrollPanelSelectsByItsRowAndLocksWhatTheOpenerFixed)
{
    Config->Exec({QStringLiteral("DELETE FROM WORK0012")});
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"));
    ASSERT_NE(form, nullptr);
    auto* panel = form->findChild<TRefFilterPanel*>(QStringLiteral("ctPanelCoP"));
    ASSERT_NE(panel, nullptr);
    // A new filter row shows every card ("Все").
    EXPECT_EQ(panel->Text(QStringLiteral("ISARCHIVE_")), QStringLiteral("2"));
    EXPECT_EQ(Sorted(ShownIds(form)), (QList<int>{2800, 2801, 2802}));
    // Active cards of the first legal entity.
    panel->SetValue(QStringLiteral("IDURL_"), 700);
    panel->ctDBRadioGroupIsArchive->button(0)->click();
    EXPECT_TRUE(Enabled(form, "ctBitBtnSetFormFilter"));
    form->findChild<QPushButton*>(QStringLiteral("ctBitBtnSetFormFilter"))->click();
    EXPECT_EQ(ShownIds(form), QList<int>{2800});
    // Archived ones of a person.
    panel->SetValue(QStringLiteral("IDURL_"), 0);
    panel->SetValue(QStringLiteral("IDFIZL_"), 1100);
    panel->ctDBRadioGroupIsArchive->button(2)->click();
    form->findChild<QPushButton*>(QStringLiteral("ctBitBtnSetFormFilter"))->click();
    EXPECT_EQ(Sorted(ShownIds(form)), (QList<int>{2800, 2802}));
    // The reset clears the person too.
    panel->SetValue(QStringLiteral("IDVRABOT_"), 5);
    form->findChild<QPushButton*>(QStringLiteral("ctBitBtnClearFormFilter"))->click();
    EXPECT_EQ(Sorted(ShownIds(form)), (QList<int>{2800, 2801, 2802}));
    EXPECT_EQ(panel->Id(QStringLiteral("IDFIZL_")), 0);
    EXPECT_EQ(panel->Id(QStringLiteral("IDVRABOT_")), 0);
    EXPECT_TRUE(panel->ctDBRadioGroupIsArchive->button(2)->isChecked());
    form->close();
    Flush();

    // An opener that fixes the legal entity: its frame is locked, the list narrowed from the start.
    TReferenceForm* fixed = OpenBook(QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"), [](TReference* book) {
        book->CardFilterKind = QStringLiteral("99");
        book->FilterLegalEntityId = 701;
        book->FilterArchive = QStringLiteral("0");
    });
    ASSERT_NE(fixed, nullptr);
    auto* fixedPanel = fixed->findChild<TRefFilterPanel*>(QStringLiteral("ctPanelCoP"));
    ASSERT_NE(fixedPanel, nullptr);
    EXPECT_FALSE(fixedPanel->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameURL"))->isEnabled());
    EXPECT_TRUE(fixedPanel->findChild<QWidget*>(QStringLiteral("ctRefChoiceFramePodr"))->isEnabled());
    EXPECT_EQ(ShownIds(fixed), QList<int>{2802});
    fixed->close();
    Flush();
}
