// vondmurv-cli: the project's headless harness. The formats printed here are read by other
// checks, so they change only together with those checks.

#include "Bank.h"
#include "Randomise.h"
#include "Render.h"
#include "Screenshot.h"
#include "State.h"
#include "parameters/Destinations.h"
#include "processor/PluginProcessor.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
// Everything here goes to stderr, so output redirected from stdout holds only a command's own data
// and never the help text.
void printUsage()
{
    std::fputs ("usage: vondmurv-cli COMMAND\n"
                "commands:\n"
                "  parameters     every parameter of the layout, tab-separated, in layout order\n"
                "  destinations   the modulation destination names, index and name\n"
                "  render --in IN.wav --out OUT.wav [--state FILE] [--set ID=VALUE]... [--rate HZ]\n"
                "         [--block N] [--midi FILE.mid] [--play] [--tempo BPM]\n"
                "                 processes a WAV file and its tails, writes 32-bit float WAV;\n"
                "                 by default as the standalone application plays (transport\n"
                "                 stopped, 120 BPM); --play runs a transport from the start,\n"
                "                 --tempo sets its tempo (default 120)\n"
                "  state --out FILE [--set ID=VALUE]...\n"
                "                 writes a state document of the default sound with the changes\n"
                "  bank --in FOLDER --out FILE\n"
                "                 packs the folder's .vmpreset documents into a factory bank\n"
                "  randomise --out FILE [--state FILE] [--seed N] [--what NAME]... [--set ID=VALUE]...\n"
                "            [--profile FILE.vmsettings]\n"
                "                 runs randomise commands (order, param, all, structural, lfos, matrix,\n"
                "                 mods, mods-keep-timing, shuffle-lfos, shuffle-lfos-keep-timing,\n"
                "                 matrix-page-1, matrix-page-2; default all) and writes the state;\n"
                "                 prints each command's undo step and its number of draws\n"
                "  state --in FILE\n"
                "                 loads a state and prints id=value for every parameter off its\n"
                "                 default, then effectOrder and the ten slot types\n"
                "  screenshot --out FILE.png [--page NAME] [--size WxH] [--state FILE] [--set ID=VALUE]...\n"
                "                 draws the editor window to a PNG without showing it\n"
                "  ui-tree [--page NAME] [--size WxH] [--state FILE] [--set ID=VALUE]...\n"
                "                 lists every visible component of that window, tab-separated\n",
                stderr);
    // The page names come from the list that screenshotPages() returns, so a page added there
    // appears here without a change to the text above.
    std::fputs ("pages:", stderr);
    for (const auto& page : screenshotPages())
        std::fprintf (stderr, " %s", page.name);
    std::fputs ("\n", stderr);
}

// Shortest decimal text that reads back to the same float.
juce::String number (float value)
{
    // The 64 characters are far more than the shortest form of a float needs. std::to_chars writes
    // no terminating zero, so the length has to come from result.ptr. It ignores the locale and
    // picks the shorter notation: 0.1f gives 0.1, while 100000 gives 1e+05, so a reader of the
    // table must accept exponents.
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

// Read from a freshly constructed processor, so each value printed as the default is the
// parameter's own plain default, not a round trip through its normalised range.
juce::String describe (int index, juce::AudioProcessorParameter* parameter)
{
    // The processor hands out base class pointers, but the ID and the range belong to the ranged
    // class. Every parameter in the layout must therefore derive from it; jassert checks this in
    // debug builds only.
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
    jassert (ranged != nullptr);

    // These three columns are common to every kind, and each branch below adds seven more to match
    // the ten headings in printParameters(). A new kind of parameter needs its own branch, or its
    // row ends after the name.
    juce::StringArray fields { juce::String (index), ranged->getParameterID(), ranged->getName (1024) };

    if (auto* b = dynamic_cast<juce::AudioParameterBool*> (parameter))
    {
        fields.addArray ({ "bool", "0", "1", "1", "1", b->get() ? "1" : "0", "" });
    }
    else if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        // The value of a choice is its index from zero, so four choices give a maximum of 3. The
        // names share one column, split by a bar, so a name must not contain a bar or a tab.
        fields.addArray ({ "choice", "0", juce::String (c->choices.size() - 1), "1", "1",
                           juce::String (c->getIndex()), c->choices.joinIntoString ("|") });
    }
    else if (auto* i = dynamic_cast<juce::AudioParameterInt*> (parameter))
    {
        // JUCE keeps the range of an integer parameter as floats; rounding brings the bounds back
        // to whole numbers.
        const auto& range = i->getNormalisableRange();
        fields.addArray ({ "int", juce::String (juce::roundToInt (range.start)), juce::String (juce::roundToInt (range.end)),
                           "1", "1", juce::String (i->get()), "" });
    }
    else if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameter))
    {
        // An interval of 0 means that values are not snapped to steps, and a skew of 1 means a
        // linear range.
        const auto& range = f->getNormalisableRange();
        fields.addArray ({ "float", number (range.start), number (range.end), number (range.interval), number (range.skew),
                           number (f->get()), "" });
    }

    // The empty last field still gets its tab, so rows without choices keep ten columns.
    return fields.joinIntoString ("\t");
}

int printParameters()
{
    VondMurvAudioProcessor processor;
    std::puts ("index\tid\tname\tkind\tminimum\tmaximum\tinterval\tskew\tdefault\tchoices");

    // The printed index is the position in this list, so inserting or moving a parameter renumbers
    // the rows after it.
    const auto& list = processor.getParameters();
    for (int i = 0; i < list.size(); ++i)
        std::puts (describe (i, list[i]).toRawUTF8());
    return 0;
}

int printDestinations()
{
    std::puts ("index\tname");
    const auto names = VondEffects::allDestinationChoices();
    for (int i = 0; i < names.size(); ++i)
        std::printf ("%d\t%s\n", i, names[i].toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // This must come before any command, since processors and windows rely on JUCE's message
    // manager. As a local of main it outlives everything a command creates.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    using CommandWithArguments = int (*) (const std::vector<juce::String>&);
    const std::pair<const char*, CommandWithArguments> withArguments[] = {
        { "render", &renderCommand }, { "bank", &bankCommand }, { "randomise", &randomiseCommand }, { "state", &stateCommand }
    };
    for (const auto& [name, command] : withArguments)
    {
        // The count is tested first, because argv[1] names no command when the program is run
        // without arguments.
        if (argc >= 2 && std::strcmp (argv[1], name) == 0)
        {
            std::vector<juce::String> args;
            // Starting at 2 skips the program and command names: "state --in a" passes on "--in"
            // and "a". The conversion from UTF-8 keeps file names outside ASCII intact.
            for (int i = 2; i < argc; ++i)
                args.push_back (juce::String::fromUTF8 (argv[i]));
            return command (args);
        }
    }

    if (argc >= 2 && (std::strcmp (argv[1], "screenshot") == 0 || std::strcmp (argv[1], "ui-tree") == 0))
    {
        std::vector<juce::String> args;
        for (int i = 2; i < argc; ++i)
            args.push_back (juce::String::fromUTF8 (argv[i]));
        // The outer test has already limited the name to these two, so anything but screenshot is
        // ui-tree here.
        return std::strcmp (argv[1], "screenshot") == 0 ? screenshotCommand (args) : uiTreeCommand (args);
    }

    // The listings take no options, so the count must be exactly 2; "parameters x" falls through
    // to the usage text.
    if (argc == 2 && std::strcmp (argv[1], "parameters") == 0)
        return printParameters();
    if (argc == 2 && std::strcmp (argv[1], "destinations") == 0)
        return printDestinations();

    // A missing command, an unknown one and a listing with extra arguments all end here with exit
    // code 2, the same code stateCommand returns for an error.
    printUsage();
    return 2;
}
