#pragma once
// TRegisterKAGSverka: the reconciliation act with one counterparty (or one tax) for a period: the
// opening balance, one line per document and contract that moved the chosen settlement accounts,
// the turnover of the period and the closing balance, built from the bookkeeping totals and the
// entries they gather, and cross-checked against each other. The lines are held in memory only:
// the stored table "РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА" is never read or written.

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/settlements/uRegisterKAG.h"

#include <QHash>
#include <QPair>

struct TActLine
{
    QDate EntrDate;
    QString EntrTime;
    int IdDoc = 0, IdDog = 0;
    QString Descr;
    QChar TypeRec = QLatin1Char('1');   // '0' opening, '1' document, '2' turnover, '3' closing
    TMoney SumDt = 0, SumCt = 0;
    int IdEntr = 0;
    QString SfDescr;
};

class TRegisterKAGSverka : public TSettlementAggregate
{
    Q_OBJECT
public:
    static constexpr const char* kFilterTable = "РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА";
    static constexpr const char* kTurnoverTime = "59:59:58";
    static constexpr const char* kClosingTime = "59:59:59";

    explicit TRegisterKAGSverka(QObject* owner = nullptr,
                                const QString& tableKey = QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"));

    std::vector<TActLine> Lines;
    QString ControlMessage;   // the differences between the entries and the totals (the act stands)
    // Message 1127: the caller's parameters into the filter record (saved).
    void TakeParameters();
    // Builds the act; false (LastMessage set, lines unchanged) when a check refused it or the data
    // layer failed.
    bool BuildAct();
    // A tax chosen in "Налог:": a tax with an account of its own fixes that account.
    void ChooseTax(int taxId);
    // The tax's own account (0 when none or no tax).
    int TaxAccount(int taxId);
    // The invoice description of a document ("СФ N 12 от 01.02.2024 г."); empty for other kinds.
    QString InvoiceText(int kindId, int documentId);
    // "В документ" answers only for a document line of an act opened by a document.
    bool CanSendToDocument(int lineIndex) const;

    // A step called before each entry is taken (tests raise data-layer errors here).
    std::function<void()> FaultHook;

private:
    struct TInvoice
    {
        QString Number;
        QDate Date;
    };
    // The header tables and the journal, read once each and kept with the act.
    QHash<QString, QHash<int, TInvoice>> FInvoiceTables;
    const QHash<int, TInvoice>& InvoiceTable(const QString& tableKey, const QString& keyColumn,
                                             const QString& numberColumn, const QString& dateColumn);
};
