#pragma once
// What the user is told when a database cannot be opened or created: a caption that names what
// failed, a Russian explanation of what it means and what to do, and then the engine's own text
// for whoever supports the installation.

#include <QString>

class EFirebirdError;

namespace uDbFailureMessages {

enum class TOperation { Connect, Create };

QString Caption(TOperation operation);
// The explanation and the advice for the database of that name (the engine's text not included).
QString Explanation(const EFirebirdError& error, const QString& dbName, TOperation operation);
// The whole text of the message: the Part's first line, the explanation and the engine's text.
QString Text(const EFirebirdError& error, const QString& dbName, TOperation operation);
// Shows the message with the error icon.
void Show(const EFirebirdError& error, const QString& dbName, TOperation operation);

}  // namespace uDbFailureMessages
