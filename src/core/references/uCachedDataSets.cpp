#include "core/references/uCachedDataSets.h"

#include <QStringList>

const std::vector<TCachedDataSetDef>& CachedDataSetDefs()
{
    static const std::vector<TCachedDataSetDef> defs = {
        {QStringLiteral("OptionsDataSet"), QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"), QString(), false},
        {QStringLiteral("RefDataSet"), QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("_KIND_")},
        {QStringLiteral("DocDataSet"), QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("_ID_")},
        {QStringLiteral("HOperDataSet"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("_ID_")},
        {QStringLiteral("DocNumeratorDataSet"), QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"), QStringLiteral("_IDTYPEDOC_;IDURL_")},
        {QStringLiteral("URLDataSet"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("_ID_")},
        {QStringLiteral("UADataSet"), QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), QStringLiteral("_ID_")},
        {QStringLiteral("HelpContDataSet"), QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН"), QStringLiteral("_KIND_")},
        {QStringLiteral("NomDataSet"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("_ID_")},
        {QStringLiteral("MatDataSet"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("_ID_")},
        {QStringLiteral("VNomDataSet"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), QStringLiteral("_ID_")},
        {QStringLiteral("VMatDataSet"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"), QStringLiteral("_ID_")},
        {QStringLiteral("OSDataSet"), QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("_ID_")},
        {QStringLiteral("KAGDataSet"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("_ID_")},
        {QStringLiteral("NKOSGUDataSet"), QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"), QStringLiteral("_IDACC_")},
        {QStringLiteral("KOSGUDataSet"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("_ID_")},
        {QStringLiteral("KBKDataSet"), QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("_ID_")},
        {QStringLiteral("CorrEntDataSet"), QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ"), QStringLiteral("_IDDEBET_;IDCREDIT_")},
        {QStringLiteral("CurCursDataSet"), QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"), QStringLiteral("_IDCUR_;CURSDATE_")},
        {QStringLiteral("HTOperDataSet"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), QStringLiteral("_ID_")},
        {QStringLiteral("ScladDataSet"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("_ID_")},
        {QStringLiteral("MOLDataSet"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("_ID_")},
        {QStringLiteral("ScladOSDataSet"), QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("_ID_")},
        {QStringLiteral("MOLOSDataSet"), QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), QStringLiteral("_ID_")},
    };
    return defs;
}

const TCachedDataSetDef* FindCachedDataSetDef(const QString& nameOrKey)
{
    for (const TCachedDataSetDef& def : CachedDataSetDefs())
        if (def.Name == nameOrKey || (def.ByKey && def.TableKey == nameOrKey))
            return &def;
    return nullptr;
}

QString CachedCopyName(const QString& tableKey)
{
    static const QStringList copies = {QStringLiteral("NomDataSet"), QStringLiteral("MatDataSet"),
                                       QStringLiteral("OSDataSet"), QStringLiteral("KAGDataSet")};
    const TCachedDataSetDef* def = FindCachedDataSetDef(tableKey);
    return def && def->TableKey == tableKey && copies.contains(def->Name) ? def->Name : QString();
}

QString SharedLookupDataSetName(const QString& tableKey)
{
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ") || tableKey == QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"))
        return tableKey;
    return CachedCopyName(tableKey);
}
