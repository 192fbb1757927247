// Payment orders in the Treasury formats of 2012 and 2013: the header block, the record fields
// that depend on the document and the options, and the classification lines with their gaps;
// the slots of the cancellation requests that depend on the institution and the format.

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uCancellationWriter.h"
#include "reports/bankexport/uExportFile.h"
#include "reports/bankexport/uPaymentOrderWriter.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"
#include "tExportSamples.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BankExport;

namespace {

// The file's lines, decoded from windows-1251, each split into its fields (the last "|" dropped).
std::vector<QStringList> WrittenRecords(TExportRun& run, const TExportPayer& payer,
                                        const std::vector<TExportPaymentOrder>& orders, QStringList* warnings = nullptr)
{
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/01234301.PPD");
    TExportFile file(CodePageWindows);
    EXPECT_EQ(file.Open(name), QString());
    for (const TExportPaymentOrder& order : orders) {
        ++run.Written;
        WritePaymentOrder(run, payer, order, file);
    }
    EXPECT_EQ(file.Commit(), QString());
    if (warnings)
        *warnings = file.Warnings();
    QFile in(name);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    std::vector<QStringList> records;
    for (const QString& line : Win1251ToStr(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.endsWith(u'|')) << line.toStdString();
        records.push_back(line.left(line.size() - 1).split(u'|'));
    }
    return records;
}

TExportRun Run2012()
{
    TExportRun run;
    run.Format = FormatTreasury201208;
    run.Created = QDateTime(QDate(2014, 2, 3), QTime(9, 0));
    run.Counted = 3;
    run.Total = 116235.06;
    return run;
}

}  // namespace

TEST(TreasuryOrders, HeaderOnceAndTheSummaryOnlyForNonAutonomousInstitutions)
{
    const auto orders = ExportSamples::PaymentOrders();
    for (const bool autonomous : {false, true}) {
        TExportRun run = Run2012();
        run.Autonomous = autonomous;
        const auto records = WrittenRecords(run, ExportSamples::TreasuryPayer(), orders);
        ASSERT_GE(records.size(), 4u);
        EXPECT_EQ(records[0], QStringList({"FK", "TXPP120101", "", "", ""}));
        EXPECT_EQ(records[1][0], QStringLiteral("FROM"));
        EXPECT_EQ(records[1][1], QStringLiteral("3"));
        EXPECT_EQ(records[1][2], QStringLiteral("01234"));
        EXPECT_EQ(records[2], QStringList({"TO", "7300", "Управление Федерального казначейства по г. Москве"}));
        if (autonomous) {
            EXPECT_EQ(records[3][0], QStringLiteral("PPT"));
        } else {
            EXPECT_EQ(records[3], QStringList({"PP", "03.02.2014", "3", "116235.06"}));
        }
        int headers = 0, documents = 0;
        for (const QStringList& r : records) {
            headers += r[0] == QStringLiteral("FK") || r[0] == QStringLiteral("FROM") || r[0] == QStringLiteral("TO");
            documents += r[0] == QStringLiteral("PPT");
        }
        EXPECT_EQ(headers, 3);
        EXPECT_EQ(documents, 3);
    }
}

TEST(TreasuryOrders, RecordFieldsFollowTheDocument)
{
    TExportRun run = Run2012();
    run.Format = FormatTreasury201311;
    const auto records = WrittenRecords(run, ExportSamples::TreasuryPayer(), ExportSamples::PaymentOrders());
    std::vector<QStringList> ppt;
    for (const QStringList& r : records)
        if (r[0] == QStringLiteral("PPT"))
            ppt.push_back(r);
    ASSERT_EQ(ppt.size(), 3u);
    for (const QStringList& r : ppt)
        EXPECT_EQ(r.size(), 40);
    // Field numbers count the tag as 1.
    struct TExpect {
        size_t Document;
        int Field;
        const char* Value;
    };
    const std::vector<TExpect> table = {
        {0, 2, "45"},                 // leading zeros dropped
        {1, 2, "7"},
        {2, 2, "1234567890"},         // 12 characters left after the zeros: the first 10
        {0, 5, "3"},                  // stored "0" (electronic) is written "3"
        {1, 5, "1"},
        {2, 5, "0"},                  // stored "3" is written "0"
        {0, 23, "Оплата по счету № 17 от 01.03.2013 за канцелярские товары в том числе НДС 18% - 188.32 руб."},
        {0, 28, ""},                  // no tax period and no declaration date for other payments
        {0, 30, ""},
        {1, 28, "МС.12.2013"},
        {1, 30, "0"},                 // a tax payment without a declaration date
        {2, 30, "30.10.2013"},
        {0, 15, "500901001"},         // the account always names the KPP
        {0, 33, "7300"},
        {0, 35, "01234"},
        {0, 37, "20736У12340"},
        {0, 38, ""},                  // the supplier's account is not at a Treasury office
        {1, 39, "1"},
        {0, 40, "1"},
    };
    for (const TExpect& e : table)
        EXPECT_EQ(ppt[e.Document][e.Field - 1], QString::fromUtf8(e.Value)) << e.Document << " field " << e.Field;
}

TEST(TreasuryOrders, ClassificationLinesAndTheirGaps)
{
    TExportPayer payer = ExportSamples::TreasuryPayer();
    auto orders = ExportSamples::PaymentOrders();
    orders[0].ObligationMonth = 3;
    orders[0].SourceOfFunds = QStringLiteral("1");
    orders[1].Lines[0].KosguFound = false;   // the element was deleted from the book
    orders[1].Lines[0].KosguCode.clear();

    TExportRun run = Run2012();
    run.Kazennoe = false;
    QStringList warnings;
    auto records = WrittenRecords(run, payer, orders, &warnings);
    std::vector<QStringList> ppst;
    for (const QStringList& r : records)
        if (r[0] == QStringLiteral("PPST"))
            ppst.push_back(r);
    ASSERT_EQ(ppst.size(), 4u);   // one from the header of each of the first two, two rows of the third
    for (const QStringList& r : ppst)
        EXPECT_EQ(r.size(), 10);
    EXPECT_EQ(ppst[0], QStringList({"PPST", "07024219900001340", "10", "", "", "1234.56", "1", "03", "", ""}));
    // The gap writes empty classification parts and names the document.
    EXPECT_EQ(ppst[1][1], QString());
    EXPECT_EQ(ppst[1][2], QString());
    EXPECT_EQ(ppst[1][5], QStringLiteral("15000.00"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(orders[1].Name)) << warnings[0].toStdString();
    EXPECT_EQ(ppst[2][3], QStringLiteral("01-123"));
    EXPECT_EQ(ppst[3][4], QStringLiteral("02-456"));
    EXPECT_EQ(ppst[2][5], QStringLiteral("60000.25"));
    EXPECT_EQ(ppst[3][5], QStringLiteral("40000.25"));
    EXPECT_EQ(ppst[2][7], QStringLiteral("11"));
    EXPECT_EQ(ppst[2][9], QString());   // the source of funds only for a казенное institution

    // Zeros instead of the КБК, the source of funds of a казенное institution.
    payer.Kbk.NoKbk = QStringLiteral("2");
    run = Run2012();
    run.Kazennoe = true;
    records = WrittenRecords(run, payer, orders);
    ppst.clear();
    for (const QStringList& r : records)
        if (r[0] == QStringLiteral("PPST"))
            ppst.push_back(r);
    ASSERT_EQ(ppst.size(), 4u);
    EXPECT_EQ(ppst[0][1], QStringLiteral("00000000000000000340"));
    EXPECT_EQ(ppst[0][9], QStringLiteral("1"));
    EXPECT_EQ(ppst[2][9], QStringLiteral("2"));
    EXPECT_EQ(ppst[1][1], QString());   // the КОСГУ is still missing
}

TEST(TreasuryCancellations, OwnCodesOnlyForAKazennoeInstitutionFrom2012)
{
    const TExportCancellation request = ExportSamples::Cancellations().front();
    TExportPayer payer = ExportSamples::TreasuryPayer();
    struct TCase {
        const char* Format;
        bool Kazennoe;
        bool PppFound;
        std::vector<std::pair<int, const char*>> Slots;   // slot (the tag is 1) and its value
    };
    const std::vector<TCase> cases = {
        // Not казенное in 2012.8.0: no RPBS code, no ППП code, no finance body; the ППП name and
        // the budget stay.
        {"УФК (2012.8.0)", false, true,
         {{7, ""}, {9, "Министерство образования"}, {10, ""}, {11, " 1 "}, {12, ""},
          {18, "(ЗНД)Оплата ошибочно указана в заявке"}, {19, "Директор  "}}},
        {"УФК (2012.8.0)", true, true, {{7, "01234"}, {10, "075"}, {12, "Департамент финансов г. Москвы"}}},
        // Before 2012 the codes are written whatever the institution; the note has no prefix.
        {"УФК (2010.6.0)", false, true, {{7, "01234"}, {10, "075"}, {18, "Оплата ошибочно указана в заявке"}}},
        // An account without a ППП leaves both ППП slots empty.
        {"УФК (2009.4.0)", true, false, {{9, ""}, {10, ""}, {17, "12.03.2013"}}},
    };
    for (const TCase& c : cases) {
        TExportRun run;
        run.Format = QString::fromUtf8(c.Format);
        run.Kazennoe = c.Kazennoe;
        payer.PppFound = c.PppFound;
        const QStringList fields = CancellationRecord(run, payer, request).split(u'|');
        ASSERT_EQ(fields.size(), 29) << c.Format;   // 28 slots and the empty text after the last "|"
        for (const auto& [slot, value] : c.Slots)
            EXPECT_EQ(fields[slot - 1], QString::fromUtf8(value)) << c.Format << " slot " << slot;
    }
}
