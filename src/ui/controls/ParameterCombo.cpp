/*
 * Binds a captioned combo box to a parameter in one of two ways, chosen by the caption. A caption
 * containing "division" gets a list sorted by musical length, with picks written through
 * VondChoiceSelection. Other captions keep the given order and use a ComboBoxAttachment.
 */
#include "ui/controls/ParameterCombo.h"

#include "ui/controls/ChoiceSelection.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/HelpTexts.h"
#include "ui/controls/ValueText.h"

#include <algorithm>
#include <numeric>
#include <vector>

// Gives a length in beats, four to a bar, for sorting. "1/8" gives 0.5, "1/8T" two thirds of that,
// and "1/8D" 0.75.
double musicalDivisionBeats (const juce::String& text)
{
    // Text with no readable length gets this huge value and so sorts last.
    constexpr double noLength = 1.0e12;
    auto s = text.trim().toUpperCase();
    double m = 1.0;
    if (s.endsWithChar ('T'))
    {
        s = s.dropLastCharacters (1).trim();
        m = 2.0 / 3.0;
    }
    else if (s.endsWithChar ('D'))
    {
        s = s.dropLastCharacters (1).trim();
        m = 1.5;
    }

    if (s.contains ("BAR"))
        return m * 4.0 * VondValueText::readLeadingInteger (s);
    if (! s.containsChar ('/'))
        return noLength;

    const double n = VondValueText::readLeadingNumber (s.upToFirstOccurrenceOf ("/", false, false));
    const double d = VondValueText::readLeadingNumber (s.fromFirstOccurrenceOf ("/", false, false));
    return n > 0.0 && d > 0.0 ? m * 4.0 * n / d : noLength;
}

ParameterCombo::ParameterCombo (juce::AudioProcessorValueTreeState& state, const char* parameterId, juce::String caption,
                                const juce::StringArray& choices, const juce::String&)
    : label (std::move (caption))
{
    if (label.containsIgnoreCase ("division"))
    {
        std::vector<int> order ((size_t) choices.size());
        std::iota (order.begin(), order.end(), 0);
        // Indices are sorted, not texts, so each item keeps the ID of its choice. The stable sort
        // leaves equal lengths in their given order.
        std::stable_sort (order.begin(), order.end(), [&choices] (int a, int b)
        {
            return musicalDivisionBeats (choices[a]) < musicalDivisionBeats (choices[b]);
        });
        for (const int i : order)
            if (choices[i].isNotEmpty())
                box.addItem (choices[i], i + 1);

        if (auto* parameter = state.getParameter (parameterId))
        {
            choiceAttachment = std::make_unique<juce::ParameterAttachment> (
                *parameter,
                [this] (float value) { box.setSelectedId (juce::roundToInt (value) + 1, juce::dontSendNotification); },
                nullptr);
            box.onChange = [this, &state]
            {
                if (const int id = box.getSelectedId(); id >= 1)
                    VondChoiceSelection::select (state, *choiceAttachment, id - 1, label);
            };
            // Needs the items in place, since it selects one of them by ID.
            choiceAttachment->sendInitialUpdate();
        }
    }
    else
    {
        // Filled before the attachment is made, because that selects the current item at once.
        box.addItemList (choices, 1);
        if (state.getParameter (parameterId) != nullptr)
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId, box);
    }

    box.setTooltip (parameterExplanation (label) + " Choose the required mode or value from the list.");
    addAndMakeVisible (box);
}

ParameterCombo::~ParameterCombo()
{
    // Whichever attachment is in use is released while the box it serves still exists.
    attachment.reset();
    choiceAttachment.reset();
}

void ParameterCombo::paint (juce::Graphics& g)
{
    g.setColour (VondControlStyle::captionColour());
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawFittedText (label.toUpperCase(), 0, 0, getWidth(), juce::jmin (getHeight(), 16), juce::Justification::centred, 1);
}

void ParameterCombo::resized()
{
    const int w = getWidth(), h = getHeight();
    const int labelH = juce::jmin (h, 17);
    // The row is capped at 28 px, so the box is at most 26 high however tall the component is.
    box.setBounds (1, labelH + 1, juce::jmax (0, w - 2), juce::jmax (0, juce::jmin (h - labelH, 28) - 2));
}
