/*
 * Gives the tests a view of stored data that bypasses the program's data sets. A key is resolved
 * to its physical table, the rows are fetched by the reader for the host's storage, and both
 * readers' results are brought to the same sorted text form. The option writer goes the other way,
 * through the program's own data set.
 */
#include "tDataTools.h"

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/dbase/uDbfDatabase.h"

#include <gtest/gtest.h>

namespace tDataTools {

QString TableOf(const QString& key)
{
    return TDnDataSet(nullptr, key).TableName;
}

QStringList StoredRows(tDocumentsHost::TDocumentsHost& host, const QString& key, const QStringList& columns)
{
    QStringList rows;
    if (host.Kind == QLatin1String("DBF")) {
        rows = tDocumentFixture::DbfRows(host.DtbsCommon->TablePath(TableOf(key)), columns);
    } else {
        QStringList cols;
        // Dates are assembled from padded parts, giving 2025-03-03, so they compare correctly as
        // text; nulls become empty strings.
        for (const QString& c : columns)
            cols << (c == QLatin1String("DOCDATE_") || c == QLatin1String("PERIOD_")
                         ? QStringLiteral("coalesce(extract(year from %1) || '-' || lpad(extract(month from %1), 2, '0') || '-' || "
                                          "lpad(extract(day from %1), 2, '0'), '')")
                               .arg(c)
                         : QStringLiteral("coalesce(trim(cast(%1 as varchar(60))), '')").arg(c));
        rows = tDocumentFixture::IsqlRows(host, QStringLiteral("select 'R|' || %1 from %2").arg(cols.join(QStringLiteral(" || '|' || ")), TableOf(key)));
    }
    // Sorting makes comparisons independent of storage order.
    rows.sort();
    return rows;
}

void SavePicture(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("DN_SCREENSHOT_DIR");
    if (folder.isEmpty() || !window)
        return;
    window->resize(window->sizeHint().expandedTo(QSize(640, 480)));
    window->show();
    EXPECT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void SetGeneralOption(tDocumentsHost::TDocumentsHost& host, const QString& name, const cds::Value& value)
{
    TDnDataSet* options = host.DataSetByName(QStringLiteral("OptionsDataSet"));
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_TRUE(options && options->RecordCount() > 0);
    options->Edit();
    options->SetFieldValue(name, value);
    options->Post();
    ASSERT_TRUE(options->ApplyUpdates(false));
}

}  // namespace tDataTools
