/*
 * Paints the ABOUT tab and runs its picture cross-fade. The slideshow derives what it shows from a
 * shuffled order, a position in it and the clock time at which the current phase began: a 50 ms
 * timer moves the position on and asks for repaints, and paint works out the blend from the clock.
 * AboutPage arranges the children and, in refreshQuotes, draws new quotations and restarts the
 * slideshow, so its text box stays empty until that first call. Pictures are tested for validity
 * when painted, not when loaded.
 */
#include "ui/settings/AboutPage.h"

#include "ui/settings/SettingsCards.h"
#include "ui/theme/ColourModel.h"

#include "VondMurvBinaryData.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// Each picture has a phase of 12 s: 10 s alone, then 2 s in which the next one fades in. soloMs
// must stay below phaseMs, because fade divides by their difference.
constexpr double phaseMs = 12000.0;
constexpr double soloMs = 10000.0;

// Data that cannot be decoded gives an invalid image, not a missing entry, so the indices of the
// other pictures do not shift.
juce::Image decode (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// Fisher-Yates from the end.
template <typename T>
void shuffle (std::vector<T>& items, juce::Random& random)
{
    // nextInt (i) yields 0 to i - 1, so an item may also stay in place, which an even shuffle
    // needs. With four items, the last is swapped with one of 0..3, the third with one of 0..2 and
    // the second with one of 0..1; a list of none or one skips the loop.
    for (int i = (int) items.size(); i >= 2; --i)
        std::swap (items[(size_t) i - 1], items[(size_t) random.nextInt (i)]);
}
} // namespace

//==============================================================================
AboutSlideshow::AboutSlideshow() : clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    images.push_back (decode (VondMurvBinaryData::tuppin_portrait_1_jpg, VondMurvBinaryData::tuppin_portrait_1_jpgSize));
    images.push_back (decode (VondMurvBinaryData::tuppin_portrait_2_jpg, VondMurvBinaryData::tuppin_portrait_2_jpgSize));
    images.push_back (decode (VondMurvBinaryData::tuppin_portrait_3_jpg, VondMurvBinaryData::tuppin_portrait_3_jpgSize));
    images.push_back (decode (VondMurvBinaryData::tuppin_portrait_4_jpg, VondMurvBinaryData::tuppin_portrait_4_jpgSize));
    // The order holds indices into images, not pictures, and begins as 0, 1, 2, 3 until restart
    // shuffles it.
    order.resize (images.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    specialImage = decode (VondMurvBinaryData::tuppin_catbird_jpg, VondMurvBinaryData::tuppin_catbird_jpgSize);
    random.setSeedRandomly();
}

AboutSlideshow::~AboutSlideshow()
{
    // Ends the ticks while the members that timerCallback uses still exist; they are destroyed
    // before the Timer base.
    stopTimer();
}

void AboutSlideshow::restart()
{
    // Both lists are public and can differ in length after a change from outside; rebuilding gives
    // every picture one valid index again. Otherwise the previous order is shuffled further, so a
    // repeatable sequence needs the same order beforehand as well as the same seed.
    if (order.size() != images.size())
    {
        order.resize (images.size());
        std::iota (order.begin(), order.end(), size_t { 0 });
    }
    if (order.size() > 1)
        shuffle (order, random);
    position = 0;
    phaseStartMs = clock();
    startTimer (50);
    repaint();
}

void AboutSlideshow::timerCallback()
{
    // The start moves on by exactly one phase instead of to the present time, so late ticks do not
    // add up: a tick at 12030 ms leaves the new picture already 30 ms into its phase. After a long
    // stall, each tick advances one picture until the start has caught up.
    if (clock() - phaseStartMs >= phaseMs)
    {
        // The lower bound of 1 avoids a division by zero when the order is empty.
        position = (position + 1) % std::max ((int) order.size(), 1);
        phaseStartMs += phaseMs;
    }
    repaint();
}

// 0 for the first 10 s of a phase, then a straight rise to 1 at 12 s: 11000 ms in gives (11000 -
// 10000) / 2000 = 0.5. If the tick that changes pictures is late, the clamp holds 1, so the next
// picture is already fully shown and the change causes no jump.
double AboutSlideshow::fade() const
{
    return juce::jlimit (0.0, 1.0, (clock() - phaseStartMs - soloMs) / (phaseMs - soloMs));
}

// Goes from position through order to images and checks both steps, since the lists can be changed
// from outside between restarts.
int AboutSlideshow::currentImage() const
{
    if (order.empty() || images.empty() || ! juce::isPositiveAndBelow (position, (int) order.size()))
        return -1;
    const auto index = order[(size_t) position];
    return index < images.size() ? (int) index : -1;
}

float AboutSlideshow::currentOpacity() const
{
    return (float) (1.0 - fade());
}

float AboutSlideshow::nextOpacity() const
{
    return (float) fade();
}

void AboutSlideshow::drawPicture (juce::Graphics& g, const juce::Image& image, float opacity) const
{
    if (! image.isValid() || g.getClipBounds().isEmpty())
        return;
    const juce::Rectangle<float> area (5.0f, 5.0f, std::max ((float) getWidth() - 10.0f, 0.0f), std::max ((float) getHeight() - 10.0f, 0.0f));
    const float scale = std::min ({ 1.0f, area.getWidth() / (float) image.getWidth(), area.getHeight() / (float) image.getHeight() });
    const auto placed = juce::Rectangle<float> ((float) image.getWidth() * scale, (float) image.getHeight() * scale).withCentre (area.getCentre());
    g.setOpacity (opacity);
    g.drawImage (image, placed);
    // The opacity belongs to the graphics context, so it is set back for whatever is drawn next.
    g.setOpacity (1.0f);
}

void AboutSlideshow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    VondSettingsCards::fill (g, bounds, juce::Colour (0xff050812), 8.0f);

    if (showingSpecial && specialImage.isValid())
    {
        drawPicture (g, specialImage, 1.0f);
    }
    else
    {
        const int current = currentImage();
        if (current < 0 || ! images[(size_t) current].isValid())
            return;
        // One clock reading serves both pictures, so their opacities add up to 1; separate calls
        // to currentOpacity and nextOpacity would each read the clock.
        const auto amount = (float) fade();
        drawPicture (g, images[(size_t) current], 1.0f - amount);
        if (amount > 0.0f)
        {
            // After the last position the order wraps to its first entry. It cannot be empty here,
            // because currentImage has just found an index in it.
            const auto next = order[(size_t) (position + 1) % order.size()];
            if (next < images.size())
                drawPicture (g, images[next], amount);
        }
    }

    VondSettingsCards::outline (g, bounds, 8.0f, 0xbf, 1.0f);
}

void AboutSlideshow::mouseUp (const juce::MouseEvent& event)
{
    // Only a plain click counts: drags and popup-menu clicks are ignored, and without a valid
    // fifth picture there is nothing to swap to.
    if (event.mouseWasDraggedSinceMouseDown() || event.mods.isPopupMenu() || ! specialImage.isValid())
        return;
    // The fifth picture does not change, so it needs no timer. Going back does not resume the old
    // phase: restart reshuffles and begins a new one.
    showingSpecial = ! showingSpecial;
    if (showingSpecial)
        stopTimer();
    else
        restart();
    repaint();
}

// Forgets the fifth picture whenever the visibility changes. isShowing also asks the parents, so
// becoming visible inside a page that is not on screen leaves the timer stopped.
void AboutSlideshow::visibilityChanged()
{
    showingSpecial = false;
    if (isShowing())
        restart();
    else
        stopTimer();
}

//==============================================================================
const juce::StringArray& AboutPage::quotations()
{
    // Built on the first call and shared from then on, so the returned reference stays valid. The
    // draw in refreshQuotes follows the list's length, so entries can be added or removed here
    // alone.
    static const juce::StringArray list {
        "Hessa Lunn, tape op - Leave the tape running. The take you were saving yourself for already happened.",
        "A night-shift radio engineer - Silence is not empty. It is a room holding its breath.",
        "Orrin Vale, piano tuner - Listen to the note, not the key. The key only asked.",
        "The lighthouse keeper's daughter - Fog horns taught me patience: one long tone, then wait for the sea to answer.",
        "Brannoc Teal, bell founder - Every bell is cast twice: once in bronze and once in the ear of whoever hears it.",
        "A retired foley artist - Half of all thunder is a sheet of tin and someone who cared.",
        "Mirel Osk, cellist - Play the rest as if it were a note. It is.",
        "Quill Aberly, synth repairer - Noise is just music that has not been introduced yet.",
        "The woman who fixes organs - Dust in a pipe is a quieter kind of song.",
        "Tobin Marsh, field recordist - Stand still long enough and the forest forgets you are there. Then it starts talking.",
        "An old busker at the ferry - Play for the pigeons on a slow day. They are honest critics.",
        "Sela Fenwright, sound designer - If it sounds right backwards, it was probably right forwards too.",
        "Ives Carrow, drummer - Time is not kept. It is lent, and you give it back at the end of the bar.",
        "A maker of wooden whistles - The wood decides the pitch. I just remove what is arguing.",
        "Nell Harrowgate, mastering engineer - Turn it down and listen again. Loud is a very convincing liar.",
        "The caretaker of a concert hall - The best seat in the house is wherever the cleaner hums.",
        "Dorrin Pell, luthier - A guitar takes a year to build and ten to become itself.",
        "A choir mistress from the valley - Breathe together first. The singing takes care of itself.",
        "Ashby Quorn, circuit bender - Every fault is a feature waiting for a good name.",
        "Lio Brenner, harbour pilot - The engine's hum tells you more about the weather than the forecast ever will.",
        "A beekeeper with a microphone - A hive in June holds one chord for a whole afternoon. I have never tired of it.",
        "Pemberly Rusk, producer - Finish it badly, then finish it again. Only finished things can get better.",
        "The night porter - After midnight the building ticks like a clock that forgot which hour it was.",
        "Garnet Hale, accordion player - Squeeze slowly. The instrument remembers every hurry.",
        "Wenna Troll, tape loop artist - Repeat anything long enough and it starts to tell you what it really is.",
        "A signal box attendant - Every train has its own voice. The late ones sound apologetic.",
        "Corvin Ash, modular patcher - Pull one cable out and listen. The silence tells you what it was doing.",
        "Sister Maudry, bell ringer - Ringing changes is arithmetic you can hear from the next village.",
        "The studio cat - Sat on the mixing desk. Pushed a fader. It was better.",
        "Fenna Grove, composer - Write the quiet parts first. The loud ones always find their own way in.",
        "An apprentice boat builder - A hull sings while you plane it. When it stops singing, stop planing.",
        "Haldor Wick, violin teacher - Slow practice is the fastest road I know.",
        "The woman at the record stall - Scratches are just the record remembering the parties.",
        "Rook Delany, live mixer - Nobody in the crowd hears your mistake. They hear your face when you notice it.",
        "A clockmaker on Ferry Lane - Two hundred clocks and none agree. The room sounds like rain.",
        "Ysolde Carr, radio playwright - Close the door slowly on air and the listener builds the whole house.",
        "Bramwell Oast, church organist - The building is the instrument. I only press where it asks.",
        "A shepherd who whistles - The dog knows four notes. We have had long conversations.",
        "Tamsin Reede, mic maker - Point it at what you love and then step back a little.",
        "Juniper Falk, delay enthusiast - Say it once. The room will say it again, and kinder.",
        "The long-distance lorry driver - Tyres on a wet road: the longest drone record ever pressed.",
        "Osric Penhallow, kettle drummer - Tune the drum, then tune the silence after it.",
        "A child with a tin can telephone - It works better if you both whisper." };
    return list;
}

const juce::String& AboutPage::dedication()
{
    static const juce::String text ("For everyone who stayed after the last song to help carry the cables.\nThe quiet ones heard you.");
    return text;
}

AboutPage::AboutPage()
{
    addAndMakeVisible (slideshow);

    revisionLabel.setText ("ABOUT VONDMURV  |  REV 032", juce::dontSendNotification);
    revisionLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    VondTheme::setColour (revisionLabel, juce::Label::textColourId, juce::Colour (0xff58cbfd));
    addAndMakeVisible (revisionLabel);

    quotesEditor.setMultiLine (true, true);
    quotesEditor.setReadOnly (true);
    quotesEditor.setScrollbarsShown (true);
    quotesEditor.setCaretVisible (false);
    VondTheme::setColour (quotesEditor, juce::TextEditor::backgroundColourId, juce::Colour (0xff080c1c));
    VondTheme::setColour (quotesEditor, juce::TextEditor::textColourId, juce::Colour (0xe0ffffff));
    VondTheme::setColour (quotesEditor, juce::TextEditor::outlineColourId, juce::Colour (0xff493b75));
    quotesEditor.setFont (juce::Font (12.5f));
    addAndMakeVisible (quotesEditor);

    dedicationLabel.setText (dedication(), juce::dontSendNotification);
    dedicationLabel.setJustificationType (juce::Justification::centred);
    VondTheme::setColour (dedicationLabel, juce::Label::textColourId, juce::Colour (0xf0ffffff));
    dedicationLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    // Allows the text to be squeezed to 78 % of its width when the label is narrow.
    dedicationLabel.setMinimumHorizontalScale (0.78f);
    addAndMakeVisible (dedicationLabel);

    random.setSeedRandomly();
}

AboutPage::~AboutPage() = default;

// Acts on the next shuffle, so it has to come before refreshQuotes; until then both generators
// keep their random seeds.
void AboutPage::setSeeds (juce::int64 quotationSeed, juce::int64 slideshowSeed)
{
    random.setSeed (quotationSeed);
    slideshow.random.setSeed (slideshowSeed);
}

// Shuffles the indices of the whole list and takes the first nineteen, so no entry appears twice
// in one draw. A shorter list would be shown in full.
void AboutPage::refreshQuotes()
{
    const auto& all = quotations();
    std::vector<int> indices ((size_t) all.size());
    std::iota (indices.begin(), indices.end(), 0);
    shuffle (indices, random);

    juce::String text;
    for (size_t k = 0; k < std::min (indices.size(), (size_t) shownQuotations); ++k)
        text << all[indices[k]] << "\n\n";
    // Drops the blank lines after the last entry; false means that no text-change message is sent.
    quotesEditor.setText (text.trimEnd(), false);
    quotesEditor.moveCaretToTop (false);
    slideshow.restart();
}

// Paints the card behind the dedication, whose bounds resized has set. It reaches 5 px past the
// label at the sides and 4 px above and below, within the 7 px that resized leaves free around it.
void AboutPage::paint (juce::Graphics& g)
{
    const auto label = dedicationLabel.getBounds();
    if (label.getWidth() < 1 || label.getHeight() < 1)
        return;
    VondSettingsCards::draw (g, label.toFloat().expanded (5.0f, 4.0f), juce::Colour (0xff0d132b), 8.0f, 0x9e, 1.0f);
}

void AboutPage::resized()
{
    juce::Rectangle<int> area (8, 4, std::max (getWidth() - 16, 0), std::max (getHeight() - 8, 0));
    const int d = area.getWidth();

    revisionLabel.setBounds (area.removeFromTop (32));
    area.removeFromTop (5);
    const int f = area.getHeight();
    // The two rules meet at 492, where 492 / 6 = 82, so the band does not jump while the window is
    // resized; it stops growing at 624, where a sixth is 104.
    const int band = f < 492 ? 82 : std::min (f / 6, 104);
    dedicationLabel.setBounds (area.removeFromBottom (band).reduced (7));
    area.removeFromBottom (10);
    const int r = area.getHeight();

    // The slideshow takes about a third of the width at the right, in a 3:4 shape unless the
    // height runs out, and the quotations take the rest less a 16 px gap. On a 1000 x 600 page, d
    // is 984, s is 335 and r is 453: the slideshow is 335 x 447 at x = 657, and the quotations are
    // 633 wide and end at 641.
    const int s = juce::jlimit (260, 390, juce::roundToInt (d * 0.34));
    const int shown = std::min (d, s);
    slideshow.setBounds (8 + d - shown, area.getY(), s, std::min (juce::roundToInt (s * 4.0 / 3.0), r));
    quotesEditor.setBounds (8, area.getY(), std::max (d - shown - 16, 0), r);
}
