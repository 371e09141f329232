#include "ChoiceList.h"

#include <algorithm>

#include "ChoiceItems.h"

std::string TChoiceList::Text() const
{
    return ItemIndex >= 0 && ItemIndex < Count() ? Items[static_cast<size_t>(ItemIndex)] : std::string();
}

int TChoiceList::IndexOf(std::string_view Wanted) const
{
    auto found = std::find(Items.begin(), Items.end(), Wanted);
    return found == Items.end() ? -1 : static_cast<int>(found - Items.begin());
}

bool TChoiceList::SelectText(std::string_view Wanted)
{
    int index = IndexOf(Wanted);
    for (const choices::FormerText &former : choices::FormerItemTexts)
        if (index < 0 && Wanted == former.Former)
            index = IndexOf(former.Current);
    if (index < 0)
        return false;
    ItemIndex = index;
    return true;
}

void TChoiceList::SetItemIndex(int Index)
{
    ItemIndex = Index >= 0 && Index < Count() ? Index : -1;
}

void TChoiceList::Clear()
{
    Items.clear();
    ItemIndex = -1;
}

void TChoiceList::Assign(std::span<const std::string_view> NewItems)
{
    Items.assign(NewItems.begin(), NewItems.end());
    ItemIndex = -1;
}
