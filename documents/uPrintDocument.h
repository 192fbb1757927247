#pragma once
// Printing of a document through the print template chosen for its kind and business operation.
// The printed forms are not built yet: the document is created and declares the print values of
// the chosen template, and the user is told that the printed form is not available.

#include <QObject>
#include <QString>
#include <QStringList>

class TPrintDocument : public QObject
{
    Q_OBJECT
public:
    explicit TPrintDocument(QObject* owner = nullptr);
    // The print form key chosen by the last Print (empty when none was chosen).
    QString PrintFormKey;
    // The names the document declared for that key.
    QStringList DeclaredNames;
    bool Print(int documentId, int kindId, int operationId);
};
