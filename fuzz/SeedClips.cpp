#include "SeedClips.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzz {

namespace {

using testing_support::ClipSpec;

// One second of a small picture: it converts in a fraction of a second, so that thousands
// of damaged copies run in an hour. Bit rates as the profiles write them, so that a healthy
// conversion gives about as many bytes as it reads.
ClipSpec Clip(const char *Container, const char *Video, const char *Audio)
{
    ClipSpec recipe;
    recipe.Container = Container;
    recipe.VideoCodec = Video ? Video : "";
    recipe.AudioCodec = Audio ? Audio : "";
    recipe.Seconds = 1.0;
    recipe.VideoBitRate = 1000000;
    recipe.AudioBitRate = Video ? 0 : 128000;
    // Codecs that code the moving pattern in a few bytes a picture get a key picture every
    // other one, so that their clips hold as much as ordinary files of that length.
    const bool efficient = Video && (std::string(Video) == "libx264" || std::string(Video) == "libvpx" ||
                                     std::string(Video) == "libtheora");
    recipe.GopSize = efficient ? 2 : 8;
    return recipe;
}

ClipSpec With(ClipSpec Recipe, void (*Change)(ClipSpec &))
{
    Change(Recipe);
    return Recipe;
}

std::vector<SeedClip> MakeTable()
{
    return {
        {"mpeg4_mp3_subtitles.mkv", With(Clip("matroska", "mpeg4", "libmp3lame"), [](ClipSpec &r) { r.SubtitleCodec = "subrip"; })},
        {"h264_10bit.mkv", With(Clip("matroska", "libx264", nullptr), [](ClipSpec &r) { r.PixelFormat = "yuv420p10le"; })},
        {"vp8_vorbis.webm", Clip("webm", "libvpx", "libvorbis")},
        {"mpeg4_mp3.avi", Clip("avi", "mpeg4", "libmp3lame")},
        {"mjpeg_pcm.avi", With(Clip("avi", "mjpeg", "pcm_s16le"), [](ClipSpec &r) { r.PixelFormat = "yuvj420p"; })},
        {"h264_aac.mp4", Clip("mp4", "libx264", "aac")},
        {"aac_only.m4a", Clip("mp4", nullptr, "aac")},
        {"mpeg4_aac.mov", Clip("mov", "mpeg4", "aac")},
        {"mpeg2_mp2.ts", Clip("mpegts", "mpeg2video", "mp2")},
        {"mpeg1_mp2.mpg", Clip("mpeg", "mpeg1video", "mp2")},
        {"theora_vorbis.ogv", Clip("ogg", "libtheora", "libvorbis")},
        {"vorbis_only.ogg", Clip("ogg", nullptr, "libvorbis")},
        {"flv1_mp3.flv", Clip("flv", "flv", "libmp3lame")},
        {"wmv2_wmav2.wmv", Clip("asf", "wmv2", "wmav2")},
        {"video_only.asf", Clip("asf", "msmpeg4", nullptr)},
        {"mp3_cover.mp3", With(Clip("mp3", nullptr, "libmp3lame"), [](ClipSpec &r) { r.CoverCodec = "mjpeg"; })},
        {"tone.wav", Clip("wav", nullptr, "pcm_s16le")},
        {"h263_amr.3gp", With(Clip("3gp", "h263", "libopencore_amrnb"), [](ClipSpec &r) {
             r.Width = 176;
             r.Height = 144;
             r.SampleRate = 8000;
             r.Channels = 1;
             r.AudioBitRate = 12200;
         })},
    };
}

} // namespace

const std::vector<SeedClip> &SeedClips()
{
    static const std::vector<SeedClip> table = MakeTable();
    return table;
}

const SeedClip *FindSeedClip(const std::string &Name)
{
    for (const SeedClip &seed : SeedClips())
        if (Name == seed.Name)
            return &seed;
    return nullptr;
}

// Written under a temporary name and renamed, so runs sharing the folder never read half
// a clip.
std::string MakeSeedClip(const SeedClip &Seed, const std::string &Folder, std::string &Error)
{
    namespace fs = std::filesystem;
    fs::create_directories(Folder);
    const fs::path path = fs::path(Folder) / Seed.Name;
    if (fs::exists(path))
        return path.string();
    const std::string partial = path.string() + ".part" + std::to_string(getpid()) + path.extension().string();
    Error = testing_support::MakeClip(partial, Seed.Recipe);
    if (!Error.empty()) {
        fs::remove(partial);
        return "";
    }
    fs::rename(partial, path);
    return path.string();
}

} // namespace fuzz
