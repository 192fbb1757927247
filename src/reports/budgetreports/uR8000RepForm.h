#pragma once
// TR8000RepForm: the parameter form of the book of income and expenses under the simplified tax.
// The period runs by quarters ("За период:"), the user ticks the parts of the book to print, and
// "Отчет" computes section I (one row per quarter, document and document row whose entries touch
// the income and expense accounts of the simplified-tax chart, with the content of the operation,
// and a totals row for every quarter up to the period's) and section II (the fixed assets whose
// cost is taken to expenses), then hands them to the book's fill with the edition of the period's
// year ("ОТЧЕТ.КУДИР" up to 2012, "ОТЧЕТ.КУДИР_2013" from 2013).

#include "reports/budgetreports/uIncomeBookRules.h"
#include "reports/budgetreports/uTaxRegisterForm.h"
#include "reports/ledger/uParamCheckBoxes.h"

#include <QHash>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;

class TR8000RepForm : public TTaxRegisterForm
{
    Q_OBJECT
public:
    explicit TR8000RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR8000RepForm() override;

    // ---- controls ----
    QFrame* ctPanelPeriod = nullptr;
    QLabel* ctLabelPeriod = nullptr;
    QLabel* ctStaticTextPeriod = nullptr;
    QFrame* ctUpDownPeriod = nullptr;
    QToolButton* ctUpDownPeriodUp = nullptr;
    QToolButton* ctUpDownPeriodDown = nullptr;
    QCheckBox* ctDBCheckBoxTityl = nullptr;
    QCheckBox* ctDBCheckBoxRazdel1 = nullptr;
    QCheckBox* ctDBCheckBoxRazdel2 = nullptr;
    QCheckBox* ctDBCheckBoxRazdel3 = nullptr;
    QCheckBox* ctDBCheckBoxRazdel4 = nullptr;
    QGroupBox* ctGroupBoxVidForm = nullptr;
    QComboBox* ctDBComboBoxVidForm = nullptr;
    QFrame* ctPanelBYear = nullptr;
    QCheckBox* DBCheckBox1 = nullptr;
    QCheckBox* ctDBCheckBoxIsRKOOSN = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void ctUpDownPeriodClick(bool up);
    // The end of the period typed in: the start and the caption follow it.
    void PeriodEndEdited();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // The period's start from its end and the caption shown.
    void UpdatePeriod();
    // The section IV box and the group of columns 4 and 6 by the period's year, and "Отчет" enabled
    // with a legal entity and a part of the book ticked.
    void UpdateControls();
    bool CanReport();
    // The legal entity is on the simplified system and not deleted (read once per entity chosen;
    // a run reads it afresh).
    bool OnSimplifiedSystem(int entity);
    // The entries of section I into the report table; false when the run was broken.
    bool FillIncomeExpenses();
    // Section II into its own table; false when the run was broken.
    bool FillFixedAssetExpenses();
    // The kind key of a document kind id ("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"); empty when unknown.
    QString DocumentKindById(int kindId);
    // The content of a cash, bank, advance-report or disposal operation; false: the entry counts nowhere.
    bool DescribeOperation(int document, int row, QString& text, const QString& kind);
    // The section II table the last run made (null when it made none).
    TDnDataSet* FixedAssetTable() const { return FAssets.get(); }

    QDate BeginDate, EndDate;
    QString Sections;

private:
    struct TDocInfo
    {
        QDate Date;
        QString Number;
        int Kind = 0, Party = 0, Contract = 0;
    };
    struct TRowKey
    {
        int Quarter = 0, Total = 0, Document = 0, Row = 0;
        bool operator<(const TRowKey& o) const
        {
            return std::tie(Quarter, Total, Document, Row) < std::tie(o.Quarter, o.Total, o.Document, o.Row);
        }
    };
    struct TBookRow
    {
        TDocInfo Doc;
        QString Text;
        TIncomeBookAmounts Sums;
    };

    QList<TParamCheckBox> FBoxes;
    TIncomeBookAccounts FAccounts;
    QString FTaxObject;
    bool FVatLeftOut = false, FFromYearStart = false, FByBasis = false;
    int FCheckedEntity = -1;
    bool FCheckedOnUsn = false;
    QHash<int, TDocInfo> FDocuments;
    std::map<TRowKey, TBookRow> FRows;
    std::map<QString, std::unique_ptr<TDnDataSet>> FDocumentTables;
    std::unique_ptr<TDnDataSet> FAssets;
    // The current row's account pair: correspondent and balance accounts with analytics 1 to 3.
    int FKs[4] = {}, FBs[4] = {};

    void StoreOwnControls();
    void LoadOwnControls();
    QString LegalEntityText(int entity, const QString& key);
    TDnDataSet* OpenDocumentTable(const QString& tableKey);
    bool ReadAccountPair(const QString& kind, int document, int row);
    QString AnalyticName(int account, int position, int value);
    QString AccountCode(int account);
    QString AccountName(int account);
    void WriteRows();
    void CreateFixedAssetTable();
    void ReleaseRun();
};
