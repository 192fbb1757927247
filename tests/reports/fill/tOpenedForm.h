#pragma once
// The window of a form class a run opens, not one an earlier case left open: the order of
// QApplication::allWidgets() is not the order the widgets were made in.

#include <QApplication>
#include <QSet>
#include <QWidget>

#include <functional>

// The form of that class `open` made; null when it made none.
template <typename TForm>
TForm* OpenedForm(const std::function<void()>& open)
{
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<TForm*>(w))
            before.insert(w);
    open();
    TForm* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TForm*>(w); f && !before.contains(w))
            form = f;
    return form;
}
