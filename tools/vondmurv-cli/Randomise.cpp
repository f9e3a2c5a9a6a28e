// vondmurv-cli randomise: runs the randomise commands on a state, reproducibly with --seed.

#include "Randomise.h"

#include "Render.h"
#include "processor/PluginProcessor.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

namespace
{
// The parsed command line. A default-constructed File or an empty seed means the option was not
// given; what and sets keep the order in which they were typed.
struct Options
{
    juce::File out, state, profile;
    std::optional<juce::int64> seed;
    juce::StringArray what;
    std::vector<std::pair<juce::String, juce::String>> sets;
};

// Prints the message and returns the exit code, so a caller stops with "return fail (...)".
// Nothing is thrown in this command.
int fail (const juce::String& message)
{
    std::fprintf (stderr, "vondmurv-cli randomise: %s\n", message.toRawUTF8());
    return 2;
}

using Command = std::function<void (VondMurvAudioProcessor&)>;

// The single table behind both the names that --what accepts and their dispatch, so a new entry
// here is at once listed, accepted and runnable. Its order is the order of randomiseCommandNames.
const std::vector<std::pair<juce::String, Command>>& commands()
{
    using P = VondMurvAudioProcessor;
    static const std::vector<std::pair<juce::String, Command>> table {
        { "order", [] (P& p) { p.runRandomiseCommand (P::RandomiseCommand::order); } },
        { "param", [] (P& p) { p.runRandomiseCommand (P::RandomiseCommand::parameters); } },
        { "all", [] (P& p) { p.runRandomiseCommand (P::RandomiseCommand::all); } },
        { "structural", [] (P& p) { p.runRandomiseCommand (P::RandomiseCommand::structuralAll); } },
        { "lfos", [] (P& p) { p.randomizeInternalModulatorsFromMainGesture(); } },
        { "matrix", [] (P& p) { p.randomizeCompleteMatrix(); } },
        { "mods", [] (P& p) { p.randomizeModulators (false); } },
        { "mods-keep-timing", [] (P& p) { p.randomizeModulators (true); } },
        { "shuffle-lfos", [] (P& p) { p.shuffleLfos (false); } },
        { "shuffle-lfos-keep-timing", [] (P& p) { p.shuffleLfos (true); } },
        { "matrix-page-1", [] (P& p) { p.randomizeMatrixBank (0); } },
        { "matrix-page-2", [] (P& p) { p.randomizeMatrixBank (16); } },
    };
    return table;
}

// A whole decimal 64-bit integer, optional minus sign; nothing else.
std::optional<juce::int64> parseSeed (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    juce::int64 value = 0;
    const auto* end = utf8.data() + utf8.size();
    // from_chars skips no spaces and takes no plus sign, and a number beyond 64 bits comes back as
    // an error. It stops at the first foreign character, so "12x" parses as 12 but leaves the
    // pointer short of the end and is refused.
    const auto result = std::from_chars (utf8.data(), end, value, 10);
    if (utf8.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// The state goes to a temporary file beside the target, which is then renamed over it; an
// existing path that is not a regular file is refused.
juce::String writeOutput (const juce::File& out, const juce::MemoryBlock& blob)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link is refused here even when it points to a
    // regular file.
    const auto status = std::filesystem::symlink_status (out.getFullPathName().toStdString(), error);
    if (std::filesystem::exists (status) && ! std::filesystem::is_regular_file (status))
        return "refusing to replace " + out.getFullPathName() + ": not a regular file";

    // The object deletes its temporary file when it goes out of scope, so a failed write leaves no
    // stray file beside the target.
    juce::TemporaryFile temporary (out);
    if (! temporary.getFile().replaceWithData (blob.getData(), blob.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        return "cannot write " + out.getFullPathName();
    return {};
}
} // namespace

const juce::StringArray& randomiseCommandNames()
{
    // Built once, on the first call, and shared by reference after that.
    static const auto names = []
    {
        juce::StringArray list;
        for (const auto& entry : commands())
            list.add (entry.first);
        return list;
    }();
    return names;
}

bool runNamedRandomiser (VondMurvAudioProcessor& processor, const juce::String& name)
{
    for (const auto& [entryName, command] : commands())
    {
        // A linear search for the exact name; with no match the processor is left untouched.
        if (entryName == name)
        {
            command (processor);
            return true;
        }
    }
    return false;
}

int countRandomDraws (juce::int64 before, juce::int64 after, int limit)
{
    // Replays the generator from the first seed, one step at a time, until its state equals the
    // second. Equal seeds give 0. The test comes before each step, so a limit of 2 still
    // recognises 0, 1 and 2 draws, and only then is the answer -1.
    juce::Random replay (before);
    for (int draws = 0; draws <= limit; ++draws)
    {
        if (replay.getSeed() == after)
            return draws;
        replay.nextInt();
    }
    return -1;
}

int randomiseCommand (const std::vector<juce::String>& args)
{
    Options o;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& flag = args[i];
        // Each option takes a value, so the check can be made once, before the option is
        // recognised. The increment below consumes the value and the loop then moves to the next
        // option.
        if (i + 1 >= args.size())
            return fail ("missing value after " + flag);
        const auto& value = args[++i];

        if (flag == "--out")
            o.out = cwd.getChildFile (value);
        else if (flag == "--state")
            o.state = cwd.getChildFile (value);
        else if (flag == "--profile")
            o.profile = cwd.getChildFile (value);
        else if (flag == "--seed")
        {
            o.seed = parseSeed (value);
            if (! o.seed)
                return fail ("--seed must be a decimal 64-bit integer, got '" + value + "'");
        }
        else if (flag == "--what")
        {
            // Names are checked while parsing, before a processor exists. That is why the result
            // of runNamedRandomiser can be ignored further down.
            if (! randomiseCommandNames().contains (value))
                return fail ("unknown command '" + value + "' after --what");
            o.what.add (value);
        }
        else if (flag == "--set")
        {
            if (! value.containsChar ('='))
                return fail ("--set needs ID=VALUE, got '" + value + "'");
            o.sets.emplace_back (value.upToFirstOccurrenceOf ("=", false, false).trim(),
                                 value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else
            return fail ("unknown option '" + flag + "'");
    }

    if (o.out == juce::File())
        return fail ("randomise needs --out FILE");
    if (o.what.isEmpty())
        o.what.add ("all");

    // From here the order decides the result: the state first, then the --set changes on top of
    // it, then the profile, then the seed. The first error ends the command before anything is
    // written.
    VondMurvAudioProcessor processor;
    if (o.state != juce::File())
        if (const auto error = loadCommandLineState (processor, o.state); error.isNotEmpty())
            return fail (error);
    for (const auto& [id, value] : o.sets)
        if (const auto error = applyCommandLineSet (processor, id, value); error.isNotEmpty())
            return fail (error);

    if (o.profile != juce::File())
    {
        // The file is read only if it has the right extension and exists. In the other case an
        // invalid tree leads to the same message as a file with the wrong content.
        const auto tree = o.profile.hasFileExtension (".vmsettings") && o.profile.existsAsFile()
                              ? VondRandom::readProfileFile (o.profile)
                              : juce::ValueTree();
        if (! tree.isValid() || ! tree.hasType (VondRandom::profileType))
            return fail ("not a randomisation profile (.vmsettings): " + o.profile.getFullPathName());
        VondRandom::Profile profile;
        profile.fromValueTree (tree);
        processor.randomProfile = profile;
    }

    // Seeding comes last before the commands, so draws made while constructing or loading cannot
    // shift the sequence. Without --seed the current seed is printed, and passing it back with the
    // same inputs repeats the run.
    if (o.seed)
        processor.messageRandom.setSeed (*o.seed);
    else
        std::fprintf (stderr, "seed %lld\n", (long long) processor.messageRandom.getSeed());

    for (const auto& name : o.what)
    {
        // Called for its side effect: copyState pushes pending parameter values into the tree.
        // Done before the history is cleared, it keeps earlier changes, such as those from --set,
        // out of this command's undo step.
        processor.apvts.copyState();
        processor.undoManager.clearUndoHistory();
        const auto before = processor.messageRandom.getSeed();

        runNamedRandomiser (processor, name);

        // Pushes the command's own parameter changes through as well, so that they are in the undo
        // history before it is asked for a description.
        processor.apvts.copyState();
        const auto description = processor.undoManager.canUndo() ? processor.undoManager.getUndoDescription()
                                                                  : juce::String ("(no change)");
        // With the default limit, a command that took more than ten million draws prints -1.
        std::printf ("%s\t%d\n", description.toRawUTF8(), countRandomDraws (before, processor.messageRandom.getSeed()));
    }
    // Gets the report lines out before a possible write error reaches stderr.
    std::fflush (stdout);

    juce::MemoryBlock blob;
    processor.writeState (blob);
    if (const auto error = writeOutput (o.out, blob); error.isNotEmpty())
        return fail (error);
    return 0;
}
