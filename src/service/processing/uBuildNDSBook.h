#pragma once
// TBuildNDSBook ("Формирование книг покупок (продаж)"): the window of the build of the VAT purchase
// and sales books. The book (" Тип обработки ": "Книга покупок" or "Книга продаж"), the legal entity
// and the period are chosen here; the three stages, the counter of books' rows written, the break
// and the message list are the frame's. Before a run it says when books of the period exist
// already, since each run adds a new set of books.

#include "service/processing/uProcessingForm.h"

#include <QStringList>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TNDSBookBuild;

class TBuildNDSBook : public TProcessingForm
{
    Q_OBJECT
public:
    explicit TBuildNDSBook(QWidget* owner = nullptr);
    ~TBuildNDSBook() override;

    TNDSBookBuild* Build = nullptr;   // the frame's processing

    QFrame* ctPanelURL = nullptr;
    QLabel* ctLabelURL = nullptr;
    QComboBox* ctComboBoxURL = nullptr;
    QGroupBox* ctRadioGroupTypeNDSBook = nullptr;
    QRadioButton* ctRadioPurchase = nullptr;
    QRadioButton* ctRadioSales = nullptr;
    TDnButton* ctBitBtnBreak = nullptr;
    QAction* cmdBreak = nullptr;

    // One id per combo item: "0" for all legal entities, then each legal entity's id.
    QStringList FLegalEntityIds;
    int FBookKind = 0;

    void ctApplicationEventsIdle() override;

public slots:
    void cmdProcessingExecute() override;
};
