// The information registers of a fixed asset and of an intangible asset on both storages, opened
// by their menu commands over the fixture's objects: the rows of every kind worked out by hand
// from the cards' tax history (a new expense account, coefficient and book value, an exclusion
// from depreciation opened and closed, the months of depreciation with their ordinal months), the
// object of the other kind refused with a message; and
// the rows' rules on small histories without a screen.

#include "tTaxRegisterFixture.h"

#include "reports/budgetreports/uAssetInfoRows.h"
#include "reports/budgetreports/uR7003RepForm.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QLabel>

using namespace tTaxForms;

namespace {

template <typename B>
class R7003RepForm : public TTaxFormSuite<B::value>
{
protected:
    TR7003RepForm* Run(int command, int object, const QString& end = QStringLiteral("30.04.2025"))
    {
        TR7003RepForm* form = this->template Open<TR7003RepForm>(command, QStringLiteral("01.02.2025"), end);
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameOSNMA->TakeFoundElement(object);
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R7003RepForm, Storages);

TYPED_TEST(R7003RepForm, FixedAssetRowsOfEveryKindFromTheHistory)
{
    TR7003RepForm* form = this->Run(401, this->World()["os"]);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->ctRefChoiceFrameOSNMA->ctLabel->text(), QStringLiteral("ОС:"));
    EXPECT_EQ(Rows(*form->ReportTable, kAssetInfoColumns),
              (QStringList{
                  QStringLiteral("1|20.12.2024||||0.00|0.00|0.00|0.00|0.00|0.000|0"),
                  QStringLiteral("2|28.02.2025|||Н26.02, \"Сырье\", \"\", \"\"|0.00|0.00|1.00|0.00|0.00|0.000|9403"),
                  QStringLiteral("3|28.02.2025||Документ №А-2||2.00|0.00|0.00|0.00|0.00|0.000|9403"),
                  QStringLiteral("4|28.02.2025||Документ №А-2||120000.00|120000.00|0.00|0.00|0.00|0.000|9403"),
                  QStringLiteral("4|10.03.2025||Документ №М-1||30000.00|150000.00|0.00|0.00|0.00|0.000|9404"),
                  QStringLiteral("5|15.03.2025|20.04.2025|Документ №К-1|Документ №К-2|0.00|0.00|0.00|0.00|0.00|0.000|9406"),
                  QStringLiteral("6|||||2000.00|0.00|0.00|0.00|0.00|1.000|0"),
                  QStringLiteral("7|28.02.2025||||2000.00|0.00|2000.00|0.00|4000.00|2.000|9403"),
                  QStringLiteral("7|30.04.2025||||2500.00|0.00|2500.00|0.00|6500.00|4.000|9407"),
              }));
    // The built sheet read back.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 8);
    EXPECT_TRUE(std::any_of(xls.begin(), xls.end(), [](const QString& l) { return l.contains(QStringLiteral("6500")); }))
        << xls.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(R7003RepForm, IntangibleRowsAndItsDisposal)
{
    TR7003RepForm* form = this->Run(402, this->World()["nma"]);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctRefChoiceFrameOSNMA->ctLabel->text(), QStringLiteral("НМА:"));
    EXPECT_EQ(Rows(*form->ReportTable, kAssetInfoColumns),
              (QStringList{
                  QStringLiteral("1|05.11.2024|31.03.2025|Документ №АКТ-9||0.00|0.00|0.00|0.00|0.00|0.000|0"),
                  QStringLiteral("2|28.02.2025||Документ №А-2||1.50|0.00|0.00|0.00|0.00|0.000|9503"),
                  QStringLiteral("3|||||2000.00|0.00|0.00|0.00|0.00|2.000|0"),
                  QStringLiteral("4|28.02.2025||||1000.00|3000.00|0.00|0.00|0.00|3.000|9503"),
                  QStringLiteral("4|31.03.2025||||1000.00|4000.00|0.00|0.00|0.00|4.000|9504"),
              }));
}

TYPED_TEST(R7003RepForm, AnObjectOfTheOtherKindOrNoneIsRefused)
{
    for (const auto& [command, object, text] :
         {std::tuple{401, this->World()["nma"], "Выберите основное средство"}, std::tuple{402, this->World()["os"], "Выберите нематериальный актив"},
          std::tuple{402, 0, "Выберите нематериальный актив"}}) {
        SCOPED_TRACE(command);
        TR7003RepForm* form = this->Run(command, object);
        ASSERT_NE(form, nullptr);
        const QStringList messages = this->TakeMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Отчет: ") + QString::fromUtf8(text))) << messages[0].toStdString();
        EXPECT_TRUE(form->Report->LastEditor.isNull());
        EXPECT_EQ(form->ReportTable->RecordCount(), 0);
        delete form;
    }
}

TYPED_TEST(R7003RepForm, CtrlCStopsTheInformationRegistersAndBuildsNothing)
{
    for (const auto& [command, object] : {std::pair{401, this->World()["os"]}, std::pair{402, this->World()["nma"]}}) {
        SCOPED_TRACE(command);
        TR7003RepForm* form = this->template Open<TR7003RepForm>(command, QStringLiteral("01.02.2025"), QStringLiteral("30.04.2025"));
        ASSERT_NE(form, nullptr);
        form->ctRefChoiceFrameOSNMA->TakeFoundElement(object);
        // The rows written before the history (the card, the amounts before the period) and the
        // one being written may stay in the table; nothing is built.
        this->ExpectBroken(form, 3);
    }
}

TEST(AssetInfoRows, MonthsOfUseAndTheEdgesOfThePeriod)
{
    EXPECT_EQ(MonthsOfUse(QDate(2025, 1, 15), QDate(2025, 2, 28)), 0);   // the first month of depreciation: ordinal 1
    EXPECT_EQ(MonthsOfUse(QDate(2025, 1, 15), QDate(2025, 3, 31)), 1);
    EXPECT_EQ(MonthsOfUse(QDate(2024, 11, 10), QDate(2025, 2, 1)), 2);
    const std::vector<TAssetCardDates> cards{{1, QDate(2025, 3, 1), QDate(2025, 3, 5), QDate(), QStringLiteral("1"), QString()}};
    auto state = [](const QDate& d, double am, bool excluded, int account) {
        TAssetTaxState s;
        s.Card = 1;
        s.Date = d;
        s.DocNum = d.toString(QStringLiteral("MM"));
        s.DocId = d.month();
        s.BookValue = 100;
        s.Depreciation = am;
        s.Excluded = excluded;
        s.ExpenseAccount = account;
        return s;
    };
    // Taken into use after the period began: no amount before the period; an exclusion left open;
    // a change of depreciation alone on an account in neither list goes to SUM3_.
    const std::vector<TAssetTaxState> history{state(QDate(2025, 3, 5), 0, false, 7), state(QDate(2025, 4, 30), 10, false, 7),
                                              state(QDate(2025, 5, 10), 10, true, 7)};
    const auto rows = FixedAssetInfoRows(cards, history, QDate(2025, 1, 1), {5}, {6}, nullptr);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].Kind, 6);
    EXPECT_FALSE(rows[1].Sum.has_value());
    EXPECT_FALSE(rows[1].Col.has_value());
    EXPECT_EQ(rows[2].Kind, 2);
    EXPECT_FALSE(rows[2].Sum.has_value());
    EXPECT_EQ(rows[2].Sums, (std::array<double, 4>{0, 0, 1, 0}));
    EXPECT_EQ(rows[3].Kind, 4);
    EXPECT_EQ(rows[4].Kind, 7);
    EXPECT_EQ(rows[4].Sums, (std::array<double, 4>{0, 0, 10, 10}));
    EXPECT_EQ(rows[4].Col, 1);
    EXPECT_EQ(rows[5].Kind, 5);
    EXPECT_FALSE(rows[5].DopDate.isValid());
    // The same change on a direct-cost account goes to SUM1_, on an indirect one to SUM2_.
    for (const auto& [account, column] : {std::pair{5, 0}, std::pair{6, 1}}) {
        const auto split = FixedAssetInfoRows(cards, {state(QDate(2025, 4, 30), 10, false, account)}, QDate(2025, 1, 1), {5}, {6}, nullptr);
        ASSERT_EQ(split.back().Kind, 7);
        EXPECT_EQ(split.back().Sums[size_t(column)], 10);
    }
}

}  // namespace

namespace {

// A report key whose print template is turned off: the template choice says so when the form opens,
// and the form still computes its register.
TYPED_TEST(R7003RepForm, WithoutATemplateTheFormSaysSoAndStillWorks)
{
    auto turn = [](const QString& value) {
        TDnDataSet templates(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"));
        templates.AddCondition(QStringLiteral("KIND_ = ") + SqlText::Quote(QStringLiteral("ОТЧЕТ.НР_ИНФОРМАЦИЯ_НМА")), true);
        ASSERT_TRUE(templates.Open());
        ASSERT_GT(templates.RecordCount(), 0);
        for (templates.First(); !templates.ctClientDataSet1->Eof(); templates.ctClientDataSet1->Next()) {
            templates.Edit();
            templates.SetFieldValue(QStringLiteral("_ISTURNOFF_"), cds::Value(value));
            templates.Post();
        }
        ASSERT_TRUE(templates.ApplyUpdates(false));
    };
    turn(QStringLiteral("1"));
    TR7003RepForm* form = this->template Open<TR7003RepForm>(402);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Ошибка: Шаблон отсутствует")});
    EXPECT_TRUE(form->SettingsName.isEmpty());
    form->ctRefChoiceFrameOSNMA->TakeFoundElement(this->World()["nma"]);
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 4);   // February: acceptance, coefficient, before the period, one month
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    delete form;
    turn(QStringLiteral("0"));
    this->TakeMessages();
}

}  // namespace
