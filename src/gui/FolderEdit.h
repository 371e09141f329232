// The output-folder box: a line edit that, while the user is not typing in it, shows a
// path too long for its width elided in the middle ("/home/ann/…/Holiday/Converted"),
// so that both where the path starts and the folder it ends in stay readable in a small
// window. While it has the focus it is a plain line edit showing the whole text.
#pragma once

#include <QLineEdit>

class TFolderEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // What the box shows while it has no focus: the text, elided in the middle when it
    // is wider than the room inside the frame.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QRect TextRoom() const;
};
