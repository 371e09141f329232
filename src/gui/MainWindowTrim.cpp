// The selected file's own part: its trim, typed as two times or taken from the preview's
// position. The range is checked against every selected file's duration before any row
// takes it, so that a refused range changes nothing.
//
// The fields live in a small dialog beside the window ("Trim and Tracks..."), not in the
// settings panel: the panel has no room left on a small screen at a large scale factor.
// The dialog is not modal, so that the preview can be played and stopped where a cut
// goes while it is open, and it follows the list's selection.
#include "MainWindow.h"
#include "QtText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "DialogSeam.h"
#include "FileListView.h"
#include "PreviewPane.h"
#include "TrimRange.h"

namespace {

constexpr char TimePlaceholder[] = QT_TRANSLATE_NOOP("TMainWindow", "whole file");

int64_t DurationMsOf(const TFileRow &Row)
{
    return Row.DurationUs >= 0 ? Row.DurationUs / 1000 : -1;
}

QString TimeText(int64_t Ms)
{
    return Ms < 0 ? QString() : QStringOf(TrimTimeText(Ms));
}

} // namespace

void TMainWindow::BuildFileSettings()
{
    FFileSettings = new QDialog(this);
    FFileSettings->setObjectName("FileSettingsDialog");
    FFileSettings->setWindowTitle(tr("Trim and Tracks"));
    auto *layout = new QVBoxLayout(FFileSettings);
    FFileSettingsCaption = new QLabel(FFileSettings);
    FFileSettingsCaption->setObjectName("LabelFileSettingsFile");
    FFileSettingsCaption->setTextFormat(Qt::PlainText);
    layout->addWidget(FFileSettingsCaption);
    layout->addWidget(BuildTrimSettings(FFileSettings));
    layout->addWidget(BuildTrackSettings(FFileSettings), 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, FFileSettings);
    connect(buttons, &QDialogButtonBox::rejected, FFileSettings, &QDialog::close);
    for (QAbstractButton *button : buttons->buttons())
        if (auto *push = qobject_cast<QPushButton *>(button))
            push->setAutoDefault(false);
    layout->addWidget(buttons);
    ShowRowTrim(-1);
}

void TMainWindow::ShowFileSettings()
{
    ShowRowTrim(CurrentRow());
    FFileSettings->show();
    FFileSettings->raise();
    FFileSettings->activateWindow();
}

QWidget *TMainWindow::BuildTrimSettings(QWidget *Parent)
{
    auto *box = new QGroupBox(tr("Trim"), Parent);
    box->setObjectName("GroupTrim");
    auto *layout = new QGridLayout(box);
    const struct {
        const char *Label;
        const char *Edit;
        const char *Button;
        const char *ButtonCaption;
        const char *Hint;
        QLineEdit *TMainWindow::*Field;
        QPushButton *TMainWindow::*SetButton;
        bool End;
    } rows[] = {
        {QT_TR_NOOP("S&tart :"), "EditTrimStart", "ButtonSetStart", QT_TR_NOOP("Set Start"),
         QT_TR_NOOP("Start the conversion at the preview's position"), &TMainWindow::FEditTrimStart,
         &TMainWindow::FButtonSetStart, false},
        {QT_TR_NOOP("&End :"), "EditTrimEnd", "ButtonSetEnd", QT_TR_NOOP("Set End"),
         QT_TR_NOOP("End the conversion at the preview's position"), &TMainWindow::FEditTrimEnd,
         &TMainWindow::FButtonSetEnd, true},
    };
    int column = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(tr(row.Label), box);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(row.Edit);
        edit->setPlaceholderText(tr(TimePlaceholder));
        edit->setToolTip(tr("A time as hh:mm:ss.mmm or in seconds; empty: the whole file"));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("00:00:00.000") + 12);
        label->setBuddy(edit);
        connect(edit, &QLineEdit::editingFinished, this, [this] { TrimEdited(); });
        auto *button = new QPushButton(tr(row.ButtonCaption), box);
        button->setObjectName(row.Button);
        button->setToolTip(tr(row.Hint));
        // Return ends the typing of a time; it must not press a button of the dialog.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, end = row.End] { SetTrimFromPreview(end); });
        layout->addWidget(label, 0, column);
        layout->addWidget(edit, 0, column + 1);
        layout->addWidget(button, 0, column + 2);
        this->*row.Field = edit;
        this->*row.SetButton = button;
        column += 3;
    }
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(4, 1);
    return box;
}

void TMainWindow::ShowRowTrim(int RowIndex)
{
    const bool valid = RowIndex >= 0 && RowIndex < RowCount();
    const TTrimRange range = valid ? FFiles->Row(RowIndex).Settings.Trim : TTrimRange();
    const bool editable = valid && !IsBusy(FFiles->Row(RowIndex));
    for (auto [edit, ms] : {std::pair{FEditTrimStart, range.StartMs}, {FEditTrimEnd, range.EndMs}}) {
        const QSignalBlocker quiet(edit);
        edit->setText(TimeText(ms));
        edit->setEnabled(editable);
    }
    FButtonSetStart->setEnabled(editable);
    FButtonSetEnd->setEnabled(editable);
    FFileSettingsCaption->setText(valid ? QStringOf(FFiles->Row(RowIndex).FileName)
                                        : tr("Select a file in the list."));
    ShowRowTracks(RowIndex);
}

void TMainWindow::TrimEdited()
{
    // A message box takes the focus, which ends the editing again: one answer is enough.
    if (FShowingRow || FTrimBusy)
        return;
    const std::vector<int> rows = SelectedRows(true);
    if (rows.empty())
        return;
    FTrimBusy = true;
    TTrimRange range;
    QString problem;
    for (auto [edit, target] : {std::pair{FEditTrimStart, &range.StartMs}, {FEditTrimEnd, &range.EndMs}}) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            continue;
        const std::optional<int64_t> ms = ParseTrimTime(StdStringOf(text));
        if (!ms) {
            problem = tr("\"%1\" is no time: type hh:mm:ss.mmm or seconds, or leave the field empty.").arg(text);
            break;
        }
        *target = *ms;
    }
    // A start of 0 is the whole file's start.
    if (range.StartMs == 0)
        range.StartMs = -1;
    for (std::size_t index = 0; problem.isEmpty() && index < rows.size(); ++index) {
        const TFileRow &row = FFiles->Row(rows[index]);
        const std::string why = TrimProblem(range, DurationMsOf(row));
        if (why.empty())
            continue;
        // "The start 00:00:05.000 is at or past the end of the file (00:00:04.000)."
        QString sentence = QStringOf(why);
        sentence[0] = sentence[0].toUpper();
        sentence += '.';
        problem = rows.size() > 1 ? tr("%1: %2").arg(QStringOf(row.FileName), sentence) : sentence;
    }
    if (!problem.isEmpty()) {
        Dialogs.Message(this, tr("Trim"), problem, TMessageIcon::Warning);
        ShowRowTrim(CurrentRow());
        FTrimBusy = false;
        return;
    }
    for (int row : rows) {
        TRowSettings settings = FFiles->Row(row).Settings;
        settings.Trim = range;
        FFiles->SetSettings(row, settings);
    }
    ShowRowTrim(CurrentRow());
    FTrimBusy = false;
}

void TMainWindow::SetTrimFromPreview(bool End)
{
    if (!FPreview || !FPreview->Player())
        return;
    const qint64 position = FPreview->Player()->position();
    QLineEdit *edit = End ? FEditTrimEnd : FEditTrimStart;
    edit->setText(TimeText(std::max<qint64>(position, 0)));
    TrimEdited();
}
