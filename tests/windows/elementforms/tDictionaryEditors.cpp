// The data dictionary's editors: the template table of each family of table keys that "Заполнить
// структуру" copies from, and the names the editors accept for tables, columns and indexes (those
// that the restructuring can make statements of).

#include "windows/elementforms/uS0001RefForm.h"

#include <gtest/gtest.h>

TEST(DictionaryTemplates, EachFamilyHasItsTemplateTable)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"СПРАВОЧНИК.ДОГОВОРЫ", "СПРАВОЧНИК.ПАРАМЕТРЫ_НАРЯДОВ", 100},
        {"ДОКУМЕНТ.ПРИХОД", "ДОКУМЕНТ.РН_РАСЧЕТ_НАРЯДОВ_03", 300},
        {"ДОК.ТАБЛИЦА.ПРИХОД", "ДОК.ТАБЛИЦА.РН_РАСЧЕТ_НАРЯДОВ_03", 300},
        {"ДОК.ДОП.ПРИХОД", "ДОК.ДОП.РН_РАСЧЕТ_НАРЯДОВ_03", 100},
        {"ДОК.ДОПДОП.ПРИХОД", "ДОК.ДОПДОП.РН_РАСЧЕТ_НАРЯДОВ_05", 300},
        {"ДОК.ДОПДП.ПРИХОД", "ДОК.ДОПДП.РН_РАСЧЕТ_НАРЯДОВ_19", 300},
        {"РАБОЧАЯ.ОБОРОТЫ", "РЕГИСТР.СТВЗ", 200},
        {"РЕГИСТР.ОСТАТКИ", "РЕГИСТР.СТВЗ", 200},
        {"ОТЧЕТ.БАЛАНС", "ОТЧЕТ.ПРОВЕРКА_БК", 100},
        {"ОТЧ.ТАБЛИЦА.БАЛАНС", "ОТЧ.ТАБЛИЦА.ПРОВЕРКА_БК", 100},
        {"ЖУРНАЛ.ОПЕРАЦИИ", "", 0},
        {"справочник.договоры", "", 0},   // compared exactly
    };
    for (const auto& [key, templ, limit] : cases) {
        const auto [found, max] = TS0001RefForm::TemplateOf(QString::fromUtf8(key));
        EXPECT_EQ(found, QString::fromUtf8(templ)) << key;
        EXPECT_EQ(max, limit) << key;
    }
}

TEST(DictionaryNames, OnlyIdentifiersOfAtMost31Characters)
{
    const std::pair<const char*, bool> cases[] = {
        {"SPR9001", true},   {"NOTE_", true},  {"note_", true},          {"A234567890123456789012345678901", true},
        {"A2345678901234567890123456789012", false},                        {"", false},
        {"1NOTE", false},    {"NO TE", false}, {"NO-TE", false},         {"ПОЛЕ", false},
        {"X;DROP", false},   {"\"X\"", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(TS0001RefForm::IsDictionaryName(QString::fromUtf8(name)), ok) << name;
}
