#pragma once
// TD1901DocForm: the typical operation ("ТИПОВАЯ_ОПЕРАЦИЯ"). Each row is one entry of the
// operation: debit and credit accounts with their analytics, sum, VAT, quantity, description and
// the accounting kinds of both sides. The rows are typed, imported from a file of entries, checked
// for incomplete analytics ("Проверить ошибки"), and the tax-accounting rows are made or deleted.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QCheckBox;
class QComboBox;

class TD1901DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1901DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1901DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    QWidget* ctPanelSmartHOper = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSmartHOper = nullptr;
    QWidget* ctPanelCorUA = nullptr;
    TEnumChoiceFrame* EnumChoiceFrame1 = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltNds = nullptr;
    QLineEdit* ctDBEditCol = nullptr;
    QCheckBox* ctDBCheckBoxError = nullptr;
    QWidget* ctPanelEltVidUch = nullptr;
    QComboBox* ctDBComboBoxVidUchBS = nullptr;
    QComboBox* ctDBComboBoxVidUchKS = nullptr;
    QWidget* ctPanelGridDescr = nullptr;
    QLineEdit* ctDBEditGridDescr = nullptr;
    QPushButton* ctDnButtonEntriesNU = nullptr;
    QPushButton* ctDnButtonDeleteEntriesNU = nullptr;
    QAction* cmdGetEntriesNU = nullptr;
    QAction* cmdDeleteEntriesNU = nullptr;

    static QList<QPair<QString, QStringList>> FieldKeys();

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void HOperChanged(bool force) override;
    void ApplicationEvents1Idle() override;

    void ctPageControlChange();
    // After the base's legal-entity exit: the rows' accounting kinds are those of the header.
    void ctRefChoiceFrameURLExit();
    void ctDBEditEltNdsEnter();
    void cmdGetEntriesNUExecute();
    void cmdDeleteEntriesNUExecute();
    void cmdCheckEmptyAnalitExecute();
    void cmdImportEntriesExecute();

    // The row is complete: every analytic its debit and credit accounts define is filled, and the
    // budget codes and КОСГУ are allowed for the accounts.
    static bool RowIsCorrect(TDnDataSet* rows);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowRowValues();
    void WriteRowFlag(const QString& key, const QString& value);
};
