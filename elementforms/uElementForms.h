#pragma once
// The element forms of the books, described by data: the factory's table of kinds and the class
// each kind makes, and per class the controls bound to its book's columns. One builder makes the
// widgets of every described form; a class with rules of its own adds them in a small subclass.

#include "elementforms/uCustomElementRefForm.h"

#include <QList>
#include <QString>

struct TElementFormKey
{
    const char* Kind;       // "etDirElement", "etR0402RefForm" ...
    const char* FormClass;  // "TDirRefForm", "TR0402RefForm" ...
};

// Every kind the factory knows, in the factory's order.
const QList<TElementFormKey>& ElementFormKeys();

// One control of a described form.
struct TElementFieldDescr
{
    const char* Column;  // "BIK_"
    TCustomElementRefForm::TBindKind Kind;
    const char* ObjectName;  // "ctDBEditBIK"
    const char* Caption;     // "БИК:"
    // A radio group's buttons: "caption=value" separated by ";".
    const char* Items = "";
    // Shown only for these books (table keys separated by ";"; empty: every book), and hidden for
    // these.
    const char* OnlyFor = "";
    const char* HiddenFor = "";
    // Shown only while the check box of this object name is ticked (empty: always).
    const char* ShownWhenTicked = "";
};

// The controls of a class beyond the code and the name (none for a class not described).
QList<TElementFieldDescr> ElementFormFields(const QString& formClass);

// The form made from the description of its class.
class TDataElementRefForm : public TCustomElementRefForm
{
    Q_OBJECT
public:
    TDataElementRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);
    ~TDataElementRefForm() override;
};

// Registers every kind of the table with the element-form factory.
void RegisterElementForms();
