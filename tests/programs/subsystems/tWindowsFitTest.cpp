// Every window fits the screen of a small notebook, 1366x768, the main window maximised as it
// opens: each window the main menu opens, a new document of every kind entered from the journal
// of documents, the card of each register and of every book show no control outside what the
// user sees, no label, button or check box narrower than its text and no two controls over one
// another; a book's card at its default size fits the area; a document form shows "Записать",
// "Провести" and "Закрыть" without scrolling; a register card opens showing its fields; and a
// document entered from a maximised journal comes to the front.
//
// The tests run on that screen: WindowsFit.OnASmallScreen runs the suite WindowsFitOnScreen in a
// program of its own whose screen is 1366x768 (elsewhere that suite is skipped).

#include "tDemoProgram.h"
#include "tMenuWalker.h"
#include "tScreenRun.h"
#include "tWindowsFit.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "programs/demo/uDemoBook.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mdi/uCustomMDIForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/elementforms/uCustomElementRefForm.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/references/uReferenceForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <tuple>

namespace tWindowsFitTest {

using tDemoProgram::TDemoProgram;

// Questions answered "no" and dialogs rejected while the test drives the windows; the messages
// shown are kept.
class TQuiet
{
public:
    TQuiet()
        : FBoxes(SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
              Messages << r.Text;
              const int buttons = r.CallerFlags & MB_BUTTONMASK;
              return int(buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDCANCEL);
          }))
        , FRunner(SetModalRunner([](QDialog&) { return int(QDialog::Rejected); }))
    {
    }
    ~TQuiet()
    {
        SetModalRunner(FRunner);
        SetMessageBoxPresenter(FBoxes);
    }
    QStringList Messages;

private:
    TMessageBoxPresenter FBoxes;
    TModalRunner FRunner;
};

void Settle()
{
    tMenuWalker::Settle(80);
}

// Every window closed, its changes dropped ("no" to each question); a window that then asks
// whether to close at all (the fixed asset's card without its accounts) closes on "yes".
void CloseEverything(TAppConsoleForm& window)
{
    {
        TQuiet quiet;
        tMenuWalker::CloseAll(window, {});
    }
    if (window.ctMdiArea->subWindowList().isEmpty())
        return;
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([](const TMessageBoxRequest&) { return int(IDYES); });
    tMenuWalker::CloseAll(window, {});
    SetMessageBoxPresenter(previous);
}

// The main menu's entry of a command ("mi" + the command's name).
QAction* MenuEntry(TAppConsoleForm& window, const QString& command)
{
    for (QAction* a : window.ctActionMainMenuBar->findChildren<QAction*>())
        if (a->objectName() == QStringLiteral("mi") + command)
            return a;
    for (QMenu* menu : window.ctActionMainMenuBar->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->objectName() == QStringLiteral("mi") + command)
                return a;
    return nullptr;
}

// The window of the MDI area that is not among those before (the newest one), once it has
// opened; none when nothing opens. Every caller has let the event loop settle after the command,
// so the windows' short timers have run: a window still to come is one an event still to be
// delivered opens, and once the loop is idle, none opens (a command of a kind or book without a
// form of its own no longer costs the whole second).
QWidget* NewWindow(QMdiArea* area, const QList<QMdiSubWindow*>& before)
{
    const auto opened = [area, &before]() -> QWidget* {
        for (QMdiSubWindow* sub : area->subWindowList())
            if (!before.contains(sub))
                return sub->widget();
        return nullptr;
    };
    tMenuWalker::Settle(1000, [&opened] { return opened() != nullptr; });
    return opened();
}

// The window a menu command opens.
QWidget* OpenFromMenu(TAppConsoleForm& window, const QString& command)
{
    QAction* entry = MenuEntry(window, command);
    if (!entry)
        return nullptr;
    const QList<QMdiSubWindow*> before = window.ctMdiArea->subWindowList();
    entry->trigger();
    Settle();
    return NewWindow(window.ctMdiArea, before);
}

QAction* Command(QWidget* window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

QMdiSubWindow* FrameOf(QWidget* window)
{
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

// A new document of the kind at that index of the journal's list of kinds, entered as the user
// enters it: the kind chosen, then "Новый документ"; none when no form opens for it.
QWidget* NewDocument(TAppConsoleForm& window, QWidget* journal, QComboBox* kinds, int kind)
{
    kinds->setCurrentIndex(kind);
    emit kinds->activated(kind);
    Settle();
    const QList<QMdiSubWindow*> before = window.ctMdiArea->subWindowList();
    QAction* add = Command(journal, "cmdAddElement");
    if (!add)
        return nullptr;
    // (a disabled command does nothing: the kind would pass for one without a form)
    EXPECT_TRUE(add->isEnabled()) << "\"Новый документ\" is disabled for " << kinds->itemText(kind).toStdString();
    add->trigger();
    Settle();
    return NewWindow(window.ctMdiArea, before);
}

// The least room a row of a card's page can take: a field with its label as it is; a framed
// group of fields no lower than its tallest row and no narrower than its widest, as if its rows
// were put in any number of columns.
struct TLeastRow
{
    int Height = 0, Width = 0;
};

void LeastRows(const QLayout* layout, QList<TLeastRow>& rows);

TLeastRow LeastOfGroup(const QGroupBox* box)
{
    QList<TLeastRow> inner;
    if (box->layout())
        LeastRows(box->layout(), inner);
    if (inner.isEmpty())
        return {box->sizeHint().height(), box->sizeHint().width()};
    TLeastRow least;
    for (const TLeastRow& r : inner)
        least = {std::max(least.Height, r.Height), std::max(least.Width, r.Width)};
    // its frame and title around the rows
    const QMargins frame = box->contentsMargins() + box->layout()->contentsMargins();
    return {least.Height + frame.top() + frame.bottom() + box->fontMetrics().height(), least.Width + frame.left() + frame.right()};
}

void LeastRows(const QLayout* layout, QList<TLeastRow>& rows)
{
    if (const auto* form = qobject_cast<const QFormLayout*>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            if (!field)
                field = form->itemAt(row, QFormLayout::SpanningRole);
            if (!field || field->isEmpty())
                continue;
            if (field->layout() && !label) {
                LeastRows(field->layout(), rows);
                continue;
            }
            const auto* box = qobject_cast<const QGroupBox*>(field->widget());
            TLeastRow least = box && !label ? LeastOfGroup(box) : TLeastRow{field->sizeHint().height(), field->sizeHint().width()};
            if (label && !label->isEmpty()) {
                least.Height = std::max(least.Height, label->sizeHint().height());
                least.Width += label->sizeHint().width() + std::max(0, form->horizontalSpacing());
            }
            least.Height += std::max(0, form->verticalSpacing());
            rows << least;
        }
    } else if (layout) {
        for (int i = 0; i < layout->count(); ++i)
            if (QLayout* inner = layout->itemAt(i)->layout())
                LeastRows(inner, rows);
    }
}

// Whether the rows, kept in their order, can be put in columns side by side within the size, at
// the least room each row takes.
bool RowsCanFit(const QList<TLeastRow>& rows, const QSize& size)
{
    const int columnSpacing = 12;
    // least[j]: the least width the first j rows take in columns no taller than the height
    const int none = std::numeric_limits<int>::max() / 2;
    QList<int> least(rows.size() + 1, none);
    least[0] = -columnSpacing;
    for (int j = 1; j <= rows.size(); ++j) {
        int height = 0, width = 0;
        for (int i = j - 1; i >= 0; --i) {
            height += rows[i].Height;
            width = std::max(width, rows[i].Width);
            if (height > size.height())
                break;
            if (least[i] < none)
                least[j] = std::min(least[j], least[i] + columnSpacing + width);
        }
    }
    return least[rows.size()] <= size.width();
}

class WindowsFitOnScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!tScreenRun::OnTheScreen())
            return;
        Program = std::make_unique<TDemoProgram>();
        if (TAppConsoleForm* window = Program->Window()) {
            window->show();
            Settle();
        }
    }
    static void TearDownTestSuite() { Program.reset(); }
    void SetUp() override
    {
        if (!tScreenRun::OnTheScreen())
            GTEST_SKIP() << "runs on a 1366x768 screen, started by WindowsFit.OnASmallScreen";
        ASSERT_TRUE(Program && Program->Window()) << (Program ? Program->StartErrors.join(QLatin1Char('\n')).toStdString() : "");
        Window = Program->Window();
        ASSERT_TRUE(Window->isMaximized());
        // Each test starts from the main window as the program opens it: a walk of the menu runs
        // "Монитор" too, which hides (or shows again) the monitor panel below the area.
        if (!Window->ctPanelMessages->isVisibleTo(Window)) {
            Window->SetMonitorVisible(true);
            Settle();
        }
    }
    void TearDown() override
    {
        if (Window)
            CloseEverything(*Window);
    }
    static std::unique_ptr<TDemoProgram> Program;
    TAppConsoleForm* Window = nullptr;
};

std::unique_ptr<TDemoProgram> WindowsFitOnScreen::Program;

TEST(WindowsFit, OnASmallScreen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(tScreenRun::RunOnScreen(dir.path(), QStringLiteral("WindowsFitOnScreen.*"), 900000));
}

TEST_F(WindowsFitOnScreen, EveryWindowTheMenuOpensShowsItsControlsWhole)
{
    QStringList misfits;
    tMenuWalker::WalkMenu(*Window, [&misfits](const QString& path, QWidget* opened) {
        for (const QString& m : tWindowsFit::Misfits(opened))
            misfits << path + QStringLiteral(": ") + m;
    });
    EXPECT_TRUE(misfits.isEmpty()) << "cut or out of sight at 1366x768:\n" << misfits.join(QLatin1Char('\n')).toStdString();
}

// A new document of every kind the journal of documents offers, entered as the user enters it:
// the kind chosen in the journal's list of kinds, then "Новый документ"; each of its pages is
// opened by its tab and checked in turn.
TEST_F(WindowsFitOnScreen, ANewDocumentOfEveryKindShowsItsButtonsAndControlsWhole)
{
    QWidget* journal = OpenFromMenu(*Window, QStringLiteral("cmdJurDoc0000"));
    ASSERT_TRUE(journal);
    auto* kinds = journal->findChild<QComboBox*>(QStringLiteral("ctComboBoxDoc"));
    ASSERT_TRUE(kinds);
    QStringList misfits;
    QStringList opened;
    for (int i = 0; i < kinds->count(); ++i) {
        if (kinds->itemData(i).toInt() <= 0)
            continue;
        const QString kind = kinds->itemText(i);
        TQuiet quiet;
        ASSERT_TRUE(Command(journal, "cmdAddElement"));
        QWidget* form = NewDocument(*Window, journal, kinds, i);
        if (!form)
            continue;   // a kind without a form in the factory's table, or whose form is not installed
        opened << kind;
        for (const char* name : {"ctBitBtnOK", "ctBitBtnPost", "ctBitBtnCancel"}) {
            auto* button = form->findChild<QPushButton*>(QString::fromLatin1(name));
            // (a form that hides one of them on purpose, as the received statements hide "Провести")
            if (!button || (!button->isHidden() && !tWindowsFit::SeenWhole(button, form)))
                misfits << kind + QStringLiteral(": ") + QString::fromLatin1(name)
                               + QStringLiteral(" is not seen without scrolling");
        }
        for (const QString& m : tWindowsFit::Misfits(form))
            misfits << kind + QStringLiteral(": ") + m;
        // Every other page of the form, opened by a click on its tab.
        if (auto* pages = form->findChild<QTabWidget*>(QStringLiteral("ctPageControl"))) {
            QTabBar* tabs = pages->tabBar();
            for (int page = 1; page < pages->count(); ++page) {
                if (!pages->isTabVisible(page))
                    continue;
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
                Settle();
                if (pages->currentIndex() != page)
                    misfits << kind + QStringLiteral(": the page \"") + pages->tabText(page) + QStringLiteral("\" does not open");
                for (const QString& m : tWindowsFit::Misfits(form))
                    misfits << kind + QStringLiteral(" \"") + pages->tabText(page) + QStringLiteral("\": ") + m;
            }
        }
        FrameOf(form)->close();
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_TRUE(misfits.isEmpty()) << "new documents at 1366x768:\n" << misfits.join(QLatin1Char('\n')).toStdString();
}

// The card of a new element of a book or of a register's row, opened as it opens by default
// ("Новый элемент" in the book's window, "Изменить" on the register's row): as large as its fields ask for where
// the area has room, every field seen at once when they fit the area, and its buttons in sight.
TEST_F(WindowsFitOnScreen, ACardOpensShowingItsFields)
{
    QStringList misfits;
    int cards = 0;
    for (const char* command : {"cmdRunDir0501", "cmdRunDir0201", "cmdRunDir0101", "cmdRunDir0401", "cmdAccount",
                                "cmdRegisterRestsNomenclature", "cmdRegisterRestsMaterials", "cmdRegisterRestsOS"}) {
        SCOPED_TRACE(command);
        TQuiet quiet;
        QWidget* list = OpenFromMenu(*Window, QString::fromLatin1(command));
        ASSERT_TRUE(list);
        auto* grid = list->findChild<QAbstractItemView*>(QStringLiteral("ctDBGrid"));
        ASSERT_TRUE(grid);
        const bool registerRows = QByteArray(command).startsWith("cmdRegister");
        if (registerRows && (!grid->model() || grid->model()->rowCount() == 0)) {
            tMenuWalker::CloseAll(*Window, {});
            continue;   // no cards in this register yet
        }
        grid->setFocus();
        if (registerRows)
            grid->setCurrentIndex(grid->model()->index(0, 0));
        Settle();
        const QList<QMdiSubWindow*> before = Window->ctMdiArea->subWindowList();
        // Insert in a book, F4 on a register's row: their commands
        QAction* open = Command(list, registerRows ? "cmdEdit" : "cmdAddElement");
        ASSERT_TRUE(open);
        open->trigger();
        Settle();
        QWidget* card = NewWindow(Window->ctMdiArea, before);
        if (!card) {
            misfits << QString::fromLatin1(command) + QStringLiteral(": no card opened ") + quiet.Messages.join(QLatin1Char(' '));
            tMenuWalker::CloseAll(*Window, {});
            continue;
        }
        ++cards;
        // As large as its fields ask for, as far as the area has room; where the area is lower
        // than the fields, they scroll above the buttons.
        const QSize room = Window->ctMdiArea->viewport()->size();
        QMdiSubWindow* frame = FrameOf(card);
        const QSize wanted = frame->sizeHint().boundedTo(room);
        if (frame->width() < wanted.width() || frame->height() < wanted.height())
            misfits << QString::fromLatin1(command) + QStringLiteral(": the card opens at %1x%2, its fields ask for %3x%4")
                                                          .arg(frame->width()).arg(frame->height())
                                                          .arg(wanted.width()).arg(wanted.height());
        const bool fits = frame->sizeHint().height() <= room.height() && frame->sizeHint().width() <= room.width();
        for (QLineEdit* field : card->findChildren<QLineEdit*>())
            if (fits && field->isVisibleTo(card) && !tWindowsFit::SeenWhole(field, card))
                misfits << QString::fromLatin1(command) + QStringLiteral(": the field ") + field->objectName()
                               + QStringLiteral(" is not seen");
        for (const char* name : {"ctBitBtnOK", "ctBitBtnCancel"})
            if (auto* button = card->findChild<QPushButton*>(QString::fromLatin1(name)); button && !tWindowsFit::SeenWhole(button, card))
                misfits << QString::fromLatin1(command) + QStringLiteral(": ") + QString::fromLatin1(name)
                               + QStringLiteral(" is not seen without scrolling");
        for (const QString& m : tWindowsFit::Misfits(card))
            misfits << QString::fromLatin1(command) + QStringLiteral(": ") + m;
        tMenuWalker::CloseAll(*Window, {});
    }
    EXPECT_GT(cards, 0);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
}

// The card of a new element of every book the menu opens ("Новый элемент" in the book's
// window): at its default size it fits the area (but for a card with one framed group taller
// than the area), its controls are whole and none lies over another.
TEST_F(WindowsFitOnScreen, TheCardOfEveryBookOpensWithinTheAreaShowingItsControlsWhole)
{
    QStringList misfits;
    int cards = 0;
    tMenuWalker::WalkMenu(*Window, [this, &misfits, &cards](const QString& path, QWidget* opened) {
        auto* book = qobject_cast<TReferenceForm*>(opened);
        if (!book || !book->cmdAddElement || !book->cmdAddElement->isEnabled())
            return;
        TQuiet quiet;
        const QList<QMdiSubWindow*> before = Window->ctMdiArea->subWindowList();
        book->cmdAddElement->trigger();
        Settle();
        auto* card = qobject_cast<TCustomElementRefForm*>(NewWindow(Window->ctMdiArea, before));
        if (!card)
            return;   // a book whose elements have no form of their own
        ++cards;
        const QString name = path + QStringLiteral(" ") + card->FormClass + QStringLiteral(": ");
        const QSize room = Window->ctMdiArea->viewport()->size();
        QMdiSubWindow* frame = FrameOf(card);
        const QSize wanted = frame->sizeHint();
        // A card whose tallest page cannot be brought within the area scrolls instead: its rows,
        // kept in their order, do not fit in columns side by side even at the least room each
        // takes (a framed group of fields as low as its tallest row).
        bool splittable = true;
        if (auto* pages = card->findChild<QTabWidget*>(QStringLiteral("ctPageControl"))) {
            QWidget* tallest = nullptr;
            int widest = 0;
            for (int i = 0; i < pages->count(); ++i) {
                if (!tallest || pages->widget(i)->sizeHint().height() > tallest->sizeHint().height())
                    tallest = pages->widget(i);
                widest = std::max(widest, pages->widget(i)->sizeHint().width());
            }
            QList<TLeastRow> rows;
            LeastRows(tallest->layout(), rows);
            // what the card takes around the rows of a page: its frame, tabs, buttons, margins
            const QMargins margins = tallest->layout() ? tallest->layout()->contentsMargins() : QMargins();
            const QSize around = wanted - QSize(widest, tallest->sizeHint().height())
                                 + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
            splittable = RowsCanFit(rows, room - around);
        }
        if ((splittable && wanted.height() > room.height()) || wanted.width() > room.width())
            misfits << name + QStringLiteral("at its default size %1x%2 it is larger than the area %3x%4")
                                  .arg(wanted.width()).arg(wanted.height()).arg(room.width()).arg(room.height());
        for (const QString& m : tWindowsFit::Misfits(card))
            misfits << name + m;
        frame->close();
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    EXPECT_GT(cards, 0);
    EXPECT_TRUE(misfits.isEmpty()) << "cards at 1366x768:\n" << misfits.join(QLatin1Char('\n')).toStdString();
}

// A document entered from a maximised journal is the window in front: by Insert with its kind
// chosen in the list of kinds the journal asks for, or with the kind chosen in the journal's own
// list of kinds before.
TEST_F(WindowsFitOnScreen, ADocumentEnteredFromAMaximisedJournalComesToTheFront)
{
    QWidget* journal = OpenFromMenu(*Window, QStringLiteral("cmdJurDoc0000"));
    ASSERT_TRUE(journal);
    FrameOf(journal)->showMaximized();
    Settle();
    auto* grid = journal->findChild<QAbstractItemView*>(QStringLiteral("ctDBGrid"));
    auto* kinds = journal->findChild<QComboBox*>(QStringLiteral("ctComboBoxDoc"));
    ASSERT_TRUE(grid && kinds);
    for (const bool askedForTheKind : {true, false}) {
        SCOPED_TRACE(askedForTheKind ? "the kind chosen in the list asked for" : "the kind chosen in the journal");
        TQuiet quiet;
        // The list of kinds is a real dialog: the user picks the goods receipt and chooses it.
        const TModalRunner previous = SetModalRunner([](QDialog& dialog) {
            QTimer::singleShot(50, &dialog, [&dialog] {
                auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ctListBox"));
                const QList<QListWidgetItem*> found =
                    list ? list->findItems(QStringLiteral("Поступление товаров"), Qt::MatchStartsWith) : QList<QListWidgetItem*>();
                if (!found.isEmpty())
                    list->setCurrentItem(found.first());
                if (auto* choose = dialog.findChild<QPushButton*>(QStringLiteral("ctBitBtnChoose")); choose && !found.isEmpty())
                    QTest::mouseClick(choose, Qt::LeftButton);
                else
                    dialog.reject();
            });
            return dialog.exec();
        });
        const int kind = askedForTheKind ? 0 : kinds->findText(QStringLiteral("Поступление товаров"), Qt::MatchStartsWith);
        ASSERT_GE(kind, 0);
        kinds->setCurrentIndex(kind);
        emit kinds->activated(kind);
        Settle();
        grid->setFocus();
        Settle();
        const QList<QMdiSubWindow*> before = Window->ctMdiArea->subWindowList();
        QTest::keyClick(grid, Qt::Key_Insert);
        tMenuWalker::Settle(200);
        SetModalRunner(previous);
        QWidget* document = NewWindow(Window->ctMdiArea, before);
        ASSERT_TRUE(document) << quiet.Messages.join(QLatin1Char(' ')).toStdString();
        QMdiSubWindow* frame = FrameOf(document);
        EXPECT_EQ(Window->ctMdiArea->activeSubWindow(), frame);
        EXPECT_TRUE(document->isVisible());
        EXPECT_EQ(Window->ctMdiArea->subWindowList(QMdiArea::StackingOrder).last(), frame);
        EXPECT_TRUE(frame->isMaximized());
        frame->close();
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Window->ctMdiArea->activeSubWindow(), FrameOf(journal));
    }
}

// The picture of the main window kept in the folder DN_FIT_SHOTS names, when it is set.
void Shoot(TAppConsoleForm& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("DN_FIT_SHOTS");
    if (folder.isEmpty())
        return;
    Settle();
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The card of a new element of the book a menu command opens ("Новый элемент").
QWidget* NewCard(TAppConsoleForm& window, const QString& command)
{
    auto* book = qobject_cast<TReferenceForm*>(OpenFromMenu(window, command));
    if (!book || !book->cmdAddElement)
        return nullptr;
    const QList<QMdiSubWindow*> before = window.ctMdiArea->subWindowList();
    book->cmdAddElement->trigger();
    Settle();
    return NewWindow(window.ctMdiArea, before);
}

// Two cards of many fields open within the area, every page whole, nothing to scroll: the fixed
// asset's (its depreciation in accounting and in tax accounting on a page of their own, each
// choice of methods in two columns) and the legal entity's, where the check box
// "Ср.скользящая без учета времени" of each method of cost stands right under its method, in the
// same column. DN_FIT_SHOTS=<folder> keeps a picture of each page (asset-card-1.png …,
// legal-entity-card-1.png …).
TEST_F(WindowsFitOnScreen, TheAssetAndLegalEntityCardsOpenWithinTheAreaWithEachOptionUnderItsChoice)
{
    struct TCase
    {
        const char* Command;
        const char* Shot;
        QList<std::pair<const char*, const char*>> Options;   // a check box and the choice it qualifies
    };
    const TCase cases[] = {
        {"cmdRunDir0102", "asset-card", {}},
        {"cmdRunDir0602", "legal-entity-card",
         {{"ctDBCheckBoxTMCNoTm", "ctDBRadioGroupMetodTMC"}, {"ctDBCheckBoxTovNoTm", "ctDBRadioGroupMetodTOV"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        TQuiet quiet;
        QWidget* card = NewCard(*Window, QString::fromLatin1(c.Command));
        ASSERT_TRUE(card);
        const QSize room = Window->ctMdiArea->viewport()->size();
        QMdiSubWindow* frame = FrameOf(card);
        EXPECT_LE(frame->sizeHint().height(), room.height());
        EXPECT_LE(frame->sizeHint().width(), room.width());
        auto* body = card->findChild<QScrollArea*>(QStringLiteral("ctScrollBoxMain"));
        auto* pages = card->findChild<QTabWidget*>(QStringLiteral("ctPageControl"));
        ASSERT_TRUE(body && pages);
        for (int page = 0; page < pages->count(); ++page) {
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
            Settle();
            const QString tab = pages->tabText(page);
            EXPECT_FALSE(body->verticalScrollBar()->isVisible())
                << tab.toStdString() << " scrolls: the card " << frame->width() << "x" << frame->height() << " in the area "
                << room.width() << "x" << room.height() << ", its body " << body->widget()->sizeHint().width() << "x"
                << body->widget()->sizeHint().height() << " in " << body->viewport()->width() << "x" << body->viewport()->height();
            for (const QString& m : tWindowsFit::Misfits(card))
                ADD_FAILURE() << tab.toStdString() << ": " << m.toStdString();
            Shoot(*Window, QStringLiteral("%1-%2").arg(QString::fromLatin1(c.Shot)).arg(page + 1));
        }
        for (const auto& [check, choice] : c.Options) {
            auto* box = card->findChild<QWidget*>(QString::fromLatin1(check));
            auto* group = card->findChild<QWidget*>(QString::fromLatin1(choice));
            ASSERT_TRUE(box && group) << check;
            pages->setCurrentWidget(group->parentWidget());
            Settle();
            const QPoint groupAt = group->mapTo(card, QPoint(0, 0));
            const QPoint boxAt = box->mapTo(card, QPoint(0, 0));
            EXPECT_EQ(boxAt.x(), groupAt.x()) << check << " is not in the column of " << choice;
            EXPECT_GT(boxAt.y(), groupAt.y() + group->height() - 1) << check;
            EXPECT_LT(boxAt.y(), groupAt.y() + group->height() + 2 * box->height()) << check << " is not right under " << choice;
        }
        CloseEverything(*Window);
        EXPECT_TRUE(Window->ctMdiArea->subWindowList().isEmpty());
    }
}

// A goods receipt entered from the journal of documents as its user enters it: the
// organisation, number, date and operation, the supplier with the contract, the warehouse and its storekeeper chosen, two goods found by
// their codes with their quantities and prices. On its "Таблица" page the grid shows both rows,
// every control is whole and "Записать", "Провести" and "Закрыть" are in sight.
// DN_FIT_SHOTS=<folder> keeps a picture (goods-receipt-two-rows.png).
TEST_F(WindowsFitOnScreen, AGoodsReceiptWithTwoRowsShowsThemWhole)
{
    // The demo organisation's books and quarter, which the fresh configuration lacks.
    if (TDemoBook::ConfigurationIsFresh()) {
        TDemoBook book(QStringLiteral(DN_SOURCE_DIR "/data/demo"));
        ASSERT_TRUE(book.Build()) << book.Error.toStdString();
    }
    QWidget* journal = OpenFromMenu(*Window, QStringLiteral("cmdJurDoc0000"));
    ASSERT_TRUE(journal);
    auto* kinds = journal->findChild<QComboBox*>(QStringLiteral("ctComboBoxDoc"));
    ASSERT_TRUE(kinds);
    const int kind = kinds->findText(QStringLiteral("Поступление товаров"), Qt::MatchStartsWith);
    ASSERT_GE(kind, 0);
    TQuiet quiet;
    auto* form = qobject_cast<TCustomDocumentForm*>(NewDocument(*Window, journal, kinds, kind));
    ASSERT_TRUE(form);
    // The form in front again after a choice, its commands followed.
    auto activate = [this, form] {
        Window->ctMdiArea->setActiveSubWindow(FrameOf(form));
        form->ApplicationEvents1Idle();
        Settle();
    };
    // The first element the frame's find box offers for the text typed into it.
    auto choose = [&activate, form](const char* frameName, const QString& text) {
        auto* frame = form->findChild<TRefChoiceFrame*>(QString::fromLatin1(frameName));
        ASSERT_TRUE(frame) << frameName;
        frame->ShowFindBox();
        frame->ctComboBoxFind->lineEdit()->clear();
        frame->ctComboBoxFind->lineEdit()->insert(text);
        ASSERT_GT(frame->ctComboBoxFind->count(), 0) << text.toStdString();
        emit frame->ctComboBoxFind->activated(0);
        activate();
    };
    auto type = [form](const char* name, const QString& text) {
        auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        edit->setText(text);
        edit->setModified(true);
        emit edit->editingFinished();
    };
    ASSERT_NO_FATAL_FAILURE(choose("ctRefChoiceFrameURL", QStringLiteral("Вектор-Трейд")));
    ASSERT_NO_FATAL_FAILURE(type("ctDBEditDocNum", QStringLiteral("ТС-97")));
    ASSERT_NO_FATAL_FAILURE(type("ctDBEditDocDate", QStringLiteral("24.03.2025")));
    QComboBox* operations = form->ctEnumChoiceFrameHOper->ctDBComboBox;
    const int operation = operations->findText(QStringLiteral("Поступление товаров от поставщика"));
    ASSERT_GE(operation, 0);
    operations->setCurrentIndex(operation);
    emit operations->activated(operation);
    activate();
    ASSERT_NO_FATAL_FAILURE(choose("ctRefChoiceFrameKAG", QStringLiteral("ТехСнаб")));
    ASSERT_NO_FATAL_FAILURE(choose("ctRefChoiceFrameDog", QStringLiteral("П-14/25")));
    ASSERT_NO_FATAL_FAILURE(choose("ctRefChoiceFrameSclad", QStringLiteral("Основной склад")));
    ASSERT_NO_FATAL_FAILURE(choose("ctRefChoiceFrameMOL", QStringLiteral("Кузнецова")));
    for (const auto& [code, quantity, price] : {std::tuple{"Т-001", "2", "15000"}, std::tuple{"Т-002", "3", "8400"}}) {
        form->ctPageControl->setCurrentIndex(form->GridPageIndex);
        activate();
        QAction* newRow = Command(form, "cmdAddElement");
        ASSERT_TRUE(newRow && newRow->isEnabled());
        newRow->trigger();
        Settle();
        ASSERT_NO_FATAL_FAILURE(choose("ctRefChoiceFrameNom", QString::fromUtf8(code)));
        ASSERT_NO_FATAL_FAILURE(type("ctDBEditCol", QString::fromLatin1(quantity)));
        ASSERT_NO_FATAL_FAILURE(type("ctDBEditSumEdPrihod", QString::fromLatin1(price)));
    }
    QTabBar* tabs = form->ctPageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(form->GridPageIndex).center());
    Settle();
    ASSERT_EQ(form->ctPageControl->currentIndex(), form->GridPageIndex);
    auto* rows = form->ctTabSheetGrid->findChild<QAbstractItemView*>(QStringLiteral("ctDBGrid"));
    ASSERT_TRUE(rows && rows->model());
    EXPECT_EQ(rows->model()->rowCount(), 2);
    for (const char* name : {"ctBitBtnOK", "ctBitBtnPost", "ctBitBtnCancel"}) {
        auto* button = form->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_TRUE(button && tWindowsFit::SeenWhole(button, form)) << name << " is not seen without scrolling";
    }
    for (const QString& m : tWindowsFit::Misfits(form))
        ADD_FAILURE() << m.toStdString();
    Shoot(*Window, QStringLiteral("goods-receipt-two-rows"));
    EXPECT_TRUE(quiet.Messages.isEmpty()) << quiet.Messages.join(QLatin1Char('\n')).toStdString();
}

// The journal of entries and the bookkeeping totals of the demo book, maximised as their user
// keeps them: each account column shows the account's code (the journal names the current entry's
// accounts beside its grid), no column is captioned "Код", and "Сумма" lies whole inside the grid.
// DN_FIT_SHOTS=<folder> keeps a picture of each (journal-of-entries.png, bookkeeping-totals.png).
TEST_F(WindowsFitOnScreen, TheJournalOfEntriesAndTheTotalsShowTheirAccountsByCode)
{
    if (TDemoBook::ConfigurationIsFresh()) {
        TDemoBook book(QStringLiteral(DN_SOURCE_DIR "/data/demo"));
        ASSERT_TRUE(book.Build()) << book.Error.toStdString();
    }
    // Each opened twice: the second time with the layout the first one left.
    for (const auto& [command, shot] : {std::pair{"cmdJournalEntries", "journal-of-entries"},
                                        std::pair{"cmdRegisterBItog", "bookkeeping-totals"},
                                        std::pair{"cmdJournalEntries", "journal-of-entries-again"},
                                        std::pair{"cmdRegisterBItog", "bookkeeping-totals-again"}}) {
        SCOPED_TRACE(shot);
        QWidget* list = OpenFromMenu(*Window, QString::fromLatin1(command));
        ASSERT_TRUE(list);
        FrameOf(list)->showMaximized();
        Settle();
        auto* grid = list->findChild<TDnDBGrid*>(QStringLiteral("ctDBGrid"));
        ASSERT_TRUE(grid && grid->Model());
        ASSERT_GT(grid->Model()->rowCount(), 0) << "the demo book has no rows here";
        const int row = std::max(0, grid->currentIndex().row());
        QHeaderView* header = grid->horizontalHeader();
        int accounts = 0;
        bool amount = false;
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            const cds::Field* field = grid->Model()->FieldOfColumn(logical);
            const QString title = grid->Model()->headerData(logical, Qt::Horizontal).toString();
            EXPECT_NE(title, QStringLiteral("Код"));
            const QString name = field ? field->FieldName().toUpper() : QString();
            if (name.startsWith(QStringLiteral("IDACC")) || name.contains(QStringLiteral("_IDACC"))) {
                const QString column = name.mid(name.indexOf(QStringLiteral("IDACC")));
                const cds::Field* id = grid->DataSet()->FindField(column);
                ASSERT_TRUE(id) << column.toStdString();
                const QString code = AccountCodeById(int(id->AsInteger())).trimmed();
                EXPECT_FALSE(code.isEmpty()) << column.toStdString();
                EXPECT_EQ(grid->Model()->index(row, logical).data().toString().trimmed(), code)
                    << title.toStdString() << " shows something else than the account's code";
                ++accounts;
            }
            const QModelIndex cell = grid->Model()->index(row, logical);
            EXPECT_GE(header->sectionSize(logical), grid->fontMetrics().horizontalAdvance(cell.data().toString()))
                << title.toStdString() << ": \"" << cell.data().toString().toStdString() << "\" is cut";
            if (name == QLatin1String("SUM_")) {
                amount = true;
                EXPECT_LE(header->sectionViewportPosition(logical) + header->sectionSize(logical), grid->viewport()->width())
                    << "\"Сумма\" runs past the right edge of the grid";
            }
        }
        EXPECT_GT(accounts, 0) << "no account column is shown";
        if (QString::fromLatin1(command) == QLatin1String("cmdJournalEntries")) {
            EXPECT_TRUE(amount) << "\"Сумма\" is not shown";
            auto* debit = list->findChild<QLabel*>(QStringLiteral("ctLabelDebetDescr"));
            ASSERT_TRUE(debit);
            EXPECT_TRUE(debit->text().contains(QLatin1Char('[')) && debit->text().size() > 4)
                << "the debit account is not named beside the grid: " << debit->text().toStdString();
        }
        for (const QString& m : tWindowsFit::Misfits(list))
            ADD_FAILURE() << m.toStdString();
        Shoot(*Window, QString::fromLatin1(shot));
        CloseEverything(*Window);
    }
}

// The tree of a book's window is as wide as it opens (the chart's groups in words) when the user
// keeps the books' trees open, and a strip of 2 pixels when the user keeps them closed ("Дерево в
// справочниках" of the user's settings), not a strip that cuts the chart's name.
TEST_F(WindowsFitOnScreen, ABooksTreeIsWholeOrAStripByTheUsersOption)
{
    TDnDataSet* user = Program->Console()->UserDataSet;
    ASSERT_TRUE(user && user->ctClientDataSet1->Active());
    const cds::Value kept = user->GetFieldValue(QStringLiteral("_ISREFTREE_"));
    for (const auto& [option, width] : {std::pair{"1", 208}, std::pair{"0", 2}}) {
        SCOPED_TRACE(option);
        user->Edit();
        user->SetFieldValue(QStringLiteral("_ISREFTREE_"), cds::Value(QString::fromLatin1(option)));
        user->Post();
        TQuiet quiet;
        QWidget* chart = OpenFromMenu(*Window, QStringLiteral("cmdAccount"));
        ASSERT_TRUE(chart);
        auto* tree = chart->findChild<QWidget*>(QStringLiteral("ctTreeView"));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->width(), width);
        CloseEverything(*Window);
    }
    user->Edit();
    user->SetFieldValue(QStringLiteral("_ISREFTREE_"), kept);
    user->Post();
}

}  // namespace tWindowsFitTest
