/*
 * Turns a failed connection to a Firebird database, or a failed creation of one, into a message
 * the user can act on. The failure kind carried by the error selects an explanation, and the
 * operation adjusts the wording where the two cases differ. Text puts a heading before that
 * explanation and the server's own message after it, and Show displays the whole in an error box.
 * Nothing is stored between calls.
 */
#include "shell/console/uDbFailureMessages.h"

#include "core/util/uMessageBox.h"
#include "platform/firebird/uFbClient.h"

namespace uDbFailureMessages {

namespace {

// Wraps the name in angle quotation marks, given as escapes so that they don't depend on the
// source file's encoding.
QString Quoted(const QString& name)
{
    return QStringLiteral("\u00AB") + name + QStringLiteral("\u00BB");
}

}  // namespace

QString Caption(TOperation operation)
{
    return operation == TOperation::Create ? QStringLiteral("Не удалось создать базу данных")
                                           : QStringLiteral("Не удалось подключиться к базе данных");
}

// Picks the advice by failure kind and puts the quoted database name into it. The result is only
// the middle part of the message: the general texts at the end refer to an error text below, which
// Text appends.
QString Explanation(const EFirebirdError& error, const QString& dbName, TOperation operation)
{
    const QString db = Quoted(dbName);
    using F = EFirebirdError::TConnectFailure;
    // There is no default branch, so a failure kind without a case of its own also ends in the
    // general text after the switch.
    switch (error.ConnectFailure()) {
    case F::FileInUse:
        return QStringLiteral("База данных %1 уже открыта другой программой на этом компьютере. Без сервера Firebird с базой "
                              "может работать только одна программа: закройте другую копию программы (или программу, "
                              "которая открыла базу) и запустите программу снова. Для работы нескольких пользователей "
                              "с одной базой установите сервер Firebird и укажите в конфигурации имя сервера.")
            .arg(db);
    // Here and in the next case the name is presented as that of a server's database, since both
    // failures come from talking to a server.
    case F::ServerUnreachable:
        return QStringLiteral("Сервер базы данных %1 недоступен. Проверьте, что компьютер-сервер включен и доступен по сети, "
                              "что на нем запущен сервер Firebird, а имя сервера и порт в настройках конфигурации "
                              "(CFGDBCommon) указаны верно.")
            .arg(db);
    case F::LoginRejected:
        return QStringLiteral("Сервер базы данных %1 не принял имя пользователя или пароль базы данных. Проверьте значения "
                              "CFGDBUser и CFGDBPassword в настройках конфигурации (или переменные окружения DN_DB_USER "
                              "и DN_DB_PASSWORD) и учетную запись на сервере.")
            .arg(db);
    case F::AccessDenied:
        return QStringLiteral("Нет прав на доступ к базе данных %1. Дайте пользователю, от имени которого работает программа "
                              "(или сервер Firebird), права на чтение и запись файла базы данных и его каталога.")
            .arg(db);
    case F::FileExists:
        return QStringLiteral("Файл базы данных %1 уже существует. Новая база данных не создана: чтобы работать с существующей "
                              "базой, запустите программу без слова CREATEDB; чтобы заменить ее новой, используйте слово "
                              "REPLACEDB (все данные прежней базы будут удалены).")
            .arg(db);
    // The same failure means different things: when creating, the folder for the new file is
    // absent; when connecting, the database file itself is. The advice differs accordingly, and
    // CREATEDB is suggested only for connecting.
    case F::FileMissing:
        if (operation == TOperation::Create)
            return QStringLiteral("Каталог для базы данных %1 не существует. Создайте его или укажите в настройках "
                                  "конфигурации (CFGDBCommon) существующий каталог.")
                .arg(db);
        return QStringLiteral("Файл базы данных %1 не найден. Проверьте путь к базе данных в настройках конфигурации "
                              "(CFGDBCommon) или, чтобы создать новую пустую базу, запустите программу со словом CREATEDB.")
            .arg(db);
    // Nothing specific can be advised here, so control leaves the switch for the general text,
    // which sends the user to the administrator.
    case F::Other:
        break;
    }
    return operation == TOperation::Create
               ? QStringLiteral("База данных %1 не создана. Сообщите текст ошибки, приведенный ниже, администратору.").arg(db)
               : QStringLiteral("Не удалось открыть базу данных %1. Сообщите текст ошибки, приведенный ниже, администратору.")
                     .arg(db);
}

// The server's message is joined on after the placeholders have been filled, so a percent sequence
// inside it, such as %1, is shown as it stands. The blank line separates the advice from the
// technical text.
QString Text(const EFirebirdError& error, const QString& dbName, TOperation operation)
{
    const QString first = operation == TOperation::Create ? QStringLiteral("Ошибка при создании базы данных\r\n")
                                                          : QStringLiteral("Ошибка при подключении к базе данных\r\n");
    return first + Explanation(error, dbName, operation) + QStringLiteral("\r\n\r\nСообщение сервера базы данных:\r\n")
           + error.Text();
}

// The same operation goes to both the text and the caption, so the box title and the heading
// inside it agree.
void Show(const EFirebirdError& error, const QString& dbName, TOperation operation)
{
    ShowMessageBox(Text(error, dbName, operation), Caption(operation), MB_ICONERROR);
}

}  // namespace uDbFailureMessages
