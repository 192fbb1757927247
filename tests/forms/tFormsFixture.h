#pragma once
// What the form tests share: the newest form of a class made the active window, typing into an
// edit by object name as the user leaves it, pressing a bottom button after the idle step, and
// closing every document form at the end of a test.

#include "docforms/uCustomDocumentForm.h"

#include "core/data/uDataLayerCommon.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tFormsFixture {

inline QString FormText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// The form opened since the given windows were listed, made the active window (the commands
// follow their base commands only in the active form).
template <typename Form>
QPointer<Form> LastOf(const QWidgetList& before = {})
{
    Form* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Form*>(w); f && !before.contains(w))
            found = f;
    if (found) {
        found->show();
        QApplication::setActiveWindow(found);
        found->activateWindow();
        QApplication::processEvents();
    }
    return found;
}

inline void CloseForms()
{
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TCustomDocumentForm*>(w))
            forms << w;
    for (const QPointer<QWidget>& w : forms)
        delete w.data();
}

inline bool Press(TCustomDocumentForm* form, const char* button)
{
    form->ApplicationEvents1Idle();
    auto* b = form->findChild<QPushButton*>(QString::fromLatin1(button));
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

inline void Type(QWidget* form, const char* name, const QString& text)
{
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_TRUE(edit) << name;
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
}

}  // namespace tFormsFixture
