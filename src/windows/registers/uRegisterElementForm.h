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
class TDnDataSet;
class TRegisterElement;

class QHBoxLayout;

// The parts the card windows share: "Записать" (F2), "Закрыть" and "Обновить" (F12) in the menu
// "Действия" (repeated by the popup menu), the two buttons of the bottom panel, and the edits of the
// card's columns with their "something to write" rule.
struct TCardWindowParts
{
    QObject* ctActionManager = nullptr;
    QMenu* ctPopupMenu = nullptr;
    QAction *cmdWrite = nullptr, *cmdExit = nullptr, *cmdRefresh = nullptr;
    TDnButton *ctBitBtnOK = nullptr, *ctBitBtnCancel = nullptr;
    // The edits of the card's columns by column key ("_BCOL_").
    QMap<QString, QLineEdit*> Edits;
    bool Edited = false;

    // The commands and the buttons (added to the bottom panel's layout).
    void MakeCardCommands(TCustomMDIForm* form, QHBoxLayout* bottom);
    // Shows the card's values in the edits of its columns.
    void ShowCardEdits(TDnDataSet* set);
    // "Записать" while the card has changes, was edited or an edit is typed into.
    void UpdateWriteCommand(TDnDataSet* set);
    // Closing with something to write asks "Сохранить изменения?": false keeps the window (cancel,
    // or a failed write on yes).
    bool AskToWriteOnClose(bool canClose, const QString& title, const std::function<bool()>& write);
    // Keys of the card's controls: Enter moves on as Tab does, Esc runs "Закрыть".
    void InstallCardKeys(TCustomMDIForm* form, const QList<QWidget*>& controls);
    // The idle step's focus part: the status line names the focused control, and an edit of a
    // column newly focused gets its whole text selected.
    void ShowFocusedControl(TCustomMDIForm* form);
    QPointer<QWidget> LastFocused;
};

// An edit of a card window: the column (without the leading "_"), its caption, whether it is typed
// into, and its decimals (-1: a text or a date).
struct TCardColumn
{
    const char* Key;
    const char* Caption;
    bool Editable;
    int Decimals;
};

// The text of a card's column in its edit ("Decimals" decimals; -1: a text or a date "dd.mm.yyyy").
QString CardValueText(TDnDataSet* set, const QString& key, int decimals);
// Stores a typed edit in the card's column (number, date or text by the edit's "Decimals" and the
// column) and posts it; false when the edit was not typed into or the card is read-only.
bool TakeCardEdit(TDnDataSet* set, const QString& key, QLineEdit* edit);

class TRegisterElementForm : public TCustomMDIForm, public TCardWindowParts
{
    Q_OBJECT
public:
    TRegisterElementForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                         const QString& saveFormName, QWidget* parent = nullptr);
    ~TRegisterElementForm() override;

    QPointer<TRegisterElement> Card;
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
