/*
 * Turns text a user typed into a file path inside a given folder and lists the files already
 * there. fileForName passes the text through cleanName before it adds the extension, while
 * isDirectlyInside and listNamedFiles work on real paths. No state is kept between calls and
 * nothing is written to disk.
 */
#include "files/NamedFiles.h"

#include <algorithm>

#include <sys/stat.h>

namespace VondFiles
{
juce::String cleanName (const juce::String& typed, const NameRules& rules)
{
    const auto name = typed.trim();

    juce::String cleaned;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Only the first kept character can be leading, so "../x" becomes "_._x".
        const bool leading = cleaned.isEmpty() && (c == '~' || c == '.');
        const bool control = c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
        cleaned += (leading || control || juce::String ("\\/:*?\"<>|").containsChar (c)) ? juce::juce_wchar ('_') : c;
    }

    // One pass only halves a run ("____" gives "__"), so it repeats until no pair is left.
    if (rules.collapseUnderscores)
        while (cleaned.contains ("__"))
            cleaned = cleaned.replace ("__", "_");
    // Reached only for blank input, since a forbidden character leaves a "_" behind.
    if (cleaned.isEmpty())
        cleaned = rules.defaultName;
    return cleaned.substring (0, rules.maxLength);
}

juce::File fileForName (const juce::File& folder, const juce::String& typed, const NameRules& rules)
{
    return folder.getChildFile (cleanName (typed, rules)).withFileExtension (rules.extension);
}

bool isDirectlyInside (const juce::File& file, const juce::File& folder)
{
    return folder != juce::File() && file.getParentDirectory() == folder && file.getFileName().isNotEmpty()
        && file.getFileName() != "." && file.getFileName() != "..";
}

std::vector<juce::File> listNamedFiles (const juce::File& folder, const juce::String& extension)
{
    std::vector<juce::File> files;
    if (folder == juce::File() || ! folder.isDirectory())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + extension, juce::File::findFiles))
    {
        // The framework counts pipes, sockets and devices as files; only regular files are listed.
        struct stat info {};
        // stat follows links, so a link to a regular file is listed too.
        if (::stat (entry.getFile().getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
            files.push_back (entry.getFile());
    }

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false) < 0;
    });
    return files;
}
} // namespace VondFiles
