/*
 * Builds the program's About dialog: a painted picture, the name in a larger bold font, the
 * version, two link-styled labels and a default OK button that accepts, all in a layout that fixes
 * the dialog's size. Clicks on the labels do not use link activation; an event filter owned by
 * each label calls the dialog's handler. The handlers build URLs from the strings given to the
 * constructor and pass them to the dialog seam's OpenUrl. ProgramPicture draws the picture at any
 * square size.
 */
#include "AboutBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

#include "DialogSeam.h"
#include "QuillonVersion.h"

namespace {

QLabel *LinkLabel(const QString &Name, const QString &Text, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    // Only styled to look like a link; the label has no link text, so a click acts only through
    // OnClick.
    label->setStyleSheet("color: blue; text-decoration: underline;");
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A label that reports clicks without needing a slot per label.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject *Parent, std::function<void()> Action) : QObject(Parent), Action(std::move(Action)) {}

protected:
    // Any mouse button's release fires the action; returning false still lets the label handle the
    // event normally.
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease)
            Action();
        return false;
    }

private:
    std::function<void()> Action;
};

void OnClick(QLabel *Label, std::function<void()> Action)
{
    // The filter is parented to the label, so it is deleted along with it.
    Label->installEventFilter(new TClickFilter(Label, std::move(Action)));
}

} // namespace

QPixmap ProgramPicture(int Size)
{
    QPixmap picture(Size, Size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = Size;
    QLinearGradient shade(0, 0, s, s);
    shade.setColorAt(0, QColor(70, 130, 200));
    shade.setColorAt(1, QColor(20, 50, 110));
    painter.setBrush(shade);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(s * 0.05, s * 0.15, s * 0.9, s * 0.7), s * 0.1, s * 0.1);
    QPainterPath play;
    play.moveTo(s * 0.4, s * 0.33);
    play.lineTo(s * 0.68, s * 0.5);
    play.lineTo(s * 0.4, s * 0.67);
    play.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(play);
    return picture;
}

// The flags keep the dialog above other windows and, on Windows, mark it as not resizable.
TAboutBox::TAboutBox(TDialogSeam &Dialogs, const QString &WebUrl, const QString &SupportMail, QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      Dialogs(Dialogs), WebUrl(WebUrl), SupportMail(SupportMail)
{
    setObjectName("FormAbout");
    setWindowTitle(tr("About"));

    auto *picture = new QLabel(this);
    picture->setObjectName("ImageProgram");
    picture->setPixmap(ProgramPicture(64));

    auto *name = new QLabel("Quillon", this);
    name->setObjectName("LabelProgramName");
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    name->setFont(bold);

    auto *version = new QLabel(tr("Version %1").arg(QuillonVersion), this);
    version->setObjectName("LabelVersion");

    QLabel *website = LinkLabel("LabelWebsite", tr("Visit Ombrel Software Website"), this);
    QLabel *support = LinkLabel("LabelSupport", tr("Contact Support Department"), this);
    // Capturing this is fine because each filter belongs to a label owned by the dialog, so none
    // outlives it.
    OnClick(website, [this] { VisitWebsiteClick(); });
    OnClick(support, [this] { ContactSupportClick(); });

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("ButtonOK");
    QFont boldButton = ok->font();
    boldButton.setBold(true);
    ok->setFont(boldButton);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addSpacing(8);
    texts->addWidget(website);
    texts->addWidget(support);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The dialog's size is fixed to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::VisitWebsiteClick()
{
    Dialogs.OpenUrl(QUrl(WebUrl));
}

void TAboutBox::ContactSupportClick()
{
    // The support address becomes a mailto URL, so OpenUrl receives a mail link rather than a web
    // page.
    Dialogs.OpenUrl(QUrl("mailto:" + SupportMail));
}
