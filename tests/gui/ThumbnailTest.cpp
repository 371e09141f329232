// The small picture beside each file of the list: made on a worker after the row is
// shown, the picture's shape kept, a sound mark for a file without video, nothing for a
// file that cannot be read; made once per unchanged file.
#include "GuiTestSupport.h"

#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTableView>

#include <filesystem>
#include <utility>

#include "FileListModel.h"
#include "MediaFixtures.h"
#include "RowThumbnails.h"

namespace gui_tests {
namespace {

int DistinctColours(const QImage &Picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x)
            colours << Picture.pixel(x, y);
    return colours.size();
}

TEST_F(WindowTest, EachRowGetsItsPictureOrSoundMarkAfterItIsShown)
{
    auto window = OpenWindow();
    TRowThumbnails *thumbnails = window->Thumbnails();
    ASSERT_NE(thumbnails, nullptr);
    const QString video = QString::fromStdString(Clip("video.avi", 2.0));
    const QString tone = QString::fromStdString(Clip("tone.wav", 2.0, 25, 1, false));
    const std::string brokenPath = Folder + "/broken.avi";
    testing_support::WriteRandomFile(brokenPath, 4096);
    const QString broken = QString::fromStdString(brokenPath);

    // Whether the file's row was in the list when its picture arrived.
    std::vector<std::pair<QString, bool>> arrivals;
    QObject::connect(thumbnails, &TRowThumbnails::thumbnailReady, window.get(), [&](const QString &File) {
        bool shown = false;
        for (int row = 0; row < window->RowCount(); ++row)
            shown = shown || window->Row(row).FileName == File.toStdString();
        arrivals.emplace_back(File, shown);
    });
    AddFiles(*window, {video, tone, broken});
    ASSERT_EQ(window->RowCount(), 3);
    ASSERT_TRUE(WaitUntil([&] { return arrivals.size() == 3; }));
    for (const auto &[file, shown] : arrivals)
        EXPECT_TRUE(shown) << file.toStdString();

    // The video's picture: its 4:3 shape in the row's box, the moving pattern.
    ASSERT_EQ(thumbnails->State(video), TThumbnailState::Picture);
    const QImage picture = thumbnails->Picture(video);
    ASSERT_FALSE(picture.isNull());
    const QSize box = window->findChild<QTableView *>("ListView1")->iconSize() * 2;
    EXPECT_EQ(picture.height(), box.height());
    EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(), 4.0 / 3.0, 0.05);
    EXPECT_GT(DistinctColours(picture), 10);

    EXPECT_EQ(thumbnails->State(tone), TThumbnailState::Sound);
    EXPECT_TRUE(thumbnails->Picture(tone).isNull());
    EXPECT_EQ(thumbnails->State(broken), TThumbnailState::None);

    // The list shows them beside the names.
    QAbstractItemModel *model = window->findChild<QTableView *>("ListView1")->model();
    const auto decoration = [&](int Row) { return model->index(Row, colFileName).data(Qt::DecorationRole); };
    EXPECT_FALSE(decoration(0).value<QIcon>().isNull());
    EXPECT_FALSE(decoration(1).value<QIcon>().isNull());
    EXPECT_FALSE(decoration(2).isValid());
}

TEST_F(WindowTest, APictureIsMadeOffTheWindowsThreadAndOncePerUnchangedFile)
{
    auto window = OpenWindow();
    TRowThumbnails *thumbnails = window->Thumbnails();
    ASSERT_NE(thumbnails, nullptr);
    const std::string path = Clip("once.avi", 2.0);
    const QString file = QString::fromStdString(path);

    // Asking returns at once: the picture is made elsewhere and comes through the
    // window's event loop.
    thumbnails->Request(file);
    EXPECT_EQ(thumbnails->State(file), TThumbnailState::Pending);
    ASSERT_TRUE(WaitUntil([&] { return thumbnails->State(file) == TThumbnailState::Picture; }));

    // The same file again: the kept picture.
    thumbnails->Request(file);
    EXPECT_EQ(thumbnails->State(file), TThumbnailState::Picture);

    // A file changed since (here: now sound only) is looked at again.
    std::filesystem::remove(path);
    const std::string tone = Clip("tone.wav", 1.0, 25, 1, false);
    std::filesystem::rename(tone, path);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    thumbnails->Request(file);
    EXPECT_EQ(thumbnails->State(file), TThumbnailState::Pending);
    ASSERT_TRUE(WaitUntil([&] { return thumbnails->State(file) != TThumbnailState::Pending; }));
    EXPECT_EQ(thumbnails->State(file), TThumbnailState::Sound);
}

// Closing the window while pictures are being made ends cleanly.
TEST_F(WindowTest, ClosingTheWindowWhilePicturesAreMadeEndsCleanly)
{
    QStringList files;
    for (int index = 0; index < 4; ++index)
        files << QString::fromStdString(Clip("many" + std::to_string(index) + ".avi", 2.0));
    auto window = OpenWindow();
    AddFiles(*window, files);
    ASSERT_EQ(window->RowCount(), 4);
    window.reset();
}

} // namespace
} // namespace gui_tests
