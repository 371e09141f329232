#include "FolderEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The gap Qt's line edit keeps between its frame and its text.
constexpr int TextMargin = 2;

} // namespace

QRect TFolderEdit::TextRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    return room.marginsRemoved(margins).adjusted(TextMargin, 0, -TextMargin, 0);
}

QString TFolderEdit::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRoom().width());
}

void TFolderEdit::paintEvent(QPaintEvent *Event)
{
    const QString shown = ShownText();
    if (hasFocus() || shown == text()) {
        QLineEdit::paintEvent(Event);
        return;
    }
    // The frame and background as the style draws them, then the elided text.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(TextRoom(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
