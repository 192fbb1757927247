/*
 * Builds the XML envelopes that carry budget reports, one file per legal entity and period, and
 * writes them in windows-1251. Tagged cell values are read from a table, sorted and indexed; a
 * dispatcher picks the body writer by form number, and the writer turns the values into nested
 * groups, keys and resources. An envelope must be selected with Switch before WriteBody adds forms
 * to it, and Close writes the files at the end. The report counter raised by each report's trailer
 * decides which envelopes are kept and what count their root tag states.
 */
#include "reports/vno/uVNOBudgetXml.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uFileUtils.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNOBudgetXmlForms1.h"
#include "reports/vno/uVNOBudgetXmlForms2.h"
#include "reports/vno/uVNOTextExport.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <vector>

const TVNOBudgetXmlNames& VNOBudgetXmlNames()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const TVNOBudgetXmlNames names = [] {
        TVNOBudgetXmlNames n;
        n.ReportData = QStringLiteral("urn:debeton:budget-report:report-data:2.0");
        n.Budget = QStringLiteral("urn:debeton:budget-report:budget:2.0");
        n.Core = QStringLiteral("urn:debeton:budget-report:core:2.0");
        n.SchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
        n.Schema = QStringLiteral("http://www.w3.org/2001/XMLSchema");
        n.EntityPrefix = QStringLiteral("urn:debeton:budget-report:entity:");
        n.Coverage = QStringLiteral("http://purl.org/dc/terms/coverage");
        n.Source = QStringLiteral("http://purl.org/dc/terms/source");
        n.Created = QStringLiteral("http://purl.org/dc/terms/created");
        n.DataCore = QStringLiteral("urn:debeton:budget-report:data-core:2.0");
        n.GYear = n.Schema + QStringLiteral("#gYear");
        n.Generator = QStringLiteral("Дебетон+/") + ProgramVersionText();
        return n;
    }();
    return names;
}

// ---- the legal entity ----

namespace {

// The column is given without its leading "_": "INN_" reads the field "_INN_".
QString Field(TDnDataSet& set, const char* column)
{
    return set.GetFieldValue(QLatin1Char('_') + QLatin1String(column)).toString().trimmed();
}

}  // namespace

// Null when the table is not ready, the id is not positive or no row matches. Otherwise the caller
// owns the open set, which already stands on the row.
std::unique_ptr<TDnDataSet> VNOOpenRowById(const QString& tableKey, int id)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, tableKey, -1);
    if (!set->IsReady || id <= 0)
        return nullptr;
    set->AddCondition(QStringLiteral("ID_=") + QString::number(id), true);
    if (!set->Open() || set->RecordCount() == 0)
        return nullptr;
    set->First();
    return set;
}

// Without a row the result keeps its defaults, and Found is what tells this from a row with empty
// fields.
TVNOEnvelopeEntity VNOStoredEnvelopeEntity(int id)
{
    TVNOEnvelopeEntity e;
    const std::unique_ptr<TDnDataSet> row = VNOOpenRowById(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), id);
    if (!row)
        return e;
    TDnDataSet& set = *row;
    e.Found = true;
    e.Id = id;
    e.Inn = Field(set, "INN_");
    e.Kpp = Field(set, "KPP_");
    e.CodeRpbs = Field(set, "CODERPBS_");
    e.Okpo = Field(set, "OKPO_");
    e.Okato = Field(set, "OKATO_");
    e.DescrFull = Field(set, "DESCRFULL_");
    e.Descr = Field(set, "DESCR_");
    e.OkatoUh = Field(set, "OKATOUH_");
    const int ppp = set.GetFieldValue(QStringLiteral("_IDPPP_")).toInt();
    if (ppp != 0) {
        cds::Value code;
        LookupReferenceField(QStringLiteral("СПРАВОЧНИК.ППП"), QStringLiteral("_CODE_"), QStringLiteral("_ID_"), ppp, true, code);
        // Set by the reference alone, not by the lookup's result; the envelope head then writes
        // the code element even when the code is empty.
        e.HasPpp = true;
        e.PppCode = code.toString().trimmed();
    }
    return e;
}

// ---- names and codes ----

namespace {

// True when the start is the first day of a month and the end is the last day of one, leap
// Februaries included.
bool WholeMonths(const QDate& start, const QDate& end)
{
    return start.isValid() && end.isValid() && start.day() == 1 && end.day() == end.daysInMonth();
}

}  // namespace

// A single month gives its two digits, so March is "03"; January to June gives "h1" and January to
// September "n". A full year, or any span not in the table, gives an empty string.
QString VNOEnvelopePeriodCode(const QDate& start, const QDate& end)
{
    if (!WholeMonths(start, end))
        return QString();
    const int a = start.month(), b = end.month();
    if (a == b)
        return QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
    const struct { int From, To; const char* Code; } periods[] = {
        {1, 6, "h1"}, {7, 12, "h2"}, {1, 9, "n"}, {1, 3, "q1"}, {4, 6, "q2"}, {7, 9, "q3"}, {10, 12, "q4"}};
    for (const auto& p : periods)
        if (a == p.From && b == p.To)
            return QString::fromLatin1(p.Code);
    return QString();
}

// January to December is counted in days, other whole-month spans in months. For 2024 that is
// P366D; for January to September it is 0 * 12 + 9 - 1 + 1 = 9, so P9M.
QString VNOEnvelopeDuration(const QDate& start, const QDate& end)
{
    if (!WholeMonths(start, end))
        return QString();
    if (start.month() != 1 || end.month() != 12) {
        // Both end months count, hence the + 1.
        const int months = (end.year() - start.year()) * 12 + end.month() - start.month() + 1;
        return QStringLiteral("P%1M").arg(months);
    }
    return QStringLiteral("P%1D").arg(start.daysTo(end) + 1);
}

// The short name "А/Б" with the first half of 2024 gives "А_Б_2024h1_.xml"; a full year has no
// period code and gives "А_Б_2024_.xml".
QString VNOEnvelopeFileName(const QString& folder, const QString& shortName, const QDate& start, const QDate& end)
{
    QString name = shortName.trimmed();
    // Double quotes are dropped, while the other characters a file name cannot hold become "_".
    // Only the short name is treated, so the folder's separators stay.
    name.remove(u'"');
    for (QChar& c : name)
        if (c < u' ' || c == u'\x7f' || QStringLiteral("/\\:*?<>|").contains(c))
            c = u'_';
    name += u'_' + (start.isValid() ? start.toString(QStringLiteral("yyyy")) : QString()) + VNOEnvelopePeriodCode(start, end)
            + QStringLiteral("_.xml");
    return QDir(folder).filePath(name);
}

QString VNOFinanceSourceKVD(const QString& ifin)
{
    // The position in this list is the code: "БТ" is 1 and "МС" is 7. Reordering the list or
    // inserting into it changes the codes written to the files.
    static const QStringList sources = {QStringLiteral("БТ"), QStringLiteral("ВБ"), QStringLiteral("ВР"), QStringLiteral("СГ"),
                                        QStringLiteral("СИ"), QStringLiteral("БИ"), QStringLiteral("МС")};
    const int i = int(sources.indexOf(ifin.trimmed()));
    return i >= 0 ? QString::number(i + 1) : QString();
}

// Gives either the title or the code of the same kind. Of these sources only "ВР" is also in the
// list of VNOFinanceSourceKVD, and both functions give 3 for it.
QString VNOCombinedActivityKind(const QString& ifin, bool title)
{
    const QString f = ifin.trimmed();
    if (f == QStringLiteral("УС"))
        return title ? QStringLiteral("Деятельность по оказанию услуг (работ)") : QStringLiteral("2_4_7");
    if (f == QStringLiteral("ЦС"))
        return title ? QStringLiteral("Деятельность с целевыми средствам") : QStringLiteral("5_6");
    if (f == QStringLiteral("ВР"))
        return title ? QStringLiteral("Средства во временном распоряжени") : QStringLiteral("3");
    return QString();
}

QString VNOEnvelopeBodyCode(const QString& fileName)
{
    // The journal row's number after the last "_" is no part of the form: row 1725 of any form
    // must not make it a form 0503725.
    QString name = fileName.trimmed();
    const int last = int(name.lastIndexOf(u'_'));
    if (last > 0)
        name.truncate(last);
    // The first code of this list found anywhere in the name wins, so the order matters for a name
    // that holds two. Each code here has a branch in WriteVNOEnvelopeBody; a new one needs both.
    for (const char* code : {"725", "710", "721", "730", "737", "738", "766", "768", "769В", "773", "779", "298"})
        if (name.contains(QString::fromUtf8(code)))
            return QString::fromUtf8(code);
    return QString();
}

// ---- the working table ----

void TVNOEnvelopeValues::Add(const QString& kind, int row, const QString& value)
{
    // Adding drops the index, so lookups find nothing until Sort has run again.
    FRows.append({kind, row, value});
    FByKind.clear();
}

void TVNOEnvelopeValues::Sort()
{
    // Sorting by tag and then by row is what the binary search in Find and the row grouping in
    // WriteCellRowGroups rely on. Being stable, it keeps entries with the same tag and row in the
    // order they were added, and Find returns the first of them.
    std::stable_sort(FRows.begin(), FRows.end(), [](const TRow& a, const TRow& b) {
        const int c = QString::compare(a.Kind, b.Kind, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.Row < b.Row;
    });
    Reindex();
}

// Stores positions in FRows, not copies. They come out in row order per tag only because FRows is
// already sorted.
void TVNOEnvelopeValues::Reindex()
{
    FByKind.clear();
    for (int i = 0; i < FRows.size(); ++i)
        FByKind[FRows.at(i).Kind].append(i);
}

TVNOEnvelopeValues TVNOEnvelopeValues::FromTable(TDnDataSet& table)
{
    TVNOEnvelopeValues values;
    TVNOValueIndex::ForEachRow(table, [&](const QString& kind, int row, const QString& value) {
        values.Add(kind, row, value.trimmed());
    });
    // Sorted once after the last row, because every Add drops the index.
    values.Sort();
    return values;
}

// On false the output value is left as it was. A null pointer may be passed to test for presence
// only.
bool TVNOEnvelopeValues::Find(const QString& kind, int row, QString* value) const
{
    // The tag is recorded as asked for even when it is absent.
    FAsked.insert(kind);
    const auto it = FByKind.constFind(kind);
    if (it == FByKind.constEnd())
        return false;
    // The positions of a tag come in row order.
    const auto at = std::lower_bound(it->cbegin(), it->cend(), row, [this](int i, int r) { return FRows.at(i).Row < r; });
    // The search stops at the first row not below the wanted one, so it must still be compared:
    // with rows 1, 3 and 5, asking for 4 lands on 5 and is refused.
    if (at == it->cend() || FRows.at(*at).Row != row)
        return false;
    if (value)
        *value = FRows.at(*at).Value;
    return true;
}

// The first entry is the one with the lowest row number, not the one added first.
bool TVNOEnvelopeValues::FindFirst(const QString& kind, QString* value) const
{
    FAsked.insert(kind);
    const auto it = FByKind.constFind(kind);
    if (it == FByKind.constEnd() || it->isEmpty())
        return false;
    if (value)
        *value = FRows.at(it->first()).Value;
    return true;
}

// A missing cell and an empty one both give an empty string; Find tells them apart.
QString TVNOEnvelopeValues::At(const QString& kind, int row) const
{
    QString v;
    Find(kind, row, &v);
    return v;
}

QString TVNOEnvelopeValues::First(const QString& kind) const
{
    QString v;
    FindFirst(kind, &v);
    return v;
}

// Rows come in ascending order, and a row stored twice under the tag is listed twice.
QList<int> TVNOEnvelopeValues::RowList(const QString& kind, bool nonEmpty) const
{
    FAsked.insert(kind);
    QList<int> rows;
    for (int i : FByKind.value(kind))
        if (!nonEmpty || !FRows.at(i).Value.isEmpty())
            rows << FRows.at(i).Row;
    return rows;
}

// ---- escaping ----

namespace {

// The characters windows-1251 holds: those its 256 bytes decode to.
bool InWindows1251(QChar c)
{
    // Filled once by decoding every byte value, then indexed by the UTF-16 unit, which is why it
    // has 0x10000 entries.
    static const std::vector<bool> held = [] {
        std::vector<bool> set(0x10000, false);
        QByteArray bytes(256, '\0');
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        for (const QChar d : Win1251ToStr(bytes))
            if (d != QChar::ReplacementCharacter)
                set[d.unicode()] = true;
        return set;
    }();
    return held[c.unicode()];
}

// The context goes into the error text, so that a bad character can be traced to its cell. Quotes
// are escaped only in attributes, where they would end the value.
QString Escaped(const QString& text, bool attribute, const QString& context)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
        // Tab and line breaks are written as character references because an XML parser turns raw
        // ones into spaces in an attribute, and a raw carriage return into a line feed in text.
        case u'\t': out += QStringLiteral("&#9;"); break;
        case u'\n': out += QStringLiteral("&#10;"); break;
        case u'\r': out += QStringLiteral("&#13;"); break;
        default:
            // Surrogates are refused one half at a time, so any character beyond U+FFFF ends here
            // too. The code is shown with four hex digits, as in U+0007.
            if (c < u' ' || c == u'\x7f' || c.isSurrogate() || c == QChar(0xFFFE) || c == QChar(0xFFFF))
                throw EVNOExportError(QStringLiteral("Управляющий символ U+")
                                      + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()
                                      + QStringLiteral(" нельзя записать в файл XML: ") + context);
            // What windows-1251 cannot hold is named now, with the tag, not when the file is written.
            if (!InWindows1251(c))
                EncodeVNOLine(QString(c), false, context);
            out += c;
        }
    }
    return out;
}

}  // namespace

QString VNOXmlText(const QString& text, const QString& context)
{
    return Escaped(text, false, context);
}

QString VNOXmlAttribute(const QString& text, const QString& context)
{
    return Escaped(text, true, context);
}

// ---- report groups ----

namespace {

// Starts with a space so that it can follow a tag name directly. The value goes in as given, so
// the caller must escape it first.
QString Attr(const char* name, const QString& value)
{
    return u' ' + QString::fromUtf8(name) + QStringLiteral("=\"") + value + u'"';
}

// For names built in code rather than read from cells, hence the empty context.
QString Ours(const QString& text)
{
    return VNOXmlAttribute(text, QString());
}

}  // namespace

// Lines go straight into the caller's object, which must outlive the writer. FKvd is empty when
// the finance source is not in the list.
TVNOReportWriter::TVNOReportWriter(TVNOXmlLines& out, const QDate& today, const QString& ifin)
    : Out(out), FToday(today), FKvd(VNOFinanceSourceKVD(ifin))
{
}

const QString& TVNOReportWriter::Prefix() const
{
    return VNOBudgetXmlNames().EntityPrefix;
}

// A name with a colon is taken as a full URI and kept; "reports/edition" gets the entity prefix in
// front.
QString TVNOReportWriter::About(const QString& about) const
{
    return about.contains(u':') ? about : Prefix() + about;
}

// Opens the report's group and leaves it open for the body; Trailer closes it. It also declares
// the xs prefix that the typed values inside the group use, so they must be written between the
// two calls.
void TVNOReportWriter::Head(const QString& formRef, const QString& formCode)
{
    Out.Open(QStringLiteral("<group") + Attr("xmlns:xs", VNOBudgetXmlNames().Schema) + Attr("xsi:type", QStringLiteral("Report"))
             + u'>');
    TextKey(QStringLiteral("reports/form-ref"), formRef);
    TextKey(QStringLiteral("reports/formCode"), formCode);
}

void TVNOReportWriter::Trailer(const QString& formRef, bool largeDeal)
{
    const TVNOBudgetXmlNames& n = VNOBudgetXmlNames();
    Out.Open(QStringLiteral("<resource") + Attr("about", n.Created) + u'>');
    // Midnight of the run's date: the time of day appears only in the envelope's own "created"
    // attribute.
    DateTimeValue(QDateTime(FToday, QTime(0, 0)));
    CloseResource();
    Out.Open(QStringLiteral("<resource") + Attr("about", About(QStringLiteral("reports/edition"))) + u'>');
    Out.Line(QStringLiteral("<value") + Attr("xmlns:d6p1", n.DataCore) + Attr("xsi:type", QStringLiteral("d6p1:Null"))
             + QStringLiteral(" />"));
    CloseResource();
    if (largeDeal) {
        Out.Open(QStringLiteral("<resource code=\"РазмерКрупнойСделки\">"));
        NumberValue(QStringLiteral("0"), QString());
        CloseResource();
    }
    Out.Line(QStringLiteral("<refName>") + Ours(formRef) + QStringLiteral("</refName>"));
    CloseGroup();
    // WriteVNOEnvelopeBody measures its result by this counter, so each Head needs exactly one
    // Trailer.
    ++Reports;
}

void TVNOReportWriter::OpenKey(const QString& about)
{
    Out.Open(QStringLiteral("<key") + Attr("about", Ours(About(about))) + u'>');
}

void TVNOReportWriter::OpenResource(const QString& name, const QString& code)
{
    Out.Open(QStringLiteral("<resource") + Attr("about", Ours(Prefix() + QStringLiteral("user/resource/") + name))
             + Attr("code", Ours(code)) + u'>');
}

// The group stays open for the row's resources and the caller must close it. An empty row code
// leaves the second key out.
void TVNOReportWriter::OpenRowGroup(const QString& rowRef, const QString& rowCode)
{
    OpenGroup();
    TextKey(QStringLiteral("reports/row-ref"), rowRef);
    if (!rowCode.isEmpty())
        TextKey(QStringLiteral("reports/rowCode"), rowCode);
}

void TVNOReportWriter::TextValue(const QString& text, const QString& context)
{
    Out.Line(QStringLiteral("<value xsi:type=\"xs:string\">") + VNOXmlText(text, context) + QStringLiteral("</value>"));
}

// The number arrives as text and is only trimmed and escaped, never parsed or rounded: " 12.50 "
// is written as 12.50.
void TVNOReportWriter::NumberValue(const QString& number, const QString& context)
{
    // An empty number cell stands for nothing: "0".
    const QString n = number.trimmed();
    Out.Line(QStringLiteral("<value xsi:type=\"xs:decimal\">") + (n.isEmpty() ? QStringLiteral("0") : VNOXmlText(n, context))
             + QStringLiteral("</value>"));
}

void TVNOReportWriter::NilValue()
{
    Out.Line(QStringLiteral("<value xsi:nil=\"true\" />"));
}

// The "T" is quoted so that it is taken as a letter, and no time zone is written.
void TVNOReportWriter::DateTimeValue(const QDateTime& at)
{
    Out.Line(QStringLiteral("<value xsi:type=\"xs:dateTime\">") + at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
             + QStringLiteral("</value>"));
}

// The type is written unescaped and with its prefix, such as "budg:", which the envelope's root
// tag declares.
void TVNOReportWriter::ClassifierValue(const QString& type, const QString& code, const QString& context)
{
    Out.Line(QStringLiteral("<value") + Attr("xsi:type", type) + u'>' + VNOXmlText(code, context) + QStringLiteral("</value>"));
}

void TVNOReportWriter::AccountValue(const QString& account, const QString& context)
{
    Out.Line(QStringLiteral("<value") + Attr("xsi:type", QStringLiteral("budg:ЕПСБУ2011"))
             + Attr("about", Ours(Prefix() + QStringLiteral("budget/account-chart/2011"))) + u'>'
             + VNOXmlText(account, context) + QStringLiteral("</value>"));
}

// The catalogue name is expanded the same way as a key's name, so in CatalogKey the key and its
// value point to the same URI.
void TVNOReportWriter::CatalogValue(const QString& idString, const QString& title, const QString& catalog,
                                    const QString& context)
{
    Out.Line(QStringLiteral("<value") + Attr("xsi:type", QStringLiteral("core:CatalogizedEntity"))
             + Attr("idString", VNOXmlAttribute(idString, context)) + Attr("title", VNOXmlAttribute(title, context))
             + Attr("catalogNamespaceURI", Ours(About(catalog))) + QStringLiteral(" />"));
}

void TVNOReportWriter::KvdKey(const QString& kvd)
{
    ClassifierKey(QStringLiteral("budget/classification/kvd"), QStringLiteral("budg:КВД2011"), kvd, QStringLiteral("КВД"));
}

void TVNOReportWriter::AccountKey(const QString& account, const QString& context, const QString& about)
{
    OpenKey(about);
    AccountValue(account, context);
    CloseKey();
}

// The key's name doubles as the context, so an error in the text names the key.
void TVNOReportWriter::TextKey(const QString& about, const QString& text)
{
    OpenKey(about);
    TextValue(text, about);
    CloseKey();
}

void TVNOReportWriter::NilKey(const QString& about)
{
    OpenKey(about);
    NilValue();
    CloseKey();
}

void TVNOReportWriter::ClassifierKey(const QString& about, const QString& type, const QString& code, const QString& context)
{
    OpenKey(about);
    ClassifierValue(type, code, context);
    CloseKey();
}

void TVNOReportWriter::CatalogKey(const QString& catalog, const QString& idString, const QString& title, const QString& context)
{
    OpenKey(catalog);
    CatalogValue(idString, title, catalog, context);
    CloseKey();
}

void TVNOReportWriter::AccrualIndex(int position)
{
    OpenKey(QStringLiteral("reports/accrualIndex"));
    NumberValue(QString::number(position), QString());
    CloseKey();
}

// The code is taken as given. NumberResource, TextResource and NilResource build it from the row
// and the column instead: row "010" and column "4" give "010_4".
void TVNOReportWriter::ResourceCoded(const QString& name, const QString& code, const QString& value, bool number,
                                     const QString& context)
{
    OpenResource(name, code);
    if (number)
        NumberValue(value, context);
    else
        TextValue(value, context);
    CloseResource();
}

void TVNOReportWriter::NumberResource(const QString& column, const QString& rowRef, const QString& number, const QString& context)
{
    ResourceCoded(column, rowRef + u'_' + column, number, true, context);
}

void TVNOReportWriter::TextResource(const QString& column, const QString& rowRef, const QString& text, const QString& context)
{
    ResourceCoded(column, rowRef + u'_' + column, text, false, context);
}

void TVNOReportWriter::NilResource(const QString& column, const QString& rowRef)
{
    OpenResource(column, rowRef + u'_' + column);
    NilValue();
    CloseResource();
}

// ---- the bodies: forms 0503721 and 0503737, and the dispatch ----

namespace {

// Every tag a row code, "_" and a column code; a row group per row code, in table order.
void WriteCellRowGroups(const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    QString open;
    // A flag of its own, because a tag such as "_4" has an empty row code, equal to the initial
    // value of "open".
    bool isOpen = false;
    for (const TVNOEnvelopeValues::TRow& r : values.Rows()) {
        // "010_4" gives row "010" and column "4", while the resource's code stays the whole tag. A
        // tag without "_" serves as both row and column.
        const int bar = int(r.Kind.indexOf(u'_'));
        const QString row = bar >= 0 ? r.Kind.left(bar) : r.Kind;
        QString column = r.Kind;
        column.remove(row + u'_');
        // A group ends when the row code changes, so the tags of one row must stand together; the
        // sort by tag puts those with the same "010_" prefix side by side.
        if (!isOpen || row != open) {
            if (isOpen)
                w.CloseGroup();
            w.OpenRowGroup(row);
            open = row;
            isOpen = true;
        }
        w.ResourceCoded(column, r.Kind, r.Value, true, r.Kind);
    }
    // The last group has no following row to close it. Without values none was opened.
    if (isOpen)
        w.CloseGroup();
}

int WriteCellRowForm(const QString& code, bool kvd, const TVNOEnvelopeForm&, const TVNOEnvelopeValues& values,
                     TVNOReportWriter& w)
{
    // The code 0503737 gives the reference "Б0503737", which the head and the trailer both carry.
    const QString ref = u'Б' + code;
    w.Head(ref, code);
    if (kvd)
        w.KvdKey(w.Kvd());
    // With no values the report still gets its head and trailer, and counts as one.
    WriteCellRowGroups(values, w);
    w.Trailer(ref);
    return 1;
}

}  // namespace

int WriteVNOEnvelopeBody(const QString& bodyCode, const TVNOEnvelopeForm& form, const TVNOEnvelopeValues& values,
                         TVNOReportWriter& writer, const TVNOEnvelopeServices& services)
{
    // The result is the growth of the counter and not the writers' own return values, so a form
    // that makes several reports counts in full and an unknown body code gives 0.
    const int before = writer.Reports;
    if (bodyCode == QLatin1String("721"))
        WriteCellRowForm(QStringLiteral("0503721"), false, form, values, writer);
    else if (bodyCode == QLatin1String("737"))
        WriteCellRowForm(QStringLiteral("0503737"), true, form, values, writer);
    else if (bodyCode == QLatin1String("725"))
        WriteVNOEnvelope725(form, writer, services);
    else if (bodyCode == QLatin1String("710"))
        WriteVNOEnvelope710(values, writer);
    else if (bodyCode == QLatin1String("730"))
        WriteVNOEnvelope730(values, writer);
    else if (bodyCode == QLatin1String("738"))
        WriteVNOEnvelope738(values, writer);
    else if (bodyCode == QLatin1String("766"))
        WriteVNOEnvelope766(values, writer);
    else if (bodyCode == QLatin1String("768"))
        WriteVNOEnvelope768(values, writer);
    else if (bodyCode == QStringLiteral("769В"))
        WriteVNOEnvelope769(values, writer);
    else if (bodyCode == QLatin1String("773"))
        WriteVNOEnvelope773(form, values, writer);
    else if (bodyCode == QLatin1String("779"))
        WriteVNOEnvelope779(form, values, writer);
    else if (bodyCode == QLatin1String("298"))
        WriteVNOEnvelope298(values, writer);
    return writer.Reports - before;
}

// ---- the envelopes ----

TVNOXmlLines VNOEnvelopeHead(const TVNOEnvelopeEntity& entity, const TVNOEnvelopeForm& form, const QDateTime& now)
{
    // Returns an unfinished document: two groups are still open for the reports, and the root tag
    // lacks its count and its closing bracket. ClosedLines completes both.
    const TVNOBudgetXmlNames& n = VNOBudgetXmlNames();
    TVNOXmlLines out;
    out.Line(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    // This must stay the second line, because ClosedLines appends the report count to the line at
    // index 1. The trailing space separates that attribute from the generator.
    out.Line(QStringLiteral("<envelope") + Attr("xmlns", n.ReportData) + Attr("xmlns:budg", n.Budget) + Attr("xmlns:core", n.Core)
             + Attr("xmlns:xsi", n.SchemaInstance) + Attr("xsi:type", QStringLiteral("ReportEnvelope"))
             + Attr("version", QStringLiteral("2.0")) + Attr("created", now.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")))
             + Attr("generator", VNOXmlAttribute(n.Generator, QString())) + u' ');
    // Set by hand, as the root tag went in as a plain line and not through Open.
    out.Depth = 1;
    out.Open(QStringLiteral("<group>"));
    out.Open(QStringLiteral("<key") + Attr("about", n.Coverage) + u'>');
    // The duration is empty when the period is not made of whole months.
    out.Line(QStringLiteral("<value") + Attr("xmlns:xs", n.Schema) + Attr("xsi:type", QStringLiteral("core:Coverage"))
             + Attr("startDate", form.BDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00"))
             + Attr("duration", VNOEnvelopeDuration(form.BDate, form.EDate)) + QStringLiteral(" />"));
    out.Close(QStringLiteral("key"));
    out.Open(QStringLiteral("<group>"));
    out.Open(QStringLiteral("<key") + Attr("about", n.Source) + u'>');
    out.Open(QStringLiteral("<value") + Attr("xmlns:xs", n.Schema) + Attr("xsi:type", QStringLiteral("budg:Учреждение")) + u'>');
    // Writes one element of the entity. An empty text is skipped unless "always" is set, and the
    // context names the entity and the tag in case a character is refused.
    auto leaf = [&](const char* name, const QString& text, bool always, const QString& attributes = QString()) {
        if (!always && text.isEmpty())
            return;
        const QString tag = QStringLiteral("budg:") + QString::fromUtf8(name);
        out.Line(u'<' + tag + attributes + u'>' + VNOXmlText(text, QStringLiteral("юридическое лицо, ") + tag) + QStringLiteral("</")
                 + tag + u'>');
    };
    leaf("ИНН", entity.Inn, true);
    leaf("КПП", entity.Kpp, true);
    leaf("КодУБП", entity.CodeRpbs, false);
    leaf("КодПоОКПО", entity.Okpo, false);
    leaf("КодПоОКАТО", entity.Okato, false);
    if (entity.HasPpp)
        leaf("КодГлавыПоППП", entity.PppCode, true,
             Attr("xsi:type", QStringLiteral("budg:ППП2011")) + Attr("Бюджет", QStringLiteral("00000001"))
                 + Attr("Дата", QStringLiteral("2010-12-30")));
    leaf("Наименование", entity.DescrFull, false);
    leaf("СокращенноеНаименование", entity.Descr, true);
    leaf("Бюджет", entity.OkatoUh, false);
    out.Close(QStringLiteral("value"));
    out.Close(QStringLiteral("key"));
    return out;
}

void TVNOBudgetEnvelopes::Switch(const QString& fileName, const TVNOEnvelopeEntity& entity, const TVNOEnvelopeForm& form)
{
    // Checked before anything changes, so the exception leaves the current envelope as it was.
    // Different entities can meet here because the file name is made from the short name and the
    // period alone.
    const auto known = FEnvelopes.constFind(fileName);
    if (known != FEnvelopes.constEnd() && (*known)->EntityId != entity.Id)
        throw EVNOExportError(QStringLiteral("файл ") + fileName
                              + QStringLiteral(" уже содержит формы другого юридического лица с тем же кратким наименованием"));
    // The next form of the same file goes on in the open envelope.
    if (fileName == FCurrent && known != FEnvelopes.constEnd())
        return;
    const auto current = FEnvelopes.constFind(FCurrent);
    if (current != FEnvelopes.constEnd()) {
        // An envelope that got no report is dropped on leaving, and so gives no file. One with
        // reports is noted once, even if it is left several times.
        if ((*current)->Reports == 0)
            FEnvelopes.erase(current);
        else if (!FLeft.contains(FCurrent))
            FLeft << FCurrent;
    }
    FCurrent = fileName;
    // Looked up afresh, since the erase above may have invalidated the earlier iterator. A file
    // left before is found again and continued under its old head.
    if (FEnvelopes.contains(fileName))
        return;
    auto envelope = std::make_shared<TEnvelope>();
    envelope->Lines = VNOEnvelopeHead(entity, form, Now);
    envelope->EntityId = entity.Id;
    FEnvelopes.insert(fileName, envelope);
}

// False when the name holds no known form code, when no envelope is selected, or when the form
// made no report.
bool TVNOBudgetEnvelopes::WriteBody(const TVNOEnvelopeForm& form, const TVNOEnvelopeValues& values)
{
    const QString code = VNOEnvelopeBodyCode(form.FileName);
    const auto it = FEnvelopes.constFind(FCurrent);
    if (code.isEmpty() || it == FEnvelopes.constEnd())
        return false;
    // The form's groups are made apart and join the envelope only whole.
    TVNOXmlLines body;
    // Starts at the envelope's depth, so that the new lines nest under its open groups.
    body.Depth = (*it)->Lines.Depth;
    TVNOReportWriter writer(body, Now.date(), form.Ifin);
    const int written = WriteVNOEnvelopeBody(code, form, values, writer, Services);
    (*it)->Lines.Lines << body.Lines;
    (*it)->Reports += written;
    return written > 0;
}

QStringList TVNOBudgetEnvelopes::ClosedLines(const QString& fileName) const
{
    const auto it = FEnvelopes.constFind(fileName);
    if (it == FEnvelopes.constEnd() || (*it)->Reports == 0)
        return {};
    // Works on a copy, so the stored envelope stays open and can take more forms after this call.
    TVNOXmlLines out = (*it)->Lines;
    out.Close(QStringLiteral("group"));
    out.Close(QStringLiteral("group"));
    out.Depth = 1;
    out.Close(QStringLiteral("envelope"));
    // Finishes the root tag: with three reports the line ends in reportCount="3">.
    out.Lines[1] += QStringLiteral("reportCount=\"") + QString::number((*it)->Reports) + QStringLiteral("\">");
    return out.Lines;
}

// An unknown name counts as 0, which also covers the empty current name before the first Switch.
int TVNOBudgetEnvelopes::ReportCount(const QString& fileName) const
{
    const auto it = FEnvelopes.constFind(fileName);
    return it == FEnvelopes.constEnd() ? 0 : (*it)->Reports;
}

// Writes the current envelope first, then the others in the order they were first left. After
// switching from A to B and back to A, the order is A, B.
QStringList TVNOBudgetEnvelopes::Close()
{
    QStringList order;
    if (ReportCount(FCurrent) > 0)
        order << FCurrent;
    // The current file may also be among those left earlier; the test keeps it from being written
    // twice.
    for (const QString& name : FLeft)
        if (name != FCurrent && ReportCount(name) > 0)
            order << name;
    QStringList written;
    for (const QString& name : order) {
        QByteArray bytes;
        // The whole file is encoded before it is opened, so a failure in encoding does not touch
        // the disk.
        for (const QString& line : ClosedLines(name))
            bytes += EncodeVNOLine(line, false, name) + "\r\n";
        // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
        // as it was.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw EVNOExportError(QStringLiteral("Не удалось записать файл ") + name + QStringLiteral(": ") + file.errorString());
        written << name;
    }
    // Reached only when every file was written; an exception above keeps the envelopes in memory,
    // though files earlier in the order are already on disk.
    FEnvelopes.clear();
    FLeft.clear();
    FCurrent.clear();
    return written;
}
