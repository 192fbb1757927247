#pragma once
// TR9999RepForm: the parameter form of the payment analysis of sales ("ОТЧЕТ.АНАЛИЗ_ОПЛАТЫ"): how
// the sales of the organisation were paid, by employee, customer, contract and nomenclature item,
// for the activity kinds ticked. The sectors offered are the two of the software business ("Софт"
// and "1С8"). The opening debit balance and the payments of the customers' account " 62.01" are
// spread over the rows of the customer's sales documents (ВЫБЫТИЕ_ТОВАРОВ) under the contract in
// proportion to each row's share of those documents' total; the sales of the period, and unposted
// sales dated before it, add their rows as they stand.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <map>
#include <tuple>

class QCheckBox;
class QGroupBox;

class TR9999RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR9999RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelLK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLK = nullptr;
    QGroupBox* ctGroupBoxVid = nullptr;
    QCheckBox* ctDBCheckBoxIsNo = nullptr;
    QCheckBox* ctDBCheckBoxIsProd = nullptr;
    QCheckBox* ctDBCheckBoxIsITS = nullptr;
    QCheckBox* ctDBCheckBoxIsSopr = nullptr;
    QCheckBox* ctDBCheckBoxIsDC = nullptr;
    QCheckBox* ctDBCheckBoxIsVnedr = nullptr;
    QGroupBox* ctctGroupBoxVidForm = nullptr;
    QCheckBox* ctDBCheckBoxIsLK = nullptr;
    QCheckBox* ctDBCheckBoxIsKag = nullptr;
    QCheckBox* ctDBCheckBoxIsDog = nullptr;
    QCheckBox* ctDBCheckBoxIsNom = nullptr;

    // The ids of the sectors offered ("Софт", "1С8"), comma-separated.
    QString SectorIds;

    static const QString CustomerAccountCode;   // " 62.01"
    static const QString SalesKind;             // "ВЫБЫТИЕ_ТОВАРОВ"

    // ---- handlers ----
    void FormCreate();
    void ctDataSourceDataChange(const QString& field);
    void ApplicationEvents1Idle() override;
    void cmdGetReportClick() override;
    void cmdGetReportExecute();

    // ---- the run ----
    bool PrepareRun();
    void SpreadContractDocuments(int documentId);
    void SpreadDocumentRows(int documentId);
    void AddReportAmounts();
    bool DocumentTotal(int documentId);
    bool IsChosenKind(int itemId);
    int ResponsibleEmployee(int customerId, int sectorId);
    QString DimensionName(const QString& kind, int id);

private:
    struct TSalesRow
    {
        int Item = 0, Employee = 0;
        double Sum = 0;
    };
    struct TJournalRecord
    {
        int Sector = 0;
        double Total = 0;
        QDate Date;
        bool Posted = false;
        QString Number;
    };
    struct TAmounts
    {
        double Opening = 0, Debit = 0, Credit = 0, Closing = 0;
    };
    using TKey = std::tuple<int, int, int, int>;   // customer, contract, employee, item

    // Parameters of the run.
    int FEntity = 0, FSector = 0, FEmployee = 0;
    QDate FBegin, FEnd;
    bool FByEmployee = false, FByCustomer = false, FByContract = false, FByItem = false;
    QSet<int> FKinds, FSectors;   // the activity kinds ticked; the sectors of the run
    int FAccountId = 0;
    // The sales documents of the run: the journal records by id, the headers' customer and
    // contract by document, the documents of a customer and contract in id order, the rows by
    // document; the employees' names; the activity kinds of the items; the customers' responsible
    // employees by sector.
    QHash<int, TJournalRecord> FJournal;
    QList<int> FJournalOrder;
    QHash<int, std::pair<int, int>> FHeaders;
    std::map<std::pair<int, int>, QList<int>> FContractDocuments;
    QHash<int, QList<TSalesRow>> FRows;
    QHash<int, QString> FEmployees;
    QHash<int, int> FItemKinds;
    QHash<int, std::pair<QString, QString>> FItemNames;   // code and name
    QHash<int, QString> FSectorNames;
    // The current dimensions and amounts.
    int FCustomer = 0, FContract = 0, FCurrentEmployee = 0, FItem = 0, FCurrentSector = 0;
    double FOpening = 0, FDebit = 0, FCredit = 0, FTotal = 0, FRowSum = 0;
    std::map<TKey, TAmounts> FReport;

    void FreeRunSets();
    void WriteReportTable();
    bool TotalsPass();
    bool DocumentsPass();
    bool InSectors(int sectorId) const { return FSectors.contains(sectorId); }
    // Names the sales documents of the current customer and contract over which nothing could be
    // spread (their total is 0, or there are none) in the message list.
    void SayNotSpread(const QList<int>& documents);
};
