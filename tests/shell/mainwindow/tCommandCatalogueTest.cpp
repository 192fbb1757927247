// The command catalogue and the main menu and tool bars built from it.
#include "tMainWindowFixture.h"

#include "core/util/uImages.h"
#include "shell/startup/uUserSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace tMainWindow;

namespace {

int CountFamily(TCommandFamily family)
{
    int n = 0;
    for (const TCommandDef& c : CommandCatalogue())
        n += c.Family == family;
    return n;
}

// The visible entries of a menu as captions, "-" for separators, "[Title: ...]" for submenus.
QString MenuText(QMenu* menu)
{
    // A submenu goes through the same function again, so its entries end up inside the brackets,
    // to whatever depth the menu has. An empty menu gives an empty string.
    QStringList parts;
    for (QAction* a : menu->actions()) {
        // Visibility is tested before the kind of entry, so a hidden separator or submenu leaves
        // no trace in the text. The visibility tests rely on that when they look for a separator
        // between two captions.
        if (!a->isVisible())
            continue;
        if (a->isSeparator())
            parts << QStringLiteral("-");
        else if (a->menu())
            parts << QStringLiteral("[") + a->text() + QStringLiteral(": ") + MenuText(a->menu()) + QStringLiteral("]");
        else
            parts << a->text();
    }
    // Captions may hold commas themselves, as in "Документы по НФА (ОС, НМА, НПА)", so the result
    // is fit for comparing or searching as a whole and not for splitting back into entries.
    return parts.join(QStringLiteral(", "));
}

// Object names identify the commands here, where MenuText uses captions. Hidden actions are listed
// too, so the text shows what a bar contains and not what can be seen on it.
QString BarText(QToolBar* bar)
{
    QStringList parts;
    for (QAction* a : bar->actions())
        parts << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return parts.join(QLatin1Char(' '));
}

}  // namespace

TEST(CommandCatalogue, FamiliesHaveTheirCommands)
{
    EXPECT_EQ(CountFamily(TCommandFamily::RunDir), 101);
    EXPECT_EQ(CountFamily(TCommandFamily::JurDoc), 26);
    EXPECT_EQ(CountFamily(TCommandFamily::RunReport), 68);
    EXPECT_EQ(CountFamily(TCommandFamily::TaxAccount), 28);
    EXPECT_EQ(CountFamily(TCommandFamily::RunProc), 9);
    EXPECT_EQ(CountFamily(TCommandFamily::RunService), 6);
    EXPECT_EQ(CountFamily(TCommandFamily::Slot), 31);
    QSet<QString> names;
    for (const TCommandDef& c : CommandCatalogue())
        EXPECT_FALSE(names.contains(c.Name)) << c.Name.toStdString();
}

TEST(CommandCatalogue, CaptionsCategoriesAndNumbers)
{
    struct Row
    {
        const char* name;
        const char* caption;
        const char* category;
        int number;   // as the family handler reads it
    };
    // Captions are compared to the last character, so the trailing space of "Пользователи "
    // counts. The number often equals the digits of the name, cmdRunDir0310 giving 310, but not by
    // rule: cmdRunReport0302 expects 301, and cmdRegisterRestsOS expects 105 without having
    // digits. Names are lookup keys and must match the catalogue's spelling.
    const Row rows[] = {
        {"cmdRunDir0003", "Пользователи ", "Справочники", 3},
        {"cmrRunDir0025", "Права доступа", "Справочники", 25},
        {"cmdRunDir0310", "Статьи затрат вспомогат.производств", "Справочники", 310},
        {"cmdRunDir1209", "Виды начислений по оплате труда", "Справочники", 1209},
        {"cmdJurDoc0000", "Журнал документов", "Журналы", 0},
        {"cmdJurDoc999", "Журналы документов", "Журналы", 999},
        {"cmdJurDoc2600", "Документы для казначейства", "Журналы", 2600},
        {"cmdRunReport0302", "Карточка аналитики", "Отчеты", 301},
        {"cmdRunReport604", "Прайс-лист", "Отчеты", 604},
        {"cmdRunReport0901", "Журнал операций по счету 'Касса'", "Отчеты", 901},
        {"cmdRunReport9999", "Анализ оплаты", "Отчеты", 9999},
        {"cmdTaxAccount0406", "Регистр учета операций по движению дебиторской и кредиторской задолженности",
         "Налоговый учет", 406},
        {"cmdRunService0104", "Структуры БД", "Сервис", 104},
        {"cmdRunService0108", "Проверка целостности системы", "Сервис", 108},
        {"cmdRegisterRestsOS", "Карточки НФА (ОС, НМА, НПА)", "Регистры", 105},
        {"cmdRegisterKAGSverka", "Акты сверок", "Регистры", 102},
        {"cmdRegister0101", "Неизвестный регистр", "Регистры", 101},
        {"cmdQuickStart", "Быстрое освоение 'Дебетон+'", "Помощь", 0},
        {"cmdWindowMinimizeAll", "Минимизировать все", "Окна", 0},
        {"cmdRunRefreshOpenDefaultDS", "Обновить открытые справочники", "Сервис", 0},
        {"Action31", "Action31", "Действия", 0},
        {"cmdGluk", "Шаблон", "Дополнительно", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TCommandDef* c = FindCommand(QString::fromLatin1(r.name));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Caption, QString::fromUtf8(r.caption));
        EXPECT_EQ(c->Category, QString::fromUtf8(r.category));
        // The flag starts at the opposite of the expected result, so the check passes only if
        // CommandNumber really writes it. It is needed beside the number because 0 is a valid
        // answer, as for cmdJurDoc0000.
        bool ok = false;
        EXPECT_EQ(CommandNumber(*c, &ok), r.number);
        EXPECT_TRUE(ok);
    }
    // The reverse case: this name starts like cmdRunDir0003 but goes on with letters, so the read
    // is expected to fail and the flag has to turn from true to false. The returned number is of
    // no interest.
    bool ok = true;
    CommandNumber(*FindCommand(QStringLiteral("cmdRunDirectory")), &ok);
    EXPECT_FALSE(ok);
}

TEST_F(MainWindowTest, ActionsCarryNamesCaptionsAndTags)
{
    for (const TCommandDef& c : CommandCatalogue()) {
        QAction* a = Window->Action(c.Name);
        ASSERT_NE(a, nullptr) << c.Name.toStdString();
        EXPECT_EQ(a->objectName(), c.Name);
        EXPECT_EQ(a->text(), c.Caption);
        EXPECT_EQ(a->property("Tag").toInt(), c.Tag);
    }
    EXPECT_FALSE(Window->Action(QStringLiteral("cmdGluk"))->isVisible());
}

TEST_F(MainWindowTest, MenuTreeInOrder)
{
    // Both flags are set explicitly because MenuText leaves out hidden entries; the expected texts
    // below hold for budget mode off and support off. With budget mode on, for example, "Журналы"
    // would also show cmdJurDoc2600.
    Window->ApplyMenuVisibility(false, false);
    struct Row
    {
        const char* menu;
        const char* text;
    };
    const Row rows[] = {
        {"Файлы", "Новый, Открыть, Закрыть, Сохранить, Сохранить как, -, Печать, Параметры страницы, Просмотр, -, "
                  "Выполнить, -, Выход"},
        {"Журналы", "Журнал документов, Журнал проводок, -, Журналы документов, -, Документы по НФА (ОС, НМА, НПА), "
                    "Документы по материалам, Документы по номенклатуре, -, Платежные документы, Банковские выписки, "
                    "Кассовые документы, Авансовые отчеты, Доверенности, -, Счета-фактуры полученные, "
                    "Счета-фактуры выданные, Книга покупок, Книга продаж, -, Зачет авансов, Регламентные документы, "
                    "-, Счета на оплату полученные, Счета на оплату выданные, -, Операции, -, Типовые операции"},
        {"Регистры", "Бухгалтерские итоги, -, Карточки НФА (ОС, НМА, НПА), Карточки материалов, Карточки товаров, -, "
                     "Расчеты с контрагентами, Акты сверок"},
        {"Обработки", "Проведение документов, Управление итогами, Удаление помеченных объектов, Обмен данными, -, "
                      "Расчет средней цены, Перерасчет регистров, -, Формирование книг покупок (продаж)"},
        {"Окна", "Закрыть, Каскад, Горизонтально, Вертикально, Минимизировать все, Упорядочить"},
        {"Помощь", "Содержание, Поиск темы, О помощи, Контекстная помощь, -, Справочная информация, -, "
                   "Сайт разработчика, Форум разработчика, Задать вопрос, Написать письмо, -, О программе, О системе, "
                   "Быстрое освоение 'Дебетон+'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.menu);
        QMenu* menu = Window->MainMenu(QString::fromUtf8(r.menu));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuText(menu), QString::fromUtf8(r.text));
    }
    // The top-level order; "Действия" is hidden at start.
    QStringList titles;
    for (QAction* a : Window->ctActionMainMenuBar->actions())
        if (a->isVisible())
            titles << a->text();
    EXPECT_EQ(titles.join(QLatin1Char(',')),
              QStringLiteral("Файлы,Журналы,Регистры,Налоговый учет,Обработки,Отчеты,Справочники,Сервис,Окна,Помощь"));
    const QString tax = MenuText(Window->MainMenu(QStringLiteral("Налоговый учет")));
    EXPECT_TRUE(tax.contains(QStringLiteral("-, [Регистры учета хозяйственных операций: Регистр учета операций "
                                            "приобретения имущества, работ, услуг, прав,")));
}

TEST_F(MainWindowTest, VisibilityByBudgetModeAndSupportInstallation)
{
    struct Row
    {
        const char* menu;
        // Either a command name or, after a leading ">", a caption.
        const char* entry;
        bool budgetShown, plainShown;
    };
    // Rows with true in both columns guard against hiding too much. cmdRunReport1416 runs the
    // other way round from the rest: it is shown when budget mode is off and hidden when it is on.
    const Row rows[] = {
        {"Журналы", "cmdJurDoc2600", true, false},
        {"Журналы", "cmdJurDoc0306", true, false},
        {"Журналы", "cmdJurDoc0307", true, false},
        {"Журналы", "cmdJurDoc2400", true, false},
        {"Журналы", "cmdJurDoc2500", true, false},
        {"Журналы", "cmdJurDoc0000", true, true},
        {"Отчеты", "cmdRunReport605", true, false},
        {"Отчеты", ">Расчеты", true, false},
        {"Отчеты", ">Регламентированные регистры (бюджет)", true, false},
        {"Отчеты", ">Дополнительные регистры (бюджет)", true, false},
        {"Отчеты", "cmdRunReport1204", true, false},
        {"Отчеты", "cmdRunReport1416", false, true},
        {"Отчеты", "cmdRunReport0101", true, true},
        {"Справочники", "cmdRunDir0613", true, false},
        {"Справочники", "cmdRunDir0701", true, false},
        {"Справочники", "cmdRunDir1103", true, false},
        {"Справочники", ">Бюджетные", true, false},
        {"Справочники", "cmdRunDir0702", true, true},
    };
    // Both modes run on one window, so the second pass also proves that entries shown by the first
    // are hidden again. The order matters for the check after the loop, which needs budget mode
    // off so that cmdJurDoc2600 is hidden in the menu.
    for (bool budget : {true, false}) {
        Window->ApplyMenuVisibility(budget, false);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.entry) + (budget ? " budget" : " plain"));
            // The menu entry is a separate action from the one Window->Action returns: in plain
            // mode the entry of cmdJurDoc2600 is hidden while the command's own action stays
            // visible.
            QAction* entry = Window->MenuEntry(QString::fromUtf8(r.menu), QString::fromUtf8(r.entry));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->isVisible(), budget ? r.budgetShown : r.plainShown);
        }
        // The budget separator between "Санкционирование расходов" and "Госконтракты".
        const QString journals = MenuText(Window->MainMenu(QStringLiteral("Журналы")));
        // One comparison serves both modes: the fragment must be present with budget mode on and
        // absent with it off. MenuText drops hidden separators, so hiding the separator between
        // the two captions is enough to break the match.
        EXPECT_EQ(journals.contains(QStringLiteral("Санкционирование расходов, -, Госконтракты")), budget);
    }
    // Hidden in the menu, the command stays usable from the bars.
    EXPECT_TRUE(Window->Action(QStringLiteral("cmdJurDoc2600"))->isVisible());

    // The second flag is tried with budget mode held off, so a change seen here comes from support
    // alone. It acts on two menus, "Сервис" and, through cmdRunReport9999, "Отчеты".
    for (bool support : {true, false}) {
        Window->ApplyMenuVisibility(false, support);
        for (const char* e : {"cmdRunDir0921", "cmdRunDir0922", ">Журнал опроса"})
            EXPECT_EQ(Window->MenuEntry(QStringLiteral("Сервис"), QString::fromUtf8(e))->isVisible(), support) << e;
        EXPECT_EQ(Window->MenuEntry(QStringLiteral("Отчеты"), QStringLiteral("cmdRunReport9999"))->isVisible(), support);
    }
}

TEST_F(MainWindowTest, ToolBarsOfTheCatalogue)
{
    EXPECT_EQ(BarText(Window->ctActionToolBar1),
              QStringLiteral("cmdFileNew cmdFileOpen cmdFileSave cmdFileSaveAs - cmdFilePreview cmdPrint - cmdFileExit"));
    EXPECT_EQ(BarText(Window->ctActionToolBar2),
              QStringLiteral("cmdCalc cmdCalendar cmdMonitor cmdUserMonitor cmdLock cmdFontEdit"));
    EXPECT_EQ(BarText(Window->ctActionToolBar3),
              QStringLiteral("cmdAccount - cmdJurDoc0000 cmdJournalEntries - cmdJurDoc0101 cmdJurDoc0201 cmdJurDoc0202 - "
                             "cmdJurDoc0301 cmdJurDoc0302 cmdJurDoc0303 cmdJurDoc0304 cmdJurDoc0305 - cmdJurDoc0403 "
                             "cmdJurDoc0404 cmdJurDoc0405 cmdJurDoc0406 - cmdJurDoc0602"));
    EXPECT_EQ(BarText(Window->ctActionToolBar4),
              QStringLiteral("cmdRegisterKAG cmdRegisterKAGSverka - cmdRegisterRestsOS cmdRegisterRestsMaterials "
                             "cmdRegisterRestsNomenclature"));
    EXPECT_EQ(Window->ctActionToolBar3->windowTitle(), QStringLiteral("Бухгалтерская"));
    EXPECT_FALSE(Window->ctActionToolBar3->toggleViewAction()->isEnabled());
    // Buttons without captions.
    EXPECT_EQ(Window->ctActionToolBar1->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(MainWindowTest, IconsGivenAtStartAndShownByMenuEntries)
{
    const int printer = ImageIndexByName(QStringLiteral("PRINTER"));
    const int setup = ImageIndexByName(QStringLiteral("PAGESETUP"));
    EXPECT_EQ(Window->Action(QStringLiteral("cmdPrint"))->property("ImageIndex").toInt(), printer);
    // The entry is a different object from the command's action and carries the index for itself;
    // checking the action alone would miss an entry without its picture.
    EXPECT_EQ(Window->MenuEntry(QStringLiteral("Файлы"), QStringLiteral("cmdPrint"))->property("ImageIndex").toInt(),
              printer);
    EXPECT_EQ(Window->MenuEntry(QStringLiteral("Файлы"), QStringLiteral("cmdPagePrintSetup"))
                  ->property("ImageIndex").toInt(),
              setup);
}

TEST(ImageLibrary, CommandIconsComeFromTheIconThemeAndTheProgramHasItsOwnIcon)
{
    // Every image of the library is a picture of the icon theme, not a square with letters.
    QDir icons(GraphicsLibraryPath() + QStringLiteral("/icons"));
    const QStringList names = icons.entryList({QStringLiteral("*.svg")});
    // A wrong or empty folder gives an empty list, and the loop below would then pass without
    // checking anything; demanding at least 151 files prevents that.
    ASSERT_GT(names.size(), 150);
    for (const QString& name : names) {
        QFile file(icons.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_FALSE(file.readAll().contains("<text")) << name.toStdString() << " is a letter square";
    }
    for (const char* key : {"FILEOPEN", "PRINTER", "FILTERSET", "REFACCOUNT"})
        EXPECT_FALSE(LoadGraphicsImage(QString::fromLatin1(key), true).isNull()) << key;
    // QIcon reads its file on demand, so a 32 by 32 pixmap is requested to make it load and draw.
    EXPECT_FALSE(QIcon(GraphicsLibraryPath() + QStringLiteral("/bitmaps/APPICON.svg")).pixmap(32, 32).isNull());
}

TEST_F(MainWindowTest, CustomisedToolBarsAreSavedAndRestored)
{
    Window->ctActionToolBar2->addAction(Window->Action(QStringLiteral("cmdAbout")));
    Window->ctActionToolBar4->hide();
    // The old window has to be gone before the new one is built. Assigning the new window directly
    // would construct it first, while the old one had not yet saved, and it would start without
    // the changes.
    Window.reset();   // saves "ActionToolBarSet" in the program folder
    ASSERT_TRUE(QFile::exists(Dir.path() + QStringLiteral("/ActionToolBarSet")));
    Window = std::make_unique<TAppConsoleForm>();
    Window->show();
    EXPECT_EQ(BarText(Window->ctActionToolBar2),
              QStringLiteral("cmdCalc cmdCalendar cmdMonitor cmdUserMonitor cmdLock cmdFontEdit cmdAbout"));
    EXPECT_TRUE(Window->ctActionToolBar4->isHidden());
}

TEST_F(MainWindowTest, ToolBarPlacesComeBackFromTheUserSettings)
{
    // The window is destroyed before the test writes its own places, since the window's saving
    // would otherwise replace them.
    Window.reset();   // saves the places: all four bars in one row
    QFile ini(Dir.path() + QStringLiteral("/UserSet.ini"));
    ASSERT_TRUE(ini.exists());
    // The user moved "Дополнительно" to a second row.
    TUserSettings settings(Dir.path());
    // The first number sets the row, the second the start within it. Three bars share row 0 and
    // start at 0, 210 and 370, which leaves a gap of 10 after the third number is added: 0 + 200 =
    // 200, 210 + 150 = 360. The fourth has 40 and so goes to a lower row.
    std::array<uUserSettings::TToolBarPlace, 4> places{{{0, 0, 200}, {0, 210, 150}, {0, 370, 500}, {40, 0, 120}}};
    settings.SaveToolBarSettings(places);
    Window = std::make_unique<TAppConsoleForm>();
    Window->resize(1000, 700);
    Window->show();
    // Positions are settled by the layout, so pending events are processed before they are read.
    // The checks compare the bars with each other and not with the stored numbers, which leaves
    // room for the style's own spacing.
    QApplication::processEvents();
    EXPECT_GT(Window->ctActionToolBar4->y(), Window->ctActionToolBar1->y());
    EXPECT_EQ(Window->ctActionToolBar2->y(), Window->ctActionToolBar1->y());
    EXPECT_LT(Window->ctActionToolBar1->x(), Window->ctActionToolBar2->x());
}
