// The estimate and the report on its execution on both storages, opened by their menu commands
// over the fixture's estimate entries, cash, income, limits, obligations and balances: the rows
// worked out by hand by type, code and КОСГУ (the class of the code and the side of the estimate,
// the period close and a code of the wrong class left out, balances placed by the КОСГУ of the
// sub-account number), checked against hledger's turnovers; the kinds ticked, the empty sections,
// the command held while no kind is ticked; the built sheets read back.

#include "tBudgetFormFixture.h"

#include "reports/budgetreports/uR2054RepForm.h"
#include "reports/budgetreports/uR2055RepForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <tuple>

using namespace tBudgetForms;

namespace {

template <typename B>
class EstimateForms : public TBudgetFormSuite<B::value>
{
protected:
    template <typename TForm>
    TForm* Form(int command, const QString& date)
    {
        return this->template Open<TForm>(command, QString(), date);
    }

    // The printed text of a row: type, code, КОСГУ code and the amounts.
    QStringList Named(TDnDataSet& t, const QStringList& amounts)
    {
        QStringList rows;
        TBookCodes codes;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            QStringList cells{t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed(),
                              codes.Code(QStringLiteral("СПРАВОЧНИК.КБК"), RefIdOf(t.GetFieldValue(QStringLiteral("_IDKBK_")))),
                              codes.Code(QStringLiteral("СПРАВОЧНИК.КОСГУ"), RefIdOf(t.GetFieldValue(QStringLiteral("_IDKOSGU_"))))};
            for (const QString& a : amounts)
                cells << QString::number(t.GetFieldValue(a).toDouble(), 'f', 2);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Rows printed as Named prints them, in the order the report table keeps its rows: by type,
    // then by the ids of the code and of the КОСГУ (the ids, not the codes, follow whatever the
    // books held before the fixture).
    static QStringList InTableOrder(QStringList rows)
    {
        TBookCodes codes;
        auto key = [&codes](const QString& row) {
            const QStringList cells = row.split(QLatin1Char('|'));
            return std::tuple{cells.value(0).toInt(), codes.IdByCode(QStringLiteral("СПРАВОЧНИК.КБК"), cells.value(1)),
                              codes.IdByCode(QStringLiteral("СПРАВОЧНИК.КОСГУ"), cells.value(2))};
        };
        std::stable_sort(rows.begin(), rows.end(), [&key](const QString& a, const QString& b) { return key(a) < key(b); });
        return rows;
    }

    // hledger's balance (kopecks, debit positive) of the postings on the account with the code and
    // КОСГУ analytics, up to the date.
    qint64 Hledger(const char* account, int kbk, int kosgu, const QDate& end)
    {
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        tJournalBalances::TQuery q;
        q.End = end.addDays(1);
        q.Tag = QStringLiteral("a1");
        q.Value = QString::number(kbk);
        q.Tag2 = QStringLiteral("a2");
        q.Value2 = QString::number(kosgu);
        QString error;
        qint64 sum = 0;
        for (const auto& [name, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &error))
            if (name == QString::fromUtf8(account))
                sum += kopecks;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sum;
    }

    QString Sheet(TCustomReportForm* form, int columns)
    {
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return {};
        QTemporaryDir out;
        return tReports::XlrdShownRows(editor->Book(), out.path(), columns).join(QLatin1Char('\n'));
    }
};
TYPED_TEST_SUITE(EstimateForms, Storages);

const QStringList kExecution = {QStringLiteral("_SMETA_"), QStringLiteral("_KASSA_"), QStringLiteral("_DOHOD_"), QStringLiteral("_LBO_"),
                                QStringLiteral("_BO_"), QStringLiteral("_DEBETOR_"), QStringLiteral("_KREDITOR_")};

}  // namespace

TYPED_TEST(EstimateForms, EstimateByTypeCodeAndKosgu)
{
    TR2054RepForm* form = this->template Form<TR2054RepForm>(910, QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctLabelDate->text(), QStringLiteral("На"));
    EXPECT_FALSE(form->ctDBEditBDate->isVisibleTo(form));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // Income 1000 less 100 returned (the period close left out), receipts of the sources on the
    // income side, expenses and disposals of the sources on the expense side; an expense code on
    // the income estimate adds nothing.
    EXPECT_EQ(Sorted(this->Named(*form->ReportTable, {QStringLiteral("_SUM_")})),
              (QStringList{QStringLiteral("1|07507030000000000130|130|900.00"), QStringLiteral("2|07501050201050000510|510|400.00"),
                           QStringLiteral("3|075 0701 4200100 001|225|2000.00"), QStringLiteral("4|07501050201050000510|510|300.00")}));
    const auto& w = this->World();
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        EXPECT_EQ(this->Hledger("СМТ.ДП", w["kbk_inc"], w["kosgu_130"], QDate(2025, 3, 31)) - 99900, 90000);
        EXPECT_EQ(-this->Hledger("СМТ.РВ", w["kbk_exp"], w["kosgu_225"], QDate(2025, 3, 31)), 200000);
    }
    if (!XlsTestUtil::PythonWithXlrd().isEmpty()) {
        const QString xls = this->Sheet(form, 6);
        EXPECT_TRUE(xls.contains(QStringLiteral("2025"))) << xls.toStdString();
        EXPECT_TRUE(xls.contains(QStringLiteral("2000"))) << xls.toStdString();
        EXPECT_TRUE(xls.contains(QStringLiteral("07507030000000000130"))) << xls.toStdString();
    }
}

TYPED_TEST(EstimateForms, ExecutionOfTheExpensesBesideCashLimitsObligationsAndPayables)
{
    TR2055RepForm* form = this->template Form<TR2055RepForm>(911, QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctGroupBoxTypeS->title(), QStringLiteral(" Тип сметы "));
    EXPECT_EQ(form->ctDBCheckBoxVIF->text(), QStringLiteral("Выбытие ИФ ДБ"));
    EXPECT_EQ(form->ctDBCheckBoxPIF->text(), QStringLiteral("Поступление ИФ ДБ"));
    for (QCheckBox* box : {form->ctDBCheckBoxIsDohod, form->ctDBCheckBoxIsRashod, form->ctDBCheckBoxVIF, form->ctDBCheckBoxPIF})
        box->setChecked(false);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->ctDBCheckBoxIsRashod->setChecked(true);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // Cash: 400 paid, 100 back, 50 on a contract without obligation; the off-balance 60. Limits of
    // both КОСГУ. Obligations of every personal account up to the date (the period close left
    // out) less the payments debited to them. The payable of 302.06 under КОСГУ 223. The sources'
    // code on the expense estimate adds nothing without "Выбытие ИФ ДБ".
    EXPECT_EQ(this->Named(*form->ReportTable, kExecution),
              this->InTableOrder({QStringLiteral("2|075 0701 4200100 001|223|0.00|0.00|0.00|0.00|0.00|0.00|50.00"),
                                  QStringLiteral("2|075 0701 4200100 001|225|2000.00|350.00|0.00|5000.00|7404.00|0.00|0.00"),
                                  QStringLiteral("2|075 0701 4200100 001|226|0.00|0.00|0.00|700.00|0.00|0.00|0.00"),
                                  QStringLiteral("2|07507024210000001|225|0.00|60.00|0.00|0.00|200.00|0.00|0.00")}));
    const auto& w = this->World();
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        // The obligations: the credit balance of 502.10 less the period close.
        EXPECT_EQ(-this->Hledger("502.10", w["kbk_exp"], w["kosgu_225"], QDate(2025, 3, 31)) - 77700, 740400);
        EXPECT_EQ(-this->Hledger("302.06", w["kbk_exp"], w["kosgu_223"], QDate(2025, 3, 31)), 5000);
    }
    if (!XlsTestUtil::PythonWithXlrd().isEmpty()) {
        const QString xls = this->Sheet(form, 12);
        EXPECT_TRUE(xls.contains(QStringLiteral("7404"))) << xls.toStdString();
        // The codes, not their ids.
        EXPECT_TRUE(xls.contains(QStringLiteral("075 0701 4200100 001"))) << xls.toStdString();
    }
    // With DN_SCREENSHOT_DIR set: the form with its kinds ticked and the filled sheet.
    if (qEnvironmentVariableIsSet("DN_SCREENSHOT_DIR")) {
        const QString dir = qEnvironmentVariable("DN_SCREENSHOT_DIR");
        form->ctDBCheckBoxVIF->setChecked(true);
        form->resize(640, 420);
        form->grab().save(dir + QStringLiteral("/estimate-execution-form.png"));
        if (QWidget* editor = form->Report->LastEditor.data()) {
            editor->resize(1100, 600);
            editor->grab().save(dir + QStringLiteral("/estimate-execution-sheet.png"));
        }
    }
}

TYPED_TEST(EstimateForms, ExecutionOfIncomeWithReceivablesAndTheSources)
{
    TR2055RepForm* form = this->template Form<TR2055RepForm>(911, QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    form->ctDBCheckBoxIsRashod->setChecked(false);
    form->ctDBCheckBoxIsDohod->setChecked(true);
    form->ctDBCheckBoxPIF->setChecked(true);
    form->ctDBCheckBoxVIF->setChecked(true);
    form->cmdGetReport->trigger();
    // The receivable of 205.03 under КОСГУ 130 and the income credited; the receivable of 205.31
    // finds no КОСГУ of its number and adds nothing.
    EXPECT_EQ(this->Named(*form->ReportTable, kExecution),
              (QStringList{QStringLiteral("1|07507030000000000130|130|900.00|0.00|300.00|0.00|0.00|300.00|0.00"),
                           QStringLiteral("3|07501050201050000510|510|400.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                           QStringLiteral("4|07501050201050000510|510|300.00|0.00|0.00|0.00|0.00|0.00|0.00")}));
    // Before any entry: an empty section for each kind ticked.
    form->ctDBEditEDate->setText(QStringLiteral("05.01.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->Named(*form->ReportTable, {}), (QStringList{QStringLiteral("1||"), QStringLiteral("3||"), QStringLiteral("4||")}));
}

TYPED_TEST(EstimateForms, SubAccountNumbersStandForKosgu)
{
    const struct
    {
        const char* Code;
        bool Income;
        const char* Kosgu;
    } cases[] = {{"205.03", true, "130"}, {"205.10", true, "180"}, {"205.11", true, "205.11"}, {"302.06", false, "223"},
                 {"302.11", false, "242"}, {"302.24", false, "530"}, {"302.25", false, "302.25"}, {"303", false, "303"}};
    for (const auto& c : cases)
        EXPECT_EQ(TR2055RepForm::KosguOfSubAccount(QString::fromUtf8(c.Code), c.Income), QString::fromUtf8(c.Kosgu)) << c.Code;
}
