#pragma once
// Opening a document in its form. Every place that shows a document creates its TDocument and
// calls OpenDocumentForm with a mode; the form key of the kind ("et" + form code + "DocForm") leads
// the document form factory to the form class. The factory knows every key of the program; a key
// whose form class is not installed in this build tells the user that the form is not available,
// a key it does not know gives no form and no message.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TCustomDocument;
class TCustomDocumentForm;
class TDocument;
class QObject;
class QWidget;

// Modes of opening a document.
enum TDocOpenMode : int { domEdit = 1, domView = 2, domNew = 4, domCopy = 5, domOnBasis = 6 };

struct TDocFormParams
{
    TCustomDocument* Document = nullptr;
    QString FormKey;
    QString Caption;
    int ImageIndex = 0;
    QString WindowName;
    QString SaveFormName;
    QObject* List = nullptr;
};

using TDocFormCreator = std::function<QWidget*(const TDocFormParams&)>;

class TFormDocumentFactory
{
public:
    // The key table: (form class, keys) in the order of the program's form classes.
    static const QList<QPair<QString, QStringList>>& KeyTable();
    // The form class of a key; empty for a key not in the table.
    static QString ClassOfKey(const QString& key);

    // Installs a form class (the previous creator is returned).
    TDocFormCreator Register(const QString& className, TDocFormCreator creator);
    void Unregister(const QString& className);
    bool IsInstalled(const QString& className) const;

    // The new form, or none: a key not in the table gives none silently; a key whose class is not
    // installed says the form is not available. An exception of the creator passes to the caller.
    QWidget* CreateDocumentForm(const QString& key, TCustomDocument* document, const QString& caption, int imageIndex,
                                QObject* list);

private:
    QList<QPair<QString, TDocFormCreator>> FCreators;
};

TFormDocumentFactory& FormDocumentFactory();

// Opens the document in its form in the mode (TDocOpenMode); source is the document of mode 6.
// True when a form was created and shown: the form owns the document. On false the caller frees it.
bool OpenDocumentForm(TDocument* document, int mode, TDocument* source = nullptr);

// The caption of a document's window: "Документ: <title> [ N <number> от <date> ]".
QString DocumentCaption(TDocument* document);

// The filling of a new document entered on the basis of another (mode 6); installed by the
// entering on the basis, none until then.
using TBasisFiller = std::function<void(TDocument* target, TDocument* source)>;
void SetBasisFiller(TBasisFiller filler);

// Connects the opening of documents to the running program: documents opened by journal id (the
// protocol, the console's links) and the manual entry's form key go through the factory.
void RegisterDocumentForms();
