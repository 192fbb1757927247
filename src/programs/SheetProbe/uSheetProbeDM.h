#pragma once
// The checker's data module: its creation reads the file named by the first argument into a
// workbook and selects the first sheet; the outcome is the program's exit code.

#include <QObject>
#include <QStringList>

class TctDataModuleSheetProbe : public QObject
{
    Q_OBJECT
public:
    enum : int { ExitReadable = 0, ExitNotReadable = 1 };

    // arguments: the command line without the program's own name.
    explicit TctDataModuleSheetProbe(const QStringList& arguments, QObject* parent = nullptr);

    int ExitCode() const { return FExitCode; }
    // Why the file could not be read (empty when it could).
    const QString& Reason() const { return FReason; }

private:
    void DataModuleCreate(const QStringList& arguments);

    int FExitCode = ExitNotReadable;
    QString FReason;
};
