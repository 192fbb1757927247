#pragma once
// TR2013RepForm: the parameter form of the account turnover book ("ОТЧЕТ.ОБОРОТЫ_СЧЕТА", the menu's
// "Главная книга"). The user chooses the account (groups allowed; none: every account), whether the
// correspondent columns go down to sub-accounts, and which column groups the book prints. "Отчет"
// folds the period's entries into (top-level account, month, correspondent, side) rows of the report
// table, builds the book: for each top-level account concerned a row per calendar month of the
// period with the opening balance, the debit and credit turnovers by correspondent and the closing
// balance, and the period's total row, and prints it account by account, each with the template
// reloaded and only the correspondent columns that hold an amount.

#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"

#include <QStringList>

#include <map>
#include <memory>
#include <tuple>

class QCheckBox;
class QGroupBox;

class TR2013RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2013RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2013RepForm() override;

    // ---- controls ----
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QCheckBox* ctDBCheckBoxSSVisible = nullptr;
    // The column groups, each with "Дебет" and "Кредит".
    QGroupBox* ctGroupBoxBSaldo = nullptr;
    QGroupBox* ctGroupBoxOborot = nullptr;
    QGroupBox* ctGroupBoxESaldo = nullptr;
    QGroupBox* ctGroupBoxAcOborot = nullptr;
    QCheckBox* ctDBCheckBoxBSaldoD = nullptr;
    QCheckBox* ctDBCheckBoxBSaldoC = nullptr;
    QCheckBox* ctDBCheckBoxOborotD = nullptr;
    QCheckBox* ctDBCheckBoxOborotC = nullptr;
    QCheckBox* ctDBCheckBoxESaldoD = nullptr;
    QCheckBox* ctDBCheckBoxESaldoC = nullptr;
    QCheckBox* ctDBCheckBoxAcOborD = nullptr;
    QCheckBox* ctDBCheckBoxAcOborC = nullptr;

    // ---- handlers ----
    void FormCreate();
    void FormDestroy();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // The root of the account's chain of parents; 0 when the account or a parent on the way is
    // missing from the chart.
    int TopAccount(int accountId) const;

    // The accounts printed by the last run, in order, and the used columns of the last one.
    const QStringList& PrintedAccounts() const { return FPrint; }
    // The book of the current run (none outside a run).
    TDnDataSet* Book() const { return FBook.get(); }

private:
    bool FSubAccountsVisible = false;
    int FChosen = 0;
    int FFirstMonth = 0, FLastMonth = 0, FFirstYear = 0, FLastYear = 0;
    QStringList FDebitColumns, FCreditColumns, FPrint;
    // The lists of used columns lent to the report while an account is printed.
    QStringList FUsedDebit, FUsedCredit;
    std::unique_ptr<TDnDataSet> FBook;

    struct TBookRow
    {
        qint64 OpeningDebit = 0, OpeningCredit = 0, TurnoverDebit = 0, TurnoverCredit = 0;
        std::map<QString, qint64> Debit, Credit;
    };
    // The book's rows by (top account, kind, year, month).
    std::map<std::tuple<int, int, int, int>, TBookRow> FRows;

    QList<TParamCheckBox> FlagBoxes() const;
    void LoadSettings();
    void StoreSettings();
    // Folds the kept entries into the turnover table; false when broken.
    bool CollectTurnovers();
    // The shown codes of the account's chain (itself and, with sub-accounts visible, its parents).
    QStringList AccountChain(int accountId);
    // Adds the turnover rows and the opening balances to the book's rows; false when broken.
    bool FillTurnovers();
    bool FillOpeningBalances();
    void CreateBookTable();
    // Writes the months and the total of every printed account, balances carried month to month.
    void WriteBookRows();
    // Builds the book account by account.
    void PrintAccounts();
};
