/*
 * Makes one tax-return file from three arguments and prints what SaveTaxFile returns for it. The
 * root element comes either from the format's sample or from a file of values, and both ways meet
 * at the same save. An EDnError from any step ends as a message on err and exit code 2, the code
 * for wrong arguments too.
 */
#include "programs/pDnTaxXml/uTaxXmlTool.h"

#include "reports/taxformats/uTaxXmlSample.h"
#include "reports/taxformats/uTaxXmlSave.h"
#include "reports/taxformats/uTaxXmlValues.h"

#include <QFile>

namespace {

const char* const kUsage =
    "Использование:\n"
    "  pDnTaxXml --sample <код формата> <папка>\n"
    "  pDnTaxXml <код формата> <значения.tsv> <папка>\n"
    "Коды форматов: IMUD, TRAND, TRANA, NDS, ZEMND, ZEMA.\n"
    "Строка значений: путь элемента, атрибут и значение через табуляцию (Документ/НДС/СумУплНА[1]\tКБК\t...).";

}  // namespace

int RunTaxXmlTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 3) {
        err << "pDnTaxXml: " << QString::fromUtf8(kUsage) << '\n';
        return 2;
    }
    try {
        std::unique_ptr<TaxXml::TElement> root;
        if (arguments[0] == QStringLiteral("--sample")) {
            root = TaxXml::BuildSample(TaxXml::FormatByCode(arguments[1]));
        } else {
            const TaxXml::TFormatInfo& info = TaxXml::FormatByCode(arguments[0]);
            QFile file(arguments[1]);
            if (!file.open(QIODevice::ReadOnly))
                throw EDnError(QStringLiteral("Не удалось прочитать файл значений «%1»: %2").arg(arguments[1], file.errorString()));
            const QByteArray bytes = file.readAll();
            const QString text = QString::fromUtf8(bytes);
            // Bytes that are not valid UTF-8 decode to the replacement character, which encodes
            // back to EF BF BD, so the comparison exposes a file in another encoding before its
            // damaged text reaches a return.
            if (text.toUtf8() != bytes)
                throw EDnError(QStringLiteral("Файл значений «%1» не в кодировке UTF-8").arg(arguments[1]));
            root = TaxXml::ReturnFromValues(info, text, QDate::currentDate());
        }
        out << TaxXml::SaveTaxFile(*root, arguments[2]) << '\n';
        return 0;
    } catch (const EDnError& e) {
        err << "pDnTaxXml: " << e.Message() << '\n';
        return 2;
    }
}
