// The register of inventory cards and the inventory list of non-financial assets on both storages,
// opened by the menu commands "Опись инвентарных карточек" and "Инвентарный список НФА" and driven
// through their controls over the demo organisation's server: its line with inventory number, name
// and date of putting into service, read back from the built sheet with xlrd; no line before it has
// a book value; the source of finance compared for equality; a person or a range of persons of the
// department, a range whose first code is after the last selecting nobody; another department
// clearing the persons; the register's period checked, the list's one date alone.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2060RepForm.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/ledger/uParamCheckBoxes.h"

#include <QComboBox>

using namespace tStockForms;

namespace {

const QStringList kListColumns = {QStringLiteral("_CODE_"), QStringLiteral("_DESCR_"), QStringLiteral("_OKOF_"),
                                  QStringLiteral("_DOCNUM_")};
const QString kServerLine = QStringLiteral("0001|Сервер HP ProLiant||");

template <typename B>
class R2060RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2060RepForm* Form(int command, const QString& begin, const QString& end)
    {
        TR2060RepForm* form = this->template Open<TR2060RepForm>(command);
        if (!form)
            return nullptr;
        if (!begin.isEmpty())
            form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0001")));
        form->IdleStep();
        return form;
    }
};
TYPED_TEST_SUITE(R2060RepForm, Storages);

TYPED_TEST(R2060RepForm, CardRegisterOfTheQuarterListsTheServer)
{
    TR2060RepForm* form = this->Form(1404, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->InventoryList());
    EXPECT_TRUE(form->ctPanelSort->isVisibleTo(form));
    form->ctDBComboBoxSort->setCurrentText(QStringLiteral("Инвентарному номеру"));
    EXPECT_EQ(ParamText(form->ParamRecord, QStringLiteral("_SORT_")), QStringLiteral("Инвентарному номеру"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК"));
    EXPECT_EQ(AmountRows(*form->ReportTable, kListColumns), QStringList{kServerLine});
    form->ReportTable->First();
    EXPECT_EQ(form->ReportTable->GetFieldValue(QStringLiteral("_DATEEXP_")).toDate(), QDate(2025, 1, 24));
    QTemporaryDir out;
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 8).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("0001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Сервер HP ProLiant"))) << text.toStdString();

    // A period ending before it begins builds nothing.
    form->ctDBEditBDate->setText(QStringLiteral("01.04.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
}

TYPED_TEST(R2060RepForm, InventoryListOnOneDateWithTheSourceOfFinanceAsItIs)
{
    TR2060RepForm* form = this->Form(1423, QString(), QStringLiteral("01.04.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->InventoryList());
    EXPECT_FALSE(form->ctDBEditBDate->isVisibleTo(form));
    EXPECT_TRUE(form->ctDBEditEDate->isVisibleTo(form));
    EXPECT_FALSE(form->ctRefChoiceFrameMOL2->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelSort->isVisibleTo(form));
    // Its one date is the end: a start after it checks nothing.
    form->ctDBEditBDate->setText(QStringLiteral("01.06.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА"));
    EXPECT_EQ(AmountRows(*form->ReportTable, kListColumns), QStringList{kServerLine});
    // Before the acceptance the server has no book value.
    form->ctDBEditEDate->setText(QStringLiteral("20.01.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kListColumns), QStringList());
    // A source of finance the card lacks.
    int source = -1;
    for (int i = 0; i < form->ctDBComboBoxIFin->count() && source < 0; ++i)
        if (!form->ctDBComboBoxIFin->itemText(i).trimmed().isEmpty())
            source = i;
    ASSERT_GE(source, 0);
    form->ctDBComboBoxIFin->setCurrentIndex(source);
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kListColumns), QStringList());
    form->ctDBComboBoxIFin->setCurrentIndex(form->ctDBComboBoxIFin->findText(QString()));
}

TYPED_TEST(R2060RepForm, PersonsOfTheDepartment)
{
    const auto [orlov, belov] = DemoPersons();
    ASSERT_NE(belov, 0);
    const int office = IdByCode(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("01"));
    TR2060RepForm* form = this->Form(1404, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameSKLD->TakeFoundElement(office);
    form->IdleStep();
    form->ctRefChoiceFrameMOL1->TakeFoundElement(orlov);
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_CODE_"), QStringLiteral("_IDMOL_")}),
              QStringList{QStringLiteral("0001|") + QString::number(orlov) + QStringLiteral(".00")});
    // Belov (00) to Orlov (01) holds him; Orlov to Belov nobody.
    form->ctRefChoiceFrameMOL1->TakeFoundElement(belov);
    form->ctRefChoiceFrameMOL2->TakeFoundElement(orlov);
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_CODE_")}), QStringList{QStringLiteral("0001")});
    form->ctRefChoiceFrameMOL1->TakeFoundElement(orlov);
    form->ctRefChoiceFrameMOL2->TakeFoundElement(belov);
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_CODE_")}), QStringList());
    // Another department clears both persons.
    form->ctRefChoiceFrameSKLD->TakeFoundElement(0);
    form->IdleStep();
    EXPECT_EQ(StockId(*form->ParamRecord, "_IDMOL1_"), 0);
    EXPECT_EQ(StockId(*form->ParamRecord, "_IDMOL2_"), 0);
    EXPECT_EQ(this->TakeMessages(), QStringList());
}

}  // namespace
