#pragma once
// The account form: one account or account group of a chart of accounts. Up to five analytics
// kinds with their expanded-balance and turnovers-only flags, the activity, currency, quantity and
// off-balance accounting, the source of financing and the flags that posting and the reports read
// through TAccount. The code is typed through the chart's mask and stored without the blanks and
// dots that unfilled positions of the mask leave.

#include "windows/elementforms/uElementForms.h"

class QComboBox;

class TR0002RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0002RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The code as stored: every blank removed, then the trailing dots.
    static QString CleanAccountCode(const QString& shown);
    // Whether a code fits a mask of the catalogue ("##.##": each "#" one character, "." itself);
    // the code may stop early, but no part may be longer than the mask's part, and no part is
    // empty. An empty mask admits any code.
    static bool FitsAccountMask(const QString& code, const QString& mask);

    // Choosing the activity writes it into the record ("1" to "3").
    void ctComboBoxActivityChange(int index);
    void ApplicationEvents1Idle() override;

    QComboBox* ctComboBoxActivity = nullptr;
    // The mask of the chart's codes in the catalogue ("##.##"; empty when none).
    QString AccountMask;

protected:
    bool CheckBeforeWrite() override;

private:
    void ShowActivity();
    bool ReadOnly() const;
};
