#pragma once
// The values of the tab "Регистры" that stand in for rows of the older program's database: the
// account whose balances draw a cost account, the cost account and its analytics, the
// counterparty and contract of receipt and the unit of an item without one. Lists of the books as
// they are; the choices are kept with the window's settings.

#include "service/migration/uRegisterTransfer.h"

#include <QGroupBox>

class QComboBox;

class TRegisterChoicesPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRegisterChoicesPanel(QWidget* parent = nullptr);

    QComboBox *ctComboRegTrigger = nullptr, *ctComboRegCostAcc = nullptr, *ctComboRegKagIn = nullptr,
              *ctComboRegDogIn = nullptr, *ctComboRegUnit = nullptr;
    std::array<QComboBox*, 3> ctComboRegCostAnl{};

    // Fills the lists and shows the choices.
    void Show(const TRegisterChoices& choices);
    TRegisterChoices Choices() const;

    // The rows of a book for a list: (id, "code name"), elements only, in code order.
    static QList<QPair<int, QString>> BookRows(const QString& tableKey, int connect = -1, int owner = -1);

private:
    void FillCostAnalytics(const std::array<int, 3>& values);
    void FillContracts(int value);
};
