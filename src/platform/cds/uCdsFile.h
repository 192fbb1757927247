// The ".cds" file: a data set saved as an XML data packet, UTF-8, laid out so that files
// kept under version control diff line by line:
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0">
//   <METADATA>
//   <FIELDS>
//     <FIELD attrname="ID_" fieldtype="i8"/>
//     <FIELD attrname="CODE_" fieldtype="string.uni" WIDTH="10"/>
//     <FIELD attrname="SUM_" fieldtype="r8" DECIMALS="2" required="true"/>
//   </FIELDS>
//   <PARAMS/>
//   </METADATA>
//   <ROWDATA>
//     <ROW ID_="1" CODE_="  01" SUM_="12.5"/>
//   </ROWDATA>
//   </DATAPACKET>
//
// Every line ends with "\n"; FIELD and ROW lines are indented by two blanks; nothing else
// is indented. FIELD attributes, in this order: attrname, fieldtype, SUBTYPE (memo:
// "Text"), WIDTH (strings), DECIMALS (floats whose precision is not 15), required
// (only when "true"). Field types: "boolean", "date", "dateTime", "string.uni",
// "bin.hex" with SUBTYPE "Text" (memo), "i8", "r8". On reading, the older spellings
// "string" (WIDTH), "i1", "i2", "i4", "ui1", "ui2", "ui4", "fixed", "fixedFMT" are
// accepted too, and so are rows of a packet saved with its change log: "RowState" 1
// (an original version) and 2 (a deleted row) are left out, the others read as rows.
// ROW attributes follow the FIELD order; a null value has no attribute. Value forms:
// boolean "TRUE"/"FALSE"; date "yyyyMMdd"; date-time "yyyyMMddThh:mm:sszzz"; numbers in
// the shortest exact form with "."; texts as they are. In attribute values "&", "<", ">",
// "\"" and every character below U+0020 are written as entities ("&amp;", "&lt;", "&gt;",
// "&quot;", "&#13;", "&#10;", "&#9;", ...), so a ROW never spans lines.
//
// Saving writes the current data with the change log merged (the rows as the data set
// shows them, without a filter, in the order they were added). Save, load and save again
// gives the same bytes. A save goes to a temporary file that replaces the target only
// when complete. A file that is not such a packet is refused with cds::FileError whose
// message names the file and what is wrong.
#pragma once

#include "platform/cds/uCdsTypes.h"

#include <functional>

class QIODevice;

namespace cds {

class FileError : public Error {
public:
    FileError(const QString &fileName, const QString &reason);
    const QString &fileName() const noexcept { return m_fileName; }
    const QString &reason() const noexcept { return m_reason; }

private:
    QString m_fileName;
    QString m_reason;
};

// A whole packet in memory (for small files, tools and tests; data sets read and write
// their own storage directly through the streaming functions below).
struct DataPacket {
    FieldDefs fields;
    std::vector<std::vector<Value>> rows;
};

DataPacket ReadDataPacket(const QString &fileName);                  // throws FileError
void WriteDataPacket(const QString &fileName, const DataPacket &p);  // throws FileError

// Streaming: the reader calls `onFields` once, then `onRow` per row with one value per
// field. `source` names the file in error messages.
struct PacketReadHandler {
    std::function<void(const FieldDefs &fields)> onFields;
    std::function<void(std::vector<Value> &row)> onRow;  // may move the values out
};
void ReadDataPacket(QIODevice &in, const QString &source, const PacketReadHandler &handler);

}  // namespace cds
