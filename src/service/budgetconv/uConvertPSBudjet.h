#pragma once
// TConvertPSBudjet: the run of the budget chart conversion without a screen. Eight stages in a
// fixed order, each chosen by its box in the window; the table stages rework the stored data by
// set-based statements (TBudgetReplacement).
//
// Every stage is one transaction of the console, on Firebird and on a dBASE folder alike, and a
// finished stage is recorded in that same transaction ("РАБОЧАЯ.ЛОКАЛЬНЫЕ_ПАРАМЕТРЫ", one row per
// stage and year of the documents' date). The stages are not idempotent (accounts replaced twice
// would move twice), so a recorded stage is never run again: a run that was broken off, by an error
// or by the process dying, goes on from the first chosen stage not yet recorded, and gives the
// result of a run never interrupted.

#include "service/budgetconv/uBudgetReplacement.h"
#include "service/processing/uProcessing.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// Ids as a comma list for an IN condition.
QString IdList(const QList<int>& ids);

// One account of a chart of accounts as the conversion reads it.
struct TChartAccount
{
    int Id = 0;
    int Parent = 0;
    QString Code;
    QString IFin;
    bool Element = false;
    bool NoBalance = false;
    std::array<int, 6> Kinds{};   // IDSC1_..IDSC5_ at 1..5
};

// A chart read whole: by id and by code (codes compared without surrounding blanks).
class TChartRows
{
public:
    // Reads the chart of that table key from the database (never from the user's snapshot).
    bool Read(const QString& tableKey);
    const TChartAccount* ById(int id) const;
    const TChartAccount* ByCode(const QString& code) const;
    // The account itself when it is an element, else every element below it.
    QList<int> ElementIds(int id) const;
    QList<int> Children(int id) const;
    QList<TChartAccount> Accounts() const { return FById.values(); }
    void Put(const TChartAccount& account);
    void Remove(int id);

private:
    QHash<int, TChartAccount> FById;
    QHash<QString, int> FByCode;
    QHash<int, QList<int>> FChildren;
};

class TConvertPSBudjet : public TProcessing
{
    Q_OBJECT
public:
    static constexpr int kStageCount = 8;
    // The items of the window's stage list, in run order.
    static QStringList StageCaptions();
    // The key of the run's records in "РАБОЧАЯ.ЛОКАЛЬНЫЕ_ПАРАМЕТРЫ".
    static const QString RecordKind;   // "ОБРАБОТКА.ПЕРЕХОД_НА_НОВЫЙ_ПС_БЮДЖЕТ"

    explicit TConvertPSBudjet(QObject* owner = nullptr);


    // ---- the choices of the window ----
    std::array<bool, kStageCount> Chosen{};
    bool ConvertIfinByKbk = false;   // "Заменять вид деятельности БТ по настройке справочника КБК"
    QDate DocumentsDate;

    // ---- the run ----
    // Result of each item: Done (this run), Recorded (an earlier run did it), Failed, NotChosen.
    enum class TStageResult { NotChosen, Done, Recorded, Failed };
    std::array<TStageResult, kStageCount> Results{};
    // Runs the chosen stages in order. A stage that refuses (returns false) leaves its item
    // unticked and the run goes on; a stage that fails (the database refused a statement) is
    // rolled back whole, its reason shown and the run ends there: false. Before the first change
    // `BeforeChanges` is asked (the verified copy); false from it ends the run before anything.
    bool RunChosen();
    std::function<bool()> BeforeChanges;
    QString Error;   // the reason of the last failure

    // Whether the stage of that item is recorded as finished for the year of the documents' date.
    bool StageRecorded(int item);

    // ---- the stages (each inside the run's transaction; true when done) ----
    bool ConvertAccounts();
    bool ReplaceOperations();
    bool ReplaceKosguOfAutonomous();
    bool ResetOpeningBalances();
    bool ReplaceFinanceSourceInOpeningDocs();
    bool MoveAssetsToEspeciallyValuable();
    bool CreateAssetsOpeningDocs();
    bool CreateMaterialsOpeningDocs();

    // The questions a stage asks before its transaction starts; false when the user declines.
    bool ConfirmStage(int item);
    bool ConfirmAccountConversion();

    TBudgetReplacement Replacement;
    // The lines the run added to the main window's message list.
    QStringList Messages;
    void Message(const QString& line);

    // Rows of a table key, one call per row (the data set positioned on it); false when the table
    // cannot be opened. `condition` in the condition language, `order` a column list or empty.
    static bool ForEachRow(const QString& tableKey, const QString& condition, const QString& order,
                           const std::function<void(class TDnDataSet&)>& row);

private:
    void Gauge(int maximum, int position);
    bool RunStage(int item);
    bool WriteRecord(int item);
    void MoveAccountToGroupTwo(const TChartRows& chart, int account, int asset, const QString& column);
};
