// Materials at the end of their service term on both storages, opened by the menu command over the
// materials fixture: on 10.03.2025 the helmet (term ended 05.03) and the work coats (ending that
// very day) are listed with their warehouse's and person's total row before them, the mittens
// (ending the day after) are not; a day later all three. A group of materials stands for the
// materials below it at any depth; another group lists nothing. A card whose material the book
// lacks is named in the message list and the rest is listed.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2038RepForm.h"

#include <QComboBox>
#include <QLineEdit>

using namespace tStockForms;

namespace {

template <typename B>
class R2038RepForm : public TStockFormSuite<B::value>
{
protected:
    // The rows of a run on the date with the material or group (by code) chosen: row type, code,
    // quantity, cost and the end of the term, in the table's order.
    QStringList Run(const QString& date, const QString& material = QString())
    {
        TR2038RepForm* form = this->template Open<TR2038RepForm>(607);
        if (!form)
            return {QStringLiteral("no form")};
        form->ctDBEditEDate->setText(date);
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0090")));
        form->ctRefChoiceFrameMAT->TakeFoundElement(material.isEmpty() ? 0 : IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), material));
        form->cmdGetReport->trigger();
        QStringList rows;
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            const QDate out = t.GetFieldValue(QStringLiteral("_DEXPOUT_")).toDate();
            rows << QStringList{t.GetFieldValue(QStringLiteral("_ROWTYPE_")).toString().trimmed(),
                                t.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed(),
                                QString::number(t.GetFieldValue(QStringLiteral("_COL_")).toDouble(), 'f', 3),
                                QString::number(t.GetFieldValue(QStringLiteral("_SUMSEB_")).toDouble(), 'f', 2),
                                out.isValid() && out.year() > 1900 ? out.toString(QStringLiteral("dd.MM.yyyy")) : QString()}
                        .join(QLatin1Char('|'));
        }
        Built = !form->Report->LastEditor.isNull();
        delete form;
        return rows;
    }
    bool Built = false;
};
TYPED_TEST_SUITE(R2038RepForm, Storages);

TYPED_TEST(R2038RepForm, CardsWhoseTermEndedByTheDateWithTheirTotals)
{
    const QStringList tenth = {QStringLiteral("0||3.000|1900.00|"), QStringLiteral("1|С-1|2.000|1000.00|10.03.2025"),
                               QStringLiteral("1|С-3|1.000|900.00|05.03.2025")};
    const QStringList eleventh = {QStringLiteral("0||13.000|2300.00|"), QStringLiteral("1|С-1|2.000|1000.00|10.03.2025"),
                                  QStringLiteral("1|С-2|10.000|400.00|11.03.2025"), QStringLiteral("1|С-3|1.000|900.00|05.03.2025")};
    const struct
    {
        const char* Date;
        const char* Material;
        QStringList Rows;
    } cases[] = {
        {"10.03.2025", "", tenth},
        {"11.03.2025", "", eleventh},
        {"04.03.2025", "", {}},
        {"10.03.2025", "С", tenth},
        {"10.03.2025", "С-3", {QStringLiteral("0||1.000|900.00|"), QStringLiteral("1|С-3|1.000|900.00|05.03.2025")}},
        {"10.03.2025", "М", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Date) + " " + c.Material);
        QStringList rows = this->Run(QString::fromLatin1(c.Date), QString::fromUtf8(c.Material));
        // Materials in code order within their warehouse and person.
        std::sort(rows.begin() + std::min<qsizetype>(1, rows.size()), rows.end());
        EXPECT_EQ(rows, c.Rows);
        EXPECT_TRUE(this->Built);
        EXPECT_EQ(this->TakeMessages(), QStringList());
    }
}

TYPED_TEST(R2038RepForm, ACardWhoseMaterialIsMissingIsNamedAndTheRestListed)
{
    TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
    cards.AddCondition(QStringLiteral("IDNOM_ = ") + QString::number(IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("С-3"))), true);
    ASSERT_TRUE(cards.Open());
    ASSERT_EQ(cards.RecordCount(), 1);
    const int helmet = RefIdOf(cards.GetFieldValue(QStringLiteral("_IDNOM_")));
    const int card = RefIdOf(cards.GetFieldValue(QStringLiteral("_ID_")));
    const QString table = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    SetColumn(table, card, QStringLiteral("_IDNOM_"), cds::Value(987654));
    QStringList monitor;
    this->Host().MonitorHook = [&monitor](const QString& line) { monitor << line; };
    const QStringList rows = this->Run(QStringLiteral("10.03.2025"));
    this->Host().MonitorHook = nullptr;
    SetColumn(table, card, QStringLiteral("_IDNOM_"), cds::Value(helmet));
    ASSERT_FALSE(monitor.isEmpty());
    EXPECT_EQ(monitor.first(), QStringLiteral("Не найден материал с ID = 987654"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("0||2.000|1000.00|"), QStringLiteral("1|С-1|2.000|1000.00|10.03.2025")}));
}

}  // namespace

namespace {

// In budget mode the source of finance selects the cards of the reconciliation and of the service
// terms: a code with a quote in it selects nothing and breaks nothing.
TYPED_TEST(R2038RepForm, BudgetModesSourceOfFinanceWithAQuoteSelectsNothing)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    for (int command : {606, 607}) {
        SCOPED_TRACE(command);
        RunReportByNumber(nullptr, command, 0, false);
        TCustomReportForm* form = tReports::OpenReportForm();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->ctPanelUA->isVisibleTo(form));
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form->ctDBComboBoxIFin->addItem(QStringLiteral("Д'"));
        form->ctDBComboBoxIFin->setCurrentText(QStringLiteral("Д'"));
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        EXPECT_EQ(form->ReportTable->RecordCount(), 0);
        EXPECT_FALSE(form->Report->LastEditor.isNull());
        delete form;
    }
}

}  // namespace

namespace {

TYPED_TEST(R2038RepForm, LeavingTheWarehouseForAnotherClearsThePerson)
{
    TR2038RepForm* form = this->template Open<TR2038RepForm>(607);
    ASSERT_NE(form, nullptr);
    const int st2 = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("12"));
    form->ctRefChoiceFrameSclad->TakeFoundElement(st2);
    form->ctRefChoiceFrameMOLEnter();
    TDnDataSet persons(nullptr, QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"));
    ASSERT_TRUE(persons.Open());
    int person = 0;
    for (persons.First(); !persons.ctClientDataSet1->Eof(); persons.ctClientDataSet1->Next())
        if (RefIdOf(persons.GetFieldValue(QStringLiteral("_IDSCLAD_"))) == st2)
            person = RefIdOf(persons.GetFieldValue(QStringLiteral("_ID_")));
    form->ctRefChoiceFrameMOL->TakeFoundElement(person);
    // Leaving it with the same warehouse keeps the person; with another one clears it.
    form->ctRefChoiceFrameScladExit();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDMOL_"))), person);
    form->ctRefChoiceFrameSclad->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("11")));
    form->ctRefChoiceFrameScladExit();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDMOL_"))), 0);
    EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 10"), QStringLiteral("002.01")}));
    delete form;
}

}  // namespace
