// The main window's frame and command handlers.
#include "tMainWindowFixture.h"

#include "core/util/uOwnerDraw.h"
#include "core/util/uSystemInfo.h"
#include "core/util/uWindowNames.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uModalFormFactory.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTest>
#include <QStatusTipEvent>

using namespace tMainWindow;

// The rows agree with (width - 2) / tabs - 3 in whole numbers, capped at 200. Ten tabs in 1000
// pixels give 99 - 3 = 96, and five tabs reach the cap at 1017 (203 - 3) but not at 1016 (202 - 3
// = 199). No tabs at all gives the cap instead of a division by zero.
TEST(MainWindowTabs, TabWidthByNumberOfWindows)
{
    struct Row
    {
        int tabs, width, expected;
    };
    const Row rows[] = {{10, 1000, 96}, {4, 1000, 200}, {0, 1000, 200}, {5, 1017, 200}, {5, 1016, 199}, {1, 100, 95}};
    for (const Row& r : rows)
        EXPECT_EQ(TAppConsoleForm::TabWidthFor(r.tabs, r.width), r.expected) << r.tabs << " " << r.width;
}

TEST_F(MainWindowTest, FrameAtStart)
{
    EXPECT_EQ(Window->objectName(), QStringLiteral("AppConsoleForm"));
    // The global accessor must return this very window, since code without a pointer to the main
    // window reaches it that way.
    EXPECT_EQ(AppConsoleForm(), Window.get());
    EXPECT_EQ(Window->StatusPanelText(0), QString());   // the hint panel waits for a hint
    EXPECT_EQ(Window->StatusPanelText(1), QString());
    EXPECT_EQ(Window->StatusPanelText(2), QStringLiteral("Тестовая конфигурация"));
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Совместный режим доступа"));
    // With no child window there are no commands to offer, so the whole menu is hidden, not just
    // its items.
    EXPECT_FALSE(Window->MainMenu(QStringLiteral("Действия"))->menuAction()->isVisible());
    EXPECT_TRUE(Window->MonitorVisible());
    EXPECT_EQ(Window->ctTimerCheckOptions->interval(), 1000);
    EXPECT_EQ(Window->ctTimerDoQuickStart->interval(), 500);
}

TEST_F(MainWindowTest, MonitorTogglesAndSaves)
{
    Window->AddMonitorLine(QStringLiteral("Первая строка"));
    Window->AddMonitorLine(QStringLiteral("Вторая"));
    // The command and the panel's close button share one toggle: the command hides the monitor,
    // and a click on the button, made in code while the panel is hidden, brings it back.
    Window->Action(QStringLiteral("cmdMonitor"))->trigger();
    EXPECT_FALSE(Window->MonitorVisible());
    EXPECT_FALSE(Window->ctPanelMessages->isVisible());
    Window->ctSpeedButtonCloseMonitor->click();
    EXPECT_TRUE(Window->MonitorVisible());
    Window->SaveMonitorLines();
    QFile file(Dir.path() + QStringLiteral("/monitor.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comparison is on raw bytes, as the file is opened without text mode: windows-1251
    // letters, and CR LF after every line, the last one included.
    EXPECT_EQ(file.readAll(), QStringEncoder("windows-1251").encode(QStringLiteral("Первая строка\r\nВторая\r\n")));
    // Saving leaves the list filled; emptying it takes this separate call.
    Window->ClearMonitorLines();
    EXPECT_EQ(Window->ctListBoxMessages->count(), 0);
}

TEST_F(MainWindowTest, OneTabPerWindow)
{
    // OpenChild() returns the inner widget; its parent is the QMdiSubWindow that the area manages.
    // That is why activating and deleting below go through parentWidget().
    QWidget* a = OpenChild(QStringLiteral("REF_1_"), 1, QStringLiteral("Книга"));
    OpenChild(QStringLiteral("REF_2_"), 1, QStringLiteral("Другая книга"));
    ASSERT_EQ(Window->ctPageControl->count(), 2);
    EXPECT_EQ(Window->ctPageControl->tabText(0), QStringLiteral("Книга"));
    // A newly opened window becomes the current tab. The tabs follow the area's active window, so
    // activating the first window moves the index back to 0.
    EXPECT_EQ(Window->ctPageControl->currentIndex(), 1);
    Window->ctMdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    EXPECT_EQ(Window->ctPageControl->currentIndex(), 0);
    // Deleting the subwindow takes the inner widget with it, so a must not be used afterwards. The
    // other tab moves from index 1 to 0.
    delete a->parentWidget();
    EXPECT_EQ(Window->ctPageControl->count(), 1);
    EXPECT_EQ(Window->ctPageControl->tabText(0), QStringLiteral("Другая книга"));
}

TEST_F(MainWindowTest, ActionsMenuFollowsTheActiveWindow)
{
    // These actions live on the stack while the menu's slots forward to them, so the menu is given
    // an empty list further down before the test ends.
    QAction first(QStringLiteral("Добавить")), second(QStringLiteral("Изменить")), hidden(QStringLiteral("Скрытая")),
        fourth(QStringLiteral("Удалить"));
    hidden.setVisible(false);
    int added = 0;
    QObject::connect(&first, &QAction::triggered, [&added] { ++added; });
    Window->UpdateMainMenuBar({&first, &second, &hidden, &fourth}, true);
    EXPECT_TRUE(Window->MainMenu(QStringLiteral("Действия"))->menuAction()->isVisible());
    EXPECT_TRUE(Window->ActionSlot(0)->isVisible());
    EXPECT_EQ(Window->ActionSlot(1)->text(), QStringLiteral("Изменить"));
    // A hidden action keeps its slot: Скрытая occupies slot 2 unseen and Удалить stays in slot 3.
    // Slots beyond the list, such as 4, are hidden.
    EXPECT_FALSE(Window->ActionSlot(2)->isVisible());
    EXPECT_TRUE(Window->ActionSlot(3)->isVisible());
    EXPECT_FALSE(Window->ActionSlot(4)->isVisible());
    // Triggering a slot runs the source action that it stands for, which raises the counter to 1.
    Window->ActionSlot(0)->trigger();
    EXPECT_EQ(added, 1);
    Window->UpdateMainMenuBar({}, false);
    EXPECT_FALSE(Window->MainMenu(QStringLiteral("Действия"))->menuAction()->isVisible());
    EXPECT_FALSE(Window->ActionSlot(0)->isVisible());
    // An emptied slot must have let go of its action: the trigger does nothing and the counter
    // stays at 1.
    Window->ActionSlot(0)->trigger();
    EXPECT_EQ(added, 1);
}

TEST_F(MainWindowTest, CloseQueryNoLeavesEverythingOpen)
{
    OpenChild(QStringLiteral("A_"));
    {
        // Each answer script has its own block, so Asked() counts just the questions of that one
        // close attempt.
        TScriptedMessageBoxes answers({IDNO});
        Window->close();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Завершить работу программы?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Предупреждение"));
    }
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(ChildCount(), 1);
    // Refusing must leave no trace: a request to exit left set here would outlive the user's No.
    EXPECT_FALSE(WindowServices()->ExitRequested);

    int finished = 0;
    // Replaced for the test, because the real handler quits the application and would end the test
    // run. The counter also shows that the program is finished once and not once per window.
    WindowServices()->FinishProgram = [&finished] { ++finished; };
    {
        TScriptedMessageBoxes answers({IDYES});
        Window->close();
    }
    EXPECT_TRUE(Services.Closing);
    // Yes marks the services as closing, and the test then runs the queue by hand instead of
    // waiting for the event loop. The child count and the finish counter are checked after it.
    RunCloseQueue();
    EXPECT_EQ(ChildCount(), 0);
    EXPECT_EQ(finished, 1);
    // The replacement refers to the local counter, so it has to be gone before the test returns.
    WindowServices()->FinishProgram = [] { QApplication::quit(); };
}

TEST_F(MainWindowTest, ProcessingCommandsCheckWindowsAndMode)
{
    QStringList created;
    for (const char* form : {"TMakeActionsForm", "TCheckBTotalsForm", "TCheckSCardRegisterForm"}) {
        ModalFormFactory().Register(QString::fromLatin1(form), [&created, form](QWidget* owner) {
            created << QString::fromLatin1(form);
            return new QDialog(owner);
        });
        RegisteredForms << QString::fromLatin1(form);
    }
    // Takes the place of running the dialog modally. Without it the commands that succeed would
    // wait for a user.
    Window->ExecModalHook = [](QDialog*) { return true; };
    OpenChild(QStringLiteral("A_"));
    {
        TScriptedMessageBoxes answers({IDOK});
        Window->Action(QStringLiteral("cmdRunProc0101"))->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Закройте все открытые окна!"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Управление итогами"));
    }
    {
        // The mode is checked before the windows.
        TScriptedMessageBoxes answers({IDOK});
        // Both conditions fail here, a window is open and the mode is shared, so the text of the
        // single message shows which check comes first.
        Window->Action(QStringLiteral("cmdRunProc0111"))->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Требуется работа в монопольном режиме!"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Обработка"));
    }
    // Closes the one open window, so that the next refusal can come from the mode alone.
    delete Window->ctMdiArea->subWindowList().first();
    {
        TScriptedMessageBoxes answers({IDOK});
        Window->Action(QStringLiteral("cmdRunProc0102"))->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Требуется работа в монопольном режиме!"));
    }
    // None of the three refused commands may have created its dialog, not even briefly.
    EXPECT_TRUE(created.isEmpty());
    Services.Exclusive = true;
    Window->Action(QStringLiteral("cmdRunProc0102"))->trigger();
    // One of several rights is enough, the silent ones are asked first.
    Services.WriteRefused = {QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_МАТЕРИАЛЫ"),
                             QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_ОС")};
    // Two of the three rights are refused and no message is expected: the remaining right on
    // НОМЕНКЛАТУРА lets the command through.
    Window->Action(QStringLiteral("cmdRunProc0105"))->trigger();
    EXPECT_EQ(created, (QStringList{QStringLiteral("TCheckBTotalsForm"), QStringLiteral("TCheckSCardRegisterForm")}));
    // Without any of them only the last one is asked with its message.
    Services.WriteRefused << QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_НОМЕНКЛАТУРА");
    TScriptedMessageBoxes answers({IDOK});
    // With all three refused the user sees one message, not three, and the list of created forms
    // stays at two.
    Window->Action(QStringLiteral("cmdRunProc0105"))->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Вы не имеете прав изменения информации!"));
    EXPECT_EQ(created.size(), 2);
}

TEST_F(MainWindowTest, ServiceWindowsOpenOnce)
{
    MDIFormFactory().Register(QStringLiteral("TCommonOptionsForm"), [](const TMDIFormParams& p) {
        QWidget* w = CreateBaseMDIForm(p);
        w->setProperty("Class", QStringLiteral("TCommonOptionsForm"));
        return w;
    });
    RegisteredForms << QStringLiteral("TCommonOptionsForm");
    Window->Action(QStringLiteral("cmdGlobalParameters"))->trigger();
    // The second trigger finds the window already open and adds none. Three triggers therefore
    // give two windows, each known by its own name.
    Window->Action(QStringLiteral("cmdGlobalParameters"))->trigger();
    Window->Action(QStringLiteral("cmdUserParameters"))->trigger();
    EXPECT_EQ(ChildNames(), (QStringList{QStringLiteral("CommonOptions"), QStringLiteral("LocalOptions")}));
    EXPECT_EQ(Window->ctMdiArea->subWindowList().first()->windowTitle(), QStringLiteral("Общие настройки"));
    // A form whose subsystem is not installed: said plainly, nothing opens.
    TScriptedMessageBoxes answers({IDOK});
    Window->Action(QStringLiteral("cmdAboutSystem"))->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.contains(QStringLiteral("О системе")));
    // The count is still 2, so the message came in place of a window and not beside a blank one.
    EXPECT_EQ(ChildCount(), 2);
}

TEST_F(MainWindowTest, FormFactories)
{
    int made = 0;
    MDIFormFactory().Register(QStringLiteral("TCommonOptionsForm"), [&made](const TMDIFormParams& p) {
        ++made;
        return CreateBaseMDIForm(p);
    });
    RegisteredForms << QStringLiteral("TCommonOptionsForm");
    // The class name is spelt in lower case on purpose: the lookup ignores case, and the counter
    // proves that the registered creator was used and not the blank fallback.
    MDIFormFactory().CreateForm(QStringLiteral("tcommonoptionsform"), nullptr, QStringLiteral("x"), -1,
                                QStringLiteral("X_"), QString(), QString());
    EXPECT_EQ(made, 1);
    // A name outside the table: a blank window of the base class.
    QWidget* blank = MDIFormFactory().CreateForm(QStringLiteral("TNoSuchForm"), nullptr, QStringLiteral("Пусто"), -1,
                                                 QStringLiteral("BLANK_"), QString(), QString());
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->objectName(), QStringLiteral("BLANK_"));
    EXPECT_EQ(blank->windowTitle(), QStringLiteral("Пусто"));
    // This test registers no creator for the name, so a bare QDialog is expected; the exact class
    // name is compared because a derived dialog would pass a cast. The unique_ptr deletes it
    // before the window does, and Qt then takes it off the owner's list of children.
    std::unique_ptr<QDialog> plain(ModalFormFactory().CreateForm(QStringLiteral("TReccountDataForm"), Window.get()));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->metaObject()->className(), "QDialog");
    // An assertion failing inside a creation is shown and passed on.
    ModalFormFactory().Register(QStringLiteral("TAddIFinForm"), [](QWidget*) -> QDialog* {
        // The lambda throws and returns nothing, so its return type has to be written out; it
        // would otherwise be deduced as void and not fit the factory's signature.
        throw EAssertionFailed(QStringLiteral("Assertion failed (uAddIFin.pas, line 10)"));
    });
    RegisteredForms << QStringLiteral("TAddIFinForm");
    TScriptedMessageBoxes answers({IDOK});
    // Both halves matter: the caller still gets the exception, so it cannot go on with a missing
    // dialog, and the user has already seen one message about it.
    EXPECT_THROW(ModalFormFactory().CreateForm(QStringLiteral("TAddIFinForm"), Window.get()), EAssertionFailed);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка"));
}

TEST_F(MainWindowTest, NewAndOpenedFiles)
{
    for (const char* form : {"TTableEditorForm", "TTextEditorForm"}) {
        MDIFormFactory().Register(QString::fromLatin1(form), [](const TMDIFormParams& p) { return CreateBaseMDIForm(p); });
        RegisteredForms << QString::fromLatin1(form);
    }
    // The third argument is the window's tag, which tells document kinds apart: here 800000 goes
    // with text windows and 900000 with tables.
    OpenChild(QStringLiteral("T1"), 800000);
    OpenChild(QStringLiteral("T2"), 800000);
    OpenChild(QStringLiteral("B1"), 900000);
    Services.ChooseAnswer = QStringLiteral("4");
    Window->Action(QStringLiteral("cmdFileNew"))->trigger();
    // The number in the title is one more than the text windows already open: T1 and T2 make it 3,
    // and the table window B1 is not counted.
    EXPECT_EQ(Window->ctMdiArea->activeSubWindow()->windowTitle(), QStringLiteral("Текст 3"));
    // The choice "4" is kept with its sign reversed as the filter index.
    EXPECT_EQ(Window->FileOpenFilterIndex, -4);
    EXPECT_EQ(ActiveMDIChildTag(), 800000);
    Services.ChooseAnswer = QString();   // cancelled
    Window->Action(QStringLiteral("cmdFileNew"))->trigger();
    // Three windows opened by the test and one new text make four; the cancelled choice adds none.
    EXPECT_EQ(ChildCount(), 4);

    // The hook takes the place of the file dialog. The upper-case extension is deliberate: VTS
    // must still be recognised as a table, and the title is the name without folder and extension.
    Window->ChooseOpenFileHook = [] { return QStringLiteral("/data/report.VTS"); };
    Window->Action(QStringLiteral("cmdFileOpen"))->trigger();
    QWidget* active = Window->ctMdiArea->activeSubWindow()->widget();
    EXPECT_EQ(active->windowTitle(), QStringLiteral("report"));
    EXPECT_EQ(active->property("Tag").toInt(), 900000);
    EXPECT_EQ(active->property("FileName").toString(), QStringLiteral("/data/report.VTS"));
    Window->ChooseOpenFileHook = [] { return QStringLiteral("/data/a.doc"); };
    Window->Action(QStringLiteral("cmdFileOpen"))->trigger();
    // Five is the count after report.VTS, so the .doc file opened nothing. The unreadable .xls
    // below must leave the count at five as well.
    EXPECT_EQ(ChildCount(), 5);
    Services.SheetReadable = false;
    Window->ChooseOpenFileHook = [] { return QStringLiteral("/data/bad.xls"); };
    Window->Action(QStringLiteral("cmdFileOpen"))->trigger();
    EXPECT_EQ(ChildCount(), 5);

    // A spreadsheet window, with a printer or without one (its pages then go into a PDF file):
    // saving, printing, preview and page set-up; none of them without a document window.
    for (const bool printer : {false, true}) {
        Services.Printer = printer;
        // The state is recomputed on request, so the call has to follow each change of printer or
        // active window. The active window in this loop is still the report table.
        Window->UpdateFileCommands();
        for (const char* command : {"cmdFileSave", "cmdFileSaveAs", "cmdPrint", "cmdFilePreview", "cmdPagePrintSetup"})
            EXPECT_TRUE(Window->Action(QString::fromLatin1(command))->isEnabled()) << command << " printer " << printer;
    }
    // A window with tag 0 is no document. Once it is active the commands go off, although document
    // windows are still open behind it.
    OpenChild(QStringLiteral("W1"), 0);
    Window->UpdateFileCommands();
    for (const char* command : {"cmdFileSave", "cmdPrint", "cmdFilePreview", "cmdPagePrintSetup"})
        EXPECT_FALSE(Window->Action(QString::fromLatin1(command))->isEnabled()) << command;
}

// The icon size grows in steps of 16, 24 and 32 with the font. With the second argument set, a
// 14-point font stays at 16 instead of 24.
TEST(MainWindowFonts, IconSizeForFontSize)
{
    EXPECT_EQ(TAppConsoleForm::IconSizeForFont(9, false), 16);
    EXPECT_EQ(TAppConsoleForm::IconSizeForFont(10, false), 16);
    EXPECT_EQ(TAppConsoleForm::IconSizeForFont(14, false), 24);
    EXPECT_EQ(TAppConsoleForm::IconSizeForFont(14, true), 16);
    EXPECT_EQ(TAppConsoleForm::IconSizeForFont(20, false), 32);
}

TEST_F(MainWindowTest, RefreshOfCachedBooksIsAsked)
{
    TScriptedMessageBoxes answers({IDNO});
    Window->Action(QStringLiteral("cmdRunRefreshOpenDefaultDS"))->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Обновить постоянно открытые справочники системы?"));
    // The flags are compared as a whole (4 | 32 = 36), so adding a default button to the question
    // would fail here.
    EXPECT_EQ(answers.Asked()[0].Flags, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(MainWindowTest, DefaultCurrencyMissingIsReportedOnce)
{
    // Removes the option that the check looks for, so the start-up check finds no default
    // currency.
    Services.Options.remove(QStringLiteral("_IDCUR_"));
    TScriptedMessageBoxes answers({IDOK});
    // The timer is started first so that finding it inactive later proves the handler stopped it;
    // that stop is what keeps the message from coming back every second. The handler is called
    // directly to avoid waiting for the interval.
    Window->ctTimerCheckOptions->start();
    Window->ctTimerCheckOptionsTimer();
    EXPECT_FALSE(Window->ctTimerCheckOptions->isActive());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("В системе не задана валюта по умолчанию!"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Контроль данных"));
}

TEST_F(MainWindowTest, ApplicationErrorsFiltered)
{
    TScriptedMessageBoxes answers({IDOK});
    // Four errors, three treatments: the focus and access violation texts bring up no message, the
    // invalid input gets a short text of its own, and the last is passed to the services for
    // showing, as its "show:" mark in the log tells.
    Window->HandleApplicationException(QStringLiteral("Cannot focus a disabled or invisible window"));
    Window->HandleApplicationException(QStringLiteral("Access violation at address 0040"));
    Window->HandleApplicationException(QStringLiteral("Invalid input value: 12.3.4"));
    Window->HandleApplicationException(QStringLiteral("Ошибка записи"));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Недопустимое значение!"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Контроль ввода"));
    EXPECT_EQ(Services.Logged.size(), 4);
    EXPECT_EQ(Services.Logged.last(), QStringLiteral("show:Ошибка записи"));
}

TEST_F(MainWindowTest, CustomiseDialogDisablesTheMenuWhileOpen)
{
    // The trigger returns while the dialog is still open, which lets the test look at the disabled
    // menu bar.
    Window->Action(QStringLiteral("cmdCustomizeDlg"))->trigger();
    ASSERT_NE(Window->ctCustomizeDlg, nullptr);
    EXPECT_EQ(Window->ctCustomizeDlg->windowTitle(), QStringLiteral("Настройка"));
    EXPECT_FALSE(Window->ctActionMainMenuBar->isEnabled());
    // Accepting does two things: it gives the menu bar back and leaves the toolbar settings on
    // disk.
    Window->ctCustomizeDlg->accept();
    EXPECT_TRUE(Window->ctActionMainMenuBar->isEnabled());
    EXPECT_TRUE(QFile::exists(Window->ToolBarSetFileName()));
}

TEST_F(MainWindowTest, ScreenshotWithTwoChildWindows)
{
    Window->AddMonitorLine(QStringLiteral("Программа запущена"));
    QWidget* a = OpenChild(QStringLiteral("REF_12_"), 1, QStringLiteral("Каталог форм печати"));
    QWidget* b = OpenChild(QStringLiteral("JURDOC_0_"), 2, QStringLiteral("Журнал документов"));
    // The two windows overlap on purpose: the first spans 10 to 430 across and the second starts
    // at 200, so the picture shows one frame over the other.
    a->parentWidget()->setGeometry(10, 10, 420, 260);
    b->parentWidget()->setGeometry(200, 120, 460, 280);
    QApplication::processEvents();
    const QPixmap shot = Window->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(Window->ctPageControl->count(), 2);
    // The picture is written just when this environment variable names a file; otherwise the test
    // ends after the grab and the tab count.
    const QByteArray target = qgetenv("DN_MAINWINDOW_SCREENSHOT");
    if (!target.isEmpty())
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(target)));
}

TEST(OwnerDraw, ColourAndRectangleHelpers)
{
    EXPECT_EQ(DarkenColor(QColor(255, 255, 255), 30), QColor(178, 178, 178));
    EXPECT_EQ(DarkenColor(QColor(10, 20, 30), 0), QColor(10, 20, 30));
    EXPECT_EQ(DarkenColor(QColor(200, 100, 50), 60), QColor(80, 40, 20));
    EXPECT_EQ(InflateRectBy(QRect(10, 10, 20, 20), 2), QRect(8, 8, 24, 24));
    // At 96 dpi a pixel is 1440 / 96 = 15 twips. The scaling works on exclusive edges: 95 is the
    // last pixel, so the edge is 96 * 15 = 1440 and the last twip 1439; likewise 48 * 15 - 1 =
    // 719.
    EXPECT_EQ(PixelsToTwipsRect(QRect(QPoint(0, 0), QPoint(95, 47)), 96), QRect(QPoint(0, 0), QPoint(1439, 719)));
    QRect target;
    // With false the left and top stay at 3 and just the far edges are scaled. Halves round to the
    // even number, so 2.5 gives the edge 2, which QRect stores as the inclusive 1.
    ScaleRect(QRect(QPoint(3, 3), QPoint(4, 4)), false, target, 0.5, 0.5);   // right/bottom 5 -> 2.5 -> 2
    EXPECT_EQ(target, QRect(QPoint(3, 3), QPoint(1, 1)));
    // With true all four edges are scaled. The far edge is 6 + 1 = 7, and 3.5 rounds to the even
    // 4, as 1.5 does to 2.
    ScaleRect(QRect(QPoint(3, 3), QPoint(6, 6)), true, target, 0.5, 0.5);    // 1.5 -> 2, 3.5 -> 4
    EXPECT_EQ(target.left(), 2);
    EXPECT_EQ(target.right() + 1, 4);
    EXPECT_EQ(HundredthsMmToPixels(2540, 96), 96);
    // One inch is 2540 hundredths of a millimetre. 2539 * 96 / 2540 is about 95.96 and gives 95,
    // so the fraction is dropped, not rounded.
    EXPECT_EQ(HundredthsMmToPixels(2539, 96), 95);
}

TEST(OwnerDraw, TextColourFollowsTheBackgroundsLightness)
{
    struct TCase { QColor Background; QColor Text; };
    for (const TCase& c : {TCase{Qt::black, Qt::white}, TCase{QColor(0, 0, 128), Qt::white}, TCase{Qt::white, Qt::black},
                           TCase{QColor(0xEF, 0xEF, 0xEF), Qt::black}, TCase{QColor(255, 255, 0), Qt::black},
                           TCase{QColor(128, 0, 0), Qt::white}})
        EXPECT_EQ(ReadableTextColor(c.Background), c.Text) << c.Background.name().toStdString();
    // A menu item on a dark program colour is written in a light colour.
    TXPColorMap& map = AppColorMap();
    // The map is shared by the whole program and the menu tests below read it too, so the colour
    // is put back straight after drawing.
    const QColor previous = map.Color;
    map.Color = QColor(0, 0, 64);
    QImage image(200, 20, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        DrawMenuItem(painter, QStringLiteral("ЖЖЖЖЖЖ"), QString(), -1, true, image.rect(), false, 16);
    }
    map.Color = previous;
    // The background (0, 0, 64) has a lightness of 32 and black text has 0, so pixels above 160
    // can come just from light lettering. Asking for more than 10 leaves room for smoothed edges.
    int light = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            light += QColor(image.pixel(x, y)).lightness() > 160 ? 1 : 0;
    EXPECT_GT(light, 10);
}

TEST_F(MainWindowTest, BarsOfADarkProgramColourAreWrittenLight)
{
    Services.ProgramColor = QColor(Qt::black);
    // Changing the colour in the services is not enough; this call carries it over to the bars.
    Window->ApplyColours();
    Window->show();
    QApplication::processEvents();
    const QImage bar = Window->ctActionMainMenuBar->grab().toImage();
    int light = 0;
    for (int x = 0; x < bar.width(); ++x)
        for (int y = 0; y < bar.height(); ++y)
            light += QColor(bar.pixel(x, y)).lightness() > 160 ? 1 : 0;
    EXPECT_GT(light, 20) << "the menu captions read on the black bar";
}

TEST_F(MainWindowTest, CtrlOOpensAFileOnce)
{
    int asked = 0;
    Window->ChooseOpenFileHook = [&asked] {
        ++asked;
        // An empty name counts as a cancelled choice, so the test counts the questions without
        // opening a window.
        return QString();
    };
    Window->activateWindow();
    // Qt matches a shortcut against the active window, so the window must be active before the key
    // is sent.
    QApplication::setActiveWindow(Window.get());
    QApplication::processEvents();
    QTest::keyClick(Window.get(), Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    // Exactly one is needed: an ambiguous shortcut triggers neither action and would leave 0,
    // while two working copies would ask twice.
    EXPECT_EQ(asked, 1) << "the menu's copy of the command must not make the shortcut ambiguous";
    // The menu still shows the shortcut.
    EXPECT_EQ(Window->findChild<QAction*>(QStringLiteral("micmdFileOpen"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

TEST_F(MainWindowTest, F1WithoutWindowsShowsTheDefaultTopic)
{
    QList<QUrl> opened;
    // Collects the addresses in place of starting a browser. The earlier opener is kept and put
    // back at the end, as this one refers to a local list.
    THelpUrlOpener previous = SetHelpUrlOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    // The key goes to the message list, not to the window itself, so the test covers F1 pressed
    // while a child widget has the focus.
    auto pressF1 = [this] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(Window->ctListBoxMessages, &press);
    };
    pressF1();   // no help beside the program: nothing
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Dnhelp")));
    QFile index(Dir.path() + QStringLiteral("/Dnhelp/index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // An empty file will do, since the program just needs to find the page; the opener here does
    // not read it.
    index.close();
    pressF1();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("index.html")));
    OpenChild(QStringLiteral("A_"));
    pressF1();   // left to the window
    // With a child window open the main window leaves F1 alone, so the count stays at one.
    EXPECT_EQ(opened.size(), 1);
    SetHelpUrlOpener(previous);
}

TEST_F(MainWindowTest, HintsGoToTheFirstPanel)
{
    // Qt sends this event when the pointer rests on an action; sending it by hand tests the route
    // to panel 0, and the configuration's name in panel 2 must survive it.
    QStatusTipEvent tip(QStringLiteral("Открыть существующий файл"));
    QApplication::sendEvent(Window.get(), &tip);
    EXPECT_EQ(Window->StatusPanelText(0), QStringLiteral("Открыть существующий файл"));
    EXPECT_EQ(Window->StatusPanelText(2), QStringLiteral("Тестовая конфигурация"));
}

TEST_F(MainWindowTest, LockWithoutPasswordRestoresWithoutAsking)
{
    Window->Action(QStringLiteral("cmdLock"))->trigger();
    EXPECT_TRUE(Services.Locked);
    // Stands for the user bringing the window back. The restore step is then called directly, and
    // with no password set it lifts the lock at once.
    Window->showNormal();
    Window->RestoreAfterLock();
    EXPECT_FALSE(Services.Locked);
    EXPECT_TRUE(Window->isVisible());
}

TEST(OwnerDraw, MenuItemsInTheColourMap)
{
    const TXPColorMap& map = AppColorMap();
    auto draw = [](bool enabled, bool selected, const QString& caption) {
        QImage image(200, 20, QImage::Format_RGB32);
        // Filled with black first, so that a background pixel in the map's colour must have been
        // painted by DrawMenuItem().
        image.fill(Qt::black);
        QPainter painter(&image);
        DrawMenuItem(painter, caption, QString(), -1, enabled, image.rect(), selected, 16);
        return image;
    };
    // Background at a point where no text is drawn.
    EXPECT_EQ(QColor(draw(true, true, QStringLiteral("Каскад")).pixel(150, 2)), map.SelectedColor);
    EXPECT_EQ(QColor(draw(true, false, QStringLiteral("Каскад")).pixel(150, 2)), map.Color);
    // A disabled item is never shown selected, and has no frame.
    const QImage disabled = draw(false, true, QStringLiteral("Каскад"));
    // The item is passed as selected but disabled, and disabled wins: both the background and the
    // corner pixel, where the frame would be, have the plain colour.
    EXPECT_EQ(QColor(disabled.pixel(150, 2)), map.Color);
    EXPECT_EQ(QColor(disabled.pixel(0, 0)), map.Color);
    EXPECT_EQ(QColor(draw(true, true, QStringLiteral("Каскад")).pixel(0, 0)), map.BtnFrameColor);
    // A separator: a grey line at half height from the image width + 4.
    const QImage separator = draw(true, false, QStringLiteral("-"));
    // In a row 20 high the line lies at y = 10 and starts at 16 + 4 = 20 across. So x = 30 is on
    // the line and x = 10 is still background.
    EXPECT_EQ(QColor(separator.pixel(30, 10)), QColor(Qt::gray));
    EXPECT_EQ(QColor(separator.pixel(10, 10)), map.Color);
}

TEST_F(MainWindowTest, TileWindowsHorizontallyAndVertically)
{
    QWidget* a = OpenChild(QStringLiteral("A_"));
    QWidget* b = OpenChild(QStringLiteral("B_"));
    // Tiling horizontally stacks the windows one above the other at equal width; tiling vertically
    // puts them side by side with a common top. In both the window opened first comes first.
    Window->Action(QStringLiteral("cmdWindowTileHorizontal"))->trigger();
    const QRect ra = a->parentWidget()->geometry(), rb = b->parentWidget()->geometry();
    EXPECT_EQ(ra.width(), rb.width());
    EXPECT_LT(ra.top(), rb.top());
    Window->Action(QStringLiteral("cmdWindowTileVertical"))->trigger();
    EXPECT_LT(a->parentWidget()->geometry().left(), b->parentWidget()->geometry().left());
    EXPECT_EQ(a->parentWidget()->geometry().top(), b->parentWidget()->geometry().top());
}

TEST(FormFactoryTables, TheShellsOwnDialogsAreRegistered)
{
    // No test step registers this class here, so it must come from the program's own registration.
    EXPECT_TRUE(ModalFormFactory().IsRegistered(QStringLiteral("TConvertTableForm")));
    // The sizes are fixed numbers, so adding a class to either table or dropping one means
    // changing the count here too.
    EXPECT_EQ(TModalFormFactory::TableClassNames().size(), 14);
    EXPECT_EQ(TMDIFormFactory::TableClassNames().size(), 14);
}
