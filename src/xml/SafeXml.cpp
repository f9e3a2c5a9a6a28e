#include "xml/SafeXml.h"

#include <cctype>
#include <cstring>
#include <limits>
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

// The framework's parser steps over the character after a hexadecimal reference that does not
// end in ';', even when that is the end of the text: every "&#" must start a well-formed
// reference. The system's writers only ever write well-formed ones.
bool hasMalformedCharacterReference (const std::string& text)
{
    for (auto pos = text.find ("&#"); pos != std::string::npos; pos = text.find ("&#", pos + 2))
    {
        auto i = pos + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        const auto first = i;
        while (i < text.size() && (hex ? std::isxdigit (static_cast<unsigned char> (text[i])) : std::isdigit (static_cast<unsigned char> (text[i]))))
            ++i;
        const auto digits = i - first;
        if (digits == 0 || digits > (hex ? 8u : 12u) || i >= text.size() || text[i] != ';')
            return true;
    }
    return false;
}

// A conservative count of open elements, of elements and of attributes: everything the parser
// could take for an element start counts, and every '=' outside quotes inside one counts as an
// attribute, so the parser never recurses deeper or builds more than this says.
bool exceedsStructureLimits (const std::string& text)
{
    const auto size = text.size();
    int depth = 0, elements = 0, attributes = 0;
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
            int ownAttributes = 0;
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
                else if (c == '=')
                    ++ownAttributes;
                else if (c == '>' || c == '<')
                    break;
            }

            const bool selfClosing = j < size && text[j] == '>' && text[j - 1] == '/';
            if ((! selfClosing && ++depth > maxNestingDepth) || ++elements > maxElements
                || ownAttributes > maxAttributesPerElement || (attributes += ownAttributes) > maxAttributes)
                return true;

            i = (j < size && text[j] == '>') ? j + 1 : j;
        }
    }
    return false;
}

// One walk over each element's attributes (the framework's indexed access walks its list from
// the start every time). Attributes named "base64:..." would be decoded into binary values,
// which the system never writes.
bool attributesAreSafeNumberTexts (const juce::XmlElement& element)
{
    juce::NamedValueSet values;
    values.setFromXmlAttributes (element);
    for (const auto& attribute : values)
        if (attribute.value.isBinaryData() || ! isSafeNumberText (attribute.value.toString()))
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
    // A juce::String made from raw bytes may hold more after a NUL, which the framework's parser
    // can step into: what is parsed is exactly the text checked here, which ends at the NUL.
    const auto utf8 = text.toStdString();
    if (utf8.empty() || ! juce::CharPointer_UTF8::isValidString (utf8.data(), (int) utf8.size())
        || containsDoctype (utf8) || hasProcessingInstructionAfterProlog (utf8)
        || hasMalformedCharacterReference (utf8) || exceedsStructureLimits (utf8))
        return {};

    // Built from text, the document has no input source, so it can never open another file.
    juce::XmlDocument document (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()));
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

std::optional<juce::MemoryBlock> readBytes (const juce::File& file, std::size_t maxBytes)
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
    return data;
}

std::optional<juce::String> textFromData (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (size == 0)
        return juce::String();
    if (bytes == nullptr || size > (std::size_t) std::numeric_limits<int>::max())
        return std::nullopt;

    const bool utf16 = size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    if (utf16)
    {
        for (std::size_t i = 2; i + 1 < size; i += 2)
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                return std::nullopt;
    }
    else if (std::memchr (bytes, 0, size) != nullptr
             || ! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (bytes), (int) size))
        return std::nullopt;

    return juce::String::createStringFromData (bytes, (int) size);
}

std::optional<juce::String> readText (const juce::File& file, std::size_t maxBytes)
{
    if (const auto data = readBytes (file, maxBytes))
        return textFromData (data->getData(), data->getSize());
    return std::nullopt;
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

bool replaceFile (const juce::File& target, const std::function<bool (std::unique_ptr<juce::FileOutputStream>&)>& write)
{
    const auto folder = target.getParentDirectory();
    juce::File temporary;
    do
        temporary = folder.getChildFile (".vond-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
    while (temporary.exists());

    auto stream = std::make_unique<juce::FileOutputStream> (temporary);
    bool written = stream->openedOk() && write (stream);
    if (stream != nullptr)
    {
        stream->flush();
        written = written && stream->getStatus().wasOk();
        stream.reset();
    }

    std::error_code error;
    if (written)
        std::filesystem::rename (temporary.getFullPathName().toStdString(), target.getFullPathName().toStdString(), error);
    if (! written || error)
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

bool replaceFile (const juce::File& target, const void* data, std::size_t size)
{
    return replaceFile (target, [data, size] (std::unique_ptr<juce::FileOutputStream>& stream) { return stream->write (data, size); });
}

bool writeFile (const juce::XmlElement& element, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    return replaceFile (file, [&element] (std::unique_ptr<juce::FileOutputStream>& stream)
    {
        element.writeTo (*stream);
        return true;
    });
}
} // namespace VondXml
