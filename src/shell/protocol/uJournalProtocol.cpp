/*
 * Writes rows of user actions to a protocol table, closes them with an end time and moves old rows
 * to an archive table. A row is begun, filled and posted, and its id stays in a shared set of open
 * rows until it is ended; clean-up leaves the ids of that set where they are. Moving rows goes
 * through an archiver with a database access of its own, Firebird or dBASE, so it can also run in
 * a background thread. That thread works on copied values and hands its result back by a queued
 * call, after which the clean-up itself is logged.
 */
#include "shell/protocol/uJournalProtocol.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/util/uDates.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsole.h"

#include <QApplication>
#include <QInputDialog>
#include <QMutexLocker>
#include <QTime>

namespace uJournalProtocol {

QString NowText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// Each id adds one more exclusion, so 3 and 8 give " AND (ID_ <> 3) AND (ID_ <> 8)". An empty list
// gives an empty text, and since the clause begins with AND it must follow an existing WHERE
// condition.
QString KeepClause(const QList<int>& keep)
{
    QString text;
    for (int id : keep)
        text += QStringLiteral(" AND (ID_ <> %1)").arg(id);
    return text;
}

// The archiver over a Firebird attachment of its own.
class TFbProtocolArchiver : public TProtocolArchiver
{
public:
    TFbProtocolArchiver(const TFbConnectParams& params, const TProtocolTables& tables) : FTables(tables)
    {
        // Attaching in the constructor means a failed connection surfaces as an exception while
        // the archiver is being made; CreateFbProtocolArchiver translates it.
        FDb.Attach(params);
    }
    bool HasRowsBefore(const QDate& date) override
    {
        try {
            TFbTransaction tr(FDb);
            tr.Start();
            TFbStatement st(FDb, tr);
            // One fetched row is enough to answer the question, so the query stops at the first.
            // The comparison is strict: a row dated exactly on the given day does not count.
            st.Prepare(QStringLiteral("SELECT FIRST 1 BDATE_ FROM %1 WHERE BDATE_ < ?").arg(FTables.Protocol));
            st.SetParam(0, QVariant(date));
            st.Execute();
            const bool found = st.Fetch();
            tr.Commit();
            return found;
        } catch (const EFirebirdError& e) {
            throw cds::Error(e.Text());
        }
    }
    int MoveRows(const QDate& upTo, const QList<int>& keep) override
    {
        TFbTransaction tr(FDb);
        try {
            tr.Start();
            // The copy and the delete share this one condition, so exactly the rows that were
            // selected for the archive leave the protocol. Change it for both or for neither. The
            // given day itself is included.
            const QString where = QStringLiteral(" WHERE (BDATE_ <= ?)") + KeepClause(keep);
            // SELECT * without a column list needs both tables to have the same columns in the
            // same order.
            FbExecute(tr, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(FTables.Archive, FTables.Protocol) + where,
                      {QVariant(upTo)});
            const qint64 n = FbExecute(tr, QStringLiteral("DELETE FROM %1").arg(FTables.Protocol) + where, {QVariant(upTo)});
            tr.Commit();
            return int(n);
        } catch (const EFirebirdError& e) {
            // Undoes the copy when the delete fails; otherwise the rows would stand in both
            // tables. The error goes on as cds::Error, so callers need not know the Firebird type.
            tr.RollbackQuietly();
            throw cds::Error(e.Text());
        }
    }

private:
    TProtocolTables FTables;
    TFbDatabase FDb;
};

// The archiver over the dBASE folder, opened afresh; the date is written from a checked date.
class TDbfProtocolArchiver : public TProtocolArchiver
{
public:
    TDbfProtocolArchiver(const QString& folder, const TProtocolTables& tables) : FTables(tables), FDb(folder) {}
    bool HasRowsBefore(const QDate& date) override
    {
        auto q = FDb.Select(QStringLiteral("SELECT BDATE_ FROM %1 WHERE BDATE_ < '%2'")
                                .arg(FTables.Protocol, date.toString(DnShortDateFormat)));
        return q && q->RowCount() > 0;
    }
    int MoveRows(const QDate& upTo, const QList<int>& keep) override
    {
        // The date goes into the statement as text here, which is why this method takes a QDate
        // and not what the user typed.
        const QString where = QStringLiteral(" WHERE (BDATE_ <= '%1')").arg(upTo.toString(DnShortDateFormat)) + KeepClause(keep);
        FDb.StartTransaction();
        try {
            FDb.ExecSQL(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(FTables.Archive, FTables.Protocol) + where);
            const int n = FDb.ExecSQL(QStringLiteral("DELETE FROM %1").arg(FTables.Protocol) + where);
            FDb.Commit();
            // The tables are closed on the failure path as well, after the transaction has been
            // ended either way.
            FDb.CloseTables();
            return n;
        } catch (...) {
            FDb.Rollback();
            FDb.CloseTables();
            throw;
        }
    }

private:
    TProtocolTables FTables;
    dbase::TDbfDatabase FDb;
};

TProtocolArchiverFactory& Factory()
{
    // Empty until SetProtocolArchiverFactory fills it; while it is empty, CreateProtocolArchiver
    // chooses by the console's database kind.
    static TProtocolArchiverFactory factory;
    return factory;
}

// The day up to which rows are due, by the retention rule; a null date when nothing is due.
QDate Cutoff(TProtocolArchiver& archiver, const QDate& today, int days)
{
    // The trigger lies ten days further back than the cutoff, so that rows are moved in batches
    // and not day by day. With 30 days kept, nothing happens until a row is older than 40 days;
    // then everything up to 30 days back is due.
    const QDate limit = IncDateParts(0, 0, -(days + 10), today);
    if (archiver.HasRowsBefore(limit))
        return IncDateParts(0, 0, -days, today);
    return {};
}

// Text of blanks only counts as no value too, so a padded empty end time still marks a row as
// open.
bool IsBlankValue(const cds::Value& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace uJournalProtocol

using namespace uJournalProtocol;

// The order of the tests decides. For documents, journals and processing the event comes first and
// the type is the fallback; for the other known types the event is ignored, so a deleted reference
// still gets REFERENCE. The run and session events matter only when no type matched.
QString ProtocolRowImageName(const QString& objectType, const QString& event)
{
    using namespace ProtocolText;
    const bool doc = objectType == TypeDocument || objectType == TypeJournal;
    if (doc || objectType == TypeProcessing) {
        if (event == EventPost)
            return QStringLiteral("DOC_POST");
        if (event == EventUnpost)
            return QStringLiteral("DOC_UNPOST");
        if (event == EventDelete)
            return QStringLiteral("DOC_DEL");
        if (event == EventUndelete)
            return QStringLiteral("DOC_UNDEL");
        if (event == EventRepost)
            return QStringLiteral("DOC_REPOST");
        return doc ? QStringLiteral("DOCUMENT") : QStringLiteral("EXECUTE");
    }
    if (objectType == TypeReference)
        return QStringLiteral("REFERENCE");
    if (objectType == TypeStockMat)
        return QStringLiteral("JURMAT");
    if (objectType == TypeStockNom)
        return QStringLiteral("JURNOM");
    if (objectType == TypeAsset)
        return QStringLiteral("JUROS");
    if (objectType == TypeReport)
        return QStringLiteral("REPORT01");
    if (objectType == TypeExternalReport)
        return QStringLiteral("DETAILINFO");
    if (objectType == TypeService)
        return QStringLiteral("TECHNICAL");
    if (event == EventRun)
        return QStringLiteral("FLASH");
    if (event == EventSession)
        return QStringLiteral("EXITWIN");
    return QStringLiteral("ACTMON");
}

// Returns the replaced factory so that the caller can put it back later. The old rows check reads
// the same slot from its thread without a lock, so change it only while no check is running.
TProtocolArchiverFactory SetProtocolArchiverFactory(TProtocolArchiverFactory factory)
{
    TProtocolArchiverFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<TProtocolArchiver> CreateFbProtocolArchiver(const TFbConnectParams& params, const TProtocolTables& tables)
{
    try {
        return std::make_unique<TFbProtocolArchiver>(params, tables);
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

std::unique_ptr<TProtocolArchiver> CreateDbfProtocolArchiver(const QString& folder, const TProtocolTables& tables)
{
    return std::make_unique<TDbfProtocolArchiver>(folder, tables);
}

// An installed factory wins over everything and needs no console. Without one, a missing console
// is an error, the kind "DBF" opens the data folder, and every other kind goes to Firebird with
// the console's connection parameters. The old rows check calls this from its own thread.
std::unique_ptr<TProtocolArchiver> CreateProtocolArchiver(const TProtocolTables& tables)
{
    if (Factory())
        return Factory()(tables);
    TAppConsole* console = AppConsole();
    if (!console)
        throw cds::Error(QStringLiteral("Нет соединения с базой данных"));
    if (console->DatabaseKind() == QLatin1String("DBF"))
        return CreateDbfProtocolArchiver(console->DataFolder(), tables);
    return CreateFbProtocolArchiver(console->FIBDatabase.Params(), tables);
}

// ---------------------------------------------------------------------------------------------

TCustomJournalProtocol::TCustomJournalProtocol(QObject* owner, bool gridLookups, bool allLookups, bool writing)
    : TCustomAggregate(owner), Writing(writing)
{
    GridLookups = gridLookups;
    AllLookups = allLookups;
    TableKey = ProtocolText::ProtocolKey;
    if (!writing)
        setObjectName(QStringLiteral("JURPROT"));
    // Held as a replaceable function so that CleanUp does not depend on the dialog. The value
    // serves as both the initial text and the result, and false means the user cancelled.
    InputQuery = [](const QString& caption, const QString& prompt, QString& value) {
        bool ok = false;
        value = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
        return ok;
    };
    MainDataSet = new TDnDataSet(this, ProtocolText::ProtocolKey, -1, gridLookups, allLookups);
    ProtocolDataSet = MainDataSet;
    // When the table description is not ready the set is neither filtered nor opened, and the
    // constructor ends without an exception; check Valid before using the object.
    if (!MainDataSet->IsReady)
        return;
    // The writing instance only adds rows, so it opens on a condition meant to match none instead
    // of loading the whole protocol.
    if (writing)
        MainDataSet->AddCondition(QStringLiteral("ID_ = 0"), true);
    FOpened = MainDataSet->Open();
    Valid = FOpened;
}

TCustomJournalProtocol::~TCustomJournalProtocol()
{
    // A QThread must not be destroyed while it runs, so the destructor blocks until a running
    // check has finished, including its move of rows.
    WaitOldRowsCheck();
}

TProtocolTables TCustomJournalProtocol::Tables() const
{
    TProtocolTables t;
    t.Protocol = ProtocolDataSet->PhysicalTableName();
    // This set is never opened; it only supplies the physical table name and goes away with the
    // method. The fixed name is used when its description is not ready.
    TDnDataSet archive(nullptr, ProtocolText::ArchiveKey);
    t.Archive = archive.IsReady ? archive.PhysicalTableName() : QStringLiteral("JURN0005");
    return t;
}

// Leaves the new row in insert state with date, start time and user filled in. The caller adds the
// event and other fields and must then call PostBegunRow. The object id comes from the current
// record of the given set, and without a set it stays unset.
bool TCustomJournalProtocol::BeginRow(TDnDataSet* object, const QString& objectKind)
{
    MainDataSet->Insert();
    MainDataSet->SetFieldValue(QStringLiteral("_BDATE_"), QDate::currentDate());
    MainDataSet->SetFieldValue(QStringLiteral("_BTIME_"), NowText());
    MainDataSet->SetFieldValue(QStringLiteral("_IDUSER_"), DnDataContext() ? DnDataContext()->CurrentUserId() : 0);
    if (object)
        MainDataSet->SetFieldValue(QStringLiteral("_IDOBJ_"), object->GetFieldValue(QStringLiteral("_ID_")));
    if (!objectKind.isEmpty())
        MainDataSet->SetFieldValue(QStringLiteral("_OBJKIND_"), objectKind);
    return true;
}

int TCustomJournalProtocol::PostBegunRow()
{
    MainDataSet->Post();
    if (!MainDataSet->ApplyUpdates())
        throw cds::Error(MainDataSet->RefusedRecords.join(QLatin1Char('\n')));
    // The id is read after the updates are applied and is the handle for ending the row later.
    // Remembering it as open keeps a clean-up from archiving the row before its end has been
    // written.
    const int id = int(MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt());
    QMutexLocker lock(&FOpenRowsMutex);
    FOpenRows.insert(id);
    return id;
}

QList<int> TCustomJournalProtocol::OpenRowIds() const
{
    QMutexLocker lock(&FOpenRowsMutex);
    return FOpenRows.values();
}

QString TCustomJournalProtocol::FitDescription(const QString& text) const
{
    const TStructureTableCollectionItem* column = MainDataSet->Columns.FindByName(QStringLiteral("DESCR_"));
    // A missing column or a width of zero means no known limit, and the text is returned uncut.
    const int width = column ? column->Field_Len : 0;
    return width > 0 ? text.left(width) : text;
}

// Finds the row in the loaded set, stamps its end time and optionally appends a text. Returns 0
// when the row was found and -1 when it was not, or when the id is -1. With reread the row is
// first loaded by its id, which is needed when the set does not hold it.
int TCustomJournalProtocol::EndRow(int rowId, const QString& text, bool reread)
{
    const QString previousCondition = MainDataSet->Condition;
    if (reread) {
        MainDataSet->AddCondition(QStringLiteral("ID_ = %1").arg(rowId), true);
        MainDataSet->Open();
    }
    int result = -1;
    try {
        if (rowId != -1 && MainDataSet->LocateRecord(QStringLiteral("_ID_"), rowId)) {
            MainDataSet->Edit();
            MainDataSet->SetFieldValue(QStringLiteral("_ETIME_"), NowText());
            if (!text.isEmpty()) {
                // The end's text (counters, outcome) is kept whole within the column's width; the
                // beginning gives way, so that the row is always closed.
                const QString begun = MainDataSet->GetFieldValue(QStringLiteral("_DESCR_")).toString();
                // With a width of 20, a beginning of 15 characters and an ending of 8, the room is
                // 20: the ending stays whole and the beginning is cut to 12. An ending of 25
                // characters keeps its last 20 and the beginning disappears.
                const qsizetype room = FitDescription(begun + text).size();
                const QString ending = text.right(std::min(text.size(), room));
                const QString descr = begun.left(room - ending.size()) + ending;
                MainDataSet->SetFieldValue(QStringLiteral("_DESCR_"), descr);
            }
            MainDataSet->Post();
            MainDataSet->ApplyUpdates();
            MainDataSet->Refresh();
            {
                QMutexLocker lock(&FOpenRowsMutex);
                FOpenRows.remove(rowId);
            }
            result = 0;
        }
    } catch (...) {
        // The condition for the single row must not survive a failure, or the set would go on
        // showing only that row; so it is put back before the exception goes on.
        if (reread) {
            MainDataSet->Condition = previousCondition;
            MainDataSet->Open();
        }
        throw;
    }
    if (reread) {
        // The set goes back to what it showed before (the writing instance: no rows).
        MainDataSet->Condition = previousCondition;
        MainDataSet->Open();
    }
    return result;
}

// Action 14 begins a row and returns its id, which the caller passes back with action 15 to end
// it. Action 16 writes a row that is already complete. Any other action, and any call on an
// instance that does not write, returns -1. Action 15 uses only the id and the object type; the
// description is ignored.
int TCustomJournalProtocol::LogEvent(const QString& event, const QString& objectType, int action, int rowId,
                                     const QString& description, const QString& objectKind)
{
    if (!Writing)
        return -1;
    if (action == 14 || action == 16) {
        BeginRow(nullptr, QString());
        MainDataSet->SetFieldValue(QStringLiteral("_EVENT_"), event);
        if (!objectType.isEmpty())
            MainDataSet->SetFieldValue(QStringLiteral("_OBJTYPE_"), objectType);
        if (!objectKind.isEmpty())
            MainDataSet->SetFieldValue(QStringLiteral("_OBJKIND_"), objectKind);
        if (action == 16)
            MainDataSet->SetFieldValue(QStringLiteral("_ETIME_"), NowText());
        MainDataSet->SetFieldValue(QStringLiteral("_DESCR_"), description, true);
        const int id = PostBegunRow();
        // PostBegunRow registers every row as open, but this one already has its end time, so it
        // is taken out again and later clean-ups may move it.
        if (action == 16) {
            QMutexLocker lock(&FOpenRowsMutex);
            FOpenRows.remove(id);
        }
        return id;
    }
    if (action == 15) {
        // For these object types the row is loaded again by its id before it is ended; for the
        // others it must still be in the loaded set, otherwise EndRow returns -1.
        static const QStringList rereadTypes = {ProtocolText::TypeSystem, QStringLiteral("Проверка целостности"),
                                                QStringLiteral("Конвертер таблиц"), QStringLiteral("Переиндексация"),
                                                QStringLiteral("Оптимизация"), QStringLiteral("Копия данных")};
        return EndRow(rowId, QString(), rereadTypes.contains(objectType));
    }
    return -1;
}

int TCustomJournalProtocol::RetentionDays() const
{
    TDnDataContext* ctx = DnDataContext();
    const qint64 v = ctx ? cds::Value(ctx->GeneralOption(QStringLiteral("_CLPERIOD_"))).toInt() : 0;
    // Only the low 16 bits count, so the result lies between 0 and 65535: 30 stays 30, 65566 also
    // becomes 30, and -1 becomes 65535. Without a data context the period is 0 days.
    return int(quint16(v & 0xFFFF));
}

// Opened on first use and then kept, with this object as owner. A failed attempt is not
// remembered, so the next call tries again; callers must be ready for null.
TDnDataSet* TCustomJournalProtocol::ArchiveDataSet()
{
    if (!FArchive) {
        auto* archive = new TDnDataSet(this, ProtocolText::ArchiveKey, -1, true, false);
        if (!archive->IsReady || !archive->Open()) {
            delete archive;
            return nullptr;
        }
        FArchive = archive;
    }
    return FArchive;
}

// Only answers what would be due and moves nothing. A null date means that no row is old enough.
// It opens a database access of its own on the calling thread, and failures reach the caller as
// exceptions.
QDate TCustomJournalProtocol::OldRowsCutoff(const QDate& date)
{
    auto archiver = CreateProtocolArchiver(Tables());
    return Cutoff(*archiver, date, RetentionDays());
}

// Mode 0 asks for the date and ignores the one passed in, mode 1 asks for confirmation, and other
// modes start at once. An empty date outside mode 0 means today. Mode 2 also keeps quiet when the
// move fails. False covers a cancelled question, a bad date and a failed move.
bool TCustomJournalProtocol::CleanUp(int mode, const QString& dateText)
{
    const QString caption = QStringLiteral("Очистка");
    QString text = dateText;
    if (mode == 0) {
        text.clear();
        if (!InputQuery || !InputQuery(caption,
                                       QStringLiteral("Произвести очистку журнала действий пользователей \r\nпо указанную дату (включительно)?"),
                                       text) ||
            text.trimmed().isEmpty())
            return false;
    } else {
        if (text.isEmpty())
            text = FormatShortDate(QDate::currentDate());
        if (mode == 1 &&
            ShowMessageBox(QStringLiteral("Произвести очистку журнала действий пользователей по ") + text + QStringLiteral(" включительно?"),
                           caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    bool ok = false;
    // The text is turned into a date before an archiver is created, so a typing error ends here
    // without touching the tables.
    const QDate date = cds::Value(text.trimmed()).toDate(&ok);
    if (!ok || !date.isValid()) {
        ShowMessageBoxStr(QStringLiteral("Не верная дата"), QStringLiteral("Контроль ввода"), MB_ICONERROR);
        return false;
    }
    // Taken before the move, so that the logged row spans the whole operation and not just the
    // moment of writing it.
    const QString start = NowText();
    try {
        auto archiver = CreateProtocolArchiver(Tables());
        // Rows still open are left in the protocol even if their date is due, because EndRow has
        // to find them there later.
        archiver->MoveRows(date, OpenRowIds());
    } catch (const std::exception& e) {
        if (mode != 2)
            ShowMessageBoxStr(QStringLiteral("Ошибка при очистке протокола действий пользователей:\r\n") + QString::fromUtf8(e.what()),
                              caption, MB_ICONERROR);
        return false;
    }
    WriteCleanUpRow(start, date);
    return true;
}

void TCustomJournalProtocol::WriteCleanUpRow(const QString& startTime, const QDate& date)
{
    BeginRow(nullptr, QString());
    // Must follow BeginRow, which has just put the current time into this field.
    MainDataSet->SetFieldValue(QStringLiteral("_BTIME_"), startTime);
    MainDataSet->SetFieldValue(QStringLiteral("_EVENT_"), ProtocolText::EventCleanUp);
    MainDataSet->SetFieldValue(QStringLiteral("_OBJTYPE_"), ProtocolText::TypeProtocol);
    MainDataSet->SetFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("Очистка произведена на дату: ") + FormatShortDate(date));
    const int id = PostBegunRow();
    EndRow(id, QString(), true);
    // Refreshes only when nothing is pending in the set, so that unsaved changes are not
    // disturbed.
    if (!MainDataSet->HasChanges())
        MainDataSet->Refresh();
}

// Call it on the main thread: table names, retention period and open ids are read here, and the
// thread receives only copies. While a check exists, another call does nothing. The result arrives
// through the event loop in FinishOldRowsCheck.
void TCustomJournalProtocol::StartOldRowsCheck()
{
    if (FCheckThread)
        return;
    const TProtocolTables tables = Tables();
    const int days = RetentionDays();
    const QList<int> keep = OpenRowIds();
    const QDate today = QDate::currentDate();
    QPointer<TCustomJournalProtocol> self(this);
    FCheckThread = QThread::create([tables, days, keep, today, self]() {
        bool moved = false;
        QDate cutoff;
        QString error;
        const QString start = NowText();
        // An exception leaving the thread function would end the program, so both handlers turn it
        // into a text that travels back with the result. When nothing is due, the cutoff stays
        // null and no rows are moved.
        try {
            auto archiver = CreateProtocolArchiver(tables);
            cutoff = Cutoff(*archiver, today, days);
            if (cutoff.isValid()) {
                archiver->MoveRows(cutoff, keep);
                moved = true;
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("Ошибка при очистке протокола действий пользователей");
        }
        // The clean-up row is written by the main thread, on the writing instance that it owns;
        // a protocol freed meanwhile drops the queued call with itself.
        if (self)
            QMetaObject::invokeMethod(self.data(), [self, moved, cutoff, start, error]() {
                if (self)
                    self->FinishOldRowsCheck(moved, cutoff, start, error);
            }, Qt::QueuedConnection);
    });
    FCheckThread->setObjectName(QStringLiteral("ProtocolOldRowsCheck"));
    FCheckThread->start();
}

// Does nothing without a thread. Clearing the pointer after the delete is what allows
// StartOldRowsCheck to run again. It must not be called from the check thread, which would be
// waiting for itself.
void TCustomJournalProtocol::WaitOldRowsCheck()
{
    if (FCheckThread) {
        FCheckThread->wait();
        delete FCheckThread;
        FCheckThread = nullptr;
    }
}

void TCustomJournalProtocol::FinishOldRowsCheck(bool moved, const QDate& date, const QString& startTime, const QString& error)
{
    // The thread is released first, so a slot of the closing signal can already start a new check.
    // The queued call is the last thing the thread does, so this wait is short.
    WaitOldRowsCheck();
    if (!error.isEmpty() && DnDataContext())
        DnDataContext()->WriteErrorLog(error);
    if (moved) {
        try {
            WriteCleanUpRow(startTime, date);
        } catch (const std::exception& e) {
            // The signal reports true only when the rows were moved and the clean-up row was
            // written as well. Errors of this background work go to the error log, not to a
            // message box.
            moved = false;
            if (DnDataContext())
                DnDataContext()->WriteErrorLog(QString::fromUtf8(e.what()));
        }
    }
    emit OldRowsCheckFinished(moved);
}

// ---------------------------------------------------------------------------------------------
// Edit loggers

bool TCustomJournalProtocol::LogReferenceEdit(TDnCustomAggregate* book, int step)
{
    if (!book || !book->MainDataSet)
        return true;
    // The book's own key names the kind, with the data set's key as fallback. Both steps must
    // arrive at the same kind, because the ending step finds its rows by it.
    return LogDeltaEdit(book->MainDataSet, book->TableKey.isEmpty() ? book->MainDataSet->TableKey : book->TableKey,
                        ProtocolText::TypeReference, true, step);
}

bool TCustomJournalProtocol::LogDataSetEdit(TDnDataSet* dataSet, const QString& objectType, int step)
{
    if (!dataSet)
        return true;
    return LogDeltaEdit(dataSet, dataSet->TableKey, objectType, false, step);
}

// Step 0 must run while the changes are still pending: it begins one row for each inserted or
// modified record. Any other step, meant for after saving, ends the open rows of that kind whose
// records are no longer pending. Standard exceptions are caught and reported as false, so they do
// not break into the edit being logged.
bool TCustomJournalProtocol::LogDeltaEdit(TDnDataSet* dataSet, const QString& kind, const QString& objectType,
                                          bool reference, int step)
{
    if (!Writing)
        return true;
    try {
        // Stays empty when the set is closed or has no changes. Step 0 then writes nothing, and
        // the ending step treats no record as pending.
        cds::Delta delta;
        if (dataSet->ctClientDataSet1->Active() && dataSet->ctClientDataSet1->ChangeCount() > 0)
            delta = dataSet->ctClientDataSet1->GetDelta();
        const int idColumn = delta.FieldIndex(u"ID_");
        auto text = [&delta](const std::vector<cds::Value>& values, const char* name) {
            const int i = delta.FieldIndex(QString::fromLatin1(name));
            return i >= 0 && size_t(i) < values.size() ? DataLayer::ValueText(values[size_t(i)]) : QString();
        };
        // Lists changed columns by their caption from the table description; a column not found
        // there is left out.
        auto captions = [&delta, dataSet](const cds::DeltaRecord& r) {
            QStringList list;
            for (size_t i = 0; i < delta.fields.size() && i < r.changed.size(); ++i) {
                if (!r.changed[i])
                    continue;
                if (const auto* c = dataSet->Columns.FindByName(delta.fields[i].name))
                    list << c->Column;
            }
            return list;
        };
        if (step == 0) {
            for (const cds::DeltaRecord& r : delta.records) {
                if (r.kind == cds::UpdateKind::Deleted)
                    continue;
                const bool added = r.kind == cds::UpdateKind::Inserted;
                BeginRow(dataSet, kind);
                // BeginRow took the id of the current record, but the loop may be at a different
                // one, so the id from the delta replaces it.
                if (idColumn >= 0)
                    MainDataSet->SetFieldValue(QStringLiteral("_IDOBJ_"), r.newValues[size_t(idColumn)].toInt());
                MainDataSet->SetFieldValue(QStringLiteral("_OBJTYPE_"), objectType);
                QString event = added ? ProtocolText::EventNew : ProtocolText::EventChange;
                QString descr;
                if (reference) {
                    if (added) {
                        descr = text(r.newValues, "CODE_") + ProtocolText::Separator + text(r.newValues, "DESCR_");
                    } else {
                        // Deletion of a reference entry is a change of its DEL_ flag: a switch to
                        // "1" is logged as a delete, a switch away from it as an undelete, and an
                        // unchanged flag as a plain change. The description lists old code and
                        // name, new code and name, then the changed captions.
                        const bool oldDel = text(r.oldValues, "DEL_") == QLatin1String("1");
                        const bool newDel = text(r.newValues, "DEL_") == QLatin1String("1");
                        if (!oldDel && newDel)
                            event = ProtocolText::EventDelete;
                        else if (oldDel && !newDel)
                            event = ProtocolText::EventUndelete;
                        descr = QStringList{text(r.oldValues, "CODE_"), text(r.oldValues, "DESCR_"),
                                            text(r.newValues, "CODE_"), text(r.newValues, "DESCR_")}
                                    .join(ProtocolText::Separator);
                        for (const QString& c : captions(r))
                            descr += ProtocolText::Separator + c;
                    }
                } else if (!added) {
                    descr = QStringLiteral("Изменные поля:\r\n") + captions(r).join(QLatin1Char(','));
                }
                MainDataSet->SetFieldValue(QStringLiteral("_EVENT_"), event);
                MainDataSet->SetFieldValue(QStringLiteral("_DESCR_"), descr, true);
                PostBegunRow();
            }
            return true;
        }
        // A record still in the delta has not been saved, so its row stays open. If rows were
        // begun for ids 5 and 7 and only 7 is still pending, the row of 5 is ended.
        QSet<qint64> pending;
        if (idColumn >= 0)
            for (const cds::DeltaRecord& r : delta.records)
                pending.insert(r.keyValue(idColumn).toInt());
        EndRowsOfKind(kind, pending);
        return true;
    } catch (const std::exception&) {
        // The failure may have come between BeginRow and the post. Cancelling drops the
        // half-filled row, so the next entry does not start on a set still in edit state.
        if (MainDataSet->ctClientDataSet1->State() != cds::DataSetState::Browse &&
            MainDataSet->ctClientDataSet1->State() != cds::DataSetState::Inactive)
            MainDataSet->ctClientDataSet1->Cancel();
        return false;
    }
}

// Walks only the rows loaded in the set and does not query the table for others. A row is ended
// when its kind matches, its object is not pending and it has no end time yet, so an earlier end
// time is never overwritten.
void TCustomJournalProtocol::EndRowsOfKind(const QString& kind, const QSet<qint64>& pendingIds)
{
    cds::ClientDataSet* set = MainDataSet->ctClientDataSet1;
    if (!set->Active() || set->IsEmpty())
        return;
    bool changed = false;
    for (set->First(); !set->Eof(); set->Next()) {
        // Both sides are trimmed, so padding blanks in the stored kind do not prevent a match.
        if (set->FieldByName(u"OBJKIND_")->AsString().trimmed() != kind.trimmed())
            continue;
        if (pendingIds.contains(set->FieldByName(u"IDOBJ_")->AsInteger()))
            continue;
        if (!IsBlankValue(set->FieldByName(u"ETIME_")->AsValue()))
            continue;
        const int id = int(set->FieldByName(u"ID_")->AsInteger());
        set->Edit();
        set->FieldByName(u"ETIME_")->SetValue(NowText());
        set->Post();
        changed = true;
        QMutexLocker lock(&FOpenRowsMutex);
        FOpenRows.remove(id);
    }
    // The edits are collected during the walk and applied together afterwards, which keeps the
    // loop on a stable set of rows.
    if (changed)
        MainDataSet->ApplyUpdates();
    MainDataSet->Refresh();
}
