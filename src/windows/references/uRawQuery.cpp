/*
 * Runs one query typed by the user and returns its rows as text together with the elapsed time.
 * The connected database decides the path, Firebird or dBASE, and both fill the same result.
 * Failures come back as an error text in the result.
 */
#include "windows/references/uRawQuery.h"

#include "platform/dbase/uDbfDatabase.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QElapsedTimer>
#include <QTime>

// The time is counted from midnight to get it formatted: 65250 ms shows as "01:05:250".
QString TRawQueryResult::ResultLine() const
{
    const QTime t = QTime(0, 0).addMSecs(int(ElapsedMs));
    return QStringLiteral("RecCount = \"%1\";  Exec Time = \"%2\"").arg(Rows.size()).arg(t.toString(QStringLiteral("mm:ss:zzz")));
}

TRawQueryResult RunRawQuery(TAppConsoleCustom& console, const QString& text)
{
    TRawQueryResult result;
    const QString statement = text.trimmed();
    // The success mark is set only at the very end, so a refusal leaves it alone. Columns or rows
    // read before a failure may remain in the result, so callers must test the mark first.
    auto refuse = [&](const QString& reason) {
        result.Error = QStringLiteral("Запрос не выполнен:\r\n") + reason;
        return result;
    };
    if (!statement.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return refuse(QStringLiteral("выполняются только запросы SELECT."));
    QElapsedTimer clock;
    clock.start();
    try {
        if (console.DatabaseKind() == QLatin1String("INTERBASE")) {
            TFbTransactionParams params;
            // Concurrency isolation gives the query one stable snapshot for as long as it fetches.
            params.ReadOnly = true;
            params.Isolation = TFbIsolation::Concurrency;
            TFbTransaction tr(console.FIBDatabase, params);
            tr.Start();
            TFbStatement st(console.FIBDatabase, tr);
            st.Prepare(statement);
            // The engine tells what the statement is: nothing but a select runs.
            if (!st.IsSelect()) {
                tr.RollbackQuietly();
                return refuse(QStringLiteral("выполняются только запросы SELECT."));
            }
            st.Execute();
            for (int i = 0; i < st.ColumnCount(); ++i)
                result.Columns << st.Column(i).Name;
            while (st.Fetch()) {
                QStringList row;
                for (int i = 0; i < st.ColumnCount(); ++i)
                    row << st.Value(i).toString();
                result.Rows.push_back(row);
            }
            // A rollback is enough, as a read-only transaction has nothing to commit.
            tr.RollbackQuietly();
        } else if (console.DtbsCommon) {
            auto q = console.DtbsCommon->Select(statement);
            for (const cds::FieldDef& f : q->Fields())
                result.Columns << f.name;
            // The callback receives one row at a time and turns its values into text.
            q->Fetch(-1, [&](std::vector<cds::Value>& values) {
                QStringList row;
                for (const cds::Value& v : values)
                    row << v.toString();
                result.Rows.push_back(row);
            });
        } else {
            return refuse(QStringLiteral("база данных не подключена."));
        }
    } catch (const EFirebirdError& e) {
        return refuse(e.Text());
    } catch (const std::exception& e) {
        return refuse(QString::fromUtf8(e.what()));
    }
    // The time covers preparing, running and fetching the rows.
    result.ElapsedMs = clock.elapsed();
    result.Ok = true;
    return result;
}
