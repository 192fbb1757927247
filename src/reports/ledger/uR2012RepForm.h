#pragma once
// TR2012RepForm: the parameter form of the chessboard sheet ("ОТЧЕТ.ШАХМАТКА"). "Отчет" takes the
// entries of the period from the bookkeeping totals, folds them into pairs of accounts in the report
// table (entries of a zero amount, of an off-balance account or of an account the chart lacks stay
// out), and builds the matrix: a row per debit account, a column per credit account (with
// "Видимость субсчетов" every account of each chain, otherwise the top-level accounts), each cell
// the turnover between the two including their sub-accounts, the row's total in ITOG_ and the row
// "Кред.Обороты" of the credit turnovers. The matrix and its column list are lent to the report for
// its fill step and taken back when the run ends, however it ends.

#include "reports/workbook/uCustomReportForm.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <memory>

class QCheckBox;

class TR2012RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2012RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2012RepForm() override;

    // ---- controls ----
    QFrame* ctPanelVisible = nullptr;
    QCheckBox* ctDBCheckBoxSSVisible = nullptr;

    // ---- handlers ----
    void FormCreate();
    void FormDestroy();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // The matrix column of a credit account: "C", the code without points, "_".
    static QString MatrixColumnName(const QString& code);
    // The account is missing from the chart or off-balance.
    bool IsNotBalanceAccount(int accountId);

    // The columns of the last run (sorted codes).
    const QStringList& Columns() const { return FColumns; }
    // The matrix of the last run while the report builds (none outside a run).
    TDnDataSet* Matrix() const { return FMatrix.get(); }

private:
    bool FSubAccountsVisible = false;
    QStringList FColumns;
    QStringList FCreditColumns;
    std::unique_ptr<TDnDataSet> FMatrix;
    QHash<int, bool> FNotBalance;

    void LoadSettings();
    void StoreSettings();
    // Folds the kept entries into the pair table and collects the columns; false when broken.
    bool CollectPairs();
    // Walks the pair table into the matrix; false when broken.
    bool FillMatrix();
    // The shown codes of the account's chain (itself and, with sub-accounts visible, its parents)
    // into the sorted `list`.
    void AddAccountChain(int accountId, QStringList& list);
    void CreateMatrixTable();
    // Adds the amount to the row of the kind (0: the account's, 1: the credit turnovers) in the
    // columns of the current credit account and to its total.
    void AddToMatrixRow(int kind, int accountId, qint64 amount);
    // Writes the rows summed up into the matrix table.
    void WriteMatrixRows();

    struct TMatrixRow
    {
        QHash<QString, qint64> Cells;
        qint64 Total = 0;
    };
    // The matrix rows by (account, kind), in the matrix's index order.
    std::map<std::pair<int, int>, TMatrixRow> FRows;
};
