#pragma once
// TR2037RepForm: the parameter form of the reconciliation of the stock register with the entries
// ("Сверка оборотного регистра и проводок"). For a period it groups the movements of the materials'
// or goods' register by card, document and corresponding account and compares each group's cost
// with the entries the same document posted on the card's account and item (and, when asked, on
// the corresponding account); every mismatch becomes a row of the report table: a difference of
// half a kopeck or more, a movement without an entry, a movement whose document is gone, an
// internal transfer whose entry changes the item, an entry whose document left no movement.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class TRefChoiceFrame;

class TR2037RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2037RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QGroupBox* ctDBRadioGroupVariant = nullptr;
    QButtonGroup* VariantButtons = nullptr;
    QFrame* ctPanelMAT = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMAT = nullptr;
    QFrame* ctPanelNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    QFrame* ctPanelMOL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QCheckBox* ctCheckBoxCheckKS = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ctDBRadioGroupVariantClick();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    QStringList FillAccountCodes() const;

    // A movement of the register and an entry of the journal as the run reads them.
    struct TMovement
    {
        int Id = 0, Card = 0, Doc = 0, AccKs = 0, Operation = 0;
        bool Credit = false, Transfer = false;
        double Sum = 0, UnitCost = 0, DebCol = 0, CredCol = 0;
        QString DocNum;
        QDate DocDate;
    };
    struct TEntry
    {
        int Id = 0, Doc = 0, AccDt = 0, AccCt = 0, ItemDt = 0, ItemCt = 0;
        double Sum = 0, Col = 0;
        QString Descr, DocNum, DocTime, InpTime;
        QDate DocDate, InpDate;
    };
    struct TCard
    {
        int Id = 0, Account = 0, Item = 0, Warehouse = 0, Person = 0;
        QString ShortCode;
    };

private:
    QStringList FAccountCodes;
    bool FMaterials = true;

    bool Goods() const;
    // Reads the cards, movements, documents and entries of the run; false when it was broken.
    bool OpenReconciliationSets(std::vector<TCard>& cards, std::vector<TMovement>& movements, std::vector<int>& documents,
                                std::vector<TEntry>& entries);
    void AddFindingRow(const TEntry* entry, const QString& text, const TCard* card, const TMovement* movement,
                       double quantity, double entriesSum, double registerSum);
};
