/*
 * Builds estimate rows from calculated account totals in two passes. FillEstimateFromTotals checks
 * the document date, runs the totals, loads the classification books into hashes and adds up each
 * accepted balance under a key of six ids. Only then does it turn to the document, matching those
 * keys with the existing rows and editing or inserting rows. A refusal before the second pass
 * therefore leaves the rows as they were. Each problem is returned as text in the result, and no
 * message box is shown here.
 */
#include "engine/interchange/uEstimateFill.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>

namespace Interchange {

namespace {

const QString kKbk = QStringLiteral("СПРАВОЧНИК.КБК");
const QString kKosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ");
const QString kCommon = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
const QString kDetail = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");

// A column that is missing, empty or not a number gives 0, which the fill reads as "not set"; the
// same happens when the row itself is an empty default from a failed lookup.
int Id(const QHash<QString, QString>& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toInt();
}

// The six classification values of a row.
using TKey = std::array<int, 6>;

}  // namespace

// The columns of a whole book, by element id.
QHash<int, QHash<QString, QString>> ReadBookColumns(const QString& tableKey, const QStringList& columns)
{
    // A book that cannot be opened gives the same empty hash as a book without elements, so
    // callers simply find none of their ids in it.
    QHash<int, QHash<QString, QString>> out;
    TDnDataSet book(nullptr, tableKey, -1);
    if (!book.IsReady || !book.Open())
        return out;
    cds::ClientDataSet* c = book.ctClientDataSet1;
    cds::Field* id = c->FindField(QStringLiteral("ID_"));
    // The fields are looked up once before the loop. A column the book lacks stays as a null
    // pointer and yields empty text, so each row still has an entry for every requested column.
    QList<cds::Field*> fields;
    for (const QString& column : columns)
        fields << c->FindField(column);
    // Without an ID_ field there is no key to store a row under, so the loop does not run.
    for (c->First(); id && !c->Eof(); c->Next()) {
        QHash<QString, QString> row;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns[i], fields[i] ? fields[i]->AsString().trimmed() : QString());
        out.insert(int(id->AsInteger()), row);
    }
    return out;
}

// An empty return means success. Callers may rely on the document having its journal record and
// rows only after that; the date may already be overwritten when a refusal is returned.
QString FillDateOf(TDocument* document, QDate& date)
{
    if (!document || !document->JournalRecord || !document->Rows)
        return QStringLiteral("Документ не открыт");
    date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // A zero date can pass isValid() although it stands for an unfilled field, hence the second
    // test.
    if (!date.isValid() || IsZeroDate(date))
        return QStringLiteral("Заполните дату документа, для автоматического заполнения");
    return QString();
}

// The first element (by id) of a book read by ReadBookColumns whose column has the value, 0 when none; `count` the number of such.
int FirstIdWith(const QHash<int, QHash<QString, QString>>& book, const QString& column, const QString& value, int* count)
{
    int found = 0, n = 0;
    // QHash gives its keys in no fixed order, so they are sorted to make the answer repeatable: if
    // ids 12 and 5 both match, 5 is returned and the count is 2.
    QList<int> ids = book.keys();
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        if (book.value(id).value(column) == value) {
            if (!found)
                found = id;
            ++n;
        }
    if (count)
        *count = n;
    return found;
}

TEstimateFillResult FillEstimateFromTotals(TDocument* document, QObject* owner,
                                           const std::function<void(int done, int count)>& progress)
{
    TEstimateFillResult result;
    QDate date;
    result.Error = FillDateOf(document, date);
    if (!result.Error.isEmpty())
        return result;
    // The totals object owns the data set that the rows are read from below, so it has to live
    // until the end of the first pass.
    TBookkeepingTotals totals(owner);
    totals.ClearParams();
    totals.Quiet = true;
    if (totals.SetAccountByCode(QStringLiteral("401.20")) == 0) {
        result.Error = QStringLiteral("В плане счетов нет счета 401.20");
        return result;
    }
    totals.LegalEntityId = RefIdOf(document->JournalValue(QStringLiteral("_IDURL_")));
    totals.CurrencyId = RefIdOf(document->JournalValue(QStringLiteral("_IDCUR_")));
    // The period runs from the start of the year to the end of the document's month: a date of 15
    // May 2024 gives 1 January to 31 May 2024.
    totals.PeriodStart = QDate(date.year(), 1, 1);
    totals.PeriodEnd = LastDayOfMonth(date);
    totals.CalculateTotals(false, false);
    cds::ClientDataSet* rows = totals.MainDataSet && totals.MainDataSet->ctClientDataSet1->Active()
                                   ? totals.MainDataSet->ctClientDataSet1
                                   : nullptr;
    // An inactive totals set and one without the expected fields end in the same refusal, so the
    // fields of f can be used below without further checks.
    TRegisterFields f;
    if (!rows || !f.Bind(rows)) {
        result.Error = QStringLiteral("Бухгалтерские итоги по счету 401.20 не удалось рассчитать");
        return result;
    }

    // The books, read once.
    const auto kbk = ReadBookColumns(kKbk, {QStringLiteral("CODE_"), QStringLiteral("VIDKLASS_"), QStringLiteral("IDPPP_"),
                                     QStringLiteral("IDRAZDEL_"), QStringLiteral("IDCELST_"), QStringLiteral("IDVIDR_")});
    const auto kosgu = ReadBookColumns(kKosgu, {QStringLiteral("CODE_"), QStringLiteral("PARENT_")});
    QHash<int, QHash<QString, QString>> common, detail;
    bool commonRead = false, detailRead = false;
    // The КОСГУ of the income group "100" and its subgroups; without such a group none is income.
    QSet<int> income;
    int incomeGroup = 0;
    for (auto it = kosgu.cbegin(); it != kosgu.cend(); ++it)
        if (it->value(QStringLiteral("CODE_")) == QLatin1String("100")) {
            incomeGroup = it.key();
            break;
        }
    // Each element climbs its PARENT_ chain until it meets the group, runs out of parents or has
    // made 64 steps, which keeps a cycle in the book from looping forever. With group id 7,
    // element 31 under 20 under 7 is income, and so is 7 itself.
    if (incomeGroup > 0)
        for (auto it = kosgu.cbegin(); it != kosgu.cend(); ++it) {
            int at = it.key();
            for (int depth = 0; at > 0 && depth < 64; ++depth) {
                if (at == incomeGroup) {
                    income.insert(it.key());
                    break;
                }
                at = Id(kosgu.value(at), "PARENT_");
            }
        }
    const int kbkKind = CatalogueIdOfKey(kKbk), kosguKind = CatalogueIdOfKey(kKosgu),
              commonKind = CatalogueIdOfKey(kCommon), detailKind = CatalogueIdOfKey(kDetail);

    // The sums by the six values, in the order they are first met.
    std::map<TKey, std::pair<TMoney, TMoney>> sums;
    // The map sorts by key, so this list alone carries the order of first meeting over to the
    // inserted rows.
    std::vector<TKey> order;
    const int count = rows->RecordCount();
    int done = 0;
    // Ordered by account as the rows are read.
    rows->SetIndexFieldNames(QStringLiteral("IDACC_"));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        ++done;
        if (progress)
            progress(done, count);
        // Zero balances leave before the other checks, so a missing budget code is reported only
        // where there is a sum to lose.
        const TMoney closing = MoneyOf(f.RSaldoEDt->AsValue());
        if (closing == 0)
            continue;
        const int account = TotalsFields::Int(f.IdAcc);
        const TTotalsChartAccount* acc = totals.Chart().Find(account);
        if (!acc)
            continue;
        // Finds which of the account's five analytic slots holds a catalogue. The totals keep
        // their values in the same slot order, so the index found here also serves IdAnl. A kind
        // of 0 means the catalogue id was not obtained and must not match an unused slot.
        auto position = [acc](int kind) {
            for (int k = 0; k < 5; ++k)
                if (kind != 0 && acc->Kinds[size_t(k)] == kind)
                    return k;
            return -1;
        };
        auto analytic = [&f](int k) { return k < 0 ? 0 : TotalsFields::Int(f.IdAnl[size_t(k)]); };
        TKey key{};
        // The budget code: expense classification only, its four parts.
        const int kbkAt = position(kbkKind);
        const int kbkId = analytic(kbkAt);
        const auto kbkRow = kbk.constFind(kbkId);
        // Three cases share this exit: the account has no budget code slot, the slot is empty, or
        // its id is not in the book. The text chooses between them in that order, as the first
        // also makes kbkId 0.
        if (kbkAt < 0 || kbkId == 0 || kbkRow == kbk.constEnd()) {
            result.Skipped << QStringLiteral("Счет %1: %2, остаток %3 не учтен")
                                  .arg(acc->Code,
                                       kbkAt < 0 ? QStringLiteral("у счета нет аналитики КБК")
                                       : kbkId == 0 ? QStringLiteral("КБК не указан")
                                                    : QStringLiteral("КБК (код элемента %1) не найден в справочнике").arg(kbkId),
                                       MoneyText(closing, 2));
            continue;
        }
        const QString vid = kbkRow->value(QStringLiteral("VIDKLASS_"));
        if (!vid.isEmpty() && vid != QLatin1String("0"))
            continue;
        // The positions in the key must stay in step with the columns array of the second pass,
        // where slots 1 to 3 go to IDFKR_, IDKCSR_ and IDKVR_.
        key[0] = Id(*kbkRow, "IDPPP_");
        key[1] = Id(*kbkRow, "IDRAZDEL_");
        key[2] = Id(*kbkRow, "IDCELST_");
        key[3] = Id(*kbkRow, "IDVIDR_");
        if (key[0] == 0 && key[1] == 0 && key[2] == 0 && key[3] == 0)
            continue;
        // КОСГУ, not of the income group.
        key[4] = analytic(position(kosguKind));
        // A balance without КОСГУ is kept and summed under 0; only a known income element is
        // dropped.
        if (key[4] != 0 && income.contains(key[4]))
            continue;
        // The detail: through the common analytic, then (winning) an analytic of its own.
        if (const int at = position(commonKind); at >= 0 && analytic(at) != 0) {
            // These two books are read at the first row that needs them, and the flags keep an
            // empty or unreadable book from being read again for every row.
            if (!commonRead) {
                common = ReadBookColumns(kCommon, {QStringLiteral("IDDKOSGU_")});
                commonRead = true;
            }
            if (!detailRead) {
                detail = ReadBookColumns(kDetail, {QStringLiteral("CODE_")});
                detailRead = true;
            }
            const int d = Id(common.value(analytic(at)), "IDDKOSGU_");
            const auto found = detail.constFind(d);
            if (d != 0 && found != detail.constEnd() && found->value(QStringLiteral("CODE_")) != QLatin1String("000"))
                key[5] = d;
        }
        // An account with its own detail slot decides the value even when that slot is empty or
        // has code "000": if the common analytic gave 12, the key still goes back to 0.
        if (const int at = position(detailKind); at >= 0) {
            if (!detailRead) {
                detail = ReadBookColumns(kDetail, {QStringLiteral("CODE_")});
                detailRead = true;
            }
            const int d = analytic(at);
            const QString code = detail.value(d).value(QStringLiteral("CODE_"));
            key[5] = code.isEmpty() || code == QLatin1String("000") ? 0 : d;
        }
        // try_emplace leaves an existing pair alone, so balances of 100.00 and 50.00 with equal
        // keys end as one entry of 150.00, and the key enters the order list once.
        auto [it, inserted] = sums.try_emplace(key, TMoney(0), TMoney(0));
        if (inserted)
            order.push_back(key);
        (acc->IFin == QStringLiteral("ВБ") ? it->second.second : it->second.first) += closing;
    }

    // Into the document's rows: a row of the same six values takes the sums, others are added.
    TDnDataSet* docRows = document->Rows;
    cds::ClientDataSet* c = docRows->ctClientDataSet1;
    static const char* const columns[6] = {"IDPPP_", "IDFKR_", "IDKCSR_", "IDKVR_", "IDKOSGU_", "IDDKOSGU_"};
    std::array<cds::Field*, 6> keyFields{};
    for (int i = 0; i < 6; ++i)
        keyFields[size_t(i)] = c->FindField(QString::fromLatin1(columns[i]));
    cds::Field* npp = c->FindField(QStringLiteral("NPP_"));
    std::map<TKey, cds::Bookmark> existing;
    int lastNpp = 0;
    // From here on the function must reach the matching call that enables the controls, which is
    // why a failed Post breaks out of the loop instead of returning.
    docRows->SetControlsEnabled(false);
    for (c->First(); !c->Eof(); c->Next()) {
        TKey k{};
        for (int i = 0; i < 6; ++i)
            k[size_t(i)] = keyFields[size_t(i)] ? int(keyFields[size_t(i)]->AsInteger()) : 0;
        // If several rows share the six values, the first one keeps its bookmark and receives the
        // sums.
        existing.try_emplace(k, c->GetBookmark());
        // The highest row number in use is remembered, so with 1, 2 and 7 present the first added
        // row gets 8.
        lastNpp = std::max(lastNpp, npp ? int(npp->AsInteger()) : 0);
    }
    const int connect = RefIdOf(document->JournalValue(QStringLiteral("_ID_")));
    bool ok = true;
    for (const TKey& key : order) {
        const auto& [budget, extra] = sums.at(key);
        auto found = existing.find(key);
        if (found != existing.end()) {
            c->GotoBookmark(found->second);
            docRows->Edit();
            ++result.RowsChanged;
        } else {
            docRows->Insert();
            docRows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
            docRows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++lastNpp));
            for (int i = 0; i < 6; ++i)
                docRows->SetFieldValue(u'_' + QString::fromLatin1(columns[i]), cds::Value(key[size_t(i)]));
            docRows->SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
            docRows->SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(QStringLiteral("2204")));
            ++result.RowsAdded;
        }
        // The totals are added to what the row holds, not written over it: 200.00 in the row and
        // 50.00 from the books give 250.00. The addition is done in TMoney and converted to double
        // only for storing.
        const TMoney oldBudget = MoneyOf(docRows->GetFieldValue(QStringLiteral("_SUM_")));
        const TMoney oldExtra = MoneyOf(docRows->GetFieldValue(QStringLiteral("_SUMVB_")));
        docRows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(oldBudget + budget)));
        docRows->SetFieldValue(QStringLiteral("_SUMVB_"), cds::Value(MoneyToDouble(oldExtra + extra)));
        if (!docRows->Post()) {
            ok = false;
            break;
        }
        if (found == existing.end())
            existing.try_emplace(key, c->GetBookmark());
    }
    c->First();
    docRows->SetControlsEnabled(true);
    if (!ok) {
        result.Error = QStringLiteral("Строку сметы не удалось записать");
        return result;
    }
    result.Ok = true;
    return result;
}

}  // namespace Interchange
