/*
 * Builds the records of a notice that corrects an earlier payment: one for the notice, one for
 * each initial line and one for each corrected line. Whether that payment was a receipt decides
 * whose details go where: the notice record names one party, and the lines describe the other. The
 * format number shifts the layout, adding or dropping a field at two points. The records and the
 * gap flag gathered from all lines then go to the shared WriteTreasuryDocument.
 */
#include "reports/bankexport/uClarificationWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"

namespace BankExport {

namespace {

// The code of the corrected document's type.
QString DocumentTypeCode(const QString& type)
{
    const QString t = TrimText(type);
    if (t == QStringLiteral("Платежное поручение"))
        return QStringLiteral("PP");
    if (t == QStringLiteral("Заявка на кассовый расход"))
        return QStringLiteral("ZR");
    if (t == QStringLiteral("Заявка на получение наличных денег"))
        return QStringLiteral("ZS");
    // An unknown type leaves the code empty; its text still goes out in the field after it.
    return {};
}

bool Filled(const QString& value)
{
    return !TrimText(value).isEmpty();
}

QString FilledOr(const QString& value, const QString& otherwise)
{
    // Only the test trims; the value itself is returned as stored.
    return Filled(value) ? value : otherwise;
}

}  // namespace

QString ClarificationFormatCode(const QString& format)
{
    return FormatCode(format, {{"УФК (2009.1.0)", "TXUF090101"},
                               {"УФК (2009.3.0)", "TXUF090810"},
                               {"УФК (2009.4.0)", "TXUF090925"},
                               {"УФК (2010.6.0)", "TXUF100701"},
                               {"УФК (2012.8.0)", "TXUF120101"}});
}

bool IsClarificationFormat(const QString& format)
{
    return !ClarificationFormatCode(format).isEmpty();
}

QStringList ClarificationRecords(const TExportRun& run, const TExportPayer& payer, const TExportClarification& notice,
                                 bool& gap)
{
    const int n = TreasuryFormatNumber(run.Format);
    const bool receipt = notice.Receipt;
    const TExportRecipient& party = notice.Counterparty;
    QStringList uf = {QStringLiteral("UF"), QString(), StripLeadingZeros(notice.Number), DateText(notice.Date),
                      payer.EntityFullName, payer.SenderRpbs, payer.PersonalAccount,
                      payer.PppFound ? payer.PppName : QString(), payer.PppFound ? payer.PppCode : QString(),
                      payer.Budget, payer.FinanceBody, QString(), payer.TreasuryName, payer.TreasuryCode};
    // This extra field moves everything after it one place on, so the closing loop ends at field
    // 34 from format number 6 and at 33 before it.
    if (n >= 6)
        uf << QString();
    uf << notice.RequestNumber << DateText(notice.RequestDate)
       << (receipt ? party.AccountPrintedName : payer.EntityFullName) << (receipt ? party.Inn : payer.Inn)
       << (receipt ? party.Kpp : payer.Kpp) << (receipt ? notice.CounterpartyIdentity : QString())
       << (receipt ? party.Account : payer.Account) << TrimText(payer.DljDir) << payer.FioDir << payer.DljBuh
       << payer.FioBuh << payer.EntityAddress << DateText(notice.Date);
    for (int i = 29; i <= 34; ++i)
        uf << QString();
    QStringList records = {PipeRecord(uf)};

    // The account's rule that writes no КБК or zeros is for payment orders only.
    const TExportPayer plain;
    auto classification = [&](const TExportClarificationLine& line, QString& code, QString& kind) {
        // The classification is called first so that it runs even when gap is already set;
        // otherwise later lines would lose their code and kind.
        gap = !TreasuryClassification(plain, line.Class, code, kind) || gap;
    };
    // A personal account counts only when the counterparty's account is a Treasury one.
    const QString partyAccount = party.HasTreasury ? party.PersonalAccount : QString();
    for (const TExportClarificationLine& line : notice.Initial) {
        QString code, kind;
        classification(line, code, kind);
        QStringList f = {QStringLiteral("UFPP"), line.Npp, QString(), DocumentTypeCode(notice.DocumentType),
                         notice.DocumentType, StripLeadingZeros(notice.DocumentNumber), DateText(notice.DocumentDate),
                         receipt ? FilledOr(notice.NamKul, payer.PrintedName) : FilledOr(notice.NamKag, party.AccountPrintedName),
                         receipt ? TrimText(notice.InnUl) : FilledOr(notice.InnKag, party.Inn),
                         receipt ? TrimText(notice.KppUl) : FilledOr(notice.KppKag, party.Kpp), line.Okato};
        // From format number 8 the personal account has no place in this record, so the
        // classification code follows the ОКАТО directly.
        if (n < 8)
            f << (receipt ? FilledOr(notice.LsUl, payer.PersonalAccount) : FilledOr(notice.LsKag, partyAccount));
        f << code << kind << line.Target << AmountRoubles(line.Amount) << line.Purpose << QString() << QString()
          << line.Note;
        records << PipeRecord(f);
    }
    // A corrected line carries only the details the notice changes.
    auto changed = [receipt](const QString& own, const QString& ownValue, const QString& other, const QString& otherValue) {
        // The notice's own field serves only as a mark that the detail changes; the value written
        // comes from the payer or the counterparty. If a payment's notice fills just KppKag, the
        // record carries the counterparty's КПП and leaves the name, ИНН and personal account
        // empty.
        return receipt ? (Filled(own) ? ownValue : QString()) : (Filled(other) ? otherValue : QString());
    };
    for (const TExportClarificationLine& line : notice.Corrected) {
        QString code, kind;
        classification(line, code, kind);
        // NppOld ties the record to the initial line it replaces. The personal account has its
        // place here for every format number, and a zero amount is written as empty, not as a sum
        // of zero.
        records << PipeRecord({QStringLiteral("UFPP_N"), line.NppOld,
                               changed(notice.NamKul, payer.PrintedName, notice.NamKag, party.AccountPrintedName),
                               changed(notice.InnUl, payer.Inn, notice.InnKag, party.Inn),
                               changed(notice.KppUl, payer.Kpp, notice.KppKag, party.Kpp), line.Okato,
                               changed(notice.LsUl, payer.PersonalAccount, notice.LsKag, partyAccount), code, kind,
                               line.Target, line.Amount != 0 ? AmountRoubles(line.Amount) : QString(), line.Purpose,
                               QString()});
    }
    return records;
}

void WritePaymentClarification(TExportRun& run, const TExportPayer& payer, const TExportClarification& notice,
                               TExportFile& file)
{
    bool gap = false;
    // Built in a statement of its own, so that gap is final before it is passed on below.
    const QStringList records = ClarificationRecords(run, payer, notice, gap);
    WriteTreasuryDocument(run, TreasuryFileHeader(ClarificationFormatCode(run.Format), payer), notice.Name, records, gap,
                          file);
}

}  // namespace BankExport
