#pragma once
// TFormReportFactory: turns the handler key of a report ("etREPH" + four-digit code + "RepForm")
// into its parameter form and creates it. The table of handler keys and form classes is fixed
// here; the report subsystems register the creator of each of their form classes when the program
// loads. A listed key whose form is not registered yet is reported as not installed (like the
// runner's other objects) and creates nothing; a key outside the table is a configuration error:
// an assertion failure whose message is shown and passed on.

#include "shell/mainwindow/uMDIFormFactory.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDNReportCustom;

class TFormReportFactory
{
public:
    // The handler keys of the table, in order.
    static const QStringList& HandlerKeys();
    // The form class of a handler key ("TR2001RepForm", ...); empty for a key outside the table
    // (compared exactly, case-sensitively).
    static QString ClassOfKey(const QString& key);

    // Registers (or, with an empty creator, removes) the creator of a form class; returns the
    // previous one.
    TMDIFormCreator Register(const QString& className, TMDIFormCreator creator);
    bool IsRegistered(const QString& className) const;

    // Creates the form of the key with the report as its owner aggregate, the report's window
    // name, the icon and the caption; none when the form is not installed.
    QWidget* CreateReportForm(const QString& key, TDNReportCustom* report, int imageIndex, const QString& caption);

    // The form of a report whose own form class is not installed, when the report can be built
    // without it (none: the report is not available).
    std::function<TMDIFormCreator(TDNReportCustom* report)> FallbackCreator;

    TFormReportFactory();

private:
    TFormFactoryTable<TMDIFormCreator> FTable;
};

// The one factory of the program.
TFormReportFactory& FormReportFactory();

// Registers a report form class of a subsystem: its creator makes the form over the report and
// shows it (TForm derives from the report form base, whose ShowForm it uses).
template <typename TForm>
void RegisterReportFormClass(const char* className)
{
    FormReportFactory().Register(QString::fromLatin1(className), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TForm(p);
        TForm::ShowForm(form);
        return form;
    });
}
