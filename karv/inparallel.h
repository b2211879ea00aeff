#pragma once
// Work on many independent items, cut into small stretches that a few threads take in turn:
// the calling thread and threads of Qt's pool. A thread that runs slowly (its processor busy
// with something else) holds up one small stretch, not a share of the whole, and a helper
// that starts late finds nothing left and leaves: the call returns as soon as every stretch
// is done. The calling thread may first do other work of its own meanwhile. An exception of
// any stretch, or of that work, is thrown again here, once the stretches are done.

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace inparallel {

// The most threads one call uses, the calling one included: beyond these, waking threads
// costs more than it brings.
inline constexpr int MostThreads = 8;

// Calls work(from, to) for stretches of `grain` items (the last one shorter) that together
// cover [0, n) once; none for no items. All on the calling thread when there are fewer than
// two stretches. `meanwhile`, when given, runs on the calling thread first, while the helpers
// begin; it must touch nothing that `work` writes.
inline void forStretches(int n, int grain, const std::function<void(int, int)>& work,
                         const std::function<void()>& meanwhile = {})
{
    n = std::max(n, 0);
    grain = std::max(grain, 1);
    const int stretches = (n + grain - 1) / grain;
    const int threads = std::min({stretches, QThread::idealThreadCount(), MostThreads});
    if (threads <= 1) {
        std::exception_ptr failed;
        if (meanwhile) {
            try {
                meanwhile();
            } catch (...) {
                failed = std::current_exception();
            }
        }
        if (n > 0)
            work(0, n);
        if (failed)
            std::rethrow_exception(failed);
        return;
    }
    // Shared with the helpers, which may outlive the call: one that starts after the last
    // stretch was taken touches only this.
    struct Shared {
        std::atomic<int> next{0};
        QSemaphore done;
        std::mutex failedLock;
        std::exception_ptr failed;
        const std::function<void(int, int)>* work = nullptr;
        int n = 0, grain = 0, stretches = 0;

        void take()
        {
            for (int k = next.fetch_add(1); k < stretches; k = next.fetch_add(1)) {
                try {
                    (*work)(k * grain, std::min(n, (k + 1) * grain));
                } catch (...) {
                    const std::lock_guard<std::mutex> hold(failedLock);
                    if (!failed)
                        failed = std::current_exception();
                }
                done.release();
            }
        }
    };
    const auto shared = std::make_shared<Shared>();
    shared->work = &work;
    shared->n = n;
    shared->grain = grain;
    shared->stretches = stretches;
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int t = 1; t < threads; ++t)
        pool->start(QRunnable::create([shared] { shared->take(); }));
    if (meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(shared->failedLock);
            if (!shared->failed)
                shared->failed = std::current_exception();
        }
    }
    shared->take();
    shared->done.acquire(stretches);
    if (shared->failed)
        std::rethrow_exception(shared->failed);
}

} // namespace inparallel
