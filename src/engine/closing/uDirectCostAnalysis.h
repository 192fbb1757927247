#pragma once
// The analysis of a direct-cost document ("СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ"): what the production account
// holds at the document date (closing balance by КБК, department, kind of nomenclature and kind of
// accounting, less the posted work in progress) into the amounts table "ДОК.ДОПДОП." + kind, and
// the month's output of fitting products from the goods register into the products table
// "ДОК.ДОП." + kind, each amount then shared over its products by quantity and coefficient.
//
// The analysis works on the document's in-memory extra tables; they are stored with the document.

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class TAccount;
class TBookkeepingTotals;
class TCostBook;
class TDnDataSet;
class TDocument;

// One row of the amounts table.
struct TDirectAmountRow
{
    int Kbk = 0, Podr = 0, VNom = 0;
    QString VidUch;
    double SumKz = 0;
};

// One row of the products table.
struct TDirectProductRow
{
    int Kbk = 0, Podr = 0, Nom = 0, VNom = 0;
    double Koeff = 0, Col = 0, Sum = 0, SumEd = 0, SumCorr = 0;
};

class TDirectCostAnalysis : public QObject
{
    Q_OBJECT
public:
    explicit TDirectCostAnalysis(TDocument* document, QObject* owner = nullptr);
    ~TDirectCostAnalysis() override;

    TDocument* Document = nullptr;
    // The status line's progress ("<caption>N%"), when set.
    std::function<void(const QString&)> Progress;
    // What the run could not take into account, one line each (also sent to the main window's
    // message list).
    QStringList Messages;

    // The products table ("ДОК.ДОП.") and the amounts table ("ДОК.ДОПДОП.") of the document.
    TDnDataSet* ProductTable() const;
    TDnDataSet* AmountTable() const;

    // Whether an element of the nomenclature of the type (`_KIND_` of the element) is costed by a
    // document of the header's kind (0 products, 1 semi-finished products, 2 works and services).
    static bool MatchesProductKind(int nomenclatureKind, int documentKind);

    // The header accounts, the analytic positions, the check boxes and the fixed kind. False with
    // the reason in `error`: no legal entity or date, no production or output account.
    bool PrepareAnalysis(QString* error);
    // The whole analysis (after PrepareAnalysis or doing it): amounts, work in progress, products,
    // distribution.
    bool Run(QString* error);
    void CollectAmountsToDistribute();
    void SubtractWorkInProgress();
    void CollectProductQuantities();
    void DistributeAmounts();

    // The filter that links an amounts row to its products, and the same test on rows in memory.
    QString LinkFilter(const TDirectAmountRow& row) const;
    bool Linked(const TDirectAmountRow& amount, const TDirectProductRow& product) const;
    // Filters the products table to the products of the current amounts row (unlink: all rows).
    void LinkProductsToAmountRow(bool unlink);

    // The tables as rows (all rows, whatever the filter) and written back in place of their rows.
    QList<TDirectAmountRow> AmountRows() const;
    QList<TDirectProductRow> ProductRows() const;
    void WriteAmountRows(const QList<TDirectAmountRow>& rows);
    void WriteProductRows(const QList<TDirectProductRow>& rows);
    static TDirectAmountRow AmountRowOf(TDnDataSet* set);
    static TDirectProductRow ProductRowOf(TDnDataSet* set);

    // "Сумма по выборке": the current amounts row and the products shown (all: every row of both
    // tables, whatever the filter); the four lines of the totals dialog.
    QStringList CountSumLines(bool all);

    // The production account's totals of the month (its sibling of indirect costs read with it):
    // the account whose rows count, the sibling in `sibling` (0 none). Throws when they fail.
    int CalculateProductionTotals(TBookkeepingTotals& totals, int& sibling);

    // The posted work-in-progress document of the legal entity on the date (the first one in the
    // journal's order); 0 when there is none.
    static int PostedWorkInProgress(int legalEntity, const QDate& date);

    // The header and journal values the steps use.
    int LegalEntity = 0, DocumentId = 0, Currency = 0;
    QDate DocDate;
    QString IFin;
    bool Budget = false, DefaultCurrency = true;
    int AccBS = 0, AccKS = 0, AccDS = 0;
    std::array<int, 5> AnlKS{};
    int Kind = 0;                       // the header's " Тип "
    bool DepartmentsOn = false;         // "При расчете учесть подразделения"
    bool ReceiptDepartmentsOn = false;  // and "Учитывать подразделения прихода"
    bool OutputTax = false;             // the output account is kept in tax accounting
    int FixedKind = 0;                  // the kind the header fixes on the production account
    // Positions (1..5, 0 none) on the output, production and third accounts.
    int PosDtKbk = 0, PosDtNom = 0, PosCtKbk = 0, PosCtPodr = 0, PosCtVNom = 0, PosCtSz = 0, PosDsKbk = 0, PosDsVNom = 0;

    // The kinds of nomenclature and the warehouse-to-department book, read once per run.
    TCostBook& Kinds();
    TCostBook& Warehouses();
    // The department of a warehouse (0: not mapped).
    int DepartmentOfWarehouse(int warehouse);
    // Whether a kind of nomenclature is in the book and fits the document.
    bool KindFits(int kindId);
    // A line of the message list.
    void Message(const QString& line);
    // "КБК «…», подразделение «…», вид «…»" of a key, for the messages.
    QString KeyText(int kbk, int podr, int vnom);

private:
    std::unique_ptr<TCostBook> FKinds, FWarehouses, FDepartments, FKbk;
    QHash<int, int> FWarehouseDepartments;
    bool FWarehousesRead = false;
    void SetProgress(const QString& caption, int number, int count);
};
