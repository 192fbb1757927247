#pragma once
// What the Treasury form tests share: the documents configuration with the Treasury forms installed,
// budget classification codes and КОСГУ made on demand, and the book element of an obligation read
// back.

#include "docforms/treasury/uTreasuryFormsRegistration.h"

#include "tCashFormsFixture.h"

#include "docforms/cash/uCashFormKit.h"

namespace tTreasuryFormsFixture {

inline const QString ObligationBook = QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА");

template <bool Dbf>
class TTreasuryFormsSuite : public tCashFormsFixture::TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tCashFormsFixture::TCashFormsSuite<Dbf>::SetUp();
        RegisterTreasuryForms();
    }

public:
    // An element of a book with its code and description.
    int Element(const QString& book, const QString& code, const QString& descr, int owner = 0)
    {
        QVariantMap values{{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), descr}, {QStringLiteral("ELEMENT_"), 1}};
        if (owner != 0)
            values.insert(QStringLiteral("OWNER_"), owner);
        return this->Host().AddRow(book, values);
    }
    // A value of a book element, as text.
    QString BookText(const QString& book, int id, const char* key)
    {
        return tFormsFixture::FormText(CashFormKit::BookValue(book, id, QString::fromLatin1(key)));
    }
};

}  // namespace tTreasuryFormsFixture
