// One drop-down list as state: its items, the selected item, and whether the control is
// enabled, visible and what hint it shows. The windows bind their combo boxes to this
// state; the command line selects items by their exact text. Selecting from code raises
// no change event: callers run the matching handler themselves.
//
// Each item is its text (what the control shows) and its value (what it stands for,
// ChoiceValue.h); the options of a task are built from the selected value, never from
// the text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ChoiceValue.h"

struct TChoiceList {
    std::vector<std::string> Items;          // the texts shown
    std::vector<choices::TValue> Values;     // what Items[i] stands for; filled with Items by Assign
    int ItemIndex = -1;            // -1: nothing selected
    bool Enabled = true;
    bool Visible = true;
    std::string Hint;
    // Why the selected profile cannot use this choice (the control is disabled and says
    // so instead of its hint); empty when it can.
    std::string NotApplied;

    // The selected item's text, or empty when nothing is selected.
    std::string Text() const;
    int Count() const { return static_cast<int>(Items.size()); }

    // The selected item's value; TNoValue when nothing is selected or the list's items
    // are chosen by their place only.
    const choices::TValue &Value() const;
    // The selected value when it is of type T, else nullptr.
    template <class T>
    const T *ValueAs() const
    {
        return std::get_if<T>(&Value());
    }

    // Index of the first item equal to Text (exact), or -1.
    int IndexOf(std::string_view Text) const;

    // Selects the first item equal to Text, or to what a corrected item's former text
    // reads now; false (and the selection unchanged) when no item is equal.
    bool SelectText(std::string_view Text);

    // Selects the first item whose value is Value; false (and the selection unchanged)
    // when none is, or when Value is TNoValue.
    bool SelectValue(const choices::TValue &Value);

    // Selects Index; an index outside the items clears the selection.
    void SetItemIndex(int Index);

    void Clear();

    // Replaces the items and clears the selection: items with values, or texts alone
    // for the lists chosen by place.
    void Assign(std::span<const choices::TItem> NewItems);
    void Assign(std::span<const std::string_view> NewItems);
};
