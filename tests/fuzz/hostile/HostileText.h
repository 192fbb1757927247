#pragma once
// Crafted texts that once took the readers time in the square of their size: a data packet of
// many fields, a formula of many text literals, a settings file of many keys. The unit tests
// make them at full size; the fuzz corpus keeps them small (tst_FuzzSeeds).
#include <QByteArray>
#include <QString>

namespace hostile {

// A data packet of n integer fields F0 ... F(n-1) and one row that gives their values in the
// opposite order (the value of Fi is i). With duplicate, the last field is named "f0" again.
inline QByteArray CdsManyFields(int n, bool duplicate = false)
{
    QByteArray b("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    b.reserve(qsizetype(n) * 60 + 200);
    for (int i = 0; i < n; ++i) {
        const QByteArray name = duplicate && i == n - 1 ? QByteArray("f0") : "F" + QByteArray::number(i);
        b += "<FIELD attrname=\"" + name + "\" fieldtype=\"i4\"/>";
    }
    b += "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW";
    for (int i = n; i-- > 0;)
        b += " F" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    b += "/></ROWDATA></DATAPACKET>\n";
    return b;
}

// ="0"&"1"&...&"n-1": a formula of n different text literals.
inline QString FormulaOfLiterals(int n)
{
    QString f = QStringLiteral("=");
    f.reserve(n * 10);
    for (int i = 0; i < n; ++i) {
        if (i)
            f += u'&';
        f += u'"' + QString::number(i) + u'"';
    }
    return f;
}

// A settings file of one section [S] with n keys K0=0 ... K(n-1)=n-1.
inline QByteArray IniOfKeys(int n)
{
    QByteArray b("[S]\r\n");
    for (int i = 0; i < n; ++i)
        b += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    return b;
}

} // namespace hostile
