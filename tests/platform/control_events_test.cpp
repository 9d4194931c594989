// Signals become console control events on the layer's own thread: Ctrl+C
// and Ctrl+Break go on when handled and end the process when not; close
// and shutdown end it after the handlers, by the same signal.
#include "platform/linux/control_events.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <initializer_list>

namespace {

std::atomic<int> lastEvent{-1};
std::atomic<bool> onOtherThread{false};
pthread_t mainThread;

BOOL WINAPI RecordAndHandle(DWORD ctrlType) {
  onOtherThread = !pthread_equal(pthread_self(), mainThread);
  lastEvent = static_cast<int>(ctrlType);
  return TRUE;
}

BOOL WINAPI SayAndHandle(DWORD ctrlType) {
  std::fprintf(stderr, "event %u handled\n", ctrlType);
  return TRUE;
}

BOOL WINAPI SayAndPassOn(DWORD ctrlType) {
  std::fprintf(stderr, "event %u passed on\n", ctrlType);
  return FALSE;
}

bool AwaitEvent(int event) {
  for (int i = 0; i < 500 && lastEvent != event; ++i) usleep(10000);
  return lastEvent == event;
}

TEST(SignalThreadTest, SignalsAreBlockedOutsideTheSignalThread) {
  sigset_t blocked;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &blocked), 0);
  for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGWINCH}) {
    EXPECT_EQ(sigismember(&blocked, signal), 1) << "signal " << signal;
  }
}

TEST(SignalThreadTest, HandledCtrlCAndBreakLetTheProcessGoOn) {
  mainThread = pthread_self();
  ASSERT_TRUE(SetConsoleCtrlHandler(RecordAndHandle, TRUE));
  const struct {
    int signal;
    int event;
  } cases[] = {{SIGINT, CTRL_C_EVENT}, {SIGQUIT, CTRL_BREAK_EVENT}};
  for (const auto& c : cases) {
    lastEvent = -1;
    onOtherThread = false;
    ASSERT_EQ(kill(getpid(), c.signal), 0);
    EXPECT_TRUE(AwaitEvent(c.event)) << "signal " << c.signal;
    EXPECT_TRUE(onOtherThread) << "handlers run on a thread of their own";
  }
  ASSERT_TRUE(SetConsoleCtrlHandler(RecordAndHandle, FALSE));
}

struct EndingCase {
  const char* name;
  int signal;
  PHANDLER_ROUTINE handler;
  const char* said;  // what the handler writes, a regular expression
};

class SignalThreadDeathTest : public ::testing::TestWithParam<EndingCase> {
 protected:
  // A fresh process for each case, so that it has a signal thread of its
  // own (a plain fork would copy the test thread alone).
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(SignalThreadDeathTest, EndsTheProcessBySameSignal) {
  const EndingCase& c = GetParam();
  EXPECT_EXIT(
      {
        if (c.handler != nullptr) SetConsoleCtrlHandler(c.handler, TRUE);
        kill(getpid(), c.signal);
        sleep(5);
        _exit(0);
      },
      ::testing::KilledBySignal(c.signal), c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Events, SignalThreadDeathTest,
    ::testing::Values(EndingCase{"UnhandledCtrlC", SIGINT, nullptr, ""},
                      EndingCase{"CtrlCPassedOn", SIGINT, SayAndPassOn, "event 0 passed on"},
                      EndingCase{"CloseEvenWhenHandled", SIGHUP, SayAndHandle, "event 2 handled"},
                      EndingCase{"ShutdownPassedOn", SIGTERM, SayAndPassOn, "event 6 passed on"},
                      EndingCase{"ShutdownEvenWhenHandled", SIGTERM, SayAndHandle,
                                 "event 6 handled"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader that finds the terminal hung up raises the close event.
TEST(CloseEventDeathTest, RaisedCloseEventEndsByHangUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetConsoleCtrlHandler(SayAndHandle, TRUE);
        RaiseCloseEvent();
        sleep(5);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "event 2 handled");
}

}  // namespace
