// Loading of the data dictionary files shipped in data/dictionary.
#include "data/tDictionaryFiles.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace tst_dictionary {

// Parses the XML dictionary files into plain field and row lists and indexes them for lookup.
// ReadPacket reports an unopened or malformed file through the packet's error text. The Dictionary
// constructor reads three packets and then builds maps of pointers into their row vectors, so
// those vectors must not change afterwards, and a copied Dictionary would still point into the
// original. Dict builds one shared instance at its first call.
QString DictionaryPath(const QString &file) {
    return QStringLiteral(DN_SOURCE_DIR "/data/dictionary/") + file;
}

Packet ReadPacket(const QString &file) {
    Packet p;
    QFile f(DictionaryPath(file));
    if (!f.open(QIODevice::ReadOnly)) {
        p.error = QStringLiteral("cannot open ") + f.fileName();
        return p;
    }
    const QByteArray bytes = f.readAll();
    // A file ending in a line feed gives a last empty element, and a carriage return would stay at
    // the end of its line.
    p.lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("FIELD")) {
            Field fd;
            fd.name = a.value(QLatin1String("attrname")).toString();
            fd.type = a.value(QLatin1String("fieldtype")).toString();
            fd.width = a.value(QLatin1String("WIDTH")).toInt();
            p.fields.push_back(fd);
        } else if (xml.name() == QLatin1String("ROW")) {
            Row row;
            // An attribute missing from the ROW gets no entry, so value() later gives an empty
            // string for it.
            for (const QXmlStreamAttribute &at : a)
                row.insert(at.name().toString(), at.value().toString());
            p.rows.push_back(row);
        }
    }
    if (xml.hasError())
        p.error = file + QStringLiteral(": ") + xml.errorString();
    return p;
}

Dictionary::Dictionary() {
    tables = ReadPacket(QStringLiteral("Sys0001.cds"));
    columns = ReadPacket(QStringLiteral("Sys0002.cds"));
    indexes = ReadPacket(QStringLiteral("Sys0003.cds"));
    for (const auto &t : tables.rows) {
        // Rows with another ELEMENT_ enter neither map, so their keys count as unknown.
        if (t.value(QStringLiteral("ELEMENT_")) != QLatin1String("1"))
            continue;
        const int id = t.value(QStringLiteral("ID_")).toInt();
        tableById[id] = &t;
        idByKey.insert(t.value(QStringLiteral("KIND_")), id);
    }
    for (const auto &c : columns.rows)
        columnsOf[c.value(QStringLiteral("OWNER_")).toInt()].push_back(&c);
    for (auto &entry : columnsOf)
        std::stable_sort(entry.second.begin(), entry.second.end(), [](const Row *a, const Row *b) {
            // Codes compare as text: "1000" would sort before "200", while "0200" sorts before
            // "1000".
            return a->value(QStringLiteral("CODE_")) < b->value(QStringLiteral("CODE_"));
        });
    for (const auto &i : indexes.rows)
        indexesOf[i.value(QStringLiteral("OWNER_")).toInt()].push_back(&i);
}

QStringList Dictionary::ColumnNames(const QString &key) const {
    QStringList names;
    // An unknown key becomes -1; with no columns stored under -1 the result is an empty list.
    const auto it = columnsOf.find(idByKey.value(key, -1));
    if (it != columnsOf.end())
        for (const Row *c : it->second)
            names << c->value(QStringLiteral("FIELD_NAME"));
    return names;
}

const Row *Dictionary::Table(const QString &key) const {
    const auto it = tableById.find(idByKey.value(key, -1));
    return it == tableById.end() ? nullptr : it->second;
}

const Dictionary &Dict() {
    static const Dictionary d;
    return d;
}

}  // namespace tst_dictionary
