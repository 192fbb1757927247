/*
 * Works out what revaluation documents did to a card's book value and depreciation in the year of
 * a given day, and prepares the register for it. RevaluationOperationsFound tells the user when
 * the document kind or its operations are absent. TAssetHistoryRun opens the register and its
 * history and links the two for its lifetime. CardRevaluation walks one card's history, relying on
 * its records standing together in date order.
 */
#include "reports/stockreports/uAssetRevaluation.h"

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"

#include <cmath>

namespace {

const QString kRevaluationDocs = QStringLiteral("ПЕРЕОЦЕНКА_ОС");

double RevaluationRatio(double x) { return std::round(x * 100) / 100; }

}  // namespace

bool RevaluationOperationsFound(const TAssetBooks& books, const QString& notBuilt)
{
    bool kind = false, operation = false;
    TDnDataSet docs(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    // Each search stops at its first match, and operations are looked through only once the kind
    // is found, so the message names the first thing lacking.
    if (docs.Open())
        for (docs.First(); !kind && !docs.ctClientDataSet1->Eof(); docs.ctClientDataSet1->Next())
            kind = StockText(docs, "_KIND_") == kRevaluationDocs;
    TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    if (kind && ops.Open())
        for (ops.First(); !operation && !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
            operation = books.OperationKind(StockId(ops, "_ID_")) == kRevaluationDocs;
    if (kind && operation)
        return true;
    ShowMessageBox((!kind ? QStringLiteral("Не найден вид документа \"ПЕРЕОЦЕНКА_ОС\". ")
                          : QStringLiteral("Нет хозяйственных операций документа \"ПЕРЕОЦЕНКА_ОС\". "))
                       + notBuilt,
                   QStringLiteral("Внимание!"), MB_ICONWARNING);
    return false;
}

TAssetHistoryRun::TAssetHistoryRun()
    : Reg(nullptr, false, false, QStringLiteral("РЕГИСТР.ОС")), History(nullptr, false, false, -1, QStringLiteral("РЕГИСТР.ОС"))
{
    // A throw here skips the destructor, which is harmless because the link to the history is set
    // only further down.
    if (!Reg.Valid || !History.MainDataSet || !History.MainDataSet->Open() || !Reg.MainDataSet->Open())
        throw EDnError(QStringLiteral("Регистр основных средств не открывается."));
    History.MainDataSet->ctClientDataSet1->SetLogChanges(false);
    Reg.MainDataSet->ctClientDataSet1->SetLogChanges(false);
    Reg.History = History.MainDataSet;
}

TAssetHistoryRun::~TAssetHistoryRun()
{
    // The link is cut before the members are destroyed, so Reg is not left pointing at a dataset
    // of History.
    Reg.History = nullptr;
}

TCardRevaluation CardRevaluation(TDnDataSet& h, int card, const QDate& day, const TAssetBooks& books)
{
    TCardRevaluation r;
    if (!FindCardHistory(h, card))
        return r;
    for (; !h.ctClientDataSet1->Eof() && StockId(h, "_CONNECT_") == card; h.ctClientDataSet1->Next()) {
        const QDate date = StockDate(h, "_DOCDATE_");
        if (date > day)
            break;
        if (books.OperationKind(StockId(h, "_IDHOPER_")) == kRevaluationDocs && date.year() == day.year()) {
            r.After = StockNumber(h, "_SUMBS_");
            r.DepreciationAfter = StockNumber(h, "_SUMAM_");
            const double k1 = StockNumber(h, "_KOEFF1_"), k2 = StockNumber(h, "_KOEFF2_");
            // Coefficients that cancel out, such as 2 and 0.5, say nothing about the change, so
            // the ratio of the values is used: 1000 to 1236 gives 1.24. A zero value before keeps
            // the stored coefficients and avoids dividing by zero.
            const bool unit = std::abs(k1 * k2 - 1) < 1e-9 && r.Before != 0;
            if (StockText(h, "_MARKER_") != QStringLiteral("1")) {
                r.Koef = unit ? RevaluationRatio(r.After / r.Before) : k1;
                r.KoefP = k2;
            } else {
                r.Koef2003 = unit ? RevaluationRatio(r.After / r.Before) : k1 * k2;
            }
            // Skipping the update of Before measures several revaluations in a row from the value
            // ahead of the first, while After follows the latest.
            r.Revalued = r.Revalued || r.Before != r.After;
            continue;
        }
        // The first other record after a real change ends the walk; until then such records,
        // revaluations of earlier years included, renew the values before.
        if (r.Revalued)
            break;
        r.Before = StockNumber(h, "_SUMBS_");
        r.DepreciationBefore = StockNumber(h, "_SUMAM_");
    }
    return r;
}
