#pragma once
// The element forms of the books about people (TR0605RefForm natural persons, TR0606RefForm
// employees' cards, TR0607RefForm employees in departments, TR0204RefForm materially responsible
// persons): the print name derived from the full name, a person's new name carried into its
// employees, department rows and children, an employee's person and numbers carried into its
// department rows, and names taken from the chosen card.

#include "windows/elementforms/uElementForms.h"

class TPersonRefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TPersonRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);
    ~TPersonRefForm() override;

    static bool Serves(const QString& formClass);

    // The print name of a full name: with a "." it is kept; three words parted by single blanks
    // give "Surname I.P."; anything else is kept.
    static QString PrintName(const QString& name);

    // Leaving the person's name: an empty print name is derived from it.
    void NameLeft();
    // The employee's person chosen: its name, and its code for an empty card and personnel number.
    void PersonChosen();
    // A card chosen: the department row takes its person, name and personnel number; a
    // responsible person takes its name when it has none.
    void CardChosen();

    // The person's written name into its employees, department rows and children (the rows open
    // in a form excepted); the employee's person and number into its department rows. The rows
    // changed.
    int PropagateName();
    int PropagateToDepartments();

    bool cmdWriteExecute() override;

protected:
    void FrameEntered(TRefChoiceFrame* frame) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString FName;
    int FPersonId = 0;
    QString FTabN;
    int FOpenId = 0;
};
