// The shared XML reader: bounded reads, no DTD, no deep recursion.

#include "xml/SafeXml.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::File scratchFile (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("safe-xml");
    folder.createDirectory();
    return folder.getChildFile (name);
}

juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

juce::String withAttributes (int count)
{
    juce::String text ("<a");
    for (int i = 0; i < count; ++i)
        text << " a" << i << "=\"1\"";
    return text + "/>";
}

// Text bytes with a NUL between the two parts, as a file or a network body may hold them.
juce::MemoryBlock withNul (const char* before, const char* after)
{
    juce::MemoryBlock bytes (before, std::strlen (before));
    bytes.append ("", 1);
    bytes.append (after, std::strlen (after));
    return bytes;
}
} // namespace

TEST (SafeXml, ReadsOrdinaryDocumentsFromFilesAndText)
{
    const auto file = scratchFile ("plain.xml");
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<!-- a comment -->\n<Root a=\"1\"><Child b=\"x &amp; y\"/></Root>"));
    const auto xml = VondXml::readFile (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Root"));
    EXPECT_EQ (xml->getIntAttribute ("a"), 1);
    EXPECT_EQ (xml->getChildByName ("Child")->getStringAttribute ("b"), "x & y");

    // A UTF-8 byte-order mark, UTF-16 text, and a document at exactly the cap still read.
    const char withBom[] = "\xef\xbb\xbf<R a=\"1\"/>";
    ASSERT_TRUE (file.replaceWithData (withBom, sizeof (withBom) - 1));
    EXPECT_NE (VondXml::readFile (file, (std::size_t) file.getSize()), nullptr);
    const char bomAndDeclaration[] = "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<R a=\"1\"/>";
    ASSERT_TRUE (file.replaceWithData (bomAndDeclaration, sizeof (bomAndDeclaration) - 1));
    EXPECT_NE (VondXml::readFile (file), nullptr);
    ASSERT_TRUE (file.replaceWithText ("<R a=\"2\"/>", true, true));
    const auto utf16 = VondXml::readFile (file);
    ASSERT_NE (utf16, nullptr);
    EXPECT_EQ (utf16->getIntAttribute ("a"), 2);

    EXPECT_NE (VondXml::parseText (nested (VondXml::maxNestingDepth)), nullptr);
    EXPECT_NE (VondXml::parseText ("<R>" + withAttributes (VondXml::maxAttributesPerElement) + "</R>"), nullptr);
    const auto references = VondXml::parseText ("<R a=\"&#x41;&#66;\"/>");
    ASSERT_NE (references, nullptr);
    EXPECT_EQ (references->getStringAttribute ("a"), "AB");
    EXPECT_NE (VondXml::parseText ("<R a=\"-123456789\" b=\"1e-307\" c=\"0.30000001192092896\" d=\"e1234567890\" "
                                   "e=\"1234567890123\" f=\"-0.000000000000123\"/>"),
               nullptr);
    EXPECT_FALSE (VondXml::readValueTree (scratchFile ("absent.xml")).isValid());
}

TEST (SafeXml, RefusesHostileOrUnreadableInput)
{
    // Given a file, the framework's parser would read the DTD's external entity from /dev/zero
    // until memory ran out; here any DTD makes the document unreadable.
    struct Case
    {
        const char* name;
        juce::String text;
    };
    const Case cases[] = {
        { "external DTD", "<?xml version=\"1.0\"?>\n<!DOCTYPE Root SYSTEM \"/dev/zero\">\n<Root a=\"&e;\"/>" },
        { "internal DTD", "<!DOCTYPE Root [<!ENTITY a \"&a;&a;\">]><Root v=\"&a;\"/>" },
        { "lower-case DTD", "<!doctype Root SYSTEM \"/dev/zero\"><Root v=\"&e;\"/>" },
        { "too deep", nested (VondXml::maxNestingDepth + 1) },
        // Deep enough to overflow the stack of a recursive parser.
        { "far too deep", nested (200000) },
        { "malformed", "<Root><Child></Root>" },
        // The framework's parser would loop for ever on these.
        { "instruction before text", "<?xml version=\"1.0\"?>\n<Root><?pi?>text</Root>" },
        { "instruction in a child", "<Root><Child><?x y?>\nmore</Child></Root>" },
        // Numbers the framework's readers would overflow on.
        { "exponent past an int", "<Root v=\"1e4000000000\"/>" },
        { "negative past an int", "<Root><Child v=\" -2147483648\"/></Root>" },
        // The parser steps over the character after an unterminated hexadecimal reference.
        { "reference at the end", "<Root a=\"&#x" },
        { "reference without digits", "<Root a=\"&#x;\"/>" },
        { "reference with a bad digit", "<Root a=\"&#x4G;\"/>" },
        // Counts far above any document the system writes.
        { "too many attributes on one element", "<R>" + withAttributes (VondXml::maxAttributesPerElement + 1) + "</R>" },
        { "too many elements", "<R>" + juce::String::repeatedString ("<a/>", VondXml::maxElements) + "</R>" },
        { "too many attributes", "<R>" + juce::String::repeatedString (withAttributes (1000), VondXml::maxAttributes / 1000 + 1) + "</R>" },
        // Decoded into binary data, which reads back as a number text of its own making.
        { "base64 attribute", "<Root base64:a=\"" + juce::MemoryBlock ("5.9e99999999999", 15).toBase64Encoding() + "\"/>" },
        { "empty", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (VondXml::parseText (c.text), nullptr) << c.name;

        const auto file = scratchFile ("hostile.xml");
        ASSERT_TRUE (file.replaceWithText (c.text, false, false));
        EXPECT_EQ (VondXml::readFile (file, 4u << 20), nullptr) << c.name << " (file)";
    }

    const auto big = scratchFile ("big.xml");
    ASSERT_TRUE (big.replaceWithText ("<Root a=\"" + juce::String::repeatedString ("x", 2000) + "\"/>"));
    EXPECT_EQ (VondXml::readFile (big, 1000), nullptr);

    EXPECT_EQ (VondXml::readFile (juce::File ("/dev/zero")), nullptr);

    // A NUL, or UTF-8 that is not valid, hides text from every check: such bytes are no text.
    const auto file = scratchFile ("nul.xml");
    const juce::MemoryBlock refused[] {
        withNul ("<Root a=\"1\"/>", "<?pi?>text"),
        withNul ("<Root a=\"&#x", "\"><a><?pi?>text</a></Root>"),
        juce::MemoryBlock ("<Root a=\"\xf0\"/>", 12),
        juce::MemoryBlock ("\xff\xfe<\0R\0\0\0/\0>\0", 12),
    };
    for (const auto& bytes : refused)
    {
        EXPECT_FALSE (VondXml::textFromData (bytes.getData(), bytes.getSize()).has_value()) << bytes.toString();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (VondXml::readFile (file), nullptr) << bytes.toString();
    }

    // Text already in a string is read up to its first NUL and checked as such, so nothing
    // after it is parsed: here the loop-forever instruction is never reached.
    const auto hidden = withNul ("<Root a=\"&#x", "\"><a><?pi?>text</a></Root>");
    EXPECT_EQ (VondXml::parseText (juce::String::fromUTF8 (static_cast<const char*> (hidden.getData()), (int) hidden.getSize())), nullptr);
    EXPECT_EQ (VondXml::readFile (big.getParentDirectory()), nullptr);
}

TEST (SafeXml, WritesThroughTheParentFolder)
{
    const auto file = scratchFile ("made").getChildFile ("deeper").getChildFile ("out.xml");
    juce::XmlElement root ("Root");
    root.setAttribute ("value", 0.25);
    ASSERT_TRUE (VondXml::writeFile (root, file));
    const auto back = VondXml::readFile (file);
    ASSERT_NE (back, nullptr);
    EXPECT_DOUBLE_EQ (back->getDoubleAttribute ("value"), 0.25);
}
