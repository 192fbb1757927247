#pragma once
// The debts document ("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", form code "2205") filled from the books: the month's
// turnovers between the settlement accounts and their correspondent accounts, each classified by
// the first of the correspondence rules it passes (data/interchange/debts_rules.txt, ten fields
// separated by ";"), added to the presented, paid or written-off sum of the row of its
// counterparty, КОСГУ and detail. Also the row formulas, the balance transfer from the latest
// posted debts document of the period ("Заполнить сальдо") and the correspondences text.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class TDocument;
class TDnDataSet;
namespace cds {
class Value;
}

namespace Interchange {

// One correspondence rule (the fields of its line).
struct TDebtsRule
{
    QString Debit, DebitKosgu, Credit, CreditKosgu, Inn;
    int Group = 0;   // 1 presented, 2 paid, 3 creditor debt written off, 4 debtor debt written off
    QString Kosgu, Except, DeductFrom;
    QString Line;    // the rule's line as it stands
};

// The rule lines in their order (a rule's number is its position).
const QStringList& DebtsRuleLines();
const QList<TDebtsRule>& DebtsRules();
// The number of the first rule the turnover passes, -1 when none. Each rule compares the whole
// codes (shortened by two characters for its except list only). `autonomous`: the chart of an
// autonomous institution, where ",000" is added to the КОСГУ patterns of accounts other than 401
// and 109.
int MatchDebtsRule(const QString& debit, const QString& debitKosgu, const QString& credit, const QString& creditKosgu,
                   bool autonomous);
// The text of the processed correspondences: a heading per group, a line "#NN   Дт. … Кт. …" per rule.
QString DebtsCorrespondencesText();

// The row formulas: SALDOB_ from the January sums, SUM_ from SALDOB_ and the month's sums.
void RecalcDebtsOpening(TDnDataSet* rows);
void RecalcDebtsClosing(TDnDataSet* rows);

struct TDebtsFillResult
{
    bool Ok = false;
    QString Error;
    int Turnovers = 0;   // turnovers taken by a rule
    bool ShowMonitor = false;   // a problem was written to the messages
};

// Fills the rows from the month's turnovers (rows changed in memory, the caller writes); each
// line for the message list goes to `message`.
TDebtsFillResult FillDebtsFromBooks(TDocument* document, QObject* owner, const std::function<void(const QString&)>& message);

// The id of the latest posted document of the kind (journal _IDCODE_), of the document's legal
// entity and, when set, institution, dated within [from, to], in the order of date, time,
// institution, number and id; 0 when none. The document itself is never taken.
int LatestPostedDocument(TDocument* document, const cds::Value& kindId, const QDate& from, const QDate& to);

// "Заполнить сальдо": the opening balances from the latest posted debts document of the period
// (January: of the previous year, also SUMJAN1_), then every row's closing balance. Returns the
// id of the document consulted, 0 when none.
int TransferDebtsBalances(TDocument* document);

}  // namespace Interchange
