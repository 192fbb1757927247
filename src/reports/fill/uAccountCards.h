#pragma once
// The account cards: the account of settlement funds with its running balances by currency and the
// account card with its entries line by line. The routines walk the report table their parameter
// forms wrote, decide the section of every row and keep the running values the sheet shows.

#include <QString>

class TDNReport;

// Nets a debit and a credit balance by the account's kind: "1" active (all on the debit side),
// "2" passive (all on the credit side), "3" active-passive (on the side of the balance); any other
// kind leaves both.
void NetBalanceByActivity(const QString& kind, double& debit, double& credit);

void FillSettlementFunds(TDNReport& report);
void FillAccountCard(TDNReport& report);
// The card of form 0512026: one column per correspondent account and analytic value on each side,
// over the table its form hands over as the report's third data set.
void FillCard0512026(TDNReport& report);
// The card of form 0504054: one column per analytic value, eight on the first page and twelve on
// each further page, the total column on the last; the rows of further pages as tall as the first's.
void FillCard0504054(TDNReport& report);

// Registers the routines with the report engine, with their sections and values.
void RegisterAccountCards();
