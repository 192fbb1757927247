#pragma once
// TR2019RepForm: the parameter form of the multi-column card of form 0504054
// ("ОТЧЕТ.КАРТОЧКА_0504054"). The user chooses an element account with a filter value per analytic
// level, ticks "Фильтр" beside the levels whose value filters the card and "Развернуть" beside the one
// level (2 to 5) whose values become the card's columns, and the "Детализация:" of the lines: a line
// per entry ("Проводка") or per date ("Дата"). "Отчет" calculates the totals of the account with the
// entries of the period, writes the work lines (balances by value, entry sides, turnovers), gathers
// them into an in-memory card table with one amount column per value (ordered by the values' texts)
// and has the report build the card with the account and filter captions.

#include "reports/ledger/uMultiColumnCard.h"

#include <QHash>
#include <QStringList>

#include <map>

class TR2019RepForm : public TMultiColumnCardForm
{
    Q_OBJECT
public:
    explicit TR2019RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    // The detail boxes of levels 2..5 (index 1..4; level 1 cannot be chosen).
    std::array<QFrame*, 5> ctPanelDetail{};
    std::array<QCheckBox*, 5> ctDBCheckBoxIsDetail{};

    // ---- handlers ----
    void FormShow();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

protected:
    bool Refuses() const override;

private:
    // Form state of a run.
    int FLevel = 0;
    int FKind = 0;
    QDate FStart, FEnd;
    QStringList FColumns;
    QHash<int, bool> FColumnIds;
    std::map<QString, qint64> FBalances;

    // The account's kinds per level in the chart (none for an account not in it).
    std::array<int, 5> KindsOf(int accountId);
    int DetailLevelOf(int accountId);
    void AddColumn(int value);
    bool AnalyseEntries();
    bool AnalyseBalances();
    void AddWorkLine(const QString& type, const QDate& date, int value, qint64 sum, int entry = 0,
                     const QString& descr = QString(), const QString& journal = QString());
    void CreateCardTable();
    void AddMissingRows();
    // A card line of the type and date, with its text unless it is an entry's line.
    void StartTextLine(const QString& type, const QDate& date);
    QString LineText(const QString& type) const;
};
