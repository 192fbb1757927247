#include "reports/bankexport/uCancellationWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"

namespace BankExport {

QString CancellationFormatCode(const QString& format)
{
    return FormatCode(format, {{"УФК (2009.1.0)", "TXZA090101"},
                               {"УФК (2009.4.0)", "TXZA090925"},
                               {"УФК (2010.6.0)", "TXZA100701"},
                               {"УФК (2012.8.0)", "TXZA120101"}});
}

bool IsCancellationFormat(const QString& format)
{
    return !CancellationFormatCode(format).isEmpty();
}

QString CancellationRecord(const TExportRun& run, const TExportPayer& payer, const TExportCancellation& request)
{
    const int n = TreasuryFormatNumber(run.Format);
    const bool own = run.Kazennoe || n < 8;
    QStringList fields = {QStringLiteral("ZA"), QString()};
    if (n >= 4)
        fields << QString();
    // In 2012.8.0 the note starts with the kind of the cancelled request.
    const QString note = (n == 8 ? RequestKindSuffix(request.RequestCode) : QString()) + request.Note;
    fields << StripLeadingZeros(request.Number) << DateText(request.Date) << payer.EntityFullName
           << (own ? payer.SenderRpbs : QString()) << payer.PersonalAccount
           << (payer.PppFound ? payer.PppName : QString()) << (payer.PppFound && own ? payer.PppCode : QString())
           << payer.Budget << (own ? payer.FinanceBody : QString()) << payer.TreasuryName << payer.TreasuryCode
           << request.RequestCode << request.RequestNumber << DateText(request.RegistrationDate) << note
           // The director's position goes as stored, untrimmed: the receiving side has always read it so.
           << payer.DljDir << payer.FioDir << payer.DljBuh << payer.FioBuh << DateText(request.Date)
           << QString() << QString() << QString() << QString() << QString();
    return PipeRecord(fields);
}

void WriteCancellationRequest(TExportRun& run, const TExportPayer& payer, const TExportCancellation& request,
                              TExportFile& file)
{
    const int extra = TreasuryFormatNumber(run.Format) >= 4 ? 2 : 0;
    WriteTreasuryDocument(run, TreasuryFileHeader(CancellationFormatCode(run.Format), payer, extra), request.Name,
                          {CancellationRecord(run, payer, request)}, false, file);
}

}  // namespace BankExport
