#pragma once
// TRegisterKAGForm: the window of the register of settlements with counterparties. The grid shows
// the register's rows; in "Анализ" only the debt columns edit, in "Получить" and "Заплатить" only
// the amount to pay, with the document's amount and its remainder in the pay panel. The filter
// panel edits the user's selection; "Фильтр" fills, "Сброс" clears the selection, "В документ"
// answers the calling document (1128).

#include "windows/settlements/uSettlementsWindow.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class TRegisterKAG;

class TRegisterKAGForm : public TSettlementsWindow
{
    Q_OBJECT
public:
    TRegisterKAGForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                     const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);

    // Registers the window and the object kind "TRegisterKAG" of the main menu.
    static void Register();
    // TRegisterKAG.ShowForm: false (the caller frees the register) when its window is open already.
    static bool ShowForm(TRegisterKAG* reg, const QString& suffix, int imageIndex = 0);

    QPointer<TRegisterKAG> Register_;
    QLabel* ctDBRadioGroupFltrType = nullptr;
    QGroupBox* ctGroupBoxChk = nullptr;
    QCheckBox *ctCheckAcc = nullptr, *ctCheckDog = nullptr, *ctCheckKbk = nullptr, *ctCheckUa = nullptr;
    QGroupBox* ctDBRadioGroupPrntType = nullptr;
    QButtonGroup* PrntTypeButtons = nullptr;
    QFrame* ctPanelTotalSum = nullptr;
    QFrame* ctPanelTotalPay = nullptr;
    QLineEdit *ctEditTotalDebet = nullptr, *ctEditTotalCredit = nullptr, *ctEditTotalSaldo = nullptr;
    QLineEdit *ctEditTotalDocument = nullptr, *ctEditTotalSumPay = nullptr, *ctEditTotalNotPay = nullptr;
    QAction* cmdCountTotal = nullptr;

    // "Печать": the rows in the form chosen under " Форма ".
    void Print();
    // "Фильтр" (false) and "Сброс" (true).
    void FillTable(bool clear);
    // Recounts the totals panels from the rows and the typed document amount.
    void CountTotals();
    // The document's selection fixed: its legal entity, counterparty and currency cannot change.
    void LockSelection();
    void SendToDocument();
    // The column names of the grid, in order.
    static const QStringList& Columns();

protected:
    void FillFromDocument() override;
    void ShowRows() override;

private:
    void CellEdited(int row, int column);
    bool FShowing = false;
};
