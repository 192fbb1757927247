/*
 * Moves the fixed assets kept in old dBASE tables into the asset register, its history, the card
 * book and the kit book. Run opens the files, works out the accounts, checks the choices, copies
 * the subdivisions and loads lookup maps of what already exists; only then does it walk the
 * current assets and after them the archive. Each old row becomes one register row with one
 * history row, linked to a card shared by inventory number, and is committed by itself. The maps
 * are shared by both passes, so rows of the archive find the cards and persons made for the
 * current assets.
 */
#include "service/migration/uAssetTransfer.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "engine/registers/uNUchet.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uOldTables.h"

#include <cmath>

namespace AssetFiles {

// The DBF names are the old tables that are read; they also serve as the first half of the key
// under which a copied record is looked up again, together with its record number.
const QString kFaSubdivisions = QStringLiteral("DBSP0110.DBF");
const QString kFaPersons = QStringLiteral("DBSP0120.DBF");
const QString kFaGroups = QStringLiteral("DBSP0100.DBF");
const QString kFaAssets = QStringLiteral("DBMN0010.DBF");
const QString kFaKit = QStringLiteral("DBMN0180.DBF");
const QString kFaArchive = QStringLiteral("DBAR0010.DBF");
const QString kFaArchiveKit = QStringLiteral("DBAR0180.DBF");
// From here on the names are books and registers of the new database, opened as data sets.
const QString kFaSubdivisionBook = QStringLiteral("СПРАВОЧНИК.ПОДР_НФА");
const QString kFaPersonBook = QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА");
const QString kFaCardBook = QStringLiteral("СПРАВОЧНИК.ОС");
const QString kFaKitBook = QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС");
const QString kFaClassifier = QStringLiteral("СПРАВОЧНИК.ОКОФ");
const QString kFaRegister = QStringLiteral("РЕГИСТР.ОС");
const QString kFaHistory = QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ");

// Every living row of a book: (key of its columns, id).
template <class KeyOf>
QHash<QString, int> LivingRows(const QString& book, KeyOf keyOf, bool elementsOnly)
{
    // The result maps a key to the id of its first living row: when two rows share a key, the
    // later one is ignored. A book that is not ready or does not open gives an empty map, which
    // callers can't tell from an empty book.
    QHash<QString, int> rows;
    TDnDataSet set(nullptr, book);
    if (!set.IsReady || !set.Open())
        return rows;
    set.First();
    while (set.Fetch()) {
        if (MigrationText(&set, QStringLiteral("_DEL_")) == QLatin1String("1"))
            continue;
        // Groups carry "0" in _ELEMENT_, as GroupCard writes it. Leaving them out keeps a group's
        // code from being taken for an inventory number.
        if (elementsOnly && MigrationText(&set, QStringLiteral("_ELEMENT_")) == QLatin1String("0"))
            continue;
        const QString key = keyOf(set);
        if (!rows.contains(key))
            rows.insert(key, MigrationInt(&set, QStringLiteral("_ID_")));
    }
    return rows;
}

}  // namespace AssetFiles

using namespace AssetFiles;
using namespace RegisterRows;

// These are the old tables that the steps below fetch with Old, so a table newly read there has to
// be added here for Run to open it first.
const QStringList& TAssetTransfer::Files()
{
    static const QStringList files{kFaAssets, QStringLiteral("DBMN0180.DBF"), kFaArchive, kFaArchiveKit, kFaGroups, kFaSubdivisions, kFaPersons};
    return files;
}

// Translates the old state PRISP into the index used by ConditionText. Old states 3 and 4 both
// become 0, and 6 becomes 7. A value outside 1 to 6 gives -1, which leaves the condition of the
// register row unset.
int TAssetTransfer::ConditionOf(int prisp)
{
    switch (prisp) {
    case 3:
    case 4:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    case 5:
        return 5;
    case 6:
        return 7;
    default:
        return -1;
    }
}

QString TAssetTransfer::ConditionText(int condition)
{
    // The position in the array is the condition number stored in the register, so the order must
    // not change. Numbers 3 and 6 have texts although ConditionOf does not produce them. An index
    // outside 0 to 7, such as the -1 of an unknown state, gives an empty text.
    static const char* const texts[] = {"В ЗАПАСЕ",  "В ЭКСПЛУАТАЦИИ", "В КОНСЕРВАЦИИ", "В КАП.РЕМОНТЕ",
                                        "В АРЕНДЕ",  "ВЫБЫЛО",         "ИНОЕ",          "ЗА БАЛАНСОМ"};
    return condition >= 0 && condition <= 7 ? QString::fromUtf8(texts[condition]) : QString();
}

// Turns an annual rate in percent into whole months, shortened by the coefficient when there is
// one. A rate of 12.5 gives 100 / 12.5 * 12 = 96 months, and a coefficient of 2 makes it 48. A
// zero rate returns 0, which callers treat as no useful life.
int TAssetTransfer::UsefulLife(double annualRate, double coefficient)
{
    if (annualRate == 0.0)
        return 0;
    double months = 100.0 / annualRate * 12.0;
    if (coefficient != 0.0)
        months /= coefficient;
    return int(std::lround(months));
}

// Finds the tax account that matches an accounting key, where element 0 is the account and
// elements 1 to 5 are its analytics. Without an active tax mapping, without an account or without
// a match the result stays as TTax is constructed, so callers test Account before relying on it.
TAssetTransfer::TTax TAssetTransfer::TaxOf(const std::array<int, 6>& key) const
{
    TTax tax;
    TNUchet* nu = TNUchet::Current();
    if (!nu || nu->IsDisabled() || key[0] == 0)
        return tax;
    TAccount* result = nu->MapToTaxAccount(QList<int>(key.begin(), key.end()), QList<int>());
    if (result && result->AccountId != 0) {
        tax.Account = result->AccountId;
        // Analytics is counted from 0 and GetSubcontoValue from 1, hence the shift.
        for (int i = 0; i < 5; ++i)
            tax.Analytics[i] = result->GetSubcontoValue(i + 1);
    }
    return tax;
}

bool TAssetTransfer::Run()
{
    // The files must be open before anything else here, since CheckChoices and the lookup maps
    // read them.
    if (!OpenFiles(Files()) || !CheckStart())
        return false;
    FDepreciationAccount = AccountByCode(QStringLiteral("02.01"));
    FUnmappedAccount = AccountByCode(QStringLiteral("01.01"));
    FDepreciationTax = TaxOf({FDepreciationAccount, 0, 0, 0, 0, 0}).Account;
    // The fallback cost account is the same for every row that needs it, so its tax counterpart is
    // worked out once. The choices hold three analytics; the last two places of the key stay 0.
    FCostTax = TaxOf({C.CostAccount, C.CostAnalytics[0], C.CostAnalytics[1], C.CostAnalytics[2], 0, 0});
    if (!CheckChoices())
        return false;
    // Subdivisions have to be in the new book before the rows are moved, because TransferRow looks
    // up the new id of each old one. When the user chose not to copy the books, an earlier copy is
    // required instead.
    if (O.CopyBooks ? !CopySubdivisions() : !CheckCopied(kFaSubdivisions, kFaSubdivisionBook, QStringLiteral("Подразделения НФА")))
        return false;
    // These sets stay open for the whole run and take one inserted row after another. TransferRow
    // uses them without a test, so a missing one ends the run here.
    FRegister = WriteSet(kFaRegister);
    FHistory = WriteSet(kFaHistory);
    FCardsSet = WriteSet(kFaCardBook);
    FKit = WriteSet(kFaKitBook);
    FPersonSet = WriteSet(kFaPersonBook);
    if (!FRegister || !FHistory || !FCardsSet || !FKit || !FPersonSet)
        return false;
    FCards = LivingRows(kFaCardBook, [](TDnDataSet& s) { return MigrationText(&s, QStringLiteral("_CODE_")).toUpper(); }, true);
    // The same person code may occur in several subdivisions, so the key joins the owner and the
    // code, as in "12|7". TransferRow builds its key in exactly this form.
    FPersons = LivingRows(kFaPersonBook, [](TDnDataSet& s) {
        return QString::number(MigrationInt(&s, QStringLiteral("_OWNER_"))) + QLatin1Char('|') + MigrationText(&s, QStringLiteral("_CODE_"));
    }, false);
    FClassifier = LivingRows(kFaClassifier, [](TDnDataSet& s) { return MigrationText(&s, QStringLiteral("_CODE_")).toUpper(); }, false);
    // The three maps of old tables lead from a code to a record number, not to a new id; GoToRecNo
    // or LivingCopy takes it from there.
    FSubdivisions = FirstRows(Old(kFaSubdivisions), {QStringLiteral("CODE")});
    FOldPersons = FirstRows(Old(kFaPersons), {QStringLiteral("CODE")});
    FGroups = FirstRows(Old(kFaGroups), {QStringLiteral("COD")});
    // The archive is not started when the current assets fail.
    return TransferTable(kFaAssets, kFaKit, false) && TransferTable(kFaArchive, kFaArchiveKit, true);
}

bool TAssetTransfer::CheckChoices()
{
    // The cost account of the choices takes the depreciation of a row whose cost account is not
    // in the chart mapping.
    for (const QString& file : {kFaAssets, kFaArchive}) {
        TOldTable* t = Old(file);
        for (bool more = t->First(); more; more = t->Next()) {
            // The same condition selects archive rows in TransferTable, so a row that will not be
            // moved can't demand a cost account. The two tests must be kept alike.
            if (file == kFaArchive && int(OldNumber(*t, QStringLiteral("PRISP"))) != 6)
                continue;
            int account = 0;
            QString kind;
            if (!MappedAccount(Trimmed(*t, QStringLiteral("CT_BAL_IZ")), Trimmed(*t, QStringLiteral("CT_SUB_IZ")), account, kind)) {
                // One unmapped row is enough to need the fallback account, so the search ends at
                // the first. An empty text from MissingCost means the choice has been made and the
                // run may go on.
                Error = C.MissingCost();
                return Error.isEmpty();
            }
        }
    }
    return true;
}

bool TAssetTransfer::CopySubdivisions()
{
    auto set = WriteSet(kFaSubdivisionBook);
    if (!set)
        return false;
    // A row whose CODE can't be read is skipped and does not stop the copying.
    const auto check = [this](TOldTable& t) { return OldRowReads(U, t, {QStringLiteral("CODE")}) ? TRowStep::Copy : TRowStep::Skip; };
    return CopyOldRows(*set, kFaSubdivisions, kFaSubdivisionBook, QStringLiteral("Склады - "), check, [&](TOldTable& t) {
        Put(*set, QStringLiteral("_DESCR_"), OldText(t, QStringLiteral("NAME")));
        Put(*set, QStringLiteral("_CODE_"), OldText(t, QStringLiteral("CODE")));
        Put(*set, QStringLiteral("_ELEMENT_"), QStringLiteral("1"));
        Put(*set, QStringLiteral("_OWNER_"), U.LegalEntity);
        Put(*set, QStringLiteral("_CONNECT_"), 0);
        Put(*set, QStringLiteral("_LVL_"), 1);
        return true;
    });
}

// Moves one asset table together with its kit table. A skipped row lets the loop go on, while a
// false from TransferRow ends the whole transfer; rows committed before that stay.
bool TAssetTransfer::TransferTable(const QString& file, const QString& kitFile, bool archive)
{
    TOldTable* t = Old(file);
    TOldTable* kit = Old(kitFile);
    // The kit rows of each inventory number, in their order.
    FKitRows.clear();
    // Record numbers are valid only within one kit file, so the map is rebuilt for each pass. The
    // upper-cased key matches the way TransferRow asks for it.
    for (bool more = kit->First(); more; more = kit->Next())
        FKitRows[Trimmed(*kit, QStringLiteral("INVNOM")).toUpper()] << kit->RecNo();
    U.StartProgress(t->RecordCount(), archive ? QStringLiteral("Регистр(архив) - ") : QStringLiteral("Регистр - "));
    // Number, date and sum fields that TransferRow converts. They are tested together before the
    // row is touched, so that a row with an unreadable value is left out whole and not moved in
    // part.
    static const QStringList numbers{
        QStringLiteral("CODUCH"),  QStringLiteral("CODMOL"),   QStringLiteral("PRISP"),    QStringLiteral("DATEPOST"),
        QStringLiteral("DATEVVOD"), QStringLiteral("DATEKONS"), QStringLiteral("DATEAR"),  QStringLiteral("DATEVIB"),  QStringLiteral("NORMM"),    QStringLiteral("NORMG"),
        QStringLiteral("KOEFUSK"), QStringLiteral("KOL_VO"),   QStringLiteral("SUM1"),     QStringLiteral("SUM1N"),
        QStringLiteral("SUM3"),    QStringLiteral("SUM3N"),    QStringLiteral("SUM02"),    QStringLiteral("SUMVOS"),
        QStringLiteral("DATEGV"),  QStringLiteral("SUMPOST")};
    for (bool more = t->First(); more; more = t->Next()) {
        U.StepProgress();
        // Of the archive only the rows with state 6 are moved. Readability is tested first, so
        // that an unreadable state is not converted to a number.
        if (archive && (t->Unreadable(t->FieldIndex(QStringLiteral("PRISP"))) || int(OldNumber(*t, QStringLiteral("PRISP"))) != 6))
            continue;
        // A row that already has a living copy in the register is passed over, which lets a
        // repeated run continue with the remaining rows.
        if (LivingCopy(file, t->RecNo(), kFaRegister) || !OldRowReads(U, *t, numbers))
            continue;
        if (!TransferRow(*t, *kit))
            return false;
    }
    return true;
}

// Returns the id of the group's card, making the card on first use. It gives 0 both for an empty
// or unknown code and for a failed write; TransferRow tells them apart by asking whether FGroups
// has the code. A new set is handed over through the list, to be committed and then deleted by the
// caller.
int TAssetTransfer::GroupCard(const QString& code, QList<TDnDataSet*>& sets)
{
    const auto g = FGroups.constFind(code);
    if (code.isEmpty() || g == FGroups.constEnd())
        return 0;
    if (const int id = LivingCopy(kFaGroups, *g, kFaCardBook))
        return id;
    TOldTable* groups = Old(kFaGroups);
    if (!groups->GoToRecNo(*g))
        return 0;
    auto* set = new TDnDataSet(nullptr, kFaCardBook);
    // The condition on id 0 opens the book without loading its cards, as the set is needed only
    // for an insert.
    set->AddCondition(set->IdTerm(QStringLiteral("ID_"), 0), true);
    if (!set->Open() || !set->Insert()) {
        delete set;
        return 0;
    }
    Put(*set, QStringLiteral("_CODE_"), OldText(*groups, QStringLiteral("COD")));
    Put(*set, QStringLiteral("_DESCR_"), OldText(*groups, QStringLiteral("NAME")));
    Put(*set, QStringLiteral("_ELEMENT_"), QStringLiteral("0"));
    Put(*set, QStringLiteral("_LVL_"), 1);
    Put(*set, QStringLiteral("_CONNECT_"), 0);
    Put(*set, QStringLiteral("_TYPENFA_"), QStringLiteral("ОС"));
    if (!set->Post()) {
        delete set;
        return 0;
    }
    // The id is read after Post, and the caller needs it as the parent of the asset's card.
    const int id = MigrationInt(set, QStringLiteral("_ID_"));
    Keep(kFaGroups, *g, id, kFaCardBook);
    ++Written;
    sets.prepend(set);
    return id;
}

// Moves one asset row in order of dependence: person, group, card, kit, register row, history row,
// and then one Commit for them together. It returns true for a row left out because its
// subdivision or person is unknown, and false only for a failure that must stop the run.
bool TAssetTransfer::TransferRow(TOldTable& t, TOldTable& kit)
{
    const uint32_t recNo = t.RecNo();
    const auto sub = FSubdivisions.constFind(Trimmed(t, QStringLiteral("CODUCH")));
    const QString personCode = Trimmed(t, QStringLiteral("CODMOL"));
    const auto oldPerson = FOldPersons.constFind(personCode);
    if (sub == FSubdivisions.constEnd() || oldPerson == FOldPersons.constEnd()) {
        // The two codes go into a single arg call, so that a percent sequence inside the first
        // can't be replaced by the second.
        U.MonitorMessage(QStringLiteral("Файл %1, запись %2: подразделение \"%3\" или МОЛ \"%4\" не найдены - строка пропущена")
                             .arg(t.Name)
                             .arg(recNo)
                             .arg(Trimmed(t, QStringLiteral("CODUCH")), personCode));
        return true;
    }
    const int subdivision = LivingCopy(kFaSubdivisions, *sub, kFaSubdivisionBook);
    QList<TDnDataSet*> owned;   // sets of this row made here (the group card)
    // Deletes the group's set on every way out, including the early returns. It is declared after
    // the list it refers to and is therefore destroyed before it.
    struct TOwned
    {
        QList<TDnDataSet*>& Sets;
        ~TOwned() { qDeleteAll(Sets); }
    } cleanUp{owned};

    // The person of the subdivision.
    const QString personKey = QString::number(subdivision) + QLatin1Char('|') + personCode;
    // The lookup gives 0 when the subdivision has no such person yet. Without permission to copy
    // the books it stays 0 and the register row gets no person.
    int person = FPersons.value(personKey);
    if (!person && O.CopyBooks) {
        TOldTable* persons = Old(kFaPersons);
        persons->GoToRecNo(*oldPerson);
        if (!FPersonSet->Insert())
            return false;
        Put(*FPersonSet, QStringLiteral("_CODE_"), OldText(*persons, QStringLiteral("CODE")));
        Put(*FPersonSet, QStringLiteral("_DESCR_"), OldText(*persons, QStringLiteral("NAME")));
        Put(*FPersonSet, QStringLiteral("_OWNER_"), subdivision);
        Put(*FPersonSet, QStringLiteral("_ELEMENT_"), QStringLiteral("1"));
        Put(*FPersonSet, QStringLiteral("_CONNECT_"), 0);
        Put(*FPersonSet, QStringLiteral("_LVL_"), 1);
        if (!FPersonSet->Post())
            return false;
        person = MigrationInt(FPersonSet.get(), QStringLiteral("_ID_"));
        ++Written;
    }

    TDnDataSet& r = *FRegister;
    // The register row stays open for editing while the card and its kit are posted, because it
    // needs the card's id. Its own Post comes after them.
    if (!r.Insert())
        return false;
    Put(r, QStringLiteral("_TYPENFA_"), QStringLiteral("ОС"));
    Put(r, QStringLiteral("_IDURL_"), U.LegalEntity);
    int account = 0;
    QString kind;
    // When the old account has no counterpart, both the account and its kind are replaced, so the
    // pair always belongs together.
    if (!MappedAccount(Trimmed(t, QStringLiteral("BAL_SH")), Trimmed(t, QStringLiteral("SUB_SH")), account, kind)) {
        account = FUnmappedAccount;
        kind = QStringLiteral("ПН");
    }
    Put(r, QStringLiteral("_VIDUCH_"), kind);
    Put(r, QStringLiteral("_IDSCLAD_"), subdivision);
    if (person)
        Put(r, QStringLiteral("_IDMOL_"), person);
    Put(r, QStringLiteral("_IDACC_"), account);

    // Where the depreciation goes.
    TNewAccountKey cost{};
    // The old account with its three analytics is translated into a key of one account and five
    // analytics. A translation that succeeds but yields account 0 counts as a failure and takes
    // the fallback of the choices.
    if (U.TranslateOldAccount({OldFieldValue(t, QStringLiteral("CT_BAL_IZ")), OldFieldValue(t, QStringLiteral("CT_SUB_IZ")),
                               OldFieldValue(t, QStringLiteral("ANALIT_IZ")), OldFieldValue(t, QStringLiteral("ANALIT2_IZ")),
                               OldFieldValue(t, QStringLiteral("ANALIT3_IZ"))},
                              cost)
        && cost[0] != 0) {
        Put(r, QStringLiteral("_IDACCZT_"), cost[0]);
        for (int i = 1; i <= 5; ++i)
            Put(r, QStringLiteral("_IDANL%1ZT_").arg(i), cost[i]);
        const TTax tax = TaxOf(cost);
        if (tax.Account) {
            Put(r, QStringLiteral("_IDACCNZT_"), tax.Account);
            for (int i = 1; i <= 5; ++i)
                Put(r, QStringLiteral("_IDANL%1NZT_").arg(i), tax.Analytics[i - 1]);
        }
    } else {
        Put(r, QStringLiteral("_IDACCZT_"), C.CostAccount);
        for (int i = 1; i <= 3; ++i)
            Put(r, QStringLiteral("_IDANL%1ZT_").arg(i), C.CostAnalytics[i - 1]);
        Put(r, QStringLiteral("_IDACCNZT_"), FCostTax.Account);
        for (int i = 1; i <= 3; ++i)
            Put(r, QStringLiteral("_IDANL%1NZT_").arg(i), FCostTax.Analytics[i - 1]);
    }

    const int condition = ConditionOf(int(OldNumber(t, QStringLiteral("PRISP"))));
    // For an unknown state the field is left alone, so that it is not filled with "-1".
    if (condition >= 0)
        Put(r, QStringLiteral("_CONDITION_"), QString::number(condition));
    // Passes the raw value on, and an empty one when the table lacks the field, so that a table
    // without it can still be moved.
    auto asIs = [&t](const QString& field) {
        const int i = t.FieldIndex(field);
        return i < 0 ? cds::Value() : cds::Value::fromVariant(t.Raw(i));
    };
    // Keeps a null as a null; without the test it would go through OldText as a text.
    auto asIsText = [&](const QString& field) { return OldIsNull(t, field) ? cds::Value() : cds::Value(OldText(t, field)); };
    // Each line gives the condition number used in the new field names, then the old date and
    // document fields. The line with "2" fills _DOCDATE2_ from DATEKONS and _DOCCODE2_ from
    // DOCKONS.
    static const char* const documents[][3] = {{"0", "DATEPOST", "DOCPOST"}, {"1", "DATEVVOD", "DOCVVOD"},
                                                {"2", "DATEKONS", "DOCKONS"}, {"4", "DATEAR", "DOCAR"}};
    for (const auto& d : documents) {
        Put(r, QStringLiteral("_DOCDATE%1_").arg(QLatin1String(d[0])), asIs(QString::fromLatin1(d[1])));
        Put(r, QStringLiteral("_DOCCODE%1_").arg(QLatin1String(d[0])), asIsText(QString::fromLatin1(d[2])));
    }
    // The old table has one pair of disposal fields for two conditions, so the condition decides
    // whether it lands in the fields numbered 7 or 5.
    const QString disposal = condition == 7 ? QStringLiteral("7") : QStringLiteral("5");
    Put(r, QStringLiteral("_DOCDATE%1_").arg(disposal), asIs(QStringLiteral("DATEVIB")));
    Put(r, QStringLiteral("_DOCCODE%1_").arg(disposal), asIsText(QStringLiteral("DOCVIB")));
    // The useful life from the annual rate; the tax one from the monthly rate when it is there.
    const double annualRate = OldNumber(t, QStringLiteral("NORMG"));
    const double coefficient = OldNumber(t, QStringLiteral("KOEFUSK"));
    const int life = UsefulLife(annualRate, coefficient);
    if (!OldIsNull(t, QStringLiteral("NORMG")) && life)
        Put(r, QStringLiteral("_SROKPI_"), life);
    int taxLife = 0;
    if (!OldIsNull(t, QStringLiteral("NORMM"))) {
        const double monthlyRate = OldNumber(t, QStringLiteral("NORMM"));
        // A monthly rate of 1.25 gives 100 / 1.25 = 80 months. A rate stored as zero takes the
        // life from the annual rate, while a null rate leaves the tax life unwritten.
        taxLife = monthlyRate != 0.0 ? int(std::lround(100.0 / monthlyRate)) : life;
        Put(r, QStringLiteral("_NSROKPI_"), taxLife);
    }
    Put(r, QStringLiteral("_ISNONAMOR_"), OldFieldValue(t, QStringLiteral("AMOR_N")).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    double quantity = OldNumber(t, QStringLiteral("KOL_VO"));
    // The quantity divides the sums below and is added to the card's count, so a row without one
    // counts as a single piece.
    if (quantity == 0.0)
        quantity = 1.0;
    const double book = OldNumber(t, QStringLiteral("SUM1")), taxBook = OldNumber(t, QStringLiteral("SUM1N"));
    const double depreciation = OldNumber(t, QStringLiteral("SUM3")), taxDepreciation = OldNumber(t, QStringLiteral("SUM3N"));
    Put(r, QStringLiteral("_ECOL_"), quantity);
    Put(r, QStringLiteral("_SUMBS_"), book);
    Put(r, QStringLiteral("_SUMNUBS_"), taxBook);
    Put(r, QStringLiteral("_SUMSE_"), book / quantity);
    Put(r, QStringLiteral("_SUMNUSE_"), taxBook / quantity);
    Put(r, QStringLiteral("_SUMAM_"), depreciation);
    Put(r, QStringLiteral("_SUMNUAM_"), taxDepreciation);
    if (const double v = OldNumber(t, QStringLiteral("SUM02")); v != 0.0)
        Put(r, QStringLiteral("_SUMNUVS_"), v);
    if (const double v = t.HasField(QStringLiteral("SUMVOS")) ? OldNumber(t, QStringLiteral("SUMVOS")) : 0.0; v != 0.0)
        Put(r, QStringLiteral("_SUMVS_"), v);
    // The residual value is derived and not read from the old row: 12000 less a depreciation of
    // 4500 leaves 7500.
    Put(r, QStringLiteral("_SUMOS_"), book - depreciation);
    Put(r, QStringLiteral("_SUMNUOS_"), taxBook - taxDepreciation);

    // The card, by inventory number.
    const QString number = OldText(t, QStringLiteral("INVNOM"));
    const double receipt = OldNumber(t, QStringLiteral("SUMPOST"));
    TDnDataSet& cards = *FCardsSet;
    // Assets with the same inventory number share one card, whether it was in the book before or
    // came from an earlier row of this run.
    int card = FCards.value(number.toUpper());
    std::unique_ptr<TDnDataSet> found;
    TDnDataSet* cardSet = &cards;
    if (card) {
        // An existing card is opened by its id in a set of its own, since FCardsSet serves for
        // inserting. From here on cardSet points to whichever set holds the card, and the totals
        // below work the same for both.
        found = std::make_unique<TDnDataSet>(nullptr, kFaCardBook);
        found->AddCondition(found->IdTerm(QStringLiteral("ID_"), card), true);
        if (!found->Open() || found->RecordCount() == 0 || !found->Edit())
            return false;
        cardSet = found.get();
        Put(*cardSet, QStringLiteral("_ISCOLUT_"), QStringLiteral("1"));
    } else {
        int group = 0;
        const QString groupCode = Trimmed(t, QStringLiteral("CODGRUP"));
        if (!groupCode.isEmpty()) {
            group = GroupCard(groupCode, owned);
            // A known group without an id means that its card could not be written, which ends the
            // run. A code missing from the group table is tolerated, and the card then stands at
            // the top level.
            if (!group && FGroups.contains(groupCode))
                return false;
        }
        if (!cards.Insert())
            return false;
        Put(cards, QStringLiteral("_TYPENFA_"), QStringLiteral("ОС"));
        Put(cards, QStringLiteral("_CODE_"), number);
        Put(cards, QStringLiteral("_CODEDOP_"), number);
        const QString name = OldText(t, QStringLiteral("NAME"));
        Put(cards, QStringLiteral("_DESCR_"), name);
        Put(cards, QStringLiteral("_FULLDESCR_"), name);
        Put(cards, QStringLiteral("_CONNECT_"), 0);
        Put(cards, QStringLiteral("_LVL_"), group ? 2 : 1);
        if (group)
            Put(cards, QStringLiteral("_PARENT_"), group);
        Put(cards, QStringLiteral("_ELEMENT_"), QStringLiteral("1"));
        Put(cards, QStringLiteral("_IDACCNOM_"), account);
        Put(cards, QStringLiteral("_IDACCAM_"), FDepreciationAccount);
        Put(cards, QStringLiteral("_IDACCNAM_"), FDepreciationTax);
        if (!OldIsNull(t, QStringLiteral("NORMG")) && life)
            Put(cards, QStringLiteral("_SROKPI_"), life);
        if (!OldIsNull(t, QStringLiteral("NORMM")))
            Put(cards, QStringLiteral("_NSROKPI_"), taxLife);
        Put(cards, QStringLiteral("_FACTNUM_"), asIsText(QStringLiteral("NOMZAV")));
        Put(cards, QStringLiteral("_FACTDATE_"), asIs(QStringLiteral("DATEGV")));
        Put(cards, QStringLiteral("_PASSPORT_"), asIsText(QStringLiteral("DOCGV")));
        if (group) {
            // The field IDVIDNFA_ is optional in the old group table, so its presence is asked
            // before the row is read.
            TOldTable* groups = Old(kFaGroups);
            if (groups->HasField(QStringLiteral("IDVIDNFA_")) && groups->GoToRecNo(FGroups.value(groupCode)))
                Put(cards, QStringLiteral("_IDVIDNOM_"), int(OldNumber(*groups, QStringLiteral("IDVIDNFA_"))));
        }
        QString classifier = Trimmed(t, QStringLiteral("CODOKOF"));
        // The classifier's codes are matched with underscores in place of inner spaces: "14
        // 3020000" is looked up as "14_3020000". Outer spaces have to be trimmed first, or they
        // would become underscores too.
        classifier.replace(QLatin1Char(' '), QLatin1Char('_'));
        // The test for an empty code keeps an asset without one from being tied to a classifier
        // row whose own code is empty.
        if (const int okof = FClassifier.value(classifier.toUpper()); okof && !classifier.isEmpty())
            Put(cards, QStringLiteral("_IDOKOF_"), okof);
        // The coefficient is rounded before it is compared, so a value such as 99.9 counts as 100.
        // Any other coefficient is kept on the card as text.
        if (std::lround(coefficient) == 100) {
            Put(cards, QStringLiteral("_AMSPOSOB_"), QStringLiteral("2"));
        } else {
            Put(cards, QStringLiteral("_AMSPOSOB_"), QStringLiteral("1"));
            Put(cards, QStringLiteral("_NAMSPOSOB_"), QStringLiteral("1"));
            Put(cards, QStringLiteral("_NSPECKF_"), OldValueText(OldFieldValue(t, QStringLiteral("KOEFUSK"))));
        }
    }
    // The card accumulates over its assets; on a new card the fields are empty and count as 0.
    // With 2 pieces for 3000 on the card, a row of 1 piece for 1800 makes 3 pieces for 4800, or
    // 1600 each. The tax total grows by the same receipt sum.
    const double count = cardSet->GetFieldValue(QStringLiteral("_COLPS_")).toDouble() + quantity;
    const double sum = cardSet->GetFieldValue(QStringLiteral("_SUMPS_")).toDouble() + receipt;
    const double taxSum = cardSet->GetFieldValue(QStringLiteral("_SUMNUPS_")).toDouble() + receipt;
    Put(*cardSet, QStringLiteral("_COLPS_"), count);
    Put(*cardSet, QStringLiteral("_SUMPS_"), sum);
    Put(*cardSet, QStringLiteral("_SUMNUPS_"), taxSum);
    if (count != 0.0) {
        Put(*cardSet, QStringLiteral("_SUMEDPS_"), sum / count);
        Put(*cardSet, QStringLiteral("_SUMNUEDPS_"), taxSum / count);
    }
    if (!cardSet->Post())
        return false;
    card = MigrationInt(cardSet, QStringLiteral("_ID_"));
    Written += found ? 0 : 1;
    Put(r, QStringLiteral("_IDNOM_"), card);
    // Group, name and code come from the card and not from the old row, so the rows of a shared
    // card show the same name.
    Put(r, QStringLiteral("_IDGROUP_"), cardSet->GetFieldValue(QStringLiteral("_PARENT_")));
    Put(r, QStringLiteral("_SHOTDESCR_"), cardSet->GetFieldValue(QStringLiteral("_DESCR_")));
    Put(r, QStringLiteral("_SHOTCODE_"), cardSet->GetFieldValue(QStringLiteral("_CODE_")));

    // The kit of the card: each old kit row once.
    for (const uint32_t kitRow : FKitRows.value(number.toUpper())) {
        // The record must be reached first, because OldRowReads tests the row the table stands on.
        // The check for a living copy keeps a second asset with the same number from adding the
        // kit again.
        if (!kit.GoToRecNo(kitRow) || LivingCopy(kit.Name, kitRow, kFaKitBook)
            || !OldRowReads(U, kit, {QStringLiteral("DATA"), QStringLiteral("SUM")}))
            continue;
        if (!FKit->Insert())
            return false;
        Put(*FKit, QStringLiteral("_OWNER_"), card);
        Put(*FKit, QStringLiteral("_DESCR_"), OldText(kit, QStringLiteral("NAME")));
        Put(*FKit, QStringLiteral("_BDATE_"), cds::Value(OldDate(kit, QStringLiteral("DATA"))));
        Put(*FKit, QStringLiteral("_SUM_"), OldNumber(kit, QStringLiteral("SUM")));
        Put(*FKit, QStringLiteral("_ELEMENT_"), QStringLiteral("1"));
        Put(*FKit, QStringLiteral("_CONNECT_"), 0);
        if (!FKit->Post())
            return false;
        Keep(kit.Name, kitRow, MigrationInt(FKit.get(), QStringLiteral("_ID_")), kFaKitBook);
        ++Written;
    }
    if (!r.Post())
        return false;
    const int row = MigrationInt(&r, QStringLiteral("_ID_"));

    // The state of the card the day before the start.
    TDnDataSet& h = *FHistory;
    // The history row follows the posted register row, whose id it stores in _CONNECT_.
    if (!h.Insert())
        return false;
    Put(h, QStringLiteral("_CONNECT_"), row);
    Put(h, QStringLiteral("_DOCDATE_"), cds::Value(Start.addDays(-1)));
    for (const char* f : {"_IDSCLAD_", "_IDMOL_", "_CONDITION_"})
        Put(h, QString::fromLatin1(f), r.GetFieldValue(QString::fromLatin1(f)));
    Put(h, QStringLiteral("_CONDDESCR_"), ConditionText(condition));
    // These values are taken from the register row as posted, not worked out again, so that the
    // opening state agrees with it. A field added to the register row above reaches the history
    // only if it is listed here.
    static const char* const copied[] = {
        "_DOCCODE0_", "_DOCCODE1_", "_DOCDATE1_", "_DOCCODE2_", "_DOCDATE2_", "_DOCCODE4_", "_DOCDATE4_", "_DOCCODE5_",
        "_DOCDATE5_", "_SROKPI_",   "_NSROKPI_",  "_PRIZNOS_",  "_ISNOAMOR_", "_ISNONAMOR_", "_IDACCZT_", "_IDANL1ZT_",
        "_IDANL2ZT_", "_IDANL3ZT_", "_IDANL4ZT_", "_IDACCNZT_", "_IDANL1NZT_", "_IDANL2NZT_", "_IDANL3NZT_", "_IDANL4NZT_",
        "_ECOL_",     "_SUMBS_",    "_SUMNUBS_",  "_SUMSE_",    "_SUMNUSE_",  "_SUMAM_",    "_SUMNUAM_",  "_SUMAMM_",
        "_SUMNUAMM_", "_SUMOS_",    "_SUMNUOS_",  "_SUMVS_",    "_SUMNUVS_"};
    for (const char* f : copied)
        Put(h, QString::fromLatin1(f), r.GetFieldValue(QString::fromLatin1(f)));
    if (!h.Post())
        return false;
    // Ties the old record to its register row; TransferTable asks for this tie before it moves a
    // row.
    Keep(t.Name, recNo, row, kFaRegister);
    ++Written;

    QList<TDnDataSet*> sets = owned;
    // The sets follow the order of dependence, with the group's set, if one was made, at the
    // front. Sets in which this row wrote nothing are passed as well.
    sets << FPersonSet.get() << cardSet << FKit.get() << FRegister.get() << FHistory.get();
    if (!Commit(sets))
        return false;
    // The maps are extended only after the commit, so later rows can't refer to a card or person
    // whose writing failed.
    if (!FCards.contains(number.toUpper()))
        FCards.insert(number.toUpper(), card);
    if (person)
        FPersons.insert(personKey, person);
    return true;
}
