#pragma once

// The window "Экспорт в банк": the legal entity, the settlement account or Treasury office, the
// kind of documents, the period, the folder, the format and the code page, kept in one settings
// row per legal entity, account, office and kind; "Выгрузить" runs the export.

#include "reports/bankexport/uBankExportRun.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QPointer>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class TDnDataSet;
class TRefChoiceFrame;

class TExportInBank : public TCustomMDIForm
{
    Q_OBJECT
public:
    TExportInBank(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                  const QString& saveFormName, QWidget* parent = nullptr);
    ~TExportInBank() override;

    static void Register();

    // ---- controls ----
    TRefChoiceFrame* ctRefChoiceFrameURL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAZ = nullptr;
    QDateEdit* ctDateEditBegin = nullptr;
    QDateEdit* ctDateEditEnd = nullptr;
    QGroupBox* ctGroupBoxPath = nullptr;
    QLineEdit* ctEditPath = nullptr;
    QPushButton* ctSpeedButtonPath = nullptr;
    QWidget* ctPanelSession = nullptr;
    QLineEdit* ctMaskEditSession = nullptr;
    QComboBox* ctComboBoxFormat = nullptr;
    QComboBox* ctComboBoxLang = nullptr;
    QWidget* ctPanelLS = nullptr;
    QWidget* ctPanelKAZ = nullptr;
    QGroupBox* ctGroupBoxKind = nullptr;
    QComboBox* ctComboBoxKind = nullptr;
    QGroupBox* ctGroupBoxProgram = nullptr;
    QComboBox* ctComboBoxProgram = nullptr;
    QPushButton* ctBitBtn = nullptr;
    QPushButton* ctButtonClose = nullptr;

    TDnDataSet* Settings() const { return FSettings; }

    // The idle step: takes a changed key, then the visibility and enabling rules.
    void SyncSelection();
    void UpdateControls();
    // The run of "Выгрузить".
    void RunExport();
    // The folder choice.
    void ChoosePath();

    // The receiving programs of the client-bank file.
    static QStringList ReceivingPrograms();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter moves on to the next control, Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDnDataSet* FSettings = nullptr;
    QTimer* FIdle = nullptr;
    int FEntity = -1, FAccount = -1, FOffice = -1;
    QString FKind;
    bool FLoading = false;

    void BuildControls();
    void FillFormatList();
    void PrepareSettingsRecord();
    void LoadControlsFromRow();
    void StoreControlsToRow();
    bool IsTreasuryAccount(int accountId);
};
