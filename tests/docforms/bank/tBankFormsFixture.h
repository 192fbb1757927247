#pragma once
// What the bank form tests share: the cash forms' suite (documents configuration, legal entities,
// counterparties, forms opened for a document) with the bank forms installed.

#include "docforms/bank/uBankFormsRegistration.h"

#include "tCashFormsFixture.h"

namespace tBankFormsFixture {

template <bool Dbf>
class TBankFormsSuite : public tCashFormsFixture::TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tCashFormsFixture::TCashFormsSuite<Dbf>::SetUp();
        RegisterBankForms();
    }
};

}  // namespace tBankFormsFixture
