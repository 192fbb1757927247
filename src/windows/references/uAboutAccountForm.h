#pragma once
// TAboutAccountForm: the description of an account of the chart (the table
// "СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ", one row per account code), shown and edited. The chart of accounts'
// window opens it with "Описание" and points it at an account by its hint text: while the window
// is active it follows the hint. An account without a description gets the row "По счету <code>
// описание отсутствует!", stored only when the user writes.

#include "shell/mdi/uCustomMDIForm.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class TDnDataSet;

class TAboutAccountForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TAboutAccountForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                      const QString& saveFormName, QWidget* parent = nullptr);
    ~TAboutAccountForm() override;

    TDnDataSet* DataSet = nullptr;
    QGroupBox* ctGroupBoxAbout = nullptr;
    QPlainTextEdit* ctDBMemoAboutAccount = nullptr;
    QPushButton* ctBitBtnWrite = nullptr;
    QPushButton* ctBitBtnExit = nullptr;
    QAction* cmdWrite = nullptr;
    QAction* cmdExit = nullptr;

    // The account the window shows (the last hint it followed).
    const QString& AccountCode() const { return FCode; }
    // Shows the description of the code, making its row when there is none; an empty code leaves
    // the window read-only.
    void ShowAccount(const QString& code);
    // Writes the descriptions; false when they were not written.
    bool cmdWriteExecute();
    bool CanWriteChanges() const;
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;

    static void Register();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString FCode;
    bool FShowing = false;
    // The typed text into the current row.
    void CommitMemo();
};
