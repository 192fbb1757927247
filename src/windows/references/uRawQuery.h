#pragma once
// A query typed in the raw table browser, run against the configuration's storage: a SELECT only,
// in a read-only transaction of its own (Firebird) or through the dBASE folder's reader. The
// columns and the rows as texts, the time it took, or the engine's reason why it could not run.

#include <QString>
#include <QStringList>

#include <vector>

class TAppConsoleCustom;

struct TRawQueryResult
{
    bool Ok = false;
    QString Error;                       // a Russian message with the engine's text
    QStringList Columns;
    std::vector<QStringList> Rows;
    qint64 ElapsedMs = 0;
    // "RecCount = "<n>";  Exec Time = "<mm:ss:zzz>""
    QString ResultLine() const;
};

TRawQueryResult RunRawQuery(TAppConsoleCustom& console, const QString& text);
