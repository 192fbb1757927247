#pragma once
// TFlowLayout: widgets laid out in a row that goes on in the next row when the row is full, each
// at its own preferred size: a row of command buttons wider than its window keeps every caption
// whole instead of squeezing the buttons below their captions.

#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout
{
public:
    explicit TFlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(FItems.size()); }
    QLayoutItem* itemAt(int index) const override { return FItems.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rows inside rect (or only measures); the height the rows take.
    int Arrange(const QRect& rect, bool place) const;
    QList<QLayoutItem*> FItems;
};
