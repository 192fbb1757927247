#include "shell/mdi/uCustomMDIForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uFormLayout.h"
#include "shell/startup/uErrorLog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QMdiArea>
#include <QLayout>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace uCustomMDIForm {

bool gLastWindowMaximized = false;
bool gWindowStateRunning = false;
constexpr int kIconSize = 16;

// The window's body (its main panel) in a view of its own: a window smaller than its body (a
// small screen, a window the user made smaller) scrolls the body while its tool bar and its
// bottom panel of buttons stay in sight. The view asks for the body's whole size, so that a
// window opens showing its body whole where the area has room.
class TFormBodyView : public QScrollArea
{
public:
    explicit TFormBodyView(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("ctScrollBoxMain"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // the view itself takes no focus: the window's first control does
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        const QWidget* body = widget();
        if (!body)
            return QScrollArea::sizeHint();
        return body->sizeHint().expandedTo(body->minimumSizeHint()).expandedTo(QScrollArea::minimumSizeHint());
    }
};

// The panel of the window's tool bars: its bars are placed by hand in rows (ArrangeToolBars),
// and the panel asks the window's layout for the room of those rows.
class TToolBarsPanel : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return Rows.expandedTo(minimumSize()); }
    QSize Rows;
};

} // namespace uCustomMDIForm

using namespace uCustomMDIForm;

void QueueWindowStateMessage(TCustomMDIForm* window, bool active, bool busy)
{
    if (!window)
        return;
    const int code = (active ? 1 : 0) + (busy ? 10 : 0) + (window->IsLocked ? 100 : 0);
    WindowServices()->QueueWindowStateMessage(window, code);
}

QWidget* OwnerWindowOf(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget())
        if (qobject_cast<TCustomMDIForm*>(w))
            return w;
    return control ? control->window() : nullptr;
}

TCustomMDIForm::TCustomMDIForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                               const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CustomMDIForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ctActionMainMenuBar = new QMenuBar(this);
    ctActionMainMenuBar->setObjectName(QStringLiteral("ctActionMainMenuBar"));
    ctActionMainMenuBar->hide();
    ControlBar1 = new TToolBarsPanel(this);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    ControlBar1->setMinimumHeight(24 + 2);
    ctActionToolBar = new QToolBar(ControlBar1);
    ctActionToolBar->setObjectName(QStringLiteral("ctActionToolBar"));
    auto* body = new TFormBodyView(this);
    ctPanelMain = new QFrame(body);
    ctPanelMain->setObjectName(QStringLiteral("ctPanelMain"));
    body->setWidget(ctPanelMain);
    // (a body the window's code sizes keeps its size when the window is fitted to it)
    ctPanelMain->setAttribute(Qt::WA_Resized, false);
    ctPanelBottom = new QFrame(this);
    ctPanelBottom->setObjectName(QStringLiteral("ctPanelBottom"));
    // The bottom panel is as tall as its row of buttons with the margins its layout gives them
    // (a fixed height cut the buttons of a layout with wider margins), never lower than a row.
    ctPanelBottom->setMinimumHeight(30);
    ctPanelBottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ctPanelBottom->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(ctActionMainMenuBar);
    layout->addWidget(ControlBar1);
    layout->addWidget(body, 1);
    layout->addWidget(ctPanelBottom);
    ctTimer1 = new QTimer(this);
    ctTimer1->setObjectName(QStringLiteral("ctTimer1"));
    ctTimer1->setInterval(1);
    resize(683, 409);
    // The panels take their places in the window's first size at once, so that a window fitted to
    // its panels before it is first shown measures them as they will be.
    layout->activate();

    if (!windowName.trimmed().isEmpty())
        setObjectName(windowName);
    IsDoResizeGrid = false;
    OwnerAggregate = ownerAggregate;
    CanClose = true;
    setWindowTitle(caption);
    ImageIndex = imageIndex == -1 ? 0 : imageIndex;
    SaveFormName = objectName();
    FileName = fileName;
    DnMDITag = dnMDITag;
    IsLocked = false;
    IsWriteProcess = false;
    if (!saveFormName.trimmed().isEmpty())
        SaveFormName = saveFormName;
    setProperty("Tag", 0);
    FormCreate();
}

TCustomMDIForm::~TCustomMDIForm()
{
    // The destruction handler: the maximised state goes to the next window.
    SetLastWindowMaximized(IsMaximized());
}

int TCustomMDIForm::Tag() const
{
    return property("Tag").toInt();
}

void TCustomMDIForm::SetTag(int tag)
{
    setProperty("Tag", tag);
}

void TCustomMDIForm::FormCreate()
{
    ApplyUserLook(this);
    ctActionMainMenuBar->hide();
    ArrangeToolBars();
    FIdleTimer = new QTimer(this);
    FIdleTimer->setInterval(100);
    connect(FIdleTimer, &QTimer::timeout, this, [this] {
        if (IsActiveWindow())
            ApplicationEvents1Idle();
    });
}

QWidget* TCustomMDIForm::FrameWidget() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return const_cast<TCustomMDIForm*>(this);
}

bool TCustomMDIForm::IsMaximized() const
{
    return FrameWidget()->isMaximized();
}

bool TCustomMDIForm::IsActiveWindow() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea())
            return area->activeSubWindow() == sub;
    return FActive || isActiveWindow();
}

bool TCustomMDIForm::LastWindowMaximized()
{
    return gLastWindowMaximized;
}

void TCustomMDIForm::SetLastWindowMaximized(bool on)
{
    gLastWindowMaximized = on;
}

QSize TCustomMDIForm::UsableArea()
{
    // The area's own room once it is laid out (the main window's estimate counts bars the area
    // does not have, and a window fitted to it ran below the area).
    if (TAppConsoleForm* main = AppConsoleForm()) {
        if (main->ctMdiArea && main->ctMdiArea->isVisible())
            return main->ctMdiArea->viewport()->size();
        return QSize(main->ClientAreaWidth(), main->ClientAreaHeight());
    }
    if (QMdiArea* area = MainMdiArea())
        return area->viewport()->size();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    return QSize(1024, 768);
}

void TCustomMDIForm::ShowInMainWindow()
{
    // the bars as the window's code has filled them by now
    ArrangeToolBars();
    ShowAsMDIChild(this, ImageIndex);
}

void TCustomMDIForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ConnectToArea();
    if (FIdleTimer && !FIdleTimer->isActive()) {
        FIdleTimer->start();
        // What the idle step sets (pages shown by the document's state, commands and buttons
        // enabled) is set as the window opens, not a tick later: a page the step then hid was
        // shown to the user, and a click on it was lost.
        QTimer::singleShot(0, this, [this] {
            if (IsActiveWindow())
                ApplicationEvents1Idle();
        });
    }
}

void TCustomMDIForm::ConnectToArea()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !sub->mdiArea() || property("dnAreaConnected").toBool())
        return;
    setProperty("dnAreaConnected", true);
    FFrameGeometry = sub->geometry();
    sub->installEventFilter(this);
    connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
        const bool now = active == sub;
        if (now == FActive)
            return;
        if (now)
            FormActivate();
        else
            FormDeactivate();
    });
    // The area activates a new window before the window is first shown: that activation is taken
    // here, so that the window's deactivation keeps its commands' states like any later one.
    if (sub->mdiArea()->activeSubWindow() == sub && !FActive)
        FormActivate();
}

bool TCustomMDIForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget() && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized() && !sub->isMinimized())
            FFrameGeometry = sub->geometry();
    return QWidget::eventFilter(watched, e);
}

QRect TCustomMDIForm::FrameGeometry() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub->geometry();
    return FFrameGeometry.isValid() ? FFrameGeometry : geometry();
}

QObject* TCustomMDIForm::ActionListObject() const
{
    if (QObject* o = findChild<QObject*>(QStringLiteral("ctActionManager")))
        return o;
    return findChild<QObject*>(QStringLiteral("ActionList1"));
}

QList<QAction*> TCustomMDIForm::StateActions() const
{
    QObject* list = ActionListObject();
    return list ? list->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly) : QList<QAction*>();
}

void TCustomMDIForm::RenameWindow(const QString& windowName)
{
    if (windowName.trimmed().isEmpty() || windowName == objectName())
        return;
    TAppConsoleForm* main = AppConsoleForm();
    if (main)
        main->RemoveWindowTab(objectName());
    setObjectName(windowName);
    if (main) {
        main->AddWindowTab(windowName, windowTitle(), ImageIndex);
        if (FActive)
            main->ActivateWindowTab(windowName);
    }
}

void TCustomMDIForm::FormActivate()
{
    FActive = true;
    if (TAppConsoleForm* main = AppConsoleForm()) {
        main->ActivateWindowTab(objectName());
        QObject* manager = findChild<QObject*>(QStringLiteral("ctActionManager"));
        QMenuBar* bar = manager ? ctActionMainMenuBar : nullptr;
        if (bar && !bar->actions().isEmpty() && bar->actions().first()->menu())
            main->UpdateMainMenuBar(bar->actions().first()->menu()->actions(), true);
        else
            main->UpdateMainMenuBar({}, false);
    }
    QueueWindowStateMessage(this, true, false);
}

void TCustomMDIForm::FormDeactivate()
{
    FActive = false;
    QueueWindowStateMessage(this, false, false);
}

bool TCustomMDIForm::event(QEvent* e)
{
    if (e->type() == TWindowStateEvent::EventType) {
        WMWindowState(static_cast<TWindowStateEvent*>(e)->Code);
        return true;
    }
    return QWidget::event(e);
}

void TCustomMDIForm::WMWindowState(int code)
{
    if (gWindowStateRunning)
        return;
    gWindowStateRunning = true;
    QPointer<TCustomMDIForm> self(this);
    try {
        const bool active = code == 1 || code == 11 || code == 101 || code == 111;
        const bool busy = code == 10 || code == 11 || code == 110 || code == 111;
        const bool locked = code == 100 || code == 101 || code == 110 || code == 111;
        if (busy)
            CanClose = active;
        QPointer<QObject> list = ActionListObject();
        if (list) {
            for (int i = 0;; ++i) {
                QCoreApplication::processEvents();
                if (!self || !list) {
                    // The list went while messages were processed: the entry stays for the deliverer.
                    gWindowStateRunning = false;
                    return;
                }
                const QList<QAction*> actions = list->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
                if (i >= actions.size())
                    break;
                QAction* a = actions[i];
                if (!active) {
                    if (!locked)
                        a->setProperty("Tag", a->isEnabled() ? 2 : 1);
                    a->setEnabled(false);
                } else if (!locked) {
                    const int tag = a->property("Tag").toInt();
                    if (tag != 0)
                        a->setEnabled(tag - 1 != 0);
                }
            }
        }
        WindowServices()->RemoveWindowStateEntry(this, code);
    } catch (...) {
        gWindowStateRunning = false;
        throw;
    }
    gWindowStateRunning = false;
}

bool TCustomMDIForm::FormCloseQuery()
{
    const bool answer = CanClose && !IsWriteProcess;
    if (answer && WindowServices()->ClosingWindows() && ctPanelBottom->isVisible())
        ctPanelBottom->setFocus();
    return answer;
}

void TCustomMDIForm::closeEvent(QCloseEvent* e)
{
    // Choices opened from this window still wait (their code runs on in this window's frames
    // when they end): their windows close first, this window after them.
    if (TReferenceCustom::ChoicesWaitFor(this)) {
        TReferenceCustom::CloseAfterChoices(this);
        e->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // A window outside the main window's area (no main window yet) is out of the queue's reach.
    if (WindowServices()->ClosingWindows() || !qobject_cast<QMdiSubWindow*>(parentWidget())) {
        RemoveWindowTab();
        if (TAppConsoleForm* main = AppConsoleForm())
            main->UpdateMainMenuBar({}, false);
        e->accept();
        return;
    }
    // Closing goes through the console's queue, with every window whose name contains ours.
    WindowServices()->CloseWindows(objectName());
    e->ignore();
}

void TCustomMDIForm::ApplicationEvents1Idle()
{
    IsWriteProcess = false;
    SetLastWindowMaximized(IsMaximized());
}

void TCustomMDIForm::ApplicationEvents1Exception(const QObject* sender)
{
    TErrorLog::Instance().NoteExceptionSource(sender, this);
}

void TCustomMDIForm::RemoveWindowTab()
{
    if (TAppConsoleForm* main = AppConsoleForm())
        main->RemoveWindowTab(objectName());
}

void TCustomMDIForm::ArrangeToolBars()
{
    // The bars of a designed action manager, or bars filled with commands by the window's code.
    const QList<QWidget*> controls = ControlBar1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const bool filled = std::any_of(controls.begin(), controls.end(), [](QWidget* c) {
        auto* bar = qobject_cast<QToolBar*>(c);
        return bar && !bar->actions().isEmpty();
    });
    if (!findChild<QObject*>(QStringLiteral("ctActionManager")) && !filled)
        return;
    const int h = kIconSize;
    // Each row is as tall as its tallest bar (a bar lower than its buttons cuts them); the rows
    // lie one below the other and the panel holds them all.
    QSize rows(0, 0);
    auto layRow = [&](auto inRow) {
        QList<QWidget*> row;
        QList<int> lefts;
        for (QWidget* c : controls) {
            if (!c->isVisibleTo(ControlBar1) || !inRow(c->y()))
                continue;
            if (lefts.contains(c->x()))
                continue;   // same left edge as one taken before: not moved
            lefts << c->x();
            row << c;
        }
        if (row.isEmpty())
            return;
        std::stable_sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        int height = h + 10;
        for (QWidget* c : row)
            if (auto* bar = qobject_cast<QToolBar*>(c)) {
                bar->setIconSize(QSize(h, h));
                height = std::max(height, bar->sizeHint().height());
            }
        const int top = rows.height();
        int pos = 0;
        for (QWidget* c : row) {
            if (auto* bar = qobject_cast<QToolBar*>(c)) {
                // The bar's width holds all its buttons with its margins and spacing: a narrower
                // bar would hide its last commands behind its extension button.
                c->resize(bar->sizeHint().width(), height);
            } else {
                if (auto* combo = qobject_cast<QComboBox*>(c))
                    combo->setMinimumHeight(h + 4);
                c->resize(c->width(), h + 10);
            }
            c->move(pos, top + (height - c->height()) / 2);
            rows.setWidth(std::max(rows.width(), c->x() + c->width()));
            pos = c->x() + c->width() + 12;
        }
        rows.setHeight(top + height);
    };
    layRow([h](int top) { return top < h + 10; });
    layRow([h](int top) { return top > h + 10; });
    ControlBar1->setMinimumHeight(std::max(24 + 2, rows.height()));
    static_cast<TToolBarsPanel*>(ControlBar1)->Rows = rows;
    ControlBar1->updateGeometry();
}

void TCustomMDIForm::AutoFitGridColumns()
{
    auto* grid = findChild<TDnDBGrid*>(QStringLiteral("ctDBGrid"));
    if (!grid || !grid->DataSet() || !grid->DataSet()->Active())
        return;
    cds::ClientDataSet* set = grid->DataSet();
    set->DisableControls();
    const cds::Bookmark mark = set->GetBookmark();
    const int n = grid->ColumnCount();
    if (!set->IsEmpty())
        for (int i = 1; i <= n; ++i)
            grid->SetColumnWidth(i, grid->TextWidth(grid->ColumnTitle(i)) + 10);
    for (set->First(); !set->Eof(); set->Next())
        for (int i = 1; i <= n; ++i) {
            cds::Field* f = grid->FieldOfIndex(i);
            if (!f)
                continue;
            const int w = grid->TextWidth(f->DisplayText()) + 10 + (f->DataType() == cds::FieldType::Float ? 17 : 0);
            if (grid->ColumnWidth(i) < w)
                grid->SetColumnWidth(i, w);
        }
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    set->EnableControls();
}

// A window not shown yet has not laid out its body: its view places the body only when shown.
// The body takes now the room the window's size gives it, as it will when shown, so that the
// window is fitted to what it will show (a body measured at its unplaced size made the window
// a strip of a few rows). A body the window's code has sized stays as it is.
void TCustomMDIForm::LayOutHiddenBody()
{
    if (isVisible() || ctPanelMain->testAttribute(Qt::WA_Resized))
        return;
    if (layout())
        layout()->activate();
    auto* view = findChild<QScrollArea*>(QStringLiteral("ctScrollBoxMain"), Qt::FindDirectChildrenOnly);
    if (!view || view->widget() != ctPanelMain)
        return;
    ctPanelMain->resize(view->size().expandedTo(ctPanelMain->minimumSizeHint()));
    ctPanelMain->setAttribute(Qt::WA_Resized, false);
    if (ctPanelMain->layout())
        ctPanelMain->layout()->activate();
}

void TCustomMDIForm::FitToPageControl()
{
    QWidget* page = findChild<QWidget*>(QStringLiteral("ctPageControl"));
    if (!page || IsMaximized())
        return;
    LayOutHiddenBody();
    int height = ctPanelMain->height() + page->height() + ctPanelBottom->height();
    if (ctActionMainMenuBar->isVisibleTo(this))
        height += ctActionMainMenuBar->height();
    if (ControlBar1->isVisibleTo(this))
        height += ControlBar1->height();
    int width = page->width() + 10;
    QWidget* frame = FrameWidget();
    const QSize area = UsableArea();
    if (area.height() < std::abs(frame->y()) + height) {
        frame->move(frame->x(), 0);
        height = area.height();
    }
    if (area.width() < std::abs(frame->x()) + width) {
        frame->move(0, frame->y());
        width = area.width();
    }
    frame->resize(width, height);
}

void TCustomMDIForm::FitToMainPanel()
{
    if (IsMaximized())
        return;
    LayOutHiddenBody();
    int height = ctPanelMain->height() + ctPanelBottom->height();
    if (ctActionMainMenuBar->isVisibleTo(this))
        height += ctActionMainMenuBar->height();
    if (ControlBar1->isVisibleTo(this))
        height += ControlBar1->height();
    int width = ctPanelMain->width();
    if (!property("IsReportParameterForm").toBool())
        width = std::max(width, 500);
    for (const char* name : {"ctPanelFilter", "ctPanelHelp", "ctPanelCoP", "ctPanelCDSFilter", "ctPanelVNOFilter", "ctPanelEntries"})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name)); w && w->isVisibleTo(this))
            width += w->width();
    QWidget* frame = FrameWidget();
    const QSize area = UsableArea();
    if (area.height() < std::abs(frame->y()) + height) {
        frame->move(frame->x(), 0);
        height = area.height();
    }
    if (area.width() < width + std::abs(frame->x()) + 10) {
        frame->move(0, frame->y());
        width = area.width();
    } else {
        width += 10;
    }
    frame->resize(width, height);
}

// ---------------------------------------------------------------------------------------------
// Saved layouts

bool TCustomMDIForm::LoadFormSettings(const QString& name)
{
    using namespace FormLayout;
    const QString key = name.isEmpty() ? SaveFormName : name;
    cds::ClientDataSet* table = FormSettingsTable();
    bool found = false;
    if (table && table->Active())
        found = table->Locate(QStringLiteral("FORMNAME_"), {cds::Value(key)});
    QWidget* frame = FrameWidget();
    auto place = [this, frame](const QStringList& items) {
        QRect r = frame->geometry();
        if (auto v = IntItem(items, QStringLiteral("Top")))
            r.moveTop(*v);
        if (auto v = IntItem(items, QStringLiteral("Left")))
            r.moveLeft(*v);
        if (auto v = IntItem(items, QStringLiteral("Height")))
            r.setHeight(*v);
        if (auto v = IntItem(items, QStringLiteral("Width")))
            r.setWidth(*v);
        const QSize area = UsableArea();
        frame->setGeometry(FitRect(r, area.height(), area.width()));
        if (LastWindowMaximized())
            frame->showMaximized();
        for (const TExtraItem& extra : ExtraItems(Tag(), findChild<QWidget*>(QStringLiteral("ctGroupBoxTSR")) != nullptr))
            if (auto v = IntItem(items, extra.Item))
                if (QWidget* w = findChild<QWidget*>(extra.Component))
                    w->resize(*v, w->height());
    };
    if (found) {
        if (!table->FieldByName(u"FORMPOSITION_")->IsNull())
            place(ParseItems(table->FieldByName(u"FORMPOSITION_")->AsString()));
    } else {
        place({QStringLiteral("Top=10"), QStringLiteral("Left=10")});
    }
    auto columnText = [table, found](const QString& column) -> std::pair<bool, QString> {
        if (!found)
            return {false, {}};
        cds::Field* f = table->FindField(column);
        if (!f || f->IsNull())
            return {false, {}};
        return {true, f->AsString()};
    };
    struct TGridSpec { const char* Grid; const char* Column; bool NeedsSource; };
    for (const TGridSpec& g : {TGridSpec{"ctDBGridOther", "FORMCOLOTHER_", false}, TGridSpec{"ctDBGridOtherDop", "FORMCOLOTHERDOP_", true},
                               TGridSpec{"ctDBGridOtherDp", "FORMCOLOTHERDP_", true}, TGridSpec{"ctDBGrid", "FORMCOLUMNS_", false}}) {
        auto* grid = findChild<TDnDBGrid*>(QString::fromLatin1(g.Grid));
        if (!grid || (g.NeedsSource && !grid->DataSet()))
            continue;
        if (QLatin1String(g.Grid) == QLatin1String("ctDBGrid") && Tag() == 4)
            continue;
        const auto [saved, text] = columnText(QString::fromLatin1(g.Column));
        LoadGridColumns(grid, QString::fromLatin1(g.Column), saved, text);
    }
    return found;
}

void TCustomMDIForm::LoadGridColumns(TDnDBGrid* grid, const QString& column, bool saved, const QString& savedText)
{
    grid->ClearColumns();
    grid->SetMarkerWidth(kIconSize + 4);
    QString text = savedText;
    if (!saved) {
        text.clear();
        if (grid->DataSet())
            if (auto* owner = qobject_cast<TDnDataSet*>(grid->DataSet()->parent()))
                text = owner->DefaultColumnsText();
        if (text.isEmpty() && Tag() == 1 && column == QLatin1String("FORMCOLUMNS_")) {
            grid->AddColumn(QStringLiteral("CODE_"), 0);
            grid->AddColumn(QStringLiteral("DESCR_"), 0);
            grid->FitColumnsToContent();
            return;
        }
    }
    const bool interbase = DnDataContext() && DnDataContext()->DatabaseKind() == QLatin1String("INTERBASE");
    for (const FormLayout::TColumnItem& c : FormLayout::ParseColumns(text, interbase)) {
        // The default layout shows only the columns the dictionary gives a caption; a column of
        // the user's own layout is shown whatever its caption.
        if (!saved && grid->DataSet() && !TDnDBGrid::HasCaption(grid->DataSet()->FindField(c.Field)))
            continue;
        if (!grid->AddColumn(c.Field, c.Width))
            continue;
        if (c.Field.startsWith(QLatin1String("IDCODE_"), Qt::CaseInsensitive) ||
            c.Field.startsWith(QLatin1String("IDDESCR_"), Qt::CaseInsensitive))
            grid->SetEllipsisField(c.Field, true);
    }
    // A stored layout keeps the widths it gives; its other columns are fitted to the rows as a
    // default layout's are (a list first opened empty would otherwise keep its titles' widths).
    grid->FitColumnsToContent();
    if (saved) {
        if (grid->HasGivenWidths())
            grid->KeepColumnWidths();
        return;
    }
    if (column == QLatin1String("FORMCOLUMNS_"))
        IsDoResizeGrid = true;
}

void TCustomMDIForm::SaveFormSettings(const QString& name)
{
    using namespace FormLayout;
    const QString key = name.isEmpty() ? SaveFormName : name;
    cds::ClientDataSet* table = FormSettingsTable();
    if (!table || !table->Active() || key.isEmpty())
        return;
    if (!table->Locate(QStringLiteral("FORMNAME_"), {cds::Value(key)})) {
        table->Append();
        table->FieldByName(u"FORMNAME_")->SetValue(CutToWidth(key, table->FieldByName(u"FORMNAME_")->Size()));
        table->Post();
    }
    QStringList items;
    cds::Field* position = table->FieldByName(u"FORMPOSITION_");
    const QStringList stored = position->IsNull() ? QStringList() : ParseItems(position->AsString());
    const QRect r = FrameGeometry();
    if (IsMaximized() && !position->IsNull()) {
        for (const char* n : {"Top", "Left", "Height", "Width"})
            items << QString::fromLatin1(n) + QLatin1Char('=') + ItemValue(stored, QString::fromLatin1(n)).value_or(QString());
    } else {
        items << QStringLiteral("Top=%1").arg(r.top()) << QStringLiteral("Left=%1").arg(r.left())
              << QStringLiteral("Height=%1").arg(r.height()) << QStringLiteral("Width=%1").arg(r.width());
    }
    for (const TExtraItem& extra : ExtraItems(Tag(), findChild<QWidget*>(QStringLiteral("ctGroupBoxTSR")) != nullptr))
        if (QWidget* w = findChild<QWidget*>(extra.Component))
            items << extra.Item + QLatin1Char('=') + QString::number(w->width());
    table->Edit();
    position->SetValue(CutToWidth(JoinItems(items), position->Size()));
    table->Post();
    if (Tag() == 4)
        return;
    struct TGridSpec { const char* Grid; const char* Column; };
    for (const TGridSpec& g : {TGridSpec{"ctDBGrid", "FORMCOLUMNS_"}, TGridSpec{"ctDBGridOther", "FORMCOLOTHER_"},
                               TGridSpec{"ctDBGridOtherDop", "FORMCOLOTHERDOP_"}, TGridSpec{"ctDBGridOtherDp", "FORMCOLOTHERDP_"}}) {
        auto* grid = findChild<TDnDBGrid*>(QString::fromLatin1(g.Grid));
        cds::Field* f = table->FindField(QString::fromLatin1(g.Column));
        if (!grid || !f)
            continue;
        QList<TColumnItem> columns;
        // A width the program fitted is stored as none, to be fitted again to the rows then shown.
        for (const TGridColumn& c : grid->Columns())
            columns << TColumnItem{c.FieldName, grid->HasGivenWidth(c.FieldName) ? c.Width : 0};
        if (columns.isEmpty())
            continue;   // a grid with the marker column only keeps the old text
        table->Edit();
        f->SetValue(CutToWidth(JoinColumns(columns), f->Size()));
        table->Post();
    }
}

// ---------------------------------------------------------------------------------------------
// Document windows

QAction* TCustomMDIForm::AddWindowAction(QObject* parent, const char* name, const QString& caption,
                                         const QString& shortcut, const char* icon)
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    if (icon && *icon) {
        const QPixmap p = LoadGraphicsImage(QString::fromLatin1(icon), true);
        if (!p.isNull())
            action->setIcon(QIcon(p));
    }
    addAction(action);
    return action;
}

bool TCustomMDIForm::AskToSaveChanges(bool changed, const std::function<bool()>& save)
{
    const bool requested = WindowServices()->ClosingWindows() || !qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!requested || !changed)
        return true;
    const int answer = AskSaveChanges(windowTitle());
    if (answer == IDYES)
        return save();
    if (answer == IDCANCEL) {
        WindowServices()->CloseRefused();
        return false;
    }
    return true;
}

void TCustomMDIForm::ShowSaveFailure(const QString& path, const QString& reason)
{
    ShowMessageBox(QStringLiteral("Не удалось сохранить файл ") + QDir::toNativeSeparators(path) + QStringLiteral(":\n") + reason,
                   QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}
