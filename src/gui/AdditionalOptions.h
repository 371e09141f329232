// The "Additional Options" dialog: overwrite, the profile drop-down's visible rows, how
// many files are converted at once, and the zoom and aspect choices. Not modal; created once at start-up (which is when the
// settings are loaded) and shown again from the Options menu.
//
// Its zoom and aspect combos mirror the main window's hidden combos of the same names,
// one way: the window copies its indices in once when the dialog is created, and from
// then on a change here is sent to the window (letterBoxChanged, aspectRatioChanged).
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

class TAdditionalOptions : public QDialog {
    Q_OBJECT
public:
    explicit TAdditionalOptions(QWidget *Parent);

    QCheckBox *CheckBoxOverWrite() const { return FCheckBoxOverWrite; }
    QSpinBox *SpinEdit1() const { return FSpinEdit1; }
    QComboBox *ComboLetterBox() const { return FComboLetterBox; }
    QComboBox *ComboAspectRatio() const { return FComboAspectRatio; }
    QComboBox *ComboSimultaneous() const { return FComboSimultaneous; }

    // Shows values without raising change signals.
    void ShowOverwrite(bool Overwrite);
    void ShowDropDownItems(int Rows);
    void ShowLetterBox(int Index);
    void ShowAspectRatio(int Index);
    void ShowSimultaneous(int Setting);

    void Button1Click() { close(); }

signals:
    void overwriteChanged(bool Overwrite);
    void dropDownItemsChanged(int Rows);
    void letterBoxChanged(int Index);
    void aspectRatioChanged(int Index);
    // "Simultaneous conversions": 0 "Auto", 1..16.
    void simultaneousChanged(int Setting);

private:
    QCheckBox *FCheckBoxOverWrite;
    QSpinBox *FSpinEdit1;
    QComboBox *FComboLetterBox;
    QComboBox *FComboAspectRatio;
    QComboBox *FComboSimultaneous;
};
