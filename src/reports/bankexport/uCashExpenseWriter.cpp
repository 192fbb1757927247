#include "reports/bankexport/uCashExpenseWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uPaymentOrderWriter.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"

namespace BankExport {

namespace {

const QString Format201412Uin = QStringLiteral("УФК (2014.12.2)");

QString If(bool condition, const QString& value)
{
    return condition ? value : QString();
}

// What every record of a document reads of the format and the request.
struct TShape {
    int N = 0;
    bool Full = false;       // a full request, not a short one
    bool Kazennoe = false;
    bool Wide = false;       // N < 6 or a full request: the slots a short request leaves empty
};

TShape ShapeOf(const TExportRun& run, const TExportPaymentOrder& order)
{
    TShape s;
    s.N = TreasuryFormatNumber(run.Format);
    s.Full = TrimText(order.RequestType) == QStringLiteral("1");
    s.Kazennoe = run.Kazennoe;
    s.Wide = s.N < 6 || s.Full;
    return s;
}

// The basis kind: an empty one names no basis, as "0" does.
QString BasisKind(const TExportPaymentOrder& order)
{
    const QString kind = TrimText(order.BasisKind);
    return kind.isEmpty() ? QStringLiteral("0") : kind;
}

}  // namespace

QString CashExpenseFormatCode(const QString& format)
{
    return FormatCode(format, {{"УФК (2009.1.0)", "TXZR090101"},
                               {"УФК (2009.3.0)", "TXZR090810"},
                               {"УФК (2010.6.0)", "TXZR100701"},
                               {"УФК (2011.7.0)", "TXZR110101"},
                               {"УФК (2012.8.0)", "TXZR120101"},
                               {"УФК (2012.9.0)", "TXZR120701"},
                               {"УФК (2013.11.0)", "TXZR130701"},
                               {"УФК (2014.12.1)", "TXZR140101"},
                               {"УФК (2014.12.2)", "TXZR140101"},
                               {"УФК (2014.13.0)", "TXZR140101"},
                               {"УФК (2014.14.0)", "TXZR140101"},
                               {"УФК (2015.16.0)", "TXZR150101"}});
}

bool IsCashExpenseFormat(const QString& format)
{
    return !CashExpenseFormatCode(format).isEmpty();
}

QString CashExpenseRecord(const TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order)
{
    const TShape s = ShapeOf(run, order);
    const int n = s.N;
    const TExportRecipient& to = order.Recipient;
    const bool own = s.Kazennoe || n < 7;
    // The finance body: always before 2010.6.0, then for a full request, from 2011.7.0 only for an
    // казенное institution.
    const bool financeBody = n < 6 || (n == 6 && s.Full) || (n > 6 && s.Full && s.Kazennoe);
    const bool obligation = n == 16 || n < 7 || s.Kazennoe;
    QStringList f = {QStringLiteral("ZR"), QString()};
    if (n >= 6)
        f << TrimText(order.RequestType);
    f << StripLeadingZeros(order.Number) << DateText(order.Date)
      << If(TrimText(payer.Budget) == QStringLiteral("Федеральный бюджет"), payer.Rpbs) << payer.EntityFullName
      << payer.PersonalAccount;
    if (n >= 6)
        f << If(!s.Full && payer.Inn != payer.EntityInn, payer.Inn) << If(!s.Full && payer.Kpp != payer.EntityKpp, payer.Kpp);
    f << If(payer.PppFound && own, payer.PppCode) << If(payer.PppFound && (n < 6 || s.Full), payer.PppName)
      << If(own, payer.Budget) << If(financeBody, payer.FinanceBody);
    if (n >= 12)
        f << If(financeBody, payer.FinanceBodyOkpo);
    f << payer.TreasuryCode << payer.TreasuryName << If(obligation, DateText(order.ExecutionDate));
    if (n == 9 || n >= 12)
        f << QString();
    f << If(obligation, order.ObligationCode) << QString() << QString();
    if (n >= 12)
        f << QString();
    f << AmountRoubles(order.Amount) << QStringLiteral("643") << If(n >= 7 && s.Full, QStringLiteral("0.00"))
      << (order.Advance ? QStringLiteral("1") : QStringLiteral("0"));
    if (n < 12)
        f << If(order.Vat != 0 || (n >= 7 && s.Full), AmountRoubles(order.Vat));
    f << TrimText(order.OterPl).left(1) << TreasuryPaymentKind(order.VidPl) << QString(order.Purpose).remove(u'$');
    if (n < 6)
        f << BasisDocumentKindName(TrimText(order.BasisKind)) << order.BasisNumber << DateText(order.BasisDate)
          << order.BasisText;
    const QString absent = n >= 6 ? QStringLiteral("0") : QString();
    const bool kpp = n >= 6 || KppWanted(payer, order);
    f << to.AccountPrintedName << (TrimText(to.Inn).isEmpty() ? absent : to.Inn)
      << If(kpp, TrimText(to.Kpp).isEmpty() ? absent : to.Kpp)
      << If(to.HasTreasury && s.Wide, to.PersonalAccount) << to.Account << to.BankNameTown << to.Bik << to.CorrAccount;
    // The territory: the ОКТМО from 2014 on where there is one, else the ОКАТО.
    const QString oktmo = TrimText(order.Oktmo);
    TExportPaymentOrder taxed = order;
    taxed.Okato = n >= 12 && !oktmo.isEmpty() && oktmo != QStringLiteral("0") ? order.Oktmo : order.Okato;
    f << TreasuryTaxFields(taxed);
    f << If(s.Wide, TrimText(payer.DljDir)) << payer.FioDir << If(s.Wide, payer.DljBuh) << payer.FioBuh
      << DateText(order.Date) << QString() << QString() << QString() << QString() << QString();
    return PipeRecord(f);
}

QStringList CashExpenseBasisRecords(const TExportRun& run, const TExportPaymentOrder& order)
{
    const TShape s = ShapeOf(run, order);
    const QString kind = BasisKind(order);
    const QString uin = TrimText(order.Uin);
    QStringList records;
    if (s.N < 7 || ((kind == QStringLiteral("8") || kind == QStringLiteral("0")) && uin.isEmpty()))
        return records;
    QStringList first = {QStringLiteral("ZROSN")};
    if (s.N >= 9)
        first << If(TrimText(order.RequestType) == QStringLiteral("2"), QStringLiteral("2"));
    const bool byUin = run.Format == Format201412Uin || (s.N >= 13 && !uin.isEmpty());
    first << (byUin ? QStringLiteral("УИН") : BasisDocumentKindName(kind)) << (byUin ? uin : order.BasisNumber)
          << DateText(order.BasisDate);
    QString text;
    if (s.Full)
        text = !TrimText(order.BasisText).isEmpty() ? order.BasisText : If(!uin.isEmpty(), QStringLiteral("-"));
    first << text;
    records << PipeRecord(first);
    if (kind != QStringLiteral("1") && kind != QStringLiteral("2") && order.Contract.Found && uin.isEmpty()) {
        const TExportContract& c = order.Contract;
        records << PipeRecord({QStringLiteral("ZROSN"),
                               TrimText(c.RegistryNumber).isEmpty() ? QStringLiteral("договор")
                                                                    : QStringLiteral("государственный контракт"),
                               TrimText(c.Code), DateText(c.Date), If(s.Full, c.Comment)});
    }
    return records;
}

QStringList CashExpenseLineRecords(const TExportRun& run, const TExportPaymentOrder& order, bool& gap)
{
    const TShape s = ShapeOf(run, order);
    // The account's rule that writes no КБК or zeros is for payment orders only.
    TExportPayer plain;
    QStringList records;
    for (const TExportClassLine& line : order.Lines) {
        QString code, kind;
        gap = !TreasuryClassification(plain, line, code, kind) || gap;
        const bool recipient = s.Wide && line.RecipientKbkFound;
        QStringList f = {QStringLiteral("ZRST"), order.SourceOfFunds, kind, code,
                         If(recipient, KbkKindCode(line.RecipientClassificationKind)),
                         If(recipient, KbkForExport(line.RecipientKbkCode, line.RecipientKosguCode, plain.Kbk)),
                         line.PayerTarget, If(s.Wide, line.RecipientTarget), AmountRoubles(line.Amount)};
        const QString note = If(!line.PayerTarget.isEmpty(), u'(' + line.PayerTarget + u')') + TrimText(line.Note);
        if (order.LinesFromRows) {
            f << If(s.N == 7 && s.Full, QStringLiteral("0.00")) << If(s.Wide, line.Purpose) << If(s.Wide, note);
        } else {
            f << QString() << QString();
            // A short request's header line ends here from 2010.6.0 on.
            if (s.Wide)
                f << note;
        }
        records << PipeRecord(f);
    }
    return records;
}

void WriteCashExpenseRequest(TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order,
                             TExportFile& file)
{
    bool gap = false;
    const QStringList records = QStringList{CashExpenseRecord(run, payer, order)} + CashExpenseBasisRecords(run, order)
                                + CashExpenseLineRecords(run, order, gap);
    WriteTreasuryDocument(run, TreasuryFileHeader(CashExpenseFormatCode(run.Format), payer), order.Name, records, gap,
                          file);
}

}  // namespace BankExport
