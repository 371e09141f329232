// Shared pieces of the window tests: a dialog seam that answers from a script and
// records what it was shown, the window opened the way the program opens it, and waiting
// with the event loop running.
#pragma once

#include <QComboBox>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogSeam.h"
#include "MainWindow.h"

namespace gui_tests {

struct TShownMessage {
    QString Caption;
    QString Text;
    TMessageIcon Icon;
};

class TScriptedDialogs : public TDialogSeam {
public:
    void Message(QWidget *, const QString &Caption, const QString &Text, TMessageIcon Icon) override;
    bool Confirm(QWidget *, const QString &Caption, const QString &Text) override;
    QStringList OpenFiles(QWidget *, const QString &Filter, bool Multiple, const QString &StartFolder) override;
    QString ChooseFolder(QWidget *, const QString &Headline, const QString &StartFolder) override;
    QString SaveFile(QWidget *, const QString &Filter, const QString &StartPath) override;
    QString AskText(QWidget *, const QString &Caption, const QString &Label, const QString &Text) override;
    void ShowModal(QDialog &Dialog) override;
    void OpenUrl(const QUrl &Url) override;

    // How many messages had exactly this text.
    int Count(const QString &Text) const;

    // Answers, taken in order; a question without an answer fails the test.
    std::deque<bool> ConfirmAnswers;
    std::deque<QStringList> OpenAnswers;
    std::deque<QString> FolderAnswers;
    std::deque<QString> SaveAnswers;   // none left: cancelled
    std::deque<QString> TextAnswers;   // none left: cancelled
    // Runs while a modal dialog is shown (the user at work in it).
    std::function<void(QDialog &)> WhileModal;
    // Runs when a question is asked, before it is answered.
    std::function<void()> WhileAsking;

    std::vector<TShownMessage> Messages;
    std::vector<TShownMessage> Questions;
    std::vector<QString> Filters;
    std::vector<QString> OpenStartFolders;
    std::vector<QString> FolderStarts;
    std::vector<QString> FolderHeadlines;
    std::vector<QUrl> Urls;
    std::vector<QString> ModalDialogs;
    std::vector<QString> TextQuestions;   // the labels AskText showed
};

// Runs the event loop until Done() holds; false when the time ran out.
bool WaitUntil(const std::function<bool()> &Done, int TimeoutMs = 120000);

// Runs this test program once more with the environment given, for the one disabled test
// named (a window that must start in another environment: a screen, a language), and
// expects it to pass.
void ExpectChildRunPasses(const QString &DisabledTest, const QProcessEnvironment &Environment);

// A fresh scratch folder and settings store per test; the window as the program opens it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window (libraries, About box, options dialog) and shows it.
    std::unique_ptr<TMainWindow> OpenWindow();
    // The program's settings store, as the window sees it.
    std::unique_ptr<QSettings> Store();

    // A small clip in the scratch folder (the libraries are bound by then).
    // A VGA clip that takes a while to convert, made once for all the tests and copied.
    std::string LongClip(const std::string &Name, double Seconds);
    std::string Clip(const std::string &Name, double Seconds = 1.0, int RateNum = 25, int RateDen = 1,
                     bool Video = true);

    // Adds files through the open dialog.
    void AddFiles(TMainWindow &Window, const QStringList &Files);
    // Chooses the output folder through the folder browser.
    void ChooseFolder(TMainWindow &Window, const std::string &Folder);
    // How many batches of the test's windows ended with this summary.
    int Ended(const QString &Summary) const;
    // Picks an item of a combo box as the user does.
    static void Pick(QComboBox *Combo, const QString &Text);
    static void PickIndex(QComboBox *Combo, int Index);

    template <typename T>
    static T *Control(TMainWindow &Window, const char *Name)
    {
        T *found = Window.centralWidget()->findChild<T *>(Name);
        if (!found)
            found = Window.findChild<T *>(Name);
        EXPECT_NE(found, nullptr) << Name;
        return found;
    }

    TScriptedDialogs Dialogs;
    std::string Folder;
    // The bus the windows ask the login manager on.
    QString SystemBusAddress;
    // The end summaries of the test's windows' batches, in order.
    std::vector<QString> EndSummaries;
};

} // namespace gui_tests
