// Fixed-asset posting, the state history of fixed-asset cards, and the balances and merging of
// stock cards: the members of TRegister that work on one card.

#include "engine/registers/uRegisterAssets.h"

#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "engine/registers/uRegisterContext.h"
#include "engine/registers/uRegisterValues.h"

using namespace uRegisterValues;

// Names are kept without the leading underscore that field access needs; Key() adds it.
// PostAssetRow uses this list both to add the row's amounts to a card and to replace the card's
// amounts with them, so a column added here takes part in both.
const QStringList& AssetValueColumns()
{
    static const QStringList columns{
        QStringLiteral("ECOL_"),    QStringLiteral("SUMSE_"),    QStringLiteral("SUMNUSE_"),   QStringLiteral("SUMBS_"),
        QStringLiteral("SUMNUBS_"), QStringLiteral("SUMVS_"),    QStringLiteral("SUMNUVS_"),   QStringLiteral("SUMAM_"),
        QStringLiteral("SUMNUAM_"), QStringLiteral("SUMAMM_"),   QStringLiteral("SUMNUAMM_"),  QStringLiteral("SUMOS_"),
        QStringLiteral("SUMNUOS_"), QStringLiteral("SUMSP_"),    QStringLiteral("SUMNUSP_"),   QStringLiteral("SUMNUKZ_"),
        QStringLiteral("SUMNUKZKR_"), QStringLiteral("SUMNUKZM_")};
    return columns;
}

// The state of an asset that is not an amount: condition, the eight date and code pairs 0 to 7,
// terms, flags, and two accounts with five analytics each. The list is built once. PostAssetRow
// copies a column only when both the document's rows and the card have it, so a name that one side
// lacks does no harm.
const QStringList& AssetAttributeColumns()
{
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("CONDITION_")};
        for (int i = 0; i <= 7; ++i)
            c << QStringLiteral("DOCDATE%1_").arg(i) << QStringLiteral("DOCCODE%1_").arg(i);
        c << QStringLiteral("SROKPI_") << QStringLiteral("PRIZNOS_") << QStringLiteral("ISNOAMOR_") << QStringLiteral("ISZALOG_")
          << QStringLiteral("NSROKPI_") << QStringLiteral("ISNONAMOR_") << QStringLiteral("IDVIDRASH_") << QStringLiteral("IDACCZT_");
        for (int i = 1; i <= 5; ++i)
            c << QStringLiteral("IDANL%1ZT_").arg(i);
        c << QStringLiteral("IDACCNZT_");
        for (int i = 1; i <= 5; ++i)
            c << QStringLiteral("IDANL%1NZT_").arg(i);
        c << QStringLiteral("STNALIM_") << QStringLiteral("NSPECKF_");
        return c;
    }();
    return columns;
}

namespace {

// RestoreCardState leaves these alone when the restored state has null in them. Otherwise a card
// without history would lose the item, legal entity and place by which PostAssetRow searches for
// it.
const QStringList kIdentifying{QStringLiteral("IDNOM_"), QStringLiteral("IDURL_"), QStringLiteral("IDSCLAD_"),
                               QStringLiteral("IDMOL_"), QStringLiteral("IDKBK_"), QStringLiteral("IFIN_")};
// Columns a card takes when it is made and that no state changes: an empty (null) state keeps them
// too, else a new card would lose its name and a partial card the mark it is found by.
const QStringList kMadeWith{QStringLiteral("IDGROUP_"),  QStringLiteral("SHOTDESCR_"), QStringLiteral("SHOTCODE_"),
                            QStringLiteral("ISPARTIAL_"), QStringLiteral("TYPENFA_"),  QStringLiteral("AMSPOSOB_"),
                            QStringLiteral("NAMSPOSOB_")};

// ID_ and CONNECT_ link records to each other, so copying them between a card and its history
// would break that link. IDACC_ stays out as well, so restoring or saving a state leaves the
// account on either side as it is.
bool NeverCopied(const QString& column)
{
    return column == QLatin1String("ID_") || column == QLatin1String("CONNECT_") || column == QLatin1String("IDACC_");
}

// Column lists and structure records hold bare names ("SUMBS_"), while fields are read and written
// under the prefixed name ("_SUMBS_").
QString Key(const QString& column)
{
    return QLatin1Char('_') + column;
}

void SetNum(TDnDataSet* set, const QString& column, double value)
{
    set->SetFieldValue(Key(column), cds::Value(value));
}

// Whether a history record (date, time, id) lies at or before the moment.
bool AtOrBefore(const QDate& d, const QString& t, const QDate& date, const QString& time)
{
    // A record without a date counts as older than any moment, so it can serve as the state when
    // no dated record qualifies.
    if (!d.isValid())
        return true;
    if (d < date)
        return true;
    if (d > date)
        return false;
    // An empty time takes in the whole day. Otherwise times are compared as text, which follows
    // the clock only when they have the same fixed-width form: "09:30" comes before "10:00".
    return time.isEmpty() || t <= time;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fixed assets

bool TRegister::PostAssetRow()
{
    // Posts one row in a fixed order: resolve the key, find or make the card, set it back to its
    // state at the document's moment, apply the row, write the movement from the changed card,
    // then bring the card to today's state and save it.
    TContext& x = *F;
    const QString kind = x.Doc.Kind;
    const bool accept = kind == QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС");
    const bool writeOff = kind == QStringLiteral("СПИСАНИЕ_ОС");
    const bool move = kind == QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС");
    // Read once at the start because the context flag is overwritten further down, before the
    // movement is written.
    const bool secondCall = x.SecondCall;
    // Only an acceptance brings in a supplier and contract. Zeros for the other kinds keep the
    // card's existing pair from being overwritten below.
    x.Supplier = accept ? RefIdOf(x.H(QStringLiteral("_IDKAG_"))) : 0;
    x.Contract = accept ? RefIdOf(x.H(QStringLiteral("_IDDOG_"))) : 0;
    x.LegalEntity = RefIdOf(x.J(QStringLiteral("_IDURL_")));
    x.Item = RefIdOf(x.R(QStringLiteral("_IDNOM_")));
    x.Account = RefIdOf(x.R(QStringLiteral("_IDACCBS_")));
    // The second pass works on the row's other account when it is filled, and stays on the first
    // one when it is empty.
    if (x.SecondPass())
        if (const int ks = RefIdOf(x.R(QStringLiteral("_IDACCKS_"))))
            x.Account = ks;
    ResolveBudgetKeys();
    // Place and destination.
    int destWarehouse = 0, destPerson = 0;
    // Depreciation, correction and revaluation state the place in each row; the other kinds state
    // it once in the header. The destinations stay 0 for these three.
    if (kind == QStringLiteral("АМОРТИЗАЦИЯ_ОС") || kind == QStringLiteral("КОРРЕКТИРОВКА_ОС") || kind == QStringLiteral("ПЕРЕОЦЕНКА_ОС")) {
        x.Warehouse = RefIdOf(x.R(QStringLiteral("_IDSCLAD_")));
        x.Person = RefIdOf(x.R(QStringLiteral("_IDMOL_")));
    } else {
        x.Warehouse = RefIdOf(x.H(QStringLiteral("_IDSCLAD_")));
        x.Person = RefIdOf(x.H(QStringLiteral("_IDMOL_")));
        destWarehouse = RefIdOf(x.H(QStringLiteral("_IDNASCLAD_")));
        destPerson = RefIdOf(x.H(QStringLiteral("_IDNAMOL_")));
        // In the second pass the destination becomes the place of the card. Warehouse and person
        // are replaced independently, so a document that names only a new person keeps the
        // warehouse.
        if (x.SecondPass()) {
            if (destWarehouse)
                x.Warehouse = destWarehouse;
            if (destPerson)
                x.Person = destPerson;
        }
    }
    // A card picked in the row counts only for a first call on the credit side; the second call
    // has to find or make a card of its own by key.
    x.ChosenCard = (x.Credit && !secondCall) ? RefIdOf(x.R(QStringLiteral("_IDREG_"))) : 0;
    const QString book = QStringLiteral("СПРАВОЧНИК.ОС");
    if (!CheckRowKey(QStringLiteral("основное средство"), QStringLiteral("подразделение")))
        return false;
    // Either flag on the item splits its cards by warehouse and person. Without them one card
    // serves the item in every place, and the place is left out of the search below.
    const bool perPlace = RefFlagOf(Services->BookValue(book, x.Item, QStringLiteral("_ISCOLUT_")))
                          || RefFlagOf(Services->BookValue(book, x.Item, QStringLiteral("_ISSUMUT_")));
    // Outside a transfer, the part taken from a card goes to a separate card marked ISPARTIAL_ =
    // '1', so that it does not mix with what remains.
    const bool partialCard = secondCall && !x.Transfer;
    TDnDataSet* c = MainDataSet;
    bool found = false;
    if (x.ChosenCard) {
        if (!SelectCard(x.ChosenCard))
            return Fail(QStringLiteral("не прочитаны карточки регистра"));
        // The chosen card is taken only if its item, legal entity, account and budget key still
        // agree with the row. If any differs, the search by key below decides instead.
        found = c->RecordCount() > 0 && IntOf(c, "_IDNOM_") == x.Item && IntOf(c, "_IDURL_") == x.LegalEntity
                && IntOf(c, "_IDACC_") == x.Account && IntOf(c, "_IDKBK_") == x.Kbk;
    }
    if (!found) {
        QStringList parts{c->IdTerm(QStringLiteral("IDNOM_"), x.Item), c->IdTerm(QStringLiteral("IDURL_"), x.LegalEntity)};
        if (perPlace)
            parts << c->IdTerm(QStringLiteral("IDSCLAD_"), x.Warehouse) << c->IdTerm(QStringLiteral("IDMOL_"), x.Person);
        parts << c->IdTerm(QStringLiteral("IDACC_"), x.Account);
        // An empty budget key or source of finance adds no condition, so the search then matches
        // cards with any value there.
        if (x.Kbk)
            parts << c->IdTerm(QStringLiteral("IDKBK_"), x.Kbk);
        if (!x.IFin.isEmpty())
            parts << QStringLiteral("(IFIN_=") + SqlText::Quote(x.IFin) + QLatin1Char(')');
        // A null mark counts as an ordinary card, so cards saved without the mark are still found.
        parts << (partialCard ? QStringLiteral("(ISPARTIAL_='1')") : QStringLiteral("((ISPARTIAL_='0') or (ISPARTIAL_ is null))"));
        if (!SelectCards(parts.join(QStringLiteral(" and "))))
            return Fail(QStringLiteral("не прочитаны карточки регистра"));
        found = c->RecordCount() > 0;
        if (found)
            c->First();
    }
    // A new card takes its type and both depreciation methods from the asset's book entry, plus
    // the partial mark. All four are in kMadeWith, so the restore that follows, which finds no
    // history for a new card, does not clear them.
    if (!found) {
        if (!InsertCard(book))
            return false;
        for (const char* col : {"_TYPENFA_", "_AMSPOSOB_", "_NAMSPOSOB_"})
            c->SetFieldValue(QString::fromLatin1(col), Services->BookValue(book, x.Item, QString::fromLatin1(col)));
        c->SetFieldValue(QStringLiteral("_ISPARTIAL_"), cds::Value(partialCard ? QStringLiteral("1") : QStringLiteral("0")));
        if (!c->Post() || !SaveCards())
            return Fail(QStringLiteral("карточка регистра не записана"));
    }
    // The card at the document's moment.
    RestoreCardState(ValueDate(x.J(QStringLiteral("_DOCDATE_"))), x.J(QStringLiteral("_DOCTIME_")).toString().trimmed(), false);
    c->Edit();
    // Both fields are written when either is known, so a supplier without a contract sets the
    // contract to 0 rather than leaving the previous one beside a new supplier.
    if (x.Supplier || x.Contract) {
        c->SetFieldValue(QStringLiteral("_IDKAGIN_"), cds::Value(x.Supplier));
        c->SetFieldValue(QStringLiteral("_IDDOGIN_"), cds::Value(x.Contract));
    }
    const double rowCol = ValueNum(x.R(QStringLiteral("_COL_")));
    // A write-off or move is partial when the row's quantity differs from the card's: 4 of 10, for
    // example. With quantity 0 in the row the cost decides: a row of 400 against a card of 1000 is
    // partial, while 1000 against 1000 takes the whole card. The second call is never partial.
    const bool partial = !secondCall && (writeOff || move)
                         && (rowCol != NumOf(c, "_ECOL_") || (rowCol == 0 && ValueNum(x.R(QStringLiteral("_SUMBS_"))) != NumOf(c, "_SUMBS_")));
    // An acceptance adds to the card when the card already holds a quantity or cost and has a date
    // in DOCDATE0_ or DOCDATE1_. An empty or undated card is filled from the row instead.
    const bool adding = accept && (NumOf(c, "_ECOL_") != 0 || NumOf(c, "_SUMBS_") != 0)
                        && (DateOf(c, "_DOCDATE0_").isValid() || DateOf(c, "_DOCDATE1_").isValid());
    // These amounts shrink with the part taken. The unit costs SUMSE_ and SUMNUSE_ are absent
    // because they do not depend on the quantity, and SUMOS_ and SUMNUOS_ because they are derived
    // afterwards.
    static const QStringList scaled{QStringLiteral("SUMBS_"),  QStringLiteral("SUMNUBS_"),  QStringLiteral("SUMVS_"),
                                    QStringLiteral("SUMNUVS_"), QStringLiteral("SUMAM_"),   QStringLiteral("SUMNUAM_"),
                                    QStringLiteral("SUMAMM_"), QStringLiteral("SUMNUAMM_"), QStringLiteral("SUMSP_"),
                                    QStringLiteral("SUMNUSP_")};
    if (partial) {
        if (rowCol != 0) {
            // The card keeps the share that remains. With quantity 10 and a row of 4 the ratio is
            // 0.6, so the quantity becomes 6 and a SUMBS_ of 1000 becomes 600. A card quantity of
            // 0 gives ratio 0 instead of a division by zero.
            const double qty = NumOf(c, "_ECOL_");
            const double ratio = qty == 0 ? 0.0 : (qty - rowCol) / qty;
            SetNum(c, QStringLiteral("ECOL_"), R4(qty - rowCol));
            for (const QString& col : scaled)
                SetNum(c, col, R2(NumOf(c, Key(col)) * ratio));
        } else {
            // Without a row quantity the row's own amounts are subtracted and the card's quantity
            // stays: 1000 less 400 leaves 600. SUMSP_ and SUMNUSP_ are held at 0 or above.
            for (const QString& col : scaled) {
                double v = R2(NumOf(c, Key(col)) - ValueNum(x.R(Key(col))));
                if ((col == QLatin1String("SUMSP_") || col == QLatin1String("SUMNUSP_")) && v < 0)
                    v = 0;
                SetNum(c, col, v);
            }
        }
        // Must follow the reductions above, since it uses the reduced amounts: 600 less 180 less 0
        // gives 420. The tax figure also subtracts SUMNUKZ_, which the reductions leave unchanged.
        SetNum(c, QStringLiteral("SUMOS_"), R2(NumOf(c, "_SUMBS_") - NumOf(c, "_SUMAM_") - NumOf(c, "_SUMSP_")));
        SetNum(c, QStringLiteral("SUMNUOS_"),
               R2(NumOf(c, "_SUMNUBS_") - NumOf(c, "_SUMNUAM_") - NumOf(c, "_SUMNUSP_") - NumOf(c, "_SUMNUKZ_")));
    } else {
        // A move of the whole asset keeps the same card and only changes its place. A destination
        // of 0 leaves that part of the place as it was.
        if (move && !x.SecondPass() && !secondCall) {
            if (destWarehouse)
                c->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(destWarehouse));
            if (destPerson)
                c->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(destPerson));
        }
        if (accept) {
            c->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(x.Warehouse));
            c->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(x.Person));
        }
        // When an acceptance adds to a card in use, the card's dates, terms and accounts stay; in
        // the other cases the row's attributes replace them.
        if (!adding)
            for (const QString& col : AssetAttributeColumns())
                if (HasColumn(x.Doc.Rows, col) && HasColumn(c, col))
                    c->SetFieldValue(Key(col), x.R(Key(col)), true);
        // Has to come after the attribute copy, which may just have written the row's own
        // condition into the same column.
        if (!adding && partialCard && writeOff)
            c->SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("5")));
        if (secondCall || adding) {
            // The second call and an adding acceptance accumulate on the card. Quantity and cost
            // are written first because the averages below are read from the new totals: 2 pieces
            // at 1000 in all plus 3 at 2000 make 5 and 3000, so SUMSE_ becomes 600.
            const double qtyBefore = NumOf(c, "_ECOL_");
            SetNum(c, QStringLiteral("ECOL_"), R4(qtyBefore + ValueNum(x.R(QStringLiteral("_ECOL_")))));
            SetNum(c, QStringLiteral("SUMBS_"), R2(NumOf(c, "_SUMBS_") + ValueNum(x.R(QStringLiteral("_SUMBS_")))));
            SetNum(c, QStringLiteral("SUMNUBS_"), R2(NumOf(c, "_SUMNUBS_") + ValueNum(x.R(QStringLiteral("_SUMNUBS_")))));
            const double qty = NumOf(c, "_ECOL_");
            // An average makes sense only when the card already held pieces. In the remaining
            // cases the unit costs come straight from the row.
            if (adding && qtyBefore != 0 && qty != 0) {
                SetNum(c, QStringLiteral("SUMSE_"), R2(NumOf(c, "_SUMBS_") / qty));
                SetNum(c, QStringLiteral("SUMNUSE_"), R2(NumOf(c, "_SUMNUBS_") / qty));
            } else {
                SetNum(c, QStringLiteral("SUMSE_"), ValueNum(x.R(QStringLiteral("_SUMSE_"))));
                SetNum(c, QStringLiteral("SUMNUSE_"), ValueNum(x.R(QStringLiteral("_SUMNUSE_"))));
            }
            for (const QString& col : AssetValueColumns()) {
                // These five are already final; adding the row to them again would count it twice.
                if (col == QLatin1String("ECOL_") || col == QLatin1String("SUMBS_") || col == QLatin1String("SUMNUBS_")
                    || col == QLatin1String("SUMSE_") || col == QLatin1String("SUMNUSE_"))
                    continue;
                if (HasColumn(c, col))
                    SetNum(c, col, R2(NumOf(c, Key(col)) + ValueNum(x.R(Key(col)))));
            }
        } else {
            // For a whole movement the row states the resulting amounts, so they replace the
            // card's instead of being added to them.
            for (const QString& col : AssetValueColumns())
                if (HasColumn(c, col))
                    SetNum(c, col, ValueNum(x.R(Key(col))));
        }
    }
    // Kind of movement of non-financial assets.
    if (writeOff || (accept && x.R(QStringLiteral("_CONDITION_")).toString().trimmed() == QLatin1String("7"))) {
        // The value sits in whichever of the five analytics of the row's account has this kind.
        // Slot 0 means the account has no such analytics, and the card then gets 0. A write-off
        // reads the row's analytics in that slot; an acceptance with condition 7 looks the value
        // up by its name.
        const int enumId = Services->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА"));
        const int slot = Services->AccountSubcontoSlot(RefIdOf(x.R(QStringLiteral("_IDACCBS_"))), enumId);
        int value = 0;
        if (slot)
            value = writeOff ? RefIdOf(x.R(QStringLiteral("_IDANL%1BS_").arg(slot)))
                             : Services->BookIdByValue(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("_DESCR_"),
                                                       cds::Value(QStringLiteral("Списано при вводе в эксплуатацию")));
        // A write-off whose operation type is "ЧАСТИЧНО" gets 0 even when the row's analytics are
        // filled.
        if (writeOff && Services->BookValue(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), RefIdOf(x.J(QStringLiteral("_IDHOPER_"))),
                                            QStringLiteral("_TYPEOPER_"))
                                .toString()
                                .trimmed()
                            == QStringLiteral("ЧАСТИЧНО"))
            value = 0;
        c->SetFieldValue(QStringLiteral("_IDVDNFA_"), cds::Value(value));
    }
    // The card must be posted before WriteAssetMovement, which copies the card's current values
    // into the movement.
    if (!c->Post())
        return Fail(QStringLiteral("карточка регистра не записана"));
    // Raised when only part of the card was taken. A call made with the flag raised records the
    // part taken on its own card, and since such a call cannot be partial itself, it lowers the
    // flag again.
    x.SecondCall = partial;
    if (!WriteAssetMovement())
        return false;
    // The card was set to the document's moment, which may lie before movements already posted.
    // Restoring it to today makes the latest state current again, not the one this document left;
    // the empty time takes in all of today.
    RestoreCardState(QDate::currentDate(), QString(), false);
    return SaveCards();
}

bool TRegister::WriteAssetMovement()
{
    // The movement is a full copy of the card after the row was applied, joined with the
    // document's details. That copy is what later restores read, so the card must already hold its
    // final values.
    TContext& x = *F;
    TDnDataSet* m = Movements;
    TDnDataSet* c = MainDataSet;
    if (!m->Insert())
        return Fail(QStringLiteral("движение не добавлено"));
    // The card's columns first; the movement's own columns below win over any of the same name.
    const TColumnFields& card = F->ColumnsOf(c);
    const TColumnFields& movement = F->ColumnsOf(m);
    // Unlike NeverCopied, this lets IDACC_ through, so the movement records the account of the
    // card. Columns that the movement table lacks are skipped.
    for (const TStructureTableCollectionItem& col : c->Columns)
        if (col.Field_Name != QLatin1String("ID_") && col.Field_Name != QLatin1String("CONNECT_") && movement.Has(col.Field_Name))
            m->SetFieldValue(Key(col.Field_Name), card.Value(col.Field_Name), true);
    // Ties the movement to its card; restores and balance calculations select records by this
    // column.
    m->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(IntOf(c, "_ID_")));
    m->SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(x.DocId));
    m->SetFieldValue(QStringLiteral("_IDDOCITEM_"), cds::Value(RefIdOf(x.R(QStringLiteral("_ID_")))));
    m->SetFieldValue(QStringLiteral("_DOCDATE_"), x.J(QStringLiteral("_DOCDATE_")));
    m->SetFieldValue(QStringLiteral("_DOCTIME_"), x.J(QStringLiteral("_DOCTIME_")), true);
    m->SetFieldValue(QStringLiteral("_DOCNUM_"), x.J(QStringLiteral("_DOCNUM_")), true);
    m->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(RefIdOf(x.J(QStringLiteral("_IDHOPER_")))));
    m->SetFieldValue(QStringLiteral("_IDNASCLAD_"), cds::Value(RefIdOf(x.H(QStringLiteral("_IDNASCLAD_")))));
    m->SetFieldValue(QStringLiteral("_IDNAMOL_"), cds::Value(RefIdOf(x.H(QStringLiteral("_IDNAMOL_")))));
    m->SetFieldValue(QStringLiteral("_ISVNPER_"), cds::Value(x.Transfer ? QStringLiteral("1") : QStringLiteral("0")));
    m->SetFieldValue(QStringLiteral("_IDVNRASH_"), cds::Value(x.SourceMovementId));
    // In the second pass the text of the place stands where the counterparty's name would be.
    m->SetFieldValue(QStringLiteral("_KAGNAME_"), cds::Value(x.SecondPass() ? x.ScladText : x.KagName), true);
    m->SetFieldValue(QStringLiteral("_CONDDESCR_"), cds::Value(AssetStateText(TextOf(c, "_CONDITION_"))), true);
    if (x.Doc.Kind == QStringLiteral("ПЕРЕОЦЕНКА_ОС")) {
        m->SetFieldValue(QStringLiteral("_MARKER_"), x.H(QStringLiteral("_IS2003_")));
        m->SetFieldValue(QStringLiteral("_KOEFF1_"), x.R(QStringLiteral("_KOEFFP_")));
        m->SetFieldValue(QStringLiteral("_KOEFF2_"), x.R(QStringLiteral("_KOEFFPP_")));
    }
    // The updates are applied at once rather than left pending, because PostAssetRow goes on to
    // restore the card from history it opens anew.
    if (!m->Post() || !m->ApplyUpdates(false))
        return Fail(QStringLiteral("движение не записано"));
    x.LastMovementId = IntOf(m, "_ID_");
    return true;
}

// ---------------------------------------------------------------------------------------------
// State history

void TRegister::RestoreCardState(const QDate& date, const QString& time, bool fromOpenHistory)
{
    // Sets the current card to the state of its last history record at or before the moment, or to
    // an empty state when there is none. By default History is reopened for this card alone. With
    // fromOpenHistory the caller's open set is used as it is, which suits restoring many cards in
    // a row. The card is only posted here; saving it is left to the caller.
    TDnDataSet* c = MainDataSet;
    const int card = IntOf(c, "_ID_");
    TDnDataSet* source = History;
    if (!fromOpenHistory && History) {
        History->ConnectId = -1;
        History->AddCondition(History->IdTerm(QStringLiteral("CONNECT_"), card), true);
        History->Open();
    }
    // The last record of the card at or before the moment, by date, time and id. An open history
    // over all cards is indexed by card, date, time and id once, and each restore looks up its
    // card's records by key instead of walking every record of every card.
    bool found = false;
    if (source && source->ctClientDataSet1->Active()) {
        cds::ClientDataSet* h = source->ctClientDataSet1;
        static const QString kHistoryOrder = QStringLiteral("CONNECT_;DOCDATE_;DOCTIME_;ID_");
        bool any = true;
        if (fromOpenHistory) {
            // The index is set only when it differs, so a run over many cards sorts the history
            // once.
            if (h->IndexFieldNames().compare(kHistoryOrder, Qt::CaseInsensitive) != 0)
                h->SetIndexFieldNames(kHistoryOrder);
            // Only the first field of the index is given, which places the cursor on the card's
            // earliest record.
            any = h->FindKey({cds::Value(card)});
        } else {
            h->First();
        }
        int bestId = 0, bestRow = 0;
        QDate bestDate;
        QString bestTime;
        for (; any && !h->Eof(); h->Next()) {
            if (IntOf(source, "_CONNECT_") != card) {
                // The index keeps a card's records together, so the first foreign one ends the
                // search. Without that index the records may be mixed and the scan has to go on.
                if (fromOpenHistory)
                    break;   // past the card's records
                continue;
            }
            const QDate d = DateOf(source, "_DOCDATE_");
            const QString t = TextOf(source, "_DOCTIME_");
            if (!AtOrBefore(d, t, date, time))
                continue;
            const int id = IntOf(source, "_ID_");
            // Later date wins, then later time, then higher id: of two records with the same date
            // and time and ids 17 and 21, 21 is taken. Record numbers start at 1, so a bestRow of
            // 0 means nothing has been chosen yet.
            if (bestRow == 0 || d > bestDate || (d == bestDate && (t > bestTime || (t == bestTime && id > bestId)))) {
                bestRow = h->RecNo();
                bestDate = d;
                bestTime = t;
                bestId = id;
            }
        }
        if (bestRow > 0) {
            // The loop has moved past the chosen record, so the cursor must return to it before
            // its columns are read.
            h->SetRecNo(bestRow);
            found = true;
        }
    }
    // The empty set serves only to tell which columns belong to a state; with found false every
    // value is taken as null.
    if (!found)
        source = EmptyHistory;
    c->Edit();
    const TColumnFields& from = F->ColumnsOf(source);
    const TColumnFields& to = F->ColumnsOf(c);
    for (const TStructureTableCollectionItem& col : c->Columns) {
        if (NeverCopied(col.Field_Name) || !from.Has(col.Field_Name))
            continue;
        // A null clears an ordinary column but not an identifying one or one set when the card was
        // made. Character columns are cleared to an empty string instead of null.
        cds::Value v = found ? from.Value(col.Field_Name) : cds::Value();
        if (v.isNull() && (kIdentifying.contains(col.Field_Name) || kMadeWith.contains(col.Field_Name)))
            continue;
        if (v.isNull() && col.Field_Type == QLatin1String("C"))
            v = cds::Value(QString());
        // Only changed columns are written. Nullness is compared separately, so a change between
        // null and an empty value is written even if the two compare as equal.
        const cds::Value old = to.Value(col.Field_Name);
        if (old != v || (old.isNull() != v.isNull()))
            c->SetFieldValue(Key(col.Field_Name), v, true);
    }
    c->Post();
}

// Writes the card's current state into History under the given moment, overwriting a record that
// already stands there instead of adding a second one. The record is posted to the data set but
// its updates are not applied here.
void TRegister::SaveCardState(const QDate& date, const QString& time, bool useFindKey)
{
    TDnDataSet* c = MainDataSet;
    TDnDataSet* h = History;
    if (!h)
        return;
    const int card = IntOf(c, "_ID_");
    bool found = false;
    if (useFindKey) {
        // Needs History indexed by card, date and time in that order. An empty time is searched
        // for as null.
        found = h->FindKey({cds::Value(card), cds::Value(date), time.isEmpty() ? cds::Value() : cds::Value(time)}, true);
    } else {
        cds::ClientDataSet* cl = h->ctClientDataSet1;
        // Only date and time are compared here, so without useFindKey History must hold the
        // records of this card alone.
        for (cl->First(); !cl->Eof(); cl->Next())
            if (DateOf(h, "_DOCDATE_") == date && TextOf(h, "_DOCTIME_") == time.trimmed()) {
                found = true;
                break;
            }
    }
    if (found)
        h->Edit();
    else
        h->Insert();
    for (const TStructureTableCollectionItem& col : c->Columns)
        if (!NeverCopied(col.Field_Name) && HasColumn(h, col.Field_Name))
            h->SetFieldValue(Key(col.Field_Name), Field(c, col.Field_Name), true);
    h->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(card));
    h->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    h->SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(time), true);
    h->SetFieldValue(QStringLiteral("_CONDDESCR_"), cds::Value(AssetStateText(TextOf(c, "_CONDITION_"))), true);
    h->Post();
}

// ---------------------------------------------------------------------------------------------
// Balances and merging of stock cards

bool TRegister::FindCardMovements(bool locate)
{
    // With locate, the cursor moves to the card's record inside the set already open. Without it,
    // Movements is reopened with this card's records only and placed on the first. The result
    // tells whether the card has movements.
    if (!Movements)
        return false;
    const int card = IntOf(MainDataSet, "_ID_");
    if (locate)
        return Movements->LocateRecord(QStringLiteral("_CONNECT_"), cds::Value(QString::number(card)), true, cds::LocateDefault);
    Movements->ConnectId = -1;
    Movements->AddCondition(Movements->IdTerm(QStringLiteral("CONNECT_"), card), true);
    if (!Movements->Open())
        return false;
    Movements->ctClientDataSet1->First();
    return Movements->RecordCount() > 0;
}

namespace {
// Running balance of a card. The factor s is +1 to apply a movement and -1 to undo it, so the same
// code moves a balance forward or back in time: from 10, applying a withdrawal of 4 gives 6, and
// undoing a receipt of 5 gives 5.
struct TRoll
{
    double Qty = 0, WrittenOff = 0, Cost = 0, TaxCost = 0, Pr = 0, Vr = 0;
    void Apply(TDnDataSet* m, double s, bool quantityAndSums)
    {
        // SUMAM_ is added with the same sign for receipts and withdrawals, and also when quantity
        // and sums are left out.
        WrittenOff = R2(WrittenOff + s * NumOf(m, "_SUMAM_"));
        if (quantityAndSums) {
            if (TakesFromCard(m)) {
                Qty -= s * NumOf(m, "_CREDCOL_");
                Cost -= s * NumOf(m, "_SUMSEB_");
                TaxCost -= s * NumOf(m, "_SNUSEB_");
                Pr -= s * NumOf(m, "_SUMPR_");
                Vr -= s * NumOf(m, "_SUMVR_");
            } else {
                Qty += s * NumOf(m, "_DEBCOL_");
                Cost += s * NumOf(m, "_SUMSEB_");
                TaxCost += s * NumOf(m, "_SNUSEB_");
                Pr += s * NumOf(m, "_SUMPR_");
                Vr += s * NumOf(m, "_SUMVR_");
            }
        }
        // Rounding after each movement keeps binary fractions from building up over a long series.
        Round();
    }
    void Round()
    {
        Qty = R4(Qty);
        Cost = R2(Cost);
        TaxCost = R2(TaxCost);
        Pr = R2(Pr);
        Vr = R2(Vr);
        WrittenOff = R2(WrittenOff);
    }
};

// Writes the roll into the card's begin ("B") or end ("E") columns when any differs; whether it wrote.
bool WriteRoll(TDnDataSet* c, const QString& side, const TRoll& roll, bool recompute, bool goods)
{
    // A recomputed unit cost is the cost over the quantity, 100 / 3 giving 33.333333, or 0 for an
    // empty balance. With the other methods the card's begin unit cost is carried to whichever
    // side is written.
    const double unit = recompute ? (roll.Qty == 0 ? 0.0 : R6(roll.Cost / roll.Qty)) : R6(NumOf(c, "_BSUMEDSEB_"));
    const double taxUnit = recompute ? (roll.Qty == 0 ? 0.0 : R6(roll.TaxCost / roll.Qty)) : R6(NumOf(c, "_BSNUEDSEB_"));
    const std::pair<QString, double> values[] = {{side + QStringLiteral("COL_"), roll.Qty},
                                                 {side + QStringLiteral("SUMAM_"), roll.WrittenOff},
                                                 {side + QStringLiteral("SUMSEB_"), roll.Cost},
                                                 {side + QStringLiteral("SUMEDSEB_"), unit},
                                                 {side + QStringLiteral("SNUSEB_"), roll.TaxCost},
                                                 {side + QStringLiteral("SNUEDSEB_"), taxUnit}};
    bool wrote = false;
    bool differs = false;
    for (const auto& [col, v] : values)
        differs = differs || !SameUnitCost(NumOf(c, Key(col)), v);
    // An unchanged card is not put into edit, so recalculating many cards marks only those that
    // differ.
    if (differs) {
        c->Edit();
        for (const auto& [col, v] : values)
            c->SetFieldValue(Key(col), cds::Value(v));
        c->Post();
        wrote = true;
    }
    if (goods && (!SameUnitCost(NumOf(c, Key(side + QStringLiteral("SUMPR_"))), roll.Pr)
                  || !SameUnitCost(NumOf(c, Key(side + QStringLiteral("SUMVR_"))), roll.Vr))) {
        c->Edit();
        c->SetFieldValue(Key(side + QStringLiteral("SUMPR_")), cds::Value(roll.Pr));
        c->SetFieldValue(Key(side + QStringLiteral("SUMVR_")), cds::Value(roll.Vr));
        c->Post();
        wrote = true;
    }
    return wrote;
}
}  // namespace

// Derives the card's balances at the asked dates from its begin balances, which on entry must be
// those at StartBalanceDate. When beginDate differs, the begin columns are overwritten, so a
// repeated call on the same card needs the original values back first, or it would count the
// movements twice. Returns whether anything was written to the card.
bool TRegister::CalcCardBalances(bool locate, bool excludeMonthCorrections, const QDate& beginDate, const QDate& endDate)
{
    TDnDataSet* c = MainDataSet;
    const QDate V = StartBalanceDate;
    const QDate B = beginDate;
    const QDate E = endDate;
    TRoll start;
    start.Qty = NumOf(c, "_BCOL_");
    start.WrittenOff = NumOf(c, "_BSUMAM_");
    start.Cost = NumOf(c, "_BSUMSEB_");
    start.TaxCost = NumOf(c, "_BSNUSEB_");
    start.Pr = NumOf(c, "_BSUMPR_");
    start.Vr = NumOf(c, "_BSUMVR_");
    const bool recompute = RecomputesUnitCost(Method(IntOf(c, "_IDURL_"), IntOf(c, "_IDNOM_")));
    bool wrote = false;
    // Begin unit costs.
    const double bUnit = recompute ? (start.Qty == 0 ? 0.0 : R6(start.Cost / start.Qty)) : R6(NumOf(c, "_BSUMEDSEB_"));
    const double bTaxUnit = recompute ? (start.Qty == 0 ? 0.0 : R6(start.TaxCost / start.Qty)) : R6(NumOf(c, "_BSNUEDSEB_"));
    if (!SameUnitCost(bUnit, NumOf(c, "_BSUMEDSEB_")) || !SameUnitCost(bTaxUnit, NumOf(c, "_BSNUEDSEB_"))) {
        c->Edit();
        c->SetFieldValue(QStringLiteral("_BSUMEDSEB_"), cds::Value(bUnit));
        c->SetFieldValue(QStringLiteral("_BSNUEDSEB_"), cds::Value(bTaxUnit));
        c->Post();
        wrote = true;
    }
    TRoll beginRoll = start, endRoll = start;
    const bool withBegin = B.isValid() && B != V;
    // The balance at the end of the day before StartBalanceDate is the stated begin balance
    // itself, so no movement is applied to it.
    const bool endSkipped = E.isValid() && V.isValid() && E == V.addDays(-1);
    const int card = IntOf(c, "_ID_");
    auto walk = [&](TDnDataSet* m) {
        const QDate P = DateOf(m, "_DOCDATE_");
        if (withBegin && P.isValid() && V.isValid()) {
            // The begin balance stands before the movements of its own day. If the stated day is
            // 10, a begin on day 7 undoes days 7 to 9, and a begin on day 13 applies days 10 to
            // 12.
            if (B < V && B <= P && P < V)
                beginRoll.Apply(m, -1, true);
            else if (B > V && V <= P && P < B)
                beginRoll.Apply(m, +1, true);
        }
        if (!endSkipped && P.isValid()) {
            double s = 0;
            // The end balance includes its own day. With the stated day 10, an end on day 7 undoes
            // days 8 and 9, and an end on day 13 applies days 10 to 13. A missing date leaves that
            // side open.
            if (E.isValid() && V.isValid() && E < V && E < P && P < V)
                s = -1;
            else if ((!V.isValid() || P >= V) && (!E.isValid() || P <= E))
                s = +1;
            if (s != 0) {
                // When asked to, corrections dated in the month of the end date change only the
                // written-off sum, not the quantity or costs.
                const bool correctionOfMonth = excludeMonthCorrections && E.isValid()
                                               && TextOf(m, "_ISCORR_") == QLatin1String("1") && P.year() == E.year()
                                               && P.month() == E.month();
                endRoll.Apply(m, s, !correctionOfMonth);
            }
        }
    };
    if (Movements) {
        cds::ClientDataSet* mv = Movements->ctClientDataSet1;
        if (locate) {
            // The walk stops at the first record of another card, so Movements must keep each
            // card's records together.
            if (FindCardMovements(true))
                for (; !mv->Eof() && IntOf(Movements, "_CONNECT_") == card; mv->Next())
                    walk(Movements);
        } else {
            // No card is checked here: every record of Movements is applied, so the set must hold
            // this card's movements only, as FindCardMovements leaves it when not locating.
            for (mv->First(); !mv->Eof(); mv->Next())
                walk(Movements);
        }
    }
    endRoll.Round();
    // The call stands before the "or" so that it runs even when something was already written.
    wrote = WriteRoll(c, QStringLiteral("E"), endRoll, recompute, FGoods) || wrote;
    if (withBegin) {
        beginRoll.Round();
        wrote = WriteRoll(c, QStringLiteral("B"), beginRoll, recompute, FGoods) || wrote;
    }
    return wrote;
}

// Moves the current card's movements and begin balances to the target card. Every record in
// Movements is redirected, so the set must hold only the current card's. The target must stand
// directly before the current card in the set's order to receive the amounts, and a quantity of 0
// moves no amounts at all.
bool TRegister::MergeIntoCard(int targetId, double quantity, double cost, double taxCost, double writtenOffSum)
{
    if (Movements) {
        cds::ClientDataSet* mv = Movements->ctClientDataSet1;
        for (mv->First(); !mv->Eof(); mv->Next()) {
            Movements->Edit();
            Movements->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(targetId));
            Movements->Post();
        }
    }
    if (quantity != 0) {
        TDnDataSet* c = MainDataSet;
        cds::ClientDataSet* cl = c->ctClientDataSet1;
        const int current = IntOf(c, "_ID_");
        cl->Prior();
        // On the first record Prior stays where it is, so the neighbour's id is checked before
        // anything is added; a card is also never merged into itself.
        if (IntOf(c, "_ID_") == targetId && current != targetId) {
            c->Edit();
            // Only begin quantities and sums change here; the target's unit costs and end balances
            // come from CalcCardBalances.
            c->SetFieldValue(QStringLiteral("_BCOL_"), cds::Value(R4(NumOf(c, "_BCOL_") + quantity)));
            c->SetFieldValue(QStringLiteral("_BSUMAM_"), cds::Value(R2(NumOf(c, "_BSUMAM_") + writtenOffSum)));
            c->SetFieldValue(QStringLiteral("_BSUMSEB_"), cds::Value(R2(NumOf(c, "_BSUMSEB_") + cost)));
            c->SetFieldValue(QStringLiteral("_BSNUSEB_"), cds::Value(R2(NumOf(c, "_BSNUSEB_") + taxCost)));
            c->Post();
        }
        cl->Next();
        // Puts the cursor back on the card the caller was on, in case stepping forward did not
        // lead there.
        if (IntOf(c, "_ID_") != current)
            c->LocateRecord(QStringLiteral("_ID_"), cds::Value(current), true, cds::LocateDefault);
    }
    return true;
}
