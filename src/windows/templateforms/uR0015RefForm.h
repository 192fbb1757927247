#pragma once
// The element form of report visibility: per account, whether reports show its sub-accounts and
// which of its analytics levels, and which of them only by their groups. The check boxes follow the chosen account (a box per analytics
// level it has, captioned with that book's name); the element takes the account's code and name, so
// that the book's code rule keeps one element per account.

#include "windows/elementforms/uElementForms.h"

class QCheckBox;

class TR0015RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0015RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);
    static void Describe();

    QCheckBox* ctDBCheckBoxShowSS = nullptr;
    QCheckBox* ctDBCheckBoxVisibleSubconto = nullptr;
    QCheckBox* ctDBCheckBoxVisibleAn[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    // "Только группы" of each level: the account as a correspondent shows the level by the groups
    // of its book only.
    QCheckBox* ctDBCheckBoxOnlyGr[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

    // Lays the boxes out by the chosen account; the flags an account cannot have are cleared in an
    // editable record.
    void SetVisibleAnalytics();

protected:
    void FillBeforeWrite(TDnDataSet* set) override;
};
