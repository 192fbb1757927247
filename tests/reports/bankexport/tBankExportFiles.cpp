// The export writers against golden files: every format of payment orders and cash requests in
// both code pages, byte for byte, each file also passed through the independent checker.

#include "reports/bankexport/uBankExportRun.h"
#include "reports/bankexport/uCancellationWriter.h"
#include "reports/bankexport/uCashExpenseWriter.h"
#include "reports/bankexport/uCashRequestWriter.h"
#include "reports/bankexport/uCashWithdrawalWriter.h"
#include "reports/bankexport/uClarificationWriter.h"
#include "reports/bankexport/uExportFile.h"
#include "reports/bankexport/uPaymentOrderWriter.h"
#include "reports/bankexport/uRefundWriter.h"
#include "reports/bankexport/uStateContractWriter.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"
#include "tExportCheck.h"
#include "tExportSamples.h"

#include "core/util/uTextUtils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BankExport;

namespace {

// The trailing slash matters, since callers append the file name directly.
const QString GoldenDirPath = QStringLiteral(DN_SOURCE_DIR "/tests/reports/bankexport/golden/");

// One golden file per case and code page. The Slug goes into the golden file's name, the call of
// the checker and the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct TCase {
    const char* Slug;
    QString Format;
    QString Kind;
    bool Treasury;
};

// The position in this list is the test parameter. The rows txiu_e and txiu_t share format and
// kind and differ only in the slug, by whose ending WriteCase picks the contract.
std::vector<TCase> Cases()
{
    return {{"clientbank", FormatClientBank, KindPaymentOrder, false},
            {"sberbank", FormatSberbank, KindPaymentOrder, false},
            {"plain", FormatPlainText, KindPaymentOrder, false},
            {"pp200501", FormatTreasury200501, KindPaymentOrder, true},
            {"pp200508", FormatTreasury200508, KindPaymentOrder, true},
            {"pp200512", FormatTreasury200512, KindPaymentOrder, true},
            {"pp200601", FormatTreasury200601, KindPaymentOrder, true},
            {"pp200707", FormatTreasury200707, KindPaymentOrder, true},
            {"zs200512", FormatTreasury200512, KindCashRequest, true},
            {"zs200707", FormatTreasury200707, KindCashRequest, true},
            {"txpp120101", FormatTreasury201208, KindPaymentOrder, true},
            {"txpp120701", FormatTreasury201209, KindPaymentOrder, true},
            {"txpp130701", FormatTreasury201311, KindPaymentOrder, true},
            {"txza090101", QStringLiteral("УФК (2009.1.0)"), KindCancellation, true},
            {"txza090925", QStringLiteral("УФК (2009.4.0)"), KindCancellation, true},
            {"txza100701", QStringLiteral("УФК (2010.6.0)"), KindCancellation, true},
            {"txza120101", QStringLiteral("УФК (2012.8.0)"), KindCancellation, true},
            {"txzs090101", QStringLiteral("УФК (2009.1.0)"), KindCashRequest, true},
            {"txzs090101_t1", QStringLiteral("УФК (2009.1.0)(Тарен)"), KindCashRequest, true},
            {"txzs090101_t3", QStringLiteral("УФК (2009.3.0)(Тарен)"), KindCashRequest, true},
            {"txzs090810", QStringLiteral("УФК (2009.3.0)"), KindCashRequest, true},
            {"txzs100701", QStringLiteral("УФК (2010.6.0)"), KindCashRequest, true},
            {"txzs120101", QStringLiteral("УФК (2012.8.0)"), KindCashRequest, true},
            {"txzs130701", QStringLiteral("УФК (2013.11.0)"), KindCashRequest, true},
            {"txzv090101", QStringLiteral("УФК (2009.1.0)"), KindRefund, true},
            {"txzv090810", QStringLiteral("УФК (2009.3.0)"), KindRefund, true},
            {"txzv100701", QStringLiteral("УФК (2010.6.0)"), KindRefund, true},
            {"txzv110101", QStringLiteral("УФК (2011.7.0)"), KindRefund, true},
            {"txzv120101", QStringLiteral("УФК (2012.8.0)"), KindRefund, true},
            {"txzv120701", QStringLiteral("УФК (2012.9.0)"), KindRefund, true},
            {"txzv130701", QStringLiteral("УФК (2013.11.0)"), KindRefund, true},
            {"txuf090101", QStringLiteral("УФК (2009.1.0)"), KindClarification, true},
            {"txuf090810", QStringLiteral("УФК (2009.3.0)"), KindClarification, true},
            {"txuf090925", QStringLiteral("УФК (2009.4.0)"), KindClarification, true},
            {"txuf100701", QStringLiteral("УФК (2010.6.0)"), KindClarification, true},
            {"txuf120101", QStringLiteral("УФК (2012.8.0)"), KindClarification, true},
            {"txsk", FormatStateContract, KindContractInformation, true},
            {"txiu_e", FormatStateContract, KindContractExecution, true},
            {"txiu_t", FormatStateContract, KindContractExecution, true},
            {"txzr090101", QStringLiteral("УФК (2009.1.0)"), KindCashExpense, true},
            {"txzr090810", QStringLiteral("УФК (2009.3.0)"), KindCashExpense, true},
            {"txzr100701", QStringLiteral("УФК (2010.6.0)"), KindCashExpense, true},
            {"txzr110101", QStringLiteral("УФК (2011.7.0)"), KindCashExpense, true},
            {"txzr120101", QStringLiteral("УФК (2012.8.0)"), KindCashExpense, true},
            {"txzr120701", QStringLiteral("УФК (2012.9.0)"), KindCashExpense, true},
            {"txzr130701", QStringLiteral("УФК (2013.11.0)"), KindCashExpense, true},
            {"txzr140101_121", QStringLiteral("УФК (2014.12.1)"), KindCashExpense, true},
            {"txzr140101_122", QStringLiteral("УФК (2014.12.2)"), KindCashExpense, true},
            {"txzr140101_130", QStringLiteral("УФК (2014.13.0)"), KindCashExpense, true},
            {"txzr140101_140", QStringLiteral("УФК (2014.14.0)"), KindCashExpense, true},
            {"txzr150101", QStringLiteral("УФК (2015.16.0)"), KindCashExpense, true}};
}

// Gives an empty array when the file can't be opened, so a caller can't tell a missing file from
// an empty one and has to check for emptiness itself. No text translation is applied: CR LF stays
// as stored.
QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the samples of a case into folder; the file's name.
QString WriteCase(const TCase& c, const QString& codePage, const QString& folder, QStringList* warnings = nullptr)
{
    // The run is filled with fixed values, the creation time too. Anything taken from the clock
    // would change the output from day to day and break the byte comparison.
    TExportRun run;
    run.Format = c.Format;
    run.Kind = c.Kind;
    run.CodePage = codePage;
    run.ReceivingProgram = QStringLiteral("Система  \"iBank 2\" ООО \"БИФИТ\"");
    run.BeginDate = QDate(2013, 3, 1);
    run.EndDate = QDate(2014, 1, 31);
    run.Created = QDateTime(QDate(2014, 2, 3), QTime(9, 5, 7));
    run.Kazennoe = true;
    for (const TExportPaymentOrder& order : ExportSamples::PaymentOrders()) {
        ++run.Counted;
        run.Total += order.Amount;
    }
    const TExportPayer payer = c.Treasury ? ExportSamples::TreasuryPayer() : ExportSamples::CommercialPayer();
    TFileNameInput name;
    name.Format = c.Format;
    name.Kind = c.Kind;
    name.CodePage = codePage;
    // The client-bank format takes a full file name here, the others a folder to which the built
    // name is added.
    name.Folder = c.Format == FormatClientBank ? folder + QStringLiteral("/Client.txt") : folder + u'/';
    name.RpbsCode = payer.Rpbs;
    name.BeginDate = run.BeginDate;
    name.BudgetLevel = payer.BudgetLevel;
    QString fileName;
    // An empty string means success for BuildExportFileName, Open and Commit alike; otherwise it
    // is the message, which the failed comparison prints.
    EXPECT_EQ(BuildExportFileName(name, fileName), QString());
    TExportFile file(codePage);
    EXPECT_EQ(file.Open(fileName), QString());
    if (IsStateContractKind(c.Kind)) {
        // One document to a file.
        const std::vector<TExportStateContract> contracts = ExportSamples::StateContracts();
        // The samples are used by position: 0 for contract information, 1 for the slug ending in
        // "_e", 2 for the remaining one, txiu_t. The sample list must keep that order.
        const TExportStateContract& contract = contracts[c.Kind == KindContractInformation ? 0 : QByteArray(c.Slug).endsWith("_e") ? 1 : 2];
        QStringList gaps;
        // Must precede the lines, because a warning about a lost character names the document set
        // at that moment.
        file.SetCurrentDocument(contract.Name);
        for (const QString& line : c.Kind == KindContractInformation ? ContractInformationLines(payer, contract, gaps)
                                                                      : ContractExecutionLines(payer, contract))
            file.Line(line);
        EXPECT_TRUE(gaps.isEmpty());
    } else if (c.Kind == KindClarification) {
        for (const TExportClarification& notice : ExportSamples::Clarifications()) {
            // Raised before the call, so the writer sees the number of the document it is writing,
            // 1 for the first. The other loops that count keep the same order.
            ++run.Written;
            WritePaymentClarification(run, payer, notice, file);
        }
    } else if (c.Kind == KindRefund) {
        for (const TExportRefund& request : ExportSamples::RefundRequests()) {
            ++run.Written;
            WriteRefundRequest(run, payer, request, file);
        }
    } else if (c.Kind == KindCashExpense) {
        for (const TExportPaymentOrder& request : ExportSamples::CashExpenseRequests()) {
            ++run.Written;
            WriteCashExpenseRequest(run, payer, request, file);
        }
    } else if (c.Kind == KindCancellation) {
        for (const TExportCancellation& request : ExportSamples::Cancellations()) {
            ++run.Written;
            WriteCancellationRequest(run, payer, request, file);
        }
    } else if (c.Kind == KindCashRequest && IsCashWithdrawalFormat(c.Format)) {
        // Has to stand before the plain KindCashRequest branch, which would otherwise take these
        // formats too and write them with the early writer.
        for (const TExportCashRequest& request : ExportSamples::CashWithdrawalRequests()) {
            ++run.Written;
            WriteCashWithdrawalRequest(run, payer, request, file);
        }
    } else if (c.Kind == KindCashRequest) {
        for (const TExportCashRequest& request : ExportSamples::CashRequests()) {
            ++run.Written;
            WriteEarlyCashRequest(run, payer, request, file);
        }
    } else {
        for (const TExportPaymentOrder& order : ExportSamples::PaymentOrders()) {
            ++run.Written;
            WritePaymentOrder(run, payer, order, file);
        }
        // Closes the file once, after the last order; the other kinds have no such step here.
        FinishPaymentOrderFile(run, file);
    }
    // The finished content appears under its name only here, so the returned name can't be read
    // before this point.
    EXPECT_EQ(file.Commit(), QString());
    if (warnings)
        *warnings = file.Warnings();
    return fileName;
}

// The golden file is kept readable (UTF-8); the export must equal it in the code page, byte for byte.
QByteArray GoldenBytes(const QString& golden, const QString& codePage)
{
    const QString text = QString::fromUtf8(ReadAll(golden));
    return codePage == CodePageDos ? StrToOem(text) : StrToWin1251(text);
}

}  // namespace

class BankExportGolden : public ::testing::TestWithParam<std::tuple<int, QString>>
{
};

TEST_P(BankExportGolden, FileEqualsGoldenAndPassesTheChecker)
{
    const TCase c = Cases()[std::get<0>(GetParam())];
    const QString codePage = std::get<1>(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fileName = WriteCase(c, codePage, dir.path());
    const QByteArray written = ReadAll(fileName);
    // Stops here on an empty export. Without it a missing export and a missing golden file would
    // both read as empty and compare equal.
    ASSERT_FALSE(written.isEmpty()) << fileName.toStdString();
    // For example, txsk in the Windows page gives txsk-windows.txt. Each code page has its own
    // golden file although both are stored as UTF-8.
    const QString golden = GoldenDirPath + QString::fromLatin1(c.Slug) + u'-' + codePage.toLower() + QStringLiteral(".txt");
    // With this variable set, the golden file is rewritten from the fresh output and then
    // compared. The comparison then proves only that the conversion to UTF-8 and back loses
    // nothing, so a change in the format no longer fails it.
    if (qEnvironmentVariableIsSet("DN_UPDATE_GOLDEN")) {
        // The file closes at the end of this block, before GoldenBytes opens it again.
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write((codePage == CodePageDos ? OemToStr(written) : Win1251ToStr(written)).toUtf8());
    }
    EXPECT_EQ(written, GoldenBytes(golden, codePage)) << golden.toStdString();

    EXPECT_TRUE(ExportCheck::Passes(QString::fromLatin1(c.Slug), codePage, fileName));
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BankExportGolden,
                         ::testing::Combine(::testing::Range(0, int(Cases().size())), ::testing::Values(CodePageWindows, CodePageDos)),
                         [](const auto& info) {
                             // The generated name must be unique within the suite, hence the code
                             // page after the slug. Two rows with the same slug would clash.
                             return std::string(Cases()[std::get<0>(info.param)].Slug) + "_"
                                    + std::get<1>(info.param).toStdString();
                         });

TEST(BankExportFileNames, FollowTheRules)
{
    // One expected name. Rows without the last two values get a counter of 0 and an empty budget
    // level.
    struct TRow {
        QString Format, Kind, CodePage;
        QDate Date;
        int Digit;
        const char* Expected;
        int Counter = 0;            // files of the run before this one
        QString BudgetLevel;
    };
    const QString expense = QStringLiteral("Заявка на кассовый расход");
    const QString contract = QStringLiteral("Сведения о ГК (его изменении)");
    const QString level1 = QStringLiteral("1"), level2 = QStringLiteral("2"), level3 = QStringLiteral("3");
    // Read the first as code 01234, V for day 31, 01 for the sequence, then PP and C for December.
    // In the third the budget level is 2, so December counts from "D" and becomes "O"; digit 3
    // plus 7 earlier files make 10, written "0A".
    const std::vector<TRow> rows = {
        // 2008 to 2015: the month as a digit for the federal budget and state contracts, else from "D";
        // the sequence from 10 on as "0" and a letter.
        {FormatTreasury201208, KindPaymentOrder, CodePageWindows, QDate(2013, 12, 31), 1, "/x/01234V01.PPC", 0, level1},
        {FormatTreasury201311, KindPaymentOrder, CodePageDos, QDate(2013, 1, 5), 1, "/x/01234501.PPD", 0, level3},
        {QStringLiteral("УФК (2015.16.0)"), expense, CodePageWindows, QDate(2015, 12, 10), 3, "/x/01234A0A.ZRO", 7, level2},
        {QStringLiteral("УФК (2009.1.0)(Тарен)"), KindCashRequest, CodePageWindows, QDate(2010, 2, 1), 9, "/x/01234109.ZSE",
         0, level2},
        {FormatStateContract, contract, CodePageWindows, QDate(2013, 10, 9), 1, "/x/01234903.SKA", 2, level3},
        {FormatSberbank, KindPaymentOrder, CodePageDos, QDate(2013, 3, 1), 1, "/x/CLIENT.EDO"},
        {FormatPlainText, KindPaymentOrder, CodePageDos, QDate(2013, 3, 1), 1, "/x/EXPORT.TXT"},
        {FormatPlainText, KindPaymentOrder, CodePageWindows, QDate(2013, 3, 1), 1, "/x/EXPORTW.TXT"},
        {FormatPlainText, KindPaymentOrder, QString(), QDate(2013, 3, 1), 1, "/x/EXPORTW.TXT"},
        {FormatTreasury200601, KindPaymentOrder, CodePageWindows, QDate(2013, 12, 31), 3, "/x/01234V03.PPC"},
        {FormatTreasury200512, KindPaymentOrder, CodePageWindows, QDate(2013, 10, 9), 1, "/x/01234901.PPA"},
        {FormatTreasury200707, KindPaymentOrder, CodePageWindows, QDate(2013, 5, 10), 2, "/x/01234A02.PF5"},
        {FormatTreasury200707, KindCashRequest, CodePageWindows, QDate(2013, 5, 10), 2, "/x/01234A02.ZS5"},
        {FormatTreasury200508, KindPaymentOrder, CodePageWindows, QDate(2013, 11, 5), 4, "/x/0123405B.PP4"},
        {FormatTreasury200501, KindPaymentOrder, CodePageWindows, QDate(2013, 1, 25), 1, "/x/0123425" "1.PP1"},
    };
    for (const TRow& row : rows) {
        TFileNameInput input;
        input.Format = row.Format;
        input.Kind = row.Kind;
        input.CodePage = row.CodePage;
        // No slash at the end, yet the expected names have one between folder and file, so the
        // builder has to add it.
        input.Folder = QStringLiteral("/x");
        input.RpbsCode = QStringLiteral("01234");
        // Not every format orders the parts alike: 5 November 2013 with digit 4 gives 0123405B.PP4
        // for FormatTreasury200508, that is day 05, month B and the digit in the extension.
        input.BeginDate = row.Date;
        input.SequenceDigit = row.Digit;
        input.FileCounter = row.Counter;
        input.BudgetLevel = row.BudgetLevel;
        QString name;
        EXPECT_EQ(BuildExportFileName(input, name), QString());
        EXPECT_EQ(name, QString::fromUtf8(row.Expected)) << row.Format.toStdString();
    }
    TFileNameInput client;
    // For this format the folder value is the whole path and comes back unchanged; the code, date
    // and digit are left unset and not asked for.
    client.Format = FormatClientBank;
    client.Folder = QStringLiteral("/home/u/Client.txt");
    QString name;
    EXPECT_EQ(BuildExportFileName(client, name), QString());
    EXPECT_EQ(name, client.Folder);
}

// The code goes straight into the file name. Values with a slash, a backslash or a space must
// bring back a message and leave the name empty, so the caller has no path to open.
TEST(BankExportFileNames, RefuseACodeThatCouldSteerThePath)
{
    for (const char* code : {"../etc", "01/23", "01 23", "a\\b"}) {
        TFileNameInput input;
        input.Format = FormatTreasury200601;
        input.Folder = QStringLiteral("/x/");
        input.RpbsCode = QString::fromUtf8(code);
        input.BeginDate = QDate(2013, 3, 1);
        QString name;
        EXPECT_FALSE(BuildExportFileName(input, name).isEmpty()) << code;
        EXPECT_TRUE(name.isEmpty());
    }
}

TEST(BankExportValues, SharedRoutines)
{
    // The leading blank goes together with the zeros, and trailing zeros stay. Text of zeros alone
    // becomes empty, not "0".
    EXPECT_EQ(StripLeadingZeros(QStringLiteral(" 000120")), QStringLiteral("120"));
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("0")), QString());
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("000")), QString());
    EXPECT_EQ(AmountRoubles(1234.56), QStringLiteral("1234.56"));
    EXPECT_EQ(AmountKopecks(1234.56), QStringLiteral("123456"));
    EXPECT_EQ(AmountRoubles(1234567.5), QStringLiteral("1234567.50"));
    EXPECT_EQ(AmountRoubles(0.005), QStringLiteral("0.01"));
    // Three entries probe the lookup. Names differ by case, so "банк" skips the first entry and
    // finds B, and "БАНК" finds nothing. The value is all that follows the first "=", which keeps
    // "C=D" whole.
    const QStringList list = {QStringLiteral("Банк=A"), QStringLiteral("банк=B"), QStringLiteral("Банк=C=D")};
    EXPECT_EQ(ValueOfName(QStringLiteral("банк"), list), QStringLiteral("B"));
    EXPECT_EQ(ValueOfName(QStringLiteral("Банк"), {QStringLiteral("Банк=C=D")}), QStringLiteral("C=D"));
    EXPECT_EQ(ValueOfName(QStringLiteral("БАНК"), list), QString());
    // Days up to 9 are digits and later ones letters from A on, so any day of a month fits one
    // character: 31 is 21 places after A, which is V.
    EXPECT_EQ(DayCharacter(31), u'V');
    EXPECT_EQ(DayCharacter(10), u'A');
    EXPECT_EQ(DayCharacter(9), u'9');
    EXPECT_EQ(FinanceSourceDigit(QStringLiteral("ВР")), QStringLiteral("3"));
    EXPECT_EQ(FinanceSourceDigit(QStringLiteral("XX")), QStringLiteral("0"));
    EXPECT_EQ(KbkKindCode(2), QStringLiteral("31"));
    EXPECT_EQ(KbkKindCode(7), QStringLiteral("10"));
    EXPECT_EQ(BasisDocumentKindName(QStringLiteral("6")), QStringLiteral("счет-фактура"));
    EXPECT_EQ(BasisDocumentKindName(QStringLiteral("8")), QString());
    EXPECT_EQ(RequestKindSuffix(QStringLiteral("ZV")), QStringLiteral("(Заявка на возврат)"));
    EXPECT_EQ(DateText(QDate()), QString());
    // Day zero of the Delphi and OLE date count stands for no date, so it prints as empty like an
    // invalid QDate.
    EXPECT_EQ(DateText(QDate(1899, 12, 30)), QString());
}

TEST(BankExportValues, SplitKbkByTheAccountsRules)
{
    QString texts[3];
    TKbkRules plain;
    // The result is five fields joined by bars. Parts are cut at spaces, not by width: "0702"
    // without a space stays whole in the second field.
    EXPECT_EQ(SplitKbk(QStringLiteral("0702"), false, 0, QStringLiteral("340"), plain, texts),
              QStringLiteral("|0702|||"));
    EXPECT_EQ(SplitKbk(QStringLiteral("07 02 4219900 001"), false, 0, QStringLiteral("340"), plain, texts),
              QStringLiteral("|07|02|4219900|001"));
    // With the flag set, the first part is kept and the rest become zeros of widths 4, 7 and 3.
    EXPECT_EQ(SplitKbk(QStringLiteral("07 02 4219900 001"), true, 0, QStringLiteral("340"), plain, texts),
              QStringLiteral("|07|0000|0000000|000"));
    TKbkRules full;
    // FullKbk overrides that flag: the same code keeps every part.
    full.FullKbk = QStringLiteral("1");
    EXPECT_EQ(SplitKbk(QStringLiteral("07 02 4219900 001"), true, 0, QString(), full, texts),
              QStringLiteral("|07|02|4219900|001"));
    TKbkRules none;
    // "1" empties all fields, while "2" below fills the last four with zeros of widths 3, 4, 7 and
    // 3; the real parts are dropped in both.
    none.NoKbk = QStringLiteral("1");
    EXPECT_EQ(SplitKbk(QStringLiteral("07 02"), false, 0, QString(), none, texts), QStringLiteral("||||"));
    TKbkRules zeros;
    zeros.NoKbk = QStringLiteral("2");
    EXPECT_EQ(SplitKbk(QStringLiteral("07 02"), false, 0, QString(), zeros, texts),
              QStringLiteral("|000|0000|0000000|000"));
    // With 2 as the third argument the code moves out of the fields into texts[1]: "182 1 01"
    // loses its spaces and gets "110" appended, giving 182101110. The other two slots stay empty.
    EXPECT_EQ(SplitKbk(QStringLiteral("182 1 01"), false, 2, QStringLiteral("110"), plain, texts),
              QStringLiteral("||||"));
    EXPECT_EQ(texts[1], QStringLiteral("182101110"));
    EXPECT_TRUE(texts[0].isEmpty() && texts[2].isEmpty());
    // The zeros are 3 + 4 + 7 + 3 = 17 digits, and "110" completes them to 20.
    EXPECT_EQ(KbkForExport(QStringLiteral("182 101"), QStringLiteral("110"), zeros),
              QStringLiteral("00000000000000000110"));
}

TEST(BankExportFormats, SberbankLineIsAlways888Characters)
{
    TExportRun run;
    run.Format = FormatSberbank;
    run.Written = 1;
    const TExportPayer payer = ExportSamples::CommercialPayer();
    for (TExportPaymentOrder order : ExportSamples::PaymentOrders()) {
        // A missing priority has to keep its place as a blank; dropping it would shift every field
        // after it and shorten the line.
        for (const QString& priority : {QString(), QStringLiteral("5")}) {
            order.OterPl = priority;
            const QString line = SberbankLine(run, payer, order);
            EXPECT_EQ(line.size(), 888) << order.Name.toStdString();
            // A line break inside a purpose text would split the record in two.
            EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r'));
            // Counted from 0, so this is the 155th character of the line.
            EXPECT_EQ(line.mid(154, 1), priority.isEmpty() ? QStringLiteral(" ") : priority);
        }
    }
}

TEST(BankExportFormats, PurposeLinesAndPlainTextParts)
{
    // The blank line must vanish. At 50 characters a line the 120 letters alone would need three
    // lines (50, 50, 20), and with the first line and the five digits that makes nine, so a result
    // of six shows the limit on the count.
    const QStringList lines = PurposeLines(QStringLiteral("Первая строка\r\n\r\n") + QString(120, u'ж')
                                           + QStringLiteral("\n3\n4\n5\n6\n7"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Первая строка"));
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 50);
    EXPECT_EQ(PurposeLines(QStringLiteral("Одна")), QStringList{QStringLiteral("Одна")});

    TExportPaymentOrder order;
    order.Purpose = QStringLiteral("За товар\r\nВ т.ч. НДС 18%");
    QString part1, part2;
    // A line that starts with the VAT note goes to the second part. Below, a second line of
    // another kind is joined to the first by a blank, and part2, still filled from this call, has
    // to be emptied.
    PlainTextPurposeParts(order, part1, part2);
    EXPECT_EQ(part1, QStringLiteral("За товар"));
    EXPECT_EQ(part2, QStringLiteral("В т.ч. НДС 18%"));
    order.Purpose = QStringLiteral("За товар\r\nбез налога");
    PlainTextPurposeParts(order, part1, part2);
    EXPECT_EQ(part1, QStringLiteral("За товар без налога"));
    EXPECT_EQ(part2, QString());
}

TEST(BankExportCodePages, DosReplacesTypographyAndNamesLossyDocuments)
{
    // The DOS page has no angle quotes or long dash, so plain ones take their place before
    // conversion; the numero sign is kept.
    EXPECT_EQ(ToExportCodePage(QStringLiteral("«Ромашка» — №1"), CodePageDos),
              StrToOem(QStringLiteral("\"Ромашка\" - №1")));
    EXPECT_EQ(ToExportCodePage(QStringLiteral("Ромашка"), QStringLiteral("KOI8")), StrToWin1251(QStringLiteral("Ромашка")));
    bool lossy = false;
    ToExportCodePage(QStringLiteral("ok"), CodePageDos, &lossy);
    EXPECT_FALSE(lossy);
    // Unlike the quotes, the euro sign has no substitute, and the flag reports the loss.
    ToExportCodePage(QStringLiteral("€"), CodePageDos, &lossy);
    EXPECT_TRUE(lossy);
    // A whole long line is converted, not cut.
    EXPECT_EQ(ToExportCodePage(QString(5000, u'ж'), CodePageDos).size(), 5000);

    QTemporaryDir dir;
    TExportFile file(CodePageDos);
    ASSERT_EQ(file.Open(dir.filePath(QStringLiteral("x.txt"))), QString());
    // Gives the warning its name. The lossy line does not fail the export: Commit succeeds, and
    // the one warning tells which document to look at.
    file.SetCurrentDocument(QStringLiteral("Платежное поручение № 1"));
    file.Line(QStringLiteral("Сумма € 5"));
    ASSERT_EQ(file.Commit(), QString());
    ASSERT_EQ(file.Warnings().size(), 1);
    EXPECT_TRUE(file.Warnings()[0].contains(QStringLiteral("Платежное поручение № 1")));
}

TEST(BankExportFile, OldFileStaysUntilTheRunCommits)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("CLIENT.EDO"));
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        TExportFile file(CodePageWindows);
        ASSERT_EQ(file.Open(name), QString());
        file.Line(QStringLiteral("новое"));
        // Dropped without commit, as a failed run does.
    }
    EXPECT_EQ(ReadAll(name), QByteArray("old"));
    // One entry in the folder also proves that the dropped export left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CLIENT.EDO")});
    TExportFile file(CodePageWindows);
    ASSERT_EQ(file.Open(name), QString());
    file.Line(QStringLiteral("новое"));
    ASSERT_EQ(file.Commit(), QString());
    EXPECT_EQ(ReadAll(name), StrToWin1251(QStringLiteral("новое\r\n")));

    TExportFile missing(CodePageWindows);
    EXPECT_TRUE(missing.Open(dir.filePath(QStringLiteral("no/such/folder/f.txt"))).contains(QStringLiteral("не существует")));
}

TEST(BankExportDispatch, FormatsByKindAndThePairsThisReleaseWrites)
{
    EXPECT_EQ(FormatsOfKind(KindPaymentOrder, false), (QStringList{FormatSberbank, FormatClientBank, FormatPlainText}));
    const QStringList budget = FormatsOfKind(KindPaymentOrder, true);
    ASSERT_EQ(budget.size(), 11);
    EXPECT_EQ(budget.first(), FormatTreasury200501);
    EXPECT_EQ(budget[7], QStringLiteral("УФК (2013.11.0)"));
    EXPECT_EQ(FormatsOfKind(KindCashRequest, true).value(3), QStringLiteral("УФК (2009.1.0)(Тарен)"));
    EXPECT_EQ(FormatsOfKind(QStringLiteral("Заявка на кассовый расход"), true).size(), 12);
    EXPECT_EQ(FormatsOfKind(QStringLiteral("Сведения о ГК (его изменении)"), true),
              QStringList{QStringLiteral("УФК (2008.11) вер. 3.0")});
    for (const QString& format : FormatsOfKind(KindPaymentOrder, true)) {
        QString message;
        const bool served = IsServedPair(KindPaymentOrder, format, &message);
        EXPECT_TRUE(served) << format.toStdString();
        // The message is filled exactly when a pair is refused; a served pair has to leave it
        // empty.
        EXPECT_EQ(message.isEmpty(), served);
    }
    QString message;
    EXPECT_TRUE(IsServedPair(KindCashRequest, FormatTreasury200707, &message));
    EXPECT_TRUE(IsServedPair(KindCashRequest, QStringLiteral("УФК (2009.3.0)(Тарен)"), &message));
    // Every pair the window offers is written; a pair it does not offer is refused with a message.
    for (const QString& kind : {KindPaymentOrder, KindCashRequest, QStringLiteral("Заявка на кассовый расход"),
                                QStringLiteral("Уведомление об уточнении платежа"), QStringLiteral("Заявка на возврат"),
                                QStringLiteral("Запрос на аннулирование заявки"), QStringLiteral("Сведения о ГК (его изменении)"),
                                QStringLiteral("Сведения об исполнении (о прекращении действия) ГК")})
        for (const QString& format : FormatsOfKind(kind, true))
            EXPECT_TRUE(IsServedPair(kind, format)) << kind.toStdString() << " " << format.toStdString();
    // This format is written for payment orders but not for cash requests, so the pair is refused,
    // and the message names both by their displayed text.
    EXPECT_FALSE(IsServedPair(KindCashRequest, FormatTreasury200501, &message));
    EXPECT_EQ(message, QStringLiteral("Выгрузка документов \"Заявка в ОФК\" в формате \"УФК (2005.01)\" не предусмотрена."));
    QString code, journal;
    ASSERT_TRUE(KindSource(KindCashRequest, code, journal));
    EXPECT_EQ(code, QStringLiteral("ЗАЯВКА_В_ОФК"));
    EXPECT_EQ(journal, QStringLiteral("ЖУРНАЛ.КАССА"));
    EXPECT_FALSE(KindSource(QStringLiteral("Неизвестно"), code, journal));
}

TEST(BankExportChecker, RefusesBrokenTreasuryFiles)
{
    // Each row breaks one spot of a golden file that otherwise passes, so the refusal can only
    // come from that change. One row turns 2500.50 into 2500.05, so that two equal amounts differ;
    // another adds a bar and with it an extra field.
    struct TRow {
        const char* Slug;
        const char* From;
        const char* To;
    };
    const std::vector<TRow> rows = {
        {"txzs090101_t3", "TO|4045||", "TO|7300|УФК|"},
        {"txzs130701", "|Паспорт|", "|Паспорт гражданина Российской Федерации|"},
        {"txzs130701", "|51|\r\n", "|50|\r\n"},
        {"txzs130701", "|(01-123)Заработная", "|Заработная"},
        {"txzr150101", "ZROSN|2|УИН", "ZROSN||УИН"},
        {"txzr140101_122", "ZROSN||УИН||", "ZROSN||счет||"},
        {"txzr110101", "|643|0.00|0|188.32|", "|643||0|188.32|"},
        {"txzr120101", "|Главный бухгалтер|", "|Главный бухгалтер||"},
        {"txzr090101", "ZR||45|", "ZR||045|"},
        {"txzv120101", "|2500.50|643|2500.50|", "|2500.50|643|2500.05|"},
        {"txuf120101", "UFPP_N|1|", "UFPP_N|ИСХ|"},
        {"txsk", "|13|14|15|", "|13|13|15|"},
        {"txsk", "|20000.00|0.00|0.00|", "|20000.00|0.00||"},
        {"txiu_t", "|,по соглашению", "|по соглашению"},
        {"txuf100701", "|Платежное поручение|", "|Заявка на кассовый расход|"},
        {"txzv110101", "|7727406020|770801001|04731000001|", "|7727406020||04731000001|"},
        {"txzv130701", "ZVDOCOSN|", "ZVDOCOSN_|"},
    };
    QTemporaryDir dir;
    for (const TRow& row : rows) {
        const QString slug = QString::fromLatin1(row.Slug);
        const QString text = QString::fromUtf8(ReadAll(GoldenDirPath + slug + QStringLiteral("-windows.txt")));
        const QString from = QString::fromUtf8(row.From);
        // Also stops when the golden file is missing or no longer holds the text. Without this the
        // file would go to the checker unchanged.
        ASSERT_TRUE(text.contains(from)) << row.Slug << " " << row.From;
        const QString name = dir.filePath(slug + QStringLiteral(".txt"));
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Only the first occurrence is replaced, and in a copy. The size is in characters of the
        // decoded text; conversion to the code page comes after.
        out.write(StrToWin1251(QString(text).replace(text.indexOf(from), from.size(), QString::fromUtf8(row.To))));
        // The checker opens the file by name, so the bytes must be out of the buffer first.
        out.close();
        // refused by the checker's rules, not for want of a checker
        const QString refusal = ExportCheck::Run(slug, CodePageWindows, name);
        EXPECT_FALSE(refusal.isEmpty()) << row.Slug << " " << row.To;
        EXPECT_FALSE(refusal.contains(QStringLiteral("the checker did not"))) << refusal.toStdString();
    }
}
