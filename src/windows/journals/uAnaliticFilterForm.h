#pragma once
// TSetFilterOnSubcontoForm: the analytics filter dialog of the accounting list windows. It edits
// the one row of its work table (an account and up to five analytics values) and, on "Применить",
// writes it and tells its owner window to apply it.

#include "shell/mdi/uCustomMDIForm.h"

#include <QPointer>

class QAction;
class TAccount;
class TAnalitFrame;
class TDnButton;
class TDnDataSet;

class TSetFilterOnSubcontoForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    // The work table is that of the totals register when the caption contains "регистра".
    TSetFilterOnSubcontoForm(QWidget* ownerWindow, const QString& caption);
    ~TSetFilterOnSubcontoForm() override;

    QPointer<QWidget> OwnerWindow;
    TDnDataSet* WorkTable = nullptr;
    TAccount* Account = nullptr;
    TAnalitFrame* ctAnalitFrameAccount = nullptr;
    TDnButton* cmdBitBtnOK = nullptr;
    TDnButton* cmdBitBtnCancel = nullptr;
    TDnButton* cmdBitBtnReset = nullptr;
    QAction* cmdOk = nullptr;
    QAction* cmdExit = nullptr;
    QAction* cmdReset = nullptr;

    static QString WorkTableKey(const QString& caption);
    // The work table's columns: the account ("IDACCDT_", or "IDACC_" in the register's table) and
    // analytics n (the pattern's %1).
    static QString AccountColumn(const QString& tableKey);
    static QString AnalyticsColumn(const QString& tableKey, int n);
    QString TableKey;
    // Sets the account and analytics columns of the work row to 0 (the row is in edit or insert).
    void ZeroWorkRow();
    void cmdOkExecute();
    void cmdResetExecute();
};
