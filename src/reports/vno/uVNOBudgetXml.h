#pragma once
// The budget-report XML envelope "2.00": one file per legal entity and reporting period, holding
// the report groups of the forms exported in a run. The envelopes of a run are built in memory
// and each is written whole when the run closes them (under a temporary name, then renamed), so
// no unfinished file is ever on disk.
//
// Every line holds one start tag, one end tag or one leaf element; lines are indented with tabs
// by depth and end in CR LF; the file is windows-1251. Texts taken from data are escaped ("&",
// "<", ">", and the double quote in attributes); a tab, a line feed or a carriage return is
// written as a character reference so that an element keeps its one line; any other control
// character, and a character windows-1251 cannot hold, ends the form with an error naming it.
//
// The working table's rows are read in "table order": by KIND_ compared as UTF-16 code units
// (binary, the same on every machine, whatever its locale), then by NUMROW_ as a number.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDnDataSet;

// The identifiers the format uses. The receiving program's namespaces, entity prefix and
// generator are values of this program, kept here only; the standard identifiers have their
// standard values.
struct TVNOBudgetXmlNames
{
    QString ReportData;      // default namespace of the envelope
    QString Budget;          // prefix "budg"
    QString Core;            // prefix "core"
    QString SchemaInstance;  // prefix "xsi"
    QString Schema;          // prefix "xs"
    QString EntityPrefix;    // start of every "about" of ours; ends with ":"
    QString Coverage, Source, Created;  // the Dublin Core terms
    QString DataCore;        // prefix "d6p1" of the edition's null value
    QString GYear;           // the XML Schema gYear identifier
    QString Generator;       // this program's name and version, joined by "/"
};
const TVNOBudgetXmlNames& VNOBudgetXmlNames();

// The row of a book with that id, positioned on it; none when there is no such row.
std::unique_ptr<TDnDataSet> VNOOpenRowById(const QString& tableKey, int id);

// The legal entity's requisites the envelope head carries.
struct TVNOEnvelopeEntity
{
    bool Found = false;
    int Id = 0;            // the legal entity's row
    bool HasPpp = false;   // IDPPP_ is set: the element is written, its code empty when not found
    QString Inn, Kpp, CodeRpbs, Okpo, Okato, PppCode, DescrFull, Descr, OkatoUh;
};
// The stored requisites (СПРАВОЧНИК.ЮРЛИЦА; the ППП code through IDPPP_).
TVNOEnvelopeEntity VNOStoredEnvelopeEntity(int id);

// The exported form as the envelope sees it.
struct TVNOEnvelopeForm
{
    int JournalId = 0;
    QDate BDate, EDate;
    QString Ifin;
    QString FileName;   // FILENAME_
};

// The period code of a file name: "01".."12", "h1", "h2", "n", "q1".."q4" or empty.
QString VNOEnvelopePeriodCode(const QDate& start, const QDate& end);
// The coverage duration: "P<n>M", "P<n>D" for January to December, or empty.
QString VNOEnvelopeDuration(const QDate& start, const QDate& end);
// "<folder>/<short name without quotes>_<yyyy><period code>_.xml"; a character a file name cannot
// hold becomes "_", so the file stays in the folder.
QString VNOEnvelopeFileName(const QString& folder, const QString& shortName, const QDate& start, const QDate& end);

// The КВД of a source of finance ("БТ" "1" … "МС" "7", else empty).
QString VNOFinanceSourceKVD(const QString& ifin);
// The combined activity kind of a source of finance: its identifier, or with title its title.
QString VNOCombinedActivityKind(const QString& ifin, bool title);

// The form's body code: the first of "725", "710", "721", "730", "737", "738", "766", "768",
// "769В", "773", "779", "298" found in the file name without its journal row number (the part
// after the last "_"), or empty.
QString VNOEnvelopeBodyCode(const QString& fileName);

// The working table in table order, with its lookups.
class TVNOEnvelopeValues
{
public:
    struct TRow
    {
        QString Kind;
        int Row = 0;
        QString Value;
    };
    void Add(const QString& kind, int row, const QString& value);
    // Puts the rows in table order (stable for equal keys).
    void Sort();
    static TVNOEnvelopeValues FromTable(TDnDataSet& table);

    const QList<TRow>& Rows() const
    {
        FWalked = true;
        return FRows;
    }
    // By tag and row; by tag alone (the row with the lowest number).
    bool Find(const QString& kind, int row, QString* value = nullptr) const;
    bool FindFirst(const QString& kind, QString* value = nullptr) const;
    QString At(const QString& kind, int row) const;   // "" when absent
    QString First(const QString& kind) const;         // "" when absent
    // The rows of a tag in table order; with nonEmpty only those whose text is not empty.
    QList<int> RowList(const QString& kind, bool nonEmpty) const;
    // The tags a body asked for, and whether it walked every row: which cells of a form its body
    // reads.
    const QSet<QString>& Asked() const { return FAsked; }
    bool Walked() const { return FWalked; }

private:
    mutable QSet<QString> FAsked;
    mutable bool FWalked = false;
    QList<TRow> FRows;
    QHash<QString, QList<int>> FByKind;   // positions in FRows, in table order
    void Reindex();
};

// The lines of an XML text with their depth.
class TVNOXmlLines
{
public:
    QStringList Lines;
    int Depth = 0;
    void Line(const QString& text) { Lines << QString(Depth, u'\t') + text; }
    void Open(const QString& startTag) { Line(startTag); ++Depth; }
    void Close(const QString& name) { --Depth; Line(QStringLiteral("</") + name + u'>'); }
};

// A fault in a form's body: the form ends with an error line, its report groups are dropped.
// Escaping of data texts; context names the tag or the field in a fault (EVNOExportError).
QString VNOXmlText(const QString& text, const QString& context);
QString VNOXmlAttribute(const QString& text, const QString& context);

// The report groups of one form, written by a body.
class TVNOReportWriter
{
public:
    TVNOReportWriter(TVNOXmlLines& out, const QDate& today, const QString& ifin);

    TVNOXmlLines& Out;
    int Reports = 0;   // report trailers written

    QString Kvd() const { return FKvd; }
    const QString& Prefix() const;

    // Report head: form-ref and formCode keys; trailer: created, edition, [РазмерКрупнойСделки], refName.
    void Head(const QString& formRef, const QString& formCode);
    void Trailer(const QString& formRef, bool largeDeal = false);

    // Keys and resources; "about" values given after the entity prefix unless absolute.
    void OpenKey(const QString& about);
    void CloseKey() { Out.Close(QStringLiteral("key")); }
    void OpenResource(const QString& name, const QString& code);
    void CloseResource() { Out.Close(QStringLiteral("resource")); }
    void OpenGroup() { Out.Open(QStringLiteral("<group>")); }
    void CloseGroup() { Out.Close(QStringLiteral("group")); }
    // A row group: a group with the row-ref key (and the rowCode key when given).
    void OpenRowGroup(const QString& rowRef, const QString& rowCode = QString());

    // Value elements; context names the source tag in a fault.
    void TextValue(const QString& text, const QString& context);
    void NumberValue(const QString& number, const QString& context);
    void NilValue();
    void DateTimeValue(const QDateTime& at);
    void ClassifierValue(const QString& type, const QString& code, const QString& context);
    void AccountValue(const QString& account, const QString& context);
    void CatalogValue(const QString& idString, const QString& title, const QString& catalog, const QString& context);

    // Shortcuts: a key with one value; a resource C of R (coded R_C).
    void KvdKey(const QString& kvd);
    void AccountKey(const QString& account, const QString& context, const QString& about = QStringLiteral("budget/account"));
    void TextKey(const QString& about, const QString& text);
    void NilKey(const QString& about);
    void ClassifierKey(const QString& about, const QString& type, const QString& code, const QString& context);
    void CatalogKey(const QString& catalog, const QString& idString, const QString& title, const QString& context);
    void AccrualIndex(int position);
    void NumberResource(const QString& column, const QString& rowRef, const QString& number, const QString& context);
    void TextResource(const QString& column, const QString& rowRef, const QString& text, const QString& context);
    void NilResource(const QString& column, const QString& rowRef);
    void ResourceCoded(const QString& name, const QString& code, const QString& value, bool number, const QString& context);

private:
    QDate FToday;
    QString FKvd;
    QString About(const QString& about) const;
};

// Services a body uses beyond the working table.
struct TVNOEnvelopeServices
{
    // Shows a message (caption, text); empty: nothing shown.
    std::function<void(const QString& caption, const QString& text)> Message;
};

// Writes the body of a form (chosen by its body code) into out; the number of report groups
// written. Throws EVNOExportError for a fault in the form's data.
int WriteVNOEnvelopeBody(const QString& bodyCode, const TVNOEnvelopeForm& form, const TVNOEnvelopeValues& values,
                         TVNOReportWriter& writer, const TVNOEnvelopeServices& services);

// The envelopes of a run.
class TVNOBudgetEnvelopes
{
public:
    QDateTime Now = QDateTime::currentDateTime();
    TVNOEnvelopeServices Services;

    // Makes the envelope of that name current, starting it with its head when it is new.
    // Throws EVNOExportError when a requisite cannot be written, and when the envelope of that
    // name belongs to another legal entity of the same short name (its forms would go under the
    // first one's requisites).
    void Switch(const QString& fileName, const TVNOEnvelopeEntity& entity, const TVNOEnvelopeForm& form);
    // Writes the form's report groups into the current envelope; true when at least one was
    // written. On a fault nothing of the form stays and EVNOExportError is thrown.
    bool WriteBody(const TVNOEnvelopeForm& form, const TVNOEnvelopeValues& values);
    // Writes every envelope that holds a report group (the current one first, then the others in
    // the order they were left); the names of the files written. Throws EVNOExportError when a
    // file cannot be written (the envelopes after it are not written either).
    QStringList Close();

    // The lines of an envelope as they would be written (the root's start tag closed with its
    // report count); empty when there is no such envelope or it holds no report group.
    QStringList ClosedLines(const QString& fileName) const;
    int ReportCount(const QString& fileName) const;

private:
    struct TEnvelope
    {
        TVNOXmlLines Lines;
        int Reports = 0;
        int EntityId = 0;
    };
    QHash<QString, std::shared_ptr<TEnvelope>> FEnvelopes;
    QStringList FLeft;      // envelopes left with report groups, in the order first left
    QString FCurrent;
};

// The envelope's head lines: declaration, root start tag (without its report count and ">"),
// the period group and the institution group, both left open.
TVNOXmlLines VNOEnvelopeHead(const TVNOEnvelopeEntity& entity, const TVNOEnvelopeForm& form, const QDateTime& now);
