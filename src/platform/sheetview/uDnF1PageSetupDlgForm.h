#pragma once
// TDnF1PageSetupDlgForm ("Параметры страницы"): the page set-up of a sheet (orientation,
// scaling, numbering, paper, margins, header and footer, print area and titles, print
// options) and the book's display of zero values.

#include "platform/workbook/uF1PageSetup.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QButtonGroup;
class QGroupBox;
class TEditUpDownFrame;

class TDnF1PageSetupDlgForm : public QDialog {
    Q_OBJECT
public:
    // Fills the controls from the page set-up and the show-zero-values flag.
    TDnF1PageSetupDlgForm(QWidget* owner, const TF1PageSetup& pageSetup, bool showZeroValues);

    // The page set-up and the flag as the dialog holds them (changed only by "Применить").
    const TF1PageSetup& PageSetup() const { return FPageSetup; }
    bool ShowZeroValues() const { return FShowZeroValues; }

    void ApplicationEvents1Idle();   // enabling of the scale, page-count and start-page boxes
    void ctBitBtnOkClick();          // applies the controls, then closes with result 1

    QTabWidget* ctPageControl;
    QGroupBox* ctRadioGroupOrient;
    QRadioButton* ctRadioOrientPortrait;
    QRadioButton* ctRadioOrientLandscape;
    QRadioButton* ctRadioButtonScaling1;
    QRadioButton* ctRadioButtonScaling2;
    QSpinBox* ctUpDownScaling;
    QSpinBox* ctUpDownPageH;
    QSpinBox* ctUpDownPageV;
    QRadioButton* ctRadioButtonAutoPage;
    QRadioButton* ctRadioButtonHands;
    QSpinBox* ctUpDownStartPage;
    QComboBox* ctComboBoxPageSize;
    TEditUpDownFrame* ctEditUpDownFrameTop;
    TEditUpDownFrame* ctEditUpDownFrameBottom;
    TEditUpDownFrame* ctEditUpDownFrameLeft;
    TEditUpDownFrame* ctEditUpDownFrameRight;
    TEditUpDownFrame* ctEditUpDownFrameHeader;
    TEditUpDownFrame* ctEditUpDownFrameFooter;
    QCheckBox* ctCheckBoxH;
    QCheckBox* ctCheckBoxV;
    QPlainTextEdit* ctMemoHeader;
    QPlainTextEdit* ctMemoFooter;
    QLineEdit* ctEditArea;
    QLineEdit* ctEditTitle;
    QCheckBox* ctCheckBoxGrid;
    QCheckBox* ctCheckBoxBlackAndWhite;
    QCheckBox* ctCheckBoxHeadings;
    QGroupBox* ctRadioGroupPageOrder;
    QRadioButton* ctRadioPageOrderDown;
    QRadioButton* ctRadioPageOrderAcross;
    QCheckBox* ctCheckBoxShowZeroValues;
    QPushButton* ctBitBtnOk;
    QPushButton* ctBitBtnCansel;

private:
    TF1PageSetup FPageSetup;
    bool FShowZeroValues;
};

// Shows the dialog modally; on result 1 the changed page set-up is handed back in
// pageSetup; showZeroValues always receives the dialog's flag. Returns the modal result
// (1 "Применить", 2 "Отмена").
int ShowPageSetupDialog(TF1PageSetup& pageSetup, bool& showZeroValues, QWidget* parent = nullptr);
