// The console's accounting services: sources of financing, the account of a source, amounts in
// words in a currency, document numbers, bank details and entry algorithms.
#include "shell/console/uAppConsole.h"
#include "shell/console/uRowsReadOnce.h"
#include "core/references/uRefValues.h"

#include "core/data/uDnDataSet.h"
#include "core/formula/FormulUtil.h"
#include "core/references/uAccount.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"

#include <QComboBox>

namespace uAppConsoleAccounting {


// Anything but the text "1" in the flag counts as not an element. FindAccountForSource handles the
// two kinds differently: for an element it looks for a sibling account, for another row it
// searches the elements whose codes begin with that row's code.
bool IsElementRow(TDnDataSet* set)
{
    return set->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QLatin1String("1");
}

// The row of a table by id, as texts by column name; empty when the id names no row (read once
// in the time of a printed form).
std::map<QString, QString> RowById(const QString& tableKey, int id)
{
    return ReferenceRowById(tableKey, id);
}

// A missing column, or a row that was not found and so is an empty map, reads as an empty text.
// Callers rely on this to chain lookups without checks: toInt() on the result gives 0, the value
// for "no id".
QString Field(const std::map<QString, QString>& row, const char* column)
{
    const auto it = row.find(QString::fromLatin1(column));
    return it == row.end() ? QString() : it->second;
}

// The settlement account to read: the given one, or the owner's default.
int ResolveSettlementAccount(const TAppConsole& console, int accountId, int ownerId, bool legalEntity)
{
    // An explicit account id wins over the owner's default. With both ids 0 the result is 0, which
    // callers take as "nothing to read".
    if (accountId != 0 || ownerId == 0)
        return accountId;
    // The default comes from two places: for a legal entity it is an option of that entity, for
    // others a column of the counterparty's own row.
    if (legalEntity)
        return RefIdOf(console.LegalEntityOptionByKey(ownerId, QStringLiteral("_IDDEFLS_")));
    return Field(RowById(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), ownerId), "IDDEFLS_").toInt();
}

// The conditional "IIF(condition, then, else)" resolved, innermost (last) first; an empty text
// when a conditional is malformed.
QString ResolveConditionals(QString text)
{
    // Each pass replaces one conditional by its chosen branch. The last IIF can have no other
    // after it, so it is plain inside: IIF(1>0,IIF(2>3,4,5),6) becomes IIF(1>0,5,6), then 5.
    const QString iif = QStringLiteral("IIF");
    while (true) {
        const int at = int(text.lastIndexOf(iif));
        if (at < 0)
            return text;
        int open = -1, firstComma = -1, lastComma = -1, close = -1;
        // The scan ends at the first ")" and keeps the last "(" before it, without counting
        // nesting. The arguments of a conditional are therefore expected to have no brackets of
        // their own: IIF((1>0),2,3) is closed before its first comma and ends as malformed.
        for (int i = at + iif.size(); i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char(')')) {
                close = i;
                break;
            }
            if (c == QLatin1Char('('))
                open = i;
            else if (c == QLatin1Char(',')) {
                if (firstComma < 0)
                    firstComma = i;
                else
                    lastComma = i;
            }
        }
        // The empty text is the signal of failure; EvaluateEntryAlgorithm turns it into its
        // message about a wrong description.
        if (open < 0 || firstComma < 0 || lastComma < 0 || close < 0 || firstComma < open)
            return QString();
        const QString condition = text.mid(open + 1, firstComma - open - 1).trimmed();
        const QString first = text.mid(firstComma + 1, lastComma - firstComma - 1);
        const QString second = text.mid(lastComma + 1, close - lastComma - 1);
        bool holds = false;
        // The literal words are settled here and do not go through the formula evaluator.
        if (condition == QLatin1String("TRUE"))
            holds = true;
        else if (condition == QLatin1String("FALSE"))
            holds = false;
        else {
            // This calls back into the evaluator, but only one level deep, since the condition of
            // the last IIF holds no further IIF. A condition that fails to parse shows its own
            // message and counts as false, so the third argument is taken.
            double value = 0;
            holds = EvaluateEntryAlgorithm(condition, value) && value != 0;
        }
        // The rest of the text is kept whole, however long it is.
        text = text.left(at) + (holds ? first : second) + text.mid(close + 1);
    }
}

} // namespace uAppConsoleAccounting

using uAppConsoleAccounting::Field;

// The order of the list is fixed, and the three options only take entries out. With none set it is
// БТ, ВБ, ВР, СГ, СИ, БИ, МС; with _ISBT_ alone БТ, ВБ, ВР, МС; with _ISAU_ alone ВБ, ВР, СГ, СИ,
// МС.
QStringList TAppConsole::FinancingSourceList(bool addEmpty) const
{
    const bool bt = OptionByKey(QStringLiteral("_ISBT_")).toString().trimmed() == QLatin1String("1");
    const bool bu = OptionByKey(QStringLiteral("_ISBU_")).toString().trimmed() == QLatin1String("1");
    const bool au = OptionByKey(QStringLiteral("_ISAU_")).toString().trimmed() == QLatin1String("1");
    QStringList list;
    if (addEmpty)
        list << QString();
    if (!bu && !au)
        list << QStringLiteral("БТ");
    list << QStringLiteral("ВБ") << QStringLiteral("ВР");
    if (!bt)
        list << QStringLiteral("СГ") << QStringLiteral("СИ");
    if (!bt && !au)
        list << QStringLiteral("БИ");
    list << QStringLiteral("МС");
    return list;
}

// The old items go first, so a repeated call does not double them. The earlier choice is not kept;
// a caller that needs it must select it again.
void TAppConsole::FillFinancingSources(QComboBox* combo, bool addEmpty) const
{
    combo->clear();
    combo->addItems(FinancingSourceList(addEmpty));
}

// Returns the given id when there is nothing to change or the account is not in the chart, and 0
// when a search was made and no account of the source was found. The search moves the chart's
// current row, so callers must not count on its position afterwards.
int TAppConsole::FindAccountForSource(TDnDataSet* chart, int accountId, const QString& source) const
{
    if (!chart || !chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), false, cds::LocateDefault))
        return accountId;
    // The test against 0 keeps an Account00Id that has not been filled from matching an account id
    // of 0.
    if (Account00Id != 0 && accountId == Account00Id)
        return accountId;
    const bool element = uAppConsoleAccounting::IsElementRow(chart);
    if (element && chart->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed() == source)
        return accountId;
    int result = 0;
    // The code and the present order are read before the index changes and the search leaves this
    // row.
    const QString code = chart->GetFieldValue(QStringLiteral("_CODE_")).toString();
    const QString previousIndex = chart->ctClientDataSet1->IndexFieldNames();
    chart->SetIndexFields(QStringLiteral("_CODE_"));
    if (!element) {
        cds::ClientDataSet* set = chart->ctClientDataSet1;
        if (chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, cds::LocateDefault)) {
            // In code order the rows sharing a prefix stand together, so the walk starts at the
            // row's own code and can stop at the first code that does not begin with it. The first
            // element with the wanted source wins.
            for (; !set->Eof(); set->Next()) {
                if (!chart->GetFieldValue(QStringLiteral("_CODE_")).toString().startsWith(code))
                    break;
                if (uAppConsoleAccounting::IsElementRow(chart)
                    && chart->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed() == source) {
                    result = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
                    break;
                }
            }
        }
    } else {
        // A source without a digit leaves the result at 0.
        const QString digit = FinancingSourceDigit(source);
        if (!digit.isEmpty()) {
            // Only the eighth character of the code changes: ABCDEFG1XY with the digit 4 becomes
            // ABCDEFG4XY. The account found must be an element to be accepted.
            const QString target = code.left(7) + digit + code.mid(8);
            if (chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(target), true, cds::LocateDefault)
                && uAppConsoleAccounting::IsElementRow(chart))
                result = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
        }
    }
    // The chart is shared, so its former order is put back on both branches. An empty list of
    // index fields falls back to ID_.
    chart->ctClientDataSet1->SetIndexFieldNames(previousIndex.isEmpty() ? QStringLiteral("ID_") : previousIndex);
    return result;
}

// A currency id of 0 means the one in the general options. The text stays empty when that is 0 too
// or the currency has no row.
void TAppConsole::AmountInWords(int currencyId, QString& text, double amount) const
{
    text.clear();
    if (currencyId == 0)
        currencyId = RefIdOf(OptionByKey(QStringLiteral("_IDCUR_")));
    if (currencyId == 0)
        return;
    const auto row = uAppConsoleAccounting::RowById(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), currencyId);
    if (row.empty())
        return;
    const bool feminine = Field(row, "ROD_").trimmed() == QLatin1String("1");
    const TUnitForms unit{Field(row, "OE1_"), Field(row, "OE2_"), Field(row, "OE5_")};
    const TUnitForms fraction{Field(row, "RE1_"), Field(row, "RE2_"), Field(row, "RE5_")};
    // The leading "::" is needed: inside the class the method of the same name hides the free
    // function.
    text = ::AmountInWords(!feminine, unit, amount, fraction);
}

// A prefix or suffix passed in replaces the legal entity's option. Without "#" in the prefix the
// result is simply prefix, number and suffix; a "#" in the suffix is kept as it is.
void TAppConsole::MakeDocumentNumber(int legalEntityId, const QString& number, const QString& prefix,
                                     const QString& suffix, QString& result) const
{
    QString p = LegalEntityOptionByKey(legalEntityId, QStringLiteral("_DOCPREFIX_")).toString();
    QString s = LegalEntityOptionByKey(legalEntityId, QStringLiteral("_DOCSUFFIX_")).toString();
    // "0" in an option stands for none. The test comes before the arguments are applied, so a "0"
    // passed in by the caller is kept.
    if (p == QLatin1String("0"))
        p.clear();
    if (s == QLatin1String("0"))
        s.clear();
    if (!prefix.isEmpty())
        p = prefix;
    if (!suffix.isEmpty())
        s = suffix;
    if (!p.contains(QLatin1Char('#'))) {
        result = p + number + s;
        return;
    }
    QString mask = p;
    mask.replace(QLatin1Char('#'), QLatin1Char('0'));
    // The number takes the place of the mask's last characters: A-##### with 42 gives A-00000,
    // then A-000, then A-00042. A number longer than the zeros also displaces the text before
    // them: A-## with 123 gives A123.
    mask.chop(std::min<qsizetype>(number.size(), mask.size()));
    result = mask + number + s;
}

// Fills the list with "name=value" lines. When no account can be determined the list keeps its
// former content; once an account id is known it is cleared, and it stays empty if that id has no
// row.
void TAppConsole::GetBankDetails(int accountId, int ownerId, QStringList& list, bool legalEntity) const
{
    if (accountId == 0 && ownerId == 0)
        return;
    accountId = uAppConsoleAccounting::ResolveSettlementAccount(*this, accountId, ownerId, legalEntity);
    if (accountId == 0)
        return;
    list.clear();
    const auto account = uAppConsoleAccounting::RowById(
        legalEntity ? QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ") : QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), accountId);
    if (account.empty())
        return;
    // The treasury id changes the meaning of STHET_: with a treasury it is the personal account
    // and STHETKAZN_ the settlement account, without one it is the settlement account itself.
    const int treasury = Field(account, "IDKAZN_").toInt();
    if (treasury != 0) {
        list << QStringLiteral("Лсчет=") + Field(account, "STHET_") << QStringLiteral("Рсчет=") + Field(account, "STHETKAZN_")
             << QStringLiteral("Казначейство=")
                    + Field(uAppConsoleAccounting::RowById(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), treasury), "DESCRPRNT_");
    } else {
        list << QStringLiteral("Рсчет=") + Field(account, "STHET_");
    }
    // A bank id that names no row of the banks leaves its lines out.
    const auto bank = uAppConsoleAccounting::RowById(QStringLiteral("СПРАВОЧНИК.БАНКИ"), Field(account, "IDBANK_").toInt());
    if (!bank.empty())
        list << QStringLiteral("Банк=") + Field(bank, "DESCR_") << QStringLiteral("БанкМесто=") + Field(bank, "TOWN_")
             << QStringLiteral("БанкКсчет=") + Field(bank, "CORRST_") << QStringLiteral("БанкБИК=") + Field(bank, "BIK_");
    const auto corr = uAppConsoleAccounting::RowById(QStringLiteral("СПРАВОЧНИК.БАНКИ"), Field(account, "IDBANKCOR_").toInt());
    if (!corr.empty())
        list << QStringLiteral("КБанк=") + Field(corr, "DESCR_") << QStringLiteral("КБанкМесто=") + Field(corr, "TOWN_")
             << QStringLiteral("КБанкКсчет=") + Field(corr, "CORRST_") << QStringLiteral("КБанкБИК=") + Field(corr, "BIK_");
}

// Unlike GetBankDetails, this clears its outputs before any check, so an early return leaves them
// all empty.
void TAppConsole::GetBankDetailsText(int accountId, int ownerId, bool legalEntity, QString& bankName, QString& bik,
                                     QString& account, QString& correspondentAccount, QString& fullText) const
{
    bankName.clear();
    bik.clear();
    account.clear();
    correspondentAccount.clear();
    fullText.clear();
    if (accountId == 0 && ownerId == 0)
        return;
    accountId = uAppConsoleAccounting::ResolveSettlementAccount(*this, accountId, ownerId, legalEntity);
    if (accountId == 0)
        return;
    const auto row = uAppConsoleAccounting::RowById(
        legalEntity ? QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ") : QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), accountId);
    if (row.empty())
        return;
    const int treasury = Field(row, "IDKAZN_").toInt();
    QString personal, settlement, treasuryName;
    if (treasury != 0) {
        personal = Field(row, "STHET_");
        settlement = Field(row, "STHETKAZN_");
        treasuryName = Field(uAppConsoleAccounting::RowById(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), treasury), "DESCRPRNT_");
    } else {
        settlement = Field(row, "STHET_");
    }
    const auto bank = uAppConsoleAccounting::RowById(QStringLiteral("СПРАВОЧНИК.БАНКИ"), Field(row, "IDBANK_").toInt());
    const auto corr = uAppConsoleAccounting::RowById(QStringLiteral("СПРАВОЧНИК.БАНКИ"), Field(row, "IDBANKCOR_").toInt());
    const QString bankPlace = TrimText(Field(bank, "DESCR_") + QLatin1Char(' ') + Field(bank, "TOWN_"));
    // With a correspondent bank, the name, БИК and correspondent account are those of that bank,
    // and the account is the one the first bank holds in its CORRST_. With a treasury the account
    // remains the settlement account.
    if (!corr.empty()) {
        bankName = TrimText(Field(corr, "DESCR_") + QLatin1Char(' ') + Field(corr, "TOWN_"));
        correspondentAccount = Field(corr, "CORRST_");
        bik = Field(corr, "BIK_");
        account = treasury != 0 ? settlement : Field(bank, "CORRST_");
    } else {
        bankName = bankPlace;
        correspondentAccount = Field(bank, "CORRST_");
        bik = Field(bank, "BIK_");
        account = settlement;
    }
    if (treasury != 0)
        fullText = QStringLiteral("л/с № ") + personal + QStringLiteral(" в ") + treasuryName + QLatin1Char(' ');
    // The full text names the settlement account even where the separate account output holds the
    // bank's. With one bank and no treasury it reads: счет № 12 в Банк Город, БИК 34, корр.счет №
    // 56.
    fullText += QStringLiteral("счет № ") + settlement;
    if (!bank.empty()) {
        fullText += QStringLiteral(" в ") + bankPlace + QStringLiteral(", БИК ") + Field(bank, "BIK_");
        if (!TrimText(Field(bank, "CORRST_")).isEmpty())
            fullText += QStringLiteral(", корр.счет № ") + Field(bank, "CORRST_");
    }
    if (!corr.empty()) {
        fullText += QStringLiteral(" в ") + TrimText(Field(corr, "DESCR_") + QLatin1Char(' ') + Field(corr, "TOWN_"))
                    + QStringLiteral(", БИК ") + Field(corr, "BIK_");
        if (!TrimText(Field(corr, "CORRST_")).isEmpty())
            fullText += QStringLiteral(", корр.счет № ") + Field(corr, "CORRST_");
    }
}

bool TAppConsole::EvaluateAlgorithm(const QString& expression, double& value) const
{
    return EvaluateEntryAlgorithm(expression, value);
}

bool EvaluateEntryAlgorithm(const QString& expression, double& value)
{
    // Set first, so a failed evaluation leaves 0 in the result.
    value = 0;
    // Upper-casing precedes the replacement, so the conditional is recognised in either case. For
    // example, если(2>1,10,20)*3 becomes IIF(2>1,10,20)*3, then 10*3, and gives 30.
    QString text = expression.toUpper();
    text.replace(QStringLiteral("ЕСЛИ"), QStringLiteral("IIF"));
    text = uAppConsoleAccounting::ResolveConditionals(text);
    const QString caption = QStringLiteral("Ошибка в синтаксисе алгоритма проводки!");
    if (text.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Неверное описание алгоритма!"), caption, MB_ICONERROR);
        return false;
    }
    TFormula formula;
    formula.SetText(text);
    const int code = formula.ErrorCode();
    if (code != 0) {
        const QString message = TFormula::ErrorText(code);
        // The position refers to the text after the conditionals were resolved, so the fragment
        // shown can differ from what the user typed.
        ShowMessageBox(message + QStringLiteral("\rМесто ошибки - [") + text.left(formula.ErrorPosition()) + QLatin1Char(']'),
                       caption, MB_ICONERROR);
        return false;
    }
    value = formula.IsLogical() ? (formula.LogicalResult() ? 1 : 0) : double(formula.Value());
    return true;
}
