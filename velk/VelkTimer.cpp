#include "VelkTimer.h"

#include <optional>

#include "Application.h"
#include "SystemServices.h"
#include "VelkForm.h"

std::vector<TVelkThread> Tasks;
bool TimerExists = false;

namespace {

// Set by the live scheduler; read by RunLoop at every pass.
TLoopMode loopMode = TLoopMode::Busy;

} // namespace

TVelkTimer::TVelkTimer(TVelkForm& window, TLoopMode mode) {
  if (TimerExists) {
    MessageBeep(0);
    return;
  }
  TimerExists = true;
  active_ = true;
  loopMode = mode;
  ClearTasks();
  window.SetLoopProc(RunLoop);
}

TVelkTimer::~TVelkTimer() {
  if (active_)
    TimerExists = false;
}

void TVelkTimer::AddTask(TTaskProc proc, std::int32_t interval, const std::string& name) {
  Tasks.emplace_back();
  TVelkThread& task = Tasks.back();
  task.Name = name;
  task.Proc = proc;
  task.Interval = interval;
  task.LastRun = timeGetTime();
}

void TVelkTimer::ClearTasks() {
  Tasks.clear();
}

namespace {

// Milliseconds until `task` is due at clock reading `now`: 0 once strictly more than its
// interval has passed since it last ran; none for a task that never runs. The unsigned difference
// keeps the elapsed time right when the count wraps past 2^31 or 2^32.
std::optional<std::uint32_t> TimeUntilDue(const TVelkThread& task, std::uint32_t now) {
  if (task.Proc == nullptr || task.Interval <= 0)
    return std::nullopt;
  const std::uint32_t elapsed = now - task.LastRun;
  const auto interval = static_cast<std::uint32_t>(task.Interval);
  return elapsed > interval ? 0 : interval + 1 - elapsed;
}

bool IsDue(const TVelkThread& task, std::uint32_t now) {
  return TimeUntilDue(task, now) == 0u;
}

// Milliseconds from `now` until the earliest task is due (0 when one already is); none when no
// task ever runs.
std::optional<std::uint32_t> TimeToNextTask(std::uint32_t now) {
  std::optional<std::uint32_t> soonest;
  for (const TVelkThread& task : Tasks) {
    const std::optional<std::uint32_t> left = TimeUntilDue(task, now);
    if (left && (!soonest || *left < *soonest))
      soonest = left;
  }
  return soonest;
}

// Sleeps through the idle part of a pass. The clock is read afresh so that the time the tasks
// took counts, and a task falls due on the same reading as it would in the busy loop.
void WaitForNextTask() {
  Application->WaitForInput(TimeToNextTask(timeGetTime()));
}

} // namespace

void RunLoop() {
  do {
    Application->ProcessMessages();
    const std::uint32_t now = timeGetTime();
    const std::size_t count = Tasks.size();
    // A task may append to the table (the vector may move) or even empty it, so every access
    // goes through the index, and never past the table's current end.
    for (std::size_t i = 0; i < count && i < Tasks.size(); ++i) {
      if (!IsDue(Tasks[i], now))
        continue;
      Tasks[i].Proc();
      if (i < Tasks.size())
        Tasks[i].LastRun = now;
    }
    if (loopMode == TLoopMode::LowPower && !Application->Terminated())
      WaitForNextTask();
  } while (!Application->Terminated());
}
