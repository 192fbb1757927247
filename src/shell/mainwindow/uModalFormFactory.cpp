/*
 * Turns the class name of a dialog into a new, unshown QDialog through a table of registered
 * creators that the whole program shares, and registers the one dialog that belongs to the shell
 * itself.
 */
#include "shell/mainwindow/uModalFormFactory.h"

#include "shell/console/uAppConsole.h"
#include "shell/startup/uConvertTable.h"

#include <QDialog>

TModalFormFactory::TModalFormFactory() : FTable(TableClassNames())
{
    // The table converter belongs to the shell itself.
    Register(QStringLiteral("TConvertTableForm"), [](QWidget* owner) -> QDialog* {
        // The console is looked up when the dialog is asked for, not when the factory is built.
        // Without a console the creator returns null, and CreateForm passes that null on with no
        // message.
        TAppConsole* console = AppConsole();
        return console ? new TConvertTableForm(*console, owner) : nullptr;
    });
}

const QStringList& TModalFormFactory::TableClassNames()
{
    static const QStringList names = {
        QStringLiteral("TMakeActionsForm"),   QStringLiteral("TDeleteMarkObjectsForm"),
        QStringLiteral("TCheckSCardRegisterForm"), QStringLiteral("TCountSredSKForm"),
        QStringLiteral("TBuildNDSBook"),      QStringLiteral("TReindexForm"),
        QStringLiteral("TConvertTableForm"),  QStringLiteral("TCheckSystemForm"),
        QStringLiteral("TCheckBTotalsForm"),  QStringLiteral("TSetRefShablonForm"),
        QStringLiteral("TConvertPSBudjetForm"), QStringLiteral("TDeletePeriodForm"),
        QStringLiteral("TCheckImportNomReferenceForm"), QStringLiteral("TAddIFinForm")};
    return names;
}

TModalFormCreator TModalFormFactory::Register(const QString& className, TModalFormCreator creator)
{
    return FTable.Register(className, std::move(creator));
}

QDialog* TModalFormFactory::CreateForm(const QString& className, QWidget* owner, const QString& what)
{
    TModalFormCreator creator = FTable.CreatorOf(className);
    // A lookup that finds nothing gives an empty std::function, so this test covers both the known
    // and the unknown names.
    if (!creator) {
        if (FTable.IsKnown(className)) {
            ShowObjectNotAvailable(what.isEmpty() ? className : what);
            return nullptr;
        }
        return CreateFormGuarded([&] { return new QDialog(owner); });
    }
    return CreateFormGuarded([&] { return creator(owner); });
}

TModalFormFactory& ModalFormFactory()
{
    // Built on first use, so a registration that runs during static initialisation finds a
    // finished factory whatever the order.
    static TModalFormFactory factory;
    return factory;
}
