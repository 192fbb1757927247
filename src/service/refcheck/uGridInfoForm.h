#pragma once
// "Информация": a read-only list window that shows the rows of a data set another part of the
// program filled, sorted by DESCR_; it owns the data set from then on. The reference-book check
// shows in it how one record of a book differs from the template's.

#include "shell/mdi/uCustomMDIForm.h"

#include <memory>

class QAction;
class QPushButton;
class QTableWidget;
class TDnDataSet;

class TGridInfoForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TGridInfoForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName, QWidget* parent = nullptr);
    ~TGridInfoForm() override;

    QTableWidget* ctDBGrid = nullptr;
    QPushButton* ctBitBtnExit = nullptr;
    QAction* cmdExit = nullptr;

    // Takes the data set over and shows its rows (the columns of the dictionary marked to show).
    void ShowDataSet(TDnDataSet* dataSet);
    TDnDataSet* DataSet() const { return FDataSet.get(); }

private:
    std::unique_ptr<TDnDataSet> FDataSet;
};
