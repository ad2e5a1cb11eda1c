// The command line's thread loop on Windows: a message-only window of the
// thread, its message queue and a timer of that window. A posted message
// wakes the thread to run the posted calls.

#include "cli/host/thread_loop.h"

#include "cli/host/idle_calls.h"
#include "cli/host/posted_calls.h"

#include "platform/win32/windows_api.h"


namespace tavex {

namespace {

constexpr UINT kWake = WM_APP + 1;
constexpr UINT_PTR kTimerId = 1;
constexpr const wchar_t* kClassName = L"TavexDLThreadLoop";

} // namespace

struct ThreadLoop::Impl {
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A queue full to its limit refuses the message; the next call asks again.
    void Wake(HWND target)
    {
        if (!PostMessageW(target, kWake, 0, 0)) {
            posted.WakeLost();
        }
    }
    HWND window = nullptr;
    const DWORD ownerThread = GetCurrentThreadId();
    bool quit = false;
    bool ownWake = false;  // a call posted on the loop's own thread waits for it
    std::function<void()> fire;
    PostedCalls posted;
    IdleCalls idleCalls;
};

LRESULT CALLBACK ThreadLoop::Impl::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* const impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (impl != nullptr && message == kWake) {
        if (impl->posted.RunWaiting()) {
            impl->Wake(window);
        }
        return 0;
    }
    if (impl != nullptr && message == WM_TIMER && wParam == kTimerId) {
        impl->fire();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

ThreadLoop::ThreadLoop() : impl_(std::make_unique<Impl>())
{
    static const ATOM registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Impl::WindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassW(&windowClass);
    }();
    (void)registered;
    impl_->window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(impl_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));
}

ThreadLoop::~ThreadLoop()
{
    impl_->posted.Clear();
    SetWindowLongPtrW(impl_->window, GWLP_USERDATA, 0);
    DestroyWindow(impl_->window);
}

// A call the loop's own thread posts needs no message: the loop runs it
// before it next looks at its queue. Each message costs a round trip to
// wine's server, two of them on the way from a reply to the next frame.
void ThreadLoop::Post(std::function<void()> call)
{
    if (!impl_->posted.Add(std::move(call))) {
        return;
    }
    if (GetCurrentThreadId() == impl_->ownerThread) {
        impl_->ownWake = true;
    } else {
        impl_->Wake(impl_->window);
    }
}

void ThreadLoop::WhenIdle(std::function<void()> call) { impl_->idleCalls.Add(std::move(call)); }

// The queue is looked at for the idle calls only when there are some: each
// look is a call to the system. The calls the thread posted itself run a
// bounded number at a time; the rest wait behind the messages queued.
void ThreadLoop::Run()
{
    impl_->quit = false;
    MSG message{};
    while (!impl_->quit) {
        if (impl_->ownWake) {
            impl_->ownWake = false;
            if (impl_->posted.RunWaiting()) {
                impl_->Wake(impl_->window);
            }
            continue;
        }
        if (!impl_->idleCalls.Empty() && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            impl_->idleCalls.Run();
            continue;  // an idle call may post, or quit
        }
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ThreadLoop::Quit() { impl_->quit = true; }

void ThreadLoop::StartTimer(unsigned periodMs, std::function<void()> fire)
{
    impl_->fire = std::move(fire);
    SetTimer(impl_->window, kTimerId, periodMs, nullptr);
}

void ThreadLoop::StopTimer() { KillTimer(impl_->window, kTimerId); }

void ThreadLoop::HandlePending()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace tavex
