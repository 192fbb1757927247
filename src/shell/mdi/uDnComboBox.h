#pragma once
// TDnComboBox: a fixed drop-down list drawn by the program itself. Every line has the same height
// and shows its text from two pixels after the left edge on the list's own background (the
// highlight colour for the current line); a key that types a character drops the list down and
// moves to the first line that begins with what was typed, so the choice is taken from the open
// list by Enter or a click.

#include <QComboBox>
#include <QStyledItemDelegate>

class TDnComboBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TDnComboBoxDelegate(int itemHeight, QObject* parent);

    int ItemHeight;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TDnComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDnComboBox(QWidget* parent = nullptr, int itemHeight = 16, int dropDownCount = 12);

    TDnComboBoxDelegate* ItemDelegate() const { return FDelegate; }
    bool IsDroppedDown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDnComboBoxDelegate* FDelegate = nullptr;
};
