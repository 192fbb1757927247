#pragma once
// TR2006RepForm: the parameter form of the journal of operations by personal accounts
// ("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ"): the journal of the cash account's design over the
// settlement accounts, one line per day, optionally of one personal account of the legal entity
// ("Лицевой счет"), the correspondent accounts by their top-level accounts unless "по кор. с\счетам"
// is ticked.

#include "reports/ledger/uR2005RepForm.h"

class QCheckBox;

class TR2006RepForm : public TR2005RepForm
{
    Q_OBJECT
public:
    explicit TR2006RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QCheckBox* DBCheckBox1 = nullptr;

    // ---- handlers ----
    // The personal accounts offered are those of the legal entity of the parameters (none without one).
    void ctRefChoiceFrameLSEnter();

    QStringList AccountCodes() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void StoreOwnControls() override;
    void PrepareRun() override;
    void AddToColumn(const QString& prefix, int account, double amount) override;

private:
    void LoadOwnControls();
};
