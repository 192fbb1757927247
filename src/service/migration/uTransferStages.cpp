#include "service/migration/uTransferStages.h"

#include "service/migration/uDosTransfer.h"
#include "service/migration/uTransferBooks.h"
#include "service/migration/uWinTransfer.h"
#include "service/migration/uUpgradeForm.h"
#include "service/migration/uUpgradeRun.h"
#include "core/util/uMessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace TransferStages {

TTransferOptions OptionsOf(const TUpgradeForm& form)
{
    TTransferOptions o;
    o.CopyEntries = form.ctCheckBoxDoCopyEntries->isChecked();
    o.CopySaldo = form.ctCheckBoxDoCopySaldo->isChecked();
    o.CopyOperations = form.ctCheckBoxDoCopyHop->isChecked();
    o.MakeTaxEntries = form.ctCheckBoxMakeEntriesNU->isChecked();
    o.PostDocuments = form.ctCheckBoxPostDocuments->isChecked();
    return o;
}

namespace {

bool Check(TUpgradeForm& form)
{
    const auto r = TransferBooks::CheckChartMapping(*form.Upgrade);
    if (r.Code == 0)
        return !form.Upgrade->StopFlag;
    if (r.Code == 2) {
        if (ShowMessageBox(r.Text, QStringLiteral("Ошибка"), MB_YESNO | MB_ICONERROR) == IDYES) {
            form.LoadCopyRule(r.RuleFile, r.RuleConnect, r.RuleBook);
            form.ctPageControl->setCurrentWidget(form.ctTabSheetRef);
        }
    } else {
        ShowMessageBox(r.Text, QStringLiteral("Ошибка"), MB_ICONERROR);
    }
    return false;
}

bool CopyBooks(TUpgradeForm& form)
{
    return TransferBooks::CopyAnalyticsBooks(*form.Upgrade);
}

bool DosEntries(TUpgradeForm& form)
{
    TDosTransfer transfer(*form.Upgrade, OptionsOf(form));
    auto panel = [&form](int i) { return form.ctStatusBar->findChild<QLabel*>(QStringLiteral("ctStatusPanel%1").arg(i)); };
    form.Copied = form.CopiedAtLastTick = 0;
    transfer.OnCounters = [&] {
        form.ToCopy = transfer.Total;
        form.Copied = transfer.Written;
        if (QLabel* total = panel(0))
            total->setText(QString::number(transfer.Total));
        if (QLabel* written = panel(1))
            written->setText(QString::number(transfer.Written));
        QCoreApplication::processEvents();
    };
    form.ctStatusBar->show();
    form.ctTimer1->start(1000);
    const bool ok = transfer.Run();
    form.ctTimer1->stop();
    form.ctStatusBar->hide();
    if (!ok)
        ShowMessageBox(transfer.Error, QStringLiteral("Ошибка"), MB_ICONERROR);
    else if (!form.Upgrade->StopFlag)
        ShowMessageBox(QStringLiteral("Проводки(сальдо) скопированы"), QStringLiteral("Информация"), MB_ICONINFORMATION);
    return ok;
}

// A Windows stage: its failure is told, the run goes on with the next stage.
bool Windows(TUpgradeForm& form, int (TWinTransfer::*stage)())
{
    TWinTransfer transfer(*form.Upgrade);
    (transfer.*stage)();
    if (!transfer.Error.isEmpty())
        ShowMessageBox(transfer.Error, QStringLiteral("Ошибка"), MB_ICONERROR);
    return transfer.Error.isEmpty();
}

}  // namespace

void Register()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    UpgradeRun::SetStage(QStringLiteral("CheckChartMapping"), Check);
    UpgradeRun::SetStage(QStringLiteral("CopyAnalyticsBooks"), CopyBooks);
    UpgradeRun::SetStage(QStringLiteral("TransferDosEntries"), DosEntries);
    UpgradeRun::SetStage(QStringLiteral("TransferOperations"), [](TUpgradeForm& f) { return Windows(f, &TWinTransfer::TransferOperations); });
    UpgradeRun::SetStage(QStringLiteral("TransferBalances"), [](TUpgradeForm& f) { return Windows(f, &TWinTransfer::TransferBalances); });
    UpgradeRun::SetStage(QStringLiteral("TransferDocuments"), [](TUpgradeForm& f) { return Windows(f, &TWinTransfer::TransferDocuments); });
}

}  // namespace TransferStages
