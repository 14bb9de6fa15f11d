// The scheduler: the task table and the run loop, busy and low-power, over the headless backend.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "VelkTestForm.h"
#include "VelkTimer.h"

namespace {

// Scheduler tests drive RunLoop pass by pass: each pass pumps once, so the pump sets the clock
// reading of that pass.
class SchedulerTest : public PlatformFixture {
protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    Tasks.clear();
    TimerExists = false;
    runs.clear();
    backend->Clock = 1000;
    current = backend;
  }
  void TearDown() override {
    Tasks.clear();
    TimerExists = false;
    current = nullptr;
    PlatformFixture::TearDown();
  }

public:
  struct Run {
    char task;
    std::uint32_t clock;
    bool operator==(const Run&) const = default;
    friend void PrintTo(const Run& run, std::ostream* out) { *out << run.task << "@" << run.clock; }
  };
  static std::vector<Run> runs;
  static THeadlessBackend* current;
};
std::vector<SchedulerTest::Run> SchedulerTest::runs;
THeadlessBackend* SchedulerTest::current = nullptr;

void TaskA() {
  SchedulerTest::runs.push_back({'A', SchedulerTest::current->Clock});
}
void TaskB() {
  SchedulerTest::runs.push_back({'B', SchedulerTest::current->Clock});
}
void TaskC() {
  SchedulerTest::runs.push_back({'C', SchedulerTest::current->Clock});
}
void TaskAppendingC() {
  SchedulerTest::runs.push_back({'D', SchedulerTest::current->Clock});
  Tasks.push_back(TVelkThread{"c", TaskC, 1, 0});
}

// A window with its scheduler, the loop entered directly rather than from the start message.
class RunLoopTest : public SchedulerTest {
protected:
  void SetUp() override {
    SchedulerTest::SetUp();
    form = std::make_unique<TestForm>(*application);
    timer = std::make_unique<TVelkTimer>(*form);
    // The loop is entered directly here, so the start message the scheduler queued must go.
    TMessage queued;
    while (EventQueue().Take(queued)) {
    }
  }
  void TearDown() override {
    timer.reset();
    form.reset();
    SchedulerTest::TearDown();
  }
  // Runs RunLoop over these clock readings, one per pass; the last pass takes the quit.
  void RunPasses(const std::vector<std::uint32_t>& readings) {
    std::size_t pass = 0;
    backend->OnPump = [this, &readings, &pass] {
      ASSERT_LT(pass, readings.size());
      backend->Clock = readings[pass];
      ++pass;
      if (pass == readings.size())
        application->Terminate();
    };
    RunLoop();
    backend->OnPump = nullptr;
  }
  // Puts a low-power scheduler in the place of the busy one, with `tasks` registered at
  // clock reading `registered`.
  void UseLowPower(std::uint32_t registered, const std::vector<TVelkThread>& tasks) {
    timer.reset();
    timer = std::make_unique<TVelkTimer>(*form, TLoopMode::LowPower);
    TMessage queued;
    while (EventQueue().Take(queued)) {
    }
    backend->Clock = registered;
    for (const TVelkThread& task : tasks)
      timer->AddTask(task.Proc, task.Interval, task.Name);
  }
  // True when the pump now running comes from a wait rather than from a pass's messages.
  bool PumpFromAWait() {
    const bool fromWait = backend->Waits.size() > waitsSeen_;
    waitsSeen_ = backend->Waits.size();
    return fromWait;
  }

  std::unique_ptr<TestForm> form;
  std::unique_ptr<TVelkTimer> timer;

private:
  std::size_t waitsSeen_ = 0;
};

// Tasks registered at one clock reading, the readings of the passes, and what must follow.
struct SchedulerCase {
  const char* name;
  std::uint32_t registered;
  std::vector<TVelkThread> tasks; // procedure and interval; the clock gives LastRun
  std::vector<std::uint32_t> readings;
  std::vector<SchedulerTest::Run> runs;
  std::vector<std::uint32_t> lastRuns; // of every entry afterwards, in table order
};
void PrintTo(const SchedulerCase& c, std::ostream* out) {
  *out << c.name;
}

const SchedulerCase kSchedulerCases[] = {
    {"RunsOnlyWhenStrictlyMoreThanTheIntervalHasPassed",
     1000,
     {{"", TaskA, 100, 0}},
     {1100, 1101, 1201, 1202},
     {{'A', 1101}, {'A', 1202}},
     {1202}},
    // A late task runs once, stamped with the pass's reading, and counts from there.
    {"LateTaskRunsOnceAndCountsFromThatPass",
     1000,
     {{"", TaskA, 100, 0}},
     {1250, 1350, 1351},
     {{'A', 1250}, {'A', 1351}},
     {1351}},
    // Disabled entries (interval 0 or less, no procedure) never run and keep their stamp.
    {"DueTogetherRunInTableOrderWithOneStamp",
     1000,
     {{"", TaskB, 50, 0},
      {"", TaskA, 100, 0},
      {"", TaskC, 0, 0},
      {"", TaskC, -5, 0},
      {"", nullptr, 10, 0}},
     {1200},
     {{'B', 1200}, {'A', 1200}},
     {1200, 1200, 1000, 1000, 1000}},
    {"AppendedTaskWaitsForTheNextPass",
     1000,
     {{"", TaskAppendingC, 10, 0}},
     {1011, 1012},
     {{'D', 1011}, {'C', 1012}},
     {1011, 1012}},
    {"IntervalHoldsAcrossTwoToThe31",
     0x7FFFFFCEu,
     {{"", TaskA, 100, 0}},
     {0x80000032u, 0x80000033u},
     {{'A', 0x80000033u}},
     {0x80000033u}},
    {"IntervalHoldsAcrossTwoToThe32",
     0xFFFFFFCEu,
     {{"", TaskA, 100, 0}},
     {0x00000032u, 0x00000033u},
     {{'A', 0x00000033u}},
     {0x00000033u}},
    // The quit is posted during the last pass's message processing.
    {"QuitSeenInAPassStillRunsThatPassesDueTasks",
     1000,
     {{"", TaskA, 100, 0}},
     {1050, 1500},
     {{'A', 1500}},
     {1500}},
};

class ScheduledRunsTest : public RunLoopTest,
                          public ::testing::WithParamInterface<SchedulerCase> {};

TEST_P(ScheduledRunsTest, FollowTheClock) {
  const SchedulerCase& c = GetParam();
  backend->Clock = c.registered;
  for (const TVelkThread& task : c.tasks)
    timer->AddTask(task.Proc, task.Interval, task.Name);
  for (const TVelkThread& entry : Tasks)
    EXPECT_EQ(entry.LastRun, c.registered);
  RunPasses(c.readings);
  EXPECT_EQ(runs, c.runs);
  std::vector<std::uint32_t> lastRuns;
  for (const TVelkThread& entry : Tasks)
    lastRuns.push_back(entry.LastRun);
  EXPECT_EQ(lastRuns, c.lastRuns);
  EXPECT_TRUE(application->Terminated());
}

INSTANTIATE_TEST_SUITE_P(Table, ScheduledRunsTest, ::testing::ValuesIn(kSchedulerCases),
                         [](const ::testing::TestParamInfo<SchedulerCase>& param) {
                           return std::string(param.param.name);
                         });

// The same clock readings, one per pass, through the low-power loop: the same runs and stamps,
// and a wait after every pass but the one that saw the quit.
TEST_P(ScheduledRunsTest, LowPowerLoopRunsTheSameAndWaitsBetweenPasses) {
  const SchedulerCase& c = GetParam();
  UseLowPower(c.registered, c.tasks);
  std::size_t pass = 0;
  backend->OnPump = [&] {
    if (PumpFromAWait())
      return;
    ASSERT_LT(pass, c.readings.size());
    backend->Clock = c.readings[pass];
    if (++pass == c.readings.size())
      application->Terminate();
  };
  RunLoop();
  backend->OnPump = nullptr;
  EXPECT_EQ(runs, c.runs);
  std::vector<std::uint32_t> lastRuns;
  for (const TVelkThread& entry : Tasks)
    lastRuns.push_back(entry.LastRun);
  EXPECT_EQ(lastRuns, c.lastRuns);
  EXPECT_EQ(backend->Waits.size(), c.readings.size() - 1);
}

void SlowTask() {
  SchedulerTest::runs.push_back({'S', SchedulerTest::current->Clock});
  SchedulerTest::current->Clock += 150;
}

// Tasks registered at one reading, the reading of one pass, and the wait that pass must ask for.
struct WaitCase {
  const char* name;
  std::uint32_t registered;
  std::vector<TVelkThread> tasks;
  std::uint32_t reading;
  std::optional<std::uint32_t> wait; // none: an unbounded wait
};
void PrintTo(const WaitCase& c, std::ostream* out) {
  *out << c.name;
}

const WaitCase kWaitCases[] = {
    {"JustAfterAFrame", 1000, {{"", TaskA, 100, 0}}, 1101, 101},
    {"FiftyMillisecondsLater", 1000, {{"", TaskA, 100, 0}}, 1050, 51},
    {"IntervalReachedButNotPassed", 1000, {{"", TaskA, 100, 0}}, 1100, 1},
    // The clock is read again after the tasks: a task that outlasts its interval is due at once.
    {"OverdueAfterASlowTask", 1000, {{"", SlowTask, 100, 0}}, 1101, 0},
    {"AcrossTwoToThe32", 0xFFFFFFCEu, {{"", TaskA, 100, 0}}, 0x00000010u, 35},
    {"EarliestOfSeveralIgnoringDisabledOnes",
     1000,
     {{"", TaskA, 100, 0}, {"", TaskB, 30, 0}, {"", TaskC, 0, 0}, {"", nullptr, 5, 0}},
     1020,
     11},
    {"NoEnabledTaskWaitsForEventsAlone", 1000, {{"", TaskC, 0, 0}}, 1020, std::nullopt},
};

class QuietWaitTest : public RunLoopTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(QuietWaitTest, LastsExactlyUntilTheNextTaskIsDue) {
  const WaitCase& c = GetParam();
  UseLowPower(c.registered, c.tasks);
  backend->OnPump = [&] {
    if (PumpFromAWait())
      application->Terminate();
    else
      backend->Clock = c.reading;
  };
  RunLoop();
  backend->OnPump = nullptr;
  EXPECT_EQ(backend->Waits, (std::vector<std::optional<std::uint32_t>>{c.wait}));
}

INSTANTIATE_TEST_SUITE_P(Table, QuietWaitTest, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(RunLoopTest, LowPowerFramesComeEvery101MillisecondsWhenEachWaitRunsItsCourse) {
  UseLowPower(1000, {{"", TaskA, 100, 0}});
  backend->OnPump = [&] {
    if (!PumpFromAWait())
      return;
    backend->Clock += backend->Waits.back().value_or(0);
    if (backend->Waits.size() == 5)
      application->Terminate();
  };
  RunLoop();
  backend->OnPump = nullptr;
  EXPECT_EQ(runs,
            (std::vector<Run>{{'A', 1101}, {'A', 1202}, {'A', 1303}, {'A', 1404}, {'A', 1505}}));
  EXPECT_EQ(backend->Waits, (std::vector<std::optional<std::uint32_t>>(5, 101)));
}

TEST_F(RunLoopTest, LowPowerHandlesAClickThatEndsAWaitBeforeWaitingAgain) {
  UseLowPower(1000, {{"", TaskA, 100, 0}});
  std::size_t deliveredAtSecondWait = 0;
  backend->OnPump = [&] {
    if (!PumpFromAWait())
      return;
    if (backend->Waits.size() == 1) {
      EventQueue().Post(form->Handle(), TMouseDownMessage{TMouseButton::mbLeft, {}, 10, 10});
      return;
    }
    deliveredAtSecondWait = form->delivered.size();
    application->Terminate();
  };
  RunLoop();
  backend->OnPump = nullptr;
  EXPECT_EQ(deliveredAtSecondWait, 1u);
  ASSERT_FALSE(form->delivered.empty());
  EXPECT_TRUE(std::holds_alternative<TMouseDownMessage>(form->delivered[0].Body));
  // The clock stood still: the second wait still runs to the same frame.
  EXPECT_EQ(backend->Waits, (std::vector<std::optional<std::uint32_t>>{101, 101}));
}

TEST_F(RunLoopTest, BusyLoopNeverWaits) {
  timer->AddTask(TaskA, 100, "");
  RunPasses({1050, 1100, 1101, 1150, 1202});
  EXPECT_EQ(runs, (std::vector<Run>{{'A', 1101}, {'A', 1202}}));
  EXPECT_TRUE(backend->Waits.empty());
}

TEST_F(RunLoopTest, AlreadyTerminatedOnEntryRunsExactlyOnePass) {
  timer->AddTask(TaskA, 100, "");
  application->Terminate();
  int pumps = 0;
  backend->OnPump = [&] {
    ++pumps;
    backend->Clock = 3000;
  };
  RunLoop();
  backend->OnPump = nullptr;
  EXPECT_EQ(pumps, 1);
  EXPECT_EQ(runs, (std::vector<Run>{{'A', 3000}}));
}

TEST_F(RunLoopTest, SecondSchedulerOnlyBeeps) {
  timer->AddTask(TaskA, 100, "kept");
  TestForm second(*application);
  {
    TVelkTimer inert(second);
    EXPECT_EQ(backend->Beeps, 1);
    EXPECT_EQ(Tasks.size(), 1u);
    // It hands its window no loop: no start message waits for it.
    EXPECT_FALSE(EventQueue().HasPending());
  }
  // The inert one going away does not free the live one's place.
  EXPECT_TRUE(TimerExists);
}

TEST_F(RunLoopTest, DestroyClearsTheFlagAndKeepsTheTable) {
  timer->AddTask(TaskA, 100, "kept");
  timer.reset();
  EXPECT_FALSE(TimerExists);
  ASSERT_EQ(Tasks.size(), 1u);
  EXPECT_EQ(Tasks[0].Name, "kept");
  TVelkTimer again(*form);
  EXPECT_TRUE(Tasks.empty());
  EXPECT_EQ(backend->Beeps, 0);
}

void FailingTask() {
  throw EPlatformError("task failed");
}

TEST_F(SchedulerTest, TaskErrorReachesTheErrorBoxAndTheWindowStillCloses) {
  application->SetTitle("Title");
  TestForm* form = nullptr;
  application->CreateForm(form);
  TVelkTimer timer(*form);
  timer.AddTask(FailingTask, 100, "");
  backend->Clock = 1000;
  backend->ClockStep = 60;
  int pumps = 0;
  backend->OnPump = [&] {
    if (++pumps == 20)
      EventQueue().Post(form->Handle(), TCloseMessage{});
  };
  application->Run();
  ASSERT_EQ(backend->Boxes.size(), 1u);
  EXPECT_EQ(backend->Boxes[0].Text, "task failed");
  EXPECT_EQ(backend->Boxes[0].Caption, "Title");
  EXPECT_EQ(backend->Boxes[0].Icon, TBoxIcon::Stop);
  EXPECT_TRUE(application->Terminated());
}

} // namespace
