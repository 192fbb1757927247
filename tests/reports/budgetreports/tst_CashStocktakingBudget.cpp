// The stocktaking of money of a budget institution over the budget forms' fixture in budget mode,
// with the cash account 201.34, the money documents 201.35 and the off-balance strict forms "А03"
// (kind of blank, blank, person; kept in quantities too) added to its chart and their entries of
// November 2025 posted into the totals. The act on 15.12.2025 shows the book balance of 201.34
// (3,800.00, equal to hledger's), with "Учитывать счет 201.35" plus the money documents (4,090.00);
// the list of strict forms gives each blank's amount and quantity, a chosen person keeping only the
// blanks in its charge; the list of money documents gives each kind's balance; an entry after the
// date counts nowhere. The book of strict forms grouped by blanks takes each blank's quantities at
// the period's start and end from the totals. With the chart before 2011 the act and the list of
// money documents take 201.04 and 201.05 instead.

#include "tBudgetFormFixture.h"

#include "reports/stockreports/uR2036RepForm.h"
#include "reports/stockreports/uR2068RepForm.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "tDocumentFixture.h"
#include "tJournalBalances.h"

#include <QCheckBox>
#include <QComboBox>

#include <cmath>
#include <limits>

using namespace tBudgetForms;

template <typename B>
class CashStocktakingBudget : public TBudgetFormSuite<B::value>
{
protected:
    QStringList FormClasses() const override
    {
        return TBudgetFormSuite<B::value>::FormClasses() << QStringLiteral("TR2068RepForm") << QStringLiteral("TR2036RepForm");
    }
    void Prepare() override { RegisterStockReports(); }

    // The money accounts of the budget chart (the mode is on) and their entries, added to the
    // world once per storage.
    void Money()
    {
        auto& w = this->World();
        if (w.Ids.contains(QStringLiteral("201.34")))
            return;
        const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), lists = QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ");
        const QString blanks = QStringLiteral("СПРАВОЧНИК.БСО"), people = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
        this->Account("201.34", 0, {kbkBook});
        this->Account("201.35", 0, {lists});
        Quantitative(this->Account("А03", 0, {lists, blanks, people}));
        this->Account("ЗБ", 0, {});
        this->Book("bk_books", lists, {{QStringLiteral("DESCR_"), QStringLiteral("Бланки трудовых книжек")}});
        this->Book("bk_receipts", lists, {{QStringLiteral("DESCR_"), QStringLiteral("Квитанции")}});
        this->Book("b_book", blanks, {{QStringLiteral("DESCR_"), QStringLiteral("Трудовая книжка")}});
        this->Book("b_insert", blanks, {{QStringLiteral("DESCR_"), QStringLiteral("Вкладыш")}});
        this->Book("b_receipt", blanks, {{QStringLiteral("DESCR_"), QStringLiteral("Квитанция")}});
        this->Book("m_ivanov", people, {{QStringLiteral("DESCR_"), QStringLiteral("Иванов И.И.")}, {QStringLiteral("OWNER_"), w.Entity}});
        this->Book("m_sidorova", people, {{QStringLiteral("DESCR_"), QStringLiteral("Сидорова А.А.")}, {QStringLiteral("OWNER_"), w.Entity}});
        this->Book("dd_stamps", lists, {{QStringLiteral("DESCR_"), QStringLiteral("Почтовые марки")}});
        this->Book("dd_tickets", lists, {{QStringLiteral("DESCR_"), QStringLiteral("Проездные билеты")}});

        const int kbk = w["kbk_inc"], books = w["bk_books"], receipts = w["bk_receipts"];
        const int ivanov = w["m_ivanov"], sidorova = w["m_sidorova"];
        auto d = [](int month, int day) { return QDate(2025, month, day); };
        // Cash: 5,000.00 in, 1,200.00 out, 777.00 after the stocktaking.
        this->Entry("c_in", d(11, 5), "201.34", {kbk}, "ЗБ", {}, 5000, QStringLiteral("К-1"));
        this->Entry("c_out", d(11, 20), "ЗБ", {}, "201.34", {kbk}, 1200, QStringLiteral("К-2"));
        this->Entry("c_late", d(12, 20), "201.34", {kbk}, "ЗБ", {}, 777, QStringLiteral("К-3"));
        // Money documents: stamps 250.00 in and 50.00 out, tickets 90.00.
        this->Entry("dd_in", d(11, 6), "201.35", {w["dd_stamps"]}, "ЗБ", {}, 250, QStringLiteral("Д-1"));
        this->Entry("dd_in2", d(11, 7), "201.35", {w["dd_tickets"]}, "ЗБ", {}, 90, QStringLiteral("Д-2"));
        this->Entry("dd_out", d(11, 8), "ЗБ", {}, "201.35", {w["dd_stamps"]}, 50, QStringLiteral("Д-3"));
        // Strict forms with their quantities: ten books and six inserts with Ivanov, two books
        // issued; forty receipts with Sidorova; fifty books after the stocktaking.
        Counted("s_books", d(11, 3), true, {books, w["b_book"], ivanov}, 100, 10);
        Counted("s_inserts", d(11, 4), true, {books, w["b_insert"], ivanov}, 30, 6);
        Counted("s_receipts", d(11, 5), true, {receipts, w["b_receipt"], sidorova}, 20, 40);
        Counted("s_issued", d(11, 10), false, {books, w["b_book"], ivanov}, 20, 2);
        Counted("s_late", d(12, 20), true, {books, w["b_book"], ivanov}, 500, 50);
    }

    // The cash and money-documents accounts of the chart before 2011 (the option "_ISIFIN05_" =
    // "1"): 201.04 and 201.05, the latter keeping the kind of money document and the document in
    // its third and fourth analytics. Added beside the new chart's accounts, once per storage.
    void OldChartMoney()
    {
        auto& w = this->World();
        if (w.Ids.contains(QStringLiteral("201.04")))
            return;
        const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), lists = QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ");
        this->Account("201.04", 0, {kbkBook});
        this->Account("201.05", 0, {kbkBook, lists, lists, lists});
        this->Book("dd_envelopes", lists, {{QStringLiteral("DESCR_"), QStringLiteral("Маркированные конверты")}});
        this->Book("dd_stamp_a", lists, {{QStringLiteral("DESCR_"), QStringLiteral("Марка 25 руб.")}});
        this->Book("dd_stamp_b", lists, {{QStringLiteral("DESCR_"), QStringLiteral("Марка 50 руб.")}});
        this->Book("dd_envelope", lists, {{QStringLiteral("DESCR_"), QStringLiteral("Конверт А5")}});
        const int kbk = w["kbk_inc"], stamps = w["dd_stamps"], envelopes = w["dd_envelopes"];
        auto d = [](int month, int day) { return QDate(2025, month, day); };
        // Cash: 3,000.00 in, 450.00 out, 99.00 after the stocktaking.
        this->Entry("o_in", d(11, 11), "201.04", {kbk}, "ЗБ", {}, 3000, QStringLiteral("О-1"));
        this->Entry("o_out", d(11, 21), "ЗБ", {}, "201.04", {kbk}, 450, QStringLiteral("О-2"));
        this->Entry("o_late", d(12, 16), "201.04", {kbk}, "ЗБ", {}, 99, QStringLiteral("О-3"));
        // Money documents, by kind in the third analytic: stamps of two values 100.00 + 60.00 less
        // 25.00 issued, envelopes 40.00; the first two analytics name other things (the kind of
        // the new chart's list, which must not be taken for the kind here).
        this->Entry("o_dd1", d(11, 12), "201.05", {kbk, w["bk_books"], stamps, w["dd_stamp_a"]}, "ЗБ", {}, 100, QStringLiteral("О-4"));
        this->Entry("o_dd2", d(11, 13), "201.05", {kbk, w["bk_books"], stamps, w["dd_stamp_b"]}, "ЗБ", {}, 60, QStringLiteral("О-5"));
        this->Entry("o_dd3", d(11, 14), "ЗБ", {}, "201.05", {kbk, w["bk_books"], stamps, w["dd_stamp_a"]}, 25, QStringLiteral("О-6"));
        this->Entry("o_dd4", d(11, 15), "201.05", {kbk, w["bk_receipts"], envelopes, w["dd_envelope"]}, "ЗБ", {}, 40, QStringLiteral("О-7"));
        this->Entry("o_dd_late", d(12, 17), "201.05", {kbk, w["bk_books"], envelopes, w["dd_envelope"]}, "ЗБ", {}, 500, QStringLiteral("О-8"));
    }

    // The account kept in quantities as well as amounts.
    void Quantitative(int account)
    {
        TDnDataSet* chart = this->Host().ChartOfAccounts()->MainDataSet;
        ASSERT_TRUE(chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), false, cds::LocateDefault));
        chart->Edit();
        chart->SetFieldValue(QStringLiteral("_QUANTITY_"), cds::Value(QStringLiteral("1")));
        EXPECT_TRUE(chart->Post());
        EXPECT_TRUE(chart->ApplyUpdates(false));
        this->Host().RefreshChartOfAccounts();
    }

    // An entry of strict forms received (debit of А03) or issued, with its quantity.
    void Counted(const char* name, const QDate& date, bool in, const QList<int>& analytics, double sum, double quantity)
    {
        auto& w = this->World();
        QVariantMap v{{QStringLiteral("DOCDATE_"), date},
                      {QStringLiteral("IDACCDT_"), in ? w["А03"] : w["ЗБ"]},
                      {QStringLiteral("IDACCCT_"), in ? w["ЗБ"] : w["А03"]},
                      {QStringLiteral("SUM_"), sum},
                      {QStringLiteral("COL_"), quantity},
                      {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                      {QStringLiteral("DOCNUM_"), QString::fromUtf8(name)},
                      {QStringLiteral("CONNECT_"), 7000 + w.Ids.size()},
                      {QStringLiteral("IDCODE_"), w["kind"]},
                      {QStringLiteral("VIDUCHDT_"), QStringLiteral("БУ")},
                      {QStringLiteral("VIDUCHCT_"), QStringLiteral("БУ")}};
        for (int i = 0; i < analytics.size(); ++i)
            v.insert(QStringLiteral("IDANL%1%2_").arg(i + 1).arg(in ? QStringLiteral("DT") : QStringLiteral("CT")), analytics[i]);
        w.Ids.insert(QString::fromUtf8(name), this->WorldEntry(v));
    }

    static constexpr qint64 kNoHledger = std::numeric_limits<qint64>::min();

    // hledger's balance (kopecks) of an account over the exported entries of the fixture's legal
    // entity at the end of 15.12.2025; kNoHledger when hledger is not installed.
    qint64 Hledger(const QString& account)
    {
        if (!tJournalBalances::Installed(QStringLiteral("hledger")))
            return kNoHledger;
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        EXPECT_FALSE(journal.isEmpty());
        tJournalBalances::TQuery q;
        q.End = QDate(2025, 12, 16);
        q.Tag = QStringLiteral("entity");
        q.Value = QString::number(this->World().Entity);
        QString error;
        qint64 sum = 0;
        for (const auto& [name, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &error))
            if (name == account)
                sum += kopecks;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sum;
    }

    // The form of a stocktaking command on 15.12.2025.
    TR2068RepForm* Form(int command)
    {
        TR2068RepForm* form = this->template Open<TR2068RepForm>(command, QString(), QStringLiteral("15.12.2025"));
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(QStringLiteral("15.12.2025"));
        form->IdleStep();
        return form;
    }
    // The act's book balance with or without the money documents; NaN when the act has no row.
    double BookBalance(TR2068RepForm* form, bool documents)
    {
        form->ctDBCheckBoxIsDD->setChecked(documents);
        EXPECT_TRUE(form->cmdGetReport->isEnabled());
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        TDnDataSet& t = *form->ReportTable;
        if (t.RecordCount() != 1)
            return std::numeric_limits<double>::quiet_NaN();
        t.First();
        return t.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    }

    // The list of money documents: each kind's balance.
    QMap<int, double> MoneyDocumentsByKind(TR2068RepForm* form)
    {
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        TDnDataSet& t = *form->ReportTable;
        QMap<int, double> byKind;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
            byKind[t.GetFieldValue(QStringLiteral("_IDDOC_")).toInt()] += t.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        return byKind;
    }
};
TYPED_TEST_SUITE(CashStocktakingBudget, Storages);

TYPED_TEST(CashStocktakingBudget, ActTakesTheCashAccountAndWithTheBoxTheMoneyDocuments)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    this->Money();
    TR2068RepForm* form = this->Form(1414);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelAcc->isVisibleTo(form));
    ASSERT_TRUE(form->ctPanelIsDD->isVisibleTo(form));
    EXPECT_EQ(form->ctDBCheckBoxIsDD->text(), QStringLiteral("Учитывать счет 201.35"));
    struct TCase
    {
        bool documents;
        double book;
    };
    for (const TCase& c : {TCase{false, 3800.0}, TCase{true, 4090.0}})
        EXPECT_DOUBLE_EQ(this->BookBalance(form, c.documents), c.book) << c.documents;

    // hledger over the exported entries: 201.34 and 201.35 at the end of the stocktaking day.
    const qint64 cash = this->Hledger(QStringLiteral("201.34"));
    if (cash != this->kNoHledger) {
        EXPECT_EQ(cash, 380000);
        EXPECT_EQ(cash + this->Hledger(QStringLiteral("201.35")), 409000);
    }
}

TYPED_TEST(CashStocktakingBudget, StrictFormsAndMoneyDocumentsListedByTheirAnalytics)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    this->Money();
    auto& w = this->World();
    TR2068RepForm* form = this->Form(1418);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ctDBComboBoxDocType->currentText(), TR2068RepForm::kStrictForms);
    auto rows = [&] {
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        return Rows(*form->ReportTable, {QStringLiteral("_DOCTYPE_"), QStringLiteral("_CODE_"), QStringLiteral("_KOL_"), QStringLiteral("_SUM_")},
                    {QStringLiteral("_KOL_")});
    };
    // Each blank's amount and quantity at the date; the fifty books after it count nowhere.
    EXPECT_EQ(Sorted(rows()), Sorted(QStringList{QStringLiteral("Бланки трудовых книжек|Трудовая книжка|8.00|80.00"),
                                                 QStringLiteral("Бланки трудовых книжек|Вкладыш|6.00|30.00"),
                                                 QStringLiteral("Квитанции|Квитанция|40.00|20.00")}));
    if (const qint64 forms = this->Hledger(QStringLiteral("А03")); forms != this->kNoHledger)
        EXPECT_EQ(forms, 13000);
    // A person keeps only the blanks in its charge.
    form->ctRefChoiceFrameMOLBSO->TakeFoundElement(w["m_sidorova"]);
    form->IdleStep();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Квитанции|Квитанция|40.00|20.00")});

    // Money documents: each kind's balance (the person let go first: the list of 201.35 tests it too).
    form->ctRefChoiceFrameMOLBSO->TakeFoundElement(0);
    form->ctDBComboBoxDocType->setCurrentIndex(1);
    form->IdleStep();
    EXPECT_EQ(this->MoneyDocumentsByKind(form), (QMap<int, double>{{w["dd_stamps"], 200.0}, {w["dd_tickets"], 90.0}}));
    if (const qint64 documents = this->Hledger(QStringLiteral("201.35")); documents != this->kNoHledger)
        EXPECT_EQ(documents, 29000);
}

// The chart before 2011 ("_ISIFIN05_" = "1"): the act takes 201.04 and, with the box, 201.05; the
// list of money documents reads 201.05 by its third and fourth analytics; the strict forms stay on
// "А03". The new chart's accounts, kept beside, count nowhere. The old chart's accounts are added
// with their entries while the program runs, after a first act that found no 201.04: the next act
// and the list made after them take them.
TYPED_TEST(CashStocktakingBudget, OldChartTakes20104And20105)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    this->Money();
    this->SetOption("_ISIFIN05_", cds::Value(QStringLiteral("1")));
    auto& w = this->World();

    if (!w.Ids.contains(QStringLiteral("201.04"))) {
        TR2068RepForm* first = this->Form(1414);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(std::isnan(this->BookBalance(first, false)));   // no 201.04 yet: an empty act
        tReports::CloseReportWindows();
        this->OldChartMoney();
    }
    TR2068RepForm* act = this->Form(1414);
    ASSERT_NE(act, nullptr);
    ASSERT_TRUE(act->ctPanelIsDD->isVisibleTo(act));
    EXPECT_EQ(act->ctDBCheckBoxIsDD->text(), QStringLiteral("Учитывать счет 201.05"));
    struct TCase
    {
        bool documents;
        double book;
    };
    // 3000 - 450; with the documents 100 + 60 - 25 + 40 more; the entries after the date left out.
    for (const TCase& c : {TCase{false, 2550.0}, TCase{true, 2725.0}})
        EXPECT_DOUBLE_EQ(this->BookBalance(act, c.documents), c.book) << c.documents;
    const qint64 cash = this->Hledger(QStringLiteral("201.04"));
    if (cash != this->kNoHledger) {
        EXPECT_EQ(cash, 255000);
        EXPECT_EQ(cash + this->Hledger(QStringLiteral("201.05")), 272500);
    }
    tReports::CloseReportWindows();

    TR2068RepForm* list = this->Form(1418);
    ASSERT_NE(list, nullptr);
    // The parameter record keeps the kind chosen last: strict forms first.
    list->ctDBComboBoxDocType->setCurrentIndex(0);
    list->ctRefChoiceFrameMOLBSO->TakeFoundElement(0);
    list->IdleStep();
    ASSERT_EQ(list->ctDBComboBoxDocType->currentText(), TR2068RepForm::kStrictForms);
    list->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(Sorted(Rows(*list->ReportTable, {QStringLiteral("_DOCTYPE_"), QStringLiteral("_CODE_"), QStringLiteral("_KOL_"), QStringLiteral("_SUM_")},
                          {QStringLiteral("_KOL_")})),
              Sorted(QStringList{QStringLiteral("Бланки трудовых книжек|Трудовая книжка|8.00|80.00"),
                                 QStringLiteral("Бланки трудовых книжек|Вкладыш|6.00|30.00"),
                                 QStringLiteral("Квитанции|Квитанция|40.00|20.00")}));
    list->ctDBComboBoxDocType->setCurrentIndex(1);
    list->IdleStep();
    // Stamps 100 + 60 - 25 by the third analytic, whatever the first two hold; envelopes 40.
    EXPECT_EQ(this->MoneyDocumentsByKind(list), (QMap<int, double>{{w["dd_stamps"], 135.0}, {w["dd_envelopes"], 40.0}}));
    if (const qint64 documents = this->Hledger(QStringLiteral("201.05")); documents != this->kNoHledger)
        EXPECT_EQ(documents, 17500);
}

// The book of strict forms grouped by blanks over the same accounts: each blank's quantity at the
// period's start and end from the totals of "А03", blanks without documents in the period included;
// a chosen kind keeps its own blanks.
TYPED_TEST(CashStocktakingBudget, BookGroupedByBlanksTakesTheQuantityBalances)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    this->Money();
    auto& w = this->World();
    struct TCase
    {
        const char* begin;
        const char* end;
        int kind;
        QStringList rows;   // kind|blank's id|row type|comment|quantity
    };
    const QString books = QStringLiteral("Бланки трудовых книжек"), receipts = QStringLiteral("Квитанции");
    const QString book = QString::number(w["b_book"]), insert = QString::number(w["b_insert"]), receipt = QString::number(w["b_receipt"]);
    const TCase cases[] = {
        // November: nothing before, the blanks received and issued by the end.
        {"01.11.2025", "30.11.2025", 0,
         {books + QStringLiteral("|") + book + QStringLiteral("|0|Остаток на 01.11.2025|0.000"), books + QStringLiteral("|") + book + QStringLiteral("|2|Итог на 30.11.2025|8.000"),
          books + QStringLiteral("|") + insert + QStringLiteral("|0|Остаток на 01.11.2025|0.000"), books + QStringLiteral("|") + insert + QStringLiteral("|2|Итог на 30.11.2025|6.000"),
          receipts + QStringLiteral("|") + receipt + QStringLiteral("|0|Остаток на 01.11.2025|0.000"), receipts + QStringLiteral("|") + receipt + QStringLiteral("|2|Итог на 30.11.2025|40.000")}},
        // Early December: no movement, the balances carried; the books received later do not count.
        {"01.12.2025", "15.12.2025", 0,
         {books + QStringLiteral("|") + book + QStringLiteral("|0|Остаток на 01.12.2025|8.000"), books + QStringLiteral("|") + book + QStringLiteral("|2|Итог на 15.12.2025|8.000"),
          books + QStringLiteral("|") + insert + QStringLiteral("|0|Остаток на 01.12.2025|6.000"), books + QStringLiteral("|") + insert + QStringLiteral("|2|Итог на 15.12.2025|6.000"),
          receipts + QStringLiteral("|") + receipt + QStringLiteral("|0|Остаток на 01.12.2025|40.000"), receipts + QStringLiteral("|") + receipt + QStringLiteral("|2|Итог на 15.12.2025|40.000")}},
        // The whole of December with the receipts' kind chosen.
        {"01.12.2025", "31.12.2025", w["bk_receipts"],
         {receipts + QStringLiteral("|") + receipt + QStringLiteral("|0|Остаток на 01.12.2025|40.000"), receipts + QStringLiteral("|") + receipt + QStringLiteral("|2|Итог на 31.12.2025|40.000")}},
    };
    for (const TCase& c : cases) {
        TR2036RepForm* form = this->template Open<TR2036RepForm>(402, QString::fromLatin1(c.begin), QString::fromLatin1(c.end));
        ASSERT_NE(form, nullptr);
        form->ctRefChoiceFrameAcc->TakeFoundElement(w["А03"]);
        form->ctRefChoiceFrameVidBSO->TakeFoundElement(c.kind);
        form->ctDBCheckBoxIsGroup->setChecked(true);
        form->IdleStep();
        ASSERT_TRUE(form->cmdGetReport->isEnabled()) << c.begin;
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList()) << c.begin;
        const QStringList rows = Rows(*form->ReportTable, {QStringLiteral("_VIDBSO_"), QStringLiteral("_IDBSO_"), QStringLiteral("_TYPE_"),
                                                           QStringLiteral("_COMMENT_"), QStringLiteral("_DTCOL_")});
        EXPECT_EQ(Sorted(rows), Sorted(c.rows)) << c.begin << "-" << c.end;
        tReports::CloseReportWindows();
    }
}

// An account added under the act's cash account while the program runs, after an act was made,
// with an entry posted on it: the next act counts its balance, whether made again in the same
// window or in a new one.
TYPED_TEST(CashStocktakingBudget, AccountAddedAfterAnActCountsInTheNext)
{
    this->Money();
    const int cash = this->Account("ТК", 0, {}, true);
    this->Account("ТК.1", cash, {});
    auto d = [](int day) { return QDate(2025, 11, day); };
    this->Entry("tk_in", d(3), "ТК.1", {}, "ЗБ", {}, 1000, QStringLiteral("Т-1"));

    TR2068RepForm* form = this->Form(1414);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->ctPanelAcc->isVisibleTo(form));
    form->ctRefChoiceFrameAcc->TakeFoundElement(cash);
    form->IdleStep();
    EXPECT_DOUBLE_EQ(this->BookBalance(form, false), 1000.0);

    this->Account("ТК.2", cash, {});
    this->Entry("tk2_in", d(4), "ТК.2", {}, "ЗБ", {}, 250, QStringLiteral("Т-2"));
    this->Entry("tk2_out", d(5), "ЗБ", {}, "ТК.2", {}, 50, QStringLiteral("Т-3"));
    EXPECT_DOUBLE_EQ(this->BookBalance(form, false), 1200.0);
    tReports::CloseReportWindows();

    TR2068RepForm* again = this->Form(1414);
    ASSERT_NE(again, nullptr);
    again->ctRefChoiceFrameAcc->TakeFoundElement(cash);
    again->IdleStep();
    EXPECT_DOUBLE_EQ(this->BookBalance(again, false), 1200.0);
}
