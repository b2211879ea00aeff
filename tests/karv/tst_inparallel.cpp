#include "karv/inparallel.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <vector>

class TestInParallel : public QObject {
    Q_OBJECT

private slots:
    void everyItemOnce_data();
    void everyItemOnce();
    void aFailureComesBackAfterTheRest();
    void meanwhileRunsOnTheCallingThread_data();
    void meanwhileRunsOnTheCallingThread();
};

void TestInParallel::everyItemOnce_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("grain");
    QTest::newRow("none") << 0 << 16;
    QTest::newRow("fewer than a stretch") << 5 << 16;
    QTest::newRow("one stretch and one item") << 17 << 16;
    QTest::newRow("the entries of a full karv") << 500 << 16;
    QTest::newRow("stretches of one") << 1000 << 1;
    QTest::newRow("a grain of nothing counts as one") << 40 << 0;
}

void TestInParallel::everyItemOnce()
{
    QFETCH(int, n);
    QFETCH(int, grain);
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(n));
    for (int round = 0; round < 20; ++round) {
        for (auto& s : seen)
            s = 0;
        std::atomic<bool> outside{false};
        inparallel::forStretches(n, grain, [&](int from, int to) {
            if (from < 0 || from >= to || to > n) {
                outside = true;
                return;
            }
            for (int i = from; i < to; ++i)
                ++seen[static_cast<std::size_t>(i)];
        });
        QVERIFY(!outside);
        for (int i = 0; i < n; ++i)
            QCOMPARE(seen[static_cast<std::size_t>(i)].load(), 1);
    }
}

// The call comes back only when every stretch has run, the failing one's exception with it.
void TestInParallel::aFailureComesBackAfterTheRest()
{
    std::atomic<int> items{0};
    bool thrown = false;
    try {
        inparallel::forStretches(400, 8, [&](int from, int to) {
            if (from == 200)
                throw std::runtime_error("stretch 25");
            items += to - from;
        });
    } catch (const std::runtime_error& e) {
        thrown = QByteArray(e.what()) == "stretch 25";
    }
    QVERIFY(thrown);
    QCOMPARE(items.load(), 392);
}

void TestInParallel::meanwhileRunsOnTheCallingThread_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("no items") << 0;
    QTest::newRow("one stretch") << 10;
    QTest::newRow("many stretches") << 500;
}

// The calling thread's own work runs once, there; a failure of it comes back after every
// stretch has run.
void TestInParallel::meanwhileRunsOnTheCallingThread()
{
    QFETCH(int, n);
    const QThread* caller = QThread::currentThread();
    std::atomic<int> items{0};
    int ran = 0;
    bool here = false;
    inparallel::forStretches(n, 16, [&](int from, int to) { items += to - from; }, [&] {
        ++ran;
        here = QThread::currentThread() == caller;
    });
    QCOMPARE(ran, 1);
    QVERIFY(here);
    QCOMPARE(items.load(), n);

    items = 0;
    bool thrown = false;
    try {
        inparallel::forStretches(n, 16, [&](int from, int to) { items += to - from; },
                                 [] { throw std::runtime_error("meanwhile"); });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(items.load(), n);
}

QTEST_APPLESS_MAIN(TestInParallel)
#include "tst_inparallel.moc"
