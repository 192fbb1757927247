#pragma once
// What the document form benchmarks share: the form of a document, or of a new document of a kind,
// opened through the document form factory (none when it cannot be opened), and a basis document
// written in code.

#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"

#include <QApplication>
#include <QPointer>

#include <functional>

namespace uBenchDocForm {

// The form of the document opened in the mode (the form owns the document; none when it cannot
// be opened, the document deleted).
template <class Form>
QPointer<Form> DocumentForm(TDocument* doc, int mode)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, mode)) {
        delete doc;
        return nullptr;
    }
    QPointer<Form> form;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Form*>(w); f && !before.contains(w))
            form = f;
    return form;
}

template <class Form>
QPointer<Form> NewDocumentForm(const QString& kind)
{
    return DocumentForm<Form>(new TDocument(nullptr, kind, 0, true, false), domNew);
}

// A document of the kind written in code: its journal record (date, number, legal entity,
// counterparty), its header naming the counterparty, and the rows `addRows` inserts (given the
// document and its id). Its id; 0 when it could not be written.
inline int WriteDocument(const QString& kind, const QDate& date, const QString& number, int legalEntity, int party,
                         const std::function<void(TDocument&, int)>& addRows = {})
{
    TDocument doc(nullptr, kind, 0, false, false);
    if (!doc.Loaded)
        return 0;
    TDnDataSet* j = doc.JournalRecord;
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
    j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.KindJournalId));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(number));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
    j->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(party));
    j->Post();
    const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
    doc.ConnectId = id;
    doc.Header->Insert();
    doc.Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    doc.Header->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(party));
    doc.Header->Post();
    if (doc.Rows)
        doc.Rows->ConnectId = id;
    if (addRows)
        addRows(doc, id);
    return doc.ApplyDocument() ? id : 0;
}

}  // namespace uBenchDocForm
