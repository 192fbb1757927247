// Cash-expense requests: the kept of "ZR" that come and go with the format number, the request
// type and the institution; the basis records; the classification lines and their gaps.

#include "reports/bankexport/uCashExpenseWriter.h"
#include "reports/bankexport/uExportFile.h"
#include "tExportSamples.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BankExport;

namespace {

QStringList ExpenseFields(const QString& record)
{
    EXPECT_TRUE(record.endsWith(u'|')) << record.toStdString();
    return record.left(record.size() - 1).split(u'|');
}

// The kept of "ZR" that a format of number n has, in order.
std::vector<int> ZrSlots(int n)
{
    std::vector<int> kept;
    for (int slot = 1; slot <= 61; ++slot) {
        if ((slot == 3 || slot == 9 || slot == 10) && n < 6)
            continue;
        if ((slot == 15 || slot == 23) && n < 12)
            continue;
        if (slot == 19 && n != 9 && n < 12)
            continue;
        if (slot == 28 && n >= 12)
            continue;
        if (slot >= 32 && slot <= 35 && n >= 6)
            continue;
        kept.push_back(slot);
    }
    return kept;
}

// The value of a slot of the "ZR" record; "<absent>" when the format has no such slot.
QString Slot(const QStringList& fields, int n, int slot)
{
    const std::vector<int> kept = ZrSlots(n);
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i] == slot)
            return fields.value(int(i));
    return QStringLiteral("<absent>");
}

TExportRun ExpenseRun(const QString& format, bool kazennoe)
{
    TExportRun run;
    run.Format = format;
    run.Kind = KindCashExpense;
    run.Kazennoe = kazennoe;
    return run;
}

}  // namespace

TEST(CashExpenseRequests, RequestSlotsFollowTheFormatTheTypeAndTheInstitution)
{
    const TExportPayer payer = ExportSamples::TreasuryPayer();
    const std::vector<TExportPaymentOrder> samples = ExportSamples::CashExpenseRequests();
    const TExportPaymentOrder& full = samples[0];     // full request, VAT 188.32
    TExportPaymentOrder fullNoVat = full;
    fullNoVat.Vat = 0;
    const TExportPaymentOrder& shortTax = samples[1]; // short request, advance account
    struct TRow {
        const char* Format;
        bool Kazennoe;
        const TExportPaymentOrder* Order;
        int Slot;
        const char* Expected;
    };
    const std::vector<TRow> rows = {
        // 2009.1.0 has neither the request type nor the payer's codes, but the basis kept.
        {"УФК (2009.1.0)", true, &full, 3, "<absent>"},
        {"УФК (2009.1.0)", true, &full, 9, "<absent>"},
        {"УФК (2009.1.0)", true, &full, 15, "<absent>"},
        {"УФК (2009.1.0)", true, &full, 19, "<absent>"},
        {"УФК (2009.1.0)", true, &full, 32, "счет"},
        {"УФК (2009.1.0)", true, &full, 34, "01.03.2013"},
        {"УФК (2009.1.0)", true, &full, 26, ""},
        {"УФК (2009.1.0)", true, &fullNoVat, 28, ""},
        // 2011.7.0, a full request of an institution that is not казенное.
        {"УФК (2011.7.0)", false, &fullNoVat, 11, ""},
        {"УФК (2011.7.0)", false, &fullNoVat, 12, "Министерство образования"},
        {"УФК (2011.7.0)", false, &fullNoVat, 13, ""},
        {"УФК (2011.7.0)", false, &fullNoVat, 14, ""},
        {"УФК (2011.7.0)", false, &fullNoVat, 18, ""},
        {"УФК (2011.7.0)", false, &fullNoVat, 20, ""},
        {"УФК (2011.7.0)", false, &fullNoVat, 26, "0.00"},
        {"УФК (2011.7.0)", false, &fullNoVat, 28, "0.00"},
        {"УФК (2011.7.0)", true, &fullNoVat, 14, "Департамент финансов г. Москвы"},
        {"УФК (2011.7.0)", true, &fullNoVat, 32, "<absent>"},
        // 2012.9.0 has an empty slot 19 of its own.
        {"УФК (2012.9.0)", true, &full, 19, ""},
        // 2015.16.0, not казенное: the execution date and the obligation still go; no VAT slot.
        {"УФК (2015.16.0)", false, &full, 18, "14.03.2013"},
        {"УФК (2015.16.0)", false, &full, 20, "0373100000113000045"},
        {"УФК (2015.16.0)", false, &full, 28, "<absent>"},
        {"УФК (2015.16.0)", false, &full, 15, ""},
        {"УФК (2015.16.0)", true, &full, 15, "02290134"},
        {"УФК (2014.14.0)", false, &full, 18, ""},
        {"УФК (2014.14.0)", false, &full, 11, ""},
        // The territory: the ОКТМО from 2014.12 on unless it is "0", the ОКАТО before.
        {"УФК (2015.16.0)", true, &full, 46, "45286575000"},
        {"УФК (2015.16.0)", true, &shortTax, 46, "45375000"},
        {"УФК (2013.11.0)", true, &shortTax, 46, "45286575000"},
        // A short request: the payer's own KPP where it differs, no ППП name, no positions, no
        // recipient personal account; the advance flag; the recipient's "0" defaults.
        {"УФК (2013.11.0)", true, &shortTax, 9, ""},
        {"УФК (2013.11.0)", true, &shortTax, 10, "770101001"},
        {"УФК (2013.11.0)", true, &shortTax, 12, ""},
        {"УФК (2013.11.0)", true, &shortTax, 39, ""},
        {"УФК (2013.11.0)", true, &shortTax, 52, ""},
        {"УФК (2013.11.0)", true, &shortTax, 53, "Иванов И. И."},
        {"УФК (2013.11.0)", true, &shortTax, 27, "1"},
        {"УФК (2013.11.0)", true, &shortTax, 50, "0"},
        {"УФК (2013.11.0)", true, &full, 52, "Директор"},
        {"УФК (2013.11.0)", true, &full, 54, "Главный бухгалтер"},
        {"УФК (2013.11.0)", true, &full, 4, "45"},
        {"УФК (2013.11.0)", true, &full, 31, "Оплата по счету № 17 от 01.03.2013 за канцелярские товары в том числе НДС 18% - 188.32 руб."},
        {"УФК (2013.11.0)", true, &full, 30, "3"},
        {"УФК (2013.11.0)", true, &full, 61, ""},
    };
    for (const TRow& row : rows) {
        const QString format = QString::fromUtf8(row.Format);
        const int n = TreasuryFormatNumber(format);
        const QStringList fields = ExpenseFields(CashExpenseRecord(ExpenseRun(format, row.Kazennoe), payer, *row.Order));
        ASSERT_EQ(fields.size(), int(ZrSlots(n).size())) << row.Format;
        EXPECT_EQ(Slot(fields, n, row.Slot), QString::fromUtf8(row.Expected))
            << row.Format << " slot " << row.Slot << " of " << row.Order->Name.toStdString();
    }

    // The RPBS code goes for the federal budget only; a recipient without INN and KPP gets "0" from 2010.6.0.
    TExportPayer federal = payer;
    federal.Budget = QStringLiteral("Федеральный бюджет");
    TExportPaymentOrder bare = full;
    bare.Recipient.Inn.clear();
    bare.Recipient.Kpp.clear();
    const QStringList early = ExpenseFields(CashExpenseRecord(ExpenseRun(QStringLiteral("УФК (2009.3.0)"), true), federal, bare));
    EXPECT_EQ(Slot(early, 3, 6), QStringLiteral("01234"));
    EXPECT_EQ(Slot(early, 3, 37), QString());
    EXPECT_EQ(Slot(early, 3, 38), QString());
    const QStringList later = ExpenseFields(CashExpenseRecord(ExpenseRun(QStringLiteral("УФК (2010.6.0)"), true), payer, bare));
    EXPECT_EQ(Slot(later, 6, 6), QString());
    EXPECT_EQ(Slot(later, 6, 37), QStringLiteral("0"));
    EXPECT_EQ(Slot(later, 6, 38), QStringLiteral("0"));
}

TEST(CashExpenseRequests, BasisRecordsByKindIdentifierAndContract)
{
    const TExportPaymentOrder full = ExportSamples::CashExpenseRequests()[0];
    struct TRow {
        const char* Format;
        const char* Kind;
        const char* Uin;
        const char* Registry;
        QStringList Expected;
    };
    const std::vector<TRow> rows = {
        {"УФК (2010.6.0)", "3", "", "1", {}},
        {"УФК (2011.7.0)", "3", "", "1",
         {"ZROSN|счет|17|01.03.2013|Счет на оплату канцтоваров|",
          "ZROSN|государственный контракт|ГК-5/2013|15.01.2013|Поставка канцелярских товаров|"}},
        {"УФК (2012.9.0)", "3", "", "", {"ZROSN||счет|17|01.03.2013|Счет на оплату канцтоваров|",
                                         "ZROSN|договор|ГК-5/2013|15.01.2013|Поставка канцелярских товаров|"}},
        // a contract as the basis itself names no second contract record
        {"УФК (2013.11.0)", "1", "", "1", {"ZROSN||государственный контракт|17|01.03.2013|Счет на оплату канцтоваров|"}},
        {"УФК (2015.16.0)", "8", "", "1", {}},
        {"УФК (2015.16.0)", "", "", "1", {}},
        {"УФК (2015.16.0)", "8", "321", "1", {"ZROSN||УИН|321|01.03.2013|Счет на оплату канцтоваров|"}},
        {"УФК (2014.12.1)", "3", "321", "1", {"ZROSN||счет|17|01.03.2013|Счет на оплату канцтоваров|"}},
        {"УФК (2014.12.2)", "3", "", "1",
         {"ZROSN||УИН||01.03.2013|Счет на оплату канцтоваров|",
          "ZROSN|государственный контракт|ГК-5/2013|15.01.2013|Поставка канцелярских товаров|"}},
    };
    for (const TRow& row : rows) {
        TExportPaymentOrder order = full;
        order.BasisKind = QString::fromUtf8(row.Kind);
        order.Uin = QString::fromUtf8(row.Uin);
        order.Contract.RegistryNumber = QString::fromUtf8(row.Registry);
        EXPECT_EQ(CashExpenseBasisRecords(ExpenseRun(QString::fromUtf8(row.Format), true), order), row.Expected)
            << row.Format << " kind " << row.Kind;
    }
    // A short request: "2" in slot 2 from 2012.9.0, no basis text, "-" only for a full one.
    TExportPaymentOrder shortOne = full;
    shortOne.RequestType = QStringLiteral("2");
    shortOne.BasisKind = QStringLiteral("8");
    shortOne.Uin = QStringLiteral("321");
    EXPECT_EQ(CashExpenseBasisRecords(ExpenseRun(QStringLiteral("УФК (2014.13.0)"), true), shortOne),
              QStringList{QStringLiteral("ZROSN|2|УИН|321|01.03.2013||")});
    TExportPaymentOrder fullUin = shortOne;
    fullUin.RequestType = QStringLiteral("1");
    fullUin.BasisText.clear();
    EXPECT_EQ(CashExpenseBasisRecords(ExpenseRun(QStringLiteral("УФК (2014.13.0)"), true), fullUin),
              QStringList{QStringLiteral("ZROSN||УИН|321|01.03.2013|-|")});
}

TEST(CashExpenseRequests, ClassificationLinesAndTheirGaps)
{
    const std::vector<TExportPaymentOrder> samples = ExportSamples::CashExpenseRequests();
    bool gap = false;
    // Rows of a full request in 2011.7.0 carry "0.00"; the recipient's code goes with its КОСГУ.
    EXPECT_EQ(CashExpenseLineRecords(ExpenseRun(QStringLiteral("УФК (2011.7.0)"), true), samples[0], gap),
              (QStringList{QStringLiteral("ZRST|1|10|07024219900001340|31|18210102010011000110|01-123|02-456|1000.00|0.00|"
                                          "Бумага|(01-123)Бумага офисная А4|"),
                           QStringLiteral("ZRST|1|10|07024219900001310|||||234.56|0.00|Степлеры||")}));
    EXPECT_FALSE(gap);
    // A short request without rows ends after the two empty fields that follow the amount from
    // 2010.6.0 on; before, it has the note slot.
    const TExportPaymentOrder& header = samples[1];
    EXPECT_EQ(CashExpenseLineRecords(ExpenseRun(QStringLiteral("УФК (2010.6.0)"), true), header, gap),
              QStringList{QStringLiteral("ZRST||20|18210102010011000110211|||||15000.00|||")});
    EXPECT_EQ(CashExpenseLineRecords(ExpenseRun(QStringLiteral("УФК (2009.3.0)"), true), header, gap),
              QStringList{QStringLiteral("ZRST||20|18210102010011000110211|||||15000.00|||НДФЛ|")});
    // The short request's rows keep the note slot, empty.
    EXPECT_EQ(CashExpenseLineRecords(ExpenseRun(QStringLiteral("УФК (2015.16.0)"), true), samples[2], gap).value(0),
              QStringLiteral("ZRST|2|10|07024219900001310|||01-123||60000.25||||"));
    EXPECT_FALSE(gap);

    // A КОСГУ not found writes an empty code and names the document; the account's rule that
    // writes no КБК is not applied to requests.
    TExportPaymentOrder broken = samples[0];
    broken.Lines[1].KosguFound = false;
    TExportPayer payer = ExportSamples::TreasuryPayer();
    payer.Kbk.NoKbk = QStringLiteral("1");
    QTemporaryDir dir;
    TExportFile file(CodePageWindows);
    ASSERT_EQ(file.Open(dir.filePath(QStringLiteral("01234101.ZRD"))), QString());
    TExportRun run = ExpenseRun(QStringLiteral("УФК (2015.16.0)"), true);
    WriteCashExpenseRequest(run, payer, broken, file);
    WriteCashExpenseRequest(run, payer, samples[1], file);
    ASSERT_EQ(file.Commit(), QString());
    ASSERT_EQ(file.Warnings().size(), 1);
    EXPECT_TRUE(file.Warnings()[0].contains(broken.Name)) << file.Warnings()[0].toStdString();
    EXPECT_EQ(CashExpenseLineRecords(run, broken, gap).value(1), QStringLiteral("ZRST|1|||||||234.56||Степлеры||"));
    EXPECT_TRUE(gap);
    EXPECT_EQ(CashExpenseLineRecords(run, broken, gap).value(0).section(u'|', 3, 3), QStringLiteral("07024219900001340"));
}
