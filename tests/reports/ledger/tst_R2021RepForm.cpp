// The turnover-balance sheet by budget account number's parameter form on both storages, opened by its
// menu command in budget mode: a small book of the budget chart gives one line per classification
// code, activity code, account, analytic account and КОСГУ, the "000" line that carries the balances of
// an account kept by КОСГУ for turnovers only, and the grand total that counts every amount once; the
// parts switched off leave the key, the classification filter passes the codes below a chosen group;
// off-balance accounts are never listed; the built book read back from .xls by xlrd; the activity
// code's filter and switch are visible controls.

#include "tLedgerForms.h"

#include "reports/ledger/uR2021RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace tReports;

namespace {

template <typename B>
class R2021RepForm : public TBudgetLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.ОСВ_ПО_ЕПС"), QStringLiteral("ОСВ_ЕПС")); }

    // The form opened by the menu command "ОСВ по счетам ЕПС".
    TR2021RepForm* Open()
    {
        RunReportByNumber(nullptr, 904, 0, false);
        return qobject_cast<TR2021RepForm*>(OpenReportForm());
    }

    // One run of "Отчет" over the period with the check boxes given (by object name) and a
    // classification code chosen (0: none).
    TR2021RepForm* Run(const QDate& begin, const QDate& end, const QStringList& ticked = {}, int kbk = 0)
    {
        TR2021RepForm* form = Open();
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        for (QCheckBox* box : form->findChildren<QCheckBox*>())
            if (box->objectName().startsWith(QStringLiteral("ctDBCheckBox")))
                box->setChecked(ticked.contains(box->objectName()));
        if (kbk != 0)
            form->ctRefChoiceFrameKBK->TakeFoundElement(kbk);
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2021RepForm, LedgerStorages);

// The lines of the report table in the sheet's order: type, the five parts and the six amounts.
QStringList Lines(TDnDataSet& t)
{
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        QStringList cells;
        for (const char* key : {"_TYPE_", "_CODEKBK_", "_CODEIFIN_", "_CODEACC_", "_CODEACCSS_", "_CODEKOSGU_"})
            cells << t.GetFieldValue(QString::fromLatin1(key)).toString().trimmed();
        for (const char* key : {"_BSALDODT_", "_BSALDOCT_", "_OBOROTDT_", "_OBOROTCT_", "_ESALDODT_", "_ESALDOCT_"})
            cells << QString::number(t.GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

TYPED_TEST(R2021RepForm, LinesByThePartsOfTheAccountNumber)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    const int fees = this->AddElement(kbkBook, QStringLiteral("000 1130"), QStringLiteral("Доходы от оказания услуг"), 0, true);
    const int k1 = this->AddElement(kbkBook, QStringLiteral("000 11302 99404 130"), QStringLiteral("Платные услуги"), fees);
    const int k2 = this->AddElement(kbkBook, QStringLiteral("000 11800 00000 440"), QStringLiteral("Прочие"));
    const int income = this->AddElement(kosguBook, QStringLiteral("130"), QStringLiteral("Доходы от оказания услуг"));
    const int in = this->AddElement(kosguBook, QStringLiteral("510"), QStringLiteral("Поступление средств"));
    const int out = this->AddElement(kosguBook, QStringLiteral("610"), QStringLiteral("Выбытие средств"));
    ASSERT_NO_FATAL_FAILURE(this->SetAccountField(QStringLiteral("201.11"), QStringLiteral("IFIN_"), QStringLiteral("ВБ")));
    ASSERT_NO_FATAL_FAILURE(this->SetAccountField(QStringLiteral("401.10"), QStringLiteral("IFIN_"), QStringLiteral("ВБ")));
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("401.10"), QStringLiteral("SC2O_"), true));
    TTotalsBook book;
    // January: 1,000 earned; February: 500 more earned, 200 of the other code returned; an
    // off-balance receipt.
    book.Entries = {BudgetEntry(QDate(2024, 1, 10), QStringLiteral("201.11"), QStringLiteral("401.10"), 1000, {k1, in}, {k1, income}),
                    BudgetEntry(QDate(2024, 2, 5), QStringLiteral("201.11"), QStringLiteral("401.10"), 500, {k1, in}, {k1, income}),
                    BudgetEntry(QDate(2024, 2, 20), QStringLiteral("401.10"), QStringLiteral("201.11"), 200, {k2, income}, {k2, out}),
                    BudgetEntry(QDate(2024, 2, 21), QStringLiteral("17"), QString(), 77, {k1, in}, {0, 0})};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString c1 = QStringLiteral("0001130299404130"), c2 = QStringLiteral("0001180000000440");
    // The balances of each line on its side, the total's the sums of the lines'; the turnovers once.
    const QString total = QStringLiteral("1||0||||1000.00|1000.00|700.00|700.00|1700.00|1700.00");
    const QString netted = QStringLiteral("1||0||||1000.00|1000.00|700.00|700.00|1300.00|1300.00");
    const struct
    {
        const char* Name;
        QStringList Ticked;
        int Kbk;
        QStringList Lines;
    } cases[] = {
        // the income account's balances only on its "000" lines, its turnovers on both; the codes'
        // balances of one account side by side
        {"every part",
         {},
         0,
         {"0|" + c1 + "|2|201|11|510|1000.00|0.00|500.00|0.00|1500.00|0.00",
          "0|" + c1 + "|2|401|10|000|0.00|1000.00|0.00|500.00|0.00|1500.00",
          "0|" + c1 + "|2|401|10|130|0.00|0.00|0.00|500.00|0.00|0.00",
          "0|" + c2 + "|2|201|11|610|0.00|0.00|0.00|200.00|0.00|200.00",
          "0|" + c2 + "|2|401|10|000|0.00|0.00|200.00|0.00|200.00|0.00",
          "0|" + c2 + "|2|401|10|130|0.00|0.00|200.00|0.00|0.00|0.00", total}},
        // one line per account nets its codes' balances
        {"the account only",
         {"ctDBCheckBoxNoKBK", "ctDBCheckBoxNoIfin", "ctDBCheckBoxNoKOSGU"},
         0,
         {"0|||201|11||1000.00|0.00|500.00|200.00|1300.00|0.00", "0|||401|10||0.00|1000.00|200.00|500.00|0.00|1300.00", netted}},
        {"the synthetic account only",
         {"ctDBCheckBoxNoKBK", "ctDBCheckBoxNoIfin", "ctDBCheckBoxNoKOSGU", "ctDBCheckBoxNoSS"},
         0,
         {"0|||201|||1000.00|0.00|500.00|200.00|1300.00|0.00", "0|||401|||0.00|1000.00|200.00|500.00|0.00|1300.00", netted}},
        // a group of codes passes the codes below it
        {"the codes of a group",
         {"ctDBCheckBoxFLTRKBK", "ctDBCheckBoxNoKOSGU"},
         fees,
         {"0|" + c1 + "|2|201|11||1000.00|0.00|500.00|0.00|1500.00|0.00",
          "0|" + c1 + "|2|401|10||0.00|1000.00|0.00|500.00|0.00|1500.00",
          "1||0||||1000.00|1000.00|500.00|500.00|1500.00|1500.00"}},
        {"one code",
         {"ctDBCheckBoxFLTRKBK", "ctDBCheckBoxNoKOSGU"},
         k2,
         {"0|" + c2 + "|2|201|11||0.00|0.00|0.00|200.00|0.00|200.00",
          "0|" + c2 + "|2|401|10||0.00|0.00|200.00|0.00|200.00|0.00", "1||0||||0.00|0.00|200.00|200.00|200.00|200.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2021RepForm* form = this->Run(QDate(2024, 2, 1), QDate(2024, 2, 29), c.Ticked, c.Kbk);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(Lines(*form->ReportTable), c.Lines);
        ExpectXlsReadBack(*form->Report, this->Forms.path(), 14);
        CloseReportWindows();
    }
}

TYPED_TEST(R2021RepForm, TheActivityCodeIsAVisibleControlAndItsSwitchesExcludeEachOther)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TR2021RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    form->show();
    EXPECT_TRUE(form->ctDBComboBoxIF->isVisible());
    EXPECT_FALSE(form->ctPanelIFin->isVisible());
    form->ctDBCheckBoxFltIfin->setChecked(true);
    EXPECT_FALSE(form->ctDBCheckBoxNoIfin->isEnabled());
    form->ctDBCheckBoxFltIfin->setChecked(false);
    form->ctDBCheckBoxNoKBK->setChecked(true);
    EXPECT_FALSE(form->ctDBCheckBoxFLTRKBK->isEnabled());
    EXPECT_TRUE(form->ctDBCheckBoxNoIfin->isEnabled());
    // A period ending before it begins.
    form->ctDBEditBDate->setText(QStringLiteral("31.03.2024"));
    form->ctDBEditEDate->setText(QStringLiteral("01.02.2024"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}
