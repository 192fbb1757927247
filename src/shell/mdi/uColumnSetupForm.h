#pragma once
// The column chooser: the available columns of a grid with tick marks; the user chooses them and
// their order (buttons, Ctrl+Up / Ctrl+Down, dragging inside the list).

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QListWidget;
class QToolButton;
class TDnButton;
class TDnDataSet;

class TColumnSetupForm : public QDialog
{
    Q_OBJECT
public:
    TColumnSetupForm(QWidget* owner, const QStringList& list, int shownCount, TDnDataSet* dataSet);

    QListWidget* ctCheckListBoxColumns = nullptr;
    QToolButton* ctSpeedButtonUp = nullptr;
    QToolButton* ctSpeedButtonDown = nullptr;
    TDnButton* cmdBitBtnOK = nullptr;
    TDnButton* ctDnButtonDefCol = nullptr;
    TDnButton* cmdBitBtnCancel = nullptr;
    QAction* cmdSave = nullptr;
    QAction* cmdCancel = nullptr;
    QAction* cmdMoveUp = nullptr;
    QAction* cmdMoveDown = nullptr;
    QAction* cmdDefCol = nullptr;

    void cmdSaveExecute();
    void cmdMoveUpExecute();
    void cmdMoveDownExecute();
    void cmdDefColExecute();
    // Moves item `from` to `to` with its tick mark; the selection follows.
    void MoveItem(int from, int to);
    // The ticked items in the list's order.
    QStringList CheckedItems() const;

private:
    TDnDataSet* FDataSet;
};

// Shows the chooser for the columns of `list` (the first `shownCount` shown now). With OK, `list`
// becomes the chosen columns in the chosen order. 1 when the list changed, 2 when it did not or
// the user cancelled.
int EditColumnSetup(QStringList& list, int shownCount, TDnDataSet* dataSet);

// The way the chooser is shown (modally); tests replace it. Returns the previous one.
using TColumnSetupRunner = std::function<int(TColumnSetupForm&)>;
TColumnSetupRunner SetColumnSetupRunner(TColumnSetupRunner runner);
