#pragma once
// The posting lock held as another program holds it: a lock file of its own on a dBASE folder, an
// attachment of its own with LOCKBASE reserved on Firebird (under the user name "ДРУГОЙ").

#include "platform/dbase/uDbfLockFiles.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"

#include <memory>

class TOtherProgramsLock
{
public:
    explicit TOtherProgramsLock(TAppConsoleCustom& host)
    {
        if (host.DatabaseKind() == QLatin1String("DBF")) {
            FFileLock = std::make_unique<dbase::TDbfDocumentLock>(host.LockFilePath);
            Held = FFileLock->Acquire(dbase::TDbfDocumentLock::PostingKind, QStringLiteral("ДРУГОЙ"))
                   == dbase::TDbfDocumentLock::lrAcquired;
            return;
        }
        FDb.Attach(host.FIBDatabase.Params());
        FTr = std::make_unique<TFbTransaction>(FDb, TFbTransactionParams::ExclusiveTableLock(QStringLiteral("LOCKBASE")));
        FTr->Start();
        FbExecute(*FTr, QStringLiteral("delete from LOCKBASE"));
        FbExecute(*FTr, QStringLiteral("insert into LOCKBASE (USERNAME_) values (?)"), {QStringLiteral("ДРУГОЙ")});
        FTr->CommitRetaining();
        Held = true;
    }
    ~TOtherProgramsLock()
    {
        FFileLock.reset();
        if (FTr)
            FTr->RollbackQuietly();
        FTr.reset();
        FDb.Detach();
    }
    bool Held = false;

private:
    std::unique_ptr<dbase::TDbfDocumentLock> FFileLock;
    TFbDatabase FDb;
    std::unique_ptr<TFbTransaction> FTr;
};
