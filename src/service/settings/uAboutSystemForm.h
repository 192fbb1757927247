#pragma once
// TAboutSystemForm: "О системе", the particulars of the program and of the computer it runs on in a
// read-only memo, built again by "Обновить". The same particulars of the computer go into the
// support letter.

#include "shell/mdi/uCustomMDIForm.h"

class QAction;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

// What the program tells about the computer, read afresh on each call.
struct TSystemFacts
{
    QString OperatingSystem;   // the system's name and version
    QString ComputerName;
    QString UserName;          // the account the program runs under (at most 127 characters)
    QString Processor;         // the processor's name and identifier
    QString Bios;              // the firmware version, or "Нет информации"
    qint64 MemoryMiB = 0;      // total physical memory in whole mebibytes
};
TSystemFacts ReadSystemFacts();
// "Бухгалтерия для бюджетных учреждений" in budget mode, else "Бухгалтерия для хозрасчетных
// организаций".
QString ConfigurationTitle();
// The eleven lines of the window joined by "\r\n" (no line break after the last).
QString AboutSystemText();

class TAboutSystemForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TAboutSystemForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                     QWidget* parent = nullptr);
    ~TAboutSystemForm() override;

    QGroupBox* ctGroupBoxAboutSystem = nullptr;
    QPlainTextEdit* ctMemoAboutSystem = nullptr;
    QPushButton* ctBitBtnRefresh = nullptr;
    QPushButton* ctBitBtnExit = nullptr;
    QAction* cmdRefresh = nullptr;
    QAction* cmdExit = nullptr;

    void FillInfo();
    void cmdRefreshExecute();

    static void Register();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
