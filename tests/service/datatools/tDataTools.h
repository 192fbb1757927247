#pragma once
// What the data tools' tests share: texts printed as texts in the failures, the physical name of
// a table, its rows as the independent readers give them back, and a general option written.

#include "tDocumentsHost.h"

#include "platform/cds/uCdsTypes.h"

#include <QString>
#include <QWidget>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace tDataTools {

// The physical name of a table.
QString TableOf(const QString& key);
// The stored rows of a table read by python3-dbfread (a dBASE folder) or isql-fb (a Firebird
// database), the columns joined by "|", sorted; dates ("DOCDATE_", "PERIOD_") as "yyyy-mm-dd".
QStringList StoredRows(tDocumentsHost::TDocumentsHost& host, const QString& key, const QStringList& columns);
// Saves a picture of the window as "<name>.png" in the folder named by DN_SCREENSHOT_DIR; nothing
// without it.
void SavePicture(QWidget* window, const QString& name);
// A general option of the configuration, written.
void SetGeneralOption(tDocumentsHost::TDocumentsHost& host, const QString& name, const cds::Value& value);

}  // namespace tDataTools
