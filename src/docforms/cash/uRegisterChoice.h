#pragma once
// A document form's choice of a card from a stock register ("Подбор"): the register's list window in
// choice mode, named after the form, answers the form with the card chosen; the form finds the card
// among the window's cards and, once it has taken it, sends the window behind itself.

#include "docforms/base/uDocFormCommands.h"

#include <QString>

#include <functional>

class QKeyEvent;
class TCustomDocumentForm;
class TDnDataSet;
class TRefChoiceFrame;
class TRegister;

namespace RegisterChoice {

// The register of the key in the window "<form's name><suffix>" in choice mode, answering the form;
// the window open already with the register kept in `link` comes to the front instead. The register
// to hand the choice to; none when it cannot be read or shown (nothing is left open then).
TRegister* Open(TCustomDocumentForm* form, TRegisterLink<TRegister>& link, const QString& registerKey, const QString& suffix);
// What the register offers besides the document's legal entity, currency, rate and VAT inclusion
// (and in budget mode the header's budget code and the source of finance): the warehouse and person
// (0: any), the item group, the row's item and card, the price kind.
struct TChoice
{
    int Warehouse = 0, Person = 0, Group = 0, Item = 0, Card = 0, PriceType = 0;
    // Budget mode: the source of finance is "БТ" when the general option "_ONLYBTAKT_" says so
    // (else the document's).
    bool OnlyBudgetOption = false;
    // Fixed assets: the state of the cards offered ("5" for a sale), empty for any.
    QString Condition;
};
// Hands the choice to the register and has its window apply it (and stand on the card or item).
void Offer(TCustomDocumentForm* form, TRegister* reg, const TChoice& choice);
// The window's cards standing on the chosen card; none when the choice was cancelled (-1 or 0), the
// window is gone or the card is not among its cards.
TDnDataSet* ChosenCard(TRegisterLink<TRegister>& link, int cardId);
// After the answer: the register window goes behind and the form comes to the front.
void Answered(TCustomDocumentForm* form, TRegisterLink<TRegister>& link);

// The choice button of the item frame runs `selection` (the frame's own choice while `fromBook`
// says the item is taken from the book).
void ChooseBySelection(TRefChoiceFrame* itemFrame, std::function<bool()> fromBook, std::function<void()> selection);

// The keys of the item frame's edit while the item is not taken from the book: Space runs `space`
// (and is swallowed when there is none), "." opens the book for choice keeping its position. True
// when the key was one of them.
bool ItemFrameKey(TRefChoiceFrame* itemFrame, QKeyEvent* key, const std::function<void()>& space);

}  // namespace RegisterChoice
