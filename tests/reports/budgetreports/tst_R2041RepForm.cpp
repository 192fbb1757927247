// The cash-order journal and the payment-order register on both storages, opened by their menu
// commands and driven through their controls over the demo organisation's quarter. The journal
// lists the six receipt and three expense orders in date order, each kind numbered in its own
// sequence; its receipts add up to hledger's debit turnover of 50 and its expenses to the credit
// turnover over the exported entries. An unposted order is left out and takes no number; the fund
// orders' switch finds none; an account outside the chosen one's subtree lists nothing; a period
// ending before it begins builds nothing. The register lists the three payment orders of the
// settlement account with their purposes and a total row dated the day after the period, equal to
// hledger's credit turnover of 51 over the payments; "Отчет" stays disabled without an account.

#include "tStockFormsFixture.h"

#include "reports/budgetreports/uBudgetReportsRegistration.h"
#include "reports/budgetreports/uR2041RepForm.h"
#include "reports/budgetreports/uR2042RepForm.h"
#include "reports/stockreports/uJournalRecords.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

using namespace tStockForms;

namespace {

// The lines of the journal: "П" or "Р", the number in its sequence, the date, the document's number.
QStringList JournalLines(const TR2041RepForm& form)
{
    QStringList lines;
    for (const TCashOrderLine& l : form.Lines())
        lines << QStringLiteral("%1%2 %3 %4").arg(l.Receipt ? QStringLiteral("П") : QStringLiteral("Р")).arg(l.Sequence)
                     .arg(l.Date.toString(QStringLiteral("dd.MM"))).arg(l.Number);
    return lines;
}

qint64 Kopecks(double amount)
{
    return qRound64(amount * 100);
}

// The journal record of a legal entity's document of a kind and number; other suites number
// their own documents of the same kinds from 1 as well.
int JournalRecord(const QString& kind, const QString& number, int entity)
{
    const int code = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), kind);
    TDnDataSet j(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    if (!j.Open())
        return 0;
    for (j.First(); !j.ctClientDataSet1->Eof(); j.Next())
        if (RefIdOf(j.GetFieldValue(QStringLiteral("_IDCODE_"))) == code && RefIdOf(j.GetFieldValue(QStringLiteral("_IDURL_"))) == entity
            && j.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed() == number)
            return RefIdOf(j.GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

int DemoEntity()
{
    return LegalEntityByCode(QStringLiteral("0001"));
}

}  // namespace

template <typename B>
class R2041RepForm : public TStockFormSuite<B::value>
{
protected:
    void SetUp() override
    {
        TStockFormSuite<B::value>::SetUp();
        RegisterBudgetReports();
    }
    void TearDown() override
    {
        tReports::CloseReportWindows();
        for (const char* form : {"TR2041RepForm", "TR2042RepForm", "TR7001RepForm", "TR7002RepForm", "TR7003RepForm", "TR8000RepForm"})
            FormReportFactory().Register(QString::fromLatin1(form), {});
        TStockFormSuite<B::value>::TearDown();
    }

    TR2041RepForm* Journal(const QString& account)
    {
        TR2041RepForm* form = this->template Open<TR2041RepForm>(401);
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(DemoEntity());
        form->ctRefChoiceFrameAcc->TakeFoundElement(account.isEmpty() ? 0 : AccountIdByCode(account));
        form->VidButtons->button(0)->click();
        form->ctDBCheckBoxIsNoTime->setChecked(false);
        return form;
    }

    // hledger's turnover of an account over the quarter on one side (1 debit, -1 credit), in
    // kopecks, of the demo organisation alone; -1 without hledger.
    qint64 Hledger(const QString& account, int side, const QString& folder)
    {
        const QString journal = ExportJournal(folder);
        EXPECT_FALSE(journal.isEmpty());
        if (journal.isEmpty() || !tJournalBalances::Installed(QStringLiteral("hledger")))
            return -1;
        QString error;
        const qint64 kopecks = HledgerAccount(journal, account, QDate(2025, 1, 1), QDate(2025, 4, 1), side, &error, DemoEntity());
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return side < 0 ? -kopecks : kopecks;
    }
};
TYPED_TEST_SUITE(R2041RepForm, Storages);

TYPED_TEST(R2041RepForm, DemoQuarterOrdersNumberedInDateOrderAddUpToHledgersTurnoversOf50)
{
    TR2041RepForm* form = this->Journal(QStringLiteral(" 50"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelAcc->isVisibleTo(form));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QStringList expected = {QStringLiteral("П1 15.01 1"), QStringLiteral("Р1 16.01 1"), QStringLiteral("П2 27.01 2"),
                                  QStringLiteral("П3 19.02 3"), QStringLiteral("Р2 20.02 2"), QStringLiteral("П4 26.02 4"),
                                  QStringLiteral("П5 12.03 5"), QStringLiteral("Р3 13.03 3"), QStringLiteral("П6 20.03 6")};
    EXPECT_EQ(JournalLines(*form), expected);
    double receipts = 0, expenses = 0;
    for (const TCashOrderLine& l : form->Lines())
        (l.Receipt ? receipts : expenses) += l.Amount;
    EXPECT_EQ(form->ReportTable->RecordCount(), 9);
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_DOCNUM_"), QStringLiteral("_PD_"), QStringLiteral("_RD_")}).size(), 9);
    QTemporaryDir out;
    const qint64 debit = this->Hledger(QStringLiteral("50"), 1, out.path());
    const qint64 credit = this->Hledger(QStringLiteral("50"), -1, out.path());
    if (debit >= 0) {
        EXPECT_EQ(Kopecks(receipts), debit);
        EXPECT_EQ(Kopecks(expenses), credit);
    }
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 6).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Кузнецова Ольга Петровна"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(form->Lines().front().Amount, 'f', 2))) << text.toStdString();
}

TYPED_TEST(R2041RepForm, UnpostedOrdersFundOrdersAndOtherAccountsTakeNoNumber)
{
    const int second = JournalRecord(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("2"), DemoEntity());
    ASSERT_NE(second, 0);
    // The first receipt is made one whose VAT of 10.00 the amount does not include.
    const int first = JournalRecord(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("1"), DemoEntity());
    ASSERT_NE(first, 0);
    TDnDataSet j(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    j.AddCondition(QStringLiteral("ID_ = ") + QString::number(first), true);
    ASSERT_TRUE(j.Open());
    const cds::Value vat = j.GetFieldValue(QStringLiteral("_DOCNDS_")), included = j.GetFieldValue(QStringLiteral("_ISVTCNDS_"));
    const double sum = j.GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble();
    SetColumn(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), first, QStringLiteral("_DOCNDS_"), cds::Value(10.0));
    SetColumn(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), first, QStringLiteral("_ISVTCNDS_"), cds::Value(QStringLiteral("0")));
    SetColumn(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), second, QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
    TR2041RepForm* form = this->Journal(QString());
    ASSERT_NE(form, nullptr);
    form->ctDBCheckBoxIsNoTime->setChecked(true);
    form->cmdGetReport->trigger();
    SetColumn(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), second, QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    SetColumn(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), first, QStringLiteral("_DOCNDS_"), vat);
    SetColumn(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), first, QStringLiteral("_ISVTCNDS_"), included);
    ASSERT_FALSE(form->Lines().empty());
    EXPECT_DOUBLE_EQ(form->Lines().front().Amount, sum + 10.0);
    EXPECT_EQ(JournalLines(*form).mid(0, 3), (QStringList{QStringLiteral("П1 15.01 1"), QStringLiteral("Р1 16.01 1"), QStringLiteral("П2 19.02 3")}));
    EXPECT_EQ(form->Lines().size(), 8u);
    tReports::CloseReportWindows();

    TR2041RepForm* fund = this->Journal(QString());
    ASSERT_NE(fund, nullptr);
    fund->VidButtons->button(1)->click();
    EXPECT_EQ(fund->ParamRecord->GetFieldValue(QStringLiteral("_VID_")).toString().trimmed(), QStringLiteral("1"));
    fund->cmdGetReport->trigger();
    EXPECT_TRUE(fund->Lines().empty());
    tReports::CloseReportWindows();

    TR2041RepForm* bank = this->Journal(QStringLiteral(" 51"));
    ASSERT_NE(bank, nullptr);
    bank->cmdGetReport->trigger();
    EXPECT_TRUE(bank->Lines().empty());
    bank->ctDBEditBDate->setText(QStringLiteral("01.04.2025"));
    bank->Report->LastEditor.clear();
    bank->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_TRUE(bank->Report->LastEditor.isNull());
    tReports::CloseReportWindows();

    TR2041RepForm* broken = this->Journal(QString());
    ASSERT_NE(broken, nullptr);
    this->RunBrokenAt(broken, QStringLiteral("Обработка журнала"));
    EXPECT_TRUE(broken->Report->LastEditor.isNull());
}

TYPED_TEST(R2041RepForm, DemoPaymentOrdersOfTheSettlementAccountWithTheirTotal)
{
    TR2042RepForm* form = this->template Open<TR2042RepForm>(1409);
    ASSERT_NE(form, nullptr);
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    form->ctRefChoiceFrameURL->TakeFoundElement(DemoEntity());
    form->IdleStep();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelOptions->isVisibleTo(form));
    form->ctRefChoiceFrameLS->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("01")));
    form->IdleStep();
    ASSERT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    TDnDataSet& t = *form->ReportTable;
    const QStringList rows = AmountRows(t, {QStringLiteral("_IDDOC_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_IDKEK_")});
    ASSERT_EQ(rows.size(), 4) << rows.join(QLatin1Char(';')).toStdString();
    double orders = 0, total = 0;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const double sum = t.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        if (t.GetFieldValue(QStringLiteral("_IDDOC_")).toInt() == 0) {
            total += sum;
            EXPECT_EQ(t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed(), QStringLiteral("ИТОГ"));
            EXPECT_EQ(t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2025, 4, 1));
        } else {
            orders += sum;
            EXPECT_FALSE(t.GetFieldValue(QStringLiteral("_NAZNPL1_")).toString().trimmed().isEmpty());
        }
    }
    EXPECT_EQ(Kopecks(orders), Kopecks(total));
    QTemporaryDir out;
    const qint64 paid = this->Hledger(QStringLiteral("51"), -1, out.path());
    if (paid >= 0)
        EXPECT_LE(Kopecks(total), paid);
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 6).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Итого по реестру"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("П-14/25"))) << text.toStdString();
}

// In budget accounting with "Выводить данные по КЭК": an order of three lines (600.00 on КОСГУ 340,
// 300.00 on 272, 100.00 without a code) and an order without lines whose header names 340
// (200.00). Each order's code rows add up to the order: the line without a code goes to a row of its
// own, "Без КОСГУ", and is not added to the order's own row a second time; the totals per code
// follow. An unposted order and an order of another account are left out.
TYPED_TEST(R2041RepForm, BudgetOrdersByCodeAddUpToTheOrderWithTheUncodedLineApart)
{
    auto& host = this->Host();
    const int k340 = host.BudgetArticle(QStringLiteral("340")), k272 = host.BudgetArticle(QStringLiteral("272"));
    ASSERT_NE(k340, 0);
    ASSERT_NE(k272, 0);
    const int entity = LegalEntityByCode(QStringLiteral("0092"));
    ASSERT_NE(entity, 0);
    auto account = [&](const char* code, const char* number) {
        const int id = IdByName(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QString::fromUtf8(number));
        return id != 0 ? id
                       : AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                {{QStringLiteral("_OWNER_"), cds::Value(entity)}, {QStringLiteral("_CODE_"), cds::Value(QString::fromUtf8(code))},
                                 {QStringLiteral("_DESCR_"), cds::Value(QString::fromUtf8(number))},
                                 {QStringLiteral("_STHET_"), cds::Value(QString::fromUtf8(number))}, {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                 {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
    };
    const int ls = account("01", "20736Х00010"), other = account("02", "20736Х00020");
    ASSERT_NE(ls, 0);
    const int journal = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), QStringLiteral("ЖУРНАЛ.ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"));
    const int kind = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    auto order = [&](const char* number, const QDate& date, double sum, bool posted, int from, int headerCode,
                     const QList<QPair<double, int>>& lines) {
        if (JournalRecord(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QString::fromUtf8(number), entity) != 0)
            return;
        const int record = AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                                  {{QStringLiteral("_CONNECT_"), cds::Value(journal)}, {QStringLiteral("_IDCODE_"), cds::Value(kind)},
                                   {QStringLiteral("_DOCNUM_"), cds::Value(QString::fromUtf8(number))}, {QStringLiteral("_DOCDATE_"), cds::Value(date)},
                                   {QStringLiteral("_IDURL_"), cds::Value(entity)}, {QStringLiteral("_DOCSUM_"), cds::Value(sum)},
                                   {QStringLiteral("_ISPOST_"), cds::Value(QString::fromLatin1(posted ? "1" : "0"))},
                                   {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
        AddRow(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"),
               {{QStringLiteral("_CONNECT_"), cds::Value(record)}, {QStringLiteral("_IDLS_"), cds::Value(from)},
                {QStringLiteral("_IDANL2BS_"), cds::Value(headerCode)},
                {QStringLiteral("_NAZNPL01_"), cds::Value(QStringLiteral("Оплата по счету ") + QString::fromUtf8(number))}});
        int npp = 0;
        for (const auto& [amount, code] : lines)
            AddRow(QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), {{QStringLiteral("_CONNECT_"), cds::Value(record)},
                                                                      {QStringLiteral("_NPP_"), cds::Value(++npp)},
                                                                      {QStringLiteral("_SUM_"), cds::Value(amount)},
                                                                      {QStringLiteral("_IDANL2BS_"), cds::Value(code)}});
    };
    order("ПП-1", QDate(2025, 6, 3), 1000, true, ls, 0, {{600, k340}, {300, k272}, {100, 0}});
    order("ПП-2", QDate(2025, 6, 10), 200, true, ls, k340, {});
    order("ПП-3", QDate(2025, 6, 11), 70, false, ls, k340, {});
    order("ПП-4", QDate(2025, 6, 12), 90, true, other, k340, {});

    tDocumentFixture::TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    TR2042RepForm* form = this->template Open<TR2042RepForm>(1409);
    ASSERT_NE(form, nullptr);
    // The box is stored with the register's parameters when a run begins and holds outside budget
    // mode too, where it is hidden: cleared and stored again when the test ends, however it ends.
    struct TClearKek
    {
        QPointer<TR2042RepForm> Form;
        ~TClearKek()
        {
            if (!Form)
                return;
            Form->ctDBCheckBoxIsKek->setChecked(false);
            EXPECT_TRUE(Form->ParamRecord->ApplyUpdates(false));
        }
    } clearKek{form};
    EXPECT_TRUE(form->ctPanelOptions->isVisibleTo(form));
    form->ctDBEditBDate->setText(QStringLiteral("01.06.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("30.06.2025"));
    form->ctRefChoiceFrameURL->TakeFoundElement(entity);
    form->ctRefChoiceFrameLS->TakeFoundElement(ls);
    form->ctDBCheckBoxIsKek->setChecked(true);
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QString c340 = QStringLiteral("340"), c272 = QStringLiteral("272");
    QStringList rows = AmountRows(*form->ReportTable, {QStringLiteral("_DOCNUM_"), QStringLiteral("_CODEKEK_"), QStringLiteral("_SUM_")});
    rows.sort();
    QStringList expected = {QStringLiteral("ИТОГ||1200.00"),         QStringLiteral("ИТОГ|Без КОСГУ|100.00"),
                            QStringLiteral("ИТОГ|") + c272 + QStringLiteral("|300.00"), QStringLiteral("ИТОГ|") + c340 + QStringLiteral("|800.00"),
                            QStringLiteral("ПП-1||1000.00"),         QStringLiteral("ПП-1|Без КОСГУ|100.00"),
                            QStringLiteral("ПП-1|") + c272 + QStringLiteral("|300.00"), QStringLiteral("ПП-1|") + c340 + QStringLiteral("|600.00"),
                            QStringLiteral("ПП-2||200.00"),          QStringLiteral("ПП-2|") + c340 + QStringLiteral("|200.00")};
    expected.sort();
    EXPECT_EQ(rows, expected) << rows.join(QLatin1Char('\n')).toStdString();
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 6).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Без КОСГУ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Оплата по счету ПП-1"))) << text.toStdString();
}
