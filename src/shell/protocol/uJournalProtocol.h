#pragma once
// The protocol of user actions: one row of "ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ" per action, begun when the
// action starts (date, start time, user, object) and ended when it is over (end time). Old rows
// move to "ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ" on request or once per start by a background check.
//
// The console keeps one writing instance for the session; the protocol window works on a reading
// instance, which logs nothing. The move of old rows runs on a connection of its own (the
// archiver) in one transaction: the rows are copied and deleted together or not at all, and the
// rows still open in this session are never moved. The background check only moves rows; the
// clean-up row is written afterwards on the main thread, so the writing instance's data set is
// only ever touched by the main thread.

#include "core/data/uDnCustomAggregate.h"

#include <QDate>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <functional>
#include <memory>

class QWidget;

// Object types of protocol rows.
namespace ProtocolText {
inline const QString TypeDocument = QStringLiteral("Документ");
inline const QString TypeJournal = QStringLiteral("Журнал");
inline const QString TypeProcessing = QStringLiteral("Обработка");
inline const QString TypeReference = QStringLiteral("Справочник");
inline const QString TypeStockMat = QStringLiteral("Регистр Мат.");
inline const QString TypeStockNom = QStringLiteral("Регистр Ном.");
inline const QString TypeAsset = QStringLiteral("Регистр ОС");
inline const QString TypeReport = QStringLiteral("Отчет Внутр.");
inline const QString TypeExternalReport = QStringLiteral("Отчет Внеш.");
inline const QString TypeService = QStringLiteral("Сервис");
inline const QString TypeSystem = QStringLiteral("Система");
inline const QString TypeProtocol = QStringLiteral("Протокол действ. польз.");
inline const QString EventCleanUp = QStringLiteral("Очистка");
inline const QString EventChange = QStringLiteral("Изменение");
inline const QString EventNew = QStringLiteral("Новая");
inline const QString EventRun = QStringLiteral("Запуск");
inline const QString EventSession = QStringLiteral("Вход-Выход");
inline const QString EventDelete = QStringLiteral("Удаление");
inline const QString EventUndelete = QStringLiteral("Отмена удаления");
inline const QString EventPost = QStringLiteral("Проведение");
inline const QString EventUnpost = QStringLiteral("Распроведение");
inline const QString EventRepost = QStringLiteral("Перепроведение");
inline const QString ProtocolKey = QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ");
inline const QString ArchiveKey = QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ");
inline constexpr QChar Separator = QChar(1);
}

// The icon name of a row by its object type and event.
QString ProtocolRowImageName(const QString& objectType, const QString& event);

// Moves protocol rows to the archive on a connection of its own. Every call runs in one
// transaction of that connection; a failure rolls it back and throws cds::Error.
class TProtocolArchiver
{
public:
    virtual ~TProtocolArchiver() = default;
    // Whether some row of the protocol began before the date.
    virtual bool HasRowsBefore(const QDate& date) = 0;
    // Copies the rows begun on or before the date, except those of `keep`, to the archive and
    // deletes them from the protocol; the number of rows moved.
    virtual int MoveRows(const QDate& upTo, const QList<int>& keep) = 0;
};

struct TProtocolTables
{
    QString Protocol;   // physical names
    QString Archive;
};

// The archiver of the running configuration (a Firebird attachment of its own, or the dBASE
// folder opened afresh); tests install their own factory. Returns the previous factory.
using TProtocolArchiverFactory = std::function<std::unique_ptr<TProtocolArchiver>(const TProtocolTables&)>;
TProtocolArchiverFactory SetProtocolArchiverFactory(TProtocolArchiverFactory factory);
std::unique_ptr<TProtocolArchiver> CreateProtocolArchiver(const TProtocolTables& tables);
// The archiver over a Firebird attachment of its own with these parameters (throws cds::Error).
struct TFbConnectParams;
std::unique_ptr<TProtocolArchiver> CreateFbProtocolArchiver(const TFbConnectParams& params, const TProtocolTables& tables);
// The archiver over a dBASE folder opened afresh.
std::unique_ptr<TProtocolArchiver> CreateDbfProtocolArchiver(const QString& folder, const TProtocolTables& tables);

class TCustomJournalProtocol : public TCustomAggregate
{
    Q_OBJECT
public:
    TCustomJournalProtocol(QObject* owner, bool gridLookups, bool allLookups, bool writing);
    ~TCustomJournalProtocol() override;

    bool Writing = false;
    int ImageIndex = 0;                       // the icon of the protocol window
    TDnDataSet* ProtocolDataSet = nullptr;    // the protocol table's set, kept aside
    bool IsOpened() const { return FOpened; }

    // ---- rows ----
    bool BeginRow(TDnDataSet* object, const QString& objectKind);
    int EndRow(int rowId, const QString& text, bool reread);
    int LogEvent(const QString& event, const QString& objectType, int action, int rowId,
                 const QString& description, const QString& objectKind = QString());

    // ---- retention and clean-up ----
    int RetentionDays() const;
    bool CleanUp(int mode, const QString& dateText = QString());
    TDnDataSet* ArchiveDataSet();
    QDate OldRowsCutoff(const QDate& date);
    // Starts the background check and returns at once.
    void StartOldRowsCheck();
    // Waits for a running background check (tests, shutdown).
    void WaitOldRowsCheck();
    // Rows begun by this session and not yet ended: the clean-up never moves them.
    QList<int> OpenRowIds() const;

    // The question of the clean-up's date (caption, prompt, in/out value); false on Cancel.
    std::function<bool(const QString&, const QString&, QString&)> InputQuery;

    void DefinePrintValues(const QString&) override {}

    // ---- virtual operations ----
    virtual int RowImageIndex(int rowId) = 0;
    virtual bool OpenRowObject(int objectId, const QString& objectKind, const QString& objectType) = 0;
    virtual bool ShowRowDetails(int rowId) = 0;
    virtual bool ShowJournalForm() = 0;

    // ---- edit loggers ----
    bool LogReferenceEdit(TDnCustomAggregate* book, int step);
    bool LogDataSetEdit(TDnDataSet* dataSet, const QString& objectType, int step);

signals:
    // The background check is over; `moved` tells whether rows were moved and the clean-up row
    // written.
    void OldRowsCheckFinished(bool moved);

protected:
    // Posts and applies the begun row; its id (and it counts as open until EndRow).
    int PostBegunRow();
    // A description cut to the width of the row's column (kept whole when the width is unknown).
    QString FitDescription(const QString& text) const;
    TProtocolTables Tables() const;
    bool FOpened = false;

private:
    void WriteCleanUpRow(const QString& startTime, const QDate& date);
    void FinishOldRowsCheck(bool moved, const QDate& date, const QString& startTime, const QString& error);
    void EndRowsOfKind(const QString& kind, const QSet<qint64>& pendingIds);
    bool LogDeltaEdit(TDnDataSet* dataSet, const QString& kind, const QString& objectType, bool reference, int step);

    TDnDataSet* FArchive = nullptr;
    QThread* FCheckThread = nullptr;
    mutable QMutex FOpenRowsMutex;
    QSet<int> FOpenRows;
};

// What a document tells the protocol: its row in the journal of documents, its kind code and
// the record count of its table part (-1 without one).
struct TProtocolDocument
{
    TDnDataSet* JournalRow = nullptr;
    QString KindCode;
    int TablePartCount = -1;
};

class TJournalProtocol : public TCustomJournalProtocol
{
    Q_OBJECT
public:
    using TCustomJournalProtocol::TCustomJournalProtocol;

    int RowImageIndex(int rowId) override;
    bool OpenRowObject(int objectId, const QString& objectKind, const QString& objectType) override;
    bool ShowRowDetails(int rowId) override;
    bool ShowJournalForm() override;

    // ---- typed operations of business objects ----
    int LogDocumentEvent(const TProtocolDocument& document, int action, int selector, int rowId);
    int LogStockRegisterChange(TDnCustomAggregate* reg, int action, int rowId);
    int LogAssetRegisterChange(TDnCustomAggregate* reg, int action, const QDate& cardDate, int rowId);
    int LogReportRun(TDnCustomAggregate* report, int action, int rowId);
    int LogExternalReportRun(TDnCustomAggregate* report, int action, int rowId);
    // Event 12 begins the row of a processing window's run, 13 ends it with the counters and, when
    // given, the run's outcome on a line of its own.
    int LogProcessingRun(QWidget* window, int action, int rowId, const QString& outcome = QString());

    int OpenEntriesJournal(const QStringList& linkValues);
    void OpenReportByLink(const QStringList& linkValues, const QString& reportKey);

private:
    int RegisterBegin(TDnCustomAggregate* reg, const QString& objectType, bool withValues);
    int ReportRun(TDnCustomAggregate* report, int action, int rowId, bool external);
};

// Opens a document by its journal id (the console's document hook): an open window of the
// document comes to the front; otherwise the document engine's opener (installed by the engine)
// creates the document and its form.
void OpenDocumentById(int journalId, int mode);
std::function<void(int journalId, int mode)> SetDocumentOpener(std::function<void(int, int)> opener);

// The processing windows that the protocol knows: begin description and kind of a window, and
// the text appended at its end. Empty kind: the class is not one of them.
struct TProcessingLogText
{
    QString Kind;
    QString Event;
    QString Begin;
    QString End;
    bool EndReread = false;
};
TProcessingLogText ProcessingLogText(QWidget* window);
