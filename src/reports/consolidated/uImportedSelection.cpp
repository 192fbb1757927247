/*
 * Turns a query into an ordered list of journal records, reads the rows of those documents into
 * memory and gathers amounts under composite keys for a report table. SelectImportedDocuments
 * comes first; the two Latest functions depend on its sort order, and DocumentIds turns their
 * result into the ids ReadImportedRows takes. That call also indexes the rows, after which they
 * can be fetched by document. TImportedRun supplies parameters, progress and messages, and holds
 * the counterparties book that expands groups of institutions.
 */
#include "reports/consolidated/uImportedSelection.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"

#include <algorithm>
#include <cmath>
#include <QSet>

namespace Consolidated {

namespace {

// Ids written into a condition a thousand at a time (the database takes no more in one list).
constexpr int kIdsPerList = 1000;

QString IdList(const QList<int>& ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// An empty list cannot be written as "in ()", which is not valid SQL, so it becomes a comparison
// with -1. Ids 3 and 7 for IDKAG_ give "(IDKAG_ in (3,7))".
QString InTerm(const QString& column, const QList<int>& ids)
{
    if (ids.isEmpty())
        return QStringLiteral("(") + column + QStringLiteral(" = -1)");
    return QStringLiteral("(") + column + QStringLiteral(" in (") + IdList(ids) + QStringLiteral("))");
}

QString Trimmed(const cds::Value& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

QDate DateValue(const cds::Value& v)
{
    const QDate d = v.toDate();
    return d.isValid() && !IsZeroDate(d) ? d : QDate();
}

// True when a sorts before b, so the latest record of an institution ends up last among its
// records. Time and number are compared as text. The id settles what is still equal, which keeps
// the order repeatable.
bool Later(const TImportedDocument& a, const TImportedDocument& b, bool withTime)
{
    if (a.Institution != b.Institution)
        return a.Institution < b.Institution;
    if (a.Date != b.Date)
        return a.Date < b.Date;
    if (withTime && a.Time != b.Time)
        return a.Time < b.Time;
    if (a.Number != b.Number)
        return a.Number < b.Number;
    return a.Id < b.Id;
}

}  // namespace

// ---- counterparties ----

TPartyBook::TPartyBook()
{
    // A set that is not ready leaves the book empty without an error, and Find then answers
    // nullptr for every id; one that is ready but does not open throws.
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), -1);
    if (!set.IsReady)
        return;
    set.FieldList = QStringLiteral("ID_,PARENT_,ELEMENT_,CODE_,DESCR_,DESCRPRNT_,KIND_");
    if (!set.Open())
        throw EDnError(QStringLiteral("Справочник контрагентов не открывается."));
    cds::ClientDataSet* c = set.ctClientDataSet1;
    auto f = [c](const char* name) { return c->FindField(QString::fromLatin1(name)); };
    // A column the set lacks is a null pointer here and its default is used for each record:
    // without ELEMENT_ every party counts as an element.
    const cds::Field *id = f("ID_"), *parent = f("PARENT_"), *element = f("ELEMENT_"), *code = f("CODE_"), *name = f("DESCR_"),
                     *print = f("DESCRPRNT_"), *kind = f("KIND_");
    for (c->First(); !c->Eof(); c->Next()) {
        TParty p;
        p.Id = id ? RefIdOf(id->AsValue()) : 0;
        p.Parent = parent ? RefIdOf(parent->AsValue()) : 0;
        p.Element = element ? RefFlagOf(element->AsValue()) : true;
        p.Code = code ? Trimmed(code->AsValue()) : QString();
        p.Name = name ? Trimmed(name->AsValue()) : QString();
        p.PrintName = print ? Trimmed(print->AsValue()) : QString();
        p.Kind = kind ? Trimmed(kind->AsValue()) : QString();
        FParties.insert(p.Id, p);
        FChildren[p.Parent] << p.Id;
    }
}

const TParty* TPartyBook::Find(int id) const
{
    const auto it = FParties.constFind(id);
    return it == FParties.constEnd() ? nullptr : &*it;
}

// Walks the tree breadth first: open holds the groups still to visit, subgroups join its end,
// elements go to the result. If group 10 holds element 11 and group 20, and 20 holds element 21,
// the result is 11 and 21. A group with nothing under it gives an empty list.
QList<int> TPartyBook::ElementsOf(int id) const
{
    const TParty* p = Find(id);
    if (!p || p->Element)
        return {id};
    QList<int> out;
    QList<int> open = {id};
    while (!open.isEmpty()) {
        const int group = open.takeFirst();
        for (int child : FChildren.value(group)) {
            const TParty* c = Find(child);
            // A group recorded as its own parent would otherwise queue itself again without end.
            if (!c || child == group)
                continue;
            if (c->Element)
                out << child;
            else
                open << child;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

QList<int> TPartyBook::ElementsOfKind(const QString& kind) const
{
    QList<int> out;
    for (const TParty& p : FParties)
        if (p.Element && p.Kind.compare(kind, Qt::CaseInsensitive) == 0)
            out << p.Id;
    // The hash is walked in no fixed order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

QString TPartyBook::PrintName(int id) const
{
    const TParty* p = Find(id);
    if (!p)
        return {};
    return p->PrintName.isEmpty() ? p->Name : p->PrintName;
}

// ---- journal ----

int ImportedKindId(const QString& kind)
{
    TDnDataSet* kinds = DocumentKinds();
    if (!kinds || !kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), false, cds::LocateDefault))
        return 0;
    return RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
}

// False means only that the kind was not found; a query that matches nothing returns true with an
// empty list. The database applies the conditions added below, while exclusions and long
// institution lists are tested on each record as it is read.
bool SelectImportedDocuments(const TImportedQuery& q, std::vector<TImportedDocument>& documents)
{
    documents.clear();
    const int kind = ImportedKindId(q.Kind);
    if (kind == 0)
        return false;
    if (q.Restricted && q.Institutions.isEmpty())
        return true;
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1);
    if (!journal.IsReady)
        throw EDnError(QStringLiteral("Журнал документов не открывается."));
    journal.FieldList = QStringLiteral("ID_,IDKAG_,IDDOCOSN_,DOCDATE_,DOCTIME_,DOCNUM_");
    journal.AddCondition(journal.IdTerm(QStringLiteral("IDCODE_"), kind), true);
    journal.AddCondition(journal.TextTerm(QStringLiteral("ISPOST_"), QStringLiteral("1")));
    if (q.LegalEntity != 0)
        journal.AddCondition(journal.IdTerm(QStringLiteral("IDURL_"), q.LegalEntity));
    // A valid On replaces the period, and From and To are then ignored. Otherwise either end may
    // be missing, which leaves the period open on that side.
    if (q.On.isValid()) {
        journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(q.On), QStringLiteral("="));
    } else {
        if (q.From.isValid())
            journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(q.From), QStringLiteral(">="));
        if (q.To.isValid())
            journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(q.To), QStringLiteral("<="));
    }
    if (!q.Ifin.isEmpty())
        journal.AddCondition(journal.TextTerm(QStringLiteral("IFIN_"), q.Ifin));
    // A short list of institutions goes into the condition; a long one is applied to the records read.
    const bool listed = q.Restricted && q.Institutions.size() <= kIdsPerList;
    // 1000 institutions still go into the condition; with 1001 the wanted set does the same work
    // in the loop below.
    if (listed)
        journal.AddCondition(q.Institutions.size() == 1 ? journal.IdTerm(QStringLiteral("IDKAG_"), q.Institutions.first())
                                                        : InTerm(QStringLiteral("IDKAG_"), q.Institutions));
    if (!journal.Open())
        throw EDnError(QStringLiteral("Журнал документов не открывается."));
    const QSet<int> wanted(q.Institutions.begin(), q.Institutions.end());
    const QSet<int> excluded(q.ExcludedInstitutions.begin(), q.ExcludedInstitutions.end());
    cds::ClientDataSet* c = journal.ctClientDataSet1;
    auto f = [c](const char* name) { return c->FindField(QString::fromLatin1(name)); };
    const cds::Field *id = f("ID_"), *party = f("IDKAG_"), *basis = f("IDDOCOSN_"), *date = f("DOCDATE_"), *time = f("DOCTIME_"),
                     *number = f("DOCNUM_");
    documents.reserve(size_t(journal.RecordCount()));
    for (c->First(); !c->Eof(); c->Next()) {
        TImportedDocument d;
        d.Id = RefIdOf(id->AsValue());
        d.Institution = party ? RefIdOf(party->AsValue()) : 0;
        if (q.Restricted && !listed && !wanted.contains(d.Institution))
            continue;
        if (q.Excluded && excluded.contains(d.Institution))
            continue;
        d.Basis = basis ? RefIdOf(basis->AsValue()) : 0;
        d.Date = date ? DateValue(date->AsValue()) : QDate();
        d.Time = time ? Trimmed(time->AsValue()) : QString();
        d.Number = number ? Trimmed(number->AsValue()) : QString();
        documents.push_back(d);
    }
    const bool withTime = q.WithTime;
    // Both Latest functions need this order: records of one institution together, oldest date
    // first.
    std::sort(documents.begin(), documents.end(),
              [withTime](const TImportedDocument& a, const TImportedDocument& b) { return Later(a, b, withTime); });
    return true;
}

// Takes the last record of each unbroken run of one institution: for institutions 5, 5, 8 the
// second and third records. Unsorted input could return the same institution several times.
std::vector<TImportedDocument> LatestPerInstitution(const std::vector<TImportedDocument>& documents)
{
    std::vector<TImportedDocument> out;
    for (size_t i = 0; i < documents.size(); ++i)
        if (i + 1 == documents.size() || documents[i + 1].Institution != documents[i].Institution)
            out.push_back(documents[i]);
    return out;
}

// Marks off the run of one institution as start..end, takes the date of its last record and keeps
// the records with that date. Dates 1, 2 and 2 March give both records of 2 March.
std::vector<TImportedDocument> LatestDatePerInstitution(const std::vector<TImportedDocument>& documents)
{
    std::vector<TImportedDocument> out;
    size_t start = 0;
    while (start < documents.size()) {
        size_t end = start;
        while (end + 1 < documents.size() && documents[end + 1].Institution == documents[start].Institution)
            ++end;
        const QDate last = documents[end].Date;
        for (size_t i = start; i <= end; ++i)
            if (documents[i].Date == last)
                out.push_back(documents[i]);
        start = end + 1;
    }
    return out;
}

QList<int> DocumentIds(const std::vector<TImportedDocument>& documents)
{
    QList<int> ids;
    ids.reserve(qsizetype(documents.size()));
    for (const TImportedDocument& d : documents)
        ids << d.Id;
    return ids;
}

// ---- rows ----

double TImportedRows::Num(int row, const QString& column) const
{
    // A column missing from the index reads as 0 here and in Id, and as an empty string in Text.
    // The row number is not checked, so it must come from RowsOf or lie below Count().
    const int c = Column(column);
    return c < 0 ? 0.0 : Values[size_t(row)][size_t(c)].toDouble();
}

int TImportedRows::Id(int row, const QString& column) const
{
    const int c = Column(column);
    return c < 0 ? 0 : RefIdOf(Values[size_t(row)][size_t(c)]);
}

QString TImportedRows::Text(int row, const QString& column) const
{
    const int c = Column(column);
    return c < 0 ? QString() : Trimmed(Values[size_t(row)][size_t(c)]);
}

const std::vector<int>& TImportedRows::RowsOf(int document) const
{
    // Gives an unknown document something the returned reference can be bound to, so callers loop
    // over the result without a test.
    static const std::vector<int> none;
    const auto it = FByDocument.constFind(document);
    return it == FByDocument.constEnd() ? none : *it;
}

// Rebuilds both lookups from nothing, so it has to run after any change to Columns or Values.
// Columns come first because the search for CONNECT_ uses them; if there are rows, CONNECT_ must
// be among the columns.
void TImportedRows::Index()
{
    FColumnIndex.clear();
    for (int i = 0; i < Columns.size(); ++i)
        FColumnIndex.insert(Columns.at(i), i);
    FByDocument.clear();
    const int c = Column(QStringLiteral("CONNECT_"));
    for (int r = 0; r < Count(); ++r)
        FByDocument[RefIdOf(Values[size_t(r)][size_t(c)])].push_back(r);
}

// SUMFRUB_ 0, SUMFNAT_ 10 and SUMTAX_ 2.5 give 25. Columns that were not asked for count as 0, so
// the fallback needs both of its factors read.
double FactRoubles(const TImportedRows& rows, int row)
{
    const double roubles = rows.Num(row, QStringLiteral("SUMFRUB_"));
    return roubles != 0 ? roubles : rows.Num(row, QStringLiteral("SUMFNAT_")) * rows.Num(row, QStringLiteral("SUMTAX_"));
}

// Values are stored by their position in Columns, which is rebuilt on every call, so a call with
// append must ask for the same columns in the same order as the earlier ones. The result tells
// whether rows holds anything at all, rows of earlier calls included.
bool ReadImportedRows(const QString& kind, const QList<int>& documents, const TRowConditions& conditions,
                      const QStringList& columns, TImportedRows& rows, bool append)
{
    if (!append)
        rows.Values.clear();
    rows.Columns = QStringList{QStringLiteral("CONNECT_")};
    for (const QString& c : columns)
        if (!rows.Columns.contains(c))
            rows.Columns << c;
    // 2500 documents are read in passes of 1000, 1000 and 500. Each pass has its own data set, so
    // its conditions do not carry over to the next.
    for (qsizetype from = 0; from < documents.size(); from += kIdsPerList) {
        const QList<int> part = documents.mid(from, kIdsPerList);
        TDnDataSet set(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kind, -1);
        if (!set.IsReady)
            throw EDnError(QStringLiteral("Таблица строк документов \"") + kind + QStringLiteral("\" не открывается."));
        // Only the columns the table has.
        QStringList present;
        for (const QString& c : rows.Columns)
            if (!set.FieldNameByKey(QLatin1Char('_') + c).isEmpty())
                present << c;
        set.FieldList = present.join(u',');
        set.AddCondition(part.size() == 1 ? set.IdTerm(QStringLiteral("CONNECT_"), part.first())
                                          : InTerm(QStringLiteral("CONNECT_"), part),
                         true);
        for (const auto& [column, id] : conditions.Equal)
            set.AddCondition(set.IdTerm(column, id));
        for (const auto& [column, ids] : conditions.In)
            set.AddCondition(ids.size() == 1 ? set.IdTerm(column, ids.first()) : InTerm(column, ids));
        for (const auto& [column, text] : conditions.Text)
            set.AddCondition(set.TextTerm(column, text));
        if (!set.Open())
            throw EDnError(QStringLiteral("Таблица строк документов \"") + kind + QStringLiteral("\" не открывается."));
        cds::ClientDataSet* c = set.ctClientDataSet1;
        // One entry for each of rows.Columns, null where the table lacks the column; such columns
        // are filled with empty values, so every row keeps the same width and positions.
        std::vector<const cds::Field*> fields;
        for (const QString& column : rows.Columns)
            fields.push_back(c->FindField(column));
        rows.Values.reserve(rows.Values.size() + size_t(set.RecordCount()));
        for (c->First(); !c->Eof(); c->Next()) {
            std::vector<cds::Value> values;
            values.reserve(fields.size());
            for (const cds::Field* field : fields)
                values.push_back(field ? field->AsValue() : cds::Value());
            rows.Values.push_back(std::move(values));
        }
    }
    rows.Index();
    return rows.Count() > 0;
}

// ---- sums ----

qint64 Fixed(double amount)
{
    // Rounds to four decimals, halves away from zero: 12.34567 becomes 123457. Whole numbers add
    // up without binary residue: 0.1 and 0.2 are 1000 and 2000, and 3000 turns back into 0.3.
    return std::llround(amount * 10000.0);
}

double Unfixed(qint64 amount)
{
    return double(amount) / 10000.0;
}

double TImportedSums::TRow::Sum(const QString& column) const
{
    const auto it = Sums.find(column);
    return it == Sums.end() ? 0.0 : Unfixed(it->second);
}

// Null and blank values give the same text. The separator after each part keeps ("ab", "c") apart
// from ("a", "bc").
QString TImportedSums::KeyText(const std::vector<cds::Value>& key)
{
    QString text;
    for (const cds::Value& v : key) {
        text += v.isNull() ? QString() : v.toString().trimmed();
        text += QChar(0x1f);
    }
    return text;
}

// The reference points into FRows and may dangle once a later call adds a row, so finish with it
// before asking for another key. The same goes for the pointer from Find.
TImportedSums::TRow& TImportedSums::At(const std::vector<cds::Value>& key, bool* created)
{
    const QString k = KeyText(key);
    const auto it = FIndex.constFind(k);
    if (created)
        *created = it == FIndex.constEnd();
    if (it != FIndex.constEnd())
        return FRows[size_t(*it)];
    // Stored before the push, while the size still equals the position the new row will get.
    FIndex.insert(k, int(FRows.size()));
    FRows.push_back(TRow{key, {}, {}});
    return FRows.back();
}

TImportedSums::TRow* TImportedSums::Find(const std::vector<cds::Value>& key)
{
    const auto it = FIndex.constFind(KeyText(key));
    return it == FIndex.constEnd() ? nullptr : &FRows[size_t(*it)];
}

// Posts one record for each row, in the order the keys were first met. Key values are matched to
// KeyColumns by position, and null ones are not set.
void TImportedSums::Write(TDnDataSet& table) const
{
    for (const TRow& row : FRows) {
        table.Insert();
        for (int i = 0; i < KeyColumns.size() && i < int(row.Key.size()); ++i)
            if (!row.Key[size_t(i)].isNull())
                table.SetFieldValue(QLatin1Char('_') + KeyColumns.at(i), row.Key[size_t(i)], true);
        for (auto it = row.Texts.constBegin(); it != row.Texts.constEnd(); ++it)
            table.SetFieldValue(QLatin1Char('_') + it.key(), it.value(), true);
        for (const auto& [column, amount] : row.Sums)
            table.SetFieldValue(QLatin1Char('_') + column, cds::Value(Unfixed(amount)), true);
        table.Post();
    }
}

// ---- the run ----

int TImportedRun::Id(const char* key) const
{
    // Without a parameter set the getters answer their empty values: 0, a null date, an empty text
    // or false.
    return Params ? RefIdOf(Params->GetFieldValue(QString::fromLatin1(key))) : 0;
}

QDate TImportedRun::Date(const char* key) const
{
    return Params ? DateValue(Params->GetFieldValue(QString::fromLatin1(key))) : QDate();
}

QString TImportedRun::Text(const char* key) const
{
    return Params ? Trimmed(Params->GetFieldValue(QString::fromLatin1(key))) : QString();
}

bool TImportedRun::Flag(const char* key) const
{
    return Params && RefFlagOf(Params->GetFieldValue(QString::fromLatin1(key)));
}

void TImportedRun::Step(const QString& text)
{
    if (Progress && !Progress(text))
        throw EAbort();
}

void TImportedRun::Say(const QString& line)
{
    // a row met again in another pass is named once
    if (Messages.contains(line))
        return;
    Messages << line;
    if (Message)
        Message(line);
}

// Loaded on first use and kept for the life of the run. If loading throws, nothing is kept and the
// next call tries again.
const TPartyBook& TImportedRun::Parties()
{
    if (!FParties)
        FParties = std::make_unique<TPartyBook>();
    return *FParties;
}

void TImportedRun::RestrictInstitutions(TImportedQuery& query, int id, bool expandGroups) const
{
    if (id == 0)
        return;
    query.Restricted = true;
    // An empty group leaves Restricted true with no institutions, so the selection finds nothing
    // instead of everything. The cast is needed because Parties() may load the book and so is not
    // const; without expansion the book is not touched.
    query.Institutions = expandGroups ? const_cast<TImportedRun*>(this)->Parties().ElementsOf(id) : QList<int>{id};
}

QString ShortDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString GroupedAmount(double amount)
{
    // The sign is added at the end so that it does not count as a digit. 1234567.5 becomes
    // "1234567.50"; blanks go in at 4 and then at 1, giving "1 234 567.50". The i > 0 test keeps
    // 123.00 from getting a leading blank.
    QString text = QString::number(std::fabs(amount), 'f', 2);
    const qsizetype point = text.indexOf(u'.');
    for (qsizetype i = point - 3; i > 0; i -= 3)
        text.insert(i, u' ');
    return (amount < 0 ? QStringLiteral("-") : QString()) + text;
}

int DayNumber(const QDate& date)
{
    // 1 January 1900 gives 2. A null date gives 0, as daysTo does for an invalid date.
    return int(DnZeroDate.daysTo(date));
}

}  // namespace Consolidated
