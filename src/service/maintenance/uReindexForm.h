#pragma once
// The dialog of the service commands "Переиндексация" (Tag 101), "Оптимизация БД" (102) and
// "Копия данных" (105): it runs the maintenance operation with its own gauge and label, writes
// the start and the end of the run into the protocol of user actions, and for the copy also
// offers "Восстановить из копии…".

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TAppConsoleCustom;

class TReindexForm : public QDialog
{
    Q_OBJECT
public:
    explicit TReindexForm(QWidget* owner, TAppConsoleCustom* console = nullptr);

    QProgressBar* ctGaugeProcess = nullptr;
    QLabel* ctStaticTextTableName = nullptr;
    QCheckBox* ctCheckBoxIsPathLocal = nullptr;
    QPushButton* ctBitBtnExecute = nullptr;
    QPushButton* ctBitBtnRestore = nullptr;
    QPushButton* ctBitBtnClose = nullptr;

    // The operation: 101, 102 or 105 (the property "Tag" the command sets).
    int Tag() const;
    static QString CaptionOf(int tag);

    void FormShow();
    void cmdExecuteExecute();
    void cmdRestoreExecute();

    // The file the user picks for a restore (a dialog by default; tests answer it).
    static std::function<QString(QWidget* owner, const QString& folder)>& CopyFileChooser();

    // Registers the dialog with the modal-form factory.
    static void Register();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TAppConsoleCustom* FConsole;
    void SetBusy(bool busy);
    QString ArchiveDir() const;
};
