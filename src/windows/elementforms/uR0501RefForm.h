#pragma once
// The counterparty's element form (TR0501RefForm): names filled from one another, the type of
// counterparty with its employee card, natural person or child, and the commands that open the
// counterparty's settlement accounts, contracts and additional data.

#include "windows/elementforms/uElementForms.h"

class QAction;
class QLineEdit;

class TR0501RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0501RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    QAction* cmdOpenRefLS = nullptr;
    QAction* cmdOpenRefDogovor = nullptr;
    QAction* cmdOpenRefKAGDop = nullptr;
    QLineEdit* ctEditLKCode = nullptr;
    QLineEdit* ctEditDetiCode = nullptr;

    // The chosen type of counterparty ("0" … "5"; empty when none).
    QString TypeKag() const;
    // The page "Физ.лица" and its rows by the type.
    void LayoutByType();
    // Leaving "Сокращенное:": the full name and both payment names take the name when empty.
    void NameLeft();
    // Leaving "Полное:": the print name takes the full name when empty.
    void FullNameLeft();
    // An employee card, a natural person or a child chosen: the person and what is empty of the
    // names, the code (card only, asking before a different code is replaced) and the INN.
    void CardChosen();
    void PersonChosen();
    void ChildChosen();
    // "Дополнительно": the additional data of the counterparty, created once, its code and name
    // kept equal to the counterparty's, opened in its element form. The form, or none.
    QWidget* OpenAdditionalData();
    // The folder of the counterparty's contracts chosen with the picker.
    bool ChooseContractFolder();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void FrameEntered(TRefChoiceFrame* frame) override;

private:
    // What the person of that id gives to empty names and an empty INN.
    void FillFromPerson(TDnDataSet* set, int personId);
    void ShowChosenCodes();
};
