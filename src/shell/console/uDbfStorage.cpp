#include "shell/console/uDbfStorage.h"

#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfProvider.h"
#include "core/data/uSqlText.h"

std::unique_ptr<cds::Provider> TDbfDnStorage::CreateProvider(const QString& tableName)
{
    auto p = std::make_unique<dbase::TDbfProvider>(FDb);
    p->SetTableName(tableName);
    return p;
}

int TDbfDnStorage::ExecSQL(const QString& statement)
{
    try {
        return FDb.ExecSQL(statement);
    } catch (const dbase::EDbfError& e) {
        throw cds::Error(e.Message());
    }
}

QString TDbfDnStorage::InlineParams(const QString& statement, const QVariantList& params)
{
    QString out;
    out.reserve(statement.size() + 16 * params.size());
    QChar quote;
    qsizetype next = 0;
    for (const QChar c : statement) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c != QLatin1Char('?')) {
            out += c;
            continue;
        }
        if (next >= params.size())
            throw cds::Error(QStringLiteral("Не хватает значений для запроса: ") + statement);
        bool isNull = false;
        const QString literal = SqlText::Value(cds::Value::fromVariant(params[next++]), &isNull);
        out += isNull ? QStringLiteral("NULL") : literal;
    }
    if (next != params.size())
        throw cds::Error(QStringLiteral("Лишние значения для запроса: ") + statement);
    return out;
}

int TDbfDnStorage::ExecSQLParams(const QString& statement, const QVariantList& params)
{
    return ExecSQL(InlineParams(statement, params));
}

bool TDbfDnStorage::InTransaction() const
{
    return FDb.InTransaction();
}

void TDbfDnStorage::StartTransaction()
{
    if (!FDb.InTransaction())
        FDb.StartTransaction();
}

void TDbfDnStorage::Commit()
{
    try {
        FDb.Commit();
    } catch (const dbase::EDbfError& e) {
        throw cds::Error(e.Message());
    }
}

void TDbfDnStorage::Rollback()
{
    FDb.Rollback();
}

void TDbfDnStorage::Reconnect()
{
    // The tables stay open. Each one reads its header (record count, change stamp, structure)
    // under its lock before every use, follows a file that another program rebuilt and loads
    // its index again when the stamp moved, so the next read already sees every workstation's
    // saves. Closing them here made the next save of the same table read its whole index file
    // again: a run of saves to a growing table cost the square of its size.
}

void TDbfDnStorage::OpenWithoutMissingIndexes()
{
    FDb.SetIgnoreMissingIndexes(true);
}

TDbfDnStorage::~TDbfDnStorage()
{
    // The data sets' providers use this storage's transactions: they go first.
    DetachProviders();
}
