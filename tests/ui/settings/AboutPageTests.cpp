/*
 * Checks the About page's quotations and layout, and the slideshow beside them. The page tests
 * refresh or resize a page and read its child components back. The slideshow tests replace its
 * clock with a variable, or send it mouse events, and call its callbacks directly, so fades and
 * picture changes are checked without waiting. The clock has to be in place before restart(),
 * which takes the start of the first phase from it.
 */
#include "ui/settings/SettingsTestSupport.h"

#include "VondMurvBinaryData.h"

#include <set>

using namespace VondSettingsTest;

namespace
{
// Splitting at line breaks keeps empty entries, so the blank lines between quotations stay in the
// list and can be checked.
juce::StringArray shownQuotations (const AboutPage& page)
{
    juce::StringArray entries;
    entries.addTokens (page.quotesEditor.getText(), "\n", {});
    return entries;
}
} // namespace

TEST (AboutPage, EveryVisitShowsNineteenDistinctQuotationsFromTheTop)
{
    const auto& all = AboutPage::quotations();
    ASSERT_EQ (all.size(), 43);
    for (const auto& quotation : all)
    {
        EXPECT_TRUE (quotation.contains (" - ")) << quotation;
        // The page text is split at line breaks, so a break inside a quotation would be counted as
        // two entries.
        EXPECT_FALSE (quotation.containsAnyOf ("\r\n")) << quotation;
        EXPECT_LE (quotation.length(), 140) << quotation;
    }
    // A set drops duplicates, so a full count proves that all the texts differ. The check on each
    // visit can then compare texts.
    EXPECT_EQ (std::set<juce::String> (all.begin(), all.end()).size(), 43u);

    AboutPage page;
    page.setBounds (0, 0, 724, 504);
    juce::String previous;
    for (int visit = 0; visit < 3; ++visit)
    {
        page.refreshQuotes();
        const auto text = page.quotesEditor.getText();
        // Each visit has to differ from the one just before it; an earlier selection may come
        // back.
        EXPECT_NE (text, previous);
        previous = text;

        // Entries on every other line, one empty line between them, nothing after the last.
        const auto lines = shownQuotations (page);
        // Nineteen quotations with one empty line between neighbours make 2 * 19 - 1 = 37 lines.
        // Quotations thus sit at even indexes and gaps at odd ones.
        ASSERT_EQ (lines.size(), 2 * AboutPage::shownQuotations - 1);
        std::set<juce::String> seen;
        for (int i = 0; i < lines.size(); ++i)
        {
            if (i % 2 == 1)
            {
                EXPECT_TRUE (lines[i].isEmpty());
                continue;
            }
            EXPECT_TRUE (all.contains (lines[i])) << lines[i];
            seen.insert (lines[i]);
        }
        // The set holds as many texts as were shown only if none was shown twice.
        EXPECT_EQ (seen.size(), (size_t) AboutPage::shownQuotations);
        EXPECT_FALSE (text.endsWithChar ('\n') || text.endsWithChar (' '));
        EXPECT_EQ (page.quotesEditor.getCaretPosition(), 0);
    }
}

TEST (AboutPage, LayoutAtTheSmallestDefaultAndLargestPage)
{
    using Box = juce::Rectangle<int>;
    struct Case { int w, h; Box dedication, slideshow, quotes; };
    // Common to the three sizes: 8 px at the outer sides, 16 px between quotes and slideshow, 17
    // px between quotes and dedication. The slideshow keeps three by four where the height allows:
    // width 260 gives 347, and 384 gives 512. On the middle page 380 would need 507, so it stops
    // at the 448 of the quotes.
    const Case cases[] {
        { 724, 504, { 15, 425, 694, 68 }, { 456, 41, 260, 347 }, { 8, 41, 432, 367 } },
        { 1134, 594, { 15, 506, 1104, 77 }, { 746, 41, 380, 448 }, { 8, 41, 722, 448 } },
        { 1144, 784, { 15, 683, 1114, 90 }, { 752, 41, 384, 512 }, { 8, 41, 728, 625 } },
    };
    AboutPage page;
    // One page goes through all sizes, so each layout must depend on the present size alone.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w);
        page.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (page.revisionLabel.getBounds(), Box (8, 4, c.w - 16, 32));
        EXPECT_EQ (page.dedicationLabel.getBounds(), c.dedication);
        EXPECT_EQ (page.slideshow.getBounds(), c.slideshow);
        EXPECT_EQ (page.quotesEditor.getBounds(), c.quotes);
    }
    EXPECT_EQ (page.revisionLabel.getText(), "ABOUT VONDMURV  |  REV 032");
    // Taking out the line breaks shortens the text by exactly one character, so there is a single
    // break and two lines.
    EXPECT_EQ (AboutPage::dedication().removeCharacters ("\n").length() + 1, AboutPage::dedication().length());

    // The dedication fits its card at 16 px bold on the smallest page, squeezed no further than 78 %.
    juce::StringArray lines;
    lines.addLines (AboutPage::dedication());
    ASSERT_EQ (lines.size(), 2);
    // 694 is the dedication's width on the smallest page, so a line may be up to about 889 px wide
    // before it is squeezed.
    for (const auto& line : lines)
        EXPECT_LE (juce::Font (16.0f, juce::Font::bold).getStringWidthFloat (line) * 0.78f, 694.0f) << line;

    // A dedication label of no size gets no card: the page paints nothing of its own.
    page.setBounds (0, 0, 724, 504);
    // This comes after the page's setBounds because its layout would give the label its normal
    // size again.
    page.dedicationLabel.setBounds (0, 0, 0, 0);
    juce::Image image (juce::Image::ARGB, 724, 504, true);
    {
        juce::Graphics g (image);
        // Calls the page's own paint, which leaves out the children; the image starts transparent,
        // so any alpha comes from the page.
        page.paint (g);
    }
    for (int y = 0; y < 504; y += 7)
        for (int x = 0; x < 724; x += 7)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST (AboutSlideshow, FadesAndAdvancesOnTheClock)
{
    AboutSlideshow show;
    double now = 1000.0;
    // The clock reads the variable by reference, so assigning to it moves the slideshow's time.
    show.clock = [&now] { return now; };
    show.restart();
    const auto first = show.currentImage();
    const auto order = show.order;
    ASSERT_EQ (order.size(), 4u);

    struct Step { double at; float current, next; };
    // A phase holds its picture for 10 s and then fades for 2 s. At 11900 ms the fade is 1900 /
    // 2000 = 0.95 done, which leaves 0.05 for the current picture. That picture stays current
    // until the phase ends.
    for (const auto& s : { Step { 0, 1.0f, 0.0f }, Step { 10000, 1.0f, 0.0f }, Step { 11000, 0.5f, 0.5f }, Step { 11900, 0.05f, 0.95f } })
    {
        now = 1000.0 + s.at;
        show.timerCallback();
        EXPECT_NEAR (show.currentOpacity(), s.current, 1e-4) << s.at;
        EXPECT_NEAR (show.nextOpacity(), s.next, 1e-4) << s.at;
        EXPECT_EQ (show.currentImage(), first);
    }

    // A late tick advances by one phase and keeps the rhythm: the next phase starts at 12 s, not now.
    now = 1000.0 + 12500.0;
    show.timerCallback();
    EXPECT_EQ (show.position, 1);
    // The phase start moves by a full 12000 ms from 1000, although the tick came at 13500. Taking
    // the tick's time would add each delay to all later phases.
    EXPECT_EQ (show.phaseStartMs, 13000.0);
    EXPECT_EQ (show.currentImage(), (int) order[1]);
    EXPECT_NEAR (show.currentOpacity(), 1.0f, 1e-6);

    // After the fourth picture the same order plays again.
    for (int k = 2; k <= 4; ++k)
    {
        // Each tick falls exactly on the end of a phase, so the position goes to 2, 3 and back to
        // 0.
        now = 1000.0 + 12000.0 * k;
        show.timerCallback();
    }
    EXPECT_EQ (show.position, 0);
    EXPECT_EQ (show.order, order);
}

TEST (AboutSlideshow, OnlyAPlainClickShowsTheFifthPicture)
{
    AboutSlideshow show;
    show.setBounds (0, 0, 260, 347);
    show.restart();
    const juce::Point<float> centre (130.0f, 170.0f);

    // The right button, and a left release with the last flag set, must both leave the slideshow
    // as it is.
    show.mouseUp (mouseEvent (show, centre, rightButton));
    show.mouseUp (mouseEvent (show, centre, leftButton, 1, true));
    EXPECT_FALSE (show.showingSpecial);

    show.mouseUp (mouseEvent (show, centre, leftButton));
    EXPECT_TRUE (show.showingSpecial);
    // The timer stands still while the fifth picture shows, so no phase can pass behind it. The
    // second click starts again at position 0.
    EXPECT_FALSE (show.isTimerRunning());

    show.mouseUp (mouseEvent (show, centre, leftButton));
    EXPECT_FALSE (show.showingSpecial);
    EXPECT_TRUE (show.isTimerRunning());
    EXPECT_EQ (show.position, 0);

    // Without a valid fifth picture the click does nothing.
    show.specialImage = {};
    show.mouseUp (mouseEvent (show, centre, leftButton));
    EXPECT_FALSE (show.showingSpecial);
}

TEST (AboutSlideshow, PicturesDecodeAndThePortraitsAreThreeByFour)
{
    AboutSlideshow show;
    ASSERT_EQ (show.images.size(), 4u);
    for (const auto& image : show.images)
    {
        ASSERT_TRUE (image.isValid());
        // Compares cross products in whole numbers, so the ratio has to be exact: 300 by 400 gives
        // 1200 on both sides.
        EXPECT_EQ (image.getWidth() * 4, image.getHeight() * 3);
    }
    EXPECT_TRUE (show.specialImage.isValid());
    for (const int size : { VondMurvBinaryData::tuppin_portrait_1_jpgSize, VondMurvBinaryData::tuppin_portrait_2_jpgSize,
                            VondMurvBinaryData::tuppin_portrait_3_jpgSize, VondMurvBinaryData::tuppin_portrait_4_jpgSize,
                            VondMurvBinaryData::tuppin_catbird_jpgSize })
        EXPECT_LT (size, 150 * 1024);

    // An invalid current picture draws the background alone, without the outline.
    show.setBounds (0, 0, 100, 120);
    for (auto& picture : show.images)
        picture = {};
    // Restarts after the pictures are emptied, so the snapshot cannot show anything kept from
    // before.
    show.restart();
    const auto image = VondUiTest::snapshot (show);
    // The first point is on the top edge, where an outline would run, the second in the middle;
    // equal colours mean there is no outline.
    EXPECT_EQ (image.getPixelAt (50, 0), image.getPixelAt (50, 60));
}
