#pragma once
// TInitDateFrame: a caption, an edit of a date column and a calendar button. Besides typing, the
// date is picked from the calendar (the button or the blank key) or cleared (Delete). The owner
// binds the edit (SetDataSource) and sets the caption.

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class TDnButton;
class TDnDataSet;

class TInitDateFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TInitDateFrame(QWidget* parent = nullptr);

    QLabel* ctLabel = nullptr;
    QLineEdit* ctDBEdit = nullptr;
    TDnButton* ctSpeedButton = nullptr;

    void SetDataSource(TDnDataSet* dataSet, const QString& dataField);
    TDnDataSet* DataSet() const;
    // Picks a date from the calendar (clear false) or empties the column (clear true); nothing
    // without a bound column.
    void PickOrClear(bool clear);
    // The edit's text brought up to the column's value.
    void FieldGetText();
    // Writes the typed text into the column (a text that is no date is refused and the value
    // shown again).
    void FieldSetText();
    // Lays the caption and the button out and disables the frame on a read-only data set.
    void FrameResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool IsDateField() const;
    QPointer<TDnDataSet> FDataSet;
    QString FDataField;
    bool FUpdating = false;
};
