#pragma once
// TR2071RepForm: the parameter form of the purchases register ("ОТЧЕТ.РЕЕСТР_ЗАКУПОК"). Two layouts:
// "Типовая" lists every row of the posted receipt documents of the period (fixed assets, stock,
// goods) and, when asked, the expense rows of advance reports, whose settlement account is a
// supplier's one; "для Тарена" lists the supply contracts valid in the period with what was paid
// under each in the period, from the entries between a settlement account and a payment account.
// The layout's element key chooses the template the build fills.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QHash>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class TR2071RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2071RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2071RepForm() override;

    // ---- controls ----
    QFrame* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QGroupBox* ctDBRadioGroupTypeForm = nullptr;
    QButtonGroup* TypeFormButtons = nullptr;
    QFrame* ctPanelParam = nullptr;
    QCheckBox* ctDBCheckBoxGK = nullptr;
    QCheckBox* ctDBCheckBoxAvOth = nullptr;
    QCheckBox* ctDBCheckBoxSUM = nullptr;
    QFrame* ctPanelSUM = nullptr;
    QLineEdit* ctDBEditMaxSum = nullptr;
    QFrame* ctPanelOrder = nullptr;
    QComboBox* ctComboBoxOrder = nullptr;

    static const QString StandardKey;   // "ОТЧЕТ.РЕЕСТР_ЗАКУПОК"
    static const QString ContractKey;   // "ОТЧЕТ.РЕЕСТР_ЗАКУПОК_ТАРЕН"

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- the run ----
    bool BuildStandardRegister();
    bool BuildContractRegister();
    void AddDocumentRows(int documentId, int kindId);
    bool IsSupplierChosen(int counterpartyId);
    bool IsSettlementAccount(int accountId, int kindId);
    int SettlementSide(int debitAccountId, int creditAccountId);
    bool IsPaymentAccount(int accountId);
    bool AddItemLine(int kindId, int itemId);

private:
    // Parameters of the run.
    bool FAvOtc = false;
    bool FBySum = false;
    double FMaxSum = 0;
    int FSupplier = 0;
    int FEntity = 0;
    QDate FBegin, FEnd;
    QString FIFin;
    int FAdvanceKind = 0;
    QHash<int, QString> FAccountCodes;   // the chart's codes read in this run; "" = not found
    TDnDataSet* FAssets = nullptr;       // the fixed-assets book, opened once per run
    TDnDataSet* FContracts = nullptr;
    TDnDataSet* FEntries = nullptr;

    // The code of an account; false when the chart has none of that id.
    bool AccountCode(int accountId, QString& code);
    // The journal or entries set of the period with the entity and the source of finance, bound.
    void AddPeriodConditions(TDnDataSet& set);
    void FreeRunSets();
    void PutLine(int documentId, const QDate& date, const QString& number, int counterpartyId);
};
