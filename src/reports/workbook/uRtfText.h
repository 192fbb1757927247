#pragma once
// Rich text in RTF: the reader and writer of the rich-text editor. They cover what the editor
// offers: fonts, sizes, bold, italic, underline, strike-out, text colours, alignment, indents,
// bulleted paragraphs and line breaks. Non-ASCII text is written both as a \u escape and as its
// windows-1251 byte for readers without Unicode; the reader takes \u escapes, \'hh bytes in the
// code page of the current font (or of the document) and skips what it does not show (pictures,
// objects, style sheets, document information, headers and footers).

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace uRtfText {

// Replaces the document's contents by the RTF text. False (with the reason in *error, the
// document then empty) when the bytes are no RTF or are damaged: no "{\rtf" at the start,
// braces that do not match, a text cut off before its last closing brace.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document, QString* error = nullptr);

// The document as RTF (code page 1251, one font table entry per font family used).
QByteArray WriteRtf(const QTextDocument& document);

// The characters of a single-byte Windows or OEM code page (1250..1258, 874, 866, 437);
// other code pages read as windows-1252.
QString DecodeCodePage(const QByteArray& bytes, int codePage);

} // namespace uRtfText
