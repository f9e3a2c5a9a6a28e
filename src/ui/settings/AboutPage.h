#pragma once

// The ABOUT tab: the revision line, a box of nineteen quotations drawn at random from the
// program's list on every visit, a slideshow of four portraits that a click swaps for a fifth
// picture, and the dedication on a card. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class AboutSlideshow : public juce::Component, private juce::Timer
{
public:
    AboutSlideshow();
    ~AboutSlideshow() override;

    // Reshuffles the order and starts again from its first picture.
    void restart();

    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;

    // The opacity of the picture on screen and of the next one, at the clock's current time.
    float currentOpacity() const;
    float nextOpacity() const;
    // The index into images of the picture on screen; -1 when there is none.
    int currentImage() const;

    std::vector<juce::Image> images;
    std::vector<size_t> order;
    juce::Random random;
    int position = 0;
    double phaseStartMs = 0.0;
    juce::Image specialImage;
    bool showingSpecial = false;

    // The millisecond clock (the framework's high-resolution counter); replaceable in tests and
    // by the screenshot command.
    std::function<double()> clock;

    void timerCallback() override;
    using juce::Timer::isTimerRunning;

private:
    double fade() const;
    void drawPicture (juce::Graphics&, const juce::Image&, float opacity) const;
};

class AboutPage : public juce::Component
{
public:
    AboutPage();
    ~AboutPage() override;

    // A new choice of quotations and a restarted slideshow.
    void refreshQuotes();

    // Both random generators with fixed seeds, so a picture of the page can be repeated.
    void setSeeds (juce::int64 quotationSeed, juce::int64 slideshowSeed);

    void paint (juce::Graphics&) override;
    void resized() override;

    static const juce::StringArray& quotations();
    static const juce::String& dedication();
    static constexpr int shownQuotations = 19;

    AboutSlideshow slideshow;
    juce::Label revisionLabel, dedicationLabel;
    juce::TextEditor quotesEditor;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPage)
};
