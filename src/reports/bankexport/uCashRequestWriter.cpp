#include "reports/bankexport/uCashRequestWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uPaymentOrderWriter.h"

namespace BankExport {

bool IsEarlyCashRequestFormat(const QString& format)
{
    return format == FormatTreasury200512 || format == FormatTreasury200707;
}

QStringList EarlyCashRequestFields(const TExportPayer& payer, const TExportCashRequest& request)
{
    QStringList fields = {QStringLiteral("PP"),
                          StripLeadingZeros(request.Number).left(10),
                          DateText(request.Date),
                          QString(),
                          AmountRoubles(request.Amount),
                          payer.Inn,
                          payer.KppInPayment ? payer.Kpp : QString()};
    fields << TreasuryPayerFields(payer);

    for (int i = 0; i < 15; ++i)
        fields << QString();
    fields << request.ChequeSeries << request.ChequeNumber << DateText(request.ReceiptDate) << request.Position
           << request.Employee << request.IdentityKind
           << TrimText(request.IdentitySeries + u' ' + request.IdentityNumber) << request.IdentityIssuer
           << DateText(request.IdentityDate) << payer.FioDir << payer.FioBuh << request.SpecUk << request.Position
           << request.Employee;
    return fields;
}

void WriteEarlyCashRequest(TExportRun& run, const TExportPayer& payer, const TExportCashRequest& request,
                           TExportFile& file)
{
    if (!run.HeaderWritten) {
        file.SetCurrentDocument(QString());
        file.Line(QStringLiteral("FK|") + run.Format.mid(5, 7) + QStringLiteral("||||"));
        run.HeaderWritten = true;
    }
    file.SetCurrentDocument(request.Name);
    file.Line(PipeRecord(EarlyCashRequestFields(payer, request)));
    TKbkRules rules = payer.Kbk;
    rules.PaymentOrder = false;
    for (const TExportClassLine& line : request.Lines) {
        QString texts[3];
        const QString parts = SplitKbk(line.KbkCode, line.ZeroTail, line.ClassificationKind, line.KosguCode, rules, texts);
        const QStringList fields = {line.KosguCode, texts[2], texts[1], line.Detail,
                                    FinanceSourceDigit(request.FinanceSource), AmountRoubles(line.Amount)};
        file.Line(QStringLiteral("PPST") + OneLine(parts) + u'|' + PipeRecord(fields));
    }
}

}  // namespace BankExport
