#pragma once

// When the operator's Enter starts a station device's next keyboard (the
// next one is on a fixed cable): only once the board has said that the
// device waits for it, and once. An Enter typed during a download, before
// the board said so or after the next download began, is for no device;
// neither is one left over from an earlier wait.

#include <atomic>
#include <utility>

namespace tavex {

// On the main thread: what the board has said of the device.
class NextKeyboardRule {
public:
    void Waits() { waiting_ = true; }           // it waits for its next keyboard
    void DownloadBegan() { waiting_ = false; }  // a status of its next download came
    // The operator pressed Enter: true when it is for this device.
    bool TakeEnter() { return std::exchange(waiting_, false); }

private:
    bool waiting_ = false;
};

// On the device's thread: the Enter handed to it, for the wait in progress.
class NextKeyboardRequest {
public:
    void WaitBegins() { requested_ = false; }  // before the board is told of the wait
    void Request() { requested_ = true; }      // from the main thread
    bool Take() { return requested_.exchange(false); }

private:
    std::atomic<bool> requested_ = false;
};

} // namespace tavex
