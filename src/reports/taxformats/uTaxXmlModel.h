#pragma once
// The element model of the tax-return files: one generic element tree whose classes, members and
// registrations come from a table per format. A format's table names every element class, and for
// each class its members in the format's order: text, date and integer attributes, single child
// elements, lists of repeated children and, for a collection element, its own items. A child comes
// into being on first access; list items are added and inserted through the list; every name is
// checked against the class, so a misspelt name fails at once instead of writing a stray element.
//
// The tree keeps the children of an element in the positions the operations gave them (a list
// insert counts all the owner's children). The saved file lists them in the format's order
// instead (see uTaxXmlSave.h). Reading never writes: a getter of an absent attribute adds nothing.

#include "core/util/uExceptions.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace TaxXml {

// A position outside a list or beyond the owner's children.
class EIndexError : public EDnError
{
public:
    using EDnError::EDnError;
};
// An integer attribute that is missing, empty or not a whole number of 64 bits.
class EConversionError : public EDnError
{
public:
    using EDnError::EDnError;
};
// A name that the element's class does not have as a member of the kind asked for.
class EInterfaceError : public EDnError
{
public:
    using EDnError::EDnError;
};

// A whole number of 64 bits in decimal, as the integer attributes hold it: an optional minus and
// digits only.
bool ParseInteger(const QString& text, qint64* value);

enum class TMemberKind { Text, Date, Integer, Child, List, Items };

struct TClass;

struct TMember
{
    QString Name;
    QByteArray NameBytes;         // the name in windows-1251, as written
    TMemberKind Kind = TMemberKind::Text;
    QString ClassName;            // of the child or of the items
    QString ListClassName;        // of a list member
    const TClass* Class = nullptr;
    int Index = 0;                // place among the class's members
    bool IsAttribute() const { return Kind == TMemberKind::Text || Kind == TMemberKind::Date || Kind == TMemberKind::Integer; }
};

struct TClass
{
    QString Name;
    bool Collection = false;      // the element is at once the list of its items
    bool ItemCount = false;       // a collection that offers the number of its items as well
    std::vector<TMember> Members; // in the format's order
    QHash<QString, int> Attributes;   // attribute name -> member index
    QHash<QString, int> Elements;     // child, list or item name -> member index
    int ItemsMember = -1;             // the collection's items

    const TMember* Attribute(const QString& name) const;
    const TMember* Element(const QString& name) const;
};

// One format: its unit name and its classes, read from the format's table text.
//
// The table has a line per class ("TXMLName", optionally followed by "collection" and "count")
// and under it an indented line per member: "t Name" (text), "d Name" (a dd.mm.yyyy date kept as
// text), "i Name" (integer), "c Name TXMLClass" (child), "l Name TXMLItemClass TXMLListClass"
// (list of repeated children) and "* Name TXMLItemClass" (a collection's items). The first class
// is the root "Файл". Lines starting with "#" are comments.
class TFormat
{
public:
    TFormat(QString unit, const QString& table);
    const QString& Unit() const { return FUnit; }
    const TClass& Root() const { return *FRoot; }
    const TClass* ClassByName(const QString& name) const;
    const std::vector<std::unique_ptr<TClass>>& Classes() const { return FClasses; }

private:
    QString FUnit;
    std::vector<std::unique_ptr<TClass>> FClasses;
    const TClass* FRoot = nullptr;
};

class TElement;

// The list of one repeated child of an owner: a view over the owner's children of that name.
class TList
{
public:
    TList(TElement* owner, const TMember* member) : FOwner(owner), FMember(member) {}
    int Count() const;
    TElement& Item(int index) const;
    // Appends a new item after the owner's last child; it becomes the list's last item.
    TElement& Add();
    // Puts a new item at a position among all the owner's children (-1 or their number appends);
    // in the list it goes last when the index is -1 or not below the list's count, else in front
    // of the first of the list's items that follows it among the children.
    TElement& Insert(int index);
    const QString& ItemName() const { return FMember->Name; }
    // The first item whose text attribute holds the text ("РасчНал" by its "ТипНП"). Looking adds
    // nothing: an item without the attribute is passed over and stays without it. An empty text
    // finds nothing.
    TElement* FindByText(const QString& attribute, const QString& text) const;
    // The same; no such item raises EIndexError naming the owner, the item, the attribute and the text.
    TElement& ItemByText(const QString& attribute, const QString& text) const;

private:
    TElement* FOwner;
    const TMember* FMember;
};

class TElement
{
public:
    // A root element "Файл" of the format's root class.
    explicit TElement(const TFormat& format);
    ~TElement();
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    const QString& Name() const { return FName; }
    const TClass& Class() const { return *FClass; }
    const TFormat& Format() const { return *FFormat; }
    TElement* Parent() const { return FParent; }
    // The path from below the root ("Документ/СвНП/НПЮЛ"), list items numbered from 1
    // ("СумНалПУ[2]"); "Файл" for the root itself.
    QString Path() const;

    // ---- attributes ----
    // The text of a text or date attribute; empty when absent.
    QString Text(const QString& name) const;
    void SetText(const QString& name, const QString& value);
    // An integer attribute; a missing, empty or malformed one raises EConversionError.
    qint64 Int(const QString& name) const;
    void SetInt(const QString& name, qint64 value);
    // Any attribute as stored text, and set as text whatever its kind (the save's checks tell
    // whether an integer or a date holds one).
    QString Value(const QString& name) const;
    void SetValue(const QString& name, const QString& value);
    bool HasAttribute(const QString& name) const;
    // The attributes in the order they were first set: member index and value.
    const std::vector<std::pair<int, QString>>& Attributes() const { return FAttributes; }

    // ---- children ----
    // The single child of that name, created after the last child when not there yet.
    TElement& Child(const QString& name);
    // The single child when it exists.
    TElement* FindChild(const QString& name) const;
    // The list of a repeated child (also a collection's own items).
    TList List(const QString& name);
    // All children in the positions the operations gave them.
    const std::vector<std::unique_ptr<TElement>>& Children() const { return FChildren; }
    // The children of one member: a single child or the list's items in list order.
    const std::vector<TElement*>& MemberChildren(int memberIndex) const { return FByMember[std::size_t(memberIndex)]; }

    // ---- collection element ----
    int Count() const;
    TElement& Item(int index) const;
    TElement& Add();
    TElement& Insert(int index);
    // The number of items, where the class offers it.
    int ItemCount() const;

private:
    friend class TList;
    TElement(const TFormat& format, const TClass& cls, QString name, TElement* parent);
    const TMember& AttributeMember(const QString& name, const char* asked) const;
    const TMember& ElementMember(const QString& name, TMemberKind kind, const char* asked) const;
    const TMember& ItemsMember(const char* asked) const;
    QString* FindValue(int memberIndex);
    const QString* FindValue(int memberIndex) const;
    void Store(const TMember& member, const QString& value);
    TElement& NewChild(const TMember& member, int position);
    TElement& InsertItem(const TMember& member, int index);
    TElement& ItemAt(const TMember& member, int index) const;

    const TFormat* FFormat;
    const TClass* FClass;
    QString FName;
    TElement* FParent;
    std::vector<std::pair<int, QString>> FAttributes;
    std::vector<std::unique_ptr<TElement>> FChildren;
    std::vector<std::vector<TElement*>> FByMember;
};

// The root "Файл" of a new document of the format.
std::unique_ptr<TElement> NewDocument(const TFormat& format);

}  // namespace TaxXml
