// The fixed-asset turnover and balance statements' form on both storages, opened by the menu
// commands "Оборотная ведомость" and "Ведомость остатков" of "НФА (ОС, НМА, НПА)" and driven through
// its controls. Over the demo organisation's quarter (the server taken into service on 24.01.2025
// and depreciated in February and March) the turnover statement of the first quarter shows the
// server's debit turnover and closing value on every grouping level, equal to hledger's debit
// turnover and balance of 01 over the exported entries, and the built sheet read back with xlrd
// shows them; the balance statement on 01.04.2025 adds the accumulated depreciation and the
// residual value, and its book-value range "от"/"до" keeps or drops the server as the rule reads.
// Levels left out, a record dated after the period, every level left out and a period ending
// before it begins.
//
// DN_ASSET_SHEET_SHOT=<file.png> saves the turnover statement's form with its built sheet beside it;
// where pictures are asked for (tScreenshots.h) they are kept as asset-turnover-statement.png.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2062RepForm.h"
#include "tScreenshots.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

using namespace tStockForms;

namespace {

const QStringList kTurnoverColumns = {QStringLiteral("_CODEACC_"),  QStringLiteral("_CODEOKOF_"), QStringLiteral("_CODESCLAD_"),
                              QStringLiteral("_CODEMOL_"),  QStringLiteral("_INVNOM_"),   QStringLiteral("_BSALDOK_"),
                              QStringLiteral("_BSALDOS_"),  QStringLiteral("_DTOBORK_"),  QStringLiteral("_DTOBORS_"),
                              QStringLiteral("_CTOBORK_"),  QStringLiteral("_CTOBORS_"),  QStringLiteral("_ESALDOK_"),
                              QStringLiteral("_ESALDOS_")};

// The statement's rows, the columns given (by default the statement's own).
QStringList AssetRows(TDnDataSet& t, const QStringList& keys = kTurnoverColumns)
{
    return AmountRows(t, keys);
}


// A row of the server: the level's texts, then opening, debit, credit and closing quantity and value.
QString Row(const QString& account, const QString& okof, const QString& department, const QString& person, const QString& inv,
            double b, double d, double c, double e)
{
    auto n = [](double v) { return QString::number(v, 'f', 2); };
    auto q = [](double v) { return QString::number(v != 0 ? 1.0 : 0.0, 'f', 2); };
    return QStringList{account, okof, department, person, inv, q(b), n(b), q(d), n(d), q(c), n(c), q(e), n(e)}.join(QLatin1Char('|'));
}

template <typename B>
class R2062RepForm : public TStockFormSuite<B::value>
{
protected:
    // The form of a menu command (1401 turnovers, 1402 balances) with the dates and the legal entity
    // set and the levels of `leftOut` (from the top, 0 account .. 5 asset) left out, every filter off.
    TR2062RepForm* Form(int command, const QString& begin, const QString& end, const QSet<int>& leftOut = {})
    {
        TR2062RepForm* form = this->template Open<TR2062RepForm>(command);
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(begin);
        if (!end.isEmpty())
            form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0001")));
        for (int i = 0; i < 6; ++i) {
            form->Levels.NoBoxes[i]->setChecked(leftOut.contains(i));
            form->Levels.FilterBoxes[i]->setChecked(false);
        }
        form->Levels.GroupOkof->setChecked(false);
        form->ctDBCheckBoxIsNoBalans->setChecked(false);
        form->ctDBCheckBoxFltrSum->setChecked(false);
        form->IdleStep();
        return form;
    }
};
TYPED_TEST_SUITE(R2062RepForm, Storages);

TYPED_TEST(R2062RepForm, DemoQuarterTurnoversOfTheServerAreHledgers)
{
    TR2062RepForm* form = this->Form(1401, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->BalanceStatement());
    EXPECT_FALSE(form->ctGroupBoxSum->isVisibleTo(form));
    EXPECT_TRUE(form->ctDBEditEDate->isVisibleTo(form));
    // Outside budget mode the budget-code level is hidden and ignored.
    EXPECT_FALSE(form->ctPanelKBK->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelUA->isVisibleTo(form));
    EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 01"), QStringLiteral(" 04"), QStringLiteral("001")}));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС"));
    // Each group's row before the rows inside it, the levels below a row's own empty.
    const QStringList expected = {
        Row(QStringLiteral("01.01"), QString(), QString(), QString(), QString(), 0, 180000, 0, 180000),
        Row(QStringLiteral("01.01"), kUnknown, QString(), QString(), QString(), 0, 180000, 0, 180000),
        Row(QStringLiteral("01.01"), kUnknown, kDemoOffice, QString(), QString(), 0, 180000, 0, 180000),
        Row(QStringLiteral("01.01"), kUnknown, kDemoOffice, kDemoPerson, QString(), 0, 180000, 0, 180000),
        Row(QStringLiteral("01.01"), kUnknown, kDemoOffice, kDemoPerson, QStringLiteral("0001"), 0, 180000, 0, 180000),
    };
    EXPECT_EQ(AssetRows(*form->ReportTable), expected);
    EXPECT_EQ(AssetRows(*form->ReportTable, {QStringLiteral("_IDOKOF_"), QStringLiteral("_CODENOM_")}).last(),
              QStringLiteral("-1.00|Сервер HP ProLiant"));

    QTemporaryDir out;
    const QString journal = ExportJournal(out.path());
    ASSERT_FALSE(journal.isEmpty());
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QString error;
        EXPECT_EQ(HledgerAccount(journal, QStringLiteral("01"), QDate(2025, 1, 1), QDate(2025, 4, 1), 1, &error), 18000000)
            << error.toStdString();
        EXPECT_EQ(HledgerAccount(journal, QStringLiteral("01"), QDate(2025, 1, 1), QDate(2025, 4, 1), -1, &error), 0);
        EXPECT_EQ(HledgerAccount(journal, QStringLiteral("01"), QDate(), QDate(2025, 4, 1), 0, &error), 18000000);
    }
    // The built sheet, written as .xls and read back: the server's line and the totals.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 14);
    const QString text = xls.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Сервер HP ProLiant"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("180000.00"))) << text.toStdString();

    if (const QString shot = qEnvironmentVariable("DN_ASSET_SHEET_SHOT"); !shot.isEmpty()) {
        EXPECT_TRUE(SaveFormWithSheet(form, editor, QSize(620, 640), QSize(1100, 640), shot));
    }
    if (!ScreenshotFolder().isEmpty() && !TypeParam::value) {
        form->resize(620, 640);
        editor->resize(1100, 640);
        EXPECT_TRUE(SaveScreenshot({form, editor}, QStringLiteral("asset-turnover-statement.png")));
    }
}

TYPED_TEST(R2062RepForm, LevelsLeftOutKeepZerosAndARecordAfterThePeriodChangesNothing)
{
    // Only the account and the asset; January: the acceptance, and the depreciation of February and
    // March after the end change nothing.
    TR2062RepForm* form = this->Form(1401, QStringLiteral("01.01.2025"), QStringLiteral("31.01.2025"), {2, 3, 4});
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(AssetRows(*form->ReportTable),
              (QStringList{Row(QStringLiteral("01.01"), QString(), QString(), QString(), QString(), 0, 180000, 0, 180000),
                           Row(QStringLiteral("01.01"), QString(), QString(), QString(), QStringLiteral("0001"), 0, 180000, 0, 180000)}));
    EXPECT_EQ(AssetRows(*form->ReportTable, {QStringLiteral("_IDOKOF_"), QStringLiteral("_IDSCLAD_"), QStringLiteral("_IDMOL_")}),
              (QStringList{QStringLiteral("0.00|0.00|0.00"), QStringLiteral("0.00|0.00|0.00")}));
    // February alone: opening and closing 180,000.00, no turnover in book value.
    form->ctDBEditBDate->setText(QStringLiteral("01.02.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("28.02.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(AssetRows(*form->ReportTable).first(),
              Row(QStringLiteral("01.01"), QString(), QString(), QString(), QString(), 180000, 0, 0, 180000));
    // Before the acceptance the card has no history: its rows are made, all zero.
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("20.01.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(AssetRows(*form->ReportTable).first(),
              Row(QStringLiteral("01.01"), QString(), QString(), QString(), QString(), 0, 0, 0, 0));
}

TYPED_TEST(R2062RepForm, BalanceStatementWithDepreciationResidualAndTheValueRange)
{
    TR2062RepForm* form = this->Form(1402, QStringLiteral("01.04.2025"), QString(), {0, 2, 3, 4});
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->BalanceStatement());
    EXPECT_TRUE(form->ctGroupBoxSum->isVisibleTo(form));
    EXPECT_FALSE(form->ctDBEditEDate->isVisibleTo(form));
    struct TCase
    {
        bool Filter;
        const char* Min;
        const char* Max;
        bool Listed;
    };
    const TCase cases[] = {
        {true, "", "", true},               // both bounds 0: no range
        {true, "100000", "", true},         // 0 above: no upper bound
        {true, "190000", "", false},        // below the lower bound
        {true, "0", "100 000,00", false},   // above the upper bound
        {true, "200000", "100000", false},  // "от" above "до": nothing fits, no error
        {true, "-5", "", true},             // a negative bound
        {false, "190000", "", true},        // the range not applied
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Min) + ".." + c.Max);
        form->ctDBCheckBoxFltrSum->setChecked(c.Filter);
        form->ctDBEditSumMin->setText(QString::fromUtf8(c.Min));
        form->ctDBEditSumMax->setText(QString::fromUtf8(c.Max));
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС"));
        const QStringList rows = AssetRows(*form->ReportTable, {QStringLiteral("_INVNOM_"), QStringLiteral("_BSALDOK_"),
                                                                QStringLiteral("_BSALDOS_"), QStringLiteral("_SUMAM_"),
                                                                QStringLiteral("_SUMOS_"), QStringLiteral("_DTOBORS_")});
        if (c.Listed)
            EXPECT_EQ(rows, QStringList{QStringLiteral("0001|1.00|180000.00|10000.00|170000.00|0.00")});
        else
            EXPECT_EQ(rows, QStringList());
    }
    // The balance on the day of acceptance is the state before it: nothing.
    form->ctDBCheckBoxFltrSum->setChecked(false);
    form->ctDBEditBDate->setText(QStringLiteral("24.01.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(AssetRows(*form->ReportTable, {QStringLiteral("_INVNOM_"), QStringLiteral("_BSALDOS_")}),
              QStringList{QStringLiteral("0001|0.00")});
}

TYPED_TEST(R2062RepForm, EveryLevelLeftOutOrAWrongPeriodBuildsNothing)
{
    TR2062RepForm* form = this->Form(1401, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"), {0, 1, 2, 3, 4, 5});
    ASSERT_NE(form, nullptr);
    this->ExpectNoLevelOrAWrongPeriodBuildsNothing(form, 5);
}

TYPED_TEST(R2062RepForm, OffBalanceStatementOffersTheOffBalanceAccountsAndListsNothingOnBalance)
{
    TR2062RepForm* form = this->Form(1401, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    form->ctDBCheckBoxIsNoBalans->setChecked(true);
    EXPECT_EQ(form->AccountCodes(), QStringList{QStringLiteral("011")});
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // The server was never off balance: its rows carry no amount.
    for (const QString& row : AssetRows(*form->ReportTable, {QStringLiteral("_BSALDOS_"), QStringLiteral("_DTOBORS_"),
                                                              QStringLiteral("_CTOBORS_"), QStringLiteral("_ESALDOS_")}))
        EXPECT_EQ(row, QStringLiteral("0.00|0.00|0.00|0.00"));
    form->ctDBCheckBoxIsNoBalans->setChecked(false);
    EXPECT_EQ(form->AccountCodes().size(), 3);
}

}  // namespace
