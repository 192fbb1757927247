#pragma once
// TRegisterElementForm: the window of one materials or goods card: its keys read-only, its begin and
// end balances (and those of tax accounting when it is on), the shelf life and, for materials in
// use, the written-off sums, corrected by hand and written with "Записать".

#include "shell/mdi/uCustomMDIForm.h"

#include <QMap>
#include <QPointer>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class TDnButton;
class TRegisterElement;

class TRegisterElementForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TRegisterElementForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                         const QString& saveFormName, QWidget* parent = nullptr);
    ~TRegisterElementForm() override;

    QPointer<TRegisterElement> Card;
    bool Edited = false;
    QObject* ctActionManager = nullptr;
    QMenu* ctPopupMenu = nullptr;
    QAction *cmdWrite = nullptr, *cmdExit = nullptr, *cmdRefresh = nullptr;
    TDnButton *ctBitBtnOK = nullptr, *ctBitBtnCancel = nullptr;
    // The edits of the card's columns by column key ("_BCOL_").
    QMap<QString, QLineEdit*> Edits;
    QGroupBox *ctGroupBoxNU = nullptr, *ctGroupBoxExp = nullptr, *ctPanelKagDogIn = nullptr;

    // Leaving an amount edit: the unit cost is recomputed on the user's yes.
    void CheckUnitCost(bool begin, bool tax);
    bool cmdWriteExecute();
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;

    static void Install();

private:
    void ShowValues();
    void TakeEdit(const QString& key);
};
