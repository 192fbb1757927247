/*
 * Checks a return and writes it as an XML file in windows-1251. SaveTaxFile first gathers every
 * problem of the tree, requisites before values, and throws them together; only a tree without
 * problems is turned into bytes and handed to a QSaveFile. The file is named after the "ИдФайл"
 * attribute, so the check of that identifier must come before the path is built. The text
 * functions repeat none of the checks: a caller that takes the text directly has to ask for the
 * problems itself.
 */
#include "reports/taxformats/uTaxXmlSave.h"

#include "reports/taxformats/uTaxXmlFormats.h"

#include "core/util/uTextUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace TaxXml {

namespace {

// Read both by the check and by the building of the path; the two must use the same attribute, or
// an unchecked text would become the file name.
const QString kFileIdName = QStringLiteral("ИдФайл");

bool AllDigits(const QString& text, int count)
{
    if (text.size() != count)
        return false;
    // Compared with the ASCII range on purpose: QChar::isDigit also accepts the digits of other
    // scripts.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Four digits, two digits or capital Latin letters, three digits.
bool IsKpp(const QString& text)
{
    // "7701AB001" fits, "7701ab001" does not: small letters are refused, not converted.
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}[0-9A-Z]{2}[0-9]{3}$"));
    return re.match(text).hasMatch();
}

QString Where(const TElement& element, const QString& attribute)
{
    // Gives the tail of the messages, for example "Документ/СвНП/НПЮЛ, атрибут ИННЮЛ".
    return QStringLiteral("%1, атрибут %2").arg(element.Path(), attribute);
}

// Visits an element's own attributes before its children, so the messages follow the tree. Only
// attributes that are stored are seen; a missing one is noticed only where Require asks for it.
void CheckValues(const TElement& element, QStringList& problems)
{
    for (const auto& [index, value] : element.Attributes()) {
        const TMember& member = element.Class().Members[std::size_t(index)];
        const QString problem = ValueProblem(member.Kind, value);
        if (!problem.isEmpty())
            problems << problem + QStringLiteral(": ") + Where(element, member.Name);
    }
    for (const auto& child : element.Children())
        CheckValues(*child, problems);
}

// A requisite: present, then of its shape.
void Require(const TElement& element, const QString& attribute, const QString& what, const std::function<bool(const QString&)>& fits,
             const QString& shape, QStringList& problems)
{
    // Adds at most one problem: an empty value is reported as missing and never reaches the shape
    // test. An INN "77012" yields the second message with the value and the shape "нужно 10 цифр".
    // All texts go into one arg call, so a percent sign inside the value is not taken for a
    // placeholder.
    const QString value = element.Value(attribute);
    if (value.isEmpty())
        problems << QStringLiteral("Не заполнен %1: %2").arg(what, Where(element, attribute));
    else if (!fits(value))
        problems << QStringLiteral("Неверно указан %1 «%2» (%3): %4").arg(what, value, shape, Where(element, attribute));
}

void Fixed(const TElement& element, const QString& attribute, const QString& what, const QString& expected, QStringList& problems)
{
    // Compares exact text, so "1" and "01" differ. The lambda holds a reference to the expected
    // value, which is fine because Require calls it before returning.
    Require(element, attribute, what, [&](const QString& v) { return v == expected; },
            QStringLiteral("должно быть «%1»").arg(expected), problems);
}

void CheckFileId(const TElement& root, const TFormatInfo& info, QStringList& problems)
{
    const QString id = root.Value(kFileIdName);
    // The identifier becomes a file name in SaveTaxFile, where a separator would lead to another
    // folder. Returning here keeps the same identifier from being reported a second time by the
    // pattern.
    if (id.contains(u'/') || id.contains(u'\\') || id.contains(QStringLiteral(".."))) {
        problems << QStringLiteral("Идентификатор файла «%1» содержит разделитель папок или «..»: %2").arg(id, Where(root, kFileIdName));
        return;
    }
    // The groups are the format code, the tax office twice, the INN with the KPP (10 + 9
    // characters) or a 12-digit INN alone, and the date. The GUID must be in capitals, as
    // BuildTaxFileId writes it.
    static const QRegularExpression re(QStringLiteral("^NO_([A-Z_]+)_([0-9]{4})_([0-9]{4})_([0-9]{10}[0-9]{4}[0-9A-Z]{2}[0-9]{3}|[0-9]{12})_"
                                                      "([0-9]{8})_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    Require(root, kFileIdName, QStringLiteral("идентификатор файла"), [&](const QString& v) {
        const QRegularExpressionMatch m = re.match(v);
        // Tests what the pattern cannot express: the code is this format's, both offices are
        // equal, and the eight digits are a real date. "20250231" matches the pattern but fails
        // here.
        return m.hasMatch() && m.captured(1) == FileIdCode(info.Code) && m.captured(2) == m.captured(3)
               && QDate::fromString(m.captured(5), QStringLiteral("yyyyMMdd")).isValid();
    }, QStringLiteral("нужно NO_%1_<код НО>_<код НО>_<ИНН и КПП>_<ГГГГММДД>_<GUID>").arg(FileIdCode(info.Code)), problems);
}

void CheckTaxpayer(const TElement& document, const TFormatInfo& info, QStringList& problems)
{
    const TElement* ul = FindTaxpayer(document, QStringLiteral("НПЮЛ"));
    const TElement* fl = FindTaxpayer(document, QStringLiteral("НПФЛ"));
    if (!ul && !fl) {
        // With no taxpayer element to look at, the class table tells whether the format allows a
        // person, so that the message does not suggest an element the format lacks.
        const TMember* svnp = document.Class().Element(QStringLiteral("СвНП"));
        const bool withFl = svnp && svnp->Class->Element(QStringLiteral("НПФЛ"));
        problems << QStringLiteral("Не заполнены сведения о налогоплательщике: %1/СвНП, элемент %2")
                        .arg(document.Path(), withFl ? QStringLiteral("НПЮЛ или НПФЛ") : QStringLiteral("НПЮЛ"));
    }
    // Two separate tests, not alternatives: a document holding both elements must have both right.
    // When neither exists, both are skipped and the message above stands alone.
    if (ul) {
        Require(*ul, QStringLiteral("ИННЮЛ"), QStringLiteral("ИНН налогоплательщика"), [](const QString& v) { return AllDigits(v, 10); },
                QStringLiteral("нужно 10 цифр"), problems);
        Require(*ul, QStringLiteral("КПП"), QStringLiteral("КПП налогоплательщика"), IsKpp, QStringLiteral("нужно 9 знаков: 4 цифры, 2 цифры или заглавные латинские буквы, 3 цифры"), problems);
    }
    if (fl)
        Require(*fl, QStringLiteral("ИННФЛ"), QStringLiteral("ИНН налогоплательщика"), [](const QString& v) { return AllDigits(v, 12); },
                QStringLiteral("нужно 12 цифр"), problems);
    if (info.HasTaxOffice)
        Require(document, QStringLiteral("КодНО"), QStringLiteral("код налогового органа"), [](const QString& v) { return AllDigits(v, 4); },
                QStringLiteral("нужно 4 цифры"), problems);
}

void CheckRequisites(const TElement& root, TTaxFileChecks checks, QStringList& problems)
{
    const TFormatInfo& info = FormatOf(root);
    CheckFileId(root, info, problems);
    Fixed(root, QStringLiteral("ВерсФорм"), QStringLiteral("номер версии формата"), info.VersForm, problems);
    // The short check ends after the file identifier and the format version. TaxFileProblems still
    // checks the values of the whole tree in that case.
    if (checks == TTaxFileChecks::FileAndValues)
        return;
    const std::vector<TElement*> documents = ReturnDocuments(root);
    if (documents.empty())
        problems << QStringLiteral("Нет документа: Файл, элемент Документ");
    for (const TElement* document : documents) {
        // FindChild returns null instead of creating the element, so checking leaves the tree as
        // it was. A missing holder gets its own message below, with the path put together by hand
        // because there is no element to ask.
        const TElement* kndHolder = info.KndElement == QStringLiteral("Документ") ? document : document->FindChild(info.KndElement);
        const TElement* yearHolder = info.YearAttribute == QStringLiteral("ОтчетГод") ? document : document->FindChild(QStringLiteral("ОписПерСвед"));
        if (!kndHolder)
            problems << QStringLiteral("Не заполнен КНД: %1/%2, атрибут КНД").arg(document->Path(), info.KndElement);
        else
            Fixed(*kndHolder, QStringLiteral("КНД"), QStringLiteral("КНД"), info.Knd, problems);
        if (!yearHolder)
            problems << QStringLiteral("Не заполнен отчетный год: %1/ОписПерСвед, атрибут %2").arg(document->Path(), info.YearAttribute);
        else
            Require(*yearHolder, info.YearAttribute, QStringLiteral("отчетный год"), [](const QString& v) { return AllDigits(v, 4); },
                    QStringLiteral("нужно 4 цифры"), problems);
        CheckTaxpayer(*document, info, problems);
    }
}

// ---- the text ----

void AppendEscaped(QByteArray& out, const QString& value)
{
    // Converted first and escaped byte by byte afterwards. This works because windows-1251 has one
    // byte per character and keeps ASCII in the lower half, so no Cyrillic letter can look like a
    // markup character. Tab and line breaks go out as character references, since an XML reader
    // turns raw ones inside an attribute into spaces. Each source byte is handled once, so the
    // ampersand of an inserted "&lt;" is not escaped again.
    const QByteArray bytes = StrToWin1251(value);
    for (char c : bytes) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

// The name comes from the caller because the bytes are already held by the parent's member entry.
// The extra text is for the root only; the recursion passes an empty one.
void AppendElement(QByteArray& out, const TElement& element, const QByteArray& name, int depth, const QByteArray& rootExtra)
{
    out.append(QByteArray(depth * 2, ' '));
    out += '<';
    out += name;
    out += rootExtra;
    for (const auto& [index, value] : element.Attributes()) {
        out += ' ';
        out += element.Class().Members[std::size_t(index)].NameBytes;
        out += "=\"";
        AppendEscaped(out, value);
        out += '"';
    }
    if (element.Children().empty()) {
        out += "/>\r\n";
        return;
    }
    out += ">\r\n";
    // Going through the class's members, not through Children, is what produces the format's
    // order. If the table lists A before B, A is written first even when B was created earlier;
    // items of one list keep their list order.
    for (const TMember& member : element.Class().Members)
        if (!member.IsAttribute())
            for (const TElement* child : element.MemberChildren(member.Index))
                AppendElement(out, *child, member.NameBytes, depth + 1, QByteArray());
    out.append(QByteArray(depth * 2, ' '));
    out += "</";
    out += name;
    out += ">\r\n";
}

}  // namespace

QString FileIdCode(const QString& formatCode)
{
    // Applied both when the identifier is built and when it is checked. Every code beginning with
    // "PRIB" is shortened to those four letters; changing only one of the two uses would make
    // freshly built identifiers fail.
    return formatCode.startsWith(QStringLiteral("PRIB")) ? QStringLiteral("PRIB") : formatCode;
}

QString BuildTaxFileId(const QString& formatCode, const QString& taxOfficeCode, const QString& inn, const QString& kpp, const QDate& date,
                       const QString& guid)
{
    // Nothing is validated here. A wrong length or an invalid date, which formats as an empty
    // text, surfaces only in the check before saving.
    QString g = guid;
    if (g.isEmpty())
        g = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString id = QStringLiteral("NO_") + FileIdCode(formatCode) + u'_' + taxOfficeCode + u'_' + taxOfficeCode;
    // A 10-digit INN is followed directly by the KPP: "7701234567" and "770101001" give
    // "7701234567770101001". With any other length the KPP is ignored.
    id += u'_' + (inn.size() == 10 ? inn + kpp : inn);
    return id + u'_' + date.toString(QStringLiteral("yyyyMMdd")) + u'_' + g.toUpper();
}

QString ValueProblem(TMemberKind kind, const QString& value)
{
    bool plain = true;   // ASCII only: nothing for the code page to tell
    // Comes before the other tests, whatever the kind. XML 1.0 cannot carry control characters
    // below 0x20, not even as references, except tab, line feed and carriage return; 0x7F is
    // refused along with them.
    for (QChar ch : value) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F)
            return QStringLiteral("Управляющий символ с кодом %1 в значении").arg(int(c));
        plain = plain && c < 0x80;
    }
    bool whole = plain;
    if (!plain)
        StrToWin1251(value, &whole);
    // The value as a whole goes into windows-1251 as a rule; only when it does not is it searched
    // for the character to name.
    for (qsizetype i = 0; !whole && i < value.size(); ++i) {
        // A surrogate pair is taken as one character, so the message names the full code point,
        // such as U+1F600, instead of half of it. Shorter codes are padded to four digits: 3B1 is
        // shown as U+03B1.
        const char16_t c = value[i].unicode();
        if (c >= 0x80) {
            bool ok = false;
            const qsizetype len = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
            StrToWin1251(value.mid(i, len), &ok);
            if (!ok)
                return QStringLiteral("Символ «%1» (U+%2) не входит в кодировку windows-1251")
                    .arg(value.mid(i, len))
                    .arg(QString::number(value.mid(i, len).toUcs4().value(0), 16).toUpper(), 4, u'0');
        }
    }
    if (kind == TMemberKind::Integer) {
        qint64 number = 0;
        if (!ParseInteger(value, &number))
            return QStringLiteral("Не целое число (до 19 цифр) «%1»").arg(value);
    } else if (kind == TMemberKind::Date) {
        static const QRegularExpression re(QStringLiteral("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}$"));
        // The pattern fixes the two-digit groups and the calendar refuses days that do not exist:
        // "1.04.2025" fails the first, "31.02.2025" the second. An empty text is no date either.
        if (!re.match(value).hasMatch() || !QDate::fromString(value, QStringLiteral("dd.MM.yyyy")).isValid())
            return QStringLiteral("Не дата ДД.ММ.ГГГГ «%1»").arg(value);
    }
    return QString();
}

QStringList TaxFileProblems(const TElement& root, TTaxFileChecks checks)
{
    QStringList problems;
    // A requisite can appear in both parts: an INN with a foreign character is reported once for
    // its shape and once for the character.
    CheckRequisites(root, checks, problems);
    CheckValues(root, problems);
    return problems;
}

QByteArray TaxFileText(const TElement& root)
{
    const TFormatInfo& info = FormatOf(root);
    // The declared encoding has to stay the one that StrToWin1251 produces for names and values.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
    QByteArray rootExtra = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    if (!info.SchemaLocation.isEmpty())
        rootExtra += " xsi:noNamespaceSchemaLocation=\"" + StrToWin1251(info.SchemaLocation) + '"';
    AppendElement(out, root, StrToWin1251(root.Name()), 0, rootExtra);
    return out;
}

QString SaveTaxFile(const TElement& root, const QString& folder, const TTaxFileWrite& write, TTaxFileChecks checks)
{
    // Runs before anything on disk is touched, and the exception lists all problems at once, one
    // per line.
    const QStringList problems = TaxFileProblems(root, checks);
    if (!problems.isEmpty())
        throw EDnError(QStringLiteral("Файл налоговой отчетности не записан:\n") + problems.join(u'\n'));
    const QFileInfo dir(folder);
    if (folder.isEmpty() || !dir.isDir())
        throw EDnError(QStringLiteral("Папка «%1» не найдена. Файл налоговой отчетности не записан.").arg(folder));
    // Both levels of checking include the file identifier, so it has no folder separator by the
    // time it is used here.
    const QString path = QDir(folder).filePath(root.Value(kFileIdName) + QStringLiteral(".xml"));
    // Built before the file is opened: an exception while building leaves nothing behind in the
    // folder.
    const QByteArray bytes = TaxFileText(root);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit. With the fallback off, a
    // folder that allows no temporary file makes open fail, where otherwise the existing file
    // would be overwritten directly.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw EDnError(QStringLiteral("Нет доступа на запись в папку «%1»: %2. Файл налоговой отчетности не записан.").arg(folder, file.errorString()));
    // A caller's own writing function replaces the plain write and reports success by its result.
    // For the plain write, fewer bytes than asked for count as failure.
    const bool written = write ? write(file, bytes) : file.write(bytes) == bytes.size();
    // Taken before the file is cancelled, so that the message keeps the reason of the failed
    // write; a failed commit supplies its own reason below.
    QString error = file.errorString();
    if (written) {
        if (file.commit())
            return path;
        error = file.errorString();
    } else {
        // The temporary file goes; the final name is not touched.
        file.cancelWriting();
        file.commit();
    }
    // Reached after a failed write and after a failed commit alike; success has already returned
    // the path.
    throw EDnError(QStringLiteral("Ошибка записи файла «%1»: %2. Файл налоговой отчетности не записан; прежний файл с этим именем не изменен.")
                       .arg(path, error));
}

}  // namespace TaxXml
