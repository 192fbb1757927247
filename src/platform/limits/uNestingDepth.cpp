/*
 * Keeps the refusal's wording in one place, its number taken from MaxLevels.
 */
#include "platform/limits/uNestingDepth.h"

namespace limits {

QString TNestingDepth::TooDeepText(const QString& what)
{
    return QStringLiteral("%1 слишком глубоко вложено (более %2 уровней)").arg(what).arg(MaxLevels);
}

} // namespace limits
