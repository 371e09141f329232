/*
 * Implements the shared window-test pieces: a dialog seam that answers each request from the front
 * of a queue and logs what it was asked, a polling wait that keeps the event loop turning, and the
 * WindowTest fixture. SetUp must run before OpenWindow, since it gives each test a scratch folder
 * and points the settings store, the XDG state and the XDG config there, so a window opened later
 * reads and writes only that test's files. OpenWindow hands the seam to the window and collects
 * every batch summary into EndSummaries, which Ended counts. AddFiles and ChooseFolder queue their
 * answer first and then click, so the seam finds it when the window asks.
 */
#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "MediaFixtures.h"
#include "MediaLibraries.h"
#include "Settings.h"
#include "TestSupport.h"

namespace gui_tests {

// ------------------------------------------------------------------ the scripted seam

void TScriptedDialogs::Message(QWidget *, const QString &Caption, const QString &Text, TMessageIcon Icon)
{
    Messages.push_back({Caption, Text, Icon});
}

bool TScriptedDialogs::Confirm(QWidget *, const QString &Caption, const QString &Text)
{
    Questions.push_back({Caption, Text, TMessageIcon::Question});
    // The question is already in Questions when WhileAsking runs, and no answer has been taken
    // yet, so a test can change the window's state while the question stands.
    if (WhileAsking)
        WhileAsking();
    // An unscripted question is a non-fatal failure: the test goes on and the window takes the
    // "no" path.
    if (ConfirmAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << Text.toStdString();
        return false;
    }
    const bool answer = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return answer;
}

QStringList TScriptedDialogs::OpenFiles(QWidget *, const QString &Filter, bool, const QString &StartFolder)
{
    Filters.push_back(Filter);
    OpenStartFolders.push_back(StartFolder);
    // As with Confirm, an unscripted open dialog fails the test but the window still gets an empty
    // list and carries on.
    if (OpenAnswers.empty()) {
        ADD_FAILURE() << "unexpected open dialog";
        return {};
    }
    QStringList answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer;
}

QString TScriptedDialogs::ChooseFolder(QWidget *, const QString &Headline, const QString &StartFolder)
{
    // Unlike Confirm and OpenFiles, an empty queue here is no failure; the headline and start
    // folder are recorded either way.
    FolderHeadlines.push_back(Headline);
    FolderStarts.push_back(StartFolder);
    if (FolderAnswers.empty())
        return QString();   // cancelled
    QString answer = FolderAnswers.front();
    FolderAnswers.pop_front();
    return answer;
}

QString TScriptedDialogs::SaveFile(QWidget *, const QString &Filter, const QString &)
{
    // Save dialogs log into the same Filters as OpenFiles, so Filters holds both kinds in the
    // order they were asked.
    Filters.push_back(Filter);
    if (SaveAnswers.empty())
        return QString();
    QString answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer;
}

QString TScriptedDialogs::AskText(QWidget *, const QString &, const QString &Label, const QString &)
{
    // Only the label is kept; an empty queue answers an empty string, as a cancel.
    TextQuestions.push_back(Label);
    if (TextAnswers.empty())
        return QString();
    QString answer = TextAnswers.front();
    TextAnswers.pop_front();
    return answer;
}

void TScriptedDialogs::ShowModal(QDialog &Dialog)
{
    ModalDialogs.push_back(Dialog.objectName());
    // The dialog is never run modally here: the callback stands in for the user, and without one
    // the call returns at once as if the dialog were closed untouched.
    if (WhileModal)
        WhileModal(Dialog);
}

void TScriptedDialogs::OpenUrl(const QUrl &Url)
{
    Urls.push_back(Url);
}

int TScriptedDialogs::Count(const QString &Text) const
{
    int count = 0;
    // Exact, case-sensitive match on the text only; Questions are not counted.
    for (const TShownMessage &message : Messages)
        count += message.Text == Text;
    return count;
}

// ------------------------------------------------------------------ waiting

bool WaitUntil(const std::function<bool()> &Done, int TimeoutMs)
{
    // Done is checked before the deadline, so a condition already true returns without running the
    // loop; with TimeoutMs 2000 it polls about every 10 ms, roughly 200 times, before giving up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // qWait runs the event loop, so timers, queued signals and process output reach the window
        // between checks.
        QTest::qWait(10);
    }
    return true;
}

// ------------------------------------------------------------------ the fixture

void WindowTest::SetUp()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("gui_") + info->test_suite_name() + "_" + info->name();
    // The name becomes a folder name, so gtest's parameterized names lose their slashes: suite
    // "Scale/WindowTest" and test "Opens/2" give "gui_Scale_WindowTest_Opens_2".
    for (char &c : name)
        if (c == '/')
            c = '_';
    Folder = testing_support::ScratchFolder(name);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(Folder + "/settings"));
    // The kept file list too is the test's own.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(Folder + "/state"));
    // And the presets (kept beside the settings, where quillon-cli finds them too).
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Folder + "/config"));
}

void WindowTest::TearDown()
{
    // Nothing of a test's windows may outlive it.
    QApplication::closeAllWindows();
    // Lets the events the closes posted be handled before the next test's SetUp moves the settings
    // path.
    QTest::qWait(0);
}

std::unique_ptr<TMainWindow> WindowTest::OpenWindow()
{
    TWindowEnvironment environment;
    environment.ProgramFolder = QUILLON_BIN_DIR;
    environment.LibraryFolder = QString::fromStdString(testing_support::CommonFolder());
    environment.Dialogs = &Dialogs;
    environment.SystemBusAddress = SystemBusAddress;
    std::unique_ptr<TMainWindow> window = CreateMainWindow(environment);
    // A failed creation is passed back untouched, without the summary connection or show; callers
    // must check it.
    if (!window)
        return window;
    // The window is the connection's context, so the lambda stops being called once the window is
    // destroyed.
    QObject::connect(window.get(), &TMainWindow::batchEnded, window.get(),
                     [this](const QString &Summary) { EndSummaries.push_back(Summary); });
    window->show();
    return window;
}

int WindowTest::Ended(const QString &Summary) const
{
    return static_cast<int>(std::count(EndSummaries.begin(), EndSummaries.end(), Summary));
}

std::unique_ptr<QSettings> WindowTest::Store()
{
    return OpenSettings();
}

std::string WindowTest::LongClip(const std::string &Name, double Seconds)
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Width = 640;
    recipe.Height = 480;
    recipe.Seconds = Seconds;
    // The shared name uses whole seconds: 12.7 gives "vga_12s_v1.avi", the same file as 12.0.
    const std::string shared = testing_support::SharedClip(
        "window_clips", "vga_" + std::to_string(static_cast<int>(Seconds)) + "s_v1.avi", recipe);
    const std::string path = Folder + "/" + Name;
    // Each test gets its own copy under Name, and overwrite_existing lets a test ask for the same
    // name twice.
    std::filesystem::copy_file(shared, path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

std::string WindowTest::Clip(const std::string &Name, double Seconds, int RateNum, int RateDen, bool Video)
{
    // The libraries are bound before MakeClip uses them; a failure is only an expectation, so the
    // test goes on.
    EXPECT_TRUE(binding::LoadMediaLibraries(testing_support::CommonFolder()));
    testing_support::ClipSpec recipe = Video ? testing_support::Mpeg4Mp3Clip() : testing_support::ToneOnlyClip();
    recipe.Seconds = Seconds;
    recipe.RateNum = RateNum;
    recipe.RateDen = RateDen;
    const std::string path = Folder + "/" + Name;
    // MakeClip returns an empty string on success, otherwise the error text; the path is returned
    // either way.
    const std::string error = testing_support::MakeClip(path, recipe);
    EXPECT_EQ(error, "") << path;
    return path;
}

void WindowTest::AddFiles(TMainWindow &Window, const QStringList &Files)
{
    Dialogs.OpenAnswers.push_back(Files);
    Control<QToolButton>(Window, "ButtonAddFile")->click();
}

void WindowTest::ChooseFolder(TMainWindow &Window, const std::string &Chosen)
{
    Dialogs.FolderAnswers.push_back(QString::fromStdString(Chosen));
    Control<QToolButton>(Window, "ButtonOutputFolder")->click();
}

void WindowTest::Pick(QComboBox *Combo, const QString &Text)
{
    const int index = Combo->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << Text.toStdString();
    PickIndex(Combo, index);
}

void WindowTest::PickIndex(QComboBox *Combo, int Index)
{
    // What a pick from the open list does: the index changes, then "activated".
    Combo->setCurrentIndex(Index);
    // setCurrentIndex does not emit activated, so it is emitted here for the window's handlers
    // that listen to it, even when the index did not change.
    emit Combo->activated(Index);
}

} // namespace gui_tests

namespace gui_tests {

void ExpectChildRunPasses(const QString &DisabledTest, const QProcessEnvironment &Environment)
{
    QProcess child;
    child.setProcessEnvironment(Environment);
    // Merged channels let the failure message show stderr as well as stdout.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same binary reruns with only the named test; the flag is needed because gtest otherwise
    // skips DISABLED_ tests.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=" + DisabledTest});
    // A child still running after 120 s ends the check here; the output is not read.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 also comes from a filter that matched nothing, so the summary line proves one
    // test actually ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace gui_tests
