// The window in German: the program's translation is chosen by the system's locale
// (LANGUAGE=de), every visible caption of the main window is translated, and the German
// mnemonics stay unique with the menus'. A child run of this program with a German
// locale, since the locale is the process's.
#include "GuiTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include <map>

#include "Translations.h"

namespace gui_tests {
namespace {

// Present only in a child started by the two launching tests at the end; the DISABLED_ tests skip
// without it, so they run only in that German child process.
constexpr char ChildVariable[] = "QUILLON_GERMAN_CHILD";

// Every caption the user sees on the main window, by a key that names its control.
std::map<QString, QString> Captions(TMainWindow &Window)
{
    std::map<QString, QString> captions;
    for (QAction *menu : Window.menuBar()->actions()) {
        // Menus are keyed by their menu's object name and items by the action's; separators,
        // hidden items and unnamed items are left out.
        captions["menu:" + menu->menu()->objectName()] = menu->text();
        for (QAction *item : menu->menu()->actions())
            if (!item->isSeparator() && item->isVisible() && !item->objectName().isEmpty())
                captions["item:" + item->objectName()] = item->text();
    }
    // The list's context menu is not part of the menu bar, so its items are collected separately.
    for (QAction *item : Window.findChild<QMenu *>("PopupMenuList")->actions())
        if (!item->isSeparator() && item->isVisible())
            captions["item:" + item->objectName()] = item->text();
    for (QWidget *widget : Window.findChildren<QWidget *>()) {
        // isVisibleTo is measured against the window, so controls on hidden panels are skipped
        // even while the window itself is not shown.
        if (!widget->isVisibleTo(&Window))
            continue;
        // A label with a buddy is keyed by the buddy's name; that is why "label:ComboOutputFormat"
        // names the caption beside that combo box.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Numbers (the volume, the times) are no words to translate.
            if (label->text().contains(QRegularExpression("[A-Za-z]{2}")))
                captions["label:" + (label->buddy() ? label->buddy()->objectName() : label->objectName())] =
                    label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty()) {
            // Only buttons with text count, so a button with no caption adds no key.
            captions["button:" + button->objectName()] = button->text();
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            // QGroupBox is not a QAbstractButton, so it reaches this branch and its title is the
            // caption.
            captions["group:" + group->objectName()] = group->title();
        }
    }
    auto *list = Window.findChild<QTableView *>("ListView1");
    // Hidden columns are skipped, and the rest are keyed by section index, e.g. "column:0".
    for (int section = 0; section < list->model()->columnCount(); ++section)
        if (!list->horizontalHeader()->isSectionHidden(section))
            captions[QString("column:%1").arg(section)] = list->model()->headerData(section, Qt::Horizontal).toString();
    // The "When done" entries are combo box items rather than widgets, so they are read by index.
    auto *whenDone = Window.findChild<QComboBox *>("ComboWhenDone");
    for (int index = 0; index < whenDone->count(); ++index)
        captions[QString("when-done:%1").arg(index)] = whenDone->itemText(index);
    return captions;
}

// The English captions come from a window opened before the translation is installed; the braces
// close that window before the German one opens.
TEST_F(WindowTest, DISABLED_ChildShowsTheWindowInGerman)
{
    if (qEnvironmentVariableIsEmpty(ChildVariable))
        GTEST_SKIP() << "run by TheWindowIsInGermanUnderAGermanLocale";
    std::map<QString, QString> english;
    {
        auto window = OpenWindow();
        english = Captions(*window);
    }
    ASSERT_TRUE(InstallTranslations(*QCoreApplication::instance(), QUILLON_BIN_DIR))
        << "no German translation in " << QUILLON_BIN_DIR << "/translations";
    auto window = OpenWindow();
    const std::map<QString, QString> german = Captions(*window);

    // A few by name.
    const std::pair<const char *, const char *> expected[] = {
        {"menu:File1", "&Datei"},          {"menu:Help1", "&Hilfe"},         {"button:ButtonConvert", "Starten"},
        {"group:GroupVideoSettings", "Videoeinstellungen"}, {"label:StatusPanel0", "Bereit"},
        {"label:ComboOutputFormat", "Ausgabe&format :"},    {"column:0", "Videodatei"},
    };
    // A missing key reads "(none)", so a failure names the absent caption instead of throwing from
    // at().
    for (const auto &[key, text] : expected)
        EXPECT_EQ(german.count(key) ? german.at(key).toStdString() : "(none)", text) << key;

    // Every caption of the English window has its German one.
    ASSERT_EQ(german.size(), english.size());
    // Each caption must differ from its English text, so a key whose text stayed the same is
    // reported with that text.
    for (const auto &[key, text] : english)
        EXPECT_NE(german.at(key), text) << key.toStdString() << " is left in English: " << text.toStdString();

    // Alt+letter stays unique in German, with the menus' letters kept for the menus.
    std::map<QChar, QStringList> owners;
    // Only menus, labels and buttons are checked for mnemonics; items, groups, columns and combo
    // entries are left out.
    for (const auto &[key, text] : german) {
        if (!key.startsWith("menu:") && !key.startsWith("label:") && !key.startsWith("button:"))
            continue;
        // The pattern finds the first single ampersand: in "Ausgabe&format :" it captures "f",
        // while "&&", a literal ampersand, gives no match.
        const QRegularExpressionMatch letter = QRegularExpression("(?<!&)&([^&])").match(text);
        if (letter.hasMatch())
            owners[letter.captured(1).at(0).toLower()] << key;
    }
    for (const auto &[letter, keys] : owners)
        EXPECT_EQ(keys.size(), 1) << QString(letter).toStdString() << ": " << keys.join(", ").toStdString();
}

// What the application layer builds reaches the German window in German: the status
// line after a batch and the end message, a disabled control's reason, the note on a
// skipped file.
TEST_F(WindowTest, DISABLED_ChildTellsTheBatchInGerman)
{
    if (qEnvironmentVariableIsEmpty(ChildVariable))
        GTEST_SKIP() << "run by TheApplicationTextsAreInGermanUnderAGermanLocale";
    ASSERT_TRUE(InstallTranslations(*QCoreApplication::instance(), QUILLON_BIN_DIR));
    auto window = OpenWindow();
    auto *state = Control<QLabel>(*window, "StatusPanel0");

    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MKV - Copy All Streams (*.mkv)");
    // For a profile that copies streams, the quality combo box and the slider both get this same
    // German reason as their tooltip.
    const QString copies =
        "„MKV - Copy All Streams“ nutzt diese Wahl nicht: es kopiert die Datenströme, ohne sie neu zu kodieren.";
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoQuality")->toolTip(), copies);
    EXPECT_EQ(Control<QWidget>(*window, "TrackBar1")->toolTip(), copies);
    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP3 - Mpeg Layer3 Audio (*.mp3)");
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoSize")->toolTip(),
              "„MP3 - Mpeg Layer3 Audio“ nutzt diese Wahl nicht: es schreibt nur Ton.");

    const std::string readme = Folder + "/readme.txt";
    { std::ofstream(readme) << "not a video\n"; }
    // A file that is not media is skipped; the status line gives the count and the file's name.
    window->OpenStartupFiles({QString::fromStdString(readme)});
    EXPECT_EQ(state->text(), "1 Datei übersprungen, keine Mediendatei: readme.txt");

    const std::string out = Folder + "/out";
    std::filesystem::create_directories(out);
    ChooseFolder(*window, out);
    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - MPEG4 Video (*.mp4)");
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi"))});
    Control<QToolButton>(*window, "ButtonConvert")->click();
    // Ended counts batch ends by their German text, so exactly one batch must end in German.
    ASSERT_TRUE(WaitUntil([&] { return Ended("Alle Umwandlungen abgeschlossen") == 1; }));
    EXPECT_EQ(state->text(), "1 umgewandelt");
}

TEST_F(WindowTest, TheApplicationTextsAreInGermanUnderAGermanLocale)
{
    // LANG alone chooses the locale here; LANGUAGE, LC_ALL and LC_MESSAGES are removed because
    // they would take precedence over it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildVariable, "1");
    environment.insert("LANG", "de_DE.UTF-8");
    environment.remove("LANGUAGE");
    environment.remove("LC_ALL");
    environment.remove("LC_MESSAGES");
    // The named disabled test runs in a child process with this environment, and its result
    // decides this test.
    ExpectChildRunPasses("WindowTest.DISABLED_ChildTellsTheBatchInGerman", environment);
}

TEST_F(WindowTest, TheWindowIsInGermanUnderAGermanLocale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildVariable, "1");
    // This run also sets LANGUAGE=de, which gives German priority in the list of languages for
    // messages.
    environment.insert("LANGUAGE", "de");
    environment.insert("LANG", "de_DE.UTF-8");
    environment.remove("LC_ALL");
    environment.remove("LC_MESSAGES");
    ExpectChildRunPasses("WindowTest.DISABLED_ChildShowsTheWindowInGerman", environment);
}

} // namespace
} // namespace gui_tests
