#include "reports/budgetreports/uTaxClassification.h"

namespace {

// A kind the book lacks is kept as -1, so that its row fits nothing.
int KindId(const TIdByKind& kinds, const char* kind)
{
    const int id = kinds ? kinds(QString::fromUtf8(kind)) : 0;
    return id > 0 ? id : -1;
}

}  // namespace

QStringList CodeList(std::initializer_list<const char*> codes)
{
    QStringList list;
    for (const char* c : codes)
        list << QString::fromUtf8(c);
    return list;
}

QString AccountKeyList(const QList<int>& ids)
{
    if (ids.isEmpty())
        return QString();
    QString list = QStringLiteral(",");
    for (int id : ids)
        list += QString::number(id) + QLatin1Char(',');
    return list;
}

bool AccountKeyListHas(const QString& list, int id)
{
    return id != 0 && list.contains(QLatin1Char(',') + QString::number(id) + QLatin1Char(','));
}

TVRDDSTable CashReceiptTable(const QList<int>& cash, const TAccountIdsByCodes& accounts, const TIdByKind& kinds)
{
    auto acc = [&](std::initializer_list<const char*> codes) { return AccountKeyList(accounts(CodeList(codes))); };
    const QString paid = QStringLiteral("В счет оплаты за ранее переданное имущество, работы, услуги, права");
    const QString other = acc({" 91.01"});
    return {
        {paid, acc({" 62.01", " 62.21", " 62.31", " 90"}), QString(), 0},
        {QStringLiteral("Авансы полученные"), acc({" 62.02", " 62.22", " 62.32"}), QString(), 0},
        {QStringLiteral("Целевое финансирование и поступления"), acc({" 86"}), QString(), 0},
        {QStringLiteral("Возврат ранее выданных займов"), acc({" 58.03"}), QString(), 0},
        {QStringLiteral("Возврат авансов выданных"), acc({" 60.02", " 60.22", " 60.32"}), QString(), 0},
        {QStringLiteral("Внутреннее перемещение (из кассы в банк и т.п.)"), AccountKeyList(cash), QString(), 0},
        {paid, other, QString(), KindId(kinds, "ДИР_ОТ_ВЫБЫТИЯ_ОС")},
        {paid, other, QString(), KindId(kinds, "ДИР_ОТ_ВЫБЫТИЯ_НМА")},
        {paid, other, QString(), KindId(kinds, "ДИР_ОТ_РЕАЛИЗАЦИИ_ПРОЧ_ИМУЩЕСТВА")},
        {QStringLiteral("Безвозмездно"), other, QString(), KindId(kinds, "ДИР_ОТ_БЕЗВОЗМЕЗД_ПОЛУЧ_ИМУЩЕСТВА_РАБОТ_УСЛУГ")},
        {QStringLiteral("Не принимаемые для налогообложения"), other, QString(), KindId(kinds, "НЕ_ПРИНИМАЕМЫЕ")},
        {QStringLiteral("Иные условия, не связанные с движением задолженности"), other, QString(), 0},
        {QStringLiteral("Иные условия, связанные с движением задолженности"), QString(), QString(), 0},
    };
}

TVRDDSTable CashDisposalTable(const QList<int>& cash, const TAccountIdsByCodes& accounts, const TIdByKind& kinds)
{
    auto acc = [&](std::initializer_list<const char*> codes) { return AccountKeyList(accounts(CodeList(codes))); };
    const QString other = acc({" 91.02"});
    return {
        {QString(), acc({" 76.01"}), QStringLiteral("Имущественное и личное страхование"), 0},
        {QStringLiteral("Оплата ранее полученного имущества, работ, услуг прав"), acc({" 60.01", " 60.21", " 60.31"}), QString(), 0},
        {QStringLiteral("Аванс выданный"), acc({" 60.02", " 60.22", " 60.32"}), QString(), 0},
        {QStringLiteral("Возврат ранее полученных авансов"), acc({" 62.02", " 62.22", " 62.32"}), QString(), 0},
        {QStringLiteral("Приобретение паев и акций"), acc({" 58.01"}), QString(), 0},
        {QStringLiteral("Приобретение ценных бумаг"), acc({" 58.02"}), QString(), 0},
        {QStringLiteral("На условиях возврата"), acc({" 58.03"}), QString(), 0},
        {QStringLiteral("Вклады в простое товарищество"), acc({" 58.04"}), QString(), 0},
        {QStringLiteral("Приобретение имущественных прав"), acc({" 58.05"}), QString(), 0},
        {QStringLiteral("Обязательные платежи в бюджет и внебюджетные фонды"), acc({" 68", " 69"}), QString(), 0},
        {QStringLiteral("Оплата труда"), acc({" 70"}), QString(), 0},
        {QStringLiteral("Внутреннее перемещение (из кассы в банк и т.п.)"), AccountKeyList(cash), QString(), 0},
        {QString(), other, QStringLiteral("Услуги банков"), KindId(kinds, "РАСХОДЫ_НА_УСЛУГИ_БАНКОВ")},
        {QStringLiteral("Прочие расходы, не принимаемые для налогообложения"), other, QString(), KindId(kinds, "НЕ_ПРИНИМАЕМЫЕ")},
        {QStringLiteral("Прочие расходы, не связанные с движением задолженности"), other, QString(), 0},
        {QStringLiteral("Прочие расходы, связанные с движением задолженности"), QString(), QString(), 0},
    };
}

TVRDDSTable WageExpenseTable(const TAccountIdsByCodes& accounts, const TIdByKind& groups)
{
    auto acc = [&](std::initializer_list<const char*> codes) {
        // A row of accounts the chart lacks altogether fits no account (an empty list means any).
        const QString list = AccountKeyList(accounts(CodeList(codes)));
        return list.isEmpty() ? QStringLiteral(",") : list;
    };
    const QString costs = acc({"Н44", "Н20.02", "Н23.02", "Н25.02", "Н26.02", "Н28.02", "Н29.02"});
    const QString none = QStringLiteral("Без Расходов");
    const QString notTaken = QStringLiteral("Расходы, не учитываемые в целях налогообложения");
    return {
        {none, QString(), QString(), KindId(groups, "ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ")},
        {none, QString(), QString(), KindId(groups, "ДОБР_ЛИЧ_СТРАХ_НА_СЛ_СМЕРТИ_ИЛИ_УТР_ТРУД")},
        {none, QString(), QString(), KindId(groups, "ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ")},
        {QStringLiteral("На приобретение оборудования, требующего монтажа"), acc({"Н07"}), QString(), 0},
        {QStringLiteral("На приобретение ОС"), acc({"Н08.01", "Н08.02", "Н08.03", "Н08.04"}), QString(), 0},
        {QStringLiteral("На приобретение НМА"), acc({"Н08.05"}), QString(), 0},
        {QStringLiteral("На НИОКР"), acc({"Н08.08"}), QString(), 0},
        {QStringLiteral("На приобретение материалов"), acc({"Н10"}), QString(), 0},
        {QStringLiteral("На приобретение товаров"), acc({"Н41"}), QString(), 0},
        {QStringLiteral("На приобретение паев"), acc({"Н58.01.1"}), QString(), 0},
        {QStringLiteral("На приобретение ценных бумаг"), acc({"Н58.01.2", "Н58.02"}), QString(), 0},
        {QStringLiteral("На приобретение прав требования"), acc({"Н58.05"}), QString(), 0},
        {QStringLiteral("Транспортные расходы"), acc({"Н44.01"}), QString(), KindId(groups, "ТРАНСПОРТНЫЕ_РАСХОДЫ")},
        {QStringLiteral("Издержки обращения"), acc({"Н44.01"}), QString(), 0},
        {QStringLiteral("Представительские расходы"), costs, QString(), KindId(groups, "ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ")},
        {QStringLiteral("Расходы на рекламу (нормируемые)"), costs, QString(), KindId(groups, "РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ")},
        {notTaken, costs, QString(), KindId(groups, "НЕ_ПРИНИМАЕМЫЕ")},
        {QStringLiteral("Косвенные расходы"), costs, QStringLiteral("GVR"), 0},
        {QStringLiteral("Прямые расходы"), acc({"Н20.01", "Н23.01", "Н25.01", "Н28.01"}), QStringLiteral("GVR"),
         KindId(groups, "ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ")},
        {QStringLiteral("Расходы на реализацию ОС"), acc({"Н91.02.1"}), QString(), 0},
        {QStringLiteral("Расходы на реализацию НМА"), acc({"Н91.02.2"}), QString(), 0},
        {QStringLiteral("Расходы на реализацию прочего имущества"), acc({"Н91.02.3"}), QString(), 0},
        {QStringLiteral("Расходы, связанные с реализацией имущественных прав"), acc({"Н91.02.4"}), QString(), 0},
        {QStringLiteral("Без расходов"), acc({"Н91.02.6"}), QString(), KindId(groups, "НЕ_ПРИНИМАЕМЫЕ")},
        {QStringLiteral("Внереализационные расходы"), acc({"Н91.02.6"}), QStringLiteral("GVR"), 0},
        {notTaken, acc({"Н44", "Н20", "Н23", "Н25", "Н26", "Н28", "Н29", "Н91.02"}), QString(), KindId(groups, "НЕ_ПРИНИМАЕМЫЕ")},
        {notTaken, acc({"ННЕ"}), QString(), 0},
        {QStringLiteral("Прочие РБП"), acc({"Н97"}), QString(), 0},
        {QStringLiteral("Без расходов"), QString(), QString(), 0},
    };
}

int FindCashFlowRow(const TVRDDSTable& table, int accountId, int kind, bool counterparty)
{
    for (size_t i = 0; i < table.size(); ++i) {
        const TVRDDS& row = table[i];
        if (!AccountKeyListHas(row.AccountIds, accountId))
            continue;
        if (row.GroupId == 0 || (kind > 0 && row.GroupId == kind))
            return int(i);
    }
    const int last = int(table.size()) - 1;
    return counterparty && last > 0 ? last - 1 : last;
}

int FindWageRow(const TVRDDSTable& table, int accountId, int group)
{
    for (size_t i = 0; i < table.size(); ++i) {
        const TVRDDS& row = table[i];
        if (!row.AccountIds.isEmpty() && !AccountKeyListHas(row.AccountIds, accountId))
            continue;
        if (row.GroupId == 0 || (group > 0 && row.GroupId == group))
            return int(i);
    }
    return int(table.size()) - 1;
}
