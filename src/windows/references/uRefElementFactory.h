#pragma once
// TRefElementFactory: creates the element form of a reference book by the form's kind name
// ("etDirElement", "etDirNomElement", "et" + form code + "RefForm" ...). The subsystem of the
// element forms registers a creator per kind; a kind nobody registered raises EDnError. The
// factory is installed behind the shell's seam (SetRefElementFormFactory), so that every window
// that opens an element reaches the same forms.

#include <QHash>
#include <QString>

#include <functional>

class QObject;
class QWidget;

#include "core/util/uExceptions.h"

// The factory's refusal of a kind nobody registered; the user has been told already.
class ERefElementUnknown : public EDnError
{
public:
    using EDnError::EDnError;
};

class TRefElementFactory
{
public:
    // A creator: the book object (its current row is the element), the caption, the image index
    // (-1: the icon "REFERENCE"), the aggregate the element was opened from (none, or the
    // reference window's book). The form is created, not shown.
    using TCreator = std::function<QWidget*(QObject* book, const QString& caption, int imageIndex, QObject* source)>;

    static void Register(const QString& kind, TCreator creator);
    static void Unregister(const QString& kind);
    static bool IsRegistered(const QString& kind);
    // Creates the form of the kind. An unknown kind (compared case-sensitively) is shown in a box
    // titled "Ошибка" and raised as ERefElementUnknown; no form is made and the caller frees the
    // book. The caller shows the form.
    static QWidget* CreateRefElement(const QString& kind, QObject* book, const QString& caption, int imageIndex = -1,
                                     QObject* source = nullptr);
    // Points the shell's element-form seam at this factory (once at the start of the program).
    static void Install();

private:
    static QHash<QString, TCreator>& Creators();
};
