// The fixed-asset depreciation statement's form on both storages, opened by the menu command
// "Ведомость износа" and driven through its controls. Over the demo organisation's quarter (the
// server of 180,000.00 taken into service on 24.01.2025 and depreciated by 5,000.00 in February and
// in March) the first quarter shows 10,000.00 of depreciation, equal to hledger's credit turnover of
// 02 over the exported entries, and the residual value; March alone starts from 5,000.00. Without
// "Полная ведомость" a month without depreciation lists nothing, with it the server with 0. For a
// whole month a card whose recorded month differs from the statement's is named in the message
// list; an asset depreciated by method "3" is never listed; every level left out or a period ending
// before it begins builds nothing.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2063RepForm.h"

#include <QCheckBox>

using namespace tStockForms;

namespace {

const QStringList kDepreciationColumns = {QStringLiteral("_CODEACC_"), QStringLiteral("_CODEOKOF_"), QStringLiteral("_CODESCLAD_"),
                              QStringLiteral("_CODEMOL_"), QStringLiteral("_INVNOM_"),   QStringLiteral("_SUMBS_"),
                              QStringLiteral("_SUMAMR_"),  QStringLiteral("_SUMAMP_"),   QStringLiteral("_SUMAMM_"),
                              QStringLiteral("_SUMOS_")};

// The statement's rows, the columns given (by default the statement's own).
QStringList DepreciationRows(TDnDataSet& t, const QStringList& keys = kDepreciationColumns)
{
    return AmountRows(t, keys);
}

// The server's rows on the levels given (texts of account, classifier, department, person and the
// inventory number, empty where the row's level ends), each with the amounts.
QStringList ServerRows(const QList<QStringList>& levels, double opening, double closing)
{
    QStringList rows;
    for (const QStringList& texts : levels)
        rows << (texts
                 + QStringList{QStringLiteral("180000.00"), QString::number(opening, 'f', 2), QString::number(closing, 'f', 2),
                               QString::number(closing - opening, 'f', 2), QString::number(180000 - closing, 'f', 2)})
                    .join(QLatin1Char('|'));
    return rows;
}

const QString kAcc = QStringLiteral("01.01");

// The server's card in the register and its history record of a date.
int ServerHistoryRecord(const QDate& date)
{
    TDnDataSet h(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    if (!h.Open())
        return 0;
    const int server = IdByCode(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("0001"));
    for (h.First(); !h.ctClientDataSet1->Eof(); h.Next())
        if (RefIdOf(h.GetFieldValue(QStringLiteral("_IDNOM_"))) == server && h.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate() == date)
            return RefIdOf(h.GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

template <typename B>
class R2063RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2063RepForm* Form(const QString& begin, const QString& end, bool full, const QSet<int>& leftOut = {})
    {
        TR2063RepForm* form = this->template Open<TR2063RepForm>(1405);
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0001")));
        for (int i = 0; i < 5; ++i) {
            form->Levels.NoBoxes[i]->setChecked(leftOut.contains(i));
            form->Levels.FilterBoxes[i]->setChecked(false);
        }
        form->Levels.GroupOkof->setChecked(false);
        form->ctDBCheckBoxIsFull->setChecked(full);
        form->IdleStep();
        return form;
    }
};
TYPED_TEST_SUITE(R2063RepForm, Storages);

TYPED_TEST(R2063RepForm, DemoQuarterDepreciationIsHledgers)
{
    TR2063RepForm* form = this->Form(QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"), false);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->Levels.Panels[1]->isVisibleTo(form));
    EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 01"), QStringLiteral(" 04")}));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС"));
    const QString e;
    EXPECT_EQ(DepreciationRows(*form->ReportTable),
              ServerRows({{kAcc, e, e, e, e}, {kAcc, kUnknown, e, e, e}, {kAcc, kUnknown, kDemoOffice, e, e}, {kAcc, kUnknown, kDemoOffice, kDemoPerson, e},
                          {kAcc, kUnknown, kDemoOffice, kDemoPerson, QStringLiteral("0001")}},
                         0, 10000));
    EXPECT_EQ(DepreciationRows(*form->ReportTable, {QStringLiteral("_CODENOM_"), QStringLiteral("_SROKPI_")}).last(),
              QStringLiteral("Сервер HP ProLiant|36.00"));
    form->ReportTable->ctClientDataSet1->Last();
    EXPECT_EQ(form->ReportTable->GetFieldValue(QStringLiteral("_DATAE_")).toDate(), QDate(2025, 1, 24));
    EXPECT_TRUE(form->Mismatches().isEmpty());

    QTemporaryDir out;
    const QString journal = ExportJournal(out.path());
    ASSERT_FALSE(journal.isEmpty());
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QString error;
        EXPECT_EQ(-HledgerAccount(journal, QStringLiteral("02"), QDate(2025, 1, 1), QDate(2025, 4, 1), -1, &error), 1000000)
            << error.toStdString();
        EXPECT_EQ(-HledgerAccount(journal, QStringLiteral("02"), QDate(), QDate(2025, 4, 1), 0, &error), 1000000);
    }
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 9).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Сервер HP ProLiant"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10000.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("170000.00"))) << text.toStdString();
}

TYPED_TEST(R2063RepForm, OneMonthStartsFromTheDepreciationBeforeItAndAFullStatementListsTheUnmoved)
{
    TR2063RepForm* form = this->Form(QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"), false, {1, 2, 3, 4});
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    const QString e;
    EXPECT_EQ(DepreciationRows(*form->ReportTable), ServerRows({{kAcc, e, e, e, e}, {kAcc, e, e, e, QStringLiteral("0001")}}, 5000, 10000));
    EXPECT_TRUE(form->Mismatches().isEmpty());
    // January: no depreciation yet; only the full statement lists the server.
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.01.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(DepreciationRows(*form->ReportTable), QStringList());
    form->ctDBCheckBoxIsFull->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(DepreciationRows(*form->ReportTable), ServerRows({{kAcc, e, e, e, e}, {kAcc, e, e, e, QStringLiteral("0001")}}, 0, 0));
    EXPECT_EQ(this->TakeMessages(), QStringList());
}

TYPED_TEST(R2063RepForm, AMonthDifferingFromTheCardIsNamedAndMethodThreeIsNeverListed)
{
    const int record = ServerHistoryRecord(QDate(2025, 3, 31));
    ASSERT_NE(record, 0);
    SetColumn(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), record, QStringLiteral("_SUMAMM_"), cds::Value(4000.0));
    QStringList monitor;
    this->Host().MonitorHook = [&monitor](const QString& line) {
        if (line.startsWith(QStringLiteral("Инв. ном.")))
            monitor << line;
    };
    TR2063RepForm* form = this->Form(QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"), false, {1, 2, 3, 4});
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    const QStringList expected{QStringLiteral("Инв. ном. 0001 обнаружено несоответствие")};
    EXPECT_EQ(form->Mismatches(), expected);
    EXPECT_EQ(monitor, expected);
    // Not a whole month: no comparison.
    monitor.clear();
    form->ctDBEditBDate->setText(QStringLiteral("02.03.2025"));
    form->cmdGetReport->trigger();
    EXPECT_TRUE(form->Mismatches().isEmpty());
    EXPECT_EQ(monitor, QStringList());
    this->Host().MonitorHook = nullptr;
    SetColumn(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), record, QStringLiteral("_SUMAMM_"), cds::Value(5000.0));

    const int server = IdByCode(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("0001"));
    SetColumn(QStringLiteral("СПРАВОЧНИК.ОС"), server, QStringLiteral("_AMSPOSOB_"), cds::Value(QStringLiteral("3")));
    form->ctDBCheckBoxIsFull->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(DepreciationRows(*form->ReportTable), QStringList());
    SetColumn(QStringLiteral("СПРАВОЧНИК.ОС"), server, QStringLiteral("_AMSPOSOB_"), cds::Value(QStringLiteral("1")));
    form->cmdGetReport->trigger();
    EXPECT_EQ(DepreciationRows(*form->ReportTable).size(), 2);
    EXPECT_EQ(this->TakeMessages(), QStringList());
}

TYPED_TEST(R2063RepForm, EveryLevelLeftOutOrAWrongPeriodBuildsNothing)
{
    TR2063RepForm* form = this->Form(QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"), false, {0, 1, 2, 3, 4});
    ASSERT_NE(form, nullptr);
    this->ExpectNoLevelOrAWrongPeriodBuildsNothing(form, 4);
}

}  // namespace
