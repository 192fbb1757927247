/*
 * Connects the controls of the migration window to the transfer code. A stage is a function that
 * takes the form, works on the shared form.Upgrade and returns whether it succeeded; Register
 * hands these functions to UpgradeRun under their stage names. The controls are read when a stage
 * runs, not when it is registered. The stages show their own error boxes, except the copy of the
 * books, which only returns its result.
 */
#include "service/migration/uTransferStages.h"

#include "service/migration/uDosTransfer.h"
#include "service/migration/uRegisterChoicesPanel.h"
#include "service/migration/uRegisterTransfer.h"
#include "service/migration/uTransferBooks.h"
#include "service/migration/uWinTransfer.h"
#include "service/migration/uUpgradeForm.h"
#include "service/migration/uUpgradeRun.h"
#include "core/util/uMessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace TransferStages {

// The result is a snapshot: a box ticked afterwards does not change options already returned.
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

// False has two meanings here: the mapping has an error, or it is sound but StopFlag is set.
bool Check(TUpgradeForm& form)
{
    const auto r = TransferBooks::CheckChartMapping(*form.Upgrade);
    if (r.Code == 0)
        return !form.Upgrade->StopFlag;
    // Error 2 can be cured in the window: on Yes the suggested rule is loaded and its tab shown.
    // The stage still returns false, so the mapping has to be checked again afterwards.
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
    // Both counters go back to zero before the timer starts, so a second run does not begin with
    // the figures of the first.
    form.Copied = form.CopiedAtLastTick = 0;
    // The callback refers to locals of this function, so it is valid only while this call lasts.
    // Its processEvents lets timer ticks, repaints and clicks through while Run holds the thread.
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
    // A stopped run that had no error shows neither box, yet returns true.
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
    // The number returned by the stage is dropped; failure is judged by a non-empty Error alone.
    if (!transfer.Error.isEmpty())
        ShowMessageBox(transfer.Error, QStringLiteral("Ошибка"), MB_ICONERROR);
    return transfer.Error.isEmpty();
}

// The run of the tab "Регистры": the folder, start date and legal entity as the window shows them.
bool Registers(TUpgradeForm& form, int kind)
{
    TUpgrade& u = *form.Upgrade;
    u.RegFolder = form.ctEditPathReg->text().trimmed();
    // The start date is mandatory and ends the stage when it cannot be read.
    const QDate begin = TUpgrade::MaskDate(form.ctMaskEditBDate->text());
    if (!begin.isValid()) {
        ShowMessageBox(QStringLiteral("Неверно задана дата начала переноса: ") + form.ctMaskEditBDate->text(), QStringLiteral("Ошибка"),
                       MB_ICONERROR);
        return false;
    }
    u.BeginDate = begin;
    // The end date is optional: when it is not valid, EndDate keeps its former value.
    if (const QDate end = TUpgrade::MaskDate(form.ctMaskEditEDate->text()); end.isValid())
        u.EndDate = end;
    // The id of the legal entity is kept in the Tag property of the edit, not in its text; without
    // the property it becomes 0.
    u.LegalEntity = form.ctEditURL->property("Tag").toInt();
    TRegisterOptions options;
    options.Kind = kind;
    options.CopyRegister = form.ctCheckBoxRegCopy->isChecked();
    options.CopyBooks = form.ctCheckBoxRegCopyRef->isChecked();
    QString error;
    int written = 0;
    const bool ok = RunRegisterTransfer(u, options, form.ctRegChoices->Choices(), error, &written);
    if (!ok)
        ShowMessageBox(error, QStringLiteral("Ошибка"), MB_ICONERROR);
    else
        u.MonitorMessage(QStringLiteral("Перенос регистра завершен, записано строк: %1").arg(written));
    return ok;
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
    // The register kind is 1 or 0 by the radio button at the time of the run; fixed assets use 2.
    UpgradeRun::SetStage(QStringLiteral("TransferStock"), [](TUpgradeForm& f) { return Registers(f, f.ctRadioNom->isChecked() ? 1 : 0); });
    UpgradeRun::SetStage(QStringLiteral("TransferFixedAssets"), [](TUpgradeForm& f) { return Registers(f, 2); });
}

}  // namespace TransferStages
