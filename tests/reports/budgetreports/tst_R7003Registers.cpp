// The registers of the movement of inventories, of inventories written off, of deferred expenses
// and of receivables and payables on both storages, opened by their menu commands over the third
// quarter of the second legal entity: every row worked out by hand from the stock register's cards
// and turnovers and from the entries, the deferred expenses' and the debts' balances equal to
// hledger's over the exported entries, the built sheets read back with xlrd; and the tables and
// rules of the registers on small data without a screen.

#include "tTaxQuarterFixture.h"

#include "reports/budgetreports/uR7003RepForm.h"
#include "reports/budgetreports/uTaxStateRows.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QComboBox>
#include <QLabel>

using namespace tTaxForms;

namespace {

// Suite template whose B::value chooses the storage for the quarter fixture. Run opens a register
// by its command, sets the choices that matter to it and builds the report; the tests then compare
// ReportTable with literal rows, look for totals in the built sheet and, for the registers with
// balances, ask HledgerBalance for the same figures from the exported entries. Document names a
// document the way the registers do, so that the expected rows follow the fixture's document kind.
template <typename B>
class R7003Registers : public TQuarterSuite<B::value>
{
protected:
    // An argument of -1 leaves its combo box as the form opened it, which is what the registers
    // without these choices need. The indexes are positions in lists that differ by command: goods
    // are 1 for command 403 and 3 for 404.
    TR7003RepForm* Run(int command, int itemKind = -1, int registerKind = -1)
    {
        TR7003RepForm* form = this->template OpenQuarter<TR7003RepForm>(command);
        if (!form)
            return nullptr;
        // The choices have to be made before the report action is triggered, since the rows are
        // built from them.
        if (itemKind >= 0)
            form->ctComboBoxMPZType->setCurrentIndex(itemKind);
        if (registerKind >= 0)
            form->ctComboBoxRepType->setCurrentIndex(registerKind);
        form->cmdGetReport->trigger();
        return form;
    }

    // The description of the fixture's document kind, as the registers name an entry's document.
    QString Document(const char* number, const char* date) const
    {
        // The kind's name is read from the database and not written into the expected rows. The
        // time 10:00:00 is fixed, so this suits only documents that the fixture enters at that
        // hour.
        TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
        kinds.AddCondition(kinds.IdTerm(QStringLiteral("ID_"), this->World()["kind"]), true);
        // The method returns a value, where ASSERT_ macros are not allowed; a failed open is
        // recorded and the text is still composed.
        EXPECT_TRUE(kinds.Open());
        return kinds.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QStringLiteral(" №") + QString::fromUtf8(number)
               + QStringLiteral(" от ") + QString::fromUtf8(date) + QStringLiteral(" 10:00:00");
    }

    // hledger's balance in kopecks of the accounts (a code for itself and those below it) at the end
    // of the quarter, over the postings with the two tags.
    qint64 HledgerBalance(const QStringList& codes, const QString& tag, int value, const QString& tag2, int value2, QString* journalError)
    {
        // Lives until the method returns, so the journal is exported and read within this one
        // call.
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        EXPECT_FALSE(journal.isEmpty());
        tJournalBalances::TQuery q;
        // The end is exclusive, so entries of 30 September still count; the bank's repayment of
        // that day is part of the expected balance. No begin is set, which lets entries before the
        // quarter supply the opening balance.
        q.End = QDate(2025, 10, 1);
        // A posting has to carry both tags with these values. Callers pair an expense with the
        // legal entity, or a counterparty with a contract.
        q.Tag = tag;
        q.Value = QString::number(value);
        q.Tag2 = tag2;
        q.Value2 = QString::number(value2);
        qint64 sum = 0;
        // The dot added to the code keeps the match to real subaccounts: "60" takes "60.01" but
        // would not take "600". There is no break after a hit, so the codes must not contain one
        // another, or an account under both would be added twice.
        for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, journalError))
            for (const QString& code : codes)
                if (account == code || account.startsWith(code + QLatin1Char('.')))
                    sum += kopecks;
        return sum;
    }
};
TYPED_TEST_SUITE(R7003Registers, Storages);

// The order of the columns in the expected strings of the movement register. Quantities and sums
// go in pairs: _COL_ and _SUM_ hold the opening stock or a receipt, the following pairs hold the
// kinds of issue, and _SUM5_ holds the price, for example 66.00 / 6 = 11.00. An empty field leaves
// two bars side by side.
const QStringList kMovementColumns = {QStringLiteral("_IDNOM_"), QStringLiteral("_ROWTYPE_"), QStringLiteral("_DATE_"), QStringLiteral("_DESCR_"),
                                      QStringLiteral("_COL_"), QStringLiteral("_SUM_"), QStringLiteral("_COL1_"), QStringLiteral("_SUM1_"),
                                      QStringLiteral("_COL2_"), QStringLiteral("_SUM2_"), QStringLiteral("_COL4_"), QStringLiteral("_SUM4_"),
                                      QStringLiteral("_SUM5_"), QStringLiteral("_REASON_"), QStringLiteral("_FORMPARAM_"), QStringLiteral("_FORMVALUE_")};

TYPED_TEST(R7003Registers, MovementOfMaterialsInStockAndInProcessing)
{
    // Item kind 0 is materials and register kind 0 is stock. Each material opens with a row of
    // type 0 and its movements follow by date; the second material has no stock and no movements
    // and still gets its opening row.
    TR7003RepForm* form = this->Run(403, 0, 0);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelMPZ->isVisibleTo(form));
    EXPECT_TRUE(form->ctComboBoxRepType->isVisibleTo(form));
    EXPECT_EQ(form->ctLabelMPZType->text(), QStringLiteral("Тип МПЗ:"));
    EXPECT_EQ(form->ctLabelRepType->text(), QStringLiteral("Тип регистра:"));
    EXPECT_EQ(form->ctComboBoxMPZType->itemText(1), QStringLiteral("Товары"));
    const QString m1 = QString::number(this->Q("mat1")), m2 = QString::number(this->Q("mat2"));
    // On an opening row the link leads to the material, while on a movement row it leads to the
    // document, as IDDOC and the document's number.
    const QString link = QStringLiteral("IDREF=СПРАВОЧНИК.МАТЕРИАЛЫ");
    // Gvozdi: two cards (10 and 5 at the register start) and June's receipt of 4; June's internal
    // move to processing does not count in stock.
    EXPECT_EQ(Rows(*form->ReportTable, kMovementColumns),
              (QStringList{
                  m1 + QStringLiteral("|0||М-1 Гвозди|19.000|200.00|0.000|0.00|0.000|0.00|0.000|0.00|0.00||") + link + QLatin1Char('|') + m1,
                  m1 + QStringLiteral("|1|05.07.2025||6.000|66.00|0.000|0.00|0.000|0.00|0.000|0.00|11.00|Поступление материалов №ПМ-1|IDDOC|9701"),
                  m1 + QStringLiteral("|3|10.07.2025||0.000|0.00|2.000|30.00|0.000|0.00|0.000|0.00|15.00|Поступление материалов №ПМ-2|IDDOC|9702"),
                  m1 + QStringLiteral("|3|12.07.2025||0.000|0.00|0.000|0.00|3.000|33.00|0.000|0.00|11.00|Отпуск материалов №ТР-1|IDDOC|9703"),
                  m1 + QStringLiteral("|2|15.07.2025||0.000|0.00|0.000|0.00|0.000|0.00|1.000|12.00|12.00|Отпуск материалов №ВП-1|IDDOC|9704"),
                  m2 + QStringLiteral("|0||М-2 Шурупы|0.000|0.00|0.000|0.00|0.000|0.00|0.000|0.00|0.00||") + link + QLatin1Char('|') + m2,
              }));
    const QStringList sheet = BuiltSheet(form, 13);
    // AnyLineHas wants all fragments in a single line of the sheet, so a total is tied to its
    // caption. On failure the whole sheet is printed.
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("МПЗ на складе")})) << sheet.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("М-1 Гвозди"), QStringLiteral("19"), QStringLiteral("200")})) << sheet.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Итого за период"), QStringLiteral("66"), QStringLiteral("30"), QStringLiteral("33")}))
        << sheet.join(QLatin1Char('\n')).toStdString();

    // The register kind and the kind of inventories are kept with the parameter row.
    TR7003RepForm* processing = this->Run(403, 0, 2);
    // Register kind 2 shows the same materials in processing. Document 9704 appears in both
    // registers with the same quantity and sum, once named as an issue from stock and once as a
    // receipt, and the second material has no row here at all.
    ASSERT_NE(processing, nullptr);
    EXPECT_EQ(Rows(*processing->ReportTable, kMovementColumns),
              (QStringList{
                  m1 + QStringLiteral("|0||М-1 Гвозди|2.000|20.00|0.000|0.00|0.000|0.00|0.000|0.00|0.00||") + link + QLatin1Char('|') + m1,
                  m1 + QStringLiteral("|2|15.07.2025||0.000|0.00|0.000|0.00|0.000|0.00|1.000|12.00|12.00|Поступление материалов №ВП-1|IDDOC|9704"),
              }));
    // Reads back the stored parameters of the movement report. Two runs with different register
    // kinds must leave one row holding the later choice: _REPTYPE_ is 2 from the second run, and
    // _PARAMS_ is the item kind 0.
    TDnDataSet stored(nullptr, QStringLiteral("ОТЧЕТ.НР_СОСТОЯНИЕ_ЕД_НУ"));
    stored.AddFieldCondition(QStringLiteral("_REPKIND_"), cds::Value(QStringLiteral("ОТЧЕТ.НР_ДВИЖЕНИЕ_МПЗ")), QStringLiteral("="));
    ASSERT_TRUE(stored.Open());
    // Stops the test unless there is exactly one row, because the field reads below would
    // otherwise look at nothing or at an arbitrary row.
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(stored.GetFieldValue(QStringLiteral("_REPTYPE_")).toInt(), 2);
    EXPECT_EQ(stored.GetFieldValue(QStringLiteral("_PARAMS_")).toString().trimmed(), QStringLiteral("0"));

    // Goods in stock: no card of " 41" for the entity, an empty register.
    TR7003RepForm* goods = this->Run(403, 1, 0);
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->ReportTable->RecordCount(), 0);
    // A register without rows still has to produce its sheet.
    EXPECT_FALSE(goods->Report->LastEditor.isNull());
}

TYPED_TEST(R7003Registers, MaterialsWrittenOffNamedByTheWrittenOffTable)
{
    // Rows are named by the debit account and expense group of each entry; the search itself is
    // tested on small data in WrittenOffTableRowsAndTheirSearch below.
    TR7003RepForm* form = this->Run(404, 0);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelMPZ->isVisibleTo(form));
    // This register has no choice of register kind, so Run is called without its third argument.
    EXPECT_FALSE(form->ctComboBoxRepType->isVisibleTo(form));
    EXPECT_EQ(form->ctComboBoxMPZType->itemText(3), QStringLiteral("Товар"));
    // The name of the wage group is read from the reference book, so the expected row does not
    // repeat the fixture's text.
    TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
    groups.AddCondition(groups.IdTerm(QStringLiteral("ID_"), this->Q("g_wage")), true);
    ASSERT_TRUE(groups.Open());
    const QString wageGroup = groups.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    const QString m = QString::number(this->Q("mat1"));
    // Builds one expected line for the first material. The date serves twice, as the row's own
    // date and within the document's name, and detail is the group, the item bought or empty.
    // Where a quantity is given the sum is quantity times price, such as 3 x 11.00 = 33.00;
    // entries without a quantity show zero for both and only the sum.
    auto row = [&](const char* date, const char* descr, const QString& detail, const char* number, const char* col, const char* price,
                   const char* sum) {
        return m + QStringLiteral("|0|") + QString::fromUtf8(date) + QLatin1Char('|') + QString::fromUtf8(descr) + QLatin1Char('|') + detail
               + QLatin1Char('|') + this->Document(number, date) + QLatin1Char('|') + QString::fromUtf8(col) + QLatin1Char('|')
               + QString::fromUtf8(price) + QLatin1Char('|') + QString::fromUtf8(sum);
    };
    // Rows 21 (direct costs, with the group's name), 17 and 18 (representation and advertising on
    // the same account), 31 (deferred expenses), 16 (transport), 10 (goods, with the item), 32 (no
    // row names the account); the shipment is not selected.
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_IDNOM_"), QStringLiteral("_ROWTYPE_"), QStringLiteral("_DATE_"), QStringLiteral("_DESCR_"),
                                               QStringLiteral("_STRING_"), QStringLiteral("_REASON_"), QStringLiteral("_COL_"), QStringLiteral("_SUM_"),
                                               QStringLiteral("_SUM1_")})),
              Sorted({
                  row("15.07.2025", "Прямые расходы", wageGroup, "ТР-1", "3.000", "11.00", "33.00"),
                  row("16.07.2025", "Представительские расходы", QString(), "ТР-2", "0.000", "0.00", "50.00"),
                  row("16.07.2025", "Прочие РБП", QString(), "А-1", "0.000", "0.00", "600.00"),
                  row("17.07.2025", "Расходы на рекламу (нормируемые)", QString(), "ТР-3", "2.000", "12.00", "24.00"),
                  row("18.07.2025", "Транспортные расходы", QString(), "ТР-4", "2.000", "10.00", "20.00"),
                  row("19.07.2025", "Без расходов", QString(), "ТР-5", "1.000", "7.00", "7.00"),
                  row("20.07.2025", "Транспортные расходы", QString(), "Д-1", "0.000", "0.00", "150.00"),
                  row("21.07.2025", "На приобретение товаров", QStringLiteral("Чайник"), "Т-1", "0.000", "0.00", "1000.00"),
              }));
    // The sheet's total is the sum of the eight rows: 33 + 50 + 600 + 24 + 20 + 7 + 150 + 1000 =
    // 1884.
    const QStringList sheet = BuiltSheet(form, 8);
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Итого"), QStringLiteral("1884")})) << sheet.join(QLatin1Char('\n')).toStdString();
    // Goods: the shipment to the buyer's account is left out, the sale of the shipped goods is taken
    // from " 45.01" and named by row 22.
    TR7003RepForm* goods = this->Run(404, 3);
    // The whole register of goods is compared, so the single expected row also proves that the
    // shipment is absent.
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(Rows(*goods->ReportTable, {QStringLiteral("_IDNOM_"), QStringLiteral("_DATE_"), QStringLiteral("_DESCR_"), QStringLiteral("_SUM1_")}),
              (QStringList{QString::number(this->Q("buy")) + QStringLiteral("|21.09.2025|Реализация|500.00")}));
}

TYPED_TEST(R7003Registers, DeferredExpensesWithTheirBalancesAsHledgerHasThem)
{
    // Row type 1 names the expense with its term, 2 is the opening balance, 3 a write-off with the
    // balance left after it, and 4 the total for the expense. The licence goes 1200.00, 1100.00,
    // 1000.00. The rent has no row of type 2, as it was paid within the quarter, and goes from
    // 600.00 to 550.00.
    TR7003RepForm* form = this->Run(405);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelMPZ->isVisibleTo(form));
    const QString lic = QString::number(this->Q("rbp_lic")), rent = QString::number(this->Q("rbp_rent"));
    // The licence: 1200 at the start, 100 written off in July and in August over a term of 12
    // months; the rent paid in the quarter (600) and 50 written off, over 11 months.
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_IDRBP_"), QStringLiteral("_ROWTYPE_"), QStringLiteral("_DATE_"), QStringLiteral("_DOPDATE_"),
                                        QStringLiteral("_DESCR_"), QStringLiteral("_SUM_"), QStringLiteral("_SUM1_"), QStringLiteral("_COL_")}),
              (QStringList{
                  lic + QStringLiteral("|1|01.01.2025|31.12.2025|Лицензия|0.00|0.00|0.000"),
                  lic + QStringLiteral("|2||||1200.00|0.00|0.000"),
                  lic + QStringLiteral("|3|31.07.2025|||100.00|1100.00|12.000"),
                  lic + QStringLiteral("|3|31.08.2025|||100.00|1000.00|12.000"),
                  lic + QStringLiteral("|4||||200.00|1000.00|0.000"),
                  rent + QStringLiteral("|1|16.07.2025|14.06.2026|Аренда вперед|0.00|0.00|0.000"),
                  rent + QStringLiteral("|3|31.08.2025|||50.00|550.00|11.000"),
                  rent + QStringLiteral("|4||||50.00|550.00|0.000"),
              }));
    // Skipped without hledger; the literal rows above are checked in any case.
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        // The closing balances in kopecks: 1000.00 left of the licence is 100000, and 550.00 left
        // of the rent is 55000.
        for (const auto& [expense, kopecks] : {std::pair{this->Q("rbp_lic"), 100000LL}, std::pair{this->Q("rbp_rent"), 55000LL}}) {
            QString error;
            // Tag a1 carries the id of the expense here, and the entity tag keeps out entries of
            // the fixture's other legal entity.
            EXPECT_EQ(this->HledgerBalance({QStringLiteral("Н97.01")}, QStringLiteral("a1"), expense, QStringLiteral("entity"), this->Quarter().Entity, &error),
                      kopecks);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
    const QStringList sheet = BuiltSheet(form, 7);
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Итого по расходу"), QStringLiteral("550")})) << sheet.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(R7003Registers, DebtsPerCounterpartyAndContractWithTheirRunningBalance)
{
    // Row type 1 opens a counterparty and contract, and type 2 is an entry with the balance after
    // it. The opening balance has no column of its own: the heading row shows zeros, and the
    // balance is visible only through the first movement, as with the supplier's -1000.00 + 400.00
    // = -600.00.
    TR7003RepForm* form = this->Run(406);
    ASSERT_NE(form, nullptr);
    const int sup = this->Q("sup"), buy = this->Q("buy"), bank = this->Q("bank");
    const int dSup = this->Q("d_sup"), dBuy = this->Q("d_buy"), dBank = this->Q("d_bank");
    auto key = [](int k, int d) { return QString::number(k) + QLatin1Char('|') + QString::number(d); };
    // Builds one expected movement row. The balance goes into one of two columns by its sign:
    // _SUM4_ when the counterparty owes the entity, _SUM5_ when the entity owes the counterparty,
    // and the other column stays 0.00. The buyer shows the first case, 700.00 + 500.00 = 1200.00,
    // and the bank the second, -5000.00 - 50.00 = -5050.00.
    auto move = [&](int k, int d, const char* date, const char* number, const char* debit, const char* credit, const char* text,
                    const char* positive, const char* negative) {
        return key(k, d) + QStringLiteral("|2|") + QString::fromUtf8(date) + QLatin1Char('|') + this->Document(number, date) + QLatin1Char('|')
               + QString::fromUtf8(debit) + QLatin1Char('|') + QString::fromUtf8(credit) + QLatin1Char('|') + QString::fromUtf8(text)
               + QLatin1Char('|') + QString::fromUtf8(positive) + QLatin1Char('|') + QString::fromUtf8(negative);
    };
    // The supplier starts owed 1000 (June), the buyer owing 700; the advance set off through
    // " 76.АВ" counts only on the supplier's side (the excluded account makes no group of its own).
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_IDKAG_"), QStringLiteral("_IDDOG_"), QStringLiteral("_ROWTYPE_"), QStringLiteral("_DATE_"),
                                        QStringLiteral("_REASON_"), QStringLiteral("_SUM_"), QStringLiteral("_SUM2_"), QStringLiteral("_DESCR_"),
                                        QStringLiteral("_SUM4_"), QStringLiteral("_SUM5_")}),
              (QStringList{
                  key(sup, dSup) + QStringLiteral("|1|||0.00|0.00||0.00|0.00"),
                  move(sup, dSup, "03.07.2025", "ПП-1", "400.00", "0.00", "Платеж", "0.00", "-600.00"),
                  move(sup, dSup, "10.09.2025", "АВ-1", "30.00", "0.00", "Аванс", "0.00", "-570.00"),
                  key(buy, dBuy) + QStringLiteral("|1|||0.00|0.00||0.00|0.00"),
                  move(buy, dBuy, "08.07.2025", "РН-2", "500.00", "0.00", "Реализация ()", "1200.00", "0.00"),
                  move(buy, dBuy, "09.07.2025", "ПТ-1", "0.00", "1200.00", "Получение денежных средств", "0.00", "0.00"),
                  key(bank, dBank) + QStringLiteral("|1|||0.00|0.00||0.00|0.00"),
                  move(bank, dBank, "01.08.2025", "ПТ-2", "0.00", "5000.00", "Получение кредита", "0.00", "-5000.00"),
                  move(bank, dBank, "31.08.2025", "БС-1", "0.00", "50.00", "Начисление процентов по кредиту", "0.00", "-5050.00"),
                  move(bank, dBank, "30.09.2025", "ПП-2", "2000.00", "0.00", "Возврат кредита", "0.00", "-3050.00"),
              }));
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        // Top-level codes are enough, because HledgerBalance takes the accounts below each of them
        // as well. None of the five lies under another, so nothing is added twice.
        const QStringList settlement = {QStringLiteral("60"), QStringLiteral("62"), QStringLiteral("66"), QStringLiteral("67"), QStringLiteral("76")};
        // The last running balance of each group in kopecks, with a debt of the entity negative:
        // -570.00 for the supplier is -57000. The buyer's account is settled in full, so its
        // balance is 0.
        for (const auto& [k, d, kopecks] : {std::tuple{sup, dSup, -57000LL}, std::tuple{buy, dBuy, 0LL}, std::tuple{bank, dBank, -305000LL}}) {
            QString error;
            EXPECT_EQ(this->HledgerBalance(settlement, QStringLiteral("a1"), k, QStringLiteral("a2"), d, &error), kopecks) << k;
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
    const QStringList sheet = BuiltSheet(form, 7);
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("ООО Снабжение"), QStringLiteral("Договор поставки")})) << sheet.join(QLatin1Char('\n')).toStdString();
    // The turnovers over all groups: debits 400 + 30 + 500 + 2000 = 2930 and credits 1200 + 5000 +
    // 50 = 6250.
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Итого"), QStringLiteral("2930"), QStringLiteral("6250")})) << sheet.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(R7003Registers, NoLegalEntityOrNoEntriesBuildEmptyRegisters)
{
    // All four registers run over the first quarter of 2024, where the fixture has nothing for
    // them to show.
    for (int command : {403, 404, 405, 406}) {
        SCOPED_TRACE(command);
        TR7003RepForm* form = this->template OpenQuarter<TR7003RepForm>(command, QStringLiteral("01.01.2024"), QStringLiteral("31.03.2024"));
        ASSERT_NE(form, nullptr);
        // Element 0 clears the choice of legal entity, so the movement register is also run with
        // none chosen.
        if (command == 403)
            form->ctRefChoiceFrameURL->TakeFoundElement(0);
        form->cmdGetReport->trigger();
        EXPECT_EQ(form->ReportTable->RecordCount(), 0);
        // An empty result is a normal outcome: the sheet is built all the same, and the check
        // below expects no message to the user.
        EXPECT_FALSE(form->Report->LastEditor.isNull());
        EXPECT_EQ(this->TakeMessages(), QStringList());
    }
}

TYPED_TEST(R7003Registers, CtrlCStopsEveryRegisterAndBuildsNothing)
{
    // Materials in stock, which have movements.
    const std::function<void(TR7003RepForm*)> materials = [](TR7003RepForm* form) {
        // Fixes the choices before the run to a register known to have rows. Otherwise an empty
        // table could mean that there was nothing to build and not that the break worked.
        form->ctComboBoxMPZType->setCurrentIndex(0);
        form->ctComboBoxRepType->setCurrentIndex(0);
    };
    // The same preparation is passed for every command, also for those whose form does not show
    // these combo boxes.
    for (int command : {403, 404, 405, 406})
        this->template ExpectBrokenRun<TR7003RepForm>(command, materials);
}

// ---- without a screen ----

TEST(TaxStateRows, DebtGroupsEveryOneWrittenAndAnEntryBetweenTwoGroupsCountedOnEachSide)
{
    // DebtRows works on plain data, so the cases that are awkward to arrange in a database are set
    // up here directly.
    TDebtInput in;
    // The settlement accounts are a list of ids with a comma on both sides of each one, so that an
    // id can be looked for together with its commas and 60 is not found within 160.
    in.Settlement = QStringLiteral(",60,62,");
    // Each group is a counterparty, a contract and an opening balance in kopecks: the first starts
    // at 500.00, the second has no contract, no balance and no entry.
    in.Groups = {{1, 10, 50000}, {2, 0, 0}};
    TTaxEntry between;
    between.Id = 1;
    between.Date = QDate(2025, 7, 1);
    between.Debit = 62;
    // The first analytic is the counterparty and the second the contract. Counterparty 3 is not
    // among the given groups, so its group has to be created from this entry.
    between.DebitAnalytics = {3, 0, 0, 0, 0};
    between.Credit = 60;
    between.CreditAnalytics = {1, 10, 0, 0, 0};
    between.Kopecks = 20000;
    in.Entries = {between};
    // One entry of 200.00 gives two movement rows: the first group goes from 500.00 to 300.00 on
    // its credit side, and the third from 0 to 200.00 on its debit side.
    const std::vector<TRegisterRow> rows = DebtRows(in);
    QStringList lines;
    for (const TRegisterRow& r : rows) {
        QStringList cells;
        // Only the keys present in a row are printed, so the expected lines also fix which cells
        // are left out: a credit movement has no _SUM_ and a debit movement no _SUM2_.
        for (const auto& [key, value] : r)
            cells << key + QLatin1Char('=') + value.toString();
        lines << cells.join(QLatin1Char(' '));
    }
    // The group of a zero contract is written also when it comes last; the entry lowers the first
    // group (its credit) and raises the third (its debit).
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("_ROWTYPE_=1 _IDKAG_=1 _IDDOG_=10"),
                         QStringLiteral("_ROWTYPE_=2 _IDKAG_=1 _IDDOG_=10 _DATE_=01.07.2025 _REASON_= _SUM2_=200 _DESCR_= _SUM4_=300"),
                         QStringLiteral("_ROWTYPE_=1 _IDKAG_=2 _IDDOG_=0"),
                         QStringLiteral("_ROWTYPE_=1 _IDKAG_=3 _IDDOG_=0"),
                         QStringLiteral("_ROWTYPE_=2 _IDKAG_=3 _IDDOG_=0 _DATE_=01.07.2025 _REASON_= _SUM_=200 _DESCR_= _SUM4_=200"),
                     }));
}

// Checks which row of the written-off table is found for a debit account and an expense group.
// Made-up ids replace the database, so the expected row numbers depend only on the table and on
// the search.
TEST(TaxStateRows, WrittenOffTableRowsAndTheirSearch)
{
    // Accounts: "Н44.01" 1, the representation accounts 2, "Н20.01" 3; groups by kind get 100 + i.
    const QHash<QString, int> ids{{QStringLiteral("Н44.01"), 1}, {QStringLiteral("Н44"), 2}, {QStringLiteral("Н26.02"), 2}, {QStringLiteral("Н20.01"), 3}};
    // Stands in for the lookup of accounts by code. Unknown codes are skipped and an id is listed
    // once, even when two codes share it, as "Н44" and "Н26.02" do here.
    auto accounts = [&ids](const QStringList& codes) {
        QList<int> list;
        for (const QString& c : codes)
            if (ids.contains(c) && !list.contains(ids[c]))
                list << ids[c];
        return list;
    };
    const QStringList kinds = {QStringLiteral("ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ"), QStringLiteral("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ"), QStringLiteral("НЕ_ПРИНИМАЕМЫЕ")};
    // The second callback gives the id of a group by its kind: 100, 101 and 102 in the order of
    // kinds, and 0 for a kind that has no group.
    const TVRDDSTable table = WrittenOffStockTable(accounts, [&kinds](const QString& kind) { return kinds.contains(kind) ? 100 + int(kinds.indexOf(kind)) : 0; });
    // The table has rows 0 to 32. A wrong size stops the test, because the row numbers compared
    // below would no longer mean the same rows.
    ASSERT_EQ(table.size(), 33u);
    struct TCase
    {
        int Debit, Group, Row;
    };
    // Account 2 shows the part played by the group: 100, 101 and 102 lead to rows 17, 18 and 19,
    // and no group leads to row 20. Account 9 is in no row, so it ends at the last row, 32, with a
    // group or without one.
    for (const TCase& c : {TCase{0, 0, 0}, TCase{1, 100, 16}, TCase{2, 100, 17}, TCase{2, 101, 18}, TCase{2, 102, 19}, TCase{2, 0, 20},
                           TCase{3, 0, 21}, TCase{9, 0, 32}, TCase{9, 555, 32}})
        EXPECT_EQ(FindWrittenOffRow(table, c.Debit, c.Group), c.Row) << c.Debit << " " << c.Group;
}
}  // namespace
