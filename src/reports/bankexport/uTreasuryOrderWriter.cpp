/*
 * Builds the pipe-separated records of Treasury payment orders and hands them to the export file.
 * The first document written in a run also writes the file header, and the HeaderWritten flag of
 * the run, shared by both Write functions, keeps the header from being repeated. The "PP" summary
 * takes its count and total from the run at that moment, so both must be complete before the first
 * order is written. Each order then gives one "PPT" record and one "PPST" record per
 * classification line.
 */
#include "reports/bankexport/uTreasuryOrderWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uPaymentOrderWriter.h"

namespace BankExport {

QString TreasuryOrderFormatCode(const QString& format)
{
    return FormatCode(format, {{"УФК (2012.8.0)", "TXPP120101"}, {"УФК (2012.9.0)", "TXPP120701"}, {"УФК (2013.11.0)", "TXPP130701"}});
}

bool IsTreasuryOrderFormat(const QString& format)
{
    // A format counts as served when it has a code, so a new entry in the table above is accepted
    // here without another change.
    return !TreasuryOrderFormatCode(format).isEmpty();
}

QStringList TreasuryFileHeader(const QString& formatCode, const TExportPayer& payer, int extraFromFields)
{
    // With extraFromFields = 2 the record has six fields: the tag, three of the payer and two
    // empty ones.
    QStringList from = {QStringLiteral("FROM"), payer.BudgetLevel, payer.SenderRpbs, payer.EntityFullName};
    for (int i = 0; i < extraFromFields; ++i)
        from << QString();
    return {PipeRecord({QStringLiteral("FK"), formatCode, {}, {}, {}}), PipeRecord(from),
            PipeRecord({QStringLiteral("TO"), payer.TreasuryCode, payer.TreasuryName})};
}

QStringList TreasuryOrderHeader(const TExportRun& run, const TExportPayer& payer, const QDate& today)
{
    QStringList lines = TreasuryFileHeader(TreasuryOrderFormatCode(run.Format), payer);
    // An autonomous institution sends no summary.
    if (!run.Autonomous)
        lines << PipeRecord({QStringLiteral("PP"), DateText(today), QString::number(run.Counted), AmountRoubles(run.Total)});
    return lines;
}

QString TreasuryOrderRecord(const TExportPayer& payer, const TExportPaymentOrder& order)
{
    const TExportRecipient& to = order.Recipient;
    // Decided once for two places: the recipient's КПП and the "1" or "0" near the end of the
    // record, which must agree.
    const bool kpp = KppWanted(payer, order);
    // The fields are positional, so a value that does not apply is written as an empty string
    // rather than left out. Leading zeros go before the cut to 10 characters, so they do not use
    // up its places.
    QStringList fields = {QStringLiteral("PPT"),
                   StripLeadingZeros(order.Number).left(10),
                   DateText(order.Date),
                   AmountRoubles(order.Amount),
                   TreasuryPaymentKind(order.VidPl),
                   order.VidOpl,
                   order.PayerInn,
                   order.PayerKpp,
                   payer.PrintedName,
                   payer.Account,
                   payer.Bik,
                   payer.BankNameTown,
                   payer.CorrAccount,
                   to.Inn,
                   kpp ? to.Kpp : QString(),
                   to.AccountPrintedName,
                   to.Account,
                   to.Bik,
                   to.BankNameTown,
                   to.CorrAccount,
                   QString(),
                   TrimText(order.OterPl).left(1),
                   QString(order.Purpose).remove(u'$')};
    fields << TreasuryTaxFields(order);
    fields << QStringList{QString(),
                   payer.TreasuryCode,
                   payer.TreasuryName,
                   payer.Rpbs,
                   payer.Name,
                   payer.PersonalAccount,
                   to.HasTreasury ? to.PersonalAccount : QString(),
                   kpp ? QStringLiteral("1") : QStringLiteral("0"),
                   QStringLiteral("1")};
    return PipeRecord(fields);
}

bool TreasuryClassification(const TExportPayer& payer, const TExportClassLine& line, QString& code, QString& kind)
{
    // "1" or "2" lets a line pass without a КБК that was found, but nothing replaces a missing
    // КОСГУ: with NoKbk "2" and KosguFound false the result is still false.
    const bool kbkReplaced = payer.Kbk.NoKbk == QStringLiteral("1") || payer.Kbk.NoKbk == QStringLiteral("2");
    if ((!line.KbkFound && !kbkReplaced) || !line.KosguFound) {
        code.clear();
        kind.clear();
        return false;
    }
    // The payer is const and serves every order, so the payment order mark is set on a copy of its
    // rules.
    TKbkRules rules = payer.Kbk;
    rules.PaymentOrder = true;
    code = KbkForExport(line.KbkCode, line.KosguCode, rules);
    kind = KbkKindCode(line.ClassificationKind);
    return true;
}

void WriteTreasuryPaymentOrder(TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order,
                               TExportFile& file)
{
    if (!run.HeaderWritten) {
        file.SetCurrentDocument(QString());
        for (const QString& line : TreasuryOrderHeader(run, payer, run.Created.date()))
            file.Line(line);
        run.HeaderWritten = true;
    }
    file.SetCurrentDocument(order.Name);
    file.Line(TreasuryOrderRecord(payer, order));
    // Month 3 becomes "03" and 11 stays "11"; 0 means no month and leaves the field empty.
    const QString month = order.ObligationMonth != 0
                              ? QStringLiteral("%1").arg(order.ObligationMonth, 2, 10, QLatin1Char('0'))
                              : QString();
    const QString source = run.Kazennoe && !order.SourceOfFunds.isEmpty() && order.SourceOfFunds != QStringLiteral("0")
                               ? order.SourceOfFunds
                               : QString();
    bool gap = false;
    for (const TExportClassLine& line : order.Lines) {
        QString code, kind;
        // The call stands to the left of || so that it runs for every line. The other way round,
        // the first gap would stop the later calls and leave their codes empty.
        gap = !TreasuryClassification(payer, line, code, kind) || gap;
        // A line with a gap is still written with its amount; only its code and kind are empty.
        file.Line(PipeRecord({QStringLiteral("PPST"), code, kind, line.PayerTarget, line.RecipientTarget,
                          AmountRoubles(line.Amount), QStringLiteral("1"), month, QString(), source}));
    }
    // One message per order, however many of its lines have a gap.
    if (gap)
        file.Warn(ClassificationGapMessage(order.Name));
}

void WriteTreasuryDocument(TExportRun& run, const QStringList& fileHeader, const QString& document,
                           const QStringList& records, bool gap, TExportFile& file)
{
    // The header lines passed in are used only by the first document of the run; later calls may
    // pass them again without effect.
    if (!run.HeaderWritten) {
        file.SetCurrentDocument(QString());
        for (const QString& line : fileHeader)
            file.Line(line);
        run.HeaderWritten = true;
    }
    file.SetCurrentDocument(document);
    for (const QString& line : records)
        file.Line(line);
    if (gap)
        file.Warn(ClassificationGapMessage(document));
}

QString ClassificationGapMessage(const QString& document)
{
    return QStringLiteral("%1: КБК или КОСГУ не указан или не найден в справочнике, код бюджетной "
                          "классификации не выгружен.")
        .arg(document);
}

}  // namespace BankExport
