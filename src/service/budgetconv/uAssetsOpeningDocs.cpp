// The stage "Создание документов по вводу остатков ОС": the source of finance of every fixed-asset
// card brought in line with its account, then one acceptance document per group of cards (legal
// entity, source of finance, warehouse, person, on or off balance) with a row per card in the
// state of its last history row on or before the documents' date; written, not posted. The
// history before that date is deleted only for the cards that went into documents.

#include "service/budgetconv/uConvertPSBudjet.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"

#include <QDateTime>
#include <QHash>

#include <memory>

namespace uAssetsOpeningDocs {

// The kind of document created here; TDocument finds its journal, header and rows by it.
const QString kKind = QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС");

// The history fields a row takes from the card's state, in the order of the rows table.
const char* const kHistoryFields[] = {
    "CONDITION_", "DOCDATE0_", "DOCDATE1_", "DOCDATE2_", "DOCDATE3_", "DOCDATE4_", "DOCDATE5_", "DOCDATE6_", "DOCDATE7_", "DOCCODE0_",
    "DOCCODE1_",  "DOCCODE2_", "DOCCODE3_", "DOCCODE4_", "DOCCODE5_", "DOCCODE6_", "DOCCODE7_", "ECOL_",     "SUMSE_",    "SUMNUSE_",
    "SUMBS_",     "SUMNUBS_",  "SUMVS_",    "SUMNUVS_",  "SUMAM_",    "SUMNUAM_",  "SUMAMM_",   "SUMNUAMM_", "SUMOS_",    "SUMNUOS_",
    "SUMZS_",     "SUMSP_",    "SUMNUSP_",  "SUMNUKZ_",  "SUMNUKZKR_", "SUMNUKZM_", "SROKPI_",  "PRIZNOS_",  "ISNOAMOR_", "ISZALOG_",
    "NSROKPI_",   "ISNONAMOR_", "STNALIM_", "NSPECKF_"};

// Builds the key that GetFieldValue and SetFieldValue take, a column name with a leading
// underscore: "ECOL_" becomes "_ECOL_". Columns.FindByName is asked with the bare name, so the two
// forms must not be mixed.
QString Field(const char* name)
{
    return QLatin1Char('_') + QLatin1String(name);
}

// Walks the matching rows in ID_ order and keeps the first id, or the last one when last is true.
// With no matching row the result is 0, which the caller treats as "not found".
int IdOf(const QString& tableKey, const QString& condition, bool last = false)
{
    int id = 0;
    TConvertPSBudjet::ForEachRow(tableKey, condition, QStringLiteral("ID_"), [&](TDnDataSet& set) {
        if (!id || last)
            id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    });
    return id;
}

}  // namespace uAssetsOpeningDocs

using namespace uAssetsOpeningDocs;

// Works in passes: constants, cards and assets into memory, sources of finance corrected, history
// read, documents written, old history deleted. It returns false only when a document object comes
// up without its data sets or kind; a failed open, post or apply that is checked throws
// std::runtime_error instead. The source corrections are run before any document exists, and the
// deletion is reached only after the last document has been applied.
bool TConvertPSBudjet::CreateAssetsOpeningDocs()
{
    const QDate date = DocumentsDate;
    TChartRows chart;
    chart.Read(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    const QString kosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    const int kosgu310 = IdOf(kosgu, QStringLiteral("(CODE_ = '310')"));
    const int kosgu410 = IdOf(kosgu, QStringLiteral("(CODE_ = '410')"));
    const TChartAccount* zeroAccount = chart.ByCode(QStringLiteral("00"));
    const int account00 = zeroAccount ? zeroAccount->Id : 0;
    // the kinds of movement are rows of the enumerations under the kind's catalogue id
    TAppConsole* console = AppConsole();
    const int movementKind = console ? console->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА")) : 0;
    const int movement = IdOf(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                              QStringLiteral("(OWNER_ = %1) and (DESCR_ like '%ввод%остатков%')").arg(movementKind));
    // Missing constants are named before anything is written.
    const QList<std::pair<int, QString>> constants = {{kosgu310, QStringLiteral("КОСГУ 310")}, {kosgu410, QStringLiteral("КОСГУ 410")},
                                                      {account00, QStringLiteral("счет 00")}, {movement, QStringLiteral("вид движения \"ввод остатков\"")}};
    // A missing constant does not stop the run: its id stays 0 and goes into the rows as 0.
    for (const auto& [id, name] : constants)
        if (id == 0)
            Message(QStringLiteral("Не найден %1: поля документов, где он нужен, останутся пустыми").arg(name));
    Message(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    Message(QStringLiteral("Формирование документов ввода остатков ОС на ") + date.toString(QStringLiteral("dd.MM.yyyy")));

    // One card of the register. Id is what the history refers to in CONNECT_, while Nom and Group
    // are both looked up among the assets of СПРАВОЧНИК.ОС. IFin may be replaced by the check
    // below, and the grouping then uses the new value.
    struct TCard
    {
        int Id, Url, Sclad, Mol, Acc, Kbk, Nom, Group;
        QString IFin, ShortCode, ShortDescr;
    };
    QList<TCard> cards;
    // Cards in condition '5' are left out from the start, so they get no source check, no document
    // row and no deletion of history.
    ForEachRow(QStringLiteral("РЕГИСТР.ОС"), QStringLiteral("CONDITION_ <> '5'"), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        auto id = [&](const char* key) { return RefIdOf(set.GetFieldValue(Field(key))); };
        cards << TCard{id("ID_"), id("IDURL_"), id("IDSCLAD_"), id("IDMOL_"), id("IDACC_"), id("IDKBK_"), id("IDNOM_"), id("IDGROUP_"),
                       set.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed(), set.GetFieldValue(QStringLiteral("_SHOTCODE_")).toString().trimmed(),
                       set.GetFieldValue(QStringLiteral("_SHOTDESCR_")).toString().trimmed()};
    });
    // What the rows need from an asset's own record, loaded once for all cards. An Am of 0 means
    // that the asset has no depreciation account.
    struct TAsset
    {
        QString IFin, Descr;
        int Am, Zb, VidNom;
    };
    QHash<int, TAsset> assets;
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
    // The cards are taken by reference because the corrected source must be in memory before the
    // sort and the group key use it. A card whose account is not in the chart keeps its source.
    for (TCard& c : cards) {
        const TChartAccount* account = chart.ById(c.Acc);
        if (!account || account->IFin == c.IFin)
            continue;
        Message(label(c) + QStringLiteral(", Счет - ") + account->Code
                + (c.IFin.isEmpty() ? QStringLiteral(", пустой ИФ, новый ИФ - ") + account->IFin
                                    : QStringLiteral(", ИФ - ") + c.IFin + QStringLiteral(", НЕСООТВЕТСТВИЕ СЧЕТА И ИФ! ИФ ЗАМЕНЕН!")));
        c.IFin = account->IFin;
        Replacement.RunStatement(QStringLiteral("update REG0006 set IFIN_ = ? WHERE (ID_ = ?)"), {c.IFin, c.Id});
        // The asset's record follows the card's new source. The copy in memory is changed too, so
        // a second card of the same asset with the same new source runs no further update; if its
        // account has another source, the later card's value stays.
        if (assets.contains(c.Nom) && assets[c.Nom].IFin != c.IFin) {
            assets[c.Nom].IFin = c.IFin;
            Replacement.RunStatement(QStringLiteral("update SET0102 set IFIN_ = ? WHERE (ID_ = ?)"), {c.IFin, c.Nom});
        }
    }

    // The history, read once, the rows of each card in date order.
    TDnDataSet history(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    // The order matters: the rows of one card must come by date, and by id within a day, because
    // the code below looks at the first row of a card's list and takes the last suitable one as
    // its state.
    history.OrderColumns = QStringLiteral("CONNECT_,DOCDATE_,ID_");
    if (!history.IsReady || !history.Open())
        throw std::runtime_error("История ОС не открывается");
    // The sign carries the date test: a positive number is the id of a row on or before the
    // documents' date, a negative one the id of a later row. For a date of 01.01.2024, rows 11
    // (15.03.2022), 12 (01.01.2024) and 13 (02.02.2024) give {11, 12, -13}.
    QHash<int, QList<int>> historyRows;   // card -> record numbers... kept as row ids
    QHash<int, QHash<QString, cds::Value>> historyValues;
    history.First();
    while (history.Fetch()) {
        const int row = RefIdOf(history.GetFieldValue(QStringLiteral("_ID_")));
        const QDate when = history.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        // A later row is only marked, its values are not kept. A row without a valid date passes
        // as one on or before the date.
        if (when.isValid() && when > date) {
            historyRows[RefIdOf(history.GetFieldValue(QStringLiteral("_CONNECT_")))] << -row;   // later than the date
            continue;
        }
        historyRows[RefIdOf(history.GetFieldValue(QStringLiteral("_CONNECT_")))] << row;
        QHash<QString, cds::Value>& values = historyValues[row];
        // Fields that the history table does not have are skipped here, and the row then lacks
        // them as well.
        for (const char* f : kHistoryFields)
            if (history.Columns.FindByName(QLatin1String(f)))
                values.insert(QLatin1String(f), history.GetFieldValue(Field(f)));
        for (const char* f : {"IDACCZT_", "IDANL1ZT_", "IDANL2ZT_", "IDANL3ZT_", "IDANL4ZT_", "IDANL5ZT_"})
            values.insert(QLatin1String(f), history.GetFieldValue(Field(f)));
    }

    Message(QStringLiteral("Формирование документов"));
    ShowOperation(QString());
    // Brings cards with the same legal entity, source, warehouse and person next to each other,
    // since the loop below starts a new document whenever the key changes. The sort is stable, so
    // cards equal in these four stay in the order of their ids.
    std::stable_sort(cards.begin(), cards.end(), [](const TCard& a, const TCard& b) {
        return std::tie(a.Url, a.IFin, a.Sclad, a.Mol) < std::tie(b.Url, b.IFin, b.Sclad, b.Mol);
    });
    std::unique_ptr<TDocument> doc;
    QString key;
    int npp = 0;
    QList<int> placed;
    // Writes the current document and lets it go. The first call from the loop finds no document
    // and does nothing; the call after the loop writes the last one. A failed write throws, so the
    // history is not touched then.
    auto finish = [&] {
        if (doc && !doc->ApplyDocument(true))
            throw std::runtime_error("Документ ввода остатков ОС не записан");
        doc.reset();
    };
    int n = 0;
    for (const TCard& c : cards) {
        Gauge(int(cards.size()), ++n);
        ShowRecordCounter(n);
        ShowState(label(c));
        // the state of the card at the date: its last history row on or before it
        const QList<int> rows = historyRows.value(c.Id);
        // The list is in date order, so a negative first entry means that the card's history
        // begins after the date. A card with no history at all is not skipped: it goes on with
        // state 0 and gets a row without history values.
        if (!rows.isEmpty() && rows.first() < 0)
            continue;   // the asset did not yet exist
        // The last positive entry wins: {11, 12, -13} gives 12.
        int state = 0;
        for (const int r : rows)
            if (r > 0)
                state = r;
        const TChartAccount* account = chart.ById(c.Acc);
        // A card whose account is not found counts as on balance.
        const bool offBalance = account && account->NoBalance;
        // For legal entity 3, source СГ, warehouse 12 and person 45 on balance the key is
        // "3_СГ_12_45_BAL". It is also stored as the journal record's description.
        const QString cardKey = QStringLiteral("%1_%2_%3_%4_%5").arg(c.Url).arg(c.IFin).arg(c.Sclad).arg(c.Mol).arg(offBalance ? QStringLiteral("ZB") : QStringLiteral("BAL"));
        // The previous document has to be written before its object is replaced, and the row
        // numbers start again from 1.
        if (cardKey != key) {
            finish();
            key = cardKey;
            npp = 0;
            doc = std::make_unique<TDocument>(nullptr, kKind, 0, false, false);
            // Without these the document cannot be filled, so the stage ends here, before the
            // deletion of history.
            if (!doc->JournalRecord || !doc->Header || !doc->Rows || doc->KindId == 0) {
                Message(QStringLiteral("Ошибка при создании документа"));
                doc.reset();
                return false;
            }
            // The operation is searched among those of this document kind, by its type or by its
            // name, with a different pair for off-balance groups. The first match by id is used;
            // if there is none, both ids stay 0 and are written so.
            int operation = 0, operationAccount = 0;
            const QString kinds = offBalance ? QStringLiteral("((TYPEOPER_ = 'ПРИНЗБ')or(DESCR_ = 'Принятие на учет ОС (забаланс)'))")
                                             : QStringLiteral("((TYPEOPER_ = 'ОСТОСБАЛ')or(DESCR_ ='Ввод остатков ОС'))");
            ForEachRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("(OWNER_ = %1) and (ELEMENT_ = '1') and %2").arg(doc->KindId).arg(kinds),
                       QStringLiteral("ID_"), [&](TDnDataSet& set) {
                           if (!operation) {
                               operation = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
                               operationAccount = RefIdOf(set.GetFieldValue(QStringLiteral("_IDACCFKS_")));
                           }
                       });
            TDnDataSet* j = doc->JournalRecord;
            // Only the journal record gets СГ in place of an empty source; the card and the group
            // key keep the empty one.
            const QString source = c.IFin.isEmpty() ? QStringLiteral("СГ") : c.IFin;
            j->Insert();
            j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc->KindId));
            j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->KindJournalId));
            if (console)
                j->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(console->CurrentUserId()));
            j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
            j->SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(FormatTimeText(QTime::currentTime())));
            // the group's legal entity before the number: the number is the legal entity's own
            j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(c.Url));
            j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(ProposeDocNumber(doc.get())));
            j->PadFieldValue(QStringLiteral("_DOCNUM_"));
            j->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(QDate::currentDate()));
            j->SetFieldValue(QStringLiteral("_INPTIME_"), cds::Value(FormatTimeText(QTime::currentTime())));
            j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
            j->SetFieldValue(QStringLiteral("_IDACCOPER_"), cds::Value(operationAccount));
            j->SetFieldValue(QStringLiteral("_IDOSSCLAD_"), cds::Value(c.Sclad));
            j->SetFieldValue(QStringLiteral("_IDOSMOL_"), cds::Value(c.Mol));
            j->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(source));
            j->SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(key));
            // The record must be posted before its id is read, because that id ties the header and
            // the rows to it through CONNECT_.
            if (!j->Post())
                throw std::runtime_error("Документ ввода остатков ОС не записан");
            const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
            doc->ConnectId = id;
            // The numerator moves on only after the journal record is posted; a failed post throws
            // before this point.
            AdvanceDocNumerator(doc.get());
            doc->Header->Insert();
            doc->Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
            doc->Header->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(c.Sclad));
            doc->Header->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(c.Mol));
            doc->Header->Post();
            doc->Rows->ConnectId = id;
            const QString text = QStringLiteral("Документ №%1 от %2,%3")
                                     .arg(j->GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed(), date.toString(QStringLiteral("dd.MM.yyyy")), key);
            ShowOperation(text);
            Message(text);
        }
        // The card is not added to placed, so its history stays, and no row number is used up.
        if (!assets.contains(c.Nom)) {
            Message(QStringLiteral("Не найдено ОС c ID=%1").arg(c.Nom));
            continue;
        }
        const TAsset& asset = assets[c.Nom];
        TDnDataSet* r = doc->Rows;
        r->Insert();
        r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
        r->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(c.Id));
        // For state 0 this is an empty set, and the loop below then copies nothing.
        const QHash<QString, cds::Value> values = historyValues.value(state);
        // A field is copied only when the history had it and the rows table has a column of that
        // name.
        for (const char* f : kHistoryFields)
            if (values.contains(QLatin1String(f)) && r->Columns.FindByName(QLatin1String(f)))
                r->SetFieldValue(Field(f), values.value(QLatin1String(f)));
        // The accounts and analytics of the row come from the card and the constants found at the
        // start, not from the history. Where a constant was not found, 0 is written.
        r->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(c.Acc));
        r->SetFieldValue(QStringLiteral("_IDANL1BS_"), cds::Value(c.Kbk));
        r->SetFieldValue(QStringLiteral("_IDANL2BS_"), cds::Value(kosgu310));
        r->SetFieldValue(QStringLiteral("_IDANL3BS_"), cds::Value(c.Nom));
        r->SetFieldValue(QStringLiteral("_IDANL4BS_"), cds::Value(movement));
        r->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(account00));
        // Without a depreciation account the DS fields are left unset and the user is told, but
        // the row is still written.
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
        for (const char* f : {"IDACCZT_", "IDANL1ZT_", "IDANL2ZT_", "IDANL3ZT_", "IDANL4ZT_", "IDANL5ZT_"})
            if (values.contains(QLatin1String(f)))
                r->SetFieldValue(Field(f), values.value(QLatin1String(f)));
        // Quantity and sums go in twice: under their history names by the loop above, and here
        // under the rows table's general names, so _SUM_ repeats SUMBS_.
        r->SetFieldValue(QStringLiteral("_COL_"), values.value(QStringLiteral("ECOL_")));
        r->SetFieldValue(QStringLiteral("_SUM_"), values.value(QStringLiteral("SUMBS_")));
        r->SetFieldValue(QStringLiteral("_SUMED_"), values.value(QStringLiteral("SUMSE_")));
        r->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(c.Nom));
        r->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(c.Acc));
        r->SetFieldValue(QStringLiteral("_NOMNAME_"), cds::Value(c.ShortDescr));
        r->SetFieldValue(QStringLiteral("_NNOMNAME_"), cds::Value(c.ShortCode));
        r->SetFieldValue(QStringLiteral("_IDVNOM_"), cds::Value(asset.VidNom));
        r->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(c.Kbk));
        // The contains test comes first because operator[] would insert an empty asset for an
        // unknown id, and an insertion may move the entry that asset refers to.
        if (assets.contains(c.Group))
            r->SetFieldValue(QStringLiteral("_GROUPNAME_"), cds::Value(assets[c.Group].Descr));
        if (!r->Post())
            throw std::runtime_error("Строка документа ввода остатков ОС не записана");
        // Noted only after the row is posted: this list decides whose history is deleted.
        placed << c.Id;
        // A large document is sent in portions, each time more than 90 changes are waiting; what
        // remains at its end is left to finish().
        if (r->ChangeCount() > 90 && !r->ApplyUpdates(false))
            throw std::runtime_error("Строки документа ввода остатков ОС не записаны");
    }
    finish();
    // Only the history of the cards that went into documents goes; the others keep theirs.
    ShowState(QStringLiteral("[Удаление данных прошлых годов]"));
    // The ids go into the statement in lists of at most 500, so 1200 cards take three statements
    // with 500, 500 and 200 ids. Rows dated exactly on the documents' date stay, as the comparison
    // is strict. With no cards placed nothing is run.
    for (qsizetype i = 0; i < placed.size(); i += 500)
        Replacement.RunStatement(QStringLiteral("DELETE FROM REGO0006 WHERE (DOCDATE_ < ?) and (CONNECT_ in (%1))").arg(IdList(placed.mid(i, 500))),
                                 {date});
    Message(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    ShowState(QString());
    ShowOperation(QString());
    return true;
}
