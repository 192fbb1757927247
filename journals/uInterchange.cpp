/*
 * Connects callers of document exchange, external reporting and its check form with handlers
 * installed at run time. Each class keeps one handler in a static variable behind Route(), shared
 * by all its objects. A caller gets the handler's result, or a "not available" message and false
 * while none is installed.
 */
#include "journals/uInterchange.h"

#include "shell/mainwindow/uMDIFormFactory.h"

TLoadDocument::TLoadDocument(QObject* owner) : QObject(owner) {}

TLoadDocument::TRoute& TLoadDocument::Route()
{
    // Returned by reference, so assigning to Route() installs the handler; it is created empty on
    // the first call.
    static TRoute route;
    return route;
}

bool TLoadDocument::LoadFromFile(const QString& fileName, const QString& kind)
{
    if (!Route()) {
        ShowObjectNotAvailable(QStringLiteral("Загрузка документов обмена"));
        // Cancelled lets the caller tell a load that did not start from the plain false a handler
        // may return.
        Cancelled = true;
        return false;
    }
    return Route()(*this, fileName, kind);
}

TUpLoadDocument::TUpLoadDocument(QObject* owner) : QObject(owner) {}

TUpLoadDocument::TRoute& TUpLoadDocument::Route()
{
    static TRoute route;
    return route;
}

bool TUpLoadDocument::Upload(TDocument* document)
{
    if (!Route()) {
        ShowObjectNotAvailable(QStringLiteral("Выгрузка документов обмена"));
        Cancelled = true;
        return false;
    }
    return Route()(*this, document);
}

TVNOReport::TVNOReport(QObject* owner, int journalRowId, int formId, const QString& reportName, const QString& tableKey)
    : QObject(owner), JournalRowId(journalRowId), FormId(formId), ReportName(reportName), TableKey(tableKey)
{
}

TVNOReport::TRoute& TVNOReport::Route()
{
    static TRoute route;
    return route;
}

bool TVNOReport::ShowForm(int mode)
{
    if (!Route()) {
        ShowObjectNotAvailable(QStringLiteral("Внешняя отчетность"));
        return false;
    }
    return Route()(*this, mode);
}

TVNOCheckForm::TRoute& TVNOCheckForm::Route()
{
    static TRoute route;
    return route;
}

bool TVNOCheckForm::Open(const QString& caption, int counterpartyId)
{
    if (!Route()) {
        ShowObjectNotAvailable(caption);
        return false;
    }
    return Route()(caption, counterpartyId);
}
