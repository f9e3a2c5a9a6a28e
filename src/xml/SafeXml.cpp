#include "xml/SafeXml.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace VondXml
{
namespace
{
bool containsDoctype (const std::string& text)
{
    static constexpr char marker[] = "<!doctype";
    constexpr std::size_t length = sizeof (marker) - 1;

    for (std::size_t pos = text.find ("<!"); pos != std::string::npos; pos = text.find ("<!", pos + 2))
    {
        if (text.size() - pos < length)
            return false;

        bool same = true;
        for (std::size_t i = 2; i < length && same; ++i)
            same = std::tolower (static_cast<unsigned char> (text[pos + i])) == marker[i];

        if (same)
            return true;
    }
    return false;
}

// The framework's parser loops for ever on a processing instruction followed by text inside an
// element. The system's documents have one only in their prolog (the XML declaration), so any
// "<?" after the prolog refuses the text: a plain search, which nothing can hide one from.
bool hasProcessingInstructionAfterProlog (const std::string& text)
{
    std::size_t i = 0;
    for (;;)
    {
        while (i < text.size() && std::isspace (static_cast<unsigned char> (text[i])))
            ++i;
        const char* terminator = text.compare (i, 2, "<?") == 0 ? "?>" : text.compare (i, 4, "<!--") == 0 ? "-->" : nullptr;
        if (terminator == nullptr)
            break;
        const auto end = text.find (terminator, i + 2);
        if (end == std::string::npos)
            return false;   // an unterminated prolog: the parser refuses it
        i = end + std::char_traits<char>::length (terminator);
    }
    return text.find ("<?", i) != std::string::npos;
}

// A conservative count of open elements: everything the parser could take for an element start
// counts, so the parser never recurses deeper than this says.
bool nestsDeeperThan (const std::string& text, int limit)
{
    const auto size = text.size();
    int depth = 0;
    std::size_t i = 0;

    const auto skipPast = [&] (const char* terminator) {
        const auto end = text.find (terminator, i);
        i = end == std::string::npos ? size : end + std::char_traits<char>::length (terminator);
    };

    while (i < size)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (text.compare (i, 4, "<!--") == 0)
            skipPast ("-->");
        else if (text.compare (i, 9, "<![CDATA[") == 0)
            skipPast ("]]>");
        else if (text.compare (i, 2, "<?") == 0)
            skipPast ("?>");
        else if (text.compare (i, 2, "</") == 0)
        {
            depth = depth > 0 ? depth - 1 : 0;
            skipPast (">");
        }
        else if (text.compare (i, 2, "<!") == 0)
            skipPast (">");
        else
        {
            // An element start: find its end outside quoted attribute values.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < size; ++j)
            {
                const char c = text[j];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>' || c == '<')
                    break;
            }

            const bool selfClosing = j < size && text[j] == '>' && text[j - 1] == '/';
            if (! selfClosing && ++depth > limit)
                return true;

            i = (j < size && text[j] == '>') ? j + 1 : j;
        }
    }
    return false;
}

bool attributesAreSafeNumberTexts (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! isSafeNumberText (element.getAttributeValue (i)))
            return false;
    for (const auto* child : element.getChildIterator())
        if (! attributesAreSafeNumberTexts (*child))
            return false;
    return true;
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    if (utf8.empty() || containsDoctype (utf8) || hasProcessingInstructionAfterProlog (utf8)
        || nestsDeeperThan (utf8, maxNestingDepth))
        return {};

    // Built from text, the document has no input source, so it can never open another file.
    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();
    if (element != nullptr && ! attributesAreSafeNumberTexts (*element))
        return {};
    return element;
}

bool isSafeNumberText (const juce::String& text)
{
    constexpr int maxDigits = 9;
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    // Counts the digits at p; leading zeros are not significant.
    bool anyDigit = false;
    const auto significantDigits = [&p, &anyDigit]
    {
        int count = 0;
        for (; p.isDigit(); ++p)
        {
            anyDigit = true;
            if (count > 0 || *p != '0')
                ++count;
        }
        return count;
    };

    if (significantDigits() > maxDigits && negative)
        return false;
    if (*p == '.')
    {
        ++p;
        significantDigits();
    }
    // Without a digit before it, an "e" ends the number.
    if (anyDigit && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        if (significantDigits() > maxDigits)
            return false;
    }
    return true;
}

std::optional<juce::String> readText (const juce::File& file, std::size_t maxBytes)
{
    if (! isRegularFile (file))
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() < 0 || static_cast<juce::uint64> (in.getTotalLength()) > maxBytes)
        return std::nullopt;

    // The declared length is checked again while reading: the file may grow meanwhile.
    juce::MemoryBlock data;
    char chunk[8192];
    for (;;)
    {
        const auto got = in.read (chunk, (int) sizeof (chunk));
        if (got <= 0)
            break;
        if (data.getSize() + (std::size_t) got > maxBytes)
            return std::nullopt;
        data.append (chunk, (std::size_t) got);
    }

    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, std::size_t maxBytes)
{
    if (const auto text = readText (file, maxBytes))
        return parseText (*text);
    return {};
}

juce::ValueTree readValueTree (const juce::File& file, std::size_t maxBytes)
{
    if (auto xml = readFile (file, maxBytes))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

bool writeFile (const juce::XmlElement& element, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    return element.writeTo (file);
}
} // namespace VondXml
