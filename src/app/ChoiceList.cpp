/*
 * Keeps a drop-down list's texts and values side by side and tracks which item is selected. Text
 * and Value check the index before reading, and give an empty string or a shared empty value when
 * nothing is selected. The select methods search by text or by value and leave ItemIndex unchanged
 * when nothing matches. Clear and both Assign overloads rebuild both vectors and reset the
 * selection to -1.
 */
#include "ChoiceList.h"

#include <algorithm>

#include "ChoiceItems.h"

std::string TChoiceList::Text() const
{
    return ItemIndex >= 0 && ItemIndex < Count() ? Items[static_cast<size_t>(ItemIndex)] : std::string();
}

const choices::TValue &TChoiceList::Value() const
{
    static const choices::TValue none;
    // Values may be shorter than Items, so an index past its end also yields none.
    const bool selected = ItemIndex >= 0 && ItemIndex < Count() && ItemIndex < static_cast<int>(Values.size());
    return selected ? Values[static_cast<size_t>(ItemIndex)] : none;
}

int TChoiceList::IndexOf(std::string_view Wanted) const
{
    auto found = std::find(Items.begin(), Items.end(), Wanted);
    return found == Items.end() ? -1 : static_cast<int>(found - Items.begin());
}

bool TChoiceList::SelectText(std::string_view Wanted)
{
    int index = IndexOf(Wanted);
    // A former text is looked up only while no match has been found, so the first matching entry
    // wins.
    for (const choices::FormerText &former : choices::FormerItemTexts)
        if (index < 0 && Wanted == former.Former)
            index = IndexOf(former.Current);
    if (index < 0)
        return false;
    ItemIndex = index;
    return true;
}

bool TChoiceList::SelectValue(const choices::TValue &Wanted)
{
    if (std::holds_alternative<choices::TNoValue>(Wanted))
        return false;
    auto found = std::find(Values.begin(), Values.end(), Wanted);
    // A value found at a position at or past Count() is not selectable.
    if (found == Values.end() || found - Values.begin() >= Count())
        return false;
    ItemIndex = static_cast<int>(found - Values.begin());
    return true;
}

void TChoiceList::SetItemIndex(int Index)
{
    ItemIndex = Index >= 0 && Index < Count() ? Index : -1;
}

void TChoiceList::Clear()
{
    Items.clear();
    Values.clear();
    ItemIndex = -1;
}

void TChoiceList::Assign(std::span<const choices::TItem> NewItems)
{
    Items.clear();
    Values.clear();
    for (const choices::TItem &item : NewItems) {
        Items.emplace_back(item.Text);
        Values.push_back(item.Value);
    }
    ItemIndex = -1;
}

void TChoiceList::Assign(std::span<const std::string_view> NewItems)
{
    Items.assign(NewItems.begin(), NewItems.end());
    // Every text-only item gets TNoValue, so SelectValue never matches an item of these lists.
    Values.assign(Items.size(), choices::TNoValue{});
    ItemIndex = -1;
}
