/*
 * Builds the turnover data set for a register key and opens a form on it. The constructors fix the
 * table key, window names and Loaded flag, which ShowForm relies on later. The derived class
 * differs in its window code and in the form class chosen for it.
 */
#include "engine/registers/uRegisterOb.h"

#include "core/util/uWindowNames.h"
#include "shell/mainwindow/uMDIFormFactory.h"

TRegisterOb::TRegisterOb(QObject* owner, bool gridLookups, bool allLookups, int cardId, const QString& registerKey)
    : TRegisterOb(owner, gridLookups, allLookups, cardId, registerKey, QStringLiteral("REGISTEROB"))
{
}

TRegisterOb::TRegisterOb(QObject* owner, bool gridLookups, bool allLookups, int cardId, const QString& registerKey,
                         const QString& windowCode)
    : TCustomAggregate(owner)
{
    GridLookups = gridLookups;
    AllLookups = allLookups;
    ConnectId = cardId;
    TableKey = registerKey + QStringLiteral("_ОБОРОТЫ");
    SaveFormName = windowCode + QStringLiteral("_0");
    // With code REGISTEROB, card 12 gives REGISTEROB_12_, while card 0 or below gives
    // REGISTEROB_0. SaveFormName stays REGISTEROB_0 for every card.
    WindowName = cardId > 0 ? windowCode + QLatin1Char('_') + QString::number(cardId) + QLatin1Char('_') : SaveFormName;
    MainDataSet = new TDnDataSet(this, TableKey, cardId, gridLookups, allLookups);
    Loaded = MainDataSet->IsReady;
}

TRegisterOb::~TRegisterOb()
{
    delete MainDataSet;
    MainDataSet = nullptr;
}

TRegisterOSOb::TRegisterOSOb(QObject* owner, bool gridLookups, bool allLookups, int cardId, const QString& registerKey)
    : TRegisterOb(owner, gridLookups, allLookups, cardId, registerKey, QStringLiteral("REGISTEROSOB"))
{
}

bool TRegisterOb::ShowForm(const QString& captionSuffix)
{
    if (!Loaded)
        return false;
    // An empty result ends the call with false before any form is created.
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), WindowName).isEmpty())
        return false;
    // The cast tests the object's runtime type, so this one method serves both classes.
    const QString className = qobject_cast<TRegisterOSOb*>(this) ? QStringLiteral("TRegisterOSObForm")
                                                                   : QStringLiteral("TRegisterObForm");
    // Checked before creation so that an unregistered form class produces a message.
    if (!MDIFormFactory().IsRegistered(className)) {
        ShowObjectNotAvailable(Title);
        return false;
    }
    return MDIFormFactory().CreateForm(className, this, Title + captionSuffix, WindowIcon, WindowName, SaveFormName,
                                       QString())
           != nullptr;
}
