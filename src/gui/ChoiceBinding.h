// The window's combo boxes show the choice-list model: its items, its selection, whether
// it is enabled and its hint. The model is the truth; after every change to it the
// window shows it again. Showing raises no change event.
#pragma once

class QComboBox;
struct TChoiceList;

void ShowChoices(QComboBox &Combo, const TChoiceList &List);
