/*
 * Reads a format's table into classes and members, and keeps documents as trees of elements
 * checked against them. The TFormat constructor parses the text in one pass and links class names
 * to classes in a second; after that, elements point into those classes. An element owns its
 * children in FChildren, while FByMember holds plain pointers to the same children grouped by
 * member index, and attribute values sit in FAttributes as text. Child and InsertItem have to
 * enter each new child in both places, and the format must outlive the documents made from it.
 */
#include "reports/taxformats/uTaxXmlModel.h"

#include "core/util/uTextUtils.h"

#include <QStringList>

#include <algorithm>

namespace TaxXml {

namespace {

// A fault of a format's table is the program's own: it stops at the first use of the format.
[[noreturn]] void TableFault(const QString& unit, const QString& text)
{
    throw EDnError(QStringLiteral("Ошибка в описании формата %1: %2").arg(unit, text));
}

const char* KindText(TMemberKind kind)
{
    switch (kind) {
    case TMemberKind::Text:
    case TMemberKind::Date:
        return "текстового атрибута";
    case TMemberKind::Integer:
        return "целого атрибута";
    case TMemberKind::Child:
        return "дочернего элемента";
    case TMemberKind::List:
        return "списка";
    case TMemberKind::Items:
        return "элементов коллекции";
    }
    return "";
}

}  // namespace

bool ParseInteger(const QString& text, qint64* value)
{
    if (text.isEmpty())
        return false;
    // Stricter than toLongLong, which would also take a plus sign and surrounding spaces: "-15"
    // passes, while "+15", " 15" and a lone "-" do not.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text[i] >= u'0' && text[i] <= u'9') && !(i == 0 && text[i] == u'-' && text.size() > 1))
            return false;
    // Digits alone don't prove that the number fits: 9223372036854775808 is one above the qint64
    // maximum, so toLongLong reports failure and gives 0.
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

const TMember* TClass::Attribute(const QString& name) const
{
    const auto it = Attributes.constFind(name);
    return it == Attributes.constEnd() ? nullptr : &Members[std::size_t(*it)];
}

const TMember* TClass::Element(const QString& name) const
{
    const auto it = Elements.constFind(name);
    return it == Elements.constEnd() ? nullptr : &Members[std::size_t(*it)];
}

TFormat::TFormat(QString unit, const QString& table)
    : FUnit(std::move(unit))
{
    TClass* current = nullptr;
    const QStringList lines = table.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        // The untrimmed line decides, since its first column tells a class header from a member;
        // it can't be empty here, as the trimmed one has text.
        if (!raw.at(0).isSpace()) {
            if (ClassByName(words[0]))
                TableFault(FUnit, QStringLiteral("класс %1 описан дважды").arg(words[0]));
            auto cls = std::make_unique<TClass>();
            cls->Name = words[0];
            cls->Collection = words.contains(QStringLiteral("collection"));
            cls->ItemCount = words.contains(QStringLiteral("count"));
            current = cls.get();
            FClasses.push_back(std::move(cls));
            continue;
        }
        // Needed before words[1] is read below, and a member ahead of the first header has no
        // class to join.
        if (!current || words.size() < 2)
            TableFault(FUnit, QStringLiteral("строка «%1» вне класса или неполна").arg(line));
        TMember m;
        m.Name = words[1];
        bool ok = false;
        m.NameBytes = StrToWin1251(m.Name, &ok);
        // The position among all members, attributes and elements together, is the key to
        // FAttributes and FByMember.
        m.Index = int(current->Members.size());
        const QString kind = words[0];
        if (kind == u"t" || kind == u"d" || kind == u"i") {
            m.Kind = kind == u"t" ? TMemberKind::Text : kind == u"d" ? TMemberKind::Date : TMemberKind::Integer;
            // Attributes and elements have separate name maps, so only a repeat within one of the
            // two is a fault.
            if (current->Attributes.contains(m.Name))
                TableFault(FUnit, QStringLiteral("атрибут %1 класса %2 описан дважды").arg(m.Name, current->Name));
            current->Attributes.insert(m.Name, m.Index);
        } else if ((kind == u"c" || kind == u"*") && words.size() == 3) {
            m.Kind = kind == u"c" ? TMemberKind::Child : TMemberKind::Items;
            m.ClassName = words[2];
        } else if (kind == u"l" && words.size() == 4) {
            m.Kind = TMemberKind::List;
            m.ClassName = words[2];
            m.ListClassName = words[3];
        } else {
            TableFault(FUnit, QStringLiteral("непонятная строка «%1»").arg(line));
        }
        if (!ok)
            TableFault(FUnit, QStringLiteral("имя %1 не записывается в windows-1251").arg(m.Name));
        if (!m.IsAttribute()) {
            if (current->Elements.contains(m.Name))
                TableFault(FUnit, QStringLiteral("элемент %1 класса %2 описан дважды").arg(m.Name, current->Name));
            current->Elements.insert(m.Name, m.Index);
            if (m.Kind == TMemberKind::Items) {
                // A class may have one "*" member, and only with the word "collection" on its
                // header; its index lets Add, Insert, Count and Item work without a name.
                if (!current->Collection || current->ItemsMember >= 0)
                    TableFault(FUnit, QStringLiteral("элементы коллекции у класса %1").arg(current->Name));
                current->ItemsMember = m.Index;
            }
        }
        current->Members.push_back(std::move(m));
    }
    if (FClasses.empty())
        TableFault(FUnit, QStringLiteral("нет классов"));
    FRoot = FClasses.front().get();
    for (auto& cls : FClasses) {
        if (cls->Collection && cls->ItemsMember < 0)
            TableFault(FUnit, QStringLiteral("у коллекции %1 нет элементов").arg(cls->Name));
        for (TMember& m : cls->Members)
            if (!m.IsAttribute()) {
                // Resolved only now, so a class may refer to one declared further down, or to
                // itself.
                m.Class = ClassByName(m.ClassName);
                if (!m.Class)
                    TableFault(FUnit, QStringLiteral("класс %1 не описан").arg(m.ClassName));
            }
    }
}

const TClass* TFormat::ClassByName(const QString& name) const
{
    for (const auto& cls : FClasses)
        if (cls->Name == name)
            return cls.get();
    return nullptr;
}

// ---- TList ----

int TList::Count() const
{
    return int(FOwner->FByMember[std::size_t(FMember->Index)].size());
}

TElement& TList::Item(int index) const
{
    return FOwner->ItemAt(*FMember, index);
}

TElement& TList::Add()
{
    return FOwner->InsertItem(*FMember, -1);
}

TElement& TList::Insert(int index)
{
    return FOwner->InsertItem(*FMember, index);
}

TElement* TList::FindByText(const QString& attribute, const QString& text) const
{
    const TMember* m = FMember->Class->Attribute(attribute);
    // A date counts as text here; only an integer attribute is refused.
    if (!m || m->Kind == TMemberKind::Integer)
        throw EInterfaceError(QStringLiteral("У элемента %1 (%2) нет текстового атрибута %3").arg(FMember->Name, FMember->Class->Name, attribute));
    if (text.isEmpty())
        return nullptr;  // an empty text identifies no item
    // Items are tried in list order and one without the attribute is passed over, so among
    // duplicates the first wins.
    for (TElement* item : FOwner->FByMember[std::size_t(FMember->Index)]) {
        const QString* value = item->FindValue(m->Index);
        if (value && *value == text)
            return item;
    }
    return nullptr;
}

TElement& TList::ItemByText(const QString& attribute, const QString& text) const
{
    if (TElement* item = FindByText(attribute, text))
        return *item;
    // FindByText gives null for an empty text too, and this tells that case from a search that
    // found nothing.
    if (text.isEmpty())
        throw EIndexError(QStringLiteral("Не указан %1 для поиска элемента %2 в %3").arg(attribute, FMember->Name, FOwner->Path()));
    throw EIndexError(QStringLiteral("Нет элемента %1 с атрибутом %2 «%3» в %4: их %5")
                          .arg(FMember->Name, attribute, text, FOwner->Path())
                          .arg(Count()));
}

// ---- TElement ----

TElement::TElement(const TFormat& format)
    : TElement(format, format.Root(), QStringLiteral("Файл"), nullptr)
{
}

// FByMember gets one slot for each member of the class, attributes included, so a member's Index
// can address it directly; the attributes' slots stay empty.
TElement::TElement(const TFormat& format, const TClass& cls, QString name, TElement* parent)
    : FFormat(&format), FClass(&cls), FName(std::move(name)), FParent(parent), FByMember(cls.Members.size())
{
}

TElement::~TElement() = default;

QString TElement::Path() const
{
    if (!FParent)
        return FName;
    QString own = FName;
    const TMember* m = FParent->FClass->Element(FName);
    if (m && m->Kind != TMemberKind::Child) {
        const auto& items = FParent->FByMember[std::size_t(m->Index)];
        // Numbers are shown from 1, so the first "Документ" of a 4.01 return reads "Документ[1]".
        own += QStringLiteral("[%1]").arg(std::find(items.begin(), items.end(), this) - items.begin() + 1);
    }
    // The root's name is left out of the paths below it: "Документ[1]/ОписПерСвед", with no
    // "Файл/" in front.
    return FParent->FParent ? FParent->Path() + u'/' + own : own;
}

const TMember& TElement::AttributeMember(const QString& name, const char* asked) const
{
    const TMember* m = FClass->Attribute(name);
    if (!m)
        throw EInterfaceError(QStringLiteral("У элемента %1 (%2) нет %3 %4").arg(Path(), FClass->Name, QString::fromUtf8(asked), name));
    return *m;
}

const TMember& TElement::ElementMember(const QString& name, TMemberKind kind, const char* asked) const
{
    const TMember* m = FClass->Element(name);
    // A collection's items can also be reached by name: List("СвЦелСред") on "ЦелИспИмущ" leads to
    // the same slot as that element's own Add.
    const bool fits = m && (m->Kind == kind || (kind == TMemberKind::List && m->Kind == TMemberKind::Items));
    if (!fits)
        throw EInterfaceError(QStringLiteral("У элемента %1 (%2) нет %3 %4").arg(Path(), FClass->Name, QString::fromUtf8(asked), name));
    return *m;
}

const TMember& TElement::ItemsMember(const char* asked) const
{
    if (FClass->ItemsMember < 0)
        throw EInterfaceError(QStringLiteral("Элемент %1 (%2) не является коллекцией: %3 недоступно")
                                  .arg(Path(), FClass->Name, QString::fromUtf8(asked)));
    return FClass->Members[std::size_t(FClass->ItemsMember)];
}

QString* TElement::FindValue(int memberIndex)
{
    for (auto& [index, value] : FAttributes)
        if (index == memberIndex)
            return &value;
    return nullptr;
}

const QString* TElement::FindValue(int memberIndex) const
{
    for (const auto& [index, value] : FAttributes)
        if (index == memberIndex)
            return &value;
    return nullptr;
}

void TElement::Store(const TMember& member, const QString& value)
{
    // Setting again replaces the text but keeps its place, so FAttributes holds an index once at
    // most, in the order of first setting.
    if (QString* stored = FindValue(member.Index))
        *stored = value;
    else
        FAttributes.emplace_back(member.Index, value);
}

QString TElement::Text(const QString& name) const
{
    const TMember& m = AttributeMember(name, KindText(TMemberKind::Text));
    if (m.Kind == TMemberKind::Integer)
        throw EInterfaceError(QStringLiteral("Атрибут %1 элемента %2 целый, а не текстовый").arg(name, Path()));
    const QString* value = FindValue(m.Index);
    // An attribute never set and one set to an empty text look alike here; HasAttribute tells them
    // apart.
    return value ? *value : QString();
}

void TElement::SetText(const QString& name, const QString& value)
{
    const TMember& m = AttributeMember(name, KindText(TMemberKind::Text));
    if (m.Kind == TMemberKind::Integer)
        throw EInterfaceError(QStringLiteral("Атрибут %1 элемента %2 целый, а не текстовый").arg(name, Path()));
    Store(m, value);
}

qint64 TElement::Int(const QString& name) const
{
    const TMember& m = AttributeMember(name, KindText(TMemberKind::Integer));
    if (m.Kind != TMemberKind::Integer)
        throw EInterfaceError(QStringLiteral("Атрибут %1 элемента %2 текстовый, а не целый").arg(name, Path()));
    const QString* value = FindValue(m.Index);
    // A missing value is not taken as zero: both an unset and an empty attribute raise.
    if (!value || value->isEmpty())
        throw EConversionError(QStringLiteral("Не заполнен целый атрибут %1 элемента %2").arg(name, Path()));
    qint64 result = 0;
    if (!ParseInteger(*value, &result))
        throw EConversionError(QStringLiteral("Атрибут %1 элемента %2 не является целым числом: «%3»").arg(name, Path(), *value));
    return result;
}

void TElement::SetInt(const QString& name, qint64 value)
{
    const TMember& m = AttributeMember(name, KindText(TMemberKind::Integer));
    if (m.Kind != TMemberKind::Integer)
        throw EInterfaceError(QStringLiteral("Атрибут %1 элемента %2 текстовый, а не целый").arg(name, Path()));
    Store(m, QString::number(value));
}

QString TElement::Value(const QString& name) const
{
    const QString* value = FindValue(AttributeMember(name, "атрибута").Index);
    return value ? *value : QString();
}

void TElement::SetValue(const QString& name, const QString& value)
{
    // The kind isn't checked, so an integer attribute can receive a text such as "12,5"; Int then
    // raises when it is read.
    Store(AttributeMember(name, "атрибута"), value);
}

bool TElement::HasAttribute(const QString& name) const
{
    return FindValue(AttributeMember(name, "атрибута").Index) != nullptr;
}

TElement& TElement::NewChild(const TMember& member, int position)
{
    auto child = std::unique_ptr<TElement>(new TElement(*FFormat, *member.Class, member.Name, this));
    // Taken before the move. The pointer stays valid when FChildren grows or shifts, because only
    // the owning pointers move and not the elements.
    TElement* result = child.get();
    if (position < 0)
        FChildren.push_back(std::move(child));
    else
        FChildren.insert(FChildren.begin() + position, std::move(child));
    return *result;
}

TElement& TElement::Child(const QString& name)
{
    const TMember& m = ElementMember(name, TMemberKind::Child, KindText(TMemberKind::Child));
    auto& slot = FByMember[std::size_t(m.Index)];
    // The first call creates the child at the end of FChildren, so the place of a child depends on
    // when it was first asked for and not on the table; later calls return the same one.
    if (slot.empty())
        slot.push_back(&NewChild(m, -1));
    return *slot.front();
}

TElement* TElement::FindChild(const QString& name) const
{
    const TMember* m = FClass->Element(name);
    // Unlike in Child, an unknown name or a list gives null and nothing is created.
    if (!m || m->Kind != TMemberKind::Child)
        return nullptr;
    const auto& slot = FByMember[std::size_t(m->Index)];
    return slot.empty() ? nullptr : slot.front();
}

TList TElement::List(const QString& name)
{
    return TList(this, &ElementMember(name, TMemberKind::List, KindText(TMemberKind::List)));
}

TElement& TElement::InsertItem(const TMember& member, int index)
{
    auto& items = FByMember[std::size_t(member.Index)];
    // The index counts places among all the children, not just this list's items, and -1 means the
    // end. Checking before NewChild leaves the tree unchanged on a failure.
    if (index < -1 || index > int(FChildren.size()))
        throw EIndexError(QStringLiteral("Нельзя вставить %1 на место %2 в %3: у элемента %4 дочерних")
                              .arg(member.Name).arg(index).arg(Path()).arg(FChildren.size()));
    // A place just past the last child is the same as appending, so it becomes the -1 that
    // NewChild expects.
    const int position = index == int(FChildren.size()) ? -1 : index;
    TElement& item = NewChild(member, position);
    if (index < 0 || index >= int(items.size()) || position < 0) {
        items.push_back(&item);
        return item;
    }
    // In front of the first of the list's items that follows the new one among the children.
    for (std::size_t p = std::size_t(position) + 1; p < FChildren.size(); ++p)
        if (FChildren[p]->FName == member.Name) {
            // With three items as the only children, Insert(1) puts the new one at 1 in FChildren,
            // finds the old second item at 2 and enters the new one before it, so both vectors
            // agree.
            items.insert(std::find(items.begin(), items.end(), FChildren[p].get()), &item);
            return item;
        }
    items.push_back(&item);
    return item;
}

int TElement::Count() const
{
    return int(FByMember[std::size_t(ItemsMember("число элементов").Index)].size());
}

TElement& TElement::Item(int index) const
{
    return ItemAt(ItemsMember("элемент по номеру"), index);
}

TElement& TElement::ItemAt(const TMember& member, int index) const
{
    const auto& items = FByMember[std::size_t(member.Index)];
    if (index < 0 || std::size_t(index) >= items.size())
        throw EIndexError(QStringLiteral("Нет элемента %1 с номером %2 в %3: их %4").arg(member.Name).arg(index).arg(Path()).arg(items.size()));
    return *items[std::size_t(index)];
}

TElement& TElement::Add()
{
    return InsertItem(ItemsMember("добавление"), -1);
}

TElement& TElement::Insert(int index)
{
    return InsertItem(ItemsMember("вставка"), index);
}

int TElement::ItemCount() const
{
    // Needs the word "count" on the class header, on top of what Count itself requires.
    if (!FClass->ItemCount)
        throw EInterfaceError(QStringLiteral("Элемент %1 (%2) не сообщает число своих элементов").arg(Path(), FClass->Name));
    return Count();
}

std::unique_ptr<TElement> NewDocument(const TFormat& format)
{
    // The element keeps a pointer to format, so the caller's object has to outlive the tree; the
    // static ones of the format units do.
    return std::make_unique<TElement>(format);
}

}  // namespace TaxXml
