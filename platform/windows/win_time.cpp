// GetTickCount and GetLocalTime over the wall clock or the virtual clock.
#include "platform/windows/win_time.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();
std::atomic<bool> g_virtual{false};
std::atomic<DWORD> g_virtualNow{0};
std::mutex g_clockThreadMutex;
std::thread::id g_clockThread;  // the thread that took the virtual clock

std::mutex g_localTimeMutex;
bool g_fixedLocalTime = false;
std::tm g_fixedTime{};
int g_fixedMilliseconds = 0;
DWORD g_fixedAtClock = 0;

DWORD NowMilliseconds() {
    if (g_virtual.load()) return g_virtualNow.load();
    const auto elapsed = std::chrono::steady_clock::now() - g_start;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void Fill(SYSTEMTIME* out, const std::tm& t, int milliseconds) {
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(milliseconds);
}

}  // namespace

LONG WinClock() { return static_cast<LONG>(NowMilliseconds() & 0x7FFFFFFFu); }

DWORD GetTickCount() { return NowMilliseconds(); }

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    {
        std::lock_guard<std::mutex> lock(g_localTimeMutex);
        if (g_fixedLocalTime) {
            // Calendar arithmetic in UTC, so that no time zone rule moves the fixed time.
            std::tm base = g_fixedTime;
            const long long total = static_cast<long long>(g_fixedMilliseconds) + (NowMilliseconds() - g_fixedAtClock);
            const std::time_t seconds = timegm(&base) + static_cast<std::time_t>(total / 1000);
            std::tm moved{};
            gmtime_r(&seconds, &moved);
            Fill(time, moved, static_cast<int>(total % 1000));
            return;
        }
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    Fill(time, local, static_cast<int>(milliseconds));
}

void WinUseVirtualClock(DWORD startMilliseconds) {
    {
        std::lock_guard<std::mutex> lock(g_clockThreadMutex);
        g_clockThread = std::this_thread::get_id();
    }
    g_virtualNow.store(startMilliseconds);
    g_virtual.store(true);
}

bool WinSleepOnVirtualClock(DWORD milliseconds) {
    if (!g_virtual.load()) return false;
    {
        std::lock_guard<std::mutex> lock(g_clockThreadMutex);
        if (g_clockThread != std::this_thread::get_id()) return false;
    }
    g_virtualNow.fetch_add(milliseconds);
    return true;
}

void WinAdvanceVirtualClock(DWORD milliseconds) { g_virtualNow.fetch_add(milliseconds); }

void WinUseWallClock() {
    g_virtual.store(false);
    std::lock_guard<std::mutex> lock(g_clockThreadMutex);
    g_clockThread = std::thread::id();
}

void WinSetFixedLocalTime(const SYSTEMTIME* time) {
    std::lock_guard<std::mutex> lock(g_localTimeMutex);
    g_fixedLocalTime = time != nullptr;
    if (!time) return;
    g_fixedTime = std::tm{};
    g_fixedTime.tm_year = time->wYear - 1900;
    g_fixedTime.tm_mon = time->wMonth - 1;
    g_fixedTime.tm_mday = time->wDay;
    g_fixedTime.tm_hour = time->wHour;
    g_fixedTime.tm_min = time->wMinute;
    g_fixedTime.tm_sec = time->wSecond;
    g_fixedMilliseconds = time->wMilliseconds;
    g_fixedAtClock = NowMilliseconds();
}
