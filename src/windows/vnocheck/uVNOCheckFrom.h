#pragma once
// The control-ratio window of the external reporting forms and the check it runs. The window
// compares the reporting forms that subordinate institutions sent as interchange documents
// "ДИ_ВНО": the user chooses a legal entity, a period, up to two forms and an institution (or a
// group of them) and presses "Сравнить"; the result is the check's workbook in a spreadsheet editor
// window. The parameters are kept per user in "РАБОЧАЯ.КОНТР_СООТНОШЕНИЯ_ВНО".

#include "shell/mdi/uCustomMDIForm.h"

#include <QDate>

class QAction;
class QCheckBox;
class QPushButton;
class TDnDataSet;
class TInitDateFrame;
class TRefChoiceFrame;

// Runs the control-ratio check and shows its workbook in a spreadsheet editor window captioned
// "Контрольные соотношения "<institution>"" (saved-settings name "TableEditorFormVNOCompare"); a
// check that finds nothing to compare says why. The editor window, or none.
QWidget* CheckVNORatios(int IDForm1, int IDForm2, int IDURL, int IDKAG, const QDate& BDate, const QDate& EDate,
                        TDnDataSet* DataSet1, TDnDataSet* DataSet2, bool WithSameFormRatios, bool JournalMode,
                        bool PerInstitution, const bool* Cancel);

namespace VNOCheck {

class TVNOCheckForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TVNOCheckForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                  const QString& saveFormName, QWidget* parent = nullptr);
    ~TVNOCheckForm() override;

    static constexpr const char* WindowName = "VNOCheckForm";
    static void Register();

    // ---- controls ----
    TRefChoiceFrame* ctRefChoiceFrameURL = nullptr;
    TInitDateFrame* ctInitDateFrameBegin = nullptr;
    TInitDateFrame* ctInitDateFrameEnd = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameForm1 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameForm2 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QCheckBox* ctCheckBoxPerInstitution = nullptr;
    QPushButton* ctButtonControl = nullptr;
    QPushButton* ctButtonClose = nullptr;
    QPushButton* ctButtonRatios = nullptr;
    QPushButton* ctButtonCancel = nullptr;
    QAction *cmdControl = nullptr, *cmdClose = nullptr, *cmdRatios = nullptr, *cmdCancel = nullptr;

    // The parameter record (the user's row).
    TDnDataSet* Params() const { return FParams; }
    // The institution of the journal's current document.
    void SetCounterparty(int id);

    // ---- commands ----
    void cmdControlExecute();
    void cmdCancelExecute();
    void cmdCloseExecute();
    void cmdRatiosExecute();
    bool Running() const { return FRunning; }
    // The editor the last comparison opened.
    QPointer<QWidget> LastEditor;

    bool FormCloseQuery() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDnDataSet* FParams = nullptr;
    bool FCancel = false;
    bool FRunning = false;
    bool FClosing = false;
    void BuildControls();
    bool WriteParams();
};

}  // namespace VNOCheck
