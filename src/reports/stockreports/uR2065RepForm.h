#pragma once
// TR2065RepForm: the parameter form of the inventory card of one fixed asset. The asset chosen
// decides the card: an asset kept one by one prints its inventory card (form 0504031) on one date,
// its attributes restored to that date, with its depreciation, useful life and the modernisations,
// partial write-offs and revaluations dated before it; an asset kept by groups prints the card of
// group accounting (form 0504032) for a period, per legal entity, account, budget code, department
// and person: opening balance, receipts, disposals, revaluations, depreciation and closing balance.
// A change of asset switches between the one date and the period and resets the dates and the
// depreciation figures. The data comes from the fixed-asset register's cards and their history.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QString>

#include <map>
#include <tuple>

class QLineEdit;
class TAssetBooks;
class TRegister;

class TR2065RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2065RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2065RepForm() override;

    // ---- controls ----
    QFrame* ctPanelNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    QFrame* ctPanelPeriod = nullptr;
    QLineEdit* ctDBEditPeriod = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    // The idle step: a change of the chosen asset switches the panels and resets the period.
    void IdleStep();
    void ResetPeriod();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    bool GroupAccounting() const { return FGroup; }

private:
    // The key of a group row: legal entity, account, budget code, department, person, row kind, date.
    using TGroupKey = std::tuple<int, int, int, int, int, int, QDate>;
    struct TGroupRow
    {
        double Quantity = 0, Sum = 0, Depreciation = 0;
        QDate Date;
    };

    int FAsset = 0;
    bool FGroup = false;
    // During a run.
    QDate FBegin, FEnd;
    TRegister* FReg = nullptr;
    const TAssetBooks* FBooks = nullptr;
    std::map<TGroupKey, TGroupRow> FGroupRows;

    bool CollectCardHistory();
    bool AddGroupBalances();
    void AddGroupMovements();
    void AccumulateGroupRow(int kind, int department, const QDate& date, double quantity, double amount, int person);
    void WriteGroupRows();
    void SyncPeriodEdit(bool fromPeriod);
};
