// The throttled event pump of long steps.
#include "core/util/uEventPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

namespace uEventPumpTest {

class TCounter : public QObject
{
public:
    int Events = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            ++Events;
            return true;
        }
        return QObject::event(e);
    }
};

TEST(EventPump, PumpsTheFirstTimeAndThenOnlyWhenTheIntervalHasPassed)
{
    TCounter counter;
    // An interval no test run reaches: after the first pump the events wait.
    TEventPump slow(3600 * 1000);
    EXPECT_TRUE(slow.Due());
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    slow();
    EXPECT_EQ(counter.Events, 1);
    EXPECT_FALSE(slow.Due());
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    slow();
    EXPECT_EQ(counter.Events, 1);
    // A pump without an interval gives the waiting events at every call.
    TEventPump every(0);
    every();
    EXPECT_EQ(counter.Events, 2);
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    EXPECT_TRUE(every.Due());
    every();
    EXPECT_EQ(counter.Events, 3);
}

}  // namespace uEventPumpTest
