/*
 * Adds a button to a window's bottom panel and ties it to an action both ways: clicks trigger the
 * action, and its enabled state is copied back.
 */
#include "service/settings/uBottomButtons.h"

#include "shell/mdi/uCustomMDIForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>

QPushButton* AddBottomButton(TCustomMDIForm* window, const char* name, const QString& caption, QAction* action)
{
    QFrame* panel = window->ctPanelBottom;
    auto* row = qobject_cast<QBoxLayout*>(panel->layout());
    if (!row) {
        row = new QHBoxLayout(panel);
        row->addStretch(1);
    } else if (!panel->property("ButtonsStretched").toBool()) {
        row->addStretch(1);
    }
    // The stretch that pushes the buttons right must go in once, before the first of them; this
    // property remembers that between calls.
    panel->setProperty("ButtonsStretched", true);
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    if (action) {
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        button->setEnabled(action->isEnabled());
    }
    return button;
}
