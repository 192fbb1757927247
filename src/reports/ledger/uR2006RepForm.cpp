/*
 * Extends the base report form with a personal-account chooser and a check box for correspondent
 * accounts, both backed by the shared parameter record. The constructor builds them into the panel
 * the base has laid out. Entering the chooser refilters its books by the current legal entity.
 * Before a run, PrepareRun turns the stored values into run flags and an analytics filter on the
 * totals, and AddToColumn sends amounts to the report table.
 */
#include "reports/ledger/uR2006RepForm.h"

#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace uR2006RepForm {

// Names both the chooser's book and, in PrepareRun, the analytics level to filter, so the two uses
// must keep the same key.
const QString kPersonalAccounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");

}  // namespace uR2006RepForm

using namespace uR2006RepForm;

TR2006RepForm::TR2006RepForm(const TMDIFormParams& params, QWidget* parent) : TR2005RepForm(params, parent)
{
    FByDay = true;
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelLS = new QFrame(ctPanelMain);
    ctPanelLS->setObjectName(QStringLiteral("ctPanelLS"));
    auto* row = new QHBoxLayout(ctPanelLS);
    row->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameLS = new TRefChoiceFrame(ctPanelLS);
    ctRefChoiceFrameLS->setObjectName(QStringLiteral("ctRefChoiceFrameLS"));
    ctRefChoiceFrameLS->ctLabel->setText(QStringLiteral("Лицевой счет"));
    ctRefChoiceFrameLS->RefTableKey = kPersonalAccounts;
    if (ParamRecordReady(ParamRecord))
        ctRefChoiceFrameLS->SetDataSource(ParamRecord, QStringLiteral("IDLS_"));
    ctRefChoiceFrameLS->Init();
    ctRefChoiceFrameLS->ctDBEdit->installEventFilter(this);
    row->addWidget(ctRefChoiceFrameLS);
    DBCheckBox1 = new QCheckBox(QStringLiteral("по кор. с\\счетам"), ctPanelMain);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    if (main) {
        main->addWidget(ctPanelLS);
        main->addWidget(DBCheckBox1);
        main->addStretch(1);
    }
    // Qt calls slots in connection order, so this reload follows any slot connected to the action
    // before it.
    connect(cmdReset, &QAction::triggered, this, [this] { LoadOwnControls(); });
    LoadOwnControls();
    FormShow();
}

QStringList TR2006RepForm::AccountCodes() const
{
    return {QStringLiteral("201.01"), QStringLiteral("201.07"), QStringLiteral("201.10"), QStringLiteral("201.20"),
            QStringLiteral("304.05")};
}

bool TR2006RepForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && ctRefChoiceFrameLS && watched == ctRefChoiceFrameLS->ctDBEdit)
        ctRefChoiceFrameLSEnter();
    return TR2005RepForm::eventFilter(watched, event);
}

// Runs on each focus entry, through eventFilter, because the legal entity may have changed in the
// record since the last one. Both books of the frame get the same owner, and a missing book is
// skipped.
void TR2006RepForm::ctRefChoiceFrameLSEnter()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    int owner = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    // Without a legal entity nothing is offered.
    if (owner == 0)
        owner = -99;
    // The owner's condition replaces the one of an earlier entry.
    for (TReference* book : {ctRefChoiceFrameLS->Reference.data(), ctRefChoiceFrameLS->FindReference.data()})
        if (book) {
            book->SetOwnerFilter(0);
            book->SetOwnerFilter(owner);
        }
}

void TR2006RepForm::LoadOwnControls()
{
    LoadParamCheckBoxes(ParamRecord, {{DBCheckBox1, QStringLiteral("_ISKORCH_")}});
}

void TR2006RepForm::StoreOwnControls()
{
    StoreParamCheckBoxes(ParamRecord, {{DBCheckBox1, QStringLiteral("_ISKORCH_")}});
}

void TR2006RepForm::PrepareRun()
{
    // The flag is inverted: an unticked box groups correspondent accounts under their top-level
    // accounts, a ticked one keeps them apart.
    TopLevelOnly = !ParamFlag(ParamRecord, QStringLiteral("_ISKORCH_"));
    WithParents = false;
    // The personal account filters the query at the level of the account kept by that book; an
    // account without it is not filtered.
    const int level = Account->SubcontoIndexByKey(kPersonalAccounts);
    // Level 0 means that the account keeps no such book, so there is no position to filter.
    if (level != 0 && Totals->Account)
        Totals->Account->SetSubcontoValue(level, RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDLS_"))));
}

void TR2006RepForm::AddToColumn(const QString& prefix, int account, double amount)
{
    AddAmountByAccount(prefix, account, amount, ReportTable);
}
