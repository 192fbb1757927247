#pragma once
// TAboutAccountForm: the description of the account whose code is the window's hint text (the
// table "СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ", one row per account code); read-only. The chart of accounts'
// window opens it with "Описание".

#include "shell/mdi/uCustomMDIForm.h"

class QPlainTextEdit;

class TAboutAccountForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TAboutAccountForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                      const QString& saveFormName, QWidget* parent = nullptr);

    QPlainTextEdit* ctMemo = nullptr;
    // Reads the description of the account code in the hint text.
    void ShowDescription();

    static void Register();

protected:
    bool event(QEvent* e) override;
};
