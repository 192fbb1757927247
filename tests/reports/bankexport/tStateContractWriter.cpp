// State contracts: the financing records grouped by classification and by source, the year slots,
// the slots of changed information, the fund names, the gaps; the execution without a number.

#include "reports/bankexport/uStateContractWriter.h"
#include "tExportSamples.h"

#include <gtest/gtest.h>

using namespace BankExport;

namespace {

QStringList Records(const QStringList& lines, const QString& tag)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(tag + u'|'))
            found << line;
    return found;
}

}  // namespace

TEST(StateContracts, FinancingYearsAndGroups)
{
    const TExportPayer payer = ExportSamples::TreasuryPayer();
    TExportStateContract contract = ExportSamples::StateContracts()[0];
    QStringList gaps;
    QStringList lines = ContractInformationLines(payer, contract, gaps);
    EXPECT_TRUE(gaps.isEmpty());
    const QStringList sk = Records(lines, QStringLiteral("SK")).value(0).split(u'|');
    ASSERT_EQ(sk.size(), 44);
    EXPECT_EQ(sk[6], QStringLiteral("бюджет Фонда социального страхования Российской Федерации"));
    EXPECT_EQ(sk.mid(24, 4), (QStringList{QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"), QString()}));
    EXPECT_EQ(sk[23], contract.ChangeBasis);
    EXPECT_EQ(sk[41], QStringLiteral("1"));
    // Two КОСГУ codes under one КБК: two records, each with its own sums; a source of deficit
    // financing has no code parts and the mark "1".
    EXPECT_EQ(Records(lines, QStringLiteral("SKR1")),
              (QStringList{QStringLiteral("SKR1|0702|4219900|001|310|20000.00|0.00|0.00||||||||"),
                           QStringLiteral("SKR1|0702|4219900|001|340|50000.00|40000.00|10000.00||||||||"),
                           QStringLiteral("SKR1||||310|0.00|5000.00|0.00|||||||1|")}));
    EXPECT_EQ(Records(lines, QStringLiteral("SKR2")), QStringList{QStringLiteral("SKR2|340|0.00|25000.00|0.00|||||||")});

    // Primary information, an income code, no budget financing, no subject lines, a missing КОСГУ,
    // more than nine years.
    contract.Type = 0;
    contract.BudgetKind = 0;
    contract.Subject.clear();
    for (TExportFinancing& f : contract.Financing)
        f.Source = QStringLiteral("ВБ");
    contract.Financing[0].KosguId = 99;
    contract.Financing[0].Class.KosguFound = false;
    for (int year = 16; year <= 25; ++year) {
        TExportFinancing f = contract.Financing[1];
        f.Code = QStringLiteral("20%1").arg(year);
        contract.Financing.push_back(f);
    }
    lines = ContractInformationLines(payer, contract, gaps);
    const QStringList primary = Records(lines, QStringLiteral("SK")).value(0).split(u'|');
    EXPECT_EQ(primary[6], QString());
    EXPECT_EQ(primary[7], QString());
    EXPECT_EQ(primary[23], QString());
    EXPECT_EQ(primary[41], QString());
    EXPECT_EQ(primary[32], QStringLiteral("21"));   // the ninth year; 2022 on is left out
    EXPECT_TRUE(Records(lines, QStringLiteral("SKR1")).isEmpty());
    EXPECT_TRUE(Records(lines, QStringLiteral("SKR3")).isEmpty());
    EXPECT_EQ(Records(lines, QStringLiteral("SKR4")).size(), 1);
    const QStringList other = Records(lines, QStringLiteral("SKR2"));
    ASSERT_EQ(other.size(), 3);
    EXPECT_TRUE(other[2].startsWith(QStringLiteral("SKR2||50000.00|")));   // the record without its КОСГУ
    ASSERT_EQ(gaps.size(), 1);
    EXPECT_TRUE(gaps[0].contains(contract.Name));
}

TEST(StateContracts, ExecutionAndTermination)
{
    const TExportPayer payer = ExportSamples::TreasuryPayer();
    std::vector<TExportStateContract> contracts = ExportSamples::StateContracts();
    TExportStateContract& execution = contracts[1];
    execution.ConfirmationNumber.clear();
    execution.ExecutionDate = QDate();
    const QStringList iu = ContractExecutionLines(payer, execution).last().split(u'|');
    ASSERT_EQ(iu.size(), 31);
    EXPECT_EQ(iu[13], QString());   // no execution date
    EXPECT_EQ(iu[15], QString());   // no number
    EXPECT_EQ(iu[16], QStringLiteral("Акт приемки"));
    const QStringList ended = ContractExecutionLines(payer, contracts[2]).last().split(u'|');
    EXPECT_EQ(ended.mid(13, 9), (QStringList{QString(), QString(), QStringLiteral("90000.00"), QStringLiteral("19.12.2014"),
                                             QString(), QString(), QStringLiteral("Соглашение о расторжении"),
                                             QStringLiteral(",по соглашению сторон"), QString()}));
}
