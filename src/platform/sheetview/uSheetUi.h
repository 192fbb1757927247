#pragma once
// Small helpers of the sheet windows and dialogs.

#include <QWidget>

namespace uSheetUi {

// A new child control with its object name (tests find controls by it).
template <class T>
T* MakeNamed(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace uSheetUi
