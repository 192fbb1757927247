// The stages of the new year's opening-balance documents, written, not posted, one document per
// group of cards (legal entity, source of finance, warehouse, person, on or off balance):
// "Создание документов по вводу остатков ОС" first brings the source of finance of every
// fixed-asset card in line with its account and takes each card in the state of its last history
// row on or before the documents' date; "… материалов" takes each card's balance at that date.
// Only the cards that went into documents lose their history or their place in the register.

#include "service/budgetconv/uConvertPSBudjet.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "shell/console/uAppConsole.h"

#include <QDateTime>
#include <QHash>

#include <memory>

namespace uOpeningDocs {


// The history fields a row takes from the card's state, in the order of the rows table.
const char* const kHistoryFields[] = {
    "CONDITION_", "DOCDATE0_", "DOCDATE1_", "DOCDATE2_", "DOCDATE3_", "DOCDATE4_", "DOCDATE5_", "DOCDATE6_", "DOCDATE7_", "DOCCODE0_",
    "DOCCODE1_",  "DOCCODE2_", "DOCCODE3_", "DOCCODE4_", "DOCCODE5_", "DOCCODE6_", "DOCCODE7_", "ECOL_",     "SUMSE_",    "SUMNUSE_",
    "SUMBS_",     "SUMNUBS_",  "SUMVS_",    "SUMNUVS_",  "SUMAM_",    "SUMNUAM_",  "SUMAMM_",   "SUMNUAMM_", "SUMOS_",    "SUMNUOS_",
    "SUMZS_",     "SUMSP_",    "SUMNUSP_",  "SUMNUKZ_",  "SUMNUKZKR_", "SUMNUKZM_", "SROKPI_",  "PRIZNOS_",  "ISNOAMOR_", "ISZALOG_",
    "NSROKPI_",   "ISNONAMOR_", "STNALIM_", "NSPECKF_"};

// Data set fields are addressed with a leading underscore before the column name: "IDKBK_" becomes
// "_IDKBK_".
QString Field(const char* name)
{
    return QLatin1Char('_') + QLatin1String(name);
}

// Gives the lowest matching id, or the highest when `last` is set, because rows come in the order
// of ID_. With rows 5, 9 and 14 the result is 5, or 14 with `last`. No match gives 0, which the
// stages treat as "not found".
int IdOf(const QString& tableKey, const QString& condition, bool last = false)
{
    int id = 0;
    TConvertPSBudjet::ForEachRow(tableKey, condition, QStringLiteral("ID_"), [&](TDnDataSet& set) {
        if (!id || last)
            id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    });
    return id;
}

// The group of a new document.
struct TDocGroup
{
    // Key is worked out by GroupKey from the other fields, so it has to be filled after them and
    // before StartDocument, which writes it into the journal and the message list.
    int Url = 0, Sclad = 0, Mol = 0;
    QString IFin, Key;
    bool OffBalance = false;
};

// A new document of the kind for the group: its journal record (the group's legal entity before
// its number, so the number is that legal entity's own) and header written at once; null when
// the document's data sets did not open. `operations` narrows the kind's business operations,
// `assets` writes the warehouse and person into the fixed-asset columns of the journal.
std::unique_ptr<TDocument> StartDocument(TConvertPSBudjet& run, const QString& kind, const QString& operations, const TDocGroup& g,
                                         const QDate& date, bool assets)
{
    auto doc = std::make_unique<TDocument>(nullptr, kind, 0, false, false);
    // Leaving here means the stage refuses: the callers return false on null. The failures further
    // down throw instead, because by then writing has begun.
    if (!doc->JournalRecord || !doc->Header || !doc->Rows || doc->KindId == 0) {
        run.Message(QStringLiteral("Ошибка при создании документа"));
        return nullptr;
    }
    // The first matching operation by id is taken together with its account. Both stay 0 when
    // nothing matches. `operations` is joined after "and", so a text with "or" in it must bring
    // its own outer brackets, as the callers' texts do; otherwise operations of other kinds would
    // match too.
    int operation = 0, operationAccount = 0;
    TConvertPSBudjet::ForEachRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                 QStringLiteral("(OWNER_ = %1) and (ELEMENT_ = '1') and %2").arg(doc->KindId).arg(operations), QStringLiteral("ID_"),
                                 [&](TDnDataSet& set) {
                                     if (!operation) {
                                         operation = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
                                         operationAccount = RefIdOf(set.GetFieldValue(QStringLiteral("_IDACCFKS_")));
                                     }
                                 });
    TDnDataSet* j = doc->JournalRecord;
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc->KindId));
    j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->KindJournalId));
    if (TAppConsole* console = AppConsole())
        j->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(console->CurrentUserId()));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    j->SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(FormatTimeText(QTime::currentTime())));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(g.Url));
    j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(ProposeDocNumber(doc.get())));
    j->PadFieldValue(QStringLiteral("_DOCNUM_"));
    j->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(QDate::currentDate()));
    j->SetFieldValue(QStringLiteral("_INPTIME_"), cds::Value(FormatTimeText(QTime::currentTime())));
    j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
    j->SetFieldValue(QStringLiteral("_IDACCOPER_"), cds::Value(operationAccount));
    // The same warehouse and person go to different journal columns depending on the kind of
    // document, while the header below uses one pair of columns for both kinds.
    j->SetFieldValue(assets ? QStringLiteral("_IDOSSCLAD_") : QStringLiteral("_IDSCLAD_"), cds::Value(g.Sclad));
    j->SetFieldValue(assets ? QStringLiteral("_IDOSMOL_") : QStringLiteral("_IDMOL_"), cds::Value(g.Mol));
    // An empty source of finance is written as "СГ". The group's Key keeps it empty, and the
    // materials stage uses the same default when it picks the credit account.
    j->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(g.IFin.isEmpty() ? QStringLiteral("СГ") : g.IFin));
    j->SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(g.Key));
    if (!j->Post())
        throw std::runtime_error("Документ ввода остатков не записан");
    // The id is read after the post and then ties everything together: the header through
    // _CONNECT_, the rows through ConnectId. The numerator is advanced only once the journal
    // record has been posted.
    const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
    doc->ConnectId = id;
    AdvanceDocNumerator(doc.get());
    doc->Header->Insert();
    doc->Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    doc->Header->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(g.Sclad));
    doc->Header->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(g.Mol));
    doc->Header->Post();
    doc->Rows->ConnectId = id;
    const QString text = QStringLiteral("Документ №%1 от %2,%3")
                             .arg(j->GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed(), date.toString(QStringLiteral("dd.MM.yyyy")), g.Key);
    run.ShowOperation(text);
    run.Message(text);
    return doc;
}

// Joins all the group's fields into one text, which also becomes the document's description. Legal
// entity 3, source "СГ", warehouse 7 and person 12 on balance give "3_СГ_7_12_BAL". The text is
// never empty, even with every id at 0, so comparing it with the empty starting key always opens a
// document for the first card.
QString GroupKey(const TDocGroup& g)
{
    return QStringLiteral("%1_%2_%3_%4_%5").arg(g.Url).arg(g.IFin).arg(g.Sclad).arg(g.Mol).arg(g.OffBalance ? QStringLiteral("ZB") : QStringLiteral("BAL"));
}

// Applies the document and lets go of it. A null pointer is accepted, which lets the card loops
// call this before the first document exists and again after the last card. A refusal throws, so
// the stage cannot go on to delete register data whose document was not written.
void SaveDocument(std::unique_ptr<TDocument>& doc)
{
    if (doc && !doc->ApplyDocument(true))
        throw std::runtime_error("Документ ввода остатков не записан");
    doc.reset();
}

void PostRow(TDnDataSet* rows)
{
    if (!rows->Post())
        throw std::runtime_error("Строка документа ввода остатков не записана");
    // Rows are sent in portions to keep the pending changes of a large document small: the 91st
    // pending change triggers the sending, and what is left after the last portion waits for
    // SaveDocument.
    if (rows->ChangeCount() > 90 && !rows->ApplyUpdates(false))
        throw std::runtime_error("Строки документа ввода остатков не записаны");
}

// The opening-balance kind of movement: a row of the enumerations under the kind's catalogue id.
int MovementKind()
{
    // The catalogue id is looked up by its key, then the first enumeration row under it whose name
    // holds both words in that order is taken. The result is 0 when none is found; NameMissing
    // reports that and the stage goes on.
    TAppConsole* console = AppConsole();
    const int kind = console ? console->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА")) : 0;
    return IdOf(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("(OWNER_ = %1) and (DESCR_ like '%ввод%остатков%')").arg(kind));
}

// Names the constants that were not found before anything is written.
void NameMissing(TConvertPSBudjet& run, const QList<std::pair<int, QString>>& constants)
{
    // Only reports: an id of 0 does not stop the stage, it goes into the rows as 0.
    for (const auto& [id, name] : constants)
        if (id == 0)
            run.Message(QStringLiteral("Не найден %1: поля документов, где он нужен, останутся пустыми").arg(name));
}

int KosguId(const char* code)
{
    return IdOf(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("(CODE_ = '%1')").arg(QLatin1String(code)));
}

// The cards in the order of their groups (legal entity, source of finance, warehouse, person).
template <typename TCard> void SortByGroup(QList<TCard>& cards)
{
    // std::tie holds references into the card, so nothing is copied during comparison. The sort is
    // stable: cards equal in all four fields keep the order in which they were read, and the row
    // numbers in the documents follow it.
    auto group = [](const TCard& c) { return std::tie(c.Url, c.IFin, c.Sclad, c.Mol); };
    std::stable_sort(cards.begin(), cards.end(), [&](const TCard& a, const TCard& b) { return group(a) < group(b); });
}

// The time the stage ends, in the message list, and the lines of the window cleared.
void EndStage(TConvertPSBudjet& run)
{
    run.Message(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    // Cleared last so that the window does not keep showing the final card after the stage has
    // ended.
    run.ShowState(QString());
    run.ShowOperation(QString());
}

// The start of a stage: the time and its title in the message list.
void BeginStage(TConvertPSBudjet& run, const QString& title)
{
    run.Message(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    // The date is joined straight to the title, so a title has to end with a space.
    run.Message(title + run.DocumentsDate.toString(QStringLiteral("dd.MM.yyyy")));
}

}  // namespace uOpeningDocs

using namespace uOpeningDocs;

bool TConvertPSBudjet::CreateAssetsOpeningDocs()
{
    const QDate date = DocumentsDate;
    TChartRows chart;
    // The chart is read from the database here rather than taken from a snapshot, so it shows what
    // earlier stages of the run have done to the accounts.
    chart.Read(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    const int kosgu310 = KosguId("310"), kosgu410 = KosguId("410");
    const TChartAccount* zeroAccount = chart.ByCode(QStringLiteral("00"));
    // A missing account gives 0, the same sign of "not found" that IdOf uses, so NameMissing can
    // treat all the constants alike.
    const int account00 = zeroAccount ? zeroAccount->Id : 0;
    const int movement = MovementKind();
    NameMissing(*this, {{kosgu310, QStringLiteral("КОСГУ 310")}, {kosgu410, QStringLiteral("КОСГУ 410")}, {account00, QStringLiteral("счет 00")},
                        {movement, QStringLiteral("вид движения \"ввод остатков\"")}});
    BeginStage(*this, QStringLiteral("Формирование документов ввода остатков ОС на "));

    struct TCard
    {
        // The card is filled by position in braces below. The first eight fields are all int, so a
        // swapped pair would still compile and put, say, the warehouse in place of the person.
        int Id, Url, Sclad, Mol, Acc, Kbk, Nom, Group;
        QString IFin, ShortCode, ShortDescr;
    };
    QList<TCard> cards;
    // Cards with CONDITION_ '5' are not read at all: they get no check of their source of finance,
    // no document row, and their history is not deleted.
    ForEachRow(QStringLiteral("РЕГИСТР.ОС"), QStringLiteral("CONDITION_ <> '5'"), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        auto id = [&](const char* key) { return RefIdOf(set.GetFieldValue(Field(key))); };
        cards << TCard{id("ID_"), id("IDURL_"), id("IDSCLAD_"), id("IDMOL_"), id("IDACC_"), id("IDKBK_"), id("IDNOM_"), id("IDGROUP_"),
                       set.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed(), set.GetFieldValue(QStringLiteral("_SHOTCODE_")).toString().trimmed(),
                       set.GetFieldValue(QStringLiteral("_SHOTDESCR_")).toString().trimmed()};
    });
    struct TAsset
    {
        QString IFin, Descr;
        int Am, Zb, VidNom;
    };
    QHash<int, TAsset> assets;
    // Read without a condition, so group rows of the catalogue are in the table too; the name of a
    // card's group is found here later.
    ForEachRow(QStringLiteral("СПРАВОЧНИК.ОС"), QString(), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        assets.insert(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))),
                      {set.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed(), set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(),
                       RefIdOf(set.GetFieldValue(QStringLiteral("_IDACCAM_"))), RefIdOf(set.GetFieldValue(QStringLiteral("_IDACCZB_"))),
                       RefIdOf(set.GetFieldValue(QStringLiteral("_IDVIDNOM_")))});
    });
    auto label = [](const TCard& c) { return QStringLiteral("№%1 \"%2\"").arg(c.ShortCode, c.ShortDescr); };

    // The source of finance of each card as its account has it.
    ShowOperation(QStringLiteral("Проверка источников финансирования"));
    Message(QStringLiteral("Проверка источников финансирования"));
    // The loop takes cards by reference because the corrected source must be in the card before
    // SortByGroup and GroupKey use it. Otherwise the card would land in the document of its old
    // source.
    for (TCard& c : cards) {
        // A card whose account is not in the chart has nothing to be compared with and keeps its
        // source.
        const TChartAccount* account = chart.ById(c.Acc);
        if (!account || account->IFin == c.IFin)
            continue;
        Message(label(c) + QStringLiteral(", Счет - ") + account->Code
                + (c.IFin.isEmpty() ? QStringLiteral(", пустой ИФ, новый ИФ - ") + account->IFin
                                    : QStringLiteral(", ИФ - ") + c.IFin + QStringLiteral(", НЕСООТВЕТСТВИЕ СЧЕТА И ИФ! ИФ ЗАМЕНЕН!")));
        c.IFin = account->IFin;
        Replacement.RunStatement(QStringLiteral("update REG0006 set IFIN_ = ? WHERE (ID_ = ?)"), {c.IFin, c.Id});
        // The copy in memory is changed along with the table, so further cards of the same asset
        // with the same new source cause no second update.
        if (assets.contains(c.Nom) && assets[c.Nom].IFin != c.IFin) {
            assets[c.Nom].IFin = c.IFin;
            Replacement.RunStatement(QStringLiteral("update SET0102 set IFIN_ = ? WHERE (ID_ = ?)"), {c.IFin, c.Nom});
        }
    }

    // The history, read once, the rows of each card in date order.
    TDnDataSet history(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    // The loop below relies on this order: the rows of one card come by date, and rows of the same
    // day by id, so the last one met is the latest state.
    history.OrderColumns = QStringLiteral("CONNECT_,DOCDATE_,ID_");
    if (!history.IsReady || !history.Open())
        throw std::runtime_error("История ОС не открывается");
    QHash<int, QList<int>> historyRows;   // card -> its rows' ids in date order, negative when later than the date
    QHash<int, QHash<QString, cds::Value>> historyValues;
    history.First();
    while (history.Fetch()) {
        const int row = RefIdOf(history.GetFieldValue(QStringLiteral("_ID_")));
        const QDate when = history.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        // A row without a valid date counts as not later than the documents' date and can
        // therefore give the state.
        if (when.isValid() && when > date) {
            // Only the sign and the place of a later row matter, so its field values are not kept.
            historyRows[RefIdOf(history.GetFieldValue(QStringLiteral("_CONNECT_")))] << -row;   // later than the date
            continue;
        }
        historyRows[RefIdOf(history.GetFieldValue(QStringLiteral("_CONNECT_")))] << row;
        QHash<QString, cds::Value>& values = historyValues[row];
        // A field in the list that this table does not have is passed over, so the list may be
        // wider than the table.
        for (const char* f : kHistoryFields)
            if (history.Columns.FindByName(QLatin1String(f)))
                values.insert(QLatin1String(f), history.GetFieldValue(Field(f)));
        for (const char* f : {"IDACCZT_", "IDANL1ZT_", "IDANL2ZT_", "IDANL3ZT_", "IDANL4ZT_", "IDANL5ZT_"})
            values.insert(QLatin1String(f), history.GetFieldValue(Field(f)));
    }

    Message(QStringLiteral("Формирование документов"));
    ShowOperation(QString());
    SortByGroup(cards);
    std::unique_ptr<TDocument> doc;
    QString key;
    int npp = 0;
    QList<int> placed;
    // Used both when the group changes and after the loop; it captures `doc` by reference, so it
    // always saves the current document.
    auto finish = [&] { SaveDocument(doc); };
    int n = 0;
    for (const TCard& c : cards) {
        Gauge(int(cards.size()), ++n);
        ShowRecordCounter(n);
        ShowState(label(c));
        // the state of the card at the date: its last history row on or before it
        const QList<int> rows = historyRows.value(c.Id);
        // Later rows are negative and rows come by date, so a negative first row means that no row
        // is on or before the date. For the date's state, {12, 15, -31} gives 15 and {-31} skips
        // the card. A card with no history at all is not skipped: it goes on with state 0 and no
        // stored values.
        if (!rows.isEmpty() && rows.first() < 0)
            continue;   // the asset did not yet exist
        int state = 0;
        for (const int r : rows)
            if (r > 0)
                state = r;
        const TChartAccount* account = chart.ById(c.Acc);
        // An account not found in the chart counts as on balance, so `account` can be used without
        // a check wherever offBalance is true.
        const bool offBalance = account && account->NoBalance;
        TDocGroup group{c.Url, c.Sclad, c.Mol, c.IFin, QString(), offBalance};
        group.Key = GroupKey(group);
        // The key is compared with that of the previous card only, which is why the cards had to
        // be sorted first. A change saves the open document, restarts the row numbers and opens
        // the next one with the operation that fits on or off balance.
        if (group.Key != key) {
            finish();
            key = group.Key;
            npp = 0;
            doc = StartDocument(*this, QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"),
                                offBalance ? QStringLiteral("((TYPEOPER_ = 'ПРИНЗБ')or(DESCR_ = 'Принятие на учет ОС (забаланс)'))")
                                           : QStringLiteral("((TYPEOPER_ = 'ОСТОСБАЛ')or(DESCR_ ='Ввод остатков ОС'))"),
                                group, date, true);
            if (!doc)
                return false;
        }
        // Checked before the row is inserted and numbered, so a card without its asset leaves no
        // gap in the numbers. It is not added to `placed` either and keeps its history.
        if (!assets.contains(c.Nom)) {
            Message(QStringLiteral("Не найдено ОС c ID=%1").arg(c.Nom));
            continue;
        }
        const TAsset& asset = assets[c.Nom];
        TDnDataSet* r = doc->Rows;
        r->Insert();
        r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
        // Ties the row to the existing register card.
        r->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(c.Id));
        const QHash<QString, cds::Value> values = historyValues.value(state);
        // Copies a field only when the card's state holds it and the rows table has such a column;
        // the two tables need not match.
        for (const char* f : kHistoryFields)
            if (values.contains(QLatin1String(f)) && r->Columns.FindByName(QLatin1String(f)))
                r->SetFieldValue(Field(f), values.value(QLatin1String(f)));
        r->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(c.Acc));
        if (offBalance) {
            // the analytics the off-balance account keeps, the counterparty from the totals
            auto slot = [&](const char* book) {
                // Finds which of the account's five analytics, numbered 1 to 5, keeps this
                // catalogue; 0 means none. The check for kind 0 is needed because an unused entry
                // of Kinds is 0 as well: an unknown catalogue would otherwise match the first
                // empty place.
                const int kind = CatalogueIdOfKey(QString::fromUtf8(book));
                for (int n = 1; n <= 5 && kind != 0; ++n)
                    if (account->Kinds[size_t(n)] == kind)
                        return n;
                return 0;
            };
            // The order matters. The counterparty is searched by the analytics already in the row,
            // so the КБК and the asset must be filled before it. The department comes after it and
            // does not narrow that search.
            for (const char* book : {"СПРАВОЧНИК.КБК", "СПРАВОЧНИК.ОС", "СПРАВОЧНИК.КОНТРАГЕНТЫ", "СПРАВОЧНИК.ПОДР_НФА"}) {
                const int n = slot(book);
                if (n == 0)
                    continue;
                const QString field = QStringLiteral("_IDANL%1BS_").arg(n);
                const QString b = QString::fromUtf8(book);
                if (b == QStringLiteral("СПРАВОЧНИК.КБК"))
                    r->SetFieldValue(field, cds::Value(c.Kbk));
                else if (b == QStringLiteral("СПРАВОЧНИК.ОС"))
                    r->SetFieldValue(field, cds::Value(c.Nom));
                else if (b == QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"))
                    r->SetFieldValue(field, cds::Value(c.Sclad));
                else {
                    // Builds the search from the account and the analytics that are not 0. For
                    // account 140 with КБК 25 in place 1 and asset 60 in place 2 it reads "(IDACC_
                    // = 140)and(IDANL1_=25)and(IDANL2_=60)".
                    QString condition = QStringLiteral("(IDACC_ = %1)").arg(c.Acc);
                    for (int i = 1; i <= 5; ++i)
                        if (const int v = RefIdOf(r->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(i))))
                            condition += QStringLiteral("and(IDANL%1_=%2)").arg(i).arg(v);
                    const int party = [&] {
                        int found = 0;
                        ForEachRow(QStringLiteral("РЕГИСТР.БУХИТОГИ"), condition, QStringLiteral("ID_"), [&](TDnDataSet& set) {
                            // Totals with 0 in this place are passed over, so the result is the
                            // first counterparty actually filled in, in id order. If there is
                            // none, 0 is written and the card is named in the message list.
                            if (!found)
                                found = RefIdOf(set.GetFieldValue(QStringLiteral("_IDANL%1_").arg(n)));
                        });
                        return found;
                    }();
                    r->SetFieldValue(field, cds::Value(party));
                    if (party == 0)
                        Message(label(c) + QStringLiteral(" невозможно определить субконто \"Контрагенты\"!"));
                }
            }
        } else {
            // On-balance accounts get fixed places, without looking at Kinds: КБК, КОСГУ 310, the
            // asset and the kind of movement.
            r->SetFieldValue(QStringLiteral("_IDANL1BS_"), cds::Value(c.Kbk));
            r->SetFieldValue(QStringLiteral("_IDANL2BS_"), cds::Value(kosgu310));
            r->SetFieldValue(QStringLiteral("_IDANL3BS_"), cds::Value(c.Nom));
            r->SetFieldValue(QStringLiteral("_IDANL4BS_"), cds::Value(movement));
        }
        r->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(account00));
        // The depreciation account comes from the asset, not from the card. Without it the row is
        // still written, only without this group of fields, and the message tells the user which
        // card it was.
        if (asset.Am != 0) {
            r->SetFieldValue(QStringLiteral("_IDACCDS_"), cds::Value(asset.Am));
            r->SetFieldValue(QStringLiteral("_IDANL1DS_"), cds::Value(c.Kbk));
            r->SetFieldValue(QStringLiteral("_IDANL2DS_"), cds::Value(kosgu410));
            r->SetFieldValue(QStringLiteral("_IDANL3DS_"), cds::Value(c.Nom));
        } else {
            Message(label(c) + QStringLiteral(" не задан счет начисления амортизации!"));
        }
        r->SetFieldValue(QStringLiteral("_IDACCXS_"), cds::Value(asset.Zb));
        r->SetFieldValue(QStringLiteral("_IDANL1XS_"), cds::Value(c.Nom));
        // These six fields are not in kHistoryFields and were stored separately. A card without a
        // state has no values here, and the fields are then left untouched.
        for (const char* f : {"IDACCZT_", "IDANL1ZT_", "IDANL2ZT_", "IDANL3ZT_", "IDANL4ZT_", "IDANL5ZT_"})
            if (values.contains(QLatin1String(f)))
                r->SetFieldValue(Field(f), values.value(QLatin1String(f)));
        // Quantity and sums are those of the state at the date, not the card's present ones.
        r->SetFieldValue(QStringLiteral("_COL_"), values.value(QStringLiteral("ECOL_")));
        r->SetFieldValue(QStringLiteral("_SUM_"), values.value(QStringLiteral("SUMBS_")));
        r->SetFieldValue(QStringLiteral("_SUMED_"), values.value(QStringLiteral("SUMSE_")));
        r->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(c.Nom));
        r->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(c.Acc));
        r->SetFieldValue(QStringLiteral("_NOMNAME_"), cds::Value(c.ShortDescr));
        r->SetFieldValue(QStringLiteral("_NNOMNAME_"), cds::Value(c.ShortCode));
        r->SetFieldValue(QStringLiteral("_IDVNOM_"), cds::Value(asset.VidNom));
        r->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(c.Kbk));
        // Groups are rows of the same catalogue, so the group's name comes from the same table as
        // the asset itself.
        if (assets.contains(c.Group))
            r->SetFieldValue(QStringLiteral("_GROUPNAME_"), cds::Value(assets[c.Group].Descr));
        PostRow(r);
        // Noted only after the row was posted: this list alone decides whose history is deleted
        // below.
        placed << c.Id;
    }
    // The loop saves a document only when the next group begins, so the last one is saved here,
    // before any history is deleted.
    finish();
    // Only the history of the cards that went into documents goes; the others keep theirs.
    ShowState(QStringLiteral("[Удаление данных прошлых годов]"));
    // Deletes in portions of 500 ids to keep the IN list short: 1200 cards take three statements,
    // the last with 200 ids. With no cards placed the loop does not run, so an empty list never
    // reaches the database. Rows dated on the documents' date itself stay, because the comparison
    // is strict.
    for (qsizetype i = 0; i < placed.size(); i += 500)
        Replacement.RunStatement(QStringLiteral("DELETE FROM REGO0006 WHERE (DOCDATE_ < ?) and (CONNECT_ in (%1))").arg(IdList(placed.mid(i, 500))),
                                 {date});
    EndStage(*this);
    return true;
}

bool TConvertPSBudjet::CreateMaterialsOpeningDocs()
{
    const QDate date = DocumentsDate;
    TChartRows chart;
    chart.Read(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    const int kosgu180 = KosguId("180"), kosgu340 = KosguId("340");
    const TChartAccount* income = chart.ByCode(QStringLiteral("401.10"));
    const int movement = MovementKind();
    // Here `last` is set: of several rows with the code "000" the one with the highest id is
    // taken.
    const int detail000 = IdOf(QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), QStringLiteral("(CODE_ = '000')"), true);
    NameMissing(*this, {{kosgu180, QStringLiteral("КОСГУ 180")}, {kosgu340, QStringLiteral("КОСГУ 340")}, {income ? income->Id : 0, QStringLiteral("счет 401.10")},
                        {movement, QStringLiteral("вид движения \"ввод остатков\"")}, {detail000, QStringLiteral("детализация КОСГУ 000")}});
    BeginStage(*this, QStringLiteral("Формирование документов ввода остатков материалов на "));

    struct TCard
    {
        int Id, Url, Sclad, Mol, Acc, Kbk, Nom, Group;
        QString IFin, ShortCode, ShortDescr;
        // Kept as database values, not as double, so the amounts pass from the register to the
        // document without conversion; only the test for zero converts them.
        cds::Value Col, Sum, Price;
    };
    QList<TCard> cards;
    {
        // The block limits the life of the register objects: they are gone before the first
        // document is created, and only the plain card list is left.
        const QString key = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
        TRegister reg(nullptr, false, false, key);
        TRegisterOb moves(nullptr, false, false, -1, key);
        reg.Movements = moves.MainDataSet;
        if (!reg.MainDataSet || !reg.Movements || !reg.Movements->Open() || !reg.MainDataSet->Open())
            throw std::runtime_error("Регистр материалов не открывается");
        // Movements are ordered by the field that ties them to their card, since the loop below
        // goes through them card by card.
        reg.Movements->SetIndexFields(QStringLiteral("_CONNECT_"));
        TDnDataSet* set = reg.MainDataSet;
        for (set->ctClientDataSet1->First(); !set->ctClientDataSet1->Eof(); set->ctClientDataSet1->Next()) {
            // Both calls work on the card the data set stands on and must come before the fields
            // are read: the movements of the card are picked out, then its balance up to the
            // documents' date is worked out. The _ECOL_, _ESUMSEB_ and _ESUMEDSEB_ values read
            // below are that result.
            reg.FindCardMovements(true);
            reg.CalcCardBalances(true, false, QDate(), date);
            auto id = [&](const char* k) { return RefIdOf(set->GetFieldValue(Field(k))); };
            auto text = [&](const char* k) { return set->GetFieldValue(Field(k)).toString().trimmed(); };
            cards << TCard{id("ID_"), id("IDURL_"), id("IDSCLAD_"), id("IDMOL_"), id("IDACC_"), id("IDKBK_"), id("IDNOM_"), id("IDGROUP_"),
                           text("IFIN_"), text("SHOTCODE_"), text("SHOTDESCR_"), set->GetFieldValue(QStringLiteral("_ECOL_")),
                           set->GetFieldValue(QStringLiteral("_ESUMSEB_")), set->GetFieldValue(QStringLiteral("_ESUMEDSEB_"))};
        }
        set->CancelUpdates();   // the balances were worked out for the documents only
    }
    struct TMaterial
    {
        int VidNom, Eizm;
        QString Descr;
    };
    QHash<int, TMaterial> materials;
    // The whole catalogue is read once, groups included, so the loop over the cards needs no query
    // per card for units, kinds or group names.
    ForEachRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QString(), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        materials.insert(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))),
                         {RefIdOf(set.GetFieldValue(QStringLiteral("_IDVIDNOM_"))), RefIdOf(set.GetFieldValue(QStringLiteral("_IDEIZM_"))),
                          set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed()});
    });

    Message(QStringLiteral("Формирование документов"));
    ShowOperation(QString());
    SortByGroup(cards);
    std::unique_ptr<TDocument> doc;
    QString key;
    int npp = 0, credit = 0;
    QList<int> placed;
    int n = 0;
    for (const TCard& c : cards) {
        Gauge(int(cards.size()), ++n);
        ShowRecordCounter(n);
        ShowState(QStringLiteral("№%1 \"%2\"").arg(c.ShortCode, c.ShortDescr));
        // Only a card with neither quantity nor sum is left out: quantity 0 with a sum of 12.50
        // still gets a row. The test stands before the group is compared, so a group holding
        // nothing but empty cards opens no document. Cards left out here stay in the register.
        if (c.Col.toDouble() == 0 && c.Sum.toDouble() == 0)
            continue;
        const TChartAccount* account = chart.ById(c.Acc);
        TDocGroup group{c.Url, c.Sclad, c.Mol, c.IFin, QString(), account && account->NoBalance};
        group.Key = GroupKey(group);
        if (group.Key != key) {
            // Does nothing for the first card, when no document is open yet.
            SaveDocument(doc);
            key = group.Key;
            npp = 0;
            doc = StartDocument(*this, QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),
                                QStringLiteral("((TYPEOPER_ = 'ВВОДОСТМАТ')or(DESCR_ ='Ввод остатков МЗ (00)'))"), group, date, false);
            if (!doc)
                return false;
            // the credit account: the sub-account of 401.10 of the document's source of finance
            const QString source = c.IFin.isEmpty() ? QStringLiteral("СГ") : c.IFin;
            // Worked out once per document and used for all its rows, which is possible because
            // the source of finance is part of the group key. It stays 0 when account 401.10 is
            // missing.
            credit = 0;
            if (income) {
                QList<int> children = chart.Children(income->Id);
                // Sorted by id so that the choice does not depend on the order in the chart. With
                // sub-accounts 21, 34 and 40, where 34 and 40 have the source wanted, 34 is taken;
                // if none has it, 21 is the fallback.
                std::sort(children.begin(), children.end());
                for (const int id : children)
                    if (!credit && chart.ById(id)->IFin == source)
                        credit = id;
                if (!credit && !children.isEmpty())
                    credit = children.first();
            }
        }
        // As with the assets, the test comes before the insert: no gap in the row numbers, and the
        // card is not removed from the register.
        if (!materials.contains(c.Nom)) {
            Message(QStringLiteral("Не найден материал c ID=%1").arg(c.Nom));
            continue;
        }
        const TMaterial& m = materials[c.Nom];
        TDnDataSet* r = doc->Rows;
        r->Insert();
        // All fields of the row as one table. The row number is raised once, while the table is
        // built. Price and sum each go into two columns, and debit and credit sides share the
        // card's КБК but differ in КОСГУ, 340 and 180.
        const std::pair<const char*, cds::Value> values[] = {
            {"_NPP_", cds::Value(++npp)},   {"_CONNECT_", cds::Value(doc->ConnectId)}, {"_COL_", c.Col},
            {"_SUMEDSEB_", c.Price},        {"_SUMSEB_", c.Sum},                       {"_SUMED_", c.Price},
            {"_SUM_", c.Sum},               {"_IDACCBS_", cds::Value(c.Acc)},          {"_IDANL1BS_", cds::Value(c.Kbk)},
            {"_IDANL2BS_", cds::Value(kosgu340)}, {"_IDANL3BS_", cds::Value(c.Nom)},   {"_IDANL4BS_", cds::Value(movement)},
            {"_IDACCKS_", cds::Value(credit)}, {"_IDANL1KS_", cds::Value(c.Kbk)},      {"_IDANL2KS_", cds::Value(kosgu180)},
            {"_IDANL3KS_", cds::Value(detail000)}, {"_IDNOM_", cds::Value(c.Nom)},     {"_IDACC_", cds::Value(c.Acc)},
            {"_NOMNAME_", cds::Value(c.ShortDescr)}, {"_NNOMNAME_", cds::Value(c.ShortCode)}, {"_IDVNOM_", cds::Value(m.VidNom)},
            {"_IDEIZM_", cds::Value(m.Eizm)}, {"_IDKBK_", cds::Value(c.Kbk)}};
        for (const auto& [field, value] : values)
            r->SetFieldValue(QLatin1String(field), value);
        // The group's name is left unset when the card's group is not in the catalogue.
        if (materials.contains(c.Group))
            r->SetFieldValue(QStringLiteral("_GROUPNAME_"), cds::Value(materials[c.Group].Descr));
        PostRow(r);
        // From here on the card counts as moved into a document and will be deleted from the
        // register at the end.
        placed << c.Id;
    }
    // Saves the last document, which no change of group has closed; when no card qualified there
    // is none and the call does nothing.
    SaveDocument(doc);
    // The register loses only the cards that went into documents; a card left out keeps its balance.
    ShowState(QStringLiteral("[Удаление данных прошлых годов]"));
    // The same portions of 500 as for the assets, but here the cards themselves go along with
    // their movements. Both statements use one id list, so a card is never deleted without the
    // movements tied to it.
    for (qsizetype i = 0; i < placed.size(); i += 500) {
        const QString ids = IdList(placed.mid(i, 500));
        Replacement.RunStatement(QStringLiteral("DELETE FROM REGO0004 WHERE (CONNECT_ in (%1))").arg(ids));
        Replacement.RunStatement(QStringLiteral("DELETE FROM REG0004 WHERE (ID_ in (%1))").arg(ids));
    }
    EndStage(*this);
    return true;
}
