// Loading of the data dictionary files shipped in data/dictionary, for the checks of this folder.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace tst_dictionary {

struct Field {
    QString name;
    QString type;
    int width = 0;
};

struct Packet {
    QString error;
    QStringList lines;
    std::vector<Field> fields;
    std::vector<QHash<QString, QString>> rows;
};

QString DictionaryPath(const QString &file);
Packet ReadPacket(const QString &file);

using Row = QHash<QString, QString>;

// The three files, read once for the whole program.
struct Dictionary {
    Packet tables, columns, indexes;
    std::map<int, const Row *> tableById;
    QHash<QString, int> idByKey;
    std::map<int, std::vector<const Row *>> columnsOf;  // by OWNER_, in CODE_ order
    std::map<int, std::vector<const Row *>> indexesOf;

    Dictionary();
    QStringList ColumnNames(const QString &key) const;
    const Row *Table(const QString &key) const;
};

const Dictionary &Dict();

}  // namespace tst_dictionary
