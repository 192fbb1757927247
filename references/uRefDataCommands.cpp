#include "references/uRefDataCommands.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"

#include <QFileDialog>
#include <QSaveFile>

namespace RefDataCommands {

QString CounterpartyExportLine(const QDate& supportedUntil, const QString& inn, const QString& name)
{
    return supportedUntil.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(';') + inn.trimmed() + QLatin1Char(';')
           + name.trimmed() + QLatin1Char(';');
}

QString CounterpartyExportFileName(const QDate& today)
{
    return QStringLiteral("КАГ_") + today.toString(QStringLiteral("dd.MM.yyyy")).replace(QLatin1Char('.'), QLatin1Char('_'));
}

int WriteCounterpartyExport(TDnDataSet* counterparties, const QString& fileName, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (!counterparties)
        return fail(QStringLiteral("Справочник контрагентов не загружен"));
    counterparties->Refresh();
    cds::ClientDataSet* set = counterparties->ctClientDataSet1;
    if (!set->Active())
        return fail(QStringLiteral("Справочник контрагентов не открыт"));
    cds::Field* element = set->FindField(QStringLiteral("ELEMENT_"));
    cds::Field* date = set->FindField(QStringLiteral("DATEESOPR_"));
    cds::Field* inn = set->FindField(QStringLiteral("INN_"));
    cds::Field* name = set->FindField(QStringLiteral("DESCR_"));
    if (!date || !inn || !name)
        return fail(QStringLiteral("В справочнике контрагентов нет колонок DATEESOPR_, INN_, DESCR_"));
    QByteArray bytes;
    int lines = 0;
    set->DisableControls();
    const cds::Bookmark mark = set->GetBookmark();
    for (set->First(); !set->Eof(); set->Next()) {
        if (element && !RefFlagOf(element->AsValue()))
            continue;
        const QDate until = date->IsNull() ? QDate() : date->AsValue().toDate();
        // The zero date of the stored files counts as no date.
        if (!until.isValid() || until <= QDate(1899, 12, 30))
            continue;
        bytes += StrToWin1251(CounterpartyExportLine(until, inn->AsString(), name->AsString()));
        bytes += "\r\n";
        ++lines;
    }
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    set->EnableControls();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return lines;
}

std::function<QString(const QString& startFile)>& ExportFileChooser()
{
    static std::function<QString(const QString&)> chooser = [](const QString& startFile) {
        QFileDialog dialog(nullptr, QString(), startFile, QStringLiteral("Текстовый файл (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(startFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
    return chooser;
}

}  // namespace RefDataCommands
