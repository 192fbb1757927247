#pragma once
// What the materials forms share: the idle step after the base's (the commands follow their base
// commands; Insert adds a row only from the table page); the end of a "Подбор" answer; the item account of a row taken as its debit account
// when the operation admits it.

#include "docforms/base/uDocFormCommands.h"

class TCustomDocumentForm;
class TRefChoiceFrame;
class TRegister;

namespace MatFormKit {

void FollowIdle(TCustomDocumentForm* form, TDocFormCommands* commands);

// After an answer: the register window goes behind, the form comes to the front and the item
// frame's edit gets the focus.
void ChoiceAnswered(TCustomDocumentForm* form, TRegisterLink<TRegister>& link, TRefChoiceFrame* itemFrame);
// The row's item account becomes its debit account when it differs and the row's debit frame
// admits it for the account's source of finance; otherwise "Счет учета не соответствует счету
// учета операции!" and the item is chosen from the book again. False when refused.
bool AdoptItemAccount(TCustomDocumentForm* form, TRefChoiceFrame* itemFrame);

}  // namespace MatFormKit
