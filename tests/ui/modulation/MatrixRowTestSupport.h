#pragma once

// What the matrix row and destination popup tests share: a row on a window of its own, and the
// open popup menu read back from the desktop. Message thread.

#include "ui/ControlTestRig.h"
#include "ui/UiTestSupport.h"
#include "ui/modulation/MatrixRow.h"
#include "ui/modulation/ModulationTestRig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace VondUiTest
{
inline const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

// One row of matrix row `row + 1` at the design size, on a window so that its popups can open.
struct MatrixRowRig
{
    explicit MatrixRowRig (int row = 0) { makeRow (row); }

    ~MatrixRowRig()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (20);
        matrixRow.reset();
    }

    void makeRow (int row)
    {
        matrixRow.reset();
        matrixRow = std::make_unique<MatrixRow> (rig.tree(), *rig.processor, row);
        window.addAndMakeVisible (*matrixRow);
        matrixRow->setBounds (0, 0, 1170, 29);
    }

    MatrixRow& row() { return *matrixRow; }

    ModulationRig rig;
    ShownRoot window { 1170, 29 };
    std::unique_ptr<MatrixRow> matrixRow;
};

// One line of an open popup menu as its window shows it.
struct ShownItem
{
    int x = 0;
    juce::String text;
    bool header = false;
};

inline juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible()
                                                && juce::String (typeid (*c).name()).contains ("MenuWindow"))
            return c;
    return nullptr;
}

inline std::vector<ShownItem> shownItems (juce::Component& menuWindow)
{
    std::vector<ShownItem> items;
    for (auto* child : menuWindow.getChildren())
    {
        // A section header is an item holding the header component, which carries the text as its name.
        const auto header = child->getNumChildComponents() > 0;
        juce::String text;
        if (header)
            text = child->getChildComponent (0)->getName();
        else if (auto* handler = child->getAccessibilityHandler())
            text = handler->getTitle();
        items.push_back ({ child->getX(), text, header });
    }
    return items;
}

inline int columnCount (const std::vector<ShownItem>& items)
{
    std::vector<int> xs;
    for (const auto& item : items)
        if (std::find (xs.begin(), xs.end(), item.x) == xs.end())
            xs.push_back (item.x);
    return (int) xs.size();
}
} // namespace VondUiTest
