/*
 * Builds the non-modal "Additional Options" dialog and passes the user's edits on as the class's
 * own signals. The constructor makes two group boxes of controls in grid layouts and a Done
 * button, then connects each control's change signal to the matching signal of the dialog. The
 * owner pushes stored values in through the Show methods. The overwrite box and the spin box block
 * their signals while being set. The combos need no blocking because activated fires only for a
 * user's pick, never for setCurrentIndex.
 */
#include "AdditionalOptions.h"

#include "QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "ChoiceItems.h"
#include "Settings.h"
#include "Simultaneous.h"

namespace {

// Makes a combo named Name, adds the N fixed texts in array order so that a combo index equals the
// array index, and starts on the first item.
template <std::size_t N>
QComboBox *FixedList(const char *Name, const std::array<std::string_view, N> &Items, QWidget *Parent)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    for (std::string_view item : Items)
        combo->addItem(QStringOf(item));
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

// The dialog stays above the main window and is not modal, so the main window can still be used
// while it is open.
TAdditionalOptions::TAdditionalOptions(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("Form4");
    setWindowTitle(tr("Additional Options"));
    setModal(false);

    auto *options = new QGroupBox(tr(" Additional Options "), this);
    options->setObjectName("GroupAdditionalOptions");
    FCheckBoxOverWrite = new QCheckBox(tr("Overwrite Existing File With The Same Name"), options);
    FCheckBoxOverWrite->setObjectName("CheckBoxOverWrite");
    FSpinEdit1 = new QSpinBox(options);
    FSpinEdit1->setObjectName("SpinEdit1");
    // The spin box's value is kept between MinDropDownItems and MaxDropDownItems and starts at the
    // minimum until ShowDropDownItems puts the stored row count in.
    FSpinEdit1->setRange(MinDropDownItems, MaxDropDownItems);
    FSpinEdit1->setValue(MinDropDownItems);
    auto *spinLabel = new QLabel(tr("&Drop Down Items in Output Format List"), options);
    spinLabel->setWordWrap(true);
    // With the buddy set, the label's &D mnemonic moves the focus to the spin box.
    spinLabel->setBuddy(FSpinEdit1);
    FComboSimultaneous = new QComboBox(options);
    FComboSimultaneous->setObjectName("ComboSimultaneous");
    // The items are added in the order SimultaneousItems gives, so a combo index is the setting
    // itself: ShowSimultaneous sets the index to the setting, and activated sends the index as the
    // setting.
    for (const std::string &item : SimultaneousItems())
        FComboSimultaneous->addItem(QStringOf(item));
    FComboSimultaneous->setToolTip(tr("How many files are converted at once; \"Auto\" converts one per processor core."));
    auto *simultaneousLabel = new QLabel(tr("&Simultaneous conversions"), options);
    simultaneousLabel->setBuddy(FComboSimultaneous);
    auto *optionsLayout = new QGridLayout(options);
    // The check box spans both columns of row 0. Rows 1 and 2 put the control in column 0 and its
    // label in column 1, which stretches, so the labels take any extra width.
    optionsLayout->addWidget(FCheckBoxOverWrite, 0, 0, 1, 2);
    optionsLayout->addWidget(FSpinEdit1, 1, 0);
    optionsLayout->addWidget(spinLabel, 1, 1);
    optionsLayout->addWidget(FComboSimultaneous, 2, 0);
    optionsLayout->addWidget(simultaneousLabel, 2, 1);
    optionsLayout->setColumnStretch(1, 1);

    auto *video = new QGroupBox(tr(" General Video Settings "), this);
    video->setObjectName("GroupGeneralVideoSettings");
    // Both combos start on item 0. The window copies its own indices in later through
    // ShowLetterBox and ShowAspectRatio.
    FComboLetterBox = FixedList("ComboLetterBox", choices::LetterBox, video);
    FComboAspectRatio = FixedList("ComboAspectRatio", choices::AspectRatios, video);
    auto *videoLayout = new QGridLayout(video);
    auto *zoomLabel = new QLabel(tr("Video &Zoom : "), video);
    zoomLabel->setBuddy(FComboLetterBox);
    auto *aspectLabel = new QLabel(tr("Video &Aspect Ratio : "), video);
    aspectLabel->setBuddy(FComboAspectRatio);
    videoLayout->addWidget(zoomLabel, 0, 0);
    videoLayout->addWidget(FComboLetterBox, 0, 1);
    videoLayout->addWidget(aspectLabel, 1, 0);
    videoLayout->addWidget(FComboAspectRatio, 1, 1);
    videoLayout->setColumnStretch(1, 1);

    auto *done = new QPushButton(tr("Done"), this);
    done->setObjectName("Button1");
    // Done only closes the dialog. Every value has already gone out as a signal when its control
    // changed, so there is nothing to apply here.
    connect(done, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addWidget(video);
    // The stretch keeps the two groups at the top and Done at the bottom when the dialog is taller
    // than its contents.
    layout->addStretch(1);
    layout->addWidget(done, 0, Qt::AlignRight);
    // The width is fixed at 390. The height is 351 or the layout's size hint, whichever is larger:
    // a hint of 380 gives 380, a hint of 300 gives 351, so larger fonts or longer translations are
    // not cut off.
    setFixedSize(390, std::max(351, sizeHint().height()));

    // toggled and valueChanged also fire when code changes the value, which is why ShowOverwrite
    // and ShowDropDownItems block signals. The three combos use activated, which fires only for a
    // user's pick.
    connect(FCheckBoxOverWrite, &QCheckBox::toggled, this, &TAdditionalOptions::overwriteChanged);
    connect(FSpinEdit1, &QSpinBox::valueChanged, this, &TAdditionalOptions::dropDownItemsChanged);
    connect(FComboLetterBox, &QComboBox::activated, this, &TAdditionalOptions::letterBoxChanged);
    connect(FComboAspectRatio, &QComboBox::activated, this, &TAdditionalOptions::aspectRatioChanged);
    connect(FComboSimultaneous, &QComboBox::activated, this, &TAdditionalOptions::simultaneousChanged);
}

void TAdditionalOptions::ShowOverwrite(bool Overwrite)
{
    // The blocker silences the check box until the end of this method, so the stored value shown
    // raises no overwriteChanged back to the window.
    const QSignalBlocker quiet(FCheckBoxOverWrite);
    FCheckBoxOverWrite->setChecked(Overwrite);
}

void TAdditionalOptions::ShowDropDownItems(int Rows)
{
    // Same as ShowOverwrite: the stored row count is shown without sending dropDownItemsChanged.
    const QSignalBlocker quiet(FSpinEdit1);
    FSpinEdit1->setValue(Rows);
}

void TAdditionalOptions::ShowLetterBox(int Index)
{
    // setCurrentIndex does not emit activated, so no letterBoxChanged goes back to the window.
    FComboLetterBox->setCurrentIndex(Index);
}

void TAdditionalOptions::ShowAspectRatio(int Index)
{
    FComboAspectRatio->setCurrentIndex(Index);
}

void TAdditionalOptions::ShowSimultaneous(int Setting)
{
    // A setting that ValidSimultaneous rejects, such as a bad value read from the settings store,
    // shows AutoSimultaneous instead. The dialog never shows an index it cannot stand for.
    FComboSimultaneous->setCurrentIndex(ValidSimultaneous(Setting) ? Setting : AutoSimultaneous);
}
