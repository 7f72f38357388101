/*
 * Exercises a notification center in which posting calls the matching handlers directly, on the
 * posting thread, before the post returns. A handler can therefore answer by writing into the
 * dictionary that came with the notification, and the poster reads the answer afterwards.
 * Observations end in two ways, by removing an owner's observers or by letting go of a token, and
 * the tests cover both outside a post, during one and against posts from other threads. Where
 * workers take part, a condition lock tells the main thread when their results may be read.
 */
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ConditionLock.h"
#include "foundation/Thread.h"

namespace fnd {
namespace {

// Bound for every wait on another thread in these tests.
constexpr double kPostWaitBound = 20.0;

TEST(NotificationCenter, WorkerPostReachesSenderFilteredObserverOnItsThreadAndSeesTheAnswer) {
  NotificationCenter center;
  int scanner = 0, other = 0;
  struct Seen {
    std::thread::id thread;
    int calls = 0;
  };
  // Held by shared pointer and captured by value, so the handler on the worker writes to an object
  // whose life does not hang on this stack frame.
  auto seen = std::make_shared<Seen>();
  auto token = center.observe("SM_IMAGEINFO", &scanner, [seen](const Notification& n) {
    seen->thread = std::this_thread::get_id();
    ++seen->calls;
    n.info()->set("ReturnValue", 7);
  });

  struct Shared {
    ConditionLock done{0};
    std::thread::id worker;
    SharedDictionary answered, ignored;
  };
  auto shared = std::make_shared<Shared>();
  Thread::detach([shared, &center, &scanner, &other] {
    // Taken first because the worker ends with unlockWithCondition, which hands the finished
    // results over together with condition 1.
    shared->done.lock();
    shared->worker = std::this_thread::get_id();
    shared->answered = makeShared();
    center.post("SM_IMAGEINFO", &scanner, shared->answered);
    // A fresh dictionary, so an answer in it could only come from a wrong delivery to the other
    // sender.
    shared->ignored = makeShared();
    center.post("SM_IMAGEINFO", &other, shared->ignored);
    center.post("SM_OTHER", &scanner, nullptr);
    shared->done.unlockWithCondition(1);
  });
  // The plain fields of both structs are read only after this wait, which orders the worker's
  // writes before the checks below.
  ASSERT_TRUE(shared->done.lockWhenCondition(1, kPostWaitBound));
  shared->done.unlock();

  EXPECT_EQ(seen->calls, 1);
  EXPECT_EQ(seen->thread, shared->worker);
  EXPECT_NE(seen->thread, std::this_thread::get_id());
  EXPECT_EQ(shared->answered->intValue("ReturnValue"), 7);
  EXPECT_FALSE(shared->ignored->contains("ReturnValue"));
}

TEST(NotificationCenter, FiltersByNameAndSender) {
  int a = 0, b = 0;
  struct Case {
    const char* observedName;
    const void* observedSender;
    const char* postedName;
    const void* postedSender;
    bool delivered;
  };
  // An empty observed name accepts every name and a null observed sender accepts every sender, a
  // null one included. The reverse does not hold: a post with a null sender misses an observer
  // that asked for &a.
  const Case cases[] = {
      {"N", nullptr, "N", &a, true},   {"N", nullptr, "N", nullptr, true}, {"N", nullptr, "M", &a, false},
      {"N", &a, "N", &a, true},        {"N", &a, "N", &b, false},          {"N", &a, "N", nullptr, false},
      {"", &a, "anything", &a, true},  {"", &a, "N", &b, false},           {"", nullptr, "X", &b, true},
  };
  for (const auto& c : cases) {
    NotificationCenter center;
    int calls = 0;
    auto token = center.observe(c.observedName, c.observedSender, [&](const Notification&) { ++calls; });
    center.post(c.postedName, c.postedSender);
    EXPECT_EQ(calls, c.delivered ? 1 : 0) << "observed '" << c.observedName << "' posted '" << c.postedName << "'";
  }
}

// A nested post runs to its end inside the outer handler, so "inner" is logged between
// "first:outer" and "second". It passes on the same dictionary, which is how depth 2 shows up in
// the outer poster's info. The address of log serves only as the owner key, and one removal by it
// ends all three observations.
TEST(NotificationCenter, ObserversRunInOrderAndMayPostAgain) {
  NotificationCenter center;
  std::vector<std::string> log;
  center.addObserver(&log, "outer", nullptr, [&](const Notification& n) {
    log.push_back("first:" + n.name);
    center.post("inner", nullptr, n.userInfo);
  });
  center.addObserver(&log, "inner", nullptr, [&](const Notification& n) {
    log.push_back("inner");
    n.info()->set("depth", 2);
  });
  center.addObserver(&log, "outer", nullptr, [&](const Notification&) { log.push_back("second"); });
  auto info = makeShared();
  center.post("outer", nullptr, info);
  EXPECT_EQ(log, (std::vector<std::string>{"first:outer", "inner", "second"}));
  EXPECT_EQ(info->intValue("depth"), 2);
  center.removeObserver(&log);
  EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenter, ChangesDuringAPostApplyFromTheNextPost) {
  NotificationCenter center;
  int owner1 = 0, owner2 = 0;
  std::vector<std::string> log;
  // Declared before the handlers that capture them by reference, and after the center, so they are
  // destroyed before it.
  NotificationCenter::Token self, added;
  center.addObserver(&owner1, "N", nullptr, [&](const Notification&) {
    log.push_back("remover");
    center.removeObserver(&owner2);  // later in the list: must not be called any more
    // The test for an empty token keeps the second post from registering another observer.
    if (!added) added = center.observe("N", nullptr, [&](const Notification&) { log.push_back("added"); });
  });
  center.addObserver(&owner2, "N", nullptr, [&](const Notification&) { log.push_back("removed"); });
  self = center.observe("N", nullptr, [&](const Notification&) {
    log.push_back("self");
    self.reset();  // an observer may end its own observation while it runs
  });

  center.post("N");
  EXPECT_EQ(log, (std::vector<std::string>{"remover", "self"}));
  log.clear();
  // The first post left the remover and the newly added observer, so just these two run, in order
  // of registration.
  center.post("N");
  EXPECT_EQ(log, (std::vector<std::string>{"remover", "added"}));
  center.removeObserver(&owner1);
  added.reset();
  EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenter, OwnerRemovalAndTokens) {
  NotificationCenter center;
  int owner = 0, keeper = 0, sender = 0;
  int calls = 0;
  center.addObserver(&owner, "A", nullptr, [&](const Notification&) { ++calls; });
  center.addObserver(&owner, "B", &sender, [&](const Notification&) { ++calls; });
  center.addObserver(&owner, "B", nullptr, [&](const Notification&) { ++calls; });
  // Counts in hundreds, so the total shows whose handler ran: 1 from the owner's unfiltered "B",
  // then 100 from this one after the owner is gone, making 101.
  center.addObserver(&keeper, "A", nullptr, [&](const Notification&) { calls += 100; });

  center.removeObserver(&owner, "B", &sender);  // only the sender-filtered one
  center.post("B", &sender);
  EXPECT_EQ(calls, 1);
  center.removeObserver(&owner);
  center.post("A");
  center.post("B");
  EXPECT_EQ(calls, 101);

  calls = 0;
  {
    auto token = center.observe("T", nullptr, [&](const Notification&) { ++calls; });
    // Moving hands the observation over: the source turns empty, and the observation lasts until
    // moved leaves the block.
    NotificationCenter::Token moved = std::move(token);
    center.post("T");
    EXPECT_FALSE(token);
    EXPECT_TRUE(moved);
  }
  center.post("T");
  EXPECT_EQ(calls, 1);
  // The one left is the keeper's.
  EXPECT_EQ(center.observerCount(), 1u);
}

// Workers post all the time while the main thread adds observers and destroys their owners.
// Every delivered notification must be whole, and no handler may run on a destroyed owner
// (the sanitizer builds check the latter).
TEST(NotificationCenter, ConcurrentPostsWhileObserversComeAndGo) {
  NotificationCenter center;
  int sender = 0;
  struct Shared {
    std::atomic<bool> quit{false};
    std::atomic<int> posts{0};
    ConditionLock finished{0};
  };
  auto shared = std::make_shared<Shared>();
  constexpr int kWorkers = 3;
  for (int w = 0; w < kWorkers; ++w) {
    Thread::detach([shared, &center, &sender] {
      long long n = 0;
      while (!shared->quit) {
        auto info = makeShared();
        // Both entries get the same number, so a handler that finds them different has seen a
        // notification that was not whole.
        info->set("a", n);
        info->set("b", n);
        center.post("tick", &sender, info);
        ++n;
        ++shared->posts;
      }
      // Locking before reading the condition makes the increase one step, so three workers take it
      // from 0 to 3, the value the main thread waits for.
      shared->finished.lock();
      shared->finished.unlockWithCondition(shared->finished.condition() + 1);
    });
  }

  struct Owner {
    std::atomic<int> received{0};
    std::atomic<int> torn{0};
  };
  std::atomic<int> total{0};
  for (int round = 0; round < 300; ++round) {
    auto owner = std::make_unique<Owner>();
    Owner* raw = owner.get();
    center.addObserver(raw, "tick", &sender, [raw, &total](const Notification& n) {
      if (n.info()->integer("a") != n.info()->integer("b")) ++raw->torn;
      ++raw->received;
      ++total;
    });
    // Remove it while posts reach it (bounded: a worker that never posts fails below).
    const double until = Date::now().seconds + kPostWaitBound;
    while (raw->received == 0 && Date::now().seconds < until) std::this_thread::yield();
    // Must not return while a handler for this owner still runs, since the owner is freed right
    // after.
    center.removeObserver(raw);
    EXPECT_EQ(owner->torn, 0);
    owner.reset();  // a handler still running on a worker would now touch freed memory
  }
  shared->quit = true;
  // The workers use center and sender by reference, so all of them have to be done before these
  // locals go away.
  ASSERT_TRUE(shared->finished.lockWhenCondition(kWorkers, kPostWaitBound));
  shared->finished.unlock();
  EXPECT_GE(total.load(), 300);
  EXPECT_EQ(center.observerCount(), 0u);
}

}  // namespace
}  // namespace fnd
