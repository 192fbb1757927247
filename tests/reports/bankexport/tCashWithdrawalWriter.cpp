// Cheque requests of 2009 on: the slots of "ZS" an institution that is not казенное leaves empty,
// the cheque lines by cash-plan symbol, the rows and their gaps.

#include "reports/bankexport/uCashWithdrawalWriter.h"
#include "reports/bankexport/uExportFile.h"
#include "tExportSamples.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BankExport;

TEST(CashWithdrawalRequests, OwnSlotsOnlyForAKazennoeInstitutionFrom2010)
{
    const TExportPayer payer = ExportSamples::TreasuryPayer();
    const TExportCashRequest request = ExportSamples::CashWithdrawalRequests()[0];
    struct TRow {
        const char* Format;
        bool Kazennoe;
        QStringList Expected;   // slots 5 to 10
    };
    const QString budget = payer.Budget, body = payer.FinanceBody, name = payer.PppName, code = payer.PppCode,
                  entity = payer.EntityFullName, rpbs = payer.SenderRpbs;
    const std::vector<TRow> rows = {
        {"УФК (2012.8.0)", false, {{}, {}, name, {}, entity, {}}},
        {"УФК (2012.8.0)", true, {budget, body, name, code, entity, rpbs}},
        {"УФК (2009.3.0)", false, {budget, body, name, code, entity, rpbs}},
        {"УФК (2009.3.0)(Тарен)", false, {budget, body, name, code, entity, rpbs}},
        {"УФК (2010.6.0)", false, {{}, {}, name, {}, entity, {}}},
    };
    for (const TRow& row : rows) {
        TExportRun run;
        run.Format = QString::fromUtf8(row.Format);
        run.Kazennoe = row.Kazennoe;
        const QString record = CashWithdrawalRecord(run, payer, request);
        const QStringList fields = record.left(record.size() - 1).split(u'|');
        ASSERT_EQ(fields.size(), 32) << row.Format;
        EXPECT_EQ(fields.mid(4, 6), row.Expected) << row.Format << " " << record.toStdString();
    }
    // Without the ППП element both of its slots stay empty.
    TExportPayer noPpp = payer;
    noPpp.PppFound = false;
    TExportRun run;
    run.Format = QStringLiteral("УФК (2013.11.0)");
    run.Kazennoe = true;
    const QStringList fields = CashWithdrawalRecord(run, noPpp, request).split(u'|');
    EXPECT_EQ(fields[6], QString());
    EXPECT_EQ(fields[7], QString());
}

TEST(CashWithdrawalRequests, ChequeLinesRowsAndGaps)
{
    const std::vector<TExportCashRequest> samples = ExportSamples::CashWithdrawalRequests();
    // Symbols 50, 51, 50: two cheque lines in the order first met, the first with rows 1 and 3.
    EXPECT_EQ(ChequeLineRecords(samples[0]),
              (QStringList{QStringLiteral("ZSCH1|1000.10|1234567|АБ|06.02.2007|15.02.2013|50|"),
                           QStringLiteral("ZSCH1|234.56|1234567|АБ|06.02.2007|15.02.2013|51|")}));
    // Many small rows add up to the kopeck.
    TExportCashRequest many = samples[0];
    many.Lines.assign(1000, many.Lines[2]);
    EXPECT_EQ(ChequeLineRecords(many), QStringList{QStringLiteral("ZSCH1|100.00|1234567|АБ|06.02.2007|15.02.2013|50|")});
    // A request without rows has neither; its empty dates stay empty.
    bool gap = false;
    EXPECT_TRUE(ChequeLineRecords(samples[1]).isEmpty());
    EXPECT_TRUE(CashWithdrawalLineRecords(samples[1], gap).isEmpty());
    TExportRun run;
    run.Format = QStringLiteral("УФК (2013.11.0)");
    const QStringList fields = CashWithdrawalRecord(run, ExportSamples::TreasuryPayer(), samples[1]).split(u'|');
    EXPECT_EQ(fields[13], QString());   // the limit date
    EXPECT_EQ(fields[25], QString());   // the identity document's issue date

    // A row whose КБК is not found: empty code and kind, the document named; the others are written.
    TExportCashRequest broken = samples[0];
    broken.Lines[1].KbkFound = false;
    QTemporaryDir dir;
    TExportFile file(CodePageDos);
    ASSERT_EQ(file.Open(dir.filePath(QStringLiteral("01234101.ZSE"))), QString());
    run.Kazennoe = true;
    WriteCashWithdrawalRequest(run, ExportSamples::TreasuryPayer(), broken, file);
    ASSERT_EQ(file.Commit(), QString());
    ASSERT_EQ(file.Warnings().size(), 1);
    EXPECT_TRUE(file.Warnings()[0].contains(broken.Name));
    gap = false;
    const QStringList lines = CashWithdrawalLineRecords(broken, gap);
    EXPECT_TRUE(gap);
    EXPECT_EQ(lines.value(1), QStringLiteral("ZSCH2|2||||234.56||Пособие|"));
    EXPECT_EQ(lines.value(0), QStringLiteral("ZSCH2|1|07024219900001211|10|01-123|1000.00|Зарплата|(01-123)Заработная плата за январь|"));
}
