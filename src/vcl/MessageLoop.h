// The message loop: one loop class for the application's run and for every modal
// box's nested run. Each turn serves, in this order:
//   1. posted messages, then input from the backend (consecutive mouse moves waiting
//      in the queue are handed on as one, at the latest position);
//   2. painting: the dirty region, once;
//   3. timers: a due timer delivers one tick; ticks never queue up or catch up.
// With nothing to do it blocks in the backend until an event or the next due timer.
// Every handler runs inside a guard that hands an exception to the application.
#pragma once

#include "backend/Backend.h"
#include "vcl/LoopTimer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class TComponent;

namespace vcl {

class ProgramRun;

class MessageLoop {
  public:
    // The loop of this run: it waits on the run's machine, paints its screen and hands
    // what handlers throw to its application.
    explicit MessageLoop(ProgramRun& run) : run_(run) {}

    // Runs until `done` holds, checked before every turn.
    void Run(const std::function<bool()>& done);

    // Queues an action for a component; dropped if the component goes first.
    void Post(TComponent* target, std::function<void()> action);
    void Forget(TComponent* target);

    void AddTimer(LoopTimer* timer);
    void RemoveTimer(LoopTimer* timer);
    // The first delivery of a timer enabled now.
    int64_t FirstDue(int intervalMs) const;

  private:
    struct Posted {
        TComponent* target;
        std::function<void()> action;
    };
    void turn();
    void readQueued(int64_t now);
    void queueInput(const backend::Event& event);
    void dispatchNextInput();
    void dispatch(const backend::Event& event);
    LoopTimer* dueTimer(int64_t now) const;
    std::optional<int64_t> nextDue() const;
    template <class F> void guarded(F&& handler);

    ProgramRun& run_;
    std::deque<Posted> posted_;
    std::deque<backend::Event> input_; // taken from the backend, not yet dispatched
    std::vector<LoopTimer*> timers_;
    bool justWaited_ = false; // the last turn waited and nothing came
};

} // namespace vcl
