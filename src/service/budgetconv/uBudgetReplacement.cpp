/*
 * Turns statement templates into updates of accounts, analytics and sources of finance, and runs
 * them table by table. ExecuteReplacement picks the tables by kind and TableScope, SideTemplate
 * and Replaced fit the column names, and Run puts in the table name and the parameters. Run passes
 * over an empty template and a table that lacks a needed column, so callers need not test for
 * either. The templates, TableScope and NewFinanceSource must be set before ExecuteReplacement is
 * called. The data dictionary is read at the first need and kept for later statements.
 */
#include "service/budgetconv/uBudgetReplacement.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDataStorage.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uTableEngine.h"

#include <QRegularExpression>
#include <QSet>
#include <QVariantList>

namespace uBudgetReplacement {

// The side suffixes of the document tables, in the order they are run; "_" is the plain IDACC_.
const char* const kDocSuffixes[] = {"BS_", "KS_", "DS_", "NS_", "XS_", "ZT_", "NZT_", "_"};

// The text is taken by value, so a member template passed in stays unchanged and can be used for
// the next column.
QString Replaced(QString text, const QString& from, const QString& to)
{
    return text.replace(from, to);
}

}  // namespace uBudgetReplacement

using namespace uBudgetReplacement;

// An emptied template switches its statements off, because Run returns 0 for it.
void TBudgetReplacement::ClearTemplates()
{
    MainTemplate.clear();
    CardTemplate.clear();
    EntrySourceTemplate.clear();
    CardSourceTemplate.clear();
    RegisterTemplate.clear();
}

// Fits a template to one side of an entry or document by changing the account and the five
// analytics columns together. With "DT_", "IDACC_" becomes "IDACCDT_" and "IDANL2_" becomes
// "IDANL2DT_". An empty given means the main template; if that is empty too, so is the result, and
// Run skips it.
QString TBudgetReplacement::SideTemplate(const QString& given, const QString& suffix) const
{
    QString text = given.isEmpty() ? MainTemplate : given;
    if (text.isEmpty())
        return text;
    text.replace(QStringLiteral("IDACC_"), QStringLiteral("IDACC") + suffix);
    for (int n = 1; n <= 5; ++n)
        text.replace(QStringLiteral("IDANL%1_").arg(n), QStringLiteral("IDANL%1").arg(n) + suffix);
    return text;
}

// The single point where statements reach the database. OnStatement sees the text and
// StatementsRun grows before the execution, while RowsChanged grows only after it. Throws when
// there is no open storage.
int TBudgetReplacement::RunStatement(const QString& statement, const QVariantList& params)
{
    TDnDataContext* context = DnDataContext();
    TDnStorage* storage = context ? context->Storage() : nullptr;
    if (!storage)
        throw std::runtime_error("Нет соединения с базой данных");
    if (OnStatement)
        OnStatement(statement);
    ++StatementsRun;
    const int n = params.isEmpty() ? storage->ExecSQL(statement) : storage->ExecSQLParams(statement, params);
    RowsChanged += n;
    return n;
}

// Tells whether the table has each account, analytics and IDNOM_ column that the statement names;
// other columns, such as IFIN_, are not checked. This lets one template be tried on tables of
// differing structure: a statement with IDACCNZT_ is passed over where that column is absent.
bool TBudgetReplacement::TableHasColumns(const QString& table, const QString& statement)
{
    if (!FDocTablesRead)
        ReadDocumentTables();
    auto it = FAccountColumns.constFind(table.toUpper());
    if (it == FAccountColumns.constEnd())
        return true;   // a table the dictionary does not describe: the database judges
    static const QRegularExpression column(QStringLiteral("\\b(IDACC[A-Z]*_|IDANL[1-5][A-Z]*_|IDNOM_)"));
    for (auto m = column.globalMatch(statement.toUpper()); m.hasNext();)
        if (!it->contains(m.next().captured(1)))
            return false;
    return true;
}

// Returns the number of rows changed, or 0 when the statement was not run. The table name is
// spliced into the text and cannot be a parameter, hence CheckedIdentifier.
int TBudgetReplacement::Run(const QString& statementTemplate, const QString& table)
{
    if (statementTemplate.trimmed().isEmpty() || !TableHasColumns(table, statementTemplate))
        return 0;
    const QString statement = Replaced(statementTemplate, QStringLiteral("[DS]"), TTableEngine::CheckedIdentifier(table));
    QVariantList params;
    // Each question mark receives the new source of finance, so a template may use "?" for nothing
    // else; two marks give two equal parameters.
    for (const QChar c : statement)
        if (c == QLatin1Char('?'))
            params << NewFinanceSource;
    return RunStatement(statement, params);
}

// The kind "БТ" builds its own statements and returns early. "OS", "MAT" and "NOM" first treat
// their cards and registers, then share the steps at the end with any other kind.
void TBudgetReplacement::ExecuteReplacement(const QString& kind, const QString& kbkIds)
{
    const bool oneLine = FinanceSourceKbkList.size() == 1;
    if (kind == QStringLiteral("БТ")) {
        const QString base = QStringLiteral("update [DS] set IFIN_ = ? WHERE (IFIN_ = 'БТ')");
        const QString kbk = kbkIds.isEmpty() ? QString() : QStringLiteral(" and (IDKBK_ in (%1))").arg(kbkIds);
        // JURN0001 is updated without the КБК condition, for a single КБК line or the source СГ.
        // JURN0002 needs the single line, and the registers are updated in either case; for ids
        // "4,9" these get "and (IDKBK_ in (4,9))".
        if (oneLine || NewFinanceSource == QStringLiteral("СГ"))
            Run(base, QStringLiteral("JURN0001"));
        if (oneLine)
            Run(base + kbk, QStringLiteral("JURN0002"));
        for (const char* table : {"REG0004", "REG0005", "REG0006", "SET0102"})
            Run(base + kbk, QLatin1String(table));
        return;
    }
    if (kind == QStringLiteral("OS")) {
        if (TableScope == 1 || TableScope == 10) {
            // An asset card holds several accounts, so the one card template is run once for each
            // of these columns.
            for (const char* column : {"IDACCNOM_", "IDACCAM_", "IDACCNAM_", "IDACCZB_"})
                Run(Replaced(CardTemplate, QStringLiteral("IDACC_"), QLatin1String(column)), QStringLiteral("SET0102"));
            Run(CardSourceTemplate, QStringLiteral("SET0102"));
        }
        // The register names the card in IDNOM_, where the card's own table has ID_. The
        // replacement leaves "IDACC_" alone, as "ID_" does not occur in it.
        Run(Replaced(CardTemplate, QStringLiteral("ID_"), QStringLiteral("IDNOM_")), QStringLiteral("REG0006"));
        Run(SideTemplate(QString(), QStringLiteral("ZT_")), QStringLiteral("REG0006"));
        Run(SideTemplate(QString(), QStringLiteral("NZT_")), QStringLiteral("REG0006"));
        Run(Replaced(CardSourceTemplate, QStringLiteral("ID_"), QStringLiteral("IDNOM_")), QStringLiteral("REG0006"));
        Run(SideTemplate(QString(), QStringLiteral("ZT_")), QStringLiteral("REGO0006"));
        Run(SideTemplate(QString(), QStringLiteral("NZT_")), QStringLiteral("REGO0006"));
    } else if (kind == QStringLiteral("MAT") || kind == QStringLiteral("NOM")) {
        const bool mat = kind == QStringLiteral("MAT");
        if (TableScope == 1) {
            const QString cards = mat ? QStringLiteral("SET0201") : QStringLiteral("SET0202");
            Run(Replaced(CardTemplate, QStringLiteral("IDACC_"), QStringLiteral("IDACCNOM_")), cards);
            Run(CardSourceTemplate, cards);
            // From here on the register statement and the plain accounts of the document tables
            // use the register template. The member itself is overwritten, so CardTemplate has to
            // be set again before another call.
            CardTemplate = RegisterTemplate;
        }
        Run(Replaced(CardTemplate, QStringLiteral("ID_"), QStringLiteral("IDNOM_")), mat ? QStringLiteral("REG0004") : QStringLiteral("REG0005"));
    }
    Run(MainTemplate, QStringLiteral("REG0001"));
    // The source of finance first: its statements select the entries by the account they still
    // hold, which the main template's statements change.
    if (!EntrySourceTemplate.isEmpty()) {
        Run(SideTemplate(EntrySourceTemplate, QStringLiteral("DT_")), QStringLiteral("JURN0002"));
        Run(SideTemplate(EntrySourceTemplate, QStringLiteral("CT_")), QStringLiteral("JURN0002"));
    }
    Run(SideTemplate(QString(), QStringLiteral("DT_")), QStringLiteral("JURN0002"));
    Run(SideTemplate(QString(), QStringLiteral("CT_")), QStringLiteral("JURN0002"));
    RunDocumentTables();
}

// Fills two caches from the dictionary: the account, analytics and IDNOM_ columns of each named
// table for TableHasColumns, and the list of document tables for RunDocumentTables.
void TBudgetReplacement::ReadDocumentTables()
{
    FDocTablesRead = true;
    FDocTables.clear();
    TDnDataContext* context = DnDataContext();
    if (!context)
        return;
    TDataDictionary& dictionary = context->Dictionary();
    const bool interbase = context->DatabaseKind() == QStringLiteral("INTERBASE");
    for (const TDictTableRow& row : dictionary.Tables()) {
        const QString code = row.CODE_.trimmed().toUpper();
        QSet<QString> columns;
        for (const auto& column : dictionary.BuildDescriptions(row.ID_, interbase)) {
            const QString name = column.Field_Name.trimmed().toUpper();
            if (name.startsWith(QStringLiteral("IDACC")) || name.startsWith(QStringLiteral("IDANL")) || name == QStringLiteral("IDNOM_"))
                columns.insert(name);
        }
        if (!code.isEmpty())
            FAccountColumns.insert(code, columns);
        if (!code.startsWith(QStringLiteral("DOCH")) && !code.startsWith(QStringLiteral("DOCT")) && !code.startsWith(QStringLiteral("DOCO")))
            continue;
        TDocTable t;
        t.Name = TTableEngine::CheckedIdentifier(code);
        // The two characters after the four-letter prefix: "DOCT0104" belongs to family "01".
        t.Family = code.mid(4, 2);
        for (const char* suffix : kDocSuffixes) {
            const QString column = QStringLiteral("IDACC") + QLatin1String(suffix);
            if (columns.contains(column))
                t.AccountColumns << column;
        }
        // A document table without any of the listed account columns is left out, as there is
        // nothing to replace in it.
        if (!t.AccountColumns.isEmpty())
            FDocTables << t;
    }
}

// Family 22 is skipped and family 19 is taken in every scope. Scopes 2 and 10 add family 01, scope
// 3 family 04 and scope 4 family 05; any other scope takes all the remaining families.
void TBudgetReplacement::RunDocumentTables()
{
    if (!FDocTablesRead)
        ReadDocumentTables();
    for (const TDocTable& t : FDocTables) {
        if (t.Family == QStringLiteral("22"))
            continue;
        const bool common = t.Family == QStringLiteral("19");
        if ((TableScope == 2 || TableScope == 10) && !common && t.Family != QStringLiteral("01"))
            continue;
        if (TableScope == 3 && !common && t.Family != QStringLiteral("04"))
            continue;
        if (TableScope == 4 && !common && t.Family != QStringLiteral("05"))
            continue;
        for (const char* suffix : kDocSuffixes) {
            const QString s = QLatin1String(suffix);
            if (!t.AccountColumns.contains(QStringLiteral("IDACC") + s))
                continue;
            // The plain account is changed by the card template, which finds the rows by the card
            // in IDNOM_; the side accounts use the main template with their suffix.
            if (s == QStringLiteral("_"))
                Run(Replaced(CardTemplate, QStringLiteral("ID_"), QStringLiteral("IDNOM_")), t.Name);
            else
                Run(SideTemplate(QString(), s), t.Name);
        }
    }
}
