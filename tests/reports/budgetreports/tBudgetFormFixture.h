#pragma once
// What the tests of the budget report forms share: the documents configuration of a storage kind
// with the program's templates, a budget institution's accounts added to the chart (the
// receivables of parents' fees, the obligations, payments and limits of a Treasury personal
// account, the off-balance payment account written with a Cyrillic "А"), the budget classification
// codes and КОСГУ, the children with their groups and parents, the contracts and the personal
// accounts, and the entries of 2025 of one legal entity written into the journal and posted into
// the totals, once per storage; the forms opened by their menu commands; hledger over the entries.

#include "tFormWorld.h"
#include "tReportRows.h"
#include "tStockSheets.h"
#include "reports/fill/tOpenedForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/budgetreports/uBudgetReportsRegistration.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

namespace tBudgetForms {

using tReports::ExportJournal;
using tReports::Rows;
using tReports::Sorted;

using TBudgetWorld = tFormWorld::TWorld;
struct TBudgetTag;

template <bool Dbf>
class TBudgetFormSuite : public tFormWorld::TWorldSuite<Dbf, TBudgetTag>
{
protected:
    using tFormWorld::TWorldSuite<Dbf, TBudgetTag>::World;
    using tFormWorld::TWorldSuite<Dbf, TBudgetTag>::Book;
    using tFormWorld::TWorldSuite<Dbf, TBudgetTag>::Account;

    QStringList FormClasses() const override
    {
        return {QStringLiteral("TR2053RepForm"), QStringLiteral("TR2054RepForm"), QStringLiteral("TR2055RepForm"),
                QStringLiteral("TR2080RepForm"), QStringLiteral("TR2081RepForm")};
    }

    // An entry of the fixture's entity posted into the totals: its date, sides (account code and
    // analytics), amount, number and document kind (0: an ordinary one).
    int Entry(const char* name, const QDate& date, const char* debit, QList<int> dtAnl, const char* credit, QList<int> ctAnl,
              double sum, const QString& number, int kind = 0)
    {
        QVariantMap v{{QStringLiteral("DOCDATE_"), date},
                      {QStringLiteral("IDACCDT_"), World()[debit]},
                      {QStringLiteral("IDACCCT_"), World()[credit]},
                      {QStringLiteral("SUM_"), sum},
                      {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                      {QStringLiteral("DOCNUM_"), number},
                      {QStringLiteral("CONNECT_"), 7000 + World().Ids.size()},
                      {QStringLiteral("IDCODE_"), kind != 0 ? kind : World()["kind"]},
                      {QStringLiteral("VIDUCHDT_"), QStringLiteral("БУ")},
                      {QStringLiteral("VIDUCHCT_"), QStringLiteral("БУ")}};
        EXPECT_NE(v.value(QStringLiteral("IDACCDT_")).toInt(), 0) << debit;
        EXPECT_NE(v.value(QStringLiteral("IDACCCT_")).toInt(), 0) << credit;
        for (int i = 0; i < dtAnl.size(); ++i)
            v.insert(QStringLiteral("IDANL%1DT_").arg(i + 1), dtAnl[i]);
        for (int i = 0; i < ctAnl.size(); ++i)
            v.insert(QStringLiteral("IDANL%1CT_").arg(i + 1), ctAnl[i]);
        const int id = this->WorldEntry(v);
        World().Ids.insert(QString::fromUtf8(name), id);
        return id;
    }

    static int KindId(const char* kind)
    {
        TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
        if (!kinds.Open() || !kinds.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QString::fromUtf8(kind)), true, cds::LocateDefault))
            return 0;
        return RefIdOf(kinds.GetFieldValue(QStringLiteral("_ID_")));
    }

    void Build() override;
    void BuildObligations();
    void BuildEstimate();

public:
    // hledger's opening balance, debit and credit turnovers and closing balance (kopecks) of the
    // postings on the accounts matching the pattern, by the value of an analytic tag.
    static std::map<int, std::array<qint64, 4>> HledgerByTag(const QString& accounts, const char* tag, const QDate& begin,
                                                             const QDate& end, bool* ran)
    {
        *ran = tJournalBalances::Installed(QStringLiteral("hledger"));
        if (!*ran)
            return {};
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        EXPECT_FALSE(journal.isEmpty());
        QString error;
        auto sums = tJournalBalances::PostingsByTag(journal, accounts, QString::fromUtf8(tag), begin, end, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sums;
    }
};

template <bool Dbf>
void TBudgetFormSuite<Dbf>::Build()
{
    TBudgetWorld& w = World();
    auto& ids = w.Ids;
    ids.insert(QStringLiteral("kind"), KindId("ПОСТУПЛЕНИЕ_МПЗ"));
    ids.insert(QStringLiteral("close"), KindId("ЗАКРЫТИЕ_ПЕРИОДА"));
    const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");

    // Budget classification: an income code, two expense codes (one written in four groups), a
    // code of the sources of financing the deficit; КОСГУ of income and expenses.
    Book("kbk_inc", kbkBook, {{QStringLiteral("CODE_"), QStringLiteral("07507030000000000130")}, {QStringLiteral("VIDKLASS_"), QStringLiteral("1")}});
    Book("kbk_inc2", kbkBook, {{QStringLiteral("CODE_"), QStringLiteral("07507030000000000180")}, {QStringLiteral("VIDKLASS_"), QStringLiteral("1")}});
    Book("kbk_exp", kbkBook, {{QStringLiteral("CODE_"), QStringLiteral("075 0701 4200100 001")}, {QStringLiteral("VIDKLASS_"), QStringLiteral("0")}});
    Book("kbk_exp2", kbkBook, {{QStringLiteral("CODE_"), QStringLiteral("07507024210000001")}, {QStringLiteral("VIDKLASS_"), QStringLiteral("0")}});
    Book("kbk_src", kbkBook, {{QStringLiteral("CODE_"), QStringLiteral("07501050201050000510")}, {QStringLiteral("VIDKLASS_"), QStringLiteral("2")}});
    for (const char* code : {"110", "120", "130", "140", "180", "211", "213", "221", "223", "225", "226", "290", "310", "340", "510"})
        this->CodedBook((std::string("kosgu_") + code).c_str(), kosguBook, QString::fromUtf8(code), {{QStringLiteral("DESCR_"), QStringLiteral("КОСГУ ") + QString::fromUtf8(code)}});

    // The children: a group with a subgroup, a child in each and one outside any group.
    const int kids = Book("g_kids", QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Группа Ромашка")}, {QStringLiteral("OWNER_"), w.Entity}}, true);
    const int small = Book("g_small", QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Младшие")}, {QStringLiteral("PARENT_"), kids}, {QStringLiteral("OWNER_"), w.Entity}}, true);
    Book("g_empty", QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Пустая группа")}, {QStringLiteral("OWNER_"), w.Entity}}, true);
    Book("c_kolya", QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Петров Коля")}, {QStringLiteral("PARENT_"), small}, {QStringLiteral("OWNER_"), w.Entity}});
    Book("c_masha", QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Андреева Маша")}, {QStringLiteral("PARENT_"), kids}, {QStringLiteral("OWNER_"), w.Entity}});
    Book("c_vanya", QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Сидоров Ваня")}, {QStringLiteral("OWNER_"), w.Entity}});
    // Parents (type "5" linked to a child), a parent without a child and an ordinary customer.
    Book("p_petrov", parties, {{QStringLiteral("DESCR_"), QStringLiteral("Петров Иван")}, {QStringLiteral("TYPEKAG_"), QStringLiteral("5")}, {QStringLiteral("IDDETI_"), ids["c_kolya"]}});
    Book("p_andreeva", parties, {{QStringLiteral("DESCR_"), QStringLiteral("Андреева Ольга")}, {QStringLiteral("TYPEKAG_"), QStringLiteral("5")}, {QStringLiteral("IDDETI_"), ids["c_masha"]}});
    Book("p_nochild", parties, {{QStringLiteral("DESCR_"), QStringLiteral("Бездетный Пётр")}, {QStringLiteral("TYPEKAG_"), QStringLiteral("5")}});
    Book("k_firm", parties, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик")}, {QStringLiteral("TYPEKAG_"), QStringLiteral("1")}});

    // The accounts of parents' fees: 205 with two sub-accounts keeping КБК, КОСГУ and the payer.
    const int a205 = Account("205", 0, {}, true);
    Account("205.31", a205, {kbkBook, kosguBook, parties});
    Account("205.32", a205, {kbkBook, kosguBook, parties});
    Account("401.10", 0, {kbkBook, kosguBook});
    Account("201.11", 0, {kbkBook});

    const int kbk = ids["kbk_inc"], kbk2 = ids["kbk_inc2"], k130 = ids["kosgu_130"];
    const int petrov = ids["p_petrov"], andreeva = ids["p_andreeva"];
    auto d = [](int month, int day) { return QDate(2025, month, day); };
    // January: Petrov owes 100 on one account and has paid 30 ahead on the other.
    Entry("f_jan_acc", d(1, 10), "205.31", {kbk, k130, petrov}, "401.10", {kbk, k130}, 100, QStringLiteral("Н-1"));
    Entry("f_jan_pay", d(1, 12), "201.11", {kbk}, "205.32", {kbk, k130, petrov}, 30, QStringLiteral("П-1"));
    // February: fees accrued and paid, another code for Andreeva, a customer and a parent without
    // a child that never count.
    Entry("f_feb_acc", d(2, 3), "205.31", {kbk, k130, petrov}, "401.10", {kbk, k130}, 500, QStringLiteral("Н-2"));
    Entry("f_feb_pay", d(2, 10), "201.11", {kbk}, "205.31", {kbk, k130, petrov}, 200, QStringLiteral("П-2"));
    Entry("f_feb_and", d(2, 4), "205.31", {kbk2, ids["kosgu_180"], andreeva}, "401.10", {kbk2, ids["kosgu_180"]}, 300, QStringLiteral("Н-3"));
    Entry("f_feb_firm", d(2, 5), "205.31", {kbk, k130, ids["k_firm"]}, "401.10", {kbk, k130}, 70, QStringLiteral("Н-4"));
    Entry("f_feb_noch", d(2, 6), "205.31", {kbk, k130, ids["p_nochild"]}, "401.10", {kbk, k130}, 40, QStringLiteral("Н-5"));
    // March: after the period.
    Entry("f_mar_acc", d(3, 3), "205.31", {kbk, k130, petrov}, "401.10", {kbk, k130}, 900, QStringLiteral("Н-6"));

    BuildObligations();
}

template <bool Dbf>
void TBudgetFormSuite<Dbf>::BuildObligations()
{
    TBudgetWorld& w = World();
    auto& ids = w.Ids;
    const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    const QString accounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    const QString details = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");
    // The kinds of Treasury personal accounts and the entity's personal accounts: a spending
    // unit's, an administrator's, and one outside the Treasury.
    const int kinds = ShellServices()->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_Л_СЧ_КАЗНАЧЕЙСТВА"));
    EXPECT_GT(kinds, 0);
    Book("ls_kind_unit", QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{QStringLiteral("CONNECT_"), kinds}, {QStringLiteral("DESCR_"), QStringLiteral("Счет распорядителя")}});
    Book("ls_kind_adm", QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{QStringLiteral("CONNECT_"), kinds}, {QStringLiteral("DESCR_"), QStringLiteral("Счет администратора")}});
    Book("ls_unit", accounts, {{QStringLiteral("OWNER_"), w.Entity}, {QStringLiteral("DESCR_"), QStringLiteral("03751000010")}, {QStringLiteral("IDKAZN_"), ids["k_firm"]}, {QStringLiteral("IDVIDLS_"), ids["ls_kind_unit"]}});
    Book("ls_adm", accounts, {{QStringLiteral("OWNER_"), w.Entity}, {QStringLiteral("DESCR_"), QStringLiteral("04751000020")}, {QStringLiteral("IDKAZN_"), ids["k_firm"]}, {QStringLiteral("IDVIDLS_"), ids["ls_kind_adm"]}});
    Book("ls_bank", accounts, {{QStringLiteral("OWNER_"), w.Entity}, {QStringLiteral("DESCR_"), QStringLiteral("40702810000000000001")}});
    Book("dog1", contracts, {{QStringLiteral("DESCR_"), QStringLiteral("Контракт 1")}, {QStringLiteral("OWNER_"), ids["k_firm"]}});
    Book("dog2", contracts, {{QStringLiteral("DESCR_"), QStringLiteral("Контракт 2")}, {QStringLiteral("OWNER_"), ids["k_firm"]}});
    Book("dog3", contracts, {{QStringLiteral("DESCR_"), QStringLiteral("Контракт 3")}, {QStringLiteral("OWNER_"), ids["k_firm"]}});
    Book("det1", details, {{QStringLiteral("CODE_"), QStringLiteral("001")}, {QStringLiteral("DESCR_"), QStringLiteral("Связь")}});
    Book("det0", details, {{QStringLiteral("CODE_"), QStringLiteral("000")}, {QStringLiteral("DESCR_"), QStringLiteral("Без детализации")}});

    // The obligation, payment and limit accounts keep the code, the КОСГУ, the personal account,
    // the contract and the detail; the off-balance payment account has no contract.
    Account("502.10", 0, {kbkBook, kosguBook, accounts, contracts, details});
    Account("304.05", 0, {kbkBook, kosguBook, accounts, contracts, details});
    Account("А18.01", 0, {kbkBook, kosguBook, accounts, details});
    Account("501.15.1", 0, {kbkBook, kosguBook, accounts});
    Account("501.13", 0, {kbkBook, kosguBook, accounts});

    const int kbk = ids["kbk_exp"], kbk2 = ids["kbk_exp2"], k225 = ids["kosgu_225"], k226 = ids["kosgu_226"];
    const int ls = ids["ls_unit"], other = ids["ls_adm"], c1 = ids["dog1"], c2 = ids["dog2"], c3 = ids["dog3"];
    const int d1 = ids["det1"], d0 = ids["det0"];
    auto d = [](int month, int day) { return QDate(2025, month, day); };
    const QList<int> base{kbk, k225, ls};
    Entry("o_1", d(1, 20), "501.13", base, "502.10", {kbk, k225, ls, c1, d1}, 1000, QStringLiteral("БО-1"));
    Entry("o_2", d(2, 5), "501.13", base, "502.10", {kbk, k225, ls, c2, d1}, 300, QStringLiteral("БО-2"));
    Entry("o_000", d(2, 6), "501.13", {kbk2, k225, ls}, "502.10", {kbk2, k225, ls, 0, d0}, 200, QStringLiteral("БО-3"));
    Entry("o_other", d(2, 7), "501.13", {kbk, k225, other}, "502.10", {kbk, k225, other, c1, d1}, 999, QStringLiteral("БО-4"));
    Entry("o_close", d(2, 28), "501.13", base, "502.10", {kbk, k225, ls, c1, d1}, 777, QStringLiteral("ЗП-1"), ids["close"]);
    Entry("o_late", d(3, 20), "501.13", base, "502.10", {kbk, k225, ls, c1, d1}, 5555, QStringLiteral("БО-5"));
    Entry("p_1", d(2, 10), "502.10", {kbk, k225, ls, c1, d1}, "304.05", {kbk, k225, ls, c1, d1}, 400, QStringLiteral("ПП-1"));
    Entry("p_back", d(2, 20), "304.05", {kbk, k225, ls, c1, d1}, "501.13", base, 100, QStringLiteral("ПП-2"));
    Entry("p_c3", d(2, 21), "502.10", {kbk, k225, ls, c3, d1}, "304.05", {kbk, k225, ls, c3, d1}, 50, QStringLiteral("ПП-3"));
    Entry("p_off", d(2, 22), "501.13", base, "А18.01", {kbk2, k225, ls, d0}, 60, QStringLiteral("ПП-4"));
    Entry("l_1", d(1, 15), "501.15.1", base, "501.13", base, 5000, QStringLiteral("Л-1"));
    Entry("l_226", d(1, 16), "501.15.1", {kbk, k226, ls}, "501.13", {kbk, k226, ls}, 700, QStringLiteral("Л-2"));

    BuildEstimate();
}

template <bool Dbf>
void TBudgetFormSuite<Dbf>::BuildEstimate()
{
    auto& ids = World().Ids;
    const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    // The technical estimate accounts, a receivable and a payable whose sub-account numbers stand
    // for a КОСГУ, and the income account.
    const int smt = Account("СМТ", 0, {}, true);
    Account("СМТ.ДП", smt, {kbkBook, kosguBook});
    Account("СМТ.РВ", smt, {kbkBook, kosguBook});
    Account("205.03", ids["205"], {kbkBook, kosguBook, parties});
    const int a302 = Account("302", 0, {}, true);
    Account("302.06", a302, {kbkBook, kosguBook, parties});
    Account("401.01", 0, {kbkBook, kosguBook});

    const int inc = ids["kbk_inc"], exp = ids["kbk_exp"], src = ids["kbk_src"];
    const int k130 = ids["kosgu_130"], k225 = ids["kosgu_225"], k510 = ids["kosgu_510"], k223 = ids["kosgu_223"];
    auto d = [](int month, int day) { return QDate(2025, month, day); };
    Entry("s_inc", d(2, 1), "СМТ.ДП", {inc, k130}, "201.11", {inc}, 1000, QStringLiteral("С-1"));
    Entry("s_inc_back", d(2, 2), "201.11", {inc}, "СМТ.ДП", {inc, k130}, 100, QStringLiteral("С-2"));
    Entry("s_exp", d(2, 3), "201.11", {exp}, "СМТ.РВ", {exp, k225}, 2000, QStringLiteral("С-3"));
    Entry("s_src_out", d(2, 4), "201.11", {src}, "СМТ.РВ", {src, k510}, 300, QStringLiteral("С-4"));
    Entry("s_src_in", d(2, 5), "СМТ.ДП", {src, k510}, "201.11", {src}, 400, QStringLiteral("С-5"));
    Entry("s_wrong", d(2, 6), "СМТ.ДП", {exp, k225}, "201.11", {exp}, 50, QStringLiteral("С-6"));
    Entry("s_close", d(2, 28), "СМТ.ДП", {inc, k130}, "201.11", {inc}, 999, QStringLiteral("ЗП-2"), ids["close"]);
    Entry("s_fee", d(3, 1), "205.03", {inc, k130, ids["p_petrov"]}, "401.01", {inc, k130}, 300, QStringLiteral("Д-1"));
    Entry("s_debt", d(3, 2), "201.11", {exp}, "302.06", {exp, k223, ids["k_firm"]}, 50, QStringLiteral("Д-2"));
}

using Storages = ::testing::Types<std::false_type, std::true_type>;

}  // namespace tBudgetForms
