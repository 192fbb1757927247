#pragma once
// Printing a journal of entries into a spreadsheet template: the list of the entries its window
// shows ("JURENT20") or the accounting certificate of one posted document (the print form of kind
// "ПРОВОДКИ.БУХСПРАВКА"). The filled book is shown in the spreadsheet editor window.

#include <QString>

class DnF1Book;
class TJournalEntries;
class QWidget;

// The filled book (the caller frees it with DnF1Book::Cleanup and delete), or none when there is no
// template or the data cannot be read; title receives the window caption.
DnF1Book* FillEntriesBook(TJournalEntries* journal, bool certificate, QString* title = nullptr);
// Fills the book and shows it in a spreadsheet editor window; the window, or none.
QWidget* PrintEntries(TJournalEntries* journal, bool certificate);
// Shows a filled book in a new spreadsheet editor window named "B<n>" with the caption, its first
// sheet named after the caption.
QWidget* ShowBookInEditor(QObject* owner, DnF1Book& book, const QString& caption);
