#pragma once
// The table converter ("Конвертер форматов таблиц"): copies every data table of the dictionary
// from a database of the other storage kind into the open configuration — a folder of dBASE
// tables into a Firebird configuration, or a Firebird database into a dBASE configuration. Each
// destination table is emptied and filled inside one transaction, so a failure (or a run that is
// killed) leaves that table as it was; values are bound as parameters.

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class TAppConsoleCustom;
class TFbDatabase;
namespace dbase { class TDbfDatabase; }

class TTableConverter
{
public:
    enum TSource : int { srcDbf = 0, srcInterbase = 1 };

    explicit TTableConverter(TAppConsoleCustom& console);
    ~TTableConverter();

    TSource Source = srcDbf;
    QString Path;   // the source folder, or the source database (a folder gets "CDebeton.GDB")

    // Progress: the table in work (description, position, count), the record progress text.
    std::function<void(const QString& description, int position, int count)> OnTable;
    std::function<void(const QString& text)> OnRecords;
    // Each row copied (tests stop the process there).
    std::function<void(const QString& table, int row)> OnRow;
    // Lines for the main window's message list.
    std::function<void(const QString& line)> OnMonitor;

    // The whole run; false when it stopped before the end (after its message).
    bool Run();
    bool ConnectSource();
    // Copies one table; false stops the whole run.
    bool ConvertTable(const QString& table);
    // The tables of the run: the dictionary's data tables (codes), in its order.
    QStringList Tables(QStringList* descriptions = nullptr) const;

    // The source database name of a typed path.
    static QString SourceDatabaseName(const QString& path);

private:
    TAppConsoleCustom& FConsole;
    std::unique_ptr<dbase::TDbfDatabase> FDbfSource;
    std::unique_ptr<TFbDatabase> FFbSource;

    bool ConvertIntoFirebird(const QString& table);
    bool ConvertIntoDbf(const QString& table);
    bool AskToGoOn(const QString& text, const QString& error) const;
};

class TConvertTableForm : public QDialog
{
    Q_OBJECT
public:
    explicit TConvertTableForm(TAppConsoleCustom& console, QWidget* parent = nullptr);
    ~TConvertTableForm() override;

    QRadioButton* ctRadioDbf = nullptr;
    QRadioButton* ctRadioInterbase = nullptr;
    QLineEdit* ctEditDir = nullptr;
    QPushButton* ctSpeedButtonDir = nullptr;
    QProgressBar* ctGaugeProcess = nullptr;
    QLabel* ctLabelNameTable = nullptr;
    QLabel* ctLabelRecNo = nullptr;
    QLabel* ctLabelElapsedTimer = nullptr;
    QPushButton* ctButtonConvert = nullptr;
    QPushButton* ctButtonClose = nullptr;

    void cmdConvertTableExecute();

private:
    TAppConsoleCustom& FConsole;
    QTimer* ctTimerElapsed = nullptr;
    QElapsedTimer FStarted;
};
