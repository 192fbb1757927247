#pragma once
// The budget-report text file of a legal entity ("<OKPO_>.<CODEVSO_>", windows-1251): the header
// template, then the lines of every exported form, then "$$$" with no line end after it. The
// lines come from ".shb" text templates whose placeholders are filled from the values of the
// form (the work table "РАБОЧАЯ.ВЫГРУЗКА").
//
// A template: line 1 is its title (the text after the first "%" names the sheet its table
// placeholders come from), line 2 holds "Версия " and the format, lines with "%" are comments,
// the rest are written with their placeholders filled:
//   <name>  the first value of the name;
//   [name]  a plain template: the first value, the line dropped when it is empty or "0";
//           a table template: the value of the current row, whatever it is;
//   {name}  the value of the current row, the line dropped when it is empty or "0".
// A name holding "Func" calls a template function: Func0, FuncSymbol, FuncUpper, FuncCase,
// FuncCopy. A template with a line holding "{" and "}" is a table template, written once per
// workbook row that has one of its block values.

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class TDnDataSet;

// A fault of the export that ends its run; the text names the template and its line, or the
// character a code page cannot hold.
class EVNOExportError : public std::runtime_error
{
public:
    explicit EVNOExportError(const QString& message) : std::runtime_error(message.toStdString()), Text(message) {}
    QString Text;
};

// The values of a form by name and row; the first value of a name is that of its lowest row
// (the header values have row 0).
class TVNOValueIndex
{
public:
    void Add(const QString& name, int row, const QString& value);
    void Clear() { FValues.clear(); }
    QString First(const QString& name) const;
    QString At(const QString& name, int row) const;
    // Every value of a name by row.
    QMap<int, QString> Rows(const QString& name) const { return FValues.value(name); }
    // The rows of the work table (KIND_, NUMROW_, VALUE_).
    static TVNOValueIndex FromTable(TDnDataSet& table);
    // Each row of the work table in its order: the name and the text trimmed, the row a number.
    static void ForEachRow(TDnDataSet& table, const std::function<void(const QString& name, int row, const QString& value)>& visit);

private:
    QHash<QString, QMap<int, QString>> FValues;
};

// One .shb template read: its sheet name, body lines (with their numbers in the file) and the
// names of its table blocks.
struct TVNOTemplate
{
    QString Path;
    QString Title;
    QString SheetName;
    QStringList Body;
    QList<int> BodyLineNumbers;
    QStringList BlockNames;
    bool IsTable() const { return !BlockNames.isEmpty(); }
};

// Reads a template (windows-1251). Throws EVNOExportError when it cannot be read.
TVNOTemplate ReadVNOTemplate(const QString& path);

// The first line of a template file, "" when it cannot be read; the second line, for the version.
QStringList ReadVNOTemplateHead(const QString& path, int lines);

// The templates of a form for a format: the files "<form code>*.shb" of the folder (the code a
// literal prefix), whose second line holds "Версия " + version, sorted by name.
QStringList FindVNOTemplates(const QString& formsDir, const QString& formCode, const QString& version);

// Template functions: the kind ("Func0" …), the value, the parameter text. Throws EVNOExportError
// for FuncCopy with an argument that is no number and for more than seven arguments.
QString EvaluateTemplateFunction(const QString& kind, const QString& value, const QString& parameters,
                                 const TVNOValueIndex& values);

// The lines of a template for one row (0: a plain template), with their placeholders filled;
// dropped lines are left out.
QStringList ExpandTemplateLines(const TVNOTemplate& tmpl, int row, const TVNOValueIndex& values);

// Every line a template gives: a plain one once, a table one per row 1..count of its sheet
// (sheetNames / sheetRowCounts of the workbook) that has a block value not empty and not "0".
QStringList TemplateOutput(const TVNOTemplate& tmpl, const TVNOValueIndex& values, const QStringList& sheetNames,
                           const QStringList& sheetRowCounts);

// The text file being written; it is written under a temporary name and takes its own name only
// when closed with something written in it.
class TVNOTextFile
{
public:
    ~TVNOTextFile();
    QString FileName() const { return FPath; }
    bool IsOpen() const { return FFile != nullptr; }
    bool Written = false;
    // Opens the file (its old one closed first). Throws EVNOExportError when it cannot be made.
    void Open(const QString& path);
    // Writes lines, each with CR LF, in windows-1251; context names the source in a fault.
    void WriteLines(const QStringList& lines, const QString& context);
    // Writes "$$$" and keeps the file when something was written in it (true), else drops it.
    bool Close();
    // Drops a half-written file.
    void Abandon();

private:
    QString FPath;
    std::unique_ptr<QSaveFile> FFile;
};

// The header values of a legal entity's file.
struct TVNOTextHeader
{
    QString InfoDate;     // "ДатаИнф", today
    QString ReportDate;   // "ОтчДата", dd.mm.yyyy
    QString Okpo;
    QString CodeVso;
    QString Version;      // "1.10" / "1.11"
};

// The header template of a format: "Заголовок_1С.shb" for "1.10", "Заголовок_1С8.shb" for "1.11".
QString VNOHeaderTemplateName(const QString& version);

// The header lines of a file. Throws EVNOExportError when the header template is missing.
QStringList VNOTextHeaderLines(const QString& formsDir, const TVNOTextHeader& header);

// Encodes a line in a code page (windows-1251 or 866); throws EVNOExportError naming the
// character and the context when the code page lacks it.
QByteArray EncodeVNOLine(const QString& line, bool oem, const QString& context);

// ---- tax-text files (templates whose first line holds "НАЛОГ") ----

// The lines of a tax-text template filled from the values: blocks of "{name}" lines once per row
// number (sorted as text, "###" between them), "<name>" and "[name]" filled with first values
// ("0" and "X" give ""), the line "КолПокФОтч:" given the count of the following lines that begin
// with "П". Throws EVNOExportError when the template cannot be read.
QStringList VNOTaxTextLines(const QString& templatePath, const TVNOValueIndex& values);

// "О" + INN (+ "_" + KPP for a 10-digit INN) + "_" + the two-digit year + "_" + the count as six
// digits + ".txt".
QString VNOTaxTextFileName(const QString& inn, const QString& kpp, const QDate& reportDate, int count);

// Writes lines in code page 866, CR LF after every line, under a temporary name renamed when done.
void WriteVNOTaxTextFile(const QString& path, const QStringList& lines, const QString& context);
