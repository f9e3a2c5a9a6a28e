// The update service against a loopback server the tests start themselves.

#include "update/LoopbackHttpServer.h"
#include "update/UpdateService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using VondTest::LoopbackHttpServer;
using VondUpdate::Service;

namespace
{
// Compared word for word with the status the service reports, so a change of wording there has to
// be made here too.
const juce::String unavailable = "Update service unavailable. Your plugin works normally offline.";
// 1.1.0 is the running version; the manifest cases below depend on it when they decide what counts
// as newer.
const juce::String upToDate = "VondMurv is up to date (1.1.0).";
const juce::String unsupported = "Update manifest has an unsupported format.";

constexpr juce::int64 hourMs = 3600000;

// Points each service at one preferences file in the temporary directory and removes that file
// before a test, so a test begins with the default preferences unless it writes its own.
struct UpdateServiceTest : ::testing::Test
{
    void SetUp() override
    {
        LoopbackHttpServer::bypassProxies();
        prefs.deleteFile();
    }

    // The service reads its preferences when it is constructed, so a test calls writePrefs()
    // first. The deadline can be shortened for tests that run into it.
    std::unique_ptr<Service> makeService (const juce::String& url, int deadlineMs = VondUpdate::defaultCheckDeadlineMs)
    {
        Service::Options options;
        options.manifestUrl = url;
        options.preferencesFile = prefs;
        options.checkDeadlineMs = deadlineMs;
        // The test server speaks plain HTTP, which is accepted only for the loopback address and
        // only with this option.
        options.allowLoopbackHttp = true;
        return std::make_unique<Service> (options);
    }

    // Until no check is pending or running; false when that takes longer than timeoutMs.
    static bool waitIdle (const Service& service, int timeoutMs = 9000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // Both states are asked because a request is first pending and then running; looking at
        // one alone could report idle too early.
        while (service.isRequestPending() || service.isChecking())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (5);
        }
        return true;
    }

    // Polls every millisecond until the worker has begun. A check that starts and ends between two
    // polls is missed, so callers use replies that are delayed or never come.
    static bool waitChecking (const Service& service, int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! service.isChecking())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (1);
        }
        return true;
    }

    void writePrefs (bool automatic, juce::int64 lastAttempt, juce::int64 lastSuccess)
    {
        prefs.getParentDirectory().createDirectory();
        // Timestamps are written as decimal strings, the form the service itself stores. A failed
        // assertion here leaves just this helper and not the calling test.
        ASSERT_TRUE (prefs.replaceWithText ("{\"automaticallyCheck\": " + juce::String (automatic ? "true" : "false")
                                            + ", \"lastAttemptMs\": \"" + juce::String (lastAttempt)
                                            + "\", \"lastSuccessfulMs\": \"" + juce::String (lastSuccess) + "\"}"));
    }

    // Takes entries already joined with commas; an empty string gives a valid manifest whose
    // release list is empty.
    static std::string releases (const std::string& entries)
    {
        return "{\"schemaVersion\": 1, \"products\": {\"VondMurv\": [" + entries + "]}}";
    }

    // Values are inserted without escaping, so they must not contain quotes or backslashes.
    static std::string entry (const std::string& version, const std::string& page, const std::string& channel = "stable")
    {
        return "{\"channel\": \"" + channel + "\", \"version\": \"" + version + "\", \"downloadPage\": \"" + page + "\"}";
    }

    juce::File prefs = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("update-test/VondMurv.json");
};
} // namespace

TEST (UpdateRules, VersionsAndAddresses)
{
    struct VersionCase
    {
        const char* text;
        bool valid;
        int major, minor, patch;
    };
    // Exactly three groups of digits are needed. Spaces around the text are dropped, but one
    // inside, as in "1. 2.0", is refused, and so are signs, suffixes and empty groups. Leading
    // zeros are accepted, so "1.03.0" reads as 1.3.0, and a group too large for an int makes the
    // version invalid.
    const VersionCase versions[] = { { "1.2.0", true, 1, 2, 0 },   { " 1.3.0 ", true, 1, 3, 0 }, { "1.03.0", true, 1, 3, 0 },
                                     { "1.3", false, 0, 0, 0 },    { "1.3.0.1", false, 0, 0, 0 }, { "1.2.0-beta", false, 0, 0, 0 },
                                     { "1..0", false, 0, 0, 0 },   { "+1.2.0", false, 0, 0, 0 },  { "1. 2.0", false, 0, 0, 0 },
                                     { "1.99999999999.0", false, 0, 0, 0 } };
    for (const auto& v : versions)
    {
        const auto parts = VondUpdate::versionParts (v.text);
        EXPECT_EQ (parts.valid, v.valid) << v.text;
        // For refused text the parts are left unchecked; callers look at the valid flag first.
        if (v.valid)
        {
            EXPECT_TRUE (parts.major == v.major && parts.minor == v.minor && parts.patch == v.patch) << v.text;
        }
    }

    EXPECT_TRUE (Service::newerInSameMajor ("1.1.1", "1.1.0"));
    // The minor number decides before the patch number, so 1.2.0 is newer than 1.1.9.
    EXPECT_TRUE (Service::newerInSameMajor ("1.2.0", "1.1.9"));
    EXPECT_FALSE (Service::newerInSameMajor ("1.1.0", "1.1.0"));
    // Another major version is never offered, and equal, older or malformed versions do not count
    // as newer either.
    EXPECT_FALSE (Service::newerInSameMajor ("2.0.0", "1.1.0"));
    EXPECT_FALSE (Service::newerInSameMajor ("1.0.9", "1.1.0"));
    EXPECT_FALSE (Service::newerInSameMajor ("1.2", "1.1.0"));

    struct AddressCase
    {
        const char* text;
        bool valid;
    };
    // The scheme must be https in any letter case and the host must not be empty. Query, fragment
    // and percent escapes pass, while spaces, control characters, quotes, backticks, backslashes,
    // "$(" and bytes outside ASCII are refused.
    const AddressCase addresses[] = { { "https://example.com/download?v=1.2&os=linux#top", true },
                                      { "HTTPS://example.com/a%20b", true },
                                      { "http://example.com/", false },
                                      { "https://", false },
                                      { "https:///path", false },
                                      { "https://example.com/a b", false },
                                      { "https://example.com/$(reboot)", false },
                                      { "https://example.com/`id`", false },
                                      { "https://example.com/\"x", false },
                                      { "https://example.com/'x", false },
                                      { "https://example.com/a\\b", false },
                                      { "https://example.com/\t", false },
                                      { "https://example.com/\xc3\xa9", false },
                                      { "ftp://example.com/", false } };
    // The text is decoded as UTF-8 so that the two bytes c3 a9 arrive as one accented letter,
    // which must be refused.
    for (const auto& a : addresses)
        EXPECT_EQ (VondUpdate::isValidHttpsAddress (juce::String::fromUTF8 (a.text)), a.valid) << a.text;
}

// The tests' manifest address is taken only when its host is this machine's loopback address.
TEST (UpdateRules, LoopbackTestAddress)
{
    const struct
    {
        const char* text;
        bool valid;
    } addresses[] = { { "http://127.0.0.1:8080/manifest.json", true },
                      { "http://127.0.0.1/manifest.json", true },
                      { "http://127.0.0.1:80@example.com/manifest.json", false },
                      { "http://127.0.0.1.example.com/manifest.json", false },
                      { "http://127.0.0.1:/manifest.json", false },
                      { "http://127.0.0.1:80x/manifest.json", false },
                      { "http://127.0.0.1:8080", false },
                      { "http://127.0.0.1\\@example.com/", false },
                      { "https://127.0.0.1:8080/manifest.json", false },
                      { "", false } };
    for (const auto& a : addresses)
        EXPECT_EQ (VondUpdate::isLoopbackTestAddress (a.text), a.valid) << a.text;
}

// Numbers the framework's parser would gather past a 64-bit integer are refused before parsing;
// long fractions and long digit runs inside strings are ordinary manifest text.
TEST (UpdateRules, ManifestNumbers)
{
    struct Case
    {
        const char* text;
        bool success;
    };
    // The largest 64-bit integer has 19 digits and begins with 922, so 18 nines pass and 19 nines
    // do not. Only digits before the decimal point count towards this, which is why the long ratio
    // passes and -12345678901234567890.5 fails. Exponents have a limit of their own: -300 and +12
    // pass, 123456789 does not. Digits inside a string are not numbers, but a schemaVersion given
    // as a string must still amount to 1.
    const Case cases[] = {
        { R"({"schemaVersion": 1, "products": {"VondMurv": []}})", true },
        { R"({"schemaVersion": 1, "size": 999999999999999999, "products": {"VondMurv": []}})", true },
        { R"({"schemaVersion": 1, "size": 9999999999999999999, "products": {"VondMurv": []}})", false },
        { R"({"schemaVersion": 1, "products": {"VondMurv": 55555555555555555555555[]}})", false },
        { R"({"schemaVersion": 1, "size": -12345678901234567890.5, "products": {"VondMurv": []}})", false },
        { R"({"schemaVersion": 1, "ratio": 0.12345678901234567890123, "products": {"VondMurv": []}})", true },
        { R"({"schemaVersion": 1, "big": 1.5e-300, "small": 4E+12, "products": {"VondMurv": []}})", true },
        { R"({"schemaVersion": 1, "big": 1e123456789, "products": {"VondMurv": []}})", false },
        { R"({"schemaVersion": 1, "big": 4444E4408908088, "products": {"VondMurv": []}})", false },
        { R"({"schemaVersion": 1, "note": "12345678901234567890123", "products": {"VondMurv": []}})", true },
        { R"({"schemaVersion": "1", "products": {"VondMurv": []}})", true },
        { R"({"schemaVersion": "-2147483648", "products": {"VondMurv": []}})", false },
        // The parser takes the character after a '-' as a digit without looking.
        { R"({"schemaVersion": 1, "offset": - 5, "products": {"VondMurv": []}})", true },
        { R"({"schemaVersion": 1, "products": {"VondMurv": [-)", false },
        { R"({"schemaVersion": 1, "x": -x, "products": {"VondMurv": []}})", false },
    };
    for (const auto& c : cases)
    {
        const auto result = VondUpdate::evaluateManifest (c.text);
        EXPECT_EQ (result.success, c.success) << c.text;
        // Each refusal gives the same message, whether the cause is a number, the syntax or the
        // schema version.
        if (! c.success)
            EXPECT_EQ (result.message, "Update manifest has an unsupported format.") << c.text;
    }

    // Text after a NUL is neither checked nor parsed: here it would overflow the parser's integer.
    const char hidden[] = "[-\0" "999999999999999999999999999999";
    // The length is given explicitly, one less than sizeof to leave out the literal's own
    // terminator, so fromUTF8 is offered the bytes after the embedded NUL too.
    const auto result = VondUpdate::evaluateManifest (juce::String::fromUTF8 (hidden, (int) sizeof (hidden) - 1));
    // What stands before the NUL is just "[-", which is no manifest.
    EXPECT_FALSE (result.success);
}

// Runs one check for each reply and compares the whole visible result: status text, times,
// version, flags and the stored file.
TEST_F (UpdateServiceTest, ManifestOutcomes)
{
    LoopbackHttpServer server;

    // 1.2.5 must win. 1.3.0 is out because its channel "Stable" differs in case, 1.4.0 because its
    // page is not a valid address, 2.0.0 because of its major version and the beta because its
    // version does not parse. 1.2.5 has a plain http downloadPage but qualifies through its https
    // download address, and it beats 1.2.0 and 1.1.5.
    const auto bestOfMany = releases (entry ("1.1.5", "https://example.invalid/115") + ","
                                      + entry ("1.2.0", "https://example.invalid/120") + ","
                                      + entry ("1.2.0-beta", "https://example.invalid/beta") + ","
                                      + entry ("2.0.0", "https://example.invalid/200") + ","
                                      + entry ("1.3.0", "https://example.invalid/130", "Stable") + ","
                                      + entry ("1.4.0", "https://example.invalid/$(id)") + ","
                                      + "{\"channel\": \"stable\", \"version\": \"1.2.5\", \"downloadPage\": \"http://example.invalid/\","
                                        " \"download\": \"https://example.invalid/125\"}");
    // Spaces after the closing brace bring the text to exactly the limit. It must be accepted, so
    // the limit itself is still allowed.
    auto exactlyAtCap = releases ("");
    exactlyAtCap += std::string ((size_t) VondUpdate::maxManifestBytes - exactlyAtCap.size(), ' ');

    struct Case
    {
        const char* name;
        LoopbackHttpServer::Reply reply;
        juce::String status;
        // Tells whether a usable manifest was read, not whether an update was found: being up to
        // date is a success too.
        bool success;
        juce::String version;
    };
    // The size limit is tested in two ways. A declared length of 600000 with a two-byte body is
    // refused on the header, and the reply without a length is refused on what is actually
    // received. The schema version may be the number 1 or the string "1", while 100 nested arrays
    // go past the allowed depth.
    const Case cases[] = {
        { "found", LoopbackHttpServer::ok (bestOfMany), "New version available: 1.2.5", true, "1.2.5" },
        { "only a new major", LoopbackHttpServer::ok (releases (entry ("2.0.0", "https://example.invalid/"))), upToDate, true, "" },
        { "empty list", LoopbackHttpServer::ok (releases ("")), upToDate, true, "" },
        { "at the size cap", LoopbackHttpServer::ok (exactlyAtCap), upToDate, true, "" },
        { "not listed", LoopbackHttpServer::ok ("{\"schemaVersion\": \"1\", \"products\": {}}"),
          "VondMurv is not listed in the update manifest.", false, "" },
        { "other schema", LoopbackHttpServer::ok ("{\"schemaVersion\": 2, \"products\": {\"VondMurv\": []}}"), unsupported, false, "" },
        { "bad JSON", LoopbackHttpServer::ok ("{\"schemaVersion\": 1, \"products\": "), unsupported, false, "" },
        { "too deep", LoopbackHttpServer::ok (std::string (100, '[') + std::string (100, ']')), unsupported, false, "" },
        { "not found", LoopbackHttpServer::status (404, "Not Found"), unavailable, false, "" },
        { "server error", LoopbackHttpServer::status (500, "Internal Server Error"), unavailable, false, "" },
        { "redirect to http", LoopbackHttpServer::redirect (server.url ("/elsewhere")), unavailable, false, "" },
        { "moved permanently to http", LoopbackHttpServer::redirect (server.url ("/elsewhere"), 301, "Moved Permanently"),
          unavailable, false, "" },
        { "redirect without a location", LoopbackHttpServer::status (302, "Found"), unavailable, false, "" },
        { "no content", LoopbackHttpServer::status (204, "No Content"), unavailable, false, "" },
        { "declared too large", { "HTTP/1.1 200 OK\r\nContent-Length: 600000\r\nConnection: close", "{}" },
          "Update manifest is too large.", false, "" },
        { "too large without a length", LoopbackHttpServer::unbounded (std::string (600000, ' ')),
          "Update manifest is too large.", false, "" },
    };

    for (const auto& c : cases)
    {
        // Removes the success time stored by the previous case, which a failing case would
        // otherwise load and report.
        prefs.deleteFile();
        server.setReply (c.reply);
        const auto service = makeService (server.url());
        const auto before = juce::Time::currentTimeMillis();

        service->requestCheck (true);
        // The status changes inside requestCheck(), so a caller sees it without waiting for the
        // worker.
        EXPECT_EQ (service->snapshot().status, "Checking for updates...") << c.name;
        ASSERT_TRUE (waitIdle (*service)) << c.name;

        const auto state = service->snapshot();
        EXPECT_EQ (state.status, c.status) << c.name;
        // The attempt time is set for failed checks as well, which lets the schedule space out
        // attempts while the service is down.
        EXPECT_GE (state.lastAttemptMs, before) << c.name;
        // 0 stands for no success so far.
        EXPECT_EQ (state.lastSuccessfulMs > 0, c.success) << c.name;
        EXPECT_EQ (state.latestVersion, c.version) << c.name;
        // The flag and the notice need a version that was found; a successful check without one
        // raises neither.
        EXPECT_EQ (state.foundByManualCheck, c.version.isNotEmpty()) << c.name;
        EXPECT_EQ (service->shouldShowNotice(), c.version.isNotEmpty()) << c.name;
        EXPECT_TRUE (prefs.existsAsFile()) << c.name;
    }
    // One request for each case: redirects are not followed and failures are not retried.
    EXPECT_EQ (server.requests(), (int) std::size (cases));
}

TEST_F (UpdateServiceTest, ChecksEndByTheirDeadline)
{
    LoopbackHttpServer server;
    // Accepts the connection and reads the request but never answers.
    const LoopbackHttpServer::Reply silent { {}, {}, 0, true };
    auto trickle = LoopbackHttpServer::ok (releases (""));
    // The body has 50 bytes, so it would take about 5 seconds, well past the 1.5 second deadline.
    // Data keeps arriving all the while, so a limit on silence alone would not end this check; the
    // deadline has to cover the whole of it.
    trickle.trickleMs = 100;

    for (const auto& reply : { silent, trickle })
    {
        server.setReply (reply);
        const auto service = makeService (server.url(), 1500);
        const auto start = juce::Time::getMillisecondCounter();
        service->requestCheck (true);
        ASSERT_TRUE (waitIdle (*service, 8000));
        // Bounded by the deadline plus the stream's cancellation latency, far inside the stop wait.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1500u + 3000u);
        // A check that ran out of time looks like any other connection failure and leaves no
        // success time.
        EXPECT_EQ (service->snapshot().status, unavailable);
        EXPECT_EQ (service->snapshot().lastSuccessfulMs, 0);
    }
}

TEST_F (UpdateServiceTest, DestructionDuringACheckWaitsForTheWorkerAndIsPrompt)
{
    LoopbackHttpServer server;
    server.setReply ({ {}, {}, 0, true });
    auto service = makeService (server.url());
    service->requestCheck (true);
    // Without this wait the service could be destroyed before the worker had begun, and the
    // blocked request would not be tested.
    ASSERT_TRUE (waitChecking (*service));
    juce::Thread::sleep (200);  // well inside the blocked request
    ASSERT_TRUE (service->isChecking());

    const auto start = juce::Time::getMillisecondCounter();
    // Destruction has to cancel the request and then wait for the worker; the server never
    // answers, so nothing else would end it early.
    service.reset();
    // Finishing below the stop wait shows that the cancellation worked and the wait was not simply
    // used up.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) VondUpdate::stopWaitMs);
    EXPECT_EQ (server.requests(), 1);
}

// Covers when an automatic check is due, then how preferences are written, read back and replaced
// by defaults when they cannot be read.
TEST_F (UpdateServiceTest, ScheduleAndPreferences)
{
    const auto now = juce::Time::currentTimeMillis();
    struct Case
    {
        const char* name;
        bool automatic;
        juce::int64 lastAttempt, lastSuccess;
        bool due;
    };
    // Two intervals apply. An attempt 10 hours ago blocks a new one and one 25 hours ago does not;
    // a success 240 hours (10 days) ago still blocks, although its attempt is old enough, and one
    // 744 hours (31 days) ago does not. Times in the future, as after a clock change, must not
    // hold checks back.
    const Case cases[] = {
        { "opt-in off", false, 0, 0, false },
        { "never checked", true, 0, 0, true },
        { "attempt 10 h ago", true, now - 10 * hourMs, 0, false },
        { "attempt 25 h ago", true, now - 25 * hourMs, 0, true },
        { "success 10 days ago", true, now - 240 * hourMs, now - 240 * hourMs, false },
        { "success 31 days ago", true, now - 744 * hourMs, now - 744 * hourMs, true },
        { "success in the future", true, 0, now + 24 * hourMs, true },
        { "attempt in the future", true, now + 24 * hourMs, 0, true },
    };

    for (const auto& c : cases)
    {
        // Written before the service is made, because the service takes its preferences from the
        // file at construction.
        writePrefs (c.automatic, c.lastAttempt, c.lastSuccess);
        // Port 1 on the loopback address: nothing listens, the check fails at once.
        const auto service = makeService ("http://127.0.0.1:1/manifest.json");
        EXPECT_EQ (service->isAutomaticallyChecking(), c.automatic) << c.name;
        EXPECT_EQ (service->snapshot().lastAttemptMs, c.lastAttempt) << c.name;

        const auto before = juce::Time::currentTimeMillis();
        // Returns without a request when no check is due, in which case waitIdle() comes back at
        // once.
        service->maybeAutomaticCheck();
        ASSERT_TRUE (waitIdle (*service)) << c.name;
        const auto state = service->snapshot();
        EXPECT_EQ (state.lastAttemptMs >= before, c.due) << c.name;
        // The status also settles the row with a future attempt, whose stored time is later than
        // "before" whether or not a check ran.
        EXPECT_EQ (state.status, c.due ? unavailable : juce::String ("No update check performed.")) << c.name;
    }

    // The file is one line of JSON with the timestamps as decimal strings; a new service reads it.
    writePrefs (false, 0, 0);
    {
        const auto service = makeService ("http://127.0.0.1:1/manifest.json");
        service->setAutomaticallyCheck (true);
        // Waits for any check that switching the option on has started, so the file is complete
        // when it is read below.
        ASSERT_TRUE (waitIdle (*service));
    }
    const auto text = prefs.loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    const auto json = juce::JSON::parse (text);
    EXPECT_TRUE ((bool) json["automaticallyCheck"]);
    // Millisecond times need more than 32 bits; as strings they do not depend on how a JSON reader
    // treats large numbers.
    EXPECT_TRUE (json["lastAttemptMs"].isString());
    EXPECT_EQ (json["lastSuccessfulMs"].toString(), "0");
    // This service is asked for no check, so the values it reports come straight from the file.
    const auto reread = makeService ("http://127.0.0.1:1/");
    EXPECT_TRUE (reread->isAutomaticallyChecking());
    EXPECT_EQ (reread->snapshot().lastAttemptMs, json["lastAttemptMs"].toString().getLargeIntValue());

    // Unreadable preferences leave the defaults.
    for (const auto* bad : { "not json", "[1, 2]", "{\"automaticallyCheck\": true, \"x\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}" })
    {
        ASSERT_TRUE (prefs.replaceWithText (bad));
        // The deeply nested text does say true for automaticallyCheck, yet false is expected: the
        // file is refused as a whole and not read in part.
        EXPECT_FALSE (makeService ("http://127.0.0.1:1/")->isAutomaticallyChecking()) << bad;
    }
    prefs.deleteFile();
    // A directory in place of the file cannot be read as text and must also lead to the defaults.
    ASSERT_TRUE (prefs.createDirectory());
    EXPECT_FALSE (makeService ("http://127.0.0.1:1/")->isAutomaticallyChecking());
    // Frees the path, so that a later test can put a file there again.
    prefs.deleteRecursively();
}

TEST_F (UpdateServiceTest, FoundFlagsFollowTheGenerationAndRequestsDoNotQueue)
{
    LoopbackHttpServer server;
    // The 400 ms delay keeps the check running long enough for the calls below to arrive in the
    // middle of it.
    server.setReply (LoopbackHttpServer::ok (releases (entry ("1.2.0", "https://example.invalid/120")), 400));
    writePrefs (true, 0, 0);
    const auto service = makeService (server.url());

    // A scheduled check overtaken by switching the opt-in off keeps its result but raises no flag.
    service->maybeAutomaticCheck();
    ASSERT_TRUE (waitChecking (*service));
    service->requestCheck (true);  // ignored while a check runs
    // Switching the option off makes the running check outdated without stopping it: its version
    // and status are still stored, but the found flags stay down and no notice appears.
    service->setAutomaticallyCheck (false);
    ASSERT_TRUE (waitIdle (*service));
    auto state = service->snapshot();
    EXPECT_EQ (state.status, "New version available: 1.2.0");
    EXPECT_EQ (state.latestVersion, "1.2.0");
    EXPECT_FALSE (state.foundByAutomaticCheck);
    EXPECT_FALSE (state.foundByManualCheck);
    EXPECT_FALSE (service->shouldShowNotice());
    // One request in total, so the manual request made during the check was dropped and not kept
    // for later.
    EXPECT_EQ (server.requests(), 1);

    // With the worker idle again, the same call starts a check, and its result raises the manual
    // flag.
    service->requestCheck (true);
    ASSERT_TRUE (waitIdle (*service));
    EXPECT_TRUE (service->snapshot().foundByManualCheck);
    EXPECT_TRUE (service->shouldShowNotice());
    // Takes back the notice, which at this point rests on the manual flag alone.
    service->clearManualFound();
    EXPECT_FALSE (service->shouldShowNotice());

    // A scheduled request the worker drops gives back the status it replaced.
    writePrefs (true, 0, 0);
    // The preferences were written again because the first service had switched the option off.
    const auto fresh = makeService (server.url());
    fresh->maybeAutomaticCheck();
    // Comes right after the request, so the worker may or may not have picked it up. The assertion
    // below holds both ways: a dropped request restores the earlier status and a finished check
    // sets its own, so the checking text must not remain.
    fresh->setAutomaticallyCheck (false);
    ASSERT_TRUE (waitIdle (*fresh));
    EXPECT_NE (fresh->snapshot().status, "Checking for updates...");
}
