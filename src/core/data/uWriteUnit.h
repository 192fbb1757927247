#pragma once
// One unit of writes: the console's transaction around several data sets' changes that stand or
// fall together (a copied row with its data, a new element with the one it owns).

#include "core/data/uDataContext.h"

#include <exception>

// The console's transaction around a unit of writes: committed when every step succeeded, rolled
// back otherwise (also when a step throws).
class TWriteUnit
{
public:
    TWriteUnit() : FContext(DnDataContext())
    {
        try {
            FOwn = FContext && FContext->StartTransaction();
        } catch (const std::exception&) {
            FFailed = true;
        }
    }
    ~TWriteUnit()
    {
        if (!FDone)
            Finish(false);
    }
    bool Failed() const { return FFailed; }
    // Whether this unit started the transaction (false: it joins one already running).
    bool Own() const { return FOwn; }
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
