#pragma once
// TR2005RepForm: the parameter form of the journal of operations on the cash account
// ("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА"). The user chooses the cash account (the codes the
// journal is kept for, groups allowed) and, where currency accounting is kept, a currency. "Отчет"
// calculates the totals of the account with the entries of the period, collects the correspondent
// accounts of each side into the debit and the credit column lists, builds the report table in
// memory with one amount column per correspondent account and one line per day and cash order
// number (with the national line beside the currency line for a foreign currency) and has the report
// build the journal with the period's balances and credit turnover. The journal of the personal
// accounts (TR2006RepForm) is the same run over its own account codes, by day.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QSet>
#include <QStringList>

namespace cds {
class ClientDataSet;
}

class TR2005RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2005RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2005RepForm() override;

    // ---- controls ----
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QFrame* ctPanelCur = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameCur = nullptr;

    // ---- handlers ----
    void FormShow();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The account codes the account frame offers.
    virtual QStringList AccountCodes() const;

protected:
    // The personal-accounts journal: lines by day only, correspondents by their top-level account
    // unless asked otherwise, an optional personal account.
    bool FByDay = false;
    // Run hooks of the personal-accounts journal: the settings of its own controls stored, and the
    // totals query restricted to the personal account chosen.
    virtual void StoreOwnControls() {}
    virtual void PrepareRun() {}
    // The add of an amount to the correspondent's column of the current line (its own column, or
    // that of the account standing for it).
    virtual void AddToColumn(const QString& prefix, int account, double amount);

private:
    int FSynced = 0;
    // Form state of a run.
    int FAnalysed = 0;
    int FCurrency = 0;
    bool FForeign = false;
    cds::ClientDataSet* FEntries = nullptr;

    void SyncAccount();
    // The entry at the cursor counts in the run (a foreign currency: only that currency's entries).
    bool EntryCounts() const;
    // The column lists of both sides; false when the run was broken.
    bool CollectColumns(QStringList& debit, QStringList& credit);
    // The report table defined anew for the lists and opened empty.
    bool RebuildReportTable(const QStringList& debit, const QStringList& credit);
    // The lines of the entries; false when the run was broken.
    bool WriteLines();
    void AddToLine(const QDate& day, const QString& number, int type, double amount, bool debitIn, bool creditIn,
                   int debitAccount, int creditAccount);
};
