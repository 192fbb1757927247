/*
 * Builds a small, fully known set of tax-accounting data and gives tests the means to open a
 * register form over it and compare its result with independent figures. Build fills one world per
 * storage kind in a fixed order, because later rows refer to earlier ones by ids kept under short
 * names in the world's map: accounts and books first, then entries, then asset cards with their
 * history. Tests take those ids from the same map, open a form through Open, and run it to the end
 * or break it through ExpectBroken. The free functions then read the outcome from three sides: the
 * report table, the built sheet and hledger's balances over the exported journal. Amounts are
 * compared in whole kopecks.
 */
#pragma once
// What the tests of the tax-register forms share: the documents configuration of a storage kind
// with the program's templates (the print tests' suite), tax accounting switched on, the tax
// chart's accounts the registers name that the seeded chart lacks ("НПВ", "Н97.01", "Н97.02"),
// the books of tax accounting (conditions of receipt and disposal, expense-kind groups, kinds of
// other income and expense, cost items) and the entries of February 2025 of one legal entity
// written into the journal of entries and posted into the totals, once per storage; the forms
// opened by their menu commands; the rows of a computed report table; hledger over the entries.

#include "tFormWorld.h"
#include "tReportRows.h"
#include "tStockSheets.h"
#include "reports/fill/tOpenedForm.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/budgetreports/uBudgetReportsRegistration.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

namespace tTaxForms {

using tReports::ExportJournal;
using tReports::Rows;
using tReports::Sorted;

using TTaxWorld = tFormWorld::TWorld;
// Has no definition here because it serves only as a template argument: it makes this
// instantiation of the world suite a type of its own, apart from those with other tags.
struct TTaxTag;

// The base depends on Dbf, so its members are invisible to plain lookup: World and Book are
// brought in by using-declarations, and other inherited calls need "this->".
template <bool Dbf>
class TTaxFormSuite : public tFormWorld::TWorldSuite<Dbf, TTaxTag>
{
protected:
    using tFormWorld::TWorldSuite<Dbf, TTaxTag>::World;
    using tFormWorld::TWorldSuite<Dbf, TTaxTag>::Book;

    QStringList FormClasses() const override
    {
        return {QStringLiteral("TR7001RepForm"), QStringLiteral("TR7002RepForm"), QStringLiteral("TR7003RepForm"), QStringLiteral("TR8000RepForm")};
    }
    void Prepare() override { this->SetOption("_ISNU_", cds::Value(QStringLiteral("1"))); }

    // An entry of the fixture's entity posted into the totals: its date, sides (account code and
    // analytics), amount, quantity, text, number, document and the accounting kinds of its sides.
    int Entry(const char* name, const QDate& date, const QString& debit, QList<int> dtAnl, const QString& credit,
              QList<int> ctAnl, double sum, double col, const QString& descr, const QString& number, int document,
              const QString& kindDt = QStringLiteral("НУ"), const QString& kindCt = QStringLiteral("НУ"))
    {
        // The document kind comes from the id stored under "kind", so Build has to store it before
        // the first call. Cash and wage entries carry the same document kind as the receipts.
        QVariantMap v{{QStringLiteral("DOCDATE_"), date},
                      {QStringLiteral("IDACCDT_"), AccountIdByCode(debit)},
                      {QStringLiteral("IDACCCT_"), AccountIdByCode(credit)},
                      {QStringLiteral("SUM_"), sum},
                      {QStringLiteral("COL_"), col},
                      {QStringLiteral("DESCR_"), descr},
                      {QStringLiteral("DOCNUM_"), number},
                      {QStringLiteral("CONNECT_"), document},
                      {QStringLiteral("IDCODE_"), World()["kind"]},
                      {QStringLiteral("VIDUCHDT_"), kindDt},
                      {QStringLiteral("VIDUCHCT_"), kindCt}};
        // A code missing from the chart gives id 0. The check reports the code and goes on, so a
        // misspelt account shows up here by name rather than later as a wrong total.
        EXPECT_NE(v.value(QStringLiteral("IDACCDT_")).toInt(), 0) << debit.toStdString();
        EXPECT_NE(v.value(QStringLiteral("IDACCCT_")).toInt(), 0) << credit.toStdString();
        // The place in the list decides the field: element 0 goes to IDANL1DT_, element 1 to
        // IDANL2DT_. A skipped analytic therefore needs a 0 to hold its place: {kag, 0, u_buy}
        // leaves the second one zero and puts the condition in the third.
        for (int i = 0; i < dtAnl.size(); ++i)
            v.insert(QStringLiteral("IDANL%1DT_").arg(i + 1), dtAnl[i]);
        // The credit side is numbered in the same way, on its own. An empty list adds no analytic
        // fields at all.
        for (int i = 0; i < ctAnl.size(); ++i)
            v.insert(QStringLiteral("IDANL%1CT_").arg(i + 1), ctAnl[i]);
        const int id = this->PostedEntry(v);
        // Entries share one map with the books and cards, so a name must be unique among all of
        // them. The "e_", "c_", "w_", "p_" and "i_" prefixes help to keep them apart.
        World().Ids.insert(QString::fromUtf8(name), id);
        return id;
    }

    // An account of the tax chart the fixture adds: its sides keep their accounting kind when a
    // document's posting makes an entry of it (the chart's flag of tax-accounting accounts).
    int TaxChartAccount(const QString& code, int parent, const QString& firstBook, const QString& secondBook, const QString& activity,
                        const QStringList& moreBooks = {})
    {
        // The tax flag is not among ChartAccount's arguments, so the account is created first and
        // then changed through the host's own chart data set.
        const int id = this->ChartAccount(code, false, parent, QString(), firstBook, secondBook, activity, moreBooks);
        TDnDataSet* chart = this->Host().ChartOfAccounts()->MainDataSet;
        // Edit works on the current record, so the cursor has to stand on the new account before
        // the flag is written.
        EXPECT_TRUE(chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault)) << code.toStdString();
        chart->Edit();
        chart->SetFieldValue(QStringLiteral("_NBNU_"), cds::Value(QStringLiteral("1")));
        // Post only completes the change in the client data set; ApplyUpdates is what passes it on
        // to the storage, so the two must stay in this order.
        EXPECT_TRUE(chart->Post());
        EXPECT_TRUE(chart->ApplyUpdates(false));
        // Comes last, so that the refreshed chart already includes the flag.
        this->Host().RefreshChartOfAccounts();
        return id;
    }

    void Build() override;

public:
    // The form a menu command opens, over the fixture's entity and the period given.
    template <typename TForm>
    TForm* Open(int command, const QString& begin = QStringLiteral("01.02.2025"), const QString& end = QStringLiteral("28.02.2025"))
    {
        // The command runs inside OpenedForm, which hands back the form it opened as TForm. The
        // result can be null, and callers have to check it before use.
        TForm* form = OpenedForm<TForm>([command] { RunTaxRegisterByNumber(nullptr, command, QStringLiteral("Регистр ") + QString::number(command)); });
        if (!form)
            return nullptr;
        // The period is typed in as text, day first. The defaults cover February 2025 only, so a
        // test of the March insurance and wage entries has to pass its own dates.
        form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(World().Entity);
        return form;
    }

    // A run of the form's register broken by Ctrl+C at its first step of progress: nothing is
    // built, and the table holds at most the rows written before the first step (by default the
    // one being written).
    template <typename TForm>
    void ExpectBroken(TForm* form, int rowsLeft = 1)
    {
        // A fatal check leaves only this function, which must return void for that; the calling
        // test goes on.
        ASSERT_NE(form, nullptr);
        auto& host = this->Host();
        // The hook stands in for the user: the first progress text on panel 1 triggers the break
        // command. The test of Broken keeps later progress texts from triggering it again.
        host.StatusPanelHook = [&](int panel, const QString& text) {
            if (panel == 1 && text.startsWith(QStringLiteral("Отчет - ")) && !form->Broken)
                form->cmdIsBreak->trigger();
        };
        // The checks below rely on the run finishing inside trigger(), with the hook called on the
        // way.
        form->cmdGetReport->trigger();
        // The lambda holds references to this function's parameters, so it must be removed before
        // the function returns; otherwise a later status text would call it with dangling
        // references.
        host.StatusPanelHook = nullptr;
        EXPECT_TRUE(form->Broken);
        EXPECT_TRUE(form->Report->LastEditor.isNull());
        EXPECT_LE(form->ReportTable->RecordCount(), rowsLeft);
    }
};


// The steps depend on one another: a row that refers to another takes its id from the map, so the
// row referred to must be added first. A failed ASSERT leaves the method at once, and the data
// after it is then not built.
template <bool Dbf>
void TTaxFormSuite<Dbf>::Build()
{
    TTaxWorld& w = World();
    auto& ids = w.Ids;
    {
        // The id is looked up by kind in the seeded book of document kinds, since ids are assigned
        // by the storage and cannot be written as constants.
        TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
        ASSERT_TRUE(kinds.Open());
        ASSERT_TRUE(kinds.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ")), true, cds::LocateDefault));
        ids.insert(QStringLiteral("kind"), RefIdOf(kinds.GetFieldValue(QStringLiteral("_ID_"))));
    }
    // The tax chart's accounts the registers name that the seeded chart lacks.
    ids.insert(QStringLiteral("НПВ"), this->TaxChartAccount(QStringLiteral("НПВ"), 0, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                                            QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("3"),
                                                            {QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ")}));
    // The parent must already be in the chart, because both deferred-expense accounts below are
    // attached to it by id.
    const int n97 = AccountIdByCode(QStringLiteral("Н97"));
    // Wages put to deferred expenses keep the kind of accrual as their third analytic.
    this->TaxChartAccount(QStringLiteral("Н97.01"), n97, QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),
                          QStringLiteral("1"), {QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ")});
    // Has only two analytics, the deferred expense and the employee, so entries on it pass lists
    // such as {rbp2, emp}.
    this->TaxChartAccount(QStringLiteral("Н97.02"), n97, QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),
                          QStringLiteral("1"));

    const QString conditions = QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ");
    // These three conditions become the third analytic of "НПВ". They are what tells apart entries
    // that otherwise have the same two accounts, such as e_ret and e_out.
    Book("u_buy", conditions, {{QStringLiteral("KIND_"), QStringLiteral("ПРИОБРЕТЕНИЕ_ЗА_ПЛАТУ")}, {QStringLiteral("DESCR_"), QStringLiteral("Приобретение за плату")}});
    Book("u_unfit", conditions, {{QStringLiteral("KIND_"), QStringLiteral("СПИСАНИЕ_ИМУЩЕСТВА_ЗА_НЕПРИГОДНОСТЬЮ")}, {QStringLiteral("DESCR_"), QStringLiteral("Списание за непригодностью")}});
    Book("u_loan", conditions, {{QStringLiteral("KIND_"), QStringLiteral("ПО_ДОГОВОРУ_ЗАЙМА")}, {QStringLiteral("DESCR_"), QStringLiteral("По договору займа")}});
    const QString groups = QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ");
    {
        // The groups a new configuration is seeded with, and two of the fixture's own.
        TDnDataSet seeded(nullptr, groups);
        // Groups that already exist are found by kind instead of being added, so the book does not
        // get a second group of the same kind.
        ASSERT_TRUE(seeded.Open());
        for (const auto& [name, kind] : {std::pair{"g_tr", "ТРАНСПОРТНЫЕ_РАСХОДЫ"}, std::pair{"g_w", "ОПЛАТА_ТРУДА"}}) {
            ASSERT_TRUE(seeded.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QString::fromUtf8(kind)), true, cds::LocateDefault));
            ids.insert(QString::fromUtf8(name), RefIdOf(seeded.GetFieldValue(QStringLiteral("_ID_"))));
        }
    }
    Book("g_mat", groups, {{QStringLiteral("KIND_"), QStringLiteral("МАТЕРИАЛЬНЫЕ_РАСХОДЫ")}, {QStringLiteral("DESCR_"), QStringLiteral("Материальные расходы")}});
    // No cost item added here points to this group, so none of the entries can bring an amount to
    // it.
    Book("g_empty", groups, {{QStringLiteral("KIND_"), QStringLiteral("НАЛОГИ_И_СБОРЫ")}, {QStringLiteral("DESCR_"), QStringLiteral("Налоги и сборы")}});
    const QString items = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
    // A cost entry reaches its expense group in two steps: the entry's analytic names a cost item,
    // and IDVIDRASH_ of the item names the group. For example, w_tr carries cs_tr, which leads to
    // the transport group, so the groups must have ids by now.
    Book("cs_tr", items, {{QStringLiteral("DESCR_"), QStringLiteral("Доставка")}, {QStringLiteral("IDVIDRASH_"), ids["g_tr"]}});
    Book("cs_mat", items, {{QStringLiteral("DESCR_"), QStringLiteral("Сырье")}, {QStringLiteral("IDVIDRASH_"), ids["g_mat"]}});
    Book("cs_w", items, {{QStringLiteral("DESCR_"), QStringLiteral("Зарплата")}, {QStringLiteral("IDVIDRASH_"), ids["g_w"]}});
    const QString otherKinds = QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ");
    Book("k_nma", otherKinds, {{QStringLiteral("KIND_"), QStringLiteral("ДИР_ОТ_ВЫБЫТИЯ_НМА")}, {QStringLiteral("DESCR_"), QStringLiteral("Выбытие НМА")}});
    Book("k_x", otherKinds, {{QStringLiteral("KIND_"), QStringLiteral("ШТРАФЫ_ПОЛУЧЕННЫЕ")}, {QStringLiteral("DESCR_"), QStringLiteral("Штрафы полученные")}});
    const QString other = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ");
    // The kind of income is also one step away from the entry. c_nma and c_fine use the same
    // accounts, 51 and 91.01, and only the item's IDVPDR_ separates the 200 from the 100.
    Book("pdr_nma", other, {{QStringLiteral("DESCR_"), QStringLiteral("Продажа НМА")}, {QStringLiteral("IDVPDR_"), ids["k_nma"]}});
    Book("pdr_x", other, {{QStringLiteral("DESCR_"), QStringLiteral("Штраф")}, {QStringLiteral("IDVPDR_"), ids["k_x"]}});
    Book("kag", QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик")}, {QStringLiteral("CODE_"), QStringLiteral("П-1")}});
    // The contract belongs to the counterparty through OWNER_, so "kag" has to be added first.
    Book("dog", QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Договор 7")}, {QStringLiteral("OWNER_"), ids["kag"]}});
    Book("mat", QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Краска")}, {QStringLiteral("CODE_"), QStringLiteral("К-9")}});
    Book("emp", QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Иванов Петр")}, {QStringLiteral("CODE_"), QStringLiteral("77")}});

    const QString npv = QStringLiteral("НПВ"), m10 = QStringLiteral("Н10.01");
    const int kag = ids["kag"], dog = ids["dog"], mat = ids["mat"], emp = ids["emp"];
    auto d = [](int day) { return QDate(2025, 2, day); };
    // Property: two receipts (one of another condition), a return, an empty one, one of ordinary
    // accounting only; disposals on "НПВ" and on the account of a condition, one without quantity.
    Entry("e_in", d(3), m10, {mat}, npv, {kag, dog, ids["u_buy"]}, 100, 2, QStringLiteral("Поступление"), QStringLiteral("М-1"), 9001);
    // Mirrors the receipt: "НПВ" is now debited and the material credited. The contract is left at
    // 0, so a register has to cope with a counterparty without one.
    Entry("e_ret", d(10), npv, {kag, 0, ids["u_buy"]}, m10, {mat}, 40, 1, QStringLiteral("Возврат"), QStringLiteral("В-1"), 9002);
    // Neither sum nor quantity: it matches the accounts and condition of e_in, so only its zero
    // amounts set it apart.
    Entry("e_zero", d(11), m10, {mat}, npv, {kag, dog, ids["u_buy"]}, 0, 0, QStringLiteral("Пусто"), QStringLiteral("М-2"), 9003);
    Entry("e_loan", d(12), m10, {mat}, npv, {kag, dog, ids["u_loan"]}, 70, 1, QStringLiteral("Заем"), QStringLiteral("М-3"), 9004);
    // Differs from e_in in the accounting kind of both sides. Tax receipts on Н10.01 from "НПВ"
    // come to 100 + 0 + 70 = 170; if this entry slipped in, the total would be 1169, which is hard
    // to miss.
    Entry("e_bu", d(13), m10, {mat}, npv, {kag, dog, ids["u_buy"]}, 999, 9, QStringLiteral("Только БУ"), QStringLiteral("М-4"), 9005,
          QStringLiteral("БУ"), QStringLiteral("БУ"));
    // Same accounts as the return e_ret, but with the condition of write-off, so the accounts
    // alone cannot decide which of the two is a disposal.
    Entry("e_out", d(15), npv, {kag, dog, ids["u_unfit"]}, m10, {mat}, 30, 1, QStringLiteral("Выбытие"), QStringLiteral("Р-1"), 9006);
    // Carries no analytics on the debit side: here the account itself has to tell the reason of
    // the disposal.
    Entry("e_unfit", d(16), QStringLiteral("Н99.01"), {}, m10, {mat}, 25, 1, QStringLiteral("Списание"), QStringLiteral("Р-2"), 9007);
    // A sum without quantity, so a price cannot be had by dividing. With e_out and e_unfit the
    // disposals make 30 + 25 + 15 = 70.
    Entry("e_unfit0", d(17), QStringLiteral("Н99.01"), {}, m10, {mat}, 15, 0, QStringLiteral("Списание суммы"), QStringLiteral("Р-3"), 9008);
    // Cash: bookkeeping entries of the cash accounts.
    const QString bu = QStringLiteral("БУ");
    // The codes of ordinary accounts start with a space, which is part of the code and must be
    // kept for the lookup. Debits of 50.01 in February are 500 + 300 + 20 + 10 = 830, against 80
    // on the credit side.
    Entry("c_pay", d(5), QStringLiteral(" 50.01"), {}, QStringLiteral(" 62.01"), {kag, dog}, 500, 0, QStringLiteral("Оплата"), QStringLiteral("ПКО-1"), 9101, bu, bu);
    // Money moved from bank to cash, with no analytics on either side. It takes from 51 the same
    // 300 that c_nma and c_fine bring in.
    Entry("c_move", d(6), QStringLiteral(" 50.01"), {}, QStringLiteral(" 51"), {}, 300, 0, QStringLiteral("Из банка"), QStringLiteral("ПКО-2"), 9102, bu, bu);
    Entry("c_nma", d(7), QStringLiteral(" 51"), {}, QStringLiteral(" 91.01"), {ids["pdr_nma"]}, 200, 0, QStringLiteral("Продажа"), QStringLiteral("В-5"), 9103, bu, bu);
    Entry("c_fine", d(8), QStringLiteral(" 51"), {}, QStringLiteral(" 91.01"), {ids["pdr_x"]}, 100, 0, QStringLiteral("Штраф"), QStringLiteral("В-6"), 9104, bu, bu);
    Entry("c_back", d(9), QStringLiteral(" 50.01"), {}, QStringLiteral(" 71.01"), {emp}, 20, 0, QStringLiteral("Возврат подотчета"), QStringLiteral("ПКО-3"), 9105, bu, bu);
    Entry("c_misc", d(9), QStringLiteral(" 50.01"), {}, QStringLiteral(" 76.05"), {kag, dog}, 10, 0, QStringLiteral("Прочее"), QStringLiteral("ПКО-4"), 9106, bu, bu);
    Entry("c_ins", d(14), QStringLiteral(" 76.01"), {kag, dog}, QStringLiteral(" 50.01"), {}, 80, 0, QStringLiteral("Страховка"), QStringLiteral("РКО-1"), 9107, bu, bu);
    // Wages and direct costs: tax entries.
    Entry("w_tr", d(20), QStringLiteral("Н44.01"), {ids["cs_tr"]}, QStringLiteral("Н70"), {emp}, 1000, 0, QStringLiteral("Зарплата водителя"), QStringLiteral("З-1"), 9201);
    // Shares document 9201 and its number with w_tr, so one document gives two entries, one to a
    // transport item and one to a material item, 3000 in all on the credit of Н70.
    Entry("w_ind", d(20), QStringLiteral("Н26.02"), {ids["cs_mat"]}, QStringLiteral("Н70"), {emp}, 2000, 0, QStringLiteral("Зарплата конторы"), QStringLiteral("З-1"), 9201);
    Entry("w_rbp", d(21), QStringLiteral("Н97.01"), {}, QStringLiteral("Н70"), {emp}, 50, 0, QStringLiteral("Отпускные впрок"), QStringLiteral("З-2"), 9202);
    // Added only now because the next entry is the first to need it.
    Book("acc_vac", QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ"), {{QStringLiteral("DESCR_"), QStringLiteral("Оплата отпусков")}});
    // The leading 0 holds the place of the deferred expense, so that the employee comes second and
    // the kind of accrual third, in the order of the books given to Н97.01.
    Entry("w_dir", d(28), QStringLiteral("Н20.01"), {ids["cs_w"]}, QStringLiteral("Н97.01"), {0, emp, ids["acc_vac"]}, 60, 0, QStringLiteral("Отпускные"), QStringLiteral("З-3"), 9203);
    // Also credits Н10.01, like the disposals above, but into production. Together with p_gen it
    // brings the account's tax credits in February to 40 + 70 + 400 + 90 = 600.
    Entry("p_mat", d(22), QStringLiteral("Н20.01"), {ids["cs_mat"]}, m10, {mat}, 400, 0, QStringLiteral("Сырье в производство"), QStringLiteral("Т-1"), 9301);
    // Moves cost between two cost accounts, with the same item on both sides. It makes Н20.01's
    // debits for February 60 + 400 + 150 = 610.
    Entry("p_dist", d(27), QStringLiteral("Н20.01"), {ids["cs_tr"]}, QStringLiteral("Н25.01"), {ids["cs_tr"]}, 150, 0, QStringLiteral("Распределение"), QStringLiteral("Т-2"), 9302);
    Entry("p_gen", d(23), QStringLiteral("Н25.01"), {ids["cs_mat"]}, m10, {mat}, 90, 0, QStringLiteral("Сырье цеху"), QStringLiteral("Т-3"), 9303);

    // A fixed asset and an intangible asset with their cards and tax history.
    const QString assets = QStringLiteral("СПРАВОЧНИК.ОС");
    // Both assets lie in one book and differ by TYPENFA_, which the cards repeat.
    Book("os", assets, {{QStringLiteral("DESCR_"), QStringLiteral("Станок")}, {QStringLiteral("CODE_"), QStringLiteral("ОС-7")}, {QStringLiteral("TYPENFA_"), QStringLiteral("ОС")}});
    Book("nma", assets, {{QStringLiteral("DESCR_"), QStringLiteral("Программа")}, {QStringLiteral("CODE_"), QStringLiteral("НМА-3")}, {QStringLiteral("TYPENFA_"), QStringLiteral("НМА")}});
    const QString cards = QStringLiteral("РЕГИСТР.ОС");
    // AddRow returns the id but takes no name, so the id is stored by hand. The history rows below
    // refer to the card through it, not to the asset.
    ids.insert(QStringLiteral("card_os"), this->Host().AddRow(cards, {{QStringLiteral("IDNOM_"), ids["os"]}, {QStringLiteral("IDURL_"), w.Entity},
        {QStringLiteral("TYPENFA_"), QStringLiteral("ОС")}, {QStringLiteral("DOCDATE0_"), QDate(2024, 12, 20)}, {QStringLiteral("DOCDATE1_"), QDate(2024, 12, 25)},
        {QStringLiteral("CONDITION_"), QStringLiteral("1")}}));
    // DOCDATE5_ falls on 31 March 2025, the date of the asset's last history row.
    ids.insert(QStringLiteral("card_nma"), this->Host().AddRow(cards, {{QStringLiteral("IDNOM_"), ids["nma"]}, {QStringLiteral("IDURL_"), w.Entity},
        {QStringLiteral("TYPENFA_"), QStringLiteral("НМА")}, {QStringLiteral("DOCDATE0_"), QDate(2024, 11, 5)}, {QStringLiteral("DOCDATE1_"), QDate(2024, 11, 10)},
        {QStringLiteral("CONDITION_"), QStringLiteral("5")}, {QStringLiteral("DOCDATE5_"), QDate(2025, 3, 31)}, {QStringLiteral("DOCCODE5_"), QStringLiteral("АКТ-9")},
        {QStringLiteral("NAMSPOSOB_"), QStringLiteral("1")}, {QStringLiteral("NSPECKF_"), QStringLiteral("1.5")}}));
    const int direct = AccountIdByCode(QStringLiteral("Н20.01")), indirect = AccountIdByCode(QStringLiteral("Н26.02"));
    // Writes one history row. The amounts are stored as passed, with nothing worked out, and are
    // running figures: 2000 in January and 4000 in February mean 2000 for the second month.
    auto state = [&](int card, const QDate& date, const char* number, int document, double bs, double am, const char* coefficient,
                     bool excluded, int account) {
        // The time is the same in all rows, so their order within a card rests on the date; keep
        // the dates of one card distinct. Without a cost account the analytic is set to 0 as well.
        QVariantMap v{{QStringLiteral("CONNECT_"), card}, {QStringLiteral("DOCDATE_"), date}, {QStringLiteral("DOCTIME_"), QStringLiteral("12:00:00")},
                      {QStringLiteral("DOCNUM_"), QString::fromUtf8(number)}, {QStringLiteral("IDDOC_"), document},
                      {QStringLiteral("SUMNUBS_"), bs}, {QStringLiteral("SUMNUAM_"), am}, {QStringLiteral("NSPECKF_"), QString::fromUtf8(coefficient)},
                      {QStringLiteral("ISNONAMOR_"), excluded ? QStringLiteral("1") : QStringLiteral("0")},
                      {QStringLiteral("IDACCNZT_"), account}, {QStringLiteral("IDANL1NZT_"), account == 0 ? 0 : ids["cs_mat"]},
                      {QStringLiteral("IDURL_"), w.Entity}};
        // Rows of the intangible asset carry extra fields, and DOCDATE1_ repeats the date on its
        // card. 36000 / 36 = 1000, which is the step between its January, February and March
        // figures.
        if (card == ids["card_nma"]) {
            v.insert(QStringLiteral("DOCDATE1_"), QDate(2024, 11, 10));
            v.insert(QStringLiteral("NSROKPI_"), 36);
            v.insert(QStringLiteral("TYPENFA_"), QStringLiteral("НМА"));
        }
        EXPECT_GT(this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), v), 0);
    };
    const int os = ids["card_os"], nma = ids["card_nma"];
    state(os, QDate(2024, 12, 20), "ОС-1", 9401, 120000, 0, "", false, direct);
    state(os, QDate(2025, 1, 31), "А-1", 9402, 120000, 2000, "", false, direct);
    // Two things change at once from this row on: the coefficient becomes "2" and the cost account
    // goes from Н20.01 to Н26.02.
    state(os, QDate(2025, 2, 28), "А-2", 9403, 120000, 4000, "2", false, indirect);
    // Raises the first amount by 30000 while the second stays at 4000, so this row is a change of
    // value only.
    state(os, QDate(2025, 3, 10), "М-1", 9404, 150000, 4000, "2", false, indirect);
    // The exclusion flag is set here and cleared by the row of 20 April. In between there is no
    // month-end row for March, and the second amount stays at 4000.
    state(os, QDate(2025, 3, 15), "К-1", 9405, 150000, 4000, "2", true, indirect);
    state(os, QDate(2025, 4, 20), "К-2", 9406, 150000, 4000, "2", false, indirect);
    // The second amount grows again after the pause, by 2500 here and by 2500 in May.
    state(os, QDate(2025, 4, 30), "А-4", 9407, 150000, 6500, "2", false, indirect);
    state(os, QDate(2025, 5, 31), "А-5", 9408, 150000, 9000, "2", false, indirect);
    // Account 0 means the asset's rows name no cost account, unlike those of the machine.
    state(nma, QDate(2024, 11, 10), "НМА-1", 9501, 36000, 0, "", false, 0);
    state(nma, QDate(2025, 1, 31), "А-1", 9502, 36000, 2000, "", false, 0);
    state(nma, QDate(2025, 2, 28), "А-2", 9503, 36000, 3000, "1.5", false, 0);
    state(nma, QDate(2025, 3, 31), "А-3", 9504, 36000, 4000, "1.5", false, 0);

    // March: voluntary insurance of the employee (contracts of kinds 2 and 4 paid and written off to
    // a cost account, a premium credited back), wages into production and a deferred wage of kind 1.
    Book("cs_ins2", items, {{QStringLiteral("DESCR_"), QStringLiteral("Страхование жизни")},
                            {QStringLiteral("IDVIDRASH_"), [&] {
                                 // The lambda is called on the spot, so the group's id is found
                                 // while the item's fields are being listed. The group must come
                                 // from the seeded book, as Build adds none of this kind.
                                 TDnDataSet g(nullptr, groups);
                                 g.Open();
                                 g.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ")), true, cds::LocateDefault);
                                 return RefIdOf(g.GetFieldValue(QStringLiteral("_ID_")));
                             }()}});
    Book("cs_ins4", items, {{QStringLiteral("DESCR_"), QStringLiteral("Страхование от несчастных случаев")},
                            {QStringLiteral("IDVIDRASH_"), [&] {
                                 TDnDataSet g(nullptr, groups);
                                 g.Open();
                                 g.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ДОБР_ЛИЧ_СТРАХ_НА_СЛ_СМЕРТИ_ИЛИ_УТР_ТРУД")), true, cds::LocateDefault);
                                 return RefIdOf(g.GetFieldValue(QStringLiteral("_ID_")));
                             }()}});
    const QString deferred = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
    // Runs through the whole of 2025, so it is in force before and after March; the 12000 paid for
    // it gives 1000 a month, the sum of i_off2.
    Book("rbp2", deferred, {{QStringLiteral("DESCR_"), QStringLiteral("Полис жизни")}, {QStringLiteral("NSR_"), QStringLiteral("2")},
                            {QStringLiteral("BDATE_"), QDate(2025, 1, 1)}, {QStringLiteral("EDATE_"), QDate(2025, 12, 31)}});
    // Starts in the middle of March and ends in the next year, so only 17 days of March, the 15th
    // to the 31st, fall within it. Its payment on 3 March comes before the start.
    Book("rbp4", deferred, {{QStringLiteral("DESCR_"), QStringLiteral("Полис НС")}, {QStringLiteral("NSR_"), QStringLiteral("4")},
                            {QStringLiteral("BDATE_"), QDate(2025, 3, 15)}, {QStringLiteral("EDATE_"), QDate(2026, 3, 14)}});
    // Has no dates, so the period of this expense stays unset.
    Book("rbp1", deferred, {{QStringLiteral("DESCR_"), QStringLiteral("Отпускные будущих месяцев")}, {QStringLiteral("NSR_"), QStringLiteral("1")}});
    auto march = [](int day) { return QDate(2025, 3, day); };
    const QString n9702 = QStringLiteral("Н97.02");
    // The sides have different accounting kinds: tax on Н97.02 and ordinary on 51. The kind must
    // be read for each side, not once for the entry.
    Entry("i_pay2", march(2), n9702, {ids["rbp2"], emp}, QStringLiteral(" 51"), {}, 12000, 0, QStringLiteral("Взнос"), QStringLiteral("П-1"), 9601,
          QStringLiteral("НУ"), bu);
    Entry("i_pay4", march(3), n9702, {ids["rbp4"], emp}, QStringLiteral(" 51"), {}, 20000, 0, QStringLiteral("Взнос"), QStringLiteral("П-2"), 9602,
          QStringLiteral("НУ"), bu);
    // This write-off and the next are alike but for their documents, so they have to be added up,
    // not merged as duplicates: 14000 of the 20000 paid, leaving 6000 on the account.
    Entry("i_off4a", march(28), QStringLiteral("Н26.02"), {ids["cs_ins4"]}, n9702, {ids["rbp4"], emp}, 7000, 0, QStringLiteral("Списание"), QStringLiteral("С-1"), 9603);
    Entry("i_off4b", march(28), QStringLiteral("Н26.02"), {ids["cs_ins4"]}, n9702, {ids["rbp4"], emp}, 7000, 0, QStringLiteral("Списание"), QStringLiteral("С-2"), 9604);
    Entry("i_off2", march(28), QStringLiteral("Н26.02"), {ids["cs_ins2"]}, n9702, {ids["rbp2"], emp}, 1000, 0, QStringLiteral("Списание"), QStringLiteral("С-3"), 9605);
    // The premium comes back on the credit of the cost account, so the item's net cost for March
    // is 1000 - 300 = 700. It is dated a day before the write-off it reduces.
    Entry("i_back", march(27), QStringLiteral("Н99.01"), {}, QStringLiteral("Н26.02"), {ids["cs_ins2"]}, 300, 0, QStringLiteral("Сторно"), QStringLiteral("С-4"), 9606);
    Entry("i_wage", march(25), QStringLiteral("Н20.01"), {ids["cs_w"]}, QStringLiteral("Н70"), {emp}, 100000, 0, QStringLiteral("Зарплата цеха"), QStringLiteral("З-4"), 9607);
    // Uses Н97.21, which Build does not add, so the seeded chart has to contain it.
    Entry("i_rbp1", march(26), QStringLiteral("Н20.01"), {ids["cs_w"]}, QStringLiteral("Н97.21"), {ids["rbp1"]}, 5000, 0, QStringLiteral("Отпускные"), QStringLiteral("З-5"), 9608);
}

using Storages = ::testing::Types<std::false_type, std::true_type>;

// Whether one of the lines holds every part.
inline bool AnyLineHas(const QStringList& lines, const QStringList& parts)
{
    // The parts must be found in one and the same line, in any order. With no parts any line will
    // do, and with no lines the answer is false.
    return std::any_of(lines.begin(), lines.end(), [&parts](const QString& l) {
        return std::all_of(parts.begin(), parts.end(), [&l](const QString& p) { return l.contains(p); });
    });
}

// The columns of the registers of property receipts and disposals as the tests compare them.
inline const QStringList kPropertyColumns = {QStringLiteral("_DATE_"), QStringLiteral("_IDUPV_"), QStringLiteral("_REASON_"), QStringLiteral("_DESCR_"),
                                             QStringLiteral("_OBJDESCR_"), QStringLiteral("_COL_"), QStringLiteral("_SUM_"),
                                             QStringLiteral("_FORMPARAM_"), QStringLiteral("_FORMVALUE_")};

// The columns of an information register of a fixed asset or an intangible asset as the tests
// compare them.
inline const QStringList kAssetInfoColumns = {QStringLiteral("_ROWTYPE_"), QStringLiteral("_DATE_"), QStringLiteral("_DOPDATE_"), QStringLiteral("_REASON_"),
                                              QStringLiteral("_DESCR_"), QStringLiteral("_SUM_"), QStringLiteral("_SUM1_"), QStringLiteral("_SUM2_"),
                                              QStringLiteral("_SUM3_"), QStringLiteral("_SUM4_"), QStringLiteral("_COL_"), QStringLiteral("_FORMVALUE_")};

// The sheet the form's last run built, read back with python3-xlrd (the first `cols` columns of
// its shown rows; empty when xlrd is missing).
inline QStringList BuiltSheet(TCustomReportForm* form, int cols)
{
    // The cast also gives null when the last editor is of another type. ASSERT cannot be used in a
    // function that returns a value, hence the separate check and the empty list.
    auto* editor = form && form->Report ? qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data()) : nullptr;
    EXPECT_NE(editor, nullptr);
    if (!editor)
        return {};
    // The directory is deleted when the function ends, so the rows have to be read before that.
    QTemporaryDir out;
    return tReports::XlrdShownRows(editor->Book(), out.path(), cols);
}

// The kopecks of the SUM_ column of a report table.
inline qint64 SumColumn(TDnDataSet& t, const QString& key = QStringLiteral("_SUM_"))
{
    qint64 sum = 0;
    // Each row is rounded before it is added, so errors of floating point do not pile up: 0.29 *
    // 100 gives slightly less than 29 and is rounded to 29. The loop leaves the table's cursor at
    // the end.
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        sum += qRound64(t.GetFieldValue(key).toDouble() * 100);
    return sum;
}

// hledger's turnover, in kopecks, of the postings of one side (1 debit, -1 credit) on the accounts
// (a code stands for itself and every account below it) with the accounting kind, in [begin, end);
// only the entries of the legal entity when one is given.
inline qint64 HledgerTurnover(const QString& journal, const QStringList& codes, const QString& kind, int side,
                              const QDate& begin, const QDate& end, QString* error, int entity = 0)
{
    // The end is exclusive, so February needs 1 March here, while Open takes 28.02.2025 for the
    // same month.
    tJournalBalances::TQuery q;
    q.Begin = begin;
    q.End = end;
    q.Side = side;
    // An empty kind sets no filter, so entries of both accounting kinds are counted.
    if (!kind.isEmpty()) {
        q.Tag = QStringLiteral("kind");
        q.Value = kind;
    }
    // The entity goes into the second tag, which leaves the first one free for the kind, so both
    // can be asked for together.
    if (entity != 0) {
        q.Tag2 = QStringLiteral("entity");
        q.Value2 = QString::number(entity);
    }
    qint64 sum = 0;
    // The dot keeps a code from matching a longer one that merely starts alike: "Н97" takes in
    // Н97.01 but not Н970. Codes must not overlap, since {"Н97", "Н97.01"} would count Н97.01
    // twice. The sum itself does not show a failure, so callers should look at error.
    for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, error))
        for (const QString& code : codes)
            if (account == code || account.startsWith(code + QLatin1Char('.')))
                sum += kopecks;
    return sum;
}

}  // namespace tTaxForms
