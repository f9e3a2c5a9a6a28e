#pragma once

// The update checker: a low-priority worker thread that, on request or on a monthly opt-in
// schedule, fetches the JSON manifest and keeps the newest version of the same major version.
// Nothing is downloaded or installed.
//
// Threads: the public functions run on the message thread (the destructor too); the worker
// touches only this object's members. Strings, found flags and timestamps are guarded by
// stateLock; the flags the interface polls are atomics.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace VondUpdate
{
constexpr const char* installedVersion = "1.1.0";
constexpr const char* defaultManifestUrl = "https://updates.ostrevane.audio/vondmurv/update-manifest.json";
// The maker's home page, opened when the user manual cannot be.
constexpr const char* makerHomePageUrl = "https://ostrevane.audio/";

constexpr int maxManifestBytes = 524288;
constexpr int maxManifestNesting = 64;
constexpr int defaultCheckDeadlineMs = 5000;  // connect and read together
constexpr int stopWaitMs = 6500;

// An https address safe to hand to the system browser (which on Linux goes through a shell):
// "https://" in any letter case, a host, and only URL characters: no quote, apostrophe,
// backtick, dollar, backslash, blank, control or non-ASCII character.
bool isValidHttpsAddress (const juce::String& text);

// A manifest address on this machine for the end-to-end tests: plain http, the host exactly
// 127.0.0.1, then an optional port of digits, then a path; no "@" (which would make
// "127.0.0.1:port" user information before another host) and no backslash.
bool isLoopbackTestAddress (const juce::String& text);

struct VersionParts
{
    int major = 0, minor = 0, patch = 0;
    bool valid = false;
};
// Three dot-separated runs of the digits 0-9 after trimming; "1.03.0" is 1.3.0.
VersionParts versionParts (juce::String text);

// What a fetched manifest says: its format understood (success), and the newest stable release
// of the same major version newer than this one, with a safe https page for it (found).
struct ManifestEvaluation
{
    bool success = false, found = false;
    juce::String message;            // why it was not understood
    juce::String version, address;   // the release found
};
ManifestEvaluation evaluateManifest (const juce::String& text);

struct Snapshot
{
    juce::String status, latestVersion, downloadUrl;
    bool foundByManualCheck = false, foundByAutomaticCheck = false;
    juce::int64 lastAttemptMs = 0, lastSuccessfulMs = 0;
};

class Service : private juce::Thread
{
public:
    struct Options
    {
        juce::String manifestUrl = defaultManifestUrl;
        juce::File preferencesFile;  // empty: the standard location
        int checkDeadlineMs = defaultCheckDeadlineMs;
        // Tests only: also accept plain http to 127.0.0.1 or [::1] for the manifest address
        // itself (never for a redirect).
        bool allowLoopbackHttp = false;
    };

    Service();
    explicit Service (Options options);
    // Wakes the worker, cancels a request in flight and waits until the worker has ended; the
    // worker is bounded by the check deadline, so this returns well inside stopWaitMs.
    ~Service() override;

    // "VondMurv.json" in "Ostrevane" / "Updates" under the user's application-data folder.
    juce::File preferencesFile() const;
    void persistPreferences() const;

    // Requests a scheduled check when one is due: never succeeded, or 30 days since the last
    // success, and no attempt in the last 24 hours. Timestamps in the future count as never.
    void maybeAutomaticCheck();
    void requestCheck (bool manual);
    void openDownloadPage() const;

    // The opt-in switch: on persists and asks for a due check; off clears both found flags and
    // invalidates a check in flight, then persists.
    void setAutomaticallyCheck (bool shouldCheck);
    // The editor's INIT: clears the manual found flag and invalidates a check in flight.
    void clearManualFound();

    bool isAutomaticallyChecking() const noexcept { return automaticallyCheck.load (std::memory_order_relaxed); }
    bool isChecking() const noexcept { return checking.load (std::memory_order_acquire); }
    bool isRequestPending() const noexcept { return requestPending.load (std::memory_order_acquire); }
    Snapshot snapshot() const;
    // The editor's "New Version Available" notice.
    bool shouldShowNotice() const;

    static bool newerInSameMajor (const juce::String& candidate, const juce::String& reference);

private:
    struct FetchResult;

    void run() override;
    void readPreferences();
    using Clock = std::chrono::steady_clock;

    FetchResult fetchManifest (Clock::time_point deadline);
    bool isAllowedAddress (const juce::String& address, bool isRedirect) const;
    bool registerStream (juce::WebInputStream* stream, Clock::time_point deadline);
    void unregisterStream();
    void cancelActiveRequest();

    const Options options;

    juce::CriticalSection stateLock;
    juce::CriticalSection prefsLock;  // taken before stateLock, never the other way round
    juce::WaitableEvent wakeEvent;    // automatic reset

    std::atomic<bool> automaticallyCheck { false };
    std::atomic<bool> checking { false };
    std::atomic<bool> requestPending { false };
    std::atomic<bool> requestIsManual { false };
    std::atomic<int> generation { 0 }, requestGeneration { 0 };

    juce::String status { "No update check performed." };
    juce::String statusBeforeRequest;  // restored when the worker drops a scheduled request
    juce::String latestVersion, downloadUrl;
    bool foundByManualCheck = false, foundByAutomaticCheck = false;
    juce::int64 lastAttemptMs = 0, lastSuccessfulMs = 0;

    // The stream of the request in flight, so the destructor and the deadline can cancel it.
    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr;
    bool requestCancelled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Service)
};
} // namespace VondUpdate
