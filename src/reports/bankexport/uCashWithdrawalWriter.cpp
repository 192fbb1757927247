/*
 * Builds the pipe-separated records of one cash request: the request itself, the cheque totals by
 * cash symbol, then one classification record per row. The builders only return text; the writing
 * function at the end joins their results in that order and passes them, with the file header and
 * the gap flag, to the shared WriteTreasuryDocument. The run's format text steers the work: it
 * picks the format code in the header and decides which of the payer's fields are filled.
 */
#include "reports/bankexport/uCashWithdrawalWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace BankExport {

namespace {

// The regional variants are read as the first format of 2009.
bool Regional(const QString& format)
{
    return format.contains(QStringLiteral("(Тарен)"));
}

int WithdrawalFormatNumber(const QString& format)
{
    // Number 1 makes both regional variants pass the "< 6" test in CashWithdrawalRecord, whichever
    // year their text names.
    return Regional(format) ? 1 : TreasuryFormatNumber(format);
}

}  // namespace

QString CashWithdrawalFormatCode(const QString& format)
{
    return FormatCode(format, {{"УФК (2009.1.0)", "TXZS090101"},
                               {"УФК (2009.1.0)(Тарен)", "TXZS090101"},
                               {"УФК (2009.3.0)(Тарен)", "TXZS090101"},
                               {"УФК (2009.3.0)", "TXZS090810"},
                               {"УФК (2010.6.0)", "TXZS100701"},
                               {"УФК (2012.8.0)", "TXZS120101"},
                               {"УФК (2013.11.0)", "TXZS130701"}});
}

bool IsCashWithdrawalFormat(const QString& format)
{
    // Tested through the code table, so a format added there is accepted here too.
    return !CashWithdrawalFormatCode(format).isEmpty();
}

QStringList CashWithdrawalHeader(const QString& format, const TExportPayer& payer)
{
    // The replacement below needs a header of at least three lines, since it overwrites the third
    // one.
    QStringList lines = TreasuryFileHeader(CashWithdrawalFormatCode(format), payer);
    // The regional variants name one fixed office: their receiving side expects this line as it is.
    if (Regional(format))
        lines[2] = PipeRecord({QStringLiteral("TO"), QStringLiteral("4045"), QString()});
    return lines;
}

QString CashWithdrawalRecord(const TExportRun& run, const TExportPayer& payer, const TExportCashRequest& request)
{
    // Outside these cases the budget, finance body, ППП code and sender code go out empty but keep
    // their places; the ППП name is written either way.
    const bool own = run.Kazennoe || WithdrawalFormatNumber(run.Format) < 6;
    QString identity = request.IdentityKind;
    if (TrimText(identity) == QStringLiteral("Паспорт гражданина Российской Федерации"))
        identity = QStringLiteral("Паспорт");
    // These are fields 1 to 27. Trimming the joined series and number leaves no stray blank when
    // one of them is missing.
    QStringList f = {QStringLiteral("ZS"), QString(), StripLeadingZeros(request.Number), DateText(request.Date),
                     own ? payer.Budget : QString(), own ? payer.FinanceBody : QString(),
                     payer.PppFound ? payer.PppName : QString(), payer.PppFound && own ? payer.PppCode : QString(),
                     payer.EntityFullName, own ? payer.SenderRpbs : QString(), payer.PersonalAccount,
                     payer.TreasuryName, payer.TreasuryCode, DateText(request.LimitDate), request.ObligationCode,
                     TrimText(payer.DljDir), payer.FioDir, payer.DljBuh, payer.FioBuh, DateText(request.Date),
                     request.Position, request.Employee, identity,
                     TrimText(request.IdentitySeries + u' ' + request.IdentityNumber), request.IdentityIssuer,
                     DateText(request.IdentityDate), AmountRoubles(request.Amount)};
    // Fields 28 to 32 stay empty and bring the record to its full 32.
    for (int i = 28; i <= 32; ++i)
        f << QString();
    return PipeRecord(f);
}

QStringList ChequeLineRecords(const TExportCashRequest& request)
{
    QStringList records;
    if (!request.LinesFromRows)
        return records;
    // Sums in kopecks, so that many rows add up exactly.
    std::vector<std::pair<QString, qint64>> sums;
    for (const TExportClassLine& line : request.Lines) {
        const qint64 kopecks = std::llround(line.SumWithoutVat * 100);
        // A plain search over a vector keeps the symbols in order of first appearance, which a
        // sorted map would lose. Rows A 100.10, B 50.00 and A 0.20 give A 10030 and B 5000
        // kopecks.
        auto found = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == line.CashSymbol; });
        if (found == sums.end())
            sums.emplace_back(line.CashSymbol, kopecks);
        else
            found->second += kopecks;
    }
    for (const auto& [symbol, kopecks] : sums)
        records << PipeRecord({QStringLiteral("ZSCH1"), AmountRoubles(double(kopecks) / 100), request.ChequeNumber,
                               request.ChequeSeries, DateText(request.ReceiptDate), DateText(request.ValidUntil), symbol});
    return records;
}

QStringList CashWithdrawalLineRecords(const TExportCashRequest& request, bool& gap)
{
    QStringList records;
    if (!request.LinesFromRows)
        return records;
    // The account's rule that writes no КБК or zeros is for payment orders only.
    const TExportPayer plain;
    for (const TExportClassLine& line : request.Lines) {
        QString code, kind;
        // The call stands left of the || so that it runs for every row. The other way round, the
        // first gap would stop later rows from getting their code and kind.
        gap = !TreasuryClassification(plain, line, code, kind) || gap;
        // Target "12" with the note "abc" gives "(12)abc"; without a target the note stands alone.
        const QString note = (line.Target.isEmpty() ? QString() : u'(' + line.Target + u')') + TrimText(line.Note);
        records << PipeRecord({QStringLiteral("ZSCH2"), line.SourceCode, code, kind, line.Target,
                               AmountRoubles(line.Amount), line.Description, note});
    }
    return records;
}

void WriteCashWithdrawalRequest(TExportRun& run, const TExportPayer& payer, const TExportCashRequest& request,
                                TExportFile& file)
{
    // Must start as false, because the row builder only ever adds to it.
    bool gap = false;
    const QStringList records = QStringList{CashWithdrawalRecord(run, payer, request)} + ChequeLineRecords(request)
                                + CashWithdrawalLineRecords(request, gap);
    WriteTreasuryDocument(run, CashWithdrawalHeader(run.Format, payer), request.Name, records, gap, file);
}

}  // namespace BankExport
