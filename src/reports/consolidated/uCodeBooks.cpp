/*
 * Loads classification tables into hashes in the constructors and answers later lookups from
 * memory. A table that is not ready leaves its book empty, while one that fails to open raises
 * EDnError. Only the constructors fill the hashes, so pointers returned by the Find methods hold
 * as long as the book does. ClassificationConditions uses a TCodeBook to turn the chosen
 * classification into row conditions.
 */
#include "reports/consolidated/uCodeBooks.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "platform/cds/uClientDataSet.h"

namespace Consolidated {

namespace {

QString TextOf(const cds::Field* f)
{
    if (!f)
        return {};
    const cds::Value v = f->AsValue();
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A column the table lacks reads as 0 here and as empty text in TextOf, so the loading loops need
// no checks after FindField.
int IdOf(const cds::Field* f)
{
    return f ? RefIdOf(f->AsValue()) : 0;
}

// The separators keep triples apart: 1, 23, 4 and 12, 3, 4 would both read 1234 without them.
QString TripleText(int section, int target, int kind)
{
    return QString::number(section) + u'|' + QString::number(target) + u'|' + QString::number(kind);
}

}  // namespace

TCodeBook::TCodeBook(const QString& tableKey)
{
    TDnDataSet set(nullptr, tableKey, -1);
    if (!set.IsReady)
        return;
    set.FieldList = QStringLiteral("ID_,PARENT_,ELEMENT_,LVL_,CODE_,DESCR_");
    if (!set.Open())
        throw EDnError(QStringLiteral("Справочник ") + tableKey + QStringLiteral(" не открывается."));
    cds::ClientDataSet* c = set.ctClientDataSet1;
    const cds::Field *id = c->FindField(QStringLiteral("ID_")), *parent = c->FindField(QStringLiteral("PARENT_")),
                     *element = c->FindField(QStringLiteral("ELEMENT_")), *level = c->FindField(QStringLiteral("LVL_")),
                     *code = c->FindField(QStringLiteral("CODE_")), *name = c->FindField(QStringLiteral("DESCR_"));
    for (c->First(); !c->Eof(); c->Next()) {
        TCodeElement e;
        e.Id = IdOf(id);
        e.Parent = IdOf(parent);
        e.Level = IdOf(level);
        // Without an ELEMENT_ column every record counts as an element, so ElementsOf never
        // expands it.
        e.Element = element ? RefFlagOf(element->AsValue()) : true;
        e.Code = TextOf(code);
        e.Name = TextOf(name);
        FElements.insert(e.Id, e);
        // When a code repeats, the first record read keeps it, so FindCode depends on the reading
        // order.
        if (!FByCode.contains(e.Code))
            FByCode.insert(e.Code, e.Id);
        FChildren[e.Parent] << e.Id;
    }
}

const TCodeElement* TCodeBook::Find(int id) const
{
    const auto it = FElements.constFind(id);
    return it == FElements.constEnd() ? nullptr : &*it;
}

const TCodeElement* TCodeBook::FindCode(const QString& code) const
{
    const auto it = FByCode.constFind(code);
    return it == FByCode.constEnd() ? nullptr : Find(*it);
}

QString TCodeBook::Code(int id) const
{
    const TCodeElement* e = id ? Find(id) : nullptr;
    return e ? e->Code : QString();
}

QString TCodeBook::Name(int id) const
{
    const TCodeElement* e = id ? Find(id) : nullptr;
    return e ? e->Name : QString();
}

QList<int> TCodeBook::ElementsOf(int id) const
{
    // An id the book does not know is returned unchanged, just like an element.
    const TCodeElement* e = Find(id);
    if (!e || e->Element)
        return {id};
    // Walks the tree level by level: open holds the groups still to expand, out the elements
    // found. If group 5 holds element 6 and group 7, and 7 holds element 8, the result is 6 and 8.
    // A group with no elements below it gives an empty list.
    QList<int> out, open = {id};
    while (!open.isEmpty()) {
        const int group = open.takeFirst();
        for (int child : FChildren.value(group)) {
            const TCodeElement* c = Find(child);
            // A record that names itself as its parent is skipped, since queueing it again would
            // never end.
            if (!c || child == group)
                continue;
            (c->Element ? out : open) << child;
        }
    }
    return out;
}

TKbkBook::TKbkBook()
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.КБК"), -1);
    if (!set.IsReady)
        return;
    set.FieldList = QStringLiteral("ID_,PARENT_,LVL_,DESCR_,IDRAZDEL_,IDCELST_,IDVIDR_");
    if (!set.Open())
        throw EDnError(QStringLiteral("Справочник КБК не открывается."));
    cds::ClientDataSet* c = set.ctClientDataSet1;
    auto f = [c](const char* n) { return c->FindField(QString::fromLatin1(n)); };
    const cds::Field *id = f("ID_"), *parent = f("PARENT_"), *level = f("LVL_"), *name = f("DESCR_"), *section = f("IDRAZDEL_"),
                     *target = f("IDCELST_"), *kind = f("IDVIDR_");
    for (c->First(); !c->Eof(); c->Next()) {
        TKbkElement e;
        e.Id = IdOf(id);
        e.Parent = IdOf(parent);
        e.Level = IdOf(level);
        e.Name = TextOf(name);
        e.Section = IdOf(section);
        e.Target = IdOf(target);
        e.Kind = IdOf(kind);
        FElements.insert(e.Id, e);
        const QString triple = TripleText(e.Section, e.Target, e.Kind);
        // As with codes, the first record read keeps a repeated triple.
        if (!FByTriple.contains(triple))
            FByTriple.insert(triple, e.Id);
    }
}

const TKbkElement* TKbkBook::Find(int id) const
{
    const auto it = FElements.constFind(id);
    return it == FElements.constEnd() ? nullptr : &*it;
}

const TKbkElement* TKbkBook::FindTriple(int section, int target, int kind) const
{
    const auto it = FByTriple.constFind(TripleText(section, target, kind));
    return it == FByTriple.constEnd() ? nullptr : Find(*it);
}

TRowConditions ClassificationConditions(const TImportedRun& run, const TCodeBook& kosgu, bool extra)
{
    TRowConditions c;
    // The parameter name is the column name with an underscore in front, so IDFKR_ is read from
    // _IDFKR_. An id of 0 adds no condition.
    for (const char* column : {"IDFKR_", "IDKCSR_", "IDKVR_"})
        if (const int id = run.Id((QByteArray("_") + column).constData()))
            c.Equal.emplace_back(QString::fromLatin1(column), id);
    // A list is needed because the choice may be a group, which stands for the elements below it.
    if (const int id = run.Id("_IDKOSGU_"))
        c.In.emplace_back(QStringLiteral("IDKOSGU_"), kosgu.ElementsOf(id));
    if (extra)
        if (const int id = run.Id("_IDDKOSGU_"))
            c.Equal.emplace_back(QStringLiteral("IDDKOSGU_"), id);
    return c;
}

}  // namespace Consolidated
