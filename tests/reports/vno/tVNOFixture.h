#pragma once
// A budget institution's books per suite (an embedded Firebird database or a
// dBASE folder): a dozen accounts of the budget chart with КБК at analytic 1
// and КОСГУ at analytic 2, a quarter of posted entries (a currency entry, one
// on the account with id 1, a one-sided one, an unposted one), and helpers that
// write a reporting form with its variables and algorithms and a journal row of
// it.

#include "engine/accounting/tTotalsFixture.h"
#include "reports/vno/uVNOCalculation.h"

#include "core/util/uMessageBox.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace tVNO {

// Accounts (file order of the chart).
enum : int {
    Acc000 = 1,
    Acc201 = 2,
    Acc20111 = 3,
    Acc20134 = 4,
    Acc302 = 5,
    Acc30211 = 6,
    Acc30221 = 7,
    Acc401 = 8,
    Acc40120 = 9,
    Acc20127 = 10,
    Acc30404 = 11,
    Acc40103 = 12,
    Acc30405 = 13
};
// Budget classification (class 1 КД and class 0 ФКР) and КОСГУ (group 200 holds
// 211 and 221).
enum : int { Kbk501 = 501, Kbk502 = 502, Kbk503 = 503, Kbk504 = 504, KosguGroup = 200, Kosgu211 = 211, Kosgu221 = 221, Kosgu290 = 290 };
enum : int { KindKbk = 70, KindKosgu = 71, KindUrl = 72, KindForms = 73, KindKag = 74, KindPrp = 75, KindKvf = 76, KindTpo = 77,
             KindPpp = 78, KindFkr = 79, KindKcsr = 80, KindKd = 81, KindKvr = 82 };
// The elements of the three enumerations of a reporting form's attributes (ПРП, КВФ, ТПО).
enum : int { Prp01 = 801, Prp02 = 802, KvfBudget = 811, KvfOutside = 812, Tpo01 = 821 };

using TValues = std::map<QString, cds::Value>;

class TVNODb
{
public:
    explicit TVNODb(const QString& kind);
    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<TTotalsHost> Host;
    QString Failure;

    void Clear() {}
    bool InsertRow(const QString& tableKey, const TValues& values);
    bool DeleteRows(const QString& tableKey);
    // A form (id), its variables and algorithms (each a column map; OWNER_ and
    // DEL_ are set).
    bool WriteForm(const TValues& form, const QList<TValues>& variables, const QList<TValues>& algorithms);
    // A journal row of the first quarter of 2024 for legal entity 1, with further
    // columns.
    bool WriteJournalRow(int id, int formId, const TValues& more = {});
    // The hledger balance of an account tree over the posted entries, as
    // "-123.45" text of the sum of its debit less credit in [from, to] (hledger's
    // own arithmetic), or empty.
    // The rows of a table as "column=value" texts of the given columns, in id order.
    QStringList Rows(const QString& tableKey, const QStringList& columns);
    QString HledgerBalance(const QString& account, const QDate& from, const QDate& to,
                           const QString& extra = QString());
};

cds::Value S(const char* text);

template <bool Dbf>
class TVNOSuite : public ::testing::Test
{
public:
    static const char* Storage() { return Dbf ? "dbf" : "fb"; }

protected:
    static TVNODb* Db;
    static void SetUpTestSuite()
    {
        // A message box would wait for a hand: each one is a failure that names it.
        TScriptedMessageBoxes boxes;
        Db = new TVNODb(Dbf ? QStringLiteral("DBF") : QStringLiteral("INTERBASE"));
        if (!Db->Failure.isEmpty())
            ADD_FAILURE() << Db->Failure.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete Db;
        Db = nullptr;
    }
    TScriptedMessageBoxes Boxes;
    void SetUp() override
    {
        ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString();
        ASSERT_TRUE(Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ")));
        ASSERT_TRUE(Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ")));
        ASSERT_TRUE(Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ")));
        ASSERT_TRUE(Db->DeleteRows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ")));
        ASSERT_TRUE(Db->DeleteRows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ")));
    }
    // Writes the form (id 10, code "0503_F121" unless given) with its variables and algorithms and
    // its journal row (id 100), and loads them in budget mode.
    bool Prepare(TVNOCalculation& calc, const TValues& form, const QList<TValues>& vars,
                 const QList<TValues>& algs = {}, const TValues& row = {})
    {
        TValues f = {{"_ID_", cds::Value(10)}, {"_CODE_", S("0503_F121")}, {"_DESCR_", S("Отчет о финансовых результатах")}};
        for (const auto& [k, x] : form)
            f[k] = x;
        if (!Db->WriteForm(f, vars, algs) || !Db->WriteJournalRow(100, 10, row))
            return false;
        calc.BudgetMode = true;
        return calc.Load(100);
    }
};

template <bool Dbf>
TVNODb* TVNOSuite<Dbf>::Db = nullptr;

// A variable's columns: code, type, side and account, then any further ones.
TValues Var(const char* code, const char* type, const char* side, int account, const TValues& more = {});
// An algorithm's columns: code, order and text, then any further ones.
TValues Alg(const char* code, const char* index, const char* text, const TValues& more = {});
// A variable's value in roubles after a run (-999999 when the form has no such variable).
double Value(TVNOCalculation& calc, const char* code);

// The fixture form's template written into a forms folder that the workbooks read, and an
// output-forms folder; both live while the object does.
class TVNOFolders
{
public:
    // False with the reason when the template cannot be written.
    bool Install(QString& error);
    QTemporaryDir Forms, Output;

private:
    TDnF1BookEnvironment FEnvironment;
    std::unique_ptr<TDnF1BookEnvironmentScope> FScope;
};

// The texts of the sheets of a saved workbook, "row:col=text" per non-empty cell, by sheet name.
std::map<QString, QStringList> Cells(const QString& file);

// Each suite runs on both storages.
using TVNOStorages = ::testing::Types<TVNOSuite<false>, TVNOSuite<true>>;

}  // namespace tVNO
