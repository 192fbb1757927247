/*
 * Puts together the text tables that describe a format's classes, either from shared templates or
 * as a changed copy of another table. A class is a heading line that starts in the first column,
 * followed by its members on indented lines, and that indent alone tells the two apart. The
 * template functions join text and check nothing. ChangedTable cuts the base and the changes into
 * blocks with the same splitter, applies the changes in turn and joins the blocks back into text.
 */
#include "reports/taxformats/uTaxXmlTables.h"

#include "core/util/uExceptions.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace TaxXml {

// The document class is written twice in a row, as the class of the Документ child and as the
// heading of its own block, so both follow whatever name is given. FioClass likewise names both
// ФИО children and their block.
QString TitleTable(const TTitleNames& n)
{
    QString t = n.RootClass + QStringLiteral(R"(
  t ИдФайл
  t ВерсПрог
  t ВерсФорм
  c Документ )") + n.DocumentClass + u'\n' + n.DocumentClass + QStringLiteral(R"(
  t КНД
  d ДатаДок
  t Период
  t ОтчетГод
  t КодНО
  t НомКорр
  t ПоМесту
  c СвНП TXMLSvNP
  c Подписант TXMLPodpisant
  c )") + n.BodyName + u' ' + n.BodyClass + QStringLiteral(R"(
TXMLSvNP
  t ОКВЭД
  t Тлф
  c НПЮЛ TXMLNPUL
)");
    // The TXMLSvNP block is still the open one here, so this member has to be added before the
    // TXMLNPUL heading.
    if (n.WithNPFL)
        t += QStringLiteral("  c НПФЛ TXMLNPFL\n");
    t += QStringLiteral(R"(TXMLNPUL
  t НаимОрг
  t ИННЮЛ
  t КПП
)");
    if (n.WithNPFL)
        t += QStringLiteral("TXMLNPFL\n  t ИННФЛ\n  c ФИО ") + n.FioClass + u'\n';
    t += n.FioClass + QStringLiteral(R"(
  t Фамилия
  t Имя
  t Отчество
TXMLPodpisant
  t ПрПодп
  c ФИО )") + n.FioClass + QStringLiteral(R"(
  c СвПред TXMLSvPred
TXMLSvPred
  t НаимДок
  t НаимОрг
)");
    return t;
}

// Each argument is a whole block, heading first, and needs no newline at its end, because the
// literal after it starts with one.
QString TransportTable(const QString& opisPerSvedClass, const QString& sumNalUplClass)
{
    return QStringLiteral(R"(TXMLFile
  t ИдФайл
  t ВерсФорм
  t ТипИнф
  t ВерсПрог
  i КолДок
  c ИдОтпр TXMLIdOtpr
  l Документ TXMLDocument TXMLDocumentList
TXMLIdOtpr
  t ДолжОтв
  t Тлф
  t E-mail
  c ФИООтв TXMLFIOTip
TXMLFIOTip
  t Фамилия
  t Имя
  t Отчество
TXMLDocument
  t ИдДок
  c СвНП TXMLSvNP
  c ОписПерСвед TXMLOpisPerSved
  c СодПерСвед TXMLSodPerSved
TXMLSvNP
  c НПЮЛ TXMLNPUL
TXMLNPUL
  t НаимОрг
  t ИННЮЛ
  t КПП
  t ОКВЭД
  t Тлф
  c СвРукОрг TXMLFIOTip
  c СвПред TXMLSvPred
TXMLSvPred
  t НаимДокПред
  c ФИОПред TXMLFIOTip
)") + opisPerSvedClass
           + QStringLiteral(R"(
TXMLSodPerSved collection
  * СумНалУпл TXMLSumNalUpl
)") + sumNalUplClass
           + QStringLiteral(R"(
TXMLRaschNalTC
  t КодВидТС
  t ИдНомТС
  t МаркаТС
  t РегЗнакТС
  t НалБаза
  t ОКЕИНалБаза
  i СрокИспольз
  t Коэф3623
  t НалСтавка
  i СумИсчисл
  t КодНалЛьг
  i СумНалЛьг
  i СумИсчислУпл
)");
}

// taxAttributes goes in as it is between two member lines, so it must consist of indented lines
// that each end with a newline. Without the last newline, СумАвУплат would run on in the same line
// as the attribute before it.
QString LandTable(const QString& bodyName, const QString& bodyClass, const QString& taxAttributes)
{
    return TitleTable({QStringLiteral("TXMLFile"), QStringLiteral("TXMLDocument"), QStringLiteral("TXMLFIOTip"), true, bodyName, bodyClass})
           + bodyClass + QStringLiteral(R"( collection
  * СумНалПУ TXMLSumNalPU
TXMLSumNalPU collection
  t НаимСРП
  * СумПУ TXMLSumPU
TXMLSumPU collection
  t КБК
  t ОКАТО
  i НалПУ
  * РасчПлатЗН TXMLRaschPlataZN
TXMLRaschPlataZN
  t НомКадастрЗУ
  t КатегорЗем
  t ПерСтр
  t СтКадастрЗУ
  t ДоляЗУ
  t НалСтав
  c ОпрНалБаза TXMLOprNalBaza
  c СумНалИсчисл TXMLSumNalIschisl
TXMLOprNalBaza
  i КолМесЛьгот
  t К1
  i НалБаза
  c Льгот387_2Сум TXMLSumNeObl
  c Льгот391_5 TXMLSumNeObl
  c Льгот387_2Пл TXMLLgot387_2Pl
  c Льгот387_2Осв TXMLSumLgot
  c Льгот395 TXMLSumLgot
TXMLSumNeObl
  t КодНалЛьгот
  i СумНеОбл
TXMLLgot387_2Pl
  t КодНалЛьгот
  t ДоляПлЗУ
TXMLSumLgot
  t КодНалЛьгот
  i СумЛьг
TXMLSumNalIschisl
  i КолМесВлЗУ
  t К2
)") + taxAttributes + QStringLiteral(R"(  i СумАвУплат
  c Льгот387_2УмСум TXMLSumLgot
  c Льгот387_2СнСтав TXMLSumLgot
)");
}

namespace {

// A class's block: its heading line and its member lines.
struct TBlock
{
    QString Name;
    QStringList Lines;
};

// Blank lines and lines whose first visible character is # are left out, so they are also absent
// from the table that ChangedTable returns.
std::vector<TBlock> Blocks(const QString& table)
{
    std::vector<TBlock> blocks;
    for (const QString& line : table.split(u'\n')) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        // The name is the first word only: "TXMLSumPU collection" gives a block TXMLSumPU, while
        // "edit TXMLSumPU" gives a block called edit, which is how ChangedTable recognises its
        // commands.
        if (!line.at(0).isSpace())
            blocks.push_back({line.section(u' ', 0, 0, QString::SectionSkipEmpty), {}});
        else if (blocks.empty())
            throw EDnError(QStringLiteral("Ошибка в изменениях формата: строка «%1» вне класса").arg(line.trimmed()));
        blocks.back().Lines << line;
    }
    return blocks;
}

// The class names of a line are its first word in a heading, the third and fourth in a member.
QString Renamed(const QString& line, const QString& from, const QString& to)
{
    QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    const bool heading = !line.at(0).isSpace();
    // A member's kind and name, words 0 and 1, are not compared, so an element called like the
    // class keeps its name. In "l Документ TXMLDocument TXMLDocumentList" words 2 and 3 are
    // tested.
    for (qsizetype i = heading ? 0 : 2; i < (heading ? 1 : words.size()); ++i)
        if (words[i] == from)
            words[i] = to;
    // Splitting lost the indent, and a member without it would be read as a heading.
    return (heading ? QString() : QStringLiteral("  ")) + words.join(u' ');
}

// The place of a member's line in a block (its heading is line 0).
qsizetype MemberLine(const TBlock& block, const QString& name)
{
    for (qsizetype i = 1; i < block.Lines.size(); ++i)
        if (block.Lines[i].section(u' ', 1, 1, QString::SectionSkipEmpty) == name)
            return i;
    throw EDnError(QStringLiteral("Ошибка в изменениях формата: у класса %1 нет члена %2").arg(block.Name, name));
}

// "first", "last" and "after Name" set where the following member lines go, "drop Name" drops a
// member; a member line is put at that place, and the next one after it.
void Edit(TBlock& block, const QStringList& lines)
{
    qsizetype at = block.Lines.size();
    for (const QString& line : lines) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() == 1 && words[0] == u"first") {
            at = 1;
        } else if (words.size() == 1 && words[0] == u"last") {
            at = block.Lines.size();
        } else if (words.size() == 2 && words[0] == u"after") {
            at = MemberLine(block, words[1]) + 1;
        } else if (words.size() == 2 && words[0] == u"drop") {
            const qsizetype i = MemberLine(block, words[1]);
            block.Lines.removeAt(i);
            // Dropping a line above the insertion place moves the rest up by one. With a heading
            // and three members at is 4; dropping the first member leaves three lines, so at must
            // become 3 to still mean the end.
            if (i < at)
                --at;
        } else {
            block.Lines.insert(at++, line);
        }
    }
}

}  // namespace

QString ChangedTable(const QString& base, const QString& changes)
{
    std::vector<TBlock> blocks = Blocks(base);
    const auto find = [&](const QString& name) {
        return std::find_if(blocks.begin(), blocks.end(), [&](const TBlock& b) { return b.Name == name; });
    };
    // Each change sees the result of those before it, so after a rename an edit has to use the new
    // name. The lookup is repeated per change because erase and push_back invalidate iterators.
    for (const TBlock& change : Blocks(changes)) {
        const QStringList words = change.Lines.front().split(u' ', Qt::SkipEmptyParts);
        if (change.Name == u"rename" && words.size() == 3) {
            bool named = false;
            for (TBlock& block : blocks) {
                for (QString& line : block.Lines) {
                    const QString renamed = Renamed(line, words[1], words[2]);
                    named = named || renamed != line;
                    line = renamed;
                }
                // Name repeats the heading's first word and must follow it, or later lookups would
                // miss the class.
                if (block.Name == words[1])
                    block.Name = words[2];
            }
            if (!named)
                throw EDnError(QStringLiteral("Ошибка в изменениях формата: нет класса %1").arg(words[1]));
        } else if (change.Name == u"remove" && words.size() == 2) {
            const auto it = find(words[1]);
            if (it == blocks.end())
                throw EDnError(QStringLiteral("Ошибка в изменениях формата: нет класса %1").arg(words[1]));
            // Only the block goes; member lines elsewhere that refer to the class stay as they
            // are.
            blocks.erase(it);
        } else if (change.Name == u"edit" && words.size() == 2) {
            const auto it = find(words[1]);
            if (it == blocks.end())
                throw EDnError(QStringLiteral("Ошибка в изменениях формата: нет класса %1").arg(words[1]));
            Edit(*it, change.Lines.mid(1));
        } else if (const auto it = find(change.Name); it != blocks.end()) {
            *it = change;
        } else {
            blocks.push_back(change);
        }
    }
    QString table;
    for (const TBlock& block : blocks)
        table += block.Lines.join(u'\n') + u'\n';
    return table;
}

}  // namespace TaxXml
