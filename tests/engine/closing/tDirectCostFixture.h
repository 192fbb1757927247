#pragma once
// A December of production for the direct-cost and work-in-progress documents: a legal entity of
// its own, costs on the main production (20) by department, cost item and kind of nomenclature, a
// posted work-in-progress document, and products of several coefficients received from production
// in three goods receipts over warehouses mapped to departments (and one that is not). The goods
// register's cards and movements are written as the receipts would leave them, without a cost.

#include "tMonthCloseFixture.h"

#include <QDate>
#include <QStringList>
#include <map>
#include <memory>

class TDirectCostAnalysis;

namespace tDirectCostFixture {

inline const QDate kDate{2024, 12, 31};
inline const QString kDirect = QStringLiteral("СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ");
inline const QString kWip = QStringLiteral("НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО");

class TProduction
{
public:
    // withWip: the work-in-progress document of the date is written and posted.
    TProduction(tDocumentsHost::TDocumentsHost& host, bool withWip = true);
    std::unique_ptr<tMonthCloseFixture::TMonth> M;
    int Receipt[3] = {0, 0, 0};   // the journal ids of the three receipts
    int WipId = 0;

    static int Acc(const char* code);
    // A new direct-cost document of the date: output 43, production 20, the type and the boxes.
    std::unique_ptr<TDocument> DirectDocument(int kind = 0, bool departments = true, bool receiptDepartments = false);
    // A new work-in-progress document of the date (not written).
    std::unique_ptr<TDocument> WipDocument();
    // The amounts rows "<podr>,<kind>,<vid>=<sum>" and the products rows
    // "<podr>,<nom>=<quantity>*<coefficient>:<sum>/<per unit>[<cost>]".
    QStringList Amounts(TDirectCostAnalysis& a) const;
    QStringList Products(TDirectCostAnalysis& a) const;
    // The month's movements of the legal entity's cards as "<nom>:<debcol>=<cost>/<unit>" in date
    // and id order, read through the data layer.
    QStringList Movements() const;
    // The rows of the receipts as "<receipt>:<nom>=<cost>/<unit>".
    QStringList ReceiptRows() const;
    // The label of an element id among the labels that begin with one of the letters ("P"
    // departments, "Z" cost items, "K" kinds, "W" warehouses, "ABCDGS" products).
    QString Label(int id, const char* letters) const;
    // The document's rows in order: "Dt <code>(<labels>) Kt <code>(<labels>) <sum> x<quantity>".
    QStringList Rows(TDocument& doc) const;
    // The seeded business operation of a kind.
    int Operation(const QString& kind) const;
    // The closing balances of the month of an account of the legal entity by analytics 1..3
    // ("<a1>,<a2>,<a3>" labels: products and warehouses on 43, departments, cost items and kinds
    // on the others) in kopecks, as the bookkeeping totals give them; zeros left out.
    std::map<QString, qint64> Closing(const char* code) const;
    // hledger's balance of the account per product at the end of the month over the journal, the
    // legal entity's entries only, keyed as Closing keys 43 ("A,0,0"); the reason in `failure`.
    std::map<QString, qint64> LedgerByProduct(const QString& journal, const char* account, const QStringList& products,
                                              QString* failure) const;

    // What the independent readers (isql-fb on embedded Firebird, python3-dbfread on a dBASE
    // folder) read back from the stored tables.
    struct TStoredCosts
    {
        // "<cost>/<unit>" of the December receipt movements of the three receipts (internal
        // transfers left out) in date and id order, and of the receipts' rows in receipt and row order.
        QStringList Movements, ReceiptRows;
        // The goods register's cost per product at the end of the month, the legal entity's cards:
        // what came in less what went out, in kopecks; zeros left out.
        std::map<QString, qint64> ClosingCost;
    };
    // False, with the reason in `why`, when the storage's reader cannot read its tables.
    bool ReadStored(TStoredCosts& stored, QString* why) const;

private:
    tDocumentsHost::TDocumentsHost& FHost;
    int FNumber = 0;
    void Receive(int index, const QDate& date, const QList<std::tuple<const char*, const char*, double>>& lines);
};

}  // namespace tDirectCostFixture
