#pragma once
// TRefFilterPanel: the filter panel at the right of the reference-book window for the books
// whose lists are narrowed by a filter row of their own: the employees in departments
// (department, section, brigade, dismissed employees), the payroll cards and the staff schedule
// (legal entity, department, person or position, kind of work or category, activity), the contract register (legal entity,
// counterparty, implementer, valid contracts in a period) and the external reporting forms (month
// and year). The panel edits the row (a work table "РАБОЧАЯ.ФИЛЬТР_...", kept per user and owned by
// the book) through its controls and tells the window of every change; the window applies it.

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QButtonGroup;
class QComboBox;
class QPushButton;
class TDnDataSet;
class TEnumChoiceFrame;
class TInitDateFrame;
class TRefChoiceFrame;
class TReferenceCustom;

class TRefFilterPanel : public QWidget
{
    Q_OBJECT
public:
    enum Kind { None, Staff, PayrollCards, ContractRegister, ReportForms };
    // The panel of a book (None: the book has no panel).
    static Kind KindOf(const QString& tableKey);
    // Opens the book's filter row (made with its defaults when missing) and builds the controls;
    // Record() is null when the filter row cannot be opened.
    TRefFilterPanel(TReferenceCustom* book, Kind kind, QWidget* parent);
    ~TRefFilterPanel() override;

    Kind PanelKind = None;
    TDnDataSet* Record() const;

    // ---- employees ----
    TEnumChoiceFrame* ctEnumChoiceFrameKpp = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameOtd = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameBrig = nullptr;
    QCheckBox* ctDBCheckBoxNotWork = nullptr;
    // ---- payroll cards and staff schedule ----
    TRefChoiceFrame* ctRefChoiceFramePodr = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameFizl = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameVRabot = nullptr;
    // " Активность ": "Да" 0, "Нет" 1, "Все" 2 (and "Вак." 3 in the staff schedule); ids are the values.
    QButtonGroup* ctDBRadioGroupIsArchive = nullptr;
    // Frames whose value the opener of the window fixed are disabled, so the filter cannot widen.
    void LockPresetFilterFrames();
    // ---- contract register ----
    TRefChoiceFrame* ctRefChoiceFrameURL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameOKAG = nullptr;
    QCheckBox* ctDBCheckBoxActive = nullptr;
    TInitDateFrame* ctInitDateFramePeriod = nullptr;
    // ---- reporting forms ----
    QComboBox* ctComboBoxMonth = nullptr;
    QComboBox* ctComboBoxYear = nullptr;
    // "Фильтр" and "Сброс" (the reporting forms have no reset).
    QPushButton* SetButton = nullptr;
    QPushButton* ClearButton = nullptr;

    // A value of the filter row by column name ("IDKPP_"); ids read as numbers.
    int Id(const QString& column) const;
    QString Text(const QString& column) const;
    // Writes a value into the filter row (left in edit until the row is written).
    void SetValue(const QString& column, const QVariant& value);
    // Posts and writes the filter row.
    void WriteRecord();
    // The row's values by column name, for the list's selection conditions.
    QHash<QString, cds::Value> Values() const;

    // The department combo gets and loses the focus: a changed department clears section and
    // brigade. The section and brigade combos get the focus: their lists are narrowed to the
    // sections of the department and the brigades of the section.
    void DepartmentEntered();
    void DepartmentLeft();
    void SectionEntered();
    void SectionLeft();
    void BrigadeEntered();
    // Shows the row's values in the controls again (after a reset).
    void ShowRecord();

    // The month (0 blank, 1-12) and year (0 blank) chosen in the reporting-forms panel.
    int ChosenMonth() const;
    int ChosenYear() const;

signals:
    // Any change made in the panel's controls.
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildStaff(TReferenceCustom* book);
    void BuildReportForms(TReferenceCustom* book);
    void BuildContractRegister(TReferenceCustom* book);
    void BuildPayroll(TReferenceCustom* book);
    TRefChoiceFrame* ChoiceFrame(const char* name, const QString& label, const QString& column, const QString& bookKey);
    TReferenceCustom* FBook = nullptr;
    int FRememberedDepartment = 0;
    int FRememberedSection = 0;
    bool FShowing = false;
};
