/*
 * Loads appropriation amounts from the first sheet of a workbook into the rows of a document. A
 * sheet row is tied to a counterparty through its account number; for an unknown account the
 * institution can be searched by name and code, or chosen by the user, and the account is added to
 * the accounts book. Amounts are first summed by key in memory, and the document's rows change
 * after the whole sheet has been read, so a stop during reading leaves them as they were. Accounts
 * added by then are not taken back here.
 */
#include "engine/interchange/uAppropriationsReader.h"
#include "engine/interchange/uLoadDocument.h"
#include "engine/interchange/uWorkbookCells.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/workbook/uF1Book.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <map>
#include <tuple>

namespace Interchange {

namespace {

const QString kAccounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА");
const QString kParties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kBudgetAccount = QStringLiteral("Бюджетный счет");
const QString kOffBudgetAccount = QStringLiteral("Внебюджетный счет");

bool AllDigits(const QString& text)
{
    // An empty text is no number, which lets ReadAppropriations take the last character of an
    // account without a further check.
    if (text.isEmpty())
        return false;
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

QString DigitsOf(const QString& text)
{
    QString d;
    for (const QChar ch : text)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            d += ch;
    return d;
}

// The pointer goes into the caller's vector and holds while that vector is unchanged; of equal
// codes the first wins.
const TInstitution* ByCode(const std::vector<TInstitution>& parties, const QString& code)
{
    for (const TInstitution& p : parties)
        if (p.Code == code)
            return &p;
    return nullptr;
}

const TInstitution* ByName(const std::vector<TInstitution>& parties, const QString& name)
{
    for (const TInstitution& p : parties)
        if (p.Name == name)
            return &p;
    return nullptr;
}

struct TAccount {
    int Owner = 0;
    QString Source;
};

using TRowKey = std::tuple<int, int, QString, QString, QString>;   // counterparty, limit kind, source, article, account

// Sheet rows of one key added together; Name is that of the first of them.
struct TRowSum {
    QString Name;
    double Amount = 0;
};

// The counterparties as the search sees them, from the console's cached book.
std::vector<TInstitution> Institutions()
{
    std::vector<TInstitution> out;
    TDnDataSet* parties = DnDataContext() ? DnDataContext()->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
    if (!parties || !parties->ctClientDataSet1->Active())
        return out;
    cds::ClientDataSet* c = parties->ctClientDataSet1;
    // The set is cached and not owned here, so the row it stood on is remembered and restored
    // after the walk.
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof(); c->Next()) {
        TInstitution p;
        p.Id = RefIdOf(parties->GetFieldValue(QStringLiteral("_ID_")));
        p.Code = DataLayer::ValueText(parties->GetFieldValue(QStringLiteral("_CODE_"))).trimmed();
        p.Name = DataLayer::ValueText(parties->GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
        p.Parent = RefIdOf(parties->GetFieldValue(QStringLiteral("_PARENT_")));
        out.push_back(p);
    }
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    return out;
}

}  // namespace

// Tries the surest match first: the exact name, the name with single spaces, then a code built
// from its number. These return an id. The looser match by digits returns 0 and sets suggested, so
// the caller must ask the user. The fixed article skips all this and goes by code alone.
int FindInstitution(const std::vector<TInstitution>& parties, const QString& name, const QString& article, int& suggested)
{
    suggested = 0;
    if (article == QLatin1String(TInstitutionSearchCodes::FixedArticle)) {
        const TInstitution* p = ByCode(parties, QString::fromLatin1(TInstitutionSearchCodes::CounterpartyOfArticle));
        return p ? p->Id : 0;
    }
    if (const TInstitution* p = ByName(parties, name))
        return p->Id;
    // One replace halves a run of spaces, hence the loop: four become two, then one.
    QString single = name;
    while (single.contains(QStringLiteral("  ")))
        single.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (const TInstitution* p = ByName(parties, single))
        return p->Id;
    // Digits from the whole name are joined: "Школа 7 корпус 2" gives "72".
    const QString digits = DigitsOf(name);
    if (article == QLatin1String(TInstitutionSearchCodes::NumberedArticle) && !digits.isEmpty()) {
        // A name with "5" looks for codes "205" and "305", one with "123" for "212" and "312"; the
        // found name must still contain "123", since the code keeps just two of the digits.
        const QString two = digits.size() == 1 ? QLatin1Char('0') + digits : digits.left(2);
        for (const QChar lead : {QLatin1Char('2'), QLatin1Char('3')}) {
            const TInstitution* p = ByCode(parties, lead + two);
            if (p && p->Name.contains(digits))
                return p->Id;
        }
    }
    // A group of institutions coded as the article, and in it a name ending with (or holding)
    // the digits of the name: a suggestion for the choice.
    int parent = 0;
    // The group itself is the suggestion until a member matches. Without a group, parent stays 0
    // and the digits are sought in the whole list.
    if (const TInstitution* group = ByCode(parties, article); group && !article.isEmpty()) {
        parent = group->Id;
        suggested = parent;
    }
    if (!digits.isEmpty()) {
        // Endings are tried over the whole list before other positions, so for "5" the name "Школа
        // 5" wins over an earlier "Школа 51".
        for (const bool ending : {true, false}) {
            for (const TInstitution& p : parties) {
                if (parent > 0 && p.Parent != parent)
                    continue;
                const bool match = ending ? p.Name.endsWith(digits, Qt::CaseInsensitive) : p.Name.contains(digits, Qt::CaseInsensitive);
                if (match) {
                    suggested = p.Id;
                    return 0;
                }
            }
        }
    }
    return 0;
}

// Returns false with LastError set for a failure of its own; when progress is refused it returns
// false without setting LastError.
bool ReadAppropriations(TLoadDocument& loader)
{
    TDocument* doc = loader.TargetDocument;
    if (!doc || !doc->Rows || !doc->JournalRecord || !loader.Workbook) {
        loader.LastError = QStringLiteral("Нет документа, в который загружается файл");
        return false;
    }
    TF1Book61& book = *loader.Workbook;
    book.SetSheet(1);
    TWorkbookCells cells(book);
    const QString sheet = book.SheetName(1);

    // ---- the limit kinds of the utility codes ----
    const char* const kinds[3][2] = {{"001", "ТЕПЛОЭНЕРГИЯ"}, {"002", "ЭЛЕКТРОЭНЕРГИЯ"}, {"003", "ВОДА"}};
    // Maps a sheet code to the id of the first record of its kind. If the book does not open, the
    // map stays empty, and then no row passes the kind check below.
    QHash<QString, int> limitKinds;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"));
        if (set.IsReady && set.Open())
            for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
                const QString kind = DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_KIND_"))).trimmed();
                for (const auto& k : kinds)
                    if (kind == QString::fromUtf8(k[1]) && !limitKinds.contains(QString::fromLatin1(k[0])))
                        limitKinds.insert(QString::fromLatin1(k[0]), RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))));
            }
    }

    const bool search = ShowMessageBox(QStringLiteral("Осуществлять поиск по учреждениям?"), QStringLiteral("Загрузка ассигнований"),
                                       MB_YESNO | MB_ICONQUESTION) == IDYES;

    // ---- the accounts book: account → owner and source; the codes per owner ----
    QHash<QString, TAccount> accounts;
    QHash<int, QStringList> ownerCodes;
    {
        TDnDataSet set(nullptr, kAccounts);
        if (!set.IsReady || !set.Open()) {
            loader.LastError = QStringLiteral("Не удалось открыть справочник \"%1\"").arg(kAccounts);
            return false;
        }
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
            const int owner = RefIdOf(set.GetFieldValue(QStringLiteral("_OWNER_")));
            // Taken before the checks on the number, so a code held by a record with an empty or
            // repeated number still counts as used.
            ownerCodes[owner] << DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_CODE_"))).trimmed();
            const QString number = DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_STHET_"))).trimmed();
            if (number.isEmpty() || accounts.contains(number))
                continue;
            const QString descr = DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
            // The source follows from the description alone: whatever differs from kBudgetAccount
            // is off-budget. Accounts added below get one of the two descriptions, so the next
            // load derives the same source.
            accounts.insert(number, {owner, descr == kBudgetAccount ? QStringLiteral("БТ") : QStringLiteral("ВБ")});
        }
    }
    const bool mayAdd = !ReferenceServices() || ReferenceServices()->HasWriteRight(kAccounts);
    TCodeBook* accountsBook = loader.Book(kAccounts);
    std::vector<TInstitution> parties;
    if (search)
        parties = Institutions();

    // ---- the layout by the first cell ----
    const bool layoutA = cells.ValueText(1, 1).toUpper().contains(QStringLiteral("ЛИЦЕВОЙ"));
    // The layouts swap the account and name columns and put amounts into different document
    // fields, so amount column and field must be changed together.
    const int firstRow = layoutA ? 5 : 6;
    const int accountCol = layoutA ? 1 : 2;
    const int nameCol = layoutA ? 2 : 1;
    const int articleCol = 5, kindCol = 8;
    const int amountCol = layoutA ? 16 : 11;
    const QString amountField = layoutA ? QStringLiteral("_SUM_") : QStringLiteral("_SUMCHASG_");
    const int lastRow = cells.MaxRow();

    // An account left without an owner is reported once; its later rows are skipped without
    // another search or question.
    QSet<QString> unmatched;
    std::map<TRowKey, TRowSum> sums;
    // The map sorts by key; this list keeps the order of first appearance, in which new document
    // rows are numbered.
    std::vector<TRowKey> order;
    auto unmatchedAccount = [&](const QString& account, const QString& name) {
        unmatched.insert(account);
        loader.Message(account + QLatin1Char('=') + name);
    };
    for (int r = firstRow; r <= lastRow; ++r) {
        if (!loader.ProgressOf(r - firstRow, lastRow - firstRow + 1))
            return false;
        const QString name = cells.ValueText(r, nameCol).trimmed();
        const QString article = cells.ValueText(r, articleCol).trimmed();
        const QString account = cells.ValueText(r, accountCol).trimmed();
        // Rows whose account cell is not all digits, such as headings, drop out here before
        // anything is looked up.
        if (!AllDigits(account) || unmatched.contains(account))
            continue;
        const QChar last = account.back();
        if (last != QLatin1Char('2') && last != QLatin1Char('3') && last != QLatin1Char('4'))
            continue;
        TAccount found;
        // A known account needs neither the search nor the right to add, so it is tried first.
        if (auto it = accounts.constFind(account); it != accounts.constEnd()) {
            found = *it;
        } else if (!search) {
            unmatchedAccount(account, name);
            continue;
        } else if (!mayAdd) {
            // Without the right to add accounts no institution is looked for.
            loader.LineMessage(r, QStringLiteral("лист \"%1\": нет права добавлять счета в справочник \"%2\", счет %3 не добавлен")
                                      .arg(sheet, kAccounts, account));
            unmatchedAccount(account, name);
            continue;
        } else {
            int suggested = 0;
            int party = FindInstitution(parties, name, article, suggested);
            if (party == 0) {
                const QString addition = QStringLiteral(" поиск \"") + name + QStringLiteral("\" (") + article + QLatin1Char(')');
                party = TLoadDocument::ChooseCounterparty(addition, suggested);
            }
            if (party == 0) {
                unmatchedAccount(account, name);
                continue;
            }
            // The owner's next three-digit number.
            QStringList codes = ownerCodes.value(party);
            // Text order equals number order while codes have three digits: "002" and "010" lead
            // to "011"; an owner without codes starts at "001".
            std::sort(codes.begin(), codes.end());
            int number = 1;
            if (!codes.isEmpty()) {
                bool isNumber = false;
                const int lastCode = codes.last().toInt(&isNumber);
                number = isNumber ? lastCode + 1 : 0;
            }
            const QString code = QString::number(number).rightJustified(3, QLatin1Char('0'));
            const bool budget = last == QLatin1Char('2');
            const int id = accountsBook->AddRecord({{QStringLiteral("_CODE_"), cds::Value(code)},
                                                    {QStringLiteral("_OWNER_"), cds::Value(party)},
                                                    {QStringLiteral("_DESCR_"), cds::Value(budget ? kBudgetAccount : kOffBudgetAccount)},
                                                    {QStringLiteral("_STHET_"), cds::Value(account)}});
            if (id <= 0) {
                loader.LastError = QStringLiteral("Счет %1 не удалось добавить в справочник \"%2\"").arg(account, kAccounts);
                return false;
            }
            // Both tables are brought up to date so that later rows find this account, and the
            // owner's next new account gets the following code.
            ownerCodes[party] << code;
            found = {party, budget ? QStringLiteral("БТ") : QStringLiteral("ВБ")};
            accounts.insert(account, found);
            loader.LineMessage(r, QStringLiteral("лист \"%1\": в справочник \"%2\" добавлен счет %3").arg(sheet, kAccounts, account));
        }
        // Checked after the account, so a row without a numeric article may still add its account
        // but brings no amount.
        if (!AllDigits(article))
            continue;
        const QString amountText = cells.ValueText(r, amountCol).trimmed();
        bool ok = false;
        const double amount = ParseAmount(amountText, &ok);
        if (!ok) {
            loader.Message(QStringLiteral("Неверная сумма - ") + amountText);
            continue;
        }
        // -1 stands for a code outside limitKinds; such rows are dropped without a message.
        const int kind = limitKinds.value(cells.ValueText(r, kindCol).trimmed(), -1);
        if (kind < 0)
            continue;
        // The account is part of the key, so two accounts of one owner keep separate rows, while
        // rows of 100 and 50 with equal keys become one of 150.
        const TRowKey key{found.Owner, kind, found.Source, article, account};
        auto [it, added] = sums.try_emplace(key);
        if (added) {
            it->second.Name = name;
            order.push_back(key);
        }
        it->second.Amount += amount;
    }
    // The last chance to stop before the document's rows are touched.
    if (!loader.ProgressOf(1, 1))
        return false;

    // ---- into the rows: a row of the same key the document has takes the amount ----
    TDnDataSet* rows = doc->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const int connect = RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    int npp = loader.NextRowNumber();
    for (const TRowKey& key : order) {
        const TRowSum& sum = sums.at(key);
        bool exists = false;
        for (c->First(); !c->Eof() && !exists; c->Next()) {
            exists = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))) == std::get<0>(key) &&
                     RefIdOf(rows->GetFieldValue(QStringLiteral("_IDLIMKIND_"))) == std::get<1>(key) &&
                     DataLayer::ValueText(rows->GetFieldValue(QStringLiteral("_IFIN_"))).trimmed() == std::get<2>(key) &&
                     DataLayer::ValueText(rows->GetFieldValue(QStringLiteral("_KCSR_"))).trimmed() == std::get<3>(key) &&
                     DataLayer::ValueText(rows->GetFieldValue(QStringLiteral("_LS_"))).trimmed() == std::get<4>(key);
            // Leaves before c->Next() runs, so the cursor stays on the matching row for Edit
            // below.
            if (exists)
                break;
        }
        if (exists) {
            // An existing row keeps its number and name; only the amount changes.
            rows->Edit();
        } else {
            if (!rows->Insert()) {
                loader.LastError = QStringLiteral("Строку документа не удалось добавить");
                return false;
            }
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp++));
            rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(std::get<0>(key)));
            rows->SetFieldValue(QStringLiteral("_IDLIMKIND_"), cds::Value(std::get<1>(key)));
            rows->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(std::get<2>(key)));
            rows->SetFieldValue(QStringLiteral("_KCSR_"), cds::Value(std::get<3>(key)));
            rows->SetFieldValue(QStringLiteral("_LS_"), cds::Value(std::get<4>(key)));
            rows->SetFieldValue(QStringLiteral("_ORIGDESCR_"), cds::Value(sum.Name));
        }
        // A row holding 500 that receives 150 ends with 650, so loading the same sheet again adds
        // its amounts once more.
        const double before = exists ? rows->GetFieldValue(amountField).toDouble() : 0;
        rows->SetFieldValue(amountField, cds::Value(before + sum.Amount));
        // On failure the rows posted before this one are left as they are.
        if (!rows->Post()) {
            loader.LastError = QStringLiteral("Строку документа не удалось записать");
            return false;
        }
    }
    return true;
}

}  // namespace Interchange
