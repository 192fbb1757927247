/*
 * Opens the windows that the program's commands ask for by number, key or keyword. Fixed tables
 * turn a number into a table key, and a registry turns a class name into a TObjectKind, a set of
 * callbacks that create, check, name and show an object. The usual course is to find the kind,
 * create the object from a TOpenRequest, check that it is ready, check its window name, and call
 * Show. When Show succeeds the object stays with its window; when a step fails the object is freed
 * here, through a QPointer in case it has already deleted itself. The registry, the URL opener and
 * the quick-start hook are shared by the whole program and can be replaced at run time.
 */
#include "shell/mainwindow/uObjectRunner.h"

#include "core/data/uDnCustomAggregate.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace uObjectRunner {

// The registry, keyed by class name exactly as written; unlike the form factories, it does not
// ignore case. It is local to the function so that kinds can be registered during static
// initialisation.
QHash<QString, TObjectKind>& Kinds()
{
    static QHash<QString, TObjectKind> kinds;
    return kinds;
}

// Starts out with the desktop's own opener; SetUrlOpener can put another in its place.
TUrlOpener& UrlOpener()
{
    static TUrlOpener opener = [](const QUrl& url) { return OpenWithDesktop(url); };
    return opener;
}

// Empty until SetQuickStartHook fills it, and ShowQuickStartForKind treats an empty hook as a
// feature that is not available.
TQuickStartHook& QuickStart()
{
    static TQuickStartHook hook;
    return hook;
}

// Gives null for an object of another class, which is how the helpers below tell aggregates from
// objects that need callbacks or plain QObject properties.
TDnCustomAggregate* AsAggregate(QObject* o)
{
    return qobject_cast<TDnCustomAggregate*>(o);
}

// The kind's callback comes first, then the Valid flag of an aggregate. An object that offers
// neither is taken as ready, so a kind whose creation can half fail has to supply IsReady.
bool KindReady(const TObjectKind& kind, QObject* o)
{
    if (kind.IsReady)
        return kind.IsReady(o);
    TDnCustomAggregate* a = AsAggregate(o);
    return a ? a->Valid : true;
}

// Falls back from the callback to the aggregate's WindowName and then to the QObject name. A blank
// result makes OpenByPattern skip its check for an open window.
QString KindWindowName(const TObjectKind& kind, QObject* o)
{
    if (kind.WindowName)
        return kind.WindowName(o);
    TDnCustomAggregate* a = AsAggregate(o);
    return a ? a->WindowName : o->objectName();
}

// Tries the callback, then the aggregate's WindowIcon, and last a dynamic property named
// "ImageIndex", so an object of an unknown class still carries its icon number.
void KindSetIcon(const TObjectKind& kind, QObject* o, int imageIndex)
{
    if (kind.SetImageIndex)
        kind.SetImageIndex(o, imageIndex);
    else if (TDnCustomAggregate* a = AsAggregate(o))
        a->WindowIcon = imageIndex;
    else
        o->setProperty("ImageIndex", imageIndex);
}

// The QPointer is cleared as soon as the object dies, whoever deletes it. A call after the object
// has freed itself, or a second call, therefore does nothing.
void FreeOnce(QPointer<QObject>& object)
{
    if (object)
        delete object.data();
}

// The kind of a class, or none after telling the user that the object is not available.
const TObjectKind* KindOrReport(const QString& className, const QString& what)
{
    auto it = Kinds().constFind(className);
    if (it == Kinds().constEnd() || !it->Create) {
        ShowObjectNotAvailable(what);
        return nullptr;
    }
    // Points into the hash, so the pointer holds only until a kind is registered or removed. Use
    // it at once and do not store it.
    return &*it;
}

// The opening pattern: create, ready, icon, open window of that name, open the window.
// iconAfterCheck sets the icon after the window-name check. Returns the created object only when
// keep is set (create-only reports); otherwise the object ends in a window or is freed.
QObject* OpenByPattern(const QString& className, const TOpenRequest& request, const QString& what,
                       bool iconAfterCheck = false)
{
    const TObjectKind* kind = KindOrReport(className, what);
    if (!kind)
        return nullptr;
    // A creator may return null when it cannot make the object; nothing is open then and nothing
    // needs freeing.
    QPointer<QObject> object = kind->Create(request);
    if (!object)
        return nullptr;
    // An object that is not ready is dropped without a message from here, so the object itself has
    // to tell the user why.
    if (!KindReady(*kind, object)) {
        FreeOnce(object);
        return nullptr;
    }
    if (!iconAfterCheck)
        KindSetIcon(*kind, object, request.ImageIndex);
    const QString name = KindWindowName(*kind, object);
    // The name is known only once the object exists, so the check comes after creation and an
    // empty answer must free the new object. An object with a blank name skips the check and goes
    // straight to Show.
    if (!name.trimmed().isEmpty() && ActivateOpenWindow(QString(), QString(), QString(), QString(), name).isEmpty()) {
        FreeOnce(object);
        return nullptr;
    }
    if (iconAfterCheck)
        KindSetIcon(*kind, object, request.ImageIndex);
    // A kind without Show cannot put the object in a window, so it is freed just as if Show had
    // failed.
    if (!kind->Show || !kind->Show(object, request))
        FreeOnce(object);
    // Null is returned after success as well, since the object now belongs to its window. The
    // result cannot be used to tell success from failure.
    return nullptr;
}

// Adapts the reference books to the callbacks of a kind, so they go through the same steps as the
// other objects. The callbacks cast the object back to TReferenceCustom and answer false if it is
// something else.
TObjectKind DefaultReferenceKind()
{
    TObjectKind kind;
    kind.Create = [](const TOpenRequest& r) -> QObject* {
        // Without a form factory the book could be created but not displayed, so the user is told
        // before any table is opened. The message uses the title, or the key when there is no
        // title.
        if (!ReferenceFormFactory()) {
            ShowObjectNotAvailable(r.Title.isEmpty() ? r.Key : r.Title);
            return nullptr;
        }
        return TReferenceCustom::CreateForTable(r.Owner, r.Key, r.WindowName, r.GridLookups, r.AllLookups);
    };
    kind.IsReady = [](QObject* o) {
        auto* book = qobject_cast<TReferenceCustom*>(o);
        return book && book->IsReady();
    };
    kind.Show = [](QObject* o, const TOpenRequest& r) {
        auto* book = qobject_cast<TReferenceCustom*>(o);
        return book && book->Execute(false, r.Id);
    };
    return kind;
}

// Adds the built-in kinds once. The flag stays set afterwards, so a default that
// RegisterObjectKind has removed does not come back.
void EnsureDefaults()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!Kinds().contains(QStringLiteral("TReference")))
        Kinds().insert(QStringLiteral("TReference"), DefaultReferenceKind());
    if (!Kinds().contains(QStringLiteral("TJournalProtocol"))) {
        // The protocol of user actions, for reading.
        TObjectKind protocol;
        protocol.Create = [](const TOpenRequest& r) -> QObject* { return new TJournalProtocol(r.Owner, true, false, false); };
        protocol.Show = [](QObject* o, const TOpenRequest&) {
            auto* journal = qobject_cast<TJournalProtocol*>(o);
            return journal && journal->ShowJournalForm();
        };
        Kinds().insert(QStringLiteral("TJournalProtocol"), protocol);
    }
}

// "<number> <name>" rows as number -> prefix + name.
template <size_t N>
std::map<int, QString> NumberedKeys(const char* const (&rows)[N], const QString& prefix)
{
    // The row "101 ВНА" with the prefix "СПРАВОЧНИК." becomes 101 -> "СПРАВОЧНИК.ВНА". Only the
    // first space separates, and what follows it is taken whole. If a number occurs twice, the
    // later row wins.
    std::map<int, QString> t;
    for (const char* row : rows) {
        const QString s = QString::fromUtf8(row);
        t[s.section(QLatin1Char(' '), 0, 0).toInt()] = prefix + s.section(QLatin1Char(' '), 1);
    }
    return t;
}

// The text for the message when a report is not available: the readable title if there is one,
// otherwise the table key.
QString ReportWhat(const QString& title, const QString& key)
{
    return title.isEmpty() ? key : title;
}

} // namespace uObjectRunner

using namespace uObjectRunner;

// Adds or replaces a kind; one without Create removes the entry. The defaults go in first, so the
// returned kind can be a built-in one and a later call cannot undo a removal. Registering the
// returned kind again restores the earlier state.
TObjectKind RegisterObjectKind(const QString& className, TObjectKind kind)
{
    EnsureDefaults();
    TObjectKind previous = Kinds().value(className);
    if (kind.Create)
        Kinds().insert(className, std::move(kind));
    else
        Kinds().remove(className);
    return previous;
}

bool IsObjectKindRegistered(const QString& className)
{
    EnsureDefaults();
    return Kinds().contains(className);
}

// Looks a kind up silently, for callers that handle a missing kind themselves; ObjectKindOrReport
// tells the user instead. The pointer is valid only until the registry changes.
const TObjectKind* FindObjectKind(const QString& className)
{
    EnsureDefaults();
    auto it = Kinds().constFind(className);
    return it == Kinds().constEnd() ? nullptr : &*it;
}

const TObjectKind* ObjectKindOrReport(const QString& className, const QString& what)
{
    EnsureDefaults();
    return KindOrReport(className, what);
}

// A fixed list of class names that does not depend on what is registered. Whether a name can be
// opened now is answered by IsObjectKindRegistered.
const QStringList& RunnerObjectKinds()
{
    static const QStringList names = {
        QStringLiteral("TReference"),        QStringLiteral("TJournalDoc"),        QStringLiteral("TJournalEntries"),
        QStringLiteral("TBookkeepingTotals"), QStringLiteral("TRegister"),         QStringLiteral("TRegisterKAG"),
        QStringLiteral("TRegisterKAGSverka"), QStringLiteral("TJournalForm"),      QStringLiteral("TDNReport"),
        QStringLiteral("TVNOReport"),        QStringLiteral("TRegisterElement"),   QStringLiteral("TRegisterOSElement"),
        QStringLiteral("TJournalProtocol"),  QStringLiteral("TRefElement")};
    return names;
}

// ---- tables ----

const std::map<int, QString>& ReferenceTable()
{
    // Built once, on the first call. A new row needs its number, one space and the key without the
    // "СПРАВОЧНИК." prefix, which is added below.
    static const std::map<int, QString> table = [] {
        static const char* const rows[] = {
            "3 ПОЛЬЗОВАТЕЛИ", "5 ЖУРНАЛЫ", "6 ДОКУМЕНТЫ", "7 ЖУРНАЛ_ПРОВОДКИ", "12 ФОРМЫ_ПЕЧАТИ",
            "14 КОРРЕКТНЫЕ_ПРОВОДКИ", "16 ДОКУМЕНТЫ_ОСНОВАНИЯ", "17 ПРОВОДКИ_АВАНСОВ", "18 СЧЕТА_РАСЧЕТОВ",
            "20 ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ", "23 НАСТРОЙКА_ИМПОРТА", "24 АНАЛИТИКА_УМОЛЧАНИЯ",
            "25 ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ", "26 ПРАВА_ДОСТУПА", "28 СПРАВОЧНАЯ_ИНФОРМАЦИЯ", "101 ВНА", "102 ОС",
            "103 ПОДР_НФА", "104 МОЛ_В_ПОДР_НФА", "105 ОКОФ", "106 АМОРТИЗАЦИОННЫЕ_ГРУППЫ", "107 КОМПЛЕКТАЦИЯ_ОС",
            "108 ВИДЫ_НФА", "201 МАТЕРИАЛЫ", "202 НОМЕНКЛАТУРА", "203 СКЛАДЫ", "204 МОЛ_НА_СКЛАДАХ",
            "205 ВИДЫ_МАТЕРИАЛОВ", "206 ВИДЫ_НОМЕНКЛАТУРЫ", "301 СЗ_ОБЩИЙ", "302 СЗ_ПРОИЗВОДСТВО",
            "303 СЗ_СТРОИТЕЛЬСТВО", "304 СЗ_ОБСЛ_ПРОИЗВОДСТВ", "305 СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ",
            "306 СЗ_КОММЕРЧ_РАСХОДОВ", "307 СЗ_ОБЩЕПРОИЗВОДСТВ", "308 СЗ_ОБЩЕХОЗЯЙСТВ", "309 СЗ_РАСХ_НА_ПРОДАЖУ",
            "310 СЗ_ВСПОМОГАТ_ПРОИЗВОДСТВ", "320 РАСПРЕДЕЛЕНИЕ_КЗ", "401 ДВИЖЕНИЕ_ДЕН_СРЕДСТВ", "402 БАНКИ",
            "403 ПРИМЕЧАНИЯ_ПП", "405 ВАЛЮТА", "501 КОНТРАГЕНТЫ", "502 ДОГОВОРЫ", "503 РАСЧЕТНЫЕ_СЧЕТА",
            "602 ЮРЛИЦА", "603 УПР_АНАЛИТИКА", "604 ПОДРАЗДЕЛЕНИЯ", "605 ФИЗИЧЕСКИЕ_ЛИЦА", "606 СОТРУДНИКИ",
            "607 СОТРУДНИКИ_В_ПОДРАЗД", "608 ОТДЕЛЫ", "609 БРИГАДЫ", "610 НАЛОГИ_И_ОТЧИСЛЕНИЯ",
            "611 РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "613 ДЕТИ", "701 БСО", "702 ДД", "801 ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ", "802 РЕЗЕРВЫ",
            "803 ДОХОДЫ_БУД_ПЕРИОДОВ", "804 РАСХОДЫ_БУД_ПЕРИОДОВ", "805 ПРИБЫЛИ_И_УБЫТКИ", "901 ПРОЧИЕ_ОБЪЕКТЫ",
            "902 ОБОРУДОВАНИЕ_К_МОНТАЖУ", "903 ЦЕННЫЕ_БУМАГИ", "920 ЖУРНАЛ_ЗАДАЧ", "921 РЕЕСТР_ДОГОВОРОВ",
            "922 ЖУРНАЛ_КОНТАКТОВ", "924 ВОПРОСЫ", "925 ЖУРНАЛ_ОПРОСА", "1001 КБК", "1002 ППП", "1003 ПОДРАЗДЕЛЫ",
            "1004 ЦЕЛЕВЫЕ_СТАТЬИ", "1005 ВИДЫ_РАСХОДОВ", "1006 КЛАССИФИКАЦИЯ_ДОХОДОВ", "1007 ИСТ_ФИНАНСИРОВАНИЯ",
            "1008 ИСТ_ФИН_ГРУППЫ", "1009 КОСГУ", "1010 СУБЬЕКТЫ_РФ", "1011 ФЕД_ОКРУГА", "1012 ВИДЫ_ЦС",
            "1013 ПОСТУПЛЕНИЕ_ЦС", "1014 НАСТРОЙКА_КОСГУ", "1015 БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА", "1019 СМЕТА",
            "1101 УД_ЛИЧНОСТИ", "1102 ДОЛЖНОСТИ", "1103 КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ", "1201 НУ_ВИДЫ_РАСХОДОВ",
            "1202 НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ", "1203 НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ", "1204 НУ_ВНЕРЕАЛИЗАЦИОННЫЕ_ДОХОДЫ",
            "1205 НУ_ВНЕРЕАЛИЗАЦИОННЫЕ_РАСХОДЫ", "1206 НУ_ОП_ПРЯМЫЕ_РАСХОДЫ", "1207 НУ_АНАЛИЗ_СЧЕТОВ_БУ",
            "1208 НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ", "1209 НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ"};
        return NumberedKeys(rows, QStringLiteral("СПРАВОЧНИК."));
    }();
    return table;
}

// Two entries have an empty key on purpose: 0 opens the journal of documents without a fixed key,
// and 999 makes RunJournalByNumber ask the user for the journal.
const std::map<int, QString>& JournalTable()
{
    static const std::map<int, QString> table = {
        {0, QString()},
        {101, QStringLiteral("ЖУРНАЛ.ОС")},
        {201, QStringLiteral("ЖУРНАЛ.МАТЕРИАЛЫ")},
        {202, QStringLiteral("ЖУРНАЛ.НОМЕНКЛАТУРА")},
        {301, QStringLiteral("ЖУРНАЛ.ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ")},
        {302, QStringLiteral("ЖУРНАЛ.БАНКОВСКИЕ_ВЫПИСКИ")},
        {303, QStringLiteral("ЖУРНАЛ.КАССА")},
        {304, QStringLiteral("ЖУРНАЛ.АВАНСОВЫЕ_ОТЧЕТЫ")},
        {305, QStringLiteral("ЖУРНАЛ.ДОВЕРЕННОСТИ")},
        {306, QStringLiteral("ЖУРНАЛ.САНКЦИОНИРОВАНИЕ_РАСХОДОВ")},
        {307, QStringLiteral("ЖУРНАЛ.ГОСКОНТРАКТЫ")},
        {401, QStringLiteral("ЖУРНАЛ.СЧЕТА_ПОЛУЧЕННЫЕ")},
        {402, QStringLiteral("ЖУРНАЛ.СЧЕТА_ВЫДАННЫЕ")},
        {403, QStringLiteral("ЖУРНАЛ.СФ_ПОЛУЧЕННЫЕ")},
        {404, QStringLiteral("ЖУРНАЛ.СФ_ВЫДАННЫЕ")},
        {405, QStringLiteral("ЖУРНАЛ.КНИГА_ПОКУПОК")},
        {406, QStringLiteral("ЖУРНАЛ.КНИГА_ПРОДАЖ")},
        {501, QStringLiteral("ЖУРНАЛ.РЕГЛАМЕНТ")},
        {601, QStringLiteral("ЖУРНАЛ.ОПЕРАЦИИ")},
        {602, QStringLiteral("ЖУРНАЛ.ТИПОВЫЕ_ОПЕРАЦИИ")},
        {701, QStringLiteral("ЖУРНАЛ.ЗАЧЕТ_АВАНСОВ")},
        {801, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ_ИМПОРТА")},
        {999, QString()},
        {2400, QStringLiteral("ЖУРНАЛ.РОДИТЕЛЬСКАЯ_ПЛАТА")},
        {2500, QStringLiteral("ЖУРНАЛ.БСО")},
        {2600, QStringLiteral("ЖУРНАЛ.ФК")},
    };
    return table;
}

// Maps a report number to its key, its title and a connect id. The number 1301 has neither key nor
// title, because RunReportByNumber deals with it before it looks here.
const std::map<int, TReportRow>& ReportTable()
{
    static const std::map<int, TReportRow> table = [] {
        // number|key|title|connect id
        static const char* rows[] = {
            "101|ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ|Оборотно-сальдовая ведомость",
            "102|ОБОРОТЫ_СЧЕТА|Главная книга",
            "103|ШАХМАТКА|Шахматка",
            "201|АНАЛИЗ_СЧЕТА|Анализ счета",
            "202|АНАЛИЗ_СЧЕТА_ПО_ДАТАМ|Анализ счета по датам",
            "203|АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ|Анализ счета по аналитике",
            "204|ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ|Оборотно-сальдовая ведомость по счету",
            "205|КАРТОЧКА_СЧЕТА|Карточка счета",
            "401|ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ|Журнал регистрации кассовых ордеров",
            "402|КНИГА_УЧЕТА_БСО|Книга учета БСО",
            "501|КНИГА_ПОКУПОК_ПРОДАЖ|Книга покупок (продаж)",
            "502|РЕЕСТР_СЧЕТОВ_ФАКТУР|Реестр счетов - фактур",
            "601|ОБОРОТНАЯ_ВЕДОМОСТЬ|Оборотная ведомость",
            "602|ВЕДОМОСТЬ_ОСТАТКОВ|Ведомость остатков|1",
            "603|ВЕДОМОСТЬ_ДВИЖЕНИЯ|Ведомость движения",
            "604|ПРАЙС_ЛИСТ|Прайс-лист",
            "605|ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ|Ведомость выдачи МПЗ",
            "606|СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК|Сверка оборотного регистра и проводок",
            "607|АНАЛИЗ_СПИСАНИЯ|Анализ списания материалов",
            "701|ЖУРНАЛ_ОРДЕР|Журнал - ордер",
            "801|ГЛАВНАЯ_КНИГА|Главная книга",
            "802|ЖУРНАЛ_ОПЕРАЦИЙ|Журнал операций",
            "803|КАРТОЧКА_УЧЕТА_ЛБО|Карточка учета ЛБО",
            "804|УЧЕТ_СРЕДСТВ_РАСЧЕТОВ|Карточка учета средств и расчетов",
            "805|КАРТОЧКА_0504054|Многографная карточка ф. 0504054",
            "806|КАРТОЧКА_0512026|Многографная карточка ф. 0512026",
            "901|ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА|Журнал операций по счету \"Касса\"",
            "902|ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ|Журнал операций по лицевым счетам",
            "903|ЖУРНАЛ_ПРОЧИЕ|Журналы прочие",
            "904|ОСВ_ПО_ЕПС|ОСВ по счетам ЕПС",
            "905|ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ|Главная книга (по синтетическим счетам)",
            "906|ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ|Главная книга (по аналитическим счетам)",
            "907|ИСПОЛНЕНИЕ_ЛБО|Исполнение ЛБО",
            "909|ВЕДОМОСТЬ_КОНТРОЛЯ_БО|Ведомость контроля БО",
            "910|СМЕТА|Смета доходов и расходов",
            "911|СМЕТА_ИСПОЛНЕНИЕ|Отчет об исполнении сметы",
            "1203|СВОДНЫЕ_ПРОВОДКИ|Сводные проводки",
            "1204|ИСПОЛНЕНИЕ_ДОГОВОРОВ|Исполнение договоров",
            "1301||",
            "1401|ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС|Оборотная ведомость ОС",
            "1402|ВЕДОМОСТЬ_ОСТАТКОВ_ОС|Ведомость остатков ОС|1",
            "1403|ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС|Ведомость движения ОС",
            "1404|ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК|Опись инвентарных карточек",
            "1405|ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС|Ведомость амортизации ОС",
            "1406|ИНВЕНТАРИЗАЦИЯ|Инвентаризация",
            "1407|ИНВЕНТАРНАЯ_КАРТОЧКА|Инвентарная карточка",
            "1408|СКЛАДСКАЯ_КАРТОЧКА|Складская карточка",
            "1409|РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ|Реестр платежных поручений",
            "1410|ЖУРНАЛ_РЕГИСТРАЦИИ_БО|Журнал регистрации БО",
            "1411|ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ|Ведомость переоценки НФА",
            "1412|АКТ_ПЕРЕОЦЕНКИ|Акт переоценки НФА",
            "1413|АКТ_0504835|Инвентаризация",
            "1414|АКТ_ИНВЕНТАРИЗАЦИИ_ДС|Акт инвентаризации денежеых средств",
            "1415|СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ|Сводная ведомость переоценки",
            "1416|КУДИР|Книга учета доходов и расходов",
            "1417|ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_ДС|Инвентаризационная опись ден. средств",
            "1418|ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_БСО|Инвентаризационная опись БСО и ДД",
            "1419|ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_СЧЕТА|Инвентаризационная опись остатков на счетах учета",
            "1420|ТАБЕЛЬ_УЧЕТА_ДЕТИ|Табель учета посещаемости детей",
            "1421|ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ|Ведомость по расчетам с родителями",
            "1422|РЕЕСТР_ЗАКУПОК|Реестр закупок",
            "1423|ИНВЕНТАРНЫЙ_СПИСОК_НФА|Инвентарная опись НФА|1",
            "1424|РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ|Реестр заявок на кассовый расход",
            "9999|АНАЛИЗ_ОПЛАТЫ|Анализ оплаты"};
        std::map<int, TReportRow> t;
        for (const char* row : rows) {
            // The row "602|ВЕДОМОСТЬ_ОСТАТКОВ|Ведомость остатков|1" gives the key
            // "ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ", that title and connect id 1. The fourth field may be
            // left out and then counts as 0. The first three must be there, even if empty, because
            // they are read with at().
            const QStringList f = QString::fromUtf8(row).split(QLatin1Char('|'));
            TReportRow r;
            // An empty key stays empty instead of becoming the bare prefix "ОТЧЕТ.", so it can
            // still be recognised as missing.
            r.Key = f.at(1).isEmpty() ? QString() : QStringLiteral("ОТЧЕТ.") + f.at(1);
            r.Title = f.at(2);
            r.ConnectId = f.size() > 3 ? f.at(3).toInt() : 0;
            t[f.at(0).toInt()] = r;
        }
        return t;
    }();
    return table;
}

// One table serves three openers, and they share out the numbers: 101 goes to
// OpenCounterpartyRegister, 102 to OpenReconciliationRegister, and 103 to 105 to
// RunRegisterByNumber. A new number also needs a change in the range test of its opener.
const std::map<int, QString>& RegisterTable()
{
    static const std::map<int, QString> table = {
        {101, QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ")},
        {102, QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА")},
        {103, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")},
        {104, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА")},
        {105, QStringLiteral("РЕГИСТР.ОС")},
    };
    return table;
}

// Tax registers are opened as reports, so their keys carry a report prefix: 501 becomes
// "ОТЧЕТ.НР_АМОРТИЗАЦИЯ_ОС".
const std::map<int, QString>& TaxRegisterTable()
{
    static const std::map<int, QString> table = [] {
        static const char* const rows[] = {
            "201 ПОСТУПЛЕНИЕ_ИМУЩЕСТВА", "202 ВЫБЫТИЕ_ИМУЩЕСТВА", "203 ПОСТУПЛЕНИЕ_ДС", "204 ВЫБЫТИЕ_ДС",
            "205 ОПЛАТА_ТРУДА", "206 ПРЯМЫЕ_РАСХОДЫ_ПРОИЗВОДСТВА", "301 АМОРТИЗАЦИЯ_НМА", "302 ДОГОВОРЫ_ДОБР_СТРАХ",
            "303 РАСХОДЫ_ДОБР_СТРАХ", "304 РАСХОДЫ_СТРАХ_РАБ", "305 ОСТАТКИ_НЗП", "401 ИНФОРМАЦИЯ_ОС",
            "402 ИНФОРМАЦИЯ_НМА", "403 ДВИЖЕНИЕ_МПЗ", "404 СПИСАННЫЕ_МПЗ", "405 РБП", "406 ДЕБ_КРЕД_ЗАДОЛЖЕННОСТЬ",
            "501 АМОРТИЗАЦИЯ_ОС", "502 АМОРТИЗАЦИОННАЯ_ПРЕМИЯ", "503 ПРОЧИЕ_РАСХОДЫ", "504 ТРАСПОРТНЫЕ_РАСХОДЫ",
            "505 ВНЕРЕАЛИЗАЦИОННЫЕ_РАСХОДЫ", "506 ФИНРЕЗ_ОТ_РЕАЛИЗ_АМ_ИМУЩЕСТВА", "507 ДОХОДЫ"};
        return NumberedKeys(rows, QStringLiteral("ОТЧЕТ.НР_"));
    }();
    return table;
}

// ---- reference books ----

void OpenReferenceBookWindow(QObject* owner, const QString& tableKey, int catalogueId, const QString& namePart,
                             int imageIndex, bool iconAlways, const std::function<void(QObject*)>& configure)
{
    EnsureDefaults();
    // The window name is made from namePart and the catalogue number, so it can be checked before
    // the book is created, and a refusal here costs nothing. This is why reference books do not go
    // through OpenByPattern, which needs the object first.
    const QString name = ActivateOpenWindow(namePart, QString::number(catalogueId), QString(), QString());
    if (name.isEmpty())
        return;
    const TObjectKind* kind = KindOrReport(QStringLiteral("TReference"), tableKey);
    if (!kind)
        return;
    TOpenRequest request;
    request.Owner = owner;
    request.Key = tableKey;
    request.WindowName = name;
    request.ImageIndex = imageIndex;
    QPointer<QObject> book = kind->Create(request);
    if (!book)
        return;
    // A book that is not ready must not reach configure, which sets conditions on it.
    if (!KindReady(*kind, book)) {
        FreeOnce(book);
        return;
    }
    // With iconAlways the index is set even when it is 0 or negative. Otherwise only a positive
    // index replaces the icon the book already has.
    if (iconAlways || imageIndex > 0)
        KindSetIcon(*kind, book, imageIndex);
    // Runs between the readiness check and Show, so the conditions set by the caller are in place
    // when the window first reads its rows.
    if (configure)
        configure(book);
    if (!kind->Show || !kind->Show(book, request))
        FreeOnce(book);
}

// Number 501, for example, opens "СПРАВОЧНИК.КОНТРАГЕНТЫ". A number outside the table is reported
// to the user by that number, since there is no key to name.
void RunReferenceByNumber(QObject* owner, int number, int imageIndex)
{
    auto it = ReferenceTable().find(number);
    if (it == ReferenceTable().end()) {
        ShowObjectNotAvailable(QStringLiteral("Справочник ") + QString::number(number));
        return;
    }
    OpenReferenceBookWindow(owner, it->second, ShellServices()->ReferenceIdByKind(it->second), QStringLiteral("REF"),
                            imageIndex, false);
}

void OpenChartOfAccounts(QObject* owner, int imageIndex)
{
    TShellServices* services = ShellServices();
    const QString key = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    // Budget mode changes only the catalogue number that goes into the window name. The book
    // itself is requested with the ordinary key in both modes.
    const int id = services->ReferenceIdByKind(services->BudgetMode() ? QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ")
                                                                      : key);
    // The window works on the live table: the snapshot is off while the book is set up.
    services->SetChartSnapshotOn(false);
    // The destructor turns the snapshot back on however the function ends, an exception included.
    // It does not remember the earlier state, so the snapshot is on afterwards even if it was off
    // before.
    struct TRestore
    {
        TShellServices* S;
        ~TRestore() { S->SetChartSnapshotOn(true); }
    } restore{services};
    OpenReferenceBookWindow(owner, key, id, QStringLiteral("REF"), imageIndex, true);
}

// Opens the same table as OpenReferenceCatalogue, limited to the enumerations. The name part
// "ENUM" instead of "REF" keeps the two windows apart, although their catalogue number is the
// same.
void OpenEnumerationBook(QObject* owner, int imageIndex)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
    OpenReferenceBookWindow(owner, key, ShellServices()->ReferenceIdByKind(key), QStringLiteral("ENUM"), imageIndex,
                            true, [](QObject* o) {
                                // A kind registered in place of the default may create an object
                                // of another class; the cast then fails and the object is shown
                                // without these settings.
                                if (auto* book = qobject_cast<TReferenceCustom*>(o)) {
                                    book->SetCondition(QStringLiteral("(SKIND_='СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ')"));
                                    book->IsEnumeration = true;
                                    // The enumerations are shown as a flat list, without group
                                    // levels.
                                    book->GroupLevels = 0;
                                }
                            });
}

// Opens the catalogue of reference books without the enumerations and the SUBKONTO kind, which the
// condition names by key.
void OpenReferenceCatalogue(QObject* owner, int imageIndex)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
    OpenReferenceBookWindow(owner, key, ShellServices()->ReferenceIdByKind(key), QStringLiteral("REF"), imageIndex,
                            true, [](QObject* o) {
                                // Rows without a kind need their own "is NULL" branch: in SQL a
                                // comparison with NULL is neither true nor false, so the "not"
                                // tests alone would drop them.
                                if (auto* book = qobject_cast<TReferenceCustom*>(o))
                                    book->SetCondition(QStringLiteral(
                                        "((not (SKIND_='СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ') and not "
                                        "(SKIND_='СПРАВОЧНИК.СУБКОНТО')) or (SKIND_ is NULL))"));
                            });
}

// The number is accepted so that the signature fits the numbered commands, but the key is fixed
// and the number has no effect.
void OpenDatabaseStructure(QObject* owner, int number, int imageIndex)
{
    Q_UNUSED(number);
    const QString key = QStringLiteral("СТРУКТУРА.БД");
    OpenReferenceBookWindow(owner, key, ShellServices()->ReferenceIdByKind(key), QStringLiteral("REF"), imageIndex,
                            true);
}

// ---- journals, registers ----

namespace uObjectRunner {

// The journal key chosen from the book of journals; false when nothing was chosen.
bool ChooseJournalKey(QObject* owner, QString& key)
{
    // The book serves only as a data source and is not shown. The unique_ptr deletes it at each
    // exit, so what is needed from it has to be copied out before returning.
    std::unique_ptr<TReferenceCustom> book(
        TReferenceCustom::CreateForTable(owner, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), QString(), false, false));
    if (!book || !book->IsReady() || !book->MainDataSet)
        return false;
    TDnDataSet* set = book->MainDataSet;
    // Order and condition are set before the list is read, so the user gets the journals sorted by
    // code and only the rows whose _ELEMENT_ is "1".
    set->SetOrderBy(QStringLiteral("_CODE_"));
    set->AddFieldCondition(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), QStringLiteral("="),
                           QStringLiteral("and"), true);
    const QStringList lines = set->GetValueList(QStringLiteral("_DESCR_"), QString(), QStringLiteral("_ID_"));
    if (lines.isEmpty()) {
        ShowMessageBox(QStringLiteral("В справочнике журналов документов нет ни одного журнала."),
                       QStringLiteral("Журналы документов"), MB_ICONWARNING);
        return false;
    }
    // The list pairs descriptions with ids, and the answer is read as an id. Text that is not a
    // number, such as an empty answer, and the id 0 both count as no choice, and the command ends
    // without a message.
    const QString chosen = ShellServices()->ChooseValueFromList(lines, QStringLiteral("Журналы документов"));
    bool ok = false;
    const int id = chosen.toInt(&ok);
    if (!ok || id == 0)
        return false;
    if (!set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id))))
        return false;
    // key is written only on success, so a caller that gets false still holds its old value.
    key = set->GetFieldValue(QStringLiteral("_KIND_")).toString();
    return true;
}

// Fills in a request for the commands that need no more than a key, a number and an icon, and runs
// the common pattern. The text in what is used only to tell the user that the class is not
// registered.
void OpenSimple(const QString& className, QObject* owner, const QString& key, int number, int imageIndex,
                const QString& what)
{
    TOpenRequest request;
    request.Owner = owner;
    request.Key = key;
    request.Number = number;
    request.ImageIndex = imageIndex;
    OpenByPattern(className, request, what);
}

} // namespace uObjectRunner

// Number 303, for example, opens TJournalDoc with the key "ЖУРНАЛ.КАССА". The number goes into the
// request along with the key, so the journal can tell apart entries that the key alone does not.
void RunJournalByNumber(QObject* owner, int number, int imageIndex)
{
    auto it = JournalTable().find(number);
    if (it == JournalTable().end()) {
        ShowObjectNotAvailable(QStringLiteral("Журнал ") + QString::number(number));
        return;
    }
    QString key = it->second;
    // The chooser runs only for 999. When the user picks nothing, the command stops before a
    // journal is created.
    if (number == 999 && !ChooseJournalKey(owner, key))
        return;
    // Number 0 has no key, so a general name stands in for it in the message that the object is
    // not available.
    OpenSimple(QStringLiteral("TJournalDoc"), owner, key, number, imageIndex,
               key.isEmpty() ? QStringLiteral("Журнал документов") : key);
}

// This journal is not in the numbered table, so its key is fixed here and the request carries -1
// as its number.
void OpenEntriesJournal(QObject* owner, int imageIndex)
{
    OpenSimple(QStringLiteral("TJournalEntries"), owner, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1, imageIndex,
               QStringLiteral("Журнал проводок"));
}

void OpenBookkeepingTotals(QObject* owner, int imageIndex)
{
    OpenSimple(QStringLiteral("TBookkeepingTotals"), owner, QStringLiteral("РЕГИСТР.БУХИТОГИ"), 0, imageIndex,
               QStringLiteral("Бухгалтерские итоги"));
}

// The range test also protects the lookup below: at() throws for a missing number, and 103 to 105
// are all in the table. The numbers 101 and 102 are refused here because other classes serve them.
void RunRegisterByNumber(QObject* owner, int number, int imageIndex)
{
    if (number < 103 || number > 105) {
        ShowObjectNotAvailable(QStringLiteral("Регистр ") + QString::number(number));
        return;
    }
    const QString key = RegisterTable().at(number);
    OpenSimple(QStringLiteral("TRegister"), owner, key, number, imageIndex, key);
}

// Accepts only 101, the one register that the class TRegisterKAG serves. The message gives the
// number when it is wrong, and the register's readable name when the class is not registered.
void OpenCounterpartyRegister(QObject* owner, int number, int imageIndex)
{
    if (number != 101) {
        ShowObjectNotAvailable(QStringLiteral("Регистр ") + QString::number(number));
        return;
    }
    OpenSimple(QStringLiteral("TRegisterKAG"), owner, RegisterTable().at(101), number, imageIndex,
               QStringLiteral("Расчеты с контрагентами"));
}

// The counterpart of OpenCounterpartyRegister for number 102, with the class TRegisterKAGSverka.
void OpenReconciliationRegister(QObject* owner, int number, int imageIndex)
{
    if (number != 102) {
        ShowObjectNotAvailable(QStringLiteral("Регистр ") + QString::number(number));
        return;
    }
    OpenSimple(QStringLiteral("TRegisterKAGSverka"), owner, RegisterTable().at(102), number, imageIndex,
               QStringLiteral("Акты сверок"));
}

// ---- reports ----

namespace uObjectRunner {

// Creates a report; ready or none.
QObject* CreateReport(QObject* owner, const QString& key, const QString& title, int connectId, QString* why, int objectId = -1)
{
    // The kind is looked up before the request is filled, so a missing report subsystem is
    // reported with the title, or with the key if there is no title.
    const TObjectKind* kind = KindOrReport(QStringLiteral("TDNReport"), ReportWhat(title, key));
    if (!kind)
        return nullptr;
    TOpenRequest request;
    request.Owner = owner;
    request.Key = key;
    request.Title = title;
    request.ConnectId = connectId;
    request.Id = objectId;
    QPointer<QObject> report = kind->Create(request);
    // FreeOnce clears the pointer, so the return below gives null for a report that was not ready.
    // A report that is returned belongs to the caller, which must execute it or free it.
    if (report && !KindReady(*kind, report))
        FreeOnce(report);
    Q_UNUSED(why);
    return report;
}

// Shows a report made by CreateReport and takes it over: after false the report no longer exists
// and the caller must not touch it.
bool ExecuteReport(QObject* reportObject, const QString& key, const QString& title)
{
    // CreateReport has already found this kind, so the index operator meets an existing entry and
    // does not add an empty one.
    const TObjectKind& kind = Kinds()[QStringLiteral("TDNReport")];
    // The raw pointer is wrapped before Show runs; wrapped later, it could not notice that the
    // report had deleted itself.
    QPointer<QObject> report = reportObject;
    TOpenRequest request;
    request.Key = key;
    request.Title = title;
    // The report's own operation may free it when it fails inside: freed exactly once.
    if (kind.Show && kind.Show(report, request))
        return true;
    FreeOnce(report);
    return false;
}

} // namespace uObjectRunner

// Runs a report from the table, or with createOnly returns it unshown for the caller to handle and
// free. In the other cases the result is null, whether or not the report was shown.
QObject* RunReportByNumber(QObject* owner, int number, int imageIndex, bool createOnly)
{
    // This number opens a journal of forms and not a report, so it is handled before the table is
    // searched. Its icon is set after the window-name check, and it returns null even with
    // createOnly.
    if (number == 1301) {
        TOpenRequest request;
        request.Owner = owner;
        request.Number = number;
        request.ImageIndex = imageIndex;
        OpenByPattern(QStringLiteral("TJournalForm"), request, QStringLiteral("Регламентная отчетность"), true);
        return nullptr;
    }
    auto it = ReportTable().find(number);
    if (it == ReportTable().end()) {
        ShowObjectNotAvailable(QStringLiteral("Отчет ") + QString::number(number));
        return nullptr;
    }
    const TReportRow& row = it->second;
    QObject* report = CreateReport(owner, row.Key, row.Title, row.ConnectId, nullptr);
    // A null report has already been dealt with inside CreateReport, so there is nothing more to
    // say to the user here.
    if (!report || createOnly)
        return report;
    ExecuteReport(report, row.Key, row.Title);
    return nullptr;
}

// Runs a report about one object. Its id travels in the request's Id field, where the numbered
// reports pass -1. The result is true only when the report was created, was ready and was shown.
bool RunReportForObject(QObject* owner, const QString& key, const QString& title, int objectId)
{
    QObject* report = CreateReport(owner, key, title, 0, nullptr, objectId);
    return report && ExecuteReport(report, key, title);
}

void RunTaxRegisterByNumber(QObject* owner, int number, const QString& title)
{
    // In budget mode the command does nothing and gives no message.
    if (ShellServices()->BudgetMode())
        return;
    auto it = TaxRegisterTable().find(number);
    if (it == TaxRegisterTable().end()) {
        ShowObjectNotAvailable(title);   // the four journals of tax accounting have no register
        return;
    }
    // ExecuteReport frees the report when it cannot be shown, so its result needs no handling
    // here.
    if (QObject* report = CreateReport(owner, it->second, title, 0, nullptr))
        ExecuteReport(report, it->second, title);
}

// ---- single windows ----

void ShowQuickStartForKind(const QString& applicationKind)
{
    // Two conditions give the same message: an application kind other than accounting, and a hook
    // that has not been set. The second test also keeps an empty std::function from being called,
    // which would throw.
    if (applicationKind != QStringLiteral("БУХГАЛТЕРИЯ") || !QuickStart()) {
        ShowObjectNotAvailable(QStringLiteral("Быстрое освоение"));
        return;
    }
    QuickStart()(QStringLiteral("QuickStart.dll"));
}

// Swaps the hook and returns the old one, so a caller can restore it. An empty hook switches the
// feature off.
TQuickStartHook SetQuickStartHook(TQuickStartHook hook)
{
    TQuickStartHook previous = QuickStart();
    QuickStart() = std::move(hook);
    return previous;
}

// Opens a window that has no data object behind it, so the form factory is used directly and no
// kind is needed. The name returned by the check serves both as the window name and as the name of
// the saved layout.
void OpenUpgradeWindow()
{
    const QString name = ActivateOpenWindow(QStringLiteral("UPGRMFORM"), QString(), QString(), QString());
    if (name.isEmpty())
        return;
    TMDIFormParams params;
    params.Caption = QStringLiteral("Переход на конфигурацию");
    params.WindowName = name;
    params.SaveFormName = name;
    params.ImageIndex = 0;
    MDIFormFactory().CreateWindow(QStringLiteral("TUpgradeForm"), params);
}

// Two keywords lead to a form inside the program, which differ in window name and caption but
// share one form class. Other words are tried as web pages.
void RunInternetService(const QString& keyword)
{
    const QString word = keyword.toUpper();
    QString part, caption;
    if (word == QStringLiteral("ПИСЬМО")) {
        part = QStringLiteral("ISLetterForm");
        caption = QStringLiteral("Обращение в службу технической поддержки фирмы \"ВЕЛОРС\"");
    } else if (word == QStringLiteral("ОБНОВЛЕНИЕ")) {
        part = QStringLiteral("ISUpdateForm");
        caption = QStringLiteral("Проверка наличия новой версии");
    } else {
        const QUrl url = WebPageUrl(word);
        // The message appears only when an address was found but could not be opened. A word that
        // yields no address ends without one.
        if (!url.isEmpty() && !OpenWebPage(word))
            ShowMessageBox(QStringLiteral("Не удалось открыть страницу ") + url.toString()
                               + QStringLiteral(": на компьютере не найдена программа для просмотра веб-страниц."),
                           QStringLiteral("Внимание!"), MB_ICONWARNING);
        return;
    }
    const QString name = ActivateOpenWindow(part, QString(), QString(), QString());
    if (name.isEmpty())
        return;
    // Both services depend on the same access right, so a user without it can neither write a
    // letter nor check for updates from here.
    if (!ShellServices()->CheckWriteAccess(QStringLiteral("СЕРВИС.НАПИСАТЬ_ПИСЬМО")))
        return;
    // An empty settings name and an image index of -1 are passed, so the form gets neither a saved
    // layout name nor an icon from this call.
    MDIFormFactory().CreateForm(QStringLiteral("TInternetServicesForm"), nullptr, caption, -1, name, QString(),
                                QString());
}

// Opens the template of an external report for editing. The report object is created first because
// the editor is given a pointer to it in order to show the template's fields.
void OpenExternalReportTable(QWidget* referenceWindow, const QString& templateFile, const QString& description,
                             int formId)
{
    try {
        EnsureDefaults();
        const TObjectKind* kind = KindOrReport(QStringLiteral("TVNOReport"), description);
        if (!kind)
            return;
        TOpenRequest request;
        request.Owner = referenceWindow;
        request.Key = description;
        request.Title = description;
        request.FileName = templateFile;
        request.Id = formId;
        request.OpenRows = true;
        QPointer<QObject> report = kind->Create(request);
        if (!report)
            return;
        // Only an aggregate has print values to define. This is done before the editor receives
        // the report, so they are there when the fields are shown.
        if (auto* aggregate = AsAggregate(report))
            aggregate->DefinePrintValues(QString());
        TMDIFormParams params;
        params.Owner = referenceWindow;
        params.Caption = description;
        params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
        params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
        params.SaveFormName = QStringLiteral("TableEditorForm");
        params.FileName = templateFile;
        params.Tag = 900000;
        QWidget* editor = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params);
        // The report was made only to serve the editor, so without an editor it is freed.
        if (!editor) {
            FreeOnce(report);
            return;
        }
        // Both calls go by method name, so the spreadsheet window's class stays unknown here. The
        // names and argument types must match its invokable methods, as a mismatch shows up only
        // at run time.
        QMetaObject::invokeMethod(editor, "ShowTemplateFields", Q_ARG(QObject*, report.data()));
        QMetaObject::invokeMethod(editor, "SetToolsVisible", Q_ARG(bool, true));
        editor->show();
    } catch (...) {
    }
}

void RunRegisterForRecord(QWidget* referenceWindow, int registerNumber, QObject* record)
{
    Q_UNUSED(referenceWindow);
    Q_UNUSED(registerNumber);
    Q_UNUSED(record);
}

void ReferenceReloadHook(QWidget* referenceWindow)
{
    Q_UNUSED(referenceWindow);
}

// ---- web pages ----

QUrl WebPageUrl(const QString& keyword)
{
    const QString site = QStringLiteral("https://") + MakerContacts().WebSite;
    // The page words are compared trimmed and upper-cased, so " сайт " finds the same page as
    // "САЙТ".
    const QString word = keyword.trimmed().toUpper();
    if (word == QStringLiteral("САЙТ"))
        return QUrl(site + QLatin1Char('/'));
    if (word == QStringLiteral("ФОРУМ"))
        return QUrl(site + QStringLiteral("/support/forum.php"));
    if (word == QStringLiteral("ВОПРОС"))
        return QUrl(site + QStringLiteral("/support/ask.php"));
    // A word that names no page is parsed as an address, from the text as given and not from the
    // upper-cased word, because the path of an address may depend on case.
    const QUrl url(keyword.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    return {};
}

// False covers three cases: no address for the keyword, no opener set, and an opener that failed.
// RunInternetService calls WebPageUrl itself first in order to tell the first case from the
// others.
bool OpenWebPage(const QString& keyword)
{
    const QUrl url = WebPageUrl(keyword);
    if (url.isEmpty())
        return false;
    // The opener may have been set to an empty function, and calling that would throw, so it is
    // tested first.
    return UrlOpener() && UrlOpener()(url);
}

// Replaces the way addresses are opened and returns the previous opener for restoring. With an
// empty opener OpenWebPage answers false for any keyword.
TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    TUrlOpener previous = UrlOpener();
    UrlOpener() = std::move(opener);
    return previous;
}
