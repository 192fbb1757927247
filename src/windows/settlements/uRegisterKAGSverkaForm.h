#pragma once
// TRegisterKAGSverkaForm: the window of the reconciliation act. The grid shows the act's lines
// (read-only); "Сформировать" builds the act, "Сброс" clears the selection, "Документ" opens the
// document of the line, "В документ" (or a double click) answers the calling document (1133).

#include "windows/settlements/uSettlementsWindow.h"

class QLineEdit;
class TRegisterKAGSverka;

class TRegisterKAGSverkaForm : public TSettlementsWindow
{
    Q_OBJECT
public:
    TRegisterKAGSverkaForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                           const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);

    static void Register();
    static bool ShowForm(TRegisterKAGSverka* act, const QString& suffix, int imageIndex = 0);

    QPointer<TRegisterKAGSverka> Act;
    TRefChoiceFrame* ctRefChoiceFrameNalog = nullptr;
    QCheckBox* ctDBCheckBoxSogl = nullptr;
    QCheckBox* ctDBCheckBoxSvOborot = nullptr;
    QAction* cmdDocument = nullptr;
    // The commission panel besides the organisation's signer.
    TInitDateFrame* ctInitDateFrameAktDate = nullptr;
    QLineEdit *ctDBEditAktPlace = nullptr, *ctDBEditOtKagFio = nullptr, *ctDBEditOtKagDlj = nullptr;

    void BuildAct(bool clear);
    void SendToDocument();
    void OpenDocument();
    // "Печать": the act with the names of the legal entity and the counterparty as shown.
    void Print();
    void ApplicationEvents1Idle() override;

protected:
    void FillFromDocument() override;
    void ShowRows() override;
};
