#pragma once
// The КОСГУ setting of an account or account group: the default codes of both sides, the list of
// admissible codes (checked in a list, stored as "[211][212]…" over two columns), the code for the
// reports and the kinds of КБК admissible per source of financing. The element is named by its
// account. A list longer than both columns together is refused, never cut.

#include "windows/elementforms/uElementForms.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class TR1014RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR1014RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The stored text of codes: each in square brackets, one after the other.
    static QString KosguListText(const QStringList& codes);

    void FillKOSGUList();
    void LoadKOSGUChecks();
    // The checked codes into the two columns; false (after the common message) when they do not
    // fit, the checks kept for the user to correct.
    bool SaveKOSGUChecks();
    // "Список" / "Сохранить" and "Отменить".
    void ctBitBtnKOSGUListClick();
    void ctBitBtnKOSGUListExitClick();

    QListWidget* ctCheckListBoxKOSGUList = nullptr;
    QLabel* ctLabelKOSGUList = nullptr;
    QPushButton* ctBitBtnKOSGUList = nullptr;
    QPushButton* ctBitBtnKOSGUListExit = nullptr;
    QStringList FSelection;

protected:
    void FillBeforeWrite(TDnDataSet* set) override;

private:
    void SetListEditing(bool editing);
    // The code and name of the chosen account into the record.
    void TakeAccountName(TDnDataSet* set);
};
