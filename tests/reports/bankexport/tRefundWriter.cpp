// Refund requests: the slots that follow the budget, the institution and the format number; the
// payment record without its closing separator; the classification gap.

#include "reports/bankexport/uExportFile.h"
#include "reports/bankexport/uRefundWriter.h"
#include "tExportSamples.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BankExport;

// Runs one refund through six combinations of format, institution kind and budget. The two payers
// differ only in Budget, so a change in slot 6 between them comes from the budget alone.
TEST(RefundRequests, SlotsFollowTheBudgetTheInstitutionAndTheFormat)
{
    TExportPayer federal = ExportSamples::TreasuryPayer();
    federal.Budget = QStringLiteral("Федеральный бюджет");
    const TExportPayer local = ExportSamples::TreasuryPayer();
    const TExportRefund request = ExportSamples::RefundRequests()[0];
    struct TRow {
        const char* Format;
        bool Kazennoe;
        bool Federal;
        const char* Rpbs;           // slot 6
        bool Own;                   // slots 11 to 13 filled
        int DocFields;              // fields of "ZVDOC"
    };
    // In these rows slot 6 is filled for a federal budget or for format 2010.6.0, and slots 11 to
    // 13 for a state institution (Kazennoe) or, again, for 2010.6.0. The payment record has 12
    // fields from 2012.8.0 on and 11 before.
    const std::vector<TRow> rows = {
        {"УФК (2011.7.0)", false, true, "01234", false, 11},
        {"УФК (2011.7.0)", false, false, "", false, 11},
        {"УФК (2011.7.0)", true, false, "", true, 11},
        {"УФК (2010.6.0)", false, false, "01234", true, 11},
        {"УФК (2012.8.0)", true, true, "01234", true, 12},
        {"УФК (2013.11.0)", false, false, "", false, 12},
    };
    for (const TRow& row : rows) {
        TExportRun run;
        run.Format = QString::fromUtf8(row.Format);
        run.Kazennoe = row.Kazennoe;
        bool gap = false;
        const QStringList records = RefundRecords(run, row.Federal ? federal : local, request, gap);
        // ASSERT ends the test here on a wrong count, before the indexing below could run past the
        // list.
        ASSERT_EQ(records.size(), 4);
        EXPECT_FALSE(gap);
        // split keeps empty parts, so slot N is always at index N - 1 and a closing separator adds
        // one empty part to the count.
        const QStringList zv = records[0].split(u'|');
        ASSERT_EQ(zv.size(), 26) << row.Format;
        EXPECT_EQ(zv[5], QString::fromUtf8(row.Rpbs)) << row.Format;
        EXPECT_EQ(zv[9], local.PppName) << row.Format;
        EXPECT_EQ(zv[10], row.Own ? local.PppCode : QString()) << row.Format;
        EXPECT_EQ(zv[11].isEmpty(), !row.Own) << row.Format;
        EXPECT_EQ(zv[12].isEmpty(), !row.Own) << row.Format;
        // The payment record ends with its purpose, the line break inside it made a blank.
        EXPECT_TRUE(records[1].endsWith(QStringLiteral("|Возврат излишне уплаченного налога по решению № 5")));
        const QStringList doc = records[1].split(u'|');
        ASSERT_EQ(doc.size(), row.DocFields) << row.Format;
        // The longer record has the target code at this index; in the shorter one the source of
        // funds stands there.
        EXPECT_EQ(doc[3], row.DocFields == 12 ? QStringLiteral("01-123") : QStringLiteral("1")) << row.Format;
        // Counted from the end, because the extra field of the longer record shifts the indexes
        // from the front.
        EXPECT_EQ(doc[row.DocFields - 3], QStringLiteral("05"));   // the priority as stored
        EXPECT_EQ(doc[row.DocFields - 2], QStringLiteral("3"));    // "0" goes as "3"
    }
}

// Drops only the КОСГУ flag and checks both ways a gap is reported: a warning with the request's
// name on the file, and the gap argument of RefundRecords. The records are still produced in full.
TEST(RefundRequests, AMissingClassificationIsNamed)
{
    TExportRefund request = ExportSamples::RefundRequests()[1];
    request.Line.KosguFound = false;
    // Declared before the file so that it is destroyed after it; the directory is deleted with
    // everything in it.
    QTemporaryDir dir;
    TExportFile file(CodePageWindows);
    ASSERT_EQ(file.Open(dir.filePath(QStringLiteral("01234101.ZVE"))), QString());
    TExportRun run;
    run.Format = QStringLiteral("УФК (2013.11.0)");
    WriteRefundRequest(run, ExportSamples::TreasuryPayer(), request, file);
    ASSERT_EQ(file.Commit(), QString());
    ASSERT_EQ(file.Warnings().size(), 1);
    EXPECT_TRUE(file.Warnings()[0].contains(request.Name));
    bool gap = false;
    const QStringList records = RefundRecords(run, ExportSamples::TreasuryPayer(), request, gap);
    EXPECT_TRUE(gap);
    // The target is unset, so the fourth field is empty. The stored priority "5" stays, while the
    // stored "3" after it becomes "0".
    EXPECT_EQ(records[1], QStringLiteral("ZVDOC||||2||100.00|643|100.00|5|0|Возврат аванса"));
    EXPECT_EQ(records[2], QStringLiteral("ZVDOCOSN|договор|Д-7||"));
    EXPECT_TRUE(records[3].startsWith(QStringLiteral("ZVDOCPOL|ЗАО \"Поставщик\"|0|0||")));
}
