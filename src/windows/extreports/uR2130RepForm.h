#pragma once
// TR2130RepForm: the window of every reporting form of the journal. Beside the common parameters it
// holds the reporting date and time, "с начала года", the budget attributes, the deviation threshold
// of the data analysis and, for the hand-filled forms 125, 169 and 725, the part of the form whose
// data rows "Данные" opens.

#include "windows/extreports/uCustomVNOReportForm.h"

class QCheckBox;
class QGroupBox;
class QMenu;
class QRadioButton;

class TR2130RepForm : public TCustomVNOReportForm
{
    Q_OBJECT
public:
    TR2130RepForm(TVNOReport* report, const QString& caption, int imageIndex, const QString& windowName,
                  const QString& saveFormName, QWidget* parent = nullptr);

    QString FormKind;
    int OrgType = 0;

    QCheckBox* ctDBCheckBoxIsBYear = nullptr;
    QWidget *ctPanelPrp = nullptr, *ctPanelKvf = nullptr, *ctPanelTPO = nullptr;
    TEnumChoiceFrame *ctEnumChoiceFramePrp = nullptr, *ctEnumChoiceFrameKvf = nullptr, *ctEnumChoiceFrameTPO = nullptr;
    QWidget* ctPanelFormDate = nullptr;
    QLineEdit *ctDBEditFormDate = nullptr, *ctDBEditFormTime = nullptr;
    QWidget* ctPanelAnaliz = nullptr;
    QLineEdit* ctDBEditDelta = nullptr;
    QGroupBox* ctDBRadioGroupFormPart = nullptr;
    TDnButton *ctBitBtnGetReport = nullptr, *ctBitBtnOpen = nullptr, *ctBitBtnShowDataForm = nullptr;
    // Rebuilt from the menu "Действия": the same commands.
    QMenu* ctPopupMenu = nullptr;
    QAction *cmdWrit = nullptr, *cmdClose = nullptr, *cmdGetReport = nullptr, *cmdOpen = nullptr,
            *cmdShowDataForm = nullptr;
    // The data window "Данные" opened last.
    QPointer<QWidget> DataWindow;

    // "125R", "169R", "164" … of the chosen form; with hand an "R" for a hand-filled form.
    QString FormKindOf(bool withHand) const;
    // Shows the part choice and "Данные" as the chosen form's kind asks.
    void ConfigureFormPart();
    // The chosen part's caption ("Расходы"), empty when none is chosen.
    QString FormPartText() const;
    // The activity text of a source of financing in the data window's caption.
    static QString ActivityText(const QString& ifin, bool ifin05);

    bool cmdGetReportExecute();
    void cmdShowDataFormExecute();
    void ApplicationEvents1Idle() override;

protected:
    void CollectValues(QList<QPair<QString, cds::Value>>& values) override;
    void ShowValues() override;

private:
    void SetFormParts(const QStringList& captions);
    QList<QRadioButton*> FPartButtons;
};
