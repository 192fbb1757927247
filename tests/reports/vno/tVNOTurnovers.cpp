// The turnovers of the posted entries, the detail rows, the destination accounts and the runs
// that stop, on Firebird and dBASE, against values worked out by hand.

#include "tVNOFixture.h"

using namespace tVNO;

namespace {

template <class TSuite>
class VNOTurnovers : public TSuite
{
};
TYPED_TEST_SUITE(VNOTurnovers, TVNOStorages);

// Correspondent accounts, the four sides, one-sided entries, the correspondent list, the shifted
// period, the detail by the correspondent account and by a cut budget code.
TYPED_TEST(VNOTurnovers, EntryTurnoversAndDetailRows)
{
    TVNOCalculation calc;
    const QList<TValues> vars = {
        Var("T_EXP_OBL", "Оборот", "Дебет", Acc40120, {{"_IDACCKS_", cds::Value(Acc302)}}),
        Var("T_LS_DK", "Оборот", "Дебет - Кредит", Acc20111, {{"_ADVOPT_", S("1")}}),
        Var("T_LS_KD", "Оборот", "Кредит - Дебет", Acc20111, {{"_ADVOPT_", S("1")}}),
        Var("T_CUR", "Оборот", "Дебет", Acc20127, {{"_ADVOPT_", S("1")}}),
        Var("T_ONESIDED", "Оборот", "Дебет", Acc20134, {{"_EXCLALLKS_", S("1")}, {"_ADVOPT_", S("1")}}),
        Var("T_NOT_CASH", "Оборот", "Кредит", Acc20111,
            {{"_ADVOPT_", S("1")}, {"_KS_", S("201;")}, {"_EXCLKS_", S("1")}}),
        Var("T_PREV", "Оборот", "Кредит", Acc30211, {{"_IDACCKS_", cds::Value(Acc401)}, {"_DOPDATE_", cds::Value(2)}}),
        Var("T_NOW", "Оборот", "Кредит", Acc30211, {{"_IDACCKS_", cds::Value(Acc401)}}),
        Var("T_DET", "Оборот", "Дебет", Acc40120,
            {{"_IDACCKS_", cds::Value(Acc302)}, {"_NUMSECT_", S("7")}, {"_DETKS_", S("1")}, {"_DETACC_", S("1")}}),
        Var("B_KBK", "Сальдо на конец", "Кредит", Acc302,
            {{"_NUMSECT_", S("7")}, {"_DETANL1_", S("1")}, {"_COLSKBK_", cds::Value(5)}}),
    };
    ASSERT_TRUE(this->Prepare(calc, {}, vars)) << calc.Error.toStdString();
    std::vector<int> passes;
    calc.OnPass = [&](int ordinal) {
        passes.push_back(ordinal);
        return true;
    };
    ASSERT_TRUE(calc.Run()) << calc.Error.toStdString();
    EXPECT_EQ(passes, std::vector<int>{0});
    EXPECT_EQ(Value(calc, "T_EXP_OBL"), 400.0);
    EXPECT_EQ(Value(calc, "T_LS_DK"), -370.0);
    EXPECT_EQ(Value(calc, "T_LS_KD"), 370.0);
    EXPECT_EQ(Value(calc, "T_CUR"), 0.0); // its only entry is on the account for opening balances
    EXPECT_EQ(Value(calc, "T_ONESIDED"), 15.0);
    EXPECT_EQ(Value(calc, "T_NOT_CASH"), 330.0);
    EXPECT_EQ(Value(calc, "T_PREV"), 300.0); // December to February
    EXPECT_EQ(Value(calc, "T_NOW"), 320.0);
    EXPECT_EQ(Value(calc, "T_DET"), 0.0);
    EXPECT_EQ(calc.DetailSections, QStringList{QStringLiteral("Секция_07")});
    std::map<QString, double> det, kbk;
    const TVNOVariable* d = calc.VariableByCode(QStringLiteral("T_DET"));
    for (const auto& [k, row] : calc.Details) {
        (row.IdVar == d->Id ? det : kbk)[row.KeyText()] = MoneyToDouble(row.Sum);
        if (row.IdVar != d->Id)
            EXPECT_EQ(row.Descr[0], QStringLiteral("Оплата труда"));
    }
    const QString empty11 = QStringLiteral("[]").repeated(11);
    EXPECT_EQ(det, (std::map<QString, double>{{QStringLiteral("[30211]") + empty11, 320.0},
                                              {QStringLiteral("[30221]") + empty11, 80.0}}));
    // The budget code cut to five characters and padded to eighteen; 502's zero balance has no row.
    EXPECT_EQ(kbk, (std::map<QString, double>{
                       {QStringLiteral("[][070200000000000000]") + QStringLiteral("[]").repeated(10), 70.0}}));
}

TYPED_TEST(VNOTurnovers, OpeningBalanceAccountAndCurrencyAmounts)
{
    struct TCase
    {
        const char* Use00;
        const char* IsValSum;
        double Value;
    } cases[] = {{"0", "0", 0}, {"1", "0", 500}, {"1", "1", 6}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Use00) + c.IsValSum);
        this->SetUp();
        TVNOCalculation calc;
        ASSERT_TRUE(this->Prepare(
            calc, {{"_USE00_", S(c.Use00)}},
            {Var("T_CUR", "Оборот", "Дебет", Acc20127, {{"_ADVOPT_", S("1")}, {"_ISVALSUM_", S(c.IsValSum)}})}));
        ASSERT_TRUE(calc.Run()) << calc.Error.toStdString();
        EXPECT_EQ(Value(calc, "T_CUR"), c.Value);
    }
}

// The destination accounts from the last to the first, an unknown code skipped with a line; only
// the totals variable moves to the destination account, the entries' one keeps its own.
TYPED_TEST(VNOTurnovers, DestinationAccountsFromTheLast)
{
    TVNOCalculation calc;
    ASSERT_TRUE(this->Prepare(calc, {{"_SRCACC_", S("302.11")}, {"_DSTACC_", S("302.11;нет такого;302.21;")}},
                              {Var("OBL", "Оборот", "Кредит", Acc30211),
                               Var("T_EXP", "Оборот", "Дебет", Acc40120, {{"_IDACCKS_", cds::Value(Acc30211)}})}));
    struct TPass
    {
        int Ordinal;
        QString Code;
        bool More;
        double Obl, Exp;
        bool operator==(const TPass&) const = default;
    };
    std::vector<TPass> passes;
    calc.OnPass = [&](int ordinal) {
        passes.push_back({ordinal, calc.DestCode, calc.MoreAccounts, Value(calc, "OBL"), Value(calc, "T_EXP")});
        return true;
    };
    ASSERT_TRUE(calc.Run()) << calc.Error.toStdString();
    const std::vector<TPass> wanted = {{1, QStringLiteral("302.21"), true, 80, 320},
                                       {3, QStringLiteral("302.11"), false, 320, 320}};
    EXPECT_EQ(passes, wanted);
    ASSERT_EQ(calc.Messages.size(), 1);
    EXPECT_TRUE(calc.Messages[0].contains(QStringLiteral("нет такого")));
}

// A gone row, an invalid analytic filter and a stopped run: a clear message, no output.
TYPED_TEST(VNOTurnovers, StopsWithTheReason)
{
    {
        TVNOCalculation calc;
        EXPECT_FALSE(calc.Load(999));
        EXPECT_TRUE(calc.Error.startsWith(QStringLiteral("Ошибка доступа к отчету!")));
    }
    TVNOCalculation calc;
    ASSERT_TRUE(this->Prepare(
        calc, {}, {Var("BAD", "Оборот", "Кредит", Acc30211, {{"_DOPANL2BS_", S("+PARENT_ in(200) or 1=1")}})}));
    bool output = false;
    calc.OnPass = [&](int) { return output = true; };
    QStringList shown;
    calc.OnMessage = [&](const QString& m) { shown << m; };
    EXPECT_FALSE(calc.Run());
    EXPECT_EQ(calc.Error, QStringLiteral("Неверно заданы условия фильтрации BAD"));
    EXPECT_EQ(shown, QStringList{calc.Error});
    EXPECT_FALSE(output);

    this->SetUp();
    TVNOCalculation stopped;
    ASSERT_TRUE(this->Prepare(stopped, {}, {Var("OBL", "Оборот", "Кредит", Acc30211)}, {Alg("A", "1", "[OBL]")}));
    stopped.OnStatus = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("Расчет переменных")))
            stopped.Cancelled = true;
    };
    stopped.OnPass = [&](int) { return output = true; };
    EXPECT_FALSE(stopped.Run());
    EXPECT_EQ(stopped.Error, QStringLiteral("Процесс прерван пользователем!"));
    EXPECT_FALSE(output);
}

// A composite source filters nothing by itself and excludes its sources; the next run of the same
// calculation with another source starts without them.
TYPED_TEST(VNOTurnovers, CompositeSourceExclusionsLastOneRun)
{
    TVNOCalculation calc;
    ASSERT_TRUE(this->Prepare(calc, {},
                              {Var("T_EXP", "Оборот", "Дебет", Acc40120, {{"_IDACCKS_", cds::Value(Acc302)}})}, {},
                              {{"_IFIN_", S("УС")}}));
    ASSERT_TRUE(calc.Run());
    EXPECT_EQ(calc.ExcludedSources, QStringLiteral("БТ;ВР;СИ;БИ;"));
    EXPECT_EQ(Value(calc, "T_EXP"), 400.0);
    calc.Journal.IFin.clear();
    ASSERT_TRUE(calc.Run());
    EXPECT_EQ(calc.ExcludedSources, QString());
    EXPECT_EQ(Value(calc, "T_EXP"), 400.0);
}

}  // namespace
