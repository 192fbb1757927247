#pragma once
// "Проверка справочников": the window of the check of the configuration's reference books against
// the template set of the user's template folder. The left list holds the objects that differ,
// the right one their records ("НОВАЯ", "ИЗМЕНЕНА", "НЕТ В ШАБЛОНЕ"; in brackets once applied);
// the user forms the lists, marks records, applies them and clears the lists. The work is
// TRefCheck's; the window shows the current user's rows of its working tables.

#include "shell/mdi/uCustomMDIForm.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TCheckReferenceForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TCheckReferenceForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                        QWidget* parent = nullptr);
    static void Register();
    // The modes in the order of the list; "-" lines are separators. The payroll program lists the
    // books, the print forms and, for a user with full rights, the data dictionary's modes.
    static QStringList Modes(bool payroll = false, bool fullRights = false);

    QComboBox* ctComboBoxMode = nullptr;
    QTableWidget* ctDBGrid = nullptr;        // objects
    QTableWidget* ctDBGridOther = nullptr;   // differences
    QLabel* ctLabelProgress = nullptr;
    QPushButton* ctBitBtnExecute = nullptr;
    QPushButton* ctBitBtnMakeChange = nullptr;
    QPushButton* ctBitBtnClear = nullptr;
    QPushButton* ctBitBtnExit = nullptr;
    QAction* cmdExecute = nullptr;
    QAction* cmdMakeChange = nullptr;
    QAction* cmdClearData = nullptr;
    QAction* cmdExit = nullptr;
    QAction* cmdLinkPanels = nullptr;
    QAction* cmdMarkAll = nullptr;
    QAction* cmdShowDifference = nullptr;
    QAction* cmdViewReference = nullptr;
    QAction* cmdColumnsSetup = nullptr;

    QString TemplateFolder;
    bool LinkPanels = true;

    void FormShow();
    void cmdExecuteExecute();
    void cmdMakeChangeExecute();
    void cmdClearDataExecute();
    void cmdLinkPanelsExecute();
    void cmdMarkAllExecute();
    // "Информация о различиях": the differing columns of the current difference row in the window
    // "Информация" (one at a time: an open one is brought to the front).
    void cmdShowDifferenceExecute();
    // "Перейти к записи": the database's record of the current difference row in its book's
    // window (nothing for the books' mode and for a new record).
    void cmdViewReferenceExecute();
    // "Настроить колонки": the column chooser for the focused grid (the object grid otherwise).
    void cmdColumnsSetupExecute();
    // A click on a column title: the grid's list sorted by that column, the title in brackets.
    void SortByColumn(QTableWidget* grid, int column);
    // Double click or Space on the mark column of the difference list.
    void ToggleMark();
    // Reads both lists again from the working tables.
    void ShowLists();
    void ApplicationEvents1Idle() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct TObjectRow { int Id; QString Code, Descr, Kind; int Mode; };
    struct TDifferenceRow { int Id, Connect; QString Code, Descr, State, Mark; int RefId; };
    int FObjectSort = 1, FDifferenceSort = 1;   // the grid columns the lists are sorted by
    std::vector<TObjectRow> FObjects;
    std::vector<TDifferenceRow> FDifferences;
    bool FBusy = false;
    bool FShown = false;
    void ShowDifferences();
    int CurrentObjectId() const;
    void SetBusy(bool busy);
    void SortLists();
    void MarkSortTitle(QTableWidget* grid, int column);
};
