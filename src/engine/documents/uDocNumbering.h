#pragma once
// Numbering of documents. Every kind is numbered separately for each legal entity: a numerator row
// of "ДОКУМЕНТ_НУМЕРАТОР" keeps the last number used for the pair (kind, legal entity). A new
// document gets the next number proposed; when it is written, its number must be unique among the
// documents of its kind, legal entity and date (unless the kind's CHECKNUM_ is "0"), and the
// numerator follows the written number when it is 1 to 9 ahead. Numbers are texts with the legal
// entity's prefix (a "#" in it pads with zeros) and suffix. Invoices have numerators of their own
// that other documents draw on.
//
// A numerator row is only ever created, and an invoice number only ever taken, under the kind's
// numbering lock, so that two users never get two rows for one pair or the same invoice number.

#include <QString>

class TDocument;

namespace uDocNumbering {
// The number text of n for the legal entity (prefix, mask and suffix of the legal entity).
QString NumberText(int legalEntity, long long n);
// The number read back from a text: every occurrence of the prefix (its "#" taken out) and of the
// suffix removed, the rest converted; 0 when it does not convert.
long long ReadBack(const QString& text, const QString& prefix, const QString& suffix);
// The same with the legal entity's own prefix and suffix.
long long ReadBack(int legalEntity, const QString& text);
}

// The next number for the document's kind and legal entity; the numerator does not move.
QString ProposeDocNumber(TDocument* document);
// The same for a kind's id and a legal entity (a journal record without its document).
QString ProposeDocNumber(int kindId, int legalEntity);
// True when the document's number may be used; false after the duplicate message.
bool CheckDocNumberUnique(TDocument* document);
// Lets the numerator follow the document's written number (to be called under the kind's lock).
bool AdvanceDocNumerator(TDocument* document);
// A number from the invoice numerator of the document's legal entity ("СФ_ПОЛУЧЕННЫЙ" when received,
// else "СФ_ВЫДАННЫЙ"). Peek gives the last number used and changes nothing; otherwise the next
// number is returned and the numerator moves to explicitNumber when it is not 0, else by one.
QString TakeInvoiceNumber(TDocument* document, bool received, bool peek, int explicitNumber);
// The same for a legal entity (advance invoices, which are no documents).
QString TakeInvoiceNumber(int legalEntity, bool received, bool peek, int explicitNumber);

// Writes a document with its number as the document form does: an empty number gets the proposal;
// under the kind's numbering lock the number is checked, the numerator advanced and the document
// written. A refused lock (its message shown) or a duplicate number (the message shown
// and the next proposal put into the number) writes nothing and gives false.
bool WriteNumberedDocument(TDocument* document);
