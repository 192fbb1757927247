#pragma once
// The advance invoice's element form (TR0505RefForm) of the issued and the received advance
// invoices: the number drawn from the invoice numerator of the contract's legal entity (under the
// numbering lock the documents use; a number once given is never replaced) and the name made of
// number and date.

#include "windows/elementforms/uElementForms.h"

#include <QDate>

class QAction;
class QPushButton;

class TR0505RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0505RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // "Ав.СФ № <number>[ от dd.mm.yyyy]".
    static QString InvoiceName(const QString& number, const QDate& date);
    // Received invoices are numbered on "СФ_ПОЛУЧЕННЫЙ", issued ones on "СФ_ВЫДАННЫЙ".
    bool Received() const;
    // "Сформировать номер СФ": an invoice without a number gets the next one and today's date.
    // True when a number was given.
    bool cmdNewSFDogExecute();
    // Entering the name: an empty name is made of number and date.
    void DefaultName();

    QAction* cmdNewSFDog = nullptr;
    QPushButton* ctSpeedButtonNewSFNum = nullptr;

    void ApplicationEvents1Idle() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
