#pragma once
// TSettlementAggregate: what the register of settlements and the reconciliation act share: the
// parameters a calling document sets, the user's selection read from and written to its filter
// table per register type, the books, and the reason of the last refusal.

#include "core/data/uDnCustomAggregate.h"
#include "engine/settlements/uSettlementFilter.h"

#include <QDate>
#include <QPointer>

class TBookkeepingTotals;

class TSettlementAggregate : public TCustomAggregate
{
    Q_OBJECT
public:
    // The owner, when it is a window, is the calling document's.
    TSettlementAggregate(QObject* owner, const QString& tableKey, const QString& windowName, const QString& filterTable);
    bool Save() override { return true; }
    void DefinePrintValues(const QString& printFormKey) override { Q_UNUSED(printFormKey); }

    // ---- the parameters a caller sets before the window opens ----
    QString Title;   // the window's caption
    QPointer<QObject> CallerWindow;
    int IdUrl = 0, IdUa = 0, IdKbk = 0, IdKag = 0, IdDog = 0, IdCur = 0, IdAcc = 0;
    QString IFin;
    QString FltrType = QStringLiteral("0");
    QDate BDate, EDate = QDate::currentDate();
    bool ChooseMode = false;
    QString SaveFormName;

    // ---- the selection and the books ----
    TSettlementFilter Filter;
    TSettlementBooks Books;
    QString LastMessage;   // the reason of the last refusal
    int UserId = 0;

    // Reads the user's filter record of the register type (FltrType); a missing one is made.
    bool LoadFilter();
    bool SaveFilter();
    // Clears the selection (legal entity, КБК, counterparty, contract, sector, currency, source,
    // period start; period end today) and saves it.
    void ResetFilter();

protected:
    // The caller's parameters into the selection (not saved).
    void TakeCallerParameters();
    // The totals query of the selection: the accounts (ids), the subject's id list (counterparties or
    // a tax) at its analytic with the contracts after it (3 and 4 with the КБК at 1 in budget mode, else
    // 1 and 2), the source of finance, legal entity, sector, currency and row type, and the period.
    void SelectTotals(TBookkeepingTotals& totals, const QStringList& accountIds, const QString& subjectList,
                      const QString& contractList) const;

private:
    QString FFilterTable;
};
