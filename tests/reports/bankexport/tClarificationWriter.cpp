// Payment clarifications: which side's details go where for a receipt and for a payment, the
// corrected lines with only the changed details, amounts of zero, the slots by format number.

#include "reports/bankexport/uClarificationWriter.h"
#include "tExportSamples.h"

#include <gtest/gtest.h>

using namespace BankExport;

namespace {

QStringList Split(const QString& record)
{
    return record.left(record.size() - 1).split(u'|');
}

}  // namespace

TEST(PaymentClarifications, ReceiptDetailsAndChangedSlots)
{
    const TExportPayer payer = ExportSamples::TreasuryPayer();
    TExportClarification receipt = ExportSamples::Clarifications()[1];
    // An initial line of zero amount, and the receipt's own name left unchanged.
    TExportClarificationLine initial = receipt.Corrected[0];
    initial.NppOld = QStringLiteral("ИСХ");
    initial.Npp = QStringLiteral("1");
    receipt.Initial = {initial};
    TExportRun run;
    run.Format = QStringLiteral("УФК (2010.6.0)");
    bool gap = false;
    const QStringList records = ClarificationRecords(run, payer, receipt, gap);
    ASSERT_EQ(records.size(), 3);
    EXPECT_FALSE(gap);
    const QStringList uf = Split(records[0]);
    ASSERT_EQ(uf.size(), 34);
    EXPECT_EQ(uf[17], receipt.Counterparty.AccountPrintedName);
    EXPECT_EQ(uf[20], receipt.CounterpartyIdentity);
    EXPECT_EQ(uf[16], QString());   // no request date
    const QStringList pp = Split(records[1]);
    ASSERT_EQ(pp.size(), 20);
    EXPECT_EQ(pp[3], QString());                    // a type the Treasury has no code for
    EXPECT_EQ(pp[7], payer.PrintedName);            // the receipt's own name, not changed
    EXPECT_EQ(pp[11], QStringLiteral("20736У12340"));
    EXPECT_EQ(pp[15], QStringLiteral("0.00"));      // an initial line writes its zero amount
    const QStringList corrected = Split(records[2]);
    ASSERT_EQ(corrected.size(), 13);
    EXPECT_EQ(corrected[2], QString());             // the name is not changed
    EXPECT_EQ(corrected[6], payer.PersonalAccount); // the personal account is
    EXPECT_EQ(corrected[10], QString());            // a corrected line leaves a zero amount empty

    // A payment: the counterparty's details, the changed INN only; 2012.8.0 has no personal
    // account slot in the initial lines.
    const TExportClarification payment = ExportSamples::Clarifications()[0];
    run.Format = QStringLiteral("УФК (2012.8.0)");
    const QStringList paid = ClarificationRecords(run, payer, payment, gap);
    ASSERT_EQ(paid.size(), 4);
    EXPECT_EQ(Split(paid[0])[17], payer.EntityFullName);
    EXPECT_EQ(Split(paid[0])[21], payer.Account);
    EXPECT_EQ(Split(paid[1]).size(), 19);
    EXPECT_EQ(Split(paid[1])[8], QStringLiteral("5009012346"));
    EXPECT_EQ(Split(paid[3]), (QStringList{QStringLiteral("UFPP_N"), QStringLiteral("1"), QString(),
                                           QStringLiteral("5009012345"), QString(), QStringLiteral("45286575000"),
                                           QString(), QStringLiteral("07024219900001340"), QStringLiteral("10"), QString(),
                                           QStringLiteral("1000.00"), QStringLiteral("Уточнение ИНН"), QString()}));
    // Only initial lines: no corrected record; 2009.4.0 has no slot 15 in "UF".
    TExportClarification initialOnly = payment;
    initialOnly.Corrected.clear();
    run.Format = QStringLiteral("УФК (2009.4.0)");
    const QStringList only = ClarificationRecords(run, payer, initialOnly, gap);
    ASSERT_EQ(only.size(), 3);
    EXPECT_EQ(Split(only[0]).size(), 33);
    EXPECT_TRUE(only[2].startsWith(QStringLiteral("UFPP|2|")));
    // A line whose КОСГУ is missing writes empty classification parts and reports the gap.
    initialOnly.Initial[1].Class.KosguFound = false;
    gap = false;
    EXPECT_TRUE(ClarificationRecords(run, payer, initialOnly, gap)[2].contains(QStringLiteral("|45286575000|||||234.56|")));
    EXPECT_TRUE(gap);
}
