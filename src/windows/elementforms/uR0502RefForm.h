#pragma once
// The contract's element form (TR0502RefForm): the name made of the number, the date and the
// advance mark, the supply contract and its counterparty kept only for a delivery (supply)
// contract, the state-contract page in budget mode with its financing and subject, and the
// contract's file in the counterparty's folder of contracts.

#include "windows/elementforms/uElementForms.h"

#include <QDate>

class QAction;
class QCheckBox;
class QComboBox;

class TR0502RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0502RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // "Договор " (or "Счет " for a user who names contracts so) + "(для авансов, технич.) " for an
    // advance contract + "№ " + number + " от dd.mm.yyyy" when dated.
    static QString ContractName(const QString& number, const QDate& date, bool advance, bool invoice);
    // Entering the name: an empty name is made from the number, the date and the advance mark.
    void GenerateName();
    // The check box that keeps the supply contract: "Договор доставки", in budget mode
    // "Договор поставки".
    QCheckBox* DeliveryBox() const;
    // The groups and buttons by the delivery box, the option and the active page.
    void UpdateLayout();
    // The counterparty's file of the contract opened with the desktop's program (only an existing,
    // regular file that is no program, after showing its path). True when handed over.
    bool OpenContractFile();
    // The path of the contract's file: the counterparty's folder of contracts and the file name.
    QString ContractFilePath() const;

    QAction* cmdOpenRefGrafic = nullptr;
    QAction* cmdOpenRefPredmet = nullptr;
    QComboBox* ctComboBoxSposobRaz = nullptr;

    void ApplicationEvents1Idle() override;

protected:
    void FillBeforeWrite(TDnDataSet* set) override;
    void FrameEntered(TRefChoiceFrame* frame) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
