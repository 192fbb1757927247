#pragma once
// Printing of a document through the print template chosen for its kind and business operation.
// The print entry lives here so that the document, the journals and the forms reach it without
// the workbook; the print forms install the routine that fills and shows the printed form
// (SetPrintRoutine at the start of the program). Without a routine the user is told that the
// printed form is not available.

#include <QObject>
#include <QString>

#include <functional>

class TPrintDocument : public QObject
{
    Q_OBJECT
public:
    explicit TPrintDocument(QObject* owner = nullptr);

    // (owner, document id, document kind key, business operation id) -> whether a form was shown.
    using TPrintRoutine = std::function<bool(QObject* owner, int documentId, const QString& kindKey, int operationId)>;
    // Installs the routine; returns the one installed before.
    static TPrintRoutine SetPrintRoutine(TPrintRoutine routine);

    // The kind identifier is the _ID_ of the kind in the console's document kinds (0: the kind is
    // taken from the document's journal record); the operation is the document's _IDHOPER_.
    bool Print(int documentId, int kindId, int operationId);
    bool PrintByKind(int documentId, const QString& kindKey, int operationId);
};
