#pragma once
// The settlement account's element form (TR0503RefForm) of the counterparties' accounts and of
// the legal entities' own accounts: the bank or Treasury layout by the treasury flag, the payee
// text made with "Заполнить", and for the legal entities' accounts the payment-purpose template
// with its placeholders (kept in two columns) and the budget details.

#include "windows/elementforms/uElementForms.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TR0503RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0503RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The placeholders of the payment-purpose template, in list order.
    static QStringList Placeholders(bool budget);
    // The template as one text: the first column padded to its width, then the second, trimmed.
    static QString JoinTemplate(const QString& first, const QString& second);
    // The width of each of the template's two columns.
    static constexpr int TemplatePart = 250;

    bool IsLegalEntityAccount() const;
    // The rows of the bank group by "Расчеты через казначейство".
    void LayoutByTreasury();
    // "Заполнить": the payee text built from the owner, the treasury body, the branch and the
    // banks (only while "Редактировать реквизит" is ticked). True when it was written.
    bool FillPayee();
    // A placeholder appended to the template as "<name>"; refused when the template would not fit.
    bool AppendPlaceholder(const QString& name);
    // The template typed into the record's two columns; a template longer than both is refused
    // with a message and kept.
    bool StoreTemplate();
    // The budget level left: the federal level fills the budget and the finance body, another
    // level clears them while they still hold the federal texts.
    void BudgetLevelLeft();

    QCheckBox* ctCheckBoxEditKAG = nullptr;
    QPushButton* ctButtonFill = nullptr;
    QListWidget* ctListBoxRekv = nullptr;
    QPlainTextEdit* ctMemoSH = nullptr;

    void ApplicationEvents1Idle() override;

protected:
    bool CheckBeforeWrite() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
};
