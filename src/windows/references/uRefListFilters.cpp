#include "windows/references/uRefListFilters.h"

#include "core/data/uSqlText.h"
#include "core/util/uDates.h"
#include "shell/mdi/uSetFilterForm.h"

namespace RefListFilters {

QString QuickFilterColumn(const QString& gridFieldName)
{
    static const QString code = QStringLiteral("IDCODE_");
    static const QString descr = QStringLiteral("IDDESCR_");
    if (gridFieldName.startsWith(code, Qt::CaseInsensitive))
        return gridFieldName.mid(code.size());
    if (gridFieldName.startsWith(descr, Qt::CaseInsensitive))
        return gridFieldName.mid(descr.size());
    return gridFieldName;
}

QString QuickFilterText(const QString& column, const cds::Value& value)
{
    bool isNull = false;
    const QString text = SqlText::Value(value, &isNull);
    if (isNull)
        return QLatin1Char('(') + column + QStringLiteral(" is null)");
    return QLatin1Char('(') + column + QLatin1Char('=') + text + QLatin1Char(')');
}

QString StaffFilterText(int sectionId, int brigadeId, bool dismissedOnly)
{
    QStringList parts;
    if (sectionId != 0)
        parts << QStringLiteral("(IDOTD_=") + QString::number(sectionId) + QLatin1Char(')');
    if (brigadeId != 0)
        parts << QStringLiteral("(IDBRIG_=") + QString::number(brigadeId) + QLatin1Char(')');
    QString text = parts.join(QStringLiteral("and "));
    if (!text.isEmpty())
        text += QStringLiteral("and ");
    text += dismissedOnly ? QStringLiteral("(ISNOTWORK_=") : QStringLiteral("(ISNOTWORK_<>");
    return text + SqlText::Quote(QStringLiteral("1")) + QLatin1Char(')');
}

QDate ReportFormFilterDate(int monthIndex, int year)
{
    int month = monthIndex;
    if (month == 0 && year != 0)
        month = 12;
    const QDate first(year, month, 1);
    if (year <= 0 || !first.isValid())
        return {};
    return first.addMonths(1).addDays(-1);
}

QString ReportFormFilterText(const QDate& date)
{
    if (!date.isValid())
        return {};
    const QString d = SqlText::Value(cds::Value(date));
    return QStringLiteral("((BDATE_<=") + d + QStringLiteral(") and ((EDATE_ is null) or (EDATE_>=") + d
           + QStringLiteral(")) or (ELEMENT_=") + SqlText::Quote(QStringLiteral("0")) + QStringLiteral("))");
}

namespace {

int IdIn(const QHash<QString, cds::Value>& row, const QString& column)
{
    const cds::Value v = row.value(column);
    return v.isNull() ? 0 : int(v.toDouble());
}

QString TextIn(const QHash<QString, cds::Value>& row, const QString& column)
{
    const cds::Value v = row.value(column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

QStringList PanelSelection(const QString& tableKey, const QHash<QString, cds::Value>& row, const QDate& today)
{
    QStringList conditions;
    auto idClause = [&](const QString& rowColumn, const QString& listColumn) {
        if (const int id = IdIn(row, rowColumn); id != 0)
            conditions << QLatin1Char('(') + listColumn + QLatin1Char('=') + QString::number(id) + QLatin1Char(')');
    };
    const QString archive = TextIn(row, QStringLiteral("ISARCHIVE_"));
    if (tableKey == QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА")) {
        idClause(QStringLiteral("IDURL_"), QStringLiteral("OWNER_"));
        idClause(QStringLiteral("IDPODR_"), QStringLiteral("IDPODR_"));
        idClause(QStringLiteral("IDFIZL_"), QStringLiteral("IDFIZL_"));
        idClause(QStringLiteral("IDVRABOT_"), QStringLiteral("IDVRABOT_"));
        if (archive == QLatin1String("0"))
            conditions << QStringLiteral("((ISARCHIVE_=") + SqlText::Quote(archive) + QStringLiteral(") or (ISREGACT_=")
                              + SqlText::Quote(QStringLiteral("1")) + QStringLiteral("))");
        else if (archive == QLatin1String("1"))
            conditions << QStringLiteral("(ISARCHIVE_=") + SqlText::Quote(archive) + QLatin1Char(')');
    } else if (tableKey == QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ")) {
        idClause(QStringLiteral("IDURL_"), QStringLiteral("OWNER_"));
        idClause(QStringLiteral("IDPODR_"), QStringLiteral("IDPODR_"));
        idClause(QStringLiteral("IDDLJ_"), QStringLiteral("IDDLJ_"));
        idClause(QStringLiteral("IDKP_"), QStringLiteral("IDKP_"));
        if (archive == QLatin1String("0") || archive == QLatin1String("1"))
            conditions << QStringLiteral("(ISARCHIVE_=") + SqlText::Quote(archive) + QLatin1Char(')');
        else if (archive == QLatin1String("3"))
            conditions << QStringLiteral("(VAKF_>0)");
    } else if (tableKey == QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ")) {
        for (const char* column : {"IDURL_", "IDUA_", "IDKAG_", "IDSTATUS_", "IDTYPEDOG_", "IDOKAG_"})
            idClause(QString::fromLatin1(column), QString::fromLatin1(column));
    } else if (tableKey == QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД")) {
        if (const int id = IdIn(row, QStringLiteral("IDKPP_")); id != 0)
            conditions << QStringLiteral("(IDKPP_ = ") + QString::number(id) + QLatin1Char(')');
    }
    return conditions;
}

bool ValidContractsPeriod(const QString& tableKey, const QHash<QString, cds::Value>& row, const QDate& today,
                          TContractPeriod* period)
{
    if (tableKey != QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ") || TextIn(row, QStringLiteral("ISACTIVE_")) != QLatin1String("1"))
        return false;
    const cds::Value date = row.value(QStringLiteral("BPERIOD_"));
    const QDate from = !date.isNull() && date.toDate().isValid() ? date.toDate() : today;
    if (period)
        *period = {from, LastDayOfMonth(from)};
    return true;
}

bool ContractValidIn(const QString& begins, const QString& ends, const TContractPeriod& period)
{
    QDate begin, end;
    if (!begins.trimmed().isEmpty() && !FilterText::ParseDate(begins, &begin))
        return false;
    if (!ends.trimmed().isEmpty() && !FilterText::ParseDate(ends, &end))
        return false;
    return (!begin.isValid() || begin <= period.To) && (!end.isValid() || end >= period.From);
}

QString PrintFilterText(const QString& listFilter)
{
    QString text = listFilter;
    text.remove(QStringLiteral("(element_ = '0') or "), Qt::CaseInsensitive);
    return text.trimmed();
}

QString QuickFindText(const QString& typed)
{
    return typed.trimmed().toUpper();
}

bool QuickFindMatches(const QString& typedText, const QString& value)
{
    const QString typed = QuickFindText(typedText);
    const QString v = value.trimmed().toUpper();
    if (v.startsWith(typed))
        return true;
    QString packed = v;
    packed.remove(QLatin1Char(' '));
    return packed.startsWith(typed);
}

QList<int> FittedColumnWidths(QList<int> widths, int minimumSum, int room)
{
    if (widths.isEmpty())
        return widths;
    int sum = 0;
    for (int w : widths)
        sum += w;
    if (sum < minimumSum) {
        widths.last() += minimumSum - sum;
        sum = minimumSum;
    }
    if (sum > room) {
        const int left = room - (sum - widths.last());
        if (left > 0)
            widths.last() = left;
    }
    return widths;
}

}  // namespace RefListFilters
