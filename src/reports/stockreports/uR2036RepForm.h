#pragma once
// TR2036RepForm: the parameter form of the book of strict-accountability forms ("Книга учета
// бланков строгой отчетности", form 0504045): per kind of blank and per blank, the receipts,
// write-offs and transfers of the posted documents of the strict-forms journal in the period, with
// quantities, first and last numbers and series, between an opening row "Остаток на …" and a closing
// row "Итог на …"; with "Сгруппировать по бланкам" those rows carry the quantity balances of the
// chosen off-balance account from the bookkeeping totals. A chosen kind, blank, warehouse or person
// that is a group stands for everything below it.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QHash>

class QCheckBox;
class TDocumentRows;

class TR2036RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2036RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameVidBSO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameBSO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;
    QCheckBox* ctDBCheckBoxIsGroup = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void ctRefChoiceFrameBSOEnter();
    void ctRefChoiceFrameMOLEnter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // True when the element lies in the form's choice of that name ("БСО", "ВИДБСО", "СКЛАД", "МОЛ").
    bool MatchesChoice(const QString& choice, int id) const;

private:
    struct TBook
    {
        QHash<int, int> Parent;
        QHash<int, QString> Name;
    };
    QHash<QString, TBook> FBooks;   // by choice name
    QHash<QString, int> FChosen;
    int FAccount = 0;
    QDate FBegin, FEnd;

    void StoreOwnControls();
    void ReadBooks();
    bool AccountMatches(int accountId) const;
    void EnsureFrameRow(int kind, int blank, int type, const QString& comment);
    void AddDocumentMovements(const QString& kind, int record, const QDate& date, const QString& number, TDocumentRows& headers,
                              TDocumentRows& lines);
    bool AddBalances();
};
