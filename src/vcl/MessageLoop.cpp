// The message loop's turns, its posted messages and its timers.
#include "vcl/MessageLoop.h"

#include "vcl/Forms.h"
#include "vcl/ProgramRun.h"
#include "vcl/Screen.h"

#include <algorithm>

namespace vcl {

template <class F> void MessageLoop::guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        run_.application().HandleException(error);
    }
}

void MessageLoop::Run(const std::function<bool()>& done) {
    while (!done())
        turn();
}

void MessageLoop::turn() {
    if (!posted_.empty()) {
        Posted message = std::move(posted_.front());
        posted_.pop_front();
        justWaited_ = false;
        guarded(message.action);
        return;
    }
    int64_t now = run_.backend().nowUs();
    LoopTimer* due = dueTimer(now);
    // Input goes before painting and timers. Each look at the backend costs system
    // calls, so it is left out where it cannot find anything new: just after a wait
    // that came back empty, and when there is nothing to do but wait (the wait looks).
    if (input_.empty() && (run_.screen().HasDirty() || due) && !justWaited_) readQueued(now);
    if (!input_.empty()) {
        dispatchNextInput();
        return;
    }
    justWaited_ = false;
    if (run_.screen().HasDirty()) {
        guarded([&] { run_.screen().Paint(); });
        return;
    }
    if (due) {
        due->Delivered(now);
        guarded([&] { due->Fire(); });
        return;
    }
    backend::Event event;
    if (run_.backend().waitEvent(event, nextDue())) {
        queueInput(event);
        readQueued(run_.backend().nowUs());
        dispatchNextInput();
    } else {
        justWaited_ = true;
    }
}

// Takes in everything the backend has for the window now, without waiting.
void MessageLoop::readQueued(int64_t now) {
    backend::Event event;
    while (run_.backend().waitEvent(event, now))
        queueInput(event);
}

// The platform hands a window one move message for all the moves queued since it last
// looked: a move that follows a move still waiting takes its place, at the later
// position. A press, a release or any other input between them keeps its place, so
// only moves with the same buttons held are merged.
void MessageLoop::queueInput(const backend::Event& event) {
    using Kind = backend::Event::Kind;
    if (event.kind == Kind::MouseMove && !input_.empty() && input_.back().kind == Kind::MouseMove) {
        input_.back() = event;
        return;
    }
    input_.push_back(event);
}

void MessageLoop::dispatchNextInput() {
    const backend::Event event = input_.front();
    input_.pop_front();
    guarded([&] { dispatch(event); });
}

void MessageLoop::dispatch(const backend::Event& event) {
    using Kind = backend::Event::Kind;
    switch (event.kind) {
    case Kind::CloseRequest:
        if (TForm* main = run_.application().MainForm()) main->Close();
        break;
    case Kind::Resized:
        run_.application().ScreenResized();
        break;
    case Kind::Exposed:
        run_.screen().InvalidateAll();
        break;
    case Kind::MusicFinished:
        run_.musicFinished(event.music);
        break;
    case Kind::Wake:
        break;
    default:
        run_.screen().Dispatch(event);
        break;
    }
}

void MessageLoop::Post(TComponent* target, std::function<void()> action) {
    posted_.push_back({target, std::move(action)});
}

void MessageLoop::Forget(TComponent* target) {
    std::erase_if(posted_, [target](const Posted& p) { return target && p.target == target; });
}

void MessageLoop::AddTimer(LoopTimer* timer) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
}

void MessageLoop::RemoveTimer(LoopTimer* timer) {
    std::erase(timers_, timer);
}

int64_t MessageLoop::FirstDue(int intervalMs) const {
    return run_.backend().nowUs() + TimerPeriodUs(intervalMs);
}

LoopTimer* MessageLoop::dueTimer(int64_t now) const {
    LoopTimer* first = nullptr;
    for (LoopTimer* t : timers_)
        if (t->Due() <= now && (!first || t->Due() < first->Due())) first = t;
    return first;
}

std::optional<int64_t> MessageLoop::nextDue() const {
    std::optional<int64_t> next;
    for (LoopTimer* t : timers_)
        if (!next || t->Due() < *next) next = t->Due();
    return next;
}

} // namespace vcl
