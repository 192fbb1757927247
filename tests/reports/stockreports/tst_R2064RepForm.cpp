// The stocktaking lists' form on both storages, opened by the menu command "Инвентаризация" and
// driven through its controls over the materials fixture: the workshop's warehouse on the
// compilation date 01.03.2025 lists each material at its unit price with the book balance at the
// end of 28.02 (the issue of 20.02 counted, nothing of the compilation date itself), the actual
// columns left 0 when they are not to be printed; every warehouse's working clothes on 10.11 equal
// hledger's balance of the account on 28.02; the list 0504087 read back with xlrd. "Отчет"
// waits for a warehouse, Up and Down on the closed kind list do nothing, the demo server is listed
// under fixed assets and not off balance, and the act is built at once with no rows. The list
// 0504087 keeps the commission chosen on the form.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2064RepForm.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "tScreenshots.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>

using namespace tStockForms;

namespace {

const QStringList kColumns = {QStringLiteral("_CODEACC_"), QStringLiteral("_NUMNOM_"), QStringLiteral("_CODENOM_"), QStringLiteral("_SUMSEB_"),
                              QStringLiteral("_ECOL_"),    QStringLiteral("_SUM_"),    QStringLiteral("_FCOL_"),    QStringLiteral("_FSUM_")};

template <typename B>
class R2064RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2064RepForm* Form(int command, const QString& kind, int entity, const QString& date)
    {
        TR2064RepForm* form = this->template Open<TR2064RepForm>(command);
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        form->ctDBComboBoxVidNfa->setCurrentText(kind);
        form->IdleStep();
        form->ctDBEditBDate->setText(date);
        return form;
    }
};
TYPED_TEST_SUITE(R2064RepForm, Storages);

TYPED_TEST(R2064RepForm, MaterialsOfTheWarehouseTheDayBeforeAndHledgersBalance)
{
    const int morg = LegalEntityByCode(QStringLiteral("0090"));
    TR2064RepForm* form = this->Form(1406, QStringLiteral("Материалы"), morg, QStringLiteral("01.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Family(), QStringLiteral("МАТЕРИАЛЫ"));
    EXPECT_TRUE(form->ctPanelParamTMC->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelParamOS->isVisibleTo(form));
    // The default account is the chart's "10".
    EXPECT_NE(StockId(*form->ParamRecord, "_IDACC_"), 0);
    // No warehouse: "Отчет" waits.
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    const int st1 = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("11"));
    const int st2 = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("12"));
    form->ctRefChoiceFrameScladTMC->TakeFoundElement(st1);
    form->IdleStep();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->ctDBCheckBoxNoPrintFact->setChecked(false);
    form->FormTypButtons->button(0)->click();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ТМС"));
    QStringList rows = AmountRows(*form->ReportTable, kColumns);
    rows.replaceInStrings(QStringLiteral(" "), QString());
    EXPECT_EQ(Sorted(rows), Sorted({QStringLiteral("10.01|К-1|Краскабелая|100.00|7.00|700.00|0.00|0.00"),
                                    QStringLiteral("10.01|К-2|Краскасиняя|250.00|4.00|1000.00|0.00|0.00"),
                                    QStringLiteral("10.01|Г-1|Гвозди|2.00|60.00|120.00|0.00|0.00"),
                                    QStringLiteral("10.01|В-1|Ветошь|30.00|5.00|150.00|0.00|0.00")}))
        << rows.join(QLatin1Char('\n')).toStdString();
    qint64 kopecks = 0;
    for (form->ReportTable->First(); !form->ReportTable->ctClientDataSet1->Eof(); form->ReportTable->Next())
        if (StockText(*form->ReportTable, "_CODEACC_") == QStringLiteral("10.01"))
            kopecks += qRound64(StockNumber(*form->ReportTable, "_SUM_") * 100);

    // The compilation date 20.02: the issue of that day is not counted.
    form->ctDBEditBDate->setText(QStringLiteral("20.02.2025"));
    form->cmdGetReport->trigger();
    rows = AmountRows(*form->ReportTable, {QStringLiteral("_NUMNOM_"), QStringLiteral("_ECOL_")});
    EXPECT_TRUE(rows.contains(QStringLiteral("К-1|10.00"))) << rows.join(QLatin1Char('\n')).toStdString();

    // The second warehouse; both together are hledger's balance of 10.01 on 28.02.
    form->ctDBEditBDate->setText(QStringLiteral("01.03.2025"));
    form->ctRefChoiceFrameScladTMC->TakeFoundElement(st2);
    form->IdleStep();
    form->cmdGetReport->trigger();
    for (form->ReportTable->First(); !form->ReportTable->ctClientDataSet1->Eof(); form->ReportTable->Next())
        if (StockText(*form->ReportTable, "_CODEACC_") == QStringLiteral("10.01"))
            kopecks += qRound64(StockNumber(*form->ReportTable, "_SUM_") * 100);
    EXPECT_EQ(kopecks, 257000) << AmountRows(*form->ReportTable, kColumns).join(QLatin1Char('\n')).toStdString();
    // Every legal entity and warehouse (run past the button): the working clothes on 10.11 are
    // hledger's balance of the account on 28.02.
    form->ctRefChoiceFrameURL->TakeFoundElement(0);
    form->ctRefChoiceFrameScladTMC->TakeFoundElement(0);
    form->cmdGetReportExecute();
    qint64 all = 0, clothes = 0;
    for (form->ReportTable->First(); !form->ReportTable->ctClientDataSet1->Eof(); form->ReportTable->Next()) {
        const QString code = StockText(*form->ReportTable, "_CODEACC_");
        (code == QStringLiteral("10.01") ? all : code == QStringLiteral("10.11") ? clothes : kopecks) +=
            qRound64(StockNumber(*form->ReportTable, "_SUM_") * 100);
    }
    EXPECT_EQ(clothes, 230000);
    EXPECT_EQ(all, kopecks) << AmountRows(*form->ReportTable, kColumns).join(QLatin1Char('\n')).toStdString();
    QTemporaryDir out;
    const QString journal = ExportJournal(out.path());
    ASSERT_FALSE(journal.isEmpty());
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QString error;
        EXPECT_EQ(HledgerAccount(journal, QStringLiteral("10.11"), QDate(), QDate(2025, 3, 1), 0, &error), clothes) << error.toStdString();
    }
    this->TakeMessages();
}

TYPED_TEST(R2064RepForm, ActualValuesFollowTheFlagAndTheSheetReadsBack)
{
    const int morg = LegalEntityByCode(QStringLiteral("0090"));
    TR2064RepForm* form = this->Form(1406, QStringLiteral("Материалы"), morg, QStringLiteral("01.03.2025"));
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameScladTMC->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("11")));
    form->IdleStep();
    form->ctDBCheckBoxNoPrintFact->setChecked(true);
    EXPECT_TRUE(ParamFlag(form->ParamRecord, QStringLiteral("_NOPRINTF_")));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    for (const QString& row : AmountRows(*form->ReportTable, {QStringLiteral("_FCOL_"), QStringLiteral("_FSUM_")}))
        EXPECT_EQ(row, QStringLiteral("0.00|0.00"));
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 60).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Краска белая"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("700"))) << text.toStdString();

    // Up and Down on the closed kind list change nothing.
    const QString kind = form->ctDBComboBoxVidNfa->currentText();
    for (int key : {Qt::Key_Down, Qt::Key_Up}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form->ctDBComboBoxVidNfa, &press);
        EXPECT_EQ(form->ctDBComboBoxVidNfa->currentText(), kind);
    }
}

TYPED_TEST(R2064RepForm, TheList0504087CarriesItsCommission)
{
    // The list 0504087 is a budget form: the institution's warehouse after April's receipt, issues
    // and move.
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    TR2064RepForm* form = this->Form(1406, QStringLiteral("Материалы"), LegalEntityByCode(QStringLiteral("0092")), QStringLiteral("01.05.2025"));
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameScladTMC->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("31")));
    // The kind's default account is the group "105" of the budget chart, whose book keeps no group
    // levels: the fixture's materials on 105.36.2, two levels below it, are taken all the same. The
    // kind is chosen again, as the user does, for the opening above has cleared the account.
    form->ctDBComboBoxVidNfa->setCurrentText(QStringLiteral("Основные средства"));
    form->IdleStep();
    form->ctDBComboBoxVidNfa->setCurrentText(QStringLiteral("Материалы"));
    form->IdleStep();
    EXPECT_EQ(StockId(*form->ParamRecord, "_IDACC_"), IdByCode(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("105")));
    auto accountId = [](const char* code) { return IdByCode(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QString::fromUtf8(code)); };
    QList<int> below = StockAccountIds(StockAccountIdList(accountId("105"), {}));
    std::sort(below.begin(), below.end());
    EXPECT_EQ(below, (QList<int>{accountId("105.36.1"), accountId("105.36.2")}));
    EXPECT_EQ(StockAccountIds(StockAccountIdList(0, {QStringLiteral("105.36.2")})), QList<int>{accountId("105.36.2")});
    const int chairman = IdByCode(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), QStringLiteral("911"));
    const int member = IdByCode(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), QStringLiteral("912"));
    ASSERT_NE(form->ctRefChoiceFrameLK[0], nullptr);
    ASSERT_NE(form->ctRefChoiceFrameLK[1], nullptr);
    form->ctRefChoiceFrameLK[0]->TakeFoundElement(chairman);
    form->ctRefChoiceFrameLK[1]->TakeFoundElement(member);
    form->ctDBCheckBoxNoPrintFact->setChecked(false);
    ASSERT_NE(form->FormTypButtons->button(2), nullptr);
    form->FormTypButtons->button(2)->click();
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087"));
    EXPECT_EQ(StockId(*form->ParamRecord, "_IDLK0_"), chairman);
    EXPECT_EQ(StockId(*form->ParamRecord, "_IDLK1_"), member);
    QStringList rows = AmountRows(*form->ReportTable, {QStringLiteral("_NUMNOM_"), QStringLiteral("_SUMSEB_"), QStringLiteral("_ECOL_"),
                                                      QStringLiteral("_SUM_")});
    rows.replaceInStrings(QStringLiteral(" "), QString());
    EXPECT_EQ(Sorted(rows), Sorted({QStringLiteral("Б-1|50.00|5.00|250.00"), QStringLiteral("Б-2|30.00|4.00|120.00"),
                                    QStringLiteral("Б-3|25.00|2.00|50.00")}))
        << rows.join(QLatin1Char('\n')).toStdString();
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 80).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Бумага"))) << text.toStdString();
    // The form and the built list as the user sees them, kept where pictures are asked for.
    if (!ScreenshotFolder().isEmpty() && !TypeParam::value) {
        form->resize(640, 620);
        SaveScreenshot(form, QStringLiteral("stocktaking-form.png"));
        editor->resize(1400, 700);
        SaveScreenshot(editor, QStringLiteral("stocktaking-list-0504087.png"));
    }
    this->TakeMessages();
}

TYPED_TEST(R2064RepForm, TheServerIsOnBalanceAndTheActHasNoRows)
{
    const int demo = LegalEntityByCode(QStringLiteral("0001"));
    TR2064RepForm* form = this->Form(1406, QStringLiteral("Основные средства"), demo, QStringLiteral("01.04.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelParamOS->isVisibleTo(form));
    form->ctRefChoiceFrameScladOS->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("01")));
    form->IdleStep();
    ASSERT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС"));
    QStringList rows = AmountRows(*form->ReportTable, {QStringLiteral("_NUMNOM_"), QStringLiteral("_EDIZM_"), QStringLiteral("_ECOL_"),
                                                      QStringLiteral("_SUM_")});
    EXPECT_EQ(rows, QStringList{QStringLiteral("0001|шт.|1.00|180000.00")});
    // Before its acceptance the server is not there.
    form->ctDBEditBDate->setText(QStringLiteral("24.01.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_NUMNOM_")}), QStringList());

    TR2064RepForm* act = this->template Open<TR2064RepForm>(1413);
    ASSERT_NE(act, nullptr);
    EXPECT_TRUE(act->IsAct());
    EXPECT_FALSE(act->ctPanelAcc->isVisibleTo(act));
    EXPECT_FALSE(act->ctDBRadioGroupFormTyp->isVisibleTo(act));
    act->ctRefChoiceFrameScladOS->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("01")));
    act->ctDBComboBoxVidNfa->setCurrentText(QStringLiteral("Основные средства"));
    act->IdleStep();
    act->cmdGetReport->trigger();
    EXPECT_EQ(act->Report->ReportKey, QStringLiteral("ОТЧЕТ.АКТ_0504835"));
    EXPECT_EQ(act->ReportTable->RecordCount(), 0);
    EXPECT_FALSE(act->Report->LastEditor.isNull());
    this->TakeMessages();
}

}  // namespace

