#include "windows/registers/uRegFormsRegistration.h"

#include "windows/registers/uRegisterElement.h"
#include "windows/registers/uRegisterElementForm.h"
#include "windows/registers/uRegisterForm.h"
#include "windows/registers/uRegisterObForm.h"
#include "windows/registers/uRegisterOSElement.h"
#include "windows/registers/uRegisterOSElementForm.h"
#include "engine/registers/uRegister.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"

void RegisterRegisterWindows()
{
    TRegisterForm::Install();
    TRegisterObForm::Install();
    TRegisterElementForm::Install();
    TRegisterOSElementForm::Install();
    // The main menu's register commands and the link to one card open the list window.
    TObjectKind kind;
    kind.Create = [](const TOpenRequest& r) -> QObject* {
        auto* reg = new TRegister(r.Owner, true, false, r.Key);
        if (r.Id > 0)
            reg->OnlyCardId = r.Id;
        const QString caption = TRunningCommand::Caption().trimmed();
        if (!caption.isEmpty())
            reg->Title = caption;
        return reg;
    };
    kind.Show = [](QObject* o, const TOpenRequest&) {
        auto* reg = qobject_cast<TRegister*>(o);
        return reg && reg->ShowForm();
    };
    RegisterObjectKind(QStringLiteral("TRegister"), kind);
    // A materials or goods card: from the list (edit or view) and from a link (view).
    TObjectKind card;
    card.Create = [](const TOpenRequest& r) -> QObject* { return new TRegisterElement(r.Owner, r.Key, r.Id, true, false); };
    card.Show = [](QObject* o, const TOpenRequest& r) {
        auto* element = qobject_cast<TRegisterElement*>(o);
        return element && element->ShowCard(r.Number > 0 ? r.Number : 2);
    };
    RegisterObjectKind(QStringLiteral("TRegisterElement"), card);
    // A fixed-asset card: from the list (edit or view) and from a link (view).
    TObjectKind asset;
    asset.Create = [](const TOpenRequest& r) -> QObject* { return new TRegisterOSElement(r.Owner, r.Key, r.Id, true, false); };
    asset.Show = [](QObject* o, const TOpenRequest& r) {
        auto* element = qobject_cast<TRegisterOSElement*>(o);
        return element && element->ShowCard(r.Number > 0 ? r.Number : 2);
    };
    RegisterObjectKind(QStringLiteral("TRegisterOSElement"), asset);
}
