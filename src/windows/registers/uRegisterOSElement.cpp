/*
 * Loads one fixed-asset card, shows it as of a date and writes it back together with a dated
 * history record. MainDataSet holds the card's row and Snapshot a second copy of it; comparing the
 * two tells whether there is a new state to record. LoadCardStateAtDate lays an older state over
 * the row, after which the caller has to copy the row with SyncCardSnapshot(true), or the
 * laid-over values would count as differences. Write goes through SaveCardHistory, the register
 * list and the card's own update in that order, then reads the snapshot again.
 */
#include "windows/registers/uRegisterOSElement.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/registers/uRegisterElement.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QTime>

namespace uRegisterOSElement {

// Data set values are addressed by the column name with an underscore in front, while FindField
// takes the bare name: the column ID_ is read as _ID_.
QString KeyOf(const cds::Field* f)
{
    return QLatin1Char('_') + f->FieldName();
}

// The stored columns of a set (calculated and looked-up ones are not the card's own).
QList<cds::Field*> DataFields(TDnDataSet* set)
{
    QList<cds::Field*> out;
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    for (int i = 0; i < rows->FieldCount(); ++i)
        if (rows->Fields(i)->Kind() == cds::FieldKind::Data)
            out << rows->Fields(i);
    return out;
}

// Runs the step on a set with its read-only state lifted and its change log off, so that what the
// step puts in is no change to write; both come back afterwards, also when the step throws.
template <typename F>
void Unlogged(TDnDataSet* set, F&& step)
{
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    const bool readOnly = rows->ReadOnly();
    const bool logged = rows->LogChanges();
    rows->SetReadOnly(false);
    if (readOnly)
        rows->SetLogChanges(false);
    try {
        // The step runs while the set is writable; the catch branch repeats the restoring lines
        // because the code after the try block is not reached on a throw.
        step();
    } catch (...) {
        if (readOnly)
            rows->SetLogChanges(logged);
        rows->SetReadOnly(readOnly);
        throw;
    }
    if (readOnly)
        rows->SetLogChanges(logged);
    rows->SetReadOnly(readOnly);
}

} // namespace uRegisterOSElement

using namespace uRegisterOSElement;

TRegisterOSElement::TRegisterOSElement(QObject* owner, const QString& tableKey, int cardId, bool gridLookups, bool allLookups)
    : TCustomAggregate(nullptr)
{
    OwnerRegister = qobject_cast<TRegister*>(owner);
    // The snapshot exists only when the card was opened, so every use of it has to allow for null.
    if (OpenRegisterCard(this, tableKey, cardId, gridLookups, allLookups, QStringLiteral("REGISTEROSELEMENT")))
        Snapshot = new TDnDataSet(this, tableKey, -1, gridLookups, allLookups);
}

TRegisterOSElement::~TRegisterOSElement()
{
    delete Snapshot;
    Snapshot = nullptr;
    delete MainDataSet;
    MainDataSet = nullptr;
}

bool TRegisterOSElement::ShowCard(int mode)
{
    Mode = mode;
    return ShowRegisterCard(this, OwnerRegister, mode, QStringLiteral("REGISTEROSELEMENT"), QStringLiteral("TRegisterOSElementForm"),
                            Caption);
}

void TRegisterOSElement::SyncCardSnapshot(bool copy)
{
    if (!Snapshot)
        return;
    if (!copy) {
        // The snapshot is narrowed to this card's id, so it holds the row as stored and not the
        // edited one.
        Snapshot->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(ConnectId), QStringLiteral("="), QStringLiteral("and"), true);
        return;
    }
    if (!Snapshot->ctClientDataSet1->Active() || Snapshot->ctClientDataSet1->IsEmpty())
        return;
    // Only columns that the snapshot also has are copied, and merging the log leaves the snapshot
    // without pending changes of its own.
    Snapshot->Edit();
    for (cds::Field* f : DataFields(MainDataSet))
        if (Snapshot->ctClientDataSet1->FindField(f->FieldName()))
            Snapshot->SetFieldValue(KeyOf(f), MainDataSet->GetFieldValue(KeyOf(f)), true);
    Snapshot->Post();
    Snapshot->ctClientDataSet1->MergeChangeLog();
}

bool TRegisterOSElement::LoadCardStateAtDate(const QDate& date)
{
    const QString registerKey = TableKey;
    TRegisterOSOb history(nullptr, false, false, ConnectId, registerKey);
    if (!history.Loaded)
        return false;
    TDnDataSet* h = history.MainDataSet;
    // The history is selected by CONNECT_, which holds the card's id in each state record, and by
    // a document date not after the asked one.
    h->ConnectId = -1;
    h->AddCondition(QStringLiteral("(CONNECT_=%1)").arg(ConnectId), true);
    h->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(date), QStringLiteral("<="));
    if (!h->Open())
        return false;
    // The last record by date, time and id; the storage's own order is not relied upon.
    cds::ClientDataSet* rows = h->ctClientDataSet1;
    // Record numbers start at 1, so a bestRow of 0 means that no record has been taken yet.
    int bestRow = 0, bestId = 0;
    QDate bestDate;
    QString bestTime;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QDate d = h->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        if (!d.isValid() || d > date)
            continue;
        const QString t = h->GetFieldValue(QStringLiteral("_DOCTIME_")).toString().trimmed();
        const int id = RefIdOf(h->GetFieldValue(QStringLiteral("_ID_")));
        // A later date wins, then a later time, then a higher id. Of two records of one day at
        // 10:15 with ids 7 and 9, the one with id 9 is taken. Times are compared as text, which
        // orders them only while they share one zero-padded format.
        if (bestRow == 0 || d > bestDate || (d == bestDate && (t > bestTime || (t == bestTime && id > bestId)))) {
            bestRow = rows->RecNo();
            bestDate = d;
            bestTime = t;
            bestId = id;
        }
    }
    // Before the first state record the card keeps what it has: taking an empty state would empty
    // the card's attributes on the next write.
    if (bestRow == 0)
        return false;
    rows->SetRecNo(bestRow);
    // These columns identify the card and its account; taking them from the history would turn the
    // row into another record.
    static const QStringList kept{QStringLiteral("ID_"), QStringLiteral("CONNECT_"), QStringLiteral("IDACC_")};
    QList<QPair<QString, cds::Value>> taken;
    for (cds::Field* f : DataFields(MainDataSet)) {
        const QString name = f->FieldName().toUpper();
        if (kept.contains(name) || !rows->FindField(f->FieldName()))
            continue;
        const cds::Value v = h->GetFieldValue(KeyOf(f));
        // A state record without a department or person does not clear the one the card has.
        if ((name == QLatin1String("IDSCLAD_") || name == QLatin1String("IDMOL_")) && RefIdOf(v) == 0)
            continue;
        // Only differing values are gathered, so a row that already matches the state is never put
        // into edit. The result is true in that case as well, since a state was found.
        if (MainDataSet->GetFieldValue(KeyOf(f)) != v)
            taken.append({KeyOf(f), v});
    }
    if (!taken.isEmpty())
        Unlogged(MainDataSet, [&] {
            MainDataSet->Edit();
            for (const auto& [key, v] : taken)
                MainDataSet->SetFieldValue(key, v, true);
            MainDataSet->Post();
        });
    return true;
}

bool TRegisterOSElement::DiffersFromSnapshot() const
{
    // Without a loaded snapshot the card counts as different, so the user is asked instead of the
    // state record being left out silently.
    if (!Snapshot || !Snapshot->ctClientDataSet1->Active() || Snapshot->ctClientDataSet1->IsEmpty())
        return true;
    for (cds::Field* f : DataFields(MainDataSet))
        if (Snapshot->ctClientDataSet1->FindField(f->FieldName())
            && !(MainDataSet->GetFieldValue(KeyOf(f)) == Snapshot->GetFieldValue(KeyOf(f))))
            return true;
    return false;
}

bool TRegisterOSElement::SaveCardHistory(const QDate& date)
{
    // True here means that there was nothing to record, and Write goes on to the card itself. Both
    // tests are needed: a pending change may have brought a value back to what the snapshot holds.
    if (!MainDataSet->HasChanges() || !DiffersFromSnapshot())
        return true;
    if (ShowMessageBox(QStringLiteral("Сохранить изменения в регистре движения?"), QStringLiteral("Контроль данных"),
                       MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return false;
    TRegisterOSOb history(nullptr, false, false, ConnectId, TableKey);
    if (!history.Loaded)
        return false;
    TDnDataSet* h = history.MainDataSet;
    h->ConnectId = -1;
    // The set is opened on id 0 because it only has to take the inserted record, not the card's
    // earlier history.
    h->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(0), QStringLiteral("="), QStringLiteral("and"), true);
    if (!h->ctClientDataSet1->Active() || !h->Insert())
        return false;
    // ID_ is left out so that the new record does not carry the card's own id. The link, date,
    // time and state text are set after the loop because they must replace whatever was copied
    // from the card.
    for (cds::Field* f : DataFields(MainDataSet))
        if (f->FieldName().compare(QLatin1String("ID_"), Qt::CaseInsensitive) != 0 && h->ctClientDataSet1->FindField(f->FieldName()))
            h->SetFieldValue(KeyOf(f), MainDataSet->GetFieldValue(KeyOf(f)), true);
    h->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(ConnectId));
    h->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    h->SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(FormatTimeText(QTime::currentTime())), true);
    h->SetFieldValue(QStringLiteral("_CONDDESCR_"),
                     cds::Value(AssetStateText(MainDataSet->GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed())), true);
    if (!h->Post())
        return false;
    int row = -1;
    // The protocol is called twice: stage 0 before the write gives a row number, and stage 1 gets
    // that number once the write has succeeded. A negative row skips the second call.
    WithSessionProtocol([this, &row, &date](TJournalProtocol* p) { row = p->LogAssetRegisterChange(this, 0, date, 0); });
    if (!history.ApplyUpdates())
        return false;
    if (row >= 0)
        WithSessionProtocol([this, row, &date](TJournalProtocol* p) { p->LogAssetRegisterChange(this, 1, date, row); });
    return true;
}

bool TRegisterOSElement::Write(const QDate& date)
{
    cds::ClientDataSet* rows = MainDataSet->ctClientDataSet1;
    // A row still in edit is posted first, so that its values take part in the comparison and in
    // the write.
    if (rows->State() != cds::DataSetState::Browse)
        MainDataSet->Post();
    bool ok = false;
    if (SaveCardHistory(date)) {
        MergeIntoRegisterList(OwnerRegister, MainDataSet, ConnectId);
        ok = MainDataSet->ApplyUpdates();
        if (!ok)
            MainDataSet->CancelUpdates();
    } else {
        // The user's refusal and a failed history write both end here: the card is not written
        // without its state record.
        MainDataSet->CancelUpdates();
    }
    SyncCardSnapshot(false);
    return ok;
}
