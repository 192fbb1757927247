#pragma once
// The values a control ratio is evaluated on, held for one check: the rows of a reporting form's
// values (from the calculated workbooks, from the table rows of interchange documents, or the
// actual expenses of the estimates) with their name, form, document, row and source of finance,
// and the further columns the ratios' filters use. Sums are added in fixed point (ten-thousandths),
// so that sums of decimals carry no binary noise.
//
// A ratio's filter is a condition of the data layer's own language over the rows' columns; it is
// parsed and evaluated here, never put into a statement.

#include "platform/cds/uCdsCondition.h"
#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TDnDataSet;

class TVNORatioValues
{
public:
    struct TRow
    {
        QString Name;
        int Form = 0;
        int Connect = 0;        // the document of the row
        int NumRow = 0;         // the workbook row (or sheet) of the value
        QString IFin;
        qint64 Sum = 0;         // ten-thousandths
        qint64 SumVB = 0;       // off-budget sum of an estimate row
        int Kosgu = 0;
        QString Text;           // the value as a text (workbook values)
    };

    // Which rows of a name take part.
    struct TSelection
    {
        std::optional<int> Form;              // the form, when given
        QString IFin;                         // the source of finance, when not empty
        std::optional<QSet<int>> NumRows;     // the workbook rows (journal mode)
        std::optional<QSet<int>> Connects;    // the documents (per institution)
        int Kosgu = 0;                        // the КОСГУ, when not 0
        const cds::Condition* Filter = nullptr;  // bound to these rows (see Bind)
    };

    // The further columns kept for filters, upper-case, before rows are added.
    void KeepColumns(const QStringList& columns) { FWanted = columns; }

    // The rows of a data set: the name, form, document, source of finance and sums of the given
    // columns (empty: not read); the set's position and filter are left as they were.
    void AddRows(TDnDataSet& set, const QString& nameColumn, const QString& sumColumn, const QString& sumVBColumn = QString(),
                 const QString& kosguColumn = QString(), const QString& numRowColumn = QString());
    void AddRow(const TRow& row, const std::vector<cds::Value>& extra = {});

    // Binds a condition to the columns of these rows; false with the parser's message when it names
    // a column the rows do not have.
    bool Bind(cds::Condition& condition, QString& error) const;

    // The sum of a name's rows (ten-thousandths).
    qint64 Sum(const QString& name, const TSelection& selection, bool offBudget = false) const;
    // The sum of all rows of the selection, whatever their name.
    qint64 SumAll(const TSelection& selection, bool offBudget = false) const;

    const std::vector<TRow>& Rows() const { return FRows; }
    bool IsEmpty() const { return FRows.empty(); }
    // The rows of a form in the order of their workbook rows.
    std::vector<int> RowsOfForm(int form) const;

    // Ten-thousandths of a value.
    static qint64 Fixed(double value);
    // A sum as a formula's operand: "." as separator, no trailing zeros, a negative one in
    // parentheses ("10", "2.5", "(-3.25)").
    static QString SumText(qint64 sum);

private:
    class TAccessor;
    bool Accepts(int index, const TSelection& selection) const;
    std::vector<TRow> FRows;
    QHash<QString, std::vector<int>> FByName;
    QStringList FWanted;            // wanted further columns
    QStringList FColumns;           // the further columns the rows have
    std::vector<cds::FieldType> FTypes;
    std::vector<cds::Value> FExtra; // row-major, FColumns.size() per row
};
