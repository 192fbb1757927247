#pragma once
// A world to reconcile, made once per storage in the shared documents configuration: a legal entity
// of its own; accounts of its own for goods (by warehouse and item, kept by quantity, under a group
// with a second account by kinds of goods), materials, fixed assets, their off-balance account and a
// counter account; goods, materials and fixed assets received by posted documents of operations
// that move the registers; documents of the reconciliation and the reformation made in code; the
// rows of a document read back as lines.

#include "tDocumentFixture.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

// Texts shown as texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class TDocument;

namespace tReconciliationWorld {

struct TWorld
{
    int Entity = 0, Warehouse = 0, Warehouse2 = 0, Mol = 0;
    int GoodsKind = 0, G1 = 0, G2 = 0, G3 = 0, M1 = 0, A1 = 0, A2 = 0, A3 = 0;
    int Group41 = 0, Acc41 = 0, Acc41Kinds = 0, Acc10 = 0, Acc01 = 0, Acc01Z = 0, Acc60 = 0;
    // Why the world could not be made; empty when it was.
    QString Error;
};

// The world of the storage, made on first use.
TWorld& World(tDocumentsHost::TDocumentsHost& host);

// An account of the chart: code (with its leading blank), group, analytics books by level, kept by
// quantity, off balance; its id.
int AddAccount(tDocumentsHost::TDocumentsHost& host, const QString& code, int parent, const QStringList& books,
               bool quantity = false, bool offBalance = false, bool element = true);
// A business operation of the kind: one entry template (formula, debit side code, credit side code)
// and further columns; its id.
int AddOperation(tDocumentsHost::TDocumentsHost& host, const QString& kind, const QVariantMap& columns,
                 const QString& formula = QString(), const QString& debit = QString(), const QString& credit = QString());
// A document of the kind written and posted: header values and rows by column (without the
// leading "_"); its journal id, 0 with a test failure when refused.
int PostDocument(const QString& kind, int operation, const QDate& date, int entity, const QVariantMap& header,
                 const QList<QVariantMap>& rows);
// A new document of the kind (journal record and header inserted, written), with the business
// operation and header values given.
std::unique_ptr<TDocument> NewDocument(const QString& kind, int operation, const QDate& date, int entity,
                                       const QVariantMap& header);
// The rows of a document as lines "<debit code>[a1,a2,..]><credit code>[..]:<sum>" and, where the
// rows have them, ":<quantity>", "|reg <sum>/<quantity>|bt <sum>/<quantity>" and "|<kind>"; zero
// analytics written as 0, trailing zeros of analytics left out; in the rows' number order.
QStringList RowLines(TDocument& doc, bool reconciliation);

}  // namespace tReconciliationWorld
