#include "VondMurvBinaryData.h"
#include "ui/controls/SvgIconButton.h"

#include <gtest/gtest.h>

// The embedded icons: each readable, drawn on a 24 x 24 view box only in the two colours the
// theme turns into its accent, so every icon follows the theme.
TEST (IconResources, EveryIconIsThemeableOnA24PixelBox)
{
    for (const auto* name : { "dice_2_svg", "lock_open_svg", "lock_closed_svg", "undo_left_square_svg",
                              "undo_right_round_square_svg", "help_question_active_svg", "help_question_normal_svg",
                              "link_alt_svg", "circle_heat_svg" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = VondMurvBinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr);
        ASSERT_NE (SvgIconButton::makeDrawable (data, size), nullptr);

        const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 24 24");

        std::function<void (const juce::XmlElement&)> checkColours = [&checkColours] (const juce::XmlElement& element)
        {
            for (const auto* attribute : { "fill", "stroke" })
                if (element.hasAttribute (attribute))
                    EXPECT_TRUE (element.getStringAttribute (attribute).equalsIgnoreCase ("none")
                                 || element.getStringAttribute (attribute).equalsIgnoreCase ("#000000")
                                 || element.getStringAttribute (attribute).equalsIgnoreCase ("#1c274c"))
                        << element.getTagName() << " " << attribute << "=" << element.getStringAttribute (attribute);
            for (const auto* child : element.getChildIterator())
                checkColours (*child);
        };
        checkColours (*xml);
    }
}

// The palette icon is read by text, not by the SVG parser: one path, its stroke width, and four
// sub-paths each starting with an absolute move.
TEST (IconResources, PaletteIconHasTheStructureItsReaderExpects)
{
    const juce::String text = juce::String::fromUTF8 (VondMurvBinaryData::circle_heat_svg, VondMurvBinaryData::circle_heat_svgSize);
    EXPECT_EQ (text.indexOf ("<path"), text.lastIndexOf ("<path"));
    EXPECT_TRUE (text.contains ("stroke-width=\"2\""));
    const auto data = text.fromFirstOccurrenceOf (" d=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    int moves = 0;
    for (const auto c : data)
    {
        EXPECT_NE (c, 'm');
        moves += c == 'M' ? 1 : 0;
    }
    EXPECT_EQ (moves, 4);
    EXPECT_TRUE (data.trimStart().startsWithChar ('M'));
}
