#pragma once
// TFindDialogForm ("Поиск"): the text to find in a book, a replacement and the search options.
// It searches nothing itself: ShowFindDialog fills the request the editor's search uses.

#include "reports/workbook/uBookSearch.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QWidget;
class TDnButton;

class TFindDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialogForm(QWidget* parent = nullptr);

    // The request as the controls hold it (the action as the dialog was closed).
    TFindStructure Request() const;
    int Action() const { return FAction; }

    void cmdShowReplaceExecute();
    void ctCheckBoxFindAllSheetsClick();
    void CloseWith(int action);

    QWidget* ctPanelTop;
    QWidget* ctPanelButtom;
    QLineEdit* ctLabeledEditFind;
    QLineEdit* ctLabeledEditReplace;
    QCheckBox* ctCheckBoxCaseSensitive;
    QCheckBox* ctCheckBoxWholeWord;
    QCheckBox* ctCheckBoxFindDirection;
    QCheckBox* ctCheckBoxFindAllSheets;
    QGroupBox* ctRadioGroupFindType;
    QRadioButton* ctRadioFindRows;
    QRadioButton* ctRadioFindCols;
    QCheckBox* ctCheckBoxFindInText;
    QCheckBox* ctCheckBoxFindInFormula;
    QCheckBox* ctCheckBoxAskReplase;
    TDnButton* ctDnButtonFind;
    TDnButton* ctDnButtonClose;
    TDnButton* ctDnButtonDoReplace;
    TDnButton* ctDnButtonReplace;
    TDnButton* ctDnButtonReplaceAll;
    QAction* cmdFindText;
    QAction* cmdReplace;
    QAction* cmdReplaceAll;
    QAction* cmdClose;
    QAction* cmdShowReplace;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    int FAction = 3;
};

// Shows a fresh dialog modally and fills the request from it (every call starts empty).
void ShowFindDialog(TFindStructure& request);
// The seam of tests: while set, it fills the request instead of the dialog. Returns the
// previous one.
using TFindDialogHook = std::function<void(TFindStructure&)>;
TFindDialogHook SetFindDialogHook(TFindDialogHook hook);
