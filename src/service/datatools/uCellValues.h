#pragma once
// The values of the current row of a client data set as the data tools read them: an integer (0
// for null or a missing column) and a text without its blanks (empty for null or a missing column).

#include <QString>

namespace cds { class ClientDataSet; }

qint64 CellInt(cds::ClientDataSet* rows, const QString& column);
QString CellText(cds::ClientDataSet* rows, const QString& column);
