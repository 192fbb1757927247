#include "shell/mainwindow/uMDIFormFactory.h"

#include "core/util/uMessageBox.h"
#include "core/util/uWindowFit.h"
#include "core/util/uWindowNames.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <algorithm>

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace uMDIFormFactory {
QString& RunningCommandCaption()
{
    static QString caption;
    return caption;
}
} // namespace uMDIFormFactory

TRunningCommand::TRunningCommand(const QString& caption) : FPrevious(uMDIFormFactory::RunningCommandCaption())
{
    uMDIFormFactory::RunningCommandCaption() = QString(caption).remove(QLatin1Char('&')).trimmed();
}

TRunningCommand::~TRunningCommand()
{
    uMDIFormFactory::RunningCommandCaption() = FPrevious;
}

QString TRunningCommand::Caption()
{
    return uMDIFormFactory::RunningCommandCaption();
}

void ShowObjectNotAvailable(const QString& what)
{
    const QString command = TRunningCommand::Caption();
    ShowMessageBox(QStringLiteral("Объект \"") + (command.isEmpty() ? what : command)
                       + QStringLiteral("\" недоступен: эта часть программы не установлена."),
                   QStringLiteral("Внимание!"), MB_ICONWARNING);
}

void ShowAssertionFailure(const QString& message)
{
    ShowMessageBox(message, QStringLiteral("Ошибка"), MB_ICONERROR);
}

TMDIFormFactory::TMDIFormFactory() : FTable(TableClassNames() + OtherClassNames()) {}

const QStringList& TMDIFormFactory::TableClassNames()
{
    static const QStringList names = {
        QStringLiteral("TAboutAccountForm"),   QStringLiteral("TActiveUsersForm"),   QStringLiteral("TDataTableForm"),
        QStringLiteral("TCurCursForm"),        QStringLiteral("TCommonOptionsForm"), QStringLiteral("TImportReferens"),
        QStringLiteral("TAboutProgramForm"),   QStringLiteral("TMonthCalendarForm"), QStringLiteral("TAboutSystemForm"),
        QStringLiteral("TExportInBank"),       QStringLiteral("TCheckReferenceForm"), QStringLiteral("TCheckFormForm"),
        QStringLiteral("TCheckAnalitForm"),    QStringLiteral("TInternetServicesForm")};
    return names;
}

const QStringList& TMDIFormFactory::OtherClassNames()
{
    static const QStringList names = {QStringLiteral("TTableEditorForm"), QStringLiteral("TTextEditorForm"),
                                      QStringLiteral("TUpgradeForm")};
    return names;
}

TMDIFormCreator TMDIFormFactory::Register(const QString& className, TMDIFormCreator creator)
{
    return FTable.Register(className, std::move(creator));
}

QWidget* TMDIFormFactory::CreateForm(const QString& className, QObject* owner, const QString& caption, int imageIndex,
                                     const QString& windowName, const QString& settingsName, const QString& fileName)
{
    TMDIFormParams params;
    params.Owner = owner;
    params.Caption = caption;
    params.ImageIndex = imageIndex;
    params.WindowName = windowName;
    params.SaveFormName = settingsName;
    params.FileName = fileName;
    params.Tag = 0;
    return CreateWindow(className, params);
}

QWidget* TMDIFormFactory::CreateWindow(const QString& className, const TMDIFormParams& params)
{
    TMDIFormCreator creator = FTable.CreatorOf(className);
    if (!creator) {
        if (FTable.IsKnown(className)) {
            ShowObjectNotAvailable(params.Caption.isEmpty() ? className : params.Caption);
            return nullptr;
        }
        return CreateFormGuarded([&] { return CreateBaseMDIForm(params); });
    }
    return CreateFormGuarded([&] { return creator(params); });
}

TMDIFormFactory& MDIFormFactory()
{
    static TMDIFormFactory factory;
    return factory;
}

QWidget* CreateBaseMDIForm(const TMDIFormParams& params)
{
    if (TMDIFormCreator base = MDIFormFactory().CreatorOf(QStringLiteral("TCustomMDIForm")))
        return base(params);
    auto* window = new TCustomMDIForm(params.Owner, params.Caption, params.ImageIndex, params.WindowName,
                                      params.SaveFormName, params.FileName, params.Tag);
    window->SetTag(params.Tag);
    window->setProperty("FileName", params.FileName);
    window->ShowInMainWindow();
    return window;
}

namespace {

// Keeps the area's windows inside it when the area becomes smaller (the row of window tabs
// appears with the first window, the main window is made smaller): a window fitted into the
// area when it opened never ends up below or beside it.
class TAreaFitter : public QObject
{
public:
    explicit TAreaFitter(QMdiArea* area) : QObject(area), FArea(area)
    {
        setObjectName(QStringLiteral("dnAreaFitter"));
        area->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && watched == FArea->viewport())
            for (QMdiSubWindow* sub : FArea->subWindowList())
                if (!sub->isMaximized() && !sub->isMinimized())
                    sub->setGeometry(FitIntoArea(sub->geometry(), QRect(QPoint(0, 0), FArea->viewport()->size())));
        return QObject::eventFilter(watched, e);
    }

private:
    QMdiArea* FArea;
};

}  // namespace

QWidget* ShowAsMDIChild(QWidget* window, int imageIndex)
{
    if (!window)
        return nullptr;
    TAppConsoleForm* main = AppConsoleForm();
    QMdiArea* area = main ? main->ctMdiArea : MainMdiArea();
    if (!area) {
        window->show();
        return window;
    }
    // A window placed before it is shown (its saved or fitted place) is the place of its frame;
    // otherwise the area gives the frame the window's size hint.
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const bool moved = window->testAttribute(Qt::WA_Moved);
    const QRect place = window->geometry();
    if (!area->findChild<QObject*>(QStringLiteral("dnAreaFitter"), Qt::FindDirectChildrenOnly))
        new TAreaFitter(area);
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame goes with its window, however the window went (closed on its own while the close
    // queue ran, freed with its book): no empty frame stays in the area to be activated.
    // (A frame being freed has cleared its guards before it frees the window it holds.)
    const QPointer<QMdiSubWindow> frame(sub);
    QObject::connect(window, &QObject::destroyed, [frame] {
        if (frame)
            frame->deleteLater();
    });
    if (sized)
        sub->resize(place.size());
    if (moved)
        sub->move(place.topLeft());
    // No window opens smaller than what it holds (its button rows and panels, and its body
    // whole, also where a smaller size was kept), as far as the area allows: a row of buttons
    // squeezed below their captions cuts the captions, a card opened smaller than its fields
    // hides them. Nor larger than the area or outside it (a place kept on a larger screen, a
    // window sized beyond the area): a body larger than the area scrolls.
    const QSize room = area->viewport()->size();
    // (The frame measures a window not shown yet as empty: the window's own least size is added
    // to the frame's title bar and borders.)
    const QMargins frameMargins = sub->contentsMargins();
    // A window that lays its body out anew for the room it opens in (a card taller than the room
    // puts its rows in columns) does so before it is sized to what it holds.
    if (window->metaObject()->indexOfMethod("FitBodyToRoom(QSize)") >= 0)
        QMetaObject::invokeMethod(window, "FitBodyToRoom", Qt::DirectConnection, Q_ARG(QSize, room.shrunkBy(frameMargins)));
    QSize least = sub->minimumSizeHint().expandedTo(
        window->minimumSizeHint() + QSize(frameMargins.left() + frameMargins.right(), frameMargins.top() + frameMargins.bottom()));
    least = least.expandedTo(sub->sizeHint()).boundedTo(room);
    sub->resize(sub->size().expandedTo(least));
    if (area->isVisible())
        sub->setGeometry(FitIntoArea(sub->geometry(), QRect(QPoint(0, 0), room)));
    if (main) {
        const QString name = window->objectName();
        main->AddWindowTab(name, window->windowTitle(), imageIndex);
        QObject::connect(window, &QObject::destroyed, main, [main, name] { main->RemoveWindowTab(name); });
    }
    window->show();
    area->setActiveSubWindow(sub);
    return window;
}
