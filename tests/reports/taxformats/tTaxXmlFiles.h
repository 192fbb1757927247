#pragma once
// What the tax-return file tests share: xmllint and python3 run on a file, the schemas kept with
// the tests, a file's text decoded from windows-1251 and the message of a failing save.

#include "reports/taxformats/uTaxXmlSave.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tTaxXmlFiles {

struct TRun
{
    int Code = -1;
    QString Out, Err;
};

inline TRun Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    TRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QString SchemaFile(const QString& formatId)
{
    return QStringLiteral(DN_SOURCE_DIR "/tests/reports/taxformats/schemas/") + formatId + QStringLiteral(".xsd");
}

// xmllint's verdict on a file against our schema of the format.
inline TRun Validate(const QString& formatId, const QString& file)
{
    return Run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), SchemaFile(formatId), file});
}

// Every name the schema declares occurs in the file (the script prints the missing ones).
inline TRun NamesCovered(const QString& formatId, const QString& file)
{
    return Run(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/reports/taxformats/check_names.py"), SchemaFile(formatId), file});
}

// One value of a file by xmllint's XPath, the names given by local-name() (its XPath reader takes no
// Cyrillic names in a path): steps like "НПЮЛ" and the attribute.
inline QString XPathValue(const QString& file, const QStringList& steps, const QString& attribute)
{
    QString path;
    for (const QString& s : steps)
        path += QStringLiteral("//*[local-name()='%1']").arg(s);
    path += QStringLiteral("/@*[local-name()='%1']").arg(attribute);
    QString value = Run(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(") + path + u')', file}).Out;
    if (value.endsWith(u'\n'))
        value.chop(1);
    return value;
}

// The message of a save that fails; empty when the file was written.
inline QString SaveError(const TaxXml::TElement& root, const QString& folder, const TaxXml::TTaxFileWrite& write = {})
{
    try {
        TaxXml::SaveTaxFile(root, folder, write);
    } catch (const EDnError& e) {
        return e.Message();
    }
    return QString();
}

}  // namespace tTaxXmlFiles
