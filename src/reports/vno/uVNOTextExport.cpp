/*
 * Expands text templates with form values and writes the result to files. Values are indexed by
 * name and row number; a template line may hold placeholders in angle, square or curly brackets,
 * each with its own rule for choosing the row, and a placeholder may also call a small text
 * function. TemplateOutput serves plain and table templates, whose lines go through TVNOTextFile
 * in windows-1251, while VNOTaxTextLines has its own block rules and WriteVNOTaxTextFile writes
 * code page 866. Failures are thrown as EVNOExportError, with the template line added where it is
 * known.
 */
#include "reports/vno/uVNOTextExport.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Any bracket other than angle or square is taken as curly.
QChar Closing(QChar open)
{
    return open == u'<' ? u'>' : open == u'[' ? u']' : u'}';
}

// The first placeholder of a bracket kind: its name, or none.
bool Placeholder(const QString& line, QChar open, QString& name)
{
    const int i = int(line.indexOf(open));
    if (i < 0)
        return false;
    // The search starts after the opening bracket, so a stray closing one before it is ignored. In
    // "a<Имя>b" the brackets are at 1 and 5, and the name is the 3 characters from 2. An empty
    // pair counts as a placeholder with an empty name.
    const int j = int(line.indexOf(Closing(open), i + 1));
    if (j < 0)
        return false;
    name = line.mid(i + 1, j - i - 1);
    return true;
}

bool EmptyOrZero(const QString& value)
{
    // Only the exact text "0" counts as zero; "0.00" is a value.
    return value.isEmpty() || value == QLatin1String("0");
}

// Reads the lines of a windows-1251 text file; false when it cannot be read.
bool ReadLines(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll does not report an error itself, so a partial read is caught by asking the file
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        return false;
    lines = Win1251ToStr(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A final line break leaves one empty piece after the split, which is not a line. Only one is
    // removed, so blank lines before it stay, and an empty file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

// A template function call in a line, replaced everywhere with its result.
QString CallTemplateFunction(const QString& line, const QString& call, const QString& rowText, QChar bracket,
                             const TVNOValueIndex& values)
{
    // Cuts the call by position. In "FuncCopy(Имя, 1, 4)" the kind is "FuncCopy", the argument
    // ends at the first comma and is "Имя", and the parameters are " 1, 4". Without a comma the
    // argument runs to the closing parenthesis, or to the end of the call if there is none.
    const int func = int(call.indexOf(QLatin1String("Func")));
    const int open = int(call.indexOf(QLatin1Char('(')));
    const QString kind = open > func ? call.mid(func, open - func).trimmed() : call.mid(func).trimmed();
    const int comma = int(call.indexOf(QLatin1Char(',')));
    const int close = int(call.indexOf(QLatin1Char(')')));
    const int argEnd = comma >= 0 ? comma : (close >= 0 ? close : int(call.size()));
    const QString arg = open >= 0 ? call.mid(open + 1, argEnd - open - 1).trimmed() : QString();
    const QString parameters = comma >= 0 ? call.mid(comma + 1, (close > comma ? close : int(call.size())) - comma - 1)
                                          : QString();
    // Row text "0" means that no table row is being expanded, so the value of the lowest row is
    // taken.
    const QString value = rowText == QLatin1String("0") ? values.First(arg) : values.At(arg, rowText.toInt());
    QString result = line;
    result.replace(QString(bracket) + call + Closing(bracket), EvaluateTemplateFunction(kind, value, parameters, values));
    return result;
}

}  // namespace

// ---- values ----

void TVNOValueIndex::Add(const QString& name, int row, const QString& value)
{
    // The first value added for a name and row wins; later duplicates are ignored.
    QMap<int, QString>& rows = FValues[name];
    if (!rows.contains(row))
        rows.insert(row, value);
}

QString TVNOValueIndex::First(const QString& name) const
{
    // The map is sorted by row, so this is the value of the lowest row number, not of the first
    // one added: with rows 5 and 2 it is row 2.
    const auto it = FValues.constFind(name);
    return it == FValues.constEnd() || it->isEmpty() ? QString() : it->first();
}

QString TVNOValueIndex::At(const QString& name, int row) const
{
    // An unknown name and a missing row both give an empty text, so callers cannot tell them from
    // an empty value.
    const auto it = FValues.constFind(name);
    return it == FValues.constEnd() ? QString() : it->value(row);
}

TVNOValueIndex TVNOValueIndex::FromTable(TDnDataSet& table)
{
    TVNOValueIndex index;
    ForEachRow(table, [&](const QString& name, int row, const QString& value) { index.Add(name, row, value); });
    return index;
}

void TVNOValueIndex::ForEachRow(TDnDataSet& table, const std::function<void(const QString&, int, const QString&)>& visit)
{
    cds::ClientDataSet* rows = table.ctClientDataSet1;
    cds::Field* numRow = rows->FindField(QStringLiteral("NUMROW_"));
    cds::Field* kind = rows->FindField(QStringLiteral("KIND_"));
    cds::Field* value = rows->FindField(QStringLiteral("VALUE_"));
    // A table without one of the three columns is visited as if it had no rows. Below, names are
    // trimmed but values are passed on with their spaces, and a row number that is not a number
    // becomes 0.
    if (!numRow || !kind || !value)
        return;
    for (rows->First(); !rows->Eof(); rows->Next())
        visit(kind->AsString().trimmed(), numRow->AsString().trimmed().toInt(), value->AsString());
}

// ---- templates ----

TVNOTemplate ReadVNOTemplate(const QString& path)
{
    QStringList lines;
    // An empty file is refused like an unreadable one, because the first line is needed as the
    // title.
    if (!ReadLines(path, lines) || lines.isEmpty())
        throw EVNOExportError(QStringLiteral("Не удалось прочитать шаблон выгрузки ") + path + QStringLiteral(" (строка 1)"));
    TVNOTemplate t;
    t.Path = path;
    t.Title = lines.first();
    const int percent = int(t.Title.indexOf(QLatin1Char('%')));
    // The sheet name is what follows the first percent sign, at most 100 characters: "Форма%Лист1"
    // gives "Лист1". Without a percent sign it is the whole title, and a title ending in the sign
    // gives no sheet name.
    t.SheetName = percent >= 0 ? t.Title.mid(percent + 1).left(100).trimmed() : t.Title.trimmed();
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.contains(QLatin1Char('%')))
            continue;
        t.Body << line;
        // Lines with a percent sign are left out of Body, so the index there no longer matches the
        // file. The one-based file line is kept beside each body line for error messages.
        t.BodyLineNumbers << i + 1;
        const int open = int(line.indexOf(QLatin1Char('{')));
        const int close = int(line.indexOf(QLatin1Char('}')));
        if (open >= 0 && close >= 0) {
            // With a sheet name, "{Лист1!С1}" is stored as "С1", and TemplateOutput puts the sheet
            // prefix back when it looks for data. A line with braces but no exclamation mark then
            // gives no block name.
            const int from = t.SheetName.isEmpty() ? open : int(line.indexOf(QLatin1Char('!')));
            if (from >= 0 && close > from)
                t.BlockNames << line.mid(from + 1, close - from - 1);
        }
    }
    return t;
}

QStringList ReadVNOTemplateHead(const QString& path, int count)
{
    QStringList lines;
    // An unreadable file gives an empty list instead of an exception, so FindVNOTemplates passes
    // over it and goes on with the folder.
    if (!ReadLines(path, lines))
        return {};
    return lines.mid(0, count);
}

QStringList FindVNOTemplates(const QString& formsDir, const QString& formCode, const QString& version)
{
    QStringList found;
    // Every file name starts with an empty code, so without this check all templates would be
    // candidates.
    if (formCode.isEmpty())
        return found;
    const QDir dir(formsDir);
    // The code is a literal prefix: the folder's .shb files are compared by name, no wildcard.
    const QStringList files = dir.entryList({QStringLiteral("*.shb"), QStringLiteral("*.SHB")},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : files) {
        if (!name.startsWith(formCode))
            continue;
        const QStringList head = ReadVNOTemplateHead(dir.filePath(name), 2);
        if (head.size() >= 2 && head.at(1).contains(QStringLiteral("Версия ") + version))
            found << dir.filePath(name);
    }
    std::sort(found.begin(), found.end());
    found.removeDuplicates();
    return found;
}

QString EvaluateTemplateFunction(const QString& kind, const QString& rawValue, const QString& parameters,
                                 const TVNOValueIndex& values)
{
    const QString value = rawValue.trimmed();
    const QString text = parameters.trimmed();
    QStringList args;
    if (!text.isEmpty()) {
        // The added separators make the first and last pieces empty, and the loop skips them. Only
        // a comma with a space separates: "1, 4" is two arguments, "1,4" is one.
        const QStringList parts = (QStringLiteral(", ") + text + QStringLiteral(", ")).split(QStringLiteral(", "));
        for (int i = 1; i + 1 < parts.size(); ++i) {
            QString a = parts.at(i).trimmed();
            // Quotes are removed after trimming, so a quoted space survives as an argument.
            if (a.size() >= 2 && a.startsWith(u'\'') && a.endsWith(u'\''))
                a = a.mid(1, a.size() - 2);
            args << a;
        }
        if (args.size() > 7)
            throw EVNOExportError(QStringLiteral("Функция шаблона ") + kind + QStringLiteral(": больше семи аргументов (")
                                  + text + QLatin1Char(')'));
    }
    const bool none = value == QLatin1String("0") || value == QLatin1String("X");
    if (kind == QLatin1String("Func0"))
        return value;
    // The prefix is put only before a value that is not empty; unlike the functions below, this
    // one keeps "0" and "X".
    if (kind == QLatin1String("FuncSymbol"))
        return value.isEmpty() ? QString() : args.value(0) + value;
    if (kind == QLatin1String("FuncUpper")) {
        if (none)
            return QString();
        if (args.isEmpty())
            return value.toUpper();
        QString v = value;
        // Two passes reduce a run of up to four spaces to one; five still leave two. With the
        // argument "_", "код  формы" becomes "КОД_ФОРМЫ". The argument is put in first and so is
        // upper-cased too.
        v.replace(QStringLiteral("  "), QStringLiteral(" "));
        v.replace(QStringLiteral("  "), QStringLiteral(" "));
        v.replace(QStringLiteral(" "), args.value(0));
        return v.toUpper();
    }
    if (kind == QLatin1String("FuncCase")) {
        if (none || args.isEmpty())
            return QString();
        // The last argument holds the answers, the ones before it are value names. With "А1, Б1,
        // 012" the result is 1 if А1 is filled, 2 if only Б1 is, and 0 if neither. Filled means
        // not empty, so a "0" counts.
        const QString letters = args.last();
        for (int k = 0; k + 1 < args.size(); ++k)
            if (!values.First(args.at(k)).isEmpty())
                return letters.mid(k + 1, 1);
        return letters.left(1);
    }
    if (kind == QLatin1String("FuncCopy")) {
        if (none)
            return QString();
        bool ok1 = false, ok2 = false;
        const int from = args.value(0).toInt(&ok1);
        const int length = args.value(1).toInt(&ok2);
        if (!ok1 || !ok2)
            throw EVNOExportError(QStringLiteral("Функция шаблона FuncCopy: аргумент не число (") + text + QLatin1Char(')'));
        // Positions count from 1: for "12345", 2 and 3 give "234". A start below 1 is taken as 1,
        // and a negative length gives an empty text.
        return value.mid(std::max(from, 1) - 1, std::max(length, 0));
    }
    // An unknown function gives an empty text, so its call vanishes from the line without an
    // error.
    return QString();
}

QStringList ExpandTemplateLines(const TVNOTemplate& tmpl, int row, const TVNOValueIndex& values)
{
    QStringList out;
    for (int i = 0; i < tmpl.Body.size(); ++i) {
        QString line = tmpl.Body.at(i);
        QString name;
        try {
            // Each bracket kind is handled once per line, for its first placeholder; repeats of
            // that same placeholder are replaced with it. Angle brackets do not depend on the row.
            if (Placeholder(line, u'<', name)) {
                if (name.contains(QLatin1String("Func")))
                    line = CallTemplateFunction(line, name, QStringLiteral("0"), u'<', values);
                else
                    line.replace(QLatin1Char('<') + name + QLatin1Char('>'), values.First(name));
            }
            if (Placeholder(line, u'[', name)) {
                if (name.contains(QLatin1String("Func"))) {
                    line = CallTemplateFunction(line, name, QString::number(row), u'[', values);
                } else {
                    // In row 0 an empty or zero value drops the whole line. In a table row the
                    // line stays and the value is put in as it is.
                    const QString value = row == 0 ? values.First(name) : values.At(name, row);
                    if (row == 0 && EmptyOrZero(value))
                        continue;
                    line.replace(QLatin1Char('[') + name + QLatin1Char(']'), value);
                }
            }
            if (Placeholder(line, u'{', name)) {
                if (name.contains(QLatin1String("Func"))) {
                    line = CallTemplateFunction(line, name, QString::number(row), u'{', values);
                } else {
                    const QString value = values.At(name, row);
                    // Curly brackets drop the line in every row, including row 0.
                    if (EmptyOrZero(value))
                        continue;
                    line.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
                }
            }
        } catch (const EVNOExportError& e) {
            // The function errors know only the function and its arguments; the template and its
            // file line are added here.
            throw EVNOExportError(e.Text + QStringLiteral(", шаблон ") + tmpl.Path + QStringLiteral(", строка ")
                                  + QString::number(tmpl.BodyLineNumbers.value(i)));
        }
        out << line;
    }
    return out;
}

QStringList TemplateOutput(const TVNOTemplate& tmpl, const TVNOValueIndex& values, const QStringList& sheetNames,
                           const QStringList& sheetRowCounts)
{
    // A plain template is expanded once, as row 0; table rows are numbered from 1.
    if (!tmpl.IsTable())
        return ExpandTemplateLines(tmpl, 0, values);
    int count = 0;
    if (tmpl.SheetName.isEmpty()) {
        count = sheetRowCounts.value(0).toInt();
    } else {
        const int s = int(sheetNames.indexOf(tmpl.SheetName));
        // The names and counts are parallel lists. A sheet that is not listed, or a count that is
        // not a number, gives 0 rows and so no output.
        count = s >= 0 ? sheetRowCounts.value(s).toInt() : 0;
    }
    const QString prefix = tmpl.SheetName.isEmpty() ? QString() : tmpl.SheetName + QLatin1Char('!');
    QStringList out;
    for (int r = 1; r <= count; ++r) {
        bool data = false;
        // One block value that is neither empty nor "0" is enough to output the row. With 3 rows
        // and only zeros in row 2, rows 1 and 3 are written.
        for (const QString& block : tmpl.BlockNames)
            if (!EmptyOrZero(values.At(prefix + block, r))) {
                data = true;
                break;
            }
        if (data)
            out << ExpandTemplateLines(tmpl, r, values);
    }
    return out;
}

// ---- the file ----

QByteArray EncodeVNOLine(const QString& line, bool oem, const QString& context)
{
    bool ok = true;
    QByteArray bytes = oem ? StrToOem(line, &ok) : StrToWin1251(line, &ok);
    if (ok)
        return bytes;
    // The line is converted again character by character only to name the one that failed, with
    // its code as at least four hex digits, as in U+00AB for «.
    for (const QChar ch : line) {
        bool one = true;
        oem ? StrToOem(QString(ch), &one) : StrToWin1251(QString(ch), &one);
        if (!one)
            throw EVNOExportError(QStringLiteral("Символ «") + ch + QStringLiteral("» (U+")
                                  + QStringLiteral("%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper()
                                  + QStringLiteral(") нельзя записать в кодировке ")
                                  + (oem ? QStringLiteral("866") : QStringLiteral("windows-1251")) + QStringLiteral(": ")
                                  + context);
    }
    return bytes;
}

TVNOTextFile::~TVNOTextFile()
{
    // A file that was never closed is discarded, for example when an exception passes through the
    // owner.
    Abandon();
}

void TVNOTextFile::Open(const QString& path)
{
    // An export still open is dropped before the new one starts. Written begins as false for each
    // file and WriteLines does not set it, yet Close keeps the file only if it has been set.
    Abandon();
    FPath = path;
    Written = false;
    FFile = std::make_unique<QSaveFile>(path);
    if (!FFile->open(QIODevice::WriteOnly)) {
        // Without the file object, later WriteLines calls do nothing and Close returns false.
        FFile.reset();
        throw EVNOExportError(QStringLiteral("Не удалось создать файл ") + path);
    }
}

void TVNOTextFile::WriteLines(const QStringList& lines, const QString& context)
{
    if (!FFile)
        return;
    // All lines are encoded before the first byte goes out, so a character that cannot be written
    // throws without leaving half of this call in the file.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += EncodeVNOLine(line, false, context) + "\r\n";
    if (FFile->write(bytes) != bytes.size())
        throw EVNOExportError(QStringLiteral("Ошибка записи в файл ") + FPath);
}

bool TVNOTextFile::Close()
{
    if (!FFile)
        return false;
    if (!Written) {
        Abandon();
        // QSaveFile leaves the target untouched when cancelled, so a file from an earlier export
        // would remain; it is removed, and false tells the caller that there is no file.
        QFile::remove(FPath);
        return false;
    }
    FFile->write("$$$");
    // The end mark has no line break after it. A failed write of it shows up here, since QSaveFile
    // refuses to commit after a write error.
    const bool ok = FFile->commit();
    FFile.reset();
    if (!ok)
        throw EVNOExportError(QStringLiteral("Ошибка записи в файл ") + FPath);
    return true;
}

void TVNOTextFile::Abandon()
{
    if (FFile) {
        // After cancelWriting, commit discards the temporary file instead of replacing the target.
        FFile->cancelWriting();
        FFile->commit();
        FFile.reset();
    }
}

QString VNOHeaderTemplateName(const QString& version)
{
    // The version is compared as exact text; all others share the second template.
    return version == QLatin1String("1.10") ? QStringLiteral("Заголовок_1С.shb") : QStringLiteral("Заголовок_1С8.shb");
}

QStringList VNOTextHeaderLines(const QString& formsDir, const TVNOTextHeader& header)
{
    const QString path = QDir(formsDir).filePath(VNOHeaderTemplateName(header.Version));
    if (!QFileInfo(path).isFile())
        throw EVNOExportError(QStringLiteral("Не найден шаблон заголовка выгрузки ") + path);
    TVNOValueIndex values;
    // The header values go in as row 0, where both First and a lookup for row 0 find them.
    values.Add(QStringLiteral("ДатаИнф"), 0, header.InfoDate);
    values.Add(QStringLiteral("ОтчДата"), 0, header.ReportDate);
    values.Add(QStringLiteral("КодОКПО"), 0, header.Okpo);
    values.Add(QStringLiteral("КодУчр"), 0, header.CodeVso);
    values.Add(QStringLiteral("ВерсФорм"), 0, header.Version);
    // No sheets are passed, so a header template that counts as a table would give no lines.
    return TemplateOutput(ReadVNOTemplate(path), values, {}, {});
}

// ---- tax-text files ----

namespace {

QString TaxValue(const QString& value)
{
    // Only an exact "0" or "X" is blanked; this keeps the line, where ExpandTemplateLines may drop
    // it.
    return value == QLatin1String("0") || value == QLatin1String("X") ? QString() : value;
}

void ExpandTaxBlock(const QStringList& blockLines, const QStringList& blockNames, const TVNOValueIndex& values,
                    QStringList& out)
{
    QStringList rows;
    for (const QString& name : blockNames) {
        // The output covers every row in which at least one name of the block has a value other
        // than "0" or "X"; an empty value also brings its row in. A function call is looked up
        // here by its whole text, not by its argument.
        const QMap<int, QString> byRow = values.Rows(name);
        for (auto it = byRow.constBegin(); it != byRow.constEnd(); ++it)
            if (it.value() != QLatin1String("0") && it.value() != QLatin1String("X"))
                if (!rows.contains(QString::number(it.key())))
                    rows << QString::number(it.key());
    }
    // A block without rows is still written once, with the first placeholder of each line blanked.
    if (rows.isEmpty()) {
        for (QString line : blockLines) {
            QString name;
            if (Placeholder(line, u'{', name))
                line.replace(QLatin1Char('{') + name + QLatin1Char('}'), QString());
            out << line;
        }
        return;
    }
    // The row numbers are sorted as text, so 1, 2 and 10 come out as 1, 10, 2.
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < rows.size(); ++i) {
        for (QString line : blockLines) {
            QString name;
            if (Placeholder(line, u'{', name)) {
                if (name.contains(QLatin1String("Func")))
                    line = CallTemplateFunction(line, name, rows.at(i), u'{', values);
                else
                    line.replace(QLatin1Char('{') + name + QLatin1Char('}'), TaxValue(values.At(name, rows.at(i).toInt())));
            }
            out << line;
        }
        // The separator stands between rows, not after the last one.
        if (i + 1 < rows.size())
            out << QStringLiteral("###");
    }
}

}  // namespace

QStringList VNOTaxTextLines(const QString& templatePath, const TVNOValueIndex& values)
{
    QStringList lines;
    if (!ReadLines(templatePath, lines) || lines.isEmpty())
        throw EVNOExportError(QStringLiteral("Не удалось прочитать шаблон выгрузки ") + templatePath
                              + QStringLiteral(" (строка 1)"));
    // Neighbouring lines with an opening curly bracket are gathered into one block and expanded
    // together, so that all its lines repeat for each row. Lines with a percent sign are skipped
    // without ending the block.
    QStringList out, blockLines, blockNames;
    bool inBlock = false;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.contains(QLatin1Char('%')))
            continue;
        QString name;
        if (line.contains(QLatin1Char('{'))) {
            if (!inBlock) {
                inBlock = true;
                blockLines.clear();
                blockNames.clear();
            }
            if (Placeholder(line, u'{', name))
                blockNames << name;
            blockLines << line;
            continue;
        }
        // The first line outside the block writes it out before being handled itself, which keeps
        // the template's order.
        if (inBlock) {
            ExpandTaxBlock(blockLines, blockNames, values, out);
            inBlock = false;
        }
        try {
            // Each placeholder is replaced once: a value that brings the placeholder back (or a
            // ">" before its "<") cannot make the line loop.
            int guard = int(line.size()) + 1;
            while (guard-- > 0 && Placeholder(line, u'<', name)) {
                const QString before = line;
                if (name.contains(QLatin1String("Func")))
                    line = CallTemplateFunction(line, name, QStringLiteral("0"), u'<', values);
                else
                    line.replace(QLatin1Char('<') + name + QLatin1Char('>'), TaxValue(values.First(name)));
                if (line == before || line.contains(QLatin1Char('<') + name + QLatin1Char('>')))
                    break;
            }
            // The line may have changed length, so the limit is computed again. Unlike
            // ExpandTemplateLines, this goes through all the different placeholders of the line;
            // square brackets take the lowest row and do not call functions.
            guard = int(line.size()) + 1;
            while (guard-- > 0 && Placeholder(line, u'[', name)) {
                const QString before = line;
                const QString placeholder = QLatin1Char('[') + name + QLatin1Char(']');
                QString value = TaxValue(values.First(name));
                if (value == placeholder)
                    value.clear();
                line.replace(placeholder, value);
                if (line == before || line.contains(placeholder))
                    break;
            }
        } catch (const EVNOExportError& e) {
            throw EVNOExportError(e.Text + QStringLiteral(", шаблон ") + templatePath + QStringLiteral(", строка ")
                                  + QString::number(i + 1));
        }
        out << line;
    }
    // A block that runs to the end of the template has no following line to write it out.
    if (inBlock)
        ExpandTaxBlock(blockLines, blockNames, values, out);
    // The count can be made only now, when the blocks have been expanded. The first line with this
    // mark is replaced whole by the number of lines below it that start with "П": three such lines
    // give "КолПокФОтч:3".
    for (int i = 0; i < out.size(); ++i) {
        if (!out.at(i).contains(QStringLiteral("КолПокФОтч:")))
            continue;
        int count = 0;
        for (int j = i + 1; j < out.size(); ++j)
            if (out.at(j).trimmed().startsWith(QStringLiteral("П")))
                ++count;
        out[i] = QStringLiteral("КолПокФОтч:") + QString::number(count);
        break;
    }
    return out;
}

QString VNOTaxTextFileName(const QString& inn, const QString& kpp, const QDate& reportDate, int count)
{
    // An ИНН of 10 characters is followed by the КПП; any other stands alone, cut to 12. For
    // 1234567890, 123456789, a date in 2024 and count 7 the name is
    // О1234567890_123456789_24_000007.txt.
    const QString who = inn.size() == 10 ? inn + QLatin1Char('_') + kpp.left(9) : inn.left(12);
    return QStringLiteral("О") + who + QLatin1Char('_') + reportDate.toString(QStringLiteral("yy")) + QLatin1Char('_')
           + QStringLiteral("%1").arg(count, 6, 10, QLatin1Char('0')) + QStringLiteral(".txt");
}

void WriteVNOTaxTextFile(const QString& path, const QStringList& lines, const QString& context)
{
    // Encoding comes before the file is opened, so a character missing from code page 866 leaves
    // an existing file as it was.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += EncodeVNOLine(line, true, context) + "\r\n";
    QSaveFile file(path);
    // If opening or writing fails, commit is not reached and QSaveFile drops its temporary data,
    // keeping any earlier file at the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EVNOExportError(QStringLiteral("Ошибка записи в файл ") + path);
}
