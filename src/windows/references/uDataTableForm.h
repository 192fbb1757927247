#pragma once
// TDataTableForm: the raw rows of the table whose key is the KIND_ of its owner aggregate's
// current row (the data dictionary's window "СТРУКТУРА.БД" opens it with "Данные"): every row,
// whatever user or date it belongs to. The rows can be edited ("Записать", F2) and deleted
// ("Удалить", Shift+Del) through the table's own connection, unless the owner's rows are read-only.
// A double click on the bottom panel shows the query panel: a client filter of the rows and two
// query texts ("Запрос 1", "Запрос 2") run by "Выполнить" (F9) — for an administrator, SELECT only,
// in a read-only transaction — with the count and the time in the bottom panel.

#include "shell/mdi/uCustomMDIGridForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;
class QTabWidget;

class TDataTableForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TDataTableForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                   const QString& saveFormName, QWidget* parent = nullptr);

    // The table shown; none when the owner's row names no table of the dictionary.
    TDnDataSet* TableDataSet = nullptr;
    QString TableKey;

    QWidget* ctPanelFilter = nullptr;
    QLineEdit* ctEditFilter = nullptr;
    TDnButton* ctDnButtonExecute = nullptr;
    QTabWidget* ctPageControl = nullptr;
    QPlainTextEdit* ctMemoSQLText1 = nullptr;
    QPlainTextEdit* ctMemoSQLText2 = nullptr;
    QTableWidget* ctGridQuery = nullptr;   // the rows of the last query
    QSplitter* ctSplitter = nullptr;
    QLabel* ctLabelResult = nullptr;       // the result line in the bottom panel
    TDnButton* ctBitBtnWrite = nullptr;
    TDnButton* ctBitBtnExit = nullptr;
    QAction* cmdWrite = nullptr;
    QAction* cmdExit = nullptr;
    QAction* cmdExecute = nullptr;
    QAction* cmdDelete = nullptr;

    void ApplicationEvents1Idle() override;
    void ctPanelBottomDblClick();
    bool QueryPanelShown() const;
    void cmdWriteExecute();
    // "Выполнить": the filter when its edit has the focus (or `filter` is set), else the active tab's query.
    void cmdExecuteExecute(bool filter = false);
    void cmdDeleteExecute();

    // Registers the window with the MDI form factory.
    static void Register();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyClientFilter();
    void RunQuery();
};
