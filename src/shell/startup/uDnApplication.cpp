/*
 * Catches whatever an event handler throws, before it can unwind into Qt's event loop, and turns
 * it into one log entry and message. notify passes the current exception to HandleException, which
 * rethrows it to sort it by type, gathers class name, address and text, and hands these to
 * TErrorLog. EAbort stops there, unlogged.
 */
#include "shell/startup/uDnApplication.h"

#include "core/util/uExceptions.h"
#include "platform/firebird/uFbClient.h"
#include "shell/startup/uErrorLog.h"

#include <cxxabi.h>

#include <QFileInfo>
#include <cstdlib>
#include <typeinfo>

namespace uDnApplication {

QString ClassNameOf(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && name ? name : type.name());
    // __cxa_demangle returns a malloc buffer, or null on failure, which free accepts; result has
    // already copied the characters.
    std::free(name);
    return result;
}

}  // namespace uDnApplication

TDnApplication::TDnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TDnApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

// error must hold an exception, since rethrowing a null pointer is undefined.
bool TDnApplication::HandleException(std::exception_ptr error)
{
    uErrorLog::TErrorInfo info;
    info.Module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return false;
    } catch (const EDnError& e) {
        info.ClassName = uDnApplication::ClassNameOf(typeid(e));
        info.Address = reinterpret_cast<quintptr>(&e);
        text = e.Message();
    } catch (const EFirebirdError& e) {
        info.ClassName = uDnApplication::ClassNameOf(typeid(e));
        info.Address = reinterpret_cast<quintptr>(&e);
        text = e.Text();
    } catch (const std::exception& e) {
        info.ClassName = uDnApplication::ClassNameOf(typeid(e));
        info.Address = reinterpret_cast<quintptr>(&e);
        text = QString::fromUtf8(e.what());
    } catch (...) {
        // Nothing can be read from an object of unknown type, so Address stays 0 and is logged as
        // 00000000.
        info.ClassName = QStringLiteral("Exception");
        text = QStringLiteral("Неизвестная ошибка");
    }
    TErrorLog::Instance().WriteErrorLog(text, true, info);
    return true;
}
