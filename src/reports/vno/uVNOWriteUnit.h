#pragma once
// One unit of writes of the reporting forms: the console's transaction around several data sets'
// changes (a copied row with its data, the data rows a fill replaces).

#include "core/data/uDataContext.h"

#include <exception>

// The console's transaction around a unit of writes: committed when every step succeeded, rolled
// back otherwise (also when a step throws).
class TVNOWriteUnit
{
public:
    TVNOWriteUnit() : FContext(DnDataContext())
    {
        try {
            FOwn = FContext && FContext->StartTransaction();
        } catch (const std::exception&) {
            FFailed = true;
        }
    }
    ~TVNOWriteUnit()
    {
        if (!FDone)
            Finish(false);
    }
    bool Failed() const { return FFailed; }
    bool Finish(bool ok)
    {
        FDone = true;
        ok = ok && !FFailed;
        if (!ok && FContext)
            FContext->MarkTransactionFailed();
        if (FOwn) {
            try {
                ok = FContext->FinishTransaction() && ok;
            } catch (const std::exception&) {
                ok = false;
            }
        }
        return ok;
    }

private:
    TDnDataContext* FContext = nullptr;
    bool FOwn = false, FFailed = false, FDone = false;
};
