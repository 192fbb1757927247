// pDnTaxXml: tax-return files without a screen. Writes a format's complete sample or builds a
// return from lines of values, and saves it checked, in windows-1251, as the writer of returns does.

#include "programs/pDnTaxXml/uTaxXmlTool.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pDnTaxXml"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunTaxXmlTool(QCoreApplication::arguments().mid(1), out, err);
}
