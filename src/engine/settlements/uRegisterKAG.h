#pragma once
// TRegisterKAG: the register of settlements with counterparties. Its rows are the closing debit
// and credit balances of the chosen settlement accounts at the end of a period, grouped by legal
// entity, sector, currency, account, КБК, counterparty and contract, with tax rows for accounts
// whose analytics hold a tax. They are computed from the bookkeeping totals on demand and held in
// memory only: the stored table "РЕГИСТР.КОНТРАГЕНТЫ" is never read or written.

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/settlements/uSettlementAggregate.h"

#include <QEvent>
#include <QPointer>
#include <functional>
#include <vector>

// Messages between the registers of settlements and the documents that open them.
enum : int
{
    kMsgSettlementsFill = 1127,        // document -> register or act: take the parameters and fill
    kMsgSettlementsToDocument = 1128,  // register -> document: the rows to pay are ready
    kMsgSettlementsActLine = 1133,     // act -> document: the current line becomes the payment basis
};

// A message between a document and a register window: its code and the sender's window (WParam).
class TSettlementMessage : public QEvent
{
public:
    static QEvent::Type TypeOf(int code) { return QEvent::Type(QEvent::User + code); }
    TSettlementMessage(int code, QObject* sender) : QEvent(TypeOf(code)), Code(code), Sender(sender) {}
    int Code;
    QPointer<QObject> Sender;
};

// Posts the message to the window; nothing is posted to a window that has closed (false).
bool PostSettlementMessage(const QPointer<QObject>& target, int code, QObject* sender);

struct TKagRow
{
    int IdUrl = 0, IdUa = 0, IdCur = 0, IdAcc = 0, IdKbk = 0, IdKag = 0, IdDog = 0, IdNalog = 0;
    QString KagDescr, AccDescr;
    std::array<int, 5> Anl{};
    TMoney SumDt = 0, SumCt = 0, SumPod = 0, SumNPod = 0, SumProsr = 0, SumPay = 0;
};

struct TKagTotals
{
    TMoney Debit = 0, Credit = 0, Balance = 0, Document = 0, ToPay = 0, Remainder = 0;
};

class TRegisterKAG : public TSettlementAggregate
{
    Q_OBJECT
public:
    static constexpr const char* kFilterTable = "РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ";

    explicit TRegisterKAG(QObject* owner = nullptr, const QString& tableKey = QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"));

    // ---- the parameters a caller sets before the window opens (the rest are shared) ----
    QString ETime;
    double DocSum = 0;

    // ---- the rows ----
    std::vector<TKagRow> Rows;

    // Message 1127: the caller's parameters into the filter record (saved).
    void TakeParameters();
    // Computes the rows; false (LastMessage set, rows unchanged) when refused.
    bool Fill();
    // The sums of the rows and the remainder of the document amount.
    TKagTotals CountTotals(TMoney documentAmount) const;
    // The rows with an amount to pay (what a document takes on 1128).
    std::vector<TKagRow> RowsToPay() const;
    // Which money columns may be edited in the register type: the debt columns in "Анализ",
    // the amount to pay otherwise.
    static bool ColumnEditable(const QString& fltrType, const QString& column);
    // Called with every progress text ("Заполнение таблицы - N%").
    std::function<void(const QString&)> OnProgress;
    // A step called before each totals row is folded (tests raise data-layer errors here).
    std::function<void()> FaultHook;
};
