// The children's attendance timesheet on both storages, opened by its menu command: the period kept
// on whole months from the stored record, the month and the year chosen, the children's filter of a
// child, a group with its subgroups or none seen in the built sheet, and the book of children
// taken back from the report whichever of the two is freed first.

#include "tBudgetFormFixture.h"

#include "reports/budgetreports/uR2080RepForm.h"
#include "core/references/uReference.h"

#include <QComboBox>
#include <QSpinBox>

using namespace tBudgetForms;

namespace {

template <typename B>
class R2080RepForm : public TBudgetFormSuite<B::value>
{
protected:
    // The stored period of the report's record before the form opens.
    void StorePeriod(const QDate& begin, const QDate& end)
    {
        TDnDataSet record(nullptr, QStringLiteral("ОТЧЕТ.ТАБЕЛЬ_УЧЕТА_ДЕТИ"));
        ASSERT_TRUE(record.Open());
        if (record.RecordCount() == 0)
            record.Insert();
        else
            record.Edit();
        record.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(begin));
        record.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(end));
        ASSERT_TRUE(record.Post());
        ASSERT_TRUE(record.ApplyUpdates(false));
    }

    TR2080RepForm* Form()
    {
        TR2080RepForm* form = OpenedForm<TR2080RepForm>([] { RunReportByNumber(nullptr, 1420, 0, false); });
        if (form)
            form->ctRefChoiceFrameURL->TakeFoundElement(this->World().Entity);
        return form;
    }

    // The names the built sheet shows among the fixture's children.
    QStringList SheetChildren(TR2080RepForm* form)
    {
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return {};
        QTemporaryDir out;
        const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 10).join(QLatin1Char('\n'));
        QStringList names;
        for (const char* name : {"Андреева Маша", "Петров Коля", "Сидоров Ваня"})
            if (text.contains(QString::fromUtf8(name)))
                names << QString::fromUtf8(name);
        return names;
    }
};
TYPED_TEST_SUITE(R2080RepForm, Storages);

}  // namespace

TYPED_TEST(R2080RepForm, PeriodKeptOnWholeMonths)
{
    ASSERT_NO_FATAL_FAILURE(this->StorePeriod(QDate(2025, 3, 15), QDate(2025, 3, 20)));
    TR2080RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelDate->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    EXPECT_EQ(form->ctRefChoiceFrameDety->ctLabel->text(), QStringLiteral("Подразделение:"));
    EXPECT_EQ(form->ctComboBoxMonth->count(), 12);
    EXPECT_EQ(form->ctComboBoxMonth->itemText(11), QStringLiteral("Декабрь"));
    auto date = [form](const char* key) { return form->ParamRecord->GetFieldValue(QString::fromLatin1(key)).toDate(); };
    // The end moved to the month's last day; the month and year shown.
    EXPECT_EQ(date("_EDATE_"), QDate(2025, 3, 31));
    EXPECT_EQ(form->ctComboBoxMonth->currentText(), QStringLiteral("Март"));
    EXPECT_EQ(form->ctUpDownYear->value(), 2025);
    EXPECT_EQ(form->ctUpDownYear->minimum(), 2015);
    EXPECT_EQ(form->ctUpDownYear->maximum(), 2035);
    EXPECT_EQ(form->ctEditYear->text(), QStringLiteral("2025"));
    // February of a leap year.
    form->ctUpDownYear->setValue(2024);
    form->ctComboBoxMonth->setCurrentIndex(1);
    EXPECT_EQ(date("_BDATE_"), QDate(2024, 2, 1));
    EXPECT_EQ(date("_EDATE_"), QDate(2024, 2, 29));
    // The same year again writes nothing: a period set by hand stays.
    form->ParamRecord->Edit();
    form->ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 2, 10)));
    form->ParamRecord->Post();
    form->ctUpDownYearChangingEx(2024);
    EXPECT_EQ(date("_EDATE_"), QDate(2024, 2, 10));
    // The start of a run keeps the month chosen.
    form->ctComboBoxMonth->setCurrentIndex(4);
    form->cmdGetReport->trigger();
    EXPECT_EQ(date("_BDATE_"), QDate(2024, 5, 1));
    EXPECT_EQ(date("_EDATE_"), QDate(2024, 5, 31));
}

TYPED_TEST(R2080RepForm, ChildrenOfAChildAGroupOrAll)
{
    ASSERT_NO_FATAL_FAILURE(this->StorePeriod(QDate(2025, 2, 1), QDate(2025, 2, 28)));
    TR2080RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    const auto& w = this->World();
    const struct
    {
        const char* Chosen;
        QString Condition;
        QStringList Shown;
    } cases[] = {
        {"", QString(), {QStringLiteral("Андреева Маша"), QStringLiteral("Петров Коля"), QStringLiteral("Сидоров Ваня")}},
        {"c_vanya", QString::number(w["c_vanya"]), {QStringLiteral("Сидоров Ваня")}},
        {"g_kids", QStringLiteral("%1,%2").arg(std::min(w["c_kolya"], w["c_masha"])).arg(std::max(w["c_kolya"], w["c_masha"])),
         {QStringLiteral("Андреева Маша"), QStringLiteral("Петров Коля")}},
        {"g_small", QString::number(w["c_kolya"]), {QStringLiteral("Петров Коля")}},
        {"g_empty", QStringLiteral("-1"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chosen);
        form->ctRefChoiceFrameDety->TakeFoundElement(w[c.Chosen]);
        QStringList ids = form->ChildCondition().split(QLatin1Char(','), Qt::SkipEmptyParts);
        std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(ids.join(QLatin1Char(',')), c.Condition);
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        if (!XlsTestUtil::PythonWithXlrd().isEmpty())
            EXPECT_EQ(this->SheetChildren(form), c.Shown);
        // The filter is taken off after the build.
        EXPECT_TRUE(form->Report->MainDataSet->Filter.isEmpty());
    }
}

TYPED_TEST(R2080RepForm, ChildrenTakenBackWhicheverGoesFirst)
{
    TR2080RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    TDnDataSet* own = form->ReportTable;
    EXPECT_NE(form->Report->MainDataSet, own);
    EXPECT_EQ(form->Report->MainDataSet, form->FChildren->MainDataSet);
    delete form;
    // The report freed before its form.
    form = this->Form();
    ASSERT_NE(form, nullptr);
    delete form->Report.data();
    delete form;
}
