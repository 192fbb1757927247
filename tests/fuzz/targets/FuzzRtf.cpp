// Rich texts of the text editor: any bytes are read or refused with a reason (a refused text
// leaves nothing behind); a text that reads is written and reads back with the same characters
// and paragraphs, and writing it again gives the same bytes.
#include "FuzzTargets.h"
#include "reports/workbook/uRtfText.h"

#include <QTextDocument>

namespace fuzz {

void FuzzRtf(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    QString error;
    if (!uRtfText::ReadRtf(bytes, doc, &error)) {
        if (error.isEmpty())
            FuzzFail(QStringLiteral("refused without a reason"));
        if (!doc.isEmpty())
            FuzzFail(QStringLiteral("a refused text left text behind"));
        return;
    }
    const QByteArray written = uRtfText::WriteRtf(doc);
    QTextDocument back;
    if (!uRtfText::ReadRtf(written, back, &error))
        FuzzFail(QStringLiteral("the written text does not read: ") + error);
    if (back.toRawText() != doc.toRawText() || back.blockCount() != doc.blockCount())
        FuzzFail(QStringLiteral("the written text reads differently"));
    if (uRtfText::WriteRtf(back) != written)
        FuzzFail(QStringLiteral("writing the text again gives other bytes"));
}

} // namespace fuzz
