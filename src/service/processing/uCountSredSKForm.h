#pragma once
// TCountSredSKForm ("Расчет средних цен"): the window of the average cost of a month. The register
// type (materials or goods), the legal entity, the month and year and whether the cards show the
// balance at the month's end are chosen here; the run is its TAverageCost's, the lines it gives
// the main window's message list are shown in the window's own list too.

#include "service/processing/uStockProcessingForm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class TAverageCost;

class TCountSredSKForm : public TStockProcessingForm
{
    Q_OBJECT
public:
    explicit TCountSredSKForm(QWidget* owner = nullptr);
    ~TCountSredSKForm() override;

    TAverageCost* Cost = nullptr;

    // ---- controls ----
    QWidget* ctPanelURL = nullptr;
    QComboBox* ctComboBoxURL = nullptr;
    QLabel* ctLabelURL = nullptr;
    QCheckBox* ctCheckIsCorrsCard = nullptr;
    QWidget* ctPanelYearMonth = nullptr;
    QLabel* ctLabelMonth = nullptr;
    QComboBox* ctComboBoxMonth = nullptr;
    QLabel* ctLabelYear = nullptr;
    QSpinBox* ctUpDownYear = nullptr;
    QListWidget* ctListBoxMessages = nullptr;

    // The legal-entity id of each combo item ("0": all).
    QStringList FEntityIds;
    bool FEndOfMonthCards = false;

    void ctApplicationEventsIdle() override;

public slots:
    void cmdProcessingExecute() override;
};
