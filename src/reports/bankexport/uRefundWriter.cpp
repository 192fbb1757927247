/*
 * Turns a refund request into four pipe-separated records and hands them to the shared Treasury
 * document writer. WriteRefundRequest drives the work: RefundRecords builds the records and
 * reports through its gap flag whether the classification lookup failed, while RefundFormatCode
 * supplies the code for the file header. The run's format decides both that code and, through its
 * number, which fields are filled, so a format added to the table must also suit the number tests
 * in RefundRecords.
 */
#include "reports/bankexport/uRefundWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uPaymentOrderWriter.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"

namespace BankExport {

QString RefundFormatCode(const QString& format)
{
    return FormatCode(format, {{"УФК (2009.1.0)", "TXZV090101"},
                               {"УФК (2009.3.0)", "TXZV090810"},
                               {"УФК (2010.6.0)", "TXZV100701"},
                               {"УФК (2011.7.0)", "TXZV110101"},
                               {"УФК (2012.8.0)", "TXZV120101"},
                               {"УФК (2012.9.0)", "TXZV120701"},
                               {"УФК (2013.11.0)", "TXZV130701"}});
}

// An unlisted format gets an empty code, so the table above alone decides what is served.
bool IsRefundFormat(const QString& format)
{
    return !RefundFormatCode(format).isEmpty();
}

QStringList RefundRecords(const TExportRun& run, const TExportPayer& payer, const TExportRefund& request, bool& gap)
{
    const int n = TreasuryFormatNumber(run.Format);
    // From number 7 on, the payer's budget, finance body and PppCode are written only when
    // run.Kazennoe is set; below 7 they do not depend on it.
    const bool own = run.Kazennoe || n < 7;
    const bool federal = TrimText(payer.Budget) == QStringLiteral("Федеральный бюджет");
    QStringList zv = {QStringLiteral("ZV"), QString(), StripLeadingZeros(request.Number), DateText(request.Date),
                      payer.EntityFullName, federal || n < 7 ? payer.SenderRpbs : QString(), payer.PersonalAccount,
                      payer.Inn, payer.Kpp, payer.PppFound ? payer.PppName : QString(),
                      payer.PppFound && own ? payer.PppCode : QString(), own ? payer.Budget : QString(),
                      own ? payer.FinanceBody : QString(), payer.TreasuryCode, payer.TreasuryName,
                      TrimText(payer.DljDir), payer.FioDir, payer.DljBuh, payer.FioBuh, DateText(request.Date)};
    // The list above ends at field 20, counting the tag; these empty fields extend it to 25.
    for (int i = 21; i <= 25; ++i)
        zv << QString();

    // The account's rule that writes no КБК or zeros is for payment orders only.
    QString code, kind;
    // The call stands left of || so that it runs even when gap is already set: it has to fill code
    // and kind, and an earlier gap is kept.
    gap = !TreasuryClassification(TExportPayer(), request.Line, code, kind) || gap;
    QStringList doc = {QStringLiteral("ZVDOC"), kind, code};
    if (n >= 8)
        doc << request.Target;
    // The priority goes whole, as stored.
    doc << request.SourceOfFunds << request.Okato << AmountRoubles(request.Amount) << QStringLiteral("643")
        << AmountRoubles(request.Amount) << request.OterPl << TreasuryPaymentKind(request.VidPl) << request.Purpose;
    // The receiving side reads "ZVDOC" without the separator after its last field, as it always has.
    QString docLine = PipeRecord(doc);
    docLine.chop(1);

    const TExportRecipient& to = request.Recipient;
    const QString zero = QStringLiteral("0");
    // A blank INN or KPP of the recipient is written as "0", while the personal account stays
    // empty unless the recipient has a Treasury.
    return {PipeRecord(zv), docLine,
            PipeRecord({QStringLiteral("ZVDOCOSN"), BasisDocumentKindName(request.BasisKind), request.BasisNumber,
                        DateText(request.BasisDate)}),
            PipeRecord({QStringLiteral("ZVDOCPOL"), to.AccountPrintedName, TrimText(to.Inn).isEmpty() ? zero : to.Inn,
                        TrimText(to.Kpp).isEmpty() ? zero : to.Kpp, to.HasTreasury ? to.PersonalAccount : QString(),
                        to.Account, to.BankNameTown, to.Bik, to.CorrAccount})};
}

void WriteRefundRequest(TExportRun& run, const TExportPayer& payer, const TExportRefund& request, TExportFile& file)
{
    bool gap = false;
    const QStringList records = RefundRecords(run, payer, request, gap);
    WriteTreasuryDocument(run, TreasuryFileHeader(RefundFormatCode(run.Format), payer), request.Name, records, gap, file);
}

}  // namespace BankExport
