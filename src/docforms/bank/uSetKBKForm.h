#pragma once
// TSetKBKForm: "Формирование кода бюджетной классификации", a small child window of the main window
// in which the user composes a budget classification code from its parts (head code, section,
// target item, kind of expense or income, financing source, КОСГУ), each chosen from its
// classifier. "Применить" hands the code to the payment order that opened the window, while that
// order is still open; the last choices and the last code are kept per user in "ВЫБОР_КБК".

#include "shell/mdi/uCustomMDIForm.h"

#include <QEvent>
#include <QPointer>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class TDnDataSet;
class TRefChoiceFrame;

// The composed code sent to the window that opened the builder (the message of the builder).
class TKbkBuiltEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 1224);
    explicit TKbkBuiltEvent(const QString& code) : QEvent(EventType), Code(code) {}
    QString Code;
};

class TSetKBKForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    explicit TSetKBKForm(QObject* ownerAggregate, QWidget* parent = nullptr);
    ~TSetKBKForm() override;

    // The kinds of classification and the parts each joins, in the code's order.
    enum TKind { Expenses = 0, Incomes = 1, InnerSources = 2, OuterSources = 3 };
    enum TPart { Ppp, Razdel, CelSt, VidR, VidDoh, InFin, OutFin, Kosgu, PartCount };
    // The code of the parts' texts for the kind ("0".."3"; another kind gives nothing): a chosen
    // element's code, a part shown by its placeholder as zeros of its width, typed text as it is.
    static QString ComposeCode(const QString& kind, const QStringList& partTexts);
    // The placeholder a part's frame shows while nothing is chosen.
    static QString PartPlaceholder(TPart part);

    // The window that receives the code; the builder never outlives its knowledge of it.
    QPointer<QWidget> Target;
    std::unique_ptr<TDnDataSet> WorkRecord;

    QGroupBox* ctDBRadioGroupVidKlass = nullptr;
    QButtonGroup* VidKlassButtons = nullptr;
    TRefChoiceFrame* Frames[PartCount] = {};
    QLabel* Names[PartCount] = {};
    QWidget* ctPanelFKR = nullptr;
    QWidget* ctPanelVidDoh = nullptr;
    QWidget* ctPanelInFin = nullptr;
    QWidget* ctPanelOutFin = nullptr;
    QWidget* ctPanelKOSGU = nullptr;
    QLabel* ctStaticTextKBK = nullptr;
    QPushButton* DnButton1 = nullptr;
    QPushButton* DnButton2 = nullptr;

    // The code now shown.
    QString Code() const;
    void ctDBRadioGroupVidKlassChange();
    void ctRefChoiceFrameMainctDBEditChange();
    // "Применить": the code to the opener, the code and choices kept, the window closed.
    void cmdSaveExecute();
    void cmdCloseExecute();

private:
    QString Kind() const;
};
