#pragma once
// TD2501DocForm: the movements of blank forms of strict reporting: their receipt into a warehouse
// ("ПОСТУПЛЕНИЕ_БСО"), transfer to another warehouse and person ("ПЕРЕМЕЩЕНИЕ_БСО") and write-off
// by a commission ("СПИСАНИЕ_БСО"). Each row is a range of numbered forms of one series: the
// quantity follows the range, the sum follows quantity and price.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>
#include <optional>

class QGroupBox;

class TD2501DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD2501DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2501DocForm() override;

    // The number of forms in the range: last − first + 1, 1 without a last number; a number that
    // is not a whole number (or too long for one) counts as 0. None when the last number is below
    // the first.
    static std::optional<double> RangeQuantity(const QString& first, const QString& last);

    std::unique_ptr<TDocFormCommands> Commands;
    bool IsTransfer = false, IsWriteOff = false, IsReceipt = false;

    QWidget* ctPanelVidBSO = nullptr;
    TRefChoiceFrame* ctefChoiceFrameVidBSO = nullptr;
    QWidget* ctPanelSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;
    QWidget* ctPanelNaSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNaSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNaMOL = nullptr;

    QLineEdit* ctDBEditNpp = nullptr;
    QWidget* ctPanelEltVidBSO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameEltVidBSO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameBSO = nullptr;
    QLineEdit* ctDBEditSerie = nullptr;
    QLineEdit* ctDBEditBNum = nullptr;
    QLineEdit* ctDBEditENum = nullptr;
    QLineEdit* ctDBEditCol = nullptr;
    QLineEdit* ctDBEditSumSeb = nullptr;
    QLineEdit* ctDBEditSum = nullptr;
    QGroupBox* ctGroupBoxComment = nullptr;
    QGroupBox* ctGroupBoxKomu = nullptr;
    QWidget* ctPanelDateKill = nullptr;
    QWidget* ctTabSheetComission = nullptr;

    // The number range of the current row left: its quantity, then its sum.
    void RangeChanged();
    // The quantity or the price left: the sum.
    void RecalcSum();
    // A forms element chosen for the row: its series and price (and on a receipt its range).
    void ctRefChoiceFrameBSOExit();
    // The forms offered for the row: those of its kind (the row's on a transfer, else the header's).
    void ctRefChoiceFrameBSOEnter();
    void ApplicationEvents1Idle() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildHeader();
    void BuildRowPage();
    void BuildCommission();
    bool RowsWritable() const;
};
