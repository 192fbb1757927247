// The revaluation act's and the summary statement's form on both storages, opened by the menu
// commands "Акт переоценки" and "Сводная ведомость переоценки" over the demo server with the year
// 2025 of its history (a revaluation on 20.12.2025 from 200,000.00 to 220,000.00 and from 10,000.00
// to 12,000.00 of depreciation). As of 01.01.2026 the act holds the change of 20,000.00 in the total
// row, the row of the server's account and, with the account coded 101.12, its synthetic row 101;
// the change of depreciation of 2,000.00 likewise on the depreciation account; the budget source
// "БТ" moves both into the budget columns. The summary statement holds one row for the account with
// its depreciation account. A revaluation that leaves the value, a card disposed of or off balance
// after it, and a year without a revaluation give nothing; Ctrl+C builds nothing. The act keeps its
// whole commission: the chairman and four members.

#include "tServerHistory.h"

#include "reports/stockreports/uR2067RepForm.h"
#include "reports/stockreports/uStockFormControls.h"

#include <QGroupBox>
#include <QSpinBox>

using namespace tStockForms;

namespace {

const QString kChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
const QStringList kActColumns = {QStringLiteral("_VIDNFA_"), QStringLiteral("_CODEACC_"), QStringLiteral("_CODEACCA_"), QStringLiteral("_SUMBS_"),
                                 QStringLiteral("_SUMBSV_"), QStringLiteral("_SUMAM_"),   QStringLiteral("_SUMAMV_")};

// The server's account and depreciation account recoded as budget accounts for the test's length.
class TBudgetCodes
{
public:
    TBudgetCodes(const QString& source)
    {
        SetColumn(kChart, FAsset, QStringLiteral("_CODE_"), cds::Value(QStringLiteral("101.12")));
        SetColumn(kChart, FAsset, QStringLiteral("_IFIN_"), cds::Value(source));
        SetColumn(kChart, FDepreciation, QStringLiteral("_CODE_"), cds::Value(QStringLiteral("104.12")));
    }
    ~TBudgetCodes()
    {
        SetColumn(kChart, FAsset, QStringLiteral("_CODE_"), cds::Value(QStringLiteral("01.01")));
        SetColumn(kChart, FAsset, QStringLiteral("_IFIN_"), cds::Value(QString()));
        SetColumn(kChart, FDepreciation, QStringLiteral("_CODE_"), cds::Value(QStringLiteral("02.01")));
    }

private:
    const int FAsset = IdByCode(kChart, QStringLiteral("01.01"));
    const int FDepreciation = IdByCode(kChart, QStringLiteral("02.01"));
};

// The server's revaluation of 20.12.2025 as a revaluation document with its entries: the value up by
// 20,000.00 against the revaluation reserve, the depreciation up by 2,000.00.
const char* const kRevaluationBooks =
    "СПРАВОЧНИК.ОПЕРАЦИИ\top_rev\tOWNER=$ПЕРЕОЦЕНКА_ОС\tDESCR=Переоценка объектов основных средств\tDEL=0\n"
    "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@op_rev\tDESCR=Переоценка\tDEL=0\tISLOCAL=1\tALGORITM=ДОК.СУМ.\tSHACCDT=СчТЧ\tSHACCCT=КСчТЧ\n";
const char* const kRevaluationDocument =
    "ПЕРЕОЦЕНКА_ОС\tПО-1\t2025-12-20\tOPER=@op_rev\tIDURL=%1\tDESCR=Переоценка сервера\n"
    "\tSUM=20000.00\tDESCR=Дооценка стоимости\tIDACCBS=#01.01\tIDACCKS=#83.01\n"
    "\tSUM=2000.00\tDESCR=Дооценка амортизации\tIDACCBS=#83.01\tIDACCKS=#02.01\n";

template <typename B>
class R2067RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2067RepForm* Form(int command, const QString& date)
    {
        TR2067RepForm* form = this->template Open<TR2067RepForm>(command);
        if (!form)
            return nullptr;
        EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate(2007, 1, 1));
        form->ctDBEditBDate->setText(date);
        return form;
    }
    QStringList Run(TR2067RepForm* form)
    {
        form->cmdGetReport->trigger();
        return AmountRows(*form->ReportTable, kActColumns);
    }
};
TYPED_TEST_SUITE(R2067RepForm, Storages);

TYPED_TEST(R2067RepForm, TheServersChangesByAccountInTheActAndTheSummary)
{
    TServerHistory history;
    AddServerYear(history);
    TR2067RepForm* form = this->Form(1412, QStringLiteral("01.01.2026"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->SummaryMode());
    EXPECT_FALSE(form->ctGroupBoxDateP->isHidden());
    EXPECT_FALSE(form->ctGroupBoxKomis->isHidden());
    EXPECT_TRUE(form->ctPanelIFin->isHidden());
    // The whole commission: the chairman and four members, each kept in the parameter record.
    QList<int> people;
    {
        TDnDataSet staff(nullptr, QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"));
        ASSERT_TRUE(staff.Open());
        for (staff.First(); !staff.ctClientDataSet1->Eof() && people.size() < 5; staff.Next())
            if (StockText(staff, "_ELEMENT_") != QStringLiteral("0"))
                people << StockId(staff, "_ID_");
    }
    ASSERT_EQ(people.size(), 5);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(form->ctRefChoiceFrameLK[i], nullptr) << i;
        EXPECT_TRUE(form->ctRefChoiceFrameLK[i]->isVisibleTo(form)) << i;
        form->ctRefChoiceFrameLK[i]->TakeFoundElement(people[i]);
    }

    // The demo's chart: 01.01 and 02.01 have no "1" in the third place, no source of finance.
    EXPECT_EQ(this->Run(form), QStringList({QStringLiteral("0|||0.00|20000.00|0.00|0.00"), QStringLiteral("1|01.01||0.00|20000.00|0.00|0.00"),
                                            QStringLiteral("2|||0.00|0.00|0.00|2000.00"), QStringLiteral("3|02.01||0.00|0.00|0.00|2000.00")}));
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(StockId(*form->ParamRecord, QStringLiteral("_IDLK%1_").arg(i).toLatin1().constData()), people[i]) << i;
    this->TakeMessages();

    // The act's totals are hledger's turnovers of the asset and depreciation accounts over the
    // revaluation document's entries.
    int entity = 0;
    {
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.ОС"));
        ASSERT_TRUE(cards.Open());
        for (cards.First(); !cards.ctClientDataSet1->Eof(); cards.Next())
            if (StockId(cards, "_IDNOM_") == ServerId())
                entity = StockId(cards, "_IDURL_");
    }
    const QString failure = BuildFromTexts(kRevaluationBooks, QString::fromUtf8(kRevaluationDocument).arg(entity).toUtf8(), QStringLiteral("revaluation"));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    qint64 value = 0, depreciation = 0;
    for (form->ReportTable->First(); !form->ReportTable->ctClientDataSet1->Eof(); form->ReportTable->Next()) {
        const QString kind = StockText(*form->ReportTable, "_VIDNFA_");
        if (kind == QStringLiteral("0"))
            value += qRound64((StockNumber(*form->ReportTable, "_SUMBS_") + StockNumber(*form->ReportTable, "_SUMBSV_")) * 100);
        else if (kind == QStringLiteral("2"))
            depreciation += qRound64((StockNumber(*form->ReportTable, "_SUMAM_") + StockNumber(*form->ReportTable, "_SUMAMV_")) * 100);
    }
    EXPECT_EQ(value, 2000000);
    EXPECT_EQ(depreciation, 200000);
    QTemporaryDir journalDir;
    const QString journal = ExportJournal(journalDir.path());
    ASSERT_FALSE(journal.isEmpty());
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QString error;
        const QDate from(2025, 12, 20), to(2025, 12, 21);
        EXPECT_EQ(HledgerAccount(journal, QStringLiteral("01"), from, to, 0, &error), value) << error.toStdString();
        EXPECT_EQ(-HledgerAccount(journal, QStringLiteral("02"), from, to, 0, &error), depreciation) << error.toStdString();
    }
    this->TakeMessages();

    // Budget accounts: the synthetic rows and the budget columns; the printed act shows the changes.
    {
        TBudgetCodes codes(QStringLiteral("БТ"));
        form->ctDBEditBDateP->setText(QStringLiteral("01.12.2025"));
        form->ctDBEditEDateP->setText(QStringLiteral("31.12.2025"));
        form->ctDBEditColSV->setValue(1);
        form->Report->LastEditor.clear();
        EXPECT_EQ(this->Run(form),
                  QStringList({QStringLiteral("0|||20000.00|0.00|0.00|0.00"), QStringLiteral("1|101||20000.00|0.00|0.00|0.00"),
                               QStringLiteral("1|101.12||20000.00|0.00|0.00|0.00"), QStringLiteral("2|||0.00|0.00|2000.00|0.00"),
                               QStringLiteral("3|104||0.00|0.00|2000.00|0.00"), QStringLiteral("3|104.12||0.00|0.00|2000.00|0.00")}));
        EXPECT_EQ(this->TakeMessages(), QStringList());
        EXPECT_EQ(StockDate(*form->ParamRecord, "_EDATEP_"), QDate(2025, 12, 31));
        EXPECT_EQ(StockId(*form->ParamRecord, "_COLSV_"), 1);
        QTemporaryDir out;
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 120).join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("20000"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2000"))) << text.toStdString();

        // The summary statement: one row of the account with its depreciation account.
        TR2067RepForm* summary = this->Form(1415, QStringLiteral("01.01.2026"));
        ASSERT_NE(summary, nullptr);
        EXPECT_TRUE(summary->SummaryMode());
        EXPECT_TRUE(summary->ctGroupBoxKomis->isHidden());
        summary->Report->LastEditor.clear();
        EXPECT_EQ(this->Run(summary), QStringList{QStringLiteral("1|101.12|104.12|20000.00|0.00|2000.00|0.00")});
        EXPECT_EQ(summary->Report->ReportKey, QStringLiteral("ОТЧЕТ.СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"));
        EXPECT_EQ(this->TakeMessages(), QStringList());
        auto* sheet = qobject_cast<TTableEditorForm*>(summary->Report->LastEditor.data());
        ASSERT_NE(sheet, nullptr);
        const QString rows = tReports::XlrdShownRows(sheet->Book(), out.path(), 60).join(QLatin1Char('\n'));
        EXPECT_TRUE(rows.contains(QStringLiteral("101.12"))) << rows.toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("20000"))) << rows.toStdString();
    }

    // Another source: the same rows in the other columns.
    {
        TBudgetCodes codes(QStringLiteral("ВБ"));
        const QStringList rows = this->Run(form);
        EXPECT_TRUE(rows.contains(QStringLiteral("1|101||0.00|20000.00|0.00|0.00"))) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("3|104.12||0.00|0.00|0.00|2000.00"))) << rows.join(QLatin1Char('\n')).toStdString();
        this->TakeMessages();
    }

    // 2024 holds no revaluation.
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    EXPECT_EQ(this->Run(form), QStringList());
    this->TakeMessages();
}

TYPED_TEST(R2067RepForm, CardsLeftOutAndCtrlCBuildsNothing)
{
    const int revaluation = OperationOf(QStringLiteral("ПЕРЕОЦЕНКА_ОС"));
    auto v = [](double x) { return cds::Value(x); };
    auto t = [](const char* x) { return cds::Value(QString::fromUtf8(x)); };
    const QList<std::pair<QString, cds::Value>> revalued = {{QStringLiteral("_SUMBS_"), v(198000)},
                                                            {QStringLiteral("_SUMAM_"), v(9900)},
                                                            {QStringLiteral("_IDHOPER_"), cds::Value(revaluation)}};
    const struct
    {
        const char* Case;
        double ValueAfter;        // the revaluation's value
        const char* StateAfter;   // the card's state on 25.12, empty for no record
        QStringList Rows;
    } cases[] = {
        {"revalued", 198000, "", {QStringLiteral("0|||0.00|18000.00|0.00|0.00"), QStringLiteral("1|01.01||0.00|18000.00|0.00|0.00"),
                                  QStringLiteral("2|||0.00|0.00|0.00|900.00"), QStringLiteral("3|02.01||0.00|0.00|0.00|900.00")}},
        {"value unchanged, depreciation changed", 180000, "", {}},
        {"disposed of after it", 198000, "5", {}},
        {"off balance after it", 198000, "7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TServerHistory history;
        history.Add(QDate(2025, 11, 30), {{QStringLiteral("_SUMBS_"), v(180000)}, {QStringLiteral("_SUMAM_"), v(9000)}});
        auto columns = revalued;
        columns[0].second = v(c.ValueAfter);
        history.Add(QDate(2025, 12, 20), columns);
        if (*c.StateAfter)
            history.Add(QDate(2025, 12, 25), {{QStringLiteral("_CONDITION_"), t(c.StateAfter)}, {QStringLiteral("_IDHOPER_"), cds::Value(0)}});
        TR2067RepForm* form = this->Form(1412, QStringLiteral("01.01.2026"));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(this->Run(form), c.Rows);
        this->TakeMessages();
        tReports::CloseReportWindows();
    }

    // Ctrl+C during the walk of the cards: nothing built, the status line emptied.
    TServerHistory history;
    AddServerYear(history);
    TR2067RepForm* form = this->Form(1412, QStringLiteral("01.01.2026"));
    ASSERT_NE(form, nullptr);
    form->Report->LastEditor.clear();
    this->RunBrokenAt(form, QStringLiteral("Сальдо на конец"));
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    this->TakeMessages();
}

TEST(R2067RepFormCodes, OnlyTheDigitOneInTheThirdPlaceMakesASyntheticAccount)
{
    const struct
    {
        const char* Code;
        bool One;
    } cases[] = {{"101.12", true}, {"104.11", false}, {"105.36.1", false}, {"01.01", false}, {"10", false}, {"", false}, {"1a1", true}, {"10l", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TR2067RepForm::SyntheticDigitIsOne(QString::fromLatin1(c.Code)), c.One) << c.Code;
}

}  // namespace
