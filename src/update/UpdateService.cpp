/*
 * Checks in the background whether a newer release with the same major version is listed in an
 * online manifest, and keeps the outcome for the interface to read. Callers queue a check through
 * atomics and an event; one worker thread takes it, fetches the manifest under a deadline,
 * evaluates it and publishes the result under stateLock. streamLock covers the stream that another
 * thread may cancel, and prefsLock keeps writes of the preferences file apart; it is taken before
 * stateLock, so it must not be taken while stateLock is held. A generation counter, raised
 * whenever finds are cleared, stops a check already requested from bringing an old find back.
 */
#include "update/UpdateService.h"

#include "system/ExternalOpener.h"
#include "xml/SafeXml.h"

#include <condition_variable>
#include <limits>
#include <thread>

namespace VondUpdate
{
namespace
{
// Doubles as a marker: run() puts the earlier status back only while the status still equals this
// text.
const juce::String checkingText { "Checking for updates..." };
const juce::String unavailableText { "Update service unavailable. Your plugin works normally offline." };
const juce::String tooLargeText { "Update manifest is too large." };
const juce::String unsupportedText { "Update manifest has an unsupported format." };
const juce::String notListedText { "VondMurv is not listed in the update manifest." };

// 30 * 86400000 = 2592000000, which is more than a signed 32-bit integer holds, hence the 64-bit
// type.
constexpr juce::int64 thirtyDaysMs = 2592000000LL;
constexpr juce::int64 oneDayMs = 86400000LL;
constexpr int connectionTimeoutMs = 4500;
constexpr int maxRedirects = 2;
constexpr int readChunkBytes = 1024;
constexpr std::size_t maxPreferencesBytes = 65536;

// Wall-clock time, because it is stored and compared across sessions. It can jump backwards, so
// maybeAutomaticCheck() has to handle stored times that lie in the future.
juce::int64 nowMs()
{
    return juce::Time::currentTimeMillis();
}

// The range test runs first, so the letter test below sees printable ASCII only; accented letters
// and digits of other scripts are refused.
bool isUrlCharacter (juce::juce_wchar c)
{
    if (c <= 0x20 || c >= 0x7F)
        return false;
    if (juce::CharacterFunctions::isLetterOrDigit (c))
        return true;
    // Unreserved and reserved URL characters, less the apostrophe and dollar the shell treats specially.
    return juce::String ("-._~:/?#[]@!&()*+,;=%").containsChar (c);
}

// True for empty text as well; callers reject that through their own prefix tests.
bool hasOnlyUrlCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isUrlCharacter (*p))
            return false;
    return true;
}

bool hasHostAfter (const juce::String& text, int prefixLength)
{
    const auto rest = text.substring (prefixLength);
    return rest.isNotEmpty() && ! rest.startsWithChar ('/');
}

// The framework's JSON parser recurses once per level of nesting, and gathers a number's
// integer digits into a 64-bit integer and its exponent digits into an int without a bound. So
// text that nests deeper than the limit, or has a number with more integer or exponent digits
// than those hold, is not handed to it. Its number reader also takes the character after a '-'
// as a digit without looking, stepping over the end of the text: a '-' must be followed by a
// digit (blanks between allowed, as the parser skips them). Strings are skipped with their escapes.
constexpr int maxJsonIntegerDigits = 18;
constexpr int maxJsonExponentDigits = 8;

// Walks the text once as a small state machine: inside a string only the escape and the closing
// quote matter, outside it digits and nesting are counted. It judges size, not syntax, so
// malformed text may pass and is left for the parser to reject.
bool jsonIsSafeToParse (const juce::String& text, int nestingLimit)
{
    enum class Number { none, integer, fraction, exponent };
    auto number = Number::none;
    int depth = 0, digits = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c >= '0' && c <= '9')
        {
            if (number == Number::none)
            {
                number = Number::integer;
                digits = 0;
            }
            // Leading zeros count too. With the limit of 18, a 19-digit integer is refused at its
            // last digit. Fraction digits aren't counted.
            if (number == Number::integer && ++digits > maxJsonIntegerDigits)
                return false;
            if (number == Number::exponent && ++digits > maxJsonExponentDigits)
                return false;
            continue;
        }
        if (c == '.' && number == Number::integer)
        {
            number = Number::fraction;
            continue;
        }
        if ((c == 'e' || c == 'E') && (number == Number::integer || number == Number::fraction))
        {
            number = Number::exponent;
            digits = 0;
            continue;
        }
        // The sign in "1e-5" belongs to the exponent, so it must not reset the number state, or
        // the 5 would be counted as a new integer.
        if ((c == '+' || c == '-') && number == Number::exponent && digits == 0)
            continue;
        // Any other character ends the number, so the digits in [12,34] are counted as two and
        // two, not four.
        number = Number::none;

        if (c == '-' && ! (p + 1).findEndOfWhitespace().isDigit())
            return false;

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // With a limit of 2, "[[1]]" passes and "[[[" fails at the third bracket. Surplus
            // closing brackets are ignored, so depth can't go negative and hide later nesting.
            if (++depth > nestingLimit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

// Refused text yields a void var. Callers need no separate error path: readPreferences() sees no
// object, and evaluateManifest() finds no schema version.
juce::var parseJsonBounded (const juce::String& text)
{
    // A juce::String made from raw bytes may hold more after a NUL: what is parsed is exactly
    // the text checked, which ends at the NUL.
    const juce::String checked (text.toRawUTF8());
    if (! jsonIsSafeToParse (checked, maxManifestNesting))
        return {};
    return juce::JSON::parse (checked);
}
} // namespace

bool isValidHttpsAddress (const juce::String& text)
{
    return text.startsWithIgnoreCase ("https://") && hasHostAfter (text, 8) && hasOnlyUrlCharacters (text);
}

bool isLoopbackTestAddress (const juce::String& text)
{
    const juce::String host ("http://127.0.0.1");
    if (! text.startsWith (host) || text.containsAnyOf ("@\\") || ! hasOnlyUrlCharacters (text))
        return false;
    auto rest = text.substring (host.length());
    if (rest.startsWithChar (':'))
    {
        const auto port = rest.substring (1).upToFirstOccurrenceOf ("/", false, false);
        if (port.isEmpty() || ! port.containsOnly ("0123456789"))
            return false;
        rest = rest.substring (1 + port.length());
    }
    return rest.startsWithChar ('/');
}

VersionParts versionParts (juce::String text)
{
    text = text.trim();
    int values[3] {};
    int part = 0, start = 0;

    // Runs one step past the end so that the last field, which no dot follows, is handled by the
    // same code.
    for (int i = 0; i <= text.length(); ++i)
    {
        if (i < text.length() && text[i] != '.')
            continue;
        // Guards values[] against a fourth field.
        if (part >= 3)
            return {};

        const auto field = text.substring (start, i);
        if (field.isEmpty() || ! field.containsOnly ("0123456789"))
            return {};
        // Leading zeros go first, so they don't use up the length limit: "007" is 7, and "0"
        // becomes empty text, which reads as 0. The largest int has 10 digits, so longer text can
        // be refused on length, and 10-digit text fits the 64-bit value for comparison.
        const auto value = field.trimCharactersAtStart ("0").getLargeIntValue();
        if (field.trimCharactersAtStart ("0").length() > 10 || value > std::numeric_limits<int>::max())
            return {};

        values[part++] = static_cast<int> (value);
        start = i + 1;
    }

    if (part != 3)
        return {};
    return { values[0], values[1], values[2], true };
}

// The default kind is unavailable, so a plain "return {}" in fetchManifest() reports a failed
// fetch.
struct Service::FetchResult
{
    enum class Kind { ok, unavailable, tooLarge, cancelled };
    Kind kind = Kind::unavailable;
    juce::String text;
};

// Picks the highest stable release that is newer than the installed version and shares its major
// number. With 1.2.0 installed and 1.3.0, 1.4.1 and 2.0.0 listed, the result is 1.4.1. Order in
// the list doesn't matter, except that of two equal versions the first stays.
ManifestEvaluation evaluateManifest (const juce::String& text)
{
    ManifestEvaluation result;
    const auto manifest = parseJsonBounded (text);
    const auto releases = manifest["products"]["VondMurv"];
    const auto schema = manifest["schemaVersion"].toString();
    // A missing field reads as empty text, whose integer value is 0, so unparsable manifests are
    // turned away here too.
    if (! VondXml::isSafeNumberText (schema) || schema.getIntValue() != 1)
    {
        result.message = unsupportedText;
        return result;
    }
    if (! releases.isArray())
    {
        result.message = notListedText;
        return result;
    }

    // From here on the check counts as successful even if no entry qualifies: success without
    // found means up to date.
    result.success = true;
    for (const auto& entry : *releases.getArray())
    {
        if (entry["channel"].toString() != "stable")
            continue;
        const auto version = entry["version"].toString();
        const auto page = entry["downloadPage"].toString();
        // The release page is preferred; the direct download is used only if the page isn't a
        // valid https address. Without a valid address of either kind the entry is skipped.
        const auto address = isValidHttpsAddress (page) ? page : entry["download"].toString();
        if (! Service::newerInSameMajor (version, installedVersion) || ! isValidHttpsAddress (address))
            continue;
        if (result.found && ! Service::newerInSameMajor (version, result.version))
            continue;
        result.found = true;
        result.version = version;
        result.address = address;
    }
    return result;
}

Service::Service() : Service (Options {}) {}

// The preferences are read before the thread starts, so the worker never sees half-loaded values.
Service::Service (Options opts)
    : juce::Thread ("VondUpdate-VondMurv"), options (std::move (opts)), wakeEvent (false)
{
    readPreferences();
    startThread (juce::Thread::Priority::low);
}

Service::~Service()
{
    // The exit flag must be set before the cancel. The worker clears requestCancelled at the start
    // of a check and could wipe out this cancel, but registerStream() then still refuses because
    // of the exit flag. The signal ends the wait between checks early.
    signalThreadShouldExit();
    wakeEvent.signal();
    cancelActiveRequest();

    // No forced kill: the worker always ends within its deadline, so wait for it however long.
    if (! waitForThreadToExit (stopWaitMs))
        waitForThreadToExit (-1);
}

// A file given in the options takes the place of the per-user default location.
juce::File Service::preferencesFile() const
{
    if (options.preferencesFile != juce::File())
        return options.preferencesFile;
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Ostrevane")
        .getChildFile ("Updates")
        .getChildFile ("VondMurv.json");
}

// A missing, unreadable or malformed file leaves the members at their initial values.
void Service::readPreferences()
{
    const auto text = VondXml::readText (preferencesFile(), maxPreferencesBytes);
    if (! text)
        return;

    const auto prefs = parseJsonBounded (*text);
    if (! prefs.isObject())
        return;

    automaticallyCheck.store (static_cast<bool> (prefs.getProperty ("automaticallyCheck", false)), std::memory_order_relaxed);

    const juce::ScopedLock lock (stateLock);
    // Times are kept as text. Anything that isn't an acceptable number becomes 0, which
    // maybeAutomaticCheck() treats as "never happened".
    const auto readMs = [&prefs] (const char* key) -> juce::int64
    {
        const auto text = prefs.getProperty (key, "0").toString();
        return VondXml::isSafeNumberText (text) ? text.getLargeIntValue() : 0;
    };
    lastAttemptMs = readMs ("lastAttemptMs");
    lastSuccessfulMs = readMs ("lastSuccessfulMs");
}

void Service::persistPreferences() const
{
    // Held through the file write, so that the worker and a caller of setAutomaticallyCheck()
    // can't write at the same time, and the later writer also stores the later values.
    const juce::ScopedLock prefs (prefsLock);

    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the new object and frees it when this method returns.
    const juce::var json (object);
    object->setProperty ("automaticallyCheck", automaticallyCheck.load (std::memory_order_relaxed));
    {
        // Released before the disk is touched, so that snapshot() doesn't wait for file access.
        const juce::ScopedLock lock (stateLock);
        object->setProperty ("lastAttemptMs", juce::String (lastAttemptMs));
        object->setProperty ("lastSuccessfulMs", juce::String (lastSuccessfulMs));
    }

    const auto file = preferencesFile();
    // A failed write is ignored; the values in memory stay in force for this session.
    if (file.getParentDirectory().createDirectory())
        file.replaceWithText (juce::JSON::toString (json, true), false, false, "\r\n");
}

// Due when the last success is at least 30 days old or missing, unless an attempt was made less
// than a day ago. With a success 31 days ago, an attempt 2 hours ago holds the check back, while
// one 25 hours ago lets it go.
void Service::maybeAutomaticCheck()
{
    if (! automaticallyCheck.load (std::memory_order_relaxed) || checking.load (std::memory_order_acquire)
        || requestPending.load (std::memory_order_acquire))
        return;

    const auto now = nowMs();
    bool due = false;
    {
        const juce::ScopedLock lock (stateLock);
        // A time in the future means the clock was set back. Taken as it stands, it would block
        // checks until the clock caught up, so it counts as never.
        const auto success = lastSuccessfulMs > now ? 0 : lastSuccessfulMs;
        const auto attempt = lastAttemptMs > now ? 0 : lastAttemptMs;
        due = success < 1 || now - success > thirtyDaysMs - 1;
        if (due && attempt >= 1 && now - attempt <= oneDayMs - 1)
            due = false;
    }

    // Called after the lock's scope has ended; requestCheck() takes stateLock itself.
    if (due)
        requestCheck (false);
}

// Returns at once; the worker does the fetching. A request made while another is queued or running
// is dropped, not queued behind it.
void Service::requestCheck (bool manual)
{
    if (checking.load (std::memory_order_acquire) || requestPending.load (std::memory_order_acquire))
        return;

    {
        const juce::ScopedLock lock (stateLock);
        // Kept so that run() can undo the "checking" text if automatic checks are turned off
        // before the worker gets to this request.
        statusBeforeRequest = status;
        status = checkingText;
    }
    requestIsManual.store (manual, std::memory_order_relaxed);
    // A find is kept only if nothing cleared the finds since the request, also while it waited.
    requestGeneration.store (generation.load (std::memory_order_relaxed), std::memory_order_relaxed);
    // Must come after the manual flag and the generation are stored: the release here pairs with
    // the acquire in run(), so a worker that sees the request also sees both.
    requestPending.store (true, std::memory_order_release);
    wakeEvent.signal();
}

void Service::openDownloadPage() const
{
    // The address is copied so that the lock isn't held while the system opens it.
    juce::String url;
    {
        const juce::ScopedLock lock (stateLock);
        url = downloadUrl;
    }
    if (isValidHttpsAddress (url))
        VondSystem::openExternally (url);
}

void Service::setAutomaticallyCheck (bool shouldCheck)
{
    automaticallyCheck.store (shouldCheck, std::memory_order_relaxed);
    // Turning checks on clears nothing and may queue a check at once, if one is due.
    if (shouldCheck)
    {
        persistPreferences();
        maybeAutomaticCheck();
        return;
    }

    {
        const juce::ScopedLock lock (stateLock);
        // Raised under stateLock, where run() also compares it. So a running check either stored
        // its find before this and has it cleared here, or sees the new generation and doesn't
        // store it.
        generation.fetch_add (1, std::memory_order_relaxed);
        foundByManualCheck = false;
        foundByAutomaticCheck = false;
    }
    persistPreferences();
}

// Leaves the version, address and automatic find alone. As the generation covers both kinds, a
// check under way loses its find even if it was automatic.
void Service::clearManualFound()
{
    const juce::ScopedLock lock (stateLock);
    generation.fetch_add (1, std::memory_order_relaxed);
    foundByManualCheck = false;
}

// One lock for all fields, so the version, address and flags come from the same moment.
Snapshot Service::snapshot() const
{
    const juce::ScopedLock lock (stateLock);
    return { status, latestVersion, downloadUrl, foundByManualCheck, foundByAutomaticCheck, lastAttemptMs, lastSuccessfulMs };
}

// The address test also matters after a successful check that found nothing: it empties the
// address, so a flag still set by the other kind of check shows no notice.
bool Service::shouldShowNotice() const
{
    const auto state = snapshot();
    return (state.foundByManualCheck || (isAutomaticallyChecking() && state.foundByAutomaticCheck))
           && isValidHttpsAddress (state.downloadUrl);
}

// Strictly newer, compared as numbers: 1.10.0 beats 1.9.9, while 2.0.0 against 1.9.9, equal
// versions and invalid text all give false.
bool Service::newerInSameMajor (const juce::String& candidate, const juce::String& reference)
{
    const auto a = versionParts (candidate), b = versionParts (reference);
    if (! a.valid || ! b.valid || a.major != b.major)
        return false;
    return a.minor > b.minor || (a.minor == b.minor && a.patch > b.patch);
}

// Plain http to the local machine is accepted only when the options allow it, and only for the
// first address, never for a redirect target.
bool Service::isAllowedAddress (const juce::String& address, bool isRedirect) const
{
    if (isValidHttpsAddress (address))
        return true;
    if (isRedirect || ! options.allowLoopbackHttp || ! hasOnlyUrlCharacters (address))
        return false;

    for (const auto* host : { "http://127.0.0.1", "http://[::1]" })
    {
        const juce::String prefix (host);
        if (address.startsWithIgnoreCase (prefix))
        {
            const auto next = address[prefix.length()];
            return next == 0 || next == ':' || next == '/';
        }
    }
    return false;
}

// Tests for cancellation and publishes the stream under one lock. A cancel therefore comes either
// before, and the stream is refused, or after, and finds the stream to stop.
bool Service::registerStream (juce::WebInputStream* stream, Clock::time_point deadline)
{
    const std::lock_guard<std::mutex> lock (streamLock);
    if (requestCancelled || threadShouldExit() || Clock::now() >= deadline)
        return false;
    activeStream = stream;
    return true;
}

void Service::unregisterStream()
{
    const std::lock_guard<std::mutex> lock (streamLock);
    activeStream = nullptr;
}

// Runs on the watchdog thread or on the thread destroying the service. The flag stays set until
// the next check, so after a cancel no further redirect hop can register its stream.
void Service::cancelActiveRequest()
{
    const std::lock_guard<std::mutex> lock (streamLock);
    requestCancelled = true;
    if (activeStream != nullptr)
        activeStream->cancel();
}

// Makes at most three requests, the first and two redirects, all sharing the one deadline. The
// text is filled in only for Kind::ok.
Service::FetchResult Service::fetchManifest (Clock::time_point deadline)
{
    using Kind = FetchResult::Kind;
    auto address = options.manifestUrl;

    for (int hop = 0; hop <= maxRedirects; ++hop)
    {
        if (! isAllowedAddress (address, hop > 0))
            return {};

        // The time left is in whole milliseconds; less than one counts as none, so the timeout
        // passed on below is at least 1.
        const auto remaining = (int) std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        if (remaining <= 0)
            return {};

        // Redirects are followed here, one by one, so that each target is checked first.
        juce::WebInputStream stream (juce::URL (address), false);
        stream.withConnectionTimeout (juce::jmin (connectionTimeoutMs, remaining)).withNumRedirectsToFollow (0);

        if (! registerStream (&stream, deadline))
            return { threadShouldExit() ? Kind::cancelled : Kind::unavailable, {} };

        // Whatever happens below, the stream leaves the registry before it is destroyed.
        struct Unregister
        {
            Service& owner;
            ~Unregister() { owner.unregisterStream(); }
        } unregister { *this };

        const bool connected = stream.connect (nullptr);
        if (threadShouldExit())
            return { Kind::cancelled, {} };
        if (! connected)
            return {};

        // A transfer that failed outright has no status; one cut short is caught after reading.
        const int statusCode = stream.getStatusCode();
        if (statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 || statusCode == 308)
        {
            // A missing header gives empty text, and a relative target has no scheme; both fail
            // the address test on the next pass and end the fetch as unavailable.
            address = stream.getResponseHeaders()["Location"].trim();
            continue;
        }
        if (statusCode != 200)
            return {};

        // Only an early exit: the length is -1 when the server doesn't state it, so the loop below
        // counts the bytes that really arrive.
        if (stream.getTotalLength() > maxManifestBytes)
            return { Kind::tooLarge, {} };

        juce::MemoryBlock data;
        char chunk[readChunkBytes];
        // Reads in small pieces so that exit and deadline are looked at between them.
        for (;;)
        {
            if (threadShouldExit())
                return { Kind::cancelled, {} };
            if (Clock::now() >= deadline)
                return {};

            const int got = stream.read (chunk, (int) sizeof (chunk));
            // Zero or less means either the end or an error; the isError() test after the loop
            // tells them apart.
            if (got <= 0)
                break;
            if (data.getSize() + (std::size_t) got > (std::size_t) maxManifestBytes)
                return { Kind::tooLarge, {} };
            data.append (chunk, (std::size_t) got);
        }

        // A transfer cut short (deadline, reset, cancel) is no manifest.
        if (threadShouldExit())
            return { Kind::cancelled, {} };
        if (stream.isError())
            return {};

        // Text with a NUL or invalid UTF-8 is no manifest: it evaluates as an unknown format.
        return { Kind::ok, VondXml::textFromData (data.getData(), data.getSize()).value_or (juce::String()) };
    }
    // Reached when the last permitted hop answered with yet another redirect.
    return {};
}

// The worker loop: take a request, fetch with a watchdog, evaluate, publish, save, go idle. The
// wait wakes at least once a second and looks at requestPending itself, so it doesn't depend on
// the signal alone.
void Service::run()
{
    while (! threadShouldExit())
    {
        wakeEvent.wait (1000);
        if (threadShouldExit())
            break;
        if (! requestPending.load (std::memory_order_acquire))
            continue;

        // checking goes up before pending goes down, so requestCheck never queues a second one.
        checking.store (true, std::memory_order_release);
        requestPending.store (false, std::memory_order_release);

        // Copied now, because requestCheck() may overwrite both once this check is finished.
        const int startGeneration = requestGeneration.load (std::memory_order_relaxed);
        const bool manual = requestIsManual.load (std::memory_order_relaxed);

        // Automatic checks were turned off while this request waited. It is dropped without
        // counting as an attempt; a manual request goes ahead regardless.
        if (! manual && ! automaticallyCheck.load (std::memory_order_relaxed))
        {
            {
                const juce::ScopedLock lock (stateLock);
                if (status == checkingText)
                    status = statusBeforeRequest;
            }
            checking.store (false, std::memory_order_release);
            continue;
        }

        {
            // Recorded before the fetch, so that failed checks also start the one-day pause.
            const juce::ScopedLock lock (stateLock);
            lastAttemptMs = nowMs();
        }
        {
            // Clears a cancel left by the previous check. That check's watchdog has been joined by
            // now, so it can't set the flag again.
            const std::lock_guard<std::mutex> lock (streamLock);
            requestCancelled = false;
        }

        const auto budget = std::chrono::milliseconds (juce::jmax (1, options.checkDeadlineMs));
        const auto deadline = Clock::now() + budget;

        // The deadline's watchdog: cancelling the stream is the only way to stop a blocked read.
        std::mutex watchdogLock;
        std::condition_variable watchdogWake;
        bool fetchDone = false;
        std::thread watchdog;
        try
        {
            watchdog = std::thread ([&] {
                std::unique_lock<std::mutex> lock (watchdogLock);
                // Returns false only if the deadline passes with fetchDone still false; waking for
                // any other reason just resumes the wait.
                if (! watchdogWake.wait_until (lock, deadline, [&] { return fetchDone; }))
                    cancelActiveRequest();
            });
        }
        catch (...)
        {
            // Without a watchdog the check is still bounded by the stream's own timeouts.
        }

        const auto result = fetchManifest (deadline);

        {
            // Set under the lock, so the change can't fall between the watchdog's test of
            // fetchDone and its going to sleep, where the notification would be missed.
            const std::lock_guard<std::mutex> lock (watchdogLock);
            fetchDone = true;
        }
        watchdogWake.notify_all();
        // The watchdog refers to local variables of this pass, so it must end before they go out
        // of scope. It isn't joinable if starting it failed.
        if (watchdog.joinable())
            watchdog.join();

        juce::String message;
        bool success = false, found = false;
        juce::String bestVersion, bestAddress;

        switch (result.kind)
        {
            case FetchResult::Kind::cancelled:
            case FetchResult::Kind::unavailable: message = unavailableText; break;
            case FetchResult::Kind::tooLarge: message = tooLargeText; break;
            case FetchResult::Kind::ok:
            {
                const auto evaluation = evaluateManifest (result.text);
                success = evaluation.success;
                found = evaluation.found;
                message = evaluation.message;
                bestVersion = evaluation.version;
                bestAddress = evaluation.address;
                break;
            }
        }

        {
            const juce::ScopedLock lock (stateLock);
            // A failed check changes only the status; version, address and finds from an earlier
            // success remain.
            if (success)
            {
                lastSuccessfulMs = nowMs();
                // Both become empty when nothing newer was found, and both are updated even if the
                // generation changed; only the find flags depend on it.
                latestVersion = bestVersion;
                downloadUrl = bestAddress;
                if (generation.load (std::memory_order_relaxed) == startGeneration)
                {
                    // Each kind of check sets only its own flag. The automatic setting is read
                    // again because it may have changed during the fetch.
                    if (manual)
                        foundByManualCheck = found;
                    else if (automaticallyCheck.load (std::memory_order_relaxed))
                        foundByAutomaticCheck = found;
                }
                status = found ? "New version available: " + bestVersion
                               : juce::String ("VondMurv is up to date (") + installedVersion + ").";
            }
            else
            {
                status = message.isNotEmpty() ? message : juce::String ("Update check failed.");
            }
        }

        // Written before going idle, so that an idle service always has its attempt on disk.
        persistPreferences();
        checking.store (false, std::memory_order_release);
    }
}
} // namespace VondUpdate
