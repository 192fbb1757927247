#pragma once
// TCheckSystemForm: the modal window "Проверка целостности системы". The user ticks what to check
// and repair; "Проверка" runs the check (TIntegrityCheck): the items of the list are ticked as
// their steps start, the gauge follows the tables, the findings go to the main window's message
// list. A run that changes rows is preceded by a verified copy of the data. When a counter of a
// dBASE table was behind, the main window optimises the database after this window has closed.

#include "service/datatools/uIntegrityCheck.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;
class TDnButton;

class TCheckSystemForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCheckSystemForm(QWidget* owner = nullptr);
    ~TCheckSystemForm() override;

    QListWidget* ctCheckListBox = nullptr;
    QWidget* ctPanelGauge = nullptr;
    QProgressBar* ctGaugeProcess = nullptr;
    QLabel* ctLabelNameTable = nullptr;
    QLabel* ctLabelRecNo = nullptr;
    QCheckBox* ctCheckBoxIsCheckFiles = nullptr;
    QCheckBox* ctCheckBoxIsCheckID = nullptr;
    QCheckBox* ctCheckBoxIsDelError = nullptr;
    QCheckBox* ctCheckBoxIsCheckAnalit = nullptr;
    QCheckBox* ctCheckBoxIsCheckAnalitInDocument = nullptr;
    QCheckBox* ctCheckBoxIsCheckDefAnalit = nullptr;
    QCheckBox* ctCheckBoxIsCheckAnalitValid = nullptr;
    QCheckBox* ctCheckBoxIsConnect = nullptr;
    QCheckBox* ctCheckBoxIsCheckReferences = nullptr;
    QCheckBox* ctCheckBoxIsNullRefIfNotFound = nullptr;
    QCheckBox* ctCheckBoxIsDelURL = nullptr;   // an administrator's, in support mode only
    QComboBox* ctComboBoxURL = nullptr;        // the legal entity whose data goes
    TDnButton* ctBitBtnCheck = nullptr;
    TDnButton* ctBitBtnClose = nullptr;
    QAction* cmdCheckSystem = nullptr;

    // The options as the check boxes stand, with the enabling rules applied.
    void UpdateOptionControls();
    TIntegrityOptions Options() const { return FOptions; }

    // The run of "Проверка"; false when it failed or was refused.
    bool cmdCheckSystemExecute();
    bool OptimiseNeeded() const { return FOptimiseNeeded; }
    bool TotalsNeeded() const { return FTotalsNeeded; }
    // The findings of the last run.
    QStringList Findings() const { return FFindings; }

protected:
    void done(int result) override;

private:
    TIntegrityOptions FOptions;
    bool FInterBase = false;
    bool FRunning = false;
    bool FOptimiseNeeded = false;
    bool FTotalsNeeded = false;
    QStringList FFindings;
};
