// A reporting form computed from a budget institution's quarter on Firebird and
// dBASE: variables from the totals agree with hledger over the exported
// entries, entry turnovers and detail rows with values worked out by hand, and
// bad settings stop the run with their message.

#include "tVNOFixture.h"

#include "core/util/uMessageBox.h"

using namespace tVNO;

namespace {

QString Text(double v)
{
    return QString::number(v, 'f', 2);
}

template <class TSuite>
class VNOCalculation : public TSuite
{
};
TYPED_TEST_SUITE(VNOCalculation, TVNOStorages);

// The variables of the totals: leaf and group accounts, balances and turnovers,
// analytics by value and by group, sub-account lists, analytic filters.

TYPED_TEST(VNOCalculation, BalanceVariablesAgreeWithHledger)
{
    TVNOCalculation calc;
    const QList<TValues> vars = {
        Var("CASH_B", "Сальдо на начало", "Дебет", Acc201),
        Var("CASH_E", "Сальдо на конец", "Дебет", Acc201),
        Var("OBL_E", "Сальдо на конец", "Кредит", Acc302),
        Var("OBL_KD", "Оборот", "Кредит - Дебет", Acc302),
        Var("OBL_211", "Оборот", "Кредит", Acc302, {{"_IDANL2BS_", cds::Value(Kosgu211)}}),
        Var("OBL_GRP", "Оборот", "Кредит", Acc302, {{"_IDANL2BS_", cds::Value(KosguGroup)}}),
        Var("CASH_SS", "Сальдо на конец", "Дебет", Acc201,
            {{"_ADVOPT_", S("1")}, {"_SS_", S("201.27;")}, {"_EXCLSS_", S("1")}}),
        Var("CASH_ONLY", "Сальдо на конец", "Дебет", Acc201,
            {{"_ADVOPT_", S("1")}, {"_SS_", S("201.34;201.27;")}, {"_EXCLSS_", S("0")}}),
        Var("OBL_KOSGU", "Оборот", "Кредит", Acc302,
            {{"_ADVOPT_", S("1")}, {"_KOSGU_", S("200;")}, {"_EXCLKOSGU_", S("1")}}),
        Var("DOP_IN", "Оборот", "Кредит", Acc30211, {{"_DOPANL2BS_", S("+PARENT_ in(200)")}}),
        Var("DOP_EX", "Оборот", "Кредит", Acc30211, {{"_DOPANL2BS_", S("-PARENT_ in(200)")}}),
        Var("DOP_NONE_IN", "Оборот", "Кредит", Acc30211, {{"_DOPANL2BS_", S("+PARENT_ in(999)")}}),
        Var("DOP_NONE_EX", "Оборот", "Кредит", Acc30211, {{"_DOPANL2BS_", S("-PARENT_ in(999)")}}),
        Var("OTHER_URL", "Сальдо на конец", "Дебет", Acc201, {{"_IDURL_", cds::Value(2)}}),
    };
    ASSERT_TRUE(this->Prepare(calc, {}, vars)) << calc.Error.toStdString();
    ASSERT_TRUE(calc.Run()) << calc.Error.toStdString();
    const QDate b(2024, 1, 1), e(2024, 3, 31);
    // Worked out by hand …
    EXPECT_EQ(Value(calc, "CASH_B"), 1000.0);
    EXPECT_EQ(Value(calc, "CASH_E"), 630.0 + 55 + 500);
    EXPECT_EQ(Value(calc, "OBL_E"), 70.0);
    EXPECT_EQ(Value(calc, "OBL_KD"), 400.0 - 330);
    EXPECT_EQ(Value(calc, "OBL_211"), 300.0);
    EXPECT_EQ(Value(calc, "OBL_GRP"), 380.0);
    EXPECT_EQ(Value(calc, "CASH_SS"), 685.0);
    EXPECT_EQ(Value(calc, "CASH_ONLY"), 555.0);
    EXPECT_EQ(Value(calc, "OBL_KOSGU"), 20.0);
    EXPECT_EQ(Value(calc, "DOP_IN"), 300.0);
    EXPECT_EQ(Value(calc, "DOP_EX"), 20.0);
    EXPECT_EQ(Value(calc, "DOP_NONE_IN"), 0.0);
    EXPECT_EQ(Value(calc, "DOP_NONE_EX"), 320.0);
    EXPECT_EQ(Value(calc, "OTHER_URL"), 0.0);
    // … and by hledger over the entries the project's export writes.
    const QString opening = this->Db->HledgerBalance(QStringLiteral("201"), QDate(), b.addDays(-1));
    if (opening.isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    EXPECT_EQ(Text(Value(calc, "CASH_B")), opening);
    EXPECT_EQ(Text(Value(calc, "CASH_E")), this->Db->HledgerBalance(QStringLiteral("201"), QDate(), e));
    EXPECT_EQ(Text(-Value(calc, "OBL_E")), this->Db->HledgerBalance(QStringLiteral("302"), QDate(), e));
    EXPECT_EQ(Text(-Value(calc, "OBL_KD")), this->Db->HledgerBalance(QStringLiteral("302"), b, e));
    EXPECT_EQ(Text(-Value(calc, "OBL_211")),
              this->Db->HledgerBalance(QStringLiteral("302.*:211$"), b, e, QStringLiteral("amt:<0")));
    EXPECT_EQ(Text(Value(calc, "CASH_SS")), this->Db->HledgerBalance(QStringLiteral("201.(11|34)"), QDate(), e));
}

}  // namespace
