#pragma once
// TR2050RepForm: the parameter form of the execution of the limits of budget obligations
// ("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО") of one personal account (or of every personal account of its kind)
// for a period: per budget classification row, the limits of the year and of the period's last
// month, the financing on either side, the cash expenses and returns, the obligations accepted and
// the financing balance at the start, from the bookkeeping totals of fixed accounts and the
// entries between fixed pairs of accounts. A Treasury account of a spending unit reads the budget
// accounts, any other account the others.

#include "reports/workbook/uCustomReportForm.h"

#include <QSet>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class TBookCodes;

class TR2050RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2050RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2050RepForm() override;

    static const QString GeneralKey, SpecialKey;

    // ---- controls ----
    QFrame* ctPanelLSUL = nullptr;
    QFrame* ctPanelLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QFrame* ctPanelNoUL = nullptr;
    QCheckBox* ctDBCheckBoxNoUL = nullptr;
    QGroupBox* ctGroupBoxDeteil = nullptr;
    QCheckBox* ctDBCheckBoxDKBK = nullptr;
    QCheckBox* ctDBCheckBoxDKOSGU = nullptr;
    QGroupBox* ctDBRadioGroup = nullptr;
    QButtonGroup* TypeFormButtons = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The chosen personal account is a Treasury account of a spending unit or a recipient.
    bool DetectBudgetAccount();

private:
    int FEntity = 0;   // the legal entity the personal account was chosen for
    bool FBudget = false;
    QString FFormType;
    bool FDetailKbk = false;
    int FDetailKind = 0;   // the catalogue id of the КОСГУ details when detailed by them
    QDate FEnd;
    QSet<QString> FAllowed;   // "[entity][personal account]"
    std::unique_ptr<TBookCodes> FCodes;

    QList<int> CollectAccountIds(const QStringList& codes);
    void CollectAllowedAccounts();
    bool IsAllowedAccount(int entity, int account) const;
    int AnalyticLevelOfKind(int account, int kind);
    bool AddAccountTurnovers(int kind);
    bool AddCorrespondenceEntries(int kind);
    void LocateClassificationRow(int kbk, int kosgu, int detail);
    void Add(const char* column, double amount);
};
