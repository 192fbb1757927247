#pragma once
// Entering a document on the basis of another: the choice among the rules of
// "СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ" for the source's kind and operation, the new document opened in
// its form in the basis mode, and the filling that each pair of kinds calls for. Nothing is written
// here: the new document is saved when the user writes it in its form.

#include <QString>

class QWidget;
class TDocument;

// The form of the new document, or none (no rule, cancelled, refused pair, a new document's
// window already open, the kind not loaded). fromForm: called from a document form (advance
// invoices, typical operations); targetKind limits the rules to one kind.
QWidget* EnterDocOsn(TDocument* source, bool fromForm, const QString& targetKind = QString());

// Fills the new document (its journal record inserted) from the source.
void FillFromBasis(TDocument* target, TDocument* source);

// "Основание: ..." for the pair.
QString BasisText(TDocument* target, TDocument* source);
