/*
 * Loads the rows of a book into hash tables by id, by code and by parent, which serve the lookups
 * and the tree walks. Filtering by another column goes back to the table through the key that
 * loading stored. The set of books turns a catalogue id into a table key and the key into a loaded
 * book, and remembers both results, failures included, until it is cleared.
 */
#include "uVNOBooks.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"

#include <memory>

// Starts from empty tables, so a second call replaces the first book. Without an ID_ column the
// load fails; any other missing column only leaves its default.
bool TVNOBook::Load(const QString& tableKey)
{
    FKey = tableKey;
    FRows.clear();
    FByCode.clear();
    FChildren.clear();
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady || !set.Open())
        return false;
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    cds::Field* id = rows->FindField(QStringLiteral("ID_"));
    cds::Field* parent = rows->FindField(QStringLiteral("PARENT_"));
    cds::Field* element = rows->FindField(QStringLiteral("ELEMENT_"));
    cds::Field* code = rows->FindField(QStringLiteral("CODE_"));
    cds::Field* descr = rows->FindField(QStringLiteral("DESCR_"));
    cds::Field* klass = rows->FindField(QStringLiteral("VIDKLASS_"));
    if (!id)
        return false;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Id 0 is skipped because 0 means "no parent" in the tree and "not found" in IdByCode.
        const int n = RefIdOf(id->AsValue());
        if (n == 0)
            continue;
        TRow r;
        r.Parent = parent ? RefIdOf(parent->AsValue()) : 0;
        // A null flag or a missing column makes the row an element; only a flag that is present
        // and false makes it a group.
        r.Element = element ? RefFlagOf(element->AsValue()) || element->AsValue().isNull() : true;
        r.Code = code ? code->AsValue().toString().trimmed() : QString();
        r.Descr = descr ? descr->AsValue().toString().trimmed() : QString();
        r.Klass = klass ? klass->AsValue().toString().trimmed() : QString();
        FRows.insert(n, r);
        // When codes repeat, the first row read keeps the code.
        if (!r.Code.isEmpty() && !FByCode.contains(r.Code))
            FByCode.insert(r.Code, n);
        FChildren[r.Parent] << n;
    }
    return true;
}

const TVNOBook::TRow* TVNOBook::Find(int id) const
{
    const auto it = FRows.constFind(id);
    return it == FRows.constEnd() ? nullptr : &it.value();
}

int TVNOBook::IdByCode(const QString& code) const
{
    return FByCode.value(code.trimmed(), 0);
}

bool TVNOBook::IsInGroup(int id, int group) const
{
    // A broken tree (a row under itself) ends the walk after as many steps as
    // there are rows.
    for (int steps = 0; id != 0 && steps <= FRows.size(); ++steps) {
        // Tested before the lookup, so an id is in its own group even when no row was loaded for
        // it.
        if (id == group)
            return true;
        const TRow* r = Find(id);
        if (!r)
            return false;
        id = r->Parent;
    }
    return false;
}

QList<int> TVNOBook::ElementsOf(int id) const
{
    QList<int> result;
    const TRow* r = Find(id);
    if (!r)
        return result;
    if (r->Element)
        return {id};
    // Groups wait on the stack while elements are collected; "seen" keeps a cyclic tree from
    // looping and a row from being listed twice.
    QList<int> stack{id};
    QSet<int> seen{id};
    while (!stack.isEmpty()) {
        const int g = stack.takeLast();
        for (int child : FChildren.value(g)) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            const TRow* c = Find(child);
            if (c && c->Element)
                result << child;
            else
                stack << child;
        }
    }
    return result;
}

bool TVNOBook::IdsWhere(const QString& column, const QSet<qint64>& values, QSet<int>& ids) const
{
    ids.clear();
    // The table is read again, since the loaded rows keep only a few of its columns.
    TDnDataSet set(nullptr, FKey);
    if (!set.IsReady || !set.Open())
        return false;
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    cds::Field* field = rows->FindField(column);
    cds::Field* id = rows->FindField(QStringLiteral("ID_"));
    if (!field || !id)
        return false;
    for (rows->First(); !rows->Eof(); rows->Next())
        if (values.contains(RefIdOf(field->AsValue())))
            ids.insert(RefIdOf(id->AsValue()));
    return true;
}

QString TVNOBooks::KeyOfKind(int kind)
{
    if (kind <= 0)
        return QString();
    if (FKeys.contains(kind))
        return FKeys.value(kind);
    QString key;
    TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    if (catalogue.IsReady) {
        catalogue.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(kind)));
        if (catalogue.Open() && catalogue.ctClientDataSet1->RecordCount() > 0) {
            catalogue.ctClientDataSet1->First();
            if (cds::Field* f = catalogue.ctClientDataSet1->FindField(QStringLiteral("KIND_")))
                key = f->AsValue().toString().trimmed();
        }
    }
    // An empty key is stored too, so a kind that was not found is not looked up again before
    // Clear.
    FKeys.insert(kind, key);
    return key;
}

const TVNOBook* TVNOBooks::ByKey(const QString& tableKey)
{
    if (tableKey.isEmpty())
        return nullptr;
    if (FBooks.contains(tableKey))
        return FBooks.value(tableKey);
    auto made = std::make_unique<TVNOBook>();
    // A failed load is remembered as null. FStore owns the books; FBooks only points to them.
    TVNOBook* book = made->Load(tableKey) ? made.get() : nullptr;
    if (book)
        FStore.push_back(std::move(made));
    FBooks.insert(tableKey, book);
    return book;
}

const TVNOBook* TVNOBooks::ByKind(int kind)
{
    return ByKey(KeyOfKind(kind));
}

// Pointers handed out by ByKey and ByKind die here, so none may be kept across this call.
void TVNOBooks::Clear()
{
    FBooks.clear();
    FKeys.clear();
    FStore.clear();
}
