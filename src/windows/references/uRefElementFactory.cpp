/*
 * Keeps a table from kind names to creator functions and builds element forms through it. A kind
 * must be registered before CreateRefElement is called for it. Install gives the shell a callback
 * into the same lookup, which passes no source object.
 */
#include "windows/references/uRefElementFactory.h"

#include "core/util/uExceptions.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "shell/mainwindow/uObjectOpeners.h"

#include <QWidget>

QHash<QString, TRefElementFactory::TCreator>& TRefElementFactory::Creators()
{
    // A local static is created on first use, so creators can be registered during static
    // initialisation of other files, whatever its order.
    static QHash<QString, TCreator> creators;
    return creators;
}

void TRefElementFactory::Register(const QString& kind, TCreator creator)
{
    Creators().insert(kind, std::move(creator));
}

void TRefElementFactory::Unregister(const QString& kind)
{
    Creators().remove(kind);
}

bool TRefElementFactory::IsRegistered(const QString& kind)
{
    return Creators().contains(kind);
}

QWidget* TRefElementFactory::CreateRefElement(const QString& kind, QObject* book, const QString& caption, int imageIndex,
                                              QObject* source)
{
    const auto it = Creators().constFind(kind);
    // An empty creator counts as unregistered, since calling it would throw std::bad_function_call
    // instead of the reported error.
    if (it == Creators().constEnd() || !*it) {
        const QString text = QStringLiteral("TRefElementFactory.CreateRefElement [") + kind
                             + QStringLiteral("] : не определен класс для инстанцирования формы элемента");
        ShowMessageBox(text, QStringLiteral("Ошибка"), MB_ICONERROR);
        throw ERefElementUnknown(text);
    }
    if (imageIndex < 0)
        imageIndex = ImageIndexByName(QStringLiteral("REFERENCE"));
    return (*it)(book, caption, imageIndex, source);
}

void TRefElementFactory::Install()
{
    SetRefElementFormFactory([](const QString& kind, QObject* book, const QString& caption, int imageIndex) -> QWidget* {
        return CreateRefElement(kind, book, caption, imageIndex, nullptr);
    });
}
