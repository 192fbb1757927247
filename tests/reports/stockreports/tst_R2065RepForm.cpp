// The inventory card's form on both storages, opened by the menu command "Инвентарная карточка" and
// driven through its controls over the demo organisation's server (180,000.00 taken into service on
// 24.01.2025, depreciated to 5,000.00 on 28.02 and 10,000.00 on 31.03). The server's history gains a
// modernisation (15.04.2025, +20,000.00, useful life 48), a transfer to another person (01.06.2025),
// a revaluation (20.12.2025, +20,000.00 and +2,000.00 of depreciation, coefficient 1.1), a partial
// write-off (10.01.2026, −10,000.00) and a depreciation dated on the card date 15.01.2026 that the
// card ignores. Kept one by one the card on 15.01.2026 lists the modernisation, the revaluation and
// the write-off with their differences and the depreciation before the year; kept by groups the card
// of 2025 holds the balances, the receipt, the transfer, the revaluation and the depreciation of each
// person's group. A change of asset switches the panels and resets the dates; no asset, a wrong
// period and Ctrl+C build nothing.

#include "tStockFormsFixture.h"

#include "tServerHistory.h"

#include "reports/stockreports/uR2065RepForm.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/ledger/uParamCheckBoxes.h"

#include <QLineEdit>

using namespace tStockForms;

namespace {

template <typename B>
class R2065RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2065RepForm* Form(int asset)
    {
        TR2065RepForm* form = this->template Open<TR2065RepForm>(1407);
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameNom->TakeFoundElement(asset);
        form->IdleStep();
        return form;
    }
};
TYPED_TEST_SUITE(R2065RepForm, Storages);

TYPED_TEST(R2065RepForm, CardKeptOneByOneListsItsChangesBeforeTheDate)
{
    TServerHistory history;
    AddServerYear(history);
    TR2065RepForm* form = this->Form(ServerId());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->GroupAccounting());
    EXPECT_TRUE(form->ctPanelPeriod->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelDate->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    // The asset chosen resets the date to today.
    EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate::currentDate());

    // Before any change: the depreciation of March, nothing before the year, the asset's useful life.
    form->ctDBEditPeriod->setText(QStringLiteral("01.04.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031"));
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_TYPE_")}), QStringList());
    TDnDataSet& p = *form->ParamRecord;
    EXPECT_EQ(StockNumber(p, "_SUMAM_"), 10000);
    EXPECT_EQ(StockNumber(p, "_BSUMAM_"), 0);
    EXPECT_EQ(StockDate(p, "_EDATEAM_"), QDate(2025, 3, 31));
    EXPECT_EQ(StockId(p, "_SROKPI_"), 36);

    // On 15.01.2026 the three changes before it, each the difference to the record before; the
    // depreciation of the card date itself does not count.
    form->ctDBEditPeriod->setText(QStringLiteral("15.01.2026"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QStringList columns = {QStringLiteral("_TYPE_"), QStringLiteral("_DOCDATE_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_SUM_"),
                                 QStringLiteral("_SUMAM_"), QStringLiteral("_MARKER_"), QStringLiteral("_KOEFF1_")};
    // Dates as the storage gives them, without a time.
    QStringList cardRows = AmountRows(*form->ReportTable, columns);
    cardRows.replaceInStrings(QStringLiteral(" 00:00:00|"), QStringLiteral("|"));
    EXPECT_EQ(Sorted(cardRows),
              Sorted({QStringLiteral("1|15.04.2025|М-7|20000.00|0.00||0.00"), QStringLiteral("3|20.12.2025|ПО-1|20000.00|2000.00|1|1.10"),
                      QStringLiteral("1|10.01.2026|С-2|-10000.00|0.00||0.00")}))
        << cardRows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(StockNumber(p, "_SUMAM_"), 12000);
    EXPECT_EQ(StockNumber(p, "_BSUMAM_"), 12000);
    EXPECT_EQ(StockDate(p, "_EDATEAM_"), QDate(2025, 12, 20));
    // The useful life of the last record before the date.
    EXPECT_EQ(StockId(p, "_SROKPI_"), 48);

    // The built card shows the value restored to the date and the depreciation before its year.
    QTemporaryDir out;
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 200).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("210000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12000"))) << text.toStdString();
    // The report keeps its own card sets after the run.
    EXPECT_NE(form->Report->DataSet3, nullptr);
}

TYPED_TEST(R2065RepForm, CardKeptByGroupsHoldsEachPersonsGroup)
{
    TServerHistory history;
    const int belov = AddServerYear(history);
    const int orlov = DemoPersons().first;
    const int server = ServerId();
    SetColumn(QStringLiteral("СПРАВОЧНИК.ОС"), server, QStringLiteral("_ISCOLUT_"), cds::Value(QStringLiteral("1")));
    struct TBack
    {
        int Id;
        ~TBack() { SetColumn(QStringLiteral("СПРАВОЧНИК.ОС"), Id, QStringLiteral("_ISCOLUT_"), cds::Value(QStringLiteral("0"))); }
    } back{server};
    TR2065RepForm* form = this->Form(server);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->GroupAccounting());
    EXPECT_TRUE(form->ctPanelDate->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelPeriod->isVisibleTo(form));
    EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(StockDate(*form->ParamRecord, "_EDATE_"), QDate::currentDate());

    form->ctDBEditBDate->setText(QStringLiteral("01.02.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032"));
    QStringList rows;
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const int person = StockId(t, "_IDMOL_");
        rows << QStringList{person == orlov ? QStringLiteral("Орлов") : person == belov ? QStringLiteral("Белов") : QString::number(person),
                            StockText(t, "_TYPE_"), t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(Qt::ISODate),
                            QString::number(StockNumber(t, "_COL_"), 'f', 0), QString::number(StockNumber(t, "_SUM_"), 'f', 2),
                            QString::number(StockNumber(t, "_SUMAM_"), 'f', 2), StockText(t, "_MARKER_")}
                    .join(QLatin1Char('|'));
    }
    const QStringList expected = {
        QStringLiteral("Орлов|1|2025-02-01|1|180000.00|0.00|1"),  QStringLiteral("Орлов|-2|2025-03-31|0|0.00|10000.00|"),
        QStringLiteral("Орлов|2|2025-04-15|0|20000.00|0.00|1"),   QStringLiteral("Орлов|3|2025-06-01|1|200000.00|0.00|1"),
        QStringLiteral("Орлов|4|2025-12-31|0|0.00|0.00|1"),       QStringLiteral("Белов|1|2025-02-01|0|0.00|0.00|1"),
        QStringLiteral("Белов|2|2025-06-01|1|200000.00|0.00|1"),  QStringLiteral("Белов|0|2025-12-20|0|20000.00|0.00|"),
        QStringLiteral("Белов|4|2025-12-31|1|220000.00|0.00|1")};
    EXPECT_EQ(Sorted(rows), Sorted(expected)) << rows.join(QLatin1Char('\n')).toStdString();
    QTemporaryDir out;
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 60).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("220000"))) << text.toStdString();

    // A period ending before it begins builds nothing.
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2026"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
}

TYPED_TEST(R2065RepForm, NoAssetGivesAnEmptyCardAndCtrlCBuildsNothing)
{
    TR2065RepForm* form = this->Form(0);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_TYPE_")}), QStringList());

    // The same asset again keeps the dates entered; another one resets them.
    form->ctRefChoiceFrameNom->TakeFoundElement(ServerId());
    form->IdleStep();
    form->ctDBEditPeriod->setText(QStringLiteral("01.04.2025"));
    form->IdleStep();
    EXPECT_EQ(ParamText(form->ParamRecord, QStringLiteral("_BDATE_")).isEmpty(), false);
    form->StoreControls();
    EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate(2025, 4, 1));
    form->ctRefChoiceFrameNom->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("0002")));
    form->IdleStep();
    EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate::currentDate());
    EXPECT_EQ(StockNumber(*form->ParamRecord, "_SUMAM_"), 0);

    // Ctrl+C during the walk of the register: nothing built.
    form->ctRefChoiceFrameNom->TakeFoundElement(ServerId());
    form->IdleStep();
    form->Report->LastEditor.clear();
    this->RunBrokenAt(form, QStringLiteral("Обработка регистра"));
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    this->TakeMessages();
}

}  // namespace
