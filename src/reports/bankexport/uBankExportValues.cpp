#include "reports/bankexport/uBankExportValues.h"

#include "core/util/uTextUtils.h"

#include <QHash>

#include <cmath>

namespace BankExport {

QString StripLeadingZeros(const QString& text)
{
    const QString trimmed = TrimText(text);
    qsizetype i = 0;
    while (i < trimmed.size() && (trimmed[i] == u'0' || trimmed[i] == u' '))
        ++i;
    return trimmed.mid(i);
}

QString ValueOfName(const QString& name, const QStringList& list)
{
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq) == name)
            return line.mid(eq + 1);
    }
    return {};
}

QString OneLine(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    return result;
}

namespace {

qint64 Kopecks(double amount)
{
    return std::llround(amount * 100.0);
}

}  // namespace

QString PipeRecord(const QStringList& fields)
{
    qsizetype size = 0;
    for (const QString& field : fields)
        size += field.size() + 1;
    QString line;
    line.reserve(size);
    for (const QString& field : fields) {
        line += OneLine(field);
        line += u'|';
    }
    return line;
}

QString AmountRoubles(double amount)
{
    const qint64 kopecks = Kopecks(amount);
    const qint64 whole = std::llabs(kopecks);
    return (kopecks < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + u'.'
           + QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString AmountKopecks(double amount)
{
    return QString::number(Kopecks(amount));
}

QString DateText(const QDate& date)
{
    if (!date.isValid() || date.year() <= 1899)
        return {};
    // Built by hand: the formatter of the date class is the slow part of a record.
    const auto two = [](int value, QChar* out) {
        out[0] = QChar(u'0' + value / 10);
        out[1] = QChar(u'0' + value % 10);
    };
    QString text(10, u'.');
    QChar* out = text.data();
    two(date.day(), out);
    two(date.month(), out + 3);
    two(date.year() / 100, out + 6);
    two(date.year() % 100, out + 8);
    return text;
}

QString CompactDate(const QDate& date)
{
    return DateText(date).remove(u'.');
}

QString KbkKindCode(int classificationKind)
{
    switch (classificationKind) {
    case 1: return QStringLiteral("20");
    case 2: return QStringLiteral("31");
    case 3: return QStringLiteral("32");
    default: return QStringLiteral("10");
    }
}

QString FinanceSourceDigit(const QString& financeSource)
{
    const QString source = TrimText(financeSource);
    if (source == QStringLiteral("БТ"))
        return QStringLiteral("1");
    if (source == QStringLiteral("ВБ"))
        return QStringLiteral("2");
    if (source == QStringLiteral("ВР"))
        return QStringLiteral("3");
    return QStringLiteral("0");
}

QString BasisDocumentKindName(const QString& code)
{
    static const QStringList names = {QStringLiteral("государственный контракт"), QStringLiteral("договор"),
                                      QStringLiteral("счет"),                     QStringLiteral("накладная"),
                                      QStringLiteral("акт выполненных работ"),    QStringLiteral("счет-фактура"),
                                      QStringLiteral("другое")};
    bool ok = false;
    const int n = TrimText(code).toInt(&ok);
    return ok && n >= 1 && n <= names.size() ? names[n - 1] : QString();
}

QString RequestKindSuffix(const QString& code)
{
    if (code == QStringLiteral("ZR"))
        return QStringLiteral("(ЗКР)");
    if (code == QStringLiteral("ZS"))
        return QStringLiteral("(ЗНД)");
    if (code == QStringLiteral("ZV"))
        return QStringLiteral("(Заявка на возврат)");
    return {};
}

QString KbkForExport(const QString& code, const QString& suffix, const TKbkRules& rules)
{
    QString result = code;
    if (rules.PaymentOrder && rules.NoKbk == QStringLiteral("1"))
        result.clear();
    else if (rules.PaymentOrder && rules.NoKbk == QStringLiteral("2"))
        result = QString(17, u'0');
    return result.remove(u' ') + suffix;
}

QString SplitKbk(const QString& code, bool zeroTail, int classificationKind, const QString& kosguCode,
                 const TKbkRules& rules, QString texts[3])
{
    for (int i = 0; i < 3; ++i)
        texts[i].clear();
    const QString empty = QStringLiteral("||||");
    if (rules.NoKbk == QStringLiteral("1"))
        return empty;
    if (rules.PaymentOrder && rules.NoKbk == QStringLiteral("2"))
        return QStringLiteral("|000|0000|0000000|000");
    if (classificationKind >= 1 && classificationKind <= 3) {
        texts[classificationKind - 1] = QString(code).remove(u' ') + kosguCode;
        return empty;
    }
    QString rest = code + u' ';
    auto nextPart = [&rest]() {
        const QString window = rest.left(64);
        const qsizetype blank = window.indexOf(u' ');
        if (blank < 0) {
            rest.clear();
            return QString();
        }
        const QString part = rest.left(blank);
        rest = rest.mid(blank + 1);
        return part;
    };
    QString parts[4];
    parts[0] = nextPart();
    if (zeroTail && rules.FullKbk != QStringLiteral("1")) {
        parts[1] = QStringLiteral("0000");
        parts[2] = QStringLiteral("0000000");
        parts[3] = QStringLiteral("000");
    } else {
        for (int i = 1; i < 4; ++i)
            parts[i] = nextPart();
    }
    return u'|' + parts[0] + u'|' + parts[1] + u'|' + parts[2] + u'|' + parts[3];
}

QChar DayCharacter(int day)
{
    return day <= 9 ? QChar(u'0' + day) : QChar(char16_t(day + 55));
}

QChar MonthCharacter(int month)
{
    return month <= 9 ? QChar(u'0' + month) : QChar(char16_t(month + 55));
}

QString NormalizedCodePage(const QString& codePage)
{
    return TrimText(codePage) == CodePageDos ? CodePageDos : CodePageWindows;
}

namespace {

bool IsSafeFileCode(const QString& code)
{
    for (const QChar c : code)
        if (!c.isLetterOrNumber())
            return false;
    return true;
}

QString WithTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

}  // namespace

bool IsTreasury2008Format(const QString& format)
{
    static const QStringList formats = {
        QStringLiteral("УФК (2009.1.0)"),  QStringLiteral("УФК (2009.3.0)"),  QStringLiteral("УФК (2009.4.0)"),
        QStringLiteral("УФК (2010.6.0)"),  QStringLiteral("УФК (2011.7.0)"),  QStringLiteral("УФК (2012.8.0)"),
        QStringLiteral("УФК (2012.9.0)"),  QStringLiteral("УФК (2013.11.0)"), QStringLiteral("УФК (2014.12.1)"),
        QStringLiteral("УФК (2014.12.2)"), QStringLiteral("УФК (2014.13.0)"), QStringLiteral("УФК (2014.14.0)"),
        QStringLiteral("УФК (2015.16.0)"), QStringLiteral("УФК (2009.1.0)(Тарен)"),
        QStringLiteral("УФК (2009.3.0)(Тарен)"), FormatStateContract};
    return formats.contains(format);
}

QString FormatCode(const QString& format, std::initializer_list<TFormatCode> table)
{
    for (const TFormatCode& row : table)
        if (format == QString::fromUtf8(row.Format))
            return QString::fromLatin1(row.Code);
    return {};
}

int TreasuryFormatNumber(const QString& format)
{
    return format.section(u'.', 1, 1).toInt();
}

QString TreasuryKindExtension(const QString& kind)
{
    static const QHash<QString, QString> extensions = {
        {KindPaymentOrder, QStringLiteral(".PP")},
        {QStringLiteral("Заявка на кассовый расход"), QStringLiteral(".ZR")},
        {KindCashRequest, QStringLiteral(".ZS")},
        {QStringLiteral("Заявка на возврат"), QStringLiteral(".ZV")},
        {QStringLiteral("Уведомление об уточнении платежа"), QStringLiteral(".UF")},
        {QStringLiteral("Запрос на аннулирование заявки"), QStringLiteral(".ZA")},
        {QStringLiteral("Сведения о ГК (его изменении)"), QStringLiteral(".SK")},
        {QStringLiteral("Сведения об исполнении (о прекращении действия) ГК"), QStringLiteral(".IU")}};
    return extensions.value(kind);
}

QString BuildExportFileName(const TFileNameInput& input, QString& fileName)
{
    fileName.clear();
    if (input.Format == FormatClientBank) {
        fileName = input.Folder;
        return {};
    }
    const QString folder = WithTrailingSlash(input.Folder);
    if (input.Format == FormatSberbank) {
        fileName = folder + QStringLiteral("CLIENT.EDO");
        return {};
    }
    if (input.Format == FormatPlainText) {
        fileName = folder + (NormalizedCodePage(input.CodePage) == CodePageDos ? QStringLiteral("EXPORT.TXT")
                                                                                 : QStringLiteral("EXPORTW.TXT"));
        return {};
    }
    const QString rpbs = TrimText(input.RpbsCode);
    // The budget-recipient code comes from a book: it may name no folder and no other file.
    if (!IsSafeFileCode(rpbs))
        return QStringLiteral("Код РПБС \"%1\" содержит недопустимые символы: допустимы только буквы и цифры.")
            .arg(rpbs);
    const QDate date = input.BeginDate;
    const int digit = input.SequenceDigit;
    const QString sequence = QStringLiteral("%1").arg(digit, 2, 10, QLatin1Char('0'));
    if (IsTreasury2008Format(input.Format)) {
        const QString extension = TreasuryKindExtension(input.Kind);
        if (extension.isEmpty())
            return QStringLiteral("Документы \"%1\" не выгружаются в формате \"%2\".").arg(input.Kind, input.Format);
        // The sequence: up to 9 as two digits, from 10 on "0" and a letter.
        const int n = digit + input.FileCounter;
        const QString number = n <= 9 ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))
                                      : QStringLiteral("0") + QChar(char16_t(n + 55));
        // The month: a digit or "A"-"C" for the federal budget and the state contracts, otherwise
        // "D" for January to "O" for December.
        const QChar month = input.Format == FormatStateContract || TrimText(input.BudgetLevel) == QStringLiteral("1")
                                ? MonthCharacter(date.month())
                                : QChar(char16_t(date.month() + 67));
        fileName = folder + rpbs + DayCharacter(date.day()) + number + extension + month;
        return {};
    }
    if (input.Format == FormatTreasury200601 || input.Format == FormatTreasury200512
        || input.Format == FormatTreasury200707) {
        QString extension = QStringLiteral(".PP");
        if (input.Kind == KindCashRequest)
            extension = QStringLiteral(".ZS");
        else if (input.Format == FormatTreasury200707)
            extension = QStringLiteral(".PF");
        fileName = folder + rpbs + DayCharacter(date.day()) + sequence + extension + MonthCharacter(date.month());
        return {};
    }
    if (input.Format == FormatTreasury200508 || input.Format == FormatTreasury200501) {
        fileName = folder + rpbs + QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                   + MonthCharacter(date.month()) + QStringLiteral(".PP") + QString::number(digit);
        return {};
    }
    return QStringLiteral("Формат \"%1\" не поддерживается.").arg(input.Format);
}

}  // namespace BankExport
