// The audio device's states and the one function that moves it from one to the next.
#pragma once

namespace backend {

enum class DeviceState {
    Unstarted, // the audio has not been asked for yet
    Loading,   // the worker loads the mixer and opens the device for the first time
    Broken,    // that failed: every voice stays silent
    Closed,    // the audio works; the device is closed and SDL's audio stopped
    Opening,   // the device is being opened; an effect may wait for it
    Open,      // the device is open and SDL's audio runs
    Closing,   // the worker closes the device
};

enum class DeviceStep {
    Start,     // the audio is asked for
    Opened,    // an open succeeded
    Failed,    // an open failed
    OpenAsked, // a sound wants the device
    Silent,    // the device has been silent long enough to close
    Shut,      // the worker's close is over
};

// The state after `step`; a step that does not apply to `now` leaves it as it is (the
// end of a close that a new open has already overtaken, for one).
constexpr DeviceState nextDeviceState(DeviceState now, DeviceStep step) {
    using S = DeviceState;
    using E = DeviceStep;
    switch (now) {
    case S::Unstarted:
        return step == E::Start ? S::Loading : now;
    case S::Loading:
        if (step == E::Opened) return S::Open;
        return step == E::Failed ? S::Broken : now;
    case S::Broken:
        return now;
    case S::Closed:
    case S::Closing:
        if (step == E::OpenAsked) return S::Opening;
        return step == E::Shut ? S::Closed : now;
    case S::Opening:
        if (step == E::Opened) return S::Open;
        return step == E::Failed ? S::Closed : now;
    case S::Open:
        return step == E::Silent ? S::Closing : now;
    }
    return now;
}

} // namespace backend
