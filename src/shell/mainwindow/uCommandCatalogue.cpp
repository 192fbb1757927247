/*
 * Holds a fixed set of commands as text tables and turns them, on first use, into a catalogue,
 * menu and toolbar layouts and a command-to-icon map. The command name is the key that ties these
 * tables together; nothing here checks one against another, so a rename must be made in all of
 * them. FindCommand resolves a name through a hash of catalogue positions, and CommandNumber
 * yields the number that goes with the command's family. Menus are flat token lists: MenuEntryRule
 * classifies a token by menu title and text, and MenuEntryVisible combines that rule with two mode
 * flags.
 */
#include "shell/mainwindow/uCommandCatalogue.h"

#include <QHash>

namespace uCommandCatalogue {

// "name=caption" lines.
const char* const RunDirCommands = R"(cmdRunDirectory=Запуск справочника
cmdRunDir0003=Пользователи 
cmdRunDir0005=Журналы документов
cmdRunDir0006=Каталог документов
cmdRunDir0007=Журналы проводок
cmdRunDir0012=Каталог форм печати
cmdRunDir0014=Корректные проводки
cmdRunDir0016=Документы-основания
cmdRunDir0017=Проводки авансов
cmdRunDir0018=Счета расчетов
cmdRunDir0020=Внешняя отчетность
cmdRunDir0023=Настройка импорта
cmdRunDir0024=Настройка аналитики умолчания
cmrRunDir0025=Права доступа
cmdRunDir0028=Справочная информация
cmdRunDir0101=ВНА (внеоборотные активы)
cmdRunDir0102=ОС, НМА, НПА
cmdRunDir0103=Подразделения учета ОС, НМА, НПА
cmdRunDir0104=МОЛ в подразделениях
cmdRunDir0105=ОКОФ
cmdRunDir0106=Амортизационные группы
cmdRunDir0108=Виды НФА
cmdRunDir0201=Материалы
cmdRunDir0202=Номенклатура
cmdRunDir0203=Места хранения (склады)
cmdRunDir0204=МОЛ на складах
cmdRunDir0205=Виды материалов
cmdRunDir0206=Виды номенклатуры
cmdRunDir0301=Статьи затрат
cmdRunDir0302=Статьи затрат на производство
cmdRunDir0303=Статьи затрат на строительство
cmdRunDir0304=Статьи затрат обслуживающих производств
cmdRunDir0305=Статьи издержек обращения
cmdRunDir0306=Статьи коммерческих расходов
cmdRunDir0307=Статьи общепроизводственных затрат
cmdRunDir0308=Статьи общехозяйственных затрат
cmdRunDir0309=Статьи расходов на продажу
cmdRunDir0310=Статьи затрат вспомогат.производств
cmdRunDir0320=Правила распределения косвенных затрат
cmdRunDir0401=Движение денежных средств
cmdRunDir0402=Банки
cmdRunDir0403=Примечания в ПП
cmdRunDir0405=Валюты
cmdRunDir0501=Контрагенты
cmdRunDir0502=Договоры
cmdRunDir0503=Расчетные счета
cmdRunDir0504=Свойства контрагентов
cmdRunDir0602=Юридические лица
cmdRunDir0603=Управленческая аналитика
cmdRunDir0604=Подразделения
cmdRunDir0605=Физические лица
cmdRunDir0606=Сотрудники
cmdRunDir0607=Сотрудники в подразделениях
cmdRunDir0608=Отделы
cmdRunDir0609=Бригады
cmdRunDir0610=Налоги и отчисления
cmdRunDir0611=Расчетные счета юр.лиц
cmdRunDir0613=Дети
cmdRunDir0701=Бланки строгой отчетности
cmdRunDir0702=Денежные документы
cmdRunDir0801=Прочие доходы и расходы
cmdRunDir0802=Резервы
cmdRunDir0803=Доходы будущих периодов
cmdRunDir0804=Расходы будущих периодов
cmdRunDir0805=Прибыли и убытки
cmdRunDir0901=Прочие объекты учета
cmdRunDir0902=Оборудование к монтажу
cmdRunDir0903=Ценные бумаги
cmdRunDir0920=Журнал задач
cmdRunDir0921=Реестр договоров
cmdRunDir0922=Журнал контактов
cmdRunDir0924=Вопросы
cmdRunDir0925=Журнал опроса
cmdRunDir1001=КБК
cmdRunDir1002=Перечень получателей средств
cmdRunDir1003=Разделы и подразделы
cmdRunDir1004=Целевые статьи
cmdRunDir1005=Виды расходов
cmdRunDir1006=Классификация доходов
cmdRunDir1007=Источники финансирования
cmdRunDir1008=Группы источников финансирования
cmdRunDir1009=КОСГУ
cmdRunDir1010=Субъекты РФ
cmdRunDir1011=Федеральные округа
cmdRunDir1012=Виды целевых средств
cmdRunDir1013=Виды поступлений ЦС
cmdRunDir1014=Настройка КОСГУ
cmdRunDir1015=Бюджетные обязательства
cmdRunDir1019=Сметы
cmdRunDir1101=Типы удостоверений личности
cmdRunDir1102=Должности, профессии
cmdRunDir1103=Категории довольствующихся
cmdRunDir1201=Виды расходов
cmdRunDir1202=Группы видов расходов
cmdRunDir1203=Условия поступления и выбытия
cmdRunDir1204=Внереализационные доходы
cmdRunDir1205=Внереализационные расходы
cmdRunDir1206=Прямые расходы осн.производства
cmdRunDir1207=Анализ счетов бух.учета
cmdRunDir1208=Виды прочих доходов и расходов
cmdRunDir1209=Виды начислений по оплате труда)";

// CommandNumber reads the number of these names from the tenth character on, so the prefix must
// keep its length of nine. Fewer than four digits are fine: cmdJurDoc999 gives 999. cmdJurDoc0000
// gives a valid 0, which only the ok flag tells apart from a name without a number.
const char* const JurDocCommands = R"(cmdJurDoc0000=Журнал документов
cmdJurDoc0101=Документы по НФА (ОС, НМА, НПА)
cmdJurDoc0201=Документы по материалам
cmdJurDoc0202=Документы по номенклатуре
cmdJurDoc0301=Платежные документы
cmdJurDoc0302=Банковские выписки
cmdJurDoc0303=Кассовые документы
cmdJurDoc0304=Авансовые отчеты
cmdJurDoc0305=Доверенности
cmdJurDoc0306=Санкционирование расходов
cmdJurDoc0307=Госконтракты
cmdJurDoc0401=Счета на оплату полученные
cmdJurDoc0402=Счета на оплату выданные
cmdJurDoc0403=Счета-фактуры полученные
cmdJurDoc0404=Счета-фактуры выданные
cmdJurDoc0405=Книга покупок
cmdJurDoc0406=Книга продаж
cmdJurDoc0501=Регламентные документы
cmdJurDoc0601=Операции
cmdJurDoc0602=Типовые операции
cmdJurDoc0701=Зачет авансов
cmdJurDoc0801=Документы импорта
cmdJurDoc999=Журналы документов
cmdJurDoc2400=Родительская плата
cmdJurDoc2500=Бланки строгой отчетности
cmdJurDoc2600=Документы для казначейства)";

// The digits at the end of each name become the command's tag in AddLines, so renumbering a name
// also changes its tag. Three and four digits can be mixed because leading zeros drop out:
// cmdRunReport0603 gives 603 and cmdRunReport604 gives 604. Captions repeat, for instance for 0601
// and 1401, so a caption cannot identify a command.
const char* const ReportCommands = R"(cmdRunReport0101=Оборотно-сальдовая ведомость
cmdRunReport0102=Главная книга
cmdRunReport0103=Шахматка
cmdRunReport0201=Анализ счета
cmdRunReport0202=Анализ счета по датам
cmdRunReport0203=Анализ счета по аналитике
cmdRunReport0204=Оборотно-сальдовая ведомость по счету
cmdRunReport0205=Карточка счета
cmdRunReport0301=Анализ аналитики
cmdRunReport0302=Карточка аналитики
cmdRunReport0401=Журнал регистрации кассовых ордеров
cmdRunReport0402=Книга по учету бланков строгой отчетности
cmdRunReport0501=Книга покупок (продаж)
cmdRunReport0502=Реестр СФ
cmdRunReport0601=Оборотная ведомость
cmdRunReport0602=Ведомость остатков
cmdRunReport0603=Ведомость движения
cmdRunReport604=Прайс-лист
cmdRunReport605=Ведомость выдачи МПЗ
cmdRunReport606=Сверка регистра и проводок
cmdRunReport607=Анализ списания
cmdRunReport0701=Журналы-ордера
cmdRunReport0801=Журнал-главная
cmdRunReport0802=Журнал операций
cmdRunReport0803=Карточка учета ЛБО (0504062)
cmdRunReport0804=Карточка учета средств и расчетов (0504051)
cmdRunReport0805=Многографная карточка (0504054)
cmdRunReport0806=Многографная карточка (0512026)
cmdRunReport0807=Карточка учета выданных ссуд (0511021)
cmdRunReport0901=Журнал операций по счету 'Касса'
cmdRunReport0902=Журнал операций по лицевым счетам
cmdRunReport0903=Журналы прочие
cmdRunReport0904=ОСВ по счетам ЕПС
cmdRunReport0905=Главная книга (синтетические счета)
cmdRunReport0906=Главная книга (аналитические счета)
cmdRunReport0907=Исполнение ЛБО
cmdRunReport0908=Поступление (выбытие) внебюджетных средств
cmdRunReport0909=Ведомость неисполненых БО
cmdRunReport0910=Смета доходов и расходов
cmdRunReport0911=Отчет об исполнении сметы
cmdRunReport1203=Сводные проводки
cmdRunReport1204=Исполнение договоров
cmdRunReport1301=Регламентная отчетность
cmdRunReport1401=Оборотная ведомость
cmdRunReport1402=Ведомость остатков
cmdRunReport1403=Ведомость движения
cmdRunReport1404=Опись инвентарных карточек
cmdRunReport1405=Ведомость износа
cmdRunReport1406=Инвентаризация
cmdRunReport1407=Инвентарная карточка
cmdRunReport1408=Карточка (ф.296)
cmdRunReport1409=Реестр платежных поручений
cmdRunReport1410=Журнал регистрации БО
cmdRunReport1411=Ведомость переоценки
cmdRunReport1412=Акт переоценки
cmdRunReport1413=Акт о результатах инвентаризации
cmdRunReport1414=Акт инвентаризации денежных средств
cmdRunReport1415=Сводная ведомость переоценки
cmdRunReport1416=Книга учета доходов и расходов
cmdRunReport1417=Инвентаризационная опись ден. средств (ф.0504088)
cmdRunReport1418=Инвентаризационная опись БСО и ДД (0504086)
cmdRunReport1419=Инвентаризационная опись остатков на счетах (0504082)
cmdRunReport1420=Табель учета посещаемости детей
cmdRunReport1421=Ведомость по расчетам с родителями
cmdRunReport1422=Реестр закупок
cmdRunReport1423=Инвентарный список НФА
cmdRunReport1424=Реестр заявок на кассовый расход
cmdRunReport9999=Анализ оплаты)";

// Tags come from the digits here too and overlap with those of the reports: cmdTaxAccount0101 and
// cmdRunReport0101 both get 101. Code that looks at a tag must therefore look at the family as
// well.
const char* const TaxCommands = R"(cmdTaxAccount0101=Журнал учета движения денежных средств
cmdTaxAccount0102=Журнал учета операций приобретения и выбытия имущества
cmdTaxAccount0103=Журнал учета прочих хозяйственных операций
cmdTaxAccount0104=Журнал регламентных операций
cmdTaxAccount0201=Регистр учета операций приобретения имущества, работ, услуг, прав
cmdTaxAccount0202=Регистр учета операций выбытия имущества, работ, услуг, прав
cmdTaxAccount0203=Регистр учета поступлений денежных средств
cmdTaxAccount0204=Регистр учета расхода денежных средств
cmdTaxAccount0205=Регистр учета расходов по оплате труда
cmdTaxAccount0206=Регистр учета прямых расходов на производство
cmdTaxAccount0301=Регистр-расчет амортизации нематериальных активов
cmdTaxAccount0302=Регистр учета договоров на добровольное страхование
cmdTaxAccount0303=Регистр учета расходов по добровольному страхованию
cmdTaxAccount0304=Регистр-расчет учета расходов по страхованию работников
cmdTaxAccount0305=Регистр-расчет стоимости остатков незавершенного производства
cmdTaxAccount0401=Регистр информации об объекте основных средств
cmdTaxAccount0402=Регистр информации об объекте нематериальных активов
cmdTaxAccount0403=Регистр информации о движении МПЗ
cmdTaxAccount0404=Регистр учета стоимости МПЗ, списанных в отчетном периоде
cmdTaxAccount0405=Регистр учета расходов будущих периодов
cmdTaxAccount0406=Регистр учета операций по движению дебиторской и кредиторской задолженности
cmdTaxAccount0501=Регистр-расчет амортизации основных средств
cmdTaxAccount0502=Регистр-расчет амортизационной премии
cmdTaxAccount0503=Регистр учета прочих расходов текущего периода
cmdTaxAccount0504=Регистр расчет остатка транспортных расходов
cmdTaxAccount0505=Регистр учета внереализационных расходов текущего периода
cmdTaxAccount0506=Регистр-расчет фин. результатов от реализации амортизируемого имущества
cmdTaxAccount0507=Регистр учета доходов текущего периода)";

// These entries are added without taking a tag from the name, and CommandNumber has no case for
// their family, so it returns the Tag field and not the digits. Here it is the full name that
// tells them apart.
const char* const ProcCommands = R"(cmdRunProc0101=Проведение документов
cmdRunProc0102=Управление итогами
cmdRunProc0103=Удаление помеченных объектов
cmdRunProc0104=Обмен данными
cmdRunProc0105=Перерасчет регистров
cmdRunProc0106=Расчет средней цены
cmdRunProc0107=Формирование книг покупок (продаж)
cmdRunProc0110=Импорт справочника номенклатуры
cmdRunProc0111=Замена аналитик)";

// CommandNumber parses these numbers on demand after a prefix of thirteen characters, so
// cmdRunService0104 gives 104 although AddLines derives no tag from it.
const char* const ServiceCommands = R"(cmdRunService0101=Переиндексация
cmdRunService0102=Оптимизация БД
cmdRunService0104=Структуры БД
cmdRunService0105=Копия данных
cmdRunService0106=Конвертер таблиц
cmdRunService0108=Проверка целостности системы)";

// name=caption=category
const char* const OtherCommands = R"(cmdFileNew=Новый=Файлы
cmdFileOpen=Открыть=Файлы
cmdFileClose=Закрыть=Файлы
cmdFileSave=Сохранить=Файлы
cmdFileSaveAs=Сохранить как=Файлы
cmdFilePreview=Просмотр=Файлы
cmdFileRun=Выполнить=Файлы
cmdFileExit=Выход=Файлы
cmdWindowCascade=Каскад=Окна
cmdWindowTileHorizontal=Горизонтально=Окна
cmdWindowTileVertical=Вертикально=Окна
cmdWindowMinimizeAll=Минимизировать все=Окна
cmdWindowArrange=Упорядочить=Окна
cmdWindowClose=Закрыть=Окна
cmdCalc=Калькулятор=Сервис
cmdHelpContents=Содержание=Помощь
cmdHelpTopicSearch=Поиск темы=Помощь
cmdHelpOnHelp=О помощи=Помощь
cmdHelpContextAction=Контекстная помощь=Помощь
cmdCalendar=Календарь=Сервис
cmdMonitor=Монитор=Сервис
cmdUserMonitor=Монитор пользователей=Сервис
cmdLock=Блокировка=Сервис
cmdAccount=План счетов=Справочники
cmdEnumeration=Справочник типов перечислений=Справочники
cmdDirCatalogue=Каталог справочников=Справочники
cmdUserParameters=Пользовательские настройки=Справочники
cmdGlobalParameters=Общие настройки=Справочники
cmdJournalEntries=Журнал проводок=Журналы
cmdClosePeriod=Удаление данных периода=Сервис
cmdFontEdit=Установка шрифта=Сервис
cmdColorEdit=Установка цвета=Сервис
cmdBackColorEdit=Установка цвета фона=Сервис
cmdCustomizeDlg=Панель инструментов=Сервис
cmdAbout=О программе=Помощь
cmdNPSBudjet=Переход на новый план счетов (бюджет)=Сервис
cmdSetRefShablon=Формирование шаблонов справочников=Сервис
cmdCheckReference=Проверка состояния справочников=Сервис
cmdPrint=Печать=Файлы
cmdPagePrintSetup=Параметры страницы=Файлы
cmdExportInBank=Выгрузка файла в банк=Сервис
cmdAboutSystem=О системе=Помощь
cmdProtocol=Протокол действий пользователей=Сервис
cmdImportRef=Импорт справочников=Сервис
cmdCheckForm=Проверка форм отчетности=Сервис
cmdQuickStart=Быстрое освоение 'Дебетон+'=Помощь
cmdRunUpgrade=Переход на конфигурацию=Сервис
cmdRunRefreshOpenDefaultDS=Обновить открытые справочники=Сервис
cmdCheckUpdate=Проверить наличие обновлений=Сервис
cmdWriteLetter=Написать письмо=Помощь
cmdURLGoToSite=Сайт разработчика=Помощь
cmdURLGoToForum=Форум разработчика=Помощь
cmdURLGoToAskQuestion=Задать вопрос=Помощь)";

// Appends one command per line of text, in the order of the text, so that several tables can be
// added to the same list. In the Single family each line brings its own category as a third field,
// which replaces the category argument; the other families use the argument as it is. With
// tagFromName the trailing digits of the name become the tag; without it Tag keeps whatever a new
// TCommandDef holds.
void AddLines(std::vector<TCommandDef>& list, const char* text, const QString& category, TCommandFamily family,
              bool tagFromName)
{
    // The tables hold Cyrillic captions in UTF-8, hence the explicit decoding. This split keeps
    // empty parts, so a blank line, or a line break before the closing delimiter of a table, would
    // add a command with an empty name. The tables must start and end directly at their
    // delimiters.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The first '=' ends the name, so a caption may itself contain more of them. Nothing is
        // trimmed: blanks around the text become part of the name or caption. A line without '='
        // would give eq = -1, for which left and mid(0) both return the whole line.
        const int eq = line.indexOf(QLatin1Char('='));
        TCommandDef c;
        c.Name = line.left(eq);
        c.Caption = line.mid(eq + 1);
        c.Category = category;
        c.Family = family;
        if (family == TCommandFamily::Single) {
            // Caption still holds two fields at this point. For cmdFileNew it is "Новый=Файлы":
            // eq2 is 5, the category becomes "Файлы" and the caption "Новый". The category has to
            // be taken first, because the next assignment shortens the string it is read from.
            // Searching from the end leaves an '=' inside the caption alone.
            const int eq2 = c.Caption.lastIndexOf(QLatin1Char('='));
            c.Category = c.Caption.mid(eq2 + 1);
            c.Caption = c.Caption.left(eq2);
        }
        if (tagFromName) {
            // Walks back to the first digit of the trailing run. cmdRunReport604 has 15 characters
            // and the loop stops at i = 12, which leaves "604". Digits elsewhere in a name would
            // not count. The i > 0 test keeps at(i - 1) in range for a name that is empty or
            // consists of digits alone.
            int i = c.Name.size();
            while (i > 0 && c.Name.at(i - 1).isDigit())
                --i;
            // toInt works in base 10 by default, so a leading zero does not mean octal and "0101"
            // becomes 101. A name without trailing digits leaves an empty string here and gets tag
            // 0.
            c.Tag = c.Name.mid(i).toInt();
        }
        list.push_back(c);
    }
}

// Assembles the catalogue; CommandCatalogue runs it once and keeps the result. The order of the
// calls is the order of the vector. The tag correction near the end finds its command by searching
// the list, so it must stay behind the call that adds the reports.
std::vector<TCommandDef> BuildCatalogue()
{
    std::vector<TCommandDef> list;
    // RunDir and JurDoc need no tag, since CommandNumber reads their number from the name on
    // demand. There it can also report that cmdRunDirectory has no number, a case that a tag of 0
    // could not express.
    AddLines(list, RunDirCommands, QStringLiteral("Справочники"), TCommandFamily::RunDir, false);
    AddLines(list, JurDocCommands, QStringLiteral("Журналы"), TCommandFamily::JurDoc, false);
    // Reports and tax registers get their tag here and CommandNumber later returns it without
    // looking at the name. Name and tag can thus differ: cmdRunReport0302 receives 302 at first
    // and ends up with 301, the tag that cmdRunReport0301 has as well.
    AddLines(list, ReportCommands, QStringLiteral("Отчеты"), TCommandFamily::RunReport, true);
    AddLines(list, TaxCommands, QStringLiteral("Налоговый учет"), TCommandFamily::TaxAccount, true);
    AddLines(list, ProcCommands, QStringLiteral("Обработки"), TCommandFamily::RunProc, false);
    AddLines(list, ServiceCommands, QStringLiteral("Сервис"), TCommandFamily::RunService, false);
    const QString registers = QStringLiteral("Регистры");
    // The entries written out from here on fill TCommandDef by position: name, caption, category,
    // tag, family. Reordering that type would break them, at worst without a compile error where
    // two neighbours are both strings.
    list.push_back({QStringLiteral("cmdRegisterBItog"), QStringLiteral("Бухгалтерские итоги"), registers, 0,
                    TCommandFamily::Single});
    // The tags 101 to 105 run across three families. This command and the next have a family each,
    // while the three cmdRegisterRests commands share Register and are told apart by 103, 104 and
    // 105.
    list.push_back({QStringLiteral("cmdRegisterKAG"), QStringLiteral("Расчеты с контрагентами"), registers, 101,
                    TCommandFamily::RegisterKAG});
    list.push_back({QStringLiteral("cmdRegisterKAGSverka"), QStringLiteral("Акты сверок"), registers, 102,
                    TCommandFamily::RegisterKAGSverka});
    list.push_back({QStringLiteral("cmdRegisterRestsMaterials"), QStringLiteral("Карточки материалов"), registers, 103,
                    TCommandFamily::Register});
    list.push_back({QStringLiteral("cmdRegisterRestsNomenclature"), QStringLiteral("Карточки товаров"), registers, 104,
                    TCommandFamily::Register});
    list.push_back({QStringLiteral("cmdRegisterRestsOS"), QStringLiteral("Карточки НФА (ОС, НМА, НПА)"), registers, 105,
                    TCommandFamily::Register});
    // The category argument is empty because AddLines takes the category of Single commands from
    // the third field of each line.
    AddLines(list, OtherCommands, QString(), TCommandFamily::Single, false);
    // Place-holders.
    for (int i = 1; i <= ActionSlotCount; ++i) {
        // Slots count from 1 and the loop includes ActionSlotCount itself, so the names are
        // Action1, Action2 and so on without leading zeros. A lookup through FindCommand has to
        // compose the name in the same way. Caption and name start out equal, and the tag is 0, so
        // the name is the only thing that distinguishes one slot from the next.
        const QString name = QStringLiteral("Action") + QString::number(i);
        list.push_back({name, name, QStringLiteral("Действия"), 0, TCommandFamily::Slot});
    }
    // Has tag 101 like cmdRegisterKAG but belongs to Register, so family and tag together remain
    // distinct.
    list.push_back({QStringLiteral("cmdRegister0101"), QStringLiteral("Неизвестный регистр"), registers, 101,
                    TCommandFamily::Register});
    list.push_back({QStringLiteral("cmdGluk"), QStringLiteral("Шаблон"), QStringLiteral("Дополнительно"), 0,
                    TCommandFamily::Placeholder});
    // The one report command whose tag is not its digits.
    for (TCommandDef& c : list)
        if (c.Name == QLatin1String("cmdRunReport0302"))
            c.Tag = 301;
    return list;
}

} // namespace uCommandCatalogue

const std::vector<TCommandDef>& CommandCatalogue()
{
    // Built on the first call; the language guarantees that concurrent first calls build it once.
    // The vector is const and does not grow afterwards, so pointers to its elements, such as those
    // FindCommand returns, stay valid until static objects are destroyed at exit.
    static const std::vector<TCommandDef> list = uCommandCatalogue::BuildCatalogue();
    return list;
}

// Finds a command by its exact, case-sensitive name. Unknown names give nullptr, and so do the
// layout tokens "|", "<" and ">...", so code that walks a menu or toolbar must test the result.
// The pointer refers into the shared catalogue and must not be deleted.
const TCommandDef* FindCommand(const QString& name)
{
    // Maps each name to its position in the catalogue. The initialiser calls CommandCatalogue, so
    // the catalogue is complete before the index is and, as statics are destroyed in reverse
    // order, also outlives it. If a name were listed twice, insert would replace the earlier
    // position and the later entry would win.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& list = CommandCatalogue();
        for (int i = 0; i < int(list.size()); ++i)
            h.insert(list[i].Name, i);
        return h;
    }();
    // constFind keeps a missing name apart from position 0, which is cmdRunDirectory. A lookup
    // with value() would return 0 in both cases.
    auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &CommandCatalogue()[*it];
}

// Reads the number that follows the first prefixLength characters of a name. The prefix is
// skipped, not compared, so cmrRunDir0025 with length 9 gives 25 just as a name starting with
// cmdRunDir would. A result of 0 is ambiguous on its own: ok is true for a real zero and false
// when there is no number. ok may be null if the caller does not care.
int CommandNumberFromName(const QString& name, int prefixLength, bool* ok)
{
    bool good = false;
    // Takes four characters at most, so a fifth digit would be cut off, while a shorter rest such
    // as "999" is used as it is. A name that ends within the prefix leaves an empty string.
    const QString digits = name.mid(prefixLength, 4);
    // For cmdRunDirectory and prefix length 9 the rest is "ecto"; toInt fails and sets good to
    // false. An empty rest skips the conversion and good keeps its initial false, so both cases
    // end in 0 with ok false.
    const int n = digits.isEmpty() ? 0 : digits.toInt(&good);
    if (ok)
        *ok = good;
    return good ? n : 0;
}

// Chooses the source of the number by family: the name for RunDir, JurDoc and RunService, the
// stored tag for the rest. A new family whose tag is not filled in needs a case of its own here.
// Numbers from different families can coincide, so they have to be compared together with the
// family.
int CommandNumber(const TCommandDef& command, bool* ok)
{
    switch (command.Family) {
    case TCommandFamily::RunDir:
    case TCommandFamily::JurDoc:
        // 9 is the length of both cmdRunDir and cmdJurDoc: cmdRunDir0602 leaves "0602" and gives
        // 602.
        return CommandNumberFromName(command.Name, 9, ok);
    case TCommandFamily::RunService:
        // 13 is the length of cmdRunService: cmdRunService0108 leaves "0108" and gives 108.
        return CommandNumberFromName(command.Name, 13, ok);
    default:
        // A stored tag counts as valid even when it is 0, as for cmdRegisterBItog and the slots.
        // Here ok does not prove that the command has a number of its own.
        if (ok)
            *ok = true;
        return command.Tag;
    }
}

// Returns the menus in table order, each with a flat list of tokens. Besides command names these
// are "|" for a separator, "|b" for a separator that MenuEntryRule ties to budget mode, ">" plus a
// title to open a submenu and "<" to end it. The marks stay in Entries like any other item, so
// whoever builds the menu has to read them in sequence. Submenus are not nested in this table:
// each ">" meets its "<" before the next ">".
const std::vector<TMenuDef>& MainMenuTree()
{
    // Adjacent literals are joined with nothing in between, so a blank is needed at each seam, or
    // two names would fuse into one token. Names are not checked against the catalogue while the
    // tree is built; a mistyped one only shows when FindCommand returns nullptr. cmrRunDir0025 is
    // spelled here as it is in the catalogue, and the two must change together.
    static const std::vector<TMenuDef> tree = [] {
        // Entries separated by blanks; submenu titles after ">" use "~" for a blank.
        static const char* menus[][2] = {
            {"Файлы", "cmdFileNew cmdFileOpen cmdFileClose cmdFileSave cmdFileSaveAs | cmdPrint cmdPagePrintSetup "
                      "cmdFilePreview | cmdFileRun | cmdFileExit"},
            {"Действия", ""},
            {"Журналы", "cmdJurDoc0000 cmdJournalEntries | cmdJurDoc999 | cmdJurDoc0101 cmdJurDoc0201 cmdJurDoc0202 | "
                        "cmdJurDoc0301 cmdJurDoc0302 cmdJurDoc0303 cmdJurDoc0304 cmdJurDoc0305 cmdJurDoc2600 | "
                        "cmdJurDoc0403 cmdJurDoc0404 cmdJurDoc0405 cmdJurDoc0406 | cmdJurDoc0701 cmdJurDoc0501 "
                        "cmdJurDoc0306 |b cmdJurDoc0307 cmdJurDoc2400 cmdJurDoc2500 | cmdJurDoc0401 cmdJurDoc0402 | "
                        "cmdJurDoc0601 | cmdJurDoc0602"},
            {"Регистры", "cmdRegisterBItog | cmdRegisterRestsOS cmdRegisterRestsMaterials cmdRegisterRestsNomenclature "
                         "| cmdRegisterKAG cmdRegisterKAGSverka"},
            {"Налоговый учет",
             "cmdTaxAccount0101 cmdTaxAccount0102 cmdTaxAccount0103 cmdTaxAccount0104 | "
             ">Регистры~учета~хозяйственных~операций cmdTaxAccount0201 cmdTaxAccount0202 cmdTaxAccount0203 "
             "cmdTaxAccount0204 cmdTaxAccount0205 cmdTaxAccount0206 < "
             ">Регистры~промежуточных~расчетов cmdTaxAccount0301 cmdTaxAccount0302 cmdTaxAccount0303 "
             "cmdTaxAccount0304 cmdTaxAccount0305 < "
             ">Регистры~учета~состояния~единицы~налогового~учета cmdTaxAccount0401 cmdTaxAccount0402 "
             "cmdTaxAccount0403 cmdTaxAccount0404 cmdTaxAccount0405 cmdTaxAccount0406 < "
             ">Регистры~формирования~отчетных~данных cmdTaxAccount0501 cmdTaxAccount0502 cmdTaxAccount0503 "
             "cmdTaxAccount0504 cmdTaxAccount0505 cmdTaxAccount0506 cmdTaxAccount0507 <"},
            {"Обработки", "cmdRunProc0101 cmdRunProc0102 cmdRunProc0103 cmdRunProc0104 | cmdRunProc0106 "
                          "cmdRunProc0105 | cmdRunProc0107"},
            {"Отчеты",
             "cmdRunReport0101 cmdRunReport0102 cmdRunReport0103 | cmdRunReport0701 cmdRunReport0204 | "
             "cmdRunReport0201 cmdRunReport0202 cmdRunReport0203 cmdRunReport0205 "
             ">Анализ~аналитики cmdRunReport0301 cmdRunReport0302 < | "
             ">Денежные~средства cmdRunReport0401 cmdRunReport1409 cmdRunReport1424 cmdRunReport0402 < "
             ">НФА~(ОС,~НМА,~НПА) cmdRunReport1401 cmdRunReport1402 cmdRunReport1403 | cmdRunReport1404 "
             "cmdRunReport1423 cmdRunReport1407 cmdRunReport1405 < "
             ">Материалы,~номенклатура cmdRunReport0601 cmdRunReport0602 cmdRunReport0603 | cmdRunReport604 "
             "cmdRunReport1408 cmdRunReport605 cmdRunReport606 cmdRunReport607 < "
             ">Расчеты cmdRunReport1422 | cmdRunReport1420 cmdRunReport1421 < | "
             ">Переоценка cmdRunReport1411 cmdRunReport1415 cmdRunReport1412 < | "
             ">Инвентаризация cmdRunReport1406 cmdRunReport1413 cmdRunReport1414 cmdRunReport1419 cmdRunReport1418 "
             "cmdRunReport1417 < |b "
             ">Регламентированные~регистры~(бюджет) cmdRunReport0801 | cmdRunReport0802 cmdRunReport0803 "
             "cmdRunReport1410 cmdRunReport0804 cmdRunReport0805 cmdRunReport0806 cmdRunReport0807 < "
             ">Дополнительные~регистры~(бюджет) cmdRunReport0901 cmdRunReport0902 cmdRunReport0903 | "
             "cmdRunReport0904 cmdRunReport0905 cmdRunReport0906 cmdRunReport0907 cmdRunReport0908 cmdRunReport0909 "
             "cmdRunReport0910 cmdRunReport0911 < | cmdRunReport0501 cmdRunReport0502 | "
             ">Дополнительно cmdRunReport1203 cmdRunReport1204 cmdRunReport9999 < cmdRunReport1416 cmdRunReport1301"},
            {"Справочники",
             "cmdAccount | >Структура cmdRunDir0602 | cmdRunDir0604 cmdRunDir0608 cmdRunDir0609 | cmdRunDir0605 "
             "cmdRunDir0606 cmdRunDir0607 | cmdRunDir0603 < "
             ">ОС,~НМА,~ВНА cmdRunDir0101 cmdRunDir0102 | cmdRunDir0103 cmdRunDir0104 | cmdRunDir0106 cmdRunDir0105 | "
             "cmdRunDir0108 < "
             ">Материалы~и~номенклатура cmdRunDir0201 cmdRunDir0202 | cmdRunDir0203 cmdRunDir0204 | cmdRunDir0205 "
             "cmdRunDir0206 < "
             ">Статьи~затрат cmdRunDir0301 | cmdRunDir0302 cmdRunDir0307 cmdRunDir0308 | cmdRunDir0303 cmdRunDir0310 "
             "cmdRunDir0304 | cmdRunDir0305 cmdRunDir0306 cmdRunDir0309 | cmdRunDir0320 < "
             ">Денежные~средства cmdRunDir0401 cmdRunDir0402 cmdRunDir0405 | cmdRunDir0403 < "
             ">Контрагенты cmdRunDir0501 cmdRunDir0502 cmdRunDir0503 cmdRunDir0504 < "
             ">Финансовые~результаты cmdRunDir0801 cmdRunDir0802 cmdRunDir0803 cmdRunDir0804 cmdRunDir0805 < "
             ">Прочее cmdRunDir0613 cmdRunDir0901 cmdRunDir0902 cmdRunDir0903 cmdRunDir0701 cmdRunDir0702 < "
             ">Классификаторы cmdRunDir1101 cmdRunDir1102 cmdRunDir1103 < "
             ">Бюджетные cmdRunDir1001 cmdRunDir1019 | cmdRunDir1002 cmdRunDir1003 cmdRunDir1004 cmdRunDir1005 | "
             "cmdRunDir1006 cmdRunDir1007 cmdRunDir1008 | cmdRunDir1009 cmdRunDir1014 | cmdRunDir1015 | "
             "cmdRunDir1010 cmdRunDir1011 | cmdRunDir1012 cmdRunDir1013 < "
             ">Налоговый~учет cmdRunDir1201 cmdRunDir1202 cmdRunDir1203 cmdRunDir1204 cmdRunDir1205 cmdRunDir1206 "
             "cmdRunDir1207 cmdRunDir1208 cmdRunDir1209 < | cmdEnumeration | "
             ">Системные cmdDirCatalogue cmdRunDir0005 cmdRunDir0006 cmdRunDir0016 cmdRunDir0007 cmdRunDir0020 | "
             "cmdRunDir0014 cmdRunDir0017 cmdRunDir0018 cmdRunDir0024 cmdRunDir0023 < "
             ">Настройки cmdUserParameters cmdGlobalParameters <"},
            {"Сервис",
             "cmdCalc cmdCustomizeDlg cmdCalendar cmdMonitor cmdUserMonitor cmdProtocol cmdRunDir0920 cmdRunDir0921 "
             "cmdRunDir0922 >Журнал~опроса cmdRunDir0924 cmdRunDir0925 < cmdLock | cmdFontEdit cmdColorEdit "
             "cmdBackColorEdit | cmdExportInBank cmdJurDoc0801 | cmdRunService0101 cmdRunService0102 "
             "cmdRunService0105 cmdRunRefreshOpenDefaultDS | "
             ">Администрирование cmdRunDir0003 cmrRunDir0025 cmdCheckUpdate | cmdRunService0104 cmdRunDir0012 "
             "cmdRunService0106 cmdClosePeriod cmdRunService0108 cmdNPSBudjet cmdRunUpgrade | cmdSetRefShablon "
             "cmdCheckReference | cmdCheckForm cmdImportRef cmdRunProc0110 cmdRunProc0111 <"},
            {"Окна", "cmdWindowClose cmdWindowCascade cmdWindowTileHorizontal cmdWindowTileVertical "
                     "cmdWindowMinimizeAll cmdWindowArrange"},
            {"Помощь", "cmdHelpContents cmdHelpTopicSearch cmdHelpOnHelp cmdHelpContextAction | cmdRunDir0028 | "
                       "cmdURLGoToSite cmdURLGoToForum cmdURLGoToAskQuestion cmdWriteLetter | cmdAbout cmdAboutSystem "
                       "cmdQuickStart"},
        };
        std::vector<TMenuDef> t;
        for (const auto& m : menus) {
            TMenuDef def;
            def.Title = QString::fromUtf8(m[0]);
            // SkipEmptyParts gives "Действия", whose text is empty, an empty list instead of one
            // empty token. It also makes extra blanks between tokens irrelevant.
            const QStringList entries = QString::fromUtf8(m[1]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The '~' may become a blank only after the split, or a submenu title would be cut
            // into several tokens. ">Журнал~опроса" turns into ">Журнал опроса", which is the
            // spelling the keys in MenuEntryRule use. The copy is needed because replace works in
            // place and e is const.
            for (const QString& e : entries)
                def.Entries << QString(e).replace(QLatin1Char('~'), QLatin1Char(' '));
            t.push_back(def);
        }
        return t;
    }();
    return tree;
}

// Returns the toolbars in table order. Their lists use the same blank-separated form as the menus,
// but with command names and "|" only: '~' is not converted here, so a submenu title with blanks
// would not come out as it does in MainMenuTree.
const std::vector<TToolBarDef>& ToolBarTree()
{
    static const std::vector<TToolBarDef> bars = [] {
        static const char* rows[][3] = {
            {"ctActionToolBar1", "Стандартная",
             "cmdFileNew cmdFileOpen cmdFileSave cmdFileSaveAs | cmdFilePreview cmdPrint | cmdFileExit"},
            {"ctActionToolBar2", "Сервис", "cmdCalc cmdCalendar cmdMonitor cmdUserMonitor cmdLock cmdFontEdit"},
            {"ctActionToolBar3", "Бухгалтерская",
             "cmdAccount | cmdJurDoc0000 cmdJournalEntries | cmdJurDoc0101 cmdJurDoc0201 cmdJurDoc0202 | "
             "cmdJurDoc0301 cmdJurDoc0302 cmdJurDoc0303 cmdJurDoc0304 cmdJurDoc0305 | cmdJurDoc0403 cmdJurDoc0404 "
             "cmdJurDoc0405 cmdJurDoc0406 | cmdJurDoc0602"},
            {"ctActionToolBar4", "Дополнительно",
             "cmdRegisterKAG cmdRegisterKAGSverka | cmdRegisterRestsOS cmdRegisterRestsMaterials "
             "cmdRegisterRestsNomenclature"},
        };
        std::vector<TToolBarDef> t;
        // The columns of a row fill TToolBarDef by position, the third one after being split into
        // tokens. The first two are both strings, so swapping them would still compile.
        for (const auto& r : rows)
            t.push_back({QString::fromUtf8(r[0]), QString::fromUtf8(r[1]),
                         QString::fromUtf8(r[2]).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
        return t;
    }();
    return bars;
}

// Maps command names to icon names. Commands without an icon have no entry, and the map is const,
// so callers must use find and handle a miss; operator[] is not available on it.
const std::map<QString, QString>& CommandIconNames()
{
    static const std::map<QString, QString> icons = [] {
        // Names and icons alternate in one long string. Leaving out a single word shifts each pair
        // behind it, so that icon names end up as keys. As in the menu table, every piece but the
        // last needs its closing blank.
        static const char* pairs =
            "cmdFileNew FILENEW cmdFileOpen FILEOPEN cmdFileSave FILESAVE cmdFileSaveAs FILESAVEAS cmdPrint PRINTER "
            "cmdPagePrintSetup PAGESETUP cmdFilePreview PREVIEW cmdFileExit EXITWIN cmdJurDoc0000 JURDOC "
            "cmdJournalEntries JURENT cmdJurDoc0101 JUROS cmdJurDoc0201 JURMAT cmdJurDoc0202 JURNOM "
            "cmdJurDoc0301 JURPLPOR cmdJurDoc0302 JURBANK cmdJurDoc0303 JURKASSA cmdJurDoc0304 JURAO "
            "cmdJurDoc0305 JURDOV cmdJurDoc0403 JURSFPRIH cmdJurDoc0404 JURSFRASH cmdJurDoc0405 JURBOOKPRIH "
            "cmdJurDoc0406 JURBOOKRASH cmdJurDoc0401 JURSTHPRIH cmdJurDoc0402 JURSTHRASH cmdJurDoc0602 JURHOPER "
            "cmdRegisterBItog REGBI cmdRegisterRestsOS REGOS cmdRegisterRestsMaterials REGMAT "
            "cmdRegisterRestsNomenclature REGNOM cmdRegisterKAG REGKAG cmdRegisterKAGSverka REGKAGSVERKA "
            "cmdRunProc0101 Z_EX_PD cmdRunProc0102 EXCHECKBI cmdRunProc0103 Z_EX_DELOBJ cmdRunProc0105 Z_EX_RECC "
            "cmdRunProc0106 EXCHECKREG cmdRunReport1301 Z_J_VNO cmdAccount REFACCOUNT cmdDirCatalogue REFREFCAT "
            "cmdRunDir0006 REFDOCCAT cmdCalc CALC cmdCustomizeDlg CUSTOMIZE cmdCalendar CALENDAR cmdMonitor MONITOR "
            "cmdUserMonitor USERMONITOR cmdProtocol ACTMON cmdLock LOCK cmdFontEdit FONTSET cmdJurDoc0801 JURDOCIMP "
            "cmdRunDir0003 Z_REF_USERS cmdRunService0104 REFBDSTRUCT cmdRunDir0012 REFPRINTFORMS "
            "cmdWindowCascade WINCASCADE cmdWindowTileHorizontal WINHORIZONT cmdWindowTileVertical WINVERTIKAL "
            "cmdHelpContents HELPCONTENT cmdHelpTopicSearch HELPTOPIC";
        const QStringList words = QString::fromLatin1(pairs).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::map<QString, QString> m;
        // Steps through the words two at a time. The i + 1 test drops an unpaired last word
        // instead of reading past the end of the list. For a command named twice, the later icon
        // would replace the earlier one.
        for (int i = 0; i + 1 < words.size(); i += 2)
            m[words[i]] = words[i + 1];
        return m;
    }();
    return icons;
}

// Tells under which condition a menu entry is shown. It judges the one token it is given:
// ">Расчеты" in "Отчеты" is BudgetOnly, but cmdRunReport1422 inside that submenu yields Always.
// Hiding a submenu together with its contents is therefore up to the caller.
TEntryRule MenuEntryRule(const QString& menuTitle, const QString& entry)
{
    // The keys consist of the title of the top-level menu, a slash and the entry as MainMenuTree
    // delivers it, with blanks in place of '~'. Entries inside a submenu also go by the top-level
    // title: cmdRunDir0613 stands under ">Прочее" but is listed with "Справочники". Renaming a
    // menu or submenu without adapting its keys here would silently make the affected entries
    // visible in all modes.
    static const QHash<QString, TEntryRule> rules = {
        {QStringLiteral("Журналы/cmdJurDoc2600"), TEntryRule::BudgetOnly},
        {QStringLiteral("Журналы/cmdJurDoc0306"), TEntryRule::BudgetOnly},
        {QStringLiteral("Журналы/cmdJurDoc0307"), TEntryRule::BudgetOnly},
        {QStringLiteral("Журналы/cmdJurDoc2400"), TEntryRule::BudgetOnly},
        {QStringLiteral("Журналы/cmdJurDoc2500"), TEntryRule::BudgetOnly},
        {QStringLiteral("Отчеты/cmdRunReport605"), TEntryRule::BudgetOnly},
        {QStringLiteral("Отчеты/>Расчеты"), TEntryRule::BudgetOnly},
        {QStringLiteral("Отчеты/>Регламентированные регистры (бюджет)"), TEntryRule::BudgetOnly},
        {QStringLiteral("Отчеты/>Дополнительные регистры (бюджет)"), TEntryRule::BudgetOnly},
        {QStringLiteral("Отчеты/cmdRunReport1204"), TEntryRule::BudgetOnly},
        {QStringLiteral("Справочники/cmdRunDir0613"), TEntryRule::BudgetOnly},
        {QStringLiteral("Справочники/cmdRunDir0701"), TEntryRule::BudgetOnly},
        {QStringLiteral("Справочники/cmdRunDir1103"), TEntryRule::BudgetOnly},
        {QStringLiteral("Справочники/>Бюджетные"), TEntryRule::BudgetOnly},
        {QStringLiteral("Отчеты/cmdRunReport1416"), TEntryRule::NonBudgetOnly},
        {QStringLiteral("Отчеты/cmdRunReport9999"), TEntryRule::SupportOnly},
        {QStringLiteral("Сервис/cmdRunDir0921"), TEntryRule::SupportOnly},
        {QStringLiteral("Сервис/cmdRunDir0922"), TEntryRule::SupportOnly},
        {QStringLiteral("Сервис/>Журнал опроса"), TEntryRule::SupportOnly},
    };
    // This separator is handled before the table because its rule is the same in every menu. In
    // "Журналы" it precedes three BudgetOnly commands and an ordinary "|" follows them, so outside
    // budget mode the whole group goes and a single separator remains.
    if (entry == QLatin1String("|b"))
        return TEntryRule::BudgetOnly;
    // Anything not listed is unrestricted. The rule holds for one menu only, so the same command
    // placed under another title needs its own key.
    return rules.value(menuTitle + QLatin1Char('/') + entry, TEntryRule::Always);
}

// Evaluates a rule from MenuEntryRule against the two modes. The flags are independent:
// supportInstallation does not reveal budget entries, and budgetMode does not reveal support
// entries. With budgetMode false and supportInstallation true, for example, BudgetOnly gives false
// while NonBudgetOnly and SupportOnly give true.
bool MenuEntryVisible(TEntryRule rule, bool budgetMode, bool supportInstallation)
{
    switch (rule) {
    case TEntryRule::BudgetOnly:
        return budgetMode;
    case TEntryRule::NonBudgetOnly:
        return !budgetMode;
    case TEntryRule::SupportOnly:
        return supportInstallation;
    // Covers Always, and also any rule added to the enum without a case here, which would then be
    // shown in every mode.
    default:
        return true;
    }
}
