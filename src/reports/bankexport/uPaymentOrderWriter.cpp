/*
 * Writes payment orders in the early Treasury formats, a fixed-width bank line, the client-bank
 * exchange file and a plain text file, and passes the later Treasury formats on to their own
 * writer. WritePaymentOrder is called once per document and chooses the branch by the run's
 * format. The builders return text or lists of lines, which the writer sends to the export file;
 * the early Treasury branch writes directly. The run's HeaderWritten flag carries over between
 * documents, so that what opens the file is written once. FinishPaymentOrderFile must follow the
 * last document and come before the file is committed.
 */
#include "reports/bankexport/uPaymentOrderWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"

namespace BankExport {

namespace {

bool IsEarlyTreasury(const QString& format)
{
    return format == FormatTreasury200501 || format == FormatTreasury200508 || format == FormatTreasury200512
           || format == FormatTreasury200601 || format == FormatTreasury200707;
}

QString Purpose(const TExportPaymentOrder& order)
{
    return QString(order.Purpose).remove(u'$');
}

QString Number(const TExportPaymentOrder& order)
{
    return StripLeadingZeros(order.Number);
}

QString Priority(const TExportPaymentOrder& order)
{
    // A single character, which is all that the bank line's one-wide field can hold.
    return TrimText(order.OterPl).left(1);
}

QString OkatoOrOktmo(const TExportPaymentOrder& order)
{
    // The order's own date decides, not the day of the export. An invalid date has the year 0 and
    // so gives the ОКАТО.
    return order.Date.year() >= 2014 ? order.Oktmo : order.Okato;
}

QString ZeroWhenEmpty(const QString& text)
{
    // Blanks alone count as empty, but a filled text is returned untrimmed.
    return TrimText(text).isEmpty() ? QStringLiteral("0") : text;
}

// ---- early Treasury formats ----

void WriteEarlyTreasury(TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order, TExportFile& file)
{
    const QString& format = run.Format;
    // The first of these formats differs from the others in three ways: its header line, amounts
    // in roubles instead of kopecks, and a shorter "PPST" record.
    const bool roubles = format == FormatTreasury200501;
    if (!run.HeaderWritten) {
        // In the other formats the header takes seven characters of the format text from index 5,
        // so the spelling of those constants is part of the file's contents.
        if (roubles)
            file.Line(QStringLiteral("MFRF|2005.01||||"));
        else
            file.Line(QStringLiteral("FK|") + format.mid(5, 7) + QStringLiteral("||||"));
        run.HeaderWritten = true;
    }
    auto amount = [roubles](double value) { return roubles ? AmountRoubles(value) : AmountKopecks(value); };
    // The month is written only together with an obligation code; a month of 0 means that none was
    // given.
    const QString month = order.ObligationMonth != 0 && !order.ObligationCode.isEmpty()
                              ? QString::number(order.ObligationMonth)
                              : QString();
    const QString kind = TreasuryPaymentKind(order.VidPl);
    const TExportRecipient& to = order.Recipient;
    // One decision rules the payer's КПП, the recipient's КПП and the closing "1" or "0" flag, so
    // the three agree. The 2007.07 format is the exception: it writes the payer's КПП in any case.
    const bool kpp = KppWanted(payer, order);
    QStringList pp = {QStringLiteral("PP"),
                      Number(order).left(10),
                      DateText(order.Date),
                      kind,
                      amount(order.Amount),
                      order.PayerInn,
                      kpp || format == FormatTreasury200707 ? order.PayerKpp : QString()};
    pp << TreasuryPayerFields(payer);
    // The recipient's Treasury details are blanked, not left out, when its account is not a
    // Treasury one. Fields are known only by position: 7 above, 12 of the payer, 15 here and 8 for
    // tax make 42.
    pp << QStringList{to.Inn,
                      kpp ? to.Kpp : QString(),
                      to.AccountPrintedName,
                      to.HasTreasury ? to.TreasuryInn : QString(),
                      to.HasTreasury ? to.TreasuryName : QString(),
                      to.Account,
                      to.HasTreasury ? to.PersonalAccount : QString(),
                      to.Bik,
                      to.BankNameTown,
                      to.Branch,
                      to.CorrAccount,
                      QString(),
                      Priority(order),
                      Purpose(order),
                      kpp ? QStringLiteral("1") : QStringLiteral("0")};
    pp << TreasuryTaxFields(order);
    // These two formats add the budget as the 43rd field.
    if (format == FormatTreasury200512 || format == FormatTreasury200707)
        pp << TrimText(payer.Budget);
    file.Line(PipeRecord(pp));

    for (const TExportClassLine& line : order.Lines) {
        QString texts[3];
        const QString parts = SplitKbk(line.KbkCode, line.ZeroTail, line.ClassificationKind, line.KosguCode,
                                       payer.Kbk, texts);
        // The КОСГУ gets a field of its own only when SplitKbk left all three texts empty.
        bool kosguWritten = texts[0].isEmpty() && texts[1].isEmpty() && texts[2].isEmpty();
        // With NoKbk set to "1" the КОСГУ is held back in every early format but the rouble one.
        if (!roubles && payer.Kbk.NoKbk == QStringLiteral("1"))
            kosguWritten = false;
        const QString kosgu = kosguWritten ? line.KosguCode : QString();
        QStringList fields;
        // The three layouts have 5, 9 and 10 fields. The detail code comes from the order's
        // header, not from the line, and the middle layout writes it only when FinUpr is "1". The
        // texts go out in reverse order, from the third to the first.
        if (roubles)
            fields = {kosgu, order.ObligationCode, month, amount(line.Amount), QString()};
        else if (format == FormatTreasury200508 || format == FormatTreasury200601)
            fields = {payer.FinUpr == QStringLiteral("1") ? order.Detail : QString(),
                      kosgu, texts[2], texts[1], texts[0], order.ObligationCode, month, amount(line.Amount), QString()};
        else
            fields = {kosgu, texts[2], texts[1], texts[0], order.Detail, FinanceSourceDigit(order.FinanceSource),
                      order.ObligationCode, month, amount(line.Amount), QString()};
        // The classification part is one text, not a list of fields, so it is joined by hand in
        // front of the record.
        file.Line(QStringLiteral("PPST") + OneLine(parts) + u'|' + PipeRecord(fields));
    }
}

}  // namespace

bool KppWanted(const TExportPayer& payer, const TExportPaymentOrder& order)
{
    // A tax payment carries the КПП even when the account's setting says no.
    return payer.KppInPayment || order.Tax;
}

QString DeclarationDate(const TExportPaymentOrder& order)
{
    const QString date = DateText(order.DeclDate);
    // A missing date is written as "0", so the field is never empty for a tax payment.
    return date.isEmpty() ? QStringLiteral("0") : date;
}

QStringList TreasuryTaxFields(const TExportPaymentOrder& order)
{
    // The declaration date is filled for tax payments only; for others it stays empty instead of
    // becoming "0". The ОКАТО is used here whatever the year of the order.
    return {order.Status,   order.Kbk,         order.Okato,       order.Osnovan,
            order.TaxPeriod, TrimText(order.DeclNum), order.Tax ? DeclarationDate(order) : QString(), order.TypePl};
}

QString TreasuryPaymentKind(const QString& stored)
{
    // Swaps "0" and "3" and leaves any other value trimmed but unchanged. Each case returns at
    // once; two assignments in a row would turn a "0" into "3" and straight back.
    const QString kind = TrimText(stored);
    if (kind == QStringLiteral("0"))
        return QStringLiteral("3");
    if (kind == QStringLiteral("3"))
        return QStringLiteral("0");
    return kind;
}

QStringList TreasuryPayerFields(const TExportPayer& payer)
{
    // The order of this list is the order in the file, so a new detail cannot be put in the middle
    // without moving all that follow.
    return {payer.Rpbs,          payer.Name,         payer.PrintedName,  payer.PersonalAccount,
            payer.TreasuryCode,  payer.TreasuryInn,  payer.TreasuryName, payer.Account,
            payer.Bik,           payer.BankNameTown, payer.Branch,       payer.CorrAccount};
}

bool IsPaymentOrderFormat(const QString& format)
{
    // Every format accepted here needs a branch in WritePaymentOrder, which writes nothing for a
    // format it does not know.
    return IsEarlyTreasury(format) || IsTreasuryOrderFormat(format) || format == FormatSberbank || format == FormatClientBank
           || format == FormatPlainText;
}

// ---- the fixed-width bank line ----

QString SberbankLine(const TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order)
{
    const QString date = CompactDate(order.Date);
    // The first characters of the value, trimmed, padded with zeros in front or blanks behind.
    auto left = [](const QString& text, int width) {
        // Cutting comes before padding, so the result has exactly the given width whatever the
        // length of the text. The number 7 in a width of 6 becomes "000007", and an empty account
        // of 20 becomes twenty zeros.
        return TrimText(OneLine(text).left(width)).rightJustified(width, u'0');
    };
    auto right = [](const QString& text, int width) {
        return TrimText(OneLine(text).left(width)).leftJustified(width, u' ');
    };
    auto blanks = [](int width) { return QString(width, u' '); };
    const TExportRecipient& to = order.Recipient;
    // For a tax payment a blank КПП is sent as "0"; otherwise the field is filled with blanks.
    QString recipientKpp = to.Kpp;
    if (order.Tax && TrimText(recipientKpp).isEmpty())
        recipientKpp = QStringLiteral("0");
    QString line;
    // 888 is the sum of all widths below. The bank finds a field by its position alone, so a
    // changed width or order moves everything behind it.
    line.reserve(888);
    line += QStringLiteral("R");
    // The count already includes the document being written, so the first line is numbered 000001.
    line += left(QString::number(run.Written), 6);
    line += right(date, 8);
    line += blanks(10);
    line += left(payer.Bik, 9);
    line += left(payer.Account, 20);
    line += left(payer.CorrAccount, 20);
    line += DateText(order.Date).rightJustified(12, u'0').right(3);
    line += right(date, 8);
    line += QStringLiteral("01");
    line += left(to.Bik, 9);
    line += left(to.Account, 20);
    line += left(to.CorrAccount, 20);
    // The amount goes in kopecks, filled with zeros in front to 18 places.
    line += left(AmountKopecks(order.Amount), 18);
    line += right(Priority(order), 1);
    line += right(order.PayerInn, 12);
    line += right(order.PayerKpp, 9);
    line += right(payer.PrintedName, 160);
    line += right(to.Inn, 12);
    line += right(recipientKpp, 12);
    line += right(to.AccountPrintedName, 160);
    line += right(Purpose(order), 210);
    line += right(date, 8);
    line += blanks(8);
    line += right(date, 8);
    line += blanks(8);
    line += right(order.Status, 2);
    line += right(order.Kbk, 20);
    line += right(OkatoOrOktmo(order), 11);
    line += right(order.Osnovan, 2);
    line += right(order.TaxPeriod, 10);
    line += right(TrimText(order.DeclNum), 15);
    // A tax payment without a declaration date gets "0" and nine blanks, any other payment ten
    // blanks; both keep the width of 10.
    line += order.Tax ? right(CompactDate(order.DeclDate).isEmpty() ? QStringLiteral("0") : CompactDate(order.DeclDate), 10)
                      : blanks(10);
    line += right(order.TypePl, 2);
    line += blanks(3) + blanks(2) + blanks(8) + blanks(18);
    line += QStringLiteral("1101");
    line += QStringLiteral("00") + QStringLiteral("000") + QStringLiteral("00") + QStringLiteral("0");
    line += blanks(11);
    return line;
}

// ---- the client-bank exchange file ----

QStringList ClientBankHeader(const TExportRun& run, const TExportPayer& payer)
{
    // Written once per file, so the account named here is that of the payer passed with the first
    // document. The code page name is normalised in the same way as in TExportFile, which keeps
    // this line true to the bytes of the file.
    return {QStringLiteral("1CClientBankExchange"),
            QStringLiteral("ВерсияФормата=1.01"),
            QStringLiteral("Кодировка=") + NormalizedCodePage(run.CodePage),
            QStringLiteral("Отправитель="),
            QStringLiteral("Получатель=") + OneLine(run.ReceivingProgram),
            QStringLiteral("ДатаСоздания=") + DateText(run.Created.date()),
            QStringLiteral("ВремяСоздания=") + run.Created.time().toString(QStringLiteral("hh:mm:ss")),
            QStringLiteral("ДатаНачала=") + DateText(run.BeginDate),
            QStringLiteral("ДатаКонца=") + DateText(run.EndDate),
            QStringLiteral("РасчСчет=") + OneLine(payer.Account),
            QStringLiteral("Документ=Платежное поручение")};
}

namespace {

// The bank lines of one side: through a correspondent bank or direct.
void AppendBank(QStringList& lines, const QString& side, const QString& account, const QStringList& details)
{
    auto value = [&details](const char* name) { return ValueOfName(QString::fromUtf8(name), details); };
    // A filled "КБанк" means that the bank works through a correspondent bank. The client's
    // account then moves to the line ending in "2=", while "РасчСчет" carries the bank's account
    // and "Банк1", "БИК" and "Корсчет" describe the correspondent bank.
    if (!value("КБанк").isEmpty()) {
        lines << side + QStringLiteral("2=") + account << side + QStringLiteral("3=") + value("Банк")
              << side + QStringLiteral("4=") + value("БанкМесто")
              << side + QStringLiteral("РасчСчет=") + value("БанкКсчет")
              << side + QStringLiteral("Банк1=") + value("КБанк")
              << side + QStringLiteral("Банк2=") + value("КБанкМесто")
              << side + QStringLiteral("БИК=") + value("КБанкБИК")
              << side + QStringLiteral("Корсчет=") + value("КБанкКсчет");
    } else {
        // Without a correspondent bank the client's own account stands in "РасчСчет" and the same
        // keys describe its own bank.
        lines << side + QStringLiteral("РасчСчет=") + account << side + QStringLiteral("Банк1=") + value("Банк")
              << side + QStringLiteral("Банк2=") + value("БанкМесто") << side + QStringLiteral("БИК=") + value("БанкБИК")
              << side + QStringLiteral("Корсчет=") + value("БанкКсчет");
    }
}

}  // namespace

QStringList PurposeLines(const QString& purpose)
{
    QStringList result;
    // Dropping the carriage returns first lets both CR LF and a lone LF split the text.
    const QStringList pieces = QString(purpose).remove(u'\r').split(u'\n');
    // Each piece is wrapped at 50 on its own, so the purpose's own line breaks survive. Empty
    // lines are skipped and take no number, and whatever comes after the sixth line is dropped;
    // the full text still goes out in "НазначениеПлатежа=".
    for (const QString& piece : pieces)
        for (const QString& line : WrapText(piece, 50).split(u'\n'))
            if (!line.isEmpty() && result.size() < 6)
                result << line;
    return result;
}

QStringList ClientBankSection(const TExportPayer& payer, const TExportPaymentOrder& order)
{
    const TExportRecipient& to = order.Recipient;
    const bool kpp = KppWanted(payer, order);
    QStringList lines = {QStringLiteral("СекцияДокумент=Платежное поручение"),
                         QStringLiteral("Номер=") + Number(order),
                         QStringLiteral("Дата=") + DateText(order.Date),
                         QStringLiteral("Сумма=") + AmountRoubles(order.Amount),
                         QStringLiteral("ПлательщикСчет=") + payer.Account,
                         QStringLiteral("ПлательщикИНН=") + order.PayerInn};
    // Without a wanted КПП the whole line is left out, not written with an empty value; the
    // recipient's side does the same.
    if (kpp)
        lines << QStringLiteral("ПлательщикКПП=") + order.PayerKpp;
    lines << QStringLiteral("Плательщик=ИНН ") + order.PayerInn + u' ' + payer.PrintedName
          << QStringLiteral("Плательщик1=") + payer.Name;
    AppendBank(lines, QStringLiteral("Плательщик"), payer.Account, payer.BankDetails);
    lines << QStringLiteral("ПолучательСчет=") + to.Account << QStringLiteral("ПолучательИНН=") + to.Inn;
    if (kpp)
        lines << QStringLiteral("ПолучательКПП=") + to.Kpp;
    lines << QStringLiteral("Получатель=ИНН ") + to.Inn + u' ' + to.AccountPrintedName
          << QStringLiteral("Получатель1=") + to.CounterpartyFullName;
    AppendBank(lines, QStringLiteral("Получатель"), to.Account, to.BankDetails);
    QString kind = TrimText(order.VidPl);
    static const QStringList kinds = {QStringLiteral("Электронно"), QStringLiteral("Почтой"),
                                      QStringLiteral("Телеграфом"), QStringLiteral("Пусто")};
    bool ok = false;
    const int kindIndex = kind.toInt(&ok);
    // Only a single digit from 0 to 3 is turned into a word: "1" becomes "Почтой". The size check
    // lets a value such as "01" through as stored, and so does any other text.
    if (ok && kind.size() == 1 && kindIndex >= 0 && kindIndex <= 3)
        kind = kinds[kindIndex];
    lines << QStringLiteral("ВидПлатежа=") + kind;
    if (!order.VidOpl.isEmpty())
        lines << QStringLiteral("ВидОплаты=") + order.VidOpl;
    if (!TrimText(order.OterPl).isEmpty())
        lines << QStringLiteral("Очередность=") + TrimText(order.OterPl);
    // These lines belong to tax payments alone. Blank basis, number, date and type become "0",
    // while the status, КБК, ОКАТО and period go out as they are.
    if (order.Tax)
        lines << QStringLiteral("СтатусСоставителя=") + order.Status << QStringLiteral("ПоказательКБК=") + order.Kbk
              << QStringLiteral("ОКАТО=") + OkatoOrOktmo(order)
              << QStringLiteral("ПоказательОснования=") + ZeroWhenEmpty(order.Osnovan)
              << QStringLiteral("ПоказательПериода=") + order.TaxPeriod
              << QStringLiteral("ПоказательНомера=") + ZeroWhenEmpty(TrimText(order.DeclNum))
              << QStringLiteral("ПоказательДаты=") + DeclarationDate(order)
              << QStringLiteral("ПоказательТипа=") + ZeroWhenEmpty(order.TypePl);
    const QString purpose = Purpose(order);
    lines << QStringLiteral("НазначениеПлатежа=") + purpose;
    // Taken from the purpose while its line breaks are still there, because the loop at the end
    // flattens every line.
    const QStringList purposeLines = PurposeLines(purpose);
    for (int i = 0; i < purposeLines.size(); ++i)
        lines << QStringLiteral("НазначениеПлатежа%1=").arg(i + 1) + purposeLines[i];
    lines << QStringLiteral("КонецДокумента");
    // Each entry is one key=value line of the file, so a break inside a stored value would
    // otherwise start a line without a key.
    for (QString& line : lines)
        line = OneLine(line);
    return lines;
}

// ---- the plain text file ----

void PlainTextPurposeParts(const TExportPaymentOrder& order, QString& part1, QString& part2)
{
    QString text = Purpose(order);
    if (order.Tax) {
        // The tax details travel inside the purpose, separated by semicolons, and count towards
        // the 160 characters tested below.
        const QString prefix = OkatoOrOktmo(order) + u';' + order.Kbk + u';' + ZeroWhenEmpty(order.Osnovan) + u';'
                               + order.TaxPeriod + u';' + ZeroWhenEmpty(TrimText(order.DeclNum)) + u';'
                               + DeclarationDate(order) + u';' + ZeroWhenEmpty(order.TypePl)
                               + QStringLiteral(";Ф101:") + order.Status + QStringLiteral("; ");
        text = prefix + text;
    }
    // Cleared at the start because the last path sets only the first part.
    part2.clear();
    const QString crlf = QStringLiteral("\r\n");
    if (text.size() > 160) {
        // Only the first two lines of the wrapped text are kept. An absent second line gives an
        // empty text, since value() accepts an index out of range.
        const QStringList lines = WrapText(OneLine(text), 160).split(u'\n');
        part1 = lines.value(0);
        part2 = lines.value(1);
        return;
    }
    // A short text is split only where its last line mentions НДС: "Оплата по счету 5", CR LF,
    // "НДС 18.00" gives those two parts. Without such a line the whole text goes into the first
    // part.
    const qsizetype last = text.lastIndexOf(crlf);
    if (last >= 0 && text.mid(last + 2).contains(QStringLiteral("НДС"))) {
        part1 = OneLine(text.left(last));
        part2 = OneLine(text.mid(last + 2));
        return;
    }
    part1 = OneLine(text);
}

QString PlainTextRecord(const TExportPayer& payer, const TExportPaymentOrder& order)
{
    const TExportRecipient& to = order.Recipient;
    QString kind = TrimText(order.VidPl);
    // This file has its own numbers for the kinds of payment. The single lookup never maps a
    // result again, so "0" becomes "2" and stays so; an unlisted kind goes out as stored.
    static const QHash<QString, QString> kinds = {{QStringLiteral("0"), QStringLiteral("2")},
                                                  {QStringLiteral("1"), QStringLiteral("0")},
                                                  {QStringLiteral("2"), QStringLiteral("1")},
                                                  {QStringLiteral("3"), QStringLiteral("4")}};
    kind = kinds.value(kind, kind);
    QString part1, part2;
    PlainTextPurposeParts(order, part1, part2);
    // The 22 fields are known by position, so absent values stay as empty fields. Both КПП are
    // written without asking KppWanted.
    const QStringList fields = {Number(order).left(5),
                                DateText(order.Date),
                                QStringLiteral("RUR"),
                                AmountRoubles(order.Amount),
                                payer.Bik,
                                order.PayerInn,
                                payer.Account,
                                payer.CorrAccount,
                                QStringLiteral("КПП ") + order.PayerKpp + u' ' + payer.PrintedName,
                                payer.BankNameTown,
                                to.Bik,
                                to.Inn,
                                to.Account,
                                to.CorrAccount,
                                QStringLiteral("КПП ") + to.CounterpartyKpp + u' ' + to.CounterpartyFullName,
                                to.BankNameTown,
                                kind,
                                part1,
                                part2,
                                QStringLiteral("  .  .    "),
                                TrimText(order.OterPl),
                                order.VidOpl};
    QString record;
    // Every field, the last one included, is ended by "#", not merely separated by it.
    for (const QString& field : fields)
        record += OneLine(field) + u'#';
    return record;
}

// ---- the writer ----

void WritePaymentOrder(TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order, TExportFile& file)
{
    // Tested first, because the later Treasury formats have their own writer for the whole
    // document, header included.
    if (IsTreasuryOrderFormat(run.Format)) {
        WriteTreasuryPaymentOrder(run, payer, order, file);
        return;
    }
    file.SetCurrentDocument(order.Name);
    if (IsEarlyTreasury(run.Format)) {
        WriteEarlyTreasury(run, payer, order, file);
    } else if (run.Format == FormatSberbank) {
        file.Line(SberbankLine(run, payer, order));
    } else if (run.Format == FormatClientBank) {
        if (!run.HeaderWritten) {
            // With no current document, a warning about unconvertible characters names the file
            // header. The name is set back afterwards so that later warnings point to the order.
            file.SetCurrentDocument(QString());
            for (const QString& line : ClientBankHeader(run, payer))
                file.Line(line);
            file.SetCurrentDocument(order.Name);
            run.HeaderWritten = true;
        }
        for (const QString& line : ClientBankSection(payer, order))
            file.Line(line);
    } else if (run.Format == FormatPlainText) {
        // The break goes before each record but the first, so the file does not end with an empty
        // line. There is no header in this format; the flag just says that a record has been
        // written.
        if (run.HeaderWritten)
            file.Text(QStringLiteral("\r\n"));
        run.HeaderWritten = true;
        file.Text(PlainTextRecord(payer, order));
    }
}

void FinishPaymentOrderFile(const TExportRun& run, TExportFile& file)
{
    // Only the client-bank file has a closing line; clearing the document's name keeps the last
    // order out of any warning about it.
    if (run.Format == FormatClientBank) {
        file.SetCurrentDocument(QString());
        file.Line(QStringLiteral("КонецФайла"));
    }
}

}  // namespace BankExport
