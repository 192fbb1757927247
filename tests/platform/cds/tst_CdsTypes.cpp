#include "platform/cds/uCdsTypes.h"
#include "platform/cds/uCdsProvider.h"
#include "platform/cds/uCdsCondition.h"
#include "platform/cds/uCdsFile.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uCdsTableModel.h"

#include <gtest/gtest.h>

using namespace cds;

TEST(CdsValue, TextForms) {
    struct Case { Value v; const char *text; };
    const Case cases[] = {
        {Value(), ""},
        {Value(true), "1"},
        {Value(false), "0"},
        {Value(42), "42"},
        {Value(-7LL), "-7"},
        {Value(0.1), "0.1"},
        {Value(1000000.0), "1000000"},
        {Value(-2.5), "-2.5"},
        {Value(QDate(2008, 1, 31)), "31.01.2008"},
        {Value(QDateTime(QDate(2008, 1, 31), QTime(13, 5, 9))), "31.01.2008 13:05:09"},
        {Value("Ёлка"), "Ёлка"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.v.toString(), QString::fromUtf8(c.text));
}
