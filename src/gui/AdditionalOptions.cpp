#include "AdditionalOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ChoiceItems.h"
#include "Settings.h"

namespace {

template <std::size_t N>
QComboBox *FixedList(const char *Name, const std::array<std::string_view, N> &Items, QWidget *Parent)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    for (std::string_view item : Items)
        combo->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

TAdditionalOptions::TAdditionalOptions(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("Form4");
    setWindowTitle("Additional Options");
    setModal(false);

    auto *options = new QGroupBox(" Additional Options ", this);
    options->setObjectName("GroupAdditionalOptions");
    FCheckBoxOverWrite = new QCheckBox("Overwrite Existing File With The Same Name", options);
    FCheckBoxOverWrite->setObjectName("CheckBoxOverWrite");
    FSpinEdit1 = new QSpinBox(options);
    FSpinEdit1->setObjectName("SpinEdit1");
    FSpinEdit1->setRange(MinDropDownItems, MaxDropDownItems);
    FSpinEdit1->setValue(MinDropDownItems);
    auto *spinLabel = new QLabel("Drop Down Items in Output Format List", options);
    spinLabel->setWordWrap(true);
    auto *optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(FCheckBoxOverWrite, 0, 0, 1, 2);
    optionsLayout->addWidget(FSpinEdit1, 1, 0);
    optionsLayout->addWidget(spinLabel, 1, 1);
    optionsLayout->setColumnStretch(1, 1);

    auto *video = new QGroupBox(" General Video Settings ", this);
    video->setObjectName("GroupGeneralVideoSettings");
    FComboLetterBox = FixedList("ComboLetterBox", choices::LetterBox, video);
    FComboAspectRatio = FixedList("ComboAspectRatio", choices::AspectRatios, video);
    auto *videoLayout = new QGridLayout(video);
    videoLayout->addWidget(new QLabel("Video Zoom : ", video), 0, 0);
    videoLayout->addWidget(FComboLetterBox, 0, 1);
    videoLayout->addWidget(new QLabel("Video Aspect Ratio : ", video), 1, 0);
    videoLayout->addWidget(FComboAspectRatio, 1, 1);
    videoLayout->setColumnStretch(1, 1);

    auto *done = new QPushButton("Done", this);
    done->setObjectName("Button1");
    connect(done, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addWidget(video);
    layout->addStretch(1);
    layout->addWidget(done, 0, Qt::AlignRight);
    setFixedSize(390, 351);

    connect(FCheckBoxOverWrite, &QCheckBox::toggled, this, &TAdditionalOptions::overwriteChanged);
    connect(FSpinEdit1, &QSpinBox::valueChanged, this, &TAdditionalOptions::dropDownItemsChanged);
    connect(FComboLetterBox, &QComboBox::activated, this, &TAdditionalOptions::letterBoxChanged);
    connect(FComboAspectRatio, &QComboBox::activated, this, &TAdditionalOptions::aspectRatioChanged);
}

void TAdditionalOptions::ShowOverwrite(bool Overwrite)
{
    const QSignalBlocker quiet(FCheckBoxOverWrite);
    FCheckBoxOverWrite->setChecked(Overwrite);
}

void TAdditionalOptions::ShowDropDownItems(int Rows)
{
    const QSignalBlocker quiet(FSpinEdit1);
    FSpinEdit1->setValue(Rows);
}

void TAdditionalOptions::ShowLetterBox(int Index)
{
    FComboLetterBox->setCurrentIndex(Index);
}

void TAdditionalOptions::ShowAspectRatio(int Index)
{
    FComboAspectRatio->setCurrentIndex(Index);
}
