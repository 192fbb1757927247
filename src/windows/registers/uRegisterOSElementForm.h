#pragma once
// TRegisterOSElementForm: the window of one fixed-asset card in two pages (" Карточка" and
// "Суммовые показатели"), shown as the card stood at its actuality date. Writing a changed card
// records its new state at that date; the window closes only with the date set to today.

#include "windows/registers/uRegisterElementForm.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class TAccount;
class TAnalitFrame;
class TDnButton;
class TRefChoiceFrame;
class TRegisterOSElement;

// The date the window posts to itself when a date was picked from the calendar of its date box.
inline constexpr int RegisterDateChosenEventType = 1000 + 1132;

class TRegisterOSElementForm : public TCustomMDIForm, public TCardWindowParts
{
    Q_OBJECT
public:
    TRegisterOSElementForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                           const QString& saveFormName, QWidget* parent = nullptr);
    ~TRegisterOSElementForm() override;

    QPointer<TRegisterOSElement> Card;
    QDate ActualityDate;
    QTabWidget* ctPageControl = nullptr;
    QComboBox* ctComboBoxCondition = nullptr;
    QGroupBox* ctDBRadioGroupCondition = nullptr;
    QList<QRadioButton*> ConditionButtons;
    QLineEdit* ctInitDateStringFrameCorrDate = nullptr;
    QGroupBox *ctPanelNuZt = nullptr, *ctPanelKagDogIn = nullptr;
    // The check boxes of the card's columns by column key ("_ISZALOG_").
    QMap<QString, QCheckBox*> Checks;
    // The department, person and account of the card; the expense kind and the write-off reason.
    TRefChoiceFrame *ctRefChoiceFrameSclad = nullptr, *ctRefChoiceFrameMOL = nullptr, *ctRefChoiceFrameAcc = nullptr,
                    *ctRefChoiceFrameVidRash = nullptr, *ctRefChoiceFrameVdNfa = nullptr;
    // The cost accounts with their analytics (accounting; tax accounting).
    TAnalitFrame *ctAnalitFrameZt = nullptr, *ctAnalitFrameNuZt = nullptr;
    QPointer<TAccount> Account;

    // The accounts a cost-account frame offers, set as its account is entered: in budget
    // accounting the accounting one offers "401", "106.04" and "304.04" (with their subaccounts
    // and groups) of the card's source of finance; the tax one the tax-accounting accounts.
    void CostAccountEntered(bool tax);
    // The person's choice offers the persons of the card's department.
    void PersonChoiceOpening();

    // The state texts of the combo, in the order of their codes "0" to "7".
    static QStringList ConditionTexts();
    // The date of the date box; today when its text is no date.
    QDate TypedDate() const;
    // Drops unsaved changes and shows the card as it stood at the date.
    void SetActualityDate(const QDate& date);
    // Leaving the date box (or a date picked from its calendar): a new date is applied.
    void DateChosen();
    void ConditionChosen(int index);
    bool cmdWriteExecute();
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;

    static void Install();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowValues();
    void TakeEdits();
    // Leaving a value edit: the unit and residual values follow it.
    void Recalculate(const QString& key);
};
