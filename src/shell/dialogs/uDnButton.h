#pragma once
// TDnButton: the program's own push button. It paints itself in a colour of its own (DnColor) or
// of its parent (ParentColor), with rounded corners and a shadow, classic three-dimensional edges
// (dnbFlat) or flat without a border (dnbNoBorder), and an optional image from an image list.

#include <QColor>
#include <QFlags>
#include <QList>
#include <QPixmap>
#include <QPushButton>

enum TDnButtonStyles {
    dnbFlat = 0x01,         // classic three-dimensional edges
    dnbStretchImage = 0x02, // the image fills the button, no caption
    dnbRounded = 0x04,      // rounded corners
    dnbShadow = 0x08,       // a shadow line at the right and bottom
    dnbNoBorder = 0x10,     // flat, borderless, with a hot-tracked border
};
Q_DECLARE_FLAGS(TDnButtonStyle, TDnButtonStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDnButtonStyle)

// A shade of a colour (as RGB): p > 0 darkens each component by p percent, p <= 0 lightens it
// towards white by -p percent; each step rounded to the nearest integer.
QColor ShadeColor(const QColor& color, int percent);

class TDnButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TDnButton(QWidget* parent = nullptr);

    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TDnButtonStyle DnButtonStyle() const { return FStyle; }
    void SetDnButtonStyle(TDnButtonStyle value);
    QColor DnColor() const { return FDnColor; }
    void SetDnColor(const QColor& value);
    const QList<QPixmap>* ImageList() const { return FImageList; }
    void SetImageList(const QList<QPixmap>* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);

    // The result the button gives its dialog (a Windows button id; 0 for none).
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }

    // The derived colours.
    QColor FaceColor() const { return FFace; }
    QColor PressedColor() const { return FPressed; }
    QColor FocusedColor() const { return FFocused; }
    QColor BorderColor() const { return FBorder; }
    QColor HighlightColor() const { return FHighlight; }
    QColor ShadowColor() const { return FShadow; }
    bool MouseInside() const { return FMouseInside; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateColors();
    void PaintBackground(QPainter& painter, QRect& content, bool pressed, bool focused);

    bool FParentColor = true;
    TDnButtonStyle FStyle = TDnButtonStyle(dnbRounded) | dnbShadow;
    QColor FDnColor;
    const QList<QPixmap>* FImageList = nullptr;
    int FImageIndex = -1;
    int FModalResult = 0;
    bool FMouseInside = false;
    QColor FFace, FPressed, FFocused, FBorder, FHighlight, FShadow;
};
