#pragma once
// The element form of a contract of the register of contracts (TR0921RefForm): the hours worked
// summed from the twelve months and the hours left, the implementer chosen among the legal
// entity's persons, the sector only with its option, the contract's linked file chosen with the
// picker and opened only when it is an existing plain file, and the months of the subscription and
// of the control chosen in month lists (the first day of the month is stored).

#include "windows/elementforms/uElementForms.h"

class TDBDnDateComboBox;

class TR0921RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0921RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // A number typed as hours ("" and what does not read count 0; "," or "." as the decimal point).
    static double Hours(const QString& text);
    // "Отработано:" := the sum of the months, "Остаток:" := by contract − worked (only what differs).
    void CountHours();
    // "Выбрать файл": the picker "Каталог договоров" over files; true when a new path was taken.
    bool ChooseFile();
    // "Открыть файл".
    bool OpenFile();
    // A month chosen in one of the month lists: written into its column; the start of the
    // subscription moves its end to the same month.
    void ctDBDnDateComboBoxPeriodClick(TDBDnDateComboBox* combo);

    TDBDnDateComboBox* ctDBDnDateComboBoxBPERITS = nullptr;
    TDBDnDateComboBox* ctDBDnDateComboBoxEPerITS = nullptr;
    TDBDnDateComboBox* DBDnDateComboBoxDatek = nullptr;

protected:
    void FrameEntered(TRefChoiceFrame* frame) override;
};
