#pragma once

// The one way XML documents are read from disk. The framework's parser, given a file, resolves
// a DTD's external entities through the file system (a DOCTYPE naming /dev/zero reads until
// memory runs out) and recurses once per nesting level; these readers read a bounded amount
// into memory and parse that text with no DTD at all. Any thread; no shared state.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace VondXml
{
// Every settings document of the system is a few kilobytes; 1 MiB leaves ample room.
constexpr std::size_t defaultMaxBytes = 1u << 20;

// Deeper documents are refused before parsing; the system's own documents nest three levels.
constexpr int maxNestingDepth = 64;

// Larger documents are refused before parsing. The largest the system writes, a full state,
// has a few thousand elements and at most a few dozen attributes on one element.
constexpr int maxElements = 1 << 17;
constexpr int maxAttributesPerElement = 1024;
constexpr int maxAttributes = 1 << 18;

// The bytes of a regular file of at most maxBytes; nothing for a missing file, a folder, a
// device or pipe, or a larger file (also one that grows past the cap while it is read).
std::optional<juce::MemoryBlock> readBytes (const juce::File& file, std::size_t maxBytes);

// Bytes as text: UTF-8 (with or without a byte-order mark), or UTF-16 with a byte-order mark.
// Nothing for text holding a NUL, or for UTF-8 that is not valid: the framework's parsers step
// over both and read what lies behind them unchecked.
std::optional<juce::String> textFromData (const void* data, std::size_t size);

// The whole text of a regular file of at most maxBytes, as readBytes and textFromData take it.
std::optional<juce::String> readText (const juce::File& file, std::size_t maxBytes);

// Reads a regular file of at most maxBytes (UTF-8, or UTF-16 with a byte-order mark) and parses
// it as parseText does. Null for a missing file, a folder, a device or pipe, a larger file or
// text that parseText refuses.
std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, std::size_t maxBytes = defaultMaxBytes);

// Whether the framework's number readers (String::getIntValue, getLargeIntValue, getDoubleValue
// and the var conversions built on them) can read the text without overflowing: they gather an
// exponent into an int and negate an integer with no bound, so a number that starts the text
// (after blanks and a sign) may have at most 9 significant exponent digits, and a negative one
// at most 9 significant integer digits. Any other text is safe: it reads as 0 or stops early.
bool isSafeNumberText (const juce::String& text);

// Parses a document from memory. Never touches the file system: a document with a DOCTYPE
// declaration, a processing instruction after its prolog, a character reference that is not
// well formed, nested deeper than maxNestingDepth, with more elements or attributes than the
// caps, with a base64 attribute, or with an attribute value that is no safe number text, is
// refused (null), as is malformed text. The text ends at its first NUL, if it has one.
std::unique_ptr<juce::XmlElement> parseText (const juce::String& text);

// readFile converted with juce::ValueTree::fromXml; an invalid tree when nothing was read.
juce::ValueTree readValueTree (const juce::File& file, std::size_t maxBytes = defaultMaxBytes);

// Writes a file through a temporary file in the same folder, renamed over the target in one
// step, so a failed write leaves the previous file. The temporary name is short and hidden, so
// any target name that fits in a file name works. write() gets the open stream and may take it
// over (closing it itself, as an audio writer does); false when write() does, when the stream
// fails or when the rename does. The parent folder must exist.
bool replaceFile (const juce::File& target, const std::function<bool (std::unique_ptr<juce::FileOutputStream>&)>& write);
bool replaceFile (const juce::File& target, const void* data, std::size_t size);

// Writes the element as a UTF-8 document, creating the parent folder first, through replaceFile.
bool writeFile (const juce::XmlElement& element, const juce::File& file);
} // namespace VondXml
