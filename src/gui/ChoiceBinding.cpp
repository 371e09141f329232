#include "ChoiceBinding.h"
#include "QtText.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "ChoiceList.h"
#include "ProfileTable.h"

namespace {

bool SameItems(const QComboBox &Combo, const TChoiceList &List)
{
    if (Combo.count() != List.Count())
        return false;
    for (int index = 0; index < List.Count(); ++index)
        if (Combo.itemText(index) != QStringOf(List.Items[static_cast<size_t>(index)]))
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
            Combo.addItem(QStringOf(item));
        // A separator between groups of profiles is no choice: arrow keys and the popup
        // pass over it to the next profile instead of stopping on it.
        if (auto *items = qobject_cast<QStandardItemModel *>(Combo.model()))
            for (int index = 0; index < List.Count(); ++index)
                if (IsOutputFormatSeparator(List.Items[static_cast<size_t>(index)]))
                    items->item(index)->setFlags(Qt::NoItemFlags);
    }
    Combo.setCurrentIndex(List.ItemIndex);
    Combo.setEnabled(List.Enabled);
    Combo.setToolTip(QStringOf(List.NotApplied.empty() ? List.Hint : List.NotApplied));
}
