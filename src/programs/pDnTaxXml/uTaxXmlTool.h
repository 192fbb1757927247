#pragma once
// The tax-return tool's run: "--sample <code> <folder>" writes the format's complete sample;
// "<code> <values.tsv> <folder>" builds a return from lines of values (see uTaxXmlValues.h) and
// saves it as the writer does. The saved file's path goes to the output; any failure goes to the
// error output with exit code 2, and nothing is written then.

#include <QStringList>
#include <QTextStream>

int RunTaxXmlTool(const QStringList& arguments, QTextStream& out, QTextStream& err);
