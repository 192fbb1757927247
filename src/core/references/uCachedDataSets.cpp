/*
 * Keeps one static table of the console's cached data sets and answers questions from it: which
 * row a name or key stands for, what caption the start-up shows, and which set a lookup may share.
 * The table is built on the first call and not changed afterwards, so the pointers handed out stay
 * valid while the program runs. Nothing is opened here; callers get definitions and names.
 * SharedLookupDataSetName falls back on CachedCopyName, which in turn searches through
 * FindCachedDataSetDef.
 */
#include "core/references/uCachedDataSets.h"

#include <QStringList>

const std::vector<TCachedDataSetDef>& CachedDataSetDefs()
{
    // The order of the rows is the opening order, so moving a row changes the start-up. Several
    // index fields are joined with a semicolon, as in "_IDDEBET_;IDCREDIT_". The options row alone
    // has no index and ByKey false, so its table key does not find it.
    static const std::vector<TCachedDataSetDef> defs = {
        {QStringLiteral("OptionsDataSet"), QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"), QString(), false,
         QStringLiteral("Общие параметры")},
        {QStringLiteral("RefDataSet"), QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("_KIND_"), true,
         QStringLiteral("Перечень справочников")},
        {QStringLiteral("DocDataSet"), QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("_ID_"), true,
         QStringLiteral("Виды документов")},
        {QStringLiteral("HOperDataSet"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("_ID_"), true,
         QStringLiteral("Типовые операции")},
        {QStringLiteral("DocNumeratorDataSet"), QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"), QStringLiteral("_IDTYPEDOC_;IDURL_"), true,
         QStringLiteral("Нумерация документов")},
        {QStringLiteral("URLDataSet"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("_ID_"), true,
         QStringLiteral("Юридические лица")},
        {QStringLiteral("UADataSet"), QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), QStringLiteral("_ID_"), true,
         QStringLiteral("Управленческая аналитика")},
        {QStringLiteral("HelpContDataSet"), QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН"), QStringLiteral("_KIND_"), true,
         QStringLiteral("Шаблоны прав доступа")},
        {QStringLiteral("NomDataSet"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("_ID_"), true,
         QStringLiteral("Номенклатура")},
        {QStringLiteral("MatDataSet"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("_ID_"), true,
         QStringLiteral("Материалы")},
        {QStringLiteral("VNomDataSet"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), QStringLiteral("_ID_"), true,
         QStringLiteral("Виды номенклатуры")},
        {QStringLiteral("VMatDataSet"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"), QStringLiteral("_ID_"), true,
         QStringLiteral("Виды материалов")},
        {QStringLiteral("OSDataSet"), QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("_ID_"), true,
         QStringLiteral("Основные средства")},
        {QStringLiteral("KAGDataSet"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("_ID_"), true,
         QStringLiteral("Контрагенты")},
        {QStringLiteral("NKOSGUDataSet"), QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"), QStringLiteral("_IDACC_"), true,
         QStringLiteral("Настройка КОСГУ")},
        {QStringLiteral("KOSGUDataSet"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("_ID_"), true,
         QStringLiteral("КОСГУ")},
        {QStringLiteral("KBKDataSet"), QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("_ID_"), true,
         QStringLiteral("КБК")},
        {QStringLiteral("CorrEntDataSet"), QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ"), QStringLiteral("_IDDEBET_;IDCREDIT_"), true,
         QStringLiteral("Корректные проводки")},
        {QStringLiteral("CurCursDataSet"), QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"), QStringLiteral("_IDCUR_;CURSDATE_"), true,
         QStringLiteral("Курсы валют")},
        {QStringLiteral("HTOperDataSet"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), QStringLiteral("_ID_"), true,
         QStringLiteral("Проводки типовых операций")},
        {QStringLiteral("ScladDataSet"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("_ID_"), true,
         QStringLiteral("Склады")},
        {QStringLiteral("MOLDataSet"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("_ID_"), true,
         QStringLiteral("Материально ответственные лица складов")},
        {QStringLiteral("ScladOSDataSet"), QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("_ID_"), true,
         QStringLiteral("Подразделения учета НФА")},
        {QStringLiteral("MOLOSDataSet"), QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), QStringLiteral("_ID_"), true,
         QStringLiteral("Материально ответственные лица подразделений НФА")},
    };
    return defs;
}

const TCachedDataSetDef* FindCachedDataSetDef(const QString& nameOrKey)
{
    // A name is compared for every row, a table key only where ByKey is set: "MatDataSet" and
    // "СПРАВОЧНИК.МАТЕРИАЛЫ" give the same row, while "ПАРАМЕТРЫ.ОБЩИЕ" gives nullptr.
    for (const TCachedDataSetDef& def : CachedDataSetDefs())
        if (def.Name == nameOrKey || (def.ByKey && def.TableKey == nameOrKey))
            return &def;
    return nullptr;
}

QString OpeningText(const QString& tableKey)
{
    // The chart of accounts has no row in the table, so its caption is set here.
    QString caption = tableKey == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ") ? QStringLiteral("План счетов") : QString();
    // Table keys are compared directly, not through FindCachedDataSetDef, which would pass over
    // "ПАРАМЕТРЫ.ОБЩИЕ" because of its ByKey false and lose the caption "Общие параметры".
    for (const TCachedDataSetDef& def : CachedDataSetDefs())
        if (def.TableKey == tableKey)
            caption = def.Caption;
    // A key without a caption, such as "СПРАВОЧНИК.БАНКИ", gives "Открывается: таблица данных".
    return QStringLiteral("Открывается: ") + (caption.isEmpty() ? QStringLiteral("таблица данных") : caption);
}

QString CachedCopyName(const QString& tableKey)
{
    static const QStringList copies = {QStringLiteral("NomDataSet"), QStringLiteral("MatDataSet"),
                                       QStringLiteral("OSDataSet"), QStringLiteral("KAGDataSet")};
    const TCachedDataSetDef* def = FindCachedDataSetDef(tableKey);
    // FindCachedDataSetDef accepts names too, so the key is compared again: "NomDataSet" passed as
    // a key finds a row but yields an empty string. "СПРАВОЧНИК.ЮРЛИЦА" also has a row, yet its
    // name is not among the four copies and the result is empty.
    return def && def->TableKey == tableKey && copies.contains(def->Name) ? def->Name : QString();
}

QString SharedLookupDataSetName(const QString& tableKey)
{
    // These two are shared under their own keys: the chart has no row in the table, and for the
    // catalogue the key is returned rather than "RefDataSet".
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ") || tableKey == QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"))
        return tableKey;
    return CachedCopyName(tableKey);
}
