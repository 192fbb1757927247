#pragma once
// The statements with which the budget chart conversion moves accounts, analytics and sources of
// finance in the stored tables, set-based and never row by row. A template is a whole statement in
// which "[DS]" stands for the physical table; ExecuteReplacement runs the prepared templates over
// the journal, the entries, the totals, the registers, the cards of fixed assets, materials and
// nomenclature and the document tables of the families the scope reaches (never family "22").
//
// Ids in the templates are numbers the conversion itself writes; the one text a template may carry,
// the source of finance written into IFIN_, goes as the value of its "?" marker. Physical names come
// from the data dictionary and are checked as identifiers before any statement runs.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TBudgetReplacement
{
public:
    // ---- what a stage prepares ----
    QString MainTemplate;          // tables keyed by IDACC_ / IDANL1_..IDANL5_ (+ side suffix)
    QString CardTemplate;          // cards (keyed by ID_) and their registers (keyed by IDNOM_)
    QString EntrySourceTemplate;   // second statement for the entries
    QString CardSourceTemplate;    // second statement for the cards
    QString RegisterTemplate;      // material and nomenclature registers, when it differs
    QString NewFinanceSource;      // the value of every "?" of a template
    // Document families reached: 1 all, 2 and 10 "01" and "19", 3 "04" and "19", 4 "05" and "19".
    int TableScope = 1;
    // "code=id,id,..." per source of finance.
    QStringList FinanceSourceKbkList;

    void ClearTemplates();

    // The template with IDACC_ and IDANL<n>_ moved to the side suffix ("DT_", "BS_", ...): the
    // main template when the given one is empty.
    QString SideTemplate(const QString& given, const QString& suffix) const;

    // Runs the templates: kind "БТ", "OS", "MAT", "NOM" or empty; kbkIds a comma list or empty.
    // Throws (the storage's error) when the database refuses a statement.
    void ExecuteReplacement(const QString& kind, const QString& kbkIds = QString());

    // One statement on one table ("[DS]" replaced, "?" bound to NewFinanceSource); nothing for an
    // empty text. The number of rows it changed.
    int Run(const QString& statementTemplate, const QString& table);
    // A statement as it stands, with values for its "?" markers.
    int RunStatement(const QString& statement, const QVariantList& params = {});

    // Statements run and rows changed since the object was made (progress and tests).
    int StatementsRun = 0;
    qint64 RowsChanged = 0;
    // Called before every statement with its text (tests, the benchmark's log).
    std::function<void(const QString&)> OnStatement;

private:
    struct TDocTable
    {
        QString Name;
        QString Family;
        QStringList AccountColumns;   // IDACC<suffix> present, upper case
    };
    QList<TDocTable> FDocTables;
    bool FDocTablesRead = false;
    // The account, analytics and card columns of every physical table, upper case.
    QHash<QString, QSet<QString>> FAccountColumns;
    // False when the statement names an account or analytics column the table does not have:
    // no row of the table carries that analytic, so the statement has nothing to move.
    bool TableHasColumns(const QString& table, const QString& statement);
    void ReadDocumentTables();
    void RunDocumentTables();
};
