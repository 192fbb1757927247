#pragma once
// TDeletePeriod: the deletion of the accounting data before the date from which the work goes on
// ("Дата начала работы с системой:", the end date of the run), without a screen. Four stages:
//   0, 1  the cards of materials and of goods take their balances as of that date (their begin
//         balances moved to it, their end balances recomputed to today), and the date becomes the
//         start of the stock balances (_BDATESCRD_);
//   2     the journal of documents before the date (or without one) is read, kind by kind, and
//         deleted — refused unless the stock balances start at that date;
//   3     the entries, the register turnovers and the bookkeeping totals before the date, and the
//         rows of every document table of the deleted documents (in statements of at most 1,000
//         characters of ids, each listed in the message list); the year of the date becomes the
//         year of the start of work (_BYEAR_).
// Only an administrator may run it. Each table's deletions go in one transaction; a failure ends
// the run with its reason.

#include "platform/cds/uCdsTypes.h"
#include "service/processing/uProcessing.h"

#include <functional>
#include <map>
#include <vector>

class TDeletePeriod : public TProcessing
{
    Q_OBJECT
public:
    explicit TDeletePeriod(QObject* owner = nullptr);

    bool SetDateMPZ = false;      // stages 0 and 1
    bool DeletePeriod = false;    // stages 2 and 3
    QDate StartDate() const { return FEndDate; }

    // What the last run did: the deleted journal ids by document kind, in the order of the walk.
    std::map<int, std::vector<qint64>> DeletedIds;
    QStringList Lines;            // the lines given to the message list
    // Called once the run is allowed, before it changes anything (the verified copy); false ends it.
    std::function<bool()> BeforeChanges;
    QString Error;

    // The ids as the statements list them: chunks of at most `limit` characters of "1,2,3" text,
    // cut after the last whole id.
    static QStringList Chunks(const std::vector<qint64>& ids, int limit = 1000);

    bool Prepare() override;
    bool OpenStage0() override { return true; }
    bool OpenStage1() override { return true; }
    bool RunStage0() override { return RecalcCards(0); }
    bool RunStage1() override { return RecalcCards(1); }
    bool RunStage2() override;
    bool RunStage3() override;

private:
    QDate OptionDate(const QString& key) const;
    bool WriteOption(const QString& key, const cds::Value& value);
    bool RecalcCards(int stage);
    // "DELETE FROM <table> WHERE (<column> is null) or (<column> < D)" on the table's connection,
    // the date bound (Firebird) or written by the data layer's quoting routine (dBASE).
    int DeleteBefore(const QString& tableName, const QString& column);
    bool DeleteByConnect(const QString& tableKey, const QString& tableName, const std::vector<qint64>& ids);
    void Message(const QString& line);
};
