#pragma once
// TItogSumForm and ShowItogSum: a short list of named figures ("Сумма=1 234.00") in a bold
// two-column grid, shown modally.

#include <QDialog>

class QTableWidget;
class TDnButton;

class TItogSumForm : public QDialog
{
    Q_OBJECT
public:
    explicit TItogSumForm(QWidget* parent = nullptr);
    QTableWidget* ctValueListEditorItog = nullptr;
    TDnButton* ctBitBtnClose = nullptr;
    // Fills the list from "name=value" lines.
    void SetLines(const QStringList& lines);
};

// Shows the lines; an empty caption keeps "Итоги", an empty key title keeps the column titles
// "Показатель" and "Значение". The extra sizes widen and heighten the window, the extra width also
// the first column. The modal result.
int ShowItogSum(const QStringList& lines, const QString& caption, const QString& keyTitle, const QString& valueTitle,
                int extraHeight, int extraWidth);
