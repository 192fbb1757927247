#pragma once
// TEditUpDownFrame: an edit box with a pair of up/down buttons for decimal numbers (the
// margins of the page set-up dialog).

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

// The pair of buttons of the frame; its position is kept only so that entering the frame
// can reset it (its own range never blocks the buttons).
class TUpDownButtons : public QWidget {
    Q_OBJECT
public:
    explicit TUpDownButtons(QWidget* parent = nullptr);
    int Position = 0;
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
signals:
    void Clicked(bool up);
protected:
    void resizeEvent(QResizeEvent* e) override;
private:
    QToolButton* FUp;
    QToolButton* FDown;
};

class TEditUpDownFrame : public QWidget {
    Q_OBJECT
public:
    explicit TEditUpDownFrame(QWidget* parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double v);
    double Step = 1;
    double Minimum = 0;
    double Maximum = 1000;

    QLineEdit* ctEdit;
    TUpDownButtons* ctUpDown;

    // Handlers of the frame.
    void ctUpDownClick(bool up);
    void ctEditExit();
    void FrameEnter();

    // Where a text that is not a number is reported (a message box by default).
    static void SetErrorHandler(std::function<void(const QString&)> handler);
    // The text of a number as the frame shows it ("." as the decimal point).
    static QString FloatToStr(double v);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    double FValue = 0;
};
