// The German translation stays complete: every text the programs put through Qt's
// translation system has a finished German form in translations/quillon_de.ts, with the
// same place markers (%1, %2 ...) and, where the English has one, a mnemonic. A text added
// to the code without a translation (after `quillon_gui_lupdate`) fails here by name.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <vector>

namespace {

struct TMessage {
    QString Context, Source, Translation;
    bool Unfinished = false;
    bool Numerus = false;
};

// Reads the messages of a .ts file; a <byte value="xd"/> inside a text is its character.
std::vector<TMessage> ReadTsFile(const QString &Path, QString &Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = file.errorString();
        return {};
    }
    std::vector<TMessage> messages;
    QXmlStreamReader xml(&file);
    QString context;
    TMessage message;
    QString *text = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == u"name") {
                context = xml.readElementText();
            } else if (name == u"message") {
                message = TMessage{context, {}, {}, false, xml.attributes().value("numerus") == u"yes"};
            } else if (name == u"source") {
                text = &message.Source;
            } else if (name == u"translation") {
                message.Unfinished = xml.attributes().value("type") == u"unfinished" ||
                                     xml.attributes().value("type") == u"vanished" ||
                                     xml.attributes().value("type") == u"obsolete";
                text = &message.Translation;
            } else if (name == u"byte" && text) {
                *text += QChar(xml.attributes().value("value").toString().toUInt(nullptr, 16));
            }
        } else if (xml.isCharacters() && text) {
            *text += xml.text();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"source" || xml.name() == u"translation" || xml.name() == u"numerusform")
                text = xml.name() == u"numerusform" ? text : nullptr;
            if (xml.name() == u"message")
                messages.push_back(message);
        }
    }
    if (xml.hasError())
        Error = xml.errorString();
    return messages;
}

QSet<QString> PlaceMarkers(const QString &Text)
{
    QSet<QString> markers;
    for (const QRegularExpressionMatch &match : QRegularExpression("%(\\d+|n)").globalMatch(Text))
        markers << match.captured(0);
    return markers;
}

bool HasMnemonic(const QString &Text)
{
    return Text.contains(QRegularExpression("(?<!&)&[^&\\s]"));
}

TEST(TranslationFile, EveryGermanTextIsFinishedAndKeepsItsMarkers)
{
    QString error;
    const std::vector<TMessage> messages = ReadTsFile(QUILLON_SOURCE_DIR "/translations/quillon_de.ts", error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The window's captions, the application layer's texts and quillon-cli's messages.
    QSet<QString> contexts;
    for (const TMessage &message : messages)
        contexts << message.Context;
    for (const char *context : {"TMainWindow", "ProgressTexts", "ProfileChoices", "MediaFiles", "CliText", "queue_text"})
        EXPECT_TRUE(contexts.contains(context)) << context;
    ASSERT_GT(messages.size(), 200u);

    for (const TMessage &message : messages) {
        const std::string where = (message.Context + ": " + message.Source).toStdString();
        EXPECT_FALSE(message.Unfinished) << where;
        EXPECT_FALSE(message.Translation.trimmed().isEmpty()) << where;
        EXPECT_EQ(PlaceMarkers(message.Translation), PlaceMarkers(message.Source)) << where;
        if (HasMnemonic(message.Source)) {
            EXPECT_TRUE(HasMnemonic(message.Translation)) << where << " -> " << message.Translation.toStdString();
        }
    }
}

} // namespace
