/*
 * Copies the dictionary's tables from a database of one storage kind into the open configuration
 * of the other, and shows the window that starts the copy. Run checks the path and the two kinds,
 * lists the tables, connects the source and passes the tables one by one to ConvertTable, which
 * picks the direction by the configuration's DBType. The two directions share one return rule:
 * true goes on with the next table, false ends the run, and on most errors the user's answer
 * decides. Everything runs in the calling thread, so the window stays alive only through the
 * progress callbacks, which process pending events.
 */
#include "shell/startup/uConvertTable.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace uConvertTable {

const QString kCaption = QStringLiteral("Конвертер форматов таблиц");

// The parameter value of a source value: empty numbers become 0, empty dates null, empty texts "".
QVariant ParameterOf(const cds::Value& v, cds::FieldType type)
{
    // Types outside the listed cases pass through toVariant as they are, null or not. An empty
    // Integer thus binds 0, while an empty Date binds an invalid QVariant.
    switch (type) {
    case cds::FieldType::Date:
    case cds::FieldType::DateTime:
        return v.isNull() ? QVariant() : v.toVariant();
    case cds::FieldType::Float:
    case cds::FieldType::Integer:
        return v.isNull() ? QVariant(0) : v.toVariant();
    case cds::FieldType::String:
    case cds::FieldType::Memo:
        return v.isNull() ? QVariant(QString()) : QVariant(v.toString());
    default:
        return v.toVariant();
    }
}

// A destination value of a source column without value, by the column's kind.
QVariant EmptyOf(const QVariant& v)
{
    // The choice rests on the type that a null value still carries: a null of type Double becomes
    // 0.0. A null without a type, or of a type not listed such as a date, comes back as an invalid
    // QVariant.
    switch (v.metaType().id()) {
    case QMetaType::QString: return QString();
    case QMetaType::Double: return 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong: return 0;
    default: return QVariant();
    }
}

// ConvertIntoFirebird empties these tables but copies no rows into them. The name is compared in
// upper case, so "jurn0004" matches too.
bool IsProtocolTable(const QString& table)
{
    const QString t = table.toUpper();
    return t == QLatin1String("JURN0004") || t == QLatin1String("JURN0005");
}

}  // namespace uConvertTable

TTableConverter::TTableConverter(TAppConsoleCustom& console) : FConsole(console) {}

TTableConverter::~TTableConverter()
{
    // Detach can throw EFirebirdError, and an exception that leaves a destructor ends the program,
    // so it is caught and dropped here.
    if (FFbSource) {
        try {
            FFbSource->Detach();
        } catch (const EFirebirdError&) {
        }
    }
}

QString TTableConverter::SourceDatabaseName(const QString& path)
{
    // The test looks anywhere in the path and ignores case: "D:/old/base.gdb" is taken as it
    // stands, while the folder "D:/old/" becomes "D:/old/CDebeton.GDB".
    if (path.contains(QLatin1String(".GDB"), Qt::CaseInsensitive))
        return path;
    return TAppConfig::WithTrailingSeparator(path) + QStringLiteral("CDebeton.GDB");
}

QStringList TTableConverter::Tables(QStringList* descriptions) const
{
    QStringList codes;
    // Walks the dictionary's shared dataset itself, so its cursor is left at the end. A dataset
    // that is absent or not open gives an empty list.
    cds::ClientDataSet* sys = FConsole.ClientDataSetSys1;
    if (!sys || !sys->Active())
        return codes;
    for (sys->First(); !sys->Eof(); sys->Next()) {
        // Rows of table type 1 are left out; a dictionary without this column keeps all its rows
        // that have a code.
        const cds::Field* type = sys->FindField(u"TABLETYPE_");
        if (type && type->AsValue().toInt() == 1)
            continue;
        const QString code = sys->FieldByName(u"CODE_")->AsValue().toString().trimmed();
        if (code.isEmpty())
            continue;
        codes << code;
        // One description is added for each code, so both lists keep the same indexes, which Run
        // relies on. Without a DESCR_ column the code stands in for the description.
        if (descriptions) {
            const cds::Field* descr = sys->FindField(u"DESCR_");
            *descriptions << (descr ? descr->AsValue().toString().trimmed() : code);
        }
    }
    return codes;
}

bool TTableConverter::AskToGoOn(const QString& text, const QString& error) const
{
    // True means the user chose to go on. The converters return this answer directly, so "yes"
    // gives up the current table and lets Run take the next one.
    return ShowMessageBox(text + QStringLiteral("\r\n") + error, QStringLiteral("Ошибка"), MB_YESNO | MB_ICONERROR) == IDYES;
}

bool TTableConverter::ConnectSource()
{
    try {
        // Both sources are dropped first, so a repeated call starts afresh and only the chosen one
        // is set. The converters test these pointers before they read.
        FDbfSource.reset();
        FFbSource.reset();
        if (Source == srcInterbase) {
            FFbSource = std::make_unique<TFbDatabase>();
            const TAppConfig* cfg = FConsole.Config();
            // The source database is opened with the user name and password of the open
            // configuration, so it has to accept the same login.
            FFbSource->Attach({SourceDatabaseName(Path), cfg->DBUser(), cfg->DBPassword(), {}, QStringLiteral("UTF8"), 1});
        } else {
            FDbfSource = std::make_unique<dbase::TDbfDatabase>(Path);
        }
        // The indexes are touched only after the source has been opened: an exception above jumps
        // to the handler and leaves them in place.
        if (FConsole.Config()->DBType == QLatin1String("INTERBASE")) {
            // The program's indexes go; the user rebuilds them afterwards.
            TFbTransaction tr(FConsole.FIBDatabase);
            tr.Start();
            // The names are read completely and the reading transaction is committed before the
            // first index is dropped.
            const auto rows = FbQueryRows(tr, QStringLiteral(" select RDB$INDEX_NAME as INAME from RDB$INDICES where RDB$INDEX_NAME "
                                                             "starting with 'DN' order by RDB$INDEX_NAME"));
            tr.Commit();
            for (const TFbRow& r : rows) {
                // Firebird pads the names in its system tables with blanks, hence the trim. DROP
                // INDEX takes no parameter for the name, so only a plain identifier is put into
                // the statement text.
                const QString name = r.at(0).toString().trimmed();
                if (!FbIsPlainIdentifier(name))
                    continue;
                // Each index goes in a transaction of its own, so a failure on a later one does
                // not bring back those already dropped.
                TFbTransaction drop(FConsole.FIBDatabase);
                drop.Start();
                FbExecute(drop, QStringLiteral("DROP INDEX ") + name);
                drop.Commit();
            }
        }
        return true;
    } catch (const std::exception& e) {
        const auto* fb = dynamic_cast<const EFirebirdError*>(&e);
        ShowMessageBox(QStringLiteral("Ошибка подключении к БД! ") + (fb ? fb->Text() : QString::fromUtf8(e.what())),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
}

bool TTableConverter::Run()
{
    const QString kind = FConsole.Config() ? FConsole.Config()->DBType : QString();
    if (Source == srcDbf) {
        QString folder = Path;
        // A path that names a file is cut back to its folder, with either kind of slash:
        // "C:/base/JURN.DBF" becomes "C:/base/". An existing folder, or a path that ends in a
        // slash, is kept.
        const qsizetype slash = std::max(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\')));
        if (slash >= 0 && slash < folder.size() - 1 && !QFileInfo(folder).isDir())
            folder = folder.left(slash + 1);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            ShowMessageBox(QStringLiteral("Каталог исходных баз не найден!"), uConvertTable::kCaption, MB_ICONWARNING);
            return false;
        }
        // The corrected folder is stored back because ConnectSource opens Path.
        Path = folder;
    }
    // A source of the configuration's own kind cannot be converted.
    if ((Source == srcDbf && kind == QLatin1String("DBF")) || (Source == srcInterbase && kind == QLatin1String("INTERBASE"))) {
        ShowMessageBox(QStringLiteral("Источник и текущая конфигурация имеют один формат таблиц. Конвертация не требуется!"),
                       uConvertTable::kCaption, MB_ICONWARNING);
        return false;
    }
    // The list is taken before ConnectSource, which may already drop indexes of the destination.
    QStringList descriptions;
    const QStringList tables = Tables(&descriptions);
    if (!ConnectSource())
        return false;
    for (int i = 0; i < tables.size(); ++i) {
        // The position counts the tables already passed: with 40 tables the first call reports 0
        // of 40, and the call after the loop reports 40 of 40.
        if (OnTable)
            OnTable(descriptions.value(i), i, int(tables.size()));
        // Tables whose code starts with DBSPKL are passed over after the progress has moved on;
        // their destination rows stay untouched.
        if (tables.at(i).toUpper().startsWith(QLatin1String("DBSPKL")))
            continue;
        bool goOn = false;
        try {
            goOn = ConvertTable(tables.at(i));
        } catch (const std::exception& e) {
            // An escaped failure ends this table; the run goes on with the next one.
            goOn = AskToGoOn(QStringLiteral("Ошибка при переносе данных! Продолжить?"), QString::fromUtf8(e.what()));
        }
        if (!goOn)
            return false;
    }
    if (OnTable)
        OnTable(QString(), int(tables.size()), int(tables.size()));
    ShowMessageBox(QStringLiteral("Конвертация произведена!"), QStringLiteral("Конвертация"), MB_ICONINFORMATION);
    // ConnectSource dropped the "DN" indexes of a Firebird destination and nothing here builds
    // them again, so the user is told to reindex.
    if (kind == QLatin1String("INTERBASE"))
        ShowMessageBox(QStringLiteral("Выполните переиндексацию!"), QStringLiteral("Конвертация"), MB_ICONINFORMATION);
    return true;
}

bool TTableConverter::ConvertTable(const QString& table)
{
    // The table name is joined into SQL text further on, so a code that is not a plain identifier
    // is turned away before either direction starts.
    if (!FbIsPlainIdentifier(table))
        return AskToGoOn(QStringLiteral("Ошибка при открытии выборки! Продолжить?"), table);
    if (FConsole.Config()->DBType == QLatin1String("INTERBASE"))
        return ConvertIntoFirebird(table);
    return ConvertIntoDbf(table);
}

bool TTableConverter::ConvertIntoFirebird(const QString& table)
{
    if (!FDbfSource)
        return false;
    std::unique_ptr<dbase::TDbfQuery> source;
    try {
        // The selection is opened before the destination's transaction starts, so a table that
        // cannot be read leaves the destination rows alone.
        source = FDbfSource->Select(QStringLiteral("SELECT * FROM ") + table);
    } catch (const std::exception& e) {
        return AskToGoOn(QStringLiteral("Ошибка при открытии выборки! Продолжить?"), QString::fromUtf8(e.what()));
    }
    // The order of these fields fixes the column list, the question marks and the parameters
    // alike; all three must be built from the same list.
    const cds::FieldDefs fields = source->Fields();
    const int total = source->RowCount();
    if (OnRecords)
        OnRecords(QString());
    TFbTransaction tr(FConsole.FIBDatabase);
    try {
        tr.Start();
        // The old rows are deleted in the same transaction as the inserts, so the rollback below
        // brings them back when any row fails.
        FbExecute(tr, QStringLiteral("DELETE FROM ") + table);
        if (!uConvertTable::IsProtocolTable(table) && !fields.empty()) {
            QStringList columns, marks;
            for (const cds::FieldDef& f : fields) {
                // Column names come from the source file and enter the statement text, unlike the
                // values. Two fields A_ and B_ give "INSERT INTO T(A_,B_) VALUES(?,?)".
                if (!FbIsPlainIdentifier(f.name))
                    throw EDnError(QStringLiteral("Недопустимое имя поля: ") + f.name);
                columns << f.name;
                marks << QStringLiteral("?");
            }
            // Prepared once and executed again for every row; the block ends its life before the
            // commit.
            TFbStatement insert(FConsole.FIBDatabase, tr);
            insert.Prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            int done = 0;
            QVariantList params;
            source->Fetch(-1, [&](std::vector<cds::Value>& row) {
                params.clear();
                for (size_t i = 0; i < fields.size(); ++i)
                    params << uConvertTable::ParameterOf(row[i], fields[i].type);
                insert.SetParams(params);
                insert.Execute();
                ++done;
                if (OnRow)
                    OnRow(table, done);
                // The text changes only every 1000 rows: row 1000 of 4000 shows "[25%,
                // 1000/4000]". The test of total also keeps the division from meeting zero.
                if (done % 1000 == 0 && OnRecords && total > 0)
                    OnRecords(QStringLiteral("[%1%, %2/%3]").arg(done * 100 / total).arg(done).arg(total));
            });
        }
        tr.Commit();
        return true;
    } catch (const std::exception& e) {
        // Rolled back before the question is shown, so the transaction does not stay open while
        // the message waits for an answer.
        tr.RollbackQuietly();
        const auto* fb = dynamic_cast<const EFirebirdError*>(&e);
        return AskToGoOn(QStringLiteral("Невозможно сохранить данные! Продолжить?"), fb ? fb->Text() : QString::fromUtf8(e.what()));
    }
}

bool TTableConverter::ConvertIntoDbf(const QString& table)
{
    if (!FFbSource || !FConsole.DtbsCommon)
        return false;
    // The whole source table is read into memory before the destination is opened, so a failed
    // read changes nothing there; a large table needs memory to match.
    std::vector<TFbRow> rows;
    int columns = 0;
    try {
        TFbTransaction tr(*FFbSource);
        tr.Start();
        {
            // The inner block ends the statement before the reading transaction is committed.
            TFbStatement st(*FFbSource, tr);
            st.Prepare(QStringLiteral("SELECT * FROM ") + table);
            st.Execute();
            columns = st.ColumnCount();
            while (st.Fetch())
                rows.push_back(st.Row());
        }
        tr.Commit();
    } catch (const EFirebirdError& e) {
        return AskToGoOn(QStringLiteral("Ошибка при открытии выборки! Продолжить?"), e.Text());
    }
    dbase::TDbfDatabase& db = *FConsole.DtbsCommon;
    try {
        dbase::TDbfTable& target = db.Table(table);
        // Values are assigned by position, source column i to destination field i, so the counts
        // must agree. Names and types are not compared, and a mismatch ends the run without
        // asking.
        if (int(target.Fields().size()) != columns) {
            if (OnMonitor)
                OnMonitor(QStringLiteral("Не соответствие количества полей для базы ") + table + QStringLiteral("!. Возможно отличаются структуры!"));
            return false;
        }
        db.StartTransaction();
        dbase::TDbfTransaction& tr = db.BeginTableTransaction(target);
        // The numbers of the live records are collected first and marked afterwards, so the table
        // is not changed while it is being scanned.
        std::vector<uint32_t> old;
        target.Scan([&](const dbase::TDbfRecord& rec) {
            if (!rec.Deleted())
                old.push_back(rec.RecNo());
            return true;
        });
        for (uint32_t r : old)
            tr.SetDeleted(r, true);
        int done = 0;
        // Each entry pairs a field index with its value. The vector is reused, and every row
        // overwrites all its entries.
        std::vector<std::pair<int, QVariant>> values(static_cast<size_t>(columns));
        for (const TFbRow& row : rows) {
            for (int i = 0; i < columns; ++i) {
                const QVariant& v = row.at(size_t(i));
                values[size_t(i)] = {i, v.isNull() ? uConvertTable::EmptyOf(v) : v};
            }
            tr.Append(values);
            ++done;
            if (OnRow)
                OnRow(table, done);
            if (OnRecords)
                OnRecords(QStringLiteral("[%1]").arg(done));
        }
        // Packing comes after the commit: until then the old records are only marked as deleted,
        // and a rollback can still restore them.
        db.Commit();
        db.PackTable(table);
        return true;
    } catch (const std::exception& e) {
        // A failure can also come before the transaction starts or from packing after the commit,
        // when there may be nothing to roll back.
        if (db.InTransaction())
            db.Rollback();
        return AskToGoOn(QStringLiteral("Невозможно сохранить данные! Продолжить?"), QString::fromUtf8(e.what()));
    }
}

// ---- the window ------------------------------------------------------------------------------

TConvertTableForm::TConvertTableForm(TAppConsoleCustom& console, QWidget* parent) : QDialog(parent), FConsole(console)
{
    setObjectName(QStringLiteral("ConvertTableForm"));
    setWindowTitle(uConvertTable::kCaption);
    auto* source = new QGroupBox(QStringLiteral("Источник"), this);
    source->setObjectName(QStringLiteral("ctRadioGroupDBFormat"));
    ctRadioDbf = new QRadioButton(QStringLiteral("DBF"), source);
    ctRadioDbf->setObjectName(QStringLiteral("ctRadioDbf"));
    ctRadioDbf->setChecked(true);
    ctRadioInterbase = new QRadioButton(QStringLiteral("Interbase"), source);
    ctRadioInterbase->setObjectName(QStringLiteral("ctRadioInterbase"));
    auto* sourceLayout = new QHBoxLayout(source);
    sourceLayout->addWidget(ctRadioDbf);
    sourceLayout->addWidget(ctRadioInterbase);
    ctEditDir = new QLineEdit(this);
    ctEditDir->setObjectName(QStringLiteral("ctEditDir"));
    ctSpeedButtonDir = new QPushButton(QStringLiteral("..."), this);
    ctSpeedButtonDir->setObjectName(QStringLiteral("ctSpeedButtonDir"));
    ctGaugeProcess = new QProgressBar(this);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    ctLabelNameTable = new QLabel(this);
    ctLabelNameTable->setObjectName(QStringLiteral("ctLabelNameTable"));
    ctLabelRecNo = new QLabel(this);
    ctLabelRecNo->setObjectName(QStringLiteral("ctLabelRecNo"));
    ctLabelElapsedTimer = new QLabel(this);
    ctLabelElapsedTimer->setObjectName(QStringLiteral("ctLabelElapsedTimer"));
    ctButtonConvert = new QPushButton(QStringLiteral("Выполнить"), this);
    ctButtonConvert->setObjectName(QStringLiteral("cmdConvertTable"));
    ctButtonClose = new QPushButton(QStringLiteral("Закрыть"), this);
    ctButtonClose->setObjectName(QStringLiteral("cmdClose"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(source, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Каталог"), this), 1, 0);
    grid->addWidget(ctEditDir, 1, 1);
    grid->addWidget(ctSpeedButtonDir, 1, 2);
    grid->addWidget(ctGaugeProcess, 2, 0, 1, 3);
    grid->addWidget(ctLabelNameTable, 3, 0, 1, 3);
    grid->addWidget(ctLabelRecNo, 4, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Прошло времени:"), this), 5, 0);
    grid->addWidget(ctLabelElapsedTimer, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ctButtonConvert);
    buttons->addWidget(ctButtonClose);
    grid->addLayout(buttons, 6, 0, 1, 3);
    ctTimerElapsed = new QTimer(this);
    ctTimerElapsed->setInterval(1000);
    // The elapsed time is added to midnight: 65000 ms shows "00:01:05", and the display starts
    // again from zero after 24 hours. During a run the timer fires only when a callback processes
    // events.
    connect(ctTimerElapsed, &QTimer::timeout, this, [this] {
        ctLabelElapsedTimer->setText(QTime(0, 0).addMSecs(int(FStarted.elapsed())).toString(QStringLiteral("hh:mm:ss")));
    });
    connect(ctSpeedButtonDir, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Каталог"),
                                                              ctEditDir->text().isEmpty() ? QStringLiteral("/") : ctEditDir->text());
        // A cancelled dialog returns an empty text and leaves the typed path alone. The added
        // slash marks the choice as a folder for Run.
        if (!dir.isEmpty())
            ctEditDir->setText(dir + QLatin1Char('/'));
    });
    connect(ctButtonConvert, &QPushButton::clicked, this, &TConvertTableForm::cmdConvertTableExecute);
    connect(ctButtonClose, &QPushButton::clicked, this, &QDialog::reject);
}

TConvertTableForm::~TConvertTableForm() = default;

void TConvertTableForm::cmdConvertTableExecute()
{
    // The converter lives only for this call, and its callbacks capture the window, which must
    // therefore outlive the run.
    TTableConverter converter(FConsole);
    converter.Source = ctRadioInterbase->isChecked() ? TTableConverter::srcInterbase : TTableConverter::srcDbf;
    converter.Path = ctEditDir->text();
    converter.OnTable = [this](const QString& description, int position, int count) {
        // The maximum is set before the value because QProgressBar ignores a value outside its
        // range.
        ctGaugeProcess->setMaximum(count);
        ctGaugeProcess->setValue(position);
        ctLabelNameTable->setText(description);
        QApplication::processEvents();
    };
    converter.OnRecords = [this](const QString& text) {
        ctLabelRecNo->setText(text);
        QApplication::processEvents();
    };
    // The callbacks process events in the middle of the run, so clicks would arrive there: an
    // enabled convert button could start a second run inside the first.
    for (QWidget* w : {static_cast<QWidget*>(ctButtonConvert), static_cast<QWidget*>(ctButtonClose),
                       static_cast<QWidget*>(ctEditDir), static_cast<QWidget*>(ctSpeedButtonDir)})
        w->setEnabled(false);
    FStarted.start();
    ctTimerElapsed->start();
    converter.Run();
    ctTimerElapsed->stop();
    // Enabled again whatever Run returned, so the user can correct the path and start again.
    for (QWidget* w : {static_cast<QWidget*>(ctButtonConvert), static_cast<QWidget*>(ctButtonClose),
                       static_cast<QWidget*>(ctEditDir), static_cast<QWidget*>(ctSpeedButtonDir)})
        w->setEnabled(true);
}
