#pragma once
// The posted entries of the open configuration (the journal of entries, on either storage) as a
// plain-text journal that hledger and ledger read: one transaction per entry, so that debit and
// credit agree in each.
//
//     2025-01-15 * (17) Поступление товаров
//         ; doc: ПОСТУПЛЕНИЕ_ТОВАРОВ
//         ; docnum: 12
//         ; docid: 5
//         41.01    1000.00 RUB
//             ; kind: БУ
//             ; corr: 60.01
//             ; a1: 3
//             ; other1: 7
//             ; qty: 5
//         60.01    -1000.00 RUB
//             ...
//
// The transaction's date is the entry's, its code the entry's id, its description the entry's
// text (or the document's kind and number). Its tags: the document's kind (doc), number (docnum)
// and journal record (docid), the legal entity (entity). An account is named by its code; the
// analytics of a side are tags a1..a5 (the element ids), or, with analytics as accounts, levels
// below the code ("60.01:7:2", every level the account keeps). Each posting carries the side's
// accounting kind (kind: БУ for ordinary accounting, НУ, ПР, ВР ...), the correspondent account
// (corr), with analytics as tags also the correspondent side's analytics (other1..other5: the
// engines match a tag's name by a part of it, so no other tag's name lies inside these) and, when
// the entry has one, its quantity (qty). The amount is in the national currency,
// commodity RUB. A side on an account kept in currency, of an entry in another currency, has a
// further unbalanced posting "(code)" of the amount in that currency, commodity its letter code
// (the numeric code or the id when there is none). A side without an account (an off-balance
// entry) is an unbalanced posting "(code)" too.
//
// Text values never break the journal: the characters its syntax gives a meaning to are written
// as "%" and their two hex digits (see Escaped).

#include <QDate>
#include <QString>

class QIODevice;

class TLedgerJournalExport
{
public:
    // The commodity of amounts in the national currency.
    static const QString kNationalCommodity;

    // The analytics of a side as tags (a1..a5) or as levels of the account below its code.
    bool AnalyticsAsAccounts = false;

    // Writes the posted entries; false with the reason in Error.
    bool Write(QIODevice& out);
    bool WriteFile(const QString& fileName);
    QString Error;
    // The entries written by the last call.
    int Written = 0;

    // A text value as the journal keeps it: "%", ";", ":", ",", control characters, a blank that
    // follows a blank or begins or ends the text, and a "(", "[", "*" or "!" that begins it are
    // written as "%XX" (the UTF-8 bytes in hex); everything else as it is.
    static QString Escaped(const QString& text);
};
