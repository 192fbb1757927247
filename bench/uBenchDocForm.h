#pragma once
// What the document form benchmarks share: the form of a new document of a kind, opened through
// the document form factory (none when it cannot be opened).

#include "docforms/uFormDocumentFactory.h"
#include "documents/uDocument.h"

#include <QApplication>
#include <QPointer>

namespace uBenchDocForm {

template <class Form>
QPointer<Form> NewDocumentForm(const QString& kind)
{
    auto* doc = new TDocument(nullptr, kind, 0, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, domNew)) {
        delete doc;
        return nullptr;
    }
    QPointer<Form> form;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Form*>(w); f && !before.contains(w))
            form = f;
    return form;
}

}  // namespace uBenchDocForm
