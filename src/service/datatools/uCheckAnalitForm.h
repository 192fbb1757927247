#pragma once
// TCheckAnalitForm: the window "Замена аналитики". The user chooses the book ("Спрвочник
// контрагентов", in budget mode also "Спрвочник КБК"), the element to be replaced ("Входящее") and
// the element that takes its place ("Исходящее"); "Заменить" (enabled only for two different
// elements) takes the verified copy of the data and runs the replacement (TAnalitReplacement), the
// tables and rows shown on the two gauges, the changed rows listed in the main window's message list.

#include "shell/mdi/uCustomMDIForm.h"

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class TDnButton;
class TDnDataSet;
class TRefChoiceFrame;

class TCheckAnalitForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TCheckAnalitForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName, QWidget* parent = nullptr);
    ~TCheckAnalitForm() override;

    QComboBox* ctComboBoxRef = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameIn = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameOut = nullptr;
    QProgressBar* ctGaugeProcessBD = nullptr;
    QProgressBar* ctGaugeProcessTable = nullptr;
    QLabel* ctLabelTable = nullptr;
    QLabel* ctLabelPrces = nullptr;
    TDnButton* ctBitBtnRun = nullptr;
    TDnButton* ctBitBtnClose = nullptr;
    QAction* cmdRunProces = nullptr;
    QAction* cmdClose = nullptr;

    // The working row the two frames write their elements into.
    TDnDataSet* WorkDataSet() const { return FWork.get(); }
    QString Code() const { return FCode; }

    void ctComboBoxRefChange();
    void BindChoiceFrames();
    void ApplicationEvents1Idle() override;
    // The run of "Заменить"; false when refused or failed.
    bool cmdRunProcesExecute();
    void cmdCloseExecute();

private:
    std::unique_ptr<TDnDataSet> FWork;
    QString FCode = QStringLiteral("KAG");
    bool FRunning = false;
    qint64 ChosenIn() const;
    qint64 ChosenOut() const;
};

// Registers the window with the MDI form factory.
void RegisterCheckAnalitForm();
