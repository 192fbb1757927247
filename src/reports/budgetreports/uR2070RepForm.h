#pragma once
// TR2070RepForm: the parameter form of the execution of contracts ("ОТЧЕТ.ИСПОЛНЕНИЕ_ДОГОВОРОВ"):
// for every contract the planned financing of the period's years beside the obligations accepted
// and the cash execution, each split into the part before the period and the part in it, as
// subtotals of the tree counterparty → contract → year → КБК → КОСГУ with the levels the user
// leaves out dropped. The plan, the КБК and КОСГУ levels and the choice of state contracts by
// status exist in budget mode only.

#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"

#include <QHash>
#include <QSet>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;

class TR2070RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2070RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2070RepForm() override;

    // ---- controls ----
    QFrame* ctPanelLabel = nullptr;
    QFrame *ctPanelKag = nullptr, *ctPanelDOG = nullptr, *ctPanelKBK = nullptr, *ctPanelKOSGU = nullptr, *ctPanelPeriod = nullptr;
    TRefChoiceFrame *ctRefChoiceFrameKag = nullptr, *ctRefChoiceFrameDog = nullptr, *ctRefChoiceFrameKBK = nullptr,
                    *ctRefChoiceFrameKOSGU = nullptr;
    QCheckBox *ctDBCheckBoxKAGVIS = nullptr, *ctDBCheckBoxKAGF = nullptr, *ctDBCheckBoxDOGVIS = nullptr, *ctDBCheckBoxDOGF = nullptr,
              *ctDBCheckBoxKBKVIS = nullptr, *ctDBCheckBoxKBKF = nullptr, *ctDBCheckBoxKOSGUVIS = nullptr,
              *ctDBCheckBoxKOSGUF = nullptr, *ctDBCheckBoxIsPeriod = nullptr;
    QGroupBox* ctDBRadioGroupDocType = nullptr;
    QButtonGroup* DocTypeButtons = nullptr;
    QGroupBox* ctGroupBoxStatus = nullptr;
    QCheckBox *ctDBCheckBoxIsGKVIsp = nullptr, *ctDBCheckBoxIsGKVip = nullptr, *ctDBCheckBoxRas = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The level names of the report's description, in the order of the levels.
    static const QStringList& LevelCaptions();

private:
    struct TContract
    {
        int Owner = 0, Parent = 0;
        bool Element = true;
        bool State = false;
    };
    struct TRun
    {
        int Counterparty = -1, Contract = -1, Kbk = -1, Kosgu = -1;
        int FirstYear = 0, LastYear = 0;
        QString IFin;
        bool StateOnly = false;
        QString Status = QStringLiteral("000");
        std::array<bool, 5> Shown{};
    };
    bool FBudget = false;
    QList<TParamCheckBox> FBoxes;   // the check boxes and their fields
    TRun FRun;
    QHash<int, TContract> FContracts;
    QSet<int> FSelected;   // the contracts of the filtered book
    QHash<int, int> FExecutionKind;   // contract → TYPE_ of its execution document
    QHash<int, int> FKosguParent;
    QHash<int, int> FKosguOfAccount;   // account → КОСГУ of the КОСГУ settings
    int FKbkBook = 0, FPartiesBook = 0, FContractsBook = 0;
    QHash<qint64, QString> FNames;

    void ReadBooks();
    bool IsStateContract(int contract) const;
    // Any contract when all are chosen; else a state contract of a status ticked (the financing
    // plan as well as the settlements).
    bool IsChosenState(int contract) const;
    int ContractStatusPos(int contract) const;
    bool IsKosguInFilter(int kosgu) const;
    int MainContract(int contract) const;
    int KosguOfAccount(int account);
    bool IsUnderCodes(int account, const QStringList& codes);
    int AnalyticPosition(int account, int book);
    bool FillFinancing();
    bool FillSettlements();
    // The row's keys read from a row of totals or an entry (columns with `suffix`): false when the
    // row is left out.
    bool RowKeys(const std::function<int(const QString&)>& column, const QString& suffix, int& counterparty, int& contract,
                 int& kbk, int& kosgu);
    void AddIndicatorRows(int counterparty, int contract, double amount, int year, int kind, int kosgu, int kbk);
    QString LevelName(int level, int id);
    void DescribeLevels();
};
