#pragma once
// TTemplateFieldPanel: the field panel of the spreadsheet editor while a template is designed.
// It lists the names a template of its owner can use: the owner's named values ("Переменные"),
// header fields ("Заголовок": "J." journal and "H." header keys), table fields ("Таблица": main
// data set keys and "O." keys of the additional table) and the fields of the book a selected
// field refers to ("Подчиненные", walked step by step). A line dragged onto a cell or onto the
// validation edit becomes the placeholder text of that name.

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QListWidget;
class QToolButton;
class TDnCustomAggregate;
class TDnDataSet;

class TTemplateFieldPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTemplateFieldPanel(QWidget* parent = nullptr);

    QToolButton* ctSpeedButtonVar = nullptr;      // tag 1
    QToolButton* ctSpeedButtonHead = nullptr;     // tag 2
    QToolButton* ctSpeedButtonGrid = nullptr;     // tag 3
    QToolButton* ctSpeedButtonAgregat = nullptr;  // tag 4
    QListWidget* ctListBoxVar = nullptr;
    QListWidget* ctListBoxHead = nullptr;
    QListWidget* ctListBoxGrid = nullptr;
    QListWidget* ctListBoxAgregat = nullptr;
    QListWidget* ctListBoxPas = nullptr;
    QGroupBox* ctGroupBoxHelp = nullptr;

    QPointer<TDnCustomAggregate> TemplateOwner;
    TDnDataSet* PickedDataSet = nullptr;
    QString PickedField;
    QString PickedTable;

    // Fills the lists from the owner and shows the panel.
    void ShowTemplateFields(TDnCustomAggregate* owner);
    // A click on one of the four buttons (its tag).
    void SpeedButtonClick(int tag);
    // Whether the selected field refers to a reference book (sets the picked fields).
    bool ResolveSubordinateTable();
    // The idle pass: "Подчиненные" enabled as ResolveSubordinateTable says, released when not.
    void UpdateSubordinateButton();
    // The text a dragged line gives dropped on a cell, and dropped on the validation edit.
    QString CellDropText() const;
    QString EditDropText() const;
    // Enter or a double click in "Заголовок", "Таблица" or the subordinate list; Esc in the
    // subordinate list goes back.
    void ListActivated();
    void BackFromSubordinate();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QListWidget* ListOfTag(int tag) const;
    int DownTag() const;
    QString SelectedLine(QListWidget* list) const;
};
