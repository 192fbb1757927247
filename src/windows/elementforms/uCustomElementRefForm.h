#pragma once
// TCustomElementRefForm: the window in which one group or one element of a reference book is
// viewed, created, copied or edited. It is bound to the book object (its main data set holds the
// record) and owns what every element form shares: the controls bound to columns, the write with
// its insert checks and the protocol, the refresh of the list window that opened the form, the
// close question, Enter and Escape, and the read-only record.

#include "shell/mdi/uCustomMDIForm.h"

#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TReferenceCustom;

class TCustomElementRefForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    // book: the book object whose current record is the element; kind: the factory's key (the
    // window layout is kept under "FORM_ELEMENT_" + kind).
    TCustomElementRefForm(const QString& kind, QObject* book, const QString& caption, int imageIndex,
                          QWidget* parent = nullptr);
    ~TCustomElementRefForm() override;

    // The class the factory names for the kind ("TDirRefForm", "TR0101RefForm" ...).
    QString FormClass;
    QString Kind;

    TReferenceCustom* FReference = nullptr;
    QPointer<QObject> FCaller;
    QString FCallerName;
    bool FIsModified = false;

    QTabWidget* ctPageControl = nullptr;
    QWidget* ctTabSheetCommonInfo = nullptr;
    QPushButton* ctBitBtnOK = nullptr;
    QPushButton* ctBitBtnCancel = nullptr;
    QFrame* ctPanelCode = nullptr;
    QLineEdit* ctDBEditCode = nullptr;
    QLineEdit* ctDBEditDescr = nullptr;
    QAction* cmdWrite = nullptr;
    QAction* cmdExit = nullptr;
    QAction* cmdCustomElementWrite = nullptr;
    QAction* cmdCustomElementExit = nullptr;

    // 1 edit, 2 view, 3 new group, 4 new element, 5 copy of an element.
    int ElementMode() const;
    void SetCaller(QObject* caller);
    // "Недопустимое значение реквизита" titled "Контроль данных".
    static void ShowInvalidValue(const QString& text);

    // The form's write: its own checks (CheckBeforeWrite), then the common write. True when the
    // record was saved.
    virtual bool cmdWriteExecute();
    bool cmdCustomElementWriteExecute();
    // Puts the controls' values into the record and closes the window.
    void cmdCustomElementExitExecute();

    // ---- controls bound to columns ----
    enum class TBindKind { Text, Number, Check, Memo, Date, Radio, Ref, Combo, Analit, Enum };
    struct TBinding
    {
        QWidget* Control = nullptr;
        QString Column;   // without underscores: "CODE_", "DESCR_" ...
        TBindKind Kind = TBindKind::Text;
        QString CheckedValue = QStringLiteral("1");
        QString UncheckedValue = QStringLiteral("0");
    };
    // A radio group (a group box of radio buttons, each with the stored value in its property
    // "Value") writes the value of the checked button; a combo box writes the text of its item.
    void Bind(QWidget* control, const QString& column, TBindKind kind);
    // The control no longer shows or writes a column (a form that binds its controls by a choice).
    void Unbind(QWidget* control);
    // The values a bound check box writes when ticked and when not ("1" and "0" unless set).
    void SetCheckValues(QWidget* control, const QString& checked, const QString& unchecked);
    const QList<TBinding>& Bindings() const { return FBindings; }
    // Shows the record's values in the bound controls.
    void LoadControls();
    // Writes the controls' values that differ from the record into it; false when a value does
    // not read (the user was told, nothing written).
    bool StoreControls();
    // True when the write command should be enabled.
    bool WriteNeeded() const;
    void MarkModified() { FIsModified = true; }

    bool FormCloseQuery() override;
    void ApplicationEvents1Idle() override;

protected:
    // The form's own checks before the common write; false stops the write.
    virtual bool CheckBeforeWrite() { return true; }
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void RefreshCaller();
    void InstallKeys();
    QList<TBinding> FBindings;
    bool FKeysInstalled = false;
};
