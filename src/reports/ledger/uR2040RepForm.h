#pragma once
// TR2040RepForm: the parameter form of the general ledgers of budget accounting, one form for three
// report keys. "ОТЧЕТ.ГЛАВНАЯ_КНИГА": the ledger of form 0511811 or 0504072 ("Тип формы") with rows
// by account, КБК, КОСГУ and journal of entries and the year columns counted from 1 January;
// "ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ": one debit/credit column pair per account with the
// opening, turnover (per journal of entries, and per date with "по датам") and closing rows;
// "ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ": rows by account, КБК and, with "Развернуть по
// КОСГУ", КОСГУ, with the grand total, restricted to one КБК when one is chosen. Off-balance accounts
// never reach a row. The ledger table and column list of the synthetic ledger are lent to the
// report only while it builds.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <map>
#include <memory>
#include <tuple>

class QCheckBox;
class QGroupBox;
class QRadioButton;
struct TRegisterFields;

class TR2040RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2040RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2040RepForm() override;

    enum TVariant { kFormLedger, kSyntheticLedger, kAnalyticLedger };

    // ---- controls ----
    QFrame* ctPanelOptions1 = nullptr;
    QCheckBox* ctDBCheckBoxIsSS = nullptr;
    QCheckBox* ctDBCheckBoxIsDate = nullptr;
    QFrame* ctPanelOptions2 = nullptr;
    QFrame* ctPanelKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QCheckBox* ctDBCheckBoxIsSS2 = nullptr;
    QCheckBox* ctDBCheckBoxIsKOSGU = nullptr;
    QGroupBox* ctDBRadioGroupFormTyp = nullptr;
    QRadioButton* ctRadioForm0511811 = nullptr;
    QRadioButton* ctRadioForm0504072 = nullptr;
    QFrame* ctPanelPrintTit = nullptr;
    QCheckBox* ctDBCheckBoxPrintTit = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    TVariant Variant() const { return FVariant; }
    // The column suffix of an account code: 101.11 -> 0.10111, 101 -> 0.10100, 20111.3 -> 3.20111.
    static QString ColumnSuffix(const QString& code);
    // The ledger table of the synthetic ledger while the report builds (none outside a run).
    TDnDataSet* LedgerTable() const { return FLedger.get(); }
    const QStringList& ColumnList() const { return FColumns; }

private:
    TVariant FVariant = kFormLedger;
    QString FReportKey;
    bool FWithoutSubAccounts = false, FByDates = false, FByKosgu = false;
    int FKbk = 0;
    bool FCollecting = false;
    bool FPeriodFromJanuary = false;
    QString FPrefix;
    QStringList FColumns;
    std::unique_ptr<TDnDataSet> FLedger;
    struct TChartInfo
    {
        bool Found = false, Balance = false, KeepsKosguBalance = true, EmptyIFin = true;
        int Parent = 0;
        QString Code, Number;
    };
    QHash<int, TChartInfo> FChart;
    QHash<int, QString> FKbkCodes, FKosguCodes;
    // The synthetic ledger: the column suffixes listed; per account the suffixes of the columns its
    // amounts go to (itself and the accounts above it) and whether the climb reached the top; the
    // entry rows summed in memory before they are written, by type, kind, date and journal.
    QSet<QString> FColumnSuffixes;
    struct TColumnChain
    {
        QStringList Suffixes;
        bool ReachedTop = false;
    };
    QHash<int, TColumnChain> FChains;
    struct TEntryRowSums
    {
        QDate Date;
        QString JournalCode;
        QHash<QString, qint64> Debit, Credit;
        qint64 Total = 0;
    };
    std::map<std::tuple<int, int, qint64, int>, TEntryRowSums> FEntryRows;

    void LoadSettings();
    void StoreSettings();
    const TChartInfo& ChartInfo(int accountId);
    bool IsBalanceAccount(int accountId) { return ChartInfo(accountId).Balance; }
    QString ClassifierCode(int elementId, bool kbk);
    QString ChartCode(int accountId) { return ChartInfo(accountId).Code; }
    bool AccountKeepsKosguBalance(int accountId) { return ChartInfo(accountId).KeepsKosguBalance; }

    // Variant A.
    bool BuildGeneralLedger();
    bool AddLedgerTotalsRows(bool yearPass);
    bool AddLedgerJournalRows();
    // Variant B.
    bool BuildSyntheticLedger();
    bool AddSyntheticBalanceRows();
    bool AddSyntheticEntryRows();
    void CreateSyntheticTable();
    void CollectAccountColumns(int accountId);
    void AddAccountColumn(const QString& code);
    void AddToAccountColumns(int accountId, bool debit, qint64 amount);
    const TColumnChain& ColumnChain(int accountId);
    void AddToEntryRow(int typer, const QDate& date, int journal, const QString& journalCode, int debit, int credit, qint64 amount);
    void WriteEntryRows();
    void EditSyntheticRow(int type, int typer, const QDate& date, int journal, const QString& journalCode);
    // Variant C.
    bool BuildAnalyticLedger();
    void AddAnalyticRows(int accountId, int kbk, int level, int kosgu, const TRegisterFields& row);
    bool IsShownLedgerAccount(int accountId);
    // The report row of the key found and put in edit, or inserted with its descriptive columns.
    void EditLedgerRow(int account, int kbk, int kosgu, int type, int journal, const QString& journalCode,
                       const QString& number = QString());
    static void AddAmount(TDnDataSet& table, const QString& key, qint64 amount);
};
