#include "ChoiceBinding.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "ChoiceList.h"

namespace {

bool SameItems(const QComboBox &Combo, const TChoiceList &List)
{
    if (Combo.count() != List.Count())
        return false;
    for (int index = 0; index < List.Count(); ++index)
        if (Combo.itemText(index) != QString::fromStdString(List.Items[static_cast<size_t>(index)]))
            return false;
    return true;
}

} // namespace

void ShowChoices(QComboBox &Combo, const TChoiceList &List)
{
    const QSignalBlocker quiet(Combo);
    if (!SameItems(Combo, List)) {
        Combo.clear();
        for (const std::string &item : List.Items)
            Combo.addItem(QString::fromStdString(item));
    }
    Combo.setCurrentIndex(List.ItemIndex);
    Combo.setEnabled(List.Enabled);
    Combo.setToolTip(QString::fromStdString(List.Hint));
}
