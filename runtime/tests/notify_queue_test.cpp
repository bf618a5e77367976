// The notification queue: posts from another thread wake a poll loop on the main thread, the
// safe queue waits for a dispatching wait, blocking posts return once their callback ran, and
// finalising cancels what is left.
#include "runtime/notify_queue.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Log {
    std::vector<int> ran;
    std::vector<int> cancelled;
};

struct Item {
    Log* log;
    int number;
};

void Record(void* context, bool cancelled) {
    auto* item = static_cast<Item*>(context);
    (cancelled ? item->log->cancelled : item->log->ran).push_back(item->number);
}

// Waits on the queue's descriptor as the main loop does; false on a time-out.
bool WaitForPost(XoNotificationQueue& queue, int milliseconds) {
    struct pollfd wait = {queue.waitDescriptor(), POLLIN, 0};
    return poll(&wait, 1, milliseconds) == 1;
}

TEST(NotificationQueue, APostFromAnotherThreadWakesThePollLoop) {
    XoNotificationQueue queue;
    ASSERT_TRUE(queue.initialize());
    Log log;
    Item items[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
    EXPECT_FALSE(WaitForPost(queue, 0));
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (Item& item : items)
            EXPECT_TRUE(queue.push(Record, &item, false, false, false));
    });
    // A loop that would sleep for a minute is woken by the posts.
    auto started = std::chrono::steady_clock::now();
    while (log.ran.size() < 3) {
        ASSERT_TRUE(WaitForPost(queue, 60000));
        queue.dispatch(false);
    }
    poster.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(log.ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.hasPending());
    // Dispatching reset the event: nothing is left to wake a wait.
    EXPECT_FALSE(WaitForPost(queue, 0));
}

TEST(NotificationQueue, SafePostsWaitForADispatchingWait) {
    XoNotificationQueue queue;
    ASSERT_TRUE(queue.initialize());
    Log log;
    Item normal = {&log, 1};
    Item safe = {&log, 2};
    std::thread poster([&] {
        EXPECT_TRUE(queue.push(Record, &safe, false, true, false));
        EXPECT_TRUE(queue.push(Record, &normal, false, false, false));
    });
    poster.join();
    EXPECT_TRUE(queue.dispatch(false));
    EXPECT_EQ(log.ran, (std::vector<int>{1}));
    EXPECT_TRUE(queue.hasPending());
    EXPECT_TRUE(queue.dispatch(true));
    EXPECT_EQ(log.ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(queue.dispatch(true));
}

TEST(NotificationQueue, BlockingPostsFromTheMainThreadAreNotQueued) {
    XoNotificationQueue queue;
    ASSERT_TRUE(queue.initialize());
    Log log;
    Item item = {&log, 5};
    EXPECT_TRUE(queue.push(Record, &item, true, false, false));
    EXPECT_EQ(log.ran, (std::vector<int>{5}));
    EXPECT_FALSE(queue.push(Record, &item, true, true, false));
    EXPECT_EQ(log.ran.size(), 1u);
    EXPECT_FALSE(queue.hasPending());
}

TEST(NotificationQueue, ABlockingPosterReturnsAfterItsCallbackRan) {
    XoNotificationQueue queue;
    ASSERT_TRUE(queue.initialize());
    Log log;
    Item items[2] = {{&log, 1}, {&log, 2}};
    std::atomic<int> returned{0};
    std::thread poster([&] {
        for (Item& item : items) {
            EXPECT_TRUE(queue.push(Record, &item, true, false, false));
            returned++;
        }
    });
    while (returned.load() < 2) {
        if (WaitForPost(queue, 100)) queue.dispatch(false);
    }
    poster.join();
    EXPECT_EQ(log.ran, (std::vector<int>{1, 2}));
}

TEST(NotificationQueue, FinalisingCancelsQueuedPostsAndReleasesBlockedPosters) {
    XoNotificationQueue queue;
    ASSERT_TRUE(queue.initialize());
    Log log;
    Item told = {&log, 1};
    Item untold = {&log, 2};
    Item blocked = {&log, 3};
    std::atomic<bool> back{false};
    std::thread waiter([&] {
        EXPECT_TRUE(queue.push(Record, &blocked, true, true, true));
        back = true;
    });
    while (!queue.hasPending())
        std::this_thread::yield();
    EXPECT_TRUE(queue.push(Record, &told, false, false, true));
    EXPECT_TRUE(queue.push(Record, &untold, false, true, false));
    queue.finalize();
    waiter.join();
    EXPECT_TRUE(back);
    EXPECT_TRUE(log.ran.empty());
    // The normal queue drains first; a post without the argument flag is dropped uncalled.
    EXPECT_EQ(log.cancelled, (std::vector<int>{1, 3}));
    Item late = {&log, 4};
    std::thread after([&] { EXPECT_FALSE(queue.push(Record, &late, false, false, false)); });
    after.join();
}

} // namespace
