/*
 * Builds ordered classification tables and finds the row that a posting belongs to by its account
 * ids and its kind or group id. Each table builder resolves account codes and kind names through
 * the caller's callbacks and stores accounts as comma-delimited key strings; the matching finder
 * then walks the rows from the top and returns an index. The first fitting row wins, so row order
 * is part of the rules: narrow rows stand before the general ones for the same account. An empty
 * account list fits no account in the cash-flow search but any account in the other searches,
 * which is why the builders treat unresolved codes differently.
 */
#include "reports/budgetreports/uTaxClassification.h"

namespace {

// A kind the book lacks is kept as -1, so that its row fits nothing.
int KindId(const TIdByKind& kinds, const char* kind)
{
    // An unset callback is allowed and gives 0, so every row built with a kind then becomes -1.
    // Zero itself can't be stored for a missing kind, because GroupId 0 means that the row takes
    // any kind; the searches compare GroupId only with a positive kind, so -1 never matches.
    const int id = kinds ? kinds(QString::fromUtf8(kind)) : 0;
    return id > 0 ? id : -1;
}

}  // namespace

QStringList CodeList(std::initializer_list<const char*> codes)
{
    // Codes are passed on exactly as written, including the leading space that some of them carry.
    // The narrow literals hold Cyrillic text and are read as UTF-8, so the source has to stay in
    // that encoding.
    QStringList list;
    for (const char* c : codes)
        list << QString::fromUtf8(c);
    return list;
}

// Ids 5 and 12 become ",5,12,". The comma on both sides of each id lets AccountKeyListHas look for
// a whole id with a plain substring search.
QString AccountKeyList(const QList<int>& ids)
{
    // No ids gives an empty string, not ",". The difference matters: some searches read an empty
    // list as "any account", while "," holds no key and fits none.
    if (ids.isEmpty())
        return QString();
    QString list = QStringLiteral(",");
    for (int id : ids)
        list += QString::number(id) + QLatin1Char(',');
    return list;
}

bool AccountKeyListHas(const QString& list, int id)
{
    // Searching for ",1," in ",5,12," fails, although "1" occurs inside "12". Id 0 stands for no
    // account and is refused even if the list holds it.
    return id != 0 && list.contains(QLatin1Char(',') + QString::number(id) + QLatin1Char(','));
}

// Callback accounts is called without a test, so it must be set, while kinds may be empty. Codes
// that resolve to nothing leave an empty list here, which FindCashFlowRow treats as fitting no
// account.
TVRDDSTable CashReceiptTable(const QList<int>& cash, const TAccountIdsByCodes& accounts, const TIdByKind& kinds)
{
    auto acc = [&](std::initializer_list<const char*> codes) { return AccountKeyList(accounts(CodeList(codes))); };
    const QString paid = QStringLiteral("В счет оплаты за ранее переданное имущество, работы, услуги, права");
    const QString other = acc({" 91.01"});
    // The rows on " 91.01" are split by kind and must stay above the row with the same accounts
    // and GroupId 0, which takes whatever kind is left. Several rows share one description, so
    // different indexes can give the same text. The final row has no accounts and is reached only
    // as the fallback of FindCashFlowRow, which also relies on the last two rows keeping their
    // places.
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
    // The insurance and bank service rows leave the description empty and carry their text in the
    // third field, so a reader of the result has to look at both. For " 91.02" the two rows with a
    // kind come before the one with GroupId 0. As in the receipts table, the last two rows serve
    // as fallbacks and new rows belong above them.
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
        // Without this, a row whose codes are all missing from the chart would take every posting
        // that reaches it and hide the rows below.
        return list.isEmpty() ? QStringLiteral(",") : list;
    };
    // Shared by several rows that differ only in group: the rows naming a group have to precede
    // "Косвенные расходы", which takes these accounts with any group.
    const QString costs = acc({"Н44", "Н20.02", "Н23.02", "Н25.02", "Н26.02", "Н28.02", "Н29.02"});
    const QString none = QStringLiteral("Без Расходов");
    const QString notTaken = QStringLiteral("Расходы, не учитываемые в целях налогообложения");
    // The three insurance rows have no accounts and come first, so their groups decide the row
    // whatever the account is. After them the account leads: on "Н44.01" the transport group gives
    // "Транспортные расходы", and a group not caught earlier falls to "Издержки обращения" just
    // below. The last row has neither accounts nor group and so fits everything; a row added after
    // it would never be found.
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

// Returns the index of the first row that holds the account and accepts the kind, or a fallback
// near the end of the table. An empty table gives -1.
int FindCashFlowRow(const TVRDDSTable& table, int accountId, int kind, bool counterparty)
{
    for (size_t i = 0; i < table.size(); ++i) {
        const TVRDDS& row = table[i];
        // There is no exception for an empty list here, unlike in FirstFittingRow, so a row
        // without accounts is always passed over by the loop.
        if (!AccountKeyListHas(row.AccountIds, accountId))
            continue;
        // A row without a kind accepts any; a row with one needs the same positive kind. In the
        // receipts table a " 91.01" posting whose kind matches none of the special rows goes on to
        // index 11, the row for that account with GroupId 0.
        if (row.GroupId == 0 || (kind > 0 && row.GroupId == kind))
            return int(i);
    }
    // With the 13 rows of the receipts table last is 12, so an unmatched posting gets row 11 when
    // counterparty is set and row 12 otherwise. A table of one row has no row before the last,
    // hence the check for last > 0.
    const int last = int(table.size()) - 1;
    return counterparty && last > 0 ? last - 1 : last;
}

// Searches the half-open range from..to, cut to the table size, so callers can keep reserved rows
// at either end out of the search. Returns -1 when nothing fits and leaves the choice of a default
// to the caller.
int FirstFittingRow(const TVRDDSTable& table, size_t from, size_t to, int accountId, int group)
{
    for (size_t i = from; i < to && i < table.size(); ++i) {
        const TVRDDS& row = table[i];
        // An empty list lets any account through, even 0. Account 0 fits no other row, since
        // AccountKeyListHas refuses it.
        if (!row.AccountIds.isEmpty() && !AccountKeyListHas(row.AccountIds, accountId))
            continue;
        if (row.GroupId == 0 || (group > 0 && row.GroupId == group))
            return int(i);
    }
    return -1;
}

int FindWageRow(const TVRDDSTable& table, int accountId, int group)
{
    const int i = FirstFittingRow(table, 0, table.size(), accountId, group);
    // The table from WageExpenseTable ends in a row that fits everything, so the default matters
    // only for a table without such a row. For an empty table the result is -1.
    return i >= 0 ? i : int(table.size()) - 1;
}

namespace {

// A list of the ids under the codes; a list of accounts the chart lacks altogether fits no
// account ("," holds no key), where an empty list would fit any.
QString AccountsOrNone(const TAccountIdsByCodes& accounts, std::initializer_list<const char*> codes)
{
    const QString list = AccountKeyList(accounts(CodeList(codes)));
    return list.isEmpty() ? QStringLiteral(",") : list;
}

}  // namespace

// The first and last rows are reserved for FindWrittenOffRow: the first is for a posting without a
// debit account, the last for one that fits nothing else. Both have no accounts and GroupId 0, so
// inserting rows before the first or after the last changes what the search returns.
TVRDDSTable WrittenOffStockTable(const TAccountIdsByCodes& accounts, const TIdByKind& groups)
{
    auto acc = [&](std::initializer_list<const char*> codes) { return AccountsOrNone(accounts, codes); };
    auto row = [](const char* descr, const QString& ids, int pos, const char* extra, int group) {
        TVRDDS r{QString::fromUtf8(descr), ids, QString::fromUtf8(extra), group};
        // AnalyticPos lies outside the four leading fields set by the braces, so it is assigned
        // separately; each row states its own value because it differs between accounts.
        r.AnalyticPos = pos;
        return r;
    };
    const QString representation = acc({"Н44", "Н20.02", "Н23.02", "Н25.02", "Н26.02", "Н28.02", "Н29.02"});
    const char* notTaken = "Расходы, не учитываемые в целях налогообложения";
    // Groups are tested before accounts only in the three insurance rows. Further down, rows
    // sharing accounts run from a named group to GroupId 0: "Н91.02.6" with the non-deductible
    // group gives "Без расходов", and with another group "Внереализационные расходы".
    return {
        row("Без Расходов", QString(), 0, "", 0),
        row("Без Расходов", QString(), 0, "", KindId(groups, "ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ")),
        row("Без Расходов", QString(), 0, "", KindId(groups, "ДОБР_ЛИЧ_СТРАХ_НА_СЛ_СМЕРТИ_ИЛИ_УТР_ТРУД")),
        row("Без Расходов", QString(), 0, "", KindId(groups, "ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ")),
        row("На приобретение оборудования, требующего монтажа", acc({"Н07"}), 1, "", 0),
        row("На приобретение ОС", acc({"Н08.01", "Н08.02", "Н08.03", "Н08.04"}), 1, "", 0),
        row("На приобретение НМА", acc({"Н08.05"}), 1, "", 0),
        row("На НИОКР", acc({"Н08.08"}), 1, "", 0),
        row("На приобретение материалов", acc({"Н10"}), 1, "", 0),
        row("Прочее внутреннее перемещение", acc({"Н21"}), 1, "", 0),
        row("На приобретение товаров", acc({"Н41"}), 1, "", 0),
        row("Прочее внутреннее перемещение", acc({"Н43"}), 1, "", 0),
        row("Отгрузка без перехода права собственности", acc({"Н45"}), 1, "", 0),
        row("На приобретение паев", acc({"Н58.01.1"}), 1, "", 0),
        row("На приобретение ценных бумаг", acc({"Н58.01.2", "Н58.02"}), 2, "", 0),
        row("На приобретение прав требования", acc({"Н58.05"}), 2, "", 0),
        row("Транспортные расходы", acc({"Н44.01"}), 0, "", 0),
        row("Представительские расходы", representation, 0, "", KindId(groups, "ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ")),
        row("Расходы на рекламу (нормируемые)", representation, 0, "", KindId(groups, "РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ")),
        row(notTaken, representation, 0, "", KindId(groups, "НЕ_ПРИНИМАЕМЫЕ")),
        row("Косвенные расходы", representation, 0, "GVR", 0),
        row("Прямые расходы", acc({"Н20.01", "Н23.01", "Н25.01", "Н28.01"}), 0, "GVR", 0),
        row("Реализация", acc({"Н90.02"}), 1, "", 0),
        row("Расходы на реализацию ОС", acc({"Н91.02.1"}), 2, "", 0),
        row("Расходы на реализацию НМА", acc({"Н91.02.2"}), 2, "", 0),
        row("Расходы на реализацию прочего имущества", acc({"Н91.02.3"}), 2, "", 0),
        row("Расходы, связанные с реализацией имущественных прав", acc({"Н91.02.4"}), 2, "", 0),
        row("Без расходов", acc({"Н91.02.6"}), 2, "", KindId(groups, "НЕ_ПРИНИМАЕМЫЕ")),
        row("Внереализационные расходы", acc({"Н91.02.6"}), 0, "GVR", 0),
        row(notTaken, acc({"Н44", "Н20", "Н23", "Н25", "Н26", "Н28", "Н29", "Н91.02"}), 0, "", KindId(groups, "НЕ_ПРИНИМАЕМЫЕ")),
        row(notTaken, acc({"ННЕ"}), 0, "", 0),
        row("Прочие РБП", acc({"Н97"}), 0, "", 0),
        row("Без расходов", QString(), 0, "", 0),
    };
}

int FindWrittenOffRow(const TVRDDSTable& table, int debit, int group)
{
    // The check for an empty table also protects table.size() - 1 below, which is unsigned and
    // would wrap round. Index 0 is returned in that case too, so the caller needs to know that the
    // table has rows before using it.
    if (debit == 0 || table.empty())
        return 0;
    // Starting at 1 is essential: row 0 has no accounts and no group and would fit every posting.
    // The last row is left out as well and is returned below as the default.
    const int i = FirstFittingRow(table, 1, table.size() - 1, debit, group);
    return i >= 0 ? i : int(table.size()) - 1;
}

// Rows are chosen by a pair of accounts, the posting's own and the corresponding one; an empty
// list on either side accepts any account there.
TVRDDSTable DebitOperationTable(const TAccountIdsByCodes& accounts)
{
    // Missing codes must become "," here. If the loan accounts were absent and gave an empty list,
    // the row "Возврат кредита" would be empty on both sides and would take every posting that
    // reached it.
    auto acc = [&](std::initializer_list<const char*> codes) { return AccountsOrNone(accounts, codes); };
    const QString credits = acc({" 66.01", " 66.21", " 67.01", " 67.21"}), creditInterest = acc({" 66.02", " 66.22", " 67.02", " 67.22"});
    const QString loans = acc({" 66.03", " 66.23", " 67.03", " 67.23"}), loanInterest = acc({" 66.04", " 66.24", " 67.04", " 67.24"});
    const QString other = acc({" 91.01"});
    auto row = [](const char* descr, const QString& own, const QString& corr) {
        TVRDDS r{QString::fromUtf8(descr), corr, QString(), 0};
        r.OwnAccountIds = own;
        return r;
    };
    // For each group of own accounts the write-off against " 91.01" precedes the row open to any
    // correspondent. Own account " 66.01" with " 91.01" gives row 0, and with " 51" row 1. The
    // rows that look only at the correspondent come last, so a posting between two loan accounts
    // is classified by its own account.
    return {
        row("Списание долга по кредиту", credits, other),
        row("Возврат кредита", credits, QString()),
        row("Списание процентов по займу", creditInterest, other),
        row("Уплата процентов по кредиту", creditInterest, QString()),
        row("Списание долга по займу", loans, other),
        row("Возврат займа", loans, QString()),
        row("Списание процентов по займу", loanInterest, other),
        row("Уплата процентов по займу", loanInterest, QString()),
        row("Платеж", QString(), acc({" 50", " 51", " 52", " 55"})),
        row("Получение кредита", QString(), credits),
        row("Начисление процентов по кредиту", QString(), creditInterest),
        row("Получение займа", QString(), loans),
        row("Начисление процентов по займу", QString(), loanInterest),
        row("Реализация (IDANL1)", QString(), acc({" 90"})),
        row("IDANL1", QString(), other),
    };
}

TVRDDSTable CreditOperationTable(const TAccountIdsByCodes& accounts)
{
    auto acc = [&](std::initializer_list<const char*> codes) { return AccountsOrNone(accounts, codes); };
    auto row = [](const char* descr, const QString& own, const QString& corr) {
        TVRDDS r{QString::fromUtf8(descr), corr, QString(), 0};
        r.OwnAccountIds = own;
        return r;
    };
    // The four rows on own accounts accept any correspondent and therefore win over the rows
    // below, which look only at the correspondent. The two "Приобретение" rows have the same text
    // but separate indexes. No row is open on both sides, so a posting can remain unclassified.
    return {
        row("Получение кредита", acc({" 66.01", " 66.21", " 67.01", " 67.21"}), QString()),
        row("Начисление процентов по кредиту", acc({" 66.02", " 66.22", " 67.02", " 67.22"}), QString()),
        row("Получение займа", acc({" 66.03", " 66.23", " 67.03", " 67.23"}), QString()),
        row("Начисление процентов по займу", acc({" 66.04", " 66.24", " 67.04", " 67.24"}), QString()),
        row("Приобретение", QString(), acc({" 07", " 08", " 10", " 19", " 41", " 45", " 97"})),
        row("Приобретение", QString(), acc({" 20", " 23", " 25", " 26", " 28", " 29"})),
        row("IDANL1", QString(), acc({" 91.02"})),
        row("Получение денежных средств", QString(), acc({" 50", " 51", " 52", " 55"})),
        row("Приобретение долей в УК", QString(), acc({" 58.01.1"})),
        row("Приобретение акций в УК", QString(), acc({" 58.01.2"})),
        row("Получение ценных бумаг", QString(), acc({" 58.02"})),
        row("Предоставлен займ", QString(), acc({" 58.03"})),
        row("Вклад в простое товарищество", QString(), acc({" 58.04"})),
        row("Приобретение прав", QString(), acc({" 58.05"})),
    };
}

// Both sides must fit in the same row, and the first such row is returned. Neither debt table has
// a catch-all row, so the caller must handle -1 before indexing.
int FindDebtOperationRow(const TVRDDSTable& table, int own, int correspondent)
{
    for (size_t i = 0; i < table.size(); ++i) {
        const TVRDDS& row = table[i];
        if ((row.OwnAccountIds.isEmpty() || AccountKeyListHas(row.OwnAccountIds, own))
            && (row.AccountIds.isEmpty() || AccountKeyListHas(row.AccountIds, correspondent)))
            return int(i);
    }
    return -1;
}

TVRDDSTable IncomeTable(const TAccountIdsByCodes& accounts, const TIdByKind& kinds)
{
    // Each row takes a single code, and a code missing from the chart again yields a list that
    // fits nothing.
    auto acc = [&](const char* code) { return AccountsOrNone(accounts, {code}); };
    auto row = [](const char* descr, const QString& ids, int pos, int kind) {
        TVRDDS r{QString::fromUtf8(descr), ids, QString(), kind};
        r.AnalyticPos = pos;
        return r;
    };
    const QString rights = acc("Н91.01.4"), other = acc("Н91.01.6");
    // The three rows on "Н91.01.4" with a kind stand before the one with GroupId 0, and "Н91.01.6"
    // is arranged likewise. If a kind is missing from the book, its row is skipped and the posting
    // falls to the general row of the same account.
    return {
        row("Выручка от реализации товаров (работ, услуг) собственного производства", acc("Н90.01.1"), 2, 0),
        row("Выручка от реализации покупных товаров", acc("Н90.01.2"), 2, 0),
        row("Выручка от реализации ОС", acc("Н91.01.1"), 2, 0),
        row("Выручка от реализации НМА", acc("Н91.01.2"), 2, 0),
        row("Выручка от реализации прочего имущества", acc("Н91.01.3"), 2, 0),
        row("Выручка от реализации прав требования", rights, 3, KindId(kinds, "ДИР_ОТ_РЕАЛИЗ_ПРАВ_ТРЕБ_КАК_ОКАЗАНИЯ_ФИН_УСЛУГ")),
        row("Выручка от уступки права до наступления срока платежа", rights, 3, KindId(kinds, "ДИР_ОТ_РЕАЛИЗ_ПРАВ_ТРЕБ_ДО_НАСТ_СРОКА_ПЛАТ")),
        row("Выручка от уступки права после наступления срока платежа", rights, 3, KindId(kinds, "ДИР_ОТ_РЕАЛИЗ_ПРАВ_ТРЕБ_ПОСЛЕ_НАСТ_СРОКА_ПЛАТ")),
        row("Выручка от реализации имущественных прав", rights, 3, 0),
        row("Выручка от реализации ЦБ", acc("Н91.01.5"), 2, 0),
        row("Доходы по операциям с финансовыми инструментами срочных сделок, не обращающимися на организованном рынке", other, 2,
            KindId(kinds, "ДИР_ПО_ОПЕР_С_ФИН_ИНСТР_СРОЧ_СДЕЛОК_НЕ_ОР")),
        row("Не принимаемые", other, 0, KindId(kinds, "НЕ_ПРИНИМАЕМЫЕ")),
        row("Внереализационные доходы", other, 0, 0),
    };
}

int FindIncomeRow(const TVRDDSTable& table, int credit, int kind)
{
    // Unlike the wage and written-off searches, this one substitutes no default. Every row of
    // IncomeTable names an account, so credit 0 or an account outside the table gives -1.
    return FirstFittingRow(table, 0, table.size(), credit, kind);
}
