/*
 * Fills a tree of return elements from tab-separated text, one attribute per line. The path of a
 * line is walked from the root, adding a list item when it points one past the end, and the value
 * is checked before it is stored. The first bad line raises EValuesError, with the lines before it
 * already applied to the tree. A return built from scratch gets its file identifier last, since
 * that is made from the values just filled in.
 */
#include "reports/taxformats/uTaxXmlValues.h"

#include "reports/taxformats/uTaxXmlSave.h"

#include <QRegularExpression>
#include <QStringList>

namespace TaxXml {

namespace {

[[noreturn]] void Fail(int line, int field, const QString& text)
{
    static const char* const fields[] = {"путь элемента", "атрибут", "значение"};
    throw EValuesError(QStringLiteral("Строка %1, поле %2 (%3): %4").arg(line).arg(field).arg(QString::fromUtf8(fields[field - 1]), text));
}

TElement& Walk(TElement& root, const QString& path, int line)
{
    static const QRegularExpression step(QStringLiteral("^([^\\[\\]]+)(?:\\[([0-9]+)\\])?$"));
    TElement* element = &root;
    QStringList steps = path.split(u'/');
    // An empty path splits into one empty step; dropping it leaves no steps, and the result is the
    // root itself. An empty step further on fails the pattern.
    if (!steps.isEmpty() && (steps.first().isEmpty() || steps.first() == root.Name()))
        steps.removeFirst();
    for (const QString& s : steps) {
        const QRegularExpressionMatch m = step.match(s);
        if (!m.hasMatch())
            Fail(line, 1, QStringLiteral("непонятный шаг «%1»").arg(s));
        const QString name = m.captured(1);
        const TMember* member = element->Class().Element(name);
        if (!member)
            Fail(line, 1, QStringLiteral("у элемента %1 нет дочернего элемента %2").arg(element->Path(), name));
        if (member->Kind == TMemberKind::Child) {
            if (!m.captured(2).isEmpty())
                Fail(line, 1, QStringLiteral("элемент %1 не повторяется, номер не нужен").arg(name));
            element = &element->Child(name);
            continue;
        }
        if (m.captured(2).isEmpty())
            Fail(line, 1, QStringLiteral("у повторяющегося элемента %1 нужен номер: %1[1]").arg(name));
        TList list = element->List(name);
        bool ok = false;
        const int number = m.captured(2).toInt(&ok);
        // With 2 items, [1] and [2] pick an existing one, [3] adds one, and [0] or [4] fails. A
        // number too big for int leaves ok false.
        if (!ok || number < 1 || number > list.Count() + 1)
            Fail(line, 1, QStringLiteral("номер %1[%2] пропускает элементы: их %3").arg(name, m.captured(2)).arg(list.Count()));
        element = number == list.Count() + 1 ? &list.Add() : &list.Item(number - 1);
    }
    return *element;
}

}  // namespace

void ApplyValues(TElement& root, const QString& text)
{
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // In text with CRLF line ends the CR would otherwise become part of the value, which is
        // the last field.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        // Names the first missing field: 1 field gives 2, and 2 fields give 3. With too many, the
        // minimum keeps it at 3, the last name Fail has.
        if (fields.size() != 3)
            Fail(i + 1, std::min<int>(int(fields.size()) + 1, 3),
                 QStringLiteral("нужны три поля через табуляцию (путь, атрибут, значение), а их %1").arg(fields.size()));
        TElement& element = Walk(root, fields[0], i + 1);
        const TMember* member = element.Class().Attribute(fields[1]);
        if (!member)
            Fail(i + 1, 2, QStringLiteral("у элемента %1 нет атрибута %2").arg(element.Path(), fields[1]));
        const QString problem = ValueProblem(member->Kind, fields[2]);
        if (!problem.isEmpty())
            Fail(i + 1, 3, QStringLiteral("%1: %2, атрибут %3").arg(problem, element.Path(), fields[1]));
        element.SetValue(fields[1], fields[2]);
    }
}

std::unique_ptr<TElement> ReturnFromValues(const TFormatInfo& info, const QString& text, const QDate& date)
{
    std::unique_ptr<TElement> root = NewReturn(info, QString());
    ApplyValues(*root, text);
    // Tested after the lines are applied, so an identifier they give is kept, and date then has no
    // effect.
    if (root->Text(QStringLiteral("ИдФайл")).isEmpty() && info.HasTaxOffice) {
        const std::vector<TElement*> documents = ReturnDocuments(*root);
        if (!documents.empty()) {
            // Only the first document is asked, and НПЮЛ wins over НПФЛ. With НПФЛ the КПП stays
            // empty.
            const TElement* ul = FindTaxpayer(*documents.front(), QStringLiteral("НПЮЛ"));
            const TElement* fl = FindTaxpayer(*documents.front(), QStringLiteral("НПФЛ"));
            const QString inn = ul ? ul->Text(QStringLiteral("ИННЮЛ")) : fl ? fl->Text(QStringLiteral("ИННФЛ")) : QString();
            const QString kpp = ul ? ul->Text(QStringLiteral("КПП")) : QString();
            root->SetText(QStringLiteral("ИдФайл"), BuildTaxFileId(info.Code, documents.front()->Text(QStringLiteral("КодНО")), inn, kpp, date));
        }
    }
    return root;
}

}  // namespace TaxXml
