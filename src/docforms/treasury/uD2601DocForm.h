#pragma once
// TD2601DocForm: the Treasury clarification ("ФК_УТОЧНЕНИЕ_ВИДА"): a request to clarify a payment
// already made. Its rows are of two sorts: source rows (marked "ИСХ"), the corrected payment as it
// was made, taken from the basis payment document or entered by hand, which cannot be edited; and
// correcting rows, each made from a source row and carrying its number, with the clarified budget
// code, КОСГУ, ОКАТО and purpose. A receipt of funds has no basis: the corrected document's details
// are typed.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class TDocChoiceFrame;

class TD2601DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD2601DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2601DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    QWidget* ctPanelDocOsn = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    TRefChoiceFrame* RefChoiceFrameKAGNew = nullptr;
    QCheckBox* ctDBCheckBoxIsDebet = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGLS = nullptr;
    QGroupBox* ctGroupBoxKDoc = nullptr;
    QComboBox* ctDBComboBoxTypeKDoc = nullptr;
    QWidget* ctTabSheetKorrect = nullptr;
    QLineEdit* ctDBEditNppOld = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKOSGU = nullptr;

    void ApplicationEvents1Idle() override;
    // The row page takes input only on a correcting row.
    void ctTabSheetGridElementEnter() override;
    // "Новая исходная строка": a new row marked as a source row.
    void cmdAddElementExecute();
    // "Добавить уточняющую строку": a copy of the current source row that names it.
    void cmdAddKorElementExecute();
    // The basis payment document chosen: its sums, details and rows taken over as source rows.
    void DocOsnChosen();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildHeader();
    void BuildRowPage();
    void ShowOwnValues();
    bool CurrentRowIsSource() const;
};
