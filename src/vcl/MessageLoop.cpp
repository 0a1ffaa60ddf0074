// The message loop's turns, its posted messages and its timers.
#include "vcl/MessageLoop.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Screen.h"

#include <algorithm>

namespace vcl {

template <class F> void MessageLoop::guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        if (Application) Application->HandleException(error);
    }
}

void MessageLoop::Run(const std::function<bool()>& done) {
    while (!done()) turn();
}

void MessageLoop::turn() {
    if (!posted_.empty()) {
        Posted message = std::move(posted_.front());
        posted_.pop_front();
        justWaited_ = false;
        guarded(message.action);
        return;
    }
    backend::Event event;
    int64_t now = backend_.nowUs();
    TTimer* due = dueTimer(now);
    // Input goes before painting and timers. Each look at the backend costs system
    // calls, so it is left out where it cannot find anything new: just after a wait
    // that came back empty, and when there is nothing to do but wait (the wait looks).
    if ((screen_.HasDirty() || due) && !justWaited_ && backend_.waitEvent(event, now)) {
        guarded([&] { dispatch(event); });
        return;
    }
    justWaited_ = false;
    if (screen_.HasDirty()) {
        guarded([&] { screen_.Paint(); });
        return;
    }
    if (due) {
        due->Delivered(now);
        guarded([&] { due->Fire(); });
        return;
    }
    if (backend_.waitEvent(event, nextDue())) {
        guarded([&] { dispatch(event); });
    } else {
        justWaited_ = true;
    }
}

void MessageLoop::dispatch(const backend::Event& event) {
    using Kind = backend::Event::Kind;
    switch (event.kind) {
    case Kind::CloseRequest:
        if (Application && Application->MainForm()) Application->MainForm()->Close();
        break;
    case Kind::Resized: Application->ScreenResized(); break;
    case Kind::Exposed: screen_.InvalidateAll(); break;
    case Kind::MusicFinished: Application->MusicFinished(event.music); break;
    case Kind::Wake: break;
    default: screen_.Dispatch(event); break;
    }
}

void MessageLoop::Post(TComponent* target, std::function<void()> action) {
    posted_.push_back({target, std::move(action)});
}

void MessageLoop::Forget(TComponent* target) {
    std::erase_if(posted_, [target](const Posted& p) { return target && p.target == target; });
}

void MessageLoop::AddTimer(TTimer* timer) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
}

void MessageLoop::RemoveTimer(TTimer* timer) { std::erase(timers_, timer); }

int64_t MessageLoop::FirstDue(int intervalMs) const {
    int64_t asked = static_cast<int64_t>(intervalMs) * 1000;
    int64_t period = std::max(kTimerResolutionUs, asked);
    return backend_.nowUs() + period;
}

TTimer* MessageLoop::dueTimer(int64_t now) const {
    TTimer* first = nullptr;
    for (TTimer* t : timers_)
        if (t->Due() <= now && (!first || t->Due() < first->Due())) first = t;
    return first;
}

std::optional<int64_t> MessageLoop::nextDue() const {
    std::optional<int64_t> next;
    for (TTimer* t : timers_)
        if (!next || t->Due() < *next) next = t->Due();
    return next;
}

} // namespace vcl
