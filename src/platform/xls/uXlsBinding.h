#pragma once
// Excel and HTML files of the workbook engine: conversion between TF1Book61 and the file
// layer, and the registration of the file types with the engine (ReadEx / WriteEx).

#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBook.h"

namespace uXlsBinding {

// The book as an Excel file carries it.
uXlsBook::TXlsWorkbook BookToXls(const TF1Book61& book);
// Replaces the contents of book by a workbook read from a file.
void XlsToBook(const uXlsBook::TXlsWorkbook& xls, TF1Book61& book);

// Writes the book as Excel 5/95 (4), Excel 97 (11) or HTML (9); EF1Error on failure.
void WriteBookFile(const TF1Book61& book, const QString& path, int fileType);
// Reads an Excel 5/95/97 file into the book; false when the file is not an Excel workbook
// (the engine then tries its own format); EF1Error for a damaged workbook.
bool ReadBookFile(TF1Book61& book, const QString& path, int& fileType);

// The HTML page of every sheet of the book (UTF-8).
QByteArray BookToHtml(const TF1Book61& book);

// Registers the Excel and HTML types with the engine: after this, TF1Book61::WriteEx with
// types 4, 9 and 11 and ReadEx of Excel files work. Called once at program start.
void RegisterFileFormats();

} // namespace uXlsBinding
