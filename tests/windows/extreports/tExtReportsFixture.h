/*
 * Gives the typed suites a journal window that can compute a report, on whichever storage the base
 * suite provides. JournalFormForm writes the form and its row first and only then creates the
 * journal and the window; a case stands on a row, triggers commands, and judges the result by the
 * workbook file, the boxes asked and the stored rows. R2130RepForm goes a step further and opens a
 * row's own window. ReadBackByTools stands apart and uses a data set only to learn the table's
 * name.
 */
#pragma once
// The journal of reporting forms over the budget fixture: the form 0503_F121 (id 10) with its
// variables and algorithms, its journal row 100 (source "УС"), the template and output folders, and
// the journal window standing by, offscreen.

#include "tVNOFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/firebird/uFbClient.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/extreports/uCustomVNOReportForm.h"
#include "windows/extreports/uExtReportsRegistration.h"
#include "windows/extreports/uJournalForm.h"
#include "windows/extreports/uJournalFormForm.h"
#include "windows/extreports/uR2130RepForm.h"

#include <QAction>
#include <QKeyEvent>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>

namespace tVNO {

// The rows of a table whose integer column `key` equals `value`, read by the independent tools:
// isql-fb from the Firebird database (its attachment let go by the caller), python3-dbfread from the
// dBASE folder. The given columns joined by "|" per row, as the tool prints them; a failure of a
// tool comes back as its message.
inline QStringList ReadBackByTools(TVNODb& db, const QString& tableKey, const QString& key, int value,
                                   const QStringList& columns)
{
    TDnDataSet probe(nullptr, tableKey);
    const QString table = probe.PhysicalTableName();
    QStringList rows;
    if (db.Kind == QLatin1String("INTERBASE")) {
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
        isql.setProcessEnvironment(env);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                               QStringLiteral("-user"), QStringLiteral("DNUSER01"),
                                               db.Dir.path() + QStringLiteral("/v.fdb")});
        if (!isql.waitForStarted(10000))
            return {QStringLiteral("isql-fb is missing")};
        // For columns ID and SUM_, key ID and value 10 the line selects 'R|' || ID || '|' || SUM_
        // where ID = 10. In SQL a NULL column makes the whole joined line NULL, so such a row has
        // no R| and is not returned.
        isql.write(QStringLiteral("SET HEADING OFF;\nSELECT 'R|' || %1 FROM %2 WHERE %3 = %4;\nQUIT;\n")
                       .arg(columns.join(QStringLiteral(" || '|' || ")), table, key)
                       .arg(value)
                       .toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(60000);
        const QString err = QString::fromUtf8(isql.readAllStandardError()).trimmed();
        // Text on the error channel counts as a failure whatever the exit code, and is returned in
        // place of rows.
        if (!err.isEmpty())
            return {err};
        // The R| mark picks the rows out of blank lines and other output; R|10|5 comes back as
        // 10|5.
        for (const QString& line : QString::fromUtf8(isql.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("R|")))
                rows << line.trimmed().mid(2);
        return rows;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes Python print UTF-8 whatever the locale, because the output is decoded as UTF-8 below.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    // The arguments are the file, the key, its value, then the columns. An empty key is compared
    // as 0 and an empty column is printed as 0.
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1], encoding='cp866'):\n"
        "    if int(r[sys.argv[2]] or 0) == int(sys.argv[3]):\n"
        "        print('|'.join(str(r[c] or 0) for c in sys.argv[4:]))\n");
    QString file = db.Dir.path() + QStringLiteral("/dbf/") + table + QStringLiteral(".DBF");
    // File names can be case-sensitive: the table name as given with .DBF is tried first, then the
    // whole name in lower case.
    if (!QFile::exists(file))
        file = db.Dir.path() + QStringLiteral("/dbf/") + table.toLower() + QStringLiteral(".dbf");
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            QStringList{QStringLiteral("-c"), script, file, key, QString::number(value)} + columns);
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        return {QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

template <class TSuite>
class JournalFormForm : public TSuite
{
protected:
    static void SetUpTestSuite()
    {
        TSuite::SetUpTestSuite();
        TTableEditorForm::Register();
        RegisterExternalReporting();
    }
    void SetUp() override
    {
        TSuite::SetUp();
        QString error;
        ASSERT_TRUE(Folders.Install(error)) << error.toStdString();
        this->Db->Host->Config()->FormsOutDir = Output.path() + QLatin1Char('/');
        // Each algorithm names its variable in brackets, so [CASH_E] has to match the name given
        // to Var. _ISIFIN_ marks a form by source of finance, for which budget mode demands a
        // source in the journal row.
        ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(10)},
                                         {"_CODE_", S("0503_F121")},
                                         {"_DESCR_", S("Отчет о финансовых результатах")},
                                         {"_ISIFIN_", S("1")}},
                                        {Var("CASH_E", "Сальдо на конец", "Дебет", Acc201),
                                         Var("EXP", "Оборот", "Дебет", Acc40120),
                                         Var("T_DET", "Оборот", "Дебет", Acc40120,
                                             {{"_IDACCKS_", cds::Value(Acc302)},
                                              {"_NUMSECT_", S("7")},
                                              {"_DETKS_", S("1")},
                                              {"_DETACC_", S("1")}})},
                                        {Alg("R_CASH", "1", "[CASH_E]"), Alg("R_EXP", "2", "[EXP]"),
                                         Alg("R_DET", "3", "[T_DET]")}));
        // The file name has no extension; Workbook(100) adds .VTS to the same name. The source is
        // filled in so that a run passes the check of budget mode.
        ASSERT_TRUE(this->Db->WriteJournalRow(100, 10, {{"_FILENAME_", S("0503_F121_100")}, {"_IFIN_", S("УС")}}));
        Journal = new TJournalForm(nullptr, true, false);
        ASSERT_TRUE(Journal->Loaded);
        Window = new TJournalFormForm(Journal, Journal->Title, 0, Journal->Code, Journal->Code);
        ASSERT_TRUE(Window->GridDataSet);
        Window->resize(900, 400);
    }
    void TearDown() override
    {
        // Gathered first as guarded pointers: if deleting one window takes another with it, that
        // pointer turns null and its delete does nothing.
        QList<QPointer<QWidget>> editors;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TTableEditorForm*>(w) || qobject_cast<TCustomVNOReportForm*>(w))
                editors << w;
        for (const QPointer<QWidget>& w : editors)
            delete w.data();
        delete Window.data();
        // The budget option is written to the stored settings, so it is turned off before the base
        // suite clears up.
        SetBudget(false);
        TSuite::TearDown();
    }
    void SetBudget(bool on)
    {
        TDnDataSet options(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
        // Without an options row this returns quietly and the mode stays as it was.
        if (!options.IsReady || !options.Open() || options.ctClientDataSet1->IsEmpty())
            return;
        options.Edit();
        options.SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        options.Post();
        options.ApplyUpdates(false);
        this->Db->Host->Reload();
    }
    void StandOn(int id)
    {
        // A failed locate returns from this helper only; the case runs on with the failure
        // recorded.
        ASSERT_TRUE(Window->GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id))));
        Window->ctDBGrid->SyncFromDataSet();
    }
    // Fits rows of form 0503_F121 only: row 100 gives 0503_F121_100.VTS.
    QString Workbook(int id) const { return Output.filePath(QStringLiteral("0503_F121_%1.VTS").arg(id)); }
    void WriteOldWorkbook()
    {
        QFile old(Workbook(100));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Not a real workbook but a known text: while Saved() still gives it, no run has replaced
        // the file.
        old.write("earlier");
    }
    QByteArray Saved() const
    {
        QFile f(Workbook(100));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The boxes shown, "caption: text" a line each.
    std::string AskedTexts() const
    {
        QStringList texts;
        for (const auto& a : this->Boxes.Asked())
            texts << a.Caption + QStringLiteral(": ") + a.Text;
        return texts.join(QLatin1Char('\n')).toStdString();
    }
    TVNOFolders Folders;
    // Short names for members of Folders, declared after it because they are bound to it.
    QTemporaryDir& Forms = Folders.Forms;
    QTemporaryDir& Output = Folders.Output;
    TJournalForm* Journal = nullptr;
    QPointer<TJournalFormForm> Window;
};

// The same with the window of a journal row opened by "Изменить".
template <class TSuite>
class R2130RepForm : public JournalFormForm<TSuite>
{
protected:
    // "Изменить" on a row of the journal; the window it opened.
    TR2130RepForm* OpenRow(int id)
    {
        // Refreshed first, so that rows the case has written since the window opened can be found.
        this->Window->cmdRefresh->trigger();
        this->StandOn(id);
        this->Window->template findChild<QAction*>(QStringLiteral("cmdEdit"))->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TR2130RepForm*>(w); form && form->RowId() == id)
                return form;
        return nullptr;
    }
    QString Stored(int id, const char* column)
    {
        // Rows gives lines such as ID=100 ISOUT=1, and the result keeps the column's name, here
        // ISOUT=1. The space ending the prefix keeps row 10 from matching ID=100.
        const QString prefix = QStringLiteral("ID=%1 ").arg(id);
        for (const QString& row : this->Db->Rows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), {"ID", column}))
            if (row.startsWith(prefix))
                return row.mid(prefix.size());
        return QStringLiteral("<no row>");
    }
    // Types text as the keyboard would, a key event per character.
    static void Type(QWidget* w, const QString& text)
    {
        for (const QChar c : text) {
            // The event carries the character as text with key code 0, and it is handled before
            // sendEvent returns; no release follows.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    static QAction* Action(QWidget* w, const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
};
}  // namespace tVNO
