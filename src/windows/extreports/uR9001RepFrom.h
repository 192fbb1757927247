#pragma once
// TR9001RepFrom: the window of the consolidated report of subordinate units ("REP9001"): the
// period, the unit ("Под. уч.:"), the source, the form and, for the forms 127, 137 and 169, the
// budget classification and the account (a group of accounts may be chosen), "В разрезе
// учреждений". "Отчет" builds the workbook from the parameters as they stand; the window's row is
// never written into the journal of reporting forms.
//
// ShowReport9001 is the build with its workbook in the spreadsheet editor, reached by this window,
// by the interchange document's "Отчет" and by the journal of documents through
// TVNOReport::Build9001: it checks the user's right to the report first.

#include "windows/extreports/uCustomVNOReportForm.h"

#include <functional>

class DnF1Book;
class QCheckBox;

class TR9001RepFrom : public TCustomVNOReportForm
{
    Q_OBJECT
public:
    TR9001RepFrom(TVNOReport* report, const QString& caption, int imageIndex, const QString& windowName,
                  const QString& saveFormName, QWidget* parent = nullptr);

    QWidget* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QWidget* ctPanelKBK = nullptr;
    TRefChoiceFrame *ctRefChoiceFrameFKR = nullptr, *ctRefChoiceFrameKCSR = nullptr, *ctRefChoiceFrameKD = nullptr,
                    *ctRefChoiceFrameKVR = nullptr, *ctRefChoiceFrameEKR = nullptr, *ctRefChoiceFrameKosguD = nullptr,
                    *ctRefChoiceFrameAcc = nullptr;
    QCheckBox* ctDBCheckBoxIsPodr = nullptr;
    TDnButton* ctBitBtnGetReport = nullptr;
    QAction* cmdGetReport = nullptr;

    void ApplicationEvents1Idle() override;
    // "Отчет": the report from the row as it stands (nothing is written).
    bool cmdGetReportExecute();
    // The parameters of the row as the build reads them.
    QVariantMap RowRecord() const;

private:
    bool FInRun = false;   // "Отчет" is building (its handler is on the stack)
};

// The consolidated report built and shown; false when nothing was shown (the user was told why).
bool ShowReport9001(TVNOReport& report, TDnDataSet* docJournal, TDnDataSet* docRows);
// Called with the workbook before it is shown (tests keep a copy of it).
std::function<void(DnF1Book&, const QString& title)>& Report9001BookHook();
