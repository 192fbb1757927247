#pragma once
// TTaxRegisterForm: what the parameter forms of the tax-accounting registers share. Each of them
// keeps one stored parameter row per report key (REPKIND_), made and written when the form opens;
// stores its window's layout under the code of its report key's print template; selects the
// entries of the journal by the period, legal entity and sector of the parameter row and by the
// register's alternative conditions; shows its progress in the status line and stops between rows
// when Ctrl+C was pressed; and hands the report table, ordered by date when the register left no
// order, to the report build.
//
// Lists of ids that come from stored rows or the chart are read as whole numbers only: a list
// goes into a condition as numbers joined by commas, and an empty list as a condition that
// selects nothing.

#include "reports/workbook/uCustomReportForm.h"

#include "platform/cds/uCdsTypes.h"

#include <QDate>
#include <QHash>
#include <map>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QWidget;
class TBookkeepingTotals;
class TDnDataSet;
class TRefChoiceFrame;

// A row of a report table: its columns by field key ("_DATE_") with their values.
using TRegisterRow = QList<QPair<QString, cds::Value>>;

// One entry of the journal as the registers read it.
struct TTaxEntry
{
    int Id = 0;
    QDate Date;
    QString Time;
    int Debit = 0, Credit = 0;
    std::array<int, 5> DebitAnalytics{}, CreditAnalytics{};
    qint64 Kopecks = 0;     // the amount in kopecks
    double Quantity = 0;
    QString Descr, DocNum;
    int Document = 0;       // the posting document (CONNECT_)
    int DocumentKind = 0;   // IDCODE_
};

// The whole numbers of a stored id list ("12,5,7"); parts that are not whole numbers are left out
// and named in `rejected`.
QList<int> ParseIdList(const QString& text, QStringList* rejected = nullptr);
// The ids joined by "," without blanks.
QString JoinIds(const QList<int>& ids);
// "(<column> in (<ids>))"; a condition that selects nothing for an empty list.
QString IdInCondition(const QString& column, const QList<int>& ids);
// The element ids of the chart under the codes (a group stands for all its elements), in order.
QList<int> ChartIdsByCodes(const QStringList& codes);
// A date column of the current row; the zero date and null as no date.
QDate DateOf(TDnDataSet& set, const QString& key);
// A number kept as text ("1,5" or "1.5"); 0 when it is none.
double DecimalOf(const cds::Value& v);
// A panel of the form's main panel laid out from top to bottom.
QFrame* NewPanel(QWidget* parent, const char* name);
// A caption and a combo box side by side on the panel, with the items given.
QComboBox* NewLabelledCombo(QWidget* panel, const char* labelName, const QString& caption, const char* comboName,
                            const QStringList& items, QLabel** label = nullptr);
// Months between two dates counted as whole average months of 30.4375 days, cut off.
int AverageMonthsBetween(const QDate& from, const QDate& to);

class TTaxRegisterForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TTaxRegisterForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TTaxRegisterForm() override;

    // The report key the form was opened with.
    QString ReportKey() const;
    // The code of the report key's print template, under which the window's layout is kept.
    QString SettingsName;
    // The entries of the last selection (none before).
    std::unique_ptr<TDnDataSet> Entries;
    // The columns the next selection of entries reads: all, or those ReadEntries needs.
    bool EntryColumnsOnly = false;
    int ProgressCount = 0, ProgressTotal = 0;

    // Opens the journal of entries over the parameter row's period, legal entity and sector and
    // the alternatives among c1..c3 (empty ones left out); true when any entry was selected.
    bool OpenTaxEntries(const QString& c1, const QString& c2 = QString(), const QString& c3 = QString());
    // The selected entries read into memory in the journal's order (date, id).
    std::vector<TTaxEntry> ReadEntries();
    // The bookkeeping totals of the parameter row's period, legal entity and sector for the
    // accounting kind (empty: every kind), restricted by the condition c; null when the run was
    // broken or nothing was calculated. The form keeps them until the end of the run.
    TBookkeepingTotals* OpenTaxTotals(const QString& c, const QString& kind = QStringLiteral("НУ"));
    std::unique_ptr<TBookkeepingTotals> Totals;
    // The expense-kind group that the debit analytics of an entry carry: the first of positions 1
    // to 3 whose book keeps a group column (IDGVR_ or IDVIDRASH_) gives the group of the element;
    // 0 when none does.
    int DebitExpenseGroup(int debit, const std::array<int, 5>& analytics);
    // "<document kind> №<number> от <dd.MM.yyyy> <time>" of an entry.
    QString EntryDocumentText(const TTaxEntry& e);
    // Appends the rows to the report table (texts cut to their columns); false once the run was
    // broken.
    bool AppendRows(const std::vector<TRegisterRow>& rows);
    // One step of the progress ("Отчет - N%"); false once the run was broken.
    bool StepProgress();
    // A parameter of the row.
    int ParamId(const QString& key) const;
    QDate ParamDate(const QString& key) const;
    QString ParamText(const QString& key) const;
    // Writes a line into the main window's message list.
    static void AddMessageLine(const QString& line);

    // Books read once per run: the names (DESCR_) of a book's rows by id, a column of its rows
    // by id, and the book behind an account's analytic position.
    const QHash<int, QString>& BookNames(const QString& tableKey);
    const QHash<int, cds::Value>& BookColumn(const QString& tableKey, const QString& fieldKey);
    QString AnalyticBook(int accountId, int position);
    // The position (1..5) at which an account keeps the book; 0 when it keeps none.
    int AnalyticPosition(int accountId, const QString& tableKey);
    // The id of the expense-kind group with the kind (compared in upper case); 0 when none.
    int GroupIdByKind(const QString& kind);
    // The id of the element of a book with the kind (KIND_, compared in upper case); 0 when none.
    int IdByKind(const QString& tableKey, const QString& kind);
    // A choice frame of the form on a panel of its own, bound to a column of the parameter row.
    TRefChoiceFrame* NewChoiceFrame(QFrame*& panel, const char* panelName, const char* frameName, const QString& caption,
                                    const QString& field, const QString& book);
    // A column of the current entry ("_IDANL" + position + side, e.g. ("_IDANL", 3, "CT_")).
    int EntryId(const QString& key) const;
    int EntryAnalytic(int position, const QString& side) const;

protected:
    // The shared steps of creation; a derived form calls it first in its own creation.
    void PrepareTaxForm();
    // The start of a run: the base step, the report table emptied; false when the run cannot go.
    bool StartRun();
    // The end of a run: the table ordered by date when it has no order yet, and built (nothing
    // is built after Ctrl+C); the run's data sets are let go in any case.
    void FinishRun();
    // A whole run of one register: the start, the register's rows, the build; the run's entries
    // and totals let go also when the register fails.
    void RunRegister(const std::function<void()>& fill);
    // The parameter row written to the database when it holds changes.
    void WriteParamRow();

private:
    QHash<QString, QHash<int, QString>> FNames;
    QHash<QString, QString> FGroupColumns;
    QHash<QString, QHash<int, cds::Value>> FColumns;
    std::map<std::pair<int, int>, QString> FAnalyticBooks;
};
